/*
 * Writes the lead-in that precedes a question (tonic tones, a reminder of the first tone, and
 * metronome count-in bars), plus direct notes, test sounds, recorded answers and chord
 * progressions. tRelatedNotesAdding hides the two output modes from its callers. In buffer mode it
 * writes note-on, gap and note-off straight into track 1. In event-list mode it adds positioned
 * events that AddLeadIn later shifts into negative time. AddLeadIn runs AddTonicTones, then
 * AddFirstTone. Both share a running bar number and the writer's closing length, which
 * AddTonicTones sets and AddFirstTone uses as its tone length. Recorded claps and pitches are
 * written on track 1 and followed by a metronome.
 */
#include "sound/uMidiPlayer.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "score/uSheet.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoiceLists.h"
#include "score/uVoices_Derived.h"
#include "score/uVoices.h"
#include "theory/uKey.h"
#include "theory/uNote_ChordDef.h"
#include "theory/uNote_PlayType.h"
#include "theory/uNoteList.h"
#include "theory/uTimeSignature.h"

#include <QCoreApplication>
#include <QTimer>

#include <cmath>

// The lead-in writer: tones of the default profile on track 1, in the buffer or the event list.
class tRelatedNotesAdding
{
public:
  // Always writes on track 1. The closing length starts as whatever the caller passes; AddLeadIn
  // passes one bar.
  tRelatedNotesAdding(tMidiPlayer& aPlayer, tProfile* aProfile, int32_t aTimeMultiplier, int32_t aClosingLength)
      : fPlayer(aPlayer), fProfile(aProfile), fOut(aPlayer.GetMidiOut()), fTimeMultiplier(aTimeMultiplier),
        fClosingLength(aClosingLength)
  {
    // Starts with single-note attack. Without a profile, the 0x90/0x80 defaults stay in place.
    SetChordAttack(false);
  }

  bool GetUseEventList() const { return fPlayer.GetUseEventList(); }
  void SetChordAttack(bool aChord)
  {
    if (!fProfile)
      return;
    fNoteOnBase = fProfile->GetMidiNoteOnBase(aChord ? -2 : 0);
    fNoteOffBase = fProfile->GetMidiNoteOffBase(aChord ? -2 : 0);
  }
  uint32_t Message(uint32_t aBase, int aTone) const
  {
    const int key = fProfile ? fProfile->NotationToSound(aTone) : aTone;
    // The low byte comes from the base (status and channel), and the key goes into bits 8–14. For
    // example, base 0x90 with key 60 gives 0x3C90.
    return aBase | (uint32_t(key & 0x7F) << 8);
  }
  void AddNote(const tNote& aNote, int32_t aBarLength)
  {
    if (!GetUseEventList()) {
      kvWarnInternal(
          QStringLiteral("tRelatedNotesAdding.AddNote: UseEventList only implemented - should not be called"));
      return;
    }
    // Absolute tick from the note's own bar and position. With a bar length of 1920, bar 1 at
    // position 480 gives 2400. The note-off lands played-length ticks later.
    const int32_t pos = aNote.BarNum() * aBarLength + aNote.PositionInBar();
    fPlayer.fMidiPlayerEventList->CreateAddEvent(-1, fTrack, pos, tEventListEventType::eetEvent,
                                                 Message(fNoteOnBase, aNote.Tone()));
    fPlayer.fMidiPlayerEventList->CreateAddEvent(-1, fTrack, pos + aNote.PlayedLength(), tEventListEventType::eetEvent,
                                                 Message(fNoteOffBase, aNote.Tone()));
    fTotal += aNote.PlayedLength();
  }
  void AddToneAt(int aTone, int32_t& aPos, int32_t aLength)
  {
    // The multiplier is applied here. aPos advances by the scaled length, so consecutive calls
    // place tones end to end.
    aLength *= fTimeMultiplier;
    if (GetUseEventList()) {
      fPlayer.fMidiPlayerEventList->CreateAddEvent(-1, fTrack, aPos, tEventListEventType::eetEvent,
                                                   Message(fNoteOnBase, aTone));
      fPlayer.fMidiPlayerEventList->CreateAddEvent(-1, fTrack, aPos + aLength, tEventListEventType::eetEvent,
                                                   Message(fNoteOffBase, aTone));
    } else {
      // Buffer mode has no positions: the track's time advances only through the gap between
      // note-on and note-off.
      fPlayer.PutMidi(fOut, fTrack, Message(fNoteOnBase, aTone));
      if (aLength > 0)
        fPlayer.PutGap(fTrack, aLength);
      fPlayer.PutMidi(fOut, fTrack, Message(fNoteOffBase, aTone));
    }
    aPos += aLength;
    fTotal += aLength;
  }
  bool BufferOnly(const char* aWhat) const
  {
    // True only outside event-list mode; otherwise it warns and the caller writes nothing.
    if (GetUseEventList()) {
      kvWarnInternal(QStringLiteral("tRelatedNotesAdding.") + QLatin1String(aWhat) +
                     QStringLiteral(": UseEventList not implemented - should not be called"));
      return false;
    }
    return true;
  }
  void AddToneOn(int aTone)
  {
    if (BufferOnly("AddToneOn"))
      fPlayer.PutMidi(fOut, fTrack, Message(fNoteOnBase, aTone));
  }
  void AddToneOff(int aTone)
  {
    if (BufferOnly("AddToneOff"))
      fPlayer.PutMidi(fOut, fTrack, Message(fNoteOffBase, aTone));
  }
  void AddTime(int32_t aTicks, bool aUseMultiplier)
  {
    if (!BufferOnly("AddTime"))
      return;
    if (aUseMultiplier)
      aTicks *= fTimeMultiplier;
    if (aTicks > 0)
      fPlayer.PutGap(fTrack, aTicks);
    // A negative tick count writes nothing and adds nothing to the total.
    fTotal += std::max(aTicks, 0);
  }

