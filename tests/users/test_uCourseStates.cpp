/*
 * Checks the course-state list and the course mode against a fake course registry of three
 * standard courses, together with the global gPath login and gAssignments. Each test builds a
 * fresh tCourseStateList or tCourseMode, which fills itself from the registry. Tests then add
 * assigned states (user, personal, class) and check the sort order, the selection after deletes,
 * module/lesson validation against a loaded course, title language suffixes, class states tracking
 * their assignments, and the visible-courses text. SetUp and TearDown reset all three shared
 * globals, so no assignment, login or registry leaks from one test into the next.
 */
#include "users/uCourseStates.h"

#include "foundation/uOSCommon_Paths.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"
#include "users/kvFakeCourses.h"
#include "users/uCourseMode.h"

#include <gtest/gtest.h>

namespace {

using enum tCourseType;
using enum tExerciseStateType;

class tCourseStatesTest : public tTempRootTest
{
protected:
  // The base SetUp comes first so gPath.Init resolves inside the temporary root; the cloud login
  // is then set so class-assigned states can build their path under the cloud cache folder.
  void SetUp() override
  {
    tTempRootTest::SetUp();
    gPath.Init();
    gPath.SetCloudAccountLoggedIn(true, QStringLiteral("school"), tCloudApiVersion::cavApi12);
    // gAssignments is global and is cleared on both ends of every test, because lists and states
    // read it directly.
    gAssignments.Clear();
    // Lists and modes built later read this registry, so a test may still edit Standards or
    // Courses before constructing one, and some tests edit them afterwards to change what later
    // calls see.
    fCourses = std::make_unique<tFakeCourses>();
    // Registry order Standard, Edition1, Edition2 with visible indexes 2, 0, 1.
    fCourses->Standards = {{ctStandard, 2, QStringLiteral("A"), tDefaultVisibility::dfvAlways, QStringLiteral("a.tut")},
                           {ctEdition1, 0, QStringLiteral("B"), tDefaultVisibility::dfvAlways, QStringLiteral("b.tut")},
                           {ctEdition2, 1, QStringLiteral("C"), tDefaultVisibility::dfvNever, QStringLiteral("c.tut")}};
  }
  void TearDown() override
  {
    // Teardown runs in reverse: the registry is dropped first, then the assignments and the login,
    // and the temporary root is removed last.
    fCourses.reset();
    gAssignments.Clear();
    gPath.SetCloudAccountLoggedIn(false, {}, tCloudApiVersion::cavNotSet);
    tTempRootTest::TearDown();
  }
  // Class-assigned states all share ctClassAssigned and differ only by class id, so they print as
  // "class<id>"; every other state prints its course type name.
  static QString Order(const tCourseStateList& aList)
  {
    QStringList parts;
    for (int i = 0; i < aList.Count(); ++i) {
      const tCourseState* s = aList.Items(i);
      if (const auto* c = dynamic_cast<const tCourseStateClassAssigned*>(s))
        parts << QStringLiteral("class%1").arg(c->ClassID());
      else
        parts << CourseTypeToStr(s->CourseType());
    }
    return parts.join(u',');
  }
  std::unique_ptr<tFakeCourses> fCourses;
};

// A new list already holds the three registry courses, sorted by visible index (Edition1 = 0,
// Edition2 = 1, Standard = 2) rather than registry order, with the first item selected.
TEST_F(tCourseStatesTest, TheListIsSortedByKindThenVisibleIndexOrClass)
{
  tCourseStateList list;
  EXPECT_EQ(Order(list), QStringLiteral("ctEdition1,ctEdition2,ctStandard"));
  EXPECT_EQ(list.SelectedCourse(), list.Items(0));
  EXPECT_EQ(list.SelectedCourseIndex(), 0);

  // The states are added in shuffled order, yet the list comes out as standards, then personal,
  // then classes by ascending id (4 before 9), and user-assigned last.
  list.Add(tCourseState::CreateType(ctUserAssigned));
  list.Add(tCourseState::CreateType(ctClassAssigned, tAssignmentTypeID::AssignmentClass(9)));
  list.Add(tCourseState::CreateType(ctPersonalAssigned, tAssignmentTypeID::AssignmentPersonal(QStringLiteral("ann"))));
  list.Add(tCourseState::CreateType(ctClassAssigned, tAssignmentTypeID::AssignmentClass(4)));
  EXPECT_EQ(Order(list), QStringLiteral("ctEdition1,ctEdition2,ctStandard,ctPersonalAssigned,class4,class9,"
                                        "ctUserAssigned"));
  // Indexes 6, 3 and 5 follow from the seven-item order checked just above.
  EXPECT_EQ(list.CourseUserAssigned(), list.Items(6));
  EXPECT_EQ(list.CoursePersonalAssigned(), list.Items(3));
  EXPECT_EQ(list.GetItemByCourseType(ctClassAssigned, tAssignmentTypeID::AssignmentClass(9)), list.Items(5));
  // The personal addressee lookup is case sensitive: "Ann" does not find the "ann" state.
  EXPECT_EQ(list.GetItemByCourseType(ctPersonalAssigned, tAssignmentTypeID::AssignmentPersonal(QStringLiteral("Ann"))),
            nullptr);

  // From here on, warnings are caught. CreateType gives null for a type missing from the registry,
  // and Add(nullptr) returns -1. Setting visibility on a non-standard state only warns.
  tWarnCatcher warnings;
  EXPECT_EQ(tCourseState::CreateType(ctEdition5), nullptr) << "not a course of the registry";
  EXPECT_EQ(list.Add(nullptr), -1);
  list.Items(6)->SetVisible(tTriStateBoolean::tsbFalse);
  EXPECT_TRUE(warnings.Contains(QStringLiteral("Only standard courses")));
}

// Deleting index 0 removes Edition1 and selects the new first item. That leaves Edition2, Standard
// and UserAssigned, so index 2 is the user state. Deleting the selected state clears
// CourseUserAssigned and moves the selection back to index 0.
TEST_F(tCourseStatesTest, DeletingMovesTheSelectionAndReferences)
{
  tCourseStateList list;
  list.Add(tCourseState::CreateType(ctUserAssigned));
  list.Delete(0);
  EXPECT_EQ(list.SelectedCourse(), list.Items(0)) << "the new first state is selected";
  list.SetSelectedCourseIndex(2);
  EXPECT_EQ(list.SelectedCourse(), list.CourseUserAssigned());
  list.Delete(list.CourseUserAssigned());
  EXPECT_EQ(list.CourseUserAssigned(), nullptr);
  EXPECT_EQ(list.SelectedCourse(), list.Items(0));
  // Index 5 is past the two remaining items, so Delete throws std::out_of_range instead of
  // ignoring the call.
  EXPECT_THROW(list.Delete(5), std::out_of_range);
  while (list.Count() > 0)
    list.Delete(list.Count() - 1);
  // An emptied list reports no selection as null and -1; selecting by type then only warns.
  EXPECT_EQ(list.SelectedCourse(), nullptr);
  EXPECT_EQ(list.SelectedCourseIndex(), -1);
  tWarnCatcher warnings;
  list.SetSelectedCourse(ctStandard);
  EXPECT_TRUE(warnings.Contains(QStringLiteral("there are not courses in list")));
}

// With lesson counts {0, 2, 3} per module, out-of-range values are corrected on read. A bad
// module, or module 0 with no lessons, falls to module 1; a lesson past the module's count or
// below zero falls to 0. For example, 7/5 reads as 1/0 and 2/3 as 2/0.
TEST_F(tCourseStatesTest, ModuleAndLessonAreValidatedAgainstTheLoadedCourse)
{
  tCourseStructure course;
  course.Title = QStringLiteral("Course A");
  course.OrganizeType = tOrganizeType::ttOrganizeByExercise;
  SetLessonCounts(course, tExerciseID::excChordId, {0, 2, 3});
  fCourses->Courses.insert(QStringLiteral("a.tut"), course);
  tCourseStateList list;
  tCourseState* state = list.GetItemByCourseType(ctStandard);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->Title(), QStringLiteral("Course A"));
  tCourseSelected& sel = state->CourseSelected();

