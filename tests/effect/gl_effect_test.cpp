// Effects and texture stages on GL, on a real context (SDL's offscreen driver): what a pass
// sets reaches GL and End takes it back, the stages' operations draw what they name, and
// techniques GL cannot run are passed over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "effect_doc.h"
#include "gl_fixture.h"
#include "platform/effect_runtime.h"
#include "platform/gl/gl_texture.h"
#include "quenlor_fxeffect.h"
#include "temp_dir.h"

using namespace plat;
namespace fx = plat::fx;
using testsupport::GlInteger;
using testsupport::UnitEnabled;
using testsupport::UnitEnv;
using testsupport::UnitConstant;

namespace {

class GlEffectTest : public testsupport::GlDeviceFixture {
 protected:
  // Set in the constructor, which gtest runs before SetUp.
  GlEffectTest() { backBufferFormat = FMT_A8R8G8B8; }

  // A failed compile records the errors and returns an empty pointer, which the callers stop on
  // with ASSERT_TRUE.
  std::unique_ptr<IEffect> Compile(const std::string& text) {
    std::unique_ptr<IEffect> effect;
    std::string errors;
    EXPECT_EQ(CompileEffect(*device, text.data(), text.size(), effect, errors), DEV_OK) << errors;
    return effect;
  }
  // Linear search that compares each parameter's name exactly; it returns -1 when no parameter has
  // that name.
  int Parameter(const IEffect& effect, const std::string& name) {
    for (uint32_t i = 0; i < effect.GetParameterCount(); ++i)
      if (effect.GetParameterDesc(i)->name == name) return static_cast<int>(i);
    return -1;
  }
  // The unit count reported by GL is capped at 8, matching the 0 to 7 stage indices the parser
  // accepts.
  unsigned Units() { return static_cast<unsigned>(std::min<GLint>(GlInteger(GL_MAX_TEXTURE_UNITS), 8)); }
};

// Each channel within `tolerance` of the expected one.
::testing::AssertionResult NearArgb(uint32_t actual, uint32_t expected, int tolerance = 2) {
  // Shifts 0, 8, 16 and 24 pick the blue, green, red and alpha bytes. The first channel that is
  // off by more than the tolerance fails, and both words are shown in hex; for example, 0x80404102
  // against 0x80404000 passes, with differences of 2 and 1.
  for (int shift = 0; shift < 32; shift += 8) {
    int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
    if (std::abs(a - e) > tolerance) {
      char text[64];
      std::snprintf(text, sizeof text, "0x%08X, expected 0x%08X", actual, expected);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

// Checks that a pass's states reach GL and that End restores blend off, depth test on, fog off, a
// zero fog colour and a white constant on each unit.
TEST_F(GlEffectTest, PassStatesReachGlAndEndTakesThemBack) {
  auto effect = Compile(
      "technique T { pass P0 {\n"
      "  AlphaBlendEnable = true; ZEnable = false; FogEnable = true; FogColor = 0xFF102030;\n"
      "  TextureFactor = 0x80FFFFFF;\n"
      "} }\n");
  ASSERT_TRUE(effect);
  ASSERT_EQ(effect->SetTechnique(effect->FindNextValidTechnique(-1)), DEV_OK);
  unsigned passes = 0;
  ASSERT_EQ(effect->Begin(passes), DEV_OK);
  ASSERT_EQ(passes, 1u);
  ASSERT_EQ(effect->Pass(0), DEV_OK);
  EXPECT_EQ(glIsEnabled(GL_BLEND), GL_TRUE);
  EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_FALSE);
  EXPECT_EQ(glIsEnabled(GL_FOG), GL_TRUE);
  float fog[4] = {};
  glGetFloatv(GL_FOG_COLOR, fog);
  EXPECT_NEAR(fog[0], 0x10 / 255.0f, 1e-3f);
  EXPECT_NEAR(fog[1], 0x20 / 255.0f, 1e-3f);
  EXPECT_NEAR(fog[2], 0x30 / 255.0f, 1e-3f);
  EXPECT_NEAR(fog[3], 1.0f, 1e-3f);
  // The texture factor reaches every unit's constant colour, up to the capped unit count.
  for (unsigned unit = 0; unit < Units(); ++unit) EXPECT_EQ(UnitConstant(unit), 0x80FFFFFFu) << unit;

  ASSERT_EQ(effect->End(), DEV_OK);
  EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
  EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
  EXPECT_EQ(glIsEnabled(GL_FOG), GL_FALSE);
  glGetFloatv(GL_FOG_COLOR, fog);
  // A sum of zero means all four fog components went back to 0, since none of them is negative.
  EXPECT_EQ(fog[0] + fog[1] + fog[2] + fog[3], 0.0f);
  for (unsigned unit = 0; unit < Units(); ++unit) EXPECT_EQ(UnitConstant(unit), 0xFFFFFFFFu) << unit;
}

TEST_F(GlEffectTest, StageOperationsDrawWhatTheyName) {
  // Texture T, diffuse D and factor F; expected results worked out by hand from the operations'
  // definitions (each channel 0..255, products divided by 255).
  const uint32_t T = 0x80FF8000u, D = 0xC0408040u, F = 0x40102030u;
  struct Setting {
    uint32_t stage, state, value;
  };
  struct Case {
    const char* what;
    bool texture;
    std::vector<Setting> settings;
    uint32_t expected;
  };
  using namespace fx;
  // Worked examples of these results: for the defaults, red is FF x 40 / 255 = 40, green is 80 x
  // 80 / 255 = 40, blue is 0 and alpha is the texture's 80, giving 0x80404000. For add, FF + 40
  // and 80 + 80 both saturate at FF and 0 + 40 gives 40, so the result is 0x80FFFF40. For
  // subtract, FF - 40 = BF, and 0 - 40 clamps to 0.
  const std::vector<Case> cases = {
      {"defaults: texture x diffuse, texture alpha", true, {}, 0x80404000u},
      {"defaults without a texture: the diffuse colour", false, {}, 0xFF408040u},
      {"factor selected", true,
       {{0, TSS_COLORARG1, TA_TFACTOR}, {0, TSS_COLOROP, TOP_SELECTARG1}, {0, TSS_ALPHAARG1, TA_TFACTOR}}, F},
      {"second argument: current is the diffuse colour at stage 0", true,
       {{0, TSS_COLOROP, TOP_SELECTARG2}, {0, TSS_ALPHAOP, TOP_SELECTARG2}}, D},
      {"add", true, {{0, TSS_COLOROP, TOP_ADD}}, 0x80FFFF40u},
      {"subtract", true, {{0, TSS_COLOROP, TOP_SUBTRACT}}, 0x80BF0000u},
      {"modulate 2x", true, {{0, TSS_COLOROP, TOP_MODULATE2X}}, 0x80808000u},
      {"modulate 4x", true, {{0, TSS_COLOROP, TOP_MODULATE4X}}, 0x80FFFF00u},
      {"add signed", true, {{0, TSS_COLOROP, TOP_ADDSIGNED}}, 0x80C08000u},
      {"blend by texture alpha", true, {{0, TSS_COLOROP, TOP_BLENDTEXTUREALPHA}}, 0x80A08020u},
      {"blend by factor alpha", true, {{0, TSS_COLOROP, TOP_BLENDFACTORALPHA}}, 0x80708030u},
      {"blend by diffuse alpha", true, {{0, TSS_COLOROP, TOP_BLENDDIFFUSEALPHA}}, 0x80D08010u},
      {"lerp by the factor", true, {{0, TSS_COLOROP, TOP_LERP}, {0, TSS_COLORARG0, TA_TFACTOR}}, 0x804C8034u},
      {"complement", true,
       {{0, TSS_COLOROP, TOP_SELECTARG1}, {0, TSS_COLORARG1, TA_TEXTURE | TA_COMPLEMENT}}, 0x80007FFFu},
      {"alpha replicated", true,
       {{0, TSS_COLOROP, TOP_SELECTARG1}, {0, TSS_COLORARG1, TA_TEXTURE | TA_ALPHAREPLICATE}}, 0x80808080u},
      {"alpha: texture x factor", true,
       {{0, TSS_ALPHAOP, TOP_MODULATE}, {0, TSS_ALPHAARG2, TA_TFACTOR}}, 0x20404000u},
      {"a second stage works on the first one's result", true,
       {{1, TSS_COLOROP, TOP_MODULATE}, {1, TSS_COLORARG1, TA_CURRENT}, {1, TSS_COLORARG2, TA_TFACTOR},
        {1, TSS_ALPHAOP, TOP_SELECTARG1}, {1, TSS_ALPHAARG1, TA_CURRENT}},
       0x80040800u},
      {"a disabled stage ends the chain", true,
       {{1, TSS_COLOROP, TOP_SELECTARG1}, {1, TSS_COLORARG1, TA_TFACTOR}, {0, TSS_COLOROP, TOP_DISABLE}}, D},
  };
  std::shared_ptr<ITexture> texture = Texel(T);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset returns stages, textures and programs to their defaults, so settings from earlier
    // cases don't carry into this one.
    ASSERT_EQ(device->Reset(presentParams), DEV_OK);
    PlainDrawing();
    // The factor goes in through the render state; the stage settings then decide whether they use
    // it.
    device->SetRenderState(RS_TEXTUREFACTOR, F);
    if (c.texture) {
      ASSERT_EQ(device->SetTexture(0, texture), DEV_OK);
    }
    // In the last case, stage 1 is set first and stage 0 is disabled afterwards, so the chain ends
    // before stage 1 and the output is the diffuse colour D, alpha included.
    for (const Setting& s : c.settings) ASSERT_EQ(device->SetTextureStageState(s.stage, s.state, s.value), DEV_OK);
    device->Clear(0, nullptr, CLEAR_TARGET, 0, 1.0f, 0);
    DrawQuad(D);
    EXPECT_TRUE(NearArgb(Pixel(400, 300), c.expected));
  }
}

TEST_F(GlEffectTest, DefaultEffectDrawsTextureTimesDiffuseOrDiffuseAlone) {
  // With no texture, the default effect draws the diffuse colour. With the grey texel it draws
  // 80/255 of each channel: 40 becomes 20, C0 becomes 60 and FF becomes 80, giving 0xFF206080.
  auto effect = Compile(Quenlor::GetDefaultEffectText());
  ASSERT_TRUE(effect);
  ASSERT_EQ(effect->SetTechnique(effect->FindNextValidTechnique(-1)), DEV_OK);
  const int channel = Parameter(*effect, "quenlor_texchannel0");
  ASSERT_GE(channel, 0);
  unsigned passes = 0;

  device->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  ASSERT_EQ(effect->Begin(passes), DEV_OK);
  ASSERT_EQ(effect->Pass(0), DEV_OK);  // the parameter holds no texture yet
  DrawQuad(0xFF40C0FFu);
  ASSERT_EQ(effect->End(), DEV_OK);
  EXPECT_TRUE(NearArgb(Pixel(400, 300), 0xFF40C0FFu));

  std::shared_ptr<ITexture> grey = Texel(0xFF808080u);
  ASSERT_EQ(effect->SetTexture(static_cast<uint32_t>(channel), grey), DEV_OK);
  device->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  ASSERT_EQ(effect->Begin(passes), DEV_OK);
  ASSERT_EQ(effect->Pass(0), DEV_OK);
  DrawQuad(0xFF40C0FFu);
  ASSERT_EQ(effect->End(), DEV_OK);
  EXPECT_TRUE(NearArgb(Pixel(400, 300), 0xFF206080u));

  // End took everything back.
  EXPECT_EQ(glIsEnabled(GL_LIGHTING), GL_TRUE);
  EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_TRUE);
  EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
  std::shared_ptr<ITexture> bound;
  ASSERT_EQ(device->GetTexture(0, bound), DEV_OK);
  // End also unbinds the texture the pass had set on stage 0.
  EXPECT_EQ(bound, nullptr);
}

TEST_F(GlEffectTest, TechniquesNamingWhatGlCannotDoAreNotValid) {
  struct Case {
    const char* state;
    bool valid;
  } cases[] = {
      {"ColorOp[0] = Lerp;", true},
      {"ColorOp[0] = DotProduct3;", true},
      {"AlphaOp[0] = BlendFactorAlpha;", true},
      {"ColorArg1[0] = Texture | Complement;", true},
      {"MinFilter[0] = Anisotropic;", true},
      {"MipFilter[0] = Linear;", true},
      {"AddressU[0] = MirrorOnce;", true},
      {"BorderColor[0] = 0xFF00FF00;", true},
      {"Texture[7] = <tex>;", true},
      {"ColorOp[0] = <op>;", true},  // a reference shows its value only when applied
      {"VertexShader = SkinIndexed4;", true},
      {"VertexShader = null;", true},
      {"PixelShader = null;", true},
      {"TextureFactor = 0x80FFFFFF;", true},
      {"ColorOp[0] = AddSmooth;", false},
      {"ColorOp[0] = MultiplyAdd;", false},
      {"ColorOp[0] = BumpEnvMap;", false},
      {"ColorOp[0] = 99;", false},
      {"AlphaOp[0] = DotProduct3;", false},
      {"ColorArg1[0] = Specular;", false},
      {"ColorArg2[0] = Temp;", false},
      {"ResultArg[0] = Temp;", false},
      {"MagFilter[0] = GaussianCubic;", false},
      {"MipFilter[0] = Anisotropic;", false},
      {"TextureTransformFlags[0] = 2;", false},
      {"PixelShader = ps_1_1;", false},
      {"ZEnable = UseW;", false},
      {"SrcBlend = 99;", false},
      {"CullMode = 7;", false},
      {"FogTableMode = 9;", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    // Compiling always succeeds; validity is seen only through FindNextValidTechnique, which
    // returns 0 for the one technique or -1 when it cannot run. Tex and op exist so that the <tex>
    // and <op> references resolve.
    auto effect = Compile(std::string("texture tex; dword op = 4;\ntechnique T { pass { ") + c.state + " } }");
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->FindNextValidTechnique(-1), c.valid ? 0 : -1);
  }
}

TEST_F(GlEffectTest, EveryExampleOfTheFormatDocumentRunsOnGl) {
  int examples = 0;
  for (const std::string& text : testsupport::EffectDocExamples()) {
    SCOPED_TRACE(text);
    auto effect = Compile(text);
    ASSERT_TRUE(effect);
    // A document example with no technique is skipped and not counted.
    if (effect->GetTechniqueCount() == 0) continue;
    const int technique = effect->FindNextValidTechnique(-1);
    ASSERT_GE(technique, 0);
    // The technique with a pixel program gives way to the fixed-function one.
    if (text.find("technique WithProgram") != std::string::npos) {
      EXPECT_EQ(technique, 1);
    }
    ASSERT_EQ(effect->SetTechnique(technique), DEV_OK);
    unsigned passes = 0;
    ASSERT_EQ(effect->Begin(passes), DEV_OK);
    for (unsigned pass = 0; pass < passes; ++pass) EXPECT_EQ(effect->Pass(pass), DEV_OK);
    ASSERT_EQ(effect->End(), DEV_OK);
    ++examples;
  }
  // At least three examples must actually run through Begin, Pass and End.
  EXPECT_GE(examples, 3);
}

TEST_F(GlEffectTest, ResetPutsStagesTexturesAndProgramBack) {
  std::shared_ptr<ITexture> texture = Texel(0xFF112233u);
  ASSERT_EQ(device->SetTexture(2, texture), DEV_OK);
  device->SetTextureStageState(0, fx::TSS_COLOROP, fx::TOP_ADD);
  device->SetTextureStageState(1, fx::TSS_COLOROP, fx::TOP_MODULATE);
  device->SetTextureStageState(3, fx::TSS_MINFILTER, fx::TEXF_LINEAR);
  device->SetVertexProgram(fx::VERTEX_PROGRAM_SKIN_INDEXED4);
  // Confirms that the settings reached GL before the reset, so the checks afterwards show a change
  // instead of untouched defaults.
  EXPECT_EQ(UnitEnv(0, GL_COMBINE_RGB), GL_ADD);
  EXPECT_TRUE(UnitEnabled(1));

  ASSERT_EQ(device->Reset(presentParams), DEV_OK);
  std::shared_ptr<ITexture> bound;
  ASSERT_EQ(device->GetTexture(2, bound), DEV_OK);
  EXPECT_EQ(bound, nullptr);
  uint32_t value = 0;
  device->GetTextureStageState(0, fx::TSS_COLOROP, value);
  // After the reset, stage 0's default ColorOp is modulate and stage 3's default MinFilter is
  // point.
  EXPECT_EQ(value, fx::TOP_MODULATE);
  device->GetTextureStageState(3, fx::TSS_MINFILTER, value);
  EXPECT_EQ(value, fx::TEXF_POINT);
  device->GetVertexProgram(value);
  EXPECT_EQ(value, fx::VERTEX_PROGRAM_NONE);

  EXPECT_EQ(UnitEnv(0, GL_TEXTURE_ENV_MODE), GL_COMBINE);
  EXPECT_EQ(UnitEnv(0, GL_COMBINE_RGB), GL_MODULATE);
  EXPECT_TRUE(UnitEnabled(0));
  EXPECT_FALSE(UnitEnabled(1));
  // The active unit is switched to read the bindings of units 2 and 3, then set back to unit 0 so
  // that later GL calls act on it.
  glActiveTexture(GL_TEXTURE2);
  EXPECT_NE(static_cast<unsigned>(GlInteger(GL_TEXTURE_BINDING_2D)),
            dynamic_cast<gl::GlTexture*>(texture.get())->GetName());
  glActiveTexture(GL_TEXTURE3);
  GLint filter = 0;
  // The filter is read from the sampler bound to unit 3; point filtering shows there as
  // GL_NEAREST.
  glGetSamplerParameteriv(static_cast<GLuint>(GlInteger(GL_SAMPLER_BINDING)), GL_TEXTURE_MIN_FILTER, &filter);
  glActiveTexture(GL_TEXTURE0);
  EXPECT_EQ(filter, GL_NEAREST);
}
