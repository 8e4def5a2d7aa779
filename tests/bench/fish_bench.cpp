// The fish and the food over the fake device: one steering frame of 60 fish (background and
// foreground, with followers) among 100 food pieces, and one food update of 100 pieces. The
// fish fixture of the world tests provides the models, the sprite kit and the steering handler.
#include <benchmark/benchmark.h>

#include "fish_support.h"
#include "quenlor_random.h"
#include "quenlor_timer.h"

namespace {

class BenchFish : public worldtest::FishFixture {
 public:
  void TestBody() override {}
  void Start() {
    SetUp();
    renderLog.reset();  // no recorder: the queue as the game has it
  }
  void Stop() { TearDown(); }
  Quenlor::CSteerFrameHandler& Handler() { return handler; }
  void ClearQueue() { queue->ClearContainers(); }
  void FillFood(size_t count) {
    Quenlor::SeedRandom(7);
    while (food().getPieces().size() < count) food().dropFood(Quenlor::CVector3(Quenlor::rand01() * 800 - 400, -150, 0));
    while (food().getPieces().size() > count) {
      food().reset();
      FillFood(count);
    }
  }
};

// Food pieces far below any fish's reach, so nothing is eaten and the frames stay alike.
void BM_SteeringFrame60Fish100Food(benchmark::State& state) {
  BenchFish bench;
  bench.Start();
  Quenlor::SeedRandom(1);
  CFishManager& fish = CFishManager::getSingleton();
  fish.createSpecies(true, {5, 5, 5, 5, 5, 5});
  fish.createFishes("percula.object", 30, false, 1.0f / 6.0f, true);
  bench.FillFood(100);
  for (auto& piece : const_cast<std::list<CFoodManager::CPiece>&>(CFoodManager::getSingleton().getPieces()))
    piece.position.y = -5000.0f;
  Quenlor::CFrameEvent event;
  event.elapsed = 16.0;
  for (auto _ : state) {
    event.time += 16.0;
    bench.Handler().FrameStarted(event);
    benchmark::DoNotOptimize(fish.getBackgroundFish().front()->GetPosition());
  }
  bench.Stop();
}
BENCHMARK(BM_SteeringFrame60Fish100Food)->Unit(benchmark::kMicrosecond);

// Resting pieces (ten of them at most stay) would fade out: the floor is put far below, so all
// 100 keep sinking for the whole run.
void BM_FoodUpdate100Pieces(benchmark::State& state) {
  BenchFish bench;
  bench.Start();
  g_heights.setPoints({{-1000, -1e9f, 0}, {1000, -1e9f, 0}});
  bench.FillFood(100);
  CFoodManager& food = CFoodManager::getSingleton();
  for (auto _ : state) {
    Quenlor::CTimer::Instance().Update();
    food.update();
    benchmark::DoNotOptimize(food.getPieces().size());
  }
  bench.Stop();
}
BENCHMARK(BM_FoodUpdate100Pieces)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
