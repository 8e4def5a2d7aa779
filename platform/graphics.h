// Graphics services: the graphics system that lists adapters and modes and makes windows and
// devices, the window with its event pump, and the device core that draws and presents. One
// interface; each backend (the recording fake in platform/fake/, GL over SDL2 in platform/gl/)
// implements all three.
//
// Conventions the engine was written for hold on every backend: matrices are 16 floats row by
// row, multiplied as row vectors; colours are ARGB words; depth runs 0..1; the back buffer and
// every surface hold their top row first, and pixel rows and viewports count from the top.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

// ---- adapters and modes ----

struct DisplayMode {
  unsigned width = 0;
  unsigned height = 0;
  unsigned refreshRate = 0;  // Hz, 0 when the display does not say
  PixelFormat format = FMT_UNKNOWN;
};

struct AdapterIdentifier {
  std::string driver;
  std::string description;  // names the backend and the renderer
  uint64_t driverVersion = 0;
  uint32_t vendorId = 0;
  uint32_t deviceId = 0;
  uint32_t subSysId = 0;
  uint32_t revision = 0;
  uint8_t deviceIdentifier[16] = {};
  uint32_t whqlLevel = 0;
};

enum DeviceType : uint32_t { DEVTYPE_HAL = 1, DEVTYPE_REF = 2 };

// Behaviour flags of device creation.
enum : uint32_t {
  CREATE_SOFTWARE_VERTEXPROCESSING = 0x20,
  CREATE_HARDWARE_VERTEXPROCESSING = 0x40,
};

struct DeviceCaps {
  unsigned maxVertexBlendMatrices = 0;
  unsigned maxVertexBlendMatrixIndex = 0;
};

// Every mode list offers these sizes in X8R8G8B8 and R5G6B5 besides the display's own modes:
// many displays list only their current size.
struct StandardModeSize {
  unsigned width;
  unsigned height;
};
extern const StandardModeSize kStandardModeSizes[3];  // 640x480, 800x600, 1024x768

// The display's own modes followed by the standard ones at the given refresh rate.
std::vector<DisplayMode> WithStandardModes(std::vector<DisplayMode> displayModes, unsigned refreshRate);

// ---- windows and their events ----

class IWindow;

enum class WindowEventType : uint32_t {
  Close,                  // the user asked to close the window (close box, quit request)
  MouseMove,
  LeftButtonDown,
  LeftButtonUp,
  LeftButtonDoubleClick,  // the second press of a double click
  RightButtonDown,
  RightButtonUp,
  KeyDown,
  KeyUp,
  Activate,               // focus gained or lost
  MovedOrResized,         // at most one per window and pump
};

// One platform event, addressed to a window by its id, in the shape of the window messages
// the engine was written for.
struct WindowEvent {
  uint32_t windowId = 0;
  WindowEventType type = WindowEventType::Close;
  // Mouse events: back-buffer pixels, clamped to the back buffer.
  uint16_t x = 0;
  uint16_t y = 0;
  // Key events: virtual-key code (Windows numbering); key data: repeat count 1 in bits 0-15,
  // set-1 scan code in bits 16-23, extended-key flag bit 24, bits 30 and 31 set on release.
  uint32_t virtualKey = 0;
  uint32_t keyData = 0;
  unsigned char character = 0;  // code page 1251; 0 when the key types nothing
  bool shift = false;
  bool control = false;
  // Activate: true when the window gained the focus.
  bool active = false;
};

// The window's procedure: receives every event the pump dispatches to that window.
class IWindowListener {
 public:
  virtual ~IWindowListener() = default;
  virtual void OnWindowEvent(const WindowEvent& event) = 0;
};

struct WindowDesc {
  std::string title;     // code page 1251
  unsigned width = 0;    // client size
  unsigned height = 0;
  bool fullscreen = false;  // fullscreen covers the desktop at (0, 0); the back buffer is scaled
  bool centred = true;      // windowed: centred on the desktop, else placed at (x, y)
  int x = 0;
  int y = 0;
  unsigned minWidth = 0;    // smallest client size the user may give the window
  unsigned minHeight = 0;
  IconHandle icon = nullptr;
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

  virtual void SetTitle(const std::string& title) = 0;  // code page 1251
  virtual void GetPosition(int& x, int& y) const = 0;
  virtual void SetPosition(int x, int y) = 0;
  // Places a windowed window where a centred WindowDesc places it at creation, for its client size.
  virtual void Centre() = 0;
  virtual void GetClientSize(unsigned& width, unsigned& height) const = 0;
  virtual void SetClientSize(unsigned width, unsigned height) = 0;
  virtual bool IsMinimised() const = 0;
  // The windowed/fullscreen style switch; the size and place of a windowed window are set apart.
  virtual void SetFullscreen(bool fullscreen) = 0;
  virtual bool IsFullscreen() const = 0;
  // False hides the system mouse cursor while it is over the window.
  virtual void SetSystemCursorVisible(bool visible) = 0;
  // Queues a close request, as the close box does; the next pump delivers it.
  virtual void PostCloseRequest() = 0;
};

