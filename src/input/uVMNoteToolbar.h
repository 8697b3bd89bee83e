#pragma once
// The note toolbar's view model: one action per note tool, the rules that make tools visible,
// enabled and checked, the keyboard shortcuts and the change events the edit-voice manager
// listens to.

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"
#include "score/uVoiceEditable.h"
#include "theory/uNote.h"

#include <QString>
#include <Qt>

#include <functional>
#include <memory>

class QAction;
class QObject;

enum class tNoteToolElement : uint8_t {
  nteDoubleFlat,
  nteFlat,
  nteNatural,
  nteSharp,
  nteDoubleSharp,
  nteWhole,
  nteHalf,
  nteQuarter,
  nteEighth,
  nte16th,
  nte32nd,
  nteRestWhole,
  nteRestHalf,
  nteRestQuarter,
  nteRestEighth,
  nteRest16th,
  nteRest32nd,
  nteRestNoteToggle,
  nteDotted,
  nteTriplet,
  nteQuintuplet,
  nteSeptuplet,
  nteTied,
  nteUndo,
  nteEraser,
  nteClearStaff,
  ntePlayCursorSet,
  ntePlayCursorRewind
};
KV_ENUM_LAST(tNoteToolElement, ntePlayCursorRewind)
using tNoteToolElementSet = tSet<tNoteToolElement>;

enum class tNoteToolGroup : uint8_t {
  ntgNoteValue,
  ntgRestValue,
  ntgNoteType,
  ntgAccidental,
  ntgRestNoteToggle,
  ntgTied,
  ntgEdit,
  ntgPlayCursor
};
KV_ENUM_LAST(tNoteToolGroup, ntgPlayCursor)

// The three ways accidentals are counted here, converted in one place:
// - the tAccidental code: +1 flat, -1 sharp, 0 none, 10 natural (in cursor use) or none;
// - the cursor accidental of the toolbar: the negated code, 10 natural, 0 none;
// - the alteration of a tone: sharp +1, flat -1 (natural and none are 0).
int AccidentalCodeToCursor(int aCode);
int CursorToAccidentalCode(int aCursor);
int CursorToAlteration(int aCursor);

struct tNoteToolElementHelper
{
  static tNoteToolGroup GetGroup(tNoteToolElement aTool);
  // The tool's tAccidental code; _ERR_ outside the accidental group.
  static int AsAccidental(tNoteToolElement aTool);
  static tNoteType AsNoteType(tNoteToolElement aTool);
  // Note and rest value tools.
  static tNoteValue AsNoteValue(tNoteToolElement aTool);
  // The caption's line in the string table; 0 for the rest value tools.
  static int CaptionId(tNoteToolElement aTool);
};

class tVMNoteToolbar
{
public:
  using tNoteValueChangedProc = std::function<void(tSender aSender, tNoteValue aNoteValue)>;
  using tNoteTypeChangedProc = std::function<void(tSender aSender, tNoteType aNoteType)>;
  using tBooleanChangedProc = std::function<void(tSender aSender, bool aBoolean)>;
  using tIntegerChangedProc = std::function<void(tSender aSender, int aInteger)>;
  using tIntegerGetBooleanProc = std::function<void(tSender aSender, int aInteger, bool& aBoolean)>;
  using tSetHelpHintEvent = std::function<void(tNoteToolElement aToolElement, int aProgStrID)>;

  explicit tVMNoteToolbar(QObject* aOwnerForm = nullptr);
  ~tVMNoteToolbar();
  tVMNoteToolbar(const tVMNoteToolbar&) = delete;
  tVMNoteToolbar& operator=(const tVMNoteToolbar&) = delete;

  QObject* ActionList() const { return fActionList.get(); }
  QAction* GetNoteToolAction(tNoteToolElement aNoteTool) const { return fNoteToolAction[aNoteTool]; }
  static QString GetNoteToolText(tNoteToolElement aNoteTool);

  void BeginUpdate(bool aMajorUpdate);
  void EndUpdate(bool aMajorUpdate);
  bool IsBetweenBeginEnd() const { return fIsBetweenBeginEnd; }
  void HideAllNotetools(bool aInBeginEndUpdate);

  // Executes the shown, enabled tool whose shortcut matches the key (a virtual-key code, as the
  // managers receive it) and modifiers.
  bool ProcessShortCut(int aKey, Qt::KeyboardModifiers aShift);
  bool RotateSelection();
  tNoteValue GetNextNoteValue(tNoteValue aNoteValue) const;
  bool CanCycleNoteValue() const { return !fEnabledNoteValues.IsEmpty(); }
  void SetCheckedAccidental(int aAccidentalCode);
  void ANoteWasInserted() {}
  void SetHelpHint(tNoteToolElement aNoteTool, int aStrConst);
  void SetOnUndoEvent(tNotifyEvent aUndoEvent) { fOnUndo = std::move(aUndoEvent); }
  void SetOnClearStaff(tNotifyEvent aEvent) { fOnClearStaff = std::move(aEvent); }
  // What clicking the tool's button does (the action's triggered signal runs it too).
  void Execute(tNoteToolElement aTool);

