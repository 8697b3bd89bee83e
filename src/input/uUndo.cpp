/*
 * Undo support for voice edits. Each command records the voice list, voice index and note index,
 * plus what its Undo restores: a removed note, tone and accidental, string, tie state or input
 * cursor. tUndoStack keeps commands in a vector with the newest last; Undo runs the last one and
 * drops it. BeginSequence pushes a marker, and EndSequence folds everything after the newest
 * marker into one tUndoSequence (or keeps a lone command as it is), so nested sequences collapse
 * from the inside out. The depth limit trims the oldest entries, but only while no sequence is
 * open.
 */
#include "input/uUndo.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"

#include <stdexcept>

namespace {

// The note the command addresses; a missing one raises, which the command reports.
tNote* NoteAt(tVoiceStaff* aVoice, int aIndex)
{
  tNote* note = aVoice->Items(aIndex);
  if (note == nullptr)
    throw std::out_of_range(OSFormat("no note at index %d of %d", {aIndex, aVoice->Count()}).toStdString());
  return note;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Commands

tUndoCommand::tUndoCommand(tVoiceListEdit* aVoices, int aVoiceIndex, int aIndex)
    : fVoices(aVoices), fVoiceIndex(aVoiceIndex), fIndex(aIndex)
{}

// Returns nullptr with a warning rather than throwing. fIndex may equal Count (a slot just past
// the last note), so commands that need an existing note check again or go through NoteAt.
tVoiceStaff* tUndoCommand::GetVoice(const QString& aCaller) const
{
  if (fVoices == nullptr) {
    kvWarnInternal(OSFormat("tUndoStack.GetVoice: Caller:%s Voices is not assigned", {aCaller}));
    return nullptr;
  }
  if (fVoiceIndex < 0 || fVoiceIndex >= fVoices->Count()) {
    kvWarnInternal(OSFormat("tUndoStack.GetVoice: Caller:%s error fVoicesIndex:%d Count:%d",
                            {aCaller, fVoiceIndex, fVoices->Count()}));
    return nullptr;
  }
  tVoiceStaff* voice = fVoices->Items(fVoiceIndex);
  if (fIndex < 0 || fIndex > voice->Count()) {
    kvWarnInternal(OSFormat("tUndoStack.GetVoice: Caller:%s fVoicesIndex:%d Index:%d Count:%d",
                            {aCaller, fVoiceIndex, fIndex, voice->Count()}));
    return nullptr;
  }
  return voice;
}

// Each successful Undo ends here, so the changed voice becomes the selected one; aCaller only goes
// into warnings.
void tUndoCommand::SetSelectedVoice(const QString& aCaller) const
{
  if (fVoices == nullptr) {
    kvWarnInternal(OSFormat("tUndoStack.SetSelectedVoice: Caller:%s Voices is not assigned", {aCaller}));
    return;
  }
  if (fVoiceIndex < 0 || fVoiceIndex >= fVoices->Count()) {
    kvWarnInternal(OSFormat("tUndoStack.SetSelectedVoice: Caller:%s error fVoicesIndex:%d Count:%d",
                            {aCaller, fVoiceIndex, fVoices->Count()}));
    return;
  }
  fVoices->SetSelectedVoiceIndex(fVoiceIndex);
}

bool tUndoSequenceStart::Undo()
{
  // A marker is only undone when EndSequence was never called for it.
  kvWarnInternal(QStringLiteral("tUndoSequenceStart.Undo: forgot to call EndSequence?"));
  return false;
}

// A sequence addresses no voice (-1, -1); it owns the stack of commands it collected.
tUndoSequence::tUndoSequence(std::unique_ptr<tUndoStack> aUndoStack)
    : tUndoCommand(nullptr, -1, -1), fUndoStack(std::move(aUndoStack))
{}

bool tUndoSequence::Undo()
{
  bool result = false;
  while (!fUndoStack->IsEmpty())
    result = fUndoStack->Undo() || result;
  return result;
}

tUndoNoteInsert::tUndoNoteInsert(tVoiceListEdit* aVoices, int aVoiceIndex, int aIndex, tNote* aNote)
    : tUndoCommand(aVoices, aVoiceIndex, aIndex), fNote(aNote)
{}

bool tUndoNoteInsert::Undo()
{
  try {
    tVoiceStaff* voice = GetVoice(QStringLiteral("tUndoNoteInsert.Undo"));
    if (voice == nullptr)
      return false;
    // Undoing an insert needs an existing note at fIndex, which is stricter than GetVoice allows.
    if (fIndex < 0 || fIndex >= voice->Count()) {
      kvWarnInternal(OSFormat("tUndoNoteInsert.Undo: aIndex:%d Count:%d", {fIndex, voice->Count()}));
      return false;
    }
    voice->DeleteNote(fIndex);
    SetSelectedVoice(QString());
    return true;
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtExceptionInternal, QStringLiteral("tUndoNoteInsert.Undo"), e);
    return false;
  }
}

tUndoNoteRemove::tUndoNoteRemove(tVoiceListEdit* aVoices, int aVoiceIndex, int aIndex, std::unique_ptr<tNote> aNote)
    : tUndoCommand(aVoices, aVoiceIndex, aIndex), fNote(std::move(aNote))
{
  // A null note is kept as is, and the later Undo returns false.
  if (!fNote)
    return;
  if (fNote->IsTiedBackward()) {
    // A backward tie is kept as the previous note's index, aIndex - 1, so it can be re-linked
    // after reinsertion; a note at index 0 cannot have one and only warns.
    if (aIndex < 1)
      kvWarnInternal(OSFormat("tUndoNoteRemove.Create: cant tie note with index:%d", {aIndex}));
    else
      fNote->NoteLinkList().SetTiedNotePrevIndex(aIndex - 1);
  }
  // -1 means there is no forward tie to restore.
  fTiedNoteNext = fNote->IsTiedForward() ? aIndex + 1 : -1;
}

bool tUndoNoteRemove::Undo()
{
  try {
    tVoiceStaff* voice = GetVoice(QStringLiteral("tUndoNoteRemove.Undo"));
    if (voice == nullptr || !fNote)
      return false;
    // A preselected note at the target index is deleted first, so the restored note takes its
    // place instead of pushing it one step down.
    if (fIndex < voice->Count() && voice->Items(fIndex)->QuestionRelation() == tQuestionRelation::qrPreselected)
      voice->DeleteNote(fIndex);
    tNote* note = fNote.get();
    // The old tie partners are read before reinsertion so they can be compared with the notes
    // found next to it afterwards.
    tNote* tiedPrev = note->NoteLinkList().TiedPrevNote();
    tNote* tiedNext = note->NoteLinkList().TiedNextNote();
    // If the insert fails, fNote keeps ownership of the note.
    if (voice->InsertNote(fIndex, note) < 0)
      return false;
    fNote.release();  // the voice owns it now

    const int prevIndex = note->NoteLinkList().GetTiedNotePrevIndex();
    if (prevIndex >= 0) {
      // The backward tie is relinked only when the neighbour sits directly before the note and is
      // the same object as before; a different rest there is left untied without a warning.
      if (fIndex == prevIndex + 1) {
        tNote* prev = voice->Items(prevIndex);
        if (prev == tiedPrev)
          note->NoteLinkList().SetTiedNotePrev(prev, true, false);
        else if (!prev->IsRest())
          kvWarnInternal(OSFormat("tUndoNoteRemove.Undo: cant tie note with index:%d "
                                  "NoteLinks.GetTiedNotePrevIndex:%d - Different note - IsARest:%d",
                                  {fIndex, prevIndex, int(prev->IsRest())}));
      } else {
        kvWarnInternal(OSFormat("tUndoNoteRemove.Undo: cant tie note with index:%d "
                                "NoteLinks.GetTiedNotePrevIndex:%d Count:%d",
                                {fIndex, prevIndex, voice->Count()}));
      }
    }
    if (fTiedNoteNext >= 0) {
      // Example: restoring at 3 with fTiedNoteNext 4 in a voice of 4 notes fails the Count test,
      // but 4 equals Count, so the tie is dropped without a warning.
      if (fTiedNoteNext == fIndex + 1 && fTiedNoteNext < voice->Count()) {
        tNote* next = voice->Items(fTiedNoteNext);
        if (next == tiedNext)
          note->NoteLinkList().SetTiedNoteNext(next, true, false);
        else
          kvWarnInternal(OSFormat("tUndoNoteRemove.Undo: cant forward tie note with index:%d "
                                  "fTiedNoteNext:%d - Different note - IsARest:%d",
                                  {fIndex, fTiedNoteNext, int(next->IsRest())}));
      } else if (fTiedNoteNext != voice->Count()) {
        kvWarnInternal(OSFormat("tUndoNoteRemove.Undo: cant forward tie note with index:%d fTiedNoteNext:%d Count:%d",
                                {fIndex, fTiedNoteNext, voice->Count()}));
      }
    }
    SetSelectedVoice(QString());
    return true;
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtExceptionInternal, QStringLiteral("tUndoNoteRemove.Undo"), e);
    return false;
  }
}

