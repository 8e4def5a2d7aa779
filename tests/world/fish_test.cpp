// Fish: creation from models, the per-frame steering, waypoints, drawing in fog, and the fish's
// lifetimes against the steering handler, the neighbour database and the scene root.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "fish_support.h"
#include "math_compare.h"
#include "platform/fx_format.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_random.h"

using namespace Quenlor;
using namespace worldtest;
using testsupport::VectorNear;

namespace {

using FishCreation = FishFixture;

// createSpecies takes one fish count per species index, so a zero count makes no fish of that
// species. Six fish result (1 + 2 + 3), all in the background list, and nothing is logged at error
// level.
TEST_F(FishCreation, CountsPerSpeciesAndTooLongLists) {
  fish().createSpecies(true, {1, 2, 0, 3});
  std::map<std::string, int> perModel;
  // The chain root's first child is the model instance, named after the model's root node.
  // FishRecord names that node after the file, so the map keys come out as the species model file
  // names.
  for (CFish* f : fish().getBackgroundFish()) ++perModel[f->getChainRoot()->GetChild(0)->GetName()];
  EXPECT_EQ(perModel, (std::map<std::string, int>{{"emperiorangel.object", 1}, {"buterfly.object", 2}, {"picasso.object", 3}}));
  EXPECT_TRUE(fish().getForegroundFish().empty());
  // Each created fish appears once among the steering handler's vehicles and once as a token in
  // the proximity database, which makes six of each.
  EXPECT_EQ(handler.GetVehicles().size(), 6u);
  EXPECT_EQ(fish().getProximity()->GetTokenCount(), 6);
  EXPECT_EQ(log.CountContaining(LOG_ERROR, ""), 0) << log.Text();

  // Nine entries: the seven species, the rest ignored with one error line.
  fish().removeAll();
  // Nine counts against seven species: only seven fish are made, and the surplus entries produce a
  // single error line rather than one per extra entry.
  fish().createSpecies(false, {1, 1, 1, 1, 1, 1, 1, 1, 1});
  EXPECT_EQ(fish().getForegroundFish().size(), 7u);
  EXPECT_EQ(log.CountContaining(LOG_ERROR, ""), 1) << log.Text();
  // The expected size factor divides the species scale by 0.2, here (1/6) / 0.2 ≈ 0.833. This is
  // the same k = s / 0.2 that scales the chain speed in the next test.
  EXPECT_FLOAT_EQ(fish().getForegroundFish().back()->getSizeFactor(), (1.0f / 6.0f) / 0.2f);
}

// With s = 0.5, k = 0.5 / 0.2 = 2.5, so the chain root's expected speed is 2.5 × 25 = 62.5. Its
// link length stays at 40 whatever the scale.
TEST_F(FishCreation, ChainRootInstanceAndBodyLinks) {
  const float s = 0.5f;
  std::vector<CFish*> made = fish().createFishes("fish.object", 1, false, s, false);
  ASSERT_EQ(made.size(), 1u);
  CFish* f = made[0];
  const float k = s / 0.2f;
  EXPECT_FALSE(f->isBackground());
  EXPECT_EQ(fish().getForegroundFish().front(), f);
  CChainNode* chainRoot = f->getChainRoot();
  ASSERT_NE(chainRoot, nullptr);
  EXPECT_STREQ(chainRoot->GetName(), "ChainRoot");
  EXPECT_EQ(chainRoot->GetLeader(), nullptr);
  EXPECT_EQ(chainRoot->GetLinkLength(), 40.0f);
  EXPECT_FLOAT_EQ(chainRoot->GetSpeed(), k * 25.0f);
  ASSERT_EQ(chainRoot->GetChildCount(), 1);
  CNode* instance = chainRoot->GetChild(0);
  EXPECT_STREQ(instance->GetName(), "fish");
  // The instance carries the scale s on its diagonal and keeps 1 in the homogeneous corner.
  EXPECT_FLOAT_EQ(instance->GetLocalMatrix().m[0][0], s);
  EXPECT_FLOAT_EQ(instance->GetLocalMatrix().m[3][3], 1.0f);
  CNode* fin = instance->FindChild("Fin");
  ASSERT_NE(fin, nullptr);
  ASSERT_NE(fin->GetController(), nullptr);
  EXPECT_TRUE(fin->GetController()->IsPlaying());
  EXPECT_TRUE(fin->GetController()->IsLooping());
  EXPECT_EQ(fin->GetController()->GetSpeed(), 2.0f);
  // The segments left the instance (the last one was only measured).
  for (const char* segment : {"Fish001", "Fish002", "Fish003", "Fish004"}) EXPECT_EQ(instance->FindChild(segment), nullptr);

  // The body links hang directly under the scene root, not under the fish. Their lengths are 0.1
  // for the first, then the gaps between the segments in FishRecord (12, 14 and 16) scaled by s,
  // giving 6, 7 and 8.
  ASSERT_EQ(ChainChildren(), 4);
  const float lengths[] = {0.1f, 12.0f * s, 14.0f * s, 16.0f * s};
  CChainNode* previous = chainRoot;
  for (int n = 0; n < 4; ++n) {
    // This relies on the four links being the scene root's first four children, in chain order.
    auto* link = dynamic_cast<CChainNode*>(root->GetChild(n));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetLeader(), previous) << n;
    EXPECT_NEAR(link->GetLinkLength(), lengths[n], 1e-4f) << n;
    EXPECT_EQ(link->GetSpeed(), 0.0f);
    // Link 0 holds no segment. Link n holds segment Fish00n, translated along x by that link's
    // length.
    if (n == 0) {
      EXPECT_EQ(link->GetChildCount(), 0);
    } else {
      ASSERT_EQ(link->GetChildCount(), 1) << n;
      CNode* segment = link->GetChild(0);
      EXPECT_EQ(std::string(segment->GetName()), "Fish00" + std::to_string(n));
      // The x translation carries the link length to the next segment.
      EXPECT_NEAR(segment->GetLocalMatrix().m[3][0], lengths[n], 1e-4f);
      EXPECT_FLOAT_EQ(segment->GetLocalMatrix().m[0][0], s);
      // Only Fish001 has a swim track in FishRecord. When a segment has a controller on its link,
      // the test expects it to be disabled.
      if (segment->GetController()) {
        EXPECT_FALSE(segment->GetController()->IsEnabled());
      }
    }
    previous = link;
  }
  EXPECT_EQ(f->getChainLinks().size(), 4u);
}

