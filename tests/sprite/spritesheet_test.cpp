/*
 * Checks parseSpriteSheet, which reads a frame count, texture name, frame rate, frame width and
 * height, then one left-top-right-bottom rectangle per frame, into SPRITE_SHEET_DATA. Malformed
 * text must fail with a fixed reason and leave the frame list empty. Numbers the game cannot draw
 * are replaced by defaults, and each replacement is reported in WARN lines that begin with the
 * sheet name passed in.
 */
#include <gtest/gtest.h>

#include "Sprites/spritevb.h"
#include "log_capture.h"

namespace {
// Passes the bytes with an explicit length, so an embedded nul byte reaches the parser instead of
// ending the text.
bool Parse(const std::string& text, SPRITE_SHEET_DATA& sheet, std::string& error) {
  return parseSpriteSheet(text.data(), text.size(), sheet, error);
}
}  // namespace

// Each of the first four fields has one non-blank character before it, either alone or glued on as
// in !2. Spaces, tabs, LF and CR LF all separate tokens. The rate 12.9 reads as 12, and words
// after the last rectangle are ignored.
TEST(SpriteSheetFile, SeparatorsMayBeAnyNonBlankCharacter) {
  const char* texts[] = {
      "# 2 # burst.dds # 12.9 # 64 32\n0 0 0.25 0.5\n0.25 0 0.5 0.5\n",
      "!2 ;burst.dds\t:12 |64 32 0 0 0.25 0.5 0.25 0 0.5 0.5",
      "a\r\n2\r\nb burst.dds c 12 d 64\r\n32\r\n0 0 0.25 0.5 0.25 0 0.5 0.5 trailing words",
  };
  for (const char* text : texts) {
    SPRITE_SHEET_DATA sheet;
    std::string error;
    ASSERT_TRUE(Parse(text, sheet, error)) << error << " in " << text;
    EXPECT_EQ(sheet.texture, "burst.dds");
    EXPECT_EQ(sheet.fps, 12);
    EXPECT_EQ(sheet.frameWidth, 64);
    EXPECT_EQ(sheet.frameHeight, 32);
    ASSERT_EQ(sheet.frames.size(), 2u);
    // Read as left, top, right, bottom; kept as left, right, top, bottom.
    EXPECT_FLOAT_EQ(sheet.frames[0].uLeft, 0.0f);
    EXPECT_FLOAT_EQ(sheet.frames[0].uRight, 0.25f);
    EXPECT_FLOAT_EQ(sheet.frames[0].vTop, 0.0f);
    EXPECT_FLOAT_EQ(sheet.frames[0].vBottom, 0.5f);
    EXPECT_FLOAT_EQ(sheet.frames[1].uLeft, 0.25f);
  }
}

// A count of 10^9 with three rectangles fails on the shortfall rather than allocating for a
// billion frames. A word or an over-large integer in the header ends it. A word or nul byte inside
// a rectangle cuts the rectangles short.
TEST(SpriteSheetFile, HostileTextGivesAReasonNeverAHugeAllocation) {
  struct Case {
    const char* what;
    std::string text;
    const char* error;  // null: a valid sheet
  } cases[] = {
      {"empty file", "", "incomplete header"},
      {"n = 0", "# 0 # t.dds # 10 # 8 8", "frame count below 1"},
      {"negative n", "# -3 # t.dds # 10 # 8 8 0 0 1 1", "frame count below 1"},
      {"n = 10^9 with three rectangles", "# 1000000000 # t.dds # 10 # 8 8 0 0 1 1 0 0 1 1 0 0 1 1",
       "fewer rectangles than frames"},
      {"missing tokens", "# 1 # t.dds # 10 #", "incomplete header"},
      {"text where numbers belong", "# x # t.dds # 10 # 8 8 0 0 1 1", "incomplete header"},
      {"text in a rectangle", "# 1 # t.dds # 10 # 8 8 0 zero 1 1", "fewer rectangles than frames"},
      {"huge number", "# 99999999999999999999 # t.dds # 10 # 8 8 0 0 1 1", "incomplete header"},
      {"nul byte", std::string("# 1 # t.dds # 10 # 8 8 0 0 1\0 1", 31), "fewer rectangles than frames"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SPRITE_SHEET_DATA sheet;
    std::string error;
    bool ok = Parse(c.text, sheet, error);
    if (c.error) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(error, c.error);
      EXPECT_TRUE(sheet.frames.empty());
    } else {
      EXPECT_TRUE(ok) << error;
    }
  }
}

