/*
 * Finds the user's documents folder and the folder holding the running executable. DocumentsFolder
 * tries the XDG_DOCUMENTS_DIR variable, then the user-dirs.dirs file under an absolute
 * XDG_CONFIG_HOME or the home's .config, and finally home plus "/Documents". The home comes from
 * HOME or the password database. The file is read whole by ReadSmallFile and parsed line by line
 * by ReadDocumentsLine, which copies the shell's quoting without running anything. Lines and files
 * that cannot be used are described into the optional `ignored` list, with reasons, instead of
 * failing.
 */
#include "platform/folders.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace plat {

namespace {

// The desktop writes a few hundred bytes; a larger file is not its list.
const size_t kMaxUserDirsSize = 64 * 1024;
const char kDocumentsKey[] = "XDG_DOCUMENTS_DIR";

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  std::string folder;
  if (home && *home) {
    folder = home;
  } else {
    // The password entry uses a fixed 16384-byte buffer. Any failure, or an entry without a home,
    // falls back to ".".
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
      folder = found->pw_dir;
    else
      folder = ".";
  }
  // Only one trailing slash is removed. HOME="/" becomes "", so joined paths such as home +
  // "/.config" still start with a single slash.
  if (!folder.empty() && folder.back() == '/') folder.pop_back();
  return folder;
}

// The whole file, when it is a regular file of a sane size; false with why when it is there but
// cannot be used. A missing file is no fault: `why` stays empty. Opened without blocking, so a
// pipe in its place cannot stop the start.
bool ReadSmallFile(const std::string& path, std::string& text, std::string& why) {
  int fd;
  do {
    // O_NONBLOCK lets opening a FIFO return at once instead of waiting for a writer.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // A missing file, or a missing folder on its path, is not worth reporting.
    if (errno != ENOENT && errno != ENOTDIR) why = std::strerror(errno);
    return false;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "not a regular file";
  } else if (static_cast<unsigned long long>(st.st_size) > kMaxUserDirsSize) {
    why = "larger than " + std::to_string(kMaxUserDirsSize) + " bytes";
  } else {
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(fd, buffer, sizeof(buffer));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) why = std::strerror(errno);
      if (got <= 0) break;
      text.append(buffer, static_cast<size_t>(got));
      if (text.size() > kMaxUserDirsSize) {
        why = "larger than " + std::to_string(kMaxUserDirsSize) + " bytes";
        break;
      }
    }
  }
  ::close(fd);
  // A read error after some data also returns false, because `why` is then set.
  return why.empty();
}

enum class LineKind { Other, Documents, Ignored };

// One line of user-dirs.dirs as the shell would read it, without evaluating anything:
// XDG_DOCUMENTS_DIR="$HOME/path" or XDG_DOCUMENTS_DIR="/path", a backslash escaping $ ` " \.
LineKind ReadDocumentsLine(const std::string& line, const std::string& home, std::string& folder, std::string& why) {
  // keyLength is the key without its terminating NUL.
  const size_t keyLength = sizeof(kDocumentsKey) - 1;
  size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line.compare(at, keyLength, kDocumentsKey) != 0) return LineKind::Other;
  at += keyLength;
  // The key must be followed by "=", a blank or the end of the line, so XDG_DOCUMENTS_DIRX=...
  // counts as Other.
  if (at < line.size() && line[at] != '=' && line[at] != ' ' && line[at] != '\t') return LineKind::Other;
  at = line.find_first_not_of(" \t", at);
  if (at == std::string::npos || line[at] != '=') {
    why = "no \"=\"";
    return LineKind::Ignored;
  }
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line[at] != '"') {
    why = "the path is not in double quotes";
    return LineKind::Ignored;
  }
  std::string value;
  bool closed = false, expands = false, startsAtHome = false;
  for (++at; at < line.size(); ++at) {
    const char c = line[at];
    if (c == '"') {
      closed = true;
      ++at;
      break;
    }
    if (c == '\\' && at + 1 < line.size() && std::strchr("$`\"\\", line[at + 1])) {
      value += line[++at];
    } else if (c == '$' && value.empty() && !startsAtHome && line.compare(at, 5, "$HOME") == 0 &&
               (at + 5 == line.size() || line[at + 5] == '/' || line[at + 5] == '"')) {
      startsAtHome = true;
      at += 4;
    } else if (c == '$' || c == '`') {
      // The expansion is noted here and rejected only after the syntax checks, so a syntax fault
      // is reported first.
      expands = true;
    } else if (c == '\0') {
      why = "a NUL byte in the path";
      return LineKind::Ignored;
    } else {
      value += c;
    }
  }
  if (!closed) {
    why = "no closing quote";
    return LineKind::Ignored;
  }
  at = line.find_first_not_of(" \t", at);
  // A trailing comment is allowed; anything else after the quote is not.
  if (at != std::string::npos && line[at] != '#') {
    why = "text after the closing quote";
    return LineKind::Ignored;
  }
  if (expands) {
    why = "only $HOME at the start is taken, nothing else is expanded";
    return LineKind::Ignored;
  }
  if (startsAtHome) {
    folder = home + value;
  } else if (!value.empty() && value[0] == '/') {
    folder = value;
  } else {
    why = value.empty() ? "an empty path" : "a relative path (" + value + ")";
    return LineKind::Ignored;
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty()) folder = "/";
  return LineKind::Documents;
}

// The documents folder the desktop's user-dirs.dirs names; empty when it names none.
std::string UserDirsDocuments(const std::string& home, std::vector<std::string>* ignored) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored and the home's .config is used instead.
  const std::string path = (config && config[0] == '/' ? std::string(config) : home + "/.config") + "/user-dirs.dirs";
  std::string text, why;
  if (!ReadSmallFile(path, text, why)) {
    if (!why.empty() && ignored) ignored->push_back("[" + path + "]: " + why + ", not read");
    return std::string();
  }
  // As the shell would: the last usable assignment wins.
  std::string documents;
  size_t lineNumber = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // CRLF line ends are tolerated.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    ++lineNumber;
    std::string folder;
    why.clear();
    switch (ReadDocumentsLine(line, home, folder, why)) {
      case LineKind::Documents:
        // A later usable line replaces an earlier one. An ignored line keeps whatever value came
        // before it.
        documents = folder;
        break;
      case LineKind::Ignored:
        if (ignored)
          ignored->push_back("[" + path + "] line " + std::to_string(lineNumber) + ": " + kDocumentsKey + " ignored, " +
                             why);
        break;
      case LineKind::Other:
        break;
    }
  }
  return documents;
}

}  // namespace

std::string DocumentsFolder(std::vector<std::string>* ignored) {
  const char* documents = std::getenv(kDocumentsKey);
  // The environment value is returned exactly as given, with no checks.
  if (documents && *documents) return documents;
  const std::string home = HomeFolder();
  const std::string listed = UserDirsDocuments(home, ignored);
  return listed.empty() ? home + "/Documents" : listed;
}

std::string ExecutableFolder() {
  std::vector<char> buffer(4096);
  for (;;) {
    // readlink neither terminates the string nor reports truncation, so a length equal to the
    // buffer size means the path may be cut off, and the buffer is doubled.
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return ".";
    if (static_cast<size_t>(length) < buffer.size()) {
      std::string path(buffer.data(), static_cast<size_t>(length));
      size_t slash = path.rfind('/');
      if (slash == std::string::npos) return ".";
      // An executable at "/prog" gives "/".
      return slash == 0 ? std::string("/") : path.substr(0, slash);
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace plat
