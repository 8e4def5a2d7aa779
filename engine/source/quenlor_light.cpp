/*
 * Adds an enabled light to the current render queue; it answers 1 even without a queue.
 */
#include "quenlor_light.h"

#include "quenlor_renderqueue.h"

namespace Quenlor {

int CLight::QueueForRendering() {
  if (!m_bLightEnabled) return 0;
  if (const std::shared_ptr<CRenderQueue>& queue = getCurrentRenderQueue()) queue->AddLight(this);
  return 1;
}

}  // namespace Quenlor
