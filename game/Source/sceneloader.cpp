#include "sceneloader.h"

#include "singleton.h"

extern const CSingletonCreator g_sceneLoaderCreator;

CSceneLoader& CSceneLoader::getSingleton() {
  static CSceneLoader loader;
  g_sceneLoaderCreator.touch();
  return loader;
}
