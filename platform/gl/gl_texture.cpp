/*
 * Holds the GL device's 2D textures. Create checks usage, pool, format and size, lays out the mip
 * chain by halving each side down to 1, and makes the GL texture. A lockable texture either keeps
 * a CPU copy of every level (formats that need conversion), or leaves its levels in GL and makes a
 * copy only for a lock; render targets get GL storage alone. Send is the one upload path and keeps
 * two counts: levels still unsent and levels with any alpha below one. Calls that touch GL make
 * the core's context current and bind through ScopedTextureBinding, which restores the previous
 * binding; most also flush pending draws first.
 */
#include "platform/gl/gl_texture.h"
#include "platform/pixel_format.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

#include "platform/gl/gl_device.h"
// Last: it turns the GL entry points into counted calls.
#include "platform/gl/gl_counted.h"

namespace plat::gl {

namespace {

// The cap holds even when GL reports a larger maximum, and also when it reports zero or less.
constexpr uint32_t kMaxSide = 16384;


// Bytes of one row: of texels, or of 4x4 blocks for compressed formats.
uint32_t Pitch(PixelFormat format, uint32_t width) {
  if (IsCompressed(format)) return ((width + 3) / 4) * (format == FMT_DXT1 ? 8 : 16);
  return width * BytesPerPixel(format);
}

// Compressed formats all count as having alpha, so their levels are scanned for transparent
// texels.
bool HasAlpha(PixelFormat format) {
  return format == FMT_A8R8G8B8 || format == FMT_A1R5G5B5 || format == FMT_A4R4G4B4 || IsCompressed(format);
}

// Create rejects every format not listed here; R8G8B8 is turned into X8R8G8B8 before this check.
bool Supported(PixelFormat format) {
  switch (format) {
    case FMT_A8R8G8B8:
    case FMT_X8R8G8B8:
    case FMT_R5G6B5:
    case FMT_X1R5G5B5:
    case FMT_A1R5G5B5:
    case FMT_A4R4G4B4:
    case FMT_DXT1:
    case FMT_DXT3:
    case FMT_DXT5: return true;
    default: return false;
  }
}

// Any format other than DXT1 and DXT3 gets DXT5; Send calls this only for compressed textures.
GLenum CompressedFormat(PixelFormat format) {
  switch (format) {
    case FMT_DXT1: return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;  // DXT1 may carry one-bit alpha
    case FMT_DXT3: return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    default: return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
  }
}

// Every context of the process comes from the same driver, so asking once will do.
bool HasS3tc() {
  // Computed on the first call, which Create makes after the core's context is current.
  static const bool has = HasGlExtension("GL_EXT_texture_compression_s3tc");
  return has;
}

void DrainErrors() {
  // Bounded at 64 reads so a context that keeps reporting errors cannot stall; clearing old errors
  // lets the next glGetError reflect only the calls that follow.
  for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
  }
}

// Reads a little-endian 16-bit word.
uint16_t Word16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Whether a DXT5 block's alpha is 1 for every texel: 8 alphas between the endpoints when the
// first is larger, else 6 with 0 and 255 as the last two codes.
bool OpaqueDxt5Alpha(const uint8_t* block) {
  // The six bytes after the endpoints form 48 bits of 3-bit codes, texel 0 in the lowest bits.
  // Example: a0 = 200, a1 = 255 is the six-value mode, where code 7 gives 255, code 6 gives 0, and
  // codes 2 to 5 are opaque only if both endpoints are 255.
  const unsigned a0 = block[0], a1 = block[1];
  uint64_t codes = 0;
  for (int i = 0; i < 6; ++i) codes |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
  for (int texel = 0; texel < 16; ++texel) {
    const unsigned code = static_cast<unsigned>(codes >> (3 * texel)) & 7u;
    bool one = false;
    if (code == 0) one = a0 == 255;
    else if (code == 1) one = a1 == 255;
    else if (a0 > a1) one = false;  // between a0 and a1 < a0: below 255
    else if (code == 6) one = false;  // 0
    else if (code == 7) one = true;  // 255
    else one = a0 == 255 && a1 == 255;
    if (!one) return false;
  }
  return true;
}

// Whether a level's texels all have alpha 1 (of 8 bits, or all bits of a narrower channel).
bool OpaqueLevel(PixelFormat format, const uint8_t* bytes, size_t size) {
  // Size is the level's byte count; a trailing partial pixel or block is not examined. The 16-bit
  // formats keep alpha in the high bits of each word's second byte.
  switch (format) {
    case FMT_A8R8G8B8:
      for (size_t i = 3; i < size; i += 4)
        if (bytes[i] != 0xFF) return false;
      return true;
    case FMT_A1R5G5B5:
      for (size_t i = 1; i < size; i += 2)
        if (!(bytes[i] & 0x80)) return false;
      return true;
    case FMT_A4R4G4B4:
      for (size_t i = 1; i < size; i += 2)
        if ((bytes[i] & 0xF0) != 0xF0) return false;
      return true;
    case FMT_DXT1:
      // Three-colour blocks (first colour not above the second) make code 3 transparent.
      for (size_t i = 0; i + 8 <= size; i += 8) {
        // A first colour above the second means four colours and no transparent code, so the block
        // is skipped; otherwise bytes 4 to 7 hold one row each, with 2 bits per texel.
        if (Word16(&bytes[i]) > Word16(&bytes[i + 2])) continue;
        for (int row = 0; row < 4; ++row)
          for (int texel = 0; texel < 4; ++texel)
            if (((bytes[i + 4 + row] >> (2 * texel)) & 3) == 3) return false;
      }
      return true;
    case FMT_DXT3:
      // Each DXT3 block starts with 8 bytes of 4-bit alphas, all of which must be 0xFF.
      for (size_t i = 0; i + 16 <= size; i += 16)
        for (size_t b = 0; b < 8; ++b)
          if (bytes[i + b] != 0xFF) return false;
      return true;
    case FMT_DXT5:
      for (size_t i = 0; i + 16 <= size; i += 16)
        if (!OpaqueDxt5Alpha(&bytes[i])) return false;
      return true;
    default:
      return true;  // no alpha channel: GL reads 1
  }
}

}  // namespace

