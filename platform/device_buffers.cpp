/*
 * Checks buffer creation arguments and draw calls so that a draw from bound buffers reads only
 * inside them, and a draw from caller memory uses only indices in its declared range. Each Check
 * function first runs CheckCommon (known primitive type, usable format and stride, bounded
 * primitive count), then checks its own source, filling a CheckedDraw whose ReadStart and
 * ReadBytes give the byte span read. MemoryBuffer allows one lock at a time and reports the locked
 * span through Written on unlock; buffer draws refuse a locked buffer.
 */
#include "platform/device_buffers.h"

#include "platform/vertex_format.h"

namespace plat {

namespace {

// 256 MiB (268435456 bytes), accepted inclusively by ValidVertexBufferArguments.
constexpr uint32_t kMaxBufferLength = 256u << 20;

// Indices first .. first + count - 1 all lie in minIndex .. minIndex + vertexCount - 1.
bool IndicesInRange(const uint16_t* indices, uint32_t count, uint32_t minIndex, uint32_t vertexCount) {
  // 64-bit so minIndex + vertexCount cannot wrap; for minIndex 10 and vertexCount 4, indices 10 to
  // 13 pass and 14 fails.
  const uint64_t end = static_cast<uint64_t>(minIndex) + vertexCount;
  for (uint32_t i = 0; i < count; ++i)
    if (indices[i] < minIndex || indices[i] >= end) return false;
  return true;
}

bool KnownType(PrimitiveType type) {
  return type == PT_LINELIST || type == PT_TRIANGLELIST || type == PT_TRIANGLESTRIP;
}

}  // namespace

uint32_t PrimitiveVertexCount(PrimitiveType type, uint32_t primitiveCount) {
  // Zero primitives count no vertices; without this a strip would count 2.
  if (primitiveCount == 0) return 0;
  switch (type) {
    // Lists take two or three vertices per primitive, a strip two plus one per triangle: 3
    // triangles give 9 in a list, 5 in a strip. CheckCommon caps primitiveCount at 2^28, so these
    // products stay within 32 bits.
    case PT_LINELIST: return primitiveCount * 2;
    case PT_TRIANGLELIST: return primitiveCount * 3;
    case PT_TRIANGLESTRIP: return primitiveCount + 2;
  }
  return 0;
}

DeviceResult MemoryBuffer::LockBytes(uint32_t offset, uint32_t size, void*& data) {
  // Cleared first so any refusal leaves no pointer behind.
  data = nullptr;
  const uint64_t length = m_Bytes.size();
  if (m_bLocked || offset > length) return DEVERR_INVALIDCALL;
  // Size 0 locks to the end: length 100 and offset 40 give 60 bytes; an offset equal to the length
  // then locks 0 bytes.
  if (size == 0) size = static_cast<uint32_t>(length - offset);
  // The sum is taken in 64 bits so a huge size cannot wrap past the check.
  if (static_cast<uint64_t>(offset) + size > length) return DEVERR_INVALIDCALL;
  m_bLocked = true;
  m_nLockOffset = offset;
  m_nLockSize = size;
  data = m_Bytes.data() + offset;
  return DEV_OK;
}

DeviceResult MemoryBuffer::UnlockBytes() {
  if (!m_bLocked) return DEVERR_INVALIDCALL;
  m_bLocked = false;
  // Written hears the locked span only when it held bytes, and only after the lock flag is
  // cleared.
  if (m_nLockSize > 0) Written(m_nLockOffset, m_nLockSize);
  return DEV_OK;
}

bool ValidVertexBufferArguments(uint32_t length, Pool pool) {
  // Pool is compared in enum order, so every value up to POOL_SYSTEMMEM passes.
  return length > 0 && length <= kMaxBufferLength && pool <= POOL_SYSTEMMEM;
}

bool ValidIndexBufferArguments(uint32_t length, IndexFormat format, Pool pool) {
  return format == FMT_INDEX16 && ValidVertexBufferArguments(length, pool);
}

void DrawBindings::Reset() {
  for (Stream& stream : m_Streams) stream = Stream();
  m_pIndices.reset();
  m_nBaseVertex = 0;
  m_nFormat = 0;
}

// Unlike Reset, the other streams and the vertex format stay bound.
void DrawBindings::UnbindAfterMemoryDraw() {
  m_Streams[0] = Stream();
  m_pIndices.reset();
  m_nBaseVertex = 0;
}

const uint8_t* CheckedDraw::ReadStart() const {
  if (!vertices) return nullptr;
  // Indexed draws read from minIndex, counted from the base-vertex pointer; others from
  // firstVertex. With stride 32 and minIndex 5 the read starts 160 bytes in.
  return vertices + static_cast<size_t>(indices ? minIndex : firstVertex) * stride;
}

size_t CheckedDraw::ReadBytes() const {
  return static_cast<size_t>(indices ? vertexCount : elementCount) * stride;
}

namespace {

// What every draw needs: a known type, a format with vertices and a stride that holds them.
DeviceResult CheckCommon(uint32_t format, PrimitiveType type, uint32_t primitiveCount, uint32_t stride,
                         CheckedDraw& draw) {
  // Reset first so a failed check leaves an empty draw with elementCount 0.
  draw = CheckedDraw();
  if (!KnownType(type)) return DEVERR_INVALIDCALL;
  const uint32_t size = VertexSize(format);
  // The format must have a nonzero size and position bits, and each vertex must fit in the stride.
  if (size == 0 || (format & FVF_POSITION_MASK) == 0 || stride < size) return DEVERR_INVALIDCALL;
  // Far more primitives than any buffer holds: refused before the counts can overflow.
  if (primitiveCount > (1u << 28)) return DEVERR_INVALIDCALL;
  draw.type = type;
  draw.format = format;
  draw.stride = stride;
  draw.elementCount = PrimitiveVertexCount(type, primitiveCount);
  return DEV_OK;
}

}  // namespace

DeviceResult CheckDraw(const DrawBindings& bindings, PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount,
                       CheckedDraw& draw) {
  DeviceResult result = CheckCommon(bindings.GetVertexFormat(), type, primitiveCount, bindings.GetStride0(), draw);
  if (result != DEV_OK) return result;
  // Only the in-memory buffer kind can be checked, and a draw from a locked buffer is refused.
  auto* buffer = dynamic_cast<MemoryVertexBuffer*>(bindings.GetStream0().get());
  if (!buffer || buffer->IsLocked()) return DEVERR_INVALIDCALL;
  // Bytes up to the end of the last vertex drawn: startVertex 10, 9 vertices and stride 24 need
  // 456 bytes.
  const uint64_t end = (static_cast<uint64_t>(startVertex) + draw.elementCount) * draw.stride;
  if (end > buffer->Bytes().size()) return DEVERR_INVALIDCALL;
  draw.vertices = buffer->Bytes().data();
  draw.firstVertex = startVertex;
  return DEV_OK;
}

DeviceResult CheckIndexedDraw(const DrawBindings& bindings, PrimitiveType type, uint32_t minIndex,
                              uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount, CheckedDraw& draw) {
  DeviceResult result = CheckCommon(bindings.GetVertexFormat(), type, primitiveCount, bindings.GetStride0(), draw);
  if (result != DEV_OK) return result;
  auto* buffer = dynamic_cast<MemoryVertexBuffer*>(bindings.GetStream0().get());
  auto* indices = dynamic_cast<MemoryIndexBuffer*>(bindings.GetIndices().get());
  if (!buffer || !indices || buffer->IsLocked() || indices->IsLocked()) return DEVERR_INVALIDCALL;
  // 16-bit indices take two bytes each.
  if ((static_cast<uint64_t>(startIndex) + draw.elementCount) * 2 > indices->Bytes().size())
    return DEVERR_INVALIDCALL;
  const uint64_t base = bindings.GetBaseVertex();
  // The vertices minIndex .. minIndex + vertexCount - 1 past the base vertex must lie in the
  // buffer; base is 64-bit so the sum cannot wrap.
  if ((base + minIndex + vertexCount) * draw.stride > buffer->Bytes().size()) return DEVERR_INVALIDCALL;
  const uint16_t* first = reinterpret_cast<const uint16_t*>(indices->Bytes().data()) + startIndex;
  // Each index is then checked against the declared range, so none reaches past the span checked
  // above.
  if (!IndicesInRange(first, draw.elementCount, minIndex, vertexCount)) return DEVERR_INVALIDCALL;
  draw.vertices = buffer->Bytes().data() + base * draw.stride;
  draw.indices = first;
  draw.startIndex = startIndex;
  draw.minIndex = minIndex;
  draw.vertexCount = vertexCount;
  return DEV_OK;
}

DeviceResult CheckMemoryDraw(uint32_t format, PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                             uint32_t stride, CheckedDraw& draw) {
  DeviceResult result = CheckCommon(format, type, primitiveCount, stride, draw);
  if (result != DEV_OK) return result;
  // A null pointer is accepted only when there is nothing to draw.
  if (!vertices && draw.elementCount > 0) return DEVERR_INVALIDCALL;
  draw.vertices = static_cast<const uint8_t*>(vertices);
  return DEV_OK;
}

DeviceResult CheckIndexedMemoryDraw(uint32_t format, PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                    uint32_t primitiveCount, const void* indices, IndexFormat indexFormat,
                                    const void* vertices, uint32_t stride, CheckedDraw& draw) {
  DeviceResult result = CheckCommon(format, type, primitiveCount, stride, draw);
  if (result != DEV_OK) return result;
  if (indexFormat != FMT_INDEX16) return DEVERR_INVALIDCALL;
  // Nothing to draw: success without looking at the pointers.
  if (draw.elementCount == 0) return DEV_OK;
  if (!vertices || !indices) return DEVERR_INVALIDCALL;
  const uint16_t* first = static_cast<const uint16_t*>(indices);
  // Caller memory has no known size, so only the indices are checked against minIndex .. minIndex
  // + vertexCount - 1.
  if (!IndicesInRange(first, draw.elementCount, minIndex, vertexCount)) return DEVERR_INVALIDCALL;
  draw.vertices = static_cast<const uint8_t*>(vertices);
  draw.indices = first;
  draw.minIndex = minIndex;
  draw.vertexCount = vertexCount;
  return DEV_OK;
}

}  // namespace plat
