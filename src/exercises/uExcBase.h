#pragma once
// The root of every exercise kind.
//
// One exercise object exists per kind for the whole run of the program (the exercise list makes
// them). It owns its question generator, answer evaluator, flow, GUI state, control settings and
// statistics, holds the current question as a voice list and moves through three states: not
// selected, selected and paused, selected and active. The files of this unit:
//   uExcBase.cpp         data, construction, the state machine, properties and small helpers
//   uExcBase_Cycle.cpp   one question: asking, timers, manager events, evaluation, feedback
//   uExcBase_Voices.cpp  the voice list, staves, selection, solo and the play cursor
//   uExcBase_Config.cpp  configuration from setup, lesson and user; the states' entry actions
//
// The flow talks back through iFlowExerciseAxs; the answer manager through the callback that
// SetInstrumentManager registers. The kernel, the lesson and the logged-in user are reached
// through the hooks of uExcHooks.h.

#include "engine/uAnswerEvaluators.h"
#include "engine/uExcBaseAxs.h"
#include "engine/uExcBaseFlow.h"
#include "engine/uExcBaseGuiState.h"
#include "engine/uExcBaseShared.h"
#include "engine/uExcBaseStats.h"
#include "engine/uVoiceGenerators.h"
#include "exercises/uExcHooks.h"
#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"
#include "input/uMngr.h"
#include "input/uMngrMsg.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "sound/uAudioInput.h"
#include "theory/uNote.h"
#include "users/uUserPreferences.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QObject;
class tMngrBase;
class tVoiceEdit;
class tVoiceListQuestion;
class tVoiceListStaff;

enum class tExerciseState : uint8_t { esNotSelected, esSelectedPaused, esSelectedActive };
KV_ENUM_LAST(tExerciseState, esSelectedActive)
// "NotSelected", "Paused", "Active".
QString ExerciseStateName(tExerciseState aState);

// The answer-input manager an exercise wants; the exercise screen keeps one of each kind.
enum class tManagerID : uint8_t {
  mIdNotSet,
  mIdRhythmCorrection,  // tMngrRhythmCorrection
  mIdTimedCursor,       // tMngrTimedCursor
  mIdChordProg,         // tMngrTimedChordProg
  mIdUntimedCursor,     // tMngrUntimedCursor
  mIdClap,              // tMngrClap
  mIdBasic,             // tMngrBase
  mIdPitch              // tMngrPitch
};
KV_ENUM_LAST(tManagerID, mIdPitch)

class tExcBase;

// The parts an exercise kind is made of: its kind and how to make its generator, its evaluator
// (may be empty: none) and its flow.
struct tExcDefine
{
  using tGeneratorFactory = std::function<std::unique_ptr<tBasicVoiceGenerator>()>;
  using tEvaluatorFactory = std::function<std::unique_ptr<tBasicAnswerEvaluator>()>;
  using tFlowFactory = std::function<std::unique_ptr<tExcBaseFlow>(
      iFlowExerciseAxs* aExcLink, tExControlSettings* aControlSettings, tExGuiState* aGUIstate,
      tExSharedRessourceHost* aSharedRes, tPlayItemSet aAllowedPlayItems)>;

  tExerciseID ExerciseID = tExerciseID::excNone;
  tGeneratorFactory QuestionGeneratorType;
  tEvaluatorFactory AnswerEvaluatorType;
  tFlowFactory FlowType;

