/*
 * Gives effects that have no name of their own one shared empty name.
 */
#include "quenlor_baseeffect.h"

namespace Quenlor {

const std::string& CBaseEffect::GetName() const {
  static const std::string none;
  return none;
}

}  // namespace Quenlor
