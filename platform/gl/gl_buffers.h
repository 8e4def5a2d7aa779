// GL vertex and index buffers over the bytes kept in memory (see platform/device_buffers.h).
// A buffer of more than kMemoryDrawnBytes has a buffer object that follows those bytes, every
// finished write sent up at once. A smaller one has none: its draws read its bytes in memory,
// which GL copies as it draws. The engine makes and drops such buffers every frame (sprites,
// texts), and then they cost GL nothing but the draw.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/device_buffers.h"

namespace plat::gl {

class GlCore;

constexpr uint32_t kMemoryDrawnBytes = 16 * 1024;

class GlVertexBuffer : public MemoryVertexBuffer {
 public:
  // The core's context is made current; false when GL refuses the storage.
  static DeviceResult Create(const std::shared_ptr<GlCore>& core, uint32_t length, uint32_t format, Pool pool,
                             std::shared_ptr<IVertexBuffer>& buffer);
  ~GlVertexBuffer() override;
  // 0 for a buffer drawn from memory.
  unsigned GetName() const { return m_nName; }
  const GlCore* GetCore() const { return m_pCore.get(); }

 private:
  GlVertexBuffer(std::shared_ptr<GlCore> core, uint32_t length, uint32_t format, Pool pool);
  void Written(uint32_t offset, uint32_t size) override;

  std::shared_ptr<GlCore> m_pCore;
  unsigned m_nName = 0;
};

class GlIndexBuffer : public MemoryIndexBuffer {
 public:
  static DeviceResult Create(const std::shared_ptr<GlCore>& core, uint32_t length, IndexFormat format, Pool pool,
                             std::shared_ptr<IIndexBuffer>& buffer);
  ~GlIndexBuffer() override;
  unsigned GetName() const { return m_nName; }
  const GlCore* GetCore() const { return m_pCore.get(); }

 private:
  GlIndexBuffer(std::shared_ptr<GlCore> core, uint32_t length, IndexFormat format, Pool pool);
  void Written(uint32_t offset, uint32_t size) override;

  std::shared_ptr<GlCore> m_pCore;
  unsigned m_nName = 0;
};

}  // namespace plat::gl
