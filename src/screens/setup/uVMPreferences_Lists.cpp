// The preferences' choice lists: the entries of every combo row, the selected entry, what choosing
// an entry does (device changes with their fallbacks), and the instrument names of the summaries.
#include "screens/setup/uVMPreferences.h"

#include "foundation/uOSCommon_Notify.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSCommon_Text.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "sound/uAudioInput.h"
#include "sound/uAudioOutput.h"
#include "sound/uFluidsynth.h"
#include "sound/uMidi.h"
#include "sound/uMidiDevices.h"
#include "sound/uMidiOut.h"
#include "theory/uKey.h"
#include "users/uCourseMode.h"
#include "users/uCourseServices.h"
#include "users/uCourseStates.h"
#include "users/uEnumString.h"
#include "users/uUserInfo.h"
#include "users/uUserPreferences.h"

namespace {

using enum tPreferenceSettingID;

constexpr int cRemoteFirst = int(RemoteNewQuestion);
constexpr int cRemoteLast = int(RemoteInsertToneNumber);

tPreferenceChoice IntChoice(const QString& aText, int aValue)
{
  return {aText, tPreferenceObjectKind::pokInt, aValue, nullptr};
}

// The first entry whose integer object equals aValue; -1 when none.
int IndexOfValue(const tPreferenceChoiceList& aList, int aValue)
{
  // Entries of any other kind, such as the plain-text rows, never match, even when their Value
  // field is 0.
  for (size_t i = 0; i < aList.size(); ++i)
    if (aList[i].Kind == tPreferenceObjectKind::pokInt && aList[i].Value == aValue)
      return int(i);
  return -1;
}

// Exact, case-sensitive text comparison that returns the first match or -1. It is used where the
// stored selection is a name, such as the language or an audio device.
int IndexOfText(const tPreferenceChoiceList& aList, const QString& aText)
{
  for (size_t i = 0; i < aList.size(); ++i)
    if (aList[i].Text == aText)
      return int(i);
  return -1;
}

int IndexOfPointer(const tPreferenceChoiceList& aList, const void* aPointer)
{
  // A null pointer returns -1 at once, so a null selection never matches the plain-text rows,
  // whose Pointer is also null.
  if (!aPointer)
    return -1;
  for (size_t i = 0; i < aList.size(); ++i)
    if (aList[i].Pointer == aPointer)
      return int(i);
  return -1;
}

// Appends text-only entries of kind pokNone with no pointer, so selection in these lists goes by
// text.
void AddTexts(tPreferenceChoiceList& aList, const QStringList& aTexts)
{
  for (const QString& text : aTexts)
    aList.push_back({text, tPreferenceObjectKind::pokNone, 0, nullptr});
}

void AddObjects(tPreferenceChoiceList& aList, const tStringObjectList& aObjects, tPreferenceObjectKind aKind)
{
  for (const tStringObject& entry : aObjects)
    aList.push_back({entry.Text, entry.Object ? aKind : tPreferenceObjectKind::pokNone, 0, entry.Object});
}

// These three instrument settings take their lists and names from the percussion device and are
// listed by key rather than by program.
bool IsPercussionInstrumentID(int aSettingID)
{
  return aSettingID == int(MetronomeInstrument) || aSettingID == int(Metronome1beatInstrument) ||
         aSettingID == int(ClapInstrument);
}

}  // namespace

// ---- visible home elements ----

bool tVMPreferences::GetSettingListBool(int aSettingID, int aListItemID) const
{
  // Only VisibleHomeElements has per-item checkboxes; any other id warns and reads as unchecked.
  if (aSettingID != int(VisibleHomeElements)) {
    WarnUnsupported("GetSettingListBool", aSettingID);
    return false;
  }
  tCourseMode& mode = fUser->CourseMode();
  // Item -1 stands for the custom entry. Items from 0 up to the course-type count select a course
  // state by type.
  if (aListItemID == -1)
    return mode.CustomIsVisible() == tTriStateBoolean::tsbTrue;
  // Out-of-range items are turned into a null state instead of being cast to an invalid
  // tCourseType.
  tCourseState* state = aListItemID >= 0 && aListItemID < EnumCount<tCourseType>()
                            ? mode.GetItemByCourseType(tCourseType(aListItemID))
                            : nullptr;
  if (!state) {
    kvWarnInternal(QStringLiteral("tVMPreferences.GetSettingListBool: Unsupported aListItemID:%1 SettingID:%2")
                       .arg(aListItemID)
                       .arg(PreferenceSettingIDNameOrNumber(aSettingID)));
    return false;
  }
  // Only tsbTrue counts as visible, so any other tri-state value reads as unchecked.
  return state->GetIsVisible() == tTriStateBoolean::tsbTrue;
}

