// What drawing leaves out must never show: one route is played twice on the GL backend, once
// with every draw skip off (plat::SetDrawSkipsOn) and once with them on, and every frame of the
// two runs must be the same picture, byte for byte. The game runs on a fixed step with a seeded
// random source, so both runs see the same frames. Each frame is named for what it shows (a
// swap, a cascade over marked cells, a power-up, the map's zoom ...) and the route must show
// every kind it was written for.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "Board/bombs.h"
#include "Board/powerups.h"
#include "Board/trunkeffect.h"
#include "Gui/powerupdialog.h"
#include "gl_route_engine.h"
#include "platform/audio.h"
#include "platform/draw_skips.h"
#include "playthrough.h"
#include "quenlor_d3d9renderwindow.h"
#include "quenlor_screenshot.h"
#include "scoped_env.h"
#include "stages.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// One frame of a run: what it showed and its picture's digest.
struct Frame {
  std::string kind;
  uint64_t digest = 0;
};

uint64_t Digest(const std::vector<uint32_t>& pixels) {
  uint64_t h = 1469598103934665603ull;
  for (uint32_t p : pixels) {
    h ^= p;
    h *= 1099511628211ull;
  }
  return h;
}

class GlSkips : public PlaythroughOn<GlRouteEngine> {
 protected:
  // Each run is a process of its own (two programs in one process do not share GL well); the
  // fixture's program is made there.
  void SetUp() override {
    env.set("SDL_VIDEODRIVER", "offscreen");
    env.set("ALSOFT_DRIVERS", "null");
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = std::string(QUENLOR_E2E_PICTURES) + "/" + test->name();
    fs::remove_all(folder);
    fs::create_directories(folder + "/skips-off");
    fs::create_directories(folder + "/skips-on");
  }
  void TearDown() override {}

  std::unique_ptr<plat::ISoundBackend> SoundBackend() override { return plat::CreateOpenALSoundBackend(); }

