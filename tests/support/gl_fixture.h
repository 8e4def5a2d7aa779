// A GL device with an 800 x 600 back buffer on SDL's offscreen driver, for the GL tests of
// every area, and a textured quad drawn straight through GL (the drawing code comes later).
// Only GL test programs include this; they link SDL2 and GL.
#pragma once
#include <gtest/gtest.h>

#include <SDL.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <memory>
#include <vector>

#include "platform/fx_format.h"
#include "platform/gl/gl_device.h"
#include "platform/gl/gl_system.h"

namespace testsupport {

// A windowed 800 x 600 back buffer of `format` on `window`, with a depth-stencil buffer.
inline plat::PresentParameters GlTestParams(plat::IWindow* window, plat::PixelFormat format = plat::FMT_X8R8G8B8) {
  plat::PresentParameters params;
  params.backBufferWidth = 800;
  params.backBufferHeight = 600;
  params.backBufferFormat = format;
  params.backBufferCount = 1;
  params.deviceWindow = window;
  params.windowed = true;
  params.enableAutoDepthStencil = true;
  params.autoDepthStencilFormat = plat::FMT_D24S8;
  return params;
}

class GlDeviceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    system = plat::gl::CreateGlGraphicsSystem();
    ASSERT_NE(system, nullptr) << SDL_GetError();
    plat::WindowDesc desc;
    desc.width = 800;
    desc.height = 600;
    window = system->CreateWindow(desc);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    presentParams = GlTestParams(window.get(), backBufferFormat);
    ASSERT_EQ(system->CreateDevice(0, plat::DEVTYPE_HAL, *window, plat::CREATE_HARDWARE_VERTEXPROCESSING, presentParams,
                                   device),
              plat::DEV_OK);
    glDevice = dynamic_cast<plat::gl::GlDevice*>(device.get());
    ASSERT_NE(glDevice, nullptr);
  }

  std::vector<uint32_t> BackBuffer() {
    std::shared_ptr<plat::ISurface> surface;
    EXPECT_EQ(device->GetRenderTarget(surface), plat::DEV_OK);
    std::vector<uint32_t> pixels;
    if (surface) {
      EXPECT_EQ(surface->ReadPixels(pixels), plat::DEV_OK);
    }
    return pixels;
  }
  uint32_t Pixel(unsigned x, unsigned y) { return BackBuffer().at(static_cast<size_t>(y) * 800 + x); }

  // Unlit, untested, unculled: what is drawn lands as the stages make it.
  void PlainDrawing() {
    device->SetRenderState(plat::fx::RS_LIGHTING, 0);
    device->SetRenderState(plat::fx::RS_ZENABLE, 0);
    device->SetRenderState(plat::fx::RS_CULLMODE, plat::fx::CULL_NONE);
  }

  // A quad over the whole viewport in the vertex colour `argb`, with texture coordinates
  // (u0, v0) at the top left and (u1, v1) at the bottom right on every unit.
  void DrawQuad(uint32_t argb, float u0 = 0.0f, float v0 = 0.0f, float u1 = 1.0f, float v1 = 1.0f) {
    glColor4ub(static_cast<GLubyte>(argb >> 16), static_cast<GLubyte>(argb >> 8), static_cast<GLubyte>(argb),
               static_cast<GLubyte>(argb >> 24));
    const float corners[4][4] = {{-1.0f, 1.0f, u0, v0}, {1.0f, 1.0f, u1, v0}, {1.0f, -1.0f, u1, v1},
                                 {-1.0f, -1.0f, u0, v1}};
    glBegin(GL_QUADS);
    for (const auto& corner : corners) {
      for (GLenum unit = 0; unit < plat::MAX_TEXTURE_STAGES; ++unit)
        glMultiTexCoord2f(GL_TEXTURE0 + unit, corner[2], corner[3]);
      glVertex3f(corner[0], corner[1], 0.5f);
    }
    glEnd();
  }

  // A managed 1 x 1 texture of one colour.
  std::shared_ptr<plat::ITexture> Texel(uint32_t argb) {
    std::shared_ptr<plat::ITexture> texture;
    EXPECT_EQ(device->CreateTexture(1, 1, 1, plat::USAGE_NONE, plat::FMT_A8R8G8B8, plat::POOL_MANAGED, texture),
              plat::DEV_OK);
    if (texture) {
      EXPECT_EQ(texture->UploadLevel(0, &argb, 4), plat::DEV_OK);
    }
    return texture;
  }

  // A8R8G8B8 reads back the alpha drawn; set before SetUp.
  plat::PixelFormat backBufferFormat = plat::FMT_X8R8G8B8;
  plat::PresentParameters presentParams;  // what the device was made with
  std::shared_ptr<plat::IGraphicsSystem> system;
  std::unique_ptr<plat::IWindow> window;
  std::shared_ptr<plat::IDevice> device;
  plat::gl::GlDevice* glDevice = nullptr;
};

inline GLint GlInteger(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

// What GL holds on one texture unit.
inline GLint UnitEnv(unsigned unit, GLenum name) {
  GLint value = 0;
  glActiveTexture(GL_TEXTURE0 + unit);
  glGetTexEnviv(GL_TEXTURE_ENV, name, &value);
  glActiveTexture(GL_TEXTURE0);
  return value;
}
inline bool UnitEnabled(unsigned unit) {
  glActiveTexture(GL_TEXTURE0 + unit);
  const bool on = glIsEnabled(GL_TEXTURE_2D) == GL_TRUE;
  glActiveTexture(GL_TEXTURE0);
  return on;
}

// GL's constant colour of one unit as an ARGB word.
inline uint32_t UnitConstant(unsigned unit) {
  float rgba[4] = {};
  glActiveTexture(GL_TEXTURE0 + unit);
  glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, rgba);
  glActiveTexture(GL_TEXTURE0);
  auto byte = [](float v) { return static_cast<uint32_t>(v * 255.0f + 0.5f); };
  return byte(rgba[3]) << 24 | byte(rgba[0]) << 16 | byte(rgba[1]) << 8 | byte(rgba[2]);
}

}  // namespace testsupport
