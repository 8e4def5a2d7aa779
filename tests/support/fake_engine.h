// A root and a render system over the recording fake graphics backend. For the life of the
// object they are what CRoot::Instance() and CD3D9RenderSystem::Instance() answer, so code
// that reaches the engine through its singletons runs against them.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/fake/fake_graphics.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_root.h"

namespace testsupport {

class FakeEngine {
 public:
  FakeEngine();
  ~FakeEngine();
  FakeEngine(const FakeEngine&) = delete;
  FakeEngine& operator=(const FakeEngine&) = delete;

  plat::fake::FakeGraphicsSystem& graphics() { return *m_pGraphics; }
  Quenlor::CD3D9RenderSystem& renderSystem() { return *m_pRenderSystem; }
  Quenlor::CRoot& root() { return *m_pRoot; }

  const std::vector<std::string>& record() const { return m_pGraphics->GetRecord(); }
  // Queues a close event for the newest window.
  void PostClose();
  // Queues an event for the newest window.
  void Post(plat::WindowEvent event);

  // The window and device through the root, for mode `videoMode` of adapter 0.
  Quenlor::CD3D9RenderWindow* CreateWindow(bool fullscreen = false, unsigned videoMode = 0);
  // State of the newest window as the fake window manager keeps it.
  plat::fake::FakeWindowState& windowState();

 private:
  std::shared_ptr<plat::fake::FakeGraphicsSystem> m_pGraphics;
  std::unique_ptr<Quenlor::CD3D9RenderSystem> m_pRenderSystem;
  std::unique_ptr<Quenlor::CRoot> m_pRoot;
};

}  // namespace testsupport
