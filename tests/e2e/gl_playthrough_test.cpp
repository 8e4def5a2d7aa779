// The play-through on the GL backend (SDL's offscreen driver, OpenAL's null device), input as
// SDL events, with a picture of the screen at every step in <build>/e2e-pictures/<test>/.
#include <stb_image.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

#include "Gui/digitcounter.h"
#include "Gui/messagebox.h"
#include "Gui/ruleswindow.h"
#include "gl_route_engine.h"
#include "playthrough.h"
#include "platform/audio.h"
#include "quenlor_screenshot.h"
#include "quenlor_timer.h"
#include "scoped_env.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// One picture and what was on screen when it was taken.
struct Picture {
  std::string step, file;
  size_t index = 0;  // of the step it was taken in
  int state = -1;
  // Back-buffer pixels around the board's cells while a level is in play; empty otherwise.
  plat::Rect board;
  bool inPlay = false;
};

// Brightness spread and colour variety of a rectangle of an RGB picture.
struct Stats {
  double variance = 0.0;  // of the grey level
  int colours = 0;        // 3-bit-per-channel colours covering at least 0.5 % of the area each
};

Stats Measure(const unsigned char* rgb, int width, const plat::Rect& r) {
  double sum = 0.0, squares = 0.0;
  std::map<int, int> counts;
  const int area = (r.x2 - r.x1) * (r.y2 - r.y1);
  for (int y = r.y1; y < r.y2; ++y)
    for (int x = r.x1; x < r.x2; ++x) {
      const unsigned char* p = rgb + (static_cast<size_t>(y) * width + x) * 3;
      const double grey = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
      sum += grey;
      squares += grey * grey;
      ++counts[(p[0] >> 5) << 6 | (p[1] >> 5) << 3 | p[2] >> 5];
    }
  Stats stats;
  if (area <= 0) return stats;
  const double mean = sum / area;
  stats.variance = squares / area - mean * mean;
  for (const auto& entry : counts) stats.colours += entry.second * 200 >= area;
  return stats;
}

class GlPlaythrough : public PlaythroughOn<GlRouteEngine> {
 protected:
  void SetUp() override {
    env.set("SDL_VIDEODRIVER", "offscreen");
    env.set("ALSOFT_DRIVERS", "null");
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = std::string(QUENLOR_E2E_PICTURES) + "/" + test->name();
    fs::remove_all(folder);
    fs::create_directories(folder);
    PlaythroughOn::SetUp();
    route->setPictureHook([this](size_t index, const std::string& name) { TakePicture(index, name); });
    // A player acts once the screen shows, not in the dark of a fade; the pictures are then
    // of what the player saw.
    route->setReady([this] {
      CGame* game = route->game();
      const float fade = game ? game->getRequests().getFade().getValue() : 0.5f;
      return fade <= 0.1f || fade >= 0.9f;
    });
  }

  std::unique_ptr<plat::ISoundBackend> SoundBackend() override { return plat::CreateOpenALSoundBackend(); }

  void TakePicture(size_t index, const std::string& step) {
    std::string slug = step;
    for (char& c : slug)
      if (c == ' ') c = '-';
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%02zu-", pictures.size());
    Picture picture;
    picture.step = step;
    picture.index = index;
    picture.file = folder + "/" + prefix + slug + ".png";
    picture.state = Game().getState();
    if (!Quenlor::SaveBackBufferPng(program->engine->root().GetRenderWindow(), picture.file))
      throw std::runtime_error("no picture for " + step);
    if (CGameField* board = Settled(GS_PLAY) ? Game().getBoard() : nullptr) {
      picture.inPlay = true;
      picture.board = {800, 600, 0, 0};
      for (const CGameCell* cell : board->getCells()) {
        if (!cell->isEnabled()) continue;
        // World (x, y) on the 2-D camera is pixel (x + 400, 300 - y).
        const int x = static_cast<int>(cell->getPosition().x + 400.0f);
        const int y = static_cast<int>(300.0f - cell->getPosition().y);
        picture.board.x1 = std::min(picture.board.x1, x);
        picture.board.y1 = std::min(picture.board.y1, y);
        picture.board.x2 = std::max(picture.board.x2, x + 1);
        picture.board.y2 = std::max(picture.board.y2, y + 1);
      }
    }
    pictures.push_back(picture);
    // Where the board stood when the route gave up: the cells whose items never came to rest.
    if (CGameField* board = Game().getBoard(); board && step.rfind("gave up", 0) == 0) {
      for (const CGameCell* cell : board->getCells())
        if (!cell->isIdle())
          boardNote += " (" + std::to_string(cell->getGridPos().x) + "," + std::to_string(cell->getGridPos().y) + ")";
      boardNote = "cells not at rest:" + boardNote + (board->isIdle() ? ", board idle" : ", board busy");
    }
  }

