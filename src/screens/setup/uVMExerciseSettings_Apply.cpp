// The exercise options view model: enabled, checked and values from the selected exercise, and
// applying values to the exercise, the player, the tone naming and the exercise timers.
#include "screens/setup/uVMExerciseSettings.h"

#include "engine/uExcBaseShared.h"
#include "exercises/uExcBase.h"
#include "exercises/uExcList.h"
#include "foundation/uOSDialogs.h"
#include "input/uMngr.h"
#include "kernel/uKorKernel.h"
#include "setup/uExSetup.h"
#include "sound/uMidiPlayer.h"
#include "sound/uProfiles.h"
#include "theory/uKey.h"
#include "users/uUserSettings.h"

#include <exception>

using enum tGUIExerciseSetting;
using enum tControlledSetting;

namespace {

// Returns null when the kernel or its exercise list is missing, so every caller below checks the
// result before use.
tExcBase* SelectedExercise()
{
  return KorKernel && KorKernel->Exercises() ? KorKernel->Exercises()->Selected() : nullptr;
}

// Same null rule as SelectedExercise; the timers reached through it are used only when this
// returns non-null.
tExerciseSharedRessources* SharedRes()
{
  return KorKernel && KorKernel->Exercises() ? KorKernel->Exercises()->ExSharedRes() : nullptr;
}

// Does nothing when there is no exercise screen, so callers may request a redraw at any time.
void UpdateWorkarea()
{
  if (iExerciseScreen* screen = ExerciseScreen())
    screen->UpdateWorkareaGUI();
}

// Converts seconds to timer milliseconds plus one: 5 gives 5001, and 0 gives 1, so the interval is
// never zero.
int DelayInterval(int aSeconds)
{
  return aSeconds * 1000 + 1;
}

}  // namespace

// Refreshes the whole tree from the exercise's control settings. It works out the checked and
// enabled sets, then updates every element, then the instrument rows, redraws the workarea once,
// and finally loads the integer values. Any exception is shown in a dialog instead of being raised
// further.
void tVMExerciseSettings::DoSetEnabledCheckedElements(tExControlSettings* aExControlSettings)
{
  if (!aExControlSettings) {
    kvWarnInternal(QStringLiteral("tVMExerciseSettings.DoSetEnabledCheckedElements: aExControlSettings not assigned"));
    return;
  }
  tExcBase* exercise = SelectedExercise();
  // A mismatch with the selected exercise's own settings only logs a warning; the refresh still
  // runs with the given settings.
  if (!exercise || &exercise->ControlSettings() != aExControlSettings)
    kvWarnInternal(
        QStringLiteral("tVMExerciseSettings.DoSetEnabledCheckedElements: aExControlSettings<>ExControlSettings"));
  try {
    tGUIExerciseSettings checked = GetCheckedElements();
    const tGUIExerciseSettings enabled = GetEnabledElements();
    // The checked set is not const and goes through ApplyCheckedRules before the loop, so the
    // elements receive the set as that call leaves it.
    ApplyCheckedRules(checked, enabled, true, xseMidiIn);
    ForEachElement([&](tUIEMainExerciseSettingBase* aElement) {
      aElement->SetEnabledElements(enabled);
      auto* subVar = dynamic_cast<tUIEexerciseSettingSubVar*>(aElement);
      // Only elements that carry a switch receive a checked value: a plain boolean element, or a
      // sub-variable element that has a sub-boolean. Passing false skips the answer-input redraw
      // shortcut and sends false on to ControlSettingChanged.
      if (dynamic_cast<tUIEexerciseSettingBool*>(aElement) || (subVar && subVar->GetSubBoolean()))
        ApplyBooleanSetting(aElement, checked.Contains(aElement->ExerciseSetting()), false);
    });
    // A locked instrument makes its row disabled. The values themselves are still loaded below.
    if (tUIEMainExerciseSettingBase* upper = GetElement(xseUpperScreenInstrument))
      upper->SetEnabled(!aExControlSettings->UpperInstLocked());
    if (tUIEMainExerciseSettingBase* lower = GetElement(xseLowerScreenInstrument))
      lower->SetEnabled(!aExControlSettings->LowerInstLocked());
    // Both instruments are applied with aUpdateGUI false, so neither redraws on its own; the
    // single UpdateWorkarea call that follows covers both.
    ApplyIntegerSetting(xseUpperScreenInstrument, xseUpperScreenInstrument,
                        static_cast<int>(FromVisibleElement(aExControlSettings->UpperInstrument())), false);
    ApplyIntegerSetting(xseLowerScreenInstrument, xseLowerScreenInstrument,
                        static_cast<int>(FromVisibleElement(aExControlSettings->LowerInstrument())), false);
    UpdateWorkarea();
    // The control settings are passed here as the tExPermissions that UpdateIntegerValues reads.
    UpdateIntegerValues(aExControlSettings);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tVMExerciseSettings.DoSetEnabledCheckedElements"), e);
  }
}

