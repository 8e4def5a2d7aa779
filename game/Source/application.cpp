#include "application.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "Board/animation.h"
#include "Board/level.h"
#include "Board/tooltips.h"
#include "Board/type.h"
#include "Business/settings.h"
#include "Game/game.h"
#include "Gui/map.h"
#include "Services/guiframehandler.h"
#include "Services/kxmlwrapper.h"
#include "Services/nulllogger.h"
#include "Services/services.h"
#include "Services/shutdownlists.h"
#include "Services/soundmanager.h"
#include "Services/xmllocale.h"
#include "Sprites/sceneloader.h"
#include "World/animals.h"
#include "World/fish.h"
#include "World/food.h"
#include "World/sceneman.h"
#include "bindings.h"
#include "platform/files.h"
#include "platform/folder_lock.h"
#include "platform/folders.h"
#include "platform/graphics.h"
#include "platform/memory.h"
#include "platform/message_box.h"
#include "platform/quit_signals.h"
#include "quenlor_camera.h"
#include "quenlor_cegui.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_d3d9renderwindow.h"
#include "quenlor_exception.h"
#include "quenlor_log.h"
#include "quenlor_object.h"
#include "quenlor_random.h"
#include "quenlor_resource.h"
#include "quenlor_resourcemanager.h"
#include "quenlor_screenshot.h"
#include "quenlor_scripting.h"
#include "quenlor_splinenode.h"
#include "quenlor_steerhandler.h"
#include "quenlor_string.h"
#include "quenlor_texturemanager.h"
#include "quenlor_timer.h"
#include "stages.h"

namespace {

// An error reaches the player on standard error and, where a display exists, in a message box;
// the log gets it as an error (held until the log opens, when it is not open yet). Without `box`
// it goes to standard error and the log only.
void reportError(const std::string& text, bool box = true) {
  Quenlor::LogWrite(Quenlor::LOG_ERROR, text);
  if (box)
    plat::ShowErrorMessage("Error", text);
  else
    plat::PrintErrorMessage("Error", text);
}

}  // namespace

