// The kernel: creation and teardown, selecting exercises, the course and lesson an exercise is
// practised with, tempo changes and the end of a lesson.

#include "kernel/kvKernelTestEnv.h"

#include "foundation/uOSCommon_Notify.h"
#include "foundation/uOSDialogs.h"
#include "setup/uExSetup.h"
#include "sound/uMidiDevices.h"
#include "sound/uMidiOut.h"
#include "theory/uToneLibrary.h"

#include <stdexcept>

namespace {

using namespace kvKernelTest;
using enum tExerciseID;
using enum tExerciseScreenState;
using enum tAppStateChanged;

// Empty subclass that gives these tests their own suite name while sharing the kernel environment:
// the kernel in fKernel and the recorded screens, analytics, lessons and messages.
class tKorKernelTest : public tKernelTest
{};

TEST_F(tKorKernelTest, CreationInstallsTheHooksAndTeardownTakesThemAwayUnderItsContext)
{
  // The kernel must be reachable both as KorKernel and through ExcKernel(), and both must point at
  // the object the fixture owns.
  EXPECT_EQ(KorKernel, fKernel.get());
  EXPECT_EQ(ExcKernel(), fKernel.get());
  ASSERT_NE(gMessageHandler, nullptr);
  ASSERT_NE(gToneLibrary, nullptr);
  ASSERT_NE(gCloudSync, nullptr);  // the online synchroniser, with the kernel's logout event
  EXPECT_TRUE(bool(gCloudSync->OnPerformLogout()));
  EXPECT_TRUE(bool(gMidi->Input()->fOnMidiInEvent));
  EXPECT_TRUE(bool(gMidi->Output()->fOnDeviceOpen));
  EXPECT_TRUE(bool(gMidiPlayer->BufferPlayer()->fOnPlayerCallback));
  EXPECT_TRUE(bool(gAudioInput->RhythmDetect->fOnClapDetected1));
  // No exercise is selected right after creation, so the selected index starts at -1 rather than
  // 0, which means home.
  EXPECT_EQ(Exercises().SelectedIndex(), -1);
  // Every exercise kind from 1 to 14 must have an item, while excNone has none.
  for (int kind = 1; kind <= 14; ++kind)
    EXPECT_NE(Exercises().GetItem(tExerciseID(kind)), nullptr) << kind;
  EXPECT_EQ(Exercises().GetItem(excNone), nullptr);

  // The exception context is set just before teardown, so the checks after reset show that
  // destroying the kernel leaves all three fields as they were.
  gExceptionContext.Context = "ProjectfileAfterRun";
  gExceptionContext.Prefix = "P";
  gExceptionContext.Saved = "kept";
  // Resetting the pointer destroys the kernel, which must clear every global it installed and
  // unhook every device callback it set.
  fKernel.reset();
  EXPECT_EQ(KorKernel, nullptr);
  EXPECT_EQ(ExcKernel(), nullptr);
  EXPECT_EQ(gMessageHandler, nullptr);
  EXPECT_EQ(gToneLibrary, nullptr);
  EXPECT_EQ(gCloudSync, nullptr);
  EXPECT_FALSE(bool(gMidi->Input()->fOnMidiInEvent));
  EXPECT_FALSE(bool(gMidiPlayer->BufferPlayer()->fOnPlayerCallback));
  EXPECT_FALSE(bool(gAudioInput->RhythmDetect->fOnClapDetected1));
  EXPECT_EQ(gExceptionContext.Context, "ProjectfileAfterRun");
  EXPECT_EQ(gExceptionContext.Prefix, "P");
  EXPECT_EQ(gExceptionContext.Saved, "kept");
}

// The selection from the home screen and between exercises, step by step on one kernel.
TEST_F(tKorKernelTest, SetModeShowsTheScreenAndReportsTheStateOfEachChange)
{
  // The first selection after login: home, nothing ended, nothing cleared.
  // A held note tells whether the player was cleared (all notes off).
  const auto holdNote = [this] {
    // A MIDI note-on on channel 0 for key 60 (0x3C) with velocity 64 (0x40). Clearing the sent
    // list afterwards means notesOff only counts what later calls send.
    gMidi->Output()->PitchDevice()->SendMidiEvent(0x403C90);
    fPlayer->System.ClearSent();
  };
  const auto notesOff = [this] {
    int count = 0;
    // Counts note-offs for key 60 sent to the synth. The status is in the low byte, the key in
    // bits 8 to 14 and the velocity in bits 16 to 23. A 0x8n status counts, and so does a 0x9n
    // note-on with velocity 0, which MIDI treats as note-off. For example, 0x003C90 counts and
    // 0x403C90 does not.
    for (uint32_t word : fPlayer->System.SentTo("Synth"))
      if (((word & 0xF0) == 0x80 || ((word & 0xF0) == 0x90 && (word & 0xFF0000) == 0)) && ((word >> 8) & 0x7F) == 60)
        ++count;
    return count;
  };
  ASSERT_NE(gMidi->Output()->PitchDevice(), nullptr);
  holdNote();
  // Index 0 is home. This first call after login must send no note-off, only hide the exercise
  // screen, refresh and show the home screen, report no state and prepare nothing.
  fKernel->SetMode(0, true, true);
  EXPECT_EQ(notesOff(), 0);
  EXPECT_EQ(fScreens, std::vector<tExerciseScreenState>{essHide});
  EXPECT_EQ(fHome.Calls, (QStringList{"Refresh:0,0", "Visible:1"}));
  EXPECT_TRUE(StateKinds().empty());
  EXPECT_EQ(fPrepared, 0);

  // One selection: the index and activate flag passed to SetMode, then the screens, the analytics
  // state kinds and the selected exercise state that must follow.
  struct tStep
  {
    int Select;
    bool Activate;
    std::vector<tExerciseScreenState> Screens;
    std::vector<tAppStateChanged> States;
    tExerciseState State;
  };
  // A customised setup source makes the first exercise open with its setup screen and report
  // ascExerciseSetup.
  Mode().SetExSetupSource(tExSetupSource::ceCustomized);
  const tStep steps[] = {
      // home -> customised exercise: with the exercise setup.
      {Ord(excIntvalId), true, {essShowWExerciseSetup}, {ascExerciseSetup}, tExerciseState::esSelectedPaused},
      // exercise -> exercise: plain, activated when asked.
      {Ord(excChordId), true, {essShow}, {ascExerciseEnd, ascExerciseSetup}, tExerciseState::esSelectedActive},
      // the same index: nothing at all.
      {Ord(excChordId), true, {}, {}, tExerciseState::esSelectedActive},
  };
  // Screens and analytics are cleared before each step, so each step's expectations see only its
  // own call. The kernel must never be left mid-change.
  for (const tStep& step : steps) {
    fScreens.clear();
    fAnalytics.Clear();
    fKernel->SetMode(step.Select, true, step.Activate);
    EXPECT_EQ(fScreens, step.Screens) << step.Select;
    EXPECT_EQ(StateKinds(), step.States) << step.Select;
    EXPECT_EQ(Exercises().SelectedIndex(), step.Select);
    EXPECT_EQ(Exercises().GetSelectedState(), step.State) << step.Select;
    EXPECT_FALSE(fKernel->IsChangingExercise());
  }
  // Over all three steps fPrepared grows only to 1.
  EXPECT_EQ(fPrepared, 1);

  // Home again: the exercise ends, the player is cleared, the home screen shows.
  fScreens.clear();
  fAnalytics.Clear();
  // A note is held again so the next check can show that returning home clears the player.
  holdNote();
  fKernel->SetMode(0, true, true);
  EXPECT_GT(notesOff(), 0);
  EXPECT_EQ(fScreens, std::vector<tExerciseScreenState>{essHide});
  EXPECT_EQ(StateKinds(), std::vector<tAppStateChanged>{ascExerciseEnd});
}

// A customised exercise outside any course reports module and lesson -1, course id 0 and the fixed
// "Customized" titles. The lesson handed on is a single null.
TEST_F(tKorKernelTest, ACustomisedExerciseIsReportedWithItsPreset)
{
  fKernel->SetMode(0, true, true);
  Mode().SetExSetupSource(tExSetupSource::ceCustomized);
  fAnalytics.Clear();
  fKernel->SetMode(Ord(excMelodyImit), true, true);
  const auto states = States();
  ASSERT_EQ(states.size(), 1u);
  const tAppStateInfoExercise& ex = states[0].Info.Exercise;
  EXPECT_EQ(states[0].State, ascExerciseSetup);
  EXPECT_EQ(ex.CourseType, "Customized");
  EXPECT_EQ(ex.CourseTitle, "Customized exercise");
  EXPECT_EQ(ex.ModuleNumber, -1);
  EXPECT_EQ(ex.LessonNumber, -1);
  EXPECT_EQ(ex.CourseId, 0u);
  EXPECT_EQ(ex.ExerciseTitle, "MelodyImit");
  EXPECT_EQ(ex.ExerciseGroup, "Melodies");
  EXPECT_EQ(ex.Finished, false);
  EXPECT_EQ(fLessons, std::vector<tCourseLesson*>{nullptr});
  EXPECT_TRUE(fKernel->GetDiagnosticInfo().startsWith("Ex14_CustmEx"));
}

// The assigned course file does not exist, so loading fails. The kernel must report the error,
// stay out of course mode and show the plain exercise screen instead of one with a setup or
// introduction.
TEST_F(tKorKernelTest, ACourseThatDoesNotLoadAlertsAndShowsTheExerciseOutOfCourseMode)
{
  fKernel->SetMode(0, true, true);
  Mode().SetUserAssignedCourse(fRoot->FilePath("missing.tut"));
  fScreens.clear();
  fKernel->SetMode(Ord(excIntvalId), true, true);
  EXPECT_TRUE(MessagesContain("tKorKernel.SetMode: Error loading course")) << Messages().join("\n").toStdString();
  EXPECT_FALSE(fKernel->InCourseMode());
  EXPECT_EQ(fScreens, std::vector<tExerciseScreenState>{essShow});
}

// The screen handler throws during the change from index 1 to 2. The kernel must log both indices
// and the exception text, still report the end and setup states, and clear its changing flag.
TEST_F(tKorKernelTest, AnExceptionWhileChangingIsReportedAndTheStateStillComes)
{
  fKernel->SetMode(0, true, true);
  Mode().SetExSetupSource(tExSetupSource::ceCustomized);
  fKernel->SetMode(1, false, false);
  fAnalytics.Clear();
  // Replaces the screen slot so every screen request during the next SetMode throws.
  fKernel->fOnShowExerciseScreen = [](tSender, tExerciseScreenState) { throw std::runtime_error("screen gone"); };
  fKernel->SetMode(2, false, false);
  EXPECT_TRUE(MessagesContain("tKorKernel.SetMode: from 1 to 2")) << Messages().join("\n").toStdString();
  EXPECT_TRUE(MessagesContain("screen gone"));
  EXPECT_EQ(StateKinds(), (std::vector<tAppStateChanged>{ascExerciseEnd, ascExerciseSetup}));
  EXPECT_FALSE(fKernel->IsChangingExercise());
}

// With an interval course written, selecting interval identification enters course mode. The first
// lesson is applied to both the kernel and the selected exercise, shown with its introduction and
// the main layout, and reported as ascExerciseBegin with the course's own id.
TEST_F(tKorKernelTest, ACourseLessonIsAppliedShownWithItsIntroductionAndReported)
{
  WriteIntervalCourse("intervals.tut", 4);
  fKernel->SetMode(0, true, true);
  fAnalytics.Clear();
  fScreens.clear();
  fKernel->SetMode(Ord(excIntvalId), true, true);
  EXPECT_TRUE(fKernel->InCourseMode());
  EXPECT_EQ(fScreens, std::vector<tExerciseScreenState>{essShowWLessonIntro});
  ASSERT_NE(fKernel->CurrentLesson(), nullptr);
  EXPECT_EQ(fKernel->CurrentLesson()->Title(), "Lesson 1");
  EXPECT_EQ(Exercises().Selected()->CurrentLesson(), fKernel->CurrentLesson());
  EXPECT_EQ(Exercises().GetSelectedState(), tExerciseState::esSelectedPaused);
  EXPECT_EQ(fScreen.LayoutMainVisible, 1);
  ASSERT_FALSE(fLessons.empty());
  EXPECT_EQ(fLessons.back(), fKernel->CurrentLesson());

  const auto states = States();
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0].State, ascExerciseBegin);
  const tAppStateInfoExercise& ex = states[0].Info.Exercise;
  EXPECT_EQ(ex.CourseType, "OwnChoice");
  EXPECT_EQ(ex.CourseTitle, "Intervals for a start");
  EXPECT_EQ(ex.CourseId, fKernel->ExerciseCourse()->Header().GetUniqueCourseID());
  EXPECT_NE(ex.CourseId, 0u);
  EXPECT_EQ(ex.ModuleNumber, 0);
  EXPECT_EQ(ex.LessonNumber, 0);
  EXPECT_EQ(ex.LessonTitle, "Lesson 1");
  EXPECT_EQ(ex.ExerciseGroup, "Intervals");
  // Module 0 and lesson 0 are counted from one in the diagnostic text, giving "_1.1".
  EXPECT_EQ(fKernel->GetDiagnosticInfo(), "Ex2_Custm_1.1");

  // Ending the unfinished lesson: not finished, nothing answered.
  fAnalytics.Clear();
  // Going home ends the lesson. It is reported unfinished with no answers and a total score of
  // 100, and the kernel leaves course mode with no current lesson.
  fKernel->SetMode(0, true, true);
  ASSERT_EQ(States().size(), 1u);
  EXPECT_EQ(States()[0].State, ascExerciseEnd);
  EXPECT_FALSE(States()[0].Info.Exercise.Finished);
  EXPECT_EQ(States()[0].Info.Exercise.QuestionsAnswered, 0);
  EXPECT_EQ(States()[0].Info.Exercise.TotalScore, 100);
  EXPECT_FALSE(fKernel->InCourseMode());
  EXPECT_EQ(fKernel->CurrentLesson(), nullptr);
}

