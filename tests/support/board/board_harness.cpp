/*
 * Drives a board headless one frame at a time, handling the game-event queue as the play-state
 * controller would and logging events, resolves and sounds. SetUp clears stale records, pins both
 * volumes to 1, loads sounds on a recording backend and builds the field. TearDown reverses this,
 * field first. Steps and RunUntilSettled repeat Step, and the mouse helpers collect sounds at
 * once, so input between frames is logged too.
 */
#include "board_harness.h"

#include <cstdlib>

#include "Game/gameevents.h"
#include "Services/services.h"
#include "Services/soundmanager.h"
#include "Sprites/sceneloader.h"
#include "World/food.h"
#include "ogg_tone.h"
#include "platform/audio/audio_fake.h"
#include "quenlor_timer.h"

namespace testsupport {

const char* const kBoardSounds[14] = {
    "select.ogg",      "change.ogg",       "crab.ogg",          "star.ogg",      "column_down.ogg",
    "use_crab.ogg",    "use_star.ogg",     "use_heart.ogg",     "use_snowflake.ogg", "use_seaurchin.ogg",
    "use_mussel.ogg",  "use_turtle.ogg",   "use_scat.ogg",      "use_cara.ogg"};

namespace {


// A GE_ITEM_DESTROYED record owns the heap EFFECT_DATA in its argument, so dropping it unhandled
// must delete that object; every other record is simply popped.
void DropQueuedEvents() {
  CGameServices& services = CGameServices::getSingleton();
  GAME_EVENT record;
  while (services.peekEvent(record)) {
    services.popEvent();
    if (record.code == GE_ITEM_DESTROYED) delete reinterpret_cast<EFFECT_DATA*>(record.argument);
  }
}

}  // namespace

void BoardHarness::SetUp() {
  BoardFixture::SetUp();
  if (HasFatalFailure()) return;
  DropQueuedEvents();
  CGameServices& services = CGameServices::getSingleton();
  // Both volumes are saved and forced to 1.0 for the test, then restored in TearDown so later
  // tests see the earlier values.
  m_fSavedEffects = services.effectsVolume;
  m_fSavedMusic = services.musicVolume;
  services.effectsVolume = 1.0f;
  services.musicVolume = 1.0f;
  services.disarmPowerup();

  m_pSoundLog = std::make_unique<SoundLog>();
  // The backend pointer belongs to the sound log, so TearDown nulls it when the log is freed.
  soundBackend = m_pSoundLog->backend;
  for (const char* name : kBoardSounds) m_pSoundLog->Load(name, false, std::string(name) == "select.ogg" ? 2 : 1);
  m_pSoundLog->Load(kHarnessMusic, true, 1);

  CSceneLoader::getSingleton().setDone(true);
  field.reset(new CGameField(Quenlor::CVector3(0.0f, 0.0f, 0.0f), 33.0f, 5));
  field->buildField(kBoardPicture);
  log.Mark();
}

void BoardHarness::TearDown() {
  // The field goes first and queued records are dropped after it, so records left behind at its
  // destruction are also released.
  field.reset();
  DropQueuedEvents();
  m_pSoundLog.reset();
  soundBackend = nullptr;
  CGameServices& services = CGameServices::getSingleton();
  services.effectsVolume = m_fSavedEffects;
  services.musicVolume = m_fSavedMusic;
  services.disarmPowerup();
  BoardFixture::TearDown();
}

void BoardHarness::LoadSound(const char* name) { m_pSoundLog->Load(name); }

void BoardHarness::LoadLevel(const std::string& grid, const std::string& types, const LevelNumbers& numbers,
                             const std::string& name) {
  WriteLevel(name, grid, types, numbers);
  field->Load(name);
}

void BoardHarness::Step() {
  // The counter moves before the drain, so records handled in this call carry the new frame
  // number; 0 marks only work before the first Step.
  ++frame;
  if (!keepFood) CFoodManager::getSingleton().reset();
  engine.graphics().ClearRecord();
  if (renderLog) renderLog->Clear();
  Quenlor::CTimer& timer = Quenlor::CTimer::Instance();
  timer.Update();
  Quenlor::CFrameEvent event;
  event.elapsed = timer.GetElapsed();
  event.time = timer.GetTime();
  CSoundManager::getSingleton().FrameStarted(event);

  DrainEvents();
  field->update();
  field->render();

  // With renderEvery 5, frames 5, 10 and 15 are rendered. A value of 0 or less never renders and
  // avoids a modulo by zero, yet containers are still cleared every frame.
  if (renderEvery > 0 && frame % renderEvery == 0) queue->RenderContainers();
  queue->ClearContainers();
  CollectSounds();
}

void BoardHarness::Steps(int frames) {
  for (int i = 0; i < frames; ++i) Step();
}

bool BoardHarness::IsQuiet() const {
  return field->isSettled() && CGameServices::getSingleton().eventQueue.empty() && field->getPending().empty() &&
         !field->isChanged();
}

bool BoardHarness::RunUntilSettled(int frameLimit) {
  // Quietness is checked after each Step, so a positive limit always runs at least one frame; a
  // limit of 0 returns false at once.
  for (int i = 0; i < frameLimit; ++i) {
    Step();
    if (IsQuiet()) return true;
  }
  return false;
}

void BoardHarness::DrainEvents() {
  CGameServices& services = CGameServices::getSingleton();
  GAME_EVENT record;
  while (services.peekEvent(record)) {
    services.popEvent();
    // The controller's own share of the board's records.
    BoardEventResult result;
    handleBoardEvent(*field, record, result);
    if (result.resolved) {
      ++resolveCount;
      if (keepEvents) resolves.push_back(HarnessResolve{frame, result.matched, result.combo, result.judged});
    }
    ++eventCounts[record.code];
    if (keepEvents) events.push_back(HarnessEvent{frame, record.code, record.argument});
  }
}

void BoardHarness::CollectSounds() {
  if (!m_pSoundLog) return;
  // Collect runs even while keepSounds is clear, so played effects are taken from the log and
  // discarded.
  for (const SoundLog::Played& played : m_pSoundLog->Collect())
    if (keepSounds) sounds.push_back(HarnessSound{frame, played.name, played.volume});
}

void BoardHarness::Press(int column, int row) {
  field->onMouseDown(Cell(column, row)->getPosition());
  CollectSounds();
}

void BoardHarness::Drag(int column, int row) {
  field->onMouseMove(Cell(column, row)->getPosition());
  CollectSounds();
}

void BoardHarness::Release(int column, int row) {
  field->onMouseUp(Cell(column, row)->getPosition());
  CollectSounds();
}

void BoardHarness::Click(int column, int row) {
  Press(column, row);
  Release(column, row);
}

void BoardHarness::Post(GameEventCode code, std::intptr_t argument) {
  CGameServices::getSingleton().postEventRecord(GAME_EVENT(code, argument));
}

int BoardHarness::EventCount(GameEventCode code) const {
  // find keeps the const lookup from inserting an entry; a code never drained gives 0.
  auto it = eventCounts.find(code);
  return it == eventCounts.end() ? 0 : it->second;
}

std::vector<HarnessEvent> BoardHarness::EventsOf(GameEventCode code) const {
  std::vector<HarnessEvent> out;
  // Reads the event list, so records drained while keepEvents was clear are absent here even
  // though EventCount counts them.
  for (const HarnessEvent& event : events)
    if (event.code == code) out.push_back(event);
  return out;
}

int BoardHarness::SoundCount(const std::string& name) const {
  int count = 0;
  // Counts only kept sounds; one played while keepSounds was clear is not counted.
  for (const HarnessSound& sound : sounds) count += sound.name == name ? 1 : 0;
  return count;
}

void BoardHarness::ClearLogs() {
  // The frame counter is left alone, so later entries keep rising frame numbers.
  events.clear();
  resolves.clear();
  sounds.clear();
  eventCounts.clear();
  resolveCount = 0;
}

}  // namespace testsupport
