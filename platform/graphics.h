// Graphics services: the graphics system that makes windows and devices, the window with its
// event pump, and the device core that draws and presents. One interface; each backend
// (the recording fake in platform/fake/, the GL one beside it) implements all three.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/pixel_format.h"

namespace plat {

namespace fx {
struct EffectDesc;
struct StateAssignment;
}  // namespace fx
class IEffect;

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

// ---------------------------------------------------------------------------------------------
// Textures: made by the device, shared-owned, so one may outlive the device that made it.

enum TextureUsage : uint32_t { USAGE_NONE = 0, USAGE_RENDERTARGET = 1, USAGE_DEPTHSTENCIL = 2 };
enum Pool : uint32_t { POOL_DEFAULT = 0, POOL_MANAGED = 1, POOL_SYSTEMMEM = 2 };

constexpr uint32_t MAX_TEXTURE_STAGES = 8;

struct SurfaceDesc {
  PixelFormat format = FMT_UNKNOWN;
  unsigned width = 0;
  unsigned height = 0;
};

// Rows of a locked level, top row first; compressed levels by rows of 4x4 blocks.
struct LockedRect {
  int pitch = 0;
  void* bits = nullptr;
};

class ITexture {
 public:
  virtual ~ITexture() = default;
  virtual uint32_t GetLevelCount() const = 0;
  virtual DeviceResult GetLevelDesc(uint32_t level, SurfaceDesc& desc) const = 0;
  // The level's texels for reading and writing until UnlockRect; one lock at a time.
  virtual DeviceResult LockRect(uint32_t level, LockedRect& rect) = 0;
  virtual DeviceResult UnlockRect(uint32_t level) = 0;
  // Replaces a whole level: tightly packed rows in the texture's format, top row first.
  virtual DeviceResult UploadLevel(uint32_t level, const void* bytes, size_t size) = 0;
};

// Transform numbers; world matrix n (0..255) is TS_WORLD + n. Matrices are 16 floats row by
// row, multiplied as row vectors.
enum TransformState : uint32_t {
  TS_VIEW = 2,
  TS_PROJECTION = 3,
  TS_TEXTURE0 = 16,
  TS_WORLD = 256,
};

// The device core: what the frame loop calls on the device.
class IDevice {
 public:
  virtual ~IDevice() = default;
  virtual DeviceResult BeginScene() = 0;
  virtual DeviceResult EndScene() = 0;
  // Shows the whole back buffer in the device's window.
  virtual DeviceResult Present() = 0;

  // --- Textures: creation and binding ---
  // `levels` 0 asks for the full chain. A device may round the size up (see GetLevelDesc);
  // R8G8B8 is made as X8R8G8B8.
  virtual DeviceResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                     PixelFormat format, Pool pool,
                                     std::shared_ptr<ITexture>& texture) = 0;
  // Stages 0 .. MAX_TEXTURE_STAGES - 1; the device holds the bound texture. Null unbinds.
  virtual DeviceResult SetTexture(uint32_t stage, const std::shared_ptr<ITexture>& texture) = 0;
  virtual DeviceResult GetTexture(uint32_t stage, std::shared_ptr<ITexture>& texture) = 0;

  // --- Device states, numbered as platform/fx_format.h names them ---
  virtual DeviceResult SetRenderState(uint32_t state, uint32_t value) = 0;
  virtual DeviceResult GetRenderState(uint32_t state, uint32_t& value) = 0;
  virtual DeviceResult SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) = 0;
  virtual DeviceResult GetTextureStageState(uint32_t stage, uint32_t state, uint32_t& value) = 0;
  // fx::VertexProgram values.
  virtual DeviceResult SetVertexProgram(uint32_t program) = 0;
  virtual DeviceResult GetVertexProgram(uint32_t& program) = 0;
  // Unset transforms are the identity.
  virtual DeviceResult SetTransform(uint32_t state, const float* matrix) = 0;
  virtual DeviceResult GetTransform(uint32_t state, float* matrix) = 0;

  // --- Effects (platform/effect_runtime.h) ---
  // Whether this backend can apply the assignment; a technique is valid when all of its are.
  virtual bool ValidateState(const fx::StateAssignment& state) const = 0;
  virtual DeviceResult CreateEffect(const fx::EffectDesc& desc, std::unique_ptr<IEffect>& effect) = 0;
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
