/*
 * Extends the drag-tone manager to edit an answer voice. During a drag the hover tone itself is
 * put into the edit voice at the input cursor and taken out again when the drag ends, and the undo
 * commands for that insertion wait in fUndoStackDragState until the drag's outcome is known. Note
 * edits go through tVoiceEdit's cursor-based insert and remove, which report changed notes in two
 * tNoteArrays. StartNoteArrayUndoSequence turns these arrays into undo commands that take over the
 * removed notes; otherwise the removed notes are freed at once. Because the manager owns the hover
 * tone, the code keeps it out of every removed array and out of any voice list it lets go of.
 */
#include "input/uMngr.h"

#include "foundation/uOSDialogs.h"
#include "input/uUndo.h"
#include "input/uVMNoteToolbar.h"
#include "sound/uMidiPlayer.h"
#include "score/uVoiceEditable.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "score/uVoices_Derived.h"
#include "theory/uKey.h"

#include <cmath>

namespace {
using enum tDragState;

// A null sender is neither.
bool IsMidiOrAudioInput(const tInstBase* aSender)
{
  return aSender && (aSender->InstrumentType() == tInstrumentType::instMidiInput ||
                     aSender->InstrumentType() == tInstrumentType::instAudioInput);
}

// True for the five drag states, inside or outside; dsHover and dsOff are not drags.
bool IsDragging(tDragState aState)
{
  return aState == dsDragOn || aState == dsDragPlay || aState == dsDragOut || aState == dsDragDiscard ||
         aState == dsDragOutPlay;
}
}  // namespace

tMngrEditVoice::tMngrEditVoice(QObject* aOwner)
    : tMngrDragTone(aOwner), fCursorAccidental(std::make_unique<tAccidental>(tAccidentalUse::auCursor, 0))
{
  fAudioProcessingType = tAudioProcessingMode::apmPitchSlow;
  fMultiplechoiceEvaluateEvents_Stored = tInstEventSet{tInstEvent::ieMultipleChoiceClickPrimary};
  SetMultipleChoiceEvaluateEvents(fMultiplechoiceEvaluateEvents_Stored);
}

tMngrEditVoice::~tMngrEditVoice()
{
  // Runs before the base destructor frees fHoverTone, so no voice is left holding the freed note.
  TakeHoverToneOutOfVoices();
}

void tMngrEditVoice::TakeHoverToneOutOfVoices()
{
  // The hover tone belongs to this manager. While a drag runs it stands in the edit voice; a voice
  // list the manager lets go of (or outlives) must not keep it, or the list would free it.
  tNote* hover = HoverTone();
  if (!fEditVoiceList || !hover)
    return;
  bool taken = false;
  // Every voice of the list is searched, not only the edit voice, and the tone is extracted
  // wherever it is found.
  for (int i = 0; i < fEditVoiceList->Count(); ++i)
    if (tVoiceStaff* voice = fEditVoiceList->Items(i); voice && voice->IndexOf(hover) >= 0) {
      voice->ExtractNote(hover);
      taken = true;
    }
  // The state is reset directly, not through SetDragState, because the tone has already left the
  // voice. The pending drag undo step refers to an insertion that no longer exists, so it is
  // dropped.
  if (taken) {
    ClearHoverToneLinks();
    fUndoStackDragState.reset();
    fDragState = tDragState::dsOff;
  }
}

void tMngrEditVoice::SetVoiceList(tVoiceListStaff* aVoiceList)
{
  // The hover tone is taken out only when the list really changes; assigning the same list again
  // leaves a running drag untouched.
  if (aVoiceList != fEditVoiceList)
    TakeHoverToneOutOfVoices();
  tMngrDragTone::SetVoiceList(aVoiceList);
  auto* editList = dynamic_cast<tVoiceListEdit*>(aVoiceList);
  if (!editList)
    kvWarnInternal(QStringLiteral("tMngrEditVoice.SetVoiceList: aVoicelist Assigned:%1 is tVoiceListEdit:%2")
                       .arg(int(aVoiceList != nullptr))
                       .arg(int(editList != nullptr)));
  // Only the bottom margin is given a value: 78 scaled by the screen, rounded, so a scale of 1.5
  // gives 117.
  if (aVoiceList)
    aVoiceList->SheetParams().SetMinimumSystemMargins(
        tRect{-1, -1, -1, static_cast<int32_t>(std::nearbyint(78 * ScreenScale()))});
  // A list that is not an edit list is still handed to the base class but does not replace
  // fEditVoiceList. The staff-hovered note belongs to the old list, so it is forgotten.
  if (!aVoiceList || editList) {
    fEditVoiceList = editList;
    fStaffHoverNote = nullptr;
  }
}

tVoiceEdit* tMngrEditVoice::GetEditVoice() const
{
  return fEditVoiceList ? fEditVoiceList->EditVoice() : nullptr;
}

tNote* tMngrEditVoice::StaffHoverNote()
{
  // The note may have left the voice (cleared, undone, removed) and been freed since the staff
  // hovered it: only a note that is still in the edit voice is touched.
  tVoiceEdit* voice = GetEditVoice();
  if (fStaffHoverNote && (!voice || voice->IndexOf(fStaffHoverNote) < 0))
    fStaffHoverNote = nullptr;
  return fStaffHoverNote;
}

// ---- toolbar state --------------------------------------------------------------------------

bool tMngrEditVoice::IsEraserSelected() const
{
  // Every toolbar query here reports false while no note toolbar is attached.
  return fVMNoteToolbar && fVMNoteToolbar->IsEraserSelected();
}
bool tMngrEditVoice::IsTiedSelected() const
{
  return fVMNoteToolbar && fVMNoteToolbar->IsTiedSelected();
}
bool tMngrEditVoice::IsNoteValueSelected() const
{
  return fVMNoteToolbar && fVMNoteToolbar->IsNoteValueSelected();
}
bool tMngrEditVoice::IsNoNoteSelected() const
{
  return fVMNoteToolbar && fVMNoteToolbar->IsNoNoteSelected();
}
bool tMngrEditVoice::IsPlayCursorSetSelected() const
{
  return fVMNoteToolbar && fVMNoteToolbar->IsPlayCursorSetSelected();
}

