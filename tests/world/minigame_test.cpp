// The memory-pairs mini-game: the kind table, the grid and its frame, clicks and comparisons,
// freed fish, the fade-out and its end, the drawing, hostile grid sizes, fish swimming off, and
// whole games played by a test player that remembers what it has seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <map>
#include <set>

#include "Sprites/simpleanim.h"
#include "Sprites/sprite.h"
#include "Sprites/spritevb.h"
#include "platform/fake/fake_graphics.h"
#include "platform/fx_format.h"
#include "quenlor_random.h"
#include "screens_support.h"

namespace worldtest {
namespace {

using Quenlor::CVector3;
using State = CMiniGameCell::State;

// Tests the memory-pairs mini-game on the shared screens fixture. Each test gets a new CMiniGame,
// lays out a grid with setup, and then drives it with clicks, hovers and frames. It reads back
// cell states, collected sound names, drained events and the fish lists. The helpers find cells by
// column and row in the row-major cell list, open pairs in the order the game accepts, and wait on
// animations with RunUntil. ScriptedGames adds a player that remembers the kinds it has seen,
// plays whole seeded games, and tallies the score records and fish-freed events of each.
class MiniGameTest : public ScreensFixture {
 protected:
  // The base fixture is set up before the game is made, and TearDown undoes the two in the reverse
  // order.
  void SetUp() override {
    ScreensFixture::SetUp();
    game = std::make_unique<CMiniGame>();
  }
  // The game goes first, while everything the base fixture set up still exists.
  void TearDown() override {
    game.reset();
    ScreensFixture::TearDown();
  }

  // Steps from the start of the cell list by row * columns + column, so the list is taken to be
  // row-major. With 4 columns, (3, 2) is 11 steps, the last of 12 cells. Nothing is checked, so
  // column and row must lie inside the grid.
  CMiniGameCell* Cell(int column, int row) const {
    auto it = game->getCells().begin();
    std::advance(it, row * game->getColumns() + column);
    return *it;
  }
  // The grid sits at the origin with both name strings empty. Drain and sounds->Collect then throw
  // away what setup itself posted and played, so each later check sees only its own actions.
  void Setup(int columns, int rows, int fish) {
    game->setup(CVector3(0, 0, 0), columns, rows, fish, "", "");
    Drain();
    sounds->Collect();
  }
  // Clicks at the cell's centre, so the hit test picks this very cell.
  void Click(const CMiniGameCell* cell) { game->onClick(cell->getPosition()); }
  // Runs n frames through MiniGameFrame; the result is always true.
  bool Frames(int n) {
    for (int i = 0; i < n; ++i) MiniGameFrame(*game);
    return true;
  }
  // Frames until no cell opens or closes.
  bool Settle() {
    // The predicate holds once no cell is OPENING or CLOSING; RunUntil's result says whether that
    // point was reached.
    return RunUntil(*game, [&] {
      for (CMiniGameCell* cell : game->getCells())
        if (cell->getState() == State::OPENING || cell->getState() == State::CLOSING) return false;
      return true;
    });
  }
  // Two cells of one kind and a cell of another, in list order.
  void FindPairAndOther(CMiniGameCell*& a, CMiniGameCell*& b, CMiniGameCell*& other, bool fishKind) {
    // a is the first cell whose fish flag matches, and b is the next cell with a's id. If a has no
    // partner, b stays null, which is why callers assert on b. other is the last cell in list
    // order whose kind differs from a's, whatever its fish flag, and stays null if no a was found.
    a = b = other = nullptr;
    for (CMiniGameCell* cell : game->getCells()) {
      if (cell->getKind().fish != fishKind) continue;
      if (!a)
        a = cell;
      else if (!b && cell->getKind().id == a->getKind().id)
        b = cell;
    }
    for (CMiniGameCell* cell : game->getCells())
      if (a && cell->getKind().id != a->getKind().id) other = cell;
  }
  // Opens a pair and lets it settle: the second cell is clicked once the first is open.
  void OpenPair(CMiniGameCell* a, CMiniGameCell* b) {
    // The second click must wait, because a click on an OPENING cell is ignored. A failed wait
    // returns from this helper only, so the calling test goes on.
    Click(a);
    ASSERT_TRUE(RunUntil(*game, [&] { return a->getState() == State::OPEN; }));
    Click(b);
  }

