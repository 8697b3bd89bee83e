/*
 * Handles input through a cursor on timed voices. A hidden, sorted "limited voice" holds the notes
 * under the cursor in each included voice. It is lent to the voice list while an exercise is
 * registered and taken back on unregistering or destruction. Pitch edits on a tied note are copied
 * along its tie chain in three modes: mode 0 on insertion records the tied notes' old pitches on a
 * temporary stack, mode 1 during a drag updates them without recording, and mode 2 on the drop
 * moves the changed ones onto the drag-state undo stack. The mouse handlers run the drag protocol,
 * whose fDragDoToggle flag tMngrTimedChordProg also reads. Tie toggling, interval input and
 * Ctrl+arrow shortcuts complete the editing.
 */
#include "input/uMngr.h"

#include "foundation/uOSDialogs.h"
#include "input/uUndo.h"
#include "input/uVMNoteToolbar.h"
#include "input/uVMNoteToolbar_Keys.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "score/uVoices_Derived.h"
#include "sound/uMidiPlayer.h"
#include "theory/uKey.h"

namespace {
using enum tDragState;
using enum tInstrumentType;
}  // namespace

tMngrTimedCursor::tMngrTimedCursor(QObject* aOwner) : tMngrEditVoice(aOwner)
{
  fMidiMode = tMidiMode::mmMelody;
  // The limited voice is created once and owned here; the voice list only gets a raw pointer to
  // it.
  fLimitedVoice = tVoiceStandAlone::Create(false);
  fLimitedVoice->SetIncludeInLimited(true);
  fLimitedVoice->SetSorted(true);
  fLimitedVoice->SetAutoCalculateEnabled(false);
  fLimitedVoice->SetVisible(false);
}

tMngrTimedCursor::~tMngrTimedCursor()
{
  // The pointer is cleared only if it is still ours, so a limited voice set by someone else is
  // left alone.
  if (fVoices && fVoices->LimitedVoice() == fLimitedVoice.get())
    fVoices->SetLimitedVoice(nullptr);
}

tVoiceStaff* tMngrTimedCursor::LimitedVoice() const
{
  return fLimitedVoice.get();
}

void tMngrTimedCursor::SetShowGrayedRests(bool aValue)
{
  // Without a voice list the setting is dropped, not stored.
  if (fVoices)
    fVoices->SetShowGrayedRests(aValue);
}

// ---- limited voice --------------------------------------------------------------------------

void tMngrTimedCursor::NotifyInstruments(tInstEvent aEvent, tInstData aData)
{
  using enum tInstEvent;
  // These events refill the limited voice before the inherited notification, so instruments see
  // the current contents.
  switch (aEvent) {
    case ieSelectedVoiceChanged:
    case ieStaffCursorUpdate:
    case ieChordQualityUpdate:
    case ieCompleteRefresh:
    case ieSelectedAdd:
    case ieSelectedDel: UpdateLimitedVoice(); break;
    default: break;
  }
  tMngrEditVoice::NotifyInstruments(aEvent, aData);
}

