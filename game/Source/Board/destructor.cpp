/*
 * Moves a sprite point in a straight line from start to target at a speed in units per second.
 * process hands out every cell that the point has passed. A cell counts as passed when the point
 * lies beyond it along the line, and once the point rests on the target, all remaining cells are
 * handed out.
 */
#include "destructor.h"

#include "Sprites/spritevb.h"
#include "field.h"
#include "quenlor_log.h"
#include "quenlor_timer.h"

using Quenlor::CVector3;

CCellDestructor::CCellDestructor(const CVector3& start, const CVector3& target, float speed,
                                 const std::vector<CGameCell*>& cells, const std::string& animation, float angle)
    : m_pSprite(new CBaseSprite(animation)), m_Position(start), m_Start(start), m_Target(target), m_fSpeed(speed),
      m_Cells(cells) {
  m_pSprite->setAngle(angle);
}

CCellDestructor::~CCellDestructor() { delete m_pSprite; }

void CCellDestructor::update() {
  const float dt = static_cast<float>(Quenlor::CTimer::Instance().GetElapsed());
  if (m_Position != m_Target) {
    // The direction is always taken from start to target, and the step is dt/1000 times the speed.
    // For example, a speed of 550 and a 20 ms frame move the point 11 units.
    const CVector3 direction = (m_Target - m_Start).Normalized();
    m_Position += direction * (dt / 1000.0f) * m_fSpeed;
    // After an overshoot, the direction to the target reverses and the dot product turns negative.
    // The point then snaps onto the target, so the exact equality in isFinished holds.
    if (direction.Dot((m_Target - m_Position).Normalized()) < 0.0f) m_Position = m_Target;
  }
  m_pSprite->isPlaying();
}

void CCellDestructor::process(std::vector<CGameCell*>& cells, bool& /*animated*/) {
  std::vector<CGameCell*> remaining;
  for (CGameCell* cell : m_Cells) {
    const CVector3& p = cell->getPosition();
    // A cell is passed when the directions from the start and from the point toward it are
    // opposite, meaning the point has gone beyond it.
    if ((p - m_Start).Normalized().Dot((p - m_Position).Normalized()) < 0.0f)
      cells.push_back(cell);
    else
      remaining.push_back(cell);
  }
  m_Cells.swap(remaining);
  // Once the point is at the target, every cell still left is handed out, so none is lost.
  if (isFinished()) {
    cells.insert(cells.end(), m_Cells.begin(), m_Cells.end());
    m_Cells.clear();
  }
}

bool CCellDestructor::isFinished() { return m_Position == m_Target; }

void CCellDestructor::renderOverItems() { m_pSprite->render(m_Position); }

void CCellDestructor::dump() {
  std::string line;
  Quenlor::LogWrite(Quenlor::LOG_INFO, "!+ CCellDestructor {");
  Quenlor::LogWrite(Quenlor::LOG_INFO,
                    Quenlor::FormatString(line, "!+ pos: {%f;%f;%f}", static_cast<double>(m_Position.x),
                                          static_cast<double>(m_Position.y), static_cast<double>(m_Position.z)));
  Quenlor::LogWrite(Quenlor::LOG_INFO, "!+ } // CCellDestructor");
}
