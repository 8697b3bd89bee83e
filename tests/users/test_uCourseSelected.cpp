/*
 * Tests tCourseSelected, which holds two tables, current and saved state, each with a module and
 * lesson for every exercise and a selected exercise. It also tests their text form
 * "exN=module/lesson;...;cu=N". Writing lists all 15 entries in order, with the selected exercise
 * last. Reading is checked case by case against a starting table that a failed read must restore.
 * Further tests read both tables from one string, round-trip a full table, parse "module.lesson"
 * text, and copy with Assign.
 */
#include "users/uCourseSelected.h"

#include <gtest/gtest.h>

namespace {

using enum tExerciseStateType;

// The text of a fresh table: 15 entries, all 0/0, and no cu part.
const QString cDefaultState = QStringLiteral(
    "ex0=0/0;ex1=0/0;ex2=0/0;ex3=0/0;ex4=0/0;ex5=0/0;ex6=0/0;ex7=0/0;ex8=0/0;ex9=0/0;ex10=0/0;ex11=0/0;ex12=0/0;"
    "ex13=0/0;ex14=0/0");

tModuleNLesson Entry(const tCourseSelected& aSel, tExerciseStateType aType, int aExercise)
{
  return aSel.GetExAreaLesson(aType)[std::size_t(aExercise)];
}

TEST(CourseSelected, StateStringIsWrittenInFullWithTheSelectedExerciseLast)
{
  tCourseSelected sel;
  EXPECT_EQ(sel.GetStateStr(estCurrent), cDefaultState);
  EXPECT_FALSE(sel.IsValid());

  // The string shows excIntvalComp as entry 3. Setting the exercise without a state type also
  // reaches the saved table, while SetModuleAndLesson with estCurrent changes only the current
  // one.
  sel.SetExerciseID(tExerciseID::excIntvalComp);
  sel.SetModuleAndLesson(estCurrent, tExerciseID::excIntvalComp, 2, 5);
  EXPECT_EQ(sel.StateStr(), QStringLiteral("ex0=0/0;ex1=0/0;ex2=0/0;ex3=2/5;ex4=0/0;ex5=0/0;ex6=0/0;ex7=0/0;ex8=0/0;"
                                           "ex9=0/0;ex10=0/0;ex11=0/0;ex12=0/0;ex13=0/0;ex14=0/0;cu=3"));
  EXPECT_TRUE(sel.IsValid());
  // The saved copy was not touched.
  EXPECT_EQ(sel.GetStateStr(estSaveState), cDefaultState + QStringLiteral(";cu=3"));
}

struct tReadCase
{
  const char* Text;
  bool Success;
  int Exercise;  // the exercise after reading (starts as 1)
  int Entry3Module, Entry3Lesson;
  int Entry1Module;  // the previous table has ex1=7/8, ex3=9/9
};

class CourseSelectedRead : public ::testing::TestWithParam<tReadCase>
{};

TEST_P(CourseSelectedRead, ParsesStrictlyAndRestoresThePreviousTableOnFailure)
{
  const tReadCase& c = GetParam();
  tCourseSelected sel;
  // The starting table has exercise 1, ex1=7/8 and ex3=9/9, with IsValid false; a failed read must
  // bring all of these back.
  sel.SetExerciseID(estCurrent, tExerciseID::excChordId);
  sel.SetModuleAndLesson(estCurrent, tExerciseID::excChordId, 7, 8);
  sel.SetModuleAndLesson(estCurrent, tExerciseID::excIntvalComp, 9, 9);
  sel.SetIsValid(false);

  // Starts opposite to the expected result, so the check proves that SetStateStr sets it.
  bool success = !c.Success;
  sel.SetStateStr(estCurrent, QString::fromUtf8(c.Text), success);
  EXPECT_EQ(success, c.Success) << c.Text;
  EXPECT_EQ(Ord(sel.GetExerciseID(estCurrent)), c.Exercise) << c.Text;
  EXPECT_EQ(Entry(sel, estCurrent, 3), (tModuleNLesson{c.Entry3Module, c.Entry3Lesson})) << c.Text;
  EXPECT_EQ(Entry(sel, estCurrent, 1).Module, c.Entry1Module) << c.Text;
  EXPECT_FALSE(sel.IsValid()) << "reading never changes IsValid";
  // A successful read starts from an empty table. Entries the string does not name are zero, so
  // ex1 reads 0 after "ex3=2/5;cu=3" even though it was 7.
  if (c.Success) {
    for (int e : {0, 2, 14}) {
      EXPECT_EQ(Entry(sel, estCurrent, e), tModuleNLesson{}) << c.Text;
    }
  }
}

// Empty text and empty pieces succeed. Out-of-range entries (ex15, ex-1) and cu values (15, -1)
// are ignored, "cux=4" still selects exercise 4, "ex3=" is skipped, and negative values are
// accepted. Any malformed piece fails and restores the old table. However, in "cu=4;ex1=1" the
// exercise read before the failure stays at 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, CourseSelectedRead,
    ::testing::Values(tReadCase{"", true, 1, 0, 0, 0}, tReadCase{";;", true, 1, 0, 0, 0},
                      tReadCase{"ex3=2/5;cu=3", true, 3, 2, 5, 0}, tReadCase{"ex3=-2/-5", true, 1, -2, -5, 0},
                      tReadCase{"ex3=2", false, 1, 9, 9, 7}, tReadCase{"a=b=c", false, 1, 9, 9, 7},
                      tReadCase{"exq=1/1", false, 1, 9, 9, 7}, tReadCase{"ex=1/1", false, 1, 9, 9, 7},
                      tReadCase{"ex3=1/2/3", false, 1, 9, 9, 7}, tReadCase{"ex3=1/x", false, 1, 9, 9, 7},
                      tReadCase{"cu=x", false, 1, 9, 9, 7}, tReadCase{"ex15=1/1;ex-1=1/1", true, 1, 0, 0, 0},
                      tReadCase{"cu=15", true, 1, 0, 0, 0}, tReadCase{"cu=-1", true, 1, 0, 0, 0},
                      tReadCase{"cu=4;ex1=1", false, 4, 9, 9, 7}, tReadCase{"cux=4", true, 4, 0, 0, 0},
                      tReadCase{"ex3=;zz=1;ex1=4/4", true, 1, 0, 0, 4}, tReadCase{"ex3=2/5;", true, 1, 2, 5, 0}));

