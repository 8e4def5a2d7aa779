// The game-event record, its codes and the queue through which the board, the panels, the
// dialogs and the mini-game reach the game controller.
#pragma once
#include <cstdint>
#include <list>

#include "quenlor_math.h"

// What happened; the values are fixed, records keep them as plain integers. Codes outside
// 1 to 27 are ignored by the controller.
enum GameEventCode : int32_t {
  GE_BOARD_SETTLED = 1,         // a swap, fall, refill or reshuffle has settled: resolve it
  GE_NO_ACTION_2 = 2,           // 2, 3, 5, 7, 8 and 14: the controller does nothing with them
  GE_NO_ACTION_3 = 3,
  GE_CHEST_OPENED = 4,          // the chest's opening has ended: the panel slides out
  GE_NO_ACTION_5 = 5,
  GE_ITEM_GAMEOVER_ENDED = 6,   // an item's "gameover" animation has ended
  GE_NO_ACTION_7 = 7,
  GE_NO_ACTION_8 = 8,
  GE_NEW_GAME = 9,
  GE_CONTINUE_GAME = 10,
  GE_ITEM_DESTROYED = 11,       // argument: an EFFECT_DATA owned by the consumer
  GE_HEART_FIRED = 12,          // a life more
  GE_MENU_REQUESTED = 13,
  GE_NO_ACTION_14 = 14,
  GE_RESHUFFLE_REQUESTED = 15,
  GE_MAP_REQUESTED = 16,
  GE_POWERUP_CHOSEN = 17,
  GE_FISH_FREED = 18,
  GE_PLAY_REQUESTED = 19,
  GE_PANEL_OUT = 20,            // the panel has slid out: the level ends
  GE_POWER_ITEM_DESTROYED = 21, // fills the power-up button
  GE_POWERUP_USED = 22,
  GE_DEFERRED_CALL = 23,        // argument: the callback run at the fade's midpoint
  GE_START_MENU = 24,
  GE_CLOCK_FROZEN = 25,         // the snowflake stops the level clock
  GE_CHEST_AT_BOTTOM = 26,
  GE_LEVEL_WON = 27,            // 1.7 s into the chest effect: the winner's music
};

// One record of the game-event queue. The argument carries a value or a pointer (an
// EFFECT_DATA or a deferred callback), so it is pointer-sized.
struct GAME_EVENT {
  GAME_EVENT() = default;
  explicit GAME_EVENT(GameEventCode code, std::intptr_t argument = 0) : code(code), argument(argument) {}

  int32_t code = 0;
  std::intptr_t argument = 0;
};

// The argument of GE_ITEM_DESTROYED: a scored group, created on the heap and owned by the
// consumer.
struct EFFECT_DATA {
  Quenlor::CVector3 position;
  int32_t count = 0;
  bool combo = false;
};

// First in, first out.
using GameEventQueue = std::list<GAME_EVENT>;

// The argument of GE_DEFERRED_CALL: work the controller runs once, in posting order, at the
// fade's midpoint. Whoever posts it owns it; run() may delete the call, so the controller
// neither deletes it nor touches it after run().
struct IDeferredCall {
  virtual ~IDeferredCall() = default;
  virtual void run() = 0;
};