void tVMPreferences::SetSettingListBool(int aSettingID, int aListItemID, bool aValue)
{
  if (aSettingID != int(VisibleHomeElements)) {
    WarnUnsupported("SetSettingListBool", aSettingID);
    return;
  }
  tCourseMode& mode = fUser->CourseMode();
  // Items are numbered as in GetSettingListBool: -1 is the custom entry and other values are
  // course types. Unknown items warn and change nothing.
  if (aListItemID == -1) {
    mode.SetCustomIsVisible(BoolToTriState(aValue));
    return;
  }
  tCourseState* state = aListItemID >= 0 && aListItemID < EnumCount<tCourseType>()
                            ? mode.GetItemByCourseType(tCourseType(aListItemID))
                            : nullptr;
  if (!state) {
    kvWarnInternal(QStringLiteral("tVMPreferences.SetSettingListBool: Unsupported aListItemID:%1 SettingID:%2")
                       .arg(aListItemID)
                       .arg(PreferenceSettingIDNameOrNumber(aSettingID)));
    return;
  }
  state->SetIsVisible(BoolToTriState(aValue));
}

// ---- lists ----

void tVMPreferences::GetMidiInstrumentList(tPreferenceChoiceList& aList, bool aPercussive) const
{
  // Melodic instruments come from the pitch device's program list. Without an output list or a
  // pitch device, the list is left as it was.
  if (!aPercussive) {
    tMidiOutList* outputs = Outputs();
    if (!outputs || !outputs->PitchDevice())
      return;
    tStringObjectList programs;
    outputs->PitchDevice()->ListInstruments(0, &programs);
    // Entries with a tIntObject become integer choices holding the program number. Entries without
    // one stay text rows, which IndexOfValue skips.
    for (const tStringObject& entry : programs) {
      if (entry.Object)
        aList.push_back(IntChoice(entry.Text, static_cast<const tIntObject*>(entry.Object)->Value()));
      else
        aList.push_back({entry.Text, tPreferenceObjectKind::pokNone, 0, nullptr});
    }
    return;
  }
  // The default sound font lists keys 27 through 87 by name alone. Any other percussion device
  // lists every key from 0 to cGMPercussionNameCount - 1 with its number in front, e.g. "35 - "
  // followed by the name.
  if (PercussionDeviceIsDefaultSoundFont()) {
    for (int key = 27; key <= 87; ++key)
      aList.push_back(IntChoice(GMPercussionName(key), key));
    return;
  }
  for (int key = 0; key < cGMPercussionNameCount; ++key)
    aList.push_back(IntChoice(QStringLiteral("%1 - %2").arg(key).arg(GMPercussionName(key)), key));
}

void tVMPreferences::GetCustomToneRangeClefList(tPreferenceChoiceList& aList) const
{
  // Five clef choices in fixed order. Each value is the tCleffSettingV6 ordinal, which
  // SetSettingInteger range-checks when the entry is chosen.
  aList.clear();
  for (tCleffSettingV6 clef : {tCleffSettingV6::csAutoGF, tCleffSettingV6::csG, tCleffSettingV6::csG_8vb,
                               tCleffSettingV6::csF, tCleffSettingV6::csC})
    aList.push_back(IntChoice(tEnumString::ClefSetting(clef), int(clef)));
}

// With no output list or no percussion device, the default sound font is assumed, which matches
// the name-only percussion list.
bool tVMPreferences::PercussionDeviceIsDefaultSoundFont() const
{
  tMidiOutList* outputs = Outputs();
  tMidiOut* device = outputs ? outputs->PercussionDevice() : nullptr;
  return !device || device->DeviceType() == tMidiOutType::mtSoundFontDefault;
}

