/*
 * Exercises the render system and its window against a fake graphics backend that writes every
 * device call into one ordered record, so most tests compare that record or the logged lines with
 * what they expect. The lost-device tests call OnDeviceLost and then drive recovery through
 * window->Present(): each frame tests the cooperative level, releases the registered listeners,
 * resets the device and restores them, or sleeps and tries again on the next frame. Further tests
 * cover the formats and flags chosen at device creation, the exceptions thrown when creation or
 * presenting fails, the text given for device results, unbinding at shutdown, point projection and
 * the fake device's own clearing, reset and surface rules.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_engine.h"
#include "log_capture.h"
#include "math_compare.h"
#include "quenlor_d3d9driver.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_d3d9renderwindow.h"
#include "quenlor_exception.h"

using namespace Quenlor;
using testsupport::FakeEngine;
using testsupport::LogCapture;
using Lines = std::vector<std::string>;
using plat::fake::FakeCall;

namespace {

// The error logged once for every frame whose reset fails; the tests count it to show that each
// failed retry logs exactly one line and that a successful frame logs none.
const char kRestoreFailed[] = "Failed to restore device !";

// Writes its calls into the fake's record, so one record shows the whole order.
class Listener : public IOnLostDeviceNotify {
 public:
  // Only the pointer to the name is kept, so the name must outlive the listener; the fixture
  // passes string literals.
  Listener(FakeEngine& engine, const char* name) : m_Engine(engine), m_strName(name) {}
  // Writing into the fake's record instead of keeping a private log puts the listener calls among
  // the device calls, which is how the tests check that OnRelease comes before Reset and OnRestore
  // after it.
  void OnRestore() override { m_Engine.graphics().Record(std::string("OnRestore ") + m_strName); }
  void OnRelease() override { m_Engine.graphics().Record(std::string("OnRelease ") + m_strName); }

 private:
  FakeEngine& m_Engine;
  const char* m_strName;
};

// A vertex buffer of the render system's device.
std::shared_ptr<plat::IVertexBuffer> SomeBuffer(CD3D9RenderSystem& renderSystem) {
  // The buffer stays empty if creation fails; the tests use it only to occupy a stream slot, so
  // that the unbinding at device loss or shutdown shows up in the record.
  std::shared_ptr<plat::IVertexBuffer> buffer;
  renderSystem.GetDevice()->CreateVertexBuffer(96, 0, 0x002, plat::POOL_MANAGED, buffer);
  return buffer;
}

// Each test starts with one window and two listeners, registered A then B, which is the order
// their calls appear in every expected record.
class DeviceLoss : public ::testing::Test {
 protected:
  // The record is cleared last, so the window creation and the listener registration never show up
  // in what the tests compare.
  DeviceLoss() : a(engine, "A"), b(engine, "B") {
    window = engine.CreateWindow();
    engine.renderSystem().AddLostDeviceListener(&a);
    engine.renderSystem().AddLostDeviceListener(&b);
    engine.graphics().ClearRecord();
  }

  // Declared before a and b because members are built in declaration order and both listeners take
  // the engine by reference in the initialiser list.
  FakeEngine engine;
  Listener a, b;
  CD3D9RenderWindow* window = nullptr;
};

}  // namespace

// Recovery is traced over three frames: the first and second resets fail, the third succeeds, and
// the listeners are released on every attempt but restored only once.
TEST_F(DeviceLoss, ResetRetriedEveryFrameUntilItSucceeds) {
  engine.renderSystem().SetStreamSource(0, SomeBuffer(engine.renderSystem()), 32);
  engine.renderSystem().SetStreamSource(2, SomeBuffer(engine.renderSystem()), 16);
  engine.renderSystem().OnDeviceLost();
  // The last argument limits the scripted answer to two Reset calls; the third Reset gets the
  // fake's normal result and succeeds.
  engine.graphics().ScriptResult(FakeCall::Reset, plat::DEVERR_DEVICELOST, 2);
  engine.graphics().ClearRecord();
  LogCapture log;

  // A retry frame has no SetStreamSource lines, because the first frame has already unbound every
  // stream.
  const Lines failedFrame = {"TestCooperativeLevel", "OnRelease A", "OnRelease B",
                             "Reset 800x600 windowed -> 0x88760868", "Sleep 50"};
  // The first frame unbinds every slot from 0 up to the highest one bound (2), including the
  // unused slot 1, before any listener is released.
  Lines expected = {"TestCooperativeLevel", "SetStreamSource 0 null 0", "SetStreamSource 1 null 0",
                    "SetStreamSource 2 null 0", "OnRelease A", "OnRelease B", "Reset 800x600 windowed -> 0x88760868",
                    "Sleep 50"};
  window->Present();
  EXPECT_TRUE(engine.renderSystem().IsDeviceLost());
  EXPECT_EQ(engine.renderSystem().GetBoundStreamCount(), 0u);
  window->Present();
  expected.insert(expected.end(), failedFrame.begin(), failedFrame.end());
  EXPECT_TRUE(engine.renderSystem().IsDeviceLost());
  // Two failed frames so far, so two error lines.
  EXPECT_EQ(log.Count(LOG_ERROR, kRestoreFailed), 2);

  window->Present();
  // On success the Reset line has no result suffix, both listeners are restored in registration
  // order, and only then is the frame actually presented.
  for (const char* line : {"TestCooperativeLevel", "OnRelease A", "OnRelease B", "Reset 800x600 windowed",
                           "OnRestore A", "OnRestore B", "Present"})
    expected.push_back(line);
  EXPECT_EQ(engine.record(), expected);
  EXPECT_FALSE(engine.renderSystem().IsDeviceLost());
  // Still two: the frame that succeeds adds no error line.
  EXPECT_EQ(log.Count(LOG_ERROR, kRestoreFailed), 2);
  // The back buffer surface is fetched again once the reset has succeeded.
  EXPECT_NE(window->GetBackBufferSurface(), nullptr);
}

// Two different causes must end in the same exception: code 5, the INVALIDCALL text and
// restoreLostDevice as the function. The device must stay marked lost afterwards.
TEST_F(DeviceLoss, ResetFailureThrowsCodeFive) {
  struct Case {
    const char* what;
    bool strict;
    bool scripted;
  };
  for (const Case& c : {Case{"a reset answering INVALIDCALL", false, true},
                        Case{"a strict reset with a default-pool resource alive", true, false}}) {
    SCOPED_TRACE(c.what);
    // A fresh engine for each case, so the strict setting and the held resource never reach the
    // fixture's engine or the next case.
    FakeEngine fresh;
    CD3D9RenderWindow* w = fresh.CreateWindow();
    fresh.graphics().SetStrictReset(c.strict);
    // Held in both cases; only in the strict case does it make the reset fail, since the scripted
    // case leaves strict mode off.
    std::shared_ptr<void> resource = fresh.graphics().HoldDefaultPoolResource();
    if (c.scripted) fresh.graphics().ScriptResult(FakeCall::Reset, plat::DEVERR_INVALIDCALL);
    fresh.renderSystem().OnDeviceLost();
    try {
      w->Present();
      FAIL() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.GetCode(), 5u);
      EXPECT_EQ(e.GetDetails(), "Cannot reset device! D3DERR_INVALIDCALL");
      EXPECT_EQ(e.GetFunction(), "CD3D9RenderWindow::restoreLostDevice");
    }
    // The device is still marked lost, so a later Present would try the reset again.
    EXPECT_TRUE(fresh.renderSystem().IsDeviceLost());
  }
}

// Releasing the last default-pool resource before the loss lets a strict reset go through; the two
// counts show the fake tracks the resource's lifetime through the shared pointer.
TEST_F(DeviceLoss, StrictResetSucceedsOnceTheDefaultPoolIsEmpty) {
  engine.graphics().SetStrictReset(true);
  std::shared_ptr<void> resource = engine.graphics().HoldDefaultPoolResource();
  EXPECT_EQ(engine.graphics().GetDefaultPoolResourceCount(), 1u);
  resource.reset();
  EXPECT_EQ(engine.graphics().GetDefaultPoolResourceCount(), 0u);
  engine.renderSystem().OnDeviceLost();
  window->Present();
  EXPECT_FALSE(engine.renderSystem().IsDeviceLost());
}

// While the cooperative level still answers lost, Present tries no reset and calls no listener; it
// only sleeps. It also drops the back buffer and depth surfaces and logs nothing.
TEST_F(DeviceLoss, StillLostPresentsNothingAndForgetsTheSurfaces) {
  ASSERT_NE(window->GetBackBufferSurface(), nullptr);
  ASSERT_NE(window->GetDepthStencilSurface(), nullptr);
  engine.renderSystem().OnDeviceLost();
  engine.graphics().ScriptResult(FakeCall::TestCooperativeLevel, plat::DEVERR_DEVICELOST);
  engine.graphics().ClearRecord();
  LogCapture log;

  window->Present();

  EXPECT_EQ(engine.record(), (Lines{"TestCooperativeLevel -> 0x88760868", "Sleep 50"}));
  EXPECT_EQ(window->GetBackBufferSurface(), nullptr);
  EXPECT_EQ(window->GetDepthStencilSurface(), nullptr);
  EXPECT_TRUE(log.Records().empty());
  EXPECT_TRUE(engine.renderSystem().IsDeviceLost());
}

// Present answering device-lost does not throw: it sets the flag and logs one info line, and the
// next frame goes through the normal restore sequence.
TEST_F(DeviceLoss, PresentAnsweringDeviceLostSetsTheFlag) {
  engine.graphics().ScriptResult(FakeCall::Present, plat::DEVERR_DEVICELOST);
  LogCapture log;
  window->Present();
  EXPECT_TRUE(engine.renderSystem().IsDeviceLost());
  EXPECT_EQ(log.Count(LOG_INFO, "!!! Direct3D Device Lost!"), 1);

  engine.graphics().ClearRecord();
  window->Present();
  EXPECT_EQ(engine.record(), (Lines{"TestCooperativeLevel", "OnRelease A", "OnRelease B", "Reset 800x600 windowed",
                                    "OnRestore A", "OnRestore B", "Present"}));
}

// Any other Present failure throws, with the device result as the code, and never marks the device
// lost. Each scripted result applies to the next Present on the same fixture engine.
TEST_F(DeviceLoss, OtherPresentFailuresThrowWithTheirCode) {
  for (plat::DeviceResult result : {plat::DEV_E_FAIL, plat::DEVERR_DEVICENOTRESET}) {
    engine.graphics().ScriptResult(FakeCall::Present, result);
    try {
      window->Present();
      FAIL() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.GetCode(), result);
      EXPECT_EQ(e.GetDetails(), "Error Presenting surfaces");
      EXPECT_EQ(e.GetFunction(), "D3D9RenderWindow::swapBuffers");
    }
    EXPECT_FALSE(engine.renderSystem().IsDeviceLost());
  }
}

// With A removed, only B's calls surround the reset.
TEST_F(DeviceLoss, RemovedListenersAreNotCalled) {
  engine.renderSystem().RemoveLostDeviceListener(&a);
  ASSERT_EQ(engine.renderSystem().GetLostDeviceListeners().size(), 1u);
  engine.renderSystem().OnDeviceLost();
  window->Present();
  EXPECT_EQ(engine.record(),
            (Lines{"TestCooperativeLevel", "OnRelease B", "Reset 800x600 windowed", "OnRestore B", "Present"}));
}

namespace {

// One device creation: the adapter's desktop format, the depth formats the fake accepts and
// whether depth matches, then the back buffer and depth formats expected in the present
// parameters.
struct CreationCase {
  const char* what;
  bool fullscreen;
  unsigned colourDepth;
  plat::PixelFormat desktopFormat;
  std::vector<plat::PixelFormat> depthFormats;
  bool depthMatches;
  plat::PixelFormat backBuffer;
  plat::PixelFormat depth;
};

// The expected choices read as follows. At 16 bits the depth is D16 even with D24S8 on offer. At
// 32 bits D24S8 is taken when it matches, D24X8 when it is valid but does not match, then D32, and
// D16 when none of these is valid. A windowed back buffer takes the desktop's format; a fullscreen
// one follows the colour depth, 32 giving X8R8G8B8 and 16 giving R5G6B5, whatever the desktop has.
const std::vector<CreationCase> kCreations = {
    {"16 bits", false, 16, plat::FMT_X8R8G8B8, {plat::FMT_D24S8, plat::FMT_D32}, true, plat::FMT_X8R8G8B8,
     plat::FMT_D16},
    {"D24S8 valid and matching", false, 32, plat::FMT_X8R8G8B8, {plat::FMT_D24S8}, true, plat::FMT_X8R8G8B8,
     plat::FMT_D24S8},
    {"D24S8 valid, not matching", false, 32, plat::FMT_X8R8G8B8, {plat::FMT_D24S8}, false, plat::FMT_X8R8G8B8,
     plat::FMT_D24X8},
    {"no D24S8, D32 valid", false, 32, plat::FMT_X8R8G8B8, {plat::FMT_D32, plat::FMT_D16}, true,
     plat::FMT_X8R8G8B8, plat::FMT_D32},
    {"neither", false, 32, plat::FMT_X8R8G8B8, {plat::FMT_D24X8}, true, plat::FMT_X8R8G8B8, plat::FMT_D16},
    {"windowed takes the desktop's format", false, 32, plat::FMT_A8R8G8B8, {plat::FMT_D24S8}, true,
     plat::FMT_A8R8G8B8, plat::FMT_D24S8},
    {"fullscreen 32 bits", true, 32, plat::FMT_R5G6B5, {plat::FMT_D24S8}, true, plat::FMT_X8R8G8B8,
     plat::FMT_D24S8},
    {"fullscreen 16 bits", true, 16, plat::FMT_X8R8G8B8, {plat::FMT_D24S8}, true, plat::FMT_R5G6B5, plat::FMT_D16},
};

}  // namespace

// The adapter is set up before the window exists, because device creation reads these settings.
TEST(DeviceCreation, FormatsAndParameters) {
  for (const CreationCase& c : kCreations) {
    SCOPED_TRACE(c.what);
    FakeEngine engine;
    plat::fake::FakeAdapter& adapter = engine.graphics().GetAdapter(0);
    adapter.desktop.format = c.desktopFormat;
    adapter.depthFormats = c.depthFormats;
    adapter.depthStencilMatches = c.depthMatches;
    int mode = -1;
    // FindVideoMode writes the mode's index into mode; the 800 x 600 size then has to reappear in
    // the back buffer parameters.
    ASSERT_TRUE(engine.renderSystem().FindVideoMode(mode, 800, 600, c.colourDepth));

    CD3D9RenderWindow* window = engine.CreateWindow(c.fullscreen, static_cast<unsigned>(mode));

    // The parameters the fake device was created with.
    const plat::PresentParameters& params = engine.graphics().GetPresentParameters();
    EXPECT_EQ(params.backBufferFormat, c.backBuffer) << plat::FormatName(params.backBufferFormat);
    EXPECT_EQ(params.autoDepthStencilFormat, c.depth) << plat::FormatName(params.autoDepthStencilFormat);
    EXPECT_EQ(params.backBufferWidth, 800u);
    EXPECT_EQ(params.backBufferHeight, 600u);
    EXPECT_EQ(params.backBufferCount, 1u);
    EXPECT_EQ(params.swapEffect, plat::SWAPEFFECT_DISCARD);
    EXPECT_EQ(params.windowed, !c.fullscreen);
    EXPECT_TRUE(params.enableAutoDepthStencil);
    EXPECT_EQ(params.deviceWindow, window->GetPlatformWindow());
    EXPECT_EQ(engine.graphics().GetDeviceType(), plat::DEVTYPE_HAL);
    EXPECT_EQ(engine.graphics().GetDeviceAdapter(), 0u);
    EXPECT_EQ(window->GetColourDepth(), c.colourDepth);
    EXPECT_TRUE(window->IsActive());
    // The render system's device is the one held by driver 0.
    EXPECT_EQ(engine.renderSystem().GetDevice(),
              engine.renderSystem().GetDriverList()->Item(0)->GetD3DDevice().get());
  }
}

// Per the cases, hardware vertex processing is chosen with 4 blend matrices and index 255; 2
// matrices, or an index of 0, give software vertex processing.
TEST(DeviceCreation, VertexProcessingFollowsTheBlendCaps) {
  struct Case {
    unsigned matrices, index;
    uint32_t flags;
  };
  for (const Case& c : {Case{4, 255, plat::CREATE_HARDWARE_VERTEXPROCESSING},
                        Case{2, 255, plat::CREATE_SOFTWARE_VERTEXPROCESSING},
                        Case{4, 0, plat::CREATE_SOFTWARE_VERTEXPROCESSING}}) {
    FakeEngine engine;
    engine.graphics().GetAdapter(0).caps.maxVertexBlendMatrices = c.matrices;
    engine.graphics().GetAdapter(0).caps.maxVertexBlendMatrixIndex = c.index;
    engine.CreateWindow();
    EXPECT_EQ(engine.graphics().GetBehaviourFlags(), c.flags) << c.matrices << " " << c.index;
  }
}

// A failed CreateDevice throws with the result as the code and its text in the details. The window
// is destroyed as the last recorded call, and no device is left behind.
TEST(DeviceCreation, FailureDestroysTheWindowAndThrows) {
  struct Case {
    plat::DeviceResult result;
    const char* name;
  };
  // A result GetErrorText has no name for appears in the details as eight hex digits.
  for (const Case& c : {Case{plat::DEV_E_OUTOFMEMORY, "E_OUTOFMEMORY"}, Case{plat::DEVERR_NOTAVAILABLE,
                                                                             "D3DERR_NOTAVAILABLE"},
                        Case{0x80001234u, "0x80001234"}}) {
    FakeEngine engine;
    engine.graphics().ScriptResult(FakeCall::CreateDevice, c.result);
    try {
      engine.CreateWindow();
      FAIL() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.GetCode(), c.result);
      EXPECT_EQ(e.GetDetails(), std::string("Failed to create Direct3D9 Device: ") + c.name);
      EXPECT_EQ(e.GetFunction(), "CD3D9RenderWindow::createD3DResources");
    }
    EXPECT_EQ(engine.record().back(), "DestroyWindow 1");
    EXPECT_TRUE(engine.windowState().destroyed);
    EXPECT_EQ(engine.renderSystem().GetDevice(), nullptr);
  }
}

// When the platform window cannot be made, the exception has code 0 and the record holds only the
// CreateWindow call, so no device creation is ever attempted.
TEST(DeviceCreation, AWindowThePlatformCannotMakeThrows) {
  FakeEngine engine;
  engine.graphics().ScriptResult(FakeCall::CreateWindow, plat::DEV_E_FAIL);
  try {
    engine.CreateWindow();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetCode(), 0u);
    EXPECT_EQ(e.GetDetails(), "Failed to create the render window");
  }
  EXPECT_EQ(engine.record(), (Lines{"CreateWindow 1 '' 800x600 windowed -> 0x80004005"}));
}

TEST(DeviceCreation, InitialiseLogsAndCreatesTheWindowForTheMode) {
  FakeEngine engine;
  int mode = -1;
  // 640 x 480 at 16 bits, not the 800 x 600 used elsewhere, so the recorded sizes and the log line
  // can only have come from the chosen mode.
  ASSERT_TRUE(engine.renderSystem().FindVideoMode(mode, 640, 480, 16));
  LogCapture log;
  CD3D9RenderWindow* window = engine.root().CreateRenderWindow(static_cast<unsigned>(mode),
                                                               plat::GetModuleInstance(), "Title", false);
  ASSERT_EQ(window, engine.renderSystem().GetRenderWindow());
  EXPECT_EQ(engine.record(), (Lines{"CreateWindow 1 'Title' 640x480 windowed", "CreateDevice 1 640x480 windowed"}));
  EXPECT_EQ(log.Count(LOG_INFO, "D3D9: System Initialization"), 1);
  EXPECT_EQ(log.Count(LOG_INFO, "D3D9 : Created D3D9 Rendering Window 'Title' : 640x480, 16bpp"), 1);
  EXPECT_EQ(window->GetTitle(), "Title");
  // Centred on the fake's 1024 x 768 desktop, never smaller than 100 x 100.
  EXPECT_EQ(window->GetLeft(), 192);
  // (768 - 480) / 2 = 144, just as (1024 - 640) / 2 = 192 for the left edge.
  EXPECT_EQ(window->GetTop(), 144);
  EXPECT_EQ(engine.windowState().minWidth, 100u);
  EXPECT_EQ(engine.windowState().minHeight, 100u);
}

TEST(RenderSystem, ErrorText) {
  struct Case {
    plat::DeviceResult result;
    const char* text;
  };
  // Named results give their names; any other value gives eight hex digits, even a small one such
  // as 1, shown as 0x00000001.
  for (const Case& c : {Case{plat::DEV_OK, "S_OK"}, Case{plat::DEV_E_FAIL, "E_FAIL"},
                        Case{plat::DEV_E_OUTOFMEMORY, "E_OUTOFMEMORY"}, Case{plat::DEVERR_DEVICELOST, "D3DERR_DEVICELOST"},
                        Case{plat::DEVERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
                        Case{plat::DEVERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
                        Case{plat::DEVERR_INVALIDCALL, "D3DERR_INVALIDCALL"}, Case{0x8876086Bu, "0x8876086B"},
                        Case{1u, "0x00000001"}})
    EXPECT_EQ(CD3D9RenderSystem::GetErrorText(c.result), c.text);
}

// The render system is destroyed at the end of the inner block, and its destructor unbinds slots 0
// and 1 (up to the highest one bound) and logs the shutdown. Both instances are set back to null
// first, so no global points at the destroyed locals. The graphics object is shared and outlives
// the block, so its record can still be read afterwards.
TEST(RenderSystem, ShutdownUnbindsStreamsAndLogs) {
  auto graphics = std::make_shared<plat::fake::FakeGraphicsSystem>();
  LogCapture log;
  {
    CRoot root;
    CRoot::ReplaceInstance(&root);
    CD3D9RenderSystem renderSystem(graphics);
    CD3D9RenderSystem::ReplaceInstance(&renderSystem);
    renderSystem.SetInstanceHandle(plat::GetModuleInstance());
    renderSystem.Initialise(0, "", false);
    renderSystem.SetStreamSource(1, SomeBuffer(renderSystem), 24);
    graphics->ClearRecord();
    CD3D9RenderSystem::ReplaceInstance(nullptr);
    CRoot::ReplaceInstance(nullptr);
  }
  EXPECT_EQ(graphics->GetRecord(), (Lines{"SetStreamSource 0 null 0", "SetStreamSource 1 null 0"}));
  EXPECT_EQ(log.Count(LOG_INFO, "CD3D9 : Direct3D9 Rendering System created."), 1);
  EXPECT_EQ(log.Count(LOG_INFO, "D3D9 : Shutting down cleanly."), 1);
}

namespace {

// 0.0025 is 2 / 800, so with 2 / 600 for y an 800 x 600 area fills clip space. Depth maps as (z -
// zNear) / (zFar - zNear): zNear goes to 0 and zFar to 1.
CMatrix OrthoProjection(float zNear, float zFar) {
  CMatrix p(true);
  p.m[0][0] = 0.0025f;
  p.m[1][1] = 2.0f / 600.0f;
  p.m[2][2] = 1.0f / (zFar - zNear);
  p.m[3][2] = zNear / (zNear - zFar);
  p.m[3][3] = 1.0f;
  return p;
}

class Projection : public ::testing::Test {
 protected:
  Projection() {
    engine.CreateWindow();
    device = engine.renderSystem().GetDevice();
  }
  // Sets the device transforms that the tests then expect ProjectPoint and UnprojectPoint to use.
  void Use(const CMatrix& view, const CMatrix& projection) {
    device->SetTransform(plat::TS_VIEW, &view.m[0][0]);
    device->SetTransform(plat::TS_PROJECTION, &projection.m[0][0]);
  }

  FakeEngine engine;
  plat::IDevice* device = nullptr;
};

}  // namespace

// Screen (410, 280) gives world x = 410 - 400 = 10 and y = 300 - 280 = 20; screen depth 0 lands on
// the near plane, at z = 1.
TEST_F(Projection, UnprojectGivesTheBoardCoordinates) {
  Use(CMatrix(true), OrthoProjection(1.0f, 20000.0f));
  CVector3 world = engine.renderSystem().UnprojectPoint(CVector3(410.0f, 280.0f, 0.0f));
  EXPECT_NEAR(world.x, 10.0f, 1e-3f);
  EXPECT_NEAR(world.y, 20.0f, 1e-3f);
  EXPECT_NEAR(world.z, 1.0f, 1e-2f);  // the near plane
  // The board reads world = (px - 400, 300 - py) everywhere.
  for (CVector3 screen : {CVector3(0, 0, 0), CVector3(800, 600, 0), CVector3(123, 456, 0)}) {
    CVector3 w = engine.renderSystem().UnprojectPoint(screen);
    EXPECT_NEAR(w.x, screen.x - 400.0f, 1e-2f);
    EXPECT_NEAR(w.y, 300.0f - screen.y, 1e-2f);
  }
}

// In each setup, world points go to the screen and back within 0.05, and a screen point inside the
// viewport goes to the world and back within 0.01. The last setup uses a viewport that is offset
// and has a narrower depth range.
TEST_F(Projection, ProjectAndUnprojectRoundTrip) {
  struct Case {
    const char* what;
    CMatrix view;
    CMatrix projection;
    plat::Viewport viewport;
  };
  plat::Viewport whole = plat::Viewport();
  whole.width = 800;
  whole.height = 600;
  plat::Viewport part;
  part.x = 100;
  part.y = 50;
  part.width = 400;
  part.height = 300;
  part.minZ = 0.25f;
  part.maxZ = 0.75f;
  CMatrix look = CMatrix::LookAt(CVector3(0, 1, 0), CVector3(10, 20, -100), CVector3(0, 0, 1));
  const std::vector<Case> cases = {
      {"orthographic", CMatrix(true), OrthoProjection(1.0f, 20000.0f), whole},
      {"perspective with a view", look, CMatrix::Perspective(45.0f, 4.0f / 3.0f, 1.0f, 1000.0f), whole},
      {"perspective in part of the target", look, CMatrix::Perspective(60.0f, 4.0f / 3.0f, 1.0f, 500.0f), part},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Use(c.view, c.projection);
    ASSERT_EQ(device->SetViewport(c.viewport), plat::DEV_OK);
    for (CVector3 world : {CVector3(0, 0, 50), CVector3(-30, 12, 200), CVector3(5, -7, 400)}) {
      CVector3 screen = engine.renderSystem().ProjectPoint(world);
      EXPECT_TRUE(testsupport::VectorNear(engine.renderSystem().UnprojectPoint(screen), world, 0.05f));
    }
    // For the partial viewport this is (117, 83, 0.5): 100 + 17, 50 + 33, and the middle of 0.25
    // to 0.75.
    CVector3 screen(c.viewport.x + 17.0f, c.viewport.y + 33.0f, (c.viewport.minZ + c.viewport.maxZ) / 2);
    CVector3 back = engine.renderSystem().ProjectPoint(engine.renderSystem().UnprojectPoint(screen));
    EXPECT_TRUE(testsupport::VectorNear(back, screen, 1e-2f));
  }
}

// With no rectangles, Clear fills only the current viewport. A rectangle is clipped to the
// viewport: 790 to 900 becomes columns 790 to 799 and rows 590 to 599, so column 789 of the last
// row stays blue.
TEST(FakeDevice, ClearWritesTheViewportOrTheClippedRectangles) {
  FakeEngine engine;
  CD3D9RenderWindow* window = engine.CreateWindow();
  plat::IDevice* device = engine.renderSystem().GetDevice();
  plat::Viewport top = plat::Viewport(), bottom = plat::Viewport();
  top.width = bottom.width = 800;
  top.height = bottom.height = 300;
  bottom.y = 300;
  ASSERT_EQ(device->SetViewport(top), plat::DEV_OK);
  device->Clear(0, nullptr, plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, 0xFFFF0000u, 1.0f, 0);
  ASSERT_EQ(device->SetViewport(bottom), plat::DEV_OK);
  device->Clear(0, nullptr, plat::CLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
  plat::Rect rect;
  rect.x1 = 790;
  rect.y1 = 590;
  rect.x2 = 900;  // past the viewport
  rect.y2 = 700;
  device->Clear(1, &rect, plat::CLEAR_TARGET, 0x0000FF00u, 1.0f, 0);
  EXPECT_EQ(engine.record().back(), "Clear 1 0x0000FF00 1 0 rects 1");

  std::vector<uint32_t> pixels;
  ASSERT_EQ(window->GetBackBufferSurface()->ReadPixels(pixels), plat::DEV_OK);
  ASSERT_EQ(pixels.size(), 800u * 600u);
  EXPECT_EQ(pixels[0], 0xFFFF0000u);
  EXPECT_EQ(pixels[299 * 800 + 799], 0xFFFF0000u);
  EXPECT_EQ(pixels[300 * 800], 0xFF0000FFu);
  EXPECT_EQ(pixels[599 * 800 + 789], 0xFF0000FFu);
  // X8R8G8B8 reads alpha 255.
  EXPECT_EQ(pixels[599 * 800 + 799], 0xFF00FF00u);

  plat::Viewport tooLarge = top;
  tooLarge.y = 301;
  // 301 + 300 is 601, past the 600 rows, so the call is refused and the viewport set before, at y
  // 300, stays.
  EXPECT_EQ(device->SetViewport(tooLarge), plat::DEVERR_INVALIDCALL);
  plat::Viewport current;
  device->GetViewport(current);
  EXPECT_EQ(current.y, 300u);
}

TEST(FakeDevice, ResetRestoresDefaultsAndStaleSurfacesRefuse) {
  FakeEngine engine;
  CD3D9RenderWindow* window = engine.CreateWindow();
  plat::IDevice* device = engine.renderSystem().GetDevice();
  std::shared_ptr<plat::ISurface> old;
  ASSERT_EQ(device->GetRenderTarget(old), plat::DEV_OK);
  // A non-default state and a doubling view transform, so the checks after Reset can show both put
  // back to their defaults.
  device->SetRenderState(27, 1);
  float scale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
  device->SetTransform(plat::TS_VIEW, scale);

  plat::PresentParameters params = window->GetPresentParameters();
  params.backBufferWidth = 640;
  params.backBufferHeight = 480;
  ASSERT_EQ(device->Reset(params), plat::DEV_OK);

  uint32_t value = 99;
  device->GetRenderState(27, value);
  EXPECT_EQ(value, 0u);
  device->GetRenderState(7, value);
  EXPECT_EQ(value, 1u);  // z test on with an automatic depth buffer
  float view[16];
  device->GetTransform(plat::TS_VIEW, view);
  EXPECT_EQ(view[0], 1.0f);
  plat::Viewport viewport;
  device->GetViewport(viewport);
  // After Reset the viewport covers the new 640 x 480 back buffer.
  EXPECT_EQ(viewport.width, 640u);
  EXPECT_EQ(viewport.height, 480u);

  plat::SurfaceDesc desc;
  std::vector<uint32_t> pixels;
  // A surface fetched before the reset refuses every call; a new one has to be fetched, and it has
  // the new size.
  EXPECT_EQ(old->GetDesc(desc), plat::DEVERR_INVALIDCALL);
  EXPECT_EQ(old->ReadPixels(pixels), plat::DEVERR_INVALIDCALL);
  std::shared_ptr<plat::ISurface> fresh;
  ASSERT_EQ(device->GetRenderTarget(fresh), plat::DEV_OK);
  ASSERT_EQ(fresh->GetDesc(desc), plat::DEV_OK);
  EXPECT_EQ(desc.width, 640u);
  EXPECT_EQ(desc.height, 480u);
}

// Surfaces held by shared pointers outlive the engine. The colour surface still reads the cleared
// colour, while the depth surface answers GetDesc but refuses ReadPixels.
TEST(FakeDevice, SurfaceReleasedAfterTheRenderSystemIsGone) {
  std::shared_ptr<plat::ISurface> surface, depth;
  {
    FakeEngine engine;
    CD3D9RenderWindow* window = engine.CreateWindow();
    engine.renderSystem().GetDevice()->Clear(0, nullptr, plat::CLEAR_TARGET, 0xFF102030u, 1.0f, 0);
    ASSERT_EQ(engine.renderSystem().GetDevice()->GetRenderTarget(surface), plat::DEV_OK);
    ASSERT_EQ(engine.renderSystem().GetDevice()->GetDepthStencilSurface(depth), plat::DEV_OK);
    (void)window;
  }
  std::vector<uint32_t> pixels;
  ASSERT_EQ(surface->ReadPixels(pixels), plat::DEV_OK);
  EXPECT_EQ(pixels.at(0), 0xFF102030u);
  plat::SurfaceDesc desc;
  ASSERT_EQ(depth->GetDesc(desc), plat::DEV_OK);
  EXPECT_EQ(desc.format, plat::FMT_D24S8);
  EXPECT_EQ(depth->ReadPixels(pixels), plat::DEVERR_INVALIDCALL);
  surface.reset();
  depth.reset();
}
