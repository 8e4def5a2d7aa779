// Every text of "locale.xml" in every box it can be shown in, measured as the GUI library lays
// it out with the skin's real fonts and the scales the game draws at: the windows of the menus,
// dialogs, comics and level screens as the game builds them, and the areas the game writes into
// outside any window (tooltips, hints, captions), sized by the pictures of the demo data set.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <CEGUI/CEGUI.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Game/comics.h"
#include "Gui/gamepanel.h"
#include "Gui/gui.h"
#include "Gui/mainmenuwindow.h"
#include "Gui/messagebox.h"
#include "Gui/messagewindow.h"
#include "Gui/powerupdialog.h"
#include "Gui/profiledialogs.h"
#include "Gui/ruleswindow.h"
#include "Gui/settingswindow.h"
#include "Gui/topscoreswindow.h"
#include "Services/xmllocale.h"
#include "Sprites/sprite.h"
#include "gui_system_fixture.h"
#include "quenlor_cegui.h"

namespace {

// Where a text is shown: its font, the box in screen pixels, the scale it is drawn at, and
// whether its lines wrap at words.
struct Box {
  std::string where;
  const CEGUI::Font* font = nullptr;
  float width = 0.0f, height = 0.0f;
  float scale = 1.0f;
  bool wrap = false;
};

// Where the text's glyphs put ink, from the top of a line: the highest top and the lowest
// bottom over its characters (a descender reaches below the font's line spacing).
struct Ink {
  float top = 0.0f, bottom = 0.0f;
};
Ink GlyphInk(const CEGUI::Font& font, const std::string& text) {
  Ink ink{font.getBaseline(), font.getBaseline()};
  const CEGUI::String gui = Quenlor::ToGuiString(text);
  for (size_t i = 0; i < gui.length(); ++i) {
    const CEGUI::FontGlyph* glyph = font.getGlyphData(gui[i]);
    if (!glyph || !glyph->getImage()) continue;
    const CEGUI::Image& image = *glyph->getImage();
    const float top = font.getBaseline() + image.getRenderedOffset().d_y;
    ink.top = std::min(ink.top, top);
    ink.bottom = std::max(ink.bottom, top + image.getRenderedSize().d_height);
  }
  return ink;
}

// The text's extent laid out as the game lays it out in that box, in screen pixels. The height
// is what the lines need with their glyphs whole when they are centred in the box: the lines'
// spacing, plus twice what the glyphs reach above the first line or below the last.
CEGUI::Sizef Extent(const Box& box, const std::string& text) {
  CEGUI::DefaultRenderedStringParser parser;
  CEGUI::RenderedString rendered = parser.parse(Quenlor::ToGuiString(text), box.font, nullptr);
  std::unique_ptr<CEGUI::FormattedRenderedString> formatted;
  if (box.wrap)
    formatted = std::make_unique<CEGUI::RenderedStringWordWrapper<CEGUI::CentredRenderedString>>(rendered);
  else
    formatted = std::make_unique<CEGUI::CentredRenderedString>(rendered);
  formatted->format(nullptr, CEGUI::Sizef(box.width / box.scale, box.height / box.scale));
  const float spacing = box.font->getLineSpacing();
  const float lines = std::round(formatted->getVerticalExtent(nullptr) / spacing);
  const Ink ink = GlyphInk(*box.font, text);
  const float over = std::max({0.0f, -ink.top, ink.bottom - spacing});
  const float height = lines * spacing + 2.0f * over;
  return CEGUI::Sizef(formatted->getHorizontalExtent(nullptr) * box.scale, height * box.scale);
}

bool Fits(const Box& box, const std::string& text, std::string& why) {
  const CEGUI::Sizef extent = Extent(box, text);
  std::ostringstream out;
  out << "\"" << text << "\" in " << box.where << " (" << box.width << " x " << box.height << "): "
      << extent.d_width << " x " << extent.d_height;
  why = out.str();
  return box.font && extent.d_width <= box.width && extent.d_height <= box.height;
}

// A window's text box: the whole window (the skin's text areas fill their windows), in its font;
// static texts wrap when their formatting says so, button captions never.
Box WindowBox(const std::string& where, const CEGUI::Window* window) {
  Box box;
  box.where = where;
  box.font = window->getFont();
  box.width = window->getPixelSize().d_width;
  box.height = window->getPixelSize().d_height;
  box.wrap = window->isPropertyPresent("HorzFormatting") &&
             window->getProperty("HorzFormatting").find("WordWrap") != CEGUI::String::npos;
  return box;
}

// The ids of the items of "locale.xml", read as the table reads them.
std::vector<int> TableIds(const std::string& text) {
  TiXmlDocument document;
  document.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  std::vector<int> ids;
  const TiXmlElement* root = document.FirstChildElement("root");
  for (const TiXmlElement* item = root ? root->FirstChildElement("item") : nullptr; item;
       item = item->NextSiblingElement("item"))
    if (const char* id = item->Attribute("id")) ids.push_back(std::atoi(id));
  return ids;
}

// A picture of the demo data set, by its size only.
CEGUI::Sizef PictureSize(const std::string& name) {
  int w = 0, h = 0, channels = 0;
  const std::string path = std::string(QUENLOR_DEMO_STAGE) + "/" + name;
  EXPECT_TRUE(stbi_info(path.c_str(), &w, &h, &channels)) << path;
  return CEGUI::Sizef(static_cast<float>(w), static_cast<float>(h));
}

class TextFit : public testsupport::GuiSystemFixture {
 protected:
  void SetUp() override {
    GuiSystemFixture::SetUp();
    table = testsupport::ReadWhole(std::string(QUENLOR_DEMO_SOURCE) + "/locale.xml");
    locale = std::make_unique<CXMLLocale>(table.c_str());
    CXMLLocale::setSingleton(locale.get());
    Store();
    menu = std::make_unique<CGui>();
    menu->buildScreen();
    menu->init();
  }
  void TearDown() override {
    menu.reset();
    CXMLLocale::setSingleton(nullptr);
    locale.reset();
    GuiSystemFixture::TearDown();
  }

