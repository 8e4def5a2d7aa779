// The profile chooser and the name dialogs over a real player store, driven by clicks and keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "Gui/messagebox.h"
#include "Gui/profiledialogs.h"
#include "Services/guistrings.h"
#include "gui_system_fixture.h"
#include "quenlor_cegui.h"

namespace {

// Layout pixels: the chooser's list at (302,240) 202 x 66, its buttons 99 x 46.
constexpr float kListX = 302, kListY = 240;

// Each test gets a player store from GuiSystemFixture (AddProfile, Store, StoreFile) and drives
// the dialogs with simulated clicks and keys; RunDeferred applies pending dialog changes, after
// which Current tells which dialog is on top.
class ProfileDialogTest : public testsupport::GuiSystemFixture {
 protected:
  // The chooser over a screen window (a message box stands in for the menu).
  CWhoAreYouWindow& OpenChooser() {
    // A message box is opened first as the screen under the chooser, so closing the chooser has a
    // window to return to.
    menu = std::make_unique<CMessageBox>();
    menu->create();
    chooser = std::make_unique<CWhoAreYouWindow>();
    chooser->create();
    // Records each OnOk the chooser fires, to check it fires once or not at all.
    chooser->subscribeEvent(EVENT_ON_OK, [this](const CEGUI::EventArgs&) {
      chooserEvents.push_back("OnOk");
      return true;
    });
    menu->show();
    chooser->show();
    // Lets the shows take effect, then drops their sounds so checks see only what the test causes.
    RunDeferred();
    sounds->Collect();
    return *chooser;
  }
  // The centre of list entry i (0: the new-profile entry).
  void ClickItem(size_t i, bool twice = false) {
    CEGUI::ListboxItem* item = chooser->getList()->getListboxItemFromIndex(i);
    const float height = item->getPixelSize().d_height;
    // Clicks 40 pixels into the list at the middle of row i; rows stack from 2 pixels below the
    // list top, so with 20-pixel rows entry 1 is at y = 240 + 2 + 30 = 272.
    const float x = kListX + 40, y = kListY + 2 + height * (static_cast<float>(i) + 0.5f);
    if (twice)
      DoubleClick(x, y);
    else
      Click(x, y);
  }
  // The list's texts, top to bottom.
  std::vector<std::string> ItemTexts() const {
    std::vector<std::string> texts;
    CEGUI::Listbox* list = chooser->getList();
    for (size_t i = 0; i < list->getItemCount(); ++i)
      texts.push_back(Quenlor::FromGuiString(list->getListboxItemFromIndex(i)->getText()));
    return texts;
  }
  CBaseWindow* Current() { return Dialogs().getCurrent(); }
  // The last dialog the chooser opened if it is a create dialog, else null.
  CCreateUserWindow* OpenedCreate() const {
    return chooser->getOpened().empty() ? nullptr : dynamic_cast<CCreateUserWindow*>(chooser->getOpened().back().get());
  }
  static bool Enabled(CEGUI::Window* w) { return !w->isDisabled(); }

  std::unique_ptr<CMessageBox> menu;
  std::unique_ptr<CWhoAreYouWindow> chooser;
  std::vector<std::string> chooserEvents;
};

TEST_F(ProfileDialogTest, ChooserListsTheNewEntryThenTheProfilesAndGatesItsButtons) {
  AddProfile("Anna");
  CProfile* bob = AddProfile("Bob");
  Store().getProfileList()->setCurrentProfile(bob);
  OpenChooser();
  // The new-player entry comes first, then the profiles in the order they were added; the current
  // profile is not preselected.
  EXPECT_EQ(ItemTexts(), (std::vector<std::string>{"New player", "Anna", "Bob"}));
  EXPECT_EQ(chooser->getList()->getFirstSelectedItem(), nullptr);
  EXPECT_FALSE(Enabled(chooser->getOkButton()));
  // Cancel is on because a current profile exists.
  EXPECT_TRUE(Enabled(chooser->getCancelButton()));

  // Return with nothing selected: nothing, no sound.
  Return();
  RunDeferred();
  EXPECT_EQ(Current(), chooser.get());
  EXPECT_TRUE(sounds->CollectNames().empty());

  // Choosing a profile turns on OK, Rename and Delete.
  ClickItem(1);
  EXPECT_TRUE(Enabled(chooser->getOkButton()));
  EXPECT_TRUE(Enabled(chooser->getRenameButton()));
  EXPECT_TRUE(Enabled(chooser->getDeleteButton()));
  ClickBox(283, 449, 99, 46);
  RunDeferred();
  // OK fires OnOk once, makes Anna current, writes her to the store file and returns to the screen
  // underneath.
  EXPECT_EQ(chooserEvents, std::vector<std::string>{"OnOk"});
  EXPECT_EQ(Store().getProfileList()->getCurrentProfile()->getName(), std::string("Anna"));
  EXPECT_NE(StoreFile().find("Anna"), std::string::npos);
  EXPECT_EQ(Current(), menu.get());
}

// The skin's flat colour of a "rect" image of "guiart.txt" (0 when there is none).
uint32_t SkinRectColour(const std::string& image) {
  // Reads lines of the form "rect name width height fill" and returns the fill, parsed as
  // hexadecimal, for the line whose name with the "Glimmerlook/" prefix equals image; "ff336699"
  // would give 0xFF336699.
  std::istringstream lines(testsupport::ReadWhole(std::string(QUENLOR_GUI_SOURCE) + "/guiart.txt"));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string verb, name, w, h, fill;
    // Lines with fewer than five words or another first word are skipped.
    if (words >> verb >> name >> w >> h >> fill && verb == "rect" && "Glimmerlook/" + name == image)
      return static_cast<uint32_t>(std::stoul(fill, nullptr, 16));
  }
  return 0;
}