  struct
  {
    int Module, Lesson, WantModule, WantLesson;
    bool Corrected;
  } cases[] = {{7, 1, 1, 1, true},  {7, 5, 1, 0, true},  {0, 1, 1, 1, true},  {-1, 0, 1, 0, true},
               {2, 2, 2, 2, false}, {2, 3, 2, 0, false}, {1, -4, 1, 0, false}};
  for (const auto& c : cases) {
    sel.Clear();
    sel.SetModuleAndLesson(estCurrent, tExerciseID::excChordId, c.Module, c.Lesson);
    EXPECT_EQ(state->GetModuleAndLesson(tExerciseID::excChordId), (tModuleNLesson{c.WantModule, c.WantLesson}))
        << c.Module << "/" << c.Lesson;
    int32_t m = 0, l = 0;
    sel.GetModuleAndLesson(estSaveState, tExerciseID::excChordId, m, l);
    // Only when the module itself was corrected is the save-state selection written, with the
    // corrected module but the lesson as passed: 7/5 is saved as 1/5. A lesson-only correction
    // such as 2/3 leaves the save state empty.
    if (c.Corrected)
      EXPECT_EQ((tModuleNLesson{m, l}), (tModuleNLesson{c.WantModule, c.Lesson})) << "saved with the lesson as stored";
    else
      EXPECT_EQ((tModuleNLesson{m, l}), tModuleNLesson{});
  }

