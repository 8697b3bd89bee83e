/*
 * Keeps one checkable QAction per tNoteToolElement in fNoteToolAction, each a child of the hidden
 * fActionList object, and turns the toolbar's state into the checked, enabled and visible flags of
 * these actions. A click restores the action's check and calls Execute, which dispatches by tool
 * group to the Set... methods; these change checks and enabled states and fire the On...
 * callbacks. Configuration setters are meant to run between BeginUpdate and EndUpdate. EndUpdate
 * may merge notes and rests into one set behind a toggle when OnCanFitToolCount says the tools do
 * not fit, and reports changed visibility once. The free functions and tNoteToolElementHelper map
 * tools to groups, accidental codes, note types, note values and caption ids.
 */
#include "input/uVMNoteToolbar.h"
#include "input/uVMNoteToolbar_Keys.h"

#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"

#include <QAction>
#include <QObject>
#include <QVariant>

namespace {

using enum tNoteToolElement;

// UseArrowOnWholeNote tests the whole-note action's image property against this value;
// SetUseArrowOnWholeNote writes it or the plain value.
constexpr int cArrowImageIndex = 12;
constexpr int cPlainWholeImageIndex = 1;
// Dynamic property on every action; the constructor starts it at -1, and only the whole-note
// action is changed later.
const char* const cImageIndexProperty = "imageIndex";

// The note and rest tables run in the same order: entry i of either maps to the note value with
// ordinal Ord(nv32nd) + i. AsNoteValue, the visibility and enabling loops and
// UpdateNoteValueChecks all rely on this pairing.
constexpr tNoteToolElement cNoteTools[] = {nte32nd, nte16th, nteEighth, nteQuarter, nteHalf, nteWhole};
constexpr tNoteToolElement cRestTools[] = {nteRest32nd,    nteRest16th, nteRestEighth,
                                           nteRestQuarter, nteRestHalf, nteRestWhole};
// SelectedNoteType returns the first checked tool in this order.
constexpr tNoteToolElement cTypeTools[] = {nteDotted, nteTriplet, nteQuintuplet, nteSeptuplet};
constexpr tNoteToolElement cAccidentalTools[] = {nteDoubleFlat, nteFlat, nteNatural, nteSharp, nteDoubleSharp};

}  // namespace

// Accidental codes and cursor values differ only in sign, and cNoSign passes through unchanged.
// For example, the flat code 1 becomes cursor -1. Because negation undoes itself,
// CursorToAccidentalCode is the exact inverse.
int AccidentalCodeToCursor(int aCode)
{
  return aCode == tAccidental::cNoSign ? aCode : -aCode;
}

int CursorToAccidentalCode(int aCursor)
{
  return aCursor == tAccidental::cNoSign ? aCursor : -aCursor;
}

// cNoSign means no alteration, so it becomes 0. Any other cursor value is already the alteration,
// e.g. sharp cursor 1 gives 1.
int CursorToAlteration(int aCursor)
{
  return aCursor == tAccidental::cNoSign ? 0 : aCursor;
}

// ---------------------------------------------------------------------------------------------

tNoteToolGroup tNoteToolElementHelper::GetGroup(tNoteToolElement aTool)
{
  using enum tNoteToolGroup;
  // Every enumerator has a case and there is no default, so the assert below is reached only for a
  // value outside the enum.
  switch (aTool) {
    case nteDoubleFlat:
    case nteFlat:
    case nteNatural:
    case nteSharp:
    case nteDoubleSharp: return ntgAccidental;
    case nteWhole:
    case nteHalf:
    case nteQuarter:
    case nteEighth:
    case nte16th:
    case nte32nd: return ntgNoteValue;
    case nteRestWhole:
    case nteRestHalf:
    case nteRestQuarter:
    case nteRestEighth:
    case nteRest16th:
    case nteRest32nd: return ntgRestValue;
    case nteRestNoteToggle: return ntgRestNoteToggle;
    case nteDotted:
    case nteTriplet:
    case nteQuintuplet:
    case nteSeptuplet: return ntgNoteType;
    case nteTied: return ntgTied;
    case nteUndo:
    case nteEraser:
    case nteClearStaff: return ntgEdit;
    case ntePlayCursorSet:
    case ntePlayCursorRewind: return ntgPlayCursor;
  }
  kvAssert(false, QStringLiteral("_ERR_tNoteToolElementHelper.GetGroup=%1").arg(Ord(aTool)));
  return ntgEdit;
}

