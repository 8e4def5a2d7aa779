// What every drawable is drawn through: an effect names the render-queue container its objects
// go into and brackets their drawing with Begin, BeginPass and End.
#pragma once
#include <string>

#include "quenlor_rendertarget.h"

namespace Quenlor {

class IRenderQueueContainer;

class CBaseEffect {
 public:
  virtual ~CBaseEffect() = default;
  virtual const std::string& GetName() const;
  virtual int GetContainerPriority() const { return 0; }
  virtual const std::string& GetContainerName() const = 0;
  // Starts drawing with the effect; may be nested, each End closing one Begin.
  virtual void Begin() {}
  // Prepares pass `pass` for the item, which then draws itself.
  virtual void BeginPass(unsigned /*pass*/, const CRenderItem& /*item*/) {}
  virtual void End() {}

  // The container the render queue gave the effect when registering it; null until then.
  IRenderQueueContainer* GetContainer() const { return m_pContainer; }
  void SetContainer(IRenderQueueContainer* container) { m_pContainer = container; }

 private:
  IRenderQueueContainer* m_pContainer = nullptr;
};

}  // namespace Quenlor
