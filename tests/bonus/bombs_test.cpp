// The bombs and the lightning run frame by frame at 10 ms: when each cell goes, what is drawn,
// and what their dumps write.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>

#include "Board/bombs.h"
#include "Board/powerups.h"
#include "Sprites/sprite.h"
#include "bonus_fixture.h"
#include "quenlor_random.h"

using bonustest::BonusFixture;
using Quenlor::CVector3;

namespace {

// Fixture helpers for the bomb tests. The bombs run frame by frame through the inherited Step and
// RunToEnd, and what they hand out is checked through FrameOf. What they draw is checked through
// Drawn.
class BombTest : public BonusFixture {
 protected:
  using Handouts = std::vector<Handout>;

  // Keeps the order of the given pairs, so tests can index a bomb's per-cell delays and its
  // handouts by the same i they used to build the list.
  std::vector<CGameCell*> Cells(std::initializer_list<std::pair<int, int>> grid) {
    std::vector<CGameCell*> cells;
    for (const auto& cr : grid) cells.push_back(Cell(cr.first, cr.second));
    return cells;
  }

  // Gives the frame of the first handout for the cell, or -1 if it never went. An unexpected miss
  // then shows up as a wrong frame number in the failure message.
  static int FrameOf(const Handouts& out, const CGameCell* cell) {
    for (const Handout& h : out)
      if (h.cell == cell) return h.frame;
    return -1;
  }

  // The sprites of one texture drawn in the current frame.
  std::vector<testsupport::RenderLogEntry> Drawn(const std::string& name) const {
    std::vector<testsupport::RenderLogEntry> found;
    for (const auto& entry : renderLog->Entries())
      if (entry.name == name) found.push_back(entry);
    return found;
  }
};

// ---------------------------------------------------------------------------------------------
// Urchin

TEST_F(BombTest, UrchinWithoutCellsHandsOutItsTargetAtTheFirstProcess) {
  CSplinterBomb bomb;
  bomb.start(Cell(3, 4), {});
  Handouts out;
  // RunToEnd's result equals the frame of the last handout, as the delayed case below checks. So 1
  // means the lone target went in the very first frame.
  EXPECT_EQ(RunToEnd(bomb, out), 1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].cell, Cell(3, 4));
  EXPECT_TRUE(out[0].animated);
  EXPECT_TRUE(bomb.isFinished());
}

