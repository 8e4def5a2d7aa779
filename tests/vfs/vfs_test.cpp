// The virtual file system over loose files and a sound archive.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "quenlor_exception.h"
#include "vfs_fixture.h"

using namespace Quenlor;
using vaskpack::ArchiveBuilder;
using vaskpack::Packing;
using vfstest::Compressible;
using vfstest::Incompressible;

namespace {

// Fixture for the CVFS tests; loose, archive, root, lookup and logged come from VfsFixture. loose
// writes under the folder root() names, which the removal of dir.file("game/gone.txt") after
// loose("gone.txt") shows is the game folder. Each TEST_F builds a new fixture, so vfs starts
// unopened in every test.
class Vfs : public vfstest::VfsFixture {
 protected:
  CVFS vfs;
};

TEST_F(Vfs, LooseFileShadowsArchiveEntryFromEverySearchPosition) {
  loose("a.png", "loose");
  ArchiveBuilder packed;
  packed.Add("A.PNG", "packed", Packing::Store);
  packed.Add("b.png", "bee", Packing::Store);
  archive(packed.Image());
  // The count 3 is one loose file plus two archive entries: the loose file takes search position 0
  // and the entries 1 and 2, in the order they were added.
  ASSERT_EQ(vfs.Open(root(), true, true), 3);

  int next = 0;
  EXPECT_EQ(lookup(vfs, "a.png", 0, &next), "loose");
  // next is the position after the match, so a.png found at 0 gives 1.
  EXPECT_EQ(next, 1);
  // Searching on from 1 does not reach A.PNG, though names match case-insensitively: a loose file
  // hides an archive entry of the same name.
  EXPECT_EQ(lookup(vfs, "a.png", next, &next), std::nullopt);
  // Starting straight at the archive entry's own position does not reach it either.
  EXPECT_EQ(lookup(vfs, "A.PNG", 1), std::nullopt);
  // b.png is entry 2, so next becomes 3; "b.PNG" finds it because the match ignores case.
  EXPECT_EQ(lookup(vfs, "b.PNG", 0, &next), "bee");
  EXPECT_EQ(next, 3);
}

TEST_F(Vfs, SameNameInTwoSubfoldersStopsOpen) {
  loose("s1/x.png", "1");
  loose("s2/x.png", "2");
  try {
    // The root is given with a trailing slash, yet the paths in the message below carry a single
    // separator before s1 and s2.
    vfs.Open(root() + "/", true, true);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    // Reaching FAIL would mean Open returned normally; a duplicate name in two subfolders must
    // instead throw an Exception with code 0 from ReadFSFAT.
    EXPECT_EQ(e.GetCode(), 0u);
    EXPECT_EQ(e.GetDetails(), "Duplicates [" + root() + "/s1/x.png], [" + root() + "/s2/x.png]");
    EXPECT_EQ(e.GetFunction(), "CVFS::ReadFSFAT()");
  }
}

TEST_F(Vfs, NamesDifferingInCaseAreFoundInSortedOrder) {
  loose("s/x.png", "lower");
  loose("s/X.png", "upper");
  // Names that differ only in case within one folder are both kept, so the count is 2 and nothing
  // is thrown.
  ASSERT_EQ(vfs.Open(root(), true, true), 2);
  // Byte order puts "X.png" first; continuing the search reaches the other one.
  int next = 0;
  // 'X' (0x58) sorts before 'x' (0x78), so the upper-case file sits at position 0.
  EXPECT_EQ(lookup(vfs, "X.PNG", 0, &next), "upper");
  EXPECT_EQ(lookup(vfs, "X.PNG", next), "lower");
}

TEST_F(Vfs, ScanIsSortedDepthFirstAndSkipsHiddenEntries) {
  loose("b.txt", "b");
  loose("a/z.txt", "z");
  loose("c/d/e.txt", "e");
  loose(".h/f.txt", "hidden folder");
  loose(".g", "hidden file");
  // Count 3, because .h/f.txt and .g are skipped: names beginning with a dot are left out, and for
  // a folder so is everything in it.
  ASSERT_EQ(vfs.Open(root(), true, true), 3);
  std::vector<std::string> paths;
  for (const CVFSLooseFile& file : vfs.GetLooseFiles()) paths.push_back(file.path);
  // a/z.txt comes before b.txt: folders and files are sorted together by name, and each folder is
  // listed fully before the next name.
  EXPECT_EQ(paths, (std::vector<std::string>{root() + "/a/z.txt", root() + "/b.txt",
                                             root() + "/c/d/e.txt"}));
  EXPECT_EQ(lookup(vfs, "f.txt"), std::nullopt);
  EXPECT_EQ(lookup(vfs, ".g"), std::nullopt);

  // With the third argument false only the root's own files are read, so the count drops to 1 and
  // the one entry is b.txt.
  ASSERT_EQ(vfs.Open(root(), true, false), 1);
  EXPECT_EQ(vfs.GetLooseFiles()[0].name, "b.txt");
}

TEST_F(Vfs, SymbolicLinksToFilesCountAndLinksToFoldersAreNotEntered) {
  loose("real/file.txt", "real");
  std::filesystem::create_directories(dir.file("outside"));
  dir.write("outside/other.txt", "other");
  std::filesystem::create_symlink(dir.file("game/real/file.txt"), dir.file("game/link.txt"));
  std::filesystem::create_directory_symlink(dir.file("outside"), dir.file("game/linked"));
  // Count 2 (real/file.txt and link.txt): the link to a folder is not descended into, so
  // outside/other.txt is never listed.
  ASSERT_EQ(vfs.Open(root(), true, true), 2);
  // link.txt yields the bytes of the file it points to.
  EXPECT_EQ(lookup(vfs, "link.txt"), "real");
  EXPECT_EQ(lookup(vfs, "other.txt"), std::nullopt);
}

// label names the test instance; signature is written over the one ArchiveBuilder puts in the
// image.
struct SignatureCase {
  const char* label;
  std::string signature;
};

// Test names carry the label; gtest would print the raw bytes of the case.
void PrintTo(const SignatureCase& c, std::ostream* os) { *os << c.label; }

class VfsSignature : public Vfs, public ::testing::WithParamInterface<SignatureCase> {};

TEST_P(VfsSignature, ForeignArchiveIsIgnoredAndLooseFilesStillFound) {
  loose("l.txt", "loose");
  ArchiveBuilder packed;
  packed.Add("p.txt", "packed", Packing::Store);
  packed.Image().signature = GetParam().signature;
  archive(packed.Image());
  // An archive whose signature does not match is skipped without an error: only the loose file is
  // counted and the entry list stays empty.
  EXPECT_EQ(vfs.Open(root(), true, true), 1);
  EXPECT_TRUE(vfs.GetEntries().empty());
  EXPECT_EQ(lookup(vfs, "l.txt"), "loose");
  EXPECT_EQ(lookup(vfs, "p.txt"), std::nullopt);
}

// Each case changes the builder's signature in the one way its label names; the last lambda makes
// each label the instance's name.
INSTANTIATE_TEST_SUITE_P(
    Signatures, VfsSignature,
    ::testing::Values(SignatureCase{"NoNul", "VaskVFS!"},
                      SignatureCase{"OtherLetter", std::string("VaskVFX\0", 8)},
                      SignatureCase{"Lowercase", std::string("vaskvfs\0", 8)}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Vfs, DeflatedEntryGivesExactlyItsBytesAndLeavesNoTemporaryFile) {
  // Compressible data deflates, so the entry is stored with filter 1, as checked below.
  const std::string content = Compressible(100000);
  ArchiveBuilder packed;
  packed.Add("big.xml", content, Packing::Deflate);
  archive(packed.Image());
  ASSERT_EQ(vfs.Open(root(), true, true), 1);
  ASSERT_EQ(vfs.GetEntries()[0].filter, 1);

  CVFSFile file;
  int index = 0;
  // GetFile takes the search position by reference and matches names case-insensitively; -1 is
  // failure elsewhere in these tests, and here the one entry gives 1.
  ASSERT_EQ(vfs.GetFile(index, "BIG.xml", &file), 1);
  const void* data = nullptr;
  ASSERT_EQ(file.GetData(data), content.size());
  EXPECT_EQ(std::string(static_cast<const char*>(data), content.size()), content);
  EXPECT_TRUE(file.IsTemporary());
  // A file in memory: nothing on disk even while the view lives.
  EXPECT_EQ(file.GetPath(), "/memfd:vasbig.xml");
  // vasFiles empty both before and after Release means no unpacked copy is left on disk.
  EXPECT_TRUE(vasFiles().empty());
  file.Release();
  // After Release the view reports size 0 and a null pointer.
  EXPECT_EQ(file.GetData(data), 0u);
  EXPECT_EQ(data, nullptr);
  EXPECT_TRUE(vasFiles().empty());
}

TEST_F(Vfs, StoredEntriesGiveTheirExactBytes) {
  const std::string longName(51, 'n');
  const std::string first = Incompressible(3000, 1);
  const std::string second = Incompressible(77, 2);
  ArchiveBuilder packed;
  // Auto packing keeps 3000 incompressible bytes stored, which filter 0 on entry 0 confirms below.
  packed.Add("first.bin", first, Packing::Auto);
  packed.Add(longName, second, Packing::Store);
  archive(packed.Image());
  // The 51-character name and its NUL fill the field exactly.
  ASSERT_EQ(packed.Image().UnpackedTable().substr(4 + 64, 52), longName + '\0');

  ASSERT_EQ(vfs.Open(root(), true, true), 2);
  EXPECT_EQ(vfs.GetEntries()[0].filter, 0);
  EXPECT_EQ(lookup(vfs, "first.bin"), first);
  EXPECT_EQ(lookup(vfs, longName), second);
  // Names match whole: dropping the first character of the 51-character name finds nothing.
  EXPECT_EQ(lookup(vfs, longName.substr(1)), std::nullopt);
}

TEST_F(Vfs, EmptyLooseFileIsNotFoundAndHidesTheArchiveEntry) {
  loose("e.txt", "");
  ArchiveBuilder packed;
  packed.Add("e.txt", "packed bytes", Packing::Store);
  archive(packed.Image());
  // An empty loose file still counts, so Open returns 2.
  ASSERT_EQ(vfs.Open(root(), true, true), 2);
  // Mapping the zero-length file fails, GetFile logs that at info level, and the archive entry of
  // the same name stays hidden, so lookup gives nothing.
  EXPECT_EQ(lookup(vfs, "e.txt"), std::nullopt);
  EXPECT_TRUE(logged(LOG_INFO, {"Failed to create file mapping", "CVFS::GetFile"})) << logText();
}

TEST_F(Vfs, OpenCountsArchiveEntriesAndLooseFilesAndRebuildsWhenCalledAgain) {
  loose("one.txt", "1");
  loose("sub/two.txt", "2");
  ArchiveBuilder packed;
  for (const char* name : {"p1", "p2", "p3"}) packed.Add(name, name);
  archive(packed.Image());
  // 2 loose files plus 3 entries; Add with two arguments uses the builder's default packing.
  EXPECT_EQ(vfs.Open(root(), true, true), 5);
  // With the second argument false loose files are left out: only the 3 entries count and one.txt
  // is not found, so a second Open rebuilds the lists rather than adding to them.
  EXPECT_EQ(vfs.Open(root(), false, true), 3);
  EXPECT_EQ(lookup(vfs, "one.txt"), std::nullopt);
  EXPECT_EQ(lookup(vfs, "p2"), "p2");

  std::filesystem::remove(archivePath());
  // Without the archive only the 2 loose files remain and p2 is gone.
  EXPECT_EQ(vfs.Open(root(), true, true), 2);
  EXPECT_EQ(lookup(vfs, "p2"), std::nullopt);
}

TEST_F(Vfs, MissingRootAndMissingArchiveAreNotErrors) {
  // A root that does not exist gives a count of 0 rather than an exception.
  EXPECT_EQ(vfs.Open(dir.file("nowhere"), true, true), 0);
  EXPECT_EQ(lookup(vfs, "a"), std::nullopt);
  // A negative start position finds nothing either.
  EXPECT_EQ(lookup(vfs, "a", -1), std::nullopt);
}

TEST_F(Vfs, LooseFileRemovedAfterOpenIsLoggedAndNotFound) {
  loose("gone.txt", "x");
  ASSERT_EQ(vfs.Open(root(), true, true), 1);
  // The list from Open still names the file, so GetFile tries it and the open fails.
  std::filesystem::remove(dir.file("game/gone.txt"));
  EXPECT_EQ(lookup(vfs, "gone.txt"), std::nullopt);
  // The log carries the failed open's error code together with the message and the function name.
  EXPECT_TRUE(logged(LOG_INFO, {"Code: 2", "Failed to open file", "CVFS::GetFile"})) << logText();
}

TEST_F(Vfs, DeflatedEntriesNeedNoTemporaryFolderAndLeaveNothingInIt) {
  ArchiveBuilder packed;
  for (const char* name : {"a.xml", "b.xml", "c.xml"}) packed.Add(name, Compressible(20000), Packing::Deflate);
  archive(packed.Image());
  ASSERT_EQ(vfs.Open(root(), true, true), 3);
  CVFSFile open[3];
  int index = 0;
  // index is not reset between the calls; this works because a.xml, b.xml and c.xml lie in that
  // table order, so each search starts at or before its target.
  ASSERT_NE(vfs.GetFile(index, "a.xml", &open[0]), -1);
  ASSERT_NE(vfs.GetFile(index, "b.xml", &open[1]), -1);
  // A temporary folder that does not exist changes nothing.
  setenv("TMPDIR", dir.file("no/such/folder").c_str(), 1);
  ASSERT_NE(vfs.GetFile(index, "c.xml", &open[2]), -1);
  for (CVFSFile& file : open) {
    const void* data = nullptr;
    ASSERT_EQ(file.GetData(data), 20000u);
    EXPECT_EQ(std::string(static_cast<const char*>(data), 20000), Compressible(20000));
  }
  // The fixture's tmp folder stays empty after three unpacked entries, so unpacking writes nothing
  // there.
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("tmp")));
}

