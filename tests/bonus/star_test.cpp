// The star bonus: trails and cells along the four half-lines, and its dump.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "Board/starbonus.h"
#include "Sprites/sprite.h"
#include "bonus_fixture.h"

using bonustest::BonusFixture;
using Quenlor::CVector3;

namespace {

// Fixture for driving a CStarBonus by hand: it builds the four half-line lists that start() takes
// from board coordinates and leaves the frame stepping to BonusFixture::Step.
class StarTest : public BonusFixture {
 protected:
  // The cells from (column, row) stepping by (dc, dr) to the board's edge, the start included.
  std::vector<CGameCell*> Walk(int column, int row, int dc, int dr) {
    // Each list holds the start cell first, then every cell up to the edge of the 8 by 8 board;
    // for example Walk(0, 0, 1, 0) gives (0, 0) through (7, 0), eight cells, and an off-board
    // start gives an empty list.
    std::vector<CGameCell*> cells;
    // The bounds are checked before each push, so the loop ends at the first coordinate that
    // leaves the board.
    for (; column >= 0 && column < 8 && row >= 0 && row < 8; column += dc, row += dr)
      cells.push_back(Cell(column, row));
    return cells;
  }
  // Toward -x, +x, -y (down the board, rows growing) and +y.
  void StartStar(CStarBonus& star, int column, int row) {
    // The order of the four lists matters: the destroyers are kept in this order, which the index
    // checks in the trail test depend on.
    star.start(Cell(column, row), Walk(column, row, -1, 0), Walk(column, row, 1, 0), Walk(column, row, 0, 1),
               Walk(column, row, 0, -1));
  }
};

// From the corner (0, 0), the -x and +y lists hold only the start cell, so only the +x row and the
// column with growing rows produce destroyers.
TEST_F(StarTest, CornerStarTakesItsRowAndColumnFarthestCellAtSixTenths) {
  CStarBonus star;
  // Each list begins with the start cell, and the star hands out no destroyer for it, so two lists
  // of eight cells give seven destroyers each.
  StartStar(star, 0, 0);
  // Two non-empty lists of seven cells each.
  ASSERT_EQ(star.getDestructors().size(), 14u);
  CGameCell* farthest = Cell(7, 0);
  // A trail is placed 45 units beyond its cell in its direction, here +x for the row.
  const CVector3 trailAt = farthest->getPosition() + CVector3(45.0f, 0.0f, 0.0f);

  std::vector<Handout> out;
  int firstTrailFrame = 0;
  int frame = 1;
  // Up to 200 frames of 10 ms (2 s), ending early once the star reports finished; afterwards
  // `frame` holds the frame in which it finished.
  for (; frame <= 200; ++frame) {
    Step(star, out, frame);
    // The render log holds the quads drawn in this frame; only the sea-star particle quads are
    // trails.
    for (const auto& entry : renderLog->Entries()) {
      if (entry.name != "particle_seastar.ifl") continue;
      // Anchor 7, angle 0: the quad ends at the trail's point.
      if (std::fabs(entry.translation.x + entry.width - trailAt.x) < 0.01f &&
          std::fabs(entry.translation.y + entry.height / 2.0f - trailAt.y) < 0.01f && !firstTrailFrame)
        firstTrailFrame = frame;
    }
    // Breaking here keeps `frame` at the finishing frame for the final check.
    if (star.isFinished()) break;
  }
  // Fourteen handouts, one per destroyer, with none for the star's own cell.
  ASSERT_EQ(out.size(), 14u);
  for (const Handout& h : out) {
    EXPECT_TRUE(h.animated);
    EXPECT_NE(h.cell, Cell(0, 0));
  }
  // The farthest cell is the seventh on its half-line, so its appear offset is 6 × 0.05 = 0.30 s,
  // and its trail is first drawn at about frame 30.
  EXPECT_NEAR(firstTrailFrame * 10.0f, 300.0f, 10.0f);
  int goneAt = 0;
  for (const Handout& h : out)
    if (h.cell == farthest) goneAt = h.frame;
  // It is handed out at its offset plus the hold: 0.30 + 0.30 = 0.60 s, about frame 60.
  EXPECT_NEAR(goneAt * 10.0f, 600.0f, 10.0f);
  // Each half-line: neighbours 0.05 s apart, the first at the hold of 0.3 s.
  int nearest = 0;
  for (const Handout& h : out)
    if (h.cell == Cell(1, 0)) nearest = h.frame;
  // The nearest cell has offset 0, so it goes at the hold alone, 0.3 s.
  EXPECT_NEAR(nearest * 10.0f, 300.0f, 10.0f);
  // Finished once the last cell went: the board deletes it in that frame.
  EXPECT_EQ(frame, goneAt + 1);
}

// From (3, 4) the half-lines hold 3 cells toward -x, 4 toward +x, 3 with growing rows and 4 with
// shrinking rows, after the start cell is dropped.
TEST_F(StarTest, TrailsFaceTheirDirectionFromFortyFiveUnitsOut) {
  CStarBonus star;
  StartStar(star, 3, 4);
  const CVector3 centre = Cell(3, 4)->getPosition();
  struct Expect {
    CGameCell* cell;
    CVector3 point;
    float angle;
  };
  // The nearest cell of each half-line, its trail point 45 units out, and the sprite angle in
  // radians: π toward -x, 0 toward +x, -π/2 for growing rows (world -y) and π/2 for shrinking
  // rows.
  const Expect expects[] = {
      {Cell(2, 4), Cell(2, 4)->getPosition() + CVector3(-45.0f, 0.0f, 0.0f), 3.1416f},
      {Cell(4, 4), Cell(4, 4)->getPosition() + CVector3(45.0f, 0.0f, 0.0f), 0.0f},
      {Cell(3, 5), Cell(3, 5)->getPosition() + CVector3(0.0f, -45.0f, 0.0f), -1.5708f},
      {Cell(3, 3), Cell(3, 3)->getPosition() + CVector3(0.0f, 45.0f, 0.0f), 1.5708f},
  };
  for (const Expect& e : expects) {
    bool found = false;
    for (CStarCellDestructor* d : star.getDestructors()) {
      // Destroyers are matched by trail position, not by index, so this part does not depend on
      // their order.
      if (d->getTrail()->getPosition() != e.point) continue;
      found = true;
      EXPECT_EQ(d->getTrail()->getSprite()->getAnchor(), 7);
      EXPECT_FLOAT_EQ(d->getTrail()->getSprite()->getAngle(), e.angle);
      // The nearest cell of every half-line has offset 0, so all four first trails start together.
      EXPECT_FLOAT_EQ(d->getAppearOffset(), 0.0f);
    }
    EXPECT_TRUE(found);
  }
  // The order: toward -x, +x, -y, +y; offsets 0, 0.05, ... along each; the hold is 0.3.
  const auto& d = star.getDestructors();
  ASSERT_EQ(d.size(), 14u);  // 3 + 4 + 3 + 4
  // The offsets restart at 0 for each half-line and grow by 0.05 per cell: 3, 4, 3 and 4 entries.
  const float offsets[] = {0, 0.05f, 0.10f, 0, 0.05f, 0.10f, 0.15f, 0, 0.05f, 0.10f, 0, 0.05f, 0.10f, 0.15f};
  for (size_t i = 0; i < d.size(); ++i) {
    EXPECT_NEAR(d[i]->getAppearOffset(), offsets[i], 1e-6f) << i;
    EXPECT_FLOAT_EQ(d[i]->getHold(), 0.3f);
  }
  // The first destroyer of each half-line sits at index 0, 3 (0 + 3), 7 (3 + 4) and 10 (7 + 3).
  EXPECT_EQ(d[0]->getTrail()->getPosition(), Cell(2, 4)->getPosition() + CVector3(-45.0f, 0.0f, 0.0f));
  EXPECT_EQ(d[3]->getTrail()->getPosition(), Cell(4, 4)->getPosition() + CVector3(45.0f, 0.0f, 0.0f));
  EXPECT_EQ(d[7]->getTrail()->getPosition(), Cell(3, 5)->getPosition() + CVector3(0.0f, -45.0f, 0.0f));
  EXPECT_EQ(d[10]->getTrail()->getPosition(), Cell(3, 3)->getPosition() + CVector3(0.0f, 45.0f, 0.0f));
  EXPECT_EQ(star.getStar()->getPosition(), centre);
}

// Each list passed to start() here begins with the start cell and has one or two more, so five
// destroyers result; the second cell of the last list gets offset 0.05.
TEST_F(StarTest, StarDumpEqualsItsGoldenTextWithCellAddressesAsEightHexDigits) {
  CStarBonus star;
  CGameCell* t = Cell(6, 6);
  // The dump shows the spacing: columns 5, 6 and 7 lie at x 50, 150 and 250, and rows 6 and 7 at y
  // -110 and -210, so rows grow toward negative y.
  star.start(t, {t, Cell(5, 6)}, {t, Cell(7, 6)}, {t, Cell(6, 7)}, {t, Cell(6, 5), Cell(6, 4)});
  std::vector<Handout> out;
  // One 10 ms step, so every destroyer's m_fTime reads 0.010000 in the dump.
  Step(star, out, 1);
  // Marking after the step keeps only the dump's lines for InfoLines().
  log.Mark();
  star.dump();
  // Placeholder for the pointer line, which differs between runs and is checked by pattern rather
  // than by text.
  const char* const ADDRESS = "<address>";
  auto cellBlock = [&](const char* pos, const char* offset) {
    return std::vector<std::string>{"!+ CStarCellDestructor {",
                                    std::string("!+ pos: ") + pos,
                                    "!+ m_fTime: 0.010000",
                                    std::string("!+ m_fAppearOffset: ") + offset,
                                    "!+ m_fMaxAppearOffset: 0.300000",
                                    ADDRESS,
                                    "!+ } // CStarCellDestructor "};
  };
  std::vector<std::string> golden = {"!+ CStarBonus {", "!+ pos: {150.000000;-110.000000;0.000000}",
                                     "!+ contains 5 destructors {"};
  for (const auto& block : {cellBlock("{50.000000;-110.000000;0.000000}", "0.000000"),
                            cellBlock("{250.000000;-110.000000;0.000000}", "0.000000"),
                            cellBlock("{150.000000;-210.000000;0.000000}", "0.000000"),
                            cellBlock("{150.000000;-10.000000;0.000000}", "0.000000"),
                            cellBlock("{150.000000;45.000000;0.000000}", "0.050000")})
    golden.insert(golden.end(), block.begin(), block.end());
  golden.push_back("} // destructors");
  golden.push_back("!+ } // CStarBonus");

  const std::vector<std::string> lines = InfoLines();
  ASSERT_EQ(lines.size(), golden.size());
  // The address must be "0x" followed by exactly eight lowercase hex digits.
  const std::regex address("^!\\+ m_pCell: 0x[0-9a-f]{8}$");
  for (size_t i = 0; i < lines.size(); ++i) {
    if (golden[i] == ADDRESS)
      EXPECT_TRUE(std::regex_match(lines[i], address)) << lines[i];
    else
      EXPECT_EQ(lines[i], golden[i]);
  }
}

// Every list holds only the start cell, which gets no destroyer, so the star has nothing to run
// and must report finished after its first frame.
TEST_F(StarTest, StarWithEmptyListsIsFinishedAtOnceAndHandsOutNothing) {
  CStarBonus star;
  CGameCell* t = Cell(2, 2);
  star.start(t, {t}, {t}, {t}, {t});
  std::vector<Handout> out;
  Step(star, out, 1);
  EXPECT_TRUE(star.isFinished());
  EXPECT_TRUE(out.empty());
}

}  // namespace
