// The singleton that owns the virtual file system and resolves resource names to bytes.
#pragma once
#include <atomic>
#include <string>

#include "quenlor_resource.h"
#include "quenlor_vfs.h"

namespace Quenlor {

class CResourceManager {
 public:
  static CResourceManager& Instance();
  virtual ~CResourceManager();

  // Logs "VFS Init: [root]" and builds the file tables of the root folder and its archive
  // (again, when called again). Duplicate loose names throw.
  void Init(const char* rootPath, bool recursive);
  // Maps the resource's file into it, searching from `searchIndex`; a miss throws code 4
  // "Failed to get file [name] from VFS".
  void GetFile(CResource& resource, int searchIndex);
  // The tables, for listing names.
  const CVFS& GetVFS() const { return m_VFS; }

  // Told the name of every file asked for, found or not, from any thread; null for none. For
  // tests that need to know what a run read.
  using ReadHook = void (*)(const std::string& name);
  void SetReadHook(ReadHook hook) { m_ReadHook = hook; }

 private:
  CResourceManager();
  CResourceManager(const CResourceManager&) = delete;
  CResourceManager& operator=(const CResourceManager&) = delete;

  CVFS m_VFS;
  std::atomic<ReadHook> m_ReadHook{nullptr};
};

}  // namespace Quenlor