// ---- undo -----------------------------------------------------------------------------------

bool tMngrEditVoice::GetUndoEnabled() const
{
  tVoiceEdit* voice = GetEditVoice();
  // When there is no edit voice, the selected answer voice decides. That voice's allowed tools
  // override fUndoEnabled, which is used only when neither voice exists.
  if (!voice && fEditVoiceList)
    voice = fEditVoiceList->SelectedAnswerVoice();
  return voice ? voice->AllowedTools().Undo() : fUndoEnabled;
}

void tMngrEditVoice::SetUndoEnabled(bool aValue)
{
  tVoiceEdit* voice = GetEditVoice();
  if (!voice && fEditVoiceList)
    voice = fEditVoiceList->SelectedAnswerVoice();
  // A request to enable undo is turned into a request to disable it when the voice's tools forbid
  // undo.
  if (aValue && voice && !voice->AllowedTools().Undo()) {
    kvWarnInternal(QStringLiteral("tMngrEditVoice.SetUndoEnabled: error AllowedTools:%1 Enabled:%2")
                       .arg(int(voice->AllowedTools().Undo()))
                       .arg(int(aValue)));
    aValue = false;
  }
  if (aValue == fUndoEnabled)
    return;
  fUndoEnabled = aValue;
  // The stack is created the first time undo is enabled and kept when undo is switched off again,
  // so the history survives a toggle.
  if (aValue && !fUndoStack)
    fUndoStack = std::make_unique<tUndoStack>(100);
}

void tMngrEditVoice::PushUndoCommand(std::unique_ptr<tUndoCommand> aCommand)
{
  // With undo off the command is not stored, and the unique_ptr frees it when this call returns.
  if (UndoEnabled() && fUndoStack)
    fUndoStack->Push(std::move(aCommand));
}

void tMngrEditVoice::BeginUndoSequence()
{
  if (UndoEnabled() && fUndoStack)
    fUndoStack->BeginSequence();
}

void tMngrEditVoice::EndUndoSequence()
{
  if (UndoEnabled() && fUndoStack)
    fUndoStack->EndSequence();
}

// Returns null after a failed check, or an empty stack when neither array has entries. Otherwise
// the stack holds an input-cursor command, when the cursor is visible, then one remove command per
// removed note from the last entry to the first, then one insert command per inserted note from
// first to last.
std::unique_ptr<tUndoStack> tMngrEditVoice::StartNoteArrayUndoSequence(tVoiceListEdit* aVoices, int aVoiceIndex,
                                                                       const tInputCursor& aInputCursor,
                                                                       tNoteArray& aInsertNoteArray,
                                                                       tNoteArray& aRemoveNoteArray)
{
  if (!UndoEnabled()) {
    kvWarnInternal(QStringLiteral("tMngrEditVoice.StartNoteArrayUndoSequence: not UndoEnabled"));
    return nullptr;
  }
  if (!aVoices) {
    kvWarnInternal(QStringLiteral("tMngrEditVoice.StartNoteArrayUndoSequence: aVoices not assigned"));
    return nullptr;
  }
  if (aVoiceIndex < 0 || aVoiceIndex >= aVoices->Count()) {
    kvWarnInternal(QStringLiteral("tMngrEditVoice.StartNoteArrayUndoSequence: aVoiceIndex:%1 Count:%2")
                       .arg(aVoiceIndex)
                       .arg(aVoices->Count()));
    return nullptr;
  }
  auto stack = std::make_unique<tUndoStack>(-1);
  if (aInsertNoteArray.IsEmpty() && aRemoveNoteArray.IsEmpty())
    return stack;
  auto* voice = dynamic_cast<tVoiceEdit*>(aVoices->Items(aVoiceIndex));
  if (voice && voice->GetInputCursorVisible())
    stack->Push(std::make_unique<tUndoInputCursor>(aVoices, aVoiceIndex, aInputCursor.Index, aInputCursor));
  for (int i = aRemoveNoteArray.Count() - 1; i >= 0; --i) {
    const tNoteArrayItem item = aRemoveNoteArray.GetItem(i);
    // Each remove command takes ownership of its note. Insert commands only get pointers, because
    // the inserted notes stay in the voice.
    stack->Push(std::make_unique<tUndoNoteRemove>(aVoices, aVoiceIndex, item.NoteIndex,
                                                  std::unique_ptr<tNote>(aRemoveNoteArray.GetNote(i))));
  }
  aRemoveNoteArray.Create();  // the commands own the removed notes now
  for (int i = 0; i < aInsertNoteArray.Count(); ++i) {
    const tNoteArrayItem item = aInsertNoteArray.GetItem(i);
    stack->Push(std::make_unique<tUndoNoteInsert>(aVoices, aVoiceIndex, item.NoteIndex, aInsertNoteArray.GetNote(i)));
  }
  return stack;
}

void tMngrEditVoice::StopNoteArrayUndoSequence(std::unique_ptr<tUndoStack> aUndoStack)
{
  if (!UndoEnabled())
    kvWarnInternal(QStringLiteral("tMngrEditVoice.StopNoteArrayUndoSequence: not UndoEnabled"));
  // With undo off the warning does not stop the call, but PushUndoCommand then discards the
  // sequence, and with it the removed notes its commands own.
  if (!aUndoStack || aUndoStack->IsEmpty())
    return;
  BeginUndoSequence();
  // The whole private stack goes onto the main stack as one command, so a single undo reverses the
  // whole edit.
  PushUndoCommand(std::make_unique<tUndoSequence>(std::move(aUndoStack)));
  EndUndoSequence();
}

