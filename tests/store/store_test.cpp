// The player store's reading, writing and profile operations.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "log_capture.h"
#include "store_fixture.h"

namespace {

// Names are collected in list order, so each comparison checks order as well as content.
std::vector<std::string> names(CProfileList& list) {
  std::vector<std::string> out;
  for (CProfile* profile : list.getList()) out.push_back(profile->getName());
  return out;
}

// Pairs are kept in table order, so sorting and tie order are part of every comparison.
std::vector<std::pair<std::string, int>> records(const std::vector<_TOP_SCORE_VALUE>& table) {
  std::vector<std::pair<std::string, int>> out;
  for (const _TOP_SCORE_VALUE& record : table) out.emplace_back(record.name, record.score);
  return out;
}

}  // namespace

// Both volumes are zeroed first, so the asserted 0.5 and 1.0 can only come from constructing the
// store.
TEST_F(StoreTest, ConstructionTakesDefaultsAndTheDesktopSize) {
  CGameServices::getSingleton().musicVolume = 0.0f;
  CGameServices::getSingleton().effectsVolume = 0.0f;
  CSettingsManager store;
  EXPECT_EQ(store.getProfileList(), nullptr);
  EXPECT_EQ(store.getTopScores(), nullptr);
  EXPECT_EQ(store.getSettings().volume, 50);
  EXPECT_EQ(store.getSettings().music, 25);
  EXPECT_TRUE(store.getSettings().fullscreen);
  // The width and height come from the query installed in SetUp, not from the real desktop.
  EXPECT_EQ(store.getSettings().desktopWidth, 1280);
  EXPECT_EQ(store.getSettings().desktopHeight, 1024);
  EXPECT_FLOAT_EQ(CGameServices::getSingleton().musicVolume, 0.5f);
  EXPECT_FLOAT_EQ(CGameServices::getSingleton().effectsVolume, 1.0f);
  EXPECT_FALSE(exists(path()));  // nothing is written before loading
}

// With no file on disk, loading writes the fresh file byte for byte and makes no backup, since
// there was nothing to move aside.
TEST_F(StoreTest, FirstStartWritesTheGoldenFreshFile) {
  auto store = load();
  EXPECT_EQ(readStore(), golden());
  EXPECT_FALSE(exists(backup()));
  EXPECT_TRUE(store->getProfileList()->getList().empty());
  EXPECT_EQ(store->getProfileList()->getCurrentProfile(), nullptr);
  EXPECT_TRUE(store->getTopScores()->getRecords().empty());
}

TEST_F(StoreTest, HolderIsEmptyUntilFilled) {
  // This is a reference to the shared pointer itself, so assigning to holder fills the global that
  // getTopScoreList(chart) reads.
  std::shared_ptr<CSettingsManager>& holder = CSettingsManager::getSingleton();
  EXPECT_EQ(holder, nullptr);
  std::vector<_TOP_SCORE_VALUE> chart{_TOP_SCORE_VALUE{"x", 1}};
  // While the holder is empty the chart is cleared, so the stale entry x with 1 is dropped rather
  // than kept.
  getTopScoreList(chart);
  EXPECT_TRUE(chart.empty());

  holder = std::make_shared<CSettingsManager>();
  holder->loadSettings();
  // Once the holder is filled, the chart is built from the profiles, so the profile anna with
  // score 7 shows up.
  holder->getProfileList()->addProfile("anna")->setScore(7);
  getTopScoreList(chart);
  EXPECT_EQ(records(chart), (std::vector<std::pair<std::string, int>>{{"anna", 7}}));
  // Resetting the holder leaves the global empty again for later tests; EXPECT failures do not
  // stop the test before this line.
  holder.reset();
}

// What the settings become and whether the file is rewritten (and backed up).
struct ResetCase {
  const char* label;
  std::string file;
  int volume;
  int music;
  bool fullscreen;
  // True when the bytes on disk after loading differ from the bytes written, so a rewrite that
  // produced identical bytes would count as false.
  bool rewritten;
  // True when the file before loading was moved aside to the .bak path; the test then checks the
  // backup holds the original bytes.
  bool backedUp;
};

