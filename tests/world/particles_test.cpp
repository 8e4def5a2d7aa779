// Particle emitters: spawning by rate and remainder, placement, size, velocity and spin,
// paths, fading and deletion.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "math_compare.h"
#include "quenlor_particles.h"
#include "quenlor_random.h"
#include "quenlor_splinenode.h"
#include "world_support.h"

using namespace Quenlor;
using namespace worldtest;
using testsupport::MatrixNear;
using testsupport::VectorNear;

namespace {

// Each test starts with one emitter at the identity matrix that uses a model whose root "Bubble"
// has one child "Inner". The emitter has a lifetime of 100 s and emitting switched on, and the
// random source is seeded with 7 so the draws repeat from run to run.
class ParticleTest : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    of::ObjectRecord r;
    r.root = Plain("Bubble");
    r.root.children = {Plain("Inner")};
    WriteModel("bubble.object", r);
    SeedRandom(7);
    emitter.reset(new CParticleEmitter("Emitter", CMatrix(true)));
    emitter->SetObjects({"bubble.object"});
    emitter->SetTTL(100.0f);
    emitter->SetEmitting(true);
  }
  void TearDown() override {
    emitter.reset();
    ModelFixture::TearDown();
  }
  // Gives nullptr when child i is not a particle, for instance a path or plain node that a test
  // added to the emitter.
  CParticle* Particle(int i) const { return dynamic_cast<CParticle*>(emitter->GetChild(i)); }

  std::unique_ptr<CParticleEmitter> emitter;
};

TEST_F(ParticleTest, RemainderCarriesFractionsFromFrameToFrame) {
  emitter->SetGenSpeed(2.5f);
  // Rate 2.5 over 0.25 s frames owes 0.625 particles per frame. The running sums are 0.625, 1.25,
  // 0.875, 1.5, 1.125, 0.75, 1.375 and 1.0, and one particle spawns whenever the sum reaches 1, so
  // the pattern repeats every 8 frames with the remainder back at 0.
  const int expected[8] = {0, 1, 0, 1, 1, 0, 1, 1};
  int total = 0;
  for (int frame = 0; frame < 40; ++frame) {
    const int before = emitter->GetChildCount();
    emitter->Emit(0.25f);
    const int spawned = emitter->GetChildCount() - before;
    EXPECT_EQ(spawned, expected[frame % 8]) << "frame " << frame;
    total += spawned;
  }
  // Five cycles of five spawns, the same as 2.5 x 0.25 x 40.
  EXPECT_EQ(total, 25);
  ASSERT_NE(Particle(0), nullptr);
  // The particle's first child is its copy of the model's root.
  EXPECT_STREQ(Particle(0)->GetChild(0)->GetName(), "Bubble");
  EXPECT_EQ(Particle(0)->GetChild(0)->GetChildCount(), 1) << "a copy of the whole model";
  EXPECT_FLOAT_EQ(emitter->GetRemainder(), 0.0f);
  emitter->Emit(0.25f);
  // One more frame leaves 0.625 of a particle owed and spawns none.
  EXPECT_FLOAT_EQ(emitter->GetRemainder(), 0.625f);
  emitter->SetGenSpeed(2.5f);
  EXPECT_FLOAT_EQ(emitter->GetRemainder(), 0.0f) << "setting the rate again clears the remainder";
}

TEST_F(ParticleTest, PhaseSpendsItsSecondsOnTheFirstUpdateSpreadAlongThePath) {
  // Three seconds at rate 2 at once: 6 particles, particle i moved by i x 3 / 6 seconds.
  emitter->SetGenSpeed(2.0f);
  emitter->SetVelocity(10.0f);
  emitter->SetPhase(3.0f);
  emitter->Update();  // no frame has run: the timer's elapsed time is 0
  ASSERT_EQ(emitter->GetChildCount(), 6);
  for (int i = 0; i < 6; ++i)
    EXPECT_TRUE(VectorNear(Particle(i)->GetLocalMatrix().GetRow(3), CVector3(0, -10.0f * 0.5f * i, 0), 1e-4f)) << i;
  // The phase is used up by the update that spends it.
  EXPECT_FLOAT_EQ(emitter->GetPhase(), 0.0f);
  emitter->Update();
  EXPECT_EQ(emitter->GetChildCount(), 6) << "later updates use the frame time only";
}