int tNoteToolElementHelper::AsAccidental(tNoteToolElement aTool)
{
  // Flats get positive codes and sharps negative ones; natural maps to cNoSign.
  switch (aTool) {
    case nteDoubleFlat: return 2;
    case nteFlat: return 1;
    case nteNatural: return tAccidental::cNoSign;
    case nteSharp: return -1;
    case nteDoubleSharp: return -2;
    default: break;
  }
  kvAssert(false, QStringLiteral("_ERR_tNoteToolElementHelper.AsAccidental=%1").arg(Ord(aTool)));
  return 0;
}

tNoteType tNoteToolElementHelper::AsNoteType(tNoteToolElement aTool)
{
  using enum tNoteType;
  switch (aTool) {
    case nteDotted: return ntDotted;
    case nteTriplet: return ntTriplet;
    case nteQuintuplet: return ntQuintuplet;
    case nteSeptuplet: return ntSeptuplet;
    default: break;
  }
  kvAssert(false, QStringLiteral("_ERR_tNoteToolElementHelper.AsNoteType=%1").arg(Ord(aTool)));
  return ntNormal;
}

tNoteValue tNoteToolElementHelper::AsNoteValue(tNoteToolElement aTool)
{
  // Checks both tables at the same index, so nteQuarter and nteRestQuarter (index 3) both yield
  // the value with ordinal Ord(nv32nd) + 3.
  for (int i = 0; i < 6; ++i)
    if (aTool == cNoteTools[i] || aTool == cRestTools[i])
      return EnumFromOrd<tNoteValue>(Ord(tNoteValue::nv32nd) + i);
  kvAssert(false, QStringLiteral("_ERR_tNoteToolElementHelper.AsNoteValue=%1").arg(Ord(aTool)));
  return tNoteValue::nvNotSet;
}

int tNoteToolElementHelper::CaptionId(tNoteToolElement aTool)
{
  // One caption id per tool in enum order, with 0 for a tool without a caption; GetNoteToolText
  // turns 0 into an empty string. The static_assert keeps the table length equal to the enum
  // count.
  static constexpr int cIds[] = {3440, 3441, 3442, 3443, 3444, 3451, 3452, 3453, 3454, 3455, 3456, 0,    0,    0,
                                 0,    0,    0,    3460, 3461, 3462, 3466, 3467, 3464, 208,  3450, 2219, 2285, 2287};
  static_assert(std::size(cIds) == EnumCount<tNoteToolElement>());
  return cIds[Ord(aTool)];
}

// ---------------------------------------------------------------------------------------------

tVMNoteToolbar::tVMNoteToolbar(QObject* aOwnerForm) : fActionList(std::make_unique<QObject>())
{
  // The owner form only names who holds the toolbar; the view model frees its actions itself.
  fActionList->setObjectName(aOwnerForm ? aOwnerForm->objectName() + QStringLiteral(".NoteTools")
                                        : QStringLiteral("NoteTools"));
  // The action's data holds the tool's ordinal, and the action is stored under its tool, so every
  // later lookup in fNoteToolAction finds an action.
  for (int i = 0; i < EnumCount<tNoteToolElement>(); ++i) {
    const auto tool = EnumFromOrd<tNoteToolElement>(i);
    auto* action = new QAction(fActionList.get());
    action->setData(i);
    action->setProperty(cImageIndexProperty, -1);
    // Checkable so that the state can be shown, but Qt flips the check before "triggered":
    // put it back, so that only the view model decides what is checked.
    action->setCheckable(true);
    // Qt has already flipped the check before this runs, so after the reset Checked inside Execute
    // reports the state from before the click.
    QObject::connect(action, &QAction::triggered, action, [this, action, tool](bool aChecked) {
      action->setChecked(!aChecked);
      Execute(tool);
    });
    fNoteToolAction[tool] = action;
  }
  // Assigns shortcuts for the initial state, with the rest toggle unchecked.
  UpdateShortCuts();
  // Tooltips are set only when a language loads; the destructor removes this notification again.
  gProgStr.AddNotifyMeOnLoad(this, &tVMNoteToolbar::DoLanguageLoaded, QStringLiteral("tVMNoteToolbar.Create"));
}

