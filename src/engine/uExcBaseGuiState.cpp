/*
 * Implements a typed property store that an exercise writes and the GUI listens to, plus the
 * visible-element and control-button state built on it. Each property has a fixed kind (notify,
 * boolean, integer or string), looked up by position in a constant table. The getters and setters
 * check that kind, log an internal warning on a mismatch and fall back to a default. Every
 * accepted write and notification goes through Changed to the single handler set by
 * SetOnPropertyChanged. tExGuiState adds control-button settings, whose changes are announced as
 * integer properties, and works out which screen elements are shown and in what order.
 */
#include "engine/uExcBaseGuiState.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"

namespace {

using enum tExcGuiProperty;
using enum tExcGuiPropertyKind;

// Names indexed by the property enum, used only to build warning text; lookup is by position, so
// the entries must stay in the same order as the enum declaration.
const tEnumArray<tExcGuiProperty, const char*> cNames = {"egpCanPlayTonic",
                                                         "egpAssigned",
                                                         "egpUpdateWorkarea",
                                                         "egpTempGroupVisible",
                                                         "egpInitialHintsVisible",
                                                         "egpSetButtonFocus",
                                                         "egpQuestionProgFixedQuestions",
                                                         "egpQuestionProgSupplQuestions",
                                                         "egpQuestionProgSelected",
                                                         "egpQuestionProgSetResult",
                                                         "egpQuestionProgReset",
                                                         "egpUpdateCtrlBtn",
                                                         "egpPlayingButtonIndex",
                                                         "egpStopPlaying",
                                                         "egpInfoText",
                                                         "egpInfoTextSub",
                                                         "egpInfoTextSubTmp",
                                                         "egpTimeLimitText",
                                                         "egpPlayQuestionLimitText",
                                                         "egpThumpsUpDown",
                                                         "egpStarRating",
                                                         "egpSilentModeSymbol",
                                                         "egpFlowControlVisible",
                                                         "egpFlowRefresh",
                                                         "egpFlowLargeIcons",
                                                         "egpFlowTimeSignature",
                                                         "egpFlowRepetitionSign",
                                                         "egpFlowContinousSign",
                                                         "egpFlowAnswerText",
                                                         "egpFlowBarIsTone",
                                                         "egpFlowBarHighlight",
                                                         "egpFlowBarsTonality",
                                                         "egpFlowBarsFirstTone",
                                                         "egpFlowBarsCountInQuestion",
                                                         "egpFlowBarsQuestion",
                                                         "egpFlowBarsCountInAnswer",
                                                         "egpFlowBarsAnswer",
                                                         "egpStaffZoom",
                                                         "egpStaffScrollToStart",
                                                         "egpStaffAutoZoom2rows",
                                                         "egpStaffAutoZoomBars",
                                                         "egpStaffPlayCursorEnabled",
                                                         "egpStaffResetPlayCursor",
                                                         "egpStaffSelectedItemMode",
                                                         "egpStaffRecalculateAll",
                                                         "egpStaffShowClaps",
                                                         "egpShowPitchCurve",
                                                         "egpSolfegeReduceHeight",
                                                         "egpTextRefresh",
                                                         "egpMidiInEnabled"};

// Kind of each property, in the same positional order as the enum. Every typed getter and setter,
// and NotifyGUI, checks this table, so a wrong entry makes the accessors for that property warn
// and do nothing. For example, the second entry, for egpAssigned, is gpkNotify, which matches the
// event SetOnPropertyChanged sends.
const tEnumArray<tExcGuiProperty, tExcGuiPropertyKind> cKinds = {
    gpkBoolean, gpkNotify,  gpkNotify,  gpkBoolean, gpkBoolean, gpkInteger, gpkInteger, gpkInteger, gpkInteger,
    gpkInteger, gpkNotify,  gpkInteger, gpkInteger, gpkNotify,  gpkString,  gpkString,  gpkString,  gpkString,
    gpkString,  gpkInteger, gpkInteger, gpkBoolean, gpkBoolean, gpkNotify,  gpkBoolean, gpkNotify,  gpkInteger,
    gpkBoolean, gpkString,  gpkBoolean, gpkInteger, gpkInteger, gpkInteger, gpkInteger, gpkInteger, gpkInteger,
    gpkInteger, gpkInteger, gpkNotify,  gpkNotify,  gpkInteger, gpkBoolean, gpkNotify,  gpkBoolean, gpkNotify,
    gpkBoolean, gpkBoolean, gpkBoolean, gpkNotify,  gpkBoolean};

}  // namespace

tExcGuiPropertyKind ExcGuiPropertyKind(tExcGuiProperty aProperty)
{
  return cKinds[aProperty];
}

// Converts the Latin-1 literal from cNames into a QString for use in messages.
QString ExcGuiPropertyName(tExcGuiProperty aProperty)
{
  return QString::fromLatin1(cNames[aProperty]);
}

// ---------------------------------------------------------------------------------------------

