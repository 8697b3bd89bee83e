// The edit-voice manager's note toolbar binding, hover tone spelling and rhythm, read-only
// switch, exercise registration and keyboard shortcuts.
#include "input/uMngr.h"

#include "foundation/uOSDialogs.h"

#include "input/uVMNoteToolbar.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "score/uVoices_Derived.h"
#include "theory/uKey.h"
#include "theory/uNote_Diatonic.h"
#include "theory/uTimeSignature.h"

#include <cmath>

namespace {

using enum tDragState;

// True only for a non-null sender whose type is MIDI input or audio input; together with
// tInstLimited it sends a sender to the limited accidental spelling.
bool IsMidiOrAudioInput(const tInstBase* aSender)
{
  return aSender && (aSender->InstrumentType() == tInstrumentType::instMidiInput ||
                     aSender->InstrumentType() == tInstrumentType::instAudioInput);
}

// A negative tone or a rest counts as percussive, so SetLimitedAbsoluteAccidental clears the
// accidental of either instead of spelling a pitch.
bool IsPercussiveTone(const tNote& aNote)
{
  return aNote.GetTone() < 0 || aNote.IsRest();
}

// Moves an alteration (semitones, sharp positive) one step toward none.
int Weaken(int aAlteration)
{
  // Example: 2 gives 1, -2 gives -1, -1 gives 0 and 0 stays 0.
  return aAlteration > 0 ? aAlteration - 1 : aAlteration < 0 ? aAlteration + 1 : 0;
}

}  // namespace

// ---- toolbar binding ------------------------------------------------------------------------

void tMngrEditVoice::SetVMNoteToolbar(tVMNoteToolbar* aValue)
{
  // Each toolbar event is wired to a handler of this manager; the callbacks capture this, so they
  // stay valid only while this manager lives.
  kvAssert(aValue != nullptr, QStringLiteral("_WARNINTERNAL_tMngrEditVoice.SetVMNoteToolbar: not assigned"));
  fVMNoteToolbar = aValue;
  if (!aValue)
    return;
  aValue->OnNoteValueChanged = [this](tSender, tNoteValue aValue) { DragToneNoteValueChanged(aValue); };
  aValue->OnRestChanged = [this](tSender, bool aValue) { DragToneIsARestChanged(aValue); };
  aValue->OnNoteTypeChanged = [this](tSender, tNoteType aValue) { DragToneNoteTypeChanged(aValue); };
  aValue->OnTiedChanged = [this](tSender, bool aValue) { DragToneTiedChanged(aValue); };
  aValue->OnAccidentalChanged = [this](tSender, int aValue) { DragToneAccidentalChanged(aValue); };
  // Switching the eraser on reports an eraser event and switching it off a note event, so
  // instruments learn which tool is active.
  aValue->OnEraserChanged = [this](tSender, bool aValue) {
    NotifyToolbarChanged(aValue ? tToolbarEventType::tetEraser : tToolbarEventType::tetNote);
  };
  // The bool from the toolbar is ignored; both play-cursor buttons only broadcast their event.
  aValue->OnPlayCursorSet = [this](tSender, bool) { NotifyToolbarChanged(tToolbarEventType::tetPlayCursorSet); };
  aValue->OnPlayCursorRewind = [this](tSender, bool) { NotifyToolbarChanged(tToolbarEventType::tetPlayCursorRewind); };
  aValue->SetOnClearStaff([this](tSender) { DoClearStaff(); });
  aValue->SetOnUndoEvent([this](tSender) { DoUndo(); });
  // The exercises' managers share one toolbar, which reports a note value only when it changes:
  // the value chosen while another manager held it is this hover tone's from now on.
  if (tNote* hover = tMngrDragTone::GetHoverTone(); tNote::IsSaneNote(hover)) {
    hover->SetNoteValue(aValue->SelectedNoteValue());
    hover->SetNoteType(aValue->SelectedNoteType());
  }
}

void tMngrEditVoice::NotifyToolbarChanged(tToolbarEventType aEvent)
{
  // GetHoverTone may first copy the selected note's rhythm onto the hover tone; with no note value
  // selected, the value is then cleared to nvNotSet for the toolbar info.
  tNote* hover = GetHoverTone();
  if (hover && IsNoNoteSelected())
    hover->SetNoteValue(tNoteValue::nvNotSet);
  // The message data lives only until this method returns.
  std::unique_ptr<tInstMsgData> data = tInstMsgData::CreateToolbarInfo(aEvent, hover);
  NotifyInstruments(tInstEvent::ieNoteToolbarChanged, data.get());
}

