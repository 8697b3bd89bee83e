#pragma once
// Melodic and rhythm dictation: a melody or a rhythm is played and the user writes it down in
// notation with the timed-cursor manager. Both kinds share every operation of tExcDictation and
// branch on the kind where they differ. The question may hold several question voices; the
// exercise puts one answer voice in front of each. The files of this unit:
//   uExcDictation.cpp          construction, voices, the question cycle and playback
//   uExcDictation_Answer.cpp   manager events, evaluation, showing the answer, texts

#include "exercises/uExcBase.h"

#include <QString>

#include <vector>

class tMngrTimedCursor;
class tVoiceListEdit;

class tExcDictation : public tExcBase
{
public:
  // Voice action 4: ConfigAllowedTools(voice, value); 5: the rhythm answer voice's fixed bar count.
  static constexpr int cIterConfigAllowedTools = 4;
  static constexpr int cIterSetBarCountFixed = 5;

  // ---- overrides of the base ----
  void ManagerEvent(QObject* aSender, tManagerEvent aEvent, tInstData aDataObject, int aDataInteger) override;
  void InstrumentManagerAssigned() override;
  void SetAnswered(bool aValue) override;
  std::unique_ptr<tVoiceListQuestion> CreateVoicelist() override;
  void ConfigAVoicelist(tVoiceListQuestion* aVoiceList) override;
  void UpdateInfoText() override;
  void SetShowAnswer(bool aValue) override;
  void SetShowAnswerVoice(bool aValue, tVoiceEdit* aVoice) override;
  void PrepareVoiceList(tVoiceListQuestion* aVoiceList, bool aResetStaves, const tStaffVoiceArray& aVoices) override;
  void UpdateControlButtons() override;
  void DoIterateVoice(tVoiceEdit* aVoice, int aAction, bool aValue) override;
  bool GetCorrectAnswer(tVoiceEdit* aAnswerVoice) override;
  void AutoNewQuestionTimerTimer(tExcTimer* aSender) override;
  void SetEvaluateNoteLength(bool /*aValue*/) override {}
  void ConfigureMidiPlayer(bool aAllowMetronome) override;
  void UpdateExerciseFromExSetup() override;
  void UpdateGUIfromExSetup() override;
  void ResetExercise() override;
  void NewQuestion() override;
  void MakeQuestion() override;
  void MakeExample(tVoiceListQuestion* aVoicelist, int aSelectedIndex) override;
  void RepeatQuestion() override;
  void Button2Function() override;
  void Button3Function() override;
  void EvaluateAnswer() override;
  void StopQuestion(bool aStoppedByUser, bool aEndOfPlayback) override;
  void DoPlayTonic() override;
  void ControlSettingChanged(tControlledSetting aControlSetting, bool aAllowGUIupdate) override;
  void SetSelectedItemEnabled(bool aValue) override;

  // ---- virtual operations added, in slot order ----
  virtual void AddContentsToMidiPlayer(tPlayItem aPlayItem);
  virtual void ConfigureMetronomeAndCountIn(tPlayItem aPlayItem, bool aForCountIn);
  virtual void PlayData(tPlayItem aPlayItem);
  virtual QString GetInfoText();
  virtual QString GetQuestionExtraText();
  virtual QString GetQuestionPlayText();
  virtual QString GetSelectedToneNameList();
  virtual void SetLimitedVoice();
  virtual void DoAnswerVoiceChanged();

  // Manager events meSoloSelectedVoiceChanged and meStopPlaybackAnswer.
  void SoloSelectedVoiceChanged();
  void StopPlaybackAnswer();

  bool IsMelodic() const { return fExerciseID == tExerciseID::excMelodyDict; }
  // The setup is a score-library setup whose melody source is the score library.
  bool IsSourceScoreLibrary() const;

protected:
  tExcDictation(const tExcDefine& aExerciseDefinition, tExerciseProperties aExerciseProperties);

private:
  tVoiceListEdit* GetVoiceList();
  tMngrTimedCursor* GetManager();
  tVoiceStaff* CreateQuestionVoice();
  tVoiceEdit* CreateAnswerVoice();
  void CreateAnswerVoices();
  void ConfigAllowedTools(tVoiceEdit* aVoice, bool aNoteInputOnly);
  void UpdateVoiceListFromExSetup();
  void EvaluateMelodic();
  void EvaluateRhythm();
  // The answer is entered: some answer voice has a note that is not grayed.
  bool AnswerEntered();

  // Expires with the exercise: a queued evaluation checks it first.
  std::shared_ptr<char> fAlive = std::make_shared<char>();
  // Counts the questions made (a new question may replace an unanswered one without being
  // counted as asked).
  int fQuestionSerial = 0;
  // The shortest value of the question's voices (the sheet's spacing value may be shorter).
  tNoteValue fQuestionShortest = tNoteValue::nvWhole;
  // Hides the answer voices' input cursors while the answer shows (aShow false), and shows those
  // it hid again where they stood.
  void ShowInputCursors(bool aShow);
  struct tHiddenInputCursor
  {
    tVoiceEdit* Voice = nullptr;
    tInputCursor Cursor;
  };
  std::vector<tHiddenInputCursor> fHiddenInputCursors;
};

class tExcMelodicDictation : public tExcDictation
{
public:
  tExcMelodicDictation();
};

class tExcRhythmDictation : public tExcDictation
{
public:
  tExcRhythmDictation();
};