tVMNoteToolbar::~tVMNoteToolbar()
{
  gProgStr.RemoveNotify(this, &tVMNoteToolbar::DoLanguageLoaded);
}

QString tVMNoteToolbar::GetNoteToolText(tNoteToolElement aNoteTool)
{
  const int id = tNoteToolElementHelper::CaptionId(aNoteTool);
  return id == 0 ? QString() : gProgStr.Lines(id);
}

void tVMNoteToolbar::DoLanguageLoaded(tSender)
{
  for (int i = 0; i < EnumCount<tNoteToolElement>(); ++i) {
    const auto tool = EnumFromOrd<tNoteToolElement>(i);
    // Tools with caption id 0 get an empty tooltip.
    fNoteToolAction[tool]->setToolTip(tProgStr::RemoveAmp(GetNoteToolText(tool)));
  }
}

bool tVMNoteToolbar::Checked(tNoteToolElement aTool) const
{
  return fNoteToolAction[aTool]->isChecked();
}
void tVMNoteToolbar::SetChecked(tNoteToolElement aTool, bool aValue)
{
  fNoteToolAction[aTool]->setChecked(aValue);
}
void tVMNoteToolbar::SetEnabled(tNoteToolElement aTool, bool aValue)
{
  fNoteToolAction[aTool]->setEnabled(aValue);
}
void tVMNoteToolbar::SetVisible(tNoteToolElement aTool, bool aValue)
{
  fNoteToolAction[aTool]->setVisible(aValue);
}

// Only warns; callers still apply their change outside an update.
void tVMNoteToolbar::WarnOutsideUpdate(const char* aSetter) const
{
  if (!fIsBetweenBeginEnd)
    kvWarnInternal(QStringLiteral("tVMNoteToolbar.%1: not IsBetweenBeginEnd").arg(QLatin1String(aSetter)));
}

// --- updates ---------------------------------------------------------------------------------

void tVMNoteToolbar::BeginUpdate(bool aMajorUpdate)
{
  // Updates do not nest: a second BeginUpdate only warns, and the first EndUpdate clears the
  // single flag.
  if (fIsBetweenBeginEnd)
    kvWarnInternal(QStringLiteral("tVMNoteToolbar.BeginUpdate"));
  fIsBetweenBeginEnd = true;
  // A major update drops the merged note and rest layout, so EndUpdate can decide again from the
  // new tool count.
  if (aMajorUpdate)
    fCombineNotesAndRests = false;
}

void tVMNoteToolbar::EndUpdate(bool aMajorUpdate)
{
  // The assert reports a missing fit callback; without it the layout check is skipped and the rest
  // still runs.
  kvAssert(static_cast<bool>(OnCanFitToolCount), QStringLiteral("tVMNoteToolbar.EndUpdate"));
  if (aMajorUpdate && OnCanFitToolCount) {
    // Counts the visible actions; the callback sets fits to false when that many tools do not fit.
    // Because fIsBetweenBeginEnd is still set, SetCombineNotesAndRests only shows the toggle and
    // does not open its own update.
    int visible = 0;
    for (QAction* action : fNoteToolAction)
      visible += action->isVisible() ? 1 : 0;
    bool fits = true;
    OnCanFitToolCount(this, visible, fits);
    if (!fits)
      SetCombineNotesAndRests(true);
  }
  // Snapshot of visibility after all changes. The two callbacks fire only when it differs from the
  // previous snapshot, so an update that changes nothing visible stays silent.
  tNoteToolElementSet tools;
  for (int i = 0; i < EnumCount<tNoteToolElement>(); ++i) {
    const auto tool = EnumFromOrd<tNoteToolElement>(i);
    tools.Set(tool, fNoteToolAction[tool]->isVisible());
  }
  if (tools != fVisibleNoteTools) {
    fVisibleNoteTools = tools;
    if (OnButtonsChanged)
      OnButtonsChanged(this);
    if (OnNoteToolVisibleChanged)
      OnNoteToolVisibleChanged(this);
  }
  // The flag is cleared last, so setters called from the callbacks above do not warn.
  fIsBetweenBeginEnd = false;
}

