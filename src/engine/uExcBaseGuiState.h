#pragma once
// The GUI state of an exercise: a typed store of the properties through which an exercise and
// its flow drive the exercise screen. Every write is announced through one event, which the
// screen handles; the store also holds which answer instruments and panels are visible, in which
// order, and the control buttons' settings.

#include "engine/uCtrlBtnSettings.h"
#include "foundation/uEnum.h"
#include "foundation/uXmlPreferences.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class tTimeSignature;

enum class tExcGuiProperty : uint8_t {
  egpCanPlayTonic,
  egpAssigned,
  egpUpdateWorkarea,
  egpTempGroupVisible,
  egpInitialHintsVisible,
  egpSetButtonFocus,
  egpQuestionProgFixedQuestions,
  egpQuestionProgSupplQuestions,
  egpQuestionProgSelected,
  egpQuestionProgSetResult,
  egpQuestionProgReset,
  egpUpdateCtrlBtn,
  egpPlayingButtonIndex,
  egpStopPlaying,
  egpInfoText,
  egpInfoTextSub,
  egpInfoTextSubTmp,
  egpTimeLimitText,
  egpPlayQuestionLimitText,
  egpThumpsUpDown,
  egpStarRating,
  egpSilentModeSymbol,
  egpFlowControlVisible,
  egpFlowRefresh,
  egpFlowLargeIcons,
  egpFlowTimeSignature,
  egpFlowRepetitionSign,
  egpFlowContinousSign,
  egpFlowAnswerText,
  egpFlowBarIsTone,
  egpFlowBarHighlight,
  egpFlowBarsTonality,
  egpFlowBarsFirstTone,
  egpFlowBarsCountInQuestion,
  egpFlowBarsQuestion,
  egpFlowBarsCountInAnswer,
  egpFlowBarsAnswer,
  egpStaffZoom,
  egpStaffScrollToStart,
  egpStaffAutoZoom2rows,
  egpStaffAutoZoomBars,
  egpStaffPlayCursorEnabled,
  egpStaffResetPlayCursor,
  egpStaffSelectedItemMode,
  egpStaffRecalculateAll,
  egpStaffShowClaps,
  egpShowPitchCurve,
  egpSolfegeReduceHeight,
  egpTextRefresh,
  egpMidiInEnabled
};
KV_ENUM_LAST(tExcGuiProperty, egpMidiInEnabled)

enum class tExcGuiPropertyKind : uint8_t { gpkNotify, gpkBoolean, gpkInteger, gpkString };

// The kind of a property and its value name ("egpInfoText").
tExcGuiPropertyKind ExcGuiPropertyKind(tExcGuiProperty aProperty);
QString ExcGuiPropertyName(tExcGuiProperty aProperty);

enum class tPlayingSection : uint8_t {
  psTonicTones,
  psFirstTone,
  psCountInQuestion,
  psQuestion,
  psCountInAnswer,
  psAnswer
};
KV_ENUM_LAST(tPlayingSection, psAnswer)

using tVisibleElements = tSet<tVisibleElement>;
using tVisibleElementList = std::vector<tVisibleElement>;

class tExcGuiProperties;
using tExcGuiPropertyChangedEvent = std::function<void(tExcGuiProperties* aSender, tExcGuiProperty aProperty)>;

class tExcGuiProperties
{
public:
  tExcGuiProperties();
  virtual ~tExcGuiProperties() = default;
  tExcGuiProperties(const tExcGuiProperties&) = delete;
  tExcGuiProperties& operator=(const tExcGuiProperties&) = delete;

  // Stores the handler; a handler is called at once with egpAssigned.
  void SetOnPropertyChanged(tExcGuiPropertyChangedEvent aHandler);
  // Calls the handler for a notification property; other kinds are reported.
  void NotifyGUI(tExcGuiProperty aProperty);
  // Setters store the value and always call the handler; a property of another kind is reported
  // and ignored (getters then answer False, -1 or an empty text).
  bool GetBooleanValue(tExcGuiProperty aProperty) const;
  void SetBooleanValue(tExcGuiProperty aProperty, bool aValue);
  int32_t GetIntegerValue(tExcGuiProperty aProperty) const;
  void SetIntegerValue(tExcGuiProperty aProperty, int32_t aValue);
  QString GetStringValue(tExcGuiProperty aProperty) const;
  void SetStringValue(tExcGuiProperty aProperty, const QString& aValue);
  // egpFlowBarHighlight := aBarOffset plus the bars of the sections before aSection.
  void SetBarHighlightBySection(tPlayingSection aSection, int32_t aBarOffset);
  tTimeSignature* FlowTimeSignature() const { return fFlowTimeSignature; }
  void SetFlowTimeSignature(tTimeSignature* aValue);

private:
  void Changed(tExcGuiProperty aProperty);

  tEnumArray<tExcGuiProperty, QString> fStringValues;
  tEnumArray<tExcGuiProperty, bool> fBooleanValues;
  tEnumArray<tExcGuiProperty, int32_t> fIntegerValues;
  tExcGuiPropertyChangedEvent fOnPropertyChanged;
  tTimeSignature* fFlowTimeSignature = nullptr;
};

class tExGuiState : public tExcGuiProperties
{
public:
  tExGuiState();

  // Stores the button's enabled flag and announces egpUpdateCtrlBtn.
  void SetCtrlBtnEnabled(int aButtonID, bool aEnable);
  void SetCtrlBtnPlaying(int aButtonID, bool aSetFocus);
  // Only an enabled button 0..3 takes the focus.
  bool SetCtrlBtnFocus(int aButtonID);
  void SetVisibleElement(tVisibleElement aOption, bool aNewValue);
  tVisibleElements VisibleElements() const;
  bool IsVisible(tVisibleElement aElement, bool aIncludeTempGroup) const;
  tVisibleElementList GetElementOrder() const;
  tVisibleElementList GetVisibleOrder(bool aIncludeTempGroup) const;

  tVisibleElements VisibleElementsRaw;
  tVisibleElementList TopElements{tVisibleElement::ewQuestionProgress};
  tVisibleElementList MiddleElements{tVisibleElement::ewBarLights, tVisibleElement::ewControlButtons};
  tVisibleElementList BottomElements{tVisibleElement::ewChordQuality};
  tVisibleElementList UpperElementOrder;
  tVisibleElementList LowerElementOrder;
  bool LargeStaffRequested = false;
  tVisibleElements TempHiddenGroup;
  tVisibleElement TempHiddenGroupPlaceholder = tVisibleElement::ewNone;
  tCtrlBtnSettings& CtrlBtnSettings() { return fCtrlBtnSettings; }
  const tCtrlBtnSettings& CtrlBtnSettings() const { return fCtrlBtnSettings; }
  int32_t SolfegeBtnIndex = -1;
  int32_t QualityBtnIndex = -1;
  int32_t MultipleChoiceBtnIndex = -1;

private:
  tCtrlBtnSettings fCtrlBtnSettings;
};
