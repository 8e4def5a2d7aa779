// The chest effect: when the chest reaches the bottom of its column the board hands it over
// here. A glow fades in over 1.0 s with the chest still in its cell, then the chest falls off
// the board (eTrunkFall) and opens (eTrunkOpen); GE_LEVEL_WON comes 1.7 s after the start and
// GE_CHEST_OPENED when the opening ends. The fish swim toward the chest meanwhile.
//
// Idle (no chest) -> fading in -> falling -> opening -> done; the chest stays held and drawn
// until prepare (the board's reset) deletes it. A start while a chest is held is ignored.
#pragma once
#include <cstdint>
#include <string>

#include "Services/animation_callback.h"
#include "Sprites/countdown.h"
#include "Sprites/functions.h"
#include "quenlor_math.h"

class CGameCell;
class CGameItem;
class CSprite;

class CTrunkEffect : public IAnimationCallback {
 public:
  CTrunkEffect();
  ~CTrunkEffect() override;
  CTrunkEffect(const CTrunkEffect&) = delete;
  CTrunkEffect& operator=(const CTrunkEffect&) = delete;

  // Makes the effect ready for the next chest: the glow fade and the event countdown start
  // again, and a chest still held is deleted.
  void prepare();
  // Takes the chest out of the cell; the cell keeps no item.
  void start(CGameCell* cell);
  // Per frame, from the board's drawing: updates, then draws.
  void render();
  // True while a chest is held.
  bool isPlaying() const { return m_pChest != nullptr; }
  void onAnimationEvent(const std::string& name) override;

  // How many times start was called.
  int getStartCount() const { return m_nStartCount; }
  CGameItem* getChest() const { return m_pChest; }
  CSprite* getGlow() const { return m_pGlow; }
  const Quenlor::CVector3& getChestPosition() const { return m_LastChestPosition; }

 private:
  int32_t m_nColumn = 0;
  float m_fRowHeight = 0.0f;
  CIncrementFunction m_GlowFade;
  CCountdown m_EventCountdown;
  CSprite* m_pGlow = nullptr;  // "trunk_effect.dds", made at the first start
  CGameItem* m_pChest = nullptr;
  Quenlor::CVector3 m_DropPoint;
  Quenlor::CVector3 m_CellPoint;
  Quenlor::CVector3 m_LastChestPosition;
  int m_nStartCount = 0;
};
