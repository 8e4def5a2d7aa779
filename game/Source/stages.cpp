#include "stages.h"

#include <algorithm>
#include <cstdio>
#include <typeinfo>

#include "Board/cell.h"
#include "Board/field.h"
#include "Game/game.h"
#include "Gui/gui.h"
#include "Renderstages/quenlor_rsannotation.h"
#include "Renderstages/quenlor_rsbasic.h"
#include "Renderstages/quenlor_rsrendertargets.h"
#include "Services/services.h"
#include "Sprites/sprite.h"
#include "World/animals.h"
#include "World/sceneman.h"
#include "platform/draw_skips.h"
#include "platform/vertex_format.h"
#include "quenlor_baseeffect.h"
#include "quenlor_camera.h"
#include "quenlor_cegui.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_d3d9renderwindow.h"
#include "quenlor_exception.h"
#include "quenlor_meshnode.h"
#include "quenlor_renderqueue.h"
#include "quenlor_timer.h"

namespace Quenlor {

void CGUIRenderStage::Execute() {
  if (m_pRenderer) m_pRenderer->RenderQuads();
}

}  // namespace Quenlor

CFadeRenderStage::CFadeRenderStage(unsigned width, unsigned height) {
  // Held until all three exist: the cursor's image list may name a frame that is missing.
  auto fadeMesh = std::make_unique<Quenlor::CFadeMeshNode>(width, height);
  auto pause = std::make_unique<CSprite>("pause.png", 0xFFFFFFFFu, false, false);
  auto cursor = std::make_unique<CSprite>("cursor.ifl", 0xFFFFFFFFu, false, true);
  // The game draws the only cursor there is: without a picture the player could not aim.
  if (!(cursor->getAnimationLength() > 0.0f))
    QUENLOR_EXCEPT(Quenlor::ERR_TEXTURE, "The mouse cursor [cursor.ifl] has no picture", "CFadeRenderStage");
  cursor->setAnchor(0);
  m_fadeMesh = fadeMesh.release();
  m_pause = pause.release();
  m_cursor = cursor.release();
}

CFadeRenderStage::~CFadeRenderStage() {
  delete m_fadeMesh;
  delete m_pause;
  delete m_cursor;
}

void CFadeRenderStage::Execute() {
  m_fadeMesh->QueueForRendering();
  if (Quenlor::CTimer::Instance().IsPaused()) m_pause->updateAndDraw();
  m_cursor->updateAndDrawAt(CGameServices::getSingleton().cursorPosition);
}

void CSceneLoaderRenderStage::Execute() {
  CScene* scene = CSceneManager::getSingleton().getScene();
  if (!scene) return;
  const std::vector<CSprite::Rect> covered = m_covered && plat::DrawSkipsOn() ? m_covered() : std::vector<CSprite::Rect>();
  if (scene->foreground) scene->foreground->setHoles(covered);
  for (CSprite* sprite : scene->foregroundSprites) sprite->setHoles(covered);
  if (scene->background) {
    scene->background->setHoles(covered);
    scene->background->updateAndDraw();
  }
}

void CAnimalRenderStage::Execute() {
  if (CSceneManager::getSingleton().getScene()) CAnimalScene::getSingleton().draw();
}

// --- screen quad ---

void CRSScreenQuadChild::buildVertices(float width, float height, const Zoom& zoom, float nowSeconds,
                                       Vertex out[4]) {
  const float w = width, h = height;
  const float r = 50.0f;
  const float rH = r / (w / h);
  const float uCentre = (w / 2.0f + zoom.spotX) / w;
  const float vCentre = 1.0f - (h / 2.0f + zoom.spotY) / h;
  const float uMin = uCentre - r / w, uMax = uCentre + r / w;
  const float vMin = vCentre - rH / h, vMax = vCentre + rH / h;
  float a0 = 0.0f, b0 = 0.0f, a1 = 0.0f, b1 = 0.0f;
  if (zoom.active) {
    const float t = std::min((nowSeconds - zoom.startSeconds) / 1.5f, 1.0f);
    a0 = uMin * t;
    b0 = vMin * t;
    a1 = (uMax - 1.0f) * t;
    b1 = (vMax - 1.0f) * t;
  }
  // The used corner of the target, as the game has always sampled it.
  const float U = 0.7813f, V = 0.586f;
  out[0] = {0.0f, h + 0.5f, 0.0f, 1.0f, a0 * U, b1 * V + V};
  out[1] = {0.0f, 0.0f, 0.0f, 1.0f, a0 * U, b0 * V};
  out[2] = {w + 0.5f, h + 0.5f, 0.0f, 1.0f, a1 * U + U, b1 * V + V};
  out[3] = {w + 0.5f, 0.0f, 0.0f, 1.0f, a1 * U + U, b0 * V};
}

