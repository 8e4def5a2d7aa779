// The mini-game and the level after it, played from a stored profile that has won level 0: pairs of
// cards opened until the fish is freed, the power-up chosen before the level, its button filled by
// the items destroyed, armed on the panel and aimed at the board, and the shuffle button once.
#include <iterator>

#include "Gui/powerupdialog.h"
#include "playthrough.h"

namespace e2e {
namespace {

constexpr int kCara = 4;         // the power-up this player picks: it clears a 3 by 3 square
constexpr int kFillingType = 4;  // each item of this kind destroyed fills the power-up button
constexpr int kStoredScore = 7330;

using Move = std::pair<CGameCell*, CGameCell*>;

// The item type a cell would hold after the swap (a, b); 0 for an empty, disabled or chest cell.
int TypeAfterSwap(const CGameField& board, int column, int row, const CGameCell* a, const CGameCell* b) {
  if (column < 0 || row < 0 || column >= FIELD_SIZE || row >= FIELD_SIZE) return 0;
  const CGameCell* cell = board.getCell(column, row);
  if (cell == a)
    cell = b;
  else if (cell == b)
    cell = a;
  if (!cell->isEnabled() || !cell->getItem() || cell->getItem()->getType() == eTrunk) return 0;
  return cell->getItem()->getType();
}

// Whether the swap leaves a run of three of `type` through one of its two cells.
bool MakesRunOf(const CGameField& board, const Move& move, int type) {
  for (const CGameCell* end : {move.first, move.second}) {
    const GRID_POS p = end->getGridPos();
    if (TypeAfterSwap(board, p.x, p.y, move.first, move.second) != type) continue;
    for (const GRID_POS step : {GRID_POS{1, 0}, GRID_POS{0, 1}}) {
      int run = 1;
      for (int sign : {-1, 1})
        for (int k = 1;
             TypeAfterSwap(board, p.x + sign * k * step.x, p.y + sign * k * step.y, move.first, move.second) == type;
             ++k)
          ++run;
      if (run >= 3) return true;
    }
  }
  return false;
}

// The cells a power-up is expected to take, with what they held when it was aimed: each must lose
// its item (or, for a double item, a layer) afterwards.
struct PowerupUse {
  struct Target {
    const CGameCell* cell;
    const CGameItem* item;
    int layers;
    bool hit;
  };
  std::vector<Target> targets;

  void watch() {
    for (Target& t : targets) t.hit = t.hit || t.cell->getItem() != t.item || t.item->getLayers() < t.layers;
  }
  int missed() const {
    int count = 0;
    for (const Target& t : targets) count += !t.hit;
    return count;
  }
};

class LevelOne : public Playthrough {
 protected:
  // The store as the level-0 route leaves it: level 0 won, the tooltips seen there closed, the
  // dialog of level 0's single power-up seen.
  void StoreProfileAfterLevelZero() { StoreProfile(0, 3, kStoredScore, "0011100110", true); }

  // The power-up choice: each box of `clicks` in turn hovered and clicked, the ticks read after
  // each click, then OK.
  void ChoosePowerup(const std::vector<int>& clicks) {
    route->add("power-up choice", [&, clicks, frame = 0]() mutable {
      if (Entering(GS_PLAY)) return true;
      if (!Settled(GS_PREPARATION)) return false;
      const CEGUI::Window* ok = e2e::Route::findText(Quenlor::ToGuiString(CXMLLocale::getText(18)));
      if (!ok) return false;
      CPowerupChooseDialog& dialog = Game().getPowerupDialog();
      offeredPowerups = dialog.getAvailableCount();
      const size_t click = static_cast<size_t>(frame / 6);
      const int step = frame++ % 6;
      if (click >= clicks.size()) {
        if (step == 0) route->clickWindow(ok);
        return false;
      }
      Quenlor::CVector3 p;
      for (const CPowerupChooseDialog::CItem* item : dialog.getItems())
        if (item->getKind() == clicks[click]) p = item->getPosition();
      // The box is hovered from a frame's drawing with the cursor over it, then clicked.
      if (step == 0) route->move(static_cast<int>(p.x + 400.0f), static_cast<int>(300.0f - p.y));
      if (step == 2) ClickAt(p);
      if (step == 5) {
        std::vector<int> now;
        for (const CPowerupChooseDialog::CItem* item : dialog.getItems())
          if (item->isSelected()) now.push_back(item->getKind());
        ticked.push_back(now);
      }
      return false;
    });
  }

