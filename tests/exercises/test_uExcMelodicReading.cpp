// Melody reading with the real player's buffer, the real pitch manager and a fake MIDI keyboard:
// the recording is scored by the pitch evaluator, texts, statistics and the next question.

#include "exercises/kvExcRealTimeEnv.h"
#include "exercises/uExcMelodicReading.h"
#include "input/kvAudioOutputFake.h"
#include "input/uInstExternal.h"
#include "sound/kvFakeWaveIn.h"
#include "sound/kvSoundSignals.h"
#include "foundation/uOSCommon_Notify.h"
#include "sound/uAudioInput.h"
#include "sound/uMidi.h"
#include "sound/uMidiDevices.h"

#include "engine/uAnswerEvaluators.h"
#include "engine/uExcBaseFlow.h"
#include "support/kvWarnCatcher.h"
#include "theory/uNote_RealTime.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace kvExcTest;
using enum tExerciseID;
using enum tControlledSetting;
using enum tFlowSectionIdentifier;

TEST(tMelodicEvaluationTextTest, TextsFollowTheRoundedResult)
{
  tProgStrLines lines{{250, "perfect"}, {251, "excellent"}, {814, "%d of %d"}, {815, "all"}, {816, "none"}};
  const struct
  {
    int Result, Correct, Evaluated;
    const char* Text;
  } cases[] = {{100, 5, 5, "perfect"}, {97, 0, 5, "excellent"}, {95, 1, 5, "excellent"}, {60, 3, 5, "3 of 5"},
               {94, 5, 5, "all"},      {10, 0, 5, "none"}};
  for (const auto& c : cases)
    EXPECT_EQ(MelodicEvaluationText(c.Result, c.Correct, c.Evaluated), QString(c.Text)) << c.Result;
}

// Scoring that fails.
class tRaisingPitch : public tAEPitch
{
public:
  // Always throws, so the exercise's handling of a failed scoring can be checked.
  int Evaluate(tVoiceStaff*, tVoiceListQuestion&) override { throw std::runtime_error("evaluator failed"); }
  using tAEPitch::Evaluate;
};

class tTestReading : public tExcMelodicReading
{
public:
  // Replaces the exercise's evaluator; RestoreEvaluator puts back a plain pitch evaluator.
  void RaiseOnEvaluate() { fAnswerEvaluator = std::make_unique<tRaisingPitch>(); }
  void RestoreEvaluator() { fAnswerEvaluator = std::make_unique<tAEPitch>(); }
};

class tMelodicReadingTest : public tRealTimeExcTest
{
};

