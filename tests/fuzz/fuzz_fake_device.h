// One fake 800 x 600 device for the whole fuzz run; its call record is emptied on every use,
// since it would otherwise grow without end.
#pragma once
#include <memory>

#include "platform/fake/fake_graphics.h"

namespace fuzzsupport {

inline plat::fake::FakeGraphicsSystem& FakeSystem() {
  static plat::fake::FakeGraphicsSystem system;
  return system;
}

inline plat::IDevice& FakeDevice() {
  static std::unique_ptr<plat::IWindow> window = FakeSystem().CreateWindow(plat::WindowDesc{"fuzz", 800, 600, false});
  static std::shared_ptr<plat::IDevice> device = [] {
    std::shared_ptr<plat::IDevice> made;
    plat::PresentParameters params;
    params.backBufferWidth = 800;
    params.backBufferHeight = 600;
    params.backBufferFormat = plat::FMT_X8R8G8B8;
    params.windowed = true;
    params.enableAutoDepthStencil = true;
    params.autoDepthStencilFormat = plat::FMT_D24S8;
    FakeSystem().CreateDevice(0, plat::DEVTYPE_HAL, *window, plat::CREATE_HARDWARE_VERTEXPROCESSING, params, made);
    return made;
  }();
  FakeSystem().ClearRecord();
  return *device;
}

}  // namespace fuzzsupport