// Under a file-size limit (ulimit -f) the memory file of a large entry cannot grow: the entry is
// unpacked into the heap instead, and the process is not ended by SIGXFSZ. In a child process
// with the limit and the signal's default action; the child reports by its exit status.
TEST_F(Vfs, UnderAFileSizeLimitLargeEntriesAreUnpackedIntoTheHeap) {
  ArchiveBuilder packed;
  // 200000 bytes exceed the 64 KiB limit set in the child, while the 1000 bytes of small.xml fit
  // in a memory file.
  packed.Add("big.xml", Compressible(200000), Packing::Deflate);
  packed.Add("small.xml", Compressible(1000), Packing::Deflate);
  archive(packed.Image());
  ASSERT_EQ(vfs.Open(root(), true, true), 2);
  // Runs only inside EXPECT_EXIT's child; each failing step exits with its own code from 10 to 16,
  // so the code in the failure message tells which step broke.
  auto child = [this] {
    // With the default action, a write past the limit ends the child by SIGXFSZ instead of letting
    // it exit with 0.
    signal(SIGXFSZ, SIG_DFL);
    rlimit tight;
    if (getrlimit(RLIMIT_FSIZE, &tight) != 0) _exit(10);
    // 64 << 10 is 65536 bytes; only the soft limit is lowered, and the hard limit stays as read.
    tight.rlim_cur = 64 << 10;
    if (setrlimit(RLIMIT_FSIZE, &tight) != 0) _exit(11);
    int index = 0;
    CVFSFile big, small;
    // index = 0 restarts the search, because the first call moved index past big.xml; || skips the
    // second call if the first fails.
    if (vfs.GetFile(index, "big.xml", &big) == -1 || vfs.GetFile(index = 0, "small.xml", &small) == -1) _exit(12);
    const void* data = nullptr;
    if (big.GetData(data) != 200000u || std::string(static_cast<const char*>(data), 200000) != Compressible(200000))
      _exit(13);
    // Only the entry that does not fit leaves the memory file.
    if (big.IsTemporary() || !small.IsTemporary()) _exit(14);
    // The fallback is logged at info level with the entry name and the EFBIG error number.
    if (!logged(LOG_INFO, {"archive entry [big.xml] unpacked into the heap", "error " + std::to_string(EFBIG)}))
      _exit(15);
    big.Release();
    // Exit 0 only if the heap copy is no longer mapped after Release.
    _exit(big.IsMapped() ? 16 : 0);
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

TEST_F(Vfs, NamesakesInTheArchiveAreFoundInTableOrderFromEachPosition) {
  loose("other.txt", "loose");
  ArchiveBuilder packed;
  packed.Add("Dup.txt", "first", Packing::Store);
  packed.Add("x.txt", "x", Packing::Store);
  packed.Add("dup.TXT", "second", Packing::Deflate);
  packed.Add("DUP.txt", "third", Packing::Store);
  archive(packed.Image());
  // Count 5: one loose file and four entries, three of them namesakes that differ only in case.
  ASSERT_EQ(vfs.Open(root(), true, true), 5);
  // Positions: the loose file 0, then the entries 1 .. 4.
  int next = 0;
  // Dup.txt at 1 is the first match, so next is 2.
  EXPECT_EQ(lookup(vfs, "dup.txt", 0, &next), "first");
  EXPECT_EQ(next, 2);
  // From 2 the search passes x.txt and stops at the deflated dup.TXT at 3.
  EXPECT_EQ(lookup(vfs, "dup.txt", next, &next), "second");
  EXPECT_EQ(next, 4);
  EXPECT_EQ(lookup(vfs, "dup.txt", next, &next), "third");
  EXPECT_EQ(next, 5);
  EXPECT_EQ(lookup(vfs, "dup.txt", next), std::nullopt);
  // Starting at 3 finds the entry at 3 itself, so the start position is included.
  EXPECT_EQ(lookup(vfs, "dup.txt", 3), "second");
  // x.txt sits at 2, before the start, and the search only goes forward.
  EXPECT_EQ(lookup(vfs, "x.txt", 3), std::nullopt);
  EXPECT_EQ(lookup(vfs, "dup.tx"), std::nullopt);
  // A trailing NUL makes the name eight characters long, and it matches no entry.
  EXPECT_EQ(lookup(vfs, std::string("dup.txt\0", 8)), std::nullopt);
}

TEST_F(Vfs, ViewStaysValidAfterTheVfsIsGone) {
  ArchiveBuilder packed;
  packed.Add("s.txt", "stored", Packing::Store);
  packed.Add("d.txt", Compressible(5000), Packing::Deflate);
  archive(packed.Image());
  loose("l.txt", "loose");
  // The views outlive the scope below, so local is destroyed before any GetData call.
  CVFSFile files[3];
  {
    CVFS local;
    local.Open(root(), true, true);
    int index = 0;
    ASSERT_NE(local.GetFile(index, "s.txt", &files[0]), -1);
    ASSERT_NE(local.GetFile(index, "d.txt", &files[1]), -1);
    ASSERT_NE(local.GetFile(index, "l.txt", &files[2]), -1);
  }
  const void* data = nullptr;
  // Stored, deflated and loose views all still give their bytes after the CVFS that opened them is
  // gone.
  ASSERT_EQ(files[0].GetData(data), 6u);
  EXPECT_EQ(std::string(static_cast<const char*>(data), 6), "stored");
  ASSERT_EQ(files[1].GetData(data), 5000u);
  EXPECT_EQ(std::string(static_cast<const char*>(data), 5000), Compressible(5000));
  ASSERT_EQ(files[2].GetData(data), 5u);
  EXPECT_EQ(std::string(static_cast<const char*>(data), 5), "loose");
}

}  // namespace
