// Drawing on the GL device: the vertex format becomes client arrays over the bound buffer object
// or over the caller's memory, checked first so GL never reads past either (device_buffers.h).
//
// Colours are ARGB words, which lie in memory as B, G, R, A: GL_BGRA arrays. Texture unit u
// reads the coordinate set its stage's TexCoordIndex names. Pre-transformed vertices (x, y in
// pixels of the target, pixel (i, j) centred at (i, j)) are drawn with identity model-view and
// a projection that maps the viewport's pixels onto it, lighting off, as the device the engine
// was written for draws them: x_ndc = (x - vx + 0.5) * 2 / vw - 1, y_ndc = 1 - (y - vy + 0.5) * 2 / vh
// (less 1/64 pixel, see PixelProjection).
// Their rhw is taken as 1 (no perspective correction), which is what every caller gives.
//
// Small indexed triangle lists inside a scene join a draw batch (gl_batch.h). Anything that
// changes what GL holds, where it draws or what a texture shows draws the batch first.
#include <GL/gl.h>
#include <GL/glext.h>

#include "platform/draw_skips.h"
#include "platform/fx_format.h"
#include "platform/gl/gl_buffers.h"
#include "platform/gl/gl_device.h"
#include "platform/vertex_format.h"
// Last: it turns the GL entry points into counted calls.
#include "platform/gl/gl_counted.h"

