// The exercise options element tree.
#include "screens/setup/uVMExerciseSettingsTree.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "screens/setup/uVMExerciseSettings.h"
#include "setup/uExSetup_Permissions.h"
#include "users/uEnumString.h"

using enum tGUIExerciseSetting;

namespace {

// Indexed by the numeric value of tGUIExerciseSetting, so the order must follow the enum. The
// static_assert below checks only the count, not the order.
const char* const cKeyNames[] = {"None",
                                 "MultipleChoice",
                                 "Piano",
                                 "Guitar",
                                 "Staff",
                                 "MidiIn",
                                 "Solfege",
                                 "InstToneNames",
                                 "InstToneLadder",
                                 "Clap",
                                 "WaveRadio",
                                 "SilentInput",
                                 "ShowFirstTone",
                                 "AutoShowStaff",
                                 "EvaluateLength",
                                 "AutoBeginRecord",
                                 "ShowClaps",
                                 "ShowPitchCurve",
                                 "PlayFirstTone",
                                 "PlayQuestionWithMetro",
                                 "Tempo",
                                 "Speed",
                                 "UpperScreenInstrument",
                                 "LowerScreenInstrument",
                                 "MaxPlayQuestion",
                                 "AnswerTimeLimit",
                                 "Metronome",
                                 "NoteArticulation",
                                 "NoteArticulationSustained",
                                 "AutoEvaluate",
                                 "ToneNaming",
                                 "AutoNewQuestion",
                                 "AutoNewQuestionThreshold",
                                 "AutoNewQuestionDelay",
                                 "AutoReplayQuestion",
                                 "AutoReplayDelay",
                                 "PlayCountIn",
                                 "CountInBars",
                                 "CountInPos",
                                 "ShowEvalEachQuestion"};
static_assert(std::size(cKeyNames) == tEnumInfo<tGUIExerciseSetting>::Count);

// The permissions object answers the integer bounds and the choices; they do not depend on the
// exercise.
const tExPermissions& Bounds()
{
  // A function-local static, built once on first use and shared by every later caller.
  static const tExPermissions permissions(tExerciseID::excIntvalId);
  return permissions;
}

// These arrays give the visible order of the instrument options. Each option's tag carries its key
// value, so lookups such as GetIndexOfEnumValue work by key, not by position in these arrays.
constexpr tGUIExerciseSetting cUpperOptions[] = {xseStaff, xseInstToneNames, xseInstToneLadder,
                                                 xsePiano, xseGuitar,        xseSolfege};
constexpr tGUIExerciseSetting cLowerOptions[] = {xseMultipleChoice, xsePiano,     xseGuitar,
                                                 xseSolfege,        xseWaveRadio, xseClap};

bool IsInstrumentChoice(tGUIExerciseSetting aKey)
{
  return aKey == xseUpperScreenInstrument || aKey == xseLowerScreenInstrument;
}

}  // namespace

QString GUIExerciseSettingName(tGUIExerciseSetting aSetting)
{
  const auto index = static_cast<size_t>(aSetting);
  // Values beyond the table give "?", so warning texts built from a bad key never read past the
  // array.
  return index < std::size(cKeyNames) ? QString::fromLatin1(cKeyNames[index]) : QStringLiteral("?");
}

// Keys in this set become plain switch elements. CreateType tests the set before its switch, so a
// key listed here never reaches a case below.
const tGUIExerciseSettings cBooleanExerciseSettings = {xseMultipleChoice,
                                                       xsePiano,
                                                       xseGuitar,
                                                       xseStaff,
                                                       xseMidiIn,
                                                       xseSolfege,
                                                       xseInstToneNames,
                                                       xseInstToneLadder,
                                                       xseSilentInput,
                                                       xseShowFirstTone,
                                                       xseAutoShowStaff,
                                                       xseEvaluateLength,
                                                       xseAutoBeginRecord,
                                                       xseShowClaps,
                                                       xseShowPitchCurve,
                                                       xsePlayFirstTone,
                                                       xsePlayQuestionWithMetro};
