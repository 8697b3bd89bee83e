/*
 * Checks how tOrganizedResults sorts result records into a tree of summing nodes and computes
 * their totals. Each test builds a tree in a fixed order: master nodes and course structures
 * first, then AddResults to place every result, then CalculateAllSums, and only then reads sums,
 * texts and child nodes. Standard-course detection goes through a replaceable global lookup that
 * TearDown clears. Failures inside nodes are expected either as messages in tReports or as
 * eAssertionFailed exceptions.
 */
#include "users/uResultsTree.h"

#include "foundation/uOSDialogs.h"
#include "support/kvProgStrLines.h"
#include "support/kvReports.h"
#include "support/kvWarnCatcher.h"
#include "users/kvResultsTreeFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using enum tResultContentType;
using enum tResultGroupIDtype;
using enum tExerciseID;

class tResultsTreeTest : public ::testing::Test
{
protected:
  // Program strings used in formatted texts; the %d forms fix expected captions such as "1 of 4
  // lessons".
  tProgStrLines fLines{{21, "Statistics"},         {4548, "No results yet"},   {4575, "%d lessons"},
                       {4574, "%d of %d lessons"}, {4572, "Completed: %d %%"}, {4606, "Score"},
                       {5264, "Customized"},       {6015, "All results"},      {6140, "Module %d"},
                       {6364, "Not completed"},    {6365, "%d attempts"}};
  tResultMemoryList fResults{true};

  // The standard-course lookup is global, so any lookup a test sets is undone here.
  void TearDown() override { SetStdCourseIndexLookup(nullptr); }

  // Walks from course to module to lesson by ID. A missing level or a node of an unexpected type
  // gives null, which the tests check with ASSERT_TRUE before use.
  static tResultList* Lesson(const tResultSumBase* aCourse, int aModule, int aLesson)
  {
    auto* course = dynamic_cast<const tResultSumList*>(aCourse);
    auto* module = course ? dynamic_cast<tResultSumList*>(course->GetItemByID(aModule)) : nullptr;
    return module ? dynamic_cast<tResultList*>(module->GetItemByID(aLesson)) : nullptr;
  }
};

TEST_F(tResultsTreeTest, BestAttemptPrefersCompleteAttemptsAndTheLaterOfEquals)
{
  const tCourseStructure course = MakeCourse(7, 1, 2, excIntvalId);
  // Lesson 0 gets a score of 100 from an attempt that answered only 5 questions and so is
  // incomplete, plus a complete attempt scoring 60; the complete attempt wins as best despite its
  // lower score.
  AddResult(fResults, {.CourseID = 7, .Lesson = 0, .Score = 100, .Answered = 5, .Date = 45001});
  tResultInfo* complete60 = AddResult(fResults, {.CourseID = 7, .Lesson = 0, .Score = 60, .Date = 45002});
  // Lesson 1 gets two complete attempts of 80, and the later one is chosen as best.
  AddResult(fResults, {.CourseID = 7, .Lesson = 1, .Score = 80, .Date = 45003});
  tResultInfo* later80 = AddResult(fResults, {.CourseID = 7, .Lesson = 1, .Score = 80, .Date = 45004});

  tOrganizedResults tree(tResultViewPermission::rvpAll);
  tree.AddStructureFromCourse(&course, true);
  tree.AddResults(fResults);
  tree.CalculateAllSums();

  ASSERT_EQ(tree.Count(), 1);
  const tResultSumBase* node = tree[0];
  // A course added with its structure has mixed content and sits in GUI section 1.
  EXPECT_EQ(node->ContentType(), rctIsMixedMode);
  EXPECT_EQ(node->GUIsection(), 1);
  tResultList* first = Lesson(node, 0, 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->BestResult(), complete60);
  EXPECT_EQ(first->SumScoreBestAttemptCompleted(), 60);
  // All attempts weigh by the share of the lesson answered: (0.5 * 100 + 1 * 60) / 1.5.
  EXPECT_EQ(first->SumScoreAllAttempts(), 73);
  EXPECT_EQ(Lesson(node, 0, 1)->BestResult(), later80);
  EXPECT_EQ(node->SumLessonsCompletedAll(), 2);
  // The course's best-attempt score averages the lessons' best complete scores, (60 + 80) / 2 =
  // 70. All four attempts count, and both lessons are completed, giving 100 percent.
  EXPECT_EQ(node->SumScoreBestAttemptCompleted(), 70);
  EXPECT_EQ(node->SumAttemptsAll(), 4);
  EXPECT_EQ(node->LessonsCompletedPercent(), 100);
  EXPECT_EQ(node->LessonsCompletedPercentStr(true, true), "Completed: 100 % (2/2)");
}