  int32_t ClosingLength() const { return fClosingLength; }
  void SetClosingLength(int32_t aValue) { fClosingLength = aValue; }

private:
  tMidiPlayer& fPlayer;
  tProfile* fProfile;
  tMidiOut* fOut;
  int fTrack = 1;
  uint32_t fNoteOnBase = 0x90;
  uint32_t fNoteOffBase = 0x80;
  int32_t fTimeMultiplier;
  int32_t fTotal = 0;
  int32_t fClosingLength;
};

tLeadInBeatMap tMidiPlayer::AddLeadIn(const tTimeSignature* aTimeSignature, int32_t aCountInBars, tKey* aKey,
                                      int32_t aFirstMidiTone)
{
  tLeadInBeatMap map;
  const bool eventList = GetUseEventList();
  // Runs before the time-signature check, so in event-list mode the list is reset even when this
  // returns early.
  if (eventList)
    PrepareEventList(false, aTimeSignature, nullptr);
  if (!aTimeSignature) {
    kvWarnInternal(QStringLiteral("tMidiPlayer.AddLeadIn: aTimeSignature not assigned"));
    return map;
  }
  try {
    const int32_t barLength = aTimeSignature->BarLength();
    const int32_t beatLength = aTimeSignature->BeatLength();
    const bool noTime = aTimeSignature->Index() == tTimeSignatureIndex::tsNoTime;
    const bool tonic = fPlayTonicTones && aKey && aKey->TonicType() != tTonicType::tncNone;
    const bool first = aFirstMidiTone > 0;
    // A silent pause bar follows the first tone only when there is a count-in or the meter is
    // no-time.
    const bool pause = first && (aCountInBars > 0 || noTime);
    int32_t multiplier = 1;
    if (noTime) {
      const int32_t base = NoteValueDenominator(fTempoBaseBeat);
      // Ratio of the beat's denominator to the tempo base beat's denominator. For example, 8 over
      // 4 gives 2. Any result below 1 falls back to 1.
      multiplier = base > 0 ? NoteValueDenominator(aTimeSignature->BeatNoteValue()) / base : 0;
      if (multiplier < 1) {
        kvWarnInternal(QStringLiteral("tMidiPlayer.AddLeadIn: TimeMultiplier=0"));
        multiplier = 1;
      }
    }
    tRelatedNotesAdding writer(*this, GetProfile(tMainProfile::Create(tMainProfileID::ptPrimary)), multiplier,
                               barLength);
    int32_t bars = 0;
    int32_t barNum = 0;
    // barNum threads through both steps: the tonic tones advance it, and the first tone starts at
    // that bar.
    if (tonic)
      AddTonicTones(aTimeSignature, aKey, writer, map, barNum);
    if (first)
      AddFirstTone(aTimeSignature, aFirstMidiTone, writer, map, barNum);
    bars = barNum;
    if (pause) {
      // In event-list mode the pause and closing time are only counted as bars, since events carry
      // their own positions. Only buffer mode writes the time.
      bars += barLength < 1 ? 0 : 1;
      if (!eventList)
        writer.AddTime(barLength, true);
    } else if (tonic && !first) {
      if (barLength > 0)
        bars += writer.ClosingLength() / barLength;
      if (!eventList)
        writer.AddTime(writer.ClosingLength(), true);
    }
    // Event-list mode derives the lead-in from the counted bars; buffer mode measures what was
    // actually written to the tracks.
    int32_t added = eventList ? bars * barLength : GetLongestTrackDuration();
    if (barLength > 0 && added % barLength)
      kvWarnInternal(QStringLiteral("tMidiPlayer.AddLeadIn: AddTonicTones and AddFirstTone not full bars"));
    int32_t metroBar = 0;
    if (!eventList && barLength > 0)
      metroBar = 1 - (added / barLength + (aCountInBars > 0 ? aCountInBars : 1));
    if (added > 0) {
      // m counts the written lead-in bars, plus one when there is no count-in. The first m-1 bars
      // are written with fMetronome cleared and restored afterwards, so the metronome track covers
      // the lead-in time.
      const int32_t m = (barLength > 0 ? added / barLength : 0) + (aCountInBars == 0 ? 1 : 0);
      const bool metronome = fMetronome;
      fMetronome = false;
      for (int32_t i = 0; i < m - 1; ++i)
        AddBarMetro(aTimeSignature, metroBar, false);
      fMetronome = metronome;
    } else {
      // Nothing was written, so the lead-in is taken as one bar.
      added = barLength;
    }
    if (aCountInBars > 0) {
      AddBarMetro(aTimeSignature, metroBar, false);
      if (aCountInBars > 1) {
        // Count-in bars after the first are written with fill only when track 1 already holds
        // time.
        const bool fill = fBufferPlayer->GetTrackExists(1) && fBufferPlayer->GetTrackTickSum(1) > 0;
        for (int32_t i = 0; i < aCountInBars - 1; ++i)
          AddBarMetro(aTimeSignature, metroBar, fill);
        added += (aCountInBars - 1) * barLength;
      }
      if (fMetronome && beatLength > 0) {
        // Beat index where the count-in starts. For example, 3 bars of 4 beats with a 2-bar
        // count-in gives (3-2)*4 = 4.
        map.CountIn = (added - aCountInBars * barLength) / beatLength;
        if (added < barLength)
          kvWarnInternal(QStringLiteral("tMidiPlayer.AddLeadIn: Metronome: lAddedLeadInTicks < lBarLength"));
      }
    }
    if (barLength > 0 && added % barLength)
      kvWarnInternal(QStringLiteral("tMidiPlayer.AddLeadIn: AddLeadIn not full bars"));
    if (added > 0 && barLength > 0) {
      // Both moves are by whole bars, so the question starts at bar 0. For example, 3840 ticks
      // with a 1920-tick bar shifts by -2.
      if (tonic)
        aKey->UpdateTonicTonesPlayedBarNum(-(added / barLength));
      if (eventList)
        fMidiPlayerEventList->UpdateLeadInLength(added, -(added / barLength));
    }
    if (!eventList) {
      // Checks metronome track 0 against track 1, then aligns every track to the metronome's
      // length.
      const int32_t metro = fBufferPlayer->GetTrackTickSum(0);
      const int32_t track1 = fBufferPlayer->GetTrackExists(1) ? fBufferPlayer->GetTrackTickSum(1) : 0;
      if (metro != track1 && track1 > 0)
        kvWarnInternal(OSFormat("tMidiPlayer.AddLeadIn: MetroTrack[0] Time:%d <> DefaultTrack[1] Time:%d, BarLength:%d",
                                {metro, track1, barLength}));
      if (metro != added)
        kvWarnInternal(OSFormat("tMidiPlayer.AddLeadIn: AddedLeadInTicks:%d <> MetroTrack[0] Time:%d", {added, metro}));
      fBufferPlayer->SetTracksFilledTicks(metro);
      fBufferPlayer->AlignTracksToFilledTicks();
    }
  } catch (const std::exception& e) {
    // Reported rather than rethrown; the map is returned with whatever was filled before the
    // failure.
    OSShowException(tOSMessageType::omtException, QStringLiteral("tMidiPlayer.AddLeadIn"), e);
  }
  return map;
}

