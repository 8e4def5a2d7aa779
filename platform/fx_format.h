// Parser of the project's ".fx" effect text (see docs/effect-format.md). It needs no device:
// the effect runtime compiles the parsed description against a backend, and the fuzz target
// calls the parser directly.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat {
namespace fx {

enum class ParamType { Matrix, Float, Texture, String, Dword };

struct Parameter {
  std::string name;
  ParamType type = ParamType::Float;
  bool hasInitialiser = false;
  float floatValue = 0.0f;
  uint32_t dwordValue = 0;
  std::string stringValue;
};

// Where a state assignment lands.
enum class StateKind {
  Render,        // device render state, number = render-state number
  TextureStage,  // texture-stage state of stage `index`, number = stage-state number
  Texture,       // texture bound to stage `index`
  VertexShader,  // number = one of the VertexProgram values
  PixelShader,   // any pixel program: no backend of ours runs one
};

enum VertexProgram : uint32_t { VERTEX_PROGRAM_NONE = 0, VERTEX_PROGRAM_SKIN_INDEXED4 = 1 };

struct Value {
  enum class Kind { Constant, ParamRef } kind = Kind::Constant;
  uint32_t dword = 0;     // the state's value as the device takes it (floats as their bits)
  std::string reference;  // the parameter named in <...>
};

struct StateAssignment {
  StateKind kind = StateKind::Render;
  uint32_t number = 0;
  uint32_t index = 0;
  Value value;
  std::string stateName;  // as written, for messages
  int line = 0;
  int column = 0;
};

struct Pass {
  std::string name;
  std::vector<StateAssignment> states;
};

struct Technique {
  std::string name;
  std::vector<Pass> passes;
};

struct EffectDesc {
  std::vector<Parameter> parameters;
  std::vector<Technique> techniques;
  // Numbers the effect could not use and what was taken instead, "line:column: message" each;
  // the effect is usable without them.
  std::vector<std::string> warnings;

