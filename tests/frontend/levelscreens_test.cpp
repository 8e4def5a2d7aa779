// The screens around a level: the power-up choice before it, the shower of items after a won
// level, and the rules window's live swap demonstration, on the board's test data set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Board/item.h"
#include "Business/settings.h"
#include "Gui/afterwin.h"
#include "Gui/dialogmanager.h"
#include "Gui/digitcounter.h"
#include "Gui/gui.h"
#include "Gui/hints.h"
#include "Gui/messagebox.h"
#include "Gui/mainmenuwindow.h"
#include "Gui/powerupdialog.h"
#include "Gui/ruleswindow.h"
#include "Gui/settingswindow.h"
#include "Gui/topscoreswindow.h"
#include "Services/services.h"
#include "Sprites/sprite.h"
#include "Sprites/spritevb.h"
#include "board_data.h"
#include "game_harness.h"
#include "level_notation.h"
#include "quenlor_cegui.h"

namespace {

using Quenlor::CVector3;

class LevelScreens : public testsupport::GameHarness {
 protected:
  void WriteDataSet() override {
    GameHarness::WriteDataSet();
    // The pictures of the power-up dialog and the rules window as small placeholders.
    for (const char* name : {"kayuta.jpg", "ramka&backgr.dds", "bonuses-boxes.dds", "check-box.dds", "check_check.dds",
                             "ray_0000.dds", "pearl_0000.dds", "cara_0000.dds", "turtle_stay_0000.dds",
                             "seaurchin_0000.dds", "Rules.dds", "Credits.dds", "demo_frame.png", "powerup_hint.png", "after_win.jpg", "sundyk-panel.dds",
                             "skarb_001.dds"})
      WritePng(name, 8, 8, 0xFF808080u);
    WritePng("numbers-chest.png", 10, 100, 0xFFFFFFFFu);  // ten digits of 10 x 10
    for (const char* list : {"ray.ifl", "pearl.ifl", "cara.ifl", "turtle_stay.ifl", "seaurchin.ifl", "trunk.ifl",
                             "crab_move.ifl", "coin_horse.ifl"})
      Write(list, "#10 demo_frame.png demo_frame.png");
  }
  void TearDown() override {
    rules.reset();
    if (dialog && CEGUI::System::getSingletonPtr())
      CEGUI::System::getSingleton().getDefaultGUIContext().setRootWindow(nullptr);
    dialog.reset();
    GameHarness::TearDown();
  }

  CPowerupChooseDialog& Dialog() {
    if (!dialog) dialog = std::make_unique<CPowerupChooseDialog>();
    return *dialog;
  }
  // The mouse at a world point, one frame of the dialog, then the click.
  bool ClickAt(const CVector3& point) {
    CGameServices::getSingleton().cursorPosition = point;
    Frame();
    Dialog().render();
    return Dialog().handleClick();
  }
  std::vector<int> Ticked() {
    std::vector<int> kinds;
    for (CPowerupChooseDialog::CItem* item : Dialog().getItems())
      if (item->isSelected()) kinds.push_back(item->getKind());
    return kinds;
  }
  std::vector<int> DrainCodes() {
    std::vector<int> codes;
    CGameServices& services = CGameServices::getSingleton();
    GAME_EVENT record;
    while (services.peekEvent(record)) {
      services.popEvent();
      codes.push_back(record.code);
    }
    return codes;
  }

  // The sprite-sheet quads the last frame queued: what the board's items drew.
  uint32_t QueuedSheetVertices() const {
    uint32_t vertices = 0;
    for (const auto& entry : renderLog->Entries())
      if (entry.kind == testsupport::RenderLogEntry::SHEET) vertices += entry.vertices;
    return vertices;
  }