  // Both runs side by side, each in a child process: its frames (one line each: digest, kind)
  // and then its failures (lines starting with "!") in a file.
  void PlayBoth(const std::function<void()>& build, std::vector<Frame>& off, std::vector<Frame>& on,
                std::vector<std::string>& failures) {
    const pid_t offChild = Child(false, build), onChild = Child(true, build);
    for (pid_t child : {offChild, onChild}) {
      int status = 0;
      ASSERT_GT(child, 0);
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a run ended with status " << status;
    }
    for (bool skips : {false, true}) {
      std::ifstream in(folder + (skips ? "/skips-on" : "/skips-off") + "/frames.txt");
      std::vector<Frame>& frames = skips ? on : off;
      for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] == '!') {
          failures.push_back(std::string(skips ? "skips on: " : "skips off: ") + line.substr(1));
          continue;
        }
        std::istringstream fields(line);
        Frame frame;
        fields >> std::hex >> frame.digest;
        fields.get();
        std::getline(fields, frame.kind);
        frames.push_back(frame);
      }
    }
  }

  pid_t Child(bool skips, const std::function<void()>& build) {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // The child: one run, its record written, and out without the parent's exit handlers.
    PlaythroughOn::SetUp();
    plat::SetDrawSkipsOn(skips);
    build();
    path = folder + (skips ? "/skips-on" : "/skips-off");
    route->setWatch([this] { Record(); });
    route->setPictureHook([this](size_t index, const std::string& name) {
      char prefix[16];
      std::snprintf(prefix, sizeof prefix, "/%02zu-", index);
      std::string slug = name;
      for (char& c : slug)
        if (c == ' ') c = '-';
      Quenlor::SaveBackBufferPng(program->engine->root().GetRenderWindow(), path + prefix + slug + ".png");
    });
    const int exitCode = Run();
    std::ofstream out(path + "/frames.txt");
    for (const Frame& frame : frames) out << std::hex << frame.digest << " " << frame.kind << "\n";
    if (exitCode != 0) out << "!the program ended with " << std::dec << exitCode << "\n";
    if (!route->failure().empty()) out << "!" << route->failure() << ", states " << Describe(route->states()) << "\n";
    for (const std::string& line : DemoProgram::ErrorLines(program->Log())) out << "!log: " << line << "\n";
    out.close();
    std::fflush(stdout);
    _exit(0);
  }

  // Each frame as it was presented: its kind and its digest.
  void Record() {
    Quenlor::CD3D9RenderWindow* window = program->engine->root().GetRenderWindow();
    plat::ISurface* backBuffer = window ? window->GetBackBufferSurface() : nullptr;
    std::vector<uint32_t> pixels;
    if (!backBuffer || backBuffer->ReadPixels(pixels) != plat::DEV_OK) return;
    frames.push_back({Kind(), Digest(pixels)});
    // Pictures of the frames QUENLOR_SKIPS_PICTURES lists ("275,322"), for a look at a failure.
    if (const char* listed = std::getenv("QUENLOR_SKIPS_PICTURES")) {
      std::istringstream list(listed);
      for (std::string number; std::getline(list, number, ',');)
        if (!number.empty() && std::stoul(number) == frames.size() - 1)
          Quenlor::SaveBackBufferPng(window, path + "/frame-" + number + ".png");
    }
  }

  // What the frame shows, as the cases the skips must hold in.
  std::string Kind() {
    CGame* game = route->game();
    if (!game) return "start";
    const float fade = game->getRequests().getFade().getValue();
    const bool fading = fade > 0.0f && fade < 1.0f;
    switch (game->getState()) {
      case GS_MENU:
        return fading ? "fade" : "menu";
      case GS_MAP: {
        CRSScreenQuadChild* quad = route->app() ? route->app()->getScreenQuad() : nullptr;
        return quad && quad->getZoom().active ? "map zoom" : fading ? "fade" : "map";
      }
      case GS_MINIGAME:
        return fading ? "fade" : "mini-game";
      case GS_PREPARATION:
        return fading ? "fade" : "power-up choice";
      case GS_PRESPLASH:
        return "splash";
      case GS_LOADING:
        return "loading";
      case GS_WON:
        return fading ? "fade" : "level won";
      case GS_LEVEL_COMICS:
        return fading ? "fade" : "comics";
      case GS_PLAY:
        break;
      default:
        return fading ? "fade" : "state " + std::to_string(game->getState());
    }
    CGameField* board = game->getBoard();
    const float offset = game->getPanel().getOffset();
    const float was = lastOffset;
    lastOffset = offset;
    if (fading) return "fade";
    if (was > -1000.0f && offset > was) return "panel sliding in";
    if (was > -1000.0f && offset < was) return "panel sliding out";
    if (!board) return "play";
    if (board->getTrunkEffect().isPlaying()) return "chest";
    for (CBaseCellDestructor* d : board->getActiveDestructors()) {
      if (dynamic_cast<CBasePowerup*>(d) || dynamic_cast<CSplinterBomb*>(d) || dynamic_cast<COneTypeBomb*>(d) ||
          dynamic_cast<CBomb*>(d) || dynamic_cast<CDiagonalBomb*>(d))
        return "power-up";
      return "bonus item";
    }
    if (board->getSwapFirst()) return "swap";
    if (!board->isIdle()) {
      for (const CGameCell* cell : board->getCells())
        if (cell->isMarked()) return "cascade with marked cells";
      return "cascade";
    }
    if (CItemTooltips::getSingleton().isShowing()) return hintShown ? "hint" : "tooltip";
    return "level at rest";
  }

  // The two runs, frame by frame: the same kinds, the same pictures. Then every kind in `kinds`
  // was seen.
  void Compare(const std::vector<Frame>& off, const std::vector<Frame>& on, const std::vector<std::string>& failures,
               const std::set<std::string>& kinds) {
    for (const std::string& failure : failures) ADD_FAILURE() << failure;
    std::map<std::string, int> seen, differing;
    std::map<std::string, size_t> first;
    size_t kindsDiffer = 0;
    for (size_t i = 0; i < std::min(off.size(), on.size()); ++i) {
      if (off[i].kind != on[i].kind) {
        if (kindsDiffer++ == 0)
          ADD_FAILURE() << "the runs part at frame " << i << ": " << off[i].kind << " / " << on[i].kind;
        continue;
      }
      ++seen[on[i].kind];
      if (off[i].digest != on[i].digest && differing[on[i].kind]++ == 0) first[on[i].kind] = i;
    }
    EXPECT_EQ(off.size(), on.size());
    std::ostringstream summary;
    for (const auto& [kind, count] : seen) summary << "  " << kind << ": " << count << " frames\n";
    std::printf("frames compared, skips off against on:\n%s", summary.str().c_str());
    for (const auto& [kind, count] : differing)
      ADD_FAILURE() << kind << ": " << count << " of " << seen[kind] << " frames differ with the skips on, the first "
                    << first[kind] << " (QUENLOR_SKIPS_PICTURES=" << first[kind] << " keeps both pictures of it)";
    for (const std::string& kind : kinds) EXPECT_GT(seen[kind], 0) << "no frame showed " << kind;
  }

  // The level file of level `level` (from 0) with cell (column, row) given `codes` (two hex
  // digits a cell, along the row).
  void SetCells(const std::string& file, int column, int row, const std::string& codes) {
    const std::string levelPath = program->DataFolder() + "/" + file;
    std::ifstream in(levelPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string level = text.str();
    const size_t at = level.find("value=\"");
    ASSERT_NE(at, std::string::npos) << levelPath;
    level.replace(at + 7 + 2 * (row * 8 + column), codes.size(), codes);
    std::ofstream(levelPath, std::ios::binary) << level;
  }

  // A move both of whose cells lie in rows above `row`, the first found; null pair if none.
  static Move MoveAbove(CGameField& board, int row) {
    std::vector<Move> moves;
    board.findPossibleMoves(moves);
    for (const Move& move : moves)
      if (move.first->getGridPos().y < row && move.second->getGridPos().y < row) return move;
    return {nullptr, nullptr};
  }

  // Frames of the level at rest, a few, then on.
  void RestAWhile(const std::string& name, int count) {
    route->add(name, [&, count, frames = 0]() mutable {
      if (!Settled(GS_PLAY) || !AtRest(Game().getBoard()) || CItemTooltips::getSingleton().isShowing()) return false;
      return ++frames > count;
    });
  }

  // Tooltips that open are read for a few frames once the panel and the fade rest, then
  // clicked away.
  void CloseTooltipsAtRest(const std::string& name) {
    route->add(name, [&, shown = 0, wait = 0]() mutable {
      if (!Settled(GS_PLAY)) return false;
      if (wait > 0) return --wait, false;
      if (CItemTooltips::getSingleton().isShowing()) {
        if (Game().getPanel().getOffset() < 0 || Game().getRequests().getFade().getValue() != 1.0f) return false;
        if (++shown % 8 == 0) {
          route->click(400, 560);
          wait = 3;
        }
        return false;
      }
      return AtRest(Game().getBoard()) && CItemTooltips::getSingleton().getClosing().empty();
    });
  }

  // One move off the bottom rows: the swap, its matches and the falls, until the board rests.
  void MoveAboveAndSettle(const std::string& name) {
    route->add(name, [&, moved = false, wait = 0]() mutable {
      if (!Settled(GS_PLAY)) return false;
      if (Pacing(wait)) return false;
      CGameField* board = Game().getBoard();
      if (!AtRest(board)) return false;
      if (moved) return true;
      const Move move = MoveAbove(*board, 5);
      if (!move.first) return false;
      ClickCell(*move.first);
      second = move.second;
      moved = true;
      return false;
    });
  }

  // The map's zoom run through towards a spot and stopped: the scene drawn into the render
  // targets and shown through the screen quad. (The game's flow does not start it.)
  void MapZoom() {
    route->add("the map's zoom", [&, frames = 0]() mutable {
      if (!Settled(GS_MAP) || Game().getRequests().getFade().getValue() != 1.0f) return false;
      CRSScreenQuadChild* quad = route->app()->getScreenQuad();
      if (frames == 0) quad->start(Quenlor::CVector3(120.0f, -80.0f, 0.0f));
      if (++frames < 36) return false;
      quad->stop();
      return true;
    });
  }

  testsupport::ScopedEnv env;
  std::string folder, path;
  std::vector<Frame> frames;
  float lastOffset = -1000.0f;
  bool hintShown = false;
};

