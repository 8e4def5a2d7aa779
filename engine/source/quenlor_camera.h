// The camera: a scene node whose view matrix follows its world matrix and whose projection
// follows its lens (field of view, near and far planes) or, when orthographic, shows a fixed
// 800 x 600 area. Render queues keep cameras in a list; a render stage hands the selected
// camera's matrices to the device.
#pragma once
#include "quenlor_node.h"

namespace Quenlor {

class CCamera : public CNode {
 public:
  // Field of view 45 degrees, near 0.1, far 5000, perspective.
  CCamera();
  // At `position` looking at `target`, the up vector kept near the world's y axis. A target
  // straight above or below the position gives no usable basis; callers avoid it.
  CCamera(const char* szName, const CVector3& position, const CVector3& target, float fFov, float fNear,
          float fFar);
  CCamera(const char* szName, const CMatrix& local, float fFov, float fNear, float fFar);
  ~CCamera() override = default;

  float GetFov() const { return m_fFov; }
  float GetNear() const { return m_fNear; }
  float GetFar() const { return m_fFar; }
  // Each setter rebuilds the projection.
  void SetFov(float fFov);
  void SetNear(float fNear);
  void SetFar(float fFar);
  // Takes effect with the next setter, Update or UpdateProjection.
  void SetOrthographic(bool bOrthographic) { m_bOrthographic = bOrthographic; }
  bool IsOrthographic() const { return m_bOrthographic; }

  const CMatrix& GetProjection() const { return m_mProjection; }
  const CMatrix& GetView() const { return m_mView; }

  // Perspective: the aspect of the render system's current viewport. A viewport of no height
  // (no device yet, a minimised window) keeps the projection as it was.
  void UpdateProjection();

  // The node's computation, then the view from the new world matrix.
  const CMatrix& UpdateWorldMatrix(const CMatrix& parentWorld) override;
  // The node's animation, then the projection.
  void Update() override;

 private:
  float m_fFov = 45.0f;
  float m_fNear = 0.1f;
  float m_fFar = 5000.0f;
  CMatrix m_mProjection;
  CMatrix m_mView;
  bool m_bOrthographic = false;
};

}  // namespace Quenlor
