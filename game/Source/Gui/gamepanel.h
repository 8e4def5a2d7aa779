// The in-game panel: the frame around the board while a level is played. Pictures are sprites
// in world units (origin at the screen centre, y up); the clickable parts are GUI windows in
// pixels; world (x, y) is pixel (x + 400, 300 - y). It holds the level clock: the controller
// feeds it the time played, destroyed items give time back, a snowflake freezes it, and its
// running out opens the time-up message, whose OK slides the panel out; the panel posts game
// event 20 once it is out.
#pragma once
#include <cstdint>
#include <string>

#include "quenlor_math.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

#include "hints.h"

class CDigitCounter;
class CFillButton;
class CMessageWindow;
class CProfile;
class CSprite;

// A hanging picture's swing behind its moving base. The lag x = current.x - base.x follows a
// damped spring, x'' = -w^2 x - 2 z w x' with w = 8 per second and z = 0.35: a jump of the base
// swings back and forth and settles to a few per cent within a second (the envelope is
// e^(-2.8 t)). start without reset adds the base's move to the lag, so the picture first stays
// where it was; with reset the picture stands at its base.
class CSlideMotion {
 public:
  void start(const Quenlor::CVector3& base, bool reset);
  void update(float seconds);
  const Quenlor::CVector3& getPosition() const { return m_current; }
  const Quenlor::CVector3& getBase() const { return m_base; }
  float getOffset() const { return m_offset; }

 private:
  int32_t m_state = 0;
  float m_offset = 0.0f;
  float m_velocity = 0.0f;
  Quenlor::CVector3 m_base;
  Quenlor::CVector3 m_current;
};

class CGamePanel {
 public:
  // The power-up button's hint: while it fills, and once it is full.
  static constexpr int POWERUP_FILLING_TEXT = 52;
  static constexpr int POWERUP_READY_TEXT = 70;
  // The level caption: a name wraps to two lines, whose descenders need more than 40 pixels; the
  // window is raised by half of what it grew, so that it stays in the middle of the plate.
  static constexpr int CAPTION_WIDTH = 125;
  static constexpr int CAPTION_HEIGHT = 56;
  static constexpr int CAPTION_RAISE = (CAPTION_HEIGHT - 40) / 2;

  // Builds the pictures, windows, counters, buttons and hint areas; hidden, offset -150. The GUI
  // system must exist.
  CGamePanel();
  ~CGamePanel();
  CGamePanel(const CGamePanel&) = delete;
  CGamePanel& operator=(const CGamePanel&) = delete;

  // Slides in: "circuit.ogg", the root becomes the GUI sheet.
  void show();
  // Slides out ("circuit.ogg"); event 20 follows once out.
  void startSlideMotions();
  // One frame while shown: time-up check, slides, clock, buttons, event 20.
  void update();
  // Queues the pictures and moves the windows with the slides.
  void render();

  void setScore(int32_t score);
  void setLives(int32_t lives);
  void setPlayEnabled(bool enabled);
  // The level has power-ups.
  void setHintsEnabled(bool enabled);
  // Only while the level has power-ups: "powerup_ready.ogg" when it fills; the fish food is
  // enabled while the button is not full.
  void addPowerupFill(float amount);
  bool isPowerupFull() const;
  void resetPowerupFill();
  void resetShuffleFill();
  // The shuffle button may be used (the board is settled).
  void setShuffleEnabled(bool enabled);
  // The current profile (kept for the controller; the panel shows what it is fed).
  void setProfile(CProfile* profile) { m_pProfile = profile; }
  CProfile* getProfile() const { return m_pProfile; }
  // F6: the power-up button's "filled" animation again.
  void replayPowerupFullAnimation();

  // --- the level clock ---
  // A period of 0 or less, or not finite, takes 120 s and is logged.
  void setPeriod(float seconds);
  void setClockRunning(bool running) { m_clockRunning = running; }
  // Time-up not shown, offset -150.
  void resetLevel();
  void addTime(float seconds);
  void giveTime(float seconds);
  void freeze(float seconds);
  float getTimeFraction() const { return m_timeFraction; }
  void updateClock();
  void buildPowerupPictures();
  void setTitle(const std::string& text);

  // GUI handlers; each answers handled.
  bool onMenuClicked(const CEGUI::EventArgs& args);
  bool onShuffleClicked(const CEGUI::EventArgs& args);
  bool onPowerupClicked(const CEGUI::EventArgs& args);
  bool onMessageOk(const CEGUI::EventArgs& args);

