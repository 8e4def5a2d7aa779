// Quit and start again in the same process, on the same home and data: the player, the options
// and the level reached are what the first run left, as a player sees them.
#include <tinyxml.h>

#include "playthrough.h"
#include "quenlor_d3d9renderwindow.h"
#include "temp_dir.h"

namespace e2e {
namespace {

class Restart : public Playthrough {
 protected:
  // The next start gets a route of its own.
  void NewRoute() {
    program->engine->root().RemoveFrameHandler(route.get());
    route = std::make_unique<e2e::Route>(*program->engine);
    program->engine->root().AddFrameHandler(route.get());
  }

  // A press on the point, the pointer moved in a few steps, the release: one drag.
  void Drag(int x, int y, int toX, int toY) {
    plat::WindowEvent event;
    auto post = [&](plat::WindowEventType type, int px, int py) {
      event.type = type;
      event.x = static_cast<uint16_t>(px);
      event.y = static_cast<uint16_t>(py);
      program->engine->Post(event);
    };
    post(plat::WindowEventType::MouseMove, x, y);
    post(plat::WindowEventType::LeftButtonDown, x, y);
    for (int step = 1; step <= 4; ++step)
      post(plat::WindowEventType::MouseMove, x + (toX - x) * step / 4, y + (toY - y) * step / 4);
    post(plat::WindowEventType::LeftButtonUp, toX, toY);
  }

  // Whether a name box was on screen in any frame of the run: the profile dialog.
  struct NameBoxWatch : Quenlor::CFrameHandler {
    bool FrameEnded(const Quenlor::CFrameEvent&) override {
      seen = seen || e2e::Route::findEditbox();
      return true;
    }
    bool seen = false;
  };
  // A run with the watch on.
  int RunWatched(NameBoxWatch& watch) {
    program->engine->root().AddFrameHandler(&watch);
    const int result = Run();
    program->engine->root().RemoveFrameHandler(&watch);
    return result;
  }

  // The music slider's thumb dragged to the right, the fullscreen box cleared, OK.
  void ChangeOptions() {
    OpenOptions();
    route->when("drag the music slider", [&] { return OptionsShown(); }, [&] {
      int x = 0, y = 0;
      e2e::Route::centre(Options()->getMusicSlider()->getThumb(), x, y);
      Drag(x, y, x + 60, y);
    });
    route->when("fullscreen off",
                [&] { return static_cast<int>(Options()->getMusicSlider()->getCurrentValue()) != startMusic; },
                [&] { route->clickWindow(Options()->getFullscreenBox()); });
    route->when("ok", [&] { return !Options()->getFullscreenBox()->isSelected(); }, [&] {
      chosenMusic = static_cast<int>(Options()->getMusicSlider()->getCurrentValue());
      route->clickWindow(e2e::Route::findImage("MenuTexts/dm_Ok_normal"));
    });
    route->add("options closed", [&] { return Settled(GS_MENU) && !OptionsShown(); });
  }

  // The settings element of "profiles.xml" as the file holds it.
  struct StoredSettings {
    bool found = false;
    int music = -1, fullscreen = -1;
  };
  StoredSettings ReadStoredSettings() const {
    StoredSettings stored;
    TiXmlDocument document;
    const std::string text = testsupport::ReadFile(program->UserFolder() + "/profiles.xml");
    document.Parse(text.c_str());
    const TiXmlElement* root = document.FirstChildElement("root");
    const TiXmlElement* settings = root ? root->FirstChildElement("settings") : nullptr;
    if (!settings) return stored;
    stored.found = settings->QueryIntAttribute("music", &stored.music) == TIXML_SUCCESS &&
                   settings->QueryIntAttribute("fullscreen", &stored.fullscreen) == TIXML_SUCCESS;
    return stored;
  }

  // What the program's window and store hold once it runs: read from a step.
  struct Seen {
    bool fullscreen = true, windowed = false;
    int music = -1;
    float musicVolume = -1.0f;
    int sliderMusic = -1;
    bool boxSelected = true;
  };

