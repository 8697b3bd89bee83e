/*
 * Tests the answer evaluators against small hand-built scores: plain pitch counting with and
 * without octave freedom, the question-list evaluator's chord naming and auto-evaluation checks,
 * percent scoring of chord progressions, marking of two compared intervals, and a list that has no
 * question voice. Each score is a tQuestionScore plus voices built by AddVoice, and Marks reads
 * back the per-note evaluations the evaluators write. Most tests run under tToneLibraryTest, so
 * the tone library exists and the random seed is fixed.
 */
#include "engine/uAnswerEvaluators.h"

#include "engine/kvEngineTestEnv.h"
#include "engine/uVoiceGeneratorQuestionList.h"
#include "foundation/uOSDialogs.h"
#include "support/kvProgStrLines.h"
#include "support/kvWarnCatcher.h"
#include "theory/uKey.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using enum tExerciseID;
using enum tPlayMethodFileV6;
using enum tNoteEvaluation;
using enum tQuestionRelation;
using kvEngineTest::ChordSetup;
using kvEngineTest::tQuestionScore;

// Tones and qualities pair up in order. If fewer qualities than tones are given, the rest of the
// notes get none, and extra qualities are ignored: {60, 65} with {cqMaj} gives a major first note
// and a second note with no quality set.
tVoiceStaff* AddVoice(tVoiceListQuestion& aList, tVoiceRole aRole, std::initializer_list<int> aTones,
                      std::initializer_list<tChordQuality> aQualities = {})
{
  auto* voice = new tVoiceStaff(true, aRole, QStringLiteral("v"));
  aList.Add(voice);
  auto quality = aQualities.begin();
  for (int tone : aTones) {
    auto* note = new tNote();
    note->SetRhythmProperties(tNoteValue::nvWhole, tNoteType::ntNormal, false);
    note->SetTone(tone);
    if (quality != aQualities.end())
      note->SetChordQuality(*quality++);
    voice->AddMonophonicNote(note);
  }
  return voice;
}

// Keeps voice order, so comparing with an expected vector also checks which note got which mark.
std::vector<tNoteEvaluation> Marks(const tVoiceStaff& aVoice)
{
  std::vector<tNoteEvaluation> marks;
  for (tNote* note : aVoice)
    marks.push_back(note->Evaluation());
  return marks;
}

using tEvaluatorTest = tToneLibraryTest;

TEST_F(tEvaluatorTest, PitchCountsExactAndInAnyOctave)
{
  tQuestionScore score;
  // The reference is C major, 60 64 67. In the cases below, 48 52 55 is that chord an octave
  // lower: it counts 3 when any octave is allowed and 0 when not. 63 in the fourth case matches no
  // tone exactly, so it alone is wrong.
  tVoiceStaff* question = AddVoice(*score.List, tVoiceRole::vrAnswer, {60, 64, 67});
  const struct
  {
    std::vector<int> Answer;
    bool AnyOctave;
    int Count;
    std::vector<tNoteEvaluation> Marks;
  } cases[] = {
      {{55, 59, 62}, true, 0, {neWrong, neWrong, neWrong}},
      {{48, 52, 55}, true, 3, {neCorrect, neCorrect, neCorrect}},
      {{48, 52, 55}, false, 0, {neWrong, neWrong, neWrong}},
      {{60, 63, 67}, false, 2, {neCorrect, neWrong, neCorrect}},
      {{76}, true, 1, {neCorrect}},       // one tone of the chord named
      {{62}, true, 0, {neNotEvaluated}},  // not marked wrong
  };
  for (const auto& c : cases) {
    tQuestionScore answerScore;
    tVoiceStaff* answer = new tVoiceStaff(true, tVoiceRole::vrAnswer, QStringLiteral("a"));
    answerScore.List->Add(answer);
    for (int tone : c.Answer) {
      auto* note = new tNote();
      note->SetRhythmProperties(tNoteValue::nvWhole, tNoteType::ntNormal, false);
      note->SetTone(tone);
      answer->AddMonophonicNote(note);
    }
    tBasicAnswerEvaluator evaluator;
    // The answer's first tone is streamed so a failure shows which case broke.
    EXPECT_EQ(evaluator.GetCorrectPitchCount(answer, question, c.AnyOctave, true), c.Count) << c.Answer[0];
    EXPECT_EQ(Marks(*answer), c.Marks) << c.Answer[0];
  }
  // The catcher collects the warning raised for the null answer voice, and the call still returns
  // 0.
  tWarnCatcher warnings;
  tBasicAnswerEvaluator evaluator;
  EXPECT_EQ(evaluator.GetCorrectPitchCount(nullptr, question, true, true), 0);
  EXPECT_TRUE(warnings.Contains("tBasicAnswerEvaluator.GetCorrectPitchCount: aAnswerVoice not assigned"));
}

