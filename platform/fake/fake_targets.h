// The recording fake's surfaces: the back buffer and automatic depth buffer of a device,
// texture levels, and depth-stencil surfaces of their own.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/fake/fake_device_states.h"
#include "platform/fake/fake_state.h"

namespace plat::fake {

// What a device and its surfaces share: the buffers of the current parameters.
struct FakeDeviceCore {
  std::shared_ptr<FakeState> state;
  PresentParameters params;
  std::vector<uint32_t> pixels;  // the back buffer, top row first
  unsigned generation = 0;       // raised by every reset

  void Rebuild(const PresentParameters& newParams) {
    params = newParams;
    pixels.assign(static_cast<size_t>(params.backBufferWidth) * params.backBufferHeight, 0u);
    ++generation;
  }
};

// The back buffer and the automatic depth buffer of one generation of the device.
class FakeSurface : public ISurface {
 public:
  FakeSurface(std::shared_ptr<FakeDeviceCore> core, bool depth)
      : m_pCore(std::move(core)), m_nGeneration(m_pCore->generation), m_bDepth(depth) {}

  DeviceResult GetDesc(SurfaceDesc& desc) const override {
    if (!IsCurrent()) return DEVERR_INVALIDCALL;
    desc.format = m_bDepth ? m_pCore->params.autoDepthStencilFormat : m_pCore->params.backBufferFormat;
    desc.width = m_pCore->params.backBufferWidth;
    desc.height = m_pCore->params.backBufferHeight;
    return DEV_OK;
  }

  DeviceResult ReadPixels(std::vector<uint32_t>& argb) const override {
    if (m_bDepth || !IsCurrent()) return DEVERR_INVALIDCALL;
    argb = m_pCore->pixels;
    if (m_pCore->params.backBufferFormat != FMT_A8R8G8B8)
      for (uint32_t& pixel : argb) pixel |= 0xFF000000u;
    return DEV_OK;
  }

  bool IsCurrent() const { return m_nGeneration == m_pCore->generation; }
  bool IsDepth() const { return m_bDepth; }
  const FakeDeviceCore* GetCore() const { return m_pCore.get(); }

 private:
  std::shared_ptr<FakeDeviceCore> m_pCore;
  unsigned m_nGeneration;
  bool m_bDepth;
};

// One level of a texture; it keeps the texture alive.
class FakeTextureSurface : public ISurface {
 public:
  FakeTextureSurface(std::shared_ptr<FakeTexture> texture, uint32_t level)
      : m_pTexture(std::move(texture)), m_nLevel(level) {}

  DeviceResult GetDesc(SurfaceDesc& desc) const override { return m_pTexture->GetLevelDesc(m_nLevel, desc); }
  DeviceResult ReadPixels(std::vector<uint32_t>& argb) const override { return m_pTexture->ReadLevel(m_nLevel, argb); }

  FakeTexture& GetTexture() const { return *m_pTexture; }
  uint32_t GetLevel() const { return m_nLevel; }

 private:
  std::shared_ptr<FakeTexture> m_pTexture;
  uint32_t m_nLevel;
};

// A depth-stencil surface made by CreateDepthStencilSurface (default pool).
class FakeDepthSurface : public ISurface {
 public:
  FakeDepthSurface(std::shared_ptr<FakeTextureOptions> counts, uint32_t id, const SurfaceDesc& desc)
      : m_pCounts(std::move(counts)), m_nId(id), m_Desc(desc) {
    ++m_pCounts->liveDepthSurfaces;
  }
  ~FakeDepthSurface() override { --m_pCounts->liveDepthSurfaces; }

  DeviceResult GetDesc(SurfaceDesc& desc) const override {
    desc = m_Desc;
    return DEV_OK;
  }
  DeviceResult ReadPixels(std::vector<uint32_t>&) const override { return DEVERR_INVALIDCALL; }
  uint32_t GetId() const { return m_nId; }

 private:
  std::shared_ptr<FakeTextureOptions> m_pCounts;
  uint32_t m_nId;
  SurfaceDesc m_Desc;
};

// The surface's name in record lines.
std::string SurfaceName(const ISurface* surface);

}  // namespace plat::fake