  // Moves read from the board until the level is won. While the power-up button fills, moves that
  // destroy the filling kind come first; a full button is clicked, and the armed power-up aimed at
  // the most unmatched cells (under the chest once it is there). The shuffle button is clicked when
  // the board runs low on moves, or else once near the level's end (the player waits for it to
  // fill).
  void PlayWithPowerupAndShuffle(int limit) {
    route->add(
        "play until won",
        [&, wait = 0]() mutable {
          if (Entering(GS_WON)) return true;
          if (!Settled(GS_PLAY)) return false;
          for (PowerupUse& use : powerupUses) use.watch();
          CGameField* board = Game().getBoard();
          CGamePanel& panel = Game().getPanel();
          if (!shuffleBefore.empty() && !shuffleSeen) CheckShuffle(*board);
          if (Pacing(wait)) return false;
          if (chestAtMove < 0 && HasChest(*board)) chestAtMove = movesMade;
          playNote = "moves " + std::to_string(movesMade) + " (chest after " + std::to_string(chestAtMove) + ")" +
                     ", power-ups " + std::to_string(powerupUses.size()) + ", shuffles " + std::to_string(shuffles) +
                     ", unmatched cells " + std::to_string(Unmatched(board)) + ", power-up fill " +
                     std::to_string(panel.getPowerupButton().getFill()) + ", time used " +
                     std::to_string(panel.getTimeFraction());
          if (!AtRest(board)) return false;

          if (const int armed = CGameServices::getSingleton().getArmedPowerup(); armed >= 0) {
            armedPowerups.push_back(armed);
            AimPowerup(*board);
            wait = 4;
            return false;
          }
          if (panel.isPowerupFull()) {
            route->clickWindow(panel.getPowerupButton().getWindow());
            wait = 2;
            return false;
          }
          std::vector<Move> moves;
          board->findPossibleMoves(moves);
          // A player shuffles a board that has run low on moves; one that never does shuffles once
          // few cells are left unmatched or the chest is in, waiting for the button to fill when the
          // level went quicker than that. (The chest can come and reach the bottom in one cascade.)
          const bool nearTheEnd = HasChest(*board) || Unmatched(board) <= 8;
          if (shuffles == 0 && nearTheEnd && !panel.getShuffleButton().isFull()) return false;
          if (panel.getShuffleButton().isFull() && (moves.size() <= 2 || (shuffles == 0 && nearTheEnd))) {
            if (shuffles == 0) TakeShuffleSnapshot(*board);
            route->clickWindow(panel.getShuffleButton().getWindow());
            ++shuffles;
            wait = 10;
            return false;
          }
          if (moves.empty()) return false;  // wait for the shuffle button to fill
          std::vector<Move> filling;
          for (const Move& move : moves)
            if (MakesRunOf(*board, move, kFillingType)) filling.push_back(move);
          const Move move = ChooseMove(*board, filling.empty() ? moves : filling);
          second = move.second;
          ClickCell(*move.first);
          ++movesMade;
          return false;
        },
        limit);
  }

  static bool HasChest(const CGameField& board) {
    for (const CGameCell* cell : board.getCells())
      if (cell->getItem() && cell->getItem()->getType() == eTrunk) return true;
    return false;
  }

  // The cara takes the movable cells of the 3 by 3 square around the cell clicked. Aimed at the
  // square with the most unmatched cells, or just under the chest once every cell is matched.
  void AimPowerup(const CGameField& board) {
    const CGameCell* chest = nullptr;
    for (const CGameCell* cell : board.getCells())
      if (cell->getItem() && cell->getItem()->getType() == eTrunk) chest = cell;
    const CGameCell* best = nullptr;
    int bestScore = -1;
    for (const CGameCell* cell : board.getCells()) {
      if (!board.isMovable(cell)) continue;
      const GRID_POS p = cell->getGridPos();
      int score = 0;
      if (chest && Unmatched(&board) == 0) {
        const GRID_POS c = chest->getGridPos();
        score = p.x == c.x && p.y > c.y ? 100 - (p.y - c.y - 2) * (p.y - c.y - 2) : 0;
      } else {
        for (int dx = -1; dx <= 1; ++dx)
          for (int dy = -1; dy <= 1; ++dy) {
            const int x = p.x + dx, y = p.y + dy;
            if (x < 0 || y < 0 || x >= FIELD_SIZE || y >= FIELD_SIZE) continue;
            const CGameCell* near = board.getCell(x, y);
            score += near->isEnabled() && !near->isMarked();
          }
      }
      if (score > bestScore) {
        best = cell;
        bestScore = score;
      }
    }
    PowerupUse use;
    const GRID_POS p = best->getGridPos();
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) {
        const int x = p.x + dx, y = p.y + dy;
        if (x < 0 || y < 0 || x >= FIELD_SIZE || y >= FIELD_SIZE) continue;
        const CGameCell* cell = board.getCell(x, y);
        if (board.isMovable(cell)) use.targets.push_back({cell, cell->getItem(), cell->getItem()->getLayers(), false});
      }
    powerupUses.push_back(use);
    ClickCell(*best);
  }