void tVMNoteToolbar::HideAllNotetools(bool aInBeginEndUpdate)
{
  // A caller that already has an update open passes true; otherwise the hiding gets its own minor
  // update, and EndUpdate reports the change.
  if (!aInBeginEndUpdate)
    BeginUpdate(false);
  for (QAction* action : fNoteToolAction)
    action->setVisible(false);
  if (!aInBeginEndUpdate)
    EndUpdate(false);
}

// --- configuration ---------------------------------------------------------------------------

void tVMNoteToolbar::SetAllowedNoteValues(tNoteValueSet aValue)
{
  // Rest tools need AllowAdvancedNoteTypes in addition to the allowed value. The rest and tie
  // checks are cleared, and enabled states are recomputed from the new allowed set.
  WarnOutsideUpdate("SetAllowedNoteValues");
  fAllowedNoteValues = aValue;
  for (int i = 0; i < 6; ++i) {
    const bool allowed = aValue.Contains(tNoteToolElementHelper::AsNoteValue(cNoteTools[i]));
    SetVisible(cNoteTools[i], allowed);
    SetVisible(cRestTools[i], allowed && AllowAdvancedNoteTypes);
  }
  SetChecked(nteRestNoteToggle, false);
  // The toggle is shown only when notes and rests are merged.
  SetVisible(nteRestNoteToggle, AllowAdvancedNoteTypes && fCombineNotesAndRests);
  SetChecked(nteTied, false);
  SetVisible(nteTied, AllowAdvancedNoteTypes);
  UpdateEnabledStates();
}

void tVMNoteToolbar::SetAllowedNoteTypes(tNoteTypeSet aValue)
{
  WarnOutsideUpdate("SetAllowedNoteTypes");
  fAllowedNoteTypes = aValue;
  for (tNoteToolElement tool : cTypeTools) {
    SetChecked(tool, false);
    // Every note type check is cleared, so no type stays selected after the allowed set changes.
    SetVisible(tool, aValue.Contains(tNoteToolElementHelper::AsNoteType(tool)));
  }
}

void tVMNoteToolbar::SetAllowEraser(bool aValue)
{
  WarnOutsideUpdate("SetAllowEraser");
  fAllowEraser = aValue;
  SetVisible(nteEraser, aValue);
  SetEnabled(nteEraser, aValue);
}

void tVMNoteToolbar::SetAllowPlayCursor(bool aValue)
{
  WarnOutsideUpdate("SetAllowPlayCursor");
  fAllowPlayCursor = aValue;
  for (tNoteToolElement tool : {ntePlayCursorSet, ntePlayCursorRewind}) {
    SetVisible(tool, aValue);
    SetEnabled(tool, aValue);
  }
}

void tVMNoteToolbar::SetLockPlayCursor(bool aValue)
{
  WarnOutsideUpdate("SetLockPlayCursor");
  // Only stored; SetIsPlayCursorSetSelected ignores every request while it is set.
  fLockPlayCursor = aValue;
}

void tVMNoteToolbar::SetAllowClearStaff(bool aValue)
{
  WarnOutsideUpdate("SetAllowClearStaff");
  fAllowClearStaff = aValue;
  SetVisible(nteClearStaff, aValue);
  SetEnabled(nteClearStaff, aValue);
}

void tVMNoteToolbar::SetAllowUndo(bool aValue)
{
  WarnOutsideUpdate("SetAllowUndo");
  fAllowUndo = aValue;
  SetVisible(nteUndo, aValue);
  SetEnabled(nteUndo, aValue);
}

void tVMNoteToolbar::SetAllowNoNoteValue(bool aValue)
{
  WarnOutsideUpdate("SetAllowNoNoteValue");
  // Read by SetSelectedNoteValue and Execute to accept nvNotSet as a selection.
  fAllowNoNoteValue = aValue;
}

bool tVMNoteToolbar::AccidentalsAllowed() const
{
  // SetAccidentalsAllowed shows or hides all accidental tools together, so the flat action stands
  // for all of them.
  return fNoteToolAction[nteFlat]->isVisible();
}

void tVMNoteToolbar::SetAccidentalsAllowed(bool aValue)
{
  WarnOutsideUpdate("SetAccidentalsAllowed");
  for (tNoteToolElement tool : cAccidentalTools) {
    SetEnabled(tool, aValue);
    SetVisible(tool, aValue);
  }
}

