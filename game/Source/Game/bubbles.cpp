/*
 * Keeps a list of bubble sprites that it owns. update turns the frame time into whole spawns and
 * carries the fraction over to the next frame. It then ages every bubble, deletes the dead ones,
 * and moves, fades in and draws the rest. The destructor deletes any sprites still alive.
 */
#include "bubbles.h"

#include <algorithm>
#include <cmath>

#include "Sprites/sprite.h"
#include "quenlor_random.h"

const char* const CBubbleEmitter::IMAGES[3] = {"bubble_00.ifl", "bubble_01.ifl", "bubble_02.ifl"};

CBubbleEmitter::~CBubbleEmitter() {
  for (BUBBLE& bubble : m_Bubbles) delete bubble.sprite;
}

void CBubbleEmitter::spawn() {
  const char* image = IMAGES[Quenlor::Random() % 3];
  auto* sprite = new CSprite(image, 0xFFFFFFFFu, false, true);
  sprite->setAlpha(0.0f);
  const float r1 = static_cast<float>(Quenlor::rand01());
  const float r2 = static_cast<float>(Quenlor::rand01());
  // With r1 and r2 from 0 to 1, x runs from 400 down to -400 and y from 300 down to -200.
  sprite->setPosition(Quenlor::CVector3(r1 * -800.0f + 400.0f, r2 * -500.0f + 300.0f, 0.0f));
  const float r3 = static_cast<float>(Quenlor::rand01());
  // Upward speed before SPEED_SCALE is (r3*10+5)/5, so from 1 to 3; r3 = 0.5 gives 2.
  m_Bubbles.push_back(BUBBLE{sprite, LIFETIME, Quenlor::CVector3(0.0f, (r3 * 10.0f + 5.0f) / 5.0f, 0.0f)});
}

void CBubbleEmitter::update(float seconds) {
  // For example, a 0.4 s frame with 0.7 carried gives 1.1: one spawn, and 0.1 is kept.
  const float count = seconds * RATE + m_fRemainder;
  const float whole = std::floor(count);
  for (int i = 0; i < static_cast<int>(whole); ++i) spawn();
  m_fRemainder = count - whole;

  for (auto it = m_Bubbles.begin(); it != m_Bubbles.end();) {
    it->life -= seconds;
    if (it->life <= 0.0f) {
      // The list holds the only pointer, so the sprite is deleted before its entry is erased.
      delete it->sprite;
      it = m_Bubbles.erase(it);
      continue;
    }
    CSprite* sprite = it->sprite;
    // Alpha rises by the frame time, so a bubble is fully opaque one second after it spawns.
    sprite->setAlpha(std::min(sprite->getAlpha() + seconds, 1.0f));
    sprite->setPosition(sprite->getPosition() + it->velocity * (seconds * SPEED_SCALE));
    sprite->updateAndDraw();
    ++it;
  }
}
