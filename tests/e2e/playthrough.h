// The play-through's fixture: the program in process over a copy of the demo data set, on the
// recording fake device (Playthrough) or another engine, a route of player steps, and the steps
// the routes share.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Board/cell.h"
#include "Board/field.h"
#include "Board/item.h"
#include "Board/tooltips.h"
#include "Board/type.h"
#include "Business/profiles.h"
#include "Business/settings.h"
#include "Game/game.h"
#include "Game/minigame.h"
#include "Gui/dialogmanager.h"
#include "Gui/digitcounter.h"
#include "Gui/fillbutton.h"
#include "Gui/gamepanel.h"
#include "Gui/gui.h"
#include "Gui/settingswindow.h"
#include "Services/services.h"
#include "Services/xmllocale.h"
#include "application.h"
#include "demo_program.h"
#include "platform/cp1251.h"
#include "quenlor_cegui.h"
#include "route.h"

namespace e2e {

using testsupport::DemoProgram;
using testsupport::DemoProgramOn;
using Lines = std::vector<std::string>;

// Typed with the keyboard; the last letter is code page 1251's capital De.
inline const std::string kPlayer = "Nemo\xC4";

enum : uint32_t { VK_RETURN = 0x0D, SCAN_RETURN = 0x1C, VK_ESCAPE = 0x1B, SCAN_ESCAPE = 0x01 };

template <class Engine>
class PlaythroughOn : public ::testing::Test {
 protected:
  void SetUp() override {
    program = std::make_unique<DemoProgramOn<Engine>>(QUENLOR_DEMO_BIN, SoundBackend());
    route = std::make_unique<e2e::Route>(*program->engine);
    program->engine->root().AddFrameHandler(route.get());
  }
  void TearDown() override {
    storeRead.reset();
    program->engine->root().RemoveFrameHandler(route.get());
    route.reset();
    program.reset();
  }

  virtual std::unique_ptr<plat::ISoundBackend> SoundBackend() { return std::make_unique<plat::CFakeSoundBackend>(); }

  // The entry function over the data copy on a fixed step (`stepMs`, 50 ms unless set) with a
  // seeded random source; standard error goes to `errors` when given.
  int Run(std::string* errors = nullptr) {
    Lines args = {"thalvery", "--data", program->DataFolder(), "--fixed-step", std::to_string(stepMs),
                  "--seed", std::to_string(seed)};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    testing::internal::CaptureStdout();
    if (errors) testing::internal::CaptureStderr();
    const int result = runThalvery(static_cast<int>(argv.size()), argv.data());
    output = testing::internal::GetCapturedStdout();
    if (errors) *errors = testing::internal::GetCapturedStderr();
    return result;
  }

  CGame& Game() const { return *route->game(); }
  bool Settled(int state) const { return route->settled(state); }
  bool Entering(int state) const { return route->entering(state); }

  // First start: the profile dialog over the menu; click into the name box, type, OK.
  void FirstStart() {
    route->when("profile dialog", [&] { return Settled(GS_MENU) && e2e::Route::findEditbox(); },
                [&] { route->clickWindow(e2e::Route::findEditbox()); }, 2000);
    route->when("type the name", [] { return true; }, [&] { route->type(kPlayer); });
    route->when("name typed",
                [&] {
                  CEGUI::Window* box = e2e::Route::findEditbox();
                  return box && box->getText() == Quenlor::ToGuiString(kPlayer);
                },
                [&] { route->clickWindow(e2e::Route::findImage("MenuTexts/dm_Ok_normal")); });
    route->add("menu shows the name", [&] {
      return Settled(GS_MENU) && !e2e::Route::findEditbox() && e2e::Route::findText(Quenlor::ToGuiString(kPlayer));
    });
  }

