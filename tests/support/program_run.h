// A program started as a player starts it: its own process, a shell command line, its output
// kept; and the checks its log gets.
#pragma once
#include <string>
#include <vector>

namespace testsupport {

struct ProgramRun {
  int exitCode = -1;   // -1 when it did not exit normally
  std::string output;  // standard output
  std::string errors;  // standard error
};

// Runs `program arguments` in `folder` with `environment` ("NAME=value" sets, "-NAME" removes)
// on top of this process's; the output goes through files in `scratch`.
ProgramRun RunProgram(const std::string& program, const std::string& arguments, const std::string& folder,
                      const std::vector<std::string>& environment, const std::string& scratch);

// The log's error lines.
std::vector<std::string> LogErrorLines(const std::string& log);

// Whether the lines appear in the log in this order; `missing` gets the first that does not.
bool LogLinesInOrder(const std::string& log, const std::vector<std::string>& lines, std::string& missing);

}  // namespace testsupport
