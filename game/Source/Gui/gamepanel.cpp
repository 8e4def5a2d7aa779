/*
 * Runs the in-game panel frame by frame: update advances the slide offset, the three swing
 * motions, the level clock and the two fill buttons, and render draws the pictures at their rest
 * places shifted by the offset and the swings. The left group moves with the offset and the right
 * group against it, so a negative offset pushes both off screen. The level clock turns a time
 * credit into a fraction from 0 to 1: time played adds credit and runs the clock forward, time
 * given back makes the credit negative and runs it back faster, and a freeze swallows played time.
 * Time up opens the message; its OK starts the slide out, and update posts the panel-out event
 * once the slide has stopped.
 */
#include "gamepanel.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>

#include "Services/guistrings.h"
#include "Services/services.h"
#include "Services/xmllocale.h"
#include "Sprites/sprite.h"
#include "World/food.h"
#include "basewindow.h"
#include "digitcounter.h"
#include "fillbutton.h"
#include "messagewindow.h"
#include "quenlor_cegui.h"
#include "quenlor_log.h"
#include "quenlor_timer.h"

using Quenlor::CVector3;

namespace {

// Where the pictures stand with the panel slid in. Each frame draws them at these places plus
// the slide and swing; the sprites' own positions only remember the last frame.
const CVector3 LEFT_CHAIN(-357.0f, 219.0f, 0.0f);
const CVector3 LEFT_CHAIN_2(-283.0f, 219.0f, 0.0f);
const CVector3 RIGHT_CHAIN(293.0f, 292.0f, 0.0f);
const CVector3 RIGHT_CHAIN_2(348.0f, 292.0f, 0.0f);
const CVector3 MENU_PLATE(-400.0f, 290.0f, 0.0f);
const CVector3 LEFT_MAST(-400.0f, -300.0f, 0.0f);
const CVector3 LEVEL_PLATE(400.0f, 300.0f, 0.0f);
const CVector3 SCORE_PLATE(400.0f, 189.0f, 0.0f);
const CVector3 TIME_SCALE(400.0f, 90.0f, 0.0f);
const CVector3 RIGHT_MAST(400.0f, -300.0f, 0.0f);
const CVector3 SCALE_CHAIN(404.0f, 125.0f, 0.0f);
const CVector3 DEAD_LIGHT(-400.0f, -65.0f, 0.0f);
// The hanging pictures at rest, from their motion's place: the frame around the shuffle button
// and the beam its chains come from (top left corners, from the first motion); the level
// plate's top right corner from the third motion, so that its caption stands in its middle.
const CVector3 BONUS_PLATE(-396.0f, 164.0f, 0.0f);
const CVector3 BEAM_PLATE(-396.0f, 222.0f, 0.0f);
const CVector3 LEVEL_PLATE_HANG(107.0f, -8.0f, 0.0f);
constexpr float SLIDE_SPEED = 150.0f;  // units per second
constexpr float DEFAULT_PERIOD = 120.0f;

// Swing of the hanging pictures.
constexpr float SWING_OMEGA = 8.0f;
constexpr float SWING_DAMPING = 0.35f;

// A picture with the given anchor and start position; the panel owns it and release deletes it.
CSprite* picture(const char* name, int anchor, const CVector3& position = CVector3(0.0f, 0.0f, 0.0f)) {
  auto* sprite = new CSprite(name, 0xFFFFFFFFu, false, false);
  sprite->setAnchor(anchor);
  sprite->setPosition(position);
  return sprite;
}

void playSound(const char* name) { CGameServices::getSingleton().playSound(name, false, 1.0f); }

float frameSeconds() { return static_cast<float>(Quenlor::CTimer::Instance().GetElapsedSeconds()); }

// One row for each selected power-up kind 0 to 4, in the order idle, full, moving, as in
// m_pPowerupPictures.
const char* const POWERUP_PICTURES[5][3] = {
    {"_seaurchin_0000.dds", "seaurchin_move_0000.ifl", "seaurchin_move_0000.ifl"},
    {"pearl.ifl", "pearl_full.ifl", "pearl_move.ifl"},
    {"turtle_stay.ifl", "turtle_move.ifl", "turtle_move.ifl"},
    {"ray.ifl", "ray_stay.ifl", "ray_move.ifl"},
    {"cara.ifl", "cara_spray_move.ifl", "cara_move.ifl"},
};

}  // namespace

