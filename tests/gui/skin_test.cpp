// The skin on the fake device: what loads, the images of the menu texts, every window type
// with every property the game sets, one-frame texts and windows destroyed mid-frame.
#include <algorithm>
#include <cstring>
#include <set>

#include "Services/guistrings.h"
#include "gui_fixture.h"
#include "log_capture.h"
#include "quenlor_cegui.h"

using Quenlor::CCEGUIRenderer;

namespace {

// Every skin case runs on SkinFixture, which writes and loads the whole skin before each case.
class SkinTest : public testsupport::SkinFixture {};

TEST_F(SkinTest, FontsSchemeAndImagesetsLoad) {
  // Fonts are looked up by the name inside their font files, such as MainMenu or Stylo, not by the
  // file names.
  for (const char* font : {"MainMenu", "Domcasl", "Stylo", "Hint_font"})
    EXPECT_TRUE(CEGUI::FontManager::getSingleton().isDefined(font)) << font;
  ASSERT_NE(context().getDefaultFont(), nullptr);
  EXPECT_EQ(context().getDefaultFont()->getName(), "MainMenu");
  EXPECT_TRUE(CEGUI::SchemeManager::getSingleton().isDefined("Glimmerlook"));
  EXPECT_TRUE(CEGUI::ImageManager::getSingleton().isDefined("Glimmerlook/ListBoxBrush"));
  // The pages of the two imagesets are registered with the renderer as textures named Glimmerlook
  // and MenuTexts.
  EXPECT_TRUE(renderer->isTextureDefined("Glimmerlook"));
  EXPECT_TRUE(renderer->isTextureDefined("MenuTexts"));
}

// Builds a version 3 FreeType font definition. The size goes in as text, so cases can give values
// that are not numbers.
std::string FontFile(const std::string& name, const std::string& file, const std::string& size) {
  return "<?xml version=\"1.0\" ?><Font version=\"3\" name=\"" + name + "\" filename=\"" + file +
         "\" type=\"FreeType\" size=\"" + size + "\"/>";
}

// A font the library cannot open or cannot size is refused, and the library frees what it was
// given: the skin's fonts of the same file keep their bytes and draw on. The message of the
// refusal names the font file that holds the size or names the face, not only the face.
TEST_F(SkinTest, AFontThatFailsIsRefusedAndTheFontsOfItsFileStay) {
  // cut.ttf holds only the first half of the real face, so it cannot be opened. huge.font asks a
  // good face for a size of 100000.
  const std::string face = testsupport::ReadFile(std::string(QUENLOR_GUI_BUILD) + "/DejaVuSans.ttf");
  WriteData("cut.ttf", face.substr(0, face.size() / 2));
  WriteData("cut.font", FontFile("Cut", "cut.ttf", "12"));
  WriteData("huge.font", FontFile("Huge", "DejaVuSans.ttf", "100000"));
  WriteData("small.font", FontFile("Small", "DejaVuSans.ttf", "9"));
  Rescan();
  CEGUI::FontManager& fonts = CEGUI::FontManager::getSingleton();
  // Each bad font is tried twice, so a refusal must leave nothing behind that changes the second
  // attempt. Each time, the last file asked for must name the ttf together with the font file that
  // names it.
  for (const char* bad : {"cut.font", "huge.font", "cut.font", "huge.font"}) {
    SCOPED_TRACE(bad);
    EXPECT_ANY_THROW(fonts.createFromFile(bad, ""));
    const std::string ttf = std::strcmp(bad, "cut.font") == 0 ? "cut.ttf" : "DejaVuSans.ttf";
    EXPECT_EQ(Quenlor::CCEGUIResourceProvider::LastFileAskedFor(), "[" + ttf + "] named in [" + bad + "]");
  }
  EXPECT_FALSE(fonts.isDefined("Cut"));
  EXPECT_FALSE(fonts.isDefined("Huge"));
  // Small uses the same DejaVuSans.ttf as the refused huge.font. Together with Hint_font and Stylo
  // it must still give text a width above zero.
  fonts.createFromFile("small.font", "");
  for (const char* name : {"Hint_font", "Stylo", "Small"}) {
    SCOPED_TRACE(name);
    const CEGUI::Font& font = fonts.get(name);
    EXPECT_GT(font.getTextExtent("Swap two creatures"), 0.f);  // glyphs rasterised from the file's bytes
  }
  // Small is destroyed so that no font made in this case stays defined afterwards.
  fonts.destroy("Small");
}

// A size that is no number above 0 would be drawn at one point, unreadable: the font takes 12
// points with a WARN line naming the font file, the size and what was taken.
TEST_F(SkinTest, AFontSizeNotAboveZeroTakesTwelvePointsWithAWarning) {
  const struct {
    const char* size;
    const char* taken;
    bool warned;
  } cases[] = {{"0", "12", true},     {"-5", "12", true},    {"nan", "12", true}, {"inf", "12", true},
               {"small", "12", true}, {"0.5", "0.5", false}, {"16", "16", false}};
  CEGUI::FontManager& fonts = CEGUI::FontManager::getSingleton();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    // The same file is rewritten and rescanned for each case. The log capture starts afresh each
    // time, and Sized is destroyed at the end so the next case creates it anew from the new size.
    WriteData("sized.font", FontFile("Sized", "DejaVuSans.ttf", c.size));
    Rescan();
    testsupport::LogCapture capture;
    CEGUI::Font& font = fonts.createFromFile("sized.font", "");
    EXPECT_EQ(font.getProperty("PointSize"), c.taken);
    EXPECT_GT(font.getTextExtent("Swap two creatures"), 0.f);
    const std::string warning = std::string("sized.font: Font [Sized] size [") + c.size + "] is no number above 0, 12 taken";
    EXPECT_EQ(capture.Count(Quenlor::LOG_WARN, warning), c.warned ? 1 : 0) << capture.Text();
    fonts.destroy("Sized");
  }
}

