/*
 * Tests the real-time reading flow and the imitation flow against a rhythm score, watching when
 * the answer input opens and how waiting for the first input changes the player's bars. A fixture
 * template runs both flow types on one G staff in 4/4 at 120 quarter notes a minute. The question
 * voice is four quarter notes, the question is one bar long, and the flow records an answer.
 * AddSection marks a section at the player's current end and then appends metronome bars. Beats
 * feeds the flow heartbeats 500 ms apart. The fake pitch manager records the flow's BeatCount each
 * time it is opened or closed, and the destructor empties the global player for the next test.
 */
#include "engine/uExcBaseFlow.h"

#include "engine/kvEnginePlayer.h"
#include "engine/kvEngineTestEnv.h"
#include "engine/kvEngineVoiceText.h"
#include "score/uVoiceGenericItems.h"
#include "support/kvProgStrLines.h"
#include "support/kvWarnCatcher.h"
#include "theory/uTimeSignature.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using enum tFlowSectionIdentifier;
using enum tPlayItem;
using enum tExcGuiProperty;
using enum tAnswerWaitTiming;

struct tFakeExercise : iFlowExerciseAxs
{
  void EvaluateAnswer() override { Calls.push_back("evaluate"); }
  // The stop flags are ignored here, so every stop is the same string.
  void StopQuestion(bool, bool) override { Calls.push_back("stop"); }
  // Distinguishes setting from clearing the answered state, since the imitation flow clears it
  // when the question repeats.
  void SetAnswered(bool aValue) override { Calls.push_back(aValue ? "answered" : "unanswered"); }
  std::vector<std::string> Calls;
};

// Records at which beat of the flow the manager was opened or closed.
struct tFakePitchManager : iFlowPitchManagerAxs
{
  // Holds a reference to the flow so that each SetReadOnly can record the flow's beat count at
  // that moment.
  explicit tFakePitchManager(const tExcBaseFlow& aFlow) : Flow(aFlow) {}
  void Refresh() override { ++Refreshes; }
  void SetBarPlaying(int aBarNum) override { Bars.push_back(aBarNum); }
  // An argument of false means the input was opened, so each entry is (beat count, opened).
  void SetReadOnly(bool aValue) override { Opened.push_back({Flow.BeatCount, !aValue}); }
  bool RecordingIsAudio() const override { return Audio; }
  const tExcBaseFlow& Flow;
  bool Audio = false;
  int Refreshes = 0;
  std::vector<int> Bars;
  std::vector<std::pair<int, bool>> Opened;
};

constexpr int cBeatMs = 500;  // 120 quarter notes a minute

template <class tFlow>
class tRealTimeFlowTest : public tToneLibraryTest
{
protected:
  tRealTimeFlowTest()
      : fSettings(tExerciseID::excRhythmImit),
        fFlow(&fExercise, &fSettings, &fGui, &fShared,
              tPlayItemSet{piQuestionAsk, piQuestionRecordAnswer, piUserAnswer, piQuestionCorrectAnswer}),
        fManager(fFlow)
  {
    fSettings.SetDefaultValues();
    fShared.SetSharedRessource(&fResources);
    fList.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    fList.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    fVoice = new tVoiceStaff(true, tVoiceRole::vrQuestion, QStringLiteral("question"));
    fList.Add(fVoice);
    kvEngineTest::FillVoice(*fVoice, "q60 q60 q60 q60");
    gMidiPlayer->SetTempo(120, tNoteValue::nvQuarter);
    fFlow.SetVoiceList(&fList);
    fFlow.SetInstrumentManager(&fManager);
    fFlow.SetBarsInQuestion(1);
    fFlow.SetIsPlaying(piQuestionRecordAnswer);
  }
  // Emptying the global player keeps metronome bars from leaking into the next test. The host is
  // detached from fResources before the members go away.
  ~tRealTimeFlowTest() override
  {
    gMidiPlayer->ClearAll(false, true);
    fShared.SetSharedRessource(nullptr);
  }
  // Player bars of the metronome (the question's stand-in) and the sections at their starts.
  void AddSection(tFlowSectionIdentifier aSection, int aBars)
  {
    // The section is marked before its bars are added, so it starts at the beat where the player's
    // buffer ended. A count of zero only marks the section.
    fFlow.SetBeatFromPlayer(aSection);
    if (aBars > 0)
      gMidiPlayer->AddBarsMetro(aBars, &fList.TimeSignature(), true);
  }
  int PlayerBeats() const { return gMidiPlayer->GetLongestTrackBeatCount(1680, 0); }
  // For example, Stamp(3) is 100000 + 3 * 500 = 101500 ms.
  uint32_t Stamp(int aBeat) const { return uint32_t(100000 + aBeat * cBeatMs); }
  // Beats of the flow one by one, as the player reports them (four beats a bar).
  void Beats(int aFrom, int aTo)
  {
    // Bar is beat / 4 and the beat in the bar is beat % 4. The tick position is beat * 1680.
    for (int beat = aFrom; beat < aTo; ++beat)
      fFlow.HeartBeat(Stamp(beat), beat / 4, 4, beat % 4, beat * 1680);
  }
  // Copies the section list as (section, beat) pairs so a whole list can be compared at once.
  std::vector<std::pair<tFlowSectionIdentifier, int>> Sections() const
  {
    std::vector<std::pair<tFlowSectionIdentifier, int>> result;
    for (int i = 0; i < fFlow.FlowSections().Count(); ++i)
      result.emplace_back(fFlow.FlowSections().Items(i).SectionID, fFlow.FlowSections().Items(i).Beat);
    return result;
  }

