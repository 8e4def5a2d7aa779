// Any bytes as an image list (".ifl"): the parser answers a rate the game can show and names
// without blanks, and the list loads as a texture on the fake device with one frame per name, or
// stops with the engine's exception at a missing or undecodable frame; never a crash, a hang or a
// leak.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dds_writer.h"
#include "fuzz_data_folder.h"
#include "fuzz_engine.h"
#include "quenlor_exception.h"
#include "quenlor_texture.h"
#include "quenlor_texturemanager.h"

namespace {

const char* const kList = "list.ifl";

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// The frames the seeds name: three pictures of different sizes and one that does not decode.
const fuzzsupport::DataFolder& SetUp() {
  return fuzzsupport::StartEngineWithData("fuzz_ifl", [](const fuzzsupport::DataFolder& folder) {
    const unsigned sides[3] = {4, 8, 16};
    const char* names[3] = {"a.dds", "b.dds", "c.dds"};
    for (int i = 0; i < 3; ++i) {
      std::vector<uint32_t> argb(sides[i] * sides[i], 0xFF102030u * static_cast<uint32_t>(i + 1));
      const std::vector<uint8_t> dds = ddswriter::MakeDds(argb, sides[i], sides[i], plat::FMT_A8R8G8B8, 1);
      folder.Write(names[i], std::string(dds.begin(), dds.end()));
    }
    folder.Write("broken.png", "not a picture");
    folder.Write(kList, "a.dds");
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::DataFolder& folder = SetUp();
  const Quenlor::CImageList list = Quenlor::ParseImageList(reinterpret_cast<const char*>(data), size);
  Check(list.fps >= static_cast<float>(Quenlor::kMinImageListFps) && list.fps <= Quenlor::kMaxImageListFps);
  for (const std::string& name : list.frames) {
    Check(!name.empty());
    for (char c : name) Check(c != ' ' && c != '\n' && c != '\r' && c != '\t');
  }

  folder.Write(kList, std::string(reinterpret_cast<const char*>(data), size));
  Quenlor::CTextureManager& manager = Quenlor::CTextureManager::Instance();
  try {
    Quenlor::CTextureInstance instance = manager.LoadTexture(kList, 0, 0, -1, plat::FMT_UNKNOWN);
    Quenlor::CTexture* texture = instance.GetTexture();
    Check(texture != nullptr);
    Check(texture->GetFrameCount() == list.frames.size());
    Check(texture->GetFPS() == list.fps);
    instance.AdvanceTime(1.25f);
    Check((instance.GetCurrentFrame() != nullptr) == !list.frames.empty());
  } catch (const Quenlor::Exception&) {
  }
  manager.DeleteTexture(kList);
  fuzzsupport::FakeSystem().ClearRecord();
  return 0;
}