namespace Quenlor {

namespace {

const unsigned kWidth = 800, kHeight = 600, kColourDepth = 32;
const char* const kVersion = "0.76.7";

}  // namespace

CClientApplication::CClientApplication(plat::InstanceHandle instance, const CRunOptions& options)
    : CApplication(instance), m_options(options), m_shotsDone(options.shots.size(), false) {
  // The settings ask for the desktop as soon as they exist.
  CGameServices::getSingleton().setDesktopSizeQuery([](int& width, int& height) {
    plat::DisplayMode mode;
    width = height = 0;
    if (CD3D9RenderSystem::Instance().GetGraphicsSystem().GetAdapterDisplayMode(0, mode) == plat::DEV_OK) {
      width = static_cast<int>(mode.width);
      height = static_cast<int>(mode.height);
    }
  });
  std::shared_ptr<CSettingsManager>& settings = CSettingsManager::getSingleton();
  settings = std::make_shared<CSettingsManager>();
  settings->loadSettings();
  // A damaged store was moved aside: the player hears once where it went.
  const std::string notice = settings->takeNotice();
  if (!notice.empty()) plat::ShowWarningMessage("Warning", notice);

  CRoot& root = CRoot::Instance();
  root.AddFrameHandler(this);
  auto* steer = new CSteerFrameHandler;
  CFishManager::getSingleton().setSteerHandler(steer);
  root.AddFrameHandler(steer);

  m_pInputHandler = this;

  int mode = -1;
  if (!CD3D9RenderSystem::Instance().FindVideoMode(mode, kWidth, kHeight, kColourDepth)) {
    // No destructor runs for a constructor that throws: the root must not keep the handlers.
    root.RemoveFrameHandler(steer);
    root.RemoveFrameHandler(this);
    CFishManager::getSingleton().setSteerHandler(nullptr);
    delete steer;
    std::string text;
    FormatString(text, "Couldn't find videomode index for corresponding values width[%d] height[%d] colordepth[%d]",
                 kWidth, kHeight, kColourDepth);
    QUENLOR_EXCEPT_AT(ERR_GENERAL, text, "CClientApplication::Initialize()", "Source/main", 103);
  }
  std::string found;
  FormatString(found, "Found videomode index[%d] for corresponding values width[%d] height[%d] colordepth[%d]", mode,
               kWidth, kHeight, kColourDepth);
  LogWrite(LOG_INFO, found);

  m_nFullscreen = settings->getSettings().fullscreen ? 1 : 0;
  if (!m_nFullscreen) {
    int width = 0, height = 0;
    CGameServices::getSingleton().getDesktopSize(width, height);
    // A desktop no larger than the game's window: the window would not fit, so go fullscreen.
    if (width < 801 || height < 601) {
      m_nFullscreen = 1;
      settings->getSettings().fullscreen = true;
      settings->saveSettings();
    }
  }
  m_nVideoMode = static_cast<unsigned>(mode);

  sceneRoot = new CNode();
  sceneTree = new CSpatialTree(CBox(CVector3(-10000.0f, -10000.0f, -10.0f), CVector3(10000.0f, 10000.0f, 10.0f)),
                               8000000.0f);
}

CClientApplication::~CClientApplication() {
  // A start-up or a run that failed leaves what it made so far; there is no quit to save for.
  if (game || guiHandler) shutDown();
  if (m_pRenderWindow) m_pRenderWindow->SetCloseHandler(nullptr);
  CRoot& root = CRoot::Instance();
  CFishManager& fish = CFishManager::getSingleton();
  if (CSteerFrameHandler* steer = fish.getSteerHandler()) {
    root.RemoveFrameHandler(steer);
    fish.setSteerHandler(nullptr);
    delete steer;
  }
  delete sceneRoot;
  sceneRoot = nullptr;
  delete sceneTree;
  sceneTree = nullptr;
  delete CXMLLocale::getSingleton();
  CXMLLocale::setSingleton(nullptr);
  root.RemoveFrameHandler(this);
}

int CClientApplication::Initialize() {
  m_firstFrameShown = m_startUpFinished = false;
  // The window closed by the player or by a signal is a quit: the store is saved while the window
  // still stands.
  if (m_pRenderWindow) m_pRenderWindow->SetCloseHandler([this] { saveStoreBeforeQuit(); });
  // The start-up's largest pictures, the GUI's menu texts and the splash, are decoded on worker
  // threads meanwhile.
  for (const char* picture : {"MenuTexts.png", "splash.jpg"})
    CTextureManager::Instance().Prefetch(picture, 1, plat::FMT_UNKNOWN);
  // 1. The text table.
  {
    CResource file("locale.xml");
    CResourceManager::Instance().GetFile(file, 0);
    const std::string text(static_cast<const char*>(file.GetData()), file.GetSize());
    delete CXMLLocale::getSingleton();
    CXMLLocale::setSingleton(nullptr);
    try {
      CXMLLocale::setSingleton(new CXMLLocale(text.c_str()));
    } catch (const Exception& e) {
      RethrowNamingFile("locale.xml", e);
    }
    if (!CXMLLocale::getSingleton()->holdsGameTexts())
      QUENLOR_EXCEPT(ERR_GENERAL, "locale.xml holds none of the texts the game needs", "CClientApplication::Initialize()");
  }
  // 2. The title.
  const std::string title = std::string(CXMLLocale::getText(60)) + kVersion;
  if (plat::IWindow* window = m_pRenderWindow ? m_pRenderWindow->GetPlatformWindow() : nullptr) window->SetTitle(title);
  LogWrite(LOG_INFO, "Window title [" + title + "]");

  // 3. The GUI: system, fonts, skin; the game draws its own cursor.
  guiHandler = new CGUIFrameHandler();
  {
    // Three of the fonts are one font file at three sizes: it is unpacked once.
    CCEGUIResourceProvider::CSharedReads sharedFontFiles;
    for (const char* font : {"game_mainmenu.font", "domcasl.font", "stylo.font", "hint.font"})
      CEGUI::FontManager::getSingleton().createFromFile(font, "");
  }
  CEGUI::SchemeManager::getSingleton().createFromFile("Glimmerlook.scheme", "");
  CEGUI::GUIContext& context = CEGUI::System::getSingleton().getDefaultGUIContext();
  context.getMouseCursor().setDefaultImage(nullptr);
  context.setDefaultFont("MainMenu");

  // 4. The game's script functions, then the start-up script.
  CScriptingManager& scripting = CScriptingManager::Instance();
  registerGameBindings(scripting.GetState());
  scripting.RunScriptFile("init.lua");

  // 5. The render queue.
  std::shared_ptr<CRenderQueue>& slot = CRenderQueues::Instance().GetQueue("0");
  slot = std::make_shared<CRenderQueue>();
  getCurrentRenderQueue() = slot;
  CRenderQueue& queue = *slot;
  queue.SetTree(sceneTree);

  // 6. The controller, its splash checked first.
  loadSplash();
  game = new CGame();
  game->setSceneRoot(sceneRoot);

  // 7. The pipeline.
  addGameRenderStages(queue, game, sceneRoot, guiHandler->GetRenderer(), &m_fadeStage, &m_screenQuad);

  // 8. Effects the GUI and the fish ask for by name.
  queue.GetEffect("TranspNoZForGui.fx", true);
  queue.GetEffect("Transp_for_fish.fx", true);

  // 9.
  LogWrite(LOG_INFO, "Create GAME start");
  game->setFadeMesh(m_fadeStage->getFadeMesh());
  game->setMapEffect(m_screenQuad);
  LogWrite(LOG_INFO, "Create GAME end");

  // 15, 16. The cameras the first frame draws with: "Camera01" gets index 0, the 2-D camera 1.
  loadCameras();
  auto* mainCamera = new CCamera("MainCamera", CVector3(0.0f, 0.0f, -100.0f), CVector3(0.0f, 0.0f, 0.0f), 45.0f, 1.0f,
                                 20000.0f);
  mainCamera->SetOrthographic(true);
  mainCamera->UpdateProjection();
  mainCamera->UpdateWorldMatrix(CMatrix(true));
  sceneRoot->AddChild(mainCamera);
  queue.AddCamera(mainCamera);
  // 19.
  CGameServices::getSingleton().disarmPowerup();
  // 21.
  m_pRenderWindow->SetSystemCursorVisible(false);
  // The rest (the world's models, the sounds, the levels' item check) is not drawn before the
  // splash has run out: it follows the first frame (finishStartUp).
  return 0;
}

void CClientApplication::finishStartUp() {
  m_startUpFinished = true;
  // 10.
  LogWrite(LOG_INFO, "Load SOUND start");
  loadMapPaths();
  // 11.
  game->loadSounds();
  game->loadMusic();
  // 12 - 14.
  loadAnimalScene();
  // 17.
  CFishManager::getSingleton().setParentNode(sceneRoot);
  // 18.
  loadFloorLine();
  checkItemKinds();
  // 20.
  loadingTotal = CSceneLoader::getSingleton().getCount();
  LogWrite(LOG_INFO, "Start-up finished");
}

void CClientApplication::loadMapPaths() {
  CObjectPtr object = CObjectManager::Instance().GetObject("path_segments.object");
  std::unique_ptr<CNode> instance(object->CreateInstance());
  if (!instance) return;
  int found = 0;
  for (int n = 0; n < 50; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "path_%02d", n);
    auto* spline = dynamic_cast<CSplineNode*>(instance->FindChild(name));
    if (!spline) continue;
    const int kind = found == 0 ? 0 : found == 1 ? 1 : 5;
    game->getMap().addMarker(new CMapMarker(spline->GetPoints(), kind));
    ++found;
  }
}