void tMngrEditVoice::StartStopNoteArrayUndoSequence(tVoiceListEdit* aVoices, int aVoiceIndex,
                                                    const tInputCursor& aInputCursor, tNoteArray& aInsertNoteArray,
                                                    tNoteArray& aRemoveNoteArray)
{
  if (!UndoEnabled()) {
    kvWarnInternal(QStringLiteral("tMngrEditVoice.StartStopNoteArrayUndoSequence: not UndoEnabled"));
    // No command will own the removed notes, so they are freed here and the array is reset to
    // empty.
    aRemoveNoteArray.FreeItems();
    aRemoveNoteArray.Create();
    return;
  }
  StopNoteArrayUndoSequence(
      StartNoteArrayUndoSequence(aVoices, aVoiceIndex, aInputCursor, aInsertNoteArray, aRemoveNoteArray));
}

bool tMngrEditVoice::DoUndo()
{
  // Refused during a drag, because the hover tone then stands in the voice and the drag's own undo
  // step is still pending.
  if (!UndoEnabled() || !fUndoStack || fUndoStack->IsEmpty() || IsDragging(fDragState))
    return false;
  // Undo may free the staff-hovered note, so the pointer is dropped first. The list's update
  // bracket is closed even when Undo throws.
  fStaffHoverNote = nullptr;
  fEditVoiceList->BeginUpdate();
  bool done = false;
  try {
    done = fUndoStack->Undo();
  } catch (...) {
    fEditVoiceList->EndUpdate();
    throw;
  }
  fEditVoiceList->EndUpdate();
  // The view is refreshed and the exercise notified only when something was actually undone.
  if (done) {
    Refresh(false);
    NotifyExercise(tManagerEvent::meVoiceChanged, {}, 0);
  }
  return done;
}

void tMngrEditVoice::ClearUndo()
{
  try {
    if (fUndoStack && !fUndoStack->IsEmpty())
      fUndoStack->Clear();
  } catch (const std::exception& e) {
    // Failures are reported and not rethrown, so callers go on with a stack in an unknown state.
    OSShowException(tOSMessageType::omtException, QStringLiteral("tMngrEditVoice.ClearUndo"), e);
  }
}

// ---- permissions ----------------------------------------------------------------------------

bool tMngrEditVoice::NewNotationInputMode() const
{
  tVoiceEdit* voice = GetEditVoice();
  if (!voice) {
    kvWarnInternal(QStringLiteral("tMngrEditVoice.NewNotationInputMode: EditVoice not assigned"));
    return false;
  }
  return voice->NewNotationInputMode();
}

bool tMngrEditVoice::IsEditAllowed(const tNote* aNote) const
{
  tVoiceEdit* voice = GetEditVoice();
  if (!voice) {
    kvWarnInternal(QStringLiteral("tMngrEditVoice.IsEditAllowed: EditVoice not assigned"));
    return false;
  }
  // Null notes, grayed rests, the drag note itself and, on a writable voice with the eraser
  // selected, any note are allowed at once. Anything else needs a writable voice, a note that is
  // neither a rest nor permanent, and a hover tone that is not a rest. With the eraser on a
  // read-only voice, for example, a normal note fails the second check.
  if (!aNote || aNote->IsGrayedRest() || aNote->GetOption(tNoteOption::opDragNote) ||
      (IsEraserSelected() && !voice->IsReadOnly()))
    return true;
  const tNote* hover = HoverTone();
  return !voice->IsReadOnly() && !aNote->IsRest() && !aNote->Permanent() && !(hover && hover->IsRest());
}

bool tMngrEditVoice::IsInsertToolbarNoteAllowed() const
{
  tVoiceEdit* voice = GetEditVoice();
  if (!voice) {
    kvWarnInternal(QStringLiteral("tMngrEditVoice.IsInsertToolbarNoteAllowed: EditVoice not assigned"));
    return false;
  }
  // IsNoteValueSelected is false without a toolbar, so the toolbar is used below only when it is
  // present.
  return IsNoteValueSelected() &&
         voice->IsInsertAtCursorAllowed(voice->InputCursor(), fVMNoteToolbar->SelectedNoteValue(),
                                        fVMNoteToolbar->SelectedNoteType());
}

bool tMngrEditVoice::IsDragAllowed(tInstBase* aSender) const
{
  if (!aSender) {
    kvWarnInternal(QStringLiteral("tMngrEditVoice.IsDragAllowed: aSender not assigned"));
    return false;
  }
  // The sender is only checked for null. IsInsertAllowed below applies the same rule.
  return !IsReadOnly() && !IsPlayCursorSetSelected();
}

bool tMngrEditVoice::IsInsertAllowed(tInstBase* aSender) const
{
  if (!aSender) {
    kvWarnInternal(QStringLiteral("tMngrEditVoice.IsInsertAllowed: aSender not assigned"));
    return false;
  }
  return !IsReadOnly() && !IsPlayCursorSetSelected();
}

bool tMngrEditVoice::CanTieNote(const tNote* aNote) const
{
  tVoiceEdit* voice = GetEditVoice();
  if (!voice || !aNote || voice->Count() < 2)
    return false;
  const int index = voice->IndexOf(aNote);
  // The last note has no successor and cannot be tied. For C4, C4, rest, the first C4 can be tied
  // and the second cannot, because its successor is a rest.
  if (index < 0 || index >= voice->Count() - 1)
    return false;
  const tNote* next = voice->Items(index + 1);
  return !aNote->IsRest() && !next->IsRest() && next->GetTone() == aNote->GetTone();
}

// ---- notes ----------------------------------------------------------------------------------

