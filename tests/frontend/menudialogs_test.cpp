// The options, high-score, rules and credits dialogs of the main menu on the real GUI system,
// and the switch that keeps the GUI library's own cursor off.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Gui/cursor.h"
#include "Gui/ruleswindow.h"
#include "Gui/settingswindow.h"
#include "Gui/topscoreswindow.h"
#include "Services/guistrings.h"
#include "Services/soundmanager.h"
#include "gui_system_fixture.h"
#include "platform/audio/audio_fake.h"
#include "quenlor_cegui.h"
#include "quenlor_d3d9renderwindow.h"

namespace {

using testsupport::GuiSystemFixture;

// Runs each test against one loaded music track. It keeps a pointer to that track's fake playback
// state so tests can read the volume actually applied. It also saves the global music volume so
// tests can change it freely.
class MenuDialogTest : public GuiSystemFixture {
 protected:
  void SetUp() override {
    GuiSystemFixture::SetUp();
    // The second argument marks the file as music, so the services' music volume applies to this
    // instance.
    sounds->Load("muz.ogg", true);
    // Read straight after the load, back() is the newest backend instance, whose volume the tests
    // then inspect.
    music = sounds->backend->instances.back().get();
    savedMusic = CGameServices::getSingleton().musicVolume;
  }
  void TearDown() override {
    // The dialogs are destroyed before the base fixture's teardown, while the GUI state they were
    // built on is still in place.
    settings.reset();
    topScores.reset();
    rules.reset();
    // Restoring the saved value keeps one test's slider moves from leaking into the next test's
    // expected volumes.
    CGameServices::getSingleton().musicVolume = savedMusic;
    GuiSystemFixture::TearDown();
  }

  // The store read on a desktop of that size, then the options dialog shown.
  void OpenSettings(int width = 1280, int height = 1024) {
    // The query reports this size to whoever asks. Only the windowed-mode check on Ok depends on
    // it, and the refusal test varies it.
    CGameServices::getSingleton().setDesktopSizeQuery([width, height](int& w, int& h) {
      w = width;
      h = height;
    });
    Store();
    // The window is created once and then reused, so opening it several times in one test shows
    // the same window with its previous state.
    if (!settings) {
      settings = std::make_unique<CSettingsWindow>();
      settings->create();
    }
    settings->show();
    // Showing is finished by the deferred work. Collecting sounds and clearing backend calls
    // afterwards means later assertions see only what the test's own action caused.
    RunDeferred();
    sounds->Collect();
    sounds->backend->calls.clear();
  }
  SETTINGS& Settings() { return Store().getSettings(); }
  CBaseWindow* Current() { return Dialogs().getCurrent(); }
  void PressOk() {
    // Ok is invoked directly with event arguments naming the window rather than by a click.
    // RunDeferred then lets the close take effect.
    settings->onOk(CDialogEventArgs(settings.get()));
    RunDeferred();
  }

