#include "platform/fake/fake_graphics.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <set>

#include "platform/device_buffers.h"
#include "platform/device_state.h"
#include "platform/fake/fake_device_states.h"
#include "platform/vertex_format.h"

namespace plat::fake {

// Shared by the system, its windows, its devices and their surfaces, so any of them may
// outlive the others.
struct FakeState {
  std::vector<std::string> record;
  std::deque<WindowEvent> events;
  std::map<uint32_t, FakeWindowState> windows;
  std::map<uint32_t, IWindowListener*> listeners;
  uint32_t lastWindowId = 0;

  std::vector<FakeAdapter> adapters{FakeAdapter()};
  std::map<FakeCall, std::deque<DeviceResult>> scripted;
  bool strictReset = false;
  unsigned defaultPoolResources = 0;

  PresentParameters lastParams;
  uint32_t lastBehaviourFlags = 0;
  DeviceType lastDeviceType = DEVTYPE_HAL;
  unsigned lastAdapter = 0;

  std::shared_ptr<FakeTextureOptions> textures = std::make_shared<FakeTextureOptions>();
  uint32_t lastBufferId = 0;
  uint32_t lastDepthId = 0;
  FakeDraw lastDraw;
  unsigned drawCount = 0;

  // Default-pool resources of every kind that a strict reset refuses to outlive.
  unsigned LiveDefaultPool() const {
    return defaultPoolResources + static_cast<unsigned>(textures->liveDefaultPoolTextures +
                                                        textures->liveDefaultPoolBuffers + textures->liveDepthSurfaces);
  }

  // The scripted answer of the next call, DEV_OK when none is left.
  DeviceResult Answer(FakeCall call) {
    std::deque<DeviceResult>& queue = scripted[call];
    if (queue.empty()) return DEV_OK;
    DeviceResult result = queue.front();
    queue.pop_front();
    return result;
  }

  DeviceResult Note(const std::string& line, DeviceResult result = DEV_OK) {
    if (result == DEV_OK) {
      record.push_back(line);
    } else {
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(result));
      record.push_back(line + " -> " + hex);
    }
    return result;
  }

  const FakeAdapter* Adapter(unsigned adapter) const {
    return adapter < adapters.size() ? &adapters[adapter] : nullptr;
  }
};

FakeAdapter::FakeAdapter() {
  identifier.driver = "fake";
  identifier.description = "Recording fake graphics adapter (shows nothing)";
  desktop.width = 1024;
  desktop.height = 768;
  desktop.refreshRate = 60;
  desktop.format = FMT_X8R8G8B8;
  DisplayMode mode;
  mode.width = 800;
  mode.height = 600;
  mode.refreshRate = 60;
  mode.format = FMT_X8R8G8B8;
  modes.push_back(mode);
  depthFormats = {FMT_D16, FMT_D24S8, FMT_D24X8, FMT_D32};
  caps.maxVertexBlendMatrices = 4;
  caps.maxVertexBlendMatrixIndex = 255;
}

namespace {

std::string ModeText(unsigned width, unsigned height, bool windowed) {
  return std::to_string(width) + "x" + std::to_string(height) + (windowed ? " windowed" : " fullscreen");
}

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

class FakeWindow : public IWindow {
 public:
  FakeWindow(std::shared_ptr<FakeState> state, uint32_t id) : m_pState(std::move(state)), m_nId(id) {}
  ~FakeWindow() override {
    m_pState->listeners.erase(m_nId);
    Self().destroyed = true;
  }

  uint32_t GetId() const override { return m_nId; }

  void SetListener(IWindowListener* listener) override { m_pState->listeners[m_nId] = listener; }

  void Destroy() override {
    m_pState->Note("DestroyWindow " + std::to_string(m_nId));
    Self().destroyed = true;
  }

  bool IsDestroyed() const override { return Self().destroyed; }

  void SetTitle(const std::string& title) override {
    m_pState->Note("SetTitle " + std::to_string(m_nId) + " '" + title + "'");
    Self().title = title;
  }

  void GetPosition(int& x, int& y) const override {
    x = Self().x;
    y = Self().y;
  }

  void SetPosition(int x, int y) override {
    m_pState->Note("SetPosition " + std::to_string(m_nId) + " " + std::to_string(x) + " " + std::to_string(y));
    Self().x = x;
    Self().y = y;
  }

  void GetClientSize(unsigned& width, unsigned& height) const override {
    width = Self().width;
    height = Self().height;
  }

  void SetClientSize(unsigned width, unsigned height) override {
    m_pState->Note("SetClientSize " + std::to_string(m_nId) + " " + std::to_string(width) + "x" +
                   std::to_string(height));
    Self().width = std::max(width, Self().minWidth);
    Self().height = std::max(height, Self().minHeight);
  }

  bool IsMinimised() const override { return Self().minimised; }

