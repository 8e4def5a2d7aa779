#include "quenlor_annotation.h"

namespace Quenlor {

CAnnotation& CAnnotation::Instance() {
  static CAnnotation annotation;
  return annotation;
}

CAnnotation::CAnnotation() { CRoot::Instance().AddFrameHandler(this); }

}  // namespace Quenlor
