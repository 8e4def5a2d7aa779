// The game's first full start over the demo data set, as a player starts it: the splash, the
// loading and the main menu on SDL's offscreen driver with the null sound device, a home folder
// of its own and no documents folder set.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "demo_layout.h"
#include "program_run.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

// The recipe colour of a backdrop's flat corner fields.
uint32_t CornerColour(const std::string& picture) {
  for (const artgen::Recipe& recipe : demotest::AllRecipes())
    if (recipe.name == picture) return recipe.Colour(2, 0);
  ADD_FAILURE() << "no recipe for " << picture;
  return 0;
}

// Checks the mean colour of the 40 x 40 block at (x, y) of a screenshot against `argb`.
void ExpectBlockColour(const std::string& shot, const std::vector<std::pair<int, int>>& blocks, uint32_t argb) {
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load(shot.c_str(), &width, &height, &channels, 3);
  ASSERT_NE(pixels, nullptr) << shot << ": " << stbi_failure_reason();
  EXPECT_EQ(width, 800) << shot;
  EXPECT_EQ(height, 600) << shot;
  for (const auto& block : blocks) {
    if (block.first + 40 > width || block.second + 40 > height) {
      ADD_FAILURE() << shot << " too small for the block at (" << block.first << ", " << block.second << ")";
      continue;
    }
    for (int channel = 0; channel < 3; ++channel) {
      double sum = 0;
      for (int y = block.second; y < block.second + 40; ++y)
        for (int x = block.first; x < block.first + 40; ++x) sum += pixels[(y * width + x) * 3 + channel];
      const int want = static_cast<int>((argb >> (16 - 8 * channel)) & 0xFF);
      EXPECT_NEAR(sum / 1600.0, want, 12.0)
          << shot << " block (" << block.first << ", " << block.second << ") channel " << "RGB"[channel];
    }
  }
  stbi_image_free(pixels);
}

TEST(DemoStart, SplashLoadingAndMenuWithACleanLogAndAFreshStore) {
  TempDir home, work;
  const std::string bin = QUENLOR_DEMO_BIN;
  const std::string splash = work.file("splash.png"), menu = work.file("menu.png");
  const testsupport::ProgramRun run = testsupport::RunProgram(
      QUENLOR_THALVERY,
      "--fixed-step 50 --seed 1 --frames 3000 --shot-on-state 1:'" + splash + "' --shot-on-state 4:'" + menu + "'",
      bin, {"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null", "HOME=" + home.path(), "-XDG_DOCUMENTS_DIR"},
      work.path());
  const std::string user = home.path() + "/Documents/Thalvery 1.0";
  const std::string log = ReadFile(user + "/vasklog.txt");

  ASSERT_EQ(run.exitCode, 0) << run.errors << log;
  EXPECT_NE(run.output.find(" state=4\n"), std::string::npos) << run.output;

  std::string missing;
  EXPECT_TRUE(testsupport::LogLinesInOrder(
      log,
      {"[INFO] WinMain enter", "[INFO] VFS Init: [" + bin + "/game]", "[INFO] WinMain ResourceManager initted",
       "for corresponding values width[800] height[600] colordepth[32]", "[INFO] WinMain ClientApp created",
       "[INFO] Window title [Thalvery 0.76.7]", "[INFO] Create GAME start", "[INFO] Create GAME end",
       "[INFO] Load SOUND start", "[INFO] Wrote " + splash, "[INFO] Wrote " + menu, "[INFO] WinMain exit"},
      missing))
      << "missing or out of order: " << missing << "\n"
      << log;
  EXPECT_EQ(testsupport::LogErrorLines(log), std::vector<std::string>{});
  EXPECT_EQ(log.find("Exception!"), std::string::npos) << log;

  // The store made on this first start: no profile yet, the default settings.
  const std::string store = ReadFile(user + "/profiles.xml");
  for (const char* part : {"<lastProfile name=\"\" />", "<topScores />",
                           "<settings volume=\"50\" music=\"25\" fullscreen=\"1\" />"})
    EXPECT_NE(store.find(part), std::string::npos) << part << "\n" << store;
  EXPECT_EQ(store.find("<profile "), std::string::npos) << store;
  for (const std::string& folder : {bin, user, work.path()})
    EXPECT_FALSE(fs::exists(folder + "/CEGUI.log")) << folder;

  // The backdrops' flat corner fields, probed inside their 60 x 60 pixels; the menu's lower
  // corners only, below where the bubbles rise.
  ExpectBlockColour(splash, {{10, 10}, {750, 10}, {10, 550}, {750, 550}}, CornerColour("splash.jpg"));
  ExpectBlockColour(menu, {{10, 550}, {750, 550}}, CornerColour("_main_menu.jpg"));
}

}  // namespace
