/*
 * Drives the real-time evaluators with made-up input instead of live recording. tRealTimeScore
 * builds a one-stave 4/4 question list and gives it a reference time stamp and tempo. Sung pitch
 * items or claps are then added to a list related to that voice, timed in milliseconds from the
 * reference. EvaluatePitches turns cent offsets into frequencies for tAEPitch. tClapRun sets an
 * evaluation level through a rhythm exercise setup before tAERhythmClaps scores clap onsets and,
 * optionally, releases. The tables check scores, note marks, question relations and, for claps,
 * which note each clap was matched to.
 */
#include "engine/uAnswerEvaluators.h"

#include "engine/kvEngineVoiceText.h"
#include "score/uSheet.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoiceLists.h"
#include "setup/uExSetup.h"
#include "support/kvProgStrLines.h"
#include "support/kvWarnCatcher.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using enum tNoteEvaluation;
using enum tQuestionRelation;
using kvEngineTest::FillVoice;
using kvEngineTest::Marks;

// At 60 quarter notes per minute a quarter note lasts 1000 ms.
constexpr int cTempo = 60;
// EvaluatePitches and the MIDI items below stamp their input at this value plus an offset in ms.
// SetReferenceTimeStamp registers it together with cTempo.
constexpr uint32_t cReference = 50000;

// Templated on the list type, so the same one-stave 4/4 question serves the pitch tests
// (tVoiceListPitch) and the clap tests (tVoiceListRhythm).
template <class tList>
struct tRealTimeScore
{
  explicit tRealTimeScore(const char* aQuestion)
  {
    List = std::make_unique<tList>();
    List->SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    List->TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    Voice = new tVoiceStaff(true, tVoiceRole::vrQuestion, QStringLiteral("question"));
    List->Add(Voice);
    FillVoice(*Voice, aQuestion);
    // The list leaves the waiting state and gets its time base only after the question notes are
    // in. With tempo 60 a quarter note spans 1000 ms after the reference.
    List->SetWaitingForAnswer(false);
    List->SetReferenceTimeStamp(cReference, cTempo);
  }
  std::unique_ptr<tList> List;
  tVoiceStaff* Voice = nullptr;
};

// ---- pitch ----

struct tSung
{
  int Begin;  // ms from the reference
  int End;
  double Cents;  // from the note's tone; NAN: silence
};

// Adds a related pitch list to the voice with one item per tSung. Each item is stamped at the
// reference plus Begin and lasts End minus Begin ms, and the evaluator's score is returned.
// Example: tone 60 with Cents 50 gives 440 x 2^((60 - 69 + 0.5) / 12), about 269.3 Hz.
int EvaluatePitches(tRealTimeScore<tVoiceListPitch>& aScore, int aTone, std::initializer_list<tSung> aItems,
                    tAEPitch& aEvaluator)
{
  tVoiceItemPitchList* pitches = aScore.List->AddRelatedPitchList(aScore.Voice);
  const uint32_t reference = aScore.List->ReferenceTimeStamp();
  for (const tSung& sung : aItems) {
    tPitchData data;
    data.Timestamp = int32_t(reference) + sung.Begin;
    // NAN cents stand for silence: the trigger stays closed and neither frequency nor tone is set.
    data.TriggerIsOpen = !std::isnan(sung.Cents);
    if (data.TriggerIsOpen) {
      data.Frequency = float(440.0 * std::exp2((aTone - 69 + sung.Cents / 100) / 12));
      data.Tone = aTone;
    }
    pitches->ListOfPitch().Add(std::make_unique<tPitchItem>(data, sung.End - sung.Begin));
  }
  return aEvaluator.Evaluate(aScore.Voice, *aScore.List);
}

