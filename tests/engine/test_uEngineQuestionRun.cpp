// One question run without a screen: generate, play through the MIDI player, walk the flow from
// the player's beats, evaluate a scripted answer, keep the statistics.

#include "engine/kvEnginePlayer.h"
#include "engine/kvEngineTestEnv.h"
#include "engine/uAnswerEvaluators.h"
#include "engine/uExcBaseFlow.h"
#include "engine/uExcBaseStats.h"
#include "engine/uVoiceGeneratorQuestionList.h"
#include "support/kvProgStrLines.h"
#include "theory/uKey.h"
#include "theory/uNote_PlayType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

using enum tPlayItem;

// The exercise's part: stopping the question returns the flow to idle.
struct tExercise : iFlowExerciseAxs
{
  // Set after construction, because the flow is itself built with a pointer to this exercise.
  tExcBaseFlow* Flow = nullptr;
  // One entry per stop: whether the user stopped, and whether playback ended.
  std::vector<std::pair<bool, bool>> Stops;
  void EvaluateAnswer() override {}
  // Clears the MIDI player before reporting the stop to the flow.
  void StopQuestion(bool aStoppedByUser, bool aEndOfPlayback) override
  {
    Stops.push_back({aStoppedByUser, aEndOfPlayback});
    gMidiPlayer->ClearAll(false, false);
    Flow->PlayingStopped();
  }
  void SetAnswered(bool aValue) override { Flow->QuestionIsAnswered = aValue; }
};

using tQuestionRunTest = tToneLibraryTest;

