// The preferences catalogue: id names, titles, option titles and the rules that hide rows.
#include "screens/setup/uVMPreferences.h"

#include "foundation/uDeveloperSettings.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "sound/uMidi.h"
#include "sound/uMidiDevices.h"
#include "sound/uMidiOut.h"
#include "sound/uProfiles.h"
#include "theory/uKey.h"
#include "users/uEnumString.h"

#include <array>

namespace {

using enum tPreferenceSettingID;

// The names sit in enum order, so the name of id N is at index N - 100; for example, 218 maps to
// index 118, the last of the 119 entries.
constexpr std::array<const char*, 119> cSettingIDNames = {
  "None", "VocalRange", "CustomRangeLo", "CustomRangeHi", "CustomRangeClef", "GRPStaff", "StaffJazzFont",
  "StaffNoteSpacing", "StaffMouseAccidentals", "TransposingInstrument", "HomeScreen", "VisibleHomeElements",
  "VisibleHomeElementsPath", "ResumeTrainingMode", "GRPOptions", "MultipleChoiceEvaluate", "SoundEffects",
  "AutoInsertToneDelay", "Language", "AltCloudURL", "LatencyCompensateBuiltin", "LatencyCompensateBluetooth",
  "PrimaryProfile", "GRPKeyboardSettings", "KeyboardInstrument", "KeyboardAttack", "KeyboardChannel",
  "GRPFingerboardSettings", "StringProfile", "FingerboardInstrument", "FingerboardAttack", "FingerboardChannel",
  "FingerboardColor", "FingerboardLefthanded", "GRPProfileMetronome", "MetronomeInstrument", "MetronomeAttack",
  "MetronomeChannel", "Metronome1beatInstrument", "Metronome1beatAttack", "GRPProfileClap", "ClapInstrument",
  "ClapAttack", "ClapChannel", "ClapSustainedInstrument", "ClapSustainedAttack", "ClapSustainedChannel",
  "GRPMidiDevices", "MidiOutDevicePitch", "MidiOutDevicePerc", "MidiOutProgChange", "MidiInDevice",
  "MidiInSingleToneInput", "GRPAudio", "AudioInDevice", "AudioBuffersize", "AudioOutDevice", "ShowMicWizard",
  "RequestMicPermission", "GRPRemoteControl", "RemoteNewQuestion", "RemoteNewQuestionChannel",
  "RemoteNewQuestionType", "RemoteNewQuestionNumber", "RemoteRepeatQuestion", "RemoteRepeatQuestionChannel",
  "RemoteRepeatQuestionType", "RemoteRepeatQuestionNumber", "RemoteButton3", "RemoteButton3Channel",
  "RemoteButton3Type", "RemoteButton3Number", "RemoteButton4", "RemoteButton4Channel", "RemoteButton4Type",
  "RemoteButton4Number", "RemoteStop", "RemoteStopChannel", "RemoteStopType", "RemoteStopNumber", "RemoteUndo",
  "RemoteUndoChannel", "RemoteUndoType", "RemoteUndoNumber", "RemoteInsertTone", "RemoteInsertToneChannel",
  "RemoteInsertToneType", "RemoteInsertToneNumber", "SendFeedback", "SendFeedbackEmail", "GRPResetApp",
  "ResetSettings", "DeleteResults", "ClearCloudCache", "About", "ManualCheckForUpdates", "AutoCheckForUpdates",
  "AutoDownloadUpdates", "Developer", "ResetDeveloperSettings", "DeveloperUseDX", "DeveloperUseDXInDX9Mode",
  "DeveloperUseDXSoftware", "DeveloperUseDirect2D", "DeveloperUseGDIPlusClearType", "DeveloperUseGPUCanvas",
  "DeveloperUseMetal", "DeveloperUseVulkan", "DeveloperUseSkia", "DeveloperUseSkiaRaster",
  "DeveloperUseSamplerate48000", "DeveloperUseLowLatencyInput", "DeveloperShowRhythmTiming",
  "DeveloperShowNoteVelocity", "LatencyCompensateInputKeyboard", "LatencyCompensateInputMouse",
  "LatencyCompensateInputTouch", "LatencyCompensateInputMidi", "LatencyCompensateInputAudio"};

// The check ties the table's length to the enum's range, so adding an id without a name fails to
// compile. It does not check that the names are in the right order.
static_assert(cSettingIDNames.size() == cPreferenceSettingIDLast - cPreferenceSettingIDFirst + 1);

// Title line per id 100..199 (0: no title; negative: the line without colon).
struct tTitleLine
{
  // Ids missing from this table, such as CustomRangeLo, StaffJazzFont or VisibleHomeElements, have
  // no title. The remote ids listed in the enum never reach this table, because SettingTitle
  // handles them first.
  tPreferenceSettingID fID;
  int fLine;
};

constexpr tTitleLine cTitleLines[] = {
  {VocalRange, 1735}, {GRPStaff, 4760}, {StaffMouseAccidentals, 3445}, {TransposingInstrument, 162},
  {HomeScreen, 4770}, {ResumeTrainingMode, 4773}, {GRPOptions, 912}, {MultipleChoiceEvaluate, 4756},
  {SoundEffects, 175}, {AutoInsertToneDelay, 187}, {Language, 76}, {AltCloudURL, 4784},
  {LatencyCompensateBuiltin, 157}, {LatencyCompensateBluetooth, 158}, {PrimaryProfile, 4741},
  {GRPKeyboardSettings, 4744}, {KeyboardInstrument, 4745}, {KeyboardAttack, -132}, {KeyboardChannel, -120},
  {GRPFingerboardSettings, 4750}, {StringProfile, 4751}, {FingerboardInstrument, 4745},
  {FingerboardAttack, -132}, {FingerboardChannel, -120}, {FingerboardColor, 4715},
  {FingerboardLefthanded, 3750}, {GRPProfileMetronome, -115}, {MetronomeInstrument, 4745},
  {MetronomeAttack, -132}, {MetronomeChannel, -120}, {Metronome1beatInstrument, 4745},
  {Metronome1beatAttack, -132}, {GRPProfileClap, -110}, {ClapInstrument, 4745}, {ClapAttack, -132},
  {ClapChannel, -120}, {ClapSustainedInstrument, 4745}, {ClapSustainedAttack, -132},
  {ClapSustainedChannel, -120}, {GRPMidiDevices, 139}, {MidiOutDevicePitch, -148}, {MidiOutDevicePerc, -149},
  {MidiOutProgChange, 126}, {MidiInDevice, 156}, {MidiInSingleToneInput, -142}, {GRPAudio, 174},
  {AudioInDevice, 156}, {AudioBuffersize, 4731}, {AudioOutDevice, 156}, {ShowMicWizard, 5601},
  {RequestMicPermission, 560}, {GRPRemoteControl, 5153}, {SendFeedback, 5095}, {SendFeedbackEmail, 5096},
  {GRPResetApp, 4820}, {ResetSettings, 4822}, {DeleteResults, 26}, {ClearCloudCache, 4832}, {About, 85},
  {AutoCheckForUpdates, 5055}, {AutoDownloadUpdates, 5056}, {Developer, 4838},
  {ResetDeveloperSettings, 4822}};

// The enabled ids' title lines of the seven remote messages, in message order.
constexpr std::array<int, 7> cRemoteTitleLines = {205, 191, 192, 193, 194, 208, 195};

// The remote ids 160..187 form seven blocks of four: enabled, channel, type and number, in the
// enum's order.
constexpr int cRemoteFirst = int(RemoteNewQuestion);
constexpr int cRemoteLast = int(RemoteInsertToneNumber);
// The developer range runs from 200 up to the last id, 218, so it also covers the latency input
// ids 214..218.
constexpr int cDeveloperFirst = int(DeveloperUseDX);

}  // namespace

