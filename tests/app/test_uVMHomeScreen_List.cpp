// The training-mode list: the entries built from the login user's course mode, their titles and
// steps, and which entry is selected after a rebuild.
#include "app/kvHomeScreenTestEnv.h"

#include "courses/uCourseCache.h"
#include "users/uCourseStates.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kvHomeScreenTest;

namespace {

using enum tCourseType;

class tTrainingModeListTest : public tHomeScreenTest
{
protected:
  QString Line(int aLine) const { return gProgStr[aLine]; }
  // Line returns a copy of the program string, so this replaces every %s in that copy with the
  // text in double quotes and leaves gProgStr as it is: "My own" gives the string with "\"My
  // own\"" where %s stood.
  QString Quoted5262(const QString& aText) const { return Line(5262).replace("%s", "\"" + aText + "\""); }
  // Counts the recorded alerts whose text contains aText, so one alert holding the text twice
  // still counts once.
  int AlertsWith(const QString& aText) const
  {
    int n = 0;
    for (const QString& text : Alerts())
      n += text.contains(aText) ? 1 : 0;
    return n;
  }
};

// ---- Titles ----------------------------------------------------------------------------------

struct tTitleCase
{
  // Given to SCOPED_TRACE, so a failing expectation names the case it belongs to.
  const char* Name;
  // Writes the course file and assigns it to the login user's course mode before the list is
  // refreshed.
  std::function<void()> Setup;
  tCourseType Type;
  // The expected texts are functions that run inside the loop, after Setup, so they can use paths
  // and program strings as the test sees them at that point.
  std::function<QString()> Title;
  std::function<QString()> Sub;
  // Whether the entry can be chosen; an unreadable file gives a disabled entry.
  bool Enabled;
  // The attached function the entry offers: a clear action for the user's own file, none for
  // courses assigned by a teacher or a class.
  tTrainingModeAttachedType Attach;
};

TEST_F(tTrainingModeListTest, EachKindOfCourseIsTitledAsItsKindAsks)
{
  // Taken before the table is built and captured by reference, so the third case can open the
  // standard course's own file as if it were the user's.
  const QString standardPath = Mode().GetItemByCourseType(ctStandard)->Path();
  const tTitleCase cases[] = {
      {"personal", [this] { SetPersonalCourse(WriteCourse("p.tut", "From my teacher", {{}})); },
       ctPersonalAssigned, [] { return QStringLiteral("Assigned by your teacher"); },
       [] { return QStringLiteral("From my teacher"); }, true, tTrainingModeAttachedType::atNone},
      {"own file", [this] { SetOwnCourse(WriteCourse("own.tut", "My own", {{}})); }, ctUserAssigned,
       [this] { return Quoted5262("My own"); }, [] { return QString(); }, true,
       tTrainingModeAttachedType::atClearCourse},
      {"standard course opened as a file", [&, this] { SetOwnCourseUnchecked(standardPath); }, ctUserAssigned,
       [this] { return Quoted5262("EarTraining.tut"); }, [] { return QStringLiteral("Ear Training"); },
       true, tTrainingModeAttachedType::atClearCourse},
      {"unreadable", [this] { SetOwnCourse(WriteUnreadable("bad.tut")); }, ctUserAssigned,
       [this] { return Quoted5262("bad.tut"); },
       [this] { return Line(7050).replace("%s", fRoot->FilePath("bad.tut")); }, false,
       tTrainingModeAttachedType::atClearCourse},
      {"class", [this] { SetClassCourse(WriteCourse("c.tut", "For the class", {{}}), 12, "Choir"); },
       ctClassAssigned, [] { return QStringLiteral("Class Choir"); },
       [] { return QStringLiteral("For the class"); }, true, tTrainingModeAttachedType::atNone},
  };
  // Each case clears the user courses from the cache, sets up its course, rebuilds the list in
  // full and checks the entry of its course type, then deletes that course mode, so the next case
  // starts without it.
  for (const tTitleCase& c : cases) {
    SCOPED_TRACE(c.Name);
    gCourseCache.ClearUserCourses();
    c.Setup();
    fModel->RefreshContents(true, false);
    tTrainingModeItem* item = ItemOf(c.Type);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Title(), c.Title());
    EXPECT_EQ(item->TitleSub(), c.Sub());
    EXPECT_EQ(item->Enabled(), c.Enabled);
    EXPECT_EQ(item->AttachedFunctionType, c.Attach);
    // A class course mode is deleted by its assignment, class 12 as set up in the class case; the
    // other kinds need no assignment ID.
    Mode().DeleteCourseMode(c.Type, Mode().Items(item->CourseModeIndex())->CourseType() == ctClassAssigned
                                        ? tAssignmentTypeID::AssignmentClass(12)
                                        : tAssignmentTypeID::None());
  }
}

