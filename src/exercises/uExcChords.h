#pragma once
// The tone-identification exercises: the answer is a set of tones entered into an editable
// answer voice (chords, intervals, inversions, scales, chord progressions, interval singing).
//
//   tExcTonesId                 voices, the question cycle, playback, answers and texts
//     tExcQuestionList          questions drawn from the checked definitions; identifies the answer
//       tExcIntervalSinging     the root is played, the other tone is sung
//       tExcMultipleChoice      adds the multiple-choice buttons
//         tExcChordId, tExcIntervalId, tExcChordInversion, tExcScaleId
//
// Files: uExcChords.cpp (tExcTonesId: voices, cycle, playback), uExcChords_Answer.cpp
// (tExcTonesId: answers, evaluation, texts), uExcChords_QuestionList.cpp (the rest).

#include "exercises/uExcBase.h"

#include <QString>

#include <cstdint>
#include <memory>

class tMngrEditVoice;
class tVGQuestionList;
class tAEQuestionList;
class tChordExSetup;
class tVoiceListEdit;
class tVoiceEdit;
class tVoiceStaff;

// Voice action of DoIterateVoice: set the first tone of an answer voice.
inline constexpr int cIterSetFirstTone = 3;

class tExcTonesId : public tExcBase
{
public:
  ~tExcTonesId() override;

  // ---- virtual operations added by this family, in slot order ----
  virtual tVoiceEdit* CreateAddAnswerVoice(tVoiceListEdit* aVoiceList);
  virtual tVoiceStaff* CreateAddQuestionVoice(tVoiceListQuestion* aVoiceList, tVoiceEdit* aAnswerVoice);
  virtual tVoiceStaff* CreateAddResultVoice(tVoiceListQuestion* aVoiceList, tVoiceEdit* aAnswerVoice);
  virtual QString GetQuestionName(bool aAllowRootTone, bool aUseAccidentalSymbols);
  virtual QString GetUseranswerName(bool aCorrectAnswer, bool aAllowRootTone, bool aUseAccidentalSymbols);
  virtual QString GetInfoText();
  virtual QString GetQuestionExtraText();
  virtual QString GetQuestionPlayText();
  // The answer's tone names as the info line shows them, with the signs ("la♭, do, mi♭").
  virtual QString GetSelectedToneNameList(bool aFormatted);
  virtual void DoEditVoiceChanged();
  virtual void AddContentsToMidiPlayer(tPlayItem aPlayItem);
  virtual void SetLimitedVoice() {}

  // ---- base operations ----
  void ManagerEvent(QObject* aSender, tManagerEvent aEvent, tInstData aDataObject, int aDataInteger) override;
  void InstrumentManagerAssigned() override;
  void SetAnswered(bool aValue) override;
  std::unique_ptr<tVoiceListQuestion> CreateVoicelist() override;
  void ConfigVoicelist() override;
  void UpdateInfoText() override;
  void SetShowAnswer(bool aValue) override;
  void SetShowAnswerVoice(bool aValue, tVoiceEdit* aVoice) override;
  void PrepareVoiceList(tVoiceListQuestion* aVoiceList, bool aResetStaves, const tStaffVoiceArray& aVoices) override;
  void DoIterateVoice(tVoiceEdit* aVoice, int aAction, bool aValue) override;
  void AutoNewQuestionTimerTimer(tExcTimer* aSender) override;
  void ConfigureMidiPlayer(bool aAllowMetronome) override;
  void UpdateExerciseFromExSetup() override;
  void ResetExercise() override;
  void NewQuestion() override;
  void MakeQuestion() override;
  void RepeatQuestion() override;
  void Button2Function() override;
  void Button3Function() override;
  void EvaluateAnswer() override;
  void StopQuestion(bool aStoppedByUser, bool aEndOfPlayback) override;
  void DoPlayTonic() override;
  void ControlSettingChanged(tControlledSetting aControlSetting, bool aAllowGUIupdate) override;

