#pragma once
// The preferences of one user that travel with the user's own file and with the online account:
// boolean and integer options, staff zooms, the answer-element order per exercise, automatic
// evaluation modes, the audible-input set, result column widths and the UI language. The user
// XML stores each group as one text (GetXMLpref / SetXMLpref).

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"
#include "foundation/uXmlPreferences.h"
#include "setup/uExSetup_Permissions.h"
#include "theory/uExSetupDataV6.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

enum class tUserSettingBoolean : uint8_t {
  usbMultiChoiceEvaluate,
  usbStaffJazzStyle,
  usbAutoBeginRecord,
  usbAutoShowStaff,
  usbUseSysLanguage,
  usbResumeTrainingMode,
  usbCtrlClapIsAudible
};
KV_ENUM_LAST(tUserSettingBoolean, usbCtrlClapIsAudible)
using tUserSettingBooleanSet = tSet<tUserSettingBoolean>;

enum class tUserSettingInteger : uint8_t { usiAutoNewQuestionThreshold };
KV_ENUM_LAST(tUserSettingInteger, usiAutoNewQuestionThreshold)

enum class tStaffZoomIndex : uint8_t {
  zixScoreEditor,
  zixOneSingleLine,
  zixTwoSingleLine,
  zixTwoGrandStaff,
  zixMultiOneSingleLine,
  zixMultiTwoSingleLineRhythm,
  zixMultiTwoSingleLineMelody
};
KV_ENUM_LAST(tStaffZoomIndex, zixMultiTwoSingleLineMelody)

using tAutoAnswerArray = tEnumArray<tExerciseID, tAutoAnswerFileV6>;

// Splits a text by the delimited-text rules of the stored preference forms: items end at
// aDelimiter and at any run of characters at or below the space; an item that starts with a
// double quote runs to the closing quote ("" inside stands for one quote, a missing closing
// quote takes the rest). A delimiter at the very end adds an empty item. A NUL character ends
// the text.
QStringList SplitDelimitedText(const QString& aText, QChar aDelimiter);

class tUserPreferences
{
public:
  static constexpr int cTabletOrderCount = 14;  // excChordId .. excMelodyImit

  tUserPreferences();

  void ResetToDefault();
  void Assign(const tUserPreferences& aUserPreferences);
  bool IsSettingsChanged(const tUserPreferences& aUserPreferences) const;

  bool GetOption(tUserSettingBoolean aOption) const;
  void SetOption(tUserSettingBoolean aOption, bool aValue);
  int32_t GetOptionInt(tUserSettingInteger aUserSettingInteger) const;
  void SetOptionInt(tUserSettingInteger aUserSettingInteger, int32_t aValue);

  tAutoAnswerFileV6 GetAutoEvaluate(tExerciseID aExerciseID) const;
  void SetAutoEvaluate(tExerciseID aExerciseID, tAutoAnswerFileV6 aValue);

  bool GetControlledSettingBool(tControlledSetting aControlledSetting, tExerciseID aExerciseID, bool& aChecked) const;
  bool SetControlledSettingBool(tControlledSetting aControlledSetting, tExerciseID aExerciseID, bool aChecked);

  int32_t GetStaffZoom(tStaffZoomIndex aStaffIndex) const;
  void SetStaffZoom(tStaffZoomIndex aStaffIndex, int32_t aValue);
  static int32_t DefaultStaffZoom(tStaffZoomIndex aStaffIndex);
  const std::vector<int32_t>& StaffZoomArray() const { return fStaffZoom; }

  // Owned by the preferences (the caller may change it); nullptr for excNone.
  tGUIelementOrder* GetTabletGUIorder(tExerciseID aExerciseID);

  QString GetXMLpref(tXMLpreference aPrefID) const;
  void SetXMLpref(tXMLpreference aPrefID, const QString& aPrefValue);

  const std::vector<int32_t>& ResultColumnWidths() const { return fResultColumnWidths; }
  void SetResultColumnWidths(const std::vector<int32_t>& aValue) { fResultColumnWidths = aValue; }
  const QString& Language() const { return fLanguage; }
  void SetLanguage(const QString& aValue);
  tStringNotifyEvent fOnLanguageChanged;

  tUserSettingBooleanSet BooleanSet() const { return fUserSettingBooleanSet; }
  tExerciseSet AudibleInput() const { return fAudibleInput; }

  static constexpr uint64_t cDefaultAudibleInputBits = 0x7FCE;

private:
  std::vector<QString> fExtraTabletGUIorderXML;
  std::vector<int32_t> fStaffZoom;
  std::array<tGUIelementOrder, cTabletOrderCount> fTabletGUIorder;
  tUserSettingBooleanSet fUserSettingBooleanSet;
  tEnumArray<tUserSettingInteger, int32_t> fUserSettingInteger{};
  tAutoAnswerArray fAutoEvaluate{};
  tExerciseSet fAudibleInput;
  std::vector<int32_t> fResultColumnWidths;
  QString fLanguage;
};

// The stored names of the boolean options ("usbMultiChoiceEvaluate", ...).
QString UserSettingBooleanName(tUserSettingBoolean aOption);
