/*
 * Turns MIDI keys, mouse tones and sung pitches into pitch items for the selected question voice
 * of a pitch voice list, moves the shared hover tone with them, and reports them to the
 * instruments and the exercise. Sung pitches enter through DoInstrumentPitchData: unless the first
 * pitch was already sent or the list does not wait for an answer, they must first pass the
 * stable-pitch detector; they are then appended to the question's pitch list and sent to
 * instruments in batches. A held MIDI or mouse tone lives in fMidiPitchInput, and a repeating
 * timer re-sends it as a two-item queue until DoToneStop closes it and moves it into the pitch
 * list. Sung samples are gathered as raw bytes that PlayRecordedAudioStream plays back, with a
 * single-shot timer reporting the end.
 */
#include "input/uMngr.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSDialogs.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoiceLists.h"
#include "sound/uAudioOutput.h"
#include "sound/uMidiPlayer.h"
#include "theory/uNote_RealTime.h"

#include <QBuffer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Serves both as the MIDI timer's interval and as the duration given to each queued MIDI pitch
// item.
constexpr int cMidiPitchTickMs = 50;
// Sung pitches reach the instruments in batches longer than this.
constexpr int cAudioBatchMs = 100;
// The stable-pitch detector: buffer size and how many of the newest items must agree.
constexpr int cStableBufferSize = 12;
constexpr int cStableBuffers = 8;

// Every pitch item time in this file comes from this truncated tick count.
int Now()
{
  return int(OSTickCount());
}

bool IsStaff(const tInstBase* aInstrument)
{
  return aInstrument != nullptr && aInstrument->InstrumentType() == tInstrumentType::instStaff;
}

