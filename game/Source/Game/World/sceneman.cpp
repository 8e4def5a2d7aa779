#include "sceneman.h"

#include "singleton.h"

extern const CSingletonCreator g_sceneManagerCreator;

CSceneManager& CSceneManager::getSingleton() {
  static CSceneManager instance;
  g_sceneManagerCreator.touch();
  return instance;
}

// No scene is ever visible yet.
void CSceneManager::drawFrontLayers() {}
