/*
 * Edits and sounds a chord-progression voice on top of the timed-cursor input manager.
 * SetChordQuality copies the chord under the input cursor, gives the copy the new quality and
 * optional root, and writes it back in one undoable insertion. It then notifies the exercise and
 * instruments, and may play the bar. Several instrument handlers switch off single-tone playback
 * while the inherited handler runs, then play the whole bar of the voice's harmony voice through
 * PlayBar instead. Drag and leave handlers rebuild the harmony voice so it keeps up with the
 * edited chords.
 */
#include "input/uMngr.h"

#include "foundation/uOSDialogs.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "score/uVoices_Derived.h"
#include "sound/uMidiPlayer.h"
#include "theory/uKey.h"
#include "theory/uTimeSignature.h"

namespace {
using enum tDragState;
using enum tInstrumentType;

// The root of a chord symbol not yet chosen.
constexpr int cNoRoot = -1;
}  // namespace

tMngrTimedChordProg::tMngrTimedChordProg(QObject* aOwner) : tMngrTimedCursor(aOwner)
{
  // Grayed rests are hidden from the start; the override below warns if anything later asks to
  // show them.
  fMidiMode = tMidiMode::mmChordProg;
  SetShowGrayedRests(false);
}

void tMngrTimedChordProg::SetShowGrayedRests(bool aValue)
{
  // The warning does not block the request: the value is still passed on to the voice list.
  if (aValue)
    kvWarnInternal(QStringLiteral("tMngrTimedChordProg.SetShowGrayedRests: should not show grayed rests"));
  tMngrTimedCursor::SetShowGrayedRests(aValue);
}

void tMngrTimedChordProg::PlayBar(tInstBase* aSender, tVoiceChordQuality* aVoice, int32_t aBarNum)
{
  // The harmony voice, not the chord symbols themselves, is what gets played; a missing harmony,
  // player or voice list makes the call do nothing.
  tVoiceHarmony* harmony = aVoice ? aVoice->HarmonyVoice() : nullptr;
  if (!harmony || !fMidiPlayer || !fVoices)
    return;
  // The mute flag is saved and restored so a muted harmony voice still sounds here and is muted
  // again afterwards.
  const bool mute = harmony->Mute();
  harmony->SetMute(false);
  // Without a sender the primary profile is used, as for cursor moves through PlayCursorMove.
  fMidiPlayer->SetDefaultMainProfile(aSender ? GetMainProfileID(aSender) : tMainProfileID::ptPrimary);
  fMidiPlayer->PlayVoiceBarsOnly(harmony, &fVoices->Playtype(), aBarNum, aBarNum);
  harmony->SetMute(mute);
}

void tMngrTimedChordProg::RebuildHarmony()
{
  // Only chord-quality voices carry a harmony voice; any other edit voice is left as it is.
  if (auto* voice = dynamic_cast<tVoiceChordQuality*>(GetEditVoice()))
    voice->UpdateHarmonyVoice();
}