// --- CSlideMotion ---

void CSlideMotion::start(const CVector3& base, bool reset) {
  // With reset the lag and its speed are dropped, so the picture stands on its new base.
  if (reset) {
    m_offset = 0.0f;
    m_velocity = 0.0f;
  } else {
    // Example: with a lag of 0, a base moving from -357 to -350 gives a lag of -7, so the current
    // position stays at -357 and the spring pulls it along.
    m_offset += m_base.x - base.x;
  }
  m_base = base;
  m_state = 0;
  m_current = CVector3(base.x + m_offset, base.y, base.z);
}

void CSlideMotion::update(float seconds) {
  // Small steps keep the spring steady at any frame time.
  float left = std::max(0.0f, seconds);
  // A frame of 0.025 s runs as steps of 0.01, 0.01 and 0.005; a negative frame time does nothing.
  while (left > 0.0f) {
    const float dt = std::min(left, 0.01f);
    // The velocity is updated first and the new velocity then moves the lag.
    m_velocity += (-SWING_OMEGA * SWING_OMEGA * m_offset - 2.0f * SWING_DAMPING * SWING_OMEGA * m_velocity) * dt;
    m_offset += m_velocity * dt;
    left -= dt;
  }
  m_current = CVector3(m_base.x + m_offset, m_base.y, m_base.z);
}

// --- CGamePanel ---

CGamePanel::CGamePanel() {
  // If build throws, release frees whatever was made before the throw (the members start null),
  // and the error is passed on.
  try {
    build();
  } catch (...) {
    release();
    throw;
  }
}