void tMngrEditVoice::ClearHoverToneLinks()
{
  tNote* hover = HoverTone();
  if (!hover)
    return;
  // The hover tone is unselected and its tie links on both sides are dropped, so it keeps no links
  // to notes of a voice it has left.
  hover->SetOption(tNoteOption::opSelected, false);
  hover->NoteLinkList().SetTiedNotePrev(nullptr, true, false);
  hover->NoteLinkList().SetTiedNoteNext(nullptr, true, false);
}

void tMngrEditVoice::TellStaff()
{
  // In the new notation input mode the whole view is refreshed; otherwise the instruments get a
  // selection-delete event for the hover tone.
  if (NewNotationInputMode())
    Refresh(false);
  else
    NotifyInstruments(tInstEvent::ieSelectedDel, HoverTone());
}

bool tMngrEditVoice::InsertNoteAtCursor(tVoiceEdit* aEditVoice, const tInputCursor& aInputCursor, tNote* aNote,
                                        tNoteArray& aInsertNoteArray, tNoteArray& aRemoveNoteArray)
{
  if (!aEditVoice) {
    kvWarnInternal(QStringLiteral("tMngrEditVoice.InsertNoteAtCursor: EditVoice not assigned"));
    return false;
  }
  return aEditVoice->InsertNoteAtCursor(aInputCursor, aNote, aInsertNoteArray, aRemoveNoteArray);
}

bool tMngrEditVoice::NoteInsert(tNote* aNote, bool aUndo, bool aNotify)
{
  if (!aNote)
    return false;
  tVoiceEdit* voice = GetEditVoice();
  if (!voice) {
    kvWarnInternal(QStringLiteral("tMngrEditVoice.NoteInsert: EditVoice not assigned"));
    return false;
  }
  // A MaxTones of 0 or less means no limit; otherwise a voice that is full rejects the insertion.
  if (voice->MaxTones() > 0 && voice->Count() >= voice->MaxTones())
    return false;
  if (voice->GetInputCursorVisible()) {
    const tNote* selected = voice->GetSelectedItem();
    if (selected && selected->Permanent())
      return false;
  }
  // A copy is inserted with the drag-note option cleared. aNote may be the hover tone or a
  // temporary, so the voice never holds it.
  auto copy = tNote::CreateFrom(*aNote);
  copy->SetOption(tNoteOption::opDragNote, false);
  const tInputCursor cursor = voice->InputCursor();
  tNoteArray inserted;
  tNoteArray removed;
  if (!voice->InsertNoteAtCursor(cursor, copy.get(), inserted, removed))
    return false;
  // Once the insertion succeeds the voice holds the copy. On failure the unique_ptr frees it when
  // the function returns.
  tNote* note = copy.release();
  const int hoverIndex = removed.IndexOfItem(HoverTone());
  // If the insertion pushed out the hover tone, the tone is taken out of the removed array, so it
  // is neither freed nor owned by an undo command.
  if (hoverIndex >= 0) {
    removed.RemoveItem(hoverIndex);
    ClearHoverToneLinks();
  }
  if (UndoEnabled() && aUndo) {
    StartStopNoteArrayUndoSequence(fEditVoiceList, fEditVoiceList->SelectedVoiceIndex(), cursor, inserted, removed);
  } else {
    // Without undo the notes pushed out by the insertion are freed at once.
    removed.FreeItems();
    removed.Create();
  }
  if (aNotify)
    NotifyExercise(tManagerEvent::meVoiceChanged, {}, 0);
  // The instruments are told about the stored copy, not about aNote.
  NotifyInstruments(tInstEvent::ieSelectedAdd, note);
  if (fVMNoteToolbar)
    fVMNoteToolbar->ANoteWasInserted();
  if (!tNote::IsSaneNote(note))
    kvWarnInternal(QStringLiteral("tMngrEditVoice.NoteInsert: NotifyInstruments: lNote is InSane"));
  return true;
}

void tMngrEditVoice::NoteRemove(tNote* aNote)
{
  tVoiceEdit* voice = GetEditVoice();
  if (!voice) {
    kvWarnInternal(QStringLiteral("tMngrEditVoice.NoteRemove: EditVoice not assigned"));
    return;
  }
  if (!aNote) {
    kvWarnInternal(QStringLiteral("tMngrEditVoice.NoteRemove: aNote not assigned"));
    return;
  }
  // Preselected notes are never removed. For the hover tone the voice is left unchanged, but the
  // instruments and the exercise are still notified.
  if (aNote->QuestionRelation() == tQuestionRelation::qrPreselected)
    return;
  if (aNote != HoverTone()) {
    const int index = voice->IndexOf(aNote);
    if (index < 0)
      return;
    // The note may be freed by the removal, so the staff hover pointer must not keep it.
    if (aNote == fStaffHoverNote)
      fStaffHoverNote = nullptr;
    // The input cursor is moved onto the note first, because the new-notation removal works at the
    // cursor.
    voice->SetInputCursor(index, false);
    voice->BeginUpdate();
    if (voice->NewNotationInputMode()) {
      tNoteArray inserted;
      tNoteArray removed;
      const tInputCursor cursor = voice->InputCursor();
      if (voice->RemoveNoteAtCursor(cursor, inserted, removed)) {
        if (UndoEnabled()) {
          StartStopNoteArrayUndoSequence(fEditVoiceList, fEditVoiceList->SelectedVoiceIndex(), cursor, inserted,
                                         removed);
        } else {
          removed.FreeItems();
          removed.Create();
        }
      }
    } else {
      // In the older input mode the note is removed directly, and no undo step is recorded.
      voice->RemoveNote(aNote);
    }
    voice->EndUpdate();
  }
  NotifyInstruments(tInstEvent::ieStaffCursorUpdate, voice->GetSelectedItem());
  NotifyExercise(tManagerEvent::meVoiceChanged, {}, 0);
}

