// The engine a route plays on under GL: a root and a render system over the GL backend that
// CRoot::Instance() and CD3D9RenderSystem::Instance() answer while it lives, and the player's
// input queued as SDL events, so it takes the window layer's own translation on the next pump.
#pragma once
#include <memory>

#include "platform/graphics.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_root.h"

namespace e2e {

class GlRouteEngine {
 public:
  // Throws std::runtime_error when SDL offers no video driver.
  GlRouteEngine();
  ~GlRouteEngine();
  GlRouteEngine(const GlRouteEngine&) = delete;
  GlRouteEngine& operator=(const GlRouteEngine&) = delete;

  Quenlor::CRoot& root() { return *m_pRoot; }
  Quenlor::CD3D9RenderSystem& renderSystem() { return *m_pRenderSystem; }

  // An event in back-buffer pixels for the game's window, as the SDL events a player's mouse
  // and keyboard give (a key with a character also gives its text event, in UTF-8).
  void Post(const plat::WindowEvent& event);
  // The close box.
  void PostClose();

 private:
  std::unique_ptr<Quenlor::CD3D9RenderSystem> m_pRenderSystem;
  std::unique_ptr<Quenlor::CRoot> m_pRoot;
};

}  // namespace e2e