  // An exercise without lessons, and a mixed-mode course reading the excNone entry.
  EXPECT_EQ(state->GetModuleAndLesson(tExerciseID::excScaleId), (tModuleNLesson{-1, -1}));
  // In mixed mode the course answers every exercise from the excNone entry, so excMelodyImit reads
  // the 0/3 set for excNone.
  fCourses->Courses[QStringLiteral("a.tut")].OrganizeType = tOrganizeType::ttOrganizeMixedMode;
  SetLessonCounts(fCourses->Courses[QStringLiteral("a.tut")], tExerciseID::excNone, {4});
  sel.SetModuleAndLesson(estCurrent, tExerciseID::excNone, 0, 3);
  EXPECT_EQ(state->GetModuleAndLesson(tExerciseID::excMelodyImit), (tModuleNLesson{0, 3}));
}

// A path with a "::pt_BR" suffix adds "(pt)" to the title, and a plain path adds nothing.
// Edition2's c.tut has no loaded structure, so its title is empty.
TEST_F(tCourseStatesTest, TitlesNameAForeignCourseLanguage)
{
  fCourses->Standards[0].Path = QStringLiteral("a.tut::pt_BR");
  tCourseStructure course;
  course.Title = QStringLiteral("Curso");
  fCourses->Courses.insert(QStringLiteral("a.tut::pt_BR"), course);
  fCourses->Courses.insert(QStringLiteral("b.tut"), course);
  tCourseStateList list;
  EXPECT_EQ(list.GetItemByCourseType(ctStandard)->TitleWithLanguage(), QStringLiteral("Curso (pt)"));
  EXPECT_EQ(list.GetItemByCourseType(ctEdition1)->TitleWithLanguage(), QStringLiteral("Curso"));
  EXPECT_EQ(list.GetCourseTitle(ctEdition2, tAssignmentTypeID::None()), QString()) << "no course loaded";
}

