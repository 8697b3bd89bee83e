// The exercise root: its parts, construction, the three-state life cycle and its properties.

#include "exercises/uExcBase.h"

#include "foundation/uOSDialogs.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Text.h"
#include "foundation/uProgStr.h"
#include "input/uMngr.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "setup/uExSetup.h"
#include "theory/uTimeSignature.h"
#include "users/uUserPreferences.h"
#include "users/uUserSettings.h"

#include <stdexcept>

namespace {

using enum tExerciseID;
using enum tPlayItem;

// Every exercise ID not in this set gets percent evaluation, both as a property and as an option,
// in the constructor.
const tExerciseSet cWithoutPercentEvaluation = {excChordId,  excIntvalId, excIntvalComp,
                                                excChordInv, excScaleId,  excIntvalSing};

}  // namespace

QString ExerciseStateName(tExerciseState aState)
{
  switch (aState) {
    case tExerciseState::esNotSelected: return QStringLiteral("NotSelected");
    case tExerciseState::esSelectedPaused: return QStringLiteral("Paused");
    case tExerciseState::esSelectedActive: return QStringLiteral("Active");
  }
  // Reached only for a value outside the three listed states.
  return QString();
}

tExcDefine tExcDefine::Create(tExerciseID aExerciseID, tGeneratorFactory aQuestionGeneratorType,
                              tEvaluatorFactory aAnswerEvaluatorType, tFlowFactory aFlowType)
{
  tExcDefine define;
  define.ExerciseID = aExerciseID;
  define.QuestionGeneratorType = std::move(aQuestionGeneratorType);
  define.AnswerEvaluatorType = std::move(aAnswerEvaluatorType);
  define.FlowType = std::move(aFlowType);
  return define;
}

// Play items an exercise's flow may use. The flow receives this set when it is created, and an
// unlisted value gives an empty set.
tPlayItemSet ExcAllowedPlayItems(tExerciseID aExerciseID)
{
  switch (aExerciseID) {
    case excNone: return {};
    case excChordId:
    case excIntvalId:
    case excChordInv:
    case excScaleId:
    case excMelodyDict:
    case excChordProg:
    case excIntvalSing: return {piQuestionAsk, piQuestionAskRepeat, piQuestionCorrectAnswer, piUserAnswer, piLeadIn};
    case excIntvalComp: return {piQuestionAsk, piMultipleChoiceOption};
    case excRhythmImit:
    case excRhythmRead: return {piQuestionRecordAnswer, piQuestionCorrectAnswer, piUserAnswer};
    case excRhythmCorr: return {piQuestionAsk, piQuestionAskVariant, piQuestionCorrectAnswer};
    case excRhythmDict: return {piQuestionAsk, piQuestionAskRepeat, piQuestionCorrectAnswer, piUserAnswer};
    case excMelodyRead:
    case excMelodyImit: return {piQuestionRecordAnswer, piQuestionCorrectAnswer, piUserAnswer, piLeadIn};
  }
  return {};
}

// ---------------------------------------------------------------------------------------------
// Construction

tExcBase::tExcBase(const tExcDefine& aExerciseDefinition, tExerciseProperties aExerciseProperties)
    : fExerciseID(aExerciseDefinition.ExerciseID), fExerciseProperties(aExerciseProperties),
      fWantedToneInsertion(tToneInsertion::tiToggleOne)
{
  if (!cWithoutPercentEvaluation.Contains(fExerciseID)) {
    fExerciseProperties.Include(tExerciseProperty::epUsesPercentEvaluation);
    fExerciseOptions.Include(tExerciseOption::eoUsesPercentEvaluation);
  }
  fGUIState = std::make_unique<tExGuiState>();
  fControlSettings = std::make_unique<tExControlSettings>(fExerciseID);
  fExerciseStatistics = std::make_unique<tExerciseStatistics>(
      fExerciseID, fExerciseProperties.Contains(tExerciseProperty::epUsesPercentEvaluation));
  fSharedRes = std::make_unique<tExSharedRessourceHost>();
  // The generator factory is required. The evaluator and flow factories are optional, and a
  // missing one leaves its member empty.
  kvAssert(bool(aExerciseDefinition.QuestionGeneratorType), QStringLiteral("tExcBase.Create: no question generator"));
  fQuestionGenerator = aExerciseDefinition.QuestionGeneratorType();
  if (aExerciseDefinition.AnswerEvaluatorType)
    fAnswerEvaluator = aExerciseDefinition.AnswerEvaluatorType();
  // The flow receives pointers to this exercise's settings, GUI state and shared resources, so
  // these must be created before it.
  if (aExerciseDefinition.FlowType)
    fFlow = aExerciseDefinition.FlowType(this, fControlSettings.get(), fGUIState.get(), fSharedRes.get(),
                                         ExcAllowedPlayItems(fExerciseID));
  // The state already reads esNotSelected: nothing runs.
  SetExerciseState(tExerciseState::esNotSelected);
  fWantedManager = tManagerID::mIdNotSet;
  fWantedToneInsertion = tToneInsertion::tiToggleOne;
  fStaffClefSetting = tCleffSettingV6::csAutoGF;
  RequireSustainedRhythm = false;
  fStaffZoomIndex = tStaffZoomIndex::zixOneSingleLine;
  fNewExerciseMode = false;
}

