// Hover hints: when they fade in and out, which area wins, forced and switched-off areas, where
// the picture and the text stand, and areas that go away.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <memory>

#include "Gui/hints.h"
#include "Sprites/sprite.h"
#include "panel_fixture.h"

using Quenlor::CVector3;

namespace {

struct Switch : IHintEnableCallback {
  bool& isHintEnabled() override { return enabled; }
  bool& isHintForced() override { return forced; }
  bool enabled = true;
  bool forced = false;
};

class HintsTest : public testsupport::PanelFixture {
 protected:
  void SetUp() override {
    PanelFixture::SetUp();
    if (HasFatalFailure()) return;
    SetStep(10.0);
    sheet = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "hint-sheet");
    testsupport::GuiTestSystem::Context().setRootWindow(sheet);
  }
  void TearDown() override {
    CHintManager::getSingleton().selectGroup(-1);
    round.reset();
    rect.reset();
    forcedArea.reset();
    testsupport::GuiTestSystem::Context().setRootWindow(nullptr);
    CEGUI::WindowManager::getSingleton().destroyWindow(sheet);
    PanelFixture::TearDown();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      Frame();
      CHintManager::getSingleton().update();
    }
  }
  CHintManager::CItemRoundArea* MakeRound(int group, IHintEnableCallback* callback = nullptr) {
    round = std::make_unique<CHintManager::CItemRoundArea>("win_hint.png", true, CVector3(100.0f, 100.0f, 0.0f),
                                                           CVector3(100.0f, 100.0f, 0.0f), 30.0f, "round", callback);
    CHintManager::getSingleton().addItem(round.get(), group);
    return round.get();
  }
  CHintManager::CItemRectArea* MakeRect(int group) {
    rect = std::make_unique<CHintManager::CItemRectArea>("win_hint.png", true, CVector3(80.0f, 80.0f, 0.0f),
                                                         CVector3(100.0f, 50.0f, 0.0f), "rect");
    CHintManager::getSingleton().addItem(rect.get(), group);
    return rect.get();
  }

  CEGUI::Window* sheet = nullptr;
  std::unique_ptr<CHintManager::CItemRoundArea> round;
  std::unique_ptr<CHintManager::CItemRectArea> rect;
  std::unique_ptr<CHintManager::CItemRoundArea> forcedArea;
};

TEST_F(HintsTest, RestingMouseWaitsTwoThirdsOfASecondThenFadesInOverAThird) {
  CHintManager::CItem* item = MakeRound(7);
  CHintManager::getSingleton().selectGroup(7);
  Mouse(110.0f, 95.0f);
  Frames(66);  // 0.66 s: the timer is just below 2.0
  EXPECT_EQ(item->getAlpha(), 0.0f);
  EXPECT_EQ(item->getSheet(), nullptr);
  Frames(2);
  EXPECT_GT(item->getAlpha(), 0.0f);
  EXPECT_EQ(item->getSheet(), sheet);  // attached to the current sheet while visible
  EXPECT_EQ(item->getTextWindow()->getParent(), sheet);
  Frames(34);
  EXPECT_EQ(item->getAlpha(), 1.0f);
  EXPECT_EQ(item->getPicture()->getAlpha(), 1.0f);
  // The mouse leaves: back to 0 in a third of a second, then the text leaves the sheet.
  Mouse(0.0f, 0.0f);
  Frames(1);
  EXPECT_EQ(item->getHoverTime(), 0.0f);
  EXPECT_NE(item->getSheet(), nullptr);
  Frames(34);
  EXPECT_EQ(item->getAlpha(), 0.0f);
  EXPECT_EQ(item->getSheet(), nullptr);
  EXPECT_EQ(item->getTextWindow()->getParent(), nullptr);
}

TEST_F(HintsTest, MouseOverTestsAreStrict) {
  CHintManager::CItem* circle = MakeRound(7);
  CHintManager::CItem* box = MakeRect(8);
  struct Case {
    float x, y;
    bool inCircle, inBox;
  };
  const Case cases[] = {
      {100.0f, 100.0f, true, true},  {129.9f, 100.0f, true, true},   {130.0f, 100.0f, false, true},
      {100.0f, 70.0f, false, false}, {80.0f, 100.0f, true, false},  {81.0f, 81.0f, true, true},
      {179.9f, 129.9f, false, true}, {180.0f, 100.0f, false, false}, {100.0f, 130.0f, false, false},
  };
  for (const Case& c : cases) {
    Mouse(c.x, c.y);
    EXPECT_EQ(circle->isMouseOver(), c.inCircle) << c.x << ", " << c.y;
    EXPECT_EQ(box->isMouseOver(), c.inBox) << c.x << ", " << c.y;
  }
}

