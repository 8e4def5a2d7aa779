// The GL backend and the engine's window on a real X server (Xvfb, 1280 x 1024), with no window
// manager (windows there take the sizes they are given, and nobody honours a fullscreen request
// but the backend itself) and under one. The back buffer, its letterbox and the mouse follow the
// size the window really has.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "gl_engine.h"
#include "log_capture.h"
#include "platform/gl/gl_device.h"
#include "platform/gl/gl_system.h"
#include "quenlor_root.h"
#include "x11_desktop.h"

using namespace Quenlor;

namespace {

const uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kBlack = 0xFF000000u;

// The presses the engine's window hands on. The X server's own pointer motion may arrive in any
// frame, so moves are not kept.
class MouseLog : public IInputHandler {
 public:
  bool Handle(const CInputEvent& event) override {
    if (event.type == INPUT_MOUSE && event.mouse.action == MOUSE_LEFT_DOWN)
      clicks.emplace_back(event.mouse.x, event.mouse.y);
    return true;
  }
  std::vector<std::pair<uint32_t, uint32_t>> clicks;
};

class X11Engine : public testsupport::GlEngineFixture {
 protected:
  void SetUp() override {
    ASSERT_STREQ(std::getenv("SDL_VIDEODRIVER"), "x11");
    ASSERT_TRUE(desktop.IsOpen());
    GlEngineFixture::SetUp();
  }

  CD3D9RenderWindow* OpenWindow(bool fullscreen) {
    int mode = -1;
    EXPECT_TRUE(renderSystem->FindVideoMode(mode, 800, 600, 32));
    CD3D9RenderWindow* window =
        root->CreateRenderWindow(static_cast<unsigned>(mode), plat::GetModuleInstance(), "", fullscreen);
    if (window) window->SetInputHandler(&mouse);
    return window;
  }

  plat::gl::GlDevice& Gl() { return *dynamic_cast<plat::gl::GlDevice*>(renderSystem->GetDevice()); }

  // Frames presented with the events pumped until the X server has done what was asked: the
  // window at `width` x `height`, fullscreen (at the screen's corner) or not, and the back buffer
  // shown directly exactly when the sizes agree; an 800 x 600 window where a new one opens. A
  // busy server takes its time; the bound only ends a test whose server never gets there (the
  // test's checks then say what is wrong).
  void FramesUntil(CD3D9RenderWindow* window, unsigned width, unsigned height, bool fullscreen) {
    const bool direct = width == 800 && height == 600;
    FramesUntil(window, [&] { return Settled(window, width, height, fullscreen, direct); });
  }

  void FramesUntil(CD3D9RenderWindow* window, const std::function<bool()>& done) {
    for (int i = 0; i < 6000 && !done(); ++i) {
      renderSystem->GetGraphicsSystem().PumpEvents();
      window->Present();
      SDL_Delay(5);
    }
  }

  bool Settled(CD3D9RenderWindow* window, unsigned width, unsigned height, bool fullscreen, bool direct) {
    unsigned w = 0, h = 0;
    int x = 0, y = 0;
    window->GetPlatformWindow()->GetClientSize(w, h);
    window->GetPlatformWindow()->GetPosition(x, y);
    if (fullscreen && (x != 0 || y != 0)) return false;
    if (!fullscreen && width == 800 && height == 600 && !WhereANewWindowOpens(window)) return false;
    return w == width && h == height && window->GetPlatformWindow()->IsFullscreen() == fullscreen &&
           Gl().GetCore()->IsDirect() == direct;
  }

  // A new 800 x 600 window asks for the point that centres it on the screen, and that is where
  // its frame's corner goes (the window's own without a window manager).
  ::testing::AssertionResult WhereANewWindowOpens(CD3D9RenderWindow* window) {
    int x = -1, y = -1;
    if (!desktop.OuterPosition(XWindow(window), x, y)) return ::testing::AssertionFailure() << "no window";
    if (x == (desktop.ScreenWidth() - 800) / 2 && y == (desktop.ScreenHeight() - 600) / 2)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the window's corner is at (" << x << ", " << y << ")";
  }

  static testsupport::XWindowId XWindow(CD3D9RenderWindow* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_Window* sdl = SDL_GetWindowFromID(window->GetPlatformWindow()->GetId());
    return sdl && SDL_GetWindowWMInfo(sdl, &info) && info.subsystem == SDL_SYSWM_X11 ? info.info.x11.window : 0;
  }

