// The comics screen on the GUI system over the fake device: revealing picture by picture with
// page breaks, the skip button, the fading, the layout keys, the sets, the sheet and its buttons,
// and that a screen leaves neither windows nor pictures behind.
#include <gtest/gtest.h>

#include <iterator>
#include <set>

#include "Gui/basewindow.h"
#include "Sprites/sprite.h"
#include "leak_check.h"
#include "log_capture.h"
#include "quenlor_exception.h"
#include "screens_support.h"

namespace worldtest {
namespace {

using Quenlor::CVector3;
using Picture = CComicsScreen::Picture;

class ComicsTest : public ScreensFixture {
 protected:
  // withGui is set in the constructor, so it is in place before the fixture's SetUp runs.
  ComicsTest() { withGui = true; }
  void TearDown() override {
    // The screen is deleted before the base teardown, while the GUI still exists, because deleting
    // it destroys its windows.
    delete screen;
    screen = nullptr;
    ScreensFixture::TearDown();
  }

  std::vector<Picture*> Order() const {
    // The list is copied into a vector so that tests can index pictures by their place in the
    // order.
    return std::vector<Picture*>(screen->getPictureOrder().begin(), screen->getPictureOrder().end());
  }
  // The names of the screen's four windows.
  static std::vector<CEGUI::String> WindowNames(const CComicsScreen& s) {
    // The test keeps names rather than pointers, so it can still look them up after the windows
    // are destroyed.
    return {s.getSheet()->getName(), s.getPanel()->getName(), s.getSkipButton()->getName(),
            s.getOtherButton()->getName()};
  }
  static bool AnyPresent(const std::vector<CEGUI::String>& names) {
    // Walks every window that the GUI window manager holds and compares each one's name with every
    // given name.
    CEGUI::WindowManager::WindowIterator it = CEGUI::WindowManager::getSingleton().getIterator();
    for (; !it.isAtEnd(); ++it)
      for (const CEGUI::String& name : names)
        if (it.getCurrentValue()->getName() == name) return true;
    return false;
  }
  // Counts every window the GUI library holds.
  static size_t WindowCount() {
    size_t n = 0;
    CEGUI::WindowManager::WindowIterator it = CEGUI::WindowManager::getSingleton().getIterator();
    for (; !it.isAtEnd(); ++it) ++n;
    return n;
  }
  // Presses the skip button through the GUI, as the player's press arrives before the release.
  void PressSkip() {
    CEGUI::Window* button = screen->getSkipButton();
    // The press lands on the centre of the button's unclipped outer rectangle, converted to whole
    // pixels.
    const CEGUI::Rectf area = button->getUnclippedOuterRect().get();
    const auto x = static_cast<uint32_t>(area.left() + area.getWidth() / 2);
    const auto y = static_cast<uint32_t>(area.top() + area.getHeight() / 2);
    // The move comes first so the GUI knows the pointer is over the button. The press without a
    // release then leaves the button pushed.
    guiSystem.Handle(testsupport::GuiTestSystem::Mouse(Quenlor::MOUSE_MOVE, x, y));
    guiSystem.Handle(testsupport::GuiTestSystem::Mouse(Quenlor::MOUSE_LEFT_DOWN, x, y));
  }
  void Draw(int frames) {
    for (int i = 0; i < frames; ++i) {
      // Each frame empties the queue and the render log first, so after Draw the log holds only
      // the last frame's entries.
      queue->ClearContainers();
      renderLog->Clear();
      Frame();
      screen->draw();
    }
  }