// Plays two chord-identification questions in ascending order, the first preceded by the tonic's
// root tones. The first answer is the right chord an octave down, which scores 100 with AnyOctave.
// The second answer raises the middle note a semitone and scores 0. The total is 50 with one star.
TEST_F(tQuestionRunTest, ChordQuestionPlaysWalksItsSectionsAndIsScored)
{
  tEnginePlayer player;
  auto setup = kvEngineTest::ChordSetup(tExerciseID::excChordId, {0, 1, 2}, {tPlayMethodFileV6::pcAscending});
  setup->SetQuestionCount(2);
  setup->SetPlayTonic(true);
  setup->SetPlayTonicType(tTonicType::tncRootTones);
  tVGQuestionList generator;
  generator.SetExerciseSetup(setup.get());
  generator.Reset();
  kvEngineTest::tQuestionScore score;

  tExControlSettings settings(tExerciseID::excChordId);
  settings.SetDefaultValues();
  tExGuiState gui;
  tExSharedRessourceHost shared;
  tExercise exercise;
  tExcNonRealTimeFlow flow(&exercise, &settings, &gui, &shared, {piQuestionAsk, piQuestionAskRepeat});
  exercise.Flow = &flow;
  flow.SetVoiceList(score.List.get());

  tExerciseStatistics stats(tExerciseID::excChordId, false);
  stats.SetLessonValues(2, 0, 75, 50, {});
  tAEQuestionList evaluator;
  evaluator.Init(setup.get());
  // The evaluator reads the same defined chords the generator draws its questions from.
  evaluator.DefinedChords = &generator.DefinedChords();
  evaluator.AnyOctave = true;

  tProgStrLines lines{{845, "Tonic"}};
  std::vector<QString> texts;
  gui.SetOnPropertyChanged([&texts](tExcGuiProperties* aSender, tExcGuiProperty aProperty) {
    if (aProperty == tExcGuiProperty::egpInfoText)
      texts.push_back(aSender->GetStringValue(aProperty));
  });
  // The kernel's part: each beat of the selected exercise reaches its flow.
  std::vector<int> beats;
  // Each packed callback value is unpacked and handed with its time stamp to HeartBeat. The beat
  // numbers are kept for the checks after playback.
  player.Player->BufferPlayer()->fOnPlayerCallback = [&](tSender, uint64_t aValue, int32_t aTimeStamp) {
    int32_t id = 0, bar = 0, inBar = 0, beat = 0, ticks = 0;
    tMidiPlayer::UnpackCallbackData(aValue, id, bar, inBar, beat, ticks);
    ASSERT_EQ(id, Ord(tExerciseID::excChordId));
    beats.push_back(beat);
    flow.HeartBeat(uint32_t(aTimeStamp), bar, inBar, beat, ticks);
  };

  for (int question = 0; question < 2; ++question) {
    generator.GenerateNew(score.Voice, *score.List);
    generator.UpdateMultipleChoice(*score.List, question == 0);
    stats.QuestionIsNowAsked(false);
    ASSERT_EQ(score.Voice->Count(), 3);

    player.System.ClearSent();
    beats.clear();
    gMidiPlayer->ClearAll(false, false);
    gMidiPlayer->SetCallingExerciseID(tExerciseID::excChordId);
    // Resets per question: flow sections, the answered flag and the play count, then marks the
    // question as playing.
    flow.Clear();
    flow.QuestionIsAnswered = false;
    flow.SetPlayQuestionCount(0);
    flow.SetIsPlaying(piQuestionAsk);
    flow.QuestionPlayText = QStringLiteral("Listen");
    // The first question is preceded by the tonic.
    gMidiPlayer->SetPlayTonicTones(question == 0);
    if (question == 0)
      flow.MidiPlayerAddLeadIn(&score.List->TimeSignature(), false, &score.List->Key(), 0);
    flow.SetBeatFromPlayer(tFlowSectionIdentifier::fbiQuestionPlayStart);
    const int sections = flow.FlowSections().Count();
    // The lead-in and tonic add sections before the first question: three sections there, one for
    // the second question.
    EXPECT_EQ(sections, question == 0 ? 3 : 1);
    texts.clear();
    gMidiPlayer->AddSingleVoice(score.Voice, &score.List->Playtype(), score.Voice->BackwardVoice(), 0, -1);
    gMidiPlayer->PlayBuffer(true);  // with beat pulses, which end with the end-of-playback word
    player.RunAll();

    // Every tone of the question reached the output; the flow counted one play and stopped at
    // the end of playback.
    std::set<int> sounded;
    // Collects the keys of MIDI note-on messages with nonzero velocity. The status is in the low
    // byte, the key in the next byte and the velocity in the third.
    for (uint32_t word : player.System.SentTo("Synth"))
      if ((word & 0xF0) == 0x90 && ((word >> 16) & 0x7F) > 0)
        sounded.insert(int((word >> 8) & 0x7F));
    std::set<int> asked;
    for (tNote* note : *score.Voice)
      asked.insert(note->Tone());
    // (with the tonic's root tones before the first question)
    EXPECT_TRUE(std::includes(sounded.begin(), sounded.end(), asked.begin(), asked.end()));
    if (question == 1) {
      // Without the tonic, the second question sounds exactly its own tones.
      EXPECT_EQ(sounded, asked);
    }
    ASSERT_FALSE(beats.empty());
    // The last beat to reach the flow is -2.
    EXPECT_EQ(beats.back(), -2);
    EXPECT_EQ(flow.PlayQuestionCount(), 1);
    const std::vector<QString> expected =
        question == 0 ? std::vector<QString>{"Tonic", "Listen"} : std::vector<QString>{"Listen"};
    EXPECT_EQ(texts, expected);
    ASSERT_EQ(exercise.Stops.size(), size_t(question + 1));
    // Stopped by the end of playback, not by the user.
    EXPECT_EQ(exercise.Stops.back(), std::make_pair(false, true));
    EXPECT_EQ(flow.IsPlaying(), piNothing);

    // A scripted answer: the right chord an octave lower first, then a wrong one.
    auto* answer = new tVoiceStaff(true, tVoiceRole::vrAnswer, QStringLiteral("answer"));
    score.List->Add(answer);
    for (tNote* note : *score.Voice) {
      auto* copy = new tNote();
      copy->SetRhythmProperties(tNoteValue::nvWhole, tNoteType::ntNormal, false);
      // Each answer note is an octave below the question note; in the second question the middle
      // note is also raised a semitone.
      copy->SetTone(note->Tone() - 12 + (question == 1 && note == score.Voice->Items(1) ? 1 : 0));
      answer->AddMonophonicNote(copy);
    }
    // The question's chord ID, variant and direction are copied from the generator before each
    // evaluation.
    evaluator.QuestionChordID = generator.QuestionChordID();
    evaluator.QuestionChordVariant = generator.QuestionChordVariant();
    evaluator.QuestionReversed = generator.QuestionReversed();
    const int result = evaluator.Evaluate(answer, *score.List);
    EXPECT_EQ(result, question == 0 ? 100 : 0);
    stats.QuestionIsNowAnswered(float(result), generator.QuestionChordID(), evaluator.AnswerID);
    stats.StoreAnswerDetails(*score.List, tVisibleElement::ewPiano, tVisibleElement::ewMultipleChoice,
                             evaluator.EvaluationMessage);
    exercise.SetAnswered(true);
    score.List->Remove(answer);
  }
  // The mean of 100 and 0 is 50, which earns one star with these lesson values.
  EXPECT_FLOAT_EQ(stats.TotalScore(), 50);
  EXPECT_EQ(stats.LastResultStars(), 1);
  EXPECT_TRUE(stats.IsLastQuestionAnswered());
  EXPECT_FLOAT_EQ(stats.GetAnswerDetails(0).Score, 100);
  // The second answer's stored details hold a non-empty voice list stream.
  EXPECT_FALSE(stats.GetAnswerDetails(1).VoiceListStream.isEmpty());
  EXPECT_EQ(stats.GetAnswerDetails(1).QuestionID, generator.QuestionChordID());
}

}  // namespace