double Luminance(uint32_t argb, const CEGUI::Colour& modulate) {
  // sRGB relative luminance: each 8-bit channel of the ARGB value, scaled by the matching channel
  // of modulate, is linearised and weighted; alpha is ignored. White with a white modulate gives
  // 1.0, black gives 0.
  auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  const double r = ((argb >> 16) & 0xFF) / 255.0 * modulate.getRed(), g = ((argb >> 8) & 0xFF) / 255.0 * modulate.getGreen(),
               b = (argb & 0xFF) / 255.0 * modulate.getBlue();
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

// The chosen row stands out of the list: its brush, as the item tints it, against the list's
// own background ("ListBoxFill" in the skin's looknfeel).
TEST_F(ProfileDialogTest, TheChosenRowStandsOutOfTheList) {
  AddProfile("Anna");
  OpenChooser();
  ClickItem(1);
  const CEGUI::ListboxItem* item = chooser->getList()->getFirstSelectedItem();
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->getSelectionBrushImage(), nullptr);
  const uint32_t brush = SkinRectColour(item->getSelectionBrushImage()->getName().c_str());
  const uint32_t background = SkinRectColour("Glimmerlook/ListBoxFill");
  ASSERT_NE(brush, 0u);
  ASSERT_NE(background, 0u);
  // The brush's colour is tinted by the item's top-left selection colour; the background is taken
  // untinted.
  const double chosen = Luminance(brush, item->getSelectionColours().d_top_left);
  const double plain = Luminance(background, CEGUI::Colour(1.0f, 1.0f, 1.0f, 1.0f));
  // Contrast ratio as in WCAG, (lighter + 0.05) / (darker + 0.05): luminances 0.2 and 0.05 give
  // 0.25 / 0.1 = 2.5, which passes the 2.0 floor.
  EXPECT_GE((std::max(chosen, plain) + 0.05) / (std::min(chosen, plain) + 0.05), 2.0);
}

TEST_F(ProfileDialogTest, OkWithTheNewEntrySelectedDoesNothingButTheNewDialogOpens) {
  AddProfile("Anna");
  // Once by Return after a single click, once by a double click on the new-player entry.
  for (bool byDoubleClick : {false, true}) {
    SCOPED_TRACE(byDoubleClick ? "double click" : "Return");
    OpenChooser();
    chooserEvents.clear();
    ClickItem(0, byDoubleClick);
    if (!byDoubleClick) Return();
    // OK stays disabled on the new-player entry, yet the entry still opens the create dialog over
    // the chooser and fires no OnOk.
    EXPECT_FALSE(Enabled(chooser->getOkButton()));
    RunDeferred();
    EXPECT_TRUE(chooserEvents.empty());
    EXPECT_EQ(Store().getProfileList()->getCurrentProfile(), nullptr);
    ASSERT_NE(OpenedCreate(), nullptr);
    EXPECT_EQ(Current(), OpenedCreate());
    // The chooser sits under the create dialog on the covered stack.
    EXPECT_EQ(Dialogs().getCovered().back(), chooser.get());
    // No current profile: Cancel is off and Escape leaves the chooser open.
    Escape();  // the new-profile dialog
    RunDeferred();
    EXPECT_EQ(Current(), chooser.get());
    EXPECT_FALSE(Enabled(chooser->getCancelButton()));
    // With no current profile, Escape on the chooser itself does nothing.
    Escape();
    RunDeferred();
    EXPECT_EQ(Current(), chooser.get());
    // Closes every dialog so the next round opens from scratch.
    Dialogs().closeAll();
  }
}

