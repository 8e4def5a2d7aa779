// Where the program may open its window and show a message box: SDL's video drivers that show
// nothing are refused unless asked for by name, and the player is told why.
#include <gtest/gtest.h>

#include <string>

#include "platform/message_box.h"
#include "platform/video_driver.h"
#include "scoped_env.h"

namespace {

TEST(VideoDriver, OnlyDriversThatShowAWindowOrThatWereAskedForByName) {
  struct Case {
    const char* driver;
    const char* requested;  // SDL_VIDEODRIVER
    bool usable;
  } cases[] = {
      {"x11", nullptr, true},           {"wayland", nullptr, true},         {"KMSDRM", "", true},
      {"offscreen", nullptr, false},    {"offscreen", "", false},           {"dummy", "x11", false},
      {"evdev", nullptr, false},        {"", nullptr, false},               {"offscreen", "offscreen", true},
      {"offscreen", "OffScreen", true}, {"offscreen", "x11,offscreen", true}, {"dummy", "offscreen,", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.driver) + " / " + (c.requested ? c.requested : "(unset)"));
    EXPECT_EQ(plat::VideoDriverUsable(c.driver, c.requested), c.usable);
  }
}

TEST(VideoDriver, TheReasonNamesWhatIsMissing) {
  EXPECT_EQ(plat::NoDisplayReason("offscreen", nullptr, ""),
            "No display to show the game on: neither DISPLAY nor WAYLAND_DISPLAY is set; SDL offers only its "
            "\"offscreen\" video driver, which shows nothing. SDL_VIDEODRIVER=offscreen runs the game without a "
            "display.");
  EXPECT_EQ(plat::NoDisplayReason("", ":99", "wayland-1"),
            "No display to show the game on: the display \":99\" (DISPLAY) and \"wayland-1\" (WAYLAND_DISPLAY) could "
            "not be opened. SDL_VIDEODRIVER=offscreen runs the game without a display.");
}

// Before SDL's video runs: a box would wait for ever where nobody can see it.
TEST(SystemMessageBox, IsShownOnlyWhereADisplayExists) {
  struct Case {
    const char* driver;
    const char* x11;
    const char* wayland;
    bool shown;
  } cases[] = {
      {nullptr, nullptr, nullptr, false},   {nullptr, ":0", nullptr, true},       {nullptr, nullptr, "wayland-0", true},
      {"offscreen", ":0", nullptr, false},  {"dummy,offscreen", ":0", nullptr, false}, {"x11", ":0", nullptr, true},
      {"x11,offscreen", ":0", nullptr, true}, {"x11", nullptr, nullptr, false},   {nullptr, "", "", false},
  };
  for (const Case& c : cases) {
    testsupport::ScopedEnv env;
    const std::pair<const char*, const char*> settings[] = {
        {"SDL_VIDEODRIVER", c.driver}, {"DISPLAY", c.x11}, {"WAYLAND_DISPLAY", c.wayland}};
    for (const auto& [name, value] : settings) {
      if (value) {
        env.set(name, value);
      } else {
        env.unset(name);
      }
    }
    SCOPED_TRACE(std::string(c.driver ? c.driver : "-") + " " + (c.x11 ? c.x11 : "-") + " " +
                 (c.wayland ? c.wayland : "-"));
    EXPECT_EQ(plat::MessageBoxesShown(), c.shown);
  }
}

// A box's text is broken at spaces (an X11 box would run off the screen), never inside a word.
TEST(SystemMessageBox, LongLinesAreBrokenAtSpaces) {
  struct Case {
    const char* text;
    const char* wrapped;
  } cases[] = {
      {"short enough", "short enough"},
      {"one two three four", "one two\nthree four"},
      {"a /very/long/path/without/spaces b", "a\n/very/long/path/without/spaces\nb"},
      {"kept\nbreaks here", "kept\nbreaks here"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::WrapMessageText(c.text, 12), c.wrapped) << c.text;
}

}  // namespace
