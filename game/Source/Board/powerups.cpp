/*
 * Runs the board's power-up destroyers frame by frame. Each is started once with a target cell and
 * its cells. After that, update advances its animations by the timer's elapsed time, process
 * appends the cells due this frame to the caller's list, and renderOverItems draws the effects.
 * CBasePowerup owns a flare placed on the target and dropped when its animation ends, and
 * canBeDeleted waits for both isFinished and the flare. CLightningBomb releases cells on a
 * timetable under a flash whose brightness follows a scripted curve, while CDiagonalBomb hands its
 * cells to one CCellDestructor per ray.
 */
#include "powerups.h"

#include "Sprites/simpleanim.h"
#include "Sprites/sprite.h"
#include "dumptext.h"
#include "field.h"
#include "quenlor_timer.h"

using Quenlor::CVector3;

namespace {

const uint32_t WHITE = 0xFFFFFFFFu;

// The timer's elapsed time for this frame, in the milliseconds CLightningBomb uses for m_fTime and
// for the due times built in start.
float frameMs() { return static_cast<float>(Quenlor::CTimer::Instance().GetElapsed()); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// CBasePowerup

CBasePowerup::CBasePowerup() : m_pFlare(new CFlareAnimation()), m_fFlareDuration(m_pFlare->getDuration()) {}

CBasePowerup::~CBasePowerup() { delete m_pFlare; }

void CBasePowerup::start(CGameCell* target, const std::vector<CGameCell*>& /*cells*/) {
  // The cells are ignored here; derived classes keep their own.
  if (m_pFlare) m_pFlare->setPosition(target->getPosition());
}

void CBasePowerup::update() {
  if (!m_pFlare) return;
  m_pFlare->update();
  // Deleting the flare at its end is what lets canBeDeleted succeed.
  if (m_pFlare->isFinished()) {
    delete m_pFlare;
    m_pFlare = nullptr;
  }
}

void CBasePowerup::renderOverItems() {
  if (m_pFlare) m_pFlare->renderAtOwnPosition();
}

bool CBasePowerup::canBeDeleted() { return isFinished() && !m_pFlare; }

// ---------------------------------------------------------------------------------------------
// CLightningBomb

CLightningBomb::CLightningBomb(bool flipX, bool flipY) : m_bFlipX(flipX), m_bFlipY(flipY) {}

CLightningBomb::~CLightningBomb() {
  delete m_pFlash;
  delete m_pFadeOut;
}

void CLightningBomb::start(CGameCell* target, const std::vector<CGameCell*>& cells) {
  // The flare duration is in seconds. Half of it in ms plus 200 gives the first due time, e.g. a 1
  // s flare gives 700 ms, then 750, 800 and on, one cell per 50 ms in the given order.
  const float half = m_fFlareDuration / 2.0f;
  CBasePowerup::start(target, cells);
  m_pTarget = target;
  float due = half * 1000.0f + 200.0f;
  for (CGameCell* cell : cells) {
    m_Hits.emplace_back(cell, due);
    due += 50.0f;
  }
  // The clock starts here, so the due times count from start.
  m_fTime = 0.0f;

  // Brightness is zero for half the flare, then six 0.05 s steps alternating 1 and 0.5, then the
  // final decrement segment. isFinished waits for this curve as well as for the hits.
  m_Brightness.addWait(0.0f, half);
  for (int flicker = 0; flicker < 6; ++flicker) m_Brightness.addWait(flicker % 2 == 0 ? 1.0f : 0.5f, 0.05f);
  m_Brightness.addDecrement(1.0f, 0.0f, 0.5f);

  const CVector3& position = target->getPosition();
  m_pFadeOut = new CSimpleAnimation("ray_fade_out.ifl");
  m_pFadeOut->setPosition(position);

  // The flash covers the board from the target to the far corner the bolt runs to.
  const float c = CELL_SIZE, W = 8.0f * c, H = 8.0f * c;
  const GRID_POS grid = target->getGridPos();
  const float tx = static_cast<float>(grid.x), ty = static_cast<float>(grid.y);
  // index picks one of four layouts: 0 with no flip, 1 with flipY, 2 with flipX, 3 with both. a
  // and b measure the board in pixels from the target's grid cell to the edges the bolt runs to,
  // on grid 0-7. E.g. grid (2,5) with no flips gives a = 2c and b = 2c.
  const int index = (m_bFlipX ? 2 : 0) + (m_bFlipY ? 1 : 0);
  float a = 0.0f, b = 0.0f;
  switch (index) {
    case 0: a = c * (7.0f - ty); b = c * tx; break;
    case 1: a = c * tx; b = c * ty; break;
    case 2: a = c * (7.0f - tx); b = c * (7.0f - ty); break;
    default: a = c * ty; b = c * (7.0f - tx); break;
  }
  static const float angles[4] = {-3.1416f, 1.5708f, -1.5708f, 0.0f};
  static const float offsets[4][2] = {{27.0f, 27.0f}, {27.0f, -27.0f}, {-27.0f, 27.0f}, {-27.0f, -27.0f}};
  m_pFlash = new CSprite("flash-02.dds", WHITE, false, true);
  // The quad is one cell plus b wide and one cell plus a high; the texture rect drops the
  // fractions b/W and a/H of the 8-cell board from its edges.
  const float rect[4] = {0.0f, b / W, 1.0f, 1.0f - a / H};
  const int size[2] = {static_cast<int>(c + b), static_cast<int>(c + a)};
  m_pFlash->buildQuad(WHITE, rect, size, false);
  m_pFlash->setAnchor(2);
  m_pFlash->setAngle(angles[index]);
  m_pFlash->setPosition(position + CVector3(offsets[index][0], offsets[index][1], 0.0f));
}

void CLightningBomb::update() {
  CBasePowerup::update();
  const float ms = frameMs();
  m_fTime += ms;
  m_Brightness.update(ms / 1000.0f);
  if (m_pFadeOut) {
    m_pFadeOut->update();
    if (m_pFadeOut->isFinished()) {
      delete m_pFadeOut;
      m_pFadeOut = nullptr;
    }
  }
}

void CLightningBomb::process(std::vector<CGameCell*>& cells, bool& /*animated*/) {
  // The target is handed out on the first process call only, ahead of any timed hit.
  if (m_pTarget && !m_bTargetDone) {
    cells.push_back(m_pTarget);
    m_bTargetDone = true;
  }
  for (auto it = m_Hits.begin(); it != m_Hits.end();) {
    // The test is strictly earlier than the clock, so a hit due exactly at m_fTime waits a frame.
    // A frame longer than 50 ms can release several hits at once.
    if (it->second < m_fTime) {
      cells.push_back(it->first);
      it = m_Hits.erase(it);
    } else {
      ++it;
    }
  }
}

// The fade-out animation is not part of this test, and canBeDeleted adds only the flare.
bool CLightningBomb::isFinished() { return m_Hits.empty() && !m_Brightness.isRunning(); }

void CLightningBomb::renderOverItems() {
  if (m_pFlash) {
    // The curve's current value becomes the flash alpha each time it is drawn.
    m_pFlash->setAlpha(m_Brightness.getValue());
    m_pFlash->updateAndDraw();
  }
  CBasePowerup::renderOverItems();
  if (m_pFadeOut) m_pFadeOut->renderAtOwnPosition();
}

void CLightningBomb::dump() {
  dumpLine("!+ CLightningBomb {");
  dumpLine("!+ } // CLightningBomb");
}

// ---------------------------------------------------------------------------------------------
// CDiagonalBomb

CDiagonalBomb::CDiagonalBomb() : m_pFlare(new CFlareAnimation()) {}

CDiagonalBomb::~CDiagonalBomb() {
  for (CCellDestructor* ray : m_Rays) delete ray;
  delete m_pFlare;
}

void CDiagonalBomb::addRay(const std::vector<CGameCell*>& cells, float angle, float speed) {
  // Rays are only stored here and no turtle exists until start, so every addRay must come before
  // start.
  m_PendingRays.push_back(RAY{cells, angle, speed});
}

void CDiagonalBomb::start(CGameCell* target, const std::vector<CGameCell*>& /*cells*/) {
  const CVector3& from = target->getPosition();
  for (const RAY& ray : m_PendingRays) {
    // An empty ray gets no turtle, since it has no last cell to run to.
    if (ray.cells.empty()) continue;
    m_Rays.push_back(
        new CCellDestructor(from, ray.cells.back()->getPosition(), ray.speed, ray.cells, "turtle_move.ifl", ray.angle));
  }
  // Pending rays are cleared once they have become turtles.
  m_PendingRays.clear();
  if (m_pFlare) m_pFlare->setPosition(from);
  m_pTarget = target;
}

void CDiagonalBomb::update() {
  if (m_pFlare) {
    m_pFlare->update();
    if (m_pFlare->isFinished()) {
      delete m_pFlare;
      m_pFlare = nullptr;
    }
  }
  for (CCellDestructor* ray : m_Rays) ray->update();
}

void CDiagonalBomb::process(std::vector<CGameCell*>& cells, bool& animated) {
  std::vector<CCellDestructor*> running;
  for (CCellDestructor* ray : m_Rays) {
    ray->process(cells, animated);
    // A turtle is deleted as soon as it reports finished after its process call; the survivors
    // replace m_Rays in their order.
    if (ray->isFinished())
      delete ray;
    else
      running.push_back(ray);
  }
  m_Rays.swap(running);
  // animated is forced true every frame, even after all rays have finished.
  animated = true;
  // The flare may end in the very first frame: the target must go all the same.
  if (m_pTarget && !m_bTargetDone) {
    cells.push_back(m_pTarget);
    m_bTargetDone = true;
  }
}

// Only the turtles count, not the flare: this class derives from CBaseCellDestructor rather than
// CBasePowerup and keeps its own flare.
bool CDiagonalBomb::isFinished() { return m_Rays.empty(); }

void CDiagonalBomb::renderOverItems() {
  for (CCellDestructor* ray : m_Rays) ray->renderOverItems();
  // The flare follows the target's position each frame rather than a stored place.
  if (m_pFlare && m_pTarget) m_pFlare->render(m_pTarget->getPosition());
}

void CDiagonalBomb::dump() {
  dumpLine("!+ CDiagonalBomb {");
  if (m_pTarget) dumpLine("!+ pos: " + vec3ToString(m_pTarget->getPosition()));
  dumpLine("!+ contains " + intToString(static_cast<int>(m_Rays.size())) + " destructors {");
  for (CCellDestructor* ray : m_Rays) ray->dump();
  dumpLine("!+ } // destructors");
  dumpLine("!+ } // CDiagonalBomb");
}