  std::unique_ptr<CPowerupChooseDialog> dialog;
  std::unique_ptr<CRulesWindow> rules;
};

TEST_F(LevelScreens, PowerupBoxesStandInTheirOrderAndTheFirstIsTicked) {
  const int kinds[] = {3, 1, 4, 2, 0};
  ASSERT_EQ(Dialog().getItems().size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    CPowerupChooseDialog::CItem* item = Dialog().getItems()[i];
    EXPECT_EQ(item->getKind(), kinds[i]);
    EXPECT_EQ(Dialog().getItemByKind(kinds[i]), item);
    EXPECT_EQ(item->getPosition(), CVector3(-230.0f + 115.0f * static_cast<float>(i), 60, 0));
    EXPECT_EQ(item->isAvailable(), i < 3);
  }
  EXPECT_EQ(Ticked(), std::vector<int>{3});
  EXPECT_EQ(Dialog().getItemByKind(1)->getHintText(), 43);
  EXPECT_EQ(Dialog().getItemByKind(0)->getHintText(), 47);
  EXPECT_EQ(Dialog().getFirstKind(), 3);
  ASSERT_NE(Dialog().getOkButton(), nullptr);
  EXPECT_EQ(Quenlor::FromGuiString(Dialog().getOkButton()->getText()), "OK");
  EXPECT_EQ(Dialog().getOkButton()->getPosition(), CEGUI::UVector2(CEGUI::UDim(0, 422), CEGUI::UDim(0, 352)));
}

// Inside 32 units of the creature or 16 of the check box (70 below it); the edges are outside.
TEST_F(LevelScreens, PowerupHoverRadii) {
  const CVector3 pearl(-115, 60, 0);
  const CVector3 box(-115, -10, 0);
  struct Case {
    CVector3 point;
    bool hovered;
  };
  const Case cases[] = {
      {pearl, true},
      {pearl + CVector3(31.9f, 0, 0), true},
      {pearl + CVector3(32, 0, 0), false},
      {pearl + CVector3(22, 22, 0), true},
      {pearl + CVector3(23, 23, 0), false},
      {box + CVector3(0, -15.9f, 0), true},
      {box + CVector3(0, -16, 0), false},
      {box + CVector3(11, -11, 0), true},
      {box + CVector3(12, -12, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
    CGameServices::getSingleton().cursorPosition = c.point;
    Dialog().render();
    EXPECT_EQ(Dialog().getItemByKind(1)->isHovered(), c.hovered);
    for (int kind : {0, 2, 3, 4}) EXPECT_FALSE(Dialog().getItemByKind(kind)->isHovered());
  }
}

TEST_F(LevelScreens, PowerupClicksTickOnlyAvailableBoxesAndAlwaysClick) {
  TakeSounds();
  // Turtle and urchin are not available with 3.
  EXPECT_FALSE(ClickAt(CVector3(115, 60, 0)));
  EXPECT_FALSE(ClickAt(CVector3(230, 60, 0)));
  EXPECT_FALSE(ClickAt(CVector3(400, 300, 0)));
  EXPECT_EQ(Ticked(), std::vector<int>{3});
  EXPECT_TRUE(ClickAt(CVector3(0, -10, 0)));  // cara's check box
  EXPECT_EQ(Ticked(), std::vector<int>{4});
  EXPECT_EQ(TakeSounds(), std::vector<std::string>(4, "Click.ogg"));
  // The hint of a box: shown under the mouse while available, by itself while ticked.
  EXPECT_TRUE(Dialog().getItemByKind(4)->isHintForced());
  EXPECT_FALSE(Dialog().getItemByKind(3)->isHintForced());
  EXPECT_TRUE(Dialog().getItemByKind(3)->isHintEnabled());
  EXPECT_FALSE(Dialog().getItemByKind(2)->isHintEnabled());
}

TEST_F(LevelScreens, PowerupHintsLiveInGroupZeroAndTheTickedOneShowsByItself) {
  CHintManager& hints = CHintManager::getSingleton();
  const size_t before = hints.getGroupItems(0).size();
  Dialog();
  EXPECT_EQ(hints.getGroupItems(0).size(), before + 5);
  CHintManager::CItemRoundArea* pearl = Dialog().getItemByKind(1)->getHintArea();
  EXPECT_EQ(pearl->getAnchor(), CVector3(-115, 60, 0));
  EXPECT_EQ(pearl->getCallback(), Dialog().getItemByKind(1));
  EXPECT_EQ(pearl->getPicture()->getTextureName(), "powerup_hint.png");

  CGameServices::getSingleton().cursorPosition = CVector3(400, 300, 0);
  hints.selectGroup(0);
  EXPECT_EQ(Dialog().getItemByKind(3)->getHintArea()->getAlpha(), 1.0f);  // the ticked ray
  EXPECT_EQ(pearl->getAlpha(), 0.0f);
  hints.selectGroup(-1);
  dialog.reset();
  EXPECT_EQ(hints.getGroupItems(0).size(), before);
}

TEST_F(LevelScreens, PowerupOkGivesTheFirstTickedKindAndPostsTheChoice) {
  CGameServices& services = CGameServices::getSingleton();
  DrainCodes();
  // Without a click the ray stays.
  Dialog().onOk(CEGUI::EventArgs());
  EXPECT_EQ(services.selectedPowerup, 3);
  EXPECT_EQ(DrainCodes(), std::vector<int>{GE_POWERUP_CHOSEN});

  // The pearl ticked and kept while still offered.
  ASSERT_TRUE(ClickAt(CVector3(-115, 60, 0)));
  Dialog().setAvailableCount(2);
  EXPECT_EQ(Ticked(), std::vector<int>{1});
  // Fewer available: a level gets only what it offers, so the tick goes to the ray.
  Dialog().setAvailableCount(1);
  EXPECT_FALSE(Dialog().getItemByKind(1)->isAvailable());
  EXPECT_EQ(Ticked(), std::vector<int>{3});
  EXPECT_EQ(Dialog().getFirstKind(), 3);
  // Through the OK button on the GUI.
  CEGUI::System::getSingleton().getDefaultGUIContext().setRootWindow(Dialog().getRootWindow());
  guiSystem.Frame();
  TakeSounds();
  guiSystem.Click(422 + 50, 352 + 12);
  EXPECT_EQ(services.selectedPowerup, 3);
  EXPECT_EQ(DrainCodes(), std::vector<int>{GE_POWERUP_CHOSEN});
  EXPECT_EQ(TakeSounds(), std::vector<std::string>{"Click.ogg"});
  // No box offered: nothing is shown, and the last choice waits for a level that offers it.
  Dialog().setAvailableCount(3);
  ASSERT_TRUE(ClickAt(CVector3(-115, 60, 0)));
  Dialog().setAvailableCount(0);
  Dialog().setAvailableCount(3);
  EXPECT_EQ(Ticked(), std::vector<int>{1});
}

// The mouse moved onto a box and clicked in one frame, with no drawing between: the box clicked
// is ticked, not the one the last frame saw under the mouse.
TEST_F(LevelScreens, PowerupClickInTheMovesFrameTicksTheBoxClicked) {
  CGameServices& services = CGameServices::getSingleton();
  services.cursorPosition = Dialog().getItemByKind(4)->getPosition();  // resting on the cara
  Frame();
  Dialog().render();
  ASSERT_TRUE(Dialog().getItemByKind(4)->isHovered());
  services.cursorPosition = Dialog().getItemByKind(1)->getCheckBoxPosition();  // the pearl's check box
  EXPECT_TRUE(Dialog().handleClick());
  EXPECT_EQ(Ticked(), std::vector<int>{1});
  services.cursorPosition = CVector3(115, 60, 0);  // the turtle, not offered
  EXPECT_FALSE(Dialog().handleClick());
  EXPECT_EQ(Ticked(), std::vector<int>{1});
}

TEST_F(LevelScreens, PowerupDrawsCreaturesOfAvailableBoxesAndTheTick) {
  Frame();
  Dialog().render();
  std::vector<std::string> names;
  for (const auto& entry : renderLog->Entries()) names.push_back(entry.name);
  auto count = [&](const std::string& name) { return std::count(names.begin(), names.end(), name); };
  EXPECT_EQ(count("kayuta.jpg"), 1);
  EXPECT_EQ(count("ramka&backgr.dds"), 1);
  EXPECT_EQ(count("bonuses-boxes.dds"), 5);
  EXPECT_EQ(count("check-box.dds"), 5);
  EXPECT_EQ(count("check_check.dds"), 1);
  // The ticked ray plays its animation; pearl and cara stand still; turtle and urchin are empty.
  EXPECT_EQ(count("ray_0000.dds"), 0);
  EXPECT_EQ(count("pearl_0000.dds"), 1);
  EXPECT_EQ(count("cara_0000.dds"), 1);
  EXPECT_EQ(count("turtle_stay_0000.dds") + count("seaurchin_0000.dds"), 0);
}

TEST_F(LevelScreens, ControllerPreparationWithThreePowerupsTakesThePearl) {
  StartGame();
  testsupport::LevelNumbers numbers;
  numbers.powerups = 3;
  std::string grid;
  for (int row = 0; row < 8; ++row) grid += ". . . . . . . .\n";
  WriteLevel("level0.xml", grid, "0102030405", numbers);
  ASSERT_TRUE(RunUntilState(GS_MENU));
  ASSERT_NO_FATAL_FAILURE(NewGameToPreparation());
  CPowerupChooseDialog& choice = game->getPowerupDialog();
  EXPECT_EQ(choice.getAvailableCount(), 3);
  CGameServices::getSingleton().cursorPosition = choice.getItemByKind(1)->getPosition();
  Step();  // the dialog's frame sees the mouse over the pearl
  ASSERT_TRUE(choice.handleClick());
  choice.onOk(CEGUI::EventArgs());
  EXPECT_EQ(CGameServices::getSingleton().selectedPowerup, 1);
  EXPECT_EQ(CGameServices::getSingleton().eventQueue.back().code, GE_POWERUP_CHOSEN);
  ASSERT_TRUE(RunUntilState(GS_PLAY));
  EXPECT_EQ(CGameServices::getSingleton().selectedPowerup, 1);
}

// The level's preparation, reached from the map and again after a lost level: with a choice to
// make the chooser draws in its frames; a level without power-ups, or with the one the player
// has seen, passes through it to play and draws nothing of it, not even under the fade.
TEST_F(LevelScreens, APreparationWithoutAChoiceDrawsNoChooser) {
  struct Row {
    const char* what;
    int powerups;
    bool seen;
    bool drawn;
  } rows[] = {{"three power-ups", 3, false, true}, {"none", 0, false, false}, {"one, seen", 1, true, false}};
  StartGame();
  ASSERT_TRUE(RunUntilState(GS_MENU));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testsupport::LevelNumbers numbers;
    numbers.powerups = row.powerups;
    std::string grid;
    for (int r = 0; r < 8; ++r) grid += ". . . . . . . .\n";
    WriteLevel("level0.xml", grid, "0102030405", numbers);
    if (game->getState() != GS_MENU) {
      game->setState(GS_MENU, 1.0f);
      ASSERT_TRUE(RunUntilState(GS_MENU));
    }
    Post(GE_NEW_GAME);
    ASSERT_TRUE(RunUntilState(GS_LEVEL_COMICS));
    ClickComics();
    ASSERT_TRUE(RunUntilState(GS_MAP));
    Profile()->setPowerupShowed(row.seen ? 1 : 0);
    ClickMap();
    // The frames of the preparation, from the map and again after a loss.
    int frames = 0, drawnIn = 0;
    auto throughPreparation = [&] {
      guiSystem.renderer->ClearQueuedTexts();
      return RunUntil([&] {
        if (game->getState() == GS_PREPARATION) {
          ++frames;
          bool chooser = guiSystem.renderer->GetQueuedTextCount() > 0;
          for (const testsupport::RenderLogEntry& entry : renderLog->Entries())
            chooser = chooser || entry.name == "kayuta.jpg" || entry.name == "bonuses-boxes.dds";
          drawnIn += chooser;
          if (row.drawn && !game->isChangeRequested()) Post(GE_POWERUP_CHOSEN);
        }
        guiSystem.renderer->ClearQueuedTexts();
        return game->getState() == GS_PLAY && !game->isChangeRequested();
      });
    };
    ASSERT_TRUE(throughPreparation());
    game->setState(GS_LOST, 1.0f);
    ASSERT_TRUE(throughPreparation());
    EXPECT_GT(frames, 0);
    if (row.drawn)
      EXPECT_EQ(drawnIn, frames);
    else
      EXPECT_EQ(drawnIn, 0) << "of " << frames << " frames";
  }
}

// A rectangle of the screen in pixels.
struct ScreenRect {
  float x0, y0, x1, y1;
  bool Overlaps(const ScreenRect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

std::ostream& operator<<(std::ostream& out, const ScreenRect& r) {
  return out << "(" << r.x0 << ", " << r.y0 << ") to (" << r.x1 << ", " << r.y1 << ")";
}

// The frames the demo's after-win picture draws ("box" lines of its layout): the table of
// results, which holds the labels and the counters' rows.
std::vector<ScreenRect> AfterWinBoxes() {
  std::istringstream lines(testsupport::ReadWhole(std::string(QUENLOR_DEMO_SOURCE) + "/art/layouts/after_win.layout"));
  std::vector<ScreenRect> boxes;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string verb;
    ScreenRect r{};
    if ((words >> verb) && verb == "box" && (words >> r.x0 >> r.y0 >> r.x1 >> r.y1)) boxes.push_back(r);
  }
  return boxes;
}

// The size of a dialog picture of the demo as its recipe in "art/dialogs.txt" makes it.
bool RecipeSize(const std::string& picture, float& width, float& height) {
  std::istringstream lines(testsupport::ReadWhole(std::string(QUENLOR_DEMO_SOURCE) + "/art/dialogs.txt"));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string name, size;
    if ((words >> name >> size) && name == picture && size.find('x') != std::string::npos) {
      width = std::stof(size.substr(0, size.find('x')));
      height = std::stof(size.substr(size.find('x') + 1));
      return true;
    }
  }
  return false;
}

// A won level whose save fails: the notice over the after-win screen, its picture, text and Ok,
// stands clear of the table of results, its labels and the five counters' digits, and on the
// screen.
TEST_F(LevelScreens, TheSaveNoticeOverTheAfterWinScreenLeavesTheTableOfResultsClear) {
  struct DiskFull : CStoreFileOps {
    FILE* create(const std::string&) override {
      errno = ENOSPC;
      return nullptr;
    }
  } diskFull;
  ASSERT_NO_FATAL_FAILURE(BootToPlay());
  CSettingsManager& store = *CSettingsManager::getSingleton();
  store.setFileOps(&diskFull);
  Post(GE_CHEST_OPENED);
  ASSERT_TRUE(RunUntilState(GS_WON, 200));
  CMessageBox* box = game->getMenu().getSaveBox();
  ASSERT_TRUE(RunUntil([&] { return CDialogManager::getSingleton().getCurrent() == box; }, 100));
  store.setFileOps(nullptr);

  std::vector<ScreenRect> notice;
  ASSERT_NE(box->getBackground(), nullptr);
  float width = 0.0f, height = 0.0f;
  ASSERT_TRUE(RecipeSize(box->getBackground()->getTextureName(), width, height));
  const CVector3& corner = box->getBackground()->getPosition();
  EXPECT_EQ(box->getBackground()->getAnchor(), 0);
  notice.push_back({corner.x + 400.0f, 300.0f - corner.y, corner.x + 400.0f + width, 300.0f - corner.y + height});
  for (const CEGUI::Window* widget : {box->getTextWindow(), box->getOkButton()}) {
    const CEGUI::Rectf r = widget->getUnclippedOuterRect().get();
    notice.push_back({r.left(), r.top(), r.right(), r.bottom()});
  }
  // What the notice must leave clear: the layout's frames, and each digit of the counters, drawn
  // about its wheel's point, with a margin of half a digit's height and more.
  std::vector<std::pair<std::string, ScreenRect>> figures;
  const std::vector<ScreenRect> boxes = AfterWinBoxes();
  ASSERT_FALSE(boxes.empty());
  for (const ScreenRect& frame : boxes) figures.emplace_back("the layout's frame", frame);
  for (int i = 0; i < 5; ++i) {
    const CDigitCounter* counter = game->getAfterWinDialog().getCounter(i);
    for (int k = 0; k < counter->getDigitCount(); ++k) {
      const CVector3& p = counter->getWheelPosition(static_cast<size_t>(k));
      const float x = p.x + 400.0f, y = 300.0f - p.y;
      figures.emplace_back("counter " + std::to_string(i), ScreenRect{x - 16.0f, y - 16.0f, x + 16.0f, y + 16.0f});
    }
  }
  for (const ScreenRect& part : notice) {
    EXPECT_TRUE(part.x0 >= 0.0f && part.y0 >= 0.0f && part.x1 <= 800.0f && part.y1 <= 600.0f) << part;
    for (const auto& [what, figure] : figures)
      EXPECT_FALSE(part.Overlaps(figure)) << part << " covers " << what << " " << figure;
  }
}

class RulesDemo : public LevelScreens {
 protected:
  void Open() {
    if (!rules) {
      rules = std::make_unique<CRulesWindow>();
      rules->create();
    }
    rules->show();
  }
  void RenderFrame() {
    Frame();
    rules->render();
  }
  const CVector3 first{-242, 125, 0};
  const CVector3 second{-189, 125, 0};
};

TEST_F(RulesDemo, FirstFrameSwapsAndTheItemsAreBackBeforeTheNextSwap) {
  Open();
  EXPECT_EQ(rules->getItemA(), nullptr);
  RenderFrame();
  ASSERT_NE(rules->getItemA(), nullptr);
  EXPECT_EQ(rules->getItemA()->getType(), 2);
  EXPECT_EQ(rules->getItemB()->getType(), 1);
  EXPECT_EQ(rules->getItemA()->getAnimator().getState(), eMoving);
  EXPECT_EQ(rules->getPositionA(), second);
  EXPECT_EQ(rules->getPositionB(), first);
  EXPECT_TRUE(rules->isSwapping());
  ASSERT_EQ(rules->getSprites().size(), 3u);
  EXPECT_EQ(rules->getSprites()[1]->getTextureName(), "crab_move.ifl");
  EXPECT_EQ(rules->getSprites()[2]->getPosition(), CVector3(219, -116, 0));

  // 53 units at 100 units a second there, as much back: well within five seconds.
  int frames = 1;
  while (rules->isSwapping() && frames < 40) {
    RenderFrame();
    ++frames;
  }
  EXPECT_FALSE(rules->isSwapping());
  EXPECT_EQ(rules->getPositionA(), first);
  EXPECT_EQ(rules->getPositionB(), second);
  for (; frames < 99; ++frames) RenderFrame();  // 50 ms frames: 4.95 s
  EXPECT_FALSE(rules->isSwapping());
  EXPECT_EQ(rules->getItemA()->getAnimator().getState(), eNormal);
  EXPECT_EQ(rules->getItemB()->getAnimator().getState(), eNormal);
  RenderFrame();
  RenderFrame();
  EXPECT_TRUE(rules->isSwapping());
  EXPECT_EQ(rules->getPositionA(), second);
}

// With no board behind the menu, the window itself empties the sheets its two items draw into
// and queues them: two quads every frame, never more.
TEST_F(RulesDemo, TheTwoItemsAreQueuedEveryFrameAndNoQuadIsLeftOver) {
  Open();
  for (int frame = 0; frame < 60; ++frame) {
    RenderFrame();
    ASSERT_EQ(QueuedSheetVertices(), 8u) << "frame " << frame;
  }
}

TEST_F(RulesDemo, OnlyTheFirstMoveReportSwapsBackAndTheDemoOutlivesClosing) {
  Open();
  RenderFrame();
  rules->onAnimationEvent("normal");
  EXPECT_TRUE(rules->isSwapping());
  rules->onAnimationEvent("move");
  EXPECT_FALSE(rules->isSwapping());
  EXPECT_EQ(rules->getPositionA(), first);
  rules->onAnimationEvent("move");
  EXPECT_EQ(rules->getPositionA(), first);

  CGameItem* item = rules->getItemA();
  const float remaining = rules->getTimer().remaining;
  CDialogManager::getSingleton().closeAll();
  Open();
  EXPECT_EQ(rules->getItemA(), item);
  EXPECT_FLOAT_EQ(rules->getTimer().remaining, remaining);
  RenderFrame();
  EXPECT_EQ(rules->getItemA(), item);
  EXPECT_EQ(rules->getPositionA(), first);  // no new swap: the cycle goes on
}

class Shower : public testsupport::BoardFixture {
 protected:
  struct Listener : IAnimationCallback {
    void onAnimationEvent(const std::string& name) override { heard.push_back(name); }
    std::vector<std::string> heard;
  };
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
      Frame();
      generator.update();
    }
  }
  // What the frame drew into one sheet of the data set.
  static uint32_t Vertices(const char* sheet) {
    CSpriteVB* vb = CSpriteVBArray::getSingleton().get(sheet);
    return vb ? vb->getVertexCount() : 0;
  }
  Listener listener;
  CAfterWinDialog::CItemsGenerator generator{&listener};
};