  // Like a desktop fullscreen: the window covers the desktop, and leaving it gives the
  // windowed size back.
  void SetFullscreen(bool fullscreen) override {
    m_pState->Note("SetFullscreen " + std::to_string(m_nId) + (fullscreen ? " fullscreen" : " windowed"));
    FakeWindowState& self = Self();
    if (fullscreen == self.fullscreen) return;
    self.fullscreen = fullscreen;
    if (fullscreen) {
      m_nWindowedX = self.x;
      m_nWindowedY = self.y;
      m_nWindowedWidth = self.width;
      m_nWindowedHeight = self.height;
      const DisplayMode& desktop = m_pState->adapters.at(0).desktop;
      self.x = 0;
      self.y = 0;
      self.width = desktop.width;
      self.height = desktop.height;
    } else {
      self.x = m_nWindowedX;
      self.y = m_nWindowedY;
      self.width = m_nWindowedWidth;
      self.height = m_nWindowedHeight;
    }
  }

  bool IsFullscreen() const override { return Self().fullscreen; }

  void SetSystemCursorVisible(bool visible) override {
    m_pState->Note("SetSystemCursorVisible " + std::to_string(m_nId) + (visible ? " true" : " false"));
    Self().cursorVisible = visible;
  }

  void PostCloseRequest() override {
    m_pState->Note("PostCloseRequest " + std::to_string(m_nId));
    WindowEvent event;
    event.windowId = m_nId;
    event.type = WindowEventType::Close;
    m_pState->events.push_back(event);
  }

  // The size a fullscreen window had before, for desktop-sized windows made fullscreen at once.
  void RememberWindowed(int x, int y, unsigned width, unsigned height) {
    m_nWindowedX = x;
    m_nWindowedY = y;
    m_nWindowedWidth = width;
    m_nWindowedHeight = height;
  }

 private:
  FakeWindowState& Self() const { return m_pState->windows[m_nId]; }

  std::shared_ptr<FakeState> m_pState;
  uint32_t m_nId;
  int m_nWindowedX = 0;
  int m_nWindowedY = 0;
  unsigned m_nWindowedWidth = 0;
  unsigned m_nWindowedHeight = 0;
};

// What a device and its surfaces share: the buffers of the current parameters.
struct FakeDeviceCore {
  std::shared_ptr<FakeState> state;
  PresentParameters params;
  std::vector<uint32_t> pixels;  // the back buffer, top row first
  unsigned generation = 0;       // raised by every reset

  void Rebuild(const PresentParameters& newParams) {
    params = newParams;
    pixels.assign(static_cast<size_t>(params.backBufferWidth) * params.backBufferHeight, 0u);
    ++generation;
  }
};

// The back buffer and the automatic depth buffer of one generation of the device.
class FakeSurface : public ISurface {
 public:
  FakeSurface(std::shared_ptr<FakeDeviceCore> core, bool depth)
      : m_pCore(std::move(core)), m_nGeneration(m_pCore->generation), m_bDepth(depth) {}

  DeviceResult GetDesc(SurfaceDesc& desc) const override {
    if (!IsCurrent()) return DEVERR_INVALIDCALL;
    desc.format = m_bDepth ? m_pCore->params.autoDepthStencilFormat : m_pCore->params.backBufferFormat;
    desc.width = m_pCore->params.backBufferWidth;
    desc.height = m_pCore->params.backBufferHeight;
    return DEV_OK;
  }

  DeviceResult ReadPixels(std::vector<uint32_t>& argb) const override {
    if (m_bDepth || !IsCurrent()) return DEVERR_INVALIDCALL;
    argb = m_pCore->pixels;
    if (m_pCore->params.backBufferFormat != FMT_A8R8G8B8)
      for (uint32_t& pixel : argb) pixel |= 0xFF000000u;
    return DEV_OK;
  }

  bool IsCurrent() const { return m_nGeneration == m_pCore->generation; }
  bool IsDepth() const { return m_bDepth; }
  const FakeDeviceCore* GetCore() const { return m_pCore.get(); }

 private:
  std::shared_ptr<FakeDeviceCore> m_pCore;
  unsigned m_nGeneration;
  bool m_bDepth;
};

// One level of a texture; it keeps the texture alive.
class FakeTextureSurface : public ISurface {
 public:
  FakeTextureSurface(std::shared_ptr<FakeTexture> texture, uint32_t level)
      : m_pTexture(std::move(texture)), m_nLevel(level) {}

  DeviceResult GetDesc(SurfaceDesc& desc) const override { return m_pTexture->GetLevelDesc(m_nLevel, desc); }
  DeviceResult ReadPixels(std::vector<uint32_t>& argb) const override { return m_pTexture->ReadLevel(m_nLevel, argb); }

  FakeTexture& GetTexture() const { return *m_pTexture; }
  uint32_t GetLevel() const { return m_nLevel; }

 private:
  std::shared_ptr<FakeTexture> m_pTexture;
  uint32_t m_nLevel;
};

// A depth-stencil surface made by CreateDepthStencilSurface (default pool).
class FakeDepthSurface : public ISurface {
 public:
  FakeDepthSurface(std::shared_ptr<FakeTextureOptions> counts, uint32_t id, const SurfaceDesc& desc)
      : m_pCounts(std::move(counts)), m_nId(id), m_Desc(desc) {
    ++m_pCounts->liveDepthSurfaces;
  }
  ~FakeDepthSurface() override { --m_pCounts->liveDepthSurfaces; }

