#pragma once
// Rhythm error detection: a rhythm is shown on a percussion line and a version with some notes
// changed is played; the user marks the shown notes that differ from what was heard (through
// the rhythm-correction manager) and asks for the evaluation. The shown rhythm is the edit voice,
// the played one the question voice, shown on a second stave after the answer. The exercise
// scores the marks itself against the changes the generator made.

#include "exercises/uExcBase.h"

class tVGRhythmCorrection;
class tVoiceListEdit;

class tExcRhythmCorrection : public tExcBase
{
public:
  tExcRhythmCorrection();

  // ---- overrides, in slot order ----
  void InitControlButtonTexts() override;
  void SetAnswered(bool aValue) override;
  std::unique_ptr<tVoiceListQuestion> CreateVoicelist() override;
  void ConfigAVoicelist(tVoiceListQuestion* aVoiceList) override;
  void UpdateInfoText() override;
  void SetShowAnswer(bool aValue) override;
  void AutoNewQuestionTimerTimer(tExcTimer* aSender) override;
  void UpdateExerciseFromExSetup() override;
  void ResetExercise() override;
  void NewQuestion() override;
  void MakeQuestion() override;
  void MakeExample(tVoiceListQuestion* aVoicelist, int aSelectedIndex) override;
  void RepeatQuestion() override;
  void Button2Function() override;
  void Button3Function() override;
  void EvaluateAnswer() override;
  void StopQuestion(bool aStoppedByUser, bool aEndOfPlayback) override;

  void PlayCurrent();
  void PlayRhythm(tPlayItem aPlayItem);
  void SetStaveLabels(tVoiceListQuestion* aVoiceList);

  // The voice list as an edit voice list; nullptr without one.
  tVoiceListEdit* VoiceList();

private:
  tVGRhythmCorrection* Generator() const;
  tVoiceEdit* EditVoice();
  tVoiceStaff* QuestionVoice();
};
