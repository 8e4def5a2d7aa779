// Bonus items fire when they are destroyed; power-ups act at a clicked cell while one is armed.
//
// For now only the steps every bonus item shares: the board is marked changed and, for the
// crabs, the star, the heart and the snowflake, a resolve is queued. No power-up acts yet.
#include "field.h"
#include "type.h"

void CGameField::useBonusItem(CGameCell* cell) {
  m_bChanged = true;
  const CGameItem* item = cell->getItem();
  if (!item) return;
  switch (item->getType()) {
    case eHorz:
    case eVert:
    case eVertHorz:
    case eHeart:
    case eTimeFreeze:
      setState(GAME_EVENT(1, 0));
      break;
    default:
      break;
  }
}

bool CGameField::usePowerup(CGameCell* /*cell*/) { return false; }
