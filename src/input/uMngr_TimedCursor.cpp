#include "input/uMngr.h"

#include "foundation/uOSDialogs.h"
#include "input/uUndo.h"
#include "input/uVMNoteToolbar.h"
#include "input/uVMNoteToolbar_Keys.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "sound/uMidiPlayer.h"

namespace {
using enum tDragState;
using enum tInstrumentType;
}  // namespace

tMngrTimedCursor::tMngrTimedCursor(QObject* aOwner) : tMngrEditVoice(aOwner)
{
  fMidiMode = tMidiMode::mmMelody;
}

bool tMngrTimedCursor::ProcessKeyboardShortCut(uint16_t aKey, char16_t aKeyChar, Qt::KeyboardModifiers aShift)
{
  const bool inherited = tMngrEditVoice::ProcessKeyboardShortCut(aKey, aKeyChar, aShift);
  if (inherited || !aShift.testFlag(Qt::ControlModifier))
    return inherited;
  switch (ArrowKeyOf(aKey)) {
    case tArrowKey::akLeft: MoveInputCursor(nullptr, -1, true, false); return true;
    case tArrowKey::akRight: MoveInputCursor(nullptr, 1, true, false); return true;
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
  tVoiceStaff* voice = fVoices ? fVoices->SelectedVoice() : nullptr;
  if (!voice)
    return false;
  const bool moved = voice->ShiftSelectedItem(aDirectionOffset) != 0;
  if (!moved && !aForceUpdate)
    return false;
  tNote* selected = voice->GetSelectedItem();
  NotifyInstruments(tInstEvent::ieStaffCursorUpdate, selected);
  if (aPlayTone && IsReadOnly() && selected && fMidiPlayer)
    fMidiPlayer->PlaySingleTone(selected, tMainProfile::Create(voice->MidiProfile() == tVoiceMidiProfile::vmpClap
                                                                   ? tMainProfileID::ptClap
                                                                   : tMainProfileID::ptPrimary));
  return moved;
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
  int offset = 0;
  if (oldVoice->GetSelectedItemValid()) {
    const int32_t position = oldVoice->GetNoteAbsolutePosition(oldVoice->GetSelectedItemIndex());
    const int found = newVoice->GetNoteIndexAtAbsolutePosition(position, false);
    if (found >= 0)
      offset = found - newVoice->GetSelectedItemIndex();
  }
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
    if (cursor.IsBefore() || !note || note->GetOption(tNoteOption::opGrayed) || note->Permanent())
      return false;
    const int tone = note->GetTone() + aSemiTones;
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
  return aSender->InstrumentType() != instStaff || !fInputCursor2ndClickRequired;
}

void tMngrTimedCursor::DoInstrumentStaffCursorUpdate(tInstBase* aSender, const tInputCursorInfo& aInfo)
{
  tVoiceEdit* voice = GetCursorEditVoice(aInfo);
  const bool differed = voice && !voice->GetInputCursor().IsEqual(aInfo.InputCursor);
  tMngrEditVoice::DoInstrumentStaffCursorUpdate(aSender, aInfo);
  fInputCursor2ndClickRequired =
      differed && voice->GetInputCursorIsBeforeAllowed() && voice->GetInputCursor().IsBefore() && voice->Count() > 0;
}

void tMngrTimedCursor::DoInstrumentMouseDown(tInstBase* aSender, tNote* aNote, bool aIsTonePlay)
{
  fDragDoToggle = false;
  if (aNote) {
    if (!aIsTonePlay && IsDragAllowed(aSender) && (IsInsertToolbarNoteAllowed() || IsNoNoteSelected())) {
      tVoiceEdit* voice = GetEditVoice();
      const tNote* selected = voice && voice->GetSelectedItemValid() ? voice->GetSelectedItem() : nullptr;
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
  if (AnswerIsPercussive())
    return;
  tVoiceEdit* voice = GetEditVoice();
  if (!voice) {
    kvWarnInternal(QStringLiteral("tMngrTimedCursor.MoveInputCursorAfterNoteInsert: EditVoice not assigned"));
    return;
  }
  const int index = voice->GetSelectedItemIndex();
  const bool last = voice->Count() > 0 && index == voice->Count() - 1;
  if ((!aSender || aSender->InstrumentType() != instStaff) && !IsNoNoteSelected() && voice->Count() > 0 && !last) {
    const int cursor = voice->InputCursor().Index;
    if (cursor + 1 < voice->Count() && voice->Items(cursor + 1)->IsRest())
      MoveInputCursor(aSender, 1, false, false);
  } else if (voice->GetInputCursorIsBeforeAllowed() && voice->Count() > 0 && last) {
    MoveInputCursor(aSender, 1, false, false);
  }
}