void tMidiPlayer::AddTonicTones(const tTimeSignature* aTimeSignature, tKey* aKey, tRelatedNotesAdding& aWriter,
                                tLeadInBeatMap& aMap, int32_t& aBarNum)
{
  if (!aTimeSignature) {
    kvWarnInternal(QStringLiteral("tMidiPlayer.AddTonicTones: aTimeSignature not assigned"));
    return;
  }
  if (!aKey) {
    kvWarnInternal(QStringLiteral("tMidiPlayer.AddTonicTones: aKey not assigned"));
    return;
  }
  if (!fPlayTonicTones) {
    kvWarnInternal(QStringLiteral("tMidiPlayer.AddTonicTones: PlayTonicTones is false"));
    return;
  }
  const tTonicType type = aKey->TonicType();
  if (type == tTonicType::tncNone) {
    kvWarnInternal(QStringLiteral("tMidiPlayer.AddTonicTones: Tonictype = tncNone"));
    return;
  }
  const int32_t startBar = aBarNum;
  int barNum = aBarNum;
  // The key builds its played tonic notes starting at barNum and moves barNum past them. The local
  // int carries the value back into aBarNum.
  aKey->UpdateTonicTonesPlayed(aTimeSignature, barNum);
  aBarNum = barNum;
  const tNoteList& tones = aKey->TonicTonesPlayed();
  // Cadence and chord tones use chord attack; every other type uses single-note attack.
  aWriter.SetChordAttack(type == tTonicType::tncCadence || type == tTonicType::tncChord);
  const int32_t barLength = aTimeSignature->BarLength();
  const int32_t beatLength = aTimeSignature->BeatLength();
  if (GetUseEventList()) {
    // Event-list mode needs no per-type layout, because each note carries its own bar and
    // position.
    for (const tNote* note : tones)
      aWriter.AddNote(*note, barLength);
  } else {
    auto expect = [&](int aCount, const char* aName) {
      // A tone count different from the expected count is only warned about; the tones are still
      // played.
      if (tones.Count() != aCount)
        kvWarnInternal(OSFormat("tMidiPlayer.AddTonicTones: error Tonictype:%s TonicTones.Count:%d",
                                {QString::fromLatin1(aName), tones.Count()}));
    };
    auto chord = [&](int aFirst) {
      // Up to four tones from aFirst sound together, held for the first tone's length. A cadence
      // of 16 tones becomes four such chords.
      const int last = std::min(aFirst + 4, tones.Count());
      for (int i = aFirst; i < last; ++i)
        aWriter.AddToneOn(tones.Items(i)->Tone());
      if (aFirst < last && tones.Items(aFirst)->PlayedLength() > 0)
        aWriter.AddTime(tones.Items(aFirst)->PlayedLength(), false);
      for (int i = aFirst; i < last; ++i)
        aWriter.AddToneOff(tones.Items(i)->Tone());
    };
    switch (type) {
      case tTonicType::tncCadence:
        expect(16, "Cadence");
        for (int c = 0; c < tones.Count(); c += 4)
          chord(c);
        break;
      case tTonicType::tncChord:
        expect(4, "Chord");
        chord(0);
        break;
      case tTonicType::tncAscendingChord:
        expect(4, "AscChord");
        for (int i = 0; i < tones.Count(); ++i) {
          aWriter.AddToneOn(tones.Items(i)->Tone());
          const tNote* note = tones.Items(i);
          // Each tone is held while later tones enter. The gap is the distance to the next tone's
          // start, the last tone contributes its own length, and all note-offs come together at
          // the end.
          const int32_t gap = i + 1 < tones.Count()
                                  ? (tones.Items(i + 1)->BarNum() * barLength + tones.Items(i + 1)->PositionInBar()) -
                                        (note->BarNum() * barLength + note->PositionInBar())
                                  : note->PlayedLength();
          if (gap > 0)
            aWriter.AddTime(gap, false);
        }
        for (int i = 0; i < tones.Count(); ++i)
          aWriter.AddToneOff(tones.Items(i)->Tone());
        break;
      default:
        // Other types play the tones one after another, each for its own played length.
        for (const tNote* note : tones) {
          aWriter.AddToneOn(note->Tone());
          if (note->PlayedLength() > 0)
            aWriter.AddTime(note->PlayedLength(), false);
          aWriter.AddToneOff(note->Tone());
        }
        break;
    }
  }
  if (beatLength > 0) {
    // Beat indices of the start and end of the tonic tones. For example, bars 0 to 2 with a bar of
    // 1920 and a beat of 480 give 0 and 8.
    aMap.PlayTonicTones = startBar * barLength / beatLength;
    aMap.ShowTonicTones = aBarNum * barLength / beatLength;
  }
  // Each tonic type picks its own tone length for the closing time. Types not listed keep the
  // current value, and the scale types keep it when the length table is too short.
  int32_t closing = aWriter.ClosingLength();
  switch (type) {
    case tTonicType::tncRootTones: closing = aTimeSignature->GetTonicToneLength(9); break;
    case tTonicType::tncCadence: closing = aTimeSignature->GetTonicToneLength(4); break;
    case tTonicType::tncChord: closing = aTimeSignature->GetTonicToneLength(6); break;
    case tTonicType::tncAscendingChord: closing = aTimeSignature->GetTonicToneLength(14); break;
    case tTonicType::tncAscDesc: {
      const auto lengths = aTimeSignature->GetScale5ToneLengths(aKey->ScaleTones().TonesCount());
      if (lengths.size() > 9)
        closing = lengths[9];
      break;
    }
    case tTonicType::tncScale: {
      const int count = aKey->ScaleTones().TonesCount();
      const auto lengths = aTimeSignature->GetScaleToneLengths(count);
      if (count >= 0 && size_t(count) < lengths.size())
        closing = lengths[size_t(count)];
      break;
    }
    default: break;
  }
  aWriter.SetClosingLength(closing);
}

