// The home screen's choice: training mode, activity sections, lesson, Begin, reset and the
// removal of the user's own course.
#include "app/kvHomeScreenTestEnv.h"

#include "exercises/uExcList.h"
#include "support/kvDelayedCalls.h"
#include "users/uCourseStates.h"

#include <gtest/gtest.h>

using namespace kvHomeScreenTest;

namespace {

using enum tExerciseID;

// Fixture for the home screen model's choices; fEvents, read by TakeEvents, records what the model
// announces to its receivers.
class tVMHomeScreenTest : public tHomeScreenTest
{
protected:
  // The user's own course, chosen on the home screen; its entry's index.
  int ChooseOwn(const QString& aPath)
  {
    SetOwnCourse(aPath);
    fModel->RefreshContents(false, false);
    const int index = IndexOf(ItemOf(tCourseType::ctUserAssigned));
    EXPECT_GE(index, 0);
    TakeEvents();
    fModel->SetModeClicked(index);
    return index;
  }
  // Two interval modules with three and two lessons and a chord module with none, so only interval
  // identification is enabled.
  QString ByExercise()
  {
    return WriteCourse("by.tut", "By exercise",
                       {{excIntvalId, excIntvalId, 3}, {excIntvalId, excIntvalId, 2}, {excChordId, excChordId, 0}});
  }
  // The bit set of the kinds as a decimal string, the form the exercise-list event prints.
  static QString Bits(std::initializer_list<tExerciseID> aKinds) { return QString::number(tExerciseSet(aKinds).Bits()); }
  // The module and lesson stored on the selected course of the course mode.
  tModuleNLesson CurrentLesson() { return Mode().SelectedCourse()->SelectedLesson(); }
};

// ---- Activity sections -----------------------------------------------------------------------

TEST_F(tVMHomeScreenTest, SectionsFollowTheGroupsAndTheLowestKindIsSelected)
{
  // Five kinds with one lesson each, grouped into four sections, since both rhythm kinds share a
  // group.
  SetOwnCourse(WriteCourse("five.tut", "Five kinds",
                           {{excChordId, excChordId, 1},
                            {excIntvalId, excIntvalId, 1},
                            {excRhythmRead, excRhythmRead, 1},
                            {excRhythmCorr, excRhythmCorr, 1},
                            {excMelodyImit, excMelodyImit, 1}}));
  // The stored kind is one the course does not offer, so the model must choose another.
  Mode().SetCurrentExerciseID(excScaleId);
  fModel->RefreshContents(false, false);
  fModel->SetModeClicked(IndexOf(ItemOf(tCourseType::ctUserAssigned)));

  ASSERT_EQ(fModel->ActivitySectionCount(), 4);
  const std::vector<std::pair<tExerciseGroup, std::vector<tExerciseID>>> expected = {
      {tExerciseGroup::egIntervals, {excIntvalId}},
      {tExerciseGroup::egChords, {excChordId}},
      {tExerciseGroup::egRhythms, {excRhythmRead, excRhythmCorr}},
      {tExerciseGroup::egMelodies, {excMelodyImit}}};
  for (int s = 0; s < 4; ++s) {
    const tActivitySection section = fModel->GetActivitySection(s);
    EXPECT_EQ(section.GroupID, expected[size_t(s)].first) << s;
    ASSERT_EQ(section.ActivityCount, int(expected[size_t(s)].second.size())) << s;
    for (int a = 0; a < section.ActivityCount; ++a)
      EXPECT_EQ(section.Activities[size_t(a)], expected[size_t(s)].second[size_t(a)]) << s << a;
    EXPECT_EQ(section.GroupTitle(), gProgStr.ExerciseGroupTitle(section.GroupID));
  }
  // Chord identification is chosen and written back to the course mode, so the selected activity
  // is the first one of section 1.
  EXPECT_EQ(fModel->GetSelectedExercise(), excChordId);
  EXPECT_EQ(Mode().CurrentExerciseID(), excChordId);
  // Both are set to -2 first, so the checks show that the getter wrote each of them.
  int section = -2, activity = -2;
  fModel->GetSelectedActivity(section, activity);
  EXPECT_EQ(section, 1);
  EXPECT_EQ(activity, 0);
  // Indexes outside the four sections still return a section; for these the group is intervals and
  // the first activity interval identification.
  EXPECT_EQ(fModel->GetActivitySection(9).GroupID, tExerciseGroup::egIntervals);
  EXPECT_EQ(fModel->GetActivitySection(-1).Activities[0], excIntvalId);
}

TEST_F(tVMHomeScreenTest, AFullSectionRaisesTheAssertion)
{
  tActivitySection section;
  // A section holds four activities; a fifth raises the assertion and the count stays four.
  section.ResetToGroup(tExerciseGroup::egRhythms);
  for (tExerciseID kind : {excRhythmRead, excRhythmImit, excRhythmDict, excRhythmCorr})
    section.AddActivity(kind);
  EXPECT_THROW(section.AddActivity(excRhythmRead), eAssertionFailed);
  EXPECT_EQ(section.ActivityCount, 4);
  // A model made without a kernel has no sections, and asking for section 0 gives an empty one.
  EXPECT_EQ(tVMHomeScreen(nullptr).GetActivitySection(0).ActivityCount, 0);
}

// ---- Choosing a mode -------------------------------------------------------------------------

TEST_F(tVMHomeScreenTest, ACourseByExerciseOffersActivitiesAndTheStoredLesson)
{
  ChooseOwn(ByExercise());
  // After ModeChanged comes the enabled set with the selected kind's ordinal, the activity, the
  // lesson list at lesson 1.1, and the module event, which is announced twice.
  EXPECT_EQ(TakeEvents(), (QStringList{"ModeChanged:1,1", "Exerciselist:" + Bits({excIntvalId}) + ",2", "Activity:2",
                                       "LessonList:0,0,1.1", "Module:0,0,1.1", "Module:0,0,1.1"}));
  EXPECT_TRUE(fBegin.isEnabled());
  EXPECT_EQ(Mode().ExSetupSource(), tExSetupSource::ceCourse);
  EXPECT_EQ(CurrentLesson().Module, 0);
  EXPECT_EQ(CurrentLesson().Lesson, 0);
  // Choosing the course also makes intervals the active exercise of its full course.
  EXPECT_EQ(ItemOf(tCourseType::ctUserAssigned)->FullCourse()->ActiveExerciseID(), excIntvalId);
}

TEST_F(tVMHomeScreenTest, AMixedCourseOffersOnlyItsLessons)
{
  ChooseOwn(WriteCourse("mixed.tut", "Mixed", {{excNone, excIntvalId, 2}, {excNone, excChordId, 2}}));
  // A course whose modules have no kind gives no exercise list and no activity events, only the
  // lesson list and module, and no activity sections.
  EXPECT_EQ(TakeEvents(), (QStringList{"ModeChanged:0,1", "LessonList:0,0,1.1", "Module:0,0,1.1", "Module:0,0,1.1"}));
  EXPECT_EQ(fModel->ActivitySectionCount(), 0);
  EXPECT_TRUE(fBegin.isEnabled());
  // The lesson is stored for the mixed list.
  fModel->SetLessonClicked(1, 1, true);
  EXPECT_EQ(TakeEvents(), QStringList{"Module:1,1,2.2"});
  EXPECT_EQ(CurrentLesson().Module, 1);
  EXPECT_EQ(CurrentLesson().Lesson, 1);
  // The selected exercise follows the chosen lesson's module, here the chord module.
  EXPECT_EQ(List().GetSelectedExerciseID(), excChordId);
}

TEST_F(tVMHomeScreenTest, ANegativeIndexOnlyDisablesBegin)
{
  ChooseOwn(ByExercise());
  TakeEvents();
  ASSERT_TRUE(fBegin.isEnabled());
  // A negative index only turns Begin off; nothing is announced.
  fModel->SetModeClicked(-1);
  EXPECT_FALSE(fBegin.isEnabled());
  EXPECT_TRUE(TakeEvents().isEmpty());
}

TEST_F(tVMHomeScreenTest, ACourseWithoutLessonsForTheKindHasNoLesson)
{
  fBegin.setEnabled(true);
  ChooseOwn(WriteCourse("empty.tut", "Nothing yet", {{excIntvalId, excIntvalId, 0}}));
  // The only kind has no lessons: the enabled set is empty, no activity is chosen, the lesson list
  // is -1,-1, Begin is off, and no message is logged.
  EXPECT_EQ(TakeEvents(), (QStringList{"ModeChanged:1,1", "Exerciselist:0,0", "Activity:0", "LessonList:-1,-1,nil"}));
  EXPECT_FALSE(fBegin.isEnabled());
  EXPECT_FALSE(MessagesContain("tVMHomeScreen.SetModeClicked"));
}

TEST_F(tVMHomeScreenTest, TheCustomizedExercisesOfferAllActivitiesAndNoLessons)
{
  Mode().SetExSetupSource(tExSetupSource::ceCustomized);
  Mode().SetCustomExerciseID(excScaleId);
  fModel->RefreshContents(false, false);
  TakeEvents();
  fModel->SetModeClicked(CustomizedIndex());
  // The customised entry enables every kind except excNone with scales selected, announces no
  // lesson list and gives five activity sections.
  EXPECT_EQ(TakeEvents(),
            (QStringList{"ModeChanged:1,0", "Exerciselist:" + QString::number((tExerciseSet::All() - tExerciseSet{excNone}).Bits()) + ",8",
                         "Activity:8"}));
  EXPECT_EQ(fModel->ActivitySectionCount(), 5);
  EXPECT_TRUE(fBegin.isEnabled());
}

TEST_F(tVMHomeScreenTest, TheResumePreferenceGoesStraightToTheSelectedMode)
{
  User().Preferences().SetOption(tUserSettingBoolean::usbResumeTrainingMode, true);
  User().SetFirstRunAfterUpgrade(false);
  Mode().SetExSetupSource(tExSetupSource::ceCustomized);
  // With resuming allowed, the refresh announces the list and then opens the selected mode as if
  // it had been clicked.
  fModel->RefreshContents(false, true);
  const QStringList events = TakeEvents();
  ASSERT_GE(events.size(), 2);
  EXPECT_EQ(events[0], "ModeList:3");
  EXPECT_EQ(events[1], "ModeChanged:1,0");
  // Without the preference only the list is announced.
  User().Preferences().SetOption(tUserSettingBoolean::usbResumeTrainingMode, false);
  fModel->RefreshContents(false, true);
  EXPECT_EQ(TakeEvents(), QStringList{"ModeList:3"});
}

TEST_F(tVMHomeScreenTest, AFailingListReceiverIsReportedAndTheRefreshGoesOn)
{
  // The receiver throws: RefreshContents logs the failure under its own name and still builds the
  // list.
  fModel->OnUpdateModeList = [](tSender, tTrainingModeList&) { throw std::runtime_error("frame is gone"); };
  fModel->RefreshContents(false, false);
  EXPECT_TRUE(MessagesContain("tVMHomeScreen.RefreshContents: OnUpdateModeList"));
  EXPECT_EQ(List().Count(), 3);
}

// ---- Activity and lesson ---------------------------------------------------------------------

TEST_F(tVMHomeScreenTest, ChoosingAnActivityShowsItsStoredLesson)
{
  ChooseOwn(WriteCourse("two.tut", "Two kinds", {{excIntvalId, excIntvalId, 2}, {excChordId, excChordId, 3}}));
  TakeEvents();
  // Another activity announces itself, then its stored lesson, and becomes the course mode's
  // current exercise.
  fModel->SetExerciseClicked(excChordId);
  EXPECT_EQ(TakeEvents(), (QStringList{"Activity:1", "LessonList:0,0,1.1", "Module:0,0,1.1"}));
  EXPECT_EQ(Mode().CurrentExerciseID(), excChordId);
  EXPECT_TRUE(fBegin.isEnabled());
  // Choosing no activity announces nothing and turns Begin off.
  fModel->SetExerciseClicked(excNone);
  EXPECT_TRUE(TakeEvents().isEmpty());
  EXPECT_FALSE(fBegin.isEnabled());
}

TEST_F(tVMHomeScreenTest, AnActivityWithoutModulesRaisesToTheCaller)
{
  ChooseOwn(ByExercise());
  TakeEvents();
  // The chord module has no lessons, so the lookup throws out_of_range to the caller, after the
  // activity has already been announced.
  EXPECT_THROW(fModel->SetExerciseClicked(excChordId), std::out_of_range);
  EXPECT_EQ(TakeEvents(), QStringList{"Activity:1"});
}

TEST_F(tVMHomeScreenTest, ChoosingALessonStoresItAndChecksTheIndexes)
{
  ChooseOwn(ByExercise());
  TakeEvents();
  // The saved module, and no module event.
  fModel->SetLessonClicked(-1, 2, false);
  EXPECT_TRUE(TakeEvents().isEmpty());
  EXPECT_EQ(CurrentLesson().Module, 0);
  EXPECT_EQ(CurrentLesson().Lesson, 2);
  EXPECT_TRUE(fBegin.isEnabled());

  fModel->SetLessonClicked(1, 1, true);
  EXPECT_EQ(TakeEvents(), QStringList{"Module:1,1,2.2"});
  EXPECT_EQ(CurrentLesson().Module, 1);

  struct tCase
  {
    int Module, Lesson;
  };
  // Lesson 2 of module 1, module 2 with no lessons, and lesson -1 are each refused: Begin goes
  // off, nothing is announced, and the stored lesson stays 1.1.
  for (const tCase c : {tCase{1, 2}, tCase{2, 0}, tCase{0, -1}}) {
    fBegin.setEnabled(true);
    fModel->SetLessonClicked(c.Module, c.Lesson, true);
    EXPECT_FALSE(fBegin.isEnabled()) << c.Module << "." << c.Lesson;
  }
  EXPECT_TRUE(TakeEvents().isEmpty());
  EXPECT_EQ(CurrentLesson().Module, 1);
  EXPECT_EQ(CurrentLesson().Lesson, 1);

  // Another course selected meanwhile: reported, the lesson still taken.
  Mode().SetSelectedCourseIndex(0);
  fModel->SetLessonClicked(0, 1, true);
  EXPECT_TRUE(MessagesContain("tVMHomeScreen.SetLessonClicked"));
}

TEST_F(tVMHomeScreenTest, UpdateSelectedLessonAnnouncesTheStoredLessonAgain)
{
  ChooseOwn(ByExercise());
  fModel->SetLessonClicked(1, 1, true);
  TakeEvents();
  fModel->UpdateSelectedLesson();
  // The stored lesson, module 1 lesson 1, is announced again as 2.2; the customised entry has none
  // to announce.
  EXPECT_EQ(TakeEvents(), (QStringList{"LessonList:1,1,2.2", "Module:1,1,2.2"}));
  // The customised entry has no lessons.
  List().SetSelectedIndex(CustomizedIndex());
  fModel->UpdateSelectedLesson();
  EXPECT_TRUE(TakeEvents().isEmpty());
}

// ---- Begin, reset, removal -------------------------------------------------------------------

TEST_F(tVMHomeScreenTest, BeginStartsTheSelectedExerciseThroughTheKernel)
{
  // Begin selects interval identification in the kernel, and its last screen is the lesson
  // introduction.
  ChooseOwn(ByExercise());
  fScreens.clear();
  fModel->DoBeginClick(nullptr);
  EXPECT_EQ(Exercises().SelectedIndex(), Ord(excIntvalId));
  ASSERT_FALSE(fScreens.empty());
  EXPECT_EQ(fScreens.back(), tExerciseScreenState::essShowWLessonIntro);
}

TEST_F(tVMHomeScreenTest, BeginOnALessonWithoutKindStartsIntervalIdentification)
{
  // The first lesson's module has no kind, so the selected exercise is excNone, and Begin falls
  // back to interval identification.
  ChooseOwn(WriteCourse("read.tut", "Reading", {{excNone, excNone, 1}, {excNone, excChordId, 1}}));
  EXPECT_EQ(List().GetSelectedExerciseID(), excNone);
  fModel->DoBeginClick(nullptr);
  EXPECT_EQ(Exercises().SelectedIndex(), Ord(excIntvalId));
}

TEST_F(tVMHomeScreenTest, BeginIsIgnoredWhileTheKernelChangesTheExercise)
{
  Mode().SetExSetupSource(tExSetupSource::ceCustomized);
  Mode().SetCustomExerciseID(excScaleId);
  fModel->RefreshContents(false, false);
  fModel->SetModeClicked(CustomizedIndex());
  // The kernel is put at home first, so Begin has to prepare the exercise screen.
  fKernel->SetMode(0, false, false);  // at home
  int nested = 0;
  // A Begin made while the kernel is preparing the screen is ignored: the handler runs only once,
  // and scales stays selected although the current kind was changed to chords.
  fKernel->fOnPrepareExerciseScreen = [&](tSender) {
    ++nested;
    Mode().SetCurrentExerciseID(excChordId);
    fModel->DoBeginClick(nullptr);
  };
  fModel->DoBeginClick(nullptr);
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(Exercises().SelectedIndex(), Ord(excScaleId));
}

TEST_F(tVMHomeScreenTest, ResetForgetsTheSourceOnceAndTheModelLeavesTheKernel)
{
  ChooseOwn(ByExercise());
  EXPECT_EQ(Mode().GetExSetupSource(tExerciseStateType::estSaveState), tExSetupSource::ceCourse);
  // The reset clears the source of the saved state; a second reset returns false, since nothing is
  // left to clear.
  fModel->ResetSelectedActivity();
  EXPECT_EQ(Mode().GetExSetupSource(tExerciseStateType::estSaveState), tExSetupSource::ceNotSet);
  EXPECT_FALSE(Mode().SetExSetupSourceNotSet(tSetModuleAndLessonMode::smmReset));

  EXPECT_EQ(fKernel->VMHomeScreen(), fModel.get());
  // Destroying the model clears the kernel's pointer to it.
  fModel.reset();
  EXPECT_EQ(fKernel->VMHomeScreen(), nullptr);
}

TEST_F(tVMHomeScreenTest, ClearingTheOwnCourseRemovesItsEntryALittleLater)
{
  ChooseOwn(ByExercise());
  const int before = List().Count();
  // The own course is removed from the course mode at once, but its entry leaves the list only
  // after the delayed calls have run.
  fModel->CourseClearedClicked(ItemOf(tCourseType::ctUserAssigned));
  EXPECT_EQ(Mode().CourseUserAssigned(), nullptr);
  EXPECT_EQ(List().Count(), before);
  ASSERT_TRUE(RunDelayedCalls(10));
  EXPECT_EQ(List().Count(), before - 1);
  EXPECT_EQ(ItemOf(tCourseType::ctUserAssigned), nullptr);

  // Another entry is reported and the own course state is dropped all the same.
  fModel->CourseClearedClicked(List().Items(0));
  EXPECT_TRUE(MessagesContain("tVMHomeScreen.CourseClearedClicked"));
  ASSERT_TRUE(RunDelayedCalls(10));
}

TEST_F(tVMHomeScreenTest, SetVisibleIsAnnounced)
{
  fModel->SetVisible(true);
  fModel->SetVisible(false);
  // Each call announces its value as 1 or 0; with no receiver set, SetVisible does nothing.
  EXPECT_EQ(TakeEvents(), (QStringList{"Visible:1", "Visible:0"}));
  fModel->OnSetVisible = nullptr;
  fModel->SetVisible(true);  // no receiver: nothing happens
}

}  // namespace
