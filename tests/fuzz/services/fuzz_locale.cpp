// Fuzzes the text table: the input's bytes as "locale.xml". A table is built or the one
// exception "Incorrect locale file" comes out; nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Services/xmllocale.h"
#include "quenlor_exception.h"
#include "quenlor_log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every refused input logs a line; unopened, the log would keep them all in memory.
  Quenlor::CLog::Instance().Open("/dev/null");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    CXMLLocale locale(text.c_str());
    for (int32_t id = -1; id < 64; ++id) {
      const char* value = locale.getString(id);
      if (value) (void)std::string(value);
    }
  } catch (const Quenlor::Exception& e) {
    if (e.GetDetails() != "Incorrect locale file") __builtin_trap();
  }
  return 0;
}
