// Copying lessons from one course into another, and the rules a course applies to its lessons.
#include "courses/kvCourseModelFixtures.h"

#include "support/kvReports.h"

using namespace kvCourseTest;

namespace {

using enum tExerciseID;

// Builds mixed-mode courses and prints their module layout as text for comparison.
class tCourseLessonsTest : public kvCourseTest::tCourseTest
{
protected:
  // A mixed course of modules titled aTitles[i], module i holding aCounts[i] lessons of aExercise
  // titled "<module title> <lesson number>".
  static std::unique_ptr<tCourse> Mixed(const std::vector<QString>& aTitles, const std::vector<int>& aCounts,
                                        tExerciseID aExercise = excIntvalId)
  {
    // The new course is set to mixed mode at lv70. Tests raise the source's version to see it
    // carried into the target.
    auto course = std::make_unique<tCourse>();
    course->Header().InitNewCourse("Ann");
    course->Header().fOrganizeType = tOrganizeType::ttOrganizeMixedMode;
    course->Header().fLessonVersion = tLessonVersion::lv70;
    // Modules and lessons go into the list under excNone, which Shape also reads.
    tCourseModuleList& list = course->GetModuleList(excNone);
    for (size_t m = 0; m < aTitles.size(); ++m) {
      // Module i is created with index i, matching its position.
      list.AddModule(std::make_unique<tCourseModule>(int(m), excNone, aTitles[m]));
      for (int l = 0; l < aCounts[m]; ++l) {
        auto lesson = tCourseLesson::CreateForExercise(aExercise);
        // Each lesson records its module index. Shape checks it against the lesson's actual
        // position.
        lesson->SetModuleIndex(int16_t(m));
        lesson->SetTitle(aTitles[m] + " " + QString::number(l + 1));
        list.AddLesson(std::move(lesson));
      }
    }
    course->SetActiveExerciseID(excNone);
    return course;
  }