tUndoPitchChange::tUndoPitchChange(tVoiceListEdit* aVoices, int aVoiceIndex, int aIndex, int aTone,
                                   const tAccidental& aAccidental)
    : tUndoCommand(aVoices, aVoiceIndex, aIndex), fTone(aTone), fAccidental(aAccidental)
{}

bool tUndoPitchChange::Undo()
{
  try {
    tVoiceStaff* voice = GetVoice(QStringLiteral("tUndoPitchChange.Undo"));
    if (voice == nullptr)
      return false;
    // NoteAt throws for a missing note; the catch below shows it and returns false.
    tNote* note = NoteAt(voice, fIndex);
    note->SetTone(fTone);
    note->AbsoluteAccidental().Assign(fAccidental);
    SetSelectedVoice(QString());
    return true;
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtExceptionInternal, QStringLiteral("tUndoPitchChange.Undo"), e);
    return false;
  }
}

tUndoOnStringChange::tUndoOnStringChange(tVoiceListEdit* aVoices, int aVoiceIndex, int aIndex, int aOnString)
    : tUndoCommand(aVoices, aVoiceIndex, aIndex), fOnString(aOnString)
{}

bool tUndoOnStringChange::Undo()
{
  try {
    tVoiceStaff* voice = GetVoice(QStringLiteral("tUndoOnStringChange.Undo"));
    if (voice == nullptr)
      return false;
    NoteAt(voice, fIndex)->SetOnString(fOnString);
    SetSelectedVoice(QString());
    return true;
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtExceptionInternal, QStringLiteral("tUndoOnStringChange.Undo"), e);
    return false;
  }
}

