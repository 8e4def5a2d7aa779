// The demo's tips and its rules page against what they tell of: the creature each names is the one
// the rule concerns, as the board, the pictures' recipes and the mini-game have it, so a player
// finds on screen what the text speaks of.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Board/field.h"
#include "Board/item.h"
#include "Board/type.h"
#include "Game/game.h"
#include "Game/minigame.h"
#include "Services/xmllocale.h"
#include "board_data.h"
#include "demo_layout.h"
#include "event_queue.h"
#include "recipe.h"

using demotest::Layout;

namespace {

// Everything the rules page writes ("para" and "text" lines of its layout), in its own words.
std::string RulesPage() { return demotest::ReadWholeFile(demotest::SourceDir() + "/art/layouts/rules.layout"); }

const artgen::Recipe* FindRecipe(const std::vector<artgen::Recipe>& recipes, const std::string& name) {
  for (const artgen::Recipe& recipe : recipes)
    if (recipe.name == name) return &recipe;
  return nullptr;
}

// The name a player gives the colour: by its hue, or grey and white when it has little.
std::string ColourName(uint32_t argb) {
  const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  const int high = std::max({r, g, b}), low = std::min({r, g, b});
  if (high - low < 40) return high > 200 ? "white" : "grey";
  double hue = high == r ? 60.0 * (g - b) / (high - low) : high == g ? 120.0 + 60.0 * (b - r) / (high - low)
                                                                     : 240.0 + 60.0 * (r - g) / (high - low);
  if (hue < 0.0) hue += 360.0;
  const struct {
    double below;
    const char* name;
  } names[] = {{15, "red"}, {45, "orange"}, {70, "yellow"}, {165, "green"}, {195, "cyan"},
               {255, "blue"}, {290, "purple"}, {335, "pink"}, {361, "red"}};
  for (const auto& entry : names)
    if (hue < entry.below) return entry.name;
  return "red";
}

bool Says(const std::string& text, const std::string& words) { return text.find(words) != std::string::npos; }

class DemoTexts : public testsupport::BoardFixture {
 protected:
  void SetUp() override {
    BoardFixture::SetUp();
    table = std::make_unique<CXMLLocale>(layout.Read("locale.xml").c_str());
    gam.Parse(layout.Read("game.gam").c_str(), nullptr, TIXML_ENCODING_LEGACY);
  }

  // The first record of that tag in "game.gam", or null.
  const TiXmlElement* FirstRecord(const char* tag) const {
    const TiXmlElement* root = gam.FirstChildElement("root");
    return root ? root->FirstChildElement(tag) : nullptr;
  }

  std::string Text(int id) const {
    const char* text = table->getString(id);
    return text ? text : "";
  }

  // The first level of the demo on a board.
  void LoadFirstLevel(CGameField& field) {
    const TiXmlElement* level = FirstRecord("level");
    ASSERT_TRUE(level && level->Attribute("file"));
    const std::string file = level->Attribute("file");
    WriteFile(file, layout.Read(file));
    field.buildField(testsupport::kBoardPicture);
    field.Load(file);
  }

