// Every texture by name, loaded once; hands out instances that share it. Told about device
// resets by the render system it was made under.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "quenlor_d3d9rendersystem.h"
#include "quenlor_texture.h"
#include "quenlor_worker.h"

namespace Quenlor {

class CTextureManager : public IOnLostDeviceNotify {
 public:
  static CTextureManager& Instance();
  // Public so that tests can work on a manager of their own.
  CTextureManager();
  virtual ~CTextureManager();
  CTextureManager(const CTextureManager&) = delete;
  CTextureManager& operator=(const CTextureManager&) = delete;

  // An instance of the registered texture of that name, else of a texture loaded now, logged
  // ("TexName[name]") and registered. Width and height are not used.
  CTextureInstance LoadTexture(const std::string& name, unsigned width, unsigned height, int mipLevels,
                               plat::PixelFormat format);
  // Starts making the picture file ready on the worker thread (CWorker), for a LoadTexture of the same
  // name, mip levels and format soon after: a start-up loads the next pictures while it does
  // other work; a LoadTexture before the worker has reached it makes it ready on the spot. Image
  // lists, registered names and files that cannot be made so are left to LoadTexture. Needs the
  // device.
  void Prefetch(const std::string& name, int mipLevels, plat::PixelFormat format);
  // Forgets the pictures not asked for yet (before the device goes): those the worker has not
  // started are left undone, the others waited for.
  void DropPrefetched();
  // Get-or-create without loading: a render target fills the frames itself.
  CTextureInstance CreateTexture(const std::string& name);
  // Get-or-create, then CTexture::LoadFromRawBuffer.
  CTextureInstance LoadTextureFromRawBuffer(const std::string& name, const void* pixels, unsigned size,
                                            unsigned width, unsigned height, plat::PixelFormat format,
                                            bool square = true);
  // Forgets the name, so a later load reads the file anew; instances keep showing the texture,
  // which goes with the last of them. False when the name is not registered.
  bool DeleteTexture(const std::string& name);

  // Pictures of screens not shown: BeginUseWindow starts a window of use, and SleepUnused puts
  // to sleep (CTexture::Sleep) the pictures loaded from files, of at least `minBytes` on the
  // device, not asked for a frame since; each is loaded again when next asked for. Returns the
  // bytes let go.
  void BeginUseWindow() {
    CTexture::AdvanceUseClock();
    m_nWindowStart = CTexture::GetUseClock();
  }
  uint64_t SleepUnused(uint64_t minBytes);

  // Around a device reset: OnRelease drops the frames of the textures flagged for it.
  void OnRestore() override;
  void OnRelease() override;

 private:
  // The texture is made, handed over and deleted on this thread only; the worker fills the
  // levels' bytes through a plain pointer and holds nothing of the texture. The job goes first
  // (cancelled or waited for), then the texture.
  struct Prefetched {
    int mipLevels = 0;
    plat::PixelFormat format = plat::FMT_UNKNOWN;
    std::unique_ptr<plat::PendingTexture> pending;
    CWorkerJob<bool> filled;
  };

  std::map<std::string, std::shared_ptr<CTexture>> m_Textures;
  std::map<std::string, Prefetched> m_Prefetched;
  CLostDeviceRegistration m_Registration;
  uint64_t m_nWindowStart = 0;
};

}  // namespace Quenlor
