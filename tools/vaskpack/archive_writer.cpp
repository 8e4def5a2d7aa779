/*
 * Builds a VaskVFS archive image in memory and serialises it. ArchiveBuilder::Add appends each
 * file's stored bytes to the image data and records its name, size, offset and filter in a table
 * entry. PackFolder walks a folder tree recursively and feeds each regular, non-hidden file to one
 * builder. ArchiveImage::Bytes then lays out the signature, table offset, data, table length and
 * deflated table, using each optional field that has been set in place of its default. Every error
 * throws std::runtime_error.
 */
#include "archive_writer.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/files.h"

namespace vaskpack {

namespace {

// This is the 8-byte signature plus the 4-byte table offset, so the first entry's data sits at
// offset 12.
const size_t kHeaderSize = 12;

// Least significant byte first: 0x01020304 becomes 04 03 02 01.
void AppendLE32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Only ASCII letters are folded, and bytes above 0x7F are left unchanged.
std::string FoldAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// shown is the path relative to the root and is used only in messages. The archive keeps bare
// names, so files in subfolders are flattened. seen spans the whole tree, so equal names in
// different folders are also an error.
void Walk(const std::string& folder, const std::string& shown, Packing packing,
          ArchiveBuilder& builder, std::map<std::string, std::string>& seen) {
  std::vector<plat::FolderEntry> list;
  int error = 0;
  plat::ScanResult result = plat::ScanFolder(folder, list, error);
  if (result != plat::ScanResult::Ok)
    throw std::runtime_error("cannot read folder [" + folder + "]: " + std::strerror(error));
  for (const plat::FolderEntry& entry : list) {
    if (entry.hidden) continue;
    std::string path = folder + "/" + entry.name;
    std::string relative = shown.empty() ? entry.name : shown + "/" + entry.name;
    if (entry.isFolder) {
      Walk(path, relative, packing, builder, seen);
      continue;
    }
    // Entries that are neither folders nor files are skipped.
    if (!entry.isFile) continue;
    // Add checks the length too, but checking here puts the relative path in the message.
    if (entry.name.size() > kMaxNameLength)
      throw std::runtime_error("name of [" + relative + "] is longer than 51 bytes");
    // The reader's lookup ignores case: it could never reach the second of two such files.
    auto inserted = seen.emplace(FoldAscii(entry.name), relative);
    if (!inserted.second)
      throw std::runtime_error("[" + inserted.first->second + "] and [" + relative +
                               "] have the same name ignoring case");
    builder.Add(entry.name, ReadWholeFile(path), packing);
  }
}

}  // namespace

// Window bits -15 give raw deflate with no zlib header. The output buffer is sized from
// deflateBound plus slack so that one Z_FINISH call can complete; anything short of Z_STREAM_END
// throws.
std::string Deflate(const std::string& bytes) {
  z_stream stream{};
  if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 16, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
  stream.avail_out = static_cast<uInt>(out.size());
  int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
  return out;
}

// For example, 1000 bytes of content give E8 03 00 00 followed by the deflate stream.
std::string DeflatedEntry(const std::string& content) {
  if (content.size() > UINT32_MAX) throw std::runtime_error("file too large for an archive");
  std::string stored;
  AppendLE32(stored, static_cast<uint32_t>(content.size()));
  stored += Deflate(content);
  return stored;
}

std::string ArchiveImage::UnpackedTable() const {
  std::string table;
  // A set count is written as it is, even when it does not match the entries.
  AppendLE32(table, count ? *count : static_cast<uint32_t>(entries.size()));
  for (const TableEntry& entry : entries) {
    // Names are cut to 52 bytes and NUL-padded, and each entry comes to 52 + 4 + 4 + 1 + 3 = 64
    // bytes.
    std::string name = entry.name.substr(0, kNameField);
    name.resize(kNameField, '\0');
    table += name;
    AppendLE32(table, entry.storedSize);
    AppendLE32(table, entry.offset);
    table += static_cast<char>(entry.filter);
    table.append(reinterpret_cast<const char*>(entry.padding), sizeof(entry.padding));
  }
  return table;
}

std::string ArchiveImage::Bytes() const {
  std::string table = UnpackedTable();
  // This limit is checked even when tableOffset is set.
  if (kHeaderSize + data.size() > UINT32_MAX) throw std::runtime_error("archive too large");
  std::string out = signature;
  // By default the offset points just past the data, which is where the table length begins.
  AppendLE32(out, tableOffset ? *tableOffset : static_cast<uint32_t>(kHeaderSize + data.size()));
  out += data;
  AppendLE32(out, tableLength ? *tableLength : static_cast<uint32_t>(table.size()));
  // A set packedTable replaces the deflated table, and tableLength stays independent of it.
  out += packedTable ? *packedTable : Deflate(table);
  return out;
}

TableEntry& ArchiveBuilder::Add(const std::string& name, const std::string& content,
                                Packing packing) {
  if (name.empty() || name.size() > kMaxNameLength)
    throw std::runtime_error("name [" + name + "] must have 1 to 51 bytes");
  if (name.find('\0') != std::string::npos || name.find('/') != std::string::npos)
    throw std::runtime_error("name [" + name + "] is not a bare file name");
  if (content.size() > UINT32_MAX) throw std::runtime_error("[" + name + "] is too large");

  TableEntry entry;
  entry.name = name;
  std::string stored = content;
  if (packing != Packing::Store) {
    std::string deflated = DeflatedEntry(content);
    // Deflate always keeps the deflated bytes. Auto keeps them only when they are strictly smaller
    // including the 4-byte size prefix: a 100-byte file deflating to 60 gives 64 bytes and filter
    // 1, otherwise it is stored with filter 0.
    if (packing == Packing::Deflate || deflated.size() < content.size()) {
      stored.swap(deflated);
      entry.filter = 1;
    }
  }
  // The sum is done in 64 bits so it cannot wrap before the 4 GiB check.
  uint64_t offset = kHeaderSize + m_Image.data.size();
  if (offset + stored.size() > UINT32_MAX) throw std::runtime_error("archive would pass 4 GiB");
  entry.offset = static_cast<uint32_t>(offset);
  entry.storedSize = static_cast<uint32_t>(stored.size());
  m_Image.data += stored;
  m_Image.entries.push_back(entry);
  // The returned reference lasts only until the next Add, since the vector may reallocate.
  return m_Image.entries.back();
}

ArchiveImage PackFolder(const std::string& folder, Packing packing) {
  ArchiveBuilder builder;
  std::map<std::string, std::string> seen;
  Walk(folder, "", packing, builder, seen);
  return builder.Image();
}

// Failing to open and failing while reading give different messages, and only bad() counts as a
// read failure.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open [" + path + "]");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) throw std::runtime_error("cannot read [" + path + "]");
  return bytes.str();
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // Closing first means an error during the final flush is also caught.
  if (!out) throw std::runtime_error("cannot write [" + path + "]");
}

}  // namespace vaskpack
