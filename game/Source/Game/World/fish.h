// The fish of the background and the foreground.
// For now an empty shell: it exists from static initialisation on with no fish, so drawing them
// does nothing.
#pragma once

class CFishManager {
 public:
  static CFishManager& getSingleton();

  CFishManager() = default;
  CFishManager(const CFishManager&) = delete;
  CFishManager& operator=(const CFishManager&) = delete;

  // Queues and animates the background fish.
  void processFish();
  // The same for the foreground fish, drawn in the board's fog colour.
  void processFishInFog();
};
