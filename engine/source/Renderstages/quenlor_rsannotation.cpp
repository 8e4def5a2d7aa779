/*
 * Queues all annotations of the given handler, else those of CAnnotation::Instance().
 */
#include "quenlor_rsannotation.h"

#include "quenlor_annotation.h"

namespace Quenlor {

void CRSAnnotation::Execute() { (m_pHandler ? *m_pHandler : CAnnotation::Instance()).QueueAll(); }

}  // namespace Quenlor
