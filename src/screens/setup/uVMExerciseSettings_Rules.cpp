// The exercise options view model: the user's changes, where they are stored, and the rules that
// tie options together.
#include "screens/setup/uVMExerciseSettings.h"

#include "engine/uExcBaseShared.h"
#include "exercises/uExcBase.h"
#include "exercises/uExcList.h"
#include "foundation/uOSDialogs.h"
#include "kernel/uKorKernel.h"
#include "sound/uAudioInput.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"
#include "users/uUserPreferences.h"
#include "users/uUserSettings.h"

using enum tGUIExerciseSetting;
using enum tControlledSetting;

namespace {

// Returns null when there is no kernel or no exercise list, so every caller must check the result
// before using it.
tExcBase* SelectedExercise()
{
  return KorKernel && KorKernel->Exercises() ? KorKernel->Exercises()->Selected() : nullptr;
}

// When nothing is selected this gives excNone, so per-exercise stores still receive a key rather
// than failing.
tExerciseID SelectedID()
{
  const tExcBase* exercise = SelectedExercise();
  return exercise ? exercise->ExerciseID() : tExerciseID::excNone;
}

// Null when there is no local user list or no logged-in user; all writes through it are skipped in
// that case.
tUserPreferences* Preferences()
{
  tLoginUser* user = gLocalUsers ? gLocalUsers->LoginUser() : nullptr;
  return user ? &user->Preferences() : nullptr;
}

bool MicrophoneRecording()
{
  return gAudioInput && gAudioInput->IsRecording();
}

QString Name(tGUIExerciseSetting aKey)
{
  return GUIExerciseSettingName(aKey);
}

}  // namespace

// Sends one checkbox change to a single store, chosen by its key's set. XML-backed keys go to the
// user's XML GUI settings. Non-control keys only log a warning and stop. Every other key becomes a
// controlled setting for the selected exercise. The later steps run in a fixed order: the optional
// rule pass, the copy into the exercise's own control settings, then the element update.
void tVMExerciseSettings::SetCheckedElement(tUIEMainExerciseSettingBase* aElement, bool aChecked, bool aDoRuleCheck)
{
  if (!aElement)
    return;
  const tGUIExerciseSetting key = aElement->ExerciseSetting();
  tControlledSetting setting = lsNotSet;
  if (cNewXMLsettingGUIelements.Contains(key)) {
    SetXMLuserGUIsettingChecked(key, aChecked);
  } else if (cNonControlSettingGUIelements.Contains(key)) {
    kvWarnInternal(QStringLiteral("tVMExerciseSettings.SetCheckedElement: in cNonControlSettingGUIelements "
                                  "ExerciseSetting:") +
                   Name(key));
    return;
  } else {
    setting = ToControlledSetting(key);
    // kept is false both when gUserSettings is missing and when it refuses the write. Either way
    // the value falls back to the logged-in user's preferences.
    const bool kept = gUserSettings && gUserSettings->SetControlledSettingBool(setting, SelectedID(), aChecked);
    if (!kept)
      if (tUserPreferences* preferences = Preferences())
        preferences->SetControlledSettingBool(setting, SelectedID(), aChecked);
  }
  // The element is not updated until the end of this method, so the rules get the current checked
  // set patched with the new value. Rules that call back here pass aDoRuleCheck false, which stops
  // the calls from nesting without end.
  if (aDoRuleCheck) {
    tGUIExerciseSettings checked = GetCheckedElements();
    checked.Set(key, aChecked);
    ApplyCheckedRules(checked, GetEnabledElements(), false, key);
  }
  // The exercise's live control settings are only touched once a controlled setting has been
  // resolved above.
  if (!cNonControlSettingGUIelements.Contains(key)) {
    if (setting == lsNotSet)
      kvWarnInternal(QStringLiteral("tVMExerciseSettings.SetCheckedElement: lCtrlSetting not set ExerciseSetting:") +
                     Name(key));
    else if (tExcBase* exercise = SelectedExercise())
      exercise->ControlSettings().SetChecked(setting, aChecked);
  }
  // The element is updated last and the model is flagged dirty, so the UI reflects the state after
  // the rules have run.
  ApplyBooleanSetting(aElement, aChecked, true);
  fValuesChanged = true;
}

