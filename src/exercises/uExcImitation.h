#pragma once
// The imitation exercises: a melody (sung or played) or a rhythm (clapped) is played without
// being shown and repeated at once, in time. One player buffer holds the whole exchange: [lead-in]
// question [count-in + question]... [count-in] answer bars. With the automatic new question the
// next question is generated during the last answer bar into a second voice list and appended to
// the running buffer, so that questions follow one another without a pause.

#include "exercises/uExcRealTime.h"

#include <functional>
#include <memory>

class tExcImitationFlow;

// What melody and rhythm imitation share over their real-time base (ExcMelodicRealTime or
// tExcRhythmRealTime): the second voice list, the question generated in advance into it, the
// third button (show the answer / play the question) and the steps around them. aReportName is
// the exercise's class name, the head of its report texts.
template <class tBase>
class tExcImitation : public tBase
{
public:
  void UpdateGUIfromExSetup() override;
  void InitControlButtonTexts() override;
  void Button3Function() override;
  tVoiceRoleSet GetSoloEnabledVoiceRoles() override;
  bool CanAutoNewQuestion() override;
  void AutoNewQuestionTimerTimer(tExcTimer* aSender) override;
  void MakeExample(tVoiceListQuestion* aVoicelist, int aSelectedIndex) override;
  void ControlSettingChanged(tControlledSetting aControlSetting, bool aAllowGUIupdate) override;

  tExcImitationFlow* ImitationFlow() const;
  tVoiceListQuestion* NextVoiceList() const { return fNextVoiceList.get(); }
  bool IsGeneratedInAdvance() const { return fIsGeneratedInAdvance; }

protected:
  tExcImitation(const char* aReportName, const tExcDefine& aExerciseDefinition,
                tExerciseProperties aExerciseProperties);

  void UpdateButton3();
  void SwapNextVoiceList();
  // Makes the second voice list once.
  void CreateNextVoiceList();
  // The flow display's start: answer text aAnswerTextLine, the list's time signature.
  void PrepareFlowDisplay(int aAnswerTextLine);
  // The play limit (text line aLimitLine), after the invitation to start while nothing was asked.
  void ShowMaxPlayQuestion(int aLimitLine);
  // On a real beat while the answer is being recorded: the list recording it; else nil.
  tVoiceListRealTime* RecordingAnswerList(int aCurrentBeat);
  // On the last answer bar: generates the next question into the second list and appends it
  // (count-in bars with metronome aCountInMetronome, question with aQuestionMetronome).
  void CheckLastClickInAnswerBar(const std::function<bool()>& aCountInMetronome,
                                 const std::function<bool()>& aQuestionMetronome);
  // The head of NewQuestion, up to the recording.
  void ShowNewQuestion();
  // Makes the question (or takes the one generated in advance); aBarCountWarning formats the
  // report of a bar count differing from the flow's.
  void MakeImitationQuestion(const QString& aBarCountWarning);
  // After a stop: plays used up and not answered evaluate now, without a new question.
  void EvaluateWhenPlaysUsedUp();
  // After a stop: the timers, the flow display and the four buttons.
  void UpdateControlsAfterStop();
  // The head of ResetExercise.
  void ResetImitation();

  const char* const fReportName;
  bool fIsGeneratedInAdvance = false;
  std::unique_ptr<tVoiceListQuestion> fNextVoiceList;
  bool fSkipAutoNewQuestion = false;
};

extern template class tExcImitation<ExcMelodicRealTime>;
extern template class tExcImitation<tExcRhythmRealTime>;

class tExcMelodicImitation : public tExcImitation<ExcMelodicRealTime>
{
public:
  tExcMelodicImitation();
  ~tExcMelodicImitation() override;

  tAnswerWaitTiming AnswerWaitTiming() override;
  void BeginRecording(bool aIsNewQuestion) override;
  void ConfigVoicelist() override;
  void DoPrepareExercise() override;
  void UpdateInfoText() override;
  void SetMaxPlayQuestion(int aValue) override;
  void SetShowAnswer(bool aValue) override;
  void ReceiveTiming(uint32_t aTimeStamp, int aBarNum, int aBeatsInBar, int aCurrentBeat, int aPlayerTicks) override;
  void NewQuestion() override;
  void MakeQuestion() override;
  void EvaluateAnswer() override;
  void StopQuestion(bool aStoppedByUser, bool aEndOfPlayback) override;
  void ResetExercise() override;
};

class tExcRhythmImitation : public tExcImitation<tExcRhythmRealTime>
{
public:
  tExcRhythmImitation();
  ~tExcRhythmImitation() override;

  void BeginRecording(bool aIsNewQuestion) override;
  void ClapActivity(int aTimeStamp) override { RecordingClapActivity(aTimeStamp); }
  void ConfigVoicelist() override;
  void DoPrepareExercise() override;
  void UpdateExerciseFromExSetup() override;
  void UpdateInfoText() override;
  void SetMaxPlayQuestion(int aValue) override;
  void SetShowAnswer(bool aValue) override;
  void Button2Function() override;
  void ControlSettingChanged(tControlledSetting aControlSetting, bool aAllowGUIupdate) override;
  void ReceiveTiming(uint32_t aTimeStamp, int aBarNum, int aBeatsInBar, int aCurrentBeat, int aPlayerTicks) override;
  void NewQuestion() override;
  void MakeQuestion() override;
  void EvaluateAnswer() override;
  void StopQuestion(bool aStoppedByUser, bool aEndOfPlayback) override;
  void ResetExercise() override;

  // The wait timing this setup gives (timed waiting only for plain quarter notes in 4/4).
  tAnswerWaitTiming SetupWaitTiming() const;
};