TEST_F(HintsTest, LaterAreaWinsWhereTwoOverlap) {
  CHintManager::CItem* first = MakeRound(7);
  CHintManager::CItem* second = MakeRect(7);
  CHintManager::getSingleton().selectGroup(7);
  Mouse(100.0f, 100.0f);
  Frames(120);
  EXPECT_EQ(first->getAlpha(), 0.0f);
  EXPECT_EQ(second->getAlpha(), 1.0f);
}

TEST_F(HintsTest, ForcedShowsAtOnceAndHidesUnderAnotherArea) {
  Switch forced;
  forced.forced = true;
  forcedArea = std::make_unique<CHintManager::CItemRoundArea>("win_hint.png", true, CVector3(-200.0f, 0.0f, 0.0f),
                                                              CVector3(-200.0f, 0.0f, 0.0f), 30.0f, "forced", &forced);
  CHintManager::getSingleton().addItem(forcedArea.get(), 0);
  Switch plain;
  CHintManager::CItem* other = MakeRound(0, &plain);
  CHintManager::getSingleton().selectGroup(0);
  EXPECT_EQ(forcedArea->getAlpha(), 1.0f);
  EXPECT_EQ(other->getAlpha(), 0.0f);
  // Its text shows with its picture from the first frame, not when its hover timer has run.
  Frames(1);
  EXPECT_EQ(forcedArea->getPicture()->getAlpha(), 1.0f);
  EXPECT_EQ(forcedArea->getTextWindow()->getParent(), sheet);
  EXPECT_EQ(forcedArea->getTextWindow()->getAlpha(), 1.0f);
  EXPECT_FLOAT_EQ(forcedArea->getTextWindow()->getPixelSize().d_width, forcedArea->getPicture()->getWidth() - 33.0f);
  EXPECT_EQ(other->getTextWindow()->getParent(), nullptr);
  Frames(4);
  EXPECT_EQ(forcedArea->getAlpha(), 1.0f);  // the timer is still low: it stays
  // The mouse rests on the other enabled area: the forced one fades.
  Mouse(100.0f, 100.0f);
  Frames(120);
  EXPECT_EQ(forcedArea->getAlpha(), 0.0f);
  EXPECT_EQ(other->getAlpha(), 1.0f);
  // Over a switched-off area the forced one comes back.
  plain.enabled = false;
  Frames(120);
  EXPECT_EQ(forcedArea->getAlpha(), 1.0f);
}

TEST_F(HintsTest, SwitchedOffAndDisabledAreasStandStill) {
  Switch off;
  off.enabled = false;
  CHintManager::CItem* item = MakeRound(7, &off);
  CHintManager::getSingleton().selectGroup(7);
  Mouse(100.0f, 100.0f);
  Frames(120);
  EXPECT_EQ(item->getAlpha(), 0.0f);
  EXPECT_EQ(item->getHoverTime(), 0.0f);
  EXPECT_TRUE(renderLog->Entries().empty());  // not even its picture
  off.enabled = true;
  item->setEnabled(false);
  Frames(120);
  EXPECT_EQ(item->getHoverTime(), 0.0f);
  item->setEnabled(true);
  Frames(120);
  EXPECT_EQ(item->getAlpha(), 1.0f);
  // No group: everything freezes where it is.
  CHintManager::getSingleton().selectGroup(-1);
  Mouse(0.0f, 0.0f);
  Frames(50);
  EXPECT_EQ(item->getAlpha(), 1.0f);
}

