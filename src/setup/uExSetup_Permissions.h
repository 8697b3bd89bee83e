#pragma once
// Permissions of one exercise setup and the on-screen order of the answer instruments.
//
// tExPermissions keeps, for every controlled setting, whether it exists for the exercise
// (available), whether the user may change it (enabled) and its on/off value (checked), plus the
// values of the settings that carry a number or a choice. Each exercise kind has four constant
// sets (available, forced on, forced off, forced on or off) that no lesson can override. A
// setting that is not enabled is "forced": forced on when checked, forced off when not.
//
// Stored forms (little-endian; written and read by the setup streams):
//   V6 record, 17 bytes: u32 enabled, u32 checked (both as V6 bits), u8 tone naming, u8 1,
//     u8 max replays, u8 auto-new-question delay, u8 auto-replay delay, u8 answer time limit,
//     u8 auto-evaluate type, u8 note articulation, u8 metronome click type.
//   V7 record, 18 bytes: u32 enabled, u32 checked, u8 255, u8 tone naming, u8 threshold + 4 (or
//     1), u8 max replays, u8 auto-new delay, u8 auto-replay delay, u8 answer time limit (at most
//     180), u8 auto-evaluate type, u8 note articulation, u8 metronome click type.
//   V71 additions word (u16) of rhythm and melody sections, V71 chord byte of chord sections.
// Every written set word carries the bits 0xF0480100 besides the mapped settings.

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"
#include "foundation/uXmlPreferences.h"
#include "theory/uExSetupDataV6.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class QIODevice;

// The settings a lesson can force or allow. The order is the stored bit order of the 64-bit sets.
enum class tControlledSetting : uint8_t {
  lsMultipleChoice,
  lsPiano,
  lsGuitar,
  lsStaff,
  lsSolfege,
  lsInstToneNames,
  lsInstToneLadder,
  lsClap,
  lsMidiIn,
  lsWave,
  lsShowClaps,
  lsShowPitchCurve,
  lsPlayFirstTone,
  lsShowFirstTone,
  lsEvaluateLength,
  lsPlayToneOnClick,
  lsAutoNewQuestion,
  lsPlayQuestionWithMetro,
  lsPlayCountIn,
  lsCountInBars,
  lsCountInPos,
  lsShowEvalEachQuestion,
  lsTempo,
  lsVoiceSoloing,
  lsRepeatRhythm_Deprecated,
  lsAutoReplayQuestion,
  lsMaxPlayQuestion,
  lsAnswerTimeLimit,
  lsNoteArticulation,
  lsToneNaming,
  lsAutoAnswer,
  lsMetronome,
  lsNotSet,
  lsAutoNewQuestionThreshold,
  lsAutoNewQuestionDelay,
  lsAutoReplayQuestionDelay,
  lsNoteArticulationSustained
};
KV_ENUM_LAST(tControlledSetting, lsNoteArticulationSustained)
using tControlledSettings = tSet<tControlledSetting>;  // stored in 64 bits

// The value name without its "ls" prefix ("AnswerTimeLimit"), for reports.
QString ControlledSettingName(tControlledSetting aSetting);

enum class tControlSettingState : uint8_t {
  cssNotAvailable,
  cssUserMayChoose,
  cssForcedValue,
  cssForcedOn,
  cssForcedOff
};
KV_ENUM_LAST(tControlSettingState, cssForcedOff)

enum class tAutoNewQuestionType : uint8_t { anqDisabled, anqIfAboveThreshold, anqAlways };
KV_ENUM_LAST(tAutoNewQuestionType, anqAlways)

// The nine answer instruments in the order the permissions scan them.
inline constexpr tControlledSetting cAnswerInstruments[9] = {
    tControlledSetting::lsMultipleChoice, tControlledSetting::lsPiano,   tControlledSetting::lsGuitar,
    tControlledSetting::lsStaff,          tControlledSetting::lsSolfege, tControlledSetting::lsInstToneNames,
    tControlledSetting::lsInstToneLadder, tControlledSetting::lsClap,    tControlledSetting::lsWave};
extern const tControlledSettings cInstrumentsUpperOnly;  // staff, tone names, tone ladder
extern const tControlledSettings cInstrumentsLowerOnly;  // multiple choice, clap, microphone
extern const tControlledSettings cInstrumentsEither;     // piano, guitar, solfege
// Settings that carry a number or a choice; their checked flag has no meaning.
extern const tControlledSettings cValueSettings;

