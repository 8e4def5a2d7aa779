/*
 * Models a board cell that keeps its current item apart from the item whose deletion is still
 * playing, so that a new item can arrive while the old one vanishes. startDeleting or setItemState
 * with ePickUp moves the item into the to-delete slot and raises the deleted-item flag. The item's
 * delete event, received in onAnimationEvent, moves it into a vanished list, and update frees that
 * list at its end, after the animators have returned. The cell listens to its item and forwards
 * every event to its own listener.
 */
#include "cell.h"

#include "Sprites/simpleanim.h"
#include "Sprites/sprite.h"
#include "quenlor_timer.h"

using Quenlor::CVector3;

namespace {
const uint32_t WHITE = 0xFFFFFFFFu;
// The side of the square board picture the cells cut their pieces from.
const float BOARD_PICTURE_SIZE = 512.0f;
}  // namespace

CGameCell::CGameCell(const CVector3& position, int32_t column, int32_t row, const std::string& picture)
    : m_Position(position), m_nColumn(column), m_nRow(row) {
  m_pBackground = new CSprite(picture, WHITE, false, true);
  try {
    // Cuts the cell's square out of the board picture in texture units. piece is 55/512 ≈ 0.1074,
    // so column 2, row 1 gives u from 0.2148 to 0.3223 and v from 0.2148 down to 0.1074.
    const float piece = CELL_SIZE / BOARD_PICTURE_SIZE;
    const float rect[4] = {static_cast<float>(column) * piece, static_cast<float>(column + 1) * piece,
                           static_cast<float>(row + 1) * piece, static_cast<float>(row) * piece};
    const int size[2] = {static_cast<int>(CELL_SIZE), static_cast<int>(CELL_SIZE)};
    m_pBackground->buildQuad(WHITE, rect, size, false);
    m_pMarkedBackground = new CSprite("cell_bg_a.dds", WHITE, false, true);
  } catch (...) {
    delete m_pBackground;
    throw;
  }
}

CGameCell::~CGameCell() {
  for (CGameItem* item : m_Vanished) delete item;
  delete m_pItem;
  delete m_pItemToDelete;
  delete m_pCellAnimation;
  delete m_pBackground;
  delete m_pMarkedBackground;
  delete m_pSelectionSprite;
}

void CGameCell::setItem(CGameItem* item, bool replace) {
  m_bDeletedItem = false;
  // Only a different item is deleted, so setting the same item again keeps it alive. Without
  // replace, the old item is dropped and whoever holds it must free it.
  if (replace && m_pItem != item) delete m_pItem;
  m_pItem = item;
  if (item) {
    item->setListener(this);
    item->setOwnerCell(this);
  }
}

void CGameCell::setNewRandomItem(bool replace) { setItem(new CGameItem(), replace); }

void CGameCell::setNewItem(int32_t type, bool replace) { setItem(new CGameItem(type), replace); }

void CGameCell::deleteItems() {
  delete m_pItem;
  m_pItem = nullptr;
  delete m_pItemToDelete;
  m_pItemToDelete = nullptr;
  m_bDeletedItem = false;
}

void CGameCell::stopAnimation() {
  delete m_pCellAnimation;
  m_pCellAnimation = nullptr;
}

void CGameCell::setItemState(int32_t state, const CVector3& from, const CVector3& to, float delayMs, float speed) {
  if (!m_pItem) return;
  m_pItem->setStateWithSpeed(state, from, to, delayMs, speed);
  if (state == ePickUp) {
    // An item still vanishing here would otherwise be lost.
    delete m_pItemToDelete;
    m_pItemToDelete = m_pItem;
    m_pItem = nullptr;
    m_bDeletedItem = true;
  }
}

bool CGameCell::isIdle() const { return (!m_pItem || m_pItem->isIdle()) && !m_pCellAnimation; }

void CGameCell::startDisintegration() {
  delete m_pCellAnimation;
  m_pCellAnimation = new CSimpleAnimation("cell_disintigrate.ifl");
}

