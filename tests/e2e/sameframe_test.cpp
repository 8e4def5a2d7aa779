// Clicks as a fast hand or a touch screen gives them: the pointer's move, the press and the
// release all in one frame, with no frame drawn between. On a tooltip's check box and close mark
// over the board (also after the menu and Continue), on the power-up choice's boxes, then the
// choice of a New Game's first level after a game whose power-up that level does not offer; two
// menu buttons in one fade; and on the board in the first frame it looks still after every move.
#include "Gui/dialogmanager.h"
#include "Gui/hints.h"
#include "Gui/mainmenuwindow.h"
#include "Gui/topscoreswindow.h"
#include "Gui/powerupdialog.h"
#include "Sprites/sprite.h"
#include "playthrough.h"

namespace e2e {
namespace {

// Display order of the choice: ray, pearl (mussel), cara, turtle, urchin.
constexpr int kRay = 3;
constexpr int kMussel = 1;
constexpr int kCara = 4;

class SameFrame : public Playthrough {
 protected:
  void NewRoute() {
    program->engine->root().RemoveFrameHandler(route.get());
    route = std::make_unique<e2e::Route>(*program->engine);
    program->engine->root().AddFrameHandler(route.get());
  }

  // Move, press and release in one frame: Route::click queues all three for the next pump.
  void ClickWorld(const Quenlor::CVector3& p) {
    route->click(static_cast<int>(std::lround(p.x + 400.0f)), static_cast<int>(std::lround(300.0f - p.y)));
  }
  void MoveWorld(const Quenlor::CVector3& p) {
    route->move(static_cast<int>(std::lround(p.x + 400.0f)), static_cast<int>(std::lround(300.0f - p.y)));
  }

  static std::vector<int> Ticked(const CPowerupChooseDialog& dialog) {
    std::vector<int> kinds;
    for (const CPowerupChooseDialog::CItem* item : dialog.getItems())
      if (item->isSelected()) kinds.push_back(item->getKind());
    return kinds;
  }

  CProfile* Player() const { return Game().getProfile("the test"); }

  // In play, a tooltip fully faded in over a board at rest.
  bool TooltipStandsOpen() {
    CItemTooltips& tooltips = CItemTooltips::getSingleton();
    return Settled(GS_PLAY) && tooltips.isShowing() && tooltips.getCurrent()->alpha >= 1.0f &&
           AtRest(Game().getBoard());
  }

  // The board as the player sees it, frame by frame: still when no item drawn on the screen has
  // moved since the last frame, nothing vanishes or plays over a cell, no destroyer or chest
  // effect runs, and no gap on the screen has an item drawn above it in its column (gravity
  // still to act). Items drawn above the screen's top edge are not seen.
  class StillWatch {
   public:
    bool looksStill(const CGameField& board) {
      std::map<const CGameCell*, Quenlor::CVector3> drawn;
      for (const CGameCell* cell : board.getCells())
        if (cell->getItem()) drawn[cell] = cell->getItem()->getAnimator().getSpritePosition();
      bool still = !m_drawn.empty();
      for (const auto& [cell, at] : drawn) {
        auto before = m_drawn.find(cell);
        if (OnScreen(at) && (before == m_drawn.end() || before->second != at)) still = false;
        if (cell->getItemToDelete() || cell->getCellAnimation()) still = false;
      }
      m_drawn = std::move(drawn);
      if (!board.getActiveDestructors().empty() || !board.getFinishedDestructors().empty()) still = false;
      if (const_cast<CGameField&>(board).getTrunkEffect().isPlaying()) still = false;
      for (int column = 0; column < FIELD_SIZE && still; ++column) {
        bool gap = false;
        for (int row = FIELD_SIZE - 1; row >= 0; --row) {
          const CGameCell* cell = board.getCell(column, row);
          if (!cell->isEnabled()) {
            gap = false;
            continue;
          }
          const bool shown = ShowsAnItem(cell->getPosition());
          if (!shown) gap = true;
          if (shown && gap) still = false;
        }
      }
      return still;
    }

