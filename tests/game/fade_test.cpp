// The screen fade: midpoint reporting, restarts, alpha and the pause floor.
#include <gtest/gtest.h>

#include "Game/fade.h"
#include "quenlor_meshnode.h"
#include "quenlor_timer.h"

namespace {

class FadeTest : public ::testing::Test {
 protected:
  // The timer is a shared singleton. Unpausing here keeps a pause test that fails early from
  // leaving later tests paused.
  void TearDown() override { Quenlor::CTimer::Instance().SetPaused(false); }
  CFadeValue fade;
};

TEST_F(FadeTest, FirstUpdateReportsTheMidpointOnceThenClears) {
  EXPECT_FLOAT_EQ(fade.getValue(), 0.51f);
  EXPECT_TRUE(fade.update(10.0f));
  EXPECT_FLOAT_EQ(fade.getValue(), 0.51f);  // snapped to 0.5, then 10 ms at speed 1
  EXPECT_FALSE(fade.update(10.0f));
  EXPECT_FALSE(fade.update(10.0f));
}

TEST_F(FadeTest, RestartMirrorsPastTheMidpointElseStartsAtZero) {
  struct Row {
    float before;
    float after;
  } rows[] = {{0.8f, 0.2f}, {0.3f, 0.0f}, {0.5f, 0.0f}, {1.0f, 0.0f}, {0.51f, 0.49f}};
  for (const Row& row : rows) {
    fade.setValue(row.before);
    // Above 0.5 the value mirrors to one minus itself, so 0.8 gives 0.2; at or below 0.5 it
    // restarts at zero.
    fade.restart();
    EXPECT_NEAR(fade.getValue(), row.after, 1e-6f) << row.before;
    EXPECT_FALSE(fade.isMidReached());
  }
}

TEST_F(FadeTest, RestartedFadeReportsTheMidpointOnceMore) {
  fade.update(10.0f);
  fade.setValue(0.8f);
  fade.restart();
  fade.setSpeed(1.0f);
  int reports = 0;
  // From 0.2, at 0.01 per 10 ms step, the value crosses 0.5 after about 30 steps and reaches 1
  // well inside 100, so there is exactly one report.
  for (int i = 0; i < 100; ++i) reports += fade.update(10.0f) ? 1 : 0;
  EXPECT_EQ(reports, 1);
}

TEST_F(FadeTest, AlphaFollowsTheDistanceFromTheMidpoint) {
  fade.update(10.0f);  // past the first midpoint
  struct Row {
    float value;  // before a 0-speed step
    int alpha;
  } rows[] = {{0.25f, 127}, {0.0f, 0}, {1.0f, 0}, {0.6f, 255}};  // 0.6 passes the midpoint: snapped to 0.5
  fade.setSpeed(0.0f);
  for (const Row& row : rows) {
    fade.setValue(row.value);
    fade.update(10.0f);
    EXPECT_EQ(fade.getAlpha(), row.alpha) << row.value;
  }
}

TEST_F(FadeTest, ZeroMillisecondsCountAsOneHundred) {
  fade.update(10.0f);
  fade.setValue(0.1f);
  // A zero step is taken as 100 ms, so at speed 1 the value gains 0.1.
  fade.update(0.0f);
  EXPECT_NEAR(fade.getValue(), 0.2f, 1e-6f);
}

TEST_F(FadeTest, ValueClampsToExactlyOne) {
  fade.setSpeed(3.0f);
  // At speed 3 each 100 ms step adds 0.3, so the value passes 1 within a few steps and must land
  // on exactly 1.0, not above it.
  for (int i = 0; i < 10; ++i) fade.update(100.0f);
  EXPECT_EQ(fade.getValue(), 1.0f);
  EXPECT_EQ(fade.getAlpha(), 0);
  EXPECT_FALSE(fade.update(100.0f));
  EXPECT_EQ(fade.getValue(), 1.0f);
}

TEST_F(FadeTest, PauseKeepsTheQuadDarkAndTheValueMoving) {
  Quenlor::CFadeMeshNode mesh(800, 600);
  fade.setFadeMesh(&mesh);
  fade.update(10.0f);
  fade.setValue(0.9f);
  Quenlor::CTimer::Instance().SetPaused(true);
  // While paused the value still moves by 0.01, but the alpha is held at 170 or more. The mesh
  // colour is that alpha in the top byte over black.
  fade.update(10.0f);
  EXPECT_NEAR(fade.getValue(), 0.91f, 1e-6f);
  EXPECT_GE(fade.getAlpha(), 170);
  EXPECT_EQ(mesh.GetColour(), static_cast<uint32_t>(fade.getAlpha()) << 24);
  EXPECT_LT(fade.getPauseLevel(), 1.0f);
  Quenlor::CTimer::Instance().SetPaused(false);
  fade.update(10.0f);
  EXPECT_LT(fade.getAlpha(), 170);  // running again: no floor
  EXPECT_EQ(mesh.GetColour() & 0x00FFFFFFu, 0u);
}

TEST_F(FadeTest, PauseLevelStaysWithinZeroAndOne) {
  Quenlor::CTimer::Instance().SetPaused(true);
  // Twenty paused 100 ms steps drive the pause level down to exactly 0, and twenty running ones
  // bring it back to exactly 1, so it clamps at both ends.
  for (int i = 0; i < 20; ++i) fade.update(100.0f);
  EXPECT_EQ(fade.getPauseLevel(), 0.0f);
  Quenlor::CTimer::Instance().SetPaused(false);
  for (int i = 0; i < 20; ++i) fade.update(100.0f);
  EXPECT_EQ(fade.getPauseLevel(), 1.0f);
}

}  // namespace
