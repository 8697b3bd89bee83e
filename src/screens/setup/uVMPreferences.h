// The view model of the preferences screen: the catalogue of setting ids (pages, rows, titles,
// summaries and the rules that hide rows).
#pragma once

#include <QString>
#include <cstdint>

class tMidiOutList;
class tMidiInList;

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
  tVMPreferences() = default;
  tVMPreferences(const tVMPreferences&) = delete;
  tVMPreferences& operator=(const tVMPreferences&) = delete;

  // The title of the setting for aOption <= -100, else the title of option aOption. Ids without a
  // title give "" and no warning.
  QString GetSettingIDTitleStr(int aSettingID, int aOption) const;
  // The summary text under a master-list entry; "" for ids without one.
  QString GetSettingIDSettingStr(int aSettingID) const;
  // False for rows hidden under the current devices.
  bool AllowShowSetting(int aSettingID) const;
  // True for 200..218 except DeveloperUseLowLatencyInput; other ids warn and give false.
  bool GetDeveloperSettingEnabled(int aSettingID) const;
  // The title of the enabled id of a remote message type; a type outside 0..6 warns and gives "".
  QString MidiInRemoteMessageTypeToSettingsIdTitleStr(int aMessageType) const;

  // The device state the visibility rules read; gMidi's lists when not set (tests set their own).
  void SetDeviceLists(tMidiOutList* aOutputs, tMidiInList* aInputs);

private:
  QString SettingTitle(int aSettingID) const;
  QString OptionTitle(int aSettingID, int aOption) const;
  tMidiOutList* Outputs() const;
  tMidiInList* Inputs() const;

  tMidiOutList* fOutputs = nullptr;
  tMidiInList* fInputs = nullptr;
};