  std::unique_ptr<CMiniGame> game;
};

// ---------------------------------------------------------------------------------------------

TEST_F(MiniGameTest, KindTableInOrderWithItsFilesAndFishFlags) {
  // The table's order of ids is fixed. Ids 1 to 6 are the fish kinds, six of them, and the other
  // ten kinds are plain.
  const CMiniGameKinds kinds;
  std::vector<int> ids;
  for (const CMiniGameKind& kind : kinds.all) ids.push_back(kind.id);
  EXPECT_EQ(ids, (std::vector<int>{7, 8, 1, 2, 9, 10, 11, 12, 4, 13, 5, 14, 15, 16, 3, 6}));
  ASSERT_EQ(kinds.fish.size(), 6u);
  ASSERT_EQ(kinds.plain.size(), 10u);
  for (const CMiniGameKind& kind : kinds.all) EXPECT_EQ(kind.fish, kind.id >= 1 && kind.id <= 6) << kind.id;
  for (const CMiniGameKind& kind : kinds.fish) EXPECT_TRUE(kind.fish);
  for (const CMiniGameKind& kind : kinds.plain) EXPECT_FALSE(kind.fish);

  // Indices into kinds.all with the file names each must carry. By the order above, index 0 is id
  // 7, 3 is id 2, 7 is id 12, 11 is id 14, 14 is id 3 and 15 is id 6. The still frame for index 11
  // ends in 0011, unlike the rest.
  struct Files {
    int index;
    const char* opening;
    const char* still;
    const char* closing;
  } table[] = {
      {0, "cell_acanthurus_tripple.ifl", "cell_acanthurus_tripple_0012.dds", "cell_acanthurus_tripple_return.ifl"},
      {3, "cell_emperior_angel.ifl", "cell_emperior_angel_0012.dds", "cell_emperior_angel_return.ifl"},
      {7, "cell_Juvenal_tripple.ifl", "cell_Juvenal_tripple_0012.dds", "cell_Juvenal_tripple_return.ifl"},
      {11, "cell_purple_tang_tripple.ifl", "cell_purple_tang_tripple_0011.dds",
       "cell_purple_tang_tripple_return.ifl"},
      {14, "cell_Fish_Surgeon.ifl", "cell_Fish_Surgeon_0012.dds", "cell_Fish_Surgeon_return.ifl"},
      {15, "cell_Picasso_triggerfish.ifl", "cell_Picasso_triggerfish_0012.dds",
       "cell_Picasso_triggerfish_return.ifl"},
  };
  for (const Files& f : table) {
    const CMiniGameKind& kind = kinds.all[static_cast<size_t>(f.index)];
    EXPECT_EQ(kind.opening, f.opening);
    EXPECT_EQ(kind.still, f.still);
    EXPECT_EQ(kind.closing, f.closing);
  }
  // An id the table does not hold falls back to entry 0, whose id is 7.
  EXPECT_EQ(kinds.find(99).id, 7) << "an unknown id: the first of the table";
  // Models for ids 1 to 6 in id order. Id 7, a plain kind, gets an empty name.
  const char* models[] = {"buterfly.object", "EmperiorAngel.object", "Surgeon.object",
                          "moorish.object",  "Percula.object",       "picasso.object"};
  for (int id = 1; id <= 6; ++id) EXPECT_EQ(getMiniGameFishModel(id), models[id - 1]);
  EXPECT_EQ(getMiniGameFishModel(7), "");
}

TEST_F(MiniGameTest, SetupLaysOutCentresPairsCoversAndFrame) {
  // Two background fish are made first, so the test can see setup remove them.
  fish().createFishes("fish.object", 2, true, 0.2f, false);
  Setup(4, 3, 2);
  EXPECT_TRUE(fish().getBackgroundFish().empty()) << "setup removes the fish";
  EXPECT_EQ(game->getFadeOut(), 1.0f);
  ASSERT_EQ(game->getCells().size(), 12u);
  std::map<int, int> kindCounts;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) {
      const CMiniGameCell* cell = Cell(c, r);
      // Cells are 77 apart. With 4 columns and 3 rows, x runs -154, -77, 0, 77 and y runs 115.5,
      // 38.5, -38.5.
      EXPECT_EQ(cell->getPosition().x, 77.0f * static_cast<float>(c) - 154.0f) << c << "," << r;
      EXPECT_EQ(cell->getPosition().y, 115.5f - 77.0f * static_cast<float>(r)) << c << "," << r;
      EXPECT_EQ(cell->getState(), State::CLOSED);
      ++kindCounts[cell->getKind().id];
      ASSERT_NE(cell->getStill(), nullptr);
      EXPECT_EQ(cell->getStill()->getTextureName(), cell->getKind().still);
    }
  // The grid was set up with fish 2, so kind id 2 appears exactly twice. Every count is even, and
  // every other kind has an id above 6, that is, a plain kind.
  EXPECT_EQ(kindCounts[2], 2) << "the first pair shows the level's species";
  for (const auto& count : kindCounts) {
    EXPECT_EQ(count.second % 2, 0) << count.first;
    if (count.first != 2) {
      EXPECT_GT(count.first, 6) << "every later pair is plain";
    }
  }

  // The cover of cell (c, r) shows piece (c, r) of the 8 x 8 split, 64 x 64.
  for (const std::pair<int, int>& at : {std::make_pair(0, 0), std::make_pair(3, 2)}) {
    // The containers are cleared before and after drawing the cover alone, so exactly one fake
    // draw is added; its vertex bytes are copied out as sprite vertices.
    CSprite* cover = Cell(at.first, at.second)->getCover();
    EXPECT_EQ(cover->getTextureName(), "field-mini-game.dds");
    const unsigned before = engine.graphics().GetDrawCount();
    queue->ClearContainers();
    cover->draw();
    queue->RenderContainers();
    queue->ClearContainers();
    ASSERT_EQ(engine.graphics().GetDrawCount(), before + 1);
    const plat::fake::FakeDraw& draw = engine.graphics().GetLastDraw();
    std::vector<SPRITE_VB_VERTEX> v(draw.vertices.size() / sizeof(SPRITE_VB_VERTEX));
    std::memcpy(v.data(), draw.vertices.data(), v.size() * sizeof(SPRITE_VB_VERTEX));
    ASSERT_EQ(v.size(), 4u);
    // Each piece spans 1/8 of the texture. For (3, 2), u runs 0.375 to 0.5 and v runs 0.25 to
    // 0.375. Vertex 0 is the bottom left and vertex 3 the top right of a 64-unit quad, with the
    // larger v at the bottom.
    const float u0 = 0.125f * static_cast<float>(at.first), v0 = 0.125f * static_cast<float>(at.second);
    EXPECT_EQ(v[0].x, 0.0f);
    EXPECT_EQ(v[3].x, 64.0f);
    EXPECT_EQ(v[3].y, 64.0f);
    EXPECT_FLOAT_EQ(v[0].u, u0);
    EXPECT_FLOAT_EQ(v[0].v, v0 + 0.125f);  // bottom left
    EXPECT_FLOAT_EQ(v[3].u, u0 + 0.125f);
    EXPECT_FLOAT_EQ(v[3].v, v0);  // top right
  }

