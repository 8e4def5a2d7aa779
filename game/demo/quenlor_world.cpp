// quenlor_world: the 3-D world that lies behind the board, on its own. The "camera.xml" camera
// shows the animals of "aniscene01.xml" crossing the background; two fish of each species swim
// in front of it (one of each in the board's fog); the floor line "BottomLine.object" is drawn
// and food rests on it. A left click drops food at the cursor; the cursor outside the central
// 440 x 440 square scares the fish near it, as it does outside the board in play.
//
//   quenlor_world [--frames N] [--shot file.png] [--menu-fog] [--debug]
//
// --frames N stops after N frames; --shot writes the last back buffer as PNG at the end;
// --menu-fog walks the scene tree once more each frame with the fog colour render state (34)
// set to 1, as the main menu does; --debug draws the steering lines. The data comes from the
// folder "game" beside the program; the log "vasklog.txt" goes to the current folder. Exit code
// 0, 1 on an engine error or a failed shot, 2 for bad arguments.

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Services/services.h"
#include "Sprites/sceneloader.h"
#include "World/animals.h"
#include "World/fish.h"
#include "World/food.h"
#include "platform/folders.h"
#include "platform/fx_format.h"
#include "quenlor_annotation.h"
#include "quenlor_application.h"
#include "quenlor_camera.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_d3d9renderwindow.h"
#include "quenlor_exception.h"
#include "quenlor_log.h"
#include "quenlor_object.h"
#include "quenlor_renderqueue.h"
#include "quenlor_resourcemanager.h"
#include "quenlor_root.h"
#include "quenlor_rsannotation.h"
#include "quenlor_rsbasic.h"
#include "quenlor_rsrendertargets.h"
#include "quenlor_rsscreenquad.h"
#include "quenlor_screenshot.h"
#include "quenlor_splinenode.h"
#include "quenlor_steerhandler.h"
#include "quenlor_string.h"
#include "quenlor_texturemanager.h"

using namespace Quenlor;

namespace {

const uint32_t CLEAR_COLOUR = 0xFF0A2A4Au;
const uint32_t FLOOR_COLOUR = 0xFFC8B070u;
// Half the side of the square standing for the board: outside it the cursor scares the fish.
const float FIELD_HALF = 220.0f;

struct Options {
  long frames = -1;  // -1: until the window closes
  std::string shot;
  bool menuFog = false;
  bool debug = false;
};

void Usage() { std::fprintf(stderr, "usage: quenlor_world [--frames N] [--shot file.png] [--menu-fog] [--debug]\n"); }

bool ParseCount(const char* text, long& value) { return ParseWholeLong(text, value) && value > 0; }

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "--menu-fog") {
      options.menuFog = true;
      continue;
    }
    if (name == "--debug") {
      options.debug = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    if (name == "--frames") {
      if (!ParseCount(value, options.frames)) return false;
    } else if (name == "--shot") {
      options.shot = value;
      if (options.shot.empty()) return false;
    } else {
      return false;
    }
  }
  return true;
}

// The animals on their path, with the 3-D camera (the game draws them while a level scene shows).
class CAnimalStage : public IRenderStage {
 public:
  void Execute() override { CAnimalScene::getSingleton().draw(); }
};

// What the board draws of the world, with the 2-D camera: fish, resting food, fogged fish,
// sinking food; the floor line; with --menu-fog the menu's second walk of the scene tree.
class CWorldStage : public IRenderStage {
 public:
  CWorldStage(CNode* root, const std::vector<CVector3>& floor, bool menuFog)
      : m_pRoot(root), m_Floor(floor), m_bMenuFog(menuFog) {}

  void Execute() override {
    CFishManager& fish = CFishManager::getSingleton();
    CFoodManager& food = CFoodManager::getSingleton();
    fish.processFish();
    food.update();
    food.forEachResting();
    fish.processFishInFog();
    food.forEachSinking();
    for (size_t i = 1; i < m_Floor.size(); ++i) new CLineRenderTarget(m_Floor[i - 1], m_Floor[i], FLOOR_COLOUR, nullptr);
    if (m_bMenuFog) {
      plat::IDevice* device = CD3D9RenderSystem::Instance().GetDevice();
      uint32_t saved = 0;
      if (device) {
        device->GetRenderState(plat::fx::RS_FOGCOLOR, saved);
        device->SetRenderState(plat::fx::RS_FOGCOLOR, 1);
      }
      m_pRoot->ProcessTree(CNode::PROCESS_ALL);
      if (device) device->SetRenderState(plat::fx::RS_FOGCOLOR, saved);
    }
  }

