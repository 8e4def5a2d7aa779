/*
 * Checks how animation tracks turn timed position, rotation and scale keys into a matrix, how a
 * controller steps, clamps and wraps its clock over the current track's length, and how track
 * handles count their holders. Tracks are built through small helpers and handed to controllers as
 * name-to-track maps, and a controller samples only its current track. Several cases reuse one
 * track of length 1000, so expected times can be read straight off the loop and clamp arithmetic.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "math_compare.h"
#include "quenlor_animation.h"

using Quenlor::CAnimationController;
using Quenlor::CAnimationMap;
using Quenlor::CAnimationTrack;
using Quenlor::CAnimationTrackPtr;
using Quenlor::CMatrix;
using Quenlor::CPositionKey;
using Quenlor::CQuaternion;
using Quenlor::CRotationKey;
using Quenlor::CScaleKey;
using Quenlor::CVector3;
using testsupport::MatrixEq;
using testsupport::VectorNear;

namespace {

const float kPi = 3.14159265f;

// Unit quaternion for a turn of angle radians about z: the half-angle sine goes on z and the
// half-angle cosine on w.
CQuaternion AboutZ(float angle) { return CQuaternion(0, 0, std::sin(angle / 2), std::cos(angle / 2)); }

CAnimationTrackPtr PositionTrack(std::vector<CPositionKey> keys, const char* name = "move") {
  CAnimationTrackPtr track(new CAnimationTrack());
  track->SetName(name);
  track->SetPositionKeys(keys);
  return track;
}

// A controller playing one track of length 1000.
CAnimationController ControllerOf(const CAnimationTrackPtr& track) {
  CAnimationController controller;
  // SetAnimations makes the first entry by name current, so the single track is current and its
  // length sets the clock range. The controller comes back not playing.
  controller.SetAnimations({{track->GetName(), track}});
  return controller;
}

TEST(AnimationTrack, SamplesPositionsBetweenAndBeyondKeys) {
  CAnimationTrackPtr track = PositionTrack({{0, {0, 0, 0}}, {1000, {10, 0, 0}}});
  CAnimationTrackPtr late = PositionTrack({{100, {1, 0, 0}}, {200, {3, 0, 0}}});
  struct Case {
    const CAnimationTrackPtr* track;
    float t;
    CVector3 expected;
  } cases[] = {
      {&track, 500, {5, 0, 0}},  {&track, 250, {2.5f, 0, 0}}, {&track, 0, {0, 0, 0}},
      {&track, 1000, {10, 0, 0}}, {&late, 0, {1, 0, 0}},       {&late, 150, {2, 0, 0}},
      {&late, 200, {3, 0, 0}},   {&late, 5000, {3, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    // Positions are interpolated linearly: 250 of 1000 toward x = 10 gives 2.5. The late track
    // holds its first key, x = 1, before time 100 and its last, x = 3, after 200, and 150 is the
    // midpoint, 2. Only the key kinds that were set report present.
    Quenlor::CKeySample sample = (*c.track)->SampleKeys(c.t);
    EXPECT_TRUE(sample.bPosition);
    EXPECT_FALSE(sample.bRotation);
    EXPECT_FALSE(sample.bScale);
    EXPECT_TRUE(VectorNear(sample.position, c.expected, 1e-5f));
    // Sample puts the translation in row 3, so the matrix's fourth row must match the sampled
    // position.
    EXPECT_TRUE(VectorNear((*c.track)->Sample(c.t).GetRow(3), c.expected, 1e-5f));
  }
}

TEST(AnimationTrack, OneScaleKeyScalesAtAnyTime) {
  CAnimationTrackPtr track(new CAnimationTrack());
  // A lone key holds at every time: before it, even at negative times, at it and far after it.
  track->SetScaleKeys({{300, {2, 2, 2}}});
  CMatrix scaled = CMatrix::Identity();
  scaled.Scale(2, 2, 2);
  for (float t : {-100.0f, 0.0f, 300.0f, 1e6f}) {
    SCOPED_TRACE(t);
    EXPECT_TRUE(MatrixEq(track->Sample(t), scaled));
  }
}

TEST(AnimationTrack, RotationKeysSlerpAndOuterKeysHold) {
  CAnimationTrackPtr track(new CAnimationTrack());
  track->SetRotationKeys({{100, AboutZ(0)}, {300, AboutZ(kPi / 2)}});
  struct Case {
    float t;
    float angle;
  } cases[] = {{0, 0}, {100, 0}, {200, kPi / 4}, {300, kPi / 2}, {900, kPi / 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    // The x axis is multiplied as a row vector by the sampled matrix. Halfway between the keys at
    // 100 and 300 the angle is halfway, pi/4, and outside the keys the nearer key holds.
    CVector3 x = CVector3(1, 0, 0) * track->Sample(c.t);
    EXPECT_TRUE(VectorNear(x, CVector3(std::cos(c.angle), std::sin(c.angle), 0), 1e-5f));
  }
}

TEST(AnimationTrack, SampleRotatesThenScalesThenTranslates) {
  CAnimationTrackPtr track(new CAnimationTrack());
  track->SetScaleKeys({{0, {2, 1, 1}}});
  track->SetRotationKeys({{0, AboutZ(kPi / 2)}});
  track->SetPositionKeys({{0, {5, 6, 7}}});
  CMatrix m = track->Sample(0);
  // (1, 0, 0) turns to (0, 1, 0), which the x scale leaves alone, then moves by the position.
  EXPECT_TRUE(VectorNear(CVector3(1, 0, 0) * m, CVector3(5, 7, 7), 1e-5f));
  // (0, 1, 0) turns to (-1, 0, 0), the x scale doubles it to (-2, 0, 0), and the position moves it
  // to (3, 6, 7).
  EXPECT_TRUE(VectorNear(CVector3(0, 1, 0) * m, CVector3(3, 6, 7), 1e-5f));
  EXPECT_EQ(m.m[3][3], 1.0f);
  // A track with no keys samples to identity.
  EXPECT_TRUE(MatrixEq(CAnimationTrack().Sample(42), CMatrix::Identity()));
}

TEST(AnimationTrack, LengthIsTheLatestLastKey) {
  CAnimationTrack track;
  EXPECT_EQ(track.GetLength(), 0.0f);
  track.SetPositionKeys({{0, {}}, {800, {}}});
  track.SetRotationKeys({{1200, {}}});
  track.SetScaleKeys({{100, {}}, {600, {}}});
  // The length is the largest last-key time over all three key lists, 1200 here rather than the
  // position list's 800. A track without keys has length 0.
  EXPECT_EQ(track.GetLength(), 1200.0f);
}

TEST(AnimationController, UpdateStepsTheClock) {
  CAnimationTrackPtr track = PositionTrack({{0, {0, 0, 0}}, {1000, {10, 0, 0}}});
  struct Case {
    const char* what;
    float start;
    bool loop;
    float speed;
    float elapsed;
    float time;
  } cases[] = {
      {"loop wraps", 900, true, 1, 250, 150},
      {"loop at double speed", 900, true, 2, 250, 400},
      {"no loop stops at the end", 900, false, 1, 250, 1000},
      {"no loop at double speed", 900, false, 2, 250, 1000},
      {"speed 0 freezes", 400, true, 0, 250, 400},
      {"negative speed runs back", 400, false, -1, 250, 150},
      {"negative speed stops at 0", 400, true, -2, 250, 0},
      {"inside the length", 100, false, 1, 250, 350},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CAnimationController controller = ControllerOf(track);
    controller.SetTime(c.start);
    controller.SetSpeed(c.speed);
    controller.Play(c.loop);
    // Time advances by elapsed times speed, then wraps if looping or clamps to [0, 1000] if not.
    // 900 + 250 wraps to 150 and 900 + 500 wraps to 400. A negative overshoot clamps to 0 even
    // when looping, as 400 - 500 does.
    controller.Update(c.elapsed);
    EXPECT_FLOAT_EQ(controller.GetTime(), c.time);
    EXPECT_TRUE(controller.IsPlaying());  // also at the end without loop
  }
}

TEST(AnimationController, StoppedOrEmptyControllerIgnoresUpdate) {
  CAnimationController controller = ControllerOf(PositionTrack({{1000, {}}}));
  controller.SetTime(100);
  // Before Play the controller is stopped, so Update leaves the time alone. Stop after Play does
  // the same.
  controller.Update(250);
  EXPECT_EQ(controller.GetTime(), 100.0f);
  controller.Play(false);
  controller.Stop();
  controller.Update(250);
  EXPECT_EQ(controller.GetTime(), 100.0f);

  CAnimationController empty;
  empty.Play(true);
  // With no tracks there is no length to run over, so playing changes nothing.
  empty.Update(250);
  EXPECT_EQ(empty.GetTime(), 0.0f);
}

TEST(AnimationController, SetTimeClampsToTheLength) {
  CAnimationController controller = ControllerOf(PositionTrack({{0, {}}, {1000, {}}}));
  struct Case {
    float set, time;
  } cases[] = {{-5, 0}, {5000, 1000}, {300, 300}, {1000, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    // SetTime clamps into [0, length], and both ends are reachable.
    controller.SetTime(c.set);
    EXPECT_EQ(controller.GetTime(), c.time);
  }
}

TEST(AnimationController, WithoutCurrentAnimationTimeStaysAndMatrixIsIdentity) {
  CAnimationController controller;
  controller.SetTime(500);
  // Without a current track SetTime is ignored and GetMatrix falls back to identity.
  EXPECT_EQ(controller.GetTime(), 0.0f);
  EXPECT_TRUE(MatrixEq(controller.GetMatrix(), CMatrix::Identity()));
}

TEST(AnimationController, ResetRewindsAndStopsButKeepsLoop) {
  CAnimationController controller = ControllerOf(PositionTrack({{1000, {}}}));
  controller.Play(true);
  controller.Update(300);
  controller.Reset();
  EXPECT_EQ(controller.GetTime(), 0.0f);
  EXPECT_FALSE(controller.IsPlaying());
  // Reset clears the time and the playing flag but leaves the loop flag that Play set.
  EXPECT_TRUE(controller.IsLooping());
}

TEST(AnimationController, LoopOfLengthZeroStaysAtZero) {
  struct Case {
    const char* what;
    std::vector<CPositionKey> keys;
  } cases[] = {
      {"one key", {{0, {1, 2, 3}}}},
      {"two keys at time 0", {{0, {1, 2, 3}}, {0, {4, 5, 6}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CAnimationController controller = ControllerOf(PositionTrack(c.keys));
    controller.Play(true);
    for (int i = 0; i < 5; ++i) {
      // At length 0 the wrap has no range, and the two-key case has a zero interval between its
      // keys. The test still demands time 0 and a finite matrix on every frame.
      controller.Update(16);
      EXPECT_EQ(controller.GetTime(), 0.0f);
      EXPECT_TRUE(testsupport::AllFinite(controller.GetMatrix()));
    }
  }
}

TEST(AnimationController, FirstAnimationByNameBecomesCurrent) {
  CAnimationTrackPtr walk = PositionTrack({{1000, {}}}, "walk");
  CAnimationTrackPtr idle = PositionTrack({{500, {}}}, "idle");
  for (bool walkFirst : {true, false}) {
    SCOPED_TRACE(walkFirst);
    CAnimationMap animations;
    if (walkFirst) {
      animations["walk"] = walk;
      animations["idle"] = idle;
    } else {
      animations["idle"] = idle;
      animations["walk"] = walk;
    }
    CAnimationController added;
    added.AddAnimations(animations);
    // Whichever track is inserted first, idle is picked, so the current animation is the first in
    // the map's name order, not in insertion order. AddAnimations and SetAnimations agree on this.
    EXPECT_EQ(added.GetCurrentAnimation().Get(), idle.Get());
    CAnimationController set;
    set.SetAnimations(animations);
    EXPECT_EQ(set.GetCurrentAnimation().Get(), idle.Get());
  }
  // A current animation stays; equal names are overwritten.
  CAnimationController controller;
  controller.AddAnimations({{"walk", walk}});
  controller.AddAnimations({{"idle", idle}, {"walk", idle}});
  // Adding to a controller that already has a current track keeps that track. The second walk
  // entry replaces the first, so there are two entries, and index 1, walk, now holds idle.
  EXPECT_EQ(controller.GetCurrentAnimation().Get(), walk.Get());
  EXPECT_EQ(controller.GetAnimationCount(), 2);
  EXPECT_EQ(controller.GetAnimation(1).Get(), idle.Get());
  // Indices outside [0, count) give an empty handle.
  EXPECT_FALSE(controller.GetAnimation(2));
  EXPECT_FALSE(controller.GetAnimation(-1));
}

TEST(AnimationController, CopyStartsAFreshClockAssignmentTakesTheClock) {
  CAnimationTrackPtr track = PositionTrack({{0, {}}, {1000, {}}});
  CAnimationController source = ControllerOf(track);
  source.SetTime(300);
  source.Play(true);
  source.SetSpeed(2);
  source.SetEnabled(false);

  CAnimationController copy(source);
  CAnimationController assigned;
  assigned = source;
  struct Case {
    const char* what;
    const CAnimationController* c;
    float time;
    bool playing, loop;
  } cases[] = {{"copy", &copy, 0, false, false}, {"assignment", &assigned, 300, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The copy constructor keeps the tracks, the current track and the speed, but starts at time
    // 0, stopped and not looping. Assignment also takes the time, playing and loop. Neither
    // carries the disabled flag, so both report enabled.
    EXPECT_EQ(c.c->GetTime(), c.time);
    EXPECT_EQ(c.c->IsPlaying(), c.playing);
    EXPECT_EQ(c.c->IsLooping(), c.loop);
    EXPECT_TRUE(c.c->IsEnabled());
    EXPECT_EQ(c.c->GetSpeed(), 2.0f);
    EXPECT_EQ(c.c->GetCurrentAnimation().Get(), track.Get());
    EXPECT_EQ(c.c->GetAnimationCount(), 1);
  }
}

// Under the sanitizer build a count that never reaches 0 leaks and one that frees twice aborts.
TEST(AnimationTrackPtr, CountsHoldersAndFreesOnce) {
  CAnimationTrack* track = new CAnimationTrack();
  // A fresh track has count 0 until a handle takes it.
  EXPECT_EQ(track->GetRefCount(), 0u);
  {
    CAnimationTrackPtr a(track);
    EXPECT_EQ(track->GetRefCount(), 1u);
    {
      CAnimationTrackPtr b(a);
      CAnimationMap map{{"x", a}};
      EXPECT_EQ(track->GetRefCount(), 3u);
      CAnimationController c;
      c.SetAnimations(map);  // map entry and current
      CAnimationController d(c);
      // a, b and the map make 3. c adds its map entry and its current pointer, making 5, and the
      // copy d adds the same two, making 7. Everything but a goes at the end of the block, back to
      // 1.
      EXPECT_EQ(track->GetRefCount(), 7u);
    }
    EXPECT_EQ(track->GetRefCount(), 1u);
    CAnimationTrackPtr& alias = a;
    a = alias;  // self-assignment must not free on the way
    EXPECT_EQ(track->GetRefCount(), 1u);
    // A second handle built from the raw pointer joins the same count rather than starting its
    // own, giving 2. Assigning an empty handle then drops it back to 1.
    CAnimationTrackPtr same(track);
    a = same;
    EXPECT_EQ(track->GetRefCount(), 2u);
    CAnimationTrackPtr empty;
    same = empty;
    EXPECT_EQ(track->GetRefCount(), 1u);
  }
  // The last handle went; a second track is freed by assignment at once.
  CAnimationTrackPtr holder(new CAnimationTrack());
  // Assigning an empty handle drops the only reference, and the handle then tests false.
  holder = CAnimationTrackPtr();
  EXPECT_FALSE(holder);

  CAnimationTrack loose;
  EXPECT_EQ(loose.Release(), 0u);  // never below 0
}

}  // namespace
