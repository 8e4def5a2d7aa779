// The text table "locale.xml", the XML path selection under it, and code page 1251.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <memory>

#include "Services/kxmlwrapper.h"
#include "Services/xmllocale.h"
#include "log_capture.h"
#include "platform/cp1251.h"
#include "quenlor_exception.h"

namespace {

const char kLocale[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<root>\n"
    "  <item id=\"10\" value=\"Play\" />\n"
    "  <item id=\"11\" value=\"first\" />\n"
    "  <item id=\"11\" value=\"second\" />\n"
    "  <item value=\"no id\" />\n"
    "  <item id=\"abc\" value=\"not a number\" />\n"
    "  <item id=\"12\" />\n"
    "  <item id=\"60\" value=\"\xD2\xE0\xEB\xE2\xE5\xF0\xE8 \x98\xFF &amp; &lt;\" />\n"
    "  <other id=\"13\" value=\"not an item\" />\n"
    "  <group><item id=\"14\" value=\"nested\" /></group>\n"
    "  <!-- a comment -->\n"
    "</root>\n";

// Throws with the table's text, or answers the table.
std::unique_ptr<CXMLLocale> parseLocale(const std::string& text) {
  return std::make_unique<CXMLLocale>(text.c_str());
}

}  // namespace

TEST(Locale, ItemsAsTheFileGivesThem) {
  CXMLLocale locale(kLocale);
  struct Case {
    int32_t id;
    const char* text;  // null: no text
  };
  const Case cases[] = {
      {10, "Play"},
      {11, "second"},  // the later item of an id wins
      {0, "not a number"},
      {12, ""},  // an id without a value stores an empty text
      {60, "\xD2\xE0\xEB\xE2\xE5\xF0\xE8 \x98\xFF & <"},  // bytes above 127 as they stand
      {13, nullptr},
      {14, nullptr},
      {99, nullptr},
  };
  for (const Case& c : cases) {
    const char* text = locale.getString(c.id);
    if (c.text) {
      ASSERT_NE(text, nullptr) << c.id;
      EXPECT_STREQ(text, c.text) << c.id;
    } else {
      EXPECT_EQ(text, nullptr) << c.id;
    }
  }
}

// An id no text of the game has is left out with a WARN line; the other items stay.
TEST(Locale, IdsOutsideTheTextNumbersAreLeftOutWithAWarning) {
  testsupport::LogCapture log;
  CXMLLocale locale(
      "<root><item id=\"2147483647\" value=\"huge\"/><item id=\"-1\" value=\"negative\"/>"
      "<item id=\"99999999999\" value=\"beyond\"/><item id=\"99999\" value=\"last\"/>"
      "<item id=\"10\" value=\"Play\"/></root>");
  EXPECT_STREQ(locale.getString(10), "Play");
  EXPECT_STREQ(locale.getString(99999), "last");
  EXPECT_EQ(locale.getString(2147483647), nullptr);
  EXPECT_EQ(locale.getString(-1), nullptr);
  for (const char* id : {"2147483647", "-1", "99999999999"})
    EXPECT_EQ(log.Count(Quenlor::LOG_WARN, std::string("locale.xml: text id [") + id +
                                               "] outside 0 to 99999, no text taken"),
              1)
        << log.Text();
  EXPECT_EQ(log.Records().size(), 3u) << log.Text();
}

TEST(Locale, BrokenFilesThrowIncorrectLocaleFile) {
  const char* broken[] = {"", "not xml", "<other><item id=\"1\" value=\"x\" /></other>",
                          "<root><item id=\"1\" value=\"x\" />", "<!-- only a comment -->"};
  for (const char* text : broken) {
    try {
      CXMLLocale locale(text);
      ADD_FAILURE() << "no exception for: " << text;
    } catch (const Quenlor::Exception& e) {
      EXPECT_EQ(e.GetCode(), 0u);
      EXPECT_EQ(e.GetDetails(), "Incorrect locale file");
    }
  }
  EXPECT_NO_THROW(CXMLLocale("<root />"));
}

TEST(Locale, EveryPrefixLoadsOrThrowsIncorrectLocaleFile) {
  const std::string text = kLocale;
  for (size_t length = 0; length <= text.size(); ++length) {
    try {
      parseLocale(text.substr(0, length));
    } catch (const Quenlor::Exception& e) {
      ASSERT_EQ(e.GetDetails(), "Incorrect locale file") << length;
    }
  }
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<root>";
  EXPECT_THROW(parseLocale(deep), Quenlor::Exception);
}

TEST(Locale, GetTextAnswersEmptyAndLogsWhatIsMissing) {
  CXMLLocale::setSingleton(nullptr);
  size_t before = testsupport::LogSize();
  EXPECT_STREQ(CXMLLocale::getText(10), "");
  EXPECT_TRUE(testsupport::LogHasSince(before, "No locale table for text [10]"));

  CXMLLocale locale(kLocale);
  CXMLLocale::setSingleton(&locale);
  EXPECT_EQ(CXMLLocale::getSingleton(), &locale);
  EXPECT_STREQ(CXMLLocale::getText(10), "Play");
  // A text shown every frame is asked for every frame: each missing id is told once.
  testsupport::LogCapture log;
  for (int frame = 0; frame < 100; ++frame) {
    EXPECT_STREQ(CXMLLocale::getText(98), "");
    EXPECT_STREQ(CXMLLocale::getText(97), "");
  }
  for (const char* line : {"Text [98] is not in locale.xml; it shows empty", "Text [97] is not in locale.xml; it shows empty"})
    EXPECT_EQ(log.Count(Quenlor::LOG_WARN, line), 1) << log.Text();
  EXPECT_EQ(log.Records().size(), 2u) << log.Text();
  EXPECT_EQ(locale.getString(98), nullptr);  // getString keeps answering null
  CXMLLocale::setSingleton(nullptr);
}

// A table without any text the program's windows ask for by number would play with no text.
TEST(Locale, GameTextsAreAnyOfTheWindowsTexts) {
  const struct {
    const char* text;
    bool holds;
  } cases[] = {
      {"<root/>", false},
      {"<root><item id=\"2147483647\" value=\"x\"/><item id=\"-1\" value=\"y\"/></root>", false},
      {"<root><item id=\"1000\" value=\"another game's\"/><item id=\"12\" value=\"x\"/></root>", false},
      {"<root><item id=\"18\" value=\"OK\"/></root>", true},
      {kLocale, true},
  };
  for (const auto& c : cases) EXPECT_EQ(CXMLLocale(c.text).holdsGameTexts(), c.holds) << c.text;
}

TEST(XmlWrapper, SelectTable) {
  const char* text = "<a><b><c /></b><b2 /></a>";
  struct Case {
    const char* first;   // selected before, null for none
    const char* path;
    bool found;
    const char* element;  // name of the element selected afterwards
  };
  const Case cases[] = {
      {nullptr, "a", true, "a"},
      {nullptr, "a/b/c", true, "c"},
      {nullptr, "a\\b\\c", true, "c"},
      {nullptr, "a//b\\\\c/", true, "c"},  // empty pieces skipped
      {nullptr, "/b/c", true, "c"},        // a leading separator starts at the root element
      {nullptr, "\\b", true, "b"},
      {nullptr, "/", true, "a"},
      {nullptr, "/a", false, nullptr},  // the root element has no child "a"
      {nullptr, "a/x/c", false, nullptr},
      {"a/b", "c", true, "c"},         // relative to the selection
      {"a/b", "/b2", true, "b2"},
      {"a/b", "", true, "b"},          // an empty path changes nothing
      {"a/x", "", false, nullptr},
      {"a/x", "b", false, nullptr},    // nothing selected: a relative walk finds nothing
      {"a/x", "/b", true, "b"},        // a leading separator starts again
  };
  for (const Case& c : cases) {
    KXmlWrapper xml;
    ASSERT_TRUE(xml.parse(text));
    if (c.first) xml.select(c.first);
    EXPECT_EQ(xml.select(c.path), c.found) << c.path;
    if (c.element) {
      ASSERT_NE(xml.getCurrent(), nullptr) << c.path;
      EXPECT_STREQ(xml.getCurrent()->Value(), c.element) << c.path;
    } else {
      EXPECT_EQ(xml.getCurrent(), nullptr) << c.path;
    }
  }
  KXmlWrapper fresh;
  EXPECT_TRUE(fresh.select(""));  // the document itself is selected at first
  EXPECT_FALSE(fresh.select("/x"));
}

TEST(XmlWrapper, NestingCheck) {
  struct Case {
    const char* text;
    size_t limit;
    bool within;
  };
  const Case cases[] = {
      {"<a><b><c/></b></a>", 3, true},
      {"<a><b><c/></b></a>", 2, false},
      {"<a/><a/><a/><a/>", 1, true},
      {"<a x=\"/>\"><b y='/>'><c></c></b></a>", 2, false},  // "/>" in values closes nothing
      {"<a x=\"<b><c>\"></a>", 1, true},
      {"<!-- <a><b><c> --><a/>", 1, true},
      {"<![CDATA[<a><b>]]><a/>", 1, true},
      {"<?xml version=\"1.0\"?><!DOCTYPE x><a></a>", 1, true},
      {"<a><b", 1, false},
      {"", 0, true},
  };
  for (const Case& c : cases) EXPECT_EQ(xmlNestingWithin(c.text, c.limit), c.within) << c.text;
}

// The one parse of the readers: a text nested past the limit is not handed to the parser at all
// (it recurses per level), and a refusal says why without logging anything itself.
TEST(XmlWrapper, ParseRefusesTooDeepBeforeParsingAndSaysWhy) {
  auto nested = [](size_t levels) {
    std::string text;
    for (size_t i = 0; i < levels; ++i) text += "<a>";
    for (size_t i = 0; i < levels; ++i) text += "</a>";
    return text;
  };
  const struct {
    std::string text;
    bool parsed;
    const char* problem;  // the start of it
  } cases[] = {
      {nested(Quenlor::kMaxXmlNesting), true, ""},
      {nested(Quenlor::kMaxXmlNesting + 1), false, "nests too deep (more than 64 levels of elements)"},
      {nested(100000), false, "nests too deep"},
      {"<a><b></a>", false, "does not parse: "},
      {"", false, "does not parse: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    testsupport::LogCapture log;
    KXmlWrapper xml;
    EXPECT_EQ(xml.parse(c.text.c_str()), c.parsed);
    EXPECT_EQ(xml.problem().rfind(c.problem, 0), 0u) << xml.problem();
    EXPECT_EQ(log.Records().size(), 0u) << log.Text();
    // Refused for its depth, the parser never saw it: no error of its own, no element.
    if (xml.problem().rfind("nests", 0) == 0) {
      EXPECT_FALSE(xml.getDocument().Error());
      EXPECT_EQ(xml.getDocument().RootElement(), nullptr);
    }
  }
}

namespace {

// glibc's answer for one byte, or -1 when it rejects it.
long IconvFromCp1251(unsigned char byte) {
  iconv_t cd = iconv_open("UTF-32LE", "CP1251");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  char in[1] = {static_cast<char>(byte)};
  unsigned char out[4] = {};
  char* inPtr = in;
  char* outPtr = reinterpret_cast<char*>(out);
  size_t inLeft = 1, outLeft = 4;
  size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (result == static_cast<size_t>(-1)) return -1;
  return out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<long>(out[3]) << 24);
}

long IconvToCp1251(char32_t codePoint) {
  iconv_t cd = iconv_open("CP1251", "UTF-32LE");
  unsigned char in[4] = {static_cast<unsigned char>(codePoint), static_cast<unsigned char>(codePoint >> 8),
                         static_cast<unsigned char>(codePoint >> 16), static_cast<unsigned char>(codePoint >> 24)};
  char out[4] = {};
  char* inPtr = reinterpret_cast<char*>(in);
  char* outPtr = out;
  size_t inLeft = 4, outLeft = 4;
  size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (result == static_cast<size_t>(-1) || outLeft != 3) return -1;
  return static_cast<unsigned char>(out[0]);
}

}  // namespace

TEST(Cp1251, MatchesIconvBothWays) {
  int assigned = 0;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    long expected = IconvFromCp1251(static_cast<unsigned char>(byte));
    char32_t ours = plat::Cp1251ToCodePoint(static_cast<unsigned char>(byte));
    if (expected < 0) {
      EXPECT_EQ(byte, 0x98);
      EXPECT_EQ(ours, U'\uFFFD');
      continue;
    }
    ++assigned;
    EXPECT_EQ(static_cast<long>(ours), expected) << std::hex << byte;
    unsigned char back = 0;
    ASSERT_TRUE(plat::CodePointToCp1251(ours, &back)) << std::hex << byte;
    EXPECT_EQ(back, byte);
    EXPECT_EQ(IconvToCp1251(ours), byte);
  }
  EXPECT_EQ(assigned, 127);
  for (int byte = 0; byte < 0x80; ++byte)
    EXPECT_EQ(plat::Cp1251ToCodePoint(static_cast<unsigned char>(byte)), static_cast<char32_t>(byte));
}

