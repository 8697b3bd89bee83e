// Rhythm error detection: the seeded generator makes the question, the real rhythm-correction
// manager marks the notes the fake staff clicks, the real MIDI player on fake ports plays.

#include "exercises/uExcRhythmCorrection.h"

#include "engine/kvEnginePlayer.h"
#include "engine/uVoiceGeneratorRhythm.h"
#include "exercises/kvExcTestEnv.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uProgStr.h"
#include "input/kvInputFakes.h"
#include "support/kvWarnCatcher.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace {

using namespace kvExcTest;
using enum tExerciseState;
using enum tNoteValue;
using enum tPlayItem;

// The generator of the exercise, whose tempo can be made to fail (the step before recording).
class tFailingTempoGenerator : public tVGRhythmCorrection
{
public:
  static inline bool Raise = false;
  int GetTempo() override
  {
    // While Raise is set, GetTempo throws instead of returning the tempo; the failure test uses
    // this to break EvaluateAnswer after the marks are made.
    if (Raise)
      throw std::runtime_error("tempo failed");
    return tVGRhythmCorrection::GetTempo();
  }
};

class tTestRhythmCorrection : public tExcRhythmCorrection
{
public:
  tTestRhythmCorrection()
  {
    // The base exercise's generator is replaced in the constructor, so every question this
    // exercise makes comes from the failing-tempo subclass.
    fQuestionGenerator = std::make_unique<tFailingTempoGenerator>();
  }
  // The static cast holds because the constructor installed a tFailingTempoGenerator; it gives
  // tests GetChangeIndexSet and ChooseChanges.
  tVGRhythmCorrection& Generator() { return static_cast<tVGRhythmCorrection&>(*QuestionGenerator()); }
};

class tRhythmCorrectionExcTest : public tToneLibraryTest
{
protected:
  void SetUp() override
  {
    tToneLibraryTest::SetUp();
    // Raise is static, so it is reset here before every test, whichever test set it last.
    tFailingTempoGenerator::Raise = false;
    // The English strings are loaded so that expected texts taken from gProgStr.Lines match what
    // the exercise builds.
    ASSERT_TRUE(gProgStr.LoadLanguage(
        QDir::cleanPath(QStringLiteral(KV_TEST_DATA_DIR "/../../resources/Language")) + "/", "English_US", false));
    // Only an exercise that asks for the rhythm-correction manager is given fMngr; Start checks
    // that this happened.
    fShared.OnAssignManager = [this](void* aSender) {
      auto* exercise = static_cast<tExcBase*>(aSender);
      if (exercise->WantedManager() == tManagerID::mIdRhythmCorrection)
        exercise->SetInstrumentManager(&fMngr);
    };
    // Counts score notifications, so a test can compare the count before and after an answer.
    fShared.OnQuestionAndScoreChanged = [this](tSender) { ++fScoreChanges; };
    // The fake staff joins the same manager, so the cursor events Click posts reach the exercise's
    // marking.
    fStaff.SetInstrumentManager(&fMngr);
  }
  void TearDown() override
  {
    // The exercise is released before the staff leaves the manager and the base fixture tears
    // down.
    fExercise.reset();
    fStaff.SetInstrumentManager(nullptr);
    tToneLibraryTest::TearDown();
  }
  tTestRhythmCorrection& Start(tExSetupBase* aSetup)
  {
    fExercise = tExcBase::Create<tTestRhythmCorrection>();
    fExercise->SetSharedRessources(&fShared);
    fExercise->SetCustomExSetup(aSetup);
    // Paused comes before active; the manager assignment through OnAssignManager is checked only
    // after both calls.
    fExercise->SetExerciseState(esSelectedPaused);
    fExercise->SetExerciseState(esSelectedActive);
    EXPECT_EQ(fExercise->InstrumentManager(), &fMngr);
    // The callback unpacks bar, beat and tick timing for the exercise; it reads fExercise at call
    // time, so after a second Start it reaches the new exercise, and after a reset it does
    // nothing.
    fPlayer.Player->BufferPlayer()->fOnPlayerCallback = [this](tSender, uint64_t aValue, int32_t aTimeStamp) {
      int32_t id = 0, bar = 0, inBar = 0, beat = 0, ticks = 0;
      tMidiPlayer::UnpackCallbackData(aValue, id, bar, inBar, beat, ticks);
      if (fExercise)
        fExercise->ReceiveTiming(uint32_t(aTimeStamp), bar, inBar, beat, ticks);
    };
    return *fExercise;
  }
  // A new question with exactly aChanges changes (seeds tried in order).
  void QuestionWithChanges(size_t aChanges)
  {
    // Seeds 1 to 199 are tried in order, each question's playback run to its end, until the
    // generator's change count equals aChanges; FAIL() then returns from this helper only.
    for (int seed = 1; seed < 200; ++seed) {
      OSSetRandSeed(seed);
      fExercise->NewQuestion();
      fPlayer.RunAll();
      if (fExercise->Generator().GetChangeIndexSet().count() == aChanges)
        return;
    }
    FAIL() << "no question with " << aChanges << " changes";
  }
  // A click on note aIndex of the shown rhythm, as the staff posts it.
  void Click(int aIndex)
  {
    // A cursor on note aIndex with both flags false, posted as a staff cursor update from the fake
    // staff, stands for a click on that note.
    auto info = tInstMsgData::CreateInputCursorInfo(tInputCursor(aIndex, false, false), 0);
    fMngr.PostInstEvent(&fStaff, tInstEvent::ieStaffCursorUpdate, info.get());
  }
  std::vector<int> Changed()
  {
    std::vector<int> indexes;
    // The set is scanned over all 256 positions, so indexes come out ascending: a set holding 3
    // and 7 gives {3, 7}.
    const tSetOfByte set = fExercise->Generator().GetChangeIndexSet();
    for (int i = 0; i < 256; ++i)
      if (set.test(size_t(i)))
        indexes.push_back(i);
    return indexes;
  }
  tVoiceEdit& Edit() { return *fExercise->VoiceList()->EditVoice(); }
  // Returns the first edit-voice note outside the changed set, or -1 when every note was changed.
  int Unchanged()
  {
    const std::vector<int> changed = Changed();
    for (int i = 0; i < Edit().Count(); ++i)
      if (std::find(changed.begin(), changed.end(), i) == changed.end())
        return i;
    return -1;
  }

