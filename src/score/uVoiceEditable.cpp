// tVoiceEdit: the editable voice with its input cursor, one-note edits expressed as pairs of
// note arrays, the old timed input, tuplet groups, the first tone and leading rests.

#include "score/uVoiceEditable.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "theory/uKey.h"
#include "theory/uNote_PlayType.h"
#include "theory/uTimeSignature.h"

#include <algorithm>

namespace {

// A cursor of the voice: aIsBefore only where before positions are allowed.
tInputCursor MakeCursor(int aIndex, bool aIsBefore, bool aIsBeforeAllowed)
{
  // The before flag survives only when before positions are allowed: MakeCursor(3, true, false)
  // gives a cursor on note 3, not before it.
  return tInputCursor(aIndex, aIsBefore && aIsBeforeAllowed, aIsBeforeAllowed);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tVoiceAllowedInputTools

void tVoiceAllowedInputTools::Assign(const tVoiceAllowedInputTools* aSource)
{
  // Only the allowed note values are copied; the other tool flags keep their own settings, and a
  // null source leaves everything unchanged.
  if (aSource != nullptr)
    fAllowedNoteValues = aSource->fAllowedNoteValues;
}

// ---------------------------------------------------------------------------------------------
// Life cycle

tVoiceEdit::tVoiceEdit(bool aOwnsObjects, tVoiceRole aVoiceRole, const QString& aVoiceName)
    : tVoiceStaff(aOwnsObjects, aVoiceRole, aVoiceName), fAllowedInput(std::make_unique<tVoiceAllowedInputTools>())
{
  // fAllowedInput is already built by the initializer list, so the defaults below include the tool
  // settings; the explicit qualification runs this class's version.
  tVoiceEdit::InitDefaultValues();
}

tVoiceEdit::~tVoiceEdit()
{
  // The first tone is a separate copy that this voice owns, so it is released here rather than by
  // the base class.
  fFirstTone.reset();
}

void tVoiceEdit::InitDefaultValues()
{
  tVoiceStaff::InitDefaultValues();
  // A new voice is read-only with a hidden cursor that sits before its index; fMaxTones -1 sets no
  // limit on tones.
  fInputCursorIsBeforeAllowed = true;
  fInputCursorIsBefore = true;
  fReadOnly = true;
  fModifyOnly = false;
  fInputCursorVisible = false;
  fSortedWithoutInputCursor = false;
  fMaxTones = -1;
  if (fAllowedInput) {
    // By default only whole notes may be entered, with no note types, and eraser, staff clearing,
    // play cursor and undo are off.
    fAllowedInput->SetNoteValues(tNoteValueSet{tNoteValue::nvWhole});
    fAllowedInput->SetEraser(false);
    fAllowedInput->SetAccidentals(true);
    fAllowedInput->SetClearStaff(false);
    fAllowedInput->SetNoteTypes(tNoteTypeSet{});
    fAllowedInput->SetPlayCursor(false);
    fAllowedInput->SetUndo(false);
  }
}

void tVoiceEdit::Assign(const tNoteList* aVoice, tVoiceAssignMethod aAssignMethod)
{
  if (aVoice == this)
    return;
  // The base copies the notes first, so the copied cursor below is checked against the new note
  // count and is dropped if it does not fit it.
  tVoiceStaff::Assign(aVoice, aAssignMethod);
  const auto* source = dynamic_cast<const tVoiceEdit*>(aVoice);
  // The edit state is copied only from another edit voice, and never into a polyphonic voice.
  if (GetIsPolyphonic() || source == nullptr)
    return;
  fInputCursorVisible = source->fInputCursorVisible;
  fSortedWithoutInputCursor = source->fSortedWithoutInputCursor;
  SetInputCursor(source->GetInputCursorDirect());
  fAllowedInput->Assign(source->fAllowedInput.get());
  fReadOnly = source->fReadOnly;
  SetNewNotationInputMode(source->NewNotationInputMode());
}

void tVoiceEdit::Clear()
{
  // The parameterless Clear also drops the first tone.
  Clear(true);
}

void tVoiceEdit::Clear(bool aClearFirstTone)
{
  // The cursor goes back to the start before the notes go, so it never points past the emptied
  // voice.
  SetInputCursorIndex(0, QStringLiteral("Clear"));
  if (aClearFirstTone)
    fFirstTone.reset();
  tVoiceStaff::Clear();
}

void tVoiceEdit::PrepareStaffProperties()
{
  // The only staff property prepared here is the absolute position of each note.
  SetAbsolutePositions();
}

// ---------------------------------------------------------------------------------------------
// The selected item is the cursor

int tVoiceEdit::GetSelectedItemIndex() const
{
  const int index = tVoiceStaff::GetSelectedItemIndex();
  // A cursor past the last note or at -1 selects no item: with 3 notes, cursor index 3 reports -1.
  return index >= 0 && index < Count() ? index : -1;
}

void tVoiceEdit::SetSelectedItemIndex(int aValue)
{
  // Selecting an item puts the cursor on the note, never before it.
  SetInputCursor(aValue, false);
}

bool tVoiceEdit::GetSelectedItemValid() const
{
  // The before flag counts only where before-positions are allowed (a modify-only voice keeps a
  // stale flag that its cursor does not show).
  return tVoiceStaff::GetSelectedItemValid() && !GetInputCursorDirect().IsBefore();
}

int tVoiceEdit::ShiftSelectedItem(int aOffset)
{
  // With before positions each unit of offset is a half step (before a note, then on it);
  // otherwise the base moves by whole items.
  if (GetInputCursorIsBeforeAllowed())
    return ShiftInputCursor(aOffset);
  return tVoiceStaff::ShiftSelectedItem(aOffset);
}

QString tVoiceEdit::AsDebugStr(const QString& aPrefix) const
{
  // A voice named "unnamed" yields an empty debug string; otherwise the cursor is appended as
  // "[^3]" when before note 3, or "[3]" when on it.
  if (VoiceName() == QLatin1String("unnamed"))
    return QString();
  return tVoiceStaff::AsDebugStr(aPrefix) + QStringLiteral(" InputCursor = [") +
         (fInputCursorIsBefore ? QStringLiteral("^") : QString()) +
         QString::number(tVoiceStaff::GetSelectedItemIndex()) + QStringLiteral("]");
}

// ---------------------------------------------------------------------------------------------
// The cursor

void tVoiceEdit::SetInputCursorVisible(bool aValue)
{
  const bool wasVisible = fInputCursorVisible;
  // The sorting is remembered only on the change from hidden to shown, so a repeated show does not
  // overwrite it with the unsorted state set below.
  if (aValue && !wasVisible)
    fSortedWithoutInputCursor = Sorted();
  fInputCursorVisible = aValue;
  if (aValue) {
    // While the cursor is shown, note marking and sorting are off and the cursor starts at the
    // first position.
    SetNoteMarking(false);
    SetInputCursorIndex(0, QStringLiteral("SetInputCursorVisible"));
    SetSorted(false);
  } else {
    // Hiding the cursor parks it after the last note.
    SetInputCursorIndex(Count(), QStringLiteral("SetInputCursorVisible"));
    // A voice whose cursor was never shown keeps its sorting (a chord answer is sorted from the
    // start); one entered with the cursor sorts only if it was sorted before.
    if (wasVisible)
      SetSorted(fSortedWithoutInputCursor);
  }
}

bool tVoiceEdit::GetInputCursorIsBeforeAllowed() const
{
  // A modify-only voice never allows before positions, whatever the flag says.
  return fInputCursorIsBeforeAllowed && !fModifyOnly;
}

void tVoiceEdit::SetInputCursorIsBeforeAllowed(bool aValue)
{
  fInputCursorIsBeforeAllowed = aValue;
  // Turning before positions off also clears the stored flag; turning them on leaves the flag
  // false until a cursor sets it.
  if (!aValue)
    fInputCursorIsBefore = false;
}

tInputCursor tVoiceEdit::GetInputCursorDirect() const
{
  // The raw state is read without any range check; MakeCursor masks a stored before flag that is
  // not allowed.
  const bool allowed = GetInputCursorIsBeforeAllowed();
  return MakeCursor(tVoiceStaff::GetSelectedItemIndex(), fInputCursorIsBefore, allowed);
}

void tVoiceEdit::SetInputCursorDirect(const tInputCursor& aInputCursor)
{
  // The direct setter writes without a range check; a before flag that is not allowed is reported
  // and dropped.
  bool before = aInputCursor.IsBefore();
  if (before && !GetInputCursorIsBeforeAllowed()) {
    kvWarnInternal(OSFormat("tVoiceEdit.SetInputCursorDirect: error IsBeforeAllowed:%d IsBefore:%d",
                            {int(GetInputCursorIsBeforeAllowed()), int(before)}));
    before = false;
  }
  tVoiceStaff::SetSelectedItemIndex(aInputCursor.Index);
  fInputCursorIsBefore = before;
}

tInputCursor tVoiceEdit::GetInputCursor()
{
  // Unlike the direct getter, this repairs an out-of-range cursor and writes the repair back,
  // which is why it is not const.
  tInputCursor cursor = GetInputCursorDirect();
  if (cursor.IsSane(Count()))
    return cursor;
  const bool allowed = GetInputCursorIsBeforeAllowed();
  // An index above the count moves to the end, any other insane index to the start, and the cursor
  // sits before it where allowed: with 4 notes, index 7 becomes before-4.
  cursor = MakeCursor(cursor.Index > Count() ? Count() : 0, allowed, allowed);
  SetInputCursorDirect(cursor);
  return cursor;
}

void tVoiceEdit::SetInputCursor(int aIndex, bool aIsBefore, bool aUpdateIndex, bool aUpdateIsBefore,
                                const QString& /*aTitle*/)
{
  const tInputCursor current = GetInputCursorDirect();
  const bool allowed = GetInputCursorIsBeforeAllowed();
  bool before = aIsBefore;
  if (before && !allowed) {
    kvWarnInternal(
        OSFormat("tVoiceEdit.SetInputCursor: Warning IsBeforeAllowed:%d IsBefore:%d - setting IsBefore false",
                 {int(allowed), int(aIsBefore)}));
    before = false;
  }
  // The two update flags choose which parts count as a change, but when a change is found both the
  // index and the before flag are written.
  const bool change = (aUpdateIndex && aIndex != current.Index) || (aUpdateIsBefore && before != current.IsBefore());
  if (change)
    SetInputCursorDirect(MakeCursor(aIndex, before, allowed));
}

void tVoiceEdit::SetInputCursor(int aIndex, bool aIsBefore)
{
  const bool allowed = GetInputCursorIsBeforeAllowed();
  const tInputCursor cursor = MakeCursor(aIndex, aIsBefore, allowed);
  // The call through is skipped when the masked cursor already equals the current one.
  if (!cursor.IsEqual(GetInputCursorDirect()))
    SetInputCursor(cursor);
}

void tVoiceEdit::SetInputCursor(const tInputCursor& aInputCursor)
{
  // A cursor out of range for the current count is ignored without a warning.
  if (aInputCursor.IsSane(Count()))
    SetInputCursor(aInputCursor.Index, aInputCursor.IsBefore(), true, true);
}

void tVoiceEdit::SetInputCursorIndex(int aIndex, const QString& aTitle)
{
  // The cursor lands before the index where that is allowed, and on the note otherwise.
  SetInputCursor(aIndex, GetInputCursorIsBeforeAllowed(), true, true, aTitle);
}

int tVoiceEdit::SetInputCursorAtEnd()
{
  SetInputCursorIndex(Count(), QStringLiteral("SetInputCursorAtEnd"));
  // The returned count is also the new cursor index.
  return Count();
}

int tVoiceEdit::ShiftInputCursor(int aOffset)
{
  // Without before positions this returns 0 and leaves the cursor; ShiftSelectedItem then uses the
  // base instead.
  if (aOffset == 0 || !GetInputCursorIsBeforeAllowed())
    return 0;
  const tInputCursor start = GetInputCursor();
  int index = start.Index;
  bool before = start.IsBefore();
  int steps = 0;
  const int wanted = std::abs(aOffset);
  // Positions run before-0, on-0, before-1, on-1 and so on up to before-Count; with 2 notes, on-0
  // shifted by +2 goes to before-1 and then on-1, returning 2.
  for (int k = 0; k < wanted; ++k) {
    if (aOffset > 0) {
      if (before) {
        // Moving forward stops at before-Count, the end of the voice.
        if (index >= Count())
          break;
        before = false;
      } else if (LandsOnGrayedRests() && index + 1 < Count() && Items(index + 1)->IsGrayedRest())
        ++index;
      else {
        // Where LandsOnGrayedRests holds and the next note is a grayed rest, the step above goes
        // straight onto that rest and skips the position before it.
        ++index;
        before = true;
      }
      ++steps;
    } else {
      if (before) {
        // Moving back stops at before-0; from on-1, an offset of -3 goes to before-1, on-0 and
        // before-0 and returns -3.
        if (index <= 0)
          break;
        --index;
        before = false;
      } else
        before = true;
      --steps;
    }
  }
  if (steps != 0)
    SetInputCursor(index, before, true, true, QStringLiteral("ShiftInputCursor"));
  // The returned count is signed and can be smaller than the offset when an end was reached.
  return steps;
}

bool tVoiceEdit::IsSetInputCursorAllowed(const tInputCursor& aInputCursor)
{
  // Only index -1 is refused; range checks are left to the insertion and removal methods.
  return aInputCursor.Index != -1;
}

// ---------------------------------------------------------------------------------------------
// Insertion

bool tVoiceEdit::EnoughSpace(const tInputCursor& /*aInputCursor*/, const tNote* /*aNote*/)
{
  // Every insertion is treated as fitting.
  return true;
}

bool tVoiceEdit::IsInsertAtCursorAllowed(const tInputCursor& aInputCursor, const tNote* aNote)
{
  // A null note cannot be inserted.
  if (aNote == nullptr)
    return false;
  return IsInsertAtCursorAllowed(aInputCursor, aNote->NoteValue(), aNote->NoteType());
}

bool tVoiceEdit::IsInsertAtCursorAllowed(const tInputCursor& aInputCursor, tNoteValue /*aNoteValue*/,
                                         tNoteType /*aNoteType*/)
{
  // Index Count is accepted as the position after the last note.
  if (aInputCursor.Index >= 0 && aInputCursor.Index <= Count())
    return true;
  kvWarnInternal(OSFormat("tVoiceEdit.IsInsertAtCursorAllowed: aInputCursor:%s out of range Count:%d",
                          {aInputCursor.PrintStr(), Count()}));
  return false;
}

bool tVoiceEdit::InsertNoteAtCursor(const tInputCursor& aInputCursor, tNote* aNote, tNoteArray& aInsertNoteArray,
                                    tNoteArray& aRemoveNoteArray)
{
  // The arrays are emptied first, so a caller sees empty arrays whenever nothing was done.
  aInsertNoteArray.Create();
  aRemoveNoteArray.Create();
  if (!IsInsertAtCursorAllowed(aInputCursor, aNote))
    return false;
  BeginUpdate();
  bool result = false;
  // A voice with rhythm in the old input mode takes neither branch: the result stays false and the
  // warning is raised.
  if (!HasRhythm())
    result = InsertAtCursor_NoTime(aInputCursor, aNote, aInsertNoteArray, aRemoveNoteArray);
  else if (NewNotationInputMode())
    result = InsertAtCursor(aInputCursor, aNote, aInsertNoteArray, aRemoveNoteArray);
  if (!result)
    kvWarnInternal(
        OSFormat("tVoiceEdit.InsertNoteAtCursor: Error InsertAtCursor failed HasRhythm:%d NewNotationInputMode:%d "
                 "aInputCursor:%s",
                 {int(HasRhythm()), int(NewNotationInputMode()), aInputCursor.PrintStr()}));
  EndUpdate();
  // A false result comes only from checks made before the voice is touched, so the caller still
  // owns aNote then; on success the voice holds it and the caller owns the notes in
  // aRemoveNoteArray.
  return result;
}

bool tVoiceEdit::InsertAtCursor(const tInputCursor& aInputCursor, tNote* aNote, tNoteArray& aInsertNoteArray,
                                tNoteArray& aRemoveNoteArray)
{
  int index = aInputCursor.Index;
  // In timed input the new note overwrites notes, so the cursor must be on an existing note; index
  // Count cannot be used to append.
  if (index < 0 || index >= Count() || aNote == nullptr)
    return false;
  if (aInputCursor.IsBefore())
    kvWarnInternal(OSFormat("tVoiceEdit.InsertAtCursor: aInputCursor:%s IsBefore is treated as on the note",
                            {aInputCursor.PrintStr()}));
  tNote* current = Items(index);
  const bool identical = current->GetIsTupletIdenticalType(*aNote);

  // The notes replaced: the note at the cursor, or its whole tuplet group. A group is taken from
  // its first note, and the new note goes where the group began.
  aRemoveNoteArray.Create();
  // A tuplet note of the same type replaces only the note under the cursor; a plain note at the
  // cursor is replaced alone as well.
  if (identical || !current->GetIsTuplet())
    aRemoveNoteArray.AddItem(index, current);
  else {
    aRemoveNoteArray = CreateExtractNoteArray(index, false, true);
    if (!aRemoveNoteArray.IsEmpty())
      index = aRemoveNoteArray.GetItem(0).NoteIndex;
  }
  // The position is taken after the index may have moved to the group start, so it is where the
  // replaced span begins.
  const int32_t start = GetNoteAbsolutePosition(index);

  aInsertNoteArray.Create();
  // A note of the same tuplet type takes over the place of the note it replaces inside the group.
  if (aNote->GetIsTuplet() && identical && current->PosInTuplet() > 0) {
    aNote->SetPosInTuplet(current->PosInTuplet());
    aInsertNoteArray.AddItem(index, aNote);
  } else if (aNote->GetIsTuplet()) {
    // A tuplet note of another kind starts a new group, filled up with rest copies to the group's
    // length.
    aNote->SetPosInTuplet(1);
    aInsertNoteArray = CreateInsertNoteArray(index, aNote, true);
  } else {
    // A plain note is marked as outside any tuplet.
    aNote->SetPosInTuplet(-1);
    aInsertNoteArray.AddItem(index, aNote);
  }

  // Take further notes (whole tuplet groups) until the removed notes last as long as the new.
  int next =
      aRemoveNoteArray.IsEmpty() ? index + 1 : aRemoveNoteArray.GetItem(aRemoveNoteArray.Count() - 1).NoteIndex + 1;
  // Whole following groups or notes are taken until the replaced time covers the new note: a half
  // note over a quarter rest also takes the next quarter. If the voice ends first, the removed
  // notes stay shorter and no rests are added.
  while (aRemoveNoteArray.NoteLength() < aInsertNoteArray.NoteLength() && next < Count()) {
    if (Items(next)->GetIsTuplet()) {
      const tNoteArray group = CreateExtractNoteArray(next, false, true);
      if (group.IsEmpty())
        break;
      aRemoveNoteArray.AddItems(group);
      next = group.GetItem(group.Count() - 1).NoteIndex + 1;
    } else {
      aRemoveNoteArray.AddItem(next, Items(next));
      ++next;
    }
  }

  const int32_t removedLength = aRemoveNoteArray.NoteLength();
  const int32_t insertedLength = aInsertNoteArray.NoteLength();
  // Extra replaced time is refilled with rests after the new notes: a half note written over a
  // quarter and a half leaves a quarter rest at start plus a half.
  if (removedLength > insertedLength) {
    const tNoteArray rests = CreateInsertNoteArrayRests(index + aInsertNoteArray.Count(), start + insertedLength,
                                                        removedLength - insertedLength);
    aInsertNoteArray.AddItems(rests);
  }
  // The insert indices count in the voice after all removed notes are gone; this works because the
  // removed notes form one run that begins at index.
  return UpdateVoiceNoteArray(tInputCursor(), aInsertNoteArray, aRemoveNoteArray, true);
}

bool tVoiceEdit::InsertAtCursor_NoTime(const tInputCursor& aInputCursor, tNote* aNote, tNoteArray& aInsertNoteArray,
                                       tNoteArray& aRemoveNoteArray)
{
  if (HasRhythm()) {
    kvWarnInternal(OSFormat("tVoiceEdit.InsertAtCursor_NoTime: TimeSignature.Index:%s <> NoTime",
                            {TimeSignatureIndexName(TimeSignature()->Index())}));
    return false;
  }
  const int index = aInputCursor.Index;
  // Without rhythm the index may be Count, which appends.
  if (index < 0 || index > Count() || aNote == nullptr)
    return false;
  aRemoveNoteArray.Create();
  aInsertNoteArray.Create();
  // A cursor on a note replaces it; a cursor before a note, or at the end, only inserts.
  if (Count() > 0 && !aInputCursor.IsBefore() && index < Count()) {
    const tNote* replaced = Items(index);
    aRemoveNoteArray.AddItem(index, Items(index));
    // Where notes are only modified, the places stay: a note written over another takes its
    // value and its bar end (a chord entered over the grayed rest of its bar fills the bar).
    if (fModifyOnly) {
      aNote->SetNoteValue(replaced->NoteValue());
      aNote->SetNoteType(replaced->NoteType());
      aNote->SetLastIn(replaced->LastIn());
    }
  }
  aInsertNoteArray.AddItem(index, aNote);
  const tInputCursor before = GetInputCursorDirect();
  const bool result = UpdateVoiceNoteArray(tInputCursor(), aInsertNoteArray, aRemoveNoteArray, true);
  // After an insertion before a note, if the update left the cursor alone, the cursor moves onto
  // the new note: before-2 becomes on-2.
  if (result && aInputCursor.IsBefore() && GetInputCursorDirect().IsEqual(before))
    SetInputCursor(index, false);
  return result;
}

// ---------------------------------------------------------------------------------------------
// Removal

bool tVoiceEdit::RemoveNoteAtCursor(const tInputCursor& aInputCursor, tNoteArray& aInsertNoteArray,
                                    tNoteArray& aRemoveNoteArray)
{
  aInsertNoteArray.Create();
  aRemoveNoteArray.Create();
  BeginUpdate();
  bool result = false;
  // As with insertion, a voice with rhythm in the old input mode removes nothing and returns
  // false.
  if (!HasRhythm())
    result = RemoveAtCursor_NoTime(aInputCursor, aInsertNoteArray, aRemoveNoteArray);
  else if (NewNotationInputMode())
    result = RemoveAtCursor(aInputCursor, aInsertNoteArray, aRemoveNoteArray);
  EndUpdate();
  return result;
}

bool tVoiceEdit::RemoveAtCursor(const tInputCursor& aInputCursor, tNoteArray& aInsertNoteArray,
                                tNoteArray& aRemoveNoteArray)
{
  aInsertNoteArray.Create();
  aRemoveNoteArray.Create();
  const int index = aInputCursor.Index;
  // Timed removal needs the cursor on a note, not before it.
  if (index < 0 || index >= Count() || aInputCursor.IsBefore()) {
    kvWarnInternal(
        OSFormat("tVoiceEdit.RemoveAtCursor: aInputCursor:%s not valid Count:%d", {aInputCursor.PrintStr(), Count()}));
    return false;
  }
  tNote* note = Items(index);
  int firstTaken = index;
  // A sounding note becomes a rest of the same length, so the bar keeps its length.
  if (!note->IsRest()) {
    aRemoveNoteArray.AddItem(index, note);
    aInsertNoteArray.AddItem(index, CreateRestCopy(*note).release());
  } else {
    // The rest-reduction scan. Only adjacent rests are taken together: once something has been
    // taken, the scan ends at the first note it would pass over, so that a note between two
    // runs of rests (the note just entered, for example) keeps its place in the bar.
    int scan = index;
    // A rest inside a group (not its first note) starts the scan at the group's first note when
    // the whole group is rests, so the group can be taken as one piece.
    if (note->GetIsTuplet() && note->PosInTuplet() > 1) {
      const int groupStart = GetTupletStartIndex(index);
      if (groupStart >= 0 && IsTupletEmpty(groupStart, tNotesFilterOut::nfoRest, -1))
        scan = groupStart;
    }
    const int32_t bar = Items(scan)->BarNum();
    // The scan moves only forward from the cursor, within the cursor's bar, and never starts a run
    // at the last note of the voice.
    while (scan < Count() - 1 && Items(scan)->BarNum() == bar) {
      tNote* item = Items(scan);
      // A group made only of rests is taken whole.
      if (item->GetIsTupletFirstNote() && item->IsRest() && IsTupletEmpty(scan, tNotesFilterOut::nfoRest, -1)) {
        int first = scan;
        int last = scan;
        GetTupletGroup(scan, first, last);
        for (int k = first; k <= last; ++k)
          aRemoveNoteArray.AddItem(k, Items(k));
        scan = last + 1;
        continue;
      }
      // Two or more plain rests in a row in the bar are taken together.
      if (item->IsARestNonTuplet() && Items(scan + 1)->IsARestNonTuplet() && Items(scan + 1)->BarNum() == bar) {
        int last = scan + 1;
        while (last + 1 < Count() && Items(last + 1)->IsARestNonTuplet() && Items(last + 1)->BarNum() == bar)
          ++last;
        for (int k = scan; k <= last; ++k)
          aRemoveNoteArray.AddItem(k, Items(k));
        scan = last + 1;
        continue;
      }
      if (!aRemoveNoteArray.IsEmpty())
        break;
      // Before anything is taken, the scan may pass notes to reach later rests in the bar.
      ++scan;
    }
    if (aRemoveNoteArray.IsEmpty())
      return false;
    firstTaken = aRemoveNoteArray.GetItem(0).NoteIndex;
    // The taken time is written again as the fewest rests the time signature gives: two quarter
    // rests starting on a beat may become one half rest.
    if (aRemoveNoteArray.Count() == 1)
      aInsertNoteArray.AddItem(firstTaken, CreateRestCopy(*aRemoveNoteArray.GetNote(0)).release());
    else
      aInsertNoteArray =
          CreateInsertNoteArrayRests(firstTaken, GetNoteAbsolutePosition(firstTaken), aRemoveNoteArray.NoteLength());
  }
  // The cursor is moved onto the first taken place only when the removal acts at the voice's own
  // cursor.
  const tInputCursor cursor = GetInputCursorDirect().IsEqual(aInputCursor)
                                  ? MakeCursor(firstTaken, false, GetInputCursorIsBeforeAllowed())
                                  : tInputCursor();
  UpdateVoiceNoteArray(cursor, aInsertNoteArray, aRemoveNoteArray, false);
  return true;
}

bool tVoiceEdit::RemoveAtCursor_NoTime(const tInputCursor& aInputCursor, tNoteArray& aInsertNoteArray,
                                       tNoteArray& aRemoveNoteArray)
{
  aInsertNoteArray.Create();
  aRemoveNoteArray.Create();
  const int index = aInputCursor.Index;
  if (index < 0 || index >= Count() || aInputCursor.IsBefore()) {
    kvWarnInternal(OSFormat("tVoiceEdit.RemoveAtCursor_NoTime: aInputCursor:%s not valid Count:%d",
                            {aInputCursor.PrintStr(), Count()}));
    return false;
  }
  if (HasRhythm()) {
    kvWarnInternal(OSFormat("tVoiceEdit.RemoveAtCursor_NoTime: TimeSignature.Index:%s <> NoTime",
                            {TimeSignatureIndexName(TimeSignature()->Index())}));
    return false;
  }
  // Without rhythm the note simply leaves the voice and nothing replaces it.
  aRemoveNoteArray.AddItem(index, Items(index));
  const bool allowed = GetInputCursorIsBeforeAllowed();
  const tInputCursor cursor =
      GetInputCursorDirect().IsEqual(aInputCursor) ? MakeCursor(index, allowed, allowed) : tInputCursor();
  UpdateVoiceNoteArray(cursor, aInsertNoteArray, aRemoveNoteArray, false);
  return true;
}

bool tVoiceEdit::RemoveAllNotes(tNoteArray& aInsertNoteArray, tNoteArray& aRemoveNoteArray)
{
  aInsertNoteArray.Create();
  aRemoveNoteArray.Create();
  // The preselected notes at the start are kept: with 2 of them among 6 notes, notes 2 to 5 are
  // removed.
  const int first = std::min(GetNumberOfPreselectedNotes(), Count());
  for (int k = first; k < Count(); ++k)
    aRemoveNoteArray.AddItem(k, Items(k));
  if (HasRhythm() && !aRemoveNoteArray.IsEmpty())
    aInsertNoteArray = CreateInsertNoteArrayRests(first, GetNoteAbsolutePosition(first), aRemoveNoteArray.NoteLength());
  const bool allowed = GetInputCursorIsBeforeAllowed();
  UpdateVoiceNoteArray(MakeCursor(first, allowed, allowed), aInsertNoteArray, aRemoveNoteArray, false);
  return true;
}

void tVoiceEdit::InsertNoteAtIndex(int aIndex, tNote* aNote)
{
  // The method takes ownership of aNote: on a bad index or a failed insertion it is freed on
  // return.
  std::unique_ptr<tNote> owned(aNote);
  if (aIndex < 0 || aIndex > Count()) {
    kvWarnInternal(OSFormat("tVoiceEdit.InsertNoteAtIndex: error Index:%d Count:%d", {aIndex, Count()}));
    return;
  }
  if (!NewNotationInputMode()) {
    InsertEditNote(aIndex, owned.release());
    return;
  }
  tNoteArray inserted;
  tNoteArray removed;
  const tInputCursor cursor = MakeCursor(aIndex, false, GetInputCursorIsBeforeAllowed());
  // In new input mode this goes through InsertNoteAtCursor with the cursor on the index, so with
  // rhythm it overwrites the note there.
  if (InsertNoteAtCursor(cursor, owned.get(), inserted, removed))
    owned.release();
  // The removed notes have left the voice and belong to this method, so they are freed here.
  removed.FreeItems();
}

void tVoiceEdit::RemoveNoteAtIndex(int aIndex, bool aForceReduceRests)
{
  if (aIndex < 0 || aIndex >= Count()) {
    kvWarnInternal(OSFormat("tVoiceEdit.RemoveNoteAtIndex: error Index:%d Count:%d", {aIndex, Count()}));
    return;
  }
  if (!NewNotationInputMode()) {
    DeleteEditNote(aIndex);
    return;
  }
  // Forcing rest reduction runs a second pass at the same index: the first turns a note into a
  // rest, the second merges that rest with neighbouring rests.
  const int passes = aForceReduceRests ? 2 : 1;
  for (int pass = 0; pass < passes && aIndex < Count(); ++pass) {
    tNoteArray inserted;
    tNoteArray removed;
    RemoveAtCursor(MakeCursor(aIndex, false, GetInputCursorIsBeforeAllowed()), inserted, removed);
    removed.FreeItems();
  }
}

bool tVoiceEdit::IsTieNoteAtCursorAllowed(const tInputCursor& aInputCursor) const
{
  const int index = aInputCursor.Index;
  // A tie needs a note after the cursor; a cursor on the last note, or a voice with fewer than 2
  // notes, cannot tie.
  if (Count() < 2 || index < 0 || index > Count() - 2)
    return false;
  const tNote* a = Items(index);
  const tNote* b = Items(index + 1);
  // Both notes must sound and share the same tone.
  return !a->IsRest() && !b->IsRest() && a->GetTone() == b->GetTone();
}

// ---------------------------------------------------------------------------------------------
// Applying a pair of arrays

bool tVoiceEdit::UpdateVoiceNoteArray(const tInputCursor& aInputCursor, tNoteArray& aInsertNoteArray,
                                      tNoteArray& aRemoveNoteArray, bool aForceUpdate)
{
  // When nothing changes, the insert notes, which never reached the voice, are freed and both
  // arrays emptied, and false is returned.
  if (!aForceUpdate && aRemoveNoteArray.IsEqual(aInsertNoteArray, true)) {
    aInsertNoteArray.FreeItems();
    aInsertNoteArray.Create();
    aRemoveNoteArray.Create();
    return false;
  }
  BeginUpdate();
  // Removal runs from last to first, so the indices of earlier entries stay valid; entries whose
  // note is no longer in the voice are skipped.
  for (int k = aRemoveNoteArray.Count() - 1; k >= 0; --k) {
    const tNoteArrayItem item = aRemoveNoteArray.GetItem(k);
    if (item.NoteIndex < 0 || item.NoteIndex >= Count() || IndexOf(item.Note) < 0) {
      kvWarnInternal(OSFormat("tVoiceEdit.ExtractNoteArray: error Index:%d Count:%d", {item.NoteIndex, Count()}));
      continue;
    }
    // The note leaves the voice without being freed; the owner of aRemoveNoteArray must free it.
    ExtractNote(item.Note);
  }
  // Insertion runs in array order, each index counted in the voice as it stands after the removals
  // and the earlier insertions.
  for (int k = 0; k < aInsertNoteArray.Count(); ++k) {
    const tNoteArrayItem item = aInsertNoteArray.GetItem(k);
    if (item.NoteIndex < 0 || item.NoteIndex > Count() || item.Note == nullptr ||
        InsertNote(item.NoteIndex, item.Note) < 0) {
      kvWarnInternal(OSFormat("tVoiceEdit.InsertNoteArray: error Index:%d Count:%d", {item.NoteIndex, Count()}));
      // The note never reached the voice: it is freed and leaves the array.
      delete item.Note;
      aInsertNoteArray.RemoveItem(k);
      --k;
    }
  }
  if (HasRhythm())
    CarryTiesOver(aInsertNoteArray, aRemoveNoteArray);
  // The cursor is set last, once the notes are in place, so it is checked against the final count.
  if (aInputCursor.Index != -1)
    SetInputCursor(aInputCursor);
  EndUpdate();
  return true;
}

void tVoiceEdit::CarryTiesOver(const tNoteArray& aInsertNoteArray, const tNoteArray& aRemoveNoteArray)
{
  if (!NewNotationInputMode() || aInsertNoteArray.IsEmpty() || aRemoveNoteArray.IsEmpty())
    return;
  // Only the first inserted note can inherit ties.
  tNote* inserted = aInsertNoteArray.GetNote(0);
  if (aRemoveNoteArray.Count() == 1) {
    tNote* removed = aRemoveNoteArray.GetNote(0);
    // A one-for-one swap with a sounding note of the same value and type keeps the old ties to
    // notes still in the voice: changing a tied note's pitch leaves the tie in place.
    if (!inserted->IsRest() && inserted->NoteValue() == removed->NoteValue() &&
        inserted->NoteType() == removed->NoteType()) {
      tNote* previous = removed->NoteLinkList().TiedPrevNote();
      tNote* next = removed->NoteLinkList().TiedNextNote();
      if (previous != nullptr && tNote::IsSaneNote(previous) && IndexOf(previous) >= 0)
        inserted->NoteLinkList().SetTiedNotePrev(previous, true, false);
      if (next != nullptr && tNote::IsSaneNote(next) && IndexOf(next) >= 0)
        inserted->NoteLinkList().SetTiedNoteNext(next, true, false);
      return;
    }
  }
  // Otherwise each tie from a note outside the removed set to a removed note is cut on the outside
  // note, but only where that note's link points back at the removed one; ties between removed
  // notes are left as they are.
  for (int k = 0; k < aRemoveNoteArray.Count(); ++k) {
    tNote* removed = aRemoveNoteArray.GetNote(k);
    tNote* previous = removed->NoteLinkList().TiedPrevNote();
    if (previous != nullptr && tNote::IsSaneNote(previous) && !aRemoveNoteArray.HasItem(previous) &&
        previous->NoteLinkList().TiedNextNote() == removed)
      previous->NoteLinkList().ClearLinkNext(tNoteLinkType::tstTie, false);
    tNote* next = removed->NoteLinkList().TiedNextNote();
    if (next != nullptr && tNote::IsSaneNote(next) && !aRemoveNoteArray.HasItem(next) &&
        next->NoteLinkList().TiedPrevNote() == removed)
      next->NoteLinkList().ClearLinkPrev(tNoteLinkType::tstTie, false);
  }
}

// ---------------------------------------------------------------------------------------------
// Note arrays

std::unique_ptr<tNote> tVoiceEdit::CreateRestCopy(const tNote& aNote) const
{
  // The rest keeps the note's value, type and position, but it has no links and no accent.
  std::unique_ptr<tNote> copy = tNote::CreateFrom(aNote);
  copy->NoteLinkList().Clear();
  copy->SetRest(true);
  // The rest is grayed only in the old input mode and only when the original carried the removed
  // option.
  copy->SetOption(tNoteOption::opGrayed, aNote.GetOption(tNoteOption::opRemoved) && !NewNotationInputMode());
  if (copy->QuestionRelation() == tQuestionRelation::qrPreselected)
    copy->SetQuestionRelation(tQuestionRelation::qrSelected);
  copy->SetAccentuation(0);
  return copy;
}

void tVoiceEdit::GetTupletGroup(int aIndex, int& aFirst, int& aLast) const
{
  // A note that is not a tuplet, or whose group start cannot be found, is a group of itself.
  aFirst = aIndex;
  aLast = aIndex;
  const tNote* note = Items(aIndex);
  if (note == nullptr || !note->GetIsTuplet())
    return;
  const int start = GetTupletStartIndex(aIndex);
  if (start < 0)
    return;
  const int length = note->GetTupletLength();
  aFirst = start;
  aLast = start;
  // The group runs on while notes share its length and stand past position 1, and never beyond
  // start + length: for a triplet at 4, 5, 6, index 5 gives 4 to 6.
  while (aLast + 1 < Count() && aLast + 1 < start + length && Items(aLast + 1)->GetTupletLength() == length &&
         Items(aLast + 1)->PosInTuplet() > 1)
    ++aLast;
}

tNoteArray tVoiceEdit::CreateExtractNoteArray(int aIndex, bool aCreateSingleTupletNote, bool aCreateTupletNote) const
{
  tNoteArray result;
  if (aIndex < 0 || aIndex >= Count()) {
    kvWarnInternal(OSFormat("tVoiceEdit.CreateExtractNoteArray: error Index:%d Count:%d", {aIndex, Count()}));
    return result;
  }
  tNote* note = Items(aIndex);
  // The whole group is taken when aCreateTupletNote is set, or when aCreateSingleTupletNote is set
  // and the note is the only non-rest of its group.
  const bool group =
      note->GetIsTuplet() && ((aCreateSingleTupletNote && IsSingleTupletNote(aIndex)) || aCreateTupletNote);
  if (!group) {
    result.AddItem(aIndex, note);
    return result;
  }
  int first = aIndex;
  int last = aIndex;
  GetTupletGroup(aIndex, first, last);
  for (int k = first; k <= last; ++k)
    result.AddItem(k, Items(k));
  return result;
}

tNoteArray tVoiceEdit::CreateExtractNotes(int aStartIndex) const
{
  tNoteArray result;
  // A negative start is treated as 0.
  for (int k = std::max(aStartIndex, 0); k < Count(); ++k)
    result.AddItem(k, Items(k));
  return result;
}

tNoteArray tVoiceEdit::CreateInsertNoteArray(int aIndex, tNote* aNote, bool aCreateSingleTupletNote) const
{
  tNoteArray result;
  result.AddItem(aIndex, aNote);
  if (!aCreateSingleTupletNote || aNote == nullptr)
    return result;
  // The note at position 1 is followed by length - 1 rest copies without labels: a triplet gives
  // the note plus rests at positions 2 and 3 on the next two indices.
  const int length = aNote->GetTupletLength();
  for (int k = 1; k < length; ++k) {
    std::unique_ptr<tNote> rest = CreateRestCopy(*aNote);
    rest->RemoveNoteLabel();
    rest->SetPosInTuplet(k + 1);
    result.AddItem(aIndex + k, rest.release());
  }
  return result;
}

tNoteArray tVoiceEdit::CreateInsertNoteArrayRests(int aIndex, int32_t aStartPosition, int32_t aLength) const
{
  tNoteArray result;
  // No time signature or no length gives an empty array.
  if (TimeSignature() == nullptr || aLength <= 0)
    return result;
  const tNotePosition position = TimeSignature()->GetNotePosition(aStartPosition);
  // The split into rest values follows the time signature over the span measured from the start of
  // the bar.
  const tNoteInsertList inserts(TimeSignature(), position.PositionInBar, position.PositionInBar + aLength);
  if (inserts.Count() == 0) {
    kvWarnInternal(QStringLiteral("tVoiceStaff.CreateInsertNoteArrayRests: error empty NoteInsertList"));
    return result;
  }
  int32_t at = aStartPosition;
  for (int k = 0; k < inserts.Count(); ++k) {
    std::unique_ptr<tNote> rest = CreateRest(inserts[k].NoteValue, inserts[k].NoteType, tNoteOptions{});
    // Each rest gets its absolute position in turn, so the rests lie end to end from
    // aStartPosition.
    const_cast<tVoiceEdit*>(this)->SetNoteAbsolutePosition(rest.get(), at);
    at += rest->Length();
    result.AddItem(aIndex + k, rest.release());
  }
  // A split that does not add up to aLength is reported, but the rests made are still returned.
  if (at - aStartPosition != aLength)
    kvWarnInternal(OSFormat("tVoiceStaff.CreateInsertNoteArrayRests: error aTicksLeftInBar:%d <> Created:%d",
                            {aLength, at - aStartPosition}));
  return result;
}

// ---------------------------------------------------------------------------------------------
// Tuplet groups

int tVoiceEdit::GetTupletStartIndex(int aIndex) const
{
  const tNote* note = Items(aIndex);
  if (note == nullptr || !note->GetIsTuplet()) {
    kvWarnInternal(
        OSFormat("tVoiceEdit.GetTupletStartIndex: Error expected start index not tuplet note Index:%d ", {aIndex}));
    return -1;
  }
  // The start is found from the position in the group: position 3 at index 8 gives 6, which must
  // be position 1 of a group of the same length.
  const int start = aIndex - note->PosInTuplet() + 1;
  const tNote* first = Items(start);
  if (start >= 0 && start <= aIndex && first != nullptr && first->PosInTuplet() == 1 &&
      first->GetTupletLength() == note->GetTupletLength())
    return start;
  kvWarnInternal(
      OSFormat("tVoiceEdit.GetTupletStartIndex: Error expected start index not tuplet note Index:%d ", {aIndex}));
  return -1;
}

bool tVoiceEdit::IsTupletEmpty(int aIndex, tNotesFilterOut aFilter, int aLeaveOutIndex) const
{
  // A group whose start cannot be found never counts as empty.
  const int start = GetTupletStartIndex(aIndex);
  if (start < 0)
    return false;
  const int length = Items(start)->GetTupletLength();
  for (int k = start; k < Count(); ++k) {
    const tNote* note = Items(k);
    // The walk stops at the next group's first note or at a note of another group length.
    if (k > start && (note->PosInTuplet() <= 1 || note->GetTupletLength() != length))
      break;
    // Index -1 for aLeaveOutIndex leaves no note out.
    if (k != aLeaveOutIndex && !NoteFilteredOut(*note, aFilter))
      return false;
  }
  return true;
}

bool tVoiceEdit::IsSingleTupletNote(int aIndex) const
{
  const tNote* note = Items(aIndex);
  if (note == nullptr || !note->GetIsTuplet())
    return false;
  // Which notes count as filling a group depends on the input mode: any rest in the new mode, only
  // grayed rests in the old.
  const tNotesFilterOut filter = NewNotationInputMode() ? tNotesFilterOut::nfoRest : tNotesFilterOut::nfoGrayedRest;
  return IsTupletEmpty(aIndex, filter, aIndex);
}

bool tVoiceEdit::IsSingleTupletNote(const tNote* aNote) const
{
  if (aNote == nullptr)
    return false;
  const int index = IndexOf(aNote);
  // A tuplet note not yet in the voice counts as single, so inserting it creates a whole new
  // group.
  if (index < 0)
    return aNote->GetIsTuplet();
  return IsSingleTupletNote(index);
}

// ---------------------------------------------------------------------------------------------
// Old timed input

void tVoiceEdit::AddEditNote(tNote* aNote)
{
  // Appending is insertion at Count.
  InsertEditNote(Count(), aNote);
}

void tVoiceEdit::InsertEditNote(int aIndex, tNote* aNote)
{
  if (aNote == nullptr)
    return;
  // The method takes ownership: the note is freed on a bad index or when InsertMonophonicNote
  // fails.
  std::unique_ptr<tNote> owned(aNote);
  if (aIndex < 0 || aIndex > Count()) {
    kvWarnInternal(OSFormat("tVoiceEdit.InsertEditNote: error Index:%d Count:%d", {aIndex, Count()}));
    return;
  }
  if (!IsSingleTupletNote(aNote)) {
    if (InsertMonophonicNote(aIndex, aNote, true) >= 0)
      owned.release();
    return;
  }
  BeginUpdate();
  // A tuplet note being inserted starts its group at position 1, and rest copies fill the rest of
  // the group.
  aNote->SetPosInTuplet(1);
  tNoteArray group = CreateInsertNoteArray(aIndex, owned.release(), true);
  for (int k = 0; k < group.Count(); ++k) {
    const tNoteArrayItem item = group.GetItem(k);
    // The group's notes go in one at a time; a piece that cannot be inserted is freed.
    if (InsertMonophonicNote(item.NoteIndex, item.Note, true) < 0)
      delete item.Note;
  }
  EndUpdate();
}

void tVoiceEdit::DeleteEditNote(int aIndex)
{
  if (aIndex < 0 || aIndex >= Count()) {
    kvWarnInternal(OSFormat("tVoiceEdit.DeleteEditNote: error Index:%d Count:%d", {aIndex, Count()}));
    return;
  }
  // A note that is the only non-rest of its group takes the whole group with it.
  if (!IsSingleTupletNote(aIndex)) {
    DeleteMonophonicNote(aIndex, false);
    return;
  }
  int first = aIndex;
  int last = aIndex;
  GetTupletGroup(aIndex, first, last);
  BeginUpdate();
  // Deleting from last to first keeps the lower indices of the group valid.
  for (int k = last; k >= first; --k)
    DeleteMonophonicNote(k, false);
  EndUpdate();
}

tNote* tVoiceEdit::ExtractEditNote(tNote* aNote)
{
  const int index = IndexOf(aNote);
  if (index < 0)
    return nullptr;
  if (!IsSingleTupletNote(index))
    return ExtractMonophonicNote(aNote, false);
  int first = index;
  int last = index;
  GetTupletGroup(index, first, last);
  BeginUpdate();
  // The rest of the group is deleted first, and the note itself is taken out by pointer, so the
  // shift of its index on the way does not matter; the caller gets the note.
  for (int k = last; k >= first; --k)
    if (k != index)
      DeleteMonophonicNote(k, false);
  tNote* result = ExtractMonophonicNote(aNote, false);
  EndUpdate();
  return result;
}

// ---------------------------------------------------------------------------------------------
// Related voices, first tone and leading rests

tVoiceStaff* tVoiceEdit::GetRelatedQuestionVoice() const
{
  tVoiceStaff* related = GetRelatedVoice();
  // Roles other than an answer voice related to a question voice are reported, but the related
  // voice is still returned.
  if (related != nullptr && !(GetIsAnswerVoice() && related->GetIsQuestionVoice()))
    kvWarnInternal(OSFormat("tVoiceEdit.GetRelatedQuestionVoice: wrong VoiceRoles: %s - %s",
                            {VoiceRoleName(VoiceRole()), VoiceRoleName(related->VoiceRole())}));
  return related;
}

int tVoiceEdit::GetFirstTone(bool aFirstIsLast) const
{
  // An answer voice in the new input mode uses the first tone of its question; -1 from the
  // question falls back to this voice's own.
  if (GetIsAnswerVoice() && NewNotationInputMode()) {
    const tVoiceStaff* question = GetRelatedVoice();
    if (question != nullptr) {
      const int tone = question->GetFirstTone(aFirstIsLast);
      if (tone != -1)
        return tone;
    }
  }
  return tVoiceStaff::GetFirstTone(aFirstIsLast);
}

void tVoiceEdit::ClearFirstTone()
{
  fFirstTone.reset();
}

void tVoiceEdit::SetFirstTone(const tPlayType& aPlayType, const tVoiceStaff* aQuestionVoice)
{
  ClearFirstTone();
  if (aQuestionVoice == nullptr || aQuestionVoice->Count() == 0)
    return;
  const int count = aQuestionVoice->Count();
  int index = 0;
  // The first tone is the last question note for descending play, an index from the play type for
  // random play, and otherwise the first note after the question's leading rests.
  switch (aPlayType.PlayChoice()) {
    case tPlayMethodFileV6::pcDescending: index = count - 1; break;
    case tPlayMethodFileV6::pcRandom: index = aPlayType.GetOrderedFirstIndex(count); break;
    default: index = aQuestionVoice->GetNumberOfLeadingRests(-1, -1, false); break;
  }
  // The index is clamped: a question of only rests has as many leading rests as notes, so its last
  // note is used.
  const tNote* source = aQuestionVoice->Items(std::clamp(index, 0, count - 1));
  fFirstTone = tNote::CreateFrom(*source);
  fFirstTone->NoteLinkList().Clear();
  // The copy is a visible, unbeamed quarter without links, and bar number -1 places it outside
  // every bar.
  fFirstTone->SetNoteValue(tNoteValue::nvQuarter);
  fFirstTone->SetIsBeamed(false);
  fFirstTone->SetOption(tNoteOption::opVisible, true);
  fFirstTone->SetBarNum(-1);
  // The question's key is preferred; this voice's key is used when the question has none.
  const tKey* key = aQuestionVoice->Key() != nullptr ? aQuestionVoice->Key() : Key();
  // Accidentals are worked out only for a sounding tone above 0.
  if (key != nullptr && !fFirstTone->IsRest() && fFirstTone->GetTone() > 0) {
    const tCurrentAccidentals current(*key);
    fFirstTone->CalculateDrawnAccidental(current.GetCurrent(fFirstTone->GetNotationMidiTone()), false);
  }
}

void tVoiceEdit::SetFirstTone(const tPlayType& aPlayType)
{
  // A first tone can be set from a play type only in the new input mode.
  if (!NewNotationInputMode()) {
    kvWarnInternal(
        OSFormat("tVoiceEdit.SetFirstTone: not implemented NewNotationInputMode:%d", {int(NewNotationInputMode())}));
    return;
  }
  SetFirstTone(aPlayType, GetRelatedQuestionVoice());
}

void tVoiceEdit::UpdateLeadingRests()
{
  if (!NewNotationInputMode())
    return;
  const tVoiceStaff* question = GetRelatedQuestionVoice();
  if (question == nullptr)
    return;
  // Nothing happens without a related question voice or when that voice starts with no rests.
  const int leading = question->GetNumberOfLeadingRests(-1, -1, false);
  if (leading <= 0)
    return;
  int index = 0;
  BeginUpdate();
  // Each leading rest of the question is copied as a preselected note at the same index; with
  // rhythm InsertNoteAtIndex makes the copy replace what lies at that index.
  while (index < leading && index < question->Count() && question->Items(index)->IsRest()) {
    std::unique_ptr<tNote> copy = tNote::CreateFrom(*question->Items(index));
    copy->NoteLinkList().Clear();
    copy->SetQuestionRelation(tQuestionRelation::qrPreselected);
    InsertNoteAtIndex(index, copy.release());
    ++index;
  }
  // The cursor is placed on the first note after the copied rests.
  SetInputCursor(index, false);
  EndUpdate();
  // Fewer copies than the counted leading rests, for example when fewer rests stand at the start
  // than were counted, are reported.
  if (index != leading)
    kvWarnInternal(OSFormat("tVoiceEdit.UpdateLeadingRests: lIndex:%d <> NumLeadingRests:%d", {index, leading}));
}
