// The root of the engine: owns the main loop, keeps the render window and the application,
// and calls every registered frame handler twice a frame. Also the frame and input records
// and the handler interfaces everything per-frame or input-driven builds on.
#pragma once
#include <cstdint>
#include <set>
#include <string>

#include "platform/graphics.h"

namespace Quenlor {

class CApplication;
class CD3D9RenderWindow;

// Milliseconds, as the frame timer reports them after its update at the start of the frame.
struct CFrameEvent {
  double elapsed = 0.0;  // this frame, at most 100, 0 while the timer is paused
  double time = 0.0;     // sum of the elapsed values of unpaused frames
};

// Base of everything that runs once per frame. Answering false ends the main loop.
class CFrameHandler {
 public:
  virtual bool FrameStarted(const CFrameEvent& event);
  virtual bool FrameEnded(const CFrameEvent& event);
  virtual ~CFrameHandler() = default;
};

enum : uint32_t { INPUT_MOUSE = 0, INPUT_KEY = 1, INPUT_ACTIVATE = 2 };

enum : uint32_t {
  MOUSE_LEFT_DOWN = 0,
  MOUSE_RIGHT_DOWN = 1,
  MOUSE_LEFT_UP = 2,
  MOUSE_RIGHT_UP = 3,
  MOUSE_MOVE = 4,
  MOUSE_LEFT_DOUBLECLICK = 5,
};

// The window's input record: one type word, then the fields of that kind sharing one place.
struct CInputEvent {
  struct CMouse {
    uint32_t x;  // back-buffer pixels (as WindowEvent gives them), each an unsigned 16-bit value
    uint32_t y;
    uint32_t action;  // MOUSE_*
  };
  struct CKey {
    char character;  // what the key types with the current keyboard state, 0 when nothing
    uint32_t virtualKey;
    bool pressed;  // true on key down
    bool shift;
    bool control;
    uint32_t keyData;  // repeat count, scan code and flags
    uint32_t virtualKey2;  // the virtual key again
  };
  struct CActivate {
    uint32_t lParam;
    uint32_t wParam;
    uint32_t action;  // always 0
  };

  uint32_t type;  // INPUT_*
  union {
    CMouse mouse;
    CKey key;
    CActivate activate;
  };

  // All zero: the key view is the largest and covers the others.
  CInputEvent() : type(0), key() {}
};

// Receiver of the window's input events; its answer is ignored by the window.
class IInputHandler {
 public:
  virtual ~IInputHandler() = default;
  virtual bool Handle(const CInputEvent& event) = 0;
};

// What the root runs between BeginScene and EndScene: every render queue's stage list.
class IRenderQueueRunner {
 public:
  virtual ~IRenderQueueRunner() = default;
  virtual void RunQueues() = 0;
};

class CRoot {
 public:
  static CRoot& Instance();
  // Tests: makes Instance() answer another object until called with null.
  static void ReplaceInstance(CRoot* root);

  // Seeds the engine random source with the millisecond tick count.
  CRoot();
  virtual ~CRoot();
  CRoot(const CRoot&) = delete;
  CRoot& operator=(const CRoot&) = delete;

  // Handlers run in address order; adding one twice does nothing.
  void AddFrameHandler(CFrameHandler* handler);
  // A handler about to be deleted leaves the set, so a later loop on this root never calls it.
  // Not while the handlers are being called (the walk would lose its place).
  void RemoveFrameHandler(CFrameHandler* handler);
  bool HasFrameHandler(CFrameHandler* handler) const { return m_FrameHandlers.count(handler) != 0; }

  CD3D9RenderWindow* CreateRenderWindow(unsigned videoModeIndex, plat::InstanceHandle instance,
                                        const std::string& title, bool fullscreen);
  CD3D9RenderWindow* GetRenderWindow() { return m_pRenderWindow; }

  void SetApplication(CApplication* application) { m_pApplication = application; }
  CApplication* GetApplication() const { return m_pApplication; }
  plat::IconHandle GetApplicationIcon() const;

  // Not owned; null leaves the drawing step empty.
  void SetRenderQueues(IRenderQueueRunner* queues) { m_pRenderQueues = queues; }
  IRenderQueueRunner* GetRenderQueues() const { return m_pRenderQueues; }

  // The loop ends before the next frame; a frame in progress finishes.
  void QueueEndRendering() { m_bStopRendering = true; }
  bool IsEndRenderingQueued() const { return m_bStopRendering; }
  void StartRendering();
  bool RenderOneFrame();

  // Forwarded to the application's hooks; nothing happens while no application is registered.
  void ChangeCamera(const std::string& name);
  void FadeToNextCamera();

 private:
  bool FireFrameStarted();
  bool FireFrameEnded();
  CFrameEvent MakeFrameEvent() const;

  CD3D9RenderWindow* m_pRenderWindow = nullptr;
  CApplication* m_pApplication = nullptr;
  IRenderQueueRunner* m_pRenderQueues = nullptr;
  bool m_bStopRendering = false;
  bool m_bCallingHandlers = false;
  std::set<CFrameHandler*> m_FrameHandlers;
};

}  // namespace Quenlor
