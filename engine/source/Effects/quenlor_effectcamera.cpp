/*
 * Keeps one file-wide camera source for effect parameters to read, with identity matrices as the
 * fallback.
 */
#include "quenlor_effectcamera.h"

namespace Quenlor {

namespace {
IEffectCameraSource* g_pCameraSource = nullptr;
}

void SetEffectCameraSource(IEffectCameraSource* source) { g_pCameraSource = source; }

IEffectCameraSource* GetEffectCameraSource() { return g_pCameraSource; }

void GetEffectCamera(CMatrix& view, CMatrix& projection) {
  // A source that reports no camera falls through to identity, as if nothing were connected.
  if (g_pCameraSource && g_pCameraSource->GetCameraMatrices(view, projection)) return;
  view = CMatrix::Identity();
  projection = CMatrix::Identity();
}

}  // namespace Quenlor