  std::unique_ptr<CSettingsWindow> settings;
  std::unique_ptr<CTopScoresWindow> topScores;
  std::unique_ptr<CRulesWindow> rules;
  // This points into the sound backend's instance list, so it is only valid while `sounds` lives.
  plat::FakeSoundInstanceState* music = nullptr;
  float savedMusic = 0.0f;
};

TEST_F(MenuDialogTest, SettingsShowTheStoreAndTheMusicFollowsItsSliderUntilCancel) {
  Store();
  Settings().volume = 30;
  Settings().music = 20;
  Settings().fullscreen = false;
  OpenSettings();
  EXPECT_FLOAT_EQ(settings->getVolumeSlider()->getCurrentValue(), 30.0f);
  EXPECT_FLOAT_EQ(settings->getMusicSlider()->getCurrentValue(), 20.0f);
  EXPECT_FALSE(settings->getFullscreenBox()->isSelected());
  // With a maximum of 50 and a step of 1, a slider value v becomes the volume v / 50.
  EXPECT_FLOAT_EQ(settings->getMusicSlider()->getMaxValue(), 50.0f);
  EXPECT_FLOAT_EQ(settings->getMusicSlider()->getClickStep(), 1.0f);
  const float effects = CGameServices::getSingleton().effectsVolume;

  // The stored setting is cut to 40, and the music volume becomes 40 / 50 = 0.8 at once, before
  // any Ok.
  settings->getMusicSlider()->setCurrentValue(40.9f);
  EXPECT_EQ(Settings().music, 40);
  EXPECT_FLOAT_EQ(CGameServices::getSingleton().musicVolume, 0.8f);
  EXPECT_FLOAT_EQ(music->volume, 0.8f);
  // The effects slider waits for Ok.
  settings->getVolumeSlider()->setCurrentValue(5.0f);
  EXPECT_EQ(Settings().volume, 30);
  EXPECT_FLOAT_EQ(CGameServices::getSingleton().effectsVolume, effects);

  // The store file is captured before cancelling so the comparison below proves cancelling wrote
  // nothing.
  const std::string stored = StoreFile();
  Escape();
  RunDeferred();
  EXPECT_EQ(Current(), nullptr);
  // Cancelling puts back the music setting it was opened with, so the track returns to 20 / 50 =
  // 0.4.
  EXPECT_EQ(Settings().music, 20);
  EXPECT_FLOAT_EQ(music->volume, 0.4f);
  EXPECT_EQ(Settings().volume, 30);
  EXPECT_EQ(StoreFile(), stored);  // Cancel saves nothing
  // Exactly one click sound, from the Escape that cancels. The sounds from opening were collected
  // in OpenSettings.
  EXPECT_EQ(sounds->CollectNames(), std::vector<std::string>{"Click.ogg"});
}

TEST_F(MenuDialogTest, SettingsOkStoresWholeNumbersCutTowardsZero) {
  OpenSettings();
  // Both values are cut towards zero: 49.9 gives 49 and 10.6 gives 10. The volumes then become 49
  // / 50 = 0.98 and 10 / 50 = 0.2.
  settings->getMusicSlider()->setCurrentValue(49.9f);
  settings->getVolumeSlider()->setCurrentValue(10.6f);
  PressOk();
  EXPECT_EQ(Current(), nullptr);
  EXPECT_EQ(Settings().music, 49);
  EXPECT_EQ(Settings().volume, 10);
  EXPECT_FLOAT_EQ(CGameServices::getSingleton().effectsVolume, 0.2f);
  EXPECT_FLOAT_EQ(CGameServices::getSingleton().musicVolume, 0.98f);
  EXPECT_FLOAT_EQ(music->volume, 0.98f);
  const std::string file = StoreFile();
  // Ok writes all three settings to the store file. Fullscreen is still at its opening value of 1.
  EXPECT_NE(file.find("volume=\"10\" music=\"49\" fullscreen=\"1\""), std::string::npos) << file;
  EXPECT_EQ(sounds->CollectNames(), std::vector<std::string>{"Click.ogg"});
}

// Windowed mode needs a desktop larger than 800 x 600 both ways.
TEST_F(MenuDialogTest, SettingsRefuseWindowedModeOnASmallDesktop) {
  struct Case {
    int width, height;
    bool accepted;
  };
  // Only 1024 x 768 passes. 1024 x 600 and 800 x 768 fail because one side is not larger than 800
  // x 600.
  for (const Case& c : {Case{800, 600, false}, Case{1024, 600, false}, Case{800, 768, false}, Case{1024, 768, true}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    // Resetting the manager and deleting the profiles file makes every case start from the default
    // settings, which are fullscreen.
    CSettingsManager::getSingleton().reset();
    std::remove((user + "/profiles.xml").c_str());
    ::testing::internal::CaptureStderr();
    OpenSettings(c.width, c.height);
    ASSERT_TRUE(Settings().fullscreen);
    const std::string stored = StoreFile();
    settings->getFullscreenBox()->setSelected(false);
    PressOk();
    // The desktop size is a note for the log, not for the player's terminal.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    if (c.accepted) {
      EXPECT_EQ(Current(), nullptr);
      EXPECT_FALSE(Settings().fullscreen);
      EXPECT_NE(StoreFile().find("fullscreen=\"0\""), std::string::npos);
      EXPECT_EQ(sounds->CollectNames(), std::vector<std::string>{"Click.ogg"});
    } else {
      // A refused switch shows the warning over the options, re-ticks the box and writes nothing.
      // No click is heard.
      EXPECT_EQ(Current(), &settings->getWarning());
      EXPECT_TRUE(settings->getFullscreenBox()->isSelected());
      EXPECT_TRUE(Settings().fullscreen);
      EXPECT_EQ(StoreFile(), stored);
      EXPECT_TRUE(sounds->CollectNames().empty());
      EXPECT_EQ(Quenlor::FromGuiString(settings->getWarning().getTextWindow()->getText()),
                CSettingsWindow::WARNING_TEXT);
      // The warning's Ok leads back to the options.
      Return();
      RunDeferred();
      EXPECT_EQ(Current(), settings.get());
    }
    // Closing every dialog makes the next case open the options from an empty dialog stack.
    Dialogs().closeAll();
  }
}

TEST_F(MenuDialogTest, SettingsOkSwitchesTheWindowModeOnlyWhenItChanged) {
  // A real render window is needed so the switch reaches the graphics record and the present
  // parameters.
  Quenlor::CD3D9RenderWindow* window = engine.CreateWindow(true);
  ASSERT_NE(window, nullptr);
  auto switches = [this] {
    int count = 0;
    // Counts record lines that begin with the 14 characters "SetFullscreen ". Clearing the record
    // afterwards makes each count cover only the last Ok.
    for (const std::string& line : record()) count += line.compare(0, 14, "SetFullscreen ") == 0;
    engine.graphics().ClearRecord();
    return count;
  };
  OpenSettings();
  // The record is cleared after opening so that only what Ok does is counted.
  engine.graphics().ClearRecord();
  PressOk();  // fullscreen stays fullscreen
  EXPECT_EQ(switches(), 0);
  EXPECT_TRUE(engine.windowState().fullscreen);

  OpenSettings();
  settings->getFullscreenBox()->setSelected(false);
  PressOk();
  EXPECT_EQ(switches(), 1);
  EXPECT_FALSE(engine.windowState().fullscreen);
  EXPECT_TRUE(window->GetPresentParameters().windowed);

  OpenSettings();
  // Reopening shows the windowed mode stored by the previous Ok.
  EXPECT_FALSE(settings->getFullscreenBox()->isSelected());
  settings->getFullscreenBox()->setSelected(true);
  PressOk();
  EXPECT_EQ(switches(), 1);
  EXPECT_TRUE(engine.windowState().fullscreen);
  EXPECT_FALSE(window->GetPresentParameters().windowed);
}

TEST_F(MenuDialogTest, MusicTrackVolumeReachesOnlyALoadedTrack) {
  CGameServices& services = CGameServices::getSingleton();
  services.musicVolume = 0.5f;
  sounds->backend->calls.clear();
  // A track that was never loaded produces no backend call at all.
  services.setMusicTrackVolume("missing.ogg", 1.0f);
  EXPECT_TRUE(sounds->backend->calls.empty());
  services.setMusicTrackVolume("muz.ogg", 0.5f);
  // The track volume scales the music volume: 0.5 × 0.5 = 0.25.
  EXPECT_FLOAT_EQ(music->volume, 0.25f);
}

// Reuses the menu fixture so the table is read from the same store that the tests fill with
// profiles and records.
class TopScoresTest : public MenuDialogTest {
 protected:
  void Open() {
    // Created once and shown on every call, which is why a second show must rebuild the rows.
    if (!topScores) {
      topScores = std::make_unique<CTopScoresWindow>();
      topScores->create();
    }
    topScores->show();
    RunDeferred();
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    CEGUI::MultiColumnList* list = topScores->getList();
    for (CEGUI::uint row = 0; row < list->getRowCount(); ++row) {
      // Each row becomes "name=score" from column 0 and column 1.
      rows.push_back(Quenlor::FromGuiString(list->getItemAtGridReference(CEGUI::MCLGridRef(row, 0))->getText()) +
                     "=" + Quenlor::FromGuiString(list->getItemAtGridReference(CEGUI::MCLGridRef(row, 1))->getText()));
    }
    return rows;
  }
};

TEST_F(TopScoresTest, EmptyStoreGivesAnEmptyTableWithOkAlone) {
  Store();
  Open();
  EXPECT_TRUE(Rows().empty());
  EXPECT_FALSE(topScores->getCancelButton()->isVisible());
  // This is the spot the click test below aims at.
  EXPECT_EQ(topScores->getOkButton()->getPosition(), pixelPosition(353, 448));
  EXPECT_FALSE(topScores->getList()->getListHeader()->isVisible());
  EXPECT_EQ(topScores->getList()->getListHeader()->getPixelSize().d_height, 0.0f);
  EXPECT_FALSE(topScores->getList()->isUserSortControlEnabled());
  EXPECT_FALSE(topScores->getList()->isUserColumnSizingEnabled());
  EXPECT_FALSE(topScores->getList()->isUserColumnDraggingEnabled());
}

TEST_F(TopScoresTest, TenBestInChartOrderWithNamesAndScoresAsTyped) {
  // Profiles p0 to p8 score 100 to 108.
  for (int i = 0; i < 9; ++i) AddProfile(("p" + std::to_string(i)).c_str(), -1, false, 100 + i);
  AddProfile("[b]x", -1, false, 104);  // ties with p4: the earlier profile comes first
  AddProfile("low", -1, false, -5);
  Store().getTopScores()->insert("gone", 104);  // a stored record after both
  Open();
  // Eleven entries compete for ten rows, so p0 (100) and low (-5) fall off. The three entries at
  // 104 keep insertion order, and the bracketed name appears as typed.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"p8=108", "p7=107", "p6=106", "p5=105", "p4=104", "[b]x=104", "gone=104",
                                              "p3=103", "p2=102", "p1=101"}));

  // Every show rebuilds the rows; a negative score has its minus sign.
  Dialogs().closeAll();
  // The loop walks a copy of the pointers, not the list that deleteProfile changes.
  for (CProfile* profile : std::vector<CProfile*>(Store().getProfileList()->getList()))
    if (profile->getName() != std::string("low")) Store().getProfileList()->deleteProfile(profile);
  Open();
  // Only the remaining profile and the stored record are left, so a negative score now gets a row.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"gone=104", "low=-5"}));
}

