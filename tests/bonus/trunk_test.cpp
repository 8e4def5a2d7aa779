// The chest effect: glow, fall, opening, GE_LEVEL_WON and GE_CHEST_OPENED, the fish's attraction
// point, and the chest's ownership.
#include <gtest/gtest.h>

#include <algorithm>

#include "Board/field.h"
#include "Board/trunkeffect.h"
#include "Board/type.h"
#include "Services/services.h"
#include "Sprites/sprite.h"
#include "bonus_fixture.h"

using boardtest::Grid;
using bonustest::BonusFixture;
using Quenlor::CVector3;

namespace {

// Fixture that loads an 8 by 8 board whose chest sits in column 3 of the bottom row, and records
// what each rendered frame of the chest effect drew and posted. The tests read frame counts as
// milliseconds at 10 ms per frame.
class TrunkTest : public BonusFixture {
 protected:
  void SetUp() override {
    BonusFixture::SetUp();
    // Returns before loading if the base setup hit a fatal failure; gtest then skips the test
    // body.
    if (HasFatalFailure()) return;
    Load(Grid(". . . . . . . .", ". . . . . . . .", ". . . . . . . .", ". . . . . . . .", ". . . . . . . .",
              ". . . . . . . .", ". . . . . . . .", ". . . c . . . ."),
         "0102030405");
    // Cell(3, 7) is the 'c' in the last grid row; the assertion stops every test if the chest is
    // not there.
    chestCell = Cell(3, 7);
    ASSERT_EQ(chestCell->getItem()->getType(), eTrunk);
  }

  CTrunkEffect& effect() { return field->getTrunkEffect(); }

  // One frame's observations. glowAlpha stays -1 when no glow sprite was logged, and chestState
  // stays 0 when the effect holds no chest.
  struct FrameRecord {
    float glowAlpha = -1.0f;
    CVector3 glowAt;
    int chestState = 0;
    std::vector<int> events;  // posted in this frame
  };

  // Advances one frame, renders the effect and keeps only the events posted during render. The
  // queue size is taken after Frame(), so events from the board update fall before the slice
  // point.
  FrameRecord RenderFrame() {
    Frame();
    const size_t before = CGameServices::getSingleton().eventQueue.size();
    effect().render();
    FrameRecord record;
    for (const auto& entry : renderLog->Entries()) {
      // Only the glow texture counts; if it is logged more than once, the last entry wins.
      if (entry.name != "trunk_effect.dds") continue;
      record.glowAlpha = entry.alpha;
      // Adds half of the 2100-unit glow quad in x and y to the logged translation, so the result
      // can be compared with the chest position.
      record.glowAt = entry.translation + CVector3(1050.0f, 1050.0f, 0.0f);
    }
    if (effect().getChest()) record.chestState = effect().getChest()->getAnimator().getState();
    const std::vector<int> codes = EventCodes();
    // Drops the codes that were queued before render. For example, a queue of 3 before and 5 after
    // leaves the last 2.
    record.events.assign(codes.begin() + static_cast<long>(before), codes.end());
    return record;
  }

