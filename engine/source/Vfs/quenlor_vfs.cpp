/*
 * Builds one name index over the loose files under a root folder and the entries of the archive
 * root + ".dat". Lookups are served by mapping a loose file, mapping a stored range of the
 * archive, or unpacking a deflated entry into a memory file or the heap. Open resets all state,
 * reads the archive table, scans folders, rejects duplicate loose names and indexes loose files
 * first, archive entries after them. GetFile resumes a search from a given position and answers
 * the position after its match, so repeated calls walk the namesakes in order. Reasons for misses
 * are kept for WhyMissing.
 */
#include "quenlor_vfs.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "quenlor_assert.h"
#include "quenlor_exception.h"
#include "quenlor_filter.h"
#include "quenlor_log.h"

using namespace Quenlor;

namespace {

// The first 8 bytes of an archive; the table offset follows at byte 8, making up the 12-byte
// header.
const char kSignature[8] = {'V', 'a', 's', 'k', 'V', 'F', 'S', '\0'};
const size_t kHeaderSize = 12;
// Each table record holds the name first, the stored size at byte 52, the offset at 56, the filter
// id at 60 and padding from 61.
const size_t kEntrySize = 64;

// Little-endian whatever the host: bytes 01 02 03 04 give 0x04030201.
uint32_t ReadLE32(const unsigned char* bytes) {
  return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
         (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// The shipped names are ASCII; folding only A-Z keeps the result independent of the locale.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Fold(const std::string& text) {
  std::string folded(text);
  std::transform(folded.begin(), folded.end(), folded.begin(), FoldAscii);
  return folded;
}

void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf only measures the text and uses up args, so the copy feeds the second
  // pass.
  va_copy(again, args);
  int needed = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(needed > 0 ? static_cast<size_t>(needed) + 1 : 1, '\0');
  std::vsnprintf(&text[0], text.size(), format, again);
  va_end(again);
  // Drops the terminator that vsnprintf wrote. A formatting error (negative needed) leaves an
  // empty message.
  text.resize(needed > 0 ? static_cast<size_t>(needed) : 0);
  LogWrite(LOG_ERROR, text);
}

// Logs a failure the way a lookup reports it: by building the exception without throwing it.
void LogLookupFailure(int error, const char* details) {
  Exception logged(static_cast<uint32_t>(error), details, "CVFS::GetFile", __FILE__, __LINE__);
  (void)logged;
}

}  // namespace

CVFS::CVFS() : m_hArchive(plat::kInvalidFile) {}

CVFS::~CVFS() { CloseArchive(); }

void CVFS::CloseArchive() {
  plat::CloseFile(m_hArchive);
  m_hArchive = plat::kInvalidFile;
}

int CVFS::Open(std::string rootPath, bool withLooseFiles, bool recursive) {
  // Every list and reason is reset first, so a reopen never mixes old entries into the new index.
  CloseArchive();
  m_Entries.clear();
  m_LooseFiles.clear();
  m_Index.clear();
  m_strArchiveProblem.clear();
  m_Dropped.clear();

  // One trailing separator is removed, so "data/" and "data" both look for "data.dat".
  if (!rootPath.empty() && (rootPath.back() == '/' || rootPath.back() == '\\')) rootPath.pop_back();
  m_strRootPath = rootPath;

  OpenArchive(m_strRootPath + ".dat");
  if (withLooseFiles) {
    // Loose files are gathered after the archive is read. ReadFSFAT then throws on the first
    // duplicate loose name.
    ProcessDirectory(m_strRootPath, recursive);
    ReadFSFAT();
  }
  BuildIndex();
  // Archive entries and loose files are counted alike, each namesake once.
  return static_cast<int>(m_Entries.size() + m_LooseFiles.size());
}