void tVMNoteToolbar::SetAccidentalsEnabled(bool aValue)
{
  // Changes only the enabled state and does not warn; UpdateEnabledStates calls this.
  for (tNoteToolElement tool : cAccidentalTools)
    SetEnabled(tool, aValue);
}

bool tVMNoteToolbar::UseArrowOnWholeNote() const
{
  return fNoteToolAction[nteWhole]->property(cImageIndexProperty).toInt() == cArrowImageIndex;
}

void tVMNoteToolbar::SetUseArrowOnWholeNote(bool aValue)
{
  // After any call the property is one of the two indexes and no longer -1.
  fNoteToolAction[nteWhole]->setProperty(cImageIndexProperty, aValue ? cArrowImageIndex : cPlainWholeImageIndex);
}

void tVMNoteToolbar::SetCombineNotesAndRests(bool aValue)
{
  fCombineNotesAndRests = aValue;
  SetVisible(nteRestNoteToggle, aValue);
  // Outside an update this opens its own, so EndUpdate reports the changed visibility; inside one,
  // the caller's EndUpdate does.
  if (!fIsBetweenBeginEnd) {
    BeginUpdate(false);
    UpdateNoteRestVisibility();
    EndUpdate(false);
  }
}

void tVMNoteToolbar::UpdateNoteRestVisibility()
{
  // Merged: only one set shows, chosen by the toggle, e.g. with the toggle checked the rests show
  // and the notes hide. Not merged: both sets show wherever their value is allowed.
  const bool rest = Checked(nteRestNoteToggle);
  for (int i = 0; i < 6; ++i) {
    const bool allowed = fAllowedNoteValues.Contains(tNoteToolElementHelper::AsNoteValue(cNoteTools[i]));
    SetVisible(cNoteTools[i], allowed && !(fCombineNotesAndRests && rest));
    SetVisible(cRestTools[i], allowed && AllowAdvancedNoteTypes && !(fCombineNotesAndRests && !rest));
  }
}

// --- enabled states --------------------------------------------------------------------------

bool tVMNoteToolbar::AnyModeOn() const
{
  // The three modes: tie, eraser and play cursor set.
  return Checked(nteTied) || Checked(nteEraser) || Checked(ntePlayCursorSet);
}

void tVMNoteToolbar::UpdateEnabledStates()
{
  using enum tNoteValue;
  const bool modeOn = AnyModeOn();
  tNoteValueSet values;
  // While a mode is on, the set stays empty, so every note value is disabled. Otherwise the first
  // checked type in this chain trims the allowed values: dotted drops the 32nd, triplet drops the
  // 32nd and whole, and quintuplet or septuplet drop the 32nd, half and whole.
  if (modeOn) {
    SetAccidentalsEnabled(false);
  } else {
    SetAccidentalsEnabled(AccidentalsAllowed());
    values = fAllowedNoteValues;
    if (Checked(nteDotted))
      values -= tNoteValueSet{nv32nd};
    else if (Checked(nteTriplet))
      values -= tNoteValueSet{nv32nd, nvWhole};
    else if (Checked(nteQuintuplet) || Checked(nteSeptuplet))
      values -= tNoteValueSet{nv32nd, nvHalf, nvWhole};
  }
  // An empty set disables all note and rest tools and leaves the selected value as it is.
  SetEnabledNoteValues(values);

  if (!AllowAdvancedNoteTypes || modeOn) {
    for (tNoteToolElement tool : cTypeTools)
      SetEnabled(tool, false);
    SetEnabled(nteRestNoteToggle, false);
  } else {
    // Once a type is checked, it alone stays enabled so it can be unchecked, which keeps the types
    // exclusive; hidden types stay disabled.
    bool anyChecked = false;
    for (tNoteToolElement tool : cTypeTools)
      anyChecked = anyChecked || Checked(tool);
    for (tNoteToolElement tool : cTypeTools)
      SetEnabled(tool, fNoteToolAction[tool]->isVisible() && (!anyChecked || Checked(tool)));
    SetEnabled(nteRestNoteToggle, true);
  }
  // Tie stays usable while its own mode is on, so it can be switched off; eraser or play cursor
  // set disable it.
  SetEnabled(nteTied, AllowAdvancedNoteTypes && !Checked(nteEraser) && !Checked(ntePlayCursorSet));
}

