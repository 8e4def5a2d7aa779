// The dialog manager's stack, overlay and deferred swaps and closes, the window names, and the
// dialog base's buttons and keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Gui/basewindow.h"
#include "Services/guistrings.h"
#include "gui_system_fixture.h"
#include "quenlor_exception.h"

namespace {

// A dialog at the top left (Ok at 0,0, Cancel moved to 200,0) that logs its events.
class TestDialog : public CBaseDialogWindow {
 public:
  explicit TestDialog(std::vector<std::string>* log = nullptr) : log(log) {}
  void create() override {
    CBaseDialogWindow::create();
    cancelButton->setPosition(pixelPosition(200, 0));
    for (const CEGUI::String* name : {&EVENT_ON_OK, &EVENT_ON_CANCEL, &EVENT_ON_CLOSING})
      subscribeEvent(*name, [this, name](const CEGUI::EventArgs& args) {
        EXPECT_EQ(static_cast<const CDialogEventArgs&>(args).dialog, this);
        if (this->log) this->log->push_back(name->c_str());
        return true;
      });
  }
  bool validate() override { return accept; }
  bool accept = true;
  std::vector<std::string>* log;
};

class DialogTest : public testsupport::GuiSystemFixture {
 protected:
  TestDialog* Make(std::vector<std::string>* log = nullptr) {
    dialogs.push_back(std::make_unique<TestDialog>(log));
    dialogs.back()->create();
    return dialogs.back().get();
  }
  CEGUI::Window* GuiSheet() { return context().getRootWindow(); }
  std::vector<std::unique_ptr<TestDialog>> dialogs;
};

TEST_F(DialogTest, ShowAndCloseDeferWhileOpenAndReturnThroughTheStack) {
  CDialogManager& manager = Dialogs();
  TestDialog* a = Make();
  TestDialog* b = Make();

  // Idle: at once, nothing posted; the overlay is the sheet with A's root in it.
  a->show();
  EXPECT_EQ(manager.getCurrent(), a);
  EXPECT_TRUE(Queued().empty());
  EXPECT_EQ(GuiSheet(), manager.getOverlay());
  EXPECT_EQ(a->getRoot()->getParent(), manager.getOverlay());
  EXPECT_TRUE(a->getRoot()->isActive());

  // Open: one deferred call, run by the controller.
  b->show();
  EXPECT_EQ(Queued(), std::vector<int>{GE_DEFERRED_CALL});
  EXPECT_EQ(manager.getCurrent(), a);
  EXPECT_EQ(manager.getPending(), b);
  RunDeferred();
  EXPECT_EQ(manager.getCurrent(), b);
  EXPECT_EQ(manager.getCovered(), std::deque<CBaseWindow*>{a});
  EXPECT_EQ(a->getRoot()->getParent(), nullptr);
  EXPECT_EQ(b->getRoot()->getParent(), manager.getOverlay());
  EXPECT_EQ(manager.getQueuedCallCount(), 0u);

  // Closing B returns to A; closing A gives the sheet back.
  manager.closeDialog();
  EXPECT_EQ(Queued(), std::vector<int>{GE_DEFERRED_CALL});
  RunDeferred();
  EXPECT_EQ(manager.getCurrent(), a);
  EXPECT_TRUE(manager.getCovered().empty());
  EXPECT_EQ(a->getRoot()->getParent(), manager.getOverlay());
  manager.closeDialog();
  RunDeferred();
  EXPECT_EQ(manager.getCurrent(), nullptr);
  EXPECT_EQ(GuiSheet(), manager.getSheet());
  EXPECT_EQ(a->getRoot()->getParent(), nullptr);

  // The next show attaches the overlay again.
  b->show();
  EXPECT_EQ(manager.getCurrent(), b);
  EXPECT_EQ(GuiSheet(), manager.getOverlay());
  EXPECT_TRUE(posted.empty());
}

TEST_F(DialogTest, OverlayGoesIntoAForeignSheetAndLeavesItWithTheLastDialog) {
  CEGUI::Window* foreign = Root();  // the fixture's own root window
  TestDialog* a = Make();
  a->show();
  CDialogManager& manager = Dialogs();
  EXPECT_EQ(GuiSheet(), foreign);
  EXPECT_EQ(manager.getOverlay()->getParent(), foreign);
  manager.closeDialog();
  RunDeferred();
  EXPECT_EQ(manager.getOverlay()->getParent(), nullptr);
  EXPECT_EQ(GuiSheet(), manager.getSheet());
}

TEST_F(DialogTest, DialogShownFromOkHandlerReplacesItAndReturnsToWhatWasBefore) {
  TestDialog* menu = Make();
  TestDialog* a = Make();
  TestDialog* b = Make();
  a->subscribeEvent(EVENT_ON_OK, [b](const CEGUI::EventArgs&) {
    b->show();
    return true;
  });
  menu->show();
  a->show();
  RunDeferred();
  a->onOk(CDialogEventArgs(a));
  EXPECT_EQ(Queued(), (std::vector<int>{GE_DEFERRED_CALL, GE_DEFERRED_CALL}));
  RunDeferred();
  CDialogManager& manager = Dialogs();
  EXPECT_EQ(manager.getCurrent(), b);
  EXPECT_EQ(manager.getCovered(), std::deque<CBaseWindow*>{menu});
  b->onCancel(CDialogEventArgs(b));
  RunDeferred();
  EXPECT_EQ(manager.getCurrent(), menu);
  EXPECT_TRUE(manager.getCovered().empty());
}

TEST_F(DialogTest, ClosesNameTheirDialogAndShowsOfTheSameWindowDoNothing) {
  CDialogManager& manager = Dialogs();
  TestDialog* a = Make();
  TestDialog* b = Make();
  TestDialog* c = Make();
  a->show();
  a->show();  // current
  EXPECT_TRUE(Queued().empty());
  b->show();
  b->show();  // pending
  EXPECT_EQ(Queued().size(), 1u);
  c->show();  // replaces the pending one: the last asked wins
  EXPECT_EQ(manager.getPending(), c);
  RunDeferred();
  EXPECT_EQ(manager.getCurrent(), c);
  EXPECT_EQ(manager.getCovered(), std::deque<CBaseWindow*>{a});

  // Two closes of C in one frame (Return and a click): A stays.
  manager.closeDialog();
  manager.closeDialog();
  RunDeferred();
  EXPECT_EQ(manager.getCurrent(), a);

  // closeAll at once; a close posted before it does nothing afterwards.
  b->show();
  RunDeferred();
  manager.closeDialog();
  manager.closeAll();
  EXPECT_EQ(manager.getCurrent(), nullptr);
  EXPECT_TRUE(manager.getCovered().empty());
  EXPECT_EQ(GuiSheet(), manager.getSheet());
  a->show();
  RunDeferred();
  EXPECT_EQ(manager.getCurrent(), a);

  // A swap with nothing pending does nothing; a close while idle does nothing.
  manager.closeAll();
  manager.closeDialog();
  RunDeferred();
  EXPECT_EQ(manager.getCurrent(), nullptr);
}

TEST_F(DialogTest, QueuedCallsLeaveWithTheManagerAndWindowsLeaveTheManager) {
  TestDialog* a = Make();
  TestDialog* b = Make();
  a->show();
  b->show();
  Dialogs().closeDialog();
  EXPECT_EQ(Queued().size(), 2u);
  dialogs.pop_back();  // b, pending
  EXPECT_EQ(Dialogs().getPending(), nullptr);
  CDialogManager::destroySingleton();
  EXPECT_TRUE(Queued().empty());
  (void)a;
}

TEST_F(DialogTest, FirstWindowOfAProcessIsNamed1001) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child runs this test alone, so nothing has named a window before.
  EXPECT_EXIT(
      {
        TestDialog dialog;
        dialog.create();
        const bool ok = dialog.getRoot()->getName() == "1001" && dialog.getOkButton()->getName() == "1002" &&
                        dialog.getCancelButton()->getName() == "1003";
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Ok at (0,0), Cancel at (200,0), 99 x 46.
struct ActionCase {
  const char* what;
  bool accept;     // validate's answer
  bool autoClose;  // closeOnOk
  int action;      // 0 click Ok, 1 Return, 2 click Cancel, 3 Escape
  std::vector<std::string> events;
  int clicks;
  bool closed;
};

TEST_F(DialogTest, KeysAreTheButtonsWithValidationAndAutoClose) {
  const ActionCase cases[] = {
      {"Ok", true, true, 0, {"OnOk", "OnClosing"}, 1, true},
      {"Return", true, true, 1, {"OnOk", "OnClosing"}, 1, true},
      {"Cancel", true, true, 2, {"OnCancel", "OnClosing"}, 1, true},
      {"Escape", true, true, 3, {"OnCancel", "OnClosing"}, 1, true},
      {"Ok refused", false, true, 0, {}, 0, false},
      {"Return refused", false, true, 1, {}, 0, false},
      {"Escape while Ok is refused", false, true, 3, {"OnCancel", "OnClosing"}, 1, true},
      {"Ok without auto close", true, false, 0, {"OnOk", "OnClosing"}, 1, false},
      {"Return without auto close", true, false, 1, {"OnOk", "OnClosing"}, 1, false},
      {"Cancel without auto close", true, false, 2, {"OnCancel", "OnClosing"}, 1, true},
  };
  for (const ActionCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> log;
    TestDialog* menu = Make();
    TestDialog* dialog = Make(&log);
    dialog->accept = c.accept;
    dialog->setAutoClose(c.autoClose);
    menu->show();
    dialog->show();
    RunDeferred();
    ASSERT_EQ(Dialogs().getCurrent(), dialog);
    sounds->Collect();
    switch (c.action) {
      case 0: Click(49, 23); break;
      case 1: Return(); break;
      case 2: Click(249, 23); break;
      default: Escape(); break;
    }
    EXPECT_EQ(log, c.events);
    RunDeferred();
    EXPECT_EQ(sounds->CollectNames(), std::vector<std::string>(c.clicks, "Click.ogg"));
    EXPECT_EQ(Dialogs().getCurrent(), c.closed ? menu : dialog);
    Dialogs().closeAll();
  }
}

}  // namespace

// A window the player could not use is an error before it is shown: no widget, a widget of
// empty size (a damaged skin, a widget never sized) or one off the screen. The error names the
// window and the widget; the dialog manager never gets the window.
TEST_F(DialogTest, AWindowWithoutUsableWidgetsIsAnError) {
  struct Case {
    const char* what;
    void (*damage)(TestDialog&);
    const char* error;
  } cases[] = {
      {"no widgets",
       [](TestDialog& d) {
         while (d.getRoot()->getChildCount() > 0) d.getRoot()->removeChild(d.getRoot()->getChildAtIdx(0));
       },
       "has no widgets"},
      {"only hidden widgets",
       [](TestDialog& d) {
         for (size_t i = 0; i < d.getRoot()->getChildCount(); ++i) d.getRoot()->getChildAtIdx(i)->hide();
       },
       "has no widgets"},
      {"a button of empty size", [](TestDialog& d) { d.getCancelButton()->setSize(pixelSize(99, 0)); },
       "has an empty size"},
      {"a button off the screen", [](TestDialog& d) { d.getOkButton()->setPosition(pixelPosition(2147483647.0f, 0)); },
       "lies off the screen"},
      {"an empty window", [](TestDialog& d) { d.getRoot()->setSize(pixelSize(0, 0)); }, "has an empty size (0 x 0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDialog* dialog = Make();
    c.damage(*dialog);
    const std::string name = dialog->getRoot()->getName().c_str();
    try {
      dialog->show();
      ADD_FAILURE() << "shown";
    } catch (const Quenlor::Exception& e) {
      EXPECT_EQ(e.GetFunction(), "CBaseWindow::show");
      EXPECT_NE(e.GetDetails().find("[" + name + "]"), std::string::npos) << e.GetDetails();
      EXPECT_NE(e.GetDetails().find(c.error), std::string::npos) << e.GetDetails();
    }
    EXPECT_EQ(Dialogs().getCurrent(), nullptr);
  }
  // The undamaged dialog shows.
  TestDialog* whole = Make();
  EXPECT_NO_THROW(whole->show());
  EXPECT_EQ(Dialogs().getCurrent(), whole);
}
