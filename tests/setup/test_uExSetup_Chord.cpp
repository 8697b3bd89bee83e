/*
 * Tests the chord-family setup used by chord, interval, inversion, progression and scale
 * exercises, against a global tone library that is built fresh for each test. The fixture builds
 * and drops the library around every test. Expected names are taken from that library, so library
 * texts are not written into the tests. Check replaces the whole checked-ID list with a known
 * selection. The tests cover defaults per exercise, supported settings, the sorted checked list,
 * fallback for unknown IDs, custom IDs and remapping, clamping, root and key choice, assignment,
 * solfege estimates, and generated titles and descriptions.
 */
#include "setup/uExSetup.h"

#include "foundation/uOSDialogs.h"
#include "support/kvProgStrLines.h"
#include "support/kvWarnCatcher.h"
#include "theory/uToneLibrary.h"

#include <gtest/gtest.h>

namespace {

using enum tExerciseID;
using enum tExSetupSettingID;
using enum tPlayMethodFileV6;
using enum tChordRootOptions;

class tChordSetupTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Each test gets a new library, so changes made by one test cannot reach the next; inversion
    // names are refreshed before any test reads them.
    gToneLibrary = std::make_unique<tToneLibrary>();
    gToneLibrary->ChordInversions()->UpdateNames();
  }
  void TearDown() override { gToneLibrary.reset(); }

  // Returns the plain-text name of a predefined definition of the given type, which is used to
  // build expected titles.
  static QString Name(tToneDefinitionType aType, int aID)
  {
    return gToneLibrary->GetToneDefinitionList(aType)->GetDefinedByIDStatic(aID).NamePlainText();
  }
  static void Check(tChordExSetup& aSetup, std::initializer_list<int> aIDs)
  {
    // The IDs are copied into a vector first, so that unchecking them does not change the list
    // being iterated.
    for (int id : std::vector<int>(aSetup.CheckedIDlist().Values()))
      aSetup.SetCheckedID(id, false);
    for (int id : aIDs)
      aSetup.SetCheckedID(id, true);
  }
};

TEST_F(tChordSetupTest, DefaultsPerDefinitionType)
{
  const struct
  {
    tExerciseID Exercise;
    std::vector<int> IDs;
    tChordRootOptions Root;
    tPlayStyleSet Methods;
  } cases[] = {
      {excChordId, {0, 1}, crDiatonicInterval, {pcAscending, pcDescending}},
      {excIntvalComp, {4, 7, 12}, crAllTones, {pcAscending, pcDescending}},
      {excIntvalSing, {4, 7, 12}, crDiatonicInterval, {pcAscending}},
      {excChordInv, {0, 1, 2, 3, 4, 5}, crRootOfKey, {pcAscending, pcDescending}},
      {excChordProg, {256, 257}, crRootOfKey, {pcHarmonic}},
      {excScaleId, {0, 5}, crRootOfKey, {pcAscending, pcDescending}},
  };
  for (const auto& c : cases) {
    const auto setup = tChordExSetup::Create(c.Exercise);
    // The exercise ordinal is streamed with each failure, so a failing row can be told apart.
    EXPECT_EQ(setup->CheckedIDlist().Values(), c.IDs) << Ord(c.Exercise);
    EXPECT_EQ(setup->StoredChordRootSelection(), c.Root) << Ord(c.Exercise);
    EXPECT_EQ(setup->PlayMethodSet(), c.Methods) << Ord(c.Exercise);
    // Every exercise in the table defaults to random-inversion voicing for progressions.
    EXPECT_EQ(setup->ChordProg_Voicing(), tChordProgVoicingFileV5::cpvRandomInversion);
  }
  const auto comp = tChordExSetup::Create(excIntvalComp);
  EXPECT_TRUE(comp->GetOption(tChordExSetupOption::olCommonTone));
  // Interval comparison starts with the common-tone option on, at a distance of 4 semitones.
  EXPECT_EQ(comp->CommonToneSemitones(), 4);
  EXPECT_TRUE(tChordExSetup::Create(excScaleId)->GetOption(tChordExSetupOption::olRandomFirstIsRoot));
}

