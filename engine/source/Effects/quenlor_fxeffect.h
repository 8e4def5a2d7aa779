// Effects compiled from ".fx" text (docs/effect-format.md): the parameters the engine knows are
// bound by name and filled while drawing; "ContainerName" and "ContainerPriority" are read once.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/effect_runtime.h"
#include "quenlor_baseeffect.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_fxparameter.h"

namespace Quenlor {

class CFxEffect : public CBaseEffect {
 public:
  explicit CFxEffect(const std::string& name) : m_strName(name) {}
  const std::string& GetName() const override { return m_strName; }
  int GetContainerPriority() const override { return m_nContainerPriority; }
  const std::string& GetContainerName() const override { return m_strContainerName; }

 protected:
  std::string m_strName;
  int m_nContainerPriority = 0;
  std::string m_strContainerName = "nosort";
};

class CFxEffectD3D8 : public CFxEffect, public IFxParameterCallback, public IOnLostDeviceNotify {
 public:
  // Compiles the text for the render system's device and registers for its resets. A syntax
  // error or no technique the device can run throws code 0 (logged by the exception).
  CFxEffectD3D8(const std::string& name, const void* data, size_t size);
  ~CFxEffectD3D8() override;

  void Begin() override;
  void BeginPass(unsigned pass, const CRenderItem& item) override;
  void End() override;

  void SetMatrix(const plat::EffectParameterDesc& param, const CMatrix& matrix) override;
  void SetFloat(const plat::EffectParameterDesc& param, float value) override;
  void SetTexture(const plat::EffectParameterDesc& param, const CTextureInstance& texture) override;

  void OnRestore() override;
  void OnRelease() override;

  plat::IEffect* GetEffect() const { return m_pEffect.get(); }

 private:
  struct CParam {
    plat::EffectParameterDesc desc;
    std::unique_ptr<IFxParameter> param;
  };

  void LoadEffectFromMem(const void* data, size_t size);

  plat::IDevice* m_pDevice = nullptr;
  std::unique_ptr<plat::IEffect> m_pEffect;
  int m_nTechnique = -1;
  unsigned m_nPasses = 0;
  std::vector<CParam> m_PerFrame;
  std::vector<CParam> m_PerObject;
  CLostDeviceRegistration m_Registration;
};

// The effect of a data file, or null when it is missing or does not compile (the reason is in
// the log). The caller owns the result.
CBaseEffect* LoadEffect(const std::string& fileName);

// The engine's default effect "::default" (container "nosort"): unlit, no culling, z test and
// write, alpha blended, stage 0 = texture x diffuse. Each render queue owns one.
CBaseEffect* CreateDefaultEffect();
// Its ".fx" text, as docs/effect-format.md shows it.
const char* GetDefaultEffectText();

}  // namespace Quenlor
