// Shared mesh geometry: a vertex buffer, optional 16-bit indices and the subsets (draw ranges)
// that the materials of a mesh node draw. Every node showing the geometry holds it through a
// shared pointer, so clones share it with their template.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics.h"
#include "quenlor_math.h"

namespace Quenlor {

class CGeometry {
 public:
  struct CSubset {
    uint32_t dwFirstTriangle = 0;
    uint32_t dwTriangleCount = 0;
  };

  // Draw() draws every subset at once.
  static constexpr uint32_t ALL_SUBSETS = 0xFFFFFFFFu;

  CGeometry();
  CGeometry(const CGeometry&) = delete;
  CGeometry& operator=(const CGeometry&) = delete;

  // Replaces the buffers with `vertexBytes` of vertices in `sourceFormat`, converted to
  // `targetFormat` (0: the same), and `indexBytes` of 16-bit indices (null: none), in the managed
  // pool, and takes the box of the positions. A vertex buffer or index buffer that cannot be
  // made, or a format without vertices, leaves the geometry without buffers (false).
  bool SetData(const void* pVertices, uint32_t vertexBytes, const void* pIndices, uint32_t indexBytes,
               uint32_t sourceFormat, uint32_t targetFormat = 0);

  void SetSubsets(const std::vector<CSubset>& subsets) { m_Subsets = subsets; }
  const std::vector<CSubset>& GetSubsets() const { return m_Subsets; }

  // Triangle list by default.
  void SetPrimitiveType(plat::PrimitiveType type) { m_PrimitiveType = type; }
  plat::PrimitiveType GetPrimitiveType() const { return m_PrimitiveType; }

  const CBox& GetBox() const { return m_Box; }
  uint32_t GetVertexCount() const { return m_nVertexCount; }
  uint32_t GetStride() const { return m_nStride; }
  uint32_t GetFVF() const { return m_dwFVF; }
  // Of the primitive type: indices (or vertices without indices) / 3 for a triangle list.
  uint32_t GetPrimitiveCount() const;
  bool HasBuffers() const { return m_pVertexBuffer != nullptr; }
  bool HasIndices() const { return m_pIndexBuffer != nullptr; }

  // Draws subset `subset` (ALL_SUBSETS: everything) from the render system's device: stream 0,
  // the indices and the vertex format. Without buffers, or for a subset it does not have, it
  // draws nothing and answers DEVERR_INVALIDCALL.
  plat::DeviceResult Draw(uint32_t subset);

 private:
  void ReleaseBuffers();

  std::vector<CSubset> m_Subsets;
  std::shared_ptr<plat::IVertexBuffer> m_pVertexBuffer;
  std::shared_ptr<plat::IIndexBuffer> m_pIndexBuffer;
  CBox m_Box;
  uint32_t m_nVertexCount = 0;
  uint32_t m_nStride = 0;
  uint32_t m_nElementCount = 0;  // indices, or vertices without indices
  uint32_t m_dwFVF = 0;
  plat::PrimitiveType m_PrimitiveType = plat::PT_TRIANGLELIST;
};

using CGeometryPtr = std::shared_ptr<CGeometry>;

// Converts `count` vertices from one format to another: components both hold are copied, those
// only the target holds are zero, those only the source holds are dropped. Texture sets of
// different sizes copy what both hold. `out` gets count x the target's vertex size.
void ConvertVertices(const void* pSource, uint32_t sourceFormat, uint32_t count, uint32_t targetFormat,
                     std::vector<uint8_t>& out);

}  // namespace Quenlor
