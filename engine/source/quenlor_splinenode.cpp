/*
 * Makes spline nodes that carry one opaque material and, when asked, draw every subset of their
 * geometry; a clone copies the points and then gets cloned children.
 */
#include "quenlor_splinenode.h"

namespace Quenlor {

CSplineNode::CSplineNode() { AddOpaqueMaterial(); }

CSplineNode::CSplineNode(const char* szName, const CMatrix& local) : CMeshNode(szName, local) { AddOpaqueMaterial(); }

void CSplineNode::AddOpaqueMaterial() {
  CMaterial material;
  if (const std::shared_ptr<CRenderQueue>& queue = getCurrentRenderQueue()) material.effect = queue->GetEffect("opaque.fx", true);
  AddMaterial(material);
}

plat::DeviceResult CSplineNode::Render(uint32_t /*dwMaterial*/) {
  // Without geometry the draw is refused as an invalid call.
  if (!m_pGeometry) return plat::DEVERR_INVALIDCALL;
  return m_pGeometry->Draw(CGeometry::ALL_SUBSETS);
}

CNode* CSplineNode::Clone() const {
  CSplineNode* pCopy = new CSplineNode(*this);
  CloneChildrenInto(pCopy);
  return pCopy;
}

}  // namespace Quenlor
