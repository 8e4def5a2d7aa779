// The documents folder the user folder lives in: the environment, then the desktop's
// user-dirs.dirs read as data (never evaluated), then ~/Documents.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "platform/folders.h"
#include "scoped_env.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

class DocumentsFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    env.set("HOME", home.path());
    env.unset("XDG_DOCUMENTS_DIR");
    env.unset("XDG_CONFIG_HOME");
  }
  std::string UserDirs() const { return home.path() + "/.config/user-dirs.dirs"; }
  void WriteUserDirs(const std::string& text, const std::string& path = "") const {
    const std::string file = path.empty() ? UserDirs() : path;
    fs::create_directories(fs::path(file).parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  }
  // The folder, with what was ignored.
  std::string Find() {
    ignored.clear();
    return plat::DocumentsFolder(&ignored);
  }

  TempDir home;
  ScopedEnv env;
  std::vector<std::string> ignored;
};

// What a desktop writes, and every way a line can fail. "~" in `folder` stands for the home
// folder; `why` is the reason logged for the ignored line (none when empty).
TEST_F(DocumentsFolder, UserDirsLines) {
  const std::string desktop =
      "# The desktop's own folders; edit a line to move one.\n"
      "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
      "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
      "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
      "XDG_MUSIC_DIR=\"$HOME/Musik\"\n";
  const struct {
    const char* what;
    std::string text;
    std::string folder;
    const char* why;
  } cases[] = {
      {"as a desktop writes it", desktop, "~/Dokumente", ""},
      {"absolute", "XDG_DOCUMENTS_DIR=\"/srv/papers\"\n", "/srv/papers", ""},
      {"quotes, spaces and escapes in the path", "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\" \\$1 a\\b\"\n",
       "~/My \"Docs\" $1 a\\b", ""},
      {"spaces around, a comment after, CRLF", "  XDG_DOCUMENTS_DIR = \"$HOME/Dok\"  # mine\r\n", "~/Dok", ""},
      {"the home folder itself", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", "~", ""},
      {"trailing separators", "XDG_DOCUMENTS_DIR=\"/srv/papers//\"", "/srv/papers", ""},
      {"the last usable line wins", "XDG_DOCUMENTS_DIR=\"/a\"\nXDG_DOCUMENTS_DIR=\"/b\"\nXDG_DOCUMENTS_DIR=\"b\"\n",
       "/b", "a relative path (b)"},
      {"commented out", "# XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", "~/Documents", ""},
      {"another key of the same start", "XDG_DOCUMENTS_DIRS=\"/x\"\n", "~/Documents", ""},
      {"no lines", "", "~/Documents", ""},
      {"relative", "XDG_DOCUMENTS_DIR=\"Dokumente\"\n", "~/Documents", "a relative path (Dokumente)"},
      {"empty", "XDG_DOCUMENTS_DIR=\"\"\n", "~/Documents", "an empty path"},
      {"not quoted", "XDG_DOCUMENTS_DIR=$HOME/Dokumente\n", "~/Documents", "the path is not in double quotes"},
      {"no closing quote", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\n", "~/Documents", "no closing quote"},
      {"no =", "XDG_DOCUMENTS_DIR \"/x\"\n", "~/Documents", "no \"=\""},
      {"text after the path", "XDG_DOCUMENTS_DIR=\"/x\"; rm -rf /tmp/y\n", "~/Documents",
       "text after the closing quote"},
      {"braces", "XDG_DOCUMENTS_DIR=\"${HOME}/Dokumente\"\n", "~/Documents", "nothing else is expanded"},
      {"another variable", "XDG_DOCUMENTS_DIR=\"$HOME/$USER\"\n", "~/Documents", "nothing else is expanded"},
      {"a longer name", "XDG_DOCUMENTS_DIR=\"$HOMEDIR/x\"\n", "~/Documents", "nothing else is expanded"},
      {"$HOME not first", "XDG_DOCUMENTS_DIR=\"/x$HOME\"\n", "~/Documents", "nothing else is expanded"},
      {"a command", "XDG_DOCUMENTS_DIR=\"/x/`id`\"\n", "~/Documents", "nothing else is expanded"},
      {"a NUL byte", std::string("XDG_DOCUMENTS_DIR=\"/x\0y\"\n", 25), "~/Documents", "a NUL byte in the path"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteUserDirs(c.text);
    const std::string expected = c.folder[0] == '~' ? home.path() + c.folder.substr(1) : c.folder;
    EXPECT_EQ(Find(), expected);
    if (*c.why) {
      ASSERT_EQ(ignored.size(), 1u);
      EXPECT_EQ(ignored[0].rfind("[" + UserDirs() + "] line ", 0), 0u) << ignored[0];
      EXPECT_NE(ignored[0].find("XDG_DOCUMENTS_DIR ignored, "), std::string::npos) << ignored[0];
      EXPECT_NE(ignored[0].find(c.why), std::string::npos) << ignored[0];
    } else {
      EXPECT_EQ(ignored, std::vector<std::string>{});
    }
  }
}

// A list cut anywhere (a disk that filled up while the desktop wrote it) reads as the whole line
// or falls back, never anything between.
TEST_F(DocumentsFolder, EveryCutOfALineReadsWholeOrFallsBack) {
  const std::string line = "  XDG_DOCUMENTS_DIR = \"$HOME/My \\\"Dok\\\"\"  # x\r\n";
  for (size_t length = 0; length <= line.size(); ++length) {
    SCOPED_TRACE(line.substr(0, length));
    WriteUserDirs(line.substr(0, length));
    const std::string found = Find();
    if (found != home.path() + "/Documents") {
      EXPECT_EQ(found, home.path() + "/My \"Dok\"");
    }
    EXPECT_LE(ignored.size(), 1u);
  }
}

// The environment first, then $XDG_CONFIG_HOME (when absolute), then ~/.config.
TEST_F(DocumentsFolder, WhereTheListIsLookedFor) {
  EXPECT_EQ(Find(), home.path() + "/Documents");  // no list at all: quietly the default
  EXPECT_EQ(ignored, std::vector<std::string>{});

  WriteUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  const std::string config = home.path() + "/elsewhere";
  WriteUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/Belge\"\n", config + "/user-dirs.dirs");
  env.set("XDG_CONFIG_HOME", config);
  EXPECT_EQ(Find(), home.path() + "/Belge");
  env.set("XDG_CONFIG_HOME", "elsewhere");  // relative: not used
  EXPECT_EQ(Find(), home.path() + "/Dokumente");
  env.set("XDG_CONFIG_HOME", "");
  EXPECT_EQ(Find(), home.path() + "/Dokumente");

  // The variable wins, and the list is not even read.
  WriteUserDirs("XDG_DOCUMENTS_DIR=\"Dokumente\n");
  env.set("XDG_DOCUMENTS_DIR", "/from/env");
  EXPECT_EQ(Find(), "/from/env");
  EXPECT_EQ(ignored, std::vector<std::string>{});
}

// A list that is no regular file or is far too big is left unread, said once; a pipe in its
// place does not hold the start up.
TEST_F(DocumentsFolder, AListThatCannotBeReadFallsBack) {
  const struct {
    const char* what;
    std::function<void()> make;
    const char* why;
  } cases[] = {
      {"a folder", [&] { fs::create_directories(UserDirs()); }, "not a regular file"},
      {"a pipe", [&] { ASSERT_EQ(mkfifo(UserDirs().c_str(), 0600), 0); }, "not a regular file"},
      {"too big",
       [&] { WriteUserDirs("XDG_DOCUMENTS_DIR=\"/x\"\n" + std::string(70000, '#')); },
       "larger than 65536 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(home.path() + "/.config");
    fs::create_directories(home.path() + "/.config");
    c.make();
    EXPECT_EQ(Find(), home.path() + "/Documents");
    EXPECT_EQ(ignored, std::vector<std::string>{"[" + UserDirs() + "]: " + c.why + ", not read"});
  }
}

}  // namespace
