// The program as a player starts it, with the null sound device and a home folder of its own:
// run to its end, or left running in the background and ended by a signal.
#pragma once
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "program_run.h"
#include "temp_dir.h"

namespace programtest {

namespace fs = std::filesystem;
using testsupport::ReadFile;

struct ProgramRun : testsupport::ProgramRun {
  std::string log;
};

// Kills the program when the test leaves early; a pid of 0 leaves it alone.
struct KillAtExit {
  pid_t pid;
  ~KillAtExit() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
};

class Program : public ::testing::Test {
 protected:
  std::string UserFolder() const { return home.path() + "/Documents/Thalvery 1.0"; }
  std::string Store() const { return UserFolder() + "/profiles.xml"; }
  std::string Log() const { return ReadFile(UserFolder() + "/vasklog.txt"); }
  // What the player is told when the quit's save fails in a folder closed to the store.
  std::string LostText() const {
    return "Your progress could not be saved in \"" + Store() +
           "\" (Permission denied): what changed since the last save is lost.";
  }

  ProgramRun Start(const std::string& arguments, const std::string& homeFolder = "",
                   std::vector<std::string> environment = {}, const std::string& program = QUENLOR_THALVERY) {
    environment.push_back("HOME=" + (homeFolder.empty() ? home.path() : homeFolder));
    environment.push_back("ALSOFT_DRIVERS=null");
    testsupport::ProgramRun run = testsupport::RunProgram(program, arguments, work.path(), environment, work.path());
    return ProgramRun{std::move(run), Log()};
  }

  // The program started in the background for as good as ever, its output thrown away and its
  // standard error kept in `errors` when given; the caller ends it. Root writes anywhere: with
  // `unprivileged` it runs without the capabilities that override file permissions.
  pid_t StartAndLeaveRunning(const std::string& errors = "", bool unprivileged = false) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    setenv("HOME", home.path().c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(errors.empty() ? quiet : open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    if (unprivileged && geteuid() == 0)
      execlp("setpriv", "setpriv", "--bounding-set=-dac_override,-dac_read_search", QUENLOR_THALVERY, "--frames",
             "1000000", static_cast<char*>(nullptr));
    else
      execl(QUENLOR_THALVERY, QUENLOR_THALVERY, "--frames", "1000000", static_cast<char*>(nullptr));
    _exit(127);
  }

  // Until `done` answers true (true), or for a minute. Only the bound is a time: it ends a wait
  // for what never comes.
  static bool WaitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 600; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return done();
  }

  // Until the log holds the line (true), or the program has had a minute.
  bool WaitForLogLine(const std::string& line) {
    return WaitUntil([&] { return Log().find(line) != std::string::npos; });
  }

  // The exit status once the program ends by itself; -1 when it did not within a minute (then
  // it is killed) or was ended by a signal.
  static int WaitForExit(pid_t pid) {
    int status = 0;
    const bool ended = WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; });
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Sends the signal and waits for the end, as WaitForExit.
  static int EndBySignal(pid_t pid, int signalNumber) {
    kill(pid, signalNumber);
    return WaitForExit(pid);
  }

  // A fresh user folder with the log in it, closed to the store.
  void ShutTheStoreOut() const {
    fs::remove_all(UserFolder());
    fs::create_directories(UserFolder());
    std::ofstream(UserFolder() + "/vasklog.txt") << "";
    fs::permissions(UserFolder(), fs::perms::owner_read | fs::perms::owner_exec);
  }
  // Until the program's first save into the shut folder has failed and its window stands (true),
  // or for a minute each.
  bool WaitForAFailedSaveAndTheWindow() {
    return WaitForLogLine("Failed to create [" + Store() + ".") && WaitForLogLine("Window title [");
  }
  void OpenTheFolder() const { fs::permissions(UserFolder(), fs::perms::owner_all); }

  // A copy of the demo data to break.
  std::string CopyData() {
    const std::string folder = work.path() + "/game";
    fs::copy(QUENLOR_DEMO_BIN "/game", folder, fs::copy_options::recursive);
    fs::copy_file(QUENLOR_DEMO_BIN "/game.dat", folder + ".dat");
    return folder;
  }

  testsupport::TempDir home, work;
};

}  // namespace programtest
