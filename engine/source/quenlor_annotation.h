// Debug annotations: render objects that live for one frame (debug lines, the GUI bridge's
// one-shot quads), queued by the annotation stage and deleted at the frame's end.
// A shell so far: the frame handler, registered with the root when it is built.
#pragma once
#include "quenlor_math.h"
#include "quenlor_root.h"

namespace Quenlor {

class CAnnotation : public CFrameHandler {
 public:
  static CAnnotation& Instance();

  CAnnotation();
  CAnnotation(const CAnnotation&) = delete;
  CAnnotation& operator=(const CAnnotation&) = delete;

  // Three axis lines of that length in the frame `world`, for one frame, when debug drawing
  // is on. Draws nothing yet.
  void AddAxes(float length, const CMatrix* world);
};

}  // namespace Quenlor
