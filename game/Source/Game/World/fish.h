// The fish of the background and the foreground.
// For now an empty shell: it exists from static initialisation on with no fish, so drawing them
// does nothing.
#pragma once
#include <vector>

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

  // Stand-ins until the fish exist: the controller's calls are counted.
  void removeAll() { ++removeAllCount; fishCount = 0; }
  // counts[i] fish of species i; background selects the layer.
  void createFishes(const std::vector<int>& counts, bool background) {
    for (int count : counts) fishCount += count;
    (void)background;
  }
  int removeAllCount = 0;
  int fishCount = 0;
};
