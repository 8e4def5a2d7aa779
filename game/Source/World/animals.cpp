/*
 * Plays one large animal at a time along the animated dummies of a path scene. loadAnimals fills
 * the scene map and the animal list, then selects scene 0. Each draw counts a timer down. When the
 * timer runs out, choose picks a dummy and a different animal and restarts the path animation. The
 * animal's holder is then moved onto the dummy's world matrix. clear deletes everything the object
 * owns and must run before the render system goes.
 */
#include "animals.h"

#include <string>

#include "Services/singleton.h"
#include "quenlor_log.h"
#include "quenlor_node.h"
#include "quenlor_object.h"
#include "quenlor_random.h"
#include "quenlor_timer.h"

extern const CSingletonCreator g_animalSceneCreator;

// The instance is built on first use; the creator is touched on every call.
CAnimalScene& CAnimalScene::getSingleton() {
  static CAnimalScene instance;
  g_animalSceneCreator.touch();
  return instance;
}

// The holder takes the dummy's world matrix each frame, so the scale and turn set on the animal's
// own local matrix survive underneath it.
void CAnimalScene::addAnimal(Quenlor::CNode* animal) {
  Quenlor::CNode* holder = new Quenlor::CNode();
  holder->AddChild(animal);
  m_Animals.push_back(holder);
}

bool CAnimalScene::addScene(int id, Quenlor::CNode* scene) { return m_Scenes.emplace(id, scene).second; }

void CAnimalScene::loadAnimals() {
  using Quenlor::CMatrix;
  using Quenlor::CNode;
  using Quenlor::CVector3;
  Quenlor::CObjectManager& objects = Quenlor::CObjectManager::Instance();
  const char* const sceneFile = "aniscene01.xml";
  std::string problem;
  CNode* scene = objects.LoadScene(sceneFile, &problem);
  // A failed load is logged but the animals still load; setScene(0) then finds no scene and leaves
  // none selected.
  if (!scene) Quenlor::LogRecovered(sceneFile, problem + "; the animals are left out");
  const struct {
    const char* file;
    float scale;
  } kAnimals[] = {{"turtle.object", 0.02f}, {"blue_shark.object", 0.032f}, {"ray.object", 0.01f}};
  for (const auto& entry : kAnimals) {
    CNode* animal = objects.GetObject(entry.file)->CreateInstance();
    if (!animal) continue;
    CMatrix& local = animal->GetLocalMatrix();
    local.Scale(entry.scale, entry.scale, entry.scale);
    local.Rotate(CVector3(0.0f, 0.0f, 0.0f), CVector3(0.0f, 1.0f, 0.0f), -1.57f);
    animal->PlayAnimation(true, true, 1.0f);
    addAnimal(animal);
  }
  // If id 0 is already taken, the freshly loaded scene would belong to nobody, so it is deleted
  // here.
  if (scene && !addScene(0, scene)) delete scene;
  setScene(0);
}

void CAnimalScene::setScene(int id) {
  m_pCurrentScene = nullptr;
  m_pCurrentDummy = nullptr;
  auto it = m_Scenes.find(id);
  if (it == m_Scenes.end()) {
    std::string text;
    Quenlor::LogWrite(Quenlor::LOG_INFO, Quenlor::FormatString(text, "Failed to set animal scene [%d]", id));
    return;
  }
  m_pCurrentScene = it->second;
}

void CAnimalScene::choose() {
  static const char* const DUMMIES[] = {"Turtle_Dummy01", "Turtle_Dummy02", "Turtle_Dummy03", "Turtle_Dummy04",
                                        "Turtle_Dummy05"};
  std::vector<Quenlor::CNode*> dummies;
  for (const char* name : DUMMIES)
    if (Quenlor::CNode* dummy = m_pCurrentScene->FindChild(name)) dummies.push_back(dummy);
  // Without dummies nothing has a path to follow.
  m_pCurrentDummy = dummies.empty() ? nullptr : dummies[Quenlor::Random() % dummies.size()];

  const int count = static_cast<int>(m_Animals.size());
  if (count == 0) {
    m_pCurrentAnimal = nullptr;
  } else if (count == 1) {
    m_pCurrentAnimal = m_Animals[0];
  } else {
    const Quenlor::CNode* previous = m_pCurrentAnimal;
    int index = Quenlor::Random() % count;
    // Drawn again until it differs; bounded, so a poor run of draws cannot stall the frame.
    for (int tries = 0; m_Animals[index] == previous; ++tries)
      index = tries < 64 ? Quenlor::Random() % count : (index + 1) % count;
    m_pCurrentAnimal = m_Animals[index];
  }

  // The path restarts from its beginning for the new animal.
  m_pCurrentScene->ResetAnimation(true);
  m_pCurrentScene->PlayAnimation(false, true, 1.0f);
}

void CAnimalScene::draw() {
  if (!m_pCurrentScene) return;
  // The timer starts at zero, so the first draw chooses at once; it only runs while draw is
  // called.
  m_fSwitchTimer -= static_cast<float>(Quenlor::CTimer::Instance().GetElapsedSeconds());
  if (m_fSwitchTimer <= 0.0f) {
    choose();
    m_fSwitchTimer = SWITCH_SECONDS;
  }
  // The path is processed first so that the dummy's world matrix is current before it is copied.
  m_pCurrentScene->ProcessTree(Quenlor::CNode::PROCESS_ALL);
  if (!m_pCurrentDummy || !m_pCurrentAnimal) return;
  m_pCurrentAnimal->GetLocalMatrix() = m_pCurrentDummy->GetWorldMatrix(0);
  m_pCurrentAnimal->ProcessTree(Quenlor::CNode::PROCESS_ALL);
}

void CAnimalScene::clear() {
  for (auto& entry : m_Scenes) delete entry.second;
  m_Scenes.clear();
  for (Quenlor::CNode* holder : m_Animals) delete holder;
  m_Animals.clear();
  m_pCurrentScene = nullptr;
  m_pCurrentDummy = nullptr;
  m_pCurrentAnimal = nullptr;
  // A zero timer makes the next draw choose again.
  m_fSwitchTimer = 0.0f;
}