 private:
  CNode* m_pRoot;
  std::vector<CVector3> m_Floor;
  bool m_bMenuFog;
};

class CWorldApplication : public CApplication, public CAppInputHandler, public CFrameHandler {
 public:
  explicit CWorldApplication(const Options& options) : CApplication(plat::GetModuleInstance()), m_Options(options) {
    int mode = -1;
    if (!CD3D9RenderSystem::Instance().FindVideoMode(mode, 800, 600, 32))
      QUENLOR_EXCEPT(ERR_GENERAL, "Video mode 800x600x32 is missing", "CWorldApplication::CWorldApplication");
    m_nVideoMode = static_cast<unsigned>(mode);
    m_nFullscreen = 0;
    m_pInputHandler = this;
  }

  int Initialize() override {
    CRoot::Instance().AddFrameHandler(this);
    const std::string folder = plat::ExecutableFolder() + "/game";
    CResourceManager::Instance().Init(folder.c_str(), true);
    CSceneLoader::getSingleton().setDone(true);  // sprites load at once

    std::shared_ptr<CRenderQueue>& queue = CRenderQueues::Instance().GetQueue("0");
    queue = std::make_shared<CRenderQueue>();
    getCurrentRenderQueue() = queue;
    m_pRoot = std::make_unique<CNode>("root", CMatrix(true));

    // The animals on their path scene.
    CAnimalScene::getSingleton().loadAnimals();
    CObjectManager& objects = CObjectManager::Instance();

    // Camera 0 from "camera.xml" for the 3-D scene, camera 1 the orthographic 2-D one.
    CCamera* camera = nullptr;
    std::string problem;
    if (CNode* cameras = objects.LoadScene("camera.xml", &problem)) {
      camera = dynamic_cast<CCamera*>(cameras->FindChild("Camera01"));
      m_pRoot->AddChild(cameras);
    } else {
      LogRecovered("camera.xml", problem + "; the 2-D camera looks at the scene");
    }
    auto* main = new CCamera("MainCamera", CVector3(0.0f, 0.0f, -100.0f), CVector3(0.0f, 0.0f, 0.0f), 45.0f, 1.0f,
                             20000.0f);
    main->SetOrthographic(true);
    main->UpdateProjection();
    main->ProcessTree(CNode::PROCESS_WORLD_MATRIX);
    m_pRoot->AddChild(main);
    queue->AddCamera(camera ? camera : main);
    queue->AddCamera(main);

    // The floor line the food comes to rest on.
    if (CNode* bottom = objects.GetObject("BottomLine.object")->CreateInstance()) {
      if (auto* line = dynamic_cast<CSplineNode*>(bottom->FindChild("BottomLine"))) m_Floor = line->GetPoints();
      delete bottom;
    }
    g_heights.setPoints(m_Floor);

    // Two fish of each species: one in the background, one in the board's fog.
    m_pSteering = std::make_unique<CSteerFrameHandler>();
    CRoot::Instance().AddFrameHandler(m_pSteering.get());
    CFishManager& fish = CFishManager::getSingleton();
    fish.setSteerHandler(m_pSteering.get());
    fish.setParentNode(m_pRoot.get());
    fish.createSpecies(true, std::vector<int>(CFishManager::SPECIES_COUNT, 1));
    fish.createSpecies(false, std::vector<int>(CFishManager::SPECIES_COUNT, 1));
    if (m_Options.debug) CAnnotation::Instance().Toggle();

    CGameServices& services = CGameServices::getSingleton();
    services.attractionActive = false;
    services.attractionPoint = CVector3(0.0f, -1000.0f, 0.0f);
    services.cursorPosition = CVector3(0.0f, 0.0f, 0.0f);

    auto* targets = new CRSMultipleRenderTargets(1, "::frame", -1, -1);
    queue->AddStage(targets, true);
    queue->AddStage(new CRSClear(CLEAR_COLOUR, true, 1.0f, true), true);
    queue->AddStage(new CRSSetCamera(0), true);
    queue->AddStage(new CRSSetCameraMatrices(), true);
    queue->AddStage(new CAnimalStage(), true);
    queue->AddStage(new CRSRenderTargets(), true);
    queue->AddStage(new CRSClearTargets(), true);
    queue->AddStage(new CRSClear(0xFF000000u, false, 1.0f, true), true);
    queue->AddStage(new CRSProcessTree(m_pRoot.get(), CNode::PROCESS_ALL), true);
    queue->AddStage(new CRSRenderTargets(), true);
    queue->AddStage(new CRSSetCamera(1), true);
    queue->AddStage(new CRSSetCameraMatrices(), true);
    queue->AddStage(new CRSClearTargets(), true);
    queue->AddStage(new CWorldStage(m_pRoot.get(), m_Floor, m_Options.menuFog), true);
    queue->AddStage(new CRSAnnotation(), true);
    queue->AddStage(new CRSRenderTargets(), true);
    queue->AddStage(new CRSClearTargets(), true);
    queue->AddStage(new CRSRestoreRenderTargets(targets), true);
    queue->AddStage(new CRSClear(CLEAR_COLOUR, true, 1.0f, true), true);
    queue->AddStage(new CRSScreenQuad(nullptr, CTextureManager::Instance().CreateTexture("::frame0")), true);
    LogWrite(LOG_INFO, "quenlor_world: " + std::to_string(fish.getBackgroundFish().size() + fish.getForegroundFish().size()) +
                           " fish, " + std::to_string(CAnimalScene::getSingleton().getAnimals().size()) + " animals, " +
                           std::to_string(m_Floor.size()) + " floor points");
    return 0;
  }