void tMngrEditVoice::DragToneNoteValueChanged(tNoteValue aNoteValue)
{
  tNote* hover = HoverTone();
  if (!tNote::IsSaneNote(hover)) {
    kvWarnInternal(QStringLiteral("tMngrEditVoice.DragToneNoteValueChanged: Hovertone is insane"));
    return;
  }
  // The note type is taken from the toolbar as well, so a value change also brings the hover
  // tone's type in line with the toolbar's selection.
  hover->SetNoteValue(aNoteValue);
  if (fVMNoteToolbar && hover->NoteType() != fVMNoteToolbar->SelectedNoteType())
    hover->SetNoteType(fVMNoteToolbar->SelectedNoteType());
  NotifyToolbarChanged(tToolbarEventType::tetNote);
}

void tMngrEditVoice::DragToneIsARestChanged(bool aIsRest)
{
  tNote* hover = HoverTone();
  if (!tNote::IsSaneNote(hover)) {
    kvWarnInternal(QStringLiteral("tMngrEditVoice.DragToneIsARestChanged: Hovertone is insane"));
    return;
  }
  // An unchanged rest state returns without notifying, so repeated reports cause no extra
  // broadcasts.
  if (hover->IsRest() == aIsRest)
    return;
  hover->SetRest(aIsRest);
  NotifyToolbarChanged(tToolbarEventType::tetNote);
}

void tMngrEditVoice::DragToneNoteTypeChanged(tNoteType aNoteType)
{
  tNote* hover = HoverTone();
  if (!tNote::IsSaneNote(hover)) {
    kvWarnInternal(QStringLiteral("tMngrEditVoice.DragToneNoteTypeChanged: Hovertone is insane"));
    return;
  }
  // Unlike the other handlers, a type change sends no toolbar notification.
  hover->SetNoteType(aNoteType);
}

void tMngrEditVoice::DragToneTiedChanged(bool aTied)
{
  tNote* hover = HoverTone();
  if (!tNote::IsSaneNote(hover)) {
    kvWarnInternal(QStringLiteral("tMngrEditVoice.DragToneTiedChanged: Hovertone is insane"));
    return;
  }
  if (aTied) {
    tVoiceEdit* voice = GetEditVoice();
    // The hover tone is tied back to the note before it in the edit voice. Example: at index 3 it
    // ties to item 2; at index 0, when absent (-1) or with no voice, it is linked to itself.
    const int index = voice ? voice->IndexOf(hover) : -1;
    tNote* previous = index > 0 ? voice->Items(index - 1) : hover;
    hover->NoteLinkList().SetTiedNotePrev(previous, true, false);
  } else {
    hover->ClearTied(false);
  }
  // The link is set or cleared on every call, but instruments are notified only when fTiedMode
  // actually flips.
  const bool changed = fTiedMode != aTied;
  fTiedMode = aTied;
  if (changed)
    NotifyToolbarChanged(tToolbarEventType::tetNote);
}

// ---- cursor accidental ----------------------------------------------------------------------

void tMngrEditVoice::ShowCursorAccidental()
{
  // Makes the toolbar's checked accidental match the stored cursor code.
  if (fVMNoteToolbar)
    fVMNoteToolbar->SetCheckedAccidental(fCursorAccidental->Code());
}

void tMngrEditVoice::ResetCursorAccidental()
{
  // Code 0 means no cursor accidental; the toolbar button is unchecked to match.
  fCursorAccidental->SetCode(0);
  ShowCursorAccidental();
}

void tMngrEditVoice::SetCursorAccidental(const tAccidental& aAccidental)
{
  // A cursor-use accidental keeps its code; any other is passed through the cursor mapping and
  // back, so only codes the cursor can show are stored.
  fCursorAccidental->SetCode(
      aAccidental.Use() == tAccidentalUse::auCursor
          ? aAccidental.Code()
          : static_cast<int8_t>(CursorToAccidentalCode(AccidentalCodeToCursor(aAccidental.Code()))));
  // The hover tone is re-spelled with the new cursor accidental; the null sender makes it start
  // again from the notation tone.
  SetHoverToneAccidental(nullptr);
  ShowCursorAccidental();
}

