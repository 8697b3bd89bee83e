#pragma once
// Answer evaluators: turn the user's answer into a score from 0 to 100 (above 99 is correct) and
// an evaluation text, and mark the notes of the answer and of the question for display. This
// unit holds the common base and the evaluators of the identification exercises.

#include "engine/uDefinedTones.h"
#include "engine/uVoiceGenerators.h"
#include "theory/uExSetupDataV6.h"

#include <QString>

#include <cstdint>

class tExSetupBase;
class tVoiceListQuestion;
class tVoiceStaff;

class tBasicAnswerEvaluator
{
public:
  tBasicAnswerEvaluator() = default;
  virtual ~tBasicAnswerEvaluator() = default;
  tBasicAnswerEvaluator(const tBasicAnswerEvaluator&) = delete;
  tBasicAnswerEvaluator& operator=(const tBasicAnswerEvaluator&) = delete;

  // Answer notes that match the question (compared as MIDI tones, or in any octave by their
  // distances from the first note); with aMarkNotes the answer notes are marked right or wrong.
  virtual int GetCorrectPitchCount(tVoiceStaff* aAnswerVoice, const tVoiceStaff* aQuestionVoice, bool aAnyOctave,
                                   bool aMarkNotes);
  // The score of one answer voice; the evaluators of whole scores implement it.
  virtual int EvaluateVoice(tVoiceStaff* aAnswerVoice, tVoiceStaff* aQuestionVoice);
  virtual void Init(tExSetupBase* aExSetup) { fExerciseSetup = aExSetup; }
  // The answer voice against the selected question voice of the list.
  virtual int Evaluate(tVoiceStaff* aVoice, tVoiceListQuestion& aVoicelist);
  // Every question voice against its related answer voice: the mean score. A list without
  // question voices scores 0 (reported).
  virtual int Evaluate(tVoiceListQuestion& aVoicelist);
  // Whether the answer is complete and is to be evaluated now.
  virtual bool CheckAutoEvaluation(tAutoAnswerFileV6 aAutoAnswerSetting, tVoiceStaff* aAnswerVoice,
                                   const tVoiceStaff* aQuestionVoice);

  bool CorrectAnswer() const { return fCorrectAnswer; }
  tExSetupBase* ExerciseSetup() const { return fExerciseSetup; }
  int32_t EvaluatedNotes = 0;
  QString EvaluationMessage;

protected:
  int CountCorrectPitches(tVoiceStaff* aAnswerVoice, const tVoiceStaff* aQuestionVoice, bool aAnyOctave,
                          bool aMarkNotes, const char* aClassName);

  tExSetupBase* fExerciseSetup = nullptr;
  bool fCorrectAnswer = false;
};

// Chord, interval, inversion and scale identification and interval singing.
class tAEQuestionList : public tBasicAnswerEvaluator
{
public:
  int GetCorrectPitchCount(tVoiceStaff* aAnswerVoice, const tVoiceStaff* aQuestionVoice, bool aAnyOctave,
                           bool aMarkNotes) override;
  int Evaluate(tVoiceStaff* aVoice, tVoiceListQuestion& aVoicelist) override;
  using tBasicAnswerEvaluator::Evaluate;
  bool CheckAutoEvaluation(tAutoAnswerFileV6 aAutoAnswerSetting, tVoiceStaff* aAnswerVoice,
                           const tVoiceStaff* aQuestionVoice) override;
  QString GetQuestionName(const tVoiceStaff* aQuestionVoice, bool aAllowRootTone, bool aUseAccidentalSymbols) const;
  QString GetUseranswerName(const tVoiceStaff* aAnswerVoice, bool aAllowRootTone, bool aUseAccidentalSymbols) const;

  tDefinedTonesDataList* DefinedChords = nullptr;
  int32_t QuestionChordID = -1;
  int32_t QuestionChordVariant = 0;
  bool QuestionReversed = false;
  bool SkipFirstTone = false;
  bool AnyOctave = false;
  int32_t AnswerID = -1;
  int32_t AnswerVariant = 0;

protected:
  tToneDefinitionType DefinitionType() const;
  const tUniqueIntegerList* CheckedIDs() const;
  void MatchAnswer(const tVoiceStaff* aAnswerVoice);
};

class tAEChordProgression : public tAEQuestionList
{
public:
  int Evaluate(tVoiceStaff* aVoice, tVoiceListQuestion& aVoicelist) override;
  using tBasicAnswerEvaluator::Evaluate;
  bool UsePercentEvaluation = false;
};

class tAEIntervalComparison : public tBasicAnswerEvaluator
{
public:
  // The answer voice holds the two intervals (notes 0-1 A, notes 2-3 B).
  int Evaluate(tVoiceStaff* aVoice, tVoiceListQuestion& aVoicelist) override;
  using tBasicAnswerEvaluator::Evaluate;
  tOptionIndex QuestionOption = tOptionIndex::biNone;
  tOptionIndex UserAnswerOption = tOptionIndex::biNone;
};
