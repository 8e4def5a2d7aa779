/*
 * A singleton owning the VFS. Init opens the VFS at the given root, using an empty path when the
 * root is null, and GetFile looks up a resource's name from a search index and maps the file into
 * that resource's own CVFSFile.
 */
#include "quenlor_resourcemanager.h"

#include "quenlor_exception.h"
#include "quenlor_log.h"

namespace Quenlor {

CResourceManager& CResourceManager::Instance() {
  static CResourceManager manager;
  return manager;
}

CResourceManager::CResourceManager() = default;

CResourceManager::~CResourceManager() = default;

void CResourceManager::Init(const char* rootPath, bool recursive) {
  const char* root = rootPath ? rootPath : "";
  std::string text;
  LogWrite(LOG_INFO, FormatString(text, "VFS Init: [%s]", root));
  m_VFS.Open(root, true, recursive);
}

void CResourceManager::GetFile(CResource& resource, int searchIndex) {
  // The hook hears the name before the lookup, so misses are reported too; the atomic load lets
  // another thread change the hook.
  if (ReadHook hook = m_ReadHook.load()) hook(resource.m_strName);
  int index = searchIndex;
  std::string why;
  if (m_VFS.GetFile(index, resource.m_strName, &resource.m_Data, &why) == -1) {
    // When the lookup gives no reason, the VFS is asked why the name is missing; the exception
    // adds that reason only when it is not empty.
    if (why.empty()) why = m_VFS.WhyMissing(resource.m_strName);
    QUENLOR_EXCEPT(ERR_FILE_NOT_FOUND,
                   "Failed to get file [" + resource.m_strName + "] from VFS" + (why.empty() ? "" : ": " + why),
                   "CResourceManager::Init");
  }
}

}  // namespace Quenlor
