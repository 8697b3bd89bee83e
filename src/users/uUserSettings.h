/*
 * Declares the stored form of one user's settings and the object that holds the logged-in user's
 * copy. tFileSettingsV6 embeds tMidiV6file and tWaveV6file as fixed-size parts, and each of the
 * three moves its fields through a tRecordWriter or tRecordReader in Write/Read. tUserSettings
 * wraps one such record in D, loads, saves and deletes it by user id, and maps controlled settings
 * and sound profiles onto its fields. The default record is one shared static object, and its
 * window rectangles are computed from the work area that fWorkAreaProvider returns.
 */
#pragma once
// The per-user program settings: one fixed-size record of 3993 bytes per user in the shared
// settings file. The record is held as typed fields and written and read field by field,
// little-endian, by Write/Read; legacy fields are carried unchanged.

#include "foundation/uBasicDef.h"
#include "engine/uExcBaseShared.h"
#include "foundation/uEnum.h"
#include "setup/uAnswerInputTypes.h"
#include "setup/uExSetup_Permissions.h"
#include "sound/uProfiles.h"
#include "theory/uExSetupDataV6.h"
#include "theory/uNote.h"

#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

// Options kept in the Flags set of tFileSettingsV6. The enumerator order fixes each option's
// ordinal, and KV_ENUM_LAST marks setting31 as the last, so the enumeration spans 32 ordinals, 0
// to 31.
enum class tSettingsOption : uint8_t {
  xNotUsed,
  _setting1,
  settingShowClaps,
  settingShowPitchCurve,
  settingPlayFirstTone,
  _setting5,
  settingPlayFirstToneImitation,
  setting7,
  setting8,
  setting9,
  setting10,
  setting11,
  setting12,
  setting13,
  setting14,
  setting15,
  setting16,
  setting17,
  setting18,
  setting19,
  setting20,
  setting21,
  setting22,
  setting23,
  setting24,
  setting25,
  setting26,
  setting27,
  setting28,
  setting29,
  setting30,
  setting31
};
KV_ENUM_LAST(tSettingsOption, setting31)
using tSettingsOptions = tSet<tSettingsOption>;

enum class tStringFretboard : uint8_t { sfDarkWood, sfLightWood };
KV_ENUM_LAST(tStringFretboard, sfLightWood)

enum class tMidiInMessageType : uint8_t { mitTone, mitController, mitProgramChange, mitOther };
KV_ENUM_LAST(tMidiInMessageType, mitOther)

enum class tMidiInRemoteMessageType : uint8_t {
  mrtNewQuestion,
  mrtRepeatQuestion,
  mrtButton3,
  mrtButton4,
  mrtStop,
  mrtUndo,
  mrtInsertTone
};
KV_ENUM_LAST(tMidiInRemoteMessageType, mrtInsertTone)

class tRecordWriter;
class tRecordReader;

// A remote-control MIDI message packed into one 32-bit word. The channel is in bits 0-3, the
// all-channels flag in bit 4 and the enabled flag in bit 5. The off and on flags are bits 8 and 9,
// the message type is bits 12-15 and the value is bits 16-23. For example, channel 3, enabled,
// value 64 gives Data = 0x3 | 0x20 | (64 << 16) = 0x400023.
struct tMidiInRemoteMessage
{
  uint32_t Data = 0;

  int GetChannel() const { return int(Data & 0xF); }
  // Only the low 4 bits of aValue are kept and the other fields stay as they were, so
  // SetChannel(17) stores channel 1.
  void SetChannel(int aValue) { Data = (Data & ~0xFu) | (uint32_t(aValue) & 0xF); }
  bool GetAllChannels() const { return (Data & 0x10) != 0; }
  void SetAllChannels(bool aValue) { SetBit(4, aValue); }
  bool GetEnabled() const { return (Data & 0x20) != 0; }
  void SetEnabled(bool aValue) { SetBit(5, aValue); }
  bool GetIsOff() const { return (Data & 0x100) != 0; }
  bool GetIsOn() const { return (Data & 0x200) != 0; }
  tMidiInMessageType GetType() const { return GetMidiInMessageType((Data >> 12) & 0xF); }
  // The stored type, any value above 3 counting as 3 (mitOther).
  tMidiInMessageType SafeType() const { return GetType(); }
  // Accepts 0..2; anything else is reported and stored as 0.
  void SetType(int aValue);
  int GetValue() const { return int((Data >> 16) & 0xFF); }
  // The value is cut to 8 bits, so SetValue(300) stores 300 & 0xFF = 44 and leaves the other
  // fields untouched.
  void SetValue(int aValue) { Data = (Data & ~0xFF0000u) | ((uint32_t(aValue) & 0xFF) << 16); }
  static tMidiInMessageType GetMidiInMessageType(uint32_t aValue);
  QString RemoteMessageStr() const;
  QString PrintRemoteMessageStr() const;

private:
  // Sets or clears exactly one bit; every other bit of Data keeps its value.
  void SetBit(int aBit, bool aOn) { aOn ? Data |= (1u << aBit) : Data &= ~(1u << aBit); }
};