// With the follower flag set, every fish in the batch is a follower. The first one has no leader,
// and all the others follow that first fish.
TEST_F(FishCreation, FollowersFollowTheBatchsFirstFish) {
  std::vector<CFish*> made = fish().createFishes("fish.object", 3, true, 0.2f, true);
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(made[0]->getLeader(), nullptr);
  for (CFish* f : made) EXPECT_TRUE(f->isFollower());
  EXPECT_EQ(made[1]->getLeader(), made[0]);
  EXPECT_EQ(made[2]->getLeader(), made[0]);
  for (CFish* f : made) {
    // Start positions fall in x ∈ [-300, 0] and y ∈ [-100, 200], matching the formulas checked in
    // StartValuesFromTheRandomSource.
    EXPECT_GE(f->GetPosition().x, -300.0f);
    EXPECT_LE(f->GetPosition().x, 0.0f);
    EXPECT_GE(f->GetPosition().y, -100.0f);
    EXPECT_LE(f->GetPosition().y, 200.0f);
    // Facing the current waypoint, leaning into the depth (z = 0.2 per unit toward it).
    const CVector3 to = (f->getWaypoint(f->getWaypointIndex()) - f->GetPosition()).Normalized();
    EXPECT_TRUE(VectorNear(f->GetForward(), (to + CVector3(0, 0, 0.2f)).Normalized(), 0.02f));
    EXPECT_GT(f->GetForward().z, 0.15f);
  }
  // The leader goes: its followers swim on their own.
  fish().removeFish(made[0]);
  // Removing a leader clears the leader pointer of each of its followers.
  EXPECT_EQ(made[1]->getLeader(), nullptr);
  EXPECT_EQ(made[2]->getLeader(), nullptr);
}