void tMngrTimedChordProg::SetChordQuality(tInstBase* aSender, const tChordQualityInfo& aInfo)
{
  tVoiceEdit* edit = GetEditVoice();
  auto* voice = dynamic_cast<tVoiceChordProg*>(edit);
  // The two warnings tell a missing edit voice apart from one of the wrong class; both end the
  // call.
  if (!edit)
    kvWarnInternal(QStringLiteral("tMngrTimedChordProg.SetChordQuality: EditVoice not assigned"));
  else if (!voice)
    kvWarnInternal(QStringLiteral("tMngrTimedChordProg.SetChordQuality: EditVoice not tVoiceChordProg"));
  if (!voice)
    return;
  // With nothing selected, or no editing at the cursor, the chord is left unchanged but the cursor
  // may still advance below.
  if (CanEditAtInputCursor() && voice->GetSelectedItem()) {
    std::unique_ptr<tNote> chord = tNote::CreateFrom(*voice->GetSelectedItem());
    // The copy's links are emptied so the replacement brings none of the old chord's links with
    // it.
    chord->NoteLinkList().Clear();
    chord->SetChordQuality(aInfo.ChordQuality);
    // A root of zero or below, such as cNoRoot, changes only the quality and keeps the copied
    // chord's rest state and tone.
    if (aInfo.RootTone > 0) {
      chord->SetRest(false);
      chord->SetTone(aInfo.RootTone);
      if (fVoices) {
        // The accidental is the key's preferred one for the root, and the scale degree is worked
        // out against the same key.
        chord->AbsoluteAccidental().SetCode(static_cast<int8_t>(fVoices->Key().GetPreferredAccidental(aInfo.RootTone)));
        fVoices->Key().CalculateScaleDegree(chord.get());
      }
    }
    // The copy replaces the chord under the cursor in one insertion, recorded for undo. (Removing
    // the chord first and inserting before its index fails in a voice without time that takes no
    // before-positions: the removal closes the gap and the insertion replaces the next chord.)
    BeginUndoSequence();
    const int index = voice->InputCursor().Index;
    // Setting the same index before and after the insertion leaves the cursor on the replaced
    // chord for the playback and cursor move that follow.
    voice->SetInputCursor(index, false);
    NoteInsert(chord.get(), true, true);
    voice->SetInputCursor(index, false);
    EndUndoSequence();
    // The copy is released only after the undo sequence has closed.
    chord.reset();
    NotifyExercise(tManagerEvent::meChordQualityChange, {}, 0);
    NotifyInstruments(tInstEvent::ieChordQualityUpdate, {});
    if (PlayTones() && fMidiPlayer && voice->GetSelectedItem())
      PlayBar(aSender, voice, voice->GetNoteBarNum(voice->GetSelectedItemIndex()));
  }
  // MIDI input does not advance here; DoInstrumentMidiNoteOff moves on once every key is released.
  if (!aSender || aSender->InstrumentType() != instMidiInput)
    MoveInputCursorAfterNoteInsert(aSender);
}

void tMngrTimedChordProg::MoveInputCursorAfterNoteInsert(tInstBase* aSender)
{
  // After a chord with both quality and root, the cursor moves on only when the next chord still
  // lacks a quality or a root. Example: [Cmaj, empty] moves to index 1, while [Cmaj, G7] stays
  // put. The last chord falls through to the inherited rule.
  tVoiceEdit* voice = GetEditVoice();
  if (!voice) {
    kvWarnInternal(QStringLiteral("tMngrTimedChordProg.MoveInputCursorAfterNoteInsert: EditVoice not assigned"));
    return;
  }
  const tNote* selected = voice->GetSelectedItem();
  const int index = voice->GetSelectedItemIndex();
  const bool hasQuality = selected && selected->ChordQuality() != tChordQuality::cqNone;
  if (selected && index < voice->Count() - 1 && hasQuality && selected->GetTone() > 0) {
    const tNote* next = voice->Items(index + 1);
    if (next && (next->ChordQuality() == tChordQuality::cqNone || next->GetTone() == cNoRoot))
      MoveInputCursor(aSender, 1, false, false);
    return;
  }
  // A chord with a quality but no root keeps the cursor so its root can still be chosen.
  if (hasQuality && selected->GetTone() == cNoRoot)
    return;
  tMngrTimedCursor::MoveInputCursorAfterNoteInsert(aSender);
}

void tMngrTimedChordProg::DoInstrumentMouseDown(tInstBase* aSender, tNote* aNote, bool aIsTonePlay)
{
  // Staff clicks are dropped before the inherited handler too.
  if (aSender && aSender->InstrumentType() == instStaff)
    return;
  tVoiceEdit* voice = GetEditVoice();
  // The hover tone takes the selected chord's quality, so a drag previews that chord type on each
  // new root.
  if (voice && voice->GetSelectedItem() && HoverTone())
    HoverTone()->SetChordQuality(voice->GetSelectedItem()->ChordQuality());
  tMngrTimedCursor::DoInstrumentMouseDown(aSender, aNote, aIsTonePlay);
}

