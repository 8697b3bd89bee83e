// The preferences' values: where each setting id is stored, the profile and remote-message rules,
// and taking the changes over when the screen closes.
#include "screens/setup/uVMPreferences.h"

#include "exercises/uExcList.h"
#include "foundation/uDeveloperSettings.h"
#include "foundation/uOSCommon_Notify.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "kernel/uKorKernel.h"
#include "setup/uExSetup.h"
#include "sound/uAudioInput.h"
#include "sound/uFluidsynth.h"
#include "sound/uMidi.h"
#include "sound/uMidiDevices.h"
#include "sound/uMidiOut.h"
#include "users/uFileCommon.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"
#include "users/uUserInfo.h"
#include "users/uUserLists.h"
#include "users/uUserPreferences.h"

namespace {

using enum tPreferenceSettingID;

// The same grouping of four remote ids per message type as in the lists.
constexpr int cRemoteFirst = int(RemoteNewQuestion);
constexpr int cRemoteLast = int(RemoteInsertToneNumber);
// Developer setting ids start here. DeveloperId maps the first one to developer id 1 and the rest
// in order, e.g. cDeveloperFirst + 4 becomes 5.
constexpr int cDeveloperFirst = int(DeveloperUseDX);
// Bit of the common file's options that holds the alternative cloud URL flag.
constexpr int cAltCloudURLBit = 3;

bool IsStringsProfile(tSoundProfileID aID)
{
  // Relies on the strings profiles, spGuitar through spBanjo, being contiguous in tSoundProfileID.
  return int(aID) >= int(tSoundProfileID::spGuitar) && int(aID) <= int(tSoundProfileID::spBanjo);
}

tDeveloperSettingId DeveloperId(int aSettingID)
{
  return tDeveloperSettingId(aSettingID - cDeveloperFirst + 1);
}

QString OptionName(tMidiInRemoteMessageOption aOption)
{
  // Gives a name for warnings; an option outside the four known ones prints as its number.
  switch (aOption) {
    case tMidiInRemoteMessageOption::Enabled:
      return QStringLiteral("Enabled");
    case tMidiInRemoteMessageOption::Type:
      return QStringLiteral("Type");
    case tMidiInRemoteMessageOption::Number:
      return QStringLiteral("Number");
    case tMidiInRemoteMessageOption::Channel:
      return QStringLiteral("Channel");
  }
  return QString::number(int(aOption));
}

tLoginUser* LoginUser()
{
  // The logged-in user, or null when there is no local user list.
  return gLocalUsers ? gLocalUsers->LoginUser() : nullptr;
}

}  // namespace

tVMPreferences::tVMPreferences()
  : fUser(std::make_unique<tUserInfo>()), fProfile(std::make_unique<tProfile>(tSoundProfileID::spPiano))
{
  fProfile->SetCaption(QStringLiteral("pref"));
}

tVMPreferences::~tVMPreferences() = default;

void tVMPreferences::WarnUnsupported(const char* aOperation, int aSettingID) const
{
  kvWarnInternal(QStringLiteral("tVMPreferences.%1: Unsupported SettingID:%2")
                   .arg(QLatin1String(aOperation), PreferenceSettingIDNameOrNumber(aSettingID)));
}

void tVMPreferences::PrepareToShow()
{
  // The selected exercise is paused while the screen is open; ApplyChangesOnClose resumes it.
  if (KorKernel && KorKernel->Exercises())
    KorKernel->Exercises()->SetSelectedPaused(true);
  // fUser is filled from the logged-in user, so edits stay local until CollectChanges copies them
  // back.
  if (tLoginUser* user = LoginUser())
    fUser->AssignSettings(*user);
  if (gUserSettings) {
    // The live settings are first brought up to date from the profiles. They are then copied into
    // fSettings, the working copy that the getters and setters use.
    if (KorKernel)
      KorKernel->UpdateSettingsFromProfiles(*gUserSettings);
    fSettings.Assign(*gUserSettings);
  }
  for (int t = 0; t < EnumCount<tLatencyCompensateType>(); ++t) {
    const auto type = tLatencyCompensateType(t);
    // Latency values are edited locally as well; without client settings they start at 0.
    fLatencyCompensate[type] = gClientSettings ? gClientSettings->GetLatencyCompensate(type) : 0;
  }
  // Profile ids are taken over without touching the stored settings (false). The primary comes
  // first because UpdateStringsProfileID re-runs UpdatePrimaryProfileID when the primary is a
  // strings profile.
  if (gProfiles && gProfiles->Primary())
    UpdatePrimaryProfileID(gProfiles->Primary()->ProfileID(), false);
  if (gProfiles && gProfiles->Strings())
    UpdateStringsProfileID(gProfiles->Strings()->ProfileID(), false);
}