const tGUIExerciseSettings cNewXMLsettingGUIelements = {xseAutoShowStaff, xseAutoBeginRecord, xseAutoEvaluate,
                                                        xseAutoNewQuestionThreshold};
// HelpTopicID consults this set so that these keys are never passed to ToControlledSetting there.
const tGUIExerciseSettings cNonControlSettingGUIelements = {xseAutoShowStaff, xseAutoBeginRecord,
                                                            xseUpperScreenInstrument, xseLowerScreenInstrument};

// ---- tUIEExerciseSettingBase ----

void tUIEExerciseSettingBase::LoadText()
{
  QString text = tVMExerciseSettings::GetText(fExerciseSetting);
  // An empty text means GetText does not support the key. The raw enum name becomes the title so
  // the row is not blank, and an internal warning is logged.
  if (text.isEmpty()) {
    text = GUIExerciseSettingName(fExerciseSetting);
    kvWarnInternal(QStringLiteral("tUIEExerciseSettingBase.LoadText: unsupported value of ExerciseSetting:") + text);
  } else {
    text = tProgStr::RemoveAmp(text);
  }
  SetTitle(text);
}

// ---- sub-variables ----

void tUIESubBoolean::SetChecked(bool aValue)
{
  // Changed runs only on a real change. This keeps no-op writes from re-running the master's rules
  // and view notifications through DoSubVarChanged. SetValue and SetSelectedItemindex follow the
  // same pattern.
  if (fChecked == aValue)
    return;
  fChecked = aValue;
  Changed();
}

void tUIESubInteger::SetValue(int32_t aValue)
{
  if (fValue == aValue)
    return;
  fValue = aValue;
  Changed();
}

QString tUIESubInteger::Title() const
{
  // Only a title containing %d is formatted with the current value; any other title is returned as
  // it stands.
  if (fTitle.contains(QStringLiteral("%d")))
    return OSFormat(fTitle, {fValue});
  return fTitle;
}

void tUIESubInteger::LoadText()
{
  tUIESubVariable::LoadText();
  // The threshold row shows its text with both placeholders stripped, as a label. The number
  // itself is shown through the short format "%d %%".
  if (ExerciseSetting() == xseAutoNewQuestionThreshold) {
    QString text = tVMExerciseSettings::GetText(ExerciseSetting());
    text.remove(QStringLiteral("%%"));
    text.remove(QStringLiteral("%d"));
    SetTitle(text);
    fShortFormatStr = QStringLiteral("%d %%");
  } else if (ExerciseSetting() == xseAutoNewQuestionDelay || ExerciseSetting() == xseAutoReplayDelay) {
    // Both delay steppers share one short format, UI string 4528.
    fShortFormatStr = gProgStr.Lines(4528);
  }
}

void tUIESubRadio::SetSelectedItemindex(int aValue)
{
  if (fSelectedItemindex == aValue)
    return;
  fSelectedItemindex = aValue;
  Changed();
}

int32_t tUIESubRadio::SelectedTagValue() const
{
  // Answers -1 for no selection and for an index past the options. EnumValueOfTag maps that -1
  // back to -1.
  if (fSelectedItemindex < 0 || fSelectedItemindex >= Count())
    return -1;
  return GetItem(fSelectedItemindex)->TagValue();
}

void tUIESubRadio::SetSize(int aOptionCount)
{
  // A negative count acts as 0. Options are removed from the end, so the earlier ones keep their
  // titles and tags; added options are default items.
  aOptionCount = std::max(aOptionCount, 0);
  while (Count() > aOptionCount)
    fOptions.pop_back();
  while (Count() < aOptionCount)
    fOptions.push_back(std::make_unique<tUIEbase>());
}