// The tag packs the chosen value, the master key and the sub key. For the two instrument radios,
// value is the ordinal of a GUI key naming the picked instrument. Other radios store value as an
// integer setting.
void tVMExerciseSettings::DoRadioClicked(int32_t aTagValue)
{
  int value = 0;
  tGUIExerciseSetting master = xseNone, sub = xseNone;
  tUIESubRadio::ExtractTagValue(aTagValue, value, master, sub);
  tExcBase* exercise = SelectedExercise();
  if (master == xseUpperScreenInstrument || master == xseLowerScreenInstrument) {
    tUserPreferences* preferences = Preferences();
    tGUIelementOrder* order =
        preferences && exercise ? preferences->GetTabletGUIorder(exercise->ExerciseID()) : nullptr;
    // Both the exercise and its tablet GUI order are needed, because the order object is what
    // enforces the pairing of upper and lower instruments.
    if (!order || !exercise)
      return;
    tExControlSettings& settings = exercise->ControlSettings();
    const auto pickedElement = ToVisibleElement(static_cast<tGUIExerciseSetting>(value));
    if (master == xseUpperScreenInstrument) {
      const tVisibleElement lowerBefore = order->LowerInstrument();
      order->SetUpperInstrument(pickedElement);
      // Setting one instrument can make the order object change the other one. Comparing against
      // the value before the change detects this, and the other radio is then moved to match so
      // the screen does not show a stale choice.
      if (order->LowerInstrument() != lowerBefore) {
        if (settings.LowerInstLocked())
          kvWarnInternal(QStringLiteral("tVMExerciseSettings.DoRadioClicked: Changing upper instrument caused forced "
                                        "lower instrument to be changed"));
        if (auto* lower = dynamic_cast<tUIEexerciseSettingSubVar*>(GetElement(xseLowerScreenInstrument)))
          if (tUIESubRadio* radio = lower->GetSubRadio())
            radio->SetSelectedByEnumValue(static_cast<int>(FromVisibleElement(order->LowerInstrument())));
      }
    } else {
      const tVisibleElement upperBefore = order->UpperInstrument();
      order->SetLowerInstrument(pickedElement);
      if (order->UpperInstrument() != upperBefore) {
        if (settings.UpperInstLocked())
          kvWarnInternal(QStringLiteral("tVMExerciseSettings.DoRadioClicked: Changing lower instrument caused forced "
                                        "upper instrument to be changed"));
        if (auto* upper = dynamic_cast<tUIEexerciseSettingSubVar*>(GetElement(xseUpperScreenInstrument)))
          if (tUIESubRadio* radio = upper->GetSubRadio())
            radio->SetSelectedByEnumValue(static_cast<int>(FromVisibleElement(order->UpperInstrument())));
      }
    }
    // A locked instrument in the exercise's control settings is never overwritten, even if the
    // order object moved it.
    if (!settings.UpperInstLocked())
      settings.SetUpperInstrument(order->UpperInstrument());
    if (!settings.LowerInstLocked())
      settings.SetLowerInstrument(order->LowerInstrument());
    // Only a lower-instrument change has side effects. Microphone counts as ticking the wave radio
    // and runs the rules as if the wave radio had changed, which can untick MIDI input or length
    // evaluation. Otherwise, if it is enabled, show-first-tone is unticked for multiple choice and
    // ticked for guitar, piano or solfege, without a further rule pass.
    if (master == xseLowerScreenInstrument) {
      tGUIExerciseSettings checked = GetCheckedElements();
      const tGUIExerciseSettings enabled = GetEnabledElements();
      const tVisibleElement lower = settings.LowerInstrument();
      if (lower == tVisibleElement::ewMicrophone) {
        checked.Include(xseWaveRadio);
        ApplyCheckedRules(checked, enabled, false, xseWaveRadio);
      } else if (enabled.Contains(xseShowFirstTone)) {
        tUIEMainExerciseSettingBase* showFirst = GetElement(xseShowFirstTone);
        if (lower == tVisibleElement::ewMultipleChoice && checked.Contains(xseShowFirstTone))
          SetCheckedElement(showFirst, false, false);
        else if ((lower == tVisibleElement::ewGuitar || lower == tVisibleElement::ewPiano ||
                  lower == tVisibleElement::ewSolfege) &&
                 !checked.Contains(xseShowFirstTone))
          SetCheckedElement(showFirst, true, false);
      }
    }
  } else if (cNewXMLsettingGUIelements.Contains(master)) {
    SetXMLuserGUIsettingInteger(master, value);
  } else if (cNonControlSettingGUIelements.Contains(master)) {
    kvWarnInternal(QStringLiteral("tVMExerciseSettings.DoRadioClicked: in cNonControlSettingGUIelements "
                                  "ExerciseSetting:") +
                   Name(master));
  } else if (gUserSettings) {
    gUserSettings->SetControlledSettingInt(ToControlledSetting(master), SelectedID(), value);
  }
  // Only these four sub keys are also copied into the selected exercise's live control settings.
  if ((sub == xseAutoEvaluate || sub == xseAutoNewQuestionThreshold || sub == xseCountInBars || sub == xseCountInPos) &&
      exercise)
    exercise->ControlSettings().SetIntegerValue(ToControlledSetting(sub), value);
  ApplyIntegerSetting(master, sub, value, true);
  fValuesChanged = true;
}

