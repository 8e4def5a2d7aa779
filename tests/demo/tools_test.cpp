// The readers of the data tools' own sources: picture recipes, their layouts and the sound list.
// A bad line names its file and line; a good one gives exactly what it says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "draw.h"
#include "layout.h"
#include "platform/image.h"
#include "recipe.h"
#include "temp_dir.h"
#include "sheet.h"
#include "sound_list.h"

namespace {

// A line the parser must refuse, paired with words its error has to contain.
struct BadLine {
  const char* line;
  const char* why;  // words of the reason
};

// Each bad line, the second of its file after a comment, is refused with its place and reason.
// `parse` (text, file name, error) answers whether the text was taken.
template <class Parse>
void ExpectRefusedWithTheirPlace(const std::vector<BadLine>& cases, const std::string& file, Parse parse) {
  for (const BadLine& c : cases) {
    std::string error;
    EXPECT_FALSE(parse(std::string("# first\n") + c.line + "\n", file, error)) << c.line;
    // rfind from position 0 is a starts-with test: it yields 0 only when the error begins with
    // "file:2: ".
    EXPECT_EQ(error.rfind(file + ":2: ", 0), 0u) << error;
    // The reason only needs to appear somewhere in the message, so the message may carry more
    // words around it.
    EXPECT_NE(error.find(c.why), std::string::npos) << c.line << " -> " << error;
  }
}

}  // namespace

TEST(DemoTools, RecipeLinesGiveTheirFieldsAndTheFilesTheyWrite) {
  std::vector<artgen::Recipe> recipes;
  std::string error;
  ASSERT_TRUE(artgen::ParseRecipes("# comment\n\n"
                                   "splash.jpg 800x600 backdrop FF102030,FF000000 1 corner=80 \"Hello there\"\n"
                                   "cell_x_tripple.ifl 64x64 fish FFFFFFFF 3 ext=dds first=10\n"
                                   "items.dds 256x128 disc - 8 grid=4x2\n",
                                   "r.txt", recipes, error))
      << error;
  ASSERT_EQ(recipes.size(), 3u);
  EXPECT_EQ(recipes[0].caption, "Hello there");
  // A comma joins the colours, each read as eight hex digits into one AARRGGBB value.
  EXPECT_EQ(recipes[0].colours, (std::vector<uint32_t>{0xFF102030u, 0xFF000000u}));
  EXPECT_EQ(recipes[0].Option("corner", ""), "80");
  EXPECT_EQ(recipes[0].source, "r.txt:3");
  // With 3 frames, first=10 and ext=dds, the .ifl name gives one file per frame, numbered 10, 11
  // and 12 in four digits, each ending in .dds.
  EXPECT_EQ(recipes[1].Outputs(), (std::vector<std::string>{"cell_x_tripple_0010.dds", "cell_x_tripple_0011.dds",
                                                            "cell_x_tripple_0012.dds"}));
  int w, h, columns, rows;
  // grid=4x2 on a 256x128 picture gives cells of 256/4 = 64 by 128/2 = 64.
  recipes[2].CellSize(w, h, columns, rows);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 64);
  // A gridded recipe of 8 frames still writes a single file, the whole sheet.
  EXPECT_EQ(recipes[2].Outputs(), std::vector<std::string>{"items.dds"});
}

TEST(DemoTools, BadRecipeLinesAreRefusedWithTheirPlace) {
  // The grid case has 2x2 = 4 cells for 8 frames, so it is refused; a colour of six hex digits is
  // refused, so all eight are required.
  ExpectRefusedWithTheirPlace(
      {
          {"a.png 10x10 disc FFFFFFFF", "needs name"},
          {"a.png 10 disc FFFFFFFF 1", "bad size"},
          {"a.png 0x10 disc FFFFFFFF 1", "bad size"},
          {"a.png 10x10 disc FFFFFF 1", "bad colour"},
          {"a.png 10x10 disc FFFFFFFZ 1", "bad colour"},
          {"a.png 10x10 disc FFFFFFFF 0", "bad frame count"},
          {"a.png 10x10 disc FFFFFFFF 1 novalue", "bad option"},
          {"a.dds 64x64 disc FFFFFFFF 8 grid=2x2", "grid smaller"},
          {"a.png 10x10 disc FFFFFFFF 1 \"open", "unterminated"},
          {"a.dds 16x16 disc FFFFFFFF 1 format=dxt5", "bad format"},
      },
      "r.txt", [](const std::string& text, const std::string& file, std::string& error) {
        // A fresh vector for each call, so no earlier case leaves recipes behind.
        std::vector<artgen::Recipe> recipes;
        return artgen::ParseRecipes(text, file, recipes, error);
      });
}