namespace plat::gl {

namespace {

GLenum PrimitiveMode(PrimitiveType type) {
  switch (type) {
    case PT_LINELIST: return GL_LINES;
    case PT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case PT_TRIANGLELIST: break;
  }
  return GL_TRIANGLES;
}

// Row-vector matrix (loaded unchanged) from target pixels to normalised coordinates. GL's pixel
// centres lie half a pixel further on; a further 1/64 pixel back puts every edge on whole
// pixels just before a centre, so an edge at x covers pixel x and not pixel x - 1 (the
// top-left rule) whatever GL does with centres that lie exactly on an edge.
Matrix16 PixelProjection(const Viewport& viewport) {
  const float shift = 0.5f - PRETRANSFORMED_EDGE_BIAS;
  const float width = static_cast<float>(viewport.width > 0 ? viewport.width : 1);
  const float height = static_cast<float>(viewport.height > 0 ? viewport.height : 1);
  Matrix16 m = IdentityMatrix();
  m[0] = 2.0f / width;
  m[5] = -2.0f / height;
  m[12] = (shift - static_cast<float>(viewport.x)) * 2.0f / width - 1.0f;
  m[13] = 1.0f - (shift - static_cast<float>(viewport.y)) * 2.0f / height;
  return m;
}

}  // namespace

void GlDevice::SyncState(bool everything, bool pretransformed, bool blendOff) {
  m_pCore->MakeCurrent();
  if (pretransformed) {
    if (!GlHolds(fx::RS_LIGHTING, 0)) {
      glDisable(GL_LIGHTING);
      NoteGlState(fx::RS_LIGHTING, 0);
      MarkRenderState(fx::RS_LIGHTING);
    }
    LoadMatrices(PixelProjection(m_Viewport), IdentityMatrix());
    m_bTransformsDirty = true;
  } else if (m_bTransformsDirty) {
    ApplyTransforms();
    m_bTransformsDirty = false;
  }
  // Blending switched off for this draw alone: its told value is owed to GL afterwards.
  if (blendOff && !GlHolds(fx::RS_ALPHABLENDENABLE, 0)) MarkRenderState(fx::RS_ALPHABLENDENABLE);
  if (m_nDirty > 0) SyncRenderStates(pretransformed, blendOff);
  m_Stages.Sync(everything);
}

BlendOutcome GlDevice::OutcomeOfBlending(const CheckedDraw& draw, const VertexLayout& layout) const {
  // Outside a scene GL holds what it was told after every call: switching it off and on again
  // around one draw would cost more than it saves.
  if (!m_bInScene || !m_RenderStates.Get(fx::RS_ALPHABLENDENABLE)) return BlendOutcome::Blends;
  if (m_RenderStates.Get(fx::RS_BLENDOP) != fx::BLENDOP_ADD) return BlendOutcome::Blends;
  const uint32_t source = m_RenderStates.Get(fx::RS_SRCBLEND), destination = m_RenderStates.Get(fx::RS_DESTBLEND);
  // Fragments that change no colour may still write depth or stencil.
  const bool writesOnlyColour = !m_RenderStates.Get(fx::RS_STENCILENABLE) &&
                                (!m_RenderStates.Get(fx::RS_ZENABLE) || !m_RenderStates.Get(fx::RS_ZWRITEENABLE));
  if (source == fx::BLEND_ONE && destination == fx::BLEND_ZERO) return BlendOutcome::Source;
  if (source == fx::BLEND_ZERO && destination == fx::BLEND_ONE)
    return writesOnlyColour ? BlendOutcome::Nothing : BlendOutcome::Blends;
  if (source != fx::BLEND_SRCALPHA || destination != fx::BLEND_INVSRCALPHA) return BlendOutcome::Blends;

  // The diffuse alpha: white without colours; lit vertices take theirs from the lights.
  using K = GlTextureStages::KnownAlpha;
  K diffuse = K::One;
  if (!layout.pretransformed && m_RenderStates.Get(fx::RS_LIGHTING) &&
      m_nVertexProgram != fx::VERTEX_PROGRAM_SKIN_INDEXED4) {
    diffuse = K::Unknown;
  } else if (layout.diffuse >= 0) {
    const uint8_t* vertex = draw.ReadStart();
    const uint8_t* end = vertex + draw.ReadBytes();
    bool allOne = true, allZero = true;
    for (; (allOne || allZero) && vertex + layout.diffuse + 4 <= end; vertex += draw.stride) {
      const uint8_t alpha = vertex[layout.diffuse + 3];  // ARGB words lie as B, G, R, A
      allOne = allOne && alpha == 0xFF;
      allZero = allZero && alpha == 0;
    }
    diffuse = allOne ? K::One : allZero ? K::Zero : K::Unknown;
  }
  switch (m_Stages.FragmentAlpha(diffuse)) {
    case K::One: return BlendOutcome::Source;
    case K::Zero: return writesOnlyColour ? BlendOutcome::Nothing : BlendOutcome::Blends;
    default: return BlendOutcome::Blends;
  }
}

DeviceResult GlDevice::CreateVertexBuffer(uint32_t length, uint32_t, uint32_t format, Pool pool,
                                          std::shared_ptr<IVertexBuffer>& buffer) {
  return GlVertexBuffer::Create(m_pCore, length, format, pool, buffer);
}

DeviceResult GlDevice::CreateIndexBuffer(uint32_t length, uint32_t, IndexFormat format, Pool pool,
                                         std::shared_ptr<IIndexBuffer>& buffer) {
  return GlIndexBuffer::Create(m_pCore, length, format, pool, buffer);
}

DeviceResult GlDevice::SetStreamSource(unsigned stream, const std::shared_ptr<IVertexBuffer>& buffer,
                                       unsigned stride) {
  auto* own = dynamic_cast<const GlVertexBuffer*>(buffer.get());
  if (buffer && (!own || own->GetCore() != m_pCore.get())) return DEVERR_INVALIDCALL;
  return m_Draw.SetStreamSource<GlVertexBuffer>(stream, buffer, stride);
}

DeviceResult GlDevice::SetIndices(const std::shared_ptr<IIndexBuffer>& indices, unsigned baseVertexIndex) {
  auto* own = dynamic_cast<const GlIndexBuffer*>(indices.get());
  if (indices && (!own || own->GetCore() != m_pCore.get())) return DEVERR_INVALIDCALL;
  return m_Draw.SetIndices<GlIndexBuffer>(indices, baseVertexIndex);
}

DeviceResult GlDevice::SetVertexFormat(uint32_t format) {
  m_Draw.SetVertexFormat(format);
  return DEV_OK;
}

DeviceResult GlDevice::GetVertexFormat(uint32_t& format) {
  format = m_Draw.GetVertexFormat();
  return DEV_OK;
}

DeviceResult GlDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
  CheckedDraw draw;
  DeviceResult result = CheckDraw(m_Draw, type, startVertex, primitiveCount, draw);
  if (result != DEV_OK || draw.elementCount == 0) return result;
  auto* buffer = static_cast<GlVertexBuffer*>(m_Draw.GetStream0().get());
  return DrawChecked(draw, buffer->GetName(), 0, 0);
}

