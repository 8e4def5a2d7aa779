// The deferred loading queue: sprites whose textures are loaded one per frame behind the
// loading bar. Once the queue is marked done, sprites added to it are built at once. Its list
// and flag are guarded by a lock that one thread may take twice.
#pragma once
#include <list>
#include <mutex>
#include <string>

class CSprite;

class CSceneLoader {
 public:
  static CSceneLoader& getSingleton();

  CSceneLoader() = default;
  CSceneLoader(const CSceneLoader&) = delete;
  CSceneLoader& operator=(const CSceneLoader&) = delete;

  // Appends the sprite (not owned); when the queue is done, builds every waiting sprite now.
  void addSprite(CSprite* sprite);
  // Builds every waiting sprite in order: texture, size from the image, quad over the whole
  // texture. A sprite leaves the list before it is built, so a load that throws leaves only the
  // ones after it waiting.
  void loadAllSprites();
  void setDone(bool done);
  bool isDone();

  // The number of waiting sprites.
  int getCount();
  // Builds the front sprite as loadAllSprites does and copies its texture name into `name`;
  // answers whether sprites still wait. An empty list answers false and leaves `name` alone.
  bool processNext(std::string& name);
  // A sprite deleted while it waits leaves the list, so the loader never touches it.
  void removeSprite(CSprite* sprite);

 private:
  std::list<CSprite*> sprites;  // waiting, not owned
  bool done = false;
  std::recursive_mutex lock;
};