  int Deinitialize() override {
    // The fish leave the handler and the root; then the rest while the device is still there.
    CFishManager::getSingleton().clear();
    CAnimalScene::getSingleton().clear();
    CFoodManager::getSingleton().reset();
    m_pRoot.reset();
    CRenderQueues::Instance().GetQueue("0").reset();
    getCurrentRenderQueue().reset();
    std::printf("quenlor_world: %ld frames, %d food pieces dropped\n", m_nFrames, m_nDrops);
    if (!m_Options.shot.empty() && !WriteShot()) return 1;
    return 0;
  }

  bool Handle(const CInputEvent& event) override {
    if (event.type != INPUT_MOUSE) return true;
    CGameServices& services = CGameServices::getSingleton();
    const CVector3 point(static_cast<float>(event.mouse.x) - 400.0f, 300.0f - static_cast<float>(event.mouse.y), 0.0f);
    services.cursorPosition = point;
    if (event.mouse.action == MOUSE_LEFT_DOWN) {
      CFoodManager::getSingleton().dropFood(point);
      ++m_nDrops;
    }
    return true;
  }

  bool FrameStarted(const CFrameEvent&) override {
    CGameServices& services = CGameServices::getSingleton();
    const CVector3& cursor = services.cursorPosition;
    services.cursorOutsideField = std::fabs(cursor.x) > FIELD_HALF || std::fabs(cursor.y) > FIELD_HALF;
    return true;
  }

  bool FrameEnded(const CFrameEvent&) override {
    ++m_nFrames;
    return m_nFrames != m_Options.frames;
  }

 private:
  bool WriteShot() { return SaveBackBufferPng(m_pRenderWindow, m_Options.shot); }

  Options m_Options;
  long m_nFrames = 0;
  int m_nDrops = 0;
  std::unique_ptr<CNode> m_pRoot;
  std::unique_ptr<CSteerFrameHandler> m_pSteering;
  std::vector<CVector3> m_Floor;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    Usage();
    return 2;
  }
  CLog::Instance().Open("vasklog.txt");
  try {
    CWorldApplication application(options);
    return application.Run();
  } catch (const Exception& e) {
    std::fprintf(stderr, "quenlor_world: %s\n", e.GetFullText().c_str());
    return 1;
  }
}