void tMngrEditVoice::DoClearStaff()
{
  if (!fEditVoiceList) {
    kvWarnInternal(QStringLiteral("tMngrEditVoice.DoClearStaff: Voices not assigned"));
    return;
  }
  // Nothing is cleared while the hover tone stands in a voice (dsDragOn or dsDragOut) or while the
  // voice is read-only.
  if (IsReadOnly() || fDragState == dsDragOn || fDragState == dsDragOut)
    return;
  std::vector<int> answers;
  // Answer voices are collected first; the cast below is safe because only indices that passed
  // this dynamic_cast are kept.
  for (int i = 0; i < fEditVoiceList->Count(); ++i)
    if (auto* voice = dynamic_cast<tVoiceEdit*>(fEditVoiceList->Items(i)); voice && voice->GetIsAnswerVoice())
      answers.push_back(i);
  if (answers.empty())
    return;
  fStaffHoverNote = nullptr;
  // The outer undo sequence groups the per-voice steps pushed inside it.
  BeginUndoSequence();
  fEditVoiceList->BeginUpdate();
  for (int index : answers) {
    auto* voice = static_cast<tVoiceEdit*>(fEditVoiceList->Items(index));
    const tInputCursor cursor = voice->InputCursor();
    tNoteArray inserted;
    tNoteArray removed;
    voice->RemoveAllNotes(inserted, removed);
    if (UndoEnabled()) {
      StartStopNoteArrayUndoSequence(fEditVoiceList, index, cursor, inserted, removed);
    } else {
      removed.FreeItems();
      removed.Create();
    }
  }
  fEditVoiceList->EndUpdate();
  EndUndoSequence();
  NotifyExercise(tManagerEvent::meVoiceChanged, {}, 0);
  Refresh(false);
}

void tMngrEditVoice::CheckAndClearEditVoice(tVoiceEdit* aEditVoice, bool aClearFirstTone)
{
  // Any drag is forced to end first: for dsOff, SetDragState takes the hover tone out of the voice
  // and settles the pending undo step.
  const bool dragEnded = IsDragging(fDragState);
  if (dragEnded)
    SetDragState(dsOff);
  tVoiceEdit* voice = aEditVoice ? aEditVoice : GetEditVoice();
  if (!voice)
    return;
  fStaffHoverNote = nullptr;
  bool hoverTaken = false;
  // If the hover tone is still in the voice, it is extracted so that Clear does not free it, and
  // the assertion below reports this case.
  if (tNote* hover = HoverTone(); hover && voice->IndexOf(hover) >= 0) {
    voice->ExtractNote(hover);
    hoverTaken = true;
  }
  voice->Clear(aClearFirstTone);
  EditVoiceCleared();
  if (dragEnded)
    kvWarnInternal(QStringLiteral("tMngrEditVoice.CheckAndClearEditVoice: Drag of tone was forcefully stopped"));
  kvAssert(!hoverTaken, QStringLiteral("_ERR_tMngrEditVoice.CheckAndClearEditVoice: EditVoice cleared with Hovertone"));
}

// ---- drag states ----------------------------------------------------------------------------

void tMngrEditVoice::SetDragState(tDragState aState)
{
  const tDragState old = fDragState;
  if (aState == old)
    return;
  // The new state is stored before any early return. When the selected note is permanent, or the
  // hover tone fails its check, only the state changes and the voice is left as it is.
  fDragState = aState;
  tVoiceEdit* voice = GetEditVoice();
  if (voice) {
    const tNote* selected = voice->GetSelectedItem();
    if (selected && selected->Permanent())
      return;
  }
  tNote* hover = HoverTone();
  if (!tNote::IsSaneNote(hover)) {
    kvWarnInternal(QStringLiteral("tMngrEditVoice.SetDragState: Hovertone is insane"));
    return;
  }
  if (!voice)
    return;
  if (aState == dsHover || aState == dsOff) {
    // Ending a drag removes the hover tone from the voice at its own index. Any other notes the
    // removal reports are freed, not recorded for undo.
    const int index = voice->IndexOf(hover);
    if (index >= 0) {
      tNoteArray inserted;
      tNoteArray removed;
      voice->RemoveNoteAtCursor(tInputCursor(index, false, voice->GetInputCursorIsBeforeAllowed()), inserted, removed);
      // The hover tone belongs to this manager: take it out of the removed notes before they go.
      const int own = removed.IndexOfItem(hover);
      if (own >= 0)
        removed.RemoveItem(own);
      removed.FreeItems();
      TellStaff();
      ClearHoverToneLinks();
    }
    // Leaving dsDragOn or dsDragOut commits the sequence opened at drag start as one undo step;
    // leaving dsDragDiscard throws it away.
    if (UndoEnabled() && (old == dsDragOn || old == dsDragOut || old == dsDragDiscard)) {
      if (!fUndoStackDragState)
        kvWarnInternal(QStringLiteral("tMngrEditVoice.SetDragState: fUndoStackDragState not assigned"));
      if (old == dsDragDiscard)
        fUndoStackDragState.reset();
      else
        StopNoteArrayUndoSequence(std::move(fUndoStackDragState));
    }
    fUndoStackDragState.reset();
    // Pitches recorded for a drag that ended without a drop (discarded) must not reach the next
    // drag's undo step.
    fUndoStackPitchChange.reset();
  } else if (aState == dsDragOn) {
    // Starting a drag inserts the hover tone itself at the input cursor. Its undo commands wait in
    // fUndoStackDragState until the drag ends; the dragged-out, playing and discarded states only
    // change fDragState.
    const tInputCursor cursor = voice->InputCursor();
    tNoteArray inserted;
    tNoteArray removed;
    const bool done = InsertNoteAtCursor(voice, cursor, hover, inserted, removed);
    if (UndoEnabled()) {
      if (fUndoStackDragState)
        kvWarnInternal(QStringLiteral("tMngrEditVoice.SetDragState: UndoStackDragState already assigned"));
      fUndoStackDragState =
          StartNoteArrayUndoSequence(fEditVoiceList, fEditVoiceList->SelectedVoiceIndex(), cursor, inserted, removed);
    } else {
      removed.FreeItems();
    }
    if (done)
      TellStaff();
  }
}

