// Render targets of the recording fake: the back buffer, texture levels and depth surfaces.
#include "platform/fake/fake_targets.h"

#include "platform/fake/fake_buffers.h"
#include "platform/fake/fake_device.h"

namespace plat::fake {

// Each cast is tried in turn, and a surface that matches none prints "?". Level 2 of texture 5
// prints "#5/2", and depth surface 3 prints "ds3".
std::string SurfaceName(const ISurface* surface) {
  if (!surface) return "null";
  if (auto* own = dynamic_cast<const FakeSurface*>(surface)) return own->IsDepth() ? "autodepth" : "backbuffer";
  if (auto* level = dynamic_cast<const FakeTextureSurface*>(surface))
    return "#" + std::to_string(level->GetTexture().GetId()) + "/" + std::to_string(level->GetLevel());
  if (auto* depth = dynamic_cast<const FakeDepthSurface*>(surface)) return "ds" + std::to_string(depth->GetId());
  return "?";
}

DeviceResult FakeDevice::GetRenderTarget(std::shared_ptr<ISurface>& surface) {
  // This getter returns DEV_OK whatever is stored, while the depth getter below returns
  // DEVERR_NOTAVAILABLE when nothing is bound.
  surface = m_pTarget;
  return DEV_OK;
}

DeviceResult FakeDevice::GetDepthStencilSurface(std::shared_ptr<ISurface>& surface) {
  surface = m_pDepth;
  // m_pDepth is null after a SetRenderTarget call that was given no depth surface.
  return m_pDepth ? DEV_OK : DEVERR_NOTAVAILABLE;
}

DeviceResult FakeDevice::GetSurfaceLevel(const std::shared_ptr<ITexture>& texture, uint32_t level,
                                         std::shared_ptr<ISurface>& surface) {
  // The output is cleared first, so every failure hands back a null surface.
  surface.reset();
  auto fake = std::dynamic_pointer_cast<FakeTexture>(texture);
  // Only this fake's textures are accepted, and levels count from 0: a texture with 3 levels takes
  // 0 to 2. This path records no line.
  if (!fake || level >= fake->GetLevelCount()) return DEVERR_INVALIDCALL;
  // Each call builds a new surface that shares ownership of the texture, so the level stays usable
  // after the caller drops its texture handle.
  surface = std::make_shared<FakeTextureSurface>(std::move(fake), level);
  return DEV_OK;
}

DeviceResult FakeDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, PixelFormat format, uint32_t,
                                                   std::shared_ptr<ISurface>& surface) {
  surface.reset();
  FakeState& state = *m_pCore->state;
  std::string tail = std::to_string(width) + "x" + std::to_string(height) + " " + FormatName(format);
  // The scripted answer comes first, and a scripted failure is returned without the checks below.
  DeviceResult result = state.Answer(FakeCall::CreateDepthStencilSurface);
  bool depthFormat = format == FMT_D16 || format == FMT_D24S8 || format == FMT_D24X8 || format == FMT_D32;
  // Only depth formats and sides from 1 to 16384 pass. A request for 0x600 or 20000x16 gives
  // DEVERR_INVALIDCALL.
  if (result == DEV_OK && (!depthFormat || width == 0 || height == 0 || width > 16384 || height > 16384))
    result = DEVERR_INVALIDCALL;
  // Failures record the requested size and format and take no id.
  if (result != DEV_OK) return state.Note("CreateDepthStencilSurface " + tail, result);
  SurfaceDesc desc;
  desc.format = format;
  desc.width = width;
  desc.height = height;
  // The id is taken only after every check passes, so failed calls leave no gap in the "ds"
  // numbers.
  uint32_t id = ++state.lastDepthId;
  // The shared counts go up in the surface's constructor and down in its destructor, which tracks
  // how many depth surfaces are alive.
  surface = std::make_shared<FakeDepthSurface>(state.textures, id, desc);
  return state.Note("CreateDepthStencilSurface ds" + std::to_string(id) + " " + tail);
}

DeviceResult FakeDevice::SetRenderTarget(const std::shared_ptr<ISurface>& target,
                                         const std::shared_ptr<ISurface>& depth) {
  // The line is built before any check, so rejected calls are recorded too.
  std::string line = "SetRenderTarget " + SurfaceName(target.get()) + " " + SurfaceName(depth.get());
  SurfaceDesc targetDesc, depthDesc;
  // A null target fails here, because ValidTarget's casts of null give null.
  if (!ValidTarget(target.get()) || target->GetDesc(targetDesc) != DEV_OK)
    return m_pCore->state->Note(line, DEVERR_INVALIDCALL);
  if (depth) {
    // The depth surface must be at least as large as the target. With an 800x600 target, a 640x480
    // depth surface is refused and a 1024x768 one is taken.
    if (!ValidDepth(depth.get()) || depth->GetDesc(depthDesc) != DEV_OK || depthDesc.width < targetDesc.width ||
        depthDesc.height < targetDesc.height)
      return m_pCore->state->Note(line, DEVERR_INVALIDCALL);
  }
  // Device state changes only after both checks, so a rejected call leaves target, depth and
  // viewport as they were.
  m_pTarget = target;
  m_pDepth = depth;
  m_nTargetWidth = targetDesc.width;
  m_nTargetHeight = targetDesc.height;
  // The viewport is reset to cover the whole new target.
  m_Viewport = FullViewport(targetDesc.width, targetDesc.height);
  return m_pCore->state->Note(line);
}

bool FakeDevice::ValidTarget(const ISurface* surface) const {
  if (auto* own = dynamic_cast<const FakeSurface*>(surface))
    return !own->IsDepth() && own->IsCurrent() && own->GetCore() == m_pCore.get();
  if (auto* level = dynamic_cast<const FakeTextureSurface*>(surface))
    return (level->GetTexture().GetUsage() & USAGE_RENDERTARGET) != 0;
  return false;
}

bool FakeDevice::ValidDepth(const ISurface* surface) const {
  if (auto* own = dynamic_cast<const FakeSurface*>(surface))
    return own->IsDepth() && own->IsCurrent() && own->GetCore() == m_pCore.get();
  // A created depth surface has a fixed description, so it needs no generation check.
  return dynamic_cast<const FakeDepthSurface*>(surface) != nullptr;
}

}  // namespace plat::fake