void CVFS::OpenArchive(const std::string& archivePath) {
  m_strArchivePath = archivePath;
  int error = 0;
  plat::FileHandle file = plat::OpenFileRead(archivePath, error);
  // A missing archive leaves no handle and no entries. Any other open error becomes the reason
  // that later misses report.
  if (file == plat::kInvalidFile) {
    // No archive beside the folder is the normal case of a development tree.
    if (error != ENOENT) {
      m_strArchiveProblem = "archive [" + archivePath + "] cannot be opened, error " + std::to_string(error);
      LogError("VFS: %s", m_strArchiveProblem.c_str());
    }
    return;
  }
  uint64_t size = 0;
  const void* view = plat::MapFileRead(file, size, error);
  bool usable;
  if (view) {
    usable = ReadArchiveTable(view, static_cast<size_t>(size), archivePath, m_Entries, &m_strArchiveProblem, &m_Dropped);
    plat::UnmapFile(view, size);
  } else if (size == 0) {
    usable = ReadArchiveTable(nullptr, 0, archivePath, m_Entries, &m_strArchiveProblem, &m_Dropped);
  } else {
    m_strArchiveProblem = "archive [" + archivePath + "] cannot be mapped, error " + std::to_string(error);
    LogError("VFS: %s", m_strArchiveProblem.c_str());
    usable = false;
  }
  // Entries read before a failure are discarded, so an unusable archive contributes nothing. The
  // handle is kept only on success, because stored entries are later mapped from it.
  if (!usable) {
    m_Entries.clear();
    plat::CloseFile(file);
    return;
  }
  m_hArchive = file;
}

bool CVFS::ReadArchiveTable(const void* data, size_t size, const std::string& archivePath,
                            std::vector<CVFSEntry>& entries, std::string* problem,
                            std::map<std::string, std::string>* dropped) {
  entries.clear();
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  // The archive cannot be used: said in the log and kept for the lookups that miss.
  auto unusable = [&](const std::string& what) {
    const std::string text = "archive [" + archivePath + "]" + what;
    LogError("VFS: %s", text.c_str());
    if (problem) *problem = text;
    return false;
  };
  if (size < kHeaderSize) return unusable(" is shorter than its header (" + std::to_string(size) + " bytes)");
  // A file without the signature gets only an info message, not an error.
  if (std::memcmp(bytes, kSignature, sizeof(kSignature)) != 0) {
    LogWrite(LOG_INFO, "VFS: [" + archivePath + "] is not an archive, ignored");
    if (problem) *problem = "[" + archivePath + "] is not an archive";
    return false;
  }
  // The 4-byte table length must fit after the offset: a 100-byte archive allows offsets 12 to 96.
  uint32_t tableOffset = ReadLE32(bytes + 8);
  // The table starts with its 32-bit length, after the header.
  if (tableOffset < kHeaderSize || static_cast<uint64_t>(tableOffset) + 4 > size)
    return unusable(": file table offset " + std::to_string(tableOffset) + " does not fit the archive (" +
                    std::to_string(size) + " bytes)");
  uint32_t tableLength = ReadLE32(bytes + tableOffset);
  // MAX_TABLE_LENGTH bounds the allocation below before any table data is trusted.
  if (tableLength < 4 || tableLength > MAX_TABLE_LENGTH)
    return unusable(": file table length " + std::to_string(tableLength) + " is out of range");
  // The packed table runs to the end of the file; its length is clamped to 32 bits for the
  // decoder.
  size_t packedLength = size - tableOffset - 4;
  unsigned packed = packedLength > UINT32_MAX ? UINT32_MAX : static_cast<unsigned>(packedLength);
  std::unique_ptr<unsigned char[]> table(new unsigned char[tableLength]);
  CFilterZLib zlib;
  // Decode demands exactly tableLength bytes, so a table that unpacks shorter or longer counts as
  // damaged.
  if (!zlib.Decode(table.get(), tableLength, bytes + tableOffset + 4, packed))
    return unusable(": file table is damaged");
  uint32_t count = ReadLE32(table.get());
  // A 644-byte table holds 4 + 10 * 64, so at most 10 entries. The 64-bit product keeps a huge
  // count from wrapping past the check.
  if (4 + static_cast<uint64_t>(count) * kEntrySize > tableLength)
    return unusable(": file table of " + std::to_string(tableLength) + " bytes cannot hold " +
                    std::to_string(count) + " entries");

  entries.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const unsigned char* record = table.get() + 4 + static_cast<size_t>(i) * kEntrySize;
    CVFSEntry entry;
    std::memcpy(entry.name, record, sizeof(entry.name));
    entry.storedSize = ReadLE32(record + 52);
    entry.offset = ReadLE32(record + 56);
    entry.filter = record[60];
    std::memcpy(entry.padding, record + 61, sizeof(entry.padding));

    // The checks run in this order. A failing entry is dropped alone, and the rest of the table is
    // still used.
    const char* fault = nullptr;
    if (!std::memchr(entry.name, '\0', sizeof(entry.name)))
      fault = "its name has no end";
    else if (static_cast<uint64_t>(entry.offset) + entry.storedSize > size)
      fault = "its data lies beyond the end of the archive";
    else if (entry.filter != 0 && entry.filter != CFilterZLib::ID)
      fault = "its filter id is unknown";
    else if (entry.filter == CFilterZLib::ID && entry.storedSize < 4)
      fault = "it is deflated but shorter than its size prefix";
    if (fault) {
      LogError("VFS: archive [%s]: entry %u dropped: %s", archivePath.c_str(), i, fault);
      // An unterminated name cannot serve as a key, so only drops with a usable name are
      // remembered for WhyMissing.
      if (dropped && std::memchr(entry.name, '\0', sizeof(entry.name)))
        (*dropped)[Fold(entry.name)] = "archive [" + archivePath + "]: its entry was dropped: " + fault;
      continue;
    }
    entries.push_back(entry);
  }
  return true;
}