  DeviceResult GetDesc(SurfaceDesc& desc) const override {
    desc = m_Desc;
    return DEV_OK;
  }
  DeviceResult ReadPixels(std::vector<uint32_t>&) const override { return DEVERR_INVALIDCALL; }
  uint32_t GetId() const { return m_nId; }

 private:
  std::shared_ptr<FakeTextureOptions> m_pCounts;
  uint32_t m_nId;
  SurfaceDesc m_Desc;
};

std::string SurfaceName(const ISurface* surface) {
  if (!surface) return "null";
  if (auto* own = dynamic_cast<const FakeSurface*>(surface)) return own->IsDepth() ? "autodepth" : "backbuffer";
  if (auto* level = dynamic_cast<const FakeTextureSurface*>(surface))
    return "#" + std::to_string(level->GetTexture().GetId()) + "/" + std::to_string(level->GetLevel());
  if (auto* depth = dynamic_cast<const FakeDepthSurface*>(surface)) return "ds" + std::to_string(depth->GetId());
  return "?";
}

template <class Base>
class FakeBuffer : public Base {
 public:
  template <class Format>
  FakeBuffer(std::shared_ptr<FakeTextureOptions> counts, uint32_t id, uint32_t length, Format format, Pool pool)
      : Base(length, format, pool), m_pCounts(std::move(counts)), m_nId(id) {
    if (pool == POOL_DEFAULT) ++m_pCounts->liveDefaultPoolBuffers;
  }
  ~FakeBuffer() override {
    if (this->GetPool() == POOL_DEFAULT) --m_pCounts->liveDefaultPoolBuffers;
  }
  uint32_t GetId() const { return m_nId; }

 private:
  std::shared_ptr<FakeTextureOptions> m_pCounts;
  uint32_t m_nId;
};
using FakeVertexBuffer = FakeBuffer<MemoryVertexBuffer>;
using FakeIndexBuffer = FakeBuffer<MemoryIndexBuffer>;

std::string BufferName(const char* prefix, const IVertexBuffer* buffer) {
  if (!buffer) return "null";
  auto* fake = dynamic_cast<const FakeVertexBuffer*>(buffer);
  return fake ? prefix + std::to_string(fake->GetId()) : std::string("?");
}

std::string BufferName(const char* prefix, const IIndexBuffer* buffer) {
  if (!buffer) return "null";
  auto* fake = dynamic_cast<const FakeIndexBuffer*>(buffer);
  return fake ? prefix + std::to_string(fake->GetId()) : std::string("?");
}

const char* PoolText(Pool pool) {
  switch (pool) {
    case POOL_DEFAULT: return "default";
    case POOL_MANAGED: return "managed";
    case POOL_SYSTEMMEM: return "systemmem";
  }
  return "?";
}

class FakeDevice : public IDevice {
 public:
  FakeDevice(std::shared_ptr<FakeState> state, const PresentParameters& params)
      : m_pCore(std::make_shared<FakeDeviceCore>()),
        m_States(state->textures, [state](const std::string& line) { state->record.push_back(line); }) {
    m_pCore->state = std::move(state);
    m_pCore->Rebuild(params);
    ResetState();
  }

  DeviceResult TestCooperativeLevel() override {
    FakeState& state = *m_pCore->state;
    return state.Note("TestCooperativeLevel", state.Answer(FakeCall::TestCooperativeLevel));
  }

  DeviceResult Reset(const PresentParameters& params) override {
    FakeState& state = *m_pCore->state;
    std::string line = "Reset " + ModeText(params.backBufferWidth, params.backBufferHeight, params.windowed);
    DeviceResult result = state.Answer(FakeCall::Reset);
    if (result == DEV_OK && state.strictReset && state.LiveDefaultPool() > 0) result = DEVERR_INVALIDCALL;
    if (result == DEV_OK) {
      m_pCore->Rebuild(params);
      state.lastParams = params;
      ResetState();
    }
    return state.Note(line, result);
  }

  DeviceResult BeginScene() override {
    DeviceResult result = m_bInScene ? DEVERR_INVALIDCALL : DEV_OK;
    m_bInScene = true;
    return m_pCore->state->Note("BeginScene", result);
  }

  DeviceResult EndScene() override {
    DeviceResult result = m_bInScene ? DEV_OK : DEVERR_INVALIDCALL;
    m_bInScene = false;
    return m_pCore->state->Note("EndScene", result);
  }

  DeviceResult Present() override {
    FakeState& state = *m_pCore->state;
    return state.Note("Present", state.Answer(FakeCall::Present));
  }

  DeviceResult Clear(uint32_t rectCount, const Rect* rects, uint32_t flags, uint32_t colour, float z,
                     uint32_t stencil) override {
    char zText[32];
    std::snprintf(zText, sizeof zText, "%g", static_cast<double>(z));
    std::string line = "Clear " + std::to_string(flags) + " " + Hex(colour) + " " + zText + " " +
                       std::to_string(stencil);
    if (rectCount > 0) line += " rects " + std::to_string(rectCount);
    if (rectCount > 0 && !rects) return m_pCore->state->Note(line, DEVERR_INVALIDCALL);
    if (flags & CLEAR_TARGET) {
      if (rectCount == 0) {
        Rect whole;
        whole.x2 = static_cast<int32_t>(m_Viewport.x + m_Viewport.width);
        whole.y2 = static_cast<int32_t>(m_Viewport.y + m_Viewport.height);
        Fill(whole, colour);
      }
      for (uint32_t i = 0; i < rectCount; ++i) Fill(rects[i], colour);
    }
    return m_pCore->state->Note(line);
  }

