// The board's side of a move: selection and swapping, and resolving runs into destruction and
// bonus items.
#include <algorithm>

#include "Services/services.h"
#include "field.h"
#include "quenlor_random.h"
#include "type.h"

using Quenlor::CVector3;

namespace {

// Also used when an unmatched swap slides back.
const float PLAYER_SWAP_SPEED = 175.0f;

void restartNormal(CGameCell* cell) {
  // Returns a selected item to its resting look. An empty cell is ignored.
  if (CGameItem* item = cell->getItem()) item->setStateWithSpeed(eNormal, CVector3(), CVector3(), 0.0f, 100.0f);
}

bool standsIn(const CGameCell* cell, const CGameField::CellLines& lines) {
  for (const CGameField::CellLine& line : lines)
    if (std::find(line.begin(), line.end(), cell) != line.end()) return true;
  return false;
}

bool holdsBonus(const CGameCell* cell) {
  // Null-safe, because resolve clears a swap pointer once its bonus has fired.
  return cell && cell->getItem() && CItemTypeRegistry::isBonusType(cell->getItem()->getType());
}

// count must be nonzero, since the value is taken modulo count.
size_t randomIndex(size_t count) { return static_cast<size_t>(Quenlor::Random()) % count; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Selection and swapping

void CGameField::onMouseDown(const CVector3& point) {
  // Set before any early return, so a drag that begins on a refused cell is still tracked as held.
  m_bButtonHeld = true;
  CGameCell* cell = hitTest(point);
  // While m_bChanged is set, queued records have not gone out yet, and the board refuses clicks.
  if (!isMovable(cell) || m_bChanged) return;
  // A power-up in use takes the click, and nothing is selected.
  if (usePowerup(cell)) return;
  if (cell->getItem()->getLayers() > 1) return;

  CGameServices::getSingleton().playSound("select.ogg", false, 0.3f);
  // The selected item may have been carried off or set moving since it was picked; it is
  // swapped only while it could be picked again.
  if (m_pSelected && !isMovable(m_pSelected)) m_pSelected = nullptr;
  // A swap at rest waits until the next frame for its resolve. The board looks still, so a
  // press then selects as usual; only a second swap waits for the first to be judged.
  const bool swapWaiting = m_pSwapFirst || m_pSwapSecond;
  if (m_pSelected) {
    // A press on a neighbour of the selection swaps them. The pair is stored so that resolve
    // judges exactly this swap.
    if (!swapWaiting && isAdjacent(m_pSelected, cell)) {
      m_pSwapFirst = m_pSelected;
      m_pSwapSecond = cell;
      swapCells(m_pSelected, cell, true, PLAYER_SWAP_SPEED);
      m_pSelected = nullptr;
      return;
    }
    restartNormal(m_pSelected);
    // Pressing the selected cell again deselects it.
    if (m_pSelected == cell) {
      m_pSelected = nullptr;
      return;
    }
    m_pSelected = nullptr;
  }
  m_pSelected = cell;
}

void CGameField::onMouseMove(const CVector3& point) {
  // Dragging only matters with the button held and something selected.
  if (!m_pSelected || !m_bButtonHeld) return;
  if (!isMovable(m_pSelected)) {
    m_pSelected = nullptr;
    return;
  }
  CGameCell* cell = hitTest(point);
  // Dragging onto a cell that cannot be used drops the selection and restores the item's look.
  if (!isMovable(cell) || m_bChanged || cell->getItem()->getLayers() > 1) {
    restartNormal(m_pSelected);
    m_pSelected = nullptr;
    return;
  }
  // Dragging onto a neighbour swaps at once, unless an earlier swap is still waiting to be judged.
  if (!m_pSwapFirst && !m_pSwapSecond && isAdjacent(m_pSelected, cell)) {
    m_pSwapFirst = m_pSelected;
    m_pSwapSecond = cell;
    swapCells(m_pSelected, cell, true, PLAYER_SWAP_SPEED);
    m_pSelected = nullptr;
  }
}

void CGameField::onMouseUp(const CVector3& point) {
  m_bButtonHeld = false;
  if (!m_pSelected) return;
  if (!isMovable(m_pSelected)) {
    m_pSelected = nullptr;
    return;
  }
  CGameCell* cell = hitTest(point);
  if (!isMovable(cell) || m_bChanged || cell->getItem()->getLayers() > 1) return;
  // A release on the same cell or a distant one keeps the selection and shows it in the eCursor
  // state.
  if (cell == m_pSelected || !isAdjacent(m_pSelected, cell)) {
    m_pSelected->getItem()->setStateWithSpeed(eCursor, CVector3(), CVector3(), 0.0f, 100.0f);
    return;
  }
  // The selection is kept while another swap waits, so the player can release again later.
  if (m_pSwapFirst || m_pSwapSecond) return;
  m_pSwapFirst = m_pSelected;
  m_pSwapSecond = cell;
  swapCells(m_pSelected, cell, true, PLAYER_SWAP_SPEED);
}

void CGameField::swapCells(CGameCell* first, CGameCell* second, bool mark, float speed) {
  CGameServices::getSingleton().playSound("change.ogg", false, 0.3f);
  // mark is true only for the player's swap. The flag lets deleteCell skip food and disintegration
  // for a cell that is already marked. The swap back passes false.
  if (mark) {
    if (first->getItem()) first->getItem()->setSwapped();
    if (second->getItem()) second->getItem()->setSwapped();
  }
  exchangeItems(first, second);
  m_pLastSwapTarget = second;
  const CVector3 zero;
  if (CGameItem* item = first->getItem())
    item->setStateWithSpeed(eMoving, second->getPosition() - first->getPosition(), zero, 0.0f, speed);
  if (CGameItem* item = second->getItem())
    item->setStateWithSpeed(eMoving, first->getPosition() - second->getPosition(), zero, 0.0f, speed);
  setState(GAME_EVENT(GE_BOARD_SETTLED));
}

void CGameField::setState(const GAME_EVENT& record) {
  // m_bChanged is set even for a duplicate, which holds back posting. A duplicate (same code and
  // argument) is queued only once, so several settle requests in one frame go out as one.
  m_bChanged = true;
  for (const GAME_EVENT& pending : m_Pending)
    if (pending.code == record.code && pending.argument == record.argument) return;
  m_Pending.push_back(record);
}

// ---------------------------------------------------------------------------------------------
// Resolving

ResolveAnswer CGameField::resolve(bool& combo) {
  // Nothing is resolved while the chest effect plays.
  if (m_TrunkEffect.isPlaying()) return RESOLVE_NO_MATCH;
  combo = false;
  // A record queued before the player's swap began can arrive while the pair still slides;
  // the pair is judged by its own record once both rest, or an unmatched swap would stay.
  if (m_pSwapFirst && m_pSwapSecond && !(m_pSwapFirst->isIdle() && m_pSwapSecond->isIdle()))
    return RESOLVE_PAIR_MOVING;
  CellLines columns, rows;
  findLineMatches(m_ColumnLines, columns);
  findLineMatches(m_RowLines, rows);

  bool bonusUsed = false;
  // A bonus item in the swapped pair fires whether or not a run formed. Both items lose the
  // swapped flag, and the pointer is cleared so the same cell cannot fire twice.
  if (m_pSwapFirst && m_pSwapSecond) {
    if (holdsBonus(m_pSwapFirst)) {
      m_pSwapFirst->getItem()->clearSwapped();
      if (CGameItem* other = m_pSwapSecond->getItem()) other->clearSwapped();
      deleteCell(m_pSwapFirst, true, false);
      m_pSwapFirst = nullptr;
      bonusUsed = true;
    }
    if (holdsBonus(m_pSwapSecond)) {
      if (m_pSwapFirst && m_pSwapFirst->getItem()) m_pSwapFirst->getItem()->clearSwapped();
      m_pSwapSecond->getItem()->clearSwapped();
      deleteCell(m_pSwapSecond, true, false);
      m_pSwapSecond = nullptr;
      bonusUsed = true;
    }
    // With no bonus and neither cell in a run, the pair slides back unmarked. This is skipped if
    // either cell can no longer be moved.
    if (!bonusUsed && !standsIn(m_pSwapFirst, columns) && !standsIn(m_pSwapFirst, rows) &&
        !standsIn(m_pSwapSecond, columns) && !standsIn(m_pSwapSecond, rows)) {
      if (isMovable(m_pSwapFirst) && isMovable(m_pSwapSecond))
        swapCells(m_pSwapFirst, m_pSwapSecond, false, PLAYER_SWAP_SPEED);
      m_pSwapFirst = nullptr;
      m_pSwapSecond = nullptr;
      return RESOLVE_NO_MATCH;
    }
  }

  CellLines columnGroups, rowGroups;
  // Only groups in which at least one cell was really deleted are kept, so a group's size can be
  // smaller than its run.
  deleteLineCells(columns, columnGroups, true, true);
  deleteLineCells(rows, rowGroups, true, true);
  if (m_pSwapFirst && m_pSwapSecond) {
    // combo is set only for a player's swap. For example, a swap that makes both a column run and
    // a row run gives 2 runs, so combo is true.
    combo = columns.size() + rows.size() > 1;
    for (CGameCell* cell : m_Cells)
      if (CGameItem* item = cell->getItem()) item->clearSwapped();
  }
  m_pSwapFirst = nullptr;
  m_pSwapSecond = nullptr;

  createBonusItems(columnGroups);
  createBonusItems(rowGroups);
  // After a bonus fires there is no refill here; update starts the falls once the destroyers
  // finish.
  if (!bonusUsed) startFalling();
  return bonusUsed || !columns.empty() || !rows.empty() ? RESOLVE_MATCHED : RESOLVE_NO_MATCH;
}

void CGameField::createBonusItems(const CellLines& groups) {
  CGameServices& services = CGameServices::getSingleton();
  for (const CellLine& group : groups) {
    CellLine cells = group;
    // A group of 4 turns one random cell into eHorz, and a group of 5 turns one into eVertHorz.
    // Larger groups get no item here.
    if (cells.size() == 4 || cells.size() == 5) {
      const size_t index = randomIndex(cells.size());
      CGameCell* cell = cells[index];
      cells.erase(cells.begin() + static_cast<long>(index));
      // group.size is used because cells has already lost the chosen cell.
      const bool crab = group.size() == 4;
      cell->setNewItem(crab ? eHorz : eVertHorz, true);
      services.playSound(crab ? "crab.ogg" : "star.ogg", false, 1.0f);
    }
    // The combo mark converts one other random cell of the first group that still has cells, and
    // is then cleared.
    if (m_bComboMark && !cells.empty()) {
      cells[randomIndex(cells.size())]->setNewItem(eTimeFreeze, true);
      m_bComboMark = false;
    }
  }
}
