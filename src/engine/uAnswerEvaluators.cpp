/*
 * Evaluators compare a user's answer voice with the question voice, count matching pitches, set
 * question relations on voices and notes, build EvaluationMessage, set fCorrectAnswer and return a
 * score. tBasicAnswerEvaluator supplies the shared pitch counter, exact or octave-free and
 * optionally marking notes correct or wrong, plus an Evaluate that averages EvaluateVoice over
 * every question voice. tAEQuestionList checks the selected question against its defined chords
 * and, on a wrong answer, matches the answer to a defined chord so that both can be named.
 * tAEChordProgression scores pitch and chord-quality matches, optionally as a partial percentage.
 * tAEIntervalComparison only compares the chosen option with the question's option.
 */
#include "engine/uAnswerEvaluators.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "setup/uExSetup.h"
#include "theory/uKey.h"
#include "theory/uLabels.h"

namespace {

const QString cCrLf = QStringLiteral("\r\n");

bool SameClass(int aTone1, int aTone2)
{
  return PosMod(aTone1, 12) == PosMod(aTone2, 12);
}

QString Line(int aIndex)
{
  return gProgStr.Lines(aIndex);
}

QString Colon()
{
  return gProgStr.GetColon(1);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tBasicAnswerEvaluator

int tBasicAnswerEvaluator::CountCorrectPitches(tVoiceStaff* aAnswerVoice, const tVoiceStaff* aQuestionVoice,
                                               bool aAnyOctave, bool aMarkNotes, const char* aClassName)
{
  const QString cls = QString::fromLatin1(aClassName);
  if (aAnswerVoice == nullptr)
    kvWarnInternal(cls + QStringLiteral(".GetCorrectPitchCount: aAnswerVoice not assigned"));
  if (aQuestionVoice == nullptr)
    kvWarnInternal(cls + QStringLiteral(".GetCorrectPitchCount: aQuestionVoice not assigned"));
  // Null voices are warned about and empty ones are not; both give 0 without touching any note.
  if (aAnswerVoice == nullptr || aQuestionVoice == nullptr || aAnswerVoice->Count() == 0 ||
      aQuestionVoice->Count() == 0)
    return 0;
  int count = 0;
  // If an exception is raised while the voices are read, it is reported and the count reached so
  // far is returned.
  try {
    const int answers = aAnswerVoice->Count();
    const int questions = aQuestionVoice->Count();
    const auto mark = [aMarkNotes](tNote* aNote, tNoteEvaluation aValue) {
      if (aMarkNotes)
        aNote->SetEvaluation(aValue);
    };
    // One answer note against several question notes scores 1 if it matches any question tone: for
    // question 60, 64, 67 and answer 76 with aAnyOctave, 76 and 64 share a class, so the count is
    // 1. The early return skips the wrong-marking pass, so an unmatched single note stays
    // unevaluated.
    if (answers == 1 && questions >= 2) {
      tNote* answer = aAnswerVoice->Items(0);
      for (int q = 0; q < questions; ++q) {
        const int tone = aQuestionVoice->Items(q)->Tone();
        if (aAnyOctave ? SameClass(tone, answer->Tone()) : tone == answer->Tone()) {
          mark(answer, tNoteEvaluation::neCorrect);
          count = 1;
          break;
        }
      }
      return count;
    }
    // Notes are compared position by position up to the shorter voice; extra answer notes never
    // count, and when marking they become wrong below.
    const int n = std::min(answers, questions);
    if (!aAnyOctave) {
      for (int i = 0; i < n; ++i)
        if (aQuestionVoice->Items(i)->Tone() == aAnswerVoice->Items(i)->Tone()) {
          ++count;
          mark(aAnswerVoice->Items(i), tNoteEvaluation::neCorrect);
        }
    } else {
      // In octave-free mode, later notes count when their distance from the reference equals the
      // question's distance from its first note. If the first answer note has the wrong class, the
      // reference drops to the question's class below it: for question 60, 64 and answer 62, 64,
      // base is 62 - 2 = 60 and 4 equals 4, so the count is 1. Adding 120, a multiple of 12, does
      // not change the remainder.
      const int firstQuestion = aQuestionVoice->Items(0)->Tone();
      const int firstAnswer = aAnswerVoice->Items(0)->Tone();
      int base = firstAnswer;
      if (SameClass(firstAnswer, firstQuestion)) {
        count = 1;
        mark(aAnswerVoice->Items(0), tNoteEvaluation::neCorrect);
      } else
        base = firstAnswer - PosMod(firstAnswer - firstQuestion + 120, 12);
      for (int i = 1; i < n; ++i)
        if (aQuestionVoice->Items(i)->Tone() - firstQuestion == aAnswerVoice->Items(i)->Tone() - base) {
          ++count;
          mark(aAnswerVoice->Items(i), tNoteEvaluation::neCorrect);
        }
    }
    // Notes that already carry an evaluation, including those just marked correct, are left as
    // they are; every other note becomes wrong.
    if (aMarkNotes)
      for (tNote* note : *aAnswerVoice)
        if (note->Evaluation() == tNoteEvaluation::neNotEvaluated)
          note->SetEvaluation(tNoteEvaluation::neWrong);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, cls + QStringLiteral(".GetCorrectPitchCount"), e);
  }
  return count;
}

int tBasicAnswerEvaluator::GetCorrectPitchCount(tVoiceStaff* aAnswerVoice, const tVoiceStaff* aQuestionVoice,
                                                bool aAnyOctave, bool aMarkNotes)
{
  return CountCorrectPitches(aAnswerVoice, aQuestionVoice, aAnyOctave, aMarkNotes, "tBasicAnswerEvaluator");
}

int tBasicAnswerEvaluator::EvaluateVoice(tVoiceStaff* /*aAnswerVoice*/, tVoiceStaff* /*aQuestionVoice*/)
{
  kvWarnInternal(QStringLiteral("tBasicAnswerEvaluator.EvaluateVoice: not implemented by this evaluator"));
  return 0;
}

int tBasicAnswerEvaluator::Evaluate(tVoiceStaff* /*aVoice*/, tVoiceListQuestion& /*aVoicelist*/)
{
  kvWarnInternal(QStringLiteral("tBasicAnswerEvaluator.Evaluate: not implemented by this evaluator"));
  return 0;
}

int tBasicAnswerEvaluator::Evaluate(tVoiceListQuestion& aVoicelist)
{
  // The answer is correct only if every related answer voice ends with qrCorrect after its
  // EvaluateVoice. The score is the integer mean, so scores of 100 and 33 give 66.
  fCorrectAnswer = true;
  int sum = 0;
  const tStaffVoiceArray questions = aVoicelist.QuestionVoices();
  for (tVoiceStaff* question : questions) {
    kvAssert(question != nullptr, QStringLiteral("tBasicAnswerEvaluator.Evaluate: QuestionVoice not assigned"));
    tVoiceStaff* answer = question->GetRelatedVoice();
    kvAssert(answer != nullptr, QStringLiteral("tBasicAnswerEvaluator.Evaluate: AnswerVoice not assigned"));
    sum += EvaluateVoice(answer, question);
    fCorrectAnswer = fCorrectAnswer && answer->GetQuestionRelation() == tQuestionRelation::qrCorrect;
  }
  // Nothing to divide by: no question, no score.
  if (questions.empty()) {
    kvWarnInternal(QStringLiteral("tBasicAnswerEvaluator.Evaluate: no question voice"));
    // fCorrectAnswer started true, so it has to be reset here, or an empty list would count as
    // correct.
    fCorrectAnswer = false;
    return 0;
  }
  return sum / int(questions.size());
}

bool tBasicAnswerEvaluator::CheckAutoEvaluation(tAutoAnswerFileV6 aAutoAnswerSetting, tVoiceStaff* aAnswerVoice,
                                                const tVoiceStaff* aQuestionVoice)
{
  if (aAnswerVoice == nullptr || aQuestionVoice == nullptr)
    return false;
  // aaToneCount compares only the note counts. aaCorrectAnswer needs the octave-free pitch count,
  // taken without marking, to reach the question's note count. Any other setting gives false.
  switch (aAutoAnswerSetting) {
    case tAutoAnswerFileV6::aaToneCount: return aAnswerVoice->Count() == aQuestionVoice->Count();
    case tAutoAnswerFileV6::aaCorrectAnswer:
      return GetCorrectPitchCount(aAnswerVoice, aQuestionVoice, true, false) == aQuestionVoice->Count();
    default: return false;
  }
}

// ---------------------------------------------------------------------------------------------
// tAEQuestionList

tToneDefinitionType tAEQuestionList::DefinitionType() const
{
  return DefinedChords != nullptr ? DefinedChords->ToneDefinitionType() : tToneDefinitionType::tdtNone;
}

const tUniqueIntegerList* tAEQuestionList::CheckedIDs() const
{
  const auto* setup = dynamic_cast<const tChordExSetup*>(fExerciseSetup);
  return setup != nullptr ? &setup->CheckedIDlist() : nullptr;
}

void tAEQuestionList::MatchAnswer(const tVoiceStaff* aAnswerVoice)
{
  // Reset first so that, without defined chords, the answer reads as unmatched; a negative
  // AnswerID is what the naming and the messages test for.
  AnswerID = -1;
  AnswerVariant = 0;
  if (DefinedChords != nullptr)
    DefinedChords->GetMatchIdOfVoice(aAnswerVoice, QuestionReversed, CheckedIDs(), AnswerID, AnswerVariant);
}

int tAEQuestionList::GetCorrectPitchCount(tVoiceStaff* aAnswerVoice, const tVoiceStaff* aQuestionVoice, bool aAnyOctave,
                                          bool aMarkNotes)
{
  // Interval singing scores 2 or 0, never a partial count, and needs a question of at least two
  // tones. A single entered note must share the class of the second tone: question 60, 67 with
  // answer 79 gives 2. Two notes must span the same interval and end on that class: 48, 55 against
  // 60, 67 gives 7 = 7 with 55 and 67 alike, so 2.
  if (DefinitionType() != tToneDefinitionType::tdtIntervalSing)
    return CountCorrectPitches(aAnswerVoice, aQuestionVoice, aAnyOctave, aMarkNotes, "tAEQuestionList");
  if (aAnswerVoice == nullptr)
    kvWarnInternal(QStringLiteral("tAEQuestionList.GetCorrectPitchCount: aAnswerVoice not assigned"));
  if (aQuestionVoice == nullptr)
    kvWarnInternal(QStringLiteral("tAEQuestionList.GetCorrectPitchCount: aQuestionVoice not assigned"));
  if (aAnswerVoice == nullptr || aQuestionVoice == nullptr || aQuestionVoice->Count() < 2 || aAnswerVoice->Count() == 0)
    return 0;
  const int questionFirst = aQuestionVoice->Items(0)->Tone();
  const int questionSecond = aQuestionVoice->Items(1)->Tone();
  if (aAnswerVoice->GetNonPreSelectedCount() == 1)
    return SameClass(aAnswerVoice->Items(0)->Tone(), questionSecond) ? 2 : 0;
  if (aAnswerVoice->Count() == 2) {
    const int answerFirst = aAnswerVoice->Items(0)->Tone();
    const int answerSecond = aAnswerVoice->Items(1)->Tone();
    return answerSecond - answerFirst == questionSecond - questionFirst && SameClass(answerSecond, questionSecond) ? 2
                                                                                                                   : 0;
  }
  return 0;
}

QString tAEQuestionList::GetQuestionName(const tVoiceStaff* aQuestionVoice, bool aAllowRootTone,
                                         bool aUseAccidentalSymbols) const
{
  const tDefinedTonesData* item = DefinedChords != nullptr ? DefinedChords->GetItemByID(QuestionChordID) : nullptr;
  if (item == nullptr)
    return QString();
  return item->GetFullName(DefinitionType(), QuestionChordVariant, aQuestionVoice, aAllowRootTone,
                           aUseAccidentalSymbols);
}

QString tAEQuestionList::GetUseranswerName(const tVoiceStaff* aAnswerVoice, bool aAllowRootTone,
                                           bool aUseAccidentalSymbols) const
{
  if (aAnswerVoice == nullptr || aAnswerVoice->Count() == 0)
    return QString();
  if (AnswerID < 0)
    return Line(1815);
  const tDefinedTonesData* item = DefinedChords != nullptr ? DefinedChords->GetItemByID(AnswerID) : nullptr;
  if (item == nullptr)
    return Line(1815);
  return item->GetFullName(DefinitionType(), AnswerVariant, aAnswerVoice, aAllowRootTone, aUseAccidentalSymbols);
}

int tAEQuestionList::Evaluate(tVoiceStaff* aVoice, tVoiceListQuestion& aVoicelist)
{
  tVoiceStaff* question = aVoicelist.QuestionVoiceSelected();
  if (question == nullptr || aVoice == nullptr) {
    kvWarnInternal(QStringLiteral("tAEQuestionList.Evaluate: no question or answer voice"));
    fCorrectAnswer = false;
    return 0;
  }
  const int n = question->Count();
  // Notes are marked only when the question is not shown as block chords; AnyOctave chooses
  // octave-free counting.
  const int correct = GetCorrectPitchCount(aVoice, question, AnyOctave, !question->StaffBlockChords());
  // A right answer needs as many answer notes as question notes, and every one of them correct.
  const bool right = aVoice->Count() == n && correct == n;
  // The message is shown through FlatSignsForDisplay: its tone names carry their signs as markup.
  const tToneNamesForDisplay shown;
  if (right) {
    AnswerID = QuestionChordID;
    AnswerVariant = QuestionChordVariant;
    aVoice->SetQuestionRelation(tQuestionRelation::qrCorrect);
    EvaluationMessage = Line(230) + Colon() + GetQuestionName(question, true, false);
  } else {
    MatchAnswer(aVoice);
    aVoice->SetQuestionRelation(tQuestionRelation::qrWrong);
    const bool same = AnswerID == QuestionChordID;
    EvaluationMessage = Line(1816) + Colon() + GetQuestionName(question, same, false);
    // The user's answer line is put first only when the answer matched a defined chord; otherwise
    // only the correct question name is shown.
    if (AnswerID >= 0)
      EvaluationMessage = Line(1815) + Colon() + GetUseranswerName(aVoice, same, false) + cCrLf + EvaluationMessage;
  }
  question->SetQuestionRelation(tQuestionRelation::qrCorrect);
  fCorrectAnswer = right;
  return right ? 100 : 0;
}

bool tAEQuestionList::CheckAutoEvaluation(tAutoAnswerFileV6 aAutoAnswerSetting, tVoiceStaff* aAnswerVoice,
                                          const tVoiceStaff* aQuestionVoice)
{
  using enum tAutoAnswerFileV6;
  if (aAutoAnswerSetting == aaDisabled || aAnswerVoice == nullptr || aQuestionVoice == nullptr)
    return false;
  const int questionCount = aQuestionVoice->Count();
  switch (DefinitionType()) {
    // For interval singing with other settings, k is the non-preselected count, and unless k is 1
    // it must equal the number of question tones. A single note counts as two when its class
    // differs from the first tone's class or matches both tones' class. Question 60, 67 with
    // answer 67 gives 2 = 2, true; answer 72 matches only 60, so 1 = 2, false; question 60, 72
    // with answer 72 gives true.
    case tToneDefinitionType::tdtIntervalSing: {
      if (aAutoAnswerSetting == aaCorrectAnswer)
        return GetCorrectPitchCount(aAnswerVoice, aQuestionVoice, true, false) == questionCount;
      const int k = aAnswerVoice->GetNonPreSelectedCount();
      if (k != 1)
        return k == questionCount;
      if (aAnswerVoice->Count() == 0 || questionCount == 0)
        return false;
      const int answerFirst = aAnswerVoice->Items(0)->Tone();
      if (!SameClass(answerFirst, aQuestionVoice->Items(0)->Tone()))
        return k + 1 == questionCount;
      const bool alsoSecond = questionCount >= 2 && SameClass(answerFirst, aQuestionVoice->Items(1)->Tone());
      return k + (alsoSecond ? 1 : 0) == questionCount;
    }
    // With aaCorrectAnswer, both the pitch and the quality matches must cover every question
    // chord. Otherwise each answer note with a tone of 0 or more and a chord quality counts, so
    // four such notes against a four-chord question give true, while one note without a quality
    // falls short.
    case tToneDefinitionType::tdtChordProgression: {
      if (aAutoAnswerSetting == aaCorrectAnswer) {
        int pitches = 0;
        int qualities = 0;
        aQuestionVoice->GetIdenticalChordQuality(*aAnswerVoice, pitches, qualities);
        return pitches == questionCount && qualities == questionCount;
      }
      int pitches = 0;
      int qualities = 0;
      for (const tNote* note : *aAnswerVoice) {
        pitches += note->Tone() >= 0 ? 1 : 0;
        qualities += note->ChordQuality() != tChordQuality::cqNone ? 1 : 0;
      }
      return pitches == questionCount && qualities == questionCount;
    }
    default: return tBasicAnswerEvaluator::CheckAutoEvaluation(aAutoAnswerSetting, aAnswerVoice, aQuestionVoice);
  }
}

// ---------------------------------------------------------------------------------------------
// tAEChordProgression

int tAEChordProgression::Evaluate(tVoiceStaff* aVoice, tVoiceListQuestion& aVoicelist)
{
  tVoiceStaff* question = aVoicelist.QuestionVoiceSelected();
  if (question == nullptr || aVoice == nullptr) {
    kvWarnInternal(QStringLiteral("tAEChordProgression.Evaluate: no question or answer voice"));
    fCorrectAnswer = false;
    return 0;
  }
  MatchAnswer(aVoice);
  int pitchCount = 0;
  int qualityCount = 0;
  question->GetIdenticalChordQuality(*aVoice, pitchCount, qualityCount);
  const int a = question->Count();
  // Every chord must match in pitch, and the quality count must equal the pitch count, so all
  // qualities match as well.
  const bool right = a == pitchCount && pitchCount == qualityCount;
  int score = 0;
  // Percent mode averages pitch and quality matches. With SkipFirstTone, 200 points and one chord
  // are taken off: for four chords with 3 pitch and 2 quality matches, (300 + 200 - 200) / 6 = 50.
  // Results below zero floor at 0, and a question no longer than the skip scores 0.
  if (UsePercentEvaluation) {
    const int s = SkipFirstTone ? 1 : 0;
    if (a - s > 0)
      score = std::max((pitchCount * 100 + qualityCount * 100 - s * 200) / ((a - s) * 2), 0);
  } else
    score = right ? 100 : 0;
  // The message is shown through FlatSignsForDisplay: its tone names carry their signs as markup.
  const tToneNamesForDisplay shown;
  const QString questionName = GetQuestionName(question, true, false);
  if (right) {
    aVoice->SetQuestionRelation(tQuestionRelation::qrCorrect);
    EvaluationMessage = Line(230) + Colon() + questionName;
  } else {
    aVoice->SetQuestionRelation(tQuestionRelation::qrWrong);
    EvaluationMessage = (pitchCount == a ? Line(221) : OSFormat(Line(260), {pitchCount, a})) + QStringLiteral(" - ") +
                        (qualityCount == a ? Line(223) : OSFormat(Line(261), {qualityCount, a}));
    if (!UsePercentEvaluation) {
      // The user's answer first, then the correct one, as every kind names them.
      if (a < 4)
        EvaluationMessage = Line(1815) + Colon() + aVoice->GetToneNameList() + QStringLiteral(". ") + Line(1816) +
                            Colon() + questionName + QStringLiteral(". ") + cCrLf + EvaluationMessage;
      else
        EvaluationMessage = OSFormat(Line(234), {questionName}) + cCrLf + EvaluationMessage;
    }
  }
  question->SetQuestionRelation(tQuestionRelation::qrCorrect);
  // Only a score of 100 counts as correct. In percent mode a right answer scores exactly 100,
  // since (200a - 200s) / (2(a - s)) = 100.
  fCorrectAnswer = score > 99;
  return score;
}

// ---------------------------------------------------------------------------------------------
// tAEIntervalComparison

int tAEIntervalComparison::Evaluate(tVoiceStaff* aVoice, tVoiceListQuestion& /*aVoicelist*/)
{
  using enum tQuestionRelation;
  const bool right = UserAnswerOption == QuestionOption;
  EvaluationMessage = Line(right ? 230 : 233) + cCrLf + Line(407);
  tQuestionRelation relationA = qrCorrect;
  tQuestionRelation relationB = qrCorrect;
  // The pair of the question's option stays qrCorrect; the other pair becomes qrSelected when the
  // user was right and qrWrong when not. With QuestionOption biButtonA and a wrong choice, notes 0
  // and 1 are correct and notes 2 and 3 are wrong.
  if (QuestionOption == tOptionIndex::biButtonA)
    relationB = right ? qrSelected : qrWrong;
  else
    relationA = right ? qrSelected : qrWrong;
  if (aVoice != nullptr) {
    // Notes 0-1 form pair A and notes 2-3 pair B. Notes past the fourth are not touched, and only
    // the first note of each pair has its label restyled.
    for (int i = 0; i < aVoice->Count() && i < 4; ++i)
      aVoice->Items(i)->SetQuestionRelation(i < 2 ? relationA : relationB);
    for (int i : {0, 2})
      if (i < aVoice->Count() && aVoice->Items(i)->NoteLabel() != nullptr)
        aVoice->Items(i)->NoteLabel()->SetStyle(
            tLabelUtils::QuestionRelationToLabelStyle(i == 0 ? relationA : relationB));
  }
  fCorrectAnswer = right;
  return right ? 100 : 0;
}