bool IsPreferenceSettingTag(int aTag)
{
  // The value 100 (None) is excluded, so a control tag of 100 counts as no setting.
  return aTag > cPreferenceSettingIDFirst && aTag <= cPreferenceSettingIDLast;
}

QString PreferenceSettingIDName(int aSettingID)
{
  // Unlike IsPreferenceSettingTag, 100 is accepted here and gives "None".
  if (aSettingID < cPreferenceSettingIDFirst || aSettingID > cPreferenceSettingIDLast)
    return {};
  return QString::fromLatin1(cSettingIDNames[size_t(aSettingID - cPreferenceSettingIDFirst)]);
}

QString PreferenceSettingIDNameOrNumber(int aSettingID)
{
  const QString name = PreferenceSettingIDName(aSettingID);
  // An id outside 100..218 warns with its plain number, for example "250".
  return name.isEmpty() ? QString::number(aSettingID) : name;
}

void tVMPreferences::SetDeviceLists(tMidiOutList* aOutputs, tMidiInList* aInputs)
{
  // A nullptr for either list makes that lookup fall back to gMidi's list again.
  fOutputs = aOutputs;
  fInputs = aInputs;
}

tMidiOutList* tVMPreferences::Outputs() const
{
  if (fOutputs)
    return fOutputs;
  // Without a set list and without gMidi, the result is nullptr, and the visibility rules then
  // treat both devices as the default sound bank.
  return gMidi ? gMidi->Output() : nullptr;
}