TEST_F(FishCreation, StartValuesFromTheRandomSource) {
  // The same seed is set twice so that the five draws taken here predict the constructor's own
  // draws, in this order: x, y, waypoint index, phase and mode timer.
  SeedRandom(77);
  const int r[5] = {Random(), Random(), Random(), Random(), Random()};
  SeedRandom(77);
  CFish::Database db;
  CFish f(&db, 1.5f);
  // The limits scale with k = 1.5: max speed 60 × 1.5 = 90 and max force 500 × 1.5 = 750. Radius,
  // mass and start speed do not scale.
  EXPECT_FLOAT_EQ(f.GetMaxSpeed(), 90.0f);
  EXPECT_FLOAT_EQ(f.GetMaxForce(), 750.0f);
  EXPECT_EQ(f.GetRadius(), 50.0f);
  EXPECT_EQ(f.GetMass(), 3.0f);
  EXPECT_EQ(f.GetSpeed(), 20.0f);
  EXPECT_FLOAT_EQ(f.GetPosition().x, static_cast<float>(r[0] / 32767.0 * 300.0 - 300.0));
  EXPECT_FLOAT_EQ(f.GetPosition().y, static_cast<float>(r[1] / 32767.0 * 300.0 - 100.0));
  EXPECT_EQ(f.GetPosition().z, 0.0f);
  EXPECT_EQ(f.getWaypointIndex(), r[2] % 6);
  EXPECT_FLOAT_EQ(f.getPhase(), static_cast<float>(r[3] / 32767.0 * 5.0));
  // 5 + r % 5 gives a whole number of seconds from 5 to 9.
  EXPECT_EQ(f.getModeTimer(), static_cast<float>(5 + r[4] % 5));
  EXPECT_EQ(f.getFoodCooldown(), 0.0f);
  // Toward its waypoint, leaning into the depth.
  const CVector3 to = (f.getWaypoint(f.getWaypointIndex()) - f.GetPosition()).Normalized();
  EXPECT_TRUE(VectorNear(f.GetForward(), (to + CVector3(0, 0, 0.2f)).Normalized(), 0.02f));
  // Even indices lie at x = 400 and odd ones at x = -400, so changing side means changing parity.
  // The pairs sit at heights 0, 200 and -50.
  const CVector3 waypoints[6] = {{400, 0, 0}, {-400, 0, 0}, {400, 200, 0}, {-400, 200, 0}, {400, -50, 0}, {-400, -50, 0}};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(f.getWaypoint(i), waypoints[i]);
  // The constructor registers one token in the database it is given, using the fish's radius.
  EXPECT_EQ(db.GetTokenCount(), 1);
  EXPECT_EQ(f.getToken()->GetRadius(), 50.0f);
}

TEST_F(FishCreation, MissingModelOrSegments) {
  // A model that fails to load yields no fish, one warning line and no steering vehicles.
  EXPECT_TRUE(fish().createFishes("absent.object", 3, true, 0.2f, false).empty());
  EXPECT_EQ(log.CountContaining(LOG_WARN, "Fish model [absent.object] did not load"), 1) << log.Text();
  EXPECT_TRUE(handler.GetVehicles().empty());

  // No segments: a fish without a body chain.
  std::vector<CFish*> made = fish().createFishes("plain.object", 2, true, 0.2f, false);
  EXPECT_EQ(made.size(), 2u);
  EXPECT_EQ(ChainChildren(), 0);
  for (int i = 0; i < 20; ++i) Step(16);
  for (CFish* f : made) EXPECT_TRUE(Finite(f->GetPosition()));
}

// ---------------------------------------------------------------------------------------------

// Records the braking calls.
class ProbeFish : public CFish {
 public:
  using CFish::CFish;
  // Each braking rate is recorded before it is passed on to CFish. The Situations test compares
  // these rates per case.
  void ApplyBrakingForce(float rate, const float& dt) override {
    brakes.push_back(rate);
    CFish::ApplyBrakingForce(rate, dt);
  }
  std::vector<float> brakes;
};