  tEnginePlayer fPlayer;
  tFakeExercise fExercise;
  tExControlSettings fSettings;
  tExGuiState fGui;
  tExerciseSharedRessources fResources;
  tExSharedRessourceHost fShared;
  tVoiceListRhythm fList;
  tVoiceStaff* fVoice = nullptr;
  tFlow fFlow;
  tFakePitchManager fManager;
};

using tReadingFlowTest = tRealTimeFlowTest<tExcRealTimeFlow>;
using tImitationFlowTest = tRealTimeFlowTest<tExcImitationFlow>;

TEST_F(tReadingFlowTest, AnswerOpensOneBeatEarlyAndTheReferenceFollowsThePlayer)
{
  fList.SetAnswerWaitTiming(uatNoWaiting);
  fList.SetWaitingForAnswer(false);
  // One count-in bar puts the answer section at beat 4.
  AddSection(fbiCountInQuestion, 1);
  AddSection(fbiAnswerRecordStart, 1);
  Beats(0, 4);
  // The answer input opens at beat 3, one beat before the answer section, and only once.
  EXPECT_EQ(fManager.Opened, (std::vector<std::pair<int, bool>>{{3, true}}));
  // At 500 ms a beat, Stamp(3) + cBeatMs is 102000, the expected time of beat 4. It is replaced by
  // the stamp the player reports for beat 4.
  EXPECT_EQ(fList.ReferenceTimeStamp(), Stamp(3) + cBeatMs);  // one beat after the beat before the answer
  Beats(4, 5);
  EXPECT_EQ(fList.ReferenceTimeStamp(), Stamp(4));
  // End of playback evaluates the answer instead of stopping the question.
  fFlow.HeartBeat(Stamp(8), -1, 4, -2, 0);
  EXPECT_EQ(fExercise.Calls, (std::vector<std::string>{"evaluate"}));
  fFlow.PlayingStopped();
  // PlayingStopped closes the input and leaves BeatCount at -1.
  EXPECT_EQ(fManager.Opened.back(), (std::pair<int, bool>{-1, false}));
}

TEST_F(tReadingFlowTest, AnswerAtTheStartOfTheBufferOpensOnItsFirstBeat)
{
  fList.SetAnswerWaitTiming(uatNoWaiting);
  fList.SetWaitingForAnswer(false);
  AddSection(fbiAnswerRecordStart, 1);
  Beats(0, 4);
  // With no beat before it, an answer at beat 0 opens on beat 0.
  EXPECT_EQ(fManager.Opened, (std::vector<std::pair<int, bool>>{{0, true}}));
}

