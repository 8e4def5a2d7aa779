// The display adapters: one driver record per adapter with its identifier, desktop mode,
// the device made on it and its video-mode list.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics.h"

namespace Quenlor {

class CD3D9VideoModeList;

class CD3D9Driver {
 public:
  CD3D9Driver(plat::IGraphicsSystem* pD3D, unsigned adapterNumber, const plat::AdapterIdentifier& identifier,
              const plat::DisplayMode& desktopMode);
  ~CD3D9Driver();
  CD3D9Driver(const CD3D9Driver&) = delete;
  CD3D9Driver& operator=(const CD3D9Driver&) = delete;

  plat::IGraphicsSystem* GetD3D() const { return m_pD3D; }
  unsigned GetAdapterNumber() const { return m_nAdapterNumber; }
  const plat::AdapterIdentifier& GetAdapterIdentifier() const { return m_AdapterIdentifier; }
  const plat::DisplayMode& GetDesktopMode() const { return m_DesktopDisplayMode; }
  // The adapter description without leading and trailing blanks, tabs and carriage returns.
  std::string DriverDescription() const;

  // Null until a device is made on this adapter.
  const std::shared_ptr<plat::IDevice>& GetD3DDevice() const { return m_pD3DDevice; }
  void SetD3DDevice(std::shared_ptr<plat::IDevice> device) { m_pD3DDevice = std::move(device); }

  // Built on the first request.
  CD3D9VideoModeList* GetVideoModeList();

 private:
  plat::IGraphicsSystem* m_pD3D;
  std::shared_ptr<plat::IDevice> m_pD3DDevice;
  unsigned m_nAdapterNumber;
  plat::AdapterIdentifier m_AdapterIdentifier;
  plat::DisplayMode m_DesktopDisplayMode;
  std::unique_ptr<CD3D9VideoModeList> m_pVideoModeList;
};

class CD3D9DriverList {
 public:
  // Reads every adapter; a null graphics system throws code 4.
  explicit CD3D9DriverList(plat::IGraphicsSystem* pD3D);
  ~CD3D9DriverList();
  CD3D9DriverList(const CD3D9DriverList&) = delete;
  CD3D9DriverList& operator=(const CD3D9DriverList&) = delete;

  unsigned Count() const { return static_cast<unsigned>(m_DriverList.size()); }
  CD3D9Driver* Item(unsigned index);

 private:
  std::vector<std::unique_ptr<CD3D9Driver>> m_DriverList;
};

}  // namespace Quenlor