  // The splash with the loading bar, before the first-start dialog.
  void Splash() {
    route->add("splash and loading", [&] { return Entering(GS_LOADING) && !Game().isChangeRequested(); }, 400);
  }

  // A picture of the level in play, its board settled.
  void LevelInPlay() {
    route->add("level in play", [&] {
      CGameField* board = Settled(GS_PLAY) ? Game().getBoard() : nullptr;
      return board && board->isIdle() && !board->isChanged() && Game().getRequests().getFade().getValue() == 1.0f;
    });
  }

  // Three looks at a level, with the panel slid in and at rest: an item picked (its selected
  // look), the same a few seconds later (the clock has run on, nothing else was done), and the
  // board at rest a few seconds after that item's match (the score has counted it). An open
  // tooltip stops the clock, so the route closes them as a player would.
  void ClockAndScoreAroundAMatch() {
    auto panelAtRest = [&] {
      const CGamePanel& panel = Game().getPanel();
      if (panel.getOffset() < 0) return false;
      for (int i = 0; i < 3; ++i) {
        const CSlideMotion& motion = panel.getSlideMotion(i);
        if (std::fabs(motion.getPosition().x - motion.getBase().x) > 0.5f) return false;
      }
      return true;
    };
    route->add("an item picked", [&, panelAtRest, wait = 0]() mutable {
      if (!Settled(GS_PLAY) || !panelAtRest()) return false;
      if (Pacing(wait)) return false;
      CGameField* board = Game().getBoard();
      if (picked)
        return board->getSelected() == picked && picked->getItem() &&
               picked->getItem()->getAnimator().getState() == eCursor;
      if (!AtRest(board)) return false;
      std::vector<std::pair<CGameCell*, CGameCell*>> moves;
      board->findPossibleMoves(moves);
      if (moves.empty()) return false;
      picked = moves.front().first;
      pickedPartner = moves.front().second;
      ClickCell(*picked);
      wait = 2;
      pickedAt = Quenlor::CTimer::Instance().GetTime();
      return false;
    });
    route->add("the clock a few seconds on", [&, wait = 0]() mutable {
      if (Pacing(wait)) return false;
      return Quenlor::CTimer::Instance().GetTime() - pickedAt > 4000.0;
    });
    route->add("the score after the match", [&, wait = 0, matchedAt = -1.0]() mutable {
      if (!Settled(GS_PLAY)) return false;
      if (pickedPartner) {
        ClickCell(*pickedPartner);
        pickedPartner = nullptr;
        wait = 2;
        return false;
      }
      if (Pacing(wait)) return false;
      const double now = Quenlor::CTimer::Instance().GetTime();
      if (!AtRest(Game().getBoard())) {
        matchedAt = -1.0;
        return false;
      }
      if (matchedAt < 0.0) matchedAt = now;
      // The digits roll ten a second: at rest well within this.
      return now - matchedAt > 2500.0;
    });
  }

  // How many pixels of a rectangle differ between two pictures of steps (by more than a little
  // in some channel); -1 when either picture is missing.
  int Differing(const std::string& stepA, const std::string& stepB, const plat::Rect& r) {
    const Picture* a = nullptr;
    const Picture* b = nullptr;
    for (const Picture& picture : pictures) {
      if (picture.step == stepA) a = &picture;
      if (picture.step == stepB) b = &picture;
    }
    if (!a || !b) return -1;
    int w = 0, h = 0, n = 0;
    unsigned char* pa = stbi_load(a->file.c_str(), &w, &h, &n, 3);
    unsigned char* pb = stbi_load(b->file.c_str(), &w, &h, &n, 3);
    int count = -1;
    if (pa && pb) {
      count = 0;
      for (int y = r.y1; y < r.y2; ++y)
        for (int x = r.x1; x < r.x2; ++x) {
          const size_t at = (static_cast<size_t>(y) * w + x) * 3;
          for (int c = 0; c < 3; ++c)
            if (std::abs(pa[at + c] - pb[at + c]) > 24) {
              ++count;
              break;
            }
        }
    }
    stbi_image_free(pa);
    stbi_image_free(pb);
    return count;
  }

