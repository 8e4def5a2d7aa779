// The program as a player starts it, on SDL's offscreen driver with the null sound device and a
// home folder of its own: a normal run over the demo data, the menu reached, how each way the
// start can fail reaches the player, and one copy of the game per user folder.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "program_fixture.h"
#include "program_run.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using programtest::Program;
using programtest::ProgramRun;
using testsupport::LogErrorLines;
using testsupport::ReadFile;

namespace {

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
  // Each reaches the player on standard error and the log as an error, with the same text.
  struct Case {
    const char* what;
    std::function<void(const std::string& data)> breakIt;
    int exitCode;
    const char* fatal;
  } cases[] = {
      {"missing locale", [](const std::string& data) { fs::remove(data + "/locale.xml"); }, 1,
       "Failed to get file [locale.xml]"},
      {"broken scheme",
       [](const std::string& data) { std::ofstream(data + "/Glimmerlook.scheme", std::ios::trunc) << "<GUIScheme"; }, 1,
       "CEGUI::GenericException"},
      {"failing animation check",
       [](const std::string& data) {
         std::ofstream(data + "/init.lua", std::ios::trunc)
             << "addAniData(it.e02, at.eNormal, \"normal\", \"n.map\", 0, 1, true, false, false)\ncheckAniData()\n";
       },
       1, "init.lua: type e02 does't contains eFalling animation"},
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
    EXPECT_NE(run.errors.find(std::string("Error: ") + c.fatal), std::string::npos) << run.errors;
    EXPECT_NE(run.log.find(std::string(" [ERROR] ") + c.fatal), std::string::npos) << run.log;
  }

  // A user folder that cannot be made: the message, 255 (-1), nothing else.
  const std::string file = home.file("plain");
  std::ofstream(file) << "x";
  const ProgramRun run = Start("--frames 5", file);
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_NE(run.errors.find("Error: Failed to load settings file. Please reinstal"), std::string::npos) << run.errors;
  EXPECT_EQ(run.output, "");
}

// No display at all: SDL would fall back to its offscreen driver and run unseen until killed.
TEST_F(Program, WithoutADisplayItSaysSoAndEndsWithOne) {
  const ProgramRun run = Start("--frames 5", "", {"-DISPLAY", "-WAYLAND_DISPLAY", "-SDL_VIDEODRIVER"});
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_EQ(run.output, "");
  const std::string text = "No display to show the game on: neither DISPLAY nor WAYLAND_DISPLAY is set";
  EXPECT_NE(run.errors.find("Error: " + text), std::string::npos) << run.errors;
  EXPECT_NE(run.log.find(" [ERROR] " + text), std::string::npos) << run.log;
  EXPECT_FALSE(fs::exists(UserFolder() + "/profiles.xml"));
}

// Nothing the player does could be kept: the game says so instead of running without a log and
// a store. As root, which writes anywhere, the program runs without the capabilities that
// override file permissions.
TEST_F(Program, AUserFolderItCannotWriteInIsAFatalError) {
  fs::create_directories(UserFolder());
  fs::permissions(UserFolder(), fs::perms::owner_read | fs::perms::owner_exec);
  const ProgramRun run =
      geteuid() == 0 ? Start("--bounding-set=-dac_override,-dac_read_search '" QUENLOR_THALVERY "' --frames 5", "", {},
                             "setpriv")
                     : Start("--frames 5");
  fs::permissions(UserFolder(), fs::perms::owner_all);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.errors.find("Error: Cannot write in the user folder: [" + UserFolder() + "/vasklog.txt]"),
            std::string::npos)
      << run.errors;
  EXPECT_TRUE(fs::is_empty(UserFolder()));
}

// A second copy on the same user folder stops at once and leaves the first one's log alone;
// once the first copy dies, even killed, the next one starts.
TEST_F(Program, ASecondCopySaysTheGameIsRunningUntilTheFirstDies) {
  const std::string log = UserFolder() + "/vasklog.txt";
  const pid_t first = StartAndLeaveRunning();
  ASSERT_GE(first, 0);
  programtest::KillAtExit killer{first};
  // Its start is over: the stale temporary files removed, the fresh store saved.
  ASSERT_TRUE(WaitForLogLine("Start-up done")) << ReadFile(log);

  // A save left unfinished by a copy that died (the name of a process that is no copy of the
  // game: the running copy never uses it): the refused copy leaves it alone; the next start,
  // after the first copy died, removes it.
  const std::string unfinished = UserFolder() + "/profiles.xml." + std::to_string(getpid()) + "-1.tmp";
  std::ofstream(unfinished) << "<root><prof";
  const ProgramRun second = Start("--frames 5");
  EXPECT_TRUE(fs::exists(unfinished));
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_EQ(second.output, "");
  EXPECT_NE(second.errors.find("Error: The game is already running for the user folder [" + UserFolder() + "]"),
            std::string::npos)
      << second.errors;
  EXPECT_NE(second.log.find("WinMain enter"), std::string::npos);  // not truncated
  EXPECT_EQ(second.log.find("already running"), std::string::npos);

  ASSERT_EQ(kill(first, SIGKILL), 0);
  ASSERT_EQ(waitpid(first, nullptr, 0), first);
  killer.pid = 0;
  const ProgramRun third = Start("--frames 5");
  EXPECT_EQ(third.exitCode, 0) << third.errors;
  EXPECT_EQ(third.output, "frames=5 state=0\n");
  EXPECT_FALSE(fs::exists(unfinished));
  EXPECT_NE(third.log.find("Removed [" + unfinished + "]"), std::string::npos) << third.log;
}