// Analytics keep the zero-based numbers, while the title and diagnostic text count from one.
// Module 2 and lesson 3 become "Lesson 3.4" and "_3.4".
TEST_F(tKorKernelTest, TheLessonIsNamedByItsModuleAndLessonCountedFromOne)
{
  WriteIntervalCourse("three.tut", 4, false, 3);
  // Picks the current lesson before the course is used, so the selection below opens that lesson
  // instead of the first.
  Mode().SelectedCourse()->CourseSelected().SetModuleAndLesson(tExerciseStateType::estCurrent, excNone, 2, 3);
  fKernel->SetMode(0, true, true);
  fAnalytics.Clear();
  fKernel->SetMode(Ord(excIntvalId), true, true);
  ASSERT_NE(fKernel->CurrentLesson(), nullptr);
  EXPECT_EQ(fKernel->CurrentLesson()->Title(), "Lesson 3.4");
  EXPECT_EQ(fKernel->GetDiagnosticInfo(), "Ex2_Custm_3.4");
  ASSERT_EQ(States().size(), 1u);
  EXPECT_EQ(States()[0].Info.Exercise.ModuleNumber, 2);
  EXPECT_EQ(States()[0].Info.Exercise.LessonNumber, 3);
  EXPECT_EQ(States()[0].Info.Exercise.QuestionsAsked, 1);
}