// One item at most per frame, and only once more than 0.05 s went by since the last one.
TEST_F(Shower, DropsOneItemPerIntervalAndNeverMoreThanOnePerFrame) {
  struct Case {
    double stepMs;
    int count;
    int frames;
    size_t dropped;
  };
  const Case cases[] = {
      {100, 0, 10, 0}, {100, 140, 139, 139}, {100, 140, 140, 140}, {100, 140, 150, 140},
      {250, 5, 3, 3},  // longer frames are clamped to 100 ms
      {20, 10, 2, 0},  {20, 10, 3, 1},       {20, 10, 9, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stepMs) + " ms, " + std::to_string(c.count) + " items, " +
                 std::to_string(c.frames) + " frames");
    SetStep(c.stepMs);
    Frame();
    generator.start(c.count);
    Run(c.frames);
    EXPECT_EQ(generator.getRecords().size(), c.dropped);
    EXPECT_EQ(generator.getRemaining(), c.count - static_cast<int>(c.dropped));
  }
}

TEST_F(Shower, ItemsFallFromAboveTheScreenIntoTheChestAndStopBeingDrawn) {
  SetStep(100);
  Frame();
  generator.start(140);
  std::vector<float> xs;
  for (int i = 0; i < 140; ++i) {
    Run(1);
    ASSERT_EQ(generator.getRecords().size(), static_cast<size_t>(i + 1));
    const auto* record = generator.getRecords().back();
    EXPECT_EQ(record->listener, &listener);
    EXPECT_EQ(record->item->getListener(), record);
    EXPECT_EQ(record->item->getAnimator().getState(), eMoving);
    // Drawn where its path stands after one frame: at most 350 units a second for 0.1 s, twice.
    const CVector3 drawn = record->item->getAnimator().getSpritePosition();
    EXPECT_GE(drawn.x, -330.0f);
    EXPECT_LE(drawn.x, 8.0f);
    EXPECT_LE(drawn.y, 370.0f);
    EXPECT_GE(drawn.y, 320.0f - 70.0f);
    xs.push_back(drawn.x);
    EXPECT_GT(Vertices("move.map"), 0u);
  }
  std::sort(xs.begin(), xs.end());
  EXPECT_GT(std::unique(xs.begin(), xs.end()) - xs.begin(), 100);
  // 607 units at 300 or more a second: all down after 2.1 s more.
  Run(21);
  for (const auto* record : generator.getRecords()) {
    EXPECT_FALSE(record->active);
    EXPECT_EQ(record->listener, nullptr);
    // Still updated (back at rest), never drawn again.
    EXPECT_EQ(record->item->getAnimator().getState(), eNormal);
    EXPECT_EQ(record->item->getAnimator().getSpritePosition(), CVector3());
  }
  EXPECT_EQ(listener.heard, std::vector<std::string>(140, "move"));
  Run(1);
  EXPECT_EQ(Vertices("move.map") + Vertices("normal.map"), 0u);

  // A new shower forgets the old one.
  generator.start(3);
  EXPECT_TRUE(generator.getRecords().empty());
  Run(3);
  EXPECT_EQ(generator.getRecords().size(), 3u);
}

