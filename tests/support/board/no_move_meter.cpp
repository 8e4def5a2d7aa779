#include "no_move_meter.h"

#include <utility>
#include <vector>

#include "quenlor_random.h"

namespace testsupport {

namespace {

constexpr int kFrameLimit = 3000;

bool HasMove(CGameField& field) {
  std::vector<std::pair<CGameCell*, CGameCell*>> moves;
  field.findPossibleMoves(moves);
  return !moves.empty();
}

}  // namespace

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
  for (int seed = 1; seed <= deals; ++seed) {
    Quenlor::SeedRandom(static_cast<unsigned>(seed));
    field->Load("measured.xml");
    ++figures.deals;
    figures.dealsWithoutMove += !HasMove(*field);
  }
  for (int seed = 1; seed <= games; ++seed) {
    Quenlor::SeedRandom(static_cast<unsigned>(seed));
    field->Load("measured.xml");
    ++figures.games;
    bool met = !HasMove(*field);
    for (int move = 0; move < moves; ++move) {
      std::vector<std::pair<CGameCell*, CGameCell*>> pairs;
      field->findPossibleMoves(pairs);
      if (pairs.empty()) {
        field->shuffle();
      } else {
        const auto& pair = pairs[static_cast<size_t>(Quenlor::Random()) % pairs.size()];
        const GRID_POS a = pair.first->getGridPos(), b = pair.second->getGridPos();
        Click(a.x, a.y);
        Press(b.x, b.y);
        Release(b.x, b.y);
      }
      const int landed = EventCount(GE_CHEST_AT_BOTTOM);
      bool ended = false, settled = false;
      for (int i = 0; i < kFrameLimit && !settled && !ended; ++i) {
        Step();
        ended = EventCount(GE_CHEST_AT_BOTTOM) > landed;
        settled = IsQuiet();
      }
      if (!settled) break;
      ++figures.settledBoards;
      if (!HasMove(*field)) {
        ++figures.settledWithoutMove;
        met = true;
      }
    }
    figures.gamesMeetingNoMove += met;
  }
  return figures;
}

}  // namespace testsupport
