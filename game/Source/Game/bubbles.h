// The rising bubbles of the main menu and the mini-game: one bubble a second somewhere on the
// screen, fading in while it rises, gone after forty seconds.
#pragma once
#include <list>

#include "quenlor_math.h"

class CSprite;

class CBubbleEmitter {
 public:
  struct BUBBLE {
    CSprite* sprite;  // owned
    float life;       // seconds left
    Quenlor::CVector3 velocity;
  };

  CBubbleEmitter() = default;
  ~CBubbleEmitter();
  CBubbleEmitter(const CBubbleEmitter&) = delete;
  CBubbleEmitter& operator=(const CBubbleEmitter&) = delete;

  // One frame: spawns the frame's share of bubbles, ages them, drops the dead ones, moves,
  // fades in and draws the rest.
  void update(float seconds);

  const std::list<BUBBLE>& getBubbles() const { return m_Bubbles; }
  float getRemainder() const { return m_fRemainder; }

  static const char* const IMAGES[3];
  static constexpr float RATE = 1.0f;       // bubbles per second
  static constexpr float LIFETIME = 40.0f;  // seconds
  static constexpr float SPEED_SCALE = 30.0f;

 private:
  void spawn();

  float m_fRemainder = 0.0f;
  std::list<BUBBLE> m_Bubbles;
};
