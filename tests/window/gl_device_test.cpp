// The GL backend on a real context (SDL's offscreen driver under the tests).
#include <gtest/gtest.h>

#include <SDL.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/fx_format.h"
#include "platform/gl/gl_device.h"
#include "platform/gl/gl_system.h"

using namespace plat;

namespace {

// Colours are 0xAARRGGBB: the fog test below reads the 0x10 of 0xFF102030u back as the red
// channel.
const uint32_t kRed = 0xFFFF0000u;
const uint32_t kBlue = 0xFF0000FFu;
const uint32_t kBlack = 0xFF000000u;

// Present parameters for a windowed back buffer of the given size: X8R8G8B8, one buffer, and an
// automatic D24S8 depth-stencil surface, the format the scene test reads back from the depth
// surface.
PresentParameters Params(IWindow* window, unsigned width, unsigned height) {
  PresentParameters params;
  params.backBufferWidth = width;
  params.backBufferHeight = height;
  params.backBufferFormat = FMT_X8R8G8B8;
  params.backBufferCount = 1;
  params.deviceWindow = window;
  params.windowed = true;
  params.enableAutoDepthStencil = true;
  params.autoDepthStencilFormat = FMT_D24S8;
  return params;
}

// A window of the given size and a device whose back buffer is 800 x 600.
class GlDeviceTest : public ::testing::Test {
 protected:
  // Builds system, window and device in that order, each needing the one before; an ASSERT here
  // returns only from Open, but because SetUp calls it, a fatal failure skips the test body.
  void Open(unsigned windowWidth = 800, unsigned windowHeight = 600) {
    system = gl::CreateGlGraphicsSystem();
    ASSERT_NE(system, nullptr) << SDL_GetError();
    WindowDesc desc;
    desc.width = windowWidth;
    desc.height = windowHeight;
    window = system->CreateWindow(desc);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    ASSERT_EQ(system->CreateDevice(0, DEVTYPE_HAL, *window, CREATE_HARDWARE_VERTEXPROCESSING,
                                   Params(window.get(), 800, 600), device),
              DEV_OK);
    // dynamic_cast yields null if the device is not a GlDevice; the cast gives the tests GL-only
    // calls such as SetPresentCapture and GetCore.
    glDevice = dynamic_cast<gl::GlDevice*>(device.get());
    ASSERT_NE(glDevice, nullptr);
  }
  void SetUp() override { Open(); }

  // Reads the current render target as 32-bit pixels, top row first, as the row-order test checks;
  // EXPECT rather than ASSERT lets the function return a value.
  std::vector<uint32_t> BackBuffer() {
    std::shared_ptr<ISurface> surface;
    EXPECT_EQ(device->GetRenderTarget(surface), DEV_OK);
    std::vector<uint32_t> pixels;
    EXPECT_EQ(surface->ReadPixels(pixels), DEV_OK);
    return pixels;
  }
  // The clear has no rectangles, so it covers only the viewport just set, both colour and depth.
  void ClearViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint32_t colour) {
    Viewport viewport;
    viewport.x = x;
    viewport.y = y;
    viewport.width = width;
    viewport.height = height;
    ASSERT_EQ(device->SetViewport(viewport), DEV_OK);
    ASSERT_EQ(device->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, colour, 1.0f, 0), DEV_OK);
  }

  std::shared_ptr<IGraphicsSystem> system;
  std::unique_ptr<IWindow> window;
  std::shared_ptr<IDevice> device;
  gl::GlDevice* glDevice = nullptr;
};

// Queries the current GL context directly, bypassing the device, to see what the device applied.
GLint Integer(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

GLboolean Boolean(GLenum name) {
  GLboolean value = GL_FALSE;
  glGetBooleanv(name, &value);
  return value;
}

}  // namespace

// Each of the 480000 pixels must hold the clear colour; counting mismatches keeps a failure to one
// message.
TEST_F(GlDeviceTest, ClearReadsBackEverywhere) {
  ASSERT_EQ(device->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, 0xFF336699u, 1.0f, 0), DEV_OK);
  std::vector<uint32_t> pixels = BackBuffer();
  ASSERT_EQ(pixels.size(), 800u * 600u);
  size_t wrong = 0;
  for (uint32_t pixel : pixels) wrong += pixel != 0xFF336699u;
  EXPECT_EQ(wrong, 0u);
}