bool CClientApplication::loadSplash() {
  // The splash is only a picture: missing, empty or cut, the game starts without it. A picture
  // that failed stays registered empty, so the controller's sprite finds it and draws nothing.
  const char* const name = "splash.jpg";
  CTextureManager& textures = CTextureManager::Instance();
  try {
    // The top level only, as prefetched: it is drawn at its own size.
    CTextureInstance splash = textures.LoadTexture(name, static_cast<unsigned>(-1), static_cast<unsigned>(-1), 1,
                                                   plat::FMT_UNKNOWN);
    if (splash.GetTexture() && splash.GetTexture()->GetFrameCount() > 0) return true;
    LogRecovered(name, "the splash picture is missing; the game starts without its splash");
  } catch (const Exception& e) {
    LogRecovered(name, e.GetDetails() + "; the game starts without its splash");
    textures.CreateTexture(name);
  }
  return false;
}

void CClientApplication::checkItemKinds() {
  // The kinds the board makes itself, then those the levels name. A level file that cannot be
  // read is refused by the level's own loading, when it is played.
  std::vector<int32_t> kinds = {eHorz, eVertHorz, eTrunk, eTimeFreeze};
  for (const std::unique_ptr<CLevelInfo>& level : game->getLevels()) {
    try {
      CResource file(level->file);
      file.Acquire();
      const std::string text(static_cast<const char*>(file.GetData()), file.GetSize());
      KXmlWrapper xml;
      if (!xml.parse(text.c_str())) {
        LogRecovered(level->file, "the level file " + xml.problem() + "; its item kinds are not checked at start-up");
        continue;
      }
      const std::string gap = collectLevelKinds(xml.getDocument(), kinds);
      if (!gap.empty()) LogRecovered(level->file, gap);
    } catch (const Exception& e) {
      LogRecovered(level->file, e.GetDetails() + "; its item kinds are not checked at start-up");
    }
  }
  std::sort(kinds.begin(), kinds.end());
  CAnimationManager::checkKinds(kinds, "init.lua");
}