  // "title: lesson, lesson | title: ..." of the mixed list.
  static QString Shape(const tCourse& aCourse)
  {
    // Also checks that every lesson's module and lesson indices match where it sits, so faulty
    // renumbering after an import fails here. Example: Mixed({"S1", "S2"}, {3, 2}) prints "S1: S1
    // 1, S1 2, S1 3 | S2: S2 1, S2 2".
    QStringList modules;
    const tCourseModuleList& list = aCourse.GetModuleList(excNone);
    for (int m = 0; m < list.Count(); ++m) {
      QStringList lessons;
      for (int l = 0; l < list.Items(m)->Count(); ++l) {
        const tCourseLesson* lesson = list.Items(m)->Items(l);
        EXPECT_EQ(lesson->ModuleIndex(), m);
        EXPECT_EQ(lesson->LessonIndex(), l);
        lessons << lesson->Title();
      }
      modules << list.Items(m)->Title() + ": " + lessons.join(", ");
    }
    return modules.join(" | ");
  }
};

TEST_F(tCourseLessonsTest, CheckedLessonsJoinTheTargetAndCheckedModulesComeAfterIt)
{
  auto source = Mixed({"S1", "S2"}, {3, 2});
  // The source is at lv71 and the target at lv70. The import raises the target to the source's
  // version.
  source->Header().fLessonVersion = tLessonVersion::lv71;
  // Starts with one entry per source module and every lesson unchecked. Exercise lists the source
  // does not use, such as excChordId, are empty.
  std::unique_ptr<tCourseLessonsChecked> checked = source->CreateLessonsChecked();
  ASSERT_EQ(checked->ModuleLists[excNone].size(), 2u);
  EXPECT_EQ(checked->ModuleLists[excNone][0].Lessons, std::vector<bool>(3, false));
  EXPECT_TRUE(checked->ModuleLists[excChordId].empty());
  // Lessons 1 and 3 of S1 are checked.
  checked->ModuleLists[excNone][0].Lessons[0] = true;
  checked->ModuleLists[excNone][0].Lessons[2] = true;

  // Module not checked, target -1: the two lessons join the last module.
  auto target = Mixed({"T1", "T2"}, {1, 1});
  // With the module unchecked and target -1, the checked lessons are appended to the last module,
  // T2.
  target->ImportLessonsFromCourse(*source, *checked, -1);
  EXPECT_EQ(Shape(*target), "T1: T1 1 | T2: T2 1, S1 1, S1 3");
  EXPECT_EQ(target->Header().fLessonVersion, tLessonVersion::lv71);

  // Module checked: a new module after the target module, with the source's title; a second
  // checked module follows it, an unchecked module's lessons go to the target module.
  checked->ModuleLists[excNone][0].Checked = true;
  checked->ModuleLists[excNone][1].Checked = true;
  checked->ModuleLists[excNone][1].Lessons[1] = true;
  auto second = Mixed({"T1", "T2"}, {1, 1});
  // Target 0: the checked S1 becomes a new module right after T1, holding only its checked
  // lessons. The checked S2 follows with its one checked lesson, and T2 moves to the end.
  second->ImportLessonsFromCourse(*source, *checked, 0);
  EXPECT_EQ(Shape(*second), "T1: T1 1 | S1: S1 1, S1 3 | S2: S2 2 | T2: T2 1");
  // The copies are copies.
  EXPECT_NE(second->GetModuleList(excNone).Items(1)->Items(0), source->GetModuleList(excNone).Items(0)->Items(0));
  // The import leaves the source course unchanged.
  EXPECT_EQ(Shape(*source), "S1: S1 1, S1 2, S1 3 | S2: S2 1, S2 2");

  // Once S2 is unchecked, its checked lesson "S2 2" goes into the target module T1. S1 still
  // becomes a new module after T1.
  checked->ModuleLists[excNone][1].Checked = false;
  auto third = Mixed({"T1", "T2"}, {1, 1});
  third->ImportLessonsFromCourse(*source, *checked, 0);
  EXPECT_EQ(Shape(*third), "T1: T1 1, S2 2 | S1: S1 1, S1 3 | T2: T2 1");
}

TEST_F(tCourseLessonsTest, AnEmptyTargetGetsAModuleForLooseLessonsOnlyWhenItIsUsed)
{
  auto source = Mixed({"S1", "S2"}, {2, 1});
  std::unique_ptr<tCourseLessonsChecked> checked = source->CreateLessonsChecked();
  checked->ModuleLists[excNone][0].Checked = true;
  checked->ModuleLists[excNone][0].Lessons = {true, true};

  // A course with no modules at all.
  auto empty = Mixed({}, {});
  // When only checked modules are imported, no extra module is made: the empty course gets just
  // S1.
  empty->ImportLessonsFromCourse(*source, *checked, -1);
  EXPECT_EQ(Shape(*empty), "S1: S1 1, S1 2");

  // A checked lesson from an unchecked module needs somewhere to go. An untitled module is created
  // first for it, before S1.
  checked->ModuleLists[excNone][1].Lessons = {true};
  auto loose = Mixed({}, {});
  loose->ImportLessonsFromCourse(*source, *checked, -1);
  EXPECT_EQ(Shape(*loose), ": S2 1 | S1: S1 1, S1 2");
}

TEST_F(tCourseLessonsTest, ACourseByExerciseRefusesBeforeAnythingChanges)
{
  auto source = Mixed({"S1"}, {1});
  source->Header().fLessonVersion = tLessonVersion::lv72;
  std::unique_ptr<tCourseLessonsChecked> checked = source->CreateLessonsChecked();
  checked->ModuleLists[excNone][0].Lessons = {true};

  // Collects reports raised while it exists.
  tReports reports;
  tCourse byExercise;
  byExercise.Header().InitNewCourse("Ann");
  byExercise.Header().fOrganizeType = tOrganizeType::ttOrganizeByExercise;
  byExercise.Header().fLessonVersion = tLessonVersion::lv70;
  // A by-exercise course throws before any change. It stays empty, keeps lv70 rather than the
  // source's lv72, and raises exactly one report.
  EXPECT_THROW(byExercise.ImportLessonsFromCourse(*source, *checked, -1), eAssertionFailed);
  EXPECT_TRUE(byExercise.IsEmpty());
  EXPECT_EQ(byExercise.Header().fLessonVersion, tLessonVersion::lv70);
  EXPECT_EQ(reports.Take().filter("Import only supported for mixed mode courses").size(), 1);

  // A target module the course does not have changes nothing either.
  auto target = Mixed({"T1"}, {1});
  // Module index 1 does not exist in a one-module course. The throw leaves both the layout and the
  // lv70 version unchanged.
  EXPECT_THROW(target->ImportLessonsFromCourse(*source, *checked, 1), std::out_of_range);
  EXPECT_EQ(Shape(*target), "T1: T1 1");
  EXPECT_EQ(target->Header().fLessonVersion, tLessonVersion::lv70);
}

TEST_F(tCourseLessonsTest, CustomChordsComeAlongUnderFreeIDs)
{
  // The source's lesson uses its custom chord 1000; the target's 1000 is another chord.
  auto source = Mixed({"S1"}, {2}, excChordId);
  // The source gets its own copy of the program's tone library plus a custom chord 1000.
  // SetLessonsToneDefinitions points its lessons at that copy.
  source->SetOwnToneLibrary(std::make_unique<tToneLibrary>());
  source->OwnToneLibrary()->Assign(*gToneLibrary);
  AddCustomChord(*source->OwnToneLibrary(), 1000, "Cluster");
  source->SetLessonsToneDefinitions();
  tChordExSetup* used = source->GetModuleList(excNone).Items(0)->Items(0)->ExSetup()->AsChord();
  // Only the first source lesson selects chord 1000.
  used->SetCheckedID(1000, true);
  std::unique_ptr<tCourseLessonsChecked> checked = source->CreateLessonsChecked();
  checked->ModuleLists[excNone][0].Lessons = {true, true};

  auto target = Mixed({"T1"}, {1}, excChordId);
  target->SetOwnToneLibrary(std::make_unique<tToneLibrary>());
  target->OwnToneLibrary()->Assign(*gToneLibrary);
  // The target's own 1000 is a different chord, so the imported one cannot keep that id.
  AddCustomChord(*target->OwnToneLibrary(), 1000, "Other");
  target->SetLessonsToneDefinitions();
  // With target -1, both copies are appended to T1 at positions 1 and 2.
  target->ImportLessonsFromCourse(*source, *checked, -1);

  tChordDefinitionList* chords = target->OwnToneLibrary()->Chords();
  // The target's existing chord 1000 is not overwritten.
  EXPECT_EQ(chords->GetDefinedByIDStatic(1000).Name, "Other");
  const tCourseModule* module = target->GetModuleList(excNone).Items(0);
  tChordExSetup* copy = module->Items(1)->ExSetup()->AsChord();
  EXPECT_EQ(copy->GetToneDefinitionList(), chords);
  // The copy no longer selects 1000. Instead it selects some non-predefined id, and that id must
  // be the moved "Cluster".
  EXPECT_FALSE(copy->GetCheckedID(1000));
  int moved = -1;
  for (int id : copy->CheckedIDlist().Values())
    if (!chords->IsPredefined(id))
      moved = id;
  ASSERT_NE(moved, -1);
  EXPECT_EQ(chords->GetDefinedByIDStatic(moved).Name, "Cluster");
  // The other copy uses no custom chord, and neither copy points into the source any more.
  EXPECT_EQ(module->Items(2)->ExSetup()->AsChord()->GetToneDefinitionList(), chords);
  EXPECT_EQ(used->GetToneDefinitionList(), source->OwnToneLibrary()->Chords());

  // A target without a library of its own gets a copy of the program's, and all its lessons
  // use it.
  auto plain = Mixed({"P1"}, {1}, excChordId);
  // A target without its own library receives one. There 1000 is free, so "Cluster" keeps its id.
  plain->ImportLessonsFromCourse(*source, *checked, -1);
  ASSERT_NE(plain->OwnToneLibrary(), nullptr);
  tChordDefinitionList* own = plain->OwnToneLibrary()->Chords();
  EXPECT_EQ(own->GetDefinedByIDStatic(1000).Name, "Cluster");
  // All three lessons, the original and both copies, use the new list. The copy at position 1
  // still selects 1000.
  for (int l = 0; l < 3; ++l)
    EXPECT_EQ(plain->GetModuleList(excNone).Items(0)->Items(l)->ExSetup()->AsChord()->GetToneDefinitionList(), own);
  EXPECT_TRUE(plain->GetModuleList(excNone).Items(0)->Items(1)->ExSetup()->AsChord()->GetCheckedID(1000));
  // The program's global library gains no custom chords from the import.
  EXPECT_EQ(gToneLibrary->Chords()->CustomCount(), 0);
}

TEST_F(tCourseLessonsTest, CopiesWithoutCustomChordsLetGoOfTheSourceLibrary)
{
  auto source = Mixed({"S1"}, {1}, excChordId);
  source->SetOwnToneLibrary(std::make_unique<tToneLibrary>());
  source->OwnToneLibrary()->Assign(*gToneLibrary);
  // The source lesson points at the source's own chord list, though that list holds no custom
  // chords.
  source->SetLessonsToneDefinitions();
  ASSERT_EQ(source->GetModuleList(excNone).Items(0)->Items(0)->ExSetup()->AsChord()->GetToneDefinitionList(),
            source->OwnToneLibrary()->Chords());
  std::unique_ptr<tCourseLessonsChecked> checked = source->CreateLessonsChecked();
  checked->ModuleLists[excNone][0].Lessons = {true};

  // The target has one empty module and no library of its own.
  auto target = Mixed({"T1"}, {0}, excChordId);
  target->ImportLessonsFromCourse(*source, *checked, -1);
  // Destroying the source proves the copy no longer depends on its library. The copy falls back to
  // the program's global chord list, and its selection still verifies.
  source.reset();
  tChordExSetup* copy = target->GetModuleList(excNone).Items(0)->Items(0)->ExSetup()->AsChord();
  EXPECT_FALSE(copy->HasOwnToneDefinitionList());
  EXPECT_EQ(copy->GetToneDefinitionList(), gToneLibrary->Chords());
  EXPECT_TRUE(copy->VerifySelectedChords());
}

TEST_F(tCourseLessonsTest, ScoresOfTheCopiesComeIntoTheCourse)
{
  auto source = Mixed({"S1"}, {2}, excMelodyDict);
  source->SetScoreLibrary(std::make_unique<tStreamScoreLib>());
  // Two scores with distinct unique ids. Lesson 0 references "Used" and lesson 1 references
  // "Other".
  tLibScore* used = source->ScoreLibrary()->AddCopyOfScore(MakeScore("Used", 0x1111, 45000.0).get());
  tLibScore* other = source->ScoreLibrary()->AddCopyOfScore(MakeScore("Other", 0x2222, 45001.0).get());
  for (int l = 0; l < 2; ++l) {
    tExSetupBase& setup = *source->GetModuleList(excNone).Items(0)->Items(l)->ExSetup();
    setup.AsScoreLib()->SetMelodySource(tMelodySource::msScoreLibrary);
    AddReference(setup, l == 0 ? used : other);
  }
  std::unique_ptr<tCourseLessonsChecked> checked = source->CreateLessonsChecked();
  // Only lesson 0 is checked, so only "Used" should reach the target.
  checked->ModuleLists[excNone][0].Lessons = {true, false};

  auto target = Mixed({"T1"}, {0}, excMelodyDict);
  target->ImportLessonsFromCourse(*source, *checked, -1);
  ASSERT_NE(target->ScoreLibrary(), nullptr);
  // The target gets one score: a separate object with the same UniqueId. The imported lesson's
  // reference points at this copy, not at the source's score.
  ASSERT_EQ(target->ScoreLibrary()->ScoreList().Count(), 1);
  tLibScore* copy = target->ScoreLibrary()->ScoreList()[0];
  EXPECT_NE(copy, used);
  EXPECT_EQ(copy->UniqueId(), used->UniqueId());
  const tLessonScoreRefList& refs =
      target->GetModuleList(excNone).Items(0)->Items(0)->ExSetup()->AsScoreLib()->ScoreReferenceList();
  ASSERT_EQ(refs.Count(), 1);
  EXPECT_EQ(refs.Items(0)->Score(), copy);

  // Copying again finds the score the course already holds; ids the source lacks are passed
  // over; the output list does not own what it lists.
  tScoreList out;
  // 0x7777 is missing from the source and is passed over. The id already in the target yields the
  // existing copy, and nothing new is added.
  target->CopyScores({used->UniqueId(), 0x7777}, *source->ScoreLibrary(), out);
  ASSERT_EQ(out.Count(), 1);
  EXPECT_EQ(out[0], copy);
  EXPECT_FALSE(out.OwnsObjects());
  EXPECT_EQ(target->ScoreLibrary()->ScoreList().Count(), 1);
}

// ---- Lesson rules ---------------------------------------------------------------------------

TEST_F(tCourseLessonsTest, MelodyExercisesFixTheirAnswerInstruments)
{
  using enum tControlledSetting;
  auto course = Mixed({"M"}, {2}, excMelodyDict);
  tCourseLesson& lesson = *course->GetModuleList(excNone).Items(0)->Items(0);
  const std::vector<tControlledSetting> instruments{lsPiano, lsGuitar, lsSolfege, lsMidiIn};

  // Melody reading forces the wave answer on and every instrument answer off. It also disables and
  // unchecks voice soloing.
  course->SetLessonExerciseID(lesson, excMelodyRead);
  ASSERT_EQ(lesson.GetExerciseID(), excMelodyRead);
  tExPermissions* permissions = &lesson.ExSetup()->Permissions();
  EXPECT_TRUE(permissions->GetForcedOn(lsWave));
  for (tControlledSetting s : instruments)
    EXPECT_TRUE(permissions->GetForcedOff(s)) << int(Ord(s));
  EXPECT_FALSE(permissions->GetEnabled(lsVoiceSoloing));
  EXPECT_FALSE(permissions->GetChecked(lsVoiceSoloing));

  // Switching back to dictation lifts the forcing. Each instrument is then enabled exactly when it
  // is available and in none of the forced default sets.
  course->SetLessonExerciseID(lesson, excMelodyDict);
  permissions = &lesson.ExSetup()->Permissions();
  for (tControlledSetting s : instruments)
    EXPECT_EQ(permissions->GetEnabled(s), permissions->GetAvailable(s) &&
                                              !permissions->ForcedOnDefaultSet().Contains(s) &&
                                              !permissions->ForcedOffDefaultSet().Contains(s) &&
                                              !permissions->ForcedOnOrOffDefaultSet().Contains(s))
        << int(Ord(s));
  EXPECT_TRUE(permissions->GetEnabled(lsPiano));

  // Interval singing: automatic answers forced off, evaluated by tone count.
  course->SetLessonExerciseID(lesson, excIntvalSing);
  permissions = &lesson.ExSetup()->Permissions();
  // Checked only where this exercise offers automatic answers at all.
  if (permissions->GetAvailable(lsAutoAnswer)) {
    EXPECT_TRUE(permissions->GetForcedOff(lsAutoAnswer));
    EXPECT_EQ(permissions->AutoEvaluateType(), tAutoAnswerFileV6::aaToneCount);
  }

  // An instruction lesson is left as it is.
  tCourseLesson& instruction = *course->GetModuleList(excNone).Items(0)->Items(1);
  // A lesson flagged as an instruction lesson keeps its permissions when its exercise changes.
  instruction.SetOption(tLessonOption::loInstructionLesson, true);
  instruction.ExSetup()->Permissions().SetEnabled(lsPiano, true);
  instruction.ExSetup()->Permissions().SetChecked(lsPiano, true);
  course->SetLessonExerciseID(instruction, excMelodyRead);
  EXPECT_TRUE(instruction.ExSetup()->Permissions().GetEnabled(lsPiano));
}

TEST_F(tCourseLessonsTest, ChordLessonsUseTheCourseDefinitions)
{
  auto course = Mixed({"M"}, {1}, excIntvalId);
  course->SetOwnToneLibrary(std::make_unique<tToneLibrary>());
  course->OwnToneLibrary()->Assign(*gToneLibrary);
  AddCustomChord(*course->OwnToneLibrary(), 1000, "Cluster");
  tCourseLesson& lesson = *course->GetModuleList(excNone).Items(0)->Items(0);

  // Switching to a chord exercise points the lesson at the course's own chord list.
  course->SetLessonExerciseID(lesson, excChordId);
  tChordExSetup* chord = lesson.ExSetup()->AsChord();
  EXPECT_EQ(chord->GetToneDefinitionList(), course->OwnToneLibrary()->Chords());
  chord->SetCheckedID(1000, true);
  // Setting the same exercise again keeps the selection of 1000, because the course's list defines
  // it.
  course->SetLessonExerciseID(lesson, excChordId);
  EXPECT_TRUE(lesson.ExSetup()->AsChord()->GetCheckedID(1000));

  // In a course without that chord the selection loses it.
  auto plain = Mixed({"M"}, {1}, excChordId);
  tCourseLesson& other = *plain->GetModuleList(excNone).Items(0)->Items(0);
  other.ExSetup()->AsChord()->SetCheckedID(1000, true);
  plain->SetLessonExerciseID(other, excChordId);
  EXPECT_FALSE(other.ExSetup()->AsChord()->GetCheckedID(1000));
  EXPECT_EQ(other.ExSetup()->AsChord()->GetToneDefinitionList(), gToneLibrary->Chords());

  // Exercises without tone definitions are left alone.
  course->SetLessonExerciseID(lesson, excRhythmImit);
  EXPECT_EQ(lesson.GetExerciseID(), excRhythmImit);
}

}  // namespace
