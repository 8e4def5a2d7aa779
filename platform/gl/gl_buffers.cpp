/*
 * Pairs in-memory vertex and index buffers with GL buffer objects. Create checks its arguments,
 * makes the context current and builds an object only for bytes over kMemoryDrawnBytes. Written
 * sends each finished range to that object, and the destructor deletes it. Each GL step puts the
 * target's previous binding back, so the device's bindings survive buffer creation and writes.
 */
#include "platform/gl/gl_buffers.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "platform/gl/gl_device.h"
// Last: it turns the GL entry points into counted calls.
#include "platform/gl/gl_counted.h"

namespace plat::gl {

namespace {

// Clears up to 64 pending GL errors, so the glGetError after glBufferData reports only this
// upload's. The cap bounds the loop.
void DrainErrors() {
  for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
  }
}

// Makes a buffer object holding `bytes` on `target`, leaving the target as it was bound. Small
// buffers get none (name 0).
DeviceResult MakeBufferObject(GLenum target, GLenum binding, const std::vector<uint8_t>& bytes, unsigned& name) {
  name = 0;
  // A buffer of at most kMemoryDrawnBytes bytes gets no object. Name 0 tells Written and the
  // destructor to skip GL.
  if (bytes.size() <= kMemoryDrawnBytes) return DEV_OK;
  DrainErrors();
  GLint previous = 0;
  // The previous binding is read here and bound again after the upload, so the device's own
  // binding is left as it was.
  glGetIntegerv(binding, &previous);
  glGenBuffers(1, &name);
  glBindBuffer(target, name);
  glBufferData(target, static_cast<GLsizeiptr>(bytes.size()), bytes.data(), GL_STATIC_DRAW);
  glBindBuffer(target, static_cast<GLuint>(previous));
  GLenum error = glGetError();
  if (error == GL_NO_ERROR) return DEV_OK;
  // Out of memory maps to its own result; any other GL error becomes an invalid call.
  return error == GL_OUT_OF_MEMORY ? DEV_E_OUTOFMEMORY : DEVERR_INVALIDCALL;
}

void SendRange(GLenum target, GLenum binding, unsigned name, const std::vector<uint8_t>& bytes, uint32_t offset,
               uint32_t size) {
  GLint previous = 0;
  glGetIntegerv(binding, &previous);
  glBindBuffer(target, name);
  // Copies bytes [offset, offset + size) of the in-memory copy to the same offset in the object.
  glBufferSubData(target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size), bytes.data() + offset);
  glBindBuffer(target, static_cast<GLuint>(previous));
}

}  // namespace

GlVertexBuffer::GlVertexBuffer(std::shared_ptr<GlCore> core, uint32_t length, uint32_t format, Pool pool)
    : MemoryVertexBuffer(length, format, pool), m_pCore(std::move(core)) {}

DeviceResult GlVertexBuffer::Create(const std::shared_ptr<GlCore>& core, uint32_t length, uint32_t format, Pool pool,
                                    std::shared_ptr<IVertexBuffer>& buffer) {
  // The output is reset first, so a failed Create leaves the caller with no buffer.
  buffer.reset();
  if (!ValidVertexBufferArguments(length, pool)) return DEVERR_INVALIDCALL;
  core->MakeCurrent();
  std::shared_ptr<GlVertexBuffer> made(new GlVertexBuffer(core, length, format, pool));
  DeviceResult result = MakeBufferObject(GL_ARRAY_BUFFER, GL_ARRAY_BUFFER_BINDING, made->Bytes(), made->m_nName);
  // On failure `made` is dropped here, and its destructor deletes any name glGenBuffers already
  // gave.
  if (result == DEV_OK) buffer = std::move(made);
  return result;
}

GlVertexBuffer::~GlVertexBuffer() {
  if (!m_nName) return;
  // The delete needs the context current; the core the buffer holds keeps that context alive.
  m_pCore->MakeCurrent();
  glDeleteBuffers(1, &m_nName);
}

void GlVertexBuffer::Written(uint32_t offset, uint32_t size) {
  if (!m_nName) return;
  m_pCore->MakeCurrent();
  SendRange(GL_ARRAY_BUFFER, GL_ARRAY_BUFFER_BINDING, m_nName, Bytes(), offset, size);
}

GlIndexBuffer::GlIndexBuffer(std::shared_ptr<GlCore> core, uint32_t length, IndexFormat format, Pool pool)
    : MemoryIndexBuffer(length, format, pool), m_pCore(std::move(core)) {}

DeviceResult GlIndexBuffer::Create(const std::shared_ptr<GlCore>& core, uint32_t length, IndexFormat format,
                                   Pool pool, std::shared_ptr<IIndexBuffer>& buffer) {
  buffer.reset();
  if (!ValidIndexBufferArguments(length, format, pool)) return DEVERR_INVALIDCALL;
  core->MakeCurrent();
  std::shared_ptr<GlIndexBuffer> made(new GlIndexBuffer(core, length, format, pool));
  DeviceResult result =
      MakeBufferObject(GL_ELEMENT_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER_BINDING, made->Bytes(), made->m_nName);
  if (result == DEV_OK) buffer = std::move(made);
  return result;
}

GlIndexBuffer::~GlIndexBuffer() {
  if (!m_nName) return;
  m_pCore->MakeCurrent();
  glDeleteBuffers(1, &m_nName);
}

void GlIndexBuffer::Written(uint32_t offset, uint32_t size) {
  if (!m_nName) return;
  m_pCore->MakeCurrent();
  SendRange(GL_ELEMENT_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER_BINDING, m_nName, Bytes(), offset, size);
}

}  // namespace plat::gl