void tMngrTimedChordProg::DoInstrumentMouseUp(tInstBase* aSender, tNote* aNote, bool aIsToneStop)
{
  if (aSender && aSender->InstrumentType() == instStaff)
    return;
  const tToneInsertion mode = aIsToneStop ? tToneInsertion::tiNone : ToneInsertion();
  // fDragDoToggle is set on mouse-down when a limited instrument presses the selected chord's
  // root. The inherited mouse-up skips its own insertion in that case, so only this branch acts.
  if (mode == tToneInsertion::tiToggleOne && fDragState == dsDragOn && fDragDoToggle) {
    // The root of the selected chord pressed again: the chord goes and leaves a grayed place.
    NoteInsert(HoverTone(), false, true);
    if (tVoiceEdit* voice = GetEditVoice(); voice && voice->GetSelectedItem()) {
      tNote* chord = voice->GetSelectedItem();
      chord->SetRest(true);
      chord->SetOption(tNoteOption::opGrayed, true);
    }
    // The harmony is rebuilt because the chord has just turned into a rest.
    RebuildHarmony();
  }
  tMngrTimedCursor::DoInstrumentMouseUp(aSender, aNote, aIsToneStop);
}

void tMngrTimedChordProg::DoInstrumentToneEnter(tInstBase* aSender, tNote* aNote)
{
  tMngrDragTone::DoInstrumentToneEnter(aSender, aNote);
  // While dragging, each newly entered tone rebuilds the harmony so it follows the dragged root.
  if (fDragState == dsDragOn)
    RebuildHarmony();
}

void tMngrTimedChordProg::DoInstrumentLeave(tInstBase* aSender)
{
  tMngrTimedCursor::DoInstrumentLeave(aSender);
  // Leaving the instrument rebuilds the harmony unless the manager is read-only.
  if (!IsReadOnly())
    RebuildHarmony();
}

void tMngrTimedChordProg::DoInstrumentStaffCursorUpdate(tInstBase* aSender, const tInputCursorInfo& aInfo)
{
  // PlayTones is off while the inherited update runs and is restored on both the normal and the
  // exception path. This way, the bar played below replaces a single tone.
  const bool playTones = PlayTones();
  SetPlayTones(false);
  try {
    tMngrTimedCursor::DoInstrumentStaffCursorUpdate(aSender, aInfo);
  } catch (...) {
    SetPlayTones(playTones);
    throw;
  }
  SetPlayTones(playTones);
  tVoiceStaff* voice = GetCursorVoice(aInfo);
  if (!voice) {
    kvWarnInternal(QStringLiteral("tMngrTimedChordProg.DoInstrumentStaffCursorUpdate: SelectedVoice not assigned"));
    return;
  }
  auto* chords = dynamic_cast<tVoiceChordQuality*>(voice);
  // A hidden or non-chord voice plays nothing.
  if (!voice->Visible() || !chords)
    return;
  if (!chords->HarmonyVoice()) {
    kvWarnInternal(
        QStringLiteral("tMngrTimedChordProg.DoInstrumentStaffCursorUpdate: HarmonyVoice not Assigned. VoiceName:%1")
            .arg(voice->VoiceName()));
    return;
  }
  if (PlayTones() && fMidiPlayer && chords->GetSelectedItem())
    PlayBar(aSender, chords, chords->GetNoteBarNum(chords->GetSelectedItemIndex()));
}

