/*
 * Hands out the one scene manager, made on first use; each call touches g_sceneManagerCreator.
 */
#include "sceneman.h"

#include "singleton.h"

extern const CSingletonCreator g_sceneManagerCreator;

CSceneManager& CSceneManager::getSingleton() {
  static CSceneManager instance;
  g_sceneManagerCreator.touch();
  return instance;
}