  // Play, New game: the comics of level 0 page by page, then the map.
  void NewGameToMap() {
    route->when("play", [&] { return Settled(GS_MENU) && e2e::Route::findImage("MenuTexts/mm_PlayGame_normal"); },
                [&] { route->clickWindow(e2e::Route::findImage("MenuTexts/mm_PlayGame_normal")); });
    route->when("new game", [&] { return e2e::Route::findImage("MenuTexts/mm_NewGame_normal") != nullptr; },
                [&] { route->clickWindow(e2e::Route::findImage("MenuTexts/mm_NewGame_normal")); });
    ClickThroughComics();
    route->add("map", [&] { return Settled(GS_MAP); });
  }

  // A click every few frames; once a page has all its pictures, a picture of it (GL routes)
  // after they have faded in.
  void ClickThroughComics() {
    route->add("comics", [&, frame = 0, hold = 0, pictured = 0, pages = 0]() mutable {
      if (Entering(GS_MAP) || Entering(GS_MINIGAME)) return true;
      const CComicsScreen* comics = Settled(GS_LEVEL_COMICS) ? Game().getComicsScreen() : nullptr;
      if (!comics) return false;
      if (hold > 0) {
        if (--hold == 0) route->picture("comics page " + std::to_string(++pages));
        return false;
      }
      if (++frame % 4 != 0) return false;
      const int shown = Shown(*comics);
      if (PageFull(*comics, shown) && pictured != shown) {
        pictured = shown;
        hold = 21;
        return false;
      }
      route->click(400, 300);
      return false;
    });
  }
  static int Shown(const CComicsScreen& comics) {
    int shown = 0;
    for (const auto* picture : comics.getPictureOrder()) shown += picture->visible ? 1 : 0;
    return shown;
  }
  // The pictures shown fill a page: the next is the first of a page, or there is none.
  static bool PageFull(const CComicsScreen& comics, int shown) {
    const auto& breaks = comics.getPageBreaks();
    return shown == static_cast<int>(comics.getPictureOrder().size()) ||
           std::find(breaks.begin(), breaks.end(), shown) != breaks.end();
  }

  // From the map to a level in play: the mini-game is passed by (none before this level), the
  // power-up choice takes the first power-up when it is offered.
  void MapToPlay() {
    route->when("leave the map", [&] { return Settled(GS_MAP); }, [&] { route->click(400, 300); });
    route->add("power-up choice", [&, chosen = false]() mutable {
      if (Entering(GS_PLAY)) return true;
      if (chosen || !Settled(GS_PREPARATION)) return false;
      const CEGUI::String ok = Quenlor::ToGuiString(CXMLLocale::getText(18));
      if (CEGUI::Window* button = e2e::Route::findText(ok)) {
        route->picture("power-up choice shown");
        route->click(170, 240);  // the first power-up's picture
        route->clickWindow(button);
        chosen = true;
      }
      return false;
    });
  }

  // Moves read from the board, each clicked as two cells in window pixels, until the level is won.
  // A player's pace between clicks: a few frames after each, the second cell of a move a frame
  // after the first, and a showing tooltip closed off the board first. True while it acts.
  bool Pacing(int& wait) {
    if (wait > 0) {
      --wait;
      return true;
    }
    if (second) {
      ClickCell(*second);
      second = nullptr;
      wait = 2;
      return true;
    }
    if (CItemTooltips::getSingleton().isShowing()) {
      CloseTooltip(wait);
      return true;
    }
    return false;
  }

  // A press while the board still moves is ignored by it, as a player's would be.
  static bool AtRest(const CGameField* board) {
    return CItemTooltips::getSingleton().getClosing().empty() && board && board->isIdle() && !board->isChanged();
  }

