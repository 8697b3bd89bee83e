/*
 * Keeps one owned hover tone, a tNote that mirrors the tone the pointer is over on any instrument,
 * and a drag state that instrument enter, leave and tone events move between off, hover, dragging
 * and dragged-out states. SetHoverTone copies pitch, voice, string and chord quality into that
 * tone, marks it as the drag note and takes its accidental from the key. PlayHovertone sounds a
 * copy of the tone on the MIDI player and keeps that copy and its profile, so the matching
 * note-off still reaches the started pitch after the hover tone has moved on. Switching audio
 * recording off ends any drag.
 */
#include "input/uMngr.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "score/uVoiceLists.h"
#include "sound/uAudioAnalysis.h"
#include "sound/uAudioInput.h"
#include "sound/uMidiPlayer.h"
#include "theory/uKey.h"

// Called with the manager each time recording is switched on, even when it already was on; while
// it is empty nothing is called.
std::function<void(QObject* aSender)> OnAudioRecordingEnabled;

// The hover tone exists from construction for the manager's whole life, and every method here
// dereferences it without a null check.
tMngrDragTone::tMngrDragTone(QObject* aOwner) : tMngrBase(aOwner), fHoverTone(std::make_unique<tNote>()) {}

tMngrDragTone::~tMngrDragTone() = default;

bool tMngrDragTone::IsHoverOrDrag() const
{
  using enum tDragState;
  // True while the pointer is inside an instrument, either hovering or dragging; the dragged-out
  // and discarded states count as outside.
  return fDragState == dsHover || fDragState == dsDragOn || fDragState == dsDragPlay;
}

// ---------------------------------------------------------------------------------------------
// The hover tone

void tMngrDragTone::SetHoverTone(tNote* aNote, tInstBase* aSender)
{
  if (!fHoverTone->IsSane()) {
    kvWarnInternal(OSFormat("tMngrDragTone.SetHoverTone: Hovertone is insane, InstrumentType:%s",
                            {tInstBase::GetDebugInfo(aSender)}));
    return;
  }
  if (aNote == nullptr)
    return;
  // Only pitch, voice, string and chord quality come from aNote, and the hover tone's note value
  // stays as it was. The drag-note option is what IsEditAllowed and NoteInsert look for to tell
  // the hover tone from stored notes.
  fHoverTone->SetTone(aNote->GetTone());
  fHoverTone->SetVoiceIndex(aNote->VoiceIndex());
  fHoverTone->SetOnString(aNote->GetOnString());
  fHoverTone->SetChordQuality(aNote->ChordQuality());
  fHoverTone->SetPercussive(AnswerIsPercussive());
  fHoverTone->SetOption(tNoteOption::opDragNote, true);
  SetHoverToneAccidental(aSender);
}

void tMngrDragTone::SetHoverTone(int aMidiNote)
{
  // MIDI note 0 is refused, so it never becomes the hover pitch.
  if (aMidiNote == 0) {
    kvWarnInternal(QStringLiteral("tMngrDragTone.SetHoverTone: aMidiNote:0"));
    return;
  }
  if (!fHoverTone->IsSane()) {
    kvWarnInternal(QStringLiteral("tMngrDragTone.SetHoverTone: Hovertone is insane"));
    return;
  }
  fHoverTone->SetTone(aMidiNote);
  // A pitch given as a number always turns a rest hover tone back into a sounding tone.
  fHoverTone->SetRest(false);
  fHoverTone->SetPercussive(AnswerIsPercussive());
  fHoverTone->SetOption(tNoteOption::opDragNote, true);
  SetHoverToneAccidental(nullptr);
}

