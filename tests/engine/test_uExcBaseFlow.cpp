/*
 * Tests the non-real-time exercise flow and its section list, driving the flow only through
 * HeartBeat calls and direct setters. The fakes turn each callback from the flow into a string or
 * a recorded bar, and tLoggingFlow notes the beat count at which every section starts. The fixture
 * builds a 4/4 question score and connects the flow to the settings, GUI state, shared-resource
 * host and fake manager. Most tests first set what is playing, then add or mark sections, then
 * feed beats and check the recorded calls, texts and counters.
 */
#include "engine/uExcBaseFlow.h"

#include "engine/kvEngineTestEnv.h"
#include "engine/kvEnginePlayer.h"
#include "theory/uKey.h"
#include "support/kvProgStrLines.h"
#include "support/kvWarnCatcher.h"
#include "theory/uTimeSignature.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using enum tFlowSectionIdentifier;
using enum tPlayItem;
using enum tExcGuiProperty;

// Records each exercise callback as a short string, so a test can compare the exact order of calls
// with one vector.
struct tFakeExercise : iFlowExerciseAxs
{
  void EvaluateAnswer() override { Calls.push_back("evaluate"); }
  void StopQuestion(bool aStoppedByUser, bool aEndOfPlayback) override
  {
    // A stop by the user is checked before end of playback, so the string names the user when both
    // flags are set.
    Calls.push_back(aStoppedByUser ? "stop by user" : aEndOfPlayback ? "stop at end" : "stop");
  }
  void SetAnswered(bool) override { Calls.push_back("answered"); }
  std::vector<std::string> Calls;
};

// Counts refreshes and keeps every bar number passed in, so tests can check the bar cursor per bar
// and the closing -1.
struct tFakeManager : iFlowManagerAxs
{
  void Refresh() override { ++Refreshes; }
  void SetBarPlaying(int aBarNum) override { Bars.push_back(aBarNum); }
  void SetReadOnly(bool) override {}
  int Refreshes = 0;
  std::vector<int> Bars;
};

// Logs every section processed, in order.
class tLoggingFlow : public tExcNonRealTimeFlow
{
public:
  using tExcNonRealTimeFlow::tExcNonRealTimeFlow;
  // The entry is pushed before the base class runs, so it pairs the section with BeatCount as it
  // stands on entry to this beat.
  void ProcessBeat(uint32_t aTimeStamp, int aBarNum, int aBeatsInBar, int aCurrentBeat, tFlowSectionIdentifier aSection,
                   tSectionBeatType aSectionBeatType) override
  {
    if (aSectionBeatType == tSectionBeatType::sbtFirstBeatOfSection)
      Started.push_back({BeatCount, aSection});
    tExcNonRealTimeFlow::ProcessBeat(aTimeStamp, aBarNum, aBeatsInBar, aCurrentBeat, aSection, aSectionBeatType);
  }
  std::vector<std::pair<int, tFlowSectionIdentifier>> Started;
};

