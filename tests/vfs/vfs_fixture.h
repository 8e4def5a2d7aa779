// Fixture for the file tests: a private folder holding the data root "game" and its archive
// "game.dat", TMPDIR pointed at a private "tmp" inside it, and the log records since SetUp.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archive_writer.h"
#include "quenlor_log.h"
#include "quenlor_vfs.h"
#include "temp_dir.h"

namespace vfstest {

class VfsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TMPDIR");
    if (old) m_oldTmp = old;
    m_tmp = dir.file("tmp");
    std::filesystem::create_directories(m_tmp);
    setenv("TMPDIR", m_tmp.c_str(), 1);
    std::filesystem::create_directories(root());
    m_logMark = Quenlor::CLog::Instance().GetPending().size();
  }
  void TearDown() override {
    if (m_oldTmp) setenv("TMPDIR", m_oldTmp->c_str(), 1);
    else unsetenv("TMPDIR");
  }

  std::string root() const { return dir.file("game"); }
  std::string archivePath() const { return root() + ".dat"; }
  void loose(const std::string& relative, const std::string& bytes) const {
    dir.write("game/" + relative, bytes);
  }
  void archive(const vaskpack::ArchiveImage& image) const { archiveBytes(image.Bytes()); }
  void archiveBytes(const std::string& bytes) const { dir.write("game.dat", bytes); }

  // The bytes found for `name` from position `from`, or nullopt when the lookup answers -1.
  std::optional<std::string> lookup(CVFS& vfs, const std::string& name, int from = 0,
                                    int* next = nullptr) {
    CVFSFile file;
    int index = from;
    int found = vfs.GetFile(index, name, &file);
    if (next) *next = found;
    if (found == -1) return std::nullopt;
    const void* data = nullptr;
    unsigned size = file.GetData(data);
    EXPECT_NE(data, nullptr);
    return std::string(static_cast<const char*>(data), size);
  }

  // Names of "vas*" files left in the private temporary folder.
  std::vector<std::string> vasFiles() const {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(m_tmp)) {
      std::string name = item.path().filename().string();
      if (name.rfind("vas", 0) == 0) names.push_back(name);
    }
    return names;
  }

  // True when a record at `level` logged since SetUp contains every fragment.
  bool logged(int level, const std::vector<std::string>& fragments) const {
    const auto& records = Quenlor::CLog::Instance().GetPending();
    for (size_t i = m_logMark; i < records.size(); ++i) {
      if (records[i].level != level) continue;
      bool all = true;
      for (const std::string& fragment : fragments)
        all = all && records[i].text.find(fragment) != std::string::npos;
      if (all) return true;
    }
    return false;
  }
  std::string logText() const {
    std::string text;
    const auto& records = Quenlor::CLog::Instance().GetPending();
    for (size_t i = m_logMark; i < records.size(); ++i)
      text += std::to_string(records[i].level) + ": " + records[i].text + "\n";
    return text;
  }

  testsupport::TempDir dir;

 private:
  std::optional<std::string> m_oldTmp;
  std::string m_tmp;
  size_t m_logMark = 0;
};

// Content that deflates well, and content that does not (fixed pseudo-random bytes).
inline std::string Compressible(size_t size) {
  std::string text;
  while (text.size() < size) text += "the reef is quiet at dawn; ";
  text.resize(size);
  return text;
}
inline std::string Incompressible(size_t size, uint32_t seed = 12345) {
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }
  return bytes;
}

}  // namespace vfstest
