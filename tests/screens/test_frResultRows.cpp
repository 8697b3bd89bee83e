// The rows of the results browser over a result tree built by hand.
#include "screens/results/frResultRows.h"

#include "support/kvProgStrLines.h"
#include "users/uResultsView.h"
#include "users/kvResultsTreeFixtures.h"

#include <gtest/gtest.h>

using frResults::tListBoxItemLesson;
using frResults::tListBoxItemModule;
using frResults::tResultType;

namespace {

// The three master items are added before the course, so the course is item 3. Course(), Module()
// and Lesson() cast without checks and rely on that order.
class tResultRowsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    fTree.AddMasterItemStatistics();
    fTree.AddMasterItemAllResults(fResults);
    fTree.AddMasterItemCustomized();
    const tCourseStructure course = MakeCourse(77, 2, 3, tExerciseID::excIntvalId);
    // Course 77 is built as the structure every test reads. The tests reach module 1 and lesson 2
    // of module 0.
    fTree.AddStructureFromCourse(&course, true);
  }
  // Sums must be recalculated after results are added, because the rows read the summed values.
  void Sum() { fTree.CalculateAllSums(); }
  tResultSumList* Course() const { return static_cast<tResultSumList*>(fTree.Items(3)); }
  tResultSumBase* Module(int aIndex) const { return Course()->Items(aIndex); }
  tResultList* Lesson(int aModule, int aLesson) const
  {
    return static_cast<tResultList*>(static_cast<tResultSumList*>(Module(aModule))->Items(aLesson));
  }
  // Answered defaults to 10. A smaller count makes a result incomplete, as in the silver-row test.
  tResultShape Shape(int aModule, int aLesson, float aScore, int aAnswered = 10) const
  {
    tResultShape shape;
    shape.CourseID = 77;
    shape.Module = aModule;
    shape.Lesson = aLesson;
    shape.Score = aScore;
    shape.Answered = aAnswered;
    return shape;
  }

  tProgStrLines fLines{{4547, "Training time:"}, {4548, "No results yet"}};
  tResultMemoryList fResults{true};
  tOrganizedResults fTree{tResultViewPermission::rvpAll};
  TListBox fList;
  // The second value, 40, is the height the statistics row reports.
  tListBoxDetailColumns fModuleColumns{{24, 500, 180, 100, 180}, 40, 1, false};
  tListBoxDetailColumns fResultColumns{{40, 300, 70, 160, 90, 50, 180, 180, 70, 70, 70}, 28, 1, false};
};

}  // namespace

// Each tListBoxItemModule built with &fList joins that list: four rows are made and fList.Count()
// is 4 at the end. These rows are not deleted here.
TEST_F(tResultRowsTest, GroupRowsShowTheirSumsOrOnlyWhatTheyHave)
{
  AddResult(fResults, Shape(0, 0, 90));
  fTree.AddResults(fResults);
  Sum();
  auto* statistics = new tListBoxItemModule(&fList, fTree.Items(0), &fModuleColumns, true, true);
  EXPECT_EQ(statistics->fTextFields.size(), 1u);
  EXPECT_TRUE(statistics->fProcentBars.empty());
  EXPECT_EQ(statistics->Height(), 40);

  auto* course = new tListBoxItemModule(&fList, Course(), &fModuleColumns, false, true);
  ASSERT_EQ(course->fTextFields.size(), 5u);
  EXPECT_EQ(course->fTextFields[3].Text, QStringLiteral("Training time:"));
  EXPECT_FALSE(course->fTextFields[4].Text.isEmpty());
  EXPECT_GE(course->fProcentBars[1].Value(), 0);
  // The course row with a result cannot expand, but the empty module row below can.
  EXPECT_FALSE(course->CanExpand());
  EXPECT_EQ(course->fProcentBars[0].FrontColor, tListBoxItemModule::cProgressColor);

  // The second module has neither attempts nor answers.
  auto* empty = new tListBoxItemModule(&fList, Module(1), &fModuleColumns, false, true);
  EXPECT_EQ(empty->fTextFields[2].Text, QStringLiteral("No results yet"));
  EXPECT_TRUE(empty->fTextFields[3].Text.isEmpty());
  EXPECT_TRUE(empty->fTextFields[4].Text.isEmpty());
  // A bar value of -1 is what both the empty row and the row without score permission show instead
  // of a value.
  EXPECT_EQ(empty->fProcentBars[1].Value(), -1);
  EXPECT_TRUE(empty->CanExpand());

  // Without leave to show the score the row is disabled and shows none.
  auto* hidden = new tListBoxItemModule(&fList, Course(), &fModuleColumns, false, false);
  EXPECT_FALSE(hidden->isEnabled());
  EXPECT_TRUE(hidden->fTextFields[2].Text.isEmpty());
  EXPECT_EQ(hidden->fProcentBars[1].Value(), -1);
  EXPECT_EQ(fList.Count(), 4);
}

