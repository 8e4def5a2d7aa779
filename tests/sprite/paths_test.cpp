#include <gtest/gtest.h>

#include <cmath>

#include "Services/services.h"
#include "Sprites/paths.h"
#include "quenlor_random.h"

using Quenlor::CVector3;

TEST(Paths, StraightMoveSnapsOntoItsTarget) {
  CMovePointToPointPath still(CVector3(5, 5, 0), CVector3(5, 5, 0));
  EXPECT_TRUE(still.isFinished());

  CMovePointToPointPath move(CVector3(0, 0, 0), CVector3(55, 0, 0));
  CVector3 at;
  EXPECT_TRUE(move.update(100.0f, 175.0f, CVector3()));  // 17.5 units (approximately normalised)
  move.getPosition(at);
  EXPECT_NEAR(at.x, 17.5f, 17.5f * 0.01f);
  EXPECT_TRUE(move.update(100.0f, 175.0f, CVector3()));
  EXPECT_TRUE(move.update(100.0f, 175.0f, CVector3()));
  EXPECT_FALSE(move.update(100.0f, 175.0f, CVector3()));  // would pass 55: lands exactly on it
  move.getPosition(at);
  EXPECT_EQ(at, CVector3(55, 0, 0));
  EXPECT_TRUE(move.isFinished());
}

TEST(Paths, FallWaitsThenAcceleratesThenLands) {
  CGameServices::getSingleton().smoothFalling = false;
  Quenlor::SeedRandom(7);
  const CVector3 from(10, 200, 0), to(10, 100, 0);
  CFallingPath fall(from, to);
  EXPECT_FALSE(fall.isFinished());
  CVector3 at;
  int step = 0;
  bool landed = false;
  // 0.2 s at the start point.
  for (; step < 20; ++step) {
    fall.update(10.0f, 0.0f, CVector3());
    fall.getPosition(at);
    ASSERT_FLOAT_EQ(at.y, 200.0f) << step;
  }
  // Then y = from.y - 650 t^2 while the fall runs (the step that ends the wait goes to the fall).
  float t = 0.0f;
  for (; step < 200 && !landed; ++step) {
    landed = !fall.update(10.0f, 0.0f, CVector3());
    fall.getPosition(at);
    t += 0.01f;
    if (200.0f - at.y < 90.0f) {
      ASSERT_NEAR(at.y, 200.0f - 650.0f * t * t, 0.05f) << "t " << t;
    }
    ASSERT_EQ(at.x, 10.0f);
  }
  EXPECT_TRUE(landed);
  EXPECT_TRUE(fall.isFinished());
  EXPECT_NEAR(at.y, 100.0f, 0.001f);
  // About 0.2 s start, sqrt(100 / 650) = 0.39 s fall, 0.15 s landing.
  EXPECT_NEAR(step, 20 + 39 + 15, 3);
}

TEST(Paths, SmoothFallFirstRisesByUpToK) {
  CGameServices::getSingleton().smoothFalling = true;
  Quenlor::SeedRandom(3);
  CFallingPath fall(CVector3(0, 0, 0), CVector3(0, -55, 0));
  float highest = 0.0f;
  CVector3 at;
  for (int i = 0; i < 20; ++i) {
    fall.update(10.0f, 0.0f, CVector3());
    fall.getPosition(at);
    highest = std::max(highest, at.y);
  }
  EXPECT_GT(highest, 4.9f);
  EXPECT_LE(highest, 15.0f);
  CGameServices::getSingleton().smoothFalling = false;
}

TEST(Paths, ShakingCirclesTheOriginPointThenReturns) {
  CGameServices::getSingleton().fieldOrigin = CVector3(0, 0, 0);
  const CVector3 item(100, 0, 0);  // the origin point lies 100 units to the item's left
  // Starting on its end point, it still sets off on the first update.
  CShakingPath shake(CVector3(0, 0, 0), CVector3(0, 0, 0));
  CVector3 at, before;
  int frames = 0, circling = 0;
  const CVector3 centre(-100, 0, 4);
  while (frames < 2000) {
    shake.getPosition(before);
    bool moving = shake.update(10.0f, 200.0f, item);
    shake.getPosition(at);
    // A rotation keeps the distance to the centre; every other step changes it.
    if (std::fabs((centre - at).Length() - (centre - before).Length()) < 0.01f && (centre - at).Length() <= 30.0f)
      ++circling;
    ++frames;
    if (!moving) break;
  }
  EXPECT_TRUE(shake.isFinished());
  shake.getPosition(at);
  EXPECT_EQ(at, CVector3(0, 0, 0));
  // A little over 3 s of 10 ms rotation steps, plus the still frame that turns back.
  EXPECT_GE(circling, 300);
  EXPECT_LE(circling, 303);
}
