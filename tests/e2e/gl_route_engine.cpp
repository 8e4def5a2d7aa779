/*
 * Builds a render system over the GL graphics system and a root, and installs both as the global
 * instances while the engine lives. Route input given in back-buffer pixels becomes SDL events
 * pushed onto SDL's queue. Mouse positions are mapped into window pixels through the letterbox fit
 * and checked by mapping them back. Keys are found by searching the scancodes for one the window
 * layer translates to the wanted virtual key and scan code. Input and close both need the game's
 * GL window to be current first.
 */
#include "gl_route_engine.h"

#include <SDL.h>

#include <stdexcept>
#include <string>

#include "platform/cp1251.h"
#include "platform/gl/gl_system.h"
#include "platform/gl/letterbox.h"
#include "platform/gl/sdl_events.h"
#include "quenlor_d3d9renderwindow.h"

namespace e2e {

namespace {

SDL_Window* GameWindow() { return SDL_GL_GetCurrentWindow(); }

// The window pixel that the window layer maps back onto back-buffer pixel (x, y): the game may
// run fullscreen, its back buffer scaled onto the desktop.
void ToWindow(int x, int y, int& wx, int& wy) {
  wx = x;
  wy = y;
  SDL_Window* window = GameWindow();
  Quenlor::CD3D9RenderWindow* render = Quenlor::CRoot::Instance().GetRenderWindow();
  plat::ISurface* backBuffer = render ? render->GetBackBufferSurface() : nullptr;
  plat::SurfaceDesc desc;
  // Without a window, back buffer or description, the coordinates pass through unchanged.
  if (!window || !backBuffer || backBuffer->GetDesc(desc) != plat::DEV_OK) return;
  // The window's size as the window layer maps the mouse with it.
  unsigned w = 0, h = 0;
  render->GetPlatformWindow()->GetClientSize(w, h);
  const int width = static_cast<int>(w), height = static_cast<int>(h);
  const plat::gl::Letterbox box =
      plat::gl::FitLetterbox(desc.width, desc.height, static_cast<unsigned>(width), static_cast<unsigned>(height));
  // The centre of the back-buffer pixel, then the neighbour that maps back exactly if rounding missed.
  const int cx = box.x + static_cast<int>((2 * x + 1) * static_cast<long>(box.width) / (2 * desc.width));
  const int cy = box.y + static_cast<int>((2 * y + 1) * static_cast<long>(box.height) / (2 * desc.height));
  // Tries the centre first, then its eight neighbours, keeping the first that maps back to (x, y).
  for (int dy : {0, -1, 1})
    for (int dx : {0, -1, 1}) {
      uint16_t bx = 0, by = 0;
      plat::gl::WindowToBackBuffer(cx + dx, cy + dy, desc.width, desc.height, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), bx, by);
      if (bx == x && by == y) {
        wx = cx + dx;
        wy = cy + dy;
        return;
      }
    }
  // If none maps back, the rounded centre is used.
  wx = cx;
  wy = cy;
}

// The physical key that gives this virtual key and scan code.
SDL_Keysym ToKeysym(uint32_t virtualKey, uint32_t keyData) {
  // The scan code is taken from bits 16 to 23 of the key data.
  const uint8_t scan = static_cast<uint8_t>(keyData >> 16);
  // The first scancode whose translation matches both the virtual key and the scan code wins.
  for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
    SDL_Keysym candidate{};
    candidate.scancode = static_cast<SDL_Scancode>(code);
    candidate.sym = SDL_GetKeyFromScancode(candidate.scancode);
    plat::gl::KeyCode translated;
    if (plat::gl::TranslateKey(candidate, translated) && translated.virtualKey == virtualKey &&
        translated.scanCode == scan)
      return candidate;
  }
  // A virtual key that no scancode produces cannot be posted, so this throws.
  throw std::runtime_error("no key gives virtual key " + std::to_string(virtualKey));
}

void Push(SDL_Event& event) {
  event.common.timestamp = SDL_GetTicks();
  // Any result other than 1 throws, so an event dropped by SDL fails the route.
  if (SDL_PushEvent(&event) != 1) throw std::runtime_error(std::string("SDL_PushEvent: ") + SDL_GetError());
}

}  // namespace

GlRouteEngine::GlRouteEngine() {
  std::shared_ptr<plat::IGraphicsSystem> graphics = plat::gl::CreateGlGraphicsSystem();
  if (!graphics) throw std::runtime_error(std::string("no GL graphics system: ") + SDL_GetError());
  m_pRenderSystem = std::make_unique<Quenlor::CD3D9RenderSystem>(graphics);
  m_pRoot = std::make_unique<Quenlor::CRoot>();
  // The instances are installed only after both objects exist, so the globals never point at a
  // half-built engine.
  Quenlor::CD3D9RenderSystem::ReplaceInstance(m_pRenderSystem.get());
  Quenlor::CRoot::ReplaceInstance(m_pRoot.get());
}

GlRouteEngine::~GlRouteEngine() {
  // The globals are cleared before the objects are freed, then freed in reverse order of
  // construction.
  Quenlor::CRoot::ReplaceInstance(nullptr);
  Quenlor::CD3D9RenderSystem::ReplaceInstance(nullptr);
  m_pRoot.reset();
  m_pRenderSystem.reset();
}

void GlRouteEngine::Post(const plat::WindowEvent& event) {
  SDL_Window* window = GameWindow();
  if (!window) throw std::runtime_error("input before the game's window exists");
  const Uint32 id = SDL_GetWindowID(window);
  SDL_Event e{};
  switch (event.type) {
    case plat::WindowEventType::MouseMove: {
      e.type = SDL_MOUSEMOTION;
      e.motion.windowID = id;
      ToWindow(event.x, event.y, e.motion.x, e.motion.y);
      Push(e);
      break;
    }
    case plat::WindowEventType::LeftButtonDown:
    case plat::WindowEventType::LeftButtonUp: {
      const bool down = event.type == plat::WindowEventType::LeftButtonDown;
      e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.windowID = id;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      ToWindow(event.x, event.y, e.button.x, e.button.y);
      Push(e);
      break;
    }
    case plat::WindowEventType::KeyDown:
    case plat::WindowEventType::KeyUp: {
      const bool down = event.type == plat::WindowEventType::KeyDown;
      e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.windowID = id;
      e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym = ToKeysym(event.virtualKey, event.keyData);
      Push(e);
      // Printable characters come as text; control characters are the keys' own.
      if (down && event.character >= 0x20) {
        SDL_Event text{};
        text.type = SDL_TEXTINPUT;
        text.text.windowID = id;
        // The character is one CP1251 byte, converted to UTF-8.
        const std::string utf8 = plat::Cp1251ToUtf8(std::string(1, static_cast<char>(event.character)));
        // Copies at most one byte less than the buffer, and the zeroed event keeps the text
        // terminated.
        utf8.copy(text.text.text, sizeof text.text.text - 1);
        Push(text);
      }
      break;
    }
    default:
      // Any other event type throws, naming its number.
      throw std::runtime_error("the route posts no event of type " + std::to_string(static_cast<int>(event.type)));
  }
}

void GlRouteEngine::PostClose() {
  SDL_Window* window = GameWindow();
  if (!window) throw std::runtime_error("close before the game's window exists");
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(window);
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  Push(e);
}

}  // namespace e2e
