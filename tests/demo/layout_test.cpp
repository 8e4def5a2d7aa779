// The demo data set against its manifest: every file where the manifest puts it, nothing else,
// no two names that the game's case-blind lookup would confuse; and a second build of the set
// gives the same bytes.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "demo_layout.h"
#include "panel_pictures.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using demotest::Lower;
using demotest::ManifestEntry;

namespace {

std::vector<std::string> LooseNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) names.push_back(entry.path().lexically_relative(folder).string());
  return names;
}

std::vector<std::string> ArchiveNames(const std::string& path) {
  const std::string bytes = demotest::ReadWholeFile(path);
  std::vector<CVFSEntry> entries;
  EXPECT_TRUE(CVFS::ReadArchiveTable(bytes.data(), bytes.size(), path, entries)) << path;
  std::vector<std::string> names;
  for (const CVFSEntry& entry : entries) names.emplace_back(entry.name);
  return names;
}

}  // namespace

TEST(DemoLayout, TheManifestNamesEveryFileOnceAndEachNameFitsTheArchive) {
  std::map<std::string, ManifestEntry> seen;
  for (const ManifestEntry& entry : demotest::ReadManifest()) {
    auto inserted = seen.emplace(Lower(entry.name), entry);
    EXPECT_TRUE(inserted.second) << "manifest lines " << inserted.first->second.line << " and " << entry.line
                                 << " name the same file: " << entry.name;
    EXPECT_LE(entry.name.size(), 51u) << entry.name;
    EXPECT_EQ(entry.name.find_first_of("/\\"), std::string::npos) << entry.name;
  }
}

// The tests' placeholder list of the in-game panel names what the demo data must make.
TEST(DemoLayout, TheManifestHoldsEveryPanelPicture) {
  std::map<std::string, ManifestEntry> manifest;
  for (const ManifestEntry& entry : demotest::ReadManifest()) manifest.emplace(Lower(entry.name), entry);
  for (const std::string& name : testsupport::PanelFileNames()) {
    auto found = manifest.find(Lower(name));
    ASSERT_NE(found, manifest.end()) << name;
    EXPECT_NE(found->second.place, "pending") << name;
  }
}

TEST(DemoLayout, EveryFileIsWhereTheManifestSaysAndNothingElseIsThere) {
  std::map<std::string, ManifestEntry> manifest;
  for (const ManifestEntry& entry : demotest::ReadManifest())
    if (demotest::IsBuiltHere(entry)) manifest.emplace(Lower(entry.name), entry);

  std::map<std::string, std::string> found;  // folded name -> "loose" or "packed"
  for (const std::string& name : LooseNames(demotest::GameDir())) {
    EXPECT_EQ(name.find('/'), std::string::npos) << "loose files lie flat in bin/game: " << name;
    EXPECT_TRUE(found.emplace(Lower(name), "loose").second) << "twice (ignoring case): " << name;
  }
  for (const std::string& name : ArchiveNames(demotest::ArchivePath())) {
    EXPECT_LE(name.size(), 51u) << name;
    EXPECT_TRUE(found.emplace(Lower(name), "packed").second) << "twice (ignoring case): " << name;
  }

  for (const auto& item : manifest) {
    auto it = found.find(item.first);
    if (it == found.end()) {
      ADD_FAILURE() << "missing: " << item.second.name << " (manifest line " << item.second.line << ")";
      continue;
    }
    EXPECT_EQ(it->second, item.second.place) << item.second.name;
  }
  for (const auto& item : found) {
    EXPECT_TRUE(manifest.count(item.first)) << "not in the manifest: " << item.first << " (" << item.second << ")";
  }
}

TEST(DemoLayout, TheDataSourcesAreAsciiTextAndNoToolSourceHoldsANulByte) {
  for (const std::string& folder : {demotest::SourceDir(), std::string(QUENLOR_TOOLS_SOURCE)}) {
    const bool ascii = folder == demotest::SourceDir();
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      const std::string bytes = demotest::ReadWholeFile(entry.path().string());
      for (unsigned char c : bytes) {
        if (c == 0 || (ascii && c > 127)) {
          ADD_FAILURE() << entry.path() << " holds the byte " << static_cast<int>(c);
          break;
        }
      }
    }
  }
}

TEST(DemoLayout, TheSetBuiltTwiceIsTheSameByteForByte) {
  testsupport::TempDir dir;
  const std::string again = dir.file("bin");
  // As after an earlier build: a text it copied whose source is gone since, and a file of other work.
  dir.write("copied-texts.txt", "game.gam\ngone.ifl\n");
  dir.write("bin/game/gone.ifl", "#10\n");
  dir.write("bin/game/other.txt", "kept");
  const std::string command = std::string("\"") + QUENLOR_CMAKE + "\" " + QUENLOR_DEMO_ARGS + " -DSTAGE=" + dir.file("stage") +
                              " -DGAME=" + again + "/game -DARCHIVE=" + again + "/game.dat -P " + QUENLOR_DEMO_SCRIPT +
                              " > " + dir.file("log.txt") + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << demotest::ReadWholeFile(dir.file("log.txt"));

  EXPECT_TRUE(demotest::ReadWholeFile(again + "/game.dat") == demotest::ReadWholeFile(demotest::ArchivePath()))
      << "game.dat differs";
  // The loose texts this script copies; other work may add its own files to bin/game.
  EXPECT_FALSE(fs::exists(again + "/game/gone.ifl")) << "a text whose source is gone is removed";
  EXPECT_EQ(demotest::ReadWholeFile(again + "/game/other.txt"), "kept");
  std::set<std::string> loose;
  for (const std::string& name : LooseNames(again + "/game"))
    if (name != "other.txt") loose.insert(name);
  EXPECT_GT(loose.size(), 100u);
  for (const std::string& name : loose)
    EXPECT_TRUE(demotest::ReadWholeFile(again + "/game/" + name) == demotest::ReadWholeFile(demotest::GameDir() + "/" + name))
        << name;
}

// The rules page tells of everything a level can hold: double creatures, the bonus creatures
// (crabs, sea stars, hearts, snowflakes), the chest, the clock, the shuffle and the power-ups.
TEST(DemoLayout, TheRulesPageTellsOfEverythingALevelHolds) {
  std::string text = demotest::ReadWholeFile(demotest::SourceDir() + "/art/layouts/rules.layout");
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* word : {"double", "crab", "sea star", "heart", "snowflake", "chest", "clock", "shuffle", "power-up"})
    EXPECT_NE(text.find(word), std::string::npos) << word;
}

// The panel's hints name what they stand over: text 51 the shuffle button, 52 the power-up
// button while it fills, 70 the full power-up button and how to use it.
TEST(DemoLayout, ThePanelHintsNameWhatTheyStandOver) {
  const std::string table = demotest::ReadWholeFile(demotest::SourceDir() + "/locale.xml");
  auto text = [&](int id) {
    const std::string key = "id=\"" + std::to_string(id) + "\" value=\"";
    const size_t at = table.find(key);
    if (at == std::string::npos) return std::string();
    const size_t start = at + key.size();
    return table.substr(start, table.find('"', start) - start);
  };
  EXPECT_NE(text(51).find("Shuffle"), std::string::npos) << text(51);
  EXPECT_NE(text(52).find("power-up"), std::string::npos) << text(52);
  EXPECT_NE(text(70).find("click it"), std::string::npos) << text(70);
}