class StoreResetTest : public StoreTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(StoreResetTest, SettingsAsReadOrReset) {
  const ResetCase& c = GetParam();
  writeStore(c.file);
  auto store = load();
  EXPECT_EQ(store->getSettings().volume, c.volume);
  EXPECT_EQ(store->getSettings().music, c.music);
  EXPECT_EQ(store->getSettings().fullscreen, c.fullscreen);
  // Whether the file was rewritten is judged only by comparing its whole content with the input.
  EXPECT_EQ(readStore() != c.file, c.rewritten);
  EXPECT_EQ(exists(backup()), c.backedUp);
  if (c.backedUp) {
    EXPECT_EQ(testsupport::ReadFile(backup()), c.file);
  }
}

// Printing only the label keeps gtest failure messages short instead of dumping every field.
void PrintTo(const ResetCase& c, std::ostream* out) { *out << c.label; }

// The profiles part carries a lastProfile, so it reads as intact and only the settings decide what
// happens.
const std::string kAnna = profileElement("anna", 120) + "<lastProfile name=\"anna\" />";
const std::string kScores = "<topScores><score name=\"old\" score=\"77\" /></topScores>";

// Out-of-range settings reset all three values to 50, 25 and fullscreen and rewrite the file
// without a backup. In Volume51, for example, volume 51 is rejected while 50 is kept in
// FiftyAndZeroKept, so even the valid music 10 and fullscreen 0 are lost. An absent music
// attribute reads as 0, which is in range, so there is no rewrite. A missing settings, root or
// profiles part also resets the values, but the file is moved aside first.
INSTANTIATE_TEST_SUITE_P(
    Table, StoreResetTest,
    ::testing::Values(
        ResetCase{"Volume51", storeWith(kAnna, kScores, "<settings volume=\"51\" music=\"10\" fullscreen=\"0\" />"),
                  50, 25, true, true, false},
        // Past the int range: once wrapped to 40, now out of range like any other.
        ResetCase{"VolumePastTheIntRange",
                  storeWith(kAnna, kScores, "<settings volume=\"4294967336\" music=\"10\" fullscreen=\"0\" />"),
                  50, 25, true, true, false},
        ResetCase{"MusicMinus1", storeWith(kAnna, kScores, "<settings volume=\"5\" music=\"-1\" fullscreen=\"0\" />"),
                  50, 25, true, true, false},
        ResetCase{"FiftyAndZeroKept", storeWith(kAnna, kScores, "<settings volume=\"50\" music=\"0\" fullscreen=\"0\" />"),
                  50, 0, false, false, false},
        ResetCase{"MusicAbsentReadsZero", storeWith(kAnna, kScores, "<settings volume=\"20\" fullscreen=\"1\" />"),
                  20, 0, true, false, false},
        ResetCase{"SettingsAbsent", storeWith(kAnna, kScores, ""), 50, 25, true, true, true},
        ResetCase{"RootAbsent", "<notroot><settings volume=\"10\" music=\"10\" fullscreen=\"0\" /></notroot>",
                  50, 25, true, true, true},
        ResetCase{"ProfilesAbsent",
                  "<root>" + kScores + "<settings volume=\"10\" music=\"10\" fullscreen=\"0\" /></root>",
                  50, 25, true, true, true}),
    [](const ::testing::TestParamInfo<ResetCase>& info) { return std::string(info.param.label); });

// The file has no settings part, so the first load resets the settings and writes a new file, and
// the profiles and scores it already read must survive in that file.
TEST_F(StoreTest, ResetKeepsWhatWasReadBeforeTheGap) {
  writeStore("<root><profiles>" + kAnna + "</profiles>" + kScores + "</root>");
  auto store = load();
  EXPECT_EQ(names(*store->getProfileList()), std::vector<std::string>{"anna"});
  // The second load reads the file the first load wrote: it still has anna and old with 77, and
  // music is the default 25.
  auto again = load();
  EXPECT_EQ(names(*again->getProfileList()), std::vector<std::string>{"anna"});
  EXPECT_EQ(records(again->getTopScores()->getRecords()),
            (std::vector<std::pair<std::string, int>>{{"old", 77}}));
  EXPECT_EQ(again->getSettings().music, 25);
}

