// A named, read-only view of one data file's bytes, found by bare file name (case ignored)
// through the resource manager. Construct with the name, Acquire, read, let it go.
#pragma once
#include <string>

#include "quenlor_vfsfile.h"

namespace Quenlor {

class CResource {
 public:
  explicit CResource(const std::string& name);
  virtual ~CResource();
  CResource(const CResource&) = delete;
  CResource& operator=(const CResource&) = delete;

  // The name must not be empty (assertion); a missing file throws code 4.
  virtual void Load();
  // Releases the view; a decoded temporary file goes with it.
  virtual void Unload();
  virtual void Acquire();
  virtual void Release();

  // First byte (null when not loaded) and size (0 when not loaded); not NUL-terminated.
  const void* GetData() const;
  unsigned GetSize() const;
  const std::string& GetName() const { return m_strName; }

 protected:
  friend class CResourceManager;
  CVFSFile m_Data;
  std::string m_strName;
};

}  // namespace Quenlor
