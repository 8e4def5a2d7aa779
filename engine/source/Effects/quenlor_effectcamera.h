// Where the effect parameters "view", "projection", "worldviewproj" and "worldviewNN" read the
// camera: the render queue that is drawing connects its current camera here.
#pragma once
#include "quenlor_math.h"

namespace Quenlor {

class IEffectCameraSource {
 public:
  virtual ~IEffectCameraSource() = default;
  // False when there is no camera to read now.
  virtual bool GetCameraMatrices(CMatrix& view, CMatrix& projection) const = 0;
};

// Not owned; null disconnects.
void SetEffectCameraSource(IEffectCameraSource* source);
IEffectCameraSource* GetEffectCameraSource();

// The connected camera's matrices; identity when nothing is connected or it has no camera.
void GetEffectCamera(CMatrix& view, CMatrix& projection);

}  // namespace Quenlor
