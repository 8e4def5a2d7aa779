// The rolling digits: how a wheel rolls to its target, the digits a counter gives its wheels, and
// the part of the strip a wheel's quad shows.
#include <gtest/gtest.h>

#include <vector>

#include "Gui/digitcounter.h"
#include "Sprites/sprite.h"
#include "frontend_fixture.h"

using Quenlor::CVector3;

namespace {

class DigitCounterTest : public testsupport::FrontendFixture {
 protected:
  void WriteDataSet() override {
    FrontendFixture::WriteDataSet();
    WritePng("strip.png", 16, 200, 0xFFFFFFFFu);
  }
  // Frames of the wheel until it stands at its target; the whole digits passed on the way.
  std::vector<int> RollToTarget(CDigitWheel& wheel, int limit = 200) {
    std::vector<int> passed;
    for (int i = 0; i < limit; ++i) {
      Frame();
      const int before = static_cast<int>(wheel.getPosition()) % 10;
      wheel.update();
      const int after = static_cast<int>(wheel.getPosition()) % 10;
      if (after != before) passed.push_back(after);
      if (static_cast<float>(wheel.getTarget()) == wheel.getPosition() - static_cast<int>(wheel.getPosition() / 10) * 10.0f)
        break;
    }
    return passed;
  }
};

TEST_F(DigitCounterTest, WheelRollsUpwardsToItsTarget) {
  struct Case {
    double stepMs;
    float from;
    int target;
    std::vector<int> passed;
    float end;
  };
  const Case cases[] = {
      // Through 9 -> 0, then placed on 3: within one turn of the strip, which is drawn clamped.
      {16.0, 7.0f, 3, {8, 9, 0, 1, 2, 3}, 3.0f},
      {100.0, 7.0f, 3, {8, 9, 0, 1, 2, 3}, 3.0f},
      {16.0, 7.0f, 0, {8, 9, 0}, 0.0f},  // passing 10 resets to 0
      {16.0, 2.0f, 5, {3, 4, 5}, 5.0f},
      {0.0, 2.0f, 3, {3}, 3.0f},  // a zero frame still steps a tenth of a digit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stepMs << " ms, " << c.from << " -> " << c.target);
    SetStep(c.stepMs);
    CDigitWheel wheel("strip.png", 0xFFFFFFFFu);
    wheel.setPosition(c.from);
    wheel.setTarget(c.target);
    EXPECT_EQ(RollToTarget(wheel), c.passed);
    EXPECT_FLOAT_EQ(wheel.getPosition(), c.end);
  }
}

TEST_F(DigitCounterTest, ZeroFrameStepsOneTenth) {
  SetStep(0.0);
  CDigitWheel wheel("strip.png", 0xFFFFFFFFu);
  wheel.setTarget(4);
  Frame();
  wheel.update();
  EXPECT_FLOAT_EQ(wheel.getPosition(), 0.1f);
  // At its target and not forced, the wheel stands.
  wheel.setTarget(0);
  wheel.setPosition(0.0f);
  wheel.update();
  EXPECT_FLOAT_EQ(wheel.getPosition(), 0.0f);
}

TEST_F(DigitCounterTest, ValueSplitsIntoWheelsRightToLeft) {
  struct Case {
    int digits;
    int value;
    std::vector<int> shown;
  };
  const Case cases[] = {
      {6, 1234567, {2, 3, 4, 5, 6, 7}},  // the seventh digit is dropped
      {6, 42, {0, 0, 0, 0, 4, 2}},
      {1, 3, {3}},
      {10, 2147483647, {2, 1, 4, 7, 4, 8, 3, 6, 4, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    CDigitCounter counter("strip.png", c.digits, CVector3(278.0f, 158.0f, 0.0f), 0xFFFFFFFFu, 20);
    counter.setValue(c.value, false);  // without roll the wheels jump
    std::vector<int> shown, targets;
    for (int i = 0; i < c.digits; ++i) {
      shown.push_back(static_cast<int>(counter.getWheel(static_cast<size_t>(i))->getPosition()));
      targets.push_back(counter.getWheel(static_cast<size_t>(i))->getTarget());
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(targets, c.shown);
    EXPECT_EQ(counter.getValue(), c.value);
  }
}

TEST_F(DigitCounterTest, RollingValueMovesWheelsOnlyWhenUpdated) {
  CDigitCounter counter("strip.png", 2, CVector3(0.0f, 0.0f, 0.0f), 0xFFFFFFFFu, 20);
  counter.setValue(35);
  EXPECT_FLOAT_EQ(counter.getWheel(0)->getPosition(), 0.0f);
  EXPECT_EQ(counter.getWheel(0)->getTarget(), 3);
  for (int i = 0; i < 100; ++i) {
    Frame();
    counter.update();
  }
  EXPECT_FLOAT_EQ(counter.getWheel(0)->getPosition(), 3.0f);
  EXPECT_FLOAT_EQ(counter.getWheel(1)->getPosition(), 5.0f);
}

TEST_F(DigitCounterTest, WheelsStandAtTheirSpacing) {
  CDigitCounter spaced("strip.png", 3, CVector3(278.5f, 158.0f, 1.0f), 0xFFFFFFFFu, 20);
  EXPECT_EQ(spaced.getWheelPosition(0), CVector3(278.0f, 158.0f, 1.0f));
  EXPECT_EQ(spaced.getWheelPosition(2), CVector3(318.0f, 158.0f, 1.0f));
  // Below 0: the strip's width.
  CDigitCounter strip("strip.png", 2, CVector3(348.0f, 63.0f, 0.0f), 0xFFFFFFFFu, -1);
  EXPECT_EQ(strip.getWheelPosition(1), CVector3(364.0f, 63.0f, 0.0f));
}

TEST_F(DigitCounterTest, QuadShowsOneDigitOfTheStrip) {
  CDigitWheel wheel("strip.png", 0xFF102030u);
  struct Case {
    float position;
    float vBottom, vTop;
  };
  // A position past one turn shows its digit from within the strip: the strip is drawn clamped,
  // so a rectangle outside it would show no digit at all.
  const Case cases[] = {{0.0f, 1.0f, 0.9f}, {3.0f, 0.7f, 0.6f}, {9.0f, 0.1f, 0.0f}, {12.0f, 0.8f, 0.7f}};
  for (const Case& c : cases) {
    wheel.setPosition(c.position);
    wheel.setTarget(static_cast<int>(c.position) % 10);
    wheel.update(true);
    const float* rect = wheel.getTextureRect();
    EXPECT_FLOAT_EQ(rect[0], 0.0f);
    EXPECT_FLOAT_EQ(rect[1], 1.0f);
    EXPECT_NEAR(rect[2], c.vBottom, 1e-6f) << c.position;
    EXPECT_NEAR(rect[3], c.vTop, 1e-6f) << c.position;
  }
  EXPECT_EQ(wheel.getSprite()->getQuadWidth(), 16.0f);
  EXPECT_EQ(wheel.getSprite()->getQuadHeight(), 20.0f);
}

}  // namespace
