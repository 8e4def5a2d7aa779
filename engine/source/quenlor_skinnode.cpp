/*
 * Serves the skin's palette one matrix at a time through a single shared matrix, draws each bound
 * bone's axes to the debug annotation before the mesh draw, and wraps that draw in the fog colour
 * sampled by the last Update. Until Update has sampled a colour, m_dwFogColour stays 0xFFFFFFFF
 * and Render leaves the device's fog states alone.
 */
#include "quenlor_skinnode.h"

#include "platform/fx_format.h"
#include "quenlor_annotation.h"
#include "quenlor_d3d9rendersystem.h"

namespace Quenlor {

namespace {
// Shared by every skin: each GetWorldMatrix call overwrites the matrix any earlier call returned.
CMatrix g_Palette;
}

const CMatrix& CSkinNode::GetWorldMatrix(uint32_t nIndex) const {
  // Both vectors are checked because SetBones and SetOffsetMatrices set their sizes independently.
  if (nIndex >= m_Bones.size() || !m_Bones[nIndex] || nIndex >= m_OffsetMatrices.size()) return m_mWorld;
  // The bone node's own world matrix: a skin serving as a bone (itself or another skin) must
  // not hand out its palette, which would recurse.
  g_Palette = m_OffsetMatrices[nIndex] * m_Bones[nIndex]->CNode::GetWorldMatrix(0);
  return g_Palette;
}

plat::DeviceResult CSkinNode::Render(uint32_t dwMaterial) {
  for (CNode* bone : m_Bones) {
    if (!bone) continue;
    const CMatrix frame = bone->ComputeAbsoluteMatrix();
    CAnnotation::Instance().AddAxes(2.0f, &frame);
  }
  plat::IDevice* device = CD3D9RenderSystem::Instance().GetDevice();
  // Without a device, or with no colour sampled yet, the mesh draws under the device's current fog
  // states.
  if (!device || m_dwFogColour == 0xFFFFFFFFu) return CMeshNode::Render(dwMaterial);
  uint32_t savedColour = 0, savedEnable = 0;
  // Saved first, so the draw leaves both fog states as the next node expects them.
  device->GetRenderState(plat::fx::RS_FOGCOLOR, savedColour);
  device->GetRenderState(plat::fx::RS_FOGENABLE, savedEnable);
  device->SetRenderState(plat::fx::RS_FOGCOLOR, m_dwFogColour);
  device->SetRenderState(plat::fx::RS_FOGENABLE, 1);
  const plat::DeviceResult result = CMeshNode::Render(dwMaterial);
  device->SetRenderState(plat::fx::RS_FOGCOLOR, savedColour);
  device->SetRenderState(plat::fx::RS_FOGENABLE, savedEnable);
  return result;
}

void CSkinNode::Update() {
  if (plat::IDevice* device = CD3D9RenderSystem::Instance().GetDevice()) {
    uint32_t colour = 0;
    if (device->GetRenderState(plat::fx::RS_FOGCOLOR, colour) == plat::DEV_OK) m_dwFogColour = colour;
  }
  CMeshNode::Update();
}

CNode* CSkinNode::Clone() const {
  CSkinNode* pCopy = new CSkinNode(*this);
  CloneChildrenInto(pCopy);
  return pCopy;
}

}  // namespace Quenlor