TEST_F(BombTest, UrchinCellsGoAtTheStartDelayPlusUpToSevenHundredMsAndTheTargetLast) {
  for (uint32_t seed : {1u, 7u, 1234u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Quenlor::SeedRandom(seed);
    CSplinterBomb bomb;
    const std::vector<CGameCell*> cells = Cells({{1, 2}, {5, 1}, {2, 6}, {6, 6}});
    bomb.start(Cell(3, 4), cells);
    EXPECT_FLOAT_EQ(bomb.getStartDelay(), bonustest::kUrchinStartDelayMs);
    std::vector<float> delays;
    for (const auto& splinter : bomb.getSplinters()) delays.push_back(splinter.delay);
    ASSERT_EQ(delays.size(), 4u);

    Handouts out;
    // Worked case: a delay of 857.3 ms gives floor(85.73) + 1 = frame 86, at 860 ms, the first
    // frame whose time passes it. The bounds 800 and 1500 are the window the test name describes.
    const int last = RunToEnd(bomb, out);
    ASSERT_EQ(out.size(), 5u);
    for (size_t i = 0; i < cells.size(); ++i) {
      EXPECT_GE(delays[i], 800.0f);
      EXPECT_LE(delays[i], 1500.0f);
      // The first frame whose time is past the delay.
      EXPECT_EQ(FrameOf(out, cells[i]), static_cast<int>(std::floor(delays[i] / 10.0f)) + 1) << delays[i];
    }
    // With cells, the target is handed out last, and in the same frame as the latest splinter cell
    // (out[size - 2]).
    EXPECT_EQ(out.back().cell, Cell(3, 4));
    EXPECT_EQ(out.back().frame, last);
    EXPECT_EQ(last, out[out.size() - 2].frame);

    // The same seed draws the same moments.
    Quenlor::SeedRandom(seed);
    CSplinterBomb again;
    again.start(Cell(3, 4), cells);
    for (size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(again.getSplinters()[i].delay, delays[i]);
  }
}

TEST_F(BombTest, UrchinShowsItsFadeInAtACellOnlyOnceTheCellsMomentHasBegun) {
  CSplinterBomb bomb;
  bomb.start(Cell(3, 4), Cells({{0, 0}}));
  // Delays count from the bomb's start, so subtracting the start delay gives when this cell's own
  // moment begins.
  const float begin = bomb.getSplinters()[0].delay - bomb.getStartDelay();
  Handouts out;
  bool seenBefore = false, seenAfter = false;
  for (int frame = 1; frame <= 200 && out.empty(); ++frame) {
    Step(bomb, out, frame);
    const bool shown = !Drawn("seaurchin_fade_in.ifl").empty();
    // At or before that moment no fade-in may appear anywhere. After it, a frame of slack allows
    // for the step that crosses it, and the fade-in must have shown at least once.
    if (frame * 10.0f <= begin) seenBefore = seenBefore || shown;
    if (frame * 10.0f > begin + 10.0f) seenAfter = seenAfter || shown;
    // The urchin itself stays on its target until the target goes.
    if (out.empty()) {
      EXPECT_GE(Drawn("seaurchin.ifl").size(), 1u);
    }
  }
  EXPECT_FALSE(seenBefore);
  EXPECT_TRUE(seenAfter);
}

// ---------------------------------------------------------------------------------------------
// Mussel

TEST_F(BombTest, MusselCellsGoAtFadePlusPearlLengthPlusUpToFourHundredMs) {
  for (uint32_t seed : {1u, 99u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Quenlor::SeedRandom(seed);
    COneTypeBomb bomb;
    const std::vector<CGameCell*> cells = Cells({{0, 0}, {7, 7}, {4, 2}});
    // Three cells plus the target make four handouts.
    bomb.start(Cell(3, 4), cells);
    EXPECT_FLOAT_EQ(bomb.getStartDelay(), bonustest::kMusselStartDelayMs);
    std::vector<float> delays;
    for (const auto& pearl : bomb.getPearls()) delays.push_back(pearl.delay);

    Handouts out;
    RunToEnd(bomb, out);
    ASSERT_EQ(out.size(), 4u);
    for (size_t i = 0; i < cells.size(); ++i) {
      EXPECT_GE(delays[i], 700.0f);
      EXPECT_LE(delays[i], 1100.0f);
      // Handed out in the frame before the one that would pass the delay.
      EXPECT_EQ(FrameOf(out, cells[i]), static_cast<int>(std::ceil(delays[i] / 10.0f)) - 1) << delays[i];
    }
    EXPECT_EQ(out.back().cell, Cell(3, 4));
  }
}

TEST_F(BombTest, MusselShowsEachPearlUntilItsCellGoes) {
  COneTypeBomb bomb;
  bomb.start(Cell(3, 4), Cells({{6, 1}}));
  const CVector3 cellPosition = Cell(6, 1)->getPosition();
  const float begin = bomb.getPearls()[0].delay - bomb.getStartDelay();
  Handouts out;
  int shownFrames = 0;
  for (int frame = 1; frame <= 200 && out.empty(); ++frame) {
    Step(bomb, out, frame);
    if (!out.empty()) break;
    bool atCell = false;
    for (const auto& entry : Drawn("pearl_lev2.ifl"))
      atCell = atCell || std::fabs(entry.translation.x - (cellPosition.x - entry.width / 2.0f)) < 0.01f;
    // Before the cell's moment the pearl must be absent. From then on it must be drawn every frame
    // until the cell is handed out, which ends the loop.
    if (frame * 10.0f > begin) {
      EXPECT_TRUE(atCell) << "frame " << frame;
      ++shownFrames;
    } else {
      EXPECT_FALSE(atCell) << "frame " << frame;
    }
  }
  // About the start delay: the fade and one pass of the pearl.
  EXPECT_NEAR(shownFrames * 10.0f, bonustest::kMusselStartDelayMs, 20.0f);
}

TEST_F(BombTest, MusselWithoutCellsHandsOutOnlyItsTarget) {
  COneTypeBomb bomb;
  bomb.start(Cell(2, 2), {});
  Handouts out;
  EXPECT_EQ(RunToEnd(bomb, out), 1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].cell, Cell(2, 2));
}

// ---------------------------------------------------------------------------------------------
// Cara

TEST_F(BombTest, CaraSprayOfOneSecondHandsOutEveryCellAtOnceAtSevenTenthsWithoutAnimation) {
  CBomb bomb;
  // The timer is kept in milliseconds: the spray length in seconds times 1000.
  EXPECT_FLOAT_EQ(bomb.getTimer(), bonustest::kSpraySeconds * 1000.0f);
  const std::vector<CGameCell*> cells = Cells({{2, 3}, {2, 4}, {2, 5}, {3, 3}, {3, 5}, {4, 3}, {4, 4}, {4, 5}});
  bomb.start(Cell(3, 4), cells);
  Handouts out;
  int finishedAt = 0;
  int frame = 1;
  for (; frame <= 200; ++frame) {
    Step(bomb, out, frame);
    if (bomb.isFinished() && !finishedAt) finishedAt = frame;
    // Nothing may go before frame 70 (700 ms). The spray is drawn once in every frame up to 99,
    // and the bomb becomes deletable at frame 100, where the loop stops.
    if (frame < 70) {
      EXPECT_TRUE(out.empty()) << frame;
    }
    // One pass of the spray, about 1.0 s.
    if (frame < 100) {
      EXPECT_EQ(Drawn("cara_spray.ifl").size(), 1u) << frame;
    }
    if (bomb.canBeDeleted()) break;
  }
  EXPECT_EQ(finishedAt, 70);
  EXPECT_EQ(frame, 100);
  ASSERT_EQ(out.size(), 9u);
  // Here the cells come out in the given order with the target after them, all in frame 70 and
  // none animated.
  for (size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(out[i].cell, cells[i]);
  EXPECT_EQ(out.back().cell, Cell(3, 4));
  for (const Handout& h : out) {
    EXPECT_EQ(h.frame, 70);
    EXPECT_FALSE(h.animated);
  }
}

// ---------------------------------------------------------------------------------------------
// Lightning

TEST_F(BombTest, LightningHandsOutItsTargetFirstThenItsHitsFiftyMsApart) {
  CLightningBomb bomb(true, true);
  EXPECT_FLOAT_EQ(bomb.getFlareDuration(), bonustest::kFlareSeconds);
  std::vector<CGameCell*> cells;
  // Seven diagonal cells (1, 6) to (7, 0) plus three more make ten hits. Their order is the order
  // they must be handed out in after the target at (0, 7).
  for (int i = 1; i <= 7; ++i) cells.push_back(Cell(i, 7 - i));
  cells.push_back(Cell(7, 1));
  cells.push_back(Cell(7, 2));
  cells.push_back(Cell(6, 2));
  ASSERT_EQ(cells.size(), 10u);
  bomb.start(Cell(0, 7), cells);

  Handouts out;
  std::vector<float> alphas;
  int frame = 1;
  for (; frame <= 400; ++frame) {
    Step(bomb, out, frame);
    const auto flashes = Drawn("flash-02.dds");
    // The flash is drawn exactly once every frame, including dark ones at alpha 0. So alphas holds
    // one value per frame, and counting entries counts 10 ms frames.
    ASSERT_EQ(flashes.size(), 1u) << frame;
    alphas.push_back(flashes[0].alpha);
    if (bomb.isFinished()) break;
  }
  ASSERT_EQ(out.size(), 11u);
  EXPECT_EQ(out[0].cell, Cell(0, 7));
  EXPECT_EQ(out[0].frame, 1);
  const float half = bonustest::kFlareSeconds / 2.0f;
  for (size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(out[i + 1].cell, cells[i]);
    // Hit i is due at half the flare plus 200 ms plus 50 ms per index. For i = 3 that is half x
    // 1000 + 350 ms, and the hit must land in the first frame after that, at most 10 ms later.
    const float due = half * 1000.0f + 200.0f + 50.0f * static_cast<float>(i);
    const float at = static_cast<float>(out[i + 1].frame) * 10.0f;
    EXPECT_GT(at, due);
    EXPECT_LE(at, due + 10.0f);
  }
  // The last of ten: half x 1000 + 650 ms.
  EXPECT_NEAR(out.back().frame * 10.0f, half * 1000.0f + 650.0f, 10.0f);

  // The flash: dark for half the flare, three flickers 1.0 / 0.5, then a 0.5 s fade to 0.
  size_t i = 0;
  while (i < alphas.size() && alphas[i] == 0.0f) ++i;
  // The leading run of zero alphas must last about half the flare.
  EXPECT_NEAR(static_cast<float>(i) * 10.0f, half * 1000.0f, 10.0f);
  // Six runs alternating 1.0 and 0.5, each about 5 frames (50 ms), must follow the dark run with
  // no other values between them.
  for (int flicker = 0; flicker < 6; ++flicker) {
    const float level = flicker % 2 == 0 ? 1.0f : 0.5f;
    size_t run = 0;
    while (i < alphas.size() && alphas[i] == level) {
      ++run;
      ++i;
    }
    EXPECT_NEAR(static_cast<float>(run), 5.0f, 1.0f) << "flicker " << flicker;
  }
  size_t fade = 0;
  float previous = 1.0f;
  // Everything left must fall strictly on each frame, starting below 1.0. It must last about 50
  // frames (0.5 s) and end at exactly 0.
  while (i < alphas.size()) {
    EXPECT_LT(alphas[i], previous) << i;
    previous = alphas[i];
    ++fade;
    ++i;
  }
  EXPECT_NEAR(static_cast<float>(fade), 50.0f, 1.0f);
  EXPECT_EQ(alphas.back(), 0.0f);
}

// One flash orientation: the target cell, the two flips passed to the bomb, the expected angle in
// radians, the expected offset from the cell, and the extents a and b.
struct FlashCase {
  int column, row;
  bool flipX, flipY;
  float angle;
  float dx, dy;
  float a, b;  // extents in cells
};
// gtest would print the raw bytes of the case.
void PrintTo(const FlashCase& c, std::ostream* out) {
  *out << "cell (" << c.column << ", " << c.row << ")" << (c.flipX ? " flipX" : "") << (c.flipY ? " flipY" : "");
}

class LightningFlashTest : public BombTest, public ::testing::WithParamInterface<FlashCase> {};

TEST_P(LightningFlashTest, FlashIsLaidOverTheBoardTowardTheFarCorner) {
  const FlashCase& c = GetParam();
  CLightningBomb bomb(c.flipX, c.flipY);
  CGameCell* target = Cell(c.column, c.row);
  bomb.start(target, {});
  CSprite* flash = bomb.getFlash();
  ASSERT_NE(flash, nullptr);
  // Extents become units at 55 per cell, so 7 cells give 385.
  const float a = 55.0f * c.a, b = 55.0f * c.b;
  EXPECT_FLOAT_EQ(flash->getAngle(), c.angle);
  EXPECT_EQ(flash->getAnchor(), 2);
  EXPECT_EQ(flash->getPosition(), target->getPosition() + CVector3(c.dx, c.dy, 0.0f));
  // Width follows b and height follows a, each truncated to an integer. At a corner both are
  // int(55 + 385) = 440.
  EXPECT_EQ(flash->getQuadWidth(), static_cast<float>(static_cast<int>(55.0f + b)));
  EXPECT_EQ(flash->getQuadHeight(), static_cast<float>(static_cast<int>(55.0f + a)));

  // The texture rectangle, read back from the drawn quad.
  struct Vertex {
    float x, y, z;
    uint32_t diffuse, specular;
    float u, v;
  };
  flash->draw();
  queue->RenderContainers();
  queue->ClearContainers();
  const plat::fake::FakeDraw& draw = engine.graphics().GetLastDraw();
  ASSERT_EQ(draw.vertices.size(), 4 * sizeof(Vertex));
  Vertex v[4];
  std::memcpy(v, draw.vertices.data(), sizeof v);
  EXPECT_FLOAT_EQ(v[0].u, 0.0f);           // left
  // Worked case for (1, 5): b = 330 and a = 275, so the right u is 330 / 440 = 0.75 and the top v
  // is 1 - 275 / 440 = 0.375.
  EXPECT_FLOAT_EQ(v[2].u, b / 440.0f);     // right
  EXPECT_FLOAT_EQ(v[0].v, 1.0f);           // bottom
  EXPECT_FLOAT_EQ(v[1].v, 1.0f - a / 440.0f);  // top
}

// The angles are pi/2, -pi/2 and -pi rounded. Each offset is -27 on an axis that is flipped and
// +27 on one that is not.
INSTANTIATE_TEST_SUITE_P(
    Orientations, LightningFlashTest,
    ::testing::Values(FlashCase{0, 7, true, true, 0.0f, -27.0f, -27.0f, 7, 7},
                      FlashCase{0, 0, true, false, -1.5708f, -27.0f, 27.0f, 7, 7},
                      FlashCase{7, 0, false, false, -3.1416f, 27.0f, 27.0f, 7, 7},
                      FlashCase{7, 7, false, true, 1.5708f, 27.0f, -27.0f, 7, 7},
                      // Off the corners the extents differ: a from one grid index, b from the other.
                      FlashCase{1, 5, true, true, 0.0f, -27.0f, -27.0f, 5, 6},
                      FlashCase{1, 2, true, false, -1.5708f, -27.0f, 27.0f, 6, 5},
                      FlashCase{6, 2, false, false, -3.1416f, 27.0f, 27.0f, 5, 6},
                      FlashCase{6, 5, false, true, 1.5708f, 27.0f, -27.0f, 6, 5}));

// ---------------------------------------------------------------------------------------------
// Turtle

class TurtleTest : public BombTest {
 protected:
  // The rays of (3, 4), as the board picks them.
  void AddCentreRays(CDiagonalBomb& bomb) {
    // From (3, 4) the four diagonals hold 4, 3, 3 and 3 cells. With the target that gives the 14
    // handouts checked below. Every ray moves at 300 units per second.
    bomb.addRay(Cells({{4, 3}, {5, 2}, {6, 1}, {7, 0}}), 0.0f, 300.0f);
    bomb.addRay(Cells({{4, 5}, {5, 6}, {6, 7}}), -1.5708f, 300.0f);
    bomb.addRay(Cells({{2, 5}, {1, 6}, {0, 7}}), 3.1416f, 300.0f);
    bomb.addRay(Cells({{2, 3}, {1, 2}, {0, 1}}), 1.5708f, 300.0f);
  }
};

TEST_F(TurtleTest, TurtlesTakeEachRaysCellsAsTheyPassThemAndTheTargetFirst) {
  CDiagonalBomb bomb;
  AddCentreRays(bomb);
  // The empty ray adds no destructor, so there are still four.
  bomb.addRay({}, 0.0f, 300.0f);  // an empty ray makes no turtle
  bomb.start(Cell(3, 4), {});
  ASSERT_EQ(bomb.getRayDestructors().size(), 4u);
  EXPECT_EQ(bomb.getRayDestructors()[0]->getSprite()->getFileName(), "turtle_move.ifl");
  Handouts out;
  const int frames = RunToEnd(bomb, out);
  ASSERT_EQ(out.size(), 14u);
  EXPECT_EQ(out[0].cell, Cell(3, 4));
  EXPECT_EQ(out[0].frame, 1);
  for (const Handout& h : out) EXPECT_TRUE(h.animated);
  // A turtle covers a diagonal step (77.8 units) in about 0.26 s and takes a cell once past it.
  const float step = std::sqrt(2.0f) * 55.0f / 300.0f * 100.0f;  // frames
  const std::pair<int, int> first[4] = {{4, 3}, {4, 5}, {2, 5}, {2, 3}};
  for (const auto& cr : first) EXPECT_NEAR(FrameOf(out, Cell(cr.first, cr.second)), step, 1.5f);
  EXPECT_NEAR(FrameOf(out, Cell(7, 0)), 4.0f * step, 1.5f);
  EXPECT_NEAR(static_cast<float>(frames), 4.0f * step, 1.5f);
  // Finished turtles are removed, so the list is empty once the run ends.
  EXPECT_TRUE(bomb.getRayDestructors().empty());
}

TEST_F(TurtleTest, TargetGoesAtTheFirstProcessEvenWhenTheFlareEndsInTheFirstFrame) {
  // One 10 ms frame: the flare is over after the first update, whatever its starting phase.
  WriteFile("flare.ifl", "#100\nfr0.png\n");
  CDiagonalBomb bomb;
  bomb.addRay(Cells({{4, 3}}), 0.0f, 300.0f);
  bomb.start(Cell(3, 4), {});
  Handouts out;
  Step(bomb, out, 1);
  // The flare is released after that single frame, yet the target is still handed out in it. The
  // ray's cell follows later as the second and last handout.
  EXPECT_EQ(bomb.getFlare(), nullptr);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].cell, Cell(3, 4));
  RunToEnd(bomb, out);
  EXPECT_EQ(out.size(), 2u);
  EXPECT_EQ(out.back().cell, Cell(4, 3));
}

TEST_F(TurtleTest, DumpOfARunningTurtleEqualsItsGoldenText) {
  CDiagonalBomb bomb;
  AddCentreRays(bomb);
  bomb.start(Cell(3, 4), {});
  Handouts out;
  Step(bomb, out, 1);
  // Marking just before the dump makes the compared lines start with the dump's own output.
  log.Mark();
  bomb.dump();
  // Each turtle has moved about 3 units along its diagonal (the engine's normalisation is an
  // approximation, the same on every run).
  const std::vector<std::string> golden = {
      "!+ CDiagonalBomb {",
      "!+ pos: {-15.000000;0.000000;0.000000}",
      "!+ contains 4 destructors {",
      "!+ CCellDestructor {",
      "!+ pos: {-12.884890;2.115110;0.000000}",
      "!+ } // CCellDestructor",
      "!+ CCellDestructor {",
      "!+ pos: {-12.883510;-2.116491;0.000000}",
      "!+ } // CCellDestructor",
      "!+ CCellDestructor {",
      "!+ pos: {-17.116491;-2.116491;0.000000}",
      "!+ } // CCellDestructor",
      "!+ CCellDestructor {",
      "!+ pos: {-17.116491;2.116491;0.000000}",
      "!+ } // CCellDestructor",
      "!+ } // destructors",
      "!+ } // CDiagonalBomb",
  };
  EXPECT_EQ(InfoLines(), golden);
}

// ---------------------------------------------------------------------------------------------
// Dumps

TEST_F(BombTest, DumpsOfRunningBombsEqualTheirGoldenTexts) {
  CSplinterBomb urchin;
  urchin.start(Cell(3, 4), Cells({{1, 2}, {5, 1}, {2, 6}, {6, 6}}));
  COneTypeBomb mussel;
  mussel.start(Cell(3, 4), Cells({{0, 0}, {7, 7}}));
  CBomb cara;
  cara.start(Cell(3, 4), Cells({{2, 3}}));
  CLightningBomb lightning(true, true);
  lightning.start(Cell(0, 7), Cells({{1, 6}}));
  Handouts out;
  // Each bomb runs one frame before dumping. The urchin and mussel list one position per cell
  // still pending, while the spray and the lightning dump no contents.
  Step(urchin, out, 1);
  Step(mussel, out, 1);
  Step(cara, out, 1);
  Step(lightning, out, 1);
  log.Mark();
  urchin.dump();
  mussel.dump();
  cara.dump();
  lightning.dump();
  // The dumped positions fit x = -180 + 55 x column and y = 220 - 55 x row. For example, (1, 2)
  // gives (-125, 110) and (7, 7) gives (205, -165).
  const std::vector<std::string> golden = {
      "!+ CSplinterBomb {",
      "!+ pos: {-15.000000;0.000000;0.000000}",
      "!+ contains 4 elements {",
      "!+ pos: {-125.000000;110.000000;0.000000}",
      "!+ pos: {95.000000;165.000000;0.000000}",
      "!+ pos: {-70.000000;-110.000000;0.000000}",
      "!+ pos: {150.000000;-110.000000;0.000000}",
      "!+ } // elements ",
      "!+ } // CSplinterBomb",
      "!+ COneTypeBomb {",
      "!+ contains 2 elements {",
      "!+ pos: {-180.000000;220.000000;0.000000}",
      "!+ pos: {205.000000;-165.000000;0.000000}",
      "!+ } // elements",
      "!+ } // COneTypeBomb",
      "!+ CBomb {",
      "!+ } // CBomb",
      "!+ CLightningBomb {",
      "!+ } // CLightningBomb",
  };
  EXPECT_EQ(InfoLines(), golden);
}

TEST_F(BombTest, UrchinDumpLeavesOutTheTargetOnceItIsGone) {
  CSplinterBomb urchin;
  urchin.start(Cell(3, 4), {});
  Handouts out;
  // With no cells, the target goes in frame 1. Unlike the dump above, the pos line is then gone
  // and zero elements remain.
  Step(urchin, out, 1);
  log.Mark();
  urchin.dump();
  EXPECT_EQ(InfoLines(), (std::vector<std::string>{"!+ CSplinterBomb {", "!+ contains 0 elements {",
                                                   "!+ } // elements ", "!+ } // CSplinterBomb"}));
}

}  // namespace
