/*
 * Starts a program through the shell in a chosen folder and environment, catching its two streams
 * in scratch files, and scans a log's text for error lines or for lines in order.
 */
#include "program_run.h"

#include <sys/wait.h>

#include <cstdlib>

#include "temp_dir.h"

namespace testsupport {

ProgramRun RunProgram(const std::string& program, const std::string& arguments, const std::string& folder,
                      const std::vector<std::string>& environment, const std::string& scratch) {
  // env takes its removals before its settings.
  std::string command = "cd '" + folder + "' && env";
  // An item starting with '-' becomes env -u NAME; {"-HOME", "A=1"} gives env -u 'HOME' 'A=1'.
  for (const std::string& item : environment)
    if (item[0] == '-') command += " -u '" + item.substr(1) + "'";
  for (const std::string& item : environment)
    if (item[0] != '-') command += " '" + item + "'";
  // The arguments go in unquoted, so the shell splits them into words.
  command += " '" + program + "' " + arguments + " > '" + scratch + "/out.txt' 2> '" + scratch + "/err.txt'";
  const int status = std::system(command.c_str());
  ProgramRun run;
  // A program ended by a signal has no exit status and reports -1.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.output = ReadFile(scratch + "/out.txt");
  run.errors = ReadFile(scratch + "/err.txt");
  return run;
}

std::vector<std::string> LogErrorLines(const std::string& log) {
  std::vector<std::string> errors;
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    // A last line with no newline is still examined.
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(start, end - start);
    if (line.find(" [ERROR] ") != std::string::npos) errors.push_back(line);
    start = end + 1;
  }
  return errors;
}

bool LogLinesInOrder(const std::string& log, const std::vector<std::string>& lines, std::string& missing) {
  size_t at = 0;
  for (const std::string& line : lines) {
    // Each search starts after the end of the previous match, so the lines must come in order
    // without overlapping; "a" then "b" in "ba" fails on "b".
    at = log.find(line, at);
    if (at == std::string::npos) {
      missing = line;
      return false;
    }
    at += line.size();
  }
  return true;
}

}  // namespace testsupport
