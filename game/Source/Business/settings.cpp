#include "settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tinyxml.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Services/kxmlwrapper.h"
#include "Services/services.h"
#include "Services/singleton.h"
#include "quenlor_log.h"
#include "quenlor_string.h"

extern const CSingletonCreator g_settingsHolderCreator;

namespace {

// A player store is a few kilobytes; anything near this is not one.
constexpr off_t kMaxStoreFileSize = 16 * 1024 * 1024;
// Deeper nesting than any store has; TinyXML parses recursively.
constexpr size_t kMaxStoreNesting = 64;

enum class FileState { Missing, NotRegular, Unreadable, Read };

// What a path that is not a regular file is, for the log.
const char* fileKind(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Opens a store file for reading only when it is a regular file: O_NONBLOCK keeps a named pipe
// from blocking the open, fstat on the descriptor checks what was opened. kind names what it
// is otherwise.
int openRegularFile(const std::string& path, FileState& state, const char*& kind) {
  kind = nullptr;
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    state = errno == ENOENT ? FileState::Missing : FileState::Unreadable;
    return -1;
  }
  struct stat info;
  if (fstat(fd, &info) != 0) {
    ::close(fd);
    state = FileState::Unreadable;
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    kind = fileKind(info.st_mode);
    state = FileState::NotRegular;
    return -1;
  }
  state = FileState::Read;
  return fd;
}

// Reads at most the size limit plus one byte: more than the limit is not a store. False on a
// read error or a file past the limit.
bool readLimited(int fd, std::string& bytes) {
  const size_t limit = static_cast<size_t>(kMaxStoreFileSize);
  bytes.clear();
  char buffer[65536];
  while (bytes.size() <= limit) {
    const size_t want = std::min(sizeof(buffer), limit + 1 - bytes.size());
    ssize_t got = ::read(fd, buffer, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  return bytes.size() <= limit;
}

FileState readStoreFile(const std::string& path, std::string& bytes, const char*& kind) {
  FileState state;
  int fd = openRegularFile(path, state, kind);
  if (fd < 0) return state;
  if (!readLimited(fd, bytes)) {
    state = FileState::Unreadable;
    bytes.clear();
  }
  ::close(fd);
  return state;
}

int readNumber(const TiXmlElement* element, const char* name) {
  return Quenlor::StringToInt(nullptr, element->Attribute(name));
}

const TiXmlElement* childElement(const TiXmlNode* parent, const char* name) {
  const TiXmlNode* node = parent->FirstChild(name);
  return node ? node->ToElement() : nullptr;
}

FILE* openForWriting(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, "wb");
  if (!file) ::close(fd);
  return file;
}

void syncFolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  ::close(fd);
}

void logError(const char* format, const std::string& path) {
  std::string text;
  Quenlor::FormatString(text, format, path.c_str());
  Quenlor::LogWrite(Quenlor::LOG_ERROR, text);
}

CStoreFileOps& defaultFileOps() {
  static CStoreFileOps ops;
  return ops;
}

}  // namespace

FILE* CStoreFileOps::open(const std::string& path, const char* mode) {
  if (std::strchr(mode, 'w')) return openForWriting(path);
  return std::fopen(path.c_str(), mode);
}

bool CStoreFileOps::write(const TiXmlDocument& document, FILE* file) {
  return document.SaveFile(file) && std::ferror(file) == 0;
}

bool CStoreFileOps::flush(FILE* file) {
  return std::fflush(file) == 0 && fsync(fileno(file)) == 0;
}

bool CStoreFileOps::close(FILE* file) { return std::fclose(file) == 0; }

