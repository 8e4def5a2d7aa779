// Writes archives the virtual file system reads: the packer's library, also used by tests and
// the fuzz seed maker to build sound and broken archives field by field.
//
// Layout: "VaskVFS\0", the 32-bit table offset, entry data, then the table: its 32-bit unpacked
// length and a raw deflate stream of the 32-bit entry count and 64-byte entries (52-byte name,
// stored size, data offset, filter id, 3 padding bytes). All integers little-endian.
#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vaskpack {

enum class Packing { Auto, Store, Deflate };

const size_t kNameField = 52;
const size_t kMaxNameLength = kNameField - 1;

// Raw deflate as the reader's filter expects: level 9, window bits -15, memory level 9.
std::string Deflate(const std::string& bytes);
// A deflated entry's stored bytes: the 32-bit unpacked size, then the stream.
std::string DeflatedEntry(const std::string& content);

struct TableEntry {
  std::string name;  // copied into the 52-byte field and NUL-padded; 52 bytes leave no NUL
  uint32_t storedSize = 0;
  uint32_t offset = 0;
  uint8_t filter = 0;
  uint8_t padding[3] = {0, 0, 0};
};

// Every field of one archive. Bytes() writes the fields as set; the optional ones default to
// the values that make a sound archive.
struct ArchiveImage {
  std::string signature = std::string("VaskVFS\0", 8);
  std::string data;  // entry bytes, written from offset 12
  std::vector<TableEntry> entries;
  std::optional<uint32_t> tableOffset;     // default 12 + data size
  std::optional<uint32_t> tableLength;     // L; default the unpacked table's size
  std::optional<uint32_t> count;           // N; default the number of entries
  std::optional<std::string> packedTable;  // the bytes after L; default the deflated table

  std::string UnpackedTable() const;
  std::string Bytes() const;
};

// Appends files to an image. Errors throw std::runtime_error with a message for the user.
class ArchiveBuilder {
 public:
  // Stores or deflates the content (Auto deflates when that is smaller). The name must be 1 to
  // 51 bytes without NUL or "/".
  TableEntry& Add(const std::string& name, const std::string& content,
                  Packing packing = Packing::Auto);
  ArchiveImage& Image() { return m_Image; }

 private:
  ArchiveImage m_Image;
};

// Every visible file below `folder`, as the reader's loose scan walks it: entries sorted by
// name, folders entered at once, hidden names (leading ".") skipped, links to folders not
// entered. Two names equal ignoring ASCII case, or a name over 51 bytes, are errors.
ArchiveImage PackFolder(const std::string& folder, Packing packing);

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);

}  // namespace vaskpack
