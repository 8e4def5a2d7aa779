#include "hints.h"

#include "singleton.h"

extern const CSingletonCreator g_hintManagerCreator;

CHintManager& CHintManager::getSingleton() {
  static CHintManager instance;
  g_hintManagerCreator.touch();
  return instance;
}
