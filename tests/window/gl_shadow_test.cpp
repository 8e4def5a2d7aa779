// The GL device sends GL only what differs from what GL holds: after every draw GL must hold
// exactly what the device was told, whatever came before, and a value told twice costs no call.
#include <cstring>
#include <functional>
#include <iterator>
#include <string>

#include "gl_fixture.h"
#include "platform/draw_skips.h"
#include "platform/gl/gl_buffers.h"
#include "platform/gl/gl_calls.h"
#include "platform/gl/gl_texture.h"
#include "platform/vertex_format.h"

using namespace plat;
using testsupport::GlInteger;
using testsupport::UnitConstant;
using testsupport::UnitEnabled;
using testsupport::UnitEnv;

namespace {

struct ScreenVertex {
  float x, y, z, rhw;
  uint32_t colour;
  float u, v;
};

GLint Sampler(unsigned unit, GLenum name) {
  glActiveTexture(GL_TEXTURE0 + unit);
  const GLuint sampler = static_cast<GLuint>(GlInteger(GL_SAMPLER_BINDING));
  glActiveTexture(GL_TEXTURE0);
  GLint value = 0;
  glGetSamplerParameteriv(sampler, name, &value);
  return value;
}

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
};

struct Sequence {
  const char* name;
  std::function<void(IDevice&, std::function<void()> draw)> run;
  std::function<void()> check;
};