// ---- the device core ----

enum SwapEffect : uint32_t { SWAPEFFECT_DISCARD = 1, SWAPEFFECT_FLIP = 2, SWAPEFFECT_COPY = 3 };

// What a device is created and reset with. Zero-initialised, as the engine expects to fill it.
struct PresentParameters {
  unsigned backBufferWidth = 0;
  unsigned backBufferHeight = 0;
  PixelFormat backBufferFormat = FMT_UNKNOWN;
  unsigned backBufferCount = 0;
  uint32_t multiSampleType = 0;  // accepted and ignored: no backend multisamples
  SwapEffect swapEffect = SWAPEFFECT_DISCARD;
  IWindow* deviceWindow = nullptr;  // not owned
  bool windowed = false;
  bool enableAutoDepthStencil = false;
  PixelFormat autoDepthStencilFormat = FMT_UNKNOWN;
};

// Pixels from the top-left corner; x and y count from the top of the target.
struct Viewport {
  uint32_t x = 0;
  uint32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  float minZ = 0.0f;
  float maxZ = 1.0f;
};

// x2 and y2 lie one past the last pixel.
struct Rect {
  int32_t x1 = 0;
  int32_t y1 = 0;
  int32_t x2 = 0;
  int32_t y2 = 0;
};

enum : uint32_t { CLEAR_TARGET = 1, CLEAR_ZBUFFER = 2, CLEAR_STENCIL = 4 };

// Transform numbers; world matrix n (0..255) is TS_WORLD + n.
enum TransformState : uint32_t {
  TS_VIEW = 2,
  TS_PROJECTION = 3,
  TS_TEXTURE0 = 16,
  TS_WORLD = 256,
};
inline uint32_t WorldMatrix(unsigned index) { return TS_WORLD + index; }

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

// A surface of the device: the back buffer or a depth buffer. Shared-owned with the device
// core, so it may be released after the device is gone. One fetched before a reset answers
// DEVERR_INVALIDCALL afterwards; fetch it again.
class ISurface {
 public:
  virtual ~ISurface() = default;
  virtual DeviceResult GetDesc(SurfaceDesc& desc) const = 0;
  // Colour surfaces: every pixel as an ARGB word, top row first; formats without alpha read
  // alpha 255. Depth surfaces answer DEVERR_INVALIDCALL.
  virtual DeviceResult ReadPixels(std::vector<uint32_t>& argb) const = 0;
};

// ---------------------------------------------------------------------------------------------
// Vertex and index buffers: shared-owned like textures. Every pool keeps its bytes, so a reset
// loses nothing; default-pool buffers still count as default-pool resources for a reset.

enum PrimitiveType : uint32_t { PT_LINELIST = 2, PT_TRIANGLELIST = 4, PT_TRIANGLESTRIP = 5 };
enum IndexFormat : uint32_t { FMT_INDEX16 = 101 };

// Vertices a primitive count spans: 2n lines, 3n list triangles, n + 2 strip triangles; 0 for
// an unknown type or no primitives.
uint32_t PrimitiveVertexCount(PrimitiveType type, uint32_t primitiveCount);

class IVertexBuffer {
 public:
  virtual ~IVertexBuffer() = default;
  virtual uint32_t GetSize() const = 0;
  // The vertex format given at creation (informational: drawing uses the device's format).
  virtual uint32_t GetFormat() const = 0;
  // Bytes offset .. offset + size (size 0: to the end) to write until Unlock; one lock at a time.
  virtual DeviceResult Lock(uint32_t offset, uint32_t size, void*& data) = 0;
  virtual DeviceResult Unlock() = 0;
};

class IIndexBuffer {
 public:
  virtual ~IIndexBuffer() = default;
  virtual uint32_t GetSize() const = 0;
  virtual IndexFormat GetFormat() const = 0;
  virtual DeviceResult Lock(uint32_t offset, uint32_t size, void*& data) = 0;
  virtual DeviceResult Unlock() = 0;
};

// Palette entries of the skinning program: "worldview00" .. "worldview20".
constexpr uint32_t MAX_SKIN_MATRICES = 21;

class IDevice {
 public:
  virtual ~IDevice() = default;