void tExcBase::Init()
{
  // Repeated calls do nothing once the language listener is registered.
  if (fListening)
    return;
  fListening = true;
  const bool loaded = gProgStr.LanguageIsLoaded();
  gProgStr.AddNotifyMeOnLoad(
      this, [this](tSender) { InitControlButtonTexts(); }, QStringLiteral("tExcBase.Create"));
  // Without a loaded language the listener is not called now; the captions are set all the same.
  if (!loaded)
    InitControlButtonTexts();
}

tExcBase::~tExcBase()
{
  // The listener is removed only if Init registered it.
  if (fListening)
    gProgStr.RemoveNotify(this);
  // Attached shared timers must not call into a freed exercise.
  if (fSharedRes && fSharedRes->SharedRessource()) {
    // Only the callbacks are cleared, because the timers belong to the shared resources.
    fSharedRes->SharedRessource()->AutoRepeatQuestionTimer->SetOnTimer(nullptr);
    fSharedRes->SharedRessource()->AnswerTimeLimitTimer->SetOnTimer(nullptr);
  }
  // The manager answers with meManagerUnregister, which empties fManager.
  if (fManager) {
    // A local copy is used because unregistering clears fManager through the manager event.
    tMngrBase* manager = fManager;
    manager->UnregisterExercise(this);
    fManager = nullptr;
  }
  // Each field is emptied before its object is freed (the flow last: it points at the others).
  fVoiceList.reset();
  fQuestionGenerator.reset();
  fAnswerEvaluator.reset();
  fExerciseStatistics.reset();
  fFlow.reset();
  fSharedRes.reset();
  fControlSettings.reset();
  fGUIState.reset();
}

// ---------------------------------------------------------------------------------------------
// Wiring

void tExcBase::SetSharedRessources(tExerciseSharedRessources* aSharedRes)
{
  fSharedRes->SetSharedRessource(aSharedRes);
}

void tExcBase::SetInstrumentManager(tMngrBase* aValue)
{
  // Assigning the current manager again does nothing; nullptr only unregisters the old one.
  if (aValue == fManager)
    return;
  if (fManager)
    fManager->UnregisterExercise(this);
  fManager = aValue;
  if (fManager) {
    // The voice list must exist before registration, because the manager receives it.
    EnsureVoiceList();
    fManager->RegisterExercise(
        this,
        [this](QObject* aSender, tManagerEvent aEvent, tInstData aDataObject, int aDataInteger) {
          ManagerEvent(aSender, aEvent, aDataObject, aDataInteger);
        },
        fVoiceList.get());
    InstrumentManagerAssigned();
  }
}

void tExcBase::InstrumentManagerAssigned()
{
  if (fFlow)
    fFlow->SetInstrumentManager(fManager);
  // Tone insertion is applied only to managers that edit voices.
  if (auto* editManager = dynamic_cast<tMngrEditVoice*>(fManager))
    editManager->SetToneInsertion(fWantedToneInsertion);
}

void tExcBase::InitControlButtonTexts()
{
  // Captions of the four control buttons come from the language string table by index; the
  // listener in Init calls this again after each load.
  SetControlButtonCaption(0, gProgStr.Lines(205));
  SetControlButtonCaption(1, gProgStr.Lines(1010));
  SetControlButtonCaption(2, gProgStr.Lines(807));
  SetControlButtonCaption(3, gProgStr.Lines(265));
}

// ---------------------------------------------------------------------------------------------
// State machine

void tExcBase::SetExerciseState(tExerciseState aValue)
{
  using enum tExerciseState;
  // Transitions: leaving NotSelected for Paused prepares the exercise and any other move to Paused
  // pauses it; Active always activates, and NotSelected always unselects, even straight from
  // Active, which only adds a warning.
  const tExerciseState old = fExerciseState;
  if (aValue == old)
    return;
  // The entry action already sees the new state; a failure never rolls it back.
  fExerciseState = aValue;
  try {
    switch (aValue) {
      case esSelectedPaused:
        if (old == esNotSelected)
          DoPrepareExercise();
        else
          DoPauseExercise();
        break;
      case esSelectedActive: DoActivateExercise(); break;
      case esNotSelected:
        if (old == esSelectedActive)
          kvWarnInternal(QStringLiteral("tExcBase.SetExerciseState: you cannot go directly from Active to NonActive"));
        DoUnselectExercise();
        break;
    }
  } catch (const std::exception& e) {
    // The exception is shown and not rethrown, so the caller continues with the new state already
    // set.
    OSShowException(tOSMessageType::omtException,
                    OSFormat(QStringLiteral("tExcBase.SetExerciseState: ExerciseState:%s (%s)"),
                             {ExerciseStateName(aValue), ExerciseStateName(old)}),
                    e);
  }
}

