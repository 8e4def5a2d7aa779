/*
 * Defines the three scripted levels, turns seed ranges into gtest parameter cases with readable
 * names, and checks a settled board. PlayCases, PrintTo and PlayCaseName all read the level name
 * through ScriptedLevel. CheckSettledBoard takes a set that the caller keeps across calls, so a
 * cell once seen marked must stay marked on every later board checked with that set.
 */
#include "scripted_play.h"

#include <algorithm>

#include "Board/type.h"

namespace testsupport {

namespace {

// Joins the rows into the grid text the board notation reads, each row ending in a newline, the
// last one included.
std::string Rows(std::initializer_list<const char*> rows) {
  std::string grid;
  for (const char* row : rows) grid += std::string(row) + "\n";
  return grid;
}

}  // namespace

// The table is built on the first call; index 0, 1 and 2 give open5, holes and open3.
const PlayLevel& ScriptedLevel(int index) {
  static const std::string open = Rows({". . . . . . . .", ". . . . . . . .", ". . . . . . . .", ". . . . . . . .",
                                        ". . . . . . . .", ". . . . . . . .", ". . . . . . . .", ". . . . . . . ."});
  static const PlayLevel levels[kScriptedLevelCount] = {
      {"open5", open, "0102030405"},
      {"holes", Rows({"# # . . . . # #", "# . 3* . . 4 . #", ". . . . . . . .", ". 1* . # # . 2* .",
                      ". . . # # . . .", ". . . . . . . .", "# . . . . . . #", "# # . . . . # #"}),
       "0102030405"},
      {"open3", open, "010203"},
  };
  return levels[index];
}

// Prints the inclusive seed range: level 0 from seed 5 with 4 seeds prints "open5 seeds 5-8".
void PrintTo(const PlayCase& c, std::ostream* out) {
  *out << ScriptedLevel(c.level).name << " seeds " << c.firstSeed << "-" << (c.firstSeed + c.seedCount - 1);
}

std::string PlayCaseName(const ::testing::TestParamInfo<PlayCase>& info) {
  const std::string level = ScriptedLevel(info.param.level).name;
  const int last = info.param.firstSeed + info.param.seedCount - 1;
  // A one-seed block reads "open3_seed7" and a longer one "holes_seeds1to4", keeping names to
  // letters, digits and underscores as gtest requires.
  if (last == info.param.firstSeed) return level + "_seed" + std::to_string(last);
  return level + "_seeds" + std::to_string(info.param.firstSeed) + "to" + std::to_string(last);
}

std::vector<PlayCase> PlayCases(int firstSeed, int lastSeed, int block) {
  std::vector<PlayCase> cases;
  for (int level = 0; level < kScriptedLevelCount; ++level)
    for (int first = firstSeed; first <= lastSeed; first += block)
      cases.push_back(PlayCase{level, first, std::min(block, lastSeed - first + 1)});
  return cases;
}

bool BoardHasRuns(CGameField& field) {
  CGameField::CellLines runs;
  // Both line sets add to the same result, so one run in either direction makes this true.
  field.findLineMatches(field.getColumnLines(), runs);
  field.findLineMatches(field.getRowLines(), runs);
  return !runs.empty();
}

void CheckSettledBoard(CGameField& field, std::set<const CGameCell*>& marked) {
  EXPECT_FALSE(BoardHasRuns(field));
  EXPECT_EQ(field.getFallingCount(), 0);
  EXPECT_TRUE(field.getActiveDestructors().empty());
  EXPECT_TRUE(field.getPending().empty());
  EXPECT_FALSE(field.isChanged());
  EXPECT_EQ(field.getSelected(), nullptr);
  const std::vector<int>& active = CItemTypeRegistry::getSingleton().getActiveTypes();
  int chests = 0;
  for (const CGameCell* cell : field.getCells()) {
    const CGameItem* item = cell->getItem();
    if (!cell->isEnabled()) {
      EXPECT_EQ(item, nullptr);
      continue;
    }
    // An ASSERT here returns from this function only, skipping the remaining checks for this
    // board.
    ASSERT_NE(item, nullptr) << "cell " << cell->getGridPos().x << "," << cell->getGridPos().y;
    const int type = item->getType();
    EXPECT_TRUE(CItemTypeRegistry::isBonusType(type) || std::find(active.begin(), active.end(), type) != active.end())
        << "type " << type;
    chests += type == eTrunk;
    if (cell->isMarked()) marked.insert(cell);
  }
  EXPECT_LE(chests, 1);
  // Cells collected on earlier boards are checked again here.
  for (const CGameCell* cell : marked) EXPECT_TRUE(cell->isMarked());
}

}  // namespace testsupport
