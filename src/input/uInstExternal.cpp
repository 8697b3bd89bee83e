/*
 * Turns raw MIDI messages and pitch results into the events an on-screen instrument would post. A
 * 100 ms timer is restarted by each tone on or change, and each tick adds one to a count; once
 * interval times count reaches InsertTime, the timer stops and fTimeLimitReached is set. Tick
 * wraps each timer call, so a thrown exception stops the timer and is shown. The MIDI and audio
 * subclasses call the inherited TimeEventReceived and ExternalToneEvent first, then read the flag
 * or post presses, releases and hover tones.
 */
#include "input/uInstExternal.h"

#include "foundation/uOSDialogs.h"
#include "input/uMngr.h"
#include "input/uMngrMsg.h"
#include "sound/uAudioDef_Params.h"
#include "sound/uMidi.h"
#include "sound/uMidiDevices.h"
#include "theory/uNote_ChordDef.h"
#include "theory/uNote_RealTime.h"
#include "theory/uToneLibrary.h"
#include "theory/uToneLibrary_Definitions.h"

#include <QTimer>

#include <stdexcept>

// ---------------------------------------------------------------------------------------------
// tInstExternal

tInstExternal::tInstExternal(tInstrumentType aInstrumentType, QWidget* aParent) : tInstBase(aInstrumentType, aParent)
{
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setMouseTracking(false);
  // The timer is a child of this widget and is freed with it; it starts only from
  // ExternalToneEvent.
  fAutoInsertTimer = new QTimer(this);
  fAutoInsertTimer->setInterval(100);
  QObject::connect(fAutoInsertTimer, &QTimer::timeout, this, [this] { Tick(); });
}

tInstExternal::~tInstExternal() = default;

void tInstExternal::DoPaint(QPainter& /*aCanvas*/) {}

void tInstExternal::Tick()
{
  try {
    TimeEventReceived(fAutoInsertTimer);
  } catch (const std::exception& e) {
    // The timer is stopped first so a failing handler is not run again every 100 ms while the
    // error is shown.
    fAutoInsertTimer->stop();
    OSShowException(tOSMessageType::omtException, QStringLiteral("tInstExternal.TimeEventReceived"), e);
  }
}

void tInstExternal::TimeEventReceived(QObject* /*aSender*/)
{
  ++fTimerTag;
  // The product is formed in 64 bits. With the defaults (100 ms, 2000 ms), ticks 1 to 19 fall
  // short and clear the flag; tick 20 gives 2000, which is not below 2000, so the limit is
  // reached.
  if (int64_t(fAutoInsertTimer->interval()) * fTimerTag < fInsertTime) {
    fTimeLimitReached = false;
    return;
  }
  fAutoInsertTimer->stop();
  // The count is reset here and at every start, so a later tone counts from zero.
  fTimerTag = 0;
  fTimeLimitReached = true;
}

void tInstExternal::ExternalToneEvent(int aKind, int /*aTone*/, int /*aVelocity*/)
{
  // A tone off only stops the timer. A tone on and a cToneChanged both take the restart path.
  if (aKind == cToneOff) {
    fAutoInsertTimer->stop();
    return;
  }
  fTimerTag = 0;
  fAutoInsertTimer->start();
}

// ---------------------------------------------------------------------------------------------
// tInstMidiInput

tInstMidiInput::tInstMidiInput(QWidget* aParent) : tInstExternal(tInstrumentType::instMidiInput, aParent) {}

tMidiInList* tInstMidiInput::MidiInput() const
{
  // An explicitly set list wins; otherwise the global MIDI input list, or nullptr when there is no
  // global MIDI object.
  if (fMidiInput)
    return fMidiInput;
  return gMidi ? gMidi->Input() : nullptr;
}

int tInstMidiInput::HeldNoteCount() const
{
  const tMidiInList* input = MidiInput();
  return input ? input->MidiNotesOnCount : 0;
}

tMidiMode tInstMidiInput::GetMidiMode() const
{
  if (!InstrumentManager()) {
    kvWarnInternal(QStringLiteral("tInstMidiInput.GetMidiMode: InstrumentManager not assigned"));
    return tMidiMode::mmNone;
  }
  return InstrumentManager()->MidiMode();
}

