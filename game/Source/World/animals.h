// The large animals (turtle, shark, ray) that now and then cross the background: each in turn
// follows a dummy node of an animated path scene; every 50 seconds of drawn frames the path
// restarts and another animal takes a randomly chosen dummy.
#pragma once
#include <cstddef>
#include <map>
#include <vector>

namespace Quenlor {
class CNode;
}

class CAnimalScene {
 public:
  static CAnimalScene& getSingleton();

  static constexpr float SWITCH_SECONDS = 50.0f;

  CAnimalScene() = default;
  CAnimalScene(const CAnimalScene&) = delete;
  CAnimalScene& operator=(const CAnimalScene&) = delete;
  // Touches nothing at exit (the nodes' materials need the render system); shutdown calls clear.
  ~CAnimalScene() = default;

  // Takes the animal: it hangs under a new holder node of its own.
  void addAnimal(Quenlor::CNode* animal);
  // Takes the path scene and answers true; an id already present keeps its first node, and the
  // node given stays the caller's (false).
  bool addScene(int id, Quenlor::CNode* scene);
  // Selects a scene; an unknown id is logged and leaves none selected.
  void setScene(int id);
  // The start-up's set: the turtle, the shark and the ray, each scaled and turned and playing,
  // on the paths of "aniscene01.xml" as scene 0, selected.
  void loadAnimals();
  // Once per frame while a background scene is visible: runs the switch timer, animates the path
  // and draws the animal on its dummy.
  void draw();
  // Deletes the scenes, the holders and their animals.
  void clear();

  Quenlor::CNode* getCurrentScene() const { return m_pCurrentScene; }
  Quenlor::CNode* getCurrentDummy() const { return m_pCurrentDummy; }
  Quenlor::CNode* getCurrentAnimal() const { return m_pCurrentAnimal; }
  float getSwitchTimer() const { return m_fSwitchTimer; }
  const std::vector<Quenlor::CNode*>& getAnimals() const { return m_Animals; }
  size_t getSceneCount() const { return m_Scenes.size(); }

 private:
  void choose();

  std::vector<Quenlor::CNode*> m_Animals;
  std::map<int, Quenlor::CNode*> m_Scenes;
  Quenlor::CNode* m_pCurrentScene = nullptr;
  Quenlor::CNode* m_pCurrentDummy = nullptr;
  Quenlor::CNode* m_pCurrentAnimal = nullptr;
  float m_fSwitchTimer = 0.0f;
};