// By default a .dds recipe is DXT5, alpha=0 makes it DXT1, and format=plain keeps it uncompressed
// as A8R8G8B8.
TEST(DemoTools, DdsPicturesAreCompressedOrPlainAsTheirRecipeSays) {
  const struct Case {
    const char* line;
    plat::PixelFormat format;
    bool opaque;  // a plain picture's texels are the drawing's, made opaque
  } cases[] = {
      {"d.dds 16x16 disc FF204060,80FFFFFF 1", plat::FMT_DXT5, false},
      {"o.dds 16x16 disc FF204060,80FFFFFF 1 alpha=0", plat::FMT_DXT1, true},
      {"p.dds 16x16 disc FF204060,80FFFFFF 1 format=plain", plat::FMT_A8R8G8B8, false},
      {"q.dds 16x16 disc FF204060,80FFFFFF 1 format=plain alpha=0", plat::FMT_A8R8G8B8, true},
  };
  testsupport::TempDir folder;
  // The font is never loaded here; these disc recipes have no caption.
  raster::Font font;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<artgen::Recipe> recipes;
    std::string error;
    // A single line without a trailing newline is accepted.
    ASSERT_TRUE(artgen::ParseRecipes(c.line, "r.txt", recipes, error)) << error;
    ASSERT_TRUE(artgen::DrawRecipe(recipes[0], font, folder.path(), error)) << error;
    // DrawRecipe writes the picture into the folder under the recipe's name; it is read back
    // whole.
    std::ifstream in(folder.path() + "/" + recipes[0].name, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    plat::Image image;
    ASSERT_TRUE(plat::DecodeImage(bytes.data(), bytes.size(), image, error)) << error;
    EXPECT_EQ(image.info.format, c.format);
    // DXT formats are lossy, so only the plain ones are compared texel for texel.
    if (c.format != plat::FMT_A8R8G8B8) continue;
    // The canvas starts at 1x1, yet its pixels are compared with the whole 16x16 image, so
    // DrawFrame must size it to the recipe.
    raster::Canvas drawn(1, 1);
    ASSERT_TRUE(artgen::DrawFrame(recipes[0], 0, font, drawn, error)) << error;
    std::vector<uint32_t> texels;
    ASSERT_TRUE(plat::ConvertToArgb(image.levels[0], image.info.format, texels));
    std::vector<uint32_t> expected = drawn.pixels;
    // The second colour, 80FFFFFF, has alpha 0x80, so some texel must be translucent; otherwise
    // the alpha=0 cases would prove nothing.
    bool translucent = false;
    for (uint32_t& p : expected) {
      translucent = translucent || (p >> 24) != 0xFF;
      if (c.opaque) p |= 0xFF000000u;
    }
    EXPECT_TRUE(translucent) << "the drawing has texels to make opaque";
    EXPECT_EQ(texels, expected);
  }
}

