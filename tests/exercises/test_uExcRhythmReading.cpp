// Rhythm reading with the real player's buffer, the real clap manager and claps from the
// computer keyboard on the player's clock.

#include "exercises/kvExcRealTimeEnv.h"
#include "exercises/uExcRealTime.h"

#include "engine/uAnswerEvaluators.h"
#include "engine/uExcBaseFlow.h"
#include "foundation/uDeveloperSettings.h"
#include "support/kvWarnCatcher.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace kvExcTest;
using enum tExerciseID;
using enum tControlledSetting;
using enum tFlowSectionIdentifier;

class tRaisingClaps : public tAERhythmClaps
{
public:
  int Evaluate(tVoiceStaff*, tVoiceListQuestion&) override { throw std::runtime_error("evaluator failed"); }
  using tAERhythmClaps::Evaluate;
};

class tTestRhythmReading : public tExcRhythmReading
{
public:
  void RaiseOnEvaluate(bool aRaise)
  {
    if (aRaise)
      fAnswerEvaluator = std::make_unique<tRaisingClaps>();
    else
      fAnswerEvaluator = std::make_unique<tAERhythmClaps>();
  }
};

class tRhythmReadingTest : public tRealTimeExcTest
{
protected:
  void SetUp() override
  {
    tRealTimeExcTest::SetUp();
    // The keyboard's latency as shipped.
    fSavedLatency = gDeveloperSettings.GetSettingInteger(tDeveloperSettingId::dsLatencyCompensateInputKeyboard);
    gDeveloperSettings.SetSettingInteger(tDeveloperSettingId::dsLatencyCompensateInputKeyboard, 40);
    fSetup = RhythmSetup(excRhythmRead);
    fSetup->SetEvaluationLevel(2);
    fExercise = tExcBase::Create<tTestRhythmReading>();
    Start(*fExercise, fSetup.get());
    tExControlSettings& control = fExercise->ControlSettings();
    control.SetAvailable(lsPlayCountIn, true);
    control.SetEnabled(lsPlayCountIn, true);
    control.SetChecked(lsPlayCountIn, true);
    control.SetCountInBars(1);
    control.SetChecked(lsEvaluateLength, false);
  }
  void TearDown() override
  {
    fExercise->SetExerciseState(tExerciseState::esSelectedPaused);
    fExercise->SetExerciseState(tExerciseState::esNotSelected);
    fExercise.reset();
    fSetup.reset();
    gDeveloperSettings.SetSettingInteger(tDeveloperSettingId::dsLatencyCompensateInputKeyboard, fSavedLatency);
    tRealTimeExcTest::TearDown();
  }
  int AnswerBeat() const
  {
    const tFlowSectionList& sections = fExercise->Flow()->FlowSections();
    for (int i = 0; i < sections.Count(); ++i)
      if (sections.Items(i).SectionID == fbiAnswerRecordStart)
        return sections.Items(i).Beat;
    return -1;
  }
  void Clap(uint32_t aMs)
  {
    fPlayer->Clock.Set(aMs);
    fClap->ClapDown(int(aMs), 0, tAnswerInputMethod::aipKeyboard);
    fClap->ClapUp(int(aMs + 90), tAnswerInputMethod::aipKeyboard);
  }
  // Button 1, then the buffer's beats; before each answer beat a clap aEarly ms before it, and
  // with aExtra one more halfway after the second note.
  void ClapAnswer(int aEarly, bool aExtra)
  {
    fExercise->RepeatQuestion();
    const int answer = AnswerBeat();
    ASSERT_GT(answer, 0);
    const int total = BufferBeats();
    ASSERT_EQ(total, answer + 4);
    Beats(*fExercise, 0, total, [&](int aBeat, uint32_t aStamp) {
      const int index = aBeat - answer;
      if (index >= 0 && index < 4)
        Clap(aStamp - uint32_t(aEarly));
      if (aExtra && index == 2)
        Clap(aStamp - uint32_t(BeatMs() / 2));
    });
    End(*fExercise, total);
  }

