/*
 * Runs three bomb destructors that the board starts once with a target cell and its chosen cells,
 * and then drives each frame through update, process, the render calls and isFinished or
 * canBeDeleted. The splinter and one-type bombs give each chosen cell a random offset past a
 * shared start delay. A cell's animations begin once its offset has elapsed, and process hands the
 * cell out once the clock reaches its full delay. The target is handed out once, after the last
 * chosen cell. CBomb counts a timer down from its spray's length and hands out all its cells
 * together when 300 ms remain. Each bomb owns its animations: a cell's animations are deleted when
 * that cell is handed out, and the target's when the target goes.
 */
#include "bombs.h"

#include "Sprites/simpleanim.h"
#include "Sprites/sprite.h"
#include "dumptext.h"
#include "field.h"
#include "quenlor_random.h"
#include "quenlor_timer.h"

using Quenlor::CVector3;

namespace {

const uint32_t WHITE = 0xFFFFFFFFu;

// The engine timer's frame time in milliseconds, which advances every bomb's clock.
float frameMs() { return static_cast<float>(Quenlor::CTimer::Instance().GetElapsed()); }

// Updates a one-shot animation and deletes it once it has finished.
template <typename Animation>
void updateOneShot(Animation*& animation) {
  // Because the pointer is taken by reference, the caller's field is set to null. The later render
  // checks and the destructors then skip it and never delete it a second time. A null animation is
  // left alone.
  if (!animation) return;
  animation->update();
  if (animation->isFinished()) {
    delete animation;
    animation = nullptr;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CSplinterBomb

CSplinterBomb::~CSplinterBomb() {
  // Only the splinters not yet handed out are still here, because process deletes and erases each
  // one as its cell goes.
  for (SPLINTER& splinter : m_Splinters) deleteSplinter(splinter);
  delete m_pUrchin;
  delete m_pFlare;
}

void CSplinterBomb::deleteSplinter(SPLINTER& splinter) {
  delete splinter.fadeIn;
  delete splinter.splinter;
  delete splinter.flare;
  splinter.fadeIn = nullptr;
  splinter.splinter = nullptr;
  splinter.flare = nullptr;
}

void CSplinterBomb::start(CGameCell* target, const std::vector<CGameCell*>& cells) {
  m_pTarget = target;
  const CVector3& position = target->getPosition();
  m_pUrchin = new CSprite("seaurchin.ifl", WHITE, false, false);
  m_pUrchin->setPosition(position);
  m_pFlare = new CFlareAnimation();
  m_pFlare->setPosition(position);
  {
    const CSimpleAnimation fadeIn("seaurchin_fade_in.ifl");
    // The start delay is the urchin's animation length plus the fade-in's duration, both turned
    // into milliseconds. For example, 1.2 s and 0.5 s give 1700 ms. The block scope destroys the
    // temporary fade-in as soon as its duration has been read.
    m_fStartDelay = m_pUrchin->getAnimationLength() * 1000.0f + fadeIn.getDuration() * 1000.0f;
  }
  m_Splinters.reserve(cells.size());
  for (CGameCell* cell : cells) {
    m_Splinters.push_back(SPLINTER());
    SPLINTER& splinter = m_Splinters.back();
    splinter.cell = cell;
    // Adds rand01() times 700 ms to the start delay. hasBegun subtracts the start delay again, so
    // the offset alone decides when the splinter starts animating. For example, with a start delay
    // of 1700 and an offset of 350, the animations run from 350 ms and the cell is handed out
    // after 2050 ms.
    splinter.delay = m_fStartDelay + static_cast<float>(Quenlor::rand01() * 700.0);
    splinter.fadeIn = new CSimpleAnimation("seaurchin_fade_in.ifl");
    splinter.splinter = new CSimpleAnimation("seaurchin.ifl");
    splinter.flare = new CFlareAnimation();
  }
}

void CSplinterBomb::update() {
  m_fTime += frameMs();
  updateOneShot(m_pFlare);
  for (SPLINTER& splinter : m_Splinters) {
    // The fade-in plays first. Once updateOneShot has deleted it, the splinter hit and its flare
    // play.
    if (!hasBegun(splinter)) continue;
    if (splinter.fadeIn) {
      updateOneShot(splinter.fadeIn);
    } else {
      splinter.splinter->update();
      updateOneShot(splinter.flare);
    }
  }
}

void CSplinterBomb::process(std::vector<CGameCell*>& cells, bool& /*animated*/) {
  for (auto it = m_Splinters.begin(); it != m_Splinters.end();) {
    // A strict comparison: the cell goes on the first process call after the clock has passed its
    // delay. erase returns the next valid iterator.
    if (m_fTime > it->delay) {
      cells.push_back(it->cell);
      deleteSplinter(*it);
      it = m_Splinters.erase(it);
    } else {
      ++it;
    }
  }
  // The target goes after every splinter has gone, and the flag keeps it from being handed out
  // twice. With no chosen cells at all, the target goes on the first process call.
  if (m_Splinters.empty() && !m_bTargetDone) {
    cells.push_back(m_pTarget);
    m_bTargetDone = true;
    delete m_pUrchin;
    m_pUrchin = nullptr;
    delete m_pFlare;
    m_pFlare = nullptr;
  }
}

bool CSplinterBomb::isFinished() { return m_Splinters.empty() && m_bTargetDone; }

void CSplinterBomb::renderOverItems() {
  if (m_pFlare) m_pFlare->renderAtOwnPosition();
  // updateAndDrawAt also advances the urchin's animation, so it moves only while it is being
  // drawn.
  if (m_pUrchin) m_pUrchin->updateAndDrawAt(m_pTarget->getPosition());
  for (SPLINTER& splinter : m_Splinters) {
    if (!hasBegun(splinter)) continue;
    const CVector3& position = splinter.cell->getPosition();
    if (splinter.fadeIn) {
      splinter.fadeIn->render(position);
    } else {
      if (splinter.flare) splinter.flare->render(position);
      splinter.splinter->render(position);
    }
  }
}

void CSplinterBomb::dump() {
  dumpLine("!+ CSplinterBomb {");
  // Once the target has been handed out, its position is no longer printed.
  if (m_pTarget && !m_bTargetDone) dumpLine("!+ pos: " + vec3ToString(m_pTarget->getPosition()));
  dumpLine("!+ contains " + intToString(static_cast<int>(m_Splinters.size())) + " elements {");
  for (const SPLINTER& splinter : m_Splinters) dumpLine("!+ pos: " + vec3ToString(splinter.cell->getPosition()));
  dumpLine("!+ } // elements ");
  dumpLine("!+ } // CSplinterBomb");
}

// ---------------------------------------------------------------------------------------------
// COneTypeBomb

COneTypeBomb::~COneTypeBomb() {
  for (PEARL& pearl : m_Pearls) deletePearl(pearl);
  deleteTargetParts();
}

void COneTypeBomb::deletePearl(PEARL& pearl) {
  delete pearl.bottom;
  delete pearl.top;
  delete pearl.flare;
  pearl.bottom = nullptr;
  pearl.top = nullptr;
  pearl.flare = nullptr;
}

void COneTypeBomb::deleteTargetParts() {
  delete m_pFlare;
  delete m_pPearlTop;
  delete m_pPearlBottom;
  m_pFlare = nullptr;
  m_pPearlTop = nullptr;
  m_pPearlBottom = nullptr;
}

void COneTypeBomb::start(CGameCell* target, const std::vector<CGameCell*>& cells) {
  m_pTarget = target;
  const CVector3& position = target->getPosition();
  m_pFlare = new CFlareAnimation();
  m_pFlare->setPosition(position);
  m_pPearlBottom = new CSpriteWrap("pearl_lev1.ifl");
  m_pPearlBottom->setPosition(position);
  m_pPearlTop = new CSpriteWrap("pearl_lev2.ifl");
  m_pPearlTop->setPosition(position);
  // The start delay is the fade time plus the pearl's animation length, in milliseconds. For
  // example, 0.3 s and 1.0 s give 1300 ms.
  m_fStartDelay = m_fFadeTime * 1000.0f + m_pPearlBottom->getAnimationLength() * 1000.0f;
  m_Pearls.reserve(cells.size());
  for (CGameCell* cell : cells) {
    m_Pearls.push_back(PEARL());
    PEARL& pearl = m_Pearls.back();
    pearl.cell = cell;
    // Adds a random offset of rand01() times 400 ms, which hasBegun uses to decide when this pearl
    // appears.
    pearl.delay = m_fStartDelay + static_cast<float>(Quenlor::rand01() * 400.0);
    pearl.bottom = new CSpriteWrap("pearl_lev1.ifl");
    pearl.top = new CSpriteWrap("pearl_lev2.ifl");
    pearl.flare = new CFlareAnimation();
    pearl.fade.init(0.0f, 1.0f, m_fFadeTime);
  }
}

void COneTypeBomb::update() {
  // The frame time is kept so that process can look one frame ahead.
  m_fLastFrameTime = frameMs();
  m_fTime += m_fLastFrameTime;
  updateOneShot(m_pFlare);
  bool begun = false, fading = false;
  for (PEARL& pearl : m_Pearls) {
    if (!hasBegun(pearl)) continue;
    begun = true;
    // A pearl fades in by alpha first. Once the fade has stopped, its flare and its two sprites
    // animate.
    if (pearl.fade.isRunning()) {
      pearl.fade.update(m_fLastFrameTime / 1000.0f);
      pearl.bottom->setAlpha(pearl.fade.getValue());
      pearl.top->setAlpha(pearl.fade.getValue());
      fading = fading || pearl.fade.isRunning();
    } else {
      updateOneShot(pearl.flare);
      pearl.bottom->update();
      pearl.top->update();
    }
  }
  // The target's pearl animates only after some pearl has begun and no begun pearl is still
  // fading.
  if (begun && !fading) {
    if (m_pPearlBottom) m_pPearlBottom->update();
    if (m_pPearlTop) m_pPearlTop->update();
  }
}

void COneTypeBomb::process(std::vector<CGameCell*>& cells, bool& /*animated*/) {
  for (auto it = m_Pearls.begin(); it != m_Pearls.end();) {
    // Hands a cell out once its delay falls within the next frame, one frame earlier than a strict
    // test would. For example, at time 1290 with a last frame of 16, a delay of 1300 satisfies
    // 1300 ≤ 1306, so the cell goes now.
    if (it->delay <= m_fTime + m_fLastFrameTime) {
      cells.push_back(it->cell);
      deletePearl(*it);
      it = m_Pearls.erase(it);
    } else {
      ++it;
    }
  }
  // Works as in the splinter bomb: the target goes last and only once, and all of its sprites are
  // freed at that point.
  if (m_Pearls.empty() && !m_bTargetDone) {
    cells.push_back(m_pTarget);
    m_bTargetDone = true;
    deleteTargetParts();
  }
}

bool COneTypeBomb::isFinished() { return m_Pearls.empty() && m_bTargetDone; }

void COneTypeBomb::renderUnderItems() {
  // Before start there is no target, so nothing is drawn.
  if (!m_pTarget) return;
  const CVector3& target = m_pTarget->getPosition();
  if (m_pFlare) m_pFlare->render(target);
  if (m_pPearlBottom) m_pPearlBottom->render(target);
  for (PEARL& pearl : m_Pearls) {
    if (!hasBegun(pearl)) continue;
    const CVector3& position = pearl.cell->getPosition();
    // The flare shows only after the pearl's fade has ended, and only until updateOneShot has
    // deleted it.
    if (!pearl.fade.isRunning() && pearl.flare) pearl.flare->render(position);
    pearl.bottom->render(position);
  }
}

void COneTypeBomb::renderOverItems() {
  if (!m_pTarget) return;
  if (m_pPearlTop) m_pPearlTop->render(m_pTarget->getPosition());
  for (PEARL& pearl : m_Pearls)
    if (hasBegun(pearl)) pearl.top->render(pearl.cell->getPosition());
}

void COneTypeBomb::dump() {
  dumpLine("!+ COneTypeBomb {");
  dumpLine("!+ contains " + intToString(static_cast<int>(m_Pearls.size())) + " elements {");
  for (const PEARL& pearl : m_Pearls) dumpLine("!+ pos: " + vec3ToString(pearl.cell->getPosition()));
  dumpLine("!+ } // elements");
  dumpLine("!+ } // COneTypeBomb");
}

// ---------------------------------------------------------------------------------------------
// CBomb

CBomb::CBomb() : m_pSpray(new CSpriteWrap("cara_spray.ifl", 320.0f, 320.0f)) {
  // The timer begins at the spray's animation length in milliseconds, so 1.5 s gives 1500.
  m_fTimer = m_pSpray->getAnimationLength() * 1000.0f;
}

CBomb::~CBomb() {
  delete m_pSpray;
  delete m_pFadeOut;
  delete m_pFlare;
}

void CBomb::start(CGameCell* target, const std::vector<CGameCell*>& cells) {
  // The target is appended after the chosen cells, so it is handed out last.
  m_Cells = cells;
  m_Cells.push_back(target);
  const CVector3& position = target->getPosition();
  m_pSpray->setPosition(position);
  m_pFadeOut = new CSimpleAnimation("cara_fade_out.ifl");
  m_pFadeOut->setPosition(position);
  m_pFlare = new CFlareAnimation();
  m_pFlare->setPosition(position);
}

void CBomb::update() {
  m_pSpray->update();
  updateOneShot(m_pFlare);
  updateOneShot(m_pFadeOut);
  // The countdown stops at zero, once canBeDeleted holds. The spray itself goes on updating.
  if (!canBeDeleted()) m_fTimer -= frameMs();
}

void CBomb::process(std::vector<CGameCell*>& cells, bool& animated) {
  // Waits until the timer is at or below 300 ms and then hands everything out in one call.
  // Clearing the list makes later calls add nothing. For example, with a 1500 ms spray, the cells
  // go about 1200 ms in, and the bomb lives 300 ms more.
  if (!isFinished() || m_Cells.empty()) return;
  cells.insert(cells.end(), m_Cells.begin(), m_Cells.end());
  m_Cells.clear();
  // Asks the board for the immediate destruction, without per-cell animations.
  animated = false;
}

bool CBomb::isFinished() { return m_fTimer <= 300.0f; }

bool CBomb::canBeDeleted() { return m_fTimer <= 0.0f; }

void CBomb::renderOverItems() {
  m_pSpray->draw();
  if (m_pFlare) m_pFlare->renderAtOwnPosition();
  if (m_pFadeOut) m_pFadeOut->renderAtOwnPosition();
}

void CBomb::dump() {
  dumpLine("!+ CBomb {");
  dumpLine("!+ } // CBomb");
}
