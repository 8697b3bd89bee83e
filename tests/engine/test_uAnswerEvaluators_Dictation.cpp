#include "engine/uAnswerEvaluators.h"

#include "engine/kvEngineTestEnv.h"
#include "engine/kvEngineVoiceText.h"
#include "support/kvProgStrLines.h"
#include "support/kvWarnCatcher.h"

#include <gtest/gtest.h>

namespace {

using enum tNoteEvaluation;
using enum tQuestionRelation;
using kvEngineTest::FillVoice;
using kvEngineTest::Marks;

// A question score with a question voice and its answer voice.
struct tDictation
{
  explicit tDictation(tTimeSignatureIndex aTime = tTimeSignatureIndex::ts4_4)
  {
    List = std::make_unique<tVoiceListQuestion>(false);
    List->SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    List->TimeSignature().SetIndex(aTime);
    Answer = new tVoiceStaff(true, tVoiceRole::vrAnswer, QStringLiteral("answer"));
    List->Add(Answer);
    Question = new tVoiceStaff(true, tVoiceRole::vrQuestion, QStringLiteral("question"));
    List->Add(Question);
    Question->SetRelatedVoices(Answer);
  }
  std::unique_ptr<tVoiceListQuestion> List;
  tVoiceStaff* Question = nullptr;
  tVoiceStaff* Answer = nullptr;
};

TEST(tMelodyDictation, ScoresPitchesAndRhythmsNoteByNote)
{
  const struct
  {
    const char* Question;
    const char* Answer;
    tNoteIdentificationFileV6 Identification;
    bool SkipFirst;
    int Score;
    std::vector<tNoteEvaluation> AnswerMarks;
  } cases[] = {
      {"q60 q62 q64 q65",
       "q60 q62 q64 q65",
       tNoteIdentificationFileV6::niAbsolute,
       false,
       100,
       {neCorrect, neCorrect, neCorrect, neCorrect}},
      // An octave up in any octave is right; a fifth up rounds to an octave and misses every pitch.
      {"q60 q62 q64 q65",
       "q72 q74 q76 q77",
       tNoteIdentificationFileV6::niAnyOctave,
       false,
       100,
       {neCorrect, neCorrect, neCorrect, neCorrect}},
      {"q60 q62 q64 q65",
       "q67 q69 q71 q72",
       tNoteIdentificationFileV6::niAnyOctave,
       false,
       50,
       {neTooLow, neTooLow, neTooLow, neTooLow}},
      {"q60 q62 q64 q65",
       "q72 q74 q76 q77",
       tNoteIdentificationFileV6::niAbsolute,
       false,
       50,
       {neTooHigh, neTooHigh, neTooHigh, neTooHigh}},
      // The given first tone is neither counted nor marked.
      {"q60 q62 q64 q65",
       "q70 q62 q64 q65",
       tNoteIdentificationFileV6::niAbsolute,
       true,
       100,
       {neNotEvaluated, neCorrect, neCorrect, neCorrect}},
      // Right pitch, wrong length: a rhythm error; the note after it is excess.
      {"q60 q62 h64",
       "q60 q62 q64 q65",
       tNoteIdentificationFileV6::niAbsolute,
       false,
       83,
       {neCorrect, neCorrect, neLate, neWrong}},
      // Tied notes sound as one; the marks go to the first of them.
      {"h60 ~h60 q62", "w60 q62", tNoteIdentificationFileV6::niAbsolute, false, 100, {neCorrect, neCorrect}},
      // A rest where a note belongs; question rests are not evaluated.
      {"q60 qr q64", "q60 q62 qr", tNoteIdentificationFileV6::niAbsolute, false, 50, {neCorrect, neWrong, neWrong}},
  };
  for (const auto& c : cases) {
    tDictation d;
    FillVoice(*d.Question, c.Question);
    FillVoice(*d.Answer, c.Answer);
    tAEMelodyDictation evaluator;
    evaluator.NoteIdentification = c.Identification;
    evaluator.SkipFirstTone = c.SkipFirst;
    EXPECT_EQ(evaluator.Evaluate(*d.List), c.Score) << c.Question << " / " << c.Answer;
    EXPECT_EQ(Marks(*d.Answer), c.AnswerMarks) << c.Question << " / " << c.Answer;
    EXPECT_EQ(d.Answer->GetQuestionRelation(), c.Score == 100 ? qrCorrect : qrWrong) << c.Answer;
    EXPECT_EQ(evaluator.CorrectAnswer(), c.Score == 100) << c.Answer;
  }
}

TEST(tMelodyDictation, FreeTimeExcessNoteCostsHalfAPitchAndMessagesCount)
{
  tProgStrLines lines{{250, "Right!"}, {1810, "%d of %d pitches"}, {1820, "%d of %d pitches"}, {1822, "%d rhythms"}};
  tDictation d(tTimeSignatureIndex::tsNoTime);
  FillVoice(*d.Question, "q60 q62 q64 q65");
  FillVoice(*d.Answer, "q60 q62 q64 q65 q67");
  tAEMelodyDictation evaluator;
  EXPECT_EQ(evaluator.Evaluate(*d.List), 88);  // 3.5 x 100 / 4 = 87.5, to the even neighbour
  EXPECT_EQ(evaluator.ExcessNotes, 1);
  EXPECT_EQ(evaluator.EvaluationMessage, "4 of 4 pitches");
  EXPECT_EQ(d.Answer->GetQuestionRelation(), qrWrong);

  tDictation r;
  FillVoice(*r.Question, "q60 q62 h64");
  FillVoice(*r.Answer, "q60 q61 h64");
  EXPECT_EQ(evaluator.Evaluate(*r.List), 83);
  EXPECT_EQ(evaluator.EvaluationMessage, "2 of 3 pitches\r\n3 rhythms");
  FillVoice(*r.Answer, "q60 q62 h64");
  EXPECT_EQ(evaluator.Evaluate(*r.List), 100);
  EXPECT_EQ(evaluator.EvaluationMessage, "Right!");
}

TEST(tMelodyDictation, PresetNotesAreSkippedAndAMismatchReported)
{
  tDictation d;
  FillVoice(*d.Question, "q60 q62 q64 q65");
  FillVoice(*d.Answer, "q60 q62 q64 q65");
  d.Answer->Items(0)->SetQuestionRelation(qrPreselected);
  tAEMelodyDictation evaluator;
  tWarnCatcher warnings;
  EXPECT_EQ(evaluator.Evaluate(*d.List), 100);
  EXPECT_EQ(evaluator.EvaluatedNotes, 3);
  EXPECT_EQ(warnings.Count(), 0);
  d.Answer->Items(0)->SetTone(59);
  d.Answer->Items(0)->SetQuestionRelation(qrPreselected);  // the voice's relation reached its notes
  evaluator.Evaluate(*d.List);
  EXPECT_TRUE(warnings.Contains("Permanent tones in answer does not match question"));
}

TEST(tRhythmDictation, GroupsOnsetsAndCountsExtraOnsets)
{
  tProgStrLines lines{{250, "Right!"}, {814, "%d of %d"}, {816, "None"}};
  const struct
  {
    const char* Question;
    const char* Answer;
    bool NoteLength;
    int Score;
    std::vector<tNoteEvaluation> QuestionMarks;
  } cases[] = {
      {"q60 q60 q60 q60", "q60 q60 q60 q60", true, 100, {neCorrect, neCorrect, neCorrect, neCorrect}},
      // Without lengths the rest merges into the note before it.
      {"q60 q60 q60 q60", "e60 er q60 q60 q60", false, 100, {neCorrect, neCorrect, neCorrect, neCorrect}},
      // With lengths the rest is an onset of its own, extra inside the first group.
      {"q60 q60 q60 q60", "e60 er q60 q60 q60", true, 50, {neWrong, neCorrect, neCorrect, neCorrect}},
      // An extra onset inside a group: with lengths the group is wrong and the onset costs one more.
      {"h60 q60 q60", "q60 q60 q60 q60", true, 33, {neWrong, neCorrect, neCorrect}},
      {"h60 q60 q60", "q60 q60 q60 q60", false, 66, {neCorrect, neCorrect, neCorrect}},
      // Pitches do not count; a missing onset misplaces nothing after it.
      {"q60 q62 h64", "q70 q70 h70", true, 100, {neCorrect, neCorrect, neCorrect}},
      {"q60 q62 h64", "h60 h64", false, 66, {neCorrect, neWrong, neCorrect}},
      {"q60 q62 h64", "h60 h64", true, 33, {neWrong, neWrong, neCorrect}},
      // Tied notes are one group.
      {"h60 ~q60 q60", "h.60 q60", true, 100, {neCorrect, neNotEvaluated, neCorrect}},
  };
  for (const auto& c : cases) {
    tDictation d;
    FillVoice(*d.Question, c.Question);
    FillVoice(*d.Answer, c.Answer);
    tAERhythmDictation evaluator;
    evaluator.EvaluateNoteLength = c.NoteLength;
    EXPECT_EQ(evaluator.Evaluate(*d.List), c.Score) << c.Question << " / " << c.Answer << " " << c.NoteLength;
    EXPECT_EQ(Marks(*d.Question), c.QuestionMarks) << c.Question << " / " << c.Answer << " " << c.NoteLength;
    EXPECT_EQ(d.Answer->GetQuestionRelation(), c.Score == 100 ? qrCorrect : qrWrong);
  }
  tDictation d;
  FillVoice(*d.Question, "q60 q60 q60 q60");
  FillVoice(*d.Answer, "h60 h60");
  tAERhythmDictation evaluator;
  EXPECT_EQ(evaluator.Evaluate(*d.List), 50);
  EXPECT_EQ(evaluator.EvaluationMessage, "2 of 4");
}

}  // namespace
