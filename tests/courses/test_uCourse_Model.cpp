/*
 * Checks the in-memory course model: lessons built for an exercise with their default levels and
 * setup, copying and equality, lesson and module titles, HTML descriptions, the indexes that
 * modules and module lists keep in step with positions, the course header's defaults and unique
 * ID, the active module list chosen by the organisation type, and the gathering of score and tone
 * IDs a course uses. Lessons come from tCourseLesson::CreateForExercise, and excNone gives a
 * lesson whose setup is null. Warnings are observed through tWarnCatcher, and failed assertions
 * arrive as eAssertionFailed exceptions.
 */
#include "courses/kvCourseModelFixtures.h"

#include "foundation/uOSDialogs.h"
#include "support/kvWarnCatcher.h"

using namespace kvCourseTest;

namespace {

// Uses tCourseTest unchanged, so each test here starts from that fixture's setup.
class tCourseModelTest : public tCourseTest
{};

}  // namespace

// The lesson's question count and the setup's question count both start at 10, so either can be
// read for it.
TEST_F(tCourseModelTest, NewLessonHasTheDefaultsInLessonAndSetup)
{
  auto lesson = tCourseLesson::CreateForExercise(tExerciseID::excIntvalId);
  ASSERT_NE(lesson->ExSetup(), nullptr);
  EXPECT_EQ(lesson->GetExerciseID(), tExerciseID::excIntvalId);
  EXPECT_EQ(lesson->QuestionsInLesson(), 10);
  EXPECT_EQ(lesson->ExSetup()->QuestionCount(), 10);
  EXPECT_EQ(lesson->ReservedLevel(), 20);
  EXPECT_EQ(lesson->ResultCorrectLevel(), 90);
  EXPECT_EQ(lesson->ResultFailLevel(), 70);
  EXPECT_EQ(lesson->FallbackLesson(), -1);
  EXPECT_EQ(lesson->Options(), 0);

  // excNone makes an instruction lesson with no exercise setup at all, so any code that reads
  // ExSetup has to allow for null.
  auto instruction = tCourseLesson::CreateForExercise(tExerciseID::excNone);
  EXPECT_EQ(instruction->ExSetup(), nullptr);
  EXPECT_EQ(instruction->GetExerciseID(), tExerciseID::excNone);

  // The question count follows into the setup; bit 16 is no option.
  lesson->SetQuestionsInLesson(25);
  EXPECT_EQ(lesson->ExSetup()->QuestionCount(), 25);
  lesson->SetOption(16, true);
  EXPECT_EQ(lesson->Options(), 0);
  EXPECT_FALSE(lesson->HasOption(16));
  // loHideExamples maps to bit 5, so the mask reads 1 << 5 = 32 with no other bit set.
  lesson->SetOption(tLessonOption::loHideExamples, true);
  EXPECT_EQ(lesson->Options(), 1 << 5);
}

// Switching from rhythm reading to melody imitation replaces the setup object but carries the
// score references, the melody source and the question count over.
TEST_F(tCourseModelTest, ChangingTheExerciseKeepsWhatCarriesOver)
{
  auto score = MakeScore("Tune", 0x1234, 46000.5);
  auto lesson = tCourseLesson::CreateForExercise(tExerciseID::excRhythmRead);
  lesson->ExSetup()->AsScoreLib()->SetMelodySource(tMelodySource::msScoreLibrary);
  AddReference(*lesson->ExSetup(), score.get());
  // The score's UniqueId is captured before the exercise changes, so the reference on the new
  // setup can be compared with it.
  const int64_t scoreID = score->UniqueId();

  lesson->SetExerciseID(tExerciseID::excMelodyImit);
  ASSERT_NE(lesson->ExSetup(), nullptr);
  EXPECT_EQ(lesson->GetExerciseID(), tExerciseID::excMelodyImit);
  const tScoreLibExSetup* melody = lesson->ExSetup()->AsScoreLib();
  ASSERT_EQ(melody->ScoreReferenceList().Count(), 1);
  EXPECT_EQ(melody->ScoreReferenceList()[0]->ScoreID(), scoreID);
  EXPECT_EQ(melody->MelodySource(), tMelodySource::msScoreLibrary);
  // After the change, the new setup still agrees with the lesson on the question count.
  EXPECT_EQ(lesson->ExSetup()->QuestionCount(), lesson->QuestionsInLesson());

  // Same class: the settings are copied; excNone: no setup left.
  auto chord = tCourseLesson::CreateForExercise(tExerciseID::excChordId);
  // Chord 7, checked on the old setup, is the marker that shows whether settings survive setting
  // the same exercise again.
  chord->ExSetup()->AsChord()->SetCheckedID(7, true);
  chord->SetExerciseID(tExerciseID::excChordId);
  EXPECT_TRUE(chord->ExSetup()->AsChord()->GetCheckedID(7));
  chord->SetExerciseID(tExerciseID::excNone);
  EXPECT_EQ(chord->ExSetup(), nullptr);
  EXPECT_EQ(chord->GetExerciseID(), tExerciseID::excNone);
}

