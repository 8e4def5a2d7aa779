// The message box's three modes by click and key, its pictures and its text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Gui/messagebox.h"
#include "Services/guistrings.h"
#include "Sprites/sprite.h"
#include "gui_system_fixture.h"

namespace {

// Opens a box over a second shown box, which plays the menu. When the box closes, the menu becomes
// the current dialog again, and this is how the tests tell closing from staying.
class MessageBoxTest : public testsupport::GuiSystemFixture {
 protected:
  // A box over a screen window, with its events logged.
  CMessageBox& Open(int mode, bool autoClose = true) {
    // Every call replaces both boxes, so a test can open again without closing the old ones first.
    menu = std::make_unique<CMessageBox>();
    menu->create();
    box = std::make_unique<CMessageBox>();
    box->create();
    box->setMode(mode);
    box->setAutoClose(autoClose);
    // All five events are logged by name in the order they fire.
    for (const CEGUI::String* name : {&EVENT_ON_OK, &EVENT_ON_CANCEL, &EVENT_ON_YES, &EVENT_ON_NO, &EVENT_ON_CLOSING})
      box->subscribeEvent(*name, [this, name](const CEGUI::EventArgs&) {
        events.push_back(name->c_str());
        return true;
      });
    menu->show();
    box->show();
    RunDeferred();
    // The show's sounds are collected so only the action's click is counted.
    sounds->Collect();
    return *box;
  }
  std::unique_ptr<CMessageBox> menu;
  std::unique_ptr<CMessageBox> box;
  std::vector<std::string> events;
};

enum Action { OK, RETURN, CANCEL, ESCAPE, YES, NO };

struct ModeCase {
  int mode;
  Action action;
  std::vector<std::string> events;
  bool closed;  // a click sound exactly when something fired
};

TEST_F(MessageBoxTest, ModesAnswerButtonsAndKeys) {
  // Mode 0 has Ok and Cancel, and mode 1 has Yes and No, with Return meaning Yes and Escape
  // meaning No. Mode 2 has Ok alone, and there Escape does nothing and the box stays.
  const ModeCase cases[] = {
      {0, OK, {"OnOk", "OnClosing"}, true},
      {0, RETURN, {"OnOk", "OnClosing"}, true},
      {0, CANCEL, {"OnCancel", "OnClosing"}, true},
      {0, ESCAPE, {"OnCancel", "OnClosing"}, true},
      {1, RETURN, {"OnYes", "OnClosing"}, true},
      {1, ESCAPE, {"OnNo", "OnClosing"}, true},
      {1, YES, {"OnYes", "OnClosing"}, true},
      {1, NO, {"OnNo", "OnClosing"}, true},
      {2, OK, {"OnOk", "OnClosing"}, true},
      {2, RETURN, {"OnOk", "OnClosing"}, true},
      {2, ESCAPE, {}, false},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " action " + std::to_string(c.action));
    events.clear();
    Open(c.mode);
    switch (c.action) {
      // The 99 x 46 buttons sit at x 282 and x 418. Mode 2's single Ok is centred at x 350.
      case OK: ClickBox(c.mode == 2 ? 350 : 282, 449, 99, 46); break;
      case YES: ClickBox(282, 449, 99, 46); break;
      case CANCEL:
      case NO: ClickBox(418, 449, 99, 46); break;
      case RETURN: Return(); break;
      case ESCAPE: Escape(); break;
    }
    RunDeferred();
    EXPECT_EQ(events, c.events);
    // Expects one click name when the box closed and none when it stayed.
    EXPECT_EQ(sounds->CollectNames(), std::vector<std::string>(c.closed ? 1 : 0, "Click.ogg"));
    EXPECT_EQ(Dialogs().getCurrent(), c.closed ? menu.get() : box.get());
    Dialogs().closeAll();
  }
}

