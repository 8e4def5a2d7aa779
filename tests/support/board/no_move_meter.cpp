/*
 * Counts, for one level file, how often the board offers no move at all. Measure writes the level
 * once and reloads it for each seed. It checks plain deals as loaded, then plays random games:
 * each move comes from the board's possible-move search, else from BonusSwaps, else is a
 * reshuffle. After each move, frames run until the board is quiet. Start must come before Measure
 * and Stop after it; the harness supplies the field, the input, frame stepping and event counts.
 */
#include "no_move_meter.h"

#include <utility>
#include <vector>

#include "Board/type.h"
#include "quenlor_random.h"

namespace testsupport {

namespace {

// Frames one move may take. A move that has not settled by then, or whose level ended before
// settling, ends that game's loop.
constexpr int kFrameLimit = 3000;

using Pairs = std::vector<std::pair<CGameCell*, CGameCell*>>;

// Swaps of a bonus item with a neighbour in its line: the swap fires it.
Pairs BonusSwaps(CGameField& field) {
  // Walks adjacent pairs along every column line and every row line. A pair counts when either
  // cell holds a bonus type and both cells are movable.
  Pairs pairs;
  for (const CGameField::CellLines* lines : {&field.getColumnLines(), &field.getRowLines()})
    for (const CGameField::CellLine& line : *lines)
      for (size_t k = 0; k + 1 < line.size(); ++k) {
        CGameCell* a = line[k];
        CGameCell* b = line[k + 1];
        const bool bonus = (a->getItem() && CItemTypeRegistry::isBonusType(a->getItem()->getType())) ||
                           (b->getItem() && CItemTypeRegistry::isBonusType(b->getItem()->getType()));
        if (bonus && field.isMovable(a) && field.isMovable(b)) pairs.emplace_back(a, b);
      }
  return pairs;
}

}  // namespace

// Sets up the harness, then drops the render log, sets renderEvery to 0 and clears the keep flags
// for events, sounds and food.
void NoMoveMeter::Start() {
  SetUp();
  renderLog.reset();
  renderEvery = 0;
  keepEvents = false;
  keepSounds = false;
  keepFood = false;
}

void NoMoveMeter::Stop() { TearDown(); }

NoMoveFigures NoMoveMeter::Measure(const std::string& levelXml, int deals, int games, int moves) {
  NoMoveFigures figures;
  WriteFile("measured.xml", levelXml);
  // Deal n uses seed n, so the figures repeat from run to run. dealsWithoutMove can only grow when
  // dealsWithoutRunSwap does, since it also needs no bonus swap.
  for (int seed = 1; seed <= deals; ++seed) {
    Quenlor::SeedRandom(static_cast<unsigned>(seed));
    field->Load("measured.xml");
    ++figures.deals;
    Pairs pairs;
    field->findPossibleMoves(pairs);
    figures.dealsWithoutRunSwap += pairs.empty();
    figures.dealsWithoutMove += pairs.empty() && BonusSwaps(*field).empty();
  }
  for (int seed = 1; seed <= games; ++seed) {
    Quenlor::SeedRandom(static_cast<unsigned>(seed));
    field->Load("measured.xml");
    ++figures.games;
    bool met = false;
    for (int move = 0; move < moves; ++move) {
      Pairs pairs;
      field->findPossibleMoves(pairs);
      if (pairs.empty()) pairs = BonusSwaps(*field);
      // met looks at the board before the move, the freshly loaded one included, and stays true
      // once set.
      met |= pairs.empty();
      if (pairs.empty()) {
        field->shuffle();
      } else {
        const auto& pair = pairs[static_cast<size_t>(Quenlor::Random()) % pairs.size()];
        const GRID_POS a = pair.first->getGridPos(), b = pair.second->getGridPos();
        Click(a.x, a.y);
        Press(b.x, b.y);
        Release(b.x, b.y);
      }
      // Chest landings before the move; a count above this later means the level ended during this
      // move's frames.
      const int landed = EventCount(GE_CHEST_AT_BOTTOM);
      bool ended = false, settled = false;
      for (int i = 0; i < kFrameLimit && !settled && !ended; ++i) {
        Step();
        ended = EventCount(GE_CHEST_AT_BOTTOM) > landed;
        settled = IsQuiet();
      }
      // A board that ended or ran out of frames without settling is not counted and ends this
      // game. One that settles in the same frame the chest lands is still counted, and play goes
      // on.
      if (!settled) break;
      ++figures.settledBoards;
      Pairs after;
      field->findPossibleMoves(after);
      figures.settledWithoutRunSwap += after.empty();
      figures.settledWithoutMove += after.empty() && BonusSwaps(*field).empty();
    }
    figures.gamesMeetingNoMove += met;
  }
  return figures;
}

}  // namespace testsupport