void CGamePanel::build() {
  m_pScore = new CDigitCounter("numbers-tablo.png", 6, CVector3(278.0f, 158.0f, 0.0f), 0xFFFFFFFFu, 20);
  m_pLives = new CDigitCounter("numbers-life.png", 1, CVector3(348.0f, 63.0f, 0.0f), 0xFFFFFFFFu, -1);
  CGameServices& services = CGameServices::getSingleton();
  // A new panel starts with no power-up armed.
  services.powerupArmed = false;
  m_pScore->setValue(0, false);
  m_pLives->setValue(0, false);
  auto text = [](int id) { return std::string(CXMLLocale::getText(id)); };
  m_pOtherHints[0] = new CHintManager::CItemRoundArea("win_hint.png", true, CVector3(348.0f, 63.0f, 0.0f),
                                                      CVector3(348.0f, 63.0f, 0.0f), 30.0f, text(50));

  CEGUI::WindowManager& windows = CEGUI::WindowManager::getSingleton();
  // The root window covers the whole screen and becomes the GUI sheet in show.
  m_pRoot = windows.createWindow("DefaultWindow", makeWindowName());
  m_pRoot->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
  m_pMenuButton = CBaseDialogWindow::createImageButton(pixelPosition(30, 20), pixelSize(126, 39), "gm_Menu_normal",
                                                       "gm_Menu_hover");
  m_pMenuButton->subscribeEvent(CEGUI::PushButton::EventClicked,
                                CEGUI::Event::Subscriber(&CGamePanel::onMenuClicked, this));
  m_pRoot->addChild(m_pMenuButton);
  m_pCaption = windows.createWindow(WINDOW_DOUBLE_TEXT, makeWindowName());
  m_pCaption->setPosition(pixelPosition(660, 5 - CAPTION_RAISE));
  m_pCaption->setSize(pixelSize(CAPTION_WIDTH, CAPTION_HEIGHT));
  m_pCaption->setFont("Stylo");
  m_pCaption->setProperty("TextColour1", "B3000000");
  m_pCaption->setProperty("TextColour2", "E6FFCF3E");
  // Level names are shown as written, with no CEGUI markup parsing.
  m_pCaption->setTextParsingEnabled(false);
  m_pRoot->addChild(m_pCaption);

  m_pMenuPlate = picture("button_menu.dds", 0, MENU_PLATE);
  m_pPlate = picture("01.dds", 0);
  m_pLeftMast = picture("machta.dds", 2, LEFT_MAST);
  m_pChains1[0] = picture("chain-1.dds", 6, LEFT_CHAIN);
  m_pChains1[1] = picture("chain-1.dds", 6, LEFT_CHAIN_2);
  m_pBonusPlate = picture("buttons-bonuses.dds", 0);
  m_pLevelPlate = picture("name_level.dds", 1, LEVEL_PLATE);
  m_pChains3[0] = picture("chain-3.dds", 6, RIGHT_CHAIN);
  m_pChains3[1] = picture("chain-3.dds", 6, RIGHT_CHAIN_2);
  m_pScorePlate = picture("window-scores.dds", 1, SCORE_PLATE);
  m_pTimeScale = picture("shkala.dds", 1, TIME_SCALE);
  m_pRightMast = picture("machta_right.dds", 3, RIGHT_MAST);
  m_pGears[0] = picture("gear.ifl", 4);
  m_pGears[1] = new CSprite("gear.ifl", 50.0f, 50.0f);
  m_pScaleChain = new CSprite("chain-2.dds", 0xFFFFFFFFu, false, true);
  m_pScaleChain->setAnchor(1);
  m_pScaleChain->setPosition(SCALE_CHAIN);
  m_pFrozenChain = new CSprite("chain_2_freez.ifl", 0x00000000u, true, false);
  m_pFrozenChain->setAnchor(1);
  m_pFrozenChain->setPosition(SCALE_CHAIN);

  // The shuffle fills from the left, the power-up button from the bottom.
  m_pShuffle = new CFillButton("button_shuffle-1.dds", "button_shuffle-2.dds", "button_shuffle-3.dds",
                               "button_shuffle-4.dds", 125.0f, 36.0f, "shufflefilled.ifl", true);
  m_pShuffle->setOffset(CVector3(-65.0f, 8.0f, 0.0f));
  m_pShuffle->getWindow()->subscribeEvent(CEGUI::PushButton::EventClicked,
                                          CEGUI::Event::Subscriber(&CGamePanel::onShuffleClicked, this));
  m_pRoot->addChild(m_pShuffle->getWindow());
  m_pPowerup = new CFillButton("shine_empty.dds", "shine.dds", "shine.dds", "shine.dds", 75.0f, 83.0f,
                               "powerupfilled_.ifl", false);
  m_pPowerup->setOffset(CVector3(0.0f, 4.0f, 0.0f));
  m_pPowerup->getWindow()->subscribeEvent(CEGUI::PushButton::EventClicked,
                                          CEGUI::Event::Subscriber(&CGamePanel::onPowerupClicked, this));
  m_pRoot->addChild(m_pPowerup->getWindow());
  m_pDeadLight = picture("buttons-deadlight_L.dds", 0, DEAD_LIGHT);
  m_pHeart = picture("heart_num.ifl", 4);

  m_pShuffleHint = new CHintManager::CItemRectArea("win_hint.png", true, CVector3(-385.0f, 133.0f, 0.0f),
                                                   CVector3(133.0f, 49.0f, 0.0f), text(51));
  m_pPowerupHint = new CHintManager::CItemRoundArea("win_hint.png", true, CVector3(-345.0f, -126.0f, 0.0f),
                                                    CVector3(-345.0f, -126.0f, 0.0f), 30.0f, text(POWERUP_FILLING_TEXT));
  m_pOtherHints[1] = new CHintManager::CItemRectArea("win_hint.png", true, CVector3(352.0f, -210.0f, 0.0f),
                                                     CVector3(48.0f, 305.0f, 0.0f), text(49));
  m_pOtherHints[2] = new CHintManager::CItemRectArea("win_hint.png", true, CVector3(249.0f, 110.0f, 0.0f),
                                                     CVector3(150.0f, 75.0f, 0.0f), text(48));
  CHintManager& hints = CHintManager::getSingleton();
  // All five hint areas go to the hint manager; release deletes them before the windows.
  for (CHintManager::CItem* item : {static_cast<CHintManager::CItem*>(m_pOtherHints[0]),
                                    static_cast<CHintManager::CItem*>(m_pShuffleHint),
                                    static_cast<CHintManager::CItem*>(m_pPowerupHint), m_pOtherHints[1],
                                    m_pOtherHints[2]})
    hints.addItem(item, 1);

  m_pMessage = new CMessageWindow;
  m_pMessage->getOkButton()->subscribeEvent(CEGUI::PushButton::EventClicked,
                                            CEGUI::Event::Subscriber(&CGamePanel::onMessageOk, this));
  m_pRoot->addChild(m_pMessage->getRoot());
  m_pScaleFreeze = picture("shkala_freez.ifl", 1, TIME_SCALE);
  // Crops the time scale's chains to an empty clock before the first frame.
  drawScale();
}