CRSScreenQuadChild::CRSScreenQuadChild(Quenlor::CBaseEffect* effect, const Quenlor::CTextureInstance& texture,
                                       Quenlor::CRSMultipleRenderTargets* targets)
    : CRSScreenQuad(effect, texture), m_targets(targets) {
  if (m_targets) m_targets->SetEnabled(false);
}

void CRSScreenQuadChild::start(const Quenlor::CVector3& spot) {
  m_zoom.startSeconds = static_cast<float>(Quenlor::CTimer::Instance().GetTime() / 1000.0);
  m_zoom.spotX = spot.x;
  m_zoom.spotY = spot.y;
  m_zoom.active = true;
  // From the next frame on; this one, drawn straight, shows the zoom's start: the whole picture.
  if (m_targets) m_targets->SetEnabled(true);
}

void CRSScreenQuadChild::stop() {
  m_zoom.active = false;
  // A frame already going into the targets is still shown, whole.
  if (m_targets) m_targets->SetEnabled(false);
}

void CRSScreenQuadChild::Execute() {
  if (m_targets && !m_targets->HoldsFrame()) return;
  CRSScreenQuad::Execute();
}

plat::DeviceResult CRSScreenQuadChild::Render(uint32_t) {
  Quenlor::CD3D9RenderSystem& renderSystem = Quenlor::CD3D9RenderSystem::Instance();
  plat::IDevice* device = renderSystem.GetDevice();
  Quenlor::CD3D9RenderWindow* window = renderSystem.GetRenderWindow();
  if (!device || !window) return plat::DEVERR_INVALIDCALL;
  const plat::PresentParameters& params = window->GetPresentParameters();
  Vertex vertices[4];
  buildVertices(static_cast<float>(params.backBufferWidth) - 1.0f, static_cast<float>(params.backBufferHeight) - 1.0f,
                m_zoom, static_cast<float>(Quenlor::CTimer::Instance().GetTime() / 1000.0), vertices);
  device->SetVertexFormat(plat::FVF_XYZRHW | plat::FVF_TEX1);
  return device->DrawPrimitiveFromMemory(plat::PT_TRIANGLESTRIP, 2, vertices, sizeof vertices[0]);
}

// --- the pipeline ---

namespace {

// Whether the game's flow, later in this frame, covers everything drawn before it with an opaque
// picture: the main menu's background, in a menu that stays this frame (a change that is due
// comes in the flow, before anything is drawn), over the 2-D camera (index 1).
bool flowCoversEarlierLayers(CGame* game) {
  if (!game || game->getState() != GS_MENU || game->getRequests().isChangeDue()) return false;
  const CSprite* background = game->getMenu().getBackground();
  const std::shared_ptr<Quenlor::CRenderQueue>& queue = Quenlor::getCurrentRenderQueue();
  if (!background || !queue || queue->GetCameraCount() < 2) return false;
  const Quenlor::CCamera* camera = queue->GetCameraAt(1);
  return background->hidesWhatIsBehind(camera->GetView() * camera->GetProjection());
}

// What the board's cells will cover with opaque pictures later in this frame, as world rectangles:
// in play with no change due, no game event waiting and the board at rest, nothing can mark a
// cell (its marked picture is translucent) before the cells are drawn, so every enabled unmarked
// cell with an opaque, unturned picture covers its square. Runs of cells are merged, and each
// rectangle is shrunk by a pixel so that rounding at its edges cannot open a gap.
std::vector<CSprite::Rect> boardCovers(CGame* game) {
  std::vector<CSprite::Rect> rects;
  CGameField* board = game && game->getState() == GS_PLAY && !game->getRequests().isChangeDue() ? game->getBoard() : nullptr;
  GAME_EVENT waiting;
  if (!board || !board->isIdle() || CGameServices::getSingleton().peekEvent(waiting)) return rects;
  for (const CGameCell* cell : board->getCells()) {
    const CSprite* picture = cell->getBackground();
    if (!cell->isEnabled() || cell->isMarked() || !picture || !picture->drawsOpaque() || picture->getAngle() != 0.0f ||
        picture->getMirror())
      continue;
    const CSprite::Rect square = picture->quadRectAt(cell->getPosition());
    if (!rects.empty() && rects.back().right == square.left && rects.back().bottom == square.bottom &&
        rects.back().top == square.top)
      rects.back().right = square.right;
    else
      rects.push_back(square);
  }
  // Runs of the same width one above the other become one rectangle.
  std::vector<CSprite::Rect> merged;
  for (const CSprite::Rect& run : rects) {
    auto below = std::find_if(merged.begin(), merged.end(), [&](const CSprite::Rect& m) {
      return m.left == run.left && m.right == run.right && (m.bottom == run.top || m.top == run.bottom);
    });
    if (below == merged.end()) {
      merged.push_back(run);
    } else {
      below->bottom = std::min(below->bottom, run.bottom);
      below->top = std::max(below->top, run.top);
    }
  }
  for (CSprite::Rect& rect : merged) rect = {rect.left + 1.0f, rect.bottom + 1.0f, rect.right - 1.0f, rect.top - 1.0f};
  return merged;
}

// The board's covered squares (boardCovers) as rectangles of the screen, through the 2-D camera
// (index 1) the cells are drawn with.
std::vector<Quenlor::CScreenRect> boardCoversOnScreen(CGame* game) {
  std::vector<Quenlor::CScreenRect> screen;
  const std::shared_ptr<Quenlor::CRenderQueue>& queue = Quenlor::getCurrentRenderQueue();
  if (!queue || queue->GetCameraCount() < 2) return screen;
  const Quenlor::CCamera* camera = queue->GetCameraAt(1);
  const Quenlor::CMatrix toClip = camera->GetView() * camera->GetProjection();
  for (const CSprite::Rect& rect : boardCovers(game)) {
    Quenlor::CScreenRect r = Quenlor::CScreenRect::Empty();
    for (float x : {rect.left, rect.right})
      for (float y : {rect.bottom, rect.top}) {
        const Quenlor::CVector3 p(x, y, CSprite::QUAD_Z);
        const float w = toClip.TransformW(p);
        if (!(w > 0.0f)) return {};
        const Quenlor::CVector3 clip = toClip.TransformPoint(p);
        r.Include(clip.x / w, clip.y / w);
      }
    screen.push_back(r);
  }
  return screen;
}

}  // namespace

