/*
 * Turns score voices into timed MIDI data and starts playback. In track mode each voice is written
 * straight into the buffer player as note words and tick gaps. In event-list mode notes become
 * timestamped events that are moved into the buffer player afterwards. Track 0 carries the
 * metronome clicks and the beat callbacks, and tracks 1 upward hold one voice each; gaps keep the
 * track tick sums level so voices and metronome end together. Profiles from the global collection
 * choose the sound and the output role for each voice. The Play methods clear everything, write
 * the data and then start the buffer player.
 */
#include "sound/uMidiPlayer.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "score/uVoices_Derived.h"
#include "score/uVoices_Stream.h"
#include "sound/uMidiDevices.h"
#include "theory/uNote_PlayType.h"
#include "theory/uTimeSignature.h"

#include <cmath>

tMidiPlayer* gMidiPlayer = nullptr;

// Gives the denominator of the note value as a fraction of a whole note, so a quarter gives 4 and
// an eighth 8; not-set or an unhandled value gives 0, which the tempo code treats as "no scaling".
int32_t NoteValueDenominator(tNoteValue aValue)
{
  switch (aValue) {
    case tNoteValue::nvNotSet: return 0;
    case tNoteValue::nv32nd: return 32;
    case tNoteValue::nv16th: return 16;
    case tNoteValue::nvEighth: return 8;
    case tNoteValue::nvQuarter: return 4;
    case tNoteValue::nvHalf: return 2;
    case tNoteValue::nvWhole: return 1;
  }
  return 0;
}

