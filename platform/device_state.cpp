/*
 * Supplies the starting values of render and texture-stage states, stores the states a device
 * sets, and holds the transform matrices and viewport arithmetic the backends share.
 * RenderStateStore keeps states 0 to 255 in an array refilled with defaults on Reset, and any
 * higher number in a map that falls back to DefaultRenderState with the depth flag saved at that
 * Reset. TransformStore answers the identity for any transform never set.
 */
#include "platform/device_state.h"

#include <algorithm>
#include <cstring>

#include "platform/fx_format.h"

namespace plat {

namespace {

uint32_t FloatBits(float value) {
  uint32_t bits;
  // memcpy takes the float's bit pattern, which is how float-valued states are stored.
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

uint32_t DefaultRenderState(uint32_t state, bool autoDepthStencil) {
  using namespace fx;
  switch (state) {
    case RS_ZENABLE: return autoDepthStencil ? 1u : 0u;
    case RS_FILLMODE: return FILL_SOLID;
    case RS_SHADEMODE: return SHADE_GOURAUD;
    case RS_ZWRITEENABLE: return 1;
    case RS_SRCBLEND: return BLEND_ONE;
    case RS_DESTBLEND: return BLEND_ZERO;
    case RS_CULLMODE: return CULL_CCW;
    case RS_ZFUNC: return CMP_LESSEQUAL;
    case RS_ALPHAFUNC: return CMP_ALWAYS;
    // Float states hold bit patterns, so fog end and density default to the bits of 1.0f.
    case RS_FOGEND: return FloatBits(1.0f);
    case RS_FOGDENSITY: return FloatBits(1.0f);
    case RS_TEXTUREFACTOR: return 0xFFFFFFFFu;
    case RS_CLIPPING: return 1;
    case RS_LIGHTING: return 1;
    case RS_COLORVERTEX: return 1;
    case RS_DIFFUSEMATERIALSOURCE: return MCS_COLOR1;
    case RS_BLENDOP: return BLENDOP_ADD;
    default: return 0;
  }
}

uint32_t DefaultTextureStageState(uint32_t stage, uint32_t state) {
  using namespace fx;
  switch (state) {
    // Only stage 0 starts enabled, modulating for color and selecting argument 1 for alpha; later
    // stages start disabled.
    case TSS_COLOROP: return stage == 0 ? TOP_MODULATE : TOP_DISABLE;
    case TSS_ALPHAOP: return stage == 0 ? TOP_SELECTARG1 : TOP_DISABLE;
    case TSS_COLORARG1:
    case TSS_ALPHAARG1: return TA_TEXTURE;
    case TSS_COLORARG2:
    case TSS_ALPHAARG2:
    case TSS_COLORARG0:
    case TSS_ALPHAARG0:
    case TSS_RESULTARG: return TA_CURRENT;
    // Each stage starts reading the texture-coordinate set with its own number.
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

const uint32_t RenderStateStore::kDefaultedStates[] = {
    fx::RS_ZENABLE,      fx::RS_ZWRITEENABLE,     fx::RS_ZFUNC,       fx::RS_ALPHATESTENABLE,
    fx::RS_ALPHAREF,     fx::RS_ALPHAFUNC,        fx::RS_SRCBLEND,    fx::RS_DESTBLEND,
    fx::RS_BLENDOP,      fx::RS_ALPHABLENDENABLE, fx::RS_CULLMODE,    fx::RS_FOGENABLE,
    fx::RS_FOGCOLOR,     fx::RS_FOGTABLEMODE,     fx::RS_FOGVERTEXMODE, fx::RS_FOGSTART,
    fx::RS_FOGEND,       fx::RS_FOGDENSITY,       fx::RS_LIGHTING,    fx::RS_TEXTUREFACTOR,
};
// The count follows the table, so adding an entry needs no other change.
const size_t RenderStateStore::kDefaultedStateCount =
    sizeof(RenderStateStore::kDefaultedStates) / sizeof(RenderStateStore::kDefaultedStates[0]);

void RenderStateStore::Reset(bool autoDepthStencil) {
  m_Values.clear();
  m_bAutoDepthStencil = autoDepthStencil;
  // Only the array is refilled; states at 256 and above need nothing, since the emptied map
  // answers defaults on lookup.
  for (uint32_t state = 0; state < kDirect; ++state) m_Direct[state] = DefaultRenderState(state, autoDepthStencil);
}

uint32_t RenderStateStore::GetOther(uint32_t state) const {
  auto found = m_Values.find(state);
  return found != m_Values.end() ? found->second : DefaultRenderState(state, m_bAutoDepthStencil);
}

Matrix16 IdentityMatrix() {
  Matrix16 m{};
  m[0] = m[5] = m[10] = m[15] = 1.0f;
  return m;
}

Matrix16 Multiply(const Matrix16& a, const Matrix16& b) {
  Matrix16 out{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float sum = 0.0f;
      // Row r of a times column c of b on row-major storage; with row vectors, v x (a x b) applies
      // a, then b.
      for (int k = 0; k < 4; ++k) sum += a[r * 4 + k] * b[k * 4 + c];
      out[r * 4 + c] = sum;
    }
  return out;
}

const Matrix16& TransformStore::Get(uint32_t state) const {
  // A function-local static, so the reference returned for unset transforms stays valid.
  static const Matrix16 identity = IdentityMatrix();
  auto found = m_Values.find(state);
  return found != m_Values.end() ? found->second : identity;
}

void TransformStore::Set(uint32_t state, const float* matrix) {
  Matrix16 m;
  // Reads exactly 16 floats from matrix.
  std::copy(matrix, matrix + 16, m.begin());
  m_Values[state] = m;
}

Viewport FullViewport(unsigned width, unsigned height) {
  Viewport viewport;
  viewport.width = width;
  // Only the size is set; the other fields keep Viewport's initializers.
  viewport.height = height;
  return viewport;
}

bool ViewportFits(const Viewport& viewport, unsigned targetWidth, unsigned targetHeight) {
  // 64-bit sums: x + width must not wrap past the check.
  return static_cast<uint64_t>(viewport.x) + viewport.width <= targetWidth &&
         static_cast<uint64_t>(viewport.y) + viewport.height <= targetHeight;
}

bool ClipToViewport(const Rect& rect, const Viewport& viewport, Rect& clipped) {
  // 64-bit so viewport.x + width cannot wrap. For rect (0,0,800,600) and a viewport at x 100, y
  // 50, 400 by 300, the result is (100,50,500,350).
  int64_t left = std::max<int64_t>(rect.x1, viewport.x);
  int64_t top = std::max<int64_t>(rect.y1, viewport.y);
  int64_t right = std::min<int64_t>(rect.x2, static_cast<int64_t>(viewport.x) + viewport.width);
  int64_t bottom = std::min<int64_t>(rect.y2, static_cast<int64_t>(viewport.y) + viewport.height);
  // An empty or inverted intersection leaves clipped untouched.
  if (left >= right || top >= bottom) return false;
  // Each kept edge lies between the rect's own int32 edges, so the cast back loses nothing.
  clipped.x1 = static_cast<int32_t>(left);
  clipped.y1 = static_cast<int32_t>(top);
  clipped.x2 = static_cast<int32_t>(right);
  clipped.y2 = static_cast<int32_t>(bottom);
  return true;
}

}  // namespace plat
