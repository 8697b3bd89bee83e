/*
 * Tests the results view layer: packed position IDs, checks of guessed course structure across
 * several students' result trees, row and cell texts, column captions and statistics, and a merged
 * structure built from many trees with its selection and breadcrumbs. Each test writes results by
 * hand with AddResult and builds one tree per student through tStudent::Build. Expected texts
 * depend on the numbered program strings held by the fixture. Trees built without a course
 * structure get a guessed shape, and the checker and merged structure then work across those
 * guesses.
 */
#include "users/uResultsView.h"

#include "foundation/uOSDialogs.h"
#include "support/kvProgStrLines.h"
#include "support/kvWarnCatcher.h"
#include "users/kvResultsTreeFixtures.h"

#include <gtest/gtest.h>

namespace {

using enum tResultContentType;
using enum tResultGroupIDtype;
using enum tExerciseID;

// Each test gets these numbered strings. Expected texts such as "Not completed", "Module 1" or
// "All results" match these entries, so changing one changes several expectations.
class tResultsViewTest : public ::testing::Test
{
protected:
  tProgStrLines fLines{{1, ":"},
                       {400, "Interval identification"},
                       {200, "Chord identification"},
                       {6015, "All results"},
                       {6140, "Module %d"},
                       {6364, "Not completed"},
                       {6220, "Lesson:"},
                       {4547, "Training time:"},
                       {4606, "Score"},
                       {5140, "Name"}};
};

// One student's tree over results written by hand.
struct tStudent
{
  tResultMemoryList Results{true};
  tOrganizedResults Tree{tResultViewPermission::rvpAll};

