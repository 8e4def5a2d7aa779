/*
 * Turns the texture stage states, textures and texture factor the device is told into GL's
 * fixed-function texture units: each unit gets a GL_COMBINE environment, a texture (a 1x1 white
 * one where none is set) and a sampler object of its own. SetState, SetTexture and
 * SetTextureFactor only store values and set bits in three masks (units, factors, samplers). Sync
 * then sends only what those bits mark, and it compares against per-unit shadows of what GL holds,
 * so an unchanged value costs no call. Forget spoils the shadows so that everything is sent again.
 * RunningStages and FragmentAlpha read the same states to decide how many units a draw runs and
 * whether its fragment alpha is surely 0 or 1. Validate checks effect assignments against what
 * Source and MapOperation can express.
 */
#include "platform/gl/gl_stages.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "platform/device_state.h"
#include "platform/draw_skips.h"
#include "platform/gl/gl_device.h"
#include "platform/gl/gl_texture.h"
#include "platform/gl/gl_values.h"
// Last: it turns the GL entry points into counted calls.
#include "platform/gl/gl_counted.h"

namespace plat::gl {

namespace {

// One argument as a GL_COMBINE source and operand; false for arguments GL has no source for
// (specular, temp) and unknown flags.
bool Source(uint32_t arg, bool alphaChannel, GLenum& source, GLenum& operand) {
  // The low four bits pick the argument and the bits above them are modifier flags. Any flag other
  // than complement or alpha-replicate makes the argument one GL cannot take.
  const uint32_t flags = arg & ~0x0Fu;
  if (flags & ~static_cast<uint32_t>(fx::TA_COMPLEMENT | fx::TA_ALPHAREPLICATE)) return false;
  switch (arg & 0x0Fu) {
    case fx::TA_DIFFUSE: source = GL_PRIMARY_COLOR; break;
    case fx::TA_CURRENT: source = GL_PREVIOUS; break;
    case fx::TA_TEXTURE: source = GL_TEXTURE; break;
    case fx::TA_TFACTOR: source = GL_CONSTANT; break;
    default: return false;
  }
  const bool complement = (flags & fx::TA_COMPLEMENT) != 0;
  // An alpha channel only accepts alpha operands, so it gets SRC_ALPHA even without the replicate
  // flag. For example, TA_TEXTURE | TA_COMPLEMENT on a colour channel gives GL_TEXTURE with
  // GL_ONE_MINUS_SRC_COLOR, and on an alpha channel GL_TEXTURE with GL_ONE_MINUS_SRC_ALPHA.
  if (alphaChannel || (flags & fx::TA_ALPHAREPLICATE))
    operand = complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
  else
    operand = complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
  return true;
}

// One channel of a stage as GL_COMBINE wants it.
struct Combine {
  // The defaults replace with the previous value, which hands on what the stage gets; ApplyUnit
  // relies on this when an operation cannot be mapped.
  GLenum mode = GL_REPLACE;
  GLenum source[3] = {GL_PREVIOUS, GL_PREVIOUS, GL_PREVIOUS};
  GLenum operand[3] = {GL_SRC_COLOR, GL_SRC_COLOR, GL_SRC_COLOR};
  float scale = 1.0f;
};

// The operation with its arguments (arg[0..2] = Arg0, Arg1, Arg2); false for operations and
// arguments GL_COMBINE cannot do.
bool MapOperation(uint32_t op, const uint32_t arg[3], bool alphaChannel, Combine& out) {
  // Every operand starts as the plain one for its channel, and every source not named through uses
  // below stays GL_PREVIOUS.
  const GLenum passOperand = alphaChannel ? GL_SRC_ALPHA : GL_SRC_COLOR;
  out = Combine();
  for (GLenum& operand : out.operand) operand = passOperand;
  // Sources in GL's order, as argument numbers.
  int uses[3] = {-1, -1, -1};
  // Non-zero only for the four BLEND*ALPHA operations, which share one GL_INTERPOLATE set-up after
  // the switch.
  GLenum blendSource = 0;
  switch (op) {
    case fx::TOP_DISABLE:
      return alphaChannel;  // alpha passes the current alpha on; a disabled colour stage ends the chain
    case fx::TOP_SELECTARG1: out.mode = GL_REPLACE; uses[0] = 1; break;
    case fx::TOP_SELECTARG2: out.mode = GL_REPLACE; uses[0] = 2; break;
    case fx::TOP_MODULATE:
    case fx::TOP_MODULATE2X:
    case fx::TOP_MODULATE4X:
      out.mode = GL_MODULATE;
      // For example, MODULATE4X becomes GL_MODULATE with scale 4, which ApplyUnit sends as
      // GL_RGB_SCALE or GL_ALPHA_SCALE.
      out.scale = op == fx::TOP_MODULATE ? 1.0f : op == fx::TOP_MODULATE2X ? 2.0f : 4.0f;
      uses[0] = 1;
      uses[1] = 2;
      break;
    case fx::TOP_ADD: out.mode = GL_ADD; uses[0] = 1; uses[1] = 2; break;
    case fx::TOP_ADDSIGNED:
    case fx::TOP_ADDSIGNED2X:
      out.mode = GL_ADD_SIGNED;
      out.scale = op == fx::TOP_ADDSIGNED ? 1.0f : 2.0f;
      uses[0] = 1;
      uses[1] = 2;
      break;
    case fx::TOP_SUBTRACT: out.mode = GL_SUBTRACT; uses[0] = 1; uses[1] = 2; break;
    case fx::TOP_BLENDDIFFUSEALPHA: blendSource = GL_PRIMARY_COLOR; break;
    case fx::TOP_BLENDTEXTUREALPHA: blendSource = GL_TEXTURE; break;
    case fx::TOP_BLENDFACTORALPHA: blendSource = GL_CONSTANT; break;
    case fx::TOP_BLENDCURRENTALPHA: blendSource = GL_PREVIOUS; break;
    case fx::TOP_DOTPRODUCT3:
      // GL_DOT3_RGBA is only a colour combine mode, so an alpha channel cannot take it.
      if (alphaChannel) return false;
      out.mode = GL_DOT3_RGBA;  // the result goes to every channel, alpha too
      uses[0] = 1;
      uses[1] = 2;
      break;
    case fx::TOP_LERP:  // arg0 x arg1 + (1 - arg0) x arg2
      out.mode = GL_INTERPOLATE;
      uses[0] = 1;
      uses[1] = 2;
      // GL_INTERPOLATE computes source0 x source2 + source1 x (1 - source2). Arg1 and Arg2
      // therefore go to sources 0 and 1, and Arg0, the weight, goes to source 2.
      uses[2] = 0;
      break;
    default: return false;
  }
  if (blendSource) {  // arg1 x alpha + arg2 x (1 - alpha)
    out.mode = GL_INTERPOLATE;
    uses[0] = 1;
    uses[1] = 2;
    // Source 2 is a fixed alpha rather than an argument, so uses[2] stays -1 and the loop below
    // leaves it alone. Its operand is SRC_ALPHA even on the colour channel.
    out.source[2] = blendSource;
    out.operand[2] = GL_SRC_ALPHA;
  }
  // A single argument with no GL source fails the whole operation, and the callers then treat the
  // stage as handing on what it gets.
  for (int i = 0; i < 3; ++i)
    if (uses[i] >= 0 && !Source(arg[uses[i]], alphaChannel, out.source[i], out.operand[i])) return false;
  return true;
}

// This is a range check, so every value from WRAP to MIRRORONCE counts as valid.
bool ValidAddress(uint32_t value) { return value >= fx::TADDRESS_WRAP && value <= fx::TADDRESS_MIRRORONCE; }

GLint Address(uint32_t value) {
  switch (value) {
    case fx::TADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case fx::TADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case fx::TADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case fx::TADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
    // WRAP and any value not listed here repeat.
    default: return GL_REPEAT;
  }
}

bool ValidFilter(uint32_t value) {
  // TEXF_NONE is not accepted here; Validate allows it only as a mip filter.
  return value == fx::TEXF_POINT || value == fx::TEXF_LINEAR || value == fx::TEXF_ANISOTROPIC;
}

}  // namespace

// The direct-state-access entry points, looked up through the context (the GL library a build
// links may not export them); all or none.
struct DirectCalls {
  PFNGLBINDMULTITEXTUREEXTPROC bind = nullptr;
  PFNGLENABLEINDEXEDEXTPROC enable = nullptr;
  PFNGLDISABLEINDEXEDEXTPROC disable = nullptr;
  PFNGLMULTITEXENVIEXTPROC envi = nullptr;
  PFNGLMULTITEXENVFEXTPROC envf = nullptr;
  PFNGLMULTITEXENVFVEXTPROC envfv = nullptr;

