// The skinning program on GL: a strip skinned by the program against the same strip skinned on
// the CPU and drawn by fixed function, with and without fog, and a rigid mesh through it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gl_engine.h"
#include "gl_fixture.h"
#include "platform/effect_runtime.h"
#include "platform/gl/gl_calls.h"
#include "platform/fx_format.h"
#include "platform/vertex_format.h"
#include "quenlor_math.h"

using namespace plat;
using Quenlor::CMatrix;
using Quenlor::CVector3;

namespace {

const char* const kSkinEffect = R"(
matrix worldview00;
matrix worldview01;
matrix projection;
technique Skin
{
    pass P0
    {
        VertexShader = SkinIndexed4;
        Lighting = false;
        CullMode = None;
        ZEnable = false;
        ColorOp[0] = SelectArg1;
        ColorArg1[0] = Diffuse;
        AlphaOp[0] = SelectArg1;
        AlphaArg1[0] = Diffuse;
    }
}
)";

struct SkinVertex {
  float x, y, z;
  float weight;
  uint8_t indices[4];
  uint32_t diffuse;
};
static_assert(sizeof(SkinVertex) == 24, "packed");
const uint32_t kSkinFormat = FVF_XYZB2 | FVF_LASTBETA_UBYTE4 | FVF_DIFFUSE;

struct PlainVertex {
  float x, y, z;
  uint32_t diffuse;
};
const uint32_t kPlainFormat = FVF_XYZ | FVF_DIFFUSE;

CMatrix Translation(float x, float y, float z) {
  CMatrix m(true);
  m.SetRow(3, CVector3(x, y, z), 1.0f);
  return m;
}

CMatrix RotationZ(float degrees) {
  const float a = degrees * 3.14159265f / 180.0f;
  CMatrix m(true);
  m.m[0][0] = std::cos(a);
  m.m[0][1] = std::sin(a);
  m.m[1][0] = -std::sin(a);
  m.m[1][1] = std::cos(a);
  return m;
}

class GlSkinTest : public testsupport::GlDeviceFixture {
 protected:
  void SetUp() override {
    GlDeviceFixture::SetUp();
    if (HasFatalFailure()) return;
    view = Translation(-1.0f, 0.0f, 6.0f);
    projection = CMatrix::Perspective(45.0f, 800.0f / 600.0f, 1.0f, 100.0f);
    bones[0] = CMatrix(true);
    bones[1] = Translation(-1, 0, 0) * RotationZ(60.0f) * Translation(1, 0, 0);
    std::string errors;
    ASSERT_EQ(CompileEffect(*device, kSkinEffect, std::strlen(kSkinEffect), effect, errors), DEV_OK) << errors;
    ASSERT_EQ(effect->SetTechnique(effect->FindNextValidTechnique(-1)), DEV_OK);
    device->BeginScene();
  }
  void TearDown() override {
    if (device) device->EndScene();
  }

  // Two columns of vertices every 0.1 along x from 0 to 2, y -0.15 and 0.15, as a strip; bone 0
  // alone up to x 0.5, bone 1 alone from 1.5, blended between.
  std::vector<SkinVertex> Strip() const {
    std::vector<SkinVertex> strip;
    for (int i = 0; i <= 20; ++i) {
      const float x = 0.1f * static_cast<float>(i);
      const float w0 = std::min(1.0f, std::max(0.0f, 1.5f - x));
      for (float y : {-0.15f, 0.15f}) strip.push_back({x, y, 0.0f, w0, {0, 1, 0, 0}, 0xFFFF2040u});
    }
    return strip;
  }
  CVector3 Skinned(const SkinVertex& v) const {
    const CVector3 p(v.x, v.y, v.z);
    return (p * bones[0]) * v.weight + (p * bones[1]) * (1.0f - v.weight);
  }