void tMidiPlayer::AddFirstTone(const tTimeSignature* aTimeSignature, int32_t aFirstMidiTone,
                               tRelatedNotesAdding& aWriter, tLeadInBeatMap& aMap, int32_t& aBarNum)
{
  // In no-time a quarter is taken off the tone and then added back as a gap, so the tone plus the
  // gap still span the closing length.
  const int32_t extra = aTimeSignature->Index() == tTimeSignatureIndex::tsNoTime ? cQuarter : 0;
  const int32_t barLength = aTimeSignature->BarLength();
  // Measured from the tracks written so far, before the first tone is added.
  aMap.FirstToneReminder = GetLongestTrackBeatCount(aTimeSignature->BeatLength(), 0);
  aWriter.SetChordAttack(false);
  const int32_t start = aBarNum * barLength;
  int32_t pos = start;
  aWriter.AddToneAt(aFirstMidiTone, pos, aWriter.ClosingLength() - extra);
  if (extra > 0) {
    pos += extra;
    if (!GetUseEventList())
      aWriter.AddTime(extra, true);
  }
  // Advances the shared bar count by the whole bars the tone covered. For example, a 1920-tick
  // tone in a 1920-tick bar adds one bar.
  aBarNum += barLength > 0 ? (pos - start) / barLength : 0;
}

