/*
 * Keeps sprites that wait for their texture in first-in, first-out order and builds them one at a
 * time or all at once. Each call holds the recursive lock, so addSprite can call loadAllSprites
 * while it already holds the lock.
 */
#include "sceneloader.h"

#include "Services/singleton.h"
#include "sprite.h"

extern const CSingletonCreator g_sceneLoaderCreator;

CSceneLoader& CSceneLoader::getSingleton() {
  static CSceneLoader loader;
  g_sceneLoaderCreator.touch();
  return loader;
}

void CSceneLoader::addSprite(CSprite* sprite) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  sprites.push_back(sprite);
  // Once the loader is done, the new sprite and any others still waiting are built right here,
  // under the lock already held.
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

bool CSceneLoader::isDone() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return done;
}

int CSceneLoader::getCount() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return static_cast<int>(sprites.size());
}

bool CSceneLoader::processNext(std::string& name) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  if (sprites.empty()) return false;
  CSprite* sprite = sprites.front();
  sprites.pop_front();
  sprite->buildDeferred();
  name = sprite->getTextureName();
  // The answer says whether more sprites remain, so a caller loops until it gets false.
  return !sprites.empty();
}