  Layout layout;
  std::unique_ptr<CXMLLocale> table;
  TiXmlDocument gam;
};

// The power-up fills as creatures of one kind are cleared (each gives event 21). The tip that
// explains it (text 39), the panel's hint over it while it fills (52) and the rules page name
// that creature as its picture's recipe draws it: its colour and its shape ("orange fish").
TEST_F(DemoTexts, ThePowerUpTextsNameTheCreatureWhoseClearingFillsIt) {
  CGameField field(Quenlor::CVector3(0.0f, 0.0f, 0.0f), 33.0f, 5);
  ASSERT_NO_FATAL_FAILURE(LoadFirstLevel(field));
  CGameCell* cell = nullptr;
  for (CGameCell* candidate : field.getCells())
    if (!cell && candidate->isEnabled()) cell = candidate;
  ASSERT_NE(cell, nullptr);
  std::set<int> filling;
  for (int type = 0; type < 32; ++type) {
    if (!CItemTypeRegistry::isOrdinaryType(type)) continue;
    cell->setNewItem(type, true);
    testsupport::DrainEventCodes();
    field.deleteCell(cell, false, false);
    const std::vector<int> codes = testsupport::DrainEventCodes();
    if (std::find(codes.begin(), codes.end(), GE_POWER_ITEM_DESTROYED) != codes.end()) filling.insert(type);
  }
  ASSERT_EQ(filling.size(), 1u) << "one kind fills the power-up";

  char picture[16];
  std::snprintf(picture, sizeof picture, "item%02d.dds", *filling.begin());
  const std::vector<artgen::Recipe> recipes = demotest::AllRecipes();
  const artgen::Recipe* recipe = FindRecipe(recipes, picture);
  ASSERT_NE(recipe, nullptr) << picture;
  ASSERT_FALSE(recipe->colours.empty());
  const std::string creature = ColourName(recipe->colours[0]) + " " + recipe->kind;
  for (const std::string& text : {Text(39), Text(52), RulesPage()}) {
    SCOPED_TRACE(text.substr(0, 60));
    EXPECT_TRUE(Says(text, creature)) << creature;
    EXPECT_FALSE(Says(text, "pearl")) << "nothing on the board is a pearl";
  }
}

// A double creature wears a ring (its overlay's recipe draws one). The player can neither pick it
// nor swap another with it; the first match through it takes the ring off and leaves it in its
// cell, the next clears it. Its tip (text 54) and the rules page say so.
TEST_F(DemoTexts, TheDoubleCreaturesTipAndTheRulesTellItsRing) {
  CGameField field(Quenlor::CVector3(0.0f, 0.0f, 0.0f), 33.0f, 5);
  ASSERT_NO_FATAL_FAILURE(LoadFirstLevel(field));
  CGameCell* cell = nullptr;
  for (CGameCell* candidate : field.getCells())
    if (!cell && candidate->isEnabled() && candidate->getItem() &&
        CItemTypeRegistry::isOrdinaryType(candidate->getItem()->getType()))
      cell = candidate;
  ASSERT_NE(cell, nullptr);
  // Without its ring the same creature is picked, and dropped again.
  field.onMouseDown(cell->getPosition());
  field.onMouseUp(cell->getPosition());
  ASSERT_EQ(field.getSelected(), cell);
  field.onMouseDown(cell->getPosition());
  field.onMouseUp(cell->getPosition());
  ASSERT_EQ(field.getSelected(), nullptr);
  cell->getItem()->setLayers(2);
  field.onMouseDown(cell->getPosition());
  field.onMouseUp(cell->getPosition());
  EXPECT_EQ(field.getSelected(), nullptr) << "it cannot be picked";
  EXPECT_FALSE(field.deleteCell(cell, true, true));
  ASSERT_NE(cell->getItem(), nullptr) << "the first match leaves it in its cell";
  EXPECT_EQ(cell->getItem()->getLayers(), 1) << "without its ring";
  EXPECT_TRUE(field.deleteCell(cell, true, true)) << "the next clears it";

  const std::vector<artgen::Recipe> recipes = demotest::AllRecipes();
  const artgen::Recipe* overlay = FindRecipe(recipes, "double_delete.dds");
  ASSERT_NE(overlay, nullptr);
  for (const std::string& text : {Text(54), RulesPage()}) {
    SCOPED_TRACE(text.substr(0, 60));
    EXPECT_TRUE(Says(text, overlay->kind)) << overlay->kind;
    for (const char* words : {"cannot be picked or swapped", "breaks the ring", "the next clears it"})
      EXPECT_TRUE(Says(text, words)) << words;
  }
}

// The mini-game ends when the pair of the level's fish is found, whatever pairs are left: its
// fish id names a fish kind (whose pair frees the fish and ends the game) and a species the
// panel's plate shows. The opening tip (text 55) names that end, the closing one (56) the pair.
TEST_F(DemoTexts, TheMiniGameTipsNameWhatEndsIt) {
  const TiXmlElement* record = FirstRecord("minigame");
  ASSERT_NE(record, nullptr);
  int fish = 0;
  ASSERT_EQ(record->QueryIntAttribute("fish", &fish), TIXML_SUCCESS);
  const CMiniGameKinds kinds;
  EXPECT_TRUE(kinds.find(fish).id == fish && kinds.find(fish).fish) << "the pair of kind " << fish << " frees no fish";
  ASSERT_GE(fish, 1);
  ASSERT_LT(fish, 6);
  EXPECT_STRNE(MINIGAME_SPECIES_NAMES[fish], "") << "the plate names no fish";

  for (const char* words : {"pair of the fish", "named on the plate", "ends the game"})
    EXPECT_TRUE(Says(Text(55), words)) << Text(55) << ": " << words;
  EXPECT_TRUE(Says(Text(56), "pair of the fish")) << Text(56);
  EXPECT_FALSE(Says(Text(55) + Text(56), "every pair")) << "the game ends before every pair is found";
}

}  // namespace
