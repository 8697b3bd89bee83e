// The view model of the preferences screen: the catalogue of setting ids (pages, rows, titles,
// summaries and the rules that hide rows).
#pragma once

#include "sound/uProfiles.h"
#include "users/uClientSettings.h"
#include "users/uUserSettings.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class tMidiOutList;
class tMidiInList;
class tUserInfo;
#include "theory/uExSetupDataV6.h"

// One byte, ordinal values 100..218. A control tag of 100 or less is no setting at all.
enum class tPreferenceSettingID : uint8_t {
  None = 100,
  VocalRange,
  CustomRangeLo,
  CustomRangeHi,
  CustomRangeClef,
  GRPStaff,
  StaffJazzFont,
  StaffNoteSpacing,
  StaffMouseAccidentals,
  TransposingInstrument,
  HomeScreen,  // 110
  VisibleHomeElements,
  VisibleHomeElementsPath,
  ResumeTrainingMode,
  GRPOptions,
  MultipleChoiceEvaluate,
  SoundEffects,
  AutoInsertToneDelay,
  Language,
  AltCloudURL,
  LatencyCompensateBuiltin,  // 120
  LatencyCompensateBluetooth,
  PrimaryProfile,
  GRPKeyboardSettings,
  KeyboardInstrument,
  KeyboardAttack,
  KeyboardChannel,
  GRPFingerboardSettings,
  StringProfile,
  FingerboardInstrument,
  FingerboardAttack,  // 130
  FingerboardChannel,
  FingerboardColor,
  FingerboardLefthanded,
  GRPProfileMetronome,
  MetronomeInstrument,
  MetronomeAttack,
  MetronomeChannel,
  Metronome1beatInstrument,
  Metronome1beatAttack,
  GRPProfileClap,  // 140
  ClapInstrument,
  ClapAttack,
  ClapChannel,
  ClapSustainedInstrument,
  ClapSustainedAttack,
  ClapSustainedChannel,
  GRPMidiDevices,
  MidiOutDevicePitch,
  MidiOutDevicePerc,
  MidiOutProgChange,  // 150
  MidiInDevice,
  MidiInSingleToneInput,
  GRPAudio,
  AudioInDevice,
  AudioBuffersize,
  AudioOutDevice,
  ShowMicWizard,
  RequestMicPermission,
  GRPRemoteControl,
  RemoteNewQuestion,  // 160
  RemoteNewQuestionChannel,
  RemoteNewQuestionType,
  RemoteNewQuestionNumber,
  RemoteRepeatQuestion,
  RemoteRepeatQuestionChannel,
  RemoteRepeatQuestionType,
  RemoteRepeatQuestionNumber,
  RemoteButton3,
  RemoteButton3Channel,
  RemoteButton3Type,  // 170
  RemoteButton3Number,
  RemoteButton4,
  RemoteButton4Channel,
  RemoteButton4Type,
  RemoteButton4Number,
  RemoteStop,
  RemoteStopChannel,
  RemoteStopType,
  RemoteStopNumber,
  RemoteUndo,  // 180
  RemoteUndoChannel,
  RemoteUndoType,
  RemoteUndoNumber,
  RemoteInsertTone,
  RemoteInsertToneChannel,
  RemoteInsertToneType,
  RemoteInsertToneNumber,
  SendFeedback,
  SendFeedbackEmail,
  GRPResetApp,  // 190
  ResetSettings,
  DeleteResults,
  ClearCloudCache,
  About,
  ManualCheckForUpdates,
  AutoCheckForUpdates,
  AutoDownloadUpdates,
  Developer,
  ResetDeveloperSettings,
  DeveloperUseDX,  // 200
  DeveloperUseDXInDX9Mode,
  DeveloperUseDXSoftware,
  DeveloperUseDirect2D,
  DeveloperUseGDIPlusClearType,
  DeveloperUseGPUCanvas,
  DeveloperUseMetal,
  DeveloperUseVulkan,
  DeveloperUseSkia,
  DeveloperUseSkiaRaster,
  DeveloperUseSamplerate48000,  // 210
  DeveloperUseLowLatencyInput,
  DeveloperShowRhythmTiming,
  DeveloperShowNoteVelocity,
  LatencyCompensateInputKeyboard,
  LatencyCompensateInputMouse,
  LatencyCompensateInputTouch,
  LatencyCompensateInputMidi,
  LatencyCompensateInputAudio  // 218
};

