/*
 * Keeps the statistics of one exercise run. QuestionIsNowAsked, QuestionIsNowRepeated and the
 * QuestionIsNowAnswered overloads advance the asked and answered counters in step, and the private
 * Answer writes the last result into the answer table at the index given by the answered count.
 * SetLessonValues sizes that table, StoreAnswerDetails then fills in the entry just written, and
 * the totals, stars and end-of-lesson tests read the counters. TimeStart and TimeStop bracket
 * practice intervals. Clock values are in days and become seconds through the factor 86400.
 * Counter mismatches are reported through kvWarnInternal but never stop a call.
 */
#include "engine/uExcBaseStats.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uClock.h"
#include "foundation/uOSDialogs.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoiceLists.h"

#include <QBuffer>

#include <cmath>

void tAnswerDetails::Clear()
{
  Score = -1;
  AnswerDuration = -1;
  Tempo = -1;
  QuestionID = -1;
  AnswerID = -1;
  UpperInstrument = tVisibleElement::ewNone;
  LowerInstrument = tVisibleElement::ewNone;
  InputMethods = {};
  VoiceListStream.clear();
}

// Any visible element not listed here, ewNone among them, maps to rinNotSet.
tResultInstruments tAnswerDetails::VisibleToResultInstrument(tVisibleElement aVisibleInstrument)
{
  using enum tVisibleElement;
  using enum tResultInstruments;
  switch (aVisibleInstrument) {
    case ewStaff: return rinStaff;
    case ewGuitar: return rinGuitar;
    case ewPiano: return rinPiano;
    case ewMultipleChoice: return rinMultipleChoice;
    case ewSolfege: return rinSolfege;
    case ewInstToneNames: return rinInstToneNames;
    case ewInstToneLadder: return rinInstToneLadder;
    default: return rinNotSet;
  }
}

// ---------------------------------------------------------------------------------------------

tExerciseStatistics::tExerciseStatistics(tExerciseID aExerciseID, bool aUsesPercentScore)
    : ExerciseID(aExerciseID), fUsesPercentScore(aUsesPercentScore)
{}

// The answer table keeps its size and only its entries are cleared. Lesson values and SaveOptions
// are left as they are.
void tExerciseStatistics::Clear()
{
  // The finished run's duration is carried into today's total before DurationSum is zeroed, so
  // GetTodaysDurationSum still counts it.
  fTodaysDurationSum += DurationSum;
  ExerciseBeginDateTime = 0;
  LastStartDateTime = 0;
  DurationSum = 0;
  AnswerDurationSum = 0;
  QuestionsAsked = 0;
  QuestionsAnswered = 0;
  QuestionRepeatedAsked = 0;
  QuestionRepeatedAnswered = 0;
  LastResult.Clear();
  TotalResultSum = 0;
  for (tAnswerDetails& details : fAnswerDetails)
    details.Clear();
}

void tExerciseStatistics::SetLessonValues(int aQuestionsInLesson, int aSupplementalQuestions, int aResultCorrectLevel,
                                          int aResultFailLevel, tSaveResultOptions aSaveOptions)
{
  QuestionsInLesson = aQuestionsInLesson;
  SupplementalQuestions = aSupplementalQuestions;
  ResultCorrectLevel = float(aResultCorrectLevel);
  ResultFailLevel = float(aResultFailLevel);
  SaveOptions = aSaveOptions;
  // The table gets one cleared entry per lesson and supplemental question, so 10 and 2 give 12
  // entries. A negative sum gives an empty table.
  fAnswerDetails.assign(size_t(std::max(aQuestionsInLesson + aSupplementalQuestions, 0)), tAnswerDetails());
}

void tExerciseStatistics::TimeStart()
{
  const double now = gClock().Now();
  // Only the first start of a run sets the begin time. Values below 1 count as unset, and Clear
  // sets 0.
  if (ExerciseBeginDateTime < 1)
    ExerciseBeginDateTime = now;
  LastStartDateTime = now;
}

void tExerciseStatistics::TimeStop()
{
  // An interval of zero, below zero, or one day or more is dropped. Otherwise it is added in
  // seconds, so 0.01 days adds 864 s.
  const double days = gClock().Now() - LastStartDateTime;
  if (days > 0 && days < 1)
    DurationSum += float(days * 86400);
  LastStartDateTime = 0;
}

