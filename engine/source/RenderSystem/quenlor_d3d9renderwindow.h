// The program's one window together with the device that draws into it. Its window procedure
// turns the platform's mouse, key and activation events into input events for the
// application's handler, tracks moves, resizes and closing; its present survives a lost
// device by sleeping and resetting. It also switches between windowed and fullscreen.
//
// The back buffer keeps the video mode's size whatever the window's size: the platform scales
// it into the window and maps the mouse back into it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/graphics.h"

namespace Quenlor {

class CD3D9Driver;
class IInputHandler;

class CD3D9RenderWindow : private plat::IWindowListener {
 public:
  // The name the window class had; platform windows have no classes.
  static const char* const WINDOW_CLASS_NAME;

  // The platform makes windows without the program's instance handle; it is taken and not kept.
  CD3D9RenderWindow(plat::InstanceHandle instance, CD3D9Driver* pDriver);
  ~CD3D9RenderWindow() override;
  CD3D9RenderWindow(const CD3D9RenderWindow&) = delete;
  CD3D9RenderWindow& operator=(const CD3D9RenderWindow&) = delete;

  // Opens the window for a video mode, then its device. A device that cannot be created
  // destroys the window and throws with the device's result as code. Multisampling is
  // accepted and ignored.
  void Create(const std::string& title, unsigned width, unsigned height, unsigned colourDepth, bool fullscreen,
              uint32_t multisampleType, uint32_t multisampleQuality);

  // Not owned; events are dropped while it is null.
  void SetInputHandler(IInputHandler* handler) { m_pInputHandler = handler; }
  IInputHandler* GetInputHandler() const { return m_pInputHandler; }

  // Runs once when the player asks to close the window (the close box, a quit request), while
  // the window still stands; null for none.
  void SetCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }

  bool IsClosed() const { return m_bClosed; }
  bool IsActive() const { return m_bActive; }
  bool IsFullscreen() const { return m_bFullscreen; }

  // Callers change the windowed field before a mode switch.
  plat::PresentParameters& GetPresentParameters() { return m_PresentParameters; }

  // The style part of the fullscreen switch, after the caller has set the windowed field;
  // the caller then calls WindowMovedOrResized.
  void UpdateWindowStyle(unsigned width, unsigned height);
  // Keeps the windowed position and client size and marks the device lost, so the next
  // present resets it. Nothing happens for a destroyed or minimised window.
  void WindowMovedOrResized();

  // Called by the root once per frame after EndScene.
  void Present();
  void SwapBuffers();

  // The back buffer of the last creation or reset; null while the device is lost.
  plat::ISurface* GetBackBufferSurface() const { return m_pBackBufferSurface.get(); }
  plat::ISurface* GetDepthStencilSurface() const { return m_pDepthStencilSurface.get(); }

  // Takes the window off the screen and clears the active flag; the device stays.
  void Destroy();

  // False hides the system mouse cursor over the window.
  void SetSystemCursorVisible(bool visible);
  bool IsSystemCursorVisible() const { return m_bSystemCursor; }

  int GetLeft() const { return m_nLeft; }
  int GetTop() const { return m_nTop; }
  unsigned GetWidth() const { return m_nWidth; }
  unsigned GetHeight() const { return m_nHeight; }
  unsigned GetColourDepth() const { return m_nColourDepth; }
  const std::string& GetTitle() const { return m_strTitle; }

  plat::IWindow* GetPlatformWindow() const { return m_pWindow.get(); }

 private:
  void OnWindowEvent(const plat::WindowEvent& event) override;
  void CreateD3DResources(unsigned width, unsigned height);
  void FetchSurfaces();
  void ForgetSurfaces();

  CD3D9Driver* m_pDriver;
  std::unique_ptr<plat::IWindow> m_pWindow;
  bool m_bFullscreen = false;
  bool m_bActive = false;
  bool m_bClosed = false;
  bool m_bSystemCursor = true;
  int m_nLeft = 0;
  int m_nTop = 0;
  unsigned m_nWidth = 0;
  unsigned m_nHeight = 0;
  unsigned m_nColourDepth = 0;
  bool m_bDepthBuffer = true;
  std::string m_strTitle;
  IInputHandler* m_pInputHandler = nullptr;
  std::function<void()> m_closeHandler;
  plat::PresentParameters m_PresentParameters;
  std::shared_ptr<plat::ISurface> m_pBackBufferSurface;
  std::shared_ptr<plat::ISurface> m_pDepthStencilSurface;
  uint32_t m_nMultisampleType = 0;
  uint32_t m_nMultisampleQuality = 0;
};

}  // namespace Quenlor
