/*
 * Hands out the single fish manager, built on the first call; both per-frame operations are empty.
 */
#include "fish.h"

#include "singleton.h"

extern const CSingletonCreator g_fishManagerCreator;

CFishManager& CFishManager::getSingleton() {
  static CFishManager instance;
  g_fishManagerCreator.touch();
  return instance;
}

// No fish yet.
void CFishManager::processFish() {}

void CFishManager::processFishInFog() {}
