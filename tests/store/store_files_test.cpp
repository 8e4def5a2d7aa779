// How the store treats its file: atomic saves, backups of damaged files, hostile bytes.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "log_capture.h"
#include "store_fixture.h"

namespace {

// The real file operations with one of them failing.
class FailingOps : public CStoreFileOps {
 public:
  enum Step { None, Open, Write, Flush, Close, Rename, Copy };
  explicit FailingOps(Step step) : step(step) {}

  FILE* open(const std::string& path, const char* mode) override {
    if (step == Open) return nullptr;
    return CStoreFileOps::open(path, mode);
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
  bool copy(const std::string& from, const std::string& to) override {
    return step != Copy && CStoreFileOps::copy(from, to);
  }

  Step step;
};

const std::string kValid = storeWith(profileElement("anna", 120) + profileElement("bert", 80) +
                                         "<lastProfile name=\"bert\" />",
                                     "<topScores><score name=\"old\" score=\"77\" /></topScores>");

}  // namespace

TEST_F(StoreTest, JunkFileIsBackedUpBesideTheGoldenFreshFile) {
  const char raw[] = "\x01\xFFjunk bytes, no root element at all\x80\x00tail";
  const std::string junk(raw, sizeof(raw) - 1);
  writeStore(junk);
  auto store = load();
  EXPECT_EQ(testsupport::ReadFile(backup()), junk);
  EXPECT_EQ(readStore(), golden());
  EXPECT_FALSE(exists(path() + ".tmp"));
  EXPECT_FALSE(exists(backup() + ".tmp"));
}

TEST_F(StoreTest, EmptyFileIsBackedUpToo) {
  writeStore("");
  auto store = load();
  EXPECT_TRUE(exists(backup()));
  EXPECT_EQ(testsupport::ReadFile(backup()), "");
  EXPECT_EQ(readStore(), golden());
}

TEST_F(StoreTest, EveryFailedSaveStepLeavesTheOldFileAlone) {
  const FailingOps::Step steps[] = {FailingOps::Open, FailingOps::Write, FailingOps::Flush,
                                    FailingOps::Close, FailingOps::Rename};
  for (FailingOps::Step step : steps) {
    writeStore(kValid);
    auto store = load();
    FailingOps ops(step);
    store->setFileOps(&ops);
    store->getProfileList()->addProfile("carl");
    size_t before = testsupport::LogSize();
    store->saveSettings();
    EXPECT_EQ(readStore(), kValid) << "step " << step;
    EXPECT_FALSE(exists(path() + ".tmp")) << "step " << step;
    EXPECT_TRUE(testsupport::LogHasSince(before, "profiles.xml")) << "step " << step;

    store->setFileOps(nullptr);  // the next save works again
    store->saveSettings();
    EXPECT_NE(readStore().find("carl"), std::string::npos) << "step " << step;
  }
}

TEST_F(StoreTest, AFolderInTheWayOfTheTemporaryFile) {
  writeStore(kValid);
  std::filesystem::create_directories(path() + ".tmp/inside");
  auto store = load();
  store->getSettings().volume = 3;
  store->saveSettings();
  EXPECT_EQ(readStore(), kValid);
  EXPECT_TRUE(std::filesystem::is_directory(path() + ".tmp/inside"));
}

TEST_F(StoreTest, AFailedBackupBlocksEverySaveOfTheRun) {
  const std::string damaged = "<root><profiles>" + profileElement("anna") + "</profiles>";  // cut
  writeStore(damaged);
  FailingOps ops(FailingOps::Copy);
  CSettingsManager store;
  store.setFileOps(&ops);
  store.loadSettings();  // would reset and save: the root lacks settings
  EXPECT_TRUE(store.isSaveBlocked());
  EXPECT_EQ(readStore(), damaged);
  EXPECT_FALSE(exists(backup()));
  store.setFileOps(nullptr);
  store.saveSettings();
  store.resetSettings();
  EXPECT_EQ(readStore(), damaged);
  EXPECT_TRUE(testsupport::LogHas("will not be replaced in this run"));
}

TEST_F(StoreTest, AnOlderBackupSurvivesAFailedCopy) {
  temp.write("docs/Thalvery 1.0/profiles.xml.bak", "older backup");
  writeStore("not xml");
  FailingOps ops(FailingOps::Copy);
  CSettingsManager store;
  store.setFileOps(&ops);
  store.loadSettings();
  EXPECT_EQ(testsupport::ReadFile(backup()), "older backup");
  EXPECT_EQ(readStore(), "not xml");
}

TEST_F(StoreTest, AStoreThatIsAFolderIsNeitherReadNorReplaced) {
  std::filesystem::create_directories(path() + "/inner");
  auto store = load();
  EXPECT_TRUE(store->isSaveBlocked());
  EXPECT_TRUE(std::filesystem::is_directory(path() + "/inner"));
  EXPECT_EQ(store->getSettings().volume, 50);
}

// What stands at the store's path when it is no regular file: made by the case, checked to be
// still there afterwards.
struct SpecialCase {
  const char* label;
  const char* kind;  // as the log names it
  std::function<void(const std::string& path)> make;
  std::function<bool(const std::string& path)> intact;
};

void PrintTo(const SpecialCase& c, std::ostream* out) { *out << c.label; }

class StoreSpecialFile : public StoreTest, public ::testing::WithParamInterface<SpecialCase> {};

// A pipe must not block the start, an endless device must not be read or copied without end.
TEST_P(StoreSpecialFile, IsNeitherReadNorCopiedNorReplacedAndTheGameStartsWithDefaults) {
  const SpecialCase& c = GetParam();
  c.make(path());
  auto store = load();
  EXPECT_TRUE(store->isSaveBlocked());
  EXPECT_EQ(store->getSettings().volume, 50);
  EXPECT_TRUE(testsupport::LogHas(std::string("is ") + c.kind + ", not a player store"));
  store->saveSettings();
  store->resetSettings();
  EXPECT_TRUE(c.intact(path()));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(backup())));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(backup() + ".tmp")));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path() + ".tmp")));
}