TEST_F(tResultRowsTest, LessonRowsMarkPassedAndFailedAndOnlyAttemptedLessonsExpand)
{
  AddResult(fResults, Shape(0, 0, 90));  // passed
  AddResult(fResults, Shape(0, 1, 20));  // failed
  fTree.AddResults(fResults);
  Sum();
  // Rows made by Create with a null list are not held by any list, so the loop at the end deletes
  // them.
  auto* passed = tListBoxItemLesson::Create(nullptr, Lesson(0, 0), nullptr, &fResultColumns);
  auto* failed = tListBoxItemLesson::Create(nullptr, Lesson(0, 1), nullptr, &fResultColumns);
  auto* never = tListBoxItemLesson::Create(nullptr, Lesson(0, 2), nullptr, &fResultColumns);
  ASSERT_EQ(passed->fVectorSymbols.size(), 1u);
  EXPECT_EQ(passed->fVectorSymbols[0].VectorSymbolID, tVectorSymbolID::vsCorrect);
  // A score of 90 gets the correct symbol at scale 1.2. A score of 20 gets the wrong symbol at
  // 1.0.
  EXPECT_DOUBLE_EQ(passed->fVectorSymbols[0].Scale, 1.2);
  EXPECT_EQ(passed->fVectorSymbols[0].Column, 0);
  ASSERT_EQ(failed->fVectorSymbols.size(), 1u);
  EXPECT_EQ(failed->fVectorSymbols[0].VectorSymbolID, tVectorSymbolID::vsWrong);
  EXPECT_DOUBLE_EQ(failed->fVectorSymbols[0].Scale, 1.0);
  EXPECT_TRUE(passed->CanExpand());
  EXPECT_EQ(passed->fTextFields[0].Text, Lesson(0, 0)->Title());
  EXPECT_EQ(passed->fBackgroundColor, tListBoxItemLesson::cLessonBackground);

  // A lesson never attempted shows only its title: no symbols, no bars, and it does not expand.
  EXPECT_EQ(never->fTextFields.size(), 1u);
  EXPECT_EQ(never->fTextFields[0].Text, Lesson(0, 2)->Title());
  EXPECT_TRUE(never->fVectorSymbols.empty());
  EXPECT_TRUE(never->fProcentBars.empty());
  EXPECT_FALSE(never->CanExpand());
  for (auto* row : {passed, failed, never})
    delete row;
}

