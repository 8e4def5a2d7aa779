// The real game against a bare SDL/GL loop (bare_loop.h), on SDL's offscreen driver at
// 800 x 600, every frame finished (glFinish):
//   - frames: the main menu, a level in play at rest and the level in motion (moves played one
//     after another, each swap and its cascade inside the timed span) of the demo data, reached
//     by a player's clicks from a stored player. Bare frames of one and of two full-screen
//     textured quads (the first opaque, the second blended) are interleaved with the game's: after
//     every block of game frames, a block of each, so a change in the machine's load reaches both
//     alike. With the fragments each frame shades (an occlusion query around it), its GL calls and
//     the main thread's processor time in it;
//   - the first frame: from starting a process to its first frame finished, the game's (the
//     entry function with its real sound backend) against a bare program's (window, context,
//     one quad), with the main thread's processor time and the page faults before it;
//   - peak memory: the game process's (through menu and level, without the bare loop) against
//     the bare loop's.
// Each figure is the median of several runs; the ratios to the bare loop are printed last, with
// the machine's load. Frames and first frames are measured twice, quiet (nothing of the bench's
// beside them) and busy (while the bench runs one full-speed thread per core of unrelated work
// at normal priority, as a build or another program on a player's machine would); rounds of the
// two alternate. "--flush A,B" runs every setup also with QUENLOR_DRAWS_PER_FLUSH=A and =B (the
// flush rule's alternatives, in the same rounds). The children are this program run again with a
// mode argument.
#define GL_GLEXT_PROTOTYPES
#include <SDL.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Board/field.h"
#include "Board/tooltips.h"
#include "Game/game.h"
#include "Services/xmllocale.h"
#include "application.h"
#include "bare_loop.h"
#include "demo_program.h"
#include "gl_route_engine.h"
#include "platform/audio.h"
#include "platform/cp1251.h"
#include "platform/gl/gl_calls.h"
#include "quenlor_cegui.h"
#include "quenlor_root.h"
#include "route.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

const int kWidth = 800, kHeight = 600;
const int kFrames = 100;      // frames in one measured window
// Frames of the game's windows: "--game-run N" measures N (for a profiler to watch them).
int g_gameFrames = kFrames;
// Moves played in the level's moving window.
int g_moves = 0;
const int kFirstFrameRuns = 5;
const int kGameRuns = 3;
const std::string kPlayer = "Bench";
// The bare program (bare_frame.cpp): a plain SDL/GL process.
const std::string kBareFrame = QUENLOR_BARE_FRAME;

double ClockMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

double NowMs() { return ClockMs(CLOCK_MONOTONIC); }

// The calling thread's processor time: the game's own and the driver's work on the main thread.
double ThreadCpuMs() { return ClockMs(CLOCK_THREAD_CPUTIME_ID); }
// The whole process's processor time, the rasteriser's threads included: the frame's work, which
// a busy machine stretches over more wall time but does not change.
double ProcessCpuMs() { return ClockMs(CLOCK_PROCESS_CPUTIME_ID); }

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// A stored player who has won `levelWon`, with every tooltip seen once (so none stops the clock).
void StoreProfile(const std::string& userFolder, int levelWon) {
  fs::create_directories(userFolder);
  std::ofstream out(userFolder + "/profiles.xml", std::ios::binary);
  out << "<root>\n    <profiles>\n        <profile name=\"" << kPlayer << "\" lives=\"3\" level=\"" << levelWon
      << "\" score=\"2750\" difficulty=\"0\" tooltips=\"0\" tooltipsdata=\"\" powerupshowed=\"1\" />\n"
      << "        <lastProfile name=\"" << kPlayer << "\" />\n    </profiles>\n    <topScores />\n"
      << "    <settings volume=\"50\" music=\"25\" fullscreen=\"0\" />\n</root>\n";
}

// ---- the bare loop ----

struct BareScene {
  bench::BareLoop loop;
  std::vector<bench::BareLoop::Vertex> first, second, none;

