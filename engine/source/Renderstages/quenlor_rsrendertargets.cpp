/*
 * Keeps engine textures whose only frames are device render-target textures, made in OnRestore and
 * dropped in OnRelease; the lost-device interface also calls these two around device resets.
 * Execute saves the device's bound target, depth surface and viewport, then binds texture 0 with
 * the stage's own depth surface. RestoreTargets, run by a later CRSRestoreRenderTargets, puts the
 * saved state back. m_bBound pairs the two calls: a second Execute before the restore does
 * nothing, and switching off while bound defers the release.
 */
#include "quenlor_rsrendertargets.h"

#include "quenlor_d3d9renderwindow.h"
#include "quenlor_log.h"
#include "quenlor_texturemanager.h"

namespace Quenlor {

namespace {

void LogFailure(const char* what, plat::DeviceResult result) {
  std::string text;
  LogWrite(LOG_ERROR, FormatString(text, "Failed to create %s, reason: 0x%x", what, static_cast<unsigned>(result)));
}

}  // namespace

CRSMultipleRenderTargets::CRSMultipleRenderTargets(int nCount, const std::string& name, int nWidth, int nHeight)
    : m_nRequestedWidth(nWidth), m_nRequestedHeight(nHeight), m_strName(name) {
  CTextureManager& textures = CTextureManager::Instance();
  // The engine textures are named name plus index, so name "rt" with count 2 gives "rt0" and
  // "rt1". They live as long as the stage, while their device frames come and go.
  for (int i = 0; i < nCount; ++i) m_Textures.push_back(textures.CreateTexture(name + std::to_string(i)));
  m_DeviceTextures.resize(m_Textures.size());
  m_Registration = CD3D9RenderSystem::Instance().RegisterLostDeviceListener(this);
  OnRestore();
}

CRSMultipleRenderTargets::~CRSMultipleRenderTargets() { OnRelease(); }

void CRSMultipleRenderTargets::SetEnabled(bool enabled) {
  if (enabled == m_bEnabled) return;
  m_bEnabled = enabled;
  // While still bound, the release waits. Once RestoreTargets clears m_bBound, the next Execute
  // sees the stage off with m_pDepth still set and releases then.
  if (enabled)
    OnRestore();
  else if (!m_bBound)
    OnRelease();
}

void CRSMultipleRenderTargets::OnRestore() {
  CD3D9RenderSystem& renderSystem = CD3D9RenderSystem::Instance();
  plat::IDevice* device = renderSystem.GetDevice();
  if (!device || !m_bEnabled) return;
  CD3D9RenderWindow* window = renderSystem.GetRenderWindow();
  const unsigned backWidth = window ? window->GetPresentParameters().backBufferWidth : 0;
  const unsigned backHeight = window ? window->GetPresentParameters().backBufferHeight : 0;
  // A requested width of -1 with a 1024-wide back buffer gives 1024; with no render window it
  // gives 0.
  m_nWidth = m_nRequestedWidth < 0 ? backWidth : static_cast<unsigned>(m_nRequestedWidth);
  m_nHeight = m_nRequestedHeight < 0 ? backHeight : static_cast<unsigned>(m_nRequestedHeight);

  for (size_t i = 0; i < m_Textures.size(); ++i) {
    std::shared_ptr<plat::ITexture>& texture = m_DeviceTextures[i];
    texture.reset();
    // Each target tries X8R8G8B8 first, then R5G6B5, logging each failed format. A target that
    // fails both stays null.
    for (plat::PixelFormat format : {plat::FMT_X8R8G8B8, plat::FMT_R5G6B5}) {
      plat::DeviceResult result = device->CreateTexture(m_nWidth, m_nHeight, 1, plat::USAGE_RENDERTARGET, format,
                                                        plat::POOL_DEFAULT, texture);
      if (result == plat::DEV_OK && texture) break;
      texture.reset();
      LogFailure("MultipleRenderTargetTexture", result);
    }
  }
  m_pDepth.reset();
  plat::DeviceResult result = device->CreateDepthStencilSurface(m_nWidth, m_nHeight, plat::FMT_D24X8, 0, m_pDepth);
  if (result != plat::DEV_OK) {
    m_pDepth.reset();
    LogFailure("MultipleRenderTargetDepthSurface", result);
  }

  // Fixed: the game draws its 800 x 600 picture into the corner of larger targets.
  m_Viewport = plat::Viewport();
  m_Viewport.width = 800;
  m_Viewport.height = 600;
  // A new set of resources may succeed, so the missing-texture message may be logged once more.
  m_bReported = false;
}

void CRSMultipleRenderTargets::OnRelease() {
  // Dropping the saved surfaces and clearing m_bBound means a RestoreTargets after a release does
  // nothing.
  m_pSavedTarget.reset();
  m_pSavedDepth.reset();
  m_bBound = false;
  m_bHoldsFrame = false;
  for (std::shared_ptr<plat::ITexture>& texture : m_DeviceTextures) texture.reset();
  // The engine textures lose their frames too, so they no longer hand out the released device
  // textures.
  for (CTextureInstance& instance : m_Textures)
    if (CTexture* texture = instance.GetTexture()) texture->ReleaseFrames();
  m_pDepth.reset();
}

void CRSMultipleRenderTargets::Execute() {
  plat::IDevice* device = CD3D9RenderSystem::Instance().GetDevice();
  if (!device || m_bBound) return;
  // Cleared first so that every early return below reports that this frame is not in the textures.
  m_bHoldsFrame = false;
  if (!m_bEnabled) {
    // Switched off while bound: the frame that was shown from the textures is over now.
    if (m_pDepth) OnRelease();
    return;
  }
  std::shared_ptr<plat::ISurface> surface;
  // Only target 0 is bound; the other targets serve only as frames of their engine textures.
  if (m_DeviceTextures.empty() || !m_DeviceTextures[0] ||
      device->GetSurfaceLevel(m_DeviceTextures[0], 0, surface) != plat::DEV_OK) {
    if (!m_bReported) {
      std::string text;
      LogWrite(LOG_ERROR, FormatString(text, "Render target \"%s0\" has no texture: drawing to the back buffer",
                                       m_strName.c_str()));
      m_bReported = true;
    }
    return;
  }
  // Without a target to go back to, nothing is bound and no state is changed.
  if (device->GetRenderTarget(m_pSavedTarget) != plat::DEV_OK || !m_pSavedTarget) {
    m_pSavedTarget.reset();
    return;
  }
  if (device->GetDepthStencilSurface(m_pSavedDepth) != plat::DEV_OK) m_pSavedDepth.reset();
  device->GetViewport(m_SavedViewport);

  for (size_t i = 0; i < m_Textures.size(); ++i) {
    CTexture* texture = m_Textures[i].GetTexture();
    if (!texture) continue;
    // Frames are handed out again each frame, so after a reset the engine textures carry the newly
    // made device textures. A null target leaves its engine texture with no frame.
    texture->ReleaseFrames();
    if (m_DeviceTextures[i]) texture->AddFrame(m_DeviceTextures[i]);
  }

  // m_pDepth is null here when its creation failed in OnRestore.
  plat::DeviceResult result = device->SetRenderTarget(surface, m_pDepth);
  if (result != plat::DEV_OK) {
    std::string text;
    LogWrite(LOG_ERROR, FormatString(text, "Render target \"%s0\" cannot be bound, reason: 0x%x", m_strName.c_str(),
                                     static_cast<unsigned>(result)));
    m_pSavedTarget.reset();
    m_pSavedDepth.reset();
    return;
  }
  device->SetViewport(m_Viewport);
  m_bBound = true;
  m_bHoldsFrame = true;
}

void CRSMultipleRenderTargets::RestoreTargets() {
  if (!m_bBound) return;
  m_bBound = false;
  plat::IDevice* device = CD3D9RenderSystem::Instance().GetDevice();
  if (device) {
    plat::DeviceResult result = device->SetRenderTarget(m_pSavedTarget, m_pSavedDepth);
    if (result != plat::DEV_OK) {
      std::string text;
      LogWrite(LOG_ERROR, FormatString(text, "The targets bound before \"%s0\" cannot be bound again, reason: 0x%x",
                                       m_strName.c_str(), static_cast<unsigned>(result)));
    }
    device->SetViewport(m_SavedViewport);
  }
  m_pSavedTarget.reset();
  m_pSavedDepth.reset();
}

}  // namespace Quenlor
