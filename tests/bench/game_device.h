// A GL device as the game makes it: an 800 x 600 back buffer, 32-bit colour with depth and
// stencil, on a window of the given size (another size is letterboxed at the present).
#pragma once
#include <memory>

#include "platform/graphics.h"

namespace bench {

inline bool OpenGameDevice(plat::IGraphicsSystem& system, unsigned windowWidth, unsigned windowHeight,
                           std::unique_ptr<plat::IWindow>& window, std::shared_ptr<plat::IDevice>& device) {
  plat::WindowDesc desc;
  desc.width = windowWidth;
  desc.height = windowHeight;
  window = system.CreateWindow(desc);
  if (!window) return false;
  plat::PresentParameters params;
  params.backBufferWidth = 800;
  params.backBufferHeight = 600;
  params.backBufferFormat = plat::FMT_X8R8G8B8;
  params.enableAutoDepthStencil = true;
  params.autoDepthStencilFormat = plat::FMT_D24S8;
  params.deviceWindow = window.get();
  return system.CreateDevice(0, plat::DEVTYPE_HAL, *window, 0, params, device) == plat::DEV_OK;
}

}  // namespace bench
