#include <gtest/gtest.h>

#include "Sprites/spritevb.h"

namespace {
bool Parse(const std::string& text, SPRITE_SHEET_DATA& sheet, std::string& error) {
  return parseSpriteSheet(text.data(), text.size(), sheet, error);
}
}  // namespace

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
      {"fps 0", "# 1 # t.dds # 0 # 8 8 0 0 1 1", "frame rate below 1"},
      {"fps 0.5", "# 1 # t.dds # 0.5 # 8 8 0 0 1 1", "frame rate below 1"},
      {"negative size", "# 1 # t.dds # 10 # -8 8 0 0 1 1", "negative frame size"},
      {"missing tokens", "# 1 # t.dds # 10 #", "incomplete header"},
      {"text where numbers belong", "# x # t.dds # 10 # 8 8 0 0 1 1", "incomplete header"},
      {"text in a rectangle", "# 1 # t.dds # 10 # 8 8 0 zero 1 1", "fewer rectangles than frames"},
      {"huge number", "# 99999999999999999999 # t.dds # 10 # 8 8 0 0 1 1", "incomplete header"},
      {"zero size is drawable", "# 1 # t.dds # 10 # 0 0 0 0 1 1", nullptr},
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
