/*
 * Draws a number as a row of wheels, each a sprite quad cut from a digit strip. setValue splits a
 * value into per-wheel target digits. Every frame, each wheel moves its position by elapsed time
 * and rebuilds its quad's texture rectangle. CDigitCounter::update feeds a pending amount in
 * steps, each only once every wheel stands still. The counter owns its wheels, and each wheel owns
 * its sprite.
 */
#include "digitcounter.h"

#include <cmath>

#include "Sprites/sprite.h"
#include "quenlor_timer.h"

namespace {

// a - trunc(a / b) * b, as the wheels count.
float fmodT(float a, float b) { return a - std::trunc(a / b) * b; }

}  // namespace

CDigitWheel::CDigitWheel(const std::string& strip, uint32_t colour)
    : m_pSprite(new CSprite(strip, 0xFFFFFFFFu, false, true)), m_strip(strip), m_colour(colour) {
  update(true);
}

CDigitWheel::~CDigitWheel() { delete m_pSprite; }

void CDigitWheel::update(bool force) {
  const float shown = fmodT(m_position, 10.0f);
  // Exact float equality holds because a wheel lands on whole turns plus the target digit.
  const bool atTarget = static_cast<float>(m_target) == shown;
  if (atTarget && !force) return;
  // Elapsed milliseconds become digits at ten per second: 50 ms gives 0.5. A frame of zero elapsed
  // time still moves 0.1.
  float step = static_cast<float>(Quenlor::CTimer::Instance().GetElapsed() / 1000.0 * 10.0);
  if (step == 0.0f) step = 0.1f;
  if (!atTarget) {
    const float next = fmodT(m_position + step, 10.0f);
    if (m_target == 0) {
      // A wheel bound for 0 lands when the step wraps: from 9.8 with a step of 0.5, next is 0.3 <
      // 9.8, so the position becomes 0.
      if (next < shown) m_position = 0.0f;
      else m_position += step;
    } else if (static_cast<float>(m_target) > shown && static_cast<float>(m_target) < next) {
      // It lands exactly when the target falls strictly between shown and next. From 2.6 with a
      // step of 0.5, 3 < 3.1, so the position becomes 0 + 3. A smaller target keeps stepping past
      // 9 and wraps.
      m_position = std::trunc(m_position / 10.0f) * 10.0f + static_cast<float>(m_target);
    } else {
      m_position += step;
    }
  }
  // The strip is drawn clamped, not repeated: past 10 its quad would show the strip's edge and
  // no digit, so the position is kept within one turn.
  if (m_position >= 10.0f) m_position = fmodT(m_position, 10.0f);
  m_TextureRect[0] = 0.0f;
  m_TextureRect[1] = 1.0f;
  // Position p shows v from 1 - p/10 at the bottom to 1 - (p+1)/10 at the top: position 3 shows
  // 0.7 to 0.6.
  m_TextureRect[2] = 1.0f - m_position / 10.0f;
  m_TextureRect[3] = 1.0f - (m_position + 1.0f) / 10.0f;
  // The quad is one tenth of the strip high, one digit.
  const int size[2] = {static_cast<int>(m_pSprite->getWidth()), static_cast<int>(m_pSprite->getHeight() / 10.0f)};
  m_pSprite->buildQuad(m_colour, m_TextureRect, size, false);
}

bool CDigitWheel::isRolling() const { return static_cast<float>(m_target) != fmodT(m_position, 10.0f); }

CDigitCounter::CDigitCounter(const std::string& strip, int32_t digits, const Quenlor::CVector3& position,
                             uint32_t colour, int32_t spacing)
    : m_digits(digits < 0 ? 0 : digits), m_spacing(spacing) {
  for (int32_t i = 0; i < m_digits; ++i) {
    auto* wheel = new CDigitWheel(strip, colour);
    const float gap = spacing < 0 ? wheel->getSprite()->getWidth() : static_cast<float>(spacing);
    m_Wheels.push_back(wheel);
    // X is cut to whole pixels; each wheel is one gap to the right of the one before.
    m_Positions.emplace_back(std::trunc(gap * static_cast<float>(i) + position.x), position.y, position.z);
  }
}

CDigitCounter::~CDigitCounter() {
  for (CDigitWheel* wheel : m_Wheels) delete wheel;
}

void CDigitCounter::setValue(int32_t value, bool roll) {
  // 64-bit powers: ten digits of 10^i would overflow 32 bits.
  int64_t power = 1;
  for (int32_t i = 1; i <= m_digits; ++i) {
    const int64_t next = power * 10;
    // The digit for 10^(i-1): for 4075 and i = 2, (75 - 5) / 10 = 7. Wheel m_digits - i, so i = 1
    // is the rightmost wheel.
    const int64_t digit = (value % next - value % power) / power;
    CDigitWheel* wheel = m_Wheels[static_cast<size_t>(m_digits - i)];
    wheel->setTarget(static_cast<int32_t>(digit));
    if (!roll) {
      wheel->setPosition(static_cast<float>(digit));
      wheel->update(true);
    }
    power = next;
  }
  m_value = value;
}

void CDigitCounter::update(const Quenlor::CVector3& offset, bool hideLeadingZeros) {
  bool wheelsRolling = false;
  for (const CDigitWheel* wheel : m_Wheels) wheelsRolling = wheelsRolling || wheel->isRolling();
  if (!wheelsRolling && m_pending > 0) {
    // A pending 25 with a step of 10 arrives as 10, 10, then 5.
    const int32_t step = m_step > 0 && m_step < m_pending ? m_step : m_pending;
    m_pending -= step;
    setValue(m_value + step, true);
  }
  bool leading = hideLeadingZeros;
  for (size_t i = 0; i < m_Wheels.size(); ++i) {
    m_Wheels[i]->update();
    // Based on targets, not on shown digits; a value of 0 with hiding on draws no wheel at all.
    leading = leading && m_Wheels[i]->getTarget() == 0;
    if (!leading) m_Wheels[i]->getSprite()->drawAt(m_Positions[i] + offset);
  }
}

void CDigitCounter::reset() {
  for (CDigitWheel* wheel : m_Wheels) {
    wheel->setPosition(0.0f);
    wheel->setTarget(0);
    wheel->update(true);
  }
  m_value = 0;
  m_pending = 0;
}

void CDigitCounter::addPending(int32_t amount, int32_t step) {
  m_pending += amount;
  // The step replaces the old one for everything still pending, not just the new amount.
  m_step = step;
}

bool CDigitCounter::isRolling() const {
  if (m_pending > 0) return true;
  for (const CDigitWheel* wheel : m_Wheels)
    if (wheel->isRolling()) return true;
  return false;
}