TEST_F(tMelodicReadingTest, AMelodyPlayedOnTheKeyboardIsScoredAndTheNextQuestionFollowsFromTheQueue)
{
  tProgStrLines lines{{250, "perfect"}, {814, "%d of %d"}, {818, "(not counted)"}};
  auto setup = MelodySetup(excMelodyRead);
  auto exercise = tExcBase::Create<tTestReading>();
  Start(*exercise, setup.get());
  ASSERT_EQ(exercise->InstrumentManager(), fPitch.get());
  // Answers come from the MIDI keyboard, not the microphone.
  exercise->ControlSettings().SetChecked(lsWave, false);
  fPitch->SetRecordingIsAudio(false);

  // The first question waits for button 1.
  exercise->NewQuestion();
  // The question is asked but not played until RepeatQuestion.
  EXPECT_EQ(exercise->Stats().QuestionsAsked, 1);
  EXPECT_EQ(exercise->Flow()->IsPlaying(), tPlayItem::piNothing);
  tVoiceStaff* question = exercise->VoiceList()->QuestionVoiceSelected();
  ASSERT_NE(question, nullptr);
  ASSERT_EQ(question->Count(), 4);
  std::vector<int> tones;
  for (const tNote* note : *question)
    tones.push_back(note->GetTone());

  // Played right: 100.
  exercise->RepeatQuestion();
  EXPECT_EQ(exercise->Flow()->IsPlaying(), tPlayItem::piQuestionRecordAnswer);
  // Four answer beats follow the answer's start, one for each tone.
  EXPECT_EQ(BufferBeats(), AnswerBeat(*exercise) + 4);
  PlayAnswer(*exercise, tones);
  EXPECT_TRUE(exercise->Answered());
  EXPECT_FLOAT_EQ(exercise->Stats().LastResult.Score, 100);
  EXPECT_EQ(exercise->EvaluationText(), QString("perfect"));
  EXPECT_TRUE(exercise->CorrectAnswer());

  // Again with the third note a semitone off: 75, three of four, and not counted (the first
  // answer to the question counts).
  std::vector<int> wrong = tones;
  // One tone of four a semitone off gives 3 of 4, so a score of 75.
  wrong[2] += 1;
  exercise->RepeatQuestion();
  EXPECT_FALSE(exercise->Answered());
  PlayAnswer(*exercise, wrong);
  EXPECT_FLOAT_EQ(exercise->Stats().LastResult.Score, 75);
  // Only the first answer to a question counts, so this repeat is marked as not counted.
  EXPECT_EQ(exercise->EvaluationText(), QString("3 of 4 (not counted)"));
  EXPECT_FALSE(exercise->CorrectAnswer());

  // With the automatic new question and no delay, the next question comes from the queue after
  // the evaluation, once; it starts recording at once without the tonic of a single key.
  exercise->ControlSettings().SetAutoNewQuestionType(tAutoNewQuestionType::anqAlways);
  exercise->ControlSettings().SetAutoNewQuestionDelay(0);
  exercise->RepeatQuestion();
  PlayAnswer(*exercise, tones);
  // The next question is queued on the event loop, not asked during the evaluation.
  EXPECT_EQ(exercise->Stats().QuestionsAsked, 1);
  EXPECT_TRUE(exercise->IsAutomaticNewQuestion());
  QCoreApplication::processEvents();
  EXPECT_EQ(exercise->Stats().QuestionsAsked, 2);
  EXPECT_EQ(exercise->Flow()->IsPlaying(), tPlayItem::piQuestionRecordAnswer);
  EXPECT_FALSE(exercise->IsAutomaticNewQuestion());
  // A second pass of the event loop asks nothing more, so the queued question runs only once.
  QCoreApplication::processEvents();
  EXPECT_EQ(exercise->Stats().QuestionsAsked, 2);

  exercise->SetExerciseState(tExerciseState::esSelectedPaused);
  exercise->SetExerciseState(tExerciseState::esNotSelected);
}

TEST_F(tMelodicReadingTest, AFailedScoringNeitherRecordsNorAnswersAndTheQueuedQuestionDiesWithItsExercise)
{
  auto setup = MelodySetup(excMelodyRead);
  {
    auto exercise = tExcBase::Create<tTestReading>();
    Start(*exercise, setup.get());
    exercise->NewQuestion();
    exercise->RaiseOnEvaluate();
    exercise->RepeatQuestion();
    {
      tWarnCatcher reports;
      // The evaluator throws during the scoring; the warning it produces is caught here.
      PlayAnswer(*exercise, {});
    }
    EXPECT_FALSE(exercise->Answered());
    EXPECT_EQ(exercise->Stats().QuestionsAnswered, 0);
    EXPECT_EQ(exercise->Stats().QuestionRepeatedAnswered, 0);

    // Scored again: recorded once and answered; a second evaluation of the same answer is not
    // recorded again.
    exercise->RestoreEvaluator();
    // A delay of 0 queues the next question instead of starting the timer, as the check below
    // shows.
    exercise->ControlSettings().SetAutoNewQuestionType(tAutoNewQuestionType::anqAlways);
    exercise->ControlSettings().SetAutoNewQuestionDelay(0);
    exercise->EvaluateAnswer();
    EXPECT_FALSE(fShared.AutoNewQuestionTimer->Enabled());
    // Scoring the same answer again does not add to the answered counts.
    exercise->EvaluateAnswer();
    EXPECT_TRUE(exercise->Answered());
    EXPECT_EQ(exercise->Stats().QuestionsAnswered, 1);
    EXPECT_EQ(exercise->Stats().QuestionRepeatedAnswered, 1);

    // The queued next question does not run for a paused exercise...
    exercise->SetExerciseState(tExerciseState::esSelectedPaused);
    QCoreApplication::processEvents();
    EXPECT_EQ(exercise->Stats().QuestionsAsked, 1);
    exercise->SetExerciseState(tExerciseState::esSelectedActive);
    exercise->EvaluateAnswer();  // answered already: nothing new is queued
    QCoreApplication::processEvents();
    EXPECT_EQ(exercise->Stats().QuestionsAsked, 1);

    // ...nor after its exercise is gone.
    exercise->SetAnswered(false);
    exercise->EvaluateAnswer();
    ASSERT_TRUE(exercise->IsAutomaticNewQuestion());
    ASSERT_FALSE(fShared.AutoNewQuestionTimer->Enabled());  // queued, not the timer
    // The exercise is unselected and destroyed with the question still queued; processing events
    // afterwards must not reach it.
    exercise->SetExerciseState(tExerciseState::esSelectedPaused);
    exercise->SetExerciseState(tExerciseState::esNotSelected);
  }
  QCoreApplication::processEvents();  // under the sanitizers: no call into the freed exercise
}

