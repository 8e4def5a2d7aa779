// The GL device sends GL only what differs from what GL holds: after every draw GL must hold
// exactly what the device was told, whatever came before, and a value told twice costs no call.
#include <functional>
#include <iterator>
#include <string>

#include "gl_fixture.h"
#include "platform/gl/gl_calls.h"
#include "platform/vertex_format.h"

using namespace plat;
using testsupport::GlInteger;

namespace {

struct ScreenVertex {
  float x, y, z, rhw;
  uint32_t colour;
  float u, v;
};

class GlShadowTest : public testsupport::GlDeviceFixture {
 protected:
  void Draw() {
    const ScreenVertex quad[4] = {{0, 0, 0, 1, 0xFFFFFFFFu, 0, 0},
                                  {799, 0, 0, 1, 0xFFFFFFFFu, 1, 0},
                                  {0, 599, 0, 1, 0xFFFFFFFFu, 0, 1},
                                  {799, 599, 0, 1, 0xFFFFFFFFu, 1, 1}};
    device->SetVertexFormat(FVF_XYZRHW | FVF_DIFFUSE | FVF_TEX1);
    ASSERT_EQ(device->DrawPrimitiveFromMemory(PT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)), DEV_OK);
  }

  // Three vertices in world space: no matrices of its own to load.
  void DrawWorld() {
    struct WorldVertex {
      float x, y, z;
      uint32_t colour;
      float u, v;
    };
    const WorldVertex triangle[3] = {{0, 0, 0.5f, 0xFFFFFFFFu, 0, 0},
                                     {1, 0, 0.5f, 0xFFFFFFFFu, 1, 0},
                                     {0, 1, 0.5f, 0xFFFFFFFFu, 0, 1}};
    device->SetVertexFormat(FVF_XYZ | FVF_DIFFUSE | FVF_TEX1);
    ASSERT_EQ(device->DrawPrimitiveFromMemory(PT_TRIANGLELIST, 1, triangle, sizeof(WorldVertex)), DEV_OK);
  }

  // A new device on a new window, for one more sequence.
  void Remake() {
    glDevice = nullptr;
    device.reset();
    window.reset();
    system.reset();
    SetUp();
  }

  static GLint UnitEnv(unsigned unit, GLenum name) {
    GLint value = 0;
    glActiveTexture(GL_TEXTURE0 + unit);
    glGetTexEnviv(GL_TEXTURE_ENV, name, &value);
    glActiveTexture(GL_TEXTURE0);
    return value;
  }
  static bool UnitEnabled(unsigned unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    const bool on = glIsEnabled(GL_TEXTURE_2D) == GL_TRUE;
    glActiveTexture(GL_TEXTURE0);
    return on;
  }
  static GLint Sampler(unsigned unit, GLenum name) {
    glActiveTexture(GL_TEXTURE0 + unit);
    const GLuint sampler = static_cast<GLuint>(GlInteger(GL_SAMPLER_BINDING));
    glActiveTexture(GL_TEXTURE0);
    GLint value = 0;
    glGetSamplerParameteriv(sampler, name, &value);
    return value;
  }
};

struct Sequence {
  const char* name;
  std::function<void(IDevice&, std::function<void()> draw)> run;
  std::function<void()> check;
};

