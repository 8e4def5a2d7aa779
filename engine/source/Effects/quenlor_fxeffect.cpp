/*
 * Compiles ".fx" text for the render system's device and drives it while drawing. Loading selects
 * the first technique the device can run, reads the container name and priority once, and sorts
 * every other known parameter into a per-frame or a per-object list. Begin writes the per-frame
 * values, and BeginPass writes the per-object values and the world transform before it starts the
 * pass; End closes it. The effect registers for device loss and reset only after a successful
 * load. LoadEffect wraps a data file, and CreateDefaultEffect compiles the built-in text.
 */
#include "quenlor_fxeffect.h"

#include <cctype>

#include "quenlor_d3d9rendersystem.h"
#include "quenlor_exception.h"
#include "quenlor_log.h"
#include "quenlor_resource.h"
#include "quenlor_texture.h"

namespace Quenlor {

namespace {

// Given as the source of every exception the loader throws.
const char* const LOAD_FUNCTION = "CFxEffectD3D8::LoadEffectFromMem";

// Compares whole strings without regard to case, so "containername" matches "ContainerName" but
// "ContainerNames" does not: the loop stops at the end of b and then i differs from a.size().
bool EqualNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return i == a.size() && b[i] == '\0';
}

// Compiled by CreateDefaultEffect; "nosort" here matches the class's default container name.
const char DEFAULT_EFFECT[] = R"FX(// Unlit, textured, alpha-blended; the texture is modulated by the vertex colour.
string ContainerName = "nosort";
texture quenlor_texchannel0;

technique Default
{
    pass P0
    {
        Lighting = false;
        CullMode = None;
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        Texture[0] = <quenlor_texchannel0>;
        ColorOp[0] = Modulate;
        ColorArg1[0] = Texture;
        ColorArg2[0] = Diffuse;
        AlphaOp[0] = Modulate;
        AlphaArg1[0] = Texture;
        AlphaArg2[0] = Diffuse;
        ColorOp[1] = Disable;
        AlphaOp[1] = Disable;
    }
}
)FX";

}  // namespace

CFxEffectD3D8::CFxEffectD3D8(const std::string& name, const void* data, size_t size) : CFxEffect(name) {
  LoadEffectFromMem(data, size);
}

CFxEffectD3D8::~CFxEffectD3D8() = default;

void CFxEffectD3D8::LoadEffectFromMem(const void* data, size_t size) {
  // Without a device the result stays DEVERR_INVALIDCALL, so loading throws with that error's
  // text.
  m_pDevice = CD3D9RenderSystem::Instance().GetDevice();
  std::string errors;
  std::vector<std::string> warnings;
  plat::DeviceResult result = plat::DEVERR_INVALIDCALL;
  if (m_pDevice)
    result = plat::CompileEffect(*m_pDevice, static_cast<const char*>(data), size, m_pEffect, errors, &warnings);
  for (const std::string& warning : warnings) LogWrite(LOG_WARN, "Effect [" + m_strName + "] " + warning);
  if (result != plat::DEV_OK) {
    // Used when the compiler gave no message of its own, so the exception always carries some
    // reason.
    if (errors.empty()) errors = CD3D9RenderSystem::GetErrorText(result);
    std::string text;
    FormatString(text, "Error while loading effect \"%s\": Error: %s", m_strName.c_str(), errors.c_str());
    QUENLOR_EXCEPT(ERR_GENERAL, text, LOAD_FUNCTION);
  }

  // Searching from -1 gives the first usable technique; both a missing one and a failed selection
  // throw.
  m_nTechnique = m_pEffect->FindNextValidTechnique(-1);
  if (m_nTechnique < 0 || m_pEffect->SetTechnique(m_nTechnique) != plat::DEV_OK) {
    std::string text;
    FormatString(text, "Can't find valid technique in effect \"%s\"", m_strName.c_str());
    QUENLOR_EXCEPT(ERR_GENERAL, text, LOAD_FUNCTION);
  }

  // Counts down so that a count of 0 runs no iteration; each list ends up in reverse parameter
  // order.
  for (uint32_t i = m_pEffect->GetParameterCount(); i-- > 0;) {
    const plat::EffectParameterDesc& desc = *m_pEffect->GetParameterDesc(i);
    // The two names read at load time are known ones: they never reach the factory, which would
    // log them as unknown.
    if (EqualNoCase(desc.name, "ContainerName")) {
      m_pEffect->GetString(i, m_strContainerName);
      continue;
    }
    if (EqualNoCase(desc.name, "ContainerPriority")) {
      uint32_t priority = 0;
      // The priority keeps its default of 0 unless the value can be read.
      if (m_pEffect->GetDword(i, priority)) m_nContainerPriority = static_cast<int>(priority);
      continue;
    }
    // Unknown names give null (already logged by the factory), and those parameters are dropped.
    std::unique_ptr<IFxParameter> param(CreateFxParameter(desc.name.c_str(), desc));
    if (param) {
      std::vector<CParam>& list = param->IsPerObject() ? m_PerObject : m_PerFrame;
      list.push_back({desc, std::move(param)});
    }
  }
  // Reached only after a successful compile, so an effect that threw is never registered.
  m_Registration = CD3D9RenderSystem::Instance().RegisterLostDeviceListener(this);
}

