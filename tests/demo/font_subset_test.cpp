// The GUI fonts the build lays out are cut down to the code page's characters: each of them
// draws exactly as in the whole font, and nothing else is mapped. A damaged font is refused with
// its reason and read no further than its bytes.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "font_subset.h"

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Library {
  FT_Library library = nullptr;
  Library() { FT_Init_FreeType(&library); }
  ~Library() { FT_Done_FreeType(library); }
};

struct Face {
  FT_Face face = nullptr;
  Face(FT_Library library, const std::vector<uint8_t>& bytes) {
    FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face);
  }
  ~Face() {
    if (face) FT_Done_Face(face);
  }
};

// What the GUI library takes of a glyph: its advance from a plain load, and its picture,
// placement and advance from a rendered one.
std::string Drawn(FT_Face face, char32_t c, FT_Int32 target) {
  std::string drawn;
  if (FT_Load_Char(face, c, FT_LOAD_DEFAULT | FT_LOAD_FORCE_AUTOHINT)) return "no load";
  drawn += std::to_string(face->glyph->metrics.horiAdvance) + " ";
  if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT | target)) return "no render";
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  drawn += std::to_string(slot->bitmap_left) + "," + std::to_string(slot->bitmap_top) + " " +
           std::to_string(bitmap.width) + "x" + std::to_string(bitmap.rows) + " " +
           std::to_string(slot->advance.x) + " ";
  for (unsigned row = 0; row < bitmap.rows; ++row)
    drawn.append(reinterpret_cast<const char*>(bitmap.buffer) + static_cast<ptrdiff_t>(row) * bitmap.pitch,
                 static_cast<size_t>(bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch));
  return drawn;
}

TEST(DemoFonts, EachCodePageCharacterDrawsAsInTheWholeFontAndNothingElseIsMapped) {
  Library ft;
  ASSERT_TRUE(ft.library);
  const std::vector<char32_t> codePage = fontsubset::CodePageCharacters();
  for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> whole = ReadFile(std::string(QUENLOR_FONT_DIR) + "/" + name);
    const std::vector<uint8_t> cut = ReadFile(std::string(QUENLOR_GUI_OUT) + "/" + name);
    ASSERT_FALSE(whole.empty());
    ASSERT_LT(cut.size(), whole.size() / 2);
    Face wholeFace(ft.library, whole), cutFace(ft.library, cut);
    ASSERT_TRUE(wholeFace.face && cutFace.face);
    ASSERT_TRUE(cutFace.face->charmap);

    std::set<char32_t> expected, mapped;
    for (char32_t c : codePage)
      if (FT_Get_Char_Index(wholeFace.face, c)) expected.insert(c);
    FT_UInt glyph = 0;
    for (FT_ULong c = FT_Get_First_Char(cutFace.face, &glyph); glyph; c = FT_Get_Next_Char(cutFace.face, c, &glyph))
      mapped.insert(static_cast<char32_t>(c));
    EXPECT_EQ(mapped, expected);
    for (unsigned byte = 0x20; byte < 0x100; ++byte)  // every letter, digit and sign of the code page
      if (byte != 0x7F) {
        EXPECT_TRUE(expected.count(codePage[byte])) << "byte " << byte;
      }

    // The skin's sizes and around them, at the library's 96 dpi; smoothed and one-bit.
    for (int points = 8; points <= 24; ++points) {
      ASSERT_EQ(FT_Set_Char_Size(wholeFace.face, points * 64, points * 64, 96, 96), 0);
      ASSERT_EQ(FT_Set_Char_Size(cutFace.face, points * 64, points * 64, 96, 96), 0);
      for (FT_Int32 target : {FT_LOAD_TARGET_NORMAL, FT_LOAD_TARGET_MONO})
        for (char32_t c : expected)
          ASSERT_EQ(Drawn(cutFace.face, c, target), Drawn(wholeFace.face, c, target))
              << "U+" << std::hex << static_cast<unsigned>(c) << std::dec << " at " << points << " points";
    }
  }
}