TEST_F(tResultsTreeTest, InstructionLessonsCountWhenTheLessonBesideThemIsPassed)
{
  // At 90 the middle lesson passes, so both instruction lessons beside it count as completed and
  // passed, giving 3. At 30 the middle lesson is only completed, so the count is 1 and nothing
  // passes.
  for (const float score : {90.0f, 30.0f}) {
    SCOPED_TRACE(score);
    tCourseStructure course = MakeCourse(8, 1, 3, excIntvalId);
    auto& lessons = course.ModuleLists[excNone][0].Lessons;
    lessons[0].Options = 1u << cLessonOptionInstruction;
    lessons[2].Options = 1u << cLessonOptionInstruction;
    tResultMemoryList results(true);
    AddResult(results, {.CourseID = 8, .Lesson = 1, .Score = score});

    tOrganizedResults tree(tResultViewPermission::rvpAll);
    tree.AddStructureFromCourse(&course, false);
    tree.AddResults(results);
    tree.CalculateAllSums();

    // Module 0 of the course node.
    const tResultSumBase* module = dynamic_cast<tResultSumList*>(tree[0])->Items(0);
    EXPECT_EQ(module->SumLessonCount(), 3);
    if (score > 50) {
      EXPECT_EQ(module->SumLessonsCompletedAll(), 3);
      EXPECT_EQ(module->SumLessonsPassed(), 3);
      EXPECT_EQ(Lesson(tree[0], 0, 2)->PassStatus(), tPassStatus::pasPassed);
    } else {
      EXPECT_EQ(module->SumLessonsCompletedAll(), 1);
      EXPECT_EQ(module->SumLessonsPassed(), 0);
    }
    // The module itself never counts as an instruction lesson.
    EXPECT_FALSE(module->IsInstructionLesson());
  }
}

TEST_F(tResultsTreeTest, StatisticsListPredefinedDefinitionsInIdOrderBeforeCustomOnes)
{
  tResultInfo* a = AddResult(fResults, {.CourseID = 0, .Exercise = excIntvalId, .Score = 50});
  // AddQuestionItem takes the definition ID, the correct answers and the questions asked; the two
  // items given names are custom definitions.
  AddQuestionItem(*a, 7, 2, 4);
  AddQuestionItem(*a, 1000, 1, 1, "Wide leap");
  AddQuestionItem(*a, 3, 1, 2);
  tResultInfo* b = AddResult(fResults, {.CourseID = 0, .Exercise = excIntvalId, .Score = 70});
  AddQuestionItem(*b, 5, 3, 3);
  AddQuestionItem(*b, 3, 2, 2);
  AddQuestionItem(*b, 900, 0, 1, "Odd step");
  AddResult(fResults, {.CourseID = 0, .Exercise = excRhythmRead, .Score = 90});  // no question items

  tOrganizedResults tree(tResultViewPermission::rvpAll);
  auto* statistics = dynamic_cast<tResultSumList*>(tree.AddMasterItemStatistics());
  tResultSumBase* all = tree.AddMasterItemAllResults(fResults);
  tree.AddMasterItemCustomized();
  tree.AddResults(fResults);
  tree.CalculateAllSums();

  // The statistics node has six children, and the intervals node comes first.
  ASSERT_EQ(statistics->Count(), 6);
  EXPECT_EQ(statistics->Items(0)->IDvalue(), Ord(tToneDefinitionType::tdtInterval));
  auto* intervals = dynamic_cast<tResultSumList*>(statistics->Items(0));
  std::vector<int64_t> ids;
  for (int i = 0; i < intervals->Count(); ++i)
    ids.push_back(intervals->Items(i)->IDvalue());
  // Predefined IDs come in ascending order, then custom IDs in the order they were first met: 1000
  // from result a before 900 from result b.
  EXPECT_EQ(ids, (std::vector<int64_t>{3, 5, 7, 1000, 900}));
  EXPECT_EQ(intervals->Items(3)->Title(), "Wide leap");
  EXPECT_FALSE(intervals->Items(0)->Title().isEmpty());  // the definition's own name
  // Definition 3 asked 4 times, 3 right.
  EXPECT_EQ(intervals->Items(0)->SumQuestionsAnswered(), 4);
  // Definition 3 was answered 1 of 2 in result a and 2 of 2 in result b, so 3 of 4 or 75 percent.
  // The intervals node sums all questions asked: 4 + 1 + 2 + 3 + 2 + 1 = 13.
  EXPECT_EQ(intervals->Items(0)->SumScoreQuestions(), 75);
  EXPECT_EQ(intervals->SumQuestionsAnswered(), 13);
  int percent = 0;
  EXPECT_EQ(intervals->Items(0)->GetScoreValues(percent), "75 %  (3/4)");
  EXPECT_EQ(percent, 75);
  // The rhythm result is in no statistics leaf but still counts among all results.
  EXPECT_EQ(all->SumAttemptsAll(), 3);
  EXPECT_EQ(dynamic_cast<tResultSumList*>(tree[2])->GetItemByID(Ord(excRhythmRead))->SumAttemptsAll(), 1);

  // Detailed IDs of the interval results: the same order.
  all->CreateAndCalcDetailedResultIDs(nullptr);
  ASSERT_EQ(all->DetailedResultIDs()->Count(), 5);
  EXPECT_EQ(all->DetailedResultIDs()->Items(0).ToneDefinitionID, 3);
  EXPECT_EQ(all->DetailedResultIDs()->Items(2).ToneDefinitionID, 7);
  EXPECT_EQ(all->DetailedResultIDs()->Items(3).ToneDefinitionID, 1000);
  EXPECT_EQ(all->DetailedResultIDs()->IndexOfID(900), 4);
}