void tExerciseStatistics::QuestionIsNowAsked(bool aIsCustomizedExercise)
{
  fLastAnswerStartTime = gClock().Now();
  // In a customized exercise a new question may come before the last one was answered. The
  // counters then stay as they are and only the answer start time moves.
  if (QuestionsAsked != QuestionsAnswered && aIsCustomizedExercise)
    return;
  if (QuestionsAsked != QuestionsAnswered)
    kvWarnInternal(
        OSFormat(QStringLiteral("tExerciseStatistics.QuestionIsNowAsked: QuestionsAsked:%d <> QuestionsAnswered:%d"),
                 {QuestionsAsked, QuestionsAnswered}));
  // A new question starts its repeat count at 1. Answer stores a result only while this is still
  // 1.
  ++QuestionsAsked;
  QuestionRepeatedAsked = 1;
  QuestionRepeatedAnswered = 0;
}

void tExerciseStatistics::QuestionIsNowRepeated()
{
  // A repeat after the question was answered as often as asked counts as another asking. A repeat
  // while the question is still open leaves the counters unchanged; open means asked once more
  // than answered, or repeat-asked once more than repeat-answered. Any other state is reported.
  if (QuestionsAsked == QuestionsAnswered && QuestionRepeatedAsked == QuestionRepeatedAnswered)
    ++QuestionRepeatedAsked;
  else if (!(QuestionsAsked - 1 == QuestionsAnswered ||
             (QuestionsAsked == QuestionsAnswered && QuestionRepeatedAsked == QuestionRepeatedAnswered + 1)))
    kvWarnInternal(
        OSFormat(QStringLiteral("tExerciseStatistics.QuestionIsNowRepeated: QAsk:%d QAnsw:%d RAsk:%d RAnsw:%d"),
                 {QuestionsAsked, QuestionsAnswered, QuestionRepeatedAsked, QuestionRepeatedAnswered}));
}

void tExerciseStatistics::QuestionIsNowAnswered(float aResult, int aAnswerTempo)
{
  // The tempo is clamped to the range of the int16 field, so 40000 becomes 32767.
  LastResult.Tempo = int16_t(std::clamp(aAnswerTempo, -32768, 32767));
  Answer(aResult);
}

void tExerciseStatistics::QuestionIsNowAnswered(float aResult, int aQuestionID, int aAnswerID)
{
  LastResult.QuestionID = aQuestionID;
  LastResult.AnswerID = aAnswerID;
  Answer(aResult);
}

void tExerciseStatistics::QuestionIsNowAnswered(float aResult, int aQuestionID, int aAnswerID,
                                                const tArrayOfInt& aQuestionOptions)
{
  LastResult.QuestionOptions = aQuestionOptions;
  // The options are set first; the id overload then sets the ids and calls Answer.
  QuestionIsNowAnswered(aResult, aQuestionID, aAnswerID);
}

void tExerciseStatistics::Answer(float aResult)
{
  LastResult.Score = aResult;
  // The answer time is the days since QuestionIsNowAsked, capped at one day, in seconds; 0.0001
  // days gives 8.64 s. A second answer without a new asking measures from 0 and so gets the cap of
  // 86400 s.
  LastResult.AnswerDuration = float(std::min(gClock().Now() - fLastAnswerStartTime, 1.0) * 86400);
  fLastAnswerStartTime = 0;
  // Only the first answer to a question is stored. A repeat after answering raises
  // QuestionRepeatedAsked above 1, so later answers only advance QuestionRepeatedAnswered and
  // leave the totals and the table untouched.
  AnswerIsStored = QuestionRepeatedAsked == 1;
  if (AnswerIsStored) {
    // A run beyond the lesson's questions (free practice) grows the table instead of writing past it.
    if (size_t(QuestionsAnswered) >= fAnswerDetails.size())
      fAnswerDetails.resize(size_t(QuestionsAnswered) + 1);
    fAnswerDetails[size_t(QuestionsAnswered)] = LastResult;
    AnswerDurationSum += LastResult.AnswerDuration;
    TotalResultSum += LastResult.Score;
    ++QuestionsAnswered;
  }
  ++QuestionRepeatedAnswered;
  if (QuestionsAnswered != QuestionsAsked)
    kvWarnInternal(
        OSFormat(QStringLiteral("tExerciseStatistics.QuestionIsNowAnswered: QuestionsAnswered:%d <> QuestionsAsked:%d"),
                 {QuestionsAnswered, QuestionsAsked}));
  if (QuestionRepeatedAnswered != QuestionRepeatedAsked)
    kvWarnInternal(OSFormat(QStringLiteral("tExerciseStatistics.QuestionIsNowAnswered: QuestionRepeatedAnswered:%d <> "
                                           "QuestionRepeatedAsked:%d"),
                            {QuestionRepeatedAnswered, QuestionRepeatedAsked}));
}

