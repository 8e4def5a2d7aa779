// The readers over the demo data set: texts, the game definition, levels on the board, scenes,
// effects, image lists, sheets, pictures, sounds and the start-up script.
#include <gtest/gtest.h>
#include <lua.hpp>
#include <tinyxml.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "Board/field.h"
#include "Board/type.h"
#include "Game/minigame.h"
#include "Services/xmllocale.h"
#include "World/sceneman.h"
#include "board_data.h"
#include "demo_layout.h"
#include "platform/effect_runtime.h"
#include "platform/fake/fake_graphics.h"
#include "platform/image.h"
#include "quenlor_exception.h"
#include "quenlor_log.h"
#include "quenlor_object.h"
#include "recipe.h"
#include "scripted_play.h"
#include "sound_list.h"
#include "sprite_kit_fixture.h"

using demotest::AllRecipes;
using demotest::Layout;
using demotest::ManifestEntry;

namespace {

// The size test comes first so the start position of compare never wraps below zero; "a.fx" with
// ".fx" compares from position 1.
bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Names of the manifest made in this tree with the given extension.
std::vector<std::string> BuiltNames(const std::string& extension) {
  std::vector<std::string> names;
  for (const ManifestEntry& entry : demotest::ReadManifest())
    if (demotest::IsBuiltHere(entry) && EndsWith(demotest::Lower(entry.name), extension)) names.push_back(entry.name);
  return names;
}

// Decodes a picture of the layout; false (with a failure) when it is missing or broken.
bool Decode(Layout& layout, const std::string& name, plat::Image& image) {
  bool found = false;
  const std::string bytes = layout.Read(name, &found);
  // A missing and an undecodable picture both mark the test; returning false lets the caller skip
  // its size checks and go on with the other pictures.
  if (!found) {
    ADD_FAILURE() << "missing picture " << name;
    return false;
  }
  std::string error;
  if (!plat::DecodeImage(bytes.data(), bytes.size(), image, error)) {
    ADD_FAILURE() << name << ": " << error;
    return false;
  }
  return true;
}

struct Level {
  std::string name, file, field, scene, bgfishes, fgfishes;
  unsigned fog = 0;
};

std::vector<Level> GameLevels(Layout& layout) {
  std::vector<Level> levels;
  TiXmlDocument doc;
  // LEGACY encoding takes the bytes as they are. A missing game.gam reads as "", which fails to
  // parse and leaves no root, so the list comes back empty.
  doc.Parse(layout.Read("game.gam").c_str(), nullptr, TIXML_ENCODING_LEGACY);
  EXPECT_FALSE(doc.Error()) << doc.ErrorDesc();
  const TiXmlElement* root = doc.FirstChildElement("root");
  if (!root) return levels;
  for (const TiXmlElement* e = root->FirstChildElement("level"); e; e = e->NextSiblingElement("level")) {
    Level level;
    // Each pair ties an attribute to the field it fills. A missing attribute marks the test and
    // leaves the field empty, but the level is still kept.
    for (auto field : {std::make_pair("name", &level.name), std::make_pair("file", &level.file),
                       std::make_pair("field", &level.field), std::make_pair("scene", &level.scene),
                       std::make_pair("bgfishes", &level.bgfishes), std::make_pair("fgfishes", &level.fgfishes)}) {
      const char* value = e->Attribute(field.first);
      EXPECT_TRUE(value) << "level " << levels.size() << " lacks " << field.first;
      if (value) *field.second = value;
    }
    const char* fog = e->Attribute("fogcolor");
    // The fog colour is read as hex into an unsigned, e.g. "FF102030" gives 0xFF102030, whose top
    // byte 0xFF passes the opaque check below.
    EXPECT_TRUE(fog && std::sscanf(fog, "%x", &level.fog) == 1) << "level " << levels.size();
    levels.push_back(level);
  }
  return levels;
}

}  // namespace

TEST(DemoReaders, TheTextTableHoldsEveryIdTheGameAsksFor) {
  Layout layout;
  CXMLLocale locale(layout.Read("locale.xml").c_str());
  std::vector<int> ids = {10, 11, 17, 18, 25, 26, 27, 28, 29, 30, 35, 36, 37, 38, 39, 40, 42};
  // The asked-for ids are the listed ones plus every id from 43 to 62.
  for (int id = 43; id <= 62; ++id) ids.push_back(id);
  for (int id : ids) {
    const char* text = locale.getString(id);
    EXPECT_TRUE(text && *text) << "text " << id;
  }
  const int title = 60;
  ASSERT_TRUE(locale.getString(title));
  // The title text with the version appended must equal the expected string, so text 60 must be
  // the title and its trailing space, no more.
  EXPECT_EQ(std::string(locale.getString(title)) + "0.76.7", "Thalvery 0.76.7");
}

