// Draw batches of the GL device (gl_device.h): small indexed triangle lists of one state joined
// into one GL draw, their positions moved into view space on the CPU.
//
// GL holds the batch's state from its first draw on. A state told afterwards is noted with the
// value it had (the first time only); the next draw joins only when every noted state holds that
// value again, as effects that set their states for a draw and put them back leave them. Anything
// that changes what GL holds, where it draws or what a texture shows draws the batch first.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

#include "platform/fx_format.h"
#include "platform/gl/gl_device.h"
// Last: it turns the GL entry points into counted calls.
#include "platform/gl/gl_counted.h"

namespace plat::gl {

namespace {

// Draws this small or smaller join a batch; a batch holds at most 16-bit indices' worth.
constexpr uint32_t kBatchableVertices = 64;
constexpr uint32_t kBatchableIndices = 96;

// Keys of the noted states: render states as they are, stage states and textures tagged.
constexpr uint32_t kStageStateKey = 1u << 24;
constexpr uint32_t kTextureKey = 2u << 24;

}  // namespace

bool GlDevice::Batchable(const CheckedDraw& draw, const VertexLayout& layout, Matrix16& modelView) const {
  if (!m_bInScene || draw.type != PT_TRIANGLELIST || !draw.indices || !draw.vertices) return false;
  if (draw.vertexCount == 0 || draw.vertexCount > kBatchableVertices || draw.elementCount > kBatchableIndices)
    return false;
  if (layout.pretransformed || layout.position < 0 || layout.weights > 0) return false;
  if (m_nVertexProgram == fx::VERTEX_PROGRAM_SKIN_INDEXED4) return false;
  // Lighting reads normals in view space and light positions under the model-view.
  if (m_RenderStates.Get(fx::RS_LIGHTING)) return false;
  // Generated texture coordinates read positions or normals.
  for (uint32_t stage = 0; stage < static_cast<uint32_t>(m_nTexCoordUnits); ++stage) {
    uint32_t index = 0;
    m_Stages.GetState(stage, fx::TSS_TEXCOORDINDEX, index);
    if (index >> 16) return false;
  }
  // An affine world and view: view space needs no w.
  modelView = ModelView();
  return modelView[3] == 0.0f && modelView[7] == 0.0f && modelView[11] == 0.0f && modelView[15] == 1.0f;
}

void GlDevice::NoteTold(uint32_t key, uintptr_t before) {
  for (const auto& told : m_Batch.told)
    if (told.first == key) return;
  m_Batch.told.emplace_back(key, before);
}

void GlDevice::NoteRenderState(uint32_t state) {
  if (m_Batch.open) NoteTold(state, m_RenderStates.Get(state));
}

void GlDevice::NoteStageState(uint32_t stage, uint32_t state) {
  uint32_t value = 0;
  if (m_Batch.open && stage <= 0xFFu && state <= 0xFFu && m_Stages.GetState(stage, state, value) == DEV_OK)
    NoteTold(kStageStateKey | stage << 8 | state, value);
}

void GlDevice::NoteTexture(uint32_t stage) {
  std::shared_ptr<ITexture> texture;
  if (m_Batch.open && stage <= 0xFFu && m_Stages.GetTexture(stage, texture) == DEV_OK)
    NoteTold(kTextureKey | stage, reinterpret_cast<uintptr_t>(texture.get()));
}

bool GlDevice::StateAsBatched() const {
  for (const auto& told : m_Batch.told) {
    const uint32_t key = told.first;
    uintptr_t now = 0;
    if (key >= kTextureKey) {
      std::shared_ptr<ITexture> texture;
      m_Stages.GetTexture(key & 0xFFu, texture);
      now = reinterpret_cast<uintptr_t>(texture.get());
    } else if (key >= kStageStateKey) {
      uint32_t value = 0;
      m_Stages.GetState((key >> 8) & 0xFFu, key & 0xFFu, value);
      now = value;
    } else {
      now = m_RenderStates.Get(key);
    }
    if (now != told.second) return false;
  }
  return true;
}

void GlDevice::OpenBatch(const CheckedDraw& draw, const VertexLayout& layout, const Matrix16& modelView,
                         BlendOutcome blending) {
  // The model-view the draw would load is applied on the CPU; the next draw of another kind
  // loads its own again.
  m_bTransformsDirty = false;
  SyncState(false, false, blending == BlendOutcome::Source);
  LoadMatrices(m_Transforms.Get(TS_PROJECTION), IdentityMatrix());
  m_bTransformsDirty = true;
  EndSkinning();
  m_Batch.open = true;
  m_Batch.format = draw.format;
  m_Batch.stride = draw.stride;
  m_Batch.blending = blending;
  m_Batch.vertices.clear();
  m_Batch.indices.clear();
  m_Batch.vertexCount = 0;
  for (int unit = 0; unit < m_nTexCoordUnits; ++unit)
    m_Batch.sets[unit] = m_Stages.TexCoordSet(static_cast<uint32_t>(unit));
  AppendToBatch(draw, layout, modelView);
}

void GlDevice::AppendToBatch(const CheckedDraw& draw, const VertexLayout& layout, const Matrix16& m) {
  const size_t stride = draw.stride;
  const size_t at = m_Batch.vertices.size();
  const uint8_t* from = draw.ReadStart();
  m_Batch.vertices.insert(m_Batch.vertices.end(), from, from + draw.ReadBytes());
  // Row vectors: (x, y, z, 1) times the matrix, as GL takes the same floats column by column.
  for (uint32_t i = 0; i < draw.vertexCount; ++i) {
    uint8_t* position = m_Batch.vertices.data() + at + i * stride + static_cast<size_t>(layout.position);
    float p[3];
    std::memcpy(p, position, sizeof p);
    const float q[3] = {p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12],
                        p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13],
                        p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14]};
    std::memcpy(position, q, sizeof q);
  }
  const uint32_t first = m_Batch.vertexCount;
  for (uint32_t i = 0; i < draw.elementCount; ++i)
    m_Batch.indices.push_back(static_cast<uint16_t>(draw.indices[i] - draw.minIndex + first));
  m_Batch.vertexCount += draw.vertexCount;
  m_Batch.told.clear();
}

void GlDevice::FlushBatch() {
  if (!m_Batch.open) return;
  m_Batch.open = false;
  m_Batch.told.clear();
  if (m_Batch.indices.empty()) return;
  m_pCore->MakeCurrent();
  const VertexLayout layout = DescribeVertexFormat(m_Batch.format);
  BindArrays(layout, reinterpret_cast<const char*>(m_Batch.vertices.data()), static_cast<int>(m_Batch.stride), 0,
             true, 0, m_Batch.sets);
  glDrawRangeElements(GL_TRIANGLES, 0, m_Batch.vertexCount - 1, static_cast<GLsizei>(m_Batch.indices.size()),
                      GL_UNSIGNED_SHORT, m_Batch.indices.data());
  CountDraw();
}

}  // namespace plat::gl
