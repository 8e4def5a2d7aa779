#include "platform/gl/sdl_video.h"

#include <SDL.h>

namespace plat::gl {

std::shared_ptr<SdlVideo> SdlVideo::Acquire() {
  // Never released, so never destroyed.
  static std::shared_ptr<SdlVideo>* video = nullptr;
  if (video) return *video;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  // SDL would unload the GL library with the last GL window; this reference keeps it.
  SDL_GL_LoadLibrary(nullptr);
  video = new std::shared_ptr<SdlVideo>(new SdlVideo());
  return *video;
}

SdlWindowHandle::~SdlWindowHandle() {
  if (window) SDL_DestroyWindow(window);
}

}  // namespace plat::gl