bool CStoreFileOps::rename(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool CStoreFileOps::copy(const std::string& from, const std::string& to) {
  // Only a regular file within the size limit is copied: a device or a pipe could feed the copy
  // for ever.
  FileState state;
  const char* kind;
  int in = openRegularFile(from, state, kind);
  if (in < 0) return false;
  std::string bytes;
  const bool read = readLimited(in, bytes);
  ::close(in);
  if (!read) return false;
  // Through a temporary file, so a failed copy leaves an older target whole.
  const std::string temporary = to + ".tmp";
  FILE* out = openForWriting(temporary);
  if (!out) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  ok = ok && std::fflush(out) == 0 && fsync(fileno(out)) == 0;
  ok = (std::fclose(out) == 0) && ok;
  ok = ok && std::rename(temporary.c_str(), to.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

bool parseStoreText(const std::string& bytes, TiXmlDocument& document) {
  // As the library's file reader: "\r\n" and a lone "\r" become "\n".
  std::string text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      text += '\n';
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      text += bytes[i];
    }
  }
  if (!xmlNestingWithin(text.c_str(), kMaxStoreNesting)) {
    Quenlor::LogWrite(Quenlor::LOG_ERROR, "profiles.xml nests too deep to be a player store");
    return false;
  }
  // The parser steps over a UTF-8 sequence by its lead byte, past the terminator when the text
  // ends inside one: the bytes it may step into stay in the string.
  text.append(4, '\0');
  document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
  return !document.Error();
}

StoreReadReport readStore(const TiXmlDocument& document, CProfileList& profiles,
                          CTopScores& topScores, SETTINGS& settings) {
  StoreReadReport report;
  const TiXmlElement* root = childElement(&document, "root");
  if (!root) return report;
  report.hasRoot = true;

  if (const TiXmlElement* element = childElement(root, "profiles")) {
    report.hasProfiles = true;
    report.profilesIntact = profiles.load(element);
  }
  report.scoresIntact = topScores.load(childElement(root, "topScores"));

  if (const TiXmlElement* element = root->FirstChildElement("settings")) {
    report.hasSettings = true;
    settings.volume = readNumber(element, "volume");
    settings.music = readNumber(element, "music");
    settings.fullscreen = readNumber(element, "fullscreen") != 0;
  }
  return report;
}

std::shared_ptr<CSettingsManager>& CSettingsManager::getSingleton() {
  static std::shared_ptr<CSettingsManager> holder;
  g_settingsHolderCreator.touch();
  return holder;
}

CSettingsManager::CSettingsManager() : m_pFileOps(&defaultFileOps()) {
  setDefaultSettings();
  int width = 0;
  int height = 0;
  CGameServices::getSingleton().getDesktopSize(width, height);
  settings.desktopWidth = width;
  settings.desktopHeight = height;
  std::fprintf(stderr, "CSettingsManager: desktop resolution is [%ix%i]\n", width, height);
}

CSettingsManager::~CSettingsManager() {
  delete profiles;
  delete topScores;
}

void CSettingsManager::setFileOps(CStoreFileOps* ops) {
  m_pFileOps = ops ? ops : &defaultFileOps();
}

void CSettingsManager::loadSettings() {
  const std::string path = getProfilesFilePath();
  std::string bytes;
  const char* kind = nullptr;
  FileState state = readStoreFile(path, bytes, kind);
  TiXmlDocument document;
  bool parsed = state == FileState::Read && parseStoreText(bytes, document);

  delete profiles;
  delete topScores;
  profiles = new CProfileList;
  topScores = new CTopScores;
  StoreReadReport report = readStore(document, *profiles, *topScores, settings);

  bool structureMissing = !report.hasRoot || !report.hasProfiles || !report.hasSettings;
  if (state == FileState::NotRegular) {
    // Nothing to read or copy; whatever it is stays as it is.
    m_bSaveBlocked = true;
    std::string text;
    Quenlor::FormatString(text, "[%s] is %s, not a player store; it is not read and will not be replaced in this run",
                          path.c_str(), kind);
    Quenlor::LogWrite(Quenlor::LOG_ERROR, text);
  } else if (state != FileState::Missing &&
      (!parsed || structureMissing || !report.profilesIntact || !report.scoresIntact)) {
    // Whatever replaces a damaged file must not destroy what the player may still recover.
    logError("[%s] is damaged; keeping a copy in profiles.xml.bak", path);
    if (!m_pFileOps->copy(path, path + ".bak")) {
      m_bSaveBlocked = true;
      logError("Failed to copy [%s] to profiles.xml.bak; it will not be replaced in this run", path);
    }
  }

  bool outOfRange = settings.music < 0 || settings.music > 50 || settings.volume < 0 ||
                    settings.volume > 50;
  if (outOfRange || structureMissing) resetSettings();
}

void CSettingsManager::saveSettings() {
  const std::string path = getProfilesFilePath();
  if (m_bSaveBlocked) {
    logError("Not saving [%s]: the damaged file could not be backed up", path);
    return;
  }
  TiXmlDocument document;
  TiXmlElement* root = new TiXmlElement("root");
  document.LinkEndChild(root);

  TiXmlElement* profilesElement = new TiXmlElement("profiles");
  root->LinkEndChild(profilesElement);
  if (profiles) {
    profiles->save(profilesElement);
  } else {
    CProfileList().save(profilesElement);
  }

  TiXmlElement* scoresElement = new TiXmlElement("topScores");
  root->LinkEndChild(scoresElement);
  if (topScores) topScores->save(scoresElement);

  TiXmlElement* settingsElement = new TiXmlElement("settings");
  settingsElement->SetAttribute("volume", settings.volume);
  settingsElement->SetAttribute("music", settings.music);
  settingsElement->SetAttribute("fullscreen", settings.fullscreen ? 1 : 0);
  root->LinkEndChild(settingsElement);

  const std::string temporary = path + ".tmp";
  FILE* file = m_pFileOps->open(temporary, "wb");
  if (!file) {
    logError("Failed to create [%s]; profiles.xml left as it was", temporary);
    return;
  }
  bool ok = m_pFileOps->write(document, file) && m_pFileOps->flush(file);
  ok = m_pFileOps->close(file) && ok;
  ok = ok && m_pFileOps->rename(temporary, path);
  if (!ok) {
    ::unlink(temporary.c_str());
    logError("Failed to save [%s]; the previous file is left as it was", path);
    return;
  }
  syncFolderOf(path);
}

void CSettingsManager::setDefaultSettings() {
  settings.fullscreen = true;
  settings.music = 25;
  settings.volume = 50;
  CGameServices& services = CGameServices::getSingleton();
  services.musicVolume = static_cast<float>(settings.music / 50.0);
  services.effectsVolume = static_cast<float>(settings.volume / 50.0);
}

void CSettingsManager::resetSettings() {
  setDefaultSettings();
  saveSettings();
}

std::string getProfilesFilePath() {
  return CGameServices::getSingleton().getUserDataFolder() + "/profiles.xml";
}
