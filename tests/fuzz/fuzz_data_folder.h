// A fuzz target's own data folder: made once under /tmp, removed when the run ends, with the
// files the target's inputs name and the one file each input is written into. The resource
// manager is rooted at it, so the file system knows every file from the start; an input's file
// is rewritten in place.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "fuzz_engine.h"
#include "quenlor_resourcemanager.h"

namespace fuzzsupport {

class DataFolder {
 public:
  // "/tmp/<prefix>.XXXXXX".
  explicit DataFolder(const char* prefix) : m_path(std::string("/tmp/") + prefix + ".XXXXXX") {
    if (!mkdtemp(&m_path[0])) std::abort();
  }
  ~DataFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;

  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(m_path + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
  }
  // Roots the resource manager here; the files written so far are the ones it finds.
  void Mount() const { Quenlor::CResourceManager::Instance().Init(m_path.c_str(), true); }

 private:
  std::string m_path;
};

// Once per run: the engine over the shared fake, and the folder filled by `fill`, then mounted.
// Every call answers the same folder (a fuzz program runs one target).
inline const DataFolder& StartEngineWithData(const char* prefix, void (*fill)(const DataFolder&)) {
  static const DataFolder folder(prefix);
  static bool done = [&] {
    StartEngine();
    fill(folder);
    folder.Mount();
    return true;
  }();
  (void)done;
  return folder;
}

}  // namespace fuzzsupport