void tInstMidiInput::MidiInData(uint32_t aMidiMessage)
{
  if (!isEnabled())
    return;
  const tMidiMode mode = GetMidiMode();
  if (mode == tMidiMode::mmNone)
    return;
  // The low nibble (channel) is masked off. For example, 0x7F3C90 gives status 0x90, note 60 and
  // velocity 127, which is a tone on; the same message with velocity 0 counts as a tone off.
  const uint32_t status = aMidiMessage & 0xF0;
  const int note = int((aMidiMessage >> 8) & 0x7F);
  const int velocity = int((aMidiMessage >> 16) & 0x7F);
  int kind;
  if (status == 0x90 && velocity > 0)
    kind = cToneOn;
  else if (status == 0x90 || status == 0x80)
    kind = cToneOff;
  else
    return;  // controllers, program changes and the rest
  using enum tMidiMode;
  switch (mode) {
    case mmMelody:
    case mmChordScale:
      if (fOneNoteInput)
        ExternalToneEvent(kind, note, velocity);
      else
        PostMidiInput(kind, note, velocity);
      break;
    case mmChordProg:
      // In chord-progression mode, every key press renames the chord, and a release is posted only
      // once the last key is up.
      if (kind == cToneOn)
        SetChordQuality();
      else if (HeldNoteCount() == 0)
        PostMidiInput(cToneOff, note, velocity);
      break;
    case mmRhythm: PostMidiInput(kind, note, velocity); break;
    default: break;
  }
}

void tInstMidiInput::PostMidiInput(int aKind, int aNote, int aVelocity)
{
  const bool noteOn = aKind == cToneOn;
  // The message data lives until this function returns, after PostInstEvent.
  std::unique_ptr<tInstMsgData> data = tInstMsgData::CreateMidiInputInfo(noteOn, aNote, aVelocity, HeldNoteCount());
  PostInstEvent(noteOn ? tInstEvent::ieMidiNoteOn : tInstEvent::ieMidiNoteOff, data.get());
}

void tInstMidiInput::ExternalToneEvent(int aKind, int aTone, int aVelocity)
{
  tInstExternal::ExternalToneEvent(aKind, aTone, aVelocity);
  const int held = HeldNoteCount();
  if (held == 0 && aKind == cToneOff) {
    SetHoverMidiTone(-1);
    PostInstEvent(tInstEvent::ieMouseUp, {});
  } else {
    // Also for a key let go while others are held: the released key becomes the hover tone.
    SetHoverMidiTone(aTone);
  }
  // Only the first key down (held count 1) posts a press; further keys while one is held only move
  // the hover tone.
  if (held == 1 && aKind == cToneOn)
    PostInstEvent(tInstEvent::ieMouseDown, InstrumentsHoverTone());
}

void tInstMidiInput::TimeEventReceived(QObject* aSender)
{
  tInstExternal::TimeEventReceived(aSender);
  // Keys held past the limit get a release, even though the held-note list still holds them.
  if (fTimeLimitReached && HeldNoteCount() > 0)
    PostInstEvent(tInstEvent::ieMouseUp, {});
}

tChordQualitySet tInstMidiInput::GetChordQualitySet() const
{
  if (const tVoiceListChordProg* voices = GetVoiceListChordProg())
    return voices->ChordQualitySet();
  kvWarnInternal(QStringLiteral("tInstMidiInput.GetChordQualitySet: GetChordProgVoicelist not assigned"));
  return {};
}

void tInstMidiInput::SetChordQuality()
{
  try {
    DoSetChordQuality();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tInstMidiInput.SetChordQuality"), e);
  }
}

void tInstMidiInput::DoSetChordQuality()
{
  const tMidiInList* input = MidiInput();
  const int held = HeldNoteCount();
  if (held <= 0)
    return;
  // The first held note is the reference; each held note's distance above it, modulo 12, sets one
  // bit. Test's 60, 63, 66 and 70 give bits 0, 3, 6 and 10.
  const int lowest = input->MidiNotesOn[0];
  tChordQuality result = tChordQuality::cqNone;
  if (held > 1) {
    uint16_t pattern = 0;
    for (int i = 0; i < held; ++i)
      pattern |= uint16_t(1u << ((input->MidiNotesOn[size_t(i)] - lowest) % 12));
    const tChordQualitySet allowed = GetChordQualitySet();
    const tToneDefinitionList* chords =
        gToneLibrary ? gToneLibrary->GetToneDefinitionList(tToneDefinitionType::tdtChord) : nullptr;
    // Starting at 1 means a quality needs at least two matched tones to be chosen; with one key
    // held the result stays cqNone.
    int best = 1;
    for (int q = 0; q < EnumCount<tChordQuality>() && chords; ++q) {
      const auto quality = EnumFromOrd<tChordQuality>(q);
      if (!allowed.Contains(quality))
        continue;
      const tChordDefinitionStatic definition = chords->GetDefinedByIDStatic(ChordQualityToChordID(quality));
      const int count = definition.UsedCount();
      if (count == 0)
        continue;
      int matched = 0;
      for (int t = 0; t < count; ++t) {
        // Each definition tone's interval above its first tone, brought into 0..11 even when the
        // difference is negative.
        const int interval = ((definition.Tones[size_t(t)].Tone - definition.Tones[0].Tone) % 12 + 12) % 12;
        if ((pattern & (1u << interval)) != 0)
          ++matched;
      }
      // A definition that covers every held key wins over one that covers as many of its tones.
      const int score = matched == held ? matched + 1 : matched;
      if (score > best) {
        best = score;
        result = quality;
      }
    }
  }
  std::unique_ptr<tInstMsgData> data = tInstMsgData::CreateChordQuality(result, lowest);
  PostInstEvent(tInstEvent::ieChordQualityUpdate, data.get());
}