// ---------------------------------------------------------------------------------------------
// Small virtual operations

bool tExcBase::GetHasLeadInBars()
{
  if (!fFlow)
    return false;
  // Lead-in bars exist when the flow has a count-in bar or a tonic lead-in; without a flow there
  // are none.
  return fFlow->GetHasCountInBar(false) || fFlow->HasTonicLeadIn;
}

void tExcBase::ConfigVoicelist()
{
  ConfigAVoicelist(fVoiceList.get());
}

void tExcBase::SetShowAnswer(bool /*aValue*/)
{
  kvWarnInternal(QStringLiteral("tExcBase.SetShowAnswer: SetShowAnswer not implemented in exercise"));
}

void tExcBase::SetShowAnswerVoice(bool /*aValue*/, tVoiceEdit* /*aVoice*/)
{
  kvWarnInternal(QStringLiteral("tExcBase.SetShowAnswerVoice: not implemented in exercise"));
}

void tExcBase::ReceiveTiming(uint32_t aTimeStamp, int aBarNum, int aBeatsInBar, int aCurrentBeat, int aPlayerTicks)
{
  if (fFlow)
    fFlow->HeartBeat(aTimeStamp, aBarNum, aBeatsInBar, aCurrentBeat, aPlayerTicks);
}

void tExcBase::MakeExample(tVoiceListQuestion* aVoicelist, int /*aSelectedIndex*/)
{
  if (!aVoicelist)
    return;
  // Clearing the voices and the staves leaves an empty example; a null list is ignored.
  aVoicelist->Clear();
  aVoicelist->SheetParams().Staves().Clear();
}

void tExcBase::SetMaxPlayQuestion(int aValue)
{
  fControlSettings->SetIntegerValue(tControlledSetting::lsMaxPlayQuestion, aValue);
  if (fFlow)
    fFlow->UpdatePlayQuestionLimitText();
}

// ---------------------------------------------------------------------------------------------
// Properties

bool tExcBase::GetExerciseProperty(tExerciseProperty aExerciseProperty) const
{
  // Properties with an ordinal of 32 or more always read false.
  if (Ord(aExerciseProperty) >= 32)
    return false;
  return fExerciseProperties.Contains(aExerciseProperty);
}

bool tExcBase::GetExerciseOption(tExerciseOption aExerciseOption) const
{
  // Options with an ordinal above 7 read false, and setting them below is ignored.
  if (Ord(aExerciseOption) > 7)
    return false;
  return fExerciseOptions.Contains(aExerciseOption);
}

void tExcBase::SetExerciseOption(tExerciseOption aExerciseOption, bool aValue)
{
  if (Ord(aExerciseOption) > 7)
    return;
  fExerciseOptions.Set(aExerciseOption, aValue);
}

int tExcBase::GetTempo(bool aOnlyDefinedTempo)
{
  // Without a generator that has a tempo, the user's metronome speed is used. Otherwise a positive
  // user override wins unless only the defined tempo is asked for; an override of 0 gives the
  // generator's tempo.
  if (!fQuestionGenerator || !fQuestionGenerator->HasTempo())
    return ExcLoginUser().Settings().D.MetronomeSpeed;
  if (fUserModifiedTempo <= 0 || aOnlyDefinedTempo)
    return fQuestionGenerator->GetTempo();
  return fUserModifiedTempo;
}

void tExcBase::SetTempo(int aTempTempo)
{
  // Without an exercise setup the control counts as tclNoTempo, so the call is refused with a
  // warning.
  const tExSetupTempoControl control =
      fExerciseSetup ? fExerciseSetup->TempoControl() : tExSetupTempoControl::tclNoTempo;
  if (control == tExSetupTempoControl::tclNoTempo) {
    kvWarnInternal(QStringLiteral("tExcBase.SetTempo: tclNoTempo"));
    return;
  }
  fUserModifiedTempo = aTempTempo;
  // A customized fixed-tempo exercise also writes the tempo into its score-library setup.
  if (IsCustomizedExercise() && control == tExSetupTempoControl::tclFixedTempo) {
    if (tScoreLibExSetup* scoreLib = fExerciseSetup->AsScoreLib())
      scoreLib->SetTempoFixed(aTempTempo);
  }
}

