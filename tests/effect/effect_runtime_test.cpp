// The platform's effect runtime over the recording fake device.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>

#include "effect_doc.h"
#include "platform/effect_runtime.h"
#include "platform/fake/fake_graphics.h"
#include "temp_dir.h"

using namespace plat;

namespace {

// Gives the raw bit pattern of a float, copied with memcpy. Render states that hold floats store
// those bits, so FogStart after a pass setting 2.5 compares equal to Bits(2.5f), not to 2 or 3.
uint32_t Bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Each test gets its own fake system, window and device: 800x600, windowed, with a D24S8 depth
// buffer. State a test leaves on the device never reaches the next test. If device creation fails,
// the ASSERT ends SetUp and `device` stays null.
class EffectRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = system.CreateWindow(WindowDesc{"t", 800, 600, false});
    PresentParameters params;
    params.backBufferWidth = 800;
    params.backBufferHeight = 600;
    params.backBufferFormat = FMT_X8R8G8B8;
    params.windowed = true;
    params.enableAutoDepthStencil = true;
    params.autoDepthStencilFormat = FMT_D24S8;
    ASSERT_EQ(system.CreateDevice(0, DEVTYPE_HAL, *window, CREATE_HARDWARE_VERTEXPROCESSING, params, device), DEV_OK);
  }

  // A failed compile records a failure carrying the compiler's error text, but still returns the
  // (null) effect, so callers must ASSERT_TRUE on the result themselves.
  std::unique_ptr<IEffect> Compile(const std::string& text) {
    std::unique_ptr<IEffect> effect;
    std::string errors;
    EXPECT_EQ(CompileEffect(*device, text.data(), text.size(), effect, errors), DEV_OK) << errors;
    return effect;
  }
  // The search from -1 picks the first technique the device accepts. A technique has to be set
  // before Begin is accepted, as CallsOutOfOrderAreRefused shows.
  std::unique_ptr<IEffect> CompileFirstValid(const std::string& text) {
    std::unique_ptr<IEffect> effect = Compile(text);
    if (effect) {
      EXPECT_EQ(effect->SetTechnique(effect->FindNextValidTechnique(-1)), DEV_OK);
    }
    return effect;
  }
  // These readers start from 0, so a refused read returns 0 and also records a failure.
  uint32_t RenderState(uint32_t state) {
    uint32_t value = 0;
    EXPECT_EQ(device->GetRenderState(state, value), DEV_OK);
    return value;
  }
  uint32_t StageState(uint32_t stage, uint32_t state) {
    uint32_t value = 0;
    EXPECT_EQ(device->GetTextureStageState(stage, state, value), DEV_OK);
    return value;
  }
  std::shared_ptr<ITexture> Bound(uint32_t stage) {
    std::shared_ptr<ITexture> texture;
    EXPECT_EQ(device->GetTexture(stage, texture), DEV_OK);
    return texture;
  }
  // Only the texture's identity matters to these tests: a single-level 4x4 managed texture is
  // compared by pointer after binding and restoring.
  std::shared_ptr<ITexture> MakeTexture() {
    std::shared_ptr<ITexture> texture;
    EXPECT_EQ(device->CreateTexture(4, 4, 1, USAGE_NONE, FMT_A8R8G8B8, POOL_MANAGED, texture), DEV_OK);
    return texture;
  }

  fake::FakeGraphicsSystem system;
  std::unique_ptr<IWindow> window;
  std::shared_ptr<IDevice> device;
};

// Parameters are indexed in declaration order: Tex is 0, Start 1, Ref 2, Count 3, which is why
// later tests use SetTexture(0) and SetFloat(2). P0 mixes literal states with <name> references,
// stage states on stages 0 and 1, and a vertex program. P1 sets only Lighting, so Begin reports
// two passes.
const char* const kBlended =
    "texture Tex; float Start = 2.5; float Ref = 8; dword Count = 3;\n"
    "technique T { pass P0 {\n"
    "  AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; ZEnable = false;\n"
    "  FogStart = <Start>; AlphaRef = <Ref>; FogEnd = <Count>;\n"
    "  Texture[0] = <Tex>; ColorOp[0] = SelectArg1; AddressU[1] = Clamp; VertexShader = SkinIndexed4;\n"
    "} pass P1 { Lighting = false; } }\n";

}  // namespace