// UpdateFromAssignment returns true when it changes the list. Here it adds a new, valid class
// state whose path lies under the cloud cache folder.
TEST_F(tCourseStatesTest, ClassStatesFollowTheirAssignments)
{
  tCourseStateList list;
  const tAssignmentTypeID class7 = tAssignmentTypeID::AssignmentClass(7);
  gAssignments.Add(std::make_unique<tAssignment>(class7, QStringLiteral("k.tut")));

  EXPECT_TRUE(list.UpdateFromAssignment(ctClassAssigned, class7));
  tCourseState* state = list.GetItemByCourseType(ctClassAssigned, class7);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->StateStatus(), tCourseStateStatus::cssIsNew);
  EXPECT_EQ(state->Path(), gPath.GetCloudCacheFolderPath() + QStringLiteral("k.tut"));
  EXPECT_TRUE(state->IsValid());

  // The state works on the assignment's selection.
  state->SetAsXmlState(QStringLiteral("ex0=2/3;cu=0"));
  // The XML state is stored in the assignment's save state, which reads back as "2.3", not in a
  // copy held by the state.
  EXPECT_TRUE(state->HasBeenSetFromXML());
  EXPECT_EQ(gAssignments.Items(0)->GetCourseStateSaveState(), QStringLiteral("2.3"));

  list.SetSelectedCourse(ctClassAssigned, class7);
  // A second update with nothing changed returns false and keeps the same object, and the
  // selection stays on it.
  EXPECT_FALSE(list.UpdateFromAssignment(ctClassAssigned, class7));
  EXPECT_EQ(list.GetItemByCourseType(ctClassAssigned, class7), state) << "the same state object is kept";
  EXPECT_EQ(list.SelectedCourse(), state);

  // Once the assignment is cleared, the update removes the state, and the selection moves to the
  // first item rather than keeping the deleted one.
  gAssignments.Clear(class7);
  EXPECT_TRUE(list.UpdateFromAssignment(ctClassAssigned, class7));
  EXPECT_EQ(list.GetItemByCourseType(ctClassAssigned, class7), nullptr);
  EXPECT_EQ(list.SelectedCourse(), list.Items(0)) << "the selection does not name the freed state";

  // Vanished and invalid assignments, and classes the user left.
  for (int id : {3, 5}) {
    gAssignments.Add(std::make_unique<tAssignment>(tAssignmentTypeID::AssignmentClass(id), QStringLiteral("k.tut")));
    list.UpdateFromAssignment(ctClassAssigned, tAssignmentTypeID::AssignmentClass(id));
  }
  // Class 3 is marked invalid, then ClearInValid with class id -1 removes it although the call
  // does not name class 3; class 5 stays.
  gAssignments.GetAssignment(0, tAssignmentTypeID::AssignmentClass(3))->SetValid(false);
  list.ClearInValid(ctClassAssigned, tAssignmentTypeID::AssignmentClass(-1));
  EXPECT_EQ(Order(list), QStringLiteral("ctEdition1,ctEdition2,ctStandard,class5"));
  // Class 5 is missing from the enrolled set {4}, so the first call deletes it and returns true.
  // The second call finds nothing to delete and returns false, leaving the three standards.
  EXPECT_TRUE(list.DeleteUnEnrolledClasses({4}));
  EXPECT_FALSE(list.DeleteUnEnrolledClasses({4}));
  EXPECT_EQ(list.Count(), 3);
}

// Selecting an assignment index marks exactly one of the addressee's two assignments as
// SelectedIngroup. Index 2 is past count 2, so the call warns and leaves index 1 selected.
TEST_F(tCourseStatesTest, SelectedAssignmentIndexWithinTheAddresseesAssignments)
{
  const tAssignmentTypeID ann = tAssignmentTypeID::AssignmentPersonal(QStringLiteral("ann"));
  for (int64_t id : {10, 11})
    gAssignments.Add(std::make_unique<tAssignment>(ann, QStringLiteral("p.tut"), 0, tAssignmentID::Create(id)));
  tCourseStatePersonalAssigned state(QStringLiteral("ann"));
  state.SetSelectedAssignmentIndex(0);
  EXPECT_TRUE(gAssignments.Items(0)->SelectedIngroup());
  EXPECT_FALSE(gAssignments.Items(1)->SelectedIngroup());
  state.SetSelectedAssignmentIndex(1);
  EXPECT_FALSE(gAssignments.Items(0)->SelectedIngroup());
  EXPECT_TRUE(gAssignments.Items(1)->SelectedIngroup());
  tWarnCatcher warnings;
  state.SetSelectedAssignmentIndex(2);
  EXPECT_TRUE(warnings.Contains(QStringLiteral("SetSelectedAssignmentIndex: error Index:2 Count:2")));
  EXPECT_EQ(state.SelectedAssignmentIndex(), 1);
  EXPECT_EQ(state.Assignment(), gAssignments.Items(1));

  // Without an assignment an assigned state answers neutrally.
  tCourseStateClassAssigned orphan(99);
  EXPECT_EQ(orphan.Path(), QString());
  EXPECT_FALSE(orphan.IsValid());
  EXPECT_EQ(orphan.GetModuleAndLesson(tExerciseID::excChordId), (tModuleNLesson{-1, -1}));
  EXPECT_EQ(orphan.AsXmlState(), QString());
}

