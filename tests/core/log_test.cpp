/*
 * Exercises CLog on temporary files. Records written before Open are held and then written first,
 * in order. Each line is a time stamp, two spaces, the level in brackets and the text. A failed
 * Open keeps the held records, and FormatString output has no length cap.
 */
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <vector>

#include "quenlor_exception.h"
#include "quenlor_log.h"
#include "temp_dir.h"

using namespace Quenlor;
using testsupport::ReadFile;
using testsupport::TempDir;

namespace {
// Splits text at '\n'; getline drops the separators, and a final newline adds no empty line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
}  // namespace

TEST(Log, HeldRecordsComeFirstAndEveryLineHasItsShape) {
  TempDir dir;
  CLog log;
  log.Write(LOG_ERROR, "first");
  log.Write(LOG_SUCCESS, "second");
  ASSERT_TRUE(log.Open(dir.file("vasklog.txt").c_str()));
  log.Write(LOG_INFO, "third");
  log.Write(LOG_WARN, "fourth");

  // The file is read while the log is still open, so each record must already be written out.
  std::string text = ReadFile(dir.file("vasklog.txt"));  // readable before the log closes
  // Lines end in '\n' alone, with no '\r'.
  EXPECT_EQ(text.find('\r'), std::string::npos);
  ASSERT_EQ(text.back(), '\n');
  std::vector<std::string> lines = Lines(text);
  ASSERT_EQ(lines.size(), 4u);
  const std::regex shape(R"(^\d\d:\d\d:\d\d  \[(ERROR|INFO|SUCCESS|WARN)\] (.*)$)");
  const char* expected[][2] = {{"ERROR", "first"}, {"SUCCESS", "second"}, {"INFO", "third"}, {"WARN", "fourth"}};
  for (size_t i = 0; i < lines.size(); ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[i], m, shape)) << lines[i];
    EXPECT_EQ(m[1], expected[i][0]);
    EXPECT_EQ(m[2], expected[i][1]);
  }
}

TEST(Log, FailedOpenKeepsTheRecords) {
  TempDir dir;
  CLog log;
  log.Write(LOG_INFO, "kept");
  // The open fails because the folder does not exist, and the held record stays pending.
  EXPECT_FALSE(log.Open(dir.file("no/such/folder/vasklog.txt").c_str()));
  EXPECT_FALSE(log.IsOpen());
  log.Write(LOG_INFO, "also kept");
  ASSERT_TRUE(log.Open(dir.file("vasklog.txt").c_str()));
  std::vector<std::string> lines = Lines(ReadFile(dir.file("vasklog.txt")));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("kept"), std::string::npos);
  EXPECT_NE(lines[1].find("also kept"), std::string::npos);
  // The successful open moved both held records into the file.
  EXPECT_TRUE(log.GetPending().empty());
}

TEST(Log, MultiLineTextIsOneRecordAndBytesPassUnchanged) {
  TempDir dir;
  CLog log;
  ASSERT_TRUE(log.Open(dir.file("vasklog.txt").c_str()));
  log.Write(LOG_INFO, "a\nb \xC0\xFF");
  std::string text = ReadFile(dir.file("vasklog.txt"));
  // substr(8) skips the eight characters of "hh:mm:ss". The embedded newline and high bytes are
  // written as given, and the record ends with one '\n'.
  EXPECT_EQ(text.substr(8), "  [INFO] a\nb \xC0\xFF\n");
}

TEST(FormatString, LongOutputIsNeverCut) {
  std::string big(5000, 'x');
  std::string out;
  // The result is written into out and returned; 5000 x's plus the two brackets make 5002
  // characters.
  EXPECT_EQ(FormatString(out, "[%s]", big.c_str()), "[" + big + "]");
  EXPECT_EQ(out.size(), 5002u);
  EXPECT_EQ(FormatString(out, "%d-%s", 42, "ok"), "42-ok");
}