QString tVMPreferences::GetProfileInstrumentStr(tSoundProfileID aProfileID) const
{
  // spNone, and a melodic profile with no pitch device, both give an empty name.
  if (aProfileID == tSoundProfileID::spNone)
    return {};
  const tInstrumentSoundV6 sound = fSettings.GetSoundProfile(aProfileID);
  if (!sound.IsPercussive()) {
    tMidiOutList* outputs = Outputs();
    if (!outputs || !outputs->PitchDevice())
      return {};
    return outputs->PitchDevice()->InstrumentNameByProgram(sound.Instrument);
  }
  // Percussion names use the same two formats as GetMidiInstrumentList, so the summary text
  // matches the list row.
  if (PercussionDeviceIsDefaultSoundFont())
    return GMPercussionName(sound.Tone);
  return QStringLiteral("%1 - %2").arg(sound.Tone).arg(GMPercussionName(sound.Tone));
}

QString tVMPreferences::GetProfileMidiDeviceStr(int aSettingID) const
{
  tMidiOutList* outputs = Outputs();
  if (!outputs)
    return {};
  const bool percussion = IsPercussionInstrumentID(aSettingID);
  tMidiOut* device = percussion ? outputs->PercussionDevice() : outputs->PitchDevice();
  // A missing device or the default sound font gives an empty string. Otherwise the text is a
  // pitch or percussion label, a space and the device name.
  if (!device || device->DeviceType() == tMidiOutType::mtSoundFontDefault)
    return {};
  return gProgStr[percussion ? 149 : 148] + QLatin1Char(' ') + device->DeviceName();
}

