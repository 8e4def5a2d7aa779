// The flat name space of data files: loose files under a root folder, then the entries of the
// archive root + ".dat" beside it, each found by bare file name, case ignored (ASCII).
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/files.h"
#include "quenlor_vfsfile.h"

// One record of the archive's file table, 64 bytes on disk.
struct CVFSEntry {
  char name[52];         // NUL-terminated
  uint32_t storedSize;   // bytes at offset; a deflated entry counts its 4-byte size prefix
  uint32_t offset;       // absolute, in the archive
  uint8_t filter;        // 0 stored, 1 deflated
  uint8_t padding[3];
};
static_assert(sizeof(CVFSEntry) == 64, "archive table records are 64 bytes");

struct CVFSLooseFile {
  std::string name;  // bare file name
  std::string path;  // root path, "/", subfolders, "/", name
};

class CVFS {
 public:
  // Limits on what a hostile archive may make the reader allocate.
  static const uint32_t MAX_TABLE_LENGTH = 64u << 20;
  static const uint32_t MAX_UNPACKED_SIZE = 256u << 20;

  CVFS();
  ~CVFS();
  CVFS(const CVFS&) = delete;
  CVFS& operator=(const CVFS&) = delete;

  // Builds both tables (again, when called again) and returns archive entries + loose files.
  // Two loose files of exactly equal names throw code 0 "Duplicates [%s], [%s]".
  int Open(std::string rootPath, bool withLooseFiles, bool recursive);

  // Finds `name` from search position `index` (loose files first, then archive entries not
  // shadowed by a loose name) and maps it into `file`. Returns the position after the one
  // found, or -1 when nothing is found or it could not be mapped (logged; for an archive entry,
  // why in `why`, naming the archive). Threads may look up files at the same time, not while
  // the tables are built.
  int GetFile(int& index, const std::string& name, CVFSFile* file, std::string* why = nullptr);
  // Whether a loose file or an archive entry has that name (ASCII case ignored); nothing is read.
  bool Contains(const std::string& name) const;

  // Reads header and file table from the whole archive's bytes. False means "no archive"
  // (logged with `archivePath`, and what is wrong with it in `problem`); unusable entries are
  // dropped with a log line each, and why in `dropped` by folded name.
  static bool ReadArchiveTable(const void* data, size_t size, const std::string& archivePath,
                               std::vector<CVFSEntry>& entries, std::string* problem = nullptr,
                               std::map<std::string, std::string>* dropped = nullptr);
  // For a name that is not found: why the archive may not hold it (the archive is unusable, or
  // dropped an entry of that name), as the log said; empty otherwise.
  std::string WhyMissing(const std::string& name) const;

  const std::string& GetRootPath() const { return m_strRootPath; }
  const std::vector<CVFSEntry>& GetEntries() const { return m_Entries; }
  const std::vector<CVFSLooseFile>& GetLooseFiles() const { return m_LooseFiles; }

 private:
  void CloseArchive();
  void OpenArchive(const std::string& archivePath);
  void ProcessDirectory(const std::string& folder, bool recursive);
  void ReadFSFAT();
  void BuildIndex();
  // Unpacks a deflated entry into a fresh temporary file in memory, left mapped in `temporary`;
  // when that file cannot grow (a file-size limit), into memory of `temporary`'s own, which is
  // then not temporary. Only a failure to create the file throws; a damaged entry, or one whose size cannot be
  // allocated, is logged and answers false, with why in `why`.
  bool DecodeToTemporaryFile(const CVFSEntry& entry, CVFSFile& temporary, std::string* why);
  // An archive entry that cannot be read: an ERROR line naming the archive and the entry, the
  // same text in `why` for the lookup's caller; false.
  bool EntryUnreadable(const CVFSEntry& entry, const std::string& what, std::string* why) const;

  std::string m_strRootPath;
  std::string m_strArchivePath;
  plat::FileHandle m_hArchive;
  std::vector<CVFSEntry> m_Entries;
  std::vector<CVFSLooseFile> m_LooseFiles;
  // Every name folded to lower case, with its search positions in ascending order: loose files
  // (0 .. loose count - 1), then archive entries (loose count + entry index).
  std::unordered_map<std::string, std::vector<uint32_t>> m_Index;
  std::string m_strArchiveProblem;
  std::map<std::string, std::string> m_Dropped;
};
