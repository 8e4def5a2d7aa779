/*
 * Turns vertex and index data into device buffers and draws them. Components lists where each
 * vertex part lies in a format. ConvertVertices uses it to copy the parts two formats share,
 * matched by their id. SetData releases the old buffers, converts to the target format when the
 * formats differ, and fills managed vertex and index buffers. It sets the members only after both
 * buffers succeed, then takes the bounding box. Draw binds stream 0, the vertex format and any
 * indices, and draws all the geometry or one subset.
 */
#include "quenlor_geometry.h"

#include <algorithm>
#include <cstring>

#include "platform/vertex_format.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_log.h"

namespace Quenlor {

namespace {

// One component of a vertex: what it is, where it lies and how many bytes it has.
struct CComponent {
  int id;
  int offset;
  int size;
};

enum : int { XYZ = 0, RHW = 1, WEIGHT = 10, INDICES = 20, NORMAL = 30, PSIZE = 31, DIFFUSE = 32, SPECULAR = 33, TEX = 40 };

std::vector<CComponent> Components(uint32_t format) {
  const plat::VertexLayout layout = plat::DescribeVertexFormat(format);
  std::vector<CComponent> components;
  if (layout.position >= 0) components.push_back({XYZ, layout.position, 12});
  if (layout.rhw >= 0) components.push_back({RHW, layout.rhw, 4});
  for (unsigned i = 0; i < layout.weights; ++i) {
    // With packed indices, the last weight slot holds blend indices and gets INDICES, so it
    // matches only another INDICES slot.
    bool indices = layout.packedIndices && i + 1 == layout.weights;
    components.push_back({indices ? INDICES : WEIGHT + static_cast<int>(i), layout.weight + static_cast<int>(4 * i), 4});
  }
  if (layout.normal >= 0) components.push_back({NORMAL, layout.normal, 12});
  if (layout.pointSize >= 0) components.push_back({PSIZE, layout.pointSize, 4});
  if (layout.diffuse >= 0) components.push_back({DIFFUSE, layout.diffuse, 4});
  if (layout.specular >= 0) components.push_back({SPECULAR, layout.specular, 4});
  for (unsigned i = 0; i < layout.texCoordSets; ++i)
    components.push_back({TEX + static_cast<int>(i), layout.texCoord[i], static_cast<int>(4 * layout.texCoordFloats[i])});
  return components;
}

}  // namespace

void ConvertVertices(const void* pSource, uint32_t sourceFormat, uint32_t count, uint32_t targetFormat,
                     std::vector<uint8_t>& out) {
  const uint32_t sourceStride = plat::VertexSize(sourceFormat);
  const uint32_t targetStride = plat::VertexSize(targetFormat);
  // The buffer starts zeroed, so target parts the source lacks stay 0.
  out.assign(static_cast<size_t>(count) * targetStride, 0);
  const std::vector<CComponent> from = Components(sourceFormat);
  const std::vector<CComponent> to = Components(targetFormat);
  const uint8_t* source = static_cast<const uint8_t*>(pSource);
  for (uint32_t v = 0; v < count; ++v) {
    const uint8_t* in = source + static_cast<size_t>(v) * sourceStride;
    uint8_t* target = out.data() + static_cast<size_t>(v) * targetStride;
    for (const CComponent& component : to) {
      auto match = std::find_if(from.begin(), from.end(), [&](const CComponent& c) { return c.id == component.id; });
      if (match != from.end())
        std::memcpy(target + component.offset, in + match->offset, static_cast<size_t>(std::min(match->size, component.size)));
    }
  }
}

CGeometry::CGeometry() : m_Box(-1) {}

void CGeometry::ReleaseBuffers() {
  m_pVertexBuffer.reset();
  m_pIndexBuffer.reset();
  m_nVertexCount = 0;
  m_nElementCount = 0;
}

bool CGeometry::SetData(const void* pVertices, uint32_t vertexBytes, const void* pIndices, uint32_t indexBytes,
                        uint32_t sourceFormat, uint32_t targetFormat) {
  // Releasing first means every false return below leaves the geometry with no buffers.
  ReleaseBuffers();
  if (targetFormat == 0) targetFormat = sourceFormat;
  m_dwFVF = targetFormat;
  m_nStride = plat::VertexSize(targetFormat);
  m_Box = CBox(-1);
  const uint32_t sourceStride = plat::VertexSize(sourceFormat);
  plat::IDevice* device = CD3D9RenderSystem::Instance().GetDevice();
  if (m_nStride == 0 || sourceStride == 0 || !device || (vertexBytes > 0 && !pVertices)) return false;

  // A trailing partial vertex is dropped: 100 bytes at stride 32 give 3 vertices.
  const uint32_t count = vertexBytes / sourceStride;
  std::vector<uint8_t> converted;
  const uint8_t* vertices = static_cast<const uint8_t*>(pVertices);
  if (sourceFormat != targetFormat) {
    ConvertVertices(pVertices, sourceFormat, count, targetFormat, converted);
    vertices = converted.data();
  }
  const uint32_t bytes = count * m_nStride;
  // No whole vertices means no buffers and false.
  if (bytes == 0) return false;

  std::shared_ptr<plat::IVertexBuffer> vertexBuffer;
  void* data = nullptr;
  if (device->CreateVertexBuffer(bytes, 0, targetFormat, plat::POOL_MANAGED, vertexBuffer) != plat::DEV_OK ||
      vertexBuffer->Lock(0, bytes, data) != plat::DEV_OK)
    return false;
  std::memcpy(data, vertices, bytes);
  vertexBuffer->Unlock();

  std::shared_ptr<plat::IIndexBuffer> indexBuffer;
  if (pIndices && indexBytes >= 2) {
    // An odd final byte is dropped: 7 bytes give 6, three indices.
    const uint32_t indexLength = indexBytes & ~1u;
    if (device->CreateIndexBuffer(indexLength, 0, plat::FMT_INDEX16, plat::POOL_MANAGED, indexBuffer) != plat::DEV_OK ||
        indexBuffer->Lock(0, indexLength, data) != plat::DEV_OK)
      return false;  // the vertex buffer goes with it
    std::memcpy(data, pIndices, indexLength);
    indexBuffer->Unlock();
  }

  m_pVertexBuffer = std::move(vertexBuffer);
  m_pIndexBuffer = std::move(indexBuffer);
  m_nVertexCount = count;
  // Without indices every vertex counts as an element.
  m_nElementCount = m_pIndexBuffer ? (indexBytes / 2) : count;
  if (plat::DescribeVertexFormat(targetFormat).position >= 0) {
    for (uint32_t v = 0; v < count; ++v) {
      float position[3];
      // The position is read as the first three floats of each converted vertex.
      std::memcpy(position, vertices + static_cast<size_t>(v) * m_nStride, sizeof position);
      m_Box.Extend(CVector3(position[0], position[1], position[2]));
    }
  }
  return true;
}

uint32_t CGeometry::GetPrimitiveCount() const {
  switch (m_PrimitiveType) {
    case plat::PT_LINELIST: return m_nElementCount / 2;
    // A strip of 5 elements gives 3 triangles, and fewer than 3 give none.
    case plat::PT_TRIANGLESTRIP: return m_nElementCount >= 3 ? m_nElementCount - 2 : 0;
    case plat::PT_TRIANGLELIST: break;
  }
  // A triangle list, and any type not named above, divides by 3.
  return m_nElementCount / 3;
}

plat::DeviceResult CGeometry::Draw(uint32_t subset) {
  if (!m_pVertexBuffer || (subset != ALL_SUBSETS && subset >= m_Subsets.size())) return plat::DEVERR_INVALIDCALL;
  CD3D9RenderSystem& renderSystem = CD3D9RenderSystem::Instance();
  plat::IDevice* device = renderSystem.GetDevice();
  if (!device) return plat::DEVERR_INVALIDCALL;
  // Without subsets, ALL_SUBSETS is still valid and draws from 0.
  const uint32_t first = subset == ALL_SUBSETS ? 0 : m_Subsets[subset].dwFirstTriangle;
  const uint32_t count = subset == ALL_SUBSETS ? GetPrimitiveCount() : m_Subsets[subset].dwTriangleCount;
  renderSystem.SetStreamSource(0, m_pVertexBuffer, m_nStride);
  device->SetVertexFormat(m_dwFVF);
  if (m_pIndexBuffer) {
    device->SetIndices(m_pIndexBuffer, 0);
    // The start index is first * 3, with base vertex 0 and every vertex in range.
    return device->DrawIndexedPrimitive(m_PrimitiveType, 0, m_nVertexCount, first * 3, count);
  }
  return device->DrawPrimitive(m_PrimitiveType, first * 3, count);
}

}  // namespace Quenlor
