/*
 * Shared helpers for the demo data tests. They give paths into the source tree and the build
 * output, taken from compile-time definitions, and read whole files. They also parse the art
 * recipes and the manifest, and open the built game folder through CVFS as a Layout. ReadManifest
 * and AllRecipes report bad input as failures of the running test instead of returning an error,
 * so they must be called from inside a test body. Layout opens its CVFS once in its constructor,
 * and Has is just Read with the bytes thrown away.
 */
#include "demo_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace demotest {

namespace {

// Trims spaces, tabs and carriage returns at both ends, so lines with Windows endings compare
// equal. An all-blank string returns "" before the substr arithmetic can meet npos; " a b\r" gives
// start 1, end 3, "a b".
std::string Trim(const std::string& text) {
  const size_t start = text.find_first_not_of(" \t\r");
  if (start == std::string::npos) return "";
  const size_t end = text.find_last_not_of(" \t\r");
  return text.substr(start, end - start + 1);
}

}  // namespace

std::string SourceDir() { return QUENLOR_DEMO_SOURCE; }
std::string GameDir() { return std::string(QUENLOR_DEMO_BIN) + "/game"; }
std::string ArchivePath() { return std::string(QUENLOR_DEMO_BIN) + "/game.dat"; }

std::string Lower(std::string text) {
  // The lambda takes unsigned char so bytes above 127 never reach std::tolower as negative values.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A file that cannot be opened yields an empty string rather than an error; callers see that as an
// empty text.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<artgen::Recipe> AllRecipes() {
  std::vector<artgen::Recipe> recipes;
  // The eight recipe files are appended into one vector in this order; a parse failure marks the
  // test but the later files are still read.
  for (const char* file : {"board", "bonus", "comics", "dialogs", "minigame", "panel", "scenes", "screens"}) {
    const std::string path = SourceDir() + "/art/" + file + ".txt";
    std::string error;
    EXPECT_TRUE(artgen::ParseRecipes(ReadWholeFile(path), path, recipes, error)) << error;
  }
  return recipes;
}

std::vector<ManifestEntry> ReadManifest() {
  std::vector<ManifestEntry> entries;
  std::istringstream lines(ReadWholeFile(SourceDir() + "/manifest.txt"));
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    // Skipped blank and '#' lines are still counted, so number stays the real line of manifest.txt
    // in every message.
    if (Trim(line).empty() || Trim(line)[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream parts(line);
    std::string part;
    while (std::getline(parts, part, '|')) fields.push_back(Trim(part));
    if (fields.size() != 4 || fields[0].empty()) {
      ADD_FAILURE() << "manifest.txt:" << number << ": expected name | reader | source | place";
      continue;
    }
    ManifestEntry entry{fields[0], fields[1], fields[2], fields[3], number};
    const bool knownSource = entry.source == "text" || entry.source == "art" || entry.source == "sound" ||
                             entry.source == "gui" || entry.source == "font" || entry.source == "model";
    const bool knownPlace = entry.place == "loose" || entry.place == "packed" || entry.place == "pending";
    // An unknown source or place only marks the test; the entry is still kept so later checks can
    // name it.
    EXPECT_TRUE(knownSource && knownPlace) << "manifest.txt:" << number << ": " << line;
    entries.push_back(entry);
  }
  // More than 100 entries guards against an empty or unreadable manifest passing every per-entry
  // check.
  EXPECT_GT(entries.size(), 100u);
  return entries;
}

bool IsBuiltHere(const ManifestEntry& entry) {
  // Pending entries are never expected on disk; GUI skin and font entries count only when the
  // build was configured with QUENLOR_DEMO_WITH_GUI nonzero.
  if (entry.place == "pending") return false;
  if (entry.source == "gui" || entry.source == "font") return QUENLOR_DEMO_WITH_GUI != 0;
  return true;
}

Layout::Layout() : m_vfs(new CVFS) { m_vfs->Open(GameDir(), true, true); }

bool Layout::Has(const std::string& name) {
  bool found = false;
  // Has reads the whole file just to learn whether it exists.
  Read(name, &found);
  return found;
}

std::string Layout::Read(const std::string& name, bool* found) {
  int index = 0;
  CVFSFile file;
  // GetFile reports success with a non-negative result; index is a scratch argument that starts at
  // 0 on every call.
  const bool ok = m_vfs->GetFile(index, name, &file) >= 0;
  if (found) *found = ok;
  // A missing file and an empty file both give ""; only found tells them apart.
  if (!ok) return {};
  const void* data = nullptr;
  const unsigned size = file.GetData(data);
  // The bytes are copied into the string, so the result outlives the CVFSFile that goes out of
  // scope here.
  return std::string(static_cast<const char*>(data), size);
}

}  // namespace demotest
