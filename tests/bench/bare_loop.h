// A plain SDL/GL program's loop, the baseline of the benchmarks: its own window and
// compatibility context, quads drawn straight into the window's framebuffer from client arrays,
// one texture, no engine and no present path between. Each frame is swapped and finished
// (glFinish), so the rasteriser's work is counted.
#pragma once
#include <cstdint>
#include <vector>

struct SDL_Window;

namespace bench {

class BareLoop {
 public:
  // x, y in window pixels from the top-left corner; colour 0xAARRGGBB.
  struct Vertex {
    float x, y, u, v;
    uint32_t colour;
  };

  BareLoop() = default;
  ~BareLoop();
  BareLoop(const BareLoop&) = delete;
  BareLoop& operator=(const BareLoop&) = delete;

  // The window, the context and a texture of `rgba` (R, G, B, A bytes per pixel); false, with
  // the reason on standard error, when SDL or GL refuse. SDL's video must be up.
  bool Open(int width, int height, const std::vector<uint32_t>& rgba, int textureWidth, int textureHeight);
  void Close();

  // One frame: clear, `opaque` drawn with blending off, `blended` with it on, swap, glFinish.
  // The context that was current before is current again afterwards.
  void Frame(const std::vector<Vertex>& opaque, const std::vector<Vertex>& blended);
  // Samples that passed in one such frame (an occlusion query around its draws).
  uint64_t Fragments(const std::vector<Vertex>& opaque, const std::vector<Vertex>& blended);

  // Two triangles covering the rectangle, the whole texture on it.
  static void AddQuad(std::vector<Vertex>& out, float left, float top, float right, float bottom,
                      uint32_t colour = 0xFFFFFFFFu);

 private:
  void Draw(const std::vector<Vertex>& vertices);

  SDL_Window* m_pWindow = nullptr;
  void* m_pContext = nullptr;
  unsigned m_nTexture = 0;
  unsigned m_nQuery = 0;
  int m_nWidth = 0;
  int m_nHeight = 0;
};

// The first frame's lines on standard output, printed when it is finished: "first_frame_at"
// (milliseconds of the monotonic clock), "first_frame_cpu" (the calling thread's processor
// milliseconds since it started: the main thread's work before the frame, which a busy machine
// stretches over more wall time but does not change) and "first_frame_faults" (the process's
// page faults so far).
void PrintFirstFrame();

// A full-screen picture for the bare loop: a colour gradient with alpha 0xC0.
std::vector<uint32_t> GradientPixels(int width, int height);

}  // namespace bench
