// The possible-move search and the reshuffle.
#include <algorithm>

#include "field.h"
#include "quenlor_log.h"
#include "quenlor_random.h"
#include "type.h"

using Quenlor::CVector3;

namespace {

// Slide speed for items moved by a reshuffle, faster than a player's swap.
const float SHUFFLE_SPEED = 300.0f;
// Upper bound on repair passes. If runs are still left after the last pass, the shuffle ends with
// them in place.
const int SHUFFLE_PASSES = 10;

// count must be nonzero, since the value is taken modulo count. Every caller checks that its pool
// is not empty first.
size_t randomIndex(size_t count) { return static_cast<size_t>(Quenlor::Random()) % count; }

}  // namespace

// Only the two cells' item pointers change here. No motion starts, so findPossibleMoves can swap a
// pair and swap it back without anything showing.
void CGameField::exchangeItems(CGameCell* a, CGameCell* b) {
  CGameItem* itemA = a->getItem();
  CGameItem* itemB = b->getItem();
  a->setItem(itemB, false);
  b->setItem(itemA, false);
}

// Each adjacent pair along every column and row line is really exchanged, the whole board is
// searched for runs, and the pair is exchanged back.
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
        // A layered item cannot be picked (onMouseDown refuses it), so no pair that holds one
        // counts as a move.
        if (itemA->getLayers() > 1 || itemB->getLayers() > 1) continue;
        if (itemA->getType() == eTrunk || itemB->getType() == eTrunk) continue;
        // Two alike change nothing.
        if (itemA->getType() == itemB->getType()) continue;
        // The exchange at 264 undoes this one before anything else reads the board, so the board
        // is left as it was found.
        exchangeItems(a, b);
        CellLines runs;
        findLineMatches(m_ColumnLines, runs);
        findLineMatches(m_RowLines, runs);
        exchangeItems(a, b);
        // Only a run through one of the two cells is the swap's: one elsewhere (still to be
        // cleared) would make every swap look like a move.
        const bool matches = std::any_of(runs.begin(), runs.end(), [&](const CellLine& run) {
          return std::find(run.begin(), run.end(), a) != run.end() || std::find(run.begin(), run.end(), b) != run.end();
        });
        if (matches) out.emplace_back(a, b);
      }
    }
  }
}

// Collects every enabled cell holding a non-chest item, permutes their items, then breaks up any
// runs that result. Finally each item slides from its old cell to its new one.
void CGameField::shuffle() {
  struct Record {
    CGameCell* cell;
    CGameItem* item;
  };
  std::vector<Record> records;
  for (int32_t column = 0; column < FIELD_SIZE; ++column) {
    for (int32_t row = 0; row < FIELD_SIZE; ++row) {
      CGameCell* cell = m_ppCells[row][column];
      if (cell && cell->isEnabled() && cell->getItem() && cell->getItem()->getType() != eTrunk)
        records.push_back(Record{cell, cell->getItem()});
    }
  }
  if (records.empty()) return;

  // Two distinct records are drawn and exchanged until fewer than two remain, so each cell takes
  // part at most once. With 5 items there are 2 exchanges, and one item stays where it was.
  std::vector<Record> pool = records;
  while (pool.size() > 1) {
    size_t index = randomIndex(pool.size());
    const Record first = pool[index];
    pool.erase(pool.begin() + static_cast<long>(index));
    index = randomIndex(pool.size());
    const Record second = pool[index];
    pool.erase(pool.begin() + static_cast<long>(index));
    exchangeItems(first.cell, second.cell);
  }

  // The pool is refilled at each pass, so a cell can be used once per pass. Each remaining run has
  // its first cell exchanged with a random cell.
  for (int pass = 0; pass < SHUFFLE_PASSES; ++pass) {
    pool = records;
    CellLines columns, rows;
    findLineMatches(m_ColumnLines, columns);
    findLineMatches(m_RowLines, rows);
    if (columns.empty() && rows.empty()) {
      // A trace for the log, never for the player's terminal.
      Quenlor::LogWrite(Quenlor::LOG_INFO, "toDeleteVer.empty() && toDeleteHorz.empty()");
      break;
    }
    for (const CellLines* runs : {&columns, &rows}) {
      for (const CellLine& line : *runs) {
        // A run whose first cell was already used this pass is skipped until the next pass.
        auto own = std::find_if(pool.begin(), pool.end(), [&](const Record& r) { return r.cell == line.front(); });
        if (own == pool.end()) continue;
        CGameCell* cell = own->cell;
        // The run's own cell leaves the pool before a partner is drawn, so it is never exchanged
        // with itself.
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
    // record.cell is where the item stood before the shuffle, and its owner cell is where it
    // stands now. An item moved from x 0 to x 64 starts at an offset of -64 and slides to rest at
    // its new cell.
    CGameCell* now = record.item->getOwnerCell();
    record.item->setStateWithSpeed(eMoving, record.cell->getPosition() - now->getPosition(), zero, 0.0f,
                                   SHUFFLE_SPEED);
  }
  // Queued, and posted by update only once every cell is idle again.
  setState(GAME_EVENT(GE_BOARD_SETTLED));
}
