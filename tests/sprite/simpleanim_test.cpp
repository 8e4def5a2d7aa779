// One-shot animations over sheets and image lists.
#include <gtest/gtest.h>

#include "Sprites/simpleanim.h"
#include "sprite_fixture.h"

namespace {
using SimpleAnimationTest = testsupport::SpriteFixture;
}  // namespace

// Five hundred updates with no render in between leave a ten-frame, 20 fps sheet animation neither
// finished nor looping, so update alone never brings it to its end.
TEST_F(SimpleAnimationTest, UpdatedButNeverDrawnNeverFinishes) {
  WriteStrip("burst.map", 10, 20);
  Rescan();
  CSimpleAnimation animation("burst.map");
  for (int step = 0; step < 500; ++step) {
    Frame();
    animation.update();
  }
  EXPECT_FALSE(animation.isFinished());
  EXPECT_FALSE(animation.isLooping());
}

// The counter stays -1 through the update of frame 0 and becomes 0 after that frame's first
// render. Each later update adds one, and finishedAt takes the counter of the first update that
// reports the animation finished. At 16.667 ms steps with a 0.5 s duration, that update is
// expected to be the 29th.
TEST_F(SimpleAnimationTest, TenFramesAtTwentyFpsEndOnTheTwentyNinthUpdateAfterTheFirstDraw) {
  SetStep(16.667);
  WriteStrip("burst.map", 10, 20);
  Rescan();
  CSimpleAnimation animation("burst.map");
  EXPECT_FLOAT_EQ(animation.getDuration(), 0.5f);
  CSpriteVB* sheet = CSpriteVBArray::getSingleton().get("burst.map");
  int updatesAfterFirstDraw = -1;
  int finishedAt = 0;
  for (int frame = 0; frame < 60 && !finishedAt; ++frame) {
    Frame();
    // Emptying every sheet before the update makes the count read after render this frame's alone:
    // one quad of 4 vertices while playing, none once finished.
    CSpriteVBArray::getSingleton().resetAll();
    animation.update();
    if (updatesAfterFirstDraw >= 0) ++updatesAfterFirstDraw;
    if (animation.isFinished()) finishedAt = updatesAfterFirstDraw;
    animation.render(Quenlor::CVector3());
    if (updatesAfterFirstDraw < 0) updatesAfterFirstDraw = 0;
    EXPECT_EQ(sheet->getVertexCount(), animation.isFinished() ? 0u : 4u) << frame;
  }
  EXPECT_EQ(finishedAt, 29);

  // Finished: nothing is drawn, however often it is asked.
  for (int frame = 0; frame < 3; ++frame) {
    Frame();
    sheet->reset();
    animation.render(Quenlor::CVector3());
    animation.renderAtOwnPosition();
    EXPECT_EQ(sheet->getVertexCount(), 0u);
  }
}

// setDone makes the flare's sprite build at once instead of waiting for loadAllSprites. drawn sums
// the render-log entries over forty frames and is checked within a range rather than exactly.
TEST_F(SimpleAnimationTest, FlarePlaysItsImageListOnce) {
  CSceneLoader::getSingleton().setDone(true);
  CFlareAnimation flare;
  ASSERT_NE(flare.getSprite()->getSprite(), nullptr);
  EXPECT_EQ(flare.getSprite()->getSprite()->getTextureName(), "flare.ifl");
  EXPECT_FLOAT_EQ(flare.getDuration(), 0.2f);  // 4 frames at 20 fps
  flare.getSprite()->restart();
  flare.setPosition(Quenlor::CVector3(30, 40, 0));
  int drawn = 0;
  for (int frame = 0; frame < 40; ++frame) {
    Frame();
    flare.update();
    renderLog->Clear();
    flare.renderAtOwnPosition();
    drawn += static_cast<int>(renderLog->Entries().size());
    queue->ClearContainers();
  }
  EXPECT_TRUE(flare.isFinished());
  EXPECT_GE(drawn, 18);
  EXPECT_LE(drawn, 20);
}
