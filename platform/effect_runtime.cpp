/*
 * Holds the parameter values of a parsed effect and applies its techniques' state assignments to
 * an IDevice, saving and restoring what they change. The constructor copies each parameter's
 * defaults and looks up, by case-insensitive name, the matrices sent for indexed skinning.
 * SetTechnique collects every state key the chosen technique assigns; Begin pushes the device's
 * current values for those keys onto a stack, Pass applies one pass's assignments and skinning
 * matrices, and End pops the top saved set and writes it back. The stack and technique checks
 * enforce the order SetTechnique, Begin, Pass per pass, End. CompileEffect parses effect text and
 * hands the description to the device.
 */
#include "platform/effect_runtime.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace plat {

namespace {

uint32_t FloatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// A float read by an integer state: the nearest whole value the state can hold.
uint32_t FloatToDword(float value) {
  // !(value > 0) also catches NaN, since every comparison with NaN is false. The cast below
  // truncates: 3.7f gives 3.
  if (!(value > 0.0f)) return 0;  // NaN and negatives
  // 4294967295.0f rounds to 2^32 as a float, so any value the cast can hold lies below it; 5e9f
  // gives 0xFFFFFFFF.
  if (value >= 4294967295.0f) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(value);
}

}  // namespace

EffectRuntime::EffectRuntime(IDevice& device, const fx::EffectDesc& desc) : m_Device(device), m_Desc(desc) {
  m_Params.resize(m_Desc.parameters.size());
  m_Values.resize(m_Desc.parameters.size());
  for (size_t i = 0; i < m_Desc.parameters.size(); ++i) {
    const fx::Parameter& param = m_Desc.parameters[i];
    m_Params[i].name = param.name;
    m_Params[i].type = param.type;
    m_Params[i].index = static_cast<uint32_t>(i);
    m_Values[i].floatValue = param.floatValue;
    m_Values[i].dwordValue = param.dwordValue;
    m_Values[i].stringValue = param.stringValue;
    // Sets elements 0, 5, 10 and 15, the diagonal, to 1.
    for (int k = 0; k < 4; ++k) m_Values[i].matrix[k * 5] = 1.0f;
  }
  auto findMatrix = [this](const std::string& wanted) {
    for (size_t i = 0; i < m_Params.size(); ++i) {
      if (m_Params[i].type != fx::ParamType::Matrix || m_Params[i].name.size() != wanted.size()) continue;
      bool same = true;
      for (size_t c = 0; c < wanted.size() && same; ++c)
        same = std::tolower(static_cast<unsigned char>(m_Params[i].name[c])) == wanted[c];
      if (same) return static_cast<int>(i);
    }
    return -1;
  };
  for (uint32_t n = 0; n < MAX_SKIN_MATRICES; ++n) {
    char name[16];
    // worldview00, worldview01 and so on; a slot with no such parameter stays -1 and later gets
    // the identity.
    std::snprintf(name, sizeof name, "worldview%02u", static_cast<unsigned>(n));
    m_SkinParams[n] = findMatrix(name);
  }
  m_nProjectionParam = findMatrix("projection");
}

uint32_t EffectRuntime::GetParameterCount() const { return static_cast<uint32_t>(m_Params.size()); }

const EffectParameterDesc* EffectRuntime::GetParameterDesc(uint32_t index) const {
  return index < m_Params.size() ? &m_Params[index] : nullptr;
}

bool EffectRuntime::GetString(uint32_t index, std::string& value) const {
  if (index >= m_Params.size() || m_Params[index].type != fx::ParamType::String) return false;
  value = m_Values[index].stringValue;
  return true;
}

bool EffectRuntime::GetDword(uint32_t index, uint32_t& value) const {
  if (index >= m_Params.size() || m_Params[index].type != fx::ParamType::Dword) return false;
  value = m_Values[index].dwordValue;
  return true;
}

bool EffectRuntime::GetMatrix(uint32_t index, float matrix[16]) const {
  if (index >= m_Params.size() || m_Params[index].type != fx::ParamType::Matrix) return false;
  std::memcpy(matrix, m_Values[index].matrix, sizeof m_Values[index].matrix);
  return true;
}

uint32_t EffectRuntime::GetTechniqueCount() const { return static_cast<uint32_t>(m_Desc.techniques.size()); }

int EffectRuntime::FindNextValidTechnique(int after) const {
  const int count = static_cast<int>(m_Desc.techniques.size());
  // A negative after starts at technique 0; otherwise the search starts just past it.
  for (int t = after < 0 ? 0 : after + 1; t < count; ++t) {
    bool valid = true;
    for (const fx::Pass& pass : m_Desc.techniques[t].passes)
      for (const fx::StateAssignment& state : pass.states) valid = valid && m_Device.ValidateState(state);
    if (valid) return t;
  }
  return -1;
}

