// Melody and rhythm imitation: the buffer of one exchange (question repetitions, answer bars), the
// play limit, continuous questions appended at the last answer beat, and the waiting-state check
// on the beat.

#include "exercises/kvExcRealTimeEnv.h"
#include "exercises/kvExcStaffSpacing.h"
#include "exercises/uExcImitation.h"

#include "engine/uAnswerEvaluators.h"
#include "engine/uExcBaseFlow.h"
#include "foundation/uDeveloperSettings.h"
#include "support/kvProgStrLines.h"
#include "support/kvWarnCatcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

using namespace kvExcTest;
using enum tExerciseID;
using enum tControlledSetting;
using enum tFlowSectionIdentifier;
using enum tExcGuiProperty;

class tRaisingClaps : public tAERhythmClaps
{
public:
  int Evaluate(tVoiceStaff*, tVoiceListQuestion&) override { throw std::runtime_error("evaluator failed"); }
  using tAERhythmClaps::Evaluate;
};

class tTestRhythmImitation : public tExcRhythmImitation
{
public:
  void RaiseOnEvaluate() { fAnswerEvaluator = std::make_unique<tRaisingClaps>(); }
};

int SectionCount(const tExcBase& aExercise, tFlowSectionIdentifier aSection)
{
  int count = 0;
  const tFlowSectionList& sections = aExercise.Flow()->FlowSections();
  for (int i = 0; i < sections.Count(); ++i)
    count += sections.Items(i).SectionID == aSection ? 1 : 0;
  return count;
}

int SectionBeat(const tExcBase& aExercise, tFlowSectionIdentifier aSection)
{
  const tFlowSectionList& sections = aExercise.Flow()->FlowSections();
  for (int i = 0; i < sections.Count(); ++i)
    if (sections.Items(i).SectionID == aSection)
      return sections.Items(i).Beat;
  return -1;
}

// Count-ins off: the buffer holds only questions and answer bars.
void NoCountIn(tExcBase& aExercise)
{
  aExercise.ControlSettings().SetChecked(lsPlayCountIn, false);
}

void SetMaxPlays(tExcBase& aExercise, int aValue)
{
  tExControlSettings& control = aExercise.ControlSettings();
  control.SetAvailable(lsMaxPlayQuestion, true);
  control.SetEnabled(lsMaxPlayQuestion, true);
  control.SetIntegerValue(lsMaxPlayQuestion, aValue);
}

class tImitationTest : public tRealTimeExcTest
{
protected:
  void SetUp() override
  {
    tRealTimeExcTest::SetUp();
    fSetup = RhythmSetup(excRhythmImit);
    // Quarters and eighths: the answer does not wait for the first clap.
    fSetup->SetSelectedNoteValues(ntNormal, {nvQuarter, nvEighth});
    fExercise = tExcBase::Create<tExcRhythmImitation>();
  }
  void TearDown() override
  {
    if (fExercise->ExerciseState() != tExerciseState::esNotSelected) {
      fExercise->SetExerciseState(tExerciseState::esSelectedPaused);
      fExercise->SetExerciseState(tExerciseState::esNotSelected);
    }
    fExercise.reset();
    fSetup.reset();
    tRealTimeExcTest::TearDown();
  }
  std::unique_ptr<tRhythmExSetup> fSetup;
  std::unique_ptr<tExcRhythmImitation> fExercise;
};

TEST_F(tImitationTest, TheQuestionIsRepeatedInTheBufferUpToThePlayLimit)
{
  Start(*fExercise, fSetup.get());
  NoCountIn(*fExercise);
  EXPECT_EQ(fExercise->SetupWaitTiming(), tAnswerWaitTiming::uatNoWaiting);
  SetMaxPlays(*fExercise, 3);
  fExercise->NewQuestion();
  EXPECT_EQ(SectionCount(*fExercise, fbiQuestionPlayStart), 3);
  EXPECT_EQ(SectionCount(*fExercise, fbiAnswerRecordStart), 1);
  // Question plays (4 beats each) then one answer bar.
  EXPECT_EQ(BufferBeats(), 3 * 4 + 4);

  const struct
  {
    int PlayCount, Questions;
  } cases[] = {{0, 3}, {1, 2}, {2, 1}, {3, 1}, {7, 1}};
  for (const auto& c : cases) {
    fExercise->Flow()->SetIsPlaying(tPlayItem::piNothing);
    fExercise->Flow()->SetPlayQuestionCount(c.PlayCount);
    fExercise->BeginRecording(false);
    EXPECT_EQ(SectionCount(*fExercise, fbiQuestionPlayStart), c.Questions) << c.PlayCount;
    EXPECT_EQ(BufferBeats(), 4 * c.Questions + 4) << c.PlayCount;
  }
}