tUndoTieNotes::tUndoTieNotes(tVoiceListEdit* aVoices, int aVoiceIndex, int aIndex, bool aTied)
    : tUndoCommand(aVoices, aVoiceIndex, aIndex), fTied(aTied)
{}

bool tUndoTieNotes::Undo()
{
  try {
    tVoiceStaff* voice = GetVoice(QStringLiteral("tUndoTieNotes.Undo"));
    if (voice == nullptr)
      return false;
    tNote* note = NoteAt(voice, fIndex);
    // fTied restores the tie to the note just before fIndex; otherwise the note's ties are
    // cleared.
    if (fTied)
      note->NoteLinkList().SetTiedNotePrev(NoteAt(voice, fIndex - 1), true, false);
    else
      note->ClearTied(false);
    SetSelectedVoice(QString());
    return true;
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtExceptionInternal, QStringLiteral("tUndoTieNotes.Undo"), e);
    return false;
  }
}

tUndoInputCursor::tUndoInputCursor(tVoiceListEdit* aVoices, int aVoiceIndex, int aIndex,
                                   const tInputCursor& aInputCursor)
    : tUndoCommand(aVoices, aVoiceIndex, aIndex), fInputCursor(aInputCursor)
{}

bool tUndoInputCursor::Undo()
{
  try {
    tVoiceStaff* voice = GetVoice(QStringLiteral("tUndoInputCursor.Undo"));
    if (voice == nullptr)
      return false;
    tVoiceEdit* edit = voice->AsVoiceEdit();
    const bool newMode = voice->NewNotationInputMode();
    const bool visible = edit != nullptr && edit->GetInputCursorVisible();
    const bool sane = fInputCursor.IsSane(voice->Count());
    const bool beforeAllowed = edit != nullptr && edit->GetInputCursorIsBeforeAllowed();
    bool result = false;
    // The cursor is restored only for an edit voice in new notation input mode with a visible
    // cursor, a position that is sane for the current count, and (for a before-position) a voice
    // that allows it. Otherwise a warning is given and the result is false, though the voice is
    // still selected.
    if (edit != nullptr && newMode && visible && sane && (!fInputCursor.IsBefore() || beforeAllowed)) {
      edit->SetInputCursor(fInputCursor);
      result = true;
    } else {
      kvWarnInternal(OSFormat("tUndoInputCursor.Undo: EditVoice:%d NewNotationInputMode:%d InputCursorVisible:%d "
                              "InputCursor.IsSane:%d Index:%d IsBefore:%d Voice Allowed:%d Count:%d",
                              {int(edit != nullptr), int(newMode), int(visible), int(sane), fInputCursor.Index,
                               int(fInputCursor.IsBefore()), int(beforeAllowed), voice->Count()}));
    }
    SetSelectedVoice(QString());
    return result;
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtExceptionInternal, QStringLiteral("tUndoInputCursor.Undo"), e);
    return false;
  }
}

