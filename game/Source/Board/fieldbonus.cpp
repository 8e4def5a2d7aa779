// Bonus items fire when they are destroyed; power-ups act at a clicked cell while one is armed.
// The board picks the cells and hands them to a destroyer, which it then owns.
#include <algorithm>
#include <iterator>
#include <vector>

#include "Services/services.h"
#include "bombs.h"
#include "destructor.h"
#include "field.h"
#include "powerups.h"
#include "quenlor_random.h"
#include "starbonus.h"
#include "type.h"

namespace {

const float CRAB_SPEED = 400.0f;
const float TURTLE_SPEED = 300.0f;

// The bolt of the ray; row m, column n. Entry (7, 0) lies on the clicked cell.
const int LIGHTNING_MASK[8][8] = {
    {0, 0, 0, 0, 0, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 0, 0}, {0, 0, 0, 1, 1, 0, 0, 0}, {0, 0, 0, 1, 0, 0, 0, 0},
    {0, 0, 0, 1, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0, 0, 0}, {0, 1, 1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0},
};

bool onBoard(int column, int row) { return column >= 0 && column < FIELD_SIZE && row >= 0 && row < FIELD_SIZE; }

// Movable cells of a block other than the clicked one, columns outside, rows inside, from the
// first to the last of each (either way round).
std::vector<CGameCell*> scanBlock(const CGameField& field, const CGameCell* clicked, int c0, int c1, int r0, int r1) {
  std::vector<CGameCell*> out;
  const int dc = c1 >= c0 ? 1 : -1, dr = r1 >= r0 ? 1 : -1;
  for (int c = c0;; c += dc) {
    for (int r = r0;; r += dr) {
      CGameCell* candidate = field.getCell(c, r);
      if (field.isMovable(candidate) && candidate != clicked) out.push_back(candidate);
      if (r == r1) break;
    }
    if (c == c1) break;
  }
  return out;
}

// Urchin: one random cell of each quadrant.
CBaseCellDestructor* fireUrchin(CGameField& field, CGameCell* cell) {
  const int cx = cell->getGridPos().x, cy = cell->getGridPos().y;
  const std::vector<CGameCell*> quadrants[4] = {
      scanBlock(field, cell, 0, cx, 0, cy), scanBlock(field, cell, cx, 7, 0, cy),
      scanBlock(field, cell, 0, cx, cy, 7), scanBlock(field, cell, cx, 7, cy, 7)};
  std::vector<CGameCell*> picks;
  for (const std::vector<CGameCell*>& quadrant : quadrants)
    if (!quadrant.empty()) picks.push_back(quadrant[static_cast<size_t>(Quenlor::Random()) % quadrant.size()]);
  CSplinterBomb* bomb = new CSplinterBomb();
  bomb->start(cell, picks);
  return bomb;
}

// Mussel: every cell of the clicked type.
CBaseCellDestructor* fireMussel(CGameField& field, CGameCell* cell) {
  const int32_t type = cell->getItem() ? cell->getItem()->getType() : 0;
  std::vector<CGameCell*> same;
  for (CGameCell* candidate : scanBlock(field, cell, 0, 7, 0, 7))
    if (candidate->getItem()->getType() == type) same.push_back(candidate);
  COneTypeBomb* bomb = new COneTypeBomb();
  bomb->start(cell, same);
  return bomb;
}

// Turtle: the four diagonal rays, every enabled cell up to a disabled one.
CBaseCellDestructor* fireTurtle(CGameField& field, CGameCell* cell) {
  static const int steps[4][2] = {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
  static const float angles[4] = {0.0f, -1.5708f, 3.1416f, 1.5708f};
  const int cx = cell->getGridPos().x, cy = cell->getGridPos().y;
  CDiagonalBomb* bomb = new CDiagonalBomb();
  for (int ray = 0; ray < 4; ++ray) {
    std::vector<CGameCell*> cells;
    for (int c = cx + steps[ray][0], r = cy + steps[ray][1]; onBoard(c, r); c += steps[ray][0], r += steps[ray][1]) {
      CGameCell* candidate = field.getCell(c, r);
      if (!candidate || !candidate->isEnabled()) break;
      cells.push_back(candidate);
    }
    bomb->addRay(cells, angles[ray], TURTLE_SPEED);
  }
  bomb->start(cell, {});
  return bomb;
}

// Ray: the bolt of the mask, turned towards the far side of the board.
CBaseCellDestructor* fireRay(CGameField& field, CGameCell* cell) {
  const int cx = cell->getGridPos().x, cy = cell->getGridPos().y;
  const bool left = cell->getPosition().x <= 4.0f;
  const bool lower = cell->getPosition().y <= 4.0f;
  std::vector<CGameCell*> cells;
  const int c1 = left ? 7 : 0, r1 = lower ? 0 : 7;
  const int dc = left ? 1 : -1, dr = lower ? -1 : 1;
  for (int c = cx;; c += dc) {
    for (int r = cy;; r += dr) {
      // The mask entry (m, n) that lands on (c, r) in this orientation.
      int m = 0, n = 0;
      if (left && lower) {
        n = c - cx;
        m = 7 - (cy - r);
      } else if (left) {
        m = 7 - (c - cx);
        n = r - cy;
      } else if (!lower) {
        n = cx - c;
        m = 7 - (r - cy);
      } else {
        m = 7 - (cx - c);
        n = cy - r;
      }
      CGameCell* candidate = field.getCell(c, r);
      if (m >= 0 && m < 8 && n >= 0 && n < 8 && LIGHTNING_MASK[m][n] && field.isMovable(candidate) &&
          candidate != cell)
        cells.push_back(candidate);
      if (r == r1) break;
    }
    if (c == c1) break;
  }
  CLightningBomb* bomb = new CLightningBomb(left, lower);
  bomb->start(cell, cells);
  return bomb;
}

// Cara: the 3 by 3 square.
CBaseCellDestructor* fireCara(CGameField& field, CGameCell* cell) {
  const int cx = cell->getGridPos().x, cy = cell->getGridPos().y;
  CBomb* bomb = new CBomb();
  bomb->start(cell, scanBlock(field, cell, std::max(cx - 1, 0), std::min(cx + 1, 7), std::max(cy - 1, 0),
                              std::min(cy + 1, 7)));
  return bomb;
}

// Each power-up by its index: the destroyer it starts at the clicked cell, and its sound.
struct PowerupRule {
  CBaseCellDestructor* (*fire)(CGameField& field, CGameCell* cell);
  const char* sound;
};
const PowerupRule POWERUP_RULES[5] = {
    {fireUrchin, "use_seaurchin.ogg"}, {fireMussel, "use_mussel.ogg"}, {fireTurtle, "use_turtle.ogg"},
    {fireRay, "use_scat.ogg"},         {fireCara, "use_cara.ogg"},
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Bonus items

void CGameField::useBonusItem(CGameCell* cell) {
  m_bChanged = true;
  const CGameItem* item = cell->getItem();
  if (!item) return;
  CGameServices& services = CGameServices::getSingleton();
  switch (item->getType()) {
    case eHorz:
      fireLines(cell, true, false);
      services.playSound("use_crab.ogg", false, 1.0f);
      break;
    case eVert:
      fireLines(cell, false, true);
      services.playSound("use_crab.ogg", false, 1.0f);
      break;
    case eVertHorz:
      fireLines(cell, true, true);
      services.playSound("use_star.ogg", false, 1.0f);
      break;
    case eHeart:
      services.postEventRecord(GAME_EVENT(GE_HEART_FIRED));
      services.playSound("use_heart.ogg", false, 1.0f);
      break;
    case eTimeFreeze:
      services.postEventRecord(GAME_EVENT(GE_CLOCK_FROZEN));
      services.playSound("use_snowflake.ogg", false, 1.0f);
      break;
    default:
      return;
  }
  setState(GAME_EVENT(GE_BOARD_SETTLED));
}

void CGameField::fireLines(CGameCell* cell, bool horizontal, bool vertical) {
  if (horizontal && vertical) {
    CellLine left, right, down, up;
    getHalfLines(cell, m_RowLines, left, right);
    getHalfLines(cell, m_ColumnLines, down, up);
    CStarBonus* star = new CStarBonus();
    star->start(cell, left, right, down, up);
    addDestructor(star);
  } else if (horizontal) {
    fireCrab(m_RowLines, cell, "crab_move.ifl");
  } else if (vertical) {
    fireCrab(m_ColumnLines, cell, "crab_move_ver.ifl");
  }
}

void CGameField::fireCrab(const CellLines& lines, CGameCell* cell, const std::string& animation) {
  CellLine before, after;
  getHalfLines(cell, lines, before, after);
  for (const CellLine* half : {&before, &after}) {
    if (half->size() <= 1) continue;
    addDestructor(
        new CCellDestructor(cell->getPosition(), half->back()->getPosition(), CRAB_SPEED, *half, animation, 0.0f));
  }
}

void CGameField::getHalfLines(CGameCell* cell, const CellLines& lines, CellLine& before, CellLine& after) const {
  before.clear();
  after.clear();
  for (const CellLine& line : lines) {
    auto it = std::find(line.begin(), line.end(), cell);
    if (it == line.end()) continue;
    before.assign(std::make_reverse_iterator(it + 1), line.rend());
    after.assign(it, line.end());
    return;
  }
}

// ---------------------------------------------------------------------------------------------
// Power-ups

bool CGameField::usePowerup(CGameCell* cell) {
  CGameServices& services = CGameServices::getSingleton();
  const int index = services.getArmedPowerup();
  // An index the panel cannot arm does nothing, as if none were armed.
  if (index < 0 || index >= static_cast<int>(std::size(POWERUP_RULES)) || !cell) return false;
  addDestructor(POWERUP_RULES[index].fire(*this, cell));
  services.playSound(POWERUP_RULES[index].sound, false, 1.0f);
  services.postEventRecord(GAME_EVENT(GE_POWERUP_USED));
  return true;
}
