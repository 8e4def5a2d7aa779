/*
 * Value curves that sprites step with update(dt) and read with getValue; each also says whether it
 * is still running and can be reset to its start. CComplexFunction plays a list of such steps in
 * order and moves to the next one when the current one stops. It deletes only the steps that its
 * add methods created.
 */
#include "functions.h"

#include <cmath>

#include "quenlor_random.h"

void CIncrementFunction::init(float from, float to, float duration) {
  m_from = from;
  m_to = to;
  m_duration = duration;
  m_current = from;
  m_finished = false;
}

void CIncrementFunction::update(float dt) {
  if (m_finished) return;
  // The value rises linearly: from 0 to 10 over 2 s, a dt of 0.5 adds 2.5, so four updates reach
  // 10 and set m_finished.
  m_current += (m_to - m_from) * dt / m_duration;
  if (m_current >= m_to) {
    m_current = m_to;
    m_finished = true;
  }
}

void CIncrementFunction::reset() { init(m_from, m_to, m_duration); }

// The answer depends on the value alone, not on m_finished.
bool CIncrementFunction::isRunning() { return m_current < m_to; }

void CDecrementFunction::initValueRecord(float low, float high, float duration) {
  m_low = low;
  m_high = high;
  m_duration = duration;
  // m_start keeps the high end, so reset returns to it.
  m_current = m_start = high;
  m_elapsed = 0.0f;
  m_finished = false;
}

void CDecrementFunction::update(float dt) {
  if (m_finished) return;
  m_current -= (m_high - m_low) * dt / m_duration;
  m_elapsed += dt;
  // Elapsed time decides the end, and the value then snaps to low, whatever rounding has left.
  if (m_elapsed >= m_duration) {
    m_current = m_low;
    m_finished = true;
  }
}

void CDecrementFunction::reset() {
  m_finished = false;
  m_current = m_start;
  m_elapsed = 0.0f;
}

void CWaitFunction::init(float value, float duration) {
  m_value = value;
  m_countdown.reset(duration);
}

void CWaitFunction::scaleDuration(float factor) {
  m_countdown.duration *= factor;
  // The whole countdown starts over at the scaled duration: 2 s scaled by 1.5 restarts at 3 s.
  m_countdown.remaining = m_countdown.duration;
}

void CFallingFunction::init(float limit, float acceleration) {
  m_limit = limit;
  m_acceleration = acceleration;
}

void CFallingFunction::update(float dt) {
  m_time += dt;
  m_lastStep = dt;
  // This is free fall from rest: an acceleration of 10 after 2 s gives 20.
  m_value = m_acceleration * m_time * m_time / 2.0f;
}

bool CFallingFunction::isRunning() {
  float next = m_time + m_lastStep;
  // The check looks one step ahead: the function runs while one more step of the last dt would
  // still land below the limit.
  return m_acceleration * next * next / 2.0f < m_limit;
}

CSin2Representator::CSin2Representator(float offset)
    : m_k(static_cast<float>(Quenlor::rand01() * 10.0 + 5.0)), m_offset(offset) {}

CSinusFunction::CSinusFunction() : m_representation(new CValueRepresentation()) {}

CSinusFunction::~CSinusFunction() { delete m_representation; }

void CSinusFunction::init(float a, float b, float duration) {
  m_a = a;
  m_b = b;
  m_duration = duration;
  m_elapsed = 0.0f;
  computeRaw();
}

void CSinusFunction::setup(float a, float b, float duration, CValueRepresentation* representation) {
  delete m_representation;
  // The step deletes only its own clone, so the caller keeps ownership of the representation it
  // passed.
  m_representation = representation ? representation->clone() : new CValueRepresentation();
  init(a, b, duration);
}

void CSinusFunction::update(float dt) {
  m_elapsed += dt;
  computeRaw();
}

void CSinusFunction::computeRaw() {
  // The phase moves linearly from a to b over the duration; after the duration, the raw value
  // stays at sin(b).
  m_raw = m_elapsed < m_duration ? std::sin(m_a + (m_b - m_a) * m_elapsed / m_duration) : std::sin(m_b);
}

CComplexFunction::~CComplexFunction() {
  for (IBaseFunction* function : m_owned) delete function;
}

void CComplexFunction::addStep(IBaseFunction* function) {
  m_steps.push_back(function);
  // Each add points m_current back at the first step.
  m_current = m_steps.front();
}

void CComplexFunction::addWait(float value, float duration) {
  auto* wait = new CWaitFunction();
  wait->init(value, duration);
  m_owned.push_back(wait);
  addStep(wait);
}

void CComplexFunction::addDecrement(float from, float to, float duration) {
  auto* decrement = new CDecrementFunction();
  // initValueRecord takes low first, then high, so from becomes the start and to becomes the end.
  decrement->initValueRecord(to, from, duration);
  m_owned.push_back(decrement);
  addStep(decrement);
}

void CComplexFunction::addSinus(float a, float b, float duration, CValueRepresentation* representation) {
  auto* sinus = new CSinusFunction();
  sinus->setup(a, b, duration, representation);
  m_owned.push_back(sinus);
  addStep(sinus);
}

void CComplexFunction::update(float dt) {
  if (!m_current) return;
  // An update moves on by at most one step, and the new step gets this update's dt at once.
  if (!m_current->isRunning() && m_index + 1 < m_steps.size()) {
    ++m_index;
    m_current = m_steps[m_index];
  }
  m_current->update(dt);
}

float CComplexFunction::getValue() { return m_current ? m_current->getValue() : 0.0f; }

bool CComplexFunction::isRunning() {
  for (IBaseFunction* step : m_steps)
    if (step->isRunning()) return true;
  return false;
}

void CComplexFunction::reset() {
  for (IBaseFunction* step : m_steps) step->reset();
  m_index = 0;
  m_current = m_steps.empty() ? nullptr : m_steps.front();
}

void CComplexFunction::scaleDuration(float factor) {
  for (IBaseFunction* step : m_steps) step->scaleDuration(factor);
}
