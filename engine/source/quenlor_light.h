// A light source of a scene tree. Effects read the lights of the frame from the render queue's
// light list, which an enabled light joins each time its tree is queued.
#pragma once
#include "quenlor_node.h"

namespace Quenlor {

class CLight : public CNode {
 public:
  CLight() = default;
  CLight(const char* szName, const CMatrix& local) : CNode(szName, local) {}

  void SetHotspot(float fHotspot) { m_fHotspot = fHotspot; }
  float GetHotspot() const { return m_fHotspot; }
  void SetFallsize(float fFallsize) { m_fFallsize = fFallsize; }
  float GetFallsize() const { return m_fFallsize; }
  void SetDistance(float fDistance) { m_fDistance = fDistance; }
  float GetDistance() const { return m_fDistance; }
  void SetColour(const CVector3& colour) { m_Colour = colour; }
  const CVector3& GetColour() const { return m_Colour; }
  void SetLightEnabled(bool bEnabled) { m_bLightEnabled = bEnabled; }
  bool IsLightEnabled() const { return m_bLightEnabled; }

  // Enabled: joins the current queue's light list for this frame and answers 1; else 0.
  int QueueForRendering() override;

 private:
  float m_fHotspot = 0.0f;
  float m_fFallsize = 0.0f;
  float m_fDistance = 0.0f;
  CVector3 m_Colour = CVector3(1.0f, 1.0f, 1.0f);
  bool m_bLightEnabled = true;
};

}  // namespace Quenlor