// Scans the extension list on every call and needs a current context.
bool HasGlExtension(const char* name) {
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const char* found = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (found && std::strcmp(found, name) == 0) return true;
  }
  return false;
}

// The texture is bound on unit 0 after saving both the active unit and unit 0's binding.
ScopedTextureBinding::ScopedTextureBinding(unsigned name) {
  glGetIntegerv(GL_ACTIVE_TEXTURE, &m_nActiveUnit);
  glActiveTexture(GL_TEXTURE0);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_nPrevious);
  glBindTexture(GL_TEXTURE_2D, name);
}

// Unit 0's binding is restored while unit 0 is still active, and only then the saved active unit;
// the reverse order would rebind on the wrong unit.
ScopedTextureBinding::~ScopedTextureBinding() {
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_nPrevious));
  glActiveTexture(static_cast<GLenum>(m_nActiveUnit));
}

GlTexture::GlTexture(std::shared_ptr<GlCore> core, uint32_t usage, PixelFormat format)
    : m_pCore(std::move(core)), m_nUsage(usage), m_Format(format) {}

// Levels of 0 asks for the full chain; more than the chain is refused.
DeviceResult GlTexture::Create(const std::shared_ptr<GlCore>& core, uint32_t width, uint32_t height,
                               uint32_t levels, uint32_t usage, PixelFormat format, Pool pool,
                               std::shared_ptr<ITexture>& texture) {
  texture.reset();
  if (format == FMT_R8G8B8) format = FMT_X8R8G8B8;
  // USAGE_RENDERTARGET is the only usage bit accepted, and pools past POOL_SYSTEMMEM are refused.
  if ((usage & ~static_cast<uint32_t>(USAGE_RENDERTARGET)) != 0 || pool > POOL_SYSTEMMEM || !Supported(format))
    return DEVERR_INVALIDCALL;
  core->MakeCurrent();
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  const uint32_t limit = maxSize > 0 && static_cast<uint32_t>(maxSize) < kMaxSide ? static_cast<uint32_t>(maxSize)
                                                                                   : kMaxSide;
  if (width == 0 || height == 0 || width > limit || height > limit) return DEVERR_INVALIDCALL;
  const uint32_t chain = MipChainLength(width, height);
  if (levels == 0) levels = chain;
  if (levels > chain) return DEVERR_INVALIDCALL;
  // Render targets are drawn into, so they take no compressed format.
  if ((usage & USAGE_RENDERTARGET) && IsCompressed(format)) return DEVERR_INVALIDCALL;

  std::shared_ptr<GlTexture> made(new GlTexture(core, usage, format));
  // Without the S3TC extension compressed data is not given to GL as such; such textures keep
  // copies and Send converts them to ARGB words.
  made->m_bCompressed = IsCompressed(format) && HasS3tc();
  const bool lockable = (usage & USAGE_RENDERTARGET) == 0;
  // A8R8G8B8 goes to GL as it stands and GL-compressed levels can be read back raw, so neither
  // needs a kept copy.
  made->m_bKeepCopies = lockable && format != FMT_A8R8G8B8 && !made->m_bCompressed;
  // Until a level is sent it holds zeros: transparent where the format has alpha.
  made->m_Translucent.assign(levels, HasAlpha(format));
  made->m_nTranslucentLevels = HasAlpha(format) ? levels : 0;
  // Only lockable textures without copies start unsent; textures with copies send their zeroed
  // copies at once, and render targets get storage below.
  made->m_Unsent.assign(levels, lockable && !made->m_bKeepCopies);
  made->m_nUnsentLevels = lockable && !made->m_bKeepCopies ? levels : 0;
  for (uint32_t i = 0; i < levels; ++i) {
    ImageLevel level;
    level.width = width;
    level.height = height;
    if (made->m_bKeepCopies) level.bytes.assign(static_cast<size_t>(LevelSize(format, width, height)), 0);
    made->m_Levels.push_back(std::move(level));
    // Example: 256 by 64 halves to 128 by 32, then 64 by 16, on down to 4 by 1, 2 by 1 and 1 by 1.
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
  }

  // Clearing old errors first lets the check after the uploads blame this creation alone; on an
  // error, made is dropped and its destructor deletes the name.
  DrainErrors();
  glGenTextures(1, &made->m_nName);
  {
    ScopedTextureBinding bind(made->m_nName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
    // Render targets get their storage; copies go up as they are; the rest waits for its data.
    for (uint32_t i = 0; i < levels; ++i)
      if (!made->m_Unsent[i]) made->Send(i, lockable ? made->m_Levels[i].bytes.data() : nullptr);
  }
  GLenum error = glGetError();
  if (error != GL_NO_ERROR) return error == GL_OUT_OF_MEMORY ? DEV_E_OUTOFMEMORY : DEVERR_INVALIDCALL;
  texture = std::move(made);
  return DEV_OK;
}

GlTexture::~GlTexture() {
  // A zero name has nothing to delete. Pending draws are flushed because they may still sample
  // this texture.
  if (!m_nName) return;
  m_pCore->FlushDraws();
  m_pCore->MakeCurrent();
  glDeleteTextures(1, &m_nName);
}

DeviceResult GlTexture::GetLevelDesc(uint32_t level, SurfaceDesc& desc) const {
  if (level >= m_Levels.size()) return DEVERR_INVALIDCALL;
  desc.format = m_Format;
  desc.width = m_Levels[level].width;
  desc.height = m_Levels[level].height;
  return DEV_OK;
}

DeviceResult GlTexture::LockRect(uint32_t level, LockedRect& rect) {
  // One lock at a time across all levels; render targets cannot be locked.
  if (level >= m_Levels.size() || m_nLocked >= 0 || (m_nUsage & USAGE_RENDERTARGET)) return DEVERR_INVALIDCALL;
  ImageLevel& copy = m_Levels[level];
  // Without kept copies the lock buffer exists only until UnlockRect, which frees it again.
  if (!m_bKeepCopies) {
    // The copy for this lock: zeros, or the level as GL holds it.
    const size_t size = static_cast<size_t>(LevelSize(m_Format, copy.width, copy.height));
    if (m_Unsent[level])
      copy.bytes.assign(size, 0);
    else
      ReadBack(level, copy.bytes);
  }
  m_nLocked = static_cast<int>(level);
  // The pitch follows the locked level's own width, not the top level's.
  rect.pitch = static_cast<int>(Pitch(m_Format, copy.width));
  rect.bits = copy.bytes.data();
  return DEV_OK;
}

DeviceResult GlTexture::UnlockRect(uint32_t level) {
  if (m_nLocked < 0 || static_cast<uint32_t>(m_nLocked) != level) return DEVERR_INVALIDCALL;
  // Draws batched with the old contents are flushed before the level is replaced.
  m_pCore->FlushDraws();
  m_nLocked = -1;
  m_pCore->MakeCurrent();
  ScopedTextureBinding bind(m_nName);
  Send(level, m_Levels[level].bytes.data());
  // Swapping with an empty vector releases the memory, which clearing alone would keep; the next
  // lock reads the level back from GL.
  if (!m_bKeepCopies) std::vector<uint8_t>().swap(m_Levels[level].bytes);
  return DEV_OK;
}

DeviceResult GlTexture::UploadLevel(uint32_t level, const void* bytes, size_t size) {
  // The size must match the level exactly, so a partial upload is refused.
  if (level >= m_Levels.size() || m_nLocked >= 0 || (m_nUsage & USAGE_RENDERTARGET) || !bytes ||
      size != LevelSize(m_Format, m_Levels[level].width, m_Levels[level].height))
    return DEVERR_INVALIDCALL;
  // The kept copy is updated too, so a later lock sees these bytes.
  if (m_bKeepCopies) std::memcpy(m_Levels[level].bytes.data(), bytes, size);
  m_pCore->FlushDraws();
  m_pCore->MakeCurrent();
  ScopedTextureBinding bind(m_nName);
  Send(level, static_cast<const uint8_t*>(bytes));
  return DEV_OK;
}

// Each unsent level goes up as zeros, after which the unsent count is zero; levels already sent
// are untouched, and no draws are flushed here.
void GlTexture::SendUnsentLevels() {
  if (m_nUnsentLevels == 0) return;
  m_pCore->MakeCurrent();
  ScopedTextureBinding bind(m_nName);
  for (uint32_t i = 0; i < m_Levels.size(); ++i) {
    if (!m_Unsent[i]) continue;
    const std::vector<uint8_t> zeros(static_cast<size_t>(LevelSize(m_Format, m_Levels[i].width, m_Levels[i].height)), 0);
    Send(i, zeros.data());
  }
}

void GlTexture::ReadBack(uint32_t level, std::vector<uint8_t>& bytes) const {
  const ImageLevel& copy = m_Levels[level];
  bytes.assign(static_cast<size_t>(LevelSize(m_Format, copy.width, copy.height)), 0);
  Read(level, m_bCompressed, bytes.data());
}

// Pack state is set so rows follow one another with no padding beyond 4-byte alignment. Compressed
// reads return raw blocks; others return 32-bit BGRA words, decompressed by GL when needed.
void GlTexture::Read(uint32_t level, bool compressed, void* bytes) const {
  // A level drawn into may have draws still waiting in a batch.
  m_pCore->FlushDraws();
  m_pCore->MakeCurrent();
  ScopedTextureBinding bind(m_nName);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  if (compressed)
    glGetCompressedTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), bytes);
  else
    glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bytes);
}