  bool Open() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      std::fprintf(stderr, "game_bench: no SDL video: %s\n", SDL_GetError());
      return false;
    }
    bench::BareLoop::AddQuad(first, 0, 0, kWidth, kHeight);
    bench::BareLoop::AddQuad(second, 0, 0, kWidth, kHeight, 0xFFFFFFFFu);
    return loop.Open(kWidth, kHeight, bench::GradientPixels(kWidth, kHeight), kWidth, kHeight);
  }
  // `count` frames of one or two quads, each one's milliseconds and processor milliseconds (all
  // threads) appended to `times` and `work`.
  void Frames(int quads, int count, std::vector<double>& times, std::vector<double>& work) {
    double last = NowMs(), lastWork = ProcessCpuMs();
    for (int i = 0; i < count; ++i) {
      loop.Frame(first, quads > 1 ? second : none);
      const double now = NowMs(), nowWork = ProcessCpuMs();
      times.push_back(now - last);
      work.push_back(nowWork - lastWork);
      last = now;
      lastWork = nowWork;
    }
  }
};

// ---- the game's frames ----

// Game frames between two blocks of bare frames.
const int kBlock = 10;

// Times frames, counts what they shade and their GL calls while a window is open; after every
// kBlock frames of a window, kBlock bare frames of one quad and kBlock of two.
class FrameMeter : public Quenlor::CFrameHandler {
 public:
  explicit FrameMeter(bool interleave) : m_bInterleave(interleave) {}
  ~FrameMeter() override {
    if (m_nQuery) glDeleteQueries(1, &m_nQuery);
  }
  // Starts a window of `count` frames; true once it has been measured.
  bool Measure(const std::string& name, int count) {
    if (m_windows.count(name)) return m_windows[name].times.size() >= static_cast<size_t>(count);
    if (m_bInterleave && !m_pBare) {
      m_pBare = std::make_unique<BareScene>();
      if (!m_pBare->Open()) m_bInterleave = false;
    }
    m_windows[name];
    m_current = name;
    m_nLeft = count;
    return false;
  }
  bool Measuring() const { return m_nLeft > 0; }
  // The bare loop's window and context go before the game's.
  void CloseBare() { m_pBare.reset(); }

  bool FrameStarted(const Quenlor::CFrameEvent&) override {
    m_bCounting = m_nLeft > 0;
    if (m_bCounting) {
      if (!m_nQuery) glGenQueries(1, &m_nQuery);
      glBeginQuery(GL_SAMPLES_PASSED, m_nQuery);
      m_nCallsAtStart = plat::gl::GlCallCount();
    }
    return true;
  }

  bool FrameEnded(const Quenlor::CFrameEvent&) override {
    if (m_bCounting) glEndQuery(GL_SAMPLES_PASSED);
    const double cpu = ThreadCpuMs();
    glFinish();
    const double now = NowMs(), work = ProcessCpuMs();
    if (m_bCounting) {
      Window& w = m_windows[m_current];
      GLuint64 samples = 0;
      glGetQueryObjectui64v(m_nQuery, GL_QUERY_RESULT, &samples);
      w.times.push_back(now - m_dLast);
      w.cpu.push_back(cpu - m_dLastCpu);
      w.work.push_back(work - m_dLastWork);
      w.fragments.push_back(static_cast<double>(samples));
      w.calls.push_back(static_cast<double>(plat::gl::GlCallCount() - m_nCallsAtStart));
      --m_nLeft;
      m_bCounting = false;
      if (m_bInterleave && m_pBare && w.times.size() % kBlock == 0) {
        m_pBare->Frames(1, kBlock, w.bare1, w.bare1Work);
        m_pBare->Frames(2, kBlock, w.bare2, w.bare2Work);
        m_dLast = NowMs();
        m_dLastCpu = ThreadCpuMs();
        m_dLastWork = ProcessCpuMs();
        return true;
      }
    }
    m_dLast = now;
    m_dLastCpu = ThreadCpuMs();
    m_dLastWork = ProcessCpuMs();
    return true;
  }

  struct Window {
    std::vector<double> times, cpu, work, fragments, calls, bare1, bare2, bare1Work, bare2Work;
  };
  const std::map<std::string, Window>& windows() const { return m_windows; }

 private:
  bool m_bInterleave;
  std::unique_ptr<BareScene> m_pBare;
  std::map<std::string, Window> m_windows;
  std::string m_current;
  int m_nLeft = 0;
  bool m_bCounting = false;
  unsigned m_nQuery = 0;
  uint64_t m_nCallsAtStart = 0;
  double m_dLast = 0.0;
  double m_dLastCpu = 0.0;
  double m_dLastWork = 0.0;
};

