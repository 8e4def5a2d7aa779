/*
 * Draws the quad through its material's effect, or the current queue's default effect when it has
 * none. The stage itself is the render item, so the effect reads its material, with the texture in
 * slot 0. Render builds the vertices from the back buffer's present size on every call.
 */
#include "quenlor_rsscreenquad.h"

#include "platform/vertex_format.h"
#include "quenlor_baseeffect.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_d3d9renderwindow.h"
#include "quenlor_renderqueue.h"

namespace Quenlor {

CRSScreenQuad::CRSScreenQuad(CBaseEffect* effect, const CTextureInstance& texture) {
  m_Material.effect = effect;
  m_Material.textures[0] = texture;
}

void CRSScreenQuad::Execute() {
  CBaseEffect* effect = m_Material.effect;
  if (!effect) {
    const std::shared_ptr<CRenderQueue>& queue = getCurrentRenderQueue();
    effect = queue ? queue->GetDefaultEffect() : nullptr;
  }
  if (!effect) return;
  // The item names this node with material 0, which is what GetMaterial answers for every index.
  const CRenderItem item(this, 0);
  effect->Begin();
  effect->BeginPass(0, item);
  Render(0);
  effect->End();
}

plat::DeviceResult CRSScreenQuad::Render(uint32_t) {
  CD3D9RenderSystem& renderSystem = CD3D9RenderSystem::Instance();
  plat::IDevice* device = renderSystem.GetDevice();
  CD3D9RenderWindow* window = renderSystem.GetRenderWindow();
  if (!device || !window) return plat::DEVERR_INVALIDCALL;
  const plat::PresentParameters& params = window->GetPresentParameters();
  const float w = static_cast<float>(params.backBufferWidth) - 1.0f;
  const float h = static_cast<float>(params.backBufferHeight) - 1.0f;
  // An 800 x 600 back buffer gives w 799 and h 599. The strip runs bottom-left, top-left,
  // bottom-right, top-right to make two triangles. v is 0 at y = 0, so the texture's top row lands
  // at the top of the screen.
  const float vertices[4][6] = {
      {0.0f, h, 0.0f, 1.0f, 0.0f, 1.0f},
      {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f},
      {w, h, 0.0f, 1.0f, 1.0f, 1.0f},
      {w, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f},
  };
  device->SetVertexFormat(plat::FVF_XYZRHW | plat::FVF_TEX1);
  return device->DrawPrimitiveFromMemory(plat::PT_TRIANGLESTRIP, 2, vertices, sizeof vertices[0]);
}

}  // namespace Quenlor
