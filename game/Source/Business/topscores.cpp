/*
 * Keeps the stored top-score records and builds the chart the player sees. insert orders records
 * by score and trims them to maxCount, and keepScoreOf feeds it from a profile. load and save move
 * the records to and from the score elements of the store document. getTopScoreList merges each
 * profile's current score with the stored records.
 */
#include "topscores.h"

#include <tinyxml.h>

#include <algorithm>

#include "quenlor_string.h"
#include "settings.h"

namespace {

_TOP_SCORE_VALUE makeRecord(const char* name, int32_t score) {
  _TOP_SCORE_VALUE record;
  copyProfileName(record.name, name);
  record.score = score;
  return record;
}

bool higherScore(const _TOP_SCORE_VALUE& a, const _TOP_SCORE_VALUE& b) { return a.score > b.score; }

}  // namespace

void CTopScores::insert(const char* name, int32_t score) {
  // Walks back from the end past every score <= the new one: with 90, 50, 50, inserting 50 stops
  // at position 1, giving 90, 50 (new), 50, 50.
  size_t position = records.size();
  while (position > 0 && records[position - 1].score <= score) --position;
  records.insert(records.begin() + static_cast<std::ptrdiff_t>(position), makeRecord(name, score));
  if (records.size() > maxCount) records.resize(maxCount);
}

void CTopScores::keepScoreOf(CProfile& profile) {
  if (profile.getScore() > 0) insert(profile.getName(), profile.getScore());
}

bool CTopScores::load(const TiXmlElement* topScores) {
  records.clear();
  if (!topScores) return false;
  for (const TiXmlElement* element = topScores->FirstChildElement("score"); element;
       element = element->NextSiblingElement("score")) {
    const char* name = element->Attribute("name");
    // A score element without a name counts as damage: the table is emptied and false tells the
    // loader to move the file aside.
    if (!name) {
      records.clear();
      return false;
    }
    // An empty name is skipped, not damage.
    if (*name == '\0') continue;
    records.push_back(makeRecord(name, Quenlor::StringToInt(nullptr, element->Attribute("score"))));
  }
  // Stable, so equal scores keep their file order.
  std::stable_sort(records.begin(), records.end(), higherScore);
  return true;
}

void CTopScores::save(TiXmlElement* topScores) const {
  for (const _TOP_SCORE_VALUE& record : records) {
    TiXmlElement* element = new TiXmlElement("score");
    element->SetAttribute("name", record.name);
    element->SetAttribute("score", record.score);
    topScores->LinkEndChild(element);
  }
}

void getTopScoreList(const CProfileList& profiles, const CTopScores& stored,
                     std::vector<_TOP_SCORE_VALUE>& out) {
  out.clear();
  for (CProfile* profile : profiles.getList())
    out.push_back(makeRecord(profile->getName(), profile->getScore()));
  // Profiles come first, so a profile precedes a stored record of equal score.
  out.insert(out.end(), stored.getRecords().begin(), stored.getRecords().end());
  std::stable_sort(out.begin(), out.end(), higherScore);
  if (out.size() > 10) out.resize(10);
}

void getTopScoreList(std::vector<_TOP_SCORE_VALUE>& out) {
  out.clear();
  CSettingsManager* store = CSettingsManager::getSingleton().get();
  if (!store || !store->getProfileList() || !store->getTopScores()) return;
  getTopScoreList(*store->getProfileList(), *store->getTopScores(), out);
}
