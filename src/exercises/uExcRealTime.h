#pragma once
// The real-time exercises: the answer is sung, played or clapped in time with the MIDI player.
//
//   ExcMelodicRealTime   the base of melody reading and melody imitation (pitch manager, pitch
//                        evaluator); uExcRealTime.cpp
//   tExcRhythmRealTime   the base of rhythm reading and rhythm imitation (clap manager, clap
//                        evaluator); uExcRealTime_Rhythm.cpp
//   tExcRhythmReading    rhythm reading; uExcRealTime_Rhythm.cpp
//
// The flow (engine) decides on each player beat which section sounds, when the manager records
// and when the answer ends; these classes fill the player's buffer, mark where each section
// begins and react to the results.
//
// Every evaluation scores first and then records and answers together: a scoring that fails
// leaves the question neither recorded nor answered, and a question is recorded once per answer.

#include "exercises/uExcBase.h"

#include <QString>

class tAEPitch;
class tAERhythmClaps;
class tExcRealTimeFlow;
class tMelodyExSetup;
class tMngrClap;
class tMngrPitch;
class tVGMelody;
class tVGRhythm;
class tVoiceListPitch;
class tVoiceListRhythm;
enum class tAnswerWaitTiming : uint8_t;

// The evaluation text of a sung or played melody by its rounded result (UI strings 250, 251,
// 814, 815, 816).
QString MelodicEvaluationText(int aRoundedResult, int aCorrectNotes, int aEvaluatedNotes);
// An answer that the statistics did not store (one given after "Try again": only the first
// answer to a question counts) is rated and its text shown like any other; the text then says,
// after the rating, that it is not counted (UI string 818), so that it agrees with the unchanged
// score and question progress.
void AddNotCountedNote(const tExerciseStatistics& aStats, QString& aEvaluationText);

class ExcMelodicRealTime : public tExcBase
{
public:
  // ---- virtual operations added here, in slot order ----
  // The wait timing the next recording uses.
  virtual tAnswerWaitTiming AnswerWaitTiming() = 0;
  // Prepares and starts the player for one answer; aIsNewQuestion: the recording belongs to a
  // new question.
  virtual void BeginRecording(bool aIsNewQuestion) = 0;

  // ---- overrides ----
  void ManagerEvent(QObject* aSender, tManagerEvent aEvent, tInstData aDataObject, int aDataInteger) override;
  bool GetHasLeadInBars() override;
  void SetAnswered(bool aValue) override;
  std::unique_ptr<tVoiceListQuestion> CreateVoicelist() override;
  void ConfigAVoicelist(tVoiceListQuestion* aVoiceList) override;
  void SetEvaluateNoteLength(bool) override {}
  void UpdateGUIfromExSetup() override;
  void ResetExercise() override;
  void MakeQuestion() override;
  void RepeatQuestion() override;
  void Button2Function() override;
  // The common tail of the subclasses' evaluations: answered, text, correct, progress.
  void EvaluateAnswer() override;
  void StopQuestion(bool aStoppedByUser, bool aEndOfPlayback) override;
  void DoPlayTonic() override;
  void ControlSettingChanged(tControlledSetting aControlSetting, bool aAllowGUIupdate) override;

  // ---- typed views ----
  tVGMelody* VGMelody() const;
  tAEPitch* AEPitch() const;
  tExcRealTimeFlow* RealTimeFlow() const;
  tVoiceListPitch* VoiceListPitch() const;
  // Nil without a manager; a manager of another class fails an assertion (raises).
  tMngrPitch* GetManager() const;
  tMelodyExSetup* ExerciseSetupMelody() const;
  bool FirstToneWanted();

protected:
  ExcMelodicRealTime(const tExcDefine& aExerciseDefinition, tExerciseProperties aExerciseProperties);

  void AddLeadInSections(bool aNoCountIn, bool aNoTonic);
  void PlayData(tPlayItem aPlayItem);
  void AddContentsToMidiPlayer();
  // Prompts chosen by the question's shape (ids for: one note, several notes, a titled voice of
  // a polyphonic score, an evaluated chord voice).
  QString VoiceShapedText(int aOneNote, int aSeveral, int aTitled, int aChords);
  QString AnswerPrompt();
  QString ReadingInfoText();
  QString CountInText();
  QString WaitForAnswerText();
  // Scores the question and records it, all or nothing; false when it was recorded already.
  bool ScoreAndRecord();
};

class tExcRhythmRealTime : public tExcBase
{
public:
  // ---- virtual operations added here, in slot order ----
  virtual void BeginRecording(bool aIsNewQuestion) = 0;
  // A clap went down (time stamp in ms).
  virtual void ClapActivity(int aTimeStamp);

  // ---- overrides ----
  void ManagerEvent(QObject* aSender, tManagerEvent aEvent, tInstData aDataObject, int aDataInteger) override;
  void SetAnswered(bool aValue) override;
  std::unique_ptr<tVoiceListQuestion> CreateVoicelist() override;
  void ConfigAVoicelist(tVoiceListQuestion* aVoiceList) override;
  void SetEvaluateNoteLength(bool) override {}
  void RepeatQuestion() override;
  void ControlSettingChanged(tControlledSetting aControlSetting, bool aAllowGUIupdate) override;

  // ---- typed views ----
  tVGRhythm* VGRhythm() const;
  tAERhythmClaps* AERhythmClaps() const;
  tExcRealTimeFlow* RealTimeFlow() const;
  tVoiceListRhythm* VoiceListRhythm() const;
  // Nil without a manager; a manager of another class is reported and gives nil.
  tMngrClap* GetManager() const;

protected:
  tExcRhythmRealTime(const tExcDefine& aExerciseDefinition, tExerciseProperties aExerciseProperties);

  void PlayData(tPlayItem aPlayItem);
  void AddContentsToMidiPlayer();
  void SetProfileByClef();
  void AddCountInLeadIn();
  // Reading and imitation: nothing while read-only, the first clap of a waiting answer starts it.
  void RecordingClapActivity(int aTimeStamp);
  // Scores the claps, then records and answers, all or nothing; false when recorded already.
  bool ScoreAndRecord();
};

class tExcRhythmReading : public tExcRhythmRealTime
{
public:
  tExcRhythmReading();

  void BeginRecording(bool aIsNewQuestion) override;
  void ClapActivity(int aTimeStamp) override { RecordingClapActivity(aTimeStamp); }
  void InitControlButtonTexts() override;
  void DoPrepareExercise() override;
  void UpdateExerciseFromExSetup() override;
  void UpdateInfoText() override;
  void MakeExample(tVoiceListQuestion* aVoicelist, int aSelectedIndex) override;
  void MakeQuestion() override;
  void NewQuestion() override;
  void RepeatQuestion() override;
  void Button2Function() override;
  void Button3Function() override;
  void AutoNewQuestionTimerTimer(tExcTimer* aSender) override;
  void ResetExercise() override;
  void EvaluateAnswer() override;
  void StopQuestion(bool aStoppedByUser, bool aEndOfPlayback) override;
};

// Shared by the real-time exercises: the question's first note that sounds, as a MIDI tone; -1
// without one.
int FirstSoundingTone(const tVoiceStaff* aVoice);
// The question's evaluations are reset before each recording.
void MarkNotEvaluated(tVoiceStaff* aVoice);