// Each case sings over one quarter note, 1000 ms at tempo 60. Being 70 cents flat counts as exact
// when held throughout. The same offset scores 72 when held for 60 % of the note and 36 for 30 %,
// and only the last turns the relation wrong.
TEST(tAEPitchTest, SungNotesAreJudgedByTheirShareOfTime)
{
  const struct
  {
    const char* Name;
    const char* Question;
    std::initializer_list<tSung> Sung;
    int Score;
    tNoteEvaluation Mark;
    tQuestionRelation Relation;
  } cases[] = {
      {"50 cents sharp throughout", "q60", {{0, 1000, 50}}, 100, neCorrect, qrCorrect},
      {"exact, then 10 cents off", "q60", {{0, 500, 0}, {500, 1000, -10}}, 100, neCorrect, qrCorrect},
      {"20 cents flat for 40 %, silent otherwise", "q60", {{0, 400, -20}, {400, 1000, NAN}}, 80, neWrong, qrCorrect},
      {"a semitone sharp", "q60", {{0, 1000, 100}}, 0, neTooHigh, qrWrong},
      {"70 cents flat", "q60", {{0, 1000, -70}}, 100, neCorrect, qrCorrect},
      {"70 cents flat for 60 %", "q60", {{0, 600, -70}, {600, 1000, NAN}}, 72, neLow, qrCorrect},
      {"70 cents flat for 30 %", "q60", {{0, 300, -70}, {300, 1000, NAN}}, 36, neWrong, qrWrong},
      {"silence", "q60", {{0, 1000, NAN}}, 0, neWrong, qrWrong},
      {"sound for 60 % of a rest", "qr", {{0, 600, 0}}, 80, neWrong, qrWrong},
      {"a silent rest", "qr", {{0, 1000, NAN}}, 100, neCorrect, qrCorrect},
      // An octave off counts as exact: the pitch list is octave independent by default.
      {"an octave up", "q60", {{0, 1000, 1200}}, 100, neCorrect, qrCorrect},
  };
  for (const auto& c : cases) {
    tRealTimeScore<tVoiceListPitch> score(c.Question);
    tAEPitch evaluator;
    EXPECT_EQ(EvaluatePitches(score, 60, c.Sung, evaluator), c.Score) << c.Name;
    EXPECT_EQ(score.Voice->Items(0)->Evaluation(), c.Mark) << c.Name;
    EXPECT_EQ(score.Voice->Items(0)->QuestionRelation(), c.Relation) << c.Name;
    // Whatever is sung, the note length in the statistics comes from the score: one quarter at
    // tempo 60.
    EXPECT_EQ(evaluator.PitchStats()[0].NoteLengthMS, 1000) << c.Name;
  }
}

TEST(tAEPitchTest, UnitsFollowTiesAndItemsSpanNotes)
{
  // A tied note sounds as one unit of 1500 ms; one item covers it and the next note.
  tRealTimeScore<tVoiceListPitch> score("q60 ~e60 e62 h64");
  tVoiceItemPitchList* pitches = score.List->AddRelatedPitchList(score.Voice);
  // Made octave dependent here, unlike the default, so the E two octaves high (76 against 64) is
  // marked too high instead of accepted.
  pitches->SetOctaveIndependent(false);
  const int reference = int(score.List->ReferenceTimeStamp());
  // MIDI input: tones without frequency.
  pitches->ListOfPitch().Add(std::make_unique<tPitchItem>(60, 100, reference, 1500));
  pitches->ListOfPitch().Add(std::make_unique<tPitchItem>(62, 100, reference + 1500, 500));
  // Starts at 2000 ms and lasts 2000 ms, covering the half note 64, which runs from 2000 to 4000
  // ms.
  pitches->ListOfPitch().Add(std::make_unique<tPitchItem>(76, 100, reference + 2000, 2000));
  tAEPitch evaluator;
  EXPECT_EQ(evaluator.Evaluate(score.Voice, *score.List), 66);  // 100, 100, 0 over three notes
  EXPECT_EQ(evaluator.EvaluatedNotes, 3);
  EXPECT_EQ(evaluator.CorrectNotes, 2);
  EXPECT_EQ(evaluator.PitchStats()[0].NoteLengthMS, 1500);
  EXPECT_EQ(evaluator.PitchStats()[1].NoAnswer, 100);
  EXPECT_EQ(Marks(*score.Voice), (std::vector{neCorrect, neNotEvaluated, neCorrect, neTooHigh}));
}

