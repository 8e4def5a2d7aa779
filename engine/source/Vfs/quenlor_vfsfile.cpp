#include "quenlor_vfsfile.h"

#include <cerrno>
#include <cinttypes>
#include <memory>
#include <utility>

#include "quenlor_exception.h"
#include "quenlor_log.h"

using namespace Quenlor;

CVFSFile::CVFSFile()
    : m_hTempFile(plat::kInvalidFile), m_nMapped(0), m_pvData(nullptr), m_nSize(0),
      m_nOffset(0), m_bTemporary(false), m_bOwnMemory(false) {}

CVFSFile::~CVFSFile() {
  Release();
  // A temporary file handed over for mapping but never mapped.
  plat::CloseFile(m_hTempFile);
}

bool CVFSFile::Map(plat::FileHandle file, unsigned offset, unsigned length, std::string* problem) {
  Release();
  uint64_t fileSize = 0;
  int error = 0;
  if (!plat::GetFileSize(file, fileSize, error))
    QUENLOR_EXCEPT(static_cast<uint32_t>(error), "Failed to create file mapping", "CVFS::GetFile");
  // The system refuses zero-length maps.
  if (fileSize == 0) QUENLOR_EXCEPT(static_cast<uint32_t>(EINVAL), "Failed to create file mapping", "CVFS::GetFile");

  uint64_t size = length == 0 ? fileSize : length;
  // Sizes are 32-bit; a part outside the file would be read past the end of the map.
  if (size > UINT32_MAX || static_cast<uint64_t>(offset) + size > fileSize) {
    std::string text;
    if (problem)
      *problem = FormatString(text, "at %u of %" PRIu64 " bytes does not fit the file of %" PRIu64 " bytes", offset,
                              size, fileSize);
    return false;
  }
  // Only the part's own pages, all read in at once: the caller reads them all.
  const uint64_t start = offset - offset % plat::PageSize();
  const uint64_t mapped = offset + (size ? size : 1) - start;
  const void* view = plat::MapFilePartRead(file, start, mapped, error);
  if (!view) QUENLOR_EXCEPT(static_cast<uint32_t>(error), "Failed to create file mapping", "CVFS::GetFile");
  m_pvData = view;
  m_nMapped = mapped;
  m_nOffset = static_cast<unsigned>(offset - start);
  m_nSize = static_cast<unsigned>(size);
  return true;
}

bool CVFSFile::Load(plat::FileHandle file) {
  // Up to this size a read costs less than setting up and tearing down a map.
  const uint64_t kReadLimit = 1u << 20;
  uint64_t fileSize = 0;
  int error = 0;
  if (!plat::GetFileSize(file, fileSize, error))
    QUENLOR_EXCEPT(static_cast<uint32_t>(error), "Failed to create file mapping", "CVFS::GetFile");
  if (fileSize == 0 || fileSize > kReadLimit) return Map(file, 0, 0);
  Release();
  std::unique_ptr<unsigned char[]> bytes(new unsigned char[fileSize]);
  size_t done = 0;
  while (done < fileSize) {
    const long got = plat::ReadFile(file, bytes.get() + done, static_cast<size_t>(fileSize - done), error);
    if (got < 0) QUENLOR_EXCEPT(static_cast<uint32_t>(error), "Failed to create file mapping", "CVFS::GetFile");
    if (got == 0) break;  // shorter than it was a moment ago
    done += static_cast<size_t>(got);
  }
  if (done == 0) QUENLOR_EXCEPT(static_cast<uint32_t>(EINVAL), "Failed to create file mapping", "CVFS::GetFile");
  m_pvData = bytes.release();
  m_bOwnMemory = true;
  m_nMapped = done;
  m_nSize = static_cast<unsigned>(done);
  m_nOffset = 0;
  return true;
}

void CVFSFile::TakeTemporary(CVFSFile& temporary) {
  Release();
  std::swap(m_strPath, temporary.m_strPath);
  std::swap(m_hTempFile, temporary.m_hTempFile);
  std::swap(m_nMapped, temporary.m_nMapped);
  std::swap(m_pvData, temporary.m_pvData);
  std::swap(m_nSize, temporary.m_nSize);
  std::swap(m_nOffset, temporary.m_nOffset);
  std::swap(m_bTemporary, temporary.m_bTemporary);
  std::swap(m_bOwnMemory, temporary.m_bOwnMemory);
}

unsigned CVFSFile::GetData(const void*& data) const {
  data = m_pvData ? static_cast<const unsigned char*>(m_pvData) + m_nOffset : nullptr;
  return m_pvData ? m_nSize : 0;
}

void CVFSFile::Release() {
  if (m_pvData && m_bOwnMemory)
    delete[] static_cast<const unsigned char*>(m_pvData);
  else if (m_pvData)
    plat::UnmapFile(m_pvData, m_nMapped);
  m_bOwnMemory = false;
  m_pvData = nullptr;
  m_nMapped = 0;
  m_nSize = 0;
  m_nOffset = 0;
  if (m_bTemporary) {
    // The file in memory lives while its map or a handle does.
    plat::CloseFile(m_hTempFile);
    m_hTempFile = plat::kInvalidFile;
    m_strPath.clear();
    m_bTemporary = false;
  }
}
