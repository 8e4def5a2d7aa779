// The controller's own drawing and offers per state: the texts of the map and the level
// preparation, the rising bubbles, the first-sight tooltips of play, the fogged walk of the
// scene root in the menu; the change listener and the item animations released with it.
#include <CEGUI/GUIContext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Board/animation.h"
#include "Board/cell.h"
#include "Board/field.h"
#include "Board/tooltips.h"
#include "Board/type.h"
#include "Game/bubbles.h"
#include "Services/services.h"
#include "Services/xmllocale.h"
#include "Sprites/sprite.h"
#include "game_harness.h"
#include "platform/fx_format.h"
#include "quenlor_cegui.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_d3d9renderwindow.h"
#include "quenlor_random.h"
#include "quenlor_texturemanager.h"

namespace {

class GameFrame : public testsupport::GameHarness {
 protected:
  void BootToPlay() {
    ASSERT_NO_FATAL_FAILURE(GameHarness::BootToPlay());
    ASSERT_TRUE(RunUntil([&] { return game->getBoard()->isIdle(); }));
  }
  size_t QueuedTexts() const { return guiSystem.renderer->GetQueuedTextCount(); }
  // The level opens with the possible-move tooltip: closed and faded, so the board has its turn.
  void CloseOpeningTooltip() {
    CItemTooltips& tooltips = CItemTooltips::getSingleton();
    if (RunUntil([&] { return tooltips.isShowing(); }, 100)) tooltips.closeCurrent();
    ASSERT_TRUE(RunUntil([&] { return tooltips.getClosing().empty(); }, 100));
    ASSERT_EQ(tooltips.getCurrent(), nullptr);
  }
  // The board's items as ordinary ones of one layer, so only what a test places is offered.
  void PlainBoard() {
    for (CGameCell* cell : game->getBoard()->getCells()) {
      if (!cell->getItem()) continue;
      if (CItemTypeRegistry::isBonusType(cell->getItem()->getType())) cell->setNewItem(1, true);
      cell->getItem()->setLayers(1);
    }
  }
};

// A node that reads the device's fog colour when it is updated.
class FogProbe : public Quenlor::CNode {
 public:
  explicit FogProbe(std::vector<uint32_t>* seen) : CNode("probe", Quenlor::CMatrix(true)), seen(seen) {}
  void Update() override {
    uint32_t value = 0;
    Quenlor::CD3D9RenderSystem::Instance().GetDevice()->GetRenderState(plat::fx::RS_FOGCOLOR, value);
    seen->push_back(value);
  }
  std::vector<uint32_t>* seen;
};

struct Listener : IStateChangeListener {
  void onStateChanged() override { states.push_back(game->getState()); }
  CGame* game = nullptr;
  std::vector<int> states;
};

TEST_F(GameFrame, MapBeforeTheFirstLevelAndThePreparationDrawTheirTexts) {
  CXMLLocale texts("<root><item id=\"30\" value=\"Click to go on\"/>"
                   "<item id=\"57\" value=\"Choose one of the gifts of the sea before the level starts\"/></root>");
  CXMLLocale* before = CXMLLocale::getSingleton();
  CXMLLocale::setSingleton(&texts);
  ASSERT_NO_FATAL_FAILURE(BootToMenu());
  Post(GE_NEW_GAME);
  ASSERT_TRUE(RunUntilState(GS_LEVEL_COMICS));
  ClickComics();
  ASSERT_TRUE(RunUntilState(GS_MAP));
  // Level 0: the map shows no trail yet and asks for the click, one text a frame.
  guiSystem.renderer->ClearQueuedTexts();
  Step();
  ASSERT_EQ(QueuedTexts(), 1u);
  const Quenlor::CCEGUIGeometryBuffer* text = guiSystem.renderer->GetQueuedText(0);
  EXPECT_GT(text->getVertexCount(), 0u);
  EXPECT_FLOAT_EQ(text->GetTranslation().d_y, 525.0f);
  Step();
  EXPECT_EQ(QueuedTexts(), 2u);

  ClickMap();
  ASSERT_TRUE(RunUntilState(GS_PREPARATION));
  guiSystem.renderer->ClearQueuedTexts();
  Step();
  ASSERT_EQ(QueuedTexts(), 1u);
  text = guiSystem.renderer->GetQueuedText(0);
  EXPECT_GT(text->getVertexCount(), 0u);
  EXPECT_FLOAT_EQ(text->GetTranslation().d_x, 245.0f);
  EXPECT_FLOAT_EQ(text->GetTranslation().d_y, 348.0f);

  // Play draws neither.
  Post(GE_POWERUP_CHOSEN);
  ASSERT_TRUE(RunUntilState(GS_PLAY));
  guiSystem.renderer->ClearQueuedTexts();
  Step();
  EXPECT_EQ(QueuedTexts(), 0u);
  CXMLLocale::setSingleton(before);
}

TEST_F(GameFrame, BubblesRiseInTheMenuOnePerSecond) {
  ASSERT_NO_FATAL_FAILURE(BootToMenu());
  CBubbleEmitter* bubbles = game->getBubbles();
  ASSERT_NE(bubbles, nullptr);
  const size_t start = bubbles->getBubbles().size();
  for (int i = 0; i < 60; ++i) Step();  // three seconds at 50 ms
  const size_t grown = bubbles->getBubbles().size() - start;
  EXPECT_GE(grown, 2u);
  EXPECT_LE(grown, 4u);
  // Each rises and fades in.
  for (const CBubbleEmitter::BUBBLE& bubble : bubbles->getBubbles()) {
    EXPECT_GT(bubble.sprite->getAlpha(), 0.0f);
    EXPECT_GE(bubble.velocity.y, 1.0f);
    EXPECT_LE(bubble.velocity.y, 3.0f);
  }
}

TEST(BubbleEmitter, SpawnsByRateMovesFadesAndExpires) {
  Quenlor::SeedRandom(7);
  // The draws a bubble makes: its picture, x, y, then its speed.
  const int image = Quenlor::Random() % 3;
  const float r1 = static_cast<float>(Quenlor::rand01());
  const float r2 = static_cast<float>(Quenlor::rand01());
  const float r3 = static_cast<float>(Quenlor::rand01());
  Quenlor::SeedRandom(7);

  CBubbleEmitter emitter;
  emitter.update(0.6f);
  EXPECT_TRUE(emitter.getBubbles().empty());
  EXPECT_FLOAT_EQ(emitter.getRemainder(), 0.6f);
  emitter.update(0.5f);  // 1.1: one bubble, 0.1 left
  ASSERT_EQ(emitter.getBubbles().size(), 1u);
  EXPECT_NEAR(emitter.getRemainder(), 0.1f, 1e-5f);
  const CBubbleEmitter::BUBBLE& bubble = emitter.getBubbles().front();
  EXPECT_EQ(bubble.sprite->getTextureName(), CBubbleEmitter::IMAGES[image]);
  EXPECT_FLOAT_EQ(bubble.velocity.y, (r3 * 10.0f + 5.0f) / 5.0f);
  EXPECT_FLOAT_EQ(bubble.life, 40.0f - 0.5f);
  // It moved for the frame it was made in, and faded in as much.
  EXPECT_NEAR(bubble.sprite->getAlpha(), 0.5f, 1e-6f);
  EXPECT_NEAR(bubble.sprite->getPosition().x, r1 * -800.0f + 400.0f, 1e-3f);
  EXPECT_NEAR(bubble.sprite->getPosition().y, r2 * -500.0f + 300.0f + bubble.velocity.y * 0.5f * 30.0f, 1e-3f);
  emitter.update(1.0f);
  EXPECT_FLOAT_EQ(emitter.getBubbles().front().sprite->getAlpha(), 1.0f);  // clamped

  // A long frame makes its whole share at once; after forty seconds every bubble is gone.
  emitter.update(3.95f);
  EXPECT_EQ(emitter.getBubbles().size(), 6u);
  emitter.update(0.0f);
  for (int i = 0; i < 40; ++i) emitter.update(1.0f);
  // Those born in the last 39 frames; the one born 40 frames ago has just run out.
  EXPECT_EQ(emitter.getBubbles().size(), 39u);
  for (const CBubbleEmitter::BUBBLE& b : emitter.getBubbles()) EXPECT_GT(b.life, 0.0f);
}

TEST_F(GameFrame, MenuWalksTheSceneRootWithFogColourOneThenRestoresIt) {
  ASSERT_NO_FATAL_FAILURE(BootToMenu());
  std::vector<uint32_t> seen;
  Quenlor::CNode root("root", Quenlor::CMatrix(true));
  root.AddChild(new FogProbe(&seen));
  Step();
  EXPECT_TRUE(seen.empty());  // no root handed over yet
  game->setSceneRoot(&root);
  plat::IDevice* device = Quenlor::CD3D9RenderSystem::Instance().GetDevice();
  Step();
  EXPECT_EQ(seen, std::vector<uint32_t>{1u});
  uint32_t after = 0;
  device->GetRenderState(plat::fx::RS_FOGCOLOR, after);
  EXPECT_EQ(after, 0xFF0B7FF2u);  // the menu's own fog colour, set before the walk
  game->setSceneRoot(nullptr);
}

TEST_F(GameFrame, FirstSightTooltipsOfPlay) {
  ASSERT_NO_FATAL_FAILURE(BootToPlay());
  CItemTooltips& tooltips = CItemTooltips::getSingleton();
  CGameField& board = *game->getBoard();
  PlainBoard();
  ASSERT_NO_FATAL_FAILURE(CloseOpeningTooltip());
  Step();
  EXPECT_EQ(tooltips.getCurrent(), nullptr) << "a plain board offers nothing";

  // Bonus items in board order (a kind without a tooltip is passed over), then the double item.
  board.getCells()[9]->setNewItem(eVert, true);
  board.getCells()[2]->setNewItem(eHorz, true);
  board.getCells()[20]->getItem()->setLayers(2);
  log.Mark();
  Step();
  EXPECT_EQ(tooltips.getCurrent(), tooltips.getByType().at(eHorz));
  EXPECT_TRUE(log.Has(Quenlor::LOG_INFO, "Creating tooltip for type [" + std::to_string(eHorz) + "]"));
  tooltips.closeCurrent();
  Step();
  EXPECT_EQ(tooltips.getCurrent(), tooltips.getByType().at(TOOLTIP_DOUBLE_ITEM));

  // While a tooltip is open nothing more is offered.
  board.getCells()[5]->setNewItem(eTrunk, true);
  Step();
  EXPECT_EQ(tooltips.getCurrent(), tooltips.getByType().at(TOOLTIP_DOUBLE_ITEM));
  tooltips.closeCurrent();
  Step();
  EXPECT_EQ(tooltips.getCurrent(), tooltips.getByType().at(eTrunk));
}

TEST_F(GameFrame, RulesAndTheSequenceAreOfferedWhenNoItemTooltipIs) {
  ASSERT_NO_FATAL_FAILURE(BootToPlay());
  CItemTooltips& tooltips = CItemTooltips::getSingleton();
  PlainBoard();
  ASSERT_NO_FATAL_FAILURE(CloseOpeningTooltip());
  ASSERT_FALSE(tooltips.getSequence().empty());
  CItemTooltip* rule = tooltips.getByNumber().at(1);
  CItemTooltip* next = tooltips.getSequence().front();
  struct Case {
    const char* what;
    bool check;
    int pending;
    int powerups;
    int swaps;
    CItemTooltip* opened;
    int swapsAfter;
  } cases[] = {
      {"nothing asked", false, 0, 2, 0, nullptr, 0},
      {"check with the sequence done offers the power-up rule", true, 0, 2, 0, rule, 0},
      {"not while the sequence has more", true, 1, 2, 0, nullptr, 0},
      {"not on a level without power-ups", true, 0, 0, 0, nullptr, 0},
      {"two swaps are not enough", false, 1, 2, 2, nullptr, 2},
      {"the third swap with nothing pending opens nothing", false, 0, 2, 3, nullptr, 0},
      {"the third swap opens the next of the sequence", false, 1, 2, 3, next, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tooltips.closeCurrent();
    rule->closed = false;
    int pending = c.pending;
    for (CItemTooltip* tooltip : tooltips.getSequence()) tooltip->closed = pending-- <= 0;
    ASSERT_EQ(tooltips.getPendingCount(), c.pending);
    game->setTooltipCheck(c.check);
    game->getBoard()->getLevel().getPowerups() = c.powerups;
    game->setSuccessfulSwaps(c.swaps);
    Step();
    EXPECT_EQ(tooltips.getCurrent(), c.opened);
    EXPECT_EQ(game->getSuccessfulSwaps(), c.swapsAfter);
  }
  // Nothing is looked at while one is open: the check stays.
  ASSERT_TRUE(tooltips.isShowing());
  game->setTooltipCheck(true);
  game->setSuccessfulSwaps(2);
  game->getBoard()->getCells()[2]->getItem()->setLayers(2);
  Step();
  EXPECT_TRUE(game->isTooltipCheck());
  EXPECT_EQ(tooltips.getCurrent(), next);
}

TEST_F(GameFrame, EntryActionsOfTheMenuTheMapAndPlay) {
  StartGame();
  ASSERT_TRUE(RunUntilState(GS_LOADING));
  // The splash picture is dropped once the menu is built.
  ASSERT_TRUE(RunUntilState(GS_MENU));
  EXPECT_FALSE(Quenlor::CTextureManager::Instance().DeleteTexture("splash.jpg"));

  Post(GE_NEW_GAME);
  ASSERT_TRUE(RunUntilState(GS_LEVEL_COMICS));
  ClickComics();
  ASSERT_TRUE(RunUntilState(GS_MAP));
  EXPECT_EQ(testsupport::GuiTestSystem::Context().getRootWindow(), nullptr);  // the map shows no window

  // Play takes the level's fog colour.
  ClickMap();
  ASSERT_TRUE(RunUntilState(GS_PREPARATION));
  plat::IDevice* device = Quenlor::CD3D9RenderSystem::Instance().GetDevice();
  device->SetRenderState(plat::fx::RS_FOGCOLOR, 0x11223344u);
  Post(GE_POWERUP_CHOSEN);
  ASSERT_TRUE(RunUntilState(GS_PLAY));
  uint32_t fog = 0;
  device->GetRenderState(plat::fx::RS_FOGCOLOR, fog);
  EXPECT_EQ(fog, 0xFF0B7FF2u);
}

TEST_F(GameFrame, StateMusicWaitsWhileTheWindowIsInactive) {
  Quenlor::CD3D9RenderWindow* window = engine.CreateWindow();
  ASSERT_NO_FATAL_FAILURE(BootToMenu());
  ASSERT_NE(window, nullptr);
  auto activate = [&](bool active) {
    plat::WindowEvent event;
    event.type = plat::WindowEventType::Activate;
    event.active = active;
    engine.Post(event);
    engine.graphics().PumpEvents();
  };
  auto played = [](const std::vector<std::string>& sounds, const char* name) {
    return std::find(sounds.begin(), sounds.end(), name) != sounds.end();
  };
  activate(false);
  TakeSounds();
  game->setState(GS_MAP, 1.0f);
  ASSERT_TRUE(RunUntilState(GS_MAP));
  EXPECT_FALSE(played(TakeSounds(), "ocean_map.ogg"));
  activate(true);
  game->setState(GS_MENU, 1.0f);
  ASSERT_TRUE(RunUntilState(GS_MENU));
  game->setState(GS_MAP, 1.0f);
  ASSERT_TRUE(RunUntilState(GS_MAP));
  EXPECT_TRUE(played(TakeSounds(), "ocean_map.ogg"));
}

TEST_F(GameFrame, ChangeListenerHearsEveryAppliedChange) {
  StartGame();
  Listener listener;
  listener.game = game.get();
  game->setChangeListener(&listener);
  ASSERT_TRUE(RunUntilState(GS_MENU));
  EXPECT_EQ(listener.states, (std::vector<int>{GS_LOADING, GS_MENU}));
  game->setChangeListener(nullptr);
}

TEST_F(GameFrame, ItemAnimationsAreReleasedWithTheController) {
  StartGame();
  ASSERT_NE(CAnimationManager::getAniData(1, eNormal), nullptr);
  game.reset();
  EXPECT_EQ(CAnimationManager::getAniData(1, eNormal), nullptr);
}

}  // namespace
