// The GL device's two back buffers: the window's own framebuffer (a window of the back buffer's
// size: drawn straight, presented by a swap, its rows counted from the bottom) and a framebuffer
// object of ours (any other window: copied in at the present). The engine must not see which.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gl_fixture.h"
#include "platform/fx_format.h"
#include "platform/gl/gl_device.h"
#include "platform/gl/gl_system.h"
#include "platform/vertex_format.h"

using namespace plat;

namespace {

const uint32_t kBlack = 0xFF000000u;
const uint32_t kRed = 0xFFFF0000u;

struct ScreenVertex {
  float x, y, z, rhw;
  uint32_t colour;
};

struct TexturedVertex {
  float x, y, z, rhw, u, v;
};

// A device with an 800 x 600 back buffer on a window of the given size.
struct Device {
  explicit Device(unsigned windowWidth, unsigned windowHeight = 600) {
    system = gl::CreateGlGraphicsSystem();
    if (!system) return;
    WindowDesc desc;
    desc.width = windowWidth;
    desc.height = windowHeight;
    window = system->CreateWindow(desc);
    if (!window) return;
    params = testsupport::GlTestParams(window.get());
    system->CreateDevice(0, DEVTYPE_HAL, *window, 0, params, device);
    gl = dynamic_cast<gl::GlDevice*>(device.get());
  }
  bool Direct() const { return gl->GetCore()->IsDirect(); }
  std::vector<uint32_t> BackBuffer() {
    std::shared_ptr<ISurface> surface;
    std::vector<uint32_t> pixels;
    device->GetRenderTarget(surface);
    if (surface) surface->ReadPixels(pixels);
    return pixels;
  }

  std::shared_ptr<IGraphicsSystem> system;
  std::unique_ptr<IWindow> window;
  PresentParameters params;
  std::shared_ptr<IDevice> device;
  gl::GlDevice* gl = nullptr;
};

void Draw(IDevice& device, PrimitiveType type, unsigned count, const void* vertices, unsigned stride) {
  ASSERT_EQ(device.DrawPrimitiveFromMemory(type, count, vertices, stride), DEV_OK);
}

// Clears, viewports, rectangles, culling, depth and a texture's orientation: what depends on
// the row order of the target.
void DrawScene(IDevice& device) {
  device.SetRenderState(fx::RS_LIGHTING, 0);
  ASSERT_EQ(device.Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF203040u, 1.0f, 0), DEV_OK);
  Viewport viewport;
  viewport.x = 100;
  viewport.y = 50;
  viewport.width = 300;
  viewport.height = 200;
  ASSERT_EQ(device.SetViewport(viewport), DEV_OK);
  ASSERT_EQ(device.Clear(0, nullptr, CLEAR_TARGET, 0xFF0000FFu, 1.0f, 0), DEV_OK);
  Rect rect = {120, 60, 180, 90};
  ASSERT_EQ(device.Clear(1, &rect, CLEAR_TARGET, 0xFF00FF00u, 1.0f, 0), DEV_OK);
  // Half outside the viewport; the rest of the scene on the whole target.
  const ScreenVertex clipped[4] = {{380, 230, 0, 1, kRed}, {420, 230, 0, 1, kRed}, {380, 270, 0, 1, kRed},
                                   {420, 270, 0, 1, kRed}};
  device.SetVertexFormat(FVF_XYZRHW | FVF_DIFFUSE);
  device.SetRenderState(fx::RS_ZENABLE, 0);
  Draw(device, PT_TRIANGLESTRIP, 2, clipped, sizeof(ScreenVertex));
  viewport.x = viewport.y = 0;
  viewport.width = 800;
  viewport.height = 600;
  ASSERT_EQ(device.SetViewport(viewport), DEV_OK);

  // Counter-clockwise on the picture: culled by default; clockwise: drawn.
  const ScreenVertex counter[3] = {{500, 20, 0, 1, kRed}, {500, 120, 0, 1, kRed}, {600, 20, 0, 1, kRed}};
  const ScreenVertex clockwise[3] = {{620, 20, 0, 1, 0xFFFFFF00u}, {720, 20, 0, 1, 0xFFFFFF00u},
                                     {620, 120, 0, 1, 0xFFFFFF00u}};
  Draw(device, PT_TRIANGLELIST, 1, counter, sizeof(ScreenVertex));
  Draw(device, PT_TRIANGLELIST, 1, clockwise, sizeof(ScreenVertex));