DeviceResult EffectRuntime::SetTechnique(int technique) {
  // Refused between Begin and End, since the saved values on the stack line up with m_Touched.
  if (!m_Stack.empty() || technique < 0 || technique >= static_cast<int>(m_Desc.techniques.size()))
    return DEVERR_INVALIDCALL;
  m_nTechnique = technique;
  m_Touched.clear();
  for (const fx::Pass& pass : m_Desc.techniques[technique].passes)
    for (const fx::StateAssignment& state : pass.states) {
      if (state.kind == fx::StateKind::PixelShader) continue;  // never applied
      bool seen = false;
      // Each state key is recorded once, in order of first appearance, however many passes assign
      // it.
      for (const StateKey& key : m_Touched)
        seen = seen || (key.kind == state.kind && key.index == state.index && key.number == state.number);
      if (!seen) m_Touched.push_back({state.kind, state.index, state.number});
    }
  return DEV_OK;
}

int EffectRuntime::FindParameter(const std::string& name) const {
  for (size_t i = 0; i < m_Params.size(); ++i)
    if (m_Params[i].name == name) return static_cast<int>(i);
  return -1;
}

DeviceResult EffectRuntime::SetMatrix(uint32_t index, const float matrix[16]) {
  if (index >= m_Params.size() || m_Params[index].type != fx::ParamType::Matrix) return DEVERR_INVALIDCALL;
  std::memcpy(m_Values[index].matrix, matrix, sizeof m_Values[index].matrix);
  return DEV_OK;
}

DeviceResult EffectRuntime::SetFloat(uint32_t index, float value) {
  if (index >= m_Params.size()) return DEVERR_INVALIDCALL;
  if (m_Params[index].type == fx::ParamType::Float)
    m_Values[index].floatValue = value;
  else if (m_Params[index].type == fx::ParamType::Dword)
    m_Values[index].dwordValue = FloatToDword(value);
  else
    return DEVERR_INVALIDCALL;
  return DEV_OK;
}

DeviceResult EffectRuntime::SetTexture(uint32_t index, const std::shared_ptr<ITexture>& texture) {
  if (index >= m_Params.size() || m_Params[index].type != fx::ParamType::Texture) return DEVERR_INVALIDCALL;
  m_Values[index].texture = texture;
  return DEV_OK;
}

DeviceResult EffectRuntime::Begin(unsigned& passes) {
  passes = 0;
  if (m_nTechnique < 0) return DEVERR_INVALIDCALL;
  // Every touched state's current device value or texture is read before any pass changes it; a
  // failed read returns before anything is pushed.
  Saved saved;
  saved.values.resize(m_Touched.size());
  saved.textures.resize(m_Touched.size());
  for (size_t i = 0; i < m_Touched.size(); ++i) {
    const StateKey& key = m_Touched[i];
    DeviceResult result = DEV_OK;
    switch (key.kind) {
      case fx::StateKind::Render: result = m_Device.GetRenderState(key.number, saved.values[i]); break;
      case fx::StateKind::TextureStage:
        result = m_Device.GetTextureStageState(key.index, key.number, saved.values[i]);
        break;
      case fx::StateKind::Texture: result = m_Device.GetTexture(key.index, saved.textures[i]); break;
      case fx::StateKind::VertexShader: result = m_Device.GetVertexProgram(saved.values[i]); break;
      case fx::StateKind::PixelShader: break;
    }
    if (result != DEV_OK) return result;
  }
  // A stack, so Begin and End pairs may nest; each End restores the values of its own Begin.
  m_Stack.push_back(std::move(saved));
  passes = static_cast<unsigned>(m_Desc.techniques[m_nTechnique].passes.size());
  return DEV_OK;
}

uint32_t EffectRuntime::ReferencedValue(const fx::StateAssignment& state) const {
  int index = FindParameter(state.value.reference);
  if (index < 0) return 0;  // the parser refuses such references
  const Value& value = m_Values[index];
  const bool floatState = fx::IsFloatState(state.kind, state.number);
  // A float parameter gives a float state its bits and an integer state its truncated value; a
  // dword parameter is converted for a float state first, so 2 becomes the bits of 2.0f.
  if (m_Params[index].type == fx::ParamType::Float)
    return floatState ? FloatBits(value.floatValue) : FloatToDword(value.floatValue);
  return floatState ? FloatBits(static_cast<float>(value.dwordValue)) : value.dwordValue;
}

