// Shared pieces of the play tests: a base layout with no run and no possible move, written
// over with the cells a case needs, and small helpers over the harness.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "board_harness.h"
#include "board_test_util.h"
#include "field.h"
#include "paths.h"
#include "type.h"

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
  // Resolves directly, as the controller does on event 1.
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
  // the bottom (event 26), which need not settle.
  enum class MoveEnd { kSettled, kLevelEnded, kTimedOut };
  MoveEnd RunMove(int frameLimit) {
    const int ends = EventCount(26);
    for (int i = 0; i < frameLimit; ++i) {
      Step();
      if (EventCount(26) > ends) return MoveEnd::kLevelEnded;
      if (IsQuiet()) return MoveEnd::kSettled;
    }
    return MoveEnd::kTimedOut;
  }
  // Events of the code consumed in that frame.
  int EventsInFrame(int32_t code, int inFrame) const {
    int count = 0;
    for (const testsupport::HarnessEvent& event : events) count += event.code == code && event.frame == inFrame;
    return count;
  }
};

}  // namespace playtest
