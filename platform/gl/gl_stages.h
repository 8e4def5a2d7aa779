// The texture stages on fixed-function GL. Stage i is texture unit i: its environment is
// GL_COMBINE built from the stage's colour and alpha operations and arguments, its constant
// colour is the texture factor, and a sampler object bound to it holds the stage's filters and
// addressing (GL keeps those per texture, the stages per unit).
//
// As on the device the engine was written for, the stages run up to the first whose colour
// operation is Disable. A running stage without a texture samples opaque white, so texture x
// diffuse gives the diffuse colour alone.
//
// Setters only note what changed; Sync sends it. GL is sent only what differs from what it
// holds: every unit's enable, texture, environment and constant colour and every sampler's
// parameters are shadowed here. A sync for a draw sends what the draw reads (the running
// units, and the factor only to units whose environment reads it); a full sync sends the rest
// too, so that afterwards every unit holds what the stages were told. Forget() drops the
// shadow when GL may have changed behind it; the active unit is unit 0 between calls. Where GL
// has direct state access a unit's calls name the unit, so no glActiveTexture goes between them.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "platform/fx_format.h"
#include "platform/graphics.h"

namespace plat::gl {

class GlCore;
struct DirectCalls;

class GlTextureStages {
 public:
  // Makes the core's context current and the units' samplers; call Reset before use.
  explicit GlTextureStages(std::shared_ptr<GlCore> core);
  ~GlTextureStages();
  GlTextureStages(const GlTextureStages&) = delete;
  GlTextureStages& operator=(const GlTextureStages&) = delete;

  // Units GL offers to fixed-function texturing, at most MAX_TEXTURE_STAGES. States of the stages
  // beyond are kept and not applied.
  unsigned GetUnitCount() const { return m_nUnits; }

  // Null or a texture of this device's context; others answer DEVERR_INVALIDCALL. Nothing
  // reaches GL before the next Sync.
  DeviceResult SetTexture(uint32_t stage, const std::shared_ptr<ITexture>& texture);
  DeviceResult GetTexture(uint32_t stage, std::shared_ptr<ITexture>& texture) const;
  DeviceResult SetState(uint32_t stage, uint32_t state, uint32_t value);
  DeviceResult GetState(uint32_t stage, uint32_t state, uint32_t& value) const;
  // The texture factor becomes the constant colour of the units that read it.
  void SetTextureFactor(uint32_t argb);
  // Sends GL what differs: for a draw (`everything` false) what the draw reads; else all of it.
  void Sync(bool everything);
  // Every stage state back to its default and no texture bound, applied (all of it sent again).
  void Reset();
  // An alpha the same for every fragment of a draw, where it can be shown.
  enum class KnownAlpha { Unknown, Zero, One };
  // The alpha the running stages give every fragment, as far as their operations, arguments and
  // textures show it, `diffuse` being the draw's diffuse alpha.
  KnownAlpha FragmentAlpha(KnownAlpha diffuse) const;
  // The texture coordinate set unit `stage` reads (TexCoordIndex's low word).
  uint32_t TexCoordSet(uint32_t stage) const { return m_States[stage][kTexCoordIndex] & 0xFFFF; }

  // Whether GL can apply the assignment (texture-stage states and texture bindings): the stage
  // has a unit and the value maps onto GL_COMBINE or a sampler.
  bool Validate(const fx::StateAssignment& state) const;

 private:
  static const uint32_t kStateCount = 29;  // the numbers GL has a use for, and a few more
  static const uint32_t kTexCoordIndex = 11;
  static const int kEnvValues = 15;  // mode, two combine modes, three sources and operands each

  // What GL holds for one unit; a value no GL call can set means not known.
  struct UnitShadow {
    int env[kEnvValues];
    float scale[2];
    float colour[4];
    unsigned texture;
    int enabled;
  };
  struct SamplerShadow {
    int integer[5];  // min and mag filters, wrap s, t, r
    float border[4];
    float lodBias, minLod, anisotropy;
  };

  uint32_t State(uint32_t stage, uint32_t state) const;
  void Forget();
  // Stages before the first disabled one, less the last ones that hand on what they get while
  // the draw skips are on.
  unsigned RunningStages() const;
  // Whether the stage's colour and alpha are what it gets (its current).
  bool PassesOn(uint32_t stage) const;
  // The unit's enable, texture and (while it runs) environment; the active unit is left at unit 0.
  void ApplyUnit(uint32_t stage, bool running);
  // The factor as the unit's constant colour.
  void ApplyFactor(uint32_t stage);
  void ApplySampler(uint32_t stage);
  // Whether the unit's environment, as GL holds it, reads the constant colour.
  bool ReadsConstant(uint32_t stage) const;

  std::shared_ptr<GlCore> m_pCore;
  unsigned m_nUnits = 0;
  uint32_t m_States[MAX_TEXTURE_STAGES][kStateCount];
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> m_OtherStates;  // (stage, state) beyond those, set ones
  float m_Factor[4] = {0, 0, 0, 0};
  bool m_bSkipPassing = true;  // the draw skips as the last sync saw them
  UnitShadow m_Units[MAX_TEXTURE_STAGES];
  SamplerShadow m_SamplerShadow[MAX_TEXTURE_STAGES];
  std::shared_ptr<ITexture> m_Textures[MAX_TEXTURE_STAGES];
  // The textures GL has bound, kept alive so that no name GL still binds is deleted and made
  // again behind the shadow.
  std::shared_ptr<ITexture> m_Bound[MAX_TEXTURE_STAGES];
  // Bits by unit of what may differ from GL: enable, texture and environment; the constant
  // colour; the sampler.
  uint32_t m_nDirtyUnits = 0;
  uint32_t m_nDirtyFactors = 0;
  uint32_t m_nDirtySamplers = 0;
  unsigned m_Samplers[MAX_TEXTURE_STAGES] = {};
  unsigned m_nWhite = 0;  // the 1x1 texture of stages without one
  float m_fMaxAnisotropy = 0.0f;  // 0 without anisotropic filtering
  // The direct-state-access calls when GL has them: units named in each call, no glActiveTexture.
  std::unique_ptr<DirectCalls> m_pDirect;
};

}  // namespace plat::gl