TEST_F(tResultRowsTest, AttemptRowsAreUntitledAndTheBestCarriesTheThumb)
{
  tResultInfo* first = AddResult(fResults, Shape(0, 0, 60));
  // The score of 95 beats 60, so the second result becomes the lesson's best.
  tResultInfo* best = AddResult(fResults, Shape(0, 0, 95));
  fTree.AddResults(fResults);
  Sum();
  ASSERT_EQ(Lesson(0, 0)->BestResult(), best);
  std::unique_ptr<tListBoxItemLesson> attempt(
      tListBoxItemLesson::CreateFromResult(nullptr, first, nullptr, &fResultColumns, tResultType::retAttempt));
  std::unique_ptr<tListBoxItemLesson> top(
      tListBoxItemLesson::CreateFromResult(nullptr, best, nullptr, &fResultColumns, tResultType::retBestAttempt));
  EXPECT_TRUE(attempt->fTextFields[0].Text.isEmpty());
  EXPECT_TRUE(top->fTextFields[0].Text.isEmpty());
  EXPECT_EQ(attempt->fDividerLineColumnLeft, 3);
  // Only the best attempt carries two symbols: a right-aligned one in the attempts column and the
  // thumbs-up at scale 0.7. A plain attempt carries one.
  ASSERT_EQ(top->fVectorSymbols.size(), 2u);
  EXPECT_EQ(top->fVectorSymbols[0].Column, int(tResultColumnID::cidAttempts));
  EXPECT_EQ(top->fVectorSymbols[0].Align, Qt::AlignRight);
  EXPECT_EQ(top->fVectorSymbols[1].VectorSymbolID, tVectorSymbolID::vsThumpsUpWflag);
  EXPECT_DOUBLE_EQ(top->fVectorSymbols[1].Scale, 0.7);
  ASSERT_EQ(attempt->fVectorSymbols.size(), 1u);
  EXPECT_EQ(attempt->fBackgroundColor, tListBoxItemLesson::cResultBackground);
  EXPECT_EQ(attempt->fTextFields.size(), 9u);
}

TEST_F(tResultRowsTest, AnIncompleteResultIsSilverWithAGreyBar)
{
  // Both results score 50; only the answered count differs, 4 against the default 10.
  tResultInfo* partial = AddResult(fResults, Shape(0, 0, 50, 4));
  tResultInfo* whole = AddResult(fResults, Shape(0, 1, 50, 10));
  fTree.AddResults(fResults);
  Sum();
  std::unique_ptr<tListBoxItemLesson> grey(
      tListBoxItemLesson::CreateFromResult(nullptr, partial, nullptr, &fResultColumns, tResultType::retResult));
  std::unique_ptr<tListBoxItemLesson> white(
      tListBoxItemLesson::CreateFromResult(nullptr, whole, nullptr, &fResultColumns, tResultType::retResult));
  EXPECT_EQ(grey->fTextFields[1].Color, tListBoxItemLesson::cIncompleteText);
  // The first field keeps the white colour 0xFFFFFFFF. Only the second field and the bar turn to
  // the incomplete colours.
  EXPECT_EQ(grey->fTextFields[0].Color, 0xFFFFFFFFu);
  EXPECT_EQ(grey->fProcentBars[0].FrontColor, tListBoxItemLesson::cIncompleteBar);
  EXPECT_EQ(white->fTextFields[1].Color, 0xFFFFFFFFu);
  // A complete result's bar takes its colour from its value rather than from a fixed colour.
  EXPECT_TRUE(white->fProcentBars[0].fColorFromValue);
}