class tFlowTest : public tToneLibraryTest
{
protected:
  // fFlow is the last member declared, so fExercise, fSettings, fGui and fShared are all
  // constructed before their addresses are handed to it.
  tFlowTest()
      : fSettings(tExerciseID::excChordId),
        fFlow(&fExercise, &fSettings, &fGui, &fShared,
              tPlayItemSet{piQuestionAsk, piQuestionAskRepeat, piUserAnswer, piQuestionCorrectAnswer})
  {
    fSettings.SetDefaultValues();
    // Four beats a bar matches the bar and beat arithmetic in Play.
    fScore.List->TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    fFlow.SetVoiceList(fScore.List.get());
    fFlow.SetInstrumentManager(&fManager);
  }
  // A four-beat-per-bar buffer: beats 0 .. aBeats-1, then the end of playback, each as the
  // player's callback word unpacked.
  void Play(int aBeats, int aFirstBar = 0)
  {
    // The loop runs aBeats + 1 times. The last pass is the end marker: bar -1, zero beats in the
    // bar and current beat -2. For Play(8), beats 0..7 report bars 0,0,0,0,1,1,1,1 and beats 0..3
    // in each bar.
    for (int beat = 0; beat <= aBeats; ++beat) {
      const bool end = beat == aBeats;
      const int32_t word =
          tMidiPlayer::PackCallbackData(1, end ? -1 : aFirstBar + beat / 4, end ? 0 : 4, end ? -2 : beat % 4);
      int32_t id = 0, bar = 0, inBar = 0, current = 0, ticks = 0;
      // The word goes through the same pack and unpack as the player's callback. Casting through
      // int64_t keeps a negative word negative. Beats are 500 ms apart, starting at 1000.
      tMidiPlayer::UnpackCallbackData(uint64_t(int64_t(word)), id, bar, inBar, current, ticks);
      ASSERT_EQ(id, 1);
      fFlow.HeartBeat(uint32_t(1000 + 500 * beat), bar, inBar, current, ticks);
    }
  }
  // A lead-in of root tones; the beat at which the tonic display ends.
  int AddTonicLeadIn()
  {
    // With a root tone and root-tone tonic type, the lead-in must create exactly two sections: one
    // at beat 0 and one where the tonic display ends.
    fScore.List->Key().SetScaleRootMidiTone(60);
    fScore.List->Key().SetTonicType(tTonicType::tncRootTones);
    gMidiPlayer->SetPlayTonicTones(true);
    fFlow.MidiPlayerAddLeadIn(&fScore.List->TimeSignature(), false, &fScore.List->Key(), 0);
    EXPECT_EQ(fFlow.FlowSections().Count(), 2);
    EXPECT_EQ(fFlow.FlowSections().Items(0).Beat, 0);
    return fFlow.FlowSections().Items(1).Beat;
  }
  tEnginePlayer fPlayer;
  tFakeExercise fExercise;
  tFakeManager fManager;
  tExControlSettings fSettings;
  tExGuiState fGui;
  tExSharedRessourceHost fShared;
  kvEngineTest::tQuestionScore fScore;
  tLoggingFlow fFlow;
};

TEST_F(tFlowTest, SectionsOnOneBeatAreProcessedInListOrder)
{
  // Supplies the texts for ids 845 and 820 while the test runs, so the info texts can be compared
  // as plain strings.
  tProgStrLines lines{{845, "Tonic"}, {820, "Count-in"}};
  fFlow.Clear();
  fFlow.SetIsPlaying(piQuestionAsk);
  const int show = AddTonicLeadIn();
  ASSERT_GT(show, 0);
  // Cloning puts the question start on the same beat as the tonic display, which is the case under
  // test.
  fFlow.CloneSection(fbiShowTonicTones, fbiQuestionPlayStart);
  fFlow.QuestionPlayText = QStringLiteral("Listen");
  std::vector<QString> texts;
  fGui.SetOnPropertyChanged([&texts](tExcGuiProperties* aSender, tExcGuiProperty aProperty) {
    if (aProperty == egpInfoText)
      texts.push_back(aSender->GetStringValue(egpInfoText));
  });
  // Lead-in beats report bar -1. The beat at bar 0, beat 0 is the first beat of the question.
  fFlow.HeartBeat(1000, -1, 4, 0, 0);
  EXPECT_TRUE(fFlow.IsPlayingTonicTones());
  for (int beat = 1; beat < show; ++beat)
    fFlow.HeartBeat(1000, -1, 4, beat % 4, 0);
  fFlow.HeartBeat(3000, 0, 4, 0, 0);
  // Both sections on beat show are processed, and in list order: display first, then question
  // start.
  EXPECT_EQ(fFlow.Started, (std::vector<std::pair<int, tFlowSectionIdentifier>>{
                               {0, fbiPlayTonicTones}, {show, fbiShowTonicTones}, {show, fbiQuestionPlayStart}}));
  EXPECT_FALSE(fFlow.IsPlayingTonicTones());
  EXPECT_EQ(fFlow.PlayQuestionCount(), 1);
  EXPECT_EQ(texts, (std::vector<QString>{"Tonic", "Listen"}));
  // Current beat -2 marks the end of playback and must reach StopQuestion with the end flag set.
  fFlow.HeartBeat(5000, 0, 4, -2, 0);
  EXPECT_EQ(fExercise.Calls, (std::vector<std::string>{"stop at end"}));
}

