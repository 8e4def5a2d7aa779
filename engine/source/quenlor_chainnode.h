// One link of a jointed body: it swims forward on its own, or follows the link ahead of it at
// one link length, kept inside a cone behind it and smoothed.
#pragma once
#include "quenlor_localspace.h"
#include "quenlor_node.h"

namespace Quenlor {

class CChainNode : public CNode, public CLocalSpace {
 public:
  // A null leader makes a head, which moves forward by `fSpeed` per update.
  CChainNode(const char* szName, CChainNode* pLeader, float fLinkLength, float fSpeed);

  CChainNode* GetLeader() const { return m_pLeader; }
  float GetLinkLength() const { return m_fLinkLength; }
  float GetSpeed() const { return m_fSpeed; }
  void SetSpeed(float fSpeed) { m_fSpeed = fSpeed; }
  const CVector3& GetSmoothedOffset() const { return m_SmoothedOffset; }

  // Follow (or move forward), steer, then the local matrix from the frame: rows forward, up,
  // side, position; then the node's own update.
  void Update() override;

 private:
  float m_fLinkLength;
  float m_fSpeed;
  CChainNode* m_pLeader;
  CVector3 m_SmoothedOffset;
};

}  // namespace Quenlor