  // DEV_OK, DEVERR_DEVICELOST (not usable yet) or DEVERR_DEVICENOTRESET (reset it now).
  virtual DeviceResult TestCooperativeLevel() = 0;
  // Rebuilds the back and depth buffers for the parameters, puts every render and texture-stage
  // state, transform, the vertex program, the vertex format and the viewport back to their
  // defaults, makes the back buffer the render target and unbinds every texture, stream and
  // index buffer. Managed resources survive.
  virtual DeviceResult Reset(const PresentParameters& params) = 0;

  virtual DeviceResult BeginScene() = 0;
  virtual DeviceResult EndScene() = 0;
  // Shows the whole back buffer in the device's window.
  virtual DeviceResult Present() = 0;

  // No rectangles: the whole current viewport of the current target. Rectangles are clipped to
  // the viewport.
  virtual DeviceResult Clear(uint32_t rectCount, const Rect* rects, uint32_t flags, uint32_t colour,
                             float z, uint32_t stencil) = 0;

  // A viewport outside the current render target answers DEVERR_INVALIDCALL.
  virtual DeviceResult SetViewport(const Viewport& viewport) = 0;
  virtual DeviceResult GetViewport(Viewport& viewport) = 0;

  // 16 floats, row by row. Unset transforms are the identity.
  virtual DeviceResult SetTransform(uint32_t state, const float* matrix) = 0;
  virtual DeviceResult GetTransform(uint32_t state, float* matrix) = 0;

  // Render states by number (platform/fx_format.h lists them as fx::RS_*). Every number is
  // stored; the backend applies those it understands.
  virtual DeviceResult SetRenderState(uint32_t state, uint32_t value) = 0;
  virtual DeviceResult GetRenderState(uint32_t state, uint32_t& value) = 0;

  // ---- drawing (platform/vertex_format.h describes the formats) ----
  // `length` in bytes; `format` is kept with the buffer. Usage flags are accepted and ignored.
  virtual DeviceResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t format, Pool pool,
                                          std::shared_ptr<IVertexBuffer>& buffer) = 0;
  virtual DeviceResult CreateIndexBuffer(uint32_t length, uint32_t usage, IndexFormat format, Pool pool,
                                         std::shared_ptr<IIndexBuffer>& buffer) = 0;
  // Streams 0 .. 15; the device holds the bound buffer. Null unbinds the stream. Only stream 0
  // is drawn from.
  virtual DeviceResult SetStreamSource(unsigned stream, const std::shared_ptr<IVertexBuffer>& buffer,
                                       unsigned stride) = 0;
  // Indexed draws read these indices, each added to baseVertexIndex. Null unbinds.
  virtual DeviceResult SetIndices(const std::shared_ptr<IIndexBuffer>& indices, unsigned baseVertexIndex) = 0;
  // The format of the vertices the draws read (0 after creation and reset).
  virtual DeviceResult SetVertexFormat(uint32_t format) = 0;
  virtual DeviceResult GetVertexFormat(uint32_t& format) = 0;
  // From stream 0. Every draw answers DEVERR_INVALIDCALL, drawing nothing, when it would read
  // past a buffer, when an index leaves minIndex .. minIndex + vertexCount - 1, when the stride
  // is smaller than the format's vertex or for an unknown primitive type; no primitives is a
  // successful draw of nothing.
  virtual DeviceResult DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) = 0;
  virtual DeviceResult DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                            uint32_t startIndex, uint32_t primitiveCount) = 0;
  // From memory the caller keeps until the call returns. Afterwards stream 0 and the indices
  // are unbound, as the device the engine was written for leaves them.
  virtual DeviceResult DrawPrimitiveFromMemory(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                               uint32_t stride) = 0;
  virtual DeviceResult DrawIndexedPrimitiveFromMemory(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                                      uint32_t primitiveCount, const void* indices,
                                                      IndexFormat indexFormat, const void* vertices,
                                                      uint32_t stride) = 0;

  // ---- render targets ----
  // The current render target (the back buffer until targets are switched, and again after a
  // reset) and depth buffer (null when there is none).
  virtual DeviceResult GetRenderTarget(std::shared_ptr<ISurface>& surface) = 0;
  virtual DeviceResult GetDepthStencilSurface(std::shared_ptr<ISurface>& surface) = 0;
  // Level `level` of a texture of this device as a surface; it keeps the texture alive. Only
  // levels of render-target textures can become the render target.
  virtual DeviceResult GetSurfaceLevel(const std::shared_ptr<ITexture>& texture, uint32_t level,
                                       std::shared_ptr<ISurface>& surface) = 0;
  // A depth-stencil surface (D16, D24S8, D24X8 or D32) in the default pool; multisampling is
  // accepted and ignored.
  virtual DeviceResult CreateDepthStencilSurface(uint32_t width, uint32_t height, PixelFormat format,
                                                 uint32_t multiSampleType, std::shared_ptr<ISurface>& surface) = 0;
  // Draws go into `target` (the back buffer or a render-target texture level of this device)
  // with `depth` (null: none; else a depth surface at least as large). The viewport becomes the
  // whole target. DEVERR_INVALIDCALL for null, stale or foreign surfaces, leaving the targets.
  virtual DeviceResult SetRenderTarget(const std::shared_ptr<ISurface>& target,
                                       const std::shared_ptr<ISurface>& depth) = 0;

  // Textures: creation and binding. `levels` 0 asks for the full chain. A device may round
  // the size up (see GetLevelDesc); R8G8B8 is made as X8R8G8B8.
  virtual DeviceResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                     PixelFormat format, Pool pool,
                                     std::shared_ptr<ITexture>& texture) = 0;
  // Stages 0 .. MAX_TEXTURE_STAGES - 1; the device holds the bound texture. Null unbinds.
  virtual DeviceResult SetTexture(uint32_t stage, const std::shared_ptr<ITexture>& texture) = 0;
  virtual DeviceResult GetTexture(uint32_t stage, std::shared_ptr<ITexture>& texture) = 0;

  // Texture-stage states, numbered as platform/fx_format.h names them (fx::TSS_*).
  virtual DeviceResult SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) = 0;
  virtual DeviceResult GetTextureStageState(uint32_t stage, uint32_t state, uint32_t& value) = 0;
  // fx::VertexProgram values.
  virtual DeviceResult SetVertexProgram(uint32_t program) = 0;
  virtual DeviceResult GetVertexProgram(uint32_t& program) = 0;
  // What the skinning program (fx::VERTEX_PROGRAM_SKIN_INDEXED4) reads: `count` (at most
  // MAX_SKIN_MATRICES) palette matrices, bone x world x view, 16 floats each row by row, and the
  // projection. The effect runtime hands them over when it applies a pass that selects it.
  virtual DeviceResult SetSkinningMatrices(const float* palette, uint32_t count, const float projection[16]) = 0;

  // Effects (platform/effect_runtime.h). Whether this backend can apply the assignment; a
  // technique is valid when all of its are.
  virtual bool ValidateState(const fx::StateAssignment& state) const = 0;
  virtual DeviceResult CreateEffect(const fx::EffectDesc& desc, std::unique_ptr<IEffect>& effect) = 0;
};