  // Returns true only when the extension is listed and all six entry points resolve. The && chain
  // stops at the first missing one, and the constructor then drops the object, so m_pDirect is
  // either complete or null.
  bool Load() {
    if (!HasGlExtension("GL_EXT_direct_state_access")) return false;
    auto get = [](auto& entry, const char* name) {
      // Converts SDL's untyped pointer to the exact function-pointer type of the field being
      // filled.
      entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(SDL_GL_GetProcAddress(name));
      return entry != nullptr;
    };
    return get(bind, "glBindMultiTextureEXT") && get(enable, "glEnableIndexedEXT") &&
           get(disable, "glDisableIndexedEXT") && get(envi, "glMultiTexEnviEXT") && get(envf, "glMultiTexEnvfEXT") &&
           get(envfv, "glMultiTexEnvfvEXT");
  }
};

GlTextureStages::GlTextureStages(std::shared_ptr<GlCore> core) : m_pCore(std::move(core)) {
  m_pCore->MakeCurrent();
  GLint units = 0;
  glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
  // The count is clamped to 1..MAX_TEXTURE_STAGES so that every per-unit array and every bit mask
  // of m_nUnits bits fits.
  m_nUnits = static_cast<unsigned>(std::clamp<GLint>(units, 1, static_cast<GLint>(MAX_TEXTURE_STAGES)));
  // There is one sampler per unit, bound to it in Reset. Filters and addressing are set on these
  // samplers and never on the textures.
  glGenSamplers(static_cast<GLsizei>(m_nUnits), m_Samplers);
  auto direct = std::make_unique<DirectCalls>();
  if (direct->Load()) m_pDirect = std::move(direct);
  // Without either extension the limit is not queried, and ApplySampler sends anisotropy only when
  // the limit is at least 1.
  if (HasGlExtension("GL_EXT_texture_filter_anisotropic") || HasGlExtension("GL_ARB_texture_filter_anisotropic"))
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &m_fMaxAnisotropy);

