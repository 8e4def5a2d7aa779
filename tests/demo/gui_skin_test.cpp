// The GUI skin as the start-up loads it, from the laid-out data set: the four fonts and the
// scheme with its looks and imagesets, their pages and fonts read from the archive, on the
// fake device.
#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <memory>

#include "Services/guiframehandler.h"
#include "Services/nulllogger.h"
#include "demo_layout.h"
#include "device_fixture.h"
#include "quenlor_cegui.h"
#include "quenlor_renderqueue.h"
#include "quenlor_texturemanager.h"

namespace {

class DemoGuiSkin : public testsupport::DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    Quenlor::CResourceManager::Instance().Init(demotest::GameDir().c_str(), true);
    queue = std::make_shared<Quenlor::CRenderQueue>();
    Quenlor::getCurrentRenderQueue() = queue;
    static NullLogger logger;  // outlives every GUI system of the program
    (void)logger;
    gui = std::make_unique<Quenlor::CGUIFrameHandler>();
    log.Mark();
  }
  void TearDown() override {
    gui.reset();
    Quenlor::getCurrentRenderQueue().reset();
    queue.reset();
    for (const char* name : {"Glimmerlook.png", "MenuTexts.png"}) Quenlor::CTextureManager::Instance().DeleteTexture(name);
  }

  std::shared_ptr<Quenlor::CRenderQueue> queue;
  std::unique_ptr<Quenlor::CGUIFrameHandler> gui;
};

TEST_F(DemoGuiSkin, FontsSchemeImagesetsAndTheirPagesLoad) {
  // In the start-up's order, each with the empty resource group.
  for (const char* file : {"game_mainmenu.font", "domcasl.font", "stylo.font", "hint.font"})
    ASSERT_NO_THROW(CEGUI::FontManager::getSingleton().createFromFile(file, "")) << file;
  ASSERT_NO_THROW(CEGUI::SchemeManager::getSingleton().createFromFile("Glimmerlook.scheme", ""));

  for (const char* font : {"MainMenu", "Domcasl", "Stylo", "Hint_font"}) {
    ASSERT_TRUE(CEGUI::FontManager::getSingleton().isDefined(font)) << font;
    // Glyphs come from the TTF in the archive.
    EXPECT_GT(CEGUI::FontManager::getSingleton().get(font).getTextExtent("Play Game"), 20.0f) << font;
  }
  EXPECT_TRUE(CEGUI::SchemeManager::getSingleton().isDefined("Glimmerlook"));
  EXPECT_TRUE(CEGUI::WindowFactoryManager::getSingleton().isFalagardMappedType("Glimmerlook/MainMenuButton"));
  EXPECT_TRUE(CEGUI::WidgetLookManager::getSingleton().isWidgetLookAvailable("Glimmerlook/FrameWindow"));

  Quenlor::CCEGUIRenderer* renderer = gui->GetRenderer();
  struct Page {
    const char* name;
    float width, height;
    const char* image;
  } pages[] = {{"Glimmerlook", 128, 128, "Glimmerlook/ListBoxBrush"}, {"MenuTexts", 512, 1024, "MenuTexts/mm_PlayGame_normal"}};
  for (const Page& page : pages) {
    ASSERT_TRUE(renderer->isTextureDefined(page.name)) << page.name;
    EXPECT_EQ(renderer->getTexture(page.name).getOriginalDataSize(), CEGUI::Sizef(page.width, page.height)) << page.name;
    EXPECT_TRUE(CEGUI::ImageManager::getSingleton().isDefined(page.image)) << page.image;
  }
  for (const Quenlor::CLogRecord& record : log.Records()) EXPECT_NE(record.level, Quenlor::LOG_ERROR) << record.text;
}

}  // namespace
