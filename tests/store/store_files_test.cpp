// How the store treats its file: atomic saves through temporary files of its own, unusable files
// moved aside under names that never replace an earlier copy, hostile bytes.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "log_capture.h"
#include "store_fixture.h"
#include "without_file_override.h"

namespace fs = std::filesystem;
using testsupport::WithoutFileOverride;

namespace {

// The real file operations with one of them failing.
class FailingOps : public CStoreFileOps {
 public:
  enum Step { None, Create, Write, Flush, Close, Rename, MoveAside };
  explicit FailingOps(Step step, int error = EACCES) : step(step), error(error) {}

  FILE* create(const std::string& path) override {
    if (step == Create) {
      errno = error;
      return nullptr;
    }
    return CStoreFileOps::create(path);
  }
  bool write(const TiXmlDocument& document, FILE* file) override {
    if (step == Write) {
      std::fputs("<root><prof", file);  // a cut file is what a failed write leaves
      return false;
    }
    return CStoreFileOps::write(document, file);
  }
  bool flush(FILE* file) override { return step != Flush && CStoreFileOps::flush(file); }
  bool close(FILE* file) override {
    bool closed = CStoreFileOps::close(file);
    return step != Close && closed;
  }
  bool rename(const std::string& from, const std::string& to) override {
    return step != Rename && CStoreFileOps::rename(from, to);
  }
  bool moveAside(const std::string& from, const std::string& to) override {
    if (step == MoveAside) {
      errno = error;
      return false;
    }
    return CStoreFileOps::moveAside(from, to);
  }

  Step step;
  int error;
};

const std::string kValid = storeWith(profileElement("anna", 120) + profileElement("bert", 80) +
                                         "<lastProfile name=\"bert\" />",
                                     "<topScores><score name=\"old\" score=\"77\" /></topScores>");

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

bool isLinkTo(const std::string& path, const std::string& target) {
  return fs::is_symlink(fs::symlink_status(path)) && fs::read_symlink(path) == target;
}

}  // namespace

TEST_F(StoreTest, EmptyFileIsMovedAsideToo) {
  writeStore("");
  auto store = load();
  EXPECT_TRUE(exists(backup()));
  EXPECT_EQ(testsupport::ReadFile(backup()), "");
  EXPECT_EQ(readStore(), golden());
}

TEST_F(StoreTest, EveryFailedSaveStepLeavesTheOldFileAlone) {
  const FailingOps::Step steps[] = {FailingOps::Create, FailingOps::Write, FailingOps::Flush, FailingOps::Close,
                                    FailingOps::Rename};
  for (FailingOps::Step step : steps) {
    writeStore(kValid);
    auto store = load();
    FailingOps ops(step);
    store->setFileOps(&ops);
    store->getProfileList()->addProfile("carl");
    size_t before = testsupport::LogSize();
    store->saveSettings();
    EXPECT_EQ(readStore(), kValid) << "step " << step;
    EXPECT_EQ(entries(user), std::vector<std::string>{"profiles.xml"}) << "step " << step;
    EXPECT_TRUE(testsupport::LogHasSince(before, "profiles.xml")) << "step " << step;

    store->setFileOps(nullptr);  // the next save works again
    store->saveSettings();
    EXPECT_NE(readStore().find("carl"), std::string::npos) << "step " << step;
  }
}

// Every save writes a file of its own, named after the process and the save: a name already in
// use (the old fixed name, a leftover, another copy's file, a link) is passed over, never written
// into (nor through) and never renamed over the store.
TEST_F(StoreTest, TemporaryNamesAreTheSavesOwn) {
  // Plants something at the name the save is about to create: a file the first time, a link to
  // a file elsewhere the second.
  struct PlantingOps : CStoreFileOps {
    FILE* create(const std::string& path) override {
      created.push_back(path);
      if (created.size() == 1) writeFile(path, "someone else's");
      if (created.size() == 3) fs::create_symlink(victim, path);
      return CStoreFileOps::create(path);
    }
    std::string victim;
    std::vector<std::string> created;
  } ops;
  ops.victim = temp.path() + "/victim";
  writeFile(ops.victim, "not the store's");
  fs::create_directories(path() + ".tmp/inside");
  auto store = load();
  store->setFileOps(&ops);
  store->getSettings().volume = 3;
  store->saveSettings();
  store->getSettings().volume = 4;
  store->saveSettings();
  EXPECT_NE(readStore().find("volume=\"4\""), std::string::npos) << readStore();
  ASSERT_EQ(ops.created.size(), 4u);
  EXPECT_EQ(testsupport::ReadFile(ops.created[0]), "someone else's");
  EXPECT_TRUE(isLinkTo(ops.created[2], ops.victim));
  EXPECT_EQ(testsupport::ReadFile(ops.victim), "not the store's");
  const std::string pid = "." + std::to_string(getpid()) + "-";
  for (const std::string& name : ops.created) {
    EXPECT_EQ(name.rfind(path() + pid, 0), 0u) << name;
    EXPECT_EQ(std::count(ops.created.begin(), ops.created.end(), name), 1) << name;
  }
  EXPECT_TRUE(fs::is_directory(path() + ".tmp/inside"));
}