  // Every step has its picture; none is blank, and the board in play shows its items.
  void ExpectPictures() {
    std::set<size_t> steps;
    for (const Picture& picture : pictures) steps.insert(picture.index);
    EXPECT_EQ(steps.size(), route->stepsDone());
    int inPlay = 0;
    for (const Picture& picture : pictures) {
      int width = 0, height = 0, channels = 0;
      unsigned char* rgb = stbi_load(picture.file.c_str(), &width, &height, &channels, 3);
      if (!rgb) {
        ADD_FAILURE() << picture.file << ": " << stbi_failure_reason();
        continue;
      }
      const Stats whole = Measure(rgb, width, {0, 0, width, height});
      std::printf("%s: state %d, variance %.0f, colours %d", picture.file.c_str(), picture.state, whole.variance,
                  whole.colours);
      EXPECT_EQ(width * 1000 + height, 800600) << picture.file;
      EXPECT_GT(whole.variance, 30.0) << picture.file;
      if (picture.inPlay) {
        ++inPlay;
        const Stats board = Measure(rgb, width, picture.board);
        std::printf(", board (%d %d %d %d) variance %.0f, colours %d", picture.board.x1, picture.board.y1,
                    picture.board.x2, picture.board.y2, board.variance, board.colours);
        EXPECT_GT(board.variance, 800.0) << picture.file;
        EXPECT_GE(board.colours, 8) << picture.file;
      }
      std::printf("\n");
      stbi_image_free(rgb);
    }
    EXPECT_GT(inPlay, 0);
  }

  // The rules with their demonstration under way, the credits over them, and back to the menu
  // through both close buttons.
  void RulesAndCredits() {
    auto current = [&] { return Settled(GS_MENU) ? CDialogManager::getSingleton().getCurrent() : nullptr; };
    auto rules = [&] { return Game().getMenu().getRules(); };
    const CEGUI::String close = Quenlor::ToGuiString("\xCE\x4B");
    route->when("rules", [&] { return Settled(GS_MENU) && e2e::Route::findImage("MenuTexts/mm_Rules_normal"); },
                [&] { route->clickWindow(e2e::Route::findImage("MenuTexts/mm_Rules_normal")); });
    // Two seconds in: the two creatures are on their way.
    route->add("rules shown", [&, current, rules, frames = 0]() mutable {
      return current() == rules() && ++frames > 40;
    });
    route->when("credits", [] { return true; },
                [&] { route->clickWindow(e2e::Route::findText(Quenlor::ToGuiString(CXMLLocale::getText(61)))); });
    route->when("credits shown", [current, rules] { return current() == rules()->getCredits(); },
                [&, close] { route->clickWindow(e2e::Route::findText(close)); });
    route->when("back to the rules", [current, rules] { return current() == rules(); },
                [&, close] { route->clickWindow(e2e::Route::findText(close)); });
    route->add("rules closed", [current, rules] { return current() && current() != rules(); });
  }

  // `count` moves read from the board, each clicked as two cells, the second a few frames after
  // the first, each once the board has come to rest.
  void PlayMoves(int count) {
    route->add("play " + std::to_string(count) + " moves", [&, count, wait = 0]() mutable {
      if (!Settled(GS_PLAY)) return false;
      if (Pacing(wait)) return false;
      CGameField* board = Game().getBoard();
      if (!AtRest(board)) return false;
      if (movesMade == count) return true;
      std::vector<std::pair<CGameCell*, CGameCell*>> moves;
      board->findPossibleMoves(moves);
      if (moves.empty()) return false;
      const auto& move = ChooseMove(*board, moves);
      second = move.second;
      ClickCell(*move.first);
      ++movesMade;
      return false;
    }, 100 * count);
  }

