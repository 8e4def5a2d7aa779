// Every texture by name, loaded once; hands out instances that share it. Told about device
// resets by the render system it was made under.
#pragma once
#include <future>
#include <map>
#include <memory>
#include <string>

#include "quenlor_d3d9rendersystem.h"
#include "quenlor_texture.h"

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
  // other work. Image lists, registered names and files that cannot be made so are left to
  // LoadTexture. Needs the device.
  void Prefetch(const std::string& name, int mipLevels, plat::PixelFormat format);
  // Waits for the pictures not asked for yet and forgets them (before the device goes).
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

  // Around a device reset: OnRelease drops the frames of the textures flagged for it.
  void OnRestore() override;
  void OnRelease() override;

 private:
  struct Prefetched {
    int mipLevels = 0;
    plat::PixelFormat format = plat::FMT_UNKNOWN;
    std::future<std::shared_ptr<plat::PendingTexture>> pending;
  };

  std::map<std::string, std::shared_ptr<CTexture>> m_Textures;
  std::map<std::string, Prefetched> m_Prefetched;
  CLostDeviceRegistration m_Registration;
};

}  // namespace Quenlor
