// The current background scene of the level: the background and foreground pictures, the
// animated plants in front of and behind the foreground, and the foreground sprites, read from
// the level's scene file. It is drawn only while visible (in the play state).
#pragma once
#include <string>
#include <vector>

class CSprite;
namespace Quenlor {
class CNode;
}

// Owns everything it points to.
struct CScene {
  CScene() = default;
  ~CScene();
  CScene(const CScene&) = delete;
  CScene& operator=(const CScene&) = delete;

  CSprite* background = nullptr;
  CSprite* foreground = nullptr;
  std::vector<Quenlor::CNode*> frontPlants;
  std::vector<Quenlor::CNode*> backPlants;
  std::vector<CSprite*> foregroundSprites;
};

class CSceneManager {
 public:
  static CSceneManager& getSingleton();

  // The scene is freed by unloadScene (at shutdown), never at exit, when the sprites' and
  // models' own singletons may be gone.
  CSceneManager() = default;
  CSceneManager(const CSceneManager&) = delete;
  CSceneManager& operator=(const CSceneManager&) = delete;

  // Builds the scene of the file and makes it current; a scene already current is not freed
  // (reloadScene does that). A missing file throws the resource manager's exception; a
  // malformed one, or one without its "bg", "fg" or a required "name", throws code 0
  // "Failed to load scene file [name]" and leaves the current scene as it was.
  void LoadScene(const std::string& fileName);
  void reloadScene(const std::string& fileName);
  void unloadScene();

  void setVisible(bool visible) { m_visible = visible; }
  // The current scene while visible, else null.
  CScene* getScene() const { return m_visible ? m_scene : nullptr; }

  // From the board's drawing: the visible scene's front plants, foreground, back plants and
  // foreground sprites; nothing while no scene is visible.
  void drawFrontLayers();

 private:
  CScene* m_scene = nullptr;
  bool m_visible = false;
};