  CEGUI::Font* FontNamed(const char* name) { return &CEGUI::FontManager::getSingleton().get(name); }
  CEGUI::Font* DefaultFont() { return CEGUI::System::getSingleton().getDefaultGUIContext().getDefaultFont(); }

  // The ids of the text table with the boxes each is shown in.
  std::map<int, std::vector<Box>> Boxes() {
    std::map<int, std::vector<Box>> boxes;
    CMainMenuWindow* main = menu->getMainMenu();
    boxes[10].push_back(WindowBox("the main menu's player label", main->getLabel()));
    boxes[11].push_back(WindowBox("the main menu's change-player button", main->getChangeProfileButton()));
    Box entry = WindowBox("the profile list's entry", menu->getProfileChooser()->getList());
    entry.width -= 14.0f;  // its frame and scroll bar
    entry.wrap = false;
    boxes[25].push_back(entry);
    const Box message = WindowBox("a message box", menu->getQuitBox()->getTextWindow());
    for (int id : {26, 27, 28, 29, 62, 90, 91}) boxes[id].push_back(message);
    boxes[61].push_back(WindowBox("the rules' credits button", menu->getRules()->getCreditsButton()));

    comics = std::make_unique<CComicsScreen>();
    boxes[17].push_back(WindowBox("the comics' Skip button", comics->getSkipButton()));
    boxes[18].push_back(WindowBox("the comics' Next button", comics->getOtherButton()));
    powerups = std::make_unique<CPowerupChooseDialog>();
    boxes[18].push_back(WindowBox("the power-up choice's button", powerups->getOkButton()));
    messageWindow = std::make_unique<CMessageWindow>();
    for (int id : {58, 59}) boxes[id].push_back(WindowBox("the level's message", messageWindow->getText()));

    // Hints: the text window over the picture, less 33 across and 18 down, in its own font.
    auto hint = [&](const std::string& where, const char* picture, CEGUI::Window* text) {
      const CEGUI::Sizef size = PictureSize(picture);
      Box box = WindowBox(where, text);
      box.width = size.d_width - 33.0f;
      box.height = size.d_height - 18.0f;
      return box;
    };
    for (const CPowerupChooseDialog::CItem* item : powerups->getItems())
      boxes[item->getHintText()].push_back(
          hint("a power-up's hint", "powerup_hint.png", item->getHintArea()->getTextWindow()));
    for (int id : {48, 49, 50, 51, CGamePanel::POWERUP_FILLING_TEXT, CGamePanel::POWERUP_READY_TEXT})
      boxes[id].push_back(hint("a panel hint", "win_hint.png", powerups->getItems().front()->getHintArea()->getTextWindow()));

    // Tooltips: the default font at 0.6 in the picture less 30 on every side.
    const CEGUI::Sizef tooltip = PictureSize("tooltip_bg.png");
    const Box tip{"a tooltip", DefaultFont(), tooltip.d_width - 60.0f, tooltip.d_height - 60.0f, 0.6f, true};
    for (int id : {35, 36, 37, 38, 39, 40, 42, 53, 54, 55, 56}) boxes[id].push_back(tip);
    // The game's own lines: the power-up choice's caption and the map's call to go on.
    boxes[57].push_back({"the power-up choice's caption", DefaultFont(), 400.0f, 120.0f, 0.6f, true});
    boxes[30].push_back({"the map's line", FontNamed("Stylo"), 800.0f, 40.0f, 1.0f, false});
    return boxes;
  }

