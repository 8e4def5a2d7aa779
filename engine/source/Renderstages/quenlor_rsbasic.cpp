#include "quenlor_rsbasic.h"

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
  if (m_Hidden && m_Hidden()) return;
  if (const std::shared_ptr<CRenderQueue>& queue = getCurrentRenderQueue()) queue->RenderContainers();
}

void CRSClearTargets::Execute() {
  if (const std::shared_ptr<CRenderQueue>& queue = getCurrentRenderQueue()) queue->ClearContainers();
}

}  // namespace Quenlor
