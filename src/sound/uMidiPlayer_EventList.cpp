/*
 * Collects timed MIDI, metronome and callback events for playback, then flattens them into
 * buffer-player tracks as timer gaps followed by data. Events are appended unsorted. Sorting by
 * track and position groups each track's events contiguously, and that grouping is what the
 * duration scan and ToBufferPlayer read. A lead-in is stored by shifting every position back by
 * its length, so the lead-in occupies negative ticks and the question starts at 0. The tMidiPlayer
 * methods here switch event-list mode on and off, reserve capacity, and replay the list from the
 * play cursor or from the lead-in start.
 */
#include "sound/uMidiPlayer.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "theory/uTimeSignature.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// tMidiPlayerEventList

void tMidiPlayerEventList::CreateAddEvent(int32_t aVoiceId, int32_t aTrackIndex, int32_t aPos,
                                          tEventListEventType aEventType, uint32_t aEvent)
{
  // Appends without ordering. Anything that depends on order must call Sort or SortByTrackIndex
  // first.
  fItems.push_back(tMidiPlayerEvent::Create(aVoiceId, aTrackIndex, aPos, aEventType, aEvent));
}

// Also drops the cached played and lead-in lengths and the lead-in flag, so
// GetLongestTrackDuration falls back to scanning the events.
void tMidiPlayerEventList::ClearList()
{
  fItems.clear();
  fPlayedLength = 0;
  fLeadInLength = 0;
  fHasLeadIn = false;
}

void tMidiPlayerEventList::Sort()
{
  // Stable, so events at the same tick keep their creation order. For example, the note-ons that
  // AddTones writes at tick 0 stay ahead of later events there.
  std::stable_sort(fItems.begin(), fItems.end(), [](const auto& a, const auto& b) { return a.Pos < b.Pos; });
}

void tMidiPlayerEventList::SortByTrackIndex()
{
  std::stable_sort(fItems.begin(), fItems.end(), [](const auto& a, const auto& b) {
    // Groups by track, then orders by position within a track. ToBufferPlayer and
    // GetLongestTrackDuration rely on each track being one contiguous run.
    return a.TrackIndex != b.TrackIndex ? a.TrackIndex < b.TrackIndex : a.Pos < b.Pos;
  });
}

bool tMidiPlayerEventList::GetMetronomeTrackLastNumBar(int32_t& aBarNum)
{
  aBarNum = 0;
  // Reorders fItems as a side effect. Scanning backwards from the end of track 0's run reaches its
  // latest callback first. If no callback exists, aBarNum stays 0 and the result is false.
  SortByTrackIndex();
  for (auto it = fItems.rbegin(); it != fItems.rend(); ++it) {
    if (it->TrackIndex != 0 || it->EventType != tEventListEventType::eetCallback)
      continue;
    int32_t id = 0, beats = 0, beat = 0, ticks = 0;
    tMidiPlayer::UnpackCallbackData(it->Event, id, aBarNum, beats, beat, ticks);
    return true;
  }
  return false;
}

int32_t tMidiPlayerEventList::GetTrackDuration(int32_t aTrackIndex) const
{
  Q_UNUSED(aTrackIndex);
  kvWarnInternal(QStringLiteral("tMidiPlayerEventList.GetTrackDuration: not implemented"));
  return -1;
}

int32_t tMidiPlayerEventList::GetLongestTrackDuration()
{
  // Cached lengths win when either is nonzero. For example, a lead-in of 1920 plus a played length
  // of 7680 gives 9600 without touching the events.
  if (fPlayedLength > 0 || fLeadInLength > 0)
    return fLeadInLength + fPlayedLength;
  SortByTrackIndex();
  // After UpdateLeadInLength the lead-in events sit at negative positions, so the scan starts at
  // minus the lead-in length.
  const int32_t start = fHasLeadIn ? -fLeadInLength : 0;
  int32_t longest = 0;
  for (size_t i = 0; i < fItems.size(); ++i) {
    // After SortByTrackIndex, a track's last item holds its largest position.
    const bool lastOfTrack = i + 1 == fItems.size() || fItems[i + 1].TrackIndex != fItems[i].TrackIndex;
    if (lastOfTrack && fItems[i].Pos >= start)
      longest = std::max(longest, fItems[i].Pos);
  }
  return longest;
}