  // A file of the data copy.
  std::string ReadData(const std::string& name) const {
    std::ifstream in(program->DataFolder() + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The level files of "game.gam", in play order.
  std::vector<std::string> LevelFiles() const {
    std::vector<std::string> files;
    const std::string gam = ReadData("game.gam");
    const std::regex file("<level[^>]*\\sfile=\"([^\"]+)\"");
    for (auto it = std::sregex_iterator(gam.begin(), gam.end(), file); it != std::sregex_iterator(); ++it)
      files.push_back((*it)[1]);
    return files;
  }

  // Every level's chest (its own moved away) at row 6 of column 3, and under it in row 7, from
  // column 2, the kinds 2 2 1 2: exchanging the last two makes a run through the cell under the
  // chest, which brings the chest down and wins the level. Every level has these columns open
  // and kinds 1 and 2.
  void QuickLevels() {
    for (const std::string& name : LevelFiles()) {
      std::string text = ReadData(name);
      const size_t at = text.find("value=\"");
      ASSERT_NE(at, std::string::npos) << name;
      std::string cells = text.substr(at + 7, 128);
      for (size_t k = 0; k < cells.size(); k += 2)
        if (cells.compare(k, 2, "93") == 0) cells.replace(k, 2, "80");
      cells.replace(2 * (6 * 8 + 3), 2, "93");
      cells.replace(2 * (7 * 8 + 2), 8, "82828182");
      text.replace(at + 7, 128, cells);
      std::ofstream(program->DataFolder() + "/" + name, std::ios::binary) << text;
    }
  }

  // The current player of the store, read back as the next start would (null when there is none);
  // the store stays in `storeRead`.
  CProfile* StoredPlayer() {
    storeRead = std::make_unique<CSettingsManager>();
    storeRead->loadSettings();
    CProfileList* profiles = storeRead->getProfileList();
    return profiles ? profiles->getCurrentProfile() : nullptr;
  }

  void PlayUntilWon(int limit) {
    route->add("play until won", [&, wait = 0]() mutable {
      if (Entering(GS_WON)) return true;
      if (!Settled(GS_PLAY)) return false;
      if (Pacing(wait)) return false;
      CGameField* board = Game().getBoard();
      playNote = "moves " + std::to_string(movesMade) + ", shuffles " + std::to_string(shuffles) + ", unmatched cells " +
                 std::to_string(Unmatched(board)) + ", time used " + std::to_string(Game().getPanel().getTimeFraction());
      if (!AtRest(board)) return false;
      std::vector<std::pair<CGameCell*, CGameCell*>> moves;
      board->findPossibleMoves(moves);
      if (moves.empty()) {
        route->clickWindow(Game().getPanel().getShuffleButton().getWindow());
        ++shuffles;
        wait = 10;
        return false;
      }
      const auto& move = ChooseMove(*board, moves);
      second = move.second;
      ClickCell(*move.first);
      ++movesMade;
      return false;
    }, limit);
  }

  // A player's aim: every cell matched once brings the chest, and the level is won when the
  // chest reaches the bottom of its column. So each move, and each swap that fires a bonus
  // item, is tried for the cells it would take: first those under the chest, then those not
  // matched yet; otherwise those near the cells still wanted, low on the board, where the
  // falls stir most.
  using Move = std::pair<CGameCell*, CGameCell*>;
  static Move ChooseMove(CGameField& board, const std::vector<Move>& moves) {
    const CGameCell* chest = nullptr;
    for (const CGameCell* cell : board.getCells())
      if (cell->getItem() && cell->getItem()->getType() == eTrunk) chest = cell;
    auto wanted = [&](const CGameCell* cell) {
      if (!chest) return cell->isEnabled() && !cell->isMarked();
      const GRID_POS p = cell->getGridPos(), c = chest->getGridPos();
      return p.x == c.x && p.y > c.y;
    };
    auto distanceToWanted = [&](const CGameCell* from) {
      int best = 100;
      const GRID_POS q = from->getGridPos();
      for (const CGameCell* cell : board.getCells()) {
        if (!wanted(cell)) continue;
        const GRID_POS p = cell->getGridPos();
        best = std::min(best, std::abs(p.x - q.x) + std::abs(p.y - q.y));
      }
      return best;
    };
    std::vector<Move> candidates = moves;
    AddBonusSwaps(board, candidates);
    size_t best = 0;
    int bestScore = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
      int taken = 0, nearest = 100, lowest = 0;
      for (const CGameCell* cell : TakenBy(board, candidates[i].first, candidates[i].second)) {
        taken += wanted(cell);
        nearest = std::min(nearest, distanceToWanted(cell));
        lowest = std::max(lowest, cell->getGridPos().y);
      }
      const int score = taken * 1000 - nearest * 10 + lowest;
      if (i == 0 || score > bestScore) {
        best = i;
        bestScore = score;
      }
    }
    return candidates[best];
  }

  static bool IsBonus(const CGameCell* cell) {
    const int type = cell->getItem() ? cell->getItem()->getType() : 0;
    return type == eHorz || type == eVert || type == eVertHorz || type == eHeart || type == eTimeFreeze;
  }

  // A bonus item swapped with any neighbour fires where it lands.
  static void AddBonusSwaps(CGameField& board, std::vector<Move>& out) {
    auto pickable = [&](CGameCell* cell) { return board.isMovable(cell) && cell->getItem()->getLayers() == 1; };
    for (CGameCell* cell : board.getCells()) {
      if (!IsBonus(cell) || !pickable(cell)) continue;
      const GRID_POS p = cell->getGridPos();
      for (const GRID_POS d : {GRID_POS{1, 0}, GRID_POS{-1, 0}, GRID_POS{0, 1}, GRID_POS{0, -1}}) {
        const int x = p.x + d.x, y = p.y + d.y;
        if (x < 0 || y < 0 || x >= FIELD_SIZE || y >= FIELD_SIZE) continue;
        CGameCell* other = board.getCell(x, y);
        if (pickable(other)) out.emplace_back(cell, other);
      }
    }
  }

  // The cells a swap would take: the lines its bonus items fire along from where they land,
  // else the runs it makes.
  static std::vector<const CGameCell*> TakenBy(CGameField& board, CGameCell* a, CGameCell* b) {
    std::vector<const CGameCell*> cells;
    auto lineThrough = [&](const CGameField::CellLines& lines, const CGameCell* cell) {
      for (const CGameField::CellLine& line : lines)
        if (std::find(line.begin(), line.end(), cell) != line.end()) cells.insert(cells.end(), line.begin(), line.end());
    };
    for (const Move& landing : {Move{a, b}, Move{b, a}}) {
      if (!IsBonus(landing.first)) continue;
      const int type = landing.first->getItem()->getType();
      if (type == eHorz || type == eVertHorz) lineThrough(board.getRowLines(), landing.second);
      if (type == eVert || type == eVertHorz) lineThrough(board.getColumnLines(), landing.second);
      cells.push_back(landing.second);
    }
    if (!cells.empty()) return cells;
    board.exchangeItems(a, b);
    CGameField::CellLines runs;
    board.findLineMatches(board.getColumnLines(), runs);
    board.findLineMatches(board.getRowLines(), runs);
    board.exchangeItems(a, b);
    for (const CGameField::CellLine& run : runs) cells.insert(cells.end(), run.begin(), run.end());
    return cells;
  }

  static int Unmatched(const CGameField* board) {
    int count = 0;
    if (board)
      for (const CGameCell* cell : board->getCells()) count += cell->isEnabled() && !cell->isMarked();
    return count;
  }

  void ClickCell(const CGameCell& cell) {
    // World (x, y) on the 2-D camera is pixel (x + 400, 300 - y).
    const Quenlor::CVector3& p = cell.getPosition();
    route->click(static_cast<int>(p.x + 400.0f), static_cast<int>(300.0f - p.y));
  }

  void AfterWinToMap(int nextLevel) {
    // The player watches the five counters add up, then clicks on.
    route->when("after-win", [&] { return Settled(GS_WON) && !AfterWinCounting(); }, [&] { route->click(400, 300); });
    route->add("map with the next dot", [&, nextLevel] { return Settled(GS_MAP) && Game().getCurrentLevel() == nextLevel; });
  }

  bool AfterWinCounting() {
    const CAfterWinDialog& dialog = Game().getAfterWinDialog();
    for (int i = 0; i < 5; ++i)
      if (dialog.getCounter(i)->isRolling()) return true;
    return false;
  }

  void QuitFromMenu() {
    route->when("quit", [&] { return Settled(GS_MENU) && e2e::Route::findImage("MenuTexts/mm_Quit_normal"); },
                [&] { route->clickWindow(e2e::Route::findImage("MenuTexts/mm_Quit_normal")); });
    route->when("confirm", [&] { return e2e::Route::findImage("MenuTexts/dm_Yes_normal") != nullptr; },
                [&] { route->clickWindow(e2e::Route::findImage("MenuTexts/dm_Yes_normal")); });
  }

  // The states entered, in this order (others may come between).
  static bool InOrder(const std::vector<int>& states, const std::vector<int>& expected) {
    auto at = states.begin();
    for (int state : expected) {
      at = std::find(at, states.end(), state);
      if (at == states.end()) return false;
      ++at;
    }
    return true;
  }
  static std::string Describe(const std::vector<int>& states) {
    std::string text;
    for (int state : states) text += std::to_string(state) + " ";
    return text;
  }

  // The player as the game stores one: named, `levelWon` the last level won, with `lives` left,
  // the tooltips of `tooltipsData` already closed, the power-up dialog seen.
  void StoreProfile(int levelWon, int lives, int score, const std::string& tooltipsData = "",
                    bool fullscreen = false) {
    std::filesystem::create_directories(program->UserFolder());
    std::ofstream out(program->UserFolder() + "/profiles.xml", std::ios::binary);
    out << "<root>\n    <profiles>\n        <profile name=\"" << kPlayer << "\" lives=\"" << lives << "\" level=\""
        << levelWon << "\" score=\"" << score << "\" difficulty=\"0\" tooltips=\"1\" tooltipsdata=\"" << tooltipsData
        << "\" powerupshowed=\"1\" />\n        <lastProfile name=\"" << kPlayer
        << "\" />\n    </profiles>\n    <topScores />\n    <settings volume=\"50\" music=\"25\" fullscreen=\""
        << (fullscreen ? 1 : 0) << "\" />\n</root>\n";
  }

  // The menu without the profile dialog: the store has a current player.
  void MenuWithStoredPlayer() {
    route->add(
        "menu with the stored player",
        [&] {
          return Settled(GS_MENU) && !e2e::Route::findEditbox() && e2e::Route::findText(Quenlor::ToGuiString(kPlayer));
        },
        2000);
  }

  void PlayContinue() {
    route->when("play", [&] { return Settled(GS_MENU) && e2e::Route::findImage("MenuTexts/mm_PlayGame_normal"); },
                [&] { route->clickWindow(e2e::Route::findImage("MenuTexts/mm_PlayGame_normal")); });
    route->when("continue", [&] { return e2e::Route::findImage("MenuTexts/mm_ContinueGame_normal") != nullptr; },
                [&] { route->clickWindow(e2e::Route::findImage("MenuTexts/mm_ContinueGame_normal")); });
  }

  // The map at the stored level, a click on it.
  void LeaveMapAt(int level) {
    route->when(
        "map at the stored level", [&, level] { return Settled(GS_MAP) && Game().getCurrentLevel() == level; },
        [&] { route->click(400, 300); });
  }

  // The stored player's menu, Play, Continue, the map at the stored level, a click on it.
  void ContinueFromMap(int level) {
    MenuWithStoredPlayer();
    PlayContinue();
    LeaveMapAt(level);
  }

  // The power-up choice of a level: the first power-up, OK.
  void ChoosePowerupToPlay(const std::string& name = "power-up choice again") {
    route->add(name, [&, chosen = false]() mutable {
      if (Entering(GS_PLAY)) return true;
      if (chosen || !Settled(GS_PREPARATION)) return false;
      if (CEGUI::Window* button = e2e::Route::findText(Quenlor::ToGuiString(CXMLLocale::getText(18)))) {
        route->click(170, 240);
        route->clickWindow(button);
        chosen = true;
      }
      return false;
    });
  }

  // No move: only the tooltips that stop the clock are clicked away, off the board, until the
  // time-up message shows `text`; then its OK.
  void IdleUntilTimeUp(const std::string& name, int text) {
    route->add(name, [&, text, wait = 0]() mutable {
      if (!Settled(GS_PLAY)) return false;
      if (e2e::Route::findText(Quenlor::ToGuiString(CXMLLocale::getText(text)))) {
        timeUpFraction.push_back(Game().getPanel().getTimeFraction());
        return route->clickWindow(e2e::Route::findText(Quenlor::ToGuiString("\xCE\x4B")));
      }
      CloseTooltip(wait);
      return false;
    }, 3200);
  }

  // An open tooltip stops the clock: a click off the board closes it (it does nothing else
  // there), a few frames apart.
  void CloseTooltip(int& wait) {
    if (wait > 0) {
      --wait;
    } else if (CItemTooltips::getSingleton().isShowing()) {
      route->click(400, 560);
      ++tooltipsClosed;
      wait = 2;
    }
  }

  CSettingsWindow* Options() { return route->game() ? Game().getMenu().getSettings() : nullptr; }
  // The dialog in front, with no swap of dialogs still waiting.
  bool OptionsShown() {
    CSettingsWindow* options = Options();
    return options && Settled(GS_MENU) && CDialogManager::getSingleton().getCurrent() == options;
  }

  void OpenOptions() {
    route->when("options", [&] { return Settled(GS_MENU) && e2e::Route::findImage("MenuTexts/mm_Options_normal"); },
                [&] { route->clickWindow(e2e::Route::findImage("MenuTexts/mm_Options_normal")); });
  }

  void OpenTopScores() {
    route->when("top scores",
                [&] { return Settled(GS_MENU) && e2e::Route::findImage("MenuTexts/mm_HighScores_normal"); },
                [&] { route->clickWindow(e2e::Route::findImage("MenuTexts/mm_HighScores_normal")); });
  }

  // High scores from the menu: the chart's rows (name, score) as shown, then its Ok.
  void ReadTopScores(std::vector<std::pair<std::string, std::string>>& chart) {
    OpenTopScores();
    route->when("read the table",
                [&] {
                  CEGUI::MultiColumnList* list = TopScoresList();
                  if (!list) return false;
                  for (CEGUI::uint row = 0; row < list->getRowCount(); ++row)
                    chart.emplace_back(list->getItemAtGridReference(CEGUI::MCLGridRef(row, 0))->getText().c_str(),
                                       list->getItemAtGridReference(CEGUI::MCLGridRef(row, 1))->getText().c_str());
                  return true;
                },
                [&] { route->clickWindow(e2e::Route::findImage("MenuTexts/dm_Ok_normal")); });
  }

  // The first visible table under `window`: the top scores' chart.
  static CEGUI::MultiColumnList* FindList(CEGUI::Window* window) {
    if (!window || !window->isVisible()) return nullptr;
    if (auto* list = dynamic_cast<CEGUI::MultiColumnList*>(window)) return list;
    for (size_t i = 0; i < window->getChildCount(); ++i)
      if (CEGUI::MultiColumnList* list = FindList(window->getChildAtIdx(i))) return list;
    return nullptr;
  }
  static CEGUI::MultiColumnList* TopScoresList() {
    return FindList(CEGUI::System::getSingleton().getDefaultGUIContext().getRootWindow());
  }

  // Pairs of cards, each clicked as two cells: two cards that differ, a plain pair (every plain
  // pair with clearEveryPair), then the fish pair. Each pair's outcome is read once its cards stop
  // moving.
  void MiniGameUntilFishFreed() {
    route->add(
        "mini-game until the fish is freed",
        [&, wait = 0]() mutable {
          CMiniGame& mini = Game().getMiniGame();
          if (Entering(GS_PREPARATION)) {
            freedFish = mini.getFreedFish();
            return true;
          }
          if (!Settled(GS_MINIGAME)) return false;
          if (wait > 0) {
            --wait;
            return false;
          }
          // A tooltip on top takes a click of its own: it is closed before a card is clicked.
          const bool cardsLeft = pairs.empty() || pairsDone < pairs.size() || cardSecond;
          if (cardsLeft && CItemTooltips::getSingleton().isShowing()) {
            CloseTooltip(wait);
            return false;
          }
          if (cardSecond) {
            ClickAt(cardSecond->getPosition());
            cardSecond = nullptr;
            wait = 2;
            return false;
          }
          if (!MiniGameAtRest()) return false;
          if (pairs.empty()) PlanPairs(mini);
          if (lastPair.first) {
            const int a = lastPair.first->getState(), b = lastPair.second->getState();
            cardOutcomes.push_back(a == CMiniGameCell::CLOSED && b == CMiniGameCell::CLOSED     ? "closed"
                                   : a == CMiniGameCell::CLEARED && b == CMiniGameCell::CLEARED ? "cleared"
                                                                                                : "other");
            lastPair = {nullptr, nullptr};
          }
          if (pairsDone == pairs.size()) return false;  // the fish is out: the panel slides away
          lastPair = pairs[pairsDone++];
          ClickAt(lastPair.first->getPosition());
          cardSecond = lastPair.second;
          return false;
        },
        1200);
  }

  // No card picked and none turning.
  bool MiniGameAtRest() {
    CMiniGame& mini = Game().getMiniGame();
    if (mini.getFirstPick() || mini.getSecondPick()) return false;
    for (const CMiniGameCell* cell : mini.getCells())
      if (cell->getState() == CMiniGameCell::OPENING || cell->getState() == CMiniGameCell::CLOSING) return false;
    return true;
  }

  void PlanPairs(const CMiniGame& mini) {
    fishKind = Game().getCurrentLevelInfo()->miniGame->fish;
    std::map<int, std::vector<CMiniGameCell*>> byKind;
    for (CMiniGameCell* cell : mini.getCells()) byKind[cell->getKind().id].push_back(cell);
    std::vector<CMiniGameCell*> plain;
    for (auto& [id, cells] : byKind)
      if (id != fishKind) plain.push_back(cells.front());
    if (plain.size() >= 2) pairs.push_back({plain[0], plain[1]});
    for (auto& [id, cells] : byKind) {
      if (id == fishKind) continue;
      for (size_t i = 0; i + 1 < cells.size() && (i == 0 || clearEveryPair); i += 2) pairs.push_back({cells[i], cells[i + 1]});
      if (!clearEveryPair) break;
    }
    pairs.push_back({byKind[fishKind][0], byKind[fishKind][1]});
  }

  void ClickAt(const Quenlor::CVector3& p) {
    route->click(static_cast<int>(p.x + 400.0f), static_cast<int>(300.0f - p.y));
  }

  std::unique_ptr<DemoProgramOn<Engine>> program;
  std::unique_ptr<e2e::Route> route;
  std::string output;
  int movesMade = 0;
  int shuffles = 0;
  const CGameCell* second = nullptr;
  std::string playNote;
  int seed = 31;
  int stepMs = 50;
  std::unique_ptr<CSettingsManager> storeRead;
  // Time up.
  std::vector<float> timeUpFraction;
  int tooltipsClosed = 0;
  // Mini-game.
  int fishKind = 0;
  CMiniGameCell* cardSecond = nullptr;
  std::vector<std::pair<CMiniGameCell*, CMiniGameCell*>> pairs;
  std::pair<CMiniGameCell*, CMiniGameCell*> lastPair{nullptr, nullptr};
  size_t pairsDone = 0;
  bool clearEveryPair = false;
  std::vector<std::string> cardOutcomes;
  std::vector<std::string> freedFish;
};

using Playthrough = PlaythroughOn<testsupport::FakeEngine>;

}  // namespace e2e
