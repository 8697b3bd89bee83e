/*
 * Provides the timers and callback that exercises share, and the per-exercise control settings
 * that decide which answer instruments are checked, enabled and placed in the upper or lower slot.
 * tExcTimer wraps a QTimer and forwards each timeout to a replaceable callback.
 * tExerciseSharedRessources owns four such timers and a score-change callback.
 * tExSharedRessourceHost reaches them through a pointer that may be unset, in which case reads
 * answer false and writes only warn. tExControlSettings layers temporary checked states over
 * tExPermissions and reports changes in availability through OnCtrlSettingsVisibleChanged.
 */
#include "engine/uExcBaseShared.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Text.h"
#include "foundation/uOSDialogs.h"

// ---------------------------------------------------------------------------------------------
// tExcTimer

tExcTimer::tExcTimer(int aInterval)
{
  // QTimer intervals are in milliseconds; the timer is not started here and runs only after
  // SetEnabled(true).
  fTimer.setInterval(aInterval);
  // The callback is looked up on every timeout, so SetOnTimer can replace or clear it while the
  // timer runs; once it is cleared, ticks do nothing.
  QObject::connect(&fTimer, &QTimer::timeout, [this] {
    if (fOnTimer)
      fOnTimer(this);
  });
}

tExcTimer::~tExcTimer()
{
  // Stopping first means no further timeout is delivered while the members are torn down.
  fTimer.stop();
  fOnTimer = nullptr;
}

void tExcTimer::SetEnabled(bool aValue)
{
  if (aValue) {
    // QTimer::start restarts an active timer from zero, so skipping it stops repeated enables from
    // pushing back a countdown that is already running.
    if (!fTimer.isActive())
      fTimer.start();
  } else
    fTimer.stop();
}

void tExcTimer::SetInterval(int aValue)
{
  fTimer.setInterval(aValue);
}

// ---------------------------------------------------------------------------------------------
// tExerciseSharedRessources

tExerciseSharedRessources::tExerciseSharedRessources()
    : UserActivityTimer(std::make_unique<tExcTimer>(5000)), AutoNewQuestionTimer(std::make_unique<tExcTimer>(1000)),
      AutoRepeatQuestionTimer(std::make_unique<tExcTimer>(55)), AnswerTimeLimitTimer(std::make_unique<tExcTimer>(1000))
{}

// Each timer is stopped and its callback cleared before the unique_ptrs destroy it, so no callback
// into an exercise runs during teardown.
tExerciseSharedRessources::~tExerciseSharedRessources()
{
  for (tExcTimer* timer : {UserActivityTimer.get(), AutoNewQuestionTimer.get(), AutoRepeatQuestionTimer.get(),
                           AnswerTimeLimitTimer.get()}) {
    timer->SetEnabled(false);
    timer->SetOnTimer(nullptr);
  }
}

// ---------------------------------------------------------------------------------------------
// tExSharedRessourceHost

bool tExSharedRessourceHost::AutoNewQuestionTimerEnabled() const
{
  // Answers false when no shared resources are assigned, the same as for a stopped timer.
  return fSharedRessource != nullptr && fSharedRessource->AutoNewQuestionTimer->Enabled();
}

void tExSharedRessourceHost::SetAutoNewQuestionTimerEnabled(bool aValue)
{
  // Without shared resources the request is reported and dropped, and no timer changes; the other
  // two timer setters follow the same rule.
  if (fSharedRessource == nullptr) {
    kvWarnInternal(
        QStringLiteral("tExSharedRessourceHost.SetAutoNewQuestionTimerEnabled: SharedRessources not assigned"));
    return;
  }
  fSharedRessource->AutoNewQuestionTimer->SetEnabled(aValue);
}

bool tExSharedRessourceHost::AutoRepeatQuestionTimerEnabled() const
{
  return fSharedRessource != nullptr && fSharedRessource->AutoRepeatQuestionTimer->Enabled();
}

void tExSharedRessourceHost::SetAutoRepeatQuestionTimerEnabled(bool aValue)
{
  if (fSharedRessource == nullptr) {
    kvWarnInternal(
        QStringLiteral("tExSharedRessourceHost.SetAutoRepeatQuestionTimerEnabled: SharedRessources not assigned"));
    return;
  }
  fSharedRessource->AutoRepeatQuestionTimer->SetEnabled(aValue);
}