// A hidden chest comes only once every cell has turned pale under a match: the rules page and
// the tip every level opens with (text 35) say so.
TEST(DemoReaders, TheRulesAndTheOpeningTipTellHowAHiddenChestComes) {
  Layout layout;
  CXMLLocale locale(layout.Read("locale.xml").c_str());
  // The rules page is read from the source folder rather than through the layout.
  std::ifstream in(std::string(QUENLOR_DEMO_SOURCE) + "/art/layouts/rules.layout", std::ios::binary);
  ASSERT_TRUE(in);
  const std::string rules((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(locale.getString(35));
  for (const std::string& text : {std::string(locale.getString(35)), rules}) {
    // The trace shows the opening of each text so a failure tells the tip from the rules page.
    SCOPED_TRACE(text.substr(0, 60));
    for (const char* words : {"chest", "every cell", "pale"}) EXPECT_NE(text.find(words), std::string::npos) << words;
  }
}

TEST(DemoReaders, TheGameDefinitionNamesExistingFilesAndAPlayableMiniGame) {
  Layout layout;
  const std::vector<Level> levels = GameLevels(layout);
  ASSERT_EQ(levels.size(), 4u);
  for (const Level& level : levels) {
    SCOPED_TRACE(level.name);
    for (const std::string& file : {level.file, level.field, level.scene}) EXPECT_TRUE(layout.Has(file)) << file;
    EXPECT_EQ(level.fog >> 24, 0xFFu) << "an opaque fog colour";
    for (const std::string& fish : {level.bgfishes, level.fgfishes}) {
      EXPECT_FALSE(fish.empty());
      // Each fish list is one to seven digits, e.g. "0135"; a letter or a space fails.
      EXPECT_LE(fish.size(), 7u) << "seven fish species";
      EXPECT_EQ(fish.find_first_not_of("0123456789"), std::string::npos) << fish;
    }
  }
  TiXmlDocument doc;
  doc.Parse(layout.Read("game.gam").c_str(), nullptr, TIXML_ENCODING_LEGACY);
  int games = 0;
  // games is counted in the loop's step, so it ends equal to the number of minigame elements.
  for (const TiXmlElement* e = doc.FirstChildElement("root")->FirstChildElement("minigame"); e;
       e = e->NextSiblingElement("minigame"), ++games) {
    int x = 0, y = 0, fish = 0, level = 0;
    EXPECT_EQ(e->QueryIntAttribute("x", &x), TIXML_SUCCESS);
    EXPECT_EQ(e->QueryIntAttribute("y", &y), TIXML_SUCCESS);
    EXPECT_EQ(e->QueryIntAttribute("fish", &fish), TIXML_SUCCESS);
    // level is optional; when absent it stays 0, which passes the range checks.
    e->QueryIntAttribute("level", &level);
    EXPECT_TRUE(e->Attribute("before") && e->Attribute("after"));
    // An odd cell count fails: 3 by 5 gives 15, 4 by 5 gives 20.
    EXPECT_EQ(x * y % 2, 0) << "cells come in pairs";
    EXPECT_GT(x * y, 0);
    EXPECT_LE(x, 8);
    EXPECT_LE(y, 8);
    EXPECT_GE(fish, 1);
    EXPECT_LE(fish, 5);
    EXPECT_GE(level, 0);
    EXPECT_LT(level, static_cast<int>(levels.size()));
  }
  EXPECT_EQ(games, 1);
}

class DemoLevels : public testsupport::BoardFixture {};

TEST_F(DemoLevels, EveryLevelLoadsOnTheBoardAndPlaysFromAFullBoardWithoutRuns) {
  Layout layout;
  std::set<int> powerups;
  bool disabled = false, doubled = false, chest = false;
  for (const Level& level : GameLevels(layout)) {
    SCOPED_TRACE(level.file);
    // The level text is written into the fixture's folder first, because Load reads it by file
    // name.
    WriteFile(level.file, layout.Read(level.file));
    CGameField field(Quenlor::CVector3(0.0f, 0.0f, 0.0f), 33.0f, 5);
    field.buildField(testsupport::kBoardPicture);
    try {
      // A level that throws is reported and skipped so the remaining levels are still checked.
      field.Load(level.file);
    } catch (const Quenlor::Exception& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    // The active kinds are read from the registry right after this level's Load, for the level
    // just loaded.
    const std::vector<int>& types = CItemTypeRegistry::getSingleton().getActiveTypes();
    EXPECT_GE(types.size(), 3u) << "fewer than three kinds can leave a cell with no safe item";
    for (int type : types) EXPECT_TRUE(CItemTypeRegistry::isOrdinaryType(type)) << type;
    EXPECT_FALSE(testsupport::BoardHasRuns(field));
    for (const CGameCell* cell : field.getCells()) {
      // Disabled cells hold no item, so they only record that some level has one.
      if (!cell->isEnabled()) {
        disabled = true;
        continue;
      }
      ASSERT_NE(cell->getItem(), nullptr);
      // A placed creature of a kind the level does not deal could never find its match.
      const int type = cell->getItem()->getType();
      if (CItemTypeRegistry::isOrdinaryType(type)) {
        EXPECT_NE(std::find(types.begin(), types.end(), type), types.end()) << "kind " << type << " is not dealt";
      }
      // These flags gather over all levels and are checked together after the loop, so each
      // feature may come from a different level.
      doubled |= cell->getItem()->getLayers() > 1;
      chest |= cell->getItem()->getType() == eTrunk;
    }
    EXPECT_GT(field.getLevel().getPeriod(), 0);
    powerups.insert(field.getLevel().getPowerups());
  }
  EXPECT_TRUE(disabled && doubled && chest) << "the levels show disabled cells, double items and a chest";
  // The set collects each level's power-up count; the four levels must together give exactly 0, 1,
  // 3 and 5, so two levels with the same count fail.
  EXPECT_EQ(powerups, (std::set<int>{0, 1, 3, 5}));
}

TEST(DemoReaders, EverySceneParsesAndItsPicturesExist) {
  Layout layout;
  for (const Level& level : GameLevels(layout)) {
    SCOPED_TRACE(level.scene);
    TiXmlDocument doc;
    doc.Parse(layout.Read(level.scene).c_str(), nullptr, TIXML_ENCODING_LEGACY);
    ASSERT_FALSE(doc.Error()) << doc.ErrorDesc();
    const TiXmlElement* root = doc.FirstChildElement("root");
    ASSERT_TRUE(root);
    std::vector<std::string> pictures;
    for (const char* tag : {"bg", "fg"}) {
      const TiXmlElement* e = root->FirstChildElement(tag);
      ASSERT_TRUE(e && e->Attribute("name")) << tag;
      pictures.push_back(e->Attribute("name"));
    }
    // Foreground sprites are decoded like bg and fg, while plants below are only checked to exist.
    for (const TiXmlElement* e = root->FirstChildElement("fgsprite"); e; e = e->NextSiblingElement("fgsprite")) {
      ASSERT_TRUE(e->Attribute("name"));
      pictures.push_back(e->Attribute("name"));
    }
    for (const TiXmlElement* e = root->FirstChildElement("plant"); e; e = e->NextSiblingElement("plant")) {
      ASSERT_TRUE(e->Attribute("name"));
      EXPECT_TRUE(layout.Has(e->Attribute("name"))) << e->Attribute("name");
    }
    for (const std::string& name : pictures) {
      plat::Image image;
      // The result is not needed: Decode records its own failure.
      Decode(layout, name, image);
    }
  }
}

// The level scenes through the game's scene reader, over the data set's own files: pictures
// built at once, plants instanced from their models.
class DemoScenes : public testsupport::SpriteKitFixture {
 protected:
  void SetUp() override {
    // The flag is set before the base SetUp runs, so it holds throughout the fixture's setup.
    loaderDone = true;
    SpriteKitFixture::SetUp();
  }
  // The scenes and every file they name go into the fixture's data set, along with opaque.fx. The
  // set keeps a file shared by several scenes from being written twice, and any child element with
  // a name attribute counts.
  void WriteDataSet() override {
    Layout layout;
    levels = GameLevels(layout);
    std::set<std::string> files = {"opaque.fx"};
    for (const Level& level : levels) {
      files.insert(level.scene);
      TiXmlDocument doc;
      doc.Parse(layout.Read(level.scene).c_str(), nullptr, TIXML_ENCODING_LEGACY);
      const TiXmlElement* root = doc.FirstChildElement("root");
      // With no root the loop does not start, and only the scene itself is copied.
      for (const TiXmlElement* e = root ? root->FirstChildElement() : nullptr; e; e = e->NextSiblingElement())
        if (e->Attribute("name")) files.insert(e->Attribute("name"));
    }
    for (const std::string& name : files) {
      bool found = false;
      const std::string bytes = layout.Read(name, &found);
      EXPECT_TRUE(found) << name;
      // A missing file is still written, empty, after its failure is recorded.
      Write(name, bytes);
    }
  }
  void TearDown() override {
    // The scene is hidden and unloaded, and the objects cleared, before the base fixture tears
    // down the rest.
    CSceneManager::getSingleton().setVisible(false);
    CSceneManager::getSingleton().unloadScene();
    Quenlor::CObjectManager::Instance().Clear();
    SpriteKitFixture::TearDown();
  }
  std::vector<Level> levels;
};

TEST_F(DemoScenes, EveryLevelSceneLoadsWithItsPicturesAndPlants) {
  ASSERT_EQ(levels.size(), 4u);
  int plants = 0;
  for (const Level& level : levels) {
    SCOPED_TRACE(level.scene);
    TiXmlDocument doc;
    // A fresh Layout re-reads the scene text to count what the scene manager should build from it.
    doc.Parse(Layout().Read(level.scene).c_str(), nullptr, TIXML_ENCODING_LEGACY);
    size_t front = 0, back = 0, sprites = 0;
    for (const TiXmlElement* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement()) {
      const std::string tag = e->Value();
      int bg = 0;
      // A plant with a nonzero bg attribute counts as back; one without it, or with 0, counts as
      // front. So bg="1" goes back, a bare plant goes front.
      if (tag == "plant") (e->QueryIntAttribute("bg", &bg) == TIXML_SUCCESS && bg != 0 ? back : front)++;
      if (tag == "fgsprite") ++sprites;
    }
    // The mark is set just before each reload, so the error count below is meant for this scene's
    // load.
    log.Mark();
    ASSERT_NO_THROW(CSceneManager::getSingleton().reloadScene(level.scene)) << log.Text();
    CSceneManager::getSingleton().setVisible(true);
    CScene* scene = CSceneManager::getSingleton().getScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->background && scene->foreground);
    EXPECT_EQ(scene->frontPlants.size(), front);
    EXPECT_EQ(scene->backPlants.size(), back);
    EXPECT_EQ(scene->foregroundSprites.size(), sprites);
    EXPECT_EQ(log.CountContaining(Quenlor::LOG_ERROR, ""), 0) << log.Text();
    plants += static_cast<int>(front + back);
  }
  // At least four plants across all levels.
  EXPECT_GE(plants, 4) << "two levels show plants";
}

TEST(DemoReaders, EveryEffectHasATechniqueTheFakeDeviceRuns) {
  plat::fake::FakeGraphicsSystem system;
  std::unique_ptr<plat::IWindow> window = system.CreateWindow(plat::WindowDesc{"t", 800, 600, false});
  plat::PresentParameters params;
  params.backBufferWidth = 800;
  params.backBufferHeight = 600;
  params.backBufferFormat = plat::FMT_X8R8G8B8;
  params.windowed = true;
  // The device is 800 by 600, windowed, X8R8G8B8 with a D24S8 depth buffer.
  params.enableAutoDepthStencil = true;
  params.autoDepthStencilFormat = plat::FMT_D24S8;
  std::shared_ptr<plat::IDevice> device;
  ASSERT_EQ(system.CreateDevice(0, plat::DEVTYPE_HAL, *window, plat::CREATE_HARDWARE_VERTEXPROCESSING, params, device),
            plat::DEV_OK);
  Layout layout;
  const std::vector<std::string> effects = BuiltNames(".fx");
  EXPECT_GE(effects.size(), 5u);
  for (const std::string& name : effects) {
    const std::string text = layout.Read(name);
    std::unique_ptr<plat::IEffect> effect;
    std::string errors;
    ASSERT_EQ(plat::CompileEffect(*device, text.data(), text.size(), effect, errors), plat::DEV_OK) << name << ": " << errors;
    EXPECT_GE(effect->FindNextValidTechnique(-1), 0) << name;
  }
}

TEST(DemoReaders, EveryImageListFrameExistsAndDecodes) {
  Layout layout;
  for (const std::string& name : BuiltNames(".ifl")) {
    SCOPED_TRACE(name);
    std::istringstream words(layout.Read(name));
    std::string word;
    int frames = 0;
    // An image list starts with '#' and a frame rate, then whitespace-separated frame names: "#10
    // a.dds b.dds" gives 10 fps and two frames.
    ASSERT_EQ(words.peek(), '#') << "a frame rate first";
    words.get();
    int fps = 0;
    words >> fps;
    EXPECT_GT(fps, 0);
    uint32_t width = 0, height = 0;
    while (words >> word) {
      plat::Image image;
      if (!Decode(layout, word, image)) continue;
      // The first decoded frame sets the size every later one must have; undecodable frames are
      // skipped and not counted.
      if (frames == 0) width = image.info.width, height = image.info.height;
      EXPECT_EQ(image.info.width, width) << word;
      EXPECT_EQ(image.info.height, height) << word;
      ++frames;
    }
    EXPECT_GT(frames, 0);
  }
}

TEST(DemoReaders, EverySheetNamesADecodableTextureAndFramesInsideIt) {
  Layout layout;
  const std::vector<std::string> sheets = BuiltNames(".map");
  EXPECT_GE(sheets.size(), 32u);
  for (const std::string& name : sheets) {
    SCOPED_TRACE(name);
    std::istringstream words(layout.Read(name));
    std::string separator, texture;
    int count = 0, width = 0, height = 0;
    float fps = 0;
    // Four separator words stand between the frame count, texture name, frame rate and frame size;
    // any missing or unreadable field fails the stream.
    words >> separator >> count >> separator >> texture >> separator >> fps >> separator >> width >> height;
    ASSERT_TRUE(words) << "header";
    EXPECT_GT(count, 0);
    EXPECT_GE(fps, 1.0f);
    plat::Image image;
    if (!Decode(layout, texture, image)) continue;
    int rects = 0;
    float l, t, r, b;
    // Frames are rectangles in texture coordinates from 0 to 1. Each must span the frame size in
    // pixels within half a pixel: a 256-wide texture with l 0 and r 0.25 gives 64.
    while (words >> l >> t >> r >> b) {
      ++rects;
      EXPECT_TRUE(0 <= l && l < r && r <= 1 && 0 <= t && t < b && b <= 1) << "frame " << rects;
      EXPECT_NEAR((r - l) * image.info.width, width, 0.5) << "frame " << rects;
      EXPECT_NEAR((b - t) * image.info.height, height, 0.5) << "frame " << rects;
    }
    // Reading stops at the first token that is not a number; unless it stopped at the end of the
    // text, something follows the last whole rectangle.
    EXPECT_TRUE(words.eof()) << "trailing junk";
    EXPECT_EQ(rects, count);
  }
}

TEST(DemoReaders, EveryPictureDecodesAtItsRecipesSize) {
  Layout layout;
  const std::vector<artgen::Recipe> recipes = AllRecipes();
  size_t pictures = 0;
  for (const artgen::Recipe& recipe : recipes) {
    int width = recipe.width, height = recipe.height, columns = 1, rows = 1;
    // An image list recipe is checked at the size of one cell, which CellSize gives, rather than
    // its whole size.
    if (recipe.IsImageList()) recipe.CellSize(width, height, columns, rows);
    for (const std::string& name : recipe.Outputs()) {
      plat::Image image;
      if (!Decode(layout, name, image)) continue;
      EXPECT_EQ(image.info.width, static_cast<uint32_t>(width)) << name << " (" << recipe.source << ")";
      EXPECT_EQ(image.info.height, static_cast<uint32_t>(height)) << name << " (" << recipe.source << ")";
      ++pictures;
    }
  }
  // More than 300 decoded pictures guards against the recipes or the layout being mostly absent.
  EXPECT_GT(pictures, 300u);
}

TEST(DemoReaders, TheSplashAndMenuPicturesHaveFlatCornerFieldsOfTheirRecipesColour) {
  Layout layout;
  std::map<std::string, uint32_t> corner;
  for (const artgen::Recipe& recipe : AllRecipes())
    if (recipe.name == "splash.jpg" || recipe.name == "_main_menu.jpg") {
      // The corner option must be at least 60, the side of the squares sampled below; the expected
      // colour is the recipe's Colour(2, 0).
      EXPECT_GE(std::atoi(recipe.Option("corner", "0").c_str()), 60) << recipe.name;
      corner[recipe.name] = recipe.Colour(2, 0);
    }
  ASSERT_EQ(corner.size(), 2u);
  for (const auto& item : corner) {
    plat::Image image;
    ASSERT_TRUE(Decode(layout, item.first, image));
    ASSERT_EQ(image.info.width, 800u);
    ASSERT_EQ(image.info.height, 600u);
    std::vector<uint32_t> argb;
    ASSERT_TRUE(plat::ConvertToArgb(image.levels[0], image.info.format, argb));
    // Four 60 by 60 squares sit at the corners of the 800 by 600 picture, from x 0 or 740 and y 0
    // or 540, since 740 + 60 = 800. Each colour channel's mean over 3600 pixels must be within 3
    // of the recipe's.
    for (int cy : {0, 540})
      for (int cx : {0, 740}) {
        // Shifts 16, 8 and 0 pick red, green and blue; alpha is not compared.
        for (int shift : {16, 8, 0}) {
          double sum = 0;
          for (int y = cy; y < cy + 60; ++y)
            for (int x = cx; x < cx + 60; ++x) sum += (argb[static_cast<size_t>(y) * 800 + x] >> shift) & 0xFF;
          const double want = (item.second >> shift) & 0xFF;
          EXPECT_NEAR(sum / 3600.0, want, 3.0) << item.first << " corner (" << cx << ", " << cy << ")";
        }
      }
  }
}

namespace {

// CIE L*a*b* of an sRGB colour (D65): distances there follow what the eye tells apart.
std::array<double, 3> Lab(uint32_t argb) {
  auto linear = [](uint32_t byte) {
    // The sRGB transfer curve: a straight segment up to 0.04045, a 2.4 power above it.
    const double c = byte / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const double r = linear((argb >> 16) & 0xFF), g = linear((argb >> 8) & 0xFF), b = linear(argb & 0xFF);
  // The Lab cube-root curve, replaced by a straight line below 0.008856 so values near black stay
  // finite in slope.
  auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
  // X and Z are divided by the D65 white point; Y needs no division because white's Y is 1.
  const double x = f((0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047), y = f(0.2126 * r + 0.7152 * g + 0.0722 * b),
               z = f((0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883);
  // White 0xFFFFFFFF gives x, y and z all about 1, so L is 100 and a and b are about 0.
  return {116.0 * y - 16.0, 500.0 * (x - y), 200.0 * (y - z)};
}

double LabDistance(uint32_t a, uint32_t b) {
  const std::array<double, 3> p = Lab(a), q = Lab(b);
  // The plain Euclidean distance in Lab, so the limit of 25 applies to the combined difference of
  // lightness and both colour axes.
  return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
}

}  // namespace

// The open card of every mini-game kind shows a creature of a colour of its own: its body's
// colour (the picture's commonest colour after the card's own, in its corner) lies far from
// every other kind's, so no two kinds on the cards look alike.
TEST(DemoReaders, EveryMiniGameKindShowsAColourOfItsOwn) {
  constexpr double kApart = 25.0;  // CIE76: plainly different side by side
  Layout layout;
  std::vector<std::pair<std::string, uint32_t>> bodies;
  // The card colour is taken from the first pixel. Every pixel equal to it is left out, and the
  // rest are counted with alpha forced to opaque, so one colour at several alphas counts once.
  for (const CMiniGameKind& kind : CMiniGameKinds().all) {
    plat::Image image;
    ASSERT_TRUE(Decode(layout, kind.still, image));
    std::vector<uint32_t> argb;
    ASSERT_TRUE(plat::ConvertToArgb(image.levels[0], image.info.format, argb));
    std::map<uint32_t, int> counts;
    for (uint32_t pixel : argb)
      if (pixel != argb.front()) ++counts[pixel | 0xFF000000u];
    ASSERT_FALSE(counts.empty()) << kind.still;
    // On a tie max_element keeps the first, so the lowest colour value in the ordered map wins.
    auto body = std::max_element(counts.begin(), counts.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
    bodies.emplace_back(kind.still, body->first);
  }
  // Each pair of kinds is compared once, i before j.
  for (size_t i = 0; i < bodies.size(); ++i)
    for (size_t j = i + 1; j < bodies.size(); ++j)
      EXPECT_GE(LabDistance(bodies[i].second, bodies[j].second), kApart)
          << bodies[i].first << " " << std::hex << bodies[i].second << " and " << bodies[j].first << " "
          << bodies[j].second;
}

namespace {

// A read cursor over a string, handed to the Vorbis decoder as its data source.
struct Memory {
  const std::string* bytes;
  size_t at = 0;
};

size_t ReadMemory(void* out, size_t size, size_t count, void* source) {
  Memory* m = static_cast<Memory*>(source);
  // At most what is left is copied, so at never passes the end. With 100 bytes left and 4096
  // asked, 100 are copied.
  const size_t n = std::min(size * count, m->bytes->size() - m->at);
  std::memcpy(out, m->bytes->data() + m->at, n);
  m->at += n;
  // The count returned is of whole items, as fread does; a zero item size returns 0 rather than
  // dividing.
  return size ? n / size : 0;
}

}  // namespace

TEST(DemoReaders, EverySoundDecodesAtItsListedLength) {
  Layout layout;
  const std::string path = demotest::SourceDir() + "/sounds.txt";
  std::vector<soundgen::SoundLine> sounds;
  std::string error;
  ASSERT_TRUE(soundgen::ParseSoundList(demotest::ReadWholeFile(path), path, sounds, error)) << error;
  EXPECT_EQ(sounds.size(), 48u);
  for (const soundgen::SoundLine& sound : sounds) {
    SCOPED_TRACE(sound.name);
    bool found = false;
    const std::string bytes = layout.Read(sound.name, &found);
    ASSERT_TRUE(found);
    Memory memory{&bytes};
    OggVorbis_File file;
    // With no seek callback the decoder treats the stream as unseekable and reads it front to
    // back.
    ov_callbacks callbacks{ReadMemory, nullptr, nullptr, nullptr};
    ASSERT_EQ(ov_open_callbacks(&memory, &file, nullptr, 0, callbacks), 0);
    char buffer[4096];
    long samples = 0;
    int section = 0;
    for (;;) {
      // The samples come back as little-endian, 16-bit and signed. A negative result is an error
      // and 0 the end. 4096 bytes of stereo hold 1024 sample frames.
      long n = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
      ASSERT_GE(n, 0) << "decoding error";
      if (n == 0) break;
      samples += n / 2 / ov_info(&file, -1)->channels;
    }
    // The decoded length must match the listed seconds within 10 ms.
    EXPECT_NEAR(static_cast<double>(samples) / ov_info(&file, -1)->rate, sound.seconds, 0.01);
    if (sound.loop) {
      // Looping sounds must run between 4 and 8 seconds.
      EXPECT_GE(sound.seconds, 4.0);
      EXPECT_LE(sound.seconds, 8.0);
    }
    ov_clear(&file);
  }
}

// init.lua on a plain Lua state whose game functions only record their calls.
namespace {

struct ScriptRecord {
  std::map<std::string, std::string> params;
  std::set<int> coloured;
  // Entries keep the order of the script's calls, so one name given twice for a state shows as two
  // entries.
  std::map<int, std::map<int, std::vector<std::pair<std::string, std::string>>>> entries;  // type, state, (name, file)
  int checks = 0;
  // Set when any addAniData call comes after a checkAniData call.
  bool entriesAfterCheck = false;
};

ScriptRecord* Record(lua_State* L) {
  // Every recorder reaches the same ScriptRecord through its first upvalue, the light userdata
  // pushed when the globals are set.
  return static_cast<ScriptRecord*>(lua_touserdata(L, lua_upvalueindex(1)));
}

int SetParam(lua_State* L) {
  // A later call for the same name overwrites the earlier value.
  Record(L)->params[luaL_checkstring(L, 1)] = luaL_checkstring(L, 2);
  return 0;
}

int SetTypeColorInfo(lua_State* L) {
  const int type = static_cast<int>(luaL_checkinteger(L, 1));
  for (int i = 2; i <= 4; ++i) {
    const std::string colour = luaL_checkstring(L, i);
    // Each of the three colours must be exactly eight hex digits: "FF00ff80" passes, "#FF00FF"
    // fails. luaL_error stops the script, so the load check fails with this message.
    if (colour.size() != 8 || colour.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      return luaL_error(L, "bad colour %s", colour.c_str());
  }
  // Colouring a type a second time is an error.
  if (!Record(L)->coloured.insert(type).second) return luaL_error(L, "type %d coloured twice", type);
  return 0;
}

int AddAniData(lua_State* L) {
  ScriptRecord* r = Record(L);
  // Exactly nine arguments: type and state, entry name and file, two integers that are only
  // type-checked, then three booleans.
  if (lua_gettop(L) != 9) return luaL_error(L, "addAniData takes 9 arguments");
  const int type = static_cast<int>(luaL_checkinteger(L, 1)), state = static_cast<int>(luaL_checkinteger(L, 2));
  luaL_checkinteger(L, 5);
  luaL_checkinteger(L, 6);
  for (int i = 7; i <= 9; ++i) luaL_checktype(L, i, LUA_TBOOLEAN);
  r->entries[type][state].emplace_back(luaL_checkstring(L, 3), luaL_checkstring(L, 4));
  r->entriesAfterCheck |= r->checks > 0;
  return 0;
}

int CheckAniData(lua_State* L) {
  ++Record(L)->checks;
  return 0;
}

void ConstantTable(lua_State* L, const char* name, const std::vector<std::pair<const char*, int>>& values) {
  // A global table of names to integers, so that it.eTrunk reads as 14 in the script.
  lua_newtable(L);
  for (const auto& v : values) {
    lua_pushinteger(L, v.second);
    lua_setfield(L, -2, v.first);
  }
  lua_setglobal(L, name);
}

}  // namespace

TEST(DemoReaders, TheStartUpScriptGivesEveryTypeItsColoursAndTheEntriesTheBoardNeeds) {
  Layout layout;
  ScriptRecord record;
  // A fresh state with the standard libraries; only the four recorders and three tables stand in
  // for the game.
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  for (auto fn : {std::make_pair("setParam", SetParam), std::make_pair("setTypeColorInfo", SetTypeColorInfo),
                  std::make_pair("addAniData", AddAniData), std::make_pair("checkAniData", CheckAniData)}) {
    lua_pushlightuserdata(L, &record);
    lua_pushcclosure(L, fn.second, 1);
    lua_setglobal(L, fn.first);
  }
  ConstantTable(L, "it", {{"e01", 1}, {"e02", 2}, {"e03", 3}, {"e04", 4}, {"e05", 5}, {"e06", 6}, {"e07", 7},
                          {"e08", 8}, {"e09", 9}, {"e10", 10}, {"eHorz", 11}, {"eVert", 12}, {"eVertHorz", 13},
                          {"eTrunk", 14}, {"eHeart", 15}, {"eTimeFreeze", 16}});
  ConstantTable(L, "at", {{"eCursor", 0}, {"eNormal", 1}, {"eMoving", 2}, {"eAppearing", 3}, {"eClick1", 4},
                          {"eClick2", 5}, {"eClick3", 6}, {"eMatching", 7}, {"eDeleting", 8}, {"eDeleting2", 9},
                          {"ePickUp", 10}, {"eGameOver", 12}, {"eFalling", 13}, {"eTrunkFall", 14}, {"eTrunkOpen", 15}});
  ConstantTable(L, "ct", {{"eUseWhiteColor", 0}, {"eUseColor1", 1}, {"eUseColor2", 2}, {"eUseColor3", 3}});
  const std::string script = layout.Read("init.lua");
  // The || skips the pcall when loading fails; either way the error message is left on top of the
  // stack.
  const int status = luaL_loadbuffer(L, script.data(), script.size(), "init.lua") || lua_pcall(L, 0, 0, 0);
  ASSERT_EQ(status, 0) << lua_tostring(L, -1);
  // The state is closed before the checks; the record lives in C++ and survives it.
  lua_close(L);

  // Parameters are compared as the text the script passed.
  EXPECT_EQ(record.params["cellsize"], "55");
  EXPECT_EQ(record.params["fishfulltimer"], "5");
  EXPECT_EQ(record.checks, 1);
  EXPECT_FALSE(record.entriesAfterCheck) << "checkAniData comes last";
  // Pairs of state number and entry name that every type needs exactly once; the trunk also needs
  // its fall and open entries.
  const std::vector<std::pair<int, const char*>> needed = {{0, "cursor"}, {1, "normal"}, {2, "move"},
                                                           {13, "falling"}, {8, "delete"}, {9, "delete2"},
                                                           {10, "delete_pickup"}, {12, "gameover"}};
  for (int type = 1; type <= 16; ++type) {
    SCOPED_TRACE("type " + std::to_string(type));
    EXPECT_TRUE(record.coloured.count(type));
    auto wanted = needed;
    if (type == eTrunk) wanted.insert(wanted.end(), {{14, "trunk_fall"}, {15, "trunk_open"}});
    for (const auto& want : wanted) {
      const auto& list = record.entries[type][want.first];
      int named = 0;
      // Counting by name makes a missing entry and a doubled one both fail.
      for (const auto& entry : list) named += entry.first == want.second;
      EXPECT_EQ(named, 1) << "state " << want.first << " entry " << want.second;
    }
  }
  // The set gathers each file named by any entry once before checking it exists in the layout.
  std::set<std::string> files;
  for (const auto& type : record.entries)
    for (const auto& state : type.second)
      for (const auto& entry : state.second) files.insert(entry.second);
  for (const std::string& file : files) EXPECT_TRUE(layout.Has(file)) << file;
}

// A dialog background is drawn at its picture size from its corner point: it holds the
// dialog's widgets (the right and bottom edges of the outermost ones) and stays on the screen.
TEST(DemoReaders, DialogBackgroundsHoldTheirWidgetsOnTheScreen) {
  struct Case {
    const char* name;
    int x, y, right, bottom;
  } cases[] = {
      {"mb_background.dds", 274, 188, 517, 495},  {"mb_background1.dds", 274, 188, 500, 495},
      {"who_are_you_bg.dds", 271, 189, 518, 495}, {"new_user_bg.dds", 275, 189, 517, 406},
      {"rename_user_bg.dds", 275, 189, 518, 406}, {"options_bg.dds", 274, 188, 518, 496},
      {"high_scores_bg.dds", 277, 189, 522, 494},
  };
  Layout layout;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::Image image;
    if (!Decode(layout, c.name, image)) continue;
    // For mb_background.dds at (274, 188) the picture must be at least 243 by 307 to reach (517,
    // 495), and at most 526 by 412 to stay within 800 by 600.
    const int right = c.x + static_cast<int>(image.info.width), bottom = c.y + static_cast<int>(image.info.height);
    EXPECT_GE(right, c.right);
    EXPECT_GE(bottom, c.bottom);
    EXPECT_LE(right, 800);
    EXPECT_LE(bottom, 600);
  }
}
