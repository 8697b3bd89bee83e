// Interval comparison on the real generator and evaluator, the basic manager fed by a
// multiple-choice instrument and the MIDI player writing into a recording output.

#include "engine/kvEnginePlayer.h"
#include "exercises/kvExcTestEnv.h"
#include "exercises/uExcIntervalComparison.h"
#include "foundation/uRandom.h"
#include "input/kvInputFakes.h"
#include "support/kvProgStrLines.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace kvExcTest;
using enum tExerciseID;
using enum tExerciseState;

// Fixture that runs interval comparison against a real engine player, a test login user, a fake
// kernel and a manager host whose basic manager takes answers from a fake multiple-choice
// instrument; the global user and kernel are swapped in for each test and put back afterwards.
class tExcIntervalComparisonTest : public tToneLibraryTest
{
protected:
  // Order matters: the base fixture first, then the player, then the stored user and the global
  // swaps, and last the host, built on fShared, with the instrument registered on its basic
  // manager.
  void SetUp() override
  {
    tToneLibraryTest::SetUp();
    fPlayer = std::make_unique<tEnginePlayer>();
    gPath.Init();
    // Creates the folder that holds the settings file before the user is stored and reloaded.
    QDir().mkpath(QFileInfo(gPath.SettingFile()).path());
    ASSERT_TRUE(fUser.StoreAndReload());
    // SetExcLoginUser and SetExcKernel hand back what was set before; TearDown restores those
    // values in reverse order.
    fSavedUser = SetExcLoginUser(&fUser);
    fSavedKernel = SetExcKernel(&fKernel);
    fHost = std::make_unique<tManagerHost>(fShared);
    fHost->Basic.RegisterInstrument(&fChoices);
    // Only a primary click on an option counts as an answer event for the basic manager.
    fHost->Basic.SetMultipleChoiceEvaluateEvents({tInstEvent::ieMultipleChoiceClickPrimary});
  }
  // Undoes SetUp in reverse: the player callback first, because it captures this, then the host,
  // the kernel, the user, and last the player.
  void TearDown() override
  {
    if (fPlayer)
      fPlayer->Player->BufferPlayer()->fOnPlayerCallback = nullptr;
    fHost.reset();
    SetExcKernel(fSavedKernel);
    SetExcLoginUser(fSavedUser);
    fPlayer.reset();
    tToneLibraryTest::TearDown();
  }
  // Shares fShared with the exercise, routes the player's beats to it, gives it the setup through
  // aLesson or, when aLesson is null, as a custom setup, and then steps its state from paused to
  // active.
  void Start(tExcIntervalComparison& aExercise, tChordExSetup* aSetup, tFakeLesson* aLesson)
  {
    aExercise.SetSharedRessources(&fShared);
    fCurrent = &aExercise;
    // The player packs the exercise id with bar, beat and tick into one value. Only values whose
    // id matches the current exercise's ID reach ReceiveTiming; beats of any other id are dropped.
    fPlayer->Player->BufferPlayer()->fOnPlayerCallback = [this](tSender, uint64_t aValue, int32_t aTimeStamp) {
      int32_t id = 0, bar = 0, inBar = 0, beat = 0, ticks = 0;
      tMidiPlayer::UnpackCallbackData(aValue, id, bar, inBar, beat, ticks);
      if (fCurrent && id == int32_t(Ord(fCurrent->ExerciseID())))
        fCurrent->ReceiveTiming(uint32_t(aTimeStamp), bar, inBar, beat, ticks);
    };
    if (aLesson) {
      // The setup is placed in the lesson before SetLesson, so the lesson already carries it when
      // it is attached.
      aLesson->Setup = aSetup;
      aExercise.SetLesson(aLesson);
    } else {
      aExercise.SetCustomExSetup(aSetup);
    }
    aExercise.SetExerciseState(esSelectedPaused);
    aExercise.SetExerciseState(esSelectedActive);
  }
  // Returns the notes of every note-on sent to the "Synth" port, in the order they were sent,
  // leaving out channel 10 (index 9) and velocity 0. For example, word 0x00643C90 is status 0x90
  // on channel 0 with note 0x3C and velocity 0x64, so 60 is added.
  std::vector<int> SoundedTones()
  {
    std::vector<int> sounded;
    for (uint32_t word : fPlayer->System.SentTo("Synth"))
      if ((word & 0xF0) == 0x90 && (word & 0x0F) != 9 && ((word >> 16) & 0x7F) > 0)
        sounded.push_back(int((word >> 8) & 0x7F));
    return sounded;
  }