DeviceResult GlDevice::DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                            uint32_t startIndex, uint32_t primitiveCount) {
  CheckedDraw draw;
  DeviceResult result = CheckIndexedDraw(m_Draw, type, minIndex, vertexCount, startIndex, primitiveCount, draw);
  if (result != DEV_OK || draw.elementCount == 0) return result;
  auto* buffer = static_cast<GlVertexBuffer*>(m_Draw.GetStream0().get());
  auto* indices = static_cast<GlIndexBuffer*>(m_Draw.GetIndices().get());
  const size_t offset = static_cast<size_t>(m_Draw.GetBaseVertex()) * draw.stride;
  return DrawChecked(draw, buffer->GetName(), offset, indices->GetName());
}

DeviceResult GlDevice::DrawPrimitiveFromMemory(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                               uint32_t stride) {
  CheckedDraw draw;
  DeviceResult result = CheckMemoryDraw(m_Draw.GetVertexFormat(), type, primitiveCount, vertices, stride, draw);
  if (result == DEV_OK && draw.elementCount > 0) result = DrawChecked(draw, 0, 0, 0);
  m_Draw.UnbindAfterMemoryDraw();
  return result;
}

DeviceResult GlDevice::DrawIndexedPrimitiveFromMemory(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                                      uint32_t primitiveCount, const void* indices,
                                                      IndexFormat indexFormat, const void* vertices, uint32_t stride) {
  CheckedDraw draw;
  DeviceResult result = CheckIndexedMemoryDraw(m_Draw.GetVertexFormat(), type, minIndex, vertexCount, primitiveCount,
                                               indices, indexFormat, vertices, stride, draw);
  if (result == DEV_OK && draw.elementCount > 0) result = DrawChecked(draw, 0, 0, 0);
  m_Draw.UnbindAfterMemoryDraw();
  return result;
}