bool isLinkTo(const std::string& path, const std::string& target) {
  return std::filesystem::is_symlink(std::filesystem::symlink_status(path)) &&
         std::filesystem::read_symlink(path) == target;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StoreSpecialFile,
    ::testing::Values(
        SpecialCase{"NamedPipe", "a named pipe",
                    [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
                    [](const std::string& path) {
                      return std::filesystem::is_fifo(std::filesystem::symlink_status(path));
                    }},
        SpecialCase{"LinkToDevZero", "a character device",
                    [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
                    [](const std::string& path) { return isLinkTo(path, "/dev/zero"); }},
        SpecialCase{"LinkToFolder", "a folder",
                    [](const std::string& path) {
                      std::filesystem::create_directories(path + ".folder/inner");
                      std::filesystem::create_symlink(path + ".folder", path);
                    },
                    [](const std::string& path) {
                      return isLinkTo(path, path + ".folder") && std::filesystem::is_directory(path + "/inner");
                    }}),
    [](const ::testing::TestParamInfo<SpecialCase>& info) { return std::string(info.param.label); });

TEST_F(StoreTest, ADanglingLinkCountsAsAMissingFile) {
  std::filesystem::create_symlink(user + "/nowhere.xml", path());
  auto store = load();
  EXPECT_FALSE(store->isSaveBlocked());
  EXPECT_FALSE(exists(backup()));
  EXPECT_EQ(store->getSettings().volume, 50);
}

TEST_F(StoreTest, AFileBeyondTheSizeLimitIsNotCopied) {
  // Damaged and larger than any store: kept, not copied, not replaced.
  writeStore(std::string(16 * 1024 * 1024 + 1, 'x'));
  auto store = load();
  EXPECT_TRUE(store->isSaveBlocked());
  EXPECT_FALSE(exists(backup()));
  EXPECT_EQ(std::filesystem::file_size(path()), 16u * 1024 * 1024 + 1);
}

TEST_F(StoreTest, EveryPrefixOfAValidFileLoadsAndDamageIsBackedUp) {
  for (size_t length = 0; length < kValid.size(); ++length) {
    const std::string prefix = kValid.substr(0, length);
    std::filesystem::remove(backup());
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