  DeviceResult SetViewport(const Viewport& viewport) override {
    std::string line = "SetViewport " + std::to_string(viewport.x) + " " + std::to_string(viewport.y) + " " +
                       std::to_string(viewport.width) + " " + std::to_string(viewport.height);
    if (!ViewportFits(viewport, m_nTargetWidth, m_nTargetHeight)) return m_pCore->state->Note(line, DEVERR_INVALIDCALL);
    m_Viewport = viewport;
    return m_pCore->state->Note(line);
  }

  DeviceResult GetViewport(Viewport& viewport) override {
    viewport = m_Viewport;
    return DEV_OK;
  }

  DeviceResult SetTransform(uint32_t state, const float* matrix) override {
    std::string line = "SetTransform " + std::to_string(state);
    if (!matrix) return m_pCore->state->Note(line, DEVERR_INVALIDCALL);
    m_Transforms.Set(state, matrix);
    return m_pCore->state->Note(line);
  }

  DeviceResult GetTransform(uint32_t state, float* matrix) override {
    if (!matrix) return DEVERR_INVALIDCALL;
    const Matrix16& m = m_Transforms.Get(state);
    std::copy(m.begin(), m.end(), matrix);
    return DEV_OK;
  }

  DeviceResult SetRenderState(uint32_t state, uint32_t value) override {
    m_RenderStates.Set(state, value);
    return m_pCore->state->Note("SetRenderState " + std::to_string(state) + " " + std::to_string(value));
  }

  DeviceResult GetRenderState(uint32_t state, uint32_t& value) override {
    value = m_RenderStates.Get(state);
    return DEV_OK;
  }

  // ---- drawing ----

  DeviceResult CreateVertexBuffer(uint32_t length, uint32_t, uint32_t format, Pool pool,
                                  std::shared_ptr<IVertexBuffer>& buffer) override {
    buffer.reset();
    FakeState& state = *m_pCore->state;
    char formatText[16];
    std::snprintf(formatText, sizeof formatText, "0x%X", static_cast<unsigned>(format));
    std::string tail = std::to_string(length) + " " + formatText + " " + PoolText(pool);
    DeviceResult result = state.Answer(FakeCall::CreateVertexBuffer);
    if (result == DEV_OK && !ValidVertexBufferArguments(length, pool)) result = DEVERR_INVALIDCALL;
    if (result != DEV_OK) return state.Note("CreateVertexBuffer " + tail, result);
    uint32_t id = ++state.lastBufferId;
    buffer = std::make_shared<FakeVertexBuffer>(state.textures, id, length, format, pool);
    return state.Note("CreateVertexBuffer vb" + std::to_string(id) + " " + tail);
  }

  DeviceResult CreateIndexBuffer(uint32_t length, uint32_t, IndexFormat format, Pool pool,
                                 std::shared_ptr<IIndexBuffer>& buffer) override {
    buffer.reset();
    FakeState& state = *m_pCore->state;
    std::string tail = std::to_string(length) + " " + PoolText(pool);
    DeviceResult result = state.Answer(FakeCall::CreateIndexBuffer);
    if (result == DEV_OK && !ValidIndexBufferArguments(length, format, pool)) result = DEVERR_INVALIDCALL;
    if (result != DEV_OK) return state.Note("CreateIndexBuffer " + tail, result);
    uint32_t id = ++state.lastBufferId;
    buffer = std::make_shared<FakeIndexBuffer>(state.textures, id, length, format, pool);
    return state.Note("CreateIndexBuffer ib" + std::to_string(id) + " " + tail);
  }

  DeviceResult SetStreamSource(unsigned stream, const std::shared_ptr<IVertexBuffer>& buffer,
                               unsigned stride) override {
    std::string line = "SetStreamSource " + std::to_string(stream) + " " + BufferName("vb", buffer.get()) + " " +
                       std::to_string(stride);
    return m_pCore->state->Note(line, m_Draw.SetStreamSource<FakeVertexBuffer>(stream, buffer, stride));
  }

  DeviceResult SetIndices(const std::shared_ptr<IIndexBuffer>& indices, unsigned baseVertexIndex) override {
    std::string line = "SetIndices " + BufferName("ib", indices.get()) + " " + std::to_string(baseVertexIndex);
    return m_pCore->state->Note(line, m_Draw.SetIndices<FakeIndexBuffer>(indices, baseVertexIndex));
  }

  DeviceResult SetVertexFormat(uint32_t format) override {
    m_Draw.SetVertexFormat(format);
    char line[48];
    std::snprintf(line, sizeof line, "SetVertexFormat 0x%X", static_cast<unsigned>(format));
    return m_pCore->state->Note(line);
  }

