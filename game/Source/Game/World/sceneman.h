// The current background scene and its visibility.
// For now an empty shell: it exists from static initialisation on with no scene, so there is
// nothing to draw.
#pragma once

class CSceneManager {
 public:
  static CSceneManager& getSingleton();

  CSceneManager() = default;
  CSceneManager(const CSceneManager&) = delete;
  CSceneManager& operator=(const CSceneManager&) = delete;

  // From the board's drawing: the visible scene's front plants, foreground and foreground
  // sprites; nothing while no scene is visible.
  void drawFrontLayers();
};