TEST_F(tReadingFlowTest, TimedWaitingAddsMetronomeBarsUntilTheFirstInput)
{
  fList.SetAnswerWaitTiming(uatTimedWaitForBars);
  fList.SetWaitingForAnswer(true);
  fFlow.SetBarsInQuestion(3);
  fFlow.AutoBarPlaying = true;
  AddSection(fbiAnswerRecordStart, 1);
  Beats(0, 4);
  // At the last beat of the one waiting bar, one metronome bar is appended, taking the player from
  // 4 to 8 beats.
  EXPECT_EQ(PlayerBeats(), 8);  // one bar more at the last beat of the waiting bar
  EXPECT_TRUE(fList.ReferenceFromNextBar());
  Beats(4, 5);
  EXPECT_FALSE(fList.ReferenceFromNextBar());
  EXPECT_EQ(fList.ReferenceTimeStamp(), Stamp(4));
  // The first beat of the added bar clears the next-bar flag, takes its stamp as reference and
  // counts one bar waited.
  EXPECT_EQ(fFlow.BarsWaitedForAnswer, 1);

  // More than half a bar after the reference: the answer starts with the next bar.
  fFlow.FirstPitchReceived(Stamp(4) + 3 * cBeatMs, false);
  EXPECT_EQ(PlayerBeats(), 8 + 4 * 2);  // the question's bars less the one begun
  EXPECT_TRUE(fList.ReferenceFromNextBar());
  EXPECT_FALSE(fList.WaitingForAnswer());
  EXPECT_EQ(fList.ReferenceTimeStamp(), Stamp(8));
}

TEST_F(tReadingFlowTest, EarlyInputAfterAnAddedBarAppendsOneBarFewer)
{
  fList.SetAnswerWaitTiming(uatTimedWaitForBars);
  fList.SetWaitingForAnswer(true);
  fFlow.SetBarsInQuestion(3);
  AddSection(fbiAnswerRecordStart, 1);
  Beats(0, 1);
  fList.SetReferenceFromNextBar(true);
  fFlow.FirstPitchReceived(Stamp(0) + 400, false);
  // With the next-bar flag already set, input 400 ms into the first bar appends a single bar,
  // taking the player from 4 to 8 beats, and clears the flag.
  EXPECT_EQ(PlayerBeats(), 4 + 4);
  EXPECT_FALSE(fList.ReferenceFromNextBar());
}

TEST_F(tReadingFlowTest, OtherScoresAreRefused)
{
  tWarnCatcher warnings;
  tVoiceListQuestion plain(false);
  // The real-time flow only takes a tVoiceListRealTime. Any other list is refused with a warning,
  // and the earlier list stays assigned.
  fFlow.SetVoiceList(&plain);
  EXPECT_TRUE(warnings.Contains("tExcRealTimeFlow.SetVoiceList: VoiceList not tVoiceListRealTime"));
  EXPECT_EQ(fFlow.VoiceList(), &fList);
}

TEST_F(tImitationFlowTest, TimedWaitingRepeatsTheQuestionAfterFourSilentBars)
{
  tProgStrLines lines{{842, "Last time"}};
  // With no play limit, four silent bars after the answer start (beats 4 to 20) bring a repeat of
  // the question at 20 and its answer at 24. With a limit of 2, no repeat is added within the 20
  // beats.
  const struct
  {
    int MaxPlays;
    std::vector<std::pair<tFlowSectionIdentifier, int>> Sections;
  } cases[] = {
      {0,
       {{fbiQuestionPlayStart, 0}, {fbiAnswerRecordStart, 4}, {fbiQuestionPlayStart, 20}, {fbiAnswerRecordStart, 24}}},
      {2, {{fbiQuestionPlayStart, 0}, {fbiAnswerRecordStart, 4}}},
  };
  for (const auto& c : cases) {
    // Each case resets the player, the flow and the play count, so its sections come only from its
    // own setup.
    gMidiPlayer->ClearAll(false, true);
    fFlow.Clear();
    fFlow.SetIsPlaying(piQuestionRecordAnswer);
    fFlow.SetPlayQuestionCount(0);
    fSettings.SetIntegerValue(tControlledSetting::lsMaxPlayQuestion, c.MaxPlays);
    fList.SetAnswerWaitTiming(uatTimedWaitForBars);
    fList.SetWaitingForAnswer(true);
    fFlow.AutoBarPlaying = true;
    fFlow.QuestionPlayText = QStringLiteral("Listen");
    AddSection(fbiQuestionPlayStart, 1);
    AddSection(fbiAnswerRecordStart, 1);
    Beats(0, 20);
    EXPECT_EQ(Sections(), c.Sections) << c.MaxPlays;
    EXPECT_TRUE(fExercise.Calls.empty()) << c.MaxPlays;  // nothing is evaluated while waiting
  }
}

