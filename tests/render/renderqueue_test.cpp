// The render queue: its containers' order of drawing and effect brackets, its effects by name,
// its lights, and the queues run for the root.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>

#include "fake_engine.h"
#include "log_capture.h"
#include "math_compare.h"
#include "platform/draw_skips.h"
#include "quenlor_camera.h"
#include "quenlor_effectcamera.h"
#include "quenlor_fxeffect.h"
#include "quenlor_renderstage.h"
#include "render_support.h"

using namespace Quenlor;
using namespace rendertest;

namespace {

// Takes the shared queue fixture as it is, so each test has its current queue, the captured log,
// the engine and the data folder.
class RenderQueueTest : public QueueFixture {};

// One target to queue: its name, the recording effect that draws it, its position on z, and how
// many world matrices it reports.
struct Item {
  const char* target;
  const char* effect;  // A and B: "ascsort", D: "descsort", N: "nosort"
  float z;
  // IsVisible returns this count; at 0 the target reports no matrices, and only the nosort
  // container still takes it.
  unsigned matrices = 1;
};

}  // namespace

// Each case builds its own queue, so no item, effect or camera carries over, and the whole list of
// calls is compared. In ascsort and descsort, a run of items of one effect sits inside one outer
// Begin/End, and each item also gets its own Begin, BeginPass(0), Render and End. Nosort has only
// the per-item bracket. Containers draw ascsort, then descsort, then nosort. Without a camera, a,
// b and c at 5, 5 and -5 count as equally far, so only the order of adding decides.
TEST_F(RenderQueueTest, ContainersDrawInTheirOrderWithTheirEffects) {
  struct Case {
    const char* what;
    std::vector<Item> items;
    Lines expected;
    float cameraZ = 0.0f;  // the current camera's position; none when 0
    // When set, ClearContainers runs after the items are added, so RenderContainers must call
    // nothing at all.
    bool clearFirst = false;
  };
  const Case cases[] = {
      {"ascsort draws the nearest first",
       {{"t20", "A", 20}, {"t10", "A", 10}},
       {"A.Begin", "A.Begin", "A.BeginPass(0)", "Render t10", "A.End", "A.Begin", "A.BeginPass(0)", "Render t20",
        "A.End", "A.End"}},
      {"descsort draws the farthest first",
       {{"t10", "D", 10}, {"t20", "D", 20}},
       {"D.Begin", "D.Begin", "D.BeginPass(0)", "Render t20", "D.End", "D.Begin", "D.BeginPass(0)", "Render t10",
        "D.End", "D.End"}},
      {"equal distances keep the order of adding in ascsort",
       {{"a", "A", 5}, {"b", "A", 5}, {"c", "A", -5}},
       {"A.Begin", "A.Begin", "A.BeginPass(0)", "Render a", "A.End", "A.Begin", "A.BeginPass(0)", "Render b", "A.End",
        "A.Begin", "A.BeginPass(0)", "Render c", "A.End", "A.End"}},
      {"equal distances reverse the order of adding in descsort",
       {{"a", "D", 5}, {"b", "D", 5}, {"c", "D", -5}},
       {"D.Begin", "D.Begin", "D.BeginPass(0)", "Render c", "D.End", "D.Begin", "D.BeginPass(0)", "Render b", "D.End",
        "D.Begin", "D.BeginPass(0)", "Render a", "D.End", "D.End"}},
      {"a target without matrices enters only nosort",
       {{"hidden", "A", 1, 0}, {"hiddenToo", "D", 1, 0}, {"listed", "N", 1, 0}},
       {"N.Begin", "N.BeginPass(0)", "Render listed", "N.End"}},
      {"containers draw at priorities 100, 300, 400",
       {{"n", "N", 1}, {"d", "D", 1}, {"a", "A", 1}},
       {"A.Begin", "A.Begin", "A.BeginPass(0)", "Render a", "A.End", "A.End", "D.Begin", "D.Begin", "D.BeginPass(0)",
        "Render d", "D.End", "D.End", "N.Begin", "N.BeginPass(0)", "Render n", "N.End"}},
      {"nosort brackets every item on its own",
       {{"x", "N", 1}, {"y", "N", 1}},
       {"N.Begin", "N.BeginPass(0)", "Render x", "N.End", "N.Begin", "N.BeginPass(0)", "Render y", "N.End"}},
      {"a run of one effect shares one more bracket",
       {{"x", "A", 1}, {"y", "A", 2}, {"z", "B", 3}},
       {"A.Begin", "A.Begin", "A.BeginPass(0)", "Render x", "A.End", "A.Begin", "A.BeginPass(0)", "Render y", "A.End",
        "A.End", "B.Begin", "B.Begin", "B.BeginPass(0)", "Render z", "B.End", "B.End"}},
      {"the distance is taken from the current camera",
       {{"t10", "A", 10}, {"t20", "A", 20}},
       {"A.Begin", "A.Begin", "A.BeginPass(0)", "Render t20", "A.End", "A.Begin", "A.BeginPass(0)", "Render t10",
        "A.End", "A.End"},
       30.0f},
      {"a position that is not a number sorts as the farthest",
       {{"nan", "A", std::nanf("")}, {"t5", "A", 5}, {"t1", "A", 1}},
       {"A.Begin", "A.Begin", "A.BeginPass(0)", "Render t1", "A.End", "A.Begin", "A.BeginPass(0)", "Render t5", "A.End",
        "A.Begin", "A.BeginPass(0)", "Render nan", "A.End", "A.End"}},
      {"empty containers call nothing", {}, {}},
      {"cleared containers draw nothing", {{"x", "A", 1}, {"y", "N", 1}}, {}, 0.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lines lines;
    CRenderQueue fresh;
    std::map<std::string, CBaseEffect*> effects;
    // A and B share ascsort, so a change of effect inside one container shows as a new outer
    // bracket.
    for (auto [name, container] : {std::pair{"A", "ascsort"}, {"B", "ascsort"}, {"D", "descsort"}, {"N", "nosort"}})
      effects[name] = fresh.RegisterEffect(new RecordingEffect(name, container, lines));
    // The camera looks along +z from cameraZ. With cameraZ at 30, t10 is 20 away and t20 is 10
    // away, so ascsort draws t20 first, the reverse of the case without a camera.
    CCamera camera("camera", CVector3(0, 0, c.cameraZ), CVector3(0, 0, c.cameraZ + 1), 45, 1, 100);
    // At 0 the camera is left out of the queue, so the distances are taken with no current camera.
    if (c.cameraZ != 0.0f) {
      // Computes the camera's world matrix before the queue can read its position.
      camera.ProcessTree(CNode::PROCESS_WORLD_MATRIX);
      fresh.AddCamera(&camera);
      fresh.SetCamera(0);
    }
    // A deque keeps earlier targets at their addresses as more are added, and each CRenderItem
    // keeps a pointer to its target.
    std::deque<TestTarget> targets;
    for (const Item& item : c.items) {
      // at() throws on an effect letter the map lacks, which fails the case instead of queuing a
      // null effect.
      targets.emplace_back(item.target, lines, effects.at(item.effect), item.z, item.matrices);
      fresh.Add(CRenderItem(&targets.back(), 0));
    }
    if (c.clearFirst) fresh.ClearContainers();
    fresh.RenderContainers();
    EXPECT_EQ(lines, c.expected);
  }
}

// With a camera, what is drawn before the last item that hides what is behind it is left out;
// the items from it on draw as ever.
TEST_F(RenderQueueTest, WhatLiesBeforeAnItemThatHidesEverythingBehindItIsLeftOut) {
  // hiding names the targets whose HidesWhatIsBehind returns true. rendered is the expected list
  // of Render lines with the draw skips on. When camera is false, the camera stays out of the
  // queue.
  struct Case {
    const char* what;
    std::vector<Item> items;
    std::vector<const char*> hiding;
    Lines rendered;
    bool camera = true;
  };
  // In the descsort case, far (20) draws before near (10). When near hides, far and the earlier
  // ascsort item a are both left out. When first and second both hide, second is drawn last, so
  // first and x are left out.
  const Case cases[] = {
      {"in one container", {{"x", "N", 1}, {"cover", "N", 1}, {"y", "N", 1}}, {"cover"}, {"Render cover", "Render y"}},
      {"the containers drawn before",
       {{"a", "A", 1}, {"d", "D", 1}, {"cover", "N", 1}, {"n", "N", 1}},
       {"cover"},
       {"Render cover", "Render n"}},
      {"in drawing order: far to near in descsort",
       {{"a", "A", 1}, {"near", "D", 10}, {"far", "D", 20}, {"n", "N", 1}},
       {"near"},
       {"Render near", "Render n"}},
      {"the last of two", {{"first", "N", 1}, {"x", "N", 1}, {"second", "N", 1}}, {"first", "second"}, {"Render second"}},
      {"nothing hides", {{"a", "A", 1}, {"n", "N", 1}}, {}, {"Render a", "Render n"}},
      {"without a camera nothing is known of the screen",
       {{"x", "N", 1}, {"cover", "N", 1}},
       {"cover"},
       {"Render x", "Render cover"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lines lines;
    CRenderQueue fresh;
    std::map<std::string, CBaseEffect*> effects;
    for (auto [name, container] : {std::pair{"A", "ascsort"}, {"D", "descsort"}, {"N", "nosort"}})
      effects[name] = fresh.RegisterEffect(new RecordingEffect(name, container, lines));
    // The camera is set up in every case, but it is added to the queue only when c.camera holds.
    CCamera camera("camera", CVector3(0, 0, -5), CVector3(0, 0, 0), 45, 1, 100);
    camera.ProcessTree(CNode::PROCESS_WORLD_MATRIX);
    if (c.camera) {
      fresh.AddCamera(&camera);
      fresh.SetCamera(0);
    }
    std::deque<TestTarget> targets;
    for (const Item& item : c.items) {
      targets.emplace_back(item.target, lines, effects.at(item.effect), item.z, item.matrices);
      // The or runs over the whole list, so a target that matches any hiding name ends up hiding.
      for (const char* name : c.hiding) targets.back().hides = targets.back().hides || std::string(name) == item.target;
      fresh.Add(CRenderItem(&targets.back(), 0));
    }
    // With the draw skips off, everything is drawn.
    for (bool skips : {true, false}) {
      // The same queued items are drawn twice, once with the skips on and once with them off,
      // without being added again; RenderContainers leaves them queued.
      plat::SetDrawSkipsOn(skips);
      lines.clear();
      fresh.RenderContainers();
      // The skips are put back on at once, so later cases and tests start with them on.
      plat::SetDrawSkipsOn(true);
      Lines rendered;
      // Keeps only the Render lines, since the effects write their brackets into the same list.
      for (const std::string& line : lines)
        if (line.rfind("Render ", 0) == 0) rendered.push_back(line);
      // With the skips off, only the count is compared: every item is drawn once.
      if (skips)
        EXPECT_EQ(rendered, c.rendered);
      else
        EXPECT_EQ(rendered.size(), c.items.size());
    }
  }
}

// Each of the four items is added three times, and none of them reaches Render. The log holds
// three errors containing "skipped", far fewer than the twelve items added, so a target already
// reported is not reported again. The message names the material index the item was added with.
TEST_F(RenderQueueTest, AnItemWithoutEffectIsSkippedAndLoggedOncePerTarget) {
  Lines lines;
  TestTarget noEffect("plain", lines, nullptr), another("other", lines, nullptr);
  // Overrides only Render, so every other question goes to IRenderTarget's own versions.
  class NoMaterial : public IRenderTarget {
    plat::DeviceResult Render(uint32_t) override { return plat::DEV_OK; }
  } noMaterial;
  for (int frame = 0; frame < 3; ++frame) {
    queue->Add(CRenderItem(&noEffect, 0));
    queue->Add(CRenderItem(&another, 2));
    queue->Add(CRenderItem(&noMaterial, 0));
    // A null target is queued as well, and RenderContainers must pass over it.
    queue->Add(CRenderItem(nullptr, 0));
  }
  queue->RenderContainers();
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(log.CountContaining(LOG_ERROR, "skipped"), 3) << log.Text();
  EXPECT_EQ(log.Count(LOG_ERROR, "Render item of material 2 skipped: it has no effect to draw it"), 1);
}

TEST_F(RenderQueueTest, EffectsByName) {
  // Copies the three effect files into the data folder and rescans, so the resource manager can
  // find them by name.
  UseData({"a.fx", "absent.fx", "bad.fx"});
  CBaseEffect* defaultEffect = queue->GetDefaultEffect();
  ASSERT_NE(defaultEffect, nullptr);
  // The default effect is named "::default", can be found by that name, and draws in the nosort
  // container.
  EXPECT_EQ(defaultEffect->GetName(), "::default");
  EXPECT_EQ(queue->GetEffect("::default", false), defaultEffect) << "the default is one of the queue's effects";
  EXPECT_EQ(defaultEffect->GetContainer(), queue->GetContainer("nosort"));

  // Loaded once, then found.
  CBaseEffect* a = queue->GetEffect("a.fx", true);
  // a.fx loads as an effect of its own in the ascsort container, and a later lookup without
  // loading returns the same object.
  ASSERT_NE(a, defaultEffect);
  EXPECT_EQ(a->GetContainer(), queue->GetContainer("ascsort"));
  EXPECT_EQ(queue->GetEffect("a.fx", false), a);
  // LoadEffect makes a second effect with the same name. RegisterEffect returns the one it already
  // holds and logs this once at info level.
  EXPECT_EQ(queue->RegisterEffect(LoadEffect("a.fx")), a);
  EXPECT_EQ(log.Count(LOG_INFO, "Trying to add effect with dublicate name \"a.fx\". Will return previous effect."), 1);

  // Absent names give the default, and only a load request loads.
  EXPECT_EQ(queue->GetEffect("other.fx", false), defaultEffect);
  EXPECT_EQ(queue->GetEffect(nullptr, true), defaultEffect);

  // Failures give the default and are not tried again.
  struct Case {
    const char* name;
    int level;
    const char* message;
  };
  // absent.fx names a container the queue does not have, bad.fx fails to load, and missing.fx is
  // not in the data folder. Each name is asked for three times, twice with a load request, yet it
  // logs only once, because the failure is remembered.
  for (const Case& c :
       {Case{"absent.fx", LOG_ERROR, "Effect container \"nowhere\" declared in effect \"absent.fx\" is absent. Ignoring effect."},
        Case{"bad.fx", LOG_INFO, "Error while loading effect \"bad.fx\": Error: 6:"},
        Case{"missing.fx", LOG_INFO, "missing.fx"}}) {
    SCOPED_TRACE(c.name);
    log.Mark();
    EXPECT_EQ(queue->GetEffect(c.name, true), defaultEffect);
    EXPECT_EQ(queue->GetEffect(c.name, true), defaultEffect);
    EXPECT_EQ(queue->GetEffect(c.name, false), defaultEffect);
    EXPECT_EQ(log.CountContaining(c.level, c.message), 1) << log.Text();
  }
}

TEST_F(RenderQueueTest, EveryEffectIsDeletedOnce) {
  Lines lines;
  // The counter is static and shared by every RecordingEffect, so it is reset before counting.
  RecordingEffect::deleted = 0;
  {
    CRenderQueue fresh;
    CBaseEffect* kept = fresh.RegisterEffect(new RecordingEffect("kept", "descsort", lines));
    // A second effect named "kept" is deleted at once, and the first one is returned.
    EXPECT_EQ(fresh.RegisterEffect(new RecordingEffect("kept", "nosort", lines)), kept);
    EXPECT_EQ(RecordingEffect::deleted, 1) << "the duplicate";
    // An effect that names the container "nowhere", which the queue lacks, is deleted, and the
    // default comes back.
    EXPECT_EQ(fresh.RegisterEffect(new RecordingEffect("lost", "nowhere", lines)), fresh.GetDefaultEffect());
    EXPECT_EQ(RecordingEffect::deleted, 2) << "the one naming an absent container";
    EXPECT_EQ(fresh.GetEffect("lost", true), fresh.GetDefaultEffect()) << "remembered, not loaded";
    // Registering the pointer the queue already holds returns it and deletes nothing.
    EXPECT_EQ(fresh.RegisterEffect(kept), kept) << "registering the same one again keeps it";
    fresh.SetDefaultEffect(kept);
    // Failed names follow the current default, so after SetDefaultEffect the name "lost" gives
    // kept.
    EXPECT_EQ(fresh.GetEffect("lost", false), kept);
  }
  // Leaving the scope destroys the queue, which deletes kept. That makes three in all: the
  // duplicate, the effect of the absent container, and kept.
  EXPECT_EQ(RecordingEffect::deleted, 3);
}

// Uses no fixture. A FakeEngine without a window gives no device, so the queue has no default
// effect and a lookup gives null. A target holding that null effect is queued, and drawing it
// writes nothing.
TEST(RenderQueueWithoutDevice, HasNoDefaultEffectAndStillSkipsSafely) {
  testsupport::FakeEngine engine;  // no window, so no device
  CRenderQueue queue;
  EXPECT_EQ(queue.GetDefaultEffect(), nullptr);
  EXPECT_EQ(queue.GetEffect("anything.fx", false), nullptr);
  Lines lines;
  TestTarget target("t", lines, queue.GetEffect("anything.fx", false));
  queue.Add(CRenderItem(&target, 0));
  queue.RenderContainers();
  EXPECT_TRUE(lines.empty());
}

TEST_F(RenderQueueTest, NearestLights) {
  std::vector<std::unique_ptr<CNode>> lights;
  // Five lights lie on the x axis. Seen from x = 15, they are 25, 25, 15, 5 and 65 away.
  for (float x : {40.0f, -10.0f, 30.0f, 20.0f, -50.0f}) {
    CMatrix local(true);
    local.m[3][0] = x;
    lights.push_back(std::make_unique<CNode>("light", local));
    lights.back()->ProcessTree(CNode::PROCESS_WORLD_MATRIX);
  }
  for (int i = 0; i < 5; ++i) queue->AddLight(lights[static_cast<size_t>(i)].get());
  CNode* out[5] = {};
  // Asked for three of the five, it returns 3 and fills out with the nearest first.
  ASSERT_EQ(queue->GetNearestLights(CVector3(15.0f, 0, 0), out, 3), 3);
  EXPECT_EQ(out[0], lights[3].get());  // 5 away
  EXPECT_EQ(out[1], lights[2].get());  // 15 away
  EXPECT_EQ(out[2], lights[0].get());  // 25 away, added before the other light 25 away
  // A request for no lights returns 0.
  EXPECT_EQ(queue->GetNearestLights(CVector3(), out, 0), 0);

  // With fewer lights than asked for, the count is the number held. From the origin, -10 is 10
  // away and 40 is 40 away, so lights[1] comes first.
  CRenderQueue two;
  two.AddLight(lights[0].get());
  two.AddLight(lights[1].get());
  ASSERT_EQ(two.GetNearestLights(CVector3(), out, 3), 2);
  EXPECT_EQ(out[0], lights[1].get());
  EXPECT_EQ(out[1], lights[0].get());
}

TEST_F(RenderQueueTest, StagesRunInOrderAndOwnedOnesAreDeleted) {
  struct Stage : IRenderStage {
    Stage(Lines& lines, const char* name) : lines(lines), name(name) {}
    ~Stage() override { lines.push_back(std::string("~") + name); }
    void Execute() override { lines.push_back(name); }
    Lines& lines;
    const char* name;
  };
  Lines lines;
  // This stage is not owned and lives on the stack, so its "~kept" is written only when the test
  // ends, after the check.
  Stage kept(lines, "kept");
  queue->AddStage(new Stage(lines, "owned"), true);
  queue->AddStage(&kept, false);
  // A null stage is not added, so two stages remain.
  queue->AddStage(nullptr, true);
  EXPECT_EQ(queue->GetStageCount(), 2u);
  // Stages run in the order they were added.
  queue->ExecuteStages();
  // ClearStages empties the list and deletes only the stage that was added as owned.
  queue->ClearStages();
  EXPECT_EQ(queue->GetStageCount(), 0u);
  EXPECT_EQ(lines, (Lines{"owned", "kept", "~owned"}));
}

using RenderQueueDeathTest = RenderQueueTest;

// Selecting camera 0 when the queue holds none stops the process at an assertion, and so does
// asking for the camera when none is set. The patterns escape the parentheses for the regular
// expression.
TEST_F(RenderQueueDeathTest, CameraMistakesStop) {
  EXPECT_DEATH(queue->SetCamera(0), "Assertion failed: nIndex < m_Cameras.size\\(\\)");
  EXPECT_DEATH(queue->GetCamera(), "Assertion failed: m_pCamera");
}

TEST_F(RenderQueueTest, QueuesRunInNameOrderEachCurrentWhileItsStagesRun) {
  Lines lines;
  struct Stage : IRenderStage {
    Stage(Lines& lines, const char* name, CRenderQueue* queue) : lines(lines), name(name), queue(queue) {}
    void Execute() override {
      lines.push_back(std::string(name) + (getCurrentRenderQueue().get() == queue ? " current" : " not current"));
    }
    Lines& lines;
    const char* name;
    CRenderQueue* queue;
  };
  CRenderQueues queues;
  // Constructing CRenderQueues hands it to the root.
  EXPECT_EQ(engine.root().GetRenderQueues(), &queues);
  for (const char* name : {"b", "0", "a"}) {
    // GetQueue returns a reference to the entry for the name and creates an empty entry if needed,
    // so assigning to it stores the queue.
    std::shared_ptr<CRenderQueue>& entry = queues.GetQueue(name);
    entry = std::make_shared<CRenderQueue>();
    // Each queue owns a stage that records whether that queue is the current one while the stage
    // runs.
    entry->AddStage(new Stage(lines, name, entry.get()), true);
  }
  queues.GetQueue("empty");  // an entry without a queue is passed over
  // Queues run in the order of their names, "0", "a", "b", and the empty entry is skipped.
  queues.RunQueues();
  EXPECT_EQ(lines, (Lines{"0 current", "a current", "b current"}));
  // The last queue run stays the current one afterwards.
  EXPECT_EQ(getCurrentRenderQueue(), queues.GetQueue("b"));
}

TEST_F(RenderQueueTest, EffectsReadTheCurrentQueuesCamera) {
  // The queues make themselves the source that the effect camera reads from.
  CRenderQueues queues;
  CMatrix view, projection;
  // The fixture's current queue has no camera yet, so the view comes back as the identity.
  GetEffectCamera(view, projection);
  EXPECT_TRUE(testsupport::MatrixEq(view, CMatrix::Identity())) << "no camera yet";

  CCamera camera("camera", CVector3(0, 0, -10), CVector3(), 45, 1, 100);
  camera.ProcessTree(CNode::PROCESS_WORLD_MATRIX);
  queue->AddCamera(&camera);
  queue->SetCamera(0);
  // After SetCamera, the view and projection are the camera's own.
  GetEffectCamera(view, projection);
  EXPECT_TRUE(testsupport::MatrixEq(view, camera.GetView()));
  EXPECT_TRUE(testsupport::MatrixEq(projection, camera.GetProjection()));
  // Resetting the current queue pointer leaves nothing to read, so the view falls back to the
  // identity.
  getCurrentRenderQueue().reset();
  GetEffectCamera(view, projection);
  EXPECT_TRUE(testsupport::MatrixEq(view, CMatrix::Identity())) << "no current queue";
}

// Destroying CRenderQueues clears both the root's pointer to it and the effect camera source it
// set.
TEST_F(RenderQueueTest, RenderQueuesLetGoOfTheRootAndTheEffectCamera) {
  {
    CRenderQueues queues;
    EXPECT_EQ(GetEffectCameraSource() != nullptr, true);
  }
  EXPECT_EQ(engine.root().GetRenderQueues(), nullptr);
  EXPECT_EQ(GetEffectCameraSource(), nullptr);
}
