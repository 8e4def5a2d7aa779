// Destruction, gravity and refill: destroyed items vanish and mark their cells, the items above
// fall into the gaps, new ones enter from above the board, and once every cell is marked the
// chest drops in and travels to the bottom of its column.
#include <algorithm>
#include <iterator>

#include "Services/services.h"
#include "World/food.h"
#include "field.h"
#include "quenlor_random.h"
#include "type.h"

using Quenlor::CVector3;

namespace {
const int32_t TYPE_GIVING_POWER = 4;  // destroying it fills the power-up button (GE_POWER_ITEM_DESTROYED)
const float FALL_SPEED = 100.0f;
// Where new items of a column start: the lowest just above the screen's top edge (y 300 on the
// 800 x 600 screen, and half an item's 64 units more to hide it whole), the others stacked above
// it. Starting higher only adds a fall nobody sees, during which the board refuses clicks while
// it looks still.
const float ENTRY_START_Y = 300.0f + 32.0f;
}  // namespace

// ---------------------------------------------------------------------------------------------
// Destruction

bool CGameField::deleteCell(CGameCell* cell, bool animated, bool style) {
  CGameItem* item = cell->getItem();
  if (!item) return true;
  if (!(cell->isMarked() && item->isSwapped())) {
    CFoodManager::getSingleton().dropFood(cell->getPosition());
    if (!cell->isMarked()) cell->startDisintegration();
    cell->setMarked(true);
  }
  const int32_t type = item->getType();
  if (CItemTypeRegistry::isBonusType(type)) useBonusItem(cell);
  if (type == TYPE_GIVING_POWER) CGameServices::getSingleton().postEventRecord(GAME_EVENT(GE_POWER_ITEM_DESTROYED));
  if (type == eTrunk) return true;
  // Firing a bonus item may have taken it away already.
  if (!cell->getItem()) return true;
  if (!animated) {
    cell->setItem(nullptr, true);
    return true;
  }
  const bool gone = cell->startDeleting(style);
  postScore(1, false);
  return gone;
}

void CGameField::deleteCells(const CellLine& cells, CellLines& out, bool animated, bool style) {
  CellLine gone;
  for (CGameCell* cell : cells)
    if (deleteCell(cell, animated, style)) gone.push_back(cell);
  out.push_back(std::move(gone));
}

void CGameField::deleteLineCells(const CellLines& lines, CellLines& groups, bool animated, bool style) {
  for (const CellLine& line : lines) {
    CellLine gone;
    for (CGameCell* cell : line)
      if (deleteCell(cell, animated, style)) gone.push_back(cell);
    if (!gone.empty()) groups.push_back(std::move(gone));
  }
}

void CGameField::postScore(int32_t count, bool flag) {
  if (count == 0) return;
  EFFECT_DATA* data = new EFFECT_DATA();
  data->count = count;
  data->combo = flag;
  CGameServices::getSingleton().postEventRecord(GAME_EVENT(GE_ITEM_DESTROYED, reinterpret_cast<std::intptr_t>(data)));
}

// ---------------------------------------------------------------------------------------------
// Gravity and refill

void CGameField::startFalling() {
  std::vector<EntryFall> candidates;
  for (const CellLine& line : m_ColumnLines) fillLine(line, candidates);
  if (candidates.empty()) return;
  CGameCell* chest = candidates[static_cast<size_t>(Quenlor::Random()) % candidates.size()].cell;
  chest->setNewItem(eTrunk, true);
  for (const EntryFall& entry : candidates) startFall(entry.cell, CVector3(0.0f, entry.height, 0.0f), entry.pause);
}

void CGameField::fillLine(const CellLine& line, std::vector<EntryFall>& candidates) {
  // The first new item is the lowest: every new item of the line falls as far as it does.
  float entryHeight = -1.0f;
  // New items pause before their fall only with items of the line that fall too, which they
  // follow at their distance, and which hang in sight over the gaps meanwhile. Alone, their
  // pause would pass above the screen: after deletions that have played already (a late refill
  // behind a destroyer) the board would look still while it refuses clicks.
  bool carried = false;
  for (;;) {
    size_t gap = 0;
    while (gap < line.size() && line[gap]->getItem()) ++gap;
    if (gap == line.size()) return;
    CGameCell* gapCell = line[gap];

    size_t source = gap + 1;
    while (source < line.size() && !line[source]->getItem()) ++source;
    CGameCell* from = source < line.size() ? line[source] : findChestAbove(gapCell);
    if (from) {
      CGameItem* item = from->getItem();
      from->setItem(nullptr, false);
      gapCell->setItem(item, false);
      startFall(gapCell, from->getPosition() - gapCell->getPosition());
      carried = true;
      continue;
    }

    gapCell->setNewRandomItem(false);
    if (entryHeight < 0.0f) entryHeight = ENTRY_START_Y - gapCell->getPosition().y;
    if (gapCell == line.back() && canDropChest() && isTopOfColumn(gapCell))
      candidates.push_back({gapCell, entryHeight, carried});
    else
      startFall(gapCell, CVector3(0.0f, entryHeight, 0.0f), carried);
  }
}