TEST_F(tImitationFlowTest, LastForcedRepetitionAndTheRepeatedQuestionClearsTheAnswer)
{
  tProgStrLines lines{{842, "Last time"}, {1121, "Last time, free"}};
  fSettings.SetIntegerValue(tControlledSetting::lsMaxPlayQuestion, 2);
  fList.SetAnswerWaitTiming(uatNoWaiting);
  fList.SetWaitingForAnswer(false);
  tVoiceItemClapList* claps = fList.AddRelatedClapList(fVoice);
  // One clap is added as a user answer, so the test can check that the repeat clears it.
  claps->ListOfClaps().Add(std::make_unique<tClap>(10, 0, 0, 0, tAnswerInputMethod::aipNotSet));
  fFlow.QuestionIsAnswered = true;
  AddSection(fbiQuestionPlayStart, 1);
  AddSection(fbiAnswerRecordStart, 1);
  AddSection(fbiQuestionPlayStart, 1);
  AddSection(fbiAnswerRecordStart, 1);
  // Passing beat 4 into the first answer clears the answered state once, empties the clap answers,
  // refreshes the manager once and leaves the sub text empty.
  Beats(0, 5);
  EXPECT_EQ(fExercise.Calls, (std::vector<std::string>{"unanswered"}));
  EXPECT_EQ(claps->UserAnswerListCount(), 0);
  EXPECT_EQ(fManager.Refreshes, 1);
  EXPECT_EQ(fGui.GetStringValue(egpInfoTextSub), QString());
  // By beat 12 the answer has been evaluated and cleared again, and the last permitted play is
  // announced by the text for id 842.
  Beats(5, 13);
  EXPECT_EQ(fExercise.Calls, (std::vector<std::string>{"unanswered", "evaluate", "unanswered"}));
  EXPECT_EQ(fGui.GetStringValue(egpInfoTextSub), QStringLiteral("Last time"));
}

TEST_F(tImitationFlowTest, UntimedWaitingStartsTheAnswerWithTheFirstInput)
{
  tProgStrLines lines{{1844, "Start when ready"}};
  fList.SetAnswerWaitTiming(uatUntimedWait);
  fList.SetWaitingForAnswer(true);
  fList.SetRecordedTempo(120);
  fFlow.AnswerRecordText = QStringLiteral("Your turn");
  fFlow.SetBarsInQuestion(2);
  AddSection(fbiQuestionPlayStart, 1);
  Beats(0, 4);
  // In untimed waiting, end of playback neither evaluates nor stops. It leaves the input open and
  // shows the answer texts.
  fFlow.HeartBeat(Stamp(4), -1, 4, -2, 0);
  EXPECT_TRUE(fExercise.Calls.empty());
  EXPECT_EQ(fManager.Opened.back().second, true);
  EXPECT_EQ(fGui.GetStringValue(egpInfoText), QStringLiteral("Your turn"));
  EXPECT_EQ(fGui.GetStringValue(egpInfoTextSub), QStringLiteral("Start when ready"));
  EXPECT_TRUE(fShared.AutoRepeatQuestionTimerEnabled());
  // At 120 quarter notes a minute a 4/4 bar lasts 2000 ms, so the auto-repeat interval is eight
  // bars.
  EXPECT_EQ(fResources.AutoRepeatQuestionTimer->Interval(), 8 * 2000);

  // The first input stops the auto-repeat timer and rebuilds the sections as a single answer start
  // at beat 0. It queues eight beats for the two question bars and takes the input's stamp as
  // reference.
  fFlow.FirstPitchReceived(Stamp(10), false);
  EXPECT_FALSE(fShared.AutoRepeatQuestionTimerEnabled());
  EXPECT_EQ(Sections(), (std::vector<std::pair<tFlowSectionIdentifier, int>>{{fbiAnswerRecordStart, 0}}));
  EXPECT_EQ(PlayerBeats(), 8);
  EXPECT_TRUE(fFlow.AutoBarPlaying);
  EXPECT_FALSE(fList.WaitingForAnswer());
  EXPECT_EQ(fList.ReferenceTimeStamp(), Stamp(10));
}

}  // namespace
