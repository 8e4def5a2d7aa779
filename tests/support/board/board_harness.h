// Plays the board headless, frame by frame, standing in for the game controller in the play
// state: it drains the game-event queue (GE_BOARD_SETTLED resolves the board, GE_ITEM_DESTROYED
// records are deleted and counted), updates and draws the board, renders the queue on the fake
// device, and keeps logs of events, resolves and sounds.
//
// One frame (Step):
//   1. the previous frame's device record and render log are dropped; the timer moves on 10 ms;
//      the sound manager steps;
//   2. the queue is drained: GE_BOARD_SETTLED -> resolveSwap, (matched, combo) recorded;
//      GE_ITEM_DESTROYED -> its EFFECT_DATA deleted and counted; GE_POWERUP_USED -> the power-up
//      disarmed; every record goes to the event log;
//   3. the board's update, then its drawing;
//   4. the render queue's containers are rendered on the fake device and cleared.
// So after Step the render log and the device record hold that frame's submissions, and an
// event the board posts in frame k is consumed in frame k + 1.
//
// Rendering a frame on the fake device costs some 40 times the board's own update and drawing
// (about 4000 recorded device calls), so long runs may render only every n-th frame
// (renderEvery); the board's drawing into the queue runs in every frame all the same.
//
// The board's 14 sounds and the music track "muz var 1.ogg" are loaded on the recording sound
// backend; the sound log names every effect played, with its volume.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Board/field.h"
#include "Services/game_event.h"
#include "board_data.h"
#include "sound_log.h"

namespace plat {
class CFakeSoundBackend;
}

namespace testsupport {

struct HarnessEvent {
  int frame;  // the frame that consumed it (0: drained before the first frame)
  int32_t code;
  std::intptr_t argument;  // GE_ITEM_DESTROYED: the deleted record's address, for identity only
};

struct HarnessResolve {
  int frame;
  bool matched;
  bool combo;
  bool judged;  // false: the player's pair still slid, the record judged nothing
};

struct HarnessSound {
  int frame;  // the frame it was played in; input between frames carries the frame before
  std::string name;
  float volume;
};

// The music track the harness loads; tests of the music fade start it with playMusic.
constexpr const char* kHarnessMusic = "muz var 1.ogg";

class BoardHarness : public BoardFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a level from the board notation and loads it onto the field.
  void LoadLevel(const std::string& grid, const std::string& types, const LevelNumbers& numbers = {},
                 const std::string& name = "level.xml");

  // One frame, as above.
  void Step();
  void Steps(int frames);
  // Frames until the board is settled with nothing queued, pending or changed; false when the
  // limit is reached first.
  bool RunUntilSettled(int frameLimit);
  bool IsQuiet() const;

  CGameCell* Cell(int column, int row) const { return field->getCell(column, row); }
  // The mouse at a cell's centre.
  void Press(int column, int row);
  void Drag(int column, int row);
  void Release(int column, int row);
  // Press and release on the cell.
  void Click(int column, int row);

  // One more effect on the recording backend, for tests of what plays beside the board.
  void LoadSound(const char* name);

  // Posts one record as the board would have posted it, to be drained at the next Step.
  void Post(GameEventCode code, std::intptr_t argument = 0);

  // The frames whose queue is rendered on the fake device: every n-th (1: all, 0: none).
  int renderEvery = 1;

  // Logs. Counters always run; the lists keep entries only while their flag is set (resolves
  // with the events).
  bool keepEvents = true;
  bool keepSounds = true;
  // While clear, the fish food is dropped at the start of each frame: moves played at machine
  // speed drop pieces far faster than the ten-piece rule lets them fade, and thousands of
  // pieces would be drawn every frame. The food dropped in a frame is still updated and drawn.
  bool keepFood = true;
  std::vector<HarnessEvent> events;
  std::vector<HarnessResolve> resolves;
  std::vector<HarnessSound> sounds;
  std::map<int32_t, int> eventCounts;
  int resolveCount = 0;
  int frame = 0;

  int EventCount(GameEventCode code) const;
  // Events of one code, in order.
  std::vector<HarnessEvent> EventsOf(GameEventCode code) const;
  int SoundCount(const std::string& name) const;
  void ClearLogs();

  std::unique_ptr<CGameField> field;
  plat::CFakeSoundBackend* soundBackend = nullptr;

 private:
  void DrainEvents();
  void CollectSounds();

  std::unique_ptr<SoundLog> m_pSoundLog;
  float m_fSavedEffects = 0.0f;
  float m_fSavedMusic = 0.0f;
};

// The board's sounds, as the harness loads them.
extern const char* const kBoardSounds[14];

}  // namespace testsupport