TEST_F(Shower, RecordForwardsOnlyTheFirstEvent) {
  Listener other;
  CAfterWinDialog::CItemsGenerator::CALLBACKITEM record(&other, nullptr);
  record.onAnimationEvent("move");
  record.onAnimationEvent("move");
  EXPECT_FALSE(record.active);
  EXPECT_EQ(other.heard, std::vector<std::string>{"move"});
  CAfterWinDialog::CItemsGenerator::CALLBACKITEM silent(nullptr, nullptr);
  silent.onAnimationEvent("move");
  EXPECT_FALSE(silent.active);
}

}  // namespace

namespace {

// The main menu's Options, HighScores and Rules on the whole front end.
class MenuScreens : public LevelScreens {
 protected:
  void TearDown() override {
    menu.reset();
    LevelScreens::TearDown();
  }
  void Start() {
    CProfileList* profiles = CSettingsManager::getSingleton()->getProfileList();
    profiles->setCurrentProfile(profiles->addProfile("anna"));
    profiles->getCurrentProfile()->setScore(1500);
    menu = std::make_unique<CGui>();
    menu->buildScreen();
    menu->init();
    menu->showMainMenu();
    RunDeferred();
  }
  // The deferred calls as the controller runs them.
  void RunDeferred() {
    CGameServices& services = CGameServices::getSingleton();
    GAME_EVENT record;
    while (services.peekEvent(record)) {
      services.popEvent();
      if (record.code == GE_DEFERRED_CALL) reinterpret_cast<IDeferredCall*>(record.argument)->run();
    }
  }
  void ClickBox(float x, float y, float w, float h) {
    guiSystem.Click(x + w / 2, y + h / 2);
    RunDeferred();
  }
  void ClickWindow(CEGUI::Window* window) {
    const CEGUI::Rectf rect = window->getUnclippedOuterRect().get();
    ClickBox(rect.d_min.d_x, rect.d_min.d_y, rect.getWidth(), rect.getHeight());
  }
  CBaseWindow* Current() { return CDialogManager::getSingleton().getCurrent(); }