void tExerciseStatistics::StoreAnswerDetails(tVoiceListStaff& aVoiceList, tVisibleElement aUpperInstrument,
                                             tVisibleElement aLowerInstrument, const QString& aEvaluationText)
{
  if (!Answered())
    kvWarnInternal(QStringLiteral("tExerciseStatistics.StoreAnswerDetails: Question is not answered"));
  if (!AnswerIsStored)
    kvWarnInternal(QStringLiteral("tExerciseStatistics.StoreAnswerDetails: fAnswerIsStored is false"));
  // The last stored answer is at QuestionsAnswered - 1. This test guards that index even when the
  // warnings above fired.
  if (QuestionsAnswered < 1 || size_t(QuestionsAnswered) > fAnswerDetails.size()) {
    kvWarnInternal(
        OSFormat(QStringLiteral("tExerciseStatistics.StoreAnswerDetails: fQuestionsAnswered=%d out of range"),
                 {QuestionsAnswered}));
    return;
  }
  tAnswerDetails& details = fAnswerDetails[size_t(QuestionsAnswered - 1)];
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The score is written into an in-memory buffer, and its bytes become the entry's stream.
  aVoiceList.WriteStream(buffer, tVoiceListVersion::vlv80,
                         tVoiceListStreamingOptions{tVoiceListStreamingOption::vlsIsSelfContained});
  details.VoiceListStream = bytes;
  details.UpperInstrument = aUpperInstrument;
  details.LowerInstrument = aLowerInstrument;
  details.InputMethods = {};
  const tVoiceGenericItemList& items = aVoiceList.GenericItemList();
  // The input methods are the union of those of every clap list among the generic items. With no
  // clap list the set stays empty.
  for (int i = 0; i < items.Count(); ++i)
    if (const auto* claps = dynamic_cast<const tVoiceItemClapList*>(items.Items(i)))
      details.InputMethods = details.InputMethods + claps->ListOfClaps().GetInputTypes();
  details.EvaluationText = aEvaluationText;
}

int tExerciseStatistics::CorrectAnswers() const
{
  if (QuestionsAnswered == 0)
    return 0;
  // The mean score rounded to the nearest integer: 250 over 3 answers gives 83.
  return int(std::nearbyint(TotalResultSum / float(QuestionsAnswered)));
}

float tExerciseStatistics::TotalScore() const
{
  // Before any answer the total counts as 100.
  return QuestionsAnswered == 0 ? 100.0f : TotalResultSum / float(QuestionsAnswered);
}

int tExerciseStatistics::LastResultStars() const
{
  // The score is rounded first, so 29.6 gives 30 and two stars. Negative scores, scores below 30
  // and scores above 100 give one star.
  const double score = std::nearbyint(double(LastResult.Score));
  if (score >= 30 && score <= 49)
    return 2;
  if (score >= 50 && score <= 69)
    return 3;
  if (score >= 70 && score <= 89)
    return 4;
  if (score >= 90 && score <= 99)
    return 5;
  if (score == 100)
    return 6;
  return 1;
}

bool tExerciseStatistics::IsLastQuestionAnswered() const
{
  if (QuestionsInLesson <= 0)
    kvWarnInternal(QStringLiteral("tExerciseStatistics.IsLastQuestionAnswered: QuestionsInLesson=0"));
  // At or above the correct level the lesson ends after QuestionsInLesson answers; below it, the
  // supplemental answers are needed too. With 5 and 2, a total of 60 under a level of 70 ends the
  // lesson only after 7 answers.
  if (TotalScore() >= ResultCorrectLevel)
    return QuestionsAnswered >= QuestionsInLesson;
  return QuestionsAnswered >= QuestionsInLesson + SupplementalQuestions;
}

bool tExerciseStatistics::IsLastQuestionAsked() const
{
  if (QuestionsInLesson <= 0)
    kvWarnInternal(QStringLiteral("tExerciseStatistics.IsLastQuestionAsked: QuestionsInLesson=0"));
  // This test does not look at the score: whenever supplemental questions exist, the limit is the
  // full sum.
  if (SupplementalQuestions > 0)
    return QuestionsAsked >= QuestionsInLesson + SupplementalQuestions;
  return QuestionsAsked >= QuestionsInLesson;
}

tAnswerDetails tExerciseStatistics::GetAnswerDetails(int aIndex) const
{
  if (aIndex < 0 || aIndex >= int(fAnswerDetails.size())) {
    kvAssert(false, QStringLiteral("tExerciseStatistics.GetAnswerDetails"));
    tAnswerDetails cleared;
    cleared.Clear();
    return cleared;
  }
  return fAnswerDetails[size_t(aIndex)];
}

double tExerciseStatistics::GetTodaysDurationSum() const
{
  // Seconds from finished runs and the current run are turned back into days, and a running
  // interval is added as it is, in days. 4320 s with nothing running gives 0.05.
  double result = (double(fTodaysDurationSum) + double(DurationSum)) / 86400;
  if (LastStartDateTime != 0)
    result += gClock().Now() - LastStartDateTime;
  return result;
}