// Pushes every integer and radio value from the permissions into the tree through
// ApplyIntegerSetting, with aUpdateGUI true, so each call also runs that method's side effects.
void tVMExerciseSettings::UpdateIntegerValues(tExPermissions* aExPermissions)
{
  if (!aExPermissions) {
    kvWarnInternal(QStringLiteral("tVMExerciseSettings.UpdateIntegerValues: aExPermissions not assigned"));
    return;
  }
  const tExPermissions& p = *aExPermissions;
  int articulation = static_cast<int>(p.NoteArticulation);
  // A sustained articulation is shown as legato when the sustained option is not among the
  // available elements.
  if (articulation == static_cast<int>(tNoteArticulationFileV6::naSustained) &&
      !fAvailableElements.Contains(xseNoteArticulationSustained))
    articulation = static_cast<int>(tNoteArticulationFileV6::naLegato);
  ApplyIntegerSetting(xseAutoEvaluate, xseAutoEvaluate, static_cast<int>(p.AutoEvaluateType()), true);
  ApplyIntegerSetting(xseToneNaming, xseToneNaming, static_cast<int>(p.ToneNaming), true);
  ApplyIntegerSetting(xseMaxPlayQuestion, xseMaxPlayQuestion, p.MaxPlayQuestion(), true);
  ApplyIntegerSetting(xseAnswerTimeLimit, xseAnswerTimeLimit, p.AnswerTimeLimit(), true);
  // The delay goes to the xseAutoReplayDelay sub-variable of the xseAutoReplayQuestion row.
  // ApplyIntegerSetting switches on the master key, so this call also sets the replay timer
  // interval.
  ApplyIntegerSetting(xseAutoReplayQuestion, xseAutoReplayDelay, p.AutoReplayQuestionDelay(), true);
  ApplyIntegerSetting(xseAutoNewQuestion, xseAutoNewQuestion, static_cast<int>(p.AutoNewQuestionType()), true);
  ApplyIntegerSetting(xseAutoNewQuestion, xseAutoNewQuestionDelay, p.AutoNewQuestionDelay(), true);
  // The threshold, count-in bars and count-in position calls take the early return in
  // ApplyIntegerSetting, which only notifies the master's controlled setting.
  ApplyIntegerSetting(xseAutoNewQuestion, xseAutoNewQuestionThreshold, p.GetIntegerValue(lsAutoNewQuestionThreshold),
                      true);
  ApplyIntegerSetting(xseNoteArticulation, xseNoteArticulation, articulation, true);
  ApplyIntegerSetting(xseMetronome, xseMetronome, static_cast<int>(p.MetronomeClickType), true);
  ApplyIntegerSetting(xsePlayCountIn, xseCountInBars, p.CountInBars(), true);
  ApplyIntegerSetting(xsePlayCountIn, xseCountInPos, static_cast<int>(p.CountInPosition()), true);
  // With a setup whose tempo control is not tclNoTempo, the exact tempo goes to the xseTempo row.
  // Otherwise, including when there is no setup, the tempo is mapped to a speed step for the
  // xseSpeed row.
  if (tExcBase* exercise = SelectedExercise()) {
    const int tempo = exercise->GetTempo(false);
    const bool hasTempo =
        exercise->ExerciseSetup() && exercise->ExerciseSetup()->TempoControl() != tExSetupTempoControl::tclNoTempo;
    if (hasTempo)
      ApplyIntegerSetting(xseTempo, xseTempo, tempo, true);
    else
      ApplyIntegerSetting(xseSpeed, xseSpeed, static_cast<int>(TempoToEnum(tempo)), true);
  }
}

