#pragma once
// The exercise options as a small tree of elements: four sections of main elements, each main
// element bound to one tGUIExerciseSetting key and shown by the panel as one row. The tree knows
// titles, options, values, visibility and enabled state; it knows nothing of the running exercise
// (the view model fills it and applies its values).

#include "foundation/uEnum.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QObject;

enum class tGUIExerciseSetting : uint8_t {
  xseNone,
  xseMultipleChoice,
  xsePiano,
  xseGuitar,
  xseStaff,
  xseMidiIn,
  xseSolfege,
  xseInstToneNames,
  xseInstToneLadder,
  xseClap,
  xseWaveRadio,
  xseSilentInput,
  xseShowFirstTone,
  xseAutoShowStaff,
  xseEvaluateLength,
  xseAutoBeginRecord,
  xseShowClaps,
  xseShowPitchCurve,
  xsePlayFirstTone,
  xsePlayQuestionWithMetro,
  xseTempo,
  xseSpeed,
  xseUpperScreenInstrument,
  xseLowerScreenInstrument,
  xseMaxPlayQuestion,
  xseAnswerTimeLimit,
  xseMetronome,
  xseNoteArticulation,
  xseNoteArticulationSustained,
  xseAutoEvaluate,
  xseToneNaming,
  xseAutoNewQuestion,
  xseAutoNewQuestionThreshold,
  xseAutoNewQuestionDelay,
  xseAutoReplayQuestion,
  xseAutoReplayDelay,
  xsePlayCountIn,
  xseCountInBars,
  xseCountInPos,
  xseShowEvalEachQuestion
};
KV_ENUM_LAST(tGUIExerciseSetting, xseShowEvalEachQuestion)
using tGUIExerciseSettings = tSet<tGUIExerciseSetting>;

// The key's name without its "xse" prefix ("Guitar"), for reports and fallback titles.
QString GUIExerciseSettingName(tGUIExerciseSetting aSetting);

// The 17 keys that are plain switches.
extern const tGUIExerciseSettings cBooleanExerciseSettings;
// Keys whose user value lives in the user's preferences, not in the per-user settings record.
extern const tGUIExerciseSettings cNewXMLsettingGUIelements;
// Keys without a controlled setting.
extern const tGUIExerciseSettings cNonControlSettingGUIelements;

enum class tSettingChangeType : uint8_t {
  sctEnabled,
  sctVisible,
  sctText,
  sctSubSetting,
  sctSubVisible,
  sctSubEnabled
};
KV_ENUM_LAST(tSettingChangeType, sctSubEnabled)
using tSettingChangeTypes = tSet<tSettingChangeType>;

// The kinds of values inside a main element. Only the exercise options use them, so they are
// declared here, with the tree.
enum class tUIEVariableType : uint8_t { vtBoolean, vtInteger, vtRadio };
KV_ENUM_LAST(tUIEVariableType, vtRadio)
using tUIEVariableTypeSet = tSet<tUIEVariableType>;

class tUIEbase;
class tUIEMainExerciseSettingBase;
using tExerciseSettingChangedAction =
    std::function<void(tUIEbase* aSender, QObject* aDestViewElement, tSettingChangeTypes aSettingsChanged)>;
using tExerciseSettingBooleanAction =
    std::function<void(tUIEMainExerciseSettingBase* aSender, QObject* aDestViewElement)>;

// One titled item.
class tUIEbase
{
public:
  tUIEbase() = default;
  virtual ~tUIEbase() = default;
  tUIEbase(const tUIEbase&) = delete;
  tUIEbase& operator=(const tUIEbase&) = delete;

  virtual void SetEnabled(bool aValue) { fEnabled = aValue; }
  virtual void SetVisible(bool aValue) { fVisible = aValue; }
  virtual void SetTitle(const QString& aValue) { fTitle = aValue; }
  virtual QString Title() const { return fTitle; }

  bool Enabled() const { return fEnabled; }
  bool Visible() const { return fVisible; }
  int32_t TagValue() const { return fTagValue; }
  void SetTagValue(int32_t aValue) { fTagValue = aValue; }

protected:
  QString fTitle;
  int32_t fTagValue = 0;
  bool fEnabled = true;
  bool fVisible = true;
};

