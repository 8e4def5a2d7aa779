/*
 * Hands out the single food manager and passes each drop to the observer when one is set; the
 * per-frame and queueing operations are empty.
 */
#include "food.h"

#include "singleton.h"

extern const CSingletonCreator g_foodManagerCreator;

CFoodManager& CFoodManager::getSingleton() {
  static CFoodManager instance;
  g_foodManagerCreator.touch();
  return instance;
}

void CFoodManager::dropFood(const Quenlor::CVector3& position) {
  if (m_DropObserver) m_DropObserver(position);
}

void CFoodManager::update() {}

void CFoodManager::forEachSinking() {}

void CFoodManager::forEachResting() {}
