// The program started in process on the recording fake: the entry function over a copy of the
// demo data set, the start-up's results, the fullscreen rule, and how each failure ends.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Board/animation.h"
#include "Business/settings.h"
#include "Game/game.h"
#include "Gui/gui.h"
#include "Gui/map.h"
#include "Renderstages/quenlor_rsbasic.h"
#include "Services/guiframehandler.h"
#include "Services/services.h"
#include "Services/soundlists.h"
#include "Services/soundmanager.h"
#include "Services/xmllocale.h"
#include "Sprites/sceneloader.h"
#include "Sprites/sprite.h"
#include "World/animals.h"
#include "World/fish.h"
#include "World/food.h"
#include "application.h"
#include "fake_engine.h"
#include "leak_check.h"
#include "model_writer.h"
#include "platform/audio/audio_fake.h"
#include "program_run.h"
#include "quenlor_annotation.h"
#include "quenlor_camera.h"
#include "quenlor_events.h"
#include "quenlor_object.h"
#include "quenlor_objectfile.h"
#include "quenlor_renderqueue.h"
#include "quenlor_resourcemanager.h"
#include "quenlor_splinenode.h"
#include "quenlor_texturemanager.h"
#include "quenlor_steerhandler.h"
#include "scoped_env.h"
#include "stages.h"
#include "temp_dir.h"
#include "without_file_override.h"

namespace fs = std::filesystem;
using namespace Quenlor;
using testsupport::FakeEngine;
using testsupport::LogErrorLines;
using testsupport::LogLinesInOrder;
using testsupport::ReadFile;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using Lines = std::vector<std::string>;

namespace {

// Sounds that the fixture can make fail to decode.
class SoundBackend : public plat::CFakeSoundBackend {
 public:
  std::shared_ptr<plat::ISoundData> decode(const void* bytes, size_t size, bool streaming) override {
    if (failDecode) throw std::runtime_error("sound decoder out of memory");
    if (failOddly) throw 42;
    return CFakeSoundBackend::decode(bytes, size, streaming);
  }
  bool failDecode = false;
  bool failOddly = false;  // with something that is no exception class
};

// Looks at the application between its start-up and its main loop.
class InspectedApplication : public CClientApplication {
 public:
  using CClientApplication::CClientApplication;
  int Initialize() override {
    const int result = CClientApplication::Initialize();
    if (onStarted) onStarted(*this);
    return result;
  }
  bool FrameEnded(const CFrameEvent& event) override {
    if (onFrameEnded) onFrameEnded(*this);
    return CClientApplication::FrameEnded(event);
  }
  std::function<void(InspectedApplication&)> onStarted;
  std::function<void(InspectedApplication&)> onFrameEnded;
};

class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    env.set("HOME", home.path());
    env.unset("XDG_DOCUMENTS_DIR");
    // What the program would show in a message box goes only to standard error.
    env.set("SDL_VIDEODRIVER", "dummy");
    fs::copy(QUENLOR_DEMO_BIN "/game", DataFolder(), fs::copy_options::recursive);
    fs::copy_file(QUENLOR_DEMO_BIN "/game.dat", DataFolder() + ".dat");
    engine = std::make_unique<FakeEngine>();
    // What the program's static objects registered with the program's root.
    CRoot& root = engine->root();
    root.AddFrameHandler(&CSoundManager::getSingleton());
    root.AddFrameHandler(&CAnnotation::Instance());
    root.AddFrameHandler(&CEventManager::Instance());
    root.SetRenderQueues(&CRenderQueues::Instance());
    auto backend = std::make_unique<SoundBackend>();
    sound = backend.get();
    CSoundManager::getSingleton().setBackend(std::move(backend));
    // Each case starts from an empty loader and animation store, whatever ran before it.
    CSceneLoader::getSingleton().setDone(false);
    CAnimationManager::clear();
  }
  void TearDown() override {
    CSoundManager::getSingleton().setBackend(plat::CreateSilentSoundBackend());
    CSettingsManager::getSingleton().reset();
    engine.reset();
  }

  std::string DataFolder() const { return data.path() + "/game"; }
  std::string UserFolder() const { return home.path() + "/Documents/Thalvery 1.0"; }
  std::string Log() const { return ReadFile(UserFolder() + "/vasklog.txt"); }
  void WriteData(const std::string& name, const std::string& text) const {
    std::ofstream(DataFolder() + "/" + name, std::ios::binary | std::ios::trunc) << text;
  }

  // The entry function with the data copy, a few frames on a fixed step; its output is kept.
  int RunEntry(const Lines& extra = {}) {
    Lines args = {"thalvery", "--data", DataFolder(), "--frames", "3", "--fixed-step", "50"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int result = runThalvery(static_cast<int>(argv.size()), argv.data());
    output = testing::internal::GetCapturedStdout();
    errors = testing::internal::GetCapturedStderr();
    return result;
  }

  TempDir home, data;
  ScopedEnv env;
  std::unique_ptr<FakeEngine> engine;
  SoundBackend* sound = nullptr;
  std::string output, errors;
};

