// The combo rule of a resolved swap, as a table.
#include <gtest/gtest.h>

#include "Game/gameevents.h"

namespace {

// Each row gives comboStep a counter, whether the swap matched and the combo flag, then lists the
// counter, sound and mark changes it must return. In every row the sound equals the new counter. A
// match adds one and a combo adds two, with the counter stopping at 7. Reaching 4 sets the mark,
// and no match resets to 0 and clears it.
TEST(Combo, Table) {
  struct Row {
    int counter;
    bool matched;
    bool combo;
    int next;
    int sound;
    bool setMark;
    bool clearMark;
  } rows[] = {
      {0, true, false, 1, 1, false, false},  {1, true, false, 2, 2, false, false},
      {2, true, false, 3, 3, false, false},  {3, true, false, 4, 4, true, false},
      {2, true, true, 4, 4, true, false},    {3, true, true, 5, 5, false, false},
      {4, true, false, 5, 5, false, false},  {6, true, false, 7, 7, false, false},
      {6, true, true, 7, 7, false, false},   {7, true, false, 7, 7, false, false},
      {5, false, false, 0, 0, false, true},  {0, false, true, 0, 0, false, true},
  };
  for (const Row& row : rows) {
    const ComboStep step = comboStep(row.counter, row.matched, row.combo);
    // The trace prints the inputs, so a failure points at its row.
    SCOPED_TRACE(testing::Message() << row.counter << " " << row.matched << " " << row.combo);
    EXPECT_EQ(step.counter, row.next);
    EXPECT_EQ(step.sound, row.sound);
    EXPECT_EQ(step.setMark, row.setMark);
    EXPECT_EQ(step.clearMark, row.clearMark);
  }
}

}  // namespace