TEST_F(EffectRuntimeTest, ParametersAreEnumeratedWithTheirTypesAndValues) {
  auto effect = Compile(
      "matrix World; float Alpha = 0.5; texture quenlor_texchannel0;\n"
      "string ContainerName = \"ascsort\"; dword ContainerPriority = 100;\n");
  ASSERT_TRUE(effect);
  struct Case {
    const char* name;
    fx::ParamType type;
  } cases[] = {{"World", fx::ParamType::Matrix}, {"Alpha", fx::ParamType::Float},
               {"quenlor_texchannel0", fx::ParamType::Texture}, {"ContainerName", fx::ParamType::String},
               {"ContainerPriority", fx::ParamType::Dword}};
  // Indices follow declaration order, and each desc repeats its own index; one past the last index
  // (5) gives null.
  ASSERT_EQ(effect->GetParameterCount(), 5u);
  for (uint32_t i = 0; i < 5; ++i) {
    const EffectParameterDesc* desc = effect->GetParameterDesc(i);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->name, cases[i].name);
    EXPECT_EQ(desc->type, cases[i].type);
    EXPECT_EQ(desc->index, i);
  }
  EXPECT_EQ(effect->GetParameterDesc(5), nullptr);
  std::string text;
  uint32_t dword = 0;
  // The typed getters check the parameter's kind: a string read from the dword, a dword read from
  // the string, and index 9 past the end all return false.
  EXPECT_TRUE(effect->GetString(3, text));
  EXPECT_EQ(text, "ascsort");
  EXPECT_TRUE(effect->GetDword(4, dword));
  EXPECT_EQ(dword, 100u);
  EXPECT_FALSE(effect->GetString(4, text));
  EXPECT_FALSE(effect->GetDword(3, dword));
  EXPECT_FALSE(effect->GetDword(9, dword));

  // Sixteen distinct values, so a transposed or partly copied matrix would fail the memcmp.
  const float m[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  float back[16];
  EXPECT_EQ(effect->SetMatrix(0, m), DEV_OK);
  EXPECT_TRUE(effect->GetMatrix(0, back));
  EXPECT_EQ(std::memcmp(m, back, sizeof m), 0);
  // Values go only to parameters of their type.
  EXPECT_EQ(effect->SetMatrix(1, m), DEVERR_INVALIDCALL);
  // Texture into the matrix at 0, a float into the texture at 2, and any value to index 7 past the
  // end are all refused.
  EXPECT_EQ(effect->SetTexture(0, nullptr), DEVERR_INVALIDCALL);
  EXPECT_EQ(effect->SetFloat(2, 1.0f), DEVERR_INVALIDCALL);
  EXPECT_EQ(effect->SetFloat(7, 1.0f), DEVERR_INVALIDCALL);
}

TEST_F(EffectRuntimeTest, SyntaxErrorGivesItsPosition) {
  std::unique_ptr<IEffect> effect;
  std::string errors;
  const std::string text = "float A;\ntechnique T { pass {\n    Lightnin = false; } }";
  EXPECT_EQ(CompileEffect(*device, text.data(), text.size(), effect, errors), DEV_E_FAIL);
  // On a syntax error no effect is handed back at all, and the result is DEV_E_FAIL.
  EXPECT_FALSE(effect);
  EXPECT_EQ(errors, "3:5: unknown state 'Lightnin'");
}

TEST_F(EffectRuntimeTest, PassAppliesItsStatesAndReferences) {
  auto effect = CompileFirstValid(kBlended);
  ASSERT_TRUE(effect);
  auto texture = MakeTexture();
  EXPECT_EQ(effect->SetTexture(0, texture), DEV_OK);
  // This sets Ref to 8.75. AlphaRef is an integer state and reads back as 8, so only the whole
  // part reaches it. Start keeps its declared 2.5.
  EXPECT_EQ(effect->SetFloat(2, 8.75f), DEV_OK);
  unsigned passes = 0;
  ASSERT_EQ(effect->Begin(passes), DEV_OK);
  EXPECT_EQ(passes, 2u);
  ASSERT_EQ(effect->Pass(0), DEV_OK);
  EXPECT_EQ(RenderState(fx::RS_ALPHABLENDENABLE), 1u);
  EXPECT_EQ(RenderState(fx::RS_SRCBLEND), fx::BLEND_SRCALPHA);
  EXPECT_EQ(RenderState(fx::RS_DESTBLEND), fx::BLEND_INVSRCALPHA);
  EXPECT_EQ(RenderState(fx::RS_ZENABLE), 0u);
  EXPECT_EQ(RenderState(fx::RS_FOGSTART), Bits(2.5f));  // a float state takes the float's bits
  EXPECT_EQ(RenderState(fx::RS_ALPHAREF), 8u);          // an integer state the whole value
  // Count is the dword 3; FogEnd is a float state and so gets the bits of 3.0f.
  EXPECT_EQ(RenderState(fx::RS_FOGEND), Bits(3.0f));    // a dword read by a float state
  EXPECT_EQ(Bound(0), texture);
  EXPECT_EQ(StageState(0, fx::TSS_COLOROP), fx::TOP_SELECTARG1);
  EXPECT_EQ(StageState(1, fx::TSS_ADDRESSU), fx::TADDRESS_CLAMP);
  uint32_t program = 0;
  device->GetVertexProgram(program);
  EXPECT_EQ(program, fx::VERTEX_PROGRAM_SKIN_INDEXED4);
  ASSERT_EQ(effect->Pass(1), DEV_OK);
  EXPECT_EQ(RenderState(fx::RS_LIGHTING), 0u);
  // Pass indices run from 0 to the pass count minus one; 2 is one past the last.
  EXPECT_EQ(effect->Pass(2), DEVERR_INVALIDCALL);
  EXPECT_EQ(effect->End(), DEV_OK);
}