// Null bytes means storage only: the alpha and unsent bookkeeping is left unchanged. The
// translucent count moves only when a level's state flips.
void GlTexture::Send(uint32_t index, const uint8_t* bytes) {
  const ImageLevel& level = m_Levels[index];
  const size_t size = bytes ? static_cast<size_t>(LevelSize(m_Format, level.width, level.height)) : 0;
  if (bytes && HasAlpha(m_Format)) {
    const bool translucent = !OpaqueLevel(m_Format, bytes, size);
    if (translucent != m_Translucent[index]) {
      m_Translucent[index] = translucent;
      m_nTranslucentLevels = translucent ? m_nTranslucentLevels + 1 : m_nTranslucentLevels - 1;
    }
  }
  if (bytes && m_Unsent[index]) {
    m_Unsent[index] = false;
    --m_nUnsentLevels;
  }
  const GLint glLevel = static_cast<GLint>(index);
  const GLsizei width = static_cast<GLsizei>(level.width);
  const GLsizei height = static_cast<GLsizei>(level.height);
  // Formats without alpha get RGB8 storage, so sampling them gives alpha 1.
  const GLint internal = HasAlpha(m_Format) ? GL_RGBA8 : GL_RGB8;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);

  if (!bytes) {  // a render target: storage only
    glTexImage2D(GL_TEXTURE_2D, glLevel, internal, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    return;
  }
  if (m_bCompressed) {
    glCompressedTexImage2D(GL_TEXTURE_2D, glLevel, CompressedFormat(m_Format), width, height, 0,
                           static_cast<GLsizei>(size), bytes);
    return;
  }
  if (m_Format == FMT_A8R8G8B8 || m_Format == FMT_X8R8G8B8) {
    // The words' bytes lie in memory as B, G, R, A; GL drops the X byte of X8R8G8B8.
    glTexImage2D(GL_TEXTURE_2D, glLevel, internal, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bytes);
    return;
  }
  // Converted through a level of the sent bytes (only textures that keep copies come here).
  ImageLevel sent;
  sent.width = level.width;
  sent.height = level.height;
  sent.bytes.assign(bytes, bytes + size);
  std::vector<uint32_t> argb;
  ConvertToArgb(sent, m_Format, argb);
  glTexImage2D(GL_TEXTURE_2D, glLevel, internal, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
               argb.data());
}

// The result is width times height ARGB words; an unsent level reads as zeros without touching GL.
DeviceResult GlTexture::ReadLevel(uint32_t level, std::vector<uint32_t>& argb) const {
  if (level >= m_Levels.size()) return DEVERR_INVALIDCALL;
  argb.assign(static_cast<size_t>(m_Levels[level].width) * m_Levels[level].height, 0u);
  if (!m_Unsent[level]) Read(level, false, argb.data());
  return DEV_OK;
}

}  // namespace plat::gl
