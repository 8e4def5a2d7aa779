// SDL's video subsystem and SDL windows, shared: the graphics system, its windows, devices and
// device resources each hold what they draw on, so any of them may go first.
#pragma once
#include <memory>

struct SDL_Window;

namespace plat::gl {

// Once up, SDL's video and its GL library stay up until the process ends: taking them down
// unloads the GL driver, which costs a reload for the next window and leaves the driver's
// allocations to leak checkers as code they cannot name.
class SdlVideo {
 public:
  // Null when SDL has no video driver to offer.
  static std::shared_ptr<SdlVideo> Acquire();
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;

 private:
  SdlVideo() = default;
};

// The size of the window's drawable as GL draws into it: what the GL window system reports for
// the current drawable while this window's context is current, else SDL's size. SDL's own idea
// can be wrong: a fullscreen request that no window manager honours leaves it at the desktop's
// size while the window keeps its own.
void DrawableSize(SDL_Window* window, int& width, int& height);

// A fullscreen request no window manager honours (there is none) leaves the window at its size
// in the middle of the screen. Then the window is placed over its display's bounds here, as an
// X server without a manager does at once. Nothing happens where a window manager is running,
// where the window covers the display already, or off X11.
void CoverDisplayWithoutWindowManager(SDL_Window* window);

// One SDL window; destroyed when its last holder lets go.
struct SdlWindowHandle {
  SdlWindowHandle(std::shared_ptr<SdlVideo> video, SDL_Window* window) : video(std::move(video)), window(window) {}
  ~SdlWindowHandle();
  SdlWindowHandle(const SdlWindowHandle&) = delete;
  SdlWindowHandle& operator=(const SdlWindowHandle&) = delete;

  std::shared_ptr<SdlVideo> video;
  SDL_Window* window;
  // Size of the back buffer presented into the window, for the mouse; 0 until a device draws here.
  unsigned backBufferWidth = 0;
  unsigned backBufferHeight = 0;
};

}  // namespace plat::gl