// A new mode starts on excIntvalComp, and with source ceNotSet the current exercise reads as
// excNone. Setting the current exercise then leaves the custom exercise id untouched.
TEST_F(tCourseStatesTest, CourseModeSourcesAndCurrentExercise)
{
  tCourseMode mode;
  EXPECT_EQ(mode.CurrentExerciseID(), tExerciseID::excIntvalComp);
  mode.SetExSetupSource(tExSetupSource::ceNotSet);
  EXPECT_EQ(mode.CurrentExerciseID(), tExerciseID::excNone);
  mode.SetCurrentExerciseID(tExerciseID::excChordId);
  EXPECT_EQ(mode.CustomExerciseID(), tExerciseID::excIntvalComp);

  tWarnCatcher warnings;
  // Customizing with excNone (mixed) still returns true, but it warns and keeps the custom id.
  // With smmSetup, excScaleId changes only the current exercise, while the save-state custom id
  // stays excIntvalComp.
  EXPECT_TRUE(mode.SetExSetupSourceCustomized(tSetModuleAndLessonMode::smmSetup, tExerciseID::excNone));
  EXPECT_TRUE(warnings.Contains(QStringLiteral("not supported ExSetupSource:Customized ExerciseId:Mixed")));
  EXPECT_EQ(mode.CustomExerciseID(), tExerciseID::excIntvalComp);
  EXPECT_TRUE(mode.SetExSetupSourceCustomized(tSetModuleAndLessonMode::smmSetup, tExerciseID::excScaleId));
  EXPECT_EQ(mode.CurrentExerciseID(), tExerciseID::excScaleId);
  EXPECT_EQ(mode.GetCustomExerciseID(estSaveState), tExerciseID::excIntvalComp);

  // Beginning a lesson works on the saved selection.
  tCourseState* selected = mode.SelectedCourse();
  selected->SetCourseID(42);
  selected->SetExerciseID(tExerciseID::excChordId);
  EXPECT_TRUE(mode.SetExSetupSourceCourse(tSetModuleAndLessonMode::smmBegin, tExerciseID::excChordId, 2, 3, false));
  EXPECT_EQ(selected->CourseSelected().GetSelectedLesson(estSaveState), (tModuleNLesson{2, 3}));
  EXPECT_EQ(selected->CourseSelected().GetSelectedLesson(estCurrent), tModuleNLesson{});
  EXPECT_EQ(mode.GetSelectedCourseID(estSaveState), 42u);
  EXPECT_EQ(mode.GetExSetupSource(estSaveState), tExSetupSource::ceCourse);
  EXPECT_FALSE(mode.SetExSetupSourceCourse(tSetModuleAndLessonMode::smmBegin, tExerciseID::excChordId, 2, 3, false));
  // After the smmSelect call with true, the selected state's exercise id reads excNone.
  EXPECT_TRUE(mode.SetExSetupSourceCourse(tSetModuleAndLessonMode::smmSelect, tExerciseID::excChordId, 1, 1, true));
  EXPECT_EQ(selected->GetExerciseID(), tExerciseID::excNone);
}