// The highest answer time limit in seconds the stored records hold.
inline constexpr int32_t cMaxAnswerTimeLimit = 180;

// ---------------------------------------------------------------------------------------------

class tExPermissions
{
public:
  // Copies the exercise's constant sets; every other field starts at 0 until the owning setup
  // calls SetDefaultValues.
  explicit tExPermissions(tExerciseID aExerciseID);
  virtual ~tExPermissions() = default;
  tExPermissions(const tExPermissions&) = delete;
  tExPermissions& operator=(const tExPermissions&) = delete;

  // Enabled and checked become every setting, the constant sets are applied, the values take
  // their defaults (AutoNewQuestionType is left as it is).
  void SetDefaultValues();
  // The enabled set loses the three constant sets; the checked set gains the forced-on and
  // loses the forced-off set.
  void UpdatePermissions();
  // The settings become user-changeable and unchecked.
  void RevertPermissions(tControlledSettings aPreviousForcedSet);
  // Repairs a loaded record for the version it came from; every loader calls it.
  void CorrectValues(tLessonVersion aLessonVersion);

  // Copies through the stored V7 record, the V71 additions and AutoNewQuestionType (this object's
  // constant sets are re-applied); with aFullCopy the available set too.
  virtual void Assign(const tExPermissions& aExPermissions, bool aFullCopy);

  // ---- Bit operations (settings numbered 64 and above read as False) ----
  bool GetAvailable(tControlledSetting aSetting) const { return fAvailableSettings.Contains(aSetting); }
  // Only lsPlayQuestionWithMetro, lsPlayCountIn, lsAutoAnswer and lsMetronome may change.
  virtual void SetAvailable(tControlledSetting aSetting, bool aValue);
  bool GetEnabled(tControlledSetting aSetting) const { return fEnabledSettings.Contains(aSetting); }
  void SetEnabled(tControlledSetting aSetting, bool aValue) { fEnabledSettings.Set(aSetting, aValue); }
  // Reading the flag of a value setting is reported (the bit is returned all the same).
  virtual bool GetChecked(tControlledSetting aSetting) const;
  void SetChecked(tControlledSetting aSetting, bool aValue) { fCheckedSettings.Set(aSetting, aValue); }
  // Not enabled and checked.
  virtual bool GetForcedOn(tControlledSetting aSetting) const;
  // Not enabled and not checked.
  virtual bool GetForcedOff(tControlledSetting aSetting) const;
  tControlSettingState GetState(tControlledSetting aSetting) const;
  void SetState(tControlledSetting aSetting, tControlSettingState aValue);

  // ---- Values ----
  // 0 for a setting that is not available.
  int32_t GetIntegerValue(tControlledSetting aSetting) const;
  // Stores 0 for a setting that is not available. The answer time limit is kept within 0..180.
  void SetIntegerValue(tControlledSetting aSetting, int32_t aValue);
  // -1 (reported) for settings without that bound or without choices.
  int32_t IntegerMinValue(tControlledSetting aSetting) const;
  int32_t IntegerMaxValue(tControlledSetting aSetting) const;
  int32_t EnumerationCount(tControlledSetting aSetting) const;
  // The display text and element id of choice aIndex; left untouched for an index outside the
  // choices or a setting without choices.
  void EnumerationElement(tControlledSetting aSetting, int aIndex, QString& aElementStr, int32_t& aElementID) const;

  // ---- Answer instruments ----
  // Makes the forced instruments consistent after aLastChanged was changed (course editor):
  // at least one upper and one lower candidate, at most one forced upper-only and lower-only
  // instrument, at most two forced instruments. True when anything changed.
  bool CorrectForcedInstruments(tControlledSetting aLastChanged);
  // Unchecks every enabled instrument; fills the forced-on and forced-off lists in instrument
  // order and returns the forced-on instruments in ascending order.
  std::vector<tControlledSetting> GetForcedInstruments(int& aForcedOnCount, std::vector<tControlledSetting>& aForcedOn,
                                                       std::vector<tControlledSetting>& aForcedOff);
  // Chooses the upper and lower answer instruments (lsNotSet when none).
  void GetForcedUpperLower(const std::vector<tControlledSetting>& aForcedOnList,
                           const std::vector<tVisibleElement>& aGUIorder, tControlledSetting& aChosenUpper,
                           tControlledSetting& aChosenLower) const;
  // The display texts of the possible upper and lower instruments (GetForcedInstruments is run,
  // with its side effect).
  void GetUpperLowerInstrumentList(tExerciseID aExerciseID, QString& aUpperStrList, QString& aLowerStrList);