void CClientApplication::loadAnimalScene() { CAnimalScene::getSingleton().loadAnimals(); }

void CClientApplication::loadCameras() {
  std::string problem;
  CNode* cameras = CObjectManager::Instance().LoadScene("camera.xml", &problem);
  if (!cameras) QUENLOR_EXCEPT(ERR_FILE_NOT_FOUND, "camera.xml: " + problem, "CClientApplication::Initialize()");
  auto* camera = dynamic_cast<CCamera*>(cameras->FindChild("Camera01"));
  sceneRoot->AddChild(cameras);
  if (!camera) QUENLOR_EXCEPT(ERR_GENERAL, "camera.xml has no camera Camera01", "CClientApplication::Initialize()");
  getCurrentRenderQueue()->AddCamera(camera);
}

void CClientApplication::loadFloorLine() {
  CObjectPtr object = CObjectManager::Instance().GetObject("BottomLine.object");
  std::unique_ptr<CNode> instance(object->CreateInstance());
  if (!instance) return;
  if (auto* line = dynamic_cast<CSplineNode*>(instance->FindChild("BottomLine"))) g_heights.setPoints(line->GetPoints());
}

void CClientApplication::saveStoreBeforeQuit() {
  if (m_quitSaveDone) return;
  m_quitSaveDone = true;
  CSettingsManager* store = CSettingsManager::getSingleton().get();
  if (!store || store->saveBeforeQuit()) return;
  m_progressLost = true;
  // A signal may come from a logout or a service manager, which must not wait for a click.
  reportError("Your progress could not be saved in \"" + getProfilesFilePath() + "\" (" + store->getSaveProblem() +
                  "): what changed since the last save is lost.",
              plat::QuitSignal() == 0);
}

int CClientApplication::Deinitialize() {
  // The main loop has ended: the menu's Quit, the window closed, a signal, or the frame count.
  saveStoreBeforeQuit();
  shutDown();
  return 0;
}

void CClientApplication::shutDown() {
  if (game) m_lastState = game->getState();
  delete game;
  game = nullptr;
  delete guiHandler;
  guiHandler = nullptr;
  CFishManager::getSingleton().clear();
  CItemTooltips::getSingleton().clear();
  CShutdownLists::getSingleton().clear();
  CSceneManager::getSingleton().unloadScene();
  CAnimalScene::getSingleton().clear();
  // What a run left in the process-wide stores (the script's colours, cached models, the loader's
  // flag, sounds, game events) goes: a later start in this process makes them anew. The cached
  // models hold effects of the queue below, so they go first.
  CItemTypeRegistry::getSingleton().clear();
  CObjectManager::Instance().Clear();
  CSceneLoader::getSingleton().setDone(false);
  CSoundManager::getSingleton().unloadAll();
  CGameServices::getSingleton().clearEvents();
  // The stages and their device resources go while the device is still there.
  std::shared_ptr<CRenderQueue>& slot = CRenderQueues::Instance().GetQueue("0");
  if (getCurrentRenderQueue() == slot) getCurrentRenderQueue().reset();
  slot.reset();
  m_fadeStage = nullptr;
  m_screenQuad = nullptr;
  CTextureManager::Instance().DropPrefetched();
}