TEST_F(SkinTest, MenuTextsHoldsTheThirtyButtonImages) {
  std::set<CEGUI::String> expected;
  // The expected set is built from names: 8 main-menu buttons, 6 dialog buttons and the game-menu
  // button, each in normal and hover, giving 16 + 12 + 2 = 30.
  for (const char* name : {"PlayGame", "Options", "HighScores", "Rules", "Quit", "NewGame", "ContinueGame", "MainMenu"})
    for (const char* state : {"normal", "hover"}) expected.insert(CEGUI::String("MenuTexts/mm_") + name + "_" + state);
  for (const char* name : {"Ok", "Cancel", "Yes", "No", "Rename", "Delete"})
    for (const char* state : {"normal", "hover"}) expected.insert(CEGUI::String("MenuTexts/dm_") + name + "_" + state);
  for (const char* state : {"normal", "hover"}) expected.insert(CEGUI::String("MenuTexts/gm_Menu_") + state);
  ASSERT_EQ(expected.size(), 30u);

  std::set<CEGUI::String> found;
  // Every image key starting with MenuTexts/ is collected (find == 0 tests for the prefix), so any
  // extra or missing image fails the comparison.
  for (auto it = CEGUI::ImageManager::getSingleton().getIterator(); !it.isAtEnd(); ++it)
    if (it.getCurrentKey().find("MenuTexts/") == 0) found.insert(it.getCurrentKey());
  EXPECT_EQ(found, expected);

  // These are the rendered sizes in pixels. The dm_Ok hover at 99 by 46 and the PlayGame hover at
  // 237 by 52 are the window sizes that other cases use.
  const CEGUI::Image& quit = CEGUI::ImageManager::getSingleton().get("MenuTexts/mm_Quit_normal");
  EXPECT_EQ(quit.getRenderedSize(), CEGUI::Sizef(190, 42));
  EXPECT_EQ(CEGUI::ImageManager::getSingleton().get("MenuTexts/dm_Ok_hover").getRenderedSize(), CEGUI::Sizef(99, 46));
  EXPECT_EQ(CEGUI::ImageManager::getSingleton().get("MenuTexts/gm_Menu_normal").getRenderedSize(),
            CEGUI::Sizef(126, 39));
  EXPECT_EQ(CEGUI::ImageManager::getSingleton().get("MenuTexts/mm_PlayGame_hover").getRenderedSize(),
            CEGUI::Sizef(237, 52));
}

