// The player store: profiles, stored top scores and the three settings, all kept in
// "profiles.xml" in the user folder. The file is always written whole, and atomically: a new
// file beside it replaces it only once completely on disk. A file that is damaged when read is
// copied to "profiles.xml.bak" before anything replaces it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "profiles.h"
#include "topscores.h"

class TiXmlDocument;

struct SETTINGS {
  int32_t volume = 50;
  int32_t music = 25;
  bool fullscreen = true;
  int32_t desktopWidth = 0;
  int32_t desktopHeight = 0;
};

// The file operations of loading and saving, virtual so that tests can make each one fail.
class CStoreFileOps {
 public:
  virtual ~CStoreFileOps() = default;
  virtual FILE* open(const std::string& path, const char* mode);
  // The document printed into the open file; false on a write error.
  virtual bool write(const TiXmlDocument& document, FILE* file);
  // fflush, then fsync.
  virtual bool flush(FILE* file);
  virtual bool close(FILE* file);
  virtual bool rename(const std::string& from, const std::string& to);
  // Copies a file byte for byte, replacing the target; false when anything failed.
  virtual bool copy(const std::string& from, const std::string& to);
};

// What the readers found in a parsed store document.
struct StoreReadReport {
  bool hasRoot = false;
  bool hasProfiles = false;
  bool hasSettings = false;
  bool profilesIntact = true;  // no profile element dropped by damage
  bool scoresIntact = true;    // the top-score table was not emptied by damage
};

// The store's readers over a parsed document (the loader, and the fuzz target): profiles,
// top scores and the three settings as read, without any reset or save.
StoreReadReport readStore(const TiXmlDocument& document, CProfileList& profiles,
                          CTopScores& topScores, SETTINGS& settings);

// Parses the bytes of a store file as the XML library's file reader would (line ends made
// "\n", automatic encoding detection). False when they do not parse.
bool parseStoreText(const std::string& bytes, TiXmlDocument& document);

class CSettingsManager {
 public:
  // The holder: empty until the application (or a test) puts the one store into it.
  static std::shared_ptr<CSettingsManager>& getSingleton();

  CSettingsManager();
  ~CSettingsManager();
  CSettingsManager(const CSettingsManager&) = delete;
  CSettingsManager& operator=(const CSettingsManager&) = delete;

  void loadSettings();
  void saveSettings();
  // Fullscreen on, music 25, volume 50, and the game services' volumes to match.
  void setDefaultSettings();
  void resetSettings();

  SETTINGS& getSettings() { return settings; }
  CProfileList* getProfileList() { return profiles; }
  CTopScores* getTopScores() { return topScores; }

  // Tests: other file operations (null: the real ones). Not owned.
  void setFileOps(CStoreFileOps* ops);
  // True after a damaged file could not be backed up: no save replaces it during this run.
  bool isSaveBlocked() const { return m_bSaveBlocked; }

 private:
  bool writeFile(const std::string& path);

  CProfileList* profiles = nullptr;
  CTopScores* topScores = nullptr;
  SETTINGS settings;
  CStoreFileOps* m_pFileOps;
  bool m_bSaveBlocked = false;
};

// The user folder + "/profiles.xml".
std::string getProfilesFilePath();