// The damage rules of the readers, as written, and whether the file is backed up.
struct DamageCase {
  const char* label;
  std::string profiles;
  std::string scores;
  std::vector<std::string> names;
  // Holds the expected name of the current profile; compared by string content.
  const char* current;  // null: no current profile
  std::vector<std::pair<std::string, int>> records;
  // Whether the file was moved aside; if not, the test expects the file to be left byte for byte
  // as written.
  bool backedUp;
};

class StoreDamageTest : public StoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(StoreDamageTest, ReadersKeepWhatTheRulesKeep) {
  const DamageCase& c = GetParam();
  const std::string file = storeWith(c.profiles, c.scores);
  writeStore(file);
  auto store = load();
  // The order of the names matters, so a reader that reorders profiles fails here even when it
  // keeps the right ones.
  EXPECT_EQ(names(*store->getProfileList()), c.names);
  CProfile* current = store->getProfileList()->getCurrentProfile();
  if (c.current) {
    ASSERT_NE(current, nullptr);
    EXPECT_STREQ(current->getName(), c.current);
  } else {
    EXPECT_EQ(current, nullptr);
  }
  EXPECT_EQ(records(store->getTopScores()->getRecords()), c.records);
  EXPECT_EQ(exists(backup()), c.backedUp);
  // After a backup, loading again must give the same names, which shows the rewritten file holds
  // exactly what was read from the damaged one.
  if (c.backedUp) {
    // Moved aside whole; what was read stands in the store at once.
    EXPECT_EQ(testsupport::ReadFile(backup()), file);
    EXPECT_EQ(names(*load()->getProfileList()), c.names);
  } else {
    EXPECT_EQ(readStore(), file);  // an intact file with intact settings is not written
  }
}

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.label; }

// Naming b as the last profile makes b current in the cases where both the profile and this
// element survive.
const std::string kLastB = "<lastProfile name=\"b\" />";
using Records = std::vector<std::pair<std::string, int>>;
using Names = std::vector<std::string>;

// Cases: without a lastProfile no profiles are kept and the file is moved aside. The first profile
// lacking an attribute or a name stops reading, so only a is kept and there is no current profile.
// A profile with an empty name is dropped without a backup, and a lastProfile that names nothing
// leaves no current profile. Scores are sorted highest first and ties keep file order (x before
// z); an empty score name is dropped, a missing score reads 0, and a score without a name empties
// the whole table.
INSTANTIATE_TEST_SUITE_P(
    Table, StoreDamageTest,
    ::testing::Values(
        DamageCase{"Intact", profileElement("a") + profileElement("b") + kLastB, "<topScores />",
                   Names{"a", "b"}, "b", Records{}, false},
        DamageCase{"LastProfileAnywhere", kLastB + profileElement("a") + profileElement("b"),
                   "<topScores />", Names{"a", "b"}, "b", Records{}, false},
        DamageCase{"NoLastProfileReadsNone", profileElement("a") + profileElement("b"),
                   "<topScores />", Names{}, nullptr, Records{}, true},
        DamageCase{"SecondProfileLacksScore",
                   profileElement("a") +
                       "<profile name=\"b\" lives=\"3\" level=\"0\" difficulty=\"0\" tooltips=\"1\" "
                       "tooltipsdata=\"\" powerupshowed=\"0\" />" +
                       profileElement("c") + kLastB,
                   "<topScores />", Names{"a"}, nullptr, Records{}, true},
        DamageCase{"ProfileWithoutNameEndsReading",
                   profileElement("a") + "<profile lives=\"3\" />" + profileElement("b") + kLastB,
                   "<topScores />", Names{"a"}, nullptr, Records{}, true},
        DamageCase{"LastProfileWithoutNameReadsOnlyTheFirst",
                   profileElement("a") + profileElement("b") + "<lastProfile />", "<topScores />",
                   Names{"a"}, nullptr, Records{}, true},
        DamageCase{"EmptyNameSkipped", profileElement("") + profileElement("b") + kLastB,
                   "<topScores />", Names{"b"}, "b", Records{}, false},
        DamageCase{"LastProfileNamesNoProfile",
                   profileElement("a") + "<lastProfile name=\"zed\" />", "<topScores />",
                   Names{"a"}, nullptr, Records{}, false},
        DamageCase{"LastMatchWins", profileElement("b", 1) + profileElement("b", 2) + kLastB,
                   "<topScores />", Names{"b", "b"}, "b", Records{}, false},
        DamageCase{"ScoresSortedStable", kLastB,
                   "<topScores><score name=\"x\" score=\"5\" /><score name=\"y\" score=\"9\" />"
                   "<score name=\"\" score=\"99\" /><score name=\"z\" score=\"5\" />"
                   "<score name=\"w\" /></topScores>",
                   Names{}, nullptr, Records{{"y", 9}, {"x", 5}, {"z", 5}, {"w", 0}}, false},
        DamageCase{"ScoreWithoutNameEmptiesTable", kLastB,
                   "<topScores><score name=\"x\" score=\"5\" /><score score=\"9\" /></topScores>",
                   Names{}, nullptr, Records{}, true},
        DamageCase{"TopScoresMissing", profileElement("b") + kLastB, "", Names{"b"}, "b",
                   Records{}, true}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.label); });