// One saved window: its rectangle edges, a state code and three further bytes carried with them in
// the stored record. KeepWithin, GetFromForm and SetToForm move it between the record, a screen
// size and a widget.
struct tWindowPosition
{
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  uint8_t Window_State = 0;  // wsNormal 0, wsMinimized 1, wsMaximized 2
  std::array<uint8_t, 3> Align{};

  void KeepWithin(int aScreenWidth, int aScreenHeight);
  void GetFromForm(const QWidget& aForm);
  void SetToForm(QWidget& aForm) const;
};

struct tMidiV6file
{
  // Byte count of the MIDI part as it is stored inside the 3993-byte settings record.
  static constexpr int cSize = 1167;
  std::array<tMidiInRemoteMessage, 10> MidiInRemoteMessages{};
  int16_t xMidiINtranspose = 0;
  std::array<uint8_t, 4> xVolume{94, 0, 94, 0};
  int32_t xSyncroDelay = -1;
  tInstrumentSoundV6 Piano{0, 0, 100, 60, 0};
  tInstrumentSoundV6 Guitar{1, 25, 100, 60, 0};
  tInstrumentSoundV6 Metro{9, 0, 95, 77, 128};
  tInstrumentSoundV6 Metro1beat{9, 0, 95, 76, 128};
  std::array<tInstrumentSoundV6, 2> RhythmInstr{tInstrumentSoundV6{9, 0, 110, 39, 128},
                                                tInstrumentSoundV6{8, 0, 110, 60, 0}};
  std::array<uint16_t, 6> StringGroupInstruments{24, 24, 33, 40, 42, 105};
  bool MidiINEnabled = false;
  bool AllowProgramChange = true;
  bool RemoteByKeys = false;
  bool xPlayOctaveLower = true;
  bool MidiInOneNote = false;
  bool xMidiThruEnabled = true;
  bool xPercussionSameAsPitch = true;
  uint16_t xFluidBufferSize = 256;
  std::array<uint8_t, 4> xxEmpty{};
  std::array<uint8_t, 1024> _SoundFontFiles{};
  std::array<uint8_t, 4> xSoundFontReverbs{};
  std::array<uint8_t, 4> xSoundFontVolumes{100, 100, 100, 100};

  tMidiV6file();
  void SetDefaultMidiProfile(bool aReducedGM);
  void Write(tRecordWriter& aWriter) const;
  void Read(tRecordReader& aReader);
};

struct tWaveV6file
{
  // Byte count of the sound part as it is stored inside the settings record.
  static constexpr int cSize = 147;
  bool SoundeffectsEnabled = true;
  uint8_t x1 = 0;
  uint16_t VolumeOut = 85;
  // Raw fixed-width buffers. The QString accessors below read and write them, and _ClapSound holds
  // the two entries that aIndex of GetClapSound/SetClapSound selects.
  std::array<uint8_t, 32> _CorrectSound{};
  std::array<uint8_t, 32> _WrongSound{};
  std::array<std::array<uint8_t, 32>, 2> _ClapSound{};
  bool xMicWizardCalled = false;
  bool LowRangeDetection = false;
  int16_t xToneTranspose = 0;
  uint8_t RhythmSensitiv = 2;
  int8_t xToneMinimumDB = 20;
  uint16_t AutoInsertDelay = 800;
  uint16_t ConcertPitch = 4400;
  std::array<uint8_t, 5> x2x3x4{};

  QString GetCorrectSound() const;
  void SetCorrectSound(const QString& aValue);
  QString GetWrongSound() const;
  void SetWrongSound(const QString& aValue);
  QString GetClapSound(int aIndex) const;
  void SetClapSound(int aIndex, const QString& aValue);
  void Write(tRecordWriter& aWriter) const;
  void Read(tRecordReader& aReader);
};

