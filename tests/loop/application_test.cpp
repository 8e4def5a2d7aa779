/*
 * Tests how an application's Run drives a fake engine. Run creates the window and device, calls
 * Initialize, runs the root's loop until the window closes, then destroys the window and calls
 * Deinitialize, returning that call's result. The fake engine records each platform and
 * application call as one line, and the tests compare those lines with the expected order.
 * RecordingApplication exposes hooks such as onInitialize and settable Initialize and Deinitialize
 * results, so a test can steer Run from inside its own steps. Further tests cover a negative
 * Initialize result, a throwing frame handler, the icon the root reports, the input handler base,
 * and two applications run in turn on one root.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_engine.h"
#include "quenlor_application.h"
#include "quenlor_d3d9renderwindow.h"
#include "quenlor_exception.h"
#include "recording_application.h"

using namespace Quenlor;
using testsupport::FakeEngine;
using testsupport::RecordingApplication;
using Lines = std::vector<std::string>;

namespace {

// One parameterised run: the display mode, whether the application installs itself as the window's
// input handler, and the record lines Run must produce.
struct RunCase {
  const char* what;
  bool fullscreen;
  bool inputHandler;
  Lines expected;
};

// Both cases expect the same six calls, differing only in the windowed or fullscreen word. The
// input-handler choice therefore does not show in the record and is checked on the window instead.
const std::vector<RunCase> kRuns = {
    {"windowed, with an input handler", false, true,
     {"CreateWindow 1 '' 800x600 windowed", "CreateDevice 1 800x600 windowed", "Initialize",
      "PumpEvents", "DestroyWindow 1", "Deinitialize"}},
    {"fullscreen, without one", true, false,
     {"CreateWindow 1 '' 800x600 fullscreen", "CreateDevice 1 800x600 fullscreen", "Initialize",
      "PumpEvents", "DestroyWindow 1", "Deinitialize"}},
};

// A frame handler whose FrameStarted throws through QUENLOR_EXCEPT, used to check that an
// exception raised inside the loop comes out of Run.
class ThrowingHandler : public CFrameHandler {
 public:
  bool FrameStarted(const CFrameEvent&) override {
    QUENLOR_EXCEPT(ERR_GENERAL, "handler failed", "ThrowingHandler::FrameStarted");
  }
};

}  // namespace

TEST(Application, RunCreatesTheWindowAndRunsUntilItCloses) {
  for (const RunCase& run : kRuns) {
    SCOPED_TRACE(run.what);
    FakeEngine engine;
    RecordingApplication app(engine);
    app.SetFullscreen(run.fullscreen);
    if (run.inputHandler) app.UseOwnInputHandler();
    // Any value other than 0 shows that Run returns what Deinitialize returned.
    app.deinitializeResult = 7;
    // Only the frame handler Run registers can end this loop.
    app.onInitialize = [&] { engine.PostClose(); };

    EXPECT_EQ(app.Run(), 7);

    EXPECT_EQ(engine.record(), run.expected);
    ASSERT_NE(app.GetWindow(), nullptr);
    // The window Run creates is the one the root renders to, and it is closed by the time Run
    // returns.
    EXPECT_EQ(engine.root().GetRenderWindow(), app.GetWindow());
    EXPECT_TRUE(app.GetWindow()->IsClosed());
    // Without UseOwnInputHandler the window has no input handler at all; with it, the application
    // itself is the handler.
    EXPECT_EQ(app.GetWindow()->GetInputHandler(),
              run.inputHandler ? static_cast<IInputHandler*>(&app) : nullptr);
  }
}

TEST(Application, NegativeInitializeSkipsTheLoopAndDeinitialize) {
  // Each negative Initialize result is returned unchanged. The record stops at Initialize, so no
  // PumpEvents, DestroyWindow or Deinitialize line appears.
  for (int result : {-1, -5}) {
    FakeEngine engine;
    RecordingApplication app(engine);
    app.initializeResult = result;
    app.deinitializeResult = 7;
    EXPECT_EQ(app.Run(), result);
    EXPECT_EQ(engine.record(), (Lines{"CreateWindow 1 '' 800x600 windowed",
                                      "CreateDevice 1 800x600 windowed", "Initialize"}));
  }
}

TEST(Application, HandlerExceptionLeavesRun) {
  FakeEngine engine;
  RecordingApplication app(engine);
  ThrowingHandler thrower;
  // Added before Run, so it is called in the first frame. The last recorded line is that frame's
  // PumpEvents, which means neither DestroyWindow nor Deinitialize ran after the throw.
  engine.root().AddFrameHandler(&thrower);
  try {
    app.Run();
    FAIL() << "Run returned";
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetDetails(), "handler failed");
  }
  EXPECT_EQ(engine.record().back(), "PumpEvents");
}

TEST(Application, RootGivesTheApplicationIcon) {
  FakeEngine engine;
  EXPECT_EQ(engine.root().GetApplicationIcon(), nullptr);
  RecordingApplication app(engine);
  EXPECT_EQ(engine.root().GetApplicationIcon(), nullptr);
  // Static storage gives a fixed, non-null address to cast into an icon handle; this test only
  // compares the handle.
  static char iconBytes;
  plat::IconHandle icon = reinterpret_cast<plat::IconHandle>(&iconBytes);
  app.SetIcon(icon);
  EXPECT_EQ(engine.root().GetApplicationIcon(), icon);
}

TEST(Application, InputHandlerBaseTakesEveryEvent) {
  CAppInputHandler handler;
  CInputEvent event;
  // A default CInputEvent is zeroed, including fields in its mouse and key parts, and the base
  // handler reports this event as handled.
  EXPECT_EQ(event.type, 0u);
  EXPECT_EQ(event.mouse.x, 0u);
  EXPECT_EQ(event.key.virtualKey2, 0u);
  EXPECT_TRUE(handler.Handle(event));
}

// The root keeps no handler of an application that is gone: a second application run on the same
// root after the first was deleted never reaches the first one's frame handler (a freed object).
TEST(Application, TwoApplicationsRunInTurnOnOneRoot) {
  struct Counter : CFrameHandler {
    int frames = 0;
    // Returns false on its third call: frames 1 and 2 give true, and frame 3 gives false, which
    // stops the loop after exactly three frames.
    bool FrameStarted(const CFrameEvent&) override { return ++frames < 3; }
  };
  FakeEngine engine;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Counter counter;
    {
      RecordingApplication app(engine);
      // Added only during Initialize, and nothing posts a close, so this counter is what ends each
      // round's loop.
      app.onInitialize = [&] { engine.root().AddFrameHandler(&counter); };
      EXPECT_EQ(app.Run(), 0);
      // While the application lives, the root points back to it; once the inner scope destroys it,
      // the root reports null.
      EXPECT_EQ(engine.root().GetApplication(), &app);
    }
    // The counter is a local of this round, so it is removed by hand before the next round's root
    // could call it.
    engine.root().RemoveFrameHandler(&counter);
    EXPECT_EQ(engine.root().GetApplication(), nullptr);
    EXPECT_EQ(counter.frames, 3);
  }
}
