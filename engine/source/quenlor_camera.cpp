/*
 * Keeps a camera's view and projection matrices in step with its node transform and lens settings;
 * every lens setter and each Update rebuild the projection, and each world-matrix update rebuilds
 * the view.
 */
#include "quenlor_camera.h"

#include "quenlor_d3d9rendersystem.h"

namespace Quenlor {

CCamera::CCamera() : m_mProjection(true), m_mView(true) { UpdateProjection(); }

CCamera::CCamera(const char* szName, const CVector3& position, const CVector3& target, float fFov, float fNear,
                 float fFar)
    : CNode(szName, CMatrix(true)), m_fFov(fFov), m_fNear(fNear), m_fFar(fFar), m_mProjection(true), m_mView(true) {
  // The local matrix's rows become side, up, forward and position, the layout UpdateWorldMatrix
  // reads back from the world matrix.
  CVector3 forward = target - position;
  forward.Normalize();
  CVector3 side = forward.Cross(CVector3(0.0f, 1.0f, 0.0f)).Normalized();
  CVector3 up = side.Cross(forward).Normalized();
  m_mLocal.SetRow(0, side, 0.0f);
  m_mLocal.SetRow(1, up, 0.0f);
  m_mLocal.SetRow(2, forward, 0.0f);
  m_mLocal.SetRow(3, position, 1.0f);
  UpdateProjection();
}

CCamera::CCamera(const char* szName, const CMatrix& local, float fFov, float fNear, float fFar)
    : CNode(szName, local), m_fFov(fFov), m_fNear(fNear), m_fFar(fFar), m_mProjection(true), m_mView(true) {
  UpdateProjection();
}

void CCamera::SetFov(float fFov) {
  m_fFov = fFov;
  UpdateProjection();
}

void CCamera::SetNear(float fNear) {
  m_fNear = fNear;
  UpdateProjection();
}

void CCamera::SetFar(float fFar) {
  m_fFar = fFar;
  UpdateProjection();
}

void CCamera::UpdateProjection() {
  if (m_bOrthographic) {
    m_mProjection = CMatrix(true);
    // 2/800 and 2/600 scale the fixed 800 x 600 area onto clip space; depth maps the near plane to
    // 0 and the far plane to 1.
    m_mProjection.m[0][0] = 0.0025f;
    m_mProjection.m[1][1] = 2.0f / 600.0f;
    m_mProjection.m[2][2] = 1.0f / (m_fFar - m_fNear);
    m_mProjection.m[3][2] = m_fNear / (m_fNear - m_fFar);
    m_mProjection.m[3][3] = 1.0f;
    return;
  }
  plat::IDevice* device = CD3D9RenderSystem::Instance().GetDevice();
  plat::Viewport viewport;
  // An unavailable device, a failed query or a zero height returns early and leaves the previous
  // projection in place.
  if (!device || device->GetViewport(viewport) != plat::DEV_OK || viewport.height == 0) return;
  float aspect = static_cast<float>(viewport.width) / static_cast<float>(viewport.height);
  m_mProjection = CMatrix::Perspective(m_fFov, aspect, m_fNear, m_fFar);
}

const CMatrix& CCamera::UpdateWorldMatrix(const CMatrix& parentWorld) {
  CNode::UpdateWorldMatrix(parentWorld);
  // Rows 1, 3 and 2 are the up vector, position and forward vector in the layout the constructor
  // writes.
  m_mView = CMatrix::LookAt(m_mWorld.GetRow(1), m_mWorld.GetRow(3), m_mWorld.GetRow(2));
  return m_mWorld;
}

void CCamera::Update() {
  CNode::Update();
  UpdateProjection();
}

}  // namespace Quenlor
