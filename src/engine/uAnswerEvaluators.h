#pragma once
// Answer evaluators: turn the user's answer into a score from 0 to 100 (above 99 is correct) and
// an evaluation text, and mark the notes of the answer and of the question for display. This
// unit holds the common base and the evaluators of the identification exercises.

#include "engine/uDefinedTones.h"
#include "engine/uVoiceGenerators.h"
#include "theory/uExSetupDataV6.h"

#include <QString>

#include <cstdint>
#include <vector>

class tExSetupBase;
class tNote;
class tVoiceItemPitchList;
class tVoiceListQuestion;
class tVoiceListRealTime;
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
  // Moves both indexes past the preset notes at the start of the answer (reported when they do
  // not match the question).
  void DoSkipPermanentTones(const tVoiceStaff& aAnswerVoice, const tVoiceStaff& aQuestionVoice, int& aAnswerIndex,
                            int& aQuestionIndex) const;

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

// ---------------------------------------------------------------------------------------------
// Dictation: the written answer against the question, note by note (uAnswerEvaluators_Dictation.cpp)

// What sounds: a note with the notes tied to it, or a run of rests.
struct tSoundingNote
{
  tSoundingNote(const tVoiceStaff* aVoice, const tNote* aNote, int aRefNoteIndex, int32_t aAbsolutePosition);
  void AddDuration(int32_t aAddValue) { Duration += aAddValue; }

  int32_t Duration = 0;
  int32_t AbsolutePosition = 0;
  int32_t Tone = -1;
  bool IsRest = false;
  int32_t RefNoteIndex = -1;
  tNoteEvaluation Evaluation = tNoteEvaluation::neNotEvaluated;
  int32_t LinkIndex = -1;
};

class tSoundingNoteList
{
public:
  // From aFromIndex on; positions count in ticks from the voice's first note.
  tSoundingNoteList(const tVoiceStaff* aSourceVoice, int aFromIndex);
  int Count() const { return int(fItems.size()); }
  tSoundingNote& Items(int aIndex) { return fItems[size_t(aIndex)]; }
  tSoundingNote& operator[](int aIndex) { return Items(aIndex); }

private:
  std::vector<tSoundingNote> fItems;
};

class tAEMelodyDictation : public tBasicAnswerEvaluator
{
public:
  tAEMelodyDictation() { ClearResult(); }
  int EvaluateVoice(tVoiceStaff* aAnswerVoice, tVoiceStaff* aQuestionVoice) override;
  int Evaluate(tVoiceListQuestion& aVoicelist) override;
  using tBasicAnswerEvaluator::Evaluate;
  void ClearResult();

  int32_t CorrectPitches = 0;
  int32_t CorrectRhythms = 0;
  int32_t ExcessNotes = 0;
  bool SkipPermanentTones = true;
  bool SkipFirstTone = false;
  tNoteIdentificationFileV6 NoteIdentification = tNoteIdentificationFileV6::niAbsolute;
};

class tAERhythmDictation : public tBasicAnswerEvaluator
{
public:
  int EvaluateVoice(tVoiceStaff* aAnswerVoice, tVoiceStaff* aQuestionVoice) override;
  int Evaluate(tVoiceListQuestion& aVoicelist) override;
  using tBasicAnswerEvaluator::Evaluate;
  int32_t CorrectNotes() const { return fCorrectNotes; }
  int32_t TotalNotes() const { return fTotalNotes; }

  bool EvaluateNoteLength = false;

private:
  int32_t fCorrectNotes = 0;
  int32_t fTotalNotes = 0;
};

// ---------------------------------------------------------------------------------------------
// Answers performed in time: sung or played pitches and claps (uAnswerEvaluators_RealTime.cpp)

class tAudioPitchDetect;
class tRhythmExSetup;

// Milliseconds of one question note (percent after normalising).
struct tPitchStats
{
  int32_t NoteLengthMS = 0;
  int32_t Exact = 0;
  int32_t High = 0;
  int32_t Low = 0;
  int32_t TooHigh = 0;
  int32_t TooLow = 0;
  int32_t NoAnswer = 0;
};

class tAEPitch : public tBasicAnswerEvaluator
{
public:
  // The pitch converter is the microphone input's detector when there is one.
  tAEPitch();
  // aVoice is the question voice; the answer is the pitch list related to it.
  int Evaluate(tVoiceStaff* aVoice, tVoiceListQuestion& aVoicelist) override;
  using tBasicAnswerEvaluator::Evaluate;
  // One record per question note of the last evaluation.
  const std::vector<tPitchStats>& PitchStats() const { return fPitchStats; }
  void SetPitchConverter(const tAudioPitchDetect* aValue) { fPitchConverter = aValue; }

  int32_t CorrectNotes = -1;

private:
  int SeekNextNote(const tVoiceStaff& aVoice, int aNoteIndex) const;
  void CalculateScoresAndStats(const tVoiceStaff& aVoice, const tVoiceListRealTime& aVoicelist,
                               const tVoiceItemPitchList& aPitchList);
  float MidiToFreq(int aTone) const;

  const tAudioPitchDetect* fPitchConverter = nullptr;
  std::vector<tPitchStats> fPitchStats;
};

class tAERhythmClaps : public tBasicAnswerEvaluator
{
public:
  void Init(tExSetupBase* aExSetup) override;
  // The selected question voice of a rhythm score against the claps related to it.
  int Evaluate(tVoiceStaff* aNotUsed, tVoiceListQuestion& aVoicelist) override;
  using tBasicAnswerEvaluator::Evaluate;

  bool EvaluateNoteLength = false;

private:
  int EvaluateClaps(tVoiceListQuestion& aVoicelist);
  tRhythmExSetup* fRhythmExSetup = nullptr;
};