struct tFileSettingsV6
{
  static constexpr int cSize = 3993;
  // 16777215 is 2^24 - 1, the largest id that the 16 bits of _UserIDlow and the 8 bits of
  // _UserIDhi can hold together.
  static constexpr int cMaxUserID = 16777215;

  // Low 16 bits of the user id. The high 8 bits live in _UserIDhi, stored much later in the
  // record, so the id is always rebuilt from both.
  uint16_t _UserIDlow = 1;
  std::array<tWindowPosition, 10> WindowPositions{};
  std::array<uint8_t, 396> xToolVisibles{};
  std::array<uint8_t, 4> xLockToolbars{};
  std::array<uint8_t, 112> xUserListCols{};
  std::array<uint8_t, 8> xUserListDetailedResults{1, 0, 0, 0, 150, 0, 0, 0};
  uint8_t xUserList_SplitterPercPos = 60;
  bool xInfoPanelVisible = false;
  uint8_t x0 = 0;
  tMetronomeClickTypeFileV6 MetronomeClickType = tMetronomeClickTypeFileV6::mcCompound;
  bool xResults_ShowOnlyBestResultForLesson = true;
  uint8_t xResults_ShowOnly = 0;
  std::array<uint8_t, 112> xResultListCols{};
  uint16_t xSumationperiodMenu = 0;
  int16_t UserfilterSelection = -2;
  std::array<uint8_t, 8> xTutorListSettings{};
  std::array<uint8_t, 78> xFont_Name{};
  int32_t xFont_Charset = 0;
  int32_t xFont_Size = 9;
  uint8_t xFont_Style = 0;
  std::array<uint8_t, 16> xLanguage{};
  int32_t FilterResultsDaysBack = 1;
  // Entry n for exercise id n + 1: a tAnswerInstruments set, kept as the stored 16 bits.
  std::array<uint16_t, 14> _Answermodes{};
  uint8_t xExSetupInstrument = 6;
  std::array<uint8_t, 15> xNoteIdentification{0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  bool MouseControlsAccidentals = true;
  bool xShowKeySignature = true;
  bool xxx_ShowKeyname = true;
  tNoteArticulationFileV6 NoteArticulation = tNoteArticulationFileV6(1);
  std::array<uint8_t, 4> xStaffClef{2, 2, 1, 0};
  tToneNamingFileV6 ToneNaming = tToneNamingFileV6(1);
  tToneNamingFileV6 ToneNamingProg = tToneNamingFileV6(6);
  bool xPlayToneOnClick = true;
  uint8_t xAutoAnswer = 0;
  int8_t _TransposingInstrument = 0;
  tStringScheme GuitarTuningSelection = tStringScheme::stGuitar6Str;
  std::array<uint8_t, 9> GuitarCustomStringTones{6, 52, 57, 62, 67, 71, 76, 76, 76};
  bool _GuitarCustomPlayOctaveLower = true;
  uint8_t GuitarOptions = 2;  // bit 0 goLeftHanded, bit 1 goShowDots
  tMidiV6file Midi;
  tStringFretboard GuitarFretboard = tStringFretboard::sfDarkWood;
  tToneNamingFileV6 ToneNamingSinging = tToneNamingFileV6(4);
  tToneNamingFileV6 ToneNamingScales = tToneNamingFileV6(5);
  uint8_t _UserIDhi = 0;
  bool _ShowFirstTone = true;
  tStaffTimeNotationMode StaffTimeNotationMode = tStaffTimeNotationMode::tnTimeProportional;
  bool xMetronomeVisible = true;
  bool xMetronomeSound = true;
  int16_t MetronomeSpeed = 120;
  bool PlayWithMetronome = false;
  bool xStrictWaitForAnswer = true;
  bool _PlayLeadInToRhythm = true;
  bool AutoShowRhythm = true;
  bool _RhythmEvaluateNotelength = false;
  tWaveV6file Wave;
  bool _AutoReplayQuestion = false;
  uint8_t AutoReplayQuestionDelay = 12;
  uint8_t AnswerTimeLimit = 0;
  uint8_t MaxPlayQuestion = 0;
  bool AutoNewQuestion = false;
  uint8_t AutoNewQuestionDelay = 4;
  bool AutoNewDisableIfWrong = true;
  uint8_t xResultCorrectLevel = 0;
  uint8_t xResultWrongLevel = 0;
  bool PrimaryProfileIsStrings = false;
  uint32_t xTooltips = 16777215;
  bool xIntromusic = true;
  uint8_t _ShowFirstToneSpecific = 0;
  uint8_t xResultFilterDateRange = 5;
  bool xTutorEdit_confirmChanges = false;
  uint8_t xTutorEdit_SplitterPercPos = 25;
  tUserClapInstr UserClapInstr = tUserClapInstr::ciMidi;
  std::array<uint8_t, 256> _LastExSetupLoadSaveDir{};
  std::array<uint8_t, 256> _LastTutorLoadSaveDir{};
  std::array<std::array<uint8_t, 256>, 4> _RecentFiles{};
  // A fresh record has these three options on and every other option off.
  tSettingsOptions Flags{tSettingsOption::settingShowClaps, tSettingsOption::settingShowPitchCurve,
                         tSettingsOption::settingPlayFirstTone};
  double FilterResultsFrom = 0.0;
  double FilterResultsTo = -1.0;
  std::array<uint8_t, 52> xFilterCoursename{};
  double DateAndDurationSum = 0.0;

  tFileSettingsV6();

  // Id 70000 is held as _UserIDhi 1 and _UserIDlow 4464, because 4464 + 65536 * 1 = 70000.
  int GetUserID() const { return _UserIDlow + 65536 * _UserIDhi; }
  void SetUserID(int aValue);
  static int GetMidiInRemoteMessageTypeIndex(tMidiInRemoteMessageType aMessageType);
  QString GetLastExSetupLoadSaveDir() const;
  void SetLastExSetupLoadSaveDir(const QString& aValue);
  QString GetLastTutorLoadSaveDir() const;
  void SetLastTutorLoadSaveDir(const QString& aValue);
  QString GetRecentFile(int aIndex) const;
  void SetRecentFile(int aIndex, const QString& aValue);

  // The 3993 stored bytes, and the record from them (false, record unchanged, when aBytes is
  // not 3993 bytes long). Codes of enumerations are carried as stored.
  QByteArray ToBytes() const;
  bool FromBytes(const QByteArray& aBytes);
  // The user id of a stored record (bytes 0-1 and 2198); aBytes holds at least 3993 bytes.
  static int StoredUserID(const char* aBytes);

  // The built-in default record; its window rectangles are recomputed from the screen before a
  // record is made from it (SetDefaultWindowRects).
  static tFileSettingsV6& Default();
  // Recomputes the window rectangles of the built-in default record from a work area.
  static void SetDefaultWindowRects(const QRect& aWorkArea);
};

class tUserSettings;
// The program settings of the logged-in user: the one process-wide settings object, created at
// start-up and loaded after each login.
extern std::unique_ptr<tUserSettings> gUserSettings;

// The training time of today so far (a fraction of a day), set when the settings are loaded.
extern double gTodaysDurationSum;

// Owns one settings record D and moves it to and from the shared settings file by user id. Assign
// and IsEqual work on the whole record.
class tUserSettings
{
public:
  tUserSettings();