TEST_F(tChordSetupTest, AllowedSettingsPerExercise)
{
  const auto comp = tChordExSetup::Create(excIntvalComp);
  EXPECT_TRUE(comp->GetIsSettingSupported(ecsCommonToneDistance));
  EXPECT_FALSE(comp->GetIsSettingSupported(ecsGRPTransposition));
  const auto sing = tChordExSetup::Create(excIntvalSing);
  EXPECT_FALSE(sing->GetIsSettingSupported(ecsExecAsc));
  EXPECT_TRUE(sing->GetIsSettingSupported(ecsTranspChordRoot));
  EXPECT_TRUE(tChordExSetup::Create(excChordId)->GetIsSettingSupported(ecsChordVoicing));
  EXPECT_FALSE(tChordExSetup::Create(excChordInv)->GetIsSettingSupported(ecsChordVoicing));
}

TEST_F(tChordSetupTest, CheckedIdsStaySortedAndUnique)
{
  const auto setup = tChordExSetup::Create(excIntvalId);
  Check(*setup, {4, 12});
  // ID 7 goes between 4 and 12, which keeps the list sorted.
  setup->SetCheckedID(7, true);
  EXPECT_EQ(setup->CheckedIDlist().Values(), (std::vector<int>{4, 7, 12}));
  // Checking 7 a second time adds nothing, and unchecking 12 removes it.
  setup->SetCheckedID(7, true);
  setup->SetCheckedID(12, false);
  EXPECT_EQ(setup->CheckedIDlist().Values(), (std::vector<int>{4, 7}));
  EXPECT_TRUE(setup->GetCheckedID(4));
  EXPECT_FALSE(setup->GetCheckedID(12));
}

TEST_F(tChordSetupTest, VerifySelectedChordsFallsBackToTheFirstTwo)
{
  const auto setup = tChordExSetup::Create(excChordId);
  // The unknown IDs 900 and 901 are dropped and the valid 0 is kept; the call returns false
  // because it changed the list.
  Check(*setup, {0, 900, 901});
  EXPECT_FALSE(setup->VerifySelectedChords());
  EXPECT_EQ(setup->CheckedIDlist().Values(), std::vector<int>{0});
  // With no valid ID left, the list falls back to the first two IDs, 0 and 1.
  Check(*setup, {900, 901});
  EXPECT_FALSE(setup->VerifySelectedChords());
  EXPECT_EQ(setup->CheckedIDlist().Values(), (std::vector<int>{0, 1}));
  // A list that is already valid is left alone and gives true.
  EXPECT_TRUE(setup->VerifySelectedChords());
}

TEST_F(tChordSetupTest, CustomIdsAndRemapping)
{
  const auto setup = tChordExSetup::Create(excChordId);
  Check(*setup, {1, 30, 256, 300});
  EXPECT_TRUE(setup->UsesCustomizedTones());
  tUniqueIntegerList custom;
  custom.Add(300);
  // The custom IDs are appended after what the list already holds. ID 300 is already present, so
  // 30 and 256 follow it, and 1 is not added.
  setup->GetCustomIndexes(custom);
  EXPECT_EQ(custom.Values(), (std::vector<int>{300, 30, 256}));

  tIntegerRemap remap;
  remap.AddMap(256, 260);
  remap.AddMap(300, 30);  // onto an id already checked: kept once
  setup->RemapCustomIndexes(remap);
  // 256 becomes 260, and 300 merges into the existing 30, so the list stays sorted and unique.
  EXPECT_EQ(setup->CheckedIDlist().Values(), (std::vector<int>{1, 30, 260}));

  const auto intervals = tChordExSetup::Create(excIntvalId);
  Check(*intervals, {4, 300});
  EXPECT_FALSE(intervals->UsesCustomizedTones());  // intervals have no custom definitions
  // Asking an interval setup for custom indexes is an assertion failure.
  EXPECT_THROW(intervals->GetCustomIndexes(custom), eAssertionFailed);
}