void tVMNoteToolbar::SetEnabledNoteValues(tNoteValueSet aValue)
{
  fEnabledNoteValues = aValue;
  try {
    for (int i = 0; i < 6; ++i) {
      const bool enabled = aValue.Contains(tNoteToolElementHelper::AsNoteValue(cNoteTools[i]));
      SetEnabled(cNoteTools[i], enabled);
      SetEnabled(cRestTools[i], enabled);
    }
    // The selection moves only when it exists and the new set is non-empty but lacks it;
    // GetNextNoteValue then picks an enabled value.
    if (!IsNoNoteSelected() && !aValue.IsEmpty() && !aValue.Contains(fSelectedNoteValue))
      SetSelectedNoteValue(GetNextNoteValue(fSelectedNoteValue));
  } catch (const std::exception& e) {
    // Exceptions, including those from OnNoteValueChanged, are shown to the user instead of
    // propagating.
    OSShowException(tOSMessageType::omtException, QStringLiteral("tVMNoteToolbar.SetEnabledNoteValues"), e);
  }
}

tNoteValue tVMNoteToolbar::GetNextNoteValue(tNoteValue aNoteValue) const
{
  if (fAllowedNoteValues.IsEmpty()) {
    kvWarnInternal(QStringLiteral("tVMNoteToolbar.GetNextNoteValue: fAllowedNoteValues = []"));
    return tNoteValue::nvNotSet;
  }
  if (fEnabledNoteValues.IsEmpty()) {
    kvWarnInternal(QStringLiteral("tVMNoteToolbar.GetNextNoteValue: fEnabledNoteValues = []"));
    return tNoteValue::nvNotSet;
  }
  // Walks the ordinals downward with wrap-around, starting just below aNoteValue, e.g. from
  // ordinal 0 the first tried is count - 1. After count steps the start itself has been tried, so
  // nvNotSet is returned only when no value of the enum is enabled.
  const int count = EnumCount<tNoteValue>();
  int ord = Ord(aNoteValue);
  for (int step = 0; step < count; ++step) {
    ord = ord == 0 ? count - 1 : ord - 1;
    const auto value = EnumFromOrd<tNoteValue>(ord);
    if (fEnabledNoteValues.Contains(value))
      return value;
  }
  return tNoteValue::nvNotSet;
}

bool tVMNoteToolbar::RotateSelection()
{
  // When CanCycleNoteValue refuses, nothing changes.
  if (!CanCycleNoteValue())
    return false;
  SetSelectedNoteValue(GetNextNoteValue(fSelectedNoteValue));
  return true;
}

// --- selection -------------------------------------------------------------------------------

void tVMNoteToolbar::SetSelectedNoteValue(tNoteValue aValue)
{
  tNoteValue value = aValue;
  // nvNotSet is kept when no-note is allowed, and any value is kept while nothing is enabled;
  // otherwise a disabled value is replaced by the next enabled one. A result equal to the current
  // selection fires no callback.
  if (!(value == tNoteValue::nvNotSet && fAllowNoNoteValue) && !fEnabledNoteValues.IsEmpty() &&
      !fEnabledNoteValues.Contains(value))
    value = GetNextNoteValue(value);
  if (value == fSelectedNoteValue)
    return;
  fSelectedNoteValue = value;
  UpdateNoteValueChecks();
  if (OnNoteValueChanged)
    OnNoteValueChanged(this, value);
}

void tVMNoteToolbar::UpdateNoteValueChecks()
{
  // Checks land only in the set matching the rest toggle; nvNotSet leaves every value tool
  // unchecked.
  const bool rest = Checked(nteRestNoteToggle);
  for (int i = 0; i < 6; ++i) {
    const bool selected = tNoteToolElementHelper::AsNoteValue(cNoteTools[i]) == fSelectedNoteValue;
    SetChecked(cNoteTools[i], selected && !rest);
    SetChecked(cRestTools[i], selected && rest);
  }
}

tNoteType tVMNoteToolbar::SelectedNoteType() const
{
  for (tNoteToolElement tool : cTypeTools)
    if (Checked(tool))
      return tNoteToolElementHelper::AsNoteType(tool);
  return tNoteType::ntNormal;
}