TEST_F(tResultsTreeTest, DetailedIdOfNoDefinitionIsRefused)
{
  tDetailedResultIDs ids;
  EXPECT_THROW(ids.CheckAddDetailedItem(excIntvalId, 200, {}), eAssertionFailed);  // 37 intervals only
  EXPECT_THROW(ids.CheckAddDetailedItem(excRhythmRead, 3, {}), eAssertionFailed);  // no definition type
  // An interval definition within range is accepted.
  ids.CheckAddDetailedItem(excIntvalId, 3, {});
  EXPECT_EQ(ids.Count(), 1);
}

TEST_F(tResultsTreeTest, GuessedCourseBecomesByExerciseWhenOneLessonHoldsTwoExercises)
{
  // No course structure is added, so course 9 is guessed from its results. Lesson 0.0 holds both
  // an interval and a chord result, which switches the guess to grouping by exercise.
  AddResult(fResults, {.CourseID = 9, .Module = 0, .Lesson = 0, .Exercise = excIntvalId, .Score = 80, .Date = 45001});
  AddResult(fResults, {.CourseID = 9, .Module = 1, .Lesson = 2, .Exercise = excIntvalId, .Score = 70, .Date = 45002});
  AddResult(fResults, {.CourseID = 9, .Module = 0, .Lesson = 0, .Exercise = excChordId, .Score = 60, .Date = 45003});

  tOrganizedResults tree(tResultViewPermission::rvpAll);
  tree.AddMasterItemAllResults(fResults);
  tReports reports;
  tree.AddResults(fResults);
  tree.CalculateAllSums();

  ASSERT_EQ(tree.Count(), 2);
  auto* course = dynamic_cast<tResultSumList*>(tree[1]);
  EXPECT_EQ(course->ContentType(), rctGuessOrgByExercise);
  EXPECT_EQ(course->IDChain(), ChainCourseByExercise());
  EXPECT_EQ(course->GUIsection(), 2);
  // The guessed course's title, "Course", comes from the program strings.
  EXPECT_EQ(course->Title(), "Course");
  ASSERT_EQ(course->Count(), 2);
  EXPECT_EQ(course->Items(0)->IDvalue(), Ord(excIntvalId));
  EXPECT_EQ(course->Items(1)->IDvalue(), Ord(excChordId));
  EXPECT_EQ(dynamic_cast<tResultSumList*>(course->Items(0))->Count(), 2);  // modules 1 and 2
  EXPECT_EQ(course->Items(0)->ContentType(), rctGuessOrgByExercise);
  EXPECT_EQ(course->SumAttemptsAll(), 3);
  EXPECT_EQ(tree.MainItemCount(), 1);
  EXPECT_TRUE(reports.Take().filter("Known Workbook").isEmpty());  // guessed courses grow silently
}

