/*
 * Loads textures from a single image file or from an image list (".ifl") through the resource
 * layer, and builds them from raw RGB or RGBA pixel buffers. Load acquires the file data, decodes
 * one frame (or one per listed picture) and releases the data on every path; a missing or
 * undecodable single picture leaves the texture empty instead of throwing. GetFrame stamps each
 * texture with a global use clock and wakes a sleeping one, so stamps can be compared with the
 * clock to choose textures for Sleep, which drops frames that only this texture holds.
 * CTextureInstance plays a multi-frame texture at its own rate from a random starting phase.
 */
#include "quenlor_texture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/image.h"
#include "platform/pixel_format.h"
#include "quenlor_assert.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_datarange.h"
#include "quenlor_exception.h"
#include "quenlor_log.h"
#include "quenlor_random.h"

namespace Quenlor {

namespace {

// Milliseconds spent loading textures since the start.
uint32_t g_nTotalLoadTime = 0;

// Stamped on a texture when a frame of it is asked for.
uint64_t g_nUseClock = 1;

// Function names carried by the exceptions thrown below.
const char* const LOAD_FUNCTION = "CTexture::Load";
const char* const RAW_FUNCTION = "CTextureImplD3D9::LoadFromRawBuffer";

// The two source formats LoadFromRawBuffer accepts.
constexpr plat::PixelFormat D3DFMT_R8G8B8 = plat::FMT_R8G8B8;
constexpr plat::PixelFormat D3DFMT_A8R8G8B8 = plat::FMT_A8R8G8B8;

plat::IDevice* Device() { return CD3D9RenderSystem::Instance().GetDevice(); }

[[noreturn]] void ThrowLoad(const std::string& name, const std::string& reason) {
  QUENLOR_EXCEPT(ERR_TEXTURE, "Failed to load texture [" + name + "] from memory: " + reason, LOAD_FUNCTION);
}

[[noreturn]] void ThrowRaw(const std::string& name, const std::string& reason) {
  QUENLOR_EXCEPT(ERR_TEXTURE, "Failed to create texture [" + name + "] from raw buffer memory: " + reason,
                 RAW_FUNCTION);
}

// Adds this load's milliseconds to the running total and logs both; the unsigned subtraction still
// gives the right difference if the tick count wraps between start and now.
void LogLoaded(const std::string& name, uint32_t start) {
  const uint32_t elapsed = plat::TickCount() - start;
  g_nTotalLoadTime += elapsed;
  std::string text;
  FormatString(text, "texture %s loaded (%d / %d msec)", name.c_str(), static_cast<int>(elapsed),
               static_cast<int>(g_nTotalLoadTime));
  LogWrite(LOG_INFO, text);
}

}  // namespace

CTexture::CTexture(const std::string& name) : CResource(name) {}

CTexture::~CTexture() = default;

std::shared_ptr<plat::ITexture> CTexture::GetFrame(unsigned i) const {
  // Stamped even when i is out of range, so any request counts as use.
  m_nLastUse = g_nUseClock;
  // Wake is not const; the cast lets this const accessor reload the frames on demand.
  if (m_bAsleep) const_cast<CTexture*>(this)->Wake();
  // After a failed wake the frames are empty and every index yields null.
  return i < m_Frames.size() ? m_Frames[i] : nullptr;
}

uint32_t CTexture::GetSurfaceWidth() const {
  plat::SurfaceDesc desc;
  // Reads the device surface of the first frame's top level; like any GetFrame call, this stamps
  // and may wake the texture.
  std::shared_ptr<plat::ITexture> frame = GetFrame(0);
  if (!frame || frame->GetLevelDesc(0, desc) != plat::DEV_OK) return 0;
  return desc.width;
}

uint32_t CTexture::GetSurfaceHeight() const {
  plat::SurfaceDesc desc;
  std::shared_ptr<plat::ITexture> frame = GetFrame(0);
  if (!frame || frame->GetLevelDesc(0, desc) != plat::DEV_OK) return 0;
  return desc.height;
}

uint64_t CTexture::GetUseClock() { return g_nUseClock; }

void CTexture::AdvanceUseClock() { ++g_nUseClock; }

// Only a texture that already holds frames can become reloadable; the mip count and format are
// kept for Wake's reload.
void CTexture::SetReloadable(int mipLevels, plat::PixelFormat format) {
  m_bReloadable = !m_Frames.empty();
  m_nReloadMips = mipLevels;
  m_ReloadFormat = format;
}

// Only the top level of each frame is counted; frames whose description cannot be read add
// nothing.
uint64_t CTexture::GetFrameBytes() const {
  uint64_t bytes = 0;
  plat::SurfaceDesc desc;
  for (const std::shared_ptr<plat::ITexture>& frame : m_Frames)
    if (frame && frame->GetLevelDesc(0, desc) == plat::DEV_OK) bytes += plat::LevelSize(desc.format, desc.width, desc.height);
  return bytes;
}

bool CTexture::Sleep() {
  if (!m_bReloadable || m_bAsleep || m_Frames.empty()) return false;
  for (const std::shared_ptr<plat::ITexture>& frame : m_Frames)
    if (frame.use_count() > 1) return false;
  m_nSleepingFrames = static_cast<unsigned>(m_Frames.size());
  m_Frames.clear();
  m_bAsleep = true;
  return true;
}

void CTexture::Wake() {
  // Loaded while still marked asleep: the same file gives the same coverage, and the one handed
  // out stays.
  try {
    // Load appends to m_Frames, which Sleep left empty, so the reload does not duplicate frames; a
    // missing file only logs, leaving the frames empty.
    Load(0, 0, m_nReloadMips, m_ReloadFormat);
  } catch (const Exception& e) {
    // An image list that fails partway may already have appended frames; clearing drops them so no
    // partial animation is served.
    m_Frames.clear();
    LogWrite(LOG_ERROR, "The picture [" + m_strName + "] cannot be loaded again: " + e.GetDetails());
  }
  // Cleared even after a failure, so a texture that cannot be reloaded is not retried on every
  // GetFrame.
  m_bAsleep = false;
}

// A failure that the image creator describes in text comes back as null with badData set; a
// failure without text throws, as does the lack of a device.
std::shared_ptr<plat::ITexture> CTexture::MakeFrame(const void* data, unsigned size, int mipLevels,
                                                    plat::PixelFormat format, std::string& badData,
                                                    plat::AlphaCoverage* coverage) {
  plat::IDevice* device = Device();
  if (!device) ThrowLoad(m_strName, CD3D9RenderSystem::GetErrorText(plat::DEVERR_INVALIDCALL));
  std::shared_ptr<plat::ITexture> frame;
  std::string error;
  plat::DeviceResult result = plat::CreateTextureFromFileInMemory(*device, data, size, mipLevels, plat::USAGE_NONE,
                                                                  format, plat::POOL_MANAGED, frame, error, coverage);
  if (result == plat::DEV_OK) return frame;
  if (error.empty()) ThrowLoad(m_strName, CD3D9RenderSystem::GetErrorText(result));
  badData = error;
  return nullptr;
}

void CTexture::Load(unsigned /*width*/, unsigned /*height*/, int mipLevels, plat::PixelFormat format) {
  try {
    // Acquire throws when the file cannot be had; that case is logged and the texture stays empty.
    Acquire();
  } catch (const Exception& e) {
    // A missing texture is not fatal: it stays empty.
    LogRecovered(m_strName, e.GetDetails() + "; the texture stays empty");
    return;
  }
  const uint32_t start = plat::TickCount();
  const void* data = GetData();
  const unsigned size = GetSize();

  try {
    std::string error;
    // Any name containing ".ifl" anywhere, not only as its extension, is read as an image list.
    if (m_strName.find(".ifl") == std::string::npos) {
      plat::ImageInfo info;
      // Waking, the coverage is known already.
      auto coverage = m_bAsleep ? nullptr : std::make_unique<plat::AlphaCoverage>();
      std::shared_ptr<plat::ITexture> frame;
      if (plat::ReadImageInfo(data, size, info, error)) frame = MakeFrame(data, size, mipLevels, format, error, coverage.get());
      if (!frame) {
        // A picture that does not decode (cut short, say) is left out as a missing one is.
        LogRecovered(m_strName, "Failed to load texture [" + m_strName + "] from memory: " + error +
                                    "; the texture stays empty");
        Release();
        return;
      }
      // The size comes from the file header, as ReadImageInfo read it.
      m_nWidth = info.width;
      m_nHeight = info.height;
      m_Frames.push_back(std::move(frame));
      if (coverage && coverage->columns > 0) m_pCoverage = std::move(coverage);
    } else {
      CImageList list = ParseImageList(static_cast<const char*>(data), size, m_strName);
      // A list without pictures shows nothing wherever it is used: at least the log says why.
      if (list.frames.empty()) LogWrite(LOG_WARN, m_strName + ": the image list names no picture, nothing is shown");
      // The list's rate, or CImageList's default when the list gives none that is readable and in
      // range.
      m_fFPS = list.fps;
      for (const std::string& frameName : list.frames) {
        try {
          CResource frameFile(frameName);
          frameFile.Acquire();  // a missing frame throws code 4
          plat::ImageInfo info;
          if (!plat::ReadImageInfo(frameFile.GetData(), frameFile.GetSize(), info, error)) ThrowLoad(frameName, error);
          // Each picture overwrites the size, so the texture ends up with the last picture's width
          // and height.
          m_nWidth = info.width;
          m_nHeight = info.height;
          std::shared_ptr<plat::ITexture> frame = MakeFrame(frameFile.GetData(), frameFile.GetSize(), mipLevels, format, error);
          if (!frame) ThrowLoad(frameName, error);
          m_Frames.push_back(std::move(frame));
        } catch (const Exception& e) {
          // Either file may be the damaged one (a cut list names a cut picture): say both.
          const bool namesPicture = e.GetDetails().find("[" + frameName + "]") != std::string::npos;
          // The list name is always added; the picture name only when the message lacks it, e.g.
          // an error about [b.png] without that name is reported under "anim.ifl, picture
          // [b.png]".
          RethrowNamingFile(namesPicture ? m_strName : m_strName + ", picture [" + frameName + "]", e);
        }
      }
    }
  } catch (...) {
    // Release pairs with the Acquire above on every path: the rethrow here, the early return after
    // an undecodable picture, and normal completion below.
    Release();
    throw;
  }
  Release();
  LogLoaded(m_strName, start);
}

// Finishes a texture whose decode was prepared elsewhere; image lists and a failed finish both
// give false, leaving the frames untouched.
bool CTexture::LoadPrepared(plat::PendingTexture& pending) {
  const uint32_t start = plat::TickCount();
  std::shared_ptr<plat::ITexture> frame;
  if (m_strName.find(".ifl") != std::string::npos || plat::FinishTexture(pending, frame) != plat::DEV_OK) return false;
  m_nWidth = pending.info.width;
  m_nHeight = pending.info.height;
  m_Frames.push_back(std::move(frame));
  if (pending.coverage.columns > 0) m_pCoverage = std::make_unique<plat::AlphaCoverage>(std::move(pending.coverage));
  LogLoaded(m_strName, start);
  return true;
}

void CTexture::LoadFromRawBuffer(const void* pixels, unsigned size, unsigned width, unsigned height,
                                 plat::PixelFormat format, bool square) {
  const plat::PixelFormat pixfmt = format;
  QUENLOR_ASSERT(pixfmt == D3DFMT_R8G8B8 || pixfmt == D3DFMT_A8R8G8B8);
  const unsigned sourceBytes = pixfmt == D3DFMT_R8G8B8 ? 3 : 4;
  // 64-bit arithmetic, so the product cannot wrap: 65536 x 65536 x 4 is 2^34 bytes, beyond any
  // 32-bit size.
  const uint64_t need = static_cast<uint64_t>(width) * height * sourceBytes;
  if (!pixels || size < need) {
    std::string reason;
    FormatString(reason, "buffer of %u bytes for %ux%u pixels of %u bytes", size, width, height, sourceBytes);
    ThrowRaw(m_strName, reason);
  }

  plat::IDevice* device = Device();
  if (!device) ThrowRaw(m_strName, CD3D9RenderSystem::GetErrorText(plat::DEVERR_INVALIDCALL));
  // square makes both sides the larger one (300x200 asks for 300x300); the device may still choose
  // another size or format, which is why the description is read back.
  const unsigned side = std::max(width, height);
  std::shared_ptr<plat::ITexture> texture;
  plat::DeviceResult result = device->CreateTexture(square ? side : width, square ? side : height, 1,
                                                    plat::USAGE_NONE, format, plat::POOL_MANAGED, texture);
  plat::SurfaceDesc desc;
  if (result == plat::DEV_OK) result = texture->GetLevelDesc(0, desc);
  if (result != plat::DEV_OK) ThrowRaw(m_strName, CD3D9RenderSystem::GetErrorText(result));
  // The copy below writes four bytes per pixel, so a surface of any other pixel size is refused.
  if (plat::BytesPerPixel(desc.format) != 4) ThrowRaw(m_strName, "the device made a texture of another format");

  plat::LockedRect rect;
  result = texture->LockRect(0, rect);
  if (result != plat::DEV_OK)
    QUENLOR_EXCEPT(ERR_TEXTURE, "LockRext Failed: " + CD3D9RenderSystem::GetErrorText(result), RAW_FUNCTION);
  uint8_t* rows = static_cast<uint8_t*>(rect.bits);
  // Every row is zeroed first, so any surface area outside the copied pixels (square padding, a
  // larger surface) holds zero bytes.
  for (uint32_t y = 0; y < desc.height; ++y) std::memset(rows + static_cast<size_t>(y) * rect.pitch, 0, desc.width * 4u);

  const uint8_t* source = static_cast<const uint8_t*>(pixels);
  // Clipped to both the source and the surface, so a smaller surface drops the excess pixels.
  const uint32_t copyWidth = std::min(width, desc.width), copyHeight = std::min(height, desc.height);
  for (uint32_t y = 0; y < copyHeight; ++y) {
    // Source rows are tightly packed (width x sourceBytes); destination rows step by the lock's
    // pitch.
    const uint8_t* in = source + static_cast<size_t>(y) * width * sourceBytes;
    uint8_t* out = rows + static_cast<size_t>(y) * rect.pitch;
    for (uint32_t x = 0; x < copyWidth; ++x, in += sourceBytes, out += 4) {
      // R, G, B(, A) bytes to the word 0xAARRGGBB, stored B, G, R, A.
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      // Three-byte sources get a fully opaque alpha.
      out[3] = sourceBytes == 4 ? in[3] : 0xFF;
    }
  }
  texture->UnlockRect(0);

  // Replaces any loaded frames and cannot be reloaded: there is no file behind raw pixels for Wake
  // to read again.
  m_Frames.clear();
  m_bAsleep = false;
  m_bReloadable = false;
  m_pCoverage.reset();
  m_Frames.push_back(std::move(texture));
  // The requested size, not the possibly padded surface's.
  m_nWidth = width;
  m_nHeight = height;
}

// ---------------------------------------------------------------------------------------------

CImageList ParseImageList(const char* text, size_t size, const std::string& name) {
  // Splits the text on whitespace; a first word starting with '#' holds the rate, e.g. "#12.5
  // a.png b.png" gives fps 12.5 and two frames.
  CImageList list;
  std::vector<std::string> words;
  std::string word;
  // i runs up to size inclusive, so a final word with no whitespace after it is still stored.
  for (size_t i = 0; i <= size; ++i) {
    const bool end = i == size || std::isspace(static_cast<unsigned char>(text[i]));
    if (!end) {
      word += text[i];
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  size_t first = 0;
  // Only a '#' at the very first byte counts: after leading whitespace, "#12" becomes a picture
  // name.
  if (size > 0 && text[0] == '#' && !words.empty()) {
    // The whole first word is the rate.
    const std::string rate = words[0].substr(1);
    char* endPtr = nullptr;
    const double value = rate.empty() ? 0.0 : std::strtod(rate.c_str(), &endPtr);
    // The whole rest of the word must parse: "#12fps" or a bare "#" keeps the default rate and
    // logs a warning.
    const bool readable = !rate.empty() && endPtr && *endPtr == '\0';
    if (readable && value >= kMinImageListFps && value <= kMaxImageListFps)
      list.fps = static_cast<float>(value);
    else
      WarnOutOfRange(name, "frame rate", rate, kMinImageListFps, kMaxImageListFps, NumberText(list.fps));
    // The first word is dropped even when its rate was rejected.
    first = 1;
  }
  list.frames.assign(words.begin() + static_cast<long>(first), words.end());
  return list;
}

// ---------------------------------------------------------------------------------------------

CTextureInstance::CTextureInstance(std::shared_ptr<CTexture> texture, float fps)
    : m_pTexture(std::move(texture)), m_fFPS(fps) {
  // A random phase, so instances of one texture do not change frames in step: Random() % 10001 /
  // 10000 spans 0 to 1 of a cycle of count / fps, e.g. 8 frames at 4 fps start between 0 and 2.
  if (m_pTexture && m_pTexture->GetFrameCount() > 1 && m_fFPS > 0.0f) {
    const float phase = static_cast<float>(Random() % 10001) / 10000.0f;
    m_fTime = phase * (static_cast<float>(m_pTexture->GetFrameCount()) / m_fFPS);
  }
}

std::shared_ptr<plat::ITexture> CTextureInstance::GetCurrentFrame() const {
  if (!m_pTexture || m_pTexture->GetFrameCount() == 0) return nullptr;
  const double count = m_pTexture->GetFrameCount();
  // Frame index is floor(time x fps) mod count: time 2.3 at 4 fps with 8 frames gives floor(9.2) =
  // 9, and 9 mod 8 = 1.
  const double step = std::floor(static_cast<double>(m_fTime) * m_fFPS);
  // An infinite or NaN step falls back to the first frame.
  if (!std::isfinite(step)) return m_pTexture->GetFrame(0);
  double index = std::fmod(step, count);
  // fmod keeps the sign of a negative step; adding count maps -1 to count - 1.
  if (index < 0) index += count;
  return m_pTexture->GetFrame(static_cast<unsigned>(index));
}

}  // namespace Quenlor