  const Parameter* FindParameter(const std::string& name) const;  // exact name
};

// Parses the text. On failure answers false and sets `error` to "line:column: message".
bool Parse(const char* text, size_t size, EffectDesc& out, std::string& error);
inline bool Parse(const std::string& text, EffectDesc& out, std::string& error) {
  return Parse(text.data(), text.size(), out, error);
}

// Whether the state's value is a float's bits (fog start, end and density, mip-map bias);
// a parameter reference into such a state is read as a float.
bool IsFloatState(StateKind kind, uint32_t number);

// Render-state numbers the engine quotes or the effects use.
enum RenderState : uint32_t {
  RS_ZENABLE = 7,
  RS_FILLMODE = 8,
  RS_SHADEMODE = 9,
  RS_ZWRITEENABLE = 14,
  RS_ALPHATESTENABLE = 15,
  RS_SRCBLEND = 19,
  RS_DESTBLEND = 20,
  RS_CULLMODE = 22,
  RS_ZFUNC = 23,
  RS_ALPHAREF = 24,
  RS_ALPHAFUNC = 25,
  RS_DITHERENABLE = 26,
  RS_ALPHABLENDENABLE = 27,
  RS_FOGENABLE = 28,
  RS_SPECULARENABLE = 29,
  RS_FOGCOLOR = 34,
  RS_FOGTABLEMODE = 35,
  RS_FOGSTART = 36,
  RS_FOGEND = 37,
  RS_FOGDENSITY = 38,
  RS_RANGEFOGENABLE = 48,
  RS_STENCILENABLE = 52,
  RS_TEXTUREFACTOR = 60,
  RS_CLIPPING = 136,
  RS_LIGHTING = 137,
  RS_AMBIENT = 139,
  RS_FOGVERTEXMODE = 140,
  RS_COLORVERTEX = 141,
  RS_NORMALIZENORMALS = 143,
  RS_DIFFUSEMATERIALSOURCE = 145,
  RS_VERTEXBLEND = 151,
  RS_BLENDOP = 171,
};

// Texture-stage state numbers.
enum TextureStageState : uint32_t {
  TSS_COLOROP = 1,
  TSS_COLORARG1 = 2,
  TSS_COLORARG2 = 3,
  TSS_ALPHAOP = 4,
  TSS_ALPHAARG1 = 5,
  TSS_ALPHAARG2 = 6,
  TSS_TEXCOORDINDEX = 11,
  TSS_ADDRESSU = 13,
  TSS_ADDRESSV = 14,
  TSS_BORDERCOLOR = 15,
  TSS_MAGFILTER = 16,
  TSS_MINFILTER = 17,
  TSS_MIPFILTER = 18,
  TSS_MIPMAPLODBIAS = 19,
  TSS_MAXMIPLEVEL = 20,
  TSS_MAXANISOTROPY = 21,
  TSS_TEXTURETRANSFORMFLAGS = 24,
  TSS_ADDRESSW = 25,
  TSS_COLORARG0 = 26,
  TSS_ALPHAARG0 = 27,
  TSS_RESULTARG = 28,
};

enum Blend : uint32_t {
  BLEND_ZERO = 1, BLEND_ONE, BLEND_SRCCOLOR, BLEND_INVSRCCOLOR, BLEND_SRCALPHA, BLEND_INVSRCALPHA,
  BLEND_DESTALPHA, BLEND_INVDESTALPHA, BLEND_DESTCOLOR, BLEND_INVDESTCOLOR, BLEND_SRCALPHASAT,
};
enum BlendOp : uint32_t { BLENDOP_ADD = 1, BLENDOP_SUBTRACT, BLENDOP_REVSUBTRACT, BLENDOP_MIN, BLENDOP_MAX };
enum Cmp : uint32_t {
  CMP_NEVER = 1, CMP_LESS, CMP_EQUAL, CMP_LESSEQUAL, CMP_GREATER, CMP_NOTEQUAL, CMP_GREATEREQUAL, CMP_ALWAYS,
};
enum Cull : uint32_t { CULL_NONE = 1, CULL_CW = 2, CULL_CCW = 3 };
enum FogMode : uint32_t { FOG_NONE = 0, FOG_EXP = 1, FOG_EXP2 = 2, FOG_LINEAR = 3 };
enum ShadeMode : uint32_t { SHADE_FLAT = 1, SHADE_GOURAUD = 2, SHADE_PHONG = 3 };
enum FillMode : uint32_t { FILL_POINT = 1, FILL_WIREFRAME = 2, FILL_SOLID = 3 };
enum TextureOp : uint32_t {
  TOP_DISABLE = 1, TOP_SELECTARG1, TOP_SELECTARG2, TOP_MODULATE, TOP_MODULATE2X, TOP_MODULATE4X,
  TOP_ADD, TOP_ADDSIGNED, TOP_ADDSIGNED2X, TOP_SUBTRACT, TOP_ADDSMOOTH, TOP_BLENDDIFFUSEALPHA,
  TOP_BLENDTEXTUREALPHA, TOP_BLENDFACTORALPHA, TOP_BLENDTEXTUREALPHAPM, TOP_BLENDCURRENTALPHA,
  TOP_PREMODULATE, TOP_MODULATEALPHA_ADDCOLOR, TOP_MODULATECOLOR_ADDALPHA,
  TOP_MODULATEINVALPHA_ADDCOLOR, TOP_MODULATEINVCOLOR_ADDALPHA, TOP_BUMPENVMAP,
  TOP_BUMPENVMAPLUMINANCE, TOP_DOTPRODUCT3, TOP_MULTIPLYADD, TOP_LERP,
};
enum TextureArg : uint32_t {
  TA_DIFFUSE = 0, TA_CURRENT = 1, TA_TEXTURE = 2, TA_TFACTOR = 3, TA_SPECULAR = 4, TA_TEMP = 5,
  TA_COMPLEMENT = 0x10, TA_ALPHAREPLICATE = 0x20,
};
enum TextureFilter : uint32_t {
  TEXF_NONE = 0, TEXF_POINT, TEXF_LINEAR, TEXF_ANISOTROPIC, TEXF_FLATCUBIC, TEXF_GAUSSIANCUBIC,
};
enum TextureAddress : uint32_t {
  TADDRESS_WRAP = 1, TADDRESS_MIRROR, TADDRESS_CLAMP, TADDRESS_BORDER, TADDRESS_MIRRORONCE,
};
enum MaterialSource : uint32_t { MCS_MATERIAL = 0, MCS_COLOR1 = 1, MCS_COLOR2 = 2 };

}  // namespace fx
}  // namespace plat
