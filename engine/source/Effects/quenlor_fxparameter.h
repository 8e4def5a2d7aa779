// The effect parameters the engine fills by name: each reads one value from the engine's state
// (the camera, the frame timer, the drawn target and its material) and hands it to the effect.
#pragma once
#include <cstdint>

#include "platform/effect_runtime.h"
#include "quenlor_math.h"
#include "quenlor_rendertarget.h"

namespace Quenlor {

class CTextureInstance;

// The value setters an effect offers its parameters.
class IFxParameterCallback {
 public:
  virtual ~IFxParameterCallback() = default;
  virtual void SetMatrix(const plat::EffectParameterDesc& param, const CMatrix& matrix) = 0;
  virtual void SetFloat(const plat::EffectParameterDesc& param, float value) = 0;
  // Writes the instance's current frame.
  virtual void SetTexture(const plat::EffectParameterDesc& param, const CTextureInstance& texture) = 0;
};

class IFxParameter {
 public:
  virtual ~IFxParameter() = default;
  // Per-object values are written for every drawn item, the others once per Begin.
  virtual bool IsPerObject() const { return false; }
  virtual void Apply(IFxParameterCallback& callback, const plat::EffectParameterDesc& param,
                     const CRenderItem& item) = 0;
};

// "world": the target's matrix 0.
class CFxParamWorldMatrix : public IFxParameter {
 public:
  bool IsPerObject() const override { return true; }
  void Apply(IFxParameterCallback& callback, const plat::EffectParameterDesc& param, const CRenderItem& item) override;
};

// "view" and "projection" of the camera.
class CFxParamViewMatrix : public IFxParameter {
 public:
  void Apply(IFxParameterCallback& callback, const plat::EffectParameterDesc& param, const CRenderItem& item) override;
};

class CFxParamProjectionMatrix : public IFxParameter {
 public:
  void Apply(IFxParameterCallback& callback, const plat::EffectParameterDesc& param, const CRenderItem& item) override;
};

// "worldviewproj": view x projection only; a per-frame value has no world part.
class CFxParamWorldViewProjMatrix : public IFxParameter {
 public:
  void Apply(IFxParameterCallback& callback, const plat::EffectParameterDesc& param, const CRenderItem& item) override;
};

// "time", "lasttime", "elapsedtime": the frame timer's milliseconds.
class CFxParamTime : public IFxParameter {
 public:
  void Apply(IFxParameterCallback& callback, const plat::EffectParameterDesc& param, const CRenderItem& item) override;
};

class CFxParamLastTime : public IFxParameter {
 public:
  void Apply(IFxParameterCallback& callback, const plat::EffectParameterDesc& param, const CRenderItem& item) override;
};

class CFxParamElapsedTime : public IFxParameter {
 public:
  void Apply(IFxParameterCallback& callback, const plat::EffectParameterDesc& param, const CRenderItem& item) override;
};

// "quenlor_texchannel0" .. "quenlor_texchannel7": the material's texture of that channel;
// nothing is written when the material has none.
class CFxParamTextureChannel : public IFxParameter {
 public:
  explicit CFxParamTextureChannel(uint32_t channel) : m_nChannel(channel) {}
  bool IsPerObject() const override { return true; }
  void Apply(IFxParameterCallback& callback, const plat::EffectParameterDesc& param, const CRenderItem& item) override;
  uint32_t GetChannel() const { return m_nChannel; }

 private:
  uint32_t m_nChannel;
};

// "quenlor_lightpos" and "quenlor_lightcolor": bound, nothing written.
class CFxParamLightPos : public IFxParameter {
 public:
  bool IsPerObject() const override { return true; }
  void Apply(IFxParameterCallback&, const plat::EffectParameterDesc&, const CRenderItem&) override {}
};

class CFxParamLightColor : public IFxParameter {
 public:
  bool IsPerObject() const override { return true; }
  void Apply(IFxParameterCallback&, const plat::EffectParameterDesc&, const CRenderItem&) override {}
};

// "worldview00" .. "worldview20": the target's matrix of that index x view when the target
// offers more matrices than the index, else view alone.
class CFxParamWorldViewMatrix : public IFxParameter {
 public:
  explicit CFxParamWorldViewMatrix(uint32_t index) : m_nIndex(index) {}
  bool IsPerObject() const override { return true; }
  void Apply(IFxParameterCallback& callback, const plat::EffectParameterDesc& param, const CRenderItem& item) override;
  uint32_t GetIndex() const { return m_nIndex; }

 private:
  uint32_t m_nIndex;
};

// The parameter object for a name (case ignored); an unknown name logs
// "Unknown parameter semantics \"name\"" at level 0 and gives null. The caller owns the result.
IFxParameter* CreateFxParameter(const char* name, const plat::EffectParameterDesc& param);

}  // namespace Quenlor