void addGameRenderStages(Quenlor::CRenderQueue& queue, CGame* game, Quenlor::CNode* sceneRoot,
                         Quenlor::CCEGUIRenderer* guiRenderer, CFadeRenderStage** fadeStage,
                         CRSScreenQuadChild** screenQuad) {
  using namespace Quenlor;
  queue.ClearStages();
  auto add = [&](IRenderStage* stage) {
    queue.AddStage(stage, true);
    return stage;
  };
  auto* targets = new CRSMultipleRenderTargets(2, "::frame", 1024, 1024);
  add(targets);                                              // 1
  add(new CRSClear(0xFF000000u, true, 1.0f, true));          // 2
  add(new CRSSetCamera(1));                                  // 3
  add(new CRSSetCameraMatrices);                             // 4
  // The layers drawn before the game's flow are left out while the flow covers them.
  // Models that lie off the screen or behind the board's covered cells are left out too.
  auto beforeFlow = [game] {
    auto* stage = new CRSRenderTargets;
    stage->SetHiddenWhen([game] { return flowCoversEarlierLayers(game); });
    stage->SetCoveredWhen([game] { return boardCoversOnScreen(game); });
    return stage;
  };
  add(new CSceneLoaderRenderStage([game] { return boardCovers(game); }));  // 5
  add(beforeFlow());                                         // 6
  add(new CRSClearTargets);                                  // 7
  add(new CRSSetCamera(0));                                  // 8
  add(new CRSSetCameraMatrices);                             // 9
  add(new CAnimalRenderStage);                               // 10
  add(beforeFlow());                                         // 11
  add(new CRSClearTargets);                                  // 12
  add(new CRSClear(0xFF000000u, false, 1.0f, true));         // 13
  add(new CRSProcessTree(sceneRoot, 7));                     // 14
  add(beforeFlow());                                         // 15
  add(new CRSSetCamera(1));                                  // 16
  add(new CRSSetCameraMatrices);                             // 17
  add(new CRSClearTargets);                                  // 18
  add(new CGAMERenderStage(game, false));                    // 19
  add(new CGUIRenderStage(guiRenderer));                     // 20
  add(new CRSAnnotation);                                    // 21
  // The flow's pass: the fish the board queues are drawn before the container of the sprites,
  // the cells among them, that may hide them.
  auto* flowPass = new CRSRenderTargets;
  flowPass->SetCoveredWhen([game] { return boardCoversOnScreen(game); }, "nosort");
  add(flowPass);                                             // 22
  add(new CRSClearTargets);                                  // 23
  add(new CGAMERenderStage(game, true));                     // 24
  add(new CRSRenderTargets);                                 // 25
  add(new CRSClearTargets);                                  // 26
  plat::Viewport viewport;
  if (plat::IDevice* device = CD3D9RenderSystem::Instance().GetDevice()) device->GetViewport(viewport);
  auto* fade = new CFadeRenderStage(viewport.width, viewport.height);
  add(fade);                                                 // 27
  add(new CRSRenderTargets);                                 // 28
  add(new CRSClearTargets);                                  // 29
  add(new CRSRestoreRenderTargets(targets));                 // 30
  add(new CRSClear(0xFF000000u, false, 1.0f, true));         // 31
  auto* quad = new CRSScreenQuadChild(queue.GetEffect("TranspNoLight.fx", true), targets->GetTexture(0), targets);
  add(quad);                                                 // 32
  if (fadeStage) *fadeStage = fade;
  if (screenQuad) *screenQuad = quad;
}

