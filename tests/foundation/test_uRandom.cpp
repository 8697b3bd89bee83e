/*
 * Checks that reseeding makes OSRandom replay the same draws, that OSRandom(n) stays in [0, n) and
 * gives 0 for n of zero or less, and that OSRandomFloat lies in [0, 1).
 */
#include "foundation/uRandom.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Random, SeededSequenceRepeatsAndStaysInRange)
{
  OSSetRandSeed(1234);
  std::vector<int> first;
  for (int i = 0; i < 50; ++i)
    first.push_back(OSRandom(7));
  OSSetRandSeed(1234);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(OSRandom(7), first[i]);
    EXPECT_GE(first[i], 0);
    EXPECT_LT(first[i], 7);
  }
  EXPECT_EQ(OSRandom(0), 0);
  EXPECT_EQ(OSRandom(-3), 0);
  const double f = OSRandomFloat();
  EXPECT_GE(f, 0.0);
  EXPECT_LT(f, 1.0);
}
