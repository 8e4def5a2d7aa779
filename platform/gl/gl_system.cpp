/*
 * Serves SDL2's video displays as adapters and makes SDL GL windows and GL devices on them.
 * CreateGlGraphicsSystem acquires SDL video and returns null, with a reason, when no driver is
 * current or VideoDriverUsable rejects it against the SDL_VIDEODRIVER hint. Desktop and listed SDL
 * modes become DisplayModes, and unnamed formats are replaced or dropped. Windows are recorded in
 * a registry shared with every GlWindow; PumpEvents reads their sizes to translate SDL events and
 * hands the results to each window's listener. The first device to get a back buffer records GL's
 * renderer string, which later adapter identifiers append.
 */
#include "platform/gl/gl_system.h"

#include <SDL.h>
#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/cp1251.h"
#include "platform/debug_output.h"
#include "platform/gl/gl_device.h"
#include "platform/gl/sdl_events.h"
#include "platform/quit_signals.h"
#include "platform/video_driver.h"
// Last: it turns the GL entry points into counted calls.
#include "platform/gl/gl_counted.h"

namespace plat::gl {

namespace {

// The window's framebuffer serves as the back buffer when it has the back buffer's size
// (gl_core.h): 8-bit colour with the depth and stencil the device's automatic depth buffer has.
// Without them the window only shows a back buffer of ours and needs colour alone.
void SetContextAttributes(bool depthStencil) {
  // These attributes apply to windows and contexts made after the call, which is why CreateWindow
  // sets them again before each attempt.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthStencil ? 24 : 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, depthStencil ? 8 : 0);
}

// Negative SDL values become 0 before the unsigned cast instead of wrapping to a huge number.
DisplayMode FromSdlMode(const SDL_DisplayMode& sdl) {
  DisplayMode mode;
  mode.width = static_cast<unsigned>(std::max(sdl.w, 0));
  mode.height = static_cast<unsigned>(std::max(sdl.h, 0));
  mode.refreshRate = static_cast<unsigned>(std::max(sdl.refresh_rate, 0));
  mode.format = FromSdlFormat(sdl.format);
  return mode;
}

}  // namespace

// Callers deal with FMT_UNKNOWN themselves: the desktop mode falls back to X8R8G8B8, and listed
// modes with it are dropped.
PixelFormat FromSdlFormat(uint32_t sdlFormat) {
  switch (sdlFormat) {
    case SDL_PIXELFORMAT_RGB888: return FMT_X8R8G8B8;  // also SDL_PIXELFORMAT_XRGB8888
    case SDL_PIXELFORMAT_ARGB8888: return FMT_A8R8G8B8;
    case SDL_PIXELFORMAT_RGB24: return FMT_R8G8B8;
    case SDL_PIXELFORMAT_RGB565: return FMT_R5G6B5;
    case SDL_PIXELFORMAT_RGB555: return FMT_X1R5G5B5;
    case SDL_PIXELFORMAT_ARGB1555: return FMT_A1R5G5B5;
    case SDL_PIXELFORMAT_ARGB4444: return FMT_A4R4G4B4;
    default: return FMT_UNKNOWN;
  }
}

// The driver name is asked for only once SDL video exists; on failure the reason is built from
// that name and the DISPLAY and WAYLAND_DISPLAY environment variables, either of which may be
// unset.
std::shared_ptr<IGraphicsSystem> CreateGlGraphicsSystem(std::string* error) {
  std::shared_ptr<SdlVideo> video = SdlVideo::Acquire();
  const char* driver = video ? SDL_GetCurrentVideoDriver() : nullptr;
  if (!video || !driver || !VideoDriverUsable(driver, SDL_GetHint(SDL_HINT_VIDEODRIVER))) {
    if (error) *error = NoDisplayReason(driver ? driver : "", std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
    return nullptr;
  }
  // The system owns the SDL video reference for its whole life, and each window handle takes
  // another one.
  return std::make_shared<GlGraphicsSystem>(std::move(video));
}

GlGraphicsSystem::GlGraphicsSystem(std::shared_ptr<SdlVideo> video)
    : m_pVideo(std::move(video)), m_pRegistry(std::make_shared<GlWindowRegistry>()) {
  // Text input is switched on so typed characters arrive as SDL text events for the pump.
  SetContextAttributes(true);
  SDL_StartTextInput();
}

GlGraphicsSystem::~GlGraphicsSystem() = default;

// SDL reports an error as a negative count; mapping it to 0 makes every adapter index fail the
// range checks below.
unsigned GlGraphicsSystem::GetAdapterCount() {
  int count = SDL_GetNumVideoDisplays();
  return count > 0 ? static_cast<unsigned>(count) : 0u;
}

// The flags are ignored, and the identifier is reset to defaults before it is filled.
DeviceResult GlGraphicsSystem::GetAdapterIdentifier(unsigned adapter, uint32_t, AdapterIdentifier& identifier) {
  if (adapter >= GetAdapterCount()) return DEVERR_INVALIDCALL;
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* display = SDL_GetDisplayName(static_cast<int>(adapter));
  identifier = AdapterIdentifier();
  identifier.driver = std::string("SDL2 ") + (driver ? driver : "?");
  // The renderer is known once a device's context exists; no context is made only to ask.
  identifier.description = "OpenGL over " + identifier.driver + " (display " + (display ? display : "?") + ")" +
                           (m_strRenderer.empty() ? std::string() : ": " + m_strRenderer);
  return DEV_OK;
}

// A failing SDL query is reported as an invalid call, like an index out of range.
DeviceResult GlGraphicsSystem::GetAdapterDisplayMode(unsigned adapter, DisplayMode& mode) {
  SDL_DisplayMode sdl;
  if (adapter >= GetAdapterCount() || SDL_GetDesktopDisplayMode(static_cast<int>(adapter), &sdl) != 0)
    return DEVERR_INVALIDCALL;
  mode = FromSdlMode(sdl);
  // The window's own pixels are 32-bit whatever the desktop says.
  if (mode.format == FMT_UNKNOWN) mode.format = FMT_X8R8G8B8;
  return DEV_OK;
}

// The list is rebuilt on every call, so an index from GetAdapterModeCount stays valid for
// EnumAdapterModes only while SDL's list stays the same. The adapter is not range-checked here;
// both callers check it first.
std::vector<DisplayMode> GlGraphicsSystem::Modes(unsigned adapter) {
  std::vector<DisplayMode> modes;
  int count = SDL_GetNumDisplayModes(static_cast<int>(adapter));
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode sdl;
    if (SDL_GetDisplayMode(static_cast<int>(adapter), i, &sdl) != 0) continue;
    DisplayMode mode = FromSdlMode(sdl);
    // A mode in a format we cannot name cannot be asked for.
    if (mode.format != FMT_UNKNOWN) modes.push_back(mode);
  }
  DisplayMode desktop;
  GetAdapterDisplayMode(adapter, desktop);
  return WithStandardModes(modes, desktop.refreshRate);
}

unsigned GlGraphicsSystem::GetAdapterModeCount(unsigned adapter) {
  if (adapter >= GetAdapterCount()) return 0;
  return static_cast<unsigned>(Modes(adapter).size());
}

DeviceResult GlGraphicsSystem::EnumAdapterModes(unsigned adapter, unsigned mode, DisplayMode& displayMode) {
  if (adapter >= GetAdapterCount()) return DEVERR_INVALIDCALL;
  std::vector<DisplayMode> modes = Modes(adapter);
  if (mode >= modes.size()) return DEVERR_INVALIDCALL;
  displayMode = modes[mode];
  return DEV_OK;
}

// Only the adapter is checked; the adapter format plays no part in the answer.
DeviceResult GlGraphicsSystem::CheckDepthStencilFormat(unsigned adapter, PixelFormat, PixelFormat depthFormat) {
  if (adapter >= GetAdapterCount()) return DEVERR_INVALIDCALL;
  return depthFormat == FMT_D16 || depthFormat == FMT_D24X8 || depthFormat == FMT_D24S8 ? DEV_OK
                                                                                         : DEVERR_NOTAVAILABLE;
}

// The render-target format is ignored, so this gives the same answer as CheckDepthStencilFormat.
DeviceResult GlGraphicsSystem::CheckDepthStencilMatch(unsigned adapter, PixelFormat adapterFormat, PixelFormat,
                                                      PixelFormat depthFormat) {
  return CheckDepthStencilFormat(adapter, adapterFormat, depthFormat);
}

DeviceResult GlGraphicsSystem::GetDeviceCaps(unsigned adapter, DeviceType, DeviceCaps& caps) {
  if (adapter >= GetAdapterCount()) return DEVERR_INVALIDCALL;
  // What the engine asks for before it picks hardware vertex processing; GL does not care.
  caps.maxVertexBlendMatrices = 4;
  caps.maxVertexBlendMatrixIndex = 255;
  return DEV_OK;
}

std::unique_ptr<IWindow> GlGraphicsSystem::CreateWindow(const WindowDesc& desc) {
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (desc.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  int x = desc.centred || desc.fullscreen ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : desc.x;
  int y = desc.centred || desc.fullscreen ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : desc.y;
  SetContextAttributes(true);
  // SDL takes UTF-8 titles, hence the conversion from the engine's CP1251 text.
  SDL_Window* window = SDL_CreateWindow(Cp1251ToUtf8(desc.title).c_str(), x, y, static_cast<int>(desc.width),
                                        static_cast<int>(desc.height), flags);
  // When no window can be made with depth and stencil, a colour-only framebuffer is tried before
  // giving up.
  if (!window) {
    SetContextAttributes(false);
    window = SDL_CreateWindow(Cp1251ToUtf8(desc.title).c_str(), x, y, static_cast<int>(desc.width),
                              static_cast<int>(desc.height), flags);
  }
  if (!window) return nullptr;
  if (desc.fullscreen) CoverDisplayWithoutWindowManager(window);
  // When only one minimum is given, the other becomes 1: minWidth 640 with minHeight 0 sets a 640
  // by 1 minimum.
  if (desc.minWidth > 0 || desc.minHeight > 0)
    SDL_SetWindowMinimumSize(window, static_cast<int>(std::max(desc.minWidth, 1u)),
                             static_cast<int>(std::max(desc.minHeight, 1u)));
  // The handle shares the SDL video reference, so SDL video outlives every window made here.
  auto handle = std::make_shared<SdlWindowHandle>(m_pVideo, window);
  return std::make_unique<GlWindow>(m_pRegistry, std::move(handle));
}

DeviceResult GlGraphicsSystem::CreateDevice(unsigned adapter, DeviceType, IWindow& window, uint32_t,
                                            const PresentParameters& params, std::shared_ptr<IDevice>& device) {
  // Cleared first so every failure return leaves the caller with no device.
  device.reset();
  if (adapter >= GetAdapterCount()) return DEVERR_INVALIDCALL;
  // A device window in the parameters takes the place of the window argument, and only GlWindows
  // are accepted.
  IWindow& target = params.deviceWindow ? *params.deviceWindow : window;
  GlWindow* glWindow = dynamic_cast<GlWindow*>(&target);
  if (!glWindow) return DEVERR_INVALIDCALL;

  std::shared_ptr<GlCore> core = GlCore::Create(glWindow->GetHandle());
  if (!core) return DEVERR_NOTAVAILABLE;
  if (!core->BuildBackBuffer(params)) return DEV_E_OUTOFMEMORY;
  // GL's strings are read once, from the first device that gets a back buffer; later devices reuse
  // them.
  if (m_strRenderer.empty()) {
    const GLubyte* renderer = glGetString(GL_RENDERER);
    const GLubyte* version = glGetString(GL_VERSION);
    if (renderer) {
      m_strRenderer = std::string(reinterpret_cast<const char*>(renderer)) +
                      (version ? ", GL " + std::string(reinterpret_cast<const char*>(version)) : "");
      DebugOutput(("GL renderer: " + m_strRenderer + "\n").c_str());
    }
  }
  device = std::make_shared<GlDevice>(std::move(core));
  return DEV_OK;
}

// Rounds repeat until a poll finds no event and no quit signal is pending. A quit signal becomes
// an SDL_QUIT placed after that round's real events. Window sizes are snapshotted per round,
// before any listener runs.
void GlGraphicsSystem::PumpEvents() {
  // Events posted while dispatching are drained in the next round.
  for (;;) {
    std::vector<SDL_Event> events;
    SDL_Event event;
    while (SDL_PollEvent(&event)) events.push_back(event);
    if (TakeQuitSignal()) {
      event = {};
      event.type = SDL_QUIT;
      events.push_back(event);
    }
    if (events.empty()) return;

    std::vector<SdlWindowGeometry> geometry;
    for (const auto& entry : m_pRegistry->windows) {
      GlWindow* window = entry.second;
      SdlWindowGeometry g;
      g.windowId = entry.first;
      window->GetClientSize(g.clientWidth, g.clientHeight);
      g.backBufferWidth = window->GetHandle()->backBufferWidth;
      g.backBufferHeight = window->GetHandle()->backBufferHeight;
      geometry.push_back(g);
    }
    for (const WindowEvent& translated : TranslateSdlEvents(events, geometry)) {
      // A listener may destroy windows: look each one up again.
      auto found = m_pRegistry->windows.find(translated.windowId);
      if (found == m_pRegistry->windows.end() || found->second->IsDestroyed()) continue;
      if (IWindowListener* listener = found->second->GetListener()) listener->OnWindowEvent(translated);
    }
  }
}

// Delegates to the platform clock's SleepMs.
void GlGraphicsSystem::Sleep(uint32_t milliseconds) { SleepMs(milliseconds); }

}  // namespace plat::gl
