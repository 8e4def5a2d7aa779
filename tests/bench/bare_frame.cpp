// A plain SDL/GL program for game_bench: its window, its context and one full-screen textured
// quad. Without arguments it prints when its first frame was finished (bench::PrintFirstFrame);
// with "--frames N" it draws N frames of two quads, for its peak memory.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bare_loop.h"

int main(int argc, char** argv) {
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  const int width = 800, height = 600;
  int frames = 1;
  if (argc == 3 && std::strcmp(argv[1], "--frames") == 0) frames = std::atoi(argv[2]);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_frame: no SDL video: %s\n", SDL_GetError());
    return 1;
  }
  int status = 1;
  {
    bench::BareLoop loop;
    if (loop.Open(width, height, bench::GradientPixels(width, height), width, height)) {
      std::vector<bench::BareLoop::Vertex> first, second;
      bench::BareLoop::AddQuad(first, 0, 0, width, height);
      if (argc > 1) bench::BareLoop::AddQuad(second, 0, 0, width, height);
      for (int i = 0; i < frames; ++i) loop.Frame(first, second);
      bench::PrintFirstFrame();
      status = 0;
    }
  }
  SDL_Quit();
  return status;
}