// ---------------------------------------------------------------------------------------------
// Direct notes and test sounds

void tMidiPlayer::NoteOn(const tNote* aNote, tProfile* aProfile)
{
  tMidiOut* out = GetMidiOut();
  if (!out) {
    kvWarnInternal(QStringLiteral("tMidiPlayer.NoteOn: MidiOut not assigned"));
    return;
  }
  if (!aProfile) {
    kvWarnInternal(QStringLiteral("tMidiPlayer.NoteOn: Profile not assigned"));
    return;
  }
  // Rests are skipped, but a null note is passed on to the profile.
  if (aNote && aNote->IsRest())
    return;
  out->SendMidiEvent(aProfile->GetMidiNoteOn(aNote, 0));
}

void tMidiPlayer::NoteOff(const tNote* aNote, tProfile* aProfile)
{
  tMidiOut* out = GetMidiOut();
  if (!out) {
    kvWarnInternal(QStringLiteral("tMidiPlayer.NoteOff: MidiOut not assigned"));
    return;
  }
  if (!aProfile) {
    kvWarnInternal(QStringLiteral("tMidiPlayer.NoteOff: Profile not assigned"));
    return;
  }
  if (aNote && aNote->IsRest())
    return;
  // The profile's word names channel and key; the output's own note-off goes with velocity 0.
  const uint32_t word = aProfile->GetMidiNoteOff(aNote, 0);
  // Channel from the low nibble, key from bits 8–14.
  out->NoteOff(int(word & 0x0F), int((word >> 8) & 0x7F));
}

void tMidiPlayer::PlaySingleTone(const tNote* aNote, const tMainProfile& aProfile)
{
  if (!aNote) {
    kvWarnInternal(QStringLiteral("tMidiPlayer.PlaySingleTone: aNote not assigned"));
    return;
  }
  if (aNote->IsRest())
    return;
  PlayNotesArray({aNote}, GetProfile(aProfile));
}

void tMidiPlayer::PlaySingleChord(const std::vector<const tNote*>& aNotes, const tMainProfile& aProfile)
{
  PlayNotesArray(aNotes, GetProfile(aProfile));
}

void tMidiPlayer::PlayNotesArray(const std::vector<const tNote*>& aNotes, tProfile* aProfile)
{
  tMidiOut* out = GetMidiOut();
  if (!out) {
    kvWarnInternal(QStringLiteral("tMidiPlayer.PlayNotesArray: MidiOut not assigned"));
    return;
  }
  if (!aProfile) {
    kvWarnInternal(QStringLiteral("tMidiPlayer.PlayNotesArray: Profile not assigned"));
    return;
  }
  if (aNotes.empty()) {
    kvWarnInternal(QStringLiteral("tMidiPlayer.PlayNotesArray: Length(Notes) = 0"));
    return;
  }
  // Only while a score plays under the cursor in event-list mode are the notes kept out of the
  // playing buffer.
  if (IsPlaying() && GetUseEventList() && fPlayCursorEnabled) {
    // Over a score playing under the cursor: the notes sound at once and stop after their length.
    std::vector<uint32_t> offs;
    for (const tNote* note : aNotes) {
      if (!note || note->IsRest())
        continue;
      out->SendMidiEvent(aProfile->GetMidiNoteOn(note, 0));
      offs.push_back(aProfile->GetMidiNoteOff(note, 0));
    }
    const int tempo = fBufferPlayer->Tempo();
    // The note-offs wait for the first note's played length converted to milliseconds at the
    // buffer's tempo. A tempo of 0 sends them on the next event-loop pass.
    const int delay = tempo > 0 ? int(std::nearbyint(TicksToMs(aNotes.front()->PlayedLength(), tempo))) : 0;
    // Sent to whatever pitched output is current then; nothing when the devices are gone.
    QTimer::singleShot(std::max(delay, 0), qApp, [offs] {
      // Captures the note-off words by value and looks up the global player when the timer fires.
      if (gMidiPlayer)
        if (tMidiOut* output = gMidiPlayer->GetMidiOut())
          for (uint32_t word : offs)
            output->SendMidiEvent(word);
    });
    return;
  }
  const bool wasPlaying = IsPlaying();
  // Any other playback is stopped, and an abort is posted if one was running, before the tones are
  // written to track 1.
  ClearAll(true, true);
  if (wasPlaying)
    PostPlayingAborted();
  AddTones(aProfile, aNotes, 1, true);
  PlayBuffer(false);
}