// ---- the graphics system ----

class IGraphicsSystem {
 public:
  virtual ~IGraphicsSystem() = default;

  virtual unsigned GetAdapterCount() = 0;
  virtual DeviceResult GetAdapterIdentifier(unsigned adapter, uint32_t flags, AdapterIdentifier& identifier) = 0;
  // The desktop mode.
  virtual DeviceResult GetAdapterDisplayMode(unsigned adapter, DisplayMode& mode) = 0;
  // The display's modes and the standard ones, in the order the display gives them.
  virtual unsigned GetAdapterModeCount(unsigned adapter) = 0;
  virtual DeviceResult EnumAdapterModes(unsigned adapter, unsigned mode, DisplayMode& displayMode) = 0;
  // Whether a depth-stencil format can be made while the adapter shows adapterFormat, and
  // whether it can be used with a render target of renderTargetFormat. DEVERR_NOTAVAILABLE if not.
  virtual DeviceResult CheckDepthStencilFormat(unsigned adapter, PixelFormat adapterFormat,
                                               PixelFormat depthFormat) = 0;
  virtual DeviceResult CheckDepthStencilMatch(unsigned adapter, PixelFormat adapterFormat,
                                              PixelFormat renderTargetFormat, PixelFormat depthFormat) = 0;
  virtual DeviceResult GetDeviceCaps(unsigned adapter, DeviceType type, DeviceCaps& caps) = 0;

  // Null when the platform cannot make the window.
  virtual std::unique_ptr<IWindow> CreateWindow(const WindowDesc& desc) = 0;
  // On success sets device; otherwise leaves it empty and answers why. The device draws into
  // params.deviceWindow, or into window when that is null.
  virtual DeviceResult CreateDevice(unsigned adapter, DeviceType type, IWindow& window, uint32_t behaviourFlags,
                                    const PresentParameters& params, std::shared_ptr<IDevice>& device) = 0;

  // Drains every pending event, handing each to its window's listener; events posted while
  // draining are drained too.
  virtual void PumpEvents() = 0;

  // Waits; the fake only records the wait.
  virtual void Sleep(uint32_t milliseconds) = 0;
};

// The backend this build draws with: GL over SDL2 when built with it, else the recording fake.
// Null when there is nothing to draw on; GraphicsSystemError then says why.
std::shared_ptr<IGraphicsSystem> CreateGraphicsSystem();

// Why the last CreateGraphicsSystem answered null, for the player; empty after a success.
std::string GraphicsSystemError();

}  // namespace plat