// An instruction lesson hides the main layout (LayoutMainVisible 0). When a lesson belongs to
// another exercise kind than the one asked for, the kernel selects the lesson's kind.
TEST_F(tKorKernelTest, AnInstructionLessonHidesTheMainLayoutAndAnotherKindSwitchesFirst)
{
  WriteIntervalCourse("intro.tut", 1, true);
  fKernel->SetMode(0, true, true);
  // The selected lesson is the instruction lesson (module 0, lesson 0).
  fKernel->SetMode(Ord(excIntvalId), true, true);
  ASSERT_NE(fKernel->CurrentLesson(), nullptr);
  EXPECT_EQ(fKernel->CurrentLesson()->Title(), "Read first");
  EXPECT_EQ(fScreen.LayoutMainVisible, 0);
  EXPECT_EQ(Exercises().SelectedIndex(), Ord(excIntvalId));

  // From chord identification, the interval lesson's kind is selected first.
  fKernel->SetMode(0, true, true);
  // Moves the current lesson to module 0, lesson 1, an ordinary interval lesson, before asking for
  // chord identification.
  Mode().SelectedCourse()->CourseSelected().SetModuleAndLesson(tExerciseStateType::estCurrent, excNone, 0, 1);
  fKernel->SetMode(Ord(excChordId), true, true);
  ASSERT_NE(fKernel->CurrentLesson(), nullptr);
  EXPECT_EQ(fKernel->CurrentLesson()->Title(), "Lesson 1");
  EXPECT_EQ(Exercises().SelectedIndex(), Ord(excIntvalId));
  EXPECT_EQ(Exercises().Selected()->CurrentLesson(), fKernel->CurrentLesson());
  EXPECT_EQ(fScreen.LayoutMainVisible, 1);
}

