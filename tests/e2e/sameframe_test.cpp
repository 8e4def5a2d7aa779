// Clicks as a fast hand or a touch screen gives them: the pointer's move, the press and the
// release all in one frame, with no frame drawn between. On a tooltip's check box and close mark
// over the board (also after the menu and Continue), on the power-up choice's boxes, then the
// choice of a New Game's first level after a game whose power-up that level does not offer; two
// menu buttons in one fade; and on the board in the first frame it looks still after every move.
#include <deque>
#include <random>
#include <sstream>
#include <typeinfo>

#include "Board/destructor.h"
#include "Gui/dialogmanager.h"
#include "Gui/hints.h"
#include "Gui/mainmenuwindow.h"
#include "Gui/topscoreswindow.h"
#include "Gui/powerupdialog.h"
#include "Sprites/sprite.h"
#include "playthrough.h"
#include "still_watch.h"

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

  // Moves the player can pick: neither cell holds a double item.
  static std::vector<Move> PickableMoves(CGameField& board) {
    std::vector<Move> moves, pickable;
    board.findPossibleMoves(moves);
    for (const Move& move : moves)
      if (move.first->getItem()->getLayers() == 1 && move.second->getItem()->getLayers() == 1)
        pickable.push_back(move);
    return pickable;
  }

  // From the stored player's menu into the level, past its mini-game and power-up choice.
  void ReachLevel(int level) {
    static const int kScores[] = {0, 7330, 1200, 2750};
    StoreProfile(level - 1, 3, kScores[level], level == 1 ? "0011100110" : "");
    if (level == 0) {
      // Level 0 opens a new game, after its comics.
      MenuWithStoredPlayer();
      NewGameToMap();
      LeaveMapAt(0);
    } else {
      ContinueFromMap(level);
    }
    if (level == 1) MiniGameUntilFishFreed();
    ChoosePowerupToPlay();
  }

  // What the board was doing when it refused a click on `cell`: why the press went nowhere, the
  // board's own flags and every cell that is not idle, with its item's state and the entries
  // that keep it busy.
  std::string BoardNow(CGameField& board, const CGameCell& cell) {
    std::ostringstream out;
    CItemTooltips& tooltips = CItemTooltips::getSingleton();
    const GRID_POS at = cell.getGridPos();
    out << "cell " << at.x << "," << at.y << (board.isMovable(&cell) ? " movable" : " not movable")
        << (board.isChanged() ? ", changed" : "") << (board.isIdle() ? ", idle" : "")
        << (board.isSettled() ? ", settled" : "") << ", pending " << board.getPending().size() << ", falling "
        << board.getFallingCount() << ", destroyers " << board.getActiveDestructors().size() << "+"
        << board.getFinishedDestructors().size() << (board.getTrunkEffect().isPlaying() ? ", chest effect" : "")
        << (board.getSelected() ? ", a cell selected" : "") << (board.getSwapFirst() ? ", swap pending" : "")
        << (tooltips.isShowing() ? ", tooltip open" : "") << (tooltips.getClosing().empty() ? "" : ", tooltip closing")
        << (Game().isOverlayShown() ? ", overlay" : "") << ", time " << Game().getPanel().getTimeFraction()
        << ", armed power-up " << CGameServices::getSingleton().getArmedPowerup();
    for (const CBaseCellDestructor* destructor : board.getActiveDestructors()) out << ", " << typeid(*destructor).name();
    for (const CGameCell* empty : board.getCells())
      if (empty->isEnabled() && !empty->getItem())
        out << ", empty " << empty->getGridPos().x << "," << empty->getGridPos().y;
    for (const CGameCell* busy : board.getCells()) {
      if (busy->isIdle() && !busy->getItemToDelete()) continue;
      const GRID_POS p = busy->getGridPos();
      out << "\n  " << p.x << "," << p.y << (busy->getCellAnimation() ? " cell animation" : "");
      for (const CGameItem* item : {busy->getItem(), busy->getItemToDelete()}) {
        if (!item) continue;
        const CItemAnimator& animator = item->getAnimator();
        out << (item == busy->getItem() ? " item " : " deleting ") << item->getType() << " state "
            << animator.getState() << (item->isFalling() ? " falling" : "");
        if (animator.getDelay() != 0.0f) out << " delay " << animator.getDelay();
        const Quenlor::CVector3 drawn = animator.getSpritePosition();
        out << " drawn at (" << drawn.x << ", " << drawn.y << ")";
        for (const CItemAnimator::Element& element : animator.getEntries())
          if (element.active && element.entry->getData().blocking)
            out << " [" << element.entry->getData().name << " at " << element.entry->getElapsed() << " s]";
      }
    }
    return out.str();
  }

  // One line of what the board does in a frame: destroyers, deletions, falls and empty cells.
  static std::string Summary(const CGameField& board) {
    std::ostringstream out;
    out << "falling " << board.getFallingCount() << (board.isChanged() ? ", changed" : "");
    for (const CBaseCellDestructor* destructor : board.getActiveDestructors()) out << ", " << typeid(*destructor).name();
    if (!board.getFinishedDestructors().empty()) out << ", " << board.getFinishedDestructors().size() << " finished";
    for (const CGameCell* cell : board.getCells()) {
      const GRID_POS p = cell->getGridPos();
      if (cell->getItemToDelete())
        out << ", deleting " << p.x << "," << p.y << " (" << cell->getItemToDelete()->getAnimator().getState() << ")";
      if (cell->isEnabled() && !cell->getItem()) out << ", empty " << p.x << "," << p.y;
      if (cell->getCellAnimation()) out << ", cell animation " << p.x << "," << p.y;
    }
    return out.str();
  }

  // A fast player: after every move, in the first frame the board looks still (or, with
  // `stillPause`, after it has looked still for a random 0 to stillPause frames more), the first
  // cell of the next move is clicked (the pointer's move, the press and the release in one frame)
  // and the second one the frame after, up to `count` moves or the level's end. A first click
  // that neither selected its cell nor set a swap going goes into `lost` with what the board was
  // doing when it was clicked; so does each run of paused frames that looked still while the
  // board would have refused the click. With nothing to swap, the shuffle once the board rests.
  // `stillWander` picks moves at random instead of the chest's way and now and then shuffles;
  // with `stillPowerups` a full power-up button is clicked and the power-up clicked onto a random
  // cell as the next move, which is taken when the power-up is spent.
  void MovesAtTheFirstStillFrame(int count, std::vector<std::string>& lost) {
    route->add("moves at the first still frame",
               [&, count, watch = testsupport::StillWatch(), clicked = static_cast<const CGameCell*>(nullptr),
                next = static_cast<const CGameCell*>(nullptr), wait = 0, before = std::string(), rested = 0,
                pause = -1, refusing = false, random = std::minstd_rand(static_cast<unsigned>(seed)),
                recent = std::deque<std::string>()]() mutable {
                 // Nothing reads the fake device's record here; over many moves it would fill the memory.
                 program->engine->graphics().ClearRecord();
                 for (const int end : {GS_WON, GS_LOST, GS_GAME_OVER})
                   if (Entering(end)) {
                     stillEnd = end;
                     return true;
                   }
                 if (!Settled(GS_PLAY)) return false;
                 CGameField& board = *Game().getBoard();
                 CGamePanel& panel = Game().getPanel();
                 const bool still = watch.looksStill(board);
                 recent.push_back(std::to_string(route->frames()) + (still ? " still" : "") + ": " +
                                  Summary(board));
                 if (recent.size() > 16) recent.pop_front();
                 stillNote = recent.back() + (CItemTooltips::getSingleton().isShowing() ? ", tooltip open" : "") +
                             ", armed power-up " + std::to_string(CGameServices::getSingleton().getArmedPowerup()) +
                             ", moves " + std::to_string(stillMoves);
                 auto history = [&] {
                   std::string text;
                   for (const std::string& line : recent) text += "\n    " + line;
                   return text;
                 };
                 if (clicked) {
                   // The frame after the click: taken when it selected its cell, set a swap going or
                   // spent the power-up.
                   const bool powerup = !next;
                   if (!powerup && board.getSelected() == clicked)
                     ClickCell(*next);
                   else if (powerup ? CGameServices::getSingleton().getArmedPowerup() >= 0 : !board.getSwapFirst())
                     lost.push_back("move " + std::to_string(stillMoves) + (powerup ? " (power-up)" : "") +
                                    ", frame " + std::to_string(route->frames()) + ": " + before);
                   clicked = nullptr;
                   pause = -1;
                   return ++stillMoves == count;
                 }
                 CItemTooltips& tooltips = CItemTooltips::getSingleton();
                 if (tooltips.isShowing() || wait > 0) {
                   CloseTooltip(wait);
                   rested = 0;
                   return false;
                 }
                 if (!still || !tooltips.getClosing().empty()) {
                   rested = 0;
                   refusing = false;
                   return false;
                 }
                 CGameServices& services = CGameServices::getSingleton();
                 const bool armed = services.getArmedPowerup() >= 0;
                 // A choice with no box ticked gives no power-up: its button arms nothing.
                 if (stillPowerups && services.selectedPowerup >= 0 && !services.powerupArmed && panel.isPowerupFull()) {
                   route->clickWindow(panel.getPowerupButton().getWindow());
                   wait = 2;
                   return false;
                 }
                 std::vector<Move> options = PickableMoves(board);
                 const bool shuffle = stillWander && panel.getShuffleButton().isFull() && random() % 20 == 0;
                 if (!armed && (options.empty() || shuffle)) {
                   if (AtRest(&board)) route->clickWindow(panel.getShuffleButton().getWindow());
                   return false;
                 }
                 if (options.empty()) options.push_back({board.getCells().front(), nullptr});
                 Move move = stillWander ? options[random() % options.size()] : ChooseMove(board, options);
                 if (armed) {
                   std::vector<CGameCell*> cells;
                   for (CGameCell* cell : board.getCells())
                     if (board.isMovable(cell)) cells.push_back(cell);
                   if (!cells.empty()) move = {cells[random() % cells.size()], nullptr};
                 }
                 if (pause < 0) pause = stillPause > 0 ? static_cast<int>(random() % (stillPause + 1)) : 0;
                 if (rested++ < pause) {
                   const bool refuses = testsupport::RefusesPress(board, move.first);
                   if (refuses && !refusing)
                     lost.push_back("move " + std::to_string(stillMoves) + ", frame " +
                                    std::to_string(route->frames()) + ", still " + std::to_string(rested) +
                                    " frames, the board would refuse: " + BoardNow(board, *move.first) + history());
                   refusing = refuses;
                   return false;
                 }
                 clicked = move.first;
                 next = move.second;
                 before = BoardNow(board, *move.first) + history();
                 ClickCell(*move.first);
                 rested = 0;
                 refusing = false;
                 return false;
               },
               count * (250 + stillPause) * 50 / stepMs);
  }

  int stillMoves = 0;
  std::string stillNote;  // the last frame the fast player saw, for a route that stops
  int stillPause = 0;  // frames the fast player may wait on a still board, at random
  bool stillWander = false;
  bool stillPowerups = false;
  int stillEnd = GS_PLAY;  // the state the level ended in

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

