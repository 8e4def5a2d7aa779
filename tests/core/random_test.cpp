/*
 * Pins the generator to a fixed sequence for seed 1 that reseeding repeats. Also checks that
 * 200000 draws from seed 12345 stay within 0..RANDOM_MAX and reach RANDOM_MAX.
 */
#include <gtest/gtest.h>

#include "quenlor_random.h"

using namespace Quenlor;

TEST(Random, ClassicSequenceAndReseeding) {
  SeedRandom(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169};
  for (int value : expected) EXPECT_EQ(Random(), value);
  SeedRandom(1);
  for (int value : expected) EXPECT_EQ(Random(), value);
}

TEST(Random, StaysInRange) {
  SeedRandom(12345);
  int highest = 0;
  for (int i = 0; i < 200000; ++i) {
    int value = Random();
    ASSERT_GE(value, 0);
    ASSERT_LE(value, RANDOM_MAX);
    highest = std::max(highest, value);
  }
  EXPECT_EQ(highest, RANDOM_MAX);
}