// The start-up's sound groups that are loaded.
int soundGroups() {
  int groups = 0;
  for (const SOUND_LIST_ENTRY& entry : STARTUP_EFFECTS) groups += CSoundManager::getSingleton().findGroup(entry.name) != nullptr;
  for (const SOUND_LIST_ENTRY& entry : STARTUP_MUSIC) groups += CSoundManager::getSingleton().findGroup(entry.name) != nullptr;
  return groups;
}

bool Contains(const Lines& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

TEST_F(Startup, EntryRunsThroughStartUpLoopAndShutdown) {
  ASSERT_EQ(RunEntry(), 0) << errors << Log();
  EXPECT_EQ(output, "frames=3 state=0\n");
  const std::string log = Log();
  std::string missing;
  EXPECT_TRUE(LogLinesInOrder(log,
                              {"WinMain enter", "WinMain ResourceManager initted",
                               "Found videomode index[0] for corresponding values width[800] height[600] colordepth[32]",
                               "WinMain ClientApp created", "Create GAME start", "Create GAME end", "Load SOUND start",
                               "WinMain exit"},
                              missing))
      << missing << "\n"
      << log;
  EXPECT_EQ(LogErrorLines(log), Lines{});
  // The title: text 60 and the version with nothing between them; the system cursor hidden.
  EXPECT_TRUE(Contains(engine->record(), "SetTitle 1 'Thalvery 0.76.7'"));
  EXPECT_TRUE(Contains(engine->record(), "SetSystemCursorVisible 1 false"));
}

TEST_F(Startup, StartUpBuildsThePipelineCamerasAndLoadingQueue) {
  CResourceManager::Instance().Init(DataFolder().c_str(), true);
  CRunOptions options;
  options.frames = 2;
  bool started = false;
  Lines stages;
  CFrameHandler* gui = nullptr;
  CFrameHandler* steer = nullptr;
  {
    InspectedApplication app(plat::GetModuleInstance(), options);
    app.onStarted = [&](InspectedApplication& a) {
      started = true;
      gui = a.getGuiHandler();
      steer = CFishManager::getSingleton().getSteerHandler();
      EXPECT_TRUE(engine->root().HasFrameHandler(gui));
      EXPECT_TRUE(engine->root().HasFrameHandler(steer));
      std::shared_ptr<CRenderQueue> queue = CRenderQueues::Instance().GetQueue("0");
      ASSERT_TRUE(queue);
      EXPECT_EQ(getCurrentRenderQueue(), queue);
      EXPECT_EQ(queue->GetTree(), a.getSceneTree());
      stages = describeRenderStages(*queue);
      auto* tree = dynamic_cast<CRSProcessTree*>(queue->GetStage(13));
      ASSERT_NE(tree, nullptr);
      EXPECT_EQ(tree->GetTree(), a.getSceneRoot());

      ASSERT_EQ(queue->GetCameraCount(), 2u);
      queue->SetCamera(0);
      CCamera* camera = queue->GetCamera();
      EXPECT_EQ(std::string(camera->GetName()), "Camera01");
      EXPECT_FALSE(camera->IsOrthographic());
      EXPECT_FLOAT_EQ(camera->GetFov(), 43.0f);
      EXPECT_FLOAT_EQ(camera->GetNear(), 1.0f);
      EXPECT_FLOAT_EQ(camera->GetFar(), 20000.0f);
      const CVector3 place = camera->GetLocalMatrix().GetRow(3);
      EXPECT_EQ(place.x, 0.0f);
      EXPECT_EQ(place.y, 0.0f);
      EXPECT_EQ(place.z, -1015.0f);
      EXPECT_EQ(camera->GetLocalMatrix().GetRow(2).z, 1.0f);  // looking along +z
      queue->SetCamera(1);
      EXPECT_EQ(std::string(queue->GetCamera()->GetName()), "MainCamera");
      EXPECT_TRUE(queue->GetCamera()->IsOrthographic());

      EXPECT_NE(CFishManager::getSingleton().getSteerHandler(), nullptr);
      EXPECT_EQ(a.getGame()->getRequests().getFade().getFadeMesh(), a.getFadeStage()->getFadeMesh());
      // The sounds and the loading total follow the first frame.
      EXPECT_FALSE(a.isStartUpFinished());
      EXPECT_EQ(soundGroups(), 0);
      EXPECT_EQ(a.getLoadingTotal(), 0);
    };
    bool finished = false;
    // Input reaches the game, then the GUI: after a frame the 2-D camera's matrices are on the
    // device, so pixel (410, 280) is world (10, 20).
    bool routed = false;
    app.onFrameEnded = [&](InspectedApplication& a) {
      if (a.isStartUpFinished() && !finished) {
        finished = true;
        EXPECT_EQ(a.getFrameCount(), 1) << "the rest of the start-up runs in the second frame";
        EXPECT_GT(a.getLoadingTotal(), 0);
        EXPECT_EQ(a.getLoadingTotal(), CSceneLoader::getSingleton().getCount());
        EXPECT_EQ(soundGroups(), 48);
      }
      if (routed) return;
      routed = true;
      CInputEvent move;
      move.type = INPUT_MOUSE;
      move.mouse.x = 410;
      move.mouse.y = 280;
      move.mouse.action = MOUSE_MOVE;
      EXPECT_TRUE(a.Handle(move));
      const CVector3 cursor = CGameServices::getSingleton().cursorPosition;
      EXPECT_NEAR(cursor.x, 10.0f, 0.01f);
      EXPECT_NEAR(cursor.y, 20.0f, 0.01f);
      const auto gui = CEGUI::System::getSingleton().getDefaultGUIContext().getMouseCursor().getPosition();
      EXPECT_EQ(gui.d_x, 410.0f);
      EXPECT_EQ(gui.d_y, 280.0f);
    };
    EXPECT_EQ(app.Run(), 0);
    EXPECT_TRUE(routed);
    EXPECT_TRUE(finished);
    EXPECT_EQ(app.getFrameCount(), 2);
    // The shutdown: the controller and the GUI gone, the queue with them; the rest stays until the
    // destructor.
    EXPECT_EQ(app.getGame(), nullptr);
    EXPECT_EQ(app.getGuiHandler(), nullptr);
    EXPECT_EQ(CEGUI::System::getSingletonPtr(), nullptr);
    EXPECT_FALSE(engine->root().HasFrameHandler(gui));
    EXPECT_FALSE(CRenderQueues::Instance().GetQueue("0"));
    EXPECT_NE(app.getSceneRoot(), nullptr);
    EXPECT_NE(CXMLLocale::getSingleton(), nullptr);
    EXPECT_TRUE(engine->root().HasFrameHandler(&app));
  }
  ASSERT_TRUE(started);
  EXPECT_EQ(CXMLLocale::getSingleton(), nullptr);
  EXPECT_EQ(CFishManager::getSingleton().getSteerHandler(), nullptr);
  EXPECT_FALSE(engine->root().HasFrameHandler(steer));
  EXPECT_EQ(engine->root().GetApplication(), nullptr);

  const Lines expected = {
      "CRSMultipleRenderTargets 2 \"::frame\" 1024x1024",
      "CRSClear 0xFF000000 target=1 z=1.0 clearz=1",
      "CRSSetCamera 1",
      "CRSSetCameraMatrices",
      "CSceneLoaderRenderStage",
      "CRSRenderTargets",
      "CRSClearTargets",
      "CRSSetCamera 0",
      "CRSSetCameraMatrices",
      "CAnimalRenderStage",
      "CRSRenderTargets",
      "CRSClearTargets",
      "CRSClear 0xFF000000 target=0 z=1.0 clearz=1",
      "CRSProcessTree root 7",
      "CRSRenderTargets",
      "CRSSetCamera 1",
      "CRSSetCameraMatrices",
      "CRSClearTargets",
      "CGAMERenderStage false",
      "CGUIRenderStage",
      "CRSAnnotation",
      "CRSRenderTargets",
      "CRSClearTargets",
      "CGAMERenderStage true",
      "CRSRenderTargets",
      "CRSClearTargets",
      "CFadeRenderStage",
      "CRSRenderTargets",
      "CRSClearTargets",
      "CRSRestoreRenderTargets 1",
      "CRSClear 0xFF000000 target=0 z=1.0 clearz=1",
      "CRSScreenQuadChild \"TranspNoLight.fx\" \"::frame0\"",
  };
  EXPECT_EQ(stages, expected);
}

// What the start-up builds for the world from the models once the first frame is shown: the
// map's paths from "path_segments.object" in number order (the first begins with the start cross,
// the later ones with a dot; a node that is no spline, and numbers past 49, give none), the three
// animals scaled on the diagonal and turned -1.57 about the vertical axis with their animations
// looping, and the floor line of "BottomLine.object".
TEST_F(Startup, StartUpBuildsMapPathsAnimalsAndTheFloorLine) {
  namespace of = Quenlor::objectfile;
  auto node = [](const char* name, uint32_t kind, std::vector<CVector3> points) {
    of::NodeRecord record;
    record.name = name;
    modelwriter::Identity(record.matrix);
    record.kind = kind;
    record.points = std::move(points);
    return record;
  };
  const std::vector<CVector3> p00 = {{-300, -200, 0}, {-250, -150, 0}, {-200, -160, 0}};
  const std::vector<CVector3> p03 = {{-200, -160, 0}, {-150, -140, 0}, {-100, -120, 0}};
  const std::vector<CVector3> p07 = {{-100, -120, 0}, {0, -80, 0}, {60, -40, 0}, {90, 0, 0}};
  of::ObjectRecord paths;
  paths.root = node("Paths", of::KIND_NODE, {});
  paths.root.children = {node("path_03", of::KIND_SPLINE, p03), node("path_00", of::KIND_SPLINE, p00),
                         node("path_01", of::KIND_NODE, {}), node("path_07", of::KIND_SPLINE, p07),
                         node("path_50", of::KIND_SPLINE, p00)};
  WriteData("path_segments.object", modelwriter::WriteObject(paths));
  CResourceManager::Instance().Init(DataFolder().c_str(), true);

  // Scaled on the diagonal, then every row turned about the vertical axis through the origin.
  auto expectedAnimal = [](const CMatrix& model, float scale) {
    const float angle = -1.57f, c = std::cos(angle), s = std::sin(angle);
    CMatrix out = model;
    for (int i = 0; i < 3; ++i) out.m[i][i] *= scale;
    for (int r = 0; r < 4; ++r) {
      const float x = out.m[r][0], z = out.m[r][2];
      out.m[r][0] = x * c + z * s;
      out.m[r][2] = z * c - x * s;
    }
    return out;
  };
  bool started = false;
  CRunOptions options;
  options.frames = 2;
  {
    InspectedApplication app(plat::GetModuleInstance(), options);
    app.onFrameEnded = [&](InspectedApplication& a) {
      if (started || !a.isStartUpFinished()) return;
      started = true;
      CMap& map = a.getGame()->getMap();
      ASSERT_EQ(map.getMarkerCount(), 3u);
      const std::vector<CVector3>* points[3] = {&p00, &p03, &p07};
      for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("marker " + std::to_string(i));
        EXPECT_EQ(map.getMarker(i)->getPath().getPoints(), *points[i]);
        ASSERT_EQ(map.getMarker(i)->getPointCount(), points[i]->size());
        EXPECT_EQ(map.getMarker(i)->getDot(0)->getTextureName(), i == 0 ? "X_map.ifl" : "small_map.ifl");
      }

      const struct {
        const char* file;
        float scale;
      } animals[] = {{"turtle.object", 0.02f}, {"blue_shark.object", 0.032f}, {"ray.object", 0.01f}};
      const std::vector<CNode*>& holders = CAnimalScene::getSingleton().getAnimals();
      ASSERT_EQ(holders.size(), 3u);
      for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(animals[i].file);
        ASSERT_EQ(holders[i]->GetChildCount(), 1);
        CNode* animal = holders[i]->GetChild(0);
        CNode* model = CObjectManager::Instance().GetObject(animals[i].file)->GetRoot();
        ASSERT_NE(model, nullptr);
        EXPECT_STREQ(animal->GetName(), model->GetName());
        const CMatrix expected = expectedAnimal(model->GetLocalMatrix(), animals[i].scale);
        for (int r = 0; r < 4; ++r)
          for (int col = 0; col < 4; ++col) {
            const float want = expected.m[r][col];
            EXPECT_NEAR(animal->GetLocalMatrix().m[r][col], want, 1e-4f * (1.0f + std::fabs(want))) << r << "," << col;
          }
        int looping = 0;
        std::function<void(CNode*)> walk = [&](CNode* n) {
          if (CAnimationController* controller = n->GetController()) {
            EXPECT_TRUE(controller->IsPlaying() && controller->IsLooping()) << n->GetName();
            EXPECT_EQ(controller->GetSpeed(), 1.0f);
            ++looping;
          }
          for (int k = 0; k < n->GetChildCount(); ++k) walk(n->GetChild(k));
        };
        walk(animal);
        EXPECT_GT(looping, 0);
      }

      auto* line = dynamic_cast<CSplineNode*>(
          CObjectManager::Instance().GetObject("BottomLine.object")->GetRoot()->FindChild("BottomLine"));
      ASSERT_NE(line, nullptr);
      const std::vector<CVector3>& knots = line->GetPoints();
      ASSERT_GE(knots.size(), 3u);
      EXPECT_EQ(g_heights.getCount(), static_cast<int>(knots.size()));
      EXPECT_EQ(g_heights.getHeight(knots.front().x - 1.0f), knots.front().y);
      for (size_t k = 1; k + 1 < knots.size(); ++k) EXPECT_EQ(g_heights.getHeight(knots[k].x), knots[k].y - 5.0f) << k;
    };
    EXPECT_EQ(app.Run(), 0);
  }
  EXPECT_TRUE(started);
}

