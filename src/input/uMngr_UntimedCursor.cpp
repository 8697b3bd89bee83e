/*
 * Handles instrument mouse input and keyboard scale degrees for an edit voice without note timing:
 * a tone is added to the voice, or toggled off when equal tones are already there. Mouse-down on a
 * note arms a drag and moves the input cursor past the last note. Mouse-up picks one-tone or
 * two-tone toggling from ToneInsertion, runs it inside one undo sequence and then passes on to the
 * base manager. Staff cursor updates that point before a note are moved to the voice's end. The
 * chord-edit manager turns exercise registration away with an internal warning.
 */
#include "input/uMngr.h"

#include "foundation/uOSDialogs.h"
#include "input/uUndo.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "theory/uKey.h"

namespace {
using enum tDragState;
using enum tInstrumentType;
}  // namespace

tMngrUntimedCursor::tMngrUntimedCursor(QObject* aOwner) : tMngrEditVoice(aOwner)
{
  // Untimed entry starts in chord-scale MIDI mode.
  fMidiMode = tMidiMode::mmChordScale;
}

void tMngrUntimedCursor::DoInstrumentMouseDown(tInstBase* aSender, tNote* aNote, bool aIsTonePlay)
{
  // A drag is armed only by a real note press (not a tone-play event) while hovering or already
  // dragging; in every case the base handler runs afterwards.
  if (aNote && !aIsTonePlay && (fDragState == dsHover || fDragState == dsDragOn || fDragState == dsDragPlay)) {
    if (IsDragAllowed(aSender)) {
      if (tVoiceEdit* voice = GetEditVoice()) {
        // Placing the cursor at Count puts it past the last note, ahead of the insert that
        // mouse-up may make.
        voice->SetInputCursor(voice->Count(), true);
        SetDragState(dsDragOn);
        // True only for senders that are tInstLimited; ToggleOne removes existing equal tones only
        // when this is set.
        fDragDoToggle = dynamic_cast<tInstLimited*>(aSender) != nullptr;
      }
    } else if (IsDragPlayAllowed(aSender)) {
      // Dragging is not allowed here but playing is, so the press becomes a play-only drag.
      SetDragState(dsDragPlay);
    }
  }
  tMngrEditVoice::DoInstrumentMouseDown(aSender, aNote, aIsTonePlay);
}

void tMngrUntimedCursor::DoInstrumentStaffCursorUpdate(tInstBase* aSender, const tInputCursorInfo& aInfo)
{
  // A default-built info receives only the voice index and cursor from aInfo.
  tInputCursorInfo info;
  info.VoiceIndex = aInfo.VoiceIndex;
  info.InputCursor = aInfo.InputCursor;
  // A cursor before a note is moved to the voice's end (Index = Count), so the base handler never
  // sees a position between notes; a voice that is not a tVoiceEdit keeps the original index.
  if (aInfo.InputCursor.IsBefore())
    if (auto* voice = dynamic_cast<tVoiceEdit*>(GetCursorVoice(aInfo)))
      info.InputCursor.Index = voice->Count();
  tMngrEditVoice::DoInstrumentStaffCursorUpdate(aSender, info);
}