void tMngrTimedCursor::UpdateLimitedVoice()
{
  // No limited voice on the list means no registered exercise, so the voice is not touched.
  if (!fVoices || !fVoices->LimitedVoice())
    return;
  fLimitedVoice->Clear();
  // Plain rests are left out, but rests that carry a chord quality are kept.
  const auto plainRest = [](const tNote* aNote) {
    return aNote->IsRest() && aNote->ChordQuality() == tChordQuality::cqNone;
  };
  const auto add = [&](tVoiceStaff* aVoice, int aIndex) {
    // A failed lookup (index -1), an index past the end or a voice not marked for inclusion adds
    // nothing.
    if (!aVoice || !aVoice->IncludeInLimited() || aIndex < 0 || aIndex >= aVoice->Count())
      return;
    tNote* note = aVoice->Items(aIndex);
    if (!plainRest(note))
      fLimitedVoice->AddNote(note);
  };
  // In the new list mode, selection is matched by absolute position: the answer voice's note at
  // the selected note's position, plus the note at the same position in the related question
  // voice.
  if (fVoices->NewVoiceListMode()) {
    tVoiceStaff* selected = fVoices->SelectedVoice();
    if (!selected || selected->Count() == 0 || !selected->GetSelectedItemValid() || !selected->GetSelectedItemEnabled())
      return;
    const int32_t position = selected->GetNoteAbsolutePosition(selected->GetSelectedItemIndex());
    tVoiceEdit* answer = fEditVoiceList ? fEditVoiceList->SelectedAnswerVoice() : nullptr;
    if (!answer)
      return;
    add(answer, answer->GetNoteIndexAtAbsolutePosition(position, true));
    if (auto* question = dynamic_cast<tVoiceStaff*>(answer->RelatedVoice()))
      add(question, question->GetNoteIndexAtAbsolutePosition(position, true));
    return;
  }
  tVoiceEdit* edit = GetEditVoice();
  if (!edit || !edit->GetInputCursorVisible() || edit->InputCursor().IsBefore())
    return;
  const int index = edit->InputCursor().Index;
  // Otherwise, matching is by index: a cursor at index 3 picks note 3 of each included voice,
  // whatever its time.
  for (int i = 0; i < fVoices->Count(); ++i)
    add(fVoices->Items(i), index);
}

void tMngrTimedCursor::EditVoiceCleared()
{
  // The limited voice may point at notes of the cleared voice, so it is emptied as well.
  fLimitedVoice->Clear();
}

void tMngrTimedCursor::RegisterExercise(tSender aSender, tExerciseProc aExerciseProc, tVoiceListStaff* aVoiceList)
{
  // The limited voice is handed to the list only after the inherited registration, using fVoices
  // as that registration leaves it.
  tMngrEditVoice::RegisterExercise(aSender, std::move(aExerciseProc), aVoiceList);
  fLimitedVoice->Clear();
  if (fVoices)
    fVoices->SetLimitedVoice(fLimitedVoice.get());
}

void tMngrTimedCursor::UnregisterExercise(tSender aSender)
{
  // The inherited handling lets go of the voice list: the list must not keep the limited voice,
  // which this manager frees.
  tVoiceListStaff* voices = fVoices;
  tMngrEditVoice::UnregisterExercise(aSender);
  // Only our own limited voice is taken back.
  if (voices && voices->LimitedVoice() == fLimitedVoice.get())
    voices->SetLimitedVoice(nullptr);
  fLimitedVoice->Clear();
}

// ---- tied notes follow a dragged pitch --------------------------------------------------------

void tMngrTimedCursor::HandleUndoPitchChange(tVoiceEdit* aEditVoice, int aVoiceIndex, int aIndex, int aMode)
{
  // Mode 0 saves one tied note's current pitch on a temporary stack that is created on first use.
  // Mode 2 pops one record per call and moves it to the drag-state stack. Other modes do nothing.
  if (!UndoEnabled())
    return;  // no drag step to join
  if (aMode == 0) {
    if (!fUndoStackPitchChange)
      fUndoStackPitchChange = std::make_unique<tUndoStack>(-1);
    tNote* note = aEditVoice->Items(aIndex);
    fUndoStackPitchChange->Push(std::make_unique<tUndoPitchChange>(fEditVoiceList, aVoiceIndex, aIndex, note->GetTone(),
                                                                   note->AbsoluteAccidental()));
    return;
  }
  if (aMode != 2)
    return;
  if (!fUndoStackPitchChange) {
    kvWarnInternal(QStringLiteral("tMngrTimedCursor.HandleUndoPitchChange: UndoStackPitchChange not assigned"));
    return;
  }
  std::unique_ptr<tUndoCommand> popped = fUndoStackPitchChange->Pop();
  auto* recorded = dynamic_cast<tUndoPitchChange*>(popped.get());
  if (!recorded) {
    kvWarnInternal(QStringLiteral("tMngrTimedCursor.HandleUndoPitchChange: UndoCommand not tUndoPitchChange"));
  } else if (!fUndoStackDragState) {
    kvWarnInternal(QStringLiteral("tMngrTimedCursor.HandleUndoPitchChange: UndoStackDragState not assigned"));
  } else {
    // The recorded command names its own note: the pops need not follow the walk's order.
    const int index = recorded->Index();
    // Only notes whose pitch really changed become undo steps. Example: recorded 60, now 62 gives
    // a step back to 60; recorded 60, still 60 gives none.
    if (index >= 0 && index < aEditVoice->Count() && aEditVoice->Items(index)->GetTone() != recorded->Tone())
      fUndoStackDragState->Push(std::make_unique<tUndoPitchChange>(fEditVoiceList, recorded->VoiceIndex(), index,
                                                                   recorded->Tone(), recorded->Accidental()));
  }
  // The temporary stack is freed once every record has been moved or dropped, so the next mode 0
  // starts a fresh one.
  if (fUndoStackPitchChange->IsEmpty())
    fUndoStackPitchChange.reset();
}