TEST(DemoTools, LayoutLinesGiveTheirFieldsAndBadOnesAreRefusedWithTheirPlace) {
  std::vector<artgen::LayoutCommand> commands;
  std::string error;
  ASSERT_TRUE(artgen::ParseLayout("# comment\n"
                                  "box 1 2 30 40 FF102030\n"
                                  "box 0 0 8 8 FF000000 FFFFFFFF 3\n"
                                  "text 10 20 14 right FFFFE8A0 \"Music\"\n"
                                  "para 5 6 200 60 18 centre FF402810 \"Two words\"\n"
                                  "shape plus 8 8 6 6 A0805020 A0805020 0.7854\n"
                                  "section sea\n"
                                  "grad 0 0 80 60 FF3B86B8 FF2A6C9C\n"
                                  "poly FFE8D49A FFB0904E 3 10 10 40 10 25 30\n"
                                  "curve 2.5 FF2E7038 1 2 3 4\n"
                                  "waves 0 0 80 60 9 16 70E0F0FF\n",
                                  "l.layout", commands, error))
      << error;
  // Eleven lines, less the comment and "section sea", which sets a section rather than adding a
  // command, leave 9.
  ASSERT_EQ(commands.size(), 9u);
  // Commands before any section line carry an empty section; those after "section sea" carry
  // "sea".
  EXPECT_EQ(commands[4].section, "");
  EXPECT_EQ(commands[5].section, "sea");
  EXPECT_EQ(commands[5].colours, (std::vector<uint32_t>{0xFF3B86B8u, 0xFF2A6C9Cu}));
  // All numbers after the two colours are kept in order, the leading 3 included.
  EXPECT_EQ(commands[6].numbers, (std::vector<float>{3, 10, 10, 40, 10, 25, 30}));
  // The curve's numbers gather from both sides of its colour: 2.5 first, then the four
  // coordinates.
  EXPECT_EQ(commands[7].numbers, (std::vector<float>{2.5f, 1, 2, 3, 4}));
  // The waves give 4 rectangle numbers plus 9 and 16, so 6 in all.
  EXPECT_EQ(commands[8].numbers.size(), 6u);
  // The four commands after "section sea" are grad, poly, curve and waves.
  EXPECT_EQ(artgen::SelectSection(commands, "sea").size(), 4u);
  EXPECT_EQ(commands[0].numbers, (std::vector<float>{1, 2, 30, 40}));
  EXPECT_EQ(commands[1].colours, (std::vector<uint32_t>{0xFF000000u, 0xFFFFFFFFu}));
  EXPECT_EQ(commands[2].word, "right");
  EXPECT_EQ(commands[2].text, "Music");
  // The paragraph keeps its five numbers apart from its alignment word and its text.
  EXPECT_EQ(commands[3].numbers.size(), 5u);
  EXPECT_EQ(commands[4].word, "plus");
  EXPECT_EQ(commands[4].source, "l.layout:6");

  // Values that parse but make no sense are also refused: nan, 1e30, a section with zero or two
  // names, 300 wave marks, a length of 4000.
  ExpectRefusedWithTheirPlace(
      {
          {"circle 1 2 3 4 FFFFFFFF", "unknown command"},
          {"box 1 2 3 FFFFFFFF FFFFFFFF", "bad number"},
          {"box 1 2 3 4 FFFFFF", "bad colour"},
          {"\"only a text\"", "needs a command"},
          {"box 1 2 3 4", "wrong number of words"},
          {"box 1 2 3 4 FFFFFFFF FFFFFFFF 2 9", "wrong number of words"},
          {"box 1 two 3 4 FFFFFFFF", "bad number"},
          {"box 1 nan 3 4 FFFFFFFF", "bad number"},
          {"text 1 2 12 middle FFFFFFFF \"a\"", "bad alignment"},
          {"text 1 2 12 left FFFFFFFF", "needs a quoted text"},
          {"text 1 2 12 left FFFFFFFF \"open", "unterminated"},
          {"shape blob 1 2 3 4 FFFFFFFF FFFFFFFF", "unknown shape"},
          {"box 0 0 1e30 1e30 FFFFFFFF", "a number past"},
          {"text 1 2 0 left FFFFFFFF \"a\"", "a text height"},
          {"para 1 2 100 100 1000 left FFFFFFFF \"a\"", "a text height"},
          {"poly FFFFFFFF FF000000 1 0 0 5 5", "needs 3 or more x y pairs"},
          {"blob FFFFFFFF FF000000 1 0 0 5 5 9", "needs 3 or more x y pairs"},
          {"line 2 FFFFFFFF 1 2 3", "needs 2 or more x y pairs"},
          {"curve 2 FFFFFFFF", "needs 2 or more x y pairs"},
          {"poly 1 FFFFFFFF FF000000 0 0 5 5 9 9", "bad colour"},
          {"grad 0 0 10 10 FFFFFFFF", "wrong number of words"},
          {"waves 0 0 10 10 5 FFFFFFFF", "wrong number of words"},
          {"section", "a section needs one name"},
          {"waves 0 0 10 10 300 8 FFFFFFFF", "waves need 0 to 256 marks"},
          {"waves 0 0 10 10 5 4000 FFFFFFFF", "up to 400 long"},
          {"section a b", "a section needs one name"},
      },
      "l.layout", [](const std::string& text, const std::string& file, std::string& error) {
        std::vector<artgen::LayoutCommand> parsed;
        return artgen::ParseLayout(text, file, parsed, error);
      });
  // A line of too many points is refused before it is drawn.
  std::string many = "line 2 FFFFFFFF";
  // 257 pairs make 257 points, one more than the 256 allowed.
  for (int i = 0; i < 257; ++i) many += " 1 2";
  // The line has no trailing newline and reuses the vector and error from above.
  EXPECT_FALSE(artgen::ParseLayout(many, "l.layout", commands, error));
  EXPECT_NE(error.find("more than 256 points"), std::string::npos) << error;
}