// An element of one key.
class tUIEExerciseSettingBase : public tUIEbase
{
public:
  explicit tUIEExerciseSettingBase(tGUIExerciseSetting aExerciseSetting) : fExerciseSetting(aExerciseSetting) {}
  tGUIExerciseSetting ExerciseSetting() const { return fExerciseSetting; }
  // Title from the UI string table ("&" removed; the key's name when the table has no text).
  virtual void LoadText();

private:
  tGUIExerciseSetting fExerciseSetting;
};

// One value inside a main element.
class tUIESubVariable : public tUIEExerciseSettingBase
{
public:
  tUIESubVariable(tUIEVariableType aVarType, tGUIExerciseSetting aExerciseSetting)
      : tUIEExerciseSettingBase(aExerciseSetting), fVarType(aVarType)
  {}
  tUIEVariableType VarType() const { return fVarType; }
  tGUIExerciseSetting MasterExerciseSetting() const { return fMasterExerciseSetting; }
  void SetMasterExerciseSetting(tGUIExerciseSetting aValue) { fMasterExerciseSetting = aValue; }
  std::function<void(tUIESubVariable*)> OnChanged;

protected:
  void Changed()
  {
    if (OnChanged)
      OnChanged(this);
  }

private:
  tUIEVariableType fVarType;
  tGUIExerciseSetting fMasterExerciseSetting = tGUIExerciseSetting::xseNone;
};

class tUIESubBoolean : public tUIESubVariable
{
public:
  explicit tUIESubBoolean(tGUIExerciseSetting aExerciseSetting)
      : tUIESubVariable(tUIEVariableType::vtBoolean, aExerciseSetting)
  {}
  bool Checked() const { return fChecked; }
  void SetChecked(bool aValue);

private:
  bool fChecked = false;
};

class tUIESubInteger : public tUIESubVariable
{
public:
  tUIESubInteger(int32_t aMinValue, int32_t aMaxValue, tGUIExerciseSetting aExerciseSetting)
      : tUIESubVariable(tUIEVariableType::vtInteger, aExerciseSetting), fMinValue(aMinValue), fMaxValue(aMaxValue)
  {}
  int32_t Value() const { return fValue; }
  void SetValue(int32_t aValue);
  int32_t MinValue() const { return fMinValue; }
  int32_t MaxValue() const { return fMaxValue; }
  void SetMinValue(int32_t aValue) { fMinValue = aValue; }
  void SetMaxValue(int32_t aValue) { fMaxValue = aValue; }
  // The stepper's display format.
  QString ShortFormatStr() const { return fShortFormatStr; }
  void SetShortFormatStr(const QString& aValue) { fShortFormatStr = aValue; }
  // The title formatted with Value when it holds "%d".
  QString Title() const override;
  void LoadText() override;

private:
  int32_t fValue = 0;
  int32_t fMinValue;
  int32_t fMaxValue;
  QString fShortFormatStr = QStringLiteral("%d");
};

// A choice among options; each option carries its identity packed in its TagValue.
class tUIESubRadio : public tUIESubVariable
{
public:
  explicit tUIESubRadio(tGUIExerciseSetting aExerciseSetting)
      : tUIESubVariable(tUIEVariableType::vtRadio, aExerciseSetting)
  {}
  int Count() const { return static_cast<int>(fOptions.size()); }
  tUIEbase* GetItem(int aIndex) const { return fOptions.at(static_cast<size_t>(aIndex)).get(); }
  int SelectedItemindex() const { return fSelectedItemindex; }
  void SetSelectedItemindex(int aValue);
  // The TagValue of the selected option; -1 when none is selected.
  int32_t SelectedTagValue() const;

  // Keeps existing options; new ones are enabled and visible.
  void SetSize(int aOptionCount);
  void FillRadioItems();
  int GetIndexOfEnumValue(int aEnumValue) const;
  void SetSelectedByEnumValue(int aEnumValue);
  // The index of the single option that is enabled and visible; -1 for none or several.
  int GetOnlyAvailableOption() const;
  void LoadText() override;

  static int32_t CompressTagValue(int aEnumValue, tGUIExerciseSetting aMasterExerciseSetting,
                                  tGUIExerciseSetting aSubExerciseSetting);
  static void ExtractTagValue(int32_t aTagValue, int& aEnumValue, tGUIExerciseSetting& aMasterExerciseSetting,
                              tGUIExerciseSetting& aSubExerciseSetting);
  // The enum value of a packed tag (-1 stays -1).
  static int EnumValueOfTag(int32_t aTagValue);

private:
  std::vector<std::unique_ptr<tUIEbase>> fOptions;
  int fSelectedItemindex = -1;
};