// Stores the value in the element first, even when no exercise is selected, and only then runs the
// side effects for the key.
void tVMExerciseSettings::ApplyBooleanSetting(tUIEMainExerciseSettingBase* aElement, bool aNewValue, bool aUpdateGUI)
{
  if (!aElement)
    return;
  if (auto* boolean = dynamic_cast<tUIEexerciseSettingBool*>(aElement))
    boolean->SetChecked(aNewValue);
  else if (auto* subVar = dynamic_cast<tUIEexerciseSettingSubVar*>(aElement))
    if (tUIESubBoolean* sub = subVar->GetSubBoolean())
      sub->SetChecked(aNewValue);
  tExcBase* exercise = SelectedExercise();
  if (!exercise)
    return;
  const tGUIExerciseSetting key = aElement->ExerciseSetting();
  // When the GUI is to be updated and the element belongs to the answer-input section, a workarea
  // redraw replaces all the key-specific side effects below.
  if (aUpdateGUI && fAnswerInput->GetElement(key) == aElement) {
    UpdateWorkarea();
    return;
  }
  switch (key) {
    // These six keys are forwarded to the exercise as their controlled setting.
    case xseSilentInput:
    case xseShowFirstTone:
    case xseShowClaps:
    case xseShowPitchCurve:
    case xsePlayFirstTone:
    case xsePlayCountIn: exercise->ControlSettingChanged(ToControlledSetting(key), aUpdateGUI); break;
    // Evaluating note length touches up to four places. It updates the profile's sustain-claps
    // value, reloads the clap sound for percussive exercises that use a wave clap instrument,
    // updates the clap manager when the exercise wants it, and updates the exercise only when the
    // key is available.
    case xseEvaluateLength:
      if (gProfiles)
        gProfiles->SetSustainClaps(aNewValue);
      if (exercise->ExerciseProperties().Contains(tExerciseProperty::epPercussiveExercise) && gUserSettings &&
          gUserSettings->D.UserClapInstr == tUserClapInstr::ciWave && KorKernel)
        KorKernel->LoadClapSoundToMemory();
      if (exercise->WantedManager() == tManagerID::mIdClap)
        if (iExerciseScreen* screen = ExerciseScreen())
          if (tMngrClap* clap = screen->MngrClap())
            clap->SetEvaluateNoteLength(aNewValue);
      if (fAvailableElements.Contains(xseEvaluateLength))
        exercise->SetEvaluateNoteLength(aNewValue);
      break;
    case xseAutoReplayQuestion:
      // The replay timer is switched on or off only while the exercise is in the selected-active
      // state.
      if (exercise->ExerciseState() == tExerciseState::esSelectedActive)
        if (tExerciseSharedRessources* res = SharedRes())
          res->AutoRepeatQuestionTimer->SetEnabled(aNewValue);
      break;
    default: break;
  }
}

// First updates the tree: a radio is selected by enum value, and an integer takes the value
// directly. Then it runs the side effects chosen by the master key. When the element or
// sub-variable is absent, the tree update is skipped but the side effects still run.
void tVMExerciseSettings::ApplyIntegerSetting(tGUIExerciseSetting aMasterExerciseSetting,
                                              tGUIExerciseSetting aSubExerciseSetting, int aEnumValue, bool aUpdateGUI)
{
  if (auto* element = dynamic_cast<tUIEexerciseSettingSubVar*>(GetElement(aMasterExerciseSetting))) {
    if (tUIESubVariable* sub = element->GetSubVar(aSubExerciseSetting)) {
      if (auto* radio = dynamic_cast<tUIESubRadio*>(sub))
        radio->SetSelectedByEnumValue(aEnumValue);
      else if (auto* integer = dynamic_cast<tUIESubInteger*>(sub))
        integer->SetValue(aEnumValue);
    }
  }
  tExcBase* exercise = SelectedExercise();
  // These four sub-keys only notify the exercise through their master's controlled setting and
  // return before the switch.
  if (aSubExerciseSetting == xseAutoEvaluate || aSubExerciseSetting == xseAutoNewQuestionThreshold ||
      aSubExerciseSetting == xseCountInBars || aSubExerciseSetting == xseCountInPos) {
    if (exercise)
      exercise->ControlSettingChanged(ToControlledSetting(aMasterExerciseSetting), aUpdateGUI);
    return;
  }
  tExerciseSharedRessources* res = SharedRes();
  switch (aMasterExerciseSetting) {
    case xseTempo:
      if (KorKernel)
        KorKernel->ChangeTempo(aEnumValue, 2);
      break;
    // The speed step is converted back to a tempo before it is sent to the kernel.
    case xseSpeed:
      if (KorKernel)
        KorKernel->ChangeTempo(EnumToTempo(static_cast<tTempoEnum>(aEnumValue)), 2);
      break;
    case xseUpperScreenInstrument:
      if (aUpdateGUI)
        UpdateWorkarea();
      break;
    case xseLowerScreenInstrument:
      // The wave setting is notified again only when the user changed the microphone input.
      if (exercise && exercise->ControlSettings().UserChangedMicInput)
        exercise->ControlSettingChanged(lsWave, aUpdateGUI);
      if (aUpdateGUI)
        UpdateWorkarea();
      break;
    case xseMaxPlayQuestion:
      if (exercise) {
        exercise->SetMaxPlayQuestion(aEnumValue);
        exercise->ControlSettingChanged(lsMaxPlayQuestion, aUpdateGUI);
      }
      break;
    case xseAnswerTimeLimit:
      if (exercise) {
        // The limit is kept in the timer's Tag as well as being passed to the exercise.
        if (res)
          res->AnswerTimeLimitTimer->Tag = aEnumValue;
        exercise->SetAnswerTimeLimit(aEnumValue);
      }
      break;
    case xseMetronome:
      if (gMidiPlayer)
        gMidiPlayer->SetMetronomeClickType(static_cast<tMetronomeClickTypeFileV6>(aEnumValue));
      break;
    case xseNoteArticulation:
      // An articulation value of 0 is not forwarded to the exercise.
      if (exercise && aEnumValue != 0)
        exercise->SetNoteArticulation(static_cast<tNoteArticulationFileV6>(aEnumValue));
      break;
    case xseToneNaming:
      // Setting the naming that is already current does nothing, so the exercise is notified only
      // on a real change.
      if (aEnumValue != static_cast<int>(gTonesNaming().CurrentToneNaming())) {
        gTonesNaming().SetCurrentToneNaming(static_cast<tToneNamingFileV6>(aEnumValue));
        if (exercise)
          exercise->ControlSettingChanged(lsToneNaming, aUpdateGUI);
      }
      break;
    case xseAutoNewQuestion:
      if (!exercise)
        break;
      // The main value is stored, and the auto-begin-record dependency is told whether it is above
      // zero. A value of 0 also stops the timer. A delay of 3 is stored and gives a timer interval
      // of 3001.
      if (aSubExerciseSetting == xseAutoNewQuestion) {
        exercise->ControlSettings().SetIntegerValue(lsAutoNewQuestion, aEnumValue);
        HandleAutoBeginRecordDependency(GetElement(xseAutoNewQuestion), aEnumValue > 0);
        if (aEnumValue == 0 && res)
          res->AutoNewQuestionTimer->SetEnabled(false);
        exercise->ControlSettingChanged(lsAutoNewQuestion, aUpdateGUI);
      } else if (aSubExerciseSetting == xseAutoNewQuestionDelay) {
        exercise->ControlSettings().SetAutoNewQuestionDelay(aEnumValue);
        if (res)
          res->AutoNewQuestionTimer->SetInterval(DelayInterval(aEnumValue));
      }
      break;
    // Reached for the replay delay sub-key, whose master is xseAutoReplayQuestion; it only sets
    // the timer interval.
    case xseAutoReplayQuestion:
      if (res)
        res->AutoRepeatQuestionTimer->SetInterval(DelayInterval(aEnumValue));
      break;
    default: break;
  }
}

