// The GL graphics system over SDL2: the displays as adapters with their modes, SDL windows,
// GL devices and the event pump.
#pragma once
#include <memory>
#include <string>

#include "platform/graphics.h"
#include "platform/gl/gl_window.h"
#include "platform/gl/sdl_video.h"

namespace plat::gl {

class GlGraphicsSystem : public IGraphicsSystem {
 public:
  explicit GlGraphicsSystem(std::shared_ptr<SdlVideo> video);
  ~GlGraphicsSystem() override;

  unsigned GetAdapterCount() override;
  DeviceResult GetAdapterIdentifier(unsigned adapter, uint32_t flags, AdapterIdentifier& identifier) override;
  DeviceResult GetAdapterDisplayMode(unsigned adapter, DisplayMode& mode) override;
  unsigned GetAdapterModeCount(unsigned adapter) override;
  DeviceResult EnumAdapterModes(unsigned adapter, unsigned mode, DisplayMode& displayMode) override;
  // The back buffer always has 24 bits of depth and 8 of stencil: D16, D24X8 and D24S8 are
  // served by it, D32 is not offered.
  DeviceResult CheckDepthStencilFormat(unsigned adapter, PixelFormat adapterFormat, PixelFormat depthFormat) override;
  DeviceResult CheckDepthStencilMatch(unsigned adapter, PixelFormat adapterFormat, PixelFormat renderTargetFormat,
                                      PixelFormat depthFormat) override;
  DeviceResult GetDeviceCaps(unsigned adapter, DeviceType type, DeviceCaps& caps) override;

  std::unique_ptr<IWindow> CreateWindow(const WindowDesc& desc) override;
  DeviceResult CreateDevice(unsigned adapter, DeviceType type, IWindow& window, uint32_t behaviourFlags,
                            const PresentParameters& params, std::shared_ptr<IDevice>& device) override;
  void PumpEvents() override;
  void Sleep(uint32_t milliseconds) override;

 private:
  std::vector<DisplayMode> Modes(unsigned adapter);

  std::shared_ptr<SdlVideo> m_pVideo;
  std::shared_ptr<GlWindowRegistry> m_pRegistry;
  std::string m_strRenderer;  // GL's renderer and version, from the first device's context
};

// SDL's pixel formats in our numbering; FMT_UNKNOWN for those without one.
PixelFormat FromSdlFormat(uint32_t sdlFormat);

// Null when SDL offers no video driver, or only one that shows nothing ("offscreen", "dummy")
// without SDL_VIDEODRIVER asking for it by name: a window nobody sees would run until killed.
// `error`, when given, gets the reason for the player.
std::shared_ptr<IGraphicsSystem> CreateGlGraphicsSystem(std::string* error = nullptr);

}  // namespace plat::gl