  // The frame: edges along the top and bottom, corners, and the sides of the middle row.
  struct Piece {
    const char* file;
    float x, y;
    int anchor;
  };
  // h is half a cell. Top edges sit at 115.5 + h = 154 and bottom edges at 115.5 - 154 - h = -77.
  // Left pieces sit at x -154 - h = -192.5 and right pieces at 77 + h = 115.5. The side pieces
  // take the middle row's y, 38.5. The list interleaves top and bottom per column, then adds
  // corners and sides, 14 pieces in all.
  const float h = 38.5f;
  std::vector<Piece> expected;
  for (int c = 0; c < 4; ++c) {
    const float x = 77.0f * static_cast<float>(c) - 154.0f;
    expected.push_back({"mg_cell_v_edge.dds", x, 115.5f + h, 5});
    expected.push_back({"mg_cell_bv_edge.dds", x, 115.5f - 154.0f - h, 6});
  }
  expected.push_back({"mg_left_top_edge.dds", -154.0f - h, 115.5f - h, 3});
  expected.push_back({"mg_right_top_edge.dds", 77.0f + h, 115.5f - h, 2});
  expected.push_back({"mg_left_edge.dds", -154.0f - h, 38.5f, 7});
  expected.push_back({"mg_right_edge.dds", 77.0f + h, 38.5f, 8});
  expected.push_back({"mg_left_bottom_edge.dds", -154.0f - h, -38.5f + h, 1});
  expected.push_back({"mg_right_bottom_edge.dds", 77.0f + h, -38.5f + h, 0});
  ASSERT_EQ(game->getFrame().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const CSprite* piece = game->getFrame()[i];
    EXPECT_EQ(piece->getTextureName(), expected[i].file) << i;
    EXPECT_FLOAT_EQ(piece->getPosition().x, expected[i].x) << i;
    EXPECT_FLOAT_EQ(piece->getPosition().y, expected[i].y) << i;
    EXPECT_EQ(piece->getAnchor(), expected[i].anchor) << i;
  }