// A hint never stands under a dialog or a message, nor once its area is switched off: it goes at
// once with its text, and a forced one that is switched off does not show when its group comes.
TEST_F(HintsTest, CoveredOrSwitchedOffHintsGoAtOnceWithTheirText) {
  CHintManager& hints = CHintManager::getSingleton();
  Switch plainSwitch;
  CHintManager::CItem* item = MakeRound(7, &plainSwitch);
  Switch forced;
  forced.forced = true;
  forcedArea = std::make_unique<CHintManager::CItemRoundArea>("win_hint.png", true, CVector3(-200.0f, 0.0f, 0.0f),
                                                              CVector3(-200.0f, 0.0f, 0.0f), 30.0f, "forced", &forced);
  hints.addItem(forcedArea.get(), 7);
  hints.selectGroup(7);
  Mouse(100.0f, 100.0f);
  Frames(120);
  ASSERT_EQ(item->getAlpha(), 1.0f);
  ASSERT_EQ(item->getTextWindow()->getParent(), sheet);
  // A click on the text belongs to what lies under it.
  EXPECT_TRUE(item->getTextWindow()->isMousePassThroughEnabled());

  Frame();
  hints.update(true);
  for (CHintManager::CItem* area : {item, static_cast<CHintManager::CItem*>(forcedArea.get())}) {
    EXPECT_EQ(area->getAlpha(), 0.0f);
    EXPECT_EQ(area->getPicture()->getAlpha(), 0.0f);
    EXPECT_EQ(area->getTextWindow()->getParent(), nullptr);
  }
  // Uncovered, the mouse must rest again before the hint comes back.
  Frames(60);
  EXPECT_EQ(item->getAlpha(), 0.0f);
  Frames(60);
  EXPECT_EQ(item->getAlpha(), 1.0f);

  plainSwitch.enabled = false;
  Frames(1);
  EXPECT_EQ(item->getAlpha(), 0.0f);
  EXPECT_EQ(item->getTextWindow()->getParent(), nullptr);

  hints.selectGroup(-1);
  forced.enabled = false;
  hints.selectGroup(7);
  EXPECT_EQ(forcedArea->getAlpha(), 0.0f);
  Frames(5);
  EXPECT_EQ(forcedArea->getTextWindow()->getParent(), nullptr);
}

TEST_F(HintsTest, PictureOpensBySideFlagAndAnchorQuadrant) {
  // The picture is 160 by 80; places are its top-left corner, the text 5 pixels inside it.
  struct Case {
    bool towardsCentre;
    CVector3 centre;
    CVector3 place;
  };
  const Case cases[] = {
      {true, CVector3(100.0f, 100.0f, 0.0f), CVector3(100.0f - 150.0f, 90.0f, 0.0f)},
      {true, CVector3(-100.0f, 100.0f, 0.0f), CVector3(-90.0f, 90.0f, 0.0f)},
      {true, CVector3(-100.0f, -100.0f, 0.0f), CVector3(-90.0f, -10.0f, 0.0f)},
      {true, CVector3(100.0f, -100.0f, 0.0f), CVector3(-50.0f, -10.0f, 0.0f)},
      {true, CVector3(0.0f, 0.0f, 0.0f), CVector3(-150.0f, 90.0f, 0.0f)},  // x 0 counts right, y 0 low
      {false, CVector3(100.0f, 100.0f, 0.0f), CVector3(110.0f, 190.0f, 0.0f)},
      {false, CVector3(-100.0f, -100.0f, 0.0f), CVector3(-90.0f, -10.0f, 0.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.towardsCentre << " " << c.centre.x << "," << c.centre.y);
    CHintManager::CItemRoundArea item("win_hint.png", c.towardsCentre, c.centre, c.centre, 30.0f, "t");
    CHintManager::getSingleton().addItem(&item, 9);
    CHintManager::getSingleton().selectGroup(9);
    Mouse(c.centre.x, c.centre.y);
    Frames(80);
    EXPECT_EQ(item.getPicturePlace(), c.place);
    const CEGUI::UVector2 pixel = item.getTextWindow()->getPosition();
    EXPECT_FLOAT_EQ(pixel.d_x.d_offset, c.place.x + 405.0f);
    EXPECT_FLOAT_EQ(pixel.d_y.d_offset, 305.0f - c.place.y);
    EXPECT_FLOAT_EQ(item.getTextWindow()->getPixelSize().d_width, 127.0f);
    CHintManager::getSingleton().selectGroup(-1);
  }
  EXPECT_TRUE(CHintManager::getSingleton().getGroupItems(9).empty());
}

TEST_F(HintsTest, DeletedAreaLeavesItsGroupAndTheSheet) {
  MakeRound(7);
  CHintManager::getSingleton().selectGroup(7);
  Mouse(100.0f, 100.0f);
  Frames(120);
  ASSERT_EQ(sheet->getChildCount(), 1u);
  const size_t before = CHintManager::getSingleton().getItems().size();
  round.reset();
  EXPECT_EQ(sheet->getChildCount(), 0u);
  EXPECT_TRUE(CHintManager::getSingleton().getGroupItems(7).empty());
  EXPECT_EQ(CHintManager::getSingleton().getItems().size(), before - 1);
  Frames(2);  // ASan watches the group's update
}

}  // namespace
