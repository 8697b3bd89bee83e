/*
 * Tests tVariantChord. A definition loaded with UpdateFromToneDefinition yields variants that
 * depend on the voicing set afterwards: the root position only, the closed inversions, or open
 * spreads, read back by index. Each test sets the voicing again after loading a definition. Index
 * 0 is the root position and the counts include it.
 */
#include "theory/uChordCombinations.h"

#include <gtest/gtest.h>

using enum tChordVoicingFileV6;

namespace {

// Builds a definition from semitone offsets above 60, and the variants come back relative to the
// chord root. Each tone's Alteration is its 1-based position, so a test can see which source tone
// ended up where.
tChordDefinitionStatic Chord(std::initializer_list<int> aSemitones)
{
  tChordDefinitionStatic def;
  int i = 0;
  for (int s : aSemitones) {
    def.Tones[size_t(i)].Tone = int8_t(60 + s);
    def.Tones[size_t(i)].Alteration = uint8_t(i + 1);  // travels with its tone
    ++i;
  }
  def.TonesCount = i;
  return def;
}

std::vector<int> Variant(const tVariantChord& aChords, int aIndex)
{
  std::vector<int> result;
  const tChordDefinitionBase* variant = aChords.GetChordVariant(aIndex);
  // An out-of-range index gives null and so an empty vector, which no expectation matches.
  if (variant != nullptr)
    for (const tBasicNote& tone : variant->Tones)
      result.push_back(tone.Tone);
  return result;
}

using V = std::vector<int>;

}  // namespace

TEST(VariantChord, RootPositionIsRelativeToTheChordRoot)
{
  tVariantChord chords;
  chords.UpdateFromToneDefinition(Chord({0, 4, 7}));
  ASSERT_EQ(chords.GetVariantCount(), 1);
  EXPECT_EQ(Variant(chords, 0), (V{0, 4, 7}));
  // With the default voicing there is a single variant, so index 1 is already null.
  EXPECT_EQ(chords.GetChordVariant(1), nullptr);
  chords.SetChordVoicing(cvRoot);
  EXPECT_EQ(chords.GetVariantCount(), 1);
}

TEST(VariantChord, ClosedVoicingsAreTheInversions)
{
  tVariantChord chords;
  chords.UpdateFromToneDefinition(Chord({0, 4, 7}));
  chords.SetChordVoicing(cvClosed);
  ASSERT_EQ(chords.GetVariantCount(), 3);
  // Each inversion lifts the lowest tone an octave: 0 4 7 becomes 4 7 12, then 7 12 16. In the
  // first of these the root, with Alteration 1, has moved to slot 2.
  EXPECT_EQ(Variant(chords, 1), (V{4, 7, 12}));
  EXPECT_EQ(Variant(chords, 2), (V{7, 12, 16}));
  // The other bytes of a tone move with it.
  EXPECT_EQ(chords.GetChordVariant(1)->Tones[2].Alteration, 1);

  chords.UpdateFromToneDefinition(Chord({0, 4, 7, 10}));
  chords.SetChordVoicing(cvClosed);
  ASSERT_EQ(chords.GetVariantCount(), 4);
  EXPECT_EQ(Variant(chords, 1), (V{4, 7, 10, 12}));
  // The last inversion of four tones instead drops the top tone an octave: 10 becomes -2, below
  // the root.
  EXPECT_EQ(Variant(chords, 3), (V{-2, 0, 4, 7}));

  chords.UpdateFromToneDefinition(Chord({0, 4, 7, 10, 14}));
  chords.SetChordVoicing(cvClosed);
  // Five tones still give four variants. The root stays lowest while upper tones rise an octave,
  // until the last variant drops both the root and 14 by an octave, to -12 and 2.
  ASSERT_EQ(chords.GetVariantCount(), 4);
  EXPECT_EQ(Variant(chords, 1), (V{0, 7, 10, 14, 16}));
  EXPECT_EQ(Variant(chords, 2), (V{0, 10, 14, 16, 19}));
  EXPECT_EQ(Variant(chords, 3), (V{-12, 2, 4, 7, 10}));
}

TEST(VariantChord, OpenVoicingsArePermutationsSpreadUpwards)
{
  tVariantChord chords;
  chords.UpdateFromToneDefinition(Chord({0, 4, 7}));
  chords.SetChordVoicing(cvOpen);
  ASSERT_EQ(chords.GetVariantCount(), 4);
  EXPECT_EQ(Variant(chords, 1), (V{0, 7, 16}));
  EXPECT_EQ(Variant(chords, 2), (V{4, 12, 19}));
  EXPECT_EQ(Variant(chords, 3), (V{7, 16, 24}));

  chords.UpdateFromToneDefinition(Chord({0, 4, 7, 10}));
  chords.SetChordVoicing(cvOpen);
  ASSERT_EQ(chords.GetVariantCount(), 21);
  EXPECT_EQ(Variant(chords, 1), (V{0, 4, 10, 19}));

  // Ordering 1 3 2 4 of the four upper tones: 0 4 10 19 26, lowered by an octave.
  chords.UpdateFromToneDefinition(Chord({0, 4, 7, 10, 14}));
  chords.SetChordVoicing(cvOpen);
  ASSERT_EQ(chords.GetVariantCount(), 21);
  EXPECT_EQ(Variant(chords, 2), (V{-12, -8, -2, 7, 14}));
  // Every open variant, not just the ones checked by value, must come out in ascending order.
  for (int j = 1; j < chords.GetVariantCount(); ++j) {
    const V tones = Variant(chords, j);
    EXPECT_TRUE(std::is_sorted(tones.begin(), tones.end())) << j;
  }

  // Six and seven tones permute five tones: 115 orderings; seven keep two tones in place.
  chords.UpdateFromToneDefinition(Chord({0, 4, 7, 9, 11, 14}));
  chords.SetChordVoicing(cvOpen);
  EXPECT_EQ(chords.GetVariantCount(), 116);
  chords.UpdateFromToneDefinition(Chord({0, 2, 4, 5, 7, 9, 11}));
  chords.SetChordVoicing(cvOpen);
  ASSERT_EQ(chords.GetVariantCount(), 116);
  // With seven tones the bottom two, 0 and 2, keep their 2-semitone gap in every variant.
  for (int j = 1; j < chords.GetVariantCount(); ++j)
    EXPECT_EQ(Variant(chords, j)[1] - Variant(chords, j)[0], 2) << j;
}

TEST(VariantChord, TooFewOrTooManyTonesKeepOnlyTheRootPosition)
{
  tVariantChord chords;
  for (const tChordDefinitionStatic& def : {Chord({0, 7}), Chord({0, 2, 4, 5, 7, 9, 11, 12})}) {
    chords.UpdateFromToneDefinition(def);
    chords.SetChordVoicing(cvClosed);
    EXPECT_EQ(chords.GetVariantCount(), 1);
    chords.SetChordVoicing(cvOpen);
    EXPECT_EQ(chords.GetVariantCount(), 1);
  }
  // Variants added by SetVariantCount start with no tones.
  chords.SetVariantCount(3);
  EXPECT_EQ(chords.GetVariantCount(), 3);
  EXPECT_EQ(chords.GetChordVariant(2)->TonesCount(), 0);
}