  tEnginePlayer fPlayer;
  tFixedWorkArea fWorkArea;
  tExerciseSharedRessources fShared;
  int fScoreChanges = 0;
  tMngrRhythmCorrection fMngr;
  tFakeInst fStaff{tInstrumentType::instStaff};
  std::unique_ptr<tTestRhythmCorrection> fExercise;
};

TEST_F(tRhythmCorrectionExcTest, MarkingExactlyTheChangedNotesScores100)
{
  auto setup = CorrectionSetup(2);
  tTestRhythmCorrection& exercise = Start(setup.get());
  exercise.GUIState().SetVisibleElement(tVisibleElement::ewQuestionProgress, true);
  QuestionWithChanges(2);
  tVoiceListEdit& list = *exercise.VoiceList();
  EXPECT_EQ(Edit().VoiceName(), QStringLiteral("EditVoiceOriginal(tExcRhythmCorrection)"));
  EXPECT_EQ(list.QuestionVoiceFirst()->VoiceName(), QStringLiteral("QuestionVoiceModified(tExcRhythmCorrection)"));
  EXPECT_FALSE(list.QuestionVoiceFirst()->Visible());
  EXPECT_FALSE(Edit().IsReadOnly());
  // QuestionWithChanges ran the player to its end, so nothing is playing before the first answer.
  EXPECT_EQ(exercise.Flow()->IsPlaying(), piNothing);  // the changed rhythm was played to its end
  EXPECT_TRUE(exercise.GUIState().CtrlBtnSettings().ButtonSettings[3].Enabled);

  const std::vector<int> changed = Changed();
  for (int index : changed)
    Click(index);
  // The count is taken before button 3, so the later check proves the evaluation itself notified
  // the screen.
  const int scoreChanges = fScoreChanges;
  exercise.Button3Function();
  EXPECT_TRUE(exercise.Answered());
  EXPECT_GT(fScoreChanges, scoreChanges);  // the screen hears of the new score
  EXPECT_FLOAT_EQ(exercise.Stats().LastResult.Score, 100);
  EXPECT_TRUE(exercise.CorrectAnswer());
  EXPECT_EQ(exercise.EvaluationText(), gProgStr.Lines(230));
  EXPECT_EQ(exercise.GUIState().GetIntegerValue(tExcGuiProperty::egpQuestionProgSetResult), 2);
  // Only the marked changed notes are rated correct; unmarked notes stay not evaluated.
  for (int i = 0; i < Edit().Count(); ++i) {
    const bool isChanged = std::find(changed.begin(), changed.end(), i) != changed.end();
    EXPECT_EQ(Edit().Items(i)->Evaluation(),
              isChanged ? tNoteEvaluation::neCorrect : tNoteEvaluation::neNotEvaluated)
        << i;
  }
  // The answer: the played rhythm on a second stave, the shown one read-only.
  EXPECT_TRUE(list.QuestionVoiceFirst()->Visible());
  EXPECT_EQ(list.QuestionVoiceFirst()->StaffDestStave(), 1);
  EXPECT_EQ(list.SheetParams().GetStaveLabel(tStaveVoiceType::svtNormal, 1)->Caption(), gProgStr.Lines(1245));
  EXPECT_TRUE(Edit().IsReadOnly());
  // A click after the answer, on an unchanged note, must not count as a second answer.
  Click(Unchanged());
  EXPECT_EQ(exercise.Stats().QuestionsAnswered, 1);

  // Button 3 again evaluates nothing; button 1 replays the changed rhythm, button 2 the original.
  exercise.Button3Function();
  EXPECT_EQ(exercise.Stats().QuestionsAnswered, 1);
  exercise.RepeatQuestion();
  EXPECT_EQ(exercise.Flow()->IsPlaying(), piQuestionCorrectAnswer);
  EXPECT_EQ(exercise.Flow()->QuestionPlayText, gProgStr.Lines(1245));
  fPlayer.RunAll();
  exercise.Button2Function();
  EXPECT_EQ(exercise.Flow()->IsPlaying(), piQuestionAskVariant);
  EXPECT_EQ(exercise.Flow()->QuestionPlayText, gProgStr.Lines(1240));
  fPlayer.RunAll();

  // The next question is writable again; its answer uses the same second stave.
  exercise.NewQuestion();
  // A new question makes the edit voice writable again and hides the question voice back on stave
  // 0.
  EXPECT_FALSE(Edit().IsReadOnly());
  EXPECT_FALSE(exercise.VoiceList()->QuestionVoiceFirst()->Visible());
  EXPECT_EQ(exercise.VoiceList()->QuestionVoiceFirst()->StaffDestStave(), 0);
  exercise.EvaluateAnswer();
  // A second evaluation reuses the second stave, so the sheet still has two staves, not three.
  EXPECT_EQ(exercise.VoiceList()->SheetParams().Staves().Count(), 2);
}