  static tExcDefine Create(tExerciseID aExerciseID, tGeneratorFactory aQuestionGeneratorType,
                           tEvaluatorFactory aAnswerEvaluatorType, tFlowFactory aFlowType);
  // Factories of a class with a parameterless constructor (the flows: with the flow's arguments).
  template <class T>
  static tGeneratorFactory Generator()
  {
    return [] { return std::unique_ptr<tBasicVoiceGenerator>(new T()); };
  }
  template <class T>
  static tEvaluatorFactory Evaluator()
  {
    return [] { return std::unique_ptr<tBasicAnswerEvaluator>(new T()); };
  }
  template <class T>
  static tFlowFactory Flow()
  {
    return [](iFlowExerciseAxs* aExcLink, tExControlSettings* aControlSettings, tExGuiState* aGUIstate,
              tExSharedRessourceHost* aSharedRes, tPlayItemSet aAllowedPlayItems) {
      return std::unique_ptr<tExcBaseFlow>(new T(aExcLink, aControlSettings, aGUIstate, aSharedRes, aAllowedPlayItems));
    };
  }
};

// The play items a kind's flow allows.
tPlayItemSet ExcAllowedPlayItems(tExerciseID aExerciseID);

// Voice actions of DoIterateVoice (subclasses add 3, 4 and 5).
inline constexpr int cIterShowAnswerVoice = 1;
inline constexpr int cIterShowFirstTone = 2;
inline constexpr int cIterDetectAccidentals = 6;

class tExcBase : public iFlowExerciseAxs
{
public:
  // Makes an exercise of class T (constructed with aArgs) and runs its Init.
  template <class T, class... tArgs>
  static std::unique_ptr<T> Create(tArgs&&... aArgs)
  {
    std::unique_ptr<T> exercise(new T(std::forward<tArgs>(aArgs)...));
    exercise->Init();
    return exercise;
  }
  // Removes the language listener, unregisters from the manager, frees what it owns.
  ~tExcBase() override;
  tExcBase(const tExcBase&) = delete;
  tExcBase& operator=(const tExcBase&) = delete;

  // ---- virtual operations, in slot order ----
  virtual void Timer_AutoRepeatQuestionTimer(tExcTimer* aSender);
  virtual void ManagerEvent(QObject* aSender, tManagerEvent aEvent, tInstData aDataObject, int aDataInteger);
  virtual void InstrumentManagerAssigned();
  // Captions of buttons 0..3: UI strings 205, 1010, 807, 265 (also after each language load).
  virtual void InitControlButtonTexts();
  virtual bool GetHasLeadInBars();
  void SetAnswered(bool aValue) override;
  virtual bool CanAutoNewQuestion();
  virtual void DoPrepareExercise();
  virtual void DoActivateExercise();
  virtual std::unique_ptr<tVoiceListQuestion> CreateVoicelist() = 0;
  virtual void ConfigVoicelist();
  virtual void ConfigAVoicelist(tVoiceListQuestion* /*aVoiceList*/) {}
  virtual void UpdateInfoText();
  virtual void UpdateTimeLimitText();
  virtual void SetShowAnswer(bool aValue);
  virtual void SetShowAnswerVoice(bool aValue, tVoiceEdit* aVoice);
  virtual void PrepareVoiceList(tVoiceListQuestion* aVoiceList, bool aResetStaves, const tStaffVoiceArray& aVoices);
  virtual void CreateStaves();
  virtual void UpdateControlButtons() {}
  virtual void DoIterateVoice(tVoiceEdit* aVoice, int aAction, bool aValue);
  virtual bool GetCorrectAnswer(tVoiceEdit* aAnswerVoice);
  virtual void AutoNewQuestionTimerTimer(tExcTimer* aSender) = 0;
  virtual void SetEvaluateNoteLength(bool /*aValue*/) {}
  virtual void ConfigureMidiPlayer(bool aAllowMetronome);
  virtual void UpdateExerciseFromExSetup();
  virtual void UpdateGUIfromExSetup();
  virtual void ResetExercise();
  virtual void ReceiveTiming(uint32_t aTimeStamp, int aBarNum, int aBeatsInBar, int aCurrentBeat, int aPlayerTicks);
  virtual void NewQuestion();
  virtual void MakeQuestion();
  virtual void MakeExample(tVoiceListQuestion* aVoicelist, int aSelectedIndex);
  virtual void RepeatQuestion() = 0;
  virtual void Button2Function() = 0;
  virtual void Button3Function() = 0;
  void EvaluateAnswer() override;
  void StopQuestion(bool aStoppedByUser, bool aEndOfPlayback) override;
  virtual void DoPlayTonic() {}
  virtual void ControlSettingChanged(tControlledSetting aControlSetting, bool aAllowGUIupdate);
  virtual void SetSelectedItemEnabled(bool aValue);
  virtual tVoiceRoleSet GetSelectedVoiceEnabledVoiceRoles();
  virtual bool GetSoloEnabled();
  virtual tVoiceRoleSet GetSoloEnabledVoiceRoles();
  virtual void SetMaxPlayQuestion(int aValue);

