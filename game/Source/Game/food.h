// Fish food: the pieces that sink, rest and are eaten.
// An empty shell for now: it exists from static initialisation on (created with no food).
#pragma once

class CFoodManager {
 public:
  static CFoodManager& getSingleton();

  CFoodManager() = default;
  CFoodManager(const CFoodManager&) = delete;
  CFoodManager& operator=(const CFoodManager&) = delete;
};
