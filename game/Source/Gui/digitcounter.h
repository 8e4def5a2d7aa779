// Rolling digits: a row of wheels, each a vertical strip of the ten digits (0 at the bottom, 9 at
// the top) of which one digit's height shows. A wheel always rolls upwards, ten digits per
// second, and passes 9 -> 0 to reach a smaller digit; its position stays below 10 once it
// has stepped.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "quenlor_math.h"

class CSprite;

class CDigitWheel {
 public:
  // The strip is white-quad based, unfiltered and loaded at once.
  CDigitWheel(const std::string& strip, uint32_t colour);
  ~CDigitWheel();
  CDigitWheel(const CDigitWheel&) = delete;
  CDigitWheel& operator=(const CDigitWheel&) = delete;

  void setTarget(int32_t digit) { m_target = digit; }
  int32_t getTarget() const { return m_target; }
  void setPosition(float position) { m_position = position; }
  float getPosition() const { return m_position; }
  // The shown digit is not the target yet.
  bool isRolling() const;
  // One frame of rolling, then the quad is rebuilt for the new position. Forced, the quad is
  // rebuilt (and the wheel steps) even when the target shows already.
  void update(bool force = false);
  CSprite* getSprite() const { return m_pSprite; }
  // The texture rectangle of the last quad: u left, u right, v at the bottom, v at the top.
  const float* getTextureRect() const { return m_TextureRect; }

 private:
  CSprite* m_pSprite;
  float m_position = 0.0f;
  int32_t m_target = 0;
  std::string m_strip;
  uint32_t m_colour;
  float m_TextureRect[4] = {0.0f, 1.0f, 1.0f, 0.9f};
};

class CDigitCounter {
 public:
  // One wheel per digit, left to right; a spacing below 0 takes the strip's width.
  CDigitCounter(const std::string& strip, int32_t digits, const Quenlor::CVector3& position, uint32_t colour,
                int32_t spacing);
  ~CDigitCounter();
  CDigitCounter(const CDigitCounter&) = delete;
  CDigitCounter& operator=(const CDigitCounter&) = delete;

  // Digits beyond the counter's width are dropped. Without roll the wheels jump.
  void setValue(int32_t value, bool roll = true);
  int32_t getValue() const { return m_value; }
  // Rolls every wheel one frame and draws it at its place, moved by the offset. Once no wheel
  // rolls, the next step of the pending amount is added first. Hiding leading zeros skips the
  // wheels left of the first one whose digit is not 0.
  void update(const Quenlor::CVector3& offset = Quenlor::CVector3(0.0f, 0.0f, 0.0f), bool hideLeadingZeros = false);

  // Every wheel back to 0 (position and target, quad rebuilt), the value 0, nothing pending.
  void reset();
  // An amount added `step` at a time, each step once the wheels stand (the rest when less
  // than a step is left; a step of 0 or less takes the whole amount at once).
  void addPending(int32_t amount, int32_t step);
  int32_t getPending() const { return m_pending; }
  // Something pending, or a wheel still rolling.
  bool isRolling() const;
  int32_t getDigitCount() const { return m_digits; }
  CDigitWheel* getWheel(size_t i) const { return m_Wheels.at(i); }
  const Quenlor::CVector3& getWheelPosition(size_t i) const { return m_Positions.at(i); }

 private:
  int32_t m_digits;
  std::vector<CDigitWheel*> m_Wheels;
  std::vector<Quenlor::CVector3> m_Positions;
  int32_t m_value = 0;
  int32_t m_spacing;
  int32_t m_pending = 0;
  int32_t m_step = 0;
};