  // A single row: top and bottom edges and the two top corners only.
  Setup(3, 1, 2);
  // Three top and three bottom edges plus the two top corners make 8. The bottom edges are named
  // mg_cell_bv_edge, so only the two bottom corners would contain bottom_edge.
  ASSERT_EQ(game->getFrame().size(), 8u);
  for (const CSprite* piece : game->getFrame())
    EXPECT_EQ(piece->getTextureName().find("bottom_edge"), std::string::npos) << piece->getTextureName();
}

TEST_F(MiniGameTest, HitTestIsStrictlyWithinHalfACell) {
  Setup(4, 3, 2);
  const CVector3 centre = Cell(1, 1)->getPosition();
  struct Case {
    float dx, dy;
    bool hit;
  } cases[] = {{0, 0, true}, {38.4f, 0, true}, {0, -38.4f, true}, {38.4f, 38.4f, true},
               {38.5f, 0, false}, {0, 38.5f, false}, {-38.5f, -38.5f, false}};
  for (const Case& c : cases) {
    const CMiniGameCell* hit = game->hitTest(CVector3(centre.x + c.dx, centre.y + c.dy, 0));
    EXPECT_EQ(hit == Cell(1, 1), c.hit) << c.dx << "," << c.dy;
  }
  // The left border of the leftmost column, at x -192.5, is already outside every cell.
  EXPECT_EQ(game->hitTest(CVector3(-154.0f - 38.5f, 0, 0)), nullptr);
}

TEST_F(MiniGameTest, ClicksOpenCloseAndRespectThePicks) {
  Setup(4, 3, 2);
  // b is the last cell whose kind differs from a's, and c is the last cell that is neither a nor
  // b; c may share a kind with either.
  CMiniGameCell* a = Cell(0, 0);
  CMiniGameCell* b = nullptr;
  for (CMiniGameCell* cell : game->getCells())
    if (cell != a && cell->getKind().id != a->getKind().id) b = cell;
  ASSERT_NE(b, nullptr);
  CMiniGameCell* c = nullptr;
  for (CMiniGameCell* cell : game->getCells())
    if (cell != a && cell != b) c = cell;

  // The first click opens the cell, plays the select sound and takes the first pick.
  Click(a);
  EXPECT_EQ(a->getState(), State::OPENING);
  EXPECT_EQ(sounds->CollectNames(), (std::vector<std::string>{"select_minigame.ogg"}));
  EXPECT_EQ(game->getFirstPick(), a);
  Click(a);
  EXPECT_EQ(a->getState(), State::OPENING) << "a cell while opening takes no click";
  ASSERT_TRUE(RunUntil(*game, [&] { return a->getState() == State::OPEN; }));

  // An open cell closes and frees its pick.
  Click(a);
  EXPECT_EQ(a->getState(), State::CLOSING);
  EXPECT_EQ(game->getFirstPick(), nullptr);
  EXPECT_EQ(sounds->CollectNames(), (std::vector<std::string>{"noselect_minigame.ogg"}));
  Click(a);
  EXPECT_EQ(a->getState(), State::CLOSING) << "nor while closing";
  ASSERT_TRUE(Settle());
  EXPECT_EQ(a->getState(), State::CLOSED);

  // Two picks taken: a third cell does nothing.
  Click(a);
  // After these two clicks both picks are taken. The Collect call drops their select sounds, so
  // the check after clicking c sees nothing new.
  Click(b);
  EXPECT_EQ(game->getFirstPick(), a);
  EXPECT_EQ(game->getSecondPick(), b);
  sounds->Collect();
  Click(c);
  EXPECT_EQ(c->getState(), State::CLOSED);
  EXPECT_TRUE(sounds->CollectNames().empty());

  // Different kinds: both close, each with its sound, and the picks are free.
  ASSERT_TRUE(RunUntil(*game, [&] { return a->getState() == State::CLOSING; }));
  EXPECT_EQ(b->getState(), State::CLOSING);
  EXPECT_EQ(sounds->CollectNames(), (std::vector<std::string>{"noselect_minigame.ogg", "noselect_minigame.ogg"}));
  EXPECT_EQ(game->getFirstPick(), nullptr);
  EXPECT_EQ(game->getSecondPick(), nullptr);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(a->getState(), State::CLOSED);
  EXPECT_EQ(b->getState(), State::CLOSED);
  EXPECT_TRUE(Drain().empty());
}

// A plain pair is cleared with a clear_fish sound and a GE_ITEM_DESTROYED record of count 1 per
// cell. No fish is freed and nothing joins the freed list.
TEST_F(MiniGameTest, APlainPairIsClearedAndScored) {
  Setup(4, 3, 2);
  CMiniGameCell *a, *b, *other;
  FindPairAndOther(a, b, other, false);
  ASSERT_NE(b, nullptr);
  OpenPair(a, b);
  sounds->Collect();
  ASSERT_TRUE(RunUntil(*game, [&] { return b->getState() == State::CLEARED; }));
  EXPECT_EQ(a->getState(), State::CLEARED);
  for (CMiniGameCell* cell : {a, b}) {
    ASSERT_NE(cell->getClearEffect(), nullptr);
    EXPECT_EQ(cell->getClearEffect()->getSprite()->getTextureName(), "particle.ifl");
  }
  EXPECT_EQ(sounds->CollectNames(), (std::vector<std::string>{"clear_fish.ogg", "clear_fish.ogg"}));
  const std::vector<DrainedEvent> events = Drain();
  ASSERT_EQ(events.size(), 2u);
  for (const DrainedEvent& e : events) {
    EXPECT_EQ(e.code, GE_ITEM_DESTROYED);
    EXPECT_EQ(e.count, 1);
  }
  EXPECT_TRUE(fish().getForegroundFish().empty());
  EXPECT_TRUE(game->getFreedFish().empty());
  // The effects play out and go.
  ASSERT_TRUE(RunUntil(*game, [&] { return !a->getClearEffect() && !b->getClearEffect(); }));
  EXPECT_EQ(game->getFirstPick(), nullptr);
  EXPECT_EQ(game->getSecondPick(), nullptr);
}

// Species 5 has kind id 5, so the fish pair here is the one a must find. Setup reuses the same
// game for each seed, which is why the freed list grows to four.
TEST_F(MiniGameTest, TheFishPairFreesAFishFromTheDrawnPick) {
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    Setup(4, 3, 5);
    CMiniGameCell *a, *b, *other;
    FindPairAndOther(a, b, other, true);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(a->getKind().id, 5);
    OpenPair(a, b);
    sounds->Collect();
    // No vehicle steers, so the comparison's draw is the next one.
    Quenlor::SeedRandom(seed);
    // The parity of the first draw is predicted, then the generator is reseeded so the game's
    // comparison draws that same value. An odd draw makes the first pick the cell that frees the
    // fish.
    const bool odd = Quenlor::Random() % 2 == 1;
    Quenlor::SeedRandom(seed);
    ASSERT_TRUE(RunUntil(*game, [&] { return b->getState() == State::CLEARED; }));
    CMiniGameCell* freeing = odd ? a : b;
    CMiniGameCell* plain = odd ? b : a;
    EXPECT_EQ(freeing->getClearEffect()->getSprite()->getTextureName(), "flare.ifl");
    EXPECT_EQ(plain->getClearEffect()->getSprite()->getTextureName(), "particle.ifl");
    const std::vector<std::string> played = sounds->CollectNames();
    EXPECT_EQ(played, (std::vector<std::string>{"free_fish.ogg", "clear_fish.ogg"}));
    const std::vector<DrainedEvent> events = Drain();
    // The freeing cell's record, count 5, comes first, then the other cell's count of 1, then
    // GE_FISH_FREED.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].code, GE_ITEM_DESTROYED);
    EXPECT_EQ(events[0].count, 5);
    EXPECT_EQ(events[1].code, GE_ITEM_DESTROYED);
    EXPECT_EQ(events[1].count, 1);
    EXPECT_EQ(events[2].code, GE_FISH_FREED);
    ASSERT_EQ(fish().getForegroundFish().size(), 1u);
    const CFish* freed = fish().getForegroundFish().front();
    // The freed fish is made at size factor 0.3 / 0.2 = 1.5, at the freeing cell's x and y.
    // Percula.object is the model for id 5.
    EXPECT_FLOAT_EQ(freed->getSizeFactor(), 0.3f / 0.2f);
    EXPECT_EQ(freed->GetPosition().x, freeing->getPosition().x);
    EXPECT_EQ(freed->GetPosition().y, freeing->getPosition().y);
    EXPECT_EQ(game->getFreedFish().back(), "Percula.object");
  }
  EXPECT_EQ(game->getFreedFish().size(), 4u) << "freed fish are kept across games";

