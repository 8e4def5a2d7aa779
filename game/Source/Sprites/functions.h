// Value functions: small time-driven number generators that ramp, hold, fall or follow a sine
// arc, and CComplexFunction, which plays several of them one after another as one value.
// Time is in the caller's unit (seconds everywhere in the game).
#pragma once
#include <cstdint>
#include <vector>

#include "countdown.h"

class IBaseFunction {
 public:
  virtual ~IBaseFunction() = default;
  virtual void update(float dt) = 0;
  virtual void reset() = 0;
  virtual bool isRunning() = 0;
  virtual float getValue() = 0;
  virtual void scaleDuration(float /*factor*/) {}
};

// Ramps from `from` up to `to` over `duration`; ends when the value reaches its target.
class CIncrementFunction : public IBaseFunction {
 public:
  void init(float from, float to, float duration);
  void update(float dt) override;
  void reset() override;
  bool isRunning() override;
  float getValue() override { return m_current; }
  void scaleDuration(float factor) override { m_duration *= factor; }

 private:
  float m_current = 0.0f, m_from = 0.0f, m_to = 0.0f, m_duration = 0.0f;
  bool m_finished = true;
};

// Ramps from high down to low over `duration`; ends by its elapsed time, exactly at low.
class CDecrementFunction : public IBaseFunction {
 public:
  void initValueRecord(float low, float high, float duration);
  void update(float dt) override;
  void reset() override;
  bool isRunning() override { return m_elapsed < m_duration; }
  float getValue() override { return m_current; }
  void scaleDuration(float factor) override { m_duration *= factor; }

 private:
  float m_current = 0.0f, m_start = 0.0f, m_low = 0.0f, m_high = 0.0f, m_duration = 0.0f, m_elapsed = 0.0f;
  bool m_finished = true;
};

// Holds a value for a while.
class CWaitFunction : public IBaseFunction {
 public:
  void init(float value, float duration);
  void update(float dt) override { m_countdown.subtract(dt); }
  void reset() override { m_countdown.remaining = m_countdown.duration; }
  bool isRunning() override { return m_countdown.isRunning(); }
  float getValue() override { return m_value; }
  void scaleDuration(float factor) override;

 private:
  float m_value = 0.0f;
  CCountdown m_countdown;
};

// Distance fallen under constant acceleration; stops one step before the limit would be passed.
class CFallingFunction : public IBaseFunction {
 public:
  void init(float limit, float acceleration);
  void update(float dt) override;
  void reset() override { m_time = 0.0f; }
  bool isRunning() override;
  float getValue() override { return m_value; }

 private:
  float m_limit = 0.0f, m_value = 0.0f, m_time = 0.0f, m_acceleration = 0.0f, m_lastStep = 0.0f;
};

// Maps the raw value of a sine function to the value given out; the plain one is the identity.
class CValueRepresentation {
 public:
  virtual float map(float x) { return x; }
  virtual ~CValueRepresentation() = default;
  virtual CValueRepresentation* clone() { return new CValueRepresentation(); }
};

// x * k + offset, with k drawn from 5 to 15 at construction (a clone draws its own k).
class CSin2Representator : public CValueRepresentation {
 public:
  explicit CSin2Representator(float offset);
  float map(float x) override { return x * m_k + m_offset; }
  CValueRepresentation* clone() override { return new CSin2Representator(m_offset); }
  float getFactor() const { return m_k; }

 private:
  float m_k;
  float m_offset;
};

// sin(a + (b - a) * elapsed / duration), sin(b) once the duration has passed.
class CSinusFunction : public IBaseFunction {
 public:
  CSinusFunction();
  ~CSinusFunction() override;
  CSinusFunction(const CSinusFunction&) = delete;
  CSinusFunction& operator=(const CSinusFunction&) = delete;

  void init(float a, float b, float duration);
  // Takes a clone of `representation` (null keeps the plain one).
  void setup(float a, float b, float duration, CValueRepresentation* representation);
  void update(float dt) override;
  void reset() override { init(m_a, m_b, m_duration); }
  bool isRunning() override { return m_elapsed < m_duration; }
  float getValue() override { return m_representation->map(m_raw); }
  CValueRepresentation* getRepresentation() const { return m_representation; }

 private:
  void computeRaw();

  float m_a = 0.0f, m_b = 0.0f, m_duration = 0.0f, m_elapsed = 0.0f, m_raw = 0.0f;
  CValueRepresentation* m_representation;
};

// Steps played in order; an ended step is replaced on the next update, which then goes whole to
// the next step.
class CComplexFunction {
 public:
  CComplexFunction() = default;
  virtual ~CComplexFunction();
  CComplexFunction(const CComplexFunction&) = delete;
  CComplexFunction& operator=(const CComplexFunction&) = delete;

  // Not owned.
  void addStep(IBaseFunction* function);
  // Created, initialised and owned.
  void addWait(float value, float duration);
  void addDecrement(float from, float to, float duration);
  void addSinus(float a, float b, float duration, CValueRepresentation* representation = nullptr);

  void update(float dt);
  float getValue();
  bool isRunning();
  void reset();
  void scaleDuration(float factor);

  uint32_t getCurrentIndex() const { return m_index; }

 private:
  IBaseFunction* m_current = nullptr;
  uint32_t m_index = 0;
  std::vector<IBaseFunction*> m_steps;
  std::vector<IBaseFunction*> m_owned;
};