  // --- state for the controller and tests ---
  int32_t getOffset() const { return static_cast<int32_t>(m_offset); }
  float getOffsetExact() const { return m_offset; }
  bool isSlidingIn() const { return m_slideIn; }
  bool isSlidingOut() const { return m_slideOut; }
  bool isClockRunning() const { return m_clockRunning; }
  float getPeriod() const { return m_period; }
  float getTimeCredit() const { return m_timeCredit; }
  float getFreezeTime() const { return m_freeze; }
  bool isTimeUpShown() const { return m_timeUpShown; }
  bool isPlayEnabled() const { return m_playEnabled; }
  bool arePowerupsAvailable() const { return m_powerupsAvailable; }
  CMessageWindow& getMessage() const { return *m_pMessage; }
  CDigitCounter& getScoreCounter() const { return *m_pScore; }
  CDigitCounter& getLivesCounter() const { return *m_pLives; }
  CFillButton& getShuffleButton() const { return *m_pShuffle; }
  CFillButton& getPowerupButton() const { return *m_pPowerup; }
  CEGUI::Window* getRoot() const { return m_pRoot; }
  CEGUI::Window* getCaption() const { return m_pCaption; }
  CEGUI::Window* getMenuButton() const { return m_pMenuButton; }
  CSprite* getScaleChain() const { return m_pScaleChain; }
  CSprite* getFrozenChain() const { return m_pFrozenChain; }
  CSprite* getScaleFreeze() const { return m_pScaleFreeze; }
  bool isFreezeShown() const { return m_freezeShown; }
  CSprite* getPowerupPicture(int which) const { return m_pPowerupPictures[which]; }
  const CSlideMotion& getSlideMotion(int which) const { return m_Motions[which]; }
  CHintManager::CItemRectArea* getShuffleHint() const { return m_pShuffleHint; }
  CHintManager::CItemRoundArea* getPowerupHint() const { return m_pPowerupHint; }

 private:
  // What the destructor frees; also a constructor that fails half way, whatever it made.
  void release();
  // The constructor's work.
  void build();
  void startMotions(bool reset);
  void drawScale();
  void updateFreezePictures();
  void deletePowerupPictures();

  CMessageWindow* m_pMessage = nullptr;
  CDigitCounter* m_pScore = nullptr;
  CDigitCounter* m_pLives = nullptr;
  CEGUI::Window* m_pRoot = nullptr;
  CEGUI::Window* m_pCaption = nullptr;
  CEGUI::Window* m_pMenuButton = nullptr;
  bool m_slideIn = false;
  bool m_slideOut = false;
  // The level clock.
  bool m_clockRunning = false;
  float m_period = 120.0f;
  float m_timeFraction = 0.0f;
  float m_timeCredit = 0.0f;
  float m_freeze = 0.0f;
  bool m_timeUpShown = false;
  // World units; a float so that short frames add up (truncated only where it is placed).
  float m_offset = -150.0f;
  // The pictures.
  CSprite* m_pMenuPlate = nullptr;
  CSprite* m_pPlate = nullptr;
  CSprite* m_pLeftMast = nullptr;
  CSprite* m_pChains1[2] = {};
  CSprite* m_pBonusPlate = nullptr;
  CSprite* m_pLevelPlate = nullptr;
  CSprite* m_pChains3[2] = {};
  CSprite* m_pScorePlate = nullptr;
  CSprite* m_pTimeScale = nullptr;
  CSprite* m_pRightMast = nullptr;
  CSprite* m_pScaleChain = nullptr;
  CSprite* m_pFrozenChain = nullptr;
  CSprite* m_pDeadLight = nullptr;
  CSlideMotion m_Motions[3];
  CSprite* m_pGears[2] = {};
  CSprite* m_pHeart = nullptr;
  CFillButton* m_pShuffle = nullptr;
  CFillButton* m_pPowerup = nullptr;
  CSprite* m_pPowerupPictures[3] = {nullptr, nullptr, nullptr};  // idle, full, moving
  bool m_playEnabled = true;
  bool m_flag3 = true;
  bool m_powerupsAvailable = false;
  CHintManager::CItemRectArea* m_pShuffleHint = nullptr;
  CHintManager::CItemRoundArea* m_pPowerupHint = nullptr;
  // Which text the power-up's hint shows: how it fills, or how to use it once full.
  bool m_powerupHintFull = false;
  CHintManager::CItem* m_pOtherHints[3] = {};
  CSprite* m_pScaleFreeze = nullptr;
  bool m_freezeShown = false;
  CProfile* m_pProfile = nullptr;
};