// ---- remote messages ----

int tVMPreferences::SettingsIdToMidiInRemoteMessageIndex(int aSettingID) const
{
  // Ids outside the remote range warn and return -1, which the callers in this file treat as
  // nothing to read or write.
  if (aSettingID < cRemoteFirst || aSettingID > cRemoteLast) {
    WarnUnsupported("SettingsIdToMidiInRemoteMessageIndex", aSettingID);
    return -1;
  }
  // Integer division by 4 gives the group's message type, e.g. cRemoteFirst + 9 is type 2. The
  // file settings then map that type to its array index.
  const auto type = tMidiInRemoteMessageType((aSettingID - cRemoteFirst) / 4);
  return tFileSettingsV6::GetMidiInRemoteMessageTypeIndex(type);
}

int tVMPreferences::MidiInRemoteMessageTypeToSettingsId(int aMessageType) const
{
  // Types 0 to 6 map to the first id of their group, the enabled flag: type 2 gives cRemoteFirst +
  // 8. Other types warn and give None.
  if (aMessageType < 0 || aMessageType > 6) {
    kvWarnInternal(QStringLiteral("tVMPreferences.MidiInRemoteMessageTypeToSettingsId: Unsupported message type:%1")
                     .arg(aMessageType));
    return int(None);
  }
  return cRemoteFirst + 4 * aMessageType;
}

bool tVMPreferences::GetMidiInRemoteMessageBool(int aSettingID, tMidiInRemoteMessageOption aOption) const
{
  const int index = SettingsIdToMidiInRemoteMessageIndex(aSettingID);
  if (index < 0)
    return false;
  // Enabled is the only Boolean field; any other option warns.
  if (aOption != tMidiInRemoteMessageOption::Enabled) {
    kvWarnInternal(QStringLiteral("tVMPreferences.GetMidiInRemoteMessageBool: Unsupported aOption:%1").arg(OptionName(aOption)));
    return false;
  }
  return fSettings.D.Midi.MidiInRemoteMessages[size_t(index)].GetEnabled();
}

void tVMPreferences::SetMidiInRemoteMessageBool(int aSettingID, tMidiInRemoteMessageOption aOption, bool aValue)
{
  const int index = SettingsIdToMidiInRemoteMessageIndex(aSettingID);
  if (index < 0)
    return;
  if (aOption != tMidiInRemoteMessageOption::Enabled) {
    kvWarnInternal(QStringLiteral("tVMPreferences.SetMidiInRemoteMessageBool: Unsupported aOption:%1").arg(OptionName(aOption)));
    return;
  }
  tMidiInRemoteMessage& message = fSettings.D.Midi.MidiInRemoteMessages[size_t(index)];
  // The raw Data is compared before and after, so the live settings are touched only when the flag
  // really changed.
  const uint32_t before = message.Data;
  message.SetEnabled(aValue);
  if (message.Data != before)
    CopyRemoteMessagesToLive();
}

int tVMPreferences::GetMidiInRemoteMessage(int aSettingID, tMidiInRemoteMessageOption aOption) const
{
  const int index = SettingsIdToMidiInRemoteMessageIndex(aSettingID);
  if (index < 0)
    return -1;
  const tMidiInRemoteMessage& message = fSettings.D.Midi.MidiInRemoteMessages[size_t(index)];
  switch (aOption) {
    case tMidiInRemoteMessageOption::Type:
      return int(message.GetType());
    case tMidiInRemoteMessageOption::Number:
      return message.GetValue();
    case tMidiInRemoteMessageOption::Channel:
      // Channel reads -1 for all channels, and otherwise the 0-based channel.
      return message.GetAllChannels() ? -1 : message.GetChannel();
    default:
      kvWarnInternal(QStringLiteral("tVMPreferences.GetMidiInRemoteMessage: Unsupported aOption:%1").arg(OptionName(aOption)));
      return -1;
  }
}