bool tMngrTimedCursor::UpdateTiedPitches(tVoiceEdit* aEditVoice, int aVoiceIndex, int aIndex, int aMode)
{
  // Walks back, then forward, along the ties of the note at aIndex, giving each tied note its tone
  // and accidental. It returns whether any note changed. Example: notes 2, 3 and 4 are tied, and
  // note 3 goes from 60 to 62; notes 2 and 4 become 62, and the result is true.
  if (!aEditVoice || aIndex < 0 || aIndex >= aEditVoice->Count())
    return false;
  tNote* note = aEditVoice->Items(aIndex);
  bool changed = false;
  const auto follow = [&](tNote* aTied) {
    const int index = aEditVoice->IndexOf(aTied);
    // A tied note outside this voice ends that walk.
    if (index < 0)
      return false;
    // Mode 1, used while dragging, changes pitches without recording anything.
    if (aMode == 0 || aMode == 2)
      HandleUndoPitchChange(aEditVoice, aVoiceIndex, index, aMode);
    if (aTied->GetTone() != note->GetTone()) {
      aTied->SetTone(note->GetTone());
      aTied->AbsoluteAccidental().Assign(note->AbsoluteAccidental());
      changed = true;
    }
    return true;
  };
  // A tie may point back at its own note (a tie started before the first note): the walks stop
  // there, and after as many steps as the voice has notes.
  int guard = aEditVoice->Count();
  for (tNote* tied = note->NoteLinkList().TiedPrevNote(); tied && tied != note && guard-- > 0;
       tied = tied->NoteLinkList().TiedPrevNote())
    if (!follow(tied))
      break;
  guard = aEditVoice->Count();
  for (tNote* tied = note->NoteLinkList().TiedNextNote(); tied && tied != note && guard-- > 0;
       tied = tied->NoteLinkList().TiedNextNote())
    if (!follow(tied))
      break;
  return changed;
}

bool tMngrTimedCursor::InsertNoteAtCursor(tVoiceEdit* aEditVoice, const tInputCursor& aInputCursor, tNote* aNote,
                                          tNoteArray& aInsertNoteArray, tNoteArray& aRemoveNoteArray)
{
  const bool done =
      tMngrEditVoice::InsertNoteAtCursor(aEditVoice, aInputCursor, aNote, aInsertNoteArray, aRemoveNoteArray);
  // After an insertion into a rhythm voice, the tied notes take the new pitch, and mode 0 records
  // their old pitches for the drop.
  if (done && aEditVoice->HasRhythm() && fEditVoiceList)
    UpdateTiedPitches(aEditVoice, fEditVoiceList->SelectedVoiceIndex(), aEditVoice->InputCursor().Index, 0);
  return done;
}