  std::string table;
  std::unique_ptr<CXMLLocale> locale;
  std::unique_ptr<CGui> menu;
  std::unique_ptr<CComicsScreen> comics;
  std::unique_ptr<CPowerupChooseDialog> powerups;
  std::unique_ptr<CMessageWindow> messageWindow;
};

TEST_F(TextFit, EveryTextOfTheTableFitsEveryBoxItIsShownIn) {
  std::map<int, std::vector<Box>> boxes = Boxes();
  // The window title has no box; the deletion question ends in a name of up to 8 letters.
  const std::map<int, std::string> shownAs = {{26, std::string(CXMLLocale::getText(26)) + "WWWWWWWW?"}};
  int checked = 0;
  const std::vector<int> ids = TableIds(table);
  ASSERT_FALSE(ids.empty());
  for (int id : ids) {
    if (id == 60) continue;
    const std::string text = CXMLLocale::getText(id);
    SCOPED_TRACE("text " + std::to_string(id));
    const auto found = boxes.find(id);
    if (found == boxes.end()) {
      ADD_FAILURE() << "no box is known for text " << id << " \"" << text << "\"";
      continue;
    }
    const auto named = shownAs.find(id);
    for (const Box& box : found->second) {
      std::string why;
      EXPECT_TRUE(Fits(box, named == shownAs.end() ? text : named->second, why)) << why;
      ++checked;
    }
  }
  // The options' warning is the program's own text, shown in a message box too.
  std::string why;
  EXPECT_TRUE(Fits(boxes[62].front(), CSettingsWindow::WARNING_TEXT, why)) << why;
  EXPECT_GT(checked, 30);
}

// The level names of "game.gam" on the level plate's caption: the panel's window in "Stylo",
// wrapping at words; its shadow is drawn one pixel right and down.
TEST_F(TextFit, EveryLevelNameFitsTheLevelPlate) {
  const std::string gam = testsupport::ReadWhole(std::string(QUENLOR_DEMO_SOURCE) + "/game.gam");
  TiXmlDocument document;
  document.Parse(gam.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  const TiXmlElement* root = document.FirstChildElement("root");
  ASSERT_NE(root, nullptr);
  const Box caption{"the level plate's caption", FontNamed("Stylo"), CGamePanel::CAPTION_WIDTH - 1.0f,
                    CGamePanel::CAPTION_HEIGHT - 1.0f, 1.0f, true};
  int names = 0;
  for (const TiXmlElement* level = root->FirstChildElement("level"); level; level = level->NextSiblingElement("level")) {
    const char* name = level->Attribute("name");
    ASSERT_NE(name, nullptr);
    std::string why;
    EXPECT_TRUE(Fits(caption, name, why)) << why;
    ++names;
  }
  EXPECT_EQ(names, 4);
}

// A dialog background's frame and caption as its recipe in "art/dialogs.txt" draws them: the
// picture's size, the frame's width ("edge", else a 24th of the shorter side) and the caption's
// row and height ("texty", "textsize").
struct DialogArt {
  float width = 0.0f, height = 0.0f, edge = 0.0f, captionTop = 0.0f;
  bool captioned = false;
};
DialogArt DialogRecipe(const std::string& picture) {
  std::istringstream lines(testsupport::ReadWhole(std::string(QUENLOR_DEMO_SOURCE) + "/art/dialogs.txt"));
  std::string line;
  DialogArt art;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string name, size, word;
    if (!(words >> name >> size) || name != picture) continue;
    art.width = std::stof(size.substr(0, size.find('x')));
    art.height = std::stof(size.substr(size.find('x') + 1));
    art.edge = std::max(1.0f, std::floor(std::min(art.width, art.height) / 24.0f));
    float texty = art.height / 2.0f, textsize = std::min(std::floor(art.height / 3.0f), 48.0f);
    while (words >> word) {
      if (word.rfind("edge=", 0) == 0) art.edge = std::stof(word.substr(5));
      if (word.rfind("texty=", 0) == 0) texty = std::stof(word.substr(6));
      if (word.rfind("textsize=", 0) == 0) textsize = std::stof(word.substr(9));
      if (word.size() > 2 && word.front() == '"') art.captioned = true;
    }
    art.captionTop = texty - textsize / 2.0f;
    return art;
  }
  ADD_FAILURE() << "no recipe for " << picture;
  return art;
}

// The dialogs' buttons stand inside their background's frame with a margin, and the caption
// written into the picture stands clear of the frame's top.
TEST_F(TextFit, DialogButtonsAndCaptionsKeepClearOfTheirFrames) {
  constexpr float kMargin = 3.0f;
  const std::vector<std::pair<std::string, CBaseDialogWindow*>> dialogs = {
      {"the options", menu->getSettings()},       {"the high scores", menu->getTopScores()},
      {"the new player", menu->getNewProfile()},  {"the player list", menu->getProfileChooser()},
      {"the quit question", menu->getQuitBox()},  {"the new-game question", menu->getNewGameBox()}};
  for (const auto& [what, dialog] : dialogs) {
    SCOPED_TRACE(what);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->getBackground(), nullptr);
    const CSprite& picture = *dialog->getBackground();
    const DialogArt art = DialogRecipe(picture.getTextureName());
    const float left = picture.getPosition().x + 400.0f, top = 300.0f - picture.getPosition().y;
    const float inner[4] = {left + art.edge + kMargin, top + art.edge + kMargin, left + art.width - art.edge - kMargin,
                            top + art.height - art.edge - kMargin};
    std::vector<CEGUI::Window*> buttons = {dialog->getOkButton(), dialog->getCancelButton()};
    if (auto* box = dynamic_cast<CMessageBox*>(dialog)) buttons = {box->getYesButton(), box->getNoButton()};
    if (auto* chooser = dynamic_cast<CWhoAreYouWindow*>(dialog)) {
      buttons.push_back(chooser->getRenameButton());
      buttons.push_back(chooser->getDeleteButton());
    }
    int checked = 0;
    for (CEGUI::Window* button : buttons) {
      if (!button || !button->isVisible()) continue;
      const CEGUI::Rectf r = button->getUnclippedOuterRect().get();
      EXPECT_TRUE(r.left() >= inner[0] && r.top() >= inner[1] && r.right() <= inner[2] && r.bottom() <= inner[3])
          << "\"" << button->getText() << "\" at (" << r.left() << ", " << r.top() << ")-(" << r.right() << ", "
          << r.bottom() << "), the frame's inside with the margin (" << inner[0] << ", " << inner[1] << ")-("
          << inner[2] << ", " << inner[3] << ")";
      ++checked;
    }
    EXPECT_GE(checked, 1);
    if (art.captioned) {
      EXPECT_GE(art.captionTop, art.edge + kMargin) << picture.getTextureName();
    }
  }
}