  const uint32_t white = 0xFFFFFFFFu;
  for (uint32_t stage = 0; stage < MAX_TEXTURE_STAGES; ++stage)
    for (uint32_t state = 0; state < kStateCount; ++state) m_States[stage][state] = DefaultTextureStageState(stage, state);
  // Runs after the defaults are stored, so every unit, factor and sampler is dirty and the first
  // Sync sends them all.
  Forget();

  // This is the white texture that running units sample when no texture is set. FragmentAlpha
  // counts it as alpha One.
  glGenTextures(1, &m_nWhite);
  ScopedTextureBinding bind(m_nWhite);
  // A single level with MAX_LEVEL 0 is complete without mipmaps.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // Plain unpack settings make GL read the one pixel straight from the local word.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);
}

GlTextureStages::~GlTextureStages() {
  m_pCore->MakeCurrent();
  // Textures and samplers are unbound from every unit before they are deleted, and unit 0 is left
  // selected, as the rest of the code expects.
  for (unsigned unit = 0; unit < m_nUnits; ++unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindSampler(unit, 0);
  }
  glActiveTexture(GL_TEXTURE0);
  glDeleteSamplers(static_cast<GLsizei>(m_nUnits), m_Samplers);
  glDeleteTextures(1, &m_nWhite);
}

namespace {

// What one unit is sent. With direct state access each call names its unit; without it the unit
// is selected only when something is to be sent to it, and unit 0 again afterwards.
class UnitCalls {
 public:
  // `direct` null: through the selected unit.
  UnitCalls(uint32_t unit, const DirectCalls* direct) : m_nUnit(unit), m_pDirect(direct) {}
  // Unit 0 is restored only when Select moved away from it, so direct calls and unit 0 cost
  // nothing here.
  ~UnitCalls() {
    if (m_bSelected) glActiveTexture(GL_TEXTURE0);
  }
  UnitCalls(const UnitCalls&) = delete;
  UnitCalls& operator=(const UnitCalls&) = delete;

  void Bind(GLuint name) {
    if (m_pDirect) return QUENLOR_COUNTED(m_pDirect->bind(GL_TEXTURE0 + m_nUnit, GL_TEXTURE_2D, name));
    Select();
    glBindTexture(GL_TEXTURE_2D, name);
  }
  // The direct enable and disable calls take the unit index itself, not GL_TEXTURE0 + unit.
  void Enable(bool on) {
    if (m_pDirect) {
      if (on)
        QUENLOR_COUNTED(m_pDirect->enable(GL_TEXTURE_2D, m_nUnit));
      else
        QUENLOR_COUNTED(m_pDirect->disable(GL_TEXTURE_2D, m_nUnit));
      return;
    }
    Select();
    if (on)
      glEnable(GL_TEXTURE_2D);
    else
      glDisable(GL_TEXTURE_2D);
  }
  void Env(GLenum name, GLint value) {
    if (m_pDirect) return QUENLOR_COUNTED(m_pDirect->envi(GL_TEXTURE0 + m_nUnit, GL_TEXTURE_ENV, name, value));
    Select();
    glTexEnvi(GL_TEXTURE_ENV, name, value);
  }
  void Env(GLenum name, GLfloat value) {
    if (m_pDirect) return QUENLOR_COUNTED(m_pDirect->envf(GL_TEXTURE0 + m_nUnit, GL_TEXTURE_ENV, name, value));
    Select();
    glTexEnvf(GL_TEXTURE_ENV, name, value);
  }
  void Env(GLenum name, const GLfloat* values) {
    if (m_pDirect) return QUENLOR_COUNTED(m_pDirect->envfv(GL_TEXTURE0 + m_nUnit, GL_TEXTURE_ENV, name, values));
    Select();
    glTexEnvfv(GL_TEXTURE_ENV, name, values);
  }

 private:
  void Select() {
    // Unit 0 is the one left selected between calls, so it never needs selecting.
    if (m_bSelected || m_nUnit == 0) return;
    glActiveTexture(GL_TEXTURE0 + m_nUnit);
    m_bSelected = true;
  }

