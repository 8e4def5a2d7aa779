// A scripted swim: three species of five fish for 3,000 frames with a wandering cursor, an
// attraction point switched on and off and food dropped every 50 frames. Every frame every fish
// stays finite, inside the widened box (plus one step) and within its speed limit, and no food
// sinks through the floor. The flock of the world demo keeps coming back into view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

#include "fish_support.h"
#include "quenlor_random.h"

using namespace Quenlor;
using namespace worldtest;

namespace {

using ScriptedSwim = FishFixture;

// The script's own generator, so the fish's draws stay theirs, and a cursor wandering in and out
// of the board's 440 x 440 square with the attraction point switched on and off every 400 frames.
struct Wanderer {
  uint32_t state;
  CVector3 cursor{0, 0, 0};

  float next() {
    state = state * 1103515245u + 12345u;
    return static_cast<float>((state >> 8) & 0xFFFF) / 65535.0f;
  }
  void move(CGameServices& services, int frame) {
    cursor += CVector3((next() - 0.5f) * 60.0f, (next() - 0.5f) * 60.0f, 0.0f);
    cursor.x = std::fmax(-500.0f, std::fmin(500.0f, cursor.x));
    cursor.y = std::fmax(-350.0f, std::fmin(350.0f, cursor.y));
    services.cursorPosition = cursor;
    services.cursorOutsideField = std::fabs(cursor.x) > 220.0f || std::fabs(cursor.y) > 220.0f;
    services.attractionActive = (frame / 400) % 2 == 1;
    services.attractionPoint = services.attractionActive ? CVector3(next() * 200 - 100, -100, 0) : CVector3(0, -1000, 0);
  }
};

TEST_F(ScriptedSwim, ThreeThousandFrames) {
  g_heights.setPoints({{-500, -250, 0}, {-100, -280, 0}, {200, -240, 0}, {500, -260, 0}});
  SeedRandom(2024);
  fish().createSpecies(true, {5, 0, 5});
  fish().createFishes("percula.object", 5, false, 1.0f / 6.0f, true);
  ASSERT_EQ(fish().getBackgroundFish().size() + fish().getForegroundFish().size(), 15u);

  Wanderer script{12345};
  int eaten = 0;
  const float maxK = 0.2083333f / 0.2f;
  const float step = 150.0f * maxK * 0.05f;
  const double ms = 16.0;
  SetStep(ms);

  auto checkFish = [&](int frame) {
    for (const std::list<CFish*>* group : {&fish().getBackgroundFish(), &fish().getForegroundFish()})
      for (CFish* f : *group) {
        const CVector3& p = f->GetPosition();
        ASSERT_TRUE(Finite(p) && Finite(f->GetForward()) && Finite(f->GetSide()) && Finite(f->GetUp())) << frame;
        ASSERT_TRUE(std::isfinite(f->GetSpeed())) << frame;
        ASSERT_GE(p.x, -480.0f - step) << frame;
        ASSERT_LE(p.x, 480.0f + step) << frame;
        ASSERT_GE(p.y, -310.5f - step) << frame;
        ASSERT_LE(p.y, 350.3f + step) << frame;
        ASSERT_GE(p.z, -40.5f - step) << frame;
        ASSERT_LE(p.z, 1310.5f + step) << frame;
        ASSERT_LE(f->GetSpeed(), f->GetMaxSpeed() * 1.0001f) << frame;
        ASSERT_GE(f->GetSpeed(), 0.0f) << frame;
      }
  };

  for (int frame = 0; frame < 3000; ++frame) {
    script.move(services(), frame);
    if (frame % 50 == 0) food().dropFood(CVector3(script.next() * 400 - 200, script.next() * 400 - 200, 0));

    Frame();
    const size_t before = food().getPieces().size();
    CFrameEvent event;
    event.elapsed = ms;
    event.time = (frame + 1) * ms;
    handler.FrameStarted(event);
    eaten += static_cast<int>(before - food().getPieces().size());
    fish().processFish();
    food().update();
    food().forEachResting();
    fish().processFishInFog();
    food().forEachSinking();
    root->ProcessTree(CNode::PROCESS_ALL);
    renderLog->Clear();

    checkFish(frame);
    if (HasFatalFailure()) return;
    for (const auto& piece : food().getPieces())
      ASSERT_GE(piece.position.y + piece.restOffset,
                g_heights.getHeight(piece.position.x) - piece.sinkSpeed * ms / 1000.0 - 1e-3)
          << frame;
  }
  int changes = 0;
  for (const std::list<CFish*>* group : {&fish().getBackgroundFish(), &fish().getForegroundFish()})
    for (CFish* f : *group) changes += f->getWaypointChanges();
  std::cout << "Scripted swim: " << eaten << " pieces eaten, " << changes << " waypoint changes\n";
  EXPECT_GT(eaten, 0);
  EXPECT_GT(changes, 0);

  fish().removeAll();
  EXPECT_EQ(ChainChildren(), 0);
  for (int i = 0; i < 100; ++i) Step(ms);
  EXPECT_EQ(root->GetChildCount(), 0);
  EXPECT_EQ(log.CountContaining(LOG_ERROR, ""), 0) << log.Text();
}

// Fish that turn back at the edges keep coming back into the 800 x 600 view (x within 400, y
// within 300): the world demo's flock (two of each species, one of each in the fog) with a batch
// of followers, for 4,000 frames at 16 ms, first left alone, then with a cursor wandering in and
// out of the board and the attraction point switched on and off, so that fish rush and calm down
// again. No fish stays out of view for 15 s; a fish that cannot turn round stays out for good.
TEST_F(ScriptedSwim, EveryFishKeepsComingBackIntoView) {
  const double ms = 16.0;
  const int frames = 4000, longest = static_cast<int>(15000.0 / ms);
  SetStep(ms);
  for (bool scared : {false, true}) {
    SCOPED_TRACE(scared ? "cursor and attraction point" : "left alone");
    SeedRandom(scared ? 11 : 5);
    fish().createSpecies(true, std::vector<int>(CFishManager::SPECIES_COUNT, 2));
    fish().createSpecies(false, std::vector<int>(CFishManager::SPECIES_COUNT, 1));
    fish().createFishes("percula.object", 4, false, 1.0f / 6.0f, true);
    std::vector<CFish*> all(fish().getBackgroundFish().begin(), fish().getBackgroundFish().end());
    all.insert(all.end(), fish().getForegroundFish().begin(), fish().getForegroundFish().end());
    ASSERT_EQ(all.size(), 25u);

    Wanderer script{4242};
    std::vector<int> lastSeen(all.size(), 0), outOfView(all.size(), 0);
    for (int frame = 1; frame <= frames; ++frame) {
      if (scared) {
        script.move(services(), frame);
      }
      Step(ms);
      for (size_t i = 0; i < all.size(); ++i) {
        const CVector3& p = all[i]->GetPosition();
        if (std::fabs(p.x) <= 400.0f && std::fabs(p.y) <= 300.0f) lastSeen[i] = frame;
        outOfView[i] = std::max(outOfView[i], frame - lastSeen[i]);
      }
      renderLog->Clear();
    }
    for (size_t i = 0; i < all.size(); ++i)
      EXPECT_LE(outOfView[i], longest) << "fish " << i << " out of view for " << outOfView[i] * ms / 1000.0
                                       << " s, last at (" << all[i]->GetPosition().x << ", "
                                       << all[i]->GetPosition().y << ")";
    fish().removeAll();
    ResetServices();
  }
}

}  // namespace