TEST_F(tMelodicReadingTest, AFirstPitchOfTheOtherKindStartsNothingAndASingleKeyAutomaticQuestionSkipsTheTonic)
{
  auto setup = MelodySetup(excMelodyRead);
  setup->SetPlayTonic(true);
  auto exercise = tExcBase::Create<tTestReading>();
  Start(*exercise, setup.get());
  exercise->NewQuestion();
  // The setup allows only one key.
  ASSERT_TRUE(exercise->IsSingleKey());

  // The user's start plays the tonic first.
  exercise->RepeatQuestion();
  EXPECT_TRUE(exercise->Flow()->FirstSectionIs(fbiPlayTonicTones));
  // An automatic start does not.
  exercise->StopQuestion(true, false);
  exercise->ControlSettings().SetAutoNewQuestionType(tAutoNewQuestionType::anqAlways);
  // A delay of 2 starts the timer; calling its handler directly stands in for the tick.
  exercise->ControlSettings().SetAutoNewQuestionDelay(2);
  exercise->EvaluateAnswer();
  ASSERT_TRUE(exercise->IsAutomaticNewQuestion());
  exercise->AutoNewQuestionTimerTimer(nullptr);
  EXPECT_EQ(exercise->Stats().QuestionsAsked, 2);
  EXPECT_EQ(exercise->Flow()->IsPlaying(), tPlayItem::piQuestionRecordAnswer);
  EXPECT_FALSE(exercise->Flow()->FirstSectionIs(fbiPlayTonicTones));

  // Recording from the microphone: a first MIDI pitch is not the answer's start.
  exercise->ControlSettings().SetChecked(lsWave, true);
  fPitch->SetRecordingIsAudio(true);
  auto* list = dynamic_cast<tVoiceListRealTime*>(exercise->VoiceList());
  ASSERT_NE(list, nullptr);
  list->SetAnswerWaitTiming(tAnswerWaitTiming::uatTimedWaitForBars);
  list->SetWaitingForAnswer(true);
  exercise->ManagerEvent(fPitch.get(), tManagerEvent::meFirstPitchMidi, {}, int(fT0));
  EXPECT_TRUE(list->WaitingForAnswer());
  exercise->ManagerEvent(fPitch.get(), tManagerEvent::meFirstPitchAudio, {}, int(fT0));
  EXPECT_FALSE(list->WaitingForAnswer());

  exercise->StopQuestion(true, false);
  exercise->SetExerciseState(tExerciseState::esSelectedPaused);
  exercise->SetExerciseState(tExerciseState::esNotSelected);
}

