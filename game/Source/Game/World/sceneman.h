// The current background scene and its visibility.
// For now an empty shell: it exists from static initialisation on with no scene, so there is
// nothing to draw.
#pragma once
#include <string>

class CSceneManager {
 public:
  static CSceneManager& getSingleton();

  CSceneManager() = default;
  CSceneManager(const CSceneManager&) = delete;
  CSceneManager& operator=(const CSceneManager&) = delete;

  // From the board's drawing: the visible scene's front plants, foreground and foreground
  // sprites; nothing while no scene is visible.
  void drawFrontLayers();

  // Stand-ins until scenes exist: the controller's calls are kept.
  void reloadScene(const char* file) { reloadedScene = file; }
  void unloadScene() { reloadedScene.clear(); }
  void setVisible(bool visible) { m_visible = visible; }
  bool isVisible() const { return m_visible; }
  std::string reloadedScene;

 private:
  bool m_visible = false;
};
