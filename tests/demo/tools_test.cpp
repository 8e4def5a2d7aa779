// The readers of the data tools' own sources: picture recipes and the sound list. A bad line
// names its file and line; a good one gives exactly what it says.
#include <gtest/gtest.h>

#include <cmath>

#include "recipe.h"
#include "sound_list.h"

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
  EXPECT_EQ(recipes[0].colours, (std::vector<uint32_t>{0xFF102030u, 0xFF000000u}));
  EXPECT_EQ(recipes[0].Option("corner", ""), "80");
  EXPECT_EQ(recipes[0].source, "r.txt:3");
  EXPECT_EQ(recipes[1].Outputs(), (std::vector<std::string>{"cell_x_tripple_0010.dds", "cell_x_tripple_0011.dds",
                                                            "cell_x_tripple_0012.dds"}));
  int w, h, columns, rows;
  recipes[2].CellSize(w, h, columns, rows);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 64);
  EXPECT_EQ(recipes[2].Outputs(), std::vector<std::string>{"items.dds"});
}

TEST(DemoTools, BadRecipeLinesAreRefusedWithTheirPlace) {
  const struct {
    const char* line;
    const char* why;
  } cases[] = {
      {"a.png 10x10 disc FFFFFFFF", "needs name"},
      {"a.png 10 disc FFFFFFFF 1", "bad size"},
      {"a.png 0x10 disc FFFFFFFF 1", "bad size"},
      {"a.png 10x10 disc FFFFFF 1", "bad colour"},
      {"a.png 10x10 disc FFFFFFFZ 1", "bad colour"},
      {"a.png 10x10 disc FFFFFFFF 0", "bad frame count"},
      {"a.png 10x10 disc FFFFFFFF 1 novalue", "bad option"},
      {"a.dds 64x64 disc FFFFFFFF 8 grid=2x2", "grid smaller"},
      {"a.png 10x10 disc FFFFFFFF 1 \"open", "unterminated"},
  };
  for (const auto& c : cases) {
    std::vector<artgen::Recipe> recipes;
    std::string error;
    EXPECT_FALSE(artgen::ParseRecipes(std::string("# first\n") + c.line + "\n", "r.txt", recipes, error)) << c.line;
    EXPECT_EQ(error.rfind("r.txt:2: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.line << " -> " << error;
  }
}

TEST(DemoTools, NotesAndTheSoundList) {
  EXPECT_DOUBLE_EQ(soundgen::NoteFrequency("A4"), 440.0);
  EXPECT_NEAR(soundgen::NoteFrequency("C4"), 261.626, 0.001);
  EXPECT_NEAR(soundgen::NoteFrequency("C#5"), 554.365, 0.001);
  for (const char* bad : {"H4", "A", "A9", "a4", ""}) EXPECT_LT(soundgen::NoteFrequency(bad), 0.0) << bad;

  std::vector<soundgen::SoundLine> sounds;
  std::string error;
  ASSERT_TRUE(soundgen::ParseSoundList("# list\n\"muz intro.ogg\" 2.0 loop C4:0.5 R:0.5\n\"a.ogg\" 0.3 once A4:0.3\n",
                                       "s.txt", sounds, error))
      << error;
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].name, "muz intro.ogg");
  EXPECT_TRUE(sounds[0].loop);
  ASSERT_EQ(sounds[0].notes.size(), 2u);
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
  const std::string a = soundgen::EncodeOggNotes(notes, 0.5, soundgen::ToneSpec{});
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, soundgen::EncodeOggNotes(notes, 0.5, soundgen::ToneSpec{}));
  EXPECT_TRUE(soundgen::EncodeOggNotes({}, 0.5, soundgen::ToneSpec{}).empty());
  EXPECT_TRUE(soundgen::EncodeOggNotes(notes, 0.0, soundgen::ToneSpec{}).empty());
}
