// The recording fake's system: adapters, windows, device creation, the event pump, and what
// tests script and read.
#include <algorithm>
#include <cstdio>

#include "platform/fake/fake_device.h"
#include "platform/fake/fake_graphics.h"
#include "platform/fake/fake_state.h"
#include "platform/fake/fake_window.h"
#include "platform/vertex_format.h"

namespace plat::fake {

// Default adapter: desktop 1024 x 768 at 60 Hz, one extra 800 x 600 mode, the four depth formats,
// and caps of 4 blend matrices with index 255.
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
  // The list is rebuilt on every call from modes plus the standard modes at the desktop rate. An
  // unknown adapter answers 0, not an error.
  return found ? static_cast<unsigned>(WithStandardModes(found->modes, found->desktop.refreshRate).size()) : 0;
}

DeviceResult FakeGraphicsSystem::EnumAdapterModes(unsigned adapter, unsigned mode, DisplayMode& displayMode) {
  const FakeAdapter* found = m_pState->Adapter(adapter);
  if (!found) return DEVERR_INVALIDCALL;
  std::vector<DisplayMode> modes = WithStandardModes(found->modes, found->desktop.refreshRate);
  // Indexes the same rebuilt list that GetAdapterModeCount counts, so indices from 0 to that count
  // minus 1 are valid.
  if (mode >= modes.size()) return DEVERR_INVALIDCALL;
  displayMode = modes[mode];
  return DEV_OK;
}

DeviceResult FakeGraphicsSystem::CheckDepthStencilFormat(unsigned adapter, PixelFormat, PixelFormat depthFormat) {
  const FakeAdapter* found = m_pState->Adapter(adapter);
  if (!found) return DEVERR_INVALIDCALL;
  const std::vector<PixelFormat>& formats = found->depthFormats;
  // The adapter format is ignored; only membership in depthFormats counts. By default FMT_D32
  // answers DEV_OK, and a format outside the list answers DEVERR_NOTAVAILABLE.
  return std::find(formats.begin(), formats.end(), depthFormat) != formats.end() ? DEV_OK : DEVERR_NOTAVAILABLE;
}

DeviceResult FakeGraphicsSystem::CheckDepthStencilMatch(unsigned adapter, PixelFormat adapterFormat, PixelFormat,
                                                        PixelFormat depthFormat) {
  // This check has already rejected an unknown adapter, so the adapters[adapter] below is in
  // range. The render-target format is ignored.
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
  // The line is built with the next id before the scripted answer is taken. A refused creation
  // therefore shows that id without advancing the counter, and the next successful window gets the
  // same id.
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
  // Each size is raised to its minimum, e.g. 640 x 480 with minimum 800 x 600 becomes 800 x 600.
  window.width = std::max(desc.width, desc.minWidth);
  window.height = std::max(desc.height, desc.minHeight);
  if (desc.centred) {
    FakeWindow::CentreOnDesktop(*m_pState, window);
  } else {
    window.x = desc.x;
    window.y = desc.y;
  }
  auto created = std::make_unique<FakeWindow>(m_pState, id);
  // The windowed rectangle is remembered first, because the lines after this overwrite it with the
  // origin and adapter 0's desktop size. The record line still shows the requested size.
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
  // A scripted answer is taken before the adapter check, so a scripted error wins even for a valid
  // adapter. An unknown adapter answers DEVERR_INVALIDCALL only when no error was scripted.
  DeviceResult result = m_pState->Answer(FakeCall::CreateDevice);
  if (result == DEV_OK && !m_pState->Adapter(adapter)) result = DEVERR_INVALIDCALL;
  if (result != DEV_OK) {
    // On failure the out parameter is emptied, so a caller never keeps an older device from this
    // call.
    device.reset();
    return m_pState->Note(line, result);
  }
  // These last-device values change only when creation succeeds.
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
    // Windows stay in the map after destruction, so the destroyed flag decides which events are
    // dropped.
    if (window == m_pState->windows.end() || window->second.destroyed) continue;
    auto listener = m_pState->listeners.find(event.windowId);
    if (listener != m_pState->listeners.end() && listener->second) listener->second->OnWindowEvent(event);
  }
}