  // Depth: the far quad, drawn second, shows only where the near one is not.
  device.SetRenderState(fx::RS_ZENABLE, 1);
  device.SetRenderState(fx::RS_CULLMODE, fx::CULL_NONE);
  const ScreenVertex nearQuad[4] = {{100, 300, 0.2f, 1, 0xFF00FFFFu}, {200, 300, 0.2f, 1, 0xFF00FFFFu},
                                    {100, 400, 0.2f, 1, 0xFF00FFFFu}, {200, 400, 0.2f, 1, 0xFF00FFFFu}};
  const ScreenVertex farQuad[4] = {{150, 350, 0.8f, 1, 0xFFFF00FFu}, {250, 350, 0.8f, 1, 0xFFFF00FFu},
                                   {150, 450, 0.8f, 1, 0xFFFF00FFu}, {250, 450, 0.8f, 1, 0xFFFF00FFu}};
  Draw(device, PT_TRIANGLESTRIP, 2, nearQuad, sizeof(ScreenVertex));
  Draw(device, PT_TRIANGLESTRIP, 2, farQuad, sizeof(ScreenVertex));
  device.SetRenderState(fx::RS_ZENABLE, 0);

  // A 2 x 2 texture, red at the top left, point-sampled over 100 x 100 pixels.
  std::shared_ptr<ITexture> texture;
  ASSERT_EQ(device.CreateTexture(2, 2, 1, USAGE_NONE, FMT_A8R8G8B8, POOL_MANAGED, texture), DEV_OK);
  const uint32_t texels[4] = {kRed, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
  ASSERT_EQ(texture->UploadLevel(0, texels, sizeof texels), DEV_OK);
  device.SetTexture(0, texture);
  device.SetTextureStageState(0, fx::TSS_COLOROP, fx::TOP_SELECTARG1);
  device.SetTextureStageState(0, fx::TSS_COLORARG1, fx::TA_TEXTURE);
  device.SetTextureStageState(0, fx::TSS_MINFILTER, fx::TEXF_POINT);
  device.SetTextureStageState(0, fx::TSS_MAGFILTER, fx::TEXF_POINT);
  const TexturedVertex quad[4] = {{500, 400, 0, 1, 0, 1}, {500, 300, 0, 1, 0, 0}, {600, 400, 0, 1, 1, 1},
                                  {600, 300, 0, 1, 1, 0}};
  device.SetVertexFormat(FVF_XYZRHW | FVF_TEX1);
  Draw(device, PT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex));
  device.SetTexture(0, nullptr);
}

}  // namespace

TEST(GlBackBuffer, TheWindowsFramebufferAndOursHoldTheSamePicture) {
  Device window(800), ours(1000);
  ASSERT_NE(window.gl, nullptr);
  ASSERT_NE(ours.gl, nullptr);
  EXPECT_TRUE(window.Direct());
  EXPECT_FALSE(ours.Direct()) << "a window of another size shows a back buffer of ours";

  for (Device* setup : {&window, &ours}) {
    DrawScene(*setup->device);
  }
  const std::vector<uint32_t> direct = window.BackBuffer(), copied = ours.BackBuffer();
  ASSERT_EQ(direct.size(), 800u * 600u);
  ASSERT_EQ(copied.size(), direct.size());
  size_t differing = 0;
  for (size_t i = 0; i < direct.size(); ++i) differing += direct[i] != copied[i];
  EXPECT_EQ(differing, 0u);

  // And the picture is the one drawn, top row first.
  auto at = [&](unsigned x, unsigned y) { return direct[y * 800 + x]; };
  EXPECT_EQ(at(0, 0), 0xFF203040u);
  EXPECT_EQ(at(100, 50), 0xFF0000FFu);
  EXPECT_EQ(at(120, 60), 0xFF00FF00u);
  EXPECT_EQ(at(179, 89), 0xFF00FF00u);
  EXPECT_EQ(at(180, 89), 0xFF0000FFu);
  EXPECT_EQ(at(399, 249), kRed);
  EXPECT_EQ(at(400, 249), 0xFF203040u) << "outside the viewport";
  EXPECT_EQ(at(510, 30), 0xFF203040u) << "culled";
  EXPECT_EQ(at(630, 30), 0xFFFFFF00u);
  EXPECT_EQ(at(160, 360), 0xFF00FFFFu) << "the near quad in front";
  EXPECT_EQ(at(240, 440), 0xFFFF00FFu);
  EXPECT_EQ(at(510, 310), kRed);
  EXPECT_EQ(at(590, 310), 0xFF00FF00u);
  EXPECT_EQ(at(510, 390), 0xFF0000FFu);
}

