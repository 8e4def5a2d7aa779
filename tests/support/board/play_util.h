// Shared pieces of the play tests: a base layout with no run and no possible move, written
// over with the cells a case needs, and small helpers over the harness.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Board/field.h"
#include "Board/type.h"
#include "Sprites/paths.h"
#include "board_harness.h"
#include "board_test_util.h"
#include "quenlor_random.h"
#include "scripted_play.h"

namespace playtest {

// Types 1 to 5 laid so that no two neighbours are equal and no swap makes a run:
// (column + 2 x row) mod 5 + 1. Shifting one column segment by up to two rows makes no run
// either, so cascades do not start from the base.
inline int BaseType(int column, int row) { return (column + 2 * row) % 5 + 1; }

// Refills of a level with these types never match the base layout.
constexpr const char* kForeignTypes = "060708";

// The base layout with some cells replaced by tokens of the board notation ("9", "3*", "#",
// "c", ".").
inline std::string Layout(const std::map<std::pair<int, int>, std::string>& cells = {}) {
  std::string grid;
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      auto it = cells.find({column, row});
      grid += it != cells.end() ? it->second : std::to_string(BaseType(column, row));
      grid += column < 7 ? " " : "\n";
    }
  }
  return grid;
}

inline int TypeAt(const CGameField& field, int column, int row) {
  const CGameItem* item = field.getCell(column, row)->getItem();
  return item ? item->getType() : 0;
}

// Counts the cells holding an item of the type.
inline int CountType(const CGameField& field, int type) {
  int count = 0;
  for (const CGameCell* cell : field.getCells()) count += cell->getItem() && cell->getItem()->getType() == type;
  return count;
}

// The first active path of the item's animator: its start offset in `from` and the speed.
inline bool ItemPath(const CGameItem& item, Quenlor::CVector3& offset) {
  for (const CItemAnimator::Element& element : item.getAnimator().getEntries()) {
    if (element.active && element.path) {
      element.path->getPosition(offset);
      return true;
    }
  }
  return false;
}

class PlayTest : public testsupport::BoardHarness {
 protected:
  // Replaces the cell's item by a new one of the type (no run check).
  void Put(int column, int row, int type, int layers = 1) {
    Cell(column, row)->setNewItem(type, true);
    Cell(column, row)->getItem()->setLayers(layers);
  }
  // Resolves directly, as the controller does on GE_BOARD_SETTLED.
  bool Resolve(bool* combo = nullptr) {
    bool c = false;
    const bool matched = field->resolveSwap(c);
    if (combo) *combo = c;
    return matched;
  }
  // Swaps two neighbouring cells the way the player does it: two clicks.
  void PlayerSwap(int c1, int r1, int c2, int r2) {
    Click(c1, r1);
    Press(c2, r2);
    Release(c2, r2);
  }
  // Frames until the board settles after a move, or until the level ends with the chest at
  // the bottom (GE_CHEST_AT_BOTTOM), which need not settle.
  enum class MoveEnd { kSettled, kLevelEnded, kTimedOut };
  MoveEnd RunMove(int frameLimit) {
    const int ends = EventCount(GE_CHEST_AT_BOTTOM);
    for (int i = 0; i < frameLimit; ++i) {
      Step();
      if (EventCount(GE_CHEST_AT_BOTTOM) > ends) return MoveEnd::kLevelEnded;
      if (IsQuiet()) return MoveEnd::kSettled;
    }
    return MoveEnd::kTimedOut;
  }
  // Scripted games over one block of seeds. Each move is `special(move)` when that answers true,
  // else a random possible move clicked as the player would, or a reshuffle when there is none;
  // frames then run until the board settles, and the settled board is checked (with
  // `afterSettle` for the caller's own checks). A game ends early when the level ends.
  struct GameTally {
    int moves = 0, shuffles = 0, levelEnds = 0;
  };
  void PlayGames(const testsupport::PlayLevel& level, const testsupport::PlayCase& block, int moveCount,
                 int frameLimit, GameTally& tally, const std::function<bool(int)>& special = {},
                 const std::function<void()>& afterSettle = {}) {
    for (int seed = block.firstSeed; seed < block.firstSeed + block.seedCount; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      Quenlor::SeedRandom(static_cast<unsigned>(seed));
      LoadLevel(level.grid, level.types);
      std::set<const CGameCell*> marked;
      for (int move = 0; move < moveCount; ++move) {
        SCOPED_TRACE("move " + std::to_string(move));
        std::vector<std::pair<CGameCell*, CGameCell*>> pairs;
        field->findPossibleMoves(pairs);
        if (special && special(move)) {
          // the caller made the move
        } else if (pairs.empty()) {
          field->shuffle();
          ++tally.shuffles;
        } else {
          const auto& pair = pairs[static_cast<size_t>(Quenlor::Random()) % pairs.size()];
          const GRID_POS a = pair.first->getGridPos(), b = pair.second->getGridPos();
          PlayerSwap(a.x, a.y, b.x, b.y);
          ASSERT_EQ(field->getSwapFirst(), pair.first);
        }
        ++tally.moves;
        const MoveEnd end = RunMove(frameLimit);
        ASSERT_NE(end, MoveEnd::kTimedOut) << "not settled within " << frameLimit << " frames";
        if (end == MoveEnd::kLevelEnded) {
          ++tally.levelEnds;
          break;
        }
        testsupport::CheckSettledBoard(*field, marked);
        if (afterSettle) afterSettle();
        if (HasFailure()) return;
      }
    }
  }
  // Events of the code consumed in that frame.
  int EventsInFrame(GameEventCode code, int inFrame) const {
    int count = 0;
    for (const testsupport::HarnessEvent& event : events) count += event.code == code && event.frame == inFrame;
    return count;
  }
};

}  // namespace playtest