TEST_F(tEvaluatorTest, QuestionListNamesTheAnswerWhenItIsWrong)
{
  // Supplies the program strings by number; the expected messages below are built from them.
  tProgStrLines lines{{230, "Correct"}, {1816, "Correct answer"}, {1815, "Your answer"}};
  // Intervals 3, 4 and 7 are checked. The question 60 64 is matched against them, and the test
  // expects ID 4.
  auto setup = ChordSetup(excIntvalId, {3, 4, 7}, {pcAscending});
  tVGQuestionList generator;
  generator.SetExerciseSetup(setup.get());
  tQuestionScore score;
  score.Voice->SetVisible(true);
  AddVoice(*score.List, tVoiceRole::vrAnswer, {});
  tVoiceStaff* question = score.Voice;
  for (int tone : {60, 64}) {
    auto* note = new tNote();
    note->SetRhythmProperties(tNoteValue::nvWhole, tNoteType::ntNormal, false);
    note->SetTone(tone);
    question->AddMonophonicNote(note);
  }
  tAEQuestionList evaluator;
  evaluator.Init(setup.get());
  evaluator.DefinedChords = &generator.DefinedChords();
  evaluator.QuestionChordID = 4;
  evaluator.AnyOctave = true;
  const QString major3 = generator.DefinedChords().GetItemByID(4)->NamePlainText();
  const QString minor3 = generator.DefinedChords().GetItemByID(3)->NamePlainText();

  tQuestionScore right;
  // With AnyOctave on, 48 52 matches the question's 60 64 and scores 100.
  tVoiceStaff* answer = AddVoice(*right.List, tVoiceRole::vrAnswer, {48, 52});  // an octave lower
  EXPECT_EQ(evaluator.Evaluate(answer, *score.List), 100);
  EXPECT_TRUE(evaluator.CorrectAnswer());
  EXPECT_EQ(evaluator.AnswerID, 4);
  EXPECT_EQ(answer->GetQuestionRelation(), qrCorrect);
  EXPECT_EQ(evaluator.EvaluationMessage, "Correct: " + major3);

  tQuestionScore wrong;
  tVoiceStaff* answer2 = AddVoice(*wrong.List, tVoiceRole::vrAnswer, {60, 63});
  EXPECT_EQ(evaluator.Evaluate(answer2, *score.List), 0);
  EXPECT_EQ(evaluator.AnswerID, 3);
  EXPECT_EQ(answer2->GetQuestionRelation(), qrWrong);
  EXPECT_EQ(question->GetQuestionRelation(), qrCorrect);
  // A wrong answer names both intervals, the user's first, on two lines joined by "\r\n".
  EXPECT_EQ(evaluator.EvaluationMessage, "Your answer: " + minor3 + "\r\nCorrect answer: " + major3);
  // Tone-count mode passes because the answer has as many tones as the question. Correct-answer
  // mode fails because the answer is wrong, and disabled mode fails even for the right answer.
  EXPECT_TRUE(evaluator.CheckAutoEvaluation(tAutoAnswerFileV6::aaToneCount, answer2, question));
  EXPECT_FALSE(evaluator.CheckAutoEvaluation(tAutoAnswerFileV6::aaCorrectAnswer, answer2, question));
  EXPECT_FALSE(evaluator.CheckAutoEvaluation(tAutoAnswerFileV6::aaDisabled, answer, question));
}

