// The in-game panel: score, lives, the level clock, the power-up and shuffle buttons.
// For now a stand-in with the panel's operations: it records its calls and keeps the little
// state the controller reads (time fraction, power-up fill), which tests may set. Once
// startSlideMotions is called, its next update posts game event 20, as the panel does once it
// has slid out.
#pragma once
#include <string>
#include <vector>

#include "services.h"

class CProfile;

class CGamePanel {
 public:
  void show() { log("show"); }
  void startSlideMotions() {
    log("startSlideMotions");
    m_sliding = true;
  }
  float getTimeFraction() const { return timeFraction; }
  void setScore(int score) { log("setScore " + std::to_string(score)); }
  void setLives(int lives) { log("setLives " + std::to_string(lives)); }
  void setPeriod(float seconds) { log("setPeriod " + std::to_string(static_cast<int>(seconds))); }
  void setClockRunning(bool running) { log(std::string("setClockRunning ") + (running ? "1" : "0")); }
  void resetLevel() { log("resetLevel"); }
  void setTitle(const std::string& title) { log("setTitle " + title); }
  void setPlayEnabled(bool enabled) { log(std::string("setPlayEnabled ") + (enabled ? "1" : "0")); }
  void setHintsEnabled(bool enabled) { log(std::string("setHintsEnabled ") + (enabled ? "1" : "0")); }
  void buildPowerupPictures() { log("buildPowerupPictures"); }
  // Answers whether the button became full.
  bool addPowerupFill(float amount) {
    log("addPowerupFill");
    if (powerupFull) return false;
    powerupFill += amount;
    if (powerupFill >= 1.0f - 1e-6f) powerupFull = true;
    return powerupFull;
  }
  bool isPowerupFull() const { return powerupFull; }
  void resetPowerupFill() {
    log("resetPowerupFill");
    powerupFill = 0.0f;
    powerupFull = false;
  }
  void resetShuffleFill() { log("resetShuffleFill"); }
  void addTime(float seconds) { clockTime += seconds; }
  void giveTime(float seconds) { log("giveTime " + std::to_string(static_cast<int>(seconds))); }
  void freeze(float seconds) { log("freeze " + std::to_string(static_cast<int>(seconds))); }
  void update() {
    if (m_sliding) {
      m_sliding = false;
      CGameServices::getSingleton().postEvent(GE_PANEL_OUT);
    }
  }
  void render() {}
  void setShuffleEnabled(bool enabled) { shuffleEnabled = enabled; }
  void setProfile(CProfile* profile) { this->profile = profile; }
  void replayPowerupFullAnimation() { log("replayPowerupFullAnimation"); }

  // Settable by tests.
  float timeFraction = 0.0f;
  float powerupFill = 0.0f;
  bool powerupFull = false;
  bool shuffleEnabled = false;
  float clockTime = 0.0f;
  CProfile* profile = nullptr;
  std::vector<std::string> calls;

 private:
  void log(const std::string& call) { calls.push_back(call); }
  bool m_sliding = false;
};
