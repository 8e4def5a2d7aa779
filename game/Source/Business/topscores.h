// The stored top scores (the scores of deleted profiles) and the chart shown to the player.
#pragma once
#include <cstdint>
#include <vector>

#include "profiles.h"

class TiXmlElement;

struct _TOP_SCORE_VALUE {
  char name[PROFILE_NAME_SIZE];
  int32_t score;
};

class CTopScores {
 public:
  CTopScores() = default;

  // Places the record behind every strictly greater score (so the newest of equal scores
  // comes first) and keeps at most maxCount records.
  void insert(const char* name, int32_t score);
  // The profile's score leaves it (the profile is deleted, or a new game resets it): one above 0
  // is stored, so the finished game stays on the chart; 0 is no high score.
  void keepScoreOf(CProfile& profile);

  // Reads the score elements, highest first; answers false when damage emptied the table.
  bool load(const TiXmlElement* topScores);
  void save(TiXmlElement* topScores) const;

  const std::vector<_TOP_SCORE_VALUE>& getRecords() const { return records; }
  uint32_t getMaxCount() const { return maxCount; }

 private:
  uint32_t maxCount = 10;
  std::vector<_TOP_SCORE_VALUE> records;
};

// The chart: every profile (list order), then the stored records, sorted by score, highest
// first with ties in that order, at most 10.
void getTopScoreList(const CProfileList& profiles, const CTopScores& stored,
                     std::vector<_TOP_SCORE_VALUE>& out);
// The same over the settings manager's store; empty while it holds none.
void getTopScoreList(std::vector<_TOP_SCORE_VALUE>& out);