// Two processes saving the same store in a loop (as two copies of the game once did): a reader
// meanwhile always finds a whole store, never one that the other writer cut.
TEST_F(StoreTest, TwoWritersNeverTearTheStore) {
  const int kSaves = 150, kProfiles = 300;
  auto store = load();
  for (int i = 0; i < kProfiles; ++i) store->getProfileList()->addProfile(("player" + std::to_string(i)).c_str());
  store->saveSettings();
  pid_t writers[2];
  for (pid_t& writer : writers) {
    writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      for (int i = 0; i < kSaves; ++i) store->saveSettings();
      _exit(0);
    }
  }
  int reads = 0, torn = 0, running = 2;
  while (running > 0) {
    TiXmlDocument document;
    CProfileList profiles;
    CTopScores scores;
    SETTINGS settings;
    const bool parsed = parseStoreText(readStore(), document);
    const StoreReadReport report = parsed ? ::readStore(document, profiles, scores, settings) : StoreReadReport();
    ++reads;
    if (!report.hasSettings || profiles.getList().size() != kProfiles) ++torn;
    for (pid_t& writer : writers) {
      int status = 0;
      if (writer > 0 && waitpid(writer, &status, WNOHANG) == writer) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        writer = 0;
        --running;
      }
    }
  }
  EXPECT_GT(reads, 10);
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  EXPECT_EQ(entries(user), std::vector<std::string>{"profiles.xml"});
}

// A condition under which saves fail, made before the store loads and cleared later.
struct SaveFailure {
  const char* label;
  bool damaged;     // the file at the path is cut and has to be moved aside first
  bool movedAside;  // and it can be: it leaves the path whole for the backup name
  std::function<void(StoreTest&, CSettingsManager&)> make;
  std::function<void(StoreTest&, CSettingsManager&)> clear;
};

const std::string kCut = "<root><profiles>" + profileElement("anna") + "</profiles>";

// The player hears once that progress cannot be saved, however many saves fail, and once that it
// is saved again when a later save works; the file is left as it was until then. Answers what
// went otherwise, empty when nothing did (it may run in a child process).
std::string RunSaveFailure(StoreTest& test, const SaveFailure& c) {
  std::string problems;
  auto expect = [&](bool holds, const std::string& what) {
    if (!holds) problems += std::string(c.label) + ": " + what + "\n";
  };
  const std::string before = c.damaged ? kCut : kValid;
  test.writeStore(before);
  CSettingsManager store;
  c.make(test, store);
  store.loadSettings();
  if (!c.damaged) store.saveSettings();  // a valid file loads without a save
  expect(store.isSaveFailing(), "the first save failed");
  expect(store.takeSaveNotice() == SaveNotice::Failing, "the player is told saving failed");
  store.getSettings().volume = 7;
  store.saveSettings();
  store.saveSettings();
  expect(store.isSaveFailing(), "later saves fail too");
  expect(store.takeSaveNotice() == SaveNotice::None, "told once only");
  // A damaged file moved aside is gone from the path, whole at its backup name; anything else,
  // a damaged file that cannot be moved too, stays byte for byte.
  if (c.movedAside)
    expect(!test.exists(test.path()) && testsupport::ReadFile(test.backup()) == before, "the file moved aside whole");
  else
    expect(test.exists(test.path()) && test.readStore() == before, "the file left as it was");
  c.clear(test, store);
  store.saveSettings();
  expect(!store.isSaveFailing(), "the save after the condition cleared works");
  expect(store.takeSaveNotice() == SaveNotice::Working, "the player is told saving works again");
  expect(store.takeSaveNotice() == SaveNotice::None, "told that once only");
  expect(test.readStore().find("volume=\"7\"") != std::string::npos, "the change is saved");
  for (const std::string& name : entries(test.user))
    expect(name.find(".tmp") == std::string::npos, "no temporary file left: " + name);
  return problems;
}