TEST_F(tChordSetupTest, SettingsAreClampedToTheirBounds)
{
  const auto setup = tChordExSetup::Create(excIntvalComp);
  // The out-of-range distance of 9 leaves the common tone at 4 semitones.
  setup->SetSettingInteger(ecsCommonToneDistance, 9);
  EXPECT_EQ(setup->CommonToneSemitones(), 4);
  // The question count is clamped: 200 becomes 100 and 1 becomes 5.
  setup->SetSettingInteger(ecsQuestionCount, 200);
  EXPECT_EQ(setup->QuestionCount(), 100);
  setup->SetSettingInteger(ecsQuestionCount, 1);
  EXPECT_EQ(setup->QuestionCount(), 5);
  // Option 3 for descending play gives poHarmForw.
  setup->SetSettingInteger(ecsExecDescOptions, 3);
  EXPECT_EQ(setup->DescendingMode(), tPlayCombinationFileV6::poHarmForw);
  // The chord root has the range the stored records hold.
  setup->SetSettingInteger(ecsTranspChordRoot, 9);
  // A root value of 9 ends up stored as crRootOfKey.
  EXPECT_EQ(setup->StoredChordRootSelection(), crRootOfKey);
  {
    // Only written as a setting: reading it is reported and gives 0.
    tWarnCatcher unsupported;
    EXPECT_EQ(setup->GetSettingInteger(ecsTranspChordRoot), 0);
    EXPECT_TRUE(unsupported.Contains("tExSetupBase.GetSettingInteger: unsupported SetupSettingID:TranspChordRoot"));
  }

  // Settings written as checked show up in the play methods and can be read back.
  setup->SetSettingChecked(ecsExecRandom, true);
  setup->SetSettingChecked(ecsShowIntervalNames, true);
  EXPECT_TRUE(setup->GetPlayMethod(pcRandom));
  EXPECT_TRUE(setup->GetSettingChecked(ecsShowIntervalNames));

  tWarnCatcher warnings;
  // Harmonic play, ordinal 0, has no option; the call warns and returns poForw.
  EXPECT_EQ(setup->GetPlayMethodOption(pcHarmonic), tPlayCombinationFileV6::poForw);
  EXPECT_TRUE(warnings.Contains("tChordExSetup.GetPlayMethodOption: unsupported PlayMethod:0"));
}

TEST_F(tChordSetupTest, RootOfTheQuestion)
{
  const auto setup = tChordExSetup::Create(excChordId);
  // Steps I, IV and V without a tonic fix the root: the selection is reported as the key's root
  // and no key is possible.
  setup->SetChordRootSelection(crStep145);
  EXPECT_TRUE(setup->FixedRootTone());
  EXPECT_EQ(setup->GetChordRootSelection(), crRootOfKey);
  EXPECT_FALSE(setup->GetIsKeyPossible());
  setup->SetPlayTonic(true);  // simplified random keys with tonic
  EXPECT_FALSE(setup->FixedRootTone());
  EXPECT_EQ(setup->GetChordRootSelection(), crDiatonicInterval);
  EXPECT_TRUE(setup->GetIsKeyPossible());

  // The root-and-key choice then decides the reported selection: a specific root gives crRootOfKey
  // and a specific key gives crStep145.
  setup->SetRootNKey(tRootNKeyFileV7::rnkSpecificRoot);
  EXPECT_EQ(setup->GetChordRootSelection(), crRootOfKey);
  setup->SetRootNKey(tRootNKeyFileV7::rnkSpecificKey);
  EXPECT_EQ(setup->GetChordRootSelection(), crStep145);
  EXPECT_FALSE(setup->GetQuestionRootIsStepI());

  // Scale setups ask on step I; progressions do not, but they still allow a key.
  EXPECT_TRUE(tChordExSetup::Create(excScaleId)->GetQuestionRootIsStepI());
  EXPECT_FALSE(tChordExSetup::Create(excChordProg)->GetQuestionRootIsStepI());
  EXPECT_TRUE(tChordExSetup::Create(excChordProg)->GetIsKeyPossible());
}

TEST_F(tChordSetupTest, AssignCopiesIdsAndChordFields)
{
  const auto source = tChordExSetup::Create(excChordId);
  Check(*source, {5, 2, 9});
  source->SetChordVoicing(tChordVoicingFileV6::cvOpen);
  source->SetMidiInstEvalVoice(33);
  source->SetPlayTonic(true);
  const auto target = tChordExSetup::Create(excChordId);
  target->Assign(*source);
  // Assign copies the checked IDs along with voicing, evaluation instrument and tonic, so the two
  // setups then compare equal.
  EXPECT_EQ(target->CheckedIDlist().Values(), source->CheckedIDlist().Values());
  EXPECT_EQ(target->ChordVoicing(), tChordVoicingFileV6::cvOpen);
  EXPECT_EQ(target->MidiInstEvalVoice(), 33);
  EXPECT_TRUE(target->GetPlayTonic());
  EXPECT_TRUE(target->IsEqual(*source));
  target->SetCommonToneSemitones(2);
  // The common-tone distance takes part in the comparison.
  EXPECT_FALSE(target->IsEqual(*source));
}