int CClientApplication::getLastState() const { return game ? game->getState() : m_lastState; }

int CClientApplication::loadingPercent(int total, int waiting) {
  if (total <= 0) return 100;
  const int percent = (total - waiting) * 100 / total;
  return percent < 0 ? 0 : percent > 100 ? 100 : percent;
}

int CClientApplication::runLoadingStep(CGame& game, int total) {
  if (game.getState() != GS_LOADING || game.getRequests().getFade().getValue() != 1.0f) return -1;
  CSceneLoader& loader = CSceneLoader::getSingleton();
  const int count = loader.getCount();
  if (count == 0) return -1;
  std::string name;
  if (!loader.processNext(name)) {
    loader.setDone(true);
    // The start-up's workers are done by now: what they freed goes back.
    plat::ReleaseFreeMemory();
    game.setState(GS_MENU, 1.0f, false);
    LogWrite(LOG_INFO, "Start-up done: the menu is next");
  }
  const int percent = loadingPercent(total, count);
  game.setLoadingProgress(percent);
  return percent;
}

void CClientApplication::letGoOfHiddenPictures(const CGame& game) {
  const int state = game.getState();
  CTextureManager& textures = CTextureManager::Instance();
  if (state != m_pictureState) {
    m_pictureState = state;
    m_sleepFramesLeft = state == GS_PRESPLASH || state == GS_LOADING ? 0 : kSleepFrames;
    m_windowOpen = false;
  }
  if (m_sleepFramesLeft == 0) return;
  if (m_windowOpen && textures.SleepUnused(kSleepMinBytes) > 0) plat::ReleaseFreeMemory();
  textures.BeginUseWindow();
  m_windowOpen = --m_sleepFramesLeft > 0;
}

bool CClientApplication::FrameStarted(const CFrameEvent&) {
  if (game && m_firstFrameShown && !m_startUpFinished) finishStartUp();
  if (game) {
    runLoadingStep(*game, loadingTotal);
    letGoOfHiddenPictures(*game);
  }
  return true;
}

bool CClientApplication::FrameEnded(const CFrameEvent&) {
  ++m_frames;
  m_firstFrameShown = true;
  CRoot& root = CRoot::Instance();
  if (!m_options.shots.empty() && game && game->getRequests().getFade().getValue() == 1.0f) {
    bool all = true;
    for (size_t i = 0; i < m_options.shots.size(); ++i) {
      if (!m_shotsDone[i] && m_options.shots[i].first == game->getState()) {
        writeShot(m_options.shots[i].second);
        m_shotsDone[i] = true;
      }
      all = all && m_shotsDone[i];
    }
    if (all) root.QueueEndRendering();
  }
  if (m_options.frames > 0 && m_frames >= m_options.frames) root.QueueEndRendering();
  return true;
}

bool CClientApplication::writeShot(const std::string& file) { return SaveBackBufferPng(m_pRenderWindow, file); }

bool CClientApplication::Handle(const CInputEvent& event) {
  if (game) game->Handle(event);
  if (guiHandler) guiHandler->Handle(event);
  return true;
}

}  // namespace Quenlor

std::string getExecutableFolder() { return plat::ExecutableFolder(); }

namespace {

std::string fatalText(const Quenlor::Exception& e) {
  // Where the graphics system says why it could not start, that is what the player can act on.
  if (e.GetCode() == Quenlor::ERR_NO_GRAPHICS && !plat::GraphicsSystemError().empty())
    return plat::GraphicsSystemError();
  return e.GetDetails();
}

}  // namespace