TEST_F(tFlowTest, PlayLimitBlocksTheFourthPlay)
{
  tProgStrLines lines{{423, "Plays left: %d"}};
  ASSERT_TRUE(fSettings.GetAvailable(tControlledSetting::lsMaxPlayQuestion));
  fSettings.SetIntegerValue(tControlledSetting::lsMaxPlayQuestion, 3);
  // Each pass is a full play cycle: clear, mark play or replay, empty the player, put the question
  // start at beat 0, play that beat, then stop.
  for (int play = 1; play <= 3; ++play) {
    EXPECT_TRUE(fFlow.CheckAllowReplay()) << play;
    fFlow.Clear();
    fFlow.SetIsPlaying(play == 1 ? piQuestionAsk : piQuestionAskRepeat);
    gMidiPlayer->ClearAll(false, false);
    fFlow.SetBeatFromPlayer(fbiQuestionPlayStart);
    fFlow.HeartBeat(0, 0, 4, 0, 0);
    EXPECT_EQ(fFlow.PlayQuestionCount(), play);  // counted at beat 0
    fFlow.PlayingStopped();
  }
  // After three counted plays with a maximum of 3, a fourth is refused and the remaining count
  // shows 0.
  EXPECT_FALSE(fFlow.CheckAllowReplay());
  EXPECT_EQ(fGui.GetStringValue(egpPlayQuestionLimitText), QStringLiteral("Plays left: 0"));
  // Once the question is answered, the limit no longer applies and the limit text is emptied.
  fFlow.QuestionIsAnswered = true;
  fFlow.UpdatePlayQuestionLimitText();
  EXPECT_TRUE(fFlow.CheckAllowReplay());
  EXPECT_EQ(fGui.GetStringValue(egpPlayQuestionLimitText), QString());
}

TEST_F(tFlowTest, AbortDuringTheTonicOnlySwitchesTheDisplayOff)
{
  fFlow.SetIsPlaying(piQuestionAsk);
  AddTonicLeadIn();
  fFlow.HeartBeat(0, -1, 4, 0, 0);
  ASSERT_TRUE(fFlow.IsPlayingTonicTones());
  // The first -3 only ends the tonic display and calls nothing on the exercise. The second -3
  // stops the question as at end of playback.
  fFlow.HeartBeat(0, -1, 4, -3, 0);
  EXPECT_FALSE(fFlow.IsPlayingTonicTones());
  EXPECT_TRUE(fExercise.Calls.empty());
  fFlow.HeartBeat(0, -1, 4, -3, 0);
  EXPECT_EQ(fExercise.Calls, (std::vector<std::string>{"stop at end"}));
}

TEST_F(tFlowTest, BarNumbersSkipTheLeadInOnlyWhenNotNegative)
{
  fFlow.SetIsPlaying(piQuestionAsk);
  // With this flag set, the bar number steers the flow: negative bars keep it in the lead-in, and
  // bar 0 jumps to the question start.
  fFlow.UpdateFlowFromBarNum = true;
  AddTonicLeadIn();
  const int question = gMidiPlayer->GetLongestTrackBeatCount(1680, 0);
  ASSERT_GT(question, 2);
  fFlow.SetBeatFromPlayer(fbiQuestionPlayStart);
  fFlow.HeartBeat(0, -2, 4, 0, 0);
  fFlow.HeartBeat(0, -2, 4, 1, 0);
  EXPECT_EQ(fFlow.CurrentSection(), fbiPlayTonicTones);
  fFlow.HeartBeat(0, 0, 4, 0, 0);
  EXPECT_EQ(fFlow.CurrentSection(), fbiQuestionPlayStart);
  // After the jump, BeatCount equals the player's longest-track beat count taken after the lead-in
  // was added.
  EXPECT_EQ(fFlow.BeatCount, question);
  EXPECT_EQ(fFlow.PlayQuestionCount(), 1);
}