void tMngrDragTone::SetHoverToneAccidental(tInstBase* /*aSender*/)
{
  // Without voices there is only a warning: a pitched hover tone then keeps its previous
  // accidental and scale degree, because the else-if below is skipped.
  if (fVoices == nullptr)
    kvWarnInternal(QStringLiteral("tMngrEditVoice.SetHoverToneAccidental: Voices not assigned"));
  if (!fHoverTone->IsSane()) {
    kvWarnInternal(QStringLiteral("tMngrDragTone.SetHoverToneAccidental: Hovertone is insane"));
    return;
  }
  tNote& hover = *fHoverTone;
  // Unpitched cases (tone -1, rests, percussion) get accidental code 0. Pitched tones take the
  // key's preferred accidental for that pitch, and the scale degree is then recomputed from it.
  if (hover.GetTone() == -1 || hover.IsRest() || hover.IsPercussive()) {
    hover.SetAbsoluteAccidental(tAccidental::CreateRaw(tAccidentalUse::auAbsolute, 0));
  } else if (fVoices != nullptr) {
    const int code = fVoices->Key().GetPreferredAccidental(hover.GetTone());
    hover.SetAbsoluteAccidental(tAccidental::CreateRaw(tAccidentalUse::auAbsolute, int8_t(code)));
    fVoices->Key().CalculateScaleDegree(&hover);
  }
}

// ---------------------------------------------------------------------------------------------
// Recording

void tMngrDragTone::SetAudioRecordingEnabled(bool aValue)
{
  // Only a real change resets the pitch detector's trigger, and switching off also ends any drag.
  if (aValue != fAudioRecording) {
    if (gAudioInput && gAudioInput->PitchDetect)
      gAudioInput->PitchDetect->ResetTrigger();
    fAudioRecording = aValue;
    if (!aValue)
      SetDragState(tDragState::dsOff);
  }
  if (aValue && OnAudioRecordingEnabled)
    OnAudioRecordingEnabled(this);
}

// ---------------------------------------------------------------------------------------------
// Instrument and tone handlers

void tMngrDragTone::DoInstrumentEnter(tInstBase* aSender, tNote* aNote)
{
  try {
    if (!fHoverTone->IsSane()) {
      kvWarnInternal(QStringLiteral("tMngrDragTone.DoInstrumentEnter: Hovertone is insane"));
      return;
    }
    // A read-only manager ignores entering a staff, so no hover or drag starts there; other
    // instruments still get a hover tone.
    if (aSender != nullptr && aSender->InstrumentType() == tInstrumentType::instStaff && IsReadOnly())
      return;
    SetHoverTone(aNote, aSender);
    using enum tDragState;
    // Re-entering during a drag assigns the state directly instead of calling SetDragState, so the
    // work of a fresh drag start (tMngrEditVoice inserting the hover tone) is not done a second
    // time. Dragged-out or discarded becomes dsDragOn, dsDragOutPlay becomes dsDragPlay, and only
    // dsOff goes through SetDragState, to dsHover.
    switch (fDragState) {
      case dsDragDiscard:
      case dsDragOut: fDragState = dsDragOn; break;
      case dsDragOutPlay: fDragState = dsDragPlay; break;
      case dsOff: SetDragState(dsHover); break;
      default: break;
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtExceptionInternal,
                    OSFormat("tMngrDragTone.DoInstrumentEnter: InstrumentType:%s", {tInstBase::GetDebugInfo(aSender)}),
                    e);
  }
}

void tMngrDragTone::DoInstrumentLeave(tInstBase* aSender)
{
  using enum tDragState;
  // An audio input's drag becomes discarded, so tMngrEditVoice later drops its pending undo step
  // instead of committing it. Other drags become dragged out, a playing drag keeps its playing
  // state outside, and every other state ends as dsOff. The sounding tone is stopped in every
  // case.
  if (fDragState == dsDragOn && aSender != nullptr && aSender->InstrumentType() == tInstrumentType::instAudioInput)
    SetDragState(dsDragDiscard);
  else if (fDragState == dsDragOn)
    SetDragState(dsDragOut);
  else if (fDragState == dsDragPlay)
    SetDragState(dsDragOutPlay);
  else
    SetDragState(dsOff);
  PlayHovertone(false, aSender, nullptr);
}

