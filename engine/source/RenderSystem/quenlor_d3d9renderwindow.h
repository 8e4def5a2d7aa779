// The program's one window together with the device that draws into it. Its window
// procedure receives the platform's events; so far it understands only "close". Input
// translation, moves, resizes and the lost-device present come with the real backend.
#pragma once
#include <memory>
#include <string>

#include "platform/graphics.h"

namespace Quenlor {

class IInputHandler;

class CD3D9RenderWindow : private plat::IWindowListener {
 public:
  // The platform makes windows without the program's instance handle; it is taken and not kept.
  CD3D9RenderWindow(plat::InstanceHandle instance, plat::IGraphicsSystem* graphics);
  ~CD3D9RenderWindow() override;
  CD3D9RenderWindow(const CD3D9RenderWindow&) = delete;
  CD3D9RenderWindow& operator=(const CD3D9RenderWindow&) = delete;

  // Opens the window, then its device. A device that cannot be created destroys the window
  // and throws with the device's result as code.
  void Create(const std::string& title, unsigned width, unsigned height, unsigned colourDepth,
              bool fullscreen);

  // Not owned; events are dropped while it is null.
  void SetInputHandler(IInputHandler* handler) { m_pInputHandler = handler; }
  IInputHandler* GetInputHandler() const { return m_pInputHandler; }

  bool IsClosed() const { return m_bClosed; }
  bool IsActive() const { return m_bActive; }

  // Called by the root once per frame after EndScene.
  void Present();

  // Takes the window off the screen and clears the active flag; the device stays.
  void Destroy();

  const std::shared_ptr<plat::IDevice>& GetDevice() const { return m_pDevice; }

 private:
  void OnWindowEvent(const plat::WindowEvent& event) override;

  plat::IGraphicsSystem* m_pGraphics;
  std::unique_ptr<plat::IWindow> m_pWindow;
  std::shared_ptr<plat::IDevice> m_pDevice;
  bool m_bFullscreen = false;
  bool m_bActive = false;
  bool m_bClosed = false;
  unsigned m_nWidth = 0;
  unsigned m_nHeight = 0;
  unsigned m_nColourDepth = 0;
  std::string m_strTitle;
  IInputHandler* m_pInputHandler = nullptr;
};

}  // namespace Quenlor
