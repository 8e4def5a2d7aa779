/*
 * Makes a fresh, uniquely named folder under the system temp directory, writes files into it by
 * relative path and removes the whole tree on destruction; ReadFile returns a whole file's bytes.
 */
#include "temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir() {
  std::string base = std::filesystem::temp_directory_path().string() + "/quenlor-test-XXXXXX";
  // mkdtemp fills in the XXXXXX in place, so the buffer becomes the real path.
  if (!mkdtemp(&base[0])) throw std::runtime_error("mkdtemp failed");
  m_path = base;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Removal errors are ignored, so destruction never throws.
  std::filesystem::remove_all(m_path, ignored);
}

void TempDir::write(const std::string& relative, const std::string& bytes) const {
  std::filesystem::path full = std::filesystem::path(m_path) / relative;
  // Parent folders are made as needed, so "game/a/b.txt" works in an empty folder.
  std::filesystem::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened yields an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace testsupport
