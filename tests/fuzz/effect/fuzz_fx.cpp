// Any text: the effect parser answers a description or a positioned error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/fx_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::fx::EffectDesc desc;
  std::string error;
  plat::fx::Parse(reinterpret_cast<const char*>(data), size, desc, error);
  return 0;
}