// IsEqual ignores the lesson index: the original has index 4 and the copy has -1, yet the two
// compare equal, and the chord selection is copied too.
TEST_F(tCourseModelTest, CopiesAreEqualWithoutTheLessonIndex)
{
  auto lesson = tCourseLesson::CreateForExercise(tExerciseID::excChordId);
  lesson->SetTitle("Triads");
  lesson->SetDescription("Listen\nand name");
  lesson->SetResultCorrectLevel(85);
  lesson->SetFallbackLesson(2);
  lesson->SetExtraData({1, 2, 3, 4, 5, 6, 7, 8});
  lesson->SetLessonIndex(4);
  lesson->ExSetup()->AsChord()->SetCheckedID(9, true);
  auto copy = tCourseLesson::Create(lesson.get());
  EXPECT_TRUE(copy->IsEqual(*lesson));
  EXPECT_EQ(copy->LessonIndex(), -1);
  EXPECT_TRUE(copy->ExSetup()->AsChord()->GetCheckedID(9));
  // A single level that differs, 21 here, is enough to break equality.
  copy->SetReservedLevel(21);
  EXPECT_FALSE(copy->IsEqual(*lesson));

  tWarnCatcher warnings;
  // Copying from null does not throw; it warns and returns a lesson without a setup.
  auto empty = tCourseLesson::Create(nullptr);
  EXPECT_EQ(empty->ExSetup(), nullptr);
  EXPECT_TRUE(warnings.Contains("aLessonToCopy not assigned"));
}

TEST_F(tCourseModelTest, TitlesOfLessonsAndModules)
{
  // With an empty title, a chord module falls back to "Module " plus index + 1, here 2 + 1 = 3,
  // even with a lesson in it.
  tCourseModule chordModule(2, tExerciseID::excChordId, QString());
  chordModule.AddLesson(tCourseLesson::CreateForExercise(tExerciseID::excChordId));
  EXPECT_EQ(chordModule.GetTitle(), "Module 3");

  tCourseModule intervalModule(0, tExerciseID::excIntvalId, QString());
  EXPECT_EQ(intervalModule.GetTitle(), "Module 1");  // no lesson: no automatic title
  // For an interval module, the first lesson's automatic main title replaces the numbered title
  // once that lesson is added.
  auto lesson = tCourseLesson::CreateForExercise(tExerciseID::excIntvalId);
  const QString autoTitle = lesson->ExSetup()->AsChord()->GetAutoTitleMain();
  ASSERT_FALSE(autoTitle.isEmpty());
  intervalModule.AddLesson(std::move(lesson));
  EXPECT_EQ(intervalModule.GetTitle(), autoTitle);
  // An own title wins over both the numbered and the automatic title.
  intervalModule.SetTitle("Own");
  EXPECT_EQ(intervalModule.GetTitle(), "Own");

  // An instruction lesson's automatic title counts lessons; numbered titles are 1-based.
  tCourseModule mixed(1, tExerciseID::excNone, "Intro");
  mixed.AddLesson(tCourseLesson::CreateForExercise(tExerciseID::excNone));
  mixed.AddLesson(tCourseLesson::CreateForExercise(tExerciseID::excNone));
  EXPECT_EQ(mixed[1]->GetTitle(), "Lesson 2");
  mixed[0]->SetTitle("Welcome");
  QStringList titles;
  // GetLessonTitles prefixes each title with the module index + 1 and the lesson index + 1, so
  // module 1 gives "2.1" and "2.2".
  mixed.GetLessonTitles(titles);
  EXPECT_EQ(titles, QStringList({"2.1 Welcome", "2.2 Lesson 2"}));
}

