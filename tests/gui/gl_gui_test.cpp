// One GUI frame through the real GL backend: a menu button and a text over the clear colour,
// then the button's hover plate after the cursor moved onto it. The frames are written as
// PNG pictures into the test's output folder.
#include <CEGUI/CEGUI.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Services/guiframehandler.h"
#include "Services/nulllogger.h"
#include "gl_engine.h"
#include "png_file.h"
#include "quenlor_cegui.h"
#include "quenlor_resourcemanager.h"
#include "quenlor_texturemanager.h"

using testsupport::ColourNear;

namespace {

const uint32_t CLEAR = 0xFF000000u;
const uint32_t PLATE = 0xFF1E4D7Au;        // the recipe's plate fill, normal
const uint32_t PLATE_HOVER = 0xFF3A78B0u;  // and hovered
const uint32_t TEXT = 0xFFFFFF00u;

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class GlGuiTest : public testsupport::GlSceneFixture {
 protected:
  void SetUp() override {
    GlSceneFixture::SetUp();
    dir.write("game/TranspNoZForGui.fx", ReadWhole(std::string(QUENLOR_DATA_EFFECTS) + "/TranspNoZForGui.fx"));
    for (const char* name : {"Glimmerlook.scheme", "Glimmerlook.looknfeel", "stylo.font", "game_mainmenu.font"})
      dir.write(std::string("game/") + name, ReadWhole(std::string(QUENLOR_GUI_SOURCE) + "/" + name));
    for (const char* name : {"Glimmerlook.imageset", "Glimmerlook.png", "MenuTexts.imageset", "MenuTexts.png",
                             "DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
      dir.write(std::string("game/") + name, ReadWhole(std::string(QUENLOR_GUI_BUILD) + "/" + name));
    Quenlor::CResourceManager::Instance().Init(dir.file("game").c_str(), true);
    StartScene(100.0f);
    static NullLogger logger;
    gui = std::make_unique<Quenlor::CGUIFrameHandler>();
    CEGUI::FontManager::getSingleton().createFromFile("game_mainmenu.font");
    CEGUI::FontManager::getSingleton().createFromFile("stylo.font");
    CEGUI::SchemeManager::getSingleton().createFromFile("Glimmerlook.scheme");
    CEGUI::GUIContext& context = CEGUI::System::getSingleton().getDefaultGUIContext();
    context.getMouseCursor().setDefaultImage(nullptr);
    context.setDefaultFont("MainMenu");
  }

  void TearDown() override {
    gui.reset();
    for (const char* name : {"Glimmerlook.png", "MenuTexts.png"}) Quenlor::CTextureManager::Instance().DeleteTexture(name);
    GlSceneFixture::TearDown();
  }

  std::vector<uint32_t> DrawFrame(const char* picture) {
    device()->Clear(0, nullptr, plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, CLEAR, 1.0f, 0);
    Quenlor::CFrameEvent event;
    event.elapsed = 16;
    gui->FrameStarted(event);
    gui->GetRenderer()->RenderQuads();
    queue->RenderContainers();
    queue->ClearContainers();
    gui->FrameEnded(event);
    std::vector<uint32_t> pixels = BackBuffer();
    std::filesystem::create_directories(QUENLOR_GUI_PICTURES);
    EXPECT_TRUE(testsupport::WritePngFile(std::string(QUENLOR_GUI_PICTURES) + "/" + picture, 800, 600, pixels));
    return pixels;
  }

  std::unique_ptr<Quenlor::CGUIFrameHandler> gui;
};

TEST_F(GlGuiTest, MenuButtonAndTextDrawAndTheButtonLightsUpUnderTheCursor) {
  CEGUI::WindowManager& windows = CEGUI::WindowManager::getSingleton();
  CEGUI::Window* root = windows.createWindow("DefaultWindow", "root");
  root->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
  CEGUI::System::getSingleton().getDefaultGUIContext().setRootWindow(root);

  CEGUI::Window* button = windows.createWindow("Glimmerlook/MainMenuButton", "PlayGame");
  button->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 272), CEGUI::UDim(0, 184)));
  button->setSize(CEGUI::USize(CEGUI::UDim(0, 237), CEGUI::UDim(0, 52)));
  button->setProperty("Image", "MenuTexts/mm_PlayGame_normal");
  button->setProperty("HoverImage", "MenuTexts/mm_PlayGame_hover");
  root->addChild(button);