tMidiInList* tVMPreferences::Inputs() const
{
  if (fInputs)
    return fInputs;
  return gMidi ? gMidi->Input() : nullptr;
}

QString tVMPreferences::SettingTitle(int aSettingID) const
{
  if (aSettingID >= cRemoteFirst && aSettingID <= cRemoteLast) {
    const int message = (aSettingID - cRemoteFirst) / 4;
    switch ((aSettingID - cRemoteFirst) % 4) {
      case 0:
        return gProgStr[cRemoteTitleLines[size_t(message)]];
      case 1:
        return gProgStr[4705] + gProgStr.GetColon(0);
      case 2:
        return gProgStr[4706] + gProgStr.GetColon(0);
      default:
        return gProgStr[4707] + gProgStr.GetColon(0);
    }
  }
  // 195 lies below the developer range, so it is handled before it, and an ellipsis is appended.
  if (aSettingID == int(tPreferenceSettingID::ManualCheckForUpdates))
    return gProgStr[4915] + QStringLiteral("...");
  if (aSettingID >= cDeveloperFirst && aSettingID <= cPreferenceSettingIDLast) {
    // Setting ids map onto developer ids by offset, so 200 becomes 1 and 218 becomes 19.
    const auto id = tDeveloperSettingId(aSettingID - cDeveloperFirst + 1);
    if (aSettingID >= int(LatencyCompensateInputKeyboard))
      return tDeveloperSettings::DisplayName(id) + QStringLiteral(" - ") + gProgStr[157];
    return tDeveloperSettings::DisplayName(id);
  }
  // The search is linear, and the first matching entry wins.
  for (const tTitleLine& entry : cTitleLines) {
    if (int(entry.fID) != aSettingID)
      continue;
    return entry.fLine < 0 ? gProgStr.LineWithoutColon(-entry.fLine) : gProgStr[entry.fLine];
  }
  return {};
}