void tVMPreferences::SetMidiInRemoteMessage(int aSettingID, tMidiInRemoteMessageOption aOption, int aValue)
{
  const int index = SettingsIdToMidiInRemoteMessageIndex(aSettingID);
  if (index < 0)
    return;
  tMidiInRemoteMessage& message = fSettings.D.Midi.MidiInRemoteMessages[size_t(index)];
  const uint32_t before = message.Data;
  switch (aOption) {
    case tMidiInRemoteMessageOption::Type:
      message.SetType(aValue);
      break;
    case tMidiInRemoteMessageOption::Number:
      message.SetValue(aValue);
      break;
    case tMidiInRemoteMessageOption::Channel:
      // Channel values are 1-based: 0 or less means all channels, and e.g. 5 stores channel 4.
      if (aValue <= 0) {
        message.SetAllChannels(true);
      } else {
        message.SetAllChannels(false);
        message.SetChannel(aValue - 1);
      }
      break;
    default:
      kvWarnInternal(QStringLiteral("tVMPreferences.SetMidiInRemoteMessage: Unsupported aOption:%1").arg(OptionName(aOption)));
      return;
  }
  // Only a real change in Data is copied to the live settings.
  if (message.Data != before)
    CopyRemoteMessagesToLive();
}

void tVMPreferences::CopyRemoteMessagesToLive()
{
  // Remote messages are copied into the live settings straight away, replacing the whole array,
  // rather than on close. Without live settings nothing is copied.
  if (gUserSettings)
    gUserSettings->D.Midi.MidiInRemoteMessages = fSettings.D.Midi.MidiInRemoteMessages;
}

// ---- profiles ----

tSoundProfileID tVMPreferences::SettingIDToProfileID(int aSettingID) const
{
  // The instrument, attack and channel ids of one sound all map to the same profile, and the
  // fingerboard follows the current strings profile. Metronome1beat has no channel id.
  switch (tPreferenceSettingID(aSettingID)) {
    case KeyboardInstrument:
    case KeyboardAttack:
    case KeyboardChannel:
      return tSoundProfileID::spPiano;
    case FingerboardInstrument:
    case FingerboardAttack:
    case FingerboardChannel:
      return fStringsProfileID;
    case MetronomeInstrument:
    case MetronomeAttack:
    case MetronomeChannel:
      return tSoundProfileID::spMetronome;
    case Metronome1beatInstrument:
    case Metronome1beatAttack:
      return tSoundProfileID::spMetronomeBeat;
    case ClapInstrument:
    case ClapAttack:
    case ClapChannel:
      return tSoundProfileID::spClap;
    case ClapSustainedInstrument:
    case ClapSustainedAttack:
    case ClapSustainedChannel:
      return tSoundProfileID::spClapSustained;
    default:
      kvWarnInternal(QStringLiteral("tVMPreferences.SettingIDToProfileID: SettingID:%1 not in cSoundProfileSettings")
                       .arg(PreferenceSettingIDNameOrNumber(aSettingID)));
      return tSoundProfileID::spNone;
  }
}

tInstrumentSoundV6 tVMPreferences::SettingIDToProfile(int aSettingID) const
{
  const tSoundProfileID id = SettingIDToProfileID(aSettingID);
  // An unmapped id gives a default-constructed sound.
  if (id == tSoundProfileID::spNone)
    return {};
  return fSettings.GetSoundProfile(id);
}