// Each sequence with the check of what GL holds at its end, run with the draw skips off: with
// them on, stages that hand on what they get do not run (a test of its own below).
std::vector<Sequence> ShadowSequences() {
  return {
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
}

TEST_F(GlShadowTest, AfterEveryDrawGlHoldsWhatTheDeviceWasTold) {
  SetDrawSkipsOn(false);
  for (const Sequence& sequence : ShadowSequences()) {
    SCOPED_TRACE(sequence.name);
    Remake();
    sequence.run(*device, [this] { Draw(); });
    sequence.check();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
  SetDrawSkipsOn(true);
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
  // The same draw again: only the draw (the arrays' pointers are where they were).
  DrawWorld();
  const uint64_t first = gl::GlCallCount();
  DrawWorld();
  EXPECT_EQ(gl::GlCallCount() - first, 1u);
}

TEST_F(GlShadowTest, InsideASceneGlHoldsEverythingAtEndScene) {
  SetDrawSkipsOn(false);
  for (const Sequence& sequence : ShadowSequences()) {
    SCOPED_TRACE(sequence.name);
    Remake();
    ASSERT_EQ(device->BeginScene(), DEV_OK);
    sequence.run(*device, [this] { Draw(); });
    device->EndScene();  // refused after the reset, which ended the scene
    sequence.check();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
  SetDrawSkipsOn(true);
}

TEST_F(GlShadowTest, InsideASceneADrawReadsWhatItWasToldAndTheFactorGoesWhereItIsRead) {
  PlainDrawing();
  ASSERT_EQ(device->BeginScene(), DEV_OK);
  ASSERT_EQ(device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0), DEV_OK);
  // Unit 1 puts out the factor; unit 0 does not read it.
  device->SetTextureStageState(1, fx::TSS_COLOROP, fx::TOP_SELECTARG1);
  device->SetTextureStageState(1, fx::TSS_COLORARG1, fx::TA_TFACTOR);
  device->SetRenderState(fx::RS_TEXTUREFACTOR, 0xFF402010u);
  device->SetRenderState(fx::RS_ALPHABLENDENABLE, 1);
  // Adding to what is there: blending that changes what is drawn.
  device->SetRenderState(fx::RS_SRCBLEND, fx::BLEND_ONE);
  device->SetRenderState(fx::RS_DESTBLEND, fx::BLEND_ONE);
  Draw();
  EXPECT_EQ(glIsEnabled(GL_BLEND), GL_TRUE);
  EXPECT_TRUE(UnitEnabled(1));
  EXPECT_EQ(UnitEnv(1, GL_SRC0_RGB), GL_CONSTANT);
  EXPECT_EQ(UnitConstant(1), 0xFF402010u);
  for (unsigned unit : {0u, 2u, 7u}) EXPECT_NE(UnitConstant(unit), 0xFF402010u) << unit;
  // Told and taken back before the next draw: GL is left alone until then.
  device->SetRenderState(fx::RS_ALPHABLENDENABLE, 0);
  EXPECT_EQ(glIsEnabled(GL_BLEND), GL_TRUE);

  ASSERT_EQ(device->EndScene(), DEV_OK);
  EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
  for (unsigned unit = 0; unit < 8; ++unit) EXPECT_EQ(UnitConstant(unit), 0xFF402010u) << unit;
  EXPECT_EQ(Pixel(400, 300), 0xFF402010u);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlShadowTest, ALastStageThatHandsOnWhatItGetsRunsOnlyWithTheSkipsOffAndDrawsTheSame) {
  std::shared_ptr<ITexture> picture = Texel(0xC0408020u), other = Texel(0xFF20A0E0u);
  using S = uint32_t;
  const struct Case {
    const char* what;
    uint32_t factor;
    S colourOp, colourArg1, colourArg2, alphaOp, alphaArg1, alphaArg2;  // stage 1
    bool ownPicture;  // stage 1 has a picture of its own
    bool runs;        // with the skips on
  } cases[] = {
      {"alpha times a factor of alpha 1", 0xFF804020u, fx::TOP_SELECTARG1, fx::TA_CURRENT, fx::TA_CURRENT,
       fx::TOP_MODULATE, fx::TA_CURRENT, fx::TA_TFACTOR, false, false},
      {"alpha times a factor of alpha 0.5", 0x80FFFFFFu, fx::TOP_SELECTARG1, fx::TA_CURRENT, fx::TA_CURRENT,
       fx::TOP_MODULATE, fx::TA_CURRENT, fx::TA_TFACTOR, false, true},
      {"colour times a white factor", 0xFFFFFFFFu, fx::TOP_MODULATE, fx::TA_TFACTOR, fx::TA_CURRENT,
       fx::TOP_SELECTARG2, fx::TA_CURRENT, fx::TA_CURRENT, false, false},
      {"colour times a grey factor", 0xFF808080u, fx::TOP_MODULATE, fx::TA_TFACTOR, fx::TA_CURRENT,
       fx::TOP_SELECTARG2, fx::TA_CURRENT, fx::TA_CURRENT, false, true},
      {"the stage's own picture", 0xFFFFFFFFu, fx::TOP_SELECTARG1, fx::TA_TEXTURE, fx::TA_CURRENT,
       fx::TOP_SELECTARG1, fx::TA_CURRENT, fx::TA_CURRENT, true, true},
  };
  auto stage = [&](const Case& c) {
    device->SetTexture(1, c.ownPicture ? other : nullptr);
    device->SetTextureStageState(1, fx::TSS_COLOROP, c.colourOp);
    device->SetTextureStageState(1, fx::TSS_COLORARG1, c.colourArg1);
    device->SetTextureStageState(1, fx::TSS_COLORARG2, c.colourArg2);
    device->SetTextureStageState(1, fx::TSS_ALPHAOP, c.alphaOp);
    device->SetTextureStageState(1, fx::TSS_ALPHAARG1, c.alphaArg1);
    device->SetTextureStageState(1, fx::TSS_ALPHAARG2, c.alphaArg2);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint32_t drawn[2] = {};
    for (bool skips : {true, false}) {
      SetDrawSkipsOn(skips);
      ASSERT_EQ(device->BeginScene(), DEV_OK);
      ASSERT_EQ(device->Clear(0, nullptr, CLEAR_TARGET, 0xFF204060u, 1.0f, 0), DEV_OK);
      // The sprite effect's first stage: texture x diffuse, blended by its alpha.
      device->SetRenderState(fx::RS_ZENABLE, 0);
      device->SetRenderState(fx::RS_CULLMODE, fx::CULL_NONE);
      device->SetRenderState(fx::RS_ALPHABLENDENABLE, 1);
      device->SetRenderState(fx::RS_SRCBLEND, fx::BLEND_SRCALPHA);
      device->SetRenderState(fx::RS_DESTBLEND, fx::BLEND_INVSRCALPHA);
      device->SetRenderState(fx::RS_TEXTUREFACTOR, c.factor);
      device->SetTexture(0, picture);
      device->SetTextureStageState(0, fx::TSS_ALPHAOP, fx::TOP_MODULATE);
      device->SetTextureStageState(0, fx::TSS_ALPHAARG2, fx::TA_DIFFUSE);
      stage(c);
      Draw();
      EXPECT_EQ(UnitEnabled(1), !skips || c.runs) << (skips ? "skips on" : "skips off");
      ASSERT_EQ(device->EndScene(), DEV_OK);
      drawn[skips ? 0 : 1] = Pixel(400, 300);
      device->SetTexture(1, nullptr);
      device->SetTextureStageState(1, fx::TSS_COLOROP, fx::TOP_DISABLE);
      device->SetTextureStageState(1, fx::TSS_ALPHAOP, fx::TOP_DISABLE);
    }
    EXPECT_EQ(drawn[0], drawn[1]) << "the same pixel with the stage run and without";
  }
  SetDrawSkipsOn(true);
  // The factor alone changes between draws: the stage leaves the chain and joins it again.
  ASSERT_EQ(device->BeginScene(), DEV_OK);
  device->SetRenderState(fx::RS_TEXTUREFACTOR, 0x80FFFFFFu);
  stage(cases[0]);
  Draw();
  EXPECT_TRUE(UnitEnabled(1));
  device->SetRenderState(fx::RS_TEXTUREFACTOR, 0xFFFFFFFFu);
  Draw();
  EXPECT_FALSE(UnitEnabled(1));
  device->SetRenderState(fx::RS_TEXTUREFACTOR, 0x80FFFFFFu);
  Draw();
  EXPECT_TRUE(UnitEnabled(1));
  ASSERT_EQ(device->EndScene(), DEV_OK);
}

TEST_F(GlShadowTest, InsideASceneStatesSetAndTakenBackAroundEachDrawCostNoCall) {
  std::shared_ptr<ITexture> texture = Texel(0xFF808080u);
  // As a sprite through its effect: the factor and the pass's states set, a draw, all taken back.
  auto sprite = [&](uint32_t factor) {
    device->SetRenderState(fx::RS_TEXTUREFACTOR, factor);
    device->SetRenderState(fx::RS_ALPHABLENDENABLE, 1);
    device->SetRenderState(fx::RS_ZENABLE, 0);
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, fx::TSS_ADDRESSU, fx::TADDRESS_CLAMP);
    device->SetTextureStageState(1, fx::TSS_COLOROP, fx::TOP_SELECTARG1);
    device->SetTextureStageState(1, fx::TSS_COLORARG1, fx::TA_CURRENT);
    device->SetTextureStageState(1, fx::TSS_ALPHAOP, fx::TOP_MODULATE);
    device->SetTextureStageState(1, fx::TSS_ALPHAARG1, fx::TA_CURRENT);
    device->SetTextureStageState(1, fx::TSS_ALPHAARG2, fx::TA_TFACTOR);
    DrawWorld();
    device->SetTextureStageState(1, fx::TSS_ALPHAARG2, fx::TA_CURRENT);
    device->SetTextureStageState(1, fx::TSS_ALPHAARG1, fx::TA_TEXTURE);
    device->SetTextureStageState(1, fx::TSS_ALPHAOP, fx::TOP_DISABLE);
    device->SetTextureStageState(1, fx::TSS_COLORARG1, fx::TA_TEXTURE);
    device->SetTextureStageState(1, fx::TSS_COLOROP, fx::TOP_DISABLE);
    device->SetTextureStageState(0, fx::TSS_ADDRESSU, fx::TADDRESS_WRAP);
    device->SetTexture(0, nullptr);
    device->SetRenderState(fx::RS_ZENABLE, 1);
    device->SetRenderState(fx::RS_ALPHABLENDENABLE, 0);
    device->SetRenderState(fx::RS_TEXTUREFACTOR, 0xFFFFFFFFu);
  };
  ASSERT_EQ(device->BeginScene(), DEV_OK);
  sprite(0xC0000000u);
  uint64_t before = gl::GlCallCount();
  sprite(0xC0000000u);
  // Only the draw: the arrays' pointers are where they were.
  EXPECT_EQ(gl::GlCallCount() - before, 1u);
  before = gl::GlCallCount();
  sprite(0x40000000u);
  // Another factor: one more call, to the one unit that reads it.
  EXPECT_EQ(gl::GlCallCount() - before, 2u);
  ASSERT_EQ(device->EndScene(), DEV_OK);
  EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
  EXPECT_FALSE(UnitEnabled(1));
  EXPECT_EQ(Sampler(0, GL_TEXTURE_WRAP_S), GL_REPEAT);
}

TEST_F(GlShadowTest, ATextureLetGoInsideASceneIsNotMistakenForTheNextOneOfItsName) {
  PlainDrawing();
  ASSERT_EQ(device->BeginScene(), DEV_OK);
  std::shared_ptr<ITexture> red = Texel(0xFFFF0000u);
  const GLuint redName = dynamic_cast<gl::GlTexture&>(*red).GetName();
  device->SetTexture(0, red);
  Draw();
  // The device lets go of the texture and the caller too, while GL still binds it. Deleted now,
  // its name could come back for the next texture (GL may reuse names) with the shadow sure that
  // GL binds it: it lives until GL binds another.
  device->SetTexture(0, nullptr);
  red.reset();
  EXPECT_EQ(glIsTexture(redName), GL_TRUE);
  std::shared_ptr<ITexture> green = Texel(0xFF00FF00u);
  device->SetTexture(0, green);
  Draw();
  EXPECT_EQ(glIsTexture(redName), GL_FALSE);
  ASSERT_EQ(device->EndScene(), DEV_OK);
  EXPECT_EQ(Pixel(400, 300), 0xFF00FF00u);
}

// A triangle over the whole viewport (clip space, identity transforms), green.
struct WorldVertex {
  float x, y, z;
  uint32_t colour;
};
const WorldVertex kCovering[3] = {{-1, 1, 0.5f, 0xFF00FF00u}, {3, 1, 0.5f, 0xFF00FF00u}, {-1, -3, 0.5f, 0xFF00FF00u}};

std::shared_ptr<IVertexBuffer> CoveringBuffer(IDevice& device, uint32_t length) {
  std::shared_ptr<IVertexBuffer> buffer;
  EXPECT_EQ(device.CreateVertexBuffer(length, 0, FVF_XYZ | FVF_DIFFUSE, POOL_MANAGED, buffer), DEV_OK);
  void* data = nullptr;
  if (!buffer || buffer->Lock(0, sizeof kCovering, data) != DEV_OK) return nullptr;
  std::memcpy(data, kCovering, sizeof kCovering);
  EXPECT_EQ(buffer->Unlock(), DEV_OK);
  return buffer;
}

TEST_F(GlShadowTest, ABufferObjectStaysBoundFromDrawToDrawAndLivesWhileGlBindsIt) {
  PlainDrawing();
  std::shared_ptr<IVertexBuffer> buffer = CoveringBuffer(*device, gl::kMemoryDrawnBytes + 1);
  ASSERT_TRUE(buffer);
  const GLuint name = dynamic_cast<gl::GlVertexBuffer&>(*buffer).GetName();
  ASSERT_NE(name, 0u);

  device->SetVertexFormat(FVF_XYZ | FVF_DIFFUSE);
  ASSERT_EQ(device->SetStreamSource(0, buffer, sizeof(WorldVertex)), DEV_OK);
  ASSERT_EQ(device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0), DEV_OK);
  ASSERT_EQ(device->DrawPrimitive(PT_TRIANGLELIST, 0, 1), DEV_OK);
  const uint64_t before = gl::GlCallCount();
  ASSERT_EQ(device->DrawPrimitive(PT_TRIANGLELIST, 0, 1), DEV_OK);
  // The draw alone: no binding, the arrays' pointers where they were.
  EXPECT_EQ(gl::GlCallCount() - before, 1u);
  EXPECT_EQ(Pixel(400, 300), 0xFF00FF00u);

  // Let go by the device and the caller while GL binds it: it lives until a draw binds another.
  ASSERT_EQ(device->SetStreamSource(0, nullptr, 0), DEV_OK);
  buffer.reset();
  EXPECT_EQ(glIsBuffer(name), GL_TRUE);
  DrawWorld();
  EXPECT_EQ(glIsBuffer(name), GL_FALSE);
  EXPECT_EQ(GlInteger(GL_ARRAY_BUFFER_BINDING), 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The buffers the engine makes and drops every frame (a sprite's quad, a text) have no buffer
// object: making, filling and dropping them costs no GL call, their draws read their bytes in
// memory with nothing bound, and the pixels are those of a buffer object.
TEST_F(GlShadowTest, SmallBuffersCostGlNothingButTheirDrawsAndDrawTheSamePixels) {
  PlainDrawing();
  std::vector<uint32_t> pictures[2];
  for (uint32_t length : {static_cast<uint32_t>(sizeof kCovering), gl::kMemoryDrawnBytes + 1}) {
    const bool small = length <= gl::kMemoryDrawnBytes;
    SCOPED_TRACE(small ? "small" : "large");
    const uint64_t before = gl::GlCallCount();
    std::shared_ptr<IVertexBuffer> vertices = CoveringBuffer(*device, length);
    std::shared_ptr<IIndexBuffer> indices;
    ASSERT_EQ(device->CreateIndexBuffer(small ? 6 : gl::kMemoryDrawnBytes + 2, 0, FMT_INDEX16, POOL_MANAGED, indices), DEV_OK);
    void* data = nullptr;
    ASSERT_EQ(indices->Lock(0, 6, data), DEV_OK);
    const uint16_t order[3] = {0, 1, 2};
    std::memcpy(data, order, sizeof order);
    ASSERT_EQ(indices->Unlock(), DEV_OK);
    EXPECT_EQ(gl::GlCallCount() == before, small);
    EXPECT_EQ(dynamic_cast<gl::GlIndexBuffer&>(*indices).GetName() == 0, small);

    device->SetVertexFormat(FVF_XYZ | FVF_DIFFUSE);
    ASSERT_EQ(device->SetStreamSource(0, vertices, sizeof(WorldVertex)), DEV_OK);
    ASSERT_EQ(device->SetIndices(indices, 0), DEV_OK);
    ASSERT_EQ(device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0), DEV_OK);
    // Each draw alone: with the skips on, the second would join the first (gl_batch.cpp).
    SetDrawSkipsOn(false);
    ASSERT_EQ(device->BeginScene(), DEV_OK);
    ASSERT_EQ(device->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 3, 0, 1), DEV_OK);
    const uint64_t drawn = gl::GlCallCount();
    ASSERT_EQ(device->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 3, 0, 1), DEV_OK);
    // The draw alone: the arrays' pointers are where they were.
    EXPECT_EQ(gl::GlCallCount() - drawn, 1u);
    ASSERT_EQ(device->EndScene(), DEV_OK);
    SetDrawSkipsOn(true);
    if (small) {
      EXPECT_EQ(GlInteger(GL_ARRAY_BUFFER_BINDING), 0);
      EXPECT_EQ(GlInteger(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
    }
    pictures[small ? 0 : 1] = BackBuffer();

    ASSERT_EQ(device->SetStreamSource(0, nullptr, 0), DEV_OK);
    ASSERT_EQ(device->SetIndices(nullptr, 0), DEV_OK);
    const uint64_t dropped = gl::GlCallCount();
    vertices.reset();
    indices.reset();
    if (small) {
      EXPECT_EQ(gl::GlCallCount(), dropped);
    }
  }
  EXPECT_EQ(pictures[0][300 * 800 + 400], 0xFF00FF00u);
  EXPECT_TRUE(pictures[0] == pictures[1]);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace

// Blending told on inside a scene, as far as the draw shows it: one that cannot change the
// pixels (One, Zero; or by source alpha where every fragment's alpha is 1) is left off for the
// draw; one that keeps what is there (Zero, One; or by an alpha of 0 everywhere) leaves nothing
// to draw, unless the draw writes depth. The pixels are what blending gives, and GL holds the
// told value again at EndScene.
TEST_F(GlShadowTest, InsideASceneBlendingIsLeftOffOrTheDrawLeftOutWhereItChangesNothing) {
  const uint32_t kBack = 0xFFFF0000u, kGreen = 0xFF00FF00u;
  auto texture = [&](PixelFormat format, uint32_t texel) {
    std::shared_ptr<ITexture> made;
    EXPECT_EQ(device->CreateTexture(2, 2, 1, USAGE_NONE, format, POOL_MANAGED, made), DEV_OK);
    const uint32_t texels[4] = {kGreen, kGreen, kGreen, texel};
    EXPECT_EQ(made->UploadLevel(0, texels, sizeof texels), DEV_OK);
    return made;
  };
  enum Outcome { BLENDS, BLEND_OFF, LEFT_OUT };
  struct Case {
    const char* what;
    PixelFormat format;
    uint32_t lastTexel;     // the texel at the bottom right
    uint32_t vertexAlpha;   // of every vertex
    uint32_t factorAlpha;   // read by stage 1
    uint32_t source, destination;
    bool lit, depthWritten;
    Outcome outcome;
  };
  const uint32_t A = fx::BLEND_SRCALPHA, I = fx::BLEND_INVSRCALPHA;
  const PixelFormat F8 = FMT_A8R8G8B8;
  const Case cases[] = {
      {"opaque texture, vertices and factor", F8, kGreen, 0xFF, 0xFF, A, I, false, false, BLEND_OFF},
      {"a texel of alpha 0x80", F8, 0x8000FF00u, 0xFF, 0xFF, A, I, false, false, BLENDS},
      {"a texture without alpha", FMT_X8R8G8B8, 0x0000FF00u, 0xFF, 0xFF, A, I, false, false, BLEND_OFF},
      {"vertices of alpha 0x80", F8, kGreen, 0x80, 0xFF, A, I, false, false, BLENDS},
      {"a factor of alpha 0x80", F8, kGreen, 0xFF, 0x80, A, I, false, false, BLENDS},
      {"lit vertices", F8, kGreen, 0xFF, 0xFF, A, I, true, false, BLENDS},
      {"one, zero: the source as it is", F8, 0x8000FF00u, 0x80, 0x80, fx::BLEND_ONE, fx::BLEND_ZERO, false, false,
       BLEND_OFF},
      {"one, one: added to what is there", F8, kGreen, 0xFF, 0xFF, fx::BLEND_ONE, fx::BLEND_ONE, false, false, BLENDS},
      {"a factor of alpha 0", F8, 0x8000FF00u, 0xFF, 0x00, A, I, false, false, LEFT_OUT},
      {"vertices of alpha 0", F8, kGreen, 0x00, 0xFF, A, I, false, false, LEFT_OUT},
      {"zero, one: what is there", F8, kGreen, 0xFF, 0xFF, fx::BLEND_ZERO, fx::BLEND_ONE, false, false, LEFT_OUT},
      {"a factor of alpha 0, depth written", F8, kGreen, 0xFF, 0x00, A, I, false, true, BLENDS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::shared_ptr<ITexture> picture = texture(c.format, c.lastTexel);
    ASSERT_EQ(device->BeginScene(), DEV_OK);
    ASSERT_EQ(device->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, kBack, 1.0f, 0), DEV_OK);
    // The sprite effect's stages: texture x diffuse, then the alpha x the factor.
    device->SetRenderState(fx::RS_ZENABLE, c.depthWritten ? 1 : 0);
    device->SetRenderState(fx::RS_ZWRITEENABLE, 1);
    device->SetRenderState(fx::RS_CULLMODE, fx::CULL_NONE);
    device->SetRenderState(fx::RS_LIGHTING, c.lit ? 1 : 0);
    device->SetTexture(0, picture);
    device->SetTextureStageState(0, fx::TSS_ALPHAOP, fx::TOP_MODULATE);
    device->SetTextureStageState(0, fx::TSS_ALPHAARG2, fx::TA_DIFFUSE);
    device->SetTextureStageState(1, fx::TSS_COLOROP, fx::TOP_SELECTARG1);
    device->SetTextureStageState(1, fx::TSS_COLORARG1, fx::TA_CURRENT);
    device->SetTextureStageState(1, fx::TSS_ALPHAOP, fx::TOP_MODULATE);
    device->SetTextureStageState(1, fx::TSS_ALPHAARG1, fx::TA_CURRENT);
    device->SetTextureStageState(1, fx::TSS_ALPHAARG2, fx::TA_TFACTOR);
    device->SetRenderState(fx::RS_TEXTUREFACTOR, c.factorAlpha << 24 | 0xFFFFFFu);
    device->SetRenderState(fx::RS_ALPHABLENDENABLE, 1);
    device->SetRenderState(fx::RS_SRCBLEND, c.source);
    device->SetRenderState(fx::RS_DESTBLEND, c.destination);
    const uint64_t before = gl::GlCallCount();
    if (c.lit) {
      DrawWorld();
    } else {
      const uint32_t colour = c.vertexAlpha << 24 | 0xFFFFFFu;
      const ScreenVertex quad[4] = {{0, 0, 0.5f, 1, colour, 0, 0}, {799, 0, 0.5f, 1, colour, 1, 0},
                                    {0, 599, 0.5f, 1, colour, 0, 1}, {799, 599, 0.5f, 1, colour, 1, 1}};
      device->SetVertexFormat(FVF_XYZRHW | FVF_DIFFUSE | FVF_TEX1);
      ASSERT_EQ(device->DrawPrimitiveFromMemory(PT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)), DEV_OK);
    }
    EXPECT_EQ(gl::GlCallCount() == before, c.outcome == LEFT_OUT) << "no GL call for a draw left out";
    if (c.outcome != LEFT_OUT) {
      EXPECT_EQ(glIsEnabled(GL_BLEND), c.outcome == BLENDS ? GL_TRUE : GL_FALSE);
    }
    ASSERT_EQ(device->EndScene(), DEV_OK);
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_TRUE) << "what it was told";
    if (c.outcome == BLEND_OFF) {
      EXPECT_EQ(Pixel(100, 100), kGreen) << "as blending by alpha 1 gives it";
    } else if (c.outcome == LEFT_OUT) {
      EXPECT_EQ(Pixel(100, 100), kBack);
    }
    device->SetTexture(0, nullptr);
    device->SetRenderState(fx::RS_ALPHABLENDENABLE, 0);
    device->SetTextureStageState(1, fx::TSS_COLOROP, fx::TOP_DISABLE);
    device->SetTextureStageState(1, fx::TSS_ALPHAOP, fx::TOP_DISABLE);
  }
}