QString tVMPreferences::OptionTitle(int aSettingID, int aOption) const
{
  switch (tPreferenceSettingID(aSettingID)) {
    case VocalRange:
      // Options outside the enum's range give "" instead of being cast.
      if (aOption >= 0 && aOption < EnumCount<tToneRangeOption>())
        return AccidentalSignsForDisplay(tEnumString::ToneRangeOption(tToneRangeOption(aOption)));
      return {};
    case StaffJazzFont:
      return gProgStr[aOption > 0 ? 198 : 197];
    case StaffNoteSpacing:
      if (aOption >= 0 && aOption < EnumCount<tStaffTimeNotationMode>())
        return tEnumString::NoteSpacing(tStaffTimeNotationMode(aOption));
      return {};
    case TransposingInstrument:
      // The key name and the instrument lines ("in B{b}") read with the signs.
      return AccidentalSignsForDisplay(gTonesNaming().GetTransposingInstrumentText(aOption));
    case PrimaryProfile:
      // The option is read as a sound profile index below spNone. A profile missing from gProfiles
      // gives "".
      if (gProfiles && aOption >= 0 && aOption < int(tSoundProfileID::spNone)) {
        if (tProfile* profile = gProfiles->GetProfile(tSoundProfileID(aOption)))
          return profile->Caption();
      }
      return {};
    case FingerboardColor:
      if (aOption >= 0 && aOption < EnumCount<tStringFretboard>())
        return tEnumString::StringFretboard(tStringFretboard(aOption));
      return {};
    default:
      return {};
  }
}

QString tVMPreferences::GetSettingIDTitleStr(int aSettingID, int aOption) const
{
  // None and anything outside 101..218 give "" before any title is looked up. Options -1..-99
  // still go to OptionTitle, which gives "" for most ids.
  if (aSettingID <= cPreferenceSettingIDFirst || aSettingID > cPreferenceSettingIDLast)
    return {};
  // Any option of -100 or lower asks for the row's own title rather than an option's.
  if (aOption <= -100)
    return SettingTitle(aSettingID);
  return OptionTitle(aSettingID, aOption);
}

QString tVMPreferences::GetSettingIDSettingStr(int aSettingID) const
{
  auto caption = [](tSoundProfileID aID) {
    tProfile* profile = gProfiles ? gProfiles->GetProfile(aID) : nullptr;
    return profile ? profile->Caption() : QString();
  };
  switch (tPreferenceSettingID(aSettingID)) {
    case VocalRange: {
      const int option = GetSettingInteger(aSettingID);
      const QString text = OptionTitle(aSettingID, option);
      // Only the custom range shows more detail, as "title: low - high (clef)", with the tones
      // written with their octave and accidental signs.
      if (option != int(tToneRangeOption::trCustom))
        return text;
      const tTonesNaming& naming = gTonesNaming();
      return QStringLiteral("%1: %2 - %3 (%4)")
          .arg(text,
               AccidentalSignsForDisplay(naming.GetStdToneNameWoctave(GetSettingInteger(int(CustomRangeLo)), true)),
               AccidentalSignsForDisplay(naming.GetStdToneNameWoctave(GetSettingInteger(int(CustomRangeHi)), true)),
               tEnumString::ClefSetting(tCleffSettingV6(GetSettingInteger(int(CustomRangeClef)))));
    }
    case GRPStaff:
      // The staff group summarises itself with the jazz font choice.
      return OptionTitle(int(StaffJazzFont), GetSettingInteger(int(StaffJazzFont)));
    case TransposingInstrument:
      return OptionTitle(aSettingID, GetSettingInteger(aSettingID));
    case PrimaryProfile:
      return caption(PrimaryProfileID());
    case StringProfile:
      return caption(StringsProfileID());
    case FingerboardColor:
      return OptionTitle(aSettingID, GetSettingInteger(aSettingID));
    case GRPKeyboardSettings:
      // The keyboard group always shows the piano profile, whichever profile is primary.
      return GetProfileInstrumentStr(tSoundProfileID::spPiano);
    case GRPFingerboardSettings:
      return GetProfileInstrumentStr(StringsProfileID());
    case GRPProfileMetronome:
      return GetProfileInstrumentStr(tSoundProfileID::spMetronome);
    case GRPProfileClap:
      return GetProfileInstrumentStr(tSoundProfileID::spClap);
    case KeyboardInstrument:
    case FingerboardInstrument:
    case MetronomeInstrument:
    case Metronome1beatInstrument:
    case ClapInstrument:
    case ClapSustainedInstrument:
      return GetProfileInstrumentStr(SettingIDToProfileID(aSettingID));
    case SendFeedback:
      // The summary of the feedback row is the first contact URL.
      return gContactInfo.GetURL(0);
    default:
      return {};
  }
}