#ifndef QUENLOR_SAMEFRAME_SEEDS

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
  ReachLevel(2);
  std::vector<std::string> lost;
  MovesAtTheFirstStillFrame(12, lost);
  route->when("close", [] { return true; }, [&] { route->close(); });
  ASSERT_EQ(Run(), 0) << program->Log();
  ASSERT_EQ(route->failure(), "") << Describe(route->states()) << "\n" << stillNote;
  EXPECT_TRUE(stillMoves == 12 || stillEnd == GS_WON) << stillMoves;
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

#else

// The fast player on every level over many seeds, each game until the level ends or kLongMoves
// moves, clicking after a random pause of up to 1.5 s on the still board: no click is refused, and
// in no paused frame that looks still would the board refuse one. Each refusal names what the
// board was doing.
constexpr int kLongMoves = 100;

struct StillCase {
  int level;
  int seed;
  int stepMs;  // the frame's length
};

// Frames of 50 ms as the other routes have them on every level, and on Deep Reef also of 16 ms
// as a display's refresh gives them.
std::vector<StillCase> StillCases() {
  std::vector<StillCase> cases;
  for (int level = 0; level < 4; ++level)
    for (int seed = 1; seed <= QUENLOR_SAMEFRAME_SEEDS * (level == 2 ? 3 : 1); ++seed) cases.push_back({level, seed, 50});
  for (int seed = 1; seed <= QUENLOR_SAMEFRAME_SEEDS; ++seed) cases.push_back({2, seed, 16});
  return cases;
}