// ---- instrument events ----------------------------------------------------------------------

void tMngrEditVoice::DoInstrumentMouseUp(tInstBase* aSender, tNote* aNote, bool aIsToneStop)
{
  (void)aNote;
  (void)aIsToneStop;
  if (!fVoices)
    return;
  ResetCursorAccidental();
  // A release inside the instrument goes to dsHover, one outside goes to dsOff. Either path
  // commits a pending drag from dsDragOn or dsDragOut. For example, a drag that was dragged out
  // and then released ends in dsOff and is committed.
  SetDragState(IsHoverOrDrag() ? dsHover : dsOff);
  if (fNoteIsDown)
    PlayHovertone(false, aSender, HoverTone());
  // MIDI and audio input report the end of a drag to the exercise only where editing at the cursor
  // is possible.
  if (IsMidiOrAudioInput(aSender) && CanEditAtInputCursor())
    NotifyExercise(tManagerEvent::meDragStop, {}, 0);
}

void tMngrEditVoice::DoInstrumentMouseDownOnNote(tInstBase* aSender, tNote* aNote)
{
  fDragDoToggle = false;
  bool dragBegan = false;
  if (CanEditAtInputCursor()) {
    if (IsEraserSelected()) {
      if (aNote && IsEditAllowed(aNote)) {
        aNote->SetOption(tNoteOption::opHovered, false);
        NoteRemove(aNote);
        fStaffHoverNote = nullptr;
      }
      // When the eraser is selected, the handler ends here and plays nothing, whether or not a
      // note was removed.
      return;  // erasing is silent
    }
    if (IsHoverOrDrag()) {
      // A drag starts when the toolbar's note can be inserted at the cursor or no note is
      // selected. fDragDoToggle is set only for tInstLimited senders. Otherwise the hover tone may
      // be inserted directly.
      if (IsDragAllowed(aSender) && (IsInsertToolbarNoteAllowed() || IsNoNoteSelected())) {
        fDragDoToggle = aSender && dynamic_cast<tInstLimited*>(aSender) != nullptr;
        SetDragState(dsDragOn);
        dragBegan = true;
      } else if (IsInsertAllowed(aSender) && IsInsertToolbarNoteAllowed()) {
        NoteInsert(HoverTone(), UndoEnabled(), true);
      }
    }
  }
  if (!PlayTones() || !fMidiPlayer || !aNote)
    return;
  if (dragBegan || IsNoNoteSelected() || IsPlayCursorSetSelected() || IsAnswered()) {
    // Answered exercises and no-note mode sound the clicked note; the other cases sound the hover
    // tone.
    const tNote* tone = IsAnswered() || IsNoNoteSelected() ? aNote : HoverTone();
    if (tone)
      fMidiPlayer->PlaySingleTone(tone, tMainProfile::Create(SelectedVoiceProfileID()));
  }
}

tMainProfileID tMngrEditVoice::SelectedVoiceProfileID() const
{
  const tVoiceStaff* voice = fVoices ? fVoices->SelectedVoice() : nullptr;
  // Clap voices play with the clap profile, and every other voice, or no voice at all, plays with
  // the primary profile.
  return voice && voice->MidiProfile() == tVoiceMidiProfile::vmpClap ? tMainProfileID::ptClap
                                                                     : tMainProfileID::ptPrimary;
}

void tMngrEditVoice::DoInstrumentMultipleChoiceClick(tInstBase* aSender, tInstEvent aEvent,
                                                     tMultipleChoiceOption* aOption)
{
  tVoiceEdit* voice = GetEditVoice();
  if (!voice) {
    kvWarnInternal(QStringLiteral("tMngrEditVoice.DoInstrumentMultipleChoiceClick: EditVoice not assigned, aEvent:%1")
                       .arg(InstEventName(aEvent)));
  } else if (!voice->IsReadOnly() && aOption) {
    const tNote* hover = HoverTone();
    voice->BeginUpdate();
    BeginUndoSequence();
    try {
      // Modify-only voices keep their notes and only shift the selection by -10; other voices are
      // cleared first.
      if (voice->ModifyOnly())
        voice->ShiftSelectedItem(-10);
      else
        CheckAndClearEditVoice(nullptr, false);
      // Each option element becomes one note with its pitch, accidental and chord quality, and the
      // hover tone's note value. NoteInsert stores a copy, so the local note may go out of scope.
      // Advancing the selection makes the next element follow it, and the enclosing undo sequence
      // groups all of them.
      for (const auto& element : *aOption) {
        tNote note;
        note.SetTone(element->MidiTone());
        note.AbsoluteAccidental().SetCode(element->Accidental());
        if (hover)
          note.SetNoteValue(hover->NoteValue());
        if (fVoices)
          fVoices->Key().CalculateScaleDegree(&note);
        note.SetChordQuality(element->ChordQuality());
        NoteInsert(&note, false, false);
        voice->ShiftSelectedItem(1);
      }
    } catch (...) {
      EndUndoSequence();
      voice->EndUpdate();
      throw;
    }
    EndUndoSequence();
    voice->EndUpdate();
    NotifyExercise(tManagerEvent::meVoiceChanged, {}, 0);
    Refresh(false);
  }
  // The base handler runs in every case, even when there is no edit voice.
  tMngrDragTone::DoInstrumentMultipleChoiceClick(aSender, aEvent, aOption);
}