// An element the panel shows as one row.
class tUIEMainExerciseSettingBase : public tUIEExerciseSettingBase
{
public:
  explicit tUIEMainExerciseSettingBase(tGUIExerciseSetting aExerciseSetting) : tUIEExerciseSettingBase(aExerciseSetting)
  {}
  void SetEnabled(bool aValue) override;
  void SetVisible(bool aValue) override;
  void SetTitle(const QString& aValue) override;
  virtual void SetAvailableElements(tGUIExerciseSettings aAvailableExerciseSettings);
  virtual void SetEnabledElements(tGUIExerciseSettings aEnabledExerciseSettings);

  QObject* ViewElementObject = nullptr;
  int ViewObjectGUIOrder = -1;
  tExerciseSettingChangedAction OnViewElementChanged;

protected:
  // Calls OnViewElementChanged when it is set and a row is bound.
  void NotifyView(tSettingChangeTypes aChanges);
};

// A main element made of sub-variables; sub-variable 0 is the row's main control.
class tUIEexerciseSettingSubVar : public tUIEMainExerciseSettingBase
{
public:
  tUIEexerciseSettingSubVar(tGUIExerciseSetting aExerciseSetting,
                            std::vector<std::unique_ptr<tUIESubVariable>> aSubVariableVisibleOrder);
  int SubVariableCount() const { return static_cast<int>(fSubVariables.size()); }
  tUIESubVariable* GetSubVariable(int aIndex) const { return fSubVariables.at(static_cast<size_t>(aIndex)).get(); }
  tUIEVariableTypeSet SubVariableTypes() const { return fSubVariableTypes; }
  tGUIExerciseSettings AvailableSet() const { return fAvailable; }
  bool ControlsSubVarEnabled = false;

  tUIESubVariable* GetSubVar(tGUIExerciseSetting aSubExerciseSetting) const;
  tUIESubBoolean* GetSubBoolean() const;
  tUIESubRadio* GetSubRadio() const;
  tUIESubInteger* GetSubInteger(tGUIExerciseSetting aExerciseSetting = tGUIExerciseSetting::xseNone) const;

  void LoadText() override;
  void SetAvailableElements(tGUIExerciseSettings aAvailableExerciseSettings) override;
  void SetEnabledElements(tGUIExerciseSettings aEnabledExerciseSettings) override;
  void ApplyRules();

private:
  void DoSubVarChanged(tUIESubVariable* aSender);
  bool SetSubVarVisible(tGUIExerciseSetting aKey, bool aWanted);

  std::vector<std::unique_ptr<tUIESubVariable>> fSubVariables;
  tUIEVariableTypeSet fSubVariableTypes;
  tGUIExerciseSettings fAvailable;
};

// A main element with one switch.
class tUIEexerciseSettingBool : public tUIEMainExerciseSettingBase
{
public:
  using tUIEMainExerciseSettingBase::tUIEMainExerciseSettingBase;
  bool Checked() const { return fChecked; }
  // Always stores and notifies the row (also when the value is unchanged).
  void SetChecked(bool aValue);
  bool IsInvertedInGUI() const { return ExerciseSetting() == tGUIExerciseSetting::xseSilentInput; }
  bool CheckedGUI() const { return IsInvertedInGUI() ? !fChecked : fChecked; }
  void SetCheckedGUI(bool aValue) { fChecked = IsInvertedInGUI() ? !aValue : aValue; }
  tExerciseSettingBooleanAction OnCheckedChanged;

private:
  bool fChecked = false;
};

// A titled group of main elements.
class tUIEsection : public tUIEbase
{
public:
  explicit tUIEsection(const std::vector<tGUIExerciseSetting>& aElementsVisibleOrder);
  int Count() const { return static_cast<int>(fElements.size()); }
  // Nil where the key had no element.
  tUIEMainExerciseSettingBase* GetItem(int aIndex) const { return fElements.at(static_cast<size_t>(aIndex)).get(); }
  tUIEMainExerciseSettingBase* GetElement(tGUIExerciseSetting aExerciseSetting) const;
  static std::unique_ptr<tUIEMainExerciseSettingBase> CreateType(tGUIExerciseSetting aExerciseSetting);

private:
  std::vector<std::unique_ptr<tUIEMainExerciseSettingBase>> fElements;
};