TEST_F(GlShadowTest, AfterEveryDrawGlHoldsWhatTheDeviceWasTold) {
  const Sequence sequences[] = {
      {"the same render state twice, a draw after each",
       [](IDevice& d, std::function<void()> draw) {
         d.SetRenderState(fx::RS_ALPHABLENDENABLE, 1);
         d.SetRenderState(fx::RS_SRCBLEND, fx::BLEND_SRCALPHA);
         draw();
         d.SetRenderState(fx::RS_ALPHABLENDENABLE, 1);
         d.SetRenderState(fx::RS_SRCBLEND, fx::BLEND_SRCALPHA);
         draw();
       },
       [] {
         EXPECT_EQ(glIsEnabled(GL_BLEND), GL_TRUE);
         EXPECT_EQ(GlInteger(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
       }},
      {"a value and back before the draw",
       [](IDevice& d, std::function<void()> draw) {
         d.SetRenderState(fx::RS_LIGHTING, 0);
         draw();
         d.SetRenderState(fx::RS_LIGHTING, 1);
         d.SetRenderState(fx::RS_LIGHTING, 0);
         draw();
       },
       [] { EXPECT_EQ(glIsEnabled(GL_LIGHTING), GL_FALSE); }},
      {"one operation then another on one unit",
       [](IDevice& d, std::function<void()> draw) {
         d.SetTextureStageState(0, fx::TSS_COLOROP, fx::TOP_ADD);
         d.SetTextureStageState(0, fx::TSS_COLOROP, fx::TOP_SUBTRACT);
         draw();
       },
       [] {
         EXPECT_EQ(UnitEnv(0, GL_COMBINE_RGB), GL_SUBTRACT);
         EXPECT_TRUE(UnitEnabled(0));
         EXPECT_FALSE(UnitEnabled(1));
       }},
      {"one value changed on unit 3 of four running",
       [](IDevice& d, std::function<void()> draw) {
         for (uint32_t stage = 1; stage < 4; ++stage) d.SetTextureStageState(stage, fx::TSS_COLOROP, fx::TOP_MODULATE);
         draw();
         d.SetTextureStageState(3, fx::TSS_COLORARG1, fx::TA_TFACTOR);
         draw();
       },
       [] {
         for (unsigned unit = 0; unit < 4; ++unit) EXPECT_TRUE(UnitEnabled(unit)) << unit;
         EXPECT_FALSE(UnitEnabled(4));
         EXPECT_EQ(UnitEnv(3, GL_SRC0_RGB), GL_CONSTANT);
         EXPECT_EQ(UnitEnv(2, GL_SRC0_RGB), GL_TEXTURE);
         EXPECT_EQ(UnitEnv(3, GL_COMBINE_RGB), GL_MODULATE);
       }},
      {"a unit leaves the chain and joins it again with other arguments",
       [](IDevice& d, std::function<void()> draw) {
         d.SetTextureStageState(1, fx::TSS_COLOROP, fx::TOP_SELECTARG1);
         draw();
         d.SetTextureStageState(1, fx::TSS_COLOROP, fx::TOP_DISABLE);
         d.SetTextureStageState(1, fx::TSS_COLORARG1, fx::TA_CURRENT);
         draw();
         d.SetTextureStageState(1, fx::TSS_COLOROP, fx::TOP_SELECTARG1);
         draw();
       },
       [] {
         EXPECT_TRUE(UnitEnabled(1));
         EXPECT_EQ(UnitEnv(1, GL_COMBINE_RGB), GL_REPLACE);
         EXPECT_EQ(UnitEnv(1, GL_SRC0_RGB), GL_PREVIOUS);
       }},
      {"sampler addressing set, set again, changed",
       [](IDevice& d, std::function<void()> draw) {
         d.SetTextureStageState(2, fx::TSS_ADDRESSU, fx::TADDRESS_CLAMP);
         draw();
         d.SetTextureStageState(2, fx::TSS_ADDRESSU, fx::TADDRESS_CLAMP);
         d.SetTextureStageState(2, fx::TSS_ADDRESSV, fx::TADDRESS_MIRROR);
         draw();
       },
       [] {
         EXPECT_EQ(Sampler(2, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
         EXPECT_EQ(Sampler(2, GL_TEXTURE_WRAP_T), GL_MIRRORED_REPEAT);
         EXPECT_EQ(Sampler(1, GL_TEXTURE_WRAP_S), GL_REPEAT);
       }},
      {"device reset after GL was changed behind the device",
       [](IDevice& d, std::function<void()> draw) {
         d.SetRenderState(fx::RS_ALPHABLENDENABLE, 1);
         d.SetTextureStageState(0, fx::TSS_ADDRESSU, fx::TADDRESS_CLAMP);
         draw();
         // Behind the device's back: only a reset may make it send everything again.
         glEnable(GL_FOG);
         glActiveTexture(GL_TEXTURE1);
         glEnable(GL_TEXTURE_2D);
         glActiveTexture(GL_TEXTURE0);
         PresentParameters params;
         params.backBufferWidth = 800;
         params.backBufferHeight = 600;
         params.enableAutoDepthStencil = true;
         ASSERT_EQ(d.Reset(params), DEV_OK);
         draw();
       },
       [] {
         EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
         EXPECT_EQ(glIsEnabled(GL_FOG), GL_FALSE);
         EXPECT_FALSE(UnitEnabled(1));
         EXPECT_EQ(Sampler(0, GL_TEXTURE_WRAP_S), GL_REPEAT);
         EXPECT_EQ(UnitEnv(0, GL_COMBINE_RGB), GL_MODULATE);
       }},
  };
  for (const Sequence& sequence : sequences) {
    SCOPED_TRACE(sequence.name);
    Remake();
    sequence.run(*device, [this] { Draw(); });
    sequence.check();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

TEST_F(GlShadowTest, AValueToldAgainSendsNothing) {
  std::shared_ptr<ITexture> texture;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, USAGE_NONE, FMT_A8R8G8B8, POOL_MANAGED, texture), DEV_OK);
  const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
  const std::function<void()> settings[] = {
      [&] { device->SetRenderState(fx::RS_ALPHABLENDENABLE, 1); },
      [&] { device->SetRenderState(fx::RS_TEXTUREFACTOR, 0x80FFFFFFu); },
      [&] { device->SetTextureStageState(1, fx::TSS_COLOROP, fx::TOP_MODULATE); },
      [&] { device->SetTextureStageState(0, fx::TSS_MINFILTER, fx::TEXF_LINEAR); },
      [&] { device->SetTexture(0, texture); },
      [&] { device->SetTransform(TS_WORLD, world); },
  };
  for (size_t i = 0; i < std::size(settings); ++i) {
    SCOPED_TRACE(i);
    settings[i]();
    const uint64_t before = gl::GlCallCount();
    settings[i]();
    EXPECT_EQ(gl::GlCallCount(), before);
  }
  // The same draw again: only the arrays' pointers (position, colour, coordinates) and the draw.
  DrawWorld();
  const uint64_t first = gl::GlCallCount();
  DrawWorld();
  EXPECT_EQ(gl::GlCallCount() - first, 4u);
}

}  // namespace
