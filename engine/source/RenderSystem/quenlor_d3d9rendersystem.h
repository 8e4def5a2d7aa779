// The render system singleton: owns the graphics system, the adapters with their video modes,
// the render window and its device, the device-lost flag and the objects told about a device
// reset. It creates the window for a video mode of adapter 0 and restores a lost device.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "quenlor_math.h"

namespace Quenlor {

class CD3D9Driver;
class CD3D9DriverList;
class CD3D9RenderWindow;

// Owners of device resources. OnRelease comes before every reset attempt, so it may come
// several times before one OnRestore, which follows the reset that succeeds.
class IOnLostDeviceNotify {
 public:
  virtual void OnRestore() = 0;
  virtual void OnRelease() = 0;

 protected:
  // Listeners are not deleted through this interface.
  ~IOnLostDeviceNotify() = default;
};

class CD3D9RenderSystem;

// Keeps a listener registered with one render system for as long as it lives, and takes it off
// when it goes. Either may go first: a registration whose render system is gone does nothing.
class CLostDeviceRegistration {
 public:
  CLostDeviceRegistration() = default;
  ~CLostDeviceRegistration() { Release(); }
  CLostDeviceRegistration(CLostDeviceRegistration&& other) noexcept;
  CLostDeviceRegistration& operator=(CLostDeviceRegistration&& other) noexcept;
  CLostDeviceRegistration(const CLostDeviceRegistration&) = delete;
  CLostDeviceRegistration& operator=(const CLostDeviceRegistration&) = delete;

  // Takes the listener off now.
  void Release();

 private:
  friend class CD3D9RenderSystem;
  using ListenerList = std::vector<IOnLostDeviceNotify*>;
  CLostDeviceRegistration(const std::shared_ptr<ListenerList>& list, IOnLostDeviceNotify* listener)
      : m_pList(list), m_pListener(listener) {}

  std::weak_ptr<ListenerList> m_pList;
  IOnLostDeviceNotify* m_pListener = nullptr;
};

class CD3D9RenderSystem {
 public:
  static CD3D9RenderSystem& Instance();
  // Tests: makes Instance() answer another object until called with null.
  static void ReplaceInstance(CD3D9RenderSystem* renderSystem);

  // Null: the graphics system of this build's backend. Throws code 9 when there is none.
  explicit CD3D9RenderSystem(std::shared_ptr<plat::IGraphicsSystem> graphics = nullptr);
  virtual ~CD3D9RenderSystem();
  CD3D9RenderSystem(const CD3D9RenderSystem&) = delete;
  CD3D9RenderSystem& operator=(const CD3D9RenderSystem&) = delete;

  // Screen pixels and depth 0..1 to world space and back, through the device's viewport,
  // view and projection with an identity world.
  virtual CVector3 UnprojectPoint(const CVector3& screen);
  virtual CVector3 ProjectPoint(const CVector3& world);

  void SetInstanceHandle(plat::InstanceHandle instance) { m_hInstance = instance; }

  // Built on the first call.
  CD3D9DriverList* GetDriverList();

  // The first mode of adapter 0 with exactly that size and colour depth; index -1 and false
  // when there is none, or no adapter at all.
  bool FindVideoMode(int& index, const unsigned& width, const unsigned& height, const unsigned& colourDepth);

  // Creates the window and its device for mode videoModeIndex of adapter 0.
  CD3D9RenderWindow* Initialise(unsigned videoModeIndex, const std::string& title, bool fullscreen);

  bool IsDeviceLost() const { return m_bDeviceLost; }
  void OnDeviceLost();
  // Unbinds the streams, tells every listener to release, resets the device with the window's
  // present parameters; on success tells every listener to restore and clears the flag. A
  // reset that answers "device lost" leaves the flag for the next frame; other failures throw
  // code 5.
  void RestoreLostDevice();

  // The name of a device result, or its hexadecimal value when it has none.
  static std::string GetErrorText(plat::DeviceResult result);

  plat::IDevice* GetDevice() { return m_pD3DDevice.get(); }
  CD3D9RenderWindow* GetRenderWindow() { return m_pRenderWindow; }
  plat::IGraphicsSystem& GetGraphicsSystem() { return *m_pD3D; }

  // Device-owning objects add themselves; they are not owned and are called in this order.
  std::vector<IOnLostDeviceNotify*>& GetLostDeviceListeners() { return *m_pLostDeviceListeners; }
  void AddLostDeviceListener(IOnLostDeviceNotify* listener) { m_pLostDeviceListeners->push_back(listener); }
  void RemoveLostDeviceListener(IOnLostDeviceNotify* listener);
  // Adds the listener until the registration goes.
  CLostDeviceRegistration RegisterLostDeviceListener(IOnLostDeviceNotify* listener);

  // The drawing code binds vertex streams through here, so a reset can unbind each one.
  plat::DeviceResult SetStreamSource(unsigned stream, const std::shared_ptr<plat::IVertexBuffer>& buffer,
                                     unsigned stride);
  unsigned GetBoundStreamCount() const { return m_nBoundStreams; }

 private:
  void UnbindStreams();

  std::shared_ptr<plat::IGraphicsSystem> m_pD3D;
  std::shared_ptr<plat::IDevice> m_pD3DDevice;
  std::unique_ptr<CD3D9DriverList> m_pDriverList;
  CD3D9Driver* m_pActiveDriver = nullptr;
  plat::InstanceHandle m_hInstance = nullptr;
  CD3D9RenderWindow* m_pRenderWindow = nullptr;
  bool m_bDeviceLost = false;
  unsigned m_nBoundStreams = 0;  // streams 0 .. count - 1 may be bound
  // Shared with the registrations, which may outlive the render system.
  std::shared_ptr<std::vector<IOnLostDeviceNotify*>> m_pLostDeviceListeners =
      std::make_shared<std::vector<IOnLostDeviceNotify*>>();
};

}  // namespace Quenlor