// The master key is tried first for XML storage, then the sub key. Otherwise the value is stored
// per exercise under the sub key's controlled setting. Unlike SetCheckedElement, there is no
// fallback to preferences when gUserSettings is missing.
void tVMExerciseSettings::DoIntegerClicked(tGUIExerciseSetting aMasterExerciseSetting,
                                           tGUIExerciseSetting aSubExerciseSetting, int aNewValue)
{
  if (cNewXMLsettingGUIelements.Contains(aMasterExerciseSetting))
    SetXMLuserGUIsettingInteger(aMasterExerciseSetting, aNewValue);
  else if (cNewXMLsettingGUIelements.Contains(aSubExerciseSetting))
    SetXMLuserGUIsettingInteger(aSubExerciseSetting, aNewValue);
  else if (cNonControlSettingGUIelements.Contains(aSubExerciseSetting))
    kvWarnInternal(QStringLiteral("tVMExerciseSettings.DoIntegerClicked: in cNonControlSettingGUIelements "
                                  "ExerciseSetting:") +
                   Name(aSubExerciseSetting));
  else if (gUserSettings)
    gUserSettings->SetControlledSettingInt(ToControlledSetting(aSubExerciseSetting), SelectedID(), aNewValue);
  const tGUIExerciseSetting sub = aSubExerciseSetting;
  if (sub == xseAutoEvaluate || sub == xseAutoNewQuestionThreshold || sub == xseCountInBars || sub == xseCountInPos)
    if (tExcBase* exercise = SelectedExercise())
      exercise->ControlSettings().SetIntegerValue(ToControlledSetting(sub), aNewValue);
  ApplyIntegerSetting(aMasterExerciseSetting, aSubExerciseSetting, aNewValue, true);
  fValuesChanged = true;
}

