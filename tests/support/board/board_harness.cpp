#include "board_harness.h"

#include <cstdlib>

#include "food.h"
#include "ogg_tone.h"
#include "platform/audio_fake.h"
#include "quenlor_timer.h"
#include "sceneloader.h"
#include "services.h"
#include "soundmanager.h"

namespace testsupport {

const char* const kBoardSounds[14] = {
    "select.ogg",      "change.ogg",       "crab.ogg",          "star.ogg",      "column_down.ogg",
    "use_crab.ogg",    "use_star.ogg",     "use_heart.ogg",     "use_snowflake.ogg", "use_seaurchin.ogg",
    "use_mussel.ogg",  "use_turtle.ogg",   "use_scat.ogg",      "use_cara.ogg"};

namespace {

const std::string& ToneBytes() {
  static const std::string bytes = soundgen::EncodeOggTone(soundgen::ToneSpec{440.0, 0.05});
  return bytes;
}

void DropQueuedEvents() {
  CGameServices& services = CGameServices::getSingleton();
  GAME_EVENT record;
  while (services.peekEvent(record)) {
    services.popEvent();
    if (record.code == 11) delete reinterpret_cast<EFFECT_DATA*>(record.argument);
  }
}

}  // namespace

void BoardHarness::SetUp() {
  BoardFixture::SetUp();
  if (HasFatalFailure()) return;
  DropQueuedEvents();
  CGameServices& services = CGameServices::getSingleton();
  m_fSavedEffects = services.effectsVolume;
  m_fSavedMusic = services.musicVolume;
  services.effectsVolume = 1.0f;
  services.musicVolume = 1.0f;
  services.powerupArmed = false;

  auto backend = std::make_unique<plat::CFakeSoundBackend>();
  soundBackend = backend.get();
  CSoundManager& manager = CSoundManager::getSingleton();
  manager.setBackend(std::move(backend));
  auto load = [&](const char* name, bool streaming, int instances) {
    const size_t before = soundBackend->instances.size();
    manager.loadFromMemory(name, ToneBytes().data(), ToneBytes().size(), streaming, instances);
    for (size_t id = before; id < soundBackend->instances.size(); ++id) m_InstanceNames[static_cast<int>(id)] = name;
  };
  for (const char* name : kBoardSounds) load(name, false, std::string(name) == "select.ogg" ? 2 : 1);
  load(kHarnessMusic, true, 1);
  soundBackend->calls.clear();

  CSceneLoader::getSingleton().setDone(true);
  field.reset(new CGameField(Quenlor::CVector3(0.0f, 0.0f, 0.0f), 33.0f, 5));
  field->buildField(kBoardPicture);
  log.Mark();
}

void BoardHarness::TearDown() {
  field.reset();
  DropQueuedEvents();
  CSoundManager::getSingleton().setBackend(plat::CreateSilentSoundBackend());
  soundBackend = nullptr;
  CGameServices& services = CGameServices::getSingleton();
  services.effectsVolume = m_fSavedEffects;
  services.musicVolume = m_fSavedMusic;
  services.powerupArmed = false;
  BoardFixture::TearDown();
}

void BoardHarness::LoadLevel(const std::string& grid, const std::string& types, const LevelNumbers& numbers,
                             const std::string& name) {
  WriteLevel(name, grid, types, numbers);
  field->Load(name);
}

void BoardHarness::Step() {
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
    if (record.code == 1) {
      bool combo = false;
      const bool matched = field->resolveSwap(combo);
      ++resolveCount;
      if (keepEvents) resolves.push_back(HarnessResolve{frame, matched, combo});
    } else if (record.code == 11) {
      delete reinterpret_cast<EFFECT_DATA*>(record.argument);
    } else if (record.code == 22) {
      // The controller disarms a power-up once it has been used.
      services.powerupArmed = false;
    }
    ++eventCounts[record.code];
    if (keepEvents) events.push_back(HarnessEvent{frame, record.code, record.argument});
  }
}

void BoardHarness::CollectSounds() {
  if (!soundBackend) return;
  for (const std::string& call : soundBackend->calls) {
    if (call.compare(0, 7, "volume ") == 0) {
      const char* text = call.c_str() + 7;
      char* end = nullptr;
      const long id = std::strtol(text, &end, 10);
      m_InstanceVolumes[static_cast<int>(id)] = std::strtof(end, nullptr);
    } else if (call.compare(0, 5, "play ") == 0 && keepSounds) {
      const int id = std::atoi(call.c_str() + 5);
      auto name = m_InstanceNames.find(id);
      sounds.push_back(HarnessSound{frame, name == m_InstanceNames.end() ? "?" : name->second, m_InstanceVolumes[id]});
    }
  }
  soundBackend->calls.clear();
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

void BoardHarness::Post(int32_t code, std::intptr_t argument) {
  CGameServices::getSingleton().postEventRecord(GAME_EVENT(code, argument));
}

int BoardHarness::EventCount(int32_t code) const {
  auto it = eventCounts.find(code);
  return it == eventCounts.end() ? 0 : it->second;
}

std::vector<HarnessEvent> BoardHarness::EventsOf(int32_t code) const {
  std::vector<HarnessEvent> out;
  for (const HarnessEvent& event : events)
    if (event.code == code) out.push_back(event);
  return out;
}

int BoardHarness::SoundCount(const std::string& name) const {
  int count = 0;
  for (const HarnessSound& sound : sounds) count += sound.name == name ? 1 : 0;
  return count;
}

void BoardHarness::ClearLogs() {
  events.clear();
  resolves.clear();
  sounds.clear();
  eventCounts.clear();
  resolveCount = 0;
}

}  // namespace testsupport