  // The body starts at the cell too (the chain follows its root when drawn).
  Setup(2, 1, 3);
  fish().removeAll();
  Cell(1, 0)->clear(true);
  ASSERT_EQ(fish().getForegroundFish().size(), 1u);
  EXPECT_EQ(fish().getForegroundFish().front()->getChainRoot()->GetPosition().x, Cell(1, 0)->getPosition().x);
  EXPECT_EQ(fish().getForegroundFish().front()->getChainRoot()->GetPosition().y, Cell(1, 0)->getPosition().y);
  Drain();
  // The click lands far left of the grid and is a miss, so nothing is posted.
  game->onClick(CVector3(-1000, 0, 0));
  EXPECT_TRUE(Drain().empty()) << "one cell of the pair is still closed";

  // start: the fish go, one foreground fish of full size per freed name comes.
  fish().createFishes("fish.object", 2, true, 0.2f, false);
  game->start();
  EXPECT_TRUE(fish().getBackgroundFish().empty());
  ASSERT_EQ(fish().getForegroundFish().size(), 4u);
  for (const CFish* f : fish().getForegroundFish()) EXPECT_FLOAT_EQ(f->getSizeFactor(), 1.0f / 0.2f);
  EXPECT_EQ(handler.GetVehicles().size(), 4u);
}

TEST_F(MiniGameTest, AnUnknownSpeciesShowsTheFirstKindAndFreesNothing) {
  // Species 42 has no kind, so the first pair uses the table's first kind, id 7, as find does for
  // an unknown id.
  Setup(4, 3, 42);
  std::map<int, int> counts;
  for (CMiniGameCell* cell : game->getCells()) ++counts[cell->getKind().id];
  EXPECT_GE(counts[7], 2) << "acanthurus";
  // Clear every acanthurus pair: no fish comes.
  std::vector<CMiniGameCell*> acanthurus;
  for (CMiniGameCell* cell : game->getCells())
    if (cell->getKind().id == 7) acanthurus.push_back(cell);
  // Every cell in the list has id 7, so cells taken two at a time in list order always match.
  for (size_t i = 0; i + 1 < acanthurus.size(); i += 2) {
    OpenPair(acanthurus[i], acanthurus[i + 1]);
    ASSERT_TRUE(Settle());
  }
  for (CMiniGameCell* cell : acanthurus) EXPECT_EQ(cell->getState(), State::CLEARED);
  for (const DrainedEvent& e : Drain()) {
    EXPECT_EQ(e.code, GE_ITEM_DESTROYED);
    EXPECT_EQ(e.count, 1);
  }
  EXPECT_TRUE(fish().getForegroundFish().empty());
  EXPECT_TRUE(game->getFreedFish().empty());
}

TEST_F(MiniGameTest, AfterTheLastPairTheGridFadesForASecondThenEnds) {
  // Two cells make one pair; species 9 is not a fish kind.
  Setup(2, 1, 9);
  CMiniGameCell* a = Cell(0, 0);
  CMiniGameCell* b = Cell(1, 0);
  EXPECT_FALSE(game->isFinished());
  OpenPair(a, b);
  ASSERT_TRUE(RunUntil(*game, [&] { return game->isFinished(); }));
  Drain();
  int frames = 0;
  std::vector<int> codes;
  // Frames are counted after completion until the first event. The cap of 200 keeps the loop
  // finite if no event ever comes.
  while (frames < 200 && codes.empty()) {
    MiniGameFrame(*game);
    ++frames;
    codes = Codes(Drain());
  }
  EXPECT_EQ(codes, (std::vector<int>{GE_FISH_FREED}));
  EXPECT_NEAR(frames, 100, 2) << "1.0 s of 10 ms frames";
  EXPECT_EQ(game->getFadeOut(), 0.0f);
  // Fifty more frames post nothing, so the fade-out's end is posted a single time.
  Frames(50);
  EXPECT_TRUE(Drain().empty()) << "once";
  // Every click after completion posts the end again, hit or not.
  game->onClick(a->getPosition());
  game->onClick(CVector3(300, 300, 0));
  EXPECT_EQ(Codes(Drain()), (std::vector<int>{GE_FISH_FREED, GE_FISH_FREED}));

  // A new setup runs the fade-out again.
  Setup(2, 1, 9);
  EXPECT_EQ(game->getFadeOut(), 1.0f);
  EXPECT_FALSE(game->isFinished());
}