void tMidiPlayer::AddTones(tProfile* aProfile, const std::vector<const tNote*>& aNotes, int aTrackIndex,
                           bool aClearEventList)
{
  if (!aProfile) {
    kvWarnInternal(QStringLiteral("tMidiPlayer.AddTones: aProfile not assigned"));
    return;
  }
  if (aNotes.empty()) {
    kvWarnInternal(QStringLiteral("tMidiPlayer.AddTones: Length(aNotes) = 0"));
    return;
  }
  // Every note is held for the first note's length.
  const int32_t length = aNotes.front()->PlayedLength();
  if (GetUseEventList()) {
    for (const tNote* note : aNotes)
      fMidiPlayerEventList->CreateAddEvent(-1, aTrackIndex, 0, tEventListEventType::eetEvent,
                                           aProfile->GetMidiNoteOn(note, 0));
    for (const tNote* note : aNotes)
      fMidiPlayerEventList->CreateAddEvent(-1, aTrackIndex, length, tEventListEventType::eetEvent,
                                           aProfile->GetMidiNoteOff(note, 0));
    fMidiPlayerEventList->SetPlayedLength(std::max(fMidiPlayerEventList->GetPlayedLength(), length));
    EventListToBufferPlayer(false, aClearEventList);
    return;
  }
  tMidiOut* out = GetMidiOut();
  for (const tNote* note : aNotes)
    PutMidi(out, aTrackIndex, aProfile->GetMidiNoteOn(note, 0));
  if (length > 0)
    PutGap(aTrackIndex, length);
  for (const tNote* note : aNotes)
    PutMidi(out, aTrackIndex, aProfile->GetMidiNoteOff(note, 0));
}

void tMidiPlayer::PlayTestTone(tProfile* aProfile, int32_t aPitch, tNoteValue aNoteValue)
{
  PlayTestTones(aProfile, aPitch, aNoteValue, true, true);
}

void tMidiPlayer::PlayTestTones(tProfile* aProfile, int32_t aPitch, tNoteValue aNoteValue, bool aFirstTone,
                                bool aLastTone)
{
  if (!aProfile)
    return;
  // A negative pitch means the profile's own tone.
  if (aPitch < 0)
    aPitch = aProfile->Tone();
  // Only the first tone clears the buffer and sends a program change, and only for instruments
  // below 128. Calls between the first and last tone add more tones, and the last one plays them.
  if (aFirstTone) {
    ClearAll(true, true);
    if (aProfile->Instrument() < 128)
      AddProgChange(aProfile->Instrument(), aProfile->Channel());
  }
  tNote note(aPitch, 0, 0, tNoteEvaluation::neNotEvaluated);
  note.SetRhythmProperties(aNoteValue, tNoteType::ntNormal, false);
  AddTones(aProfile, {&note}, 1, false);
  if (aLastTone)
    PlayBuffer(false);
}

void tMidiPlayer::PlayTestDrums(tProfile* aClapProfile, int aFirstBeatTone, int aMetronomeTone)
{
  if (GetUseEventList())
    kvWarnInternal(QStringLiteral("tMidiPlayer.PlayTestDrums: UseEventList not implemented"));
  tMidiOutList* outputs = GetMidiOutList();
  if (!outputs || !aClapProfile)
    return;
  fBufferPlayer->SetTempoAt(80, 0);
  tMidiOut* out = outputs->PercussionDevice();
  ClearAll(true, true);
  const uint32_t on = aClapProfile->GetMidiNoteOn(nullptr, 0);
  const uint32_t off = aClapProfile->GetMidiNoteOff(nullptr, 0);
  // Replaces bits 8–15 of the profile's word with the drum key.
  auto withKey = [](uint32_t aWord, int aKey) { return (aWord & ~0xFF00u) | (uint32_t(aKey & 0x7F) << 8); };
  auto hit = [&](int aKey) {
    PutMidi(out, 1, withKey(on, aKey));
    PutGap(1, 400);
    PutMidi(out, 1, withKey(off, aKey));
  };
  // One first-beat hit, three metronome hits, then four claps on the percussion device, each 400
  // ticks long.
  hit(aFirstBeatTone);
  for (int i = 0; i < 3; ++i)
    hit(aMetronomeTone);
  for (int i = 0; i < 4; ++i)
    hit(aClapProfile->Tone());
  PlayBuffer(false);
}

// ---------------------------------------------------------------------------------------------
// Recorded answers

