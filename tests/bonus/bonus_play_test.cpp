// Scripted play with bonus items and power-ups: the levels and seeds of the plain scripted play.
// Each game starts with one bonus item of every kind put on the board, and its first moves fire
// them: five swaps of a bonus item with a neighbour (a kind not swapped yet first), then the five
// power-ups in turn, each on a random movable cell. Later, every fifth move swaps a bonus item and
// every fifth move another uses the next power-up; the other moves are random swaps, and bonus
// items also fire as they are destroyed. After every move the board must settle consistent, and
// every bonus kind and power-up must have fired (counted by their sounds). A game ends when the
// chest reaches the bottom (GE_CHEST_AT_BOTTOM): the level is over there, and that move need not
// settle.
//
// ./test plays games of 30 moves; the long tree plays games of 70 (so that more of them reach the
// chest) over many more seeds, two to a block.
#include <cstdio>
#include <map>
#include <set>

#include "Board/type.h"
#include "Services/services.h"
#include "bonus_fixture.h"
#include "play_util.h"
#include "quenlor_random.h"
#include "scripted_play.h"

namespace {

#ifndef QUENLOR_PLAY_MOVES
#define QUENLOR_PLAY_MOVES 30
#endif
constexpr int kMoves = QUENLOR_PLAY_MOVES;
constexpr int kSpecialEvery = 5;
constexpr int kBonusSwapAt = 2;  // the move of each five that swaps a bonus item
constexpr int kPowerupAt = 4;    // the move of each five that uses a power-up
constexpr int kFrameLimit = 3000;
constexpr int kRenderEvery = 16;
// ./test plays the first seeds, the long tree the rest.
#ifndef QUENLOR_PLAY_FIRST_SEED
#define QUENLOR_PLAY_FIRST_SEED 1
#endif
#ifndef QUENLOR_PLAY_LAST_SEED
#define QUENLOR_PLAY_LAST_SEED 4
#endif
// One seed per case in ./test, so that a loaded machine stays inside the timeout; the long tree
// plays blocks.
#ifndef QUENLOR_PLAY_BLOCK
#define QUENLOR_PLAY_BLOCK 1
#endif

using testsupport::PlayCase;

// The bonus kinds and what each plays when it fires.
const std::map<int, const char*> kBonusSounds = {{eHorz, "use_crab.ogg"},
                                                 {eVert, "use_crab.ogg"},
                                                 {eVertHorz, "use_star.ogg"},
                                                 {eHeart, "use_heart.ogg"},
                                                 {eTimeFreeze, "use_snowflake.ogg"}};
// The power-ups by index, as the board fires them.
const char* const kPowerupSounds[5] = {"use_seaurchin.ogg", "use_mussel.ogg", "use_turtle.ogg", "use_scat.ogg",
                                       "use_cara.ogg"};

class BonusPlay : public bonustest::WithBonusData<playtest::PlayTest>,
                  public ::testing::WithParamInterface<PlayCase> {
 protected:
  static bool Pickable(const CGameField& field, const CGameCell* cell) {
    return field.isMovable(cell) && cell->getItem()->getLayers() == 1;
  }

  // One bonus item of every kind on random cells that hold a single ordinary item.
  void PutEveryBonusKind() {
    for (const auto& [type, sound] : kBonusSounds) {
      std::vector<CGameCell*> cells;
      for (CGameCell* cell : field->getCells())
        if (Pickable(*field, cell) && CItemTypeRegistry::isOrdinaryType(cell->getItem()->getType()))
          cells.push_back(cell);
      if (cells.empty()) return;
      const GRID_POS at = cells[static_cast<size_t>(Quenlor::Random()) % cells.size()]->getGridPos();
      Put(at.x, at.y, type);
    }
  }

  // Swaps a bonus item with a neighbour, a kind not swapped yet first; false when none can be.
  bool SwapABonusItem() {
    std::pair<CGameCell*, CGameCell*> best{nullptr, nullptr};
    for (CGameCell* cell : field->getCells()) {
      if (!Pickable(*field, cell) || !kBonusSounds.count(cell->getItem()->getType())) continue;
      const GRID_POS p = cell->getGridPos();
      for (const GRID_POS d : {GRID_POS{1, 0}, GRID_POS{-1, 0}, GRID_POS{0, 1}, GRID_POS{0, -1}}) {
        const int x = p.x + d.x, y = p.y + d.y;
        if (x < 0 || y < 0 || x >= FIELD_SIZE || y >= FIELD_SIZE || !Pickable(*field, Cell(x, y))) continue;
        const bool fresh = !swappedKinds.count(cell->getItem()->getType());
        if (!best.first || (fresh && swappedKinds.count(best.first->getItem()->getType()))) best = {cell, Cell(x, y)};
      }
    }
    if (!best.first) return false;
    swappedKinds.insert(best.first->getItem()->getType());
    const GRID_POS a = best.first->getGridPos(), b = best.second->getGridPos();
    PlayerSwap(a.x, a.y, b.x, b.y);
    EXPECT_EQ(field->getSwapFirst(), best.first);
    return true;
  }

  // Arms the power-up `index` and clicks a random movable cell; false when no cell is movable.
  bool UsePowerup(int index) {
    std::vector<CGameCell*> movable;
    for (CGameCell* cell : field->getCells())
      if (field->isMovable(cell)) movable.push_back(cell);
    if (movable.empty()) return false;
    CGameServices::getSingleton().armPowerup(index);
    const GRID_POS at = movable[static_cast<size_t>(Quenlor::Random()) % movable.size()]->getGridPos();
    const int before = static_cast<int>(field->getActiveDestructors().size());
    Click(at.x, at.y);
    EXPECT_EQ(static_cast<int>(field->getActiveDestructors().size()), before + 1);
    ++powerups;
    return true;
  }

  bool SpecialMove(int move) {
    const int kinds = static_cast<int>(kBonusSounds.size());
    if (move == 0) {
      swappedKinds.clear();
      PutEveryBonusKind();
    }
    if (move < kinds) return SwapABonusItem();
    if (move < kinds + 5) return UsePowerup(move - kinds);
    if (move % kSpecialEvery == kBonusSwapAt) return SwapABonusItem();
    if (move % kSpecialEvery == kPowerupAt) return UsePowerup(move / kSpecialEvery % 5);
    return false;
  }

  std::set<int> swappedKinds;  // in this game
  int powerups = 0;
};

TEST_P(BonusPlay, EveryMoveSettlesWithTheBoardConsistent) {
  const PlayCase& param = GetParam();
  const testsupport::PlayLevel& level = testsupport::ScriptedLevel(param.level);
  keepEvents = false;
  keepSounds = true;  // the kinds fired are counted by their sounds
  keepFood = false;
  renderEvery = kRenderEvery;
  GameTally tally;
  PlayGames(
      level, param, kMoves, kFrameLimit, tally, [&](int move) { return SpecialMove(move); },
      [] { EXPECT_EQ(CGameServices::getSingleton().getArmedPowerup(), -1); });
  std::string fired;
  for (const auto& [type, sound] : kBonusSounds) EXPECT_GT(SoundCount(sound), 0) << sound;
  for (const char* sound : kPowerupSounds) {
    EXPECT_GT(SoundCount(sound), 0) << sound;
    fired += std::string(" ") + sound + " " + std::to_string(SoundCount(sound));
  }
  for (const char* sound : {"use_crab.ogg", "use_star.ogg", "use_heart.ogg", "use_snowflake.ogg"})
    fired += std::string(" ") + sound + " " + std::to_string(SoundCount(sound));
  std::printf("[ bonus play ] %s seeds %d-%d: %d moves (%d power-ups, %d reshuffles), %d resolves, %d frames, "
              "%d chests landed; fired:%s\n",
              level.name, param.firstSeed, param.firstSeed + param.seedCount - 1, tally.moves, powerups,
              tally.shuffles, resolveCount, frame, tally.levelEnds, fired.c_str());
}

INSTANTIATE_TEST_SUITE_P(Board, BonusPlay,
                         ::testing::ValuesIn(testsupport::PlayCases(QUENLOR_PLAY_FIRST_SEED, QUENLOR_PLAY_LAST_SEED,
                                                                    QUENLOR_PLAY_BLOCK)),
                         testsupport::PlayCaseName);

}  // namespace