TEST_F(tResultsTreeTest, ResultOutsideAKnownCourseExtendsItWithOneInternalNote)
{
  // A plain course, and the standard course whose results may lie outside its file.
  using enum tStdCourseIndexId;
  for (const tStdCourseIndexId kind : {citNotStdCourse, citStdCourse}) {
    SCOPED_TRACE(Ord(kind));
    // Only course 7 maps to the kind under test.
    SetStdCourseIndexLookup([kind](uint64_t aID) { return aID == 7 ? kind : citNotStdCourse; });
    const tCourseStructure course = MakeCourse(7, 1, 1, excIntvalId, kind == citStdCourse);
    tResultMemoryList results(true);
    // Module 3, lesson 4 lies beyond the one-lesson course, so the tree grows a module and a
    // lesson for it; only a non-standard course reports this, and it does so once.
    AddResult(results, {.CourseID = 7, .Module = 3, .Lesson = 4, .Score = 90, .LessonTitle = "Far away"});
    tOrganizedResults tree(tResultViewPermission::rvpAll);
    tree.AddStructureFromCourse(&course, true);
    tReports reports;
    tree.AddResults(results);
    tree.CalculateAllSums();
    const QStringList notes = reports.Take().filter("Known Workbook");
    ASSERT_EQ(notes.size(), kind == citStdCourse ? 0 : 1);
    EXPECT_EQ(tree.Count(), 1);
    // The lesson count becomes 2, the course's own lesson plus the added one, which passed at 90.
    EXPECT_EQ(tree[0]->SumLessonCount(), 2);
    EXPECT_EQ(tree[0]->SumLessonsPassed(), 1);
    if (kind == citNotStdCourse) {
      EXPECT_TRUE(notes[0].contains("Result: Course - 4.5 Far away")) << notes[0].toStdString();
      auto* node = dynamic_cast<tResultSumList*>(tree[0]);
      ASSERT_EQ(node->Count(), 2);
      // Zero-based module 3 is titled Module 4 and its lesson 4.5, both one above the stored
      // numbers.
      EXPECT_EQ(node->Items(1)->Title(), "Module 4");
      ASSERT_TRUE(Lesson(node, 3, 4));
      EXPECT_EQ(Lesson(node, 3, 4)->Title(), "4.5 Far away");
    }
  }
}

TEST_F(tResultsTreeTest, StandardCoursesFromResultsShareOneNodePerKind)
{
  // IDs 100 and 101 are the same standard edition, so their results share one node.
  SetStdCourseIndexLookup([](uint64_t aID) {
    return aID == 100 || aID == 101 ? tStdCourseIndexId::citEdition2 : tStdCourseIndexId::citNotStdCourse;
  });
  tOrganizedResults tree(tResultViewPermission::rvpAll);
  tree.AddMasterItemStatistics();
  tree.AddMasterItemAllResults(fResults);
  tree.AddMasterItemCustomized();
  AddResult(fResults, {.CourseID = 55, .Score = 80, .CourseTitle = "Own course"});
  AddResult(fResults, {.CourseID = 100, .Score = 80, .CourseTitle = "Standard"});
  AddResult(fResults, {.CourseID = 101, .Module = 1, .Score = 60, .CourseTitle = "Standard, other language"});
  tree.AddResults(fResults);
  tree.CalculateAllSums();

  // Expects three master nodes, then the shared standard node, then the own course.
  ASSERT_EQ(tree.Count(), 5);
  auto* standard = dynamic_cast<tCourseResultList*>(tree[3]);
  ASSERT_TRUE(standard);
  // The shared node takes the title of the first result added to it.
  EXPECT_EQ(standard->Title(), "Standard");
  EXPECT_EQ(standard->IDsAddedHere(), (std::vector<uint64_t>{100, 101}));
  EXPECT_EQ(standard->ContentType(), rctGuessMixedMode);
  EXPECT_EQ(standard->SumAttemptsAll(), 2);
  EXPECT_EQ(tree[4]->Title(), "Own course");
  EXPECT_EQ(tree.GetItemByContentType(rctStatistics), tree[0]);
  EXPECT_EQ(tree.GetItemByID(55), tree[4]);
  tree.Clear();
  EXPECT_EQ(tree.Count(), 0);
  // After Clear the main item count reads -1 rather than 0.
  EXPECT_EQ(tree.MainItemCount(), -1);
}