  // The top half red, the bottom half blue, presented; what the window shows, top row first.
  const std::vector<uint32_t>& PresentHalves(CD3D9RenderWindow* window) {
    plat::IDevice* device = renderSystem->GetDevice();
    plat::Viewport half;
    half.width = 800;
    half.height = 300;
    EXPECT_EQ(device->SetViewport(half), plat::DEV_OK);
    device->Clear(0, nullptr, plat::CLEAR_TARGET, kRed, 1.0f, 0);
    half.y = 300;
    EXPECT_EQ(device->SetViewport(half), plat::DEV_OK);
    device->Clear(0, nullptr, plat::CLEAR_TARGET, kBlue, 1.0f, 0);
    Gl().SetPresentCapture(true);
    window->Present();
    Gl().SetPresentCapture(false);
    return Gl().GetPresentedPixels();
  }

  // A press at window pixel (x, y), as the X server delivers it, through the pump.
  void Press(CD3D9RenderWindow* window, int x, int y) {
    SDL_Event press;
    SDL_zero(press);
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.windowID = window->GetPlatformWindow()->GetId();
    press.button.button = SDL_BUTTON_LEFT;
    press.button.clicks = 1;
    press.button.x = x;
    press.button.y = y;
    SDL_PushEvent(&press);
    renderSystem->GetGraphicsSystem().PumpEvents();
  }

  MouseLog mouse;
  testsupport::X11Desktop desktop;
};

// Fullscreen at the start or later, with no window manager or under one.
class X11Fullscreen : public X11Engine, public ::testing::WithParamInterface<std::tuple<bool, bool>> {};
// With no window manager or under one.
class X11Placement : public X11Engine, public ::testing::WithParamInterface<bool> {};

}  // namespace

// Fullscreen asked for at the start, or switched on later as the options do: the window covers
// the screen (with nobody to honour the request it is placed there by hand), the picture fills it
// letterboxed, and the mouse lands on the pixel under it. Switched off, the window is 800 x 600
// again, drawn into straight, where a new window opens.
TEST_P(X11Fullscreen, TheWindowCoversTheScreenLetterboxedAndComesBackWhereItOpens) {
  const auto [atStart, windowManager] = GetParam();
  std::string error;
  if (windowManager) {
    ASSERT_TRUE(desktop.StartWindowManager(error)) << error;
  }
  testsupport::LogCapture log;
  CD3D9RenderWindow* window = OpenWindow(atStart);
  ASSERT_NE(window, nullptr);
  if (!atStart) {
    FramesUntil(window, 800, 600, false);
    EXPECT_TRUE(WhereANewWindowOpens(window));
    window->GetPresentParameters().windowed = false;
    window->UpdateWindowStyle(800, 600);
    window->WindowMovedOrResized();
  }
  FramesUntil(window, 1280, 1024, true);
  EXPECT_TRUE(window->GetPlatformWindow()->IsFullscreen());
  int sdlWidth = 0, sdlHeight = 0;
  SDL_GetWindowSize(SDL_GetWindowFromID(window->GetPlatformWindow()->GetId()), &sdlWidth, &sdlHeight);
  EXPECT_EQ(sdlWidth, 1280);
  EXPECT_EQ(sdlHeight, 1024);
  unsigned width = 0, height = 0;
  window->GetPlatformWindow()->GetClientSize(width, height);
  EXPECT_EQ(width, 1280u) << "the drawable covers the screen";
  EXPECT_EQ(height, 1024u);
  int x = -1, y = -1;
  window->GetPlatformWindow()->GetPosition(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_FALSE(Gl().GetCore()->IsDirect());

  // 800 x 600 scaled to 1280 x 960: bars of 32 rows above and below.
  const std::vector<uint32_t>& shown = PresentHalves(window);
  ASSERT_EQ(shown.size(), 1280u * 1024u);
  auto at = [&](unsigned px, unsigned py) { return shown[py * 1280 + px] | kBlack; };
  for (unsigned px : {0u, 640u, 1279u}) {
    EXPECT_EQ(at(px, 0), kBlack) << px;
    EXPECT_EQ(at(px, 31), kBlack) << px;
    EXPECT_EQ(at(px, 33), kRed) << px;
    EXPECT_EQ(at(px, 500), kRed) << px;
    EXPECT_EQ(at(px, 524), kBlue) << px;
    EXPECT_EQ(at(px, 990), kBlue) << px;
    EXPECT_EQ(at(px, 992), kBlack) << px;
    EXPECT_EQ(at(px, 1023), kBlack) << px;
  }

  mouse.clicks.clear();
  Press(window, 640, 512);
  Press(window, 1279, 32);
  Press(window, 10, 5);  // on the bar: the nearest edge
  EXPECT_EQ(mouse.clicks, (std::vector<std::pair<uint32_t, uint32_t>>{{400, 300}, {799, 0}, {6, 0}}));

  window->GetPresentParameters().windowed = true;
  window->UpdateWindowStyle(800, 600);
  window->WindowMovedOrResized();
  FramesUntil(window, 800, 600, false);
  EXPECT_FALSE(window->GetPlatformWindow()->IsFullscreen());
  window->GetPlatformWindow()->GetClientSize(width, height);
  EXPECT_EQ(width, 800u);
  EXPECT_EQ(height, 600u);
  EXPECT_TRUE(Gl().GetCore()->IsDirect());
  EXPECT_TRUE(WhereANewWindowOpens(window));
  EXPECT_EQ(log.CountContaining(LOG_ERROR, ""), 0) << log.Text();
}

INSTANTIATE_TEST_SUITE_P(AtStartOrLater, X11Fullscreen,
                         ::testing::Combine(::testing::Values(false, true), ::testing::Values(false, true)),
                         [](const ::testing::TestParamInfo<std::tuple<bool, bool>>& info) {
                           return std::string(std::get<0>(info.param) ? "AtStart" : "Later") +
                                  (std::get<1>(info.param) ? "UnderAWindowManager" : "WithoutOne");
                         });

// A window the player moved, centred again (as leaving fullscreen does): back where it opened.
// Under a window manager, once SDL knows the frame's size: SDL then places the window's client
// area, not the frame.
TEST_P(X11Placement, ACentredWindowGoesBackWhereItOpened) {
  std::string error;
  if (GetParam()) {
    ASSERT_TRUE(desktop.StartWindowManager(error)) << error;
  }
  CD3D9RenderWindow* window = OpenWindow(false);
  ASSERT_NE(window, nullptr);
  FramesUntil(window, 800, 600, false);
  ASSERT_TRUE(WhereANewWindowOpens(window));
  plat::IWindow& platform = *window->GetPlatformWindow();
  platform.SetPosition(100, 50);
  FramesUntil(window, [&] { return !WhereANewWindowOpens(window); });
  ASSERT_FALSE(WhereANewWindowOpens(window)) << "the window moved";
  SDL_Window* sdl = SDL_GetWindowFromID(platform.GetId());
  int top = 0;
  if (GetParam()) {
    FramesUntil(window, [&] { return SDL_GetWindowBordersSize(sdl, &top, nullptr, nullptr, nullptr) == 0 && top > 0; });
    ASSERT_GT(top, 0) << "SDL never learnt the frame's size";
  }
  platform.Centre();
  FramesUntil(window, 800, 600, false);
  EXPECT_TRUE(WhereANewWindowOpens(window));
}

INSTANTIATE_TEST_SUITE_P(WithOrWithoutAWindowManager, X11Placement, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "UnderAWindowManager" : "WithoutOne");
                         });