TEST_F(tRhythmCorrectionExcTest, ScoresOfMarksAndChanges)
{
  struct tCase
  {
    const char* Name;
    size_t Changes;  // of the question (0: the changes are dropped after the question)
    int Hits;
    int FalseMarks;
    float Score;
  };
  // Worked scores: two changes both hit give 100; one hit and one false mark of two changes give
  // 25; one change hit with three false marks gives 0; no change gives 0.
  const tCase cases[] = {
      {"both changes", 2, 2, 0, 100},
      {"one hit, one false mark", 2, 1, 1, 25},
      {"every note of one change", 1, 1, 3, 0},
      {"no change", 0, 0, 0, 0},
  };
  auto one = CorrectionSetup(1);
  auto two = CorrectionSetup(2);
  for (const tCase& c : cases) {
    // Each case starts a fresh exercise with a one- or two-change setup; the earlier one is
    // destroyed by the assignment in Start.
    tTestRhythmCorrection& exercise = Start(c.Changes == 2 ? two.get() : one.get());
    // A question with no change is made by finding a one-change question and then dropping its
    // changes with ChooseChanges(0).
    QuestionWithChanges(c.Changes == 0 ? 1 : c.Changes);
    if (c.Changes == 0) {
      exercise.Generator().ChooseChanges(0);
      ASSERT_EQ(Changed().size(), 0u);
    }
    const std::vector<int> changed = Changed();
    for (int i = 0; i < c.Hits; ++i)
      Click(changed[size_t(i)]);
    std::vector<int> unchanged;
    for (int i = 0; i < Edit().Count(); ++i)
      if (std::find(changed.begin(), changed.end(), i) == changed.end())
        unchanged.push_back(i);
    // Guards the false-mark loop against a rhythm with too few unchanged notes.
    ASSERT_GE(int(unchanged.size()), c.FalseMarks) << c.Name;
    for (int i = 0; i < c.FalseMarks; ++i)
      Click(unchanged[size_t(i)]);
    exercise.EvaluateAnswer();
    EXPECT_FLOAT_EQ(exercise.Stats().LastResult.Score, c.Score) << c.Name;
    EXPECT_EQ(exercise.CorrectAnswer(), c.Score == 100) << c.Name;
    const QString counts = OSFormat(gProgStr.Lines(1235), {c.Hits, int(c.Changes)});
    if (c.Score == 100) {
      EXPECT_EQ(exercise.EvaluationText(), gProgStr.Lines(230)) << c.Name;
    } else if (c.Score < 5) {
      EXPECT_EQ(exercise.EvaluationText(), gProgStr.Lines(816) + "\r\n" + counts) << c.Name;
    } else {
      EXPECT_EQ(exercise.EvaluationText(), counts) << c.Name;
    }
  }
}

