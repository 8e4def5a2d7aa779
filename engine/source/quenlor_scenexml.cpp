// The scene-graph XML reader of CObjectManager.
#include <tinyxml.h>

#include <string>
#include <vector>

#include "quenlor_camera.h"
#include "quenlor_datarange.h"
#include "quenlor_exception.h"
#include "quenlor_light.h"
#include "quenlor_log.h"
#include "quenlor_node.h"
#include "quenlor_object.h"
#include "quenlor_particles.h"
#include "quenlor_resource.h"
#include "quenlor_xml.h"

namespace Quenlor {

namespace {

constexpr float kCameraFov = 43.0f;
constexpr float kCameraNear = 1.0f;
constexpr float kCameraFar = 20000.0f;

std::string Describe(const TiXmlElement* element) {
  const char* name = element->Attribute("name");
  return "<" + std::string(element->Value()) + "> [" + (name ? name : "") + "]";
}

// The scene file being read, for the lines about its numbers (main thread only).
std::string g_sceneFile;

// Beyond the far plane nothing is seen; a rotation or scale entry beyond this turns a model into
// something larger than the scene.
constexpr float kMaxTranslation = kCameraFar;
constexpr float kMaxLinear = 1000.0f;

// The attribute as a float into `value`; absent or unreadable, the value stays and one line says
// so; outside low to high, the value stays and a WARN line names the number.
void ReadFloat(const TiXmlElement* element, const char* attribute, float& value, const TiXmlElement* owner,
               float low, float high) {
  double number = 0.0;
  if (element->QueryDoubleAttribute(attribute, &number) == TIXML_SUCCESS) {
    CheckRange(g_sceneFile, "element " + Describe(owner) + " attribute [" + attribute + "]", number, low, high, value);
    value = static_cast<float>(number);
    return;
  }
  LogWrite(LOG_WARN, g_sceneFile + ": element " + Describe(owner) + " attribute [" + attribute + "] of <" +
                         element->Value() + "> missing or unreadable, " + NumberText(value) + " taken");
}

// Every comma splits; nothing is trimmed.
std::vector<std::string> SplitList(const char* text) {
  std::vector<std::string> names;
  if (!text || !*text) return names;
  std::string current;
  for (const char* p = text; *p; ++p) {
    if (*p == ',') {
      names.push_back(current);
      current.clear();
    } else {
      current += *p;
    }
  }
  names.push_back(current);
  return names;
}

CParticleEmitter* MakeEmitter(const TiXmlElement* node, const TiXmlElement* child, const CMatrix& local) {
  auto* emitter = new CParticleEmitter(node->Attribute("name"), local);
  CEmitterManager::Instance().Add(emitter->GetName(), emitter);
  float ttl = 0.0f, rate = 1.0f, velocity = 0.0f, spin = 0.0f, phase = 0.0f, width = 0.0f, height = 0.0f;
  ReadFloat(child, "TTL", ttl, node, 0.0f, 3600.0f);
  ReadFloat(child, "GenSpeed", rate, node, 0.0f, 1000.0f);
  ReadFloat(child, "Velocity", velocity, node, -kMaxTranslation, kMaxTranslation);
  ReadFloat(child, "AVelocity", spin, node, -1000.0f, 1000.0f);
  ReadFloat(child, "Phase", phase, node, -3600.0f, 3600.0f);
  ReadFloat(child, "width", width, node, 0.0f, kMaxTranslation);
  ReadFloat(child, "height", height, node, 0.0f, kMaxTranslation);
  emitter->SetTTL(ttl);
  emitter->SetGenSpeed(rate);
  emitter->SetVelocity(velocity);
  emitter->SetAVelocity(spin);
  emitter->SetPhase(phase);
  emitter->SetSize(width, height);
  emitter->SetObjects(SplitList(child->Attribute("Objects")));
  return emitter;
}

CLight* MakeLight(const TiXmlElement* node, const TiXmlElement* child, const CMatrix& local) {
  auto* light = new CLight(node->Attribute("name"), local);
  CVector3 colour = light->GetColour();
  float hotspot = 0.0f, fallsize = 0.0f;
  ReadFloat(child, "color_r", colour.x, node, 0.0f, 16.0f);
  ReadFloat(child, "color_g", colour.y, node, 0.0f, 16.0f);
  ReadFloat(child, "color_b", colour.z, node, 0.0f, 16.0f);
  ReadFloat(child, "hotspot", hotspot, node, 0.0f, 180.0f);
  ReadFloat(child, "fallsize", fallsize, node, 0.0f, 180.0f);
  // "tdist" and "type" may be left out; "type" changes nothing.
  double distance = 0.0;
  if (child->QueryDoubleAttribute("tdist", &distance) == TIXML_SUCCESS &&
      CheckRange(g_sceneFile, "element " + Describe(node) + " attribute [tdist]", distance, 0.0, kMaxTranslation,
                 light->GetDistance()))
    light->SetDistance(static_cast<float>(distance));
  light->SetColour(colour);
  light->SetHotspot(hotspot);
  light->SetFallsize(fallsize);
  return light;
}

}  // namespace

CNode* CObjectManager::ParseNode(const TiXmlElement* pElement) {
  CMatrix local(true);
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) {
      const std::string attribute = "_" + std::to_string(row + 1) + std::to_string(column + 1);
      const float limit = row == 3 && column < 3 ? kMaxTranslation : kMaxLinear;
      ReadFloat(pElement, attribute.c_str(), local.m[row][column], pElement, -limit, limit);
    }
  const char* name = pElement->Attribute("name");

