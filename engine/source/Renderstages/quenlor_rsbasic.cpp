/*
 * Each basic stage takes the device from the render-system singleton and the queue from the one
 * being run, and does nothing when one it needs is absent. CRSRenderTargets can filter the items
 * it draws by where they land on screen, using callbacks asked anew every frame.
 */
#include "quenlor_rsbasic.h"

#include "platform/draw_skips.h"
#include "quenlor_camera.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_node.h"
#include "quenlor_renderqueue.h"

namespace Quenlor {

void CRSClear::Execute() {
  plat::IDevice* device = CD3D9RenderSystem::Instance().GetDevice();
  if (!device) return;
  uint32_t flags = (m_bClearTarget ? plat::CLEAR_TARGET : 0u) | (m_bClearZ ? plat::CLEAR_ZBUFFER : 0u);
  device->Clear(0, nullptr, flags, m_dwColour, m_fZ, 0);
}

void CRSSetCamera::Execute() {
  if (const std::shared_ptr<CRenderQueue>& queue = getCurrentRenderQueue()) queue->SetCamera(m_nIndex);
}

void CRSSetCameraMatrices::Execute() {
  const std::shared_ptr<CRenderQueue>& queue = getCurrentRenderQueue();
  plat::IDevice* device = CD3D9RenderSystem::Instance().GetDevice();
  if (!queue || !device) return;
  const CCamera* camera = queue->GetCamera();
  device->SetTransform(plat::TS_VIEW, &camera->GetView().m[0][0]);
  device->SetTransform(plat::TS_PROJECTION, &camera->GetProjection().m[0][0]);
}

void CRSProcessTree::Execute() {
  if (m_pTree) m_pTree->ProcessTree(m_dwMask);
}

void CRSRenderTargets::Execute() {
  // The hidden question is asked only while draw skips are on. When it answers true, nothing of
  // this pass is drawn.
  if (m_Hidden && plat::DrawSkipsOn() && m_Hidden()) return;
  const std::shared_ptr<CRenderQueue>& queue = getCurrentRenderQueue();
  if (!queue) return;
  plat::IDevice* device = CD3D9RenderSystem::Instance().GetDevice();
  plat::Viewport viewport;
  // Any missing piece falls back to drawing every item: no covered callback, skips off, no camera,
  // no device, or a viewport that cannot be read or is empty.
  if (!m_Covered || !plat::DrawSkipsOn() || !queue->HasCamera() || !device || device->GetViewport(viewport) != plat::DEV_OK ||
      !viewport.width || !viewport.height) {
    queue->RenderContainers();
    return;
  }
  const std::vector<CScreenRect> covered = m_Covered();
  const CMatrix viewProjection = queue->GetCamera()->GetView() * queue->GetCamera()->GetProjection();
  // A pixel to spare on every side, in normalised units.
  const float marginX = 2.0f / static_cast<float>(viewport.width), marginY = 2.0f / static_cast<float>(viewport.height);
  // The predicate answers true to leave an item out. An item that cannot give its screen bounds is
  // always drawn.
  queue->RenderContainers([&](const CRenderItem& item) {
    CScreenRect b;
    if (!item.pTarget->GetScreenBounds(item.dwMaterial, viewProjection, b)) return false;
    b = {b.left - marginX, b.bottom - marginY, b.right + marginX, b.top + marginY};
    // Bounds wholly outside the -1 to 1 square lie off the target and are skipped.
    if (b.right < -1.0f || b.left > 1.0f || b.top < -1.0f || b.bottom > 1.0f) return true;
    for (const CScreenRect& r : covered)
      if (b.left >= r.left && b.right <= r.right && b.bottom >= r.bottom && b.top <= r.top) return true;
    return false;
  }, m_CoveringContainer);
}

void CRSClearTargets::Execute() {
  if (const std::shared_ptr<CRenderQueue>& queue = getCurrentRenderQueue()) queue->ClearContainers();
}

}  // namespace Quenlor
