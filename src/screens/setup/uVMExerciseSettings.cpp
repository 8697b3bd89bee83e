// The exercise options view model: the tree's life, the key sets of the selected exercise and
// the available keys.
#include "screens/setup/uVMExerciseSettings.h"

#include "screens/setup/frExerciseSettings.h"

#include "engine/uExcBaseShared.h"
#include "exercises/uExcBase.h"
#include "exercises/uExcList.h"
#include "controls/uHelpHints.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "kernel/uKorKernel.h"
#include "sound/uProfiles.h"

using enum tGUIExerciseSetting;
using enum tControlledSetting;

namespace {

// Answers nullptr when there is no kernel or the kernel has no exercise list. Every key-set getter
// below goes through this, so each of them answers an empty set until an exercise is selected.
tExcBase* SelectedExercise()
{
  return KorKernel && KorKernel->Exercises() ? KorKernel->Exercises()->Selected() : nullptr;
}

// True when the exercise kind's constant forced-off set leaves out at least one of the settings.
bool AnyNotForcedOff(const tExcBase& aExercise, std::initializer_list<tControlledSetting> aSettings)
{
  // ForcedOff depends only on the exercise kind (looked up by ExerciseID), not on the user's
  // state. A single listed setting missing from it is enough for true. An empty list gives false.
  const tControlledSettings forcedOff = ExPermissionConstants(aExercise.ExerciseID()).ForcedOff;
  for (tControlledSetting setting : aSettings)
    if (!forcedOff.Contains(setting))
      return true;
  return false;
}

}  // namespace

// Each vector gives the visible order of its section, and tUIEsection builds one element per key
// through CreateType. The initialisers follow the members' declaration order, which differs from
// GetSection's index order.
tVMExerciseSettings::tVMExerciseSettings()
    : fQuestionFlow(std::make_unique<tUIEsection>(
          std::vector<tGUIExerciseSetting>{xseAutoNewQuestion, xseAutoBeginRecord, xseAutoReplayQuestion,
                                           xseMaxPlayQuestion, xseAnswerTimeLimit, xseAutoEvaluate})),
      fExerciseSettings(std::make_unique<tUIEsection>(std::vector<tGUIExerciseSetting>{
          xsePlayFirstTone, xseEvaluateLength, xseToneNaming, xseSilentInput, xseShowFirstTone, xseShowClaps,
          xseShowPitchCurve, xseAutoShowStaff, xseNoteArticulation})),
      fAnswerInput(std::make_unique<tUIEsection>(
          std::vector<tGUIExerciseSetting>{xseUpperScreenInstrument, xseLowerScreenInstrument, xseMidiIn})),
      fMetronomeSettings(std::make_unique<tUIEsection>(
          std::vector<tGUIExerciseSetting>{xseTempo, xseSpeed, xseMetronome, xsePlayCountIn, xsePlayQuestionWithMetro}))
{
  // Elements are created visible; nothing is available before an exercise is selected.
  ForEachElement([](tUIEMainExerciseSettingBase* aElement) { aElement->SetAvailableElements({}); });
  // The four assigned callbacks replace whatever the kernel held before. The destructor clears the
  // same five slots, so the view model must unbind itself before it is freed.
  if (KorKernel) {
    KorKernel->SetOnCtrlSettingsVisibleChanged([this](tSender aSender) { DoSetVisibleElements(aSender); });
    KorKernel->fOnCtrlSettingsEnabledCheckedChanged = [this](tExControlSettings* aSettings) {
      DoSetEnabledCheckedElements(aSettings);
    };
    KorKernel->fOnCtrlSettingBooleanAction = [this](tControlledSetting aSetting, bool aValue) {
      DoSetElementBooleanValue(aSetting, aValue);
    };
    KorKernel->fOnCtrlSettingIntegerAction = [this](tControlledSetting aSetting, int aValue) {
      DoSetElementIntegerValue(aSetting, aValue);
    };
    KorKernel->fOnCtrlSettingTempForceValue = [this](tControlledSetting aSetting, bool aForce, bool aValue) {
      DoTempForceValue(aSetting, aForce, aValue);
    };
  }
  // Registered with the same object and method pair that the destructor later removes. The string
  // only labels the registration.
  gProgStr.AddNotifyMeOnLoad(this, &tVMExerciseSettings::DoLanguageLoaded,
                             QStringLiteral("tVMExerciseSettings.Create"));
  fValuesChanged = false;
}

tVMExerciseSettings::~tVMExerciseSettings()
{
  gProgStr.RemoveNotify(this, &tVMExerciseSettings::DoLanguageLoaded);
  // The panel never outlives its view model.
  tExerciseSettingsFrame::FreeFrameOf(this);
  // No kernel event may reach a freed view model.
  if (KorKernel) {
    KorKernel->SetOnCtrlSettingsVisibleChanged(nullptr);
    KorKernel->fOnCtrlSettingsEnabledCheckedChanged = nullptr;
    KorKernel->fOnCtrlSettingBooleanAction = nullptr;
    KorKernel->fOnCtrlSettingIntegerAction = nullptr;
    KorKernel->fOnCtrlSettingTempForceValue = nullptr;
  }
}