void tVMPreferences::UpdatePrimaryProfileID(tSoundProfileID aProfileID, bool aUpdateSettings)
{
  // The primary id and the strings flag are always updated. A strings primary also becomes the
  // current strings profile.
  fPrimaryProfileID = aProfileID;
  const bool strings = IsStringsProfile(aProfileID);
  fSettings.D.PrimaryProfileIsStrings = strings;
  if (strings)
    fStringsProfileID = aProfileID;
  // Without aUpdateSettings, as when called from PrepareToShow, the transposition and tuning stay
  // as stored.
  if (!aUpdateSettings)
    return;
  // Transposition and tuning come from the current strings profile; if that profile is missing or
  // not a string profile, the transposition is taken as 0.
  int transposition = 0;
  if (gProfiles) {
    if (tProfile* profile = gProfiles->GetProfile(fStringsProfileID)) {
      if (tProfileString* stringProfile = profile->AsProfileString()) {
        transposition = stringProfile->ScreenTransposition();
        fSettings.D.GuitarTuningSelection = stringProfile->StringScheme();
      }
    }
  }
  // A strings primary sets the transposing instrument to the profile's screen transposition. A
  // non-strings primary resets it to 0 only when both it and the strings profile are at -12, e.g.
  // a guitar at -12 switched to piano ends at 0.
  if (strings)
    fSettings.D._TransposingInstrument = int8_t(transposition);
  else if (transposition == -12 && fSettings.D._TransposingInstrument == -12)
    fSettings.D._TransposingInstrument = 0;
}

void tVMPreferences::UpdateStringsProfileID(tSoundProfileID aProfileID, bool aUpdateSettings)
{
  // The tuning scheme follows the new strings profile at once. If the primary is a strings
  // profile, it is switched to the new one too.
  fStringsProfileID = aProfileID;
  if (gProfiles) {
    if (tProfile* profile = gProfiles->GetProfile(aProfileID)) {
      if (tProfileString* stringProfile = profile->AsProfileString())
        fSettings.D.GuitarTuningSelection = stringProfile->StringScheme();
    }
  }
  if (IsStringsProfile(fPrimaryProfileID))
    UpdatePrimaryProfileID(aProfileID, aUpdateSettings);
}

void tVMPreferences::SetCustomToneRange(tPitchRangeFileV6 aCustomToneRange)
{
  // The new range is verified against the current custom range before it replaces it.
  tPitchExSetup::VerifyToneRange(aCustomToneRange, fUser->CustomRange(), 11);
  fUser->SetCustomRange(aCustomToneRange);
}

int tVMPreferences::SettingIDToDeveloperSettingsID(int aSettingID) const
{
  // Out-of-range ids warn and fall back to developer id 1.
  if (aSettingID < cDeveloperFirst || aSettingID > cPreferenceSettingIDLast) {
    WarnUnsupported("SettingIDToDeveloperSettingsID", aSettingID);
    return 1;
  }
  return aSettingID - cDeveloperFirst + 1;
}

// ---- Booleans ----

bool tVMPreferences::GetSettingBool(int aSettingID) const
{
  const tFileSettingsV6& d = fSettings.D;
  // Offset 0 of each remote group is its enabled flag.
  if (aSettingID >= cRemoteFirst && aSettingID <= cRemoteLast && (aSettingID - cRemoteFirst) % 4 == 0)
    return GetMidiInRemoteMessageBool(aSettingID, tMidiInRemoteMessageOption::Enabled);
  // Developer Booleans run from cDeveloperFirst to DeveloperShowNoteVelocity and are read from the
  // developer settings, not from fSettings.
  if (aSettingID >= cDeveloperFirst && aSettingID <= int(DeveloperShowNoteVelocity))
    return gDeveloperSettings.GetSettingBool(DeveloperId(aSettingID));
  switch (tPreferenceSettingID(aSettingID)) {
    case StaffJazzFont:
      // These three are per-user preferences held in fUser.
      return fUser->Preferences().GetOption(tUserSettingBoolean::usbStaffJazzStyle);
    case ResumeTrainingMode:
      return fUser->Preferences().GetOption(tUserSettingBoolean::usbResumeTrainingMode);
    case MultipleChoiceEvaluate:
      return fUser->Preferences().GetOption(tUserSettingBoolean::usbMultiChoiceEvaluate);
    case StaffMouseAccidentals:
      return d.MouseControlsAccidentals;
    case SoundEffects:
      return d.Wave.SoundeffectsEnabled;
    case FingerboardLefthanded:
      // Bit 0 of GuitarOptions holds the left-handed flag.
      return (d.GuitarOptions & 1) != 0;
    case MidiOutProgChange:
      return d.Midi.AllowProgramChange;
    case MidiInSingleToneInput:
      return d.Midi.MidiInOneNote;
    case AltCloudURL:
      // Read from the common file, not from the working copy.
      return gFileCommonV7.GetOption(cAltCloudURLBit);
    case AutoCheckForUpdates:
      return fUser->HasOption(tUserOption::uoAutoCheckForUpdates);
    case AutoDownloadUpdates:
      return fUser->HasOption(tUserOption::uoAutoDownloadUpdates);
    default:
      WarnUnsupported("GetSettingBool", aSettingID);
      return false;
  }
}

