#include "theory/uNote_ChordDef.h"

#include <gtest/gtest.h>

#include <vector>

using enum tChordQuality;
using enum tScaleMode;

namespace {

tBasicNote BN(int aTone, int aAccidental = 0, tChordQuality aQuality = cqNone, int aAlteration = 0)
{
  tBasicNote note{};
  note.Tone = static_cast<int8_t>(aTone);
  note.Accidental = static_cast<int8_t>(aAccidental);
  note.Alteration = static_cast<uint8_t>(aAlteration);
  note.ChordQuality = aQuality;
  return note;
}

tChordDefinitionStatic Static(const std::vector<tBasicNote>& aTones)
{
  tChordDefinitionStatic def;
  for (const tBasicNote& tone : aTones)
    def.Tones[static_cast<size_t>(def.TonesCount++)] = tone;
  return def;
}

tChordDefinitionBase Base(const std::vector<tBasicNote>& aTones)
{
  tChordDefinitionBase def;
  def.Tones = aTones;
  return def;
}

std::vector<tBasicNote> Tones(std::initializer_list<int> aTones)
{
  std::vector<tBasicNote> result;
  for (int tone : aTones)
    result.push_back(BN(tone));
  return result;
}

}  // namespace

TEST(BasicNote, DefinedStepOfTheWrittenNatural)
{
  EXPECT_EQ(BasicNoteGetDefinedStep(BN(70, 1)), 6);   // B flat sits on B
  EXPECT_EQ(BasicNoteGetDefinedStep(BN(61, -1)), 0);  // C sharp sits on C
  EXPECT_EQ(BasicNoteGetDefinedStep(BN(69, 2)), 6);   // B double flat
  EXPECT_EQ(BasicNoteGetDefinedStep(BN(-3, 0)), 5);   // below the MIDI range: still a step
  // A black key as the written natural is an internal warning; the step table's value for
  // that pitch class (C sharp shares D's entry) is returned.
  EXPECT_EQ(BasicNoteGetDefinedStep(BN(61, 0)), 1);
}

TEST(BasicNote, MajorKeyBiasByPitchClassAndQuality)
{
  struct tCase
  {
    int Tone;
    tChordQuality Quality;
    int Bias;
  };
  const tCase cases[] = {
      {60, cqNone, 1},  {60, cqMi, -1},   {65, cqMaj, 1},    {65, cqMi7, -1},  // tonic, subdominant
      {63, cqNone, -1}, {68, cqMaj, -1},  {70, cqNone, -1},                    // minor 3rd, 6th, 7th
      {61, cqNone, 0},  {66, cqMi, 0},    {62, cqMi7b5, -1}, {62, cqDim7, -1}, {62, cqMi, 1},
      {62, cq7, 0},                                                                             // second degree
      {64, cqNone, 1},  {69, cqMi, 1},    {71, cqNone, 1},   {67, cq7, 0},     {67, cqMi, -1},  // dominant
      {48, cqNone, 1},  {-12, cqNone, 1},                                                       // any octave
  };
  for (const tCase& c : cases)
    EXPECT_EQ(BasicNoteGetMajorKeyBias(BN(c.Tone, 0, c.Quality)), c.Bias) << c.Tone << " " << Ord(c.Quality);
}

TEST(ChordDefinition, DetectScaleSumsTheKeyBias)
{
  EXPECT_EQ(Static(Tones({60, 63, 68})).DetectScale(), roMinor);  // +1 -1 -1
  EXPECT_EQ(Static(Tones({60, 64, 67})).DetectScale(), roMajor);  // +1 +1 0
  EXPECT_EQ(Static(Tones({60, 63, 67})).DetectScale(), roMajor);  // the sum is 0
  EXPECT_EQ(Static({}).DetectScale(), roMajor);

  // A progression ending on a chord with Tone 0 counts that chord twice: F major (+1),
  // G major (0), then the minor root chord (-1, twice) tips the balance to minor.
  const std::vector<tBasicNote> progression = {BN(5, 0, cqMaj), BN(7, 0, cqMaj), BN(0, 0, cqMi)};
  EXPECT_EQ(Static(progression).DetectScale(), roMinor);
  EXPECT_EQ(Base(progression).DetectScale(), roMinor);
  // The same chords with the root at 60 are counted once: the sum is 0.
  const std::vector<tBasicNote> at60 = {BN(65, 0, cqMaj), BN(67, 0, cqMaj), BN(60, 0, cqMi)};
  EXPECT_EQ(Static(at60).DetectScale(), roMajor);
}

TEST(ChordDefinition, SymmetricInversions)
{
  EXPECT_TRUE(Static(Tones({60, 64, 68})).IsSymmetricChordInversion());      // augmented
  EXPECT_TRUE(Static(Tones({60, 63, 66, 69})).IsSymmetricChordInversion());  // diminished 7th
  EXPECT_TRUE(Static(Tones({64, 60, 68})).IsSymmetricChordInversion());      // any order
  EXPECT_TRUE(Static(Tones({60, 66})).IsSymmetricChordInversion());          // tritone
  EXPECT_FALSE(Static(Tones({60, 64, 67})).IsSymmetricChordInversion());
  EXPECT_FALSE(Static(Tones({60, 62, 64, 66, 68})).IsSymmetricChordInversion());  // five tones
  EXPECT_FALSE(Static({}).IsSymmetricChordInversion());
}