// A key without an element but equal to xseWaveRadio calls TurnOffWaveRadio whatever aValue is.
void tVMExerciseSettings::DoSetElementBooleanValue(tControlledSetting aExerciseSetting, bool aValue)
{
  const tGUIExerciseSetting key = FromControlledSetting(aExerciseSetting);
  if (tUIEMainExerciseSettingBase* element = GetElement(key))
    SetCheckedElement(element, aValue, true);
  else if (key == xseWaveRadio)
    TurnOffWaveRadio();
}

// Changes only the tree, with no side effects. It acts only when the sub-variable has the same key
// as its row and is an integer, so radios are ignored.
void tVMExerciseSettings::DoSetElementIntegerValue(tControlledSetting aExerciseSetting, int aValue)
{
  const tGUIExerciseSetting key = FromControlledSetting(aExerciseSetting);
  if (auto* element = dynamic_cast<tUIEexerciseSettingSubVar*>(GetElement(key)))
    if (auto* integer = dynamic_cast<tUIESubInteger*>(element->GetSubVar(key)))
      integer->SetValue(aValue);
}

// Forcing stores a temporary true or false, applies it without a GUI update and disables the row
// so it cannot be changed. Releasing clears the temporary value, recomputes the enabled state and
// restores the checked value. A key outside the boolean set only logs a warning and continues.
void tVMExerciseSettings::DoTempForceValue(tControlledSetting aExerciseSetting, bool aForceIt, bool aValue)
{
  const tGUIExerciseSetting key = FromControlledSetting(aExerciseSetting);
  if (!cBooleanExerciseSettings.Contains(key))
    kvWarnInternal(QStringLiteral("tVMExerciseSettings.DoTempForceValue: not in cBooleanExerciseSettings "
                                  "ExerciseSetting:") +
                   GUIExerciseSettingName(key));
  tUIEMainExerciseSettingBase* element = GetElement(key);
  if (!element)
    return;
  tExcBase* exercise = SelectedExercise();
  if (aForceIt) {
    if (exercise)
      exercise->ControlSettings().SetTempChecked(aExerciseSetting,
                                                 aValue ? tTriStateBoolean::tsbTrue : tTriStateBoolean::tsbFalse);
    ApplyBooleanSetting(element, aValue, false);
    element->SetEnabled(false);
  } else {
    if (exercise)
      exercise->ControlSettings().SetTempChecked(aExerciseSetting, tTriStateBoolean::tsbNotSet);
    element->SetEnabledElements(GetEnabledElements());
    ApplyBooleanSetting(element, GetCheckedElements().Contains(key), false);
  }
}
