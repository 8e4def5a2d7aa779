// Reads what the engine log holds in memory (it is not opened in tests).
#pragma once
#include <string>
#include <vector>

#include "quenlor_log.h"

namespace testsupport {

// True when a held record of the log contains the text.
inline bool LogHas(const std::string& text) {
  for (const Quenlor::CLogRecord& record : Quenlor::CLog::Instance().GetPending()) {
    if (record.text.find(text) != std::string::npos) return true;
  }
  return false;
}

// Number of held records, to look only at what came after a point.
inline size_t LogSize() { return Quenlor::CLog::Instance().GetPending().size(); }

inline bool LogHasSince(size_t start, const std::string& text) {
  const auto& records = Quenlor::CLog::Instance().GetPending();
  for (size_t i = start; i < records.size(); ++i) {
    if (records[i].text.find(text) != std::string::npos) return true;
  }
  return false;
}

// The records held since the object was made.
class LogCapture {
 public:
  LogCapture() : m_nMark(LogSize()) {}
  // Looks only at what comes from now on.
  void Mark() { m_nMark = LogSize(); }

  std::vector<Quenlor::CLogRecord> Records() const {
    const auto& pending = Quenlor::CLog::Instance().GetPending();
    return std::vector<Quenlor::CLogRecord>(pending.begin() + static_cast<long>(m_nMark), pending.end());
  }

  // How many of them have exactly this level and text.
  int Count(int level, const std::string& text) const {
    int count = 0;
    for (const Quenlor::CLogRecord& record : Records())
      if (record.level == level && record.text == text) ++count;
    return count;
  }

  // How many of them have this level and contain `fragment`.
  int CountContaining(int level, const std::string& fragment) const {
    int count = 0;
    for (const Quenlor::CLogRecord& record : Records())
      if (record.level == level && record.text.find(fragment) != std::string::npos) ++count;
    return count;
  }
  bool Has(int level, const std::string& fragment) const { return CountContaining(level, fragment) > 0; }

  // Every record as "<level>: <text>" lines, for failure messages.
  std::string Text() const {
    std::string text;
    for (const Quenlor::CLogRecord& record : Records()) text += std::to_string(record.level) + ": " + record.text + "\n";
    return text;
  }

 private:
  size_t m_nMark;
};

}  // namespace testsupport