TEST_F(tCourseModelTest, DescriptionAsHtml)
{
  auto lesson = tCourseLesson::CreateForExercise(tExerciseID::excIntvalId);
  ASSERT_TRUE(lesson->ExSetup()->SupportsAutoDescription());
  const QString automatic = lesson->ExSetup()->GetAutoDescription();
  // Without an own description, the HTML is the setup's automatic description.
  EXPECT_EQ(lesson->GetDescriptionHTML(), automatic);
  lesson->SetDescription("Line one\nline two");
  // An own description has each newline turned into <br>.
  EXPECT_EQ(lesson->GetDescriptionHTML(), "Line one<br>line two");
  lesson->SetOption(tLessonOption::loAppendAutoDescription, true);
  // With loAppendAutoDescription, the automatic text follows the own text after two <br>.
  EXPECT_EQ(lesson->GetDescriptionHTML(), "Line one<br>line two<br><br>" + automatic);
  // An instruction lesson has no setup and so no automatic text, which gives an empty string.
  EXPECT_EQ(tCourseLesson::CreateForExercise(tExerciseID::excNone)->GetDescriptionHTML(), "");
}

// Removing, extracting, inserting and moving lessons renumber every remaining lesson's LessonIndex
// to its new position.
TEST_F(tCourseModelTest, IndexesFollowPositions)
{
  tCourseModule module(0, tExerciseID::excNone, "M");
  for (int i = 0; i < 3; ++i)
    module.AddLesson(tCourseLesson::CreateForExercise(tExerciseID::excNone));
  // The pointers to the first and third lessons are held across the operations, so their indexes
  // can be checked after each step.
  tCourseLesson* first = module[0];
  tCourseLesson* third = module[2];
  EXPECT_EQ(module.RemoveLesson(module[1]), 1);
  ASSERT_EQ(module.Count(), 2);
  EXPECT_EQ(first->LessonIndex(), 0);
  EXPECT_EQ(third->LessonIndex(), 1);

  // ExtractLesson hands ownership back to the caller, and the lesson left behind moves down to
  // index 0.
  std::unique_ptr<tCourseLesson> extracted = module.ExtractLesson(first);
  ASSERT_NE(extracted, nullptr);
  EXPECT_EQ(third->LessonIndex(), 0);
  module.InsertLesson(1, std::move(extracted));
  EXPECT_EQ(module[1], first);
  EXPECT_EQ(first->LessonIndex(), 1);
  // MoveLesson(1, 0) brings the lesson at 1 to the front and pushes the other one to 1.
  module.MoveLesson(1, 0);
  EXPECT_EQ(module[0], first);
  EXPECT_EQ(third->LessonIndex(), 1);

  // Index access outside the list raises.
  EXPECT_THROW(module.Items(2), std::out_of_range);

  // The list forces its own exercise onto each module it takes, and it sets ModuleIndex from the
  // position, ignoring the 7 passed to the constructor.
  tCourseModuleList list(tExerciseID::excNone);
  list.AddModule(std::make_unique<tCourseModule>(7, tExerciseID::excChordId, "A"));
  list.AddModule(std::make_unique<tCourseModule>(7, tExerciseID::excChordId, "B"));
  EXPECT_EQ(list[1]->ModuleIndex(), 1);
  EXPECT_EQ(list[1]->ExerciseID(), tExerciseID::excNone);
  auto lesson = tCourseLesson::CreateForExercise(tExerciseID::excChordId);
  lesson->SetModuleIndex(1);
  // AddLesson places the lesson into the module named by its ModuleIndex, here 1, which is "B".
  list.AddLesson(std::move(lesson));
  // Inserting at 0 shifts "B" to position 2 and also renumbers the ModuleIndex of the lessons
  // inside it.
  list.InsertModule(0, std::make_unique<tCourseModule>(0, tExerciseID::excNone, "Z"));
  EXPECT_EQ(list[2]->Title(), "B");
  EXPECT_EQ(list[2]->Items(0)->ModuleIndex(), 2);
  EXPECT_TRUE(tCourseModuleList(tExerciseID::excNone).IsEmpty());
  EXPECT_FALSE(list.IsEmpty());
}

TEST_F(tCourseModelTest, LessonsGoWhereTheirModuleIndexSays)
{
  tCourseModuleList list(tExerciseID::excChordId);
  list.AddModule(std::make_unique<tCourseModule>(0, tExerciseID::excChordId, "One"));

  // Module index 3 lies beyond the single module, so AddLesson raises instead of adding the
  // lesson.
  auto outside = tCourseLesson::CreateForExercise(tExerciseID::excChordId);
  outside->SetModuleIndex(3);
  try {
    list.AddLesson(std::move(outside));
    FAIL() << "no error";
  } catch (const eAssertionFailed& e) {
    EXPECT_TRUE(QString(e.what()).startsWith("Error adding lesson in tFileCourse.AddLesson: ModuleID=3 Out of range"))
        << e.what();
  }

  // A lesson of a different exercise is still added, and a warning names both exercises.
  tWarnCatcher warnings;
  auto other = tCourseLesson::CreateForExercise(tExerciseID::excIntvalId);
  other->SetModuleIndex(0);
  list.AddLesson(std::move(other));
  EXPECT_EQ(list[0]->Count(), 1);
  EXPECT_TRUE(warnings.Contains("tFileCourse.AddLesson: ExerciseID Module:excChordId <> CourseLesson:excIntvalId"));
  // Setting the module's exercise ID while it holds a lesson of another exercise raises.
  EXPECT_THROW(list[0]->SetExerciseID(tExerciseID::excChordId), eAssertionFailed);
}