TEST_F(tTrainingModeListTest, StandardCoursesAreTitledByTheirHeaderAndTheCustomizedEntryComesLast)
{
  // With no user course set up there are three entries: the two standard courses and the
  // customised exercises.
  fModel->RefreshContents(false, false);
  ASSERT_EQ(List().Count(), 3);
  EXPECT_EQ(List().Items(0)->Title(), "Ear Training");
  EXPECT_EQ(List().Items(1)->Title(), "Musicianship in Six Weeks");
  EXPECT_EQ(List().Items(2)->Title(), Line(5264));
  EXPECT_EQ(List().Items(2)->GetDebugTypeStr(false), "Custom");
  // The customised entry has no course mode item behind it, so its course mode index is -1.
  EXPECT_EQ(List().Items(2)->CourseModeIndex(), -1);

  // Hiding the customised exercises in the course mode drops their entry at the next refresh, and
  // CustomizedIndex then finds none.
  Mode().SetCustomIsVisible(tTriStateBoolean::tsbFalse);
  fModel->RefreshContents(false, false);
  EXPECT_EQ(CustomizedIndex(), -1);
}

TEST_F(tTrainingModeListTest, StandardCoursesWithoutHeaderAreTitledByKindAndDisabled)
{
  // The edition course (Musicianship) is an edition other than the first: it gets the editions'
  // title as well, not the bare forma
  ASSERT_EQ(Mode().Items(1)->CourseType(), ctEdition3);
  // The standard course files are gone, but their course mode items stay, so their entries are
  // still built, only without a header.
  RemoveStandardCourses();
  fModel->RefreshContents(true, false);
  ASSERT_EQ(List().Count(), 3);
  // With no header, each entry takes its title from a program string chosen by its kind.
  EXPECT_EQ(List().Items(0)->Title(), Line(5260));
  EXPECT_EQ(List().Items(1)->Title(), Line(5261));
  // The editions' title must have had its %s filled in, not be left as the bare format.
  EXPECT_NE(List().Items(1)->Title(), "%s");
  EXPECT_FALSE(List().Items(0)->Enabled());
  // Without a header the lesson organising falls back to activities only, and the fallback is
  // logged by GetLessonOrganizing.
  EXPECT_EQ(List().Items(0)->LessonOrganizing(), tLessonSelectionSteps{tLessonSelectionStep::lsActivity});
  EXPECT_TRUE(List().Items(0)->EnabledExercises().IsEmpty());
  EXPECT_TRUE(MessagesContain("tTrainingModeItem.GetLessonOrganizing"));
  // Nothing is selected by the course mode: the first entry that can be chosen.
  EXPECT_EQ(List().SelectedIndex(), 2);
}

// A class course with an empty class name and a standard item made invisible: neither gets an
// entry, while the other standard course keeps its own.
TEST_F(tTrainingModeListTest, CoursesThatAreNotShownGetNoEntry)
{
  SetClassCourse(WriteCourse("c.tut", "For a class I left", {{}}), 7, QString());
  Mode().Items(1)->SetVisible(tTriStateBoolean::tsbFalse);
  fModel->RefreshContents(false, false);
  EXPECT_EQ(ItemOf(ctClassAssigned), nullptr);
  EXPECT_EQ(ItemOf(ctEdition3), nullptr);
  EXPECT_NE(ItemOf(ctStandard), nullptr);
}

TEST_F(tTrainingModeListTest, TwoFilesOfANewerProgramShowTheNewerTextAndOneAlert)
{
  SetPersonalCourse(WriteNewerCourse("p.tut"));
  SetClassCourse(WriteNewerCourse("c.tut"), 3, "Band");
  // Dialogs are cleared so that only the alerts raised by this refresh are counted.
  fDialogs.Clear();
  fModel->RefreshContents(false, false);
  ASSERT_NE(ItemOf(ctPersonalAssigned), nullptr);
  ASSERT_NE(ItemOf(ctClassAssigned), nullptr);
  // Each file of the newer program gets the same subtitle and a disabled entry, but the alert
  // about them is raised only once for the two files.
  EXPECT_EQ(ItemOf(ctPersonalAssigned)->TitleSub(), Line(5017));
  EXPECT_EQ(ItemOf(ctClassAssigned)->TitleSub(), Line(5017));
  EXPECT_FALSE(ItemOf(ctPersonalAssigned)->Enabled());
  EXPECT_EQ(AlertsWith(Line(5018)), 1);
}