// Level 1 of a stored player, with its chest one match from the bottom and a crab on the board:
// the menu, the map's zoom, the mini-game, the power-up choice, the level sliding in with its
// tooltip, a hint, a swap and its cascade, the crab fired, the power-up used, the chest brought
// down, and the level's end.
TEST_F(GlSkips, LevelOneFromTheMenuToItsChestDrawsTheSameWithTheSkipsOff) {
  auto build = [&] {
    StoreProfile(0, 3, 7330, "0011100110");
    // The chest in row 6 of column 3 over kinds 2 2 1 2 from column 2 of row 7: exchanging the
    // last two brings it down. A crab (clearing its row) in row 3.
    SetCells("level02.xml", 3, 6, "93");
    SetCells("level02.xml", 2, 7, "82828182");
    SetCells("level02.xml", 4, 3, "90");
    MenuWithStoredPlayer();
    route->add("menu a while", [frames = 0]() mutable { return ++frames > 10; });
    PlayContinue();
    MapZoom();
    LeaveMapAt(1);
    route->add("mini-game shown", [&] { return Settled(GS_MINIGAME) && MiniGameAtRest(); });
    MiniGameUntilFishFreed();
    // The first power-up offered, hovered, clicked, OK.
    route->add("power-up chosen", [&, frame = 0]() mutable {
      if (Entering(GS_PLAY)) return true;
      if (!Settled(GS_PREPARATION)) return false;
      const CEGUI::Window* ok = e2e::Route::findText(Quenlor::ToGuiString(CXMLLocale::getText(18)));
      CPowerupChooseDialog& dialog = Game().getPowerupDialog();
      if (!ok || dialog.getItems().empty()) return false;
      const Quenlor::CVector3 p = dialog.getItems().front()->getPosition();
      const int step = frame++;
      if (step == 0) route->move(static_cast<int>(p.x + 400.0f), static_cast<int>(300.0f - p.y));
      if (step == 8) ClickAt(p);
      if (step == 12) route->clickWindow(ok);
      return false;
    });
    CloseTooltipsAtRest("level in play, its tooltips closed");
    RestAWhile("level at rest", 5);
    route->add("a hint", [&, frames = 0]() mutable {
      CGameField* board = Game().getBoard();
      if (!hintShown) {
        const Move move = MoveAbove(*board, 5);
        if (!move.first) return false;
        CItemTooltips::getSingleton().showHint(move.first, move.second);
        hintShown = CItemTooltips::getSingleton().isShowing();
        return false;
      }
      if (++frames == 12) route->click(400, 560);
      if (frames < 12 || !AtRest(board) || !CItemTooltips::getSingleton().getClosing().empty()) return false;
      hintShown = false;
      return true;
    });
    MoveAboveAndSettle("a swap and its cascade");
    CloseTooltipsAtRest("tooltips after the swap");
    route->add("the crab fired", [&, moved = false, wait = 0]() mutable {
      if (!Settled(GS_PLAY) || Pacing(wait)) return false;
      CGameField* board = Game().getBoard();
      if (!AtRest(board)) return false;
      if (moved) return true;
      CGameCell* crab = nullptr;
      for (CGameCell* cell : board->getCells())
        if (cell->getItem() && cell->getItem()->getType() == eHorz && cell->getGridPos().y < 5) crab = cell;
      if (!crab) return true;  // taken by the swap's matches
      const GRID_POS p = crab->getGridPos();
      CGameCell* neighbour = board->getCell(p.x + (p.x > 0 ? -1 : 1), p.y);
      ClickCell(*crab);
      second = neighbour;
      moved = true;
      return false;
    });
    CloseTooltipsAtRest("tooltips after the crab");
    route->add("the power-up used", [&, stage = 0, wait = 0]() mutable {
      if (!Settled(GS_PLAY) || Pacing(wait)) return false;
      CGameField* board = Game().getBoard();
      CGamePanel& panel = Game().getPanel();
      if (!AtRest(board)) return false;
      switch (stage) {
        case 0:
          // The fill as matches would bring it; the button takes clicks once it has shown full.
          panel.addPowerupFill(1.0f);
          wait = 5;
          stage = panel.isPowerupFull() ? 1 : 0;
          return false;
        case 1:
          if (CGameServices::getSingleton().getArmedPowerup() >= 0) {
            ClickCell(*board->getCell(4, 1));
            wait = 3;
            stage = 2;
            return false;
          }
          route->clickWindow(panel.getPowerupButton().getWindow());
          wait = 5;
          return false;
        default:
          return true;
      }
    });
    CloseTooltipsAtRest("tooltips after the power-up");
    PlayUntilWon(1500);
    route->add("after the level", [&, frames = 0]() mutable { return Settled(GS_WON) && ++frames > 20; });
    route->when("close", [] { return true; }, [&] { route->close(); });
  };
  std::vector<Frame> off, on;
  std::vector<std::string> failures;
  PlayBoth(build, off, on, failures);
  Compare(off, on, failures,
          {"menu", "fade", "map zoom", "mini-game", "power-up choice", "panel sliding in", "tooltip", "hint",
           "level at rest", "swap", "cascade with marked cells", "bonus item", "power-up", "chest", "panel sliding out",
           "level won"});
}

