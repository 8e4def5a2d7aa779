// quenlor_smoke: opens the window in the game's video mode (800 x 600 x 32, windowed) through
// CApplication::Run and draws every frame through a render queue and its stages, as the game
// does: into an offscreen target, cleared to one colour, a quad textured with red, green, blue
// and white quarters (a texture made in code, the queue's default effect) seen by an
// orthographic camera; then the target shown over the back buffer through the screen quad. It
// ends when the window closes.
//
// With a model (--model NAME, read from the "game" folder beside the program; without the
// option "turtle.object" when that file is there) the model is shown in place of the quad,
// playing its animations, fitted into the 400 x 400 pixels around the centre of the window.
//
//   quenlor_smoke [--frames N] [--shot file.png] [--close-after N] [--model NAME|none]
//
// --frames N stops after N frames; --shot writes the last back buffer as PNG at the end;
// --close-after N posts a close request after frame N, as the close box would. The log
// "vasklog.txt" goes to the current folder. Exit code 0, 1 on an engine error or a failed
// shot, 2 for bad arguments.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/fx_format.h"
#include "platform/folders.h"
#include "platform/vertex_format.h"
#include "quenlor_application.h"
#include "quenlor_camera.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_d3d9renderwindow.h"
#include "quenlor_exception.h"
#include "quenlor_log.h"
#include "quenlor_meshnode.h"
#include "quenlor_object.h"
#include "quenlor_resourcemanager.h"
#include "quenlor_renderqueue.h"
#include "quenlor_root.h"
#include "quenlor_rsbasic.h"
#include "quenlor_rsrendertargets.h"
#include "quenlor_rsscreenquad.h"
#include "quenlor_screenshot.h"
#include "quenlor_string.h"
#include "quenlor_texturemanager.h"

using namespace Quenlor;

namespace {

const uint32_t CLEAR_COLOUR = 0xFF336699u;

struct Options {
  long frames = -1;      // -1: until the window closes
  long closeAfter = -1;  // -1: never
  std::string shot;
  std::string model;  // empty: "turtle.object" when present; "none": the quad
};

const char* const DEFAULT_MODEL = "turtle.object";
// Model pixels: the fitted model spans this many pixels at most, around the centre.
const float MODEL_SPAN = 400.0f;

void Usage() {
  std::fprintf(stderr, "usage: quenlor_smoke [--frames N] [--shot file.png] [--close-after N] [--model NAME|none]\n");
}

bool ParseCount(const char* text, long& value) { return ParseWholeLong(text, value) && value > 0; }

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i];
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    if (name == "--frames") {
      if (!ParseCount(value, options.frames)) return false;
    } else if (name == "--close-after") {
      if (!ParseCount(value, options.closeAfter)) return false;
    } else if (name == "--model") {
      options.model = value;
      if (options.model.empty()) return false;
    } else if (name == "--shot") {
      options.shot = value;
      if (options.shot.empty()) return false;
    } else {
      return false;
    }
  }
  return true;
}

class CSmokeApplication : public CApplication, public CAppInputHandler, public CFrameHandler {
 public:
  explicit CSmokeApplication(const Options& options) : CApplication(plat::GetModuleInstance()), m_Options(options) {
    // As the game does: mode 0 need not be the one it wants.
    int mode = -1;
    if (!CD3D9RenderSystem::Instance().FindVideoMode(mode, 800, 600, 32))
      QUENLOR_EXCEPT(ERR_GENERAL, "Video mode 800x600x32 is missing", "CSmokeApplication::CSmokeApplication");
    m_nVideoMode = static_cast<unsigned>(mode);
    m_nFullscreen = 0;
    m_pInputHandler = this;
  }

  int Initialize() override {
    CRoot::Instance().AddFrameHandler(this);

    // The queue the root runs, current from now on, with its camera.
    std::shared_ptr<CRenderQueue>& queue = CRenderQueues::Instance().GetQueue("0");
    queue = std::make_shared<CRenderQueue>();
    getCurrentRenderQueue() = queue;
    // Far enough back and deep enough for a fitted model; orthographic, so the quad's pixels
    // do not depend on the distance.
    m_pCamera = std::make_unique<CCamera>("camera", CVector3(0, 0, -1000), CVector3(0, 0, 0), 45.0f, 1.0f, 5000.0f);
    m_pCamera->SetOrthographic(true);
    m_pCamera->UpdateProjection();
    m_pCamera->ProcessTree(CNode::PROCESS_WORLD_MATRIX);
    queue->AddCamera(m_pCamera.get());

    m_pScene = std::make_unique<CNode>();
    CNode* model = LoadModel();
    if (model)
      m_pScene->AddChild(model);
    else
      m_pScene->AddChild(MakeQuad(*queue));

    auto* targets = new CRSMultipleRenderTargets(1, "::frame", -1, -1);
    queue->AddStage(targets, true);
    queue->AddStage(new CRSClear(CLEAR_COLOUR, true, 1.0f, true), true);
    queue->AddStage(new CRSSetCamera(0), true);
    queue->AddStage(new CRSSetCameraMatrices(), true);
    queue->AddStage(new CRSProcessTree(m_pScene.get(), CNode::PROCESS_ALL), true);
    queue->AddStage(new CRSRenderTargets(), true);
    queue->AddStage(new CRSClearTargets(), true);
    queue->AddStage(new CRSRestoreRenderTargets(targets), true);
    queue->AddStage(new CRSClear(CLEAR_COLOUR, true, 1.0f, true), true);
    queue->AddStage(new CRSScreenQuad(nullptr, CTextureManager::Instance().CreateTexture("::frame0")), true);
    return 0;
  }