void tMidiPlayer::AddTrackNote(int aChannel, int aTone, int32_t aLength, int aVelocity)
{
  tMidiOut* out = GetMidiOut();
  // Key in bits 8–14 and velocity in bits 16–22. The note-on and note-off carry the same velocity,
  // with 0x90 or 0x80 plus the channel below it.
  const uint32_t data = (uint32_t(aTone & 0x7F) << 8) | (uint32_t(aVelocity & 0x7F) << 16);
  PutMidi(out, 1, data | uint32_t(0x90 + (aChannel & 0x0F)));
  if (aLength > 0)
    PutGap(1, aLength);
  PutMidi(out, 1, data | uint32_t(0x80 + (aChannel & 0x0F)));
}

void tMidiPlayer::AddRhythm(const tVoiceItemClapList& aClaps, int32_t aTotal)
{
  if (GetUseEventList())
    kvWarnInternal(QStringLiteral("tMidiPlayer.AddRhythm: UseEventList not implemented"));
  const tListOfClaps& claps = aClaps.ListOfClaps();
  if (claps.Count() == 0)
    return;
  tProfile* profile = GetProfile(tMainProfile::Create(tMainProfileID::ptPrimary));
  if (!profile)
    return;
  const int32_t t0 = std::abs(claps.Items(0).TicksOffset());
  int32_t pos = 0;
  // pos tracks the answer's time relative to the beat, and becomes negative when the first clap
  // came early.
  if (claps.Items(0).TimeOffset() < 0) {
    pos = -t0;
    // The answer began before the beat: track 1 gives up that time, or else the metronome waits.
    if (!fBufferPlayer->RemoveTime(1, t0) && t0 > 0)
      PutGap(0, t0);
  } else {
    if (t0 > 0)
      PutGap(1, t0);
    pos = t0;
  }
  for (int i = 0; i < claps.Count(); ++i) {
    const tClap& clap = claps.Items(i);
    // Lengths below one tick are raised to 1 so every clap gets a note.
    int32_t length = clap.EndTicksOffset() - clap.TicksOffset();
    if (length < 1) {
      kvWarnInternal(OSFormat("tMidiPlayer.AddRhythm: Length of clap %d is %d", {i, length}));
      length = 1;
    }
    // The last clap is cut to end at aTotal. For example, with aTotal 3840, a clap at 3000 lasting
    // 1200 becomes 840.
    if (i == claps.Count() - 1 && pos + length > aTotal)
      length = std::max(aTotal - pos, 1);
    AddTrackNote(profile->Channel(), profile->Tone(), length, clap.Velocity());
    pos += length;
    int32_t gap = 0;
    if (i + 1 < claps.Count()) {
      gap = claps.Items(i + 1).TicksOffset() - clap.EndTicksOffset();
      if (gap < 0)
        kvWarnInternal(OSFormat("tMidiPlayer.AddRhythm: Clap %d overlaps %d (%d ticks)", {i, i + 1, -gap}));
    } else {
      // After the last clap, track 1 is padded to aTotal.
      gap = aTotal - pos;
    }
    if (gap > 0)
      PutGap(1, gap);
    pos += gap;
  }
}

void tMidiPlayer::AddClapList(tVoiceItemClapList* aVoiceItemClapList)
{
  if (GetUseEventList())
    kvWarnInternal(QStringLiteral("tMidiPlayer.AddClapList: UseEventList not implemented"));
  try {
    // The clap profile is made the default before the null check, so it is set even when there is
    // nothing to play.
    SetDefaultMainProfile(tMainProfileID::ptClap);
    if (!aVoiceItemClapList)
      return;
    tVoiceStaff* voice = aVoiceItemClapList->RelatedVoice();
    if (voice && aVoiceItemClapList->ListOfClaps().Count() > 0)
      AddRhythm(*aVoiceItemClapList, voice->GetBarCount() * voice->GetBarLength());
    if (voice)
      AddMetro(GetNeededMetroTime(), voice->TimeSignature());
    if (GetUseEventList())
      EventListToBufferPlayer(true, false);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tMidiPlayer.AddClapList"), e);
  }
}

