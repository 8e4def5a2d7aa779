/*
 * Works out the combo step of one resolved swap and handles the three game-event codes that touch
 * only the board, leaving the caller to act on the filled-in result.
 */
#include "gameevents.h"

#include <algorithm>

#include "Board/field.h"
#include "Services/services.h"

ComboStep comboStep(int counter, bool matched, bool combo) {
  ComboStep step;
  if (!matched) {
    step.clearMark = true;
    return step;
  }
  // E.g. counter 6 with a combo gives min(8, 7) = 7; counter 3 with a plain match gives 4, which
  // sets the mark.
  step.counter = std::min(counter + (combo ? 2 : 1), COMBO_MAX);
  if (step.counter > 0) step.sound = step.counter;
  step.setMark = step.counter == COMBO_MARK_AT;
  return step;
}

bool handleBoardEvent(CGameField& field, const GAME_EVENT& record, BoardEventResult& result) {
  switch (record.code) {
    case GE_BOARD_SETTLED: {
      result.resolved = true;
      result.combo = false;
      const ResolveAnswer answer = field.resolve(result.combo);
      // Only RESOLVE_PAIR_MOVING counts as not judged; any other answer but RESOLVE_MATCHED is a
      // judged miss.
      result.judged = answer != RESOLVE_PAIR_MOVING;
      result.matched = answer == RESOLVE_MATCHED;
      return true;
    }
    case GE_ITEM_DESTROYED: {
      auto* data = reinterpret_cast<EFFECT_DATA*>(record.argument);
      if (data) {
        result.destroyedCount = data->count;
        result.destroyedCombo = data->combo;
        result.destroyedAt = data->position;
      }
      delete data;
      return true;
    }
    case GE_POWERUP_USED:
      CGameServices::getSingleton().disarmPowerup();
      return true;
    default:
      return false;
  }
}
