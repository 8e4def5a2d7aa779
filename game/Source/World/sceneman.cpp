/*
 * Reads a level's scene file with TinyXML and checks every required name before building anything.
 * It then builds a CScene of white sprites and animated plant models and hands it to the manager,
 * which owns it until unloadScene or reloadScene frees it. Out-of-range positions and plant scales
 * are logged and replaced rather than failing the load. drawFrontLayers runs front plants,
 * foreground, back plants, then foreground sprites, with the fog colour forced white around each
 * plant pass.
 */
#include "sceneman.h"

#include <tinyxml.h>

#include <cmath>
#include <memory>

#include "Services/singleton.h"
#include "Sprites/sprite.h"
#include "platform/fx_format.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_datarange.h"
#include "quenlor_exception.h"
#include "quenlor_log.h"
#include "quenlor_node.h"
#include "quenlor_object.h"
#include "quenlor_resource.h"
#include "quenlor_string.h"
#include "quenlor_xml.h"

extern const CSingletonCreator g_sceneManagerCreator;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int kBottomLeft = 2;

// Declared noreturn, so callers use it as a guard with no return after it; the error carries code
// 0 and the file name.
[[noreturn]] void Fail(const std::string& fileName) {
  std::string text;
  QUENLOR_EXCEPT_AT(0, Quenlor::FormatString(text, "Failed to load scene file [%s]", fileName.c_str()),
                    "CSceneManager::LoadScene()", "Source/Game/sceneman", 95);
}

// The element's non-empty "name"; a missing one is an error of the file.
std::string RequiredName(const TiXmlElement* element, const std::string& fileName) {
  // A null element (a missing "bg" or "fg") fails like an empty name, so callers can pass
  // FirstChildElement's result directly.
  const char* name = element ? element->Attribute("name") : nullptr;
  if (!name || !*name) Fail(fileName);
  return name;
}

// Beyond these a plant or sprite cannot reach the 800 x 600 screen, or fills it many times over.
constexpr double kMaxSceneX = 800.0;
constexpr double kMaxSceneY = 600.0;
constexpr double kMinPlantScale = 0.01;
constexpr double kMaxPlantScale = 10.0;

// A missing or non-integer attribute gives the fallback; for example, a plant without "bg" reads 0
// and goes to the front plants.
int IntAttribute(const TiXmlElement* element, const char* name, int fallback) {
  int value = fallback;
  return element->QueryIntAttribute(name, &value) == TIXML_SUCCESS ? value : fallback;
}

// A whole-number position attribute (default 0) within +-limit; outside, 0 and a WARN line.
float Position(const TiXmlElement* element, const char* name, double limit, const std::string& fileName) {
  double value = 0.0;
  // Only a present attribute is range-checked; an absent one is 0 with no log line.
  if (element->QueryDoubleAttribute(name, &value) != TIXML_SUCCESS) return 0.0f;
  Quenlor::CheckRange(fileName, std::string("<") + element->Value() + "> \"" + name + "\"", value, -limit, limit, 0.0);
  // Truncation goes toward zero: 12.7 becomes 12 and -12.7 becomes -12.
  return static_cast<float>(std::trunc(value));
}

// White, unfiltered, its texture loaded by the deferred loader.
CSprite* MakeSprite(const std::string& name) { return new CSprite(name, kWhite, false, false); }

// Each tree with the fog colour white, as the plants were lit for; the colour is put back.
void ProcessPlants(const std::vector<Quenlor::CNode*>& plants) {
  // An empty layer returns before the device is touched, so its fog state is never read or
  // changed.
  if (plants.empty()) return;
  plat::IDevice* device = Quenlor::CD3D9RenderSystem::Instance().GetDevice();
  uint32_t saved = 0;
  // Without a device the trees are still processed; only the fog colour swap is skipped.
  if (device) {
    device->GetRenderState(plat::fx::RS_FOGCOLOR, saved);
    device->SetRenderState(plat::fx::RS_FOGCOLOR, kWhite);
  }
  for (Quenlor::CNode* plant : plants) plant->ProcessTree(Quenlor::CNode::PROCESS_ALL);
  if (device) device->SetRenderState(plat::fx::RS_FOGCOLOR, saved);
}

}  // namespace

CScene::~CScene() {
  delete background;
  delete foreground;
  for (Quenlor::CNode* plant : frontPlants) delete plant;
  for (Quenlor::CNode* plant : backPlants) delete plant;
  for (CSprite* sprite : foregroundSprites) delete sprite;
}

CSceneManager& CSceneManager::getSingleton() {
  static CSceneManager instance;
  g_sceneManagerCreator.touch();
  return instance;
}