void tVMPreferences::SetSettingBool(int aSettingID, bool aValue)
{
  tFileSettingsV6& d = fSettings.D;
  if (aSettingID >= cRemoteFirst && aSettingID <= cRemoteLast && (aSettingID - cRemoteFirst) % 4 == 0) {
    SetMidiInRemoteMessageBool(aSettingID, tMidiInRemoteMessageOption::Enabled, aValue);
    return;
  }
  if (aSettingID >= cDeveloperFirst && aSettingID <= int(DeveloperShowNoteVelocity)) {
    gDeveloperSettings.SetSettingBool(DeveloperId(aSettingID), aValue);
    return;
  }
  switch (tPreferenceSettingID(aSettingID)) {
    case StaffJazzFont:
      fUser->Preferences().SetOption(tUserSettingBoolean::usbStaffJazzStyle, aValue);
      return;
    case ResumeTrainingMode:
      fUser->Preferences().SetOption(tUserSettingBoolean::usbResumeTrainingMode, aValue);
      return;
    case MultipleChoiceEvaluate:
      fUser->Preferences().SetOption(tUserSettingBoolean::usbMultiChoiceEvaluate, aValue);
      return;
    case StaffMouseAccidentals:
      d.MouseControlsAccidentals = aValue;
      return;
    case SoundEffects:
      d.Wave.SoundeffectsEnabled = aValue;
      return;
    case FingerboardLefthanded:
      // Only bit 0 changes; the other option bits are kept.
      d.GuitarOptions = aValue ? uint8_t(d.GuitarOptions | 1) : uint8_t(d.GuitarOptions & ~1);
      return;
    case MidiOutProgChange:
      d.Midi.AllowProgramChange = aValue;
      return;
    case MidiInSingleToneInput:
      d.Midi.MidiInOneNote = aValue;
      return;
    case AltCloudURL:
      // Unlike most settings, this one is written at once, both to the common file and to the
      // contact info. An unchanged value does nothing.
      if (gFileCommonV7.GetOption(cAltCloudURLBit) == aValue)
        return;
      gFileCommonV7.BeginUpdate();
      gFileCommonV7.SetOption(cAltCloudURLBit, aValue);
      gFileCommonV7.EndUpdate();
      gContactInfo.fInsideFirewallChina = aValue;
      return;
    case AutoCheckForUpdates:
      fUser->SetOption(tUserOption::uoAutoCheckForUpdates, aValue);
      return;
    case AutoDownloadUpdates:
      fUser->SetOption(tUserOption::uoAutoDownloadUpdates, aValue);
      return;
    case tPreferenceSettingID::ShowMicWizard:
    case tPreferenceSettingID::RequestMicPermission:
    case SendFeedbackEmail:
    case tPreferenceSettingID::ResetSettings:
    case tPreferenceSettingID::DeleteResults:
    case tPreferenceSettingID::ResetDeveloperSettings:
      // Action rows run their action only on true; false is ignored.
      if (aValue)
        RunAction(aSettingID);
      return;
    default:
      WarnUnsupported("SetSettingBool", aSettingID);
      return;
  }
}

// ---- integers ----

