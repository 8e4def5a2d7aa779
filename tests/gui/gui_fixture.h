// The GUI system on the fake device: the data folder holds the GUI effect and, on request, the
// skin (scheme, looknfeel, fonts, imagesets and their pages from the build tree); a current
// render queue with a render log; the GUI frame handler; the engine textures the GUI loaded
// forgotten afterwards.
#pragma once
#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Services/guiframehandler.h"
#include "device_fixture.h"
#include "gui_test_system.h"
#include "quenlor_cegui.h"
#include "quenlor_renderqueue.h"
#include "quenlor_texturemanager.h"
#include "render_log.h"

namespace testsupport {

class GuiFixture : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    GuiTestSystem::WriteData([this](const std::string& name, const std::string& bytes) { WriteData(name, bytes); },
                             withSkin);
    Rescan();
    queue = std::make_shared<Quenlor::CRenderQueue>();
    Quenlor::getCurrentRenderQueue() = queue;
    renderLog = std::make_unique<RenderLog>(queue);
    guiSystem.Start(withSkin);
    renderer = guiSystem.renderer;
    log.Mark();
  }

  void TearDown() override {
    renderer = nullptr;
    guiSystem.Stop();
    renderLog.reset();
    Quenlor::getCurrentRenderQueue().reset();
    queue.reset();
  }

  void LoadSkin() { guiSystem.LoadSkin(); }

  CEGUI::GUIContext& context() { return CEGUI::System::getSingleton().getDefaultGUIContext(); }

  // A full-screen root of the default context.
  CEGUI::Window* Root() {
    if (!context().getRootWindow()) {
      CEGUI::Window* root = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "root");
      root->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
      context().setRootWindow(root);
    }
    return context().getRootWindow();
  }

  CEGUI::Window* Add(const CEGUI::String& type, float x, float y, float w, float h) {
    CEGUI::Window* window = CEGUI::WindowManager::getSingleton().createWindow(type);
    window->setPosition(CEGUI::UVector2(CEGUI::UDim(0, x), CEGUI::UDim(0, y)));
    window->setSize(CEGUI::USize(CEGUI::UDim(0, w), CEGUI::UDim(0, h)));
    Root()->addChild(window);
    return window;
  }

  // One frame as the main loop runs it: the frame handler, then the GUI stage's queueing.
  void Frame(double elapsedMs = 16.0) { guiSystem.Frame(elapsedMs); }

  bool withSkin = false;
  std::shared_ptr<Quenlor::CRenderQueue> queue;
  std::unique_ptr<RenderLog> renderLog;
  GuiTestSystem guiSystem;
  std::unique_ptr<Quenlor::CGUIFrameHandler>& gui = guiSystem.gui;
  Quenlor::CCEGUIRenderer* renderer = nullptr;
  std::vector<std::string>& textures = guiSystem.textures;  // engine texture names to forget afterwards
};

class SkinFixture : public GuiFixture {
 protected:
  void SetUp() override {
    withSkin = true;
    GuiFixture::SetUp();
  }
};

}  // namespace testsupport