TEST_F(tCourseModelTest, HeaderDefaultsAndUniqueIds)
{
  // A fresh header has options 255, a creation date of -1 and the title "Untitled".
  tCourseHeader header;
  EXPECT_EQ(header.fOptions, 255);
  EXPECT_EQ(header.fCreationDate, -1.0);
  EXPECT_EQ(header.fOrganizeType, tOrganizeType::ttOrganizeNotSet);
  EXPECT_EQ(header.GetTitle(), "Untitled");
  // Without an own title, GetTitle uses the file name with the folder and extension removed.
  header.fFilePath = "/x/My Course.tut";
  EXPECT_EQ(header.GetTitle(), "My Course");
  // InitNewCourse switches to mixed mode and records the author; bit 0 of the options is set,
  // while bit 16 is not.
  header.InitNewCourse("Ann");
  EXPECT_EQ(header.fOrganizeType, tOrganizeType::ttOrganizeMixedMode);
  EXPECT_EQ(header.fAuthor, "Ann");
  EXPECT_FALSE(header.HasOption(16));
  EXPECT_TRUE(header.HasOption(0));

  // 2025-01-01 12:00: 39 448 944 000 tenths of a second, of which the low 32 bits count.
  header.fCreationDate = 45658.5;
  header.fIDPart = 0xABCD;
  // 39 448 944 000 - 9 * 4 294 967 296 = 794 238 336 becomes the high half of the ID, and fIDPart
  // 0xABCD becomes the low half.
  EXPECT_EQ(header.GetUniqueCourseID(), (uint64_t(794238336) << 32) | 0xABCD);

  // Half-way between two tenths: the new form rounds up, the old one to even.
  header.fCreationDate = 2.5 / 864000.0 + 45000.0;
  // This guard ensures the floating-point product lands exactly on .5; without it, the comparison
  // below would not test the tie at all.
  const double product = header.fCreationDate * 864000.0;
  ASSERT_EQ(product - std::floor(product), 0.5) << "the date must lie exactly half-way";
  const uint64_t newForm = header.GetUniqueCourseID();
  const uint64_t oldForm = header.GetUniqueCourseIDOld();
  EXPECT_NE(newForm, oldForm);
  // 45000 * 864000 + 2.5 = 38 880 000 002.5 rounds up to ...003 but to even as ...002, so the high
  // halves differ by exactly 1.
  EXPECT_EQ((newForm >> 32) - (oldForm >> 32), 1u);
  // IsCourseID accepts either form for the same header, but not an ID whose low half differs.
  EXPECT_TRUE(header.IsCourseID(newForm));
  EXPECT_TRUE(header.IsCourseID(oldForm));
  EXPECT_FALSE(header.IsCourseID(newForm + 1));

  // Two known IDs are recognised as standard courses, while 0 and 42 are not.
  EXPECT_EQ(tCourseHeader::GetStdCourseIndexIdFromCourseID(0), tStdCourseIndexId::citNotStdCourse);
  EXPECT_EQ(tCourseHeader::GetStdCourseIndexIdFromCourseID(5434277473349419886ull), tStdCourseIndexId::citStdCourse);
  EXPECT_EQ(tCourseHeader::GetStdCourseIndexIdFromCourseID(10191871790522866880ull), tStdCourseIndexId::citStdCourse);
  EXPECT_EQ(tCourseHeader::GetStdCourseIndexIdFromCourseID(42), tStdCourseIndexId::citNotStdCourse);
}