int tVMPreferences::GetSettingInteger(int aSettingID) const
{
  const tFileSettingsV6& d = fSettings.D;
  if (aSettingID >= cRemoteFirst && aSettingID <= cRemoteLast) {
    // Remote channel, type and number ids are read through the message. The enabled offset breaks
    // out and falls through to the checks below.
    switch ((aSettingID - cRemoteFirst) % 4) {
      case 1:
        return GetMidiInRemoteMessage(aSettingID, tMidiInRemoteMessageOption::Channel);
      case 2:
        return GetMidiInRemoteMessage(aSettingID, tMidiInRemoteMessageOption::Type);
      case 3:
        return GetMidiInRemoteMessage(aSettingID, tMidiInRemoteMessageOption::Number);
      default:
        break;
    }
  }
  // Ids from LatencyCompensateInputKeyboard up to the last id are developer integers.
  if (aSettingID >= int(LatencyCompensateInputKeyboard) && aSettingID <= cPreferenceSettingIDLast)
    return gDeveloperSettings.GetSettingInteger(DeveloperId(aSettingID));
  switch (tPreferenceSettingID(aSettingID)) {
    case VocalRange:
      return int(fUser->VoiceRange());
    case CustomRangeLo:
      return fUser->CustomRangeLo();
    case CustomRangeHi:
      return fUser->CustomRangeHi();
    case CustomRangeClef:
      return int(fUser->CustomClef());
    case StaffJazzFont:
      // The jazz font also reads as an integer, 0 or 1.
      return GetSettingBool(aSettingID) ? 1 : 0;
    case StaffNoteSpacing:
      return int(d.StaffTimeNotationMode);
    case TransposingInstrument:
      return d._TransposingInstrument;
    case AutoInsertToneDelay:
      return d.Wave.AutoInsertDelay;
    case LatencyCompensateBuiltin:
      return fLatencyCompensate[tLatencyCompensateType::lctBuiltin];
    case LatencyCompensateBluetooth:
      return fLatencyCompensate[tLatencyCompensateType::lctBluetooth];
    case PrimaryProfile:
      return int(fPrimaryProfileID);
    case StringProfile:
      return int(fStringsProfileID);
    case FingerboardColor:
      return int(d.GuitarFretboard);
    case KeyboardInstrument:
    case FingerboardInstrument:
    case MetronomeInstrument:
    case Metronome1beatInstrument:
    case ClapInstrument:
    case ClapSustainedInstrument: {
      const tInstrumentSoundV6 sound = SettingIDToProfile(aSettingID);
      // Percussive sounds keep the key in Tone, melodic ones keep the program in Instrument.
      return sound.IsPercussive() ? sound.Tone : sound.Instrument;
    }
    case KeyboardAttack:
    case FingerboardAttack:
    case MetronomeAttack:
    case Metronome1beatAttack:
    case ClapAttack:
    case ClapSustainedAttack:
      return SettingIDToProfile(aSettingID).Attack;
    case KeyboardChannel:
    case FingerboardChannel:
    case MetronomeChannel:
    case ClapChannel:
    case ClapSustainedChannel:
      // Channels are stored 0-based and shown 1-based.
      return SettingIDToProfile(aSettingID).Channel + 1;
    default:
      WarnUnsupported("GetSettingInteger", aSettingID);
      return -1;
  }
}