class FishSteer : public FishFixture {
 protected:
  // A fish of k = 1 at `at`, facing +x, heading for waypoint `index`, far from every cursor.
  std::unique_ptr<ProbeFish> Make(const CVector3& at, int index = 0, float k = 1.0f) {
    // The fish is built without a neighbour database. The mode timer of 100 s keeps the mode from
    // switching during a test.
    std::unique_ptr<ProbeFish> f(new ProbeFish(nullptr, k));
    f->SetPosition(at);
    f->RegenerateLocalSpace(CVector3(1, 0, 0));
    f->setWaypointIndex(index);
    f->setModeTimer(100.0f);
    return f;
  }
  static CFrameEvent Event(double ms) {
    CFrameEvent e;
    e.elapsed = ms;
    e.time = 1000.0;
    return e;
  }
  // These mirror the steering terms. The desired velocity is the raw, unnormalised offset times
  // the max speed, minus the current velocity; Flee reverses the offset.
  static CVector3 Seek(CFish& f, const CVector3& x) { return (x - f.GetPosition()) * f.GetMaxSpeed() - f.GetVelocity(); }
  static CVector3 Flee(CFish& f, const CVector3& x) { return (f.GetPosition() - x) * f.GetMaxSpeed() - f.GetVelocity(); }
};

// Motion steps are capped at 50 ms. With equal seeds, a 100 ms frame moves the fish exactly as a
// 50 ms frame does, and the mode timer drops by only 0.05 s. The food cooldown, by contrast,
// drains by the full 0.1 s.
TEST_F(FishSteer, LongFramesSteerAsFiftyMilliseconds) {
  auto a = Make(CVector3(0, 0, 0)), b = Make(CVector3(0, 0, 0));
  SeedRandom(3);
  a->steer(Event(100));
  SeedRandom(3);
  b->steer(Event(50));
  EXPECT_EQ(a->GetPosition(), b->GetPosition());
  EXPECT_EQ(a->GetSpeed(), b->GetSpeed());
  EXPECT_FLOAT_EQ(a->getFoodCooldown(), -0.1f);  // the cooldown runs on the real time
  EXPECT_FLOAT_EQ(b->getFoodCooldown(), -0.05f);
  EXPECT_FLOAT_EQ(a->getAnimatedTime(), 1.0f + a->getPhase());
  EXPECT_FLOAT_EQ(a->getModeTimer(), 100.0f - 0.05f);
}

