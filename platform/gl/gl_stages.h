// The texture stages on fixed-function GL. Stage i is texture unit i: its environment is
// GL_COMBINE built from the stage's colour and alpha operations and arguments, its constant
// colour is the texture factor, and a sampler object bound to it holds the stage's filters and
// addressing (GL keeps those per texture, the stages per unit).
//
// As on the device the engine was written for, the stages run up to the first whose colour
// operation is Disable. A running stage without a texture samples opaque white, so texture x
// diffuse gives the diffuse colour alone.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "platform/fx_format.h"
#include "platform/graphics.h"

namespace plat::gl {

class GlCore;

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

  // Null or a texture of this device's context; others answer DEVERR_INVALIDCALL.
  DeviceResult SetTexture(uint32_t stage, const std::shared_ptr<ITexture>& texture);
  DeviceResult GetTexture(uint32_t stage, std::shared_ptr<ITexture>& texture) const;
  DeviceResult SetState(uint32_t stage, uint32_t state, uint32_t value);
  DeviceResult GetState(uint32_t stage, uint32_t state, uint32_t& value) const;
  // The texture factor becomes every unit's constant colour.
  void SetTextureFactor(uint32_t argb);
  // Every stage state back to its default and no texture bound, applied.
  void Reset();

  // Whether GL can apply the assignment (texture-stage states and texture bindings): the stage
  // has a unit and the value maps onto GL_COMBINE or a sampler.
  bool Validate(const fx::StateAssignment& state) const;

 private:
  uint32_t State(uint32_t stage, uint32_t state) const;
  // Stages before the first disabled one.
  unsigned RunningStages() const;
  // The unit's enable, texture and environment; the active unit is left at unit 0.
  void ApplyUnit(uint32_t stage, unsigned running);
  void ApplyUnits();
  void ApplySampler(uint32_t stage);

  std::shared_ptr<GlCore> m_pCore;
  unsigned m_nUnits = 0;
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> m_States;  // (stage, state), set ones only
  std::shared_ptr<ITexture> m_Textures[MAX_TEXTURE_STAGES];
  unsigned m_Samplers[MAX_TEXTURE_STAGES] = {};
  unsigned m_nWhite = 0;  // the 1x1 texture of stages without one
  float m_fMaxAnisotropy = 0.0f;  // 0 without anisotropic filtering
};

}  // namespace plat::gl