// Each hover moves the highlight to the cell under the point. The point (380, -290) lies outside
// the grid, so the highlight goes and the hovered cell becomes null.
TEST_F(MiniGameTest, HoverMovesTheHighlight) {
  Setup(4, 3, 2);
  game->onHover(Cell(1, 0)->getPosition());
  EXPECT_TRUE(Cell(1, 0)->isHovered());
  EXPECT_EQ(game->getHovered(), Cell(1, 0));
  game->onHover(Cell(2, 2)->getPosition());
  EXPECT_FALSE(Cell(1, 0)->isHovered());
  EXPECT_TRUE(Cell(2, 2)->isHovered());
  game->onHover(CVector3(380, -290, 0));
  EXPECT_FALSE(Cell(2, 2)->isHovered());
  EXPECT_EQ(game->getHovered(), nullptr);
}

TEST_F(MiniGameTest, DrawingOrderFadeAlphaAndFogOnlyForTheForeground) {
  // A 2 x 2 grid has no middle row, so the expected list has no side pieces. Cell (1, 0), the
  // second cell, is hovered, and mg_cell_active is drawn right after its cover.
  Setup(2, 2, 1);
  game->onHover(Cell(1, 0)->getPosition());
  MiniGameFrame(*game);
  std::vector<std::string> names;
  for (const testsupport::RenderLogEntry& e : renderLog->Entries())
    if (e.kind == testsupport::RenderLogEntry::SPRITE) names.push_back(e.name);
  const std::vector<std::string> expected = {
      "mg_background.jpg",   "mg_cell_bg.dds",       "field-mini-game.dds",  "mg_cell_bg.dds",
      "field-mini-game.dds", "mg_cell_active.dds",   "mg_cell_bg.dds",       "field-mini-game.dds",
      "mg_cell_bg.dds",      "field-mini-game.dds",  "mg_cell_v_edge.dds",   "mg_cell_bv_edge.dds",
      "mg_cell_v_edge.dds",  "mg_cell_bv_edge.dds",  "mg_left_top_edge.dds", "mg_right_top_edge.dds",
      "mg_left_bottom_edge.dds", "mg_right_bottom_edge.dds"};
  EXPECT_EQ(names, expected);

  // Clear both pairs; while the grid fades, cell backgrounds and frame take its value.
  std::vector<std::pair<CMiniGameCell*, CMiniGameCell*>> pairs;
  // The first cell of each kind is kept, and the second cell of that kind completes a pair with
  // it.
  std::map<int, CMiniGameCell*> seen;
  for (CMiniGameCell* cell : game->getCells()) {
    auto it = seen.find(cell->getKind().id);
    if (it == seen.end())
      seen[cell->getKind().id] = cell;
    else
      pairs.push_back({it->second, cell});
  }
  ASSERT_EQ(pairs.size(), 2u);
  for (auto& pair : pairs) {
    OpenPair(pair.first, pair.second);
    ASSERT_TRUE(Settle());
  }
  ASSERT_TRUE(game->isFinished());
  // Species 1 was set up, so clearing its pair frees one foreground fish.
  ASSERT_EQ(fish().getForegroundFish().size(), 1u) << "the butterfly";
  // Forty frames into the one-second fade, the alpha lies strictly between 0 and 1.
  Frames(40);
  engine.graphics().ClearRecord();
  MiniGameFrame(*game);
  const float alpha = game->getFadeOut();
  EXPECT_GT(alpha, 0.0f);
  EXPECT_LT(alpha, 1.0f);
  int faded = 0;
  for (const testsupport::RenderLogEntry& e : renderLog->Entries()) {
    if (e.kind != testsupport::RenderLogEntry::SPRITE) continue;
    // The background stays at full alpha. The covers, named field-mini-game.dds, are not checked.
    // The 12 mg_ sprites are the 4 cell backgrounds and 8 frame pieces.
    if (e.name == "mg_background.jpg") {
      EXPECT_EQ(e.alpha, 1.0f);
    } else if (e.name.compare(0, 3, "mg_") == 0) {
      EXPECT_FLOAT_EQ(e.alpha, alpha) << e.name;
      ++faded;
    }
  }
  EXPECT_EQ(faded, 4 + 8);
  // The fog colour changes only around the foreground fish: set and put back.
  auto fogCalls = [&] {
    int n = 0;
    // Counts the recorded render-state calls whose text starts with this 17-character prefix.
    for (const std::string& call : record()) n += call.compare(0, 17, "SetRenderState 34") == 0;
    return n;
  };
  EXPECT_EQ(fogCalls(), 2);
  fish().removeAll();
  // With only a background fish there is no foreground pass, and so no such calls.
  fish().createFishes("fish.object", 1, true, 0.2f, false);
  engine.graphics().ClearRecord();
  MiniGameFrame(*game);
  EXPECT_EQ(fogCalls(), 0);
}