  const int startMusic = SETTINGS().music;
  int chosenMusic = -1;
};

// First start with a typed name, the options changed, quit; the next start asks for no
// profile, shows the player and has the options as they were left.
TEST_F(Restart, PlayerAndOptionsOutliveAQuit) {
  FirstStart();
  ChangeOptions();
  QuitFromMenu();
  ASSERT_EQ(Run(), 0) << program->Log();
  ASSERT_EQ(route->failure(), "") << Describe(route->states()) << "\n" << route->timings();
  ASSERT_NE(chosenMusic, startMusic);
  const StoredSettings stored = ReadStoredSettings();
  ASSERT_TRUE(stored.found) << testsupport::ReadFile(program->UserFolder() + "/profiles.xml");
  EXPECT_EQ(stored.music, chosenMusic);
  EXPECT_EQ(stored.fullscreen, 0);
  EXPECT_EQ(DemoProgram::ErrorLines(program->Log()), Lines{});

  NewRoute();
  Seen seen;
  route->add("menu with the player",
             [&] { return Settled(GS_MENU) && e2e::Route::findText(Quenlor::ToGuiString(kPlayer)); }, 2000);
  route->when("the window and the store", [] { return true; }, [&] {
    seen.fullscreen = route->app()->isFullscreen();
    seen.windowed = Quenlor::CRoot::Instance().GetRenderWindow()->GetPresentParameters().windowed;
    seen.music = CSettingsManager::getSingleton()->getSettings().music;
    seen.musicVolume = CGameServices::getSingleton().musicVolume;
  });
  // The options dialog shows them too; Esc closes it as Cancel does.
  OpenOptions();
  route->when("options as stored", [&] { return OptionsShown(); }, [&] {
    seen.sliderMusic = static_cast<int>(Options()->getMusicSlider()->getCurrentValue());
    seen.boxSelected = Options()->getFullscreenBox()->isSelected();
    route->key(VK_ESCAPE, SCAN_ESCAPE);
  });
  route->add("options closed", [&] { return Settled(GS_MENU) && !OptionsShown(); });
  QuitFromMenu();
  NameBoxWatch watch;
  ASSERT_EQ(RunWatched(watch), 0) << program->Log();
  EXPECT_EQ(route->failure(), "") << Describe(route->states()) << "\n" << route->timings();
  EXPECT_FALSE(watch.seen);
  EXPECT_TRUE(InOrder(route->states(), {GS_PRESPLASH, GS_LOADING, GS_MENU})) << Describe(route->states());
  EXPECT_FALSE(seen.fullscreen);
  EXPECT_TRUE(seen.windowed);
  EXPECT_EQ(seen.music, chosenMusic);
  EXPECT_FLOAT_EQ(seen.musicVolume, static_cast<float>(chosenMusic) / 50.0f);
  EXPECT_EQ(seen.sliderMusic, chosenMusic);
  EXPECT_FALSE(seen.boxSelected);
  EXPECT_EQ(ReadStoredSettings().music, chosenMusic);
  EXPECT_EQ(DemoProgram::ErrorLines(program->Log()), Lines{});
}

// A player who has won levels 0 and 1: Play, Continue leads to the map at level 2, in the first
// start and again in the next one.
TEST_F(Restart, ContinueLeadsToTheLevelReachedAfterARestart) {
  std::filesystem::create_directories(program->UserFolder());
  {
    // Written by the store itself, which asks for the desktop as the program would answer.
    CGameServices::getSingleton().setDesktopSizeQuery([](int& width, int& height) {
      width = 1024;
      height = 768;
    });
    CSettingsManager store;
    store.loadSettings();
    CProfile* profile = store.getProfileList()->addProfile(kPlayer.c_str());
    profile->setLevel(1);
    profile->setScore(2500);
    store.getProfileList()->setCurrentProfile(profile);
    store.saveSettings();
  }
  int levels[2] = {-1, -1};
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    if (run > 0) NewRoute();
    route->add("menu with the player",
               [&] { return Settled(GS_MENU) && e2e::Route::findText(Quenlor::ToGuiString(kPlayer)); }, 2000);
    route->when("play", [&] { return e2e::Route::findImage("MenuTexts/mm_PlayGame_normal") != nullptr; },
                [&] { route->clickWindow(e2e::Route::findImage("MenuTexts/mm_PlayGame_normal")); });
    route->when("continue",
                [&] {
                  CEGUI::Window* button = e2e::Route::findImage("MenuTexts/mm_ContinueGame_normal");
                  return button && !button->isEffectiveDisabled();
                },
                [&] { route->clickWindow(e2e::Route::findImage("MenuTexts/mm_ContinueGame_normal")); });
    route->when("map", [&] { return Settled(GS_MAP); }, [&, run] {
      levels[run] = Game().getCurrentLevel();
      route->close();
    });
    NameBoxWatch watch;
    ASSERT_EQ(RunWatched(watch), 0) << program->Log();
    EXPECT_EQ(route->failure(), "") << Describe(route->states()) << "\n" << route->timings();
    EXPECT_FALSE(watch.seen);
    EXPECT_TRUE(InOrder(route->states(), {GS_PRESPLASH, GS_LOADING, GS_MENU, GS_MAP})) << Describe(route->states());
    EXPECT_EQ(levels[run], 2);
    EXPECT_EQ(DemoProgram::ErrorLines(program->Log()), Lines{});
  }
  CProfile* player = StoredPlayer();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(std::string(player->getName()), kPlayer);
  EXPECT_EQ(player->getLevel(), 1);
  EXPECT_EQ(player->getScore(), 2500);
}

}  // namespace
}  // namespace e2e