// The index order is not the creation order: index 0 is the answer-input section. ForEachElement
// and GetElement visit sections in this index order, so it decides which element a lookup finds
// first.
tUIEsection* tVMExerciseSettings::GetSection(int aIndex) const
{
  switch (aIndex) {
    case 0: return fAnswerInput.get();
    case 1: return fQuestionFlow.get();
    case 2: return fExerciseSettings.get();
    case 3: return fMetronomeSettings.get();
    default: return nullptr;
  }
}

tUIEMainExerciseSettingBase* tVMExerciseSettings::GetElement(tGUIExerciseSetting aExerciseSetting) const
{
  // GetSection is non-null for every index below cSectionCount, so no check is made. The first
  // section holding the key wins.
  for (int s = 0; s < cSectionCount; ++s)
    if (tUIEMainExerciseSettingBase* element = GetSection(s)->GetElement(aExerciseSetting))
      return element;
  return nullptr;
}

void tVMExerciseSettings::CheckValuesChanged()
{
  // Saves at most once per batch of changes. The flag is cleared after saving, so a second call
  // does nothing until SetValuesChanged(true) is called again.
  if (!fValuesChanged)
    return;
  if (KorKernel)
    KorKernel->SaveLoginUser(true, true, false, QStringLiteral("tVMExerciseSettings.CheckValuesChanged"));
  fValuesChanged = false;
}

tGUIExerciseSettings tVMExerciseSettings::GetAvailableElements() const
{
  const tExcBase* exercise = SelectedExercise();
  if (!exercise)
    return {};
  // The union of two sources: the exercise's available controlled settings mapped to GUI keys, and
  // the keys implied by its properties.
  tGUIExerciseSettings result = FromControlledSettings(exercise->ControlSettings().AvailableSet()) +
                                FromExerciseProperties(exercise->ExerciseProperties());
  // The replay delay has no controlled setting of its own. It must still be in the set, because
  // SetSubVarVisible only shows a sub-variable whose key is available.
  if (result.Contains(xseAutoReplayQuestion))
    result.Include(xseAutoReplayDelay);
  return result;
}

tGUIExerciseSettings tVMExerciseSettings::GetEnabledElements() const
{
  const tExcBase* exercise = SelectedExercise();
  if (!exercise)
    return {};
  return FromControlledSettings(exercise->ControlSettings().EnabledSet()) +
         FromExerciseProperties(exercise->ExerciseProperties());
}

tGUIExerciseSettings tVMExerciseSettings::GetCheckedElements() const
{
  const tExcBase* exercise = SelectedExercise();
  if (!exercise)
    return {};
  // The two keys in this loop take their checked state from the user's XML preferences, not from
  // the exercise's controlled settings.
  tGUIExerciseSettings result = FromControlledSettings(exercise->ControlSettings().CheckedSet());
  for (tGUIExerciseSetting key : {xseAutoShowStaff, xseAutoBeginRecord})
    if (GetXMLuserGUIsettingChecked(key))
      result.Include(key);
  return result;
}

void tVMExerciseSettings::DoSetVisibleElements(tSender /*aSender*/)
{
  const tExcBase* exercise = SelectedExercise();
  // Without an exercise the set is empty, so every element hides.
  tGUIExerciseSettings available = exercise ? GetAvailableElements() : tGUIExerciseSettings{};
  // Elements are rebuilt only when the raw set differs from the stored one. The title update below
  // runs either way.
  if (available != fAvailableElements) {
    // An instrument choice row stays available only while at least one of its options is not
    // forced off for the exercise kind. If every listed lower option is in ForcedOff,
    // xseLowerScreenInstrument drops out.
    available.Set(xseUpperScreenInstrument,
                  exercise && AnyNotForcedOff(*exercise, {lsPiano, lsGuitar, lsStaff, lsSolfege, lsInstToneNames,
                                                          lsInstToneLadder}));
    available.Set(xseLowerScreenInstrument, exercise && AnyNotForcedOff(*exercise, {lsMultipleChoice, lsPiano, lsGuitar,
                                                                                    lsSolfege, lsClap, lsWave}));
    fAvailableElements = available;
    // The upper instrument element gets a set of its own: the options in the exercise's
    // VisibleUpper, plus its own key so the row itself stays visible. Every other element receives
    // the shared set.
    ForEachElement([&](tUIEMainExerciseSettingBase* aElement) {
      if (exercise && aElement->ExerciseSetting() == xseUpperScreenInstrument &&
          fAvailableElements.Contains(xseUpperScreenInstrument)) {
        tGUIExerciseSettings upper;
        for (int e = 0; e < tEnumInfo<tVisibleElement>::Count; ++e) {
          const auto element = static_cast<tVisibleElement>(e);
          if (exercise->ControlSettings().VisibleUpper().Contains(element))
            upper.Include(FromVisibleElement(element));
        }
        upper.Include(xseUpperScreenInstrument);
        aElement->SetAvailableElements(upper);
      } else {
        aElement->SetAvailableElements(fAvailableElements);
      }
    });
  }
  // The auto-new-question title depends on whether the exercise supports continuous questions. It
  // is refreshed on each event, even when the key set is unchanged.
  if (exercise)
    if (tUIEMainExerciseSettingBase* element = GetElement(xseAutoNewQuestion))
      element->SetTitle(exercise->ExerciseProperties().Contains(tExerciseProperty::epCanContinousQuestions)
                            ? gProgStr.Lines(376)
                            : gProgStr.LineWithoutAmp(375));
}

