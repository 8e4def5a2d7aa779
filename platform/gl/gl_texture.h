// GL textures. Rows are uploaded in the order they are given, top row first, so texture
// coordinate v = 0 reads the top row of the image, as on the device the engine was written for.
// GL keeps any size: nothing is rounded to powers of two.
//
// Formats: A8R8G8B8 and X8R8G8B8 memory are BGRA bytes and go up as they are; the 16-bit
// formats are converted to 8 bits a channel; DXT1, DXT3 and DXT5 go up compressed (decoded
// first when the context has no S3TC). LockRect hands out a copy of the level, which UnlockRect
// sends up again. Textures GL holds exactly as sent (A8R8G8B8, DXT stored compressed) keep no
// copy between locks, so each loaded picture lies in memory once: a lock reads the level back.
// Others keep theirs. A level never sent holds zeros, sent to GL when the texture is first bound
// or read, so a loaded picture goes up once. Render-target textures have no copy.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics.h"
#include "platform/image.h"

namespace plat::gl {

class GlCore;

// Whether the current context offers the extension.
bool HasGlExtension(const char* name);

// Binds a texture on unit 0 for the life of the object and then puts back the unit and
// binding that were there, so making textures never disturbs the device's stages.
class ScopedTextureBinding {
 public:
  explicit ScopedTextureBinding(unsigned name);
  ~ScopedTextureBinding();
  ScopedTextureBinding(const ScopedTextureBinding&) = delete;
  ScopedTextureBinding& operator=(const ScopedTextureBinding&) = delete;

 private:
  int m_nActiveUnit = 0;
  int m_nPrevious = 0;
};

class GlTexture : public ITexture {
 public:
  // Levels 0: the full chain. DEVERR_INVALIDCALL for sizes, level counts or formats GL cannot
  // hold; R8G8B8 is made as X8R8G8B8. The core's context is made current.
  static DeviceResult Create(const std::shared_ptr<GlCore>& core, uint32_t width, uint32_t height, uint32_t levels,
                             uint32_t usage, PixelFormat format, Pool pool, std::shared_ptr<ITexture>& texture);
  ~GlTexture() override;

  uint32_t GetLevelCount() const override { return static_cast<uint32_t>(m_Levels.size()); }
  DeviceResult GetLevelDesc(uint32_t level, SurfaceDesc& desc) const override;
  DeviceResult LockRect(uint32_t level, LockedRect& rect) override;
  DeviceResult UnlockRect(uint32_t level) override;
  DeviceResult UploadLevel(uint32_t level, const void* bytes, size_t size) override;

  unsigned GetName() const { return m_nName; }
  const GlCore* GetCore() const { return m_pCore.get(); }
  uint32_t GetUsage() const { return m_nUsage; }
  // Whether GL holds the level compressed.
  bool IsStoredCompressed() const { return m_bCompressed; }
  // Whether levels stay copied between locks (GL does not hold them as they were sent).
  bool KeepsCopies() const { return m_bKeepCopies; }
  // Sends the zeros of the levels never sent; before the texture is bound or read.
  void SendUnsentLevels();
  // Whether every texel of every level reads alpha 1: a format without alpha, or levels sent
  // with nothing but opaque texels. Render targets of a format with alpha are not known to be.
  bool IsOpaque() const { return m_nTranslucentLevels == 0; }

  // Test hook: the level as GL holds it, as ARGB words, top row first.
  DeviceResult ReadLevel(uint32_t level, std::vector<uint32_t>& argb) const;

 private:
  GlTexture(std::shared_ptr<GlCore> core, uint32_t usage, PixelFormat format);
  // Sends `bytes` (the level's size; null: storage only) to GL as the level; notes its opacity.
  void Send(uint32_t level, const uint8_t* bytes);
  // The level's bytes as GL holds them, for a lock.
  void ReadBack(uint32_t level, std::vector<uint8_t>& bytes) const;
  // The level as GL holds it (`compressed`) or as BGRA bytes, into `bytes` of its size; draws
  // waiting for GL are drawn first.
  void Read(uint32_t level, bool compressed, void* bytes) const;

  std::shared_ptr<GlCore> m_pCore;
  unsigned m_nName = 0;
  uint32_t m_nUsage;
  PixelFormat m_Format;
  bool m_bCompressed = false;
  bool m_bKeepCopies = false;
  std::vector<ImageLevel> m_Levels;  // sizes always; bytes while copied (see above)
  std::vector<bool> m_Unsent;        // by level: never sent, zeros
  unsigned m_nUnsentLevels = 0;
  std::vector<bool> m_Translucent;   // by level: may hold a texel with alpha below 1
  unsigned m_nTranslucentLevels = 0;
  int m_nLocked = -1;
};

}  // namespace plat::gl