CGamePanel::~CGamePanel() { release(); }

void CGamePanel::release() {
  // The areas leave the hint manager (and the sheet) first, then the windows go.
  delete m_pOtherHints[0];
  delete m_pShuffleHint;
  delete m_pPowerupHint;
  delete m_pOtherHints[1];
  delete m_pOtherHints[2];
  delete m_pShuffle;
  delete m_pPowerup;
  delete m_pMessage;
  CEGUI::System* system = CEGUI::System::getSingletonPtr();
  // The root is taken off the GUI context first if it is the current sheet, so the context does
  // not keep a destroyed window.
  if (system && m_pRoot) {
    CEGUI::GUIContext& context = system->getDefaultGUIContext();
    if (context.getRootWindow() == m_pRoot) context.setRootWindow(nullptr);
    CEGUI::WindowManager::getSingleton().destroyWindow(m_pRoot);
  }
  m_pRoot = nullptr;
  delete m_pScore;
  delete m_pLives;
  for (CSprite* sprite : {m_pMenuPlate, m_pPlate, m_pLeftMast, m_pChains1[0], m_pChains1[1], m_pBonusPlate,
                          m_pLevelPlate, m_pChains3[0], m_pChains3[1], m_pScorePlate, m_pTimeScale, m_pRightMast,
                          m_pGears[0], m_pGears[1], m_pScaleChain, m_pFrozenChain, m_pDeadLight, m_pHeart,
                          m_pScaleFreeze})
    delete sprite;
  deletePowerupPictures();
}

void CGamePanel::startMotions(bool reset) {
  // Each motion's base follows the slide: the left chain with the offset, the right chain against
  // it.
  const float offset = m_offset;
  m_Motions[0].start(LEFT_CHAIN + CVector3(offset, 0.0f, 0.0f), reset);
  // The second motion's base is taken from the first motion's current position after it was
  // restarted, so it swings behind the first.
  m_Motions[1].start(m_Motions[0].getPosition() + LEFT_CHAIN + CVector3(offset, -38.0f, 0.0f), reset);
  m_Motions[2].start(RIGHT_CHAIN + CVector3(-offset, 0.0f, 0.0f), reset);
}

void CGamePanel::show() {
  playSound("circuit.ogg");
  // The root becomes the sheet at once; the slide then moves the windows in from the offset set by
  // resetLevel.
  CEGUI::System::getSingleton().getDefaultGUIContext().setRootWindow(m_pRoot);
  m_slideIn = true;
  m_slideOut = false;
  startMotions(true);
}

