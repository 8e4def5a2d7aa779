/*
 * Tests the process-wide event manager, which holds timed Lua commands: scripts add records
 * through the Lua AddEvent and ClearEvents functions, then synthetic frames are fed in and each
 * frame's effects are read back as the camera names RecordingApplication recorded. A table of
 * cases covers absolute and relative timing, paused frames, order, clearing, and records added by
 * commands. Separate tests cover an unknown event type, a failing command, and the program's own
 * root reaching the manager.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_engine.h"
#include "quenlor_events.h"
#include "quenlor_exception.h"
#include "quenlor_scripting.h"
#include "recording_application.h"

using namespace Quenlor;
using testsupport::FakeEngine;
using testsupport::RecordingApplication;
using Names = std::vector<std::string>;

namespace {

// The program's event manager and Lua state, driven with synthetic frames; commands show
// themselves through the application's camera hook.
class TimedEvents : public ::testing::Test {
 protected:
  // The manager is one instance for the whole process, so clearing it on both construction and
  // teardown keeps records from one test, including a test that threw, out of the next.
  TimedEvents() : app(engine) { CEventManager::Instance().Clear(); }
  ~TimedEvents() override { CEventManager::Instance().Clear(); }

  // The cameras the commands of one frame asked for.
  Names Frame(double elapsed, double time) {
    // Emptied first so the returned list holds only what this frame's commands asked for.
    app.cameras.clear();
    CFrameEvent event;
    event.elapsed = elapsed;
    event.time = time;
    EXPECT_TRUE(CEventManager::Instance().FrameStarted(event));
    return app.cameras;
  }

  FakeEngine engine;
  RecordingApplication app;
};

// One synthetic frame: elapsed and time go into CFrameEvent as given, and ran is the cameras
// expected from that frame, in order.
struct FrameStep {
  double elapsed;
  double time;
  Names ran;
};

struct EventCase {
  const char* what;
  const char* script;  // run before the first frame
  std::vector<FrameStep> frames;
};

// The timings in these cases: an absolute record fires only once time is past its value (5000
// stays quiet at 5000 and fires at 5100), and relative 250 with 100 ms frames fires in the third
// frame, at time 300.
const std::vector<EventCase> kCases = {
    {"absolute: the first frame past the time, not at it",
     "AddEvent(true, 5000, \"ChangeCamera('c2')\")",
     {{100, 4900, {}}, {100, 5000, {}}, {100, 5100, {"c2"}}, {100, 5200, {}}}},
    {"relative 0: the next frame", "AddEvent(false, 0, \"ChangeCamera('now')\")",
     {{16, 16, {"now"}}, {16, 32, {}}}},
    {"relative 250: the third 100 ms frame", "AddEvent(false, 250, \"ChangeCamera('r')\")",
     {{100, 100, {}}, {100, 200, {}}, {100, 300, {"r"}}, {100, 400, {}}}},
    {"paused frames fire only what had no time left",
     "AddEvent(false, 50, \"ChangeCamera('rel')\") "
     "AddEvent(true, 300, \"ChangeCamera('abs')\") "
     "AddEvent(false, 0, \"ChangeCamera('zero')\")",
     {{0, 300, {"zero"}}, {0, 300, {}}, {100, 400, {"rel", "abs"}}}},
    {"two due in one frame run in the order added",
     "AddEvent(false, 100, \"ChangeCamera('first')\") AddEvent(true, 50, \"ChangeCamera('second')\")",
     {{100, 100, {"first", "second"}}}},
    {"nothing runs after ClearEvents",
     "AddEvent(false, 0, \"ChangeCamera('x')\") AddEvent(true, 0, \"ChangeCamera('y')\") ClearEvents()",
     {{100, 100, {}}, {100, 200, {}}}},
    {"a command that clears ends the walk; what it adds runs next frame",
     "AddEvent(false, 0, [[ClearEvents() AddEvent(false, 0, \"ChangeCamera('X')\")]]) "
     "AddEvent(false, 0, \"ChangeCamera('never')\")",
     {{100, 100, {}}, {100, 200, {"X"}}, {100, 300, {}}}},
    {"a record a command adds is first looked at in the next frame",
     "AddEvent(false, 0, [[ChangeCamera('outer') AddEvent(false, 0, \"ChangeCamera('inner')\")]]) "
     "AddEvent(false, 0, \"ChangeCamera('after')\")",
     {{100, 100, {"outer", "after"}}, {100, 200, {"inner"}}}},
};

}  // namespace

TEST_F(TimedEvents, Table) {
  for (const EventCase& c : kCases) {
    SCOPED_TRACE(c.what);
    // All cases share one test, so the manager is cleared before each one, not just by the
    // fixture.
    CEventManager::Instance().Clear();
    CScriptingManager::Instance().ExecuteCommand(c.script);
    for (size_t i = 0; i < c.frames.size(); ++i) {
      // Frame numbers in the trace are 1-based.
      SCOPED_TRACE("frame " + std::to_string(i + 1));
      const FrameStep& step = c.frames[i];
      EXPECT_EQ(Frame(step.elapsed, step.time), step.ran);
    }
  }
}

TEST_F(TimedEvents, OtherTypesAreLeftAlone) {
  // The type-2 record is expected never to run, even with the clock at 1e9, while the
  // EVENT_RELATIVE record beside it runs in the first frame.
  CEventManager::Instance().Add(2, 0.0f, "ChangeCamera('two')");
  CEventManager::Instance().Add(EVENT_RELATIVE, 0.0f, "ChangeCamera('one')");
  EXPECT_EQ(Frame(100, 100), Names{"one"});
  EXPECT_EQ(Frame(100, 1e9), Names{});
}

TEST_F(TimedEvents, FailingCommandThrowsAndKeepsTheRecordsAfterIt) {
  // The first command raises a Lua error, and FrameStarted is expected to let it out as an
  // Exception carrying ERR_GENERAL and Lua's own message.
  CScriptingManager::Instance().ExecuteCommand(
      "AddEvent(false, 0, \"error('boom')\") AddEvent(false, 100, \"ChangeCamera('kept')\")");
  CFrameEvent event;
  event.elapsed = 50;
  event.time = 50;
  try {
    CEventManager::Instance().FrameStarted(event);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetCode(), ERR_GENERAL);
    EXPECT_EQ(e.GetDetails(), "[string \"error('boom')\"]:1: boom");
  }
  // The walk stopped before the second record: its delay is still whole.
  EXPECT_EQ(Frame(50, 100), Names{});
  EXPECT_EQ(Frame(50, 150), Names{"kept"});
}

TEST_F(TimedEvents, GlobalInitialiserRegisteredTheManagerWithTheProgramRoot) {
  CScriptingManager::Instance().ExecuteCommand("AddEvent(false, 0, \"error('from the loop')\")");
  // The program's root, not the test's: its frame start reaches the manager, whose failing
  // command ends the frame before anything needs a device.
  CRoot::ReplaceInstance(nullptr);
  // With no replacement set, Instance() reaches the program's own root, and the error from the
  // queued command is expected to come out of RenderOneFrame.
  EXPECT_THROW(CRoot::Instance().RenderOneFrame(), Exception);
  // EXPECT_THROW does not end the test, so the fake engine's root is put back whether or not the
  // throw happened.
  CRoot::ReplaceInstance(&engine.root());
}
