/*
 * Builds the fake graphics backend, a render system over it and a root, and makes the last two the
 * singletons' answers until destruction; the event posters aim at whichever window the fake
 * reports as newest.
 */
#include "fake_engine.h"

namespace testsupport {

FakeEngine::FakeEngine()
    : m_pGraphics(std::make_shared<plat::fake::FakeGraphicsSystem>()),
      m_pRenderSystem(std::make_unique<Quenlor::CD3D9RenderSystem>(m_pGraphics)),
      m_pRoot(std::make_unique<Quenlor::CRoot>()) {
  Quenlor::CD3D9RenderSystem::ReplaceInstance(m_pRenderSystem.get());
  Quenlor::CRoot::ReplaceInstance(m_pRoot.get());
}

FakeEngine::~FakeEngine() {
  // Clears the singletons in reverse order of setting, before the members are destroyed after this
  // body, so Instance() never answers a dead object.
  Quenlor::CRoot::ReplaceInstance(nullptr);
  Quenlor::CD3D9RenderSystem::ReplaceInstance(nullptr);
}

void FakeEngine::PostClose() {
  plat::WindowEvent event;
  event.windowId = m_pGraphics->GetLastWindowId();
  event.type = plat::WindowEventType::Close;
  m_pGraphics->PostEvent(event);
}

void FakeEngine::Post(plat::WindowEvent event) {
  // Any windowId the caller set is overwritten with the newest window's.
  event.windowId = m_pGraphics->GetLastWindowId();
  m_pGraphics->PostEvent(event);
}

Quenlor::CD3D9RenderWindow* FakeEngine::CreateWindow(bool fullscreen, unsigned videoMode) {
  return m_pRoot->CreateRenderWindow(videoMode, plat::GetModuleInstance(), "", fullscreen);
}

plat::fake::FakeWindowState& FakeEngine::windowState() {
  return *m_pGraphics->GetWindowState(m_pGraphics->GetLastWindowId());
}

}  // namespace testsupport
