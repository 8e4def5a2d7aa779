/*
 * Tests the effect text parser, which turns effect source into an EffectDesc holding its
 * parameters, its techniques and passes, and each pass's state assignments resolved to device
 * numbers. On failure Parse returns false, leaves techniques and parameters empty and writes one
 * "line:column: message" error. A stage index outside 0 to 7 becomes a warning instead, and only
 * that assignment is dropped. The last two tests run every example of the format document and
 * every .fx file in the game's effect directory through the same parser.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <regex>

#include "platform/fx_format.h"
#include "effect_doc.h"
#include "temp_dir.h"

using namespace plat::fx;

namespace {

// EXPECT rather than ASSERT, so a failed parse records the error and the text, yet the caller
// still gets the description back and its own checks go on.
EffectDesc MustParse(const std::string& text) {
  EffectDesc desc;
  std::string error;
  EXPECT_TRUE(Parse(text, desc, error)) << error << "\n" << text;
  return desc;
}

// memcpy copies the bits without breaking aliasing rules; for example, 0x3FC00000 comes back as
// 1.5f.
float AsFloat(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof(f));
  return f;
}

}  // namespace

TEST(FxFormat, ParametersAndTheirValues) {
  EffectDesc desc = MustParse(
      "matrix World; MATRIX view;\n"
      "float Alpha = 0.5f; float Plain;\n"
      "texture quenlor_texchannel0;\n"
      "string ContainerName = \"asc\\\"sort\\\\\\q\";\n"
      "dword ContainerPriority = 0x64; dword Flag = true;\n");
  // Eight parameters, counted in source order: World, view, Alpha, Plain, quenlor_texchannel0,
  // ContainerName, ContainerPriority and Flag. "MATRIX" still gives ParamType::Matrix, so type
  // keywords are read without regard to case, while names keep theirs.
  ASSERT_EQ(desc.parameters.size(), 8u);
  EXPECT_EQ(desc.parameters[1].name, "view");
  EXPECT_EQ(desc.parameters[1].type, ParamType::Matrix);
  EXPECT_FLOAT_EQ(desc.FindParameter("Alpha")->floatValue, 0.5f);
  EXPECT_FALSE(desc.FindParameter("Plain")->hasInitialiser);
  EXPECT_EQ(desc.FindParameter("ContainerName")->stringValue, "asc\"sort\\\\q");
  // 0x64 is read as hex, which is 100, and true stored in a dword gives 1.
  EXPECT_EQ(desc.FindParameter("ContainerPriority")->dwordValue, 100u);
  EXPECT_EQ(desc.FindParameter("Flag")->dwordValue, 1u);
  EXPECT_EQ(desc.FindParameter("world"), nullptr);  // parameter names keep their case
}

TEST(FxFormat, StatesResolveToDeviceNumbers) {
  EffectDesc desc = MustParse(
      "texture T; float F = 2;\n"
      "technique A { pass { Lighting = FALSE; srcblend = SrcAlpha; CullMode = None;\n"
      "  FogColor = 0xFF102030; FogStart = 1.5; TextureFactor = 0x80FFFFFF;\n"
      "  MinFilter[1] = None; Texture[3] = <T>; ColorArg1[0] = Texture | AlphaReplicate;\n"
      "  ColorOp = Modulate; FogEnd = <F>; VertexShader = SkinIndexed4; } pass Two { } }\n"
      "technique B { }\n");
  // Technique B counts even though it has no passes, and the empty pass Two is kept with its name.
  ASSERT_EQ(desc.techniques.size(), 2u);
  ASSERT_EQ(desc.techniques[0].passes.size(), 2u);
  EXPECT_EQ(desc.techniques[0].passes[1].name, "Two");
  const auto& s = desc.techniques[0].passes[0].states;
  // Twelve assignments give twelve states, in source order. The lowercase "srcblend" still
  // resolves, so state names are matched without regard to case.
  ASSERT_EQ(s.size(), 12u);
  struct Expect {
    StateKind kind;
    uint32_t number, index, dword;
  } expected[] = {
      {StateKind::Render, RS_LIGHTING, 0, 0},
      {StateKind::Render, RS_SRCBLEND, 0, BLEND_SRCALPHA},
      {StateKind::Render, RS_CULLMODE, 0, CULL_NONE},
      {StateKind::Render, 34, 0, 0xFF102030u},
      {StateKind::Render, RS_FOGSTART, 0, 0x3FC00000u},  // 1.5f
      {StateKind::Render, 60, 0, 0x80FFFFFFu},
      {StateKind::TextureStage, TSS_MINFILTER, 1, TEXF_NONE},
      {StateKind::Texture, 0, 3, 0},
      {StateKind::TextureStage, TSS_COLORARG1, 0, TA_TEXTURE | TA_ALPHAREPLICATE},
      {StateKind::TextureStage, TSS_COLOROP, 0, TOP_MODULATE},
      {StateKind::Render, RS_FOGEND, 0, 0},
      {StateKind::VertexShader, 0, 0, VERTEX_PROGRAM_SKIN_INDEXED4},
  };
  for (size_t i = 0; i < s.size(); ++i) {
    SCOPED_TRACE(s[i].stateName);
    EXPECT_EQ(s[i].kind, expected[i].kind);
    EXPECT_EQ(s[i].number, expected[i].number);
    EXPECT_EQ(s[i].index, expected[i].index);
    // Only Constant values are compared here; the two references, Texture[3] = <T> and FogEnd =
    // <F>, are checked by name below.
    if (s[i].value.kind == Value::Kind::Constant) {
      EXPECT_EQ(s[i].value.dword, expected[i].dword);
    }
  }
  EXPECT_EQ(s[7].value.reference, "T");
  EXPECT_EQ(s[10].value.reference, "F");
  EXPECT_FLOAT_EQ(AsFloat(s[4].value.dword), 1.5f);
  // Lines count from 1, and CullMode sits on the second source line, after the parameter
  // declarations.
  EXPECT_EQ(s[2].line, 2);
}

TEST(FxFormat, ErrorsNameLineAndColumn) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"technique T { pass { Lightnin = false; } }", "1:22: unknown state 'Lightnin'"},
      {"float F = 1.0\ntechnique T {}", "2:1: ';' expected"},
      {"matrix M = 1;", "1:12: a matrix parameter takes no initial value"},
      {"vector V;", "1:1: unknown type 'vector'"},
      {"technique T { pass { CullMode = Sideways; } }", "1:33: value 'Sideways' does not fit this state"},
      // An assignment left out for its stage index is read all the same.
      {"technique T { pass { ColorOp[8] = Sideways; } }", "1:35: value 'Sideways' does not fit this state"},
      {"technique T { pass { Lighting[0] = true; } }", "1:30: state 'Lighting' takes no index"},
      {"technique T { pass { Texture[0] = <Missing>; } }", "1:36: unknown parameter 'Missing'"},
      {"float F; technique T { pass { Texture[0] = <F>; } }", "1:45: parameter 'F' does not fit state 'Texture'"},
      {"technique T { pass { VertexShader = Other; } }", "1:37: unknown vertex program 'Other'"},
      {"string S = \"open\n\";", "1:12: unterminated string"},
      {"/* never closed", "1:1: unterminated comment"},
      {"float A; float A;", "1:16: parameter 'A' declared twice"},
      {"technique T { pass { AlphaRef = 1.5; } }", "1:33: integer value expected"},
      {"dword D = 0x1FFFFFFFF;", "1:11: number expected"},
      // Not a number in each place one is converted.
      {"dword D = +nan;", "1:11: number expected"},
      {"float F = -nan;", "1:11: number expected"},
      {"technique T { pass { AlphaRef = -nan; } }", "1:33: bad number '-nan'"},
      {"technique T { pass { AlphaRef = nan; } }", "1:33: value 'nan' does not fit this state"},
      {"technique T { pass { ColorOp[+nan] = Modulate; } }", "1:30: stage index 0 to 7 expected"},
      {"technique T { pass { AlphaRef = +inf; } }", "1:33: bad number '+inf'"},
      {"technique T { pass { } ", "1:24: 'pass' expected"},
      {"technique T { pass { Lighting = true; } } @", "1:43: unexpected character '@'"},
  };
  // Columns count from 1 at the token the message names, and a missing ';' is reported at the next
  // token. For example, "2:1" in the second case is where "technique" starts.
  for (const Case& c : cases) {
    EffectDesc desc;
    std::string error;
    EXPECT_FALSE(Parse(c.text, desc, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    // Even declarations that had parsed before the error, such as the first "float A", must not
    // remain in the description.
    EXPECT_TRUE(desc.techniques.empty() && desc.parameters.empty());
  }
}

// An assignment to a stage the device does not have is left out with a warning; the rest of the
// pass stays, the stage it might be taken for untouched.
TEST(FxFormat, AStageIndexNoDeviceHasLeavesThatAssignmentOut) {
  struct Case {
    const char* pass;
    const char* warning;  // null: none
    size_t states;        // kept
    uint32_t index;       // of the first kept state
  } cases[] = {
      {"Texture[2147483647] = <Tex>;",
       "1:43: stage index [2147483647] of state 'Texture' outside 0 to 7, assignment left out", 0, 0},
      {"ColorOp[8] = Disable; ColorOp[1] = Modulate;",
       "1:43: stage index [8] of state 'ColorOp' outside 0 to 7, assignment left out", 1, 1},
      {"ColorOp[-1] = Modulate;", "1:43: stage index [-1] of state 'ColorOp' outside 0 to 7, assignment left out", 0,
       0},
      {"ColorOp[1.5] = Modulate;", "1:43: stage index [1.5] of state 'ColorOp' outside 0 to 7, assignment left out", 0,
       0},
      {"ColorOp[7] = Modulate;", nullptr, 1, 7},
      // Values are the device's to refuse (the technique then gives way): the parser keeps them.
      {"SrcBlend = 2147483647; AlphaRef = 2147483647;", nullptr, 2, 0},
  };
  for (const Case& c : cases) {
    // The prefix "texture Tex; technique T { pass { " is 34 characters long, so each pass starts
    // at column 35. With a 7-letter state name and '[', the index lands at column 43, which is
    // where every expected warning points.
    const std::string text = std::string("texture Tex; technique T { pass { ") + c.pass + " } }";
    SCOPED_TRACE(text);
    EffectDesc desc = MustParse(text);
    ASSERT_EQ(desc.techniques.size(), 1u);
    const std::vector<StateAssignment>& states = desc.techniques[0].passes.at(0).states;
    EXPECT_EQ(states.size(), c.states);
    if (!states.empty()) {
      EXPECT_EQ(states[0].index, c.index);
    }
    if (c.warning) {
      EXPECT_EQ(desc.warnings, std::vector<std::string>{c.warning});
    } else {
      // gtest evaluates the streamed message only when the check fails, so front() is called only
      // when there are warnings.
      EXPECT_TRUE(desc.warnings.empty()) << desc.warnings.front();
    }
  }
}

TEST(FxFormat, EmbeddedNulIsAnErrorNotAnEnd) {
  // The explicit length 17 keeps the NUL inside the string; "float A;" is 8 characters, so the NUL
  // sits at column 9.
  std::string text("float A;\0float B;", 17);
  EffectDesc desc;
  std::string error;
  EXPECT_FALSE(Parse(text, desc, error));
  // rfind with position 0 checks that the error starts with this text, and the rest of the message
  // is left unchecked.
  EXPECT_EQ(error.rfind("1:9: unexpected character", 0), 0u) << error;
}

TEST(FxFormat, EveryExampleOfTheFormatDocumentParses) {
  std::vector<std::string> examples = testsupport::EffectDocExamples();
  for (const std::string& text : examples) MustParse(text);
  // At least four examples are required, so a document whose examples failed to load cannot pass
  // by having none.
  EXPECT_GE(examples.size(), 4u);
}

TEST(FxFormat, EveryEffectOfTheGameDataParses) {
  int effects = 0;
  for (const auto& entry : std::filesystem::directory_iterator(QUENLOR_DATA_EFFECTS)) {
    // Other files in the directory are skipped, and only .fx files are counted.
    if (entry.path().extension() != ".fx") continue;
    SCOPED_TRACE(entry.path().string());
    MustParse(testsupport::ReadFile(entry.path().string()));
    ++effects;
  }
  // Requiring two files means an empty or wrong directory fails instead of passing.
  EXPECT_GE(effects, 2);
}