inline constexpr int cPreferenceSettingIDFirst = 100;
inline constexpr int cPreferenceSettingIDLast = 218;

// The four parts of a remote message a setting id edits.
enum class tMidiInRemoteMessageOption : uint8_t { Enabled, Type, Number, Channel };

// The three kinds of header rows of the detail list.
enum class tDetailHeaderItemType : uint8_t { dhtHeader, dhtSubHeader, dhtFooter };

// One entry of a choice list: its text and the object riding along (an integer value, a sound
// profile or a device).
enum class tPreferenceObjectKind : uint8_t { pokNone, pokInt, pokProfile, pokDevice };
struct tPreferenceChoice
{
  QString Text;
  tPreferenceObjectKind Kind = tPreferenceObjectKind::pokNone;
  int Value = 0;
  void* Pointer = nullptr;
};
using tPreferenceChoiceList = std::vector<tPreferenceChoice>;

// The MIDI input caller id of the preferences screen.
inline constexpr int cPreferencesMidiInCaller = 15;

// True for a tag that names a setting (101..218).
bool IsPreferenceSettingTag(int aTag);
// The id's name ("RemoteNewQuestionChannel"); "" for a value outside 100..218.
QString PreferenceSettingIDName(int aSettingID);
// The name of an id, for warnings: the table's name, or the number for a value outside the table.
QString PreferenceSettingIDNameOrNumber(int aSettingID);

class tVMPreferences
{
public:
  tVMPreferences();
  ~tVMPreferences();
  tVMPreferences(const tVMPreferences&) = delete;
  tVMPreferences& operator=(const tVMPreferences&) = delete;

  // The title of the setting for aOption <= -100, else the title of option aOption. Ids without a
  // title give "" and no warning.
  QString GetSettingIDTitleStr(int aSettingID, int aOption) const;
  // The summary text under a master-list entry; "" for ids without one. (The instrument names of
  // the profile pages come with the choice lists and are not shown yet.)
  QString GetSettingIDSettingStr(int aSettingID) const;
  // False for rows hidden under the current devices.
  bool AllowShowSetting(int aSettingID) const;
  // True for 200..218 except DeveloperUseLowLatencyInput; other ids warn and give false.
  bool GetDeveloperSettingEnabled(int aSettingID) const;
  // The title of the enabled id of a remote message type; a type outside 0..6 warns and gives "".
  QString MidiInRemoteMessageTypeToSettingsIdTitleStr(int aMessageType) const;

  // Values. Working copies of the login user's profile and settings, taken over on close.
  tUserInfo& User() const { return *fUser; }
  tUserSettings& Settings() { return fSettings; }
  // Pauses the selected exercise and copies the live objects into the working copies.
  void PrepareToShow();
  bool GetSettingBool(int aSettingID) const;
  void SetSettingBool(int aSettingID, bool aValue);
  // -1 for an unsupported id.
  int GetSettingInteger(int aSettingID) const;
  void SetSettingInteger(int aSettingID, int aValue);
  int GetMidiInRemoteMessage(int aSettingID, tMidiInRemoteMessageOption aOption) const;
  void SetMidiInRemoteMessage(int aSettingID, tMidiInRemoteMessageOption aOption, int aValue);
  bool GetMidiInRemoteMessageBool(int aSettingID, tMidiInRemoteMessageOption aOption) const;
  void SetMidiInRemoteMessageBool(int aSettingID, tMidiInRemoteMessageOption aOption, bool aValue);
  // The index of the id's message in the settings' message array; -1 (warned) for other ids.
  int SettingsIdToMidiInRemoteMessageIndex(int aSettingID) const;
  // 160 + 4 * type; 100 (warned) outside 0..6.
  int MidiInRemoteMessageTypeToSettingsId(int aMessageType) const;
  // id - 199 for 200..218; 1 (warned) otherwise.
  int SettingIDToDeveloperSettingsID(int aSettingID) const;
  tSoundProfileID SettingIDToProfileID(int aSettingID) const;
  tInstrumentSoundV6 SettingIDToProfile(int aSettingID) const;
  void SetCustomToneRange(tPitchRangeFileV6 aCustomToneRange);