void tVMExerciseSettings::DoLanguageLoaded(tSender /*aSender*/)
{
  fAnswerInput->SetTitle(gProgStr.LineWithoutAmp(245));
  fQuestionFlow->SetTitle(gProgStr.LineWithoutAmp(566));
  fExerciseSettings->SetTitle(gProgStr.LineWithoutAmp(29));
  // LoadText on a choice element also refills its options (tUIESubRadio::LoadText calls
  // FillRadioItems). So a language load rebuilds every choice list with new titles and tags.
  ForEachElement([](tUIEMainExerciseSettingBase* aElement) { aElement->LoadText(); });
}

void tVMExerciseSettings::PrepareToShow()
{
  // Without a sound profile or its strings, the guitar options keep their loaded text.
  if (!gProfiles || !gProfiles->Strings())
    return;
  const QString caption = gProfiles->Strings()->Caption();
  for (tGUIExerciseSetting key : {xseUpperScreenInstrument, xseLowerScreenInstrument}) {
    auto* element = dynamic_cast<tUIEexerciseSettingSubVar*>(GetElement(key));
    tUIESubRadio* radio = element ? element->GetSubRadio() : nullptr;
    if (!radio)
      continue;
    // The guitar option is found by the enum value packed into its tag, not by position. The index
    // is -1 when the list has no guitar option, for example before texts were loaded.
    const int index = radio->GetIndexOfEnumValue(static_cast<int>(xseGuitar));
    if (index >= 0)
      radio->GetItem(index)->SetTitle(caption);
  }
}

void tVMExerciseSettings::ClearGUIorders()
{
  ForEachElement([](tUIEMainExerciseSettingBase* aElement) { aElement->ViewObjectGUIOrder = -1; });
}

void tVMExerciseSettings::ClearViewCallbacks()
{
  // NotifyView, SetVisible and tUIEexerciseSettingBool::SetChecked all test their callback before
  // calling. Nulling the callbacks therefore stops every call into a view that is gone.
  ForEachElement([](tUIEMainExerciseSettingBase* aElement) {
    aElement->OnViewElementChanged = nullptr;
    if (auto* boolean = dynamic_cast<tUIEexerciseSettingBool*>(aElement))
      boolean->OnCheckedChanged = nullptr;
  });
}

int tVMExerciseSettings::HelpTopicID(tGUIExerciseSetting aExerciseSetting)
{
  // The id stays -1 for the two XML-preference keys, the speed and xseNone.
  int id = -1;
  switch (aExerciseSetting) {
    case xseUpperScreenInstrument: id = 6510; break;
    case xseLowerScreenInstrument: id = 6512; break;
    case xseAutoShowStaff:
    case xseAutoBeginRecord:
    case xseSpeed:
    case xseNone: break;
    default:
      // The two instrument keys were handled above. The other non-control keys have no controlled
      // setting and get no help. lsNotSet also means no help.
      if (!cNonControlSettingGUIelements.Contains(aExerciseSetting)) {
        const tControlledSetting setting = ToControlledSetting(aExerciseSetting);
        if (setting != lsNotSet)
          id = tExPermissions::ControlToHelpHint(setting, false);
      }
      break;
  }
  // A topic whose line is empty in the loaded language counts as none, so no marker leads to an
  // empty hint.
  if (id > 0 && gProgStr.Lines(id).isEmpty())
    return -1;
  return id > 0 ? id : -1;
}

void tVMExerciseSettings::CheckAddHelpTopic(QWidget* aListItem, tGUIExerciseSetting aExerciseSetting)
{
  const int id = HelpTopicID(aExerciseSetting);
  if (id <= 0 || !aListItem)
    return;
  // Consecutive rows with help alternate between offset -0.4 with indent 0 and offset -0.25 with
  // indent 1; three such rows give -0.4, -0.25, -0.4. The flag flips only when a hint is added, so
  // rows without help do not break the pattern.
  tHelpTopics::Add(aListItem, id, fIndentHelpHint ? -0.25 : -0.4, 0.0, fIndentHelpHint ? 1 : 0);
  fIndentHelpHint = !fIndentHelpHint;
}