TEST_F(tTrainingModeListTest, ANewAssignmentCarriesTheFlagMark)
{
  SetPersonalCourse(WriteCourse("p.tut", "New work", {{}}));
  // The personal course mode item is found by the assignment of the login user's cloud username;
  // the new state shows up as the new-assignments mark on its entry.
  Mode().GetItemByCourseType(ctPersonalAssigned, tAssignmentTypeID::AssignmentPersonal(User().CloudUsername()))
      ->SetStateStatus(tCourseStateStatus::cssIsNew);
  fModel->RefreshContents(false, false);
  ASSERT_NE(ItemOf(ctPersonalAssigned), nullptr);
  EXPECT_EQ(ItemOf(ctPersonalAssigned)->AttachedFunctionType, tTrainingModeAttachedType::atNewAssignments);
}

// ---- Selection -------------------------------------------------------------------------------

TEST_F(tTrainingModeListTest, TheCourseModesSourceDecidesTheSelection)
{
  // Resuming needs the preference set and no first run after an upgrade; both are set here so that
  // only the setup source decides.
  User().Preferences().SetOption(tUserSettingBoolean::usbResumeTrainingMode, true);
  User().SetFirstRunAfterUpgrade(false);
  SetOwnCourse(WriteCourse("own.tut", "My own", {{}}));
  // The own course's index among the course mode items, stored as the selected course below.
  const int own = Mode().IndexOf(Mode().CourseUserAssigned());

  // The selected course.
  Mode().SetExSetupSource(tExSetupSource::ceCourse);
  // With the course as source, the list selects the entry of the selected course and marks it to
  // be resumed.
  Mode().SetSelectedCourseIndex(own);
  fModel->RefreshContents(false, false);
  EXPECT_EQ(List().SelectedItem(), ItemOf(ctUserAssigned));
  EXPECT_TRUE(List().ResumeSelectedActivity());

  // The customised exercises.
  Mode().SetExSetupSource(tExSetupSource::ceCustomized);
  // With the customised exercises as source, their entry is selected, and it is the last one in
  // the list.
  fModel->RefreshContents(false, false);
  EXPECT_EQ(List().SelectedIndex(), CustomizedIndex());
  EXPECT_EQ(List().SelectedIndex(), List().Count() - 1);
  EXPECT_TRUE(List().ResumeSelectedActivity());

  // Neither: the first entry that can be chosen, not to be resumed.
  Mode().SetExSetupSource(tExSetupSource::ceNotSet);
  // With no source the first entry is selected, and it is not resumed even though the preference
  // allows it.
  fModel->RefreshContents(false, false);
  EXPECT_EQ(List().SelectedIndex(), 0);
  EXPECT_FALSE(List().ResumeSelectedActivity());
}

TEST_F(tTrainingModeListTest, ASelectedCourseWithoutHeaderGivesTheFirstEntry)
{
  // An unreadable file gives an entry without a header, so its selection is not honoured: the list
  // falls back to index 0 and does not resume.
  SetOwnCourse(WriteUnreadable("bad.tut"));
  Mode().SetExSetupSource(tExSetupSource::ceCourse);
  Mode().SetSelectedCourseIndex(Mode().IndexOf(Mode().CourseUserAssigned()));
  fModel->RefreshContents(false, false);
  EXPECT_EQ(List().SelectedIndex(), 0);
  EXPECT_FALSE(List().ResumeSelectedActivity());
}

TEST_F(tTrainingModeListTest, NothingSelectedGivesNoItemAndAWarning)
{
  fModel->RefreshContents(false, false);
  // A selected index of -1 yields no item, and SelectedItem logs a warning with the index and the
  // list's count.
  List().SetSelectedIndex(-1);
  EXPECT_EQ(List().SelectedItem(), nullptr);
  EXPECT_TRUE(MessagesContain(QStringLiteral("SelectedIndex:-1 Count:%1").arg(List().Count())));
}