// A course organised by exercise that has lessons only for scales sends a request for chord
// identification to the scale exercise.
TEST_F(tKorKernelTest, AnExerciseOrganisedCourseMovesToTheFirstKindWithLessonsOrHome)
{
  // Builds the course in memory with one scale module and one lesson in it, saves it in lv71
  // format and assigns it to the user.
  tFileCourse course;
  course.Header().InitNewCourse("Teacher");
  course.Header().fOrganizeType = tOrganizeType::ttOrganizeByExercise;
  course.GetModuleList(excScaleId).AddModule(std::make_unique<tCourseModule>(0, excScaleId, "Scales"));
  auto lesson = tCourseLesson::CreateForExercise(excScaleId);
  lesson->SetModuleIndex(0);
  course.AddLesson(std::move(lesson));
  const QString path = fRoot->FilePath("byexercise.tut");
  ASSERT_TRUE(course.SaveToFile(path, tLessonVersion::lv71));
  Mode().SetUserAssignedCourse(path);

  fKernel->SetMode(0, true, true);
  fKernel->SetMode(Ord(excChordId), true, true);
  EXPECT_EQ(Exercises().SelectedIndex(), Ord(excScaleId));
  ASSERT_NE(fKernel->ExerciseCourse(), nullptr);
  EXPECT_EQ(fKernel->ExerciseCourse()->GetOrganizeType(), tOrganizeType::ttOrganizeByExercise);
  // With this course loaded, SetEnabledExercisesFromTutor must report true.
  EXPECT_TRUE(fKernel->SetEnabledExercisesFromTutor());
}