  // The first camera or emitter decides the class; a light before it is replaced.
  CNode* node = nullptr;
  for (const TiXmlElement* child = pElement->FirstChildElement(); child; child = child->NextSiblingElement()) {
    const std::string tag = child->Value();
    if (tag == "camera") {
      delete node;
      node = new CCamera(name, local, kCameraFov, kCameraNear, kCameraFar);
      break;
    }
    if (tag == "emitter") {
      delete node;
      node = MakeEmitter(pElement, child, local);
      break;
    }
    if (tag == "light") {
      delete node;
      node = MakeLight(pElement, child, local);
    }
  }
  if (!node) node = new CNode(name, local);

  for (const std::string& camera : SplitList(pElement->Attribute("cameras"))) node->GetCameraNames().push_back(camera);

  for (const TiXmlElement* child = pElement->FirstChildElement(); child; child = child->NextSiblingElement()) {
    const std::string tag = child->Value();
    if (tag == "node") {
      node->AddChild(ParseNode(child));
    } else if (tag == "mesh") {
      const char* file = child->Attribute("name");
      if (!file || !*file) {
        LogWrite(LOG_WARN, g_sceneFile + ": element " + Describe(pElement) + ": <mesh> without a file name, skipped");
        continue;
      }
      CObjectPtr object;
      try {
        object = GetObject(file);
      } catch (const Exception&) {
        // A pack that does not parse (logged by its exception): the scene reader never throws.
      }
      if (!object || !object->GetRoot()) {
        LogWrite(LOG_WARN, g_sceneFile + ": scene mesh skipped, no model in [" + std::string(file) + "]");
        continue;
      }
      CNode* clone = object->GetRoot()->Clone();
      node->AddChild(clone);
      // The model's root animation drives the carrying node; the copy keeps its own matrix.
      if (CAnimationController* controller = clone->GetController()) {
        node->CreateController();
        *node->GetController() = *controller;
        clone->DeleteController();
      }
    }
  }
  return node;
}

CNode* CObjectManager::LoadScene(const std::string& fileName, std::string* problem) {
  std::string unused;
  std::string& why = problem ? *problem : unused;
  if (fileName.empty()) {
    why = "a scene file without a name";
    return nullptr;
  }
  CResource file(fileName);
  try {
    file.Load();
  } catch (const Exception& e) {
    if (e.GetCode() != ERR_FILE_NOT_FOUND) throw;
    why = e.GetDetails();
    return nullptr;
  }
  const std::string text(static_cast<const char*>(file.GetData()), file.GetSize());
  file.Unload();
  // ParseNode recurses per level too: the parser's nesting limit bounds it.
  TiXmlDocument document;
  std::string parseProblem;
  if (ParseXml(text.c_str(), document, parseProblem) != XmlParse::Parsed) {
    why = "the scene file " + parseProblem;
    return nullptr;
  }
  const TiXmlNode* first = document.FirstChild();
  if (!first || !first->ToElement()) {
    why = "the scene file does not start with its root element";
    return nullptr;
  }
  g_sceneFile = fileName;
  CNode* root = ParseNode(first->ToElement());
  g_sceneFile.clear();
  CObject::BindSkinBones(root, root);
  return root;
}

}  // namespace Quenlor
