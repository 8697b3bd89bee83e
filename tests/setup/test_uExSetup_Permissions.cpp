/*
 * Checks the exercise permissions: which settings each exercise offers, forces on or off, or
 * leaves to the user, and how states and integer values are stored and clamped. It also covers the
 * texts and ids given for choices and the repairs CorrectValues makes after loading older records.
 * Further tests cover the choice and correction of forced answer instruments and the order of
 * on-screen elements. Permissions are reached through a setup made per exercise, so each test
 * starts from that exercise's constant sets. tWarnCatcher gathers the warnings raised in its
 * scope, so tests can check their exact text.
 */
#include "setup/uExSetup.h"
#include "setup/uExSetup_Permissions.h"

#include "foundation/uOSDialogs.h"
#include "support/kvProgStrLines.h"
#include "support/kvWarnCatcher.h"

#include <gtest/gtest.h>

namespace {

using enum tControlledSetting;
using enum tExerciseID;
using enum tVisibleElement;
using S = tControlledSettings;

std::unique_ptr<tExSetupBase> NewSetup(tExerciseID aExercise)
{
  // Gives null for excNone, as the first test checks; the other tests pass real exercises.
  return tExSetupBase::CreateType(aExercise);
}

// ---------------------------------------------------------------------------------------------
// Constant sets and defaults

TEST(ExPermissions, NewSetupsApplyTheirExerciseConstants)
{
  // Every exercise but the one at ordinal 0 is created and its fresh permissions are compared with
  // the exercise's constant table.
  for (int i = 1; i < EnumCount<tExerciseID>(); ++i) {
    const auto exercise = EnumFromOrd<tExerciseID>(i);
    const auto setup = NewSetup(exercise);
    ASSERT_TRUE(setup) << i;
    const tExPermissions& p = setup->Permissions();
    const tExPermissionConstants& c = ExPermissionConstants(exercise);
    tControlledSettings available = c.Available;
    if (setup->ExerciseSetupType() == tExerciseSetupType::xstMelody) {
      // A new melody setup generates pitches without rhythm: no metronome, no count-in, and
      // answers may be evaluated automatically unless the exercise forbids it.
      available = available - S{lsMetronome, lsPlayCountIn};
      if (!c.ForcedOff.Contains(lsAutoAnswer))
        available.Include(lsAutoAnswer);
    }
    EXPECT_EQ(p.AvailableSet(), available) << i;
    for (tControlledSetting s : c.ForcedOn)
      EXPECT_TRUE(p.GetForcedOn(s)) << i << " " << ControlledSettingName(s).toStdString();
    for (tControlledSetting s : c.ForcedOff)
      EXPECT_TRUE(p.GetForcedOff(s)) << i << " " << ControlledSettingName(s).toStdString();
    // Everything outside the constant sets is left to the user.
    EXPECT_EQ(p.EnabledSet(), S::All() - c.ForcedOn - c.ForcedOff - c.ForcedOnOrOff) << i;
    // Defaults shared by every exercise: 15 questions, standard tone naming, compound click,
    // threshold 80 and one count-in bar.
    EXPECT_EQ(setup->QuestionCount(), 15) << i;
    EXPECT_EQ(p.ToneNaming, tToneNamingFileV6::tnStandard);
    EXPECT_EQ(p.MetronomeClickType, tMetronomeClickTypeFileV6::mcCompound);
    EXPECT_EQ(p.AutoNewQuestionThreshold(), 80);
    EXPECT_EQ(p.CountInBars(), 1);
  }
  EXPECT_EQ(tExSetupBase::CreateType(excNone), nullptr);
}

TEST(ExPermissions, RhythmReadingForcesStaffAndKeepsCountInChecked)
{
  const auto setup = NewSetup(excRhythmRead);
  const tExPermissions& p = setup->Permissions();
  EXPECT_TRUE(p.GetForcedOn(lsStaff));
  EXPECT_TRUE(p.GetForcedOn(lsPlayToneOnClick));
  EXPECT_TRUE(p.GetForcedOff(lsAutoReplayQuestion));
  // Count-in is taken from the user yet stays in the checked set, so it is forced on.
  EXPECT_FALSE(p.GetEnabled(lsPlayCountIn));
  EXPECT_TRUE(p.CheckedSet().Contains(lsPlayCountIn));
  EXPECT_TRUE(p.GetEnabled(lsClap));
}

TEST(ExPermissions, ChordKindsDifferOnlyWhereTheTableSays)
{
  // Chord identification offers exactly the settings of scale identification plus sustained
  // articulation.
  EXPECT_EQ(ExPermissionConstants(excChordId).Available,
            ExPermissionConstants(excScaleId).Available + S{lsNoteArticulationSustained});
  EXPECT_FALSE(ExPermissionConstants(excScaleId).Available.Contains(lsNoteArticulationSustained));
  EXPECT_EQ(ExPermissionConstants(excIntvalId).Available, ExPermissionConstants(excChordInv).Available);
  const tExPermissionConstants& none = ExPermissionConstants(excNone);
  EXPECT_TRUE(none.Available.IsEmpty() && none.ForcedOn.IsEmpty() && none.ForcedOff.IsEmpty() &&
              none.ForcedOnOrOff.IsEmpty());
}

// ---------------------------------------------------------------------------------------------
// States and values

TEST(ExPermissions, StatesOfOptionsAndValueSettings)
{
  const auto setup = NewSetup(excChordId);
  tExPermissions& p = setup->Permissions();
  using enum tControlSettingState;
  // Chord identification doesn't offer clapping, so it reads as not available.
  EXPECT_EQ(p.GetState(lsClap), cssNotAvailable);
  EXPECT_EQ(p.GetState(lsPiano), cssUserMayChoose);

  const struct
  {
    tControlledSetting Setting;
    tControlSettingState Set, Expected;
  } cases[] = {
      {lsAnswerTimeLimit, cssForcedOn, cssForcedValue},   // a value setting is never forced on
      {lsAutoNewQuestion, cssForcedOff, cssForcedValue},  // counts as a value setting here
      {lsShowFirstTone, cssForcedOn, cssForcedOn},           {lsShowFirstTone, cssForcedOff, cssForcedOff},
      {lsShowFirstTone, cssUserMayChoose, cssUserMayChoose},
  };
  // Value settings such as the time limit read back as cssForcedValue whether set forced on or
  // off, and lsAutoNewQuestion is treated the same; an option such as lsShowFirstTone reads back
  // the state it was given.
  for (const auto& c : cases) {
    p.SetState(c.Setting, c.Set);
    EXPECT_EQ(p.GetState(c.Setting), c.Expected) << ControlledSettingName(c.Setting).toStdString();
  }
}

TEST(ExPermissions, IntegerValuesNeedAvailability)
{
  const auto read = NewSetup(excRhythmRead);
  // Rhythm reading doesn't offer an answer time limit, so the 30 is dropped and both getters give
  // 0.
  read->Permissions().SetIntegerValue(lsAnswerTimeLimit, 30);
  EXPECT_EQ(read->Permissions().AnswerTimeLimit(), 0);
  EXPECT_EQ(read->Permissions().GetIntegerValue(lsAnswerTimeLimit), 0);

  const auto chord = NewSetup(excChordId);
  tExPermissions& p = chord->Permissions();
  p.SetIntegerValue(lsAnswerTimeLimit, 30);
  EXPECT_EQ(p.GetIntegerValue(lsAnswerTimeLimit), 30);
  p.SetIntegerValue(lsAnswerTimeLimit, 240);  // the stored records hold at most 180
  EXPECT_EQ(p.AnswerTimeLimit(), 180);
  p.SetIntegerValue(lsMaxPlayQuestion, 3);
  // The integer 2 stored for lsAutoAnswer reads back as aaCorrectAnswer.
  p.SetIntegerValue(lsAutoAnswer, 2);
  EXPECT_EQ(p.GetIntegerValue(lsMaxPlayQuestion), 3);
  EXPECT_EQ(p.AutoEvaluateType(), tAutoAnswerFileV6::aaCorrectAnswer);

  // Interval comparison has no automatic answer, whatever is stored.
  const auto comp = NewSetup(excIntvalComp);
  comp->Permissions().SetAutoEvaluateType(tAutoAnswerFileV6::aaCorrectAnswer);
  EXPECT_EQ(comp->Permissions().GetAutoEvaluateType(), tAutoAnswerFileV6::aaDisabled);

  tWarnCatcher warnings;
  // A setting without an integer value or choices gives a sentinel (value 0, minimum or count -1)
  // and a warning naming the method and the setting.
  EXPECT_EQ(p.GetIntegerValue(lsPiano), 0);
  EXPECT_EQ(p.IntegerMinValue(lsPiano), -1);
  EXPECT_EQ(p.EnumerationCount(lsTempo), -1);
  EXPECT_TRUE(warnings.Contains("tExPermissions.GetIntegerValue: unsupported ControlledSetting:Piano"));
  EXPECT_TRUE(warnings.Contains("tExPermissions.EnumerationCount: unsupported ControlledSetting:Tempo"));
}

TEST(ExPermissions, CheckedFlagOfValueSettingsIsReported)
{
  const auto setup = NewSetup(excChordId);
  tWarnCatcher warnings;
  // lsPiano has a checked flag and is read quietly; lsToneNaming holds an integer, so asking for
  // its checked flag warns.
  EXPECT_TRUE(setup->Permissions().GetChecked(lsPiano));
  EXPECT_EQ(warnings.Count(), 0);
  setup->Permissions().GetChecked(lsToneNaming);
  EXPECT_TRUE(warnings.Contains("tExPermissions.GetChecked: integer value: ToneNaming"));

  warnings.Clear();
  // The piano's availability can't be changed at run time: the call warns and leaves it available,
  // while the metronome's can be switched on.
  setup->Permissions().SetAvailable(lsPiano, false);
  EXPECT_TRUE(setup->Permissions().GetAvailable(lsPiano));
  EXPECT_TRUE(warnings.Contains("SetAvailable: aSetting not in cDynamicAvailable"));
  setup->Permissions().SetAvailable(lsMetronome, true);
  EXPECT_TRUE(setup->Permissions().GetAvailable(lsMetronome));
}

TEST(ExPermissions, ChoicesGiveTheirTextsAndIds)
{
  tProgStrLines lines{{388, "Off"},   {5194, "Above"}, {5818, "Before %s"}, {376, "first"},     {4529, "%d s"},
                      {5189, "None"}, {5354, "Roman"}, {434, "All beats"},  {5184, "No replay"}};
  const auto setup = NewSetup(excChordId);
  const tExPermissions& p = setup->Permissions();
  const struct
  {
    tControlledSetting Setting;
    int Index;
    const char* Text;
    int Id;
  } cases[] = {
      {lsAutoNewQuestion, 0, "Off", 0},  {lsAutoNewQuestion, 1, "Above", 1}, {lsCountInPos, 0, "Before first", 1},
      {lsAnswerTimeLimit, 0, "None", 0}, {lsAnswerTimeLimit, 1, "2 s", 2},   {lsAnswerTimeLimit, 12, "180 s", 180},
      {lsToneNaming, 5, "Roman", 6},     {lsMetronome, 2, "All beats", 3},   {lsMaxPlayQuestion, 0, "No replay", 0},
  };
  for (const auto& c : cases) {
    QString text = "untouched";
    int32_t id = -7;
    // The starting values of text and id show whether EnumerationElement wrote them.
    p.EnumerationElement(c.Setting, c.Index, text, id);
    EXPECT_EQ(text.toStdString(), c.Text) << ControlledSettingName(c.Setting).toStdString() << " " << c.Index;
    EXPECT_EQ(id, c.Id);
    EXPECT_EQ(p.EnumerationCount(c.Setting) > c.Index, true);
  }
  QString text = "untouched";
  int32_t id = -7;
  // Index 13 is past the last time limit and lsPiano has no choices, so neither call touches the
  // outputs.
  p.EnumerationElement(lsAnswerTimeLimit, 13, text, id);
  p.EnumerationElement(lsPiano, 0, text, id);
  EXPECT_EQ(text, "untouched");
  EXPECT_EQ(id, -7);
}

// ---------------------------------------------------------------------------------------------
// Repairs after loading

TEST(ExPermissions, CorrectValuesRepairsOlderRecords)
{
  const auto setup = NewSetup(excMelodyRead);
  tExPermissions& p = setup->Permissions();
  // Length evaluation forced on forces the microphone off; the auto-new-question type follows
  // the forced flag and, from lv71, the threshold flag.
  p.SetAvailable(lsMetronome, true);
  p.SetEnabled(lsAutoNewQuestion, false);
  p.SetChecked(lsAutoNewQuestion, true);
  p.SetChecked(lsAutoNewQuestionThreshold, true);
  // tnNone is turned into tnStandard, and tone naming becomes the user's choice again.
  p.ToneNaming = tToneNamingFileV6::tnNone;
  p.SetAnswerTimeLimit(10);
  p.SetEnabled(lsMetronome, false);
  // At lv63 the type follows only the forced auto-new-question flag and gives anqAlways.
  p.CorrectValues(tLessonVersion::lv63);
  EXPECT_EQ(p.AutoNewQuestionType(), tAutoNewQuestionType::anqAlways);
  EXPECT_TRUE(p.GetEnabled(lsToneNaming));  // was tnNone
  EXPECT_FALSE(p.GetEnabled(lsAnswerTimeLimit));
  EXPECT_EQ(p.ToneNaming, tToneNamingFileV6::tnStandard);
  // Count-in is only "forced on or off" for melody reading: it follows the metronome and is on.
  EXPECT_FALSE(p.GetEnabled(lsPlayCountIn));
  EXPECT_TRUE(p.CheckedSet().Contains(lsPlayCountIn));
  EXPECT_EQ(p.CountInPosition(), tCountInPositionFileV71::cipQuestionAndAnswer);

  // From lv71 the threshold flag set above counts too, so the same permissions now give
  // anqIfAboveThreshold.
  p.CorrectValues(tLessonVersion::lv71);
  EXPECT_EQ(p.AutoNewQuestionType(), tAutoNewQuestionType::anqIfAboveThreshold);

  const auto imit = NewSetup(excRhythmImit);
  tExPermissions& q = imit->Permissions();
  q.SetEnabled(lsEvaluateLength, false);
  q.SetChecked(lsEvaluateLength, true);
  q.MetronomeClickType = tMetronomeClickTypeFileV6::mcNotUsed;
  q.SetEnabled(lsMetronome, false);
  // Length evaluation forced on leaves the wave display forced off, and the unused click type
  // doesn't keep the disabled metronome off.
  q.CorrectValues(tLessonVersion::lv72);
  EXPECT_TRUE(q.GetForcedOff(lsWave));
  EXPECT_TRUE(q.GetEnabled(lsMetronome));
  EXPECT_EQ(q.AutoNewQuestionType(), tAutoNewQuestionType::anqDisabled);
}

// ---------------------------------------------------------------------------------------------
// Answer instruments

// Forces the listed instruments on and every other instrument off.
void ForceInstruments(tExPermissions& aPermissions, S aOn)
{
  // Disabled and checked means forced on, disabled and unchecked forced off, as the count-in of
  // rhythm reading shows.
  for (tControlledSetting s : cAnswerInstruments) {
    aPermissions.SetEnabled(s, false);
    aPermissions.SetChecked(s, aOn.Contains(s));
  }
}

TEST(ExPermissions, ForcedPianoAndGuitarFollowTheElementOrder)
{
  const auto setup = NewSetup(excChordId);
  tExPermissions& p = setup->Permissions();
  ForceInstruments(p, {lsPiano, lsGuitar});
  int count = 0;
  std::vector<tControlledSetting> on, off;
  // count receives how many instruments are forced on, and the returned list names them.
  const auto forced = p.GetForcedInstruments(count, on, off);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(forced, (std::vector<tControlledSetting>{lsPiano, lsGuitar}));

  tControlledSetting upper = lsNotSet, lower = lsNotSet;
  // In the default chord order the guitar stands above the piano, so it becomes the upper
  // instrument.
  p.GetForcedUpperLower(forced, tGUIelementOrder::DefaultOrder(excChordId), upper, lower);
  EXPECT_EQ(upper, lsGuitar);
  EXPECT_EQ(lower, lsPiano);

  // The other way round when the piano stands above the guitar.
  std::vector<tVisibleElement> order = tGUIelementOrder::DefaultOrder(excChordId);
  // Elements 4 and 5 of the default order are swapped, which puts the piano above the guitar.
  std::swap(order[4], order[5]);
  p.GetForcedUpperLower(forced, order, upper, lower);
  EXPECT_EQ(upper, lsPiano);
  EXPECT_EQ(lower, lsGuitar);
}

TEST(ExPermissions, SingleCandidatesAreChosenWithoutTheForcedList)
{
  const auto setup = NewSetup(excChordId);
  tExPermissions& p = setup->Permissions();
  ForceInstruments(p, {});
  p.SetEnabled(lsStaff, true);
  p.SetEnabled(lsMultipleChoice, true);
  tControlledSetting upper = lsNotSet, lower = lsNotSet;
  // With nothing forced and an empty forced list, the enabled candidates decide: the staff is
  // taken as upper and multiple choice as lower.
  p.GetForcedUpperLower({}, tGUIelementOrder::DefaultOrder(excChordId), upper, lower);
  EXPECT_EQ(upper, lsStaff);
  EXPECT_EQ(lower, lsMultipleChoice);
}

TEST(ExPermissions, UpperAndLowerInstrumentTexts)
{
  tProgStrLines lines{{3784, "Piano"},  {3704, "Guitar"}, {3780, "Staff"}, {3786, "Solfege"},
                      {3782, "Choice"}, {32, "Mic"},      {578, "only %s"}};
  const auto setup = NewSetup(excChordId);
  QString upper, lower;
  // With nothing forced, each list joins every possible instrument with ', ', in default order
  // from the top; the microphone and multiple choice appear only in the lower list, the staff only
  // in the upper.
  setup->Permissions().GetUpperLowerInstrumentList(excChordId, upper, lower);
  // Nothing forced: every possible instrument in the default order from the top.
  EXPECT_EQ(upper, "Staff, Guitar, Piano, Solfege");
  EXPECT_EQ(lower, "Mic, Guitar, Piano, Solfege, Choice");

  ForceInstruments(setup->Permissions(), {lsPiano, lsGuitar});
  setup->Permissions().GetUpperLowerInstrumentList(excChordId, upper, lower);
  // A single forced instrument on a side is shown through 'only %s'.
  EXPECT_EQ(upper, "only Guitar");
  EXPECT_EQ(lower, "only Piano");
}

TEST(ExPermissions, CorrectForcedInstrumentsKeepsAtMostTwo)
{
  // Melody dictation forces the staff on by constant; piano and solfege are forced on, and then
  // the guitar as well.
  const auto setup = NewSetup(excMelodyDict);
  tExPermissions& p = setup->Permissions();
  ForceInstruments(p, {lsStaff, lsPiano, lsSolfege, lsGuitar});
  // Returns true when it changed something.
  EXPECT_TRUE(p.CorrectForcedInstruments(lsGuitar));
  EXPECT_TRUE(p.GetForcedOn(lsStaff));   // constant
  EXPECT_TRUE(p.GetForcedOn(lsGuitar));  // the one just changed
  // The first "either" candidate was made the user's choice; the staff and guitar remain.
  EXPECT_TRUE(p.GetEnabled(lsPiano));
  EXPECT_FALSE(p.CheckedSet().Contains(lsPiano));
  EXPECT_TRUE(p.GetForcedOn(lsSolfege));
  // Three still forced (staff, guitar, solfege): a second call removes the solfege.
  EXPECT_TRUE(p.CorrectForcedInstruments(lsGuitar));
  EXPECT_TRUE(p.GetEnabled(lsSolfege));
  // With only the staff and the guitar still forced, nothing is left to change, so the call gives
  // false.
  EXPECT_FALSE(p.CorrectForcedInstruments(lsGuitar));
}

TEST(ExPermissions, CorrectForcedInstrumentsAddsAMissingLowerInstrument)
{
  const auto setup = NewSetup(excChordId);
  tExPermissions& p = setup->Permissions();
  ForceInstruments(p, {lsStaff});
  // The staff alone gives no lower instrument, so one is added as the user's checked choice.
  EXPECT_TRUE(p.CorrectForcedInstruments(lsStaff));
  // No lower candidate: the first lower-only instrument becomes available to the user.
  EXPECT_TRUE(p.GetEnabled(lsMultipleChoice));
  EXPECT_TRUE(p.CheckedSet().Contains(lsMultipleChoice));
}

TEST(ExPermissions, VisibleElementsAndSettingsCorrespond)
{
  for (tControlledSetting s : cAnswerInstruments) {
    tVisibleElement e = ewNone;
    // Each answer instrument maps to a visible element and back to itself.
    ASSERT_TRUE(tExPermissions::ControlToVisible(s, e));
    tControlledSetting back = lsNotSet;
    EXPECT_TRUE(tExPermissions::VisibleToControl(e, back));
    EXPECT_EQ(back, s);
  }
  tControlledSetting s = lsNotSet;
  // Bar lights have no controlled setting.
  EXPECT_FALSE(tExPermissions::VisibleToControl(ewBarLights, s));
  tWarnCatcher warnings;
  EXPECT_EQ(tExPermissions::ControlToVisible(lsTempo), ewNone);
  EXPECT_TRUE(warnings.Contains("tExPermissions.ControlToVisible: unsupported ControlledSetting:Tempo"));
  // lsTempo's help hint depends on the flag; a setting without a hint gives -1.
  EXPECT_EQ(tExPermissions::ControlToHelpHint(lsTempo, true), 6502);
  EXPECT_EQ(tExPermissions::ControlToHelpHint(lsTempo, false), 6501);
  EXPECT_EQ(tExPermissions::ControlToHelpHint(lsPiano, false), -1);
  EXPECT_TRUE(tExPermissions::ControlSettingStr(lsShowClaps).isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Element order

TEST(GUIelementOrder, DefaultsAndRequiredElements)
{
  tGUIelementOrder order;
  order.SetDefault(excRhythmCorr);
  // Rhythm correction fills eight slots, six of them ewNone; the empty slots are passed over, so
  // upper is the staff and lower the microphone.
  ASSERT_EQ(order.Count(), 8);
  EXPECT_EQ(std::count(order.AsArray().begin(), order.AsArray().end(), ewNone), 6);
  EXPECT_EQ(tGUIelementOrder::RequiredElement(excRhythmCorr), ewNone);
  EXPECT_EQ(order.UpperInstrument(), ewStaff);
  EXPECT_EQ(order.LowerInstrument(), ewMicrophone);

  order.SetAsArray({ewStaff, ewPiano});
  // The missing solfege element is appended, and a second check leaves the three elements as they
  // are.
  order.ValidityCheck(excChordId);
  EXPECT_EQ(order.AsArray(), (std::vector<tVisibleElement>{ewStaff, ewPiano, ewSolfege}));
  order.ValidityCheck(excChordId);
  EXPECT_EQ(order.Count(), 3);
}

TEST(GUIelementOrder, UpperAndLowerMoveOrRefuse)
{
  tGUIelementOrder order;
  order.SetAsArray({ewStaff, ewGuitar, ewPiano});
  // An upper instrument moves to the front and a lower one to the end, and one not yet in the
  // list, such as the microphone, is appended.
  order.SetUpperInstrument(ewPiano);
  EXPECT_EQ(order.AsArray(), (std::vector<tVisibleElement>{ewPiano, ewStaff, ewGuitar}));
  order.SetLowerInstrument(ewMicrophone);
  EXPECT_EQ(order.LowerInstrument(), ewMicrophone);
  order.SetLowerInstrument(ewPiano);
  EXPECT_EQ(order.AsArray(), (std::vector<tVisibleElement>{ewStaff, ewGuitar, ewMicrophone, ewPiano}));
  // The microphone can't be upper and the staff can't be lower; both calls throw and the order
  // keeps its four elements.
  EXPECT_THROW(order.SetUpperInstrument(ewMicrophone), eAssertionFailed);
  EXPECT_THROW(order.SetLowerInstrument(ewStaff), eAssertionFailed);
  EXPECT_EQ(order.Count(), 4);

  tGUIelementOrder empty;
  // An empty order has neither an upper nor a lower instrument, and both getters throw
  // std::out_of_range.
  EXPECT_THROW(empty.UpperInstrument(), std::out_of_range);
  EXPECT_THROW(empty.LowerInstrument(), std::out_of_range);
}

}  // namespace
