/*
 * Tests tPlayType, which holds a play method, ascending and descending orders, an articulation, a
 * double-tempo flag and a random note order. The tests check how the random order is drawn and
 * later reduced to a smaller note count, and which bytes the vlv80 form writes. They also check
 * that reading fills only the fields a code carries and flags unknown codes, and that Assign
 * copies every field. Write checks the returned byte count; Read starts from a fixed non-default
 * play type so that untouched fields stay visible.
 */
#include "theory/uNote_PlayType.h"

#include "support/kvTempRoot.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <algorithm>

using enum tPlayMethodFileV6;
using enum tPlayCombinationFileV6;
using enum tNoteArticulationFileV6;

namespace {

QByteArray Write(const tPlayType& aPlayType)
{
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  const int written = aPlayType.WriteToStream(buffer, tVoiceListVersion::vlv80);
  EXPECT_EQ(written, buffer.data().size());
  return buffer.data();
}

// Reads into a play type that starts from values none of the cases write.
tPlayType Read(const QByteArray& aBytes, bool& aUnknown, bool& aOk)
{
  // The unknown flag is reset here so each case sees only what this one read sets.
  tPlayType result(pcAscending, poForwHarm, poForwBackw, false, naLegato);
  result.SetDoubleTempoOnArpeggio(true);
  QBuffer buffer;
  buffer.setData(aBytes);
  buffer.open(QIODevice::ReadOnly);
  aUnknown = false;
  aOk = result.ReadFromStream(buffer, tVoiceListVersion::vlv80, aUnknown);
  return result;
}

}  // namespace

TEST(PlayType, RandomOrderIsAPermutationStartingAtTheRootWhenAsked)
{
  // Twenty draws with root-first set must each be a permutation of 0..11 that starts at 0.
  for (int round = 0; round < 20; ++round) {
    const tPlayType rootFirst(pcRandom, poForw, poForw, true, naSustained);
    std::vector<int32_t> order = rootFirst.RandomIndexes();
    ASSERT_EQ(order.size(), 12u);
    EXPECT_EQ(order[0], 0);
    std::sort(order.begin(), order.end());
    for (int i = 0; i < 12; ++i)
      EXPECT_EQ(order[static_cast<size_t>(i)], i);
  }
  // Without the root first, some draw eventually starts elsewhere.
  bool otherFirst = false;
  // Up to 200 draws, stopping at the first one that does not start at 0.
  for (int round = 0; round < 200 && !otherFirst; ++round)
    otherFirst = tPlayType(pcRandom, poForw, poForw, false, naSustained).RandomIndexes()[0] != 0;
  EXPECT_TRUE(otherFirst);

  // The order is drawn on becoming random and on a change of the root rule, then kept.
  tPlayType playType(pcHarmonic, poForw, poForw, false, naUserChoice);
  EXPECT_TRUE(playType.RandomIndexes().empty());
  playType.SetPlayChoice(pcRandom);
  const std::vector<int32_t> drawn = playType.RandomIndexes();
  EXPECT_EQ(drawn.size(), 12u);
  // Setting the root rule to its current value keeps the stored order; only a real change draws
  // again.
  playType.SetRandomFirstIsRoot(false);  // unchanged: no new draw
  EXPECT_EQ(playType.RandomIndexes(), drawn);
  playType.SetRandomFirstIsRoot(true);
  EXPECT_EQ(playType.RandomIndexes()[0], 0);
}

TEST(PlayType, OrderIndexesReduceTheRandomOrder)
{
  tPlayType playType(pcRandom, poForw, poForw, false, naUserChoice);
  playType.SetRandomIndexes({5, 0, 11, 2, 1, 3, 4, 6, 7, 8, 9, 10});
  // The cases fit this rule: keep the stored indexes below the requested count in their stored
  // order, then add the missing ones in ascending order. For count 3 that gives 0, 2, 1; for 14 it
  // gives the twelve stored indexes followed by 12 and 13; for {4} with count 3 it gives 0, 1, 2.
  EXPECT_EQ(playType.GetOrderIndexes(3), (std::vector<uint8_t>{0, 2, 1}));
  EXPECT_EQ(playType.GetOrderedFirstIndex(3), 0);
  EXPECT_EQ(playType.GetOrderedFirstIndex(12), 5);
  EXPECT_EQ(playType.GetOrderIndexes(14), (std::vector<uint8_t>{5, 0, 11, 2, 1, 3, 4, 6, 7, 8, 9, 10, 12, 13}));
  EXPECT_TRUE(playType.GetOrderIndexes(0).empty());

  playType.SetRandomIndexes({4});
  EXPECT_EQ(playType.GetOrderIndexes(3), (std::vector<uint8_t>{0, 1, 2}));

  // Once the method is no longer random, the stored order is ignored and the indexes come back
  // ascending.
  playType.SetPlayChoice(pcDescending);
  playType.SetRandomIndexes({2, 1, 0});
  EXPECT_EQ(playType.GetOrderIndexes(3), (std::vector<uint8_t>{0, 1, 2}));
}