  // ---- wiring ----
  void SetSharedRessources(tExerciseSharedRessources* aSharedRes);
  // Unregisters from the old manager, registers with the new one, then InstrumentManagerAssigned.
  void SetInstrumentManager(tMngrBase* aValue);
  tMngrBase* InstrumentManager() const { return fManager; }

  // ---- state ----
  tExerciseState ExerciseState() const { return fExerciseState; }
  void SetExerciseState(tExerciseState aValue);

  // ---- configuration ----
  void SetLesson(iCourseLesson* aLesson);
  void SetCustomExSetup(tExSetupBase* aExSetup);
  void SetExampleMode(bool aExampleMode);
  void SendMidiProgramChanges();

  // ---- timing and activity ----
  void TimeStart();
  void TimeStop();
  void UserShowedActivity();
  void RefreshInstruments(bool aShowEvaluationAnimation);

  // ---- properties ----
  bool IsCustomizedExercise() const { return fCurrentLesson == nullptr; }
  bool GetExerciseProperty(tExerciseProperty aExerciseProperty) const;
  bool GetExerciseOption(tExerciseOption aExerciseOption) const;
  void SetExerciseOption(tExerciseOption aExerciseOption, bool aValue);
  int GetTempo(bool aOnlyDefinedTempo);
  void SetTempo(int aTempTempo);
  bool GetHasRhythm();
  bool HasRhythm() { return GetHasRhythm(); }
  bool HasLeadInBars() { return GetHasLeadInBars(); }
  tAudioProcessingType AudioProcessingType() const;
  int32_t StaffZoom() const;
  void SetStaffZoom(int32_t aValue);
  int AnswerTimeLimit() const;
  void SetAnswerTimeLimit(int aValue);
  int MaxPlayQuestion() const;
  bool GetSelectedItemEnabled() const;
  bool SelectedItemEnabled() const { return GetSelectedItemEnabled(); }
  bool SoloEnabled() { return GetSoloEnabled(); }

  tExerciseID ExerciseID() const { return fExerciseID; }
  tExSetupBase* ExerciseSetup() const { return fExerciseSetup; }
  tBasicVoiceGenerator* QuestionGenerator() const { return fQuestionGenerator.get(); }
  tBasicAnswerEvaluator* AnswerEvaluator() const { return fAnswerEvaluator.get(); }
  tExcBaseFlow* Flow() const { return fFlow.get(); }
  tVoiceListQuestion* VoiceList() const { return fVoiceList.get(); }
  iCourseLesson* CurrentLesson() const { return fCurrentLesson; }
  tExerciseStatistics& Stats() const { return *fExerciseStatistics; }
  bool NewExerciseMode() const { return fNewExerciseMode; }
  tExerciseProperties ExerciseProperties() const { return fExerciseProperties; }
  tExerciseOptions ExerciseOptions() const { return fExerciseOptions; }
  tExControlSettings& ControlSettings() const { return *fControlSettings; }
  tExGuiState& GUIState() const { return *fGUIState; }
  tExSharedRessourceHost& SharedRes() const { return *fSharedRes; }
  tManagerID WantedManager() const { return fWantedManager; }
  tToneInsertion WantedToneInsertion() const { return fWantedToneInsertion; }
  tCleffSettingV6 StaffClefSetting() const { return fStaffClefSetting; }
  bool Answered() const { return fAnswered; }
  bool CorrectAnswer() const { return fCorrectAnswer; }
  void SetCorrectAnswer(bool aValue) { fCorrectAnswer = aValue; }
  const QString& EvaluationText() const { return fEvaluationText; }
  bool AdaptiveQuestions() const { return fAdaptiveQuestions; }
  int32_t UserModifiedTempo() const { return fUserModifiedTempo; }

