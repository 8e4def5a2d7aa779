// quenlor_smoke as a user runs it, in a folder of its own (it writes vasklog.txt there).
#include <gtest/gtest.h>

#include <stb_image.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "temp_dir.h"

namespace {

struct SmokeRun {
  int exitCode = -1;
  std::string output;
  std::string log;
};

SmokeRun Smoke(const testsupport::TempDir& dir, const std::string& arguments) {
  std::string command = "cd '" + dir.path() + "' && '" QUENLOR_SMOKE "' " + arguments + " > out.txt 2>&1";
  int status = std::system(command.c_str());
  SmokeRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.output = testsupport::ReadFile(dir.file("out.txt"));
  run.log = testsupport::ReadFile(dir.file("vasklog.txt"));
  return run;
}

}  // namespace

TEST(Smoke, ShotHoldsTheClearColour) {
  testsupport::TempDir dir;
  SmokeRun run = Smoke(dir, "--frames 3 --shot shot.png");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("quenlor_smoke: 3 frames"), std::string::npos) << run.output;

  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load(dir.file("shot.png").c_str(), &width, &height, &channels, 3);
  ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
  size_t wrong = 0;
  for (int i = 0; i < width * height; ++i)
    wrong += pixels[i * 3] != 0x33 || pixels[i * 3 + 1] != 0x66 || pixels[i * 3 + 2] != 0x99;
  stbi_image_free(pixels);
  EXPECT_EQ(wrong, 0u);
}

TEST(Smoke, CloseRequestEndsTheLoopAtTheNextFramesStart) {
  testsupport::TempDir dir;
  SmokeRun run = Smoke(dir, "--close-after 2");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // Two frames ended; the third stopped at its start calls.
  EXPECT_NE(run.output.find("quenlor_smoke: 2 frames"), std::string::npos) << run.output;
  EXPECT_NE(run.log.find(" [INFO] D3D9 : Created D3D9 Rendering Window '' : 800x600, 32bpp\n"), std::string::npos)
      << run.log;
  EXPECT_NE(run.log.find("D3D9 : Shutting down cleanly."), std::string::npos) << run.log;
}

TEST(Smoke, BadArgumentsAreRefused) {
  for (const char* arguments : {"--frames", "--frames 0", "--frames x", "--close-after -1", "--speed 2"}) {
    testsupport::TempDir dir;
    SmokeRun run = Smoke(dir, arguments);
    EXPECT_EQ(run.exitCode, 2) << arguments;
    EXPECT_NE(run.output.find("usage:"), std::string::npos) << arguments;
  }
}

TEST(Smoke, AShotThatCannotBeWrittenFails) {
  testsupport::TempDir dir;
  SmokeRun run = Smoke(dir, "--frames 1 --shot missing-folder/shot.png");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.log.find("quenlor_smoke: cannot write missing-folder/shot.png"), std::string::npos) << run.log;
}