  // Runs the route; then the exit code, the route's end, the states entered, the log, the
  // player in the store and the pictures.
  // `failedSaves`: how many saves the route made fail; each is one error line of the log.
  void RunAndCheck(const std::vector<int>& states, size_t failedSaves = 0) {
    const int exitCode = Run();
    // The log beside the pictures, for a look at a failed run.
    fs::copy_file(program->UserFolder() + "/vasklog.txt", folder + "/vasklog.txt");
    std::printf("%s%s", route->timings().c_str(), output.c_str());
    ASSERT_EQ(exitCode, 0) << program->Log();
    EXPECT_EQ(route->failure(), "") << Describe(route->states()) << "\n" << playNote << "\n" << boardNote;
    EXPECT_TRUE(InOrder(route->states(), states)) << Describe(route->states());
    Lines errors = DemoProgram::ErrorLines(program->Log());
    const auto failedSave = [](const std::string& line) {
      return line.find("left as it was (No space left on device)") != std::string::npos;
    };
    EXPECT_EQ(static_cast<size_t>(std::count_if(errors.begin(), errors.end(), failedSave)), failedSaves);
    errors.erase(std::remove_if(errors.begin(), errors.end(), failedSave), errors.end());
    EXPECT_EQ(errors, Lines{});

    CProfile* player = StoredPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(std::string(player->getName()), kPlayer);

    ExpectPictures();
  }

  CSettingsManager& Store() { return *CSettingsManager::getSingleton(); }

  // The save notice standing over `state`'s screen, at rest (the after-win screen's counters
  // done), for a few frames; then its Ok. Records what it said and where it stood.
  void SaveNotice(const std::string& name, int state) {
    route->add(name, [&, name, state, seen = 0]() mutable {
      CMessageBox* box = route->game() ? Game().getMenu().getSaveBox() : nullptr;
      if (!box || !Settled(state) || CDialogManager::getSingleton().getCurrent() != box ||
          !CDialogManager::isDialogOnScreen())
        return false;
      if (state == GS_WON && AfterWinCounting()) return false;
      if (++seen <= 3) return false;
      notices.push_back(box->getTextWindow()->getText().c_str());
      noticeCorners[name] = {static_cast<int>(box->getLeft()), static_cast<int>(box->getTop())};
      return true;
    }, 2000);
    route->when(name + " closed", [] { return true; },
                [&] { route->clickWindow(e2e::Route::findImage("MenuTexts/dm_Ok_normal")); });
  }

  // The largest difference in a channel between the save notice's plate in the pictures of two
  // steps, each taken from its corner there, where neither its text nor its Ok lies: the band
  // between them and the margins beside the text. -1 when a picture is missing.
  int PlateDifference(const std::string& stepA, const std::string& stepB) {
    const Picture* a = nullptr;
    const Picture* b = nullptr;
    for (const Picture& picture : pictures) {
      if (picture.step == stepA) a = &picture;
      if (picture.step == stepB) b = &picture;
    }
    if (!a || !b || !noticeCorners.count(stepA) || !noticeCorners.count(stepB)) return -1;
    int w = 0, h = 0, n = 0;
    unsigned char* pa = stbi_load(a->file.c_str(), &w, &h, &n, 3);
    unsigned char* pb = stbi_load(b->file.c_str(), &w, &h, &n, 3);
    int worst = pa && pb ? 0 : -1;
    const std::pair<int, int> ca = noticeCorners[stepA], cb = noticeCorners[stepB];
    auto plate = [](int x, int y) {
      return (y >= 206 && y < 256 && x >= 8 && x < 248) || ((x < 18 || x >= 230) && y >= 8 && y < 312);
    };
    for (int y = 0; worst >= 0 && y < 320; ++y)
      for (int x = 0; x < 256; ++x) {
        if (!plate(x, y)) continue;
        const size_t atA = (static_cast<size_t>(ca.second + y) * w + ca.first + x) * 3;
        const size_t atB = (static_cast<size_t>(cb.second + y) * w + cb.first + x) * 3;
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(pa[atA + c] - pb[atB + c]));
      }
    stbi_image_free(pa);
    stbi_image_free(pb);
    return worst;
  }

  struct DiskFull : CStoreFileOps {
    FILE* create(const std::string&) override {
      errno = ENOSPC;
      return nullptr;
    }
  } diskFull;
  Lines notices;
  std::map<std::string, std::pair<int, int>> noticeCorners;

  testsupport::ScopedEnv env;
  std::string folder;
  CGameCell* picked = nullptr;
  CGameCell* pickedPartner = nullptr;
  double pickedAt = 0.0;
  std::string boardNote;
  std::vector<Picture> pictures;
};