TEST_F(ParticleTest, NoSizeSpawnsAtTheOriginAndRunsAlongMinusY) {
  emitter->SetGenSpeed(1.0f);
  emitter->SetVelocity(4.0f);
  emitter->Emit(5.0f);
  ASSERT_EQ(emitter->GetChildCount(), 5);
  for (int i = 0; i < 5; ++i) {
    CParticle* p = Particle(i);
    // Without a width and height, every spawn offset is zero.
    EXPECT_TRUE(VectorNear(p->GetSpawnOffset(), CVector3())) << i;
    EXPECT_TRUE(VectorNear(p->GetVelocity(), CVector3(0, -4.0f, 0))) << i;
    CMatrix expected(true);
    // At rate 1 over 5 s, particle i has already been moved by i seconds when it spawns, so
    // particle 3 starts at y = -12.
    expected.SetRow(3, CVector3(0, -4.0f * static_cast<float>(i), 0), 1.0f);
    EXPECT_TRUE(MatrixNear(p->GetLocalMatrix(), expected, 1e-4f)) << "no turn, no scale: " << i;
    // Moving 1.5 s more puts particle 2 at y = -4 x 3.5 = -14.
    p->Move(1.5f);
    expected.SetRow(3, CVector3(0, -4.0f * (static_cast<float>(i) + 1.5f), 0), 1.0f);
    EXPECT_TRUE(MatrixNear(p->GetLocalMatrix(), expected, 1e-4f)) << "AVelocity 0 never turns: " << i;
  }
}

TEST_F(ParticleTest, SpawnRectangleSizeAndSpinFollowTheRandomSource) {
  emitter->SetSize(100.0f, 40.0f);
  emitter->SetSizeVariation(0.5f);
  emitter->SetVelocityVariation(1.0f);
  emitter->SetVelocity(10.0f);
  emitter->SetAVelocity(2.0f);
  SeedRandom(3);
  // The draws in their order: model, z, x, size, speed, spin x, y, z.
  const int model = Random() % 1;
  (void)model;
  // These lines replay the emitter's draws. The model draw before them is always 0 with one object
  // and is spent only to keep the sequence aligned. The height 40 maps z to -20 to 20, and the
  // width 100 maps x to -50 to 50, each in 10001 steps.
  const float z = static_cast<float>(Random() % 10001) / 10000.0f * 40.0f - 20.0f;
  const float x = static_cast<float>(Random() % 10001) / 10000.0f * 100.0f - 50.0f;
  // Size variation 0.5 scales the particle by 1 to 1.5, and velocity variation 1 turns speed 10
  // into 10 to 20.
  const float size = 1.0f + static_cast<float>(rand01()) * 0.5f;
  const float speed = 10.0f + static_cast<float>(rand01()) * 10.0f;
  float spin[3];
  // Each spin component lies in -1 to 1.
  for (float& s : spin) s = static_cast<float>(Random() % 10001) / 10000.0f * 2.0f - 1.0f;
  // Reseeding with 3 makes the emitter draw the same sequence the test just replayed.
  SeedRandom(3);
  emitter->Emit(1.0f);
  ASSERT_EQ(emitter->GetChildCount(), 1);
  CParticle* p = Particle(0);
  EXPECT_TRUE(VectorNear(p->GetSpawnOffset(), CVector3(x, 0, z)));
  EXPECT_TRUE(VectorNear(p->GetVelocity(), CVector3(0, -speed, 0), 1e-4f));
  EXPECT_TRUE(VectorNear(p->GetAngularVelocity(), CVector3(spin[0], spin[1], spin[2])));
  // The length of the first row is the particle's scale.
  EXPECT_NEAR(p->GetLocalMatrix().GetRow(0).Length(), size, 1e-4f);
  // The first particle has been moved by no time, so its translation is its spawn offset.
  EXPECT_TRUE(VectorNear(p->GetLocalMatrix().GetRow(3), CVector3(x, 0, z), 1e-3f));
  // Each draw lies inside the rectangle.
  emitter->SetSizeVariation(0.0f);
  emitter->Emit(200.0f);
  for (int i = 0; i < emitter->GetChildCount(); ++i) {
    const CVector3 offset = Particle(i)->GetSpawnOffset();
    EXPECT_TRUE(offset.x >= -50.0f && offset.x <= 50.0f && offset.z >= -20.0f && offset.z <= 20.0f) << i;
  }
}

TEST_F(ParticleTest, FadesLinearlyAndIsDeletedOnTheFirstUpdateAfterItsLifetime) {
  emitter->SetTTL(2.0f);
  emitter->SetGenSpeed(1.0f);
  emitter->Emit(1.0f);
  ASSERT_EQ(emitter->GetChildCount(), 1);
  CParticle* p = Particle(0);
  // A lifetime of 2 gives a life of 2 at spawn.
  EXPECT_FLOAT_EQ(p->GetLife(), 2.0f);
  // With emission off, the Emit(0.0) calls below spawn nothing and only run the removal of expired
  // particles.
  emitter->SetEmitting(false);
  p->Move(1.0f);
  // Alpha is remaining life over lifetime, 1 / 2 = 0.5 after one second, and it reaches the copied
  // model down to "Inner".
  p->SetAlphaRecursive(p->GetLife() / p->GetLifetime());
  EXPECT_FLOAT_EQ(p->GetChild(0)->GetChild(0)->GetAlpha(), 0.5f);
  p->Move(1.0f);
  emitter->Emit(0.0f);
  EXPECT_EQ(emitter->GetChildCount(), 1) << "life 0 is not below 0";
  // A further 0.01 s takes life to -0.01, which is below zero, so the next pass deletes the
  // particle.
  p->Move(0.01f);
  emitter->Emit(0.0f);
  EXPECT_EQ(emitter->GetChildCount(), 0);
}

