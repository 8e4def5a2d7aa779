/*
 * Tests the root's render loop against a fake engine whose graphics side records each call as a
 * line. Recorder frame handlers log their start and end calls into that same record and answer
 * true or false as a test sets. QueueRecorder stands in for the render-queue step and ends the
 * loop after five frames. The RootLoop fixture makes a window, installs the queue step and clears
 * the record, so each test sees only the loop's lines. A full frame is PumpEvents, each handler's
 * FrameStarted, BeginScene, RunQueues, EndScene, Present, then each handler's FrameEnded. Other
 * tests cover how loops end, handler removal, and how the root seeds the random source.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fake_clock.h"
#include "fake_engine.h"
#include "platform/clock.h"
#include "quenlor_application.h"
#include "quenlor_d3d9renderwindow.h"
#include "quenlor_random.h"
#include "quenlor_root.h"
#include "quenlor_timer.h"

using namespace Quenlor;
using testsupport::FakeEngine;
using Lines = std::vector<std::string>;

namespace {

// Writes its calls into the fake's record and answers as the test sets it.
class Recorder : public CFrameHandler {
 public:
  // Holds the engine by reference, so the engine must outlive the recorder.
  Recorder(FakeEngine& engine, const char* name) : m_Engine(engine), m_strName(name) {}

  // Records the call first and stores a copy of the event, then may queue an end and run the hook.
  // A clock change made in the hook cannot alter the event this call already stored.
  bool FrameStarted(const CFrameEvent& event) override {
    m_Engine.graphics().Record(std::string("FrameStarted ") + m_strName);
    started.push_back(event);
    if (queueEndOnStart) m_Engine.root().QueueEndRendering();
    if (onStart) onStart();
    return startAnswer;
  }
  bool FrameEnded(const CFrameEvent& event) override {
    m_Engine.graphics().Record(std::string("FrameEnded ") + m_strName);
    ended.push_back(event);
    // Posts the close only on the first FrameEnded, so one close is waiting for the next frame's
    // PumpEvents.
    if (closeOnFirstEnd && ended.size() == 1) m_Engine.PostClose();
    return endAnswer;
  }

  // Answers for FrameStarted and FrameEnded; a false answer from either stops the loop, as
  // kEndings shows.
  bool startAnswer = true;
  bool endAnswer = true;
  bool queueEndOnStart = false;
  bool closeOnFirstEnd = false;
  std::function<void()> onStart;
  std::vector<CFrameEvent> started, ended;

 private:
  FakeEngine& m_Engine;
  const char* m_strName;
};

// The render-queue step; stops a loop that would otherwise run on after a few frames.
class QueueRecorder : public IRenderQueueRunner {
 public:
  explicit QueueRecorder(FakeEngine& engine) : m_Engine(engine) {}
  void RunQueues() override {
    m_Engine.graphics().Record("RunQueues");
    // Stops the loop at the fifth frame as a safety limit for tests whose handlers never end the
    // loop themselves.
    if (++m_nFrames >= 5) m_Engine.root().QueueEndRendering();
  }

 private:
  FakeEngine& m_Engine;
  int m_nFrames = 0;
};

class RootLoop : public ::testing::Test {
 protected:
  // The window is created and the queue step wired before the record is cleared, so
  // window-creation lines never reach a test's expected record.
  RootLoop() : queues(engine) {
    window = engine.root().CreateRenderWindow(0, plat::GetModuleInstance(), "", false);
    engine.root().SetRenderQueues(&queues);
    engine.graphics().ClearRecord();
  }

  FakeEngine engine;
  QueueRecorder queues;
  CD3D9RenderWindow* window = nullptr;
};

// Members of one object lie in declaration order, so the handlers' address order is a, app, b.
struct Handlers {
  Handlers(FakeEngine& engine, CD3D9RenderWindow* window)
      : a(engine, "A"), app(window), b(engine, "B") {}
  Recorder a;
  CAppFrameHandler app;
  Recorder b;
};

// One complete frame as the loop records it, with handlers A and B in address order.
const Lines kFullFrame = {"PumpEvents", "FrameStarted A", "FrameStarted B", "BeginScene",
                          "RunQueues",  "EndScene",       "Present",        "FrameEnded A",
                          "FrameEnded B"};

}  // namespace

TEST_F(RootLoop, OneFrameRunsInAddressOrderAroundTheDeviceCalls) {
  testsupport::FakeClock clock(1000);
  // Points the timer at the fake clock for this test's scope, so the timer reads the counter
  // values the test sets.
  testsupport::ScopedTimerClock scoped(&clock);
  CTimer::Instance().Update();  // starts the timer at counter 0
  // Forty counter steps pass between the timer's first Update and the frame.
  clock.counter = 40;

  Handlers h(engine, window);
  // Registered against address order, run in address order.
  engine.root().AddFrameHandler(&h.b);
  engine.root().AddFrameHandler(&h.a);
  // The end is queued during the frame, which still lets the frame finish, so exactly one full
  // frame is recorded.
  h.a.queueEndOnStart = true;
  // The root must not update the timer again within the frame.
  h.a.onStart = [&] { clock.counter = 90; };

  engine.root().StartRendering();

  EXPECT_EQ(engine.record(), kFullFrame);
  for (Recorder* r : {&h.a, &h.b}) {
    ASSERT_EQ(r->started.size(), 1u);
    ASSERT_EQ(r->ended.size(), 1u);
    // Every call to either handler sees 40, not 90. The timer was read once before the handlers
    // ran, and A's hook moved the clock only afterwards; time also reads 40 because the timer
    // started at counter 0.
    EXPECT_DOUBLE_EQ(r->started[0].elapsed, 40.0);
    EXPECT_DOUBLE_EQ(r->started[0].time, 40.0);
    EXPECT_DOUBLE_EQ(r->ended[0].elapsed, 40.0);
    EXPECT_DOUBLE_EQ(r->ended[0].time, 40.0);
  }
}

namespace {

// One way for the loop to end: setUp registers handlers and sets their answers, expected is the
// whole record, and closed tells whether the window must end up closed.
struct Ending {
  const char* what;
  std::function<void(Handlers&, CRoot&)> setUp;
  Lines expected;
  bool closed;
};

// Takes the first list by value, so it appends to its own copy and leaves the caller's list, such
// as kFullFrame, untouched.
Lines Concat(Lines first, const Lines& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

const std::vector<Ending> kEndings = {
    {"FrameStarted false skips later handlers and the whole rest of the frame",
     [](Handlers& h, CRoot& root) {
       h.a.startAnswer = false;
       root.AddFrameHandler(&h.a);
       root.AddFrameHandler(&h.b);
     },
     {"PumpEvents", "FrameStarted A"},
     false},
    {"FrameEnded false ends after the present and skips later handlers",
     [](Handlers& h, CRoot& root) {
       h.a.endAnswer = false;
       root.AddFrameHandler(&h.a);
       root.AddFrameHandler(&h.b);
     },
     {"PumpEvents", "FrameStarted A", "FrameStarted B", "BeginScene", "RunQueues", "EndScene",
      "Present", "FrameEnded A"},
     false},
    {"QueueEndRendering lets the frame finish and pumps no more",
     [](Handlers& h, CRoot& root) {
       // The end is queued during A's start call but takes effect only after the frame, so the
       // record is exactly one full frame.
       h.a.queueEndOnStart = true;
       root.AddFrameHandler(&h.a);
       root.AddFrameHandler(&h.b);
     },
     kFullFrame, false},
    {"a handler registered twice runs once per frame",
     [](Handlers& h, CRoot& root) {
       h.a.queueEndOnStart = true;
       root.AddFrameHandler(&h.a);
       // The second add of the same handler is ignored, so A's lines appear once in the frame.
       root.AddFrameHandler(&h.a);
     },
     {"PumpEvents", "FrameStarted A", "BeginScene", "RunQueues", "EndScene", "Present",
      "FrameEnded A"},
     false},
    {"a close event ends the loop at the next frame's start calls",
     [](Handlers& h, CRoot& root) {
       // The close posted after frame one is handled in the next frame's pump, where DestroyWindow
       // is recorded before any handler runs. A still gets its start call, but the loop stops at
       // the app handler, so B, which follows it in address order, is never called.
       h.a.closeOnFirstEnd = true;
       root.AddFrameHandler(&h.a);
       root.AddFrameHandler(&h.app);
       root.AddFrameHandler(&h.b);
     },
     Concat(kFullFrame, {"PumpEvents", "DestroyWindow 1", "FrameStarted A"}),
     true},
};

}  // namespace

// Repeats the RootLoop setup by hand because each case needs a fresh engine, window and queue
// step.
TEST(Root, LoopEndings) {
  for (const Ending& ending : kEndings) {
    SCOPED_TRACE(ending.what);
    FakeEngine engine;
    QueueRecorder queues(engine);
    CD3D9RenderWindow* window =
        engine.root().CreateRenderWindow(0, plat::GetModuleInstance(), "", false);
    engine.root().SetRenderQueues(&queues);
    engine.graphics().ClearRecord();
    Handlers h(engine, window);
    ending.setUp(h, engine.root());

    engine.root().StartRendering();

    EXPECT_EQ(engine.record(), ending.expected);
    EXPECT_EQ(window->IsClosed(), ending.closed);
  }
}

TEST_F(RootLoop, StartRenderingClearsAnEarlierStop) {
  Handlers h(engine, window);
  h.a.queueEndOnStart = true;
  engine.root().AddFrameHandler(&h.a);
  // An end queued before StartRendering is cleared when the loop starts, so one frame still runs;
  // A then queues the end that stops the loop.
  engine.root().QueueEndRendering();
  engine.root().StartRendering();
  EXPECT_EQ(h.a.started.size(), 1u);
}

TEST_F(RootLoop, WithoutRenderQueuesTheDrawingStepIsEmpty) {
  engine.root().SetRenderQueues(nullptr);
  // With no queue step set, RenderOneFrame still returns true and records only the three device
  // calls. No PumpEvents line appears, and with no handlers there are no handler lines either.
  EXPECT_TRUE(engine.root().RenderOneFrame());
  EXPECT_EQ(engine.record(), (Lines{"BeginScene", "EndScene", "Present"}));
}

TEST(Root, ConstructorSeedsTheRandomSourceWithTheTickCount) {
  uint32_t before = plat::TickCount();
  CRoot root;
  int first = Random();
  int second = Random();
  uint32_t after = plat::TickCount();
  bool found = false;
  // Reseeds with each tick count from just before to just after construction and passes if one
  // seed reproduces both numbers. Using != after + 1 includes after itself and still ends if the
  // 32-bit count wraps between the two readings.
  for (uint32_t tick = before; tick != after + 1 && !found; ++tick) {
    SeedRandom(tick);
    found = Random() == first && Random() == second;
  }
  EXPECT_TRUE(found);
}

TEST_F(RootLoop, RemovedHandlerIsNotCalledAgain) {
  Recorder a(engine, "A");
  engine.root().AddFrameHandler(&a);
  engine.root().RemoveFrameHandler(&a);
  // A second removal of the same handler is allowed; after it, the frame holds only the device
  // calls and the queue step.
  engine.root().RemoveFrameHandler(&a);  // not there any more: nothing happens
  EXPECT_FALSE(engine.root().HasFrameHandler(&a));
  EXPECT_TRUE(engine.root().RenderOneFrame());
  EXPECT_EQ(engine.record(), (Lines{"BeginScene", "RunQueues", "EndScene", "Present"}));
}
