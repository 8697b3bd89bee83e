/*
 * Exercises the defined-tones data. A single tDefinedTonesData is loaded from a chord definition,
 * and tDefinedTonesDataList is loaded from tone library lists, then matched against voices and
 * named. Two helpers build definitions from tone lists and append quarter notes to a voice. Tests
 * that need the library run in the tToneLibraryTest fixture, so gToneLibrary holds the predefined
 * lists. The last test covers removal from tQuestionItemList.
 */
#include "engine/uDefinedTones.h"

#include "engine/kvEngineTestEnv.h"
#include "foundation/uOSDialogs.h"
#include "support/kvProgStrLines.h"
#include "support/kvWarnCatcher.h"
#include "theory/uKey.h"

#include <gtest/gtest.h>

namespace {

using enum tToneDefinitionType;
using enum tPlayMethodFileV6;

// Fills Tones in order, advancing TonesCount once per tone. The name is read as Latin-1.
tChordDefinitionStatic Definition(int aID, std::initializer_list<int> aTones, const char* aName = "x")
{
  tChordDefinitionStatic def;
  def.ChordID = aID;
  for (int tone : aTones)
    def.Tones[size_t(def.TonesCount++)].Tone = int8_t(tone);
  def.Name = QString::fromLatin1(aName);
  return def;
}

// Appends a normal quarter note with the given tone and chord quality, and returns it so callers
// can set a scale degree or accidental.
tNote* AddTone(tVoiceStaff& aVoice, int aTone, tChordQuality aQuality = tChordQuality::cqNone)
{
  auto* note = new tNote();
  note->SetRhythmProperties(tNoteValue::nvQuarter, tNoteType::ntNormal, false);
  note->SetTone(aTone);
  note->SetChordQuality(aQuality);
  aVoice.AddMonophonicNote(note);
  return note;
}

using tDefinedTonesTest = tToneLibraryTest;

// Flat marks in braces, {b} or {B}, become a plain b. Other text passes unchanged, and an empty
// name stays empty.
TEST(tDefinedTonesData, PlainNameDropsEveryFlatMarkInAnyCase)
{
  const struct
  {
    const char* Name;
    const char* Plain;
  } cases[] = {
      {"C7{b}9", "C7b9"},
      {"{B}3 and {b}5", "b3 and b5"},
      {"Major", "Major"},
      {"", ""},
  };
  for (const auto& c : cases) {
    tDefinedTonesData data;
    data.Name = QString::fromLatin1(c.Name);
    EXPECT_EQ(data.NamePlainText(), QString::fromLatin1(c.Plain)) << c.Name;
  }
}

// For chords the root is the index of the tone with pitch class C: 55, 60, 64 gives 1, and 0 when
// no tone has it. A descending interval returns 1, an ascending one 0, and a scale 0.
TEST(tDefinedTonesData, RootToneIndexPerType)
{
  const struct
  {
    tToneDefinitionType Type;
    std::initializer_list<int> Tones;
    bool Descending;
    int Root;
  } cases[] = {
      {tdtChordInversion, {64, 67, 72}, false, 2},  // first inversion of the major triad
      {tdtChord, {62, 66, 69}, false, 0},           // no C pitch class
      {tdtChord, {55, 60, 64}, false, 1},          {tdtInterval, {60, 67}, true, 1},
      {tdtInterval, {60, 67}, false, 0},           {tdtScale, {57, 59, 60}, false, 0},
  };
  for (const auto& c : cases) {
    tDefinedTonesData data;
    data.UpdateFromToneDefinition(Definition(1, c.Tones));
    EXPECT_EQ(data.GetRootToneIndex(c.Type, 0, c.Descending), c.Root) << ToneDefinitionTypeName(c.Type).toStdString();
  }
  // An interval lookup on three tones still returns 1 for descending, but it logs the count
  // mismatch.
  tWarnCatcher warnings;
  tDefinedTonesData triad;
  triad.UpdateFromToneDefinition(Definition(1, {60, 64, 67}));
  EXPECT_EQ(triad.GetRootToneIndex(tdtInterval, 0, true), 1);
  EXPECT_TRUE(warnings.Contains("tdtInterval: TonesCount:3 <> 2"));
}

TEST(tDefinedTonesData, LoadingClearsCountersAndInversionByteIsChecked)
{
  tDefinedTonesData data;
  data.QuestionCount = 3;
  data.TrueCount = 2;
  data.UpdateFromToneDefinition(Definition(7, {60, 64, 67}, "Maj"));
  EXPECT_EQ(data.ChordID, 7);
  EXPECT_EQ(data.QuestionCount, 0);
  EXPECT_EQ(data.TrueCount, 0);
  // Stored tones are relative to the first: 64 after 60 reads back as 4.
  EXPECT_EQ(data.GetChordVariant(0)->Tones[1].Tone, 4);
  data.SetBaseChordInversion(2);
  EXPECT_EQ(data.BaseChordInversion(), 2);
  // 256 does not fit the inversion byte and fails an assertion. A one-tone definition and an empty
  // item both fail when asked for an inversion.
  EXPECT_THROW(data.SetBaseChordInversion(256), eAssertionFailed);
  tDefinedTonesData single;
  single.UpdateFromToneDefinition(Definition(1, {60}));
  EXPECT_THROW(single.BaseChordInversion(), eAssertionFailed);
  EXPECT_THROW(tDefinedTonesData().BaseChordInversion(), eAssertionFailed);
}

// Matches a descending A-to-A line against the library scales. Any scale allowed gives ID 5; only
// ID 8 allowed gives 8; only ID 7 allowed still gives 5. Read ascending, nothing matches and the
// id becomes -1. The variant is 0 in every case.
TEST_F(tDefinedTonesTest, DescendingMinorLineMatchesNaturalThenMelodicMinor)
{
  tDefinedTonesDataList list;
  list.UpdateFromToneDefinitionList(*gToneLibrary->GetToneDefinitionList(tdtScale), tChordVoicingFileV6::cvRoot);
  kvEngineTest::tQuestionScore score;
  for (int tone : {69, 67, 65, 64, 62, 60, 59, 57})
    AddTone(*score.Voice, tone);
  tUniqueIntegerList onlyMelodic;
  onlyMelodic.Add(8);
  tUniqueIntegerList onlyHarmonic;
  onlyHarmonic.Add(7);
  const struct
  {
    const tUniqueIntegerList* Allowed;
    bool Reverse;
    int ID;
  } cases[] = {
      {nullptr, true, 5},
      {&onlyMelodic, true, 8},
      {&onlyHarmonic, true, 5},
      {nullptr, false, -1},
  };
  for (const auto& c : cases) {
    // Preset to 99 so the test sees each call overwrite both outputs.
    int id = 99;
    int variant = 99;
    list.GetMatchIdOfVoice(score.Voice, c.Reverse, c.Allowed, id, variant);
    EXPECT_EQ(id, c.ID);
    EXPECT_EQ(variant, 0);
  }
}

// Builds the library's first progression on root 60, one note per chord with its chord quality.
// Clearing the second note's quality makes the match fail to -1 with variant 0. A null voice is
// reported as a warning.
TEST_F(tDefinedTonesTest, ProgressionMatchNeedsEveryChordQuality)
{
  tDefinedTonesDataList list;
  list.UpdateFromToneDefinitionList(*gToneLibrary->GetToneDefinitionList(tdtChordProgression),
                                    tChordVoicingFileV6::cvRoot);
  ASSERT_GT(list.Count(), 0);
  const tDefinedTonesData* first = list.GetItemByIndex(0);
  const tChordDefinitionBase* chords = first->GetChordVariant(0);
  kvEngineTest::tQuestionScore score;
  score.List->Key().SetScaleRootMidiTone(60);
  for (const tBasicNote& chord : chords->Tones)
    AddTone(*score.Voice, 60 + chord.Tone, chord.ChordQuality);
  int id = -1;
  int variant = -1;
  list.GetMatchIdOfVoice(score.Voice, false, nullptr, id, variant);
  EXPECT_EQ(id, first->ChordID);
  score.Voice->Items(1)->SetChordQuality(tChordQuality::cqNone);
  list.GetMatchIdOfVoice(score.Voice, false, nullptr, id, variant);
  EXPECT_EQ(id, -1);
  EXPECT_EQ(variant, 0);
  tWarnCatcher warnings;
  list.GetMatchIdOfVoice(nullptr, false, nullptr, id, variant);
  EXPECT_TRUE(warnings.Contains("GetMatchIdOfVoice: aVoice not assigned"));
}

// After a reload the predefined item keeps its counters and its changed name. The custom item is
// rebuilt from its edited definition, with its counters cleared.
TEST_F(tDefinedTonesTest, ReloadRefreshesCustomItemsOnly)
{
  auto chords = tToneLibrary::CreateToneDefList(tdtChord);
  const int customID = chords->NextFreeCustomID(false);
  chords->SetCustomChord(customID, Definition(customID, {60, 63, 66, 70}, "Custom"));
  tDefinedTonesDataList list;
  list.UpdateFromToneDefinitionList(*chords, tChordVoicingFileV6::cvRoot);
  ASSERT_EQ(list.Count(), chords->Count());
  tDefinedTonesData* predefined = list.GetItemByID(0);
  tDefinedTonesData* custom = list.GetItemByID(customID);
  ASSERT_NE(custom, nullptr);
  // IDs are looked up exactly; the next custom ID is absent.
  EXPECT_EQ(list.GetItemByID(customID + 1), nullptr);
  predefined->QuestionCount = 4;
  predefined->Name = QStringLiteral("kept");
  custom->QuestionCount = 4;
  // Both items were given a QuestionCount of 4, so two items have results.
  EXPECT_EQ(list.CountItemsWithResults(), 2);
  chords->SetCustomChord(customID, Definition(customID, {60, 63, 66, 69}, "Edited"));
  list.UpdateFromToneDefinitionList(*chords, tChordVoicingFileV6::cvRoot);
  EXPECT_EQ(predefined->QuestionCount, 4);
  EXPECT_EQ(predefined->Name, QStringLiteral("kept"));
  EXPECT_EQ(custom->QuestionCount, 0);
  EXPECT_EQ(custom->Name, QStringLiteral("Edited"));
  // The edited fourth tone, 69, is stored relative to 60 as 9.
  EXPECT_EQ(custom->GetChordVariant(0)->Tones[3].Tone, 9);
  list.ClearEvaluationCount();
  EXPECT_EQ(list.CountItemsWithResults(), 0);
  // A closed voicing adds the inversions to items of three to seven tones.
  list.UpdateFromToneDefinitionList(*chords, tChordVoicingFileV6::cvClosed);
  // The closed voicing gives item 0 more than one variant, yet ChordVoicing still reports cvRoot
  // afterwards.
  EXPECT_GT(list.GetItemByID(0)->GetVariantCount(), 1);
  EXPECT_EQ(list.ChordVoicing(), tChordVoicingFileV6::cvRoot);
}

TEST_F(tDefinedTonesTest, FullNameCarriesRootAndSungDirection)
{
  tProgStrLines lines{{3190, "%s up"}, {3192, "%s down"}};
  gTonesNaming().SetCurrentToneNaming(tToneNamingFileV6::tnStandard);
  tDefinedTonesData chord;
  chord.UpdateFromToneDefinition(Definition(3, {55, 60, 64}, "{b}maj"));
  kvEngineTest::tQuestionScore score;
  score.List->Key().SetSignature(-1);
  for (int tone : {65, 70, 74}) {
    tNote* note = AddTone(*score.Voice, tone);
    note->SetScaleDegree(int8_t(tone == 65 ? 0 : tone == 70 ? 3 : 5));
    score.List->Key().CalculateAccidental(note, false);
  }
  // The root is the chord's C pitch class: the second note, B flat in F major.
  EXPECT_EQ(chord.GetFullName(tdtChord, 0, score.Voice, true, false), QStringLiteral("Bb bmaj"));
  // With the other flag pair the raw name comes back with its braces. For an interval, the first
  // flag pair gives only the plain name, with no root.
  EXPECT_EQ(chord.GetFullName(tdtChord, 0, score.Voice, false, true), QStringLiteral("{b}maj"));
  EXPECT_EQ(chord.GetFullName(tdtInterval, 0, score.Voice, true, false), QStringLiteral("bmaj"));

  tDefinedTonesData sung;
  sung.UpdateFromToneDefinition(Definition(4, {60, 67}, "Fifth"));
  kvEngineTest::tQuestionScore up;
  AddTone(*up.Voice, 60);
  AddTone(*up.Voice, 67);
  kvEngineTest::tQuestionScore down;
  AddTone(*down.Voice, 67);
  AddTone(*down.Voice, 60);
  // For a sung interval the direction follows note order: 60 then 67 is up, 67 then 60 is down.
  EXPECT_EQ(sung.GetFullName(tdtIntervalSing, 0, up.Voice, false, false), QStringLiteral("Fifth up"));
  EXPECT_EQ(sung.GetFullName(tdtIntervalSing, 0, down.Voice, false, false), QStringLiteral("Fifth down"));
}

// Of five entries, three are 8 descending. One call removes all three, the remaining two keep
// their order, and a second call finds none.
TEST(tQuestionItemList, RemoveCombinationRemovesEveryMatchingEntry)
{
  tQuestionItemList bag;
  for (auto [id, type] :
       {std::pair{8, pcDescending}, {8, pcAscending}, {8, pcDescending}, {5, pcDescending}, {8, pcDescending}})
    bag.Add(id, type);
  EXPECT_EQ(bag.RemoveCombination(8, pcDescending), 3);
  ASSERT_EQ(bag.Count(), 2);
  EXPECT_EQ(bag.Items(0)->PlayType(), pcAscending);
  EXPECT_EQ(bag.Items(1)->ChordID(), 5);
  EXPECT_EQ(bag.RemoveCombination(8, pcDescending), 0);
}

}  // namespace