// Only records; no time passes.
void FakeGraphicsSystem::Sleep(uint32_t milliseconds) { m_pState->Note("Sleep " + std::to_string(milliseconds)); }

// Replaces the whole list; indices in later adapter calls refer to the new list.
void FakeGraphicsSystem::SetAdapters(const std::vector<FakeAdapter>& adapters) { m_pState->adapters = adapters; }

FakeAdapter& FakeGraphicsSystem::GetAdapter(unsigned adapter) { return m_pState->adapters.at(adapter); }

// Answers queue behind earlier ones, e.g. times 2 makes the next two calls answer result and the
// third DEV_OK again. Zero times adds nothing.
void FakeGraphicsSystem::ScriptResult(FakeCall call, DeviceResult result, unsigned times) {
  for (unsigned i = 0; i < times; ++i) m_pState->scripted[call].push_back(result);
}

void FakeGraphicsSystem::SetStrictReset(bool strict) { m_pState->strictReset = strict; }

// The token points at nothing; its deleter runs when the last copy is released and lowers the
// count. The deleter holds the state, so the count stays valid even after the system is gone.
std::shared_ptr<void> FakeGraphicsSystem::HoldDefaultPoolResource() {
  std::shared_ptr<FakeState> state = m_pState;
  ++state->defaultPoolResources;
  return std::shared_ptr<void>(nullptr, [state](void*) { --state->defaultPoolResources; });
}

// Counts tokens only; the textures, buffers and depth surfaces that a strict reset also counts are
// read through their own getters.
unsigned FakeGraphicsSystem::GetDefaultPoolResourceCount() const { return m_pState->defaultPoolResources; }

const PresentParameters& FakeGraphicsSystem::GetPresentParameters() const { return m_pState->lastParams; }

uint32_t FakeGraphicsSystem::GetBehaviourFlags() const { return m_pState->lastBehaviourFlags; }

DeviceType FakeGraphicsSystem::GetDeviceType() const { return m_pState->lastDeviceType; }

unsigned FakeGraphicsSystem::GetDeviceAdapter() const { return m_pState->lastAdapter; }

FakeWindowState* FakeGraphicsSystem::GetWindowState(uint32_t windowId) {
  auto found = m_pState->windows.find(windowId);
  // Map nodes do not move, so the pointer stays valid while windows are added. Destroyed windows
  // keep their entry.
  return found != m_pState->windows.end() ? &found->second : nullptr;
}

void FakeGraphicsSystem::PostEvent(const WindowEvent& event) { m_pState->events.push_back(event); }

void FakeGraphicsSystem::Record(const std::string& line) { m_pState->record.push_back(line); }

const std::vector<std::string>& FakeGraphicsSystem::GetRecord() const { return m_pState->record; }

void FakeGraphicsSystem::ClearRecord() { m_pState->record.clear(); }

uint32_t FakeGraphicsSystem::GetLastWindowId() const { return m_pState->lastWindowId; }

void FakeGraphicsSystem::SetRoundTexturesToPowerOfTwo(bool round) { m_pState->textures->roundToPowerOfTwo = round; }

// Reads the atomic counter that texture calls from other threads raise.
int FakeGraphicsSystem::GetTextureCallsOffThread() const { return m_pState->textures->offThreadCalls; }

void FakeGraphicsSystem::RefuseState(fx::StateKind kind, uint32_t number) {
  m_pState->textures->refused.insert({kind, number});
}

int FakeGraphicsSystem::GetLiveDefaultPoolTextures() const { return m_pState->textures->liveDefaultPoolTextures; }

int FakeGraphicsSystem::GetLiveDepthSurfaces() const { return m_pState->textures->liveDepthSurfaces; }

const FakeDraw& FakeGraphicsSystem::GetLastDraw() const { return m_pState->lastDraw; }

// Counts only draws that succeeded and drew at least one element.
unsigned FakeGraphicsSystem::GetDrawCount() const { return m_pState->drawCount; }

}  // namespace plat::fake
