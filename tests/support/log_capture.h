// The engine log's records written since the object was made. Tests run with the log file
// closed, so every record stays in the log's pending list.
#pragma once
#include <string>
#include <vector>

#include "quenlor_log.h"

namespace testsupport {

class LogCapture {
 public:
  LogCapture() : m_nMark(Quenlor::CLog::Instance().GetPending().size()) {}

  std::vector<Quenlor::CLogRecord> Records() const {
    const auto& pending = Quenlor::CLog::Instance().GetPending();
    return std::vector<Quenlor::CLogRecord>(pending.begin() + static_cast<long>(m_nMark), pending.end());
  }

  // How many records since the mark have exactly this level and text.
  int Count(int level, const std::string& text) const {
    int count = 0;
    for (const Quenlor::CLogRecord& record : Records())
      if (record.level == level && record.text == text) ++count;
    return count;
  }

 private:
  size_t m_nMark;
};

}  // namespace testsupport
