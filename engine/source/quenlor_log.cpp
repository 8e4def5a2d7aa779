/*
 * Writes timestamped, level-tagged lines to one process-wide log file, keeping records in memory
 * until Open succeeds and then writing them in order. One recursive mutex guards the file, the
 * open flag and the held records, so Open can call Write while it holds the lock. FormatString is
 * a separate printf-style helper.
 */
#include "quenlor_log.h"

#include <cstdarg>

#include "platform/clock.h"

namespace Quenlor {

namespace {
// Any level not listed, LOG_INFO included, gets the INFO tag.
const char* LevelTag(int level) {
  switch (level) {
    case LOG_ERROR: return " [ERROR] ";
    case LOG_SUCCESS: return " [SUCCESS] ";
    case LOG_WARN: return " [WARN] ";
    default: return " [INFO] ";
  }
}
}  // namespace

CLog& CLog::Instance() {
  static CLog log;
  return log;
}

CLog::CLog() = default;

CLog::~CLog() {
  if (m_pFile) std::fclose(m_pFile);
}

bool CLog::Open(const char* path) {
  std::lock_guard<std::recursive_mutex> lock(m_Mutex);
  FILE* file = std::fopen(path, "w+b");
  if (!file) return false;
  // The old file is closed only after the new one has opened, so a failed Open leaves the current
  // file in use.
  if (m_pFile) std::fclose(m_pFile);
  m_pFile = file;
  m_bOpen = true;
  std::vector<CLogRecord> pending;
  // The records are swapped out first, so the replayed Writes, which now see m_bOpen, go to the
  // file and not back into the vector.
  pending.swap(m_Pending);
  for (const CLogRecord& record : pending) Write(record.level, record.text);
  return true;
}

void CLog::Write(const int& level, const std::string& text) {
  try {
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (!m_bOpen) {
      m_Pending.push_back(CLogRecord{level, text});
      return;
    }
    std::tm now = plat::LocalTime();
    char stamp[16];
    std::strftime(stamp, sizeof(stamp), "%H:%M:%S", &now);
    std::string line;
    line.reserve(text.size() + 24);
    line += stamp;
    line += ' ';
    line += LevelTag(level);
    line += text;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), m_pFile);
    std::fflush(m_pFile);
  } catch (...) {
    // The log must never be the reason the program stops.
  }
}

std::string FormatString(std::string& out, const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // vsnprintf uses up args, so the second pass needs the copy. The count excludes the terminator:
  // 1500 characters of output make a 1501-byte string that is trimmed back to 1500.
  int needed = std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  if (needed < 0) {
    out.clear();
  } else if (static_cast<size_t>(needed) < sizeof(buffer)) {
    out.assign(buffer, static_cast<size_t>(needed));
  } else {
    std::string big(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(&big[0], big.size(), format, copy);
    big.resize(static_cast<size_t>(needed));
    out.swap(big);
  }
  va_end(copy);
  return out;
}

}  // namespace Quenlor
