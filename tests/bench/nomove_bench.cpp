// How often a level's settled board has no possible move, on the real board code: seeded deals
// of each level file and short games of random moves on it. Run by hand, best from a release
// tree:
//   nomove_bench [--deals N] [--games N] [--moves N] [level.xml ...]
// Without files it measures the demo levels (data/levels).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "no_move_meter.h"

int main(int argc, char** argv) {
  int deals = 2000, games = 100, moves = 30;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 < argc && arg == "--deals") {
      deals = std::atoi(argv[++i]);
    } else if (i + 1 < argc && arg == "--games") {
      games = std::atoi(argv[++i]);
    } else if (i + 1 < argc && arg == "--moves") {
      moves = std::atoi(argv[++i]);
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty())
    for (const char* name : {"level01.xml", "level02.xml", "level03.xml", "level04.xml"})
      files.push_back(std::string(QUENLOR_DEMO_LEVELS) + "/" + name);

  testsupport::NoMoveMeter meter;
  meter.Start();
  std::printf("No move: no swap makes a run and no bonus item can be swapped (in brackets: no swap makes a run).\n");
  std::printf("%d deals, %d games of %d random moves per level.\n", deals, games, moves);
  std::printf("%-16s %-28s %-32s %s\n", "level", "dealt without a move", "settled after a move, none", "games meeting one");
  for (const std::string& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", file.c_str());
      meter.Stop();
      return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    const testsupport::NoMoveFigures f = meter.Measure(text.str(), deals, games, moves);
    const size_t slash = file.find_last_of('/');
    auto percent = [](int part, int whole) { return whole ? 100.0 * part / whole : 0.0; };
    std::printf("%-16s %5d %5.2f%% (%5d %5.2f%%)     %6d %5.2f%% (%6d %5.2f%%)     %4d %5.1f%%\n",
                file.substr(slash == std::string::npos ? 0 : slash + 1).c_str(), f.dealsWithoutMove,
                percent(f.dealsWithoutMove, f.deals), f.dealsWithoutRunSwap, percent(f.dealsWithoutRunSwap, f.deals),
                f.settledWithoutMove, percent(f.settledWithoutMove, f.settledBoards), f.settledWithoutRunSwap,
                percent(f.settledWithoutRunSwap, f.settledBoards), f.gamesMeetingNoMove,
                percent(f.gamesMeetingNoMove, f.games));
    std::fflush(stdout);
  }
  meter.Stop();
  return 0;
}