TEST_F(StoreTest, NumbersAndFlagsAreReadAsDecimalText) {
  writeStore(storeWith(
      "<profile name=\"n\" lives=\"x7\" level=\"12abc\" score=\"-40\" difficulty=\"2\" tooltips=\"5\" "
      "tooltipsdata=\"0110\" powerupshowed=\"0\" /><lastProfile name=\"n\" />"));
  auto store = load();
  CProfile* profile = store->getProfileList()->getCurrentProfile();
  ASSERT_NE(profile, nullptr);
  // x7 has no leading digits and reads 0, 12abc reads its leading 12, and -40 keeps its sign.
  EXPECT_EQ(profile->getLives(), 0);
  EXPECT_EQ(profile->getLevel(), 12);
  EXPECT_EQ(profile->getScore(), -40);
  EXPECT_EQ(profile->getDifficulty(), 2);
  // Any nonzero tooltips value, here 5, reads back as 1.
  EXPECT_EQ(profile->getTooltips(), 1);
  EXPECT_EQ(profile->getTooltipsData(), "0110");
  EXPECT_EQ(profile->getPowerupShowed(), 0);
  // In-level state is not in the file, so it is always false after loading.
  EXPECT_FALSE(profile->getInLevel());
}

TEST_F(StoreTest, NamesWithHighBytesAndMarkupCharactersRoundTrip) {
  // The name mixes bytes above 127 with XML markup characters and quotes, so saving must escape
  // them and loading must give back the same bytes.
  const std::string name = "\xC0\xED\xED\xE0 & <b> \"q\" 'a' \x98\xFF";
  const std::string tips = "1<0>&\"'";
  {
    auto store = load();
    CProfile* profile = store->getProfileList()->addProfile(name.c_str());
    profile->setScore(321);
    profile->setTooltipsData(tips);
    store->getProfileList()->setCurrentProfile(profile);
    store->getTopScores()->insert(name.c_str(), 55);
    store->saveSettings();
  }
  auto store = load();
  ASSERT_EQ(names(*store->getProfileList()), std::vector<std::string>{name});
  CProfile* profile = store->getProfileList()->getCurrentProfile();
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->getScore(), 321);
  EXPECT_EQ(profile->getTooltipsData(), tips);
  EXPECT_EQ(records(store->getTopScores()->getRecords()), (Records{{name, 55}}));
  // No backup shows the second load found the written file intact.
  EXPECT_FALSE(exists(backup()));
}

TEST_F(StoreTest, SaveWritesProfilesThenScoresThenSettings) {
  auto store = load();
  CProfileList& list = *store->getProfileList();
  CProfile* a = list.addProfile("a");
  list.addProfile("");  // an empty name is not written
  a->setLives(2);
  a->setLevel(4);
  a->setScore(900);
  a->setDifficulty(3);
  a->setTooltips(0);
  a->setTooltipsData("10");
  // Any nonzero value is written as 1, so 7 appears as powerupshowed "1" in the expected text.
  a->setPowerupShowed(7);
  list.setCurrentProfile(a);
  store->getTopScores()->insert("gone", 10);
  store->getSettings().volume = 12;
  store->getSettings().music = 34;
  store->getSettings().fullscreen = false;
  store->saveSettings();
  // Four-space indentation and the exact order profiles, lastProfile, scores, settings are fixed
  // by this byte-for-byte comparison.
  EXPECT_EQ(readStore(),
            "<root>\n"
            "    <profiles>\n"
            "        <profile name=\"a\" lives=\"2\" level=\"4\" score=\"900\" difficulty=\"3\" "
            "tooltips=\"0\" tooltipsdata=\"10\" powerupshowed=\"1\" />\n"
            "        <lastProfile name=\"a\" />\n"
            "    </profiles>\n"
            "    <topScores>\n"
            "        <score name=\"gone\" score=\"10\" />\n"
            "    </topScores>\n"
            "    <settings volume=\"12\" music=\"34\" fullscreen=\"0\" />\n"
            "</root>\n");
}