void tMidiPlayer::AddMidiPitchList(tVoiceItemPitchList* aVoiceItemPitchList)
{
  if (GetUseEventList())
    kvWarnInternal(QStringLiteral("tMidiPlayer.AddMidiPitchList: UseEventList not implemented"));
  if (!aVoiceItemPitchList)
    return;
  tListOfPitch& items = aVoiceItemPitchList->ListOfPitch();
  tVoiceStaff* voice = aVoiceItemPitchList->RelatedVoice();
  tProfile* profile = GetProfile(tMainProfile::Create(tMainProfileID::ptPrimary));
  const int32_t tempo = aVoiceItemPitchList->RecordedTempo();
  const int32_t total = voice ? voice->GetBarCount() * voice->GetBarLength() : 0;
  int32_t pos = 0;
  if (items.Count() > 0) {
    tPitchItem& first = items.Items(0);
    // A negative start on the first pitch is clamped to 0 in the list itself. A positive start
    // becomes a leading gap on track 1.
    if (first.TimeBeginRelative() < 0)
      first.SetTimeBeginRelative(0);
    else if (first.TimeBeginRelative() > 0) {
      pos = MsToTicks(first.TimeBeginRelative(), tempo);
      if (pos > 0)
        PutGap(1, pos);
    }
  }
  for (int i = 0; i < items.Count(); ++i) {
    const tPitchItem& item = items.Items(i);
    // Pitches without a tone write nothing, but the gap to the next pitch is still measured from
    // their end.
    if (item.MidiTone() <= 0)
      continue;
    const int key = profile ? profile->NotationToSound(item.MidiTone()) : item.MidiTone();
    if (item.TimeEndRelative() < 1)
      kvWarnInternal(
          OSFormat("tMidiPlayer.AddMidiPitchList: lPitchList[i].TimeEndRelative: %d", {item.TimeEndRelative()}));
    if (item.TimeEndRelative() > 0) {
      // Milliseconds converted to ticks at the tempo of the recording. The last pitch is cut to
      // end at the voice's total length.
      int32_t length = MsToTicks(item.TimeEndRelative() - item.TimeBeginRelative(), tempo);
      if (i == items.Count() - 1 && total > 0 && pos + length > total)
        length = total - pos;
      AddTrackNote(0, key, length, item.Velocity());
      pos += std::max(length, 0);
    }
    if (i + 1 < items.Count()) {
      const int32_t gap = MsToTicks(items.Items(i + 1).TimeBeginRelative() - item.TimeEndRelative(), tempo);
      pos += gap;
      if (gap > 0)
        PutGap(1, gap);
    }
  }
  if (voice)
    AddMetro(GetNeededMetroTime(), voice->TimeSignature());
  if (GetUseEventList())
    EventListToBufferPlayer(true, false);
}

// ---------------------------------------------------------------------------------------------
// Chord progressions

void tMidiPlayer::PlayChordProgression(const tChordDefinitionStatic& aChordDef, const tPlayType* aPlayType,
                                       tChordProgVoicingFileV5 aVoicing, bool aUseChordsProfile)
{
  try {
    // A temporary no-time voice list with doubled tempo holds the progression: each chord is a
    // whole note in a lead-sheet voice, and its derived harmony voice is what gets played.
    tVoiceListStaff list(true, 0);
    list.TimeSignature().SetIndex(tTimeSignatureIndex::tsNoTime);
    list.TimeSignature().SetNoTimeTempoIsDouble(true);
    list.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    auto* chords = new tVoiceChordLeadSheet(true, tVoiceRole::vrNone, QStringLiteral("ChordProgVoice(tMidiPlayer)"));
    list.Add(chords);
    tVoiceHarmony* harmony = chords->TakeHarmonyVoice().release();
    list.Add(harmony);
    if (aUseChordsProfile) {
      chords->SetMidiProfile(tVoiceMidiProfile::vmpChords);
      harmony->SetMidiProfile(tVoiceMidiProfile::vmpChords);
    }
    chords->SetVoicing(aVoicing);
    chords->BeginUpdate();
    for (int i = 0; i < aChordDef.UsedCount(); ++i) {
      auto note = std::make_unique<tNote>();
      note->SetRhythmProperties(tNoteValue::nvWhole, tNoteType::ntNormal, false);
      note->SetAsBasicNote(aChordDef.Tones[size_t(i)]);
      chords->AddMonophonicNote(note.release());
    }
    chords->EndUpdate();
    chords->UpdateHarmonyVoice();
    ClearAll(true, true);
    // The progression always plays at tempo 80 on the list's tempo base beat.
    SetTempo(80, list.TimeSignature().GetTempoBaseBeat());
    SetCallingExerciseID(tExerciseID::excNone);
    AddSingleVoice(harmony, aPlayType, nullptr, 0, -1);
    PlayBuffer(false);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tMidiPlayer.PlayChordProgression"), e);
  }
}

void tMidiPlayer::PlayTestChordProgression()
{
  fBufferPlayer->SetTempoAt(120, 0);
  tChordDefinitionStatic progression;
  const std::pair<int, tChordQuality> chords[] = {
      {62, tChordQuality::cqMi7b5}, {67, tChordQuality::cq7b9}, {60, tChordQuality::cqMaj7}};
  for (const auto& [tone, quality] : chords) {
    // Each chord fills the next slot of the progression and advances its count, giving three
    // chords.
    tBasicNote& note = progression.Tones[size_t(progression.TonesCount++)];
    note.Tone = int8_t(tone);
    note.ChordQuality = quality;
  }
  // Harmonic play, forward in both directions, legato, with random inversions and the chords
  // profile.
  tPlayType playType(tPlayMethodFileV6::pcHarmonic, tPlayCombinationFileV6::poForw, tPlayCombinationFileV6::poForw,
                     false, tNoteArticulationFileV6::naLegato);
  PlayChordProgression(progression, &playType, tChordProgVoicingFileV5::cpvRandomInversion, true);
}
