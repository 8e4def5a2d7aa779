// The board's side of a move: selection and swapping, resolving runs into destruction and bonus
// items, the possible-move search and the reshuffle.
#include <algorithm>

#include "field.h"
#include "platform/debug_output.h"
#include "quenlor_random.h"
#include "services.h"
#include "type.h"

using Quenlor::CVector3;

namespace {

// Speeds passed to setStateWithSpeed for player swaps and for the shuffle's moves.
const float PLAYER_SWAP_SPEED = 175.0f;
const float SHUFFLE_SPEED = 300.0f;
// At most this many repair passes break up runs that the random shuffle left.
const int SHUFFLE_PASSES = 10;

// Puts a cell's item back into eNormal; a cell without an item is skipped.
void restartNormal(CGameCell* cell) {
  if (CGameItem* item = cell->getItem()) item->setStateWithSpeed(eNormal, CVector3(), CVector3(), 0.0f, 100.0f);
}

// Linear search through every line, so the cost grows with the total number of cells in the runs.
bool standsIn(const CGameCell* cell, const CGameField::CellLines& lines) {
  for (const CGameField::CellLine& line : lines)
    if (std::find(line.begin(), line.end(), cell) != line.end()) return true;
  return false;
}

// Safe for a null cell and for an empty cell.
bool holdsBonus(const CGameCell* cell) {
  return cell && cell->getItem() && CItemTypeRegistry::isBonusType(cell->getItem()->getType());
}

// count must not be 0; every caller passes the size of a non-empty container.
size_t randomIndex(size_t count) { return static_cast<size_t>(Quenlor::Random()) % count; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Selection and swapping

void CGameField::onMouseDown(const CVector3& point) {
  // The held flag is set even when the press is then ignored, so onMouseMove and onMouseUp see the
  // button state.
  m_bButtonHeld = true;
  CGameCell* cell = hitTest(point);
  // Presses are ignored while m_bChanged is set, which setState raises for every queued event.
  if (!isMovable(cell) || m_bChanged) return;
  if (usePowerup(cell)) return;
  // Items with more than one layer cannot be picked.
  if (cell->getItem()->getLayers() > 1) return;
  // No new selection while a swap is still waiting for resolveSwap.
  if (m_pSwapFirst || m_pSwapSecond) return;

  CGameServices::getSingleton().playSound("select.ogg", false, 0.3f);
  // The selected item may have been carried off or set moving since it was picked; it is
  // swapped only while it could be picked again.
  if (m_pSelected && !isMovable(m_pSelected)) m_pSelected = nullptr;
  // On a second press, a neighbour swaps with the selection and the same cell deselects. Any other
  // cell restarts the old item's normal state and becomes the new selection.
  if (m_pSelected) {
    if (isAdjacent(m_pSelected, cell)) {
      m_pSwapFirst = m_pSelected;
      m_pSwapSecond = cell;
      swapCells(m_pSelected, cell, true, PLAYER_SWAP_SPEED);
      m_pSelected = nullptr;
      return;
    }
    restartNormal(m_pSelected);
    if (m_pSelected == cell) {
      m_pSelected = nullptr;
      return;
    }
    m_pSelected = nullptr;
  }
  m_pSelected = cell;
}

void CGameField::onMouseMove(const CVector3& point) {
  // Dragging matters only while a selection exists and the button is held.
  if (!m_pSelected || !m_bButtonHeld) return;
  if (!isMovable(m_pSelected)) {
    m_pSelected = nullptr;
    return;
  }
  CGameCell* cell = hitTest(point);
  // Dragging onto an unusable cell drops the selection and restores its item's normal state.
  if (!isMovable(cell) || m_bChanged || cell->getItem()->getLayers() > 1) {
    restartNormal(m_pSelected);
    m_pSelected = nullptr;
    return;
  }
  // With a swap still pending, dragging onto a neighbour keeps the selection without swapping.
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
  if (!isMovable(cell) || m_bChanged || cell->getItem()->getLayers() > 1 || m_pSwapFirst || m_pSwapSecond) return;
  // Releasing over the selected cell or a non-neighbour leaves the item in eCursor and keeps it
  // selected.
  if (cell == m_pSelected || !isAdjacent(m_pSelected, cell)) {
    m_pSelected->getItem()->setStateWithSpeed(eCursor, CVector3(), CVector3(), 0.0f, 100.0f);
    return;
  }
  m_pSwapFirst = m_pSelected;
  m_pSwapSecond = cell;
  swapCells(m_pSelected, cell, true, PLAYER_SWAP_SPEED);
}

void CGameField::swapCells(CGameCell* first, CGameCell* second, bool mark, float speed) {
  CGameServices::getSingleton().playSound("change.ogg", false, 0.3f);
  // Only player swaps mark the items; resolveSwap clears the marks. The swap back on a failed move
  // passes false.
  if (mark) {
    if (first->getItem()) first->getItem()->setSwapped();
    if (second->getItem()) second->getItem()->setSwapped();
  }
  // The items are exchanged first, so each item's offset below is the distance between its old
  // cell and its new one.
  exchangeItems(first, second);
  m_pLastSwapTarget = second;
  const CVector3 zero;
  if (CGameItem* item = first->getItem())
    item->setStateWithSpeed(eMoving, second->getPosition() - first->getPosition(), zero, 0.0f, speed);
  if (CGameItem* item = second->getItem())
    item->setStateWithSpeed(eMoving, first->getPosition() - second->getPosition(), zero, 0.0f, speed);
  // Every swap queues a resolve, which also raises m_bChanged.
  setState(GAME_EVENT(1, 0));
}

void CGameField::setState(const GAME_EVENT& record) {
  m_bChanged = true;
  // A record equal in code and argument to a pending one is dropped; m_bChanged is raised either
  // way.
  for (const GAME_EVENT& pending : m_Pending)
    if (pending.code == record.code && pending.argument == record.argument) return;
  m_Pending.push_back(record);
}

// ---------------------------------------------------------------------------------------------
// Resolving

bool CGameField::resolveSwap(bool& combo) {
  // While the trunk effect plays, nothing resolves and combo keeps its old value.
  if (m_TrunkEffect.isPlaying()) return false;
  combo = false;
  CellLines columns, rows;
  findLineMatches(m_ColumnLines, columns);
  findLineMatches(m_RowLines, rows);

  bool bonusUsed = false;
  if (m_pSwapFirst && m_pSwapSecond) {
    // A swapped bonus item is destroyed at once and counts as a used move, even without any run.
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
    // If neither swapped cell stands in a run, the items swap back unmarked, provided both cells
    // are still movable. Both swap pointers are cleared and false is returned.
    if (!bonusUsed && !standsIn(m_pSwapFirst, columns) && !standsIn(m_pSwapFirst, rows) &&
        !standsIn(m_pSwapSecond, columns) && !standsIn(m_pSwapSecond, rows)) {
      if (isMovable(m_pSwapFirst) && isMovable(m_pSwapSecond))
        swapCells(m_pSwapFirst, m_pSwapSecond, false, PLAYER_SWAP_SPEED);
      m_pSwapFirst = nullptr;
      m_pSwapSecond = nullptr;
      return false;
    }
  }

  CellLines columnGroups, rowGroups;
  // Deleting the runs fills the groups that createBonusItems turns into bonus items.
  deleteLineCells(columns, columnGroups, true, true);
  deleteLineCells(rows, rowGroups, true, true);
  if (m_pSwapFirst && m_pSwapSecond) {
    // Only a player swap can score a combo: more than one run, for example one column and one row
    // through the moved items.
    combo = columns.size() + rows.size() > 1;
    for (CGameCell* cell : m_Cells)
      if (CGameItem* item = cell->getItem()) item->clearSwapped();
  }
  m_pSwapFirst = nullptr;
  m_pSwapSecond = nullptr;

  createBonusItems(columnGroups);
  createBonusItems(rowGroups);
  // Falling starts only when no bonus item was used in this call.
  if (!bonusUsed) startFalling();
  return bonusUsed || !columns.empty() || !rows.empty();
}

// A group of 4 cells gives an eHorz item and a group of 5 an eVertHorz item, on a random cell of
// the group. That cell is removed from the candidates, so the combo mark's eTimeFreeze lands on a
// different cell. Other sizes get no size bonus.
void CGameField::createBonusItems(const CellLines& groups) {
  CGameServices& services = CGameServices::getSingleton();
  for (const CellLine& group : groups) {
    CellLine cells = group;
    if (cells.size() == 4 || cells.size() == 5) {
      const size_t index = randomIndex(cells.size());
      CGameCell* cell = cells[index];
      cells.erase(cells.begin() + static_cast<long>(index));
      const bool crab = group.size() == 4;
      cell->setNewItem(crab ? eHorz : eVertHorz, true);
      services.playSound(crab ? "crab.ogg" : "star.ogg", false, 1.0f);
    }
    if (m_bComboMark && !cells.empty()) {
      cells[randomIndex(cells.size())]->setNewItem(eTimeFreeze, true);
      // The mark is used by the first group that still has cells, so one combo gives a single
      // eTimeFreeze.
      m_bComboMark = false;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Possible moves and the reshuffle

void CGameField::exchangeItems(CGameCell* a, CGameCell* b) {
  // Swaps the two cells' items through setItem; either may be null.
  CGameItem* itemA = a->getItem();
  CGameItem* itemB = b->getItem();
  a->setItem(itemB, false);
  b->setItem(itemA, false);
}

// Tries every adjacent pair in every column line and row line. Each pair is swapped, checked for
// runs and swapped back, so the board ends as it started. A pair is reported at most once per line
// position.
void CGameField::findPossibleMoves(std::vector<std::pair<CGameCell*, CGameCell*>>& out) {
  for (const CellLines* lines : {&m_ColumnLines, &m_RowLines}) {
    for (const CellLine& line : *lines) {
      for (size_t k = 0; k + 1 < line.size(); ++k) {
        CGameCell* a = line[k];
        CGameCell* b = line[k + 1];
        const CGameItem* itemA = a->getItem();
        const CGameItem* itemB = b->getItem();
        // Cells emptied by a destroyer or left by the chest have nothing to exchange.
        if (!itemA || !itemB) continue;
        if (itemA->getLayers() > 1 || itemB->getLayers() > 1) continue;
        // eTrunk items never take part in a trial swap.
        if (itemA->getType() == eTrunk || itemB->getType() == eTrunk) continue;
        exchangeItems(a, b);
        CellLines runs;
        findLineMatches(m_ColumnLines, runs);
        if (!runs.empty()) {
          // The pair is swapped back before the continue, because the undo at the end of the loop
          // is skipped.
          exchangeItems(a, b);
          out.emplace_back(a, b);
          continue;
        }
        // runs is still empty here, so after this call it can only hold row runs.
        findLineMatches(m_RowLines, runs);
        if (!runs.empty()) out.emplace_back(a, b);
        exchangeItems(a, b);
      }
    }
  }
}

void CGameField::shuffle() {
  struct Record {
    CGameCell* cell;
    CGameItem* item;
  };
  std::vector<Record> records;
  // Collects each enabled cell with an item other than eTrunk, column by column; the record keeps
  // the item that started in that cell.
  for (int32_t column = 0; column < FIELD_SIZE; ++column) {
    for (int32_t row = 0; row < FIELD_SIZE; ++row) {
      CGameCell* cell = m_ppCells[row][column];
      if (cell && cell->isEnabled() && cell->getItem() && cell->getItem()->getType() != eTrunk)
        records.push_back(Record{cell, cell->getItem()});
    }
  }
  if (records.empty()) return;

  std::vector<Record> pool = records;
  // Random pairing: each round removes two distinct records and exchanges their cells' items. With
  // 5 records there are 2 exchanges, and one item stays where it was.
  while (pool.size() > 1) {
    size_t index = randomIndex(pool.size());
    const Record first = pool[index];
    pool.erase(pool.begin() + static_cast<long>(index));
    index = randomIndex(pool.size());
    const Record second = pool[index];
    pool.erase(pool.begin() + static_cast<long>(index));
    exchangeItems(first.cell, second.cell);
  }

  // Each repair pass refills the pool and swaps the first cell of each run with a random cell from
  // the pool. Passes stop early once no run is left.
  for (int pass = 0; pass < SHUFFLE_PASSES; ++pass) {
    pool = records;
    CellLines columns, rows;
    findLineMatches(m_ColumnLines, columns);
    findLineMatches(m_RowLines, rows);
    if (columns.empty() && rows.empty()) {
      plat::DebugOutput("toDeleteVer.empty() && toDeleteHorz.empty()\n");
      break;
    }
    for (const CellLines* runs : {&columns, &rows}) {
      for (const CellLine& line : *runs) {
        // A cell already used this pass, as the start of a run or as a partner, is skipped.
        auto own = std::find_if(pool.begin(), pool.end(), [&](const Record& r) { return r.cell == line.front(); });
        if (own == pool.end()) continue;
        CGameCell* cell = own->cell;
        pool.erase(own);
        // With few items and many runs the pool can run dry.
        if (pool.empty()) continue;
        const size_t index = randomIndex(pool.size());
        CGameCell* partner = pool[index].cell;
        pool.erase(pool.begin() + static_cast<long>(index));
        exchangeItems(cell, partner);
      }
    }
  }

  const CVector3 zero;
  for (const Record& record : records) {
    // Each item animates from its old cell: the offset is the old cell's position minus the new
    // owner's, and it is zero for an item that did not move.
    CGameCell* now = record.item->getOwnerCell();
    record.item->setStateWithSpeed(eMoving, record.cell->getPosition() - now->getPosition(), zero, 0.0f,
                                   SHUFFLE_SPEED);
  }
  // Queues a resolve, since the repair passes can still leave runs on the board.
  setState(GAME_EVENT(1, 0));
}