// A new score equal to existing ones goes in front of them, and a full table drops its last entry.
// For example, filling 9, 5, 5, 1 puts r2 ahead of r1, and inserting 5 then gives r0, new, r2, r1,
// r3.
TEST(TopScores, InsertTieTable) {
  struct Case {
    const char* label;
    std::vector<int> before;
    int score;
    std::vector<std::pair<std::string, int>> after;
  };
  // Rows are inserted in order, so ties among them already come out newest first before the tested
  // insert.
  auto filled = [](std::vector<int> scores) {
    CTopScores table;
    for (size_t i = 0; i < scores.size(); ++i)
      table.insert(("r" + std::to_string(i)).c_str(), scores[i]);
    return table;
  };
  // Full-table cases: with 500 in the last place, the new 500 goes ahead of both 500s and the last
  // one is dropped. A score below every entry leaves the ten rows unchanged.
  const Case cases[] = {
      {"empty", {}, 5, {{"new", 5}}},
      {"equal goes first among equals", {9, 5, 5, 1}, 5,
       {{"r0", 9}, {"new", 5}, {"r2", 5}, {"r1", 5}, {"r3", 1}}},
      {"highest goes to the front", {9, 5}, 10, {{"new", 10}, {"r0", 9}, {"r1", 5}}},
      {"lowest goes to the end", {9, 5}, 1, {{"r0", 9}, {"r1", 5}, {"new", 1}}},
      {"full, last at 500: ahead of the 500s, last dropped",
       {900, 800, 700, 600, 600, 550, 510, 505, 500, 500},
       500,
       {{"r0", 900}, {"r1", 800}, {"r2", 700}, {"r4", 600}, {"r3", 600}, {"r5", 550},
        {"r6", 510}, {"r7", 505}, {"new", 500}, {"r9", 500}}},
      {"full, all above: dropped at once",
       {1000, 900, 800, 700, 600, 590, 580, 570, 560, 501},
       500,
       {{"r0", 1000}, {"r1", 900}, {"r2", 800}, {"r3", 700}, {"r4", 600}, {"r5", 590},
        {"r6", 580}, {"r7", 570}, {"r8", 560}, {"r9", 501}}},
  };
  for (const Case& c : cases) {
    CTopScores table = filled(c.before);
    table.insert("new", c.score);
    EXPECT_EQ(records(table.getRecords()), c.after) << c.label;
    // Every case must leave at most getMaxCount rows.
    EXPECT_LE(table.getRecords().size(), table.getMaxCount());
  }
}

// Loading does not cut the table: all 12 rows are kept and sorted with 111 first, and only the
// next insert trims it to 10.
TEST(TopScores, LoadKeepsMoreThanTenUntilTheNextInsert) {
  std::string xml = "<topScores>";
  for (int i = 0; i < 12; ++i) xml += "<score name=\"s" + std::to_string(i) + "\" score=\"" + std::to_string(100 + i) + "\" />";
  xml += "</topScores>";
  TiXmlDocument document;
  document.Parse(xml.c_str());
  CTopScores table;
  EXPECT_TRUE(table.load(document.RootElement()));
  EXPECT_EQ(table.getRecords().size(), 12u);
  EXPECT_EQ(table.getRecords().front().score, 111);
  table.insert("x", 0);
  EXPECT_EQ(table.getRecords().size(), 10u);
}