  // ---- own operations ----
  // The registered manager when it is an edit-voice manager (else nullptr, reported).
  tMngrEditVoice* InstrumentManager() const;
  void SetInstrumentManager(tMngrBase* aValue) { tExcBase::SetInstrumentManager(aValue); }
  void PlayData(tPlayItem aPlayItem);
  tVoiceStaff* GetRelatedResultVoice(tVoiceStaff* aVoice = nullptr);
  void CheckEditVoiceIndex(const QString& aCaller, bool aReset, bool aWarn);
  void ResetEditVoiceIndex(const QString& aCaller, bool aWarn);
  void SetFirstTone(tVoiceEdit* aAnswerVoice);
  bool HasResultVoice() const { return fHasResultVoice; }

protected:
  tExcTonesId(const tExcDefine& aExerciseDefinition, tExerciseProperties aExerciseProperties);

  // The voice list as an edit list (nullptr, reported, when it is another kind).
  tVoiceListEdit* GetVoiceList() const;
  tVoiceEdit* EditVoice() const;

  bool fHasResultVoice = true;

private:
  // Runs EvaluateAnswer later on the main thread, only while this exercise lives, is selected
  // and the same question is still unanswered.
  void QueueEvaluateAnswer();
  std::shared_ptr<tExcTonesId*> fLifeToken;
  // Counts the questions made, so that a queued evaluation recognises its question.
  uint64_t fQuestionSerial = 0;
};

class tExcQuestionList : public tExcTonesId
{
public:
  virtual void IdentifyTonesInEditVoice(int32_t& aAnswerID, int32_t& aAnswerVariant);

  void ConfigAVoicelist(tVoiceListQuestion* aVoiceList) override;
  void NewQuestion() override;
  void MakeQuestion() override;
  void DoEditVoiceChanged() override;
  void EvaluateAnswer() override;
  void SetLimitedVoice() override;
  void UpdateExerciseFromExSetup() override;
  void UpdateGUIfromExSetup() override;
  QString GetQuestionName(bool aAllowRootTone, bool aUseAccidentalSymbols) override;
  QString GetUseranswerName(bool aCorrectAnswer, bool aAllowRootTone, bool aUseAccidentalSymbols) override;
  QString GetSelectedToneNameList(bool aFormatted) override;
  void MakeExample(tVoiceListQuestion* aVoicelist, int aSelectedIndex) override;

  void UpdateCustomAccidentals();

  tVGQuestionList* VGQuestionList() const { return fVGQuestionList; }
  tChordExSetup* ExerciseSetupChord() const;
  int32_t UserAnswerChordID() const { return fUserAnswerChordID; }
  int32_t UserAnswerVariant() const { return fUserAnswerVariant; }
  bool UseAdaptiveAccidentals() const { return fUseAdaptiveAccidentals; }

protected:
  tExcQuestionList(const tExcDefine& aExerciseDefinition, tExerciseProperties aExerciseProperties);
  tAEQuestionList* QuestionListEvaluator() const;

  tVGQuestionList* fVGQuestionList = nullptr;
  int32_t fUserAnswerChordID = -1;
  int32_t fUserAnswerVariant = 0;
  bool fIgnoreNotation = false;
  bool fUseAdaptiveAccidentals = false;
};

class tExcMultipleChoice : public tExcQuestionList
{
public:
  void ConfigAVoicelist(tVoiceListQuestion* aVoiceList) override;
  void MakeQuestion() override;
  void DoEditVoiceChanged() override;
  void SetShowAnswer(bool aValue) override;
  void ResetExercise() override;
  void UpdateExerciseFromExSetup() override;
  void UpdateGUIfromExSetup() override;

protected:
  tExcMultipleChoice(const tExcDefine& aExerciseDefinition, tExerciseProperties aExerciseProperties);
};

