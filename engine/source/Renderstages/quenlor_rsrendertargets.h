// Offscreen drawing: CRSMultipleRenderTargets makes `count` render-target textures, shown to
// the rest of the engine as the engine textures "<name>0", "<name>1", ..., and binds the first
// one with its own depth buffer; CRSRestoreRenderTargets puts back what was bound before.
// Whatever is drawn in between lands in "<name>0". The device textures are remade after every
// device reset. A stage switched off binds nothing and lets go of its device textures: the frame
// is then drawn where it would be without it, and the pass costs nothing, memory included.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_renderstage.h"
#include "quenlor_texture.h"

namespace Quenlor {

class CRSMultipleRenderTargets : public IRenderStage, public IOnLostDeviceNotify {
 public:
  // A negative width or height is the back buffer's. Makes the resources at once.
  CRSMultipleRenderTargets(int nCount, const std::string& name, int nWidth, int nHeight);
  ~CRSMultipleRenderTargets() override;
  CRSMultipleRenderTargets(const CRSMultipleRenderTargets&) = delete;
  CRSMultipleRenderTargets& operator=(const CRSMultipleRenderTargets&) = delete;

  // Saves the bound target, depth surface and viewport, gives each engine texture its device
  // texture as its only frame, binds target 0 with the depth surface and sets the viewport
  // 0, 0, 800 x 600. Without a texture for target 0 it logs (once until the next restore) and
  // leaves the targets as they are.
  void Execute() override;
  // What the restore stage does: the saved target, depth surface and viewport again. Nothing
  // when Execute bound nothing.
  void RestoreTargets();

  // On unless switched off; takes effect at the next Execute. Switched off (and not bound) it
  // releases its resources; switched on again it makes them anew.
  void SetEnabled(bool enabled);
  bool IsEnabled() const { return m_bEnabled; }
  // Whether the last Execute bound the targets: this frame's picture is in "<name>0".
  bool HoldsFrame() const { return m_bHoldsFrame; }

  // Makes the device textures (X8R8G8B8, else R5G6B5) and the depth surface.
  void OnRestore() override;
  // Lets go of them, the frames given to the engine textures included.
  void OnRelease() override;

  unsigned GetCount() const { return static_cast<unsigned>(m_Textures.size()); }
  const std::string& GetName() const { return m_strName; }
  // As asked for (a negative size is the back buffer's).
  int GetRequestedWidth() const { return m_nRequestedWidth; }
  int GetRequestedHeight() const { return m_nRequestedHeight; }
  unsigned GetWidth() const { return m_nWidth; }
  unsigned GetHeight() const { return m_nHeight; }
  // Null for a target that could not be made.
  const std::shared_ptr<plat::ITexture>& GetDeviceTexture(unsigned i) const { return m_DeviceTextures.at(i); }
  const CTextureInstance& GetTexture(unsigned i) const { return m_Textures.at(i); }
  const std::shared_ptr<plat::ISurface>& GetDepthSurface() const { return m_pDepth; }
  const plat::Viewport& GetViewport() const { return m_Viewport; }

 private:
  int m_nRequestedWidth;
  int m_nRequestedHeight;
  unsigned m_nWidth = 0;
  unsigned m_nHeight = 0;
  std::string m_strName;
  std::vector<CTextureInstance> m_Textures;
  std::vector<std::shared_ptr<plat::ITexture>> m_DeviceTextures;
  std::shared_ptr<plat::ISurface> m_pDepth;
  plat::Viewport m_Viewport;

  bool m_bEnabled = true;
  bool m_bBound = false;
  bool m_bHoldsFrame = false;
  bool m_bReported = false;
  std::shared_ptr<plat::ISurface> m_pSavedTarget;
  std::shared_ptr<plat::ISurface> m_pSavedDepth;
  plat::Viewport m_SavedViewport;
  CLostDeviceRegistration m_Registration;
};

class CRSRestoreRenderTargets : public IRenderStage {
 public:
  // Not owned.
  explicit CRSRestoreRenderTargets(CRSMultipleRenderTargets* pStage) : m_pStage(pStage) {}
  void Execute() override {
    if (m_pStage) m_pStage->RestoreTargets();
  }
  CRSMultipleRenderTargets* GetStage() const { return m_pStage; }

 private:
  CRSMultipleRenderTargets* m_pStage;
};

}  // namespace Quenlor