  CGameCell* chestCell = nullptr;
};

// The chest item leaves its cell and loses its listener while the effect holds it; the glow quad
// is 2100 by 2100 and filtered.
TEST_F(TrunkTest, StartTakesTheChestOutOfItsCell) {
  CGameItem* chest = chestCell->getItem();
  effect().start(chestCell);
  EXPECT_EQ(effect().getStartCount(), 1);
  EXPECT_TRUE(effect().isPlaying());
  EXPECT_EQ(effect().getChest(), chest);
  EXPECT_EQ(chestCell->getItem(), nullptr);
  EXPECT_EQ(chest->getListener(), nullptr);
  ASSERT_NE(effect().getGlow(), nullptr);
  EXPECT_EQ(effect().getGlow()->getQuadWidth(), 2100.0f);
  EXPECT_EQ(effect().getGlow()->getQuadHeight(), 2100.0f);
  EXPECT_TRUE(effect().getGlow()->isFiltered());
}

// Runs 400 frames (4 s), noting the first frame of full glow, fall, open and each event. Glow
// reaches 1 near 1000 ms and the fall starts in that same frame. The fall lasts about 900 ms, so
// opening comes near 1900 ms. GE_LEVEL_WON arrives near 1700 ms, during the fall, and
// GE_CHEST_OPENED about 500 ms after opening.
TEST_F(TrunkTest, GlowFadesInForOneSecondThenTheChestFallsOpensAndRaisesEvents27And4) {
  const CVector3 cellPoint = chestCell->getPosition();
  effect().start(chestCell);
  CGameServices& services = CGameServices::getSingleton();

  int fullGlowFrame = 0, fallFrame = 0, openFrame = 0, event27Frame = 0, event4Frame = 0;
  float lastAlpha = 0.0f;
  float lowestY = cellPoint.y, lastFallY = cellPoint.y;
  for (int frame = 1; frame <= 400; ++frame) {
    const FrameRecord r = RenderFrame();
    ASSERT_GE(r.glowAlpha, 0.0f) << "the glow is drawn in every frame, frame " << frame;
    // Glow alpha never drops below the previous frame's value.
    EXPECT_GE(r.glowAlpha, lastAlpha);
    lastAlpha = r.glowAlpha;
    if (r.glowAlpha == 1.0f && !fullGlowFrame) fullGlowFrame = frame;
    if (r.chestState == eTrunkFall && !fallFrame) fallFrame = frame;
    if (r.chestState == eTrunkOpen && !openFrame) openFrame = frame;
    for (int code : r.events) {
      if (code == GE_LEVEL_WON) {
        EXPECT_EQ(event27Frame, 0) << "GE_LEVEL_WON twice";
        event27Frame = frame;
      } else if (code == GE_CHEST_OPENED) {
        EXPECT_EQ(event4Frame, 0) << "GE_CHEST_OPENED twice";
        event4Frame = frame;
      } else {
        ADD_FAILURE() << "event " << code;
      }
    }
    // The fish swim toward where the chest was last drawn, and the glow sits there too.
    EXPECT_TRUE(services.attractionActive);
    EXPECT_EQ(services.attractionPoint, effect().getChestPosition());
    EXPECT_NEAR(r.glowAt.x, effect().getChestPosition().x, 0.01f);
    EXPECT_NEAR(r.glowAt.y, effect().getChestPosition().y, 0.01f);
    const CVector3 drawn = effect().getChest()->getAnimator().getSpritePosition();
    EXPECT_EQ(drawn.x, cellPoint.x);
    // The drawn y goes through three phases: unchanged before the fall, at or below the cell while
    // falling, and fixed at -255 once open; x never moves.
    if (!fallFrame) {
      EXPECT_EQ(drawn.y, cellPoint.y) << frame;
    } else if (!openFrame) {
      EXPECT_LE(drawn.y, cellPoint.y) << frame;
      lowestY = std::min(lowestY, drawn.y);
      lastFallY = drawn.y;
    } else {
      EXPECT_EQ(drawn.y, -255.0f) << frame;
    }
  }
  // Within one frame of 1000 ms, i.e. full glow first seen in frame 99, 100 or 101.
  EXPECT_NEAR(fullGlowFrame * 10.0f, 1000.0f, 10.0f);
  EXPECT_EQ(fallFrame, fullGlowFrame);
  // The fall ends on the drop point (the falling path may swing past it first); "trunk_fall"
  // ends after its path (90 units at 100 per second), "trunk_open" after one pass of its 0.5 s
  // sheet.
  EXPECT_LE(lowestY, -255.0f);
  EXPECT_NEAR(lastFallY, -255.0f, 0.01f);
  EXPECT_NEAR((openFrame - fallFrame) * 10.0f, 900.0f, 20.0f);
  EXPECT_NEAR(event27Frame * 10.0f, 1700.0f, 20.0f);
  EXPECT_NEAR((event4Frame - openFrame) * 10.0f, 500.0f, 20.0f);
  EXPECT_GT(event4Frame, event27Frame);
  // Done: the chest stays held and drawn until the next reset.
  EXPECT_TRUE(effect().isPlaying());
}

// The second call still counts as a start (count 2), but it leaves the held chest and the other
// cell's item as they were.
TEST_F(TrunkTest, SecondStartWhilePlayingIsIgnored) {
  CGameItem* chest = chestCell->getItem();
  effect().start(chestCell);
  CGameItem* other = Cell(4, 7)->getItem();
  effect().start(Cell(4, 7));
  EXPECT_EQ(effect().getStartCount(), 2);
  EXPECT_EQ(effect().getChest(), chest);
  EXPECT_EQ(Cell(4, 7)->getItem(), other);
}

// Renders 50 frames (0.5 s, mid-fade), then resets the board, which must drop the held chest and
// stop the effect.
TEST_F(TrunkTest, PrepareThroughTheBoardsResetDeletesTheHeldChestAndStartsAfresh) {
  effect().start(chestCell);
  for (int frame = 0; frame < 50; ++frame) RenderFrame();
  field->reset();
  EXPECT_FALSE(effect().isPlaying());
  EXPECT_EQ(effect().getChest(), nullptr);
  // A render without a chest does nothing.
  const FrameRecord idle = RenderFrame();
  // With no chest no glow entry is logged, so glowAlpha keeps its -1 default.
  EXPECT_LT(idle.glowAlpha, 0.0f);

  // The next chest gets the full glow and countdown again.
  Load(Grid(". . . . . . . .", ". . . . . . . .", ". . . . . . . .", ". . . . . . . .", ". . . . . . . .",
            ". . . . . . . .", ". . . . . . . .", "c . . . . . . ."),
       "0102030405");
  // Empties the queue left by the first run before the second chest starts.
  CGameServices::getSingleton().eventQueue.clear();
  effect().start(Cell(0, 7));
  int event27Frame = 0, fallFrame = 0;
  for (int frame = 1; frame <= 200; ++frame) {
    const FrameRecord r = RenderFrame();
    if (r.chestState == eTrunkFall && !fallFrame) fallFrame = frame;
    for (int code : r.events)
      if (code == GE_LEVEL_WON) event27Frame = frame;
  }
  // Same timings as the first chest, so the reset also restarted the glow and the countdown.
  EXPECT_NEAR(fallFrame * 10.0f, 1000.0f, 10.0f);
  EXPECT_NEAR(event27Frame * 10.0f, 1700.0f, 20.0f);
}

TEST_F(TrunkTest, StartWithAnEmptyCellTakesNothing) {
  // Starts on a cell with a non-chest item, then prepare clears whatever state that left, so the
  // empty-cell case begins from a fresh effect.
  effect().start(Cell(5, 5));  // a random item
  effect().prepare();
  chestCell->setItem(nullptr, true);
  // The chest cell now holds nothing, so there is nothing to take and the effect must not start
  // playing.
  effect().start(chestCell);
  EXPECT_FALSE(effect().isPlaying());
}

}  // namespace