TEST_F(ProfileDialogTest, CreatingFromTheChooserAddsSelectsAndSavesButKeepsTheCurrentProfile) {
  CProfile* anna = AddProfile("Anna");
  Store().getProfileList()->setCurrentProfile(anna);
  OpenChooser();
  ClickItem(0);
  RunDeferred();
  ASSERT_EQ(Current(), OpenedCreate());
  // Cyrillic, typed as code page 1251 keys: stored as those bytes.
  Type("\xCF\xB8\xF2\xF0");
  Return();
  RunDeferred();
  // Return in the create dialog adds the profile and returns to the chooser.
  EXPECT_EQ(Current(), chooser.get());
  ASSERT_EQ(Store().getProfileList()->getList().size(), 2u);
  EXPECT_EQ(std::string(Store().getProfileList()->getList()[1]->getName()), "\xCF\xB8\xF2\xF0");
  // The new profile is selected in the list, at index 2 after the new-player entry and Anna, but
  // Anna stays the current profile.
  EXPECT_EQ(Store().getProfileList()->getCurrentProfile(), anna);
  EXPECT_EQ(ItemTexts().back(), "\xCF\xB8\xF2\xF0");
  CEGUI::ListboxItem* selected = chooser->getList()->getFirstSelectedItem();
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(chooser->getList()->getItemIndex(selected), 2u);
  // The list shows the name as the GUI string for those bytes, while the store keeps the bytes as
  // typed.
  EXPECT_EQ(selected->getText(), CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(u8"Пётр")));
  // The file holds the name's bytes (the store writes it through the XML library).
  auto reloaded = std::make_unique<CSettingsManager>();
  reloaded->loadSettings();
  ASSERT_EQ(reloaded->getProfileList()->getList().size(), 2u);
  EXPECT_EQ(std::string(reloaded->getProfileList()->getList()[1]->getName()), "\xCF\xB8\xF2\xF0");
  // Click.ogg plays once in the whole flow.
  EXPECT_EQ(sounds->CollectNames(), std::vector<std::string>{"Click.ogg"});
}

TEST_F(ProfileDialogTest, NameRules) {
  AddProfile("Anna");
  // A null stored means the dialog refuses the name with the given message and fires no OnOk.
  struct {
    const char* typed;
    const char* stored;  // null: refused with the message
    const char* message;
  } cases[] = {
      {"", nullptr, "Enter a name"},
      {"Anna", nullptr, "Name taken"},
      {"anna", "anna", nullptr},
      {"123456789", "12345678", nullptr},  // the ninth character is refused by the box
      {" [b]x ", " [b]x ", nullptr},
  };
  // Names are compared case-sensitively, so anna passes beside Anna, and spaces and bracket markup
  // are kept as typed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // A fresh dialog for each case, closed with its message box by closeAll and DrainQueue at the
    // end.
    CCreateUserWindow dialog;
    dialog.create();
    std::vector<std::string> events;
    dialog.subscribeEvent(EVENT_ON_OK, [&](const CEGUI::EventArgs&) {
      events.push_back("OnOk");
      return true;
    });
    dialog.show();
    Type(c.typed);
    Return();
    if (c.stored) {
      EXPECT_EQ(dialog.getName(), c.stored);
      EXPECT_EQ(events, std::vector<std::string>{"OnOk"});
    } else {
      EXPECT_TRUE(events.empty());
      EXPECT_EQ(Quenlor::FromGuiString(dialog.getMessageBox()->getTextWindow()->getText()), c.message);
      RunDeferred();
      // A refused name opens the message box over the dialog, which stays below it with the typed
      // text kept.
      EXPECT_EQ(Current(), dialog.getMessageBox());
      EXPECT_EQ(Dialogs().getCovered().back(), &dialog);
      EXPECT_EQ(dialog.getName(), c.typed);
    }
    Dialogs().closeAll();
    DrainQueue();
  }
}