// Without a display adapter there is no 800 x 600 x 32 mode: the start ends with 1 before any
// window is made, the reason in the log, and leaves nothing behind.
TEST_F(Startup, NoVideoModeEndsTheStartBeforeAnyWindow) {
  engine->graphics().SetAdapters({});
  EXPECT_EQ(RunEntry(), 1) << output;
  EXPECT_EQ(output, "");
  const std::string log = Log();
  EXPECT_NE(log.find("Couldn't find videomode index for corresponding values width[800] height[600] colordepth[32]"),
            std::string::npos)
      << log;
  for (const std::string& line : engine->record()) EXPECT_EQ(line.rfind("CreateWindow", 0), std::string::npos) << line;
  EXPECT_FALSE(engine->root().HasFrameHandler(CFishManager::getSingleton().getSteerHandler()));
  EXPECT_EQ(CFishManager::getSingleton().getSteerHandler(), nullptr);
  EXPECT_TRUE(testsupport::LeakFree());
}

// A desktop no larger than the window turns fullscreen on (and saves it); a larger one keeps the
// player's windowed choice; fullscreen settings stay.
TEST_F(Startup, FullscreenRuleOverTheDesktop) {
  struct Case {
    unsigned width, height;
    bool storedFullscreen;
    bool expected;
  } cases[] = {
      {800, 600, false, true},
      {801, 601, false, false},
      {801, 600, false, true},
      {1024, 768, true, true},
  };
  fs::create_directories(UserFolder());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.storedFullscreen ? " full" : " windowed"));
    engine->graphics().GetAdapter(0).desktop.width = c.width;
    engine->graphics().GetAdapter(0).desktop.height = c.height;
    {
      CSettingsManager stored;
      stored.loadSettings();
      stored.getSettings().fullscreen = c.storedFullscreen;
      stored.saveSettings();
    }
    {
      CClientApplication app(plat::GetModuleInstance());
      EXPECT_EQ(app.isFullscreen(), c.expected);
    }
    CSettingsManager saved;
    saved.loadSettings();
    EXPECT_EQ(saved.getSettings().fullscreen, c.expected);
  }
}