TEST_F(tTrainingModeListTest, ResumingNeedsTheFlagThePreferenceAndNoFirstRun)
{
  Mode().SetExSetupSource(tExSetupSource::ceCustomized);
  struct tCase
  {
    bool Preference, FirstRun, Resume;
  };
  // Only the first case, preference on and no first run, resumes; turning off either condition
  // turns resuming off.
  for (const tCase c : {tCase{true, false, true}, tCase{false, false, false}, tCase{true, true, false}}) {
    User().Preferences().SetOption(tUserSettingBoolean::usbResumeTrainingMode, c.Preference);
    User().SetFirstRunAfterUpgrade(c.FirstRun);
    fModel->RefreshContents(false, false);
    // The two conditions are streamed out so a failure shows which case broke; the model's getter
    // must agree with the list.
    EXPECT_EQ(List().ResumeSelectedActivity(), c.Resume) << c.Preference << c.FirstRun;
    EXPECT_EQ(fModel->GetResumeSelectedActivity(), c.Resume);
  }
  // The flag goes with any later selection, and without a login user nothing is resumed.
  User().SetFirstRunAfterUpgrade(false);
  fModel->RefreshContents(false, false);
  // Setting the selected index by hand clears the resume flag, while SetSelectedActivityInitial
  // sets it again; with no login user the flag reads false whatever was set.
  List().SetSelectedIndex(0);
  EXPECT_FALSE(List().ResumeSelectedActivity());
  List().SetSelectedActivityInitial(0);
  EXPECT_TRUE(List().ResumeSelectedActivity());
  gLocalUsers->SetLoginUser(nullptr);
  EXPECT_FALSE(List().ResumeSelectedActivity());
}

TEST_F(tTrainingModeListTest, APlainRefreshKeepsTheStandardCoursesEntries)
{
  // The own course gets one module of interval identification, so the list holds four entries: two
  // standard, own, customised.
  SetOwnCourse(WriteCourse("own.tut", "My own", {{tExerciseID::excIntvalId}}));
  fModel->RefreshContents(false, false);
  tTrainingModeItem* standard = List().Items(0);
  tCourse* full = standard->FullCourse();
  ASSERT_NE(full, nullptr);
  const tTrainingModeItem* own = ItemOf(ctUserAssigned);

  // A refresh that is not full keeps the same entry objects for the standard courses, and with
  // them their loaded full course.
  fModel->RefreshContents(false, false);
  EXPECT_EQ(List().Items(0), standard);
  EXPECT_EQ(List().Items(0)->FullCourse(), full);
  EXPECT_EQ(List().Count(), 4);
  ASSERT_NE(ItemOf(ctUserAssigned), nullptr);
  EXPECT_EQ(ItemOf(ctUserAssigned)->Title(), Quoted5262("My own"));
  // The own course's entry points at course mode item 2, after the two standard items.
  EXPECT_EQ(ItemOf(ctUserAssigned)->CourseModeIndex(), 2);
  EXPECT_NE(own, nullptr);

  // A full refresh builds every entry anew.
  fModel->RefreshContents(true, false);
  EXPECT_EQ(List().Count(), 4);
  EXPECT_EQ(List().Items(0)->CourseModeIndex(), 0);
  EXPECT_EQ(List().Items(0)->Title(), "Ear Training");
}

TEST_F(tTrainingModeListTest, AnotherCourseModeRebuildsEveryEntry)
{
  fModel->RefreshContents(false, false);
  // A fresh course mode with its customised exercises hidden: the list then holds one entry per
  // course mode item, each pointing at its own index.
  tCourseMode other;
  other.SetCustomIsVisible(tTriStateBoolean::tsbFalse);
  List().UpdateFromUserMode(&other, false);
  EXPECT_EQ(List().Count(), other.Count());
  for (int i = 0; i < List().Count(); ++i)
    EXPECT_EQ(List().Items(i)->CourseModeIndex(), i);
  // Going back to the user's course mode rebuilds the three entries.
  List().UpdateFromUserMode(&Mode(), false);
  EXPECT_EQ(List().Count(), 3);
  // Without a login user's course mode the list is empty.
  List().UpdateFromUserMode(nullptr, false);
  EXPECT_EQ(List().Count(), 0);
}

// ---- Entries ---------------------------------------------------------------------------------

