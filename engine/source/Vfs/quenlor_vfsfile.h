// A read-only view of one file's bytes: a loose file, a stored archive entry, or the temporary
// file a deflated entry was unpacked into. It is the data holder of every resource.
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

  // Maps the whole file read-only and describes [offset, offset + length); a length of 0 means
  // the file's whole size. A system failure throws "Failed to create file mapping" (code errno,
  // operation "CVFS::GetFile"); a part that lies outside the file is logged and answers false.
  bool Map(plat::FileHandle file, unsigned offset, unsigned length);
  // As Map for a file that DecodeToTemporaryFile filled: takes over its handle and path and
  // marks the view temporary. On failure `temporary` keeps them.
  bool MapTemporary(CVFSFile& temporary, unsigned offset, unsigned length);

  // Data pointer (null when nothing is mapped) and size.
  unsigned GetData(const void*& data) const;
  bool IsMapped() const { return m_pvData != nullptr; }
  bool IsTemporary() const { return m_bTemporary; }
  const std::string& GetPath() const { return m_strPath; }

  // Unmaps the view; a temporary view also closes its file, which was unlinked when created.
  void Release();

 private:
  friend class CVFS;

  std::string m_strPath;
  plat::FileHandle m_hTempFile;
  uint64_t m_nMapped;  // length of the mapping, the whole file
  const void* m_pvData;
  unsigned m_nSize;
  unsigned m_nOffset;
  bool m_bTemporary;
};