TEST_F(GlDeviceTest, RowsCountFromTheTopInTheBackBufferAndTheWindow) {
  // The first clear covers rows 0 to 299 and the second rows 300 to 599.
  ClearViewport(0, 0, 800, 300, kRed);
  ClearViewport(0, 300, 800, 300, kBlue);
  std::vector<uint32_t> pixels = BackBuffer();
  // Index y * 800 + x, so pixel 0 is the top-left: row 0 is the top whatever row order GL keeps.
  EXPECT_EQ(pixels[0], kRed);
  EXPECT_EQ(pixels[299 * 800 + 799], kRed);
  EXPECT_EQ(pixels[300 * 800], kBlue);
  EXPECT_EQ(pixels[599 * 800 + 400], kBlue);

  // With capture on, Present records the pixels the window shows.
  glDevice->SetPresentCapture(true);
  ASSERT_EQ(device->Present(), DEV_OK);
  ASSERT_EQ(glDevice->GetPresentedWidth(), 800u);
  ASSERT_EQ(glDevice->GetPresentedHeight(), 600u);
  const std::vector<uint32_t>& shown = glDevice->GetPresentedPixels();
  // OR with kBlack forces the alpha byte to FF, so the window's alpha is never compared; red at
  // the top-left and blue at the bottom-right show the window is upright too.
  EXPECT_EQ(shown[0] | kBlack, kRed);
  EXPECT_EQ(shown[599 * 800 + 799] | kBlack, kBlue);
}

TEST_F(GlDeviceTest, RectanglesAreClippedToTheViewport) {
  ASSERT_EQ(device->Clear(0, nullptr, CLEAR_TARGET, kBlack, 1.0f, 0), DEV_OK);
  // The whole target is black first; the viewport then spans (100,100) to (300,300).
  ClearViewport(100, 100, 200, 200, kBlack);
  Rect rects[2];
  rects[0].x1 = 0;
  rects[0].y1 = 0;
  rects[0].x2 = 150;
  rects[0].y2 = 150;  // overlaps the viewport's top-left corner
  rects[1].x1 = 500;
  rects[1].y1 = 500;
  rects[1].x2 = 600;
  rects[1].y2 = 600;  // outside it
  // Rectangle 0 clipped to the viewport becomes (100,100) to (150,150); rectangle 1 lies wholly
  // outside and clears nothing.
  ASSERT_EQ(device->Clear(2, rects, CLEAR_TARGET, kRed, 1.0f, 0), DEV_OK);
  std::vector<uint32_t> pixels = BackBuffer();
  EXPECT_EQ(pixels[100 * 800 + 100], kRed);
  EXPECT_EQ(pixels[149 * 800 + 149], kRed);
  // (149,149) red and (150,150) black: a rectangle's right and bottom edges are exclusive.
  EXPECT_EQ(pixels[150 * 800 + 150], kBlack);
  EXPECT_EQ(pixels[99 * 800 + 99], kBlack);
  EXPECT_EQ(pixels[550 * 800 + 550], kBlack);
  // A rectangle count without a rectangle array is refused.
  EXPECT_EQ(device->Clear(1, nullptr, CLEAR_TARGET, kRed, 1.0f, 0), DEVERR_INVALIDCALL);
}

TEST_F(GlDeviceTest, ViewportOutsideTheBackBufferIsRefused) {
  Viewport viewport;
  // x 1 plus width 800 ends one column past the 800-wide back buffer.
  viewport.x = 1;
  viewport.width = 800;
  viewport.height = 600;
  EXPECT_EQ(device->SetViewport(viewport), DEVERR_INVALIDCALL);
  Viewport current;
  // The refused call leaves the previous full-size viewport in place.
  device->GetViewport(current);
  EXPECT_EQ(current.x, 0u);
  EXPECT_EQ(current.width, 800u);
}

