// The floor line and the fish food: drops, sinking, resting, fading, eating.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Sprites/sprite.h"
#include "fish_support.h"
#include "quenlor_random.h"

using namespace Quenlor;
using namespace worldtest;

namespace {

TEST(Heights, GetHeight) {
  CHeights h;
  struct Case {
    const char* name;
    std::vector<CVector3> points;
    float x;
    float expected;
  };
  // At or right of the first knot, the height is the line interpolated between knots, minus 5.
  // Left of it, it is the first knot's y with no offset. Past the last knot, it is the last y
  // minus 5. With no points, it is -300. For example, x = 50 lies midway between -180 and -260,
  // giving -220 - 5 = -225.
  const std::vector<CVector3> line = {{-100, -200, 0}, {0, -180, 0}, {100, -260, 0}};
  for (const Case& c : std::vector<Case>{
           {"inner knot", line, 0.0f, -185.0f},
           {"between knots", line, 50.0f, -225.0f},
           {"first knot", line, -100.0f, -205.0f},
           {"a hair left of the first knot", line, -100.001f, -200.0f},
           {"far left", line, -1000.0f, -200.0f},
           {"right of the last", line, 100.5f, -265.0f},
           {"last knot", line, 100.0f, -265.0f},
           {"one point, on it", {{10, -150, 0}}, 10.0f, -155.0f},
           {"one point, left", {{10, -150, 0}}, 9.0f, -150.0f},
           {"one point, right", {{10, -150, 0}}, 11.0f, -155.0f},
           {"no points", {}, 42.0f, -300.0f},
           {"two points at one x", {{0, -100, 0}, {0, -200, 0}, {50, -200, 0}}, 0.0f, -105.0f},
       }) {
    h.setPoints(c.points);
    EXPECT_EQ(h.getCount(), static_cast<int>(c.points.size())) << c.name;
    EXPECT_FLOAT_EQ(h.getHeight(c.x), c.expected) << c.name;
  }
  // Two knots at the same x, or an x that is NaN, must still give a number rather than NaN.
  h.setPoints({{0, -100, 0}, {0, -200, 0}});
  EXPECT_FALSE(std::isnan(h.getHeight(0.0f)));
  EXPECT_FALSE(std::isnan(h.getHeight(std::numeric_limits<float>::quiet_NaN()))) << "a NaN x still gives a height";
}

using Food = FishFixture;

TEST_F(Food, DropsNamesSpeedsAndOffsets) {
  std::vector<CVector3> observed;
  // The observer must be called exactly once per drop, 10000 times in all.
  food().setDropObserver([&](const CVector3& at) { observed.push_back(at); });
  SeedRandom(11);
  std::vector<int> perDrop(4, 0);
  std::vector<bool> names(8, false);
  const CVector3 at(100, 50, 5);
  // Each drop adds one to three pieces, each within ±30 of the drop on every axis, with sink speed
  // 60..66, rest offset 0..7 and a texture from food-01 to food-07. perDrop is indexed by how many
  // pieces the drop made.
  for (int i = 0; i < 10000; ++i) {
    const size_t before = food().getPieces().size();
    food().dropFood(at);
    const size_t made = food().getPieces().size() - before;
    ASSERT_GE(made, 1u);
    ASSERT_LE(made, 3u);
    ++perDrop[made];
    // New pieces are appended, so the last `made` entries belong to this drop.
    auto it = food().getPieces().end();
    for (size_t n = 0; n < made; ++n) {
      --it;
      const CFoodManager::CPiece& p = *it;
      for (float d : {p.position.x - at.x, p.position.y - at.y, p.position.z - at.z}) {
        ASSERT_GE(d, -30.0f);
        ASSERT_LE(d, 30.0f);
      }
      ASSERT_GE(p.sinkSpeed, 60.0f);
      ASSERT_LE(p.sinkSpeed, 66.0f);
      ASSERT_GE(p.restOffset, 0.0f);
      ASSERT_LE(p.restOffset, 7.0f);
      ASSERT_TRUE(p.alive);
      const std::string name = p.sprite->getTextureName();
      ASSERT_EQ(name.size(), std::string("food-01.dds").size()) << name;
      ASSERT_EQ(name.substr(0, 6), "food-0");
      const int n7 = name[6] - '0';
      ASSERT_GE(n7, 1);
      ASSERT_LE(n7, 7);
      names[n7] = true;
    }
    // Resetting every 100 drops keeps the list short.
    if (i % 100 == 99) food().reset();
  }
  EXPECT_EQ(observed.size(), 10000u);
  EXPECT_GT(perDrop[1], 3000);
  EXPECT_GT(perDrop[2], 3000);
  for (int n = 1; n <= 7; ++n) EXPECT_TRUE(names[n]) << n;
}

TEST_F(Food, SinksAtItsOwnSpeedUntilItRests) {
  // With the floor flat at -100 and 20 ms frames, a piece falls 0.02 × sinkSpeed per frame; at
  // sink speed 60 that is 1.2. It rests once its y plus its rest offset reaches the floor. 400
  // frames cover the roughly 200-unit drop even at the slowest speed.
  g_heights.setPoints({{-500, -100, 0}, {500, -100, 0}});
  food().dropFood(CVector3(0, 100, 0));
  SetStep(20);
  for (int frame = 0; frame < 400; ++frame) {
    Frame();
    std::vector<CFoodManager::CPiece> before;
    std::vector<float> ys;
    for (const auto& p : food().getPieces()) ys.push_back(p.position.y);
    food().update();
    size_t i = 0;
    for (const auto& p : food().getPieces()) {
      const float floor = g_heights.getHeight(p.position.x);
      if (ys[i] + p.restOffset <= floor) {
        EXPECT_FALSE(p.sinking);
        EXPECT_EQ(p.position.y, ys[i]);
      } else {
        EXPECT_TRUE(p.sinking);
        EXPECT_FLOAT_EQ(p.position.y, ys[i] - 0.02f * p.sinkSpeed);
      }
      // Never more than one frame's sinking below the floor.
      EXPECT_GE(p.position.y + p.restOffset, floor - 0.02f * p.sinkSpeed - 1e-3f);
      ++i;
    }
  }
  for (const auto& p : food().getPieces()) EXPECT_FALSE(p.sinking);
}

TEST_F(Food, MoreThanTenRestingFadeOneAtATime) {
  // Dropped onto the floor: everything rests at once.
  g_heights.setPoints({{-500, 1000, 0}, {500, 1000, 0}});
  while (food().getPieces().size() < 11) food().dropFood(CVector3(0, 0, 0));
  while (food().getPieces().size() > 11) food().reset(), food().dropFood(CVector3(0, 0, 0));
  ASSERT_EQ(food().getPieces().size(), 11u);
  // With the floor at 1000, above the drop point, all 11 pieces rest at once. One update of 100 ms
  // starts fading exactly one piece, the last in the list, down to alpha 0.9.
  SetStep(100);
  Frame();
  food().update();
  int fading = 0;
  for (const auto& p : food().getPieces()) fading += !p.alive;
  EXPECT_EQ(fading, 1);
  EXPECT_FALSE(food().getPieces().back().alive) << "the most recent resting piece";
  EXPECT_FLOAT_EQ(food().getPieces().back().sprite->getAlpha(), 0.9f);
  // Each update removes at most one piece, until ten remain and all of them are alive.
  for (int i = 0; i < 30; ++i) {
    Frame();
    const size_t before = food().getPieces().size();
    food().update();
    EXPECT_LE(before - food().getPieces().size(), 1u);
  }
  EXPECT_EQ(food().getPieces().size(), 10u);
  for (const auto& p : food().getPieces()) EXPECT_TRUE(p.alive);
}

TEST_F(Food, PausedFrameStillFades) {
  g_heights.setPoints({{-500, 1000, 0}, {500, 1000, 0}});
  while (food().getPieces().size() != 11) {
    if (food().getPieces().size() > 11) food().reset();
    food().dropFood(CVector3(0, 0, 0));
  }
  // Even with a zero step, an update lowers the fading piece's alpha, here to 0.99.
  SetStep(0);
  Frame();
  food().update();
  EXPECT_FLOAT_EQ(food().getPieces().back().sprite->getAlpha(), 0.99f);
}

TEST_F(Food, SinkingAndRestingAreDrawnInListOrder) {
  g_heights.setPoints({{-500, -100, 0}, {500, -100, 0}});
  // Pieces dropped below the floor rest from the first update, while the one dropped above it
  // keeps sinking.
  food().dropFood(CVector3(-200, -300, 0));  // below the floor: resting
  food().dropFood(CVector3(0, 200, 0));      // sinking
  food().dropFood(CVector3(200, -300, 0));   // resting
  SetStep(10);
  Frame();
  food().update();
  std::vector<std::string> sinking, resting;
  for (const auto& p : food().getPieces()) (p.sinking ? sinking : resting).push_back(p.sprite->getTextureName());
  renderLog->Clear();
  // forEachSinking and forEachResting each draw only their own group, in list order.
  food().forEachSinking();
  std::vector<std::string> drawn;
  for (const auto& e : renderLog->Entries()) drawn.push_back(e.name);
  EXPECT_EQ(drawn, sinking);
  renderLog->Clear();
  food().forEachResting();
  drawn.clear();
  for (const auto& e : renderLog->Entries()) drawn.push_back(e.name);
  EXPECT_EQ(drawn, resting);
  // Each at its own position.
  auto entry = renderLog->Entries().begin();
  for (const auto& p : food().getPieces()) {
    if (p.sinking) continue;
    EXPECT_NEAR(entry->translation.x, p.position.x, 4.5f);  // the quad's placement moves it by half its size
    ++entry;
  }
  EXPECT_FALSE(sinking.empty());
  EXPECT_FALSE(resting.empty());
}

TEST_F(Food, EatNearest) {
  CVector3 target(1, 2, 3);
  // With no pieces the call returns false and leaves the target untouched.
  EXPECT_FALSE(food().eatNearest(CVector3(), target));
  EXPECT_EQ(target, CVector3(1, 2, 3)) << "no pieces: the target stays";

  food().dropFood(CVector3(0, 0, 0));
  food().dropFood(CVector3(500, 300, 0));
  auto nearestTo = [&](const CVector3& from) {
    CVector3 best;
    float distance = 1e30f;
    for (const auto& p : food().getPieces())
      if ((p.position - from).LengthSquared() < distance) distance = (p.position - from).LengthSquared(), best = p.position;
    return best;
  };
  // Far in x: the nearest piece itself.
  const CVector3 from(800, 300, 0);
  const CVector3 nearest = nearestTo(from);
  EXPECT_FALSE(food().eatNearest(from, target));
  EXPECT_EQ(target, nearest);
  // Within 100 in x: straight down.
  const CVector3 above(nearest.x - 60, nearest.y + 100, 0);
  const CVector3 nearestAbove = nearestTo(above);
  EXPECT_FALSE(food().eatNearest(above, target));
  // Within 100 in x, the target keeps the piece's x and z but drops to y = -500. Here the offset
  // is 60 in x.
  EXPECT_EQ(target, CVector3(nearestAbove.x, -500.0f, nearestAbove.z));
  std::vector<CVector3> at = {nearest};
  // Within 30: eaten.
  const size_t count = food().getPieces().size();
  // Within 30 of a piece, the piece is eaten: the call returns true and one piece is removed.
  EXPECT_TRUE(food().eatNearest(at.back() + CVector3(0, 29, 0), target));
  EXPECT_EQ(food().getPieces().size(), count - 1);
}

// A fish whose mouth is on a piece eats it and waits 2 s; food farther off draws it.
TEST_F(Food, FishEatsAndCoolsDown) {
  // The mouth lies 20 behind the position along the forward axis (see `mouth` below). Placing a
  // fish that faces +x at 20 past the piece puts its mouth on the piece, so it eats it and the
  // cooldown is set to 2 s.
  food().dropFood(CVector3(100, 100, 0));
  const CVector3 piece = food().getPieces().front().position;
  const size_t count = food().getPieces().size();
  CFish f(nullptr, 1.0f);
  f.RegenerateLocalSpace(CVector3(1, 0, 0));
  f.SetPosition(piece + CVector3(20, 0, 0));
  CFrameEvent event;
  event.elapsed = 16;
  f.steer(event);
  EXPECT_EQ(food().getPieces().size(), count - 1);
  EXPECT_EQ(f.getFoodCooldown(), 2.0f);
  // Cooling down, it leaves the next piece alone.
  if (!food().getPieces().empty()) {
    const CVector3 next = food().getPieces().front().position;
    // The mouth now sits on the next piece, but the running cooldown keeps the fish from eating
    // it.
    f.SetPosition(next + f.GetForward() * 20.0f);
    f.steer(event);
    EXPECT_EQ(food().getPieces().size(), count - 1);
  }
  // Food farther off becomes the target: 40 seek(piece), straight down when within 100 in x.
  for (float dx : {300.0f, 60.0f}) {
    food().reset();
    food().dropFood(CVector3(0, 0, 0));
    CVector3 piece(0, 0, 0);
    for (const auto& p : food().getPieces()) piece = p.position;  // the nearest is the only or the closer
    CFish h(nullptr, 1.0f);
    h.RegenerateLocalSpace(CVector3(1, 0, 0));
    // The fish is placed so its mouth is dx from the piece in x. At dx = 300 it seeks the piece
    // itself; at dx = 60, which is within 100, the target drops to y = -500. In both cases the
    // force's x and y equal 40 × seek.
    h.SetPosition(CVector3(piece.x + dx + 20.0f, 250.0f, 0));
    h.setWaypointIndex(0);
    CVector3 target = h.getWaypoint(0);
    const CVector3 mouth = h.GetPosition() - h.GetForward() * 20.0f;
    ASSERT_FALSE(food().eatNearest(mouth, target));
    const CVector3 seek = (target - h.GetPosition()) * h.GetMaxSpeed() - h.GetVelocity();
    SeedRandom(5);
    const CVector3 force = h.computeSteering(0.016f);
    EXPECT_NEAR(force.x, seek.x * 40.0f, std::fabs(seek.x) * 1e-4f + 1e-2f) << dx;
    EXPECT_NEAR(force.y, seek.y * 40.0f, std::fabs(seek.y) * 1e-4f + 1e-2f) << dx;
    if (dx < 100.0f) {
      EXPECT_EQ(target.y, -500.0f);
    }
  }

  // The no-food flag keeps it away.
  CFish g(nullptr, 1.0f);
  // With the no-food flag set, a mouth placed on a piece leaves the list unchanged.
  g.setNoFood(true);
  food().dropFood(CVector3(-100, 0, 0));
  const size_t before = food().getPieces().size();
  g.SetPosition(food().getPieces().back().position + g.GetForward() * 20.0f);
  g.steer(event);
  EXPECT_EQ(food().getPieces().size(), before);
}

}  // namespace