void CGameField::startFall(CGameCell* cell, const CVector3& from, bool pause) {
  CGameItem* item = cell->getItem();
  // A new fall of a falling item replaces its old one: it still ends once.
  const bool counted = item->isFalling();
  item->getAnimator().setFallPause(pause);
  item->setStateWithSpeed(eFalling, from, CVector3(), 0.0f, FALL_SPEED);
  if (!counted) {
    item->setFallListener(this);
    ++m_nFalling;
  }
}

void CGameField::forgetFalls() {
  for (CGameCell* cell : m_Cells) {
    if (CGameItem* item = cell->getItem()) item->clearFallListener();
    if (CGameItem* item = cell->getItemToDelete()) item->clearFallListener();
  }
}

void CGameField::onFallEnded(bool cutShort) {
  if (m_nFalling > 0) --m_nFalling;
  // A fall cut short never sends "falling": the last one settles the board here instead.
  if (cutShort && m_nFalling == 0) setState(GAME_EVENT(GE_BOARD_SETTLED));
}

// ---------------------------------------------------------------------------------------------
// The chest

bool CGameField::canDropChest() const {
  if (m_TrunkEffect.isPlaying()) return false;
  for (const CGameCell* cell : m_Cells)
    if (cell->isEnabled() && cell->getItem() && cell->getItem()->getType() == eTrunk) return false;
  for (const CGameCell* cell : m_Cells)
    if (cell->isEnabled() && !cell->isMarked()) return false;
  return true;
}

bool CGameField::isTopOfColumn(const CGameCell* cell) const {
  const GRID_POS pos = cell->getGridPos();
  for (const CellLine& line : m_ColumnLines)
    for (const CGameCell* other : line)
      if (other->getGridPos().x == pos.x && other->getGridPos().y < pos.y) return false;
  return true;
}

bool CGameField::isGoalAtBottom(const CGameCell* cell) const {
  const GRID_POS pos = cell->getGridPos();
  for (const CellLine& line : m_ColumnLines)
    for (const CGameCell* other : line)
      if (other->getGridPos().x == pos.x && other->getGridPos().y > pos.y) return false;
  return true;
}

CGameCell* CGameField::findChestAbove(const CGameCell* gap) const {
  for (auto it = m_ColumnLines.begin(); it != m_ColumnLines.end(); ++it) {
    if (std::find(it->begin(), it->end(), gap) == it->end()) continue;
    auto next = std::next(it);
    if (next == m_ColumnLines.end() || next->empty()) return nullptr;
    CGameCell* bottom = next->front();
    if (bottom->getGridPos().x != gap->getGridPos().x) return nullptr;
    const CGameItem* item = bottom->getItem();
    return item && item->getType() == eTrunk ? bottom : nullptr;
  }
  return nullptr;
}

bool CGameField::findChestAtBottom(CGameCell*& out) const {
  for (const CellLine& line : m_ColumnLines) {
    if (line.empty()) continue;
    CGameCell* bottom = line.front();
    const CGameItem* item = bottom->getItem();
    // A chest still on its way down has not reached the bottom yet.
    if (item && item->getType() == eTrunk && !item->isFalling() && isGoalAtBottom(bottom)) {
      out = bottom;
      return true;
    }
  }
  return false;
}

void CGameField::onAnimationEvent(const std::string& name) {
  if (name == "falling") {
    CGameServices& services = CGameServices::getSingleton();
    services.playSound("column_down.ogg", false, 1.0f);
    // The count already dropped when the item reported its landing.
    CGameCell* chest = nullptr;
    if (findChestAtBottom(chest)) {
      services.postEventRecord(GAME_EVENT(GE_CHEST_AT_BOTTOM));
      services.fadeOutAllMusic(0.2f);
      m_TrunkEffect.start(chest);
    }
    if (m_nFalling == 0) setState(GAME_EVENT(GE_BOARD_SETTLED));
  } else if (name == "change_state") {
    setState(GAME_EVENT(GE_BOARD_SETTLED));
  }
}
