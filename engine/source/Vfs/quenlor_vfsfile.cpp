#include "quenlor_vfsfile.h"

#include <cinttypes>

#include "quenlor_exception.h"
#include "quenlor_log.h"

using namespace Quenlor;

CVFSFile::CVFSFile()
    : m_hTempFile(plat::kInvalidFile), m_nMapped(0), m_pvData(nullptr), m_nSize(0),
      m_nOffset(0), m_bTemporary(false) {}

CVFSFile::~CVFSFile() {
  Release();
  // A temporary file handed over for mapping but never mapped.
  plat::CloseFile(m_hTempFile);
}

bool CVFSFile::Map(plat::FileHandle file, unsigned offset, unsigned length) {
  Release();
  uint64_t fileSize = 0;
  int error = 0;
  const void* view = plat::MapFileRead(file, fileSize, error);
  if (!view) QUENLOR_EXCEPT(static_cast<uint32_t>(error), "Failed to create file mapping", "CVFS::GetFile");

  uint64_t size = length == 0 ? fileSize : length;
  // Sizes are 32-bit; a part outside the file would be read past the end of the map.
  if (size > UINT32_MAX || static_cast<uint64_t>(offset) + size > fileSize) {
    std::string text;
    LogWrite(LOG_ERROR, FormatString(text,
                                     "VFS: part at %u of %" PRIu64 " bytes does not fit a file of %" PRIu64 " bytes",
                                     offset, size, fileSize));
    plat::UnmapFile(view, fileSize);
    return false;
  }
  m_pvData = view;
  m_nMapped = fileSize;
  m_nOffset = offset;
  m_nSize = static_cast<unsigned>(size);
  return true;
}

bool CVFSFile::MapTemporary(CVFSFile& temporary, unsigned offset, unsigned length) {
  if (!Map(temporary.m_hTempFile, offset, length)) return false;
  m_hTempFile = temporary.m_hTempFile;
  m_strPath = temporary.m_strPath;
  m_bTemporary = true;
  temporary.m_hTempFile = plat::kInvalidFile;
  temporary.m_strPath.clear();
  return true;
}

unsigned CVFSFile::GetData(const void*& data) const {
  data = m_pvData ? static_cast<const unsigned char*>(m_pvData) + m_nOffset : nullptr;
  return m_pvData ? m_nSize : 0;
}

void CVFSFile::Release() {
  if (m_pvData) plat::UnmapFile(m_pvData, m_nMapped);
  m_pvData = nullptr;
  m_nMapped = 0;
  m_nSize = 0;
  m_nOffset = 0;
  if (m_bTemporary) {
    // The file has no name left on disk: closing the last handle frees it.
    plat::CloseFile(m_hTempFile);
    m_hTempFile = plat::kInvalidFile;
    m_strPath.clear();
    m_bTemporary = false;
  }
}
