// The pieces of game-event handling that do not need the whole controller: the board's share of
// a record (which the play harness runs too, so the two cannot drift) and the combo rule.
#pragma once
#include <cstdint>

#include "Services/game_event.h"

class CGameField;

// The largest combo count; its sound is "combo7.ogg".
constexpr int COMBO_MAX = 7;
// At this count the board's combo mark is set (the next groups make snowflakes).
constexpr int COMBO_MARK_AT = 4;

struct ComboStep {
  int counter = 0;  // the new combo counter
  int sound = 0;    // n plays "combo<n>.ogg"; 0 plays nothing
  bool clearMark = false;
  bool setMark = false;
};

// One resolved swap: no match clears the counter and the mark; a match counts 1 (2 for a
// combo), capped at COMBO_MAX, plays the counter's sound and sets the mark at COMBO_MARK_AT.
ComboStep comboStep(int counter, bool matched, bool combo);

struct BoardEventResult {
  bool resolved = false;  // a GE_BOARD_SETTLED was resolved
  // False when the player's pair still slid: the record judged nothing, the pair's own record
  // comes once it rests.
  bool judged = true;
  bool matched = false;
  bool combo = false;
  int32_t destroyedCount = 0;  // GE_ITEM_DESTROYED: the record's count
  bool destroyedCombo = false;
  Quenlor::CVector3 destroyedAt;
};

// The board's share of a record: GE_BOARD_SETTLED resolves the swap, GE_ITEM_DESTROYED frees its
// EFFECT_DATA (its fields copied into result first), GE_POWERUP_USED disarms the power-up. Other
// codes are left alone. Answers whether the record was one of the three.
bool handleBoardEvent(CGameField& field, const GAME_EVENT& record, BoardEventResult& result);