class SameFrameSeeds : public SameFrame, public ::testing::WithParamInterface<StillCase> {};

TEST_P(SameFrameSeeds, EveryClickInTheFirstFrameTheBoardLooksStillIsTaken) {
  seed = GetParam().seed;
  stepMs = GetParam().stepMs;
  stillPause = 1500 / stepMs;
  // Odd seeds wander, using the power-up and the shuffle; even ones go the chest's way.
  stillWander = stillPowerups = seed % 2 == 1;
  ReachLevel(GetParam().level);
  std::vector<std::string> lost;
  MovesAtTheFirstStillFrame(kLongMoves, lost);
  route->when("close", [] { return true; }, [&] { route->close(); });
  ASSERT_EQ(Run(), 0) << program->Log();
  ASSERT_EQ(route->failure(), "") << Describe(route->states()) << "\n" << stillNote;
  std::printf("[ same frame ] level %d seed %d step %d: %d moves, %s\n", GetParam().level, seed, stepMs, stillMoves,
              stillEnd == GS_WON ? "won" : stillEnd == GS_PLAY ? "still in play" : "lost");
  EXPECT_EQ(lost, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(AllLevels, SameFrameSeeds, ::testing::ValuesIn(StillCases()),
                         [](const ::testing::TestParamInfo<StillCase>& info) {
                           return "level" + std::to_string(info.param.level) + "_seed" +
                                  std::to_string(info.param.seed) + "_step" + std::to_string(info.param.stepMs);
                         });

#endif

}  // namespace
}  // namespace e2e