TEST(Cp1251, CodePointsWithoutAByte) {
  const char32_t missing[] = {0xFFFD, 0x00E9, 0x4E2D, 0x1F600, 0x0080, 0x0400};
  for (char32_t c : missing) {
    unsigned char byte = 0x55;
    EXPECT_FALSE(plat::CodePointToCp1251(c, &byte)) << std::hex << static_cast<long>(c);
    EXPECT_EQ(byte, 0x55);  // untouched, so a key translation keeps its 0
    EXPECT_EQ(IconvToCp1251(c), -1);
    EXPECT_EQ(plat::Utf32ToCp1251(std::u32string(1, c)), "?");
  }
}

TEST(Cp1251, WholeTexts) {
  const std::string cp = "Abc \xC0\xFF \xA8\xB8 \x88 \x98";
  const std::string utf8 = "Abc \xD0\x90\xD1\x8F \xD0\x81\xD1\x91 \xE2\x82\xAC \xEF\xBF\xBD";
  EXPECT_EQ(plat::Cp1251ToUtf8(cp), utf8);
  EXPECT_EQ(plat::Utf8ToCp1251(utf8), "Abc \xC0\xFF \xA8\xB8 \x88 ?");
  EXPECT_EQ(plat::Utf32ToCp1251(plat::Cp1251ToUtf32(cp)), "Abc \xC0\xFF \xA8\xB8 \x88 ?");
  // Malformed UTF-8: a stray continuation, a cut sequence, an overlong form, a surrogate.
  EXPECT_EQ(plat::Utf8ToCp1251("a\x80" "b\xD0"), "a?b?");
  EXPECT_EQ(plat::Utf8ToCp1251("\xC0\xAF" "x\xED\xA0\x80"), "??x???");
  EXPECT_EQ(plat::Utf8ToCp1251("\xF0\x9F\x98\x80"), "?");
}
