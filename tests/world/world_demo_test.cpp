// quenlor_world as a user runs it, in a folder of its own (it writes vasklog.txt there), on
// SDL's offscreen driver.
#include <gtest/gtest.h>

#include <stb_image.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "program_run.h"
#include "temp_dir.h"

namespace {

// exitCode stays −1 when the program did not exit normally, for example when it was killed by a
// signal.
struct WorldRun {
  int exitCode = -1;
  std::string output;
  std::string log;
};

WorldRun World(const testsupport::TempDir& dir, const std::string& arguments) {
  // Running from inside the temporary folder puts vasklog.txt and out.txt there. Both stdout and
  // stderr go into out.txt. QUENLOR_WORLD is a string literal joined to the command at compile
  // time.
  const std::string command = "cd '" + dir.path() + "' && '" QUENLOR_WORLD "' " + arguments + " > out.txt 2>&1";
  const int status = std::system(command.c_str());
  WorldRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.output = testsupport::ReadFile(dir.file("out.txt"));
  run.log = testsupport::ReadFile(dir.file("vasklog.txt"));
  return run;
}

// Per row of the shot, the pixels that differ from the clear colour by more than a little.
std::vector<int> DrawnPerRow(const std::string& file, int& width, int& height) {
  int channels = 0;
  // Asking for 3 channels fixes the stride at 3 bytes a pixel, whatever the file holds.
  unsigned char* pixels = stbi_load(file.c_str(), &width, &height, &channels, 3);
  std::vector<int> rows;
  // An unreadable file gives an empty vector. The caller's 800 × 600 size checks then fail.
  if (!pixels) return rows;
  const unsigned char background[3] = {0x0A, 0x2A, 0x4A};
  rows.assign(static_cast<size_t>(height), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = pixels + (static_cast<size_t>(y) * width + x) * 3;
      int distance = 0;
      for (int c = 0; c < 3; ++c) distance += std::abs(p[c] - background[c]);
      // The summed absolute channel difference must exceed 12. For example, offsets of 5, 5 and 3
      // give 13, so the pixel counts.
      if (distance > 12) ++rows[static_cast<size_t>(y)];
    }
  stbi_image_free(pixels);
  return rows;
}

TEST(WorldDemo, RunsItsFramesAndDrawsTheWorldOverTheWater) {
  struct Case {
    const char* what;
    const char* options;
  } cases[] = {{"plain", ""}, {"with the menu's fogged walk", " --menu-fog"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir;
    WorldRun run = World(dir, std::string("--frames 120 --shot shot.png") + c.options);
    ASSERT_EQ(run.exitCode, 0) << run.output << run.log;
    EXPECT_NE(run.output.find("quenlor_world: 120 frames"), std::string::npos) << run.output;
    EXPECT_NE(run.log.find("quenlor_world: 14 fish, 3 animals"), std::string::npos) << run.log;
    EXPECT_EQ(testsupport::LogErrorLines(run.log), std::vector<std::string>{});
    int width = 0, height = 0;
    const std::vector<int> rows = DrawnPerRow(dir.file("shot.png"), width, height);
    ASSERT_EQ(width, 800);
    ASSERT_EQ(height, 600);
    // The floor line crosses the screen near the bottom; fish swim above it.
    int floorRow = -1, elsewhere = 0;
    for (int y = 0; y < height; ++y) {
      // Rows are scanned top to bottom, so floorRow ends as the lowest row below 400 with at least
      // 700 of its 800 pixels drawn. All other rows add to elsewhere.
      if (rows[static_cast<size_t>(y)] >= 700 && y > 400) floorRow = y;
      else elsewhere += rows[static_cast<size_t>(y)];
    }
    EXPECT_GE(floorRow, 0);
    EXPECT_GT(elsewhere, 20);
    std::printf("%s: floor line at row %d, %d other pixels drawn\n", c.what, floorRow, elsewhere);
  }
}

TEST(WorldDemo, BadArgumentsAreRefused) {
  testsupport::TempDir dir;
  // The cases are a missing value, a zero count, a non-number, a missing shot name and an unknown
  // option. Each must give exit code 2.
  for (const char* arguments : {"--frames", "--frames 0", "--frames x", "--shot", "--what 1"}) {
    SCOPED_TRACE(arguments);
    EXPECT_EQ(World(dir, arguments).exitCode, 2);
  }
}

}  // namespace
