// The home screen headless, from a new local user's list to a passed lesson: the built standard
// courses and a course organised by exercise, the choice of course, activity and lesson, Begin
// through the kernel, the lesson played with the real interval exercise, and the pass state the
// lesson tree would show.
#include "app/kvHomeScreenTestEnv.h"

#include "controls/uCtrlBtnHost.h"
#include "exercises/kvExcTestEnv.h"
#include "exercises/uExcChords.h"
#include "input/uInstButtons.h"
#include "screens/results/uVMResults.h"

#include <QAction>
#include <gtest/gtest.h>

using namespace kvHomeScreenTest;

namespace {

using enum tExerciseID;

class tHomeScreenEndToEndTest : public tHomeScreenTest
{
protected:
  void TearDown() override
  {
    gVMResults.reset();
    tHomeScreenTest::TearDown();
  }
  void Press(int aButton)
  {
    QAction action;
    SetActionTag(&action, aButton);
    Exercises().Action_CtrlBtnExecute(&action);
  }
};

TEST_F(tHomeScreenEndToEndTest, FromTheListToAPassedLesson)
{
  gVMResults = tVMResults::Create();
  SetOwnCourse(WriteCourse("test.tut", "Test course", {{excIntvalId, excIntvalId, 3}, {excChordId, excChordId, 1}}));
  fKernel->AfterLogin();

  // The list: both standard courses, the test course, the customised exercises.
  fModel->RefreshContents(false, false);
  ASSERT_EQ(List().Count(), 4);
  EXPECT_EQ(List().Items(0)->Title(), "Ear Training");
  EXPECT_EQ(List().Items(1)->Title(), "Musicianship in Six Weeks");
  EXPECT_EQ(List().Items(3)->ExSetupSource(), tExSetupSource::ceCustomized);
  tTrainingModeItem* test = ItemOf(tCourseType::ctUserAssigned);
  ASSERT_NE(test, nullptr);

  // Course, activity, lesson 2.
  fModel->SetModeClicked(IndexOf(test));
  fModel->SetExerciseClicked(excIntvalId);
  fBegin.setEnabled(false);
  fModel->SetLessonClicked(0, 1, true);
  EXPECT_TRUE(fBegin.isEnabled());

  // Begin: the kernel shows the lesson introduction of interval identification.
  kvExcTest::tManagerHost host(*Exercises().ExSharedRes());
  tInstMultipleChoice choices;
  choices.SetBounds(0, 0, 600, 100);
  choices.SetInstrumentManager(&host.Untimed);
  host.Untimed.SetMultipleChoiceEvaluateEvents({tInstEvent::ieMultipleChoiceClickPrimary});
  fScreens.clear();
  fModel->DoBeginClick(nullptr);
  EXPECT_EQ(Exercises().SelectedIndex(), 2);
  ASSERT_FALSE(fScreens.empty());
  EXPECT_EQ(fScreens.back(), tExerciseScreenState::essShowWLessonIntro);
  ASSERT_NE(fKernel->CurrentLesson(), nullptr);
  EXPECT_EQ(fKernel->CurrentLesson()->GetTitle(), "1.2");

  // The one question of the lesson, answered right.
  auto* exercise = dynamic_cast<tExcIntervalId*>(Exercises().Selected());
  ASSERT_NE(exercise, nullptr);
  Exercises().SetSelectedState(tExerciseState::esSelectedActive);
  Press(0);
  fPlayer->RunAll();
  tMultipleChoiceOptionList* options = exercise->VoiceList()->MultipleChoice();
  tMultipleChoiceOption* right = nullptr;
  for (int i = 0; i < options->Count(); ++i)
    if (options->Items(i)->OptionID() == exercise->VGQuestionList()->QuestionChordID())
      right = options->Items(i);
  ASSERT_NE(right, nullptr);
  host.Untimed.PostInstEvent(&choices, tInstEvent::ieMultipleChoiceClickPrimary, right);
  ASSERT_TRUE(exercise->Stats().IsLastQuestionAnswered());
  Press(0);  // the lesson is finished and its result saved
  ASSERT_EQ(fFinishScores, std::vector<float>{100.0f});

  // The lesson tree's pass state of lesson 2, and of the module with one of three lessons passed.
  fModel->CreateResults();
  const uint64_t courseID = test->CourseHeader()->GetUniqueCourseID();
  const tCourseModule* module = test->FullCourse()->GetModuleList(excIntvalId).Items(0);
  int score = 0, completed = 0;
  EXPECT_EQ(fModel->GetPassState(courseID, module, 0, 1, score, completed), tPassState::pstPassed);
  EXPECT_EQ(score, 100);
  EXPECT_EQ(fModel->GetPassState(courseID, module, 0, 0, score, completed), tPassState::pstNotSet);
  EXPECT_EQ(fModel->GetPassState(courseID, module, 0, -1, score, completed), tPassState::pstInProgress);
  EXPECT_EQ(completed, 33);
}

}  // namespace
