// The engine's root and render system over the shared fake device, made once for the whole run;
// the log goes nowhere.
#pragma once
#include <memory>

#include "fuzz_fake_device.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_log.h"
#include "quenlor_root.h"

namespace fuzzsupport {

inline void StartEngine() {
  static bool done = [] {
    Quenlor::CLog::Instance().Open("/dev/null");
    static Quenlor::CRoot root;
    Quenlor::CRoot::ReplaceInstance(&root);
    static Quenlor::CD3D9RenderSystem renderSystem(
        std::shared_ptr<plat::IGraphicsSystem>(&FakeSystem(), [](plat::IGraphicsSystem*) {}));
    Quenlor::CD3D9RenderSystem::ReplaceInstance(&renderSystem);
    renderSystem.SetInstanceHandle(plat::GetModuleInstance());
    renderSystem.Initialise(0, "fuzz", false);
    return true;
  }();
  (void)done;
}

}  // namespace fuzzsupport