// aChecked is edited in place, so later rules and the caller see any keys that were excluded.
// aChangedSetting decides which side of a conflict wins. Example: the user ticks MIDI input while
// the wave radio is on, so MIDI input wins and the microphone is replaced. Had the wave radio been
// the change, MIDI input would be unticked and disabled in the kernel instead.
void tVMExerciseSettings::ApplyCheckedRules(tGUIExerciseSettings& aChecked, tGUIExerciseSettings /*aEnabled*/,
                                            bool aInitialize, tGUIExerciseSetting aChangedSetting)
{
  tExcBase* exercise = SelectedExercise();
  // A microphone as the lower instrument counts as the wave radio being checked, even if its
  // element is not.
  if (exercise && exercise->ControlSettings().LowerInstrument() == tVisibleElement::ewMicrophone)
    aChecked.Include(xseWaveRadio);
  // 1. MIDI input against the microphone.
  if (aChecked.Contains(xseMidiIn) && aChecked.Contains(xseWaveRadio)) {
    if (aInitialize || aChangedSetting == xseMidiIn) {
      TurnOffWaveRadio();
      if (MicrophoneRecording() && KorKernel)
        KorKernel->SetWaveRecording(false, true);
    } else {
      SetCheckedElement(GetElement(xseMidiIn), false, false);
      aChecked.Exclude(xseMidiIn);
      if (KorKernel)
        KorKernel->SetMidiInEnabled(false);
    }
  }
  // 2. MIDI input switched off with a locked lower instrument: its only possible choice.
  if (!aInitialize && aChangedSetting == xseMidiIn && !aChecked.Contains(xseMidiIn)) {
    auto* lower = dynamic_cast<tUIEexerciseSettingSubVar*>(GetElement(xseLowerScreenInstrument));
    tUIESubRadio* radio = lower ? lower->GetSubRadio() : nullptr;
    if (lower && radio && !lower->Enabled()) {
      const int only = radio->GetOnlyAvailableOption();
      if (only >= 0 && only != radio->SelectedItemindex()) {
        if (radio->SelectedItemindex() != radio->GetIndexOfEnumValue(static_cast<int>(xsePiano)))
          kvWarnInternal(QStringLiteral("tVMExerciseSettings.ApplyCheckedRules: Lower instrument is not Piano"));
        DoRadioClicked(radio->GetItem(only)->TagValue());
      }
    }
  }
  // 3. Note-length evaluation against microphone claps.
  if (aChecked.Contains(xseEvaluateLength) && exercise &&
      exercise->ExerciseProperties().Contains(tExerciseProperty::epUsesClapInput)) {
    if (aInitialize || aChangedSetting == xseEvaluateLength) {
      if (aChecked.Contains(xseWaveRadio)) {
        TurnOffWaveRadio();
        if (MicrophoneRecording() && KorKernel)
          KorKernel->SetWaveRecording(false, false);
      }
    } else if (aChangedSetting == xseWaveRadio) {
      SetCheckedElement(GetElement(xseEvaluateLength), false, false);
      aChecked.Exclude(xseEvaluateLength);
    }
  }
}

// Replaces the microphone by selecting piano, or else clap, from the available elements. It uses a
// simulated radio click so that all of DoRadioClicked's storage and pairing logic runs. If neither
// is available, or the radio has no entry for it, only a warning is logged.
void tVMExerciseSettings::TurnOffWaveRadio()
{
  auto* lower = dynamic_cast<tUIEexerciseSettingSubVar*>(GetElement(xseLowerScreenInstrument));
  kvAssert(lower != nullptr, "tVMExerciseSettings.TurnOffWaveRadio: xseLowerScreenInstrument not assigned");
  if (!lower)
    return;
  tGUIExerciseSetting replacement = xseNone;
  if (fAvailableElements.Contains(xsePiano))
    replacement = xsePiano;
  else if (fAvailableElements.Contains(xseClap))
    replacement = xseClap;
  if (replacement == xseNone) {
    kvWarnInternal(QStringLiteral("tVMExerciseSettings.TurnOffWaveRadio: no replacement instrument found"));
    return;
  }
  tUIESubRadio* radio = lower->GetSubRadio();
  const int index = radio ? radio->GetIndexOfEnumValue(static_cast<int>(replacement)) : -1;
  if (index < 0) {
    kvWarnInternal(QStringLiteral("tVMExerciseSettings.TurnOffWaveRadio: replacement instrument not found:") +
                   Name(replacement));
    return;
  }
  DoRadioClicked(radio->GetItem(index)->TagValue());
}

// Applies only to exercises that can auto-begin recording. The auto-begin-record element is
// enabled exactly when auto new question is unchecked. When auto new question is checked,
// auto-begin-record is forced on through ApplyBooleanSetting alone, so no stored setting or rule
// pass is involved.
void tVMExerciseSettings::HandleAutoBeginRecordDependency(tUIEMainExerciseSettingBase* aElementAutoNewQuestion,
                                                          bool aCheckedAutoNewQuestion)
{
  const tExcBase* exercise = SelectedExercise();
  if (!exercise || !exercise->ExerciseProperties().Contains(tExerciseProperty::epCanAutoBeginRecord))
    return;
  tUIEMainExerciseSettingBase* element = GetElement(xseAutoBeginRecord);
  if (!element)
    return;
  if (element->Enabled() != !aCheckedAutoNewQuestion)
    element->SetEnabled(!aCheckedAutoNewQuestion);
  if (!aCheckedAutoNewQuestion)
    return;
  auto* boolean = dynamic_cast<tUIEexerciseSettingBool*>(element);
  if (!boolean)
    kvWarnInternal(QStringLiteral("tVMExerciseSettings.HandleAutoBeginRecordDependency: AutoBeginRecord unexpected "
                                  "type ExerciseSetting:") +
                   Name(aElementAutoNewQuestion ? aElementAutoNewQuestion->ExerciseSetting() : xseNone));
  else if (!boolean->Checked())
    ApplyBooleanSetting(boolean, true, true);
}