// Pickup rests are not evaluated, so two pickup rests leave nothing to score: the result is 0 and
// a warning is logged.
TEST(tAEPitchTest, NothingToScoreGivesZeroWithAReport)
{
  tRealTimeScore<tVoiceListPitch> score("qr qr");
  for (tNote* note : *score.Voice)
    note->SetOption(tNoteOption::opPickupRest, true);
  tWarnCatcher warnings;
  tAEPitch evaluator;
  EXPECT_EQ(EvaluatePitches(score, 60, {{0, 2000, NAN}}, evaluator), 0);
  EXPECT_EQ(evaluator.EvaluatedNotes, 0);
  EXPECT_TRUE(warnings.Contains("tAEPitch.Evaluate: no evaluated notes"));

  // The same evaluator is reused on a fresh score that has no related pitch list.
  tRealTimeScore<tVoiceListPitch> unanswered("q60");
  EXPECT_EQ(evaluator.Evaluate(unanswered.Voice, *unanswered.List), 0);  // no pitch list
}

// ---- claps ----

struct tClapCase
{
  int Start;
  int End;  // -1: no release
};

// Bundles a rhythm-reading setup at a chosen evaluation level, the claps evaluator initialised
// from it, and a clap list recorded at tempo 60 on the question voice.
struct tClapRun
{
  explicit tClapRun(const char* aQuestion, int aLevel = 1) : Score(aQuestion)
  {
    // The level is set on the setup before Init receives it; the setup is the only route by which
    // the level reaches the evaluator.
    Setup = tRhythmExSetup::Create(tExerciseID::excRhythmRead);
    Setup->SetEvaluationLevel(aLevel);
    Evaluator.Init(Setup.get());
    Claps = Score.List->AddRelatedClapList(Score.Voice);
    Claps->SetRecordedTempo(cTempo);
  }
  int Run(std::initializer_list<tClapCase> aClaps)
  {
    for (const tClapCase& c : aClaps) {
      // Start goes to the clap's constructor. A release offset is set only when End is 0 or above,
      // converted at tempo 60.
      auto clap = std::make_unique<tClap>(c.Start, 0, -1, 0, tAnswerInputMethod::aipNotSet);
      if (c.End >= 0)
        clap->SetEndOffset(c.End, cTempo);
      Claps->ListOfClaps().Add(std::move(clap));
    }
    // No voice is passed; the evaluator gets only the list.
    return Evaluator.Evaluate(nullptr, *Score.List);
  }
  tRealTimeScore<tVoiceListRhythm> Score;
  std::unique_ptr<tRhythmExSetup> Setup;
  tAERhythmClaps Evaluator;
  tVoiceItemClapList* Claps = nullptr;
};