  int fSavedLatency = 0;
  std::unique_ptr<tRhythmExSetup> fSetup;
  std::unique_ptr<tTestRhythmReading> fExercise;
};

TEST_F(tRhythmReadingTest, KeyboardClapsAreScoredAgainstTheAnswerSection)
{
  tProgStrLines lines{{250, "perfect"}, {813, "tighter"}, {818, "(not counted)"}};
  fExercise->NewQuestion();
  ASSERT_EQ(fExercise->VoiceList()->QuestionVoiceSelected()->Count(), 4);
  EXPECT_EQ(fExercise->Flow()->IsPlaying(), tPlayItem::piNothing);  // the first question waits

  // 40 ms early, as the keyboard's latency is 40 ms: exact.
  ClapAnswer(40, false);
  EXPECT_TRUE(fExercise->Answered());
  EXPECT_FLOAT_EQ(fExercise->Stats().LastResult.Score, 100);
  EXPECT_EQ(fExercise->EvaluationText(), QString("perfect"));
  EXPECT_TRUE(fExercise->CorrectAnswer());

  // One clap too many: 87, not correct for a customised exercise (level 90).
  ClapAnswer(40, true);
  EXPECT_FLOAT_EQ(fExercise->Stats().LastResult.Score, 87);
  EXPECT_EQ(fExercise->EvaluationText(), QString("tighter (not counted)"));  // the try again is not counted
  EXPECT_FALSE(fExercise->CorrectAnswer());
  EXPECT_EQ(fExercise->Stats().QuestionsAnswered, 1);  // the try again is not stored
  EXPECT_EQ(fExercise->Stats().QuestionRepeatedAnswered, 2);
}

// The answer's card in the bar lights names what the user does there, as it does in the other
// kinds ("Sing the melody", "Clap"): in rhythm reading the user claps.
TEST_F(tRhythmReadingTest, TheAnswerCardSaysClap)
{
  tProgStrLines lines{{823, "Clap"}};
  // Selected anew, with the texts in place.
  fExercise->SetExerciseState(tExerciseState::esSelectedPaused);
  fExercise->SetExerciseState(tExerciseState::esNotSelected);
  fExercise->SetExerciseState(tExerciseState::esSelectedPaused);
  fExercise->SetExerciseState(tExerciseState::esSelectedActive);
  EXPECT_EQ(fExercise->GUIState().GetStringValue(tExcGuiProperty::egpFlowAnswerText), QString("Clap"));
}

TEST_F(tRhythmReadingTest, AClapBeforeTheAnswerSectionIsNotEvenActivity)
{
  fExercise->NewQuestion();
  fExercise->RepeatQuestion();
  fShared.UserActivityTimer->Tag = 1234;
  Beats(*fExercise, 0, 1);
  Clap(fT0 + 10);
  EXPECT_EQ(fShared.UserActivityTimer->Tag, 1234);
  const int answer = AnswerBeat();
  Beats(*fExercise, 1, answer);  // the beat before the answer opens the manager
  Clap(fT0 + uint32_t(answer * BeatMs()) - 40);
  EXPECT_EQ(fShared.UserActivityTimer->Tag, 0);
}

TEST_F(tRhythmReadingTest, AFailedScoringNeitherRecordsNorAnswers)
{
  fExercise->NewQuestion();
  fExercise->RaiseOnEvaluate(true);
  {
    tWarnCatcher reports;
    ClapAnswer(40, false);
  }
  EXPECT_FALSE(fExercise->Answered());
  EXPECT_EQ(fExercise->Stats().QuestionRepeatedAnswered, 0);
  fExercise->RaiseOnEvaluate(false);
  fExercise->EvaluateAnswer();
  fExercise->EvaluateAnswer();
  EXPECT_TRUE(fExercise->Answered());
  EXPECT_EQ(fExercise->Stats().QuestionRepeatedAnswered, 1);
  EXPECT_FLOAT_EQ(fExercise->Stats().LastResult.Score, 100);
}

}  // namespace