void CGameCell::onAnimationEvent(const std::string& name) {
  // Any of the three delete events ends the deletion. The flag clears, so startDeleting may act on
  // a new item again.
  if (name == "delete" || name == "delete2" || name == "delete_pickup") {
    // The reporting animator is still in its loop: the item goes once the update has returned.
    if (m_pItemToDelete) m_Vanished.push_back(m_pItemToDelete);
    m_pItemToDelete = nullptr;
    m_bDeletedItem = false;
  }
  // Every event is passed on, the delete events included, after the cell's own bookkeeping.
  if (m_pListener) m_pListener->onAnimationEvent(name);
}

bool CGameCell::startDeleting(bool style) {
  // An empty cell, or one whose item is already deleting, counts as deleted. An item with layers
  // left loses one layer and stays in place.
  if (!m_pItem) return true;
  if (m_bDeletedItem) return true;
  if (m_pItem->loseLayer() > 0) return false;
  const CVector3 zero;
  // eDeleting is used only when style is set and the item was swapped; every other case uses
  // eDeleting2.
  m_pItem->setState(style && m_pItem->isSwapped() ? eDeleting : eDeleting2, zero, zero, 0.0f);
  // An earlier item may still be vanishing here: it would be lost.
  delete m_pItemToDelete;
  m_pItemToDelete = m_pItem;
  m_bDeletedItem = true;
  m_pItem = nullptr;
  return true;
}

void CGameCell::update() {
  if (m_pItem) m_pItem->update(m_Position);
  if (m_pItemToDelete) m_pItemToDelete->update(m_Position);
  if (m_pCellAnimation) {
    m_pCellAnimation->update();
    if (m_pCellAnimation->isFinished()) {
      delete m_pCellAnimation;
      m_pCellAnimation = nullptr;
      if (m_pListener) m_pListener->onAnimationEvent("change_state");
    }
  }
  // Their animators have returned by now.
  std::vector<CGameItem*> vanished;
  // Frees the items whose deletion ended during the updates above. The swap leaves the member list
  // empty for the next frame.
  vanished.swap(m_Vanished);
  for (CGameItem* item : vanished) delete item;
}

void CGameCell::drawBackground() {
  (m_bMarked ? m_pMarkedBackground : m_pBackground)->drawAt(m_Position);
  // setSelected(false) set the alpha to 0, so the highlight is freed at this drawing.
  if (m_pSelectionSprite && m_pSelectionSprite->getAlpha() == 0.0f) {
    delete m_pSelectionSprite;
    m_pSelectionSprite = nullptr;
  }
  if (m_pSelectionSprite) {
    // Counts thirds of a second and draws on odd counts, so the highlight blinks on and off every
    // third of a second. For example, 1500 ms gives 4.5, which truncates to 4 and hides it, while
    // 1700 ms gives 5.1, which truncates to 5 and draws it.
    const double thirds = Quenlor::CTimer::Instance().GetTime() / 1000.0 * 3.0;
    if (static_cast<long long>(thirds) % 2 == 1) m_pSelectionSprite->drawAt(m_Position);
  }
}

void CGameCell::drawItems() {
  // Draw order: the cell animation, then the item, then the vanishing item on top.
  if (m_pCellAnimation) m_pCellAnimation->render(m_Position);
  if (m_pItem) m_pItem->render(m_Position);
  if (m_pItemToDelete) m_pItemToDelete->render(m_Position);
}

void CGameCell::setSelected(bool on) {
  // Creating the sprite or raising its alpha back to 1 both turn the highlight on. Switching it
  // off only zeroes the alpha and leaves freeing the sprite to drawBackground.
  if (on && !m_pSelectionSprite)
    m_pSelectionSprite = new CSprite("select-1.dds", 0xFFFFFFFFu, false, false);
  else if (on)
    m_pSelectionSprite->setAlpha(1.0f);  // switched off and on again before the next drawing
  else if (m_pSelectionSprite)
    m_pSelectionSprite->setAlpha(0.0f);
}