void CVFS::ProcessDirectory(const std::string& folder, bool recursive) {
  std::vector<plat::FolderEntry> list;
  int error = 0;
  plat::ScanResult result = plat::ScanFolder(folder, list, error);
  // A folder that cannot be opened is skipped silently; a listing that fails partway throws.
  if (result == plat::ScanResult::CannotOpen) return;
  if (result == plat::ScanResult::ReadFailed)
    QUENLOR_EXCEPT(static_cast<uint32_t>(error), "Failed to call FindNextFile",
                   "CVFSPacker::ProcessDirectory");
  for (const plat::FolderEntry& entry : list) {
    // Hidden entries are skipped, both files and folders.
    if (entry.hidden) continue;
    std::string path = folder + "/" + entry.name;
    if (entry.isFile) {
      // Only the bare file name is indexed, so files in different subfolders share one namespace.
      m_LooseFiles.push_back(CVFSLooseFile{entry.name, path});
    } else if (entry.isFolder && recursive) {
      ProcessDirectory(path, recursive);
    }
  }
}

void CVFS::ReadFSFAT() {
  // The first record that has a namesake, paired with its next namesake: the same pair a
  // comparison of every pair in order finds first, without its quadratic cost.
  std::map<std::string, size_t> counts;
  for (const CVFSLooseFile& loose : m_LooseFiles) ++counts[loose.name];
  for (size_t i = 0; i < m_LooseFiles.size(); ++i) {
    // Names seen once skip the inner scan.
    if (counts[m_LooseFiles[i].name] < 2) continue;
    for (size_t j = i + 1; j < m_LooseFiles.size(); ++j) {
      if (m_LooseFiles[j].name != m_LooseFiles[i].name) continue;
      std::string details;
      FormatString(details, "Duplicates [%s], [%s]", m_LooseFiles[i].path.c_str(),
                   m_LooseFiles[j].path.c_str());
      QUENLOR_EXCEPT(ERR_GENERAL, details, "CVFS::ReadFSFAT()");
    }
  }
}

void CVFS::BuildIndex() {
  m_Index.reserve(m_LooseFiles.size() + m_Entries.size());
  uint32_t position = 0;
  // Loose files take positions from 0 and archive entries follow, so each name's list is
  // ascending, as GetFile's lower_bound needs. Two loose files and three entries give the entries
  // positions 2, 3 and 4.
  for (const CVFSLooseFile& loose : m_LooseFiles) m_Index[Fold(loose.name)].push_back(position++);
  for (const CVFSEntry& entry : m_Entries) m_Index[Fold(entry.name)].push_back(position++);
}