  void Clear() { device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0); }
  void Transforms(const CMatrix& world) {
    device->SetTransform(TS_WORLD, &world.m[0][0]);
    device->SetTransform(TS_VIEW, &view.m[0][0]);
    device->SetTransform(TS_PROJECTION, &projection.m[0][0]);
  }

  // Through the effect: palette entries `palette` x view.
  std::vector<uint32_t> DrawSkinned(const void* vertices, uint32_t format, uint32_t stride, uint32_t triangles,
                                    const std::vector<CMatrix>& palette) {
    Clear();
    Transforms(CMatrix(true));
    for (size_t n = 0; n < palette.size(); ++n) {
      const CMatrix m = palette[n] * view;
      effect->SetMatrix(static_cast<uint32_t>(n), &m.m[0][0]);
    }
    effect->SetMatrix(2, &projection.m[0][0]);
    unsigned passes = 0;
    EXPECT_EQ(effect->Begin(passes), DEV_OK);
    EXPECT_EQ(effect->Pass(0), DEV_OK);
    device->SetVertexFormat(format);
    EXPECT_EQ(device->DrawPrimitiveFromMemory(PT_TRIANGLESTRIP, triangles, vertices, stride), DEV_OK);
    EXPECT_EQ(effect->End(), DEV_OK);
    return BackBuffer();
  }

  // Fixed function, the same states as the effect's pass.
  std::vector<uint32_t> DrawRigid(const std::vector<PlainVertex>& vertices, const CMatrix& world) {
    Clear();
    Transforms(world);
    PlainDrawing();
    device->SetTextureStageState(0, fx::TSS_COLOROP, fx::TOP_SELECTARG1);
    device->SetTextureStageState(0, fx::TSS_COLORARG1, fx::TA_DIFFUSE);
    device->SetTextureStageState(0, fx::TSS_ALPHAOP, fx::TOP_SELECTARG1);
    device->SetTextureStageState(0, fx::TSS_ALPHAARG1, fx::TA_DIFFUSE);
    device->SetVertexFormat(kPlainFormat);
    EXPECT_EQ(device->DrawPrimitiveFromMemory(PT_TRIANGLESTRIP, static_cast<uint32_t>(vertices.size() - 2),
                                              vertices.data(), sizeof(PlainVertex)),
              DEV_OK);
    return BackBuffer();
  }

  void Fog(bool on) {
    device->SetRenderState(fx::RS_FOGENABLE, on ? 1 : 0);
    device->SetRenderState(fx::RS_FOGCOLOR, 0xFF00FF00u);
    device->SetRenderState(fx::RS_FOGTABLEMODE, fx::FOG_LINEAR);
    float start = 5.5f, end = 7.5f;
    uint32_t bits = 0;
    std::memcpy(&bits, &start, 4);
    device->SetRenderState(fx::RS_FOGSTART, bits);
    std::memcpy(&bits, &end, 4);
    device->SetRenderState(fx::RS_FOGEND, bits);
  }

  // Share of pixels with a channel more than 2 apart, and how many were drawn at all.
  static double Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, size_t& drawn) {
    size_t differing = 0;
    drawn = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
      if ((a[i] & 0xFFFFFF) || (b[i] & 0xFFFFFF)) ++drawn;
      if (!testsupport::ColourNear(a[i], b[i], 2)) ++differing;
    }
    return static_cast<double>(differing) / static_cast<double>(a.size());
  }

  // Pixel of a point in the view's space after the projection.
  void PixelOf(const CVector3& p, int& x, int& y) const {
    const CVector3 e = p * view;
    const float w = e.z;
    const CVector3 c = e * projection;
    x = static_cast<int>((c.x / w * 0.5f + 0.5f) * 800.0f);
    y = static_cast<int>((0.5f - c.y / w * 0.5f) * 600.0f);
  }

  std::unique_ptr<IEffect> effect;
  CMatrix view, projection;
  CMatrix bones[2];
};