TEST_F(tImitationTest, StoppingAfterThePlayLimitEvaluatesAndAsksNothing)
{
  Start(*fExercise, fSetup.get());
  SetMaxPlays(*fExercise, 3);
  fExercise->ControlSettings().SetAutoNewQuestionType(tAutoNewQuestionType::anqAlways);
  fExercise->NewQuestion();
  fExercise->Flow()->SetPlayQuestionCount(3);
  fExercise->StopQuestion(true, false);
  EXPECT_TRUE(fExercise->Answered());
  EXPECT_EQ(fExercise->Stats().QuestionsAnswered, 1);
  EXPECT_EQ(fExercise->Stats().QuestionsAsked, 1);
  EXPECT_EQ(fExercise->Flow()->IsPlaying(), tPlayItem::piNothing);
  EXPECT_FALSE(fShared.AutoNewQuestionTimer->Enabled());
}

TEST_F(tImitationTest, TheNextQuestionJoinsTheBufferAtTheLastAnswerBeatUnlessTheLessonsLastWasAsked)
{
  for (const int questions : {5, 1}) {
    fSetup->SetQuestionCount(uint16_t(questions));
    Start(*fExercise, fSetup.get());
    NoCountIn(*fExercise);
    fExercise->ControlSettings().SetAutoNewQuestionType(tAutoNewQuestionType::anqAlways);
    fExercise->NewQuestion();
    const int answer = SectionBeat(*fExercise, fbiAnswerRecordStart);
    ASSERT_EQ(answer, 4);
    ASSERT_EQ(BufferBeats(), 8);
    Beats(*fExercise, 0, 7);
    EXPECT_EQ(BufferBeats(), 8) << questions;
    EXPECT_FALSE(fExercise->IsGeneratedInAdvance());
    Beats(*fExercise, 7, 8);  // the last beat of the last answer bar
    if (questions == 1) {
      EXPECT_EQ(BufferBeats(), 8);
      EXPECT_FALSE(fExercise->IsGeneratedInAdvance());
    } else {
      EXPECT_EQ(BufferBeats(), 12) << "the next question follows the answer";
      EXPECT_TRUE(fExercise->IsGeneratedInAdvance());
      const tVoiceListQuestion* next = fExercise->NextVoiceList();
      // The end of the answer section: evaluated, and the next question runs on the same buffer.
      Beats(*fExercise, 8, 9);
      EXPECT_EQ(fExercise->Stats().QuestionsAnswered, 1);
      EXPECT_EQ(fExercise->Stats().QuestionsAsked, 2);
      EXPECT_EQ(fExercise->VoiceList(), next);
      EXPECT_FALSE(fExercise->IsGeneratedInAdvance());
      EXPECT_EQ(fExercise->Flow()->IsPlaying(), tPlayItem::piQuestionRecordAnswer);
      EXPECT_EQ(BufferBeats(), 16) << "its answer bar was appended";
    }
    fExercise->StopQuestion(true, false);
    fExercise->SetExerciseState(tExerciseState::esSelectedPaused);
    fExercise->SetExerciseState(tExerciseState::esNotSelected);
    fExercise->ResetExercise();
  }
}