TEST_F(tTrainingModeListTest, EntriesOfferTheStepsAndActivitiesOfTheirCourse)
{
  // By exercise: intervals and chords with lessons, scales with an empty first module.
  SetPersonalCourse(WriteCourse("by.tut", "By exercise",
                                {{tExerciseID::excIntvalId, tExerciseID::excIntvalId, 2},
                                 {tExerciseID::excChordId, tExerciseID::excChordId, 1},
                                 {tExerciseID::excScaleId, tExerciseID::excScaleId, 0}},
                                "First line\nsecond line"));
  // The description given is program string 6147, which the entry reports as empty.
  SetOwnCourse(WriteCourse("mixed.tut", "Mixed", {{}}, Line(6147)));
  fModel->RefreshContents(false, false);

  tTrainingModeItem* by = ItemOf(ctPersonalAssigned);
  tTrainingModeItem* mixed = ItemOf(ctUserAssigned);
  tTrainingModeItem* custom = List().Items(CustomizedIndex());
  ASSERT_TRUE(by && mixed && custom);
  // A course by exercise asks for an activity and then a lesson, a mixed course only for a lesson,
  // and the customised exercises only for an activity.
  EXPECT_EQ(by->LessonOrganizing(),
            (tLessonSelectionSteps{tLessonSelectionStep::lsActivity, tLessonSelectionStep::lsLesson}));
  EXPECT_EQ(mixed->LessonOrganizing(), tLessonSelectionSteps{tLessonSelectionStep::lsLesson});
  EXPECT_EQ(custom->LessonOrganizing(), tLessonSelectionSteps{tLessonSelectionStep::lsActivity});

  // Only kinds with lessons are enabled: scales has an empty module and is left out.
  EXPECT_EQ(by->EnabledExercises(), (tExerciseSet{tExerciseID::excIntvalId, tExerciseID::excChordId}));
  EXPECT_TRUE(mixed->EnabledExercises().IsEmpty());
  // The customised exercises enable every kind except excNone.
  EXPECT_EQ(custom->EnabledExercises(), tExerciseSet::All() - tExerciseSet{tExerciseID::excNone});

  // Line breaks in a course description are shown as HTML breaks.
  EXPECT_EQ(by->Description(), "First line<br>second line");
  EXPECT_EQ(mixed->Description(), "");  // the default description shows nothing
  EXPECT_EQ(custom->Description(), Line(5274));
  EXPECT_EQ(List().Items(0)->Description().isEmpty(), false);

  EXPECT_EQ(by->CourseCategory(), tCourseCategory::ccPersonalAssigned);
  EXPECT_EQ(custom->CourseCategory(), tCourseCategory::ccCustomized);
  EXPECT_TRUE(List().Items(0)->IsStandardCourse());
  EXPECT_FALSE(mixed->IsStandardCourse());
  EXPECT_FALSE(by->HasAssetText(tCourseAssetStrIndex(0)));
}

TEST_F(tTrainingModeListTest, AnEntryWithoutHeaderDescribesItselfByItsSubTitle)
{
  SetOwnCourse(WriteUnreadable("bad.tut"));
  fModel->RefreshContents(false, false);
  tTrainingModeItem* bad = ItemOf(ctUserAssigned);
  ASSERT_NE(bad, nullptr);
  // An entry without a header uses its subtitle as its description and enables no exercises.
  EXPECT_EQ(bad->Description(), bad->TitleSub());
  EXPECT_TRUE(bad->EnabledExercises().IsEmpty());
  // The detailed debug string adds the disabled state and the attached type after the course type;
  // the short one is the course type alone.
  EXPECT_EQ(bad->GetDebugTypeStr(true), "ctUserAssigned disabled Attach:2");
  EXPECT_EQ(bad->GetDebugTypeStr(false), "ctUserAssigned");
  EXPECT_EQ(List().Items(0)->GetDebugTypeStr(true), "ctStandard Attach:0");
}

TEST_F(tTrainingModeListTest, TheCustomizedEntryHasNoFullCourse)
{
  fModel->RefreshContents(false, false);
  // The customised entry has no course to load, and asking for one raises the assertion.
  EXPECT_THROW(List().Items(CustomizedIndex())->FullCourse(), eAssertionFailed);
}

TEST_F(tTrainingModeListTest, WithoutCoursesAndCustomizedExercisesTheListIsEmpty)
{
  // Every course mode item and the customised exercises are hidden, so no entry is left.
  Mode().SetCustomIsVisible(tTriStateBoolean::tsbFalse);
  for (int i = 0; i < Mode().Count(); ++i)
    Mode().Items(i)->SetVisible(tTriStateBoolean::tsbFalse);
  fBegin.setEnabled(true);
  // The list is empty and nothing is selected; clicking the resulting index -1 turns Begin off,
  // which was on before.
  fModel->RefreshContents(false, true);
  EXPECT_EQ(List().Count(), 0);
  EXPECT_EQ(List().SelectedIndex(), -1);
  fModel->SetModeClicked(List().SelectedIndex());
  EXPECT_FALSE(fBegin.isEnabled());
}

}  // namespace
