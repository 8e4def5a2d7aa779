// The engine log's records since a mark. Tests run with the log file closed, so every record
// stays in CLog's pending list.
#pragma once
#include <string>
#include <vector>

#include "quenlor_log.h"

namespace testsupport {

class LogCapture {
 public:
  LogCapture() { Mark(); }
  void Mark() { m_nMark = Quenlor::CLog::Instance().GetPending().size(); }

  // Records at `level` since the mark that contain `fragment`.
  int Count(int level, const std::string& fragment) const {
    int count = 0;
    const auto& records = Quenlor::CLog::Instance().GetPending();
    for (size_t i = m_nMark; i < records.size(); ++i)
      if (records[i].level == level && records[i].text.find(fragment) != std::string::npos) ++count;
    return count;
  }
  bool Has(int level, const std::string& fragment) const { return Count(level, fragment) > 0; }

  std::string Text() const {
    std::string text;
    const auto& records = Quenlor::CLog::Instance().GetPending();
    for (size_t i = m_nMark; i < records.size(); ++i)
      text += std::to_string(records[i].level) + ": " + records[i].text + "\n";
    return text;
  }

 private:
  size_t m_nMark = 0;
};

}  // namespace testsupport