TEST_F(MessageBoxTest, WithoutAutoCloseOkFiresAndStaysUntilTheOwnerCloses) {
  Open(0, false);
  // Without auto-close, Ok still fires closing, but the box stays current.
  ClickBox(282, 449, 99, 46);
  RunDeferred();
  EXPECT_EQ(events, (std::vector<std::string>{"OnOk", "OnClosing"}));
  EXPECT_EQ(Dialogs().getCurrent(), box.get());
  Escape();
  RunDeferred();
  EXPECT_EQ(Dialogs().getCurrent(), menu.get());

  // Yes in mode 1 stays too; No closes.
  events.clear();
  Open(1, false);
  // Yes also stays. The No click that follows both fires and closes.
  ClickBox(282, 449, 99, 46);
  RunDeferred();
  EXPECT_EQ(Dialogs().getCurrent(), box.get());
  ClickBox(418, 449, 99, 46);
  RunDeferred();
  EXPECT_EQ(events, (std::vector<std::string>{"OnYes", "OnClosing", "OnNo", "OnClosing"}));
  EXPECT_EQ(Dialogs().getCurrent(), menu.get());
}

TEST_F(MessageBoxTest, ModeChoosesButtonsAndPicture) {
  CMessageBox box;
  box.create();
  struct {
    int mode;
    const char* picture;
    std::vector<CEGUI::Window*> onRoot;
    float okX;
  } cases[] = {
      {2, "mb_background1.dds", {box.getOkButton()}, 350},
      {0, "mb_background.dds", {box.getOkButton(), box.getCancelButton()}, 282},
      {1, "mb_background.dds", {box.getYesButton(), box.getNoButton()}, 282},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    box.setMode(c.mode);
    EXPECT_EQ(box.getMode(), c.mode);
    ASSERT_NE(box.getBackground(), nullptr);
    EXPECT_EQ(box.getBackground()->getTextureName(), c.picture);
    // Screen pixels (274, 188) become sprite units (274 - 400, 300 - 188) = (-126, 112), as the
    // last check shows.
    EXPECT_EQ(box.getBackground()->getPosition(), screenToSpritePosition(274, 188));
    for (CEGUI::Window* button : {box.getOkButton(), box.getCancelButton(), box.getYesButton(), box.getNoButton()}) {
      const bool expected = std::find(c.onRoot.begin(), c.onRoot.end(), button) != c.onRoot.end();
      // A button that the mode does not use is detached from the root rather than left in place.
      EXPECT_EQ(button->getParent() == box.getRoot(), expected) << button->getName();
    }
    // Mode 1 is skipped because its Ok is not on the root.
    if (c.mode != 1) {
      EXPECT_EQ(box.getOkButton()->getPosition().d_x.d_offset, c.okX);
    }
  }
  EXPECT_EQ(screenToSpritePosition(274, 188), Quenlor::CVector3(-126, 112, 0));
}

TEST_F(MessageBoxTest, TextOnlyAfterCreateAndShownLiterally) {
  CMessageBox box;
  // Before create there is no text window, so the text is dropped.
  box.setText("ignored");
  EXPECT_EQ(box.getTextWindow(), nullptr);
  box.create();
  box.setText("[b]x \xCF");
  // The last byte is converted to the single code point this expectation names.
  EXPECT_EQ(box.getTextWindow()->getText(), CEGUI::String("[b]x ") + CEGUI::String(1, static_cast<CEGUI::utf32>(0x41F)));
  // Markup is not read: the brackets are drawn.
  EXPECT_FALSE(box.getTextWindow()->isTextParsingEnabled());
  // With parsing off, "[b]" is drawn as glyphs, so the text containing it is wider than the same
  // text without it.
  const float literal = box.getTextWindow()->getRenderedString().getHorizontalExtent(box.getTextWindow());
  box.setText("x \xCF");
  EXPECT_GT(literal, box.getTextWindow()->getRenderedString().getHorizontalExtent(box.getTextWindow()));
}

}  // namespace