  // The items by cell before the shuffle; the first frame the arrangement differs, the board must
  // hold the same items (but for a run left over) with many in other cells.
  void TakeShuffleSnapshot(const CGameField& board) {
    for (const CGameCell* cell : board.getCells()) shuffleBefore.push_back(cell->getItem());
  }
  void CheckShuffle(const CGameField& board) {
    std::vector<const CGameItem*> now;
    for (const CGameCell* cell : board.getCells()) now.push_back(cell->getItem());
    if (now == shuffleBefore) return;
    shuffleSeen = true;
    for (size_t i = 0; i < now.size(); ++i) shuffleMoved += now[i] != shuffleBefore[i];
    // The shuffle only moves items; a run it could not break up in its passes resolves in the
    // same frame, so at most one run's items (three to five) may be gone.
    std::vector<const CGameItem*> a = now, b = shuffleBefore, gone;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(gone));
    shuffleKeptItems = gone.size() <= 5;
  }

  // Power-up choice and play.
  int offeredPowerups = -1;
  std::vector<std::vector<int>> ticked;
  std::vector<int> armedPowerups;
  int chestAtMove = -1;
  std::vector<PowerupUse> powerupUses;
  std::vector<const CGameItem*> shuffleBefore;
  bool shuffleSeen = false;
  bool shuffleKeptItems = false;
  int shuffleMoved = 0;
};

TEST_F(LevelOne, MiniGameFreesTheFishThenLevelOneIsWonWithThePowerUpAndTheShuffle) {
  StoreProfileAfterLevelZero();
  ContinueFromMap(1);
  MiniGameUntilFishFreed();
  // Ray, pearl, then turtle and urchin (not offered), then the cara.
  ChoosePowerup({3, 1, 2, 0, kCara});
  PlayWithPowerupAndShuffle(6000);
  AfterWinToMap(2);
  route->when("close", [] { return true; }, [&] { route->close(); });

  ASSERT_EQ(Run(), 0) << program->Log();
  std::printf("%s%s\n", route->timings().c_str(), playNote.c_str());
  EXPECT_EQ(route->failure(), "") << Describe(route->states()) << "\n" << playNote;
  EXPECT_TRUE(InOrder(route->states(), {GS_MENU, GS_MAP, GS_MINIGAME, GS_PREPARATION, GS_PLAY, GS_WON, GS_MAP}))
      << Describe(route->states());
  EXPECT_EQ(std::count(route->states().begin(), route->states().end(), GS_LEVEL_COMICS), 0);

  // Two cards that differ close again, a plain pair is cleared, the fish pair frees its fish.
  EXPECT_EQ(cardOutcomes, (Lines{"closed", "cleared", "cleared"}));
  EXPECT_EQ(freedFish, Lines{getMiniGameFishModel(fishKind)});

  // The level offers three power-ups: each of their boxes ticks alone, the other two ignore a
  // click; the last one ticked is the one armed in play.
  EXPECT_EQ(offeredPowerups, 3);
  EXPECT_EQ(ticked, (std::vector<std::vector<int>>{{3}, {1}, {1}, {1}, {kCara}}));
  ASSERT_FALSE(powerupUses.empty()) << playNote;
  EXPECT_EQ(armedPowerups, std::vector<int>(powerupUses.size(), kCara));
  for (size_t i = 0; i < powerupUses.size(); ++i) {
    EXPECT_GE(powerupUses[i].targets.size(), 4u) << "use " << i;
    EXPECT_EQ(powerupUses[i].missed(), 0) << "use " << i << " left cells of its square untouched";
  }

  EXPECT_GE(shuffles, 1);
  EXPECT_TRUE(shuffleSeen && shuffleKeptItems) << "the shuffle keeps the board's items";
  EXPECT_GT(shuffleMoved, 10) << "the shuffle moves items to other cells";
  EXPECT_EQ(DemoProgram::ErrorLines(program->Log()), Lines{});

  // The store has the player past level 1 with a higher score.
  CProfile* profile = StoredPlayer();
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(std::string(profile->getName()), kPlayer);
  EXPECT_EQ(profile->getLevel(), 1);
  EXPECT_GT(profile->getScore(), kStoredScore);
}

}  // namespace
}  // namespace e2e