void tMidiPlayerEventList::UpdateLeadInLength(int32_t aLength, int32_t aBarNumOffset)
{
  // Each call shifts every event again, so it belongs once per lead-in. Example: with a lead-in of
  // 3840, an event at 1920 moves to -1920. Callbacks are repacked from id, bar, beats and beat,
  // with the bar moved by aBarNumOffset.
  fLeadInLength = aLength;
  for (auto& event : fItems) {
    event.Pos -= fLeadInLength;
    if (event.EventType == tEventListEventType::eetCallback) {
      int32_t id = 0, bar = 0, beats = 0, beat = 0, ticks = 0;
      tMidiPlayer::UnpackCallbackData(event.Event, id, bar, beats, beat, ticks);
      event.Event = uint32_t(tMidiPlayer::PackCallbackData(id, bar + aBarNumOffset, beats, beat));
    }
  }
}

void tMidiPlayerEventList::ToBufferPlayer(tBufferPlayer& aBufferPlayer, int32_t aStartPos, tMidiOut* aMidiOut,
                                          tMidiOut* aMetroMidiOut)
{
  SortByTrackIndex();
  // -1 means "from the beginning": the lead-in start when there is one, otherwise 0.
  const int32_t start = aStartPos != -1 ? aStartPos : (fHasLeadIn ? -fLeadInLength : 0);
  // Every track is closed with a gap up to the end of the question (PlayedLength), so that
  // playback reports the last beat and then stops.
  auto closeTrack = [&](int32_t aTrack, int32_t aLastPos) {
    // When the played length is 0 or the track already reaches it, the gap is not positive and
    // nothing is written.
    const int32_t gap = fPlayedLength - aLastPos;
    if (gap > 0)
      aBufferPlayer.PutData(nullptr, aTrack, gap, tDataTypes::dtTimer);
  };
  size_t i = 0;
  while (i < fItems.size()) {
    const int32_t track = fItems[i].TrackIndex;
    size_t end = i;
    while (end < fItems.size() && fItems[end].TrackIndex == track)
      ++end;
    // Gaps are measured from the start, not from 0. With a start of -1920 and a first event at 0,
    // a 1920-tick timer is written first.
    int32_t last = start;
    for (size_t k = i; k < end; ++k) {
      const tMidiPlayerEvent& event = fItems[k];
      // Skipping everything before the start is how playback begins at the cursor.
      if (event.Pos < start)
        continue;
      // Events on the same tick get no zero-length timer between them.
      if (event.Pos - last > 0)
        aBufferPlayer.PutData(nullptr, track, event.Pos - last, tDataTypes::dtTimer);
      last = event.Pos;
      switch (event.EventType) {
        case tEventListEventType::eetEvent:
          // Note events go to the pitched output. Metronome clicks and callbacks go to the
          // metronome output, and callbacks are written as calls rather than MIDI.
          aBufferPlayer.PutData(aMidiOut, track, int32_t(event.Event), tDataTypes::dtMidi);
          break;
        case tEventListEventType::eetMetronome:
          aBufferPlayer.PutData(aMetroMidiOut, track, int32_t(event.Event), tDataTypes::dtMidi);
          break;
        case tEventListEventType::eetCallback:
          aBufferPlayer.PutData(aMetroMidiOut, track, int32_t(event.Event), tDataTypes::dtCall);
          break;
      }
    }
    closeTrack(track, last);
    i = end;
  }
}

// ---------------------------------------------------------------------------------------------
// tMidiPlayer: event-list mode and play cursor

bool tMidiPlayer::GetUseEventList() const
{
  // Reports the mode as off when no list is attached, so callers that check this never reach a
  // null list.
  if (fUseEventList && !fMidiPlayerEventList) {
    kvWarnInternal(QStringLiteral("tMidiPlayer.GetUseEventList: fMidiPlayerEventList not assigned"));
    return false;
  }
  return fUseEventList;
}

void tMidiPlayer::SetUseEventList(bool aValue)
{
  // Enabling clears the list. Disabling leaves its contents in place.
  if (aValue == fUseEventList)
    return;
  if (aValue && !fMidiPlayerEventList) {
    kvWarnInternal(QStringLiteral("tMidiPlayer.SetUseEventList: fMidiPlayerEventList not assigned"));
    return;
  }
  fUseEventList = aValue;
  if (aValue)
    fMidiPlayerEventList->ClearList();
}