TEST(GlBackBuffer, ThePresentedPictureCanBeReadUntilTheNextIsDrawn) {
  Device setup(800);
  ASSERT_NE(setup.gl, nullptr);
  ASSERT_TRUE(setup.Direct());
  DrawScene(*setup.device);
  const std::vector<uint32_t> drawn = setup.BackBuffer();
  setup.gl->SetPresentCapture(true);
  ASSERT_EQ(setup.device->Present(), DEV_OK);
  EXPECT_EQ(setup.gl->GetPresentedPixels(), drawn) << "the window shows it as it was";
  EXPECT_EQ(setup.BackBuffer(), drawn) << "a picture taken between frames is the frame presented";
  ASSERT_EQ(setup.device->Clear(0, nullptr, CLEAR_TARGET, kRed, 1.0f, 0), DEV_OK);
  EXPECT_EQ(setup.BackBuffer(), std::vector<uint32_t>(drawn.size(), kRed));
}

TEST(GlBackBuffer, PairingTheBackBufferWithOtherBuffersMovesItOffTheWindowWithItsPicture) {
  Device setup(800);
  ASSERT_NE(setup.gl, nullptr);
  ASSERT_TRUE(setup.Direct());
  std::shared_ptr<ISurface> backBuffer, autoDepth, depth;
  setup.device->GetRenderTarget(backBuffer);
  setup.device->GetDepthStencilSurface(autoDepth);
  ASSERT_EQ(setup.device->CreateDepthStencilSurface(800, 600, FMT_D24X8, 0, depth), DEV_OK);
  DrawScene(*setup.device);
  const std::vector<uint32_t> drawn = setup.BackBuffer();

  ASSERT_EQ(setup.device->SetRenderTarget(backBuffer, depth), DEV_OK);
  EXPECT_FALSE(setup.Direct());
  EXPECT_EQ(setup.BackBuffer(), drawn) << "the picture so far came along";
  ASSERT_EQ(setup.device->SetRenderTarget(backBuffer, autoDepth), DEV_OK);
  ASSERT_EQ(setup.device->Present(), DEV_OK);
  EXPECT_FALSE(setup.Direct()) << "until the next reset";
  ASSERT_EQ(setup.device->Reset(setup.params), DEV_OK);
  EXPECT_TRUE(setup.Direct());
}

// A window of another size: the picture scaled into the box, the bars black whatever the
// window held before (the present clears only the bars, the picture covers the rest).
TEST(GlBackBuffer, AWindowOfAnotherSizeShowsThePictureScaledBetweenBlackBars) {
  Device setup(1280, 1024);
  ASSERT_NE(setup.gl, nullptr);
  ASSERT_FALSE(setup.Direct());
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    ASSERT_EQ(setup.device->Clear(0, nullptr, CLEAR_TARGET, kRed, 1.0f, 0), DEV_OK);
    // Left over in the window: green everywhere (the clear colour GL holds put back after).
    GLfloat clearColour[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    setup.gl->SetPresentCapture(true);
    ASSERT_EQ(setup.device->Present(), DEV_OK);
    setup.gl->SetPresentCapture(false);
    const std::vector<uint32_t>& shown = setup.gl->GetPresentedPixels();
    ASSERT_EQ(shown.size(), 1280u * 1024u);
    // 800 x 600 scaled to 1280 x 960: bars of 32 rows above and below.
    auto at = [&](unsigned x, unsigned y) { return shown[y * 1280 + x] | kBlack; };
    for (unsigned x : {0u, 640u, 1279u}) {
      EXPECT_EQ(at(x, 0), kBlack) << x;
      EXPECT_EQ(at(x, 31), kBlack) << x;
      EXPECT_EQ(at(x, 32), kRed) << x;
      EXPECT_EQ(at(x, 991), kRed) << x;
      EXPECT_EQ(at(x, 992), kBlack) << x;
      EXPECT_EQ(at(x, 1023), kBlack) << x;
    }
  }
}