// Each case sets the shared services and checks computeSteering's force, mode and waypoint on one
// fish. A second, identical fish then runs a whole steer to check braking and the speed and force
// limits.
TEST_F(FishSteer, Situations) {
  struct Case {
    const char* name;
    CVector3 at;
    int index;
    CVector3 cursor;
    bool outside;
    bool attraction;
    CVector3 attractionPoint;
    float speed;
    float cooldown;
    // Expected.
    int mode;
    bool flees;  // force = flee(A) x 140, else 40 seek(waypoint)
    bool waypointChanges;
    std::vector<float> brakes;
  };
  const CVector3 far(0, -5000, 0);
  const std::vector<Case> cases = {
      {"cruise", {0, 0, 0}, 0, far, false, false, {}, 20, 0, 0, false, false, {}},
      {"fast cruise brakes", {0, 0, 0}, 0, far, false, false, {}, 55, 0, 0, false, false, {1.5f}},
      {"long cooldown brakes", {0, 0, 0}, 0, far, false, false, {}, 20, 3.5f, 0, false, false, {3.5f}},
      {"cursor near, inside the board", {0, 0, 0}, 0, {40, 0, 0}, false, false, {}, 20, 0, 0, false, false, {}},
      {"cursor near, outside: flee", {0, 0, 0}, 1, {50, 30, 0}, true, false, {}, 20, 0, 1, true, false, {}},
      {"cursor between fish and waypoint", {0, 0, 0}, 0, {40, 0, 0}, true, false, {}, 20, 0, 1, true, true, {}},
      {"cursor beyond 80", {0, 0, 0}, 0, {90, 0, 0}, true, false, {}, 20, 0, 0, false, false, {}},
      {"attraction within 300, flag clear", {0, 0, 0}, 1, far, false, true, {250, 0, 0}, 20, 0, 1, true, false, {}},
      {"attraction beyond 300", {0, 0, 0}, 1, far, false, true, {310, 0, 0}, 20, 0, 0, false, false, {}},
      {"inactive attraction", {0, 0, 0}, 1, far, false, false, {10, 0, 0}, 20, 0, 0, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    services().cursorPosition = c.cursor;
    services().cursorOutsideField = c.outside;
    services().attractionActive = c.attraction;
    services().attractionPoint = c.attractionPoint;
    auto f = Make(c.at, c.index);
    f->SetSpeed(c.speed);
    f->setFoodCooldown(c.cooldown);
    // The fish flees from the attraction point when it is active and within 300 (300² = 90000);
    // otherwise it flees from the cursor moved to the fish's depth. For example, (250, 0, 0) gives
    // 62500 < 90000 and the fish flees from it, while (310, 0, 0) gives 96100 and it does not.
    const CVector3 fleePoint = c.attraction && (c.attractionPoint - c.at).LengthSquared() < 90000.0f
                                   ? c.attractionPoint
                                   : CVector3(c.cursor.x, c.cursor.y, c.at.z);
    // Seeding before each call makes the random draws inside computeSteering and steer identical
    // for f and g.
    SeedRandom(9);
    const CVector3 force = f->computeSteering(0.05f);
    EXPECT_EQ(f->getMode(), c.mode);
    EXPECT_EQ(f->getWaypointIndex() != c.index, c.waypointChanges);
    // Braking changes the velocity the force is made of: compare against the fish's own state.
    // The seek of the waypoint adds to the flight.
    const CVector3 expected =
        (c.flees ? Flee(*f, fleePoint) * 140.0f : CVector3()) + Seek(*f, f->getWaypoint(c.index)) * 40.0f;
    // When the waypoint changes, the seek term aims at the new waypoint, so the expectation built
    // from c.index no longer applies and the comparison is skipped.
    if (!c.waypointChanges) {
      EXPECT_TRUE(VectorNear(force, expected, std::fabs(expected.Length()) * 1e-5f + 1e-3f));
    }

    // A whole frame: rushing raises the limits, cruising lowers the force again.
    auto g = Make(c.at, c.index);
    g->SetSpeed(c.speed);
    g->setFoodCooldown(c.cooldown);
    SeedRandom(9);
    g->steer(Event(16));
    // "fast cruise" brakes at 1.5 when its speed is 55. "long cooldown" brakes at a rate equal to
    // its 3.5 cooldown. The other cases never brake.
    EXPECT_EQ(g->brakes, c.brakes);
    // Mode 1 raises the limits to 2650 for force and 150 for speed; mode 0 keeps them at 500 and
    // 60 (k = 1).
    EXPECT_FLOAT_EQ(g->GetMaxForce(), c.mode == 1 ? 2650.0f : 500.0f);
    EXPECT_FLOAT_EQ(g->GetMaxSpeed(), c.mode == 1 ? 150.0f : 60.0f);
    EXPECT_LE(g->GetSpeed(), g->GetMaxSpeed() * 1.0001f);
  }
}

TEST_F(FishSteer, WaypointsBoxAndHeading) {
  // Within 30 of its waypoint it turns to one of the other side; the target stays for the frame.
  auto f = Make(CVector3(390, 0, 0), 0);
  f->computeSteering(0.05f);
  EXPECT_EQ(f->getWaypointIndex() % 2, 1);
  EXPECT_EQ(f->getWaypointChanges(), 1);

  // Clamped into the widened box.
  auto g = Make(CVector3(1000, -1000, 5000));
  g->computeSteering(0.05f);
  // The two corners pin the clamp box at x ∈ [-480, 480], y ∈ [-310.5, 350.3] and z ∈ [-40.5,
  // 1310.5].
  EXPECT_EQ(g->GetPosition(), CVector3(480.0f, -310.5f, 1310.5f));
  auto h = Make(CVector3(-1000, 1000, -1000));
  h->computeSteering(0.05f);
  EXPECT_EQ(h->GetPosition(), CVector3(-480.0f, 350.3f, -40.5f));

  // The heading's y stays within 0.3.
  for (float y : {1.0f, -1.0f}) {
    auto u = Make(CVector3(0, 0, 0));
    u->RegenerateLocalSpace(CVector3(0, y, 0));
    u->computeSteering(0.05f);
    // A heading pointing straight up or down has its y component limited to exactly ±0.3.
    EXPECT_FLOAT_EQ(u->GetForward().y, 0.3f * y);
  }

  // Low down and pushed further down while fleeing, the push turns up.
  services().cursorOutsideField = true;
  services().cursorPosition = CVector3(0, -240, 0);
  // The cursor at y = -240 is above the fish at y = -260, so the flight pushes the fish further
  // down. Near the bottom, that push is expected to turn into an upward force.
  auto low = Make(CVector3(0, -260, 0), 1);
  CVector3 force = low->computeSteering(0.05f);
  EXPECT_EQ(low->getMode(), 1);
  EXPECT_GT(force.y, 0.0f);
}

TEST_F(FishSteer, ModeTimerAndForcedWaypoint) {
  // A single seed for all 40 fish lets the draws differ between them. The timer of 0.01 s runs out
  // within the 16 ms frame.
  SeedRandom(4);
  for (int i = 0; i < 40; ++i) {
    auto f = Make(CVector3(0, 0, 0), 0);
    f->setModeTimer(0.01f);
    services().cursorOutsideField = (i % 2) == 0;  // rushing half of the time: a forced change
    // The cursor at (-30, 10) is within 80 of the fish. The outside flag is set on even i, which
    // makes the fish rush and forces a change to an odd index.
    services().cursorPosition = CVector3(-30, 10, 0);
    f->steer(Event(16));
    const float t = f->getModeTimer();
    EXPECT_GE(t, 5.0f);
    EXPECT_LE(t, 9.0f);
    // The renewed timer is a whole number from 5 to 9, as in the constructor.
    EXPECT_EQ(t, std::floor(t));
    if (i % 2 == 0) {
      EXPECT_EQ(f->getWaypointIndex() % 2, 1) << "forced to the other side";
    }
  }
}

TEST_F(FishSteer, CruisingLimitComesDownWithTheSpeedAfterARush) {
  // An active attraction point close by: the fish rushes away under the raised limits.
  services().attractionActive = true;
  // The active point at (-20, 0, 0) lies well within 300. After 40 frames of 16 ms, the fish
  // rushes at over 100 under the raised 150 limit.
  services().attractionPoint = CVector3(-20, 0, 0);
  auto f = Make(CVector3(0, 0, 0), 0);
  f->SetSpeed(20.0f);
  for (int i = 0; i < 40; ++i) f->steer(Event(16));
  ASSERT_EQ(f->getMode(), 1);
  EXPECT_FLOAT_EQ(f->GetMaxSpeed(), 150.0f);
  ASSERT_GT(f->GetSpeed(), 100.0f);

  // Cruising again: the limit follows the braked speed down, never below 60.
  services().attractionActive = false;
  float previous = f->GetMaxSpeed();
  // For 250 frames (4 s) of cruising, the speed limit never rises, never drops below 60, and ends
  // at exactly 60.
  for (int i = 0; i < 250; ++i) {
    f->steer(Event(16));
    ASSERT_EQ(f->getMode(), 0) << i;
    EXPECT_LE(f->GetMaxSpeed(), previous) << i;
    EXPECT_GE(f->GetMaxSpeed(), 60.0f) << i;
    EXPECT_LE(f->GetSpeed(), f->GetMaxSpeed() * 1.0001f) << i;
    previous = f->GetMaxSpeed();
  }
  EXPECT_FLOAT_EQ(f->GetMaxSpeed(), 60.0f);
}

TEST_F(FishSteer, ChooseWaypoint) {
  struct Case {
    int index;
    bool force;
    bool follower;
    bool following;
  };
  // Over many seeds: which outcomes each situation can have.
  for (const Case& c : {Case{2, false, false, true}, Case{3, false, false, true}, Case{2, false, true, true},
                        Case{2, true, false, true}, Case{0, false, false, true}, Case{5, false, false, true},
                        Case{2, true, false, false}, Case{4, true, false, false}}) {
    bool stopped = false, changed = false;
    for (uint32_t n = 1; n <= 200; ++n) {
      // Multiplying by a large odd constant spreads the 200 seeds. Re-seeding before rand01 and
      // again before chooseWaypoint makes draw the value the test expects chooseWaypoint's first
      // draw to be.
      const uint32_t seed = n * 2654435761u;
      SeedRandom(seed);
      ProbeFish f(nullptr, 1.0f);
      f.setWaypointIndex(c.index);
      f.setFollower(c.follower, nullptr);
      f.setFollowWaypoints(c.following);
      SeedRandom(seed);
      const double draw = rand01();
      SeedRandom(seed);
      f.chooseWaypoint(c.force);
      // A forced choice on a fish that is not following waypoints changes nothing, and following
      // stays off.
      if (!c.following && c.force) {
        EXPECT_EQ(f.getWaypointIndex(), c.index);
        EXPECT_FALSE(f.getFollowWaypoints());
        continue;
      }
      // On the y = 200 pair (indices 2 and 3), an unforced non-follower stops following and keeps
      // its index when draw > 0.5. For example, index 2 with draw 0.7 stays at 2 with following
      // off.
      const bool high = (c.index == 2 || c.index == 3) && !c.force;
      if (high && !c.follower && draw > 0.5) {
        EXPECT_EQ(f.getWaypointIndex(), c.index);
        EXPECT_FALSE(f.getFollowWaypoints());
        stopped = true;
      } else {
        // In every other outcome the fish moves to the other side, keeps the index within 0..5 and
        // turns following on.
        EXPECT_NE(f.getWaypointIndex() % 2, c.index % 2) << c.index;
        EXPECT_GE(f.getWaypointIndex(), 0);
        EXPECT_LT(f.getWaypointIndex(), 6);
        EXPECT_TRUE(f.getFollowWaypoints());
        changed = true;
      }
    }
    // Across the 200 seeds, both outcomes must occur at least once for the high pair.
    if ((c.index == 2 || c.index == 3) && !c.force && !c.follower) {
      EXPECT_TRUE(stopped && changed) << c.index;
    }
  }
}

// ---------------------------------------------------------------------------------------------

// A node that reads the device's fog colour when it is updated.
class FogProbe : public CNode {
 public:
  // Update only records the device's fog colour, showing which render state is active while each
  // node is processed.
  explicit FogProbe(std::vector<uint32_t>* seen) : CNode("probe", CMatrix(true)), seen(seen) {}
  void Update() override {
    uint32_t value = 0;
    CD3D9RenderSystem::Instance().GetDevice()->GetRenderState(plat::fx::RS_FOGCOLOR, value);
    seen->push_back(value);
  }
  std::vector<uint32_t>* seen;
};

TEST_F(FishCreation, ForegroundFishAreProcessedInFog) {
  // processFish walks only the background fish, under whatever fog colour is set. processFishInFog
  // walks only the foreground fish, under its own colour, then restores the previous value.
  device().SetRenderState(plat::fx::RS_FOGCOLOR, 0x12345678u);
  std::vector<uint32_t> seen;
  CFish* back = fish().createFishes("fish.object", 1, true, 0.2f, false)[0];
  CFish* front = fish().createFishes("fish.object", 1, false, 0.2f, false)[0];
  back->getChainRoot()->AddChild(new FogProbe(&seen));
  front->getChainRoot()->AddChild(new FogProbe(&seen));
  fish().processFish();
  EXPECT_EQ(seen, (std::vector<uint32_t>{0x12345678u}));
  seen.clear();
  fish().processFishInFog();
  EXPECT_EQ(seen, (std::vector<uint32_t>{0xFF0B7FF2u}));
  uint32_t after = 0;
  device().GetRenderState(plat::fx::RS_FOGCOLOR, after);
  EXPECT_EQ(after, 0x12345678u);

  // Freed into the background, it is drawn plainly.
  fish().moveToBackground(front);
  EXPECT_TRUE(front->isBackground());
  EXPECT_EQ(fish().getBackgroundFish().back(), front);
  seen.clear();
  fish().processFishInFog();
  EXPECT_TRUE(seen.empty());
}

// ---------------------------------------------------------------------------------------------

using FishLifetime = FishFixture;

TEST_F(FishLifetime, RemoveAllLeavesNoLinksBehind) {
  // The species call makes 2 + 2 + 2 fish and the second call adds 2, giving 8 fish × 4 links = 32
  // chain children.
  fish().createSpecies(true, {2, 2, 2});
  fish().createFishes("fish.object", 2, false, 0.3f, true);
  for (int i = 0; i < 30; ++i) Step(16);
  EXPECT_EQ(ChainChildren(), 8 * 4);
  fish().removeAll();
  EXPECT_EQ(ChainChildren(), 0);
  EXPECT_TRUE(handler.GetVehicles().empty());
  EXPECT_EQ(fish().getProximity()->GetTokenCount(), 0);
  // A hundred further frames after removeAll must not bring any node back under the root.
  for (int i = 0; i < 100; ++i) Step(16);
  EXPECT_EQ(root->GetChildCount(), 0);
}

TEST_F(FishLifetime, RemoveOneWhileTheRestSwim) {
  std::vector<CFish*> made = fish().createFishes("fish.object", 5, true, 0.2f, false);
  for (int i = 0; i < 10; ++i) Step(16);
  // Removing a fish that is already gone changes nothing. Four fish × 4 links leaves 16 chain
  // children.
  fish().removeFish(made[2]);
  fish().removeFish(made[2]);  // gone already: ignored
  EXPECT_EQ(fish().getBackgroundFish().size(), 4u);
  EXPECT_EQ(handler.GetVehicles().size(), 4u);
  EXPECT_EQ(fish().getProximity()->GetTokenCount(), 4);
  EXPECT_EQ(ChainChildren(), 16);
  // One per frame, as the mini-game does.
  for (int i = 0; i < 40; ++i) {
    Step(16);
    // Removals at i = 0, 10, 20 and 30 take the four remaining fish, one frame apart.
    if (i % 10 == 0 && !fish().getBackgroundFish().empty()) fish().removeFish(fish().getBackgroundFish().front());
  }
  EXPECT_EQ(fish().getBackgroundFish().size(), 0u);
  EXPECT_EQ(ChainChildren(), 0);
}

TEST_F(FishLifetime, ClearWithFishAliveThenCreateAgain) {
  fish().createSpecies(false, {1, 1, 1, 1, 1, 1, 1});
  for (int i = 0; i < 10; ++i) Step(16);
  fish().clear();
  // clear drops the proximity database. The next createFishes must build a fresh one before
  // registering its three tokens.
  EXPECT_EQ(fish().getProximity(), nullptr);
  EXPECT_TRUE(handler.GetVehicles().empty());
  EXPECT_EQ(ChainChildren(), 0);
  // Create, remove, clear, several times over.
  for (int round = 0; round < 3; ++round) {
    // The rounds alternate background and foreground, and round 1 makes followers, so each kind
    // goes through create, remove and clear.
    std::vector<CFish*> made = fish().createFishes("fish.object", 3, round % 2 == 0, 0.2f, round == 1);
    ASSERT_NE(fish().getProximity(), nullptr);
    EXPECT_EQ(fish().getProximity()->GetTokenCount(), 3);
    for (int i = 0; i < 5; ++i) Step(16);
    fish().removeFish(made[0]);
    Step(16);
    fish().clear();
  }
  EXPECT_EQ(root->GetChildCount(), 0);
}

}  // namespace
