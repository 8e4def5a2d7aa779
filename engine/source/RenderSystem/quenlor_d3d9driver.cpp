/*
 * Lists the graphics system's adapters as driver objects. The list is built all at once in its
 * constructor, one driver per adapter, and each driver stores the adapter's identifier and its
 * desktop display mode. A driver builds its video-mode list the first time it is asked and keeps
 * it for later calls.
 */
#include "quenlor_d3d9driver.h"

#include "quenlor_assert.h"
#include "quenlor_d3d9videomode.h"
#include "quenlor_exception.h"
#include "quenlor_log.h"
#include "quenlor_string.h"

namespace Quenlor {

CD3D9Driver::CD3D9Driver(plat::IGraphicsSystem* pD3D, unsigned adapterNumber,
                         const plat::AdapterIdentifier& identifier, const plat::DisplayMode& desktopMode)
    : m_pD3D(pD3D),
      m_nAdapterNumber(adapterNumber),
      m_AdapterIdentifier(identifier),
      m_DesktopDisplayMode(desktopMode) {}

CD3D9Driver::~CD3D9Driver() = default;

std::string CD3D9Driver::DriverDescription() const {
  std::string description = m_AdapterIdentifier.description;
  // Trimmed at both ends before being returned.
  Trim(description, true, true);
  return description;
}

CD3D9VideoModeList* CD3D9Driver::GetVideoModeList() {
  // Built once and owned by the driver, which it gets as a back pointer.
  if (!m_pVideoModeList) m_pVideoModeList = std::make_unique<CD3D9VideoModeList>(this);
  return m_pVideoModeList.get();
}

CD3D9DriverList::CD3D9DriverList(plat::IGraphicsSystem* pD3D) {
  // A null interface throws before anything is logged.
  if (!pD3D)
    QUENLOR_EXCEPT(ERR_FILE_NOT_FOUND, "Direct3D9 interface pointer is NULL", "CD3D9DriverList::CD3D9DriverList");

  LogWrite(LOG_INFO, "D3D9: Driver Detection Starts");
  unsigned count = pD3D->GetAdapterCount();
  // Adapters are added in index order, so Item(i) is adapter i.
  for (unsigned adapter = 0; adapter < count; ++adapter) {
    plat::AdapterIdentifier identifier;
    plat::DisplayMode desktop;
    pD3D->GetAdapterIdentifier(adapter, 0, identifier);
    pD3D->GetAdapterDisplayMode(adapter, desktop);
    m_DriverList.push_back(std::make_unique<CD3D9Driver>(pD3D, adapter, identifier, desktop));
  }
  LogWrite(LOG_INFO, "D3D9: Driver Detection Ends");
}

CD3D9DriverList::~CD3D9DriverList() = default;

CD3D9Driver* CD3D9DriverList::Item(unsigned index) {
  // The index must be below the adapter count.
  QUENLOR_ASSERT(index < m_DriverList.size());
  return m_DriverList[index].get();
}

}  // namespace Quenlor
