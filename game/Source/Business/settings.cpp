#include "settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tinyxml.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kxmlwrapper.h"
#include "quenlor_log.h"
#include "quenlor_string.h"
#include "services.h"
#include "singleton.h"

extern const CSingletonCreator g_settingsHolderCreator;

namespace {

// A player store is a few kilobytes; anything near this is not one.
constexpr off_t kMaxStoreFileSize = 16 * 1024 * 1024;
// Deeper nesting than any store has; TinyXML parses recursively.
constexpr size_t kMaxStoreNesting = 64;

enum class FileState { Missing, Unreadable, Read };

FileState readStoreFile(const std::string& path, std::string& bytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? FileState::Missing : FileState::Unreadable;
  struct stat info;
  FileState state = FileState::Unreadable;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxStoreFileSize) {
    bytes.assign(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    state = FileState::Read;
    while (done < bytes.size()) {
      ssize_t got = ::read(fd, &bytes[done], bytes.size() - done);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        state = FileState::Unreadable;
        break;
      }
      if (got == 0) break;
      done += static_cast<size_t>(got);
    }
    bytes.resize(done);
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
  FILE* in = std::fopen(from.c_str(), "rb");
  if (!in) return false;
  // Through a temporary file, so a failed copy leaves an older target whole.
  const std::string temporary = to + ".tmp";
  FILE* out = openForWriting(temporary);
  if (!out) {
    std::fclose(in);
    return false;
  }
  char buffer[16384];
  bool ok = true;
  for (;;) {
    size_t got = std::fread(buffer, 1, sizeof(buffer), in);
    if (got > 0 && std::fwrite(buffer, 1, got, out) != got) {
      ok = false;
      break;
    }
    if (got < sizeof(buffer)) break;
  }
  ok = ok && !std::ferror(in);
  ok = ok && std::fflush(out) == 0 && fsync(fileno(out)) == 0;
  ok = (std::fclose(out) == 0) && ok;
  std::fclose(in);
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
  FileState state = readStoreFile(path, bytes);
  TiXmlDocument document;
  bool parsed = state == FileState::Read && parseStoreText(bytes, document);

  delete profiles;
  delete topScores;
  profiles = new CProfileList;
  topScores = new CTopScores;
  StoreReadReport report = readStore(document, *profiles, *topScores, settings);

  bool structureMissing = !report.hasRoot || !report.hasProfiles || !report.hasSettings;
  if (state != FileState::Missing &&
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
