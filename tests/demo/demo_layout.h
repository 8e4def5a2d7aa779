// The demo data set as the build laid it out: the manifest, the loose folder bin/game and the
// archive bin/game.dat, read through the engine's file system.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "quenlor_vfs.h"
#include "recipe.h"

namespace demotest {

struct ManifestEntry {
  std::string name;
  std::string reader;
  std::string source;  // text, art, sound, gui, font, model
  std::string place;   // loose, packed, pending
  int line = 0;
};

// Every entry of data/manifest.txt; a malformed line fails the calling test.
std::vector<ManifestEntry> ReadManifest();

// Whether an entry is made in this tree (the GUI skin comes from its own work).
bool IsBuiltHere(const ManifestEntry& entry);

std::string Lower(std::string text);
std::string ReadWholeFile(const std::string& path);

// The picture recipes of data/art; a bad line fails the calling test.
std::vector<artgen::Recipe> AllRecipes();

std::string SourceDir();  // data/
std::string GameDir();    // <build>/bin/game
std::string ArchivePath();

// The layout through CVFS: loose files first, then the archive.
class Layout {
 public:
  Layout();
  bool Has(const std::string& name);
  // The bytes of a data file; empty with found false when there is none.
  std::string Read(const std::string& name, bool* found = nullptr);
  CVFS& vfs() { return *m_vfs; }

 private:
  std::unique_ptr<CVFS> m_vfs;
};

}  // namespace demotest
