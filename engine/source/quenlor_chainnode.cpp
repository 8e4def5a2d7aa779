/*
 * Moves one link of a chain each update. A head (no leader) moves along its forward axis by its
 * speed. A follower is placed one link length from its leader in the plane across the leader's up
 * vector, held inside a cone behind the leader, smoothed toward that offset, and turned to face
 * the leader. Either way the frame is then written into the local matrix before the node's own
 * update.
 */
#include "quenlor_chainnode.h"

namespace Quenlor {

CChainNode::CChainNode(const char* szName, CChainNode* pLeader, float fLinkLength, float fSpeed)
    : CNode(szName, CMatrix(true)), m_fLinkLength(fLinkLength), m_fSpeed(fSpeed), m_pLeader(pLeader) {}

void CChainNode::Update() {
  if (m_pLeader) {
    const CVector3 leader = m_pLeader->GetPosition();
    const CVector3& up = m_pLeader->GetUp();
    CVector3 position = GetPosition();
    const CVector3 d = leader - position;
    const float dist = d.Length();
    // h is the part of leader - position that lies across the leader's up, made unit: -(d x up) x
    // up equals d - up(d.up) when up is unit.
    const CVector3 side = d.Cross(up).Normalized();
    const CVector3 h = -side.Cross(up).Normalized();
    // Sets the follower exactly m_fLinkLength back from the leader along h.
    if (dist != m_fLinkLength) position = leader - h * m_fLinkLength;
    SetPosition(position);
    RegenerateLocalSpace(h);

    CVector3 offset = position - leader;
    // 0.85 is the cone's cosine around the leader's backward direction.
    offset = LimitMaxDeviationAngle(offset, 0.85f, -m_pLeader->GetForward());
    // Each update moves the smoothed offset halfway to the limited one.
    BlendIntoAccumulator(0.5f, offset, m_SmoothedOffset);
    position = leader + m_SmoothedOffset;
    SetPosition(position);
    RegenerateLocalSpace((leader - position).Normalized());
    // Restores the leader's up, which RegenerateLocalSpace replaced.
    SetUp(up);
  } else {
    SetPosition(GetPosition() + GetForward() * m_fSpeed);
  }
  m_mLocal.SetRow(0, GetForward(), 0.0f);
  m_mLocal.SetRow(1, GetUp(), 0.0f);
  m_mLocal.SetRow(2, GetSide(), 0.0f);
  m_mLocal.SetRow(3, GetPosition(), 1.0f);
  CNode::Update();
}

}  // namespace Quenlor