  DeviceResult GetVertexFormat(uint32_t& format) override {
    format = m_Draw.GetVertexFormat();
    return DEV_OK;
  }

  DeviceResult DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override {
    CheckedDraw draw;
    DeviceResult result = CheckDraw(m_Draw, type, startVertex, primitiveCount, draw);
    return Drawn("DrawPrimitive " + Numbers({type, startVertex, primitiveCount}), result, draw);
  }

  DeviceResult DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount, uint32_t startIndex,
                                    uint32_t primitiveCount) override {
    CheckedDraw draw;
    DeviceResult result = CheckIndexedDraw(m_Draw, type, minIndex, vertexCount, startIndex, primitiveCount, draw);
    return Drawn("DrawIndexedPrimitive " + Numbers({type, minIndex, vertexCount, startIndex, primitiveCount}), result,
                 draw);
  }

  DeviceResult DrawPrimitiveFromMemory(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                       uint32_t stride) override {
    CheckedDraw draw;
    DeviceResult result = CheckMemoryDraw(m_Draw.GetVertexFormat(), type, primitiveCount, vertices, stride, draw);
    m_Draw.UnbindAfterMemoryDraw();
    return Drawn("DrawPrimitiveFromMemory " + Numbers({type, primitiveCount, stride}), result, draw);
  }

  DeviceResult DrawIndexedPrimitiveFromMemory(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                              uint32_t primitiveCount, const void* indices, IndexFormat indexFormat,
                                              const void* vertices, uint32_t stride) override {
    CheckedDraw draw;
    DeviceResult result = CheckIndexedMemoryDraw(m_Draw.GetVertexFormat(), type, minIndex, vertexCount,
                                                 primitiveCount, indices, indexFormat, vertices, stride, draw);
    m_Draw.UnbindAfterMemoryDraw();
    return Drawn("DrawIndexedPrimitiveFromMemory " + Numbers({type, minIndex, vertexCount, primitiveCount, stride}),
                 result, draw);
  }

  // ---- render targets ----

  DeviceResult GetRenderTarget(std::shared_ptr<ISurface>& surface) override {
    surface = m_pTarget;
    return DEV_OK;
  }

  DeviceResult GetDepthStencilSurface(std::shared_ptr<ISurface>& surface) override {
    surface = m_pDepth;
    return m_pDepth ? DEV_OK : DEVERR_NOTAVAILABLE;
  }

  DeviceResult GetSurfaceLevel(const std::shared_ptr<ITexture>& texture, uint32_t level,
                               std::shared_ptr<ISurface>& surface) override {
    surface.reset();
    auto fake = std::dynamic_pointer_cast<FakeTexture>(texture);
    if (!fake || level >= fake->GetLevelCount()) return DEVERR_INVALIDCALL;
    surface = std::make_shared<FakeTextureSurface>(std::move(fake), level);
    return DEV_OK;
  }

  DeviceResult CreateDepthStencilSurface(uint32_t width, uint32_t height, PixelFormat format, uint32_t,
                                         std::shared_ptr<ISurface>& surface) override {
    surface.reset();
    FakeState& state = *m_pCore->state;
    std::string tail = std::to_string(width) + "x" + std::to_string(height) + " " + FormatName(format);
    DeviceResult result = state.Answer(FakeCall::CreateDepthStencilSurface);
    bool depthFormat = format == FMT_D16 || format == FMT_D24S8 || format == FMT_D24X8 || format == FMT_D32;
    if (result == DEV_OK && (!depthFormat || width == 0 || height == 0 || width > 16384 || height > 16384))
      result = DEVERR_INVALIDCALL;
    if (result != DEV_OK) return state.Note("CreateDepthStencilSurface " + tail, result);
    SurfaceDesc desc;
    desc.format = format;
    desc.width = width;
    desc.height = height;
    uint32_t id = ++state.lastDepthId;
    surface = std::make_shared<FakeDepthSurface>(state.textures, id, desc);
    return state.Note("CreateDepthStencilSurface ds" + std::to_string(id) + " " + tail);
  }

  DeviceResult SetRenderTarget(const std::shared_ptr<ISurface>& target,
                               const std::shared_ptr<ISurface>& depth) override {
    std::string line = "SetRenderTarget " + SurfaceName(target.get()) + " " + SurfaceName(depth.get());
    SurfaceDesc targetDesc, depthDesc;
    if (!ValidTarget(target.get()) || target->GetDesc(targetDesc) != DEV_OK)
      return m_pCore->state->Note(line, DEVERR_INVALIDCALL);
    if (depth) {
      if (!ValidDepth(depth.get()) || depth->GetDesc(depthDesc) != DEV_OK || depthDesc.width < targetDesc.width ||
          depthDesc.height < targetDesc.height)
        return m_pCore->state->Note(line, DEVERR_INVALIDCALL);
    }
    m_pTarget = target;
    m_pDepth = depth;
    m_nTargetWidth = targetDesc.width;
    m_nTargetHeight = targetDesc.height;
    m_Viewport = FullViewport(targetDesc.width, targetDesc.height);
    return m_pCore->state->Note(line);
  }

