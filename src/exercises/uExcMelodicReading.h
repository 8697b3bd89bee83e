#pragma once
// Melody reading: the melody is written on the staff; the student sings it into the microphone or
// plays it on a MIDI keyboard in time, after the lead-in, while the pitch manager records.

#include "exercises/uExcRealTime.h"

#include <memory>

class QObject;

class tExcMelodicReading : public ExcMelodicRealTime
{
public:
  tExcMelodicReading();
  ~tExcMelodicReading() override;

  tAnswerWaitTiming AnswerWaitTiming() override;
  void BeginRecording(bool aIsNewQuestion) override;
  void InitControlButtonTexts() override;
  void DoPrepareExercise() override;
  void UpdateInfoText() override;
  void AutoNewQuestionTimerTimer(tExcTimer* aSender) override;
  void UpdateExerciseFromExSetup() override;
  void ResetExercise() override;
  void RepeatQuestion() override;
  void MakeQuestion() override;
  void NewQuestion() override;
  void SetAnswered(bool aValue) override;
  void MakeExample(tVoiceListQuestion* aVoicelist, int aSelectedIndex) override;
  void Button3Function() override;
  void Button2Function() override;
  void EvaluateAnswer() override;
  void StopQuestion(bool aStoppedByUser, bool aEndOfPlayback) override;
  void ControlSettingChanged(tControlledSetting aControlSetting, bool aAllowGUIupdate) override;

  bool IsAutomaticNewQuestion() const { return fIsAutomaticNewQuestion; }
  bool IsSingleKey() const { return fIsSingleKey; }

private:
  // Chord scores: the question stave's label shows once answered, the chord stave's before.
  void ShowStaveLabels(bool aAnswered);

  bool fIsAutomaticNewQuestion = false;
  bool fIsSingleKey = false;
  // The context of the queued next question: it goes with the exercise, and the call with it.
  std::unique_ptr<QObject> fQueueContext;
};