  tFixedWorkArea fWorkArea;
  std::unique_ptr<tEnginePlayer> fPlayer;
  tExcBase* fCurrent = nullptr;  // the exercise the player's beats go to
  tTestLoginUser fUser;
  iExcLoginUser* fSavedUser = nullptr;
  tFakeKernel fKernel;
  iExcKernel* fSavedKernel = nullptr;
  tExerciseSharedRessources fShared;
  std::unique_ptr<tManagerHost> fHost;
  // Registered on the host's basic manager in SetUp; the tests post their option clicks through
  // it.
  tFakeInst fChoices{tInstrumentType::instMultipleChoice};
};

TEST_F(tExcIntervalComparisonTest, OneCheckedIntervalDisablesTheNewQuestionButton)
{
  // A single allowed interval (4) gives nothing to compare against.
  auto setup = kvEngineTest::ChordSetup(excIntvalComp, {4}, {tPlayMethodFileV6::pcHarmonic});
  auto exercise = tExcBase::Create<tExcIntervalComparison>();
  Start(*exercise, setup.get(), nullptr);
  // The button is enabled by hand so that the check below shows NewQuestion switching it off.
  exercise->GUIState().SetCtrlBtnEnabled(0, true);
  exercise->NewQuestion();
  EXPECT_FALSE(exercise->GUIState().CtrlBtnSettings().ButtonSettings[0].Enabled);
  EXPECT_EQ(exercise->Stats().QuestionsAsked, 0);
  exercise->SetExerciseState(esNotSelected);
}

TEST_F(tExcIntervalComparisonTest, AClickDuringPlaybackEvaluatesOnceAndAfterTheAnswerReplays)
{
  // Binds these program strings for the duration of the test.
  tProgStrLines lines{{230, "Correct"}, {233, "Wrong"}, {407, "Continue when you are ready"}};
  auto setup = kvEngineTest::ChordSetup(excIntvalComp, {3, 4, 7}, {tPlayMethodFileV6::pcAscending});
  // The same question flow runs twice: once clicking the larger interval, once clicking the
  // smaller.
  for (const bool right : {true, false}) {
    // A fixed seed makes each pass's question repeatable.
    OSSetRandSeed(right ? 5 : 6);
    tFakeLesson lesson;
    auto exercise = tExcBase::Create<tExcIntervalComparison>();
    exercise->GUIState().SetVisibleElement(tVisibleElement::ewQuestionProgress, true);
    Start(*exercise, setup.get(), &lesson);
    // Clicks posted through fHost->Basic reach this exercise only because it is the exercise's
    // instrument manager.
    ASSERT_EQ(exercise->InstrumentManager(), &fHost->Basic);
    // Drops earlier messages so SoundedTones sees only this question's notes.
    fPlayer->System.ClearSent();
    exercise->NewQuestion();
    ASSERT_EQ(exercise->Stats().QuestionsAsked, 1);
    const auto& buttons = exercise->GUIState().CtrlBtnSettings().ButtonSettings;
    EXPECT_FALSE(buttons[0].Enabled);
    EXPECT_EQ(exercise->Flow()->IsPlaying(), tPlayItem::piQuestionAsk);
    // Interval A marks the start, interval B the second section, later.
    const tFlowSectionList& sections = exercise->Flow()->FlowSections();
    ASSERT_EQ(sections.Count(), 2);
    EXPECT_EQ(sections.Items(0).SectionID, tFlowSectionIdentifier::fbiQuestionPlayStart);
    EXPECT_EQ(sections.Items(1).SectionID, tFlowSectionIdentifier::fbiQuestionSection2);
    EXPECT_GT(sections.Items(1).Beat, sections.Items(0).Beat);

    // Interval A sounds before interval B.
    fPlayer->RunAll();
    tVoiceStaff* question = exercise->VoiceList()->QuestionVoiceSelected();
    // Two tones for each interval, A's pair first; the replay of option B below expects
    // expected[2] and expected[3].
    ASSERT_EQ(question->Count(), 4);
    std::vector<int> expected;
    for (int i = 0; i < 4; ++i)
      expected.push_back(question->Items(i)->GetTone());
    EXPECT_EQ(SoundedTones(), expected);
    EXPECT_FALSE(buttons[0].Enabled);
    // At the end of playback: replay and both single intervals offered, the focus on replay.
    EXPECT_EQ(exercise->Flow()->IsPlaying(), tPlayItem::piNothing);
    EXPECT_TRUE(buttons[1].Enabled);
    EXPECT_TRUE(buttons[2].Enabled);
    EXPECT_TRUE(buttons[3].Enabled);
    EXPECT_EQ(exercise->GUIState().CtrlBtnSettings().FocusedButtonIndex, 1);

    exercise->RepeatQuestion();  // playing again, then the click
    const tOptionIndex larger = exercise->VGIntvComp()->LargestInterval();
    // Clicks the larger interval when right is set and the other one when it is not. For example,
    // if B is larger, right gives clickB true (option 1) and wrong gives clickB false (option 0).
    const bool clickB = (larger == tOptionIndex::biButtonB) == right;
    // Option 0 stands for interval A and option 1 for interval B.
    tMultipleChoiceOption* option = exercise->VoiceList()->MultipleChoice()->Items(clickB ? 1 : 0);
    fHost->Basic.PostInstEvent(&fChoices, tInstEvent::ieMultipleChoiceClickPrimary, option);
    EXPECT_TRUE(exercise->Answered());
    EXPECT_EQ(exercise->Stats().QuestionsAnswered, 1);
    EXPECT_FLOAT_EQ(exercise->Stats().LastResult.Score, right ? 100 : 0);
    EXPECT_EQ(exercise->CorrectAnswer(), right);
    EXPECT_TRUE(buttons[0].Enabled);
    tMultipleChoiceOptionList* options = exercise->VoiceList()->MultipleChoice();
    // The option index that holds the larger interval.
    const int correctIndex = larger == tOptionIndex::biButtonA ? 0 : 1;
    EXPECT_EQ(options->Items(correctIndex)->QuestionRelation(), tQuestionRelation::qrCorrect);
    // The option that was not correct is only marked wrong when it was the one clicked.
    EXPECT_EQ(options->Items(1 - correctIndex)->QuestionRelation(),
              right ? tQuestionRelation::qrNotSelected : tQuestionRelation::qrWrong);
    // The evaluator's text already ends with the line that invites the next question: it shows once.
    const QString sub = exercise->GUIState().GetStringValue(tExcGuiProperty::egpInfoTextSub);
    // The message to continue (string 407) must appear exactly once on the sub line.
    EXPECT_EQ(sub.count(gProgStr.Lines(407)), 1) << sub.toStdString();
    fPlayer->RunAll();

    // After the answer a click replays that interval and is not evaluated again.
    fPlayer->System.ClearSent();
    // Option 1 is interval B; after the answer, the click only plays it again.
    fHost->Basic.PostInstEvent(&fChoices, tInstEvent::ieMultipleChoiceClickPrimary, options->Items(1));
    EXPECT_EQ(exercise->Stats().QuestionsAnswered, 1);
    EXPECT_EQ(exercise->Flow()->IsPlaying(), tPlayItem::piMultipleChoiceOption);
    fPlayer->RunAll();
    // Only B's two tones sound.
    EXPECT_EQ(SoundedTones(), (std::vector<int>{expected[2], expected[3]}));
    exercise->SetExerciseState(esNotSelected);
  }
}

