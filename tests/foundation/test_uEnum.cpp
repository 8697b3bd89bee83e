/*
 * Checks the enum helpers on a three-value enum whose last value is declared with KV_ENUM_LAST.
 * Set bits follow each value's ordinal, bits past the last value are dropped or reported, and an
 * enum array holds one slot per value.
 */
#include "foundation/uEnum.h"

#include <gtest/gtest.h>

namespace {
enum class tColour : uint8_t { clRed, clGreen, clBlue };
}
KV_ENUM_LAST(tColour, clBlue)

TEST(EnumHelpers, SetBitsFollowOrdinalsAndDropUnknownBits)
{
  using enum tColour;
  tSet<tColour> s{clRed, clBlue};
  EXPECT_EQ(s.Bits(), 0b101u);
  EXPECT_TRUE(s.Contains(clBlue));
  EXPECT_FALSE(s.Contains(clGreen));
  EXPECT_EQ(tSet<tColour>::FromBits(0xFF).Bits(), 0b111u);
  // 0xFF with the three known bits 0b111 taken out leaves 0xF8.
  EXPECT_EQ(tSet<tColour>::UnknownBits(0xFF), 0xF8u);
  EXPECT_EQ((s - tSet<tColour>{clRed}).Bits(), 0b100u);
  int seen = 0;
  for (tColour c : s)
    seen |= 1 << Ord(c);
  EXPECT_EQ(seen, 0b101);
}

TEST(EnumHelpers, EnumArrayIsIndexedByValue)
{
  tEnumArray<tColour, int> a{10, 20, 30};
  EXPECT_EQ(a.size(), 3u);
  EXPECT_EQ(a[tColour::clGreen], 20);
  a[tColour::clBlue] = 5;
  EXPECT_EQ(a[tColour::clBlue], 5);
}