bool tExcBase::GetHasRhythm()
{
  // Before the first question the setup's rhythm type decides; afterwards the time signature of
  // the voice list decides.
  if (NoQuestionAskedYet()) {
    if (!fExerciseSetup)
      return false;
    const tExSetupRhythmType type = fExerciseSetup->GetHasRhythm();
    return type == tExSetupRhythmType::ertRhythmSomeTimes || type == tExSetupRhythmType::ertRhythmAlways;
  }
  return fVoiceList && fVoiceList->TimeSignature().HasRhythm();
}

tAudioProcessingType tExcBase::AudioProcessingType() const
{
  using enum tControlledSetting;
  // Audio is off only when the wave control is both disabled and unchecked; clap input takes
  // precedence over real-time pitch.
  if (!fControlSettings->GetEnabled(lsWave) && !fControlSettings->GetChecked(lsWave))
    return tAudioProcessingType::aptNone;
  if (GetExerciseProperty(tExerciseProperty::epUsesClapInput))
    return tAudioProcessingType::aptClaps;
  if (GetExerciseProperty(tExerciseProperty::epRealTimePitchInput))
    return tAudioProcessingType::aptPitchRealTime;
  return tAudioProcessingType::aptPitchSlow;
}

int32_t tExcBase::StaffZoom() const
{
  // The zoom is stored in the user's preferences under this exercise's zoom index.
  return ExcLoginUser().Preferences().GetStaffZoom(fStaffZoomIndex);
}

void tExcBase::SetStaffZoom(int32_t aValue)
{
  ExcLoginUser().Preferences().SetStaffZoom(fStaffZoomIndex, aValue);
}

int tExcBase::AnswerTimeLimit() const
{
  return fControlSettings->GetIntegerValue(tControlledSetting::lsAnswerTimeLimit);
}

void tExcBase::SetAnswerTimeLimit(int aValue)
{
  fControlSettings->SetIntegerValue(tControlledSetting::lsAnswerTimeLimit, aValue);
  UpdateTimeLimitText();
}

int tExcBase::MaxPlayQuestion() const
{
  return fControlSettings->GetIntegerValue(tControlledSetting::lsMaxPlayQuestion);
}

// ---------------------------------------------------------------------------------------------
// Small helpers

bool tExcBase::IsQuestionAnswered() const
{
  // An answer counts only once at least one question has been asked.
  return fAnswered && fExerciseStatistics->QuestionsAsked > 0;
}

bool tExcBase::NoQuestionAskedYet() const
{
  return fExerciseStatistics->QuestionsAsked == 0;
}

bool tExcBase::HasQuestionItems(int aMinCount)
{
  int count = 0;
  // In the new mode all question voices are counted; otherwise the items of the selected question
  // voice are counted. No list or no selected voice gives 0.
  if (fNewExerciseMode)
    count = int(GetQuestionVoices().size());
  else if (fVoiceList) {
    if (tVoiceStaff* voice = fVoiceList->QuestionVoiceSelected())
      count = voice->Count();
  }
  return count >= aMinCount;
}

void tExcBase::SetInfoText(const QString& aText)
{
  fGUIState->SetStringValue(tExcGuiProperty::egpInfoText, aText);
}

void tExcBase::SetInfoTextSub(const QString& aText)
{
  // Ignored while the exercise is not selected.
  if (fExerciseState == tExerciseState::esNotSelected)
    return;
  // Empty text is replaced by a single space.
  fGUIState->SetStringValue(tExcGuiProperty::egpInfoTextSub, aText.isEmpty() ? QStringLiteral(" ") : aText);
}

void tExcBase::SetControlButton(int aButtonIndex, const QString& aCaption, tCtrlBtnImageKind aImageIndex)
{
  // Out-of-range button indexes are ignored here and in SetControlButtonCaption.
  if (aButtonIndex < 0 || aButtonIndex >= cCtrlBtnCount)
    return;
  fGUIState->CtrlBtnSettings().ButtonSettings[size_t(aButtonIndex)].ImageIndex = aImageIndex;
  SetControlButtonCaption(aButtonIndex, aCaption);
}

void tExcBase::SetControlButtonCaption(int aButtonIndex, const QString& aCaption)
{
  if (aButtonIndex < 0 || aButtonIndex >= cCtrlBtnCount)
    return;
  fGUIState->CtrlBtnSettings().ButtonSettings[size_t(aButtonIndex)].Caption = aCaption;
  // The GUI is told which button changed by passing its index.
  fGUIState->SetIntegerValue(tExcGuiProperty::egpUpdateCtrlBtn, aButtonIndex);
}