void tMngrEditVoice::DoInstrumentPlaySelected(tInstBase* /*aSender*/, const tPlaySelectedInfo& aInfo)
{
  if (!fVoices || !fMidiPlayer || !PlayTones())
    return;
  const tVoiceNoteIndex& at = aInfo.VoiceNoteIndex;
  // Out-of-range voice or note indices and rests make no sound.
  if (at.VoiceIndex < 0 || at.VoiceIndex >= fVoices->Count())
    return;
  tVoiceStaff* voice = fVoices->Items(at.VoiceIndex);
  if (!voice || at.NoteIndex < 0 || at.NoteIndex >= voice->Count())
    return;
  const tNote* note = voice->Items(at.NoteIndex);
  if (note->IsRest())
    return;
  const tMainProfile profile = tMainProfile::Create(SelectedVoiceProfileID());
  auto* chords = dynamic_cast<tVoiceChordQuality*>(voice);
  // The lead-sheet chord voice plays the whole chord built for that note. The owning vector keeps
  // those notes alive while they are played.
  if (chords && voice == fVoices->LeadSheetVoice()) {
    const std::vector<std::unique_ptr<tNote>> chord = chords->CreateSingleChordNotes(at.NoteIndex);
    std::vector<const tNote*> notes;
    for (const auto& n : chord)
      notes.push_back(n.get());
    fMidiPlayer->PlaySingleChord(notes, profile);
  } else {
    fMidiPlayer->PlaySingleTone(note, profile);
  }
}

int tMngrEditVoice::KeyboardAccidental() const
{
  const int code = fCursorAccidental->Code();
  // Code 0, no cursor accidental, is reported as cNoSign.
  return code == 0 ? tAccidental::cNoSign : code;
}

void tMngrEditVoice::AddInterval(int /*aScaleDegree*/)
{
  ResetCursorAccidental();
}

void tMngrEditVoice::DoInstrumentMouseMoveOnNote(tInstBase* /*aSender*/, tNote* aNote)
{
  if (!IsEditAllowed(aNote))
    return;
  tNote* previous = StaffHoverNote();
  // The previous note loses its hover mark unless it is preselected, since preselected notes keep
  // theirs.
  if (previous && previous != aNote && previous->QuestionRelation() != tQuestionRelation::qrPreselected)
    previous->SetOption(tNoteOption::opHovered, false);
  if (!aNote || aNote->IsHovered() || aNote->GetOption(tNoteOption::opGrayed))
    return;
  const bool byEraser = IsEraserSelected() && aNote->QuestionRelation() != tQuestionRelation::qrPreselected;
  const bool byTie = IsTiedSelected() && CanTieNote(aNote);
  // A note is marked only when the eraser may remove it or when the tie tool can tie it to the
  // next note.
  if (byEraser || byTie) {
    aNote->SetOption(tNoteOption::opHovered, true);
    fStaffHoverNote = aNote;
  }
}

// ---- entry gate, input devices, staff cursor ------------------------------------------------

bool tMngrEditVoice::AnswerIsPercussive() const
{
  tVoiceStaff* voice = fVoices ? fVoices->SelectedVoice() : nullptr;
  if (!voice) {
    // In the new voice list mode a missing selected voice is expected, so no warning is given.
    if (!fVoices || !fVoices->NewVoiceListMode())
      kvWarnInternal(QStringLiteral("tMngrEditVoice.AnswerIsPercussive: SelectedVoice not assigned"));
    return false;
  }
  const tStave* stave = voice->GetStave();
  return stave &&
         (stave->ClefType() == tClefType::ctPercussionLine || stave->ClefType() == tClefType::ctPercussionStaff);
}

bool tMngrEditVoice::IsDragPlayAllowed(tInstBase* aSender) const
{
  if (!aSender) {
    kvWarnInternal(QStringLiteral("tMngrEditVoice.IsDragPlayAllowed: aSender not assigned"));
    return false;
  }
  // Staff senders follow the drag permission, audio input never plays a drag, and every other
  // sender may.
  if (aSender->InstrumentType() == tInstrumentType::instStaff)
    return IsDragAllowed(aSender);
  return aSender->InstrumentType() != tInstrumentType::instAudioInput;
}

bool tMngrEditVoice::CanEditAtInputCursor()
{
  tVoiceEdit* voice = GetEditVoice();
  if (!voice || voice->IsReadOnly() || IsTiedSelected())
    return false;
  if (IsEraserSelected() || IsNoNoteSelected())
    return true;
  const tInputCursor cursor = voice->InputCursor();
  // A cursor past the last note always allows entry.
  if (cursor.Index == voice->Count())
    return true;
  // A cursor before a note tests the hover tone as the candidate; a cursor on a note tests the
  // selected note.
  tNote* note = cursor.IsBefore() ? HoverTone() : voice->GetSelectedItem();
  if (!note)
    return false;
  if (!voice->IsInsertAtCursorAllowed(cursor, note) || !voice->EnoughSpace(cursor, note))
    return false;
  if (voice->NewNotationInputMode() || cursor.IsBefore() || note->GetOption(tNoteOption::opGrayed))
    return true;
  const tNote* hover = HoverTone();
  if (note->IsRest() || (hover && hover->IsRest()) || !IsHoverOrDrag())
    return IsEditAllowed(note);
  // While hovering or dragging over a stored tone, the toolbar is set to that note's type and
  // value. For example, a cursor on a dotted quarter makes the toolbar show a dotted quarter. This
  // check therefore changes state as a side effect.
  if (fVMNoteToolbar) {
    fVMNoteToolbar->SetSelectedNoteType(note->NoteType());
    fVMNoteToolbar->SetIsRestSelected(false);
    fVMNoteToolbar->SetSelectedNoteValue(note->NoteValue());
  }
  return true;
}

