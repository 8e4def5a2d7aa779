// A read-only view of one file's bytes: a loose file, a stored archive entry, or the temporary
// file in memory (or, under a file-size limit, the heap block) a deflated entry was unpacked
// into. It is the data holder of every resource.
#pragma once
#include <cstdint>
#include <string>

#include "platform/files.h"

class CVFS;

class CVFSFile {
 public:
  CVFSFile();
  ~CVFSFile();
  CVFSFile(const CVFSFile&) = delete;
  CVFSFile& operator=(const CVFSFile&) = delete;

  // Maps [offset, offset + length) of the file read-only (from the page it starts in); a
  // length of 0 means the file's whole size. A system failure, an empty file included, throws
  // "Failed to create file mapping" (code errno, operation "CVFS::GetFile"); a part that lies
  // outside the file answers false, and says so in `problem` for the caller, who knows which
  // file it is, to log.
  bool Map(plat::FileHandle file, unsigned offset, unsigned length, std::string* problem = nullptr);
  // The whole file: small files are read into memory of the view's own (cheaper than a map
  // for them), larger ones mapped as Map does. Failures as Map's.
  bool Load(plat::FileHandle file);
  // Takes over the view of the temporary file DecodeToTemporaryFile filled; `temporary` is left
  // empty.
  void TakeTemporary(CVFSFile& temporary);

  // Data pointer (null when nothing is mapped) and size.
  unsigned GetData(const void*& data) const;
  bool IsMapped() const { return m_pvData != nullptr; }
  bool IsTemporary() const { return m_bTemporary; }
  const std::string& GetPath() const { return m_strPath; }

  // Unmaps the view; the temporary file of a temporary view goes with its map.
  void Release();

 private:
  friend class CVFS;

  std::string m_strPath;
  plat::FileHandle m_hTempFile;
  uint64_t m_nMapped;  // length of the mapping
  const void* m_pvData;  // the mapping's start
  unsigned m_nSize;
  unsigned m_nOffset;  // of the data in the mapping
  bool m_bTemporary;
  bool m_bOwnMemory;  // m_pvData was allocated here, not mapped
};