// The text puts Custom first, then the standards in list order by name (B, C, A). Names the text
// carries that match no course, like X, are appended.
TEST_F(tCourseStatesTest, VisibleCoursesTextKeepsUnknownItems)
{
  tCourseMode mode;
  EXPECT_EQ(mode.VisibleCoursesXML(), QStringLiteral("Custom=1;B=1;C=1;A=1"));
  mode.SetVisibleCoursesXML(QStringLiteral("Custom=0;X=1"));
  EXPECT_EQ(mode.CustomIsVisible(), tTriStateBoolean::tsbFalse);
  EXPECT_EQ(mode.VisibleCoursesXML(), QStringLiteral("Custom=0;B=1;C=1;A=1;X=1"));
  // This text replaces the earlier unknown items, so X is dropped while Y and the bare Z are kept;
  // the empty entry disappears. C stays 0 because its default visibility is dfvNever.
  mode.SetVisibleCoursesXML(QStringLiteral("Custom=1;A=0;C=1;Y=0;;Z"));
  EXPECT_EQ(mode.VisibleCoursesXML(), QStringLiteral("Custom=1;B=1;C=0;A=0;Y=0;Z")) << "C is never shown";

  tWarnCatcher warnings;
  // A text that does not start with Custom warns, and Custom ends up tsbFalse even though the
  // previous text set it to 1.
  mode.SetVisibleCoursesXML(QStringLiteral("B=0"));
  EXPECT_TRUE(warnings.Contains(QStringLiteral("expected customized as first element")));
  EXPECT_EQ(mode.CustomIsVisible(), tTriStateBoolean::tsbFalse);

  // After a reset, dfvLanguageMatch with "German" hides the standard course and shows Custom. It
  // becomes visible once UpdateAvailableCourses lists A in its second text.
  mode.VisibleCoursesReset();
  EXPECT_EQ(mode.GetItemByCourseType(ctStandard)->Visible(), tTriStateBoolean::tsbNotSet);
  fCourses->Standards[0].Visibility = tDefaultVisibility::dfvLanguageMatch;
  mode.VisibleCoursesUpdateNotSet(QStringLiteral("German"));
  EXPECT_EQ(mode.CustomIsVisible(), tTriStateBoolean::tsbTrue);
  EXPECT_EQ(mode.GetItemByCourseType(ctStandard)->Visible(), tTriStateBoolean::tsbFalse);
  mode.UpdateAvailableCourses(QStringLiteral("de:B;"), QStringLiteral("de:A,B;"));
  EXPECT_EQ(mode.GetItemByCourseType(ctStandard)->Visible(), tTriStateBoolean::tsbTrue);

  // The dfvNever course C is left out. The first entry pairs b.tut with Edition1's ordinal, and
  // the last carries -1 instead of a course type.
  tTextIntList entries;
  mode.VisibleCoursesPathList(entries);
  ASSERT_EQ(entries.size(), 3u) << "the never-shown course is not listed";
  EXPECT_EQ(entries[0], (std::pair<QString, int>(QStringLiteral("b.tut"), Ord(ctEdition1))));
  EXPECT_EQ(entries.back().second, -1);

  // With an empty registry, a new mode still lists one entry, which carries -1.
  fCourses->Standards.clear();
  tCourseMode bare;
  entries.clear();
  bare.VisibleCoursesList(entries);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].second, -1);
}

// Passing a registry course path (b.tut) switches the source to ceCourse and creates no
// user-assigned state.
TEST_F(tCourseStatesTest, TheUsersOwnCourseIsOneStateAndOneAssignment)
{
  tCourseMode mode;
  mode.SetExSetupSource(tExSetupSource::ceCustomized);
  mode.SetUserAssignedCourse(QStringLiteral("b.tut"));
  EXPECT_EQ(mode.ExSetupSource(), tExSetupSource::ceCourse);
  EXPECT_EQ(mode.CourseUserAssigned(), nullptr);

  // Repeated and changed paths keep a single user assignment and a single state holding the latest
  // path, so the mode has three standards plus one: 4.
  for (const char* path : {"/home/me/one.tut", "/home/me/one.tut", "/home/me/two.tut"})
    mode.SetUserAssignedCourse(QString::fromUtf8(path));
  EXPECT_EQ(gAssignments.Count(tAssignmentTypeID::User()), 1);
  ASSERT_NE(mode.CourseUserAssigned(), nullptr);
  EXPECT_EQ(mode.SelectedCourse(), mode.CourseUserAssigned());
  EXPECT_EQ(mode.CourseUserAssigned()->Path(), QStringLiteral("/home/me/two.tut"));
  EXPECT_EQ(mode.Count(), 4);

  // Making the state again keeps the existing assignment's course.
  auto again = tCourseState::CreateType(ctUserAssigned);
  EXPECT_EQ(again->Path(), QStringLiteral("/home/me/two.tut"));

  // An empty path removes the user course, restores ceCustomized, and selects Standard rather than
  // the first item.
  mode.SetUserAssignedCourse(QString());
  EXPECT_EQ(mode.ExSetupSource(), tExSetupSource::ceCustomized);
  EXPECT_EQ(mode.SelectedCourse(), mode.GetItemByCourseType(ctStandard));
}

}  // namespace