void CFxEffectD3D8::Begin() {
  // Begin reports the pass count that BeginPass checks against; per-frame parameters get an empty
  // item because they do not read it.
  m_pEffect->Begin(m_nPasses);
  const CRenderItem none;
  for (CParam& entry : m_PerFrame) entry.param->Apply(*this, entry.desc, none);
}

void CFxEffectD3D8::BeginPass(unsigned pass, const CRenderItem& item) {
  for (CParam& entry : m_PerObject) entry.param->Apply(*this, entry.desc, item);
  // The fixed-function world transform comes from the target's matrix 0, as "world" does.
  if (item.pTarget && m_pDevice) m_pDevice->SetTransform(plat::TS_WORLD, &item.pTarget->GetWorldMatrix(0).m[0][0]);
  // A pass number at or beyond the count starts no pass, but the per-object values are still
  // written.
  if (pass < m_nPasses) m_pEffect->Pass(pass);
}

void CFxEffectD3D8::End() { m_pEffect->End(); }

void CFxEffectD3D8::SetMatrix(const plat::EffectParameterDesc& param, const CMatrix& matrix) {
  m_pEffect->SetMatrix(param.index, &matrix.m[0][0]);
}

void CFxEffectD3D8::SetFloat(const plat::EffectParameterDesc& param, float value) {
  m_pEffect->SetFloat(param.index, value);
}

void CFxEffectD3D8::SetTexture(const plat::EffectParameterDesc& param, const CTextureInstance& texture) {
  m_pEffect->SetTexture(param.index, texture.GetCurrentFrame());
}

// Both device hooks are passed straight to the compiled effect.
void CFxEffectD3D8::OnRestore() { m_pEffect->OnResetDevice(); }

void CFxEffectD3D8::OnRelease() { m_pEffect->OnLostDevice(); }

// Reads the whole file through CResource before compiling.
CBaseEffect* LoadEffect(const std::string& fileName) {
  try {
    CResource file(fileName);
    file.Acquire();
    return new CFxEffectD3D8(fileName, file.GetData(), file.GetSize());
  } catch (const Exception& e) {
    // Missing, empty or damaged alike: the caller draws with its default effect.
    LogRecovered(fileName, e.GetDetails() + "; the default effect is used");
    return nullptr;
  }
}

// The length drops the terminating NUL of the array.
CBaseEffect* CreateDefaultEffect() { return new CFxEffectD3D8("::default", DEFAULT_EFFECT, sizeof DEFAULT_EFFECT - 1); }

const char* GetDefaultEffectText() { return DEFAULT_EFFECT; }

}  // namespace Quenlor