void tVMPreferences::SetSettingInteger(int aSettingID, int aValue)
{
  tFileSettingsV6& d = fSettings.D;
  if (aSettingID >= cRemoteFirst && aSettingID <= cRemoteLast && (aSettingID - cRemoteFirst) % 4 != 0) {
    // Indexed by the offset within the group. Slot 0 is never reached, because offset 0 is
    // excluded above.
    static constexpr tMidiInRemoteMessageOption cOptions[] = {tMidiInRemoteMessageOption::Enabled,
                                                              tMidiInRemoteMessageOption::Channel,
                                                              tMidiInRemoteMessageOption::Type,
                                                              tMidiInRemoteMessageOption::Number};
    SetMidiInRemoteMessage(aSettingID, cOptions[(aSettingID - cRemoteFirst) % 4], aValue);
    return;
  }
  if (aSettingID >= int(LatencyCompensateInputKeyboard) && aSettingID <= cPreferenceSettingIDLast) {
    gDeveloperSettings.SetSettingInteger(DeveloperId(aSettingID), aValue);
    return;
  }
  // Set by the sound-profile cases, which leave the switch with break so that an example can be
  // played.
  bool soundProfile = false;
  switch (tPreferenceSettingID(aSettingID)) {
    case VocalRange:
      // For enumerated settings, out-of-range values are ignored without a warning.
      if (aValue >= 0 && aValue < EnumCount<tToneRangeOption>())
        fUser->SetVoiceRange(tToneRangeOption(aValue));
      return;
    case CustomRangeLo:
      fUser->SetCustomRangeLo(int8_t(aValue));
      return;
    case CustomRangeHi:
      fUser->SetCustomRangeHi(int8_t(aValue));
      return;
    case CustomRangeClef:
      if (aValue >= 0 && aValue < EnumCount<tCleffSettingV6>())
        fUser->SetCustomClef(tCleffSettingV6(aValue));
      return;
    case StaffJazzFont:
      SetSettingBool(aSettingID, aValue != 0);
      return;
    case StaffNoteSpacing:
      if (aValue >= 0 && aValue < EnumCount<tStaffTimeNotationMode>())
        d.StaffTimeNotationMode = tStaffTimeNotationMode(aValue);
      return;
    case TransposingInstrument:
      d._TransposingInstrument = int8_t(aValue);
      return;
    case AutoInsertToneDelay:
      d.Wave.AutoInsertDelay = uint16_t(aValue);
      return;
    case LatencyCompensateBuiltin:
      fLatencyCompensate[tLatencyCompensateType::lctBuiltin] = aValue;
      return;
    case LatencyCompensateBluetooth:
      fLatencyCompensate[tLatencyCompensateType::lctBluetooth] = aValue;
      return;
    case PrimaryProfile:
      // A valid primary profile is set and then played.
      if (aValue >= 0 && aValue < int(tSoundProfileID::spNone)) {
        SetPrimaryProfileID(tSoundProfileID(aValue));
        PlayPrimaryProfile();
      }
      return;
    case StringProfile:
      if (aValue >= 0 && aValue < int(tSoundProfileID::spNone))
        SetStringsProfileID(tSoundProfileID(aValue));
      return;
    case FingerboardColor:
      if (aValue >= 0 && aValue < EnumCount<tStringFretboard>())
        d.GuitarFretboard = tStringFretboard(aValue);
      return;
    case KeyboardInstrument:
    case FingerboardInstrument:
    case MetronomeInstrument:
    case Metronome1beatInstrument:
    case ClapInstrument:
    case ClapSustainedInstrument: {
      // The sound is read, one field is changed, and it is written back to the same profile.
      tInstrumentSoundV6 sound = SettingIDToProfile(aSettingID);
      if (sound.IsPercussive())
        sound.Tone = uint16_t(aValue);
      else
        sound.Instrument = uint16_t(aValue);
      fSettings.SetSoundProfile(SettingIDToProfileID(aSettingID), sound);
      soundProfile = true;
      break;
    }
    case KeyboardAttack:
    case FingerboardAttack:
    case MetronomeAttack:
    case Metronome1beatAttack:
    case ClapAttack:
    case ClapSustainedAttack: {
      tInstrumentSoundV6 sound = SettingIDToProfile(aSettingID);
      sound.Attack = uint16_t(aValue);
      fSettings.SetSoundProfile(SettingIDToProfileID(aSettingID), sound);
      soundProfile = true;
      break;
    }
    case KeyboardChannel:
    case FingerboardChannel:
    case MetronomeChannel:
    case ClapChannel:
    case ClapSustainedChannel: {
      tInstrumentSoundV6 sound = SettingIDToProfile(aSettingID);
      // Clamped to 1..16 and then made 0-based: 20 stores 15, and 0 stores 0.
      sound.Channel = uint16_t(std::clamp(aValue, 1, 16) - 1);
      fSettings.SetSoundProfile(SettingIDToProfileID(aSettingID), sound);
      soundProfile = true;
      break;
    }
    default:
      WarnUnsupported("SetSettingInteger", aSettingID);
      return;
  }
  // fSilence suppresses the example, as when ChangeOutputDevice sets several channels in a row.
  if (soundProfile && !fSilence)
    PlayProfileExample(SettingIDToProfileID(aSettingID));
}

// ---- applying ----

