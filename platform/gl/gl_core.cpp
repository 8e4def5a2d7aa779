#include "platform/gl/gl_core.h"

#include <SDL.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/video_driver.h"

#include "platform/gl/gl_texture.h"
// Last: it turns the GL entry points into counted calls.
#include "platform/gl/gl_counted.h"

namespace plat::gl {

std::shared_ptr<GlCore> GlCore::Create(std::shared_ptr<SdlWindowHandle> window) {
  SDL_GLContext context = SDL_GL_CreateContext(window->window);
  if (!context) return nullptr;
  std::shared_ptr<GlCore> core(new GlCore(std::move(window)));
  core->m_pContext = context;
  core->MakeCurrent();

  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  bool clipControl = major > 4 || (major == 4 && minor >= 5) || SDL_GL_ExtensionSupported("GL_ARB_clip_control");
  if (major < 3 || !clipControl) return nullptr;  // the destructor deletes the context

  // What the window's own framebuffer holds decides whether it can be the back buffer.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  GLint red = 0, green = 0, blue = 0, depth = 0, stencil = 0;
  glGetIntegerv(GL_RED_BITS, &red);
  glGetIntegerv(GL_GREEN_BITS, &green);
  glGetIntegerv(GL_BLUE_BITS, &blue);
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  glGetIntegerv(GL_STENCIL_BITS, &stencil);
  core->m_bWindowColour = red == 8 && green == 8 && blue == 8;
  core->m_bWindowDepthStencil = depth >= 24 && stencil >= 8;
  GLint drawBuffer = GL_BACK;
  glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
  core->m_nWindowDrawBuffer = static_cast<unsigned>(drawBuffer);

  // The loop has no frame cap; presenting never waits for the display.
  SDL_GL_SetSwapInterval(0);
  const char* driver = SDL_GetCurrentVideoDriver();
  core->m_bFinishFrames = driver && !VideoDriverShowsWindows(driver);
  // No flush inside a frame. On the software rasteriser a flush every 16 draws let its threads
  // start on the first part of a level frame while the rest was built, 5 % sooner at rest on a
  // quiet machine; on a busy one each flush wakes every thread, and the frame waits for the
  // slowest of them at the end of each part: 43 % slower at rest, 63 % in motion.
  // For measuring: QUENLOR_DRAWS_PER_FLUSH=N flushes every N draws (0: none).
  if (const char* draws = std::getenv("QUENLOR_DRAWS_PER_FLUSH"))
    core->m_nDrawsPerFlush = std::max(0, std::atoi(draws));
  glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
  return core;
}

GlCore::~GlCore() {
  if (!m_pContext) return;
  MakeCurrent();
  DeleteBackBuffer();
  SDL_GL_MakeCurrent(m_pWindow->window, nullptr);
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_pContext));
}

void GlCore::MakeCurrent() {
#ifndef NDEBUG
  if (std::this_thread::get_id() != m_Thread) {
    std::fputs("GL used off the thread that made its context\n", stderr);
    std::abort();
  }
#endif
  if (SDL_GL_GetCurrentContext() != m_pContext)
    SDL_GL_MakeCurrent(m_pWindow->window, static_cast<SDL_GLContext>(m_pContext));
}

void GlCore::SwapWindow() {
  SDL_GL_SwapWindow(m_pWindow->window);
  if (m_bFinishFrames) glFinish();
}

void GlCore::DeleteBackBuffer() {
  if (m_nFramebuffer) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &m_nFramebuffer);
  }
  if (m_nColour) glDeleteTextures(1, &m_nColour);
  if (m_nDepthStencil) glDeleteRenderbuffers(1, &m_nDepthStencil);
  m_nFramebuffer = m_nColour = m_nDepthStencil = 0;
}

bool GlCore::WindowFits(const PresentParameters& params) const {
  if (m_bWindowRefused || !m_bWindowColour || (params.enableAutoDepthStencil && !m_bWindowDepthStencil)) return false;
  // The window keeps no alpha: a back buffer that must cannot be the window's.
  if (params.backBufferFormat == FMT_A8R8G8B8) return false;
  int width = 0, height = 0;
  DrawableSize(m_pWindow->window, width, height);
  return static_cast<unsigned>(width) == params.backBufferWidth &&
         static_cast<unsigned>(height) == params.backBufferHeight;
}

bool GlCore::MakeFramebuffer(unsigned width, unsigned height) {
  DeleteBackBuffer();
  const GLsizei w = static_cast<GLsizei>(width), h = static_cast<GLsizei>(height);
  glGenFramebuffers(1, &m_nFramebuffer);
  glGenTextures(1, &m_nColour);
  {
    // The colour is a texture in the window's byte order (B, G, R, A): the rasteriser draws
    // into it as fast as into the window, and the present scales it from there.
    ScopedTextureBinding bind(m_nColour);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
  }
  glGenRenderbuffers(1, &m_nDepthStencil);
  glBindRenderbuffer(GL_RENDERBUFFER, m_nDepthStencil);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, m_nFramebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_nColour, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_nDepthStencil);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    DeleteBackBuffer();
    return false;
  }
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  return true;
}