TEST_F(GlSkinTest, StripBendsAsTheCpuSkinsIt) {
  for (bool fog : {false, true}) {
    Fog(fog);
    const std::vector<SkinVertex> strip = Strip();
    const std::vector<uint32_t> gpu = DrawSkinned(strip.data(), kSkinFormat, sizeof(SkinVertex),
                                                  static_cast<uint32_t>(strip.size() - 2), {bones[0], bones[1]});
    std::vector<PlainVertex> reference;
    for (const SkinVertex& v : strip) {
      const CVector3 p = Skinned(v);
      reference.push_back({p.x, p.y, p.z, v.diffuse});
    }
    Fog(fog);
    const std::vector<uint32_t> cpu = DrawRigid(reference, CMatrix(true));
    size_t drawn = 0;
    EXPECT_LE(Differing(gpu, cpu, drawn), 0.005) << "fog " << fog;
    EXPECT_GT(drawn, 2000u) << "fog " << fog;
    // The tip, turned up by bone 1, lands where the CPU puts it.
    const CVector3 tip = Skinned(strip[strip.size() - 2]) * 0.5f + Skinned(strip.back()) * 0.5f;
    const CVector3 inner = tip * 0.95f + CVector3(1, 0, 0) * 0.05f;
    int x = 0, y = 0;
    PixelOf(inner, x, y);
    ASSERT_TRUE(x >= 0 && x < 800 && y >= 0 && y < 600) << x << ", " << y;
    EXPECT_NE(gpu[static_cast<size_t>(y) * 800 + static_cast<size_t>(x)] & 0xFFFFFF, 0u) << x << ", " << y;
    EXPECT_LT(y, 300);  // above the centre line: turned up
    if (fog) {
      // Fog reached the far end: green mixed in.
      EXPECT_GT((gpu[static_cast<size_t>(y) * 800 + static_cast<size_t>(x)] >> 8) & 0xFF, 0x20u);
    }
  }
}

TEST_F(GlSkinTest, RigidMeshDrawsAsFixedFunction) {
  Fog(false);
  std::vector<PlainVertex> quad = {{0, 0, 0, 0xFF4080FFu}, {0, 1, 0, 0xFF4080FFu}, {1.5f, 0, 0.5f, 0xFFFF8040u},
                                   {1.5f, 1, 0.5f, 0xFFFF8040u}};
  const CMatrix world = Translation(0.3f, -0.6f, 0.2f);
  const std::vector<uint32_t> gpu = DrawSkinned(quad.data(), kPlainFormat, sizeof(PlainVertex), 2, {world, world});
  const std::vector<uint32_t> fixed = DrawRigid(quad, world);
  size_t drawn = 0;
  EXPECT_LE(Differing(gpu, fixed, drawn), 0.005);
  EXPECT_GT(drawn, 2000u);
}

// A run of skinned draws binds the program once and looks nothing up: each sends only its bones,
// its weights' and indices' pointers and the draw (the same vertices, projection and weight count
// are not sent again). A draw without the program, or the scene's end, lets it go.
TEST_F(GlSkinTest, SkinnedDrawsInARowKeepTheProgramAndLookNothingUp) {
  Fog(false);
  const std::vector<SkinVertex> strip = Strip();
  DrawSkinned(strip.data(), kSkinFormat, sizeof(SkinVertex), static_cast<uint32_t>(strip.size() - 2),
              {bones[0], bones[1]});
  unsigned passes = 0;
  ASSERT_EQ(effect->Begin(passes), DEV_OK);
  ASSERT_EQ(effect->Pass(0), DEV_OK);
  for (int draw = 0; draw < 2; ++draw) {
    const uint64_t before = gl::GlCallCount();
    ASSERT_EQ(device->DrawPrimitiveFromMemory(PT_TRIANGLESTRIP, static_cast<uint32_t>(strip.size() - 2), strip.data(),
                                              sizeof(SkinVertex)),
              DEV_OK);
    // The palette; the weights' and indices' pointers; the draw.
    EXPECT_EQ(gl::GlCallCount() - before, 4u) << "draw " << draw;
    EXPECT_NE(testsupport::GlInteger(GL_CURRENT_PROGRAM), 0);
  }
  ASSERT_EQ(effect->End(), DEV_OK);
  DrawRigid({{0, 0, 0, 0xFF4080FFu}, {0, 1, 0, 0xFF4080FFu}, {1, 0, 0, 0xFF4080FFu}}, CMatrix(true));
  EXPECT_EQ(testsupport::GlInteger(GL_CURRENT_PROGRAM), 0) << "fixed function again";
  DrawSkinned(strip.data(), kSkinFormat, sizeof(SkinVertex), static_cast<uint32_t>(strip.size() - 2),
              {bones[0], bones[1]});
  ASSERT_EQ(device->EndScene(), DEV_OK);
  EXPECT_EQ(testsupport::GlInteger(GL_CURRENT_PROGRAM), 0) << "let go at the end of the scene";
  ASSERT_EQ(device->BeginScene(), DEV_OK);
}

}  // namespace