TEST_F(ParticleTest, ParticleOfNoLifetimeIsTransparent) {
  // With a lifetime of 0, the ratio life / lifetime would be 0 / 0, yet the particle must still
  // get alpha 0 rather than NaN.
  emitter->SetTTL(0.0f);
  emitter->Emit(1.0f);
  ASSERT_EQ(emitter->GetChildCount(), 1);
  Particle(0)->Update();
  EXPECT_FLOAT_EQ(Particle(0)->GetAlpha(), 0.0f);
  EXPECT_FALSE(std::isnan(Particle(0)->GetChild(0)->GetAlpha()));
}

TEST_F(ParticleTest, PathIsFollowedExactlyToItsLastPoint) {
  auto* path = new CSplineNode("Route", CMatrix(true));
  path->SetPoints({CVector3(0, 0, 0), CVector3(10, 0, 0), CVector3(10, 20, 0)});
  emitter->AddChild(path);
  emitter->AddChild(new CNode("NotASpline", CMatrix(true)));
  // A plain node named as the path is not taken; only a spline node is.
  emitter->SetPath("NotASpline");
  EXPECT_EQ(emitter->GetPath(), nullptr);
  // Lower-case "route" still finds "Route", so the name lookup ignores case.
  emitter->SetPath("route");
  EXPECT_EQ(emitter->GetPath(), path);
  emitter->SetVelocity(5.0f);
  emitter->Emit(1.0f);
  // The path node and the plain node are children too, so the single particle is child 2.
  ASSERT_EQ(emitter->GetChildCount(), 3);
  auto* p = dynamic_cast<CParticle*>(emitter->GetChild(2));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetPath(), path);
  EXPECT_TRUE(VectorNear(p->GetLocalMatrix().GetRow(3), CVector3(0, 0, 0)));
  // Within a segment the direction is the engine's quick normalisation; corners are exact.
  p->Move(1.0f);
  EXPECT_TRUE(VectorNear(p->GetLocalMatrix().GetRow(3), CVector3(5, 0, 0), 0.05f));
  EXPECT_EQ(p->GetSegment(), 0u);
  // Three seconds at speed 5 cover 15 units: 10 along the first segment to (10, 0, 0), then 5 up
  // the second to (10, 5, 0).
  p->Move(2.0f);  // past the second point: exactly there, then on
  EXPECT_EQ(p->GetSegment(), 1u);
  EXPECT_FLOAT_EQ(p->GetLocalMatrix().m[3][0], 10.0f);
  EXPECT_NEAR(p->GetLocalMatrix().m[3][1], 5.0f, 0.1f);
  // 500 more units overshoot the end, so the particle stops at the last point with segment index
  // 2.
  p->Move(100.0f);
  EXPECT_TRUE(VectorNear(p->GetLocalMatrix().GetRow(3), CVector3(10, 20, 0)));
  EXPECT_EQ(p->GetSegment(), 2u);
  p->Move(1.0f);
  EXPECT_TRUE(VectorNear(p->GetLocalMatrix().GetRow(3), CVector3(10, 20, 0), 1e-4f)) << "it stays at the last point";
}

TEST_F(ParticleTest, NothingSpawnsWhenOffWithoutObjectsOrWithoutModel) {
  emitter->SetGenSpeed(50.0f);
  emitter->SetEmitting(false);
  emitter->Emit(1.0f);
  EXPECT_EQ(emitter->GetChildCount(), 0) << "emitting off";
  emitter->SetEmitting(true);
  emitter->SetObjects({});
  emitter->Emit(1.0f);
  EXPECT_EQ(emitter->GetChildCount(), 0) << "empty object list";
  log.Mark();
  emitter->SetObjects({"absent.object"});
  // Rate 50 over 0.1 s makes 5 attempts, and each logs one error, hence 5 lines.
  emitter->Emit(0.1f);
  EXPECT_EQ(emitter->GetChildCount(), 0) << "a model without root";
  EXPECT_EQ(log.CountContaining(LOG_ERROR, "Particle model without root [absent.object]"), 5);
}

TEST_F(ParticleTest, ParticleSourceReplacesTheObjectList) {
  struct Source : IParticleSource {
    CParticle* CreateParticle() override {
      ++made;
      return new CParticle();
    }
    int made = 0;
  } source;
  emitter->SetObjects({});
  // The source is asked for each particle even though the object list is empty.
  emitter->SetParticleSource(&source);
  emitter->Emit(3.0f);
  EXPECT_EQ(source.made, 3);
  EXPECT_EQ(emitter->GetChildCount(), 3);
  // Particle i has been moved by i of the 3 seconds, so its life is 100 - i.
  EXPECT_FLOAT_EQ(Particle(0)->GetLife(), 100.0f);
  EXPECT_FLOAT_EQ(Particle(2)->GetLife(), 98.0f) << "moved on by 2 of the 3 seconds";
}

}  // namespace