bool GlCore::BuildBackBuffer(const PresentParameters& params) {
  FlushDraws();
  MakeCurrent();
  PresentParameters resolved = params;
  if (resolved.backBufferWidth == 0 || resolved.backBufferHeight == 0) {
    // As the devices the engine was written for: no size means the window's.
    int width = 0, height = 0;
    DrawableSize(m_pWindow->window, width, height);
    resolved.backBufferWidth = static_cast<unsigned>(std::max(width, 1));
    resolved.backBufferHeight = static_cast<unsigned>(std::max(height, 1));
  }
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  if (resolved.backBufferWidth > static_cast<unsigned>(maxSize) ||
      resolved.backBufferHeight > static_cast<unsigned>(maxSize))
    return false;

  m_bWindowRefused = false;
  if (WindowFits(resolved)) {
    DeleteBackBuffer();
    m_bDirect = true;
  } else {
    if (!MakeFramebuffer(resolved.backBufferWidth, resolved.backBufferHeight)) return false;
    m_bDirect = false;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, m_nFramebuffer);
  m_Params = resolved;
  ++m_nGeneration;
  m_pWindow->backBufferWidth = resolved.backBufferWidth;
  m_pWindow->backBufferHeight = resolved.backBufferHeight;
  return true;
}

bool GlCore::FollowWindow() {
  FlushDraws();
  const bool fits = WindowFits(m_Params);
  if (fits == m_bDirect) return false;
  if (fits) {
    DeleteBackBuffer();
  } else if (!MakeFramebuffer(m_Params.backBufferWidth, m_Params.backBufferHeight)) {
    return false;  // GL refused: the window's framebuffer goes on serving
  }
  m_bDirect = fits;
  glBindFramebuffer(GL_FRAMEBUFFER, m_nFramebuffer);
  return true;
}

bool GlCore::LeaveWindow() {
  FlushDraws();
  m_bWindowRefused = true;
  if (!m_bDirect) return false;
  const GLint w = static_cast<GLint>(m_Params.backBufferWidth), h = static_cast<GLint>(m_Params.backBufferHeight);
  if (!MakeFramebuffer(m_Params.backBufferWidth, m_Params.backBufferHeight)) return false;
  // The picture so far comes along, turned to our top row first.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(static_cast<GLenum>(m_nWindowDrawBuffer));
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_nFramebuffer);
  glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // Depth and stencil come too where GL finds the window's formats the same as ours.
  glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
  while (glGetError() != GL_NO_ERROR) {
  }
  glBindFramebuffer(GL_FRAMEBUFFER, m_nFramebuffer);
  m_bDirect = false;
  return true;
}

void GlCore::DrawBackBufferScaled(const Letterbox& box, int windowHeight) {
  if (m_bDirect || !m_nColour) return;
  GLint program = 0, activeUnit = 0, sampler = 0, units = 0, matrixMode = 0, origin = 0, depthMode = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
  glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
  glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
  glGetIntegerv(GL_CLIP_ORIGIN, &origin);
  glGetIntegerv(GL_CLIP_DEPTH_MODE, &depthMode);
  glActiveTexture(GL_TEXTURE0);
  glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glUseProgram(0);
  for (GLenum capability : {GL_BLEND, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_ALPHA_TEST, GL_FOG, GL_LIGHTING,
                            GL_CULL_FACE, GL_SCISSOR_TEST, GL_COLOR_SUM})
    glDisable(capability);
  for (GLint unit = 1; unit < units; ++unit) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glDisable(GL_TEXTURE_2D);
  }
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  glBindSampler(0, 0);
  glBindTexture(GL_TEXTURE_2D, m_nColour);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  // The window holds its bottom row first; our back buffer its top row.
  glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
  glViewport(box.x, windowHeight - box.y - static_cast<GLint>(box.height), static_cast<GLsizei>(box.width),
             static_cast<GLsizei>(box.height));
  glBegin(GL_TRIANGLE_STRIP);
  glTexCoord2f(0.0f, 0.0f);
  glVertex2f(-1.0f, 1.0f);
  glTexCoord2f(0.0f, 1.0f);
  glVertex2f(-1.0f, -1.0f);
  glTexCoord2f(1.0f, 0.0f);
  glVertex2f(1.0f, 1.0f);
  glTexCoord2f(1.0f, 1.0f);
  glVertex2f(1.0f, -1.0f);
  glEnd();
  glClipControl(static_cast<GLenum>(origin), static_cast<GLenum>(depthMode));
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glPopAttrib();
  glBindSampler(0, static_cast<GLuint>(sampler));
  glActiveTexture(static_cast<GLenum>(activeUnit));
  glMatrixMode(static_cast<GLenum>(matrixMode));
  glUseProgram(static_cast<GLuint>(program));
}

void GlCore::ReadBackBuffer(std::vector<uint32_t>& argb) {
  FlushDraws();
  MakeCurrent();
  const GLsizei width = static_cast<GLsizei>(m_Params.backBufferWidth);
  const GLsizei height = static_cast<GLsizei>(m_Params.backBufferHeight);
  argb.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
  GLint previous = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_nFramebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  if (!m_bDirect) {
    // Row 0 of our framebuffer is the top row already.
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb.data());
  } else {
    const GLenum drawn = static_cast<GLenum>(m_nWindowDrawBuffer);
    glReadBuffer(drawn);
    std::vector<uint32_t> bottomUp(argb.size());
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bottomUp.data());
    for (GLsizei row = 0; row < height; ++row)
      std::copy_n(bottomUp.begin() + static_cast<long>(row) * width, width,
                  argb.begin() + static_cast<long>(height - 1 - row) * width);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
}

}  // namespace plat::gl
