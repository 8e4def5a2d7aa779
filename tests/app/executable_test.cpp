// The program as a player starts it, on SDL's offscreen driver with the null sound device and a
// home folder of its own: a normal run over the demo data, the menu reached, and the exit status
// of each way the start can fail.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "program_run.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using testsupport::LogErrorLines;
using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

struct ProgramRun : testsupport::ProgramRun {
  std::string log;
};

class Program : public ::testing::Test {
 protected:
  std::string UserFolder() const { return home.path() + "/Documents/Thalvery 1.0"; }

  ProgramRun Start(const std::string& arguments, const std::string& homeFolder = "") {
    testsupport::ProgramRun run = testsupport::RunProgram(
        QUENLOR_THALVERY, arguments, work.path(),
        {"HOME=" + (homeFolder.empty() ? home.path() : homeFolder), "ALSOFT_DRIVERS=null"}, work.path());
    return ProgramRun{std::move(run), ReadFile(UserFolder() + "/vasklog.txt")};
  }

  // A copy of the demo data to break.
  std::string CopyData() {
    const std::string folder = work.path() + "/game";
    fs::copy(QUENLOR_DEMO_BIN "/game", folder, fs::copy_options::recursive);
    fs::copy_file(QUENLOR_DEMO_BIN "/game.dat", folder + ".dat");
    return folder;
  }

  TempDir home, work;
};

TEST_F(Program, RunsItsFramesOverTheDemoDataAndExitsCleanly) {
  const ProgramRun run = Start("--frames 60 --fixed-step 50");
  ASSERT_EQ(run.exitCode, 0) << run.errors << run.log;
  EXPECT_EQ(run.output, "frames=60 state=0\n") << run.errors;
  EXPECT_NE(run.log.find("VFS Init: [" QUENLOR_DEMO_BIN "/game]"), std::string::npos) << run.log;
  EXPECT_NE(run.log.find("Window title [Thalvery 0.76.7]"), std::string::npos) << run.log;
  EXPECT_NE(run.log.find("WinMain exit"), std::string::npos) << run.log;
  EXPECT_EQ(LogErrorLines(run.log), std::vector<std::string>{});
}

// From the splash through the loading screen, one picture per frame, to the main menu.
TEST_F(Program, ReachesTheMenuAfterTheLoading) {
  const std::string shot = work.file("menu.png");
  const ProgramRun run = Start("--frames 2000 --fixed-step 50 --seed 7 --shot-on-state 4:" + shot);
  ASSERT_EQ(run.exitCode, 0) << run.errors << run.log;
  EXPECT_NE(run.output.find(" state=4\n"), std::string::npos) << run.output;
  EXPECT_EQ(LogErrorLines(run.log), std::vector<std::string>{});
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load(shot.c_str(), &width, &height, &channels, 3);
  ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
  // Not a black frame: the menu's picture is there.
  long sum = 0;
  for (int i = 0; i < width * height * 3; ++i) sum += pixels[i];
  stbi_image_free(pixels);
  EXPECT_GT(sum / (width * height * 3), 20);
}

// Under a small file-size limit (ulimit -f 64) the archive's large entries go into the heap and a
// picture that does not fit is refused, not left half written: the program is not ended by
// SIGXFSZ, reaches the menu and exits with 0.
TEST_F(Program, RunsUnderASmallFileSizeLimit) {
  const std::string shot = work.file("menu.png");
  const std::string command = std::string("-c \"ulimit -f 64 && exec '") + QUENLOR_THALVERY +
                              "' --frames 2000 --fixed-step 50 --seed 7 --shot-on-state 4:'" + shot + "'\"";
  const testsupport::ProgramRun run = testsupport::RunProgram(
      "/bin/sh", command, work.path(), {"HOME=" + home.path(), "ALSOFT_DRIVERS=null"}, work.path());
  const std::string log = ReadFile(UserFolder() + "/vasklog.txt");
  ASSERT_EQ(run.exitCode, 0) << run.errors << log;
  EXPECT_NE(run.output.find(" state=4\n"), std::string::npos) << run.output;
  EXPECT_NE(log.find("unpacked into the heap"), std::string::npos) << log;
  EXPECT_EQ(LogErrorLines(log).size(), 1u) << log;
  EXPECT_NE(log.find("[ERROR] Cannot write " + shot), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(shot));
}

TEST_F(Program, ExitStatusOfEachFailure) {
  struct Case {
    const char* what;
    std::function<void(const std::string& data)> breakIt;
    int exitCode;
    const char* logged;
  } cases[] = {
      {"missing locale", [](const std::string& data) { fs::remove(data + "/locale.xml"); }, 1,
       "Failed to get file [locale.xml]"},
      {"broken scheme",
       [](const std::string& data) { std::ofstream(data + "/Glimmerlook.scheme", std::ios::trunc) << "<GUIScheme"; }, 1,
       "[ERROR] CEGUI::GenericException"},
      {"failing animation check",
       [](const std::string& data) {
         std::ofstream(data + "/init.lua", std::ios::trunc)
             << "addAniData(it.e02, at.eNormal, \"normal\", \"n.map\", 0, 1, true, false, false)\ncheckAniData()\n";
       },
       1, "type e02 does't contains eFalling animation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(work.path() + "/game");
    fs::remove(work.path() + "/game.dat");
    const std::string data = CopyData();
    c.breakIt(data);
    const ProgramRun run = Start("--data '" + data + "' --frames 5");
    EXPECT_EQ(run.exitCode, c.exitCode) << run.errors;
    EXPECT_EQ(run.output, "");
    EXPECT_NE(run.log.find(c.logged), std::string::npos) << run.log;
  }

  // A user folder that cannot be made: the message, 255 (-1), nothing else.
  const std::string file = home.file("plain");
  std::ofstream(file) << "x";
  const ProgramRun run = Start("--frames 5", file);
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_NE(run.errors.find("Error: Failed to load settings file. Please reinstal"), std::string::npos) << run.errors;
  EXPECT_EQ(run.output, "");
}

TEST_F(Program, BadCommandLineIsRefused) {
  for (const char* arguments : {"--frames", "--frames 0", "--fixed-step x", "--seed -1", "--shot-on-state 4",
                                "--shot-on-state 12:a.png", "--window"}) {
    SCOPED_TRACE(arguments);
    const ProgramRun run = Start(arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.errors.find("usage: thalvery"), std::string::npos) << run.errors;
  }
}

}  // namespace