void GlDevice::SetClientArrays(uint32_t arrays) {
  const uint32_t changed = arrays ^ m_nClientArrays;
  if (!changed) return;
  static const GLenum kArrays[4] = {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_SECONDARY_COLOR_ARRAY};
  for (int i = 0; i < 4; ++i) {
    if (!(changed & (1u << i))) continue;
    if (arrays & (1u << i))
      glEnableClientState(kArrays[i]);
    else
      glDisableClientState(kArrays[i]);
  }
  bool away = false;  // a client unit other than 0 is selected
  for (int unit = 0; unit < m_nTexCoordUnits; ++unit) {
    const uint32_t bit = 1u << (8 + unit);
    if (!(changed & bit)) continue;
    glClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    away = unit != 0;
    if (arrays & bit)
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    else
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  if (away) glClientActiveTexture(GL_TEXTURE0);
  m_nClientArrays = arrays;
}

DeviceResult GlDevice::DrawChecked(const CheckedDraw& draw, unsigned vertexBuffer, size_t vertexOffset,
                                   unsigned indexBuffer) {
  m_pCore->MakeCurrent();
  const VertexLayout layout = DescribeVertexFormat(draw.format);
  const BlendOutcome blending = OutcomeOfBlending(draw, layout);
  if (blending == BlendOutcome::Nothing) return DEV_OK;
  Matrix16 modelView;
  const bool batchable = Batchable(draw, layout, modelView);
  if (m_Batch.IsOpen()) {
    if (batchable && DrawSkipsOn() &&
        m_Batch.Joins(draw, blending, [this](const GlDrawBatch::Note& note) { return ToldValue(note); })) {
      m_Batch.Append(draw, layout, modelView);
      return DEV_OK;
    }
    FlushBatch();
  }
  if (batchable) {
    OpenBatch(draw, layout, modelView, blending);
    if (!DrawSkipsOn()) FlushBatch();
    return DEV_OK;
  }

  SyncState(false, layout.pretransformed, blending == BlendOutcome::Source);
  const int stride = static_cast<int>(draw.stride);
  // With a buffer bound, array pointers are offsets into it.
  const char* base = vertexBuffer ? reinterpret_cast<const char*>(vertexOffset)
                                  : reinterpret_cast<const char*>(draw.vertices);
  BindArrays(layout, base, stride, vertexBuffer, draw.indices != nullptr, indexBuffer);
  if (!BeginSkinning(layout, base, stride)) EndSkinning();
  const GLenum mode = PrimitiveMode(draw.type);
  const GLsizei count = static_cast<GLsizei>(draw.elementCount);
  if (!draw.indices) {
    glDrawArrays(mode, static_cast<GLint>(draw.firstVertex), count);
  } else {
    const void* indices = indexBuffer ? reinterpret_cast<const void*>(static_cast<size_t>(draw.startIndex) * 2)
                                      : static_cast<const void*>(draw.indices);
    glDrawRangeElements(mode, draw.minIndex, draw.minIndex + draw.vertexCount - 1, count, GL_UNSIGNED_SHORT, indices);
  }

  if (!m_bInScene) {
    EndSkinning();
    SyncState(true);
  } else {
    CountDraw();
  }
  return DEV_OK;
}

bool GlDevice::Batchable(const CheckedDraw& draw, const VertexLayout& layout, Matrix16& modelView) const {
  if (!m_bInScene || !GlDrawBatch::Takes(draw, layout)) return false;
  if (m_nVertexProgram == fx::VERTEX_PROGRAM_SKIN_INDEXED4) return false;
  // Lighting reads normals in view space and light positions under the model-view.
  if (m_RenderStates.Get(fx::RS_LIGHTING)) return false;
  // Generated texture coordinates read positions or normals.
  for (uint32_t stage = 0; stage < static_cast<uint32_t>(m_nTexCoordUnits); ++stage) {
    uint32_t index = 0;
    m_Stages.GetState(stage, fx::TSS_TEXCOORDINDEX, index);
    if (index >> 16) return false;
  }
  modelView = ModelView();
  return GlDrawBatch::Affine(modelView);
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
  uint32_t sets[MAX_TEXTURE_STAGES] = {};
  for (int unit = 0; unit < m_nTexCoordUnits; ++unit) sets[unit] = m_Stages.TexCoordSet(static_cast<uint32_t>(unit));
  m_Batch.Open(draw, layout, modelView, blending, sets, m_nTexCoordUnits);
}

void GlDevice::FlushBatch() {
  if (!m_Batch.Close()) return;
  m_pCore->MakeCurrent();
  const VertexLayout layout = DescribeVertexFormat(m_Batch.Format());
  BindArrays(layout, reinterpret_cast<const char*>(m_Batch.Vertices().data()), static_cast<int>(m_Batch.Stride()), 0,
             true, 0, m_Batch.Sets());
  glDrawRangeElements(GL_TRIANGLES, 0, m_Batch.VertexCount() - 1, static_cast<GLsizei>(m_Batch.Indices().size()),
                      GL_UNSIGNED_SHORT, m_Batch.Indices().data());
  CountDraw();
}

void GlDevice::NoteRenderState(uint32_t state) {
  if (m_Batch.IsOpen()) m_Batch.NoteTold(GlDrawBatch::Told::RenderState, 0, state, m_RenderStates.Get(state));
}

void GlDevice::NoteStageState(uint32_t stage, uint32_t state) {
  uint32_t value = 0;
  if (m_Batch.IsOpen() && m_Stages.GetState(stage, state, value) == DEV_OK)
    m_Batch.NoteTold(GlDrawBatch::Told::StageState, stage, state, value);
}

void GlDevice::NoteTexture(uint32_t stage) {
  std::shared_ptr<ITexture> texture;
  if (m_Batch.IsOpen() && m_Stages.GetTexture(stage, texture) == DEV_OK)
    m_Batch.NoteTold(GlDrawBatch::Told::Texture, stage, 0, reinterpret_cast<uintptr_t>(texture.get()));
}

uintptr_t GlDevice::ToldValue(const GlDrawBatch::Note& note) const {
  switch (note.what) {
    case GlDrawBatch::Told::RenderState: return m_RenderStates.Get(note.state);
    case GlDrawBatch::Told::StageState: {
      uint32_t value = 0;
      m_Stages.GetState(note.stage, note.state, value);
      return value;
    }
    case GlDrawBatch::Told::Texture: break;
  }
  std::shared_ptr<ITexture> texture;
  m_Stages.GetTexture(note.stage, texture);
  return reinterpret_cast<uintptr_t>(texture.get());
}

void GlDevice::CountDraw() {
  if (m_pCore->DrawsPerFlush() > 0 && ++m_nDrawsSinceFlush >= m_pCore->DrawsPerFlush()) {
    glFlush();
    m_nDrawsSinceFlush = 0;
  }
}

void GlDevice::BindArrays(const VertexLayout& layout, const char* base, int stride, unsigned vertexBuffer,
                          bool indexed, unsigned indexBuffer, const uint32_t* given) {
  // The buffers stay bound from draw to draw; only a change is sent.
  if (!m_bGlBuffersKnown || m_nGlVertexBuffer != vertexBuffer) {
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    m_nGlVertexBuffer = vertexBuffer;
  }
  if (indexed && (!m_bGlBuffersKnown || m_nGlIndexBuffer != indexBuffer)) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    m_nGlIndexBuffer = indexBuffer;
  }
  if (!m_bGlBuffersKnown && !indexed) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    m_nGlIndexBuffer = 0;
  }
  m_bGlBuffersKnown = true;
  m_pGlVertexBuffer = vertexBuffer ? m_Draw.GetStream0() : nullptr;
  if (indexed) m_pGlIndexBuffer = indexBuffer ? m_Draw.GetIndices() : nullptr;

  // The arrays stay on from draw to draw; only those that change are switched.
  uint32_t arrays = 1u;
  if (layout.normal >= 0) arrays |= 2u;
  if (layout.diffuse >= 0) arrays |= 4u;
  // The specular colour is never read: GL's colour sum stays off, as the device's specular
  // state is not applied, and no stage names it.
  uint32_t sets[MAX_TEXTURE_STAGES] = {};
  for (int unit = 0; unit < m_nTexCoordUnits; ++unit) {
    sets[unit] = given ? given[unit] : m_Stages.TexCoordSet(static_cast<uint32_t>(unit));
    if (sets[unit] < layout.texCoordSets) arrays |= 1u << (8 + unit);
  }
  SetClientArrays(arrays);

  // A batch's list, drawn again from the same memory, and draws from one buffer at one place
  // give the same pointers from draw to draw.
  const std::shared_ptr<IVertexBuffer>& from = m_pGlVertexBuffer;
  const GLsizei glStride = static_cast<GLsizei>(stride);
  if (!m_GlVertexPointer.Holds(from, vertexBuffer, base + layout.position, stride, 3))
    glVertexPointer(3, GL_FLOAT, glStride, base + layout.position);
  if (layout.normal >= 0 && !m_GlNormalPointer.Holds(from, vertexBuffer, base + layout.normal, stride, 3))
    glNormalPointer(GL_FLOAT, glStride, base + layout.normal);
  if (layout.diffuse >= 0) {
    if (!m_GlColourPointer.Holds(from, vertexBuffer, base + layout.diffuse, stride, 4))
      glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, glStride, base + layout.diffuse);
  } else {
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);  // vertices without colour are white
  }
  bool away = false;
  for (int unit = 0; unit < m_nTexCoordUnits; ++unit) {
    if (!(arrays & (1u << (8 + unit)))) continue;
    const uint32_t set = sets[unit];
    const GLint values = static_cast<GLint>(layout.texCoordFloats[set]);
    if (m_GlTexCoordPointers[unit].Holds(from, vertexBuffer, base + layout.texCoord[set], stride, values)) continue;
    if (unit != 0 || away) glClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    away = unit != 0;
    glTexCoordPointer(values, GL_FLOAT, glStride, base + layout.texCoord[set]);
  }
  if (away) glClientActiveTexture(GL_TEXTURE0);
}

bool GlDevice::ArrayPointer::Holds(const std::shared_ptr<IVertexBuffer>& from, unsigned bufferName, const char* where,
                                   int bytes, int values) {
  if (known && name == bufferName && at == where && stride == bytes && size == values) return true;
  buffer = bufferName ? from : nullptr;
  name = bufferName;
  at = where;
  stride = bytes;
  size = values;
  known = true;
  return false;
}

void GlDevice::ForgetArrayPointers() {
  for (ArrayPointer* pointer : {&m_GlVertexPointer, &m_GlNormalPointer, &m_GlColourPointer}) *pointer = ArrayPointer();
  for (ArrayPointer& pointer : m_GlTexCoordPointers) pointer = ArrayPointer();
}

}  // namespace plat::gl