  static bool VisibleToControl(tVisibleElement aVisibleElement, tControlledSetting& aSetting);
  static bool ControlToVisible(tControlledSetting aSetting, tVisibleElement& aVisibleElement);
  static tVisibleElement ControlToVisible(tControlledSetting aSetting);
  // Display text of an answer instrument or input option (lsMultipleChoice to lsWave); empty else.
  static QString ControlSettingStr(tControlledSetting aSetting);
  // Help-text number, -1 when there is none.
  static int ControlToHelpHint(tControlledSetting aSetting, bool aIsWorkbookEdit);

  // ---- Stored forms ----
  tExPermissionsFileV6 AsV6file() const;
  // Sets from the V6 bits, UpdatePermissions, then the values. Raises the assertion
  // "tExPermissions.SetAsV6file: ..." for an answer time limit above 180.
  void SetAsV6file(const tExPermissionsFileV6& aValue);
  // The record as written; GetAsFileV7 first sets the checked flag of lsAutoNewQuestion from
  // whether new questions come automatically (the record carries it), AsFileV7 leaves this
  // object as it is.
  tExPermissionsFileV7 AsFileV7() const;
  tExPermissionsFileV7 GetAsFileV7();
  void SetAsFileV7(const tExPermissionsFileV7& aValue);
  uint16_t AsFileV71Add() const;
  // Applies every bit, then raises eUnsupportedFeature for bits 14-15.
  void SetAsFileV71Add(uint16_t aValue);
  uint8_t AsFileV71AddChord() const;
  void SetAsFileV71AddChord(uint8_t aValue);

  // Read the stored records with the checks of the stored formats (raising eUnsupportedFeature
  // or the assertion for the answer time limit of V6); False on a short stream.
  static bool ReadFileV6(QIODevice& aStream, tExPermissionsFileV6& aValue);
  static bool ReadFileV7(QIODevice& aStream, tExPermissionsFileV7& aValue);

  // ---- Properties ----
  tControlledSettings EnabledSet() const { return fEnabledSettings; }
  void SetEnabledSet(tControlledSettings aValue) { fEnabledSettings = aValue; }
  tControlledSettings CheckedSet() const { return fCheckedSettings; }
  void SetCheckedSet(tControlledSettings aValue) { fCheckedSettings = aValue; }
  tControlledSettings AvailableSet() const { return fAvailableSettings; }
  void SetAvailableSet(tControlledSettings aValue) { fAvailableSettings = aValue; }
  tControlledSettings ForcedOnDefaultSet() const { return fForcedOnExConst; }
  tControlledSettings ForcedOffDefaultSet() const { return fForcedOffExConst; }
  tControlledSettings ForcedOnOrOffDefaultSet() const { return fForcedOnOrOffExConst; }

  int32_t AnswerTimeLimit() const { return fAnswerTimeLimit; }
  void SetAnswerTimeLimit(int32_t aValue);
  int32_t MaxPlayQuestion() const { return fMaxPlayQuestion; }
  void SetMaxPlayQuestion(int32_t aValue) { fMaxPlayQuestion = aValue; }
  tAutoNewQuestionType AutoNewQuestionType() const { return fAutoNewQuestionType; }
  void SetAutoNewQuestionType(tAutoNewQuestionType aValue) { fAutoNewQuestionType = aValue; }
  int32_t AutoNewQuestionDelay() const { return fAutoNewQuestionDelay; }
  void SetAutoNewQuestionDelay(int32_t aValue) { fAutoNewQuestionDelay = aValue; }
  int32_t AutoNewQuestionThreshold() const { return fAutoNewQuestionThreshold; }
  void SetAutoNewQuestionThreshold(int32_t aValue) { fAutoNewQuestionThreshold = aValue; }
  int32_t AutoReplayQuestionDelay() const { return fAutoReplayQuestionDelay; }
  void SetAutoReplayQuestionDelay(int32_t aValue) { fAutoReplayQuestionDelay = aValue; }
  // The stored type when lsAutoAnswer is available, else aaDisabled.
  tAutoAnswerFileV6 GetAutoEvaluateType() const;
  tAutoAnswerFileV6 AutoEvaluateType() const { return GetAutoEvaluateType(); }
  void SetAutoEvaluateType(tAutoAnswerFileV6 aValue) { fAutoEvaluateType = aValue; }
  tCountInPositionFileV71 CountInPosition() const { return fCountInPosition; }
  void SetCountInPosition(tCountInPositionFileV71 aValue) { fCountInPosition = aValue; }
  int32_t CountInBars() const { return fCountInBars; }
  void SetCountInBars(int32_t aValue) { fCountInBars = aValue; }