TEST_F(tResultsTreeTest, AllResultsWithLimitedPermissionScoreOnlyCourseResults)
{
  // One course result of 600 s and one chord result outside any course of 300 s.
  AddResult(fResults, {.CourseID = 3, .Score = 80, .DurationS = 600});
  AddResult(fResults, {.CourseID = 0, .Exercise = excChordId, .Score = 40, .DurationS = 300});
  struct tCase
  {
    tResultViewPermission Permission;
    int Attempts, Scored, Score;
  };
  // Limited view counts both attempts but scores only the course result and keeps the other under
  // CustomizedResults. No view drops the customised result altogether. Full view scores both,
  // giving (80 + 40) / 2 = 60.
  for (const tCase& c :
       {tCase{tResultViewPermission::rvpLimited, 2, 1, 80}, tCase{tResultViewPermission::rvpNone, 1, 1, 80},
        tCase{tResultViewPermission::rvpAll, 2, 2, 60}}) {
    SCOPED_TRACE(Ord(c.Permission));
    tOrganizedResults tree(c.Permission);
    auto* all = dynamic_cast<tResultListAll*>(tree.AddMasterItemAllResults(fResults));
    tree.AddResults(fResults);
    tree.CalculateAllSums();
    EXPECT_EQ(all->SumAttemptsAll(), c.Attempts);
    EXPECT_EQ(all->SumAttemptsScored(), c.Scored);
    EXPECT_EQ(all->SumScoreAllAttempts(), c.Score);
    EXPECT_EQ(all->SumLessonCount(), 1);  // customised results are no lessons
    EXPECT_EQ(all->LessonsCompletedPercent(), -1);
    EXPECT_EQ(all->CustomizedResults() != nullptr, c.Permission == tResultViewPermission::rvpLimited);
    if (all->CustomizedResults()) {
      EXPECT_EQ(all->CustomizedResults()->SumAttemptsScored(), 1);
      EXPECT_EQ(all->CustomizedResults()->SumScoreAllAttempts(), 40);
    }
    if (c.Attempts == 2) {
      // Durations are summed in days: (600 + 300) / 86400.
      EXPECT_DOUBLE_EQ(all->SumDuration(), 900.0 / 86400.0);
    }
  }
}

TEST_F(tResultsTreeTest, FilterResumsOnlyTheFilterableTopNodes)
{
  const tCourseStructure course = MakeCourse(7, 1, 1, excIntvalId);
  AddResult(fResults, {.CourseID = 7, .Exercise = excIntvalId, .Score = 80});
  AddResult(fResults, {.CourseID = 0, .Exercise = excChordId, .Score = 40});
  tOrganizedResults tree(tResultViewPermission::rvpAll);
  tResultSumBase* all = tree.AddMasterItemAllResults(fResults);
  tResultSumBase* customized = tree.AddMasterItemCustomized();
  tree.AddStructureFromCourse(&course, true);
  tree.AddResults(fResults);
  tree.CalculateAllSums();
  EXPECT_EQ(all->SumAttemptsAll(), 2);

  tFilterSettings filter;
  filter.SetExerciseID(excChordId);
  // Under the filter only the all-results and customised nodes are summed again.
  tree.ApplyFilter(&filter);
  EXPECT_EQ(all->SumAttemptsAll(), 1);
  EXPECT_EQ(all->SumScoreAllAttempts(), 40);
  EXPECT_EQ(customized->SumAttemptsAll(), 1);
  EXPECT_EQ(tree[2]->SumAttemptsAll(), 1);  // the course keeps its unfiltered sums
  // A null filter restores the unfiltered sums.
  tree.ApplyFilter(nullptr);
  EXPECT_EQ(all->SumAttemptsAll(), 2);
}

