#pragma once
// The view model of the exercise options panel: owns the element tree, keeps it in step with the
// kernel's selected exercise and records that the user changed something. The class-level
// vocabulary of the option keys (UI texts, controlled settings, answer-instrument elements, tempo
// names) lives here too.

#include "foundation/uBasicDef.h"
#include "foundation/uXmlPreferences.h"
#include "screens/setup/uVMExerciseSettingsTree.h"
#include "setup/uExSetup_Permissions.h"
#include "users/uEnumString.h"

class QWidget;
class tExControlSettings;

class tVMExerciseSettings
{
public:
  // Creates the four sections (every element hidden), binds the kernel's available-keys event and
  // listens for language loads.
  tVMExerciseSettings();
  // Unregisters the language listener and clears the kernel event it bound.
  ~tVMExerciseSettings();
  tVMExerciseSettings(const tVMExerciseSettings&) = delete;
  tVMExerciseSettings& operator=(const tVMExerciseSettings&) = delete;

  tUIEsection* AnswerInput() const { return fAnswerInput.get(); }
  tUIEsection* QuestionFlow() const { return fQuestionFlow.get(); }
  tUIEsection* ExerciseSettings() const { return fExerciseSettings.get(); }
  tUIEsection* MetronomeSettings() const { return fMetronomeSettings.get(); }
  // 0 AnswerInput, 1 QuestionFlow, 2 ExerciseSettings, 3 MetronomeSettings; nil otherwise.
  tUIEsection* GetSection(int aIndex) const;
  static constexpr int cSectionCount = 4;
  // The element of the key, searching the sections in order; nil when none has it.
  tUIEMainExerciseSettingBase* GetElement(tGUIExerciseSetting aExerciseSetting) const;

  bool ValuesChanged() const { return fValuesChanged; }
  void SetValuesChanged(bool aValue) { fValuesChanged = aValue; }
  // Saves and uploads the login user once when the user changed something.
  void CheckValuesChanged();

  // Key sets of the selected exercise (empty without one).
  tGUIExerciseSettings GetAvailableElements() const;
  tGUIExerciseSettings GetEnabledElements() const;
  tGUIExerciseSettings GetCheckedElements() const;
  tGUIExerciseSettings AvailableElements() const { return fAvailableElements; }

  // Kernel event: the selected exercise or its available settings changed.
  void DoSetVisibleElements(tSender aSender);
  // Kernel event: the selected exercise updated its GUI from its setup.
  void DoSetEnabledCheckedElements(tExControlSettings* aExControlSettings);
  // Kernel event: a switch was changed elsewhere.
  void DoSetElementBooleanValue(tControlledSetting aExerciseSetting, bool aValue);
  // Kernel event: an integer setting (the tempo) changed elsewhere.
  void DoSetElementIntegerValue(tControlledSetting aExerciseSetting, int aValue);
  // Kernel event: a switch is forced for a while (aForceIt) or given back to its stored state.
  void DoTempForceValue(tControlledSetting aExerciseSetting, bool aForceIt, bool aValue);
  void DoLanguageLoaded(tSender aSender);

  void ApplyBooleanSetting(tUIEMainExerciseSettingBase* aElement, bool aNewValue, bool aUpdateGUI);
  void ApplyIntegerSetting(tGUIExerciseSetting aMasterExerciseSetting, tGUIExerciseSetting aSubExerciseSetting,
                           int aEnumValue, bool aUpdateGUI);
  void UpdateIntegerValues(tExPermissions* aExPermissions);

  // ---- Changes by the user and the rules that tie options together ----
  // A switch changes; aDoRuleCheck runs the exclusion rules first.
  void SetCheckedElement(tUIEMainExerciseSettingBase* aElement, bool aChecked, bool aDoRuleCheck);
  // An option of a choice is picked (its packed tag value).
  void DoRadioClicked(int32_t aTagValue);
  // A stepper's value changed.
  void DoIntegerClicked(tGUIExerciseSetting aMasterExerciseSetting, tGUIExerciseSetting aSubExerciseSetting,
                        int aNewValue);
  // MIDI input against the microphone, note-length evaluation against microphone claps, a locked
  // lower instrument after MIDI input is switched off. aChecked loses what a rule switches off.
  void ApplyCheckedRules(tGUIExerciseSettings& aChecked, tGUIExerciseSettings aEnabled, bool aInitialize,
                         tGUIExerciseSetting aChangedSetting);
  // The piano (else the clap pad) replaces the microphone as lower instrument, as a user's pick.
  void TurnOffWaveRadio();
  void HandleAutoBeginRecordDependency(tUIEMainExerciseSettingBase* aElementAutoNewQuestion,
                                       bool aCheckedAutoNewQuestion);
  bool GetXMLuserGUIsettingChecked(tGUIExerciseSetting aExerciseSetting) const;
  void SetXMLuserGUIsettingChecked(tGUIExerciseSetting aExerciseSetting, bool aValue);
  void SetXMLuserGUIsettingInteger(tGUIExerciseSetting aExerciseSetting, int aValue);
  // The guitar options take the caption of the user's string-instrument sound profile.
  void PrepareToShow();
  void ClearGUIorders();
  void ClearViewCallbacks();
  // Attaches the key's help topic to the panel's row; consecutive rows with help alternate their
  // marker between two positions.
  void CheckAddHelpTopic(QWidget* aListItem, tGUIExerciseSetting aExerciseSetting);
  // The key's help line; -1 for none (also when its line is empty).
  static int HelpTopicID(tGUIExerciseSetting aExerciseSetting);

  // The UI text of a key; empty for xseNone, xseGuitar, xseNoteArticulationSustained and
  // xseShowEvalEachQuestion.
  static QString GetText(tGUIExerciseSetting aExSetting);
  // lsNotSet (reported) for a key without a controlled setting.
  static tControlledSetting ToControlledSetting(tGUIExerciseSetting aExerciseSetting);
  // lsTempo gives xseSpeed for a chord-type selected exercise, else xseTempo.
  static tGUIExerciseSetting FromControlledSetting(tControlledSetting aControlledSetting);
  static tGUIExerciseSettings FromControlledSettings(tControlledSettings aControlledSettings);
  static tGUIExerciseSettings FromExerciseProperties(tExerciseProperties aProperties);
  static tVisibleElement ToVisibleElement(tGUIExerciseSetting aExerciseSetting);
  static tGUIExerciseSetting FromVisibleElement(tVisibleElement aVisibleElement);
  static tGUIExerciseSettings FromVisibleElements(const std::vector<tVisibleElement>& aVisibleElements);
  static int EnumToTempo(tTempoEnum aTempoEnum);
  static tTempoEnum TempoToEnum(int aTempo);

private:
  template <class F>
  void ForEachElement(F aAction) const
  {
    for (int s = 0; s < cSectionCount; ++s) {
      const tUIEsection* section = GetSection(s);
      for (int i = 0; i < section->Count(); ++i)
        if (tUIEMainExerciseSettingBase* element = section->GetItem(i))
          aAction(element);
    }
  }

  std::unique_ptr<tUIEsection> fQuestionFlow;
  std::unique_ptr<tUIEsection> fExerciseSettings;
  std::unique_ptr<tUIEsection> fAnswerInput;
  std::unique_ptr<tUIEsection> fMetronomeSettings;
  tGUIExerciseSettings fAvailableElements;
  bool fIndentHelpHint = false;
  bool fValuesChanged = false;
};