// The scaled picture is the one GL's own bilinear blit of the back buffer gives, pixel for pixel
// and upright, and GL holds afterwards what the device told it.
TEST(GlBackBuffer, AWindowOfAnotherSizeShowsWhatAScaledBlitGivesAndGlKeepsItsState) {
  Device setup(1280, 1024);
  ASSERT_NE(setup.gl, nullptr);
  ASSERT_FALSE(setup.Direct());
  DrawScene(*setup.device);
  // State the device left in GL that a present must not disturb.
  std::shared_ptr<ITexture> texture;
  ASSERT_EQ(setup.device->CreateTexture(2, 2, 1, USAGE_NONE, FMT_A8R8G8B8, POOL_MANAGED, texture), DEV_OK);
  setup.device->SetTexture(0, texture);
  setup.device->SetTextureStageState(1, fx::TSS_COLOROP, fx::TOP_MODULATE);
  setup.device->SetRenderState(fx::RS_ALPHABLENDENABLE, 1);
  setup.device->SetRenderState(fx::RS_CULLMODE, fx::CULL_CW);
  const float world[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
  setup.device->SetTransform(TS_WORLD, world);
  auto glState = [] {
    std::vector<double> state;
    for (GLenum capability : {GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_LIGHTING, GL_SCISSOR_TEST})
      state.push_back(glIsEnabled(capability));
    for (GLenum unit : {GL_TEXTURE0, GL_TEXTURE1}) {
      glActiveTexture(unit);
      state.push_back(glIsEnabled(GL_TEXTURE_2D));
      for (GLenum name : {GL_TEXTURE_BINDING_2D, GL_SAMPLER_BINDING}) state.push_back(testsupport::GlInteger(name));
      GLint env = 0;
      glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
      state.push_back(env);
    }
    glActiveTexture(GL_TEXTURE0);
    for (GLenum name : {GL_ACTIVE_TEXTURE, GL_CURRENT_PROGRAM, GL_MATRIX_MODE, GL_BLEND_SRC_RGB})
      state.push_back(testsupport::GlInteger(name));
    for (GLenum matrix : {GL_MODELVIEW_MATRIX, GL_PROJECTION_MATRIX}) {
      GLfloat m[16];
      glGetFloatv(matrix, m);
      state.insert(state.end(), m, m + 16);
    }
    return state;
  };
  const std::vector<double> before = glState();

  // What GL's bilinear blit makes of the back buffer in the box, the window's rows bottom first.
  GLuint colour = 0, framebuffer = 0;
  glGenTextures(1, &colour);
  glBindTexture(GL_TEXTURE_2D, colour);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1280, 960, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, setup.gl->GetCore()->GetBackBufferFramebuffer());
  glBlitFramebuffer(0, 0, 800, 600, 0, 960, 1280, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  std::vector<uint32_t> blitted(1280u * 960u);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glReadPixels(0, 0, 1280, 960, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, blitted.data());
  glBindFramebuffer(GL_FRAMEBUFFER, setup.gl->GetCore()->GetBackBufferFramebuffer());
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(1, &colour);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(before[6]));

  setup.gl->SetPresentCapture(true);
  ASSERT_EQ(setup.device->Present(), DEV_OK);
  setup.gl->SetPresentCapture(false);
  const std::vector<uint32_t>& shown = setup.gl->GetPresentedPixels();
  ASSERT_EQ(shown.size(), 1280u * 1024u);
  size_t differing = 0;
  for (unsigned y = 0; y < 960; ++y)
    for (unsigned x = 0; x < 1280; ++x)
      differing += (shown[(y + 32) * 1280 + x] | kBlack) != (blitted[(959 - y) * 1280 + x] | kBlack);
  EXPECT_EQ(differing, 0u);
  EXPECT_EQ(glState(), before);
}