  // Textures, texture-stage states and effects: platform/fake/fake_device_states.h.
  DeviceResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, PixelFormat format,
                             Pool pool, std::shared_ptr<ITexture>& texture) override {
    FakeState& state = *m_pCore->state;
    DeviceResult result = state.Answer(FakeCall::CreateTexture);
    if (result != DEV_OK) {
      texture.reset();
      return state.Note("CreateTexture " + std::to_string(width) + "x" + std::to_string(height) + " levels " +
                            std::to_string(levels) + " " + FormatName(format) + " " + PoolText(pool),
                        result);
    }
    return m_States.CreateTexture(width, height, levels, usage, format, pool, texture);
  }
  DeviceResult SetTexture(uint32_t stage, const std::shared_ptr<ITexture>& texture) override {
    return m_States.SetTexture(stage, texture);
  }
  DeviceResult GetTexture(uint32_t stage, std::shared_ptr<ITexture>& texture) override {
    return m_States.GetTexture(stage, texture);
  }
  DeviceResult SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) override {
    return m_States.SetTextureStageState(stage, state, value);
  }
  DeviceResult GetTextureStageState(uint32_t stage, uint32_t state, uint32_t& value) override {
    return m_States.GetTextureStageState(stage, state, value);
  }
  DeviceResult SetVertexProgram(uint32_t program) override { return m_States.SetVertexProgram(program); }
  DeviceResult GetVertexProgram(uint32_t& program) override { return m_States.GetVertexProgram(program); }
  // "SetSkinningMatrices <count> <count x 16 palette values> <16 projection values>".
  DeviceResult SetSkinningMatrices(const float* palette, uint32_t count, const float projection[16]) override {
    if (!palette || !projection || count > MAX_SKIN_MATRICES) return DEVERR_INVALIDCALL;
    std::string text = "SetSkinningMatrices " + std::to_string(count);
    char number[32];
    for (uint32_t i = 0; i < count * 16 + 16; ++i) {
      std::snprintf(number, sizeof number, " %g", static_cast<double>(i < count * 16 ? palette[i] : projection[i - count * 16]));
      text += number;
    }
    return m_pCore->state->Note(text);
  }
  bool ValidateState(const fx::StateAssignment& state) const override { return m_States.ValidateState(state); }
  DeviceResult CreateEffect(const fx::EffectDesc& desc, std::unique_ptr<IEffect>& effect) override {
    return m_States.CreateEffect(*this, desc, effect);
  }

 private:
  static std::string Numbers(std::initializer_list<uint32_t> values) {
    std::string text;
    for (uint32_t value : values) text += (text.empty() ? "" : " ") + std::to_string(value);
    return text;
  }

  DeviceResult Drawn(const std::string& line, DeviceResult result, const CheckedDraw& draw) {
    FakeState& state = *m_pCore->state;
    if (result == DEV_OK && draw.elementCount > 0) {
      FakeDraw& last = state.lastDraw;
      last.call = line;
      last.type = draw.type;
      last.format = draw.format;
      last.stride = draw.stride;
      last.elementCount = draw.elementCount;
      last.minIndex = draw.indices ? draw.minIndex : draw.firstVertex;
      last.vertices.assign(draw.ReadStart(), draw.ReadStart() + draw.ReadBytes());
      if (draw.indices)
        last.indices.assign(draw.indices, draw.indices + draw.elementCount);
      else
        last.indices.clear();
      ++state.drawCount;
    }
    return state.Note(line, result);
  }

  bool ValidTarget(const ISurface* surface) const {
    if (auto* own = dynamic_cast<const FakeSurface*>(surface))
      return !own->IsDepth() && own->IsCurrent() && own->GetCore() == m_pCore.get();
    if (auto* level = dynamic_cast<const FakeTextureSurface*>(surface))
      return (level->GetTexture().GetUsage() & USAGE_RENDERTARGET) != 0;
    return false;
  }

  bool ValidDepth(const ISurface* surface) const {
    if (auto* own = dynamic_cast<const FakeSurface*>(surface))
      return own->IsDepth() && own->IsCurrent() && own->GetCore() == m_pCore.get();
    return dynamic_cast<const FakeDepthSurface*>(surface) != nullptr;
  }

  void ResetState() {
    m_RenderStates.Reset(m_pCore->params.enableAutoDepthStencil);
    m_Transforms.Reset();
    m_States.Reset();
    m_Draw.Reset();
    m_pTarget = std::make_shared<FakeSurface>(m_pCore, false);
    m_pDepth.reset();
    if (m_pCore->params.enableAutoDepthStencil) m_pDepth = std::make_shared<FakeSurface>(m_pCore, true);
    m_nTargetWidth = m_pCore->params.backBufferWidth;
    m_nTargetHeight = m_pCore->params.backBufferHeight;
    m_Viewport = FullViewport(m_nTargetWidth, m_nTargetHeight);
    m_bInScene = false;
  }

  void Fill(const Rect& rect, uint32_t colour) {
    Rect clipped;
    if (!ClipToViewport(rect, m_Viewport, clipped)) return;
    if (auto* level = dynamic_cast<FakeTextureSurface*>(m_pTarget.get())) {
      level->GetTexture().Fill(level->GetLevel(), clipped, colour);
      return;
    }
    unsigned width = m_pCore->params.backBufferWidth;
    for (int32_t y = clipped.y1; y < clipped.y2; ++y)
      std::fill(m_pCore->pixels.begin() + static_cast<size_t>(y) * width + clipped.x1,
                m_pCore->pixels.begin() + static_cast<size_t>(y) * width + clipped.x2, colour);
  }

  std::shared_ptr<FakeDeviceCore> m_pCore;
  FakeDeviceStates m_States;
  RenderStateStore m_RenderStates;
  TransformStore m_Transforms;
  DrawBindings m_Draw;
  std::shared_ptr<ISurface> m_pTarget;
  std::shared_ptr<ISurface> m_pDepth;
  unsigned m_nTargetWidth = 0;
  unsigned m_nTargetHeight = 0;
  Viewport m_Viewport;
  bool m_bInScene = false;
};

}  // namespace