TEST(ChordDefinition, InversionEncodingInTheAlterationBytes)
{
  tChordDefinitionStatic def = Static({BN(64, 0, cqNone, 13), BN(67, 0, cqNone, 1), BN(72, 0, cqNone, 0)});
  EXPECT_EQ(def.GetBaseChordID(), 13);
  EXPECT_EQ(def.GetBaseChordInversion(), 1);
  def.Tones[2].Alteration = 1;
  EXPECT_EQ(def.GetBaseChordID(), 256 + 13);
  def.Tones[0].Alteration = 255;
  def.Tones[2].Alteration = 255;
  EXPECT_EQ(def.GetBaseChordID(), -1);
}

TEST(ChordDefinition, NamesRangesAndTheRecordCount)
{
  tChordDefinitionStatic def = Static(Tones({67, 55, 74}));
  def.Name = "Mi7({b}5) {B}9";
  EXPECT_EQ(def.NamePlainText(), "Mi7(b5) b9");
  const tPitchRangeFileV6 range = def.GetHighestAndLowestTone();
  EXPECT_EQ(range.Lo, 55);
  EXPECT_EQ(range.Hi, 74);
  const tPitchRangeFileV6 none = Static({}).GetHighestAndLowestTone();
  EXPECT_EQ(none.Lo, 0);
  EXPECT_EQ(none.Hi, 0);

  // A count outside the record is kept inside it.
  def.TonesCount = 200;
  EXPECT_EQ(def.UsedCount(), 13);
  def.TonesCount = -4;
  EXPECT_EQ(def.UsedCount(), 0);
  EXPECT_EQ(def.DetectScale(), roMajor);
}

TEST(ChordDefinitionBase, StaticFormKeepsAtMost13Tones)
{
  tChordDefinitionBase def;
  for (int i = 0; i < 20; ++i)
    def.Tones.push_back(BN(40 + i, 0, cqNone, i));
  const tChordDefinitionStatic record = def.AsChordDefinitionStatic();
  EXPECT_EQ(record.ChordID, -1);
  EXPECT_TRUE(record.Name.isEmpty());
  EXPECT_EQ(record.TonesCount, 13);
  EXPECT_EQ(record.Tones[12].Tone, 52);
  EXPECT_EQ(def.TonesCount(), 20);

  tChordDefinitionBase back;
  back.SetAsChordDefinitionStatic(record);
  ASSERT_EQ(back.TonesCount(), 13);
  EXPECT_EQ(back.Tones[12].Alteration, 12);
}

TEST(ChordDefinitionBase, OlderChordRecordHoldsTwelveTones)
{
  tChordDefinitionBase def;
  for (int i = 0; i < 13; ++i)
    def.Tones.push_back(BN(60 + i, i % 2 == 1 ? 1 : 0, i == 0 ? cqMi7 : cqNone, i));
  const tChordItemFileV6 item = def.AsChordItemFileV6();
  EXPECT_EQ(item.TonesCount, 12);
  EXPECT_EQ(item.Tones[0].Tone, 60);
  EXPECT_EQ(item.Tones[0].ChordQuality, tChordQualityFileV6::cqV6_Mi7);
  EXPECT_EQ(item.Tones[11].Tone, 71);
  EXPECT_EQ(item.Tones[11].Accidental, 1);
  EXPECT_EQ(item.Tones[11].Alteration, 11);

  tChordDefinitionBase back;
  back.SetAsChordItemFileV6(item);
  ASSERT_EQ(back.TonesCount(), 12);
  EXPECT_EQ(back.Tones[0].ChordQuality, cqMi7);
  EXPECT_EQ(back.Tones[5].Accidental, 1);

  // A count byte above the record's twelve places reads only those.
  tChordItemFileV6 damaged = item;
  damaged.TonesCount = 200;
  back.SetAsChordItemFileV6(damaged);
  EXPECT_EQ(back.TonesCount(), 12);

  // Fewer tones: the unused places stay zero.
  const tChordItemFileV6 small = Base(Tones({60, 64})).AsChordItemFileV6();
  EXPECT_EQ(small.TonesCount, 2);
  EXPECT_EQ(small.Tones[2].Tone, 0);
}

TEST(ChordDefinitionBase, TonesAndComparisons)
{
  tChordDefinitionBase def = Base(Tones({60, 64, 67}));
  def.TransposeToTone(65);
  EXPECT_EQ(def.Tones[0].Tone, 65);
  EXPECT_EQ(def.Tones[1].Tone, 69);
  EXPECT_EQ(def.Tones[2].Tone, 72);
  tChordDefinitionBase empty;
  empty.TransposeToTone(60);
  EXPECT_EQ(empty.TonesCount(), 0);

  EXPECT_EQ(Base(Tones({0, 4, 7})).GetAsArrayOfMidiTones(), (std::vector<int8_t>{60, 64, 67}));
  EXPECT_FALSE(Base(Tones({60, 64})).IsDescending());
  EXPECT_TRUE(Base(Tones({64, 60})).IsDescending());
  EXPECT_FALSE(Base(Tones({64})).IsDescending());

  tChordDefinitionBase copy;
  copy.Assign(def);
  EXPECT_TRUE(copy.IsEqual(def));
  copy.Tones[1].Accidental = 1;
  EXPECT_FALSE(copy.IsEqual(def));
  EXPECT_EQ(def.Tones[1].Accidental, 0);  // the copy does not share the tones
  copy.Tones[1].Accidental = 0;
  copy.SetTonesCount(2);
  EXPECT_FALSE(copy.IsEqual(def));
  copy.SetTonesCount(3);
  EXPECT_EQ(copy.Tones[2].Tone, 0);
}
