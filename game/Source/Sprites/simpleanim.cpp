/*
 * Forwards every call to a CBaseSprite it owns. Render calls are gated on a finished flag that
 * update sets from the sprite's playing state.
 */
#include "simpleanim.h"

#include "spritevb.h"

CSimpleAnimation::CSimpleAnimation(const std::string& fileName) : m_pSprite(new CBaseSprite(fileName)) {}

CSimpleAnimation::~CSimpleAnimation() { delete m_pSprite; }

void CSimpleAnimation::update() {
  // Once set, the flag never clears.
  if (!m_bFinished) m_bFinished = !m_pSprite->isPlaying();
}

void CSimpleAnimation::render(const Quenlor::CVector3& position) {
  if (!m_bFinished) m_pSprite->render(position);
}

void CSimpleAnimation::renderAtOwnPosition() {
  if (!m_bFinished) m_pSprite->renderAtOwnPosition();
}

void CSimpleAnimation::setPosition(const Quenlor::CVector3& position) { m_pSprite->setPosition(position); }

float CSimpleAnimation::getDuration() const { return m_pSprite->getDuration(); }