// A-Z are folded, so "Tex.DDS" finds "tex.dds".
bool CVFS::Contains(const std::string& name) const { return m_Index.count(Fold(name)) > 0; }

std::string CVFS::WhyMissing(const std::string& name) const {
  if (Contains(name)) return std::string();
  auto dropped = m_Dropped.find(Fold(name));
  // A name dropped from the table gets its own reason. Otherwise the archive's problem is given,
  // which is empty when the archive was fine or absent.
  return dropped != m_Dropped.end() ? dropped->second : m_strArchiveProblem;
}

bool CVFS::EntryUnreadable(const CVFSEntry& entry, const std::string& what, std::string* why) const {
  const std::string text = "archive [" + m_strArchivePath + "]: entry [" + entry.name + "] " + what;
  LogWrite(LOG_ERROR, "VFS: " + text);
  if (why) *why = text;
  return false;
}

int CVFS::GetFile(int& index, const std::string& name, CVFSFile* file, std::string* why) {
  // index is the position to resume from; 0 starts at the first namesake.
  if (!file || index < 0) return -1;
  const size_t looseCount = m_LooseFiles.size();
  const size_t start = static_cast<size_t>(index);

  auto found = m_Index.find(Fold(name));
  if (found == m_Index.end()) return -1;
  const std::vector<uint32_t>& positions = found->second;
  // The first namesake at or after index: with positions {1, 4} and index 2 it is 4.
  auto next = std::lower_bound(positions.begin(), positions.end(), start);
  if (next == positions.end()) return -1;
  const size_t i = *next;

  if (i < looseCount) {
    int error = 0;
    plat::FileHandle handle = plat::OpenFileRead(m_LooseFiles[i].path, error);
    if (handle == plat::kInvalidFile) {
      LogLookupFailure(error, "Failed to open file");
      return -1;
    }
    bool mapped = false;
    try {
      mapped = file->Load(handle);
    } catch (const Exception&) {
      // Already logged by the exception itself.
    }
    // The map keeps the file alive.
    plat::CloseFile(handle);
    // Answers the position after the match, so passing it back continues with the next namesake.
    return mapped ? static_cast<int>(i + 1) : -1;
  }

  // Loose files shadow archive entries of the same name from every search position.
  if (positions.front() < looseCount) return -1;

  {
    const CVFSEntry& entry = m_Entries[i - looseCount];
    bool mapped = false;
    // Of the exceptions met here, only a failure to create the memory file reaches the caller; any
    // other ends in -1.
    try {
      if (entry.filter == 0) {
        // An empty stored entry is an empty file, which counts as not found, as a loose one does.
        if (entry.storedSize == 0) {
          LogLookupFailure(EINVAL, "Failed to create file mapping");
          return -1;
        }
        std::string problem;
        // Maps just the entry's range of the archive handle kept open since Open.
        mapped = file->Map(m_hArchive, entry.offset, entry.storedSize, &problem);
        if (!mapped) EntryUnreadable(entry, problem + " (the archive changed since it was opened)", why);
      } else {
        CVFSFile temporary;
        if (!DecodeToTemporaryFile(entry, temporary, why)) return -1;
        // The caller's file takes over the unpacked data from the temporary.
        file->TakeTemporary(temporary);
        mapped = true;
      }
    } catch (const Exception& e) {
      // Only the temporary file's creation reaches the caller.
      if (e.GetFunction() == "CVFS::DecodeToTemporaryFile") throw;
    }
    return mapped ? static_cast<int>(i + 1) : -1;
  }
}

