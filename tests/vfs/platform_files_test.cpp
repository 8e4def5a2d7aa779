// The platform's file services.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/files.h"
#include "vfs_fixture.h"

namespace {

// Each test here gets the fixture's private folder and its TMPDIR, which points at a "tmp" folder
// inside it, so temporary files can be counted with vasFiles().
class PlatformFiles : public vfstest::VfsFixture {};

// The expected order is plain byte order: '.' sorts before uppercase and uppercase before
// lowercase, so ".hidden" < "B.txt" < "b.txt". A link to a file counts as a file, while a link to
// a folder and a dangling link count as neither kind. Only the name with a leading dot is flagged
// hidden.
TEST_F(PlatformFiles, ScanSortsByByteOrderAndFlagsKinds) {
  dir.write("s/b.txt", "b");
  dir.write("s/B.txt", "B");
  dir.write("s/.hidden", "h");
  dir.write("s/sub/x", "x");
  std::filesystem::create_symlink(dir.file("s/b.txt"), dir.file("s/link"));
  std::filesystem::create_directory_symlink(dir.file("s/sub"), dir.file("s/folderlink"));
  // The target "s/none" is never written, so this link dangles.
  std::filesystem::create_symlink(dir.file("s/none"), dir.file("s/broken"));

  std::vector<plat::FolderEntry> entries;
  int error = 0;
  ASSERT_EQ(plat::ScanFolder(dir.file("s"), entries, error), plat::ScanResult::Ok);
  struct Expected {
    const char* name;
    bool isFolder, isFile, hidden;
  } expected[] = {{".hidden", false, true, true}, {"B.txt", false, true, false},
                  {"b.txt", false, true, false},  {"broken", false, false, false},
                  {"folderlink", false, false, false}, {"link", false, true, false},
                  {"sub", true, false, false}};
  // Asserting the count first keeps the index loop inside `expected`.
  ASSERT_EQ(entries.size(), std::size(expected));
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].name, expected[i].name);
    EXPECT_EQ(entries[i].isFolder, expected[i].isFolder) << entries[i].name;
    EXPECT_EQ(entries[i].isFile, expected[i].isFile) << entries[i].name;
    EXPECT_EQ(entries[i].hidden, expected[i].hidden) << entries[i].name;
  }

  // `entries` still holds the seven results from the scan above, so this also checks that a failed
  // scan empties it and reports errno ENOENT.
  EXPECT_EQ(plat::ScanFolder(dir.file("missing"), entries, error), plat::ScanResult::CannotOpen);
  EXPECT_EQ(error, ENOENT);
  EXPECT_TRUE(entries.empty());
}

TEST_F(PlatformFiles, MapsWholeFilesAndRefusesEmptyOnes) {
  dir.write("f.bin", "0123456789");
  dir.write("empty", "");
  int error = 0;
  plat::FileHandle file = plat::OpenFileRead(dir.file("f.bin"), error);
  ASSERT_NE(file, plat::kInvalidFile);
  uint64_t size = 0;
  const void* view = plat::MapFileRead(file, size, error);
  // The handle is closed before the view is read, so the mapping must stay valid without the
  // handle.
  plat::CloseFile(file);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(view), size), "0123456789");
  plat::UnmapFile(view, size);

  plat::FileHandle empty = plat::OpenFileRead(dir.file("empty"), error);
  ASSERT_NE(empty, plat::kInvalidFile);
  // An empty file is not mapped: the call gives null and sets error to EINVAL.
  EXPECT_EQ(plat::MapFileRead(empty, size, error), nullptr);
  EXPECT_EQ(error, EINVAL);
  plat::CloseFile(empty);

  EXPECT_EQ(plat::OpenFileRead(dir.file("absent"), error), plat::kInvalidFile);
  EXPECT_EQ(error, ENOENT);
}

TEST_F(PlatformFiles, TemporaryFilesAreNamedVasInTmpdirAndWritableThroughAMap) {
  std::string path;
  int error = 0;
  plat::FileHandle file = plat::CreateTemporaryFile(path, error);
  ASSERT_NE(file, plat::kInvalidFile) << std::strerror(error);
  // The path must start with the fixture's TMPDIR folder followed by the "vas" prefix, which is
  // what vasFiles() counts.
  EXPECT_EQ(path.rfind(dir.file("tmp") + "/vas", 0), 0u) << path;
  EXPECT_EQ(vasFiles().size(), 1u);
  // The new file has no length yet, so it is grown to 5 bytes before a 5-byte writable map is made
  // over it.
  ASSERT_TRUE(plat::ResizeFile(file, 5, error));
  void* view = plat::MapFileWrite(file, 5, error);
  ASSERT_NE(view, nullptr);
  std::memcpy(view, "hello", 5);
  plat::UnmapFile(view, 5);
  plat::CloseFile(file);
  EXPECT_EQ(testsupport::ReadFile(path), "hello");
  ASSERT_TRUE(plat::RemoveFile(path, error));
  EXPECT_TRUE(vasFiles().empty());
  // Removing the same path a second time fails with ENOENT.
  EXPECT_FALSE(plat::RemoveFile(path, error));
  EXPECT_EQ(error, ENOENT);
}

TEST_F(PlatformFiles, TemporaryFolderFallsBackToTmp) {
  struct Case {
    const char* value;  // null: unset
    std::string expected;
  } cases[] = {{nullptr, "/tmp"}, {"", "/tmp"}, {"/var/x/", "/var/x"}, {"/a/b", "/a/b"}};
  for (const Case& c : cases) {
    if (c.value) setenv("TMPDIR", c.value, 1);
    else unsetenv("TMPDIR");
    EXPECT_EQ(plat::TemporaryFolder(), c.expected) << (c.value ? c.value : "(unset)");
  }
  // TMPDIR names a folder that does not exist, so creating the file fails with ENOENT. TearDown
  // restores the old TMPDIR afterwards.
  setenv("TMPDIR", dir.file("nowhere").c_str(), 1);
  std::string path;
  int error = 0;
  EXPECT_EQ(plat::CreateTemporaryFile(path, error), plat::kInvalidFile);
  EXPECT_EQ(error, ENOENT);
}

}  // namespace