TEST_F(TextFit, TheMeasureSeesALineTooWideAndLinesTooMany) {
  std::map<int, std::vector<Box>> boxes = Boxes();
  const Box& button = boxes[17].front();
  const Box& tip = boxes[35].front();
  std::string why;
  EXPECT_TRUE(Fits(button, "Skip", why)) << why;
  EXPECT_FALSE(Fits(button, "Skip the whole story", why)) << why;
  std::string many;
  for (int i = 0; i < 30; ++i) many += "word ";
  EXPECT_FALSE(Fits(tip, many, why)) << why;
  // Two centred lines, "Sunken" over "Ship": a box a pixel lower than the lines with their whole
  // glyphs cuts the descender of the second (the plate's caption did at 40 pixels).
  const CEGUI::Font* stylo = FontNamed("Stylo");
  const Ink ink = GlyphInk(*stylo, "Sunken Ship");
  EXPECT_GT(ink.bottom, stylo->getBaseline() + 2.0f) << "a descender reaches below the baseline";
  const float whole = 2.0f * stylo->getLineSpacing() +
                      2.0f * std::max({0.0f, -ink.top, ink.bottom - stylo->getLineSpacing()});
  Box caption{"a caption", stylo, 124.0f, whole - 1.0f, 1.0f, true};
  EXPECT_FALSE(Fits(caption, "Sunken Ship", why)) << why;
  caption.height = 40.0f;
  EXPECT_FALSE(Fits(caption, "Sunken Ship", why)) << why;
  caption.height = whole;
  EXPECT_TRUE(Fits(caption, "Sunken Ship", why)) << why;
}

}  // namespace
