// The view model of the preferences screen: the catalogue of setting ids (pages, rows, titles,
// summaries and the rules that hide rows).
#pragma once

#include "sound/uProfiles.h"
#include "users/uClientSettings.h"
#include "users/uUserSettings.h"

#include <QString>
#include <cstdint>
#include <memory>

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