bool tVMPreferences::AllowShowSetting(int aSettingID) const
{
  tMidiOutList* outputs = Outputs();
  auto typeOf = [](tMidiOut* aDevice) {
    // A missing device counts as the default sound bank, which hides the rows that need a real
    // device.
    return aDevice ? aDevice->DeviceType() : tMidiOutType::mtSoundFontDefault;
  };
  const tMidiOutType pitch = outputs ? typeOf(outputs->PitchDevice()) : tMidiOutType::mtSoundFontDefault;
  const tMidiOutType perc = outputs ? typeOf(outputs->PercussionDevice()) : tMidiOutType::mtSoundFontDefault;
  auto isBank = [](tMidiOutType aType) {
    return aType == tMidiOutType::mtSoundFontDefault || aType == tMidiOutType::mtSoundFont;
  };
  switch (tPreferenceSettingID(aSettingID)) {
    case KeyboardChannel:
    case FingerboardChannel:
    case ClapSustainedChannel:
      // Channel rows appear for any pitch device other than the default bank, including a user
      // sound font.
      return pitch != tMidiOutType::mtSoundFontDefault;
    case MetronomeChannel:
    case ClapChannel:
      // The metronome and clap channel rows follow the percussion device instead.
      return perc != tMidiOutType::mtSoundFontDefault;
    case MidiOutProgChange: {
      bool anyDevice = false;
      if (outputs) {
        // The loop stops at the first device that is not a sound bank.
        for (int i = 0; i < outputs->Count() && !anyDevice; ++i)
          anyDevice = !isBank(outputs->Items(i)->DeviceType());
      }
      // The row appears only when the list holds such a device and at least one of the pitch and
      // percussion devices is not a bank. For example, a hardware pitch device with the default
      // percussion bank shows the row, while two sound banks hide it.
      return anyDevice && !(isBank(pitch) && isBank(perc));
    }
    case MidiInSingleToneInput: {
      tMidiInList* inputs = Inputs();
      // The row appears only while an input device is selected.
      return inputs && inputs->SelectedDevice();
    }
    default:
      return true;
  }
}

bool tVMPreferences::GetDeveloperSettingEnabled(int aSettingID) const
{
  if (aSettingID < cDeveloperFirst || aSettingID > cPreferenceSettingIDLast) {
    kvWarnInternal(QStringLiteral("tVMPreferences.GetDeveloperSettingEnabled: Unsupported SettingID:%1")
                     .arg(PreferenceSettingIDNameOrNumber(aSettingID)));
    return false;
  }
  // Within 200..218, only 211 (DeveloperUseLowLatencyInput) reports false.
  return aSettingID != int(DeveloperUseLowLatencyInput);
}

QString tVMPreferences::MidiInRemoteMessageTypeToSettingsIdTitleStr(int aMessageType) const
{
  // The valid range is bound to the seven title lines, so only types 0..6 pass.
  if (aMessageType < 0 || aMessageType >= int(cRemoteTitleLines.size())) {
    kvWarnInternal(QStringLiteral("tVMPreferences.MidiInRemoteMessageTypeToSettingsIdTitleStr: Unsupported "
                                  "message type:%1")
                     .arg(aMessageType));
    // Id 100 fails the range check in GetSettingIDTitleStr, so an invalid type yields "".
    return GetSettingIDTitleStr(int(None), -100);
  }
  // Each message owns four ids, so type 2 maps to 160 + 8 = 168 (RemoteButton3), the enabled id of
  // its block.
  return GetSettingIDTitleStr(cRemoteFirst + 4 * aMessageType, -100);
}