TEST(GlPresent, WideWindowShowsBlackBarsBesideThePicture) {
  // The offscreen driver keeps a window's first surface size, so the window is made wide.
  std::shared_ptr<IGraphicsSystem> system = gl::CreateGlGraphicsSystem();
  ASSERT_NE(system, nullptr);
  WindowDesc desc;
  desc.width = 1200;
  desc.height = 600;
  std::unique_ptr<IWindow> window = system->CreateWindow(desc);
  ASSERT_NE(window, nullptr);
  std::shared_ptr<IDevice> device;
  // An 800 x 600 back buffer on a 1200 x 600 window has the same height, so the picture is not
  // scaled and is centred with (1200 - 800) / 2 = 200 black columns on each side.
  ASSERT_EQ(system->CreateDevice(0, DEVTYPE_HAL, *window, 0, Params(window.get(), 800, 600), device), DEV_OK);
  auto* glDevice = dynamic_cast<gl::GlDevice*>(device.get());
  ASSERT_NE(glDevice, nullptr);

  ASSERT_EQ(device->Clear(0, nullptr, CLEAR_TARGET, kRed, 1.0f, 0), DEV_OK);
  glDevice->SetPresentCapture(true);
  ASSERT_EQ(device->Present(), DEV_OK);
  // Captured pixels have the window's size, not the back buffer's.
  ASSERT_EQ(glDevice->GetPresentedWidth(), 1200u);
  ASSERT_EQ(glDevice->GetPresentedHeight(), 600u);
  const std::vector<uint32_t>& shown = glDevice->GetPresentedPixels();
  for (unsigned row : {0u, 300u, 599u}) {
    SCOPED_TRACE(row);
    const uint32_t* line = &shown[row * 1200];
    // Columns 0 to 199 and 1000 to 1199 are bar; 200 and 999 are the picture's first and last
    // columns.
    for (unsigned column : {0u, 100u, 199u, 1000u, 1100u, 1199u}) EXPECT_EQ(line[column] | kBlack, kBlack) << column;
    for (unsigned column : {200u, 600u, 999u}) EXPECT_EQ(line[column] | kBlack, kRed) << column;
  }
}

TEST_F(GlDeviceTest, ResetRebuildsTheBackBufferAtTheNewSize) {
  std::shared_ptr<ISurface> old;
  ASSERT_EQ(device->GetRenderTarget(old), DEV_OK);
  ASSERT_EQ(device->SetRenderState(fx::RS_ALPHABLENDENABLE, 1), DEV_OK);

  // Reset to 640 x 480 after taking the old render target and turning blending on.
  ASSERT_EQ(device->Reset(Params(window.get(), 640, 480)), DEV_OK);

  SurfaceDesc desc;
  std::vector<uint32_t> stale;
  // The old surface handle is still held, but every call on it is refused.
  EXPECT_EQ(old->GetDesc(desc), DEVERR_INVALIDCALL);
  EXPECT_EQ(old->ReadPixels(stale), DEVERR_INVALIDCALL);
  std::shared_ptr<ISurface> surface;
  ASSERT_EQ(device->GetRenderTarget(surface), DEV_OK);
  ASSERT_EQ(surface->GetDesc(desc), DEV_OK);
  EXPECT_EQ(desc.width, 640u);
  EXPECT_EQ(desc.height, 480u);
  Viewport viewport;
  device->GetViewport(viewport);
  EXPECT_EQ(viewport.width, 640u);
  EXPECT_EQ(viewport.height, 480u);
  uint32_t blend = 1;
  device->GetRenderState(fx::RS_ALPHABLENDENABLE, blend);
  // Render states return to their defaults both in the device's table and in GL.
  EXPECT_EQ(blend, 0u);
  EXPECT_EQ(Boolean(GL_BLEND), GL_FALSE);

  ASSERT_EQ(device->Clear(0, nullptr, CLEAR_TARGET, 0xFF445566u, 1.0f, 0), DEV_OK);
  std::vector<uint32_t> pixels;
  ASSERT_EQ(surface->ReadPixels(pixels), DEV_OK);
  ASSERT_EQ(pixels.size(), 640u * 480u);
  EXPECT_EQ(pixels.front(), 0xFF445566u);
  EXPECT_EQ(pixels.back(), 0xFF445566u);
  ASSERT_EQ(device->Present(), DEV_OK);
}