TEST_F(tRhythmCorrectionExcTest, AFailureBeforeTheScoreIsRecordedLeavesTheQuestionOpen)
{
  auto setup = CorrectionSetup(2);
  tTestRhythmCorrection& exercise = Start(setup.get());
  QuestionWithChanges(2);
  for (int index : Changed())
    Click(index);
  // Raise is set only after the marks, so the throw comes inside EvaluateAnswer; the test expects
  // the call to return and the question to stay open, with no answer counted and button 3 still
  // enabled.
  tFailingTempoGenerator::Raise = true;
  exercise.EvaluateAnswer();
  EXPECT_FALSE(exercise.Answered());
  EXPECT_FALSE(Edit().IsReadOnly());
  EXPECT_EQ(exercise.Stats().QuestionsAnswered, 0);
  EXPECT_TRUE(exercise.GUIState().CtrlBtnSettings().ButtonSettings[3].Enabled);
  tFailingTempoGenerator::Raise = false;
  // With Raise cleared, the same marks are evaluated again and score 100, so the failed attempt
  // left them in place.
  exercise.EvaluateAnswer();
  EXPECT_TRUE(exercise.Answered());
  EXPECT_FLOAT_EQ(exercise.Stats().LastResult.Score, 100);
}

TEST_F(tRhythmCorrectionExcTest, AnExampleShowsTheWrittenAndThePlayedRhythm)
{
  auto setup = CorrectionSetup(2);
  tTestRhythmCorrection& exercise = Start(setup.get());
  exercise.SetExampleMode(true);
  // The example is built into a separate list, which is why the exercise's own edit voice must
  // keep its name afterwards.
  tVoiceListEdit example(false);
  // Seed 3 fixes the example rhythm; the checks only need the original voice to have notes and the
  // played voice on stave 1.
  OSSetRandSeed(3);
  exercise.MakeExample(&example, 0);
  ASSERT_EQ(example.Count(), 2);
  EXPECT_EQ(example.Items(0)->VoiceName(), QStringLiteral("ExampleVoiceOriginal(tExcRhythmCorrection)"));
  EXPECT_EQ(example.Items(0)->VoiceRole(), tVoiceRole::vrNone);
  EXPECT_GT(example.Items(0)->Count(), 0);
  tVoiceStaff* played = example.Items(1);
  EXPECT_EQ(played->VoiceName(), QStringLiteral("QuestionVoiceModified(tExcRhythmCorrection)"));
  EXPECT_TRUE(played->Visible());
  EXPECT_EQ(played->StaffDestStave(), 1);
  EXPECT_EQ(example.SheetParams().GetStaveLabel(tStaveVoiceType::svtNormal, 0)->Caption(), gProgStr.Lines(1240));
  EXPECT_EQ(example.SheetParams().GetStaveLabel(tStaveVoiceType::svtNormal, 1)->Caption(), gProgStr.Lines(1245));
  // The exercise's own list is untouched.
  EXPECT_EQ(exercise.VoiceList()->EditVoice()->VoiceName(), QStringLiteral("EditVoiceOriginal(tExcRhythmCorrection)"));
}

}  // namespace
