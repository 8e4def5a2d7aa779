// The player store: profiles, stored top scores and the three settings, all kept in
// "profiles.xml" in the user folder. The file is always written whole, and atomically: a new
// file beside it, under a name no other writer uses, replaces it only once completely on disk.
// Whatever stands at the path when it cannot be used (damaged, unreadable, too large, a folder,
// a pipe, a link to a device) is moved aside to "profiles.xml.bak" or, when that is taken, to
// "profiles.xml.bak.2", ".3" and so on, never over an earlier copy; the store then goes on with
// what it could read and saves as usual. A save that fails (a full disk, a file-size limit, an
// unwritable folder, a file that cannot be moved aside) leaves the file as it was; every later
// save tries again, and so does the quit; the player hears once when saving stops working and
// once when it works again. A quit whose save fails loses only what changed since the file last
// held the store: a damaged file left in place holds what was read of it.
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
  // A new file for writing; null (errno EEXIST) when anything stands at the path already.
  virtual FILE* create(const std::string& path);
  // The document printed into the open file; false on a write error.
  virtual bool write(const TiXmlDocument& document, FILE* file);
  // fflush, then fsync.
  virtual bool flush(FILE* file);
  virtual bool close(FILE* file);
  virtual bool rename(const std::string& from, const std::string& to);
  // Renames whatever stands at `from` (a link itself, not what it points to) to `to`, only
  // when nothing stands there; false with errno EEXIST when something does.
  virtual bool moveAside(const std::string& from, const std::string& to);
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

// What the player has to be told about saving.
enum class SaveNotice { None, Failing, Working };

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
  // True while an unusable file stands at the path that could not be moved aside; each save
  // tries to move it again first, and replaces it only once it has been moved.
  bool isSaveBlocked() const { return m_bSaveBlocked; }
  // True while the last save (or the load, for a file that cannot be moved aside) failed.
  bool isSaveFailing() const { return m_saveFailing; }
  // Why the last save failed, for the player; empty while saving works.
  const std::string& getSaveProblem() const { return m_saveProblem; }
  // At quit: a store whose last save did not reach the disk is saved once more. False when that
  // save failed too and the store holds changes that never reached the disk: they are lost.
  bool saveBeforeQuit();
  // The change of saving the player has not been told of yet, once: Failing when saves stopped
  // working, Working when they work again after the player was told they failed.
  SaveNotice takeSaveNotice();
  // Whether takeSaveNotice has a notice to give.
  bool hasSaveNotice() const { return m_saveFailing != m_toldFailing; }
  // Where the last load moved an unusable file; empty when it moved none.
  const std::string& getMovedAsidePath() const { return m_movedAside; }
  // The player's notice of the move, once: empty after the first call and when nothing moved.
  std::string takeNotice();

 private:
  // Moves the unusable file aside under the first free name; false (and saves blocked) when
  // it cannot.
  bool moveAside(const std::string& path, const std::string& what);
  // Whether the save just tried reached the disk, and if not, why.
  void noteSave(bool saved, const std::string& problem = std::string());
  // Whether the store differs from what its file last held: what the load read from a file it
  // left in place, or what the last save that worked wrote. True while nothing of it is on disk.
  bool hasUnsavedChanges() const;
  // The store as a save writes it.
  void buildDocument(TiXmlDocument& document) const;
  static std::string printed(const TiXmlDocument& document);
  // Writes the document through a temporary file; false, with the system's reason, when the
  // store is left as it was.
  bool writeStore(const std::string& path, const TiXmlDocument& document, std::string& problem);

  CProfileList* profiles = nullptr;
  CTopScores* topScores = nullptr;
  SETTINGS settings;
  CStoreFileOps* m_pFileOps;
  bool m_bSaveBlocked = false;
  std::string m_blockedWhat;     // what is wrong with the file, for the log
  std::string m_blockedProblem;  // why nothing is saved, for the player
  // The last line logged about the file that cannot be moved aside: each save tries again, and
  // the log hears only when what it has to say changes.
  std::string m_blockedLog;
  std::string m_saveProblem;
  bool m_saveFailing = false;
  bool m_toldFailing = false;
  std::string m_movedAside;
  std::string m_notice;
  // The store as its file last held it (hasUnsavedChanges); empty while unknown.
  std::string m_onDisk;
};

// The user folder + "/profiles.xml".
std::string getProfilesFilePath();

// Removes the temporary files ("<store>.<pid>-<n>.tmp", regular files only) that saves of
// copies killed while saving left beside the store; they never replace it. Only for a caller
// that holds the user folder's lock, so that no other copy is saving there, and before the first
// save of this run. Answers how many were removed.
int removeStaleStoreTemporaries(const std::string& storePath);