void CSceneManager::LoadScene(const std::string& fileName) {
  // An empty name fails before any resource lookup.
  if (fileName.empty()) Fail(fileName);
  std::string text;
  {
    // The resource is scoped so its data is released once copied; a zero-size file leaves the text
    // empty for the parser to judge.
    Quenlor::CResource file(fileName);
    file.Acquire();
    if (file.GetSize() > 0) text.assign(static_cast<const char*>(file.GetData()), file.GetSize());
  }
  TiXmlDocument document;
  std::string problem;
  if (Quenlor::ParseXml(text.c_str(), document, problem) != Quenlor::XmlParse::Parsed) Fail(fileName);
  const TiXmlElement* root = document.RootElement();
  if (!root) Fail(fileName);

  // Every required part is checked before anything is made.
  const std::string background = RequiredName(root->FirstChildElement("bg"), fileName);
  const std::string foreground = RequiredName(root->FirstChildElement("fg"), fileName);
  // Because every plant and fgsprite name is checked here, the building loops below can read
  // Attribute("name") without a null check.
  for (const char* tag : {"plant", "fgsprite"})
    for (const TiXmlElement* e = root->FirstChildElement(tag); e; e = e->NextSiblingElement(tag))
      RequiredName(e, fileName);

  // Any throw while building frees the partial scene, and m_scene changes only at the very end.
  std::unique_ptr<CScene> scene(new CScene());
  scene->background = MakeSprite(background);
  scene->foreground = MakeSprite(foreground);
  scene->foreground->setAnchor(kBottomLeft);
  scene->foreground->setPosition(Quenlor::CVector3(-400.0f, -300.0f, 0.0f));

  for (const TiXmlElement* e = root->FirstChildElement("plant"); e; e = e->NextSiblingElement("plant")) {
    const std::string name = e->Attribute("name");
    Quenlor::CObjectPtr object = Quenlor::CObjectManager::Instance().GetObject(name);
    Quenlor::CNode* plant = object->CreateInstance();
    // A plant object without a model is skipped with a warning rather than failing the scene.
    if (!plant) {
      Quenlor::LogWrite(Quenlor::LOG_WARN, fileName + ": scene plant skipped, no model in [" + name + "]");
      continue;
    }
    plant->PlayAnimation(true, true, 1.0f);
    Quenlor::CMatrix& local = plant->GetLocalMatrix();
    const float x = Position(e, "x", kMaxSceneX, fileName);
    const float y = Position(e, "y", kMaxSceneY, fileName);
    // Row 3 takes the position, and its fourth element keeps its current value.
    local.SetRow(3, Quenlor::CVector3(x, y, 0.0f), local.m[3][3]);
    double scale = 1.0;
    // A missing scale is 1.0; a value such as 20 lies outside 0.01..10 and is checked with 1.0 as
    // its replacement.
    if (e->QueryDoubleAttribute("scale", &scale) != TIXML_SUCCESS) scale = 1.0;
    Quenlor::CheckRange(fileName, "<plant> \"scale\"", scale, kMinPlantScale, kMaxPlantScale, 1.0);
    local.Scale(static_cast<float>(scale), static_cast<float>(scale), static_cast<float>(scale));
    (IntAttribute(e, "bg", 0) == 0 ? scene->frontPlants : scene->backPlants).push_back(plant);
  }

  for (const TiXmlElement* e = root->FirstChildElement("fgsprite"); e; e = e->NextSiblingElement("fgsprite")) {
    CSprite* sprite = MakeSprite(e->Attribute("name"));
    scene->foregroundSprites.push_back(sprite);
    sprite->setAnchor(kBottomLeft);
    sprite->setPosition(
        Quenlor::CVector3(Position(e, "x", kMaxSceneX, fileName), Position(e, "y", kMaxSceneY, fileName), 0.0f));
  }

  m_scene = scene.release();
}

void CSceneManager::reloadScene(const std::string& fileName) {
  // The old scene is freed first, so a load that throws leaves no scene at all.
  unloadScene();
  LoadScene(fileName);
}

void CSceneManager::unloadScene() {
  delete m_scene;
  m_scene = nullptr;
}

void CSceneManager::drawFrontLayers() {
  CScene* scene = getScene();
  // The background sprite is not drawn here, only the layers listed below it.
  if (!scene) return;
  ProcessPlants(scene->frontPlants);
  scene->foreground->updateAndDraw();
  ProcessPlants(scene->backPlants);
  for (CSprite* sprite : scene->foregroundSprites) sprite->updateAndDraw();
}
