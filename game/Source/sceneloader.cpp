/*
 * Holds the one scene loader and its queue of sprites awaiting buildDeferred. loadAllSprites
 * builds them front first until the queue is empty, and after setDone(true) each addSprite builds
 * the whole queue at once. Every call takes the recursive lock, which addSprite holds again inside
 * loadAllSprites.
 */
#include "sceneloader.h"

#include "Game/Sprites/sprite.h"
#include "singleton.h"

extern const CSingletonCreator g_sceneLoaderCreator;

CSceneLoader& CSceneLoader::getSingleton() {
  static CSceneLoader loader;
  g_sceneLoaderCreator.touch();
  return loader;
}

void CSceneLoader::addSprite(CSprite* sprite) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  sprites.push_back(sprite);
  if (done) loadAllSprites();
}

void CSceneLoader::loadAllSprites() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  while (!sprites.empty()) {
    CSprite* sprite = sprites.front();
    sprites.pop_front();
    sprite->buildDeferred();
  }
}

void CSceneLoader::setDone(bool isDone) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  done = isDone;
}

void CSceneLoader::removeSprite(CSprite* sprite) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  sprites.remove(sprite);
}