bool IsMidiInput(const tInstBase* aInstrument)
{
  return aInstrument != nullptr && aInstrument->InstrumentType() == tInstrumentType::instMidiInput;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tMidiPitchInput

void tMidiPitchInput::AddPitchItem(tInstBase* aInstrument, int aMidiTone, int8_t aAccentuation)
{
  if (fPitchItem != nullptr)
    kvWarnInternal(QStringLiteral("tMidiPitchInput.AddPitchItem: fMidiPitchItem is assigned"));
  // A held tone starts now with duration -1; DoToneStop later gives it an end time.
  fPitchItem = std::make_unique<tPitchItem>(aMidiTone, aAccentuation, Now(), -1);
  fInstrument = aInstrument;
}

std::unique_ptr<tPitchItem> tMidiPitchInput::ClearPitchItem()
{
  fInstrument = nullptr;
  // Ownership passes to the caller and fPitchItem is left empty.
  return std::move(fPitchItem);
}

void tMidiPitchInput::FreePitchItem()
{
  fPitchItem.reset();
  fInstrument = nullptr;
}

int tMidiPitchInput::MidiTone() const
{
  // With no held item this is -1, so it never equals the positive tone of a real note.
  return fPitchItem != nullptr ? fPitchItem->MidiTone() : -1;
}

int8_t tMidiPitchInput::Accentuation() const
{
  return fPitchItem != nullptr ? fPitchItem->Accentuation() : int8_t(0);
}

// ---------------------------------------------------------------------------------------------
// tMngrPitch: construction and settings

tMngrPitch::tMngrPitch(QObject* aOwner)
    : tMngrDragTone(aOwner), fAudioPitchItemQueue(std::make_unique<tListOfPitch>(false)),
      fMidiPitchItemQueue(std::make_unique<tListOfPitch>(true)),
      fStablePitchDetect(std::make_unique<tStablePitchDetect>(cStableBufferSize, cStableBuffers)),
      fAnswerPlaybackTimer(std::make_unique<QTimer>()), fMidiPitchTimer(std::make_unique<QTimer>()),
      fAudioOutput(gAudioOutput.get())
{
  // Defaults are real-time pitch processing, melody MIDI mode and audio recording off.
  fAudioProcessingType = tAudioProcessingMode::apmPitchRealTime;
  fMidiMode = tMidiMode::mmMelody;
  fAudioRecording = false;
  // The MIDI timer repeats every tick; the playback timer below is single-shot, and its interval
  // is set for each playback.
  fMidiPitchTimer->setInterval(cMidiPitchTickMs);
  fMidiPitchInput.Timer = fMidiPitchTimer.get();
  QObject::connect(fMidiPitchTimer.get(), &QTimer::timeout, this, [this] { MidiPitchTimerFired(); });
  fAnswerPlaybackTimer->setSingleShot(true);
  QObject::connect(fAnswerPlaybackTimer.get(), &QTimer::timeout, this, [this] { AudioAnswerPlaybackFinished(); });
}

tMngrPitch::~tMngrPitch()
{
  // Playback, the MIDI timer, queued sung items and any held item are all released before the
  // members go away.
  StopRecordedAudioStream();
  fMidiPitchTimer->stop();
  ClearAudioQueue();
  fMidiPitchInput.FreePitchItem();
}

void tMngrPitch::SetVoiceList(tVoiceListStaff* aVoiceList)
{
  tMngrDragTone::SetVoiceList(aVoiceList);
  // The base class takes the list first; a list that is not a pitch list only warns and leaves
  // fPitchVoicelist unchanged.
  auto* pitch = dynamic_cast<tVoiceListPitch*>(aVoiceList);
  if (aVoiceList != nullptr && pitch == nullptr) {
    kvWarnInternal(
        OSFormat(QStringLiteral("tMngrPitch.SetVoiceList: aVoicelist Assigned:%d is tVoiceListPitch:%d"), {1, 0}));
    return;
  }
  // Queued sung items point into the old list's pitches, so a switch of lists empties the queue
  // first.
  if (pitch != fPitchVoicelist)
    ClearAudioQueue();
  fPitchVoicelist = pitch;
}

tVoiceItemPitchList* tMngrPitch::QuestionPitchList() const
{
  if (fPitchVoicelist == nullptr || fPitchVoicelist->QuestionVoiceSelected() == nullptr)
    return nullptr;
  // Returns null when no question voice is selected.
  return fPitchVoicelist->GetRelatedPitchList(nullptr);
}

void tMngrPitch::ClearAudioQueue()
{
  fAudioPitchItemQueue->Clear();
  // Forgetting which list the queue pointed into and its count means DoInstrumentPitchData starts
  // the next batch without a stale check.
  fQueuedPitchList = nullptr;
  fQueuedPitchListCount = 0;
}

void tMngrPitch::SetRecordedTempoFromPlayer()
{
  if (fPitchVoicelist != nullptr && fMidiPlayer != nullptr)
    fPitchVoicelist->SetRecordedTempo(fMidiPlayer->GetTempo(false));
}

void tMngrPitch::SetReadOnly(bool aValue)
{
  // An unchanged state returns at once; otherwise read-only disables whichever kind of recording
  // is in use, audio or MIDI, and leaving it enables that kind again.
  if (aValue == IsReadOnly())
    return;
  tMngrDragTone::SetReadOnly(aValue);
  if (fRecordingIsAudio)
    SetAudioRecordingEnabled(!aValue);
  else
    SetMidiRecordingEnabled(!aValue);
}

void tMngrPitch::SetMidiRecordingEnabled(bool aValue)
{
  // Enabling resets the queue, the detector, the recorded bytes and both first-event flags, and
  // takes the tempo from the player. Disabling stops the timer and closes any held tone with force
  // and free set.
  if (aValue) {
    ClearAudioQueue();
    fStablePitchDetect->Clear();
    fRecordedAudioStream.clear();
    SetRecordedTempoFromPlayer();
    fFirstAudioEventSent = false;
    fFirstMidiEventSent = false;
  } else {
    fMidiPitchTimer->stop();
    if (fMidiPitchInput.NoteIsOn())
      DoToneStop(fMidiPitchInput.fInstrument, nullptr, true, true);
  }
}

void tMngrPitch::SetAudioRecordingEnabled(bool aValue)
{
  if (aValue) {
    StopRecordedAudioStream();
    fRecordedAudioStream.clear();
    ClearAudioQueue();
    fStablePitchDetect->Clear();
    // Starting an audio take also empties the selected question's related pitch list, so the take
    // begins with no old pitches.
    if (fPitchVoicelist != nullptr)
      if (tVoiceStaff* question = fPitchVoicelist->QuestionVoiceSelected())
        fPitchVoicelist->GenericItemList().ClearRelatedPitchList(question);
    SetRecordedTempoFromPlayer();
    fFirstAudioEventSent = false;
    fFirstMidiEventSent = false;
    // fReadOnly is cleared directly here and set again when audio recording stops.
    fReadOnly = false;
    tMngrDragTone::SetAudioRecordingEnabled(true);
  } else {
    tMngrDragTone::SetAudioRecordingEnabled(false);
    NotifyHoverToneState();
    if (fOnPitchSounding)
      fOnPitchSounding(this, false);
    if (fRecordingIsAudio)
      fReadOnly = true;
  }
}

void tMngrPitch::SetDragState(tDragState aState)
{
  if (aState == fDragState)
    return;
  fDragState = aState;
  // Only during audio recording does the pitch-sounding callback learn whether a tone is now being
  // dragged.
  if (fAudioRecording && fOnPitchSounding)
    fOnPitchSounding(this, aState == tDragState::dsDragOn);
}

// ---------------------------------------------------------------------------------------------
// Reports

void tMngrPitch::FirstPitchRecorded(const tPitchItem& aItem)
{
  if (fFirstAudioEventSent || fFirstMidiEventSent)
    kvWarnInternal(QStringLiteral("tMngrPitch.FirstPitchRecorded: First pitch already sent"));
  // An item carrying audio samples counts as the first sung pitch, any other as the first MIDI
  // pitch; both report the item's start time.
  if (!aItem.Audio.empty()) {
    fFirstAudioEventSent = true;
    NotifyExercise(tManagerEvent::meFirstPitchAudio, {}, aItem.TimeBegin());
  } else {
    fFirstMidiEventSent = true;
    NotifyExercise(tManagerEvent::meFirstPitchMidi, {}, aItem.TimeBegin());
  }
}

void tMngrPitch::NotifyHoverToneState()
{
  const tInstEvent event = fDragState == tDragState::dsDragOn || fDragState == tDragState::dsDragPlay
                               ? tInstEvent::ieToneEnter
                               : tInstEvent::ieToneLeave;
  // Notifying an instrument can change fInstList, so a copy is walked; instruments removed in the
  // meantime are skipped, as are staves.
  const tInstList snapshot = fInstList;
  for (tInstBase* instrument : snapshot) {
    if (IsStaff(instrument) || std::find(fInstList.begin(), fInstList.end(), instrument) == fInstList.end())
      continue;
    NotifyInstrument(event, instrument, fHoverTone.get());
  }
}

// ---------------------------------------------------------------------------------------------
// Sung pitches

void tMngrPitch::AddAudioPitchItem(std::unique_ptr<tPitchItem> aItem, tVoiceItemPitchList& aPitchList)
{
  // The reference is taken before the move: the pitch list owns the item, and the queue only
  // refers to it.
  tPitchItem& item = *aItem;
  aPitchList.ListOfPitch().Add(std::move(aItem));
  fAudioPitchItemQueue->AddReference(item);
  fQueuedPitchList = &aPitchList;
  fQueuedPitchListCount = aPitchList.ListOfPitch().Count();
  // The first sung pitch is reported only for an item with the audio-trigger-open option.
  if (!fFirstAudioEventSent && item.GetOption(tPitchItemOption::pioAudioTriggerOpen))
    FirstPitchRecorded(item);
  // The item's float samples are appended as raw bytes, four per sample on the usual float size.
  if (fStoreRecording && !item.Audio.empty())
    fRecordedAudioStream.append(reinterpret_cast<const char*>(item.Audio.data()),
                                qsizetype(item.Audio.size() * sizeof(float)));
}

void tMngrPitch::DoInstrumentPitchData(tInstBase* /*aSender*/, tListOfPitch* aPitches)
{
  tVoiceItemPitchList* pitchList = QuestionPitchList();
  // Sung data is ignored unless audio recording runs, a question pitch list exists and no MIDI
  // tone is being ticked.
  if (pitchList == nullptr || !fAudioRecording || fMidiPitchTimer->isActive() || aPitches == nullptr ||
      fPitchVoicelist == nullptr)
    return;
  // Queued items point into the pitch list: once that list was replaced or emptied they are gone.
  if (fAudioPitchItemQueue->Count() > 0 &&
      (pitchList != fQueuedPitchList || pitchList->ListOfPitch().Count() < fQueuedPitchListCount))
    ClearAudioQueue();

  // After the first pitch was sent, or when the list does not wait for an answer, every incoming
  // item is copied straight into the pitch list.
  if (fFirstAudioEventSent || fPitchVoicelist->AnswerWaitTiming() == tAnswerWaitTiming::uatNoWaiting) {
    for (int i = 0; i < aPitches->Count(); ++i)
      AddAudioPitchItem((*aPitches)[i].Copy(), *pitchList);
  } else {
    // Before that, nothing is stored until the detector reports the input stable; its buffered
    // items are then moved out.
    if (!fStablePitchDetect->AddIsStable(*aPitches))
      return;
    // The detector hands its buffered items over to the pitch list.
    const int count = fStablePitchDetect->Count();
    std::vector<tPitchItem*> items;
    items.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
      items.push_back(fStablePitchDetect->Items(i));
    // Ownership is switched off only for this Clear, so the items survive it; each is then owned
    // by a unique_ptr and the pitch list, and the detector owns its later buffers again.
    fStablePitchDetect->SetOwnsObjects(false);
    fStablePitchDetect->Clear();
    fStablePitchDetect->SetOwnsObjects(true);
    for (tPitchItem* item : items)
      AddAudioPitchItem(std::unique_ptr<tPitchItem>(item), *pitchList);
  }

  pitchList->ProcessNewPitches(int32_t(fPitchVoicelist->ReferenceTimeStamp()), nullptr);
  // Instruments hear only batches spanning more than cAudioBatchMs. Example: queued items spanning
  // 60 ms wait for more input, while 120 ms are sent out.
  if (fAudioPitchItemQueue->Count() == 0 || fAudioPitchItemQueue->GetTimeSpan() <= cAudioBatchMs)
    return;

  const tPitchItem& last = (*fAudioPitchItemQueue)[fAudioPitchItemQueue->Count() - 1];
  // When the newest pitch differs from the hover tone, a sounding hover tone is left first; a
  // pitch of 0 keeps the old tone, and a positive tone is entered as dragged.
  if (last.MidiTone() != fHoverTone->GetTone()) {
    if (fHoverTone->GetTone() > 0) {
      SetDragState(tDragState::dsOff);
      NotifyHoverToneState();
    }
    if (last.MidiTone() != 0)
      SetHoverTone(last.MidiTone());
    if (fHoverTone->GetTone() > 0)
      SetDragState(tDragState::dsDragOn);
    NotifyHoverToneState();
  }
  // Once a batch is sent the queue is emptied and the exercise hears that the user is active.
  NotifyInstruments(tInstEvent::iePitchData, fAudioPitchItemQueue.get());
  ClearAudioQueue();
  NotifyExercise(tManagerEvent::meUserIsActive, {}, 0);
}

// ---------------------------------------------------------------------------------------------
// Held tones

void tMngrPitch::SetPitchDragTone(tInstBase* aSender, tNote* aNote)
{
  if (aNote == nullptr)
    return;
  if (aSender == nullptr) {
    kvWarnInternal(QStringLiteral("tMngrPitch.SetPitchDragTone: aSender not assigned"));
    return;
  }
  if (IsStaff(aSender))
    return;
  const int tone = aNote->GetTone();
  tDragState target = tDragState::dsDragPlay;
  // While MIDI is recorded, a still-held tone is closed first, the new tone starts a pitch item
  // and the timer, and the drag state becomes dsDragOn rather than dsDragPlay.
  if (MidiRecordingEnabled()) {
    if (fMidiPitchInput.NoteIsOn())
      DoToneStop(fMidiPitchInput.fInstrument, nullptr, false, true);
    // Accentuation is kept only for a MIDI input with velocity use on and a value of 7 or more;
    // otherwise 0.
    const int8_t accent =
        IsMidiInput(aSender) && MidiInUseVelocity() && aNote->Accentuation() >= 7 ? aNote->Accentuation() : int8_t(0);
    fMidiPitchInput.AddPitchItem(aSender, tone, accent);
    if (tone > 0 && !fFirstMidiEventSent)
      FirstPitchRecorded(*fMidiPitchInput.fPitchItem);
    SendMidiPitchItem(true);
    NotifyExercise(tManagerEvent::meUserIsActive, {}, 0);
    target = tDragState::dsDragOn;
  }
  // A MIDI key with a positive tone sounds through the MIDI player; any other sender plays the
  // hover tone. Outside recording the old hover tone is left before the new one is set.
  if (IsMidiInput(aSender) && tone > 0) {
    if (!MidiRecordingEnabled()) {
      SetDragState(tDragState::dsOff);
      NotifyHoverToneState();
    }
    SetHoverTone(tone);
    SetDragState(target);
    DoNoteOn(aSender, aNote);
  } else {
    // A tone of 0 keeps the previous hover tone.
    if (tone != 0)
      SetHoverTone(tone);
    SetDragState(target);
    PlayHovertone(true, aSender, nullptr);
  }
  NotifyHoverToneState();
}

void tMngrPitch::DoToneStop(tInstBase* aSender, tNote* aNote, bool aForce, bool aFree)
{
  if (aSender == nullptr) {
    kvWarnInternal(QStringLiteral("tMngrPitch.DoToneStop: aSender not assigned"));
    return;
  }
  if (IsStaff(aSender))
    return;
  // The held item is closed only when forced or while recording, and only if aNote is null or
  // matches the held tone; it then gets its end time and, with a question pitch list, moves there.
  if ((aForce || MidiRecordingEnabled()) && fMidiPitchInput.NoteIsOn() &&
      (aNote == nullptr || aNote->GetTone() == fMidiPitchInput.MidiTone())) {
    fMidiPitchTimer->stop();
    fMidiPitchInput.fPitchItem->SetTimeEnd(Now());
    if (tVoiceItemPitchList* pitchList = QuestionPitchList()) {
      pitchList->ListOfPitch().Add(fMidiPitchInput.ClearPitchItem());
      pitchList->ProcessNewPitches(int32_t(fPitchVoicelist->ReferenceTimeStamp()), nullptr);
    }
  }
  // With aFree any held item is discarded and the timer stopped.
  if (aFree) {
    fMidiPitchTimer->stop();
    fMidiPitchInput.FreePitchItem();
  }
  if (IsMidiInput(aSender)) {
    DoNoteOff(aSender, aNote);
    // Releasing a MIDI key other than the hover tone stops only that key's sound and leaves the
    // drag state unchanged.
    if (aNote != nullptr && aNote->GetTone() != fHoverTone->GetTone())
      return;
  } else {
    PlayHovertone(false, aSender, nullptr);
  }
  // The drag state falls back to hover or off as IsHoverOrDrag reports.
  SetDragState(IsHoverOrDrag() ? tDragState::dsHover : tDragState::dsOff);
  NotifyHoverToneState();
}

void tMngrPitch::DoNoteOn(tInstBase* aSender, tNote* aNote)
{
  if (fMidiPlayer == nullptr) {
    kvWarnInternal(QStringLiteral("tMngrPitch.DoNoteOn: MidiPlayer not assigned"));
    return;
  }
  // Sound is produced only when tones are played and a note is given.
  if (fPlayTones && aNote != nullptr)
    fMidiPlayer->NoteOn(aNote, tMainProfile::Create(GetMainProfileID(aSender)));
}

void tMngrPitch::DoNoteOff(tInstBase* aSender, tNote* aNote)
{
  if (fMidiPlayer == nullptr) {
    kvWarnInternal(QStringLiteral("tMngrPitch.DoNoteOff: MidiPlayer not assigned"));
    return;
  }
  if (fPlayTones && aNote != nullptr)
    fMidiPlayer->NoteOff(aNote, tMainProfile::Create(GetMainProfileID(aSender)));
}

void tMngrPitch::SendMidiPitchItem(bool aIsFirst)
{
  tListOfPitch& queue = *fMidiPitchItemQueue;
  // A first call restarts the queue with a copy of the held item lasting one tick and starts the
  // timer.
  if (aIsFirst) {
    queue.Clear();
    if (fMidiPitchInput.NoteIsOn()) {
      auto copy = fMidiPitchInput.fPitchItem->Copy();
      copy->SetDuration(cMidiPitchTickMs);
      queue.Add(std::move(copy));
    }
    fMidiPitchTimer->start();
  } else if (queue.Count() == 0) {
    kvWarnInternal(
        OSFormat(QStringLiteral("tMngrPitch.SendMidiPitchItem: aIsFirst:%d Count:%d"), {int(aIsFirst), queue.Count()}));
  } else {
    // Later ticks close item 0 at now and keep item 1 as a one-tick item starting there. Example:
    // item 0 begins at 1000; at 1050 it ends at 1050 and item 1 is added at 1050 for 50 ms; at
    // 1100 item 0 ends at 1100 and item 1 moves to 1100.
    const int now = Now();
    queue[0].SetTimeEnd(now);
    if (queue.Count() == 1) {
      queue.Add(std::make_unique<tPitchItem>(fMidiPitchInput.MidiTone(), fMidiPitchInput.Accentuation(), now,
                                             cMidiPitchTickMs));
    } else {
      queue[1].SetTimeBegin(queue[0].TimeEnd());
      queue[1].SetDuration(cMidiPitchTickMs);
    }
  }
  // The queue is passed to the pitch list on each tick; the held item itself is stored only in
  // DoToneStop.
  if (tVoiceItemPitchList* pitchList = QuestionPitchList())
    pitchList->ProcessNewPitches(int32_t(fPitchVoicelist->ReferenceTimeStamp()), &queue);
  NotifyInstruments(tInstEvent::iePitchData, &queue);
}

void tMngrPitch::MidiPitchTimerFired()
{
  // An exception stops the timer so the failing tick does not repeat, then it is shown.
  try {
    if (!fMidiPitchInput.NoteIsOn())
      kvWarnInternal(QStringLiteral("tMngrPitch.MidiPitchTimerFired: fMidiPitchInput.NoteIsOn = false"));
    SendMidiPitchItem(false);
  } catch (const std::exception& e) {
    fMidiPitchTimer->stop();
    OSShowException(tOSMessageType::omtException, QStringLiteral("tMngrPitch.MidiPitchTimerFired"), e);
  }
}

// ---------------------------------------------------------------------------------------------
// Instrument handlers

void tMngrPitch::DoInstrumentToneEnter(tInstBase* aSender, tNote* aNote)
{
  if (IsStaff(aSender))
    return;
  tMngrDragTone::DoInstrumentToneEnter(aSender, aNote);
  // Entering a tone re-runs the drag only while a held MIDI tone differs from the new hover tone,
  // so sliding with a tone held switches it.
  if (!fMidiPitchInput.NoteIsOn() || fHoverTone->GetTone() == fMidiPitchInput.MidiTone())
    return;
  if (fDragState == tDragState::dsDragOn || fDragState == tDragState::dsDragPlay)
    SetPitchDragTone(aSender, aNote);
  else
    kvWarnInternal(
        OSFormat(QStringLiteral("tMngrPitch.DoInstrumentToneEnter: DragState:%s"), {DragStateName(fDragState)}));
}

void tMngrPitch::DoInstrumentToneLeave(tInstBase* aSender, tNote* aNote)
{
  if (IsStaff(aSender))
    return;
  tMngrDragTone::DoInstrumentToneLeave(aSender, aNote);
}

void tMngrPitch::DoInstrumentMouseDown(tInstBase* aSender, tNote* aNote, bool aIsTonePlay)
{
  // A tone-play press only sounds the tone; any other press starts a drag.
  if (aIsTonePlay) {
    if (aNote != nullptr && aNote->GetTone() != 0)
      SetHoverTone(aNote->GetTone());
    PlayHovertone(true, aSender, nullptr);
  } else {
    SetPitchDragTone(aSender, aNote);
  }
}

void tMngrPitch::DoInstrumentMouseUp(tInstBase* aSender, tNote* aNote, bool aIsToneStop)
{
  if (aIsToneStop)
    PlayHovertone(false, aSender, nullptr);
  else
    DoToneStop(aSender, aNote, false, false);
}

void tMngrPitch::DoInstrumentMidiNoteOn(tInstBase* aSender, const tMidiInputInfo& aInfo)
{
  SetPitchDragTone(aSender, aInfo.Note.get());
}

void tMngrPitch::DoInstrumentMidiNoteOff(tInstBase* aSender, const tMidiInputInfo& aInfo)
{
  DoToneStop(aSender, aInfo.Note.get(), false, false);
}

// ---------------------------------------------------------------------------------------------
// The recording

int tMngrPitch::RecordedAudioDuration() const
{
  // Scales the byte size of the recording by a fixed factor to get the playback length, used as
  // the timer interval in milliseconds.
  return int(std::nearbyint(double(fRecordedAudioStream.size()) * 0.005668934240362812));
}

void tMngrPitch::PlayRecordedAudioStream()
{
  if (fAudioOutput != nullptr)
    fAudioOutput->StopAll();
  fAnswerPlaybackTimer->stop();
  fRecordedAudioPlaylistEntry.reset();
  const int duration = RecordedAudioDuration();
  // With nothing recorded or no audio output, the end is reported at once.
  if (duration <= 0 || fAudioOutput == nullptr) {
    NotifyExercise(tManagerEvent::meAudioPlaybackEnd, {}, 0);
    return;
  }
  fAnswerPlaybackTimer->setInterval(duration);
  QBuffer stream(&fRecordedAudioStream);
  stream.open(QIODevice::ReadOnly);
  fRecordedAudioPlaylistEntry = fAudioOutput->PlayRawStream(stream, false);
  // After the computed length the timer calls AudioAnswerPlaybackFinished.
  fAnswerPlaybackTimer->start();
}

void tMngrPitch::AudioAnswerPlaybackFinished()
{
  try {
    // The end is reported before playback is stopped and the entry released.
    NotifyExercise(tManagerEvent::meAudioPlaybackEnd, {}, 0);
    StopRecordedAudioStream();
  } catch (const std::exception& e) {
    fAnswerPlaybackTimer->stop();
    OSShowException(tOSMessageType::omtException, QStringLiteral("tMngrPitch.AudioAnswerPlaybackFinished"), e);
  }
}

void tMngrPitch::StopRecordedAudioStream()
{
  // With nothing playing only the timer is stopped.
  if (fRecordedAudioPlaylistEntry) {
    if (fAudioOutput != nullptr)
      fAudioOutput->Stop(fRecordedAudioPlaylistEntry);
    fRecordedAudioPlaylistEntry.reset();
  }
  fAnswerPlaybackTimer->stop();
}