class tExcChordId : public tExcMultipleChoice
{
public:
  void ConfigVoicelist() override;
  void UpdateExerciseFromExSetup() override;
  void MakeQuestion() override;

protected:
  friend class tExcBase;
  tExcChordId();
};

class tExcIntervalId : public tExcMultipleChoice
{
public:
  void ConfigVoicelist() override;
  void UpdateExerciseFromExSetup() override;
  void MakeQuestion() override;

protected:
  friend class tExcBase;
  tExcIntervalId();
};

class tExcChordInversion : public tExcMultipleChoice
{
public:
  void ConfigVoicelist() override;
  void UpdateExerciseFromExSetup() override;
  void MakeQuestion() override;

protected:
  friend class tExcBase;
  tExcChordInversion();
};

class tExcScaleId : public tExcMultipleChoice
{
public:
  void ConfigVoicelist() override;
  void UpdateExerciseFromExSetup() override;
  void MakeQuestion() override;
  void ResetExercise() override;
  void SetShowAnswer(bool aValue) override;
  void AddContentsToMidiPlayer(tPlayItem aPlayItem) override;

protected:
  friend class tExcBase;
  tExcScaleId();
};

class tNote;

// The root of an interval is played; the user sings (or plays) the other tone.
class tExcIntervalSinging : public tExcQuestionList
{
public:
  void ConfigVoicelist() override;
  void UpdateExerciseFromExSetup() override;
  void ControlSettingChanged(tControlledSetting aControlSetting, bool aAllowGUIupdate) override;
  void MakeQuestion() override;
  void EvaluateAnswer() override;
  void AddContentsToMidiPlayer(tPlayItem aPlayItem) override;
  QString GetInfoText() override;
  QString GetQuestionExtraText() override;
  QString GetQuestionPlayText() override;

  // The root moved into the singer's octave when the user gave one tone (else nullptr).
  std::unique_ptr<tNote> GetMissingRootTone();
  // The root's name as the info line shows it, with the signs ("la♭"); empty without a root.
  QString GetRootToneName();

protected:
  friend class tExcBase;
  tExcIntervalSinging();
};

class tVoiceListChordProg;

// A progression of chords is played; the user names its chords on the buttons or enters one
// chord per bar with the chord-quality instrument.
class tExcChordProgression : public tExcMultipleChoice
{
public:
  std::unique_ptr<tVoiceListQuestion> CreateVoicelist() override;
  void ConfigVoicelist() override;
  tVoiceEdit* CreateAddAnswerVoice(tVoiceListEdit* aVoiceList) override;
  tVoiceStaff* CreateAddQuestionVoice(tVoiceListQuestion* aVoiceList, tVoiceEdit* aAnswerVoice) override;
  tVoiceStaff* CreateAddResultVoice(tVoiceListQuestion* aVoiceList, tVoiceEdit* aAnswerVoice) override;
  void UpdateExerciseFromExSetup() override;
  void UpdateGUIfromExSetup() override;
  void NewQuestion() override;
  void MakeQuestion() override;
  void AddContentsToMidiPlayer(tPlayItem aPlayItem) override;
  void StopQuestion(bool aStoppedByUser, bool aEndOfPlayback) override;
  void ResetExercise() override;
  void EvaluateAnswer() override;
  tVoiceRoleSet GetSelectedVoiceEnabledVoiceRoles() override;
  void SetShowAnswer(bool aValue) override;
  void SetLimitedVoice() override;
  QString GetQuestionExtraText() override;
  QString GetSelectedToneNameList(bool aFormatted) override;
  void MakeExample(tVoiceListQuestion* aVoicelist, int aSelectedIndex) override;

  void ConfigChordVoice(tVoiceStaff* aVoice);
  // The voice list as a chord-progression list (nullptr, reported, for another kind).
  tVoiceListChordProg* ChordProgVoiceList() const;

protected:
  friend class tExcBase;
  tExcChordProgression();
};