TEST_F(tMelodicReadingTest, TheUsersAnswerPlaysAsMidiAfterACountInOrAsTheRecordedSound)
{
  tProgStrLines lines{{832, "Your answer"}};
  // Collects the audio playlist so the playback of the recorded answer can be counted.
  tPlaylistOnlyOutput output;
  fPitch->SetAudioOutput(&output);
  tFakeInst microphone(tInstrumentType::instAudioInput);
  microphone.SetInstrumentManager(fPitch.get());
  auto setup = MelodySetup(excMelodyRead);
  auto exercise = tExcBase::Create<tTestReading>();
  Start(*exercise, setup.get());
  tExControlSettings& control = exercise->ControlSettings();
  // The count-in has to be available and enabled before checking it has any effect.
  control.SetAvailable(lsPlayCountIn, true);
  control.SetEnabled(lsPlayCountIn, true);
  control.SetChecked(lsPlayCountIn, true);
  control.SetCountInBars(1);
  exercise->NewQuestion();
  std::vector<int> tones;
  for (const tNote* note : *exercise->VoiceList()->QuestionVoiceSelected())
    tones.push_back(note->GetTone());

  // Played on the keyboard: played back as MIDI after one count-in bar.
  control.SetChecked(lsWave, false);
  fPitch->SetRecordingIsAudio(false);
  exercise->RepeatQuestion();
  PlayAnswer(*exercise, tones);
  ASSERT_TRUE(exercise->Answered());
  // Button 2 plays the user's answer back.
  exercise->Button2Function();
  EXPECT_EQ(exercise->Flow()->IsPlaying(), tPlayItem::piUserAnswer);
  EXPECT_FALSE(fPitch->RecordedAudioStreamIsPlaying());
  const tFlowSectionList& sections = exercise->Flow()->FlowSections();
  ASSERT_EQ(sections.Count(), 2);
  EXPECT_EQ(sections.Items(0).SectionID, fbiCountInQuestion);
  EXPECT_EQ(sections.Items(1).SectionID, fbiQuestionPlayStart);
  // One count-in bar of four beats puts the start of the question at beat 4.
  EXPECT_EQ(sections.Items(1).Beat, 4);
  EXPECT_GT(BufferBeats(), 4);
  exercise->StopQuestion(true, false);

  // Sung: the stored sound plays and the player stays empty.
  control.SetChecked(lsWave, true);
  fPitch->SetRecordingIsAudio(true);
  // Keeps the sung audio so it can be played back.
  fPitch->SetStoreRecording(true);
  exercise->RepeatQuestion();
  const int answer = AnswerBeat(*exercise);
  const int total = BufferBeats();
  // Drives the player beat by beat. From the answer's beat on, one pitch per beat arrives 10 ms
  // after the beat, carrying the question's tone and some audio samples.
  for (int beat = 0; beat < total; ++beat) {
    const uint32_t stamp = fT0 + uint32_t(beat * BeatMs());
    fPlayer->Clock.Set(stamp);
    exercise->ReceiveTiming(stamp, beat / 4, 4, beat % 4, beat * 1680);
    if (beat >= answer) {
      tPitchData data;
      data.Timestamp = int32_t(stamp + 10);
      data.TriggerIsOpen = true;
      data.Tone = tones[size_t(beat - answer)];
      data.Audio.assign(4410, 0.25f);
      tListOfPitch list;
      list.Add(std::make_unique<tPitchItem>(data, -1));
      microphone.PostInstEvent(tInstEvent::iePitchData, &list);
    }
  }
  End(*exercise, total);
  ASSERT_TRUE(exercise->Answered());
  EXPECT_GT(fPitch->RecordedAudioDuration(), 0);
  exercise->Button2Function();
  EXPECT_EQ(exercise->Flow()->IsPlaying(), tPlayItem::piUserAnswer);
  EXPECT_TRUE(fPitch->RecordedAudioStreamIsPlaying());
  EXPECT_EQ(output.PlaylistCount(), 1);
  // The stored sound plays on its own, so the player's buffer holds no beats.
  EXPECT_EQ(BufferBeats(), 0);
  EXPECT_EQ(exercise->GUIState().GetStringValue(tExcGuiProperty::egpInfoText), QString("Your answer"));
  // The end of the sound stops the playback.
  fPitch->AudioAnswerPlaybackFinished();
  EXPECT_EQ(exercise->Flow()->IsPlaying(), tPlayItem::piNothing);
  EXPECT_FALSE(fPitch->RecordedAudioStreamIsPlaying());

  exercise->SetExerciseState(tExerciseState::esSelectedPaused);
  exercise->SetExerciseState(tExerciseState::esNotSelected);
}

}  // namespace