TEST(PlayType, PlayTypeBytes)
{
  tPlayType harmonic(pcHarmonic, poForw, poForw, false, naStaccato);
  harmonic.SetDoubleTempoOnArpeggio(true);
  EXPECT_EQ(Write(harmonic), Hex("E2"));
  EXPECT_EQ(Write(tPlayType(pcHarmonic, poForw, poForw, false, naUserChoice)), Hex("02"));
  EXPECT_EQ(Write(tPlayType(pcDescending, poForw, poHarmForw, false, naSustained)), Hex("2D"));
  EXPECT_EQ(Write(tPlayType(pcAscending, poForwBackw, poForw, false, naLegato)), Hex("47"));
  // A melody is code 1 whatever the method, with articulation code 0.
  EXPECT_EQ(Write(tPlayType(pcDescending, poForw, poForw, false, naMelodic)), Hex("01"));

  tPlayType random(pcRandom, poForw, poForw, false, naUserChoice);
  random.SetRandomIndexes({3, 0, 2, 1});
  // A random play type adds a length byte and then one byte per stored index after its code byte.
  EXPECT_EQ(Write(random), Hex("03 04 03 00 02 01"));
}

TEST(PlayType, ReadingPlayTypeBytes)
{
  struct tCase
  {
    const char* Bytes;
    tPlayMethodFileV6 Method;
    tPlayCombinationFileV6 Asc, Desc;
    tNoteArticulationFileV6 Articulation;
    bool DoubleTempo, Unknown;
  };
  // Fields that a code does not carry keep the values Read started with, which is why poForwHarm
  // and poForwBackw appear in most rows.
  const tCase cases[] = {
      {"E2", pcHarmonic, poForwHarm, poForwBackw, naStaccato, true, false},
      {"02", pcHarmonic, poForwHarm, poForwBackw, naMelodic, false, false},  // user choice reads as melodic
      {"2D", pcDescending, poForwHarm, poHarmForw, naSustained, false, false},
      {"06", pcAscending, poForw, poForwBackw, naMelodic, false, false},
      {"01", pcAscending, poForwHarm, poForwBackw, naMelodic, false, false},
      {"00", pcAscending, poForwHarm, poForwBackw, naLegato, false, true},  // only the tempo bit
      {"4E", pcAscending, poForwHarm, poForwBackw, naLegato, false, true},  // code 14: unknown
      {"04 01 00", pcRandom, poForwHarm, poForwBackw, naMelodic, false, true},
  };
  for (const tCase& c : cases) {
    bool unknown = false;
    bool ok = false;
    const tPlayType playType = Read(Hex(c.Bytes), unknown, ok);
    SCOPED_TRACE(c.Bytes);
    EXPECT_TRUE(ok);
    EXPECT_EQ(playType.PlayChoice(), c.Method);
    EXPECT_EQ(playType.AscOrder(), c.Asc);
    EXPECT_EQ(playType.DescOrder(), c.Desc);
    EXPECT_EQ(playType.NoteArticulation(), c.Articulation);
    EXPECT_EQ(playType.DoubleTempoOnArpeggio(), c.DoubleTempo);
    EXPECT_EQ(unknown, c.Unknown);
  }
}

TEST(PlayType, RandomOrderRoundTripAndShortReads)
{
  tPlayType random(pcRandom, poForw, poForw, true, naLegato);
  const QByteArray bytes = Write(random);
  // One code byte, one length byte and twelve index bytes, for the twelve indexes drawn on
  // construction.
  ASSERT_EQ(bytes.size(), 1 + 1 + 12);
  EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0x43);
  bool unknown = false;
  bool ok = false;
  const tPlayType back = Read(bytes, unknown, ok);
  EXPECT_TRUE(ok);
  EXPECT_FALSE(unknown);
  EXPECT_EQ(back.PlayChoice(), pcRandom);
  EXPECT_EQ(back.NoteArticulation(), naLegato);
  EXPECT_EQ(back.RandomIndexes(), random.RandomIndexes());

  // A cut at the code byte, after the length byte, or inside the index list must each fail.
  for (int cut : {0, 1, 5}) {
    Read(bytes.left(cut), unknown, ok);
    EXPECT_FALSE(ok) << cut;
  }
}

TEST(PlayType, AssignCopiesEverything)
{
  tPlayType source(pcRandom, poForwHarm, poHarmForw, true, naStaccato);
  source.SetDoubleTempoOnArpeggio(true);
  tPlayType target(pcHarmonic, poForw, poForw, false, naUserChoice);
  target.Assign(&source);
  EXPECT_EQ(target.PlayChoice(), pcRandom);
  EXPECT_EQ(target.AscOrder(), poForwHarm);
  EXPECT_EQ(target.DescOrder(), poHarmForw);
  EXPECT_TRUE(target.RandomFirstIsRoot());
  EXPECT_EQ(target.NoteArticulation(), naStaccato);
  EXPECT_TRUE(target.DoubleTempoOnArpeggio());
  EXPECT_EQ(target.RandomIndexes(), source.RandomIndexes());
  source.SetRandomIndexes({1, 0});
  EXPECT_EQ(target.RandomIndexes().size(), 12u);  // a copy, not shared
  // A null source leaves the target unchanged instead of resetting it.
  target.Assign(nullptr);
  EXPECT_EQ(target.PlayChoice(), pcRandom);
}