  int Deinitialize() override {
    // The queue's device resources go while the device is still there.
    CRenderQueues::Instance().GetQueue("0").reset();
    getCurrentRenderQueue().reset();
    m_pScene.reset();
    std::printf("quenlor_smoke: %ld frames\n", m_nFrames);
    if (!m_Options.shot.empty() && !WriteShot()) return 1;
    return 0;
  }

  // The water's haze for skinned models, which switch fog on with the colour they find: the
  // clear colour from a little behind the model's centre.
  bool FrameStarted(const CFrameEvent&) override {
    if (plat::IDevice* device = CD3D9RenderSystem::Instance().GetDevice()) {
      const float start = 1000.0f, end = 1600.0f;
      uint32_t bits = 0;
      device->SetRenderState(plat::fx::RS_FOGCOLOR, CLEAR_COLOUR);
      device->SetRenderState(plat::fx::RS_FOGTABLEMODE, plat::fx::FOG_LINEAR);
      std::memcpy(&bits, &start, 4);
      device->SetRenderState(plat::fx::RS_FOGSTART, bits);
      std::memcpy(&bits, &end, 4);
      device->SetRenderState(plat::fx::RS_FOGEND, bits);
    }
    return true;
  }

  bool FrameEnded(const CFrameEvent&) override {
    ++m_nFrames;
    if (m_nFrames == m_Options.closeAfter) m_pRenderWindow->GetPlatformWindow()->PostCloseRequest();
    return m_nFrames != m_Options.frames;
  }

 private:
  bool WriteShot() { return SaveBackBufferPng(m_pRenderWindow, m_Options.shot); }

  // The model of the options as an instance under a node that fits it into MODEL_SPAN pixels
  // around the centre, its animations playing in a loop; null for the quad.
  CNode* LoadModel() {
    std::string name = m_Options.model;
    const std::string folder = plat::ExecutableFolder() + "/game";
    if (name == "none") return nullptr;
    if (name.empty()) {
      int error = 0;
      plat::FileHandle file = plat::OpenFileRead(folder + "/" + DEFAULT_MODEL, error);
      if (file == plat::kInvalidFile) return nullptr;
      plat::CloseFile(file);
      name = DEFAULT_MODEL;
    }
    CResourceManager::Instance().Init(folder.c_str(), true);
    // Effects and textures of the model come from the same folder.
    CObjectPtr object = CObjectManager::Instance().GetObject(name);
    CNode* instance = object->CreateInstance();
    if (!instance) QUENLOR_EXCEPT(ERR_FILE_NOT_FOUND, "Model [" + name + "] not loaded", "CSmokeApplication::LoadModel");
    auto* holder = new CNode("model", CMatrix(true));
    holder->AddChild(instance);
    holder->ProcessTree(CNode::PROCESS_WORLD_MATRIX);
    CBox box(-1);
    Fit(instance, box);
    if (box.min.x > box.max.x) box = CBox(CVector3(-1, -1, -1), CVector3(1, 1, 1));
    const CVector3 size = box.max - box.min;
    const float span = std::max(size.x, size.y);
    const float scale = span > 0.0f ? MODEL_SPAN / span : 1.0f;
    const CVector3 centre = (box.min + box.max) * 0.5f;
    CMatrix fit(true);
    fit.SetRow(3, -centre, 1.0f);
    CMatrix scaling(true);
    scaling.Scale(scale, scale, scale);
    fit = fit * scaling;
    holder->GetLocalMatrix() = fit;
    holder->PlayAnimation(true, true, 1.0f);
    LogWrite(LOG_INFO, "quenlor_smoke: model " + name);
    return holder;
  }

  static void Fit(CNode* node, CBox& box) {
    if (auto* mesh = dynamic_cast<CMeshNode*>(node)) {
      if (mesh->GetGeometry()) {
        const CBox& b = mesh->GetWorldBox();
        box.Extend(b.min);
        box.Extend(b.max);
      }
    }
    for (int i = 0; i < node->GetChildCount(); ++i) Fit(node->GetChild(i), box);
  }

  // (-200, 150) .. (200, -150) in world units: pixels 200 .. 599 and 150 .. 449 through the
  // camera; red, green over blue, white.
  static CMeshNode* MakeQuad(CRenderQueue& queue) {
    const uint8_t rgba[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    CMaterial material;
    material.effect = queue.GetDefaultEffect();
    material.textures[0] =
        CTextureManager::Instance().LoadTextureFromRawBuffer("::smoke", rgba, sizeof rgba, 2, 2, plat::FMT_A8R8G8B8);
    struct Vertex {
      float x, y, z;
      uint32_t colour;
      float u, v;
    };
    const Vertex vertices[4] = {{-200, 150, 0, 0xFFFFFFFFu, 0, 0},
                                {200, 150, 0, 0xFFFFFFFFu, 1, 0},
                                {-200, -150, 0, 0xFFFFFFFFu, 0, 1},
                                {200, -150, 0, 0xFFFFFFFFu, 1, 1}};
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    auto geometry = std::make_shared<CGeometry>();
    geometry->SetData(vertices, sizeof vertices, indices, sizeof indices,
                      plat::FVF_XYZ | plat::FVF_DIFFUSE | plat::FVF_TEX1);
    geometry->SetSubsets({{0, 2}});
    auto* quad = new CMeshNode("quad", CMatrix(true));
    quad->SetGeometry(geometry);
    quad->AddMaterial(material);
    return quad;
  }

  Options m_Options;
  long m_nFrames = 0;
  std::unique_ptr<CCamera> m_pCamera;
  std::unique_ptr<CNode> m_pScene;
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
    CSmokeApplication application(options);
    return application.Run();
  } catch (const Exception& e) {
    // Its text is in the log already.
    std::fprintf(stderr, "quenlor_smoke: %s\n", e.GetFullText().c_str());
    return 1;
  }
}
