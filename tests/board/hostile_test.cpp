// Hostile level files: every prefix of a valid level, junk in the cell codes, numbers that do
// not fit, and thousands of seeded byte mutations. Each load gives a board or an exception,
// never a crash, a hang or a board that breaks its own rules.
#include <gtest/gtest.h>

#include <random>

#include "board_test_util.h"
#include "quenlor_exception.h"
#include "quenlor_random.h"

namespace {

class HostileLevelTest : public boardtest::FieldFixture {
 protected:
  void SetUp() override {
    FieldFixture::SetUp();
    WriteFile(kName, "<root/>");  // known to the file system from now on; rewritten in place
  }

  // Loads the bytes; answers whether a board came out. Anything but the engine's exception fails.
  bool Try(const std::string& bytes) {
    dir.write("game/" + std::string(kName), bytes);
    try {
      field->Load(kName);
    } catch (const Quenlor::Exception&) {
      return false;
    } catch (const std::exception& e) {
      ADD_FAILURE() << "unexpected exception: " << e.what();
      return false;
    }
    CheckBoard();
    return true;
  }

  // A loaded board keeps its own rules.
  void CheckBoard() {
    for (const CGameCell* cell : field->getCells()) {
      const CGameItem* item = cell->getItem();
      if (!cell->isEnabled()) {
        ASSERT_EQ(item, nullptr);
        continue;
      }
      ASSERT_NE(item, nullptr);
      ASSERT_TRUE(CItemTypeRegistry::isOrdinaryType(item->getType()) ||
                  CItemTypeRegistry::isBonusType(item->getType()));
      ASSERT_TRUE(item->getLayers() == 1 || item->getLayers() == 2);
      ASSERT_EQ(cell->getListener(), field.get());
    }
    for (const CGameField::CellLines* lines : {&field->getRowLines(), &field->getColumnLines()})
      for (const CGameField::CellLine& line : *lines)
        for (const CGameCell* cell : line) ASSERT_TRUE(cell->isEnabled());
    ASSERT_GT(field->getLevel().getPeriod(), 0);
  }

  static constexpr const char* kName = "hostile.xml";
};

std::string ValidLevel(size_t index) {
  const std::vector<boardtest::FixtureLevel> levels = boardtest::FixtureLevels();
  const boardtest::FixtureLevel& level = levels[index % levels.size()];
  return testsupport::LevelXml(level.grid, level.types, {75, 2, 4});
}

}  // namespace

TEST_F(HostileLevelTest, EveryPrefixOfAValidLevel) {
  for (size_t index : {0u, 3u}) {
    const std::string level = ValidLevel(index);
    int boards = 0;
    for (size_t length = 0; length <= level.size(); ++length) {
      SCOPED_TRACE(length);
      if (Try(level.substr(0, length))) ++boards;
      ASSERT_FALSE(HasFatalFailure());
    }
    // Only the whole text, or the whole text short of its last line break, loads.
    EXPECT_GE(boards, 1);
    EXPECT_LE(boards, 2);
    EXPECT_TRUE(Try(level));
  }
}

TEST_F(HostileLevelTest, CellCodesThatAreNoHexDigits) {
  const std::string valid = testsupport::BoardCodes(boardtest::OpenGrid());
  std::vector<std::string> values = {
      std::string(128, 'z'), std::string(128, ' '), std::string(128, 'F'), std::string(128, '-'),
      "g1" + valid.substr(2), "8g" + valid.substr(2), valid.substr(0, 64) + std::string(64, '\x7f'),
      std::string(126, '8') + "\xff\xfe", valid.substr(0, 127) + "&#x41;",
  };
  std::mt19937 random(2024);
  for (int i = 0; i < 50; ++i) {
    std::string junk(128, ' ');
    for (char& c : junk) c = static_cast<char>(' ' + random() % 95);
    for (char& c : junk)
      if (c == '"' || c == '&' || c == '<') c = 'x';
    values.push_back(junk);
  }
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    Try("<root><game types=\"010203\"/><cells value=\"" + value + "\"/></root>");
    ASSERT_FALSE(HasFatalFailure());
  }
  // "zz" decodes to a disabled empty cell: a whole board of them loads, empty.
  EXPECT_TRUE(Try("<root><game types=\"010203\"/><cells value=\"" + std::string(128, 'z') + "\"/></root>"));
  for (const CGameCell* cell : field->getCells()) EXPECT_FALSE(cell->isEnabled());
}

TEST_F(HostileLevelTest, NumbersAndListsOutOfAnyRange) {
  const std::string cells = "<cells value=\"" + testsupport::BoardCodes(boardtest::OpenGrid()) + "\"/>";
  const std::string attributes[] = {
      "period=\"99999999999\"",  "period=\"-99999999999\"",     "powerups=\"99999999999999999999999\"",
      "bonustime=\"1e10\"",      "period=\"0x10\"",             "period=\"+7\"",
      "period=\"   \"",          "powerups=\"-\"",              "bonustime=\"4294967296\"",
      "period=\"2147483647\"",   "types=\"\"",                  "types=\"" + std::string(20000, '0') + "\"",
      "types=\"" + std::string(5001, '1') + "\"",              "types=\"0\"",
  };
  for (const std::string& attribute : attributes) {
    SCOPED_TRACE(attribute.substr(0, 60));
    Try("<root><game types=\"0102030405\" " + attribute + "/>" + cells + "</root>");
    ASSERT_FALSE(HasFatalFailure());
  }
  // A very long cell list is only the wrong length.
  EXPECT_TRUE(Try("<root><game types=\"010203\"/><cells value=\"" + std::string(100000, '8') + "\"/></root>"));
  // Deep nesting is refused before the parser recurses.
  EXPECT_FALSE(Try(std::string(100000, '<') + "root>"));
  std::string deep;
  for (int i = 0; i < 20000; ++i) deep += "<a>";
  EXPECT_FALSE(Try("<root>" + deep));
}

// 5,000 mutations in blocks of 1,000 that ctest runs side by side.
class LevelMutationTest : public HostileLevelTest, public ::testing::WithParamInterface<int> {};

TEST_P(LevelMutationTest, SeededByteMutationsOfTheFixtureLevels) {
  const int block = GetParam();
  int boards = 0;
  for (int i = 0; i < 1000; ++i) {
    const uint32_t seed = static_cast<uint32_t>(block * 1000 + i);
    std::mt19937 random(seed);
    std::string text = ValidLevel(seed);
    const int changes = 1 + static_cast<int>(random() % 6);
    for (int k = 0; k < changes && !text.empty(); ++k) {
      const size_t at = random() % text.size();
      switch (random() % 4) {
        case 0:  // any byte
          text[at] = static_cast<char>(random() % 256);
          break;
        case 1:  // a byte the format uses
          text[at] = "0189ABCFcf\"<>/= #\n"[random() % 18];
          break;
        case 2:
          text.erase(at, 1 + random() % 8);
          break;
        default:
          text.insert(at, 1, static_cast<char>(random() % 256));
          break;
      }
    }
    Quenlor::SeedRandom(seed + 1);
    SCOPED_TRACE("seed " + std::to_string(seed));
    if (Try(text)) ++boards;
    ASSERT_FALSE(HasFatalFailure());
  }
  // Mutations often hit a place that does not matter; the board still comes out.
  EXPECT_GT(boards, 100);
  std::printf("block %d: %d of 1000 mutated levels loaded\n", block, boards);
}

INSTANTIATE_TEST_SUITE_P(Blocks, LevelMutationTest, ::testing::Range(0, 5));