TEST_F(tCourseModelTest, ActiveListFollowsTheOrganisation)
{
  tFileCourse course;
  // Before InitNewCourse the organisation is not set, and asking for the active list raises.
  EXPECT_THROW(course.GetActiveModuleList(), eAssertionFailed);
  course.Header().InitNewCourse("A");
  // In mixed mode the active exercise stays excNone whatever is requested, and the active list is
  // the excNone one.
  course.SetActiveExerciseID(tExerciseID::excChordId);
  EXPECT_EQ(course.ActiveExerciseID(), tExerciseID::excNone);
  EXPECT_EQ(course.GetActiveModuleList(), &course.GetModuleList(tExerciseID::excNone));

  // Organised by exercise, the active list needs an active exercise other than excNone: without
  // one it raises, and setting excNone is refused.
  course.Header().fOrganizeType = tOrganizeType::ttOrganizeByExercise;
  EXPECT_THROW(course.GetActiveModuleList(), eAssertionFailed);
  EXPECT_THROW(course.SetActiveExerciseID(tExerciseID::excNone), eAssertionFailed);
  course.SetActiveExerciseID(tExerciseID::excScaleId);
  EXPECT_EQ(course.GetActiveModuleList(), &course.GetModuleList(tExerciseID::excScaleId));

  // By exercise a lesson goes into its exercise's list.
  course.GetModuleList(tExerciseID::excScaleId).AddModule(std::make_unique<tCourseModule>(0, tExerciseID::excNone, ""));
  auto lesson = tCourseLesson::CreateForExercise(tExerciseID::excScaleId);
  lesson->SetModuleIndex(0);
  EXPECT_TRUE(course.IsEmpty());
  // The course routes the lesson by its exercise, and the module takes its list's exercise,
  // excScaleId, although it was built with excNone.
  course.AddLesson(std::move(lesson));
  EXPECT_FALSE(course.IsEmpty());
  EXPECT_EQ(course.GetModuleList(tExerciseID::excScaleId)[0]->ExerciseID(), tExerciseID::excScaleId);
  EXPECT_EQ(course.GetModuleList(tExerciseID::excScaleId)[0]->Count(), 1);
}

TEST_F(tCourseModelTest, ScoreAndToneIdsInUse)
{
  auto a = MakeScore("A", 1, 46000.1);
  auto b = MakeScore("B", 2, 46000.2);
  tFileCourse course;
  course.Header().InitNewCourse("T");
  course.GetModuleList(tExerciseID::excNone).AddModule(std::make_unique<tCourseModule>(0, tExerciseID::excNone, ""));
  // Three lessons reference b, a and b, so the result shows first-use order with the duplicate
  // dropped.
  for (tLibScore* refs : {b.get(), a.get(), b.get()}) {
    auto lesson = tCourseLesson::CreateForExercise(tExerciseID::excMelodyDict);
    lesson->ExSetup()->AsScoreLib()->SetMelodySource(tMelodySource::msScoreLibrary);
    AddReference(*lesson->ExSetup(), refs);
    lesson->SetModuleIndex(0);
    course.AddLesson(std::move(lesson));
  }
  // The 99 already in the vector is gone afterwards, so the call replaces the contents rather than
  // appending to them.
  std::vector<int64_t> ids{99};
  course.GetScoreIDsInUse(ids);
  EXPECT_EQ(ids, std::vector<int64_t>({b->UniqueId(), a->UniqueId()}));
  // Only the checked lessons: the second (score a) and one past the module's end.
  tCourseLessonsChecked checked;
  checked.ModuleLists[tExerciseID::excNone] = {tCourseModuleChecked{false, {false, true, false, false, true}}};
  // With the filter, only score a is reported, since it is used by the lesson at position 1.
  course.GetScoreIDsInUse(ids, &checked);
  EXPECT_EQ(ids, std::vector<int64_t>({a->UniqueId()}));

  // A custom chord of the program's library, selected by a chord lesson.
  const int customID = 256;
  // Adding a custom chord under ID 256 to the global library makes any lesson that checks that ID
  // count as using customised tones.
  AddCustomChord(*gToneLibrary, customID, "Odd");
  auto chordLesson = tCourseLesson::CreateForExercise(tExerciseID::excChordId);
  chordLesson->ExSetup()->AsChord()->SetCheckedID(customID, true);
  chordLesson->SetModuleIndex(0);
  EXPECT_FALSE(course.UsesCustomizedTones());
  course.AddLesson(std::move(chordLesson));
  EXPECT_TRUE(course.UsesCustomizedTones());
  tToneLibraryIDs toneIDs;
  course.GetCustomToneIDsInUse(toneIDs);
  EXPECT_EQ(toneIDs.GetToneDefList(tToneDefinitionType::tdtChord)->Values(), std::vector<int>({customID}));
  EXPECT_EQ(toneIDs.Count(), 1);
  tToneLibraryIDs uncheckedIDs;
  // The earlier filter has false at position 3, where the chord lesson sits, so no tone ID is
  // gathered.
  course.GetCustomToneIDsInUse(uncheckedIDs, &checked);
  EXPECT_EQ(uncheckedIDs.Count(), 0);
}