TEST_F(GlPlaythrough, FirstStartNewGameMovesInLevelZeroMenuAndQuitWithAPictureAtEveryStep) {
  Splash();
  FirstStart();
  NewGameToMap();
  MapToPlay();
  LevelInPlay();
  ClockAndScoreAroundAMatch();
  PlayMoves(12);
  LevelInPlay();
  route->when("escape to the menu", [] { return true; }, [&] { route->key(VK_ESCAPE, SCAN_ESCAPE); });
  QuitFromMenu();

  RunAndCheck({GS_PRESPLASH, GS_LOADING, GS_MENU, GS_LEVEL_COMICS, GS_MAP, GS_PREPARATION, GS_PLAY, GS_MENU});
  // The time scale's lower part, where the chain's anchor goes down as the time runs (the heart
  // and the gears above it move by themselves), and the score's six digits; in pixels.
  const plat::Rect clock{752, 300, 800, 510}, score{668, 126, 788, 158};
  const int clockRan = Differing("an item picked", "the clock a few seconds on", clock);
  const int scoreStill = Differing("an item picked", "the clock a few seconds on", score);
  const int scoreCounted = Differing("the clock a few seconds on", "the score after the match", score);
  std::printf("pixels changed: clock %d, score without a match %d, score after it %d\n", clockRan, scoreStill,
              scoreCounted);
  EXPECT_GT(clockRan, 20);
  EXPECT_EQ(scoreStill, 0);
  EXPECT_GT(scoreCounted, 20);
}

// The whole of level 0 at the game's pace: about a minute under the sanitizers.
TEST_F(GlPlaythrough, FirstStartNewGameLevelZeroWonAfterWinMapAndClose) {
  Splash();
  FirstStart();
  NewGameToMap();
  MapToPlay();
  LevelInPlay();
  PlayUntilWon(6000);
  AfterWinToMap(1);
  // Two dots a second: the trail to the next level's cross drawn whole.
  route->add("trail to the next level", [&, frames = 0]() mutable { return Settled(GS_MAP) && ++frames > 100; });
  route->when("close", [] { return true; }, [&] { route->close(); });

  RunAndCheck({GS_PRESPLASH, GS_LOADING, GS_MENU, GS_LEVEL_COMICS, GS_MAP, GS_PREPARATION, GS_PLAY, GS_WON, GS_MAP});
  std::printf("%s\n", playNote.c_str());
  CProfile* player = StoredPlayer();
  ASSERT_NE(player, nullptr);
  EXPECT_GT(player->getScore(), 0);
}

// From a stored player who has won level 0: the options and the top scores from the menu, then
// Continue into the mini-game before level 1, the power-up choice and the level in play.
TEST_F(GlPlaythrough, StoredPlayerOptionsTopScoresMiniGameAndLevelOneInPlay) {
  StoreProfile(0, 3, 7330, "0011100110");
  MenuWithStoredPlayer();
  OpenOptions();
  route->when("options shown", [&] { return OptionsShown(); },
              [&] { route->clickWindow(e2e::Route::findImage("MenuTexts/dm_Ok_normal")); });
  route->add("options closed", [&] { return Settled(GS_MENU) && !OptionsShown(); });
  OpenTopScores();
  route->when("top scores shown", [&] { return Settled(GS_MENU) && TopScoresList(); },
              [&] { route->clickWindow(e2e::Route::findImage("MenuTexts/dm_Ok_normal")); });
  route->add("top scores closed", [&] { return Settled(GS_MENU) && !TopScoresList(); });
  RulesAndCredits();
  PlayContinue();
  LeaveMapAt(1);
  route->add("mini-game shown", [&] { return Settled(GS_MINIGAME) && MiniGameAtRest(); });
  MiniGameUntilFishFreed();
  // The mouse rests on the pearl until its hint has opened.
  route->add("power-up choice shown", [&, frames = 0]() mutable {
    if (!Settled(GS_PREPARATION) || !e2e::Route::findText(Quenlor::ToGuiString(CXMLLocale::getText(18)))) return false;
    route->move(285, 240);
    return ++frames > 30;
  });
  ChoosePowerupToPlay("power-up chosen");
  LevelInPlay();
  route->when("close", [] { return true; }, [&] { route->close(); });

  RunAndCheck({GS_MENU, GS_MAP, GS_MINIGAME, GS_PREPARATION, GS_PLAY});
  EXPECT_EQ(cardOutcomes, (Lines{"closed", "cleared", "cleared"}));
  EXPECT_EQ(freedFish, Lines{getMiniGameFishModel(fishKind)});
}