bool tExSharedRessourceHost::AnswerTimeLimitTimerEnabled() const
{
  return fSharedRessource != nullptr && fSharedRessource->AnswerTimeLimitTimer->Enabled();
}

void tExSharedRessourceHost::SetAnswerTimeLimitTimerEnabled(bool aValue)
{
  if (fSharedRessource == nullptr) {
    kvWarnInternal(
        QStringLiteral("tExSharedRessourceHost.SetAnswerTimeLimitTimerEnabled: SharedRessources not assigned"));
    return;
  }
  fSharedRessource->AnswerTimeLimitTimer->SetEnabled(aValue);
}

void tExSharedRessourceHost::QuestionAndScoreChanged()
{
  // A missing resource and a missing handler give the same warning. The handler is then called
  // only when both exist, so the call is skipped instead of failing.
  if (fSharedRessource == nullptr || !fSharedRessource->OnQuestionAndScoreChanged)
    kvWarnInternal(QStringLiteral("tExSharedRessourceHost.QuestionAndScoreChanged: SharedRessources not assigned"));
  if (fSharedRessource != nullptr && fSharedRessource->OnQuestionAndScoreChanged)
    fSharedRessource->OnQuestionAndScoreChanged(this);
}

// ---------------------------------------------------------------------------------------------
// tExControlSettings

namespace {

using enum tControlledSetting;

// Linear search over cAnswerInstruments; used below so that only answer instruments can fill the
// lower slot.
bool IsInstrument(tControlledSetting aSetting)
{
  for (tControlledSetting s : cAnswerInstruments)
    if (s == aSetting)
      return true;
  return false;
}

}  // namespace

tExControlSettings::tExControlSettings(tExerciseID aExerciseID) : tExPermissions(aExerciseID) {}

bool tExControlSettings::GetChecked(tControlledSetting aSetting) const
{
  // A temporary tsbTrue or tsbFalse overrides the stored permission; any other state falls through
  // to tExPermissions.
  switch (fTempChecked[aSetting]) {
    case tTriStateBoolean::tsbTrue: return true;
    case tTriStateBoolean::tsbFalse: return false;
    default: return tExPermissions::GetChecked(aSetting);
  }
}

void tExControlSettings::SetAvailable(tControlledSetting aSetting, bool aValue)
{
  // The available set is compared before and after the change, so the event fires only on a real
  // change. Setting a value that is already in place stays silent and gives no warning.
  const tControlledSettings before = AvailableSet();
  tExPermissions::SetAvailable(aSetting, aValue);
  if (AvailableSet() == before)
    return;
  if (OnCtrlSettingsVisibleChanged)
    OnCtrlSettingsVisibleChanged(this);
  else
    kvWarnInternal(QStringLiteral("tExControlSettings.SetAvailable: OnCtrlSettingsVisibleChanged not assigned"));
}

void tExControlSettings::Assign(const tExPermissions& aExPermissions, bool aFullCopy)
{
  const tControlledSettings before = AvailableSet();
  tExPermissions::Assign(aExPermissions, aFullCopy);
  // Unlike SetAvailable, this does not report a missing handler.
  if (AvailableSet() != before && OnCtrlSettingsVisibleChanged)
    OnCtrlSettingsVisibleChanged(this);
}

tControlledSettings tExControlSettings::ForcedOnSet() const
{
  tControlledSettings result;
  // Walks every ordinal of tControlledSetting and collects each setting GetForcedOn reports;
  // ForcedOffSet does the same with GetForcedOff.
  for (int i = 0; i < EnumCount<tControlledSetting>(); ++i)
    if (GetForcedOn(EnumFromOrd<tControlledSetting>(i)))
      result.Include(EnumFromOrd<tControlledSetting>(i));
  return result;
}

tControlledSettings tExControlSettings::ForcedOffSet() const
{
  tControlledSettings result;
  for (int i = 0; i < EnumCount<tControlledSetting>(); ++i)
    if (GetForcedOff(EnumFromOrd<tControlledSetting>(i)))
      result.Include(EnumFromOrd<tControlledSetting>(i));
  return result;
}