void tVMPreferences::GetStringListOptions(int aSettingID, tPreferenceChoiceList& aList, int& aSelectedIndex)
{
  // The list is rebuilt from scratch and the selection starts at -1. Every early return leaves it
  // at -1 when nothing matches.
  aList.clear();
  aSelectedIndex = -1;
  // Remote ids other than the enabled flag of their group (offset 0) get their own value lists.
  // Offset-0 ids fall through to the switch below and warn there.
  if (aSettingID >= cRemoteFirst && aSettingID <= cRemoteLast && (aSettingID - cRemoteFirst) % 4 != 0) {
    switch ((aSettingID - cRemoteFirst) % 4) {
      case 1:
        // Entry 0, "*", stands for all channels, and entries 1 to 16 are the channels. The stored
        // channel is 0-based and "all channels" reads as -1, so adding 1 lands on the right row:
        // -1 selects "*", and a stored 3 selects row 4, whose text is "4".
        aList.push_back(IntChoice(QStringLiteral("*"), 0));
        for (int channel = 1; channel <= 16; ++channel)
          aList.push_back(IntChoice(QString::number(channel), channel));
        aSelectedIndex = GetMidiInRemoteMessage(aSettingID, tMidiInRemoteMessageOption::Channel) + 1;
        return;
      case 2:
        // Three message types with values 0 to 2; the selection is looked up by value, not by
        // position.
        for (int type = 0; type < 3; ++type)
          aList.push_back(IntChoice(gProgStr[4709 + type], type));
        aSelectedIndex = IndexOfValue(aList, GetMidiInRemoteMessage(aSettingID, tMidiInRemoteMessageOption::Type));
        return;
      default: {
        const int index = SettingsIdToMidiInRemoteMessageIndex(aSettingID);
        // The message's SafeType decides which value list the number field offers.
        const tMidiInMessageType type = fSettings.D.Midi.MidiInRemoteMessages[size_t(index)].SafeType();
        switch (type) {
          case tMidiInMessageType::mitTone:
            // For tones and controllers the row index equals the number, which the selection below
            // relies on.
            for (int key = 0; key < 128; ++key)
              aList.push_back(IntChoice(QStringLiteral("%1 - %2").arg(key).arg(
                                            AccidentalSignsForDisplay(gTonesNaming().GetStdToneNameWoctave(key, true))),
                                        key));
            break;
          case tMidiInMessageType::mitController:
            for (int number = 0; number < 128; ++number)
              aList.push_back(IntChoice(QString::number(number), number));
            // Controller 64 gets an extra label after its number.
            aList[64].Text = QStringLiteral("64 - ") + gProgStr[3864];
            break;
          // Program change reuses the pitch device's melodic instrument list.
          case tMidiInMessageType::mitProgramChange: GetMidiInstrumentList(aList, false); break;
          default:
            kvWarnInternal(
                QStringLiteral("tVMPreferences.GetStringListOptions: Unsupported GetMidiInMessageType:%1 SettingID:%2")
                    .arg(int(type))
                    .arg(PreferenceSettingIDNameOrNumber(aSettingID)));
            // An unknown type leaves the list empty and the selection at -1.
            return;
        }
        const int number = GetMidiInRemoteMessage(aSettingID, tMidiInRemoteMessageOption::Number);
        // The stored number is used directly as the row index; a number past the end selects
        // nothing.
        aSelectedIndex = number < int(aList.size()) ? number : -1;
        return;
      }
    }
  }
  switch (tPreferenceSettingID(aSettingID)) {
    case CustomRangeClef:
      GetCustomToneRangeClefList(aList);
      // Clef selection goes by the stored value, so the order of the entries does not matter here.
      aSelectedIndex = IndexOfValue(aList, GetSettingInteger(aSettingID));
      return;
    case VisibleHomeElements:
    case VisibleHomeElementsPath: {
      tTextIntList entries;
      if (aSettingID == int(VisibleHomeElements))
        fUser->CourseMode().VisibleCoursesList(entries);
      else
        fUser->CourseMode().VisibleCoursesPathList(entries);
      // These lists carry values but no selection; their checkboxes are read through
      // GetSettingListBool.
      for (const auto& [text, value] : entries)
        aList.push_back(IntChoice(text, value));
      return;
    }
    case Language: {
      QStringList languages;
      tLanguages::ListLanguages(languages);
      AddTexts(aList, languages);
      // Languages are matched against the exact text stored in the user's preferences.
      aSelectedIndex = IndexOfText(aList, fUser->Preferences().Language());
      return;
    }
    case KeyboardInstrument:
    case FingerboardInstrument:
    case ClapSustainedInstrument:
    case MetronomeInstrument:
    case Metronome1beatInstrument:
    case ClapInstrument:
      // Percussive settings get the key list and the others get the program list. The stored
      // value, as returned by GetSettingInteger, is the matching key or program number.
      GetMidiInstrumentList(aList, IsPercussionInstrumentID(aSettingID));
      aSelectedIndex = IndexOfValue(aList, GetSettingInteger(aSettingID));
      return;
    case StringProfile: {
      // Without the global profile list, the list stays empty.
      if (!gProfiles)
        return;
      tStringObjectList profiles;
      gProfiles->ListInstrumentProfiles(&profiles, true);
      AddObjects(aList, profiles, tPreferenceObjectKind::pokProfile);
      // The row whose profile has the current strings profile id is selected. Rows without a
      // profile pointer are skipped.
      for (size_t i = 0; i < aList.size(); ++i)
        if (aList[i].Pointer && static_cast<tProfile*>(aList[i].Pointer)->ProfileID() == fStringsProfileID) {
          aSelectedIndex = int(i);
          break;
        }
      return;
    }
    case MidiOutDevicePitch:
    case MidiOutDevicePerc: {
      tMidiOutList* outputs = Outputs();
      if (!outputs)
        return;
      tStringObjectList devices;
      outputs->ListDevices(&devices);
      AddObjects(aList, devices, tPreferenceObjectKind::pokDevice);
      // Pitch and percussion share one device list; they differ only in which device pointer is
      // marked as selected.
      aSelectedIndex = IndexOfPointer(aList, aSettingID == int(MidiOutDevicePitch) ? outputs->PitchDevice()
                                                                                   : outputs->PercussionDevice());
      return;
    }
    case MidiInDevice: {
      tMidiInList* inputs = Inputs();
      if (!inputs)
        return;
      tStringObjectList devices;
      inputs->ListDevices(&devices);
      AddObjects(aList, devices, tPreferenceObjectKind::pokDevice);
      // Selection compares device pointers, so having no selected device gives -1.
      aSelectedIndex = IndexOfPointer(aList, inputs->SelectedDevice());
      return;
    }
    case AudioInDevice: {
      if (!gAudioInput)
        return;
      QStringList devices;
      gAudioInput->ListDevices(devices);
      AddTexts(aList, devices);
      // Matched by the name of the device in use.
      aSelectedIndex = IndexOfText(aList, gAudioInput->DeviceName());
      return;
    }
    case AudioBuffersize: {
      // Two fixed sizes are offered. An unset or missing stored size (below 1) is shown as 256,
      // and a stored size other than 256 or 512 selects nothing.
      aList.push_back(IntChoice(gProgStr[4733], 256));
      aList.push_back(IntChoice(gProgStr[4735], 512));
      const int stored = gClientSettings ? gClientSettings->FluidBufferSize : -1;
      aSelectedIndex = IndexOfValue(aList, stored < 1 ? 256 : stored);
      return;
    }
    case AudioOutDevice: {
      if (!gAudioOutput)
        return;
      // The device list is refreshed before it is read.
      gAudioOutput->UpdateDevices();
      QStringList devices;
      gAudioOutput->ListDevices(devices);
      AddTexts(aList, devices);
      aSelectedIndex = IndexOfText(aList, gAudioOutput->OutputDeviceName());
      return;
    }
    default: WarnUnsupported("GetStringListOptions", aSettingID); return;
  }
}