  uint32_t m_nUnit;
  const DirectCalls* m_pDirect;
  bool m_bSelected = false;
};

// The comparison is exact: a shadow matches only the very value GL was sent.
bool SameFloats(const float* a, const float* b, int count) {
  for (int i = 0; i < count; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace

uint32_t GlTextureStages::State(uint32_t stage, uint32_t state) const {
  // States below kStateCount live in the fixed table. Others come from the map, or from the
  // default when they were never set.
  if (state < kStateCount) return m_States[stage][state];
  auto found = m_OtherStates.find({stage, state});
  return found != m_OtherStates.end() ? found->second : DefaultTextureStageState(stage, state);
}

void GlTextureStages::Forget() {
  // Marks every shadow as unknown with values that ApplyUnit and ApplySampler do not produce, so
  // their next comparisons fail and every value is sent again.
  for (UnitShadow& unit : m_Units) {
    for (int& value : unit.env) value = -1;
    for (float& value : unit.scale) value = -1.0f;
    for (float& value : unit.colour) value = -1.0f;
    unit.texture = ~0u;
    unit.enabled = -1;
  }
  for (SamplerShadow& sampler : m_SamplerShadow) {
    for (int& value : sampler.integer) value = -1;
    for (float& value : sampler.border) value = -1.0f;
    sampler.lodBias = sampler.minLod = sampler.anisotropy = -1.0e30f;
  }
  // For example, 4 units give 0b1111; bits for stages past m_nUnits stay clear.
  const uint32_t all = (1u << m_nUnits) - 1;
  m_nDirtyUnits = m_nDirtyFactors = m_nDirtySamplers = all;
}

unsigned GlTextureStages::RunningStages() const {
  // Counts from stage 0 up to the first stage whose colour operation is DISABLE. For example,
  // stages 0 and 1 modulating and stage 2 disabled give 2, or 1 when skipping is on and stage 1
  // hands on what it gets.
  unsigned running = 0;
  while (running < m_nUnits && m_States[running][fx::TSS_COLOROP] != fx::TOP_DISABLE) ++running;
  // Last stages that hand on what they get change no pixel, and every running unit samples a
  // texture (the white one where none is set): GL runs without them. The sprites' second stage
  // (alpha times the factor) is one while the factor's alpha is 1.
  if (m_bSkipPassing)
    while (running > 0 && PassesOn(running - 1)) --running;
  return running;
}

bool GlTextureStages::PassesOn(uint32_t stage) const {
  // Only a stage that writes to current can be dropped. Both its colour and its alpha must hand on
  // what they get.
  if (State(stage, fx::TSS_RESULTARG) != fx::TA_CURRENT) return false;
  auto one = [&](uint32_t arg, bool alpha) {
    // For alpha, the factor counts as 1 when its alpha is 1. For colour, all four of its channels
    // must be 1.
    return arg == fx::TA_TFACTOR && m_Factor[3] == 1.0f && (alpha || (m_Factor[0] == 1.0f && m_Factor[1] == 1.0f &&
                                                                       m_Factor[2] == 1.0f));
  };
  auto passes = [&](uint32_t op, uint32_t arg1, uint32_t arg2, bool alpha) {
    switch (op) {
      case fx::TOP_SELECTARG1: return arg1 == fx::TA_CURRENT;
      case fx::TOP_SELECTARG2: return arg2 == fx::TA_CURRENT;
      case fx::TOP_MODULATE:
        return (arg1 == fx::TA_CURRENT && one(arg2, alpha)) || (arg2 == fx::TA_CURRENT && one(arg1, alpha));
      case fx::TOP_DISABLE: return alpha;  // the alpha passes on
      default: return false;
    }
  };
  return passes(State(stage, fx::TSS_COLOROP), State(stage, fx::TSS_COLORARG1), State(stage, fx::TSS_COLORARG2),
                false) &&
         passes(State(stage, fx::TSS_ALPHAOP), State(stage, fx::TSS_ALPHAARG1), State(stage, fx::TSS_ALPHAARG2), true);
}

// Follows the alpha through the running stages as One, Zero or Unknown. OutcomeOfBlending uses the
// result to draw opaque, skip the draw or blend.
GlTextureStages::KnownAlpha GlTextureStages::FragmentAlpha(KnownAlpha diffuse) const {
  using K = KnownAlpha;
  K current = diffuse;  // stage 0's current is the diffuse colour
  const unsigned running = RunningStages();
  for (unsigned stage = 0; stage < running; ++stage) {
    auto known = [&](uint32_t arg) {
      // Replicating alpha into alpha changes nothing; complements are not followed.
      switch (arg & ~static_cast<uint32_t>(fx::TA_ALPHAREPLICATE)) {
        case fx::TA_DIFFUSE: return diffuse;
        case fx::TA_CURRENT: return current;
        // Only an exact 1 or 0 is known; any other factor alpha is Unknown.
        case fx::TA_TFACTOR: return m_Factor[3] == 1.0f ? K::One : m_Factor[3] == 0.0f ? K::Zero : K::Unknown;
        case fx::TA_TEXTURE: {
          // No texture samples opaque white; a border of another alpha may show at the edges.
          const auto* texture = static_cast<const GlTexture*>(m_Textures[stage].get());
          const bool border = State(stage, fx::TSS_ADDRESSU) == fx::TADDRESS_BORDER ||
                              State(stage, fx::TSS_ADDRESSV) == fx::TADDRESS_BORDER;
          // A missing texture means the white one. A border counts only when its colour's top
          // byte, the alpha of the ARGB word, is full.
          const bool opaque =
              !texture || (texture->IsOpaque() && (!border || (State(stage, fx::TSS_BORDERCOLOR) >> 24) == 0xFF));
          return opaque ? K::One : K::Unknown;
        }
        default: return K::Unknown;
      }
    };
    const uint32_t op = State(stage, fx::TSS_ALPHAOP);
    const uint32_t arg1 = State(stage, fx::TSS_ALPHAARG1), arg2 = State(stage, fx::TSS_ALPHAARG2);
    switch (op) {
      case fx::TOP_DISABLE: break;
      case fx::TOP_SELECTARG1: current = known(arg1); break;
      case fx::TOP_SELECTARG2: current = known(arg2); break;
      case fx::TOP_MODULATE:
      case fx::TOP_MODULATE2X:
      case fx::TOP_MODULATE4X: {
        const K a = known(arg1), b = known(arg2);
        // Zero times anything is zero, and 1 x 1 scaled by 2 or 4 still clamps to 1.
        current = a == K::Zero || b == K::Zero ? K::Zero : a == K::One && b == K::One ? K::One : K::Unknown;
        break;
      }
      case fx::TOP_ADD: {  // clamped at 1
        const K a = known(arg1), b = known(arg2);
        // A sum that contains a 1 clamps to 1; only 0 + 0 stays 0.
        current = a == K::One || b == K::One ? K::One : a == K::Zero && b == K::Zero ? K::Zero : K::Unknown;
        break;
      }
      default: {
        // What GL cannot do passes the current alpha on (ApplyUnit); anything else is not followed.
        const uint32_t args[3] = {State(stage, fx::TSS_ALPHAARG0), arg1, arg2};
        Combine combine;
        // For example, SUBTRACT maps, so its alpha becomes Unknown. DOTPRODUCT3 does not map for
        // alpha, so the current alpha stays as it was.
        if (MapOperation(op, args, true, combine)) current = K::Unknown;
        break;
      }
    }
  }
  return current;
}

DeviceResult GlTextureStages::SetTexture(uint32_t stage, const std::shared_ptr<ITexture>& texture) {
  if (stage >= MAX_TEXTURE_STAGES) return DEVERR_INVALIDCALL;
  if (texture) {
    auto glTexture = dynamic_cast<GlTexture*>(texture.get());
    if (!glTexture || glTexture->GetCore() != m_pCore.get()) return DEVERR_INVALIDCALL;
    glTexture->SendUnsentLevels();  // what a draw samples must be there
  }
  m_Textures[stage] = texture;
  // Stages at or past m_nUnits have no GL unit; their textures are only stored.
  if (stage < m_nUnits) m_nDirtyUnits |= 1u << stage;
  return DEV_OK;
}

DeviceResult GlTextureStages::GetTexture(uint32_t stage, std::shared_ptr<ITexture>& texture) const {
  if (stage >= MAX_TEXTURE_STAGES) return DEVERR_INVALIDCALL;
  texture = m_Textures[stage];
  return DEV_OK;
}

DeviceResult GlTextureStages::SetState(uint32_t stage, uint32_t state, uint32_t value) {
  if (stage >= MAX_TEXTURE_STAGES) return DEVERR_INVALIDCALL;
  if (state < kStateCount) {
    if (m_States[stage][state] == value) return DEV_OK;  // GL holds it already
    m_States[stage][state] = value;
  } else {
    // Map states are stored even when unchanged and never mark a unit dirty below.
    m_OtherStates[{stage, state}] = value;
  }
  // Values for stages past the GL units are kept for GetState only.
  if (stage >= m_nUnits) return DEV_OK;
  switch (state) {
    case fx::TSS_COLOROP:
      // May start or end the chain of running stages: any unit may join or leave it.
      m_nDirtyUnits = (1u << m_nUnits) - 1;
      break;
    case fx::TSS_COLORARG0:
    case fx::TSS_COLORARG1:
    case fx::TSS_COLORARG2:
    case fx::TSS_ALPHAOP:
    case fx::TSS_ALPHAARG0:
    case fx::TSS_ALPHAARG1:
    case fx::TSS_ALPHAARG2:
    case fx::TSS_RESULTARG:
      // May make the stage hand on what it gets, or stop doing so: the chain may change length.
      m_nDirtyUnits = (1u << m_nUnits) - 1;
      break;
    case fx::TSS_ADDRESSU:
    case fx::TSS_ADDRESSV:
    case fx::TSS_ADDRESSW:
    case fx::TSS_BORDERCOLOR:
    case fx::TSS_MAGFILTER:
    case fx::TSS_MINFILTER:
    case fx::TSS_MIPFILTER:
    case fx::TSS_MIPMAPLODBIAS:
    case fx::TSS_MAXMIPLEVEL:
    case fx::TSS_MAXANISOTROPY:
      // Only this stage's sampler needs resending; its environment is untouched.
      m_nDirtySamplers |= 1u << stage;
      break;
    default:
      break;  // kept: texture coordinates come with the drawing code
  }
  return DEV_OK;
}

DeviceResult GlTextureStages::GetState(uint32_t stage, uint32_t state, uint32_t& value) const {
  if (stage >= MAX_TEXTURE_STAGES) return DEVERR_INVALIDCALL;
  value = State(stage, state);
  return DEV_OK;
}

void GlTextureStages::SetTextureFactor(uint32_t argb) {
  float factor[4];
  ArgbToFloats(argb, factor);
  // An unchanged factor marks nothing.
  if (SameFloats(factor, m_Factor, 4)) return;
  // A factor of 1 (or not) may let a stage that multiplies by it hand on what it gets.
  for (int i = 0; i < 4; ++i)
    if ((factor[i] == 1.0f) != (m_Factor[i] == 1.0f)) m_nDirtyUnits = (1u << m_nUnits) - 1;
  std::copy(factor, factor + 4, m_Factor);
  // Each unit's GL_TEXTURE_ENV_COLOR holds its own copy, so every unit is marked; Sync sends it
  // only where it is read.
  m_nDirtyFactors = (1u << m_nUnits) - 1;
}

void GlTextureStages::Reset() {
  for (uint32_t stage = 0; stage < MAX_TEXTURE_STAGES; ++stage)
    for (uint32_t state = 0; state < kStateCount; ++state) m_States[stage][state] = DefaultTextureStageState(stage, state);
  // Reset leaves only the default states: every map state is dropped, along with every texture.
  m_OtherStates.clear();
  for (std::shared_ptr<ITexture>& texture : m_Textures) texture.reset();
  // GL may hold anything now.
  Forget();
  m_pCore->MakeCurrent();
  glActiveTexture(GL_TEXTURE0);
  // Rebinds each unit's sampler, since GL may no longer hold it there.
  for (unsigned unit = 0; unit < m_nUnits; ++unit) glBindSampler(unit, m_Samplers[unit]);
  // everything makes Sync send every unit, including those outside the chain.
  Sync(true);
}

void GlTextureStages::Sync(bool everything) {
  // Whether stages that hand on what they get are trimmed changes the running count, so every unit
  // is rechecked.
  if (m_bSkipPassing != DrawSkipsOn()) {
    m_bSkipPassing = DrawSkipsOn();
    m_nDirtyUnits = (1u << m_nUnits) - 1;
  }
  // With nothing marked, a draw costs no GL call here.
  if (!(m_nDirtyUnits | m_nDirtyFactors | m_nDirtySamplers)) return;
  m_pCore->MakeCurrent();
  const unsigned running = RunningStages();
  // A draw reads the running units; the others only need to be off.
  const uint32_t read = everything ? (1u << m_nUnits) - 1 : (1u << running) - 1;
  for (uint32_t units = m_nDirtyUnits; units;) {
    const uint32_t unit = static_cast<uint32_t>(__builtin_ctz(units));
    units &= units - 1;
    if (read & (1u << unit)) {
      ApplyUnit(unit, unit < running);
      m_nDirtyUnits &= ~(1u << unit);
    } else if (m_Units[unit].enabled != 0) {
      UnitCalls(unit, m_pDirect.get()).Enable(false);
      m_Units[unit].enabled = 0;
    }
  }
  for (uint32_t units = m_nDirtyFactors & read; units;) {
    const uint32_t unit = static_cast<uint32_t>(__builtin_ctz(units));
    units &= units - 1;
    // A draw sends the factor only where an environment reads it.
    if (!everything && !ReadsConstant(unit)) continue;
    ApplyFactor(unit);
    m_nDirtyFactors &= ~(1u << unit);
  }
  for (uint32_t units = m_nDirtySamplers & read; units;) {
    const uint32_t unit = static_cast<uint32_t>(__builtin_ctz(units));
    units &= units - 1;
    ApplySampler(unit);
    m_nDirtySamplers &= ~(1u << unit);
  }
}

bool GlTextureStages::ReadsConstant(uint32_t stage) const {
  const UnitShadow& shadow = m_Units[stage];
  // Only a running unit has an environment that matches its shadow, because ApplyUnit returns
  // before the environment when the unit is off.
  if (shadow.enabled != 1) return false;
  // Sources 0, 1 and 2 of colour and alpha: env[3], env[5], env[7], env[9], env[11], env[13].
  for (int i = 3; i < kEnvValues; i += 2)
    if (shadow.env[i] == GL_CONSTANT) return true;
  return false;
}

void GlTextureStages::ApplyFactor(uint32_t stage) {
  UnitShadow& shadow = m_Units[stage];
  if (SameFloats(shadow.colour, m_Factor, 4)) return;
  UnitCalls(stage, m_pDirect.get()).Env(GL_TEXTURE_ENV_COLOR, m_Factor);
  std::copy(m_Factor, m_Factor + 4, shadow.colour);
}

void GlTextureStages::ApplyUnit(uint32_t stage, bool running) {
  UnitShadow& shadow = m_Units[stage];
  UnitCalls unit(stage, m_pDirect.get());
  auto texture = static_cast<const GlTexture*>(m_Textures[stage].get());
  // A unit with no texture binds the white one, which keeps a running unit sampling opaque white.
  const unsigned name = texture ? texture->GetName() : m_nWhite;
  if (shadow.texture != name) {
    unit.Bind(name);
    shadow.texture = name;
  }
  m_Bound[stage] = m_Textures[stage];
  // A non-running unit is bound but disabled; Sync with everything set reaches here for such
  // units.
  const int enabled = running ? 1 : 0;
  if (shadow.enabled != enabled) {
    unit.Enable(enabled != 0);
    shadow.enabled = enabled;
  }
  // A unit out of the chain is read by nothing: its environment waits until it joins.
  if (!enabled) return;

  const uint32_t colourArgs[3] = {State(stage, fx::TSS_COLORARG0), State(stage, fx::TSS_COLORARG1),
                                  State(stage, fx::TSS_COLORARG2)};
  const uint32_t alphaArgs[3] = {State(stage, fx::TSS_ALPHAARG0), State(stage, fx::TSS_ALPHAARG1),
                                 State(stage, fx::TSS_ALPHAARG2)};
  // What GL cannot do passes the current value on.
  Combine colour, alpha;
  // The default Combine hands on the previous colour.
  if (!MapOperation(State(stage, fx::TSS_COLOROP), colourArgs, false, colour)) colour = Combine();
  // The default operands are colour ones, which GL_COMBINE_ALPHA does not accept, so they become
  // SRC_ALPHA.
  if (!MapOperation(State(stage, fx::TSS_ALPHAOP), alphaArgs, true, alpha)) {
    alpha = Combine();
    for (GLenum& operand : alpha.operand) operand = GL_SRC_ALPHA;
  }
  static const GLenum kNames[kEnvValues] = {
      GL_TEXTURE_ENV_MODE, GL_COMBINE_RGB,    GL_COMBINE_ALPHA,  GL_SRC0_RGB,       GL_OPERAND0_RGB,
      GL_SRC0_ALPHA,       GL_OPERAND0_ALPHA, GL_SRC1_RGB,       GL_OPERAND1_RGB,   GL_SRC1_ALPHA,
      GL_OPERAND1_ALPHA,   GL_SRC2_RGB,       GL_OPERAND2_RGB,   GL_SRC2_ALPHA,     GL_OPERAND2_ALPHA};
  // The order follows kNames. ReadsConstant depends on the sources sitting at the odd indexes 3 to
  // 13.
  const GLint values[kEnvValues] = {
      GL_COMBINE,
      static_cast<GLint>(colour.mode),
      static_cast<GLint>(alpha.mode),
      static_cast<GLint>(colour.source[0]),
      static_cast<GLint>(colour.operand[0]),
      static_cast<GLint>(alpha.source[0]),
      static_cast<GLint>(alpha.operand[0]),
      static_cast<GLint>(colour.source[1]),
      static_cast<GLint>(colour.operand[1]),
      static_cast<GLint>(alpha.source[1]),
      static_cast<GLint>(alpha.operand[1]),
      static_cast<GLint>(colour.source[2]),
      static_cast<GLint>(colour.operand[2]),
      static_cast<GLint>(alpha.source[2]),
      static_cast<GLint>(alpha.operand[2])};
  // Only entries that differ from the shadow are sent.
  for (int i = 0; i < kEnvValues; ++i) {
    if (shadow.env[i] == values[i]) continue;
    unit.Env(kNames[i], values[i]);
    shadow.env[i] = values[i];
  }
  if (shadow.scale[0] != colour.scale) {
    unit.Env(GL_RGB_SCALE, colour.scale);
    shadow.scale[0] = colour.scale;
  }
  if (shadow.scale[1] != alpha.scale) {
    unit.Env(GL_ALPHA_SCALE, alpha.scale);
    shadow.scale[1] = alpha.scale;
  }
}

void GlTextureStages::ApplySampler(uint32_t stage) {
  const GLuint sampler = m_Samplers[stage];
  SamplerShadow& shadow = m_SamplerShadow[stage];
  const uint32_t minFilter = State(stage, fx::TSS_MINFILTER);
  const uint32_t magFilter = State(stage, fx::TSS_MAGFILTER);
  const uint32_t mipFilter = State(stage, fx::TSS_MIPFILTER);
  // An anisotropic minification filter counts as linear here.
  const bool linear = minFilter == fx::TEXF_LINEAR || minFilter == fx::TEXF_ANISOTROPIC;
  GLint min = linear ? GL_LINEAR : GL_NEAREST;
  // For example, MIN LINEAR with MIP POINT gives GL_LINEAR_MIPMAP_NEAREST. MIP NONE matches
  // neither test and leaves GL_LINEAR, so no mipmaps are used.
  if (mipFilter == fx::TEXF_POINT) min = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  if (mipFilter == fx::TEXF_LINEAR || mipFilter == fx::TEXF_ANISOTROPIC)
    min = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  static const GLenum kIntegerNames[5] = {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER, GL_TEXTURE_WRAP_S,
                                          GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R};
  const GLint integers[5] = {min, magFilter == fx::TEXF_POINT ? GL_NEAREST : GL_LINEAR,
                             Address(State(stage, fx::TSS_ADDRESSU)), Address(State(stage, fx::TSS_ADDRESSV)),
                             Address(State(stage, fx::TSS_ADDRESSW))};
  for (int i = 0; i < 5; ++i) {
    if (shadow.integer[i] == integers[i]) continue;
    glSamplerParameteri(sampler, kIntegerNames[i], integers[i]);
    shadow.integer[i] = integers[i];
  }
  float border[4];
  ArgbToFloats(State(stage, fx::TSS_BORDERCOLOR), border);
  if (!SameFloats(shadow.border, border, 4)) {
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
    std::copy(border, border + 4, shadow.border);
  }
  // The DWORD carries the bias as the bits of a float.
  const float lodBias = FloatFromBits(State(stage, fx::TSS_MIPMAPLODBIAS));
  if (!(shadow.lodBias == lodBias)) {  // a NaN bias is sent every time, as GL decides what it means
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, lodBias);
    shadow.lodBias = lodBias;
  }
  // The most detailed level the stage may use; 0 leaves GL's own bound.
  const uint32_t maxMipLevel = State(stage, fx::TSS_MAXMIPLEVEL);
  // MAXMIPLEVEL n makes n the lowest level of detail GL may pick, so finer levels are not used. 0
  // sends -1000, which is GL's own default.
  const float minLod = maxMipLevel ? static_cast<float>(maxMipLevel) : -1000.0f;
  if (shadow.minLod != minLod) {
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, minLod);
    shadow.minLod = minLod;
  }
  if (m_fMaxAnisotropy >= 1.0f) {
    const bool anisotropic = minFilter == fx::TEXF_ANISOTROPIC || magFilter == fx::TEXF_ANISOTROPIC;
    // Anisotropy is at least 1 and at most the device limit; for example, a stage value of 16 with
    // a limit of 8 sends 8. Other filters send 1.
    const float amount = anisotropic ? static_cast<float>(std::max<uint32_t>(State(stage, fx::TSS_MAXANISOTROPY), 1))
                                     : 1.0f;
    const float anisotropy = std::min(amount, m_fMaxAnisotropy);
    if (shadow.anisotropy != anisotropy) {
      glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
      shadow.anisotropy = anisotropy;
    }
  }
}

bool GlTextureStages::Validate(const fx::StateAssignment& state) const {
  // Setting a texture only needs a unit that exists.
  if (state.kind == fx::StateKind::Texture) return state.index < m_nUnits;
  if (state.kind != fx::StateKind::TextureStage || state.index >= m_nUnits) return false;
  // A parameter's value shows only when the effect is applied, so such assignments pass here.
  const bool reference = state.value.kind == fx::Value::Kind::ParamRef;  // its value shows only when applied
  const uint32_t value = state.value.dword;
  switch (state.number) {
    case fx::TSS_COLOROP:
    case fx::TSS_ALPHAOP: {
      if (reference) return true;
      // The operation alone: every argument it names is checked where it is assigned.
      const uint32_t args[3] = {fx::TA_CURRENT, fx::TA_CURRENT, fx::TA_CURRENT};
      Combine combine;
      // DISABLE is accepted for colour too, although MapOperation refuses it there, because
      // RunningStages ends the chain at that stage.
      return value == fx::TOP_DISABLE || MapOperation(value, args, state.number == fx::TSS_ALPHAOP, combine);
    }
    case fx::TSS_COLORARG0:
    case fx::TSS_COLORARG1:
    case fx::TSS_COLORARG2:
    case fx::TSS_ALPHAARG0:
    case fx::TSS_ALPHAARG1:
    case fx::TSS_ALPHAARG2: {
      GLenum source, operand;
      // The argument is checked with colour operands; whether it maps does not depend on the
      // channel.
      return reference || Source(value, false, source, operand);
    }
    case fx::TSS_RESULTARG: return reference || value == fx::TA_CURRENT;
    case fx::TSS_TEXCOORDINDEX: return reference || value < m_nUnits;
    case fx::TSS_ADDRESSU:
    case fx::TSS_ADDRESSV:
    case fx::TSS_ADDRESSW: return reference || ValidAddress(value);
    case fx::TSS_MAGFILTER:
    case fx::TSS_MINFILTER: return reference || ValidFilter(value);
    // NONE is allowed for the mip filter. ANISOTROPIC is not, even though ApplySampler would treat
    // it as linear.
    case fx::TSS_MIPFILTER: return reference || value == fx::TEXF_NONE || value == fx::TEXF_POINT || value == fx::TEXF_LINEAR;
    case fx::TSS_BORDERCOLOR:
    case fx::TSS_MIPMAPLODBIAS:
    case fx::TSS_MAXMIPLEVEL:
    // Any value is taken; ApplySampler converts or clamps these.
    case fx::TSS_MAXANISOTROPY: return true;
    case fx::TSS_TEXTURETRANSFORMFLAGS: return reference || value == 0;  // no texture transforms here
    // Any other stage state is refused.
    default: return false;
  }
}

}  // namespace plat::gl
