// The deferred loading queue: sprites whose textures are loaded one per frame behind the
// loading bar. Its jobs and flag are guarded by a lock.
// A shell for now: it exists from static initialisation on (no jobs, lock initialised).
#pragma once
#include <list>
#include <mutex>

class CSprite;

class CSceneLoader {
 public:
  static CSceneLoader& getSingleton();

  CSceneLoader() = default;
  CSceneLoader(const CSceneLoader&) = delete;
  CSceneLoader& operator=(const CSceneLoader&) = delete;

 private:
  std::list<CSprite*> sprites;  // waiting, not owned
  std::recursive_mutex lock;
};
