// One lesson from the home screen to the lesson-finish panel, headless: a local login user, a
// one-lesson interval course, the real interval exercise, the MIDI player writing into a
// recording port with its beats returning through the kernel, and a multiple-choice answer.

#include "kernel/kvKernelTestEnv.h"

#include "controls/uCtrlBtnHost.h"
#include "exercises/kvExcTestEnv.h"
#include "exercises/uExcChords.h"
#include "input/uInstButtons.h"
#include "sound/uMidiPlayer.h"

#include <QAction>

#include <set>

namespace {

using namespace kvKernelTest;
using enum tExerciseID;
using enum tAppStateChanged;

class tKorKernelEndToEndTest : public tKernelTest
{
protected:
  void Press(int aButton)
  {
    QAction action;
    SetActionTag(&action, aButton);
    Exercises().Action_CtrlBtnExecute(&action);
  }
  std::set<int> SoundedTones() const
  {
    std::set<int> sounded;
    for (uint32_t word : fPlayer->System.SentTo("Synth"))
      if ((word & 0xF0) == 0x90 && (word & 0x0F) != 9 && ((word >> 16) & 0x7F) > 0)
        sounded.insert(int((word >> 8) & 0x7F));
    return sounded;
  }
};

TEST_F(tKorKernelEndToEndTest, ALessonFromTheHomeScreenToTheLessonFinishScores100)
{
  WriteIntervalCourse("lesson.tut");
  // The exercise screen's part: the manager and the answer buttons.
  kvExcTest::tManagerHost host(*Exercises().ExSharedRes());
  tInstMultipleChoice choices;
  choices.SetBounds(0, 0, 600, 100);
  choices.SetInstrumentManager(&host.Untimed);
  host.Untimed.SetMultipleChoiceEvaluateEvents({tInstEvent::ieMultipleChoiceClickPrimary});

  fKernel->AfterLogin();
  EXPECT_EQ(Exercises().SelectedIndex(), 0);
  fKernel->SetMode(Ord(excIntvalId), true, true);
  ASSERT_TRUE(fKernel->InCourseMode());
  ASSERT_NE(fKernel->CurrentLesson(), nullptr);
  auto* exercise = dynamic_cast<tExcIntervalId*>(Exercises().Selected());
  ASSERT_NE(exercise, nullptr);
  EXPECT_EQ(exercise->CurrentLesson(), fKernel->CurrentLesson());
  EXPECT_EQ(fScreens.back(), tExerciseScreenState::essShowWLessonIntro);

  // The lesson introduction's Begin.
  Exercises().SetSelectedState(tExerciseState::esSelectedActive);
  ASSERT_EQ(exercise->InstrumentManager(), &host.Untimed);
  fPlayer->System.ClearSent();
  Press(0);
  ASSERT_EQ(exercise->Stats().QuestionsAsked, 1);
  EXPECT_EQ(exercise->Flow()->IsPlaying(), tPlayItem::piQuestionAsk);
  fPlayer->RunAll();
  // The question's tones reached the port, and its beats the exercise, whose flow ended the
  // question.
  std::set<int> asked;
  tVoiceStaff* question = exercise->GetQuestionVoice();
  for (int i = 0; i < question->Count(); ++i)
    asked.insert(question->Items(i)->GetTone());
  EXPECT_FALSE(asked.empty());
  EXPECT_EQ(SoundedTones(), asked);
  EXPECT_EQ(exercise->Flow()->IsPlaying(), tPlayItem::piNothing);

  // The right answer completes the one-question lesson.
  tMultipleChoiceOptionList* options = exercise->VoiceList()->MultipleChoice();
  tMultipleChoiceOption* right = nullptr;
  for (int i = 0; i < options->Count(); ++i)
    if (options->Items(i)->OptionID() == exercise->VGQuestionList()->QuestionChordID())
      right = options->Items(i);
  ASSERT_NE(right, nullptr);
  host.Untimed.PostInstEvent(&choices, tInstEvent::ieMultipleChoiceClickPrimary, right);
  ASSERT_TRUE(exercise->Answered());
  ASSERT_TRUE(exercise->Stats().IsLastQuestionAnswered());

  fAnalytics.Clear();
  Press(0);  // new question: the lesson is finished
  EXPECT_EQ(fFinishScores, std::vector<float>{100.0f});
  ASSERT_FALSE(StateKinds().empty());
  EXPECT_EQ(StateKinds().front(), ascExerciseFinish);
  EXPECT_TRUE(States().front().Info.Exercise.Finished);
  EXPECT_EQ(States().front().Info.Exercise.TotalScore, 100);
  EXPECT_EQ(Exercises().GetSelectedState(), tExerciseState::esSelectedPaused);
  EXPECT_EQ(exercise->Stats().QuestionsAnswered, 0);  // reset
}

}  // namespace
