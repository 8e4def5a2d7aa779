// The recording fake's vertex and index buffers and their binding.
#include "platform/fake/fake_buffers.h"

#include <cstdio>

#include "platform/fake/fake_device.h"

namespace plat::fake {

// Names a vertex buffer for a record line: "null" when there is none, the prefix plus the fake's
// id when this fake made it (prefix "vb" with id 3 gives "vb3"), and "?" for any other
// IVertexBuffer, which the dynamic_cast turns into null.
std::string BufferName(const char* prefix, const IVertexBuffer* buffer) {
  if (!buffer) return "null";
  auto* fake = dynamic_cast<const FakeVertexBuffer*>(buffer);
  return fake ? prefix + std::to_string(fake->GetId()) : std::string("?");
}

// The same naming rule for index buffers; SetIndices passes the prefix "ib".
std::string BufferName(const char* prefix, const IIndexBuffer* buffer) {
  if (!buffer) return "null";
  auto* fake = dynamic_cast<const FakeIndexBuffer*>(buffer);
  return fake ? prefix + std::to_string(fake->GetId()) : std::string("?");
}

const char* PoolText(Pool pool) {
  switch (pool) {
    case POOL_DEFAULT: return "default";
    case POOL_MANAGED: return "managed";
    case POOL_SYSTEMMEM: return "systemmem";
  }
  // Reached only for a value outside the three pools, such as an integer cast to Pool.
  return "?";
}

DeviceResult FakeDevice::CreateVertexBuffer(uint32_t length, uint32_t, uint32_t format, Pool pool,
                                            std::shared_ptr<IVertexBuffer>& buffer) {
  // Emptied first, so any failed call leaves the caller holding no buffer.
  buffer.reset();
  FakeState& state = *m_pCore->state;
  char formatText[16];
  // Sixteen chars hold "0x", up to eight hex digits and the terminator; a format of 322 prints as
  // 0x142.
  std::snprintf(formatText, sizeof formatText, "0x%X", static_cast<unsigned>(format));
  std::string tail = std::to_string(length) + " " + formatText + " " + PoolText(pool);
  // The scripted answer is checked before the arguments, so a scripted failure is what gets
  // returned and noted even when the arguments are also bad.
  DeviceResult result = state.Answer(FakeCall::CreateVertexBuffer);
  if (result == DEV_OK && !ValidVertexBufferArguments(length, pool)) result = DEVERR_INVALIDCALL;
  if (result != DEV_OK) return state.Note("CreateVertexBuffer " + tail, result);
  // Ids come from the one counter that index buffers also use, so "vb" and "ib" ids never repeat;
  // an id is taken only once the call has succeeded.
  uint32_t id = ++state.lastBufferId;
  // The textures object serves as the live counter: a POOL_DEFAULT buffer adds itself to it here
  // and removes itself when destroyed.
  buffer = std::make_shared<FakeVertexBuffer>(state.textures, id, length, format, pool);
  return state.Note("CreateVertexBuffer vb" + std::to_string(id) + " " + tail);
}

DeviceResult FakeDevice::CreateIndexBuffer(uint32_t length, uint32_t, IndexFormat format, Pool pool,
                                           std::shared_ptr<IIndexBuffer>& buffer) {
  buffer.reset();
  FakeState& state = *m_pCore->state;
  std::string tail = std::to_string(length) + " " + PoolText(pool);
  DeviceResult result = state.Answer(FakeCall::CreateIndexBuffer);
  if (result == DEV_OK && !ValidIndexBufferArguments(length, format, pool)) result = DEVERR_INVALIDCALL;
  if (result != DEV_OK) return state.Note("CreateIndexBuffer " + tail, result);
  uint32_t id = ++state.lastBufferId;
  buffer = std::make_shared<FakeIndexBuffer>(state.textures, id, length, format, pool);
  return state.Note("CreateIndexBuffer ib" + std::to_string(id) + " " + tail);
}

DeviceResult FakeDevice::SetStreamSource(unsigned stream, const std::shared_ptr<IVertexBuffer>& buffer,
                                         unsigned stride) {
  // The line is built before the binding is checked, so the call is recorded whatever m_Draw
  // answers; Note is given that binding result.
  std::string line = "SetStreamSource " + std::to_string(stream) + " " + BufferName("vb", buffer.get()) + " " +
                     std::to_string(stride);
  return m_pCore->state->Note(line, m_Draw.SetStreamSource<FakeVertexBuffer>(stream, buffer, stride));
}

DeviceResult FakeDevice::SetIndices(const std::shared_ptr<IIndexBuffer>& indices, unsigned baseVertexIndex) {
  std::string line = "SetIndices " + BufferName("ib", indices.get()) + " " + std::to_string(baseVertexIndex);
  return m_pCore->state->Note(line, m_Draw.SetIndices<FakeIndexBuffer>(indices, baseVertexIndex));
}

// The format is stored and noted without any check, so this call cannot fail unless Note itself
// returns a failure.
DeviceResult FakeDevice::SetVertexFormat(uint32_t format) {
  m_Draw.SetVertexFormat(format);
  char line[48];
  std::snprintf(line, sizeof line, "SetVertexFormat 0x%X", static_cast<unsigned>(format));
  return m_pCore->state->Note(line);
}

// Reads are not recorded; only calls that set state or draw add lines.
DeviceResult FakeDevice::GetVertexFormat(uint32_t& format) {
  format = m_Draw.GetVertexFormat();
  return DEV_OK;
}

}  // namespace plat::fake