  // The record itself; callers read and change settings through its fields directly.
  tFileSettingsV6 D;

  bool LoadFromFile(int aUserID);
  bool SaveToFile(int aUserID);
  bool DeleteSettings(int aUserID);
  void Assign(const tUserSettings& aSetting) { D = aSetting.D; }
  // Compares the complete 3993-byte images, so a difference in any stored field, including the
  // carried legacy fields, makes two settings unequal.
  bool IsEqual(const tUserSettings& aSetting) const { return D.ToBytes() == aSetting.D.ToBytes(); }
  void ResetToDefault();
  void SetFlag(tSettingsOption aFlag, bool aChecked);

  bool GetControlledSettingBool(tControlledSetting aControlledSetting, tExerciseID aExerciseID, bool& aChecked) const;
  bool SetControlledSettingBool(tControlledSetting aControlledSetting, tExerciseID aExerciseID, bool aChecked);
  int GetControlledSettingInt(tControlledSetting aControlledSetting, tExerciseID aExerciseID) const;
  void SetControlledSettingInt(tControlledSetting aControlledSetting, tExerciseID aExerciseID, int aValue);
  QString GetLastDir(bool aIsCourse) const;
  tInstrumentSoundV6 GetSoundProfile(tSoundProfileID aProfileID) const;
  void SetSoundProfile(tSoundProfileID aProfileID, const tInstrumentSoundV6& aValue);

  // The work area the default window rectangles are computed from: the primary screen's
  // available geometry (tests replace it).
  static std::function<QRect()> fWorkAreaProvider;
};