void tMngrDragTone::DoInstrumentToneEnter(tInstBase* aSender, tNote* aNote)
{
  try {
    // A null aNote only warns; the instruments are still told about the current hover tone.
    if (aNote == nullptr) {
      kvWarnInternal(QStringLiteral("tMngrDragTone.DoInstrumentToneEnter: aNote not assigned"));
    } else if (!fHoverTone->IsSane()) {
      kvWarnInternal(QStringLiteral("tMngrDragTone.DoInstrumentToneEnter: Hovertone is insane"));
      return;
    } else {
      SetHoverTone(aNote, aSender);
      // During a drag, moving onto another tone clears fDragDoToggle and sounds the tone, except
      // when the sender is an audio input.
      if (fDragState == tDragState::dsDragOn || fDragState == tDragState::dsDragPlay) {
        fDragDoToggle = false;
        if (aSender == nullptr || aSender->InstrumentType() != tInstrumentType::instAudioInput)
          PlayHovertone(true, aSender, aNote);
      }
    }
    NotifyInstruments(tInstEvent::ieToneEnter, fHoverTone.get());
  } catch (const std::exception& e) {
    OSShowException(
        tOSMessageType::omtExceptionInternal,
        OSFormat("tMngrDragTone.DoInstrumentToneEnter: InstrumentType:%s", {tInstBase::GetDebugInfo(aSender)}), e);
  }
}

void tMngrDragTone::DoInstrumentToneLeave(tInstBase* aSender, tNote* aNote)
{
  if (fNoteIsDown)
    PlayHovertone(false, aSender, aNote);
  NotifyInstruments(tInstEvent::ieToneLeave, fHoverTone.get());
}

// ---------------------------------------------------------------------------------------------
// Sound

void tMngrDragTone::PlayHovertone(bool aStartToPlay, tInstBase* aInstSender, tNote* aNote)
{
  // While playback is off or no player is attached nothing happens, not even a note-off.
  if (!fPlayTones || fMidiPlayer == nullptr)
    return;
  try {
    // A rest hover tone is replaced by aNote; when neither gives a note, there is nothing to play.
    tNote* tone = !fHoverTone->IsRest() ? fHoverTone.get() : aNote;
    if (tone == nullptr)
      return;
    if (aStartToPlay) {
      // Starting while a tone sounds stops that tone first. The stop clears fNoteIsDown, so the
      // second call starts normally and the recursion goes only one level deep.
      if (fNoteIsDown) {
        PlayHovertone(false, aInstSender, nullptr);
        PlayHovertone(true, aInstSender, aNote);
        return;
      }
      // The profile comes from the starting sender and is stored, so the stop uses it whichever
      // sender ends the tone.
      fSoundingProfile = GetMainProfileID(aInstSender);
      fSoundingNote = tNote::CreateFrom(*tone);
      fMidiPlayer->NoteOn(fSoundingNote.get(), tMainProfile::Create(fSoundingProfile));
      fNoteIsDown = true;
    } else if (fNoteIsDown) {
      // The tone that was started, with the profile it was started with: the hover tone may
      // already show the next tone.
      if (aInstSender != nullptr && fSoundingNote)
        fMidiPlayer->NoteOff(fSoundingNote.get(), tMainProfile::Create(fSoundingProfile));
      else
        fMidiPlayer->ClearAll(true, true);
      // A stop without a sender, or without a stored copy, clears every note on the player
      // instead. Either way the sounding state is reset here.
      fNoteIsDown = false;
      fSoundingNote.reset();
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException,
                    OSFormat("tMngrDragTone.PlayHovertone: aStartToPlay=%d, aInstSender=%s",
                             {int(aStartToPlay), tInstBase::GetDebugInfo(aInstSender)}),
                    e);
  }
}