TEST_F(tResultsTreeTest, DivisionsWithoutDivisorGiveZeroAndSummingGoesOn)
{
  // An instruction lesson (no questions), an attempt with nothing answered, a course without
  // lessons: every average and score stays a number.
  tCourseStructure course = MakeCourse(7, 1, 2, excIntvalId);
  course.ModuleLists[excNone][0].Lessons[0].Options = 1u << cLessonOptionInstruction;
  const tCourseStructure empty = MakeCourse(8, 0, 0, excIntvalId);
  // An instruction lesson with no questions, a lesson attempt with nothing answered, and a result
  // outside any course.
  AddResult(fResults, {.CourseID = 7, .Lesson = 0, .Score = 0, .Answered = 0, .InLesson = 0});
  AddResult(fResults, {.CourseID = 7, .Lesson = 1, .Score = 0, .Answered = 0, .InLesson = 10});
  AddResult(fResults, {.CourseID = 0, .Score = 0, .Answered = 0});

  tOrganizedResults tree(tResultViewPermission::rvpAll);
  tResultSumBase* all = tree.AddMasterItemAllResults(fResults);
  tree.AddStructureFromCourse(&course, true);
  tree.AddStructureFromCourse(&empty, false);
  tResultSumBase* customized = tree.AddMasterItemCustomized();
  tree.AddResults(fResults);
  tree.CalculateAllSums();

  for (const tResultSumBase* node : {all, tree[1], tree[2], customized}) {
    EXPECT_TRUE(std::isfinite(node->SumAvgAnswerDuration()));
    EXPECT_TRUE(std::isfinite(node->ScoreAllAttemptsWeightedScore()));
    EXPECT_EQ(node->SumAvgAnswerDuration(), 0);
    EXPECT_EQ(node->SumScoreAllAttempts(), 0);
  }
  EXPECT_EQ(all->SumScoreQuestions(), 100);  // nothing answered
  // The course without lessons gives 0 percent completed rather than a failed division.
  EXPECT_EQ(tree[2]->LessonsCompletedPercent(), 0);
  EXPECT_EQ(tree[1]->SumAttemptsAll(), 2);
  EXPECT_EQ(customized->SumAttemptsAll(), 1);  // summed after the course nodes
  // The instruction lesson counts as completed, with its zero-answer result.
  EXPECT_EQ(Lesson(tree[1], 0, 0)->SumLessonsCompletedAll(), 1);
}

// A node whose summing fails.
class tFailingNode : public tResultSumBase
{
public:
  // Registers under the all-results chain with ID 0; both adding a result and summing throw.
  tFailingNode() : tResultSumBase(ChainAllResults(), 0) {}
  void AddResultsToList(tResultMemoryList&) const override {}
  void AddDetailedResultItems(tDetailedResultIDs&, const tFilterSettings*) const override {}
  tResultAddReturnValue AddResultHere(tResultInfo*) override { throw std::runtime_error("cannot add"); }
  tResultSumBase* AddElement(tResultGroupIDtype, int64_t) override { return nullptr; }
  void CalculateSums(const tFilterSettings*) override { throw std::runtime_error("cannot sum"); }
};

TEST_F(tResultsTreeTest, OneFailingNodeLeavesTheOthersSummed)
{
  AddResult(fResults, {.CourseID = 3, .Score = 80});
  AddResult(fResults, {.CourseID = 4, .Score = 60});
  tOrganizedResults tree(tResultViewPermission::rvpAll);
  // Added first, so each result reaches it before the all-results node.
  tree.Add(std::make_unique<tFailingNode>());
  tResultSumBase* all = tree.AddMasterItemAllResults(fResults);
  tReports reports;
  tree.AddResults(fResults);  // every result fails at the first node
  tree.CalculateAllSums();
  EXPECT_EQ(all->SumAttemptsAll(), 2);
  const QStringList texts = reports.Take();
  // AddResults reports each failing result and goes on; CalculateAllSums reports the failing node
  // once and still sums the rest.
  EXPECT_EQ(texts.filter("tOrganizedResults.AddResults").size(), 2);
  EXPECT_EQ(texts.filter("tOrganizedResults.CalculateAllSums").size(), 1);
}