void tMngrEditVoice::DragToneAccidentalChanged(int aValue)
{
  const tAccidental accidental(tAccidentalUse::auCursor, aValue);
  // While a tone is held, it is left and stopped, re-spelled, then entered and restarted with the
  // same mouse-down instrument, so listeners and sound follow the new accidental. A rest, the
  // eraser or no locker end the call with nothing changed, not even the cursor accidental.
  if (fDragState == dsDragOn || fDragState == dsDragPlay) {
    tNote* hover = HoverTone();
    if (!hover || hover->IsRest() || IsEraserSelected() || !fMouseDownLocker)
      return;
    tInstBase* locker = fMouseDownLocker;
    NotifyInstruments(tInstEvent::ieToneLeave, hover);
    PlayHovertone(false, locker, hover);
    SetCursorAccidental(accidental);
    NotifyInstruments(tInstEvent::ieToneEnter, hover);
    PlayHovertone(true, locker, hover);
    return;
  }
  SetCursorAccidental(accidental);
}

void tMngrEditVoice::DoInstrumentAccidentalChange(tInstBase* aSender, tAccidental* aAccidental)
{
  if (!fMouseDownLocker) {
    kvWarnInternal(QStringLiteral("tMngrEditVoice.DoInstrumentAccidentalChange: MouseDownLocker not assigned"));
    return;
  }
  // A sender other than the locker only warns; the change is still applied.
  if (fMouseDownLocker != aSender)
    kvWarnInternal(QStringLiteral("tMngrEditVoice.DoInstrumentAccidentalChange: MouseDownLocker<>aSender"));
  if (aAccidental)
    DragToneAccidentalChanged(aAccidental->Value());
}

// ---- hover tone -----------------------------------------------------------------------------

tNote* tMngrEditVoice::GetHoverTone() const
{
  // Besides returning the shared hover tone, this has a side effect: with no note value selected,
  // the selected voice's selected non-rest note lends its value and type to the hover tone.
  tNote* hover = tMngrDragTone::GetHoverTone();
  if (hover && IsNoNoteSelected() && fVoices) {
    if (tVoiceStaff* voice = fVoices->SelectedVoice()) {
      const tNote* selected = voice->GetSelectedItem();
      if (selected && !selected->IsRest() && selected != hover)
        hover->SetRhythmProperties(selected->NoteValue(), selected->NoteType(), false);
    }
  }
  return hover;
}

void tMngrEditVoice::SetLimitedAbsoluteAccidental(tNote* aNote)
{
  if (!fVoices) {
    kvWarnInternal(QStringLiteral("tMngrEditVoice.SetLimitedAbsoluteAccidental: Voices not assigned"));
    return;
  }
  // Percussive notes or a percussive answer get code 0 and no scale degree.
  if (!aNote || IsPercussiveTone(*aNote) || AnswerIsPercussive()) {
    if (aNote)
      aNote->AbsoluteAccidental().SetCode(0);
    return;
  }
  const tKey& key = fVoices->Key();
  const int tone = aNote->GetTone();
  const int cursor = AccidentalCodeToCursor(fCursorAccidental->Code());
  // With no cursor accidental or the no-sign cursor, the key's preferred spelling of the tone is
  // used.
  if (cursor == 0 || cursor == tAccidental::cNoSign) {
    aNote->AbsoluteAccidental().SetCode(static_cast<int8_t>(key.GetPreferredAccidental(tone)));
  } else {
    // Otherwise the cursor's alteration is tried; if the tone minus it is not diatonic, it is
    // weakened one step. Example: alteration 2 whose tone minus 2 is not diatonic becomes 1. The
    // tone itself is kept, and the code stored is the negated alteration.
    int alteration = CursorToAlteration(cursor);
    if (!tDiatonic::IsDiatonicMidiTone(tone - alteration))
      alteration = Weaken(alteration);
    aNote->AbsoluteAccidental().SetCode(static_cast<int8_t>(-alteration));
  }
  // The scale degree is recomputed so it follows the new accidental.
  key.CalculateScaleDegree(aNote);
}