TEST_F(tImitationTest, AnUntimedWaitOnTheLastAnswerBeatIsReportedThereAndNothingIsThrown)
{
  auto setup = MelodySetup(excMelodyImit);
  auto melody = tExcBase::Create<tExcMelodicImitation>();
  Start(*melody, setup.get());
  melody->ControlSettings().SetAutoNewQuestionType(tAutoNewQuestionType::anqAlways);
  melody->NewQuestion();
  auto* list = dynamic_cast<tVoiceListRealTime*>(melody->VoiceList());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->AnswerWaitTiming(), tAnswerWaitTiming::uatNoWaiting);
  const int answer = SectionBeat(*melody, fbiAnswerRecordStart);
  const int beats = BufferBeats();
  Beats(*melody, 0, answer + 1);
  list->SetWaitingForAnswer(true);  // an inconsistent state
  {
    tWarnCatcher reports;
    EXPECT_NO_THROW(Beats(*melody, answer + 1, answer + 4));
  }
  EXPECT_EQ(BufferBeats(), beats);
  EXPECT_FALSE(melody->IsGeneratedInAdvance());
  melody->StopQuestion(true, false);
  melody->SetExerciseState(tExerciseState::esSelectedPaused);
  melody->SetExerciseState(tExerciseState::esNotSelected);
}

TEST_F(tImitationTest, PlainQuartersIn44WaitForTheFirstClap)
{
  auto quarters = RhythmSetup(excRhythmImit);
  Start(*fExercise, quarters.get());
  NoCountIn(*fExercise);
  EXPECT_EQ(fExercise->SetupWaitTiming(), tAnswerWaitTiming::uatTimedWaitForBars);
  fExercise->NewQuestion();
  EXPECT_EQ(BufferBeats(), 4 + 4);  // the question and one waiting bar
  auto* list = dynamic_cast<tVoiceListRealTime*>(fExercise->VoiceList());
  EXPECT_TRUE(list->WaitingForAnswer());
  fExercise->StopQuestion(true, false);
}

TEST_F(tImitationTest, AFailedScoringAtTheEndOfTheAnswerNeitherRecordsNorAnswersNorContinues)
{
  auto exercise = tExcBase::Create<tTestRhythmImitation>();
  Start(*exercise, fSetup.get());
  NoCountIn(*exercise);
  exercise->ControlSettings().SetAutoNewQuestionType(tAutoNewQuestionType::anqAlways);
  exercise->NewQuestion();
  exercise->RaiseOnEvaluate();
  {
    tWarnCatcher reports;
    Beats(*exercise, 0, 9);  // beat 8 ends the answer section
  }
  EXPECT_FALSE(exercise->Answered());
  EXPECT_EQ(exercise->Stats().QuestionRepeatedAnswered, 0);
  EXPECT_EQ(exercise->Stats().QuestionsAsked, 1);
  exercise->StopQuestion(true, false);
  exercise->SetExerciseState(tExerciseState::esSelectedPaused);
  exercise->SetExerciseState(tExerciseState::esNotSelected);
}