void CGamePanel::startSlideMotions() {
  playSound("circuit.ogg");
  m_slideIn = false;
  m_slideOut = true;
  startMotions(true);
}

void CGamePanel::update() {
  // Time up: the message opens once per level, while the clock runs.
  if (m_timeFraction == 1.0f && m_clockRunning && !m_timeUpShown) {
    m_pMessage->show(m_pLives->getValue() < 1);
    m_timeUpShown = true;
  }
  const float frame = frameSeconds();
  float dt = frame;
  bool moved = false;
  // While the message is open, dt is 0: the slide out, the shuffle fill and the panel-out event
  // all wait, since moved stays true.
  if (m_pMessage->isShown()) {
    dt = 0.0f;
    moved = true;
  }
  // The slide in uses the full frame time even while the message is open.
  if (m_slideIn && m_offset < 0.0f) {
    m_offset += frame * SLIDE_SPEED;
    moved = true;
  } else if (m_slideOut && m_offset > -200.0f) {
    m_offset = std::max(-200.0f, m_offset - dt * SLIDE_SPEED);
    moved = true;
  }
  if (moved) startMotions(false);
  // The swings keep settling with the real frame time even while dt is 0.
  for (CSlideMotion& motion : m_Motions) motion.update(frame);

  // The gears turn only while credit is being spent or given back and the clock is strictly
  // between 0 and 1.
  if (m_timeCredit != 0.0f && m_timeFraction != 0.0f && m_timeFraction != 1.0f) {
    for (CSprite* gear : m_pGears) {
      gear->setReverse(m_timeCredit >= 0.0f);
      gear->updateAnimation();
    }
  }
  updateClock();

  const float offset = static_cast<float>(getOffset());
  const float swing = m_Motions[0].getPosition().x - m_Motions[0].getBase().x;
  // The shuffle follows the first motion's swing as well as the offset; the position is set before
  // any fill so that the window also moves while play is off.
  m_pShuffle->setPosition(CVector3(-325.0f + offset + swing, 150.0f, 0.0f) + CVector3(-65.0f, 8.0f, 0.0f));
  if (m_playEnabled && !Quenlor::CTimer::Instance().IsPaused()) {
    // dt / 60 per frame fills the shuffle in 60 seconds of play; addFill clamps at 1.
    m_pShuffle->addFill(dt / 60.0f);
    m_pShuffle->update();
  }

  m_pPowerup->setPosition(CVector3(offset - 372.0f, -96.0f, 0.0f));
  // The power-up button and its picture are hidden while a power-up is armed; its picture shows
  // the full picture when the button is full and that picture exists, else the idle one, or
  // nothing if buildPowerupPictures made none.
  if (!CGameServices::getSingleton().powerupArmed && m_playEnabled && m_powerupsAvailable) {
    CSprite* shown = m_pPowerup->isFull() && m_pPowerupPictures[1] ? m_pPowerupPictures[1] : m_pPowerupPictures[0];
    if (shown) {
      shown->updateAnimation();
      shown->drawAt(CVector3(offset - 345.0f, -129.0f, 0.0f));
    }
    m_pPowerup->update();
  }
  // The hint's text is set only when fullness changes, not every frame.
  if (m_pPowerup->isFull() != m_powerupHintFull) {
    m_powerupHintFull = m_pPowerup->isFull();
    m_pPowerupHint->getTextWindow()->setText(
        Quenlor::ToGuiString(CXMLLocale::getText(m_powerupHintFull ? POWERUP_READY_TEXT : POWERUP_FILLING_TEXT)));
  }

  // The event is posted once: the slide out has stopped at -200 with the message closed, and
  // m_slideOut is cleared.
  if (m_slideOut && !moved) {
    CGameServices::getSingleton().postEvent(GE_PANEL_OUT);
    m_slideOut = false;
  }
}

