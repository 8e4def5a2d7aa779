/*
 * Builds the parameter objects that effects bind by name and fills their values while drawing. The
 * factory lowercases the name and maps it to one class. Each Apply reads the camera (through
 * GetEffectCamera), the frame timer, or the item's target and material, and writes the value
 * through the effect's callback. Per-frame values and per-object values are told apart by
 * IsPerObject.
 */
#include "quenlor_fxparameter.h"

#include <cctype>
#include <string>

#include "quenlor_effectcamera.h"
#include "quenlor_log.h"
#include "quenlor_material.h"
#include "quenlor_texture.h"
#include "quenlor_timer.h"

namespace Quenlor {

namespace {

// A null name becomes an empty string, so it matches no name and is logged as unknown.
std::string Lower(const char* text) {
  std::string out = text ? text : "";
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The number written after `prefix` with exactly `digits` digits, or -1.
int Suffix(const std::string& name, const std::string& prefix, size_t digits) {
  // Suffix("worldview07", "worldview", 2) gives 7; "worldview7" has the wrong length and gives -1.
  if (name.size() != prefix.size() + digits || name.compare(0, prefix.size(), prefix) != 0) return -1;
  int value = 0;
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return -1;
    value = value * 10 + (name[i] - '0');
  }
  return value;
}

// Only the view half of the camera is used; the projection is thrown away.
CMatrix View() {
  CMatrix view, projection;
  GetEffectCamera(view, projection);
  return view;
}

}  // namespace

void CFxParamWorldMatrix::Apply(IFxParameterCallback& callback, const plat::EffectParameterDesc& param,
                                const CRenderItem& item) {
  // Without a target nothing is written, and the effect keeps whatever value it held before.
  if (item.pTarget) callback.SetMatrix(param, item.pTarget->GetWorldMatrix(0));
}

void CFxParamViewMatrix::Apply(IFxParameterCallback& callback, const plat::EffectParameterDesc& param,
                               const CRenderItem&) {
  callback.SetMatrix(param, View());
}

void CFxParamProjectionMatrix::Apply(IFxParameterCallback& callback, const plat::EffectParameterDesc& param,
                                     const CRenderItem&) {
  CMatrix view, projection;
  GetEffectCamera(view, projection);
  callback.SetMatrix(param, projection);
}

void CFxParamWorldViewProjMatrix::Apply(IFxParameterCallback& callback, const plat::EffectParameterDesc& param,
                                        const CRenderItem&) {
  CMatrix view, projection;
  GetEffectCamera(view, projection);
  callback.SetMatrix(param, view * projection);
}

void CFxParamTime::Apply(IFxParameterCallback& callback, const plat::EffectParameterDesc& param, const CRenderItem&) {
  callback.SetFloat(param, static_cast<float>(CTimer::Instance().GetTime()));
}

void CFxParamLastTime::Apply(IFxParameterCallback& callback, const plat::EffectParameterDesc& param,
                             const CRenderItem&) {
  const CTimer& timer = CTimer::Instance();
  // The start of the frame: a time of 5000 with 16 elapsed gives 4984.
  callback.SetFloat(param, static_cast<float>(timer.GetTime() - timer.GetElapsed()));
}

void CFxParamElapsedTime::Apply(IFxParameterCallback& callback, const plat::EffectParameterDesc& param,
                                const CRenderItem&) {
  callback.SetFloat(param, static_cast<float>(CTimer::Instance().GetElapsed()));
}

void CFxParamTextureChannel::Apply(IFxParameterCallback& callback, const plat::EffectParameterDesc& param,
                                   const CRenderItem& item) {
  // The material is only looked up when there is a target to ask.
  CMaterial* material = item.pTarget ? item.GetMaterial() : nullptr;
  if (!material) return;
  // Textures are looked up by channel number; a missing channel writes nothing.
  auto texture = material->textures.find(m_nChannel);
  if (texture != material->textures.end()) callback.SetTexture(param, texture->second);
}

void CFxParamWorldViewMatrix::Apply(IFxParameterCallback& callback, const plat::EffectParameterDesc& param,
                                    const CRenderItem& item) {
  // Index 3 needs IsVisible() to return at least 4; anything less falls back to view alone.
  if (item.pTarget && item.pTarget->IsVisible() > m_nIndex)
    callback.SetMatrix(param, item.pTarget->GetWorldMatrix(m_nIndex) * View());
  else
    callback.SetMatrix(param, View());
}

// The description is not used; the lowercased name alone decides the class.
IFxParameter* CreateFxParameter(const char* name, const plat::EffectParameterDesc& /*param*/) {
  const std::string lower = Lower(name);
  if (lower == "world") return new CFxParamWorldMatrix;
  if (lower == "view") return new CFxParamViewMatrix;
  if (lower == "projection") return new CFxParamProjectionMatrix;
  if (lower == "worldviewproj") return new CFxParamWorldViewProjMatrix;
  if (lower == "time") return new CFxParamTime;
  if (lower == "lasttime") return new CFxParamLastTime;
  if (lower == "elapsedtime") return new CFxParamElapsedTime;
  if (lower == "quenlor_lightpos") return new CFxParamLightPos;
  if (lower == "quenlor_lightcolor") return new CFxParamLightColor;
  // Exactly one digit is accepted: "quenlor_texchannel8" parses to 8 and is rejected by the range
  // test, while "quenlor_texchannel10" fails the length test.
  int channel = Suffix(lower, "quenlor_texchannel", 1);
  if (channel >= 0 && channel <= 7) return new CFxParamTextureChannel(static_cast<uint32_t>(channel));
  int index = Suffix(lower, "worldview", 2);
  // "worldview21" parses to 21, fails the range test and ends in the error log.
  if (index >= 0 && index <= 20) return new CFxParamWorldViewMatrix(static_cast<uint32_t>(index));

  std::string text;
  LogWrite(LOG_ERROR, FormatString(text, "Unknown parameter semantics \"%s\"", name ? name : ""));
  return nullptr;
}

}  // namespace Quenlor