TEST_F(GlDeviceTest, DirectConventionsOfTheContext) {
  // A window of the back buffer's size is the back buffer: its rows count from the bottom.
  ASSERT_TRUE(glDevice->GetCore()->IsDirect());
  // Clip control is set to a lower-left origin and a 0 to 1 depth range, and framebuffer 0 is the
  // window's own.
  EXPECT_EQ(Integer(GL_CLIP_ORIGIN), GL_LOWER_LEFT);
  EXPECT_EQ(Integer(GL_CLIP_DEPTH_MODE), GL_ZERO_TO_ONE);
  EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING), 0);
  // Defaults: z test and write on (automatic depth buffer), culling of counter-clockwise faces.
  EXPECT_EQ(Boolean(GL_DEPTH_TEST), GL_TRUE);
  EXPECT_EQ(Boolean(GL_DEPTH_WRITEMASK), GL_TRUE);
  EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_LEQUAL);
  EXPECT_EQ(Boolean(GL_CULL_FACE), GL_TRUE);
  // Lighting starts on and blending off.
  EXPECT_EQ(Boolean(GL_LIGHTING), GL_TRUE);
  EXPECT_EQ(Boolean(GL_BLEND), GL_FALSE);
}

TEST_F(GlDeviceTest, RenderStatesReachGl) {
  // what labels the case in the trace; state and value go to SetRenderState, and query and
  // expected check GL.
  struct Case {
    const char* what;
    uint32_t state, value;
    GLenum query;
    GLint expected;
  };
  // The cases run in order and GL keeps what earlier ones set: "zero factor" overrides the factor
  // the case before it set, and the unknown z function 99 is stored while GL_DEPTH_FUNC stays at
  // the GL_GREATER set by "z function".
  const std::vector<Case> cases = {
      {"z off", fx::RS_ZENABLE, 0, GL_DEPTH_TEST, GL_FALSE},
      {"z write off", fx::RS_ZWRITEENABLE, 0, GL_DEPTH_WRITEMASK, GL_FALSE},
      {"z function", fx::RS_ZFUNC, fx::CMP_GREATER, GL_DEPTH_FUNC, GL_GREATER},
      {"blending", fx::RS_ALPHABLENDENABLE, 1, GL_BLEND, GL_TRUE},
      {"source factor", fx::RS_SRCBLEND, fx::BLEND_SRCALPHA, GL_BLEND_SRC_RGB, GL_SRC_ALPHA},
      {"destination factor", fx::RS_DESTBLEND, fx::BLEND_INVSRCALPHA, GL_BLEND_DST_RGB, GL_ONE_MINUS_SRC_ALPHA},
      {"zero factor", fx::RS_SRCBLEND, fx::BLEND_ZERO, GL_BLEND_SRC_RGB, GL_ZERO},
      {"blend operation", fx::RS_BLENDOP, fx::BLENDOP_REVSUBTRACT, GL_BLEND_EQUATION_RGB, GL_FUNC_REVERSE_SUBTRACT},
      {"no culling", fx::RS_CULLMODE, fx::CULL_NONE, GL_CULL_FACE, GL_FALSE},
      {"alpha test", fx::RS_ALPHATESTENABLE, 1, GL_ALPHA_TEST, GL_TRUE},
      {"alpha function", fx::RS_ALPHAFUNC, fx::CMP_GREATEREQUAL, GL_ALPHA_TEST_FUNC, GL_GEQUAL},
      {"fog", fx::RS_FOGENABLE, 1, GL_FOG, GL_TRUE},
      {"fog mode", fx::RS_FOGTABLEMODE, fx::FOG_EXP2, GL_FOG_MODE, GL_EXP2},
      {"lighting off", fx::RS_LIGHTING, 0, GL_LIGHTING, GL_FALSE},
      {"an unknown value is stored, not applied", fx::RS_ZFUNC, 99, GL_DEPTH_FUNC, GL_GREATER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(device->SetRenderState(c.state, c.value), DEV_OK);
    uint32_t stored = 0;
    device->GetRenderState(c.state, stored);
    // The device returns exactly the value it was given, whether GL knows it or not.
    EXPECT_EQ(stored, c.value);
    EXPECT_EQ(Integer(c.query), c.expected);
  }

  device->SetRenderState(fx::RS_ALPHAREF, 0x80);
  GLfloat reference = 0.0f;
  glGetFloatv(GL_ALPHA_TEST_REF, &reference);
  // The reference byte 0x80 becomes 128 / 255 (about 0.502) in GL's 0 to 1 range.
  EXPECT_NEAR(reference, 128.0f / 255.0f, 1e-3f);

  device->SetRenderState(fx::RS_FOGCOLOR, 0xFF102030u);
  GLfloat fog[4];
  glGetFloatv(GL_FOG_COLOR, fog);
  // Each fog colour channel is its byte divided by 255; the alpha byte FF gives 1.
  EXPECT_NEAR(fog[0], 0x10 / 255.0f, 1e-3f);
  EXPECT_NEAR(fog[1], 0x20 / 255.0f, 1e-3f);
  EXPECT_NEAR(fog[2], 0x30 / 255.0f, 1e-3f);
  EXPECT_NEAR(fog[3], 1.0f, 1e-3f);
  float start = 10.0f, end = 500.0f;
  uint32_t bits;
  // Fog start and end travel as a float's bit pattern in the 32-bit state value; memcpy copies the
  // bytes without breaking aliasing rules.
  std::memcpy(&bits, &start, sizeof bits);
  device->SetRenderState(fx::RS_FOGSTART, bits);
  std::memcpy(&bits, &end, sizeof bits);
  device->SetRenderState(fx::RS_FOGEND, bits);
  GLfloat value = 0.0f;
  glGetFloatv(GL_FOG_START, &value);
  // The float arrives unchanged, so an exact comparison holds.
  EXPECT_EQ(value, 10.0f);
  glGetFloatv(GL_FOG_END, &value);
  EXPECT_EQ(value, 500.0f);

  // Any number is kept, whether GL knows it or not.
  device->SetRenderState(60, 0x80FFFFFFu);
  device->SetRenderState(4000, 7);
  uint32_t stored = 0;
  device->GetRenderState(60, stored);
  EXPECT_EQ(stored, 0x80FFFFFFu);
  device->GetRenderState(4000, stored);
  EXPECT_EQ(stored, 7u);
}

TEST_F(GlDeviceTest, CullModesRemoveTheFacesTheyName) {
  // Two triangles in clip space with identity transforms: the left one runs clockwise on the
  // screen, the right one counter-clockwise.
  struct Case {
    uint32_t mode;
    bool leftShown, rightShown;
  };
  // Lighting off lets the white vertex colour show; z off keeps the depth buffer from hiding
  // anything.
  device->SetRenderState(fx::RS_LIGHTING, 0);
  device->SetRenderState(fx::RS_ZENABLE, 0);
  // CULL_CCW removes only the counter-clockwise right triangle, CULL_CW only the left one, and
  // CULL_NONE neither.
  for (const Case& c : {Case{fx::CULL_CCW, true, false}, Case{fx::CULL_CW, false, true},
                        Case{fx::CULL_NONE, true, true}}) {
    SCOPED_TRACE(c.mode);
    device->SetRenderState(fx::RS_CULLMODE, c.mode);
    ASSERT_EQ(device->Clear(0, nullptr, CLEAR_TARGET, kBlack, 1.0f, 0), DEV_OK);
    // Immediate-mode GL draws straight into the back buffer using the cull state the device set.
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_TRIANGLES);
    glVertex2f(-1.0f, 1.0f);  // top left, top middle, middle left: clockwise seen from the top
    glVertex2f(0.0f, 1.0f);
    glVertex2f(-1.0f, 0.0f);
    glVertex2f(0.0f, 1.0f);  // top middle, middle, top right: counter-clockwise
    glVertex2f(0.0f, 0.0f);
    glVertex2f(1.0f, 1.0f);
    glEnd();
    std::vector<uint32_t> pixels = BackBuffer();
    // Pixel (10,10) is clip point (-0.974, 0.965), inside the left triangle where x <= y - 1;
    // pixel (410,10) is (0.026, 0.965), inside the right one where 0 <= x <= y.
    EXPECT_EQ(pixels[10 * 800 + 10] != kBlack, c.leftShown);
    EXPECT_EQ(pixels[10 * 800 + 410] != kBlack, c.rightShown);
  }
}

