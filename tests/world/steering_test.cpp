// Steered vehicles, the brute-force neighbour search and the steering frame handler.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "math_compare.h"
#include "quenlor_proximity.h"
#include "quenlor_steerhandler.h"
#include "quenlor_vehicle.h"

using namespace Quenlor;
using testsupport::VectorNear;

namespace {

// True only when none of the three components is NaN or infinite. The standstill test uses it
// because a zero speed must not leave such values in the position or forward.
bool Finite(const CVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The expected velocity (1, 0, 0) is the forward (1, 0, 0) times the default speed of 1.
TEST(Vehicle, NewVehicleHasUnitValuesAndFacesX) {
  CVehicleImpl v;
  for (float value : {v.GetMass(), v.GetRadius(), v.GetSpeed(), v.GetMaxForce(), v.GetMaxSpeed()})
    EXPECT_EQ(value, 1.0f);
  EXPECT_EQ(v.GetForward(), CVector3(1, 0, 0));
  EXPECT_EQ(v.GetUp(), CVector3(0, 1, 0));
  EXPECT_EQ(v.GetSide(), CVector3(0, 0, -1));
  EXPECT_EQ(v.GetVelocity(), CVector3(1, 0, 0));
  EXPECT_EQ(v.GetSmoothedAcceleration(), CVector3());
}

// A zero force lets the smoothed acceleration decay at the clipped blend rate 9 dt.
TEST(Vehicle, SmoothingRateFollowsTheFrameTime) {
  struct Case {
    float dt;
    float rate;
  };
  // The first case gives 9 · 0.02 = 0.18, unchanged. The second gives 9 · 0.1 = 0.9, capped at
  // 0.6. The third gives 9 · 0.01 = 0.09, raised to the floor of 0.15.
  for (const Case& c : {Case{0.02f, 0.18f}, Case{0.1f, 0.6f}, Case{0.01f, 0.15f}}) {
    CVehicleImpl v;
    v.SetMaxSpeed(1000.0f);
    v.SetMaxForce(1000.0f);
    v.SetSpeed(900.0f);  // above 80 %: the force is not bent
    const float one = 1.0f;
    // With dt = 1, 9 · 1 is capped at 0.6. The force 100 is under the maximum of 1000 and mass is
    // 1, so the smoothed value goes from 0 toward 100 by 0.6.
    v.ApplySteeringForce(CVector3(0, 100, 0), one);  // rate 0.6: smoothed = 60
    const float before = v.GetSmoothedAcceleration().y;
    EXPECT_FLOAT_EQ(before, 60.0f);
    // With a zero target, blending at rate r leaves before · (1 − r), which is what the next line
    // checks.
    v.ApplySteeringForce(CVector3(), c.dt);
    EXPECT_FLOAT_EQ(v.GetSmoothedAcceleration().y, before * (1.0f - c.rate)) << c.dt;
  }
}

TEST(Vehicle, AdjustRawSteeringForce) {
  CVehicleImpl v;
  v.SetMaxSpeed(10.0f);
  // Half speed, pushed straight back: the cone's cosine is 1 - 2 (0.5 / 0.8)^20.
  v.SetSpeed(5.0f);
  // The push points straight against forward (1, 0, 0), so it lies outside the narrow cone. It
  // comes back with about the same length of 4, turned almost fully to point forward.
  const CVector3 back = v.AdjustRawSteeringForce(CVector3(-4, 0, 0));
  // 0.5 / 0.8 = 0.625, and 0.625^20 ≈ 8.5e-5. Doubled and taken from 1, that gives about 0.99983.
  const float cosine = 1.0f - 2.0f * std::pow(0.5f / 0.8f, 20.0f);
  EXPECT_NEAR(cosine, 0.99983f, 0.00001f);
  EXPECT_NEAR(back.Length(), 4.0f, 0.04f);
  EXPECT_GT(back.x / back.Length(), 0.999f) << "it barely turns";
  // Above 80 % of the maximum speed, and a zero force, pass unchanged.
  v.SetSpeed(8.5f);
  EXPECT_EQ(v.AdjustRawSteeringForce(CVector3(-4, 0, 0)), CVector3(-4, 0, 0));
  v.SetSpeed(1.0f);
  EXPECT_EQ(v.AdjustRawSteeringForce(CVector3()), CVector3());
  // A force within the cone passes unchanged.
  EXPECT_EQ(v.AdjustRawSteeringForce(CVector3(3, 0, 0)), CVector3(3, 0, 0));
}

TEST(Vehicle, ForceIsCutToMaximumBeforeMass) {
  CVehicleImpl v;
  v.SetMaxSpeed(1000.0f);
  v.SetSpeed(900.0f);
  v.SetMaxForce(10.0f);
  v.SetMass(2.0f);
  const float dt = 0.1f;
  // dt = 0.1 gives a blend rate of 9 · 0.1 = 0.9, capped at 0.6.
  v.ApplySteeringForce(CVector3(1000, 0, 0), dt);
  // (1000 cut to 10) / 2 = 5, blended at 0.6.
  EXPECT_FLOAT_EQ(v.GetSmoothedAcceleration().x, 3.0f);
  // The forward speed 900 gains the smoothed 3 times dt 0.1: 900 + 0.3 = 900.3. The position is
  // 900.3 · 0.1 = 90.03 along x.
  EXPECT_FLOAT_EQ(v.GetSpeed(), 900.3f);
  EXPECT_TRUE(VectorNear(v.GetPosition(), CVector3(90.03f, 0, 0), 0.01f));
}

TEST(Vehicle, MovesTurnsAndKeepsWithinMaximumSpeed) {
  CVehicleImpl v;
  v.SetMaxSpeed(50.0f);
  v.SetMaxForce(500.0f);
  v.SetSpeed(45.0f);
  const float dt = 0.05f;
  // 200 steps of 0.05 s is 10 s of a constant sideways push along z. The ASSERT stops the loop at
  // the first step whose speed passes the maximum, allowing float rounding of 1e-4.
  for (int i = 0; i < 200; ++i) {
    v.ApplySteeringForce(CVector3(0, 0, 400), dt);
    ASSERT_LE(v.GetSpeed(), 50.0f * 1.0001f);
  }
  // After 10 s the vehicle faces almost +z and its forward is still of unit length.
  EXPECT_GT(v.GetForward().z, 0.99f);
  EXPECT_NEAR(v.GetForward().Length(), 1.0f, 0.01f);
  EXPECT_GT(v.GetPosition().z, 100.0f);
}

// Faults mended: a vehicle brought to standstill keeps its frame, and a long braking frame stops
// the vehicle instead of backing it up.
TEST(Vehicle, StandstillAndHardBraking) {
  CVehicleImpl v;
  // Sets the frame to face +z, then saves it so the standstill step can be compared against it.
  v.RegenerateLocalSpace(CVector3(0, 0, 1));
  const CVector3 side = v.GetSide(), up = v.GetUp(), forward = v.GetForward();
  v.SetSpeed(0.0f);
  const float zero = 0.0f;
  // Zero speed, zero force and zero dt together: the frame must stay exactly as it was and the
  // position must stay finite.
  v.ApplySteeringForce(CVector3(), zero);
  EXPECT_EQ(v.GetSpeed(), 0.0f);
  EXPECT_EQ(v.GetForward(), forward);
  EXPECT_EQ(v.GetSide(), side);
  EXPECT_EQ(v.GetUp(), up);
  EXPECT_TRUE(Finite(v.GetPosition()));
  // Moves again from there.
  const float dt = 0.1f;
  v.SetMaxSpeed(10.0f);
  v.SetMaxForce(100.0f);
  v.ApplySteeringForce(CVector3(0, 0, 50), dt);
  EXPECT_GT(v.GetSpeed(), 0.0f);
  EXPECT_TRUE(Finite(v.GetForward()));

  struct Case {
    float rate, speed, maxForce, dt, expected;
  };
  // The expected speeds match speed − min(rate · speed, maxForce) · dt, floored at zero. First
  // case: min(10, 1) · 1 = 1 gives 9. Second: 1.5 · 10 · 0.5 = 7.5 gives 2.5. Third and fourth:
  // the loss exceeds 10 and the speed stops at 0.
  for (const Case& c : {Case{1, 10, 1, 1, 9}, Case{1.5f, 10, 100, 0.5f, 2.5f}, Case{3.5f, 10, 100, 0.5f, 0},
                        Case{1, 10, 100, 2, 0}, Case{1, 0, 100, 1, 0}}) {
    CVehicleImpl b;
    b.SetSpeed(c.speed);
    b.SetMaxForce(c.maxForce);
    b.ApplyBrakingForce(c.rate, c.dt);
    EXPECT_FLOAT_EQ(b.GetSpeed(), c.expected) << c.rate << " " << c.speed << " " << c.maxForce << " " << c.dt;
  }
}

// ---------------------------------------------------------------------------------------------

struct Thing {
  int id;
};
using Database = CBruteForceProximityDatabase<Thing*>;
using Token = std::unique_ptr<Database::elementType>;

// A neighbour counts when the distance is strictly below the query radius plus the neighbour's own
// radius. Results follow token creation order.
TEST(Proximity, FindNeighborsStrictlyInsideInCreationOrder) {
  Database db;
  Thing asker{0}, near{1}, edge{2}, far{3}, wide{4};
  Token a(db.AllocateToken(&asker)), n(db.AllocateToken(&near)), e(db.AllocateToken(&edge)),
      f(db.AllocateToken(&far)), w(db.AllocateToken(&wide));
  for (auto* t : {a.get(), n.get(), e.get(), f.get()}) t->SetRadius(1.0f);
  w->SetRadius(5.0f);
  a->UpdateForNewPosition(CVector3(0, 0, 0));
  n->UpdateForNewPosition(CVector3(1.9f, 0, 0));  // inside 1 + 1
  e->UpdateForNewPosition(CVector3(0, 2.0f, 0));  // on the edge: out
  f->UpdateForNewPosition(CVector3(0, 0, 10));
  w->UpdateForNewPosition(CVector3(-5.9f, 0, 0));  // inside 1 + 5 by its own radius
  // Filled with stale entries to show that the call replaces the vector's contents rather than
  // appending to them.
  std::vector<Thing*> found = {&far, &far};
  EXPECT_EQ(a->FindNeighbors(CVector3(), 1.0f, found), 2);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], &near);
  EXPECT_EQ(found[1], &wide);
  // Asked from another token, the first one counts; the asker never does.
  EXPECT_EQ(n->FindNeighbors(CVector3(), 1.0f, found), 2);
  EXPECT_EQ(found[0], &asker);
  EXPECT_EQ(found[1], &wide);
}