// The chart joins profile scores with stored records. With a tie at 300, profiles come first in
// list order, then stored records.
TEST(TopScores, ChartJoinsProfilesAndStoredRecords) {
  CProfileList profiles;
  profiles.addProfile("A")->setScore(300);
  profiles.addProfile("B")->setScore(300);
  CTopScores stored;
  stored.insert("C", 300);
  std::vector<_TOP_SCORE_VALUE> chart;
  getTopScoreList(profiles, stored, chart);
  EXPECT_EQ(records(chart), (Records{{"A", 300}, {"B", 300}, {"C", 300}}));

  // Ten stored records from 400 to 409 push every 300 out, because the chart keeps only the top
  // ten, highest first.
  for (int i = 0; i < 10; ++i) stored.insert(("s" + std::to_string(i)).c_str(), 400 + i);
  getTopScoreList(profiles, stored, chart);
  ASSERT_EQ(chart.size(), 10u);
  EXPECT_EQ(chart.front().score, 409);
  EXPECT_EQ(chart.back().score, 400);
}

// Renaming keeps the same profile object in the same place, so progress and the current pointer
// stay put. After saving, lastProfile carries the new name.
TEST_F(StoreTest, RenameKeepsProgressAndPlaceAndLastProfileFollows) {
  auto store = load();
  CProfileList& list = *store->getProfileList();
  list.addProfile("first");
  CProfile* anna = list.addProfile("anna");
  list.addProfile("last");
  anna->setScore(450);
  anna->setLevel(6);
  anna->setLives(1);
  list.setCurrentProfile(anna);
  list.renameProfile(anna, "hanna");
  EXPECT_EQ(names(list), (Names{"first", "hanna", "last"}));
  EXPECT_EQ(list.getCurrentProfile(), anna);
  store->saveSettings();

  auto again = load();
  CProfile* current = again->getProfileList()->getCurrentProfile();
  ASSERT_NE(current, nullptr);
  EXPECT_STREQ(current->getName(), "hanna");
  EXPECT_EQ(current->getScore(), 450);
  EXPECT_EQ(current->getLevel(), 6);
  EXPECT_EQ(current->getLives(), 1);
}

TEST_F(StoreTest, DeletingTheCurrentProfileClearsLastProfile) {
  auto store = load();
  CProfileList& list = *store->getProfileList();
  CProfile* anna = list.addProfile("anna");
  list.addProfile("bert");
  list.setCurrentProfile(anna);
  // Deleting the current profile clears the current pointer, and the saved file then has a
  // lastProfile with an empty name.
  list.deleteProfile(anna);
  EXPECT_EQ(list.getCurrentProfile(), nullptr);
  EXPECT_EQ(names(list), Names{"bert"});
  EXPECT_STREQ(anna->getName(), "anna");  // still owned by the list: no dangling pointer
  list.deleteProfile(anna);               // no longer in the list: nothing happens
  store->saveSettings();
  EXPECT_NE(readStore().find("<lastProfile name=\"\" />"), std::string::npos);
}

// New profiles start at score 0, level -1, 3 lives and tooltips on, and are not made current.
TEST(ProfileList, AddFindAndReset) {
  CProfileList list;
  CProfile* anna = list.addProfile("Anna");
  EXPECT_EQ(list.getCurrentProfile(), nullptr);
  EXPECT_EQ(anna->getScore(), 0);
  EXPECT_EQ(anna->getLevel(), -1);
  EXPECT_EQ(anna->getLives(), 3);
  EXPECT_EQ(anna->getTooltips(), 1);
  // Finding a profile needs an exact, case-sensitive match of the whole name.
  EXPECT_TRUE(list.findProfile("Anna"));
  EXPECT_FALSE(list.findProfile("anna"));
  EXPECT_FALSE(list.findProfile("ANNA"));
  EXPECT_FALSE(list.findProfile("Ann"));

  anna->getSlots()[0] = 4;
  anna->getSlots()[2] = 9;
  anna->setDifficulty(2);
  anna->setTooltipsData("01");
  anna->setInLevel(true);
  anna->setPowerupShowed(1);
  anna->setTooltips(0);
  // resetProgress clears in-level and power-up state and turns tooltips back on, but keeps the
  // difficulty, the tooltip data and the slots.
  anna->resetProgress();
  EXPECT_FALSE(anna->getInLevel());
  EXPECT_EQ(anna->getPowerupShowed(), 0);
  EXPECT_EQ(anna->getTooltips(), 1);
  EXPECT_EQ(anna->getDifficulty(), 2);
  EXPECT_EQ(anna->getTooltipsData(), "01");
  EXPECT_EQ(anna->getSlots()[0], 4);
  anna->clearSlots();
  // clearSlots sets the first three slots to zero.
  EXPECT_EQ(anna->getSlots()[0] + anna->getSlots()[1] + anna->getSlots()[2], 0);
}

