// The fish of the background and the foreground.
// An empty shell for now: it exists from static initialisation on (created with no steering handler, no fish and no parent node).
#pragma once

class CFishManager {
 public:
  static CFishManager& getSingleton();

  CFishManager() = default;
  CFishManager(const CFishManager&) = delete;
  CFishManager& operator=(const CFishManager&) = delete;
};
