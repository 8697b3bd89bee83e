/*
 * Tests tVMMain's text getters against the kernel's selected exercise. Without a selection, each
 * getter fails an assertion that names the method. With the interval exercise selected, the
 * question counts, result labels and lesson name are built from its statistics and from the
 * program strings the fixture installs. SetUserAssignedCourse is checked to warn and change
 * nothing outside the home screen.
 */
#include "kernel/uVMMain.h"

#include "kernel/kvKernelTestEnv.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "support/kvProgStrLines.h"
#include "support/kvWarnCatcher.h"

namespace {

using namespace kvKernelTest;
using enum tExerciseID;

class tVMMainTextsTest : public tKernelTest
{
protected:
  tVMMain fVM;
  // Installs the program strings for the ids the getters read, so expected texts can be written
  // literally, e.g. id 243 yields "Question 5 of 6 - Score: -".
  tProgStrLines fLines{{220, "%d of %d correct"},
                       {243, "Question %d of %s - Score: %s"},
                       {244, "Question %d: %s"},
                       {247, "%d questions"},
                       {248, "Question %d of %s"},
                       {5264, "Customized exercises"},
                       {6112, "Lesson"}};
};

TEST_F(tVMMainTextsTest, TextsWithoutASelectedExerciseFailTheirAssertion)
{
  ASSERT_EQ(Exercises().Selected(), nullptr);
  EXPECT_THROW(fVM.GetQuestionsAskedCount(), eAssertionFailed);
  EXPECT_THROW(fVM.GetLastResultStr(), eAssertionFailed);
  EXPECT_THROW(fVM.GetQuestionResultShort(), eAssertionFailed);
  // These four read the exercise unchecked once; each now names itself.
  const std::pair<const char*, std::function<void()>> unchecked[] = {
      {"GetLabelCorrectTotal", [this] { fVM.GetLabelCorrectTotal(); }},
      {"GetLabelQuestionXresult", [this] { fVM.GetLabelQuestionXresult(); }},
      {"GetLabelScoreValue", [this] { fVM.GetLabelScoreValue(); }},
      {"GetCurrentLessonShort", [this] { fVM.GetCurrentLessonShort(nullptr); }},
  };
  // A call that returns counts as a failure. The caught message must contain "tVMMain.<method>: ",
  // so an assertion raised under another name still fails.
  for (const auto& [method, call] : unchecked) {
    try {
      call();
      ADD_FAILURE() << method << " did not fail";
    } catch (const eAssertionFailed& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("tVMMain.%1: ").arg(QLatin1String(method))))
          << e.what();
    }
  }
}

TEST_F(tVMMainTextsTest, QuestionCountsOfLessonAndFreePractice)
{
  fKernel->SetMode(Ord(excIntvalId), false, true);
  tExcBase* exercise = Exercises().Selected();
  ASSERT_NE(exercise, nullptr);
  tExerciseStatistics& stats = exercise->Stats();

  // Nothing in the lesson and nothing asked: the short text is the endless sign alone.
  stats.QuestionsInLesson = 0;
  stats.QuestionsAsked = 0;
  EXPECT_EQ(fVM.GetQuestionResultShort(), QStringLiteral("∞"));
  stats.QuestionsInLesson = 10;
  // With a lesson length and nothing asked, the text is the count of questions from string 247,
  // here "10 questions".
  EXPECT_EQ(fVM.GetQuestionResultShort(), OSFormat(gProgStr[247], {10}));

  // Free practice, five asked and none answered: the total is endless, the score not yet known.
  stats.QuestionsInLesson = 0;
  stats.QuestionsAsked = 5;
  stats.QuestionsAnswered = 0;
  EXPECT_EQ(fVM.GetQuestionResultShort(), QStringLiteral("Question 5 of ∞ - Score: -"));
  // More asked than the lesson has: the supplemental questions count.
  stats.QuestionsInLesson = 4;
  // The total is 4 in the lesson plus 2 supplemental, which gives 6, while 5 have been asked.
  stats.SupplementalQuestions = 2;
  EXPECT_EQ(fVM.GetQuestionResultShort(), QStringLiteral("Question 5 of 6 - Score: -"));
  EXPECT_EQ(fVM.GetQuestionsAskedCount(), 5);
  // No question answered yet, so the result inserted into string 244 is "?".
  EXPECT_EQ(fVM.GetLabelQuestionXresult(), OSFormat(gProgStr[244], {5, QStringLiteral("?")}));
}

TEST_F(tVMMainTextsTest, LessonShortNamesModuleLessonAndTitle)
{
  fKernel->SetMode(Ord(excIntvalId), false, true);
  auto lesson = tCourseLesson::CreateForExercise(excIntvalId);
  // Module and lesson indexes are zero-based and shown one-based, so 0 and 0 read "1.1".
  lesson->SetModuleIndex(0);
  lesson->SetLessonIndex(0);
  EXPECT_EQ(fVM.GetCurrentLessonShort(lesson.get()),
            gProgStr[6112] + QStringLiteral(" 1.1 - ") + gProgStr.ExerciseTitle(excIntvalId));
  // An instruction lesson drops the exercise title: module 1 and lesson 2 read "Lesson 2.3".
  lesson->SetOption(tLessonOption::loInstructionLesson, true);
  lesson->SetModuleIndex(1);
  lesson->SetLessonIndex(2);
  EXPECT_EQ(fVM.GetCurrentLessonShort(lesson.get()), QStringLiteral("Lesson 2.3"));
  // Without a lesson the text names customized exercises and the exercise title.
  EXPECT_EQ(fVM.GetCurrentLessonShort(nullptr),
            gProgStr[5264] + QStringLiteral(" - ") + gProgStr.ExerciseTitle(excIntvalId));
}

TEST_F(tVMMainTextsTest, UserAssignedCourseOnlyOnTheHomeScreen)
{
  const QString path = WriteIntervalCourse("assigned.tut");
  // With an exercise selected the kernel is not on the home screen, which is the case under test.
  fKernel->SetMode(Ord(excIntvalId), false, true);
  ASSERT_NE(Exercises().Selected(), nullptr);
  // The visible courses are saved so the check after the call shows that nothing was assigned.
  const QString before = Mode().VisibleCoursesXML();
  tWarnCatcher warnings;
  fVM.SetUserAssignedCourse(path);
  EXPECT_TRUE(warnings.Contains(QStringLiteral("tVMMain.SetUserAssignedCourse: only allowed in Homescreen")));
  EXPECT_EQ(Mode().VisibleCoursesXML(), before);
}

}  // namespace