// A question tried again after its answer gets its new answer rated and shown, but only the first
// answer to a question counts: the text says so, in agreement with the score and the question's
// progress cell, which keep the first answer. Claps of the keyboard, through the clap manager and
// the exercise's own evaluation at the end of the answer bar.
TEST_F(tImitationTest, AnAnswerAfterTryAgainIsShownAsNotCounted)
{
  tProgStrLines lines{{250, "Perfect!"}, {816, "Not right this time"}, {818, "(not counted)"}};
  const int savedLatency = gDeveloperSettings.GetSettingInteger(tDeveloperSettingId::dsLatencyCompensateInputKeyboard);
  gDeveloperSettings.SetSettingInteger(tDeveloperSettingId::dsLatencyCompensateInputKeyboard, 0);
  fSetup->SetEvaluationLevel(2);
  Start(*fExercise, fSetup.get());
  NoCountIn(*fExercise);
  fExercise->ControlSettings().SetChecked(lsEvaluateLength, false);
  fExercise->ControlSettings().SetAutoNewQuestionType(tAutoNewQuestionType::anqDisabled);
  const tExGuiState& gui = fExercise->GUIState();

  // Plays the exchange from the start of the buffer, clapping each note of the question in time
  // (aClapped) or not at all.
  const auto play = [&](bool aClapped) {
    const int answer = SectionBeat(*fExercise, fbiAnswerRecordStart);
    const int total = BufferBeats();
    ASSERT_GT(answer, 0);
    std::vector<uint32_t> claps;
    double at = fT0 + answer * BeatMs();
    for (const tNote* note : *fExercise->VoiceList()->QuestionVoiceSelected()) {
      if (!note->IsRest())
        claps.push_back(uint32_t(std::lround(at)));
      at += note->GetDurationAtTempo(120);
    }
    ASSERT_GE(claps.size(), 2u);
    size_t next = 0;
    const auto clapUpTo = [&](uint32_t aBefore) {
      for (; aClapped && next < claps.size() && claps[next] < aBefore; ++next) {
        fPlayer->Clock.Set(claps[next]);
        fClap->ClapDown(int(claps[next]), 0, tAnswerInputMethod::aipKeyboard);
        fClap->ClapUp(int(claps[next] + 60), tAnswerInputMethod::aipKeyboard);
      }
    };
    // A clap at or after a beat is given before the next one, when the clock has passed it.
    Beats(*fExercise, 0, total, [&](int, uint32_t aStamp) { clapUpTo(aStamp); });
    clapUpTo(fT0 + uint32_t(total * BeatMs()));
    End(*fExercise, total);
  };

  // The first answer, not clapped: counted as 0.
  fExercise->NewQuestion();
  play(false);
  ASSERT_TRUE(fExercise->Answered());
  EXPECT_TRUE(fExercise->Stats().AnswerIsStored);
  EXPECT_FLOAT_EQ(fExercise->Stats().TotalScore(), 0);
  EXPECT_EQ(fExercise->EvaluationText(), QString("Not right this time"));
  EXPECT_EQ(gui.GetIntegerValue(egpQuestionProgSetResult), 0);

  // Try again, clapped right: rated and shown as perfect, and said to be not counted.
  fExercise->RepeatQuestion();
  play(true);
  ASSERT_TRUE(fExercise->Answered());
  EXPECT_FLOAT_EQ(fExercise->Stats().LastResult.Score, 100);
  EXPECT_FALSE(fExercise->Stats().AnswerIsStored);
  EXPECT_EQ(gui.GetIntegerValue(egpStarRating), 6);
  EXPECT_EQ(fExercise->EvaluationText(), QString("Perfect! (not counted)"));
  EXPECT_TRUE(gui.GetStringValue(egpInfoTextSub).contains(QStringLiteral("(not counted)")))
      << gui.GetStringValue(egpInfoTextSub).toStdString();
  EXPECT_EQ(fExercise->Stats().QuestionsAnswered, 1);
  EXPECT_FLOAT_EQ(fExercise->Stats().TotalScore(), 0);
  EXPECT_EQ(gui.GetIntegerValue(egpQuestionProgSetResult), 0);

  // A new question clapped right at once: counted, and nothing more is said.
  fExercise->NewQuestion();
  play(true);
  ASSERT_TRUE(fExercise->Answered());
  EXPECT_TRUE(fExercise->Stats().AnswerIsStored);
  EXPECT_EQ(fExercise->EvaluationText(), QString("Perfect!"));
  EXPECT_FLOAT_EQ(fExercise->Stats().TotalScore(), 50);
  EXPECT_EQ(gui.GetIntegerValue(egpQuestionProgSetResult), 2);
  EXPECT_FALSE(gui.GetStringValue(egpInfoTextSub).contains(QStringLiteral("not counted")));
  gDeveloperSettings.SetSettingInteger(tDeveloperSettingId::dsLatencyCompensateInputKeyboard, savedLatency);
}

// The view of a wrong answer to a bar of two half notes: the staff gives the bar the room a 4/4
// bar of eighths gets (within a fifth of it), and no value less than its least room.
TEST_F(tImitationTest, AWrongAnswersBarOfHalfNotesGetsTheRoomOfABarOfEighths)
{
  ShapeRhythm(*fSetup, {nvHalf}, 1);
  Start(*fExercise, fSetup.get());
  NoCountIn(*fExercise);
  fExercise->ControlSettings().SetAutoNewQuestionType(tAutoNewQuestionType::anqDisabled);
  fExercise->NewQuestion();
  const tVoiceStaff* question = fExercise->VoiceList()->QuestionVoiceSelected();
  ASSERT_EQ(question->Count(), 2);
  ASSERT_EQ(question->Items(0)->NoteValue(), nvHalf);
  // Not clapped.
  const int total = BufferBeats();
  Beats(*fExercise, 0, total);
  End(*fExercise, total);
  ASSERT_TRUE(fExercise->Answered());
  ASSERT_FALSE(fExercise->CorrectAnswer());
  ASSERT_TRUE(question->Visible());

  const tStaffViewRooms view = ViewRooms(*fClap);
  const double eighths = EighthsBarWidth();
  ASSERT_GT(eighths, 0);
  EXPECT_GE(view.FirstBarWidth, 0.8 * eighths) << view.FirstBarWidth << " beside " << eighths;
  EXPECT_EQ(view.SpacingFindings, 0) << view.FirstFinding.toStdString();
}

