// Pieces shared by the scripted-play tests (plain board play and play with bonus items and
// power-ups): the three levels, the cases that split their seeds into blocks, and the checks
// that must hold once the board has settled after a move.
#pragma once
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "Board/field.h"

namespace testsupport {

// A level in the board notation with its active types.
struct PlayLevel {
  const char* name;
  std::string grid;
  const char* types;
};
// open5 (types 1-5, no hole), holes (disabled cells, double items), open3 (types 1-3).
const PlayLevel& ScriptedLevel(int index);
constexpr int kScriptedLevelCount = 3;

// One parameterised case: a block of seeds of one level.
struct PlayCase {
  int level;
  int firstSeed;
  int seedCount;
};
// ctest shows the parameter beside the case name.
void PrintTo(const PlayCase& c, std::ostream* out);
std::string PlayCaseName(const ::testing::TestParamInfo<PlayCase>& info);
// Seeds firstSeed..lastSeed of every level in blocks of `block` (the last one may be shorter).
std::vector<PlayCase> PlayCases(int firstSeed, int lastSeed, int block);

// True when a line of either set holds a run of three.
bool BoardHasRuns(CGameField& field);

// Everything that must hold once the board has settled after a move: no run, nothing falling,
// no destroyer, nothing pending, no selection, every enabled cell holding an active or bonus
// type, at most one chest, and no cell once marked unmarked again (`marked` collects them).
void CheckSettledBoard(CGameField& field, std::set<const CGameCell*>& marked);

}  // namespace testsupport