void tUIESubRadio::FillRadioItems()
{
  // Each entry pairs an option title with the enum value that goes into its tag.
  std::vector<std::pair<QString, int>> options;
  switch (ExerciseSetting()) {
    case xseSpeed:
      for (int i = 0; i < tEnumInfo<tTempoEnum>::Count; ++i)
        options.emplace_back(tEnumString::TempoEnum(static_cast<tTempoEnum>(i)), i);
      break;
    case xseUpperScreenInstrument:
      for (tGUIExerciseSetting key : cUpperOptions)
        options.emplace_back(tVMExerciseSettings::GetText(key), static_cast<int>(key));
      break;
    case xseLowerScreenInstrument:
      for (tGUIExerciseSetting key : cLowerOptions)
        options.emplace_back(tVMExerciseSettings::GetText(key), static_cast<int>(key));
      break;
    case xseMaxPlayQuestion:
    case xseAnswerTimeLimit:
    case xseMetronome:
    case xseAutoEvaluate:
    case xseToneNaming:
    // These choices come from the permissions object. Both the option texts and the ids packed
    // into the tags are whatever it lists for the controlled setting.
    case xseCountInPos: {
      const tControlledSetting setting = tVMExerciseSettings::ToControlledSetting(ExerciseSetting());
      const int count = Bounds().EnumerationCount(setting);
      for (int i = 0; i < count; ++i) {
        QString text;
        int32_t id = 0;
        Bounds().EnumerationElement(setting, i, text, id);
        options.emplace_back(text, id);
      }
      break;
    }
    case xseNoteArticulation:
      options = {{gProgStr.Lines(5204), 1}, {gProgStr.Lines(5205), 2}, {gProgStr.Lines(5206), 3}};
      break;
    case xseAutoNewQuestion:
      options = {{gProgStr.Lines(388), 0}, {gProgStr.Lines(5192), 1}, {gProgStr.Lines(5193), 2}};
      break;
    default:
      kvWarnInternal(QStringLiteral("tUIESubRadio.FillRadioItems: unsupported value of ExerciseSetting:") +
                     GUIExerciseSettingName(ExerciseSetting()));
      break;
  }
  // An unsupported key leaves the list empty. SetSize is then skipped, so the existing options
  // stay as they were.
  if (!options.empty())
    SetSize(static_cast<int>(options.size()));
  for (size_t i = 0; i < options.size(); ++i) {
    tUIEbase* option = fOptions[i].get();
    option->SetTitle(options[i].first);
    // Each tag packs the enum value with the master and sub keys. A click handler such as
    // DoRadioClicked can then recover all three from the tag alone.
    option->SetTagValue(CompressTagValue(options[i].second, MasterExerciseSetting(), ExerciseSetting()));
  }
}

int tUIESubRadio::GetIndexOfEnumValue(int aEnumValue) const
{
  for (int i = 0; i < Count(); ++i)
    if (EnumValueOfTag(GetItem(i)->TagValue()) == aEnumValue)
      return i;
  return -1;
}

// An enum value with no matching option leaves the selection as it is.
void tUIESubRadio::SetSelectedByEnumValue(int aEnumValue)
{
  const int index = GetIndexOfEnumValue(aEnumValue);
  if (index >= 0)
    SetSelectedItemindex(index);
}

int tUIESubRadio::GetOnlyAvailableOption() const
{
  // Returns the index of the one option that is both enabled and visible, and -1 when none or
  // several qualify. With option 0 hidden, option 1 enabled and visible, and option 2 disabled,
  // the answer is 1.
  int found = -1;
  for (int i = 0; i < Count(); ++i) {
    if (GetItem(i)->Enabled() && GetItem(i)->Visible()) {
      if (found >= 0)
        return -1;
      found = i;
    }
  }
  return found;
}

void tUIESubRadio::LoadText()
{
  tUIESubVariable::LoadText();
  FillRadioItems();
}

int32_t tUIESubRadio::CompressTagValue(int aEnumValue, tGUIExerciseSetting aMasterExerciseSetting,
                                       tGUIExerciseSetting aSubExerciseSetting)
{
  // The enum value takes bits 0 to 9, the master key bits 10 onward and the sub key bits 20
  // onward. The enum value must stay below 1024 to keep to its field. Enum 3, master 2 and sub 5
  // give (5<<20)|(2<<10)|3 = 5244931.
  return static_cast<int32_t>((static_cast<uint32_t>(aSubExerciseSetting) << 20) |
                              (static_cast<uint32_t>(aMasterExerciseSetting) << 10) |
                              static_cast<uint32_t>(aEnumValue));
}

