// The player hears of a failed save, and of the first save that works again, at the next screen
// where a box can stand: the map, the after-win screen, a lost level's end (the menu has its own
// test). Told once each; the screen waits while the box stands.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "Business/settings.h"
#include "Gui/dialogmanager.h"
#include "Gui/gui.h"
#include "Gui/messagebox.h"
#include "Gui/messagewindow.h"
#include "game_harness.h"

namespace {

class SaveNoticeFlow : public testsupport::GameHarness {
 protected:
  CMessageBox* Box() { return game->getMenu().getSaveBox(); }
  bool BoxOnScreen() {
    return CDialogManager::getSingleton().getCurrent() == Box() && CDialogManager::isDialogOnScreen();
  }
  // Frames until the box stands, with the text it shows.
  ::testing::AssertionResult Told(const std::string& text) {
    if (!RunUntil([&] { return BoxOnScreen(); }, 100)) return ::testing::AssertionFailure() << "no box";
    const std::string shown = Box()->getTextWindow()->getText().c_str();
    if (shown != text) return ::testing::AssertionFailure() << "the box says \"" << shown << "\"";
    return ::testing::AssertionSuccess();
  }
  // The screen stays under the box, a click on it too; then the box's Ok closes it.
  void WaitsThenClose(int state) {
    renderLog->Clear();
    Step();
    bool pictured = false;
    for (const testsupport::RenderLogEntry& entry : renderLog->Entries())
      pictured |= entry.name == "mb_background1.dds";
    EXPECT_TRUE(pictured) << "the box's picture is not drawn";
    Release();
    for (int i = 0; i < 50; ++i) Step();
    EXPECT_EQ(game->getState(), state);
    EXPECT_FALSE(game->isChangeRequested());
    EXPECT_TRUE(BoxOnScreen());
    const CEGUI::Rectf ok = Box()->getOkButton()->getUnclippedOuterRect().get();
    guiSystem.Click((ok.left() + ok.right()) / 2.0f, (ok.top() + ok.bottom()) / 2.0f);
    EXPECT_TRUE(RunUntil([&] { return CDialogManager::getSingleton().getCurrent() != Box(); }, 100));
  }
  // Told once: no box comes again on this screen.
  bool ToldAgain() {
    return RunUntil([&] { return CDialogManager::getSingleton().getCurrent() == Box(); }, 100);
  }

  struct DiskFull : CStoreFileOps {
    FILE* create(const std::string&) override {
      errno = ENOSPC;
      return nullptr;
    }
  } diskFull;
};

TEST_F(SaveNoticeFlow, IsToldOnTheMapAtALostLevelsEndAndAfterAWonLevel) {
  BootToMenu();
  CSettingsManager& store = *CSettingsManager::getSingleton();
  store.setFileOps(&diskFull);
  // The new game's save fails: not told over the comics, but on the map.
  Post(GE_NEW_GAME);
  ASSERT_TRUE(RunUntilState(GS_LEVEL_COMICS));
  EXPECT_FALSE(ToldAgain());
  ClickComics();
  ASSERT_TRUE(RunUntilState(GS_MAP));
  ASSERT_TRUE(Told("Not saved"));
  WaitsThenClose(GS_MAP);
  EXPECT_FALSE(ToldAgain());
  ClickMap();
  ASSERT_TRUE(RunUntilState(GS_PREPARATION));
  Post(GE_POWERUP_CHOSEN);
  ASSERT_TRUE(RunUntilState(GS_PLAY));

  // Lost on time, and that save works: told at the level's end, which waits for the box.
  store.setFileOps(nullptr);
  ASSERT_NO_FATAL_FAILURE(RunClockOut());
  CMessageWindow& timeUp = game->getPanel().getMessage();
  ASSERT_TRUE(RunUntil([&] { return timeUp.isShown(); }, 10));
  const CEGUI::Rectf ok = timeUp.getOkButton()->getUnclippedOuterRect().get();
  guiSystem.Click((ok.left() + ok.right()) / 2.0f, (ok.top() + ok.bottom()) / 2.0f);
  ASSERT_TRUE(Told("Saved again"));
  WaitsThenClose(GS_PLAY);
  ASSERT_TRUE(RunUntil([&] { return game->getState() == GS_LOST; }));
  EXPECT_EQ(Profile()->getLives(), 2);
  ASSERT_TRUE(RunUntilState(GS_PLAY));

  // Won, and the level's save fails: told over the after-win screen.
  store.setFileOps(&diskFull);
  Post(GE_CHEST_OPENED);
  ASSERT_TRUE(RunUntilState(GS_WON, 200));
  ASSERT_TRUE(Told("Not saved"));
  WaitsThenClose(GS_WON);
  EXPECT_FALSE(ToldAgain());
  ClickAfterWin();
  ASSERT_TRUE(RunUntilState(GS_MAP));
  EXPECT_FALSE(ToldAgain());
  store.setFileOps(nullptr);
}

}  // namespace