TEST_F(TopScoresTest, EscapeClosesAsCancelAndOkWithTheClick) {
  Store();
  Open();
  std::vector<std::string> fired;
  for (const CEGUI::String* name : {&EVENT_ON_OK, &EVENT_ON_CANCEL, &EVENT_ON_CLOSING})
    topScores->subscribeEvent(*name, [&fired, name](const CEGUI::EventArgs&) {
      fired.push_back(name->c_str());
      return true;
    });
  Escape();
  RunDeferred();
  EXPECT_EQ(Dialogs().getCurrent(), nullptr);
  // Escape fires cancel and then closing, never Ok.
  EXPECT_EQ(fired, (std::vector<std::string>{EVENT_ON_CANCEL.c_str(), EVENT_ON_CLOSING.c_str()}));
  fired.clear();
  Open();
  // Sounds from reopening are collected here so only the Ok click is counted.
  sounds->Collect();
  // Clicks the 99 x 46 Ok button at the position checked in the empty-table test.
  ClickBox(353, 448, 99, 46);
  RunDeferred();
  EXPECT_EQ(Dialogs().getCurrent(), nullptr);
  EXPECT_EQ(fired, (std::vector<std::string>{EVENT_ON_OK.c_str(), EVENT_ON_CLOSING.c_str()}));
  EXPECT_EQ(sounds->CollectNames(), std::vector<std::string>{"Click.ogg"});
}

