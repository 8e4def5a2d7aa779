// The GUI system on the fake device: the data folder holds the GUI effect and, on request, the
// skin (scheme, looknfeel, fonts, imagesets and their pages from the build tree); a current
// render queue with a render log; the GUI frame handler; the engine textures the GUI loaded
// forgotten afterwards.
#pragma once
#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "device_fixture.h"
#include "guiframehandler.h"
#include "nulllogger.h"
#include "quenlor_cegui.h"
#include "quenlor_renderqueue.h"
#include "quenlor_texturemanager.h"
#include "render_log.h"

namespace testsupport {

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Made once: the library's logger must outlive every GUI system of the program.
inline void EnsureNullLogger() {
  static NullLogger logger;
  (void)logger;
}

class GuiFixture : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    WriteData("TranspNoZForGui.fx", ReadWhole(std::string(QUENLOR_DATA_EFFECTS) + "/TranspNoZForGui.fx"));
    if (withSkin) {
      for (const char* name : {"Glimmerlook.scheme", "Glimmerlook.looknfeel", "game_mainmenu.font", "domcasl.font",
                               "stylo.font", "hint.font"})
        WriteData(name, ReadWhole(std::string(QUENLOR_GUI_SOURCE) + "/" + name));
      for (const char* name : {"Glimmerlook.imageset", "Glimmerlook.png", "MenuTexts.imageset", "MenuTexts.png",
                               "DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf"})
        WriteData(name, ReadWhole(std::string(QUENLOR_GUI_BUILD) + "/" + name));
    }
    Rescan();
    queue = std::make_shared<Quenlor::CRenderQueue>();
    Quenlor::getCurrentRenderQueue() = queue;
    renderLog = std::make_unique<RenderLog>(queue);
    EnsureNullLogger();
    gui = std::make_unique<Quenlor::CGUIFrameHandler>();
    renderer = gui->GetRenderer();
    if (withSkin) LoadSkin();
    log.Mark();
  }

  void TearDown() override {
    gui.reset();
    renderLog.reset();
    Quenlor::getCurrentRenderQueue().reset();
    queue.reset();
    for (const char* name : {"Glimmerlook.png", "MenuTexts.png"}) Quenlor::CTextureManager::Instance().DeleteTexture(name);
    for (const std::string& name : textures) Quenlor::CTextureManager::Instance().DeleteTexture(name);
  }

  // What the start-up loads: the four fonts, the scheme, no mouse cursor; "MainMenu" default.
  void LoadSkin() {
    for (const char* font : {"game_mainmenu.font", "domcasl.font", "stylo.font", "hint.font"})
      CEGUI::FontManager::getSingleton().createFromFile(font, "");
    CEGUI::SchemeManager::getSingleton().createFromFile("Glimmerlook.scheme", "");
    context().getMouseCursor().setDefaultImage(nullptr);
    context().setDefaultFont("MainMenu");
  }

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
  void Frame(double elapsedMs = 16.0) {
    Quenlor::CFrameEvent event;
    event.elapsed = elapsedMs;
    gui->FrameStarted(event);
    renderer->RenderQuads();
  }

  bool withSkin = false;
  std::shared_ptr<Quenlor::CRenderQueue> queue;
  std::unique_ptr<RenderLog> renderLog;
  std::unique_ptr<Quenlor::CGUIFrameHandler> gui;
  Quenlor::CCEGUIRenderer* renderer = nullptr;
  std::vector<std::string> textures;  // engine texture names to forget afterwards
};

class SkinFixture : public GuiFixture {
 protected:
  void SetUp() override {
    withSkin = true;
    GuiFixture::SetUp();
  }
};

}  // namespace testsupport
