// The render system singleton: owns the graphics system, the render window and its device,
// and creates the window for a video mode. Only what the root needs is built so far; the
// adapters, video modes and the device-loss protocol come with the real backend.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics.h"

namespace Quenlor {

class CD3D9RenderWindow;

class CD3D9RenderSystem {
 public:
  static CD3D9RenderSystem& Instance();
  // Tests: makes Instance() answer another object until called with null.
  static void ReplaceInstance(CD3D9RenderSystem* renderSystem);

  // Null: the graphics system of this build's backend.
  explicit CD3D9RenderSystem(std::shared_ptr<plat::IGraphicsSystem> graphics = nullptr);
  ~CD3D9RenderSystem();
  CD3D9RenderSystem(const CD3D9RenderSystem&) = delete;
  CD3D9RenderSystem& operator=(const CD3D9RenderSystem&) = delete;

  void SetInstanceHandle(plat::InstanceHandle instance) { m_hInstance = instance; }

  // Creates the window and its device. The mode index is not used yet: every window is
  // 800 x 600 at 32 bits until the mode list exists.
  CD3D9RenderWindow* Initialise(unsigned videoModeIndex, const std::string& title, bool fullscreen);

  plat::IDevice* GetDevice() { return m_pDevice.get(); }
  CD3D9RenderWindow* GetRenderWindow() { return m_pRenderWindow; }
  plat::IGraphicsSystem& GetGraphicsSystem() { return *m_pGraphics; }

  // The name of a device result, or its hexadecimal value when it has none.
  static std::string GetErrorText(plat::DeviceResult result);

 private:
  std::shared_ptr<plat::IGraphicsSystem> m_pGraphics;
  std::shared_ptr<plat::IDevice> m_pDevice;
  plat::InstanceHandle m_hInstance = nullptr;
  CD3D9RenderWindow* m_pRenderWindow = nullptr;
};

}  // namespace Quenlor