  // Set by the rhythm dictation when its rhythm setup contains rests.
  bool RequireSustainedRhythm = false;

  // ---- helpers for subclasses and the exercise list ----
  void EnsureVoiceList();
  tVoiceStaff* GetQuestionVoice(tVoiceEdit* aAnswerVoice = nullptr);
  tStaffVoiceArray GetQuestionVoices();
  void DoIterateAllVoiceRole(tVoiceRole aRole, int aAction, bool aValue);
  void SetNoteArticulation(tNoteArticulationFileV6 aNoteArticulation);
  void SetToneRangeLimits(tPitchRangeFileV6 aRange);
  void UpdateSheetOptions();
  void SetPlayCursorEnabled(bool aValue);
  void ResetPlayCursor();
  void UpdateSelectedItemEnabled();
  void UpdateSelectedVoiceEnabled();
  void UpdateSoloEnabled();

  void StartAnswerTimeLimit();
  void Timer_QuestionTimeLimitEvent(tExcTimer* aSender);
  void ShowEvaluationFeedback();
  void UpdateQuestionProgressResult();
  void NotifyQuestionAndScoreChanged();
  void UpdatePlayTones();
  void UpdateRhythmSettings();
  bool IsQuestionAnswered() const;
  bool NoQuestionAskedYet() const;
  bool HasQuestionItems(int aMinCount);
  void SetInfoText(const QString& aText);
  void SetInfoTextSub(const QString& aText);
  void SetControlButton(int aButtonIndex, const QString& aCaption, tCtrlBtnImageKind aImageIndex);
  void SetControlButtonCaption(int aButtonIndex, const QString& aCaption);

protected:
  tExcBase(const tExcDefine& aExerciseDefinition, tExerciseProperties aExerciseProperties);
  // Registers the language listener, which sets the default captions at once.
  virtual void Init();

  // Entry actions without their own slot.
  void DoPauseExercise();
  void DoUnselectExercise();

  tExerciseID fExerciseID;
  tExSetupBase* fExerciseSetup = nullptr;
  std::unique_ptr<tBasicVoiceGenerator> fQuestionGenerator;
  std::unique_ptr<tBasicAnswerEvaluator> fAnswerEvaluator;
  std::unique_ptr<tExControlSettings> fControlSettings;
  std::unique_ptr<tExGuiState> fGUIState;
  tExerciseProperties fExerciseProperties;
  tExerciseOptions fExerciseOptions;
  tExerciseState fExerciseState = tExerciseState::esNotSelected;
  std::unique_ptr<tExerciseStatistics> fExerciseStatistics;
  int32_t fUserModifiedTempo = -1;
  std::unique_ptr<tExcBaseFlow> fFlow;
  tManagerID fWantedManager = tManagerID::mIdNotSet;
  tMngrBase* fManager = nullptr;
  std::unique_ptr<tVoiceListQuestion> fVoiceList;
  bool fNewExerciseMode = false;
  QString fEvaluationText;
  bool fAnswered = false;
  bool fCorrectAnswer = false;
  tCleffSettingV6 fStaffClefSetting = tCleffSettingV6::csAutoGF;
  tStaffZoomIndex fStaffZoomIndex = tStaffZoomIndex::zixOneSingleLine;
  tToneInsertion fWantedToneInsertion;
  iCourseLesson* fCurrentLesson = nullptr;
  bool fAdaptiveQuestions = false;
  std::unique_ptr<tExSharedRessourceHost> fSharedRes;

private:
  bool fListening = false;
};
