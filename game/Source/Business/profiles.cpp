/*
 * Holds the player profiles, writes them to and reads them from a TinyXML element, and deletes
 * each profile's file from the profile folder. A profile lives in the list from addProfile or load
 * until deleteProfile moves it to the removed list; the destructor deletes both lists. The last
 * chosen profile is stored as a separate "lastProfile" element and becomes current again on load.
 * The folder is the executable's "Profiles" folder unless setProfileFolder named another.
 */
#include "profiles.h"

#include <tinyxml.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/folders.h"
#include "quenlor_log.h"
#include "quenlor_string.h"

namespace {

// A function-local static, so the override exists before any caller needs it; an empty string
// means no override.
std::string& profileFolderOverride() {
  static std::string folder;
  return folder;
}

int readNumber(const TiXmlElement* element, const char* name) {
  return Quenlor::StringToInt(nullptr, element->Attribute(name));
}

}  // namespace

void copyProfileName(char (&field)[PROFILE_NAME_SIZE], const char* text) {
  if (!text) text = "";
  // At most PROFILE_NAME_SIZE - 1 bytes are copied so the terminator always fits; with a size of
  // 32, a 40-character name keeps its first 31.
  size_t length = strnlen(text, PROFILE_NAME_SIZE - 1);
  std::memcpy(field, text, length);
  field[length] = '\0';
}

CProfile::CProfile() { name[0] = '\0'; }

void CProfile::resetProgress() {
  score = 0;
  // A fresh profile starts with three lives and tooltips on.
  level = -1;
  lives = 3;
  inLevel = false;
  powerupshowed = 0;
  tooltips = 1;
}

void CProfile::clearSlots() { slots[0] = slots[1] = slots[2] = 0; }

CProfileList::~CProfileList() {
  for (CProfile* profile : list) delete profile;
  for (CProfile* profile : removed) delete profile;
}

CProfile* CProfileList::addProfile(const char* name) {
  CProfile* profile = new CProfile;
  profile->setName(name);
  profile->resetProgress();
  list.push_back(profile);
  return profile;
}

bool CProfileList::findProfile(const char* name) const {
  if (!name) return false;
  for (const CProfile* profile : list) {
    if (std::strcmp(profile->getName(), name) == 0) return true;
  }
  return false;
}

void CProfileList::deleteProfile(CProfile* profile) {
  auto it = std::find(list.begin(), list.end(), profile);
  if (it == list.end()) return;
  if (current == profile) current = nullptr;
  list.erase(it);
  // The profile is not deleted here but kept until the list itself is destroyed, so a pointer to
  // it held elsewhere stays valid.
  removed.push_back(profile);
  deleteProfileFile(getProfileFolder(), profile->getName());
}

void CProfileList::renameProfile(CProfile* profile, const char* newName) {
  if (std::find(list.begin(), list.end(), profile) == list.end()) return;
  // The file under the old name is deleted before the name changes; afterwards that name would no
  // longer be known.
  deleteProfileFile(getProfileFolder(), profile->getName());
  profile->setName(newName);
}

void CProfileList::save(TiXmlElement* profiles) const {
  for (const CProfile* constProfile : list) {
    CProfile* profile = const_cast<CProfile*>(constProfile);
    // Profiles with an empty name are never written, matching load, which skips them.
    if (profile->getName()[0] == '\0') continue;
    TiXmlElement* element = new TiXmlElement("profile");
    element->SetAttribute("name", profile->getName());
    element->SetAttribute("lives", profile->getLives());
    element->SetAttribute("level", profile->getLevel());
    element->SetAttribute("score", profile->getScore());
    element->SetAttribute("difficulty", profile->getDifficulty());
    element->SetAttribute("tooltips", profile->getTooltips() ? 1 : 0);
    element->SetAttribute("tooltipsdata", profile->getTooltipsData());
    element->SetAttribute("powerupshowed", profile->getPowerupShowed() ? 1 : 0);
    profiles->LinkEndChild(element);
  }
  TiXmlElement* last = new TiXmlElement("lastProfile");
  // With no current profile the name is written empty.
  last->SetAttribute("name", current ? current->getName() : "");
  profiles->LinkEndChild(last);
}

