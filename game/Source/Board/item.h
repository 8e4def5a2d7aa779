// An item standing in a cell: its type, layers, animator and overlay; it reports the end of
// its animations to its listener (its cell) and the end of a counted fall to the board.
#pragma once
#include <cstdint>
#include <string>

#include "Services/animation_callback.h"
#include "animation.h"
#include "quenlor_math.h"

class CGameCell;
class CSimpleAnimation;
class CSprite;

// Told when a fall that the board counts is over: at the end of its path, or cut short because
// the item was deleted or started another state.
class IFallListener {
 public:
  virtual ~IFallListener() = default;
  virtual void onFallEnded(bool cutShort) = 0;
};

class CGameItem : public IAnimationCallback {
 public:
  // An item of the next type of the active-type bag.
  CGameItem();
  explicit CGameItem(int32_t type);
  ~CGameItem() override;
  CGameItem(const CGameItem&) = delete;
  CGameItem& operator=(const CGameItem&) = delete;

  int32_t getType() const { return m_nType; }
  int32_t getLayers() const { return m_nLayers; }
  void setLayers(int32_t layers) { m_nLayers = layers; }
  void setListener(IAnimationCallback* listener) { m_pListener = listener; }
  IAnimationCallback* getListener() const { return m_pListener; }
  void setOwnerCell(CGameCell* cell) { m_pOwnerCell = cell; }
  CGameCell* getOwnerCell() const { return m_pOwnerCell; }
  void setSwapped() { m_bSwapped = true; }
  void clearSwapped() { m_bSwapped = false; }
  bool isSwapped() const { return m_bSwapped; }

  // setStateWithSpeed at 100 units per second.
  void setState(int32_t state, const Quenlor::CVector3& from, const Quenlor::CVector3& to, float delayMs);
  // Any state but eFalling ends a counted fall at once (its listener hears it was cut short).
  void setStateWithSpeed(int32_t state, const Quenlor::CVector3& from, const Quenlor::CVector3& to, float delayMs,
                         float speed);

  // The board counts this item's fall: the listener hears once when it ends. Deleting the item
  // ends it too; clearFallListener forgets it without a word (the board's reset).
  void setFallListener(IFallListener* listener) { m_pFallListener = listener; }
  void clearFallListener() { m_pFallListener = nullptr; }
  bool isFalling() const { return m_pFallListener != nullptr; }

  // A double item plays "double_delete.ifl" over itself; answers the layers left.
  int32_t loseLayer();
  // position: where the item is drawn (its cell's position).
  void update(const Quenlor::CVector3& position);
  void render(const Quenlor::CVector3& position);
  // False while a click, hover or shaking entry plays.
  bool isQuiet() const;
  bool isIdle() const { return m_Animator.isIdle(); }

  void onAnimationEvent(const std::string& name) override;

  CItemAnimator& getAnimator() { return m_Animator; }
  const CItemAnimator& getAnimator() const { return m_Animator; }
  CSprite* getOverlay() const { return m_pOverlay; }
  CSimpleAnimation* getAttachedAnimation() const { return m_pAttachedAnimation; }

 private:
  void setType(int32_t type);
  void endFall(bool cutShort);

  int32_t m_nType = 0;
  CItemAnimator m_Animator;
  CSimpleAnimation* m_pAttachedAnimation = nullptr;
  IAnimationCallback* m_pListener = nullptr;
  bool m_bSwapped = false;
  int32_t m_nLayers = 1;
  CSprite* m_pOverlay = nullptr;
  CGameCell* m_pOwnerCell = nullptr;
  IFallListener* m_pFallListener = nullptr;
};