namespace {

// The MIDI keyboard instrument itself in place of the fake: per message the held notes of the
// MIDI input list are updated and the message handed on, as the kernel routes it.
TEST_F(tMelodicReadingTest, AMelodyPlayedThroughTheMidiInputIsScored)
{
  tProgStrLines lines{{250, "perfect"}, {814, "%d of %d"}, {818, "(not counted)"}};
  // Detaches the fake keyboard so only the real MIDI input feeds the pitch manager.
  fKeyboard->SetInstrumentManager(nullptr);
  tInstMidiInput keyboard;
  ASSERT_NE(gMidi, nullptr);
  tMidiInList& held = *gMidi->Input();
  keyboard.SetInstrumentManager(fPitch.get());
  // Sets the clock, updates the held-note list as the kernel would, then passes the message on.
  // Any status other than 0x90 is treated as a release.
  auto send = [&](uint32_t aMessage, uint32_t aMs) {
    fPlayer->Clock.Set(aMs);
    const auto note = uint8_t((aMessage >> 8) & 0x7F);
    if ((aMessage & 0xF0) == 0x90)
      held.AddNotesOn(note);
    else
      held.RemoveNotesOn(note);
    keyboard.MidiInData(aMessage);
  };
  auto setup = MelodySetup(excMelodyRead);
  auto exercise = tExcBase::Create<tTestReading>();
  Start(*exercise, setup.get());
  exercise->ControlSettings().SetChecked(lsWave, false);
  fPitch->SetRecordingIsAudio(false);
  exercise->NewQuestion();
  std::vector<int> tones;
  for (const tNote* note : *exercise->VoiceList()->QuestionVoiceSelected())
    tones.push_back(note->GetTone());
  ASSERT_EQ(tones.size(), 4U);

  auto play = [&](const std::vector<int>& aTones) {
    exercise->RepeatQuestion();
    const int answer = AnswerBeat(*exercise);
    ASSERT_GE(answer, 0);
    const int total = BufferBeats();
    for (int beat = 0; beat < total; ++beat) {
      const uint32_t stamp = fT0 + uint32_t(beat * BeatMs());
      fPlayer->Clock.Set(stamp);
      exercise->ReceiveTiming(stamp, beat / 4, 4, beat % 4, beat * 1680);
      const int index = beat - answer;
      if (index >= 0 && index < int(aTones.size())) {
        const uint32_t tone = uint32_t(aTones[size_t(index)]);
        // Note-on with velocity 90, 5 ms after the beat; the note-off comes 30 ms before the next
        // beat, so notes never overlap.
        send(0x90u | tone << 8 | 90u << 16, stamp + 5);
        send(0x80u | tone << 8 | 64u << 16, stamp + uint32_t(BeatMs()) - 30);
      }
    }
    End(*exercise, total);
  };
  play(tones);
  EXPECT_TRUE(exercise->Answered());
  EXPECT_FLOAT_EQ(exercise->Stats().LastResult.Score, 100);
  EXPECT_EQ(exercise->EvaluationText(), QString("perfect"));

  std::vector<int> wrong = tones;
  wrong[2] += 1;
  play(wrong);
  EXPECT_FLOAT_EQ(exercise->Stats().LastResult.Score, 75);
  EXPECT_EQ(exercise->EvaluationText(), QString("3 of 4 (not counted)"));
  // Every note was released.
  EXPECT_EQ(held.MidiNotesOnCount, 0);
  keyboard.SetInstrumentManager(nullptr);
  exercise->SetExerciseState(tExerciseState::esSelectedPaused);
  exercise->SetExerciseState(tExerciseState::esNotSelected);
}

}  // namespace