void tVMNoteToolbar::SetSelectedNoteType(tNoteType aValue)
{
  // No type tool maps to ntNormal, so ntNormal unchecks all of them. The callback fires even when
  // nothing changed.
  for (tNoteToolElement tool : cTypeTools)
    SetChecked(tool, tNoteToolElementHelper::AsNoteType(tool) == aValue);
  UpdateEnabledStates();
  if (OnNoteTypeChanged)
    OnNoteTypeChanged(this, aValue);
}

bool tVMNoteToolbar::IsRestSelected() const
{
  return Checked(nteRestNoteToggle);
}

void tVMNoteToolbar::SetIsRestSelected(bool aValue)
{
  SetChecked(nteRestNoteToggle, aValue);
  if (fCombineNotesAndRests) {
    // Opens an update only when the caller has none, so the visibility change is reported once.
    const bool inUpdate = fIsBetweenBeginEnd;
    if (!inUpdate)
      BeginUpdate(false);
    UpdateNoteRestVisibility();
    if (!inUpdate)
      EndUpdate(false);
  }
  UpdateNoteValueChecks();
  // Shortcuts move between note and rest tools as the toggle changes.
  UpdateShortCuts();
  if (OnRestChanged)
    OnRestChanged(this, Checked(nteRestNoteToggle));
}

bool tVMNoteToolbar::IsTiedSelected() const
{
  return Checked(nteTied);
}

void tVMNoteToolbar::SetIsTiedSelected(bool aValue)
{
  kvAssert(fNoteToolAction[nteTied] != nullptr,
           QStringLiteral("tVMNoteToolbar.SetIsTiedSelected: fNoteToolAction[nteTied] not assigned"));
  // Turning the tie on also clears the note type and the rest toggle; both setters fire their own
  // callbacks before OnTiedChanged.
  if (Checked(nteTied) == aValue)
    return;
  SetChecked(nteTied, aValue);
  // The modes exclude each other: tie on disables eraser and play cursor set, and each is enabled
  // again only if allowed.
  SetEnabled(nteEraser, !aValue && fAllowEraser);
  SetEnabled(ntePlayCursorSet, !aValue && fAllowPlayCursor);
  if (aValue) {
    SetSelectedNoteType(tNoteType::ntNormal);
    SetIsRestSelected(false);
  }
  UpdateEnabledStates();
  if (OnTiedChanged)
    OnTiedChanged(this, aValue);
}

bool tVMNoteToolbar::IsEraserSelected() const
{
  return Checked(nteEraser);
}

void tVMNoteToolbar::SetIsEraserSelected(bool aValue)
{
  kvAssert(fNoteToolAction[nteEraser] != nullptr,
           QStringLiteral("tVMNoteToolbar.SetIsEraserSelected: fNoteToolAction[nteEraser] not assigned"));
  if (Checked(nteEraser) == aValue)
    return;
  SetChecked(nteEraser, aValue);
  // UpdateEnabledStates below recomputes the tie's enabled state anyway.
  SetEnabled(nteTied, !aValue);
  SetEnabled(ntePlayCursorSet, !aValue && fAllowPlayCursor);
  UpdateEnabledStates();
  if (OnEraserChanged)
    OnEraserChanged(this, aValue);
}

bool tVMNoteToolbar::IsPlayCursorSetSelected() const
{
  return Checked(ntePlayCursorSet);
}

void tVMNoteToolbar::SetIsPlayCursorSetSelected(bool aValue)
{
  kvAssert(fNoteToolAction[ntePlayCursorSet] != nullptr,
           QStringLiteral("tVMNoteToolbar.SetIsPlayCursorSetSelected: fNoteToolAction[ntePlayCursorSet] not assigned"));
  // While locked, both switching on and switching off are ignored.
  if (fLockPlayCursor || Checked(ntePlayCursorSet) == aValue)
    return;
  SetChecked(ntePlayCursorSet, aValue);
  SetEnabled(nteEraser, !aValue && fAllowEraser);
  SetEnabled(nteTied, !aValue);
  UpdateEnabledStates();
  if (OnPlayCursorSet)
    OnPlayCursorSet(this, aValue);
}

void tVMNoteToolbar::SetCheckedAccidental(int aAccidentalCode)
{
  // Checks the tool whose code matches; a code that matches no tool leaves all accidentals
  // unchecked.
  for (tNoteToolElement tool : cAccidentalTools)
    SetChecked(tool, tNoteToolElementHelper::AsAccidental(tool) == aAccidentalCode);
}