tExcGuiProperties::tExcGuiProperties()
{
  // The playing-button index starts at -1; SetCtrlBtnPlaying moves focus only for indexes of 0 and
  // up, so -1 acts as no playing button.
  fIntegerValues[egpPlayingButtonIndex] = -1;
}

void tExcGuiProperties::Changed(tExcGuiProperty aProperty)
{
  // Without a handler, setters still update the stored value; only the announcement is dropped.
  if (fOnPropertyChanged)
    fOnPropertyChanged(this, aProperty);
}

void tExcGuiProperties::SetOnPropertyChanged(tExcGuiPropertyChangedEvent aHandler)
{
  fOnPropertyChanged = std::move(aHandler);
  // An empty handler clears the event without any call. A non-empty one is sent egpAssigned at
  // once, so the GUI can read the whole current state as soon as it attaches.
  if (fOnPropertyChanged)
    fOnPropertyChanged(this, egpAssigned);
}

void tExcGuiProperties::NotifyGUI(tExcGuiProperty aProperty)
{
  // Notification properties carry no value and only trigger the handler; calling this for a typed
  // property is reported and has no effect.
  if (cKinds[aProperty] != gpkNotify) {
    kvWarnInternal(OSFormat(QStringLiteral("tExcGuiProperties.NotifyGUI: Property:%s not in cExcGuiNotify"),
                            {ExcGuiPropertyName(aProperty)}));
    return;
  }
  Changed(aProperty);
}

bool tExcGuiProperties::GetBooleanValue(tExcGuiProperty aProperty) const
{
  // A mismatched kind answers false, which a caller cannot tell apart from a stored false.
  if (cKinds[aProperty] != gpkBoolean) {
    kvWarnInternal(OSFormat(QStringLiteral("tExcGuiProperties.GetBooleanValue: Property:%s not in cExcGuiBoolean"),
                            {ExcGuiPropertyName(aProperty)}));
    return false;
  }
  return fBooleanValues[aProperty];
}

void tExcGuiProperties::SetBooleanValue(tExcGuiProperty aProperty, bool aValue)
{
  if (cKinds[aProperty] != gpkBoolean) {
    kvWarnInternal(OSFormat(QStringLiteral("tExcGuiProperties.SetBooleanValue: Property:%s not in cExcGuiBoolean"),
                            {ExcGuiPropertyName(aProperty)}));
    return;
  }
  // The handler fires even when aValue equals the stored value, so listeners must tolerate
  // repeated identical updates; the same holds for the integer and string setters.
  fBooleanValues[aProperty] = aValue;
  Changed(aProperty);
}

int32_t tExcGuiProperties::GetIntegerValue(tExcGuiProperty aProperty) const
{
  if (cKinds[aProperty] != gpkInteger) {
    kvWarnInternal(OSFormat(QStringLiteral("tExcGuiProperties.GetIntegerValue: Property:%s not in cExcGuiInteger"),
                            {ExcGuiPropertyName(aProperty)}));
    // -1 is returned on a kind mismatch, which a caller cannot tell apart from a stored -1 such as
    // the initial egpPlayingButtonIndex.
    return -1;
  }
  return fIntegerValues[aProperty];
}

void tExcGuiProperties::SetIntegerValue(tExcGuiProperty aProperty, int32_t aValue)
{
  if (cKinds[aProperty] != gpkInteger) {
    kvWarnInternal(OSFormat(QStringLiteral("tExcGuiProperties.SetIntegerValue: Property:%s not in cExcGuiInteger"),
                            {ExcGuiPropertyName(aProperty)}));
    return;
  }
  fIntegerValues[aProperty] = aValue;
  Changed(aProperty);
}

QString tExcGuiProperties::GetStringValue(tExcGuiProperty aProperty) const
{
  if (cKinds[aProperty] != gpkString) {
    kvWarnInternal(OSFormat(QStringLiteral("tExcGuiProperties.GetStringValue: Property:%s not in cExcGuiString"),
                            {ExcGuiPropertyName(aProperty)}));
    return QString();
  }
  return fStringValues[aProperty];
}

void tExcGuiProperties::SetStringValue(tExcGuiProperty aProperty, const QString& aValue)
{
  if (cKinds[aProperty] != gpkString) {
    kvWarnInternal(OSFormat(QStringLiteral("tExcGuiProperties.SetStringValue: Property:%s not in cExcGuiString"),
                            {ExcGuiPropertyName(aProperty)}));
    return;
  }
  fStringValues[aProperty] = aValue;
  Changed(aProperty);
}