void tMidiPlayer::PrepareEventList(bool aKeepLeadIn, const tTimeSignature* aTimeSignature, tVoiceListStaff* aVoiceList)
{
  if (!fMidiPlayerEventList)
    return;
  tMidiPlayerEventList& list = *fMidiPlayerEventList;
  // Without aKeepLeadIn the list restarts as a lead-in list. With it, the old contents survive
  // only if they already hold a lead-in.
  if (!aKeepLeadIn) {
    list.ClearList();
    list.SetHasLeadIn(true);
  } else if (!list.HasLeadIn()) {
    list.ClearList();
  }
  // Only sizes storage. The estimate counts two events per note of each unmuted voice plus
  // per-beat allowances for the lead-in and for metronome bars.
  int expected = list.Count();
  if (list.HasLeadIn() && aTimeSignature)
    expected += 15 * aTimeSignature->BeatsInBar() + 34;
  if (aVoiceList) {
    for (int v = 0; v < aVoiceList->Count(); ++v)
      if (aVoiceList->Items(v) && !aVoiceList->Items(v)->Mute())
        expected += 2 * aVoiceList->Items(v)->Count();
    expected += aVoiceList->BarCount() * 2 * aVoiceList->TimeSignature().BeatsInBar() * 3;
  }
  list.Reserve(expected);
}

void tMidiPlayer::EventListToBufferPlayer(bool aUsePlayCursorPosition, bool aClearEventList)
{
  // The cursor holds -1 after a reset, which ToBufferPlayer reads as "from the beginning".
  const int32_t start = aUsePlayCursorPosition ? fPlayCursorAbsolutePosition : -1;
  // Dereferences the list without a check, so callers must only use this while an event list is
  // attached.
  fMidiPlayerEventList->ToBufferPlayer(*fBufferPlayer, start, GetMidiOut(), GetMetroMidiOut());
  if (aClearEventList)
    fMidiPlayerEventList->ClearList();
}

void tMidiPlayer::SetPlayCursor(const tPlayCursorInfo& aValue)
{
  if (!fPlayCursorEnabled)
    return;
  // The position is stored first; a reset then overrides it with -1.
  fPlayCursorAbsolutePosition = aValue.AbsolutePosition;
  switch (aValue.UpdateType) {
    case tPlayCursorEventType::petReset: fPlayCursorAbsolutePosition = -1; break;
    case tPlayCursorEventType::petRewind:
    case tPlayCursorEventType::petClick:
      // A click or rewind during playback restarts it from the new cursor position.
      if (IsPlaying())
        SetPlayCursorPlay(true);
      break;
    case tPlayCursorEventType::petRepeat:
      if (GetUseEventList())
        kvWarnInternal(OSFormat("tMidiPlayer.SetPlayCursor: case:%s not implemented", {QStringLiteral("Repeat")}));
      break;
    case tPlayCursorEventType::petBarPlaying: break;
  }
}

void tMidiPlayer::SetPlayCursorPlay(bool aValue)
{
  if (!fPlayCursorEnabled)
    return;
  // When idle, the buffer is still cleared so tracks from an earlier playback are not sent again.
  if (IsPlaying())
    ClearAll(true, false);
  else
    fBufferPlayer->ClearAll();  // the tracks of an earlier playback are not played again
  if (aValue) {
    EventListToBufferPlayer(true, false);
    PlayBuffer(fBufferPlayer->fMetronomePulses.load());
  }
}

void tMidiPlayer::SetPlayLeadIn(const tPlayLeadInInfo& aValue)
{
  if (!GetUseEventList()) {
    kvWarnInternal(QStringLiteral("tMidiPlayer.PlayLeadIn: UseEventList only implemented"));
    return;
  }
  if (!fPlayCursorEnabled || !aValue.TonicTones)
    return;
  // Moving the cursor to the lead-in start makes the replay include the lead-in tones.
  if (fMidiPlayerEventList->LeadInLength() > 0) {
    fPlayCursorAbsolutePosition = -fMidiPlayerEventList->LeadInLength();
    fBufferPlayer->ClearAll();
    EventListToBufferPlayer(true, false);
    PlayBuffer(fBufferPlayer->fMetronomePulses.load());
  }
}
