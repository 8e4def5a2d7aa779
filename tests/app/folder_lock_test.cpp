// The lock that keeps one copy of the game per user folder, within one process; the program
// tests run two copies.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/folder_lock.h"
#include "temp_dir.h"

namespace {

using plat::FolderLock;

TEST(FolderLock, OneHolderAtATimeUntilItLetsGo) {
  testsupport::TempDir folder;
  {
    FolderLock first(folder.path());
    EXPECT_EQ(first.GetState(), FolderLock::State::Held);
    FolderLock second(folder.path());
    EXPECT_EQ(second.GetState(), FolderLock::State::HeldElsewhere);
    EXPECT_EQ(second.GetError(), "");
  }
  FolderLock again(folder.path());
  EXPECT_EQ(again.GetState(), FolderLock::State::Held);
  // No file is made for it: a read-only folder locks as well.
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(FolderLock, AFolderThatIsNotThereIsUnavailable) {
  testsupport::TempDir folder;
  FolderLock lock(folder.file("missing"));
  EXPECT_EQ(lock.GetState(), FolderLock::State::Unavailable);
  EXPECT_EQ(lock.GetError(), "No such file or directory");
}

}  // namespace