  std::unique_ptr<CGui> menu;
};

TEST_F(MenuScreens, OptionsHighScoresRulesAndCredits) {
  Start();
  CSettingsManager::getSingleton()->getSettings().music = 25;
  ClickBox(272, 267, 237, 52);  // Options
  ASSERT_EQ(Current(), menu->getSettings());
  EXPECT_FLOAT_EQ(CGameServices::getSingleton().musicVolume, 0.5f);

  // Drag the music slider's thumb to the right.
  guiSystem.Frame();
  CEGUI::Window* thumb = menu->getSettings()->getMusicSlider()->getThumb();
  const CEGUI::Rectf rect = thumb->getUnclippedOuterRect().get();
  const auto x = static_cast<uint32_t>(rect.d_min.d_x + rect.getWidth() / 2);
  const auto y = static_cast<uint32_t>(rect.d_min.d_y + rect.getHeight() / 2);
  guiSystem.Handle(guiSystem.Mouse(Quenlor::MOUSE_MOVE, x, y));
  guiSystem.Handle(guiSystem.Mouse(Quenlor::MOUSE_LEFT_DOWN, x, y));
  guiSystem.Handle(guiSystem.Mouse(Quenlor::MOUSE_MOVE, x + 60, y));
  guiSystem.Handle(guiSystem.Mouse(Quenlor::MOUSE_LEFT_UP, x + 60, y));
  const int dragged = CSettingsManager::getSingleton()->getSettings().music;
  EXPECT_GT(dragged, 25);
  EXPECT_FLOAT_EQ(CGameServices::getSingleton().musicVolume, static_cast<float>(dragged) / 50.0f);
  guiSystem.Escape();
  RunDeferred();
  EXPECT_EQ(Current(), menu->getMainMenu());
  EXPECT_EQ(CSettingsManager::getSingleton()->getSettings().music, 25);
  EXPECT_FLOAT_EQ(CGameServices::getSingleton().musicVolume, 0.5f);

  ClickBox(272, 341, 237, 52);  // HighScores
  ASSERT_EQ(Current(), menu->getTopScores());
  CEGUI::MultiColumnList* list = menu->getTopScores()->getList();
  ASSERT_EQ(list->getRowCount(), 1u);
  EXPECT_EQ(list->getItemAtGridReference(CEGUI::MCLGridRef(0, 0))->getText(), "anna");
  EXPECT_EQ(list->getItemAtGridReference(CEGUI::MCLGridRef(0, 1))->getText(), "1500");
  guiSystem.Return();
  RunDeferred();

  ClickBox(272, 420, 237, 52);  // Rules
  CRulesWindow* rulesWindow = menu->getRules();
  ASSERT_EQ(Current(), rulesWindow);
  Frame();
  menu->renderMenuScene();
  ASSERT_NE(rulesWindow->getItemA(), nullptr);
  EXPECT_TRUE(rulesWindow->isSwapping());
  ClickWindow(rulesWindow->getCreditsButton());
  EXPECT_EQ(Current(), rulesWindow->getCredits());
  guiSystem.Escape();
  RunDeferred();
  EXPECT_EQ(Current(), rulesWindow);
}

}  // namespace