// ---------------------------------------------------------------------------------------------
// The stack

tUndoStack::tUndoStack(int aDepth) : fDepth(aDepth) {}

tUndoStack::~tUndoStack() = default;

void tUndoStack::Trim()
{
  // A negative depth means no limit. Nothing is trimmed while a sequence is open, so a marker and
  // the commands after it are never cut apart.
  if (fDepth < 0 || fSequenceCount > 0)
    return;
  const size_t depth = size_t(fDepth);
  // Example: depth 3 with 5 entries erases the 2 oldest.
  if (fUndoList.size() > depth)
    fUndoList.erase(fUndoList.begin(), fUndoList.begin() + std::ptrdiff_t(fUndoList.size() - depth));
}

void tUndoStack::Push(std::unique_ptr<tUndoCommand> aUndoCommand)
{
  if (!aUndoCommand)
    return;
  fUndoList.push_back(std::move(aUndoCommand));
  Trim();
}

void tUndoStack::BeginSequence()
{
  // Trim is not called here, and it also does nothing while fSequenceCount is above zero, so the
  // marker stays until EndSequence.
  fUndoList.push_back(std::make_unique<tUndoSequenceStart>());
  ++fSequenceCount;
}

void tUndoStack::EndSequence()
{
  // An EndSequence without a matching BeginSequence is ignored.
  if (fSequenceCount <= 0 || fUndoList.empty())
    return;
  --fSequenceCount;
  // The collecting stack has depth -1, so it never trims what it gathers.
  auto collected = std::make_unique<tUndoStack>(-1);
  while (!fUndoList.empty() && dynamic_cast<tUndoSequenceStart*>(fUndoList.back().get()) == nullptr) {
    // Each command is inserted at the front, which keeps the original order (oldest first), so the
    // sequence later undoes them newest first.
    collected->fUndoList.insert(collected->fUndoList.begin(), std::move(fUndoList.back()));
    fUndoList.pop_back();
  }
  if (!fUndoList.empty())
    fUndoList.pop_back();  // the marker
  // A lone command is pushed back as it is, and an empty sequence leaves nothing behind. Push
  // trims only once the outermost sequence has closed.
  if (collected->Size() == 1)
    Push(collected->Pop());
  else if (!collected->IsEmpty())
    Push(std::make_unique<tUndoSequence>(std::move(collected)));
}

bool tUndoStack::Undo()
{
  // Undo is refused while a sequence is still being built.
  if (fSequenceCount > 0) {
    kvWarnInternal(QStringLiteral("tUndoStack.Undo: called while constructing an undo sequence"));
    return false;
  }
  if (fUndoList.empty())
    return false;
  // The command is dropped even when its Undo fails.
  const bool result = fUndoList.back()->Undo();
  fUndoList.pop_back();
  return result;
}

std::unique_ptr<tUndoCommand> tUndoStack::Pop()
{
  // An empty stack yields nullptr.
  if (fUndoList.empty())
    return nullptr;
  std::unique_ptr<tUndoCommand> command = std::move(fUndoList.back());
  fUndoList.pop_back();
  return command;
}

void tUndoStack::Clear()
{
  fUndoList.clear();
}
