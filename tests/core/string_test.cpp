/*
 * Table-driven checks of the string helpers: trimming, splitting a path into directory and
 * extension, hex and decimal parsing with saturation, appending bytes as hex, and whole-text
 * number parsing for the command line.
 */
#include <gtest/gtest.h>

#include "quenlor_string.h"

using namespace Quenlor;

// Trim removes only spaces, tabs and carriage returns from the chosen ends. A newline is kept and
// stops the trim, so "\n a \n" comes back unchanged.
TEST(String, Trim) {
  struct Case {
    const char* in;
    bool left, right;
    const char* out;
  } cases[] = {
      {"  a b \t\r", true, true, "a b"},
      {"\n a \n", true, true, "\n a \n"},
      {" \t\r ", true, true, ""},
      {" \t\r ", false, true, ""},
      {" \t\r ", true, false, ""},
      {"  a  ", true, false, "a  "},
      {"  a  ", false, true, "  a"},
      {"  a  ", false, false, "  a  "},
      {"", true, true, ""},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    Trim(text, c.left, c.right);
    EXPECT_EQ(text, c.out) << "input [" << c.in << "] left " << c.left << " right " << c.right;
  }
}

// The directory keeps its trailing separator, either '\\' or '/'. The extension runs from the last
// dot and includes it, and a dot inside the directory part gives no extension.
TEST(String, FileExtAndDir) {
  struct Case {
    const char* path;
    const char* dir;
    const char* ext;
  } cases[] = {
      {"levels\\level01.xml", "levels\\", ".xml"},
      {"levels/level01.xml", "levels/", ".xml"},
      {"C:\\x\\y.txt", "C:\\x\\", ".txt"},
      {"readme", "", ""},
      {"a.b\\file", "a.b\\", ""},
      {"archive.tar.gz", "", ".gz"},
  };
  for (const Case& c : cases) {
    // Both outputs start as "junk", so an empty expected result shows the helper overwrote them.
    std::string dir = "junk", ext = "junk";
    GetFileDir(dir, c.path);
    GetFileExt(ext, c.path);
    EXPECT_EQ(dir, c.dir) << c.path;
    EXPECT_EQ(ext, c.ext) << c.path;
  }
}

TEST(String, Numbers) {
  unsigned colour = 0;
  EXPECT_EQ(HexStringToUInt(&colour, "FF00FF00"), 0xFF00FF00u);
  EXPECT_EQ(colour, 0xFF00FF00u);
  unsigned kept = 7;
  // Text that is not hex leaves the target at its old value.
  HexStringToUInt(&kept, "zz");
  EXPECT_EQ(kept, 7u);

  int value = 0;
  // Reads the leading digits and stops at the first other character; "abc" gives 0.
  EXPECT_EQ(StringToInt(&value, "12abc"), 12);
  EXPECT_EQ(value, 12);
  EXPECT_EQ(StringToInt(&value, "abc"), 0);

  // Saturated at the int limits; "4294967336" once wrapped to 40.
  const struct {
    const char* text;
    int expected;
  } limits[] = {{"2147483647", 2147483647},        {"2147483648", 2147483647},
                {"-2147483648", -2147483647 - 1},  {"-2147483649", -2147483647 - 1},
                {"4294967336", 2147483647},        {"99999999999999999999999", 2147483647},
                {"-99999999999999999999999x", -2147483647 - 1}, {"  +17 apples", 17}};
  // Out-of-range values clamp to the int limits, and leading spaces and '+' are accepted.
  for (const auto& c : limits) {
    EXPECT_EQ(StringToInt(&value, c.text), c.expected) << c.text;
    EXPECT_EQ(value, c.expected) << c.text;
  }

  std::string hex = "x";
  unsigned char ten = 10, big = 0xF0;
  ByteToHex(hex, &ten);
  ByteToHex(hex, &big);
  // Each call appends two lowercase hex digits: 10 gives "0a" and 0xF0 gives "f0".
  EXPECT_EQ(hex, "x0af0");
}

// Command-line numbers take the whole text or nothing.
TEST(String, WholeNumbersOnly) {
  const struct {
    const char* text;
    bool ok;
    long value;
  } cases[] = {{"50", true, 50},   {"-3", true, -3},  {"0", true, 0},
               {"", false, 0},     {"12x", false, 0}, {"x", false, 0},
               {" 7 ", false, 0},  {"99999999999999999999", false, 0}};
  // Surrounding spaces, trailing text, empty text and overflow all fail; the value is checked only
  // on success.
  for (const auto& c : cases) {
    long value = 0;
    EXPECT_EQ(ParseWholeLong(c.text, value), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}
