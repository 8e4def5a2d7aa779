/*
 * Builds the star bonus out of one CStarCellDestructor per cell. CStarBonus::start splits the
 * target's row and column into four arms and gives each cell a trail direction and a delay. Each
 * cell destructor counts seconds in update, shows its trail once its appear offset has passed and
 * hands its cell to process once the hold has passed after that. CStarBonus deletes each
 * destructor as it finishes, is finished when none remain, and draws a star sprite on the target
 * meanwhile.
 */
#include "starbonus.h"

#include <algorithm>

#include "Sprites/sprite.h"
#include "dumptext.h"
#include "field.h"
#include "quenlor_timer.h"

using Quenlor::CVector3;

namespace {

const uint32_t WHITE = 0xFFFFFFFFu;
const float TRAIL_OFFSET = 45.0f;
const float STAR_HOLD = 0.3f;
const float STAR_STEP = 0.05f;

// Seconds since the last frame: the timer's elapsed value divided by 1000.
float frameSeconds() { return static_cast<float>(Quenlor::CTimer::Instance().GetElapsed() / 1000.0); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// CStarCellDestructor

CStarCellDestructor::CStarCellDestructor(CGameCell* cell, float appearOffset, float hold, int direction)
    : m_pTrail(new CSpriteWrap("particle_seastar.ifl")),
      m_pCell(cell),
      m_fMaxAppearOffset(hold),
      m_fAppearOffset(appearOffset) {
  CVector3 position = cell->getPosition();
  float angle = 0.0f;
  // The trail sits 45 units from the cell on the side given by direction and is turned to match,
  // e.g. direction 1 puts it at y + 45 with angle 1.5708.
  switch (direction) {
    case 0: position.x -= TRAIL_OFFSET; angle = 3.1416f; break;
    case 1: position.y += TRAIL_OFFSET; angle = 1.5708f; break;
    case 2: position.y -= TRAIL_OFFSET; angle = -1.5708f; break;
    default: position.x += TRAIL_OFFSET; angle = 0.0f; break;
  }
  m_pTrail->setAnchor(7);
  m_pTrail->setPosition(position);
  m_pTrail->setAngle(angle);
}

CStarCellDestructor::~CStarCellDestructor() { delete m_pTrail; }

void CStarCellDestructor::setHold(float /*value*/) { m_fMaxAppearOffset = STAR_HOLD; }

void CStarCellDestructor::update() {
  m_fTime += frameSeconds();
  // The trail is not updated before its appear offset.
  if (m_fAppearOffset <= m_fTime && m_pTrail) m_pTrail->update();
}

void CStarCellDestructor::process(std::vector<CGameCell*>& cells, bool& animated) {
  // Due once the time since the trail appeared reaches the hold: offset 0.1 with hold 0.3 hands
  // the cell out at the first process after 0.4 s. The cell is then cleared so it goes only once.
  if (isDue() && m_pCell) {
    cells.push_back(m_pCell);
    m_pCell = nullptr;
  }
  animated = true;
}

// A destructor made with a null cell finishes as soon as it is due.
bool CStarCellDestructor::isFinished() { return isDue() && !m_pCell; }

void CStarCellDestructor::renderOverItems() {
  // Strict comparison: the trail is drawn from the first frame after the offset, while update
  // already advances it at equality.
  if (m_fAppearOffset < m_fTime && m_pTrail) m_pTrail->draw();
}

void CStarCellDestructor::dump() {
  dumpLine("!+ CStarCellDestructor {");
  if (m_pTrail)
    dumpLine("!+ pos: " + vec3ToString(m_pTrail->getPosition()));
  else
    dumpLine("!+ sprite is null");
  dumpLine("!+ m_fTime: " + floatToString(m_fTime));
  dumpLine("!+ m_fAppearOffset: " + floatToString(m_fAppearOffset));
  dumpLine("!+ m_fMaxAppearOffset: " + floatToString(m_fMaxAppearOffset));
  dumpLine("!+ m_pCell: " + addressToString(m_pCell));
  dumpLine("!+ } // CStarCellDestructor ");
}

// ---------------------------------------------------------------------------------------------
// CStarBonus

CStarBonus::~CStarBonus() {
  for (CStarCellDestructor* destructor : m_Destructors) delete destructor;
  delete m_pStar;
}

void CStarBonus::start(CGameCell* target, std::vector<CGameCell*> towardLeft, std::vector<CGameCell*> towardRight,
                       std::vector<CGameCell*> towardDown, std::vector<CGameCell*> towardUp) {
  struct Arm {
    std::vector<CGameCell*>* cells;
    int direction;
  };
  // Each arm pairs a list with the trail direction its cells use: left 0, right 3, down 2, up 1.
  const Arm arms[4] = {{&towardLeft, 0}, {&towardRight, 3}, {&towardDown, 2}, {&towardUp, 1}};
  float largest = 0.0f;
  for (const Arm& arm : arms) {
    std::vector<CGameCell*>& cells = *arm.cells;
    // The target is removed from every arm, so this bonus never hands it out.
    cells.erase(std::remove(cells.begin(), cells.end(), target), cells.end());
    for (size_t i = 0; i < cells.size(); ++i) {
      // Offsets restart at 0 in each arm, so the arms run together: the first remaining cell of
      // each appears at 0 s, the next at 0.05 s, then 0.10 s.
      const float offset = static_cast<float>(i) * STAR_STEP;
      largest = std::max(largest, offset);
      m_Destructors.push_back(new CStarCellDestructor(cells[i], offset, STAR_HOLD, arm.direction));
    }
  }
  for (CStarCellDestructor* destructor : m_Destructors) destructor->setHold(largest);

  m_pStar = new CSprite("seastar_move.ifl", WHITE, false, false);
  m_pStar->setPosition(target->getPosition());
}

void CStarBonus::update() {
  // Updating and deleting share one pass. A destructor can only be finished after process has
  // handed out its cell, because isFinished needs the cell cleared.
  for (auto it = m_Destructors.begin(); it != m_Destructors.end();) {
    (*it)->update();
    if ((*it)->isFinished()) {
      delete *it;
      it = m_Destructors.erase(it);
    } else {
      ++it;
    }
  }
}

void CStarBonus::process(std::vector<CGameCell*>& cells, bool& animated) {
  for (CStarCellDestructor* destructor : m_Destructors) {
    // Each destructor's own animated flag is discarded; the bonus reports animated as true every
    // frame.
    bool flag = true;
    destructor->process(cells, flag);
  }
  animated = true;
}

bool CStarBonus::isFinished() { return m_Destructors.empty(); }

void CStarBonus::renderOverItems() {
  for (CStarCellDestructor* destructor : m_Destructors) destructor->renderOverItems();
  // The star sprite advances only when it is drawn.
  if (m_pStar) m_pStar->updateAndDraw();
}

void CStarBonus::dump() {
  dumpLine("!+ CStarBonus {");
  dumpLine("!+ pos: " + vec3ToString(m_pStar ? m_pStar->getPosition() : CVector3()));
  dumpLine("!+ contains " + intToString(static_cast<int>(m_Destructors.size())) + " destructors {");
  for (CStarCellDestructor* destructor : m_Destructors) destructor->dump();
  dumpLine("} // destructors");
  dumpLine("!+ } // CStarBonus");
}