// A window the X server really resizes: the back buffer keeps its size and is scaled into it
// with bars, the mouse mapped through the same letterbox; back at 800 x 600 it is the window's.
TEST_F(X11Engine, AResizedWindowShowsTheBackBufferLetterboxedAndMapsTheMouseThroughIt) {
  CD3D9RenderWindow* window = OpenWindow(false);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(Gl().GetCore()->IsDirect());
  window->GetPlatformWindow()->SetClientSize(1200, 600);
  FramesUntil(window, 1200, 600, false);
  unsigned width = 0, height = 0;
  window->GetPlatformWindow()->GetClientSize(width, height);
  ASSERT_EQ(width, 1200u);
  EXPECT_FALSE(Gl().GetCore()->IsDirect());

  const std::vector<uint32_t>& shown = PresentHalves(window);
  ASSERT_EQ(shown.size(), 1200u * 600u);
  EXPECT_EQ(shown[10 * 1200 + 100] | kBlack, kBlack) << "the bar on the left";
  EXPECT_EQ(shown[10 * 1200 + 210] | kBlack, kRed);
  EXPECT_EQ(shown[590 * 1200 + 990] | kBlack, kBlue);
  EXPECT_EQ(shown[590 * 1200 + 1100] | kBlack, kBlack) << "the bar on the right";
  mouse.clicks.clear();
  Press(window, 600, 300);
  Press(window, 200, 0);
  EXPECT_EQ(mouse.clicks, (std::vector<std::pair<uint32_t, uint32_t>>{{400, 300}, {0, 0}}));

  window->GetPlatformWindow()->SetClientSize(800, 600);
  FramesUntil(window, 800, 600, false);
  EXPECT_TRUE(Gl().GetCore()->IsDirect());
  const std::vector<uint32_t>& again = PresentHalves(window);
  ASSERT_EQ(again.size(), 800u * 600u);
  EXPECT_EQ(again[0] | kBlack, kRed);
  EXPECT_EQ(again[599 * 800 + 799] | kBlack, kBlue);
}