  tToneNamingFileV6 ToneNaming = tToneNamingFileV6::tnNone;
  tNoteArticulationFileV6 NoteArticulation = tNoteArticulationFileV6::naUserChoice;
  tMetronomeClickTypeFileV6 MetronomeClickType = tMetronomeClickTypeFileV6::mcNone;

private:
  tControlledSettings fEnabledSettings;
  tControlledSettings fCheckedSettings;
  tControlledSettings fAvailableSettings;
  tControlledSettings fForcedOnExConst;
  tControlledSettings fForcedOffExConst;
  tControlledSettings fForcedOnOrOffExConst;
  int32_t fAnswerTimeLimit = 0;
  int32_t fMaxPlayQuestion = 0;
  tAutoNewQuestionType fAutoNewQuestionType = tAutoNewQuestionType::anqDisabled;
  int32_t fAutoNewQuestionDelay = 0;
  int32_t fAutoNewQuestionThreshold = 0;
  int32_t fAutoReplayQuestionDelay = 0;
  tAutoAnswerFileV6 fAutoEvaluateType = tAutoAnswerFileV6::aaDisabled;
  tCountInPositionFileV71 fCountInPosition = tCountInPositionFileV71::cipNotSet;
  int32_t fCountInBars = 0;
};

// The constant sets of an exercise kind.
struct tExPermissionConstants
{
  tControlledSettings Available;
  tControlledSettings ForcedOn;
  tControlledSettings ForcedOff;
  tControlledSettings ForcedOnOrOff;
};
const tExPermissionConstants& ExPermissionConstants(tExerciseID aExerciseID);

// V6 bit of a controlled setting; -1 for settings without one.
int ControlledSettingToV6Bit(tControlledSetting aSetting);
// A stored set word: the mapped settings plus the always-set bits 0xF0480100.
uint32_t ControlledSettingsToV6(tControlledSettings aSet);
// A set read from a stored word: lsClap and lsPlayQuestionWithMetro plus the mapped settings.
tControlledSettings ControlledSettingsFromV6(uint32_t aValue);

// ---------------------------------------------------------------------------------------------

// The on-screen order of answer instruments and screen elements, top first.
class tGUIelementOrder
{
public:
  // Clears the list and appends every element in order.
  void SetAsArray(const std::vector<tVisibleElement>& aArray);
  // The exercise's default order (eight elements, ewNone entries included).
  void SetDefault(tExerciseID aExerciseID);
  // Appends the element the exercise's default order requires when the list lacks it.
  void ValidityCheck(tExerciseID aExerciseID);

  // The first and the last element; std::out_of_range for an empty order.
  tVisibleElement UpperInstrument() const { return fItems.at(0); }
  tVisibleElement LowerInstrument() const { return fItems.at(fItems.size() - 1); }
  // Moves aElement to the front (inserting it when absent). Raises the assertion "Invalid Visible
  // element (Upper)" for an element that may not be upper.
  void SetUpperInstrument(tVisibleElement aElement);
  // Moves aElement to the end (appending it when absent). Raises "Invalid Visible element
  // (Lower)" for an element that may not be lower.
  void SetLowerInstrument(tVisibleElement aElement);

  int Count() const { return int(fItems.size()); }
  tVisibleElement Items(int aIndex) const { return fItems.at(size_t(aIndex)); }
  int IndexOf(tVisibleElement aElement) const;
  const std::vector<tVisibleElement>& AsArray() const { return fItems; }

  static bool MayBeUpper(tVisibleElement aElement);
  static bool MayBeLower(tVisibleElement aElement);
  static std::vector<tVisibleElement> DefaultOrder(tExerciseID aExerciseID);
  static tVisibleElement RequiredElement(tExerciseID aExerciseID);

private:
  std::vector<tVisibleElement> fItems;
};
