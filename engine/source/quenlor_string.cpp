#include "quenlor_string.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace Quenlor {

namespace {
const char* const BLANKS = " \t\r";

// Position just after the last path separator (0 when there is none), past a drive "X:".
size_t FileNameStart(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  if (slash != std::string::npos) return slash + 1;
  if (path.size() >= 2 && path[1] == ':') return 2;
  return 0;
}
}  // namespace

void Trim(std::string& text, bool left, bool right) {
  if (right) {
    size_t last = text.find_last_not_of(BLANKS);
    text.erase(last == std::string::npos ? 0 : last + 1);
  }
  if (left) {
    size_t first = text.find_first_not_of(BLANKS);
    text.erase(0, first == std::string::npos ? text.size() : first);
  }
}

void GetFileDir(std::string& out, const char* path) {
  std::string text = path ? path : "";
  out = text.substr(0, FileNameStart(text));
}

void GetFileExt(std::string& out, const char* path) {
  std::string text = path ? path : "";
  size_t start = FileNameStart(text);
  size_t dot = text.find_last_of('.');
  if (dot == std::string::npos || dot < start)
    out.clear();
  else
    out = text.substr(dot);
}

unsigned HexStringToUInt(unsigned* out, const char* text) {
  unsigned value = 0;
  if (text && std::sscanf(text, "%x", &value) == 1 && out) *out = value;
  return out ? *out : value;
}

int StringToInt(int* out, const char* text) {
  // As atoi, whose overflow is undefined: strtol saturates at the long limits, then the int
  // limits apply, so an out-of-range number stays out of range for the caller's checks.
  int value = 0;
  if (text) {
    const int savedErrno = errno;
    const long wide = std::strtol(text, nullptr, 10);
    errno = savedErrno;
    if (wide > std::numeric_limits<int>::max()) {
      value = std::numeric_limits<int>::max();
    } else if (wide < std::numeric_limits<int>::min()) {
      value = std::numeric_limits<int>::min();
    } else {
      value = static_cast<int>(wide);
    }
  }
  if (out) *out = value;
  return value;
}

void ByteToHex(std::string& out, const unsigned char* byte) {
  char digits[3];
  std::snprintf(digits, sizeof(digits), "%02x", static_cast<unsigned>(*byte));
  out += digits;
}

bool ParseWholeLong(const char* text, long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtol(text, &end, 10);
  return errno == 0 && end != text && *end == '\0';
}

}  // namespace Quenlor