TEST_F(tResultRowsTest, DetailPercentagesGoUnderTheirOwnColumns)
{
  // Five custom tone definitions in the list; the result asked three of them.
  tDetailedResultIDs ids;
  for (int id : {101, 102, 103, 104, 105})
    ids.CheckAddDetailedItem(tExerciseID::excIntvalId, -id, QStringLiteral("Def %1").arg(id));
  tResultShape shape = Shape(0, 0, 70);
  tResultInfo* result = AddResult(fResults, shape);
  // The questions are added in the order -104, -101, -105. Text fields 9 to 11 follow that order,
  // while each field's column is cidDetailed plus the ID's index in ids, so the columns need not
  // rise.
  AddQuestionItem(*result, -104, 3, 4, QStringLiteral("Def 104"));
  AddQuestionItem(*result, -101, 1, 2, QStringLiteral("Def 101"));
  AddQuestionItem(*result, -105, 5, 5, QStringLiteral("Def 105"));
  std::unique_ptr<tListBoxItemLesson> row(
      tListBoxItemLesson::CreateFromResult(nullptr, result, &ids, &fResultColumns, tResultType::retResult));
  // The row has 9 base fields plus 3 detail fields, and 1 bar plus 3 detail bars.
  ASSERT_EQ(row->fTextFields.size(), 12u);
  ASSERT_EQ(row->fProcentBars.size(), 4u);
  const int first = int(tResultColumnID::cidDetailed);
  EXPECT_EQ(row->fTextFields[9].Column, first + ids.IndexOfID(-104));
  EXPECT_EQ(row->fTextFields[10].Column, first + ids.IndexOfID(-101));
  EXPECT_EQ(row->fTextFields[11].Column, first + ids.IndexOfID(-105));
  // 3 of 4 gives 75, 1 of 2 gives 50, and 5 of 5 gives 100.
  EXPECT_EQ(row->fProcentBars[1].Value(), 75);
  EXPECT_EQ(row->fProcentBars[2].Value(), 50);
  EXPECT_EQ(row->fProcentBars[3].Value(), 100);
  EXPECT_EQ(row->fTextFields[9].Text, result->ResultPercentStr(0));
}

// Lesson, module and tone-definition titles are stored as written ("7#9", "Db6"); the rows show
// their accidentals as signs.
TEST_F(tResultRowsTest, TitlesMadeOfNoteAndChordNamesShowTheirSigns)
{
  const QString flat = QStringLiteral("\u266D");
  const QString sharp = QStringLiteral("\u266F");
  // '#' becomes the sharp sign and a lowercase 'b' after a note letter or digit becomes the flat
  // sign. In "Bbmaj7" the note name B stays and only the b after it changes, and a plain title
  // stays as written.
  const std::pair<QString, QString> titles[] = {
      {QStringLiteral("Major, 7#9 - Harmonic"), QStringLiteral("Major, 7") + sharp + QStringLiteral("9 - Harmonic")},
      {QStringLiteral("C#5 to Db6"),
       QStringLiteral("C") + sharp + QStringLiteral("5 to D") + flat + QStringLiteral("6")},
      {QStringLiteral("F#m7b5, Bbmaj7"), QStringLiteral("F") + sharp + QStringLiteral("m7") + flat +
                                             QStringLiteral("5, B") + flat + QStringLiteral("maj7")},
      {QStringLiteral("Thirds and sixths"), QStringLiteral("Thirds and sixths")},
  };
  for (const auto& [stored, shown] : titles) {
    SCOPED_TRACE(stored.toStdString());
    // A customised result's row, a lesson row and a module row.
    tResultShape customised;
    customised.LessonTitle = stored;
    // Each pass adds one more result to fResults. Only the row made from this pass's result is
    // checked.
    tResultInfo* result = AddResult(fResults, customised);
    std::unique_ptr<tListBoxItemLesson> row(
        tListBoxItemLesson::CreateFromResult(nullptr, result, nullptr, &fResultColumns, tResultType::retResult));
    EXPECT_EQ(row->fTextFields[0].Text, shown);
    EXPECT_EQ(result->LessonTitle(), stored) << "the stored title is unchanged";

    // The same lesson and module are retitled on every pass, so each check sees only the current
    // stored title.
    Lesson(0, 0)->SetTitle(stored);
    std::unique_ptr<tListBoxItemLesson> lesson(
        tListBoxItemLesson::Create(nullptr, Lesson(0, 0), nullptr, &fResultColumns));
    EXPECT_EQ(lesson->fTextFields[0].Text, shown);

    Module(0)->SetTitle(stored);
    // The module row joins fList and is not deleted here.
    auto* module = new tListBoxItemModule(&fList, Module(0), &fModuleColumns, false, true);
    EXPECT_EQ(module->fTextFields[0].Text, shown);
  }
}