void tMngrTimedCursor::SetHoverTone(tNote* aNote, tInstBase* aSender)
{
  tMngrEditVoice::SetHoverTone(aNote, aSender);
  tVoiceEdit* voice = GetEditVoice();
  // While dragging in a rhythm voice, tied notes follow the hover pitch live (mode 1). Staff
  // properties are recalculated so the display keeps up.
  if (fDragState != dsDragOn || !voice || !voice->HasRhythm() || !fEditVoiceList)
    return;
  UpdateTiedPitches(voice, fEditVoiceList->SelectedVoiceIndex(), voice->InputCursor().Index, 1);
  voice->CalculateStaffProperties();
}

bool tMngrTimedCursor::NoteInsert(tNote* aNote, bool aUndo, bool aNotify)
{
  tVoiceEdit* voice = GetEditVoice();
  const bool hover = aNote && aNote == HoverTone();
  // Dropping the hover tone while it is still in the voice runs mode 2 before the inherited
  // insert, turning the recorded pitches into drag undo steps.
  if (hover && voice && voice->HasRhythm() && fEditVoiceList && voice->IndexOf(aNote) >= 0) {
    if (UpdateTiedPitches(voice, fEditVoiceList->SelectedVoiceIndex(), voice->InputCursor().Index, 2))
      voice->CalculateStaffProperties();
  }
  return tMngrEditVoice::NoteInsert(aNote, aUndo, aNotify);
}

// ---- tie toggling, intervals ------------------------------------------------------------------

void tMngrTimedCursor::DoInstrumentMouseDownOnNote(tInstBase* aSender, tNote* aNote)
{
  // With the tie tool, clicking a note toggles the tie from it to the next note. The prior tie
  // state is recorded against the next note's index.
  if (IsTiedSelected()) {
    tVoiceEdit* voice = GetEditVoice();
    if (!voice) {
      kvWarnInternal(QStringLiteral("tMngrTimedCursor.DoInstrumentMouseDownOnNote: EditVoice not assigned"));
    } else if (!tNote::IsSaneNote(aNote)) {
      kvWarnInternal(QStringLiteral("tMngrTimedCursor.DoInstrumentMouseDownOnNote: aNote is insane"));
    } else if (CanTieNote(aNote)) {
      const int index = voice->IndexOf(aNote);
      tNote* next = voice->Items(index + 1);
      const bool tied = next->IsTiedBackward();
      if (UndoEnabled())
        PushUndoCommand(
            std::make_unique<tUndoTieNotes>(fEditVoiceList, fEditVoiceList->SelectedVoiceIndex(), index + 1, tied));
      if (tied)
        next->ClearTied(false);
      else
        next->NoteLinkList().SetTiedNotePrev(aNote, true, false);
    }
  }
  tMngrEditVoice::DoInstrumentMouseDownOnNote(aSender, aNote);
}

