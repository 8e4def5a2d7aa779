// The packer: what vaskpack writes reads back through the virtual file system.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "vfs_fixture.h"

using namespace Quenlor;
using vaskpack::Packing;
using vfstest::Compressible;
using vfstest::Incompressible;

namespace {

struct RunResult {
  int status;
  std::string output;
};

// The command runs through the shell with stderr merged into the captured output. The status is
// the exit code, or -1 when popen fails or the process does not exit normally.
RunResult RunVaskpack(const std::string& arguments) {
  std::string command = std::string(VASKPACK_PATH) + " " + arguments + " 2>&1";
  RunResult result{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[256];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) result.output.append(buffer, n);
  int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Single quotes keep the shell from splitting the temporary paths.
std::string Quote(const std::string& path) { return "'" + path + "'"; }

class Vaskpack : public vfstest::VfsFixture {
 protected:
  std::string source() const { return dir.file("src"); }
  void file(const std::string& relative, const std::string& bytes) const {
    dir.write("src/" + relative, bytes);
  }
};

// Only four entries are packed, because the hidden folder and the dotfile are skipped and nested
// files keep just their base name. They come back in byte order ('L' < 'e' < 'l' < 'n'). The
// compressible text is deflated (filter 1), while the noise is stored (filter 0).
TEST_F(Vaskpack, RoundTripThroughTheReader) {
  const std::string text = Compressible(20000);
  const std::string noise = Incompressible(3000);
  const std::string longName(51, 'L');
  file("levels/deep/level1.xml", text);
  file("textures/noise.bin", noise);
  file(longName, "long");
  file("empty.txt", "");
  file(".hidden/secret.txt", "no");
  file(".dotfile", "no");

  RunResult run = RunVaskpack(Quote(source()) + " " + Quote(archivePath()));
  ASSERT_EQ(run.status, 0) << run.output;

  CVFS vfs;
  ASSERT_EQ(vfs.Open(root(), true, true), 4);
  std::vector<std::string> names;
  for (const CVFSEntry& e : vfs.GetEntries()) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{longName, "empty.txt", "level1.xml", "noise.bin"}));
  EXPECT_EQ(vfs.GetEntries()[2].filter, 1);
  EXPECT_EQ(vfs.GetEntries()[3].filter, 0);
  EXPECT_EQ(lookup(vfs, "level1.xml"), text);
  EXPECT_EQ(lookup(vfs, "NOISE.BIN"), noise);
  EXPECT_EQ(lookup(vfs, longName), "long");
  EXPECT_EQ(lookup(vfs, "secret.txt"), std::nullopt);
  EXPECT_TRUE(vasFiles().empty());
}

// PackFolder is checked in-process first: every entry must carry the forced filter. Then the
// command-line option must produce an archive that reads back the same bytes.
TEST_F(Vaskpack, ForcedPackingAppliesToEveryFile) {
  file("a.txt", Compressible(5000));
  file("b.bin", Incompressible(500));
  struct Case {
    Packing packing;
    const char* option;
    int filter;
  } cases[] = {{Packing::Store, "--store", 0}, {Packing::Deflate, "--deflate", 1}};
  for (const Case& c : cases) {
    for (const vaskpack::TableEntry& e : vaskpack::PackFolder(source(), c.packing).entries)
      EXPECT_EQ(e.filter, c.filter) << e.name;
    RunResult run = RunVaskpack(std::string(c.option) + " " + Quote(source()) + " " + Quote(archivePath()));
    ASSERT_EQ(run.status, 0) << run.output;
    CVFS vfs;
    ASSERT_EQ(vfs.Open(root(), false, false), 2);
    EXPECT_EQ(lookup(vfs, "a.txt"), Compressible(5000)) << c.option;
    EXPECT_EQ(lookup(vfs, "b.bin"), Incompressible(500)) << c.option;
  }
}

// Base names must be unique across folders, ignoring case, and be at most 51 bytes long. The
// archive is removed before each run, so the exists check proves that a refused run (exit 1)
// writes nothing.
TEST_F(Vaskpack, RefusesNamesTheReaderCouldNotServe) {
  struct Case {
    const char* label;
    std::vector<std::string> files;
    const char* message;
  } cases[] = {
      {"case-only duplicates", {"a/Fish.png", "b/fish.PNG"}, "[a/Fish.png] and [b/fish.PNG] have the same name ignoring case"},
      {"exact duplicates", {"a/x.png", "b/x.png"}, "[a/x.png] and [b/x.png] have the same name"},
      {"name of 52 bytes", {"d/" + std::string(52, 'n')}, "is longer than 51 bytes"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(source());
    for (const std::string& f : c.files) file(f, "x");
    std::filesystem::remove(archivePath());
    RunResult run = RunVaskpack(Quote(source()) + " " + Quote(archivePath()));
    EXPECT_EQ(run.status, 1) << c.label;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.label << ": " << run.output;
    EXPECT_FALSE(std::filesystem::exists(archivePath())) << c.label;
  }
}

// A wrong number of arguments or an unknown option exits with 2 and prints the usage line. A
// source folder that cannot be read exits with 1.
TEST_F(Vaskpack, BadCommandLinesPrintUsage) {
  for (const char* arguments : {"", "onlyone", "a b c", "--fast a b"}) {
    RunResult run = RunVaskpack(arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_NE(run.output.find("usage: vaskpack"), std::string::npos) << arguments;
  }
  RunResult missing = RunVaskpack(Quote(dir.file("nowhere")) + " " + Quote(archivePath()));
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.output.find("cannot read folder"), std::string::npos) << missing.output;
}

}  // namespace