void tMngrEditVoice::SetHoverToneAccidental(tInstBase* aSender)
{
  if (!fVoices) {
    kvWarnInternal(QStringLiteral("tMngrEditVoice.SetHoverToneAccidental: Voices not assigned"));
    return;
  }
  tNote* hover = HoverTone();
  if (!tNote::IsSaneNote(hover)) {
    kvWarnInternal(QStringLiteral("tMngrEditVoice.SetHoverToneAccidental: Hovertone is insane"));
    return;
  }
  if (hover->GetTone() < 0 || hover->IsRest() || AnswerIsPercussive())
    return;
  // With no sender the tone falls back to its notation tone, so the accidental is applied to the
  // written position and not to an earlier altered tone.
  if (!aSender)
    hover->SetTone(hover->NotationMidiTone());
  // Limited instruments and MIDI or audio inputs go to SetLimitedAbsoluteAccidental, which keeps
  // the tone and only picks a code.
  const bool limited = aSender && (dynamic_cast<tInstLimited*>(aSender) != nullptr || IsMidiOrAudioInput(aSender));
  if (limited) {
    SetLimitedAbsoluteAccidental(hover);
    return;
  }
  // A staff position: the chosen accidental, else the key's.
  const tKey& key = fVoices->Key();
  const int code = fCursorAccidental->Code() != 0
                       ? CursorToAccidentalCode(AccidentalCodeToCursor(fCursorAccidental->Code()))
                       : key.FixedAccidentalAtTone(hover->GetTone());
  tAccidental accidental = tAccidental::CreateRaw(tAccidentalUse::auAbsolute, static_cast<int8_t>(code));
  // An accidental alters a written tone by subtracting its code; the no-sign code leaves the tone
  // as it is.
  const auto alter = [](int aTone, const tAccidental& aAccidental) {
    const int c = aAccidental.Code();
    return c == tAccidental::cNoSign ? aTone : aTone - c;
  };
  const int written = hover->GetTone();
  hover->SetTone(alter(written, accidental));
  hover->SetAbsoluteAccidental(accidental);
  // If the resulting notation tone is not diatonic, the tone is reset to it and the accidental
  // diminished and applied again.
  if (!tDiatonic::IsDiatonicMidiTone(hover->NotationMidiTone())) {
    hover->SetTone(hover->NotationMidiTone());
    accidental.Diminish();
    hover->SetTone(alter(hover->GetTone(), accidental));
    hover->SetAbsoluteAccidental(accidental);
  }
  key.CalculateScaleDegree(hover);
}

// ---- toolbar reset --------------------------------------------------------------------------

void tMngrEditVoice::ResetNotetoolbarSettings(const tNote* aNote, tNoteValue aNoteValue)
{
  using enum tNoteValue;
  tVoiceEdit* voice = GetEditVoice();
  // Whole is the default and also where the bar-fit search starts.
  tNoteValue value = nvWhole;
  if (aNote) {
    if (aNoteValue != nvNotSet)
      kvWarnInternal(
          QStringLiteral("tMngrEditVoice.ResetNotetoolbarSettings: Both aNote and aNoteValue set at the same time"));
    // A given note wins: if aNoteValue is set too, it only warns and the note's value is used.
    value = aNote->NoteValue();
  } else if (aNoteValue != nvNotSet) {
    value = aNoteValue;
  } else if (auto* rhythm = dynamic_cast<tVoiceEditRhythm*>(voice); rhythm && rhythm->TimeSignature()) {
    // The largest normal note that fits the bar at the cursor; the 32nd when none does.
    while (value != nv32nd && !rhythm->NoteValueFitsInBar(value, tNoteType::ntNormal))
      value = EnumFromOrd<tNoteValue>(Ord(value) - 1);
  }

  tNote* hover = HoverTone();
  // The hover tone should carry no beams here; any found are reported and its links cleared.
  if (hover && (hover->BeamLeftCount() != 0 || hover->BeamRightCount() != 0)) {
    kvWarnInternal(
        QStringLiteral(
            "tMngrEditVoice.ResetNotetoolbarSettings: HoverTone.BeamLeftCount:%1  HoverTone.BeamRightCount:%2")
            .arg(hover->BeamLeftCount())
            .arg(hover->BeamRightCount()));
    hover->NoteLinkList().ClearLinks();
  }

  if (fVMNoteToolbar) {
    tVMNoteToolbar& bar = *fVMNoteToolbar;
    // An answered exercise whose voice allows the play cursor shows only the play-cursor tool, and
    // the selection flags are cleared after EndUpdate.
    if (IsAnswered() && voice && voice->AllowedTools().PlayCursor()) {
      bar.BeginUpdate(true);
      bar.HideAllNotetools(true);
      bar.SetAllowPlayCursor(true);
      bar.EndUpdate(true);
      bar.SetIsPlayCursorSetSelected(false);
      bar.SetIsTiedSelected(false);
      bar.SetIsEraserSelected(false);
    } else {
      // Without a voice, or with a read-only one, the per-tool setup is skipped and
      // HideAllNotetools is called with false.
      if (!voice || voice->IsReadOnly()) {
        bar.HideAllNotetools(false);
      } else {
        const tVoiceAllowedInputTools& tools = voice->AllowedTools();
        // Inside the update bracket every tool is hidden first, then each tool the voice allows is
        // enabled.
        bar.BeginUpdate(true);
        bar.HideAllNotetools(true);
        bar.AllowAdvancedNoteTypes = voice->HasRhythm();
        bar.SetAllowEraser(tools.Eraser());
        bar.SetAllowPlayCursor(tools.PlayCursor());
        bar.SetAllowClearStaff(tools.ClearStaff());
        bar.SetAllowedNoteTypes(tools.NoteTypes());
        bar.SetAllowedNoteValues(tools.NoteValues());
        bar.SetAllowNoNoteValue(voice->HasPitch() && voice->HasRhythm());
        bar.SetAllowUndo(tools.Undo());
        bar.SetUseArrowOnWholeNote(
            fEditVoiceList && fEditVoiceList->SheetParams().Options().Contains(tSheetParamsOption::soUseArrowCursor));
        bar.SetAccidentalsAllowed(fEditVoiceList && fEditVoiceList->EditVoiceAccidentalsAllowed());
        bar.EndUpdate(true);
      }
      bar.SetIsTiedSelected(false);
      bar.SetIsEraserSelected(false);
      bar.SetIsPlayCursorSetSelected(false);
      // The toolbar selection mirrors the given note; otherwise it is a normal, non-rest note of
      // the computed value.
      if (aNote) {
        bar.SetIsRestSelected(aNote->IsRest());
        bar.SetSelectedNoteType(aNote->NoteType());
        bar.SetSelectedNoteValue(aNote->NoteValue());
      } else {
        bar.SetIsRestSelected(false);
        bar.SetSelectedNoteType(tNoteType::ntNormal);
        bar.SetSelectedNoteValue(value);
      }
    }
    bar.SetHelpHint(tNoteToolElement::nteHalf, AnswerIsPercussive() ? 6729 : 6728);
    // With a toolbar the method ends here; the hover tone is set directly below only when there is
    // none, with links cleared and tie mode off.
    return;
  }
  if (!tNote::IsSaneNote(hover)) {
    kvWarnInternal(QStringLiteral("tMngrEditVoice.ResetNotetoolbarSettings: Hovertone is insane"));
    return;
  }
  hover->SetRhythmProperties(value, tNoteType::ntNormal, false);
  hover->NoteLinkList().ClearLinks();
  fTiedMode = false;
}