// End puts back every state any pass touched. Values set on the device before Begin return as they
// were: AlphaRef 77, stage 1 Mirror, and the `before` texture. States not set before Begin go back
// to the fake device's defaults.
TEST_F(EffectRuntimeTest, EndRestoresEveryTouchedState) {
  auto effect = CompileFirstValid(kBlended);
  ASSERT_TRUE(effect);
  auto before = MakeTexture();
  device->SetTexture(0, before);
  device->SetRenderState(fx::RS_ALPHAREF, 77);
  device->SetTextureStageState(1, fx::TSS_ADDRESSU, fx::TADDRESS_MIRROR);
  // The effect's own texture replaces `before` on stage 0 during the pass; End must rebind
  // `before`.
  effect->SetTexture(0, MakeTexture());

  unsigned passes = 0;
  ASSERT_EQ(effect->Begin(passes), DEV_OK);
  effect->Pass(0);
  effect->Pass(1);
  ASSERT_EQ(effect->End(), DEV_OK);

  EXPECT_EQ(RenderState(fx::RS_ALPHAREF), 77u);
  EXPECT_EQ(StageState(1, fx::TSS_ADDRESSU), fx::TADDRESS_MIRROR);
  EXPECT_EQ(Bound(0), before);
  // States nobody had set return to the device's defaults.
  EXPECT_EQ(RenderState(fx::RS_ALPHABLENDENABLE), 0u);
  EXPECT_EQ(RenderState(fx::RS_ZENABLE), 1u);
  EXPECT_EQ(RenderState(fx::RS_LIGHTING), 1u);
  EXPECT_EQ(RenderState(fx::RS_FOGSTART), Bits(0.0f));
  EXPECT_EQ(RenderState(fx::RS_FOGEND), Bits(1.0f));
  EXPECT_EQ(StageState(0, fx::TSS_COLOROP), fx::TOP_MODULATE);
  uint32_t program = 99;
  device->GetVertexProgram(program);
  EXPECT_EQ(program, fx::VERTEX_PROGRAM_NONE);
}

// Reset clears the textures on every stage, including stage 7, sets stage states back to their
// defaults (Modulate, Point) and clears the vertex program.
TEST_F(EffectRuntimeTest, DeviceResetPutsStagesTexturesAndProgramBack) {
  device->SetTexture(0, MakeTexture());
  device->SetTexture(7, MakeTexture());
  device->SetTextureStageState(0, fx::TSS_COLOROP, fx::TOP_ADD);
  device->SetTextureStageState(3, fx::TSS_MINFILTER, fx::TEXF_LINEAR);
  device->SetVertexProgram(fx::VERTEX_PROGRAM_SKIN_INDEXED4);
  PresentParameters params;
  params.backBufferWidth = 640;
  params.backBufferHeight = 480;
  params.windowed = true;
  params.enableAutoDepthStencil = true;
  ASSERT_EQ(device->Reset(params), DEV_OK);
  EXPECT_EQ(Bound(0), nullptr);
  EXPECT_EQ(Bound(7), nullptr);
  EXPECT_EQ(StageState(0, fx::TSS_COLOROP), fx::TOP_MODULATE);
  EXPECT_EQ(StageState(3, fx::TSS_MINFILTER), fx::TEXF_POINT);
  uint32_t program = 99;
  device->GetVertexProgram(program);
  EXPECT_EQ(program, fx::VERTEX_PROGRAM_NONE);
}

