#include "settings.h"

#include <dirent.h>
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

// How many moved-aside copies may stand beside the store before the next damage blocks saving.
constexpr int kMaxAsideCopies = 1000;
// Attempts at a free temporary name before a save gives up.
constexpr int kMaxTemporaryNames = 100;

enum class FileState { Missing, Unusable, Read };

// What a path that is not a regular file is, for the log.
const char* fileKind(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

std::string unreadable(int error) { return std::string("unreadable (") + std::strerror(error) + ")"; }

// Reads at most the size limit plus one byte: more than the limit is not a store.
FileState readLimited(int fd, std::string& bytes, std::string& problem) {
  const size_t limit = static_cast<size_t>(kMaxStoreFileSize);
  bytes.clear();
  char buffer[65536];
  while (bytes.size() <= limit) {
    const size_t want = std::min(sizeof(buffer), limit + 1 - bytes.size());
    ssize_t got = ::read(fd, buffer, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      problem = unreadable(errno);
      return FileState::Unusable;
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  if (bytes.size() <= limit) return FileState::Read;
  problem = "larger than any player store";
  return FileState::Unusable;
}

// Reads the store only when it is a regular file: O_NONBLOCK keeps a named pipe from blocking
// the open, fstat on the descriptor checks what was opened. `problem` says what is wrong with
// an unusable one.
FileState readStoreFile(const std::string& path, std::string& bytes, std::string& problem) {
  bytes.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return FileState::Missing;
    problem = unreadable(errno);
    return FileState::Unusable;
  }
  FileState state = FileState::Unusable;
  struct stat info;
  if (fstat(fd, &info) != 0) {
    problem = unreadable(errno);
  } else if (!S_ISREG(info.st_mode)) {
    problem = std::string(fileKind(info.st_mode)) + ", not a player store";
  } else {
    state = readLimited(fd, bytes, problem);
    if (state != FileState::Read) bytes.clear();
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

// The first free name of a moved-aside copy: "profiles.xml.bak", then ".bak.2" and upwards.
std::string asideName(const std::string& path, int number) {
  return number == 1 ? path + ".bak" : path + ".bak." + std::to_string(number);
}

// A temporary name of this process that no other writer uses: the process id, and a counter
// for the saves within it.
std::string temporaryName(const std::string& path) {
  static unsigned counter = 0;
  return path + "." + std::to_string(static_cast<long>(::getpid())) + "-" + std::to_string(++counter) + ".tmp";
}

void syncFolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  ::close(fd);
}

// With `error` set, the system's reason follows.
void logError(const char* format, const std::string& path, int error = 0) {
  std::string text;
  Quenlor::FormatString(text, format, path.c_str());
  if (error != 0) text += std::string(" (") + std::strerror(error) + ")";
  Quenlor::LogWrite(Quenlor::LOG_ERROR, text);
}

// "<prefix><digits>-<digits>.tmp": the name temporaryName gives.
bool isStoreTemporaryName(const std::string& name, const std::string& prefix) {
  static const std::string suffix = ".tmp";
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  const size_t dash = middle.find('-');
  auto digits = [](const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return dash != std::string::npos && digits(middle.substr(0, dash)) && digits(middle.substr(dash + 1));
}

CStoreFileOps& defaultFileOps() {
  static CStoreFileOps ops;
  return ops;
}

}  // namespace

FILE* CStoreFileOps::create(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, "wb");
  if (!file) ::close(fd);
  return file;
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

bool CStoreFileOps::moveAside(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace rename: look first. Only one copy of the game runs on
  // the folder, so nothing of ours can take the name in between.
  struct stat info;
  if (::lstat(to.c_str(), &info) == 0) {
    errno = EEXIST;
    return false;
  }
  return errno == ENOENT && std::rename(from.c_str(), to.c_str()) == 0;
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
  Quenlor::LogWrite(Quenlor::LOG_INFO, "CSettingsManager: desktop resolution is [" + std::to_string(width) + "x" +
                                           std::to_string(height) + "]");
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
  m_bSaveBlocked = false;
  m_blockedWhat.clear();
  m_blockedProblem.clear();
  m_blockedLog.clear();
  m_saveProblem.clear();
  m_saveFailing = false;
  m_toldFailing = false;
  m_movedAside.clear();
  m_notice.clear();
  m_onDisk.clear();
  std::string bytes;
  std::string problem = "damaged";
  FileState state = readStoreFile(path, bytes, problem);
  TiXmlDocument document;
  bool parsed = state == FileState::Read && parseStoreText(bytes, document);

  delete profiles;
  delete topScores;
  profiles = new CProfileList;
  topScores = new CTopScores;
  StoreReadReport report = readStore(document, *profiles, *topScores, settings);

  bool structureMissing = !report.hasRoot || !report.hasProfiles || !report.hasSettings;
  // What the player may still recover is moved aside, never replaced, and never left in the way
  // of every later save.
  const bool unusable = state != FileState::Missing &&
                        (!parsed || structureMissing || !report.profilesIntact || !report.scoresIntact);
  const bool moved = unusable && moveAside(path, problem);
  // Nothing of this run can be kept until the file is out of the way.
  if (unusable && !moved) noteSave(false, m_blockedProblem);

  bool outOfRange = settings.music < 0 || settings.music > 50 || settings.volume < 0 ||
                    settings.volume > 50;
  if (outOfRange || structureMissing) {
    resetSettings();
  } else if (moved) {
    // What was read stands in a file again at once.
    saveSettings();
  }
  // A file left where it stood holds what was read of it, as far as the player is concerned:
  // this run has changed nothing yet, even when saving is blocked from the start.
  if (state != FileState::Missing && !moved) {
    TiXmlDocument document;
    buildDocument(document);
    m_onDisk = printed(document);
  }
}

bool CSettingsManager::moveAside(const std::string& path, const std::string& what) {
  int error = EEXIST;
  for (int number = 1; number <= kMaxAsideCopies && error == EEXIST; ++number) {
    const std::string aside = asideName(path, number);
    if (m_pFileOps->moveAside(path, aside)) {
      m_bSaveBlocked = false;
      m_blockedLog.clear();
      m_movedAside = aside;
      Quenlor::LogWrite(Quenlor::LOG_ERROR, "[" + path + "] is " + what + "; moved to [" + aside + "]");
      m_notice = "The player file \"" + path + "\" could not be used (" + what + "). It was moved to \"" + aside +
                 "\", and the game goes on with a new one.";
      return true;
    }
    error = errno;
  }
  const std::string reason = error == EEXIST ? "every name up to " + asideName(path, kMaxAsideCopies) + " is taken"
                                             : std::string(std::strerror(error));
  m_bSaveBlocked = true;
  m_blockedWhat = what;
  m_blockedProblem = "the file there is " + what + " and cannot be moved aside: " + reason;
  const std::string line =
      "[" + path + "] is " + what + " and cannot be moved aside (" + reason + "); it is not replaced until it can be";
  if (line != m_blockedLog) Quenlor::LogWrite(Quenlor::LOG_ERROR, line);
  m_blockedLog = line;
  return false;
}

std::string CSettingsManager::takeNotice() {
  std::string notice;
  notice.swap(m_notice);
  return notice;
}

SaveNotice CSettingsManager::takeSaveNotice() {
  if (m_saveFailing == m_toldFailing) return SaveNotice::None;
  m_toldFailing = m_saveFailing;
  return m_saveFailing ? SaveNotice::Failing : SaveNotice::Working;
}

void CSettingsManager::saveSettings() {
  const std::string path = getProfilesFilePath();
  // The unusable file may be movable now: a copy's name freed, the file made writable.
  if (m_bSaveBlocked && !moveAside(path, m_blockedWhat)) {
    noteSave(false, m_blockedProblem);
    return;
  }
  TiXmlDocument document;
  buildDocument(document);
  std::string problem;
  const bool saved = writeStore(path, document, problem);
  if (saved) m_onDisk = printed(document);
  noteSave(saved, problem);
}

void CSettingsManager::buildDocument(TiXmlDocument& document) const {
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
}

std::string CSettingsManager::printed(const TiXmlDocument& document) {
  TiXmlPrinter printer;
  document.Accept(&printer);
  return printer.Str();
}

bool CSettingsManager::hasUnsavedChanges() const {
  if (m_onDisk.empty()) return true;
  TiXmlDocument document;
  buildDocument(document);
  return printed(document) != m_onDisk;
}

bool CSettingsManager::saveBeforeQuit() {
  if (!m_saveFailing) return true;
  Quenlor::LogWrite(Quenlor::LOG_INFO,
                    "The last save of [" + getProfilesFilePath() + "] failed: saving once more at quit");
  saveSettings();
  return !m_saveFailing || !hasUnsavedChanges();
}

void CSettingsManager::noteSave(bool saved, const std::string& problem) {
  m_saveFailing = !saved;
  m_saveProblem = saved ? std::string() : problem;
}

bool CSettingsManager::writeStore(const std::string& path, const TiXmlDocument& document, std::string& problem) {
  std::string temporary;
  FILE* file = nullptr;
  for (int attempt = 0; !file && attempt < kMaxTemporaryNames; ++attempt) {
    temporary = temporaryName(path);
    file = m_pFileOps->create(temporary);
    if (!file && errno != EEXIST) break;
  }
  if (!file) {
    const int error = errno;
    logError("Failed to create [%s]; profiles.xml left as it was", temporary, error);
    problem = std::strerror(error);
    return false;
  }
  bool ok = m_pFileOps->write(document, file) && m_pFileOps->flush(file);
  ok = m_pFileOps->close(file) && ok;
  ok = ok && m_pFileOps->rename(temporary, path);
  if (!ok) {
    const int error = errno;
    ::unlink(temporary.c_str());
    logError("Failed to save [%s]; the previous file is left as it was", path, error);
    problem = std::strerror(error);
    return false;
  }
  syncFolderOf(path);
  return true;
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

int removeStaleStoreTemporaries(const std::string& storePath) {
  const size_t slash = storePath.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : storePath.substr(0, slash == 0 ? 1 : slash);
  const std::string prefix = (slash == std::string::npos ? storePath : storePath.substr(slash + 1)) + ".";
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!isStoreTemporaryName(name, prefix)) continue;
    const std::string path = folder + "/" + name;
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (::unlink(path.c_str()) == 0) {
      ++removed;
      Quenlor::LogWrite(Quenlor::LOG_INFO, "Removed [" + path + "], left by a save that never finished");
    }
  }
  ::closedir(dir);
  return removed;
}