void tVMPreferences::SetStringListOption(int aSettingID, const QString& aText, const tPreferenceChoice* aObject)
{
  // Warns and returns false unless the chosen entry is an integer choice; the caller then leaves
  // the setting unchanged.
  auto integerObject = [&]() -> bool {
    if (aObject && aObject->Kind == tPreferenceObjectKind::pokInt)
      return true;
    kvWarnInternal(QStringLiteral("tVMPreferences.SetStringListOption: not tIntObject SettingID:%1")
                       .arg(PreferenceSettingIDNameOrNumber(aSettingID)));
    return false;
  };
  // Remote channel, type and number rows store the entry's value through SetSettingInteger. On the
  // channel row, value 0 ("*") means all channels.
  if (aSettingID >= cRemoteFirst && aSettingID <= cRemoteLast && (aSettingID - cRemoteFirst) % 4 != 0) {
    if (integerObject())
      SetSettingInteger(aSettingID, aObject->Value);
    return;
  }
  switch (tPreferenceSettingID(aSettingID)) {
    case CustomRangeClef:
    case KeyboardInstrument:
    case FingerboardInstrument:
    case ClapSustainedInstrument:
    case MetronomeInstrument:
    case Metronome1beatInstrument:
    case ClapInstrument:
      // Clef and instrument values are the integers that GetStringListOptions put into the lists.
      if (integerObject())
        SetSettingInteger(aSettingID, aObject->Value);
      return;
    // The language is stored by its displayed text.
    case Language: fUser->Preferences().SetLanguage(aText); return;
    case StringProfile:
      // Only entries that carry a profile pointer can be chosen; AddObjects made the null-object
      // rows pokNone.
      if (!aObject || aObject->Kind != tPreferenceObjectKind::pokProfile || !aObject->Pointer) {
        kvWarnInternal(QStringLiteral("tVMPreferences.SetStringListOption: not tProfile SettingID:%1")
                           .arg(PreferenceSettingIDNameOrNumber(aSettingID)));
        return;
      }
      SetStringsProfileID(static_cast<tProfile*>(aObject->Pointer)->ProfileID());
      return;
    // Device choices are passed on by name; the change methods below handle failure and fallback.
    case MidiOutDevicePitch: ChangeOutputDevice(true, aText); return;
    case MidiOutDevicePerc: ChangeOutputDevice(false, aText); return;
    case MidiInDevice: ChangeInputDevice(aText); return;
    case AudioInDevice:
      // Audio input and output take the name directly. Without the global object, the choice is
      // dropped.
      if (gAudioInput)
        gAudioInput->SetUserChosenDeviceName(aText);
      return;
    case AudioBuffersize:
      if (integerObject() && gSoundFonts)
        gSoundFonts->SetAudioPeriodSize(aObject->Value);
      return;
    case AudioOutDevice:
      if (gAudioOutput)
        gAudioOutput->SetOutputDeviceName(aText);
      return;
    default: WarnUnsupported("SetStringListOption", aSettingID); return;
  }
}

// ---- device changes ----

