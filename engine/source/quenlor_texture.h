// Texture resources: one or more device textures (frames) loaded from an image file or from an
// image list (".ifl": a frame rate and the frames' file names), and the instances that show a
// texture at their own time and rate.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/alpha_coverage.h"
#include "platform/graphics.h"
#include "platform/texture_loader.h"
#include "quenlor_resource.h"

namespace Quenlor {

class CTexture : public CResource {
 public:
  explicit CTexture(const std::string& name);
  ~CTexture() override;

  using CResource::Load;
  // Reads the file and makes its frames. A picture that is missing, empty or does not decode is
  // a WARN line and leaves the texture without frames; a frame file of a list that is missing
  // throws code 4, one that does not decode code 10 (the list's name in the message).
  // Width and height are not used: the image's own size is.
  void Load(unsigned width, unsigned height, int mipLevels, plat::PixelFormat format);
  // The same from a picture made ready in the background (CTextureManager::Prefetch); false,
  // leaving the texture as it was, when it could not be made that way.
  bool LoadPrepared(plat::PendingTexture& pending);
  // One square frame, as wide as the larger side, holding `width` x `height` pixels of R, G, B
  // (R8G8B8) or R, G, B, A (A8R8G8B8) bytes in its top-left corner; the rest is zero. Not
  // `square`: a frame of exactly `width` x `height` (as far as the device allows).
  void LoadFromRawBuffer(const void* pixels, unsigned size, unsigned width, unsigned height,
                         plat::PixelFormat format, bool square = true);

  unsigned GetFrameCount() const { return m_bAsleep ? m_nSleepingFrames : static_cast<unsigned>(m_Frames.size()); }
  // Null when `i` is out of range. Stamps the texture with the use clock; a sleeping texture is
  // loaded again first.
  std::shared_ptr<plat::ITexture> GetFrame(unsigned i) const;
  // Render targets fill their frames themselves.
  void AddFrame(std::shared_ptr<plat::ITexture> frame) {
    m_bReloadable = false;
    m_Frames.push_back(std::move(frame));
  }
  void ReleaseFrames() {
    m_Frames.clear();
    m_bAsleep = false;
  }

  // --- sleeping: a picture loaded from its file may let go of its frames while it is not shown ---
  // The texture was loaded from its file with these arguments and can be loaded so again.
  void SetReloadable(int mipLevels, plat::PixelFormat format);
  // Lets go of the frames of a reloadable texture, keeping what is known of it (frame count,
  // sizes, rate, coverage): the next GetFrame loads them again. False for other textures and for
  // frames still held elsewhere (they would not go).
  bool Sleep();
  bool IsAsleep() const { return m_bAsleep; }
  // The frames' top levels as the device holds them, in bytes.
  uint64_t GetFrameBytes() const;
  // GetFrame stamps its texture with the use clock; a new window of use advances it.
  static uint64_t GetUseClock();
  static void AdvanceUseClock();
  uint64_t GetLastUse() const { return m_nLastUse; }

  float GetFPS() const { return m_fFPS; }
  // The image size the file states (for a list, that of its last frame).
  uint32_t GetWidth() const { return m_nWidth; }
  uint32_t GetHeight() const { return m_nHeight; }
  // Frame 0's top level as the device made it; 0 without frames.
  uint32_t GetSurfaceWidth() const;
  uint32_t GetSurfaceHeight() const;

  // Where a single picture of at least plat::COVERAGE_MIN_SIDE texels a side shows anything
  // (plat::AlphaCoverage); null for image lists, smaller pictures and made textures.
  const plat::AlphaCoverage* GetCoverage() const { return m_pCoverage.get(); }

  bool GetReleaseOnLoss() const { return m_bReleaseOnLoss; }
  void SetReleaseOnLoss(bool release) { m_bReleaseOnLoss = release; }

 private:
  // Loads the frames of a sleeping texture again; logged when the file no longer loads.
  void Wake();
  // Null with the reason in `badData` for a file that does not decode; a device that refuses
  // throws.
  std::shared_ptr<plat::ITexture> MakeFrame(const void* data, unsigned size, int mipLevels, plat::PixelFormat format,
                                            std::string& badData, plat::AlphaCoverage* coverage = nullptr);

  uint32_t m_nWidth = 0;
  uint32_t m_nHeight = 0;
  float m_fFPS = 10.0f;
  bool m_bReleaseOnLoss = false;
  bool m_bReloadable = false;
  bool m_bAsleep = false;
  unsigned m_nSleepingFrames = 0;
  int m_nReloadMips = 1;
  plat::PixelFormat m_ReloadFormat = plat::FMT_UNKNOWN;
  mutable uint64_t m_nLastUse = 0;
  std::vector<std::shared_ptr<plat::ITexture>> m_Frames;
  std::unique_ptr<plat::AlphaCoverage> m_pCoverage;
};

// An image list's text: "#<rate>" as the very first word, then the frame file names separated
// by any blanks and line breaks. A rate that is not a number from kMinImageListFps to
// kMaxImageListFps gives 10 and a WARN line naming `name`: faster than any screen shows, a list
// freezes on one frame.
constexpr double kMinImageListFps = 0.01;
constexpr double kMaxImageListFps = 1000.0;
struct CImageList {
  float fps = 10.0f;
  std::vector<std::string> frames;
};
CImageList ParseImageList(const char* text, size_t size, const std::string& name = "image list");

// A texture shown at its own time and rate; instances share the texture, which lives as long as
// the last of them.
class CTextureInstance {
 public:
  CTextureInstance() = default;
  // Time 0, or for an animated texture a random phase within one run of its frames, so that
  // instances made together do not run in step.
  CTextureInstance(std::shared_ptr<CTexture> texture, float fps);

  CTexture* GetTexture() const { return m_pTexture.get(); }
  bool IsAnimated() const { return m_pTexture && m_pTexture->GetFrameCount() > 1; }
  // The frame floor(time x rate) taken modulo the frame count (so negative times step
  // backwards); frame 0 when that is not a finite number. Null without texture or frames.
  std::shared_ptr<plat::ITexture> GetCurrentFrame() const;

  void AdvanceTime(float seconds) { m_fTime += seconds; }
  void SetTime(float seconds) { m_fTime = seconds; }
  float GetTime() const { return m_fTime; }
  void SetFPS(float fps) { m_fFPS = fps; }
  float GetFPS() const { return m_fFPS; }

 private:
  std::shared_ptr<CTexture> m_pTexture;
  float m_fTime = 0.0f;
  float m_fFPS = 10.0f;
};

}  // namespace Quenlor
