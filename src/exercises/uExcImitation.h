#pragma once
// The imitation exercises: a melody (sung or played) or a rhythm (clapped) is played without
// being shown and repeated at once, in time. One player buffer holds the whole exchange: [lead-in]
// question [count-in + question]... [count-in] answer bars. With the automatic new question the
// next question is generated during the last answer bar into a second voice list and appended to
// the running buffer, so that questions follow one another without a pause.

#include "exercises/uExcRealTime.h"

#include <memory>

class tExcImitationFlow;

class tExcMelodicImitation : public ExcMelodicRealTime
{
public:
  tExcMelodicImitation();
  ~tExcMelodicImitation() override;

  tAnswerWaitTiming AnswerWaitTiming() override;
  void BeginRecording(bool aIsNewQuestion) override;
  void InitControlButtonTexts() override;
  void ConfigVoicelist() override;
  void DoPrepareExercise() override;
  void UpdateGUIfromExSetup() override;
  void UpdateInfoText() override;
  void SetMaxPlayQuestion(int aValue) override;
  void SetShowAnswer(bool aValue) override;
  void Button3Function() override;
  tVoiceRoleSet GetSoloEnabledVoiceRoles() override;
  bool CanAutoNewQuestion() override;
  void AutoNewQuestionTimerTimer(tExcTimer* aSender) override;
  void MakeExample(tVoiceListQuestion* aVoicelist, int aSelectedIndex) override;
  void ControlSettingChanged(tControlledSetting aControlSetting, bool aAllowGUIupdate) override;
  void ReceiveTiming(uint32_t aTimeStamp, int aBarNum, int aBeatsInBar, int aCurrentBeat, int aPlayerTicks) override;
  void NewQuestion() override;
  void MakeQuestion() override;
  void EvaluateAnswer() override;
  void StopQuestion(bool aStoppedByUser, bool aEndOfPlayback) override;
  void ResetExercise() override;

  tExcImitationFlow* ImitationFlow() const;
  tVoiceListQuestion* NextVoiceList() const { return fNextVoiceList.get(); }
  bool IsGeneratedInAdvance() const { return fIsGeneratedInAdvance; }

private:
  void UpdateButton3();
  void SwapNextVoiceList();
  void CheckLastClickInAnswerBar();

  bool fIsGeneratedInAdvance = false;
  std::unique_ptr<tVoiceListQuestion> fNextVoiceList;
  bool fSkipAutoNewQuestion = false;
};

class tExcRhythmImitation : public tExcRhythmRealTime
{
public:
  tExcRhythmImitation();
  ~tExcRhythmImitation() override;

  void BeginRecording(bool aIsNewQuestion) override;
  void ClapActivity(int aTimeStamp) override { RecordingClapActivity(aTimeStamp); }
  void InitControlButtonTexts() override;
  void ConfigVoicelist() override;
  void DoPrepareExercise() override;
  void UpdateExerciseFromExSetup() override;
  void UpdateGUIfromExSetup() override;
  void UpdateInfoText() override;
  void SetMaxPlayQuestion(int aValue) override;
  void SetShowAnswer(bool aValue) override;
  void Button2Function() override;
  void Button3Function() override;
  tVoiceRoleSet GetSoloEnabledVoiceRoles() override;
  bool CanAutoNewQuestion() override;
  void AutoNewQuestionTimerTimer(tExcTimer* aSender) override;
  void MakeExample(tVoiceListQuestion* aVoicelist, int aSelectedIndex) override;
  void ControlSettingChanged(tControlledSetting aControlSetting, bool aAllowGUIupdate) override;
  void ReceiveTiming(uint32_t aTimeStamp, int aBarNum, int aBeatsInBar, int aCurrentBeat, int aPlayerTicks) override;
  void NewQuestion() override;
  void MakeQuestion() override;
  void EvaluateAnswer() override;
  void StopQuestion(bool aStoppedByUser, bool aEndOfPlayback) override;
  void ResetExercise() override;

  tExcImitationFlow* ImitationFlow() const;
  tVoiceListQuestion* NextVoiceList() const { return fNextVoiceList.get(); }
  bool IsGeneratedInAdvance() const { return fIsGeneratedInAdvance; }
  // The wait timing this setup gives (timed waiting only for plain quarter notes in 4/4).
  tAnswerWaitTiming SetupWaitTiming() const;

private:
  void UpdateButton3();
  void SwapNextVoiceList();
  void CheckLastClickInAnswerBar();

  bool fIsGeneratedInAdvance = false;
  std::unique_ptr<tVoiceListQuestion> fNextVoiceList;
  bool fSkipAutoNewQuestion = false;
};