// Runs the case in a child process: resource limits stay with the child.
std::string RunSaveFailureInChild(StoreTest& test, const SaveFailure& c) {
  const std::string report = test.temp.path() + "/child-report";
  const pid_t child = fork();
  if (child == 0) {
    std::ofstream(report) << RunSaveFailure(test, c);
    _exit(0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::string(c.label) + ": the child did not finish";
  return testsupport::ReadFile(report);
}

void keepOps(CSettingsManager& store, std::unique_ptr<FailingOps> ops) {
  static std::vector<std::unique_ptr<FailingOps>> kept;
  store.setFileOps(ops.get());
  kept.push_back(std::move(ops));
}

TEST_F(StoreTest, SavesThatFailAreToldOnceAndAgainWhenTheyWork) {
  const auto realOps = [](StoreTest&, CSettingsManager& store) { store.setFileOps(nullptr); };
  const auto withOps = [](FailingOps::Step step, int error) {
    return [step, error](StoreTest&, CSettingsManager& store) { keepOps(store, std::make_unique<FailingOps>(step, error)); };
  };
  const SaveFailure cases[] = {
      // Root writes anywhere: the folder is closed to it while the capabilities are lowered.
      {"UnwritableFolder", false, false,
       [](StoreTest& t, CSettingsManager&) { fs::permissions(t.user, fs::perms::owner_read | fs::perms::owner_exec); },
       [](StoreTest& t, CSettingsManager&) { fs::permissions(t.user, fs::perms::owner_all); }},
      {"DiskFull", false, false, withOps(FailingOps::Write, ENOSPC), realOps},
      {"DamagedOnAFullDisk", true, true, withOps(FailingOps::Write, ENOSPC), realOps},
      {"CannotBeMovedAside", true, false, withOps(FailingOps::MoveAside, EPERM), realOps},
      // Last: its copies are checked after the table.
      {"EveryBackupNameTaken", true, false,
       [](StoreTest& t, CSettingsManager&) {
         writeFile(t.backup(), "first");
         for (int n = 2; n <= 1000; ++n) writeFile(t.backup() + "." + std::to_string(n), "");
       },
       [](StoreTest& t, CSettingsManager&) { fs::remove(t.backup() + ".500"); }},
  };
  for (const SaveFailure& c : cases) {
    WithoutFileOverride unprivileged;
    ASSERT_TRUE(unprivileged.Works());
    for (const std::string& name : entries(user)) fs::remove(user + "/" + name);
    EXPECT_EQ(RunSaveFailure(*this, c), "");
  }
  EXPECT_EQ(testsupport::ReadFile(backup() + ".500"), kCut);
  EXPECT_EQ(testsupport::ReadFile(backup()), "first");
}

// A small file-size limit (ulimit -f): the write fails instead of ending the program, and saving
// works again once the limit is raised.
TEST_F(StoreTest, AFileSizeLimitIsToldOnceAndAgainWhenRaised) {
  const SaveFailure limit{
      "FileSizeLimit", false, false,
      [](StoreTest&, CSettingsManager&) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small{64, RLIM_INFINITY};
        getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 64;
        setrlimit(RLIMIT_FSIZE, &small);
      },
      [](StoreTest&, CSettingsManager&) {
        rlimit raised{};
        getrlimit(RLIMIT_FSIZE, &raised);
        raised.rlim_cur = raised.rlim_max;
        setrlimit(RLIMIT_FSIZE, &raised);
      }};
  EXPECT_EQ(RunSaveFailureInChild(*this, limit), "");
}

// While a damaged file cannot be moved aside every save tries again; the log hears of it once,
// and again only when what it has to say changes.
TEST_F(StoreTest, AFileThatCannotBeMovedAsideIsLoggedOncePerChange) {
  writeStore(kCut);
  FailingOps ops(FailingOps::MoveAside, EPERM);
  CSettingsManager store;
  store.setFileOps(&ops);
  testsupport::LogCapture log;
  store.loadSettings();
  for (int i = 0; i < 3; ++i) store.saveSettings();
  const std::string blocked = "[" + path() + "] is damaged and cannot be moved aside (";
  EXPECT_EQ(log.CountContaining(Quenlor::LOG_ERROR, ""), 1) << log.Text();
  EXPECT_EQ(log.CountContaining(Quenlor::LOG_ERROR, blocked + std::strerror(EPERM)), 1) << log.Text();

  ops.error = EBUSY;
  for (int i = 0; i < 3; ++i) store.saveSettings();
  EXPECT_EQ(log.CountContaining(Quenlor::LOG_ERROR, ""), 2) << log.Text();
  EXPECT_EQ(log.CountContaining(Quenlor::LOG_ERROR, blocked + std::strerror(EBUSY)), 1) << log.Text();
  EXPECT_EQ(readStore(), kCut);

  ops.step = FailingOps::None;
  store.saveSettings();
  store.saveSettings();
  EXPECT_EQ(log.CountContaining(Quenlor::LOG_ERROR, ""), 3) << log.Text();
  EXPECT_TRUE(log.Has(Quenlor::LOG_ERROR, "[" + path() + "] is damaged; moved to [" + backup() + "]"));
  EXPECT_EQ(testsupport::ReadFile(backup()), kCut);
}

// At quit a store whose last save failed is saved once more: the change reaches the disk once the
// trouble is gone, and the caller hears when it does not. A store that saved well is left alone.
TEST_F(StoreTest, AQuitSavesWhatTheLastFailedSaveLeftOut) {
  struct CountingOps : FailingOps {
    using FailingOps::FailingOps;
    FILE* create(const std::string& path) override {
      ++creates;
      return FailingOps::create(path);
    }
    int creates = 0;
  } ops(FailingOps::None);
  writeStore(kValid);
  auto store = load();
  store->setFileOps(&ops);
  EXPECT_TRUE(store->saveBeforeQuit());
  EXPECT_EQ(ops.creates, 0);

  ops.step = FailingOps::Create;
  store->getProfileList()->addProfile("zed");
  store->saveSettings();
  EXPECT_EQ(store->getSaveProblem(), std::strerror(EACCES));
  EXPECT_FALSE(store->saveBeforeQuit());
  EXPECT_EQ(readStore(), kValid);

  ops.step = FailingOps::None;
  EXPECT_TRUE(store->saveBeforeQuit());
  EXPECT_NE(readStore().find("name=\"zed\""), std::string::npos);
  EXPECT_EQ(store->getSaveProblem(), "");
}

// A damaged file that cannot be moved aside stays where it is, and every save fails from the load
// on, save points that change nothing included. At quit only what changed since the load is lost;
// the file is left as it was either way.
TEST_F(StoreTest, AQuitOverADamagedFileLeftInPlaceLosesOnlyWhatChanged) {
  // Anna is read whole; the nameless score makes the file one to move aside.
  const std::string damaged = storeWith(profileElement("anna", 120, 2) + "<lastProfile name=\"anna\" />",
                                        "<topScores><score score=\"9\" /></topScores>");
  const struct {
    const char* what;
    std::function<void(CSettingsManager&)> change;
    bool lost;
  } cases[] = {
      {"nothing", [](CSettingsManager&) {}, false},
      {"a new profile", [](CSettingsManager& store) { store.getProfileList()->addProfile("zed"); }, true},
      {"a level won",
       [](CSettingsManager& store) {
         CProfile* anna = store.getProfileList()->getCurrentProfile();
         anna->setLevel(3);
         anna->setScore(480);
       },
       true},
      {"a setting", [](CSettingsManager& store) { store.getSettings().volume = 40; }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeStore(damaged);
    FailingOps ops(FailingOps::MoveAside, EACCES);
    CSettingsManager store;
    store.setFileOps(&ops);
    store.loadSettings();
    ASSERT_TRUE(store.isSaveFailing());
    ASSERT_NE(store.getProfileList()->getCurrentProfile(), nullptr);
    c.change(store);
    store.saveSettings();
    EXPECT_EQ(store.saveBeforeQuit(), !c.lost);
    EXPECT_TRUE(store.isSaveFailing());
    EXPECT_EQ(readStore(), damaged);
  }
}

// What stands at the store's path when it cannot be used: made by the case, checked to be
// whole at the name it was moved to.
struct UnusableCase {
  const char* label;
  const char* logged;  // how the log names the trouble
  std::function<void(const std::string& path)> make;
  std::function<bool(const std::string& aside, const std::string& path)> intact;
};

void PrintTo(const UnusableCase& c, std::ostream* out) { *out << c.label; }

class StoreUnusableFile : public StoreTest, public ::testing::WithParamInterface<UnusableCase> {};

// A pipe must not block the start, an endless device must not be read without end, and none of
// them may stop the saves: each is moved aside whole (a link as the link), the game goes on with
// a fresh store that it saves as usual, and the player hears once where the old one went. A
// second damage goes to the next free name and keeps the first copy.
TEST_P(StoreUnusableFile, IsMovedAsideAndTheStoreStartsFreshAndSaves) {
  const UnusableCase& c = GetParam();
  for (const std::string& aside : {backup(), backup() + ".2"}) {
    SCOPED_TRACE(aside);
    fs::remove(path());
    c.make(path());
    const size_t before = testsupport::LogSize();
    std::unique_ptr<CSettingsManager> store;
    {
      WithoutFileOverride unprivileged;
      ASSERT_TRUE(unprivileged.Works());
      store = load();
    }
    EXPECT_FALSE(store->isSaveBlocked());
    EXPECT_EQ(store->getMovedAsidePath(), aside);
    const std::string notice = store->takeNotice();
    EXPECT_NE(notice.find("\"" + aside + "\""), std::string::npos) << notice;
    EXPECT_EQ(store->takeNotice(), "");
    EXPECT_TRUE(testsupport::LogHasSince(before, std::string(c.logged) + "; moved to [" + aside + "]"));
    EXPECT_EQ(readStore(), golden());
    EXPECT_TRUE(c.intact(aside, path()));
    EXPECT_TRUE(c.intact(backup(), path()));

    store->getSettings().volume = 7;
    store->saveSettings();
    EXPECT_NE(readStore().find("volume=\"7\""), std::string::npos);
  }
  for (const std::string& name : entries(user)) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

const std::string kJunk("\x01\xFFjunk bytes, no root element at all\x80\x00tail", 40);
constexpr uintmax_t kTooLarge = 16u * 1024 * 1024 + 1;

INSTANTIATE_TEST_SUITE_P(
    Kinds, StoreUnusableFile,
    ::testing::Values(
        UnusableCase{"Junk", "is damaged", [](const std::string& path) { writeFile(path, kJunk); },
                     [](const std::string& aside, const std::string&) {
                       return testsupport::ReadFile(aside) == kJunk;
                     }},
        UnusableCase{"TooLarge", "is larger than any player store",
                     [](const std::string& path) { writeFile(path, std::string(kTooLarge, 'x')); },
                     [](const std::string& aside, const std::string&) { return fs::file_size(aside) == kTooLarge; }},
        UnusableCase{"Folder", "is a folder, not a player store",
                     [](const std::string& path) { fs::create_directories(path + "/inner"); },
                     [](const std::string& aside, const std::string&) { return fs::is_directory(aside + "/inner"); }},
        UnusableCase{"NamedPipe", "is a named pipe, not a player store",
                     [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
                     [](const std::string& aside, const std::string&) {
                       return fs::is_fifo(fs::symlink_status(aside));
                     }},
        UnusableCase{"LinkToDevZero", "is a character device, not a player store",
                     [](const std::string& path) { fs::create_symlink("/dev/zero", path); },
                     [](const std::string& aside, const std::string&) { return isLinkTo(aside, "/dev/zero"); }},
        UnusableCase{"LinkToFolder", "is a folder, not a player store",
                     [](const std::string& path) {
                       fs::create_directories(path + ".folder/inner");
                       fs::create_symlink(path + ".folder", path);
                     },
                     [](const std::string& aside, const std::string& path) {
                       return isLinkTo(aside, path + ".folder") && fs::is_directory(aside + "/inner");
                     }},
        // As root, read only while the capabilities that override permissions are lowered.
        UnusableCase{"Unreadable", "is unreadable (Permission denied)",
                     [](const std::string& path) {
                       writeFile(path, kValid);
                       fs::permissions(path, fs::perms::none);
                     },
                     [](const std::string& aside, const std::string&) {
                       return fs::status(aside).permissions() == fs::perms::none &&
                              testsupport::ReadFile(aside) == kValid;
                     }}),
    [](const ::testing::TestParamInfo<UnusableCase>& info) { return std::string(info.param.label); });

TEST_F(StoreTest, ADanglingLinkCountsAsAMissingFile) {
  fs::create_symlink(user + "/nowhere.xml", path());
  auto store = load();
  EXPECT_FALSE(store->isSaveBlocked());
  EXPECT_FALSE(exists(backup()));
  EXPECT_EQ(store->takeNotice(), "");
  EXPECT_EQ(store->getSettings().volume, 50);
}

TEST_F(StoreTest, EveryPrefixOfAValidFileLoadsAndDamageIsMovedAside) {
  for (size_t length = 0; length < kValid.size(); ++length) {
    const std::string prefix = kValid.substr(0, length);
    fs::remove(backup());
    writeStore(prefix);
    auto store = load();
    store->saveSettings();
    ASSERT_TRUE(exists(backup())) << length;  // every proper prefix is damaged
    ASSERT_EQ(testsupport::ReadFile(backup()), prefix) << length;
    ASSERT_NE(readStore().find("<settings"), std::string::npos) << length;
  }
}

TEST_F(StoreTest, DeepNestingIsRefusedWithoutParsing) {
  std::string deep;
  for (int i = 0; i < 200000; ++i) deep += "<a>";
  writeStore(deep);
  auto store = load();
  EXPECT_EQ(testsupport::ReadFile(backup()), deep);
  EXPECT_EQ(readStore(), golden());
  EXPECT_TRUE(testsupport::LogHas("nests too deep"));
}

TEST(StoreReaders, WorkOnADocumentWithoutAnyFile) {
  TiXmlDocument document;
  ASSERT_TRUE(parseStoreText(kValid, document));
  CProfileList profiles;
  CTopScores scores;
  SETTINGS settings;
  StoreReadReport report = readStore(document, profiles, scores, settings);
  EXPECT_TRUE(report.hasRoot && report.hasProfiles && report.hasSettings);
  EXPECT_TRUE(report.profilesIntact && report.scoresIntact);
  ASSERT_EQ(profiles.getList().size(), 2u);
  EXPECT_STREQ(profiles.getCurrentProfile()->getName(), "bert");
  EXPECT_EQ(scores.getRecords().size(), 1u);

  TiXmlDocument crlf;
  ASSERT_TRUE(parseStoreText("<root>\r\n<profiles>\r<lastProfile name=\"a\r\nb\" /></profiles></root>", crlf));
  EXPECT_STREQ(crlf.RootElement()->FirstChildElement("profiles")->FirstChildElement("lastProfile")->Attribute("name"),
               "a\nb");
}

// A copy killed while saving leaves its temporary file; the next start, holding the folder's
// lock, removes every one of them (whatever process the number names: no other copy can be
// saving) and nothing else.
TEST_F(StoreTest, TemporaryFilesOfUnfinishedSavesAreRemovedAndNothingElse) {
  writeStore(kValid);
  const std::string ours = std::to_string(getpid());
  const std::vector<std::string> stale = {"profiles.xml.4194304-1.tmp", "profiles.xml." + ours + "-12.tmp",
                                          "profiles.xml.1-1.tmp"};
  const std::vector<std::string> kept = {
      "other.xml.12-3.tmp",    "profiles.xml",         "profiles.xml.-3.tmp",    "profiles.xml.12-.tmp",
      "profiles.xml.12-3.tmpx", "profiles.xml.12a-3.tmp", "profiles.xml.12-3-4.tmp", "profiles.xml.bak",
      "profiles.xml.tmp",      "profiles.xml.5-6.tmp", "profiles.xml.7-8.tmp"};
  for (const std::string& name : stale) writeFile(user + "/" + name, "<root><prof");
  for (const std::string& name : kept) {
    if (name == "profiles.xml") continue;
    if (name == "profiles.xml.5-6.tmp") fs::create_directories(user + "/" + name + "/inner");
    else if (name == "profiles.xml.7-8.tmp") fs::create_symlink(path(), user + "/" + name);
    else writeFile(user + "/" + name, "keep");
  }
  const size_t before = testsupport::LogSize();
  EXPECT_EQ(removeStaleStoreTemporaries(path()), 3);
  std::vector<std::string> expected = kept;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries(user), expected);
  EXPECT_EQ(readStore(), kValid);
  EXPECT_TRUE(testsupport::LogHasSince(before, "profiles.xml." + ours + "-12.tmp], left by a save that never finished"));
  EXPECT_EQ(removeStaleStoreTemporaries(user + "/missing/profiles.xml"), 0);
}
