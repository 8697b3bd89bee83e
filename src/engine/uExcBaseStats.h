#pragma once
// The statistics of one run of an exercise: questions asked and answered, repetitions, the score
// and details of every answer, the practice time, the total score, the star rating of the last
// answer and whether the lesson is over. The answered scores are kept as score streams in memory
// for the result writer.

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"
#include "foundation/uXmlPreferences.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class tVoiceListStaff;

enum class tResultInstruments : uint8_t {
  rinNotSet,
  rinStaff,
  rinGuitar,
  rinPiano,
  rinMultipleChoice,
  rinSolfege,
  rinInstToneNames,
  rinInstToneLadder
};
KV_ENUM_LAST(tResultInstruments, rinInstToneLadder)

enum class tSaveResultOption : uint8_t { sroIncludeVoiceList };
KV_ENUM_LAST(tSaveResultOption, sroIncludeVoiceList)
using tSaveResultOptions = tSet<tSaveResultOption>;

struct tAnswerDetails
{
  float Score = -1;
  float AnswerDuration = -1;
  int16_t Tempo = -1;
  tArrayOfInt QuestionOptions;
  int32_t QuestionID = -1;
  int32_t AnswerID = -1;
  tVisibleElement UpperInstrument = tVisibleElement::ewNone;
  tVisibleElement LowerInstrument = tVisibleElement::ewNone;
  tAnswerInputMethods InputMethods;
  QString EvaluationText;
  // The answered score in the score stream format; empty when none.
  QByteArray VoiceListStream;

  // Score, duration, tempo and ids -1, instruments none, no input methods, no stream; the
  // options and the evaluation text are kept.
  void Clear();
  static tResultInstruments VisibleToResultInstrument(tVisibleElement aVisibleInstrument);
};

class tExerciseStatistics
{
public:
  tExerciseStatistics(tExerciseID aExerciseID, bool aUsesPercentScore);

  void Clear();
  void SetLessonValues(int aQuestionsInLesson, int aSupplementalQuestions, int aResultCorrectLevel,
                       int aResultFailLevel, tSaveResultOptions aSaveOptions);
  void TimeStart();
  void TimeStop();
  void QuestionIsNowAsked(bool aIsCustomizedExercise);
  void QuestionIsNowRepeated();
  void QuestionIsNowAnswered(float aResult, int aAnswerTempo);
  void QuestionIsNowAnswered(float aResult, int aQuestionID, int aAnswerID);
  void QuestionIsNowAnswered(float aResult, int aQuestionID, int aAnswerID, const tArrayOfInt& aQuestionOptions);
  void StoreAnswerDetails(tVoiceListStaff& aVoiceList, tVisibleElement aUpperInstrument,
                          tVisibleElement aLowerInstrument, const QString& aEvaluationText);

  bool Answered() const { return QuestionsAnswered == QuestionsAsked; }
  int CorrectAnswers() const;
  float TotalScore() const;
  int LastResultStars() const;
  bool IsLastAnswerConsideredCorrect() const { return LastResult.Score >= ResultCorrectLevel; }
  bool IsLastQuestionAnswered() const;
  bool IsLastQuestionAsked() const;
  // A copy of an entry of the answer table; outside it the assertion is raised.
  tAnswerDetails GetAnswerDetails(int aIndex) const;
  // Practice time of today in days, the running interval included.
  double GetTodaysDurationSum() const;
  int AnswerDetailsCount() const { return int(fAnswerDetails.size()); }
  bool UsesPercentScore() const { return fUsesPercentScore; }

  tExerciseID ExerciseID;
  double ExerciseBeginDateTime = 0;
  double LastStartDateTime = 0;
  float DurationSum = 0;
  float AnswerDurationSum = 0;
  int32_t QuestionsInLesson = 5;
  int32_t SupplementalQuestions = 0;
  float ResultCorrectLevel = 0;
  float ResultFailLevel = 0;
  tAnswerDetails LastResult;
  float TotalResultSum = 0;
  int32_t QuestionsAsked = 0;
  int32_t QuestionsAnswered = 0;
  int32_t QuestionRepeatedAsked = 0;
  int32_t QuestionRepeatedAnswered = 0;
  bool AnswerIsStored = false;
  tSaveResultOptions SaveOptions;

private:
  void Answer(float aResult);

  bool fUsesPercentScore;
  float fTodaysDurationSum = 0;
  double fLastAnswerStartTime = 0;
  std::vector<tAnswerDetails> fAnswerDetails;
};
