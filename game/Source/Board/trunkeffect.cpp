#include "trunkeffect.h"

#include "Services/services.h"
#include "Sprites/sprite.h"
#include "animation.h"
#include "field.h"
#include "quenlor_timer.h"

using Quenlor::CVector3;

namespace {

const float GLOW_SECONDS = 1.0f;
const float EVENT_SECONDS = 1.7f;
const float DROP_HEIGHT = -255.0f;
const int GLOW_SIZE = 2100;

}  // namespace

CTrunkEffect::CTrunkEffect() { prepare(); }

CTrunkEffect::~CTrunkEffect() {
  delete m_pChest;
  delete m_pGlow;
}

void CTrunkEffect::prepare() {
  m_GlowFade.init(0.0f, 1.0f, GLOW_SECONDS);
  m_EventCountdown.reset(EVENT_SECONDS);
  delete m_pChest;
  m_pChest = nullptr;
}

void CTrunkEffect::start(CGameCell* cell) {
  ++m_nStartCount;
  // The chest left its cell at the first start; there is nothing to take a second time.
  if (isPlaying() || !cell || !cell->getItem()) return;
  if (!m_pGlow) {
    // Made here rather than with the board, which exists long before any level has a chest.
    m_pGlow = new CSprite("trunk_effect.dds", 0xFFFFFFFFu, true, true);
    const float whole[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    const int size[2] = {GLOW_SIZE, GLOW_SIZE};
    m_pGlow->buildQuad(0xFFFFFFFFu, whole, size, false);
  }
  m_pChest = cell->getItem();
  cell->setItem(nullptr, false);
  // The chest no longer belongs to the cell: nothing it reports may reach the board.
  m_pChest->setListener(nullptr);
  m_pChest->setOwnerCell(nullptr);
  m_CellPoint = cell->getPosition();
  m_DropPoint = CVector3(m_CellPoint.x, DROP_HEIGHT, m_CellPoint.z);
  m_LastChestPosition = m_CellPoint;
  m_nColumn = cell->getGridPos().x;
  m_fRowHeight = m_CellPoint.y;
}

void CTrunkEffect::render() {
  if (!m_pChest) return;
  const float seconds = static_cast<float>(Quenlor::CTimer::Instance().GetElapsed() / 1000.0);

  const bool wasFading = m_GlowFade.isRunning();
  m_GlowFade.update(seconds);
  const bool fading = m_GlowFade.isRunning();
  // The item may report the end of its fall here, which changes its state but never deletes it.
  if (fading) {
    m_pGlow->setAlpha(m_GlowFade.getValue());
    m_pChest->update(m_CellPoint);
  } else {
    m_pGlow->setAlpha(1.0f);
    m_pChest->update(m_DropPoint);
  }

  if (wasFading && !fading) {
    m_pChest->setState(eTrunkFall, m_CellPoint - m_DropPoint, CVector3(), 0.0f);
    m_pChest->setListener(this);
  } else if (m_EventCountdown.isRunning()) {
    m_EventCountdown.subtract(seconds);
    if (!m_EventCountdown.isRunning()) CGameServices::getSingleton().postEvent(GE_LEVEL_WON);
  }

  const CVector3 drawn = m_pChest->getAnimator().getSpritePosition();
  if (drawn != CVector3()) m_LastChestPosition = drawn;
  m_pChest->render(fading ? m_CellPoint : m_DropPoint);
  m_pGlow->updateAndDrawAt(m_LastChestPosition);
  CGameServices& services = CGameServices::getSingleton();
  services.attractionPoint = m_LastChestPosition;
  services.attractionActive = true;
}

void CTrunkEffect::onAnimationEvent(const std::string& name) {
  if (!m_pChest) return;
  if (name == "trunk_fall") {
    m_pChest->setState(eTrunkOpen, CVector3(), CVector3(), 0.0f);
  } else if (name == "trunk_open") {
    m_pChest->setListener(nullptr);
    CGameServices::getSingleton().postEvent(GE_CHEST_OPENED);
  }
}