void CGamePanel::render() {
  const float offset = static_cast<float>(getOffset());
  const CVector3 left(offset, 0.0f, 0.0f), right(-offset, 0.0f, 0.0f);
  // The menu button moves in pixels by the same offset as the left pictures.
  m_pMenuButton->setPosition(pixelPosition(offset + 14.0f, 20.0f));
  // The masts first: everything else hangs in front of them.
  m_pLeftMast->drawAt(LEFT_MAST + left);
  m_pRightMast->drawAt(RIGHT_MAST + right);
  m_pMenuPlate->drawAt(MENU_PLATE + left);
  m_pDeadLight->drawAt(DEAD_LIGHT + left);

  // The left group hangs from the first motion, the second chain from the second.
  const float swing1 = m_Motions[0].getPosition().x - m_Motions[0].getBase().x;
  const float swing2 = m_Motions[1].getPosition().x - m_Motions[1].getBase().x;
  m_pChains1[0]->drawAt(LEFT_CHAIN + left + CVector3(swing1, 0.0f, 0.0f));
  m_pChains1[1]->drawAt(LEFT_CHAIN_2 + left + CVector3(swing2, 0.0f, 0.0f));
  // Moving the first motion moves the whole left hanging group.
  const CVector3 hang1 = m_Motions[0].getPosition() - LEFT_CHAIN;
  // The shuffle's frame only where the shuffle is: not in the mini-game.
  if (m_playEnabled) m_pBonusPlate->drawAt(BONUS_PLATE + hang1);
  m_pPlate->drawAt(BEAM_PLATE + hang1);

  // The right group: the level plate hangs from the third motion, the caption follows it.
  const CVector3 plate = m_Motions[2].getPosition() + LEVEL_PLATE_HANG;
  m_pLevelPlate->drawAt(plate);
  // The caption window follows the plate in pixels, raised by CAPTION_RAISE (8 pixels).
  m_pCaption->setPosition(pixelPosition(plate.x + 265.0f, 325.0f - plate.y - CAPTION_RAISE));
  const float swing3 = m_Motions[2].getPosition().x - m_Motions[2].getBase().x;
  m_pChains3[0]->drawAt(RIGHT_CHAIN + right + CVector3(swing3, 0.0f, 0.0f));
  m_pChains3[1]->drawAt(RIGHT_CHAIN_2 + right + CVector3(swing3, 0.0f, 0.0f));
  m_pScorePlate->drawAt(SCORE_PLATE + right);
  m_pTimeScale->drawAt(TIME_SCALE + right);
  m_pScaleChain->drawAt(SCALE_CHAIN + right);
  if (m_freezeShown) {
    m_pFrozenChain->drawAt(SCALE_CHAIN + right);
    m_pScaleFreeze->drawAt(TIME_SCALE + right);
  }
  m_pGears[0]->drawAt(CVector3(318.0f, 110.0f, 0.0f) + right);
  m_pGears[1]->drawAt(CVector3(372.0f, 104.0f, 0.0f) + right);
  m_pScore->update(right);
  m_pHeart->updateAnimation();
  m_pHeart->drawAt(CVector3(348.0f, 63.0f, 0.0f) + right);
  m_pLives->update(right);
  m_pMessage->render();
}

void CGamePanel::setScore(int32_t score) { m_pScore->setValue(score); }
void CGamePanel::setLives(int32_t lives) { m_pLives->setValue(lives); }

void CGamePanel::setPlayEnabled(bool enabled) {
  m_playEnabled = enabled;
  m_pShuffleHint->setEnabled(enabled);
  m_pPowerupHint->setEnabled(enabled && m_powerupsAvailable);
  // While play is off the shuffle's update is not called, so this disabled state is not
  // overwritten.
  m_pShuffle->getWindow()->setDisabled(!enabled);
}

void CGamePanel::setHintsEnabled(bool enabled) {
  m_powerupsAvailable = enabled;
  m_pPowerupHint->setEnabled(m_playEnabled && m_powerupsAvailable);
}