void tVMPreferences::ChangeOutputDevice(bool aPitch, const QString& aText)
{
  tMidiOutList* outputs = Outputs();
  if (!outputs)
    return;
  // The choice is recorded first; the list then reports which device is actually open.
  if (aPitch)
    outputs->SetUserChosenPitchDevice(aText);
  else
    outputs->SetUserChosenPercussionDevice(aText);
  tMidiOut* opened = aPitch ? outputs->PitchDevice() : outputs->PercussionDevice();
  const QString& chosen = aPitch ? outputs->UserChosenPitchDevice() : outputs->UserChosenPercussionDevice();
  QString inUse = aText;
  // If the opened device's name differs from the chosen one, another device is in use. The alert
  // names the chosen device and the fallback.
  if (opened && chosen != opened->DeviceName()) {
    inUse = opened->DeviceName();
    const QString error = aPitch ? QStringLiteral("Error opening MIDI device: %1")
                                 : QStringLiteral("Error opening MIDI output device: %1");
    OSShowMessageHint(tOSMessageType::omtAlert, error.arg(aText), QStringLiteral("Falling back to: %1").arg(inUse));
  }
  // The channel defaults below apply only when the device in use is the default synth, and only if
  // that synth has a non-empty name.
  if (!gMidi || gMidi->DefaultSynthName().isEmpty() || inUse != gMidi->DefaultSynthName())
    return;
  // The default synthesiser plays each profile on its own channel: the defaults, without test tones.
  fSilence = true;
  auto setDefault = [this](tPreferenceSettingID aID, tSoundProfileID aProfile) {
    // Default channels are 0-based while the channel settings are 1-based, hence the +1;
    // SetSettingInteger subtracts it again.
    SetSettingInteger(int(aID), tProfiles::GetDefaultProfileValues(aProfile).Channel + 1);
  };
  if (aPitch) {
    // The pitch device resets the keyboard, fingerboard and sustained-clap channels. The
    // fingerboard value comes from the guitar defaults and is written into the current strings
    // profile.
    setDefault(KeyboardChannel, tSoundProfileID::spPiano);
    setDefault(FingerboardChannel, tSoundProfileID::spGuitar);
    setDefault(ClapSustainedChannel, tSoundProfileID::spClapSustained);
  } else {
    // The percussion device resets the metronome and clap channels; the one-beat metronome has no
    // channel setting.
    setDefault(MetronomeChannel, tSoundProfileID::spMetronome);
    setDefault(ClapChannel, tSoundProfileID::spClap);
  }
  fSilence = false;
}

void tVMPreferences::ChangeInputDevice(const QString& aText)
{
  tMidiInList* inputs = Inputs();
  if (!gMidi || !inputs)
    return;
  // The previous device and the previous choice are kept so that a failed choice can be undone.
  tMidiInWindows* previous = inputs->SelectedDevice();
  const QString previousChoice = inputs->UserChosenDevice();
  // True when the running input was started by this screen.
  const bool startedHere = gMidiInIndex == cPreferencesMidiInCaller;
  inputs->SetUserChosenDevice(aText);
  tMidiInWindows* selected = inputs->SelectedDevice();
  // The choice counts only if the selected device is the one named; a different name means the
  // list fell back to another device.
  bool usable = selected && selected->DeviceName() == aText;
  if (usable) {
    if (startedHere) {
      // An input run by this screen is restarted so that it reopens on the new device; success
      // means it is open afterwards.
      inputs->Stop();
      inputs->Start(cPreferencesMidiInCaller);
      usable = selected->Opened();
    } else if (!selected->Opened()) {
      // Only a port that opens can be chosen; it is closed again while nobody listens.
      usable = selected->Open();
      if (usable)
        selected->Close();
    }
  }
  if (usable)
    return;
  OSShowMessageHint(tOSMessageType::omtAlert, QStringLiteral("Error opening MIDI input device: %1").arg(aText),
                    QString());
  // The input stays as it was.
  if (startedHere)
    inputs->Stop();
  // The device and the user's choice are both restored. The input is restarted only if this screen
  // had it running and there was a previous device.
  inputs->SetSelectedDevice(previous);
  inputs->SetUserChosenDevice(previousChoice);
  if (startedHere && previous)
    inputs->Start(cPreferencesMidiInCaller);
}
