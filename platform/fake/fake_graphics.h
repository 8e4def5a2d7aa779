// The recording fake graphics backend: no screen, no drawing. Calls that change something on
// the system, its windows and its devices append one line to a single ordered record that
// tests read; pure queries (Get*, Check*, mode lists) are not recorded. Tests fill its event
// queue, script its adapters, and script the answers of the calls that may fail. It is a fake
// and says so: nothing it "shows" is visible anywhere. Its back buffer is a plain pixel array
// that only Clear writes.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/fx_format.h"
#include "platform/graphics.h"

namespace plat::fake {

struct FakeState;

// One adapter as the fake reports it. The mode list is `modes` followed by the standard modes
// at the desktop's refresh rate.
struct FakeAdapter {
  FakeAdapter();
  AdapterIdentifier identifier;
  DisplayMode desktop;                     // 1024 x 768, 60 Hz, X8R8G8B8
  std::vector<DisplayMode> modes;          // 800 x 600, 60 Hz, X8R8G8B8
  std::vector<PixelFormat> depthFormats;   // D16, D24S8, D24X8, D32
  bool depthStencilMatches = true;         // every valid depth format suits every target
  DeviceCaps caps;                         // 4 blend matrices, index 255
};

// What the window manager did to a window; tests change it to play the window manager.
struct FakeWindowState {
  std::string title;
  int x = 0;
  int y = 0;
  unsigned width = 0;
  unsigned height = 0;
  unsigned minWidth = 0;
  unsigned minHeight = 0;
  bool minimised = false;
  bool fullscreen = false;
  bool cursorVisible = true;
  bool destroyed = false;
};

// Calls whose answers tests can script. A window whose creation is answered with an error
// is not made: CreateWindow returns null.
enum class FakeCall {
  CreateWindow,
  CreateDevice,
  TestCooperativeLevel,
  Reset,
  Present,
  CreateTexture,
  CreateVertexBuffer,
  CreateIndexBuffer,
  CreateDepthStencilSurface,
};

// What the last successful draw of something read, for tests that look at vertices.
struct FakeDraw {
  std::string call;           // its record line
  PrimitiveType type = PT_TRIANGLELIST;
  uint32_t format = 0;
  uint32_t stride = 0;
  uint32_t elementCount = 0;  // vertices, or indices when indexed
  uint32_t minIndex = 0;      // the vertex `vertices` starts with (the first vertex when not indexed)
  std::vector<uint8_t> vertices;  // the vertex range the draw read
  std::vector<uint16_t> indices;  // the indices drawn, as given
};

// Record lines (a call answering anything but DEV_OK adds " -> <hex>"):
//   "CreateWindow <id> '<title>' <w>x<h> windowed|fullscreen"   "DestroyWindow <id>"
//   "SetTitle <id> '<title>'"  "SetPosition <id> <x> <y>"  "SetClientSize <id> <w>x<h>"
//   "SetFullscreen <id> windowed|fullscreen"  "SetSystemCursorVisible <id> true|false"
//   "PostCloseRequest <id>"  "PumpEvents"  "Sleep <ms>"
//   "CreateDevice <id> <w>x<h> windowed|fullscreen"  "Reset <w>x<h> windowed|fullscreen"
//   "TestCooperativeLevel"  "BeginScene"  "EndScene"  "Present"
//   "Clear <flags> <colour as 0xAARRGGBB> <z> <stencil>[ rects <n>]"  "SetViewport <x> <y> <w> <h>"
//   "SetTransform <state>"  "SetRenderState <state> <value>"
//   "CreateVertexBuffer vb<id> <length> <format as 0xHEX> <pool>"  "CreateIndexBuffer ib<id> <length> <pool>"
//   "SetStreamSource <n> vb<id>|null <stride>"  "SetIndices ib<id>|null <base vertex>"
//   "SetVertexFormat <format as 0xHEX>"  "DrawPrimitive <type> <start vertex> <count>"
//   "DrawIndexedPrimitive <type> <min index> <vertices> <start index> <count>"
//   "DrawPrimitiveFromMemory <type> <count> <stride>"
//   "DrawIndexedPrimitiveFromMemory <type> <min index> <vertices> <count> <stride>"
//   "CreateDepthStencilSurface ds<id> <w>x<h> <format>"
//   "SetRenderTarget <target> <depth>", surfaces named backbuffer, autodepth, #<texture>/<level>,
//   ds<id> or null
// (a failed creation has no id), and the texture, texture-stage state and effect lines of
// platform/fake/fake_device_states.h. Draws answer as platform/graphics.h says; a Clear writes
// into the current target when that is the back buffer or a 32-bit or R5G6B5 texture level.
class FakeGraphicsSystem : public IGraphicsSystem {
 public:
  FakeGraphicsSystem();
  ~FakeGraphicsSystem() override;