TEST_F(SkinTest, EveryWindowTypeTakesThePropertiesTheGameSets) {
  using Props = std::vector<std::pair<const char*, const char*>>;
  // A null type stands for the Glimmerlook listbox, which has no constant here. configure, when
  // set, runs after the properties for setup that properties cannot express.
  struct Case {
    const CEGUI::String* type;
    Props properties;
    void (*configure)(CEGUI::Window*);
  } cases[] = {
      {&WINDOW_MAIN_MENU_BUTTON,
       {{"Image", "MenuTexts/mm_PlayGame_normal"}, {"HoverImage", "MenuTexts/mm_PlayGame_hover"}},
       nullptr},
      // The old image syntax is taken and shows nothing.
      {&WINDOW_MAIN_MENU_BUTTON,
       {{"Image", "set:MenuTexts image:mm_Quit_normal"}, {"HoverImage", "set:MenuTexts image:mm_Quit_hover"}},
       nullptr},
      {&WINDOW_DIALOG_BUTTON, {{"Image", "MenuTexts/dm_Ok_normal"}, {"HoverImage", "MenuTexts/dm_Ok_hover"}}, nullptr},
      {&WINDOW_BUTTON,
       {{"Font", "Stylo"}, {"Text", "Change"}, {"NormalTextColour", "FF6ED5FC"}, {"HoverTextColour", "FFFA0020"},
        {"PushedTextColour", "FFFA0020"}},
       nullptr},
      {&WINDOW_RIGHT_ALIGNED_TEXT, {{"Font", "Stylo"}, {"Text", "Profile"}, {"NormalTextColour", "FF6AC6FA"}}, nullptr},
      {&WINDOW_LEFT_ALIGNED_TEXT, {{"Font", "Stylo"}, {"Text", "Name"}, {"NormalTextColour", "FFEDF95A"}}, nullptr},
      {&WINDOW_CENTERED_TEXT, {{"Font", "Stylo"}, {"Text", "Level"}, {"NormalTextColour", "FF601C02"}}, nullptr},
      {&WINDOW_CENTERED_TEXT, {{"Font", "Hint_font"}, {"Text", "Hint"}, {"NormalTextColour", "FF601C02"}}, nullptr},
      {&WINDOW_DOUBLE_TEXT,
       {{"Font", "Stylo"}, {"Text", "Level 1"}, {"TextColour1", "B3000000"}, {"TextColour2", "E6FFCF3E"}},
       nullptr},
      {&WINDOW_STATIC_IMAGE,
       {{"FrameEnabled", "false"}, {"BackgroundEnabled", "false"}, {"Image", "Glimmerlook/ListBoxBrush"}},
       nullptr},
      {&WINDOW_STATIC_TEXT, {{"Font", "Stylo"}, {"Text", "Static"}, {"NormalTextColour", "FFFFFFFF"}}, nullptr},
      {&WINDOW_SIMPLE_LABEL, {{"Text", "Label"}, {"NormalTextColour", "FFFFFFFF"}}, nullptr},
      {&WINDOW_TOOLTIP_TEXT, {{"Text", "Tip"}}, nullptr},
      {&WINDOW_TEXT_BOX, {{"Font", "Stylo"}, {"Text", "Player"}}, nullptr},
      {&WINDOW_FRAME_WINDOW, {{"Text", "Frame"}}, nullptr},
      {&WINDOW_HORIZONTAL_SCROLLBAR, {}, nullptr},
      {&WINDOW_CHECKBOX, {{"Selected", "true"}}, nullptr},
      {&WINDOW_RADIO_BUTTON, {{"Selected", "true"}}, nullptr},
      {&WINDOW_SLIDER, {{"MaximumValue", "1"}, {"CurrentValue", "0.5"}}, nullptr},
      {&WINDOW_DEFAULT, {}, nullptr},
      {&WINDOW_MULTI_COLUMN_LIST, {{"Font", "Domcasl"}},
       [](CEGUI::Window* window) {
         // Sets the list up as a two-column table: columns at 56 and 31 percent of the width, a
         // hidden header of zero height, user sorting, sizing and dragging turned off, and one row
         // of a name and a score.
         auto* list = static_cast<CEGUI::MultiColumnList*>(window);
         list->addColumn("name", 0, CEGUI::UDim(0.56f, 0));
         list->addColumn("score", 1, CEGUI::UDim(0.31f, 0));
         list->getListHeader()->hide();
         list->getListHeader()->setHeight(CEGUI::UDim(0, 0));
         list->setUserSortControlEnabled(false);
         list->setUserColumnSizingEnabled(false);
         list->setUserColumnDraggingEnabled(false);
         const CEGUI::uint row = list->addRow();
         auto* item = new CEGUI::ListboxTextItem("Anna");
         item->setSelectionBrushImage("Glimmerlook/ListBoxBrush");
         list->setItem(item, 0, row);
         list->setItem(new CEGUI::ListboxTextItem("1200"), 1, row);
       }},
      {nullptr, {{"Font", "Domcasl"}},
       [](CEGUI::Window* window) {
         auto* list = static_cast<CEGUI::Listbox*>(window);
         auto* item = new CEGUI::ListboxTextItem("Anna");
         item->setSelectionBrushImage("Glimmerlook/ListBoxBrush");
         list->addItem(item);
         // The item is selected, so its selection brush image is drawn as well.
         list->setItemSelectState(item, true);
       }},
  };
  const CEGUI::String listbox("Glimmerlook/Listbox");
  for (const Case& c : cases) {
    const CEGUI::String& type = c.type ? *c.type : listbox;
    SCOPED_TRACE(type.c_str());
    // A CEGUI exception fails only its own case, and the loop goes on to the next window type.
    try {
      // 237 by 52 matches the PlayGame hover image, so the image buttons are drawn at their own
      // size.
      CEGUI::Window* window = Add(type, 100, 100, 237, 52);
      for (const auto& property : c.properties) window->setProperty(property.first, property.second);
      if (c.configure) c.configure(window);
      Frame();
      // The root draws nothing, nor do images named the old way.
      const bool silent = c.type == &WINDOW_DEFAULT ||
                          (!c.properties.empty() && std::string(c.properties[0].second).rfind("set:", 0) == 0);
      // Every other window must leave frame nodes after one frame. Each window is destroyed
      // afterwards, so the next case starts with the root alone.
      EXPECT_EQ(renderer->GetFrameNodes().empty(), silent);
      CEGUI::WindowManager::getSingleton().destroyWindow(window);
    } catch (const CEGUI::Exception& e) {
      ADD_FAILURE() << e.getMessage().c_str();
    }
  }
}