   private:
    static bool OnScreen(const Quenlor::CVector3& at) { return at.y - 32.0f < 300.0f; }
    bool ShowsAnItem(const Quenlor::CVector3& place) const {
      for (const auto& [cell, at] : m_drawn)
        if (OnScreen(at) && std::fabs(at.x - place.x) < CELL_SIZE / 2 && std::fabs(at.y - place.y) < CELL_SIZE / 2)
          return true;
      return false;
    }
    std::map<const CGameCell*, Quenlor::CVector3> m_drawn;
  };

  // Moves the player can pick: neither cell holds a double item.
  static std::vector<Move> PickableMoves(CGameField& board) {
    std::vector<Move> moves, pickable;
    board.findPossibleMoves(moves);
    for (const Move& move : moves)
      if (move.first->getItem()->getLayers() == 1 && move.second->getItem()->getLayers() == 1)
        pickable.push_back(move);
    return pickable;
  }

  // The choice is up: each kind of `clicks` in turn clicked while the pointer rests on the box
  // before it in the list (drawn there for a few frames), the ticks read after each; then the
  // pointer rests off the boxes a while, where the ticked box's hint stands, and OK.
  void ChooseInTheMovesFrame(const std::vector<int>& clicks, std::vector<std::vector<int>>& ticks) {
    route->add("clicks on the boxes", [&, clicks, frame = 0]() mutable {
      if (Entering(GS_PLAY)) return true;
      if (!Settled(GS_PREPARATION)) return false;
      const CEGUI::Window* ok = e2e::Route::findText(Quenlor::ToGuiString(CXMLLocale::getText(18)));
      if (!ok) return false;
      CPowerupChooseDialog& dialog = Game().getPowerupDialog();
      const size_t click = static_cast<size_t>(frame / 5);
      const int step = frame++ % 5;
      if (click >= clicks.size()) {
        const int rest = frame - static_cast<int>(clicks.size()) * 5;
        if (rest == 1) MoveWorld(Quenlor::CVector3(0.0f, -150.0f, 0.0f));
        if (rest == 30) route->clickWindow(ok);
        return false;
      }
      const int resting = clicks[click == 0 ? clicks.size() - 1 : click - 1];
      if (step == 0) MoveWorld(dialog.getItemByKind(resting)->getPosition());
      if (step == 3) ClickWorld(dialog.getItemByKind(clicks[click])->getPosition());
      if (step == 4) ticks.push_back(Ticked(dialog));
      return false;
    });
  }
};

// The opening tooltip of a level: its check box clicked, then its close mark, each with the
// pointer's move in the same frame. The box ticks and the tips stop for the player, also after a
// restart; neither click reaches the board under the tooltip.
TEST_F(SameFrame, TooltipCheckBoxAndCloseMarkTakeTheirClicksAndTheTipsStayOff) {
  StoreProfile(2, 3, 2750);
  ContinueFromMap(3);
  ChoosePowerupToPlay();
  const CGameCell* underClose = nullptr;
  bool checkDrawn = false;
  std::vector<std::string> afterCheck, afterClose;
  route->when("the opening tooltip stands open",
              [&] { return TooltipStandsOpen(); },
              [&] {
                CItemTooltips& tooltips = CItemTooltips::getSingleton();
                underClose = Game().getBoard()->hitTest(tooltips.getClosePlace(*tooltips.getCurrent()));
                ClickWorld(tooltips.getCheckPlace(*tooltips.getCurrent()));
              });
  route->add("the check box ticked", [&, frames = 0]() mutable {
    CItemTooltips& tooltips = CItemTooltips::getSingleton();
    checkDrawn = checkDrawn || (tooltips.getCheckMark() && tooltips.getCheckMark()->getAlpha() > 0.0f &&
                                !g_bTooltipsOn && tooltips.isShowing());
    if (++frames < 3) return false;
    afterCheck = {std::string("tips ") + (g_bTooltipsOn ? "on" : "off"),
                  std::string("tooltip ") + (tooltips.isShowing() ? "open" : "closed"),
                  "profile tooltips " + std::to_string(Player() ? Player()->getTooltips() : -1),
                  std::string("selected ") + (Game().getBoard()->getSelected() ? "a cell" : "none")};
    ClickWorld(tooltips.getClosePlace(*tooltips.getCurrent()));
    return true;
  });
  route->add("the close mark closed it", [&, frames = 0]() mutable {
    if (++frames < 3) return false;
    afterClose = {std::string("tooltip ") + (CItemTooltips::getSingleton().isShowing() ? "open" : "closed"),
                  std::string("selected ") + (Game().getBoard()->getSelected() ? "a cell" : "none")};
    return true;
  });
  route->when("menu", [] { return true; }, [&] { route->key(VK_ESCAPE, SCAN_ESCAPE, 0x1B); });
  QuitFromMenu();
  ASSERT_EQ(Run(), 0) << program->Log();
  ASSERT_EQ(route->failure(), "") << Describe(route->states());
  ASSERT_NE(underClose, nullptr) << "the close mark must lie over a cell for the check to mean anything";
  EXPECT_EQ(afterCheck, (std::vector<std::string>{"tips off", "tooltip open", "profile tooltips 0", "selected none"}));
  EXPECT_TRUE(checkDrawn) << "the tick on the check box";
  EXPECT_EQ(afterClose, (std::vector<std::string>{"tooltip closed", "selected none"}));
  CProfile* stored = StoredPlayer();
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->getTooltips(), 0);