  // The order matters: the all-results item comes first, then any course structures, then the
  // results, and CalculateAllSums runs only after every result is placed. With no courses given,
  // the tree guesses each course's shape from its results. aActive is passed unchanged to every
  // course.
  void Build(const std::vector<const tCourseStructure*>& aCourses = {}, bool aActive = false)
  {
    Tree.AddMasterItemAllResults(Results);
    for (const tCourseStructure* course : aCourses)
      Tree.AddStructureFromCourse(course, aActive);
    Tree.AddResults(Results);
    Tree.CalculateAllSums();
  }
  tResultSumBase* Course(int64_t aID) const { return Tree.GetItemByID(aID); }
};

TEST_F(tResultsViewTest, PackedPositions)
{
  tWarnCatcher warnings;
  tEncodedIDsHelper position;
  // A fresh helper has all 22 low bits set, and Clear returns it to exactly this value.
  EXPECT_EQ(position.Value(), 0x3FFFFFu);
  // A negative lesson reads back as -1 and raises no warning, unlike the oversized values below.
  position.SetLesson(-5);
  EXPECT_EQ(position.GetLesson(), -1);
  EXPECT_EQ(warnings.Count(), 0);
  // The value is masked with 2047, so 3000 becomes 3000 - 2048 = 952, and a warning names the
  // mask.
  position.SetModule(3000);
  EXPECT_EQ(position.GetModule(), 952);
  EXPECT_TRUE(warnings.Contains("tEncodedIDsHelper.SetModule: aModule:3000 cModuleLessonMask:2047"));
  // The exercise goes above bit 22, and module and lesson share the low bits: module 0 with lesson
  // 3 leaves 3 there.
  position.SetIDs(Ord(excIntvalId), 0, 3);
  EXPECT_EQ(position.Value(), (2u << 22) | 3u);
  EXPECT_EQ(position.GetModuleLessonBits(), 3u);
  // The activity mask is 63, so 70 becomes 70 & 63 = 6.
  position.SetActivity(70);
  EXPECT_EQ(position.GetActivity(), 6);
  EXPECT_TRUE(warnings.Contains("tEncodedIDsHelper.SetActivity: aActivity:70 cModuleLessonMask:63"));
  // 2048 & 2047 = 0. This also warns, which makes three warnings by the end.
  position.SetLesson(2048);
  EXPECT_EQ(position.GetLesson(), 0);
  position.Clear();
  EXPECT_EQ(position.Value(), 0x3FFFFFu);
  EXPECT_EQ(warnings.Count(), 3);
}

TEST_F(tResultsViewTest, StructureCheckRebuildsGuessesThatDisagree)
{
  // Lesson 1.1 of course 9: interval identification for one student, chord identification for
  // the other; each tree alone looks like a mixed-mode course.
  tStudent a, b, c;
  AddResult(a.Results, {.CourseID = 9, .Exercise = excIntvalId, .Score = 80});
  AddResult(b.Results, {.CourseID = 9, .Exercise = excChordId, .Score = 60});
  AddResult(c.Results, {.CourseID = 9, .Module = 1, .Exercise = excChordId, .Score = 60});
  for (tStudent* s : {&a, &b, &c})
    s->Build();
  // Before the check, a single tree cannot tell a mixed course from one organized by exercise.
  ASSERT_EQ(a.Course(9)->ContentType(), rctGuessMixedMode);

  tCourseStructureChecker checker;
  checker.CheckAddOrganizedResult(a.Tree);
  checker.CheckAddOrganizedResult(b.Tree);
  checker.CheckAddOrganizedResult(c.Tree);
  // All three trees add entries for the same course ID, so the checker holds one element for
  // course 9.
  ASSERT_EQ(checker.Count(), 1);
  // The guesses disagree, so the course is taken as organized by exercise and every tree is
  // rebuilt to that shape.
  checker.VerifyAndConvert();
  EXPECT_TRUE(checker.GetElementByCourseID(9)->IsOrganizedByExercise);
  for (tStudent* s : {&a, &b, &c}) {
    EXPECT_EQ(s->Course(9)->ContentType(), rctGuessOrgByExercise);
    // One attempt after the rebuild shows that sums are computed again rather than left stale or
    // doubled.
    EXPECT_EQ(s->Course(9)->SumAttemptsAll(), 1);  // summed again
  }
  EXPECT_EQ(b.Course(9)->IDChain(), ChainCourseByExercise());
  // After the rebuild, b's course has an exercise level whose first item is its chord
  // identification result.
  EXPECT_EQ(dynamic_cast<tResultSumList*>(b.Course(9))->Items(0)->IDvalue(), Ord(excChordId));
}

TEST_F(tResultsViewTest, StructureCheckKeepsAgreeingOrSingleGuesses)
{
  // Course 9 agrees across two students; course 10 is guessed by exercise in one tree, so the
  // other's mixed guess is rebuilt without comparing; course 11 has a single guess.
  tStudent a, b;
  AddResult(a.Results, {.CourseID = 9, .Exercise = excIntvalId, .Score = 80});
  AddResult(b.Results, {.CourseID = 9, .Lesson = 1, .Exercise = excChordId, .Score = 80});
  AddResult(a.Results, {.CourseID = 10, .Exercise = excIntvalId, .Score = 80});
  AddResult(a.Results, {.CourseID = 10, .Exercise = excChordId, .Score = 80});
  AddResult(b.Results, {.CourseID = 10, .Module = 2, .Exercise = excIntvalId, .Score = 80});
  AddResult(b.Results, {.CourseID = 11, .Exercise = excIntvalId, .Score = 80});
  a.Build();
  b.Build();
  ASSERT_EQ(a.Course(10)->ContentType(), rctGuessOrgByExercise);

  tCourseStructureChecker checker;
  checker.CheckAddOrganizedResult(a.Tree);
  checker.CheckAddOrganizedResult(b.Tree);
  checker.VerifyAndConvert();
  // Both students guessed mixed mode for course 9, so nothing is converted.
  EXPECT_EQ(a.Course(9)->ContentType(), rctGuessMixedMode);
  EXPECT_EQ(b.Course(9)->ContentType(), rctGuessMixedMode);
  // a's exercise guess is enough to rebuild b's mixed guess for course 10.
  EXPECT_EQ(b.Course(10)->ContentType(), rctGuessOrgByExercise);
  // Course 11 occurs only in b's tree, so its single guess stays as it is.
  EXPECT_EQ(b.Course(11)->ContentType(), rctGuessMixedMode);
}

TEST_F(tResultsViewTest, RowTextsOfAttemptsAndLessonRows)
{
  const tCourseStructure course = MakeCourse(7, 1, 1, excIntvalId);
  tStudent s;
  // Course 7 has one module with one interval lesson. Two attempts go to it, plus one customized
  // result with course ID 0 and its own lesson title.
  tResultInfo* incomplete = AddResult(s.Results, {.CourseID = 7, .Score = 100, .Answered = 5, .DurationS = 90});
  AddResult(s.Results, {.CourseID = 7, .Score = 70, .Answered = 4, .Date = 45001});
  tResultInfo* customized = AddResult(
      s.Results, {.CourseID = 0, .Exercise = excRhythmRead, .Score = 50, .Answered = 0, .LessonTitle = "Mine"});
  s.Build({&course});
  // Walks the course down through its module level to the one lesson list, which holds both
  // attempts.
  auto* lesson = dynamic_cast<tResultList*>(
      dynamic_cast<tResultSumList*>(dynamic_cast<tResultSumList*>(s.Course(7))->Items(0))->Items(0));
  ASSERT_TRUE(lesson);

  tResultCalcValues row;
  // Given the lesson list, the row is the lesson's main row. Its attempts column counts both
  // results in the list, its title uses module.lesson numbering, and the incomplete result shows
  // the "Not completed" string.
  row.SetValues(*incomplete, lesson);
  EXPECT_TRUE(row.fIsMainResult);
  EXPECT_FALSE(row.fIsCompleted);
  EXPECT_EQ(row.GetTextValue(tResultColumnID::cidScore), "Not completed");
  EXPECT_EQ(row.GetTextValue(tResultColumnID::cidAttempts), "2");
  EXPECT_EQ(row.GetTextValue(tResultColumnID::cidTitle), "1.1 Lesson");
  EXPECT_EQ(row.GetTextValue(tResultColumnID::cidActivity), "Interval identification");
  // 90 seconds is shown as "1m 30s".
  EXPECT_EQ(row.GetTextValue(tResultColumnID::cidDuration), "1m 30s");
  EXPECT_EQ(row.GetTextValue(tResultColumnID::cidAvgAnswDuration), "12.0s");

  // Without a list, the row is a single attempt: the score gets its answered fraction and the
  // attempts cell is empty.
  row.SetValues(*incomplete, nullptr);  // one attempt: its own score
  EXPECT_FALSE(row.fIsMainResult);
  EXPECT_EQ(row.GetTextValue(tResultColumnID::cidScore), "100 %  (5/5)");
  EXPECT_EQ(row.GetTextValue(tResultColumnID::cidAttempts), "");

  tResultTextValues texts;
  SetResultTextValues(*customized, nullptr, texts);
  // A customized result takes its title from LessonTitle. Its score has no fraction, and with zero
  // answered the average cell stays empty.
  EXPECT_EQ(texts[tResultColumnID::cidTitle], "Mine");
  EXPECT_EQ(texts[tResultColumnID::cidAvgAnswDuration], "");  // nothing answered: no average
  EXPECT_EQ(texts[tResultColumnID::cidScore], "50 %");
}

TEST_F(tResultsViewTest, CaptionsAndColumnStatistics)
{
  // The trailing colon of the "Lesson:" string does not appear in the caption. Columns without a
  // caption, such as cidExpand, give "ERROR".
  EXPECT_EQ(GetResultColumnCaption(tResultColumnID::cidTitle), "Lesson");
  EXPECT_EQ(GetResultColumnCaption(tResultColumnID::cidScore), "Score");
  EXPECT_EQ(GetResultColumnCaption(tResultColumnID::cidExpand), "ERROR");
  EXPECT_EQ(GetUserColumnCaption(tUserColumnID::uclTrainingTime), "Training time");
  EXPECT_EQ(GetUserColumnCaption(tUserColumnID::uclName), "Name");
  EXPECT_EQ(GetUserColumnCaption(tUserColumnID::uclDetailResults), "ERROR");

  struct tCase
  {
    std::vector<double> Values;
    float Average, Median;
  };
  // The median is taken from sorted values, and an even count averages the middle two: {10, 0, 4,
  // 1} sorts to 0, 1, 4, 10, giving median (1 + 4) / 2 = 2.5 and average 15 / 4 = 3.75. An empty
  // list gives zero for both.
  for (const tCase& c : {tCase{{3, 5}, 4, 4}, tCase{{7}, 7, 7}, tCase{{}, 0, 0}, tCase{{9, 1, 2}, 4, 2},
                         tCase{{10, 0, 4, 1}, 3.75f, 2.5f}}) {
    const tUserColumnStatistics statistics = CalculateColumnStatistics(c.Values);
    EXPECT_FLOAT_EQ(statistics.Average, c.Average);
    EXPECT_FLOAT_EQ(statistics.Median, c.Median);
  }
  // Reset zeroes both fields set in the constructor.
  tUserColumnStatistics statistics{1, 2};
  statistics.Reset();
  EXPECT_EQ(statistics.Average, 0);
  EXPECT_EQ(statistics.Median, 0);
}

TEST_F(tResultsViewTest, MergedRootShowsTheUnionOfGuessedStructures)
{
  tStudent a, b;
  // Student a has modules 0 and 1, b has modules 1 and 2, and module 1 holds lesson 0 from a and
  // lesson 1 from b.
  AddResult(a.Results, {.CourseID = 9, .Module = 0, .Lesson = 0, .Score = 80});
  AddResult(a.Results, {.CourseID = 9, .Module = 1, .Lesson = 0, .Score = 80});
  AddResult(b.Results, {.CourseID = 9, .Module = 1, .Lesson = 1, .Score = 80});
  AddResult(b.Results, {.CourseID = 9, .Module = 2, .Lesson = 0, .Score = 80});
  a.Build();
  b.Build();

  tMergedOrganizedStructure merged;
  for (tStudent* s : {&a, &b})
    for (int i = 0; i < s->Tree.Count(); ++i)
      merged.CheckAddItem(*s->Tree[i]);
  // One root is the all-results item and the other is course 9, which is why Items(1) is taken.
  ASSERT_EQ(merged.Count(), 2);
  const tMergedRootItem* root = merged.Items(1);
  EXPECT_EQ(root->CourseID(), 9);
  const tMergedSubItem* top = root->SubItems();
  ASSERT_EQ(top->Count(), 3);
  QStringList titles;
  for (int i = 0; i < top->Count(); ++i)
    titles << top->Items(i)->Title;
  // The merged guess is the union of modules 0 to 2, titled from "Module %d" with the index plus
  // one.
  EXPECT_EQ(titles, (QStringList{"Module 1", "Module 2", "Module 3"}));
  EXPECT_EQ(top->Items(1)->Count(), 2);  // lessons 0 and 1 of module 2
  EXPECT_EQ(top->Items(1)->Items(1)->ExerciseID, excIntvalId);
  // Each sub-item's Tag is a packed position, so decoding it returns module 1, lesson 1, activity
  // 0.
  tEncodedIDsHelper tag(uint32_t(top->Items(1)->Items(1)->Tag()));
  EXPECT_EQ(tag.GetModule(), 1);
  EXPECT_EQ(tag.GetLesson(), 1);
  EXPECT_EQ(tag.GetActivity(), 0);
}

TEST_F(tResultsViewTest, MergedCourseFromFileKeepsTheFirstShapeAndSelectionsNameTheirLevel)
{
  const tCourseStructure course = MakeCourse(7, 2, 4, excIntvalId, true);
  const tCourseStructure other = MakeCourse(8, 1, 1, excIntvalId);
  const tCourseStructure third = MakeCourse(5, 1, 1, excIntvalId);
  tStudent a, b;
  AddResult(a.Results, {.CourseID = 7, .Module = 0, .Lesson = 3, .Score = 80});
  // Module 5 is outside the two modules of course 7's file structure.
  AddResult(b.Results, {.CourseID = 7, .Module = 5, .Lesson = 0, .Score = 80});  // outside the file
  a.Build({&course, &other});                                                    // sections 0, 2, 2
  b.Build({&third, &course}, true);                                              // course 5 arrives with section 1

  tMergedOrganizedStructure merged;
  for (tStudent* s : {&a, &b})
    for (int i = 0; i < s->Tree.Count(); ++i)
      merged.CheckAddItem(*s->Tree[i]);
  ASSERT_EQ(merged.Count(), 4);
  std::vector<int64_t> order;
  for (int i = 0; i < merged.Count(); ++i)
    order.push_back(merged.Items(i)->CourseID());
  // Roots are ordered by course ID, whichever tree or position they came from.
  EXPECT_EQ(order, (std::vector<int64_t>{0, 5, 7, 8}));
  const tMergedRootItem* root = merged.Items(2);
  ASSERT_EQ(root->SubItems()->Count(), 1);            // one activity
  // Course 7's file shape comes from the first tree that adds it, so b's result at module 5 adds
  // no module.
  EXPECT_EQ(root->SubItems()->Items(0)->Count(), 2);  // the first student's two modules only

  merged.SetSelectedRootItem(root);
  tEncodedIDsHelper position;
  position.SetIDs(Ord(excIntvalId), 0, 3);
  // Packing activity, module 0 and lesson 3 selects a lesson. The breadcrumb numbers module 0 as
  // "1" and lesson 3 as "1.4".
  merged.SetSelectedSubItem(int32_t(position.Value()));
  EXPECT_EQ(merged.GetSelectedLastIdType(), rgiLesson);
  EXPECT_EQ(merged.GetSelectedBreadCrumbStr(), "Course 7 > Interval identification > 1: Module 1 > 1.4 Lesson");
  ASSERT_TRUE(merged.GetSelectedSubItem());
  EXPECT_EQ(merged.GetSelectedSubItem()->Title, "1.4 Lesson");
  // Lesson -1 stops the selection at the module level, leaving three crumbs: course, activity and
  // module.
  position.SetIDs(Ord(excIntvalId), 1, -1);
  merged.SetSelectedSubItem(int32_t(position.Value()));
  EXPECT_EQ(merged.GetSelectedLastIdType(), rgiModule);
  EXPECT_EQ(merged.GetSelectedBreadCrumbStrArray().size(), 3);
  // A cleared position selects only the course.
  position.Clear();
  merged.SetSelectedSubItem(int32_t(position.Value()));
  EXPECT_EQ(merged.GetSelectedLastIdType(), rgiCourseID);
  EXPECT_EQ(merged.GetSelectedBreadCrumbStrArray(), QStringList{"Course 7"});

  merged.SetSelectedRootItem(merged.Items(0));
  // Under the all-results root, any position is treated as a result, and the breadcrumb is just
  // that root's title.
  position.SetIDs(2, 0, 3);
  merged.SetSelectedSubItem(int32_t(position.Value()));
  EXPECT_EQ(merged.GetSelectedLastIdType(), rgiResult);
  EXPECT_EQ(merged.GetSelectedBreadCrumbStr(), "All results");

  tMergedOrganizedStructure empty;
  EXPECT_TRUE(empty.GetSelectedBreadCrumbStrArray().isEmpty());
  EXPECT_EQ(empty.GetSelectedSubItem(), nullptr);
  // With nothing selected, the last ID type has no answer and the call fails an assertion.
  EXPECT_THROW(empty.GetSelectedLastIdType(), eAssertionFailed);
}

}  // namespace
