#include "comics.h"

#include "singleton.h"

extern const CSingletonCreator g_comicsManagerCreator;

CComicsManager& CComicsManager::getSingleton() {
  // Never destroyed: reachable through this pointer until the process ends.
  static CComicsManager* instance = new CComicsManager;
  g_comicsManagerCreator.touch();
  return *instance;
}