// Big-endian values written into a copy of the font.
void Put16(std::vector<uint8_t>& font, size_t at, uint32_t value) {
  font[at] = static_cast<uint8_t>(value >> 8);
  font[at + 1] = static_cast<uint8_t>(value);
}
void Put32(std::vector<uint8_t>& font, size_t at, uint32_t value) {
  Put16(font, at, value >> 16);
  Put16(font, at + 2, value & 0xFFFF);
}
uint32_t Get32(const std::vector<uint8_t>& font, size_t at) {
  return (uint32_t{font[at]} << 24) | (uint32_t{font[at + 1]} << 16) | (uint32_t{font[at + 2]} << 8) | font[at + 3];
}
// The table record of `tag` (its place in the table list).
size_t Record(const std::vector<uint8_t>& font, const char* tag) {
  const size_t count = (size_t{font[4]} << 8) | font[5];
  for (size_t i = 0; i < count; ++i)
    if (std::string(reinterpret_cast<const char*>(&font[12 + 16 * i]), 4) == tag) return 12 + 16 * i;
  return 0;
}

TEST(DemoFonts, ADamagedFontIsRefusedWithItsReason) {
  const std::vector<uint8_t> font = ReadFile(std::string(QUENLOR_FONT_DIR) + "/DejaVuSans.ttf");
  ASSERT_FALSE(font.empty());
  const size_t glyf = Get32(font, Record(font, "glyf") + 8), loca = Get32(font, Record(font, "loca") + 8);
  const size_t cmap = Get32(font, Record(font, "cmap") + 8), maxp = Get32(font, Record(font, "maxp") + 8);
  // A composite glyph the code page reaches (the Cyrillic capital IO), for damage inside it.
  Library ft;
  Face face(ft.library, font);
  ASSERT_TRUE(face.face);
  const size_t io = FT_Get_Char_Index(face.face, 0x401);
  const size_t composite = glyf + Get32(font, loca + 4 * io);
  ASSERT_EQ(font[composite], 0xFF);  // fewer than no contours: made of parts
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* error;
  };
  const Case cases[] = {
      {"empty", [](auto& f) { f.clear(); }, "too short"},
      {"not a font", [](auto& f) { Put32(f, 0, 0x4F54544F); }, "not a TrueType font"},
      {"table list cut", [](auto& f) { f.resize(30); }, "table list is cut short"},
      {"table past the end", [&](auto& f) { Put32(f, Record(f, "glyf") + 12, 0x7FFFFFFF); }, "past the end"},
      {"no glyph table", [&](auto& f) { f[Record(f, "glyf")] = 'x'; }, "no glyf table"},
      {"more glyphs than offsets", [&](auto& f) { Put16(f, maxp + 4, 0xFFFF); }, "offsets are cut short"},
      {"offsets out of order", [&](auto& f) { Put32(f, loca + 4 * 40, 0); }, "outside its glyph table"},
      {"offset past the glyphs", [&](auto& f) { Put32(f, loca + 4 * 40, 0x7FFFFFFF); }, "outside its glyph table"},
      {"offset kind unknown", [&](auto& f) { Put16(f, Get32(f, Record(f, "head") + 8) + 50, 7); }, "unknown kind"},
      {"no Unicode map", [&](auto& f) { Put16(f, cmap + 2, 0); }, "no Unicode character map"},
      {"map list cut", [&](auto& f) { Put16(f, cmap + 2, 0xFFFF); }, "subtables is cut short"},
      {"map names a missing glyph", [&](auto& f) { Put16(f, maxp + 4, 30); }, "glyph it does not have"},
      {"a part names a missing glyph", [&](auto& f) { Put16(f, composite + 12, 0xFFFE); }, "does not have"},
      {"a composite cut short", [&](auto& f) { Put32(f, loca + 4 * io + 4, Get32(f, loca + 4 * io) + 12); },
       "composite glyph of the font is cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> damaged = font, out;
    c.damage(damaged);
    std::string error;
    EXPECT_FALSE(fontsubset::SubsetFont(damaged, fontsubset::CodePageCharacters(), out, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  // Cut anywhere, the font is refused or read within its bytes (the sanitizers watch).
  for (size_t size = 0; size < font.size(); size += font.size() / 97 + 1) {
    std::vector<uint8_t> cut(font.begin(), font.begin() + static_cast<ptrdiff_t>(size)), out;
    std::string error;
    if (!fontsubset::SubsetFont(cut, fontsubset::CodePageCharacters(), out, error)) {
      EXPECT_FALSE(error.empty());
    }
  }
}

}  // namespace