tAnswerInstruments tExControlSettings::GetAnswerInstruments() const
{
  using enum tAnswerInstrument;
  // Maps each checkable setting to its answer instrument; a checked setting that is not listed
  // here, such as lsClap, adds nothing to the result.
  static constexpr std::pair<tControlledSetting, tAnswerInstrument> cMap[] = {{lsMultipleChoice, aiMultipleChoice},
                                                                              {lsPiano, aiPiano},
                                                                              {lsGuitar, aiGuitar},
                                                                              {lsStaff, aiStaff},
                                                                              {lsSolfege, aiSolfege},
                                                                              {lsInstToneNames, aiInstToneNames},
                                                                              {lsInstToneLadder, aiInstToneLadder},
                                                                              {lsWave, aiWave},
                                                                              {lsMidiIn, aiMidi}};
  tAnswerInstruments result;
  for (const auto& [setting, instrument] : cMap)
    if (GetChecked(setting))
      result.Include(instrument);
  return result;
}

tVisibleElements tExControlSettings::VisibleUpper() const
{
  using enum tVisibleElement;
  // An empty AllowedUpper means the built-in default set of upper elements is used.
  const tVisibleElements allowed =
      AllowedUpper.Count() > 0 ? AllowedUpper : tVisibleElements{ewStaff,   ewGuitar,        ewPiano,
                                                                 ewSolfege, ewInstToneNames, ewInstToneLadder};
  tVisibleElements result;
  for (tControlledSetting setting : cAnswerInstruments) {
    tVisibleElement element = ewNone;
    // A setting counts only if it is available, converts to a visible element and that element is
    // allowed; if ControlToVisible fails, the setting is left out.
    if (GetAvailable(setting) && ControlToVisible(setting, element) && allowed.Contains(element))
      result.Include(element);
  }
  return result;
}

void tExControlSettings::SetUpperInstrument(tVisibleElement aValue)
{
  tControlledSetting setting = lsNotSet;
  // Unchecks the previous upper setting first, so the old upper instrument does not stay checked
  // next to the new one.
  if (VisibleToControl(fUpperInstrument, setting))
    SetChecked(setting, false);
  if (!VisibleToControl(aValue, setting)) {
    kvWarnInternal(QStringLiteral("tExControlSettings.SetUpperInstrument: Unknown Upper Instrument"));
    return;
  }
  fUpperInstrument = aValue;
  SetChecked(setting, true);
  // One element cannot hold both slots: taking it for the upper slot empties the lower slot, and
  // SetLowerInstrument does the reverse.
  if (fLowerInstrument == aValue)
    fLowerInstrument = tVisibleElement::ewNone;
}

void tExControlSettings::SetLowerInstrument(tVisibleElement aValue)
{
  const tVisibleElement old = fLowerInstrument;
  tControlledSetting setting = lsNotSet;
  if (VisibleToControl(fLowerInstrument, setting))
    SetChecked(setting, false);
  // ewNone empties the lower slot without a lookup; any other value must map to a controlled
  // setting.
  if (aValue == tVisibleElement::ewNone)
    fLowerInstrument = tVisibleElement::ewNone;
  else {
    if (!VisibleToControl(aValue, setting)) {
      kvWarnInternal(QStringLiteral("tExControlSettings.SetLowerInstrument: Unknown Lower Instrument"));
      return;
    }
    fLowerInstrument = aValue;
    SetChecked(setting, true);
    if (fUpperInstrument == aValue)
      fUpperInstrument = tVisibleElement::ewNone;
  }
  // The microphone flag is set only when the slot really changed, and is true only if the
  // microphone was or becomes the lower instrument. Example: ewMicrophone to ewPiano gives true,
  // ewPiano to ewGuitar gives false, and setting the same element again leaves the flag as it was.
  if (fLowerInstrument != old)
    UserChangedMicInput = old == tVisibleElement::ewMicrophone || fLowerInstrument == tVisibleElement::ewMicrophone;
}