TEST_F(Startup, UserFolderIsMadeWithItsParentsOrTheStartEnds) {
  // Made, with Documents, under a fresh home; then already there: silent.
  ASSERT_EQ(RunEntry(), 0) << errors;
  EXPECT_TRUE(fs::is_directory(UserFolder()));
  EXPECT_EQ(errors.find("Failed to load settings file"), std::string::npos);
  CAnimationManager::clear();
  CSceneLoader::getSingleton().setDone(false);
  ASSERT_EQ(RunEntry(), 0) << errors;
  EXPECT_EQ(errors.find("Failed to load settings file"), std::string::npos);

  // Under a home that is a file nothing can be made: -1 and the message, nothing started.
  const std::string file = home.file("plain");
  std::ofstream(file) << "x";
  env.set("HOME", file);
  const size_t records = engine->record().size();
  EXPECT_EQ(RunEntry(), -1);
  EXPECT_NE(errors.find("Error: Failed to load settings file. Please reinstal"), std::string::npos) << errors;
  EXPECT_EQ(engine->record().size(), records);
}

// Each kind of exception ends the program with 1, its text on standard error and in the log as
// an error; what the start had built by then is freed (no unreachable memory), also when the
// controller or the stages fail half built.
TEST_F(Startup, CaughtExceptionsEndWithOne) {
  struct Case {
    const char* what;
    std::function<void()> breakIt;
    const char* fatal;
  } cases[] = {
      {"missing locale", [&] { fs::remove(DataFolder() + "/locale.xml"); }, "Failed to get file [locale.xml] from VFS"},
      {"broken scheme", [&] { WriteData("Glimmerlook.scheme", "<GUIScheme"); }, "CEGUI::GenericException"},
      {"failing animation check", [&] {
         WriteData("init.lua", "addAniData(it.e02, at.eNormal, \"normal\", \"n.map\", 0, 1, true, false, false)\n"
                               "checkAniData()\n");
       },
       "init.lua: type e02 does't contains eFalling animation"},
      // Valid Lua that adds no animation: the board could show no item.
      {"start-up script cut short", [&] { WriteData("init.lua", "setParam(\"cellsize\", \"55\")\n"); },
       "init.lua: item kind e01 has no animation in state eNormal"},
      {"other", [&] { sound->failDecode = true; }, "sound decoder out of memory"},
      {"no exception class", [&] { sound->failOddly = true; }, "The game stopped on an error of unknown kind."},
      {"damaged game definition", [&] { WriteData("game.gam", "<levels"); }, "game.gam: Failed to load game file"},
      {"damaged text table", [&] { WriteData("locale.xml", "<root><item id="); }, "locale.xml: Incorrect locale file"},
      {"empty text table", [&] { WriteData("locale.xml", ""); }, "Failed to get file [locale.xml] from VFS"},
      // Every id out of range, or none the game asks for: the game would show no text at all.
      {"text table without usable ids",
       [&] { WriteData("locale.xml", "<root><item id=\"2147483647\" value=\"OK\"/></root>"); },
       "locale.xml holds none of the texts the game needs"},
      {"text table of other ids", [&] { WriteData("locale.xml", "<root><item id=\"1018\" value=\"OK\"/></root>"); },
       "locale.xml holds none of the texts the game needs"},
      {"loading bar naming a missing frame", [&] { WriteData("loading_fg.ifl", "#4\nnothere.png\n"); },
       "loading_fg.ifl: Failed to get file [nothere.png]"},
      {"cursor list naming a missing frame",
       [&] { WriteData("cursor.ifl", "#4\ncursor_0000.png\nnothere.png\n"); },
       "cursor.ifl: Failed to get file [nothere.png]"},
      // The game draws the only cursor: without a picture the player could not aim.
      {"cursor list naming no frame", [&] { WriteData("cursor.ifl", "#2147483647\n"); },
       "The mouse cursor [cursor.ifl] has no picture"},
      {"empty cursor list", [&] { WriteData("cursor.ifl", ""); }, "The mouse cursor [cursor.ifl] has no picture"},
      {"missing cursor list", [&] { fs::remove(DataFolder() + "/cursor.ifl"); },
       "The mouse cursor [cursor.ifl] has no picture"},
  };
  ASSERT_TRUE(testsupport::LeakFree()) << "leaks before the first case";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    fs::remove_all(DataFolder());
    fs::remove(DataFolder() + ".dat");
    SetUp();
    c.breakIt();
    // An earlier run in this process may have left the good pictures in the texture store.
    for (const char* picture : {"splash.jpg", "cursor.ifl", "loading_fg.ifl"})
      CTextureManager::Instance().DeleteTexture(picture);
    EXPECT_EQ(RunEntry(), 1) << output;
    EXPECT_EQ(output, "");
    EXPECT_NE(errors.find(std::string("Error: ") + c.fatal), std::string::npos) << errors;
    const std::string log = Log();
    EXPECT_NE(log.find(std::string(" [ERROR] ") + c.fatal), std::string::npos) << log;
    EXPECT_EQ(log.find("WinMain exit"), std::string::npos);
    EXPECT_TRUE(testsupport::LeakFree());
  }
}