void tVMNoteToolbar::SetHelpHint(tNoteToolElement aNoteTool, int aStrConst)
{
  if (OnSetHelpHint)
    OnSetHelpHint(aNoteTool, aStrConst);
}

// --- tools -----------------------------------------------------------------------------------

void tVMNoteToolbar::Execute(tNoteToolElement aTool)
{
  const bool wasChecked = Checked(aTool);
  switch (tNoteToolElementHelper::GetGroup(aTool)) {
    using enum tNoteToolGroup;
    case ntgNoteValue:
    case ntgRestValue: {
      // When merged, the pressed tool cannot tell notes from rests, so the toggle decides;
      // otherwise the tool's group does.
      const bool newRest =
          fCombineNotesAndRests ? IsRestSelected() : tNoteToolElementHelper::GetGroup(aTool) == ntgRestValue;
      const tNoteValue value = tNoteToolElementHelper::AsNoteValue(aTool);
      const bool noNoteBefore = IsNoNoteSelected();
      // Clicking the selected value again with the same rest state clears the selection, e.g.
      // quarter selected and quarter clicked gives nvNotSet.
      if (fAllowNoNoteValue && fSelectedNoteValue == value && newRest == IsRestSelected())
        SetSelectedNoteValue(tNoteValue::nvNotSet);
      else
        SetSelectedNoteValue(value);
      // The toggle is also set when the selection turned from or to none, so visibility, value
      // checks and shortcuts are refreshed.
      if (newRest != IsRestSelected() || noNoteBefore != IsNoNoteSelected())
        SetIsRestSelected(newRest);
      break;
    }
    case ntgNoteType:
      SetSelectedNoteType(wasChecked ? tNoteType::ntNormal : tNoteToolElementHelper::AsNoteType(aTool));
      break;
    case ntgAccidental:
      if (OnAccidentalChanged)
        OnAccidentalChanged(this, wasChecked ? 0 : AccidentalCodeToCursor(tNoteToolElementHelper::AsAccidental(aTool)));
      break;
    case ntgRestNoteToggle: SetIsRestSelected(!wasChecked); break;
    case ntgTied: SetIsTiedSelected(!wasChecked); break;
    case ntgEdit:
      if (aTool == nteEraser)
        SetIsEraserSelected(!wasChecked);
      else if (aTool == nteUndo && fOnUndo)
        fOnUndo(this);
      else if (aTool == nteClearStaff && fOnClearStaff)
        fOnClearStaff(this);
      break;
    case ntgPlayCursor:
      if (aTool == ntePlayCursorSet)
        SetIsPlayCursorSetSelected(!wasChecked);
      else if (OnPlayCursorRewind)
        OnPlayCursorRewind(this, true);
      break;
  }
}

// Triggers the first visible tool whose shortcut matches, taking the same path as a click; hidden
// tools never respond to keys.
bool tVMNoteToolbar::ProcessShortCut(int aKey, Qt::KeyboardModifiers aShift)
{
  for (int i = 0; i < EnumCount<tNoteToolElement>(); ++i) {
    const auto tool = EnumFromOrd<tNoteToolElement>(i);
    if (fNoteToolAction[tool]->isVisible() && NoteToolShortCutMatches(fNoteToolAction[tool], aKey, aShift)) {
      fNoteToolAction[tool]->trigger();
      return true;
    }
  }
  return false;
}

void tVMNoteToolbar::UpdateShortCuts()
{
  const bool rest = Checked(nteRestNoteToggle);
  for (int i = 0; i < EnumCount<tNoteToolElement>(); ++i) {
    const auto tool = EnumFromOrd<tNoteToolElement>(i);
    const tNoteToolGroup group = tNoteToolElementHelper::GetGroup(tool);
    // Note value tools get their shortcuts only while the rest toggle is unchecked and rest tools
    // only while it is checked; every other group always gets its shortcuts.
    const bool gets =
        (group != tNoteToolGroup::ntgNoteValue || !rest) && (group != tNoteToolGroup::ntgRestValue || rest);
    NoteToolAssignShortCuts(fNoteToolAction[tool], i, gets);
  }
}
