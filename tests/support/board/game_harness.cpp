/*
 * Drives CGame headless for the tests. SetUp builds the device view, the GUI system with its front
 * end, fresh settings and a fake sound backend loaded with every start-up sound. StartGame writes
 * the level list and builds the controller, and Step advances one frame while standing in for the
 * application's loading. State changes seen by Step are kept in changes with their frame, and
 * played sounds are named through the instance ids recorded at load. TearDown undoes it all, game
 * first, base fixture last.
 */
#include "game_harness.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "Business/profiles.h"
#include "Business/settings.h"
#include "Gui/dialogmanager.h"
#include "Services/services.h"
#include "Services/soundlists.h"
#include "Services/soundmanager.h"
#include "Sprites/sceneloader.h"
#include "World/fish.h"
#include "World/sceneman.h"
#include "level_notation.h"
#include "ogg_tone.h"
#include "platform/audio/audio_fake.h"
#include "quenlor_camera.h"

namespace testsupport {

namespace {
// Indexed by the controller's state code, so Step can only name states 0 to 11.
const char* const kStateNames[12] = {"pre-splash", "loading", "map",      "play",       "menu",   "preparation",
                                     "won",        "game over", "lost", "final comics", "mini-game", "level comics"};

// One short tone, encoded on first use and shared by every sound the harness loads.
const std::string& ToneBytes() {
  static const std::string bytes = soundgen::EncodeOggTone(soundgen::ToneSpec{440.0, 0.05});
  return bytes;
}

// Eight rows of eight "." tokens give the 64 enabled empty cells that BoardCodes demands.
std::string OpenLevelGrid() {
  std::string grid;
  for (int row = 0; row < 8; ++row) grid += ". . . . . . . .\n";
  return grid;
}
}  // namespace

void GameHarness::WriteDataSet() {
  BoardFixture::WriteDataSet();
  WritePng("splash.jpg", 32, 24, 0xFF102030u);
  WritePng("map.jpg", 40, 30, 0xFF2040A0u);
  WriteDds("x_map.dds", 16, 16);
  WritePng("cross_a.png", 12, 12, 0xFFFF0000u);
  WritePng("cross_b.png", 12, 12, 0xFFFF8000u);
  Write("X_map.ifl", "#10 cross_a.png cross_b.png");
  WritePng("dot_a.png", 8, 8, 0xFFFFFF00u);
  Write("small_map.ifl", "#10 dot_a.png");
  WriteLogoAndLoadingPictures();
  WritePanelData();
}

void GameHarness::SetUp() {
  BoardFixture::SetUp();
  if (HasFatalFailure()) return;
  SetStep(50.0);
  // The 2-D camera's matrices on the device, as a frame of the pipeline leaves them: a pixel
  // given to the controller unprojects to its world point.
  plat::Viewport viewport;
  viewport.width = 800;
  viewport.height = 600;
  // At 800x600 the screen's centre is 400,300, which is where Release clicks.
  device().SetViewport(viewport);
  Quenlor::CCamera camera;
  camera.SetOrthographic(true);
  camera.UpdateProjection();
  const Quenlor::CMatrix identity(true);
  device().SetTransform(plat::TS_VIEW, &identity.m[0][0]);
  device().SetTransform(plat::TS_PROJECTION, &camera.GetProjection().m[0][0]);
  guiSystem.Start(true);
  guiSystem.StartFrontEnd(documents.path());
  // The settings manager is replaced only after StartFrontEnd has made the user and profile
  // folders.
  CSettingsManager::getSingleton() = std::make_shared<CSettingsManager>();
  CSettingsManager::getSingleton()->loadSettings();

  auto backend = std::make_unique<plat::CFakeSoundBackend>();
  soundBackend = backend.get();
  CSoundManager& manager = CSoundManager::getSingleton();
  manager.setBackend(std::move(backend));
  // Records which sound each new backend instance belongs to, taking instance ids as positions in
  // the backend's instances list; TakeSounds maps ids back to names through this.
  auto load = [&](const SOUND_LIST_ENTRY& entry) {
    const size_t before = soundBackend->instances.size();
    manager.loadFromMemory(entry.name, ToneBytes().data(), ToneBytes().size(), entry.streaming, entry.instances);
    for (size_t id = before; id < soundBackend->instances.size(); ++id) m_instanceNames[static_cast<int>(id)] = entry.name;
  };
  for (const SOUND_LIST_ENTRY& entry : STARTUP_EFFECTS) load(entry);
  for (const SOUND_LIST_ENTRY& entry : STARTUP_MUSIC) load(entry);
  // Cleared so the loading calls never show up in TakeSounds.
  soundBackend->calls.clear();
  CGameServices::getSingleton().effectsVolume = 1.0f;
  CGameServices::getSingleton().musicVolume = 1.0f;
  CSceneLoader::getSingleton().setDone(true);
  // The global combo count is cleared here and in TearDown so no test sees another test's count.
  g_comboCounter = 0;
}

void GameHarness::StartGame() {
  std::string gam = "<root>\n";
  for (int i = 0; i < levelCount; ++i) {
    const std::string file = "level" + std::to_string(i) + ".xml";
    WriteLevel(file, OpenLevelGrid(), "0102030405");
    gam += "  <level name=\"Level " + std::to_string(i) + "\" file=\"" + file + "\" field=\"" + kBoardPicture +
           "\" scene=\"scene.xml\" fogcolor=\"FF0B7FF2\" bgfishes=\"1100000\" fgfishes=\"0010000\" />\n";
  }
  gam += "</root>\n";
  WriteFile("game.gam", gam);
  WriteFile("scene.xml", "<root><bg name=\"scene_bg.png\"/><fg name=\"scene_fg.png\"/></root>\n");
  WritePng("scene_bg.png", 16, 8, 0xFF000000u);
  WritePng("scene_fg.png", 16, 8, 0xFF406080u);
  // Built only now, so a test can change levelCount or the written files between SetUp and this
  // call.
  game.reset(new CGame);
  m_lastState = game->getState();
  // Frame 0 holds the state the controller starts in.
  changes.push_back(StateChange{0, m_lastState});
}

void GameHarness::TearDown() {
  game.reset();  // the menu, then the dialog manager, while the GUI system exists
  CDialogManager::destroySingleton();
  // The world's singletons outlive the fixture; what the game made in them goes with it.
  CSceneManager::getSingleton().unloadScene();
  CFishManager::getSingleton().clear();
  CGameServices& services = CGameServices::getSingleton();
  GAME_EVENT record;
  while (services.peekEvent(record)) {
    // These records own the effect data their argument points to; the other records are only
    // popped.
    if (record.code == GE_ITEM_DESTROYED) delete reinterpret_cast<EFFECT_DATA*>(record.argument);
    services.popEvent();
  }
  // The fake backend goes with this swap, so its raw pointer is cleared too.
  CSoundManager::getSingleton().setBackend(plat::CreateSilentSoundBackend());
  soundBackend = nullptr;
  CSettingsManager::getSingleton().reset();
  g_comboCounter = 0;
  // Stopped after everything that used the GUI is gone and before the base fixture's teardown.
  guiSystem.Stop();
  BoardFixture::TearDown();
}

void GameHarness::Step() {
  // The base fixture's frame runs first, then the counter and the controller's frame, so a change
  // is stamped with the frame it happened on.
  Frame();
  ++frame;
  game->frame();
  if (game->getState() != m_lastState) {
    m_lastState = game->getState();
    changes.push_back(StateChange{frame, m_lastState});
    std::printf("frame %d: state %d (%s)\n", frame, m_lastState, kStateNames[m_lastState]);
  }
  // The application's loading: a job per frame once the fade has run out, then the menu.
  if (game->getState() == GS_LOADING && game->getRequests().getFade().getValue() == 1.0f) {
    // With 4 jobs the loading screen gets 25, 50, 75 and 100 on four frames, and the fifth frame
    // requests the menu; the division truncates, so 3 jobs give 33, 66, 100.
    if (loadingDone < loadingJobs) {
      ++loadingDone;
      const int percent = loadingDone * 100 / loadingJobs;
      loadingProgress.push_back(percent);
      game->setLoadingProgress(percent);
    } else {
      game->setState(GS_MENU, 1.0f);
    }
  }
}

bool GameHarness::RunUntil(const std::function<bool()>& condition, int frameLimit) {
  // The condition is tested only after a step, so at least one frame runs even if it already
  // holds; a limit of 0 returns false at once.
  for (int i = 0; i < frameLimit; ++i) {
    Step();
    if (condition()) return true;
  }
  return false;
}

bool GameHarness::RunUntilState(int state, int frameLimit) {
  // A state entered with a further change already requested does not count as reached.
  return RunUntil([&] { return game->getState() == state && !game->isChangeRequested(); }, frameLimit);
}

void GameHarness::Release() {
  Quenlor::CInputEvent event;
  event.type = Quenlor::INPUT_MOUSE;
  event.mouse.x = 400;
  event.mouse.y = 300;
  event.mouse.action = Quenlor::MOUSE_LEFT_UP;
  game->Handle(event);
}

void GameHarness::ClickMap() { Release(); }

void GameHarness::ClickComics() {
  // Through the whole comic: every picture is revealed by a release of its own, the one after
  // the last moves on.
  const int state = game->getState();
  // The cap of 100 releases ends the loop even if the comic never moves on.
  for (int click = 0; click < 100 && !game->isChangeRequested() && game->getState() == state; ++click) Release();
}

void GameHarness::NewGameToPreparation() {
  CGameServices::getSingleton().postEvent(GE_NEW_GAME);
  // The assertions return from this function at the first failure; BootToPlay wraps the call in
  // ASSERT_NO_FATAL_FAILURE so it stops as well.
  ASSERT_TRUE(RunUntilState(GS_LEVEL_COMICS));
  ClickComics();
  ASSERT_TRUE(RunUntilState(GS_MAP));
  ClickMap();
  ASSERT_TRUE(RunUntilState(GS_PREPARATION));
}

void GameHarness::BootToPlay() {
  StartGame();
  ASSERT_TRUE(RunUntilState(GS_MENU));
  ASSERT_NO_FATAL_FAILURE(NewGameToPreparation());
  CGameServices::getSingleton().postEvent(GE_POWERUP_CHOSEN);
  ASSERT_TRUE(RunUntilState(GS_PLAY));
}

void GameHarness::ClickAfterWin() { Release(); }

void GameHarness::Post(GameEventCode code, std::intptr_t argument) {
  CGameServices::getSingleton().postEventRecord(GAME_EVENT(code, argument));
}

void GameHarness::BootToMenu() {
  StartGame();
  ASSERT_TRUE(RunUntilState(GS_MENU));
}

void GameHarness::RunClockOut() {
  CGamePanel& panel = game->getPanel();
  // With a period of 0.05 the clock should fill within the loop's 100 frames; the assertion after
  // the loop fails the test if it does not.
  panel.setPeriod(0.05f);
  // Time given back for destroyed items runs off first; played time counts again after it.
  for (int i = 0; i < 100 && panel.getTimeFraction() != 1.0f; ++i) {
    // Time is added only once the credit is used up, so the credit keeps running off first.
    if (panel.getTimeCredit() <= 0.0f) panel.addTime(1.0f);
    Frame();
    panel.updateClock();
  }
  ASSERT_EQ(panel.getTimeFraction(), 1.0f);
}

std::vector<std::string> GameHarness::TakeSounds() {
  std::vector<std::string> names;
  // Only "play <id>" calls count: an id recorded in SetUp gives its sound's name, any other gives
  // "?"; the m_callsSeen cursor reports each call once.
  for (size_t i = m_callsSeen; i < soundBackend->calls.size(); ++i) {
    const std::string& call = soundBackend->calls[i];
    if (call.compare(0, 5, "play ") == 0) {
      auto name = m_instanceNames.find(std::atoi(call.c_str() + 5));
      names.push_back(name == m_instanceNames.end() ? "?" : name->second);
    }
  }
  m_callsSeen = soundBackend->calls.size();
  return names;
}

CProfile* GameHarness::Profile() const {
  auto& settings = CSettingsManager::getSingleton();
  // Null while no settings manager exists, as before SetUp or after TearDown.
  return settings ? settings->getProfileList()->getCurrentProfile() : nullptr;
}

std::string GameHarness::SavedStore() const {
  // Gives an empty string when the store file does not exist.
  std::ifstream in(CGameServices::getSingleton().getUserDataFolder() + "/profiles.xml");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace testsupport