TEST(CourseSelected, ReadingBothStateTypesReportsAFailureOfEitherAndKeepsBothTables)
{
  tCourseSelected sel;
  sel.SetModuleAndLesson(estCurrent, tExerciseID::excChordId, 1, 1);
  sel.SetModuleAndLesson(estSaveState, tExerciseID::excChordId, 2, 2);
  bool success = true;
  // A failure in either table keeps both old tables.
  sel.SetStateStr(QStringLiteral("ex1=5/5;ex3=2"), success);
  EXPECT_FALSE(success);
  EXPECT_EQ(Entry(sel, estCurrent, 1), (tModuleNLesson{1, 1}));
  EXPECT_EQ(Entry(sel, estSaveState, 1), (tModuleNLesson{2, 2}));

  // A good string sets both tables, and the saved table's selected lesson is the entry that cu=1
  // names.
  sel.SetStateStr(QStringLiteral("ex1=5/6;cu=1"), success);
  EXPECT_TRUE(success);
  EXPECT_EQ(Entry(sel, estCurrent, 1), (tModuleNLesson{5, 6}));
  EXPECT_EQ(Entry(sel, estSaveState, 1), (tModuleNLesson{5, 6}));
  EXPECT_EQ(sel.GetSelectedLesson(estSaveState), (tModuleNLesson{5, 6}));
}

TEST(CourseSelected, WrittenStringsReadBack)
{
  tCourseSelected source;
  source.SetExerciseID(tExerciseID::excMelodyImit);
  // Entry e gets module e-3 and lesson 100*e, so negative modules and multi-digit lessons are
  // covered by the round trip.
  for (int e = 0; e < 15; ++e)
    source.SetModuleAndLesson(estCurrent, tExerciseID(e), e - 3, 100 * e);
  tCourseSelected copy;
  bool success = false;
  copy.SetStateStr(estCurrent, source.GetStateStr(estCurrent), success);
  ASSERT_TRUE(success);
  EXPECT_EQ(copy.GetExAreaLesson(estCurrent), source.GetExAreaLesson(estCurrent));
  EXPECT_EQ(copy.GetExerciseID(estCurrent), tExerciseID::excMelodyImit);
}

TEST(CourseSelected, SelectedLessonText)
{
  tCourseSelected sel;
  sel.SetExerciseID(tExerciseID::excScaleId);
  // Module 3, lesson 4 goes into the selected exercise's entry, 8 for excScaleId, in both tables,
  // and IsValid stays false.
  sel.SetSelectedLessonStr(QStringLiteral("3.4"));
  EXPECT_EQ(Entry(sel, estCurrent, 8), (tModuleNLesson{3, 4}));
  EXPECT_EQ(Entry(sel, estSaveState, 8), (tModuleNLesson{3, 4}));
  EXPECT_EQ(sel.GetSelectedLessonStr(estSaveState), QStringLiteral("3.4"));
  EXPECT_FALSE(sel.IsValid());

  // A missing part, a negative number, no dot or empty text each leave the lesson as it was.
  for (const char* unchanged : {"3.", ".4", "3.-1", "-1.2", "34", ""}) {
    sel.SetSelectedLessonStr(QString::fromUtf8(unchanged));
    EXPECT_EQ(sel.SelectedLesson(), (tModuleNLesson{3, 4})) << unchanged;
  }
  // Non-numeric text or a second dot throws eConvertError, and the lesson still stays 3.4.
  EXPECT_THROW(sel.SetSelectedLessonStr(QStringLiteral("x.1")), eConvertError);
  EXPECT_THROW(sel.SetSelectedLessonStr(QStringLiteral("1.2.3")), eConvertError);
  EXPECT_EQ(sel.SelectedLesson(), (tModuleNLesson{3, 4}));
}

TEST(CourseSelected, PropertiesWriteBothStateTypesAndAssignCopiesEverything)
{
  tCourseSelected sel;
  sel.SetExerciseID(tExerciseID::excRhythmRead);
  // Unlike the state-string setters, SetSelectedLesson makes the object valid.
  sel.SetSelectedLesson(tModuleNLesson{6, 1});
  EXPECT_TRUE(sel.IsValid());
  EXPECT_EQ(sel.GetSelectedLesson(estSaveState), (tModuleNLesson{6, 1}));

  tCourseSelected copy;
  // Assign copies validity as well as the saved table.
  copy.Assign(sel);
  EXPECT_TRUE(copy.IsValid());
  EXPECT_EQ(copy.GetStateStr(estSaveState), sel.GetStateStr(estSaveState));

  // Clearing the current table zeroes its lessons but keeps its exercise and leaves the saved
  // table as it was.
  copy.Clear(estCurrent);
  EXPECT_EQ(copy.GetExerciseID(estCurrent), tExerciseID::excRhythmRead) << "a clear keeps the exercise";
  EXPECT_EQ(copy.SelectedLesson(), tModuleNLesson{});
  EXPECT_EQ(copy.GetSelectedLesson(estSaveState), (tModuleNLesson{6, 1}));
}

}  // namespace
