// Fuzzes the player store's readers: the input's bytes parsed as "profiles.xml" is, then the
// profiles, top scores and settings read from the document. No file is read or written.
#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Business/settings.h"
#include "quenlor_log.h"

namespace {
void Check(bool condition) {
  if (!condition) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The log would hold every rejected input's line in memory until it opens.
  Quenlor::CLog::Instance().Open("/dev/null");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TiXmlDocument document;
  parseStoreText(std::string(reinterpret_cast<const char*>(data), size), document);
  CProfileList profiles;
  CTopScores scores;
  SETTINGS settings;
  StoreReadReport report = readStore(document, profiles, scores, settings);
  Check(report.hasRoot || (!report.hasProfiles && !report.hasSettings));

  // What the rest of the game relies on after loading.
  CProfile* current = profiles.getCurrentProfile();
  bool currentListed = current == nullptr;
  for (CProfile* profile : profiles.getList()) {
    Check(std::strlen(profile->getName()) < PROFILE_NAME_SIZE);
    Check(profile->getName()[0] != '\0');
    currentListed = currentListed || profile == current;
  }
  Check(currentListed);
  const std::vector<_TOP_SCORE_VALUE>& records = scores.getRecords();
  for (size_t i = 0; i < records.size(); ++i) {
    Check(std::memchr(records[i].name, '\0', PROFILE_NAME_SIZE) != nullptr);
    Check(i == 0 || records[i - 1].score >= records[i].score);
  }
  std::vector<_TOP_SCORE_VALUE> chart;
  getTopScoreList(profiles, scores, chart);
  Check(chart.size() <= 10);
  scores.insert("fuzz", 0);
  Check(scores.getRecords().size() <= scores.getMaxCount());
  return 0;
}