// Profile names, the lastProfile name and score names are all cut to their first 63 bytes on load.
// Because they are cut the same way, the 70-byte lastProfile still finds its profile.
TEST_F(StoreTest, NamesAreCutTo63BytesBeforeMatching) {
  const std::string longName(70, 'x');
  const std::string cut(63, 'x');
  writeStore(storeWith(profileElement(longName, 5) + "<lastProfile name=\"" + longName + "\" />",
                       "<topScores><score name=\"" + longName + "\" score=\"3\" /></topScores>"));
  auto store = load();
  EXPECT_EQ(names(*store->getProfileList()), Names{cut});
  ASSERT_NE(store->getProfileList()->getCurrentProfile(), nullptr);
  EXPECT_EQ(records(store->getTopScores()->getRecords()), (Records{{cut, 3}}));

  // addProfile cuts names the same way, so 200 bytes become 63.
  CProfile* added = store->getProfileList()->addProfile(std::string(200, 'y').c_str());
  EXPECT_EQ(std::strlen(added->getName()), 63u);
}

// Deletion removes only plain files directly inside the Profiles folder. Parent references,
// separators, empty names and control bytes are refused with a log line, and directories and
// missing files are left alone.
TEST_F(StoreTest, DeletionTouchesOnlyPlainFilesInTheProfilesFolder) {
  namespace fs = std::filesystem;
  auto touch = [](const std::string& file) { std::ofstream(file) << "x"; };
  touch(profilesFolder + "/anna");
  touch(temp.path() + "/x");           // what "../x" would reach
  touch(temp.path() + "/sentinel");    // beside the Profiles folder
  fs::create_directories(profilesFolder + "/a");
  touch(profilesFolder + "/a/b");
  fs::create_directories(profilesFolder + "/dir");

  CProfileList list;
  const std::string unsafe[] = {"../x", "..", ".", "a/b", "a\\b", "", std::string("bad\x01name")};
  for (const std::string& name : unsafe) {
    // The log size is taken before each call, so only the lines written by that call are searched.
    size_t before = testsupport::LogSize();
    list.deleteProfile(list.addProfile(name.c_str()));
    EXPECT_TRUE(testsupport::LogHasSince(before, "no plain file name")) << name;
  }
  list.deleteProfile(list.addProfile("dir"));
  list.deleteProfile(list.addProfile("nobody"));  // no file: nothing to report
  list.deleteProfile(list.addProfile("anna"));

  EXPECT_FALSE(fs::exists(profilesFolder + "/anna"));
  EXPECT_TRUE(fs::exists(temp.path() + "/x"));
  EXPECT_TRUE(fs::exists(temp.path() + "/sentinel"));
  EXPECT_TRUE(fs::exists(profilesFolder + "/a/b"));
  EXPECT_TRUE(fs::is_directory(profilesFolder + "/dir"));
  EXPECT_TRUE(fs::exists(profilesFolder));

  touch(profilesFolder + "/old");
  CProfile* renamed = list.addProfile("old");
  // Renaming moves the file, so after the rename no file with the old name is left.
  list.renameProfile(renamed, "new");
  EXPECT_FALSE(fs::exists(profilesFolder + "/old"));
  list.renameProfile(renamed, "../sentinel");
  // Renaming away from ../sentinel does not touch that file, because the old name is checked as
  // well as the new one.
  list.renameProfile(renamed, "x");  // the old name "../sentinel" is not plain
  EXPECT_TRUE(fs::exists(temp.path() + "/sentinel"));
}

TEST(ProfileFolder, PlainFileNames) {
  // Bytes above 127, spaces and a name made only of dots are accepted; an embedded NUL, a tab and
  // DEL are refused.
  EXPECT_TRUE(isPlainFileName("anna"));
  EXPECT_TRUE(isPlainFileName("\xC0\xED\xED\xE0 2"));
  EXPECT_TRUE(isPlainFileName("..."));
  EXPECT_FALSE(isPlainFileName(std::string("a\0b", 3)));
  EXPECT_FALSE(isPlainFileName("tab\there"));
  EXPECT_FALSE(isPlainFileName("del\x7f"));
}
