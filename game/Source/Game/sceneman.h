// The current background scene and its visibility.
// An empty shell for now: it exists from static initialisation on (created with no scene, not visible).
#pragma once

class CSceneManager {
 public:
  static CSceneManager& getSingleton();

  CSceneManager() = default;
  CSceneManager(const CSceneManager&) = delete;
  CSceneManager& operator=(const CSceneManager&) = delete;
};
