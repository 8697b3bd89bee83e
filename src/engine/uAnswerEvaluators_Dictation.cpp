// Melodic and rhythmic dictation: the written answer voice against the question voice.

#include "engine/uAnswerEvaluators.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "theory/uTimeSignature.h"

#include <algorithm>
#include <cmath>

namespace {

using enum tNoteEvaluation;

const QString cCrLf = QStringLiteral("\r\n");

// False for a null voice or one without a time signature; it picks the melody dictation's scoring
// formula and the form of its message.
bool HasRhythm(const tVoiceStaff* aVoice)
{
  return aVoice != nullptr && aVoice->TimeSignature() != nullptr && aVoice->TimeSignature()->HasRhythm();
}

// Both rests, or the same tone, note value and note type.
bool SameNote(const tNote& aNote1, const tNote& aNote2)
{
  // A rest matches only another rest, whatever the lengths; a rest against a note never matches.
  if (aNote1.IsRest() || aNote2.IsRest())
    return aNote1.IsRest() && aNote2.IsRest();
  return aNote1.Tone() == aNote2.Tone() && aNote1.NoteValue() == aNote2.NoteValue() &&
         aNote1.NoteType() == aNote2.NoteType();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tBasicAnswerEvaluator: preset notes

void tBasicAnswerEvaluator::DoSkipPermanentTones(const tVoiceStaff& aAnswerVoice, const tVoiceStaff& aQuestionVoice,
                                                 int& aAnswerIndex, int& aQuestionIndex) const
{
  aAnswerIndex = 0;
  aQuestionIndex = 0;
  // Stops at the first answer note that is not permanent, or at the end of either voice; a
  // mismatching pair is still skipped, so the two indexes always move together.
  while (aQuestionIndex < aQuestionVoice.Count() && aAnswerIndex < aAnswerVoice.Count() &&
         aAnswerVoice.Items(aAnswerIndex)->Permanent()) {
    if (!SameNote(*aAnswerVoice.Items(aAnswerIndex), *aQuestionVoice.Items(aQuestionIndex)))
      kvWarnInternal(QStringLiteral(
          "tBasicAnswerEvaluator.DoSkipPermanentTones: Permanent tones in answer does not match question"));
    ++aAnswerIndex;
    ++aQuestionIndex;
  }
}

// ---------------------------------------------------------------------------------------------
// tSoundingNote, tSoundingNoteList

tSoundingNote::tSoundingNote(const tVoiceStaff* /*aVoice*/, const tNote* aNote, int aRefNoteIndex,
                             int32_t aAbsolutePosition)
    : Duration(aNote->Length()), AbsolutePosition(aAbsolutePosition), Tone(aNote->IsRest() ? -1 : aNote->Tone()),
      IsRest(aNote->IsRest()), RefNoteIndex(aRefNoteIndex)
{}

tSoundingNoteList::tSoundingNoteList(const tVoiceStaff* aSourceVoice, int aFromIndex)
{
  // A null voice gives an empty list.
  if (aSourceVoice == nullptr)
    return;
  // Positions are the sums of the lengths before each note, so that lists built from different
  // start indexes of voices that agree up to there compare position by position.
  int32_t position = 0;
  for (int i = 0; i < aSourceVoice->Count(); ++i) {
    const tNote* note = aSourceVoice->Items(i);
    // Notes before aFromIndex add to the position but make no item: lengths 4, 2, 2 from index 1
    // give a first item at position 4.
    if (i >= aFromIndex) {
      // A rest joins a preceding rest, and a note tied backward joins a preceding note; the first
      // item is never joined, so a tied note at aFromIndex starts its own item.
      const bool continues = !fItems.empty() && ((note->IsRest() && fItems.back().IsRest) ||
                                                 (!note->IsRest() && !fItems.back().IsRest && note->IsTiedBackward()));
      if (continues)
        fItems.back().AddDuration(note->Length());
      else
        fItems.emplace_back(aSourceVoice, note, i, position);
    }
    position += note->Length();
  }
}

// ---------------------------------------------------------------------------------------------
// tAEMelodyDictation

void tAEMelodyDictation::ClearResult()
{
  // Evaluate(aVoicelist) calls this before the voices are summed into these fields.
  EvaluatedNotes = 0;
  CorrectPitches = 0;
  CorrectRhythms = 0;
  ExcessNotes = 0;
}

int tAEMelodyDictation::EvaluateVoice(tVoiceStaff* aAnswerVoice, tVoiceStaff* aQuestionVoice)
{
  kvAssert(aAnswerVoice != nullptr, QStringLiteral("tAEMelodyDictation.Evaluate: AnswerVoice not assigned"));
  kvAssert(aQuestionVoice != nullptr, QStringLiteral("tAEMelodyDictation.Evaluate: QuestionVoice not assigned"));
  // The asserts report; this check still returns a score of 0 for a missing voice.
  if (aAnswerVoice == nullptr || aQuestionVoice == nullptr)
    return 0;

  int a = 0;
  int q = 0;
  if (SkipPermanentTones)
    DoSkipPermanentTones(*aAnswerVoice, *aQuestionVoice, a, q);
  // One more pair after the preset notes, only when both voices have a note left.
  if (SkipFirstTone && q < aQuestionVoice->Count() && a < aAnswerVoice->Count()) {
    ++q;
    ++a;
  }
  // Both lists keep positions from each voice's start, so items line up only while the skipped
  // parts of the two voices have the same total length.
  tSoundingNoteList Q(aQuestionVoice, q);
  tSoundingNoteList A(aAnswerVoice, a);

  // Link the notes that start together.
  int j = 0;
  // Both lists are in position order, so j only moves forward; a question item is linked only to
  // an answer item that starts at exactly its position.
  for (int i = 0; i < Q.Count(); ++i) {
    while (j < A.Count() && A[j].AbsolutePosition < Q[i].AbsolutePosition)
      ++j;
    if (j < A.Count() && A[j].AbsolutePosition == Q[i].AbsolutePosition) {
      Q[i].LinkIndex = j;
      A[j].LinkIndex = i;
    }
  }

  // Octave offset of an answer in any octave.
  int offset = 0;
  if (NoteIdentification == tNoteIdentificationFileV6::niAnyOctave) {
    // The mean difference of the linked pairs where both sides are notes; with no such pair, the
    // first notes of each list decide.
    int sum = 0;
    int pairs = 0;
    for (int i = 0; i < Q.Count(); ++i)
      if (Q[i].LinkIndex >= 0 && !Q[i].IsRest && !A[Q[i].LinkIndex].IsRest) {
        sum += A[Q[i].LinkIndex].Tone - Q[i].Tone;
        ++pairs;
      }
    int difference = 0;
    if (pairs > 0)
      difference = int(std::nearbyint(double(sum) / pairs));
    else {
      int firstQ = -1;
      int firstA = -1;
      for (int i = 0; i < Q.Count() && firstQ < 0; ++i)
        if (!Q[i].IsRest)
          firstQ = Q[i].Tone;
      for (int i = 0; i < A.Count() && firstA < 0; ++i)
        if (!A[i].IsRest)
          firstA = A[i].Tone;
      if (firstQ < 0)
        kvWarnInternal(QStringLiteral("It is expected that the question contains at least one pitch note."));
      else if (firstA >= 0)
        difference = firstA - firstQ;
    }
    // Rounds the difference to the nearest octave: 7 gives (133/12)*12-120 = 12, while 5 and -6
    // give 0; the 126 keeps the dividend positive down to -126, so the division floors.
    offset = ((difference + 126) / 12) * 12 - 120;
  }

  // Compare.
  int evaluated = 0;
  int pitches = 0;
  int rhythms = 0;
  int excess = 0;
  j = 0;
  // Question rests are neither counted nor marked.
  for (int i = 0; i < Q.Count(); ++i) {
    tSoundingNote& qn = Q[i];
    if (qn.IsRest)
      continue;
    ++evaluated;
    // Answer notes starting before this question note were not consumed by an earlier match and
    // count as excess.
    for (; j < A.Count() && A[j].AbsolutePosition < qn.AbsolutePosition; ++j)
      if (!A[j].IsRest) {
        A[j].Evaluation = neWrong;
        ++excess;
      }
    if (j >= A.Count() || A[j].AbsolutePosition != qn.AbsolutePosition) {
      qn.Evaluation = neWrong;
      continue;
    }
    tSoundingNote& an = A[j];
    if (an.IsRest) {
      qn.Evaluation = neWrong;
      an.Evaluation = neWrong;
      continue;
    }
    const int tone = an.Tone - offset;
    const bool rightPitch = tone == qn.Tone;
    if (rightPitch)
      ++pitches;
    // An equal duration counts as a right rhythm even with a wrong pitch, which is then marked by
    // its direction.
    if (an.Duration == qn.Duration) {
      ++rhythms;
      const tNoteEvaluation mark = rightPitch ? neCorrect : (tone > qn.Tone ? neTooHigh : neTooLow);
      qn.Evaluation = mark;
      an.Evaluation = mark;
      ++j;
    } else if (rightPitch) {
      an.Evaluation = neLate;
      ++j;
    }
  }
  for (; j < A.Count(); ++j)
    if (!A[j].IsRest) {
      A[j].Evaluation = neWrong;
      ++excess;
    }

  // Every answer note is reset, then each item's mark goes onto its first note; joined and skipped
  // notes stay not evaluated.
  for (tNote* note : *aAnswerVoice)
    note->SetEvaluation(neNotEvaluated);
  for (int i = 0; i < A.Count(); ++i)
    aAnswerVoice->Items(A[i].RefNoteIndex)->SetEvaluation(A[i].Evaluation);

  // The score of this voice comes from its own counts; the fields sum over the voices.
  EvaluatedNotes += evaluated;
  CorrectPitches += pitches;
  CorrectRhythms += rhythms;
  ExcessNotes += excess;
  int score = 0;
  if (evaluated >= 1) {
    // Pitch and rhythm weigh half each: 4 notes, 3 pitches and 2 rhythms give 5*100/8 = 62.
    if (HasRhythm(aQuestionVoice))
      score = (pitches + rhythms) * 100 / (evaluated * 2);
    else {
      // Without rhythm, any excess costs half a pitch once, if a pitch is right: 4 notes, 3
      // pitches and some excess give 250/4 = 62.5, rounded to 62.
      double p = pitches;
      if (excess > 0 && pitches >= 1)
        p -= 0.5;
      score = int(std::nearbyint(p * 100 / evaluated));
    }
  }
  // Right needs every evaluated note with correct pitch and rhythm and no excess notes.
  const bool right = evaluated == pitches && pitches == rhythms && excess == 0;
  if (right != (score == 100))
    kvWarnInternal(QStringLiteral("tAEMelodyDictation.Evaluate: lCorrectAnswer <> result=100"));
  aAnswerVoice->SetQuestionRelation(right ? tQuestionRelation::qrCorrect : tQuestionRelation::qrWrong);
  aQuestionVoice->SetQuestionRelation(tQuestionRelation::qrCorrect);
  return score;
}

int tAEMelodyDictation::Evaluate(tVoiceListQuestion& aVoicelist)
{
  // The counts start at zero and sum over every voice pair that the base evaluation scores.
  ClearResult();
  const int score = tBasicAnswerEvaluator::Evaluate(aVoicelist);
  // When the answer is not right, only the first question voice decides whether a rhythm line
  // follows the pitch line.
  if (fCorrectAnswer)
    EvaluationMessage = gProgStr.Lines(250);
  else if (HasRhythm(aVoicelist.QuestionVoiceFirst()))
    EvaluationMessage = OSFormat(gProgStr.Lines(1820), {CorrectPitches, EvaluatedNotes}) + cCrLf +
                        OSFormat(gProgStr.Lines(1822), {CorrectRhythms});
  else
    EvaluationMessage = OSFormat(gProgStr.Lines(1810), {CorrectPitches, EvaluatedNotes});
  return score;
}

// ---------------------------------------------------------------------------------------------
// tAERhythmDictation

int tAERhythmDictation::EvaluateVoice(tVoiceStaff* aAnswerVoice, tVoiceStaff* aQuestionVoice)
{
  kvAssert(aAnswerVoice != nullptr, QStringLiteral("tAERhythmDictation.Evaluate: AnswerVoice not assigned"));
  kvAssert(aQuestionVoice != nullptr, QStringLiteral("tAERhythmDictation.Evaluate: QuestionVoice not assigned"));
  if (aAnswerVoice == nullptr || aQuestionVoice == nullptr)
    return 0;
  const tVoiceStaff& Q = *aQuestionVoice;
  const tVoiceStaff& A = *aAnswerVoice;

  // The end of the answer group that starts at aIndex, and its length.
  const auto answerGroup = [&](int aIndex, int32_t& aLength) {
    // With note lengths judged, a rest group takes only rests and a note group only tied notes;
    // otherwise any tied note or rest joins, so only onsets count.
    const tNote* first = A.Items(aIndex);
    aLength = first->Length();
    int k = aIndex + 1;
    for (; k < A.Count(); ++k) {
      const tNote* note = A.Items(k);
      const bool takes = EvaluateNoteLength ? (first->IsRest() ? note->IsRest() : note->IsTiedBackward())
                                            : (note->IsTiedBackward() || note->IsRest());
      if (!takes)
        break;
      aLength += note->Length();
    }
    return k;
  };

  int right = 0;
  int extra = 0;
  int merged = 0;
  int32_t qPos = 0;
  int32_t aPos = 0;
  int ai = 0;
  int qi = 0;
  // Each question group is its first note plus the tied notes, plus rests when lengths are not
  // judged, or rests after a rest; joined notes are unmarked and counted in merged.
  while (qi < Q.Count()) {
    tNote* first = Q.Items(qi);
    int32_t qLength = first->Length();
    int k = qi + 1;
    for (; k < Q.Count(); ++k) {
      tNote* note = Q.Items(k);
      const bool takes =
          note->IsTiedBackward() || (!EvaluateNoteLength && note->IsRest()) || (first->IsRest() && note->IsRest());
      if (!takes)
        break;
      note->SetEvaluation(neNotEvaluated);
      ++merged;
      qLength += note->Length();
    }

    int32_t aLength = 0;
    const int aNext = ai < A.Count() ? answerGroup(ai, aLength) : ai;
    // A group is right when an answer group remains, both start with a rest or both with a note,
    // at the same position, and, when judged, with the same length.
    const bool ok = ai < A.Count() && first->IsRest() == A.Items(ai)->IsRest() && qPos == aPos &&
                    (!EvaluateNoteLength || qLength == aLength);
    first->SetEvaluation(ok ? neCorrect : neWrong);
    if (ok)
      ++right;

    qPos += qLength;
    // An answer already at or past qPos stays for the next question group; otherwise the answer
    // moves past every note starting before qPos, and each note beyond its first group counts as
    // extra.
    if (ai < A.Count() && aPos < qPos) {
      ai = aNext;
      aPos += aLength;
      while (ai < A.Count() && (aPos < qPos || A.Items(ai)->IsTiedBackward())) {
        aPos += A.Items(ai)->Length();
        ++ai;
        ++extra;
      }
    }
    qi = k;
  }

  const int groups = Q.Count() - merged;
  // Extras cancel right groups, floored at 0: 5 groups, 4 right and 1 extra give 3*100/5 = 60.
  const int score = groups > 0 ? std::max(0, right - extra) * 100 / groups : 0;
  fTotalNotes += groups;
  fCorrectNotes += right;
  // Only a score of exactly 100 marks the answer voice correct.
  aAnswerVoice->SetQuestionRelation(score == 100 ? tQuestionRelation::qrCorrect : tQuestionRelation::qrWrong);
  aQuestionVoice->SetQuestionRelation(tQuestionRelation::qrCorrect);
  return score;
}

int tAERhythmDictation::Evaluate(tVoiceListQuestion& aVoicelist)
{
  // Totals sum over the voices that the base evaluation scores; the thresholds 100, 95 and 5
  // choose the message.
  fCorrectNotes = 0;
  fTotalNotes = 0;
  const int score = tBasicAnswerEvaluator::Evaluate(aVoicelist);
  if (score == 100)
    EvaluationMessage = gProgStr.Lines(250);
  else if (score >= 95)
    EvaluationMessage = gProgStr.Lines(251);
  else if (score > 4)
    EvaluationMessage = OSFormat(gProgStr.Lines(814), {fCorrectNotes, fTotalNotes});
  else
    EvaluationMessage = gProgStr.Lines(816);
  return score;
}
