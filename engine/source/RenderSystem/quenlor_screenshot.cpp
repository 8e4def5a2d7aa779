/*
 * Reads the render window's back buffer as 32-bit pixels, repacks them as tightly packed RGB
 * triples and streams the PNG encoder's output into the file through checked writes. If encoding,
 * any write or the close fails, it removes the file again and answers false.
 */
#include "quenlor_screenshot.h"

#include <stb_image_write.h>

#include <cstdio>
#include <vector>

#include "quenlor_d3d9renderwindow.h"
#include "quenlor_log.h"

namespace Quenlor {

namespace {

struct PngOut {
  FILE* file;
  bool ok;
};

// Called by the encoder for each piece of output. Once a write comes up short, ok stays false and
// later pieces are not written.
void WritePngChunk(void* context, void* data, int size) {
  auto* out = static_cast<PngOut*>(context);
  if (out->ok && size > 0 && std::fwrite(data, 1, static_cast<size_t>(size), out->file) != static_cast<size_t>(size))
    out->ok = false;
}

}  // namespace

bool SaveBackBufferPng(CD3D9RenderWindow* window, const std::string& file) {
  plat::ISurface* backBuffer = window ? window->GetBackBufferSurface() : nullptr;
  plat::SurfaceDesc desc;
  std::vector<uint32_t> argb;
  if (!backBuffer || backBuffer->GetDesc(desc) != plat::DEV_OK || backBuffer->ReadPixels(argb) != plat::DEV_OK) {
    LogWrite(LOG_ERROR, "The back buffer cannot be read for " + file);
    return false;
  }
  // Each pixel gives three bytes: bits 16 to 23, then 8 to 15, then 0 to 7, and the top byte is
  // dropped. For example 0x80FF4010 becomes FF 40 10.
  std::vector<unsigned char> rgb(argb.size() * 3);
  for (size_t i = 0; i < argb.size(); ++i) {
    rgb[i * 3 + 0] = static_cast<unsigned char>(argb[i] >> 16);
    rgb[i * 3 + 1] = static_cast<unsigned char>(argb[i] >> 8);
    rgb[i * 3 + 2] = static_cast<unsigned char>(argb[i]);
  }
  const int width = static_cast<int>(desc.width), height = static_cast<int>(desc.height);
  // Written through our own checked writes: a short write (a full disk, a file-size limit) is a
  // failure, not a truncated picture reported as written.
  FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) {
    LogWrite(LOG_ERROR, "Cannot write " + file);
    return false;
  }
  PngOut sink{out, true};
  // The row stride is width * 3 because rgb has no padding between rows.
  const bool encoded = stbi_write_png_to_func(WritePngChunk, &sink, width, height, 3, rgb.data(), width * 3) != 0;
  const bool closed = std::fclose(out) == 0;
  if (!encoded || !sink.ok || !closed) {
    std::remove(file.c_str());
    LogWrite(LOG_ERROR, "Cannot write " + file);
    return false;
  }
  LogWrite(LOG_INFO, "Wrote " + file);
  return true;
}

}  // namespace Quenlor
