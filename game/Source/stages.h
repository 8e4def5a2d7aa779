// The game's render pipeline: its own stages (GUI quads, fade with pause picture and cursor, the
// scene background, the animals, the offscreen picture over the back buffer with the map zoom)
// and the list of 32 stages the start-up gives the render queue.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/mapeffect.h"
#include "Sprites/sprite.h"
#include "Renderstages/quenlor_rsscreenquad.h"
#include "quenlor_renderstage.h"

class CGame;

namespace Quenlor {

class CCEGUIRenderer;
class CRSMultipleRenderTargets;
class CFadeMeshNode;
class CRenderQueue;

// Queues the GUI's quads of this frame.
class CGUIRenderStage : public IRenderStage {
 public:
  // Not owned.
  explicit CGUIRenderStage(CCEGUIRenderer* renderer) : m_pRenderer(renderer) {}
  void Execute() override;
  CCEGUIRenderer* GetRenderer() const { return m_pRenderer; }

 private:
  CCEGUIRenderer* m_pRenderer;
};

}  // namespace Quenlor

// The fade quad over everything, the pause picture while the timer is paused, and the game's
// own cursor on top.
class CFadeRenderStage : public Quenlor::IRenderStage {
 public:
  // The fade quad covers width x height (the device viewport).
  CFadeRenderStage(unsigned width, unsigned height);
  ~CFadeRenderStage() override;
  CFadeRenderStage(const CFadeRenderStage&) = delete;
  CFadeRenderStage& operator=(const CFadeRenderStage&) = delete;

  void Execute() override;

  Quenlor::CFadeMeshNode* getFadeMesh() const { return m_fadeMesh; }
  CSprite* getPauseSprite() const { return m_pause; }
  CSprite* getCursorSprite() const { return m_cursor; }

 private:
  Quenlor::CFadeMeshNode* m_fadeMesh;
  CSprite* m_pause;
  CSprite* m_cursor;
};

// The visible scene's background. With `covered`, the scene's background and foreground
// pictures leave out what it answers: world rectangles that opaque pictures drawn later in the
// frame will cover (not asked while plat::DrawSkipsOn() is off).
class CSceneLoaderRenderStage : public Quenlor::IRenderStage {
 public:
  using Covered = std::function<std::vector<CSprite::Rect>()>;
  CSceneLoaderRenderStage() = default;
  explicit CSceneLoaderRenderStage(Covered covered) : m_covered(std::move(covered)) {}
  void Execute() override;

 private:
  Covered m_covered;
};

// The animals, while a scene is visible.
class CAnimalRenderStage : public Quenlor::IRenderStage {
 public:
  void Execute() override;
};

// The offscreen picture over the back buffer; the map zooms into a spot of it. Only the zoom
// needs the offscreen pass: with its render-target stage given, the stage is switched on while
// a zoom runs, and frames without it are drawn straight into the back buffer with no quad.
class CRSScreenQuadChild : public Quenlor::CRSScreenQuad, public CMapEffect {
 public:
  struct Vertex {
    float x, y, z, rhw, u, v;
  };
  // What the zoom needs to place the quad's texture corners.
  struct Zoom {
    bool active = false;
    float startSeconds = 0.0f;
    float spotX = 0.0f;  // pixels from the screen centre, x to the right
    float spotY = 0.0f;  // y upwards
  };
  // The four vertices (strip order) for a back buffer of width x height at `nowSeconds` of the
  // timer: the used 800 x 600 corner of the 1024 x 1024 target, shrinking over 1.5 s to the
  // rectangle around the spot while a zoom runs.
  static void buildVertices(float width, float height, const Zoom& zoom, float nowSeconds, Vertex out[4]);

  // `targets` (not owned) draws the frames the quad shows; null: the quad draws every frame.
  CRSScreenQuadChild(Quenlor::CBaseEffect* effect, const Quenlor::CTextureInstance& texture,
                     Quenlor::CRSMultipleRenderTargets* targets = nullptr);

  void start(const Quenlor::CVector3& spot) override;
  void stop() override;
  const Zoom& getZoom() const { return m_zoom; }

  // Draws the quad when this frame went into the targets.
  void Execute() override;
  plat::DeviceResult Render(uint32_t dwMaterial) override;

 private:
  Zoom m_zoom;
  Quenlor::CRSMultipleRenderTargets* m_targets;
};

// Replaces the queue's stages with the game's 32 (owned by the queue). The render window must
// exist (the fade quad takes the viewport's size). The fade stage and the screen quad are
// answered through the pointers, for the controller.
void addGameRenderStages(Quenlor::CRenderQueue& queue, CGame* game, Quenlor::CNode* sceneRoot,
                         Quenlor::CCEGUIRenderer* guiRenderer, CFadeRenderStage** fadeStage,
                         CRSScreenQuadChild** screenQuad);

// One line per stage: its kind and parameters, for logs and tests.
std::vector<std::string> describeRenderStages(const Quenlor::CRenderQueue& queue);
