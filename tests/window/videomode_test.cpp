/*
 * Tests the D3D9 render system's adapter and video mode lists over a fake graphics back end. A
 * test sets modes on the fake adapters through FakeEngine, then reads the render system's lists
 * back through Count and item. They check that modes merge to one entry per size and format,
 * keeping the highest refresh rate. They check that only 640 x 480, 800 x 600 and 1024 x 768
 * remain, and how FindVideoMode matches a colour depth. They also check how depth and description
 * follow from the pixel format, and which exceptions a bad index or a null pointer raises.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_engine.h"
#include "log_capture.h"
#include "quenlor_d3d9driver.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_d3d9videomode.h"
#include "quenlor_exception.h"

using namespace Quenlor;
using plat::DisplayMode;
using testsupport::FakeEngine;

namespace {

// Builds a display mode; fields not set here keep DisplayMode's defaults.
DisplayMode Mode(unsigned width, unsigned height, unsigned refresh, plat::PixelFormat format) {
  DisplayMode mode;
  mode.width = width;
  mode.height = height;
  mode.refreshRate = refresh;
  mode.format = format;
  return mode;
}

// A render system whose adapter 0 lists `modes` before the standard ones.
class ModeList : public ::testing::Test {
 protected:
  // Replaces adapter 0's mode list and its desktop refresh rate on the fake back end; the tests
  // call it before List().
  void UseModes(const std::vector<DisplayMode>& modes, unsigned desktopRefresh = 60) {
    engine.graphics().GetAdapter(0).modes = modes;
    engine.graphics().GetAdapter(0).desktop.refreshRate = desktopRefresh;
  }
  CD3D9VideoModeList& List() { return *engine.renderSystem().GetDriverList()->Item(0)->GetVideoModeList(); }
  // Collects every entry with this size and format in list order; more than one would mean
  // duplicates survived the merge.
  std::vector<CD3D9VideoMode*> Matching(unsigned width, unsigned height, plat::PixelFormat format) {
    std::vector<CD3D9VideoMode*> found;
    for (unsigned i = 0; i < List().Count(); ++i) {
      CD3D9VideoMode* mode = List().item(i);
      if (mode->GetWidth() == width && mode->GetHeight() == height && mode->GetFormat() == format)
        found.push_back(mode);
    }
    return found;
  }

  FakeEngine engine;
};

}  // namespace

TEST_F(ModeList, OneEntryPerSizeAndFormatAtTheHighestRefreshRate) {
  UseModes({Mode(800, 600, 60, plat::FMT_X8R8G8B8), Mode(800, 600, 85, plat::FMT_X8R8G8B8),
            Mode(800, 600, 75, plat::FMT_X8R8G8B8)});
  std::vector<CD3D9VideoMode*> modes = Matching(800, 600, plat::FMT_X8R8G8B8);
  ASSERT_EQ(modes.size(), 1u);
  EXPECT_EQ(modes[0]->GetRefreshRate(), 85u);
  // The display's order comes first: the merged entry keeps the first place.
  EXPECT_EQ(List().item(0), modes[0]);
}

TEST_F(ModeList, OnlyTheThreeSizesAppear) {
  UseModes({Mode(1280, 1024, 60, plat::FMT_X8R8G8B8), Mode(1024, 600, 60, plat::FMT_X8R8G8B8),
            Mode(640, 480, 75, plat::FMT_A8R8G8B8), Mode(0, 0, 0, plat::FMT_UNKNOWN)});
  // The standard list gives 3 sizes x 2 formats; the display adds 640 x 480 in A8R8G8B8.
  ASSERT_EQ(List().Count(), 7u);
  // Besides the count, no entry may have a size outside the three.
  for (unsigned i = 0; i < List().Count(); ++i) {
    CD3D9VideoMode* mode = List().item(i);
    bool usable = (mode->GetWidth() == 640 && mode->GetHeight() == 480) ||
                  (mode->GetWidth() == 800 && mode->GetHeight() == 600) ||
                  (mode->GetWidth() == 1024 && mode->GetHeight() == 768);
    EXPECT_TRUE(usable) << mode->GetDescription();
  }
  // The display's own 640 x 480 A8R8G8B8 entry comes before every standard one.
  EXPECT_EQ(List().item(0)->GetFormat(), plat::FMT_A8R8G8B8);
}

TEST_F(ModeList, FindVideoMode) {
  struct Case {
    const char* what;
    std::vector<DisplayMode> display;
    unsigned width, height, depth;
    bool found;
  };
  // R8G8B8 counts as 32-bit, as ColourDepthAndDescription shows, so a request for 24 bits matches
  // nothing. The standard 800 x 600 x 32 entry exists whatever the display lists.
  const std::vector<Case> cases = {
      {"16 bits finds a 16-bit format", {Mode(800, 600, 60, plat::FMT_X1R5G5B5)}, 800, 600, 16, true},
      {"24 bits never", {Mode(800, 600, 60, plat::FMT_R8G8B8)}, 800, 600, 24, false},
      {"a display with only 1024 x 768 still has 800 x 600 x 32", {Mode(1024, 768, 60, plat::FMT_X8R8G8B8)},
       800, 600, 32, true},
      {"a display with one 0 x 0 mode still has 800 x 600 x 32", {Mode(0, 0, 0, plat::FMT_UNKNOWN)}, 800, 600, 32,
       true},
      {"sizes outside the three never", {Mode(1280, 1024, 60, plat::FMT_X8R8G8B8)}, 1280, 1024, 32, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new engine for each case, so one case's modes never reach the next.
    FakeEngine fresh;
    fresh.graphics().GetAdapter(0).modes = c.display;
    // The value 12345 shows that a miss writes -1 rather than leaving the index untouched.
    int index = 12345;
    EXPECT_EQ(fresh.renderSystem().FindVideoMode(index, c.width, c.height, c.depth), c.found);
    if (!c.found) {
      EXPECT_EQ(index, -1);
      continue;
    }
    CD3D9VideoMode* mode =
        fresh.renderSystem().GetDriverList()->Item(0)->GetVideoModeList()->item(static_cast<unsigned>(index));
    EXPECT_EQ(mode->GetWidth(), c.width);
    EXPECT_EQ(mode->GetHeight(), c.height);
    EXPECT_EQ(mode->GetColourDepth(), c.depth);
    // Either 16-bit format is accepted, since both the display's X1R5G5B5 and a standard entry
    // could match.
    if (c.depth == 16) {
      EXPECT_TRUE(mode->GetFormat() == plat::FMT_R5G6B5 || mode->GetFormat() == plat::FMT_X1R5G5B5);
    }
  }
}

TEST(VideoMode, ColourDepthAndDescription) {
  struct Case {
    plat::PixelFormat format;
    unsigned depth;
  };
  const std::vector<Case> cases = {
      {plat::FMT_R8G8B8, 32},   {plat::FMT_A8R8G8B8, 32}, {plat::FMT_X8R8G8B8, 32}, {plat::FMT_R5G6B5, 16},
      {plat::FMT_X1R5G5B5, 16}, {plat::FMT_A4R4G4B4, 16}, {plat::FMT_UNKNOWN, 16},
  };
  for (const Case& c : cases) {
    CD3D9VideoMode mode(Mode(800, 600, 60, c.format));
    EXPECT_EQ(mode.GetColourDepth(), c.depth) << plat::FormatName(c.format);
    EXPECT_EQ(mode.GetDescription(), "800 x 600 @ " + std::to_string(c.depth) + "-bit colour");
  }
}

TEST_F(ModeList, IndexPastTheEndThrows) {
  unsigned count = List().Count();
  try {
    // An index equal to Count already throws, so valid indices run from 0 to Count - 1.
    List().item(count);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetCode(), 0u);
    EXPECT_EQ(e.GetDetails(), "Invalid videomode index");
    EXPECT_EQ(e.GetFunction(), "CD3D9VideoModeList::item");
  }
}

TEST(DriverList, NullArgumentsThrowCodeFour) {
  try {
    // Null pointers raise code 4, where a bad index raised code 0.
    CD3D9DriverList list(nullptr);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetCode(), 4u);
    EXPECT_EQ(e.GetDetails(), "Direct3D9 interface pointer is NULL");
    EXPECT_EQ(e.GetFunction(), "CD3D9DriverList::CD3D9DriverList");
  }
  try {
    CD3D9VideoModeList list(nullptr);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetCode(), 4u);
    EXPECT_EQ(e.GetDetails(), "pDriver parameter is NULL");
    EXPECT_EQ(e.GetFunction(), "CD3D9VideoModeList::CD3D9VideoModeList");
  }
}

TEST(DriverList, OneRecordPerAdapterInOrder) {
  FakeEngine engine;
  plat::fake::FakeAdapter first, second;
  // Leading and trailing blanks, tabs and carriage returns are trimmed from the description.
  first.identifier.description = " \tFirst adapter\r\n\r ";
  second.identifier.description = "Second";
  second.desktop = Mode(1280, 1024, 75, plat::FMT_R5G6B5);
  engine.graphics().SetAdapters({first, second});
  testsupport::LogCapture log;

  CD3D9DriverList* list = engine.renderSystem().GetDriverList();
  ASSERT_EQ(list->Count(), 2u);
  EXPECT_EQ(list->Item(0)->GetAdapterNumber(), 0u);
  EXPECT_EQ(list->Item(1)->GetAdapterNumber(), 1u);
  // Line feeds are not trimmed: only blanks, tabs and carriage returns.
  EXPECT_EQ(list->Item(0)->DriverDescription(), "First adapter\r\n");
  EXPECT_EQ(list->Item(1)->DriverDescription(), "Second");
  EXPECT_EQ(list->Item(1)->GetDesktopMode().width, 1280u);
  EXPECT_EQ(list->Item(1)->GetDesktopMode().format, plat::FMT_R5G6B5);
  // No device exists until one is created.
  EXPECT_EQ(list->Item(0)->GetD3DDevice(), nullptr);
  // A second call returns the same list rather than building a new one.
  EXPECT_EQ(engine.renderSystem().GetDriverList(), list);

  // Captured from building the list: exactly two records, the start and the end of detection.
  ASSERT_EQ(log.Records().size(), 2u);
  EXPECT_EQ(log.Count(LOG_INFO, "D3D9: Driver Detection Starts"), 1);
  EXPECT_EQ(log.Count(LOG_INFO, "D3D9: Driver Detection Ends"), 1);
}
