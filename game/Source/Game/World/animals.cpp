/*
 * Hands out the single scene, built on the first call; every call also touches its creator.
 */
#include "animals.h"

#include "singleton.h"

extern const CSingletonCreator g_animalSceneCreator;

CAnimalScene& CAnimalScene::getSingleton() {
  static CAnimalScene instance;
  g_animalSceneCreator.touch();
  return instance;
}