// The first start: the profile dialog over the menu, the name typed, New game, the comics'
// pictures fading in page by page, the map.
TEST_F(GlSkips, FirstStartAndTheComicsDrawTheSameWithTheSkipsOff) {
  auto build = [&] {
    FirstStart();
    NewGameToMap();
    route->add("map a while", [&, frames = 0]() mutable { return Settled(GS_MAP) && ++frames > 10; });
    route->when("close", [] { return true; }, [&] { route->close(); });
  };
  std::vector<Frame> off, on;
  std::vector<std::string> failures;
  PlayBoth(build, off, on, failures);
  Compare(off, on, failures, {"fade", "comics", "map"});
}

// Full screen on a desktop of another size (the offscreen driver's 1024 x 768): the back buffer
// drawn into a framebuffer that is scaled into the window. The menu, the level sliding in with
// its tooltip, a swap and its cascade, the escape to the menu.
TEST_F(GlSkips, AWindowOfAnotherSizeDrawsTheSameWithTheSkipsOff) {
  auto build = [&] {
    StoreProfile(1, 3, 7330, "1111111111", true);
    // A window of the back buffer's size would not be one of another size.
    route->add("a window of another size", [&] {
      unsigned width = 0, height = 0;
      program->engine->root().GetRenderWindow()->GetPlatformWindow()->GetClientSize(width, height);
      return Settled(GS_MENU) && width * height > 800u * 600u;
    });
    MenuWithStoredPlayer();
    route->add("menu a while", [frames = 0]() mutable { return ++frames > 10; });
    PlayContinue();
    MapToPlay();
    CloseTooltipsAtRest("level in play");
    RestAWhile("level at rest", 5);
    MoveAboveAndSettle("a swap and its cascade");
    CloseTooltipsAtRest("tooltips after the swap");
    route->when("escape to the menu", [] { return true; }, [&] { route->key(VK_ESCAPE, SCAN_ESCAPE); });
    route->add("menu again", [&, frames = 0]() mutable { return Settled(GS_MENU) && ++frames > 10; });
    route->when("close", [] { return true; }, [&] { route->close(); });
  };
  std::vector<Frame> off, on;
  std::vector<std::string> failures;
  PlayBoth(build, off, on, failures);
  Compare(off, on, failures,
          {"menu", "fade", "panel sliding in", "tooltip", "level at rest", "swap", "cascade with marked cells"});
}

}  // namespace
}  // namespace e2e