void tUIESubRadio::ExtractTagValue(int32_t aTagValue, int& aEnumValue, tGUIExerciseSetting& aMasterExerciseSetting,
                                   tGUIExerciseSetting& aSubExerciseSetting)
{
  const auto tag = static_cast<uint32_t>(aTagValue);
  // Reads the fields back with the same shifts, masking 10 bits for the value and 8 bits for each
  // key. From 5244931 it recovers value 3, master 2 and sub 5.
  aEnumValue = static_cast<int>(tag & 0x3FF);
  aMasterExerciseSetting = static_cast<tGUIExerciseSetting>((tag >> 10) & 0xFF);
  aSubExerciseSetting = static_cast<tGUIExerciseSetting>((tag >> 20) & 0xFF);
}

int tUIESubRadio::EnumValueOfTag(int32_t aTagValue)
{
  // A negative tag, such as SelectedTagValue's -1 for no selection, gives -1 rather than a masked
  // value.
  if (aTagValue < 0)
    return -1;
  return static_cast<int>(static_cast<uint32_t>(aTagValue) & 0x3FF);
}

// ---- main elements ----

void tUIEMainExerciseSettingBase::NotifyView(tSettingChangeTypes aChanges)
{
  // The view hears of a change only when both a callback and a bound view object exist.
  if (OnViewElementChanged && ViewElementObject)
    OnViewElementChanged(this, ViewElementObject, aChanges);
}

void tUIEMainExerciseSettingBase::SetEnabled(bool aValue)
{
  tUIEbase::SetEnabled(aValue);
  NotifyView({tSettingChangeType::sctEnabled});
}

void tUIEMainExerciseSettingBase::SetVisible(bool aValue)
{
  tUIEbase::SetVisible(aValue);
  // Unlike the other notifications, a change to visible is reported even without a view object.
  // The view is thus told about a newly shown element it has no object for yet.
  if (OnViewElementChanged && (ViewElementObject || aValue))
    OnViewElementChanged(this, ViewElementObject, {tSettingChangeType::sctVisible});
}

void tUIEMainExerciseSettingBase::SetTitle(const QString& aValue)
{
  tUIEbase::SetTitle(aValue);
  NotifyView({tSettingChangeType::sctText});
}

void tUIEMainExerciseSettingBase::SetAvailableElements(tGUIExerciseSettings aAvailableExerciseSettings)
{
  SetVisible(aAvailableExerciseSettings.Contains(ExerciseSetting()));
}

void tUIEMainExerciseSettingBase::SetEnabledElements(tGUIExerciseSettings aEnabledExerciseSettings)
{
  SetEnabled(aEnabledExerciseSettings.Contains(ExerciseSetting()));
}

tUIEexerciseSettingSubVar::tUIEexerciseSettingSubVar(
    tGUIExerciseSetting aExerciseSetting, std::vector<std::unique_ptr<tUIESubVariable>> aSubVariableVisibleOrder)
    : tUIEMainExerciseSettingBase(aExerciseSetting), fSubVariables(std::move(aSubVariableVisibleOrder))
{
  // For each sub-variable: its kind is recorded, its master key is set so its tags carry it, and
  // its changes are routed to DoSubVarChanged. The lambda captures this, so the element must
  // outlive its subs; it owns them in fSubVariables.
  for (auto& sub : fSubVariables) {
    fSubVariableTypes.Include(sub->VarType());
    sub->SetMasterExerciseSetting(aExerciseSetting);
    sub->OnChanged = [this](tUIESubVariable* aSender) { DoSubVarChanged(aSender); };
  }
}

tUIESubVariable* tUIEexerciseSettingSubVar::GetSubVar(tGUIExerciseSetting aSubExerciseSetting) const
{
  for (const auto& sub : fSubVariables)
    if (sub->ExerciseSetting() == aSubExerciseSetting)
      return sub.get();
  return nullptr;
}

