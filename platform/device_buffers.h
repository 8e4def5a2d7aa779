// Vertex and index buffers and the draw checks every device backend shares. Buffers keep their
// bytes in memory whatever their pool (a reset loses nothing); a backend that also keeps them
// elsewhere hears about each finished write. The checks make sure a draw reads only inside its
// buffers, so no backend ever reads past one.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics.h"

namespace plat {

class MemoryBuffer {
 public:
  MemoryBuffer(uint32_t length, Pool pool) : m_Bytes(length, 0), m_Pool(pool) {}
  virtual ~MemoryBuffer() = default;

  const std::vector<uint8_t>& Bytes() const { return m_Bytes; }
  Pool GetPool() const { return m_Pool; }
  bool IsLocked() const { return m_bLocked; }

 protected:
  DeviceResult LockBytes(uint32_t offset, uint32_t size, void*& data);
  DeviceResult UnlockBytes();
  // Bytes offset .. offset + size were written.
  virtual void Written(uint32_t /*offset*/, uint32_t /*size*/) {}

 private:
  std::vector<uint8_t> m_Bytes;
  Pool m_Pool;
  bool m_bLocked = false;
  uint32_t m_nLockOffset = 0;
  uint32_t m_nLockSize = 0;
};

class MemoryVertexBuffer : public IVertexBuffer, public MemoryBuffer {
 public:
  MemoryVertexBuffer(uint32_t length, uint32_t format, Pool pool) : MemoryBuffer(length, pool), m_nFormat(format) {}
  uint32_t GetSize() const override { return static_cast<uint32_t>(Bytes().size()); }
  uint32_t GetFormat() const override { return m_nFormat; }
  DeviceResult Lock(uint32_t offset, uint32_t size, void*& data) override { return LockBytes(offset, size, data); }
  DeviceResult Unlock() override { return UnlockBytes(); }

 private:
  uint32_t m_nFormat;
};

class MemoryIndexBuffer : public IIndexBuffer, public MemoryBuffer {
 public:
  MemoryIndexBuffer(uint32_t length, IndexFormat format, Pool pool) : MemoryBuffer(length, pool), m_Format(format) {}
  uint32_t GetSize() const override { return static_cast<uint32_t>(Bytes().size()); }
  IndexFormat GetFormat() const override { return m_Format; }
  DeviceResult Lock(uint32_t offset, uint32_t size, void*& data) override { return LockBytes(offset, size, data); }
  DeviceResult Unlock() override { return UnlockBytes(); }

 private:
  IndexFormat m_Format;
};

// The arguments of buffer creation every backend accepts: a length above 0 and below 256 MiB,
// a known pool and, for indices, 16-bit ones.
bool ValidVertexBufferArguments(uint32_t length, Pool pool);
bool ValidIndexBufferArguments(uint32_t length, IndexFormat format, Pool pool);

// What a device has bound for drawing.
class DrawBindings {
 public:
  static constexpr unsigned MAX_STREAMS = 16;

  // The buffer must be one of `T`, the backend's own kind (others answer DEVERR_INVALIDCALL).
  template <class T>
  DeviceResult SetStreamSource(unsigned stream, const std::shared_ptr<IVertexBuffer>& buffer, unsigned stride) {
    if (stream >= MAX_STREAMS || (buffer && !dynamic_cast<T*>(buffer.get()))) return DEVERR_INVALIDCALL;
    m_Streams[stream].buffer = buffer;
    m_Streams[stream].stride = buffer ? stride : 0;
    return DEV_OK;
  }
  template <class T>
  DeviceResult SetIndices(const std::shared_ptr<IIndexBuffer>& indices, unsigned baseVertexIndex) {
    if (indices && !dynamic_cast<T*>(indices.get())) return DEVERR_INVALIDCALL;
    m_pIndices = indices;
    m_nBaseVertex = indices ? baseVertexIndex : 0;
    return DEV_OK;
  }
  void SetVertexFormat(uint32_t format) { m_nFormat = format; }
  uint32_t GetVertexFormat() const { return m_nFormat; }
  // Unbinds everything, format 0.
  void Reset();
  // As a draw from memory leaves them.
  void UnbindAfterMemoryDraw();

  const std::shared_ptr<IVertexBuffer>& GetStream0() const { return m_Streams[0].buffer; }
  uint32_t GetStride0() const { return m_Streams[0].stride; }
  const std::shared_ptr<IIndexBuffer>& GetIndices() const { return m_pIndices; }
  uint32_t GetBaseVertex() const { return m_nBaseVertex; }

 private:
  struct Stream {
    std::shared_ptr<IVertexBuffer> buffer;
    uint32_t stride = 0;
  };
  Stream m_Streams[MAX_STREAMS];
  std::shared_ptr<IIndexBuffer> m_pIndices;
  uint32_t m_nBaseVertex = 0;
  uint32_t m_nFormat = 0;
};

// A checked draw: where its vertices and indices are and how many elements it draws. The
// vertex pointer is at vertex 0 of the index numbering (the base vertex for buffer draws).
struct CheckedDraw {
  PrimitiveType type = PT_TRIANGLELIST;
  uint32_t format = 0;
  uint32_t stride = 0;
  uint32_t elementCount = 0;  // vertices, or indices when indexed
  const uint8_t* vertices = nullptr;
  uint32_t firstVertex = 0;   // non-indexed: the first vertex drawn
  const uint16_t* indices = nullptr;  // indexed: the first index drawn
  uint32_t startIndex = 0;    // indexed buffer draws: the index buffer position
  uint32_t minIndex = 0;      // indexed: every index lies in minIndex .. minIndex + vertexCount - 1
  uint32_t vertexCount = 0;
  // The vertex bytes a draw reads, from vertex minIndex (or firstVertex) on.
  const uint8_t* ReadStart() const;
  size_t ReadBytes() const;
};

// The checks of IDevice's draw calls. DEV_OK with elementCount 0 means there is nothing to draw.
DeviceResult CheckDraw(const DrawBindings& bindings, PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount,
                       CheckedDraw& draw);
DeviceResult CheckIndexedDraw(const DrawBindings& bindings, PrimitiveType type, uint32_t minIndex,
                              uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount, CheckedDraw& draw);
DeviceResult CheckMemoryDraw(uint32_t format, PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                             uint32_t stride, CheckedDraw& draw);
DeviceResult CheckIndexedMemoryDraw(uint32_t format, PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                    uint32_t primitiveCount, const void* indices, IndexFormat indexFormat,
                                    const void* vertices, uint32_t stride, CheckedDraw& draw);

}  // namespace plat