// From a stored player on "Sunken Ship" (a 30 s clock): the level idled until the time-up message,
// then the level again with a life fewer on the heart.
TEST_F(GlPlaythrough, StoredPlayerTimeUpMessageOnAShortClock) {
  StoreProfile(2, 3, 2750);
  MenuWithStoredPlayer();
  PlayContinue();
  MapToPlay();
  LevelInPlay();
  // The message read for a few frames before its OK, as a player would.
  route->add("time-up message shown", [&, wait = 0, seen = 0]() mutable {
    if (!Settled(GS_PLAY)) return false;
    if (e2e::Route::findText(Quenlor::ToGuiString(CXMLLocale::getText(58)))) return ++seen > 3;
    CloseTooltip(wait);
    return false;
  }, 3200);
  IdleUntilTimeUp("time-up OK", 58);
  route->add("lost", [&] { return Entering(GS_LOST); });
  // The level again: the heart shows the two lives left once its digit has rolled there.
  route->add("the level again", [&] { return Settled(GS_PREPARATION); });
  ChoosePowerupToPlay("power-up choice again");
  int livesShown = -1;
  route->add("the level again, two lives on the heart", [&] {
    CGameField* board = Settled(GS_PLAY) ? Game().getBoard() : nullptr;
    if (!board || !board->isIdle() || Game().getRequests().getFade().getValue() != 1.0f) return false;
    if (Game().getPanel().getOffset() < 0) return false;  // the panel still slides in
    const CDigitCounter& lives = Game().getPanel().getLivesCounter();
    livesShown = lives.getValue();
    return !lives.isRolling();
  });
  route->when("close", [] { return true; }, [&] { route->close(); });

  RunAndCheck({GS_MENU, GS_MAP, GS_PREPARATION, GS_PLAY, GS_LOST, GS_PREPARATION, GS_PLAY});
  EXPECT_EQ(timeUpFraction, std::vector<float>{1.0f});
  EXPECT_EQ(livesShown, 2);
}

// Saving fails from the options' Ok on: the notice over the menu. It works again by the end of a
// level lost on time: told over that level's end. It fails again in the level played again and
// won: told over the after-win screen. Each notice is pictured once it stands with the screen
// under it at rest, then closed by its Ok. Its plate shows the same over the board and the
// after-win screen as over the menu: nothing under it shows through.
TEST_F(GlPlaythrough, StoredPlayerSaveNoticesOverTheMenuALostLevelAndTheAfterWinScreen) {
  ASSERT_NO_FATAL_FAILURE(QuickLevels());
  StoreProfile(2, 3, 2750);
  MenuWithStoredPlayer();
  OpenOptions();
  std::string failing, working;
  route->when("options shown", [&] { return OptionsShown(); }, [&] {
    failing = CXMLLocale::getText(90);
    working = CXMLLocale::getText(91);
    Store().setFileOps(&diskFull);
    route->clickWindow(e2e::Route::findImage("MenuTexts/dm_Ok_normal"));
  });
  SaveNotice("notice over the menu", GS_MENU);
  PlayContinue();
  MapToPlay();
  route->when("level in play, saving works again", [&] { return Settled(GS_PLAY); },
              [&] { Store().setFileOps(nullptr); });
  IdleUntilTimeUp("time-up OK", 58);
  SaveNotice("notice over the lost level", GS_PLAY);
  route->when("the level again, saving fails again", [&] { return Settled(GS_PREPARATION); },
              [&] { Store().setFileOps(&diskFull); });
  ChoosePowerupToPlay();
  PlayUntilWon(600);
  SaveNotice("notice over the after-win screen", GS_WON);
  route->when("after-win, saving works again", [&] { return Settled(GS_WON) && !AfterWinCounting(); }, [&] {
    Store().setFileOps(nullptr);
    route->click(400, 300);
  });
  route->when("close", [&] { return Entering(GS_FINAL_COMICS); }, [&] { route->close(); });

  // The options' save, the start of the level played again and the won level's end fail.
  RunAndCheck({GS_MENU, GS_MAP, GS_PREPARATION, GS_PLAY, GS_LOST, GS_PREPARATION, GS_PLAY, GS_WON, GS_FINAL_COMICS}, 3);
  EXPECT_EQ(notices, (Lines{failing, working, failing}));
  for (const char* step : {"notice over the lost level", "notice over the after-win screen"}) {
    const int difference = PlateDifference("notice over the menu", step);
    std::printf("%s: its plate differs from the menu's by %d\n", step, difference);
    EXPECT_GE(difference, 0) << step;
    EXPECT_LE(difference, 2) << step;
  }
}

}  // namespace
}  // namespace e2e