TEST_F(tChordSetupTest, SolfegeEstimateFollowsTheVoicing)
{
  const auto chord = tChordExSetup::Create(excChordId);
  EXPECT_EQ(chord->EstimateSolfegeKeyboardSettings(), tSolfegeSettings{});
  // The default voicing gives default settings, whose KeyStepI is 60.
  EXPECT_EQ(chord->EstimateSolfegeKeyboardSettings().KeyStepI, 60);
  chord->SetChordVoicing(tChordVoicingFileV6::cvClosed);
  const tSolfegeSettings s = chord->EstimateSolfegeKeyboardSettings();
  // Closed voicing widens the keyboard to two octaves, one octave below step I.
  EXPECT_EQ(s.Options, tSolfegeOptions{tSolfegeOption::soTwoOctaves});
  EXPECT_EQ(s.OctaveOffsetFromStepI, -1);
  tWarnCatcher warnings;
  // Scale setups do not estimate and only warn.
  tChordExSetup::Create(excScaleId)->EstimateSolfegeKeyboardSettings();
  EXPECT_TRUE(warnings.Contains("tExSetupBase.EstimateSolfegeKeyboardSettings"));
}

// ---------------------------------------------------------------------------------------------
// Titles and descriptions

TEST_F(tChordSetupTest, IntervalTitleSummarisesAnUnbrokenRun)
{
  using enum tToneDefinitionType;
  tProgStrLines lines{{4416, "%s to %s"}, {4421, "up"}, {4422, "down"}};
  const auto setup = tChordExSetup::Create(excIntvalId);
  // The unbroken run 3, 4, 5, 6 is shortened to "first to last" through entry 4416.
  Check(*setup, {3, 4, 5, 6});
  EXPECT_EQ(setup->GetAutoTitleMain(), Name(tdtInterval, 3) + " to " + Name(tdtInterval, 6));
  // The default ascending and descending methods add " - up & down".
  EXPECT_EQ(setup->GetAutoTitle(), setup->GetAutoTitleMain() + " - up & down");

  // Leaving out 5 breaks the run, so the names are listed with ", " and " & ".
  Check(*setup, {3, 4, 6});
  EXPECT_EQ(setup->GetAutoTitleMain(),
            Name(tdtInterval, 3) + ", " + Name(tdtInterval, 4) + " & " + Name(tdtInterval, 6));

  // A summary that is not shorter than the list is not used.
  tProgStrLines longer{{4416, "all the intervals from the %s up to and including the %s"}};
  // With this long format the run summary would be longer than the three-name list, so the list is
  // used.
  Check(*setup, {3, 4, 5});
  EXPECT_EQ(setup->GetAutoTitleMain(),
            Name(tdtInterval, 3) + ", " + Name(tdtInterval, 4) + " & " + Name(tdtInterval, 5));
}

TEST_F(tChordSetupTest, InversionTitleNamesTheBaseChords)
{
  using enum tToneDefinitionType;
  tProgStrLines lines{{4440, "Inv. of %s"}, {4441, "Invs. of %s"}};
  const auto setup = tChordExSetup::Create(excChordInv);  // inversions of chords 0 and 1
  // The default IDs cover two base chords, so the plural entry names both.
  EXPECT_EQ(setup->GetAutoTitleMain(), "Invs. of " + Name(tdtChord, 0) + " & " + Name(tdtChord, 1));
  Check(*setup, {0, 1, 2});
  // The IDs 0, 1 and 2 cover one base chord, so the singular entry is used.
  EXPECT_EQ(setup->GetAutoTitleMain(), "Inv. of " + Name(tdtChord, 0));
}