TEST_F(GlDeviceTest, TransformsAreStoredAndLoaded) {
  float translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
  float scale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
  // World scales by 2 and view moves by (5, 6, 7); both are column-major, with the translation in
  // elements 12 to 14.
  ASSERT_EQ(device->SetTransform(TS_WORLD, scale), DEV_OK);
  ASSERT_EQ(device->SetTransform(TS_VIEW, translate), DEV_OK);
  float back[16];
  ASSERT_EQ(device->GetTransform(TS_VIEW, back), DEV_OK);
  EXPECT_EQ(std::memcmp(back, translate, sizeof back), 0);
  ASSERT_EQ(device->GetTransform(TS_PROJECTION, back), DEV_OK);
  // Projection was never set and reads back as identity.
  EXPECT_EQ(back[0], 1.0f);
  EXPECT_EQ(back[12], 0.0f);
  // Model-view is world x view: a point is scaled, then moved.
  GLfloat modelView[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
  // Scaling first leaves the translation unscaled: element 0 is 2, and elements 12 and 14 are 5
  // and 7, not 10 and 14.
  EXPECT_EQ(modelView[0], 2.0f);
  EXPECT_EQ(modelView[12], 5.0f);
  EXPECT_EQ(modelView[14], 7.0f);
  // A null matrix is refused.
  EXPECT_EQ(device->SetTransform(TS_WORLD, nullptr), DEVERR_INVALIDCALL);
}

TEST_F(GlDeviceTest, SceneBracketsAndTheDevicesOtherAnswers) {
  EXPECT_EQ(device->TestCooperativeLevel(), DEV_OK);
  // EndScene with no BeginScene before it and a second BeginScene inside a scene are both refused.
  EXPECT_EQ(device->EndScene(), DEVERR_INVALIDCALL);
  EXPECT_EQ(device->BeginScene(), DEV_OK);
  EXPECT_EQ(device->BeginScene(), DEVERR_INVALIDCALL);
  EXPECT_EQ(device->EndScene(), DEV_OK);
  std::shared_ptr<ISurface> depth;
  ASSERT_EQ(device->GetDepthStencilSurface(depth), DEV_OK);
  SurfaceDesc desc;
  ASSERT_EQ(depth->GetDesc(desc), DEV_OK);
  // The automatic depth surface has the format Params asked for, and its pixels cannot be read.
  EXPECT_EQ(desc.format, FMT_D24S8);
  std::vector<uint32_t> pixels;
  EXPECT_EQ(depth->ReadPixels(pixels), DEVERR_INVALIDCALL);
}

TEST_F(GlDeviceTest, SurfacesOutliveTheDeviceAndTheSystem) {
  ASSERT_EQ(device->Clear(0, nullptr, CLEAR_TARGET, 0xFF0A0B0Cu, 1.0f, 0), DEV_OK);
  std::shared_ptr<ISurface> surface;
  ASSERT_EQ(device->GetRenderTarget(surface), DEV_OK);
  // glDevice points into the device, so it is cleared before the device is released.
  glDevice = nullptr;
  device.reset();
  window.reset();
  system.reset();
  std::vector<uint32_t> pixels;
  // The surface still reads its pixels after the device, window and system are released.
  ASSERT_EQ(surface->ReadPixels(pixels), DEV_OK);
  EXPECT_EQ(pixels.at(0), 0xFF0A0B0Cu);
  surface.reset();
}

TEST(GlSystem, AdaptersModesAndFormats) {
  std::shared_ptr<IGraphicsSystem> system = gl::CreateGlGraphicsSystem();
  ASSERT_NE(system, nullptr);
  ASSERT_GE(system->GetAdapterCount(), 1u);
  AdapterIdentifier identifier;
  ASSERT_EQ(system->GetAdapterIdentifier(0, 0, identifier), DEV_OK);
  // The description must begin with "OpenGL over SDL2 " and must not contain "no GL context".
  EXPECT_EQ(identifier.description.rfind("OpenGL over SDL2 ", 0), 0u) << identifier.description;
  EXPECT_EQ(identifier.description.find("no GL context"), std::string::npos) << identifier.description;
  // Adapter indices run from 0 to count - 1.
  EXPECT_EQ(system->GetAdapterIdentifier(system->GetAdapterCount(), 0, identifier), DEVERR_INVALIDCALL);

  DisplayMode desktop;
  ASSERT_EQ(system->GetAdapterDisplayMode(0, desktop), DEV_OK);
  EXPECT_NE(desktop.format, FMT_UNKNOWN);
  unsigned count = system->GetAdapterModeCount(0);
  ASSERT_GE(count, 6u);
  bool found = false;
  for (unsigned i = 0; i < count; ++i) {
    DisplayMode mode;
    ASSERT_EQ(system->EnumAdapterModes(0, i, mode), DEV_OK);
    EXPECT_NE(mode.format, FMT_UNKNOWN);
    // At least one mode must be 800 x 600 X8R8G8B8 at the desktop refresh rate.
    found = found || (mode.width == 800 && mode.height == 600 && mode.format == FMT_X8R8G8B8 &&
                      mode.refreshRate == desktop.refreshRate);
  }
  EXPECT_TRUE(found);
  DisplayMode none;
  // A mode index equal to the count is refused.
  EXPECT_EQ(system->EnumAdapterModes(0, count, none), DEVERR_INVALIDCALL);

  EXPECT_EQ(system->CheckDepthStencilFormat(0, desktop.format, FMT_D24S8), DEV_OK);
  // D24S8 is offered and D32 is not.
  EXPECT_EQ(system->CheckDepthStencilFormat(0, desktop.format, FMT_D32), DEVERR_NOTAVAILABLE);
  EXPECT_EQ(system->CheckDepthStencilMatch(0, desktop.format, FMT_X8R8G8B8, FMT_D24S8), DEV_OK);
  DeviceCaps caps;
  ASSERT_EQ(system->GetDeviceCaps(0, DEVTYPE_HAL, caps), DEV_OK);
  // The blend caps report 4 matrices and indices up to 255.
  EXPECT_EQ(caps.maxVertexBlendMatrices, 4u);
  EXPECT_EQ(caps.maxVertexBlendMatrixIndex, 255u);

  struct FormatCase {
    uint32_t sdl;
    PixelFormat ours;
  };
  // RGB888 and XRGB8888 both map to X8R8G8B8; ABGR8888 has no counterpart and maps to FMT_UNKNOWN,
  // like UNKNOWN itself.
  for (const FormatCase& c : {FormatCase{SDL_PIXELFORMAT_RGB888, FMT_X8R8G8B8},
                              FormatCase{SDL_PIXELFORMAT_XRGB8888, FMT_X8R8G8B8},
                              FormatCase{SDL_PIXELFORMAT_RGB565, FMT_R5G6B5},
                              FormatCase{SDL_PIXELFORMAT_ARGB8888, FMT_A8R8G8B8},
                              FormatCase{SDL_PIXELFORMAT_UNKNOWN, FMT_UNKNOWN},
                              FormatCase{SDL_PIXELFORMAT_ABGR8888, FMT_UNKNOWN}})
    EXPECT_EQ(gl::FromSdlFormat(c.sdl), c.ours) << SDL_GetPixelFormatName(c.sdl);
}

TEST(GlSystem, WindowOperations) {
  std::shared_ptr<IGraphicsSystem> system = gl::CreateGlGraphicsSystem();
  ASSERT_NE(system, nullptr);
  WindowDesc desc;
  desc.title = "\xCF\xF0\xE8\xE2\xE5\xF2";  // "Privet" in Cyrillic, code page 1251
  desc.width = 800;
  desc.height = 600;
  desc.minWidth = 100;
  desc.minHeight = 100;
  std::unique_ptr<IWindow> window = system->CreateWindow(desc);
  ASSERT_NE(window, nullptr);
  // The window's id finds its SDL window, so the checks below see what actually reached SDL.
  SDL_Window* sdl = SDL_GetWindowFromID(window->GetId());
  ASSERT_NE(sdl, nullptr);
  // The title's single-byte text reaches SDL as UTF-8, as the expected bytes show; SetTitle below
  // converts the same way.
  EXPECT_STREQ(SDL_GetWindowTitle(sdl), "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
  window->SetTitle("A\xB9");  // the numero sign
  EXPECT_STREQ(SDL_GetWindowTitle(sdl), "A\xE2\x84\x96");
  int minWidth = 0, minHeight = 0;
  SDL_GetWindowMinimumSize(sdl, &minWidth, &minHeight);
  EXPECT_EQ(minWidth, 100);
  EXPECT_EQ(minHeight, 100);
  // The window is created without the resizable flag.
  EXPECT_EQ(SDL_GetWindowFlags(sdl) & SDL_WINDOW_RESIZABLE, 0u);

  unsigned width = 0, height = 0;
  window->GetClientSize(width, height);
  EXPECT_EQ(width, 800u);
  EXPECT_EQ(height, 600u);
  window->SetPosition(20, 20);
  int x = 0, y = 0;
  window->GetPosition(x, y);
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 20);
  EXPECT_FALSE(window->IsMinimised());
  // Fullscreen is switched on and back off, and IsFullscreen reports each state.
  window->SetFullscreen(true);
  EXPECT_TRUE(window->IsFullscreen());
  window->SetFullscreen(false);
  EXPECT_FALSE(window->IsFullscreen());
  window->SetSystemCursorVisible(false);
  // The cursor setting reaches SDL's global cursor state.
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  window->SetSystemCursorVisible(true);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  EXPECT_FALSE(window->IsDestroyed());
  window->Destroy();
  EXPECT_TRUE(window->IsDestroyed());
  // After Destroy the window reports itself destroyed and SDL no longer shows it.
  EXPECT_EQ(SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN, 0u);
}

namespace {

// Listener that records every event it receives, in the order received.
class EventLog : public IWindowListener {
 public:
  void OnWindowEvent(const WindowEvent& event) override { events.push_back(event); }
  std::vector<WindowEvent> events;
};

}  // namespace

TEST(GlSystem, PumpDeliversTranslatedEventsToTheirWindow) {
  std::shared_ptr<IGraphicsSystem> system = gl::CreateGlGraphicsSystem();
  ASSERT_NE(system, nullptr);
  WindowDesc desc;
  desc.width = 800;
  desc.height = 600;
  std::unique_ptr<IWindow> window = system->CreateWindow(desc);
  ASSERT_NE(window, nullptr);
  std::shared_ptr<IDevice> device;
  // A 400 x 300 back buffer on an 800 x 600 window, so mouse coordinates are scaled by one half.
  ASSERT_EQ(system->CreateDevice(0, DEVTYPE_HAL, *window, 0, Params(window.get(), 400, 300), device), DEV_OK);
  EventLog log;
  window->SetListener(&log);
  system->PumpEvents();  // whatever creating the window queued
  // Clearing after the first pump leaves only the two events queued below.
  log.events.clear();

  SDL_Event press;
  SDL_zero(press);
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.windowID = window->GetId();
  press.button.button = SDL_BUTTON_LEFT;
  press.button.clicks = 1;
  press.button.x = 400;
  press.button.y = 300;
  // SDL_PushEvent returns 1 when the event was queued; the press is addressed to this window by
  // its id, at window point (400, 300).
  ASSERT_EQ(SDL_PushEvent(&press), 1);
  window->PostCloseRequest();
  // One pump delivers both events in the order they were queued: the press first, then the close.
  system->PumpEvents();

  ASSERT_EQ(log.events.size(), 2u);
  EXPECT_EQ(log.events[0].type, WindowEventType::LeftButtonDown);
  // The 400 x 300 back buffer fills the 800 x 600 window: half the coordinates.
  EXPECT_EQ(log.events[0].x, 200u);
  // 400 * 400 / 800 = 200 and 300 * 300 / 600 = 150.
  EXPECT_EQ(log.events[0].y, 150u);
  EXPECT_EQ(log.events[1].type, WindowEventType::Close);

  // A destroyed window gets nothing more.
  window->Destroy();
  // A close posted after Destroy is not delivered, so the log keeps its two events.
  window->PostCloseRequest();
  system->PumpEvents();
  EXPECT_EQ(log.events.size(), 2u);
}