TEST_F(tResultsTreeTest, ConsistencyFailures)
{
  // An unset permission is refused at construction.
  EXPECT_THROW((void)tOrganizedResults(tResultViewPermission::rvpNotSet), eAssertionFailed);
  tOrganizedResults tree(tResultViewPermission::rvpAll);
  EXPECT_THROW(tree.AddMasterItemStdCourse(tStdCourseIndexId::citNotStdCourse, 5, true), eAssertionFailed);
  tResultSumBase* customized = tree.AddMasterItemCustomized();
  // The customised node accepts no module, and its child nodes accept no result elements.
  EXPECT_THROW(customized->AddElement(rgiModule, 1), eAssertionFailed);
  EXPECT_THROW(dynamic_cast<tResultSumList*>(customized)->Items(0)->AddElement(rgiResult, 1), eAssertionFailed);
  tWarnCatcher warnings;
  // A null course and a course without a header add nothing; their warnings are caught, and only
  // the customised node remains.
  tree.AddStructureFromCourse(nullptr, true);
  tCourseStructure headless;
  headless.HasHeader = false;
  tree.AddStructureFromCourse(&headless, true);
  EXPECT_EQ(tree.Count(), 1);
}

TEST_F(tResultsTreeTest, TextFieldsAndPercentBars)
{
  tUserTextFields texts;
  tUserProcentBars bars;
  texts[tUserTextFieldIndex::tfiName] = "kept";
  // A null node keeps the name field, clears the lesson texts, sets the bars to -1 and shows the
  // no-results text for the scores.
  tResultSumBase::GetTextAndPercentValues(nullptr, texts, bars);
  EXPECT_EQ(texts[tUserTextFieldIndex::tfiName], "kept");
  EXPECT_EQ(texts[tUserTextFieldIndex::tfiCompletedLessons], "");
  EXPECT_EQ(bars[tUserProcentBarIndex::pbiCompletedLessons], -1);
  EXPECT_EQ(texts[tUserTextFieldIndex::tfiScoreBest], "No results yet");
  EXPECT_EQ(texts[tUserTextFieldIndex::tfiScoreAll], "No results yet");
  EXPECT_EQ(bars[tUserProcentBarIndex::pbiScoreAll], -1);

  // Two modules of two lessons each give 4 lessons in all; both results go to module 0.
  const tCourseStructure course = MakeCourse(7, 2, 2, excIntvalId);
  AddResult(fResults, {.CourseID = 7, .Lesson = 0, .Score = 90, .DurationS = 5400});
  // Answering 4 questions leaves lesson 0.1 incomplete with weight 0.4. Only lesson 0.0 is
  // completed, 1 of 4 or 25 percent, and it alone gives the best score of 90.
  AddResult(fResults, {.CourseID = 7, .Lesson = 1, .Score = 40, .Answered = 4});
  tOrganizedResults tree(tResultViewPermission::rvpAll);
  tree.AddStructureFromCourse(&course, true);
  tree.AddResults(fResults);
  tree.CalculateAllSums();
  tResultSumBase::GetTextAndPercentValues(tree[0], texts, bars);
  EXPECT_EQ(texts[tUserTextFieldIndex::tfiCompletedLessons], "25 % (1/4)");
  EXPECT_EQ(texts[tUserTextFieldIndex::tfiPassedLessons], "25 %  (1/4)");
  EXPECT_EQ(texts[tUserTextFieldIndex::tfiAttempts], "2");
  EXPECT_EQ(texts[tUserTextFieldIndex::tfiAttemptedLessons], "2 lessons");
  EXPECT_EQ(texts[tUserTextFieldIndex::tfiScoreBest], "90 % (1 lessons)");
  EXPECT_EQ(bars[tUserProcentBarIndex::pbiScoreBest], 90);
  // (1 * 90 + 0.4 * 40) / 1.4
  EXPECT_EQ(texts[tUserTextFieldIndex::tfiScoreAll], "76 % (2 attempts)");
  EXPECT_FALSE(texts[tUserTextFieldIndex::tfiTrainingTime].isEmpty());
  EXPECT_EQ(tree[0]->LessonsCompletedDetailStr(), "1 of 4 lessons");
  int percent = 0;
  // Module 1, lesson 0 has no result.
  EXPECT_EQ(Lesson(tree[0], 1, 0)->GetScoreValues(percent), "Not completed");
  EXPECT_EQ(percent, -1);
}

}  // namespace