  // A new start: the tips as a fresh program has them until the player's store is read.
  g_bTooltipsOn = true;
  NewRoute();
  ContinueFromMap(3);
  ChoosePowerupToPlay();
  bool tooltipSeen = false;
  route->add("the level again, no tip", [&, frames = 0]() mutable {
    if (!Settled(GS_PLAY)) return false;
    tooltipSeen = tooltipSeen || CItemTooltips::getSingleton().isShowing();
    return ++frames > 40;
  }, 2000);
  route->when("menu again", [] { return true; }, [&] { route->key(VK_ESCAPE, SCAN_ESCAPE, 0x1B); });
  QuitFromMenu();
  ASSERT_EQ(Run(), 0) << program->Log();
  ASSERT_EQ(route->failure(), "") << Describe(route->states());
  EXPECT_FALSE(g_bTooltipsOn);
  EXPECT_FALSE(tooltipSeen);
}

// The opening tooltip left open for the menu with Esc, before any click in play (so the stored
// player has no tooltip data yet): after Play and Continue it stands open again, and its close
// mark, clicked with the pointer's move in the same frame, closes it and selects nothing under it.
// The tips not shown yet stay to be shown.
TEST_F(SameFrame, TheCloseMarkAfterContinueClosesTheTooltipOnly) {
  StoreProfile(2, 3, 2750);
  ContinueFromMap(3);
  ChoosePowerupToPlay();
  std::string dataBefore;
  route->when("the opening tooltip stands open",
              [&] { return TooltipStandsOpen(); },
              [&] {
                CItemTooltips::getSingleton().getShownData(dataBefore);
                route->key(VK_ESCAPE, SCAN_ESCAPE, 0x1B);
              });
  route->add("menu", [&] { return Settled(GS_MENU); });
  PlayContinue();
  const CGameCell* underClose = nullptr;
  int openAgain = -1;
  route->when("back in play", [&] { return route->shown(GS_PLAY); }, [&] {
    CItemTooltips& tooltips = CItemTooltips::getSingleton();
    if (!tooltips.isShowing()) return;
    openAgain = tooltips.getCurrent()->textId;
    underClose = Game().getBoard()->hitTest(tooltips.getClosePlace(*tooltips.getCurrent()));
    ClickWorld(tooltips.getClosePlace(*tooltips.getCurrent()));
  });
  std::vector<std::string> afterClose;
  std::string data;
  route->add("the close mark closed it", [&, frames = 0]() mutable {
    if (++frames < 3) return false;
    const CItemTooltip* opening = CItemTooltips::getSingleton().getByNumber().at(0);
    afterClose = {std::string("tooltip ") + (opening->closed ? "closed" : "open"),
                  std::string("selected ") + (Game().getBoard()->getSelected() ? "a cell" : "none")};
    CItemTooltips::getSingleton().getShownData(data);
    return true;
  });
  route->when("close", [] { return true; }, [&] { route->close(); });
  ASSERT_EQ(Run(), 0) << program->Log();
  ASSERT_EQ(route->failure(), "") << Describe(route->states());
  EXPECT_EQ(openAgain, 35) << "the opening tooltip, open again";
  ASSERT_NE(underClose, nullptr) << "the close mark must lie over a cell for the check to mean anything";
  EXPECT_EQ(afterClose, (std::vector<std::string>{"tooltip closed", "selected none"}));
  // Only the opening tooltip (the sixth) is done with.
  ASSERT_EQ(dataBefore.size(), 10u);
  EXPECT_EQ(dataBefore[5], '1');
  dataBefore[5] = '0';
  EXPECT_EQ(data, dataBefore);
}

// Two menu clicks in one fade, a frame apart: Play Game then High Scores opens the select-game
// screen, not the high scores.
TEST_F(SameFrame, TwoMenuClicksInOneFadeTakeTheFirst) {
  StoreProfile(2, 3, 2750);
  MenuWithStoredPlayer();
  auto clickImage = [&](const char* image) { route->clickWindow(e2e::Route::findImage(image)); };
  route->when("play", [&] { return Settled(GS_MENU) && e2e::Route::findImage("MenuTexts/mm_PlayGame_normal"); },
              [&] { clickImage("MenuTexts/mm_PlayGame_normal"); });
  route->when("high scores in the same fade",
              [&] { return e2e::Route::findImage("MenuTexts/mm_HighScores_normal") != nullptr; },
              [&] { clickImage("MenuTexts/mm_HighScores_normal"); });
  std::string shown;
  route->add("the choice made", [&] {
    CDialogManager& dialogs = CDialogManager::getSingleton();
    if (!Settled(GS_MENU) || dialogs.getPending()) return false;
    shown = dialogs.getCurrent() == Game().getMenu().getSelectGame() ? "select game"
            : dialogs.getCurrent() == Game().getMenu().getTopScores() ? "high scores"
                                                                       : "another";
    return true;
  });
  route->when("close", [] { return true; }, [&] { route->close(); });
  ASSERT_EQ(Run(), 0) << program->Log();
  ASSERT_EQ(route->failure(), "") << Describe(route->states());
  EXPECT_EQ(shown, "select game");
}

// A fast player on "Deep Reef": after every move, in the first frame the board looks still, the
// first cell of the next move is clicked (the pointer's move, the press and the release in one
// frame) and the second one the frame after. Each first click is taken: it selects its cell, or
// swaps it with the one still selected.
TEST_F(SameFrame, AClickInTheFirstFrameTheBoardLooksStillIsTaken) {
  StoreProfile(1, 3, 1200);
  ContinueFromMap(2);
  constexpr int kMoves = 12;
  int moves = 0;
  std::vector<std::string> lost;
  route->add("moves at the first still frame", [&, watch = StillWatch(), clicked = static_cast<const CGameCell*>(nullptr),
                                                next = static_cast<const CGameCell*>(nullptr), wait = 0]() mutable {
    if (Entering(GS_WON) || Entering(GS_LOST)) return true;
    if (!Settled(GS_PLAY)) return false;
    CGameField& board = *Game().getBoard();
    const bool still = watch.looksStill(board);
    if (clicked) {
      // The frame after the click: taken when it selected its cell or set a swap going.
      if (board.getSelected() == clicked)
        ClickCell(*next);
      else if (!board.getSwapFirst())
        lost.push_back("move " + std::to_string(moves) + ", frame " + std::to_string(route->frames()));
      clicked = nullptr;
      return ++moves == kMoves;
    }
    CItemTooltips& tooltips = CItemTooltips::getSingleton();
    if (tooltips.isShowing() || wait > 0) {
      CloseTooltip(wait);
      return false;
    }
    if (!still || !tooltips.getClosing().empty()) return false;
    const std::vector<Move> options = PickableMoves(board);
    if (options.empty()) {
      if (AtRest(&board)) route->clickWindow(Game().getPanel().getShuffleButton().getWindow());
      return false;
    }
    const Move move = ChooseMove(board, options);
    clicked = move.first;
    next = move.second;
    ClickCell(*move.first);
    return false;
  }, 3000);
  route->when("close", [] { return true; }, [&] { route->close(); });
  ASSERT_EQ(Run(), 0) << program->Log();
  ASSERT_EQ(route->failure(), "") << Describe(route->states());
  EXPECT_TRUE(moves == kMoves || InOrder(route->states(), {GS_PLAY, GS_WON})) << moves;
  EXPECT_EQ(lost, std::vector<std::string>{});
}

// "Sunken Ship" offers all five power-ups: each box clicked with the pointer arriving in the
// click's frame from another box ticks the box clicked, and the level gets it. Then a New Game:
// its first level offers only the ray, so the ray is ticked and given, with no other box's hint.
TEST_F(SameFrame, ChooserTicksTheBoxClickedAndANewGameOffersOnlyWhatItsFirstLevelHas) {
  StoreProfile(2, 3, 2750);
  std::vector<std::vector<int>> ticks;
  int given = -1, givenAfterNewGame = -1;
  std::vector<int> newGameTicks;
  std::vector<int> hintsShown;  // kinds whose hint stands over the New Game's choice
  MenuWithStoredPlayer();
  PlayContinue();
  LeaveMapAt(3);
  ChooseInTheMovesFrame({kMussel, kCara, kMussel}, ticks);
  route->when("in play", [&] { return Settled(GS_PLAY); },
              [&] {
                given = CGameServices::getSingleton().selectedPowerup;
                route->key(VK_ESCAPE, SCAN_ESCAPE, 0x1B);
              });
  route->when("play", [&] { return Settled(GS_MENU) && e2e::Route::findImage("MenuTexts/mm_PlayGame_normal"); },
              [&] { route->clickWindow(e2e::Route::findImage("MenuTexts/mm_PlayGame_normal")); });
  route->when("new game", [&] { return e2e::Route::findImage("MenuTexts/mm_NewGame_normal") != nullptr; },
              [&] { route->clickWindow(e2e::Route::findImage("MenuTexts/mm_NewGame_normal")); });
  route->when("over the saved game",
              [&] { return e2e::Route::findText(Quenlor::ToGuiString(CXMLLocale::getText(29))) != nullptr; },
              [&] { route->clickWindow(e2e::Route::findImage("MenuTexts/dm_Ok_normal")); });
  ClickThroughComics();
  route->when("leave the map", [&] { return Settled(GS_MAP); }, [&] { route->click(400, 300); });
  route->add("the first level's choice", [&, frames = 0]() mutable {
    if (Entering(GS_PLAY)) return true;  // a choice seen before is passed by
    if (!Settled(GS_PREPARATION) || !e2e::Route::findText(Quenlor::ToGuiString(CXMLLocale::getText(18)))) return false;
    if (++frames < 20) return false;  // the forced hint has stood a while
    CPowerupChooseDialog& dialog = Game().getPowerupDialog();
    newGameTicks = Ticked(dialog);
    for (const CPowerupChooseDialog::CItem* item : dialog.getItems())
      if (item->getHintArea()->getAlpha() > 0.0f || item->getHintArea()->getSheet()) hintsShown.push_back(item->getKind());
    route->clickWindow(e2e::Route::findText(Quenlor::ToGuiString(CXMLLocale::getText(18))));
    return true;
  });
  route->when("in the first level", [&] { return Settled(GS_PLAY); },
              [&] {
                givenAfterNewGame = CGameServices::getSingleton().selectedPowerup;
                route->key(VK_ESCAPE, SCAN_ESCAPE, 0x1B);
              });
  QuitFromMenu();
  ASSERT_EQ(Run(), 0) << program->Log();
  ASSERT_EQ(route->failure(), "") << Describe(route->states());
  EXPECT_EQ(ticks, (std::vector<std::vector<int>>{{kMussel}, {kCara}, {kMussel}}));
  EXPECT_EQ(given, kMussel);
  EXPECT_EQ(newGameTicks, std::vector<int>{kRay});
  EXPECT_EQ(hintsShown, std::vector<int>{kRay});
  EXPECT_EQ(givenAfterNewGame, kRay);
}

}  // namespace
}  // namespace e2e