  CComicsScreen* screen = nullptr;
};

TEST_F(ComicsTest, TheLevelZeroComicRevealsClickByClickAndItsPageBreakFadesThePage) {
  // The count is taken before any screen exists, to be compared once both screens built here are
  // gone.
  const size_t windowsBefore = WindowCount();
  CComicsManager::getSingleton().create(screen, 0);
  ASSERT_NE(screen, nullptr);
  std::vector<Picture*> order = Order();
  ASSERT_EQ(order.size(), 8u);
  // The single page break is at 4: revealing the fifth picture starts fading out the page before
  // it.
  EXPECT_EQ(screen->getPageBreaks(), (std::list<int>{4}));
  std::vector<int> keys;
  for (const auto& entry : screen->getPictures()) keys.push_back(entry.first);
  // The picture map is keyed 0 to 7 and is iterated in ascending key order.
  EXPECT_EQ(keys, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(order[0]->sprite->getTextureName(), "history-p1_1.png");
  EXPECT_EQ(order[0]->sprite->getAnchor(), 0);
  EXPECT_EQ(order[1]->sprite->getPosition().x, 59.0f);
  EXPECT_EQ(order[1]->sprite->getPosition().y, 258.0f);

  EXPECT_TRUE(order[0]->visible) << "the first picture shows from the start";
  for (size_t i = 1; i < 8; ++i) EXPECT_FALSE(order[i]->visible) << i;
  // Alpha starts at 0 even for the first picture, which is visible; drawing raises it.
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(order[i]->sprite->getAlpha(), 0.0f) << i;
  for (int click = 1; click <= 3; ++click) {
    EXPECT_TRUE(screen->click()) << click;
    // After click n, the pictures at places 0 to n are visible and the rest are not.
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(order[i]->visible, static_cast<int>(i) <= click) << click << ":" << i;
  }
  // At 10 ms per frame, 100 frames are one second of fading in, and the 101st frame clamps alpha
  // at exactly 1.
  Draw(101);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(order[i]->sprite->getAlpha(), 1.0f) << i;

  // The fifth picture: the page break fades out the first four.
  EXPECT_TRUE(screen->click());
  // This click marks the fifth picture appearing and the first four not appearing, which is what
  // fades them out below.
  EXPECT_TRUE(order[4]->visible && order[4]->appearing);
  for (size_t i = 0; i < 4; ++i) EXPECT_FALSE(order[i]->appearing) << i;
  Draw(100);  // one second, summed from 10 ms steps
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(order[i]->sprite->getAlpha(), 0.0f, 1e-5f) << i;
  EXPECT_NEAR(order[4]->sprite->getAlpha(), 1.0f, 1e-5f);
  Draw(1);  // and clamped
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(order[i]->sprite->getAlpha(), 0.0f) << i;
  EXPECT_EQ(order[4]->sprite->getAlpha(), 1.0f);

  // Clicks 5 to 7 reveal the last three pictures, so all four on the second page are appearing.
  for (int click = 5; click <= 7; ++click) EXPECT_TRUE(screen->click()) << click;
  for (size_t i = 4; i < 8; ++i) EXPECT_TRUE(order[i]->appearing) << i;
  EXPECT_FALSE(screen->click()) << "nothing left: the comic is over";
  EXPECT_FALSE(screen->click());

  // Built again and skipped with the pushed button.
  const std::vector<CEGUI::String> firstWindows = WindowNames(*screen);
  // A second create replaces the held screen, and the first screen's windows go with it.
  CComicsManager::getSingleton().create(screen, 0);
  EXPECT_FALSE(AnyPresent(firstWindows)) << "the held screen went with its windows";
  order = Order();
  // While the skip button is pushed, click returns false and reveals nothing more.
  PressSkip();
  EXPECT_TRUE(static_cast<CEGUI::PushButton*>(screen->getSkipButton())->isPushed());
  EXPECT_FALSE(screen->click());
  for (size_t i = 1; i < 8; ++i) EXPECT_FALSE(order[i]->visible) << "nothing revealed";
  const std::vector<CEGUI::String> secondWindows = WindowNames(*screen);
  delete screen;
  screen = nullptr;
  EXPECT_FALSE(AnyPresent(secondWindows));
  // Both screens are gone, so the window count is back to its value before the test, and no root
  // window remains.
  EXPECT_EQ(WindowCount(), windowsBefore) << "no window of either screen remains";
  EXPECT_EQ(testsupport::GuiTestSystem::Context().getRootWindow(), nullptr);
}

TEST_F(ComicsTest, DrawingFadesTheVisiblePicturesInKeyOrder) {
  // create without a level gives an empty screen, and the pictures are then added one at a time.
  CComicsManager::create(screen);
  // The last argument is the key, and drawing follows key order (1, 3, 5) rather than the order of
  // adding.
  CComicsManager::addPicture(screen, "history-p3_1.png", CVector3(-10, 20, 0), 5);
  CComicsManager::addPicture(screen, "history-p3_2.png", CVector3(30, 40, 0), 1);
  CComicsManager::addPicture(screen, "history-p3_3.png", CVector3(50, 60, 0), 3);
  CComicsManager::addPicture(screen, "history-p3_4.png", CVector3(70, 80, 0), 9);  // stays hidden
  // The first picture shows from the start, and two clicks reveal the next two, so the fourth,
  // under key 9, stays hidden and undrawn.
  EXPECT_TRUE(screen->click());
  EXPECT_TRUE(screen->click());
  Draw(1);
  std::vector<std::string> drawn;
  for (const testsupport::RenderLogEntry& e : renderLog->Entries()) {
    drawn.push_back(e.name);
    // Only pictures are checked: each stands at alpha 0.01 after one 10 ms frame. The background
    // entry is left out.
    if (e.name != "hisotry-backgr_text.jpg") {
      EXPECT_FLOAT_EQ(e.alpha, 0.01f) << e.name;
    }
  }
  EXPECT_EQ(drawn, (std::vector<std::string>{"hisotry-backgr_text.jpg", "history-p3_2.png", "history-p3_3.png",
                                             "history-p3_1.png"}));
  // 150 frames in all are 1.5 s, past the one second of fading, so visible pictures reach 1 and
  // the hidden one stays at 0.
  Draw(149);
  for (Picture* p : Order()) EXPECT_EQ(p->sprite->getAlpha(), p->visible ? 1.0f : 0.0f);

  // A page break of 1: the first picture fades out by the frame time and stops at 0.
  CComicsManager::addPageBreak(screen, 1);
  EXPECT_TRUE(screen->click());
  Draw(1);
  // One 10 ms frame takes 0.01 from the first picture's alpha of 1.
  EXPECT_FLOAT_EQ(Order()[0]->sprite->getAlpha(), 0.99f);
  Draw(200);
  // 200 frames are 2 s, well past the fade, and alpha is clamped at 0.
  EXPECT_EQ(Order()[0]->sprite->getAlpha(), 0.0f);
  EXPECT_TRUE(Order()[0]->visible) << "a faded picture is still drawn";
}

TEST_F(ComicsTest, PicturesUnderATakenKeyTakeTheirTurnAndAreFreed) {
  CComicsManager::create(screen);
  CComicsManager::addPicture(screen, "history-p6_1.png", CVector3(0, 0, 0), 2);
  CComicsManager::addPicture(screen, "history-p6_2.png", CVector3(0, 0, 0), 2);
  CComicsManager::addPicture(screen, "history-p6_3.png", CVector3(0, 0, 0), 2);
  // The key map keeps only the first picture under key 2, while the order list keeps all three.
  // Each picture still takes its click: two clicks reveal, and a third finds nothing.
  EXPECT_EQ(screen->getPictures().size(), 1u);
  EXPECT_EQ(screen->getPictures().at(2)->sprite->getTextureName(), "history-p6_1.png") << "the first keeps its key";
  EXPECT_EQ(screen->getPictureOrder().size(), 3u);
  EXPECT_TRUE(screen->click());
  EXPECT_TRUE(screen->click());
  EXPECT_FALSE(screen->click());
  delete screen;  // LeakSanitizer: the records only in the order list go too
  screen = nullptr;
}

// After the loading a picture loads as it is added: a damaged one throws out of addPicture and
// leaves no record behind, and the pictures before it stay.
// A damaged picture is left out as a missing one is: a WARN line naming it, and its place in
// the order kept with nothing to show.
TEST_F(ComicsTest, ADamagedPictureIsLeftOutAsAMissingOneIs) {
  // The file carries the picture's name but holds no picture data.
  Write("history-broken.png", "not a picture");
  // Rescan lets the resource manager see the newly written file.
  Rescan();
  testsupport::LogCapture log;
  CComicsManager::create(screen);
  CComicsManager::addPicture(screen, "history-p6_1.png", CVector3(0, 0, 0), 0);
  for (const char* picture : {"history-broken.png", "history-absent.png"}) {
    SCOPED_TRACE(picture);
    // Both go under key 1, after the good picture under key 0, and neither may throw.
    ASSERT_NO_THROW(CComicsManager::addPicture(screen, picture, CVector3(0, 0, 0), 1));
    EXPECT_TRUE(log.Has(Quenlor::LOG_WARN, std::string("[") + picture + "]: ")) << log.Text();
    EXPECT_TRUE(log.Has(Quenlor::LOG_WARN, "; the texture stays empty")) << log.Text();
  }
  // An empty text is contained in every line, so this counts all errors; there must be none.
  EXPECT_EQ(log.CountContaining(Quenlor::LOG_ERROR, ""), 0) << log.Text();
  ASSERT_EQ(screen->getPictureOrder().size(), 3u);
  // The damaged picture keeps its place, second in the order, and keeps its texture name.
  EXPECT_EQ((*std::next(screen->getPictureOrder().begin()))->sprite->getTextureName(), "history-broken.png");
}

TEST_F(ComicsTest, LayoutKeysSelectAndMoveAPicture) {
  CComicsManager::create(screen);
  CComicsManager::addPicture(screen, "history-p6_1.png", CVector3(-372, 264, 0), 3);
  CComicsManager::addPicture(screen, "history-p6_2.png", CVector3(-374, 63, 0), 4);
  CComicsManager::addPicture(screen, "history-p6_3.png", CVector3(65, 264, 0), 0);
  const std::vector<Picture*> order = Order();

  testsupport::LogCapture capture;
  for (int key : {37, 38, 39, 40}) screen->layoutKey(key);  // nothing selected: nothing moves
  EXPECT_EQ(order[0]->sprite->getPosition().x, -372.0f);
  EXPECT_EQ(order[1]->sprite->getPosition().y, 63.0f);
  EXPECT_EQ(order[2]->sprite->getPosition().x, 65.0f);
  screen->layoutKey(53);  // "5": there is no fifth
  EXPECT_EQ(screen->getSelected(), nullptr);
  EXPECT_TRUE(capture.Records().empty());

  // order[2] has key 0, yet "3" selects it: the digit is the picture's place in the order, counted
  // from 1.
  screen->layoutKey(51);  // "3"
  ASSERT_EQ(screen->getSelected(), order[2]);
  // Selecting logs the picture's place counted from 0 and its position, once, at INFO.
  EXPECT_EQ(capture.Count(Quenlor::LOG_INFO, "ID[2] vpos[65.000000,264.000000,0.000000]"), 1);
  struct Move {
    int key;
    float dx, dy;
  } moves[] = {{37, -1, 0}, {38, 0, 1}, {39, 1, 0}, {40, 0, -1}};
  // Per the table, 37 and 39 move the selection one unit down and up in x, and 38 and 40 move it
  // one unit up and down in y.
  for (const Move& m : moves) {
    const CVector3 before = order[2]->sprite->getPosition();
    screen->layoutKey(m.key);
    EXPECT_EQ(order[2]->sprite->getPosition().x, before.x + m.dx) << m.key;
    EXPECT_EQ(order[2]->sprite->getPosition().y, before.y + m.dy) << m.key;
  }
  EXPECT_EQ(order[0]->sprite->getPosition().x, -372.0f) << "the others stay";
  screen->layoutKey(49);
  // "1" moves the selection to the first picture.
  EXPECT_EQ(screen->getSelected(), order[0]);
  screen->layoutKey(65);  // any other key
  EXPECT_EQ(screen->getSelected(), order[0]);
  EXPECT_EQ(order[0]->sprite->getPosition().x, -372.0f);
}

TEST_F(ComicsTest, LevelsWithComics) {
  // Only the listed levels have comics; their neighbours on either side do not.
  for (int level : {0, 14, 24, 49}) EXPECT_TRUE(CComicsManager::hasComics(level)) << level;
  for (int level : {-1, 1, 13, 15, 48, 50}) EXPECT_FALSE(CComicsManager::hasComics(level)) << level;
  CComicsManager::getSingleton().create(screen, 14);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->getPictureOrder().size(), 5u);
  EXPECT_TRUE(screen->getPageBreaks().empty());
  // The final comics are asked for by their own constant rather than a level number.
  CComicsManager::getSingleton().create(screen, CComicsManager::FINAL_COMICS);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->getPictureOrder().size(), 3u);
  CComicsManager::getSingleton().create(screen, 3);
  EXPECT_EQ(screen, nullptr) << "no set: the held screen goes and none comes";
}

TEST_F(ComicsTest, TheSheetIsTheRootWithTwoButtonsOnItsPanel) {
  // s_deleted counts screens destroyed, so the replace below shows as a change of one.
  const int deleted = CComicsScreen::s_deleted;
  CComicsManager::create(screen);
  // The sheet becomes the GUI context's root window, and the panel hangs from it.
  EXPECT_EQ(testsupport::GuiTestSystem::Context().getRootWindow(), screen->getSheet());
  EXPECT_EQ(screen->getPanel()->getParent(), screen->getSheet());
  struct Button {
    CEGUI::Window* window;
    float x, y;
    const char* text;
  } buttons[] = {{screen->getOtherButton(), 552, 405, "Next"}, {screen->getSkipButton(), 552, 290, "Skip"}};
  for (const Button& b : buttons) {
    EXPECT_EQ(b.window->getParent(), screen->getPanel());
    EXPECT_EQ(b.window->getType(), "Glimmerlook/Button");
    // pixelPosition expresses the expected pixel coordinates in the GUI's position type.
    EXPECT_EQ(b.window->getPosition(), pixelPosition(b.x, b.y));
    EXPECT_EQ(b.window->getText(), CEGUI::String(b.text));
  }
  guiSystem.Frame();  // the GUI lays out and draws the screen

  // Another create deletes the held screen first.
  CComicsScreen* first = screen;
  const std::vector<CEGUI::String> names = WindowNames(*first);
  CComicsManager::create(screen);
  EXPECT_NE(screen, nullptr);
  // Exactly one screen, the first, was destroyed by the second create.
  EXPECT_EQ(CComicsScreen::s_deleted, deleted + 1);
  EXPECT_FALSE(AnyPresent(names));

  // release hands the screen over.
  CComicsScreen* held = screen;
  // After release the manager's pointer is null, and the test owns the released screen.
  CComicsScreen* released = CComicsManager::release(screen);
  EXPECT_EQ(released, held);
  EXPECT_EQ(screen, nullptr);

  // A screen that is no longer the root leaves the new root alone.
  CEGUI::Window* other = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "other root");
  // Installing another root first shows that deleting the released screen does not clear a root it
  // does not hold.
  testsupport::GuiTestSystem::Context().setRootWindow(other);
  delete released;
  EXPECT_EQ(testsupport::GuiTestSystem::Context().getRootWindow(), other);
  // The root is reset and the window destroyed so that nothing is left for the next test.
  testsupport::GuiTestSystem::Context().setRootWindow(nullptr);
  CEGUI::WindowManager::getSingleton().destroyWindow(other);
}

}  // namespace
}  // namespace worldtest
