// Player profiles and the list that owns them, and the profiles part of "profiles.xml".
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TiXmlElement;

// Name fields hold at most 63 bytes and a terminating NUL.
constexpr size_t PROFILE_NAME_SIZE = 64;

// Copies at most PROFILE_NAME_SIZE - 1 bytes of text (null reads as "") and terminates.
void copyProfileName(char (&field)[PROFILE_NAME_SIZE], const char* text);

class CProfile {
 public:
  CProfile();

  const char* getName() const { return name; }
  void setName(const char* text) { copyProfileName(name, text); }

  int32_t& getScore() { return score; }
  void setScore(int32_t value) { score = value; }
  int32_t& getLevel() { return level; }
  void setLevel(int32_t value) { level = value; }
  int32_t& getLives() { return lives; }
  void setLives(int32_t value) { lives = value; }
  bool& getInLevel() { return inLevel; }
  void setInLevel(bool value) { inLevel = value; }
  int32_t& getDifficulty() { return difficulty; }
  void setDifficulty(int32_t value) { difficulty = value; }
  int32_t& getTooltips() { return tooltips; }
  void setTooltips(int32_t value) { tooltips = value; }
  int32_t& getPowerupShowed() { return powerupshowed; }
  void setPowerupShowed(int32_t value) { powerupshowed = value; }
  const std::string& getTooltipsData() const { return tooltipsdata; }
  void setTooltipsData(const std::string& value) { tooltipsdata = value; }

  // Score 0, level -1, lives 3, not in a level, power-up hint not shown, tooltips on.
  void resetProgress();

  int32_t* getSlots() { return slots; }
  void clearSlots();

 private:
  char name[PROFILE_NAME_SIZE];
  int32_t score = 0;
  int32_t level = 0;
  int32_t lives = 0;
  bool inLevel = false;
  int32_t difficulty = 0;
  int32_t tooltips = 1;
  int32_t powerupshowed = 0;
  std::string tooltipsdata;
  int32_t slots[3] = {0, 0, 0};
};

class CProfileList {
 public:
  CProfileList() = default;
  ~CProfileList();
  CProfileList(const CProfileList&) = delete;
  CProfileList& operator=(const CProfileList&) = delete;

  std::vector<CProfile*>& getList() { return list; }
  const std::vector<CProfile*>& getList() const { return list; }

  // A new profile with reset progress at the end of the list; the current one stays.
  CProfile* addProfile(const char* name);

  // Byte-wise, case-sensitive.
  bool findProfile(const char* name) const;

  // Takes the profile out of the list (it stays owned here until the list dies, so nothing
  // that still points at it dangles) and deletes its file in the per-profile folder.
  void deleteProfile(CProfile* profile);

  // Deletes the file of the old name in the per-profile folder, then takes the new name.
  void renameProfile(CProfile* profile, const char* newName);

  CProfile* getCurrentProfile() const { return current; }
  void setCurrentProfile(CProfile* profile) { current = profile; }

  void save(TiXmlElement* profiles) const;

  // Reads the profiles element; answers false when damage dropped profile elements.
  bool load(const TiXmlElement* profiles);

 private:
  std::vector<CProfile*> list;
  CProfile* current = nullptr;
  std::vector<CProfile*> removed;
};

// The per-profile folder: the executable's folder + "/Profiles", unless set (tests).
std::string getProfileFolder();
void setProfileFolder(const std::string& folder);

// A name that is safe as a file name in the per-profile folder: not empty, not "." or "..",
// and without '/', '\\' or control bytes.
bool isPlainFileName(const std::string& name);

// Deletes folder/name with unlink when the name is plain; a missing file is no error.
void deleteProfileFile(const std::string& folder, const std::string& name);