// The documents folder a localised desktop names holds the user folder, and nothing is made in
// ~/Documents; a line the game cannot use is a WARN line in the log and ~/Documents is taken.
TEST_F(Startup, TheDesktopsDocumentsFolderIsUsed) {
  const std::string list = home.path() + "/.config/user-dirs.dirs";
  home.write(".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  ASSERT_EQ(RunEntry(), 0) << errors;
  const std::string log = ReadFile(home.path() + "/Dokumente/Thalvery 1.0/vasklog.txt");
  EXPECT_NE(log.find("WinMain exit"), std::string::npos) << log;
  EXPECT_EQ(log.find(" [WARN] [" + list), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(home.path() + "/Documents"));

  CAnimationManager::clear();
  CSceneLoader::getSingleton().setDone(false);
  home.write(".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"Dokumente\"\n");
  ASSERT_EQ(RunEntry(), 0) << errors;
  EXPECT_NE(Log().find(" [WARN] [" + list + "] line 1: XDG_DOCUMENTS_DIR ignored, a relative path (Dokumente)\n"),
            std::string::npos)
      << Log();
}

// A data folder with nothing to read ends the start with 1 and a message naming the folder (and
// the archive beside it), not the first file the start happened to ask for.
TEST_F(Startup, ADataFolderWithoutDataIsNamed) {
  const std::string missing = data.path() + "/nothere", empty = data.path() + "/empty";
  const std::string plain = data.path() + "/plain", junk = data.path() + "/junk";
  fs::create_directories(empty);
  fs::create_directories(empty + "/sub/.hidden");
  std::ofstream(plain) << "x";
  std::ofstream(junk + ".dat") << "not an archive";
  const struct {
    std::string folder;
    std::string fatal;
  } cases[] = {
      {missing, "the folder [" + missing + "] does not exist and there is no archive [" + missing + ".dat] beside it"},
      {empty + "/", "the folder [" + empty + "] holds no files and there is no archive [" + empty + ".dat] beside it"},
      {plain, "[" + plain + "] is not a folder and there is no archive [" + plain + ".dat] beside it"},
      {junk, "the folder [" + junk + "] does not exist and the archive [" + junk + ".dat] beside it holds none it can use"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(RunEntry({"--data", c.folder}), 1) << output;
    EXPECT_EQ(output, "");
    const std::string fatal = "No game data: " + c.fatal;
    EXPECT_NE(errors.find("Error: " + fatal + "\n"), std::string::npos) << errors;
    EXPECT_NE(Log().find(" [ERROR] " + fatal + "\n"), std::string::npos) << Log();
  }
  // A relative folder is named as the full path it stands for.
  const fs::path here = fs::current_path();
  fs::current_path(data.path());
  const int result = RunEntry({"--data", "nothere"});
  fs::current_path(here);
  EXPECT_EQ(result, 1);
  EXPECT_NE(errors.find("Error: No game data: the folder [" + missing + "] does not exist"), std::string::npos)
      << errors;
}

// A splash picture that is empty or cut is left out as a missing one is: the game starts without
// it, with a WARN line naming it.
TEST_F(Startup, DamagedSplashIsLeftOutWithAWarning) {
  for (const char* bytes : {"", "\xFF\xD8\xFF\xE0 cut short"}) {
    SCOPED_TRACE(std::string("splash of ") + std::to_string(std::string(bytes).size()) + " bytes");
    CAnimationManager::clear();
    CSceneLoader::getSingleton().setDone(false);
    CTextureManager::Instance().DeleteTexture("splash.jpg");
    WriteData("splash.jpg", bytes);
    ASSERT_EQ(RunEntry(), 0) << errors;
    const std::string log = Log();
    EXPECT_NE(log.find(" [WARN] [splash.jpg]: "), std::string::npos) << log;
    EXPECT_NE(log.find("the game starts without its splash"), std::string::npos) << log;
    EXPECT_EQ(LogErrorLines(log), Lines{}) << log;
  }
}

}  // namespace

// A store that cannot be used is moved aside: the start goes on, the player is told once where
// it went, and the next start finds the fresh store the first one saved.
TEST_F(Startup, AnUnusableStoreIsMovedAsideAndThePlayerToldOnce) {
  fs::create_directories(UserFolder() + "/profiles.xml/inside");
  ASSERT_EQ(RunEntry(), 0) << errors;
  const std::string aside = UserFolder() + "/profiles.xml.bak";
  EXPECT_NE(errors.find("Warning: The player file \"" + UserFolder() + "/profiles.xml\" could not be used (a folder, "
                        "not a player store). It was moved to \"" + aside + "\""),
            std::string::npos)
      << errors;
  EXPECT_TRUE(fs::is_directory(aside + "/inside"));
  EXPECT_TRUE(fs::is_regular_file(UserFolder() + "/profiles.xml"));

  CSettingsManager::getSingleton().reset();
  CAnimationManager::clear();
  CSceneLoader::getSingleton().setDone(false);
  ASSERT_EQ(RunEntry(), 0) << errors;
  EXPECT_EQ(errors.find("Warning:"), std::string::npos) << errors;
  EXPECT_EQ(LogErrorLines(Log()), Lines{});
}

namespace {

// Acts once, in the first frame of the main menu with no change of screen asked for.
struct AtTheMenu : CFrameHandler {
  explicit AtTheMenu(std::function<void(CGame&)> act) : act(std::move(act)) {}
  bool FrameEnded(const CFrameEvent&) override {
    auto* app = dynamic_cast<CClientApplication*>(CRoot::Instance().GetApplication());
    CGame* game = app ? app->getGame() : nullptr;
    if (acted || !game || game->getState() != GS_MENU || game->isChangeRequested()) return true;
    acted = true;
    act(*game);
    return true;
  }
  std::function<void(CGame&)> act;
  bool acted = false;
};

// A new player, made the current one and saved, as the profile dialog does.
void AddPlayer(const char* name) {
  CSettingsManager& store = *CSettingsManager::getSingleton();
  CProfileList& profiles = *store.getProfileList();
  profiles.setCurrentProfile(profiles.addProfile(name));
  store.saveSettings();
}

}  // namespace

// A quit while saving fails saves once more, while the window still stands, by the menu's Quit
// and by the window's close alike: the change made while saving failed reaches the disk once
// saving works again; while it still fails, the player is told (standard error, the log) and the
// exit status is 1.
TEST_F(Startup, AQuitSavesWhatFailedToSaveOrSaysItIsLost) {
  // The user folder closed to the store; each attempt notes whether the window still stood.
  struct Folder : CStoreFileOps {
    explicit Folder(const FakeEngine& engine) : engine(engine) {}
    FILE* create(const std::string& path) override {
      const Lines& record = engine.record();
      const auto destroyed = [](const std::string& line) { return line.rfind("DestroyWindow", 0) == 0; };
      windowStood.push_back(std::none_of(record.begin() + static_cast<long>(mark), record.end(), destroyed));
      if (!closed) return CStoreFileOps::create(path);
      errno = EACCES;
      return nullptr;
    }
    const FakeEngine& engine;
    size_t mark = engine.record().size();  // this run's part of the record
    bool closed = true;
    std::vector<bool> windowStood;
  };
  const std::function<void(CGame&)> menuQuit = [](CGame& game) {
    game.getMenu().onQuitConfirmed(CEGUI::EventArgs());
  };
  const std::function<void(CGame&)> windowClose = [this](CGame&) { engine->PostClose(); };
  const struct {
    const char* what;
    const std::function<void(CGame&)>& quit;
    bool stillClosed;
  } cases[] = {{"menu, saved", menuQuit, false},
               {"window, saved", windowClose, false},
               {"menu, lost", menuQuit, true},
               {"window, lost", windowClose, true}};
  const std::string store = UserFolder() + "/profiles.xml";
  const std::string told = "Your progress could not be saved in \"" + store + "\" (Permission denied): what changed "
                           "since the last save is lost.";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(store);
    Folder folder(*engine);
    // At the menu: a new player while saving fails, the folder opened again or not, then the quit.
    AtTheMenu player([&](CGame& game) {
      CSettingsManager::getSingleton()->setFileOps(&folder);
      AddPlayer("zed");
      folder.closed = c.stillClosed;
      c.quit(game);
    });
    engine->root().AddFrameHandler(&player);
    const int result = RunEntry({"--frames", "2000"});
    engine->root().RemoveFrameHandler(&player);
    CSettingsManager::getSingleton()->setFileOps(nullptr);
    CSettingsManager::getSingleton().reset();
    ASSERT_TRUE(player.acted) << output;
    EXPECT_EQ(folder.windowStood, (std::vector<bool>{true, true}));  // the failed save, the quit's
    if (c.stillClosed) {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(ReadFile(store).find("zed"), std::string::npos);
      EXPECT_NE(errors.find("Error: " + told), std::string::npos) << errors;
      EXPECT_NE(Log().find(" [ERROR] " + told), std::string::npos) << Log();
    } else {
      EXPECT_EQ(result, 0) << errors;
      EXPECT_NE(ReadFile(store).find("<profile name=\"zed\""), std::string::npos) << ReadFile(store);
      EXPECT_EQ(errors.find("could not be saved"), std::string::npos) << errors;
    }
  }
}

