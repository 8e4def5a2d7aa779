// Runs the game controller headless, frame by frame, on the board fixture: the data set with the
// opening screens' pictures, "game.gam" and one level file per level, the fake sound backend with
// every start-up sound, the real GUI system on the fake device with the skin, and the player
// store in the GUI test system's user folder under a temporary folder.
//
// The harness stands in for the application where the controller needs it: the loading step of
// state 1 (one job per frame, the progress handed to the loading screen, the menu requested once
// the jobs are done and the fade has run out) and the mouse releases that move the game on (on
// the map, the comics, after a won level).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/game.h"
#include "Services/game_event.h"
#include "board_data.h"
#include "gui_test_system.h"
#include "temp_dir.h"

namespace plat {
class CFakeSoundBackend;
}

namespace testsupport {

struct StateChange {
  int frame;
  int state;
};

class GameHarness : public BoardFixture {
 protected:
  void SetUp() override;
  void TearDown() override;
  void WriteDataSet() override;

  // Builds the controller (after the test has adjusted the data set or the store).
  void StartGame();

  // One frame at the clock's step: the controller's frame, then the harness's loading step.
  void Step();
  // Frames until the condition holds (checked after each frame); false after the limit.
  bool RunUntil(const std::function<bool()>& condition, int frameLimit = 2000);
  // Frames until the state is entered and no change is pending.
  bool RunUntilState(int state, int frameLimit = 2000);

  // A left-button release at the screen's centre, as the window delivers it to the controller.
  void Release();
  // The releases on the map, on the comics (clicked through to the end) and on the won level's
  // dialog.
  void ClickMap();
  void ClickComics();
  void ClickAfterWin();
  // From the menu: a new game through the level's comics and the map to the power-up choice.
  void NewGameToPreparation();
  // Starts the controller and plays into the first level: menu, new game, the power-up chosen.
  void BootToPlay();

  // A game event as its poster queues it.
  void Post(GameEventCode code, std::intptr_t argument = 0);
  // Starts the controller and runs it into the main menu.
  void BootToMenu();
  // Runs the panel's level clock out: a short period and time played, stepped by the clock.
  void RunClockOut();

  // Every effect played since the last call (names), from the fake backend.
  std::vector<std::string> TakeSounds();
  CProfile* Profile() const;
  std::string SavedStore() const;

  int levelCount = 3;
  int loadingJobs = 4;
  int loadingDone = 0;
  std::vector<int> loadingProgress;  // each percent handed to the loading screen
  std::unique_ptr<CGame> game;
  plat::CFakeSoundBackend* soundBackend = nullptr;
  std::vector<StateChange> changes;
  int frame = 0;
  TempDir documents;  // the GUI test system's user and profile folders
  GuiTestSystem guiSystem;

 private:
  std::map<int, std::string> m_instanceNames;
  size_t m_callsSeen = 0;
  int m_lastState = -1;
};

}  // namespace testsupport
