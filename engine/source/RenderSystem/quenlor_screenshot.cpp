#include "quenlor_screenshot.h"

#include <stb_image_write.h>

#include <vector>

#include "quenlor_d3d9renderwindow.h"
#include "quenlor_log.h"

namespace Quenlor {

bool SaveBackBufferPng(CD3D9RenderWindow* window, const std::string& file) {
  plat::ISurface* backBuffer = window ? window->GetBackBufferSurface() : nullptr;
  plat::SurfaceDesc desc;
  std::vector<uint32_t> argb;
  if (!backBuffer || backBuffer->GetDesc(desc) != plat::DEV_OK || backBuffer->ReadPixels(argb) != plat::DEV_OK) {
    LogWrite(LOG_ERROR, "The back buffer cannot be read for " + file);
    return false;
  }
  std::vector<unsigned char> rgb(argb.size() * 3);
  for (size_t i = 0; i < argb.size(); ++i) {
    rgb[i * 3 + 0] = static_cast<unsigned char>(argb[i] >> 16);
    rgb[i * 3 + 1] = static_cast<unsigned char>(argb[i] >> 8);
    rgb[i * 3 + 2] = static_cast<unsigned char>(argb[i]);
  }
  const int width = static_cast<int>(desc.width), height = static_cast<int>(desc.height);
  if (!stbi_write_png(file.c_str(), width, height, 3, rgb.data(), width * 3)) {
    LogWrite(LOG_ERROR, "Cannot write " + file);
    return false;
  }
  LogWrite(LOG_INFO, "Wrote " + file);
  return true;
}

}  // namespace Quenlor