// ---- read-only, voice list, exercise, keys --------------------------------------------------

void tMngrEditVoice::SetReadOnly(bool aValue)
{
  // In new voice-list mode the whole list becomes read-only, otherwise only the edit voice.
  if (fEditVoiceList && fEditVoiceList->NewVoiceListMode())
    fEditVoiceList->SetIsReadOnly(aValue);
  else if (tVoiceEdit* voice = GetEditVoice())
    voice->SetIsReadOnly(aValue);
  tNote* hover = HoverTone();
  if (!tNote::IsSaneNote(hover)) {
    kvWarnInternal(QStringLiteral("tMngrEditVoice.SetReadOnly: Hovertone is insane"));
    return;
  }
  // The toolbar is rebuilt with the hover tone's current value, so its tools follow the new
  // read-only state.
  ResetNotetoolbarSettings(nullptr, hover->NoteValue());
  tMngrDragTone::SetReadOnly(aValue);
  // Read-only turns off multiple-choice evaluation events; leaving it restores the stored set.
  SetMultipleChoiceEvaluateEvents(aValue ? tInstEventSet{} : fMultiplechoiceEvaluateEvents_Stored);
}

void tMngrEditVoice::RegisterExercise(tSender aSender, tExerciseProc aExerciseProc, tVoiceListStaff* aVoiceList)
{
  tMngrDragTone::RegisterExercise(aSender, std::move(aExerciseProc), aVoiceList);
  // A newly registered exercise gets the default toolbar setup, with the value found by the bar
  // fit.
  ResetNotetoolbarSettings(nullptr, tNoteValue::nvNotSet);
}

void tMngrEditVoice::UnregisterExercise(tSender aSender)
{
  tMngrDragTone::UnregisterExercise(aSender);
}

bool tMngrEditVoice::ProcessKeyboardShortCut(uint16_t aKey, char16_t aKeyChar, Qt::KeyboardModifiers aShift)
{
  // The base manager's shortcuts come first; only keys it leaves unhandled reach the toolbar.
  if (tMngrDragTone::ProcessKeyboardShortCut(aKey, aKeyChar, aShift))
    return true;
  return fVMNoteToolbar && fVMNoteToolbar->ProcessShortCut(aKey, aShift);
}

void tMngrEditVoice::DoInstrumentNoteValueChange(tInstBase* /*aSender*/)
{
  // Instruments hear of a value change only when the toolbar's selection actually rotated.
  if (fVMNoteToolbar && fVMNoteToolbar->RotateSelection())
    NotifyInstruments(tInstEvent::ieNoteValueChange, {});
}
