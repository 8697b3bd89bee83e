/*
 * Plays back the tracks filled by the MIDI player, one step at a time. PutData appends MIDI
 * messages, gaps and callback words to a track, and each event's Position is the ticks added
 * before it. PlayStart rewinds every track and runs the first step on the calling thread. Each
 * Step sends what is due on every track at the current tick, moves those tracks past one gap, and
 * then runs or schedules the track that is furthest behind. Messages are collected per output,
 * duplicate note-ons are removed before sending, and callback words reach the main thread through
 * a weak handle to the player.
 */
#include "sound/uMidiPlayer.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uMainThread.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSDialogs.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <climits>
#include <cmath>

QString DataTypeText(tDataTypes aType)
{
  switch (aType) {
    case tDataTypes::dtEmpty: return QStringLiteral("Empty");
    case tDataTypes::dtMidi: return QStringLiteral("Midi");
    case tDataTypes::dtTimer: return QStringLiteral("Timer");
    case tDataTypes::dtCall: return QStringLiteral("Call");
  }
  return {};
}

namespace {

// Whole milliseconds of a tick length; a tempo of 0 or less plays everything at once.
int32_t RoundedMs(int32_t aTicks, int32_t aTempo)
{
  if (aTempo <= 0)
    return 0;
  return int32_t(std::nearbyint(TicksToMs(aTicks, aTempo)));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tPlayBufferTrack

void tPlayBufferTrack::Clear()
{
  // Only the counters are reset; the allocated events stay, which is why callers also call
  // SetSize(0).
  ResetPlaying();
  LastEventIndex = -1;
  fMidiAttackOffset = 0;
  fAddedTicks = 0;
}

void tPlayBufferTrack::ResetPlaying()
{
  fPlayedTicks = 0;
  fNextEventIndex = 0;
  fIsFinished = false;
}

// A track whose last event is a gap is not marked finished here, so it stays alive until Step
// reaches the end of that gap.
void tPlayBufferTrack::NextEvent()
{
  if (!ThereAreEvents())
    return;
  const tDataTypes passed = Events[size_t(fNextEventIndex)].DataType;
  ++fNextEventIndex;
  if (!ThereAreEvents() && passed != tDataTypes::dtTimer)
    fIsFinished = true;
}

// Searches backwards past trailing MIDI and call events for the last gap. For example, with a last
// gap of 100, RemoveTime(30) leaves 70 and lowers the added ticks by 30.
bool tPlayBufferTrack::RemoveTime(int32_t aTime)
{
  for (int i = LastEventIndex; i >= 0; --i) {
    tPlayBufferEvent& event = Events[size_t(i)];
    if (event.DataType != tDataTypes::dtTimer)
      continue;
    if (event.Data < aTime)
      return false;
    event.Data -= aTime;
    fAddedTicks -= aTime;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Per-output collection

void tMidiEventList::RemoveDoubleTones()
{
  // The low 16 bits hold the status (note-on plus channel) and the key, and bits 16 to 23 hold the
  // velocity. Notes on different channels therefore never match. For 0x403C90 followed by
  // 0x603C90, the earlier, softer message is erased.
  size_t i = 0;
  while (i < fItems.size()) {
    const uint32_t message = fItems[i];
    if ((message & 0xF0) != 0x90) {
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < fItems.size() && (fItems[j] & 0xFFFF) != (message & 0xFFFF))
      ++j;
    if (j == fItems.size()) {
      ++i;
      continue;
    }
    const uint32_t velocity = (message >> 16) & 0xFF;
    const uint32_t laterVelocity = (fItems[j] >> 16) & 0xFF;
    if (laterVelocity < velocity) {
      fItems.erase(fItems.begin() + long(j));
      ++i;
    } else {
      // The earlier (softer or equal) one goes; the message now at i is looked at next.
      fItems.erase(fItems.begin() + long(i));
    }
  }
}

// Without an output the messages are dropped with a warning rather than sent anywhere.
void tMidiEventList::SendAllEvents()
{
  if (fItems.empty())
    return;
  if (!fMidiOutDevice) {
    kvWarnInternal(QStringLiteral("tMidiEventList.SendAllEvents: MidiOutDevice not assigned"));
    return;
  }
  for (uint32_t message : fItems)
    fMidiOutDevice->SendMidiEvent(message);
}

// There are only two slots. An event goes to the slot that already has its output, otherwise to
// the first free slot; a third output in one step is dropped with a warning.
void tMidiDeviceEvents::AddEvent(tMidiOut* aMidiOut, uint32_t aMidiEvent)
{
  for (auto& list : fDeviceEventList)
    if (list.MidiOutDevice() == aMidiOut) {
      list.fItems.push_back(aMidiEvent);
      return;
    }
  for (auto& list : fDeviceEventList)
    if (!list.MidiOutDevice()) {
      list.SetMidiOutDevice(aMidiOut);
      list.fItems.push_back(aMidiEvent);
      return;
    }
  kvWarnInternal(QStringLiteral("tMidiDeviceEvents.AddEvent: length of fDeviceEventList must be increased"));
}

void tMidiDeviceEvents::ClearAllEvents()
{
  for (auto& list : fDeviceEventList) {
    list.fItems.clear();
    list.SetMidiOutDevice(nullptr);
  }
}

void tMidiDeviceEvents::RemoveDoubleTones()
{
  for (auto& list : fDeviceEventList)
    list.RemoveDoubleTones();
}

void tMidiDeviceEvents::SendAllEvents()
{
  for (auto& list : fDeviceEventList)
    list.SendAllEvents();
}

// ---------------------------------------------------------------------------------------------
// tBufferPlayer

tBufferPlayer::tBufferPlayer(std::recursive_mutex& aLock, bool aStartTimer)
    : fLock(aLock), fTimerThread(std::make_unique<tTimerThread>(!aStartTimer)),
      fSelf(std::make_shared<tBufferPlayer*>(this))
{
  // Room for 64 messages per output, so ordinary steps do not allocate on the timer thread.
  for (auto& list : {0, 1})
    fMidiDeviceEvents.List(list).fItems.reserve(64);
  // Leaves two empty tracks: track 0, which Step mutes unless the metronome sound is on, and track
  // 1.
  ClearAll();
  fTempo = 90;
}

tBufferPlayer::~tBufferPlayer()
{
  // The timer thread is stopped and joined before fSelf is released, so callbacks already queued
  // on the main thread see an expired handle and do nothing.
  ClearAll();
  fTimerThread->Terminate();
  fTimerThread->WaitFor();
  fSelf.reset();
}

bool tBufferPlayer::UsesOutput(const tMidiOut* aDevice) const
{
  std::lock_guard lock(fLock);
  for (const auto& track : fTracks)
    for (int i = 0; i <= track->LastEventIndex; ++i)
      if (track->Events[size_t(i)].MidiOut == aDevice)
        return true;
  return false;
}

void tBufferPlayer::TimerInit()
{
  // Under the lock, unlike the rest of the settings: the timer thread may be stepping the tracks.
  std::lock_guard lock(fLock);
  for (auto& track : fTracks)
    track->ResetPlaying();
  fIsPlaying = false;
  fTimerThread->SetEnabled(false);
  fNewTempoPending = false;
  fCallbackDelay = 0;
}

// Clearing the timer's events drops pending steps and delayed callbacks. A TimeCallBack already
// waiting for the lock returns because fIsPlaying is false.
void tBufferPlayer::ClearAll()
{
  std::lock_guard lock(fLock);
  fIsPlaying = false;
  fTimerThread->ClearTimerEvents();
  fTimerThread->SetEnabled(false);
  fNewTempoPending = false;
  fTracksFilledTicks = 0;
  SetTrackCount(2);
  for (auto& track : fTracks) {
    track->Clear();
    track->SetSize(0);
  }
}

void tBufferPlayer::ClearTracks()
{
  std::lock_guard lock(fLock);
  for (auto& track : fTracks) {
    track->Clear();
    track->SetSize(0);
  }
}

// Growing goes through EnsureTrack, so added tracks get the leading gap for ticks already filled.
void tBufferPlayer::SetTrackCount(int aValue)
{
  while (int(fTracks.size()) > aValue)
    fTracks.pop_back();
  if (int(fTracks.size()) < aValue)
    EnsureTrack(aValue - 1);
}

// A track created after filling has begun starts with a gap of fTracksFilledTicks that is already
// counted as played. For example, with 3360 ticks filled, Events[0] is a 3360-tick gap and the
// next index is 1. PlayStart later rewinds the track, so this gap is then played normally.
void tBufferPlayer::EnsureTrack(int32_t aTrackIndex)
{
  while (int(fTracks.size()) <= aTrackIndex) {
    auto track = std::make_unique<tPlayBufferTrack>(int32_t(fTracks.size()));
    track->Clear();
    if (fTracksFilledTicks > 0) {
      track->SetSize(tPlayBufferTrack::cGrowBy);
      track->LastEventIndex = 0;
      track->Events[0] = tPlayBufferEvent{fTracksFilledTicks, 0, tDataTypes::dtTimer, nullptr};
      track->IncTicksAdded(fTracksFilledTicks);
      track->AddPlayedTicks(fTracksFilledTicks);
      track->SetNextEventIndex(1);
    }
    fTracks.push_back(std::move(track));
  }
}

// A MIDI message without an output, a gap of zero or less, or a negative track is rejected. The
// event stores the ticks added so far as its position; a gap also advances that count.
void tBufferPlayer::PutData(tMidiOut* aMidiOut, int32_t aTrackIndex, int32_t aData, tDataTypes aDataType)
{
  if (aDataType == tDataTypes::dtMidi && !aMidiOut) {
    kvWarnInternal(OSFormat("tBufferPlayer.PutData: DataType:%s aMidiOut not assigned", {DataTypeText(aDataType)}));
    return;
  }
  if (aDataType == tDataTypes::dtTimer && aData <= 0) {
    kvWarnInternal(OSFormat("tBufferPlayer.PutData: DataType:%s Data:%d", {DataTypeText(aDataType), aData}));
    return;
  }
  if (aTrackIndex < 0)
    return;
  std::lock_guard lock(fLock);
  EnsureTrack(aTrackIndex);
  tPlayBufferTrack& track = *fTracks[size_t(aTrackIndex)];
  ++track.LastEventIndex;
  if (track.LastEventIndex >= track.Size())
    track.SetSize(track.Size() + tPlayBufferTrack::cGrowBy);
  track.Events[size_t(track.LastEventIndex)] = tPlayBufferEvent{aData, track.TicksAdded(), aDataType, aMidiOut};
  if (aDataType == tDataTypes::dtTimer)
    track.IncTicksAdded(aData);
}

bool tBufferPlayer::RemoveTime(int32_t aTrackIndex, int32_t aTime)
{
  std::lock_guard lock(fLock);
  if (!GetTrackExists(aTrackIndex))
    return false;
  return fTracks[size_t(aTrackIndex)]->RemoveTime(aTime);
}

// Sums the gaps again and warns when the total differs from the running counter that PutData and
// RemoveTime keep.
int32_t tBufferPlayer::GetTrackTickSum(int32_t aTrackIndex)
{
  if (!GetTrackExists(aTrackIndex)) {
    kvWarnInternal(QStringLiteral("tBufferPlayer.GetTrackIsEmpty: Index out of range"));
    return 0;
  }
  const tPlayBufferTrack& track = *fTracks[size_t(aTrackIndex)];
  int32_t sum = 0;
  for (int i = 0; i <= track.LastEventIndex; ++i)
    if (track.Events[size_t(i)].DataType == tDataTypes::dtTimer)
      sum += track.Events[size_t(i)].Data;
  if (sum != track.TicksAdded())
    kvWarnInternal(
        OSFormat("tBufferPlayer.GetTrackTickSum: result:%d lTrack.TicksAdded:%d", {sum, track.TicksAdded()}));
  return sum;
}

bool tBufferPlayer::GetTrackExists(int32_t aTrackIndex) const
{
  return aTrackIndex >= 0 && aTrackIndex < TrackCount();
}

int32_t tBufferPlayer::GetTrackMidiAttackOffset(int32_t aTrackIndex) const
{
  return GetTrackExists(aTrackIndex) ? fTracks[size_t(aTrackIndex)]->MidiAttackOffset() : 0;
}

void tBufferPlayer::SetTrackMidiAttackOffset(int32_t aTrackIndex, int32_t aMidiAttackOffset)
{
  if (aTrackIndex < 0)
    return;
  std::lock_guard lock(fLock);
  EnsureTrack(aTrackIndex);
  fTracks[size_t(aTrackIndex)]->SetMidiAttackOffset(aMidiAttackOffset);
}

// Track 0 is skipped. Shorter tracks are padded with one gap; for example, a track sum of 5040
// with 6720 ticks filled gets a gap of 1680.
void tBufferPlayer::AlignTracksToFilledTicks()
{
  if (fTracksFilledTicks <= 0)
    return;
  for (int i = 1; i < TrackCount(); ++i) {
    const int32_t sum = GetTrackTickSum(i);
    if (sum < fTracksFilledTicks)
      PutData(nullptr, i, fTracksFilledTicks - sum, tDataTypes::dtTimer);
  }
}

void tBufferPlayer::SetCallbackDelay(int32_t aValue)
{
  if (aValue < 0) {
    kvWarnInternal(OSFormat("tBufferPlayer.SetCallbackDelay: Value:%d < 0", {aValue}));
    aValue = 0;
  }
  fCallbackDelay = aValue;
}

// While playing, the change waits until Step reaches aAtTicks; otherwise it applies at once.
void tBufferPlayer::SetTempoAt(int32_t aTempo, int32_t aAtTicks)
{
  std::lock_guard lock(fLock);
  if (fIsPlaying) {
    fNewTempo = aTempo;
    fNewTempoAtTicks = aAtTicks;
    fNewTempoPending = true;
  } else {
    fTempo = aTempo;
    fNewTempoPending = false;
  }
}

// Calling it during playback does nothing. The start time is taken before the first step so that
// delays count from it.
void tBufferPlayer::PlayStart()
{
  std::lock_guard lock(fLock);
  if (fIsPlaying)
    return;
  fIsPlaying = true;
  fTimerThread->SetEnabled(true);
  for (auto& track : fTracks)
    track->ResetPlaying();
  fTimePlayBegin = int32_t(OSTickCount());
  TimeCallBack(0);
}

void tBufferPlayer::PostCallBackPlayingAborted(uint64_t aTag)
{
  SyncroDelayCallProc(aTag);
}

// Step returns the next track when it is due within 4 ms and -1 once it has scheduled a timer
// event or playback has ended.
void tBufferPlayer::TimeCallBack(int32_t aTrackIndex)
{
  std::lock_guard lock(fLock);
  // A step left over from a playback that was cleared meanwhile does nothing.
  if (!fIsPlaying)
    return;
  try {
    int32_t track = aTrackIndex;
    // Steps less than 4 ms away run at once, one after the other.
    while (track >= 0)
      track = Step(track);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tBufferPlayer.TimeCallBack"), e);
  }
}

// Sends the events up to the next gap. A muted track drops only note-ons, so note-offs and other
// messages still reach the output.
void tBufferPlayer::SendTrackEvents(tPlayBufferTrack& aTrack)
{
  while (aTrack.ThereAreEvents()) {
    const tPlayBufferEvent& event = aTrack.Events[size_t(aTrack.NextEventIndex())];
    if (event.DataType == tDataTypes::dtTimer)
      return;
    if (event.DataType == tDataTypes::dtMidi) {
      if (!(aTrack.Mute() && (event.Data & 0xF0) == 0x90))
        fMidiDeviceEvents.AddEvent(event.MidiOut, uint32_t(event.Data));
    } else if (event.DataType == tDataTypes::dtCall) {
      const int32_t word = event.Data;
      // Negative words are never posted, and words 0 to 14 are posted only while metronome pulses
      // are on. The track's played ticks go into the upper 32 bits.
      if (word >= 0 && (word > 14 || fMetronomePulses.load()))
        PostCallBack((uint64_t(uint32_t(aTrack.PlayedTicks())) << 32) | uint32_t(word));
    }
    aTrack.NextEvent();
  }
}

// The stepped track's played ticks define "now"; an invalid index leaves it at -1, so no track
// emits and only the next track is chosen. Each track due at "now" emits and passes one gap, and a
// track whose played ticks did not grow has no gap left and finishes. For example, with track 0 at
// gap 1680 and track 1 at gap 840, after the step at tick 0 track 1 is next.
int32_t tBufferPlayer::Step(int32_t aTrackIndex)
{
  int32_t playedTicksNow = -1;
  if (!GetTrackExists(aTrackIndex)) {
    kvWarnInternal(
        OSFormat("tBufferPlayer.TimeCallBack: aTrackIndex:%d >= TrackCount:%d", {aTrackIndex, TrackCount()}));
  } else {
    tPlayBufferTrack& track = *fTracks[size_t(aTrackIndex)];
    track.SetMute(aTrackIndex == 0 && !fMetronomeSound.load());
    playedTicksNow = track.PlayedTicks();
  }
  int32_t minTicks = INT32_MAX;
  int32_t nextTrack = -1;
  fMidiDeviceEvents.ClearAllEvents();
  for (auto& trackPtr : fTracks) {
    tPlayBufferTrack& track = *trackPtr;
    if (track.IsFinished())
      continue;
    if (playedTicksNow >= track.PlayedTicks()) {
      if (playedTicksNow != track.PlayedTicks())
        kvWarnInternal(OSFormat("tBufferPlayer.TimeCallBack: Track is behind: lTrack.PlayedTicks:%d lPlayedTicksNow%d",
                                {track.PlayedTicks(), playedTicksNow}));
      SendTrackEvents(track);
      if (track.ThereAreEvents()) {
        track.AddPlayedTicks(track.Events[size_t(track.NextEventIndex())].Data);
        track.NextEvent();
      }
      if (playedTicksNow >= track.PlayedTicks()) {
        if (track.ThereAreEvents())
          kvWarnInternal(
              OSFormat("tBufferPlayer.TimeCallBack: Track:%d is finished but still has events", {track.TrackIndex()}));
        track.SetIsFinished(true);
      }
    }
    if (!track.IsFinished() && track.PlayedTicks() < minTicks) {
      minTicks = track.PlayedTicks();
      nextTrack = track.TrackIndex();
    }
  }
  fMidiDeviceEvents.RemoveDoubleTones();
  fMidiDeviceEvents.SendAllEvents();
  // When every track has finished, a final word with bar -1 and beat -2 is posted if pulses are
  // on, and the timer is disabled.
  if (nextTrack < 0) {
    if (fMetronomePulses.load())
      PostCallBack(uint32_t(tMidiPlayer::PackCallbackData(fCallingExerciseID.load(), -1, 0, -2)));
    fIsPlaying = false;
    fTimerThread->SetEnabled(false);
    return -1;
  }
  const int32_t now = int32_t(OSTickCount());
  // Rebasing the start time maps the current played ticks to "now" at the new tempo, so later
  // delays use the new tempo from this point on.
  if (fNewTempoPending && playedTicksNow >= fNewTempoAtTicks) {
    fTempo = fNewTempo;
    fNewTempoPending = false;
    fTimePlayBegin = now - RoundedMs(playedTicksNow, fTempo);
  }
  // The delay is the time until the next track's played ticks fall due, taken from the start time
  // and OSTickCount.
  const int32_t delay = TickDiff(uint32_t(RoundedMs(minTicks, fTempo) + fTimePlayBegin), uint32_t(now));
  if (delay >= 4) {
    // The tag carries the track index, which TimeCallBack steps when the timer fires.
    fTimerThread->SetTimeEvent(delay, uint64_t(nextTrack), [this](uint64_t aTag) { TimeCallBack(int32_t(aTag)); });
    return -1;
  }
  return nextTrack;
}

// With a callback delay set, the word is posted later from the timer thread instead of
// immediately.
void tBufferPlayer::PostCallBack(uint64_t aTag)
{
  const int32_t delay = fCallbackDelay.load();
  if (delay <= 0)
    SyncroDelayCallProc(aTag);
  else
    fTimerThread->SetTimeEvent(delay, aTag, [this](uint64_t aValue) { SyncroDelayCallProc(aValue); });
}

// The time stamp is taken at posting, before the main thread runs the call. The handler receives
// the player as sender only if the player still exists.
void tBufferPlayer::SyncroDelayCallProc(uint64_t aTag)
{
  const int32_t timeStamp = int32_t(OSTickCount());
  std::weak_ptr<tBufferPlayer*> self = fSelf;
  RunOnMainThread([self, aTag, timeStamp] {
    if (auto player = self.lock())
      if ((*player)->fOnPlayerCallback)
        (*player)->fOnPlayerCallback(*player, aTag, timeStamp);
  });
}