// Returns the first sub of the kind. The static_cast relies on VarType matching the sub's class,
// and GetSubRadio and GetSubInteger rely on the same.
tUIESubBoolean* tUIEexerciseSettingSubVar::GetSubBoolean() const
{
  for (const auto& sub : fSubVariables)
    if (sub->VarType() == tUIEVariableType::vtBoolean)
      return static_cast<tUIESubBoolean*>(sub.get());
  return nullptr;
}

tUIESubRadio* tUIEexerciseSettingSubVar::GetSubRadio() const
{
  for (const auto& sub : fSubVariables)
    if (sub->VarType() == tUIEVariableType::vtRadio)
      return static_cast<tUIESubRadio*>(sub.get());
  return nullptr;
}

tUIESubInteger* tUIEexerciseSettingSubVar::GetSubInteger(tGUIExerciseSetting aExerciseSetting) const
{
  // xseNone matches the first integer sub of any key.
  for (const auto& sub : fSubVariables)
    if (sub->VarType() == tUIEVariableType::vtInteger &&
        (aExerciseSetting == xseNone || sub->ExerciseSetting() == aExerciseSetting))
      return static_cast<tUIESubInteger*>(sub.get());
  return nullptr;
}

void tUIEexerciseSettingSubVar::LoadText()
{
  tUIEMainExerciseSettingBase::LoadText();
  for (auto& sub : fSubVariables)
    sub->LoadText();
}

void tUIEexerciseSettingSubVar::DoSubVarChanged(tUIESubVariable* aSender)
{
  if (!aSender) {
    kvWarnInternal(QStringLiteral("tUIEexerciseSettingSubVar.DoSubVarChanged: aSender not tUIESubVariable"));
    return;
  }
  // Rules run first, so a visibility change they cause (sctSubVisible) reaches the view before the
  // sctSubSetting for the value itself.
  ApplyRules();
  NotifyView({tSettingChangeType::sctSubSetting});
}

bool tUIEexerciseSettingSubVar::SetSubVarVisible(tGUIExerciseSetting aKey, bool aWanted)
{
  tUIESubVariable* sub = GetSubVar(aKey);
  if (!sub) {
    kvWarnInternal(QStringLiteral("tUIEexerciseSettingSubVar.ApplyRules: SetSubVarVisible: lSubVar not assigned"));
    return false;
  }
  // A sub is shown only when it is wanted and its key is in the last set passed to
  // SetAvailableElements. The result reports whether visibility actually changed.
  const bool visible = aWanted && fAvailable.Contains(aKey);
  if (sub->Visible() == visible)
    return false;
  sub->SetVisible(visible);
  return true;
}

void tUIEexerciseSettingSubVar::ApplyRules()
{
  bool changed = false;
  switch (ExerciseSetting()) {
    case xseAutoNewQuestion: {
      const tUIESubRadio* radio = GetSubRadio();
      // The options hold values 0, 1 and 2 (see FillRadioItems). The threshold shows only at 1 and
      // the delay at 1 or 2. No radio or no selection gives -1, which hides both.
      const int value = radio ? tUIESubRadio::EnumValueOfTag(radio->SelectedTagValue()) : -1;
      changed |= SetSubVarVisible(xseAutoNewQuestionThreshold, value == 1);
      changed |= SetSubVarVisible(xseAutoNewQuestionDelay, value > 0);
      break;
    }
    case xseAutoReplayQuestion: {
      const tUIESubBoolean* sub = GetSubBoolean();
      if (!sub) {
        kvWarnInternal(
            QStringLiteral("tUIEexerciseSettingSubVar.ApplyRules: xseAutoReplayQuestion lSubBool not assigned"));
        break;
      }
      changed |= SetSubVarVisible(xseAutoReplayDelay, sub->Checked());
      break;
    }
    case xsePlayCountIn: {
      const tUIESubBoolean* sub = GetSubBoolean();
      if (!sub) {
        kvWarnInternal(QStringLiteral("tUIEexerciseSettingSubVar.ApplyRules: xsePlayCountIn lSubBool not assigned"));
        break;
      }
      changed |= SetSubVarVisible(xseCountInBars, sub->Checked());
      changed |= SetSubVarVisible(xseCountInPos, sub->Checked());
      break;
    }
    default: break;
  }
  if (changed)
    NotifyView({tSettingChangeType::sctSubVisible});
}

