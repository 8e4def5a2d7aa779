// Any bytes: the first selects the reader (even: scene-graph XML, odd: a level scene file), the
// rest is the file. The scene-graph reader answers a tree or null, the scene-file reader a
// scene or the engine's exception; never a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "World/sceneman.h"
#include "fuzz_data_folder.h"
#include "fuzz_engine.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_exception.h"
#include "quenlor_log.h"
#include "quenlor_node.h"
#include "quenlor_object.h"
#include "quenlor_resourcemanager.h"
#include "quenlor_root.h"
#include "scene_fuzz_models.h"

namespace {

// The engine over the shared fake, once, and a data folder with the two models.
const fuzzsupport::DataFolder& SetUpEngine() {
  return fuzzsupport::StartEngineWithData("fuzz_scene", [](const fuzzsupport::DataFolder& folder) {
    folder.Write("turtle_path01.object", scenefuzz::PathModel());
    folder.Write("plant_004.object", scenefuzz::PlantModel());
    folder.Write("scene.xml", "<root/>");
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  SetUpEngine().Write("scene.xml", std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  if (data[0] % 2 == 0) {
    std::unique_ptr<Quenlor::CNode> tree(Quenlor::CObjectManager::Instance().LoadScene("scene.xml"));
    if (tree) tree->ProcessTree(Quenlor::CNode::PROCESS_ALL);
  } else {
    try {
      CSceneManager::getSingleton().reloadScene("scene.xml");
    } catch (const Quenlor::Exception&) {
    }
    CSceneManager::getSingleton().unloadScene();
  }
  // Names read from the input would pile up in the cache.
  Quenlor::CObjectManager::Instance().Clear();
  fuzzsupport::FakeSystem().ClearRecord();
  return 0;
}