std::vector<std::string> describeRenderStages(const Quenlor::CRenderQueue& queue) {
  using namespace Quenlor;
  std::vector<std::string> lines;
  char text[160];
  for (size_t i = 0; i < queue.GetStageCount(); ++i) {
    IRenderStage* stage = queue.GetStage(i);
    if (auto* s = dynamic_cast<CRSMultipleRenderTargets*>(stage)) {
      std::snprintf(text, sizeof text, "CRSMultipleRenderTargets %u \"%s\" %dx%d", s->GetCount(), s->GetName().c_str(),
                    s->GetRequestedWidth(), s->GetRequestedHeight());
    } else if (auto* s = dynamic_cast<CRSClear*>(stage)) {
      std::snprintf(text, sizeof text, "CRSClear 0x%08X target=%d z=%.1f clearz=%d", s->GetColour(),
                    s->ClearsTarget() ? 1 : 0, s->GetZ(), s->ClearsZ() ? 1 : 0);
    } else if (auto* s = dynamic_cast<CRSSetCamera*>(stage)) {
      std::snprintf(text, sizeof text, "CRSSetCamera %u", s->GetIndex());
    } else if (dynamic_cast<CRSSetCameraMatrices*>(stage)) {
      std::snprintf(text, sizeof text, "CRSSetCameraMatrices");
    } else if (dynamic_cast<CSceneLoaderRenderStage*>(stage)) {
      std::snprintf(text, sizeof text, "CSceneLoaderRenderStage");
    } else if (dynamic_cast<CRSRenderTargets*>(stage)) {
      std::snprintf(text, sizeof text, "CRSRenderTargets");
    } else if (dynamic_cast<CRSClearTargets*>(stage)) {
      std::snprintf(text, sizeof text, "CRSClearTargets");
    } else if (dynamic_cast<CAnimalRenderStage*>(stage)) {
      std::snprintf(text, sizeof text, "CAnimalRenderStage");
    } else if (auto* s = dynamic_cast<CRSProcessTree*>(stage)) {
      std::snprintf(text, sizeof text, "CRSProcessTree %s %u", s->GetTree() ? "root" : "none", s->GetMask());
    } else if (auto* s = dynamic_cast<CGAMERenderStage*>(stage)) {
      std::snprintf(text, sizeof text, "CGAMERenderStage %s", s->isSkipping() ? "true" : "false");
    } else if (dynamic_cast<CGUIRenderStage*>(stage)) {
      std::snprintf(text, sizeof text, "CGUIRenderStage");
    } else if (dynamic_cast<CRSAnnotation*>(stage)) {
      std::snprintf(text, sizeof text, "CRSAnnotation");
    } else if (dynamic_cast<CFadeRenderStage*>(stage)) {
      std::snprintf(text, sizeof text, "CFadeRenderStage");
    } else if (auto* s = dynamic_cast<CRSRestoreRenderTargets*>(stage)) {
      int index = -1;
      for (size_t j = 0; j < queue.GetStageCount(); ++j)
        if (queue.GetStage(j) == s->GetStage()) index = static_cast<int>(j) + 1;
      std::snprintf(text, sizeof text, "CRSRestoreRenderTargets %d", index);
    } else if (auto* s = dynamic_cast<CRSScreenQuadChild*>(stage)) {
      CMaterial* material = s->GetMaterial(0);
      std::snprintf(text, sizeof text, "CRSScreenQuadChild \"%s\" \"%s\"",
                    material && material->effect ? material->effect->GetName().c_str() : "",
                    material && material->textures[0].GetTexture() ? material->textures[0].GetTexture()->GetName().c_str()
                                                                   : "");
    } else {
      std::snprintf(text, sizeof text, "%s", typeid(*stage).name());
    }
    lines.push_back(text);
  }
  return lines;
}
