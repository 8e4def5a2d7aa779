// A private temporary folder, removed with everything in it when the object dies.
#pragma once
#include <string>

namespace testsupport {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return m_path; }
  std::string file(const std::string& name) const { return m_path + "/" + name; }

  // Writes a file below the folder, creating its parent folders.
  void write(const std::string& relative, const std::string& bytes) const;

 private:
  std::string m_path;
};

std::string ReadFile(const std::string& path);

}  // namespace testsupport