TEST_F(tFlowTest, AutoBarCursorFollowsTheQuestionBars)
{
  fFlow.SetIsPlaying(piQuestionAsk);
  fFlow.AutoBarPlaying = true;
  // Two bars at four beats each give eight beats. SetBarPlaying must be called once per bar with 0
  // and 1, and with no warnings.
  fFlow.SetBarsInQuestion(2);
  fFlow.SetBeatFromPlayer(fbiQuestionPlayStart);
  tWarnCatcher warnings;
  Play(8);
  EXPECT_EQ(fManager.Bars, (std::vector<int>{0, 1}));
  EXPECT_EQ(warnings.Count(), 0);
  fFlow.PlayingStopped();
  // Stopping moves the bar cursor to -1, clears what is playing and unmarks the playing button.
  EXPECT_EQ(fManager.Bars.back(), -1);
  EXPECT_EQ(fFlow.IsPlaying(), piNothing);
  EXPECT_EQ(fGui.GetIntegerValue(egpPlayingButtonIndex), -1);
}

TEST_F(tFlowTest, AutomaticReplayStopsAtThePlayLimit)
{
  using enum tControlledSetting;
  tExerciseSharedRessources resources;
  fShared.SetSharedRessource(&resources);
  ASSERT_TRUE(fSettings.GetAvailable(lsAutoReplayQuestion));
  fSettings.SetChecked(lsAutoReplayQuestion, true);
  fSettings.SetIntegerValue(lsMaxPlayQuestion, 2);
  // Each case sets plays made, pause state and maximum, with the expected timer state. A maximum
  // of 0 allows any number of plays, and a pause keeps the timer off even then.
  const struct
  {
    int Plays;
    bool Paused;
    int Maximum;
    bool Enabled;
  } cases[] = {{1, false, 2, true}, {2, false, 2, false}, {5, false, 0, true}, {0, true, 0, false}};
  for (const auto& c : cases) {
    fSettings.SetIntegerValue(lsMaxPlayQuestion, c.Maximum);
    // The timer is switched off before each case, so its state comes only from
    // CheckStartAutoRepeatTimer.
    resources.AutoRepeatQuestionTimer->SetEnabled(false);
    fFlow.SetPlayQuestionCount(c.Plays);
    fFlow.UserHasPausedReplay = c.Paused;
    fFlow.CheckStartAutoRepeatTimer();
    EXPECT_EQ(fShared.AutoRepeatQuestionTimerEnabled(), c.Enabled) << c.Plays << " " << c.Maximum;
  }
  // resources is a local, so the host is detached before it goes out of scope.
  fShared.SetSharedRessource(nullptr);
}

TEST(tFlowSectionList, MissingSectionLeavesTheIndexAndIsReported)
{
  tWarnCatcher warnings;
  tFlowSectionList list;
  list.AddValues(fbiCountInQuestion, 0);
  list.AddValues(fbiQuestionPlayStart, 4);
  int beat = -1;
  // A section missing from the list leaves the current index at 0 and warns with the section and
  // beat. A later lookup of an existing section at beat 4 moves the index to 1.
  list.SetCurrentSectionIndex(fbiAnswerRecordStart, beat);
  EXPECT_EQ(list.CurrentIndex(), 0);
  EXPECT_TRUE(warnings.Contains("tFlowSectionList.SetCurrentSection: Section:fbiAnswerRecordStart Beat:-1 not found"));
  EXPECT_TRUE(list.CheckNextBeatIsSection(4, fbiQuestionPlayStart));
  beat = 4;
  list.SetCurrentSectionIndex(fbiQuestionPlayStart, beat);
  EXPECT_EQ(list.CurrentIndex(), 1);
}

}  // namespace
