// The base of the program's application object: holds the start parameters, creates the
// window through the root and runs Initialize, the main loop and Deinitialize.
#pragma once
#include <string>

#include "platform/graphics.h"
#include "quenlor_root.h"

namespace Quenlor {

class CD3D9RenderWindow;

// Application-side input handler: takes every event and does nothing with it.
class CAppInputHandler : public IInputHandler {
 public:
  bool Handle(const CInputEvent& event) override;
};

// Ends the main loop at the start of the frame after the window was closed.
class CAppFrameHandler : public CFrameHandler {
 public:
  explicit CAppFrameHandler(CD3D9RenderWindow* window) : m_pWindow(window) {}
  bool FrameStarted(const CFrameEvent& event) override;

 private:
  CD3D9RenderWindow* m_pWindow;
};

class CApplication {
 public:
  // Registers itself with the root.
  explicit CApplication(plat::InstanceHandle instance);
  virtual ~CApplication();
  CApplication(const CApplication&) = delete;
  CApplication& operator=(const CApplication&) = delete;

  // Hooks the script functions of the same names reach through the root.
  virtual void ChangeCamera(const std::string& name);
  virtual void FadeToNextCamera();
  // A negative answer ends Run at once, with that answer.
  virtual int Initialize() = 0;
  virtual int Deinitialize() = 0;

  void SetIcon(plat::IconHandle icon) { m_hIcon = icon; }
  plat::IconHandle GetIcon() const { return m_hIcon; }

  // Window, Initialize, main loop, Deinitialize; answers Initialize's negative result or
  // Deinitialize's result. Exceptions from any of them pass to the caller.
  int Run();

 protected:
  unsigned m_nVideoMode = 0;  // index into adapter 0's video modes
  unsigned m_nFullscreen = 0;
  CAppFrameHandler* m_pFrameHandler = nullptr;  // owned
  IInputHandler* m_pInputHandler = nullptr;  // given to the window when set
  CD3D9RenderWindow* m_pRenderWindow = nullptr;
  plat::InstanceHandle m_hInstance = nullptr;
  plat::IconHandle m_hIcon = nullptr;
};

}  // namespace Quenlor