// The membership warning does not stop execution; the switch still decides. Auto show staff is
// read from gUserSettings, while its setter also writes the user preference.
bool tVMExerciseSettings::GetXMLuserGUIsettingChecked(tGUIExerciseSetting aExerciseSetting) const
{
  if (!cNewXMLsettingGUIelements.Contains(aExerciseSetting))
    kvWarnInternal(QStringLiteral("tVMExerciseSettings.GetXMLuserGUIsettingChecked: not in "
                                  "cNewXMLsettingGUIelements, ExerciseSetting:") +
                   Name(aExerciseSetting));
  switch (aExerciseSetting) {
    case xseAutoShowStaff: return gUserSettings && gUserSettings->D.AutoShowRhythm;
    case xseAutoBeginRecord: {
      const tUserPreferences* preferences = Preferences();
      return preferences && preferences->GetOption(tUserSettingBoolean::usbAutoBeginRecord);
    }
    default:
      kvWarnInternal(QStringLiteral("tVMExerciseSettings.GetXMLuserGUIsettingChecked: unsupported value of "
                                    "ExerciseSetting:") +
                     Name(aExerciseSetting));
      return false;
  }
}

// Auto show staff is written to both the preference and gUserSettings so the two stay in step.
// Auto begin record lives only in preferences.
void tVMExerciseSettings::SetXMLuserGUIsettingChecked(tGUIExerciseSetting aExerciseSetting, bool aValue)
{
  if (!cNewXMLsettingGUIelements.Contains(aExerciseSetting))
    kvWarnInternal(QStringLiteral("tVMExerciseSettings.SetXMLuserGUIsettingChecked: not in "
                                  "cNewXMLsettingGUIelements, ExerciseSetting:") +
                   Name(aExerciseSetting));
  tUserPreferences* preferences = Preferences();
  switch (aExerciseSetting) {
    case xseAutoShowStaff:
      if (preferences)
        preferences->SetOption(tUserSettingBoolean::usbAutoShowStaff, aValue);
      if (gUserSettings)
        gUserSettings->D.AutoShowRhythm = aValue;
      break;
    case xseAutoBeginRecord:
      if (preferences)
        preferences->SetOption(tUserSettingBoolean::usbAutoBeginRecord, aValue);
      break;
    default:
      kvWarnInternal(QStringLiteral("tVMExerciseSettings.SetXMLuserGUIsettingChecked: unsupported value of "
                                    "ExerciseSetting:") +
                     Name(aExerciseSetting));
      break;
  }
}

// Auto evaluate is stored per selected exercise. The auto-new-question threshold is a single
// user-wide option.
void tVMExerciseSettings::SetXMLuserGUIsettingInteger(tGUIExerciseSetting aExerciseSetting, int aValue)
{
  if (!cNewXMLsettingGUIelements.Contains(aExerciseSetting))
    kvWarnInternal(QStringLiteral("tVMExerciseSettings.SetXMLuserGUIsettingInteger: not in "
                                  "cNewXMLsettingGUIelements, ExerciseSetting:") +
                   Name(aExerciseSetting));
  tUserPreferences* preferences = Preferences();
  switch (aExerciseSetting) {
    case xseAutoEvaluate:
      if (preferences)
        preferences->SetAutoEvaluate(SelectedID(), static_cast<tAutoAnswerFileV6>(aValue));
      break;
    case xseAutoNewQuestionThreshold:
      if (preferences)
        preferences->SetOptionInt(tUserSettingInteger::usiAutoNewQuestionThreshold, aValue);
      break;
    default:
      kvWarnInternal(QStringLiteral("tVMExerciseSettings.SetXMLuserGUIsettingInteger: unsupported value of "
                                    "ExerciseSetting:") +
                     Name(aExerciseSetting));
      break;
  }
}