// The instruction line tells the replay limit as it is: without a limit the question comes again
// until the student answers, and a limit taken back leaves no count behind.
TEST_F(tImitationTest, TheInstructionLineTellsTheReplayLimitAsChosen)
{
  tProgStrLines lines{{839, "Listen, then sing. %s"},
                      {5184, "No limit."},
                      {5185, "Once only."},
                      {5186, "Up to %d plays."},
                      {406, "Press New question to begin"}};
  auto setup = MelodySetup(excMelodyImit);
  auto melody = tExcBase::Create<tExcMelodicImitation>();
  Start(*melody, setup.get());
  NoCountIn(*melody);
  const auto line = [&] { return melody->GUIState().GetStringValue(egpInfoTextSub).toStdString(); };
  melody->SetMaxPlayQuestion(3);
  EXPECT_EQ(line(), "Press New question to begin\r\nListen, then sing. Up to 3 plays.");
  melody->SetMaxPlayQuestion(0);
  EXPECT_EQ(line(), "Press New question to begin\r\nListen, then sing. No limit.");
  melody->NewQuestion();
  EXPECT_EQ(line(), "Listen, then sing. No limit.");
  melody->SetMaxPlayQuestion(1);
  EXPECT_EQ(line(), "Listen, then sing. Once only.");
  melody->SetExerciseState(tExerciseState::esSelectedPaused);
  melody->SetExerciseState(tExerciseState::esNotSelected);
}

TEST_F(tImitationTest, AMelodyImitatedOnTheKeyboardIsScoredAndTheNotationShown)
{
  fUser.Settings().D.AutoShowRhythm = false;
  auto setup = MelodySetup(excMelodyImit);
  auto melody = tExcBase::Create<tExcMelodicImitation>();
  Start(*melody, setup.get());
  NoCountIn(*melody);
  melody->ControlSettings().SetChecked(lsWave, false);
  fPitch->SetRecordingIsAudio(false);
  melody->NewQuestion();
  EXPECT_FALSE(melody->GUIState().GetBooleanValue(tExcGuiProperty::egpTempGroupVisible));
  std::vector<int> tones;
  for (const tNote* note : *melody->VoiceList()->QuestionVoiceSelected())
    tones.push_back(note->GetTone());
  ASSERT_EQ(tones.size(), 4u);
  // (A melody with rhythm takes the user's count-in choice again with each question.)
  const int answer = SectionBeat(*melody, fbiAnswerRecordStart);
  const int total = BufferBeats();
  ASSERT_EQ(total, answer + 4);
  for (int beat = 0; beat < total; ++beat) {
    const uint32_t stamp = fT0 + uint32_t(beat * BeatMs());
    fPlayer->Clock.Set(stamp);
    melody->ReceiveTiming(stamp, beat / 4, 4, beat % 4, beat * 1680);
    if (beat >= answer) {
      Key(true, tones[size_t(beat - answer)], stamp + 5);
      Key(false, tones[size_t(beat - answer)], stamp + uint32_t(BeatMs()) - 30);
    }
  }
  End(*melody, total);
  EXPECT_TRUE(melody->Answered());
  EXPECT_FLOAT_EQ(melody->Stats().LastResult.Score, 100);
  EXPECT_EQ(melody->Flow()->IsPlaying(), tPlayItem::piNothing);
  EXPECT_EQ(melody->Stats().QuestionsAsked, 1);
  // Button 3 shows the notation first, then plays the question.
  melody->Button3Function();
  EXPECT_TRUE(melody->GUIState().GetBooleanValue(tExcGuiProperty::egpTempGroupVisible));
  EXPECT_EQ(melody->GUIState().CtrlBtnSettings().ButtonSettings[3].ImageIndex, tCtrlBtnImageKind::cbiPlayQuestion);
  melody->SetExerciseState(tExerciseState::esSelectedPaused);
  melody->SetExerciseState(tExerciseState::esNotSelected);
}

}  // namespace
