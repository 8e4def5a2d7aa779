// Reads what the engine log holds in memory (it is not opened in tests).
#pragma once
#include <string>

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

}  // namespace testsupport