TEST(Proximity, DeletedTokenLeavesTheDatabase) {
  Database db;
  Thing a{0}, b{1}, c{2};
  Token ta(db.AllocateToken(&a)), tb(db.AllocateToken(&b)), tc(db.AllocateToken(&c));
  for (auto* t : {ta.get(), tb.get(), tc.get()}) t->SetRadius(1.0f);
  EXPECT_EQ(db.GetTokenCount(), 3);
  // Destroying a token through its unique_ptr takes it out of the database's count and out of
  // later searches.
  tb.reset();
  EXPECT_EQ(db.GetTokenCount(), 2);
  std::vector<Thing*> found;
  EXPECT_EQ(ta->FindNeighbors(CVector3(), 1.0f, found), 1);
  EXPECT_EQ(found[0], &c);
  ta.reset();
  tc.reset();
  EXPECT_EQ(db.GetTokenCount(), 0);
}

// ---------------------------------------------------------------------------------------------

class Recorder : public CVehicleImpl {
 public:
  Recorder(int id, std::vector<int>* calls) : id(id), calls(calls) {}
  // Does not call the base Update, so the vehicle never moves. The test sees only the call order
  // and the elapsed time the handler passes on.
  void Update(const CFrameEvent& event) override {
    calls->push_back(id);
    lastElapsed = event.elapsed;
  }
  int id;
  std::vector<int>* calls;
  // −1 marks a vehicle that was never updated.
  double lastElapsed = -1.0;
};

TEST(SteerFrameHandler, UpdatesInListOrderAndNeverAfterRemoval) {
  std::vector<int> calls;
  Recorder a(1, &calls), b(2, &calls), c(3, &calls);
  CSteerFrameHandler handler;
  handler.AddVehicle(&a);
  handler.AddVehicle(&b);
  handler.AddVehicle(&c);
  CFrameEvent event;
  event.elapsed = 16.0;
  event.time = 100.0;
  // Each added vehicle is updated once, in the order added, with the event's elapsed time passed
  // through unchanged.
  EXPECT_TRUE(handler.FrameStarted(event));
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(b.lastElapsed, 16.0);
  EXPECT_TRUE(handler.FrameEnded(event));

  calls.clear();
  handler.RemoveVehicle(&b);
  // Removing a vehicle that is no longer in the list must leave the rest untouched.
  handler.RemoveVehicle(&b);  // a second time is harmless
  EXPECT_TRUE(handler.FrameStarted(event));
  EXPECT_EQ(calls, (std::vector<int>{1, 3}));

  calls.clear();
  handler.ClearVehicles();
  EXPECT_TRUE(handler.FrameStarted(event));
  EXPECT_TRUE(calls.empty());
}

}  // namespace