class RulesTest : public MenuDialogTest {
 protected:
  void Open() {
    // Unlike the high-score window, a new rules window is built for every open.
    rules = std::make_unique<CRulesWindow>();
    rules->create();
    rules->show();
    RunDeferred();
    sounds->Collect();
  }
  // The centre of a text button (100 x 24).
  void ClickButton(CEGUI::Window* button) {
    // The unclipped outer rectangle is in screen pixels, so its centre is a point the click lands
    // on.
    const CEGUI::Rectf rect = button->getUnclippedOuterRect().get();
    Click(rect.d_min.d_x + rect.getWidth() / 2, rect.d_min.d_y + rect.getHeight() / 2);
    RunDeferred();
  }
};

// Neither the close buttons nor the credits button plays a click, unlike Ok in the other dialogs.
TEST_F(RulesTest, CloseButtonsCloseWithoutTheClickAndCreditsCoverTheRules) {
  Open();
  EXPECT_FALSE(rules->getOkButton()->isVisible());
  EXPECT_FALSE(rules->getCancelButton()->isVisible());
  EXPECT_EQ(Quenlor::FromGuiString(rules->getCloseButton()->getText()), "\xCE\x4B");
  EXPECT_EQ(rules->getCloseButton()->getPosition(), pixelPosition(348, 464));
  EXPECT_EQ(rules->getCreditsButton()->getPosition(), pixelPosition(594, 464));
  EXPECT_EQ(Quenlor::FromGuiString(rules->getCreditsButton()->getText()), "Credits");
  CCreditsWindow* credits = rules->getCredits();
  EXPECT_EQ(credits->getBackground()->getTextureName(), "Credits.dds");
  EXPECT_EQ(credits->getCloseButton()->getPosition(), pixelPosition(348, 487));

  ClickButton(rules->getCreditsButton());
  EXPECT_EQ(Current(), credits);
  // While the credits are shown, the rules window is the one covered dialog, which is why closing
  // the credits returns to it.
  ASSERT_EQ(Dialogs().getCovered().size(), 1u);
  EXPECT_EQ(Dialogs().getCovered().front(), rules.get());
  ClickButton(credits->getCloseButton());
  EXPECT_EQ(Current(), rules.get());
  ClickButton(rules->getCloseButton());
  EXPECT_EQ(Current(), nullptr);
  EXPECT_TRUE(sounds->CollectNames().empty());
}