void tMngrTimedChordProg::DoInstrumentMidiNoteOn(tInstBase* aSender, const tMidiInputInfo& aInfo)
{
  // Same suppression as the staff cursor update; the bar played is the one holding the incoming
  // MIDI note.
  const bool playTones = PlayTones();
  SetPlayTones(false);
  try {
    tMngrTimedCursor::DoInstrumentMidiNoteOn(aSender, aInfo);
  } catch (...) {
    SetPlayTones(playTones);
    throw;
  }
  SetPlayTones(playTones);
  auto* voice = dynamic_cast<tVoiceChordQuality*>(GetEditVoice());
  if (!voice || !fMidiPlayer || !voice->HarmonyVoice() || !fVoices || !aInfo.Note)
    return;
  // Left unmuted: a held chord is heard as the keys go down.
  voice->HarmonyVoice()->SetMute(false);
  fMidiPlayer->SetDefaultMainProfile(aSender ? GetMainProfileID(aSender) : tMainProfileID::ptPrimary);
  const int32_t bar = aInfo.Note->BarNum();
  fMidiPlayer->PlayVoiceBarsOnly(voice->HarmonyVoice(), &fVoices->Playtype(), bar, bar);
}

void tMngrTimedChordProg::DoInstrumentMidiNoteOff(tInstBase* aSender, const tMidiInputInfo& aInfo)
{
  // Only the release of the last held key (NoteOnCount 0) advances, and never past the last chord.
  if (aInfo.NoteOnCount != 0)
    return;
  tVoiceEdit* voice = GetEditVoice();
  if (voice && voice->GetSelectedItemIndex() < voice->Count() - 1 && CanEditAtInputCursor())
    MoveInputCursor(aSender, 1, false, false);
}

void tMngrTimedChordProg::PlayCursorMove(tVoiceStaff* aVoice)
{
  // Replaces single-tone playback: a cursor move on a chord voice plays the whole bar of its
  // harmony, and other voices stay silent.
  auto* chords = dynamic_cast<tVoiceChordQuality*>(aVoice);
  if (chords && chords->HarmonyVoice() && fMidiPlayer && chords->GetSelectedItem())
    PlayBar(nullptr, chords, chords->GetNoteBarNum(chords->GetSelectedItemIndex()));
}

void tMngrTimedChordProg::PlayMultipleChoiceOption(tMultipleChoiceOption* aOption)
{
  if (!aOption || !fMidiPlayer || !fVoices)
    return;
  // A temporary voice holds the option's chords; when the edit voice is a chord-quality voice, its
  // voicing settings are copied so the option sounds the same way.
  tVoiceChordQuality voice(true, tVoiceRole::vrNone, QStringLiteral("ChordQualityVoice(MultipleChoice)"));
  tVoiceHarmony* harmony = voice.HarmonyVoice();
  // The option's chords are written without time; the bars they sound in follow the score's
  // metre, set once they are in.
  tTimeSignature noTime;
  noTime.SetIndex(tTimeSignatureIndex::tsNoTime);
  voice.BeginUpdate();
  if (auto* edit = dynamic_cast<tVoiceChordQuality*>(GetEditVoice())) {
    voice.SetToneToMatch(edit->ToneToMatch());
    voice.SetDeepRoot(edit->DeepRoot());
    voice.SetRemove5th(edit->Remove5th());
    voice.SetVoicing(edit->Voicing());
  }
  voice.SetKey(&fVoices->Key());
  harmony->SetKey(&fVoices->Key());
  voice.SetTimeSignature(&noTime);
  aOption->ConvertToVoice(voice);
  voice.SetTimeSignature(&fVoices->TimeSignature());
  harmony->SetTimeSignature(&fVoices->TimeSignature());
  voice.EndUpdate();
  voice.UpdateHarmonyVoice();
  // The calling exercise ID is cleared only for this playback and put back afterwards.
  const tExerciseID calling = fMidiPlayer->CallingExerciseID();
  fMidiPlayer->SetCallingExerciseID(tExerciseID::excNone);
  fMidiPlayer->PlaySingleVoiceOnly(harmony, &fVoices->Playtype(), nullptr);
  fMidiPlayer->SetCallingExerciseID(calling);
}