void CGamePanel::addPowerupFill(float amount) {
  if (!m_powerupsAvailable) return;
  // The ready sound plays only on the step to full.
  if (!m_pPowerup->isFull()) {
    m_pPowerup->addFill(amount);
    if (m_pPowerup->isFull()) playSound("powerup_ready.ogg");
  }
  CFoodManager::getSingleton().setEnabled(!m_pPowerup->isFull());
}

bool CGamePanel::isPowerupFull() const { return m_pPowerup->isFull(); }
void CGamePanel::resetPowerupFill() { m_pPowerup->setFill(0.0f); }
void CGamePanel::resetShuffleFill() { m_pShuffle->setFill(0.0f); }
void CGamePanel::setShuffleEnabled(bool enabled) { m_pShuffle->setEnabled(enabled); }
void CGamePanel::replayPowerupFullAnimation() { m_pPowerup->playFilledAnimation(); }

bool CGamePanel::onMenuClicked(const CEGUI::EventArgs&) {
  playSound("Click.ogg");
  CGameServices::getSingleton().postEvent(GE_MENU_REQUESTED);
  return true;
}

bool CGamePanel::onShuffleClicked(const CEGUI::EventArgs&) {
  CGameServices::getSingleton().postEvent(GE_RESHUFFLE_REQUESTED);
  // The fill starts again after each shuffle; the window is disabled until it is full.
  m_pShuffle->setFill(0.0f);
  playSound("use_shuffle.ogg");
  return true;
}

bool CGamePanel::onPowerupClicked(const CEGUI::EventArgs&) {
  // Clicks on a button that is not full do nothing; a second click on a full button disarms the
  // power-up again.
  if (!m_pPowerup->isFull()) return true;
  CGameServices& services = CGameServices::getSingleton();
  services.powerupArmed = !services.powerupArmed;
  if (services.powerupArmed) playSound("powerup_take.ogg");
  return true;
}

bool CGamePanel::onMessageOk(const CEGUI::EventArgs&) {
  // The slide out waits while the message is still shown, since update sets dt to 0 then; hiding
  // it lets the slide proceed.
  startSlideMotions();
  m_pMessage->hide();
  return true;
}

// --- the level clock ---

void CGamePanel::setPeriod(float seconds) {
  // The negated comparison also catches NaN; isfinite catches infinity.
  if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
    Quenlor::LogWrite(Quenlor::LOG_ERROR, "Level period " + std::to_string(seconds) + " is not above 0; 120 is used");
    seconds = DEFAULT_PERIOD;
  }
  m_period = seconds;
  m_timeFraction = 0.0f;
  m_clockRunning = true;
  // A new period is a new level's clock: time given back or a freeze still running from the
  // level before would otherwise carry into it.
  m_timeCredit = 0.0f;
  m_freeze = 0.0f;
}

void CGamePanel::resetLevel() {
  m_timeUpShown = false;
  // Sets the start of the next slide in.
  m_offset = -150.0f;
}

void CGamePanel::addTime(float seconds) {
  // While frozen, played time uses up the freeze instead of the clock; while credit is negative
  // (time being given back) played time is dropped.
  if (m_freeze <= 0.0f) {
    if (m_timeCredit >= 0.0f) m_timeCredit += seconds;
  } else {
    m_freeze -= seconds;
  }
}

// Given-back time makes the credit negative, which runs the clock backwards five times as fast in
// updateClock; ignored while frozen.
void CGamePanel::giveTime(float seconds) {
  // Time up is final: items a cascade destroys afterwards must not turn a lost level into a won
  // one, nor open the board again under the time-up message.
  if (m_freeze <= 0.0f && m_timeFraction < 1.0f) m_timeCredit -= seconds;
}

void CGamePanel::freeze(float seconds) {
  // Freezes add up; both freeze animations restart from their first frame.
  m_freeze += seconds;
  m_pScaleFreeze->setAnimationTime(0.0f);
  m_pFrozenChain->setAnimationTime(0.0f);
  m_freezeShown = true;
}