// A number the game cannot draw takes a default, with a WARN line naming the sheet, the number
// and the default: a frame rate outside 1 to 1000 takes 10, a frame side outside 1 to 2048 the
// first frame's size on its picture, a texture coordinate off the picture the picture's edge.
TEST(SpriteSheetFile, NumbersTheGameCannotDrawTakeDefaultsWithAWarning) {
  // The first case sits on the limits (1000 fps, width 2048, height 1) and warns nothing. In the
  // last, three coordinates lie off the picture. Only 2147483647 in frame 1 gets its own warning,
  // and one summary line counts all three.
  struct Case {
    std::string text;
    int fps, width, height;
    SPRITE_FRAME first;
    std::vector<std::string> warnings;  // after "item.map: "
  } cases[] = {
      {"# 1 # t.dds # 1000 # 2048 1 0 0 1 1", 1000, 2048, 1, {0, 1, 0, 1}, {}},
      {"# 1 # t.dds # 0 # 8 8 0 0 1 1", 10, 8, 8, {0, 1, 0, 1}, {"frame rate [0] outside 1 to 1000, 10 taken"}},
      {"# 1 # t.dds # 0.5 # 8 8 0 0 1 1", 10, 8, 8, {0, 1, 0, 1}, {"frame rate [0.5] outside 1 to 1000, 10 taken"}},
      {"# 1 # t.dds # 2147483647 # 8 8 0 0 1 1", 10, 8, 8, {0, 1, 0, 1},
       {"frame rate [2147483647] outside 1 to 1000, 10 taken"}},
      {"# 1 # t.dds # 10 # 2147483647 0 0 0 0.5 1", 10, SPRITE_SIZE_FROM_PICTURE, SPRITE_SIZE_FROM_PICTURE,
       {0, 0.5f, 0, 1},
       {"frame width [2147483647] outside 1 to 2048, the first frame's size on its picture taken",
        "frame height [0] outside 1 to 2048, the first frame's size on its picture taken"}},
      {"# 1 # t.dds # 10 # -8 8 0 0 1 1", 10, SPRITE_SIZE_FROM_PICTURE, 8, {0, 1, 0, 1},
       {"frame width [-8] outside 1 to 2048, the first frame's size on its picture taken"}},
      {"# 2 # t.dds # 10 # 8 8 2147483647 0 1 1 0 -3 1 1e30", 10, 8, 8, {0, 1, 0, 1},
       {"texture coordinate of frame 1 [2147483647] outside 0 to 1, 0 taken",
        "3 texture coordinates in all outside 0 to 1, each the picture's edge"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    testsupport::LogCapture log;
    SPRITE_SHEET_DATA sheet;
    std::string error;
    ASSERT_TRUE(parseSpriteSheet(c.text.data(), c.text.size(), sheet, error, "item.map")) << error;
    EXPECT_EQ(sheet.fps, c.fps);
    EXPECT_EQ(sheet.frameWidth, c.width);
    EXPECT_EQ(sheet.frameHeight, c.height);
    ASSERT_FALSE(sheet.frames.empty());
    EXPECT_FLOAT_EQ(sheet.frames[0].uLeft, c.first.uLeft);
    EXPECT_FLOAT_EQ(sheet.frames[0].uRight, c.first.uRight);
    EXPECT_FLOAT_EQ(sheet.frames[0].vTop, c.first.vTop);
    EXPECT_FLOAT_EQ(sheet.frames[0].vBottom, c.first.vBottom);
    for (const SPRITE_FRAME& f : sheet.frames)
      for (float v : {f.uLeft, f.uRight, f.vTop, f.vBottom}) EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << v;
    for (const std::string& warning : c.warnings)
      EXPECT_EQ(log.Count(Quenlor::LOG_WARN, "item.map: " + warning), 1) << log.Text();
    // The log must hold exactly the listed lines, so a value in range never warns.
    EXPECT_EQ(log.Records().size(), c.warnings.size()) << log.Text();
  }
}