// Adds aBarOffset to the bar counts of the sections that play before aSection. Example: for
// psQuestion (ordinal 3), with tonality 1, first tone 1, count-in 2 bars and aBarOffset 0, the
// result is 1+1+2+0 = 4. psAnswer sums all five entries, and the second loop bound keeps the index
// inside cBars.
void tExcGuiProperties::SetBarHighlightBySection(tPlayingSection aSection, int32_t aBarOffset)
{
  static constexpr tExcGuiProperty cBars[] = {egpFlowBarsTonality, egpFlowBarsFirstTone, egpFlowBarsCountInQuestion,
                                              egpFlowBarsQuestion, egpFlowBarsCountInAnswer};
  int32_t bar = aBarOffset;
  for (int i = 0; i < Ord(aSection) && i < int(std::size(cBars)); ++i)
    bar += fIntegerValues[cBars[i]];
  // Goes through SetIntegerValue so the GUI is told about the new highlight.
  SetIntegerValue(egpFlowBarHighlight, bar);
}

void tExcGuiProperties::SetFlowTimeSignature(tTimeSignature* aValue)
{
  // The pointer is only stored; the default destructor does not delete it, so the caller must keep
  // the object alive while it is set.
  fFlowTimeSignature = aValue;
  // Announced as a notification because the value lives in this field, not in the typed arrays.
  NotifyGUI(egpFlowTimeSignature);
}

// ---------------------------------------------------------------------------------------------

tExGuiState::tExGuiState() : VisibleElementsRaw{tVisibleElement::ewControlButtons, tVisibleElement::ewQuestionProgress}
{}

void tExGuiState::SetCtrlBtnEnabled(int aButtonID, bool aEnable)
{
  // The stop button (4) has no settings of its own.
  if (aButtonID >= 0 && aButtonID < tCtrlBtnSettings::cButtonCount)
    fCtrlBtnSettings.ButtonSettings[size_t(aButtonID)].Enabled = aEnable;
  // egpUpdateCtrlBtn is sent for every ID, including IDs outside the stored range, so the GUI also
  // hears about buttons that have no stored flag.
  SetIntegerValue(egpUpdateCtrlBtn, aButtonID);
}

void tExGuiState::SetCtrlBtnPlaying(int aButtonID, bool aSetFocus)
{
  // The playing index is stored and announced first, even for a negative ID; focus is requested
  // only for IDs of 0 and up.
  SetIntegerValue(egpPlayingButtonIndex, aButtonID);
  if (aSetFocus && aButtonID >= 0)
    SetCtrlBtnFocus(aButtonID);
}

bool tExGuiState::SetCtrlBtnFocus(int aButtonID)
{
  // Only indexes 0 to 3 whose stored settings are enabled accept focus; otherwise nothing changes
  // and false tells the caller the focus did not move.
  if (aButtonID < 0 || aButtonID > 3 || !fCtrlBtnSettings.ButtonSettings[size_t(aButtonID)].Enabled)
    return false;
  // The focus index is stored before the announcement, so a handler reading CtrlBtnSettings sees
  // the new focus.
  fCtrlBtnSettings.FocusedButtonIndex = aButtonID;
  SetIntegerValue(egpSetButtonFocus, aButtonID);
  return true;
}

void tExGuiState::SetVisibleElement(tVisibleElement aOption, bool aNewValue)
{
  // Changes only the raw set and sends no property event.
  VisibleElementsRaw.Set(aOption, aNewValue);
}

tVisibleElements tExGuiState::VisibleElements() const
{
  // When the temporary group is hidden, its members are subtracted from the result. They stay in
  // VisibleElementsRaw, so showing the group again brings them back.
  if (GetBooleanValue(egpTempGroupVisible))
    return VisibleElementsRaw;
  return VisibleElementsRaw - TempHiddenGroup;
}

bool tExGuiState::IsVisible(tVisibleElement aElement, bool aIncludeTempGroup) const
{
  // Control buttons and question progress always count as visible. With aIncludeTempGroup, an
  // element hidden only because it is in TempHiddenGroup still counts. Example: ewPiano is in both
  // the raw set and TempHiddenGroup, and egpTempGroupVisible is false; the answer is false without
  // the flag and true with it.
  return VisibleElements().Contains(aElement) || aElement == tVisibleElement::ewControlButtons ||
         aElement == tVisibleElement::ewQuestionProgress ||
         (aIncludeTempGroup && VisibleElementsRaw.Contains(aElement));
}

tVisibleElementList tExGuiState::GetElementOrder() const
{
  // Joins the five lists from top to bottom (top, upper, middle, lower, bottom); duplicates across
  // lists are kept.
  tVisibleElementList result = TopElements;
  for (const tVisibleElementList* list : {&UpperElementOrder, &MiddleElements, &LowerElementOrder, &BottomElements})
    result.insert(result.end(), list->begin(), list->end());
  return result;
}

tVisibleElementList tExGuiState::GetVisibleOrder(bool aIncludeTempGroup) const
{
  tVisibleElementList result;
  // Keeps the order from GetElementOrder and drops elements that IsVisible rejects; an element
  // that is in no list never appears, even if it is in the visible set.
  for (tVisibleElement element : GetElementOrder())
    if (IsVisible(element, aIncludeTempGroup))
      result.push_back(element);
  return result;
}
