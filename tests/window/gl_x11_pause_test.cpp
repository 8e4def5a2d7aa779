// The game in process on a real X server under a window manager (Xvfb, openbox), as a player meets
// it: another program takes the focus in the middle of a level, the game pauses with its picture,
// and once the window is the active one again one press anywhere in it goes on with the level,
// whether the window manager gave the focus back first or the press itself brought the window back.
// The clicks go through the X server, so the window manager sees them as a user's.
#include <cmath>
#include <utility>

#include "gl_route_engine.h"
#include "playthrough.h"
#include "quenlor_d3d9renderwindow.h"
#include "quenlor_timer.h"
#include "x11_desktop.h"

namespace e2e {
namespace {

// Window pixels, off the board and the panel: a press there only lifts the pause (and closes an
// open tooltip). Then the pointer moves on to a last point, which the game sees after the press.
struct Back {
  const char* name;
  bool byTheWindowManager;  // else by the press
  int pressX, pressY;
  int thenX, thenY;
};

void PrintTo(const Back& back, std::ostream* out) { *out << back.name; }

const Back kBacks[] = {
    {"TheWindowManagerFirst", true, 680, 300, 120, 560},
    {"ThePressItself", false, 120, 560, 680, 300},
};

class X11Pause : public PlaythroughOn<GlRouteEngine>, public ::testing::WithParamInterface<Back> {
 protected:
  void SetUp() override {
    ASSERT_STREQ(std::getenv("SDL_VIDEODRIVER"), "x11");
    std::string error;
    ASSERT_TRUE(desktop.StartWindowManager(error)) << error;
    ASSERT_TRUE(desktop.CanFakeInput()) << "the X server has no XTEST";
    PlaythroughOn::SetUp();
  }

  static Quenlor::CD3D9RenderWindow* Window() { return Quenlor::CRoot::Instance().GetRenderWindow(); }
  static bool Active() { return Window() && Window()->IsActive(); }
  static bool Paused() { return Quenlor::CTimer::Instance().IsPaused(); }

  // Window pixel (x, y) as a screen point: the back buffer is the window's size here.
  static std::pair<int, int> OnScreen(int x, int y) {
    int left = 0, top = 0;
    Window()->GetPlatformWindow()->GetPosition(left, top);
    return {left + x, top + y};
  }
  // The game's cursor on window pixel (x, y): world (x - 400, 300 - y) on the 2-D camera.
  static bool CursorAt(int x, int y) {
    const Quenlor::CVector3& cursor = CGameServices::getSingleton().cursorPosition;
    return std::fabs(cursor.x - static_cast<float>(x - 400)) < 0.5f &&
           std::fabs(cursor.y - static_cast<float>(300 - y)) < 0.5f;
  }

  testsupport::X11Desktop desktop;
};

TEST_P(X11Pause, AfterTheFocusWasTakenAwayOnePressInTheWindowGoesOnWithTheLevel) {
  const Back& back = GetParam();
  StoreProfile(2, 3, 2750);
  MenuWithStoredPlayer();
  PlayContinue();
  MapToPlay();
  route->add("level in play", [&] {
    CGameField* board = Settled(GS_PLAY) ? Game().getBoard() : nullptr;
    return board && board->isIdle() && Game().getRequests().getFade().getValue() == 1.0f && Active();
  });
  route->when("another program takes the focus", [] { return true; }, [&] { desktop.OpenOtherWindow(); });
  bool pausedInTheBackground = false, pausedWhenBack = false, pausedAfterThePress = true;
  route->add("the window in the background", [&] {
    if (Active()) return false;
    pausedInTheBackground = Paused();
    return true;
  }, 2000);
  if (back.byTheWindowManager) {
    route->when("the window manager gives the focus back", [] { return true; }, [&] { desktop.CloseOtherWindow(); });
    route->add("the window active again", [&] {
      if (!Active()) return false;
      pausedWhenBack = Paused();
      return true;
    }, 2000);
  }
  route->when("a press in the window", [] { return true; }, [&] {
    const auto [pressX, pressY] = OnScreen(back.pressX, back.pressY);
    desktop.Click(pressX, pressY);
    const auto [thenX, thenY] = OnScreen(back.thenX, back.thenY);
    desktop.MovePointer(thenX, thenY);
  });
  route->add("the pointer moved on", [&] {
    if (!Active() || !CursorAt(back.thenX, back.thenY)) return false;
    pausedAfterThePress = Paused();
    return true;
  }, 2000);
  route->when("close", [] { return true; }, [&] { route->close(); });

  ASSERT_EQ(Run(), 0) << program->Log();
  ASSERT_EQ(route->failure(), "") << route->timings();
  EXPECT_TRUE(pausedInTheBackground);
  if (back.byTheWindowManager) {
    EXPECT_TRUE(pausedWhenBack) << "the pause stays until the player presses";
  }
  EXPECT_FALSE(pausedAfterThePress);
  EXPECT_EQ(DemoProgram::ErrorLines(program->Log()), Lines{});
}

INSTANTIATE_TEST_SUITE_P(FocusBack, X11Pause, ::testing::ValuesIn(kBacks),
                         [](const ::testing::TestParamInfo<Back>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
