// The game-event queue as the tests read it.
#pragma once
#include <vector>

#include "Services/services.h"

namespace testsupport {

// The codes of every record left in the services' queue, in order; the queue is then empty.
inline std::vector<int> DrainEventCodes() {
  std::vector<int> codes;
  CGameServices& services = CGameServices::getSingleton();
  GAME_EVENT record;
  while (services.peekEvent(record)) {
    codes.push_back(record.code);
    services.popEvent();
  }
  return codes;
}

}  // namespace testsupport