// Each case gives the grid size, the cells expected, whether the game is finished at once, and the
// text of the one error logged.
TEST_F(MiniGameTest, HostileGridSizesStaySafe) {
  struct Case {
    int columns, rows;
    size_t cells;
    bool finished;
    const char* error;
  } cases[] = {{0, 3, 0, true, "none are made"}, {4, -1, 0, true, "none are made"}, {-2, -2, 0, true, "none are made"},
               {3, 3, 9, false, "odd count"},    {1, 1, 1, true, "odd count"},     {5, 1, 5, false, "odd count"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    // The log is marked so that each case expects exactly one matching error from its own setup.
    log.Mark();
    Setup(c.columns, c.rows, 1);
    EXPECT_EQ(log.CountContaining(Quenlor::LOG_ERROR, c.error), 1);
    ASSERT_EQ(game->getCells().size(), c.cells);
    EXPECT_EQ(game->isFinished(), c.finished);
    int cleared = 0;
    for (CMiniGameCell* cell : game->getCells()) cleared += cell->getState() == State::CLEARED;
    // An odd count leaves one cell CLEARED from the start. A 1 x 1 grid is therefore finished at
    // once, while 3 x 3 and 5 x 1 still have pairs to play.
    EXPECT_EQ(cleared, c.cells % 2 == 1 ? 1 : 0);
    if (c.cells == 0) {
      EXPECT_TRUE(game->getFrame().empty());
    }
    // Clicks anywhere and frames do no harm; a finished grid still ends through its fade-out.
    for (CMiniGameCell* cell : game->getCells()) Click(cell);
    game->onClick(CVector3(0, 0, 0));
    Frames(120);
    Drain();
  }
  // The empty grid ends after its fade-out.
  Setup(0, 0, 1);
  // Even with no cells, the end comes after the same fade of about 100 frames.
  int frames = 0;
  std::vector<int> codes;
  while (frames < 200 && codes.empty()) {
    MiniGameFrame(*game);
    ++frames;
    codes = Codes(Drain());
  }
  EXPECT_EQ(codes, (std::vector<int>{GE_FISH_FREED}));
  EXPECT_NEAR(frames, 100, 2);

  // An odd grid can be played to its end.
  Setup(3, 1, 1);
  // The pre-cleared cell is kept apart, and the other two cells form the only pair.
  CMiniGameCell* lone = nullptr;
  std::vector<CMiniGameCell*> pair;
  for (CMiniGameCell* cell : game->getCells()) {
    if (cell->getState() == State::CLEARED)
      lone = cell;
    else
      pair.push_back(cell);
  }
  ASSERT_NE(lone, nullptr);
  ASSERT_EQ(pair.size(), 2u);
  OpenPair(pair[0], pair[1]);
  ASSERT_TRUE(RunUntil(*game, [&] { return game->isFinished(); }));
}

TEST_F(MiniGameTest, FishSwimmingOffBothSidesAreRemovedSafely) {
  Setup(4, 3, 2);
  // Fish far off on either side, in both lists, among fish that stay.
  std::vector<CFish*> far;
  for (bool background : {true, false}) {
    for (float x : {-700.0f, 700.0f}) {
      CFish* f = fish().createFishes("fish.object", 1, background, 0.2f, false)[0];
      f->SetPosition(CVector3(x, 0, 0));
      far.push_back(f);
    }
    fish().createFishes("fish.object", 2, background, 0.2f, false);
  }
  ASSERT_EQ(handler.GetVehicles().size(), 8u);
  size_t previous = 8;
  for (int frame = 0; frame < 500; ++frame) {
    MiniGameFrame(*game);
    const size_t now = fish().getBackgroundFish().size() + fish().getForegroundFish().size();
    // The counts are size_t, so a rise in the fish count would wrap the difference and fail this
    // check as well.
    EXPECT_LE(previous - now, 1u) << "at most one a frame";
    EXPECT_EQ(handler.GetVehicles().size(), now) << "the steering handler lets go of every removed fish";
    previous = now;
    // Any fish that is still there is near enough.
    if (frame == 4) {
      // Five frames have run at this point, enough for the four far fish at one per frame.
      EXPECT_LE(now, 4u) << "the four far fish go first, one a frame";
    }
  }
  // After 500 frames every fish left is within 460 of the centre on x.
  for (const std::list<CFish*>* group : {&fish().getBackgroundFish(), &fish().getForegroundFish()})
    for (const CFish* f : *group) EXPECT_LE(std::fabs(f->GetPosition().x), 450.0f + 10.0f);
}

// ---------------------------------------------------------------------------------------------
// Whole games: a player that opens two cells at a time and pairs what it has seen.

struct GameResult {
  // Cells the player clicked, one per opening.
  int clicks = 0;
  int points = 0;            // sum of the score records' counts
  std::vector<int> counts;   // per cleared cell
  int freedEvents = 0;       // GE_FISH_FREED during play
  bool endEvent = false;     // GE_FISH_FREED after the fade-out
};

// Whole games played by a player that clicks two closed cells per turn and uses what it has seen
// to pair them.
class ScriptedGames : public MiniGameTest {
 protected:
  // Waits until nothing opens or closes, collecting the events.
  void Wait(GameResult& result) {
    // A failed settle returns from Wait only, so Play goes on with what it has collected.
    ASSERT_TRUE(Settle());
    Collect(result);
  }
  // GE_ITEM_DESTROYED adds its count to the points and to the per-cell list; GE_FISH_FREED is
  // counted as a freeing.
  void Collect(GameResult& result) {
    for (const DrainedEvent& e : Drain()) {
      if (e.code == GE_ITEM_DESTROYED) {
        result.points += e.count;
        result.counts.push_back(e.count);
      } else if (e.code == GE_FISH_FREED) {
        ++result.freedEvents;
      }
    }
  }
  // Waits until the cell leaves OPENING, then records the kind the player saw, whether the cell
  // ended open, closing or cleared.
  void OpenAndWait(CMiniGameCell* cell, std::map<CMiniGameCell*, int>& memory, GameResult& result) {
    Click(cell);
    ++result.clicks;
    ASSERT_TRUE(RunUntil(*game, [&] { return cell->getState() != State::OPENING; }));
    memory[cell] = cell->getKind().id;  // what the player saw
  }

  GameResult Play() {
    GameResult result;
    std::map<CMiniGameCell*, int> memory;
    auto closed = [](CMiniGameCell* c) { return c->getState() == State::CLOSED; };
    // Turns are capped at 200 so a game that never finishes still ends the loop.
    for (int turn = 0; turn < 200 && !game->isFinished(); ++turn) {
      // A pair already seen.
      CMiniGameCell *first = nullptr, *second = nullptr;
      // A closed pair already seen in memory is taken first. The second cell is set here too, so
      // the searches after the first click are skipped.
      for (auto& x : memory)
        for (auto& y : memory)
          if (!first && x.first != y.first && x.second == y.second && closed(x.first) && closed(y.first)) {
            first = x.first;
            second = y.first;
          }
      // With no known pair, the player opens the first closed cell it has not seen yet.
      if (!first) {
        for (CMiniGameCell* cell : game->getCells())
          if (closed(cell) && !memory.count(cell)) {
            first = cell;
            break;
          }
      }
      if (!first) break;
      OpenAndWait(first, memory, result);
      if (!second) {
        // Once first is open, a remembered closed cell of the same kind becomes the second.
        for (auto& x : memory)
          if (x.first != first && x.second == memory[first] && closed(x.first)) second = x.first;
      }
      // If none is remembered, a new unseen cell is tried. A miss leaves both cells in memory for
      // later turns.
      if (!second) {
        for (CMiniGameCell* cell : game->getCells())
          if (cell != first && closed(cell) && !memory.count(cell)) {
            second = cell;
            break;
          }
      }
      if (!second) break;
      OpenAndWait(second, memory, result);
      Wait(result);
    }
    // The fade-out, then the end.
    for (int i = 0; i < 150; ++i) {
      MiniGameFrame(*game);
      for (const DrainedEvent& e : Drain()) {
        if (e.code == GE_FISH_FREED) result.endEvent = true;
        if (e.code == GE_ITEM_DESTROYED) {
          result.points += e.count;
          result.counts.push_back(e.count);
        }
      }
    }
    return result;
  }
};

TEST_F(ScriptedGames, TwentySeededGamesEndClearedScoredAndFreeTheirFish) {
  // The species cycle through 1 to 6 and 77; 77 has no kind and frees nothing. Each game is seeded
  // with 1000 + g.
  const int species[] = {1, 2, 3, 4, 5, 6, 77};
  size_t freed = 0;
  for (int g = 0; g < 20; ++g) {
    const int fishId = species[g % 7];
    SCOPED_TRACE("game " + std::to_string(g) + " fish " + std::to_string(fishId));
    Quenlor::SeedRandom(1000u + static_cast<uint32_t>(g));
    // A 4 x 4 grid gives 16 cells in 8 pairs. start runs before play, and Drain drops what setup
    // and start posted.
    game->setup(CVector3(0, 0, 0), 4, 4, fishId, "", "");
    game->start();
    Drain();
    const GameResult result = Play();
    std::cout << "game " << g << " (fish " << fishId << "): " << result.clicks << " clicks" << std::endl;
    for (CMiniGameCell* cell : game->getCells()) EXPECT_EQ(cell->getState(), State::CLEARED);
    const bool frees = fishId <= 6;
    EXPECT_EQ(result.counts.size(), 16u);
    // A freeing game scores seven plain pairs at 1 + 1 plus the fish pair's 5 + 1, which is 20. A
    // game that frees nothing scores 8 * 2 = 16.
    EXPECT_EQ(result.points, frees ? 7 * 2 + 6 : 8 * 2);
    EXPECT_EQ(std::count(result.counts.begin(), result.counts.end(), 5), frees ? 1 : 0);
    EXPECT_EQ(result.freedEvents, frees ? 1 : 0);
    EXPECT_TRUE(result.endEvent);
    if (frees) ++freed;
    // The freed list grows by one per freeing game. Games 6 and 13 use species 77, so after 20
    // games it holds 18 names.
    ASSERT_EQ(game->getFreedFish().size(), freed);
    if (frees) {
      EXPECT_EQ(game->getFreedFish().back(), getMiniGameFishModel(fishId));
    }
    // Each cell must be clicked at least once to be cleared, so 16 clicks is the least a game can
    // take.
    EXPECT_GE(result.clicks, 16);
  }
}

}  // namespace
}  // namespace worldtest