void tInstMidiInput::Test(bool aNoteOn, bool aMultipleNotes)
{
  // Test forces one-note input and rewrites the held list before sending its message, like the
  // kernel does.
  fOneNoteInput = true;
  tMidiInList* input = MidiInput();
  if (input) {
    input->MidiNotesOnCount = 0;
    if (aMultipleNotes) {
      for (uint8_t note : {60, 63, 66, 70})
        input->AddNotesOn(note);
    } else if (aNoteOn)
      input->AddNotesOn(60);
  }
  const bool on = aMultipleNotes || aNoteOn;
  MidiInData((on ? 0x90u : 0x80u) | (60u << 8) | (127u << 16));
}

// ---------------------------------------------------------------------------------------------
// tInstAudioInput

tInstAudioInput::tInstAudioInput(QWidget* aParent) : tInstExternal(tInstrumentType::instAudioInput, aParent) {}

void tInstAudioInput::SetNoteIsDown(bool aValue)
{
  // An unchanged value sends no notification, so OnPitchSounding fires only on real changes.
  if (aValue == fNoteIsDown)
    return;
  fNoteIsDown = aValue;
  if (OnPitchSounding)
    OnPitchSounding(this, aValue);
}

void tInstAudioInput::AudioInData(const tArrayOfPitchData& aPitchDataBuffer)
{
  if (!InstrumentManager() || aPitchDataBuffer.empty())
    return;
  switch (InstrumentManager()->AudioInMode()) {
    case tAudioProcessingMode::apmPitchRealTime: {
      tListOfPitch pitches(true);
      const int duration = GetSampleRateParameters().SubBufferLength;
      for (const tPitchData& data : aPitchDataBuffer)
        pitches.Add(std::make_unique<tPitchItem>(data, duration));
      PostInstEvent(tInstEvent::iePitchData, &pitches);
      break;
    }
    case tAudioProcessingMode::apmPitchSlow: {
      // Only the buffer's first pitch counts. A value of 0 or below means no tone (-1), and
      // anything above 127 is clamped to 127.
      int tone = aPitchDataBuffer.front().Tone;
      if (tone <= 0)
        tone = -1;
      else if (tone > 127)
        tone = 127;
      const auto* dragTone = dynamic_cast<const tMngrDragTone*>(InstrumentManager());
      // A tone below 32, a manager that is not a drag-tone manager, or recording switched off all
      // release a held note.
      if (tone >= 32 && dragTone && dragTone->AudioRecordingEnabled()) {
        if (!fNoteIsDown)
          ExternalToneEvent(cToneOn, tone, 0);
        else if (tone != GetHoverMidiTone())
          ExternalToneEvent(cToneChanged, tone, 0);
      } else if (fNoteIsDown)
        ExternalToneEvent(cToneOff, -1, 0);
      break;
    }
    default: break;
  }
}

void tInstAudioInput::ExternalToneEvent(int aKind, int aTone, int aVelocity)
{
  tInstExternal::ExternalToneEvent(aKind, aTone, aVelocity);
  // NoteIsDown is cleared before the hover tone and the release, so OnPitchSounding sees the
  // change first.
  if (aKind == cToneOff) {
    SetNoteIsDown(false);
    SetHoverMidiTone(-1);
    PostInstEvent(tInstEvent::ieMouseUp, {});
    return;
  }
  SetHoverMidiTone(aTone);
  if (aKind == cToneOn) {
    SetNoteIsDown(true);
    PostInstEvent(tInstEvent::ieMouseDown, InstrumentsHoverTone());
  }
}

void tInstAudioInput::TimeEventReceived(QObject* aSender)
{
  tInstExternal::TimeEventReceived(aSender);
  // The time limit releases like a tone off, but here the hover tone is cleared after the release
  // is posted.
  if (fTimeLimitReached && fNoteIsDown) {
    SetNoteIsDown(false);
    PostInstEvent(tInstEvent::ieMouseUp, {});
    SetHoverMidiTone(-1);
  }
}