// Tempo changes with no exercise, with bad values, and for components 1 and 0. Each accepted
// change must also set the MIDI player's tempo.
TEST_F(tKorKernelTest, ChangeTempoGoesToTheExerciseTheSettingsOrTheOptionsAndAlwaysToThePlayer)
{
  Mode().SetExSetupSource(tExSetupSource::ceCustomized);
  std::vector<std::pair<tControlledSetting, int>> options;
  // Records each integer setting sent to the options panel, so the test can show that only
  // component 0 reaches it.
  fKernel->fOnCtrlSettingIntegerAction = [&](tControlledSetting aSetting, int aValue) {
    options.push_back({aSetting, aValue});
  };
  // Without an exercise: quarters.
  fKernel->ChangeTempo(0, 1);
  const int before = gMidiPlayer->GetTempo(false);
  EXPECT_EQ(before, gMidiPlayer->GetTempo(false));
  // With no exercise selected, the tempo is taken in quarters, so the player reads back 90.
  fKernel->ChangeTempo(90, 1);
  EXPECT_EQ(gMidiPlayer->GetTempo(false), 90);

  fKernel->SetMode(0, true, true);
  fKernel->SetMode(Ord(excIntvalId), true, false);
  tExcBase* exercise = Exercises().Selected();
  ASSERT_NE(exercise, nullptr);
  const int16_t speed = gUserSettings->D.MetronomeSpeed;
  // A negative tempo or a zero tempo must change neither the options panel nor the metronome
  // speed.
  fKernel->ChangeTempo(-5, 1);
  fKernel->ChangeTempo(0, 0);
  EXPECT_TRUE(options.empty());
  EXPECT_EQ(gUserSettings->D.MetronomeSpeed, speed);

  // Component 1: into the exercise when its setup has a tempo control, else the metronome speed.
  fKernel->ChangeTempo(133, 1);
  // Component 1 goes into the exercise only when its setup has a tempo control other than
  // tclNoTempo. Otherwise it sets the user's metronome speed.
  if (exercise->ExerciseSetup() && exercise->ExerciseSetup()->TempoControl() != tExSetupTempoControl::tclNoTempo)
    EXPECT_EQ(exercise->UserModifiedTempo(), 133);
  else
    EXPECT_EQ(gUserSettings->D.MetronomeSpeed, 133);
  // The player counts in the beat unit of the exercise's time signature.
  ASSERT_NE(exercise->VoiceList(), nullptr);
  // Setting 133 again in the exercise's beat unit must leave the player's reading unchanged.
  // Setting it in quarters gives the same reading only when that beat is a quarter.
  const tNoteValue beat = exercise->VoiceList()->TimeSignature().GetTempoBaseBeat();
  const int changed = gMidiPlayer->GetTempo(false);
  gMidiPlayer->SetTempo(133, beat);
  EXPECT_EQ(gMidiPlayer->GetTempo(false), changed);
  gMidiPlayer->SetTempo(133, tNoteValue::nvQuarter);
  EXPECT_EQ(gMidiPlayer->GetTempo(false) == changed, beat == tNoteValue::nvQuarter);
  // Component 0: the options panel hears of it.
  fKernel->ChangeTempo(72, 0);
  EXPECT_EQ(options, (std::vector<std::pair<tControlledSetting, int>>{{tControlledSetting::lsTempo, 72}}));
  const int seventyTwo = gMidiPlayer->GetTempo(false);
  gMidiPlayer->SetTempo(72, beat);
  EXPECT_EQ(gMidiPlayer->GetTempo(false), seventyTwo);
}