// A damaged store in a user folder the player cannot write stays where it is: the start says so
// and saving fails from then on. At quit only what the player changed is lost: a run without a
// change ends with 0 and no word of lost progress; a new player is lost, the player is told and
// the exit status is 1.
TEST_F(Startup, ADamagedStoreLeftInPlaceLosesOnlyWhatThePlayerChanged) {
  const std::string store = UserFolder() + "/profiles.xml";
  const std::string damaged = "<root><profiles><profile name=\"anna\"";
  const std::string told = "Your progress could not be saved in \"" + store + "\" (the file there is damaged and "
                           "cannot be moved aside: Permission denied): what changed since the last save is lost.";
  for (const bool newPlayer : {false, true}) {
    SCOPED_TRACE(newPlayer ? "a new player" : "nothing changed");
    fs::create_directories(UserFolder());
    std::ofstream(store, std::ios::trunc) << damaged;
    std::ofstream(UserFolder() + "/vasklog.txt", std::ios::trunc) << "";
    fs::permissions(UserFolder(), fs::perms::owner_read | fs::perms::owner_exec);
    // At the menu: a new player or nothing, then the menu's Quit.
    AtTheMenu player([newPlayer](CGame& game) {
      if (newPlayer) AddPlayer("zed");
      game.getMenu().onQuitConfirmed(CEGUI::EventArgs());
    });
    engine->root().AddFrameHandler(&player);
    int result = -1;
    {
      testsupport::WithoutFileOverride unprivileged;
      ASSERT_TRUE(unprivileged.Works());
      result = RunEntry({"--frames", "2000"});
    }
    fs::permissions(UserFolder(), fs::perms::owner_all);
    engine->root().RemoveFrameHandler(&player);
    CSettingsManager::getSingleton().reset();
    CAnimationManager::clear();
    CSceneLoader::getSingleton().setDone(false);
    const std::string log = Log();
    ASSERT_TRUE(player.acted) << output << log;
    EXPECT_NE(log.find("[" + store + "] is damaged and cannot be moved aside (Permission denied)"), std::string::npos)
        << log;
    EXPECT_EQ(ReadFile(store), damaged);
    if (newPlayer) {
      EXPECT_EQ(result, 1);
      EXPECT_NE(errors.find("Error: " + told), std::string::npos) << errors;
      EXPECT_NE(log.find(" [ERROR] " + told), std::string::npos) << log;
    } else {
      EXPECT_EQ(result, 0) << errors;
      EXPECT_EQ(errors.find("could not be saved"), std::string::npos) << errors;
      EXPECT_EQ(log.find("could not be saved"), std::string::npos) << log;
    }
  }
}