// The four quarter notes start at 0, 1000, 2000 and 3000 ms. Without releases, one extra clap
// lowers 100 to 87. One missed onset out of four gives 75 and the message 3 of 4. Releases at 100
// ms into each note instead of 1000 ms give 70.
TEST(tAERhythmClapsTest, OnsetsExtraClapsAndReleases)
{
  tProgStrLines lines{{250, "Right!"},   {251, "Almost"}, {813, "Timing"},
                      {814, "%d of %d"}, {816, "None"},   {817, "%d lengths"}};
  const struct
  {
    const char* Name;
    std::initializer_list<tClapCase> Claps;
    bool Releases;
    int Score;
    const char* Message;
  } cases[] = {
      {"exact", {{0, 1000}, {1000, 2000}, {2000, 3000}, {3000, 4000}}, false, 100, "Right!"},
      {"one extra clap", {{0, 1000}, {500, 600}, {1000, 2000}, {2000, 3000}, {3000, 4000}}, false, 87, "Timing"},
      {"one extra clap, releases right",
       {{0, 1000}, {500, 600}, {1000, 2000}, {2000, 3000}, {3000, 4000}},
       true,
       91,
       "Timing"},
      {"releases far too early", {{0, 100}, {1000, 1100}, {2000, 2100}, {3000, 3100}}, true, 70, "4 lengths"},
      {"one onset missed", {{0, 1000}, {1000, 2000}, {3000, 4000}}, false, 75, "3 of 4"},
      {"no claps", {}, false, 0, "None"},
  };
  for (const auto& c : cases) {
    tClapRun run("q60 q60 q60 q60");
    run.Evaluator.EvaluateNoteLength = c.Releases;
    EXPECT_EQ(run.Run(c.Claps), c.Score) << c.Name;
    EXPECT_EQ(run.Evaluator.EvaluationMessage, c.Message) << c.Name;
  }
}

// One quarter note, clapped Clap ms away from its onset. Per the case notes, level 1 accepts 46 ms
// outright, level 0 accepts 116 ms, and level 2 rates 100 ms with a penalty of 80 out of 120. A
// level outside these is judged like level 1.
TEST(tAERhythmClapsTest, ToleranceByLevelAndTimingInMilliseconds)
{
  const struct
  {
    int Level;
    int Clap;
    int Score;
    tNoteEvaluation Mark;
  } cases[] = {
      {1, 40, 100, neCorrect},                         // inside 46 ms
      {1, 100, 80, neLate},                            // penalty 54: 54 x 10000 div 280 = 1928
      {1, -100, 80, neEarly},   {1, 400, 0, neWrong},  // beyond the tolerance
      {0, 100, 100, neCorrect},                        // inside 116 ms
      {2, 100, 33, neLate},                            // penalty 80 of 120
      {7, 100, 80, neLate},                            // other levels judge as level 1
  };
  for (const auto& c : cases) {
    tClapRun run("q60", c.Level);
    EXPECT_EQ(run.Run({{c.Clap, -1}}), c.Score) << c.Level << " " << c.Clap;
    EXPECT_EQ(run.Score.Voice->Items(0)->Evaluation(), c.Mark) << c.Level << " " << c.Clap;
    EXPECT_EQ(run.Score.Voice->Items(0)->Timing(), c.Clap);
    // A clap marked wrong stays unmatched: its note index is -1 and its start point is wrong. Any
    // other mark ties the clap to note 0.
    const bool matched = c.Mark != neWrong;
    EXPECT_EQ(run.Claps->ListOfClaps()[0].EvaluationNoteIndex(), matched ? 0 : -1);
    EXPECT_EQ(run.Claps->ListOfClaps()[0].StartPointEvaluation(), matched ? qrCorrect : qrWrong);
  }
}

TEST(tAERhythmClapsTest, TheNearerOfTwoClapsTakesTheOnset)
{
  // Rests and tied notes need no clap.
  tClapRun run("q60 ~q60 qr q60");
  EXPECT_EQ(run.Run({{-90, -1}, {30, -1}, {3000, -1}}), 75);  // 5000 for the extra clap over 2 notes
  // The clap 90 ms early loses the first note to the one 30 ms late and stays unmatched. The clap
  // at 3000 ms takes the fourth note, index 3.
  EXPECT_EQ(run.Claps->ListOfClaps()[0].EvaluationNoteIndex(), -1);
  EXPECT_EQ(run.Claps->ListOfClaps()[1].EvaluationNoteIndex(), 0);
  EXPECT_EQ(run.Claps->ListOfClaps()[2].EvaluationNoteIndex(), 3);
  EXPECT_EQ(Marks(*run.Score.Voice), (std::vector{neCorrect, neNotEvaluated, neNotEvaluated, neCorrect}));
}

}  // namespace