void tMngrEditVoice::ForceEndDrag(bool aInsertDragtone)
{
  if (!IsDragging(fDragState) || !fMouseDownLocker)
    return;
  tNote* hover = HoverTone();
  if (!tNote::IsSaneNote(hover)) {
    kvWarnInternal(QStringLiteral("tMngrEditVoice.ForceEndDrag: Hovertone is insane"));
    return;
  }
  tInstBase* locker = fMouseDownLocker;
  // The end is replayed as instrument events from the locking instrument. Without insertion, tone
  // leave and instrument leave come first, so a dsDragOn drag becomes dsDragOut and the mouse-up
  // then takes it to dsOff. With insertion, the mouse-up alone takes dsDragOn to dsHover.
  if (!aInsertDragtone) {
    ProcessInstEvent(locker, tInstEvent::ieToneLeave, hover);
    ProcessInstEvent(locker, tInstEvent::ieInstrumentLeave, hover);
  }
  ProcessInstEvent(locker, tInstEvent::ieMouseUp, hover);
}

void tMngrEditVoice::DoInstrumentMouseDown(tInstBase* aSender, tNote* aNote, bool aIsTonePlay)
{
  if (aNote) {
    // Sound starts only if no tone is sounding yet and the sender may play while dragging; the
    // base handler runs afterwards in every case.
    if (!fNoteIsDown && IsDragPlayAllowed(aSender))
      PlayHovertone(true, aSender, aNote);
    if (IsMidiOrAudioInput(aSender) && CanEditAtInputCursor())
      NotifyExercise(tManagerEvent::meDragStart, {}, 0);
  }
  tMngrDragTone::DoInstrumentMouseDown(aSender, aNote, aIsTonePlay);
}

void tMngrEditVoice::DoInstrumentLeave(tInstBase* aSender)
{
  // For a percussive answer the leave is ignored, so the drag state and any sounding tone stay as
  // they are.
  if (!AnswerIsPercussive())
    tMngrDragTone::DoInstrumentLeave(aSender);
}

void tMngrEditVoice::DoInstrumentMidiNoteOn(tInstBase* /*aSender*/, const tMidiInputInfo& aInfo)
{
  tNote* note = aInfo.Note.get();
  if (!note)
    return;
  // When velocity is not used, the accentuation is zeroed, so every key sounds and is stored the
  // same.
  if (!MidiInUseVelocity())
    note->SetAccentuation(0);
  tVoiceEdit* voice = GetEditVoice();
  // In chord-scale mode the first key of a new chord (note-on count 1) clears the voice and moves
  // the cursor to its end.
  if (fMidiMode == tMidiMode::mmChordScale && aInfo.NoteOnCount == 1 && CanEditAtInputCursor()) {
    CheckAndClearEditVoice(nullptr, false);
    if (voice)
      voice->SetInputCursor(voice->Count(), true);
    NotifyExercise(tManagerEvent::meVoiceChanged, {}, 0);
  }
  // The key is sounded even when the voice cannot be edited.
  if (PlayTones() && fMidiPlayer)
    fMidiPlayer->NoteOn(note);
  if (!CanEditAtInputCursor())
    return;
  tNote* hover = HoverTone();
  if (!tNote::IsSaneNote(hover)) {
    kvWarnInternal(QStringLiteral("tMngrEditVoice.DoInstrumentMidiNoteOn: Hovertone is insane"));
    return;
  }
  note->SetQuestionRelation(tQuestionRelation::qrSelected);
  // Rhythm comes from the hover tone, and pitch and velocity from the key.
  note->SetRhythmProperties(hover->NoteValue(), hover->NoteType(), hover->IsRest());
  SetLimitedAbsoluteAccidental(note);
  NoteInsert(note, UndoEnabled(), true);
  // Melody and chord-scale modes advance the selection after each key, so a sequence such as C, E,
  // G is written one note after another.
  if ((fMidiMode == tMidiMode::mmMelody || fMidiMode == tMidiMode::mmChordScale) && voice)
    voice->ShiftSelectedItem(1);
}

void tMngrEditVoice::DoInstrumentMidiNoteOff(tInstBase* /*aSender*/, const tMidiInputInfo& aInfo)
{
  tNote* note = aInfo.Note.get();
  if (!note)
    return;
  if (!MidiInUseVelocity())
    note->SetAccentuation(0);
  // Note-off always uses the primary profile.
  if (fMidiPlayer)
    fMidiPlayer->NoteOff(note, tMainProfile::Create(tMainProfileID::ptPrimary));
}

void tMngrEditVoice::DoInstrumentStaffCursorUpdate(tInstBase* /*aSender*/, const tInputCursorInfo& aInfo)
{
  tVoiceStaff* voice = GetCursorVoice(aInfo);
  if (!voice) {
    kvWarnInternal(QStringLiteral("tMngrEditVoice.DoInstrumentStaffCursorUpdate: SelectedVoice not assigned"));
    return;
  }
  auto* edit = dynamic_cast<tVoiceEdit*>(voice);
  // A before-note cursor is taken only by edit voices that allow it, and only when their cursor is
  // visible; otherwise the cursor stays unchanged. Other cursors simply select the note at that
  // index.
  if (aInfo.InputCursor.IsBefore()) {
    const bool allowed = edit && edit->GetInputCursorIsBeforeAllowed();
    if (!allowed) {
      kvWarnInternal(
          QStringLiteral("tMngrEditVoice.DoInstrumentStaffCursorUpdate: InputCursor.IsBefore:%1 EditVoice:%2 "
                         "InputCursorIsBeforeAllowed:%3")
              .arg(1)
              .arg(int(edit != nullptr))
              .arg(int(allowed)));
    } else if (edit->GetInputCursorVisible()) {
      edit->SetInputCursor(aInfo.InputCursor.Index, true);
    }
  } else {
    voice->SetSelectedItemIndex(aInfo.InputCursor.Index);
  }
  NotifyInstruments(tInstEvent::ieStaffCursorUpdate, voice->GetSelectedItem());
}
