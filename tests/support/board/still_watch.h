// The board as the player sees it, frame by frame: still when for two frames no item drawn on the
// screen has moved, nothing has vanished or played over a cell and no destroyer or chest effect
// has run, and no gap on the screen has an item drawn above it in its column (gravity still to
// act). Items drawn above the screen's top edge are not seen. Two frames, not one: a landing's
// bounce caught at two points of the same height shows one picture twice, and a destroyer gone
// in this frame was seen in the last.
//
// Call looksStill once per frame, after the board's drawing (the items remember where they were
// drawn). Header only: the play-through routes and the board tests share it.
#pragma once
#include <cmath>
#include <map>

#include "Board/cell.h"
#include "Board/field.h"
#include "Board/item.h"

namespace testsupport {

class StillWatch {
 public:
  bool looksStill(const CGameField& board) {
    std::map<const CGameCell*, Quenlor::CVector3> drawn;
    for (const CGameCell* cell : board.getCells())
      if (cell->getItem()) drawn[cell] = cell->getItem()->getAnimator().getSpritePosition();
    // Nothing changes in this frame: no item on the screen moves, nothing vanishes or plays over
    // a cell, no destroyer or chest effect runs.
    bool calm = !m_drawn.empty();
    for (const auto& [cell, at] : drawn) {
      auto before = m_drawn.find(cell);
      if (OnScreen(at) && (before == m_drawn.end() || before->second != at)) calm = false;
    }
    for (const CGameCell* cell : board.getCells())
      if (cell->getItemToDelete() || cell->getCellAnimation()) calm = false;
    if (!board.getActiveDestructors().empty() || !board.getFinishedDestructors().empty()) calm = false;
    if (const_cast<CGameField&>(board).getTrunkEffect().isPlaying()) calm = false;
    m_drawn = std::move(drawn);
    bool still = calm && m_calm;
    m_calm = calm;
    for (int column = 0; column < FIELD_SIZE && still; ++column) {
      bool gap = false;
      for (int row = FIELD_SIZE - 1; row >= 0; --row) {
        const CGameCell* cell = board.getCell(column, row);
        if (!cell->isEnabled()) {
          gap = false;
          continue;
        }
        const bool shown = ShowsAnItem(cell->getPosition());
        if (!shown) gap = true;
        if (shown && gap) still = false;
      }
    }
    return still;
  }

  // On the 800 x 600 screen (y 300 its top edge) some part of a 64-unit item drawn at `at` shows.
  static bool OnScreen(const Quenlor::CVector3& at) { return at.y - 32.0f < 300.0f; }

 private:
  bool ShowsAnItem(const Quenlor::CVector3& place) const {
    for (const auto& [cell, at] : m_drawn)
      if (OnScreen(at) && std::fabs(at.x - place.x) < CELL_SIZE / 2 && std::fabs(at.y - place.y) < CELL_SIZE / 2)
        return true;
    return false;
  }

  std::map<const CGameCell*, Quenlor::CVector3> m_drawn;
  bool m_calm = false;  // in the frame before
};

// Whether the board would refuse the player's press on the cell now: a request waits for the
// board to rest, or the cell's item cannot be picked.
inline bool RefusesPress(const CGameField& board, const CGameCell* cell) {
  return board.isChanged() || !board.isMovable(cell);
}

}  // namespace testsupport