void CGamePanel::updateClock() {
  // Example: a credit of -2 and a frame of 0.1 s give a step of -0.5, so the credit becomes -1.5
  // and the fraction drops by 0.5 / period.
  const float rate = m_timeCredit >= 0.0f ? 1.0f : 5.0f;
  float step = 0.0f;
  if (m_timeCredit > 0.0f) step = frameSeconds() * rate;
  else if (m_timeCredit < 0.0f) step = -frameSeconds() * rate;
  // A step that would carry the credit past zero sets it to exactly 0, so the clock stops when the
  // credit is spent.
  const float after = m_timeCredit - step;
  if ((m_timeCredit > 0.0f && after < 0.0f) || (m_timeCredit < 0.0f && after > 0.0f)) m_timeCredit = 0.0f;
  else m_timeCredit = after;
  // The fraction stays within 0 and 1; the clamp makes time up an exact 1.
  m_timeFraction = std::min(1.0f, std::max(0.0f, m_timeFraction + step / m_period));
  drawScale();
  updateFreezePictures();
}

void CGamePanel::drawScale() {
  // The chain shows 44% at the start and about 98.9% at time up; at half time it shows 0.7144 of
  // its height, 71 pixels of 100.
  const float visible = 0.44f + 0.56f * 0.98f * m_timeFraction;
  for (CSprite* chain : {m_pScaleChain, m_pFrozenChain}) {
    // Chains with no width or no quad built yet are skipped.
    if (chain->getWidth() <= 0.0f || !chain->isQuadBuilt()) continue;
    // The same rect layout as the fill button's vertical fill: the bottom share of the texture
    // stays.
    const float rect[4] = {0.0f, 1.0f, 1.0f, 1.0f - visible};
    const int size[2] = {static_cast<int>(chain->getWidth()), static_cast<int>(visible * chain->getHeight())};
    chain->buildQuad(chain->getColour(), rect, size, false);
  }
}

void CGamePanel::updateFreezePictures() {
  if (!m_freezeShown) return;
  for (CSprite* sprite : {m_pScaleFreeze, m_pFrozenChain}) {
    const float length = sprite->getAnimationLength();
    // While frozen the animations run to their last frame and hold; after the freeze they run back
    // to the first frame.
    if (m_freeze > 0.0f) {
      // Forwards once, then the last frame holds.
      sprite->setReverse(false);
      if (!sprite->updateAnimation() || sprite->getAnimationTime() >= length - 0.01f)
        sprite->setAnimationTime(std::max(0.0f, length - 0.01f));
    } else {
      sprite->setReverse(true);
      if (!sprite->updateAnimation() || sprite->getAnimationTime() <= 0.0f) sprite->setAnimationTime(0.0f);
    }
  }
  // The freeze pictures are hidden only once the freeze is over and the scale's animation is back
  // at its start.
  if (m_freeze <= 0.0f && m_pScaleFreeze->getAnimationTime() <= 0.0f) m_freezeShown = false;
}

void CGamePanel::deletePowerupPictures() {
  for (CSprite*& sprite : m_pPowerupPictures) {
    delete sprite;
    sprite = nullptr;
  }
}

void CGamePanel::buildPowerupPictures() {
  deletePowerupPictures();
  const int kind = CGameServices::getSingleton().selectedPowerup;
  // An unknown kind leaves all three pictures null, which update skips.
  if (kind < 0 || kind > 4) {
    Quenlor::LogWrite(Quenlor::LOG_ERROR, "No power-up pictures for power-up " + std::to_string(kind));
    return;
  }
  // Rows and columns follow POWERUP_PICTURES, so the pictures are idle, full, moving.
  for (int i = 0; i < 3; ++i) m_pPowerupPictures[i] = new CSprite(POWERUP_PICTURES[kind][i], 0xFFFFFFFFu, false, false);
}

// The text goes through the GUI string conversion; markup is not parsed, as set in build.
void CGamePanel::setTitle(const std::string& text) { m_pCaption->setText(Quenlor::ToGuiString(text)); }
