// The main window's view model with a running interval lesson: the add-interval command, the
// texts after an answered question, and a user-assigned course opened from the home screen.

#include "kernel/uVMMain.h"

#include "kernel/kvKernelTestEnv.h"

#include "controls/uCtrlBtnHost.h"
#include "engine/uVoiceGeneratorQuestionList.h"
#include "exercises/kvExcTestEnv.h"
#include "exercises/uExcChords.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "input/uInstButtons.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "support/kvProgStrLines.h"
#include "users/uRecentFiles.h"

#include <QAction>
#include <QFile>

namespace {

using namespace kvKernelTest;
using enum tExerciseID;

class tVMMainCommandsTest : public tKernelTest
{
protected:
  void Press(int aButton)
  {
    QAction action;
    SetActionTag(&action, aButton);
    Exercises().Action_CtrlBtnExecute(&action);
  }
  // An interval lesson, active, its first question asked and played.
  tExcIntervalId* AskFirstQuestion(kvExcTest::tManagerHost& aHost)
  {
    WriteIntervalCourse("lesson.tut", 1);
    aHost.Untimed.SetMultipleChoiceEvaluateEvents({tInstEvent::ieMultipleChoiceClickPrimary});
    fKernel->AfterLogin();
    fKernel->SetMode(Ord(excIntvalId), true, true);
    auto* exercise = dynamic_cast<tExcIntervalId*>(Exercises().Selected());
    if (!exercise)
      return nullptr;
    Exercises().SetSelectedState(tExerciseState::esSelectedActive);
    Press(0);
    fPlayer->RunAll();
    return exercise;
  }

  tVMMain fVM;
  tProgStrLines fLines{{220, "%d of %d correct"},
                       {230, "Correct"},
                       {233, "Wrong"},
                       {244, "Question %d: %s"},
                       {5014, "The course could not be opened."}};
};

// Adding an interval reaches the note-editing manager only while the exercise is active; a
// paused exercise and one that cannot add intervals are left alone.
TEST_F(tVMMainCommandsTest, AddRelativeToneOnlyForAnActiveExerciseThatAddsIntervals)
{
  kvExcTest::tManagerHost host(*Exercises().ExSharedRes());
  tExcIntervalId* exercise = AskFirstQuestion(host);
  ASSERT_NE(exercise, nullptr);
  ASSERT_EQ(exercise->InstrumentManager(), &host.Untimed);
  ASSERT_TRUE(exercise->GetExerciseProperty(tExerciseProperty::epCanAddIntervals));
  tVoiceEdit* answer = host.Untimed.EditVoice();
  ASSERT_NE(answer, nullptr);
  const int before = answer->Count();

  Exercises().SetSelectedState(tExerciseState::esSelectedPaused);
  fVM.AddRelativeTone(3);
  EXPECT_EQ(answer->Count(), before);

  Exercises().SetSelectedState(tExerciseState::esSelectedActive);
  fVM.AddRelativeTone(3);
  EXPECT_EQ(answer->Count(), before + 1);

  // Home: nothing selected, nothing happens.
  fKernel->SetMode(0, true, true);
  fVM.AddRelativeTone(3);
}

// After a right answer: the last result, the correct count and the score. The count is of right
// answers (the statistics' CorrectAnswers is the mean score, which read "100 of 1 correct").
TEST_F(tVMMainCommandsTest, TextsAfterAnAnsweredQuestion)
{
  kvExcTest::tManagerHost host(*Exercises().ExSharedRes());
  tExcIntervalId* exercise = AskFirstQuestion(host);
  ASSERT_NE(exercise, nullptr);
  EXPECT_EQ(fVM.GetLastResultStr(), QStringLiteral("?"));

  tMultipleChoiceOptionList* options = exercise->VoiceList()->MultipleChoice();
  tMultipleChoiceOption* right = nullptr;
  for (int i = 0; i < options->Count(); ++i)
    if (options->Items(i)->OptionID() == exercise->VGQuestionList()->QuestionChordID())
      right = options->Items(i);
  ASSERT_NE(right, nullptr);
  tInstMultipleChoice choices;
  choices.SetInstrumentManager(&host.Untimed);
  host.Untimed.PostInstEvent(&choices, tInstEvent::ieMultipleChoiceClickPrimary, right);
  ASSERT_TRUE(exercise->Answered());

  EXPECT_EQ(fVM.GetLastResultStr(), QStringLiteral("Correct"));
  EXPECT_EQ(fVM.GetLabelCorrectTotal(), QStringLiteral("1 of 1 correct"));
  EXPECT_EQ(fVM.GetLabelQuestionXresult(), QStringLiteral("Question 1: Correct"));
  const tExerciseStatistics& stats = exercise->Stats();
  EXPECT_EQ(fVM.GetLabelScoreValue(),
            QStringLiteral("100% - ") + gProgStr.GetScoreString(stats.TotalScore(), stats.ResultFailLevel));
  // Three right of four: counted answers, not the mean score.
  exercise->Stats().TotalResultSum = 300;
  exercise->Stats().QuestionsAnswered = 4;
  EXPECT_EQ(fVM.GetLabelCorrectTotal(), QStringLiteral("3 of 4 correct"));
  choices.SetInstrumentManager(nullptr);
}

// From the home screen a course that loads becomes the user's assigned course, is remembered as
// a recent file and refreshes the home screen; one that does not load is shown with its path.
TEST_F(tVMMainCommandsTest, UserAssignedCourseFromTheHomeScreen)
{
  const QString path = WriteIntervalCourse("assigned.tut");
  fKernel->SetMode(0, true, true);
  Mode().SetUserAssignedCourse(QString());
  ASSERT_EQ(Mode().ExSetupSource(), tExSetupSource::ceCustomized);
  ASSERT_EQ(Exercises().Selected(), nullptr);
  fHome.Calls.clear();
  fVM.SetUserAssignedCourse(path);
  EXPECT_EQ(Mode().ExSetupSource(), tExSetupSource::ceCourse);
  EXPECT_TRUE(fKernel->RecentFiles()->FileList().contains(path));
  EXPECT_EQ(fHome.Calls, QStringList{QStringLiteral("Refresh:0,0")});

  const QString broken = fRoot->FilePath("broken.tut");
  QFile file(broken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a course");
  file.close();
  fHome.Calls.clear();
  fDialogs.Clear();
  Mode().SetUserAssignedCourse(QString());
  fVM.SetUserAssignedCourse(broken);
  EXPECT_EQ(Mode().ExSetupSource(), tExSetupSource::ceCustomized);
  EXPECT_TRUE(fHome.Calls.isEmpty());
  bool shown = false;
  for (const auto& call : fDialogs.Calls())
    shown = shown || call.Text.contains(QStringLiteral("The course could not be opened."));
  EXPECT_TRUE(shown);
}

}  // namespace
