// Fuzzes the archive reader: header and file table parsing, then unpacking of the entries the
// parser accepted, all over the input's bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "quenlor_filter.h"
#include "quenlor_log.h"
#include "quenlor_vfs.h"

namespace {
// Larger entries are valid inputs too, but unpacking them only slows the search down.
const uint32_t kMaxUnpack = 1u << 20;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The log would hold every rejected input's line in memory until it opens.
  Quenlor::CLog::Instance().Open("/dev/null");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<CVFSEntry> entries;
  if (!CVFS::ReadArchiveTable(data, size, "fuzz.dat", entries)) {
    Check(entries.empty());
    return 0;
  }
  Quenlor::CFilterZLib zlib;
  std::vector<unsigned char> room;
  for (const CVFSEntry& entry : entries) {
    // What the parser promises the lookup.
    Check(std::memchr(entry.name, '\0', sizeof(entry.name)) != nullptr);
    Check(static_cast<uint64_t>(entry.offset) + entry.storedSize <= size);
    Check(entry.filter == 0 || entry.filter == 1);
    if (entry.filter != 1) continue;
    Check(entry.storedSize >= 4);
    const uint8_t* stored = data + entry.offset;
    uint32_t unpacked = static_cast<uint32_t>(stored[0]) | (static_cast<uint32_t>(stored[1]) << 8) |
                        (static_cast<uint32_t>(stored[2]) << 16) |
                        (static_cast<uint32_t>(stored[3]) << 24);
    if (unpacked == 0 || unpacked > kMaxUnpack) continue;
    room.resize(unpacked);
    zlib.Decode(room.data(), unpacked, stored + 4, entry.storedSize - 4);
  }
  return 0;
}
