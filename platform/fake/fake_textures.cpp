// Textures, texture-stage states, vertex programs and effects of the recording fake device:
// the device answers scripted failures of CreateTexture, the rest is
// platform/fake/fake_device_states.h.
#include "platform/fake/fake_device.h"

#include "platform/fake/fake_buffers.h"

namespace plat::fake {

// Only the scripted failure is handled here. On DEV_OK, creating the texture and recording it are
// left entirely to m_States.
DeviceResult FakeDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                       PixelFormat format, Pool pool, std::shared_ptr<ITexture>& texture) {
  FakeState& state = *m_pCore->state;
  DeviceResult result = state.Answer(FakeCall::CreateTexture);
  if (result != DEV_OK) {
    // A scripted failure clears the output and records size, levels, format and pool; usage does
    // not appear in the line.
    texture.reset();
    return state.Note("CreateTexture " + std::to_string(width) + "x" + std::to_string(height) + " levels " +
                          std::to_string(levels) + " " + FormatName(format) + " " + PoolText(pool),
                      result);
  }
  return m_States.CreateTexture(width, height, levels, usage, format, pool, texture);
}

// This and the following calls forward to m_States unchanged.
DeviceResult FakeDevice::SetTexture(uint32_t stage, const std::shared_ptr<ITexture>& texture) {
  return m_States.SetTexture(stage, texture);
}

DeviceResult FakeDevice::GetTexture(uint32_t stage, std::shared_ptr<ITexture>& texture) {
  return m_States.GetTexture(stage, texture);
}

DeviceResult FakeDevice::SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) {
  return m_States.SetTextureStageState(stage, state, value);
}

DeviceResult FakeDevice::GetTextureStageState(uint32_t stage, uint32_t state, uint32_t& value) {
  return m_States.GetTextureStageState(stage, state, value);
}

DeviceResult FakeDevice::SetVertexProgram(uint32_t program) {
  return m_States.SetVertexProgram(program);
}

DeviceResult FakeDevice::GetVertexProgram(uint32_t& program) {
  return m_States.GetVertexProgram(program);
}

bool FakeDevice::ValidateState(const fx::StateAssignment& state) const {
  return m_States.ValidateState(state);
}

DeviceResult FakeDevice::CreateEffect(const fx::EffectDesc& desc, std::unique_ptr<IEffect>& effect) {
  // The device passes itself along, so the created effect can work through it.
  return m_States.CreateEffect(*this, desc, effect);
}

}  // namespace plat::fake
