// A polyline loaded from a model file: a path that particles and other followers walk. It is
// never queued for drawing.
#pragma once
#include <cstdint>
#include <vector>

#include "quenlor_meshnode.h"

namespace Quenlor {

class CSplineNode : public CMeshNode {
 public:
  // One material with the current render queue's "opaque.fx" (none without a queue).
  CSplineNode();
  CSplineNode(const char* szName, const CMatrix& local);

  void SetPoints(const std::vector<CVector3>& points) { m_Points = points; }
  const std::vector<CVector3>& GetPoints() const { return m_Points; }
  uint32_t GetPointCount() const { return static_cast<uint32_t>(m_Points.size()); }
  // (0, 0, 0) past the end.
  CVector3 GetPoint(uint32_t nIndex) const { return nIndex < m_Points.size() ? m_Points[nIndex] : CVector3(); }

  int QueueForRendering() override { return 0; }
  bool IsInView() override { return true; }
  // The geometry's vertices, unindexed.
  plat::DeviceResult Render(uint32_t dwMaterial) override;
  CNode* Clone() const override;

 private:
  void AddOpaqueMaterial();
  std::vector<CVector3> m_Points;
};

}  // namespace Quenlor