// A start after a finished run in the same process: the first run's shutdown leaves nothing
// behind that the second one trips over.
TEST_F(Startup, SecondStartInTheSameProcessRunsCleanly) {
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    ASSERT_EQ(RunEntry({"--frames", "400"}), 0) << errors << Log();
    EXPECT_EQ(output, "frames=400 state=" + std::to_string(GS_MENU) + "\n");
    EXPECT_EQ(LogErrorLines(Log()), Lines{});
  }
}

// A game event posted in a run's last frame dies with that run: the next start begins with its
// own splash, not with the old run's request for the menu.
TEST_F(Startup, EventsOfAFinishedRunDoNotReachTheNextStart) {
  struct LastFramePoster : CFrameHandler {
    bool FrameEnded(const CFrameEvent&) override {
      if (++frames == 3) CGameServices::getSingleton().postEvent(GE_MENU_REQUESTED);
      return true;
    }
    int frames = 0;
  } poster;
  engine->root().AddFrameHandler(&poster);
  ASSERT_EQ(RunEntry(), 0) << errors;
  engine->root().RemoveFrameHandler(&poster);
  ASSERT_EQ(poster.frames, 3);
  ASSERT_EQ(RunEntry(), 0) << errors;
  EXPECT_EQ(output, "frames=3 state=" + std::to_string(GS_PRESPLASH) + "\n");
}
