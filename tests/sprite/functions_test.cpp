/*
 * Drives value functions through fixed time steps and checks the value and running flag after each
 * step: ramps up and down, a wait, a falling curve, a sine arc with a random factor, a sequence of
 * steps, and a countdown. Steps works on any IBaseFunction by updating and then sampling, so no
 * sample shows the state before the first update. ExpectSamples compares values within 1e-4 and
 * running flags exactly, naming the failing step.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Sprites/countdown.h"
#include "Sprites/functions.h"
#include "quenlor_random.h"

namespace {

struct Sample {
  float value;
  bool running;
};

std::vector<Sample> Steps(IBaseFunction& f, float dt, int steps) {
  std::vector<Sample> out;
  for (int i = 0; i < steps; ++i) {
    f.update(dt);
    out.push_back({f.getValue(), f.isRunning()});
  }
  return out;
}

void ExpectSamples(const std::vector<Sample>& got, const std::vector<Sample>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].value, want[i].value, 1e-4) << "step " << i;
    EXPECT_EQ(got[i].running, want[i].running) << "step " << i;
  }
}

}  // namespace

TEST(ValueFunctions, RampsHoldsAndFalls) {
  CIncrementFunction up;
  up.init(0.0f, 1.0f, 0.5f);
  // init(0, 1, 0.5) moves 0.4 per 0.2 s step, i.e. the whole way in 0.5 s; the third step would
  // pass 1, so it holds at 1 and stops.
  ExpectSamples(Steps(up, 0.2f, 3), {{0.4f, true}, {0.8f, true}, {1.0f, false}});
  up.reset();
  EXPECT_FLOAT_EQ(up.getValue(), 0.0f);
  EXPECT_TRUE(up.isRunning());

  CIncrementFunction backwards;
  backwards.init(1.0f, 0.0f, 0.5f);
  // A ramp whose start lies above its end reaches the end value and stops on the very first step.
  ExpectSamples(Steps(backwards, 0.01f, 1), {{0.0f, false}});

  CDecrementFunction down;
  // Four 0.3 s steps overrun the 1 s: the third step, at 0.9 s, still runs, and the fourth lands
  // exactly on the low value.
  down.initValueRecord(0.0f, 1.0f, 1.0f);
  std::vector<Sample> d = Steps(down, 0.3f, 4);
  EXPECT_FLOAT_EQ(d.back().value, 0.0f);  // exactly low once the time is up
  EXPECT_FALSE(d.back().running);
  EXPECT_TRUE(d[2].running);

  CWaitFunction wait;
  wait.init(7.0f, 0.2f);
  // The 0.2 s wait ends on its second 0.1 s step, and its value stays 7 throughout.
  ExpectSamples(Steps(wait, 0.1f, 3), {{7.0f, true}, {7.0f, false}, {7.0f, false}});
  // Doubling makes the wait 0.4 s and running again, so it ends on the second 0.25 s step.
  wait.scaleDuration(2.0f);
  EXPECT_TRUE(wait.isRunning());
  ExpectSamples(Steps(wait, 0.25f, 2), {{7.0f, true}, {7.0f, false}});  // 0.4 s now

  CFallingFunction fall;
  fall.init(100.0f, 1300.0f);
  // The next step would reach 104, so the third step is the last one running.
  ExpectSamples(Steps(fall, 0.1f, 3), {{6.5f, true}, {26.0f, true}, {58.5f, false}});
}

TEST(ValueFunctions, SineArcWithRandomFactor) {
  // A fixed seed makes the random factor draws repeatable.
  Quenlor::SeedRandom(1);
  CSin2Representator representation(0.0f);
  const float k = representation.getFactor();
  EXPECT_GE(k, 5.0f);
  EXPECT_LE(k, 15.0f);

  CSinusFunction arc;
  // Over 0.2 s the arc runs from -3.1416 to 0, so halfway it gives sin(-π/2) × factor = -factor,
  // using the factor of the clone.
  arc.setup(-3.1416f, 0.0f, 0.2f, &representation);
  const float cloneK = static_cast<CSin2Representator*>(arc.getRepresentation())->getFactor();
  EXPECT_NE(cloneK, k);  // the clone draws its own factor
  EXPECT_NEAR(arc.getValue(), 0.0f, 1e-3);
  arc.update(0.1f);
  EXPECT_NEAR(arc.getValue(), -cloneK, 1e-3);
  arc.update(0.1f);
  EXPECT_NEAR(arc.getValue(), 0.0f, 1e-3);
  EXPECT_FALSE(arc.isRunning());
  arc.reset();
  EXPECT_TRUE(arc.isRunning());
}

TEST(ValueFunctions, ComplexPlaysStepsInTurn) {
  CComplexFunction f;
  f.addWait(3.0f, 0.2f);
  f.addSinus(0.0f, 1.5708f, 0.15f);
  std::vector<float> values;
  std::vector<uint32_t> index;
  for (int i = 0; i < 4; ++i) {
    f.update(0.1f);
    values.push_back(f.getValue());
    index.push_back(f.getCurrentIndex());
  }
  // The wait runs out in the second update; the third update moves on to the sine and gives it
  // the whole step.
  EXPECT_FLOAT_EQ(values[0], 3.0f);
  EXPECT_FLOAT_EQ(values[1], 3.0f);
  // The third update gives the sine all of its 0.1 s: sin(1.5708 × 0.1 / 0.15).
  EXPECT_NEAR(values[2], std::sin(1.5708f * 0.1f / 0.15f), 1e-5);
  EXPECT_EQ(index, (std::vector<uint32_t>{0, 0, 1, 1}));
  EXPECT_FALSE(f.isRunning());
  f.reset();
  EXPECT_TRUE(f.isRunning());
  EXPECT_EQ(f.getCurrentIndex(), 0u);
  // Reset returns to step 0, so the value is the wait's 3 again.
  EXPECT_FLOAT_EQ(f.getValue(), 3.0f);
}

TEST(Countdown, RunsUntilZeroAndNotForNaN) {
  CCountdown c;
  EXPECT_FALSE(c.isRunning());
  c.reset(0.5f);
  EXPECT_TRUE(c.isRunning());
  c.subtract(0.5f);
  EXPECT_FALSE(c.isRunning());
  // A NaN remaining counts as not running.
  c.remaining = std::nanf("");
  EXPECT_FALSE(c.isRunning());
}