// Each Begin saves the states it finds, and each End restores the most recent save. The inner End
// gives back 5, set between the Begins; the outer End gives back 1. A third End, with no Begin
// open, is refused.
TEST_F(EffectRuntimeTest, NestedBeginsRestoreInTurn) {
  auto effect = CompileFirstValid("technique T { pass { AlphaRef = 2; } }");
  ASSERT_TRUE(effect);
  device->SetRenderState(fx::RS_ALPHAREF, 1);
  unsigned passes = 0;
  ASSERT_EQ(effect->Begin(passes), DEV_OK);
  effect->Pass(0);
  EXPECT_EQ(RenderState(fx::RS_ALPHAREF), 2u);
  device->SetRenderState(fx::RS_ALPHAREF, 5);
  ASSERT_EQ(effect->Begin(passes), DEV_OK);
  effect->Pass(0);
  EXPECT_EQ(RenderState(fx::RS_ALPHAREF), 2u);
  ASSERT_EQ(effect->End(), DEV_OK);
  EXPECT_EQ(RenderState(fx::RS_ALPHAREF), 5u);
  ASSERT_EQ(effect->End(), DEV_OK);
  EXPECT_EQ(RenderState(fx::RS_ALPHAREF), 1u);
  EXPECT_EQ(effect->End(), DEVERR_INVALIDCALL);
}

TEST_F(EffectRuntimeTest, CallsOutOfOrderAreRefused) {
  auto effect = Compile("technique T { pass { AlphaRef = 2; } }");
  ASSERT_TRUE(effect);
  unsigned passes = 7;
  // On refusal the pass count is written as 0, replacing the 7 it held.
  EXPECT_EQ(effect->Begin(passes), DEVERR_INVALIDCALL);  // no technique chosen yet
  EXPECT_EQ(passes, 0u);
  EXPECT_EQ(effect->Pass(0), DEVERR_INVALIDCALL);
  EXPECT_EQ(effect->End(), DEVERR_INVALIDCALL);
  // There is one technique, so 1 is past the end; -1, the search start, is no technique either.
  EXPECT_EQ(effect->SetTechnique(1), DEVERR_INVALIDCALL);
  EXPECT_EQ(effect->SetTechnique(-1), DEVERR_INVALIDCALL);
  ASSERT_EQ(effect->SetTechnique(0), DEV_OK);
  ASSERT_EQ(effect->Begin(passes), DEV_OK);
  EXPECT_EQ(effect->SetTechnique(0), DEVERR_INVALIDCALL);  // not while drawing
  EXPECT_EQ(effect->End(), DEV_OK);
}

// FindNextValidTechnique(after) returns the first technique after `after` that the device can run,
// or -1 if there is none. Shaded is skipped from the start, so the search gives 1. Refusing
// FogEnable invalidates Fogged, which leaves 2. Refusing Lighting as well invalidates Plain, which
// leaves -1.
TEST_F(EffectRuntimeTest, TechniquesTheDeviceCannotRunAreSkipped) {
  const std::string text =
      "technique Shaded { pass { PixelShader = ps_1_1; } }\n"
      "technique Fogged { pass { Lighting = false; } pass { FogEnable = true; } }\n"
      "technique Plain { pass { Lighting = false; PixelShader = null; } }\n";
  auto effect = Compile(text);
  ASSERT_TRUE(effect);
  EXPECT_EQ(effect->GetTechniqueCount(), 3u);
  EXPECT_EQ(effect->FindNextValidTechnique(-1), 1);
  EXPECT_EQ(effect->FindNextValidTechnique(1), 2);
  EXPECT_EQ(effect->FindNextValidTechnique(2), -1);
  system.RefuseState(fx::StateKind::Render, fx::RS_FOGENABLE);
  EXPECT_EQ(effect->FindNextValidTechnique(-1), 2);
  system.RefuseState(fx::StateKind::Render, fx::RS_LIGHTING);
  EXPECT_EQ(effect->FindNextValidTechnique(-1), -1);
}

// Every example in the format document must compile. Examples with no technique are only compiled;
// the rest must have a technique the fake runs, and at least three of them must.
TEST_F(EffectRuntimeTest, EveryExampleOfTheFormatDocumentRunsOnTheFake) {
  int examples = 0;
  for (const std::string& text : testsupport::EffectDocExamples()) {
    SCOPED_TRACE(text);
    auto effect = Compile(text);
    ASSERT_TRUE(effect);
    if (effect->GetTechniqueCount() == 0) continue;
    ASSERT_GE(effect->FindNextValidTechnique(-1), 0);
    ++examples;
  }
  EXPECT_GE(examples, 3);
}