TEST(DemoTools, ALayoutTextThatDoesNotFitIsAnErrorNotACutLine) {
  raster::Font font;
  // Measuring text needs a real font, so a failed load stops the test.
  ASSERT_TRUE(font.Load(QUENLOR_DEMO_FONT));
  const struct {
    const char* line;
    const char* why;  // empty: draws
  } cases[] = {
      {"para 0 0 100 40 20 left FF000000 \"one two\"", ""},
      {"para 0 0 100 20 20 left FF000000 \"one two three four five six\"", "needs"},
      {"para 0 0 20 100 20 left FF000000 \"unbreakable\"", "wider than the paragraph"},
      {"text 4 10 14 left FF000000 \"fits\"", ""},
      {"text 90 10 14 left FF000000 \"leaves the picture\"", "leaves the picture"},
      {"text 2 10 14 right FF000000 \"leaves\"", "leaves the picture"},
  };
  for (const auto& c : cases) {
    std::vector<artgen::LayoutCommand> commands;
    std::string error;
    ASSERT_TRUE(artgen::ParseLayout(c.line, "l.layout", commands, error)) << error;
    // The white 100x100 canvas shows whether anything was drawn, as the check below counts the
    // pixels still white.
    raster::Canvas canvas(100, 100, 0xFFFFFFFFu);
    const bool drawn = artgen::DrawLayout(commands, font, canvas, error);
    // A case must draw exactly when its reason is empty. A left-aligned text starting at x = 90 of
    // 100 runs off the right edge. A right-aligned one ending at x = 2 runs off the left.
    EXPECT_EQ(drawn, std::string(c.why).empty()) << c.line << " -> " << error;
    if (!drawn) {
      EXPECT_NE(error.find(c.why), std::string::npos) << c.line << " -> " << error;
    } else {
      // It wrote something.
      EXPECT_NE(std::count(canvas.pixels.begin(), canvas.pixels.end(), 0xFFFFFFFFu),
                static_cast<long>(canvas.pixels.size()));
    }
  }
}

TEST(DemoTools, AContactSheetPutsEachPictureInItsCellAndLetterboxesAsTheWindowDoes) {
  raster::Font font;
  ASSERT_TRUE(font.Load(QUENLOR_DEMO_FONT));
  const raster::Canvas screen(80, 60, 0xFFFF0000u);
  // A 128 x 102 window shows the 4:3 screen 128 x 96, with bars of 3 rows above and below.
  const raster::Canvas window = contactsheet::Letterbox(screen, 128, 102);
  // The bars are rows 0–2 and 99–101. Rows 3 and 98, the picture's first and last, must show its
  // red even at both side columns.
  EXPECT_EQ(window.At(64, 1), 0xFF000000u);
  EXPECT_EQ(window.At(64, 100), 0xFF000000u);
  EXPECT_EQ(window.At(0, 3), 0xFFFF0000u);
  EXPECT_EQ(window.At(127, 98), 0xFFFF0000u);

  // Three 80x60 pictures, each of one colour, so each cell can be recognised by counting that
  // colour.
  std::vector<contactsheet::Picture> pictures(3);
  const uint32_t colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
  for (int i = 0; i < 3; ++i) {
    pictures[i].name = "step " + std::to_string(i);
    pictures[i].canvas = raster::Canvas(80, 60, colours[i]);
  }
  contactsheet::Options options;
  options.columns = 2;
  options.scale = 0.5f;
  const raster::Canvas page = contactsheet::MakeSheet(pictures, options, font);
  // Two columns of 40 x 30 cells, two rows; each picture's middle keeps its colour.
  ASSERT_GT(page.width, 2 * 40);
  ASSERT_GT(page.height, 2 * 30);
  int found = 0;
  // A colour counts as found when at least 40*30 − 4*40 = 1040 of its cell's 1200 pixels keep it,
  // a slack of four 40-pixel rows.
  for (uint32_t colour : colours)
    found += std::count(page.pixels.begin(), page.pixels.end(), colour) >= 40 * 30 - 4 * 40 ? 1 : 0;
  EXPECT_EQ(found, 3);
}