// Expects an edit voice and a sane hover tone, which DoInstrumentMouseUp checks before calling.
// Any other note with the hover's tone counts as found. Permanent ones are left alone. One on
// another string is moved to the hover's string instead of being removed. The rest are gathered
// for removal. With nothing found the hover is inserted; otherwise the gathered notes go only when
// fDragDoToggle is set.
void tMngrUntimedCursor::ToggleOne(tInstBase* aSender)
{
  tVoiceEdit* voice = GetEditVoice();
  tNote* hover = HoverTone();
  bool found = false;
  std::vector<tNote*> candidates;
  for (int i = 0; i < voice->Count(); ++i) {
    tNote* note = voice->Items(i);
    // The hover note itself is skipped, so only other notes of the same tone count.
    if (note == hover || note->GetTone() != hover->GetTone())
      continue;
    found = true;
    if (note->Permanent())
      continue;
    // The note is reported deselected before it changes; after a string move it is reported
    // selected again.
    NotifyInstruments(tInstEvent::ieSelectedDel, note);
    // When the hover has a string (not -1) and this note sits on a different one, the click
    // re-strings the note; the old string goes on the undo stack so undo can put it back.
    if (hover->GetOnString() != -1 && note->GetOnString() != hover->GetOnString()) {
      if (UndoEnabled())
        PushUndoCommand(std::make_unique<tUndoOnStringChange>(fEditVoiceList, fEditVoiceList->SelectedVoiceIndex(), i,
                                                              note->GetOnString()));
      note->SetOnString(hover->GetOnString());
      NotifyInstruments(tInstEvent::ieSelectedAdd, note);
      continue;
    }
    // Staff and audio input never remove a tone: a second staff click on an existing tone leaves
    // it in place.
    if (aSender->InstrumentType() != instStaff && aSender->InstrumentType() != instAudioInput)
      candidates.push_back(note);
  }
  if (!found) {
    // The insert gets its own undo sequence, so all its steps undo together.
    BeginUndoSequence();
    NoteInsert(hover, false, true);
    EndUndoSequence();
  } else if (fDragDoToggle) {
    BeginUndoSequence();
    for (tNote* note : candidates)
      NoteRemove(note);
    EndUndoSequence();
  }
}

// Allows each tone up to twice. With fewer than two equal notes the hover is inserted. With two,
// the staff does nothing, the keyboard-like inputs remove both (permanent ones stay), and the
// guitar removes those on the hover's string or otherwise replaces one of them.
void tMngrUntimedCursor::ToggleTwo(tInstBase* aSender)
{
  tVoiceEdit* voice = GetEditVoice();
  tNote* hover = HoverTone();
  // The answer is sorted, upward or (a descending question's) downward: the equal tones are
  // looked for along the whole voice.
  std::vector<tNote*> same;
  // The scan stops at two matches, since only "none, one, or two or more" changes the outcome.
  for (int i = 0; i < voice->Count() && same.size() < 2; ++i) {
    tNote* note = voice->Items(i);
    if (note != hover && note->GetTone() == hover->GetTone())
      same.push_back(note);
  }
  const auto insert = [&] { NoteInsert(hover, false, true); };
  const auto removeUnlessPermanent = [&](tNote* aNote) {
    if (!aNote->Permanent())
      NoteRemove(aNote);
  };
  switch (aSender->InstrumentType()) {
    case instStaff:
      if (same.size() < 2)
        insert();
      break;
    case instPiano:
    case instSolfege:
    case instMidiInput:
    case instAudioInput:
      if (same.size() < 2)
        insert();
      else
        for (tNote* note : same)
          removeUnlessPermanent(note);
      break;
    case instGuitar: {
      if (same.size() < 2) {
        insert();
        break;
      }
      bool removed = false;
      for (tNote* note : same)
        if (note->GetOnString() == hover->GetOnString() && !note->Permanent()) {
          NoteRemove(note);
          removed = true;
        }
      if (!removed) {
        // Example: hover on string 3, equal notes on strings 1 and 4: d0 = 2 and d1 = 1, so the
        // string-1 note is removed and the hover is inserted. On a tie (d0 == d1) same[1] is
        // taken.
        const int d0 = std::abs(same[0]->GetOnString() - hover->GetOnString());
        const int d1 = std::abs(same[1]->GetOnString() - hover->GetOnString());
        tNote* farther = d0 > d1 ? same[0] : same[1];
        tNote* other = farther == same[0] ? same[1] : same[0];
        // A permanent farther note is swapped for the other one; if both are permanent nothing is
        // removed, but the hover is still inserted.
        if (farther->Permanent())
          farther = other->Permanent() ? nullptr : other;
        if (farther)
          NoteRemove(farther);
        insert();
      }
      break;
    }
    default:
      // Other instrument types only produce a warning and leave the voice unchanged.
      kvWarnInternal(QStringLiteral(
          "tMngrUntimedCursor.DoInstrumentMouseUp: unknown Sender type. Add support for new instrument?"));
      break;
  }
}