// A closed terminal or a logout (SIGHUP) ends the game as SIGTERM and Ctrl+C do: through its
// clean shutdown, with exit status 0 and the log's last line.
TEST_F(Program, EndsCleanlyOnTerminationSignals) {
  const std::string log = UserFolder() + "/vasklog.txt";
  for (const int signalNumber : {SIGHUP, SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signalNumber));
    fs::remove(log);
    const pid_t pid = StartAndLeaveRunning();
    ASSERT_GE(pid, 0);
    // The window exists once the device is up.
    const bool started = WaitForLogLine("Window title [");
    const int status = EndBySignal(pid, started ? signalNumber : SIGKILL);
    ASSERT_TRUE(started) << ReadFile(log);
    EXPECT_EQ(status, 0) << "-1: ended by a signal, or not within 30 s";
    EXPECT_NE(ReadFile(log).find("WinMain exit"), std::string::npos) << ReadFile(log);
  }
}

// A quit by signal while saving fails saves once more, while the window still stands: the store
// reaches the disk once the folder can be written again; while it still cannot, the player is
// told (standard error, the log) and the exit status says so. The folder is closed to the store
// only: the log is there already.
TEST_F(Program, AQuitBySignalSavesWhatFailedToSaveOrSaysItIsLost) {
  const std::string errors = work.file("errors.txt");
  const struct {
    int signalNumber;
    bool writableAgain;
  } cases[] = {{SIGTERM, true}, {SIGHUP, false}, {SIGINT, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signalNumber)) + (c.writableAgain ? ", writable again" : ", still closed"));
    ShutTheStoreOut();
    const pid_t pid = StartAndLeaveRunning(errors, true);
    ASSERT_GT(pid, 0);
    const bool started = WaitForAFailedSaveAndTheWindow();
    if (c.writableAgain) OpenTheFolder();
    const int status = EndBySignal(pid, started ? c.signalNumber : SIGKILL);
    OpenTheFolder();
    const std::string log = Log();
    ASSERT_TRUE(started) << log;
    std::string missing;
    EXPECT_TRUE(testsupport::LogLinesInOrder(log, {"saving once more at quit", "Render window destroyed"}, missing))
        << missing << "\n" << log;
    if (c.writableAgain) {
      EXPECT_EQ(status, 0);
      EXPECT_NE(ReadFile(Store()).find("<settings volume=\"50\""), std::string::npos) << log;
      EXPECT_EQ(ReadFile(errors).find("could not be saved"), std::string::npos) << ReadFile(errors);
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_FALSE(fs::exists(Store()));
      EXPECT_NE(ReadFile(errors).find("Error: " + LostText()), std::string::npos) << ReadFile(errors);
      EXPECT_NE(log.find(" [ERROR] " + LostText()), std::string::npos) << log;
    }
  }
}

TEST_F(Program, BadCommandLineIsRefused) {
  for (const char* arguments : {"--frames", "--frames 0", "--fixed-step x", "--seed -1", "--shot-on-state 4",
                                "--shot-on-state 12:a.png", "--window", "game", "--fixed-step inf"}) {
    SCOPED_TRACE(arguments);
    const ProgramRun run = Start(arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.errors.find("usage: thalvery"), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(UserFolder()));
  }
}

// The usage on standard output, a line per option, and nothing started.
TEST_F(Program, HelpPrintsTheUsageAndExitsWithZero) {
  for (const char* arguments : {"--help", "-h"}) {
    SCOPED_TRACE(arguments);
    const ProgramRun run = Start(arguments);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output.rfind("usage: thalvery", 0), 0u) << run.output;
    for (const char* option : {"\n  --data DIR ", "\n  --frames N ", "\n  --fixed-step MS ", "\n  --seed N ",
                               "\n  --shot-on-state S:FILE ", "\n  -h, --help "})
      EXPECT_NE(run.output.find(option), std::string::npos) << option;
    EXPECT_FALSE(fs::exists(UserFolder()));
  }
}

}  // namespace
