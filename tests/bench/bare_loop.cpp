/*
 * Opens an SDL window with a compatibility GL context, uploads one texture, and draws client-array
 * triangles straight into the window's framebuffer, then swaps and waits with glFinish. Open must
 * succeed before Frame or Fragments are used. Close frees the texture, query, context and window;
 * the destructor also runs it, and it copes with a half-opened or already closed loop. Open,
 * Close, Frame and Fragments each make the loop's context current and, through KeepCurrent,
 * restore the caller's afterwards. GradientPixels supplies Open's picture, and PrintFirstFrame
 * reports once a frame is finished.
 */
#include "bare_loop.h"

#define GL_GLEXT_PROTOTYPES
#include <SDL.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <sys/resource.h>
#include <time.h>

#include <cstdio>

namespace bench {

namespace {

// The caller's context, current again when a frame is done.
class KeepCurrent {
 public:
  KeepCurrent() : m_pWindow(SDL_GL_GetCurrentWindow()), m_pContext(SDL_GL_GetCurrentContext()) {}
  ~KeepCurrent() {
    // When no context was current before, nothing is restored, so the loop's own context stays
    // current.
    if (m_pContext) SDL_GL_MakeCurrent(m_pWindow, m_pContext);
  }
  KeepCurrent(const KeepCurrent&) = delete;
  KeepCurrent& operator=(const KeepCurrent&) = delete;

 private:
  SDL_Window* m_pWindow;
  SDL_GLContext m_pContext;
};

}  // namespace

BareLoop::~BareLoop() { Close(); }

bool BareLoop::Open(int width, int height, const std::vector<uint32_t>& rgba, int textureWidth, int textureHeight) {
  KeepCurrent keep;
  // These attributes take effect only if set before the window and context are created; the
  // compatibility profile is what allows the fixed-function matrices and client arrays used below.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  m_pWindow = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_OPENGL);
  if (!m_pWindow) {
    std::fprintf(stderr, "bare loop: no window: %s\n", SDL_GetError());
    return false;
  }
  m_pContext = SDL_GL_CreateContext(m_pWindow);
  if (!m_pContext) {
    std::fprintf(stderr, "bare loop: no context: %s\n", SDL_GetError());
    // The window already exists; m_pContext is still null, so Close only destroys the window.
    Close();
    return false;
  }
  SDL_GL_MakeCurrent(m_pWindow, m_pContext);
  // Swaps do not wait for vertical sync, so a frame's time is the drawing work alone.
  SDL_GL_SetSwapInterval(0);
  m_nWidth = width;
  m_nHeight = height;

  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Bottom is height and top is 0, so y grows downward: (0, 0) is the top-left pixel and (800,
  // 600) the bottom-right corner.
  glOrtho(0, width, height, 0, -1, 1);  // window pixels, top row first
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glClearColor(0, 0, 0, 1);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  glGenTextures(1, &m_nTexture);
  glBindTexture(GL_TEXTURE_2D, m_nTexture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // With only level 0 uploaded, this keeps the texture complete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, textureWidth, textureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glEnable(GL_TEXTURE_2D);
  // Texel times vertex colour: the default white vertices leave the picture unchanged.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glGenQueries(1, &m_nQuery);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  return true;
}

void BareLoop::Close() {
  if (m_pContext) {
    KeepCurrent keep;
    SDL_GL_MakeCurrent(m_pWindow, m_pContext);
    glDeleteTextures(1, &m_nTexture);
    glDeleteQueries(1, &m_nQuery);
    // The context is released before deletion; KeepCurrent then restores the caller's context, if
    // there was one.
    SDL_GL_MakeCurrent(m_pWindow, nullptr);
    SDL_GL_DeleteContext(m_pContext);
  }
  if (m_pWindow) SDL_DestroyWindow(m_pWindow);
  m_pContext = nullptr;
  m_pWindow = nullptr;
  m_nTexture = m_nQuery = 0;
}

void BareLoop::Draw(const std::vector<Vertex>& vertices) {
  // With an empty vector, &vertices[0] would be invalid.
  if (vertices.empty()) return;
  glVertexPointer(2, GL_FLOAT, sizeof(Vertex), &vertices[0].x);
  glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &vertices[0].u);
  // GL_BGRA as the size reads the 0xAARRGGBB word's bytes as B, G, R, A in memory.
  glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(Vertex), &vertices[0].colour);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
}

void BareLoop::Frame(const std::vector<Vertex>& opaque, const std::vector<Vertex>& blended) {
  KeepCurrent keep;
  SDL_GL_MakeCurrent(m_pWindow, m_pContext);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_BLEND);
  Draw(opaque);
  glEnable(GL_BLEND);
  Draw(blended);
  SDL_GL_SwapWindow(m_pWindow);
  glFinish();
}

uint64_t BareLoop::Fragments(const std::vector<Vertex>& opaque, const std::vector<Vertex>& blended) {
  KeepCurrent keep;
  SDL_GL_MakeCurrent(m_pWindow, m_pContext);
  glBeginQuery(GL_SAMPLES_PASSED, m_nQuery);
  Frame(opaque, blended);
  // Frame's KeepCurrent has restored the caller's context, so the query must be ended on the
  // loop's context again.
  SDL_GL_MakeCurrent(m_pWindow, m_pContext);
  glEndQuery(GL_SAMPLES_PASSED);
  GLuint64 samples = 0;
  // GL_QUERY_RESULT blocks until the result is available.
  glGetQueryObjectui64v(m_nQuery, GL_QUERY_RESULT, &samples);
  return samples;
}

void BareLoop::AddQuad(std::vector<Vertex>& out, float left, float top, float right, float bottom, uint32_t colour) {
  // The triangles are top-left, top-right, bottom-right and top-left, bottom-right, bottom-left; v
  // = 0 is the texture's top row.
  const Vertex quad[6] = {{left, top, 0, 0, colour},      {right, top, 1, 0, colour}, {right, bottom, 1, 1, colour},
                          {left, top, 0, 0, colour},      {right, bottom, 1, 1, colour}, {left, bottom, 0, 1, colour}};
  out.insert(out.end(), quad, quad + 6);
}

std::vector<uint32_t> GradientPixels(int width, int height) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // With width 800, x = 400 gives 102000 / 799 = 127 and x = 799 gives 255; with width 1, the
      // divisor 1 avoids a division by zero.
      const uint32_t r = static_cast<uint32_t>(x * 255 / (width > 1 ? width - 1 : 1));
      const uint32_t g = static_cast<uint32_t>(y * 255 / (height > 1 ? height - 1 : 1));
      // At x = y = 0 the word is 0xC0400000: R 0, G 0, B 0x40, A 0xC0.
      pixels[static_cast<size_t>(y) * width + x] = 0xC0000000u | 0x00400000u | g << 8 | r;  // bytes R, G, B, A
    }
  return pixels;
}

void PrintFirstFrame() {
  timespec now{}, cpu{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ms = [](const timespec& t) { return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6; };
  std::printf("first_frame_at %.4f\nfirst_frame_cpu %.4f\nfirst_frame_faults %ld\n", ms(now), ms(cpu),
              usage.ru_minflt + usage.ru_majflt);
  std::fflush(stdout);
}

}  // namespace bench