void tMngrUntimedCursor::DoInstrumentMouseUp(tInstBase* aSender, tNote* aNote, bool aIsToneStop)
{
  // Nothing happens while no drag is in progress (hover or off) or without voices or an edit
  // voice; the base handler is skipped too.
  if (fDragState == dsHover || fDragState == dsOff || !fVoices || !GetEditVoice())
    return;
  // A discarded drag goes only to the base handler, with no toggling.
  if (fDragState == dsDragDiscard) {
    tMngrEditVoice::DoInstrumentMouseUp(aSender, aNote, aIsToneStop);
    return;
  }
  tVoiceEdit* voice = GetEditVoice();
  // A tone-stop event never edits the voice (tiNone).
  tToneInsertion mode = aIsToneStop ? tToneInsertion::tiNone : ToneInsertion();
  // Two-tone toggling applies only while the voice has at most two notes; with three or more it
  // falls back to one-tone toggling.
  if (mode == tToneInsertion::tiToggleTwo && voice->Count() > 2)
    mode = tToneInsertion::tiToggleOne;
  // The drag state returns to hover before any editing, so it is reset even if the toggle throws.
  SetDragState(dsHover);
  // All edits of one release form a single undo step; no sequence is opened when nothing can
  // change.
  const bool sequence = UndoEnabled() && mode != tToneInsertion::tiNone;
  if (sequence)
    BeginUndoSequence();
  try {
    if (aSender && tNote::IsSaneNote(HoverTone())) {
      if (mode == tToneInsertion::tiToggleOne)
        ToggleOne(aSender);
      else if (mode == tToneInsertion::tiToggleTwo)
        ToggleTwo(aSender);
    }
  } catch (const std::exception& e) {
    // The failure is shown and not rethrown, so the undo sequence below is still closed and
    // begin/end stay paired.
    OSShowException(tOSMessageType::omtException,
                    QStringLiteral("tMngrUntimedCursor.DoInstrumentMouseUp: InstrumentType:%1")
                        .arg(aSender ? tInstBase::GetDebugInfo(aSender) : QString()),
                    e);
  }
  if (sequence)
    EndUndoSequence();
  tMngrEditVoice::DoInstrumentMouseUp(aSender, aNote, aIsToneStop);
}

// Keyboard entry of a scale degree. The tone comes from the voice list's key and the keyboard
// accidental. Non-grayed notes with that tone are counted. While the count is below the
// ToneInsertion mode's ordinal, the note is appended at the voice's end; otherwise every
// non-permanent match is removed.
void tMngrUntimedCursor::AddInterval(int aScaleDegree)
{
  try {
    tVoiceEdit* voice = GetEditVoice();
    // Without an edit voice only a warning is given; a read-only voice or missing fVoices changes
    // nothing. The base AddInterval still runs in every case.
    if (!voice) {
      kvWarnInternal(QStringLiteral("tMngrUntimedCursor.AddInterval: EditVoice not assigned"));
    } else if (!voice->IsReadOnly() && fVoices) {
      tNote note;
      note.SetAsBasicNote(fVoices->Key().CalculateToneFromKeyboard(aScaleDegree, KeyboardAccidental()));
      // The answer is sorted upward or downward (a descending question): its equal tones are
      // looked for along the whole voice.
      std::vector<tNote*> same;
      for (int i = 0; i < voice->Count(); ++i) {
        tNote* n = voice->Items(i);
        if (n->GetTone() == note.GetTone() && !n->GetOption(tNoteOption::opGrayed))
          same.push_back(n);
      }
      // The mode's ordinal serves as the number of equal tones allowed: with an ordinal of 2 and
      // one equal tone the new one is inserted, and with two already present both are removed.
      if (int(same.size()) < int(Ord(ToneInsertion()))) {
        voice->SetInputCursor(voice->Count(), true);
        NoteInsert(&note, false, true);
      } else {
        for (tNote* n : same)
          if (!n->Permanent())
            NoteRemove(n);
      }
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tMngrUntimedCursor.AddInterval"), e);
  }
  tMngrEditVoice::AddInterval(aScaleDegree);
}

void tMngrUntimedChordEdit::RegisterExercise(tSender, tExerciseProc, tVoiceListStaff*)
{
  // The chord editor takes no exercises; both calls only warn and register nothing.
  kvWarnInternal(QStringLiteral("RegisterExercise should not be used in tMngrUntimedChordEdit"));
}

void tMngrUntimedChordEdit::UnregisterExercise(tSender)
{
  kvWarnInternal(QStringLiteral("UnregisterExercise should not be used in tMngrUntimedChordEdit"));
}