int runThalvery(int argc, char** argv) {
  using namespace Quenlor;
  CRunOptions options;
  std::string error;
  if (!parseRunOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "thalvery: %s\n%s", error.c_str(), runOptionsUsage());
    return 2;
  }
  if (options.help) {
    std::fputs(runOptionsUsage(), stdout);
    return 0;
  }
  // Under a small file-size limit (ulimit -f) a long write fails instead of ending the program.
  plat::IgnoreFileSizeSignal();
  // Decoded pictures and read files go back to the system once freed: the peak stays lower.
  plat::MapLargeBlocksApart();
  // The GUI library's log goes nowhere; made before anything of the library exists.
  if (!CEGUI::Logger::getSingletonPtr()) static NullLogger logger;

  const std::string user = CGameServices::getSingleton().getUserDataFolder();
  std::error_code made;
  std::filesystem::create_directories(user, made);
  if (made || !std::filesystem::is_directory(user, made)) {
    plat::ShowErrorMessage("Error", "Failed to load settings file. Please reinstal");
    return -1;
  }
  // One copy of the game per user folder, taken before the log: a second copy would truncate
  // the first one's log and write the player store under its feet. The log stays the first
  // copy's, so the second one only tells the player.
  plat::FolderLock lock(user);
  if (lock.GetState() == plat::FolderLock::State::HeldElsewhere) {
    plat::ShowErrorMessage("Error", "The game is already running for the user folder [" + user + "].");
    return 1;
  }
  const std::string logPath = user + "/vasklog.txt";
  if (!CLog::Instance().Open(logPath.c_str())) {
    // Nothing the player does could be kept: the store lives beside the log, which cannot take
    // this error either.
    const std::string reason = std::strerror(errno);
    plat::ShowErrorMessage("Error",
                           "Cannot write in the user folder: [" + logPath + "] cannot be opened (" + reason + ").");
    return 1;
  }
  try {
    LogWrite(LOG_INFO, "WinMain enter");
    std::vector<std::string> ignored;  // the desktop's folder list, where it could not be used
    plat::DocumentsFolder(&ignored);
    for (const std::string& why : ignored) LogWrite(LOG_WARN, why);
    if (lock.GetState() != plat::FolderLock::State::Held)
      LogWrite(LOG_ERROR, "The user folder cannot be locked (" + lock.GetError() +
                              "): a second copy of the game would not be stopped");
    else
      removeStaleStoreTemporaries(getProfilesFilePath());  // no other copy can be saving now
    CRoot::Instance();
    if (options.seeded) SeedRandom(options.seed);
    static CFixedStepClock fixedClock;
    if (options.fixedStepMs > 0.0) {
      fixedClock.stepMs = options.fixedStepMs;
      fixedClock.counter = 0;
      CTimer::Instance().SetClock(&fixedClock);
    }
    const std::string data = options.dataFolder.empty() ? getExecutableFolder() + "/game" : options.dataFolder;
    CResourceManager::Instance().Init(data.c_str(), true);
    checkDataFolder();
    LogWrite(LOG_INFO, "WinMain ResourceManager initted");
    long frames = 0;
    int state = -1;
    bool progressLost = false;
    {
      CClientApplication application(plat::GetModuleInstance(), options);
      LogWrite(LOG_INFO, "WinMain ClientApp created");
      application.Run();
      LogWrite(LOG_INFO, "WinMain exit");
      frames = application.getFrameCount();
      state = application.getLastState();
      progressLost = application.isProgressLost();
    }
    if (options.fixedStepMs > 0.0) CTimer::Instance().SetClock(nullptr);
    std::printf("frames=%ld state=%d\n", frames, state);
    std::fflush(stdout);
    return progressLost ? 1 : 0;
  } catch (const Quenlor::Exception& e) {
    // Its whole text is in the log already, at the level every exception gets.
    reportError(fatalText(e));
  } catch (const CEGUI::Exception& e) {
    // The library does not say which data file it was reading; the last one asked for is it.
    const std::string file = CCEGUIResourceProvider::LastFileAskedFor();
    reportError(file.empty() ? std::string(e.what()) : std::string(e.what()) + " (GUI file last read: " + file + ")");
  } catch (const std::exception& e) {
    reportError(e.what());
  } catch (...) {
    reportError("The game stopped on an error of unknown kind.");
  }
  if (options.fixedStepMs > 0.0) CTimer::Instance().SetClock(nullptr);
  return 1;
}
