// The recording fake's vertex and index buffers: memory buffers with an id for the record.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/device_buffers.h"
#include "platform/fake/fake_device_states.h"

namespace plat::fake {

template <class Base>
class FakeBuffer : public Base {
 public:
  template <class Format>
  FakeBuffer(std::shared_ptr<FakeTextureOptions> counts, uint32_t id, uint32_t length, Format format, Pool pool)
      : Base(length, format, pool), m_pCounts(std::move(counts)), m_nId(id) {
    if (pool == POOL_DEFAULT) ++m_pCounts->liveDefaultPoolBuffers;
  }
  ~FakeBuffer() override {
    if (this->GetPool() == POOL_DEFAULT) --m_pCounts->liveDefaultPoolBuffers;
  }
  uint32_t GetId() const { return m_nId; }

 private:
  std::shared_ptr<FakeTextureOptions> m_pCounts;
  uint32_t m_nId;
};
using FakeVertexBuffer = FakeBuffer<MemoryVertexBuffer>;
using FakeIndexBuffer = FakeBuffer<MemoryIndexBuffer>;

// The buffer's name in record lines: the prefix and its id, "null" or "?".
std::string BufferName(const char* prefix, const IVertexBuffer* buffer);
std::string BufferName(const char* prefix, const IIndexBuffer* buffer);
const char* PoolText(Pool pool);

}  // namespace plat::fake