void tUIEexerciseSettingSubVar::SetAvailableElements(tGUIExerciseSettings aAvailableExerciseSettings)
{
  tUIEMainExerciseSettingBase::SetAvailableElements(aAvailableExerciseSettings);
  // Stored before the rules run below, so SetSubVarVisible tests against the new set.
  fAvailable = aAvailableExerciseSettings;
  const tGUIExerciseSetting key = ExerciseSetting();
  if (IsInstrumentChoice(key)) {
    if (tUIESubRadio* radio = GetSubRadio()) {
      bool changed = false;
      for (int i = 0; i < radio->Count(); ++i) {
        tUIEbase* option = radio->GetItem(i);
        const int value = tUIESubRadio::EnumValueOfTag(option->TagValue());
        // Each instrument option is visible only while its own key is in the set. Tags outside the
        // enum's range, or negative tags, hide the option.
        const bool visible = value >= 0 && value < tEnumInfo<tGUIExerciseSetting>::Count &&
                             aAvailableExerciseSettings.Contains(static_cast<tGUIExerciseSetting>(value));
        if (option->Visible() != visible) {
          option->SetVisible(visible);
          changed = true;
        }
      }
      if (changed)
        NotifyView({tSettingChangeType::sctSubVisible});
    }
  } else if (key == xseNoteArticulation) {
    if (tUIESubRadio* radio = GetSubRadio(); radio && radio->Count() > 0) {
      // The first articulation option is shown only when xseNoteArticulationSustained is
      // available.
      const bool visible = aAvailableExerciseSettings.Contains(xseNoteArticulationSustained);
      if (radio->GetItem(0)->Visible() != visible) {
        radio->GetItem(0)->SetVisible(visible);
        NotifyView({tSettingChangeType::sctSubVisible});
      }
    }
  } else if (key == xseAutoNewQuestion) {
    ApplyRules();
    // The second option's title switches between UI strings 5194 and 5192, depending on whether
    // the threshold is available.
    if (tUIESubRadio* radio = GetSubRadio(); radio && radio->Count() > 1)
      radio->GetItem(1)->SetTitle(
          gProgStr.Lines(aAvailableExerciseSettings.Contains(xseAutoNewQuestionThreshold) ? 5194 : 5192));
  } else if (key == xsePlayCountIn) {
    ApplyRules();
  }
}

void tUIEexerciseSettingSubVar::SetEnabledElements(tGUIExerciseSettings aEnabledExerciseSettings)
{
  tUIEMainExerciseSettingBase::SetEnabledElements(aEnabledExerciseSettings);
  bool changed = false;
  if (IsInstrumentChoice(ExerciseSetting())) {
    if (tUIESubRadio* radio = GetSubRadio()) {
      bool any = false;
      for (int i = 0; i < radio->Count(); ++i) {
        tUIEbase* option = radio->GetItem(i);
        const int value = tUIESubRadio::EnumValueOfTag(option->TagValue());
        const bool enabled = value >= 0 && value < tEnumInfo<tGUIExerciseSetting>::Count &&
                             aEnabledExerciseSettings.Contains(static_cast<tGUIExerciseSetting>(value));
        any |= enabled;
        if (option->Enabled() != enabled) {
          option->SetEnabled(enabled);
          changed = true;
        }
      }
      // The choice as a whole is enabled while at least one of its options is enabled.
      if (radio->Enabled() != any) {
        radio->SetEnabled(any);
        changed = true;
      }
    }
  }
  // When ControlsSubVarEnabled is set (the tempo element in CreateType), every sub follows the
  // element's own enabled state.
  if (ControlsSubVarEnabled) {
    for (auto& sub : fSubVariables) {
      if (sub->Enabled() != Enabled()) {
        sub->SetEnabled(Enabled());
        changed = true;
      }
    }
  }
  if (changed)
    NotifyView({tSettingChangeType::sctSubEnabled});
}

