/*
 * Implements the item declared in item.h. Construction picks a type and starts its animator in
 * eNormal, and every state change goes through setStateWithSpeed. The animator reports its events
 * back to onAnimationEvent, which returns the item to eNormal and passes each event on to the
 * item's listener. A counted fall exists only while m_pFallListener is set, and it ends at most
 * once: normally when "falling" arrives, or cut short when another state starts or the item is
 * destroyed. A double item draws its overlay sprite and plays a one-off animation when it loses a
 * layer.
 */
#include "item.h"

#include "Services/services.h"
#include "Sprites/simpleanim.h"
#include "Sprites/sprite.h"
#include "quenlor_math.h"
#include "type.h"

using Quenlor::CVector3;

namespace {
// Colour passed with the overlay sprite's file name when the sprite is built.
const uint32_t WHITE = 0xFFFFFFFFu;
}  // namespace

// Delegates to the typed constructor, so the random type is drawn before any member is set up.
CGameItem::CGameItem() : CGameItem(CItemTypeRegistry::getSingleton().nextRandomType()) {}

// The overlay is allocated in the initializer list. If setType throws, the destructor never runs
// for a half-built object, so the catch block frees the overlay and rethrows.
CGameItem::CGameItem(int32_t type) : m_pOverlay(new CSprite("double_delete.dds", WHITE, false, false)) {
  try {
    setType(type);
  } catch (...) {
    delete m_pOverlay;
    throw;
  }
}

CGameItem::~CGameItem() {
  // An item destroyed mid-fall still reports the end of that fall, cut short, so the board's
  // falling count drops and can reach zero.
  if (m_pFallListener) endFall(true);
  delete m_pAttachedAnimation;
  delete m_pOverlay;
}

void CGameItem::endFall(bool cutShort) {
  // The listener is cleared before it is called, so a call that reaches endFall again finds no
  // listener and the fall is reported only once.
  IFallListener* listener = m_pFallListener;
  m_pFallListener = nullptr;
  listener->onFallEnded(cutShort);
}

void CGameItem::setType(int32_t type) {
  m_nType = type;
  m_Animator.init(type, this);
  m_Animator.setState(eNormal, CVector3(), CVector3(), 0.0f);
}

void CGameItem::setState(int32_t state, const CVector3& from, const CVector3& to, float delayMs) {
  setStateWithSpeed(state, from, to, delayMs, 100.0f);
}

void CGameItem::setStateWithSpeed(int32_t state, const CVector3& from, const CVector3& to, float delayMs,
                                  float speed) {
  // Another state ends the fall: its "falling" would never come.
  if (m_pFallListener && state != eFalling) endFall(true);
  m_Animator.setPathSpeed(speed);
  m_Animator.setState(state, from, to, delayMs);
}

int32_t CGameItem::loseLayer() {
  // The attached animation plays only when a real layer is peeled (two layers down to one). Going
  // from one layer to zero returns 0 with no animation.
  if (m_nLayers > 1) {
    delete m_pAttachedAnimation;
    m_pAttachedAnimation = new CSimpleAnimation("double_delete.ifl");
  }
  return --m_nLayers;
}

void CGameItem::update(const CVector3& position) { m_Animator.update(position); }

void CGameItem::render(const CVector3& position) {
  m_Animator.render(position);
  if (m_nLayers > 1) m_pOverlay->drawAt(m_Animator.getSpritePosition());
  // The attached animation is advanced here in render, not in update. It is freed on the first
  // frame that finds it finished.
  if (m_pAttachedAnimation) {
    m_pAttachedAnimation->update();
    if (m_pAttachedAnimation->isFinished()) {
      delete m_pAttachedAnimation;
      m_pAttachedAnimation = nullptr;
    } else {
      m_pAttachedAnimation->render(position);
    }
  }
}

bool CGameItem::isQuiet() const {
  static const char* const busyNames[] = {
      "mimic_mouse_Click", "mimic_mouse_0n_1", "mimic_mouse_0n_2", "mimic_mouse_0n_3", "mimic_mouse_0n_4",
      "mimic_mouse_0n_5",  "mimic_mouse_0n_6", "mimic_mouse_0n_7", "mimic_mouse_0n_8", "mimic_mouse_0n_9",
      "shaking"};
  // The item counts as busy while any of these named entries is playing on its animator.
  for (const char* name : busyNames)
    if (m_Animator.isEntryPlaying(name)) return false;
  return true;
}

void CGameItem::onAnimationEvent(const std::string& name) {
  const CVector3 zero;
  if (name == "gameover") {
    CGameServices::getSingleton().postEvent(GE_ITEM_GAMEOVER_ENDED);
    setState(eNormal, zero, zero, 0.0f);
  } else if (name == "move" || name == "appear" || name == "normal" || name == "falling") {
    // endFall(false) must come before setState. setState(eNormal) would otherwise end the fall
    // itself and report it as cut short.
    if (name == "falling" && m_pFallListener) endFall(false);
    setState(eNormal, zero, zero, 0.0f);
  } else if (name == "trunk_open") {
    setState(eTrunkOpen, zero, zero, 0.0f);
  }
  // The listener may delete this item: nothing of it is touched afterwards.
  if (m_pListener) m_pListener->onAnimationEvent(name);
}
