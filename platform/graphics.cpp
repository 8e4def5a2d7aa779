#include "platform/graphics.h"

#include "platform/fake/fake_graphics.h"

namespace plat {

namespace {
// Only its address matters: it is what the program's handle points at.
char g_ModuleInstance;
}  // namespace

InstanceHandle GetModuleInstance() { return reinterpret_cast<InstanceHandle>(&g_ModuleInstance); }

std::shared_ptr<IGraphicsSystem> CreateGraphicsSystem() {
  // The recording fake is the only backend so far.
  return std::make_shared<fake::FakeGraphicsSystem>();
}

}  // namespace plat
