// Any bytes as an animation pack (".ani") naming models in a small data folder: the pack loads
// into an object (empty when its first model is missing or damaged) whose instance updates, or
// stops with the engine's exception when it does not parse; never a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_data_folder.h"
#include "fuzz_engine.h"
#include "quenlor_exception.h"
#include "quenlor_node.h"
#include "quenlor_object.h"
#include "scene_fuzz_models.h"

namespace {

const char* const kPack = "pack.ani";

// The models the seeds name: an animated path, a plant, and a file that is no model.
const fuzzsupport::DataFolder& SetUp() {
  return fuzzsupport::StartEngineWithData("fuzz_ani", [](const fuzzsupport::DataFolder& folder) {
    folder.Write("turtle_path01.object", scenefuzz::PathModel());
    folder.Write("plant_004.object", scenefuzz::PlantModel());
    folder.Write("broken.object", "not a model");
    folder.Write(kPack, "<pack/>");
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUp().Write(kPack, std::string(reinterpret_cast<const char*>(data), size));
  try {
    Quenlor::CObject object(kPack);
    std::unique_ptr<Quenlor::CNode> instance(object.CreateInstance());
    if (instance) {
      instance->PlayAnimation(true, true, 1.0f);
      instance->ProcessTree(Quenlor::CNode::PROCESS_ALL);
    }
  } catch (const Quenlor::Exception&) {
  }
  fuzzsupport::FakeSystem().ClearRecord();
  return 0;
}
