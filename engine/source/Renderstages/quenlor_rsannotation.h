// Queues the debug annotations of the frame: every object registered with the annotation
// handler.
#pragma once
#include "quenlor_renderstage.h"

namespace Quenlor {

class CAnnotation;

class CRSAnnotation : public IRenderStage {
 public:
  // The program's handler (CAnnotation::Instance) when none is given.
  explicit CRSAnnotation(CAnnotation* pHandler = nullptr) : m_pHandler(pHandler) {}
  void Execute() override;

 private:
  CAnnotation* m_pHandler;
};

}  // namespace Quenlor