  unsigned GetAdapterCount() override;
  DeviceResult GetAdapterIdentifier(unsigned adapter, uint32_t flags, AdapterIdentifier& identifier) override;
  DeviceResult GetAdapterDisplayMode(unsigned adapter, DisplayMode& mode) override;
  unsigned GetAdapterModeCount(unsigned adapter) override;
  DeviceResult EnumAdapterModes(unsigned adapter, unsigned mode, DisplayMode& displayMode) override;
  DeviceResult CheckDepthStencilFormat(unsigned adapter, PixelFormat adapterFormat,
                                       PixelFormat depthFormat) override;
  DeviceResult CheckDepthStencilMatch(unsigned adapter, PixelFormat adapterFormat,
                                      PixelFormat renderTargetFormat, PixelFormat depthFormat) override;
  DeviceResult GetDeviceCaps(unsigned adapter, DeviceType type, DeviceCaps& caps) override;

  std::unique_ptr<IWindow> CreateWindow(const WindowDesc& desc) override;
  DeviceResult CreateDevice(unsigned adapter, DeviceType type, IWindow& window, uint32_t behaviourFlags,
                            const PresentParameters& params, std::shared_ptr<IDevice>& device) override;
  void PumpEvents() override;
  void Sleep(uint32_t milliseconds) override;

  // One adapter by default.
  void SetAdapters(const std::vector<FakeAdapter>& adapters);
  FakeAdapter& GetAdapter(unsigned adapter);

  // The next `times` calls answer `result`, after any answers scripted before.
  void ScriptResult(FakeCall call, DeviceResult result, unsigned times = 1);
  // Strict: Reset answers DEVERR_INVALIDCALL while default-pool resources are alive: tokens,
  // textures, buffers and depth surfaces.
  void SetStrictReset(bool strict);
  // A token that counts as one live default-pool resource until it is released.
  std::shared_ptr<void> HoldDefaultPoolResource();
  unsigned GetDefaultPoolResourceCount() const;

  // The last device's creation or reset parameters and flags.
  const PresentParameters& GetPresentParameters() const;
  uint32_t GetBehaviourFlags() const;
  DeviceType GetDeviceType() const;
  unsigned GetDeviceAdapter() const;

  // Null for an id never used.
  FakeWindowState* GetWindowState(uint32_t windowId);

  // Queues an event for the next pump; one for an unknown or destroyed window is dropped there.
  void PostEvent(const WindowEvent& event);
  // Lets tests put their own lines between the fake's, so one record shows the whole order.
  void Record(const std::string& line);
  const std::vector<std::string>& GetRecord() const;
  void ClearRecord();
  // Id of the most recently created window; 0 before the first.
  uint32_t GetLastWindowId() const;

  // Textures and effects. From now on every device of this system rounds texture sizes up to
  // powers of two, as a device without non-power-of-two textures does.
  void SetRoundTexturesToPowerOfTwo(bool round);
  // Every device of this system refuses the state from now on, whatever its value, so any
  // technique assigning it is not valid.
  void RefuseState(fx::StateKind kind, uint32_t number);
  int GetLiveDefaultPoolTextures() const;
  // Texture calls (made, locked, sent, deleted) off the thread that made the last device.
  int GetTextureCallsOffThread() const;
  int GetLiveDepthSurfaces() const;

  // The last draw that drew something, and how many did.
  const FakeDraw& GetLastDraw() const;
  unsigned GetDrawCount() const;

 private:
  std::shared_ptr<FakeState> m_pState;
};

}  // namespace plat::fake
