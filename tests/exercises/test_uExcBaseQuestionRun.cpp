// One question of a chord exercise without a screen: the question is played by the real MIDI
// player into a recording output, the flow follows the player's beats to the end of playback, a
// multiple-choice click through the untimed-cursor manager gives the answer, which is scored,
// counted and answered with the correct-answer sound and the automatic new question.

#include "engine/kvEnginePlayer.h"
#include "exercises/kvExcTestEnv.h"
#include "input/kvInputFakes.h"
#include "sound/uAudioOutput.h"

#include <QFile>

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace kvExcTest;
using enum tExerciseID;
using enum tExerciseState;
using enum tControlledSetting;

class tExcQuestionRunTest : public tToneLibraryTest
{
protected:
  tFixedWorkArea fWorkArea;
};

TEST_F(tExcQuestionRunTest, AChordQuestionIsPlayedAnsweredByAClickScoredAndFollowedAutomatically)
{
  for (const bool countIn : {false, true}) {
    tEnginePlayer player;  // the temporary data root of this run
    gPath.Init();
    QDir().mkpath(QFileInfo(gPath.SettingFile()).path());
    for (const char* name : {"Correct.wav", "Wrong.wav"})  // staged by the build
      ASSERT_TRUE(QFile::exists(gPath.MediaFolder() + name)) << name;
    gAudioOutput = std::make_unique<tAudioOutput>();

    // The logged-in user: sound effects on, automatic new question after 2 s.
    tTestLoginUser user;
    tUserSettings& settings = user.Settings();
    settings.D.Wave.SoundeffectsEnabled = true;
    settings.D.Wave.SetCorrectSound(QStringLiteral("Correct.wav"));
    settings.D.Wave.SetWrongSound(QStringLiteral("Wrong.wav"));
    settings.SetControlledSettingInt(lsAutoNewQuestion, excChordId, 2);
    settings.SetControlledSettingInt(lsAutoNewQuestionDelay, excChordId, countIn ? 0 : 2);
    ASSERT_TRUE(user.StoreAndReload());
    iExcLoginUser* savedUser = SetExcLoginUser(&user);
    tFakeKernel kernel;
    iExcKernel* savedKernel = SetExcKernel(&kernel);

    auto setup = kvEngineTest::ChordSetup(excChordId, {0, 1, 2}, {tPlayMethodFileV6::pcAscending});
    setup->SetQuestionCount(2);
    tExerciseSharedRessources shared;
    tManagerHost host(shared);
    tFakeInst choices{tInstrumentType::instMultipleChoice};
    host.Untimed.RegisterInstrument(&choices);
    host.Untimed.SetMultipleChoiceEvaluateEvents({tInstEvent::ieMultipleChoiceClickPrimary});
    {
      auto exercise = tExcBase::Create<tTestChordExc>();
      exercise->SetSharedRessources(&shared);
      exercise->SetCustomExSetup(setup.get());
      if (countIn) {
        tExControlSettings& control = exercise->ControlSettings();
        control.SetAvailable(lsPlayCountIn, true);
        control.SetEnabled(lsPlayCountIn, true);
        control.SetChecked(lsPlayCountIn, true);
        control.SetCountInBars(1);
        exercise->CountIn = true;
      }
      ASSERT_EQ(exercise->ControlSettings().AutoNewQuestionType(), tAutoNewQuestionType::anqAlways);
      exercise->SetExerciseState(esSelectedPaused);
      exercise->SetExerciseState(esSelectedActive);
      ASSERT_EQ(exercise->InstrumentManager(), &host.Untimed);
      EXPECT_EQ(exercise->Flow()->GetHasCountInBar(false), countIn);

      // The kernel's part: the player's beats reach the selected exercise.
      std::vector<int> beats;
      player.Player->BufferPlayer()->fOnPlayerCallback = [&](tSender, uint64_t aValue, int32_t aTimeStamp) {
        int32_t id = 0, bar = 0, inBar = 0, beat = 0, ticks = 0;
        tMidiPlayer::UnpackCallbackData(aValue, id, bar, inBar, beat, ticks);
        EXPECT_EQ(id, Ord(excChordId));
        beats.push_back(beat);
        exercise->ReceiveTiming(uint32_t(aTimeStamp), bar, inBar, beat, ticks);
      };

      player.System.ClearSent();
      exercise->NewQuestion();
      EXPECT_EQ(exercise->Stats().QuestionsAsked, 1);
      EXPECT_EQ(exercise->Flow()->IsPlaying(), tPlayItem::piQuestionAsk);
      player.RunAll();

      // Every tone of the question reached the output; the flow stopped the question at the end.
      std::set<int> sounded;
      for (uint32_t word : player.System.SentTo("Synth"))
        if ((word & 0xF0) == 0x90 && (word & 0x0F) != 9 && ((word >> 16) & 0x7F) > 0)
          sounded.insert(int((word >> 8) & 0x7F));
      std::set<int> asked;
      for (int i = 0; i < exercise->Question->Count(); ++i)
        asked.insert(exercise->Question->Items(i)->GetTone());
      EXPECT_EQ(asked.size(), 3u);
      EXPECT_EQ(sounded, asked);
      ASSERT_FALSE(beats.empty());
      EXPECT_EQ(beats.back(), -2);
      EXPECT_EQ(exercise->Stops, 1);
      EXPECT_EQ(exercise->Flow()->IsPlaying(), tPlayItem::piNothing);
      EXPECT_FALSE(exercise->Answered());
      EXPECT_FALSE(shared.AutoNewQuestionTimer->Enabled());

      // The click on the right option.
      tMultipleChoiceOptionList* options = exercise->VoiceList()->MultipleChoice();
      tMultipleChoiceOption* right = nullptr;
      for (int i = 0; i < options->Count(); ++i)
        if (options->Items(i)->OptionID() == exercise->Generator().QuestionChordID())
          right = options->Items(i);
      ASSERT_NE(right, nullptr);
      host.Untimed.PostInstEvent(&choices, tInstEvent::ieMultipleChoiceClickPrimary, right);

      EXPECT_EQ(exercise->Evaluations, 1);
      EXPECT_EQ(exercise->Answer->Count(), 3);
      EXPECT_FLOAT_EQ(exercise->Stats().LastResult.Score, 100);
      EXPECT_TRUE(exercise->CorrectAnswer());
      EXPECT_TRUE(exercise->Answered());
      EXPECT_TRUE(host.Untimed.IsAnswered());
      EXPECT_EQ(exercise->GUIState().GetIntegerValue(tExcGuiProperty::egpQuestionProgSetResult), 2);
      EXPECT_EQ(exercise->GUIState().GetIntegerValue(tExcGuiProperty::egpThumpsUpDown), 1);
      EXPECT_EQ(gAudioOutput->PlaylistCount(), 1);  // the correct-answer sound
      EXPECT_TRUE(shared.AutoNewQuestionTimer->Enabled());

      exercise->SetExerciseState(esSelectedPaused);
      EXPECT_FALSE(shared.AutoNewQuestionTimer->Enabled());
      exercise->SetExerciseState(esNotSelected);
    }
    SetExcKernel(savedKernel);
    SetExcLoginUser(savedUser);
    gAudioOutput.reset();
  }
}

}  // namespace
