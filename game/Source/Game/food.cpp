/*
 * Returns the one function-local food manager, touching g_foodManagerCreator on every call.
 */
#include "food.h"

#include "singleton.h"

extern const CSingletonCreator g_foodManagerCreator;

CFoodManager& CFoodManager::getSingleton() {
  static CFoodManager instance;
  g_foodManagerCreator.touch();
  return instance;
}