FakeGraphicsSystem::FakeGraphicsSystem() : m_pState(std::make_shared<FakeState>()) {}

FakeGraphicsSystem::~FakeGraphicsSystem() = default;

unsigned FakeGraphicsSystem::GetAdapterCount() { return static_cast<unsigned>(m_pState->adapters.size()); }

DeviceResult FakeGraphicsSystem::GetAdapterIdentifier(unsigned adapter, uint32_t, AdapterIdentifier& identifier) {
  const FakeAdapter* found = m_pState->Adapter(adapter);
  if (!found) return DEVERR_INVALIDCALL;
  identifier = found->identifier;
  return DEV_OK;
}

DeviceResult FakeGraphicsSystem::GetAdapterDisplayMode(unsigned adapter, DisplayMode& mode) {
  const FakeAdapter* found = m_pState->Adapter(adapter);
  if (!found) return DEVERR_INVALIDCALL;
  mode = found->desktop;
  return DEV_OK;
}

unsigned FakeGraphicsSystem::GetAdapterModeCount(unsigned adapter) {
  const FakeAdapter* found = m_pState->Adapter(adapter);
  return found ? static_cast<unsigned>(WithStandardModes(found->modes, found->desktop.refreshRate).size()) : 0;
}

DeviceResult FakeGraphicsSystem::EnumAdapterModes(unsigned adapter, unsigned mode, DisplayMode& displayMode) {
  const FakeAdapter* found = m_pState->Adapter(adapter);
  if (!found) return DEVERR_INVALIDCALL;
  std::vector<DisplayMode> modes = WithStandardModes(found->modes, found->desktop.refreshRate);
  if (mode >= modes.size()) return DEVERR_INVALIDCALL;
  displayMode = modes[mode];
  return DEV_OK;
}

DeviceResult FakeGraphicsSystem::CheckDepthStencilFormat(unsigned adapter, PixelFormat, PixelFormat depthFormat) {
  const FakeAdapter* found = m_pState->Adapter(adapter);
  if (!found) return DEVERR_INVALIDCALL;
  const std::vector<PixelFormat>& formats = found->depthFormats;
  return std::find(formats.begin(), formats.end(), depthFormat) != formats.end() ? DEV_OK : DEVERR_NOTAVAILABLE;
}

DeviceResult FakeGraphicsSystem::CheckDepthStencilMatch(unsigned adapter, PixelFormat adapterFormat, PixelFormat,
                                                        PixelFormat depthFormat) {
  DeviceResult valid = CheckDepthStencilFormat(adapter, adapterFormat, depthFormat);
  if (valid != DEV_OK) return valid;
  return m_pState->adapters[adapter].depthStencilMatches ? DEV_OK : DEVERR_NOTAVAILABLE;
}

DeviceResult FakeGraphicsSystem::GetDeviceCaps(unsigned adapter, DeviceType, DeviceCaps& caps) {
  const FakeAdapter* found = m_pState->Adapter(adapter);
  if (!found) return DEVERR_INVALIDCALL;
  caps = found->caps;
  return DEV_OK;
}

std::unique_ptr<IWindow> FakeGraphicsSystem::CreateWindow(const WindowDesc& desc) {
  std::string line = "CreateWindow " + std::to_string(m_pState->lastWindowId + 1) + " '" + desc.title + "' " +
                     ModeText(desc.width, desc.height, !desc.fullscreen);
  DeviceResult result = m_pState->Answer(FakeCall::CreateWindow);
  if (result != DEV_OK) {
    m_pState->Note(line, result);
    return nullptr;
  }
  uint32_t id = ++m_pState->lastWindowId;
  m_pState->Note(line);
  FakeWindowState& window = m_pState->windows[id];
  const DisplayMode& desktop = m_pState->adapters.at(0).desktop;
  window.title = desc.title;
  window.minWidth = desc.minWidth;
  window.minHeight = desc.minHeight;
  window.width = std::max(desc.width, desc.minWidth);
  window.height = std::max(desc.height, desc.minHeight);
  if (desc.centred) {
    window.x = (static_cast<int>(desktop.width) - static_cast<int>(window.width)) / 2;
    window.y = (static_cast<int>(desktop.height) - static_cast<int>(window.height)) / 2;
  } else {
    window.x = desc.x;
    window.y = desc.y;
  }
  auto created = std::make_unique<FakeWindow>(m_pState, id);
  if (desc.fullscreen) {
    created->RememberWindowed(window.x, window.y, window.width, window.height);
    window.fullscreen = true;
    window.x = 0;
    window.y = 0;
    window.width = desktop.width;
    window.height = desktop.height;
  }
  return created;
}

