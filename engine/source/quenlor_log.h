// The engine's text log "vasklog.txt": one flushed line per record; records logged before
// the file opens are held and written when it opens.
#pragma once
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace Quenlor {

// LOG_WARN: damaged data the program recovered from (a default taken, a picture left out).
enum : int { LOG_ERROR = 0, LOG_INFO = 1, LOG_SUCCESS = 2, LOG_WARN = 3 };

struct CLogRecord {
  int level;
  std::string text;
};

class CLog {
 public:
  static CLog& Instance();

  // Public so that tests can work on an instance of their own.
  CLog();
  virtual ~CLog();
  CLog(const CLog&) = delete;
  CLog& operator=(const CLog&) = delete;

  // Creates or truncates the file; on success writes the held records. Failing keeps them.
  bool Open(const char* path);

  // "HH:mm:ss" + " " + tag + text + "\n" when open, else held in memory. Never throws. Any
  // thread may write.
  void Write(const int& level, const std::string& text);

  bool IsOpen() const { return m_bOpen; }
  const std::vector<CLogRecord>& GetPending() const { return m_Pending; }

 private:
  FILE* m_pFile = nullptr;
  bool m_bOpen = false;
  std::vector<CLogRecord> m_Pending;
  std::recursive_mutex m_Mutex;
};

// printf-style formatting; the buffer grows, so output is never cut.
std::string FormatString(std::string& out, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Shorthand for Quenlor::CLog::Instance().Write.
inline void LogWrite(int level, const std::string& text) { CLog::Instance().Write(level, text); }

// Recovered damage: "[file]: reason" at LOG_WARN; the reason says what was taken instead.
inline void LogRecovered(const std::string& file, const std::string& reason) {
  CLog::Instance().Write(LOG_WARN, "[" + file + "]: " + reason);
}

}  // namespace Quenlor