bool CProfileList::load(const TiXmlElement* profiles) {
  static const char* const kRequired[] = {"lives", "level", "score", "difficulty",
                                          "tooltips", "tooltipsdata", "powerupshowed"};
  const TiXmlNode* first = profiles->FirstChild("profile");
  const TiXmlElement* last = profiles->FirstChildElement("lastProfile");
  // A document with profiles but no lastProfile element counts as a failure; one with neither
  // counts as a success.
  if (!last) return first == nullptr;  // without lastProfile no profile is read

  const char* lastAttribute = last->Attribute("name");
  char lastName[PROFILE_NAME_SIZE];
  // The last name is truncated as profile names are, so the comparison below matches a stored name
  // of full length.
  copyProfileName(lastName, lastAttribute);

  for (const TiXmlNode* node = first; node; node = node->NextSibling("profile")) {
    const TiXmlElement* element = node->ToElement();
    // The walk ends at a profile node that is no element; profiles behind it are lost.
    if (!element) return node->NextSiblingElement("profile") == nullptr;
    const char* name = element->Attribute("name");
    // A profile without a name attribute, or without any required attribute, fails the load;
    // profiles read before it stay in the list.
    if (!name) return false;
    if (*name == '\0') continue;
    for (const char* attribute : kRequired) {
      if (!element->Attribute(attribute)) return false;
    }
    CProfile* profile = new CProfile;
    profile->setName(name);
    profile->setLives(readNumber(element, "lives"));
    profile->setLevel(readNumber(element, "level"));
    profile->setScore(readNumber(element, "score"));
    profile->setDifficulty(readNumber(element, "difficulty"));
    profile->setTooltips(readNumber(element, "tooltips") != 0 ? 1 : 0);
    profile->setTooltipsData(element->Attribute("tooltipsdata"));
    profile->setPowerupShowed(readNumber(element, "powerupshowed") != 0 ? 1 : 0);
    list.push_back(profile);
    // Should several profiles carry the last name, the later one becomes current.
    if (lastAttribute && std::strcmp(profile->getName(), lastName) == 0) current = profile;
    // A lastProfile without a name lets only the first profile be read.
    if (!lastAttribute) return node->NextSibling("profile") == nullptr;
  }
  return true;
}

std::string getProfileFolder() {
  const std::string& folder = profileFolderOverride();
  if (!folder.empty()) return folder;
  return plat::ExecutableFolder() + "/Profiles";
}

void setProfileFolder(const std::string& folder) { profileFolderOverride() = folder; }

bool isPlainFileName(const std::string& name) {
  // "." and ".." would name the folder or its parent instead of a file.
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    unsigned char byte = static_cast<unsigned char>(c);
    // Both separators are refused, so "../x" or "a\\b" can never leave the profile folder; control
    // characters and DEL are refused too.
    if (byte == '/' || byte == '\\' || byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

void deleteProfileFile(const std::string& folder, const std::string& name) {
  if (!isPlainFileName(name)) {
    Quenlor::LogWrite(Quenlor::LOG_ERROR,
                      "Profile file [" + name + "] is no plain file name; nothing deleted");
    return;
  }
  std::string path = folder + "/" + name;
  // A file that does not exist is not an error: a profile may never have been saved.
  if (unlink(path.c_str()) != 0 && errno != ENOENT) {
    // errno is copied before FormatString and LogWrite run, since those calls may change it.
    int error = errno;
    std::string text;
    Quenlor::FormatString(text, "Failed to delete profile file [%s] (errno %d)", path.c_str(), error);
    Quenlor::LogWrite(Quenlor::LOG_INFO, text);
  }
}
