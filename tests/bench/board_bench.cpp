// The board's frame and searches over the fake device: an idle full board whose items are drawn
// from sprite sheets, the frames of a cascade that clears the whole board, the possible-move
// search on boards with none, one and many moves, and the line search on a full board.
//
// The board is the play harness's, over the test animation data set. Only the board's own
// update and drawing into the render queue are timed; the queue is emptied untimed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "Services/services.h"
#include "Sprites/spritevb.h"
#include "World/food.h"
#include "board_harness.h"
#include "quenlor_random.h"
#include "quenlor_timer.h"

namespace {

// The harness outside a test run: set up once for the whole program.
class BenchBoard : public testsupport::BoardHarness {
 public:
  void TestBody() override {}
  void Start() {
    SetUp();
    renderLog.reset();  // no recorder: the queue as the game has it
  }
  void Stop() { TearDown(); }

  CGameField& Field() { return *field; }
  void Load(const std::string& grid, const std::string& types) { LoadLevel(grid, types); }
  // The timer moves on one 10 ms frame.
  static void Tick() { Quenlor::CTimer::Instance().Update(); }
  void ClearQueue() { queue->ClearContainers(); }
  // Frames through the harness until the board rests.
  bool Settle(int limit) { return RunUntilSettled(limit); }
  void Keep(bool on) {
    keepEvents = on;
    keepSounds = on;
  }
};

BenchBoard* g_board = nullptr;

std::string Row(const char* tokens) { return std::string(tokens) + "\n"; }

std::string OpenGrid() {
  std::string grid;
  for (int row = 0; row < 8; ++row) grid += Row(". . . . . . . .");
  return grid;
}

// No two neighbours equal and no swap makes a run: (column + 2 x row) mod 5 + 1.
std::string NoMoveGrid(int extraNines) {
  std::string grid;
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      std::string token = std::to_string((column + 2 * row) % 5 + 1);
      // One move: 9 . 9 in row 3 with a 9 above the gap.
      if (extraNines && ((row == 3 && (column == 2 || column == 4)) || (row == 2 && column == 3))) token = "9";
      grid += token + (column < 7 ? " " : "\n");
    }
  }
  return grid;
}

void LoadAndSettle(const std::string& grid, const std::string& types) {
  g_board->Load(grid, types);
  g_board->Settle(2000);
}

void BM_IdleFrame(benchmark::State& state) {
  Quenlor::SeedRandom(7);
  LoadAndSettle(OpenGrid(), "0102030405");
  CGameField& field = g_board->Field();
  for (auto _ : state) {
    state.PauseTiming();
    BenchBoard::Tick();
    g_board->ClearQueue();
    state.ResumeTiming();
    field.update();
    field.render();
  }
  state.counters["sheet_quads"] = static_cast<double>(CSpriteVBArray::getSingleton().get("normal.map")->getVertexCount() / 4);
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

// Every item of the board made equal: the first frame's resolve destroys all 64, 64 new items
// fall in and the cascade runs on until the board rests. Each frame drains the event queue as
// the controller does, then updates and draws the board.
void BM_CascadeFrames(benchmark::State& state) {
  double slowest = 0.0, total = 0.0;
  long frames = 0;
  for (auto _ : state) {
    Quenlor::SeedRandom(11);
    LoadAndSettle(OpenGrid(), "0102030405");
    // Each pass starts without the fish food of the passes before (it would pile up).
    CFoodManager::getSingleton().reset();
    CGameField& field = g_board->Field();
    for (CGameCell* cell : field.getCells()) cell->setNewItem(9, true);
    // The first frame resolves, as the controller does on GE_BOARD_SETTLED.
    CGameServices::getSingleton().postEvent(GE_BOARD_SETTLED);
    bool combo = false;
    double elapsed = 0.0;
    for (int frame = 0; frame < 3000; ++frame) {
      BenchBoard::Tick();
      g_board->ClearQueue();
      CGameServices& services = CGameServices::getSingleton();
      GAME_EVENT record;
      const auto start = std::chrono::steady_clock::now();
      while (services.peekEvent(record)) {
        services.popEvent();
        if (record.code == GE_BOARD_SETTLED) field.resolveSwap(combo);
        if (record.code == GE_ITEM_DESTROYED) delete reinterpret_cast<EFFECT_DATA*>(record.argument);
      }
      field.update();
      field.render();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      elapsed += ms;
      slowest = std::max(slowest, ms);
      ++frames;
      if (field.isSettled() && services.eventQueue.empty() && field.getPending().empty() && !field.isChanged()) break;
    }
    total += elapsed;
    state.SetIterationTime(elapsed / 1000.0);
  }
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  state.counters["mean_ms"] = frames ? total / static_cast<double>(frames) : 0.0;
  state.counters["slowest_ms"] = slowest;
}
BENCHMARK(BM_CascadeFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FindPossibleMoves(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));  // 0 none, 1 one, 2 many
  Quenlor::SeedRandom(3);
  if (kind == 2)
    LoadAndSettle(OpenGrid(), "010203");
  else
    LoadAndSettle(NoMoveGrid(kind), "060708");
  CGameField& field = g_board->Field();
  std::vector<std::pair<CGameCell*, CGameCell*>> moves;
  for (auto _ : state) {
    moves.clear();
    field.findPossibleMoves(moves);
    benchmark::DoNotOptimize(moves.data());
  }
  state.counters["moves"] = static_cast<double>(moves.size());
}
BENCHMARK(BM_FindPossibleMoves)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_FindLineMatches(benchmark::State& state) {
  Quenlor::SeedRandom(5);
  LoadAndSettle(OpenGrid(), "0102030405");
  CGameField& field = g_board->Field();
  for (auto _ : state) {
    CGameField::CellLines runs;
    field.findLineMatches(field.getColumnLines(), runs);
    field.findLineMatches(field.getRowLines(), runs);
    benchmark::DoNotOptimize(runs);
  }
}
BENCHMARK(BM_FindLineMatches)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  BenchBoard board;
  board.Start();
  board.Keep(false);
  g_board = &board;
  benchmark::RunSpecifiedBenchmarks();
  g_board = nullptr;
  board.Stop();
  benchmark::Shutdown();
  return 0;
}
