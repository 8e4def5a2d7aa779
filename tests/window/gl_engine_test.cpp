// The render system and window on the GL backend.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <vector>

#include "gl_engine.h"
#include "log_capture.h"
#include "platform/gl/gl_system.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_d3d9renderwindow.h"
#include "quenlor_root.h"

using namespace Quenlor;
using testsupport::LogCapture;

namespace {

using GlEngine = testsupport::GlEngineFixture;

}  // namespace

// The window opens at 800x600 and 32bpp, with exactly one info log line. Its back buffer is then
// cleared inside a scene, presented and read back, and the clear colour must be there.
TEST_F(GlEngine, WindowOfTheGamesModeClearsAndPresents) {
  LogCapture log;
  CD3D9RenderWindow* window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(log.Count(LOG_INFO, "D3D9 : Created D3D9 Rendering Window '' : 800x600, 32bpp"), 1);
  plat::ISurface* backBuffer = window->GetBackBufferSurface();
  ASSERT_NE(backBuffer, nullptr);
  plat::SurfaceDesc desc;
  ASSERT_EQ(backBuffer->GetDesc(desc), plat::DEV_OK);
  EXPECT_EQ(desc.width, 800u);
  EXPECT_EQ(desc.height, 600u);

  plat::IDevice* device = renderSystem->GetDevice();
  ASSERT_EQ(device->BeginScene(), plat::DEV_OK);
  ASSERT_EQ(device->Clear(0, nullptr, plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, 0xFF336699u, 1.0f, 0), plat::DEV_OK);
  ASSERT_EQ(device->EndScene(), plat::DEV_OK);
  window->Present();
  std::vector<uint32_t> pixels;
  ASSERT_EQ(backBuffer->ReadPixels(pixels), plat::DEV_OK);
  // The back buffer is 800 wide, so index 400 * 800 + 400 is row 400, column 400. The clear had no
  // rectangles, so this pixel must hold the cleared colour.
  EXPECT_EQ(pixels.at(400 * 800 + 400), 0xFF336699u);
}

TEST_F(GlEngine, MovesResetTheDeviceAtTheBackBuffersSize) {
  CD3D9RenderWindow* window = Open();
  ASSERT_NE(window, nullptr);
  // The move marks the device lost. The following Present must reset it, and the reset keeps the
  // back buffer's size rather than taking the window's.
  window->WindowMovedOrResized();
  EXPECT_TRUE(renderSystem->IsDeviceLost());
  window->Present();
  EXPECT_FALSE(renderSystem->IsDeviceLost());
  plat::SurfaceDesc desc;
  ASSERT_NE(window->GetBackBufferSurface(), nullptr);
  ASSERT_EQ(window->GetBackBufferSurface()->GetDesc(desc), plat::DEV_OK);
  EXPECT_EQ(desc.width, 800u);
  EXPECT_EQ(desc.height, 600u);
}

TEST_F(GlEngine, FullscreenSwitchBothWays) {
  CD3D9RenderWindow* window = Open();
  ASSERT_NE(window, nullptr);
  // The windowed flag must be changed in the present parameters before UpdateWindowStyle and
  // WindowMovedOrResized, because they take the mode from it.
  window->GetPresentParameters().windowed = false;
  window->UpdateWindowStyle(800, 600);
  window->WindowMovedOrResized();
  EXPECT_TRUE(window->GetPlatformWindow()->IsFullscreen());
  window->Present();
  EXPECT_FALSE(renderSystem->IsDeviceLost());

  window->GetPresentParameters().windowed = true;
  window->UpdateWindowStyle(800, 600);
  window->WindowMovedOrResized();
  EXPECT_FALSE(window->GetPlatformWindow()->IsFullscreen());
  // Where a new window opens: centred on the display.
  SDL_Rect display;
  ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
  // On a 1920x1080 display, for example, the window comes back at left (1920 - 800) / 2 = 560 and
  // top (1080 - 600) / 2 = 240.
  EXPECT_EQ(window->GetLeft(), (display.w - 800) / 2);
  EXPECT_EQ(window->GetTop(), (display.h - 600) / 2);
  window->Present();
  EXPECT_FALSE(renderSystem->IsDeviceLost());
}

TEST_F(GlEngine, CloseRequestClosesTheWindowThroughThePump) {
  CD3D9RenderWindow* window = Open();
  ASSERT_NE(window, nullptr);
  window->GetPlatformWindow()->PostCloseRequest();
  // The close request takes effect only when the event pump runs. Only then are the window closed
  // and its platform window destroyed.
  renderSystem->GetGraphicsSystem().PumpEvents();
  EXPECT_TRUE(window->IsClosed());
  EXPECT_TRUE(window->GetPlatformWindow()->IsDestroyed());
}

TEST_F(GlEngine, DeviceResourceReleasedAfterTheRenderSystemIsGone) {
  ASSERT_NE(Open(), nullptr);
  std::shared_ptr<plat::ISurface> surface;
  ASSERT_EQ(renderSystem->GetDevice()->GetRenderTarget(surface), plat::DEV_OK);
  ASSERT_EQ(renderSystem->GetDevice()->Clear(0, nullptr, plat::CLEAR_TARGET, 0xFF203040u, 1.0f, 0), plat::DEV_OK);
  // The static instance and the fixture's pointer are both dropped here. After this, the shared
  // surface is what still holds the device's render target.
  CD3D9RenderSystem::ReplaceInstance(nullptr);
  renderSystem.reset();
  std::vector<uint32_t> pixels;
  ASSERT_EQ(surface->ReadPixels(pixels), plat::DEV_OK);
  EXPECT_EQ(pixels.at(0), 0xFF203040u);
  // The surface is released last, after the render system is gone.
  surface.reset();
}