TEST_F(tChordSetupTest, IntervalComparisonTitleNamesTheCommonTone)
{
  tProgStrLines lines{{4425, "near"}, {4426, "common"}, {4427, "none"}};
  const auto setup = tChordExSetup::Create(excIntvalComp);
  // The default common-tone type adds " (common)"; nearby tones add " (near)", and switching the
  // option off adds " (none)".
  EXPECT_TRUE(setup->GetAutoTitle().endsWith(" (common)"));
  setup->SetCommonToneType(tCommonToneOptionsFileV6::ctolNearbyTones);
  EXPECT_TRUE(setup->GetAutoTitle().endsWith(" (near)"));
  setup->SetOption(tChordExSetupOption::olCommonTone, false);
  EXPECT_TRUE(setup->GetAutoTitle().endsWith(" (none)"));
}

TEST_F(tChordSetupTest, IntervalDescriptionSkipsCompoundIntervals)
{
  using enum tToneDefinitionType;
  tProgStrLines lines{{4410, "Intro"},    {4411, "Hint"},  {4413, "Down"},
                      {4414, "Together"}, {3204, "Song4"}, {3207, "Song7"}};
  const auto setup = tChordExSetup::Create(excIntvalId);
  // Interval 16 is left out of the description but still named in the title. Intervals 4 and 7
  // each get a line with their song string, 3204 and 3207 here.
  Check(*setup, {4, 7, 16});
  EXPECT_TRUE(setup->SupportsAutoDescription());
  const QString expected = "Intro<br><br><b>" + Name(tdtInterval, 4) + ":</b> \"<i>Song4</i>\"<br><b>" +
                           Name(tdtInterval, 7) + ":</b> \"<i>Song7</i>\"<br><br>Hint<br><br>Down";
  // Intro, then one line per interval, then the hint, then the descending text; the harmonic
  // "Together" text is absent because harmonic play is not a default.
  EXPECT_EQ(setup->GetAutoDescription(), expected);
  EXPECT_TRUE(setup->GetAutoTitle().contains(Name(tdtInterval, 16)));
  // Scale setups have no automatic description and return an empty text.
  EXPECT_FALSE(tChordExSetup::Create(excScaleId)->SupportsAutoDescription());
  EXPECT_TRUE(tChordExSetup::Create(excScaleId)->GetAutoDescription().isEmpty());
}

TEST_F(tChordSetupTest, ChordDescriptionNamesThirdsFifthsAndSevenths)
{
  using enum tToneDefinitionType;
  tProgStrLines lines{{4430, "[%s|%s|%s]"}, {4431, "{%s|%s|%s}"}, {4433, "dim5"}, {4434, "aug5"}};
  const auto setup = tChordExSetup::Create(excChordId);
  const tToneDefinitionList* chords = gToneLibrary->GetToneDefinitionList(tdtChord);
  // Find a triad with a diminished fifth and a four-tone chord whose lower tones form a triad.
  int diminished = -1, seventh = -1;
  for (int id = 0; id < chords->PredefinedCount(); ++id) {
    const tChordDefinitionStatic c = chords->GetDefinedByIDStatic(id);
    // Outer tones 6 semitones apart mark a triad with a diminished fifth.
    if (c.UsedCount() == 3 && c.Tones[2].Tone - c.Tones[0].Tone == 6 && diminished < 0)
      diminished = id;
    if (c.UsedCount() == 4 && seventh < 0 && c.Tones[3].Tone - c.Tones[0].Tone != 9)
      seventh = id;
  }
  ASSERT_GE(diminished, 0);
  ASSERT_GE(seventh, 0);
  Check(*setup, {diminished, seventh});
  const QString text = setup->GetAutoDescription();
  // Triads use the bracketed entry 4430 and four-tone chords use the braced entry 4431; each
  // chord's text is followed by two breaks.
  EXPECT_TRUE(text.startsWith("[" + Name(tdtChord, diminished) + "|")) << text.toStdString();
  // The triad's fifth is named from entry 4433 as "dim5".
  EXPECT_TRUE(text.contains("|dim5]<br><br>")) << text.toStdString();
  EXPECT_TRUE(text.contains("{" + Name(tdtChord, seventh) + "|")) << text.toStdString();
  EXPECT_TRUE(text.endsWith("}<br><br>")) << text.toStdString();
}

}  // namespace