bool CVFS::DecodeToTemporaryFile(const CVFSEntry& entry, CVFSFile& temporary, std::string* why) {
  std::unique_ptr<IFilter> filter(CreateFilterById(entry.filter));
  IFilter* iFilter = filter.get();
  // Entries with unknown filter ids were dropped when the table was read, so a filter exists for
  // every entry that gets here.
  QUENLOR_ASSERT(iFilter != 0);

  // Only the entry's own pages, checked against the archive's size now.
  CVFSFile stored;
  try {
    std::string problem;
    if (!stored.Map(m_hArchive, entry.offset, entry.storedSize, &problem))
      return EntryUnreadable(entry, problem + " (the archive changed since it was opened)", why);
  } catch (const Exception&) {
    return false;
  }
  const void* data = nullptr;
  unsigned storedSize = stored.GetData(data);
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  // The first four bytes give the unpacked size. The table reader required storedSize of at least
  // 4 for deflated entries.
  uint32_t unpacked = ReadLE32(bytes);
  // An empty unpacked file counts as not found, as an empty stored entry does.
  if (unpacked == 0) {
    LogLookupFailure(EINVAL, "Failed to create file mapping");
    return false;
  }
  // MAX_UNPACKED_SIZE bounds the memory asked for before any allocation.
  if (unpacked > MAX_UNPACKED_SIZE)
    return EntryUnreadable(entry, "claims " + std::to_string(unpacked) + " unpacked bytes, more than " +
                                      std::to_string(MAX_UNPACKED_SIZE), why);
  const std::string damaged = "is damaged: it does not unpack to " + std::to_string(unpacked) + " bytes";

  // In memory: nothing reaches the disk, and the file goes with the view's map.
  int error = 0;
  // Entry "a.txt" gives the label "vasa.txt".
  const std::string label = std::string("vas") + entry.name;
  plat::FileHandle handle = plat::CreateMemoryFile(label, error);
  if (handle == plat::kInvalidFile)
    QUENLOR_EXCEPT(static_cast<uint32_t>(error), "Failed to create temporary file",
                   "CVFS::DecodeToTemporaryFile");
  // Reserved before writing, so that a lack of memory is an error here and not a fault later.
  void* view = nullptr;
  if (plat::ResizeFile(handle, unpacked, error)) {
    view = plat::MapFileWrite(handle, unpacked, error);
  }
  if (!view) {
    // A file-size limit (ulimit -f) or a full memory file system keeps the file from growing:
    // the entry goes into memory of the view's own.
    plat::CloseFile(handle);
    LogWrite(LOG_INFO, std::string("VFS: archive entry [") + entry.name +
                           "] unpacked into the heap, its memory file cannot grow (error " + std::to_string(error) +
                           ")");
    // nothrow, so a failed allocation is answered as unreadable rather than thrown.
    std::unique_ptr<unsigned char[]> heap(new (std::nothrow) unsigned char[unpacked]);
    if (!heap) return EntryUnreadable(entry, "cannot be given " + std::to_string(unpacked) + " bytes of memory", why);
    if (!iFilter->Decode(heap.get(), unpacked, bytes + 4, storedSize - 4)) return EntryUnreadable(entry, damaged, why);
    // The heap block passes to the temporary with m_bOwnMemory set. Its path and m_bTemporary stay
    // unset.
    temporary.m_pvData = heap.release();
    temporary.m_bOwnMemory = true;
    temporary.m_nMapped = unpacked;
    temporary.m_nSize = unpacked;
    return true;
  }
  // The map holds the memory from here on.
  plat::CloseFile(handle);
  // Recorded before Decode, so after a failed decode the temporary still holds the view.
  temporary.m_strPath = "/memfd:" + label;
  temporary.m_bTemporary = true;
  temporary.m_pvData = view;
  temporary.m_nMapped = unpacked;
  if (!iFilter->Decode(view, unpacked, bytes + 4, storedSize - 4)) return EntryUnreadable(entry, damaged, why);
  // Made read-only only after decoding. A failure here is logged and the data stays usable.
  if (!plat::ProtectReadOnly(view, unpacked, error))
    LogError("VFS: cannot make archive entry [%s] read-only, error %d", entry.name, error);
  // m_nSize is set only once the decode has succeeded.
  temporary.m_nSize = unpacked;
  return true;
}
