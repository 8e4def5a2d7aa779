// One square of the board: its picture piece, its highlight, the item standing in it and the
// item whose deletion still plays there. A cell owns its item, its item to delete, its sprites
// and its animation, and reports the end of their animations to its listener (the field).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Services/animation_callback.h"
#include "item.h"
#include "quenlor_math.h"

class CSimpleAnimation;
class CSprite;

constexpr float CELL_SIZE = 55.0f;

struct GRID_POS {
  int32_t x;  // column
  int32_t y;  // row
};

class CGameCell : public IAnimationCallback {
 public:
  // picture: the level's 512 by 512 board picture, of which the cell shows its 55 by 55 square.
  CGameCell(const Quenlor::CVector3& position, int32_t column, int32_t row, const std::string& picture);
  ~CGameCell() override;
  CGameCell(const CGameCell&) = delete;
  CGameCell& operator=(const CGameCell&) = delete;

  CGameItem* getItem() const { return m_pItem; }
  CGameItem* getItemToDelete() const { return m_pItemToDelete; }
  bool hasDeletedItem() const { return m_bDeletedItem; }
  GRID_POS getGridPos() const { return GRID_POS{m_nColumn, m_nRow}; }
  const Quenlor::CVector3& getPosition() const { return m_Position; }
  bool isEnabled() const { return m_bEnabled; }
  void setEnabled(bool enabled) { m_bEnabled = enabled; }
  bool isMarked() const { return m_bMarked; }
  void setMarked(bool marked) { m_bMarked = marked; }
  void setListener(IAnimationCallback* listener) { m_pListener = listener; }
  IAnimationCallback* getListener() const { return m_pListener; }

  // Clears the deleted-item flag; with replace the current item is deleted first. The cell
  // becomes the new item's listener and owner.
  void setItem(CGameItem* item, bool replace);
  void setNewRandomItem(bool replace);
  void setNewItem(int32_t type, bool replace);
  // Deletes the item and the item to delete and clears the deleted-item flag.
  void deleteItems();
  // Drops the cell animation without telling the listener (a level loaded over a running one).
  void stopAnimation();

  // Starts the state on the item; ePickUp also makes it the item to delete, which then plays
  // in place.
  void setItemState(int32_t state, const Quenlor::CVector3& from, const Quenlor::CVector3& to, float delayMs,
                    float speed);
  // The item's animator is idle and no cell animation plays; an empty cell counts as idle
  // unless its cell animation plays.
  bool isIdle() const;
  void startDisintegration();
  // The item loses a layer; when none is left it starts its deletion (eDeleting with style and a
  // swapped item, else eDeleting2) as the item to delete and the cell is free. False while
  // layers remain.
  bool startDeleting(bool style);

  // Per frame: the item, the item to delete and the cell animation; an ended disintegration
  // tells the listener "change_state". Items whose deletion ended are deleted last.
  void update();
  // The picture piece, or "cell_bg_a.dds" once marked; the blinking highlight.
  void drawBackground();
  // The cell animation, the item, the item to delete.
  void drawItems();
  // Highlights the cell with "select-1.dds"; off fades it out at the next drawing.
  void setSelected(bool on);

  // A deletion that ends takes the item out of the cell at once; it is deleted when the cell's
  // update has returned, since its animator may still be reporting.
  void onAnimationEvent(const std::string& name) override;

  CSprite* getBackground() const { return m_pBackground; }
  CSprite* getMarkedBackground() const { return m_pMarkedBackground; }
  CSprite* getSelectionSprite() const { return m_pSelectionSprite; }
  CSimpleAnimation* getCellAnimation() const { return m_pCellAnimation; }

 private:
  Quenlor::CVector3 m_Position;
  CSprite* m_pSelectionSprite = nullptr;
  CGameItem* m_pItem = nullptr;
  CGameItem* m_pItemToDelete = nullptr;
  bool m_bDeletedItem = false;
  bool m_bEnabled = true;
  bool m_bMarked = false;
  CSimpleAnimation* m_pCellAnimation = nullptr;
  CSprite* m_pBackground = nullptr;
  CSprite* m_pMarkedBackground = nullptr;
  int32_t m_nColumn;
  int32_t m_nRow;
  IAnimationCallback* m_pListener = nullptr;
  std::vector<CGameItem*> m_Vanished;  // deletions ended in this update, deleted at its end
};
