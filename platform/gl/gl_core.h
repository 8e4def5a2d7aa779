// What a GL device and its resources share: the context on the device window and the back
// buffer. Whoever holds the core keeps the context alive, so resources may be released after
// the device is gone.
//
// The back buffer is the window's own framebuffer whenever the window's drawable has the back
// buffer's size and offers what the device needs (8-bit colour, 24-bit depth and 8-bit stencil):
// frames are drawn straight into it and presented by a swap. Otherwise (the window scaled, a
// fullscreen desktop, a device target pairing only a framebuffer object can make) it is a
// framebuffer object of the present parameters' size, which the present draws into the window
// flipped and letterboxed. Either way the device sees one back buffer: its surfaces stay valid
// when the core moves between the two, which it does between frames.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/graphics.h"
#include "platform/gl/letterbox.h"
#include "platform/gl/sdl_video.h"

namespace plat::gl {

class GlCore {
 public:
  // Null when the window offers no context with what the device needs (GL 4.5 or clip control).
  static std::shared_ptr<GlCore> Create(std::shared_ptr<SdlWindowHandle> window);
  ~GlCore();
  GlCore(const GlCore&) = delete;
  GlCore& operator=(const GlCore&) = delete;

  // Every GL call of a device or resource comes after this, on the thread that made the core
  // (a debug build stops the program on any other).
  void MakeCurrent();
  // Shows the window's back buffer. On drivers that show nothing ("offscreen") the swap ends
  // no frame, so the frame is finished here: else the software rasteriser queues work, and
  // memory, without end.
  void SwapWindow();
  // Makes the back buffer for the parameters and binds it; false when GL refuses.
  bool BuildBackBuffer(const PresentParameters& params);

  const PresentParameters& GetParams() const { return m_Params; }
  // Whether the back buffer is the window's framebuffer (0) rather than an object of ours.
  bool IsDirect() const { return m_bDirect; }
  // Draws between two flushes inside a frame, 0 for none (the default, gl_core.cpp says why). A
  // rasteriser that bins a whole frame starts drawing only at a flush; flushing along the way
  // lets it draw the first part while the rest is built.
  int DrawsPerFlush() const { return m_nDrawsPerFlush; }
  // The device's draws that wait (batched) go to GL before a texture of the core changes, goes
  // or is read, and before the back buffer is read or moves.
  void SetDrawFlusher(std::function<void()> flush) { m_DrawFlusher = std::move(flush); }
  void FlushDraws() {
    if (m_DrawFlusher) m_DrawFlusher();
  }
  unsigned GetBackBufferFramebuffer() const { return m_nFramebuffer; }
  // The back buffer's colour texture and depth-stencil renderbuffer, for framebuffers that draw
  // into them with other partners; 0 while the back buffer is the window's.
  unsigned GetBackBufferColour() const { return m_nColour; }
  unsigned GetBackBufferDepthStencil() const { return m_nDepthStencil; }
  // Raised by every rebuild of the back buffer; surfaces of an older one are stale.
  unsigned GetGeneration() const { return m_nGeneration; }
  SdlWindowHandle& GetWindow() { return *m_pWindow; }

  // Between frames (after a present): the back buffer moves to the window's framebuffer or off
  // it as the window's drawable now allows. True when it moved; its content is then undefined.
  bool FollowWindow();
  // The back buffer becomes a framebuffer object with the picture drawn so far, until the next
  // rebuild: for targets that pair its colour or depth with others. True when it moved.
  bool LeaveWindow();

  // Draws the back buffer, while it is ours, into the window's framebuffer (bound for drawing)
  // scaled into `box` with bilinear samples. A textured quad: the software rasteriser draws it a
  // third cheaper than a scaled blit, with the same pixels. GL holds what it held before.
  void DrawBackBufferScaled(const Letterbox& box, int windowHeight);

  // Reads the back buffer, top row first (`argb` of width x height words). Between frames that
  // is the frame presented last: the window's buffer keeps it after the swap on the drivers this
  // runs on (Mesa's; GL leaves it undefined, as the swap effect the engine asks for does).
  void ReadBackBuffer(std::vector<uint32_t>& argb);

 private:
  explicit GlCore(std::shared_ptr<SdlWindowHandle> window) : m_pWindow(std::move(window)) {}
  // Whether the window's drawable can be the back buffer of these parameters.
  bool WindowFits(const PresentParameters& params) const;
  bool MakeFramebuffer(unsigned width, unsigned height);
  void DeleteBackBuffer();

  std::shared_ptr<SdlWindowHandle> m_pWindow;
  void* m_pContext = nullptr;
  std::thread::id m_Thread = std::this_thread::get_id();
  bool m_bFinishFrames = false;  // the swap shows nothing
  int m_nDrawsPerFlush = 0;
  std::function<void()> m_DrawFlusher;
  // What the window's framebuffer offers, read once the context exists.
  bool m_bWindowDepthStencil = false;
  bool m_bWindowColour = false;
  unsigned m_nWindowDrawBuffer = 0;  // what the window's framebuffer draws into (GL_BACK, GL_FRONT)
  PresentParameters m_Params;
  bool m_bDirect = false;
  bool m_bWindowRefused = false;  // a pairing needed our own buffers: not the window until a rebuild
  unsigned m_nFramebuffer = 0;
  unsigned m_nColour = 0;
  unsigned m_nDepthStencil = 0;
  unsigned m_nGeneration = 0;
};

}  // namespace plat::gl