void tUIEexerciseSettingBool::SetChecked(bool aValue)
{
  // Unlike the sub-variable setters, there is no equality check: the callback fires on every call,
  // even with an unchanged value.
  fChecked = aValue;
  if (OnCheckedChanged && ViewElementObject)
    OnCheckedChanged(this, ViewElementObject);
}

// ---- sections ----

tUIEsection::tUIEsection(const std::vector<tGUIExerciseSetting>& aElementsVisibleOrder)
{
  // One element per key, in order. An unsupported key stores nullptr, which GetElement skips.
  for (tGUIExerciseSetting key : aElementsVisibleOrder)
    fElements.push_back(CreateType(key));
}

tUIEMainExerciseSettingBase* tUIEsection::GetElement(tGUIExerciseSetting aExerciseSetting) const
{
  for (const auto& element : fElements)
    if (element && element->ExerciseSetting() == aExerciseSetting)
      return element.get();
  return nullptr;
}

std::unique_ptr<tUIEMainExerciseSettingBase> tUIEsection::CreateType(tGUIExerciseSetting aExerciseSetting)
{
  // Integer steppers take their minimum and maximum from the shared permissions object, through
  // the key's controlled setting.
  auto integer = [](tGUIExerciseSetting aKey) {
    const tControlledSetting setting = tVMExerciseSettings::ToControlledSetting(aKey);
    return std::make_unique<tUIESubInteger>(Bounds().IntegerMinValue(setting), Bounds().IntegerMaxValue(setting), aKey);
  };
  std::vector<std::unique_ptr<tUIESubVariable>> subs;
  if (cBooleanExerciseSettings.Contains(aExerciseSetting))
    return std::make_unique<tUIEexerciseSettingBool>(aExerciseSetting);
  switch (aExerciseSetting) {
    case xseTempo: {
      subs.push_back(integer(xseTempo));
      auto element = std::make_unique<tUIEexerciseSettingSubVar>(aExerciseSetting, std::move(subs));
      // The tempo element is the only one created with ControlsSubVarEnabled, so its stepper is
      // enabled and disabled together with the row.
      element->ControlsSubVarEnabled = true;
      return element;
    }
    case xseSpeed:
    case xseUpperScreenInstrument:
    case xseLowerScreenInstrument:
    case xseMaxPlayQuestion:
    case xseAnswerTimeLimit:
    case xseMetronome:
    case xseNoteArticulation:
    case xseAutoEvaluate:
    // These elements hold a single choice. Its options are created only when LoadText calls
    // FillRadioItems.
    case xseToneNaming: subs.push_back(std::make_unique<tUIESubRadio>(aExerciseSetting)); break;
    case xseAutoNewQuestion:
      subs.push_back(std::make_unique<tUIESubRadio>(xseAutoNewQuestion));
      subs.push_back(integer(xseAutoNewQuestionDelay));
      // The stepper order here is the visible order, so the delay appears before the threshold.
      subs.push_back(integer(xseAutoNewQuestionThreshold));
      break;
    case xseAutoReplayQuestion:
      subs.push_back(std::make_unique<tUIESubBoolean>(xseAutoReplayQuestion));
      subs.push_back(integer(xseAutoReplayDelay));
      break;
    case xsePlayCountIn:
      subs.push_back(std::make_unique<tUIESubBoolean>(xsePlayCountIn));
      subs.push_back(integer(xseCountInBars));
      subs.push_back(std::make_unique<tUIESubRadio>(xseCountInPos));
      break;
    default:
      kvWarnInternal(QStringLiteral("tUIEsection.CreateType: error creating ExerciseSetting:") +
                     GUIExerciseSettingName(aExerciseSetting));
      return nullptr;
  }
  return std::make_unique<tUIEexerciseSettingSubVar>(aExerciseSetting, std::move(subs));
}
