/*
 * Joins small indexed triangle lists into one vertex and index list in view space. Takes and
 * Affine screen a draw, and Open starts the batch with it. Append adds each draw that Joins
 * accepts, NoteTold records the states told between draws, and Close ends the batch.
 */
#include "platform/gl/gl_batch.h"

#include <cstring>

namespace plat::gl {

// A position offset of zero or more and no weights are needed, since Append moves only the three
// position floats at that offset.
bool GlDrawBatch::Takes(const CheckedDraw& draw, const VertexLayout& layout) {
  return draw.type == PT_TRIANGLELIST && draw.indices && draw.vertices && draw.vertexCount > 0 &&
         draw.vertexCount <= kMaxDrawVertices && draw.elementCount <= kMaxDrawIndices && !layout.pretransformed &&
         layout.position >= 0 && layout.weights == 0;
}

// Elements 3, 7 and 11 form the w column for row vectors. With zeros there and 1 at element 15, w
// stays 1, which Append can then drop.
bool GlDrawBatch::Affine(const Matrix16& m) {
  return m[3] == 0.0f && m[7] == 0.0f && m[11] == 0.0f && m[15] == 1.0f;
}

void GlDrawBatch::Open(const CheckedDraw& draw, const VertexLayout& layout, const Matrix16& modelView,
                       BlendOutcome blending, const uint32_t* sets, int units) {
  m_bOpen = true;
  m_nFormat = draw.format;
  m_nStride = draw.stride;
  m_Blending = blending;
  m_Vertices.clear();
  m_Indices.clear();
  m_nVertexCount = 0;
  // At most MAX_TEXTURE_STAGES entries are copied, however large `units` is.
  for (int unit = 0; unit < units && unit < static_cast<int>(MAX_TEXTURE_STAGES); ++unit) m_Sets[unit] = sets[unit];
  Append(draw, layout, modelView);
}

void GlDrawBatch::Append(const CheckedDraw& draw, const VertexLayout& layout, const Matrix16& m) {
  const size_t stride = draw.stride;
  // This is the byte offset of the draw's first vertex in m_Vertices, taken before the insert
  // grows it.
  const size_t at = m_Vertices.size();
  const uint8_t* from = draw.ReadStart();
  m_Vertices.insert(m_Vertices.end(), from, from + draw.ReadBytes());
  // Row vectors: (x, y, z, 1) times the matrix, as GL takes the same floats column by column.
  for (uint32_t i = 0; i < draw.vertexCount; ++i) {
    uint8_t* position = m_Vertices.data() + at + i * stride + static_cast<size_t>(layout.position);
    float p[3];
    std::memcpy(p, position, sizeof p);
    const float q[3] = {p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12],
                        p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13],
                        p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14]};
    std::memcpy(position, q, sizeof q);
  }
  const uint32_t first = m_nVertexCount;
  for (uint32_t i = 0; i < draw.elementCount; ++i)
    m_Indices.push_back(static_cast<uint16_t>(draw.indices[i] - draw.minIndex + first));
  m_nVertexCount += draw.vertexCount;
  // The states noted so far are now part of the batch, so the next Joins checks only states told
  // after this draw.
  m_Told.clear();
}

void GlDrawBatch::NoteTold(Told what, uint32_t stage, uint32_t state, uintptr_t before) {
  if (!m_bOpen) return;
  for (const Note& note : m_Told)
    if (note.what == what && note.stage == stage && note.state == state) return;
  m_Told.push_back(Note{what, stage, state, before});
}

bool GlDrawBatch::Close() {
  // An open batch with no indices counts as empty.
  const bool any = m_bOpen && !m_Indices.empty();
  m_bOpen = false;
  m_Told.clear();
  return any;
}

}  // namespace plat::gl