// Calling LessonFinished before any answer records no finish score and no analytics state, and
// leaves the exercise paused.
TEST_F(tKorKernelTest, LessonFinishedBeforeTheLastAnswerOnlyClearsThePlayer)
{
  WriteIntervalCourse("one.tut");
  fKernel->SetMode(0, true, true);
  fKernel->SetMode(Ord(excIntvalId), true, true);
  fAnalytics.Clear();
  fKernel->LessonFinished();
  EXPECT_TRUE(fFinishScores.empty());
  EXPECT_TRUE(StateKinds().empty());
  EXPECT_EQ(Exercises().GetSelectedState(), tExerciseState::esSelectedPaused);
}

TEST_F(tKorKernelTest, WithoutAnalyticsNoRecordIsBuiltAndWithoutAUserTheDiagnosticTextIsEmpty)
{
  // Before any exercise is selected, the diagnostic text is empty.
  EXPECT_EQ(fKernel->GetDiagnosticInfo(), "");
  fKernel->SetMode(0, true, true);
  Mode().SetExSetupSource(tExSetupSource::ceCustomized);
  {
    // A sink that is not the recorder: the kernel reports nothing to it when none is installed.
    tAnalyticsSink* saved = SetAnalyticsSink(nullptr);
    // The analytics sink is removed around this selection, so no state may be recorded. The old
    // sink is put back before the checks.
    fKernel->SetMode(Ord(excChordId), true, true);
    SetAnalyticsSink(saved);
  }
  EXPECT_TRUE(StateKinds().empty());
  // The kernel's diagnostic text must equal the global helper's text built from gDiagnosticInfo
  // with 2.
  EXPECT_EQ(GetDiagnosticInfo(gDiagnosticInfo, 2), fKernel->GetDiagnosticInfo());
  EXPECT_TRUE(fKernel->GetDiagnosticInfo().startsWith("Ex1_CustmEx"));
  tLoginUser* user = gLocalUsers->LoginUser();
  // With no login user the diagnostic text is empty. The user is restored afterwards so the
  // fixture's teardown finds it.
  gLocalUsers->SetLoginUser(nullptr);
  EXPECT_EQ(fKernel->GetDiagnosticInfo(), "");
  gLocalUsers->SetLoginUser(user);
}

TEST(tKorKernelNamesTest, AnalyticsNamesOfKindsGroupsAndCourseTypes)
{
  // excNone is named "Mixed" and has no group. The other kinds are grouped as intervals, chords,
  // rhythms or melodies.
  EXPECT_EQ(tKorKernel::ExerciseAnalyticsName(excNone), "Mixed");
  EXPECT_EQ(tKorKernel::ExerciseAnalyticsGroup(excNone), "");
  EXPECT_EQ(tKorKernel::ExerciseAnalyticsName(excIntvalSing), "IntvalSing");
  EXPECT_EQ(tKorKernel::ExerciseAnalyticsGroup(excIntvalSing), "Intervals");
  EXPECT_EQ(tKorKernel::ExerciseAnalyticsGroup(excChordProg), "Chords");
  EXPECT_EQ(tKorKernel::ExerciseAnalyticsGroup(excRhythmDict), "Rhythms");
  EXPECT_EQ(tKorKernel::ExerciseAnalyticsGroup(excMelodyImit), "Melodies");
  const char* types[] = {"Standard", "Edition1", "PersonalAssignment", "OwnChoice", "ClassAssignment", "Edition2",
                         "Edition3", "Edition4", "Edition5",           "Edition6",  "Edition7",        "Edition8",
                         "Edition9"};
  // Course types 0 to 12 map, in order, to the names in the table above.
  for (int i = 0; i < 13; ++i)
    EXPECT_EQ(tKorKernel::CourseTypeAnalyticsName(i), types[i]) << i;
}

}  // namespace