using Program = testsupport::DemoProgramOn<e2e::GlRouteEngine>;

// The menu with the stored player, then Play, Continue, the map, the power-up choice and the
// level in play, each measured once it shows at rest.
bool RunGame(FrameMeter& meter, std::string& failure) {
  Program program(QUENLOR_DEMO_BIN, plat::CreateOpenALSoundBackend());
  StoreProfile(program.UserFolder(), 2);
  e2e::Route route(*program.engine);
  Quenlor::CRoot& root = program.engine->root();
  root.AddFrameHandler(&route);
  root.AddFrameHandler(&meter);
  auto settled = [&](int state) { return route.shown(state); };
  using e2e::Route;
  route.add("menu", [&] { return settled(GS_MENU) && Route::findText(Quenlor::ToGuiString(kPlayer)); }, 4000);
  route.add("menu frames", [&] { return meter.Measure("menu", g_gameFrames); }, 4 * g_gameFrames);
  route.addMenuToLevel();
  route.add("level at rest", [&, quiet = 0, wait = 0]() mutable {
    CGameField* board = settled(GS_PLAY) ? route.game()->getBoard() : nullptr;
    if (!board || !board->isIdle() || board->isChanged()) return false;
    if (wait > 0) {
      --wait;
      return false;
    }
    if (CItemTooltips::getSingleton().isShowing()) {
      route.click(400, 560);  // off the board
      wait = 2;
      quiet = 0;
      return false;
    }
    return ++quiet > 10;
  }, 2000);
  route.add("level frames", [&] { return meter.Measure("level", g_gameFrames); }, 4 * g_gameFrames);
  // Moves one after another, each clicked as soon as the board rests, while the window runs.
  route.add("level moving frames", [&, second = static_cast<CGameCell*>(nullptr), wait = 0]() mutable {
    if (meter.Measure("moving", g_gameFrames)) return true;
    CGameField* board = route.game()->getBoard();
    auto click = [&](const CGameCell& cell) {
      const Quenlor::CVector3& p = cell.getPosition();
      route.click(static_cast<int>(p.x + 400.0f), static_cast<int>(300.0f - p.y));
    };
    if (wait > 0) {
      --wait;
      return false;
    }
    if (second) {
      click(*second);
      second = nullptr;
      return false;
    }
    if (!board || !board->isIdle() || board->isChanged() || !route.settled(GS_PLAY)) return false;
    std::vector<std::pair<CGameCell*, CGameCell*>> moves;
    board->findPossibleMoves(moves);
    if (moves.empty()) return false;
    const auto& move = moves[static_cast<size_t>(g_moves) % moves.size()];
    click(*move.first);
    second = move.second;
    wait = 1;
    ++g_moves;
    return false;
  }, 8 * g_gameFrames);
  route.when("close", [] { return true; }, [&] {
    meter.CloseBare();
    route.close();
  });

  std::vector<std::string> args = {"thalvery", "--data", program.DataFolder(), "--fixed-step", "50", "--seed", "7"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  const int result = runThalvery(static_cast<int>(argv.size()), argv.data());
  root.RemoveFrameHandler(&meter);
  root.RemoveFrameHandler(&route);
  failure = result != 0 ? "the program ended with " + std::to_string(result) : route.failure();
  return failure.empty();
}

// Child: the game with bare frames interleaved (or, `bare` false, alone for its peak memory);
// "name value" lines on standard output.
int GameRun(bool bare) {
  FrameMeter meter(bare);
  std::string failure;
  const double started = NowMs();
  if (!RunGame(meter, failure)) {
    std::fprintf(stderr, "game_bench: %s\n", failure.c_str());
    return 1;
  }
  const double took = NowMs() - started;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  if (!bare) {
    std::printf("game_peak_kb %ld\ngame_run_s %.1f\n", usage.ru_maxrss, took / 1000.0);
    return 0;
  }
  BareScene scene;
  if (!scene.Open()) return 1;
  std::printf("bare1_fragments %.0f\nbare2_fragments %.0f\n",
              static_cast<double>(scene.loop.Fragments(scene.first, scene.none)),
              static_cast<double>(scene.loop.Fragments(scene.first, scene.second)));
  for (const auto& entry : meter.windows()) {
    const FrameMeter::Window& w = entry.second;
    const char* name = entry.first.c_str();
    std::printf("%s_cpu_ms %.4f\n%s_work_ms %.4f\n%s_bare2_work_ms %.4f\n", name, Median(w.cpu), name,
                Median(w.work), name, Median(w.bare2Work));
    std::printf("%s_ms %.4f\n%s_fragments %.0f\n%s_calls %.0f\n%s_bare1_ms %.4f\n%s_bare2_ms %.4f\n", name,
                Median(w.times), name, Median(w.fragments), name, Median(w.calls), name, Median(w.bare1), name,
                Median(w.bare2));
  }
  std::printf("moves %d\n", g_moves);
  return 0;
}

// ---- first frames ----

// Prints when the program's first frame was finished.
class FirstFrame : public Quenlor::CFrameHandler {
 public:
  bool FrameEnded(const Quenlor::CFrameEvent&) override {
    if (m_bDone) return true;
    glFinish();
    bench::PrintFirstFrame();
    m_bDone = true;
    return true;
  }

 private:
  bool m_bDone = false;
};

// Child: the entry function over `data` for one frame, as a player starts the game.
int FirstFrameGame(const std::string& data) {
  static FirstFrame first;
  Quenlor::CRoot::Instance().AddFrameHandler(&first);
  std::vector<std::string> args = {"thalvery", "--data", data, "--frames", "1"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  return runThalvery(static_cast<int>(argv.size()), argv.data());
}

// ---- the load beside a busy run ----

// One thread per core, each stirring a buffer of its own (integer work with memory traffic that
// stays in the core's cache), until the load is destroyed.
class BusyLoad {
 public:
  BusyLoad() {
    const long cores = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
    for (long i = 0; i < cores; ++i)
      m_threads.emplace_back([this, seed = static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull + 1] {
        std::vector<uint64_t> buffer(4096);
        uint64_t x = seed;
        while (!m_stop.load(std::memory_order_relaxed)) {
          for (int n = 0; n < 4096; ++n) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            buffer[x & 4095] += x;
          }
        }
        m_sink.fetch_add(buffer[seed & 4095], std::memory_order_relaxed);
      });
  }
  ~BusyLoad() {
    m_stop = true;
    for (std::thread& thread : m_threads) thread.join();
  }
  BusyLoad(const BusyLoad&) = delete;
  BusyLoad& operator=(const BusyLoad&) = delete;

 private:
  std::atomic<bool> m_stop{false};
  std::atomic<uint64_t> m_sink{0};
  std::vector<std::thread> m_threads;
};

// ---- the parent ----

struct Child {
  std::map<std::string, double> values;
  double startedMs = 0.0;
  long peakKb = 0;
  bool ok = false;
};

// Runs `program arguments`, its "name value" lines read from its standard output.
Child RunChild(const std::string& program, const std::vector<std::string>& arguments) {
  Child child;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return child;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<std::string> args = {program};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  child.startedMs = NowMs();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  std::string output;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  if (spawned != 0) return child;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  child.peakKb = usage.ru_maxrss;
  child.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::istringstream lines(output);
  std::string name;
  double value = 0.0;
  while (lines >> name) {
    if (lines >> value) {
      child.values[name] = value;
    } else {
      lines.clear();
      lines.ignore(1 << 20, '\n');
    }
  }
  if (!child.ok) std::fprintf(stderr, "game_bench: %s %s failed\n", program.c_str(), arguments.empty() ? "" : arguments[0].c_str());
  return child;
}

std::string Load() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

// One way of running the children: quiet or with the load beside them, and the flush count they
// get (empty: the driver's own rule).
struct Setup {
  std::string label;
  bool busy = false;
  std::string flush;
};

int Parent(const std::vector<std::string>& flushes) {
  std::printf("game_bench: load average %s (1, 5, 15 min), %ld cores\n", Load().c_str(), sysconf(_SC_NPROCESSORS_ONLN));
  std::fflush(stdout);

  // A data copy and a home with the stored player, for the first-frame children.
  testsupport::TempDir home, data;
  fs::copy(std::string(QUENLOR_DEMO_BIN) + "/game", data.path() + "/game", fs::copy_options::recursive);
  fs::copy_file(std::string(QUENLOR_DEMO_BIN) + "/game.dat", data.path() + "/game.dat");
  const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", home.path().c_str(), 1);
  unsetenv("XDG_DOCUMENTS_DIR");
  StoreProfile(home.path() + "/Documents/Thalvery 1.0", 2);

  // Quiet and busy rounds alternate, so a change in the machine's own load reaches both alike.
  std::vector<Setup> setups;
  for (const std::string& flush : flushes)
    for (bool busy : {false, true}) {
      std::string label = busy ? "busy" : "quiet";
      if (!flush.empty()) label += ", QUENLOR_DRAWS_PER_FLUSH=" + flush;
      setups.push_back({label, busy, flush});
    }
  // Each setup's children run with its flush count and, busy, the load beside them.
  auto enter = [](const Setup& setup) {
    if (setup.flush.empty())
      unsetenv("QUENLOR_DRAWS_PER_FLUSH");
    else
      setenv("QUENLOR_DRAWS_PER_FLUSH", setup.flush.c_str(), 1);
    return setup.busy ? std::make_unique<BusyLoad>() : nullptr;
  };
  std::map<std::string, std::vector<double>> bareFirst, gameFirst;
  // The main thread's processor milliseconds and the page faults before the first frame.
  std::map<std::string, std::vector<double>> bareCpu, gameCpu, bareFaults, gameFaults;
  for (int i = 0; i < kFirstFrameRuns; ++i) {
    for (const Setup& setup : setups) {
      std::unique_ptr<BusyLoad> load = enter(setup);
      Child bare = RunChild(kBareFrame, {});
      Child game = RunChild("/proc/self/exe", {"--first-frame-game", data.path() + "/game"});
      if (bare.ok && bare.values.count("first_frame_at")) {
        bareFirst[setup.label].push_back(bare.values["first_frame_at"] - bare.startedMs);
        bareCpu[setup.label].push_back(bare.values["first_frame_cpu"]);
        bareFaults[setup.label].push_back(bare.values["first_frame_faults"]);
      }
      if (game.ok && game.values.count("first_frame_at")) {
        gameFirst[setup.label].push_back(game.values["first_frame_at"] - game.startedMs);
        gameCpu[setup.label].push_back(game.values["first_frame_cpu"]);
        gameFaults[setup.label].push_back(game.values["first_frame_faults"]);
      }
    }
  }
  setenv("HOME", oldHome.c_str(), 1);

  std::map<std::string, std::map<std::string, std::vector<double>>> figures;  // by setup, then name
  std::map<std::string, std::string> loads;  // by setup: the machine's load at each run's start
  std::vector<double> gamePeak, barePeak;
  for (int i = 0; i < kGameRuns; ++i) {
    for (const Setup& setup : setups) {
      const std::string now = Load();
      loads[setup.label] += (loads[setup.label].empty() ? "" : ", ") + now.substr(0, now.find(' '));
      std::unique_ptr<BusyLoad> load = enter(setup);
      Child run = RunChild("/proc/self/exe", {"--game-run"});
      if (!run.ok) return 1;
      for (const auto& entry : run.values) figures[setup.label][entry.first].push_back(entry.second);
    }
    enter(setups.front());
    Child alone = RunChild("/proc/self/exe", {"--game-run", std::to_string(kFrames), "--no-bare"});
    if (alone.ok) gamePeak.push_back(static_cast<double>(alone.peakKb) / 1024.0);
    Child bare = RunChild(kBareFrame, {"--frames", std::to_string(kFrames)});
    if (bare.ok) barePeak.push_back(static_cast<double>(bare.peakKb) / 1024.0);
  }
  const double screen = static_cast<double>(kWidth) * kHeight;
  for (const Setup& setup : setups) {
    auto figure = [&](const std::string& name) { return Median(figures[setup.label][name]); };
    std::printf("\nFrames, %s%s (median of %d runs of %d frames each, every frame finished; bare frames in\n"
                "blocks of %d between the game's, the ratios against those of the same window; the machine's load\n"
                "at each run's start %s):\n",
                setup.label.c_str(), setup.busy ? ", one full-speed thread per core beside them" : "", kGameRuns,
                kFrames, kBlock, loads[setup.label].c_str());
    std::printf("%-14s %9s %9s %11s %10s %9s\n", "frame", "ms", "fps", "x bare 1q", "x bare 2q", "screens");
    auto row = [&](const char* label, const std::string& name) {
      const double ms = figure(name + "_ms"), one = figure(name + "_bare1_ms"), two = figure(name + "_bare2_ms");
      std::printf("%-14s %9.3f %9.1f %11.2f %10.2f %9.2f   %.0f GL calls   (bare %.3f / %.3f ms)\n", label, ms,
                  ms > 0 ? 1000.0 / ms : 0.0, one > 0 ? ms / one : 0.0, two > 0 ? ms / two : 0.0,
                  figure(name + "_fragments") / screen, figure(name + "_calls"), one, two);
      // The rest of the frame the main thread waits while the rasteriser's threads draw.
      const double work = figure(name + "_work_ms"), bareWork = figure(name + "_bare2_work_ms");
      std::printf("%-14s   main thread busy %.3f ms (the game, the driver's state and draw calls); processor\n"
                  "%-14s   time of all threads %.3f ms, %.2f x the bare 2q frame's %.3f ms\n", "",
                  figure(name + "_cpu_ms"), "", work, bareWork > 0 ? work / bareWork : 0.0, bareWork);
    };
    std::printf("%-14s %9s %9s %11s %10s %9.2f\n", "bare 1 quad", "", "", "", "", figure("bare1_fragments") / screen);
    std::printf("%-14s %9s %9s %11s %10s %9.2f\n", "bare 2 quads", "", "", "", "", figure("bare2_fragments") / screen);
    row("menu", "menu");
    row("level at rest", "level");
    row("level moving", "moving");
    std::printf("(moves played in the moving window: %.0f)\n", figure("moves"));
  }

  std::printf("\n");
  for (const Setup& setup : setups) {
    const double bareStart = Median(bareFirst[setup.label]), gameStart = Median(gameFirst[setup.label]);
    std::printf("First frame finished after start, %s (median of %d): bare %.1f ms, game %.1f ms: %.2f x bare\n",
                setup.label.c_str(), kFirstFrameRuns, bareStart, gameStart, bareStart > 0 ? gameStart / bareStart : 0.0);
    std::printf("  before it, the main thread busy: bare %.1f ms, game %.1f ms; page faults: bare %.0f, game %.0f\n",
                Median(bareCpu[setup.label]), Median(gameCpu[setup.label]), Median(bareFaults[setup.label]),
                Median(gameFaults[setup.label]));
  }
  const double bareMb = Median(barePeak), gameMb = Median(gamePeak);
  std::printf("Peak memory (resident): bare loop %.1f MB, game through menu and level %.1f MB: %.2f x bare\n", bareMb,
              gameMb, bareMb > 0 ? gameMb / bareMb : 0.0);
  std::printf("\nGoals, quiet and busy: the menu at most 1.0 x bare 2q, the level at rest at most 1.15 x and moving at\n"
              "most 1.35 x; the first frame at most 2.0 x bare; peak memory at most 135 MB.\n");
  std::printf("game_bench: load average %s at the end\n", Load().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (!std::getenv("ALSOFT_DRIVERS")) setenv("ALSOFT_DRIVERS", "null", 1);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--game-run") {
    if (argc > 2) g_gameFrames = std::max(1, std::atoi(argv[2]));
    return GameRun(!(argc > 3 && std::strcmp(argv[3], "--no-bare") == 0));
  }
  if (mode == "--first-frame-game" && argc > 2) return FirstFrameGame(argv[2]);
  // "--flush A,B": each setup also with QUENLOR_DRAWS_PER_FLUSH=A and =B, interleaved.
  std::vector<std::string> flushes = {""};
  if (mode == "--flush" && argc > 2) {
    flushes.clear();
    std::stringstream list(argv[2]);
    for (std::string value; std::getline(list, value, ',');) flushes.push_back(value);
  } else if (!mode.empty()) {
    std::fprintf(stderr, "usage: game_bench [--flush N[,N...]] | [--game-run [FRAMES [--no-bare]]]\n");
    return 2;
  }
  return Parent(flushes);
}
