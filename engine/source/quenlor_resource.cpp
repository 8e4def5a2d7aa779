/*
 * Wraps a CVFSFile that the resource manager fills in. Load asks the manager for the file, while
 * Unload and the destructor release it. GetData and GetSize both read through CVFSFile::GetData,
 * whose return value is the size.
 */
#include "quenlor_resource.h"

#include "quenlor_assert.h"
#include "quenlor_resourcemanager.h"

namespace Quenlor {

CResource::CResource(const std::string& name) : m_strName(name) {}

CResource::~CResource() { m_Data.Release(); }

void CResource::Load() {
  QUENLOR_ASSERT((m_strName.length()) && ("m_strName == 0"));
  CResourceManager::Instance().GetFile(*this, 0);
}

void CResource::Unload() { m_Data.Release(); }

void CResource::Acquire() { Load(); }

void CResource::Release() { Unload(); }

const void* CResource::GetData() const {
  const void* data = nullptr;
  m_Data.GetData(data);
  return data;
}

unsigned CResource::GetSize() const {
  const void* data = nullptr;
  return m_Data.GetData(data);
}

}  // namespace Quenlor