  // Configuration, inside BeginUpdate/EndUpdate.
  tNoteValueSet AllowedNoteValues() const { return fAllowedNoteValues; }
  void SetAllowedNoteValues(tNoteValueSet aValue);
  tNoteTypeSet AllowedNoteTypes() const { return fAllowedNoteTypes; }
  void SetAllowedNoteTypes(tNoteTypeSet aValue);
  bool AllowEraser() const { return fAllowEraser; }
  void SetAllowEraser(bool aValue);
  bool AllowPlayCursor() const { return fAllowPlayCursor; }
  void SetAllowPlayCursor(bool aValue);
  bool LockPlayCursor() const { return fLockPlayCursor; }
  void SetLockPlayCursor(bool aValue);
  bool AllowClearStaff() const { return fAllowClearStaff; }
  void SetAllowClearStaff(bool aValue);
  bool AllowUndo() const { return fAllowUndo; }
  void SetAllowUndo(bool aValue);
  bool AllowNoNoteValue() const { return fAllowNoNoteValue; }
  void SetAllowNoNoteValue(bool aValue);
  bool AccidentalsAllowed() const;
  void SetAccidentalsAllowed(bool aValue);
  void SetAccidentalsEnabled(bool aValue);
  bool AllowAdvancedNoteTypes = false;
  bool UseArrowOnWholeNote() const;
  void SetUseArrowOnWholeNote(bool aValue);
  bool CombineNotesAndRests() const { return fCombineNotesAndRests; }
  void SetCombineNotesAndRests(bool aValue);

  // Selection.
  tNoteValue SelectedNoteValue() const { return fSelectedNoteValue; }
  void SetSelectedNoteValue(tNoteValue aValue);
  tNoteType SelectedNoteType() const;
  void SetSelectedNoteType(tNoteType aValue);
  bool IsRestSelected() const;
  void SetIsRestSelected(bool aValue);
  bool IsTiedSelected() const;
  void SetIsTiedSelected(bool aValue);
  bool IsEraserSelected() const;
  void SetIsEraserSelected(bool aValue);
  bool IsPlayCursorSetSelected() const;
  void SetIsPlayCursorSetSelected(bool aValue);
  bool IsNoteValueSelected() const { return fSelectedNoteValue != tNoteValue::nvNotSet; }
  bool IsNoNoteSelected() const { return fAllowNoNoteValue && fSelectedNoteValue == tNoteValue::nvNotSet; }
  tNoteValueSet EnabledNoteValues() const { return fEnabledNoteValues; }
  tNoteToolElementSet VisibleNoteTools() const { return fVisibleNoteTools; }

  tNoteValueChangedProc OnNoteValueChanged;
  tBooleanChangedProc OnRestChanged;
  tNoteTypeChangedProc OnNoteTypeChanged;
  tBooleanChangedProc OnTiedChanged;
  tIntegerChangedProc OnAccidentalChanged;
  tBooleanChangedProc OnEraserChanged;
  tBooleanChangedProc OnPlayCursorSet;
  tBooleanChangedProc OnPlayCursorRewind;
  tIntegerGetBooleanProc OnCanFitToolCount;
  tNotifyEvent OnButtonsChanged;
  tNotifyEvent OnNoteToolVisibleChanged;
  tSetHelpHintEvent OnSetHelpHint;

private:
  bool Checked(tNoteToolElement aTool) const;
  void SetChecked(tNoteToolElement aTool, bool aValue);
  void SetEnabled(tNoteToolElement aTool, bool aValue);
  void SetVisible(tNoteToolElement aTool, bool aValue);
  bool AnyModeOn() const;
  void UpdateEnabledStates();
  void SetEnabledNoteValues(tNoteValueSet aValue);
  void UpdateNoteValueChecks();
  void UpdateNoteRestVisibility();
  void UpdateShortCuts();
  void DoLanguageLoaded(tSender aSender);
  void WarnOutsideUpdate(const char* aSetter) const;

  std::unique_ptr<QObject> fActionList;
  tEnumArray<tNoteToolElement, QAction*> fNoteToolAction{};
  tNoteValueSet fAllowedNoteValues;
  tNoteTypeSet fAllowedNoteTypes;
  bool fAllowEraser = false;
  bool fAllowPlayCursor = false;
  bool fLockPlayCursor = false;
  bool fAllowClearStaff = false;
  bool fAllowUndo = false;
  bool fAllowNoNoteValue = false;
  tNoteValueSet fEnabledNoteValues;
  tNoteValue fSelectedNoteValue = tNoteValue::nvNotSet;
  bool fCombineNotesAndRests = false;
  tNotifyEvent fOnUndo;
  tNotifyEvent fOnClearStaff;
  tNoteToolElementSet fVisibleNoteTools;
  bool fIsBetweenBeginEnd = false;
};
