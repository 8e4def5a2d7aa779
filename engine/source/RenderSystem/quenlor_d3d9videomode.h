// The video modes of one adapter that the program may use: 640 x 480, 800 x 600 and
// 1024 x 768, one entry per size and format, each at the highest refresh rate offered.
#pragma once
#include <string>
#include <vector>

#include "platform/graphics.h"

namespace Quenlor {

class CD3D9Driver;

class CD3D9VideoMode {
 public:
  CD3D9VideoMode() = default;
  explicit CD3D9VideoMode(const plat::DisplayMode& mode) : m_DisplayMode(mode) {}

  unsigned GetWidth() const { return m_DisplayMode.width; }
  unsigned GetHeight() const { return m_DisplayMode.height; }
  unsigned GetRefreshRate() const { return m_DisplayMode.refreshRate; }
  plat::PixelFormat GetFormat() const { return m_DisplayMode.format; }
  // 32 for R8G8B8, A8R8G8B8 and X8R8G8B8; 16 for every other format.
  unsigned GetColourDepth() const;
  // "%d x %d @ %d-bit colour"
  std::string GetDescription() const;

  const plat::DisplayMode& GetDisplayMode() const { return m_DisplayMode; }
  void SetRefreshRate(unsigned rate) { m_DisplayMode.refreshRate = rate; }

 private:
  plat::DisplayMode m_DisplayMode;
};

class CD3D9VideoModeList {
 public:
  // Enumerates the driver's adapter; a null driver throws code 4.
  explicit CD3D9VideoModeList(CD3D9Driver* pDriver);

  unsigned Count() const { return static_cast<unsigned>(m_Modes.size()); }
  // An index at or beyond Count() throws code 0 "Invalid videomode index".
  CD3D9VideoMode* item(unsigned index);

 private:
  std::vector<CD3D9VideoMode> m_Modes;
};

}  // namespace Quenlor
