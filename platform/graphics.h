// Graphics services: the graphics system that makes windows and devices, the window with its
// event pump, and the device core that draws and presents. One interface; each backend
// (the recording fake in platform/fake/, the GL one beside it) implements all three.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace plat {

// Opaque, pointer-sized handles of the running program and of a window icon.
struct InstanceTag;
struct IconTag;
using InstanceHandle = InstanceTag*;
using IconHandle = IconTag*;

// The handle of the running program; never null.
InstanceHandle GetModuleInstance();

// Result of a device call. The values are the codes the engine's messages and exceptions carry.
using DeviceResult = uint32_t;
enum : DeviceResult {
  DEV_OK = 0,
  DEV_E_FAIL = 0x80004005u,
  DEV_E_OUTOFMEMORY = 0x8007000Eu,
  DEVERR_DEVICELOST = 0x88760868u,
  DEVERR_DEVICENOTRESET = 0x88760869u,
  DEVERR_NOTAVAILABLE = 0x8876086Au,
  DEVERR_INVALIDCALL = 0x8876086Cu,
};

// One platform event, addressed to a window by its id.
enum class WindowEventType : uint32_t {
  Close,  // the user asked to close the window
};

struct WindowEvent {
  uint32_t windowId = 0;
  WindowEventType type = WindowEventType::Close;
};

// The window's procedure: receives every event the pump dispatches to that window.
class IWindowListener {
 public:
  virtual ~IWindowListener() = default;
  virtual void OnWindowEvent(const WindowEvent& event) = 0;
};

struct WindowDesc {
  std::string title;
  unsigned width = 0;
  unsigned height = 0;
  bool fullscreen = false;
};

class IWindow {
 public:
  virtual ~IWindow() = default;
  virtual uint32_t GetId() const = 0;
  // Not owned; null drops the window's events.
  virtual void SetListener(IWindowListener* listener) = 0;
  // Takes the window off the screen. The object stays valid; events for it are dropped from now on.
  virtual void Destroy() = 0;
  virtual bool IsDestroyed() const = 0;
};

struct PresentParameters {
  unsigned backBufferWidth = 0;
  unsigned backBufferHeight = 0;
  bool windowed = true;
};

// The device core: what the frame loop calls on the device.
class IDevice {
 public:
  virtual ~IDevice() = default;
  virtual DeviceResult BeginScene() = 0;
  virtual DeviceResult EndScene() = 0;
  // Shows the whole back buffer in the device's window.
  virtual DeviceResult Present() = 0;
};

class IGraphicsSystem {
 public:
  virtual ~IGraphicsSystem() = default;
  virtual std::unique_ptr<IWindow> CreateWindow(const WindowDesc& desc) = 0;
  // On success sets device; otherwise leaves it empty and answers why.
  virtual DeviceResult CreateDevice(IWindow& window, const PresentParameters& params,
                                    std::shared_ptr<IDevice>& device) = 0;
  // Drains every pending event, handing each to its window's listener; events posted while
  // draining are drained too.
  virtual void PumpEvents() = 0;
};

// The backend this build draws with.
std::shared_ptr<IGraphicsSystem> CreateGraphicsSystem();

}  // namespace plat