TEST_F(RulesTest, EscapeIsCancelAndReturnIsOkForBothWindows) {
  Open();
  std::vector<std::string> fired;
  // Ok and Cancel are watched on both windows, and each log entry is labelled with the window that
  // fired it.
  for (CBaseDialogWindow* window : std::initializer_list<CBaseDialogWindow*>{rules.get(), rules->getCredits()})
    for (const CEGUI::String* name : {&EVENT_ON_OK, &EVENT_ON_CANCEL})
      window->subscribeEvent(*name, [&fired, name, window, this](const CEGUI::EventArgs&) {
        fired.push_back(std::string(window == rules.get() ? "rules " : "credits ") + name->c_str());
        return true;
      });
  rules->getCredits()->show();
  RunDeferred();
  // Escape on the credits cancels only the credits and leaves the rules current.
  Escape();
  RunDeferred();
  EXPECT_EQ(Current(), rules.get());
  rules->getCredits()->show();
  RunDeferred();
  Return();
  RunDeferred();
  EXPECT_EQ(Current(), rules.get());
  Escape();
  RunDeferred();
  EXPECT_EQ(Current(), nullptr);
  // The same rules window can be shown again after it has closed.
  rules->show();
  RunDeferred();
  Return();
  RunDeferred();
  EXPECT_EQ(Current(), nullptr);
  // Each window answers a key with its own event, and none of them reaches the other window.
  EXPECT_EQ(fired, (std::vector<std::string>{"credits " + std::string(EVENT_ON_CANCEL.c_str()),
                                             "credits " + std::string(EVENT_ON_OK.c_str()),
                                             "rules " + std::string(EVENT_ON_CANCEL.c_str()),
                                             "rules " + std::string(EVENT_ON_OK.c_str())}));
}

TEST_F(MenuDialogTest, DefaultMouseCursorLeavesTheContextWithoutACursorImage) {
  CEGUI::MouseCursor& cursor = CEGUI::System::getSingleton().getDefaultGUIContext().getMouseCursor();
  // A default image is set first so the check below proves the call clears it.
  cursor.setDefaultImage("Glimmerlook/ListBoxBrush");
  ASSERT_NE(cursor.getDefaultImage(), nullptr);
  // The GUI library's cursor image is cleared whatever cursor is asked for.
  setDefaultMouseCursor(3, true);
  EXPECT_EQ(cursor.getDefaultImage(), nullptr);
  cursor.setDefaultImage("Glimmerlook/ListBoxBrush");
  // Choosing a cursor through the cursor manager clears it again too.
  CCursorManager::getInstance().setCursor(0, false);
  EXPECT_EQ(cursor.getDefaultImage(), nullptr);
  // getInstance returns the same object every time.
  EXPECT_EQ(&CCursorManager::getInstance(), &CCursorManager::getInstance());
}

}  // namespace