// Decides the upper and lower answer instruments from the forced settings and the GUI order, then
// leaves only those checked.
void tExControlSettings::UpdateInstruments(const tGUIelementOrder& aGUIorder)
{
  int forcedOnCount = 0;
  std::vector<tControlledSetting> forcedOn;
  std::vector<tControlledSetting> forcedOff;
  std::vector<tControlledSetting> forcedList = GetForcedInstruments(forcedOnCount, forcedOn, forcedOff);

  // If multiple choice, piano, guitar, solfege and wave are all forced off but piano is available,
  // piano is checked so that an answer instrument remains, and the forced lists are rebuilt to
  // include it.
  if (GetForcedOff(lsMultipleChoice) && GetForcedOff(lsPiano) && GetForcedOff(lsGuitar) && GetForcedOff(lsSolfege) &&
      GetForcedOff(lsWave) && GetAvailable(lsPiano)) {
    if (forcedOnCount >= 2)
      kvWarnInternal(QStringLiteral("tExControlSettings.UpdateInstruments: lForcedOnCount>=2"));
    SetChecked(lsPiano, true);
    forcedList = GetForcedInstruments(forcedOnCount, forcedOn, forcedOff);
  }
  // More than two forced-on instruments cannot fit into two slots. So every instrument is
  // unchecked, only the previously forced-on ones stay enabled, and the lists are rebuilt.
  if (forcedOnCount > 2) {
    for (tControlledSetting setting : cAnswerInstruments) {
      const bool wasForcedOn = std::find(forcedOn.begin(), forcedOn.end(), setting) != forcedOn.end();
      SetEnabled(setting, wasForcedOn);
      SetChecked(setting, false);
    }
    forcedList = GetForcedInstruments(forcedOnCount, forcedOn, forcedOff);
  }

  tControlledSetting upper = lsNotSet;
  tControlledSetting lower = lsNotSet;
  // Forced instruments are placed according to the GUI order; a slot filled here is locked.
  GetForcedUpperLower(forcedList, aGUIorder.AsArray(), upper, lower);
  fUpperInstLocked = upper != lsNotSet;
  fLowerInstLocked = lower != lsNotSet;

  const auto disable = [this](tControlledSetting aSetting) {
    SetEnabled(aSetting, false);
    SetChecked(aSetting, false);
  };
  // With both slots locked, every other instrument is disabled and unchecked. With one slot
  // locked, only the instruments in the group listed for that slot are disabled.
  if (fUpperInstLocked && fLowerInstLocked) {
    for (tControlledSetting setting : cAnswerInstruments)
      if (setting != upper && setting != lower)
        disable(setting);
  } else if (fUpperInstLocked) {
    for (tControlledSetting setting : {lsStaff, lsInstToneNames, lsInstToneLadder})
      if (setting != upper)
        disable(setting);
  } else if (fLowerInstLocked) {
    for (tControlledSetting setting : {lsMultipleChoice, lsClap, lsWave})
      if (setting != lower)
        disable(setting);
  }

  const std::vector<tVisibleElement>& order = aGUIorder.AsArray();
  // An unlocked upper slot takes the first element in GUI order whose setting lies in the ordinal
  // range lsPiano to lsInstToneLadder, is not forced off and is not the lower setting.
  if (upper == lsNotSet)
    for (tVisibleElement element : order) {
      tControlledSetting setting = lsNotSet;
      if (VisibleToControl(element, setting) && Ord(setting) >= Ord(lsPiano) && Ord(setting) <= Ord(lsInstToneLadder) &&
          !GetForcedOff(setting) && setting != lower) {
        upper = setting;
        break;
      }
    }
  if (lower == lsNotSet)
    for (auto it = order.rbegin(); it != order.rend() && *it != tVisibleElement::ewNone; ++it) {
      tControlledSetting setting = lsNotSet;
      if (VisibleToControl(*it, setting) && IsInstrument(setting) && !GetForcedOff(setting) && setting != upper) {
        lower = setting;
        break;
      }
    }

  // Both slots are reset and rebuilt from the chosen settings; a slot whose setting stayed
  // lsNotSet remains ewNone.
  fUpperInstrument = tVisibleElement::ewNone;
  fLowerInstrument = tVisibleElement::ewNone;
  if (upper != lsNotSet) {
    SetChecked(upper, true);
    fUpperInstrument = ControlToVisible(upper);
  }
  if (lower != lsNotSet) {
    SetChecked(lower, true);
    fLowerInstrument = ControlToVisible(lower);
  }
  // The recomputed assignment is not a user choice, so the microphone flag is cleared.
  UserChangedMicInput = false;
  for (tControlledSetting setting : cAnswerInstruments)
    if (setting != upper && setting != lower)
      SetChecked(setting, false);
}
