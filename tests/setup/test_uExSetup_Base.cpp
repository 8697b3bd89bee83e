/*
 * Checks the shared exercise-setup base through its factory, where each exercise ID gives a setup
 * with a fixed setup type and tone-definition type. The As* casts return the object, or report a
 * named warning and return null. Further tests cover lifetime checks, defaults, resetting
 * permissions only, the nine-byte setting set, visibility by lesson version, assignment and
 * comparison across exercises, and the static helpers that turn note values, play choices and time
 * signatures into text. tWarnCatcher collects warnings raised while it exists, and tProgStrLines
 * installs numbered program strings, so expected texts are built from the entries each test sets.
 */
#include "setup/uExSetup.h"

#include "foundation/uOSDialogs.h"
#include "support/kvProgStrLines.h"
#include "support/kvWarnCatcher.h"

#include <gtest/gtest.h>

namespace {

using enum tExerciseID;
using enum tExSetupSettingID;
using enum tNoteValue;
using enum tControlledSetting;

TEST(ExSetupBase, FactoryMakesTheClassOfEachSetupType)
{
  const struct
  {
    tExerciseID Exercise;
    tExerciseSetupType Type;
    tToneDefinitionType Tones;
  } cases[] = {
      {excChordId, tExerciseSetupType::xstChord, tToneDefinitionType::tdtChord},
      {excIntvalComp, tExerciseSetupType::xstChord, tToneDefinitionType::tdtInterval},
      {excIntvalSing, tExerciseSetupType::xstChord, tToneDefinitionType::tdtIntervalSing},
      {excChordProg, tExerciseSetupType::xstChord, tToneDefinitionType::tdtChordProgression},
      {excRhythmCorr, tExerciseSetupType::xstRhythm, tToneDefinitionType::tdtNone},
      {excMelodyDict, tExerciseSetupType::xstMelody, tToneDefinitionType::tdtScale},
      // Every melody setup draws generated melodies from scales.
      {excMelodyImit, tExerciseSetupType::xstMelody, tToneDefinitionType::tdtScale},
  };
  // Each row is checked through the virtual accessors of the object the factory returned, so a
  // wrong subclass shows up as a wrong type or tone definition.
  for (const auto& c : cases) {
    const auto setup = tExSetupBase::CreateType(c.Exercise);
    ASSERT_TRUE(setup);
    EXPECT_EQ(setup->ExerciseID(), c.Exercise);
    EXPECT_EQ(setup->ExerciseSetupType(), c.Type);
    EXPECT_EQ(setup->ToneDefinitionType(), c.Tones);
  }
  // The catcher is opened before the casts, so the count of zero shows that the four successful
  // casts raise no warning, while each failing cast adds its own named warning.
  tWarnCatcher warnings;
  const auto rhythm = tExSetupBase::CreateType(excRhythmRead);
  // One reading-rhythm setup answers to four interfaces at once: rhythm, score library, rhythm
  // generation and pitch.
  EXPECT_TRUE(rhythm->AsRhythm() && rhythm->AsScoreLib() && rhythm->AsRhythmGenerate() && rhythm->AsPitch());
  EXPECT_EQ(warnings.Count(), 0);
  EXPECT_EQ(rhythm->AsChord(), nullptr);
  EXPECT_EQ(rhythm->AsMelody(), nullptr);
  EXPECT_TRUE(warnings.Contains("tExSetupBase.AsChord: wrong type"));
  EXPECT_TRUE(warnings.Contains("tExSetupBase.AsMelody: wrong type"));
}

TEST(ExSetupBase, LivenessIsSafeAfterDestruction)
{
  auto setup = tExSetupBase::CreateType(excChordId);
  const tExSetupBase* raw = setup.get();
  EXPECT_TRUE(tExSetupBase::IsSaneExSetup(raw));
  setup.reset();
  // The check is made on the address of a freed setup, so it must answer false for that as well as
  // for null.
  EXPECT_FALSE(tExSetupBase::IsSaneExSetup(raw));
  EXPECT_FALSE(tExSetupBase::IsSaneExSetup(nullptr));
}

TEST(ExSetupBase, DefaultsAndResettingPermissionsOnly)
{
  const auto setup = tExSetupBase::CreateType(excChordId);
  // Fifteen is the default question count; the value of 40 set below must be undone by the reset.
  EXPECT_EQ(setup->QuestionCount(), 15);
  setup->SetQuestionCount(40);
  setup->SetIgnorePermissionEnabledSettings(true);
  setup->Permissions().SetEnabled(lsPiano, false);
  // The pitch layer always resets the question count, also when only permissions are reset.
  setup->SetDefaultValues(true);
  // The count goes back to 15 even though the reset was asked for permissions only.
  EXPECT_EQ(setup->QuestionCount(), 15);
  EXPECT_FALSE(setup->IgnorePermissionEnabledSettings());
  EXPECT_TRUE(setup->Permissions().GetEnabled(lsPiano));
}

TEST(ExSetupBase, UnsupportedIdsAreReportedByName)
{
  const auto setup = tExSetupBase::CreateType(excRhythmRead);
  tWarnCatcher warnings;
  // A rhythm setup does not support these IDs. Each read returns false or 0 and warns with the
  // method name and the ID's enum name without its "ecs" prefix.
  EXPECT_FALSE(setup->GetSettingChecked(ecsCommonTone));
  EXPECT_EQ(setup->GetSettingInteger(ecsTranspChordRoot), 0);
  EXPECT_EQ(setup->GetSettingIntegerMax(ecsScale), 0);
  EXPECT_TRUE(warnings.Contains("tExSetupBase.GetSettingChecked: unsupported SetupSettingID:CommonTone"));
  EXPECT_TRUE(warnings.Contains("tExSetupBase.GetSettingInteger: unsupported SetupSettingID:TranspChordRoot"));
  EXPECT_TRUE(warnings.Contains("tExSetupBase.GetSettingIntegerMax: unsupported SetupSettingID:Scale"));

  // Clearing the catcher lets the count below cover only the support queries, which must stay
  // silent.
  warnings.Clear();
  // IDs 72 and 200 lie past the 72 bits that the nine-byte set can hold, so they are simply
  // unsupported and raise no warning.
  EXPECT_FALSE(setup->GetIsSettingSupported(72));
  EXPECT_FALSE(setup->GetIsSettingSupported(200));
  EXPECT_TRUE(setup->GetIsSettingSupported(ecsQuestionCount));
  EXPECT_EQ(warnings.Count(), 0);
  // The question count ranges from 5 to 100, the same bounds the chord tests see when it is
  // clamped.
  EXPECT_EQ(setup->GetSettingIntegerMin(ecsQuestionCount), 5);
  EXPECT_EQ(setup->GetSettingIntegerMax(ecsQuestionCount), 100);
}

TEST(ExSetupBase, SettingSetStoresNineBytes)
{
  // Setting ID n is stored at byte n/8, bit n%8. So ID 47 gives byte 5, bit 7, which is 0x80; ID
  // 66 gives byte 8, bit 2, which is 0x04; and byte 0 holds 0x01.
  tExSetupSettings s{ecsQuestionCount, ecsRemove5th, ecsNoteValues};
  const auto bytes = s.Bytes();
  EXPECT_EQ(bytes[0], 0x01);
  EXPECT_EQ(bytes[8], 0x04);  // id 66
  EXPECT_EQ(bytes[5], 0x80);  // id 47
  // Rebuilding the set from its bytes must give back the same three IDs.
  EXPECT_EQ(tExSetupSettings::FromBytes(bytes), s);
  // Removing one ID of the three leaves a count of 2.
  EXPECT_EQ((s - tExSetupSettings{ecsRemove5th}).Count(), 2);
}

TEST(ExSetupBase, VisibleSettingsDependOnTheLessonVersion)
{
  const auto chord = tExSetupBase::CreateType(excChordId);
  // Under lv71 the MIDI instrument stays supported but is hidden; lv72 makes it visible.
  chord->UpdateVisibleSettings(tLessonVersion::lv71);
  EXPECT_TRUE(chord->GetSupportedSettings().Contains(ecsMidiInstrValue));
  EXPECT_FALSE(chord->GetVisibleSettings().Contains(ecsMidiInstrValue));
  chord->UpdateVisibleSettings(tLessonVersion::lv72);
  EXPECT_TRUE(chord->GetVisibleSettings().Contains(ecsMidiInstrValue));
}

TEST(ExSetupBase, AssignAcrossExercisesKeepsTheTargetsForcedSettings)
{
  // Interval comparison forces multiple choice on and the microphone off; chord identification
  // forces neither, so both become the user's choice and unchecked.
  const auto source = tExSetupBase::CreateType(excIntvalComp);
  const auto target = tExSetupBase::CreateType(excChordId);
  source->SetQuestionCount(30);
  // Assign copies the user's values, such as the question count, from a setup of another exercise
  // of the same setup type.
  target->Assign(*source);
  EXPECT_EQ(target->QuestionCount(), 30);
  const tExPermissions& p = target->Permissions();
  EXPECT_TRUE(p.GetEnabled(lsMultipleChoice));
  // Multiple choice ends up enabled for the user but not checked.
  EXPECT_FALSE(p.CheckedSet().Contains(lsMultipleChoice));
  EXPECT_TRUE(p.GetEnabled(lsWave));
  EXPECT_TRUE(p.GetForcedOff(lsInstToneNames));  // the target's own constant
  // The available set stays the target's own.
  EXPECT_TRUE(p.GetAvailable(lsAutoAnswer));

  const auto rhythm = tExSetupBase::CreateType(excRhythmRead);
  // A rhythm setup cannot be assigned to a chord setup; the assertion failure surfaces as an
  // exception.
  EXPECT_THROW(target->Assign(*rhythm), eAssertionFailed);
}

TEST(ExSetupBase, CompareCanIgnoreWhatTheUserMayChange)
{
  const auto a = tExSetupBase::CreateType(excChordId);
  const auto b = tExSetupBase::CreateType(excChordId);
  // Two fresh setups of the same exercise compare equal.
  EXPECT_TRUE(a->IsEqual(*b));
  b->Permissions().SetEnabled(lsPiano, false);
  EXPECT_FALSE(a->IsEqual(*b));
  a->SetIgnorePermissionEnabledSettings(true);
  // The ignore flag of the receiver alone is enough to disregard the enabled difference.
  EXPECT_TRUE(a->IsEqual(*b));
  b->Permissions().SetChecked(lsPiano, false);  // a checked flag still counts
  EXPECT_FALSE(a->IsEqual(*b));

  tWarnCatcher warnings;
  // With a null setup and two different byte arrays, Compare returns false and reports an
  // unimplemented case.
  EXPECT_FALSE(a->Compare(nullptr, QByteArray("abcdX"), QByteArray("ABCDX")));
  EXPECT_TRUE(warnings.Contains("tExSetupBase.Compare: Case not implemented"));
  // With a as the setup argument, the same pair of byte arrays compares as true.
  EXPECT_TRUE(a->Compare(a.get(), QByteArray("abcdX"), QByteArray("ABCDX")));
}

// ---------------------------------------------------------------------------------------------
// Note values and texts

TEST(ExSetupBase, NoteValueHelpers)
{
  // An empty set gives nvWhole, the coarsest value.
  EXPECT_EQ(tExSetupBase::GetSmallestNoteValue({}), nvWhole);
  EXPECT_EQ(tExSetupBase::GetSmallestNoteValue({nvQuarter, nv16th}), nv16th);
  // nvNotSet is passed over when looking for the smallest value.
  EXPECT_EQ(tExSetupBase::GetSmallestNoteValue({nvWhole, nvNotSet}), nvWhole);
  EXPECT_EQ(tExSetupBase::SetNoteValue({nvHalf}, nvEighth, true), (tNoteValueSet{nvHalf, nvEighth}));
  // Clearing the only value leaves an empty set.
  EXPECT_EQ(tExSetupBase::SetNoteValue({nvHalf}, nvHalf, false), tNoteValueSet{});
  // Ordinal 9 is not a valid note value, so the set is returned unchanged.
  EXPECT_EQ(tExSetupBase::SetNoteValue({nvHalf}, EnumFromOrd<tNoteValue>(9), true), tNoteValueSet{nvHalf});
  // The count includes nvNotSet.
  EXPECT_EQ(tExSetupBase::GetNoteValueCount({nvNotSet, nv32nd, nvWhole}), 3);
  EXPECT_EQ(tExSetupBase::NoteValueShortStr(nvNotSet), "Error");

  // A zero pattern mask gives no note values, and its smallest value falls back to nvWhole, as
  // with an empty set.
  EXPECT_EQ(GetPatternsNoteValues(0), tNoteValueSet{});
  EXPECT_EQ(GetPatternsSmallestNoteValue(0), nvWhole);
  EXPECT_EQ(GetPatternsNoteValues(1u << 7), (tNoteValueSet{nvEighth, nvQuarter}));
  EXPECT_EQ(GetPatternsSmallestNoteValue((1u << 0) | (1u << 3)), nv16th);
  EXPECT_EQ(GetPatternsSmallestNoteValue(1u << 6), nv32nd);
}

TEST(ExSetupBase, NoteValueListText)
{
  // Entry 4459 is the plural suffix. It is added to every item but the last; items are joined by
  // ", " and " & ", and the result ends with ", ".
  tProgStrLines lines{{4456, "8th"}, {4455, "4th"}, {4454, "2nd"}, {4459, "s"}};
  // An empty set gives an empty string; the format is not applied.
  EXPECT_EQ(tExSetupBase::GetNoteValueListStr({}, "%s"), "");
  EXPECT_EQ(tExSetupBase::GetNoteValueListStr({nvEighth, nvQuarter}, "%s"), "8ths & 4th, ");
  EXPECT_EQ(tExSetupBase::GetNoteValueListStr({nvEighth, nvQuarter, nvHalf}, "Values: %s"),
            "Values: 8ths, 4ths & 2nd, ");
  EXPECT_EQ(tExSetupBase::GetNoteValueListStr({nvHalf}, "%s"), "2nd, ");
}

TEST(ExSetupBase, PlayChoiceAndTimeSignatureTexts)
{
  // Entry 4450 is used for one bar and 4451 for more bars; in both, the list replaces %s.
  tProgStrLines lines{{4420, "together"}, {4423, "random"}, {4450, "%s in one bar"}, {4451, "%s in %d bars"}};
  EXPECT_EQ(tExSetupBase::PlayChoiceStr(tPlayMethodFileV6::pcHarmonic), "together");
  EXPECT_EQ(tExSetupBase::PlayChoiceStr(tPlayMethodFileV6::pcRandom), "random");
  const tTimeSignatureIndexSet set{tTimeSignatureIndex::ts3_4};
  const QString list = tTimeSignatureList::ListTimeSignaturesString(set);
  ASSERT_FALSE(list.isEmpty());
  // A bar count of 0 gives the plain list, and other counts add the bar text with a trailing
  // space.
  EXPECT_EQ(tExSetupBase::GetTimeSignatureListStr(set, 0), list);
  EXPECT_EQ(tExSetupBase::GetTimeSignatureListStr(set, 1), list + " in one bar ");
  EXPECT_EQ(tExSetupBase::GetTimeSignatureListStr(set, 4), list + " in 4 bars ");
}

TEST(ExSetupBase, SourceMaterialFollowsTheToneDefinitions)
{
  // Chord-type setups take their source material from the tone-definition type.
  EXPECT_EQ(tExSetupBase::CreateType(excIntvalSing)->GetSourceMaterialType(),
            tExSourceMaterial::esmLibIntervalDirection);
  EXPECT_EQ(tExSetupBase::CreateType(excScaleId)->GetSourceMaterialType(), tExSourceMaterial::esmLibScale);
  // Rhythm and melody setups answer by their melody source.
  EXPECT_EQ(tExSetupBase::CreateType(excRhythmDict)->GetSourceMaterialType(), tExSourceMaterial::esmGenRhythm);
  EXPECT_EQ(tExSetupBase::CreateType(excMelodyRead)->GetSourceMaterialType(), tExSourceMaterial::esmGenPitch);
  tWarnCatcher warnings;
  const auto rhythm = tExSetupBase::CreateType(excRhythmDict);
  // Rhythm setups give default solfege settings and a warning, and have no scores; null also
  // counts as having none.
  EXPECT_EQ(rhythm->EstimateSolfegeKeyboardSettings(), tSolfegeSettings{});
  EXPECT_TRUE(warnings.Contains("tExSetupBase.EstimateSolfegeKeyboardSettings"));
  EXPECT_FALSE(tExSetupBase::ExSetupHasScores(rhythm.get()));
  EXPECT_FALSE(tExSetupBase::ExSetupHasScores(nullptr));
}

}  // namespace