TEST_F(tExcIntervalComparisonTest, CaptionsAndTheCountdownOnTheSubTextLine)
{
  // String 420 formats the remaining seconds into the countdown.
  tProgStrLines lines{{605, "Play A"}, {607, "Play B"}, {420, "%d s left"}, {615, "Which is larger?"}};
  auto setup = kvEngineTest::ChordSetup(excIntvalComp, {3, 4, 7}, {tPlayMethodFileV6::pcAscending});
  auto exercise = tExcBase::Create<tExcIntervalComparison>();
  const auto& buttons = exercise->GUIState().CtrlBtnSettings().ButtonSettings;
  // The captions and images of buttons 2 and 3 are set when the exercise is created, before Start.
  EXPECT_EQ(buttons[2].Caption, "Play A");
  EXPECT_EQ(buttons[3].Caption, "Play B");
  EXPECT_EQ(buttons[2].ImageIndex, tCtrlBtnImageKind::cbiPlayA);
  EXPECT_EQ(buttons[3].ImageIndex, tCtrlBtnImageKind::cbiPlayB);
  Start(*exercise, setup.get(), nullptr);
  exercise->SetAnswerTimeLimit(5);
  exercise->NewQuestion();
  fPlayer->RunAll();
  EXPECT_EQ(exercise->GUIState().GetStringValue(tExcGuiProperty::egpInfoText), "Which is larger?");
  // With a 5 s limit the countdown goes to the sub line, and the separate time-limit text stays
  // empty.
  exercise->UpdateTimeLimitText();
  EXPECT_EQ(exercise->GUIState().GetStringValue(tExcGuiProperty::egpInfoTextSub), "5 s left");
  EXPECT_TRUE(exercise->GUIState().GetStringValue(tExcGuiProperty::egpTimeLimitText).isEmpty());
  EXPECT_FALSE(exercise->GUIState().GetBooleanValue(tExcGuiProperty::egpTempGroupVisible));
  exercise->SetExerciseState(esNotSelected);
}

}  // namespace