TEST_F(ProfileDialogTest, RenameKeepsTheDialogOnTheSameNameAndRenamesOtherwise) {
  CProfile* anna = AddProfile("Anna", 3, false, 500);
  OpenChooser();
  ClickItem(1);
  ClickBox(283, 362, 99, 46);  // Rename
  RunDeferred();
  auto* rename = dynamic_cast<CRenameUserWindow*>(Current());
  ASSERT_NE(rename, nullptr);
  EXPECT_EQ(rename->getName(), "Anna");
  // The dialog opens with the current name and the caret after its last character, index 4 for
  // "Anna".
  EXPECT_EQ(rename->getNameBox()->getCaretIndex(), 4u);
  // Returning the unchanged name counts as taken: the profile's own name is not exempt.
  Return();
  RunDeferred();
  EXPECT_EQ(Current(), rename->getMessageBox());
  EXPECT_EQ(Quenlor::FromGuiString(rename->getMessageBox()->getTextWindow()->getText()), "Name taken");
  Return();  // Ok of the message
  RunDeferred();
  EXPECT_EQ(Current(), rename);
  Press(0x08, 0x0E);  // Backspace
  // Backspace removed the final a, so the name becomes Ann plus the typed [b]x.
  Type("[b]x");
  Return();
  RunDeferred();
  EXPECT_EQ(Current(), chooser.get());
  // The profile object itself is renamed, the list row follows and the store file is written.
  EXPECT_EQ(std::string(anna->getName()), "Ann[b]x");
  EXPECT_EQ(ItemTexts()[1], "Ann[b]x");
  EXPECT_NE(StoreFile().find("Ann[b]x"), std::string::npos);
  // Shown as typed: no markup.
  auto* item = chooser->getList()->getListboxItemFromIndex(1);
  // Text parsing is off on the row, so [b] shows as typed rather than as markup.
  EXPECT_FALSE(static_cast<CEGUI::ListboxTextItem*>(item)->isTextParsingEnabled());
}

TEST_F(ProfileDialogTest, DeleteMovesTheScoreIntoTheStoredTopScores) {
  AddProfile("Anna");
  // Bob has a score of 1234 and is current.
  CProfile* bob = AddProfile("Bob", 4, false, 1234);
  Store().getProfileList()->setCurrentProfile(bob);
  OpenChooser();
  ClickItem(2);
  ClickBox(418, 362, 99, 46);  // Delete
  RunDeferred();
  auto* question = dynamic_cast<CMessageBox*>(Current());
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(Quenlor::FromGuiString(question->getTextWindow()->getText()), "Delete Bob?");
  // No keeps it.
  ClickBox(418, 449, 99, 46);
  RunDeferred();
  EXPECT_EQ(ItemTexts().size(), 3u);
  // Delete again, then Yes.
  ClickBox(418, 362, 99, 46);
  RunDeferred();
  ClickBox(282, 449, 99, 46);  // Yes
  RunDeferred();
  EXPECT_EQ(Current(), chooser.get());
  EXPECT_EQ(ItemTexts(), (std::vector<std::string>{"New player", "Anna"}));
  // Deleting the current profile leaves none current.
  EXPECT_EQ(Store().getProfileList()->getCurrentProfile(), nullptr);
  // Bob's score moves into the top scores as one record under his name.
  ASSERT_EQ(Store().getTopScores()->getRecords().size(), 1u);
  EXPECT_EQ(std::string(Store().getTopScores()->getRecords()[0].name), "Bob");
  EXPECT_EQ(Store().getTopScores()->getRecords()[0].score, 1234);
  EXPECT_NE(StoreFile().find("1234"), std::string::npos);
  // The store file keeps the score but no longer holds Bob's profile entry.
  EXPECT_EQ(StoreFile().find("name=\"Bob\" lives"), std::string::npos);
  // With nothing selected and no current profile, Delete and Cancel are both off.
  EXPECT_FALSE(Enabled(chooser->getDeleteButton()));
  EXPECT_FALSE(Enabled(chooser->getCancelButton()));

  // A score of 0 is no high score: Anna leaves no record behind.
  ClickItem(1);
  ClickBox(418, 362, 99, 46);  // Delete
  RunDeferred();
  ClickBox(282, 449, 99, 46);  // Yes
  RunDeferred();
  EXPECT_EQ(ItemTexts(), std::vector<std::string>{"New player"});
  // Still only the one record from Bob.
  ASSERT_EQ(Store().getTopScores()->getRecords().size(), 1u);
  EXPECT_EQ(std::string(Store().getTopScores()->getRecords()[0].name), "Bob");
  // Anna is gone from the file entirely, record and profile alike.
  EXPECT_EQ(StoreFile().find("Anna"), std::string::npos) << StoreFile();
}

}  // namespace