TEST_F(SkinTest, WindowDestroyedBeforeTheGuiStageIsStillDrawnThatFrame) {
  CEGUI::Window* button = Add(WINDOW_BUTTON, 100, 100, 100, 24);
  button->setText("OK");
  Quenlor::CFrameEvent event;
  event.elapsed = 16;
  // FrameStarted alone builds the frame's nodes. The button is then destroyed, and cleanDeadPool
  // frees it before the nodes are queued.
  gui->FrameStarted(event);
  const size_t nodes = renderer->GetFrameNodes().size();
  ASSERT_GT(nodes, 0u);
  CEGUI::WindowManager::getSingleton().destroyWindow(button);
  CEGUI::WindowManager::getSingleton().cleanDeadPool();
  renderer->RenderQuads();
  // Every node built before the destruction is still queued, giving one log entry per node.
  EXPECT_EQ(renderLog->Entries().size(), nodes);
  queue->RenderContainers();
  queue->ClearContainers();
  gui->FrameEnded(event);
  // A full frame after that has no window left to draw, so the node list is empty.
  Frame();
  EXPECT_TRUE(renderer->GetFrameNodes().empty());
}

TEST_F(SkinTest, OneFrameTextsStayInTheirRectangleInTheirColourForOneFrame) {
  struct Case {
    const char* what;
    CCEGUIRenderer::ETextFormat format;
    bool centre;
    float scale;
    CEGUI::Rectf rect;
    const char* text;
  } cases[] = {
      {"centred", CCEGUIRenderer::TEXT_CENTRED, false, 1.0f, CEGUI::Rectf(300, 530, 500, 560), "Level 12"},
      {"word-wrapped, centred vertically", CCEGUIRenderer::TEXT_WORDWRAP_LEFT, true, 0.6f,
       CEGUI::Rectf(245, 348, 645, 468), "Choose one of the three gifts of the sea before the next level"},
  };
  // Queued text lasts one frame: it must fit its rectangle, be spread evenly where it is centred,
  // carry the given colour, and be gone after FrameEnded.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t colour = 0xFF601C02;
    renderer->QueueText(nullptr, c.text, c.rect, c.format, c.centre, colour, c.scale);
    ASSERT_EQ(renderer->GetQueuedTextCount(), 1u);
    Frame();
    const auto& nodes = renderer->GetQueuedText(0)->GetNodes();
    ASSERT_FALSE(nodes.empty());
    // The bounds start inverted, so the first node's box sets them. The checks below accept the
    // rectangle moved half a pixel left and up.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    size_t lines = 0;
    for (const auto& node : nodes) {
      const Quenlor::CGeometry& geometry = *node->GetGeometry();
      const Quenlor::CBox& box = geometry.GetBox();
      minX = std::min(minX, box.min.x);
      minY = std::min(minY, box.min.y);
      maxX = std::max(maxX, box.max.x);
      maxY = std::max(maxY, box.max.y);
      lines += geometry.GetVertexCount();
    }
    EXPECT_GT(lines, 0u);
    EXPECT_GE(minX, c.rect.left() - 0.5f);
    EXPECT_GE(minY, c.rect.top() - 0.5f);
    EXPECT_LE(maxX, c.rect.right() - 0.5f);
    EXPECT_LE(maxY, c.rect.bottom() - 0.5f);
    if (c.format == CCEGUIRenderer::TEXT_CENTRED) {
      // About as much room on the left as on the right.
      EXPECT_NEAR(minX - c.rect.left(), c.rect.right() - maxX, 4.0f);
    }
    if (c.centre) {
      // For vertically centred text, the top and bottom margins must agree within 6 pixels.
      EXPECT_NEAR(minY - c.rect.top(), c.rect.bottom() - maxY, 6.0f);
    }
    // Every glyph in the given colour.
    const unsigned before = engine.graphics().GetDrawCount();
    queue->RenderContainers();
    queue->ClearContainers();
    ASSERT_GT(engine.graphics().GetDrawCount(), before);
    const plat::fake::FakeDraw& draw = engine.graphics().GetLastDraw();
    ASSERT_GE(draw.vertices.size(), 28u);
    // The loop reads each vertex of the last draw as 28 bytes with a 4-byte ARGB colour at byte
    // 16. The check above makes sure there is at least one whole vertex.
    for (size_t offset = 16; offset + 4 <= draw.vertices.size(); offset += 28) {
      uint32_t argb = 0;
      std::memcpy(&argb, &draw.vertices[offset], 4);
      ASSERT_EQ(argb, colour);
    }

    // FrameEnded drops the queued text. After the render log is cleared, the next frame must
    // render nothing.
    Quenlor::CFrameEvent event;
    gui->FrameEnded(event);
    EXPECT_EQ(renderer->GetQueuedTextCount(), 0u);
    renderLog->Clear();
    Frame();
    EXPECT_TRUE(renderLog->Entries().empty());
  }
}

}  // namespace
