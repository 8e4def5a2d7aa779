// Any bytes as an animation pack (".ani") naming models in a small data folder: the pack loads
// into an object (empty when its first model is missing or damaged) whose instance updates, or
// stops with the engine's exception when it does not parse; never a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "fuzz_engine.h"
#include "quenlor_exception.h"
#include "quenlor_node.h"
#include "quenlor_object.h"
#include "quenlor_resourcemanager.h"
#include "scene_fuzz_models.h"

namespace {

std::string g_dir;
const char* const kPack = "pack.ani";

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The models the seeds name: an animated path, a plant, and a file that is no model.
void SetUp() {
  static bool done = [] {
    fuzzsupport::StartEngine();
    char folder[] = "/tmp/fuzz_ani.XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    g_dir = folder;
    std::atexit([] { std::filesystem::remove_all(g_dir); });
    WriteFile(g_dir + "/turtle_path01.object", scenefuzz::PathModel());
    WriteFile(g_dir + "/plant_004.object", scenefuzz::PlantModel());
    WriteFile(g_dir + "/broken.object", "not a model");
    WriteFile(g_dir + "/" + kPack, "<pack/>");  // known to the file system from now on; rewritten in place
    Quenlor::CResourceManager::Instance().Init(g_dir.c_str(), true);
    return true;
  }();
  (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUp();
  WriteFile(g_dir + "/" + kPack, std::string(reinterpret_cast<const char*>(data), size));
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