  tSoundProfileID PrimaryProfileID() const { return fPrimaryProfileID; }
  void SetPrimaryProfileID(tSoundProfileID aValue) { UpdatePrimaryProfileID(aValue, true); }
  tSoundProfileID StringsProfileID() const { return fStringsProfileID; }
  void SetStringsProfileID(tSoundProfileID aValue) { UpdateStringsProfileID(aValue, true); }
  void UpdatePrimaryProfileID(tSoundProfileID aProfileID, bool aUpdateSettings);
  void UpdateStringsProfileID(tSoundProfileID aProfileID, bool aUpdateSettings);
  // Plays the test tone of the primary profile, unless silenced.
  void PlayPrimaryProfile();
  // Plays one quarter of a profile's sound from the working settings (middle C unless percussive).
  void PlayProfileExample(tSoundProfileID aProfileID);
  // Deletes the developer settings file and restores the start-up values; with aShowMessage and an
  // existing file, hints 5019. True when the file existed.
  bool ResetDeveloperSettings(bool aShowMessage);
  // Runs the action of a button id (ShowMicWizard, ResetSettings, DeleteResults, ...).
  void RunAction(int aSettingID);
  bool Silence() const { return fSilence; }
  void SetSilence(bool aValue) { fSilence = aValue; }

  // Visible home elements (id 111): aListItemID -1 is the customised-exercise element, 0..12 a
  // course type.
  bool GetSettingListBool(int aSettingID, int aListItemID) const;
  void SetSettingListBool(int aSettingID, int aListItemID, bool aValue);

  // Choice lists. aList is filled (it is cleared first); aSelectedIndex is the entry of the
  // current value, -1 when none.
  void GetStringListOptions(int aSettingID, tPreferenceChoiceList& aList, int& aSelectedIndex);
  // Applies the chosen entry (its text and its object; nullptr for none).
  void SetStringListOption(int aSettingID, const QString& aText, const tPreferenceChoice* aObject);
  void GetMidiInstrumentList(tPreferenceChoiceList& aList, bool aPercussive) const;
  void GetCustomToneRangeClefList(tPreferenceChoiceList& aList) const;
  QString GetProfileInstrumentStr(tSoundProfileID aProfileID) const;
  // The device header of an instrument id: "" while the profile plays on the default sound bank.
  QString GetProfileMidiDeviceStr(int aSettingID) const;
  bool PercussionDeviceIsDefaultSoundFont() const;

  // Actions. aRefresh tells the screen to refresh its rows.
  void FunctionButtonClick(int aSettingID, bool& aRefresh);
  void PlayMidiPitchExample();
  void PlayMidiPercExample();
  void ShowMicWizard();
  void RequestMicPermission();
  void ManualCheckForUpdates();
  void ResetSettings();
  // Asks with the number of results; deletes on Yes.
  void DeleteResults();
  void ClearCloudCache();
  // Information texts.
  QString GetCreditsStr() const;
  QString GetVersionInfoStr() const;
  static QString AboutBuildLabel() { return QStringLiteral("Korvane build"); }
  QString GetAboutBuildStr() const;
  QString GetAboutOSStr() const;

  // Applying: on close (saves, notifies, hints, resumes the exercise) and on exit (saves only).
  void ApplyChangesOnClose();
  void ApplyChangesOnExit();
  void SaveApplyChanges(bool aOnExit);

  // The device state the visibility rules read; gMidi's lists when not set (tests set their own).
  void SetDeviceLists(tMidiOutList* aOutputs, tMidiInList* aInputs);

private:
  QString SettingTitle(int aSettingID) const;
  QString OptionTitle(int aSettingID, int aOption) const;
  tMidiOutList* Outputs() const;
  tMidiInList* Inputs() const;

  struct tChanges
  {
    bool Settings = false;
    bool User = false;
    bool Language = false;
    bool Latency = false;
    bool Developer = false;
  };
  tChanges CollectChanges();
  bool CollectDeviceSettings();
  void CopyRemoteMessagesToLive();
  void WarnUnsupported(const char* aOperation, int aSettingID) const;
  void ChangeOutputDevice(bool aPitch, const QString& aText);
  void ChangeInputDevice(const QString& aText);
  void ResetDeviceSettings();
  void DeleteResultsConfirmed(double aLimit);

  std::unique_ptr<tUserInfo> fUser;
  std::unique_ptr<tProfile> fProfile;
  tUserSettings fSettings;
  tEnumArray<tLatencyCompensateType, int32_t> fLatencyCompensate{0, 0};
  tSoundProfileID fPrimaryProfileID = tSoundProfileID::spPiano;
  tSoundProfileID fStringsProfileID = tSoundProfileID::spGuitar;
  bool fSilence = false;
  tMidiOutList* fOutputs = nullptr;
  tMidiInList* fInputs = nullptr;
};
