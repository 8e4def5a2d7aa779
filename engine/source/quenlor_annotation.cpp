#include "quenlor_annotation.h"

namespace Quenlor {

CAnnotation& CAnnotation::Instance() {
  static CAnnotation annotation;
  return annotation;
}

CAnnotation::CAnnotation() { CRoot::Instance().AddFrameHandler(this); }

void CAnnotation::AddAxes(float /*length*/, const CMatrix* /*world*/) {}

}  // namespace Quenlor
