/*
 * Gives the starting value of each render and texture-stage state: the same table as the
 * two-argument DefaultRenderState in device_state.cpp, but with z testing always on.
 */
#include "platform/device_states.h"

#include <cstring>

#include "platform/fx_format.h"

namespace plat {

namespace {
uint32_t FloatBits(float value) {
  // The float's bit pattern, as float-valued states store it.
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}
}  // namespace

uint32_t DefaultRenderState(uint32_t state) {
  using namespace fx;
  switch (state) {
    case RS_ZENABLE: return 1;  // every device has a depth buffer
    case RS_FILLMODE: return FILL_SOLID;
    case RS_SHADEMODE: return SHADE_GOURAUD;
    case RS_ZWRITEENABLE: return 1;
    case RS_SRCBLEND: return BLEND_ONE;
    case RS_DESTBLEND: return BLEND_ZERO;
    case RS_CULLMODE: return CULL_CCW;
    case RS_ZFUNC: return CMP_LESSEQUAL;
    case RS_ALPHAFUNC: return CMP_ALWAYS;
    case RS_FOGEND: return FloatBits(1.0f);
    case RS_FOGDENSITY: return FloatBits(1.0f);
    case RS_TEXTUREFACTOR: return 0xFFFFFFFFu;
    case RS_CLIPPING: return 1;
    case RS_LIGHTING: return 1;
    case RS_COLORVERTEX: return 1;
    case RS_DIFFUSEMATERIALSOURCE: return MCS_COLOR1;
    case RS_BLENDOP: return BLENDOP_ADD;
    // Numbers not listed, including states that start off or at zero, answer 0.
    default: return 0;
  }
}

uint32_t DefaultTextureStageState(uint32_t stage, uint32_t state) {
  using namespace fx;
  switch (state) {
    // Stage 0 modulates with the texture; stages 1 and up start disabled.
    case TSS_COLOROP: return stage == 0 ? TOP_MODULATE : TOP_DISABLE;
    case TSS_ALPHAOP: return stage == 0 ? TOP_SELECTARG1 : TOP_DISABLE;
    case TSS_COLORARG1:
    case TSS_ALPHAARG1: return TA_TEXTURE;
    case TSS_COLORARG2:
    case TSS_ALPHAARG2:
    case TSS_COLORARG0:
    case TSS_ALPHAARG0:
    case TSS_RESULTARG: return TA_CURRENT;
    // Stage n reads texture-coordinate set n.
    case TSS_TEXCOORDINDEX: return stage;
    case TSS_ADDRESSU:
    case TSS_ADDRESSV:
    case TSS_ADDRESSW: return TADDRESS_WRAP;
    case TSS_MAGFILTER:
    case TSS_MINFILTER: return TEXF_POINT;
    case TSS_MIPFILTER: return TEXF_NONE;
    case TSS_MAXANISOTROPY: return 1;
    default: return 0;
  }
}

}  // namespace plat