TEST(DemoTools, NotesAndTheSoundList) {
  EXPECT_DOUBLE_EQ(soundgen::NoteFrequency("A4"), 440.0);
  // These are the equal-tempered values: C4 = 440·2^(−9/12) ≈ 261.626 and C#5 = 440·2^(4/12) ≈
  // 554.365.
  EXPECT_NEAR(soundgen::NoteFrequency("C4"), 261.626, 0.001);
  EXPECT_NEAR(soundgen::NoteFrequency("C#5"), 554.365, 0.001);
  // A name it cannot read gives a negative value rather than failing: an unknown letter, no
  // octave, octave 9, lower case.
  for (const char* bad : {"H4", "A", "A9", "a4", ""}) EXPECT_LT(soundgen::NoteFrequency(bad), 0.0) << bad;

  std::vector<soundgen::SoundLine> sounds;
  std::string error;
  // A quoted name may hold a space; "R" is a rest.
  ASSERT_TRUE(soundgen::ParseSoundList("# list\n\"muz intro.ogg\" 2.0 loop C4:0.5 R:0.5\n\"a.ogg\" 0.3 once A4:0.3\n",
                                       "s.txt", sounds, error))
      << error;
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].name, "muz intro.ogg");
  EXPECT_TRUE(sounds[0].loop);
  ASSERT_EQ(sounds[0].notes.size(), 2u);
  // A rest is a note of frequency 0.
  EXPECT_EQ(sounds[0].notes[1].frequency, 0.0);

  const struct {
    const char* line;
    const char* why;
  } cases[] = {
      {"a.ogg 1 once A4:1", "quoted file name"},
      {"\"a.ogg\" 1", "needs a length"},
      {"\"a.ogg\" -1 once A4:1", "bad length"},
      {"\"a.ogg\" 1 sometimes A4:1", "loop or once"},
      {"\"a.ogg\" 1 once A4", "no length"},
      {"\"a.ogg\" 1 once Q4:1", "unknown note"},
      {"\"a.ogg\" 1 once", "no notes"},
      {"\"a.ogg\" 1.5 loop A4:1", "whole number of passes"},
  };
  for (const auto& c : cases) {
    std::vector<soundgen::SoundLine> out;
    EXPECT_FALSE(soundgen::ParseSoundList(std::string("\n") + c.line + "\n", "s.txt", out, error)) << c.line;
    EXPECT_EQ(error.rfind("s.txt:2: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.line << " -> " << error;
  }
}

TEST(DemoTools, AMelodyIsTheSameBytesEveryTimeAndRefusesNothingToPlay) {
  std::vector<soundgen::Note> notes;
  std::string error;
  ASSERT_TRUE(soundgen::ParseNotes("C5:0.1 R:0.05 E5:0.1", notes, error)) << error;
  // Two encodings of the same notes must be byte for byte equal. No notes, or a length of 0, gives
  // an empty string rather than a file.
  const std::string a = soundgen::EncodeOggNotes(notes, 0.5, soundgen::ToneSpec{});
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, soundgen::EncodeOggNotes(notes, 0.5, soundgen::ToneSpec{}));
  EXPECT_TRUE(soundgen::EncodeOggNotes({}, 0.5, soundgen::ToneSpec{}).empty());
  EXPECT_TRUE(soundgen::EncodeOggNotes(notes, 0.0, soundgen::ToneSpec{}).empty());
}