namespace {

class AfterWin : public LevelScreens {
 protected:
  // Digit wheels drawn in the last frame.
  size_t DrawnDigits() {
    size_t count = 0;
    for (const auto& entry : renderLog->Entries()) count += entry.name == "numbers-chest.png";
    return count;
  }
  static bool AllDown(CAfterWinDialog& screen) {
    const auto& records = screen.getGenerator().getRecords();
    return records.size() == 140 &&
           std::none_of(records.begin(), records.end(), [](const auto* record) { return record->active; });
  }
};

TEST_F(AfterWin, CountersRollOneAfterTheOtherToTheNewTotal) {
  CAfterWinDialog screen;
  SetStep(16.667);
  screen.show(1000, 300, 200, 120);
  int started[5] = {-1, -1, -1, -1, -1};
  int stopped[5] = {-1, -1, -1, -1, -1};
  for (int frame = 0; frame < 1000 && stopped[4] < 0; ++frame) {
    Frame();
    screen.render();
    for (int i = 0; i < 5; ++i) {
      CDigitCounter* counter = screen.getCounter(i);
      if (started[i] < 0 && counter->getValue() != 0) started[i] = frame;
      if (started[i] >= 0 && stopped[i] < 0 && !counter->isRolling()) stopped[i] = frame;
    }
  }
  for (int i = 0; i < 5; ++i) {
    ASSERT_GE(started[i], 0) << i;
    ASSERT_GE(stopped[i], started[i]) << i;
    if (i > 0) {
      EXPECT_GE(started[i], stopped[i - 1]) << i;
    }
  }
  const int values[5] = {300, 200, 120, 620, 1620};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(screen.getCounter(i)->getValue(), values[i]);
  // 300, 200, 120 and 620 show three wheels each, 1620 four, of seven.
  EXPECT_EQ(DrawnDigits(), 16u);
  // The treasure: 2.4 units per rise step and per 10,000 points.
  EXPECT_FLOAT_EQ(screen.getTreasureY(), -278.0f + 2.4f * 20 + 2.4f * 1620 / 10000);
  screen.setRise(70);
  Frame();
  screen.render();
  EXPECT_EQ(screen.getRise(), 50);
  EXPECT_FLOAT_EQ(screen.getTreasureY(), -278.0f + 2.4f * 50 + 2.4f * 1620 / 10000);
  EXPECT_FALSE(screen.setRiseScale(100, 0));
  EXPECT_TRUE(screen.setRiseScale(620, 500));
  Frame();
  screen.render();
  EXPECT_FLOAT_EQ(screen.getTreasureY(), -278.0f + 2.4f * 50 + 2.4f * 1000 / 500);

  // The next win starts from 0, with a new shower.
  ASSERT_FALSE(screen.getGenerator().getRecords().empty());
  screen.show(5, 1, 0, 0);
  EXPECT_TRUE(screen.getGenerator().getRecords().empty());
  EXPECT_EQ(screen.getCounter(4)->getValue(), 0);
  for (int frame = 0; frame < 100; ++frame) {
    Frame();
    screen.render();
  }
  EXPECT_EQ(screen.getCounter(0)->getValue(), 1);
  EXPECT_EQ(screen.getCounter(1)->getValue(), 0);
  EXPECT_EQ(screen.getCounter(4)->getValue(), 6);
}

// A pending amount goes on step by step, each step once the wheels stand, the rest at the end.
// With no board on the screen, the dialog itself empties the sheets its falling items draw
// into and queues them: one quad for each item still falling, every frame.
TEST_F(AfterWin, FallingItemsAreQueuedEveryFrameOneQuadEach) {
  CAfterWinDialog screen;
  SetStep(100);
  screen.show(0, 10, 0, 0);
  size_t most = 0;
  for (int frame = 0; frame < 60; ++frame) {
    Frame();
    screen.render();
    const auto& records = screen.getGenerator().getRecords();
    const size_t falling = static_cast<size_t>(
        std::count_if(records.begin(), records.end(), [](const auto* record) { return record->active; }));
    ASSERT_EQ(QueuedSheetVertices(), 4 * falling) << "frame " << frame;
    most = std::max(most, falling);
  }
  EXPECT_GT(most, 10u);
}

// A counter that adds nothing shows its units' 0 once its turn has come, not a blank.
TEST_F(AfterWin, ACounterOfNothingShowsOneZero) {
  CAfterWinDialog screen;
  SetStep(50);
  screen.show(0, 0, 0, 0);
  Frame();
  screen.render();
  EXPECT_EQ(DrawnDigits(), 5u);
}

TEST_F(AfterWin, CounterTakesItsPendingAmountStepByStep) {
  CDigitCounter counter("numbers-chest.png", 4, CVector3(0, 0, 0), 0xFFFFFFFFu, 11);
  SetStep(50);
  counter.addPending(25, 10);
  EXPECT_TRUE(counter.isRolling());
  std::vector<int> values;
  for (int frame = 0; frame < 200 && counter.isRolling(); ++frame) {
    Frame();
    counter.update(CVector3(), true);
    if (values.empty() || values.back() != counter.getValue()) values.push_back(counter.getValue());
  }
  EXPECT_EQ(values, (std::vector<int>{10, 20, 25}));
  EXPECT_FALSE(counter.isRolling());
  EXPECT_EQ(DrawnDigits(), 2u);
  counter.reset();
  EXPECT_EQ(counter.getValue(), 0);
  EXPECT_FALSE(counter.isRolling());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(counter.getWheel(i)->getPosition(), 0.0f);
  Frame();
  counter.update(CVector3(), true);
  EXPECT_EQ(DrawnDigits(), 0u);  // 0 hides every wheel
}

TEST_F(AfterWin, WonLevelEndsAtTheProfilesNewScoreWithEveryItemDown) {
  ASSERT_NO_FATAL_FAILURE(BootToPlay());
  ASSERT_LT(game->getPanel().getTimeFraction(), 1.0f);
  CGameServices::getSingleton().postEvent(GE_CHEST_OPENED);
  ASSERT_TRUE(RunUntilState(GS_WON, 200));
  SetStep(16.667);
  CAfterWinDialog& screen = game->getAfterWinDialog();
  ASSERT_TRUE(RunUntil([&] { return !screen.getCounter(4)->isRolling() && AllDown(screen); }));
  EXPECT_EQ(game->getState(), GS_WON);
  EXPECT_GT(Profile()->getScore(), 0);
  EXPECT_EQ(screen.getCounter(4)->getValue(), Profile()->getScore());
}

}  // namespace