namespace {

// Sung: sines into the driven capture; per analysed buffer the kernel's part (the pitch of the
// buffer's copy, then the microphone instrument) is played by the message handler.
TEST_F(tMelodicReadingTest, AMelodySungIntoTheMicrophoneIsScored)
{
  tProgStrLines lines{{250, "perfect"}, {814, "%d of %d"}};
  // The raw pointer is kept because ownership passes to gAudioInput.
  auto backend = std::make_unique<tFakeWaveIn>();
  tFakeWaveIn* capture = backend.get();
  gAudioInput = std::make_unique<tAudioInputProcess>(std::move(backend));
  tInstAudioInput microphone;
  microphone.SetInstrumentManager(fPitch.get());
  int analysed = 0;
  // Handles only wave-sound messages. Each one is analysed into pitches, which go to the
  // microphone when any are found; every wave message is counted, found pitch or not.
  tOSMessageHandler handler([&](int aId, int aData1, intptr_t aData2) {
    if (aId != cWaveSoundMessage)
      return;
    tArrayOfPitchData pitches;
    if (gAudioInput->GetMidiTone(aData1, aData2, pitches))
      microphone.AudioInData(pitches);
    ++analysed;
  });
  SetAudioInputMessageHandler(&handler);
  // Starts real-time pitch analysis on the fake capture.
  ASSERT_TRUE(gAudioInput->Start(tAudioProcessingType::aptPitchRealTime, false));

  auto setup = MelodySetup(excMelodyRead);
  auto exercise = tExcBase::Create<tTestReading>();
  Start(*exercise, setup.get());
  exercise->ControlSettings().SetChecked(lsWave, true);
  fPitch->SetRecordingIsAudio(true);
  exercise->NewQuestion();
  std::vector<int> tones;
  for (const tNote* note : *exercise->VoiceList()->QuestionVoiceSelected())
    tones.push_back(note->GetTone());
  ASSERT_EQ(tones.size(), 4U);

  // Each beat of the answer: the tone for 9 buffers (46 ms each), then silence.
  int64_t sample = 0;
  auto sing = [&](const std::vector<int>& aTones) {
    exercise->RepeatQuestion();
    const int answer = AnswerBeat(*exercise);
    ASSERT_GE(answer, 0);
    const int total = BufferBeats();
    for (int beat = 0; beat < total; ++beat) {
      const uint32_t stamp = fT0 + uint32_t(beat * BeatMs());
      fPlayer->Clock.Set(stamp);
      exercise->ReceiveTiming(stamp, beat / 4, 4, beat % 4, beat * 1680);
      const int index = beat - answer;
      // BeatMs()/46 buffers per beat, with the clock moving one buffer at a time. The answer's
      // tone fills the first 9 buffers, and the rest are empty buffers.
      for (int b = 0; b < BeatMs() / 46; ++b) {
        fPlayer->Clock.Set(stamp + uint32_t(46 * (b + 1)));
        float frequency = 0;
        if (index >= 0 && index < int(aTones.size()) && b < 9)
          tPitchData::MidiToFreq(aTones[size_t(index)], frequency, 440.0);
        capture->Deliver(frequency > 0 ? SineBuffer(frequency, -20.0, sample) : tRecBuf{});
        sample += 2048;
        // Lets the queued wave message reach the handler before the next buffer.
        QCoreApplication::processEvents();
      }
    }
    End(*exercise, total);
  };
  sing(tones);
  EXPECT_GT(analysed, 0);
  EXPECT_TRUE(exercise->Answered());
  EXPECT_FLOAT_EQ(exercise->Stats().LastResult.Score, 100);
  EXPECT_EQ(exercise->EvaluationText(), QString("perfect"));

  std::vector<int> wrong = tones;
  wrong[2] += 1;
  sing(wrong);
  // The wrong third tone gives 3 of 4, a score of 75, as it does on the keyboard.
  EXPECT_FLOAT_EQ(exercise->Stats().LastResult.Score, 75);

  // The handler and the microphone are detached before the exercise is unselected and the audio
  // input is freed.
  SetAudioInputMessageHandler(nullptr);
  microphone.SetInstrumentManager(nullptr);
  exercise->SetExerciseState(tExerciseState::esSelectedPaused);
  exercise->SetExerciseState(tExerciseState::esNotSelected);
  gAudioInput.reset();
}

}  // namespace