namespace {

// Used only for warning text; a value past the table prints as its number.
QString VoiceMidiProfileText(tVoiceMidiProfile aValue)
{
  static const char* const cTexts[] = {"vmpNotSet", "vmpVoicesOwn", "vmpPrimary", "vmpClap", "vmpChords"};
  const size_t index = size_t(Ord(aValue));
  return index < std::size(cTexts) ? QString::fromLatin1(cTexts[index]) : QString::number(index);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Life and state

tMidiPlayer::tMidiPlayer(bool aStartTimer)
{
  // The most recently constructed player becomes the global one; the destructor clears the global
  // only while it still points here.
  gMidiPlayer = this;
  fBufferPlayer = std::make_unique<tBufferPlayer>(fPlayerLock, aStartTimer);
  fPlayType = std::make_unique<tPlayType>(tPlayMethodFileV6::pcHarmonic, tPlayCombinationFileV6::poForw,
                                          tPlayCombinationFileV6::poForw, false, tNoteArticulationFileV6::naMelodic);
  fTempoBaseBeat = tNoteValue::nvQuarter;
  fMidiPlayerEventList = std::make_unique<tMidiPlayerEventList>();
  // Resolves the default profile now if gProfiles already exists; otherwise it stays null and
  // GetProfile fills it in later.
  SetDefaultMainProfile(tMainProfileID::ptPrimary);
  // A playback that sends to an output being freed stops first.
  SetMidiOutRemovedHook([this](tMidiOut* aDevice) {
    // Takes the same lock the buffer player was given, so checking whether the output is in use
    // and clearing the buffers happen as one step for every holder of that lock.
    std::lock_guard lock(fPlayerLock);
    if (fBufferPlayer->UsesOutput(aDevice))
      fBufferPlayer->ClearAll();
  });
  // Lets voice code ask this player for the instrument, bank, tone and velocity that a MIDI
  // profile stands for.
  RegisterVoiceMidiProfileResolver(
      [this](tVoiceMidiProfile aMidiProfile, int16_t& aInstrument, int16_t& aBank, int16_t& aTone, int16_t& aVelocity) {
        ResolveProfileToInstrument(aMidiProfile, aInstrument, aBank, aTone, aVelocity);
      });
}

tMidiPlayer::~tMidiPlayer()
{
  // Both hooks are removed before the buffer player is freed, so neither can call into a player
  // that is being torn down.
  RegisterVoiceMidiProfileResolver({});
  SetMidiOutRemovedHook({});
  // Callbacks still queued are dropped by the buffer player's liveness token.
  fBufferPlayer.reset();
  if (gMidiPlayer == this)
    gMidiPlayer = nullptr;
}

// Layout of the word: bits 0-6 calling ID, bit 7 special-beat flag, bits 8-11 beat, bits 12-15
// beats in bar, bit 16 bar sign, bits 17-31 bar magnitude. Example: ID 3, bar 2, 4 beats, beat 1
// gives 3 + (1<<8) + (4<<12) + (2<<17) = 278787.
int32_t tMidiPlayer::PackCallbackData(int32_t aCallingID, int32_t aBarNum, int32_t aBeatsInBar, int32_t aCurrentBeat)
{
  uint32_t word = uint32_t(aCallingID) & 0x7F;
  uint32_t beat = uint32_t(aCurrentBeat) & 0x0F;
  // Only -2 and -3 set the flag and are told apart by beat 0 or 15. Any other negative beat is
  // just masked to four bits; for example -1 is stored as 15 without the flag and reads back as
  // 15.
  if (aCurrentBeat == -2 || aCurrentBeat == -3) {
    word |= 0x80;
    beat = aCurrentBeat == -3 ? 15 : 0;
  }
  word |= beat << 8;
  word |= (uint32_t(aBeatsInBar) & 0x0F) << 12;
  // The sign is stored apart from the magnitude because the magnitude is masked to 15 bits; bar -1
  // sets bit 16 plus 1<<17, and magnitudes above 32767 wrap.
  if (aBarNum < 0)
    word |= 1u << 16;
  word |= (uint32_t(std::abs(aBarNum)) & 0x7FFF) << 17;
  return int32_t(word);
}

// Reverses PackCallbackData on the low 32 bits; the high 32 bits are read as the current tick
// count.
void tMidiPlayer::UnpackCallbackData(uint64_t aData, int32_t& aCallingID, int32_t& aBarNum, int32_t& aBeatsInBar,
                                     int32_t& aCurrentBeat, int32_t& aCurrentTicks)
{
  const uint32_t word = uint32_t(aData & 0xFFFFFFFFu);
  // Example: (100 << 32) | 278787 unpacks to ticks 100, bar 2, beats in bar 4, calling ID 3 and
  // beat 1.
  aCurrentTicks = int32_t(uint32_t(aData >> 32));
  aBarNum = int32_t((word >> 17) & 0x7FFF);
  if (word & (1u << 16))
    aBarNum = -aBarNum;
  aBeatsInBar = int32_t((word >> 12) & 0x0F);
  aCallingID = int32_t(word & 0x7F);
  const int32_t beat = int32_t((word >> 8) & 0x0F);
  // With the flag set, beat 15 means -3, the marker PostPlayingAborted sends; any other flagged
  // beat means -2.
  if (word & 0x80)
    aCurrentBeat = beat == 15 ? -3 : -2;
  else
    aCurrentBeat = beat;
}

void tMidiPlayer::PrepareForShutdown()
{
  // Termination is requested first, then the buffers are emptied and held notes stopped, and only
  // after that is the timer thread joined with WaitFor.
  fBufferPlayer->TimerThread().Terminate();
  ClearAll(true, true);
  fBufferPlayer->TimerThread().WaitFor();
}

void tMidiPlayer::ClearAll(bool aSendAllNotesOff, bool aClearUseEventList)
{
  // The buffers are cleared before the all-notes-off, so no queued note-on can be sent after the
  // notes were stopped.
  fBufferPlayer->ClearAll();
  if (aSendAllNotesOff)
    if (tMidiOutList* outputs = GetMidiOutList())
      outputs->AllNotesOff();
  // In event-list mode, keeping the list only drops its lead-in mark; the events stay for a later
  // transfer.
  if (GetUseEventList()) {
    if (aClearUseEventList)
      fMidiPlayerEventList->ClearList();
    else
      fMidiPlayerEventList->SetHasLeadIn(false);
  }
}

void tMidiPlayer::PlayBuffer(bool aMetronomePulses)
{
  // This flag also decides whether PostPlayingAborted posts anything for this run.
  fBufferPlayer->fMetronomePulses = aMetronomePulses;
  fBufferPlayer->PlayStart();
}

void tMidiPlayer::PostPlayingAborted()
{
  // Posts only when a callback is set and the run had metronome pulses. Bar -1 and beat -3 mark
  // the abort, so the word holds the ID, 0x80, 15<<8, bit 16 and 1<<17.
  if (fBufferPlayer->fOnPlayerCallback && fBufferPlayer->fMetronomePulses.load())
    fBufferPlayer->PostCallBackPlayingAborted(uint32_t(PackCallbackData(Ord(CallingExerciseID()), -1, 0, -3)));
}

int32_t tMidiPlayer::RelativeTimeStamp(int32_t aTimestamp) const
{
  // Without a buffer player, timestamps pass through unchanged.
  return fBufferPlayer ? fBufferPlayer->RelativeTimeStamp(aTimestamp) : aTimestamp;
}

void tMidiPlayer::SetOnPlayerNotification(tPlayerNotification aValue)
{
  fOnPlayerNotification = std::move(aValue);
  // Setting a handler resets the calling exercise ID to none, so callback words packed afterwards
  // carry excNone.
  if (fOnPlayerNotification)
    SetCallingExerciseID(tExerciseID::excNone);
}

bool tMidiPlayer::SustainClaps() const
{
  // The setting lives in the profile collection, not in the player; without a collection it reads
  // as false and writes are dropped.
  if (!gProfiles) {
    kvWarnInternal(QStringLiteral("tMidiPlayer.GetSustainClaps: gProfiles not assigned"));
    return false;
  }
  return gProfiles->SustainClaps();
}

void tMidiPlayer::SetSustainClaps(bool aValue)
{
  if (!gProfiles) {
    kvWarnInternal(QStringLiteral("tMidiPlayer.SetSustainClaps: gProfiles not assigned"));
    return;
  }
  gProfiles->SetSustainClaps(aValue);
}

// ---------------------------------------------------------------------------------------------
// Profiles and outputs

tMidiOutList* tMidiPlayer::GetMidiOutList() const
{
  // The output list belongs to the global MIDI object; when either is missing this warns and
  // returns null, and the callers warn again.
  if (!gMidi || !gMidi->Output()) {
    kvWarnInternal(QStringLiteral("tMidiPlayer.GetMidiOutList: gMidi.Output not assigned"));
    return nullptr;
  }
  return gMidi->Output();
}

tMidiOut* tMidiPlayer::GetMidiOut()
{
  tMidiOutList* outputs = GetMidiOutList();
  if (!outputs) {
    kvWarnInternal(QStringLiteral("tMidiPlayer.GetMidiOut: MidiOutList not assigned"));
    return nullptr;
  }
  // This call also refreshes fDefaultProfile. The output is then chosen by the role, pitch or
  // percussion, that the profile asks for.
  if (!GetProfile(tMainProfile::Create(tMainProfileID::ptPrimary))) {
    kvWarnInternal(QStringLiteral("tMidiPlayer.GetMidiOut: DefaultProfile not assigned"));
    return nullptr;
  }
  return outputs->DeviceByTag(fDefaultProfile->MidiOutDeviceType());
}

tMidiOut* tMidiPlayer::GetMetroMidiOut()
{
  tMidiOutList* outputs = GetMidiOutList();
  if (!outputs) {
    kvWarnInternal(QStringLiteral("tMidiPlayer.GetMetroMidiOut: MidiOutList not assigned"));
    return nullptr;
  }
  tProfile* metro = GetMetroProfile();
  if (!metro) {
    kvWarnInternal(QStringLiteral("tMidiPlayer.GetMetroMidiOut: MetroProfile not assigned"));
    return nullptr;
  }
  // The metronome picks its output by its own profile's role, which can differ from the voices'
  // output.
  return outputs->DeviceByTag(metro->MidiOutDeviceType());
}

tProfile* tMidiPlayer::GetMetroProfile() const
{
  if (!gProfiles || !gProfiles->Metronome()) {
    kvWarnInternal(QStringLiteral("tMidiPlayer.GetMetroProfile: gProfiles.Metronome not assigned"));
    return nullptr;
  }
  return gProfiles->Metronome();
}

tProfile* tMidiPlayer::GetMetro1stBeatProfile() const
{
  if (!gProfiles || !gProfiles->MetronomeFirstBeat()) {
    kvWarnInternal(QStringLiteral("tMidiPlayer.GetMetro1stBeatProfile: gProfiles.MetronomeFirstBeat not assigned"));
    return nullptr;
  }
  return gProfiles->MetronomeFirstBeat();
}

void tMidiPlayer::SetDefaultMainProfile(tMainProfileID aValue)
{
  fDefaultMainProfileID = aValue;
  // The -1 passed to Create selects no particular index.
  fDefaultProfile = gProfiles ? gProfiles->GetProfile(tMainProfile::Create(aValue, -1)) : nullptr;
}

tProfile* tMidiPlayer::GetProfile(const tMainProfile& aMainProfile)
{
  // A ptPrimary request ignores the rest of aMainProfile and returns the default profile.
  if (aMainProfile.ProfileID == tMainProfileID::ptPrimary) {
    // The default profile follows the collection's current primary.
    if (!fDefaultProfile && gProfiles)
      SetDefaultMainProfile(fDefaultMainProfileID);
    // Only when the default ID is ptPrimary is the profile re-read from the collection on every
    // call, so a change of primary is followed; other default IDs keep whatever
    // SetDefaultMainProfile found.
    if (fDefaultMainProfileID == tMainProfileID::ptPrimary && gProfiles)
      fDefaultProfile = gProfiles->Primary();
    return fDefaultProfile;
  }
  if (!gProfiles)
    return nullptr;
  tProfile* result = gProfiles->GetProfile(aMainProfile);
  // A profile that cannot be found falls back to the collection's primary, with a warning.
  if (!result) {
    kvWarnInternal(
        OSFormat("tMidiPlayer.GetProfile: result not assigned for MainProfile:%s", {aMainProfile.ToString()}));
    return gProfiles->Primary();
  }
  return result;
}

tProfile* tMidiPlayer::GetProfile(tVoiceMidiProfile aMidiProfile, int32_t aScoreInstrumentIndex, int8_t aMidiInstrument)
{
  if (!gProfiles)
    return nullptr;
  // vmpVoicesOwn needs the score instrument index and the MIDI instrument; every other kind maps
  // to one fixed profile of the collection.
  switch (aMidiProfile) {
    case tVoiceMidiProfile::vmpNotSet: return GetProfile(tMainProfile::Create(tMainProfileID::ptPrimary));
    case tVoiceMidiProfile::vmpVoicesOwn:
      return gProfiles->GetProfile(tMainProfile::Create(tMainProfileID::ptInstruments, aScoreInstrumentIndex),
                                   aMidiInstrument);
    case tVoiceMidiProfile::vmpPrimary: return gProfiles->Primary();
    case tVoiceMidiProfile::vmpClap: return gProfiles->Clap();
    case tVoiceMidiProfile::vmpChords: return gProfiles->Chords();
  }
  // Reached only for a value outside the enumeration.
  kvWarnInternal(
      OSFormat("tMidiPlayer.GetProfile: unsupported value of MidiProfile:%s", {VoiceMidiProfileText(aMidiProfile)}));
  return gProfiles->Primary();
}

void tMidiPlayer::ResolveProfileToInstrument(tVoiceMidiProfile aMidiProfile, int16_t& aInstrument, int16_t& aBank,
                                             int16_t& aTone, int16_t& aVelocity)
{
  // Passes -1 for both indexes, so vmpVoicesOwn asks for no specific instrument; when no profile
  // is found the four outputs are left unchanged.
  if (tProfile* profile = GetProfile(aMidiProfile, -1, -1)) {
    aInstrument = profile->Instrument();
    aBank = profile->Bank();
    aTone = profile->Tone();
    aVelocity = profile->Attack();
  }
}

// ---------------------------------------------------------------------------------------------
// Tempo

void tMidiPlayer::SetTempo(int32_t aTempoBPM, tNoteValue aBaseBeat)
{
  // An immediate change is a scheduled change at tick 0.
  SetScheduledTempo(aTempoBPM, aBaseBeat, 0);
}

void tMidiPlayer::SetScheduledTempo(int32_t aTempoBPM, tNoteValue aBaseBeat, int32_t aTicks)
{
  fTempoBaseBeat = aBaseBeat;
  // The buffer player keeps tempo in quarter beats per minute. Example: 60 BPM on eighths gives a
  // ratio of 8/4 = 2, so 30 is stored; 60 on halves gives a ratio of 0.5, so 120. Not-set gives
  // ratio 0 and the value is stored unconverted.
  const double ratio = NoteValueDenominator(aBaseBeat) / 4.0;
  const int32_t tempo = ratio > 0 ? int32_t(std::nearbyint(aTempoBPM / ratio)) : aTempoBPM;
  fBufferPlayer->SetTempoAt(tempo, aTicks);
}

int32_t tMidiPlayer::GetTempo(bool aBPM) const
{
  const int32_t tempo = fBufferPlayer->Tempo();
  if (!aBPM)
    return tempo;
  // The inverse conversion: 30 stored with an eighth base reads back as 30 * 8 / 4 = 60 BPM.
  // Rounding on both sides can shift odd values by one.
  return int32_t(std::nearbyint(tempo * NoteValueDenominator(fTempoBaseBeat) / 4.0));
}

// ---------------------------------------------------------------------------------------------
// Writing

void tMidiPlayer::PutMidi(tMidiOut* aOut, int aTrack, uint32_t aWord)
{
  // A MIDI word travels in the same int32 slot as gap ticks; the data type tells the buffer player
  // which one it is.
  fBufferPlayer->PutData(aOut, aTrack, int32_t(aWord), tDataTypes::dtMidi);
}

void tMidiPlayer::PutGap(int aTrack, int32_t aTicks)
{
  // A gap has no output; it only advances the track's tick sum.
  fBufferPlayer->PutData(nullptr, aTrack, aTicks, tDataTypes::dtTimer);
}

int32_t tMidiPlayer::GetLongestTrackDuration()
{
  // In event-list mode the list measures the length. In track mode it is the largest tick sum over
  // all tracks, including metronome track 0.
  if (GetUseEventList())
    return fMidiPlayerEventList->GetLongestTrackDuration();
  int32_t longest = 0;
  for (int i = 0; i < fBufferPlayer->TrackCount(); ++i)
    longest = std::max(longest, fBufferPlayer->GetTrackTickSum(i));
  return longest;
}

int32_t tMidiPlayer::GetLongestTrackBeatCount(int32_t aBeatLength, int32_t aFromTickPos)
{
  if (aFromTickPos < 0)
    aFromTickPos = 0;
  if (aBeatLength <= 0)
    return 0;
  // Counts whole beats only; a start below 0 counts as 0. Example: 1000 ticks, from 100, beat 240
  // gives 900 / 240 = 3.
  return (GetLongestTrackDuration() - aFromTickPos) / aBeatLength;
}

void tMidiPlayer::AlignTrackLengths(int32_t aLongestTrackTicks)
{
  if (GetUseEventList()) {
    kvWarnInternal(
        QStringLiteral("tMidiPlayer.AlignTrackLengths: UseEventList not implemented - should not be called"));
    return;
  }
  // Any negative argument makes the longest track be measured here. Each shorter track then gets
  // one gap up to that length, so all tracks end on the same tick.
  if (aLongestTrackTicks < 0)
    aLongestTrackTicks = GetLongestTrackDuration();
  if (aLongestTrackTicks <= 0)
    return;
  for (int i = 0; i < fBufferPlayer->TrackCount(); ++i) {
    const int32_t sum = fBufferPlayer->GetTrackTickSum(i);
    if (sum < aLongestTrackTicks)
      PutGap(i, aLongestTrackTicks - sum);
  }
}

int32_t tMidiPlayer::GetNeededMetroTime()
{
  if (GetUseEventList()) {
    kvWarnInternal(QStringLiteral("tMidiPlayer.GetNeededMetroTime: UseEventList not implemented"));
    return -1;
  }
  // Voice tracks start at 1 and are compared with metronome track 0. Example: voices 960 and
  // metronome 480 gives 480. A metronome already as long or longer gives -1, which makes AddMetro
  // write nothing.
  int32_t longest = 0;
  for (int i = 1; i < fBufferPlayer->TrackCount(); ++i)
    longest = std::max(longest, fBufferPlayer->GetTrackTickSum(i));
  const int32_t metro = fBufferPlayer->GetTrackTickSum(0);
  return metro < longest ? longest - metro : -1;
}

void tMidiPlayer::AddVoiceList(tVoiceListStaff* aVoiceList, int32_t aStartBar, int32_t aEndBar)
{
  if (!aVoiceList)
    return;
  try {
    const bool eventList = GetUseEventList();
    if (eventList)
      PrepareEventList(true, &aVoiceList->TimeSignature(), aVoiceList);
    // Before new voices are written, every track is padded to the current longest length so all
    // voices start on the same tick; SetTracksFilledTicks records that tick.
    const int32_t longest = GetLongestTrackDuration();
    if (!eventList) {
      AlignTrackLengths(longest);
      fBufferPlayer->SetTracksFilledTicks(longest);
    }
    // Track 0 is the metronome, so voices begin at track 1. Null or muted voices take no track
    // number, but a voice skipped because its bar range has no notes still uses one.
    int track = 1;
    // The defaults 0 and -1 mean the whole voice; any other pair selects bars.
    const bool bars = aStartBar != 0 || aEndBar != -1;
    for (int v = 0; v < aVoiceList->Count(); ++v) {
      tVoiceStaff* voice = aVoiceList->Items(v);
      if (!voice || voice->Mute())
        continue;
      fBufferPlayer->SetTrackMidiAttackOffset(track, voice->MidiAttackOffset());
      if (bars) {
        const tNote* first = voice->FirstNoteInBar(aStartBar, 0);
        const tNote* last = voice->LastNoteInBar(aEndBar, 0);
        if (first && last)
          AddVoice(voice, &aVoiceList->Playtype(), track, voice->BackwardVoice(), voice->IndexOf(first),
                   voice->IndexOf(last));
      } else {
        AddVoice(voice, &aVoiceList->Playtype(), track, voice->BackwardVoice(), 0, -1);
      }
      ++track;
    }
    int32_t added = 0;
    if (eventList) {
      // aEndBar below aStartBar, as with the default -1, means all bars. Example: bars 2 to 5 with
      // a bar length of 1920 gives 4 * 1920 = 7680 ticks.
      const int32_t barCount = aEndBar < aStartBar ? aVoiceList->BarCount() : aEndBar - aStartBar + 1;
      added = barCount * aVoiceList->TimeSignature().BarLength();
      fMidiPlayerEventList->SetPlayedLength(added);
    } else {
      // In track mode the added length is how far the longest track grew.
      added = GetLongestTrackDuration() - longest;
    }
    AddMetro(added, &aVoiceList->TimeSignature());
    if (eventList) {
      EventListToBufferPlayer(true, false);
    } else {
      // Tracks above those used this time, left over from earlier voices, get the same added gap;
      // AlignTrackLengths then evens out the rest.
      for (int t = track; t < fBufferPlayer->TrackCount(); ++t)
        if (added > 0)
          PutGap(t, added);
      AlignTrackLengths(-1);
    }
  } catch (const std::exception& e) {
    // Errors are shown to the user and not passed on; whatever was written before the error stays
    // in the buffers.
    OSShowException(tOSMessageType::omtException, QStringLiteral("tMidiPlayer.AddVoiceList"), e);
  }
}

void tMidiPlayer::AddSingleVoice(tVoiceStaff* aVoice, const tPlayType* aPlayType, tVoiceStaff* aBackwardVoice,
                                 int32_t aStartNoteIndex, int32_t aEndNoteIndex)
{
  try {
    // The single voice always goes to track 1; a null voice makes AddVoice return, and the check
    // below then skips the metronome.
    AddVoice(aVoice, aPlayType, 1, aBackwardVoice, aStartNoteIndex, aEndNoteIndex);
    if (!aVoice)
      return;
    int32_t length = 0;
    if (GetUseEventList()) {
      length = aVoice->GetBarCount() * aVoice->GetBarLength();
      fMidiPlayerEventList->SetPlayedLength(length);
    } else {
      // In track mode the metronome gets only what track 0 lacks; -1 from GetNeededMetroTime adds
      // nothing.
      length = GetNeededMetroTime();
    }
    AddMetro(length, aVoice->TimeSignature());
    if (GetUseEventList())
      EventListToBufferPlayer(true, false);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tMidiPlayer.AddSingleVoice"), e);
  }
}

void tMidiPlayer::AddVoice(tVoiceStaff* aVoice, const tPlayType* aPlayType, int aTrackIndex,
                           tVoiceStaff* aBackwardVoice, int32_t aStartNoteIndex, int32_t aEndNoteIndex)
{
  // Nothing is written while the output is missing or closed, so a closed device gives a silent,
  // empty run.
  if (!GetMidiOut()) {
    kvWarnInternal(QStringLiteral("tMidiPlayer.AddVoice: MidiOut not assigned"));
    return;
  }
  if (!aVoice || aVoice->Mute() || !GetMidiOut()->Opened())
    return;
  if (!aPlayType)
    aPlayType = fPlayType.get();
  const int count = aVoice->Count();
  if (count == 0) {
    kvWarnInternal(OSFormat("tMidiPlayer.AddVoice: Empty voice Count:%d", {count}));
    return;
  }
  // -1 as the end index means the last note.
  if (aEndNoteIndex == -1)
    aEndNoteIndex = count - 1;
  // Out-of-range indexes are warned about and clamped, for example count 5 with start -2 and end 9
  // becomes 0 to 4; a reversed range is warned about and dropped.
  if (aStartNoteIndex < 0 || aStartNoteIndex >= count || aEndNoteIndex < 0 || aEndNoteIndex >= count ||
      aEndNoteIndex < aStartNoteIndex) {
    kvWarnInternal(OSFormat("tMidiPlayer.AddVoice: StartNoteIndex:%d EndNoteIndex:%d out of range 0,%d",
                            {aStartNoteIndex, aEndNoteIndex, count}));
    if (aEndNoteIndex < aStartNoteIndex)
      return;
    aStartNoteIndex = std::clamp(aStartNoteIndex, 0, count - 1);
    aEndNoteIndex = std::clamp(aEndNoteIndex, 0, count - 1);
  }
  tAddVoiceParams params;
  params.Voice = aVoice;
  params.PlayType = aPlayType;
  params.TrackIndex = uint8_t(aTrackIndex);
  params.BackwardVoice = aBackwardVoice ? aBackwardVoice : aVoice;
  params.StartNoteIndex = aStartNoteIndex;
  params.EndNoteIndex = aEndNoteIndex;
  // Track index minus one is used as the score instrument index, because track 1 holds the first
  // voice.
  params.Profile = GetProfile(aVoice->MidiProfile(), aTrackIndex - 1, aVoice->MidiInstrument());
  if (!params.Profile)
    return;

  using enum tNoteArticulationFileV6;
  using enum tPlayMethodFileV6;
  using enum tPlayCombinationFileV6;
  const tNoteArticulationFileV6 articulation = aPlayType->NoteArticulation();
  // Melodic articulation ignores the play choice: harmony voices sound as chords and every other
  // voice note by note with ties joined.
  if (articulation == naMelodic) {
    if (aVoice->IsHarmonyVoice())
      AddHarmonic(params);
    else
      AddMelodic(params);
    return;
  }
  // Combined orders write two passes on the same track with a whole-note pause between them; the
  // comma operator runs the three calls left to right.
  switch (aPlayType->PlayChoice()) {
    case pcHarmonic: AddHarmonic(params); break;
    case pcAscending:
      switch (aPlayType->AscOrder()) {
        case poForw: AddForward(params, false); break;
        case poForwBackw: AddForward(params, false), AddPause(params), AddBackward(params); break;
        case poForwHarm: AddForward(params, false), AddPause(params), AddHarmonic(params); break;
        case poHarmForw: AddHarmonic(params), AddPause(params), AddForward(params, false); break;
      }
      break;
    case pcDescending:
      switch (aPlayType->DescOrder()) {
        case poForw: AddBackward(params); break;
        case poForwBackw: AddBackward(params), AddPause(params), AddForward(params, false); break;
        case poForwHarm: AddBackward(params), AddPause(params), AddHarmonic(params); break;
        case poHarmForw: AddHarmonic(params), AddPause(params), AddBackward(params); break;
      }
      break;
    // Random plays in the order the play type returns, with no pause after block chords.
    case pcRandom: AddForward(params, true); break;
  }
}

void tMidiPlayer::AddPause(tAddVoiceParams& aParams)
{
  if (GetUseEventList())
    kvWarnInternal(QStringLiteral("tMidiPlayer.AddVoice: AddPause: UseEventList not implemented"));
  // The whole-note gap goes into the voice's track even in event-list mode.
  PutGap(aParams.TrackIndex, cWholePause);
}

bool tMidiPlayer::HasBlockChords(const tAddVoiceParams& aParams) const
{
  // Only notes inside the range are checked.
  for (int i = aParams.StartNoteIndex; i <= aParams.EndNoteIndex; ++i)
    if (aParams.Voice->Items(i)->LastInBlockChord())
      return true;
  return false;
}

void tMidiPlayer::CalculateNoteAndPause(tAddVoiceParams& aParams, const tNote* aNote, int32_t aTiedLength)
{
  using enum tNoteArticulationFileV6;
  const tNoteArticulationFileV6 articulation = aParams.PlayType->NoteArticulation();
  if (articulation != naLegato && articulation != naStaccato && articulation != naMelodic)
    kvWarnInternal(QStringLiteral("CalculateNoteAndPause should only be called with note articulation values of "
                                  "melodic, staccato or legato"));
  const int32_t length = aNote->PlayedLength() + aTiedLength;
  // Staccato silences half the note, melodic a twelfth, and legato nothing.
  int32_t pause = articulation == naStaccato ? length / 2 : articulation == naMelodic ? length / 12 : 0;
  const int32_t tempo = fBufferPlayer->Tempo();
  // e is non-zero only for tempos 1 to 300; the pause then becomes 2p - p/e, capped at 210.
  // Example: staccato 480 gives 240, tempo 100 gives e = 3, so 480 - 80 = 400, capped to 210.
  // Melodic 480 gives 40, tempo 150 gives e = 2, so 80 - 20 = 60.
  const int32_t e = tempo > 0 ? 300 / tempo : 0;
  if (e > 0)
    pause = std::min(pause + pause - pause / e, 210);
  const int track = aParams.TrackIndex;
  const int32_t offset = fBufferPlayer->GetTrackMidiAttackOffset(track);
  // In event-list mode a rest writes nothing; the on event goes at the note's absolute position
  // and the off event at position + length - pause.
  if (GetUseEventList()) {
    if (aNote->IsRest())
      return;
    const int32_t pos = aParams.Voice->GetNoteAbsolutePlayedPosition(aNote);
    const int32_t id = aParams.Voice->VoiceId();
    fMidiPlayerEventList->CreateAddEvent(id, track, pos, tEventListEventType::eetEvent,
                                         aParams.Profile->GetMidiNoteOn(aNote, offset));
    fMidiPlayerEventList->CreateAddEvent(id, track, pos + length - pause, tEventListEventType::eetEvent,
                                         aParams.Profile->GetMidiNoteOff(aNote, offset));
    return;
  }
  // In track mode a rest still takes its time as gaps, so later notes stay in place.
  tMidiOut* out = GetMidiOut();
  if (!aNote->IsRest())
    PutMidi(out, track, aParams.Profile->GetMidiNoteOn(aNote, offset));
  if (length - pause > 0)
    PutGap(track, length - pause);
  if (!aNote->IsRest())
    PutMidi(out, track, aParams.Profile->GetMidiNoteOff(aNote, offset));
  if (pause > 0)
    PutGap(track, pause);
}

void tMidiPlayer::AddMelodic(tAddVoiceParams& aParams)
{
  tVoiceStaff* voice = aParams.Voice;
  // Tie chains are cut at this tick, so notes past the range do not lengthen the last note.
  const int32_t endLimit = voice->GetNoteEndAbsolutePosition(aParams.EndNoteIndex);
  for (int i = aParams.StartNoteIndex; i <= aParams.EndNoteIndex; ++i) {
    const tNote* note = voice->Items(i);
    // Notes tied from a previous note are skipped, because their length was already added to the
    // head of their chain.
    if (note->IsTiedBackward())
      continue;
    int32_t tied = 0;
    // The chain follows only notes that are in this voice and end inside the range. Example:
    // lengths 480 and 240 tied give one note of 720.
    for (const tNote* next = note->NoteLinkList().TiedNextNote();
         next && next->IsTiedBackward() && voice->IndexOf(next) >= 0 &&
         voice->GetNoteEndAbsolutePosition(next) <= endLimit;
         next = next->NoteLinkList().TiedNextNote())
      tied += next->PlayedLength();
    CalculateNoteAndPause(aParams, note, tied);
  }
}

void tMidiPlayer::AddHarmonic(tAddVoiceParams& aParams)
{
  tVoiceStaff* voice = aParams.Voice;
  const int track = aParams.TrackIndex;
  // In event-list mode every note gets its own on and off events at its own position and length,
  // with attack offset 0.
  if (GetUseEventList()) {
    for (int i = aParams.StartNoteIndex; i <= aParams.EndNoteIndex; ++i) {
      const tNote* note = voice->Items(i);
      if (note->IsRest())
        continue;
      const int32_t pos = voice->GetNoteAbsolutePlayedPosition(note);
      fMidiPlayerEventList->CreateAddEvent(voice->VoiceId(), track, pos, tEventListEventType::eetEvent,
                                           aParams.Profile->GetMidiNoteOn(note, 0));
      fMidiPlayerEventList->CreateAddEvent(voice->VoiceId(), track, pos + note->PlayedLength(),
                                           tEventListEventType::eetEvent, aParams.Profile->GetMidiNoteOff(note, 0));
    }
    return;
  }
  tMidiOut* out = GetMidiOut();
  const int32_t offset = fBufferPlayer->GetTrackMidiAttackOffset(track);
  // In track mode the notes of a block chord start together with no gaps between them, sound for
  // the played length of the group's last note, and then all of them stop.
  int groupStart = aParams.StartNoteIndex;
  for (int i = aParams.StartNoteIndex; i <= aParams.EndNoteIndex; ++i) {
    const tNote* note = voice->Items(i);
    if (!note->IsRest())
      PutMidi(out, track, aParams.Profile->GetMidiNoteOn(note, offset));
    // A group also closes at the end of the range, so that no note is left sounding.
    if (note->LastInBlockChord() || i == voice->Count() - 1 || i == aParams.EndNoteIndex) {
      if (note->PlayedLength() > 0)
        PutGap(track, note->PlayedLength());
      for (int j = groupStart; j <= i; ++j)
        if (!voice->Items(j)->IsRest())
          PutMidi(out, track, aParams.Profile->GetMidiNoteOff(voice->Items(j), offset));
      groupStart = i + 1;
    }
  }
}

// Slot k sounds the note at order[k], but the gap and the rest check use the slot's own note. All
// notes are held until a whole-note pause after the last one and are then released together.
void tMidiPlayer::AddChordSustainedForward(tAddVoiceParams& aParams, const std::vector<uint8_t>& aOrder, int aFirstSlot,
                                           int aLastSlot)
{
  tVoiceStaff* voice = aParams.Voice;
  tMidiOut* out = GetMidiOut();
  const int track = aParams.TrackIndex;
  const int start = aParams.StartNoteIndex;
  for (int k = aFirstSlot; k <= aLastSlot; ++k) {
    const tNote* slot = voice->Items(start + k);
    if (!slot->IsRest())
      PutMidi(out, track, aParams.Profile->GetMidiNoteOn(voice->Items(start + aOrder[size_t(k)]), 0));
    if (slot->PlayedLength() > 0)
      PutGap(track, slot->PlayedLength());
  }
  PutGap(track, cWholePause);
  for (int k = aFirstSlot; k <= aLastSlot; ++k)
    if (!voice->Items(start + k)->IsRest())
      PutMidi(out, track, aParams.Profile->GetMidiNoteOff(voice->Items(start + aOrder[size_t(k)]), 0));
}

void tMidiPlayer::AddForward(tAddVoiceParams& aParams, bool aNoChordPause)
{
  tVoiceStaff* voice = aParams.Voice;
  const int start = aParams.StartNoteIndex;
  const int n = aParams.EndNoteIndex - start + 1;
  std::vector<uint8_t> order = aParams.PlayType->GetOrderIndexes(n);
  // When the play type gives fewer indexes than notes, the identity order is used, for example 0,
  // 1, 2 for three notes.
  if (int(order.size()) < n) {
    order.resize(size_t(n));
    for (int k = 0; k < n; ++k)
      order[size_t(k)] = uint8_t(k);
  }
  const bool blockChords = HasBlockChords(aParams);
  if (aParams.PlayType->NoteArticulation() == tNoteArticulationFileV6::naSustained) {
    if (GetUseEventList())
      kvWarnInternal(QStringLiteral("tMidiPlayer.AddForward: AddChordSustainedForward UseEventList not implemented"));
    if (!blockChords) {
      AddChordSustainedForward(aParams, order, 0, n - 1);
      return;
    }
    // With block chords, each chord is sustained on its own and followed by a whole-note pause.
    int first = 0;
    for (int k = 0; k < n; ++k)
      if (voice->Items(start + k)->LastInBlockChord() || k == n - 1) {
        AddChordSustainedForward(aParams, order, first, k);
        PutGap(aParams.TrackIndex, cWholePause);
        first = k + 1;
      }
    return;
  }
  // Slot k plays note order[k], but the chord pause follows the slot's own position, not the note
  // played; aNoChordPause turns it off.
  for (int k = 0; k < n; ++k) {
    CalculateNoteAndPause(aParams, voice->Items(start + order[size_t(k)]), 0);
    if (!aNoChordPause && voice->Items(start + k)->LastInBlockChord()) {
      if (GetUseEventList())
        kvWarnInternal(QStringLiteral("tMidiPlayer.AddForward: AddChordSustainedForward UseEventList not implemented"));
      PutGap(aParams.TrackIndex, cWholePause);
    }
  }
}

void tMidiPlayer::AddChordSustainedBackward(tAddVoiceParams& aParams, int aFirst, int aLast)
{
  // Reads BackwardVoice: note-ons go from last to first, the notes are held through a whole-note
  // pause, and then they are released from first to last.
  tVoiceStaff* voice = aParams.BackwardVoice;
  tMidiOut* out = GetMidiOut();
  const int track = aParams.TrackIndex;
  for (int i = aLast; i >= aFirst; --i) {
    const tNote* note = voice->Items(i);
    if (!note->IsRest())
      PutMidi(out, track, aParams.Profile->GetMidiNoteOn(note, 0));
    if (note->PlayedLength() > 0)
      PutGap(track, note->PlayedLength());
  }
  PutGap(track, cWholePause);
  for (int i = aFirst; i <= aLast; ++i)
    if (!voice->Items(i)->IsRest())
      PutMidi(out, track, aParams.Profile->GetMidiNoteOff(voice->Items(i), 0));
}

void tMidiPlayer::AddBackward(tAddVoiceParams& aParams)
{
  if (GetUseEventList())
    kvWarnInternal(QStringLiteral("tMidiPlayer.AddBackward: UseEventList not implemented"));
  // The backward voice must hold the range; otherwise the voice itself is read backwards.
  tAddVoiceParams params = aParams;
  if (!params.BackwardVoice || params.BackwardVoice->Count() <= params.EndNoteIndex)
    params.BackwardVoice = params.Voice;
  const bool sustained = params.PlayType->NoteArticulation() == tNoteArticulationFileV6::naSustained;
  // Written into the tracks even in event-list mode.
  const bool eventList = fUseEventList;
  // The flag is restored once all groups are written.
  fUseEventList = false;
  auto writeGroup = [&](int aFirst, int aLast) {
    if (sustained) {
      AddChordSustainedBackward(params, aFirst, aLast);
    } else {
      for (int i = aLast; i >= aFirst; --i)
        CalculateNoteAndPause(params, params.BackwardVoice->Items(i), 0);
    }
  };
  // Group limits come from the chord marks of params.Voice, while the notes are read from
  // BackwardVoice.
  if (!HasBlockChords(params)) {
    writeGroup(params.StartNoteIndex, params.EndNoteIndex);
  } else {
    int first = params.StartNoteIndex;
    for (int i = params.StartNoteIndex; i <= params.EndNoteIndex; ++i)
      if (params.Voice->Items(i)->LastInBlockChord() || i == params.EndNoteIndex) {
        writeGroup(first, i);
        PutGap(params.TrackIndex, cWholePause);
        first = i + 1;
      }
  }
  fUseEventList = eventList;
}

// ---------------------------------------------------------------------------------------------
// Metronome

void tMidiPlayer::AddMetro(int32_t aDuration, const tTimeSignature* aTimeSignature)
{
  // Nothing is written for a zero or negative duration. With no time signature, the metronome
  // clicks in quarters without bars.
  if (aDuration <= 0)
    return;
  if (!aTimeSignature) {
    AddUnmeteredMetro(aDuration);
    return;
  }
  const int32_t barLength = aTimeSignature->BarLength();
  int32_t bars = 0;
  // The duration is rounded up to whole bars: bar length 1920 and duration 2000 give 2 bars. A
  // zero bar length gives none.
  if (barLength > 0)
    bars = aDuration / barLength + (aDuration % barLength ? 1 : 0);
  AddBarsMetro(bars, aTimeSignature, false);
}

void tMidiPlayer::AddBarsMetro(int32_t aBarCount, const tTimeSignature* aTimeSignature, bool aFillAllTracks)
{
  int32_t barNum = 0;
  // In event-list mode bar numbers continue after the metronome track's last bar; otherwise they
  // start at 0.
  if (GetUseEventList() && fMidiPlayerEventList->GetMetronomeTrackLastNumBar(barNum))
    ++barNum;
  else
    barNum = 0;
  for (int32_t i = 0; i < aBarCount; ++i)
    AddBarMetro(aTimeSignature, barNum, aFillAllTracks);
}

void tMidiPlayer::AddBarMetro(const tTimeSignature* aTimeSignature, int32_t& aBarNum, bool aFillAllTracks)
{
  if (!aTimeSignature)
    return;
  const int32_t beats = aTimeSignature->BeatsInBar();
  if (beats < 2)
    kvWarnInternal(QStringLiteral("tMidiPlayer.AddBarMetro: Expecting at least 2 beats in bar"));
  const tMetronomeClickTypeFileV6 click = aTimeSignature->GetEffectiveClickType(fMetronomeClickType);
  // Each beat sets fMetronome to whether it clicks, because AddMetroBeat reads it; the saved value
  // is restored after the bar.
  const bool metronome = fMetronome;
  const int32_t barLength = aTimeSignature->BarLength();
  const int32_t beatLength = aTimeSignature->BeatLength();
  using enum tMetronomeClickTypeFileV6;
  for (int32_t beat = 1; beat <= std::max(beats, 1); ++beat) {
    bool clicks = false;
    // Beat 1 clicks unless the click type is none; later beats click only with compound or all and
    // when IsBeatOnClick, which takes a zero-based beat, agrees.
    if (beat == 1)
      clicks = metronome && click != mcNone;
    else
      clicks = metronome && (click == mcCompound || click == mcAll) &&
               aTimeSignature->IsBeatOnClick(beat - 1, fMetronomeClickType);
    fMetronome = clicks;
    AddMetroBeat(barLength, aBarNum, beatLength, beats, beat, beat == 1);
  }
  fMetronome = metronome;
  // With aFillAllTracks in track mode, every voice track gets one bar of gap to match the
  // metronome bar.
  if (!GetUseEventList() && aFillAllTracks)
    for (int t = 1; t < fBufferPlayer->TrackCount(); ++t)
      PutGap(t, barLength);
  // The bar number is passed by reference, so repeated calls number the bars in sequence.
  ++aBarNum;
}

void tMidiPlayer::AddMetroBeat(int32_t aBarLength, int32_t aBarNum, int32_t aBeatLength, int32_t aBeatsInBar,
                               int32_t aCurrentBeat, bool aFirstBeat)
{
  // The position is used only in event-list mode. Example: bar length 1920, bar 2, beat 3 of 4
  // gives 3840 + 1920 * 2 / 4 = 4800.
  const int32_t position =
      aBeatsInBar <= 0 ? 0 : aBarLength * aBarNum + (aBarLength * (aCurrentBeat - 1)) / aBeatsInBar;
  // Every beat gets a callback word before its click, so listeners see each beat even when it is
  // silent.
  const int32_t word = PackCallbackData(Ord(CallingExerciseID()), aBarNum, aBeatsInBar, aCurrentBeat);
  tMidiOut* metroOut = GetMetroMidiOut();
  const bool eventList = GetUseEventList();
  if (eventList)
    fMidiPlayerEventList->CreateAddEvent(-1, 0, position, tEventListEventType::eetCallback, uint32_t(word));
  else
    fBufferPlayer->PutData(metroOut, 0, word, tDataTypes::dtCall);
  tProfile* profile = aFirstBeat ? GetMetro1stBeatProfile() : GetMetroProfile();
  // A click lasts one beat. In track mode a silent beat still advances track 0 by one beat;
  // event-list positions are absolute and need no gap.
  if (fMetronome && profile) {
    const uint32_t on = profile->GetMidiNoteOn(nullptr, 0);
    const uint32_t off = profile->GetMidiNoteOff(nullptr, 0);
    if (eventList) {
      fMidiPlayerEventList->CreateAddEvent(-1, 0, position, tEventListEventType::eetMetronome, on);
      fMidiPlayerEventList->CreateAddEvent(-1, 0, position + aBeatLength, tEventListEventType::eetMetronome, off);
    } else {
      PutMidi(metroOut, 0, on);
      PutGap(0, aBeatLength);
      PutMidi(metroOut, 0, off);
    }
  } else if (!eventList) {
    PutGap(0, aBeatLength);
  }
}

void tMidiPlayer::AddUnmeteredMetro(int32_t aDuration)
{
  if (GetUseEventList())
    kvWarnInternal(QStringLiteral("tMidiPlayer.AddUnmeteredMetro: UseEventList not tested"));
  // One beat per quarter, reported as bar 0 with 0 beats in the bar; a partial last quarter still
  // adds a full beat.
  for (int32_t pos = 0; pos < aDuration; pos += cQuarter)
    AddMetroBeat(cWholePause, 0, cQuarter, 0, 0, false);
}

void tMidiPlayer::AddPauseToBuffer(int32_t aPause)
{
  if (GetUseEventList())
    kvWarnInternal(QStringLiteral("tExcRealTimeFlow.AddPauseToBuffer: UseEventList not implemented"));
  // Metronome beats span the pause and each voice track gets an equal gap.
  AddUnmeteredMetro(aPause);
  if (aPause > 0)
    for (int t = 1; t < fBufferPlayer->TrackCount(); ++t)
      PutGap(t, aPause);
  if (GetUseEventList())
    EventListToBufferPlayer(true, false);
}

void tMidiPlayer::AddProgChange(int aProgram, int aChannel)
{
  if (GetUseEventList())
    kvWarnInternal(QStringLiteral("tMidiPlayer.AddProgChange: UseEventList not implemented"));
  // Status 0xC0 plus the channel, with the program in data1, on track 1. Example: channel 9,
  // program 5 gives 0x05C9.
  PutMidi(GetMidiOut(), 1, uint32_t(0xC0 + (aChannel & 0x0F)) | (uint32_t(aProgram & 0x7F) << 8));
}

// ---------------------------------------------------------------------------------------------
// Playing one thing at once

void tMidiPlayer::PlayVoiceList(tVoiceListStaff* aVoiceList, int32_t aStartBar, int32_t aEndBar)
{
  // The previous contents and held notes are cleared before writing, so the new run starts from
  // silence.
  ClearAll(true, true);
  AddVoiceList(aVoiceList, aStartBar, aEndBar);
  PlayBuffer(false);
}

void tMidiPlayer::PlaySingleVoice(tVoiceStaff* aVoice, const tPlayType* aPlayType, tVoiceStaff* aBackwardVoice,
                                  int32_t aStartNoteIndex, int32_t aEndNoteIndex)
{
  // The abort callback is posted only when something was playing before the clear.
  const bool wasPlaying = IsPlaying();
  ClearAll(true, true);
  if (wasPlaying)
    PostPlayingAborted();
  AddSingleVoice(aVoice, aPlayType, aBackwardVoice, aStartNoteIndex, aEndNoteIndex);
  PlayBuffer(false);
}

void tMidiPlayer::PlaySingleVoiceOnly(tVoiceStaff* aVoice, const tPlayType* aPlayType, tVoiceStaff* aBackwardVoice)
{
  const bool metronome = fMetronome;
  // Disabled only while the data is written; AddMetro still writes silent beats with their
  // callbacks.
  fMetronome = false;
  PlaySingleVoice(aVoice, aPlayType, aBackwardVoice, 0, -1);
  fMetronome = metronome;
}

void tMidiPlayer::PlayVoiceBarsOnly(tVoiceStaff* aVoice, const tPlayType* aPlayType, int32_t aStartBar, int32_t aEndBar)
{
  if (GetUseEventList())
    kvWarnInternal(QStringLiteral("tMidiPlayer.PlayVoiceBarsOnly: UseEventList not tested"));
  const bool wasPlaying = IsPlaying();
  ClearAll(true, true);
  if (wasPlaying)
    PostPlayingAborted();
  // No metronome is added here; the voice alone goes to track 1, and a bar range with no notes
  // gives an empty run.
  if (aVoice) {
    const tNote* first = aVoice->FirstNoteInBar(aStartBar, 0);
    const tNote* last = aVoice->LastNoteInBar(aEndBar, 0);
    if (first && last)
      AddVoice(aVoice, aPlayType ? aPlayType : fPlayType.get(), 1, aVoice->BackwardVoice(), aVoice->IndexOf(first),
               aVoice->IndexOf(last));
  }
  if (GetUseEventList())
    EventListToBufferPlayer(true, false);
  PlayBuffer(false);
}