DeviceResult EffectRuntime::Apply(const fx::StateAssignment& state) {
  const bool ref = state.value.kind == fx::Value::Kind::ParamRef;
  switch (state.kind) {
    case fx::StateKind::Render:
      return m_Device.SetRenderState(state.number, ref ? ReferencedValue(state) : state.value.dword);
    case fx::StateKind::TextureStage:
      return m_Device.SetTextureStageState(state.index, state.number,
                                           ref ? ReferencedValue(state) : state.value.dword);
    case fx::StateKind::Texture: {
      int index = FindParameter(state.value.reference);
      // An unknown parameter name unbinds the stage with a null texture.
      return m_Device.SetTexture(state.index, index < 0 ? nullptr : m_Values[index].texture);
    }
    // Vertex programs take the literal number, never a parameter.
    case fx::StateKind::VertexShader: return m_Device.SetVertexProgram(state.value.dword);
    case fx::StateKind::PixelShader: return DEVERR_INVALIDCALL;
  }
  return DEVERR_INVALIDCALL;
}

DeviceResult EffectRuntime::Pass(unsigned pass) {
  // Needs a Begin first; passes count from 0.
  if (m_Stack.empty() || m_nTechnique < 0 || pass >= m_Desc.techniques[m_nTechnique].passes.size())
    return DEVERR_INVALIDCALL;
  DeviceResult first = DEV_OK;
  const fx::Pass& states = m_Desc.techniques[m_nTechnique].passes[pass];
  for (const fx::StateAssignment& state : states.states) {
    // Every state is tried, so one refusal does not leave the rest of the pass unset.
    DeviceResult result = Apply(state);
    // The first failure is the one reported.
    if (first == DEV_OK) first = result;
  }
  DeviceResult result = ApplySkinning(states);
  if (first == DEV_OK) first = result;
  return first;
}

DeviceResult EffectRuntime::ApplySkinning(const fx::Pass& pass) {
  bool skinning = false;
  for (const fx::StateAssignment& state : pass.states)
    if (state.kind == fx::StateKind::VertexShader) skinning = state.value.dword == fx::VERTEX_PROGRAM_SKIN_INDEXED4;
  if (!skinning) return DEV_OK;
  static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float palette[MAX_SKIN_MATRICES * 16];
  for (uint32_t n = 0; n < MAX_SKIN_MATRICES; ++n)
    std::memcpy(palette + 16 * n, m_SkinParams[n] < 0 ? identity : m_Values[m_SkinParams[n]].matrix, sizeof identity);
  const float* projection = m_nProjectionParam < 0 ? identity : m_Values[m_nProjectionParam].matrix;
  return m_Device.SetSkinningMatrices(palette, MAX_SKIN_MATRICES, projection);
}

DeviceResult EffectRuntime::Restore(const Saved& saved) {
  DeviceResult first = DEV_OK;
  // Walks the keys backward, undoing in reverse order of first touch; every key is written even
  // after a failure.
  for (size_t n = m_Touched.size(); n-- > 0;) {
    const StateKey& key = m_Touched[n];
    DeviceResult result = DEV_OK;
    switch (key.kind) {
      case fx::StateKind::Render: result = m_Device.SetRenderState(key.number, saved.values[n]); break;
      case fx::StateKind::TextureStage:
        result = m_Device.SetTextureStageState(key.index, key.number, saved.values[n]);
        break;
      case fx::StateKind::Texture: result = m_Device.SetTexture(key.index, saved.textures[n]); break;
      case fx::StateKind::VertexShader: result = m_Device.SetVertexProgram(saved.values[n]); break;
      case fx::StateKind::PixelShader: break;
    }
    if (first == DEV_OK) first = result;
  }
  return first;
}

DeviceResult EffectRuntime::End() {
  if (m_Stack.empty()) return DEVERR_INVALIDCALL;
  // Popped before restoring, so a failed restore still ends this Begin.
  Saved saved = std::move(m_Stack.back());
  m_Stack.pop_back();
  return Restore(saved);
}

DeviceResult CompileEffect(IDevice& device, const char* text, size_t size, std::unique_ptr<IEffect>& effect,
                           std::string& errors, std::vector<std::string>* warnings) {
  effect.reset();
  errors.clear();
  if (warnings) warnings->clear();
  fx::EffectDesc desc;
  // A parse failure returns with the parser's errors and no warnings or effect.
  if (!fx::Parse(text, size, desc, errors)) return DEV_E_FAIL;
  if (warnings) *warnings = desc.warnings;
  // Warnings are handed over before creation, so they survive a failed CreateEffect.
  return device.CreateEffect(desc, effect);
}

}  // namespace plat