  CEGUI::Window* text = windows.createWindow("Glimmerlook/StaticText", "title");
  text->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 300), CEGUI::UDim(0, 80)));
  text->setSize(CEGUI::USize(CEGUI::UDim(0, 200), CEGUI::UDim(0, 40)));
  text->setFont("Stylo");
  text->setProperty("NormalTextColour", "FFFFFF00");
  text->setText("Thalvery");
  root->addChild(text);

  std::vector<uint32_t> pixels = DrawFrame("gui_frame.png");
  ASSERT_EQ(pixels.size(), 800u * 600u);
  auto at = [&](unsigned x, unsigned y) { return pixels[static_cast<size_t>(y) * 800 + x]; };

  // The plate, away from the caption and the border.
  for (auto point : {std::pair<unsigned, unsigned>{272 + 6, 184 + 6}, {272 + 230, 184 + 45}, {272 + 8, 184 + 26}})
    EXPECT_TRUE(ColourNear(at(point.first, point.second), PLATE, 3)) << point.first << "," << point.second;
  // The caption: white pixels in the middle of the plate.
  int caption = 0;
  for (unsigned y = 184 + 10; y < 184 + 42; ++y)
    for (unsigned x = 272 + 40; x < 272 + 200; ++x) caption += ColourNear(at(x, y), 0xFFFFFFFF, 40) ? 1 : 0;
  EXPECT_GT(caption, 50);
  // The text: yellow pixels inside its rectangle, none around it.
  int yellow = 0;
  for (unsigned y = 80; y < 120; ++y)
    for (unsigned x = 300; x < 500; ++x) yellow += ColourNear(at(x, y), TEXT, 40) ? 1 : 0;
  EXPECT_GT(yellow, 30);
  for (auto point : {std::pair<unsigned, unsigned>{10, 10}, {271, 184}, {272 + 238, 184 + 53}, {500, 60}, {790, 590}})
    EXPECT_TRUE(ColourNear(at(point.first, point.second), CLEAR, 0)) << point.first << "," << point.second;

  Quenlor::CInputEvent move;
  move.type = Quenlor::INPUT_MOUSE;
  move.mouse.x = 300;
  move.mouse.y = 200;
  move.mouse.action = Quenlor::MOUSE_MOVE;
  gui->Handle(move);
  pixels = DrawFrame("gui_frame_hover.png");
  EXPECT_TRUE(ColourNear(at(272 + 6, 184 + 6), PLATE_HOVER, 3));
}

// The bridge's geometry through the real device lies exactly on the pixel grid, and a memory
// texture that is not square keeps its edge where the GUI stretches it.
TEST_F(GlGuiTest, GuiGeometryLiesOnThePixelGridAndStretchedMemoryTexturesKeepTheirEdges) {
  Quenlor::CCEGUIRenderer& renderer = *gui->GetRenderer();
  // A red and a green texel over a quad two pixels wide: a fraction of a pixel off, each pixel
  // would mix in some of its neighbour's texel.
  const uint8_t pair[8] = {255, 0, 0, 255, 0, 255, 0, 255};
  CEGUI::Texture& twoTexels = renderer.createTexture("pair");
  twoTexels.loadFromMemory(pair, CEGUI::Sizef(2, 1), CEGUI::Texture::PF_RGBA);
  // Opaque blue, 4 x 2 texels, stretched ten times, its texture coordinates taken as the GUI takes
  // them, from the size the texture reports.
  std::vector<uint8_t> wide(4 * 2 * 4, 0);
  for (size_t i = 0; i < wide.size(); i += 4) wide[i + 2] = wide[i + 3] = 255;
  CEGUI::Texture& stretched = renderer.createTexture("wide");
  stretched.loadFromMemory(wide.data(), CEGUI::Sizef(4, 2), CEGUI::Texture::PF_RGBA);

  auto quad = [](float left, float top, float right, float bottom, float uRight, float vBottom) {
    auto vertex = [](float x, float y, float u, float v) {
      CEGUI::Vertex out;
      out.position = CEGUI::Vector3f(x, y, 0.0f);
      out.colour_val = CEGUI::Colour(1.0f, 1.0f, 1.0f, 1.0f);
      out.tex_coords = CEGUI::Vector2f(u, v);
      return out;
    };
    return std::vector<CEGUI::Vertex>{vertex(left, top, 0, 0),           vertex(left, bottom, 0, vBottom),
                                      vertex(right, bottom, uRight, vBottom), vertex(right, top, uRight, 0),
                                      vertex(left, top, 0, 0),           vertex(right, bottom, uRight, vBottom)};
  };
  auto& buffer = static_cast<Quenlor::CCEGUIGeometryBuffer&>(renderer.createGeometryBuffer());
  buffer.setClippingRegion(CEGUI::Rectf(0, 0, 800, 600));
  buffer.setActiveTexture(&twoTexels);
  std::vector<CEGUI::Vertex> vertices = quad(100, 100, 102, 101, 1, 1);
  buffer.appendGeometry(vertices.data(), static_cast<CEGUI::uint>(vertices.size()));
  buffer.setActiveTexture(&stretched);
  const CEGUI::Vector2f scaling = stretched.getTexelScaling();
  vertices = quad(200, 100, 240, 120, 4 * scaling.d_x, 2 * scaling.d_y);
  buffer.appendGeometry(vertices.data(), static_cast<CEGUI::uint>(vertices.size()));

  device()->Clear(0, nullptr, plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, CLEAR, 1.0f, 0);
  renderer.beginRendering();
  buffer.draw();
  renderer.RenderQuads();
  queue->RenderContainers();
  queue->ClearContainers();
  const std::vector<uint32_t> pixels = BackBuffer();
  renderer.destroyGeometryBuffer(buffer);
  auto at = [&](unsigned x, unsigned y) { return pixels[static_cast<size_t>(y) * 800 + x]; };

  EXPECT_EQ(at(100, 100), 0xFFFF0000u) << std::hex << at(100, 100);
  EXPECT_EQ(at(101, 100), 0xFF00FF00u) << std::hex << at(101, 100);
  EXPECT_EQ(at(99, 100), CLEAR);
  EXPECT_EQ(at(102, 100), CLEAR);
  EXPECT_EQ(at(100, 101), CLEAR);
  // Every row of the stretched picture, its last one too, is the texture's own blue.
  for (unsigned y = 100; y < 120; ++y) EXPECT_EQ(at(220, y), 0xFF0000FFu) << y << " " << std::hex << at(220, y);
  EXPECT_EQ(at(220, 120), CLEAR);
}

}  // namespace