bool tVMPreferences::CollectDeviceSettings()
{
  // Writes the devices in use and the latency values into the client settings. The result reports
  // only whether latency changed.
  if (!gClientSettings)
    return false;
  tClientSettings& client = *gClientSettings;
  if (gMidi) {
    // No selected input stores an empty name; output names are written only for devices that
    // exist.
    if (tMidiInList* inputs = gMidi->Input())
      client.MidiInDeviceName = inputs->SelectedDevice() ? inputs->SelectedDevice()->DeviceName() : QString();
    if (tMidiOutList* outputs = gMidi->Output()) {
      if (outputs->PitchDevice())
        client.MidiOutPitchDeviceName = outputs->PitchDevice()->DeviceName();
      if (outputs->PercussionDevice())
        client.MidiOutPercussionDeviceName = outputs->PercussionDevice()->DeviceName();
    }
  }
  if (gAudioInput)
    client.AudioInputDeviceName = gAudioInput->DeviceName();
  if (gSoundFonts) {
    const int period = gSoundFonts->AudioPeriodSize();
    // A never-set size (0 or less) stays unset while the period is the default 256; otherwise the
    // current period is stored.
    if (client.FluidBufferSize > 0 || period != 256)
      client.FluidBufferSize = period;
  }
  bool changed = false;
  for (int t = 0; t < EnumCount<tLatencyCompensateType>(); ++t) {
    const auto type = tLatencyCompensateType(t);
    if (client.LatencyCompensate[type] != fLatencyCompensate[type]) {
      client.LatencyCompensate[type] = fLatencyCompensate[type];
      changed = true;
    }
  }
  return changed;
}

tVMPreferences::tChanges tVMPreferences::CollectChanges()
{
  tChanges changes;
  // The working copy goes to the live settings only when the two differ.
  if (gUserSettings && !gUserSettings->IsEqual(fSettings)) {
    changes.Settings = true;
    gUserSettings->Assign(fSettings);
  }
  if (tLoginUser* user = LoginUser()) {
    changes.User = user->IsSettingsChanged(*fUser);
    if (changes.User) {
      // The language change is checked before AssignSettings overwrites the user's language.
      changes.Language = fUser->Preferences().Language() != user->Preferences().Language();
      user->AssignSettings(*fUser);
    }
  }
  changes.Latency = CollectDeviceSettings();
  // Developer settings are saved if modified, and changes.Developer reports whether that happened.
  gDeveloperSettings.SaveIfModified(changes.Developer, true, true);
  return changes;
}

void tVMPreferences::SaveApplyChanges(bool aOnExit)
{
  const tChanges changes = CollectChanges();
  // Profiles are rebuilt from the new settings before the settings are saved.
  if (changes.Settings && KorKernel && gUserSettings) {
    KorKernel->UpdateProfilesFromSettings(*gUserSettings);
    KorKernel->SaveUserSettings(false);
  }
  if (changes.User && KorKernel)
    KorKernel->SaveLoginUser(true, true, aOnExit, QStringLiteral("tVMPreferences.SaveApplyChanges"));
  // On exit only the saving happens; the notification, latency update and hints are skipped.
  if (aOnExit)
    return;
  if (changes.Settings || changes.User)
    tGUINotify::NotifyAll(tGUINotifyEventType::gnyPreferencesChanged);
  if (changes.Latency && KorKernel)
    KorKernel->UpdateLatencyCompensate(QStringLiteral("tVMPreferences.ApplyChanges"));
  // The language hint takes precedence over the developer hint, so at most one hint is shown.
  if (changes.Language)
    OSShowMessageHint(tOSMessageType::omtGeneral, gProgStr[5016], QString());
  else if (changes.Developer)
    OSShowMessageHint(tOSMessageType::omtGeneral, gProgStr[5019], QString());
}

void tVMPreferences::ApplyChangesOnClose()
{
  SaveApplyChanges(false);
  // Resumes the exercise paused by PrepareToShow, after the changes are applied.
  if (KorKernel && KorKernel->Exercises())
    KorKernel->Exercises()->SetSelectedPaused(false);
}

void tVMPreferences::ApplyChangesOnExit()
{
  // Saves only; it neither notifies nor resumes the exercise.
  SaveApplyChanges(true);
}