void tMngrTimedCursor::AddInterval(int aScaleDegree)
{
  try {
    // A missing voice list only warns here; the check below is what returns.
    if (!fVoices)
      kvWarnInternal(QStringLiteral("tMngrTimedCursor.AddInterval: Voices not assigned"));
    tVoiceEdit* voice = GetEditVoice();
    if (!voice) {
      kvWarnInternal(QStringLiteral("tMngrTimedCursor.AddInterval: EditVoice not assigned"));
      return;
    }
    if (voice->IsReadOnly() || !fVoices)
      return;
    // The note is built from the scale degree in the current key with the keyboard accidental, and
    // takes its rhythm from the hover tone when there is one.
    tNote note;
    note.SetAsBasicNote(fVoices->Key().CalculateToneFromKeyboard(aScaleDegree, KeyboardAccidental()));
    if (const tNote* hover = GetHoverTone())
      note.SetRhythmProperties(hover->NoteValue(), hover->NoteType(), hover->IsRest());
    tNote* compared = voice->InputCursor().IsBefore() ? nullptr : voice->GetSelectedItem();
    // Pressing the selected note's own notated pitch again removes it (unless permanent) instead
    // of inserting it. Grayed notes are always inserted over.
    if (compared && compared->NotationMidiTone() == note.NotationMidiTone() &&
        !compared->GetOption(tNoteOption::opGrayed)) {
      if (!compared->Permanent())
        NoteRemove(compared);
    } else {
      NoteInsert(&note, false, true);
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tMngrTimedCursor.AddInterval"), e);
  }
  // The inherited step runs after the try block, even after an exception, but not after the early
  // returns.
  tMngrEditVoice::AddInterval(aScaleDegree);
}

bool tMngrTimedCursor::ProcessKeyboardShortCut(uint16_t aKey, char16_t aKeyChar, Qt::KeyboardModifiers aShift)
{
  // Inherited shortcuts win; only unhandled Ctrl combinations are looked at here.
  const bool inherited = tMngrEditVoice::ProcessKeyboardShortCut(aKey, aKeyChar, aShift);
  if (inherited || !aShift.testFlag(Qt::ControlModifier))
    return inherited;
  switch (ArrowKeyOf(aKey)) {
    case tArrowKey::akLeft: MoveInputCursor(nullptr, -1, true, false); return true;
    case tArrowKey::akRight: MoveInputCursor(nullptr, 1, true, false); return true;
    // Up goes to the previous voice (-1) once answered, and otherwise raises the selected note an
    // octave; Down does the reverse.
    case tArrowKey::akUp:
      if (IsAnswered())
        ChangeSelectedVoice(nullptr, -1, true);
      else
        TransposeInputCursor(12);
      return true;
    case tArrowKey::akDown:
      if (IsAnswered())
        ChangeSelectedVoice(nullptr, 1, true);
      else
        TransposeInputCursor(-12);
      return true;
    default: return inherited;
  }
}

bool tMngrTimedCursor::MoveInputCursor(tInstBase* /*aSender*/, int aDirectionOffset, bool aPlayTone, bool aForceUpdate)
{
  // Works on the list's selected voice, whatever the edit voice is.
  tVoiceStaff* voice = fVoices ? fVoices->SelectedVoice() : nullptr;
  if (!voice)
    return false;
  const bool moved = voice->ShiftSelectedItem(aDirectionOffset) != 0;
  // aForceUpdate notifies instruments even when nothing moved, as ChangeSelectedVoice needs for
  // offset 0.
  if (!moved && !aForceUpdate)
    return false;
  NotifyInstruments(tInstEvent::ieStaffCursorUpdate, voice->GetSelectedItem());
  // A tone is played only in read-only mode.
  if (aPlayTone && IsReadOnly())
    PlayCursorMove(voice);
  return moved;
}

void tMngrTimedCursor::PlayCursorMove(tVoiceStaff* aVoice)
{
  const tNote* selected = aVoice->GetSelectedItem();
  // Clap voices play with the clap profile, all others with the primary one.
  if (selected && fMidiPlayer)
    fMidiPlayer->PlaySingleTone(selected, tMainProfile::Create(aVoice->MidiProfile() == tVoiceMidiProfile::vmpClap
                                                                   ? tMainProfileID::ptClap
                                                                   : tMainProfileID::ptPrimary));
}

bool tMngrTimedCursor::ChangeSelectedVoice(tInstBase* aSender, int aDirectionOffset, bool aPlayTone)
{
  if (!fVoices) {
    kvWarnInternal(QStringLiteral("tMngrTimedCursor.ChangeSelectedVoice: Voices not assigned"));
    return false;
  }
  tVoiceStaff* oldVoice = fVoices->SelectedVoice();
  const int oldIndex = fVoices->SelectedVoiceIndex();
  fVoices->ShiftSelectedVoiceIndex(aDirectionOffset, tVoiceClassID::vciChordProg);
  tVoiceStaff* newVoice = fVoices->SelectedVoice();
  const int newIndex = fVoices->SelectedVoiceIndex();
  if (!oldVoice || !newVoice || oldIndex == -1 || newIndex == -1 || oldIndex == newIndex)
    return false;
  // The offset is measured from the new voice's current selection to the note at the old
  // selection's absolute position. Example: the old note lies at a position the new voice holds at
  // index 5, and the new voice has index 2 selected, so the offset is 3. With no match the offset
  // stays 0.
  int offset = 0;
  if (oldVoice->GetSelectedItemValid()) {
    const int32_t position = oldVoice->GetNoteAbsolutePosition(oldVoice->GetSelectedItemIndex());
    const int found = newVoice->GetNoteIndexAtAbsolutePosition(position, false);
    if (found >= 0)
      offset = found - newVoice->GetSelectedItemIndex();
  }
  // The update is forced so instruments refresh even when the offset is 0.
  MoveInputCursor(aSender, offset, aPlayTone, true);
  return true;
}

bool tMngrTimedCursor::TransposeInputCursor(int aSemiTones)
{
  try {
    tVoiceEdit* voice = GetEditVoice();
    if (IsAnswered() || !voice || voice->IsReadOnly() || voice->HideNotes())
      return false;
    const tInputCursor cursor = voice->InputCursor();
    tNote* note = voice->GetSelectedItem();
    // Before-positions, grayed notes and permanent notes are never transposed.
    if (cursor.IsBefore() || !note || note->GetOption(tNoteOption::opGrayed) || note->Permanent())
      return false;
    const int tone = note->GetTone() + aSemiTones;
    // Results outside 10 to 110 are refused. Example: tone 100 plus 12 gives 112, so nothing
    // changes. Only the tone changes; the accidental is kept.
    if (tone < 10 || tone > 110)
      return false;
    if (UndoEnabled())
      PushUndoCommand(std::make_unique<tUndoPitchChange>(fEditVoiceList, fEditVoiceList->SelectedVoiceIndex(),
                                                         cursor.Index, note->GetTone(), note->AbsoluteAccidental()));
    note->SetTone(tone);
    NotifyInstruments(tInstEvent::ieStaffCursorUpdate, note);
    return true;
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tMngrTimedCursor.TransposeInputCursor"), e);
    return false;
  }
}

bool tMngrTimedCursor::IsDragAllowed(tInstBase* aSender) const
{
  if (!tMngrEditVoice::IsDragAllowed(aSender) || IsEraserSelected() || IsTiedSelected())
    return false;
  const tNote* hover = GetHoverTone();
  if (hover && hover->IsRest())
    return false;
  // On the staff there is no drag for percussive answers, while a second click is pending, or on a
  // permanent selected note in a voice without before-positions.
  if (aSender->InstrumentType() == instStaff) {
    if (AnswerIsPercussive() || fInputCursor2ndClickRequired)
      return false;
    tVoiceEdit* voice = GetEditVoice();
    if (voice && !voice->GetInputCursorIsBeforeAllowed()) {
      const tNote* selected = voice->GetSelectedItem();
      if (selected && selected->Permanent())
        return false;
    }
  }
  return true;
}

bool tMngrTimedCursor::IsInsertAllowed(tInstBase* aSender) const
{
  if (!tMngrEditVoice::IsInsertAllowed(aSender) || IsEraserSelected() || IsTiedSelected())
    return false;
  // Staff insertion waits for the second click that DoInstrumentStaffCursorUpdate can require.
  return aSender->InstrumentType() != instStaff || !fInputCursor2ndClickRequired;
}

void tMngrTimedCursor::DoInstrumentStaffCursorUpdate(tInstBase* aSender, const tInputCursorInfo& aInfo)
{
  tVoiceEdit* voice = GetCursorEditVoice(aInfo);
  // The comparison is made before the inherited handler applies the new cursor.
  const bool differed = voice && !voice->GetInputCursor().IsEqual(aInfo.InputCursor);
  tMngrEditVoice::DoInstrumentStaffCursorUpdate(aSender, aInfo);
  // A second click is required only when this update moved the cursor onto a before-position in a
  // non-empty voice that allows those.
  fInputCursor2ndClickRequired =
      differed && voice->GetInputCursorIsBeforeAllowed() && voice->GetInputCursor().IsBefore() && voice->Count() > 0;
}

void tMngrTimedCursor::DoInstrumentMouseDown(tInstBase* aSender, tNote* aNote, bool aIsTonePlay)
{
  // The flag is reset on each press and set again only by a drag start below.
  fDragDoToggle = false;
  if (aNote) {
    if (!aIsTonePlay && IsDragAllowed(aSender) && (IsInsertToolbarNoteAllowed() || IsNoNoteSelected())) {
      tVoiceEdit* voice = GetEditVoice();
      const tNote* selected = voice && voice->GetSelectedItemValid() ? voice->GetSelectedItem() : nullptr;
      // A toggle means a limited instrument pressed the tone of the selected note while a note is
      // selected. On mouse-up the inherited insertion is then skipped, leaving the toggle to
      // derived classes.
      fDragDoToggle = dynamic_cast<tInstLimited*>(aSender) != nullptr && !IsNoNoteSelected() && selected &&
                      selected->GetTone() == aNote->GetTone();
      SetDragState(dsDragOn);
    } else if (IsDragPlayAllowed(aSender)) {
      SetDragState(dsDragPlay);
    }
  }
  tMngrEditVoice::DoInstrumentMouseDown(aSender, aNote, aIsTonePlay);
}

void tMngrTimedCursor::DoInstrumentMouseUp(tInstBase* aSender, tNote* aNote, bool aIsToneStop)
{
  try {
    const tToneInsertion mode = aIsToneStop ? tToneInsertion::tiNone : ToneInsertion();
    // A drag ended inside or outside the instrument inserts the hover tone and returns to hover.
    // The cursor moves only if the insertion happened.
    if (mode == tToneInsertion::tiToggleOne && (fDragState == dsDragOn || fDragState == dsDragOut) && !fDragDoToggle) {
      const bool inserted = NoteInsert(HoverTone(), false, true);
      SetDragState(dsHover);
      if (inserted)
        MoveInputCursorAfterNoteInsert(aSender);
    } else if (mode == tToneInsertion::tiToggleTwo) {
      kvWarnInternal(QStringLiteral("tMngrTimedCursor.DoInstrumentMouseUp: tiToggleTwo not supported"));
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException,
                    QStringLiteral("tMngrTimedCursor.DoInstrumentMouseUp: InstrumentType:%1")
                        .arg(aSender ? tInstBase::GetDebugInfo(aSender) : QString()),
                    e);
  }
  tMngrEditVoice::DoInstrumentMouseUp(aSender, aNote, aIsToneStop);
}

void tMngrTimedCursor::MoveInputCursorAfterNoteInsert(tInstBase* aSender)
{
  // Percussive answers keep the cursor in place.
  if (AnswerIsPercussive())
    return;
  tVoiceEdit* voice = GetEditVoice();
  if (!voice) {
    kvWarnInternal(QStringLiteral("tMngrTimedCursor.MoveInputCursorAfterNoteInsert: EditVoice not assigned"));
    return;
  }
  const int index = voice->GetSelectedItemIndex();
  const bool last = voice->Count() > 0 && index == voice->Count() - 1;
  // From a non-staff instrument, with a note selected and not the last one, the cursor advances
  // only onto a following rest. Example: cursor at 2 of 5 with note 3 a rest moves to 3. At the
  // last note of a voice allowing before-positions, it shifts once instead.
  if ((!aSender || aSender->InstrumentType() != instStaff) && !IsNoNoteSelected() && voice->Count() > 0 && !last) {
    const int cursor = voice->InputCursor().Index;
    if (cursor + 1 < voice->Count() && voice->Items(cursor + 1)->IsRest())
      MoveInputCursor(aSender, 1, false, false);
  } else if (voice->GetInputCursorIsBeforeAllowed() && voice->Count() > 0 && last) {
    MoveInputCursor(aSender, 1, false, false);
  }
}