TEST_F(tEvaluatorTest, ProgressionPercentScoreGivesHalfForTonesAndHalfForQualities)
{
  using enum tChordQuality;
  tQuestionScore score;
  AddVoice(*score.List, tVoiceRole::vrQuestion, {60, 65, 67, 60}, {cqMaj, cqMaj, cq7, cqMaj});
  // Removes the empty question voice the score is built with, so only the chord voice above is
  // judged.
  score.List->Remove(score.Voice);
  tQuestionScore answerScore;
  tVoiceStaff* answer = AddVoice(*answerScore.List, tVoiceRole::vrAnswer, {60, 65, 67, 60}, {cqMaj, cqMi, cq7, cqMaj});
  const struct
  {
    bool Percent;
    bool Skip;
    int Score;
  } cases[] = {{true, false, 87}, {false, false, 0}, {true, true, 83}};
  for (const auto& c : cases) {
    tAEChordProgression evaluator;
    evaluator.UsePercentEvaluation = c.Percent;
    evaluator.SkipFirstTone = c.Skip;
    EXPECT_EQ(evaluator.Evaluate(answer, *score.List), c.Score);
    EXPECT_FALSE(evaluator.CorrectAnswer());
  }
  tQuestionScore one;
  AddVoice(*one.List, tVoiceRole::vrQuestion, {60}, {cqMaj});
  one.List->Remove(one.Voice);
  tAEChordProgression skip;
  skip.UsePercentEvaluation = true;
  skip.SkipFirstTone = true;
  // With one chord and the first skipped, nothing is left to score, so the result is 0.
  EXPECT_EQ(skip.Evaluate(answer, *one.List), 0);
}

TEST_F(tEvaluatorTest, ComparisonMarksBothIntervals)
{
  const struct
  {
    tOptionIndex Question, User;
    tQuestionRelation A, B;
    int Score;
  } cases[] = {
      {tOptionIndex::biButtonA, tOptionIndex::biButtonA, qrCorrect, qrSelected, 100},
      {tOptionIndex::biButtonA, tOptionIndex::biButtonB, qrCorrect, qrWrong, 0},
      {tOptionIndex::biButtonB, tOptionIndex::biButtonB, qrSelected, qrCorrect, 100},
      {tOptionIndex::biNone, tOptionIndex::biButtonA, qrWrong, qrCorrect, 0},
  };
  for (const auto& c : cases) {
    tQuestionScore score;
    // Two intervals, 60-67 and 62-66. Each interval's mark is read from its second note, index 1
    // for A and index 3 for B.
    tVoiceStaff* answer = AddVoice(*score.List, tVoiceRole::vrAnswer, {60, 67, 62, 66});
    tAEIntervalComparison evaluator;
    evaluator.QuestionOption = c.Question;
    evaluator.UserAnswerOption = c.User;
    EXPECT_EQ(evaluator.Evaluate(answer, *score.List), c.Score);
    EXPECT_EQ(answer->Items(1)->QuestionRelation(), c.A);
    EXPECT_EQ(answer->Items(3)->QuestionRelation(), c.B);
  }
}

// No fixture here: with no question voice, Evaluate returns 0 and reports it as a warning.
TEST(tBasicAnswerEvaluator, AListWithoutQuestionVoicesScoresZero)
{
  tWarnCatcher warnings;
  tVoiceListQuestion list(false);
  tBasicAnswerEvaluator evaluator;
  EXPECT_EQ(evaluator.Evaluate(list), 0);
  EXPECT_FALSE(evaluator.CorrectAnswer());
  EXPECT_TRUE(warnings.Contains("tBasicAnswerEvaluator.Evaluate: no question voice"));
}

}  // namespace