DeviceResult FakeGraphicsSystem::CreateDevice(unsigned adapter, DeviceType type, IWindow& window,
                                              uint32_t behaviourFlags, const PresentParameters& params,
                                              std::shared_ptr<IDevice>& device) {
  std::string line = "CreateDevice " + std::to_string(window.GetId()) + " " +
                     ModeText(params.backBufferWidth, params.backBufferHeight, params.windowed);
  DeviceResult result = m_pState->Answer(FakeCall::CreateDevice);
  if (result == DEV_OK && !m_pState->Adapter(adapter)) result = DEVERR_INVALIDCALL;
  if (result != DEV_OK) {
    device.reset();
    return m_pState->Note(line, result);
  }
  m_pState->lastParams = params;
  m_pState->lastBehaviourFlags = behaviourFlags;
  m_pState->lastDeviceType = type;
  m_pState->lastAdapter = adapter;
  device = std::make_shared<FakeDevice>(m_pState, params);
  return m_pState->Note(line);
}

void FakeGraphicsSystem::PumpEvents() {
  m_pState->Note("PumpEvents");
  while (!m_pState->events.empty()) {
    WindowEvent event = m_pState->events.front();
    m_pState->events.pop_front();
    auto window = m_pState->windows.find(event.windowId);
    if (window == m_pState->windows.end() || window->second.destroyed) continue;
    auto listener = m_pState->listeners.find(event.windowId);
    if (listener != m_pState->listeners.end() && listener->second) listener->second->OnWindowEvent(event);
  }
}

void FakeGraphicsSystem::Sleep(uint32_t milliseconds) { m_pState->Note("Sleep " + std::to_string(milliseconds)); }

void FakeGraphicsSystem::SetAdapters(const std::vector<FakeAdapter>& adapters) { m_pState->adapters = adapters; }

FakeAdapter& FakeGraphicsSystem::GetAdapter(unsigned adapter) { return m_pState->adapters.at(adapter); }

void FakeGraphicsSystem::ScriptResult(FakeCall call, DeviceResult result, unsigned times) {
  for (unsigned i = 0; i < times; ++i) m_pState->scripted[call].push_back(result);
}

void FakeGraphicsSystem::SetStrictReset(bool strict) { m_pState->strictReset = strict; }

std::shared_ptr<void> FakeGraphicsSystem::HoldDefaultPoolResource() {
  std::shared_ptr<FakeState> state = m_pState;
  ++state->defaultPoolResources;
  return std::shared_ptr<void>(nullptr, [state](void*) { --state->defaultPoolResources; });
}

unsigned FakeGraphicsSystem::GetDefaultPoolResourceCount() const { return m_pState->defaultPoolResources; }

const PresentParameters& FakeGraphicsSystem::GetPresentParameters() const { return m_pState->lastParams; }

uint32_t FakeGraphicsSystem::GetBehaviourFlags() const { return m_pState->lastBehaviourFlags; }

DeviceType FakeGraphicsSystem::GetDeviceType() const { return m_pState->lastDeviceType; }

unsigned FakeGraphicsSystem::GetDeviceAdapter() const { return m_pState->lastAdapter; }

FakeWindowState* FakeGraphicsSystem::GetWindowState(uint32_t windowId) {
  auto found = m_pState->windows.find(windowId);
  return found != m_pState->windows.end() ? &found->second : nullptr;
}

void FakeGraphicsSystem::PostEvent(const WindowEvent& event) { m_pState->events.push_back(event); }

void FakeGraphicsSystem::Record(const std::string& line) { m_pState->record.push_back(line); }

const std::vector<std::string>& FakeGraphicsSystem::GetRecord() const { return m_pState->record; }

void FakeGraphicsSystem::ClearRecord() { m_pState->record.clear(); }

uint32_t FakeGraphicsSystem::GetLastWindowId() const { return m_pState->lastWindowId; }

void FakeGraphicsSystem::SetRoundTexturesToPowerOfTwo(bool round) { m_pState->textures->roundToPowerOfTwo = round; }

void FakeGraphicsSystem::RefuseState(fx::StateKind kind, uint32_t number) {
  m_pState->textures->refused.insert({kind, number});
}

int FakeGraphicsSystem::GetLiveDefaultPoolTextures() const { return m_pState->textures->liveDefaultPoolTextures; }

int FakeGraphicsSystem::GetLiveDepthSurfaces() const { return m_pState->textures->liveDepthSurfaces; }

const FakeDraw& FakeGraphicsSystem::GetLastDraw() const { return m_pState->lastDraw; }

unsigned FakeGraphicsSystem::GetDrawCount() const { return m_pState->drawCount; }

}  // namespace plat::fake
