#include "splash.h"

#include "Services/services.h"
#include "Sprites/sprite.h"
#include "quenlor_timer.h"

namespace {

const uint32_t WHITE = 0xFFFFFFFFu;
const float PRE_SPLASH_SECONDS = 3.0f;

// The moving picture starts 338 units right of the base and travels 355 units to 100 percent.
const float PICTURE_START = 338.0f;
const float PICTURE_STEP = 3.55f;
// The bar shows this fraction of its picture at 0 percent, plus up to BAR_GROWTH at 100 percent.
const float BAR_START = 0.330078125f;
const float BAR_GROWTH = 0.3466796875f;

}  // namespace

// ---------------------------------------------------------------------------------------------
// CPreSplash

CPreSplash::CPreSplash() : m_logo(new CSprite("partner_logo.png", WHITE, true, true)) {
  m_countdown.reset(PRE_SPLASH_SECONDS);
}

CPreSplash::~CPreSplash() { delete m_logo; }

void CPreSplash::update() {
  if (m_done) return;
  m_countdown.subtract(static_cast<float>(Quenlor::CTimer::Instance().GetElapsedSeconds()));
  m_done = !m_countdown.isRunning();
  if (m_done) CGameServices::getSingleton().postEvent(GE_START_MENU);
}

void CPreSplash::render() { m_logo->updateAndDraw(); }

// ---------------------------------------------------------------------------------------------
// CLoadingScreen

CLoadingScreen::CLoadingScreen(const Quenlor::CVector3& position)
    : m_position(position),
      m_background(new CSprite("loading_bg.ifl", WHITE, false, true)),
      m_bar(new CSprite("loading_fg.ifl", WHITE, false, true)),
      m_movingPicture(new CSprite("loading_ufo.ifl", WHITE, false, true)) {
  m_background->setAnchor(0);
  m_bar->setAnchor(0);
  for (CSprite* sprite : {m_background.get(), m_bar.get(), m_movingPicture.get()}) sprite->setPosition(position);
  setProgress(0);
}

CLoadingScreen::~CLoadingScreen() {
  // The order the raw pointers went in.
  m_movingPicture.reset();
  m_bar.reset();
  m_background.reset();
}

void CLoadingScreen::setProgress(int percent) {
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  const float barWidth = m_bar->getWidth();
  const float barHeight = m_bar->getHeight();
  m_movingPicture->setPosition(Quenlor::CVector3(static_cast<float>(percent) * PICTURE_STEP + PICTURE_START + m_position.x,
                                                 m_position.y - barHeight / 2.0f, m_position.z));

  // In floating point: a whole-number percent / 100 would hold the bar at its start until 100.
  const int width = static_cast<int>((static_cast<float>(percent) / 100.0f * BAR_GROWTH + BAR_START) * barWidth);
  const float textureRect[4] = {0.0f, barWidth > 0.0f ? static_cast<float>(width) / barWidth : 0.0f, 1.0f, 0.0f};
  const int size[2] = {width, static_cast<int>(barHeight)};
  m_bar->buildQuad(m_bar->getColour(), textureRect, size, false);
}
