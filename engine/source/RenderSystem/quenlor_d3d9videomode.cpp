/*
 * Builds an adapter's video-mode list. Each enumerated mode of 640x480, 800x600 or 1024x768 is
 * kept once per size and format, with the highest refresh rate seen, in order of first appearance.
 */
#include "quenlor_d3d9videomode.h"

#include "quenlor_d3d9driver.h"
#include "quenlor_exception.h"
#include "quenlor_log.h"

namespace Quenlor {

namespace {

bool IsUsableSize(const plat::DisplayMode& mode) {
  return (mode.width == 640 && mode.height == 480) || (mode.width == 800 && mode.height == 600) ||
         (mode.width == 1024 && mode.height == 768);
}

}  // namespace

// The three 24- and 32-bit formats count as 32; every other format counts as 16.
unsigned CD3D9VideoMode::GetColourDepth() const {
  switch (m_DisplayMode.format) {
    case plat::FMT_R8G8B8:
    case plat::FMT_A8R8G8B8:
    case plat::FMT_X8R8G8B8:
      return 32;
    default:
      return 16;
  }
}

std::string CD3D9VideoMode::GetDescription() const {
  std::string text;
  FormatString(text, "%d x %d @ %d-bit colour", static_cast<int>(GetWidth()), static_cast<int>(GetHeight()),
               static_cast<int>(GetColourDepth()));
  return text;
}

CD3D9VideoModeList::CD3D9VideoModeList(CD3D9Driver* pDriver) {
  if (!pDriver)
    QUENLOR_EXCEPT(ERR_FILE_NOT_FOUND, "pDriver parameter is NULL", "CD3D9VideoModeList::CD3D9VideoModeList");

  plat::IGraphicsSystem* d3d = pDriver->GetD3D();
  unsigned adapter = pDriver->GetAdapterNumber();
  unsigned count = d3d->GetAdapterModeCount(adapter);
  for (unsigned i = 0; i < count; ++i) {
    plat::DisplayMode mode;
    // Modes that fail to enumerate are skipped.
    if (d3d->EnumAdapterModes(adapter, i, mode) != plat::DEV_OK) continue;
    if (!IsUsableSize(mode)) continue;

    bool merged = false;
    // Merges by size and format: 800x600 X8R8G8B8 seen at 60 and then at 75 leaves one entry at
    // 75.
    for (CD3D9VideoMode& known : m_Modes) {
      if (known.GetWidth() == mode.width && known.GetHeight() == mode.height && known.GetFormat() == mode.format) {
        if (mode.refreshRate > known.GetRefreshRate()) known.SetRefreshRate(mode.refreshRate);
        merged = true;
        break;
      }
    }
    if (!merged) m_Modes.emplace_back(mode);
  }
}

CD3D9VideoMode* CD3D9VideoModeList::item(unsigned index) {
  if (index >= m_Modes.size()) QUENLOR_EXCEPT(ERR_GENERAL, "Invalid videomode index", "CD3D9VideoModeList::item");
  // The pointer points into the vector, which no shown code resizes after construction.
  return &m_Modes[index];
}

}  // namespace Quenlor
