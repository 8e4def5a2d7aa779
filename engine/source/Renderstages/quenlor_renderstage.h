// One step of the render pipeline. A render queue runs its stages in order once per frame;
// each reads "the current queue", the one being run (getCurrentRenderQueue).
#pragma once

namespace Quenlor {

class IRenderStage {
 public:
  virtual ~IRenderStage() = default;
  virtual void Execute() = 0;
};

}  // namespace Quenlor
