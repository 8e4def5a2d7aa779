// quenlor_smoke as a user runs it, in a folder of its own (it writes vasklog.txt there).
#include <gtest/gtest.h>

#include <stb_image.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "temp_dir.h"

namespace {

// What one run leaves behind: how it ended, everything it printed, and the log it wrote in its
// folder.
struct SmokeRun {
  // Stays -1 when the program did not end by exiting, for example when a signal killed it.
  int exitCode = -1;
  std::string output;
  std::string log;
};

SmokeRun Smoke(const testsupport::TempDir& dir, const std::string& arguments) {
  // Runs through the shell. The cd puts vasklog.txt and out.txt in the test's own folder, and the
  // program path is quoted. The arguments are pasted in unquoted, so the shell splits them at
  // spaces. Standard output and error both go to out.txt. QUENLOR_SMOKE has to expand to a string
  // literal so it joins the literals around it.
  std::string command = "cd '" + dir.path() + "' && '" QUENLOR_SMOKE "' " + arguments + " > out.txt 2>&1";
  int status = std::system(command.c_str());
  SmokeRun run;
  // std::system returns a wait status, and WEXITSTATUS means something only when WIFEXITED holds.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.output = testsupport::ReadFile(dir.file("out.txt"));
  run.log = testsupport::ReadFile(dir.file("vasklog.txt"));
  return run;
}

}  // namespace

TEST(Smoke, ShotShowsTheTexturedQuadOverTheClearColour) {
  testsupport::TempDir dir;
  // --model none leaves only the textured quad over the clear colour.
  SmokeRun run = Smoke(dir, "--frames 3 --shot shot.png --model none");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("quenlor_smoke: 3 frames"), std::string::npos) << run.output;

  int width = 0, height = 0, channels = 0;
  // The last argument 3 asks stb_image for RGB whatever the file holds, so each pixel takes 3
  // bytes; channels gets the file's own count.
  unsigned char* pixels = stbi_load(dir.file("shot.png").c_str(), &width, &height, &channels, 3);
  ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
  // The quad covers pixels 200 .. 599 and 150 .. 449 in quarters of red, green, blue and white;
  // the rest is the clear colour. The seams between the quarters are left out.
  const unsigned char background[3] = {0x33, 0x66, 0x99};
  const unsigned char quarters[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  size_t wrong = 0;
  int firstX = -1, firstY = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned char* expected = background;
      if (x >= 200 && x < 600 && y >= 150 && y < 450) {
        // Leaves out columns 398 to 401 and rows 298 to 301, two pixels on each side of the
        // quarter boundaries at x 400 and y 300.
        if ((x >= 398 && x <= 401) || (y >= 298 && y <= 301)) continue;
        // The upper or lower half picks 0 or 2, and the left or right half adds 0 or 1. Pixel
        // (250, 350) gives 2 + 0, blue; pixel (450, 200) gives 0 + 1, green.
        expected = quarters[(y < 300 ? 0 : 2) + (x < 400 ? 0 : 1)];
      }
      const unsigned char* actual = pixels + (static_cast<size_t>(y) * width + x) * 3;
      bool near = true;
      // Each channel may be off by 2. The bytes promote to int, so the difference is signed before
      // abs.
      for (int c = 0; c < 3; ++c) near = near && std::abs(actual[c] - expected[c]) <= 2;
      // wrong++ == 0 holds only for the first mismatch, so firstX and firstY keep the first wrong
      // pixel in row order.
      if (!near && wrong++ == 0) {
        firstX = x;
        firstY = y;
      }
    }
  stbi_image_free(pixels);
  EXPECT_EQ(wrong, 0u) << "first at " << firstX << ", " << firstY;
}

// The model fills at most 400 x 400 pixels around the centre; it moves a little as it plays.
TEST(Smoke, ModelIsDrawnInsideItsFittedBox) {
  testsupport::TempDir dir;
  SmokeRun run = Smoke(dir, "--model turtle.object --frames 30 --shot shot.png");
  ASSERT_EQ(run.exitCode, 0) << run.output << run.log;
  EXPECT_NE(run.log.find("quenlor_smoke: model turtle.object"), std::string::npos) << run.log;
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load(dir.file("shot.png").c_str(), &width, &height, &channels, 3);
  ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
  const unsigned char background[3] = {0x33, 0x66, 0x99};
  size_t inside = 0, outside = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned char* actual = pixels + (static_cast<size_t>(y) * width + x) * 3;
      bool near = true;
      for (int c = 0; c < 3; ++c) near = near && std::abs(actual[c] - background[c]) <= 6;
      if (near) continue;
      // The box 200 to 599 by 100 to 499 is 400 by 400 around the centre (400, 300). The outside
      // test is looser by 40 pixels, so a pixel between the two boxes counts for neither.
      if (x >= 200 && x < 600 && y >= 100 && y < 500) ++inside;
      if (x < 160 || x >= 640 || y < 60 || y >= 540) ++outside;
    }
  stbi_image_free(pixels);
  EXPECT_GT(inside, 5000u);
  EXPECT_EQ(outside, 0u);

  // Without options the program shows the turtle too.
  testsupport::TempDir plain;
  SmokeRun defaults = Smoke(plain, "--frames 2");
  ASSERT_EQ(defaults.exitCode, 0) << defaults.output;
  EXPECT_NE(defaults.log.find("quenlor_smoke: model turtle.object"), std::string::npos) << defaults.log;
}

TEST(Smoke, CloseRequestEndsTheLoopAtTheNextFramesStart) {
  testsupport::TempDir dir;
  // Asking the program to close must still end with exit code 0.
  SmokeRun run = Smoke(dir, "--close-after 2");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // Two frames ended; the third stopped at its start calls.
  EXPECT_NE(run.output.find("quenlor_smoke: 2 frames"), std::string::npos) << run.output;
  EXPECT_NE(run.log.find(" [INFO] D3D9 : Created D3D9 Rendering Window '' : 800x600, 32bpp\n"), std::string::npos)
      << run.log;
  EXPECT_NE(run.log.find("D3D9 : Shutting down cleanly."), std::string::npos) << run.log;
}

TEST(Smoke, BadArgumentsAreRefused) {
  // Each of these must exit with 2 and print the usage text.
  for (const char* arguments : {"--frames", "--frames 0", "--frames x", "--close-after -1", "--speed 2", "--model"}) {
    testsupport::TempDir dir;
    SmokeRun run = Smoke(dir, arguments);
    EXPECT_EQ(run.exitCode, 2) << arguments;
    EXPECT_NE(run.output.find("usage:"), std::string::npos) << arguments;
  }
}

TEST(Smoke, AShotThatCannotBeWrittenFails) {
  testsupport::TempDir dir;
  SmokeRun run = Smoke(dir, "--frames 1 --shot missing-folder/shot.png");
  // Exit code 1 for a failed shot, kept apart from 2 for bad arguments.
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.log.find("Cannot write missing-folder/shot.png"), std::string::npos) << run.log;
}
