#pragma once
// The MIDI player: voices, metronome, lead-in and direct notes written into the tracks of the
// buffer player, which plays them on its timer thread and reports beats to the main thread.
//
//   tBufferPlayer   tracks of MIDI messages, gaps (ticks) and callback words; each step sends the
//                   due messages per output (duplicate note-ons removed), posts the due callback
//                   words (after the latency delay when one is set) and schedules the next step.
//   tMidiPlayer     the process-wide player (gMidiPlayer): profiles and outputs, tempo, how voices
//                   become timed events, the metronome, the lead-in and the event-list mode with
//                   its play cursor.
//
// Threads: tracks are filled on the main thread; steps run on the timer thread (the first one
// on the thread that starts playback). Everything that touches tracks, the timer's events or
// the playing state holds the player lock (a recursive mutex); callbacks reach the main thread
// through its event queue and never block the timer thread.
//
// Implementation files: uMidiPlayer_Buffer.cpp (buffer player), uMidiPlayer.cpp (player,
// voices, metronome), uMidiPlayer_LeadIn.cpp (lead-in, recorded answers, direct notes),
// uMidiPlayer_EventList.cpp (event-list mode and play cursor).

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"
#include "sound/uMidiOut.h"
#include "setup/uAnswerInputTypes.h"
#include "sound/uProfiles.h"
#include "sound/uThreadTimer.h"
#include "theory/uExSetupDataV6.h"
#include "theory/uNote.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class tKey;
struct tChordDefinitionStatic;
class tPlayType;
class tTimeSignature;
class tVoiceListStaff;
class tVoiceStaff;
class tVoiceItemClapList;
class tVoiceItemPitchList;
enum class tVoiceMidiProfile : uint8_t;

// ---------------------------------------------------------------------------------------------
// Buffer player

enum class tDataTypes : uint8_t { dtEmpty, dtMidi, dtTimer, dtCall };
KV_ENUM_LAST(tDataTypes, dtCall)
// "Empty", "Midi", "Timer", "Call".
QString DataTypeText(tDataTypes aType);

struct tPlayBufferEvent
{
  int32_t Data = 0;
  int32_t Position = 0;
  tDataTypes DataType = tDataTypes::dtEmpty;
  tMidiOut* MidiOut = nullptr;
};

class tPlayBufferTrack
{
public:
  static constexpr int cGrowBy = 250;

  explicit tPlayBufferTrack(int32_t aTrackIndex) : fTrackIndex(aTrackIndex) {}

  void Clear();
  void ResetPlaying();
  bool ThereAreEvents() const { return LastEventIndex >= fNextEventIndex; }
  void NextEvent();
  void AddPlayedTicks(int32_t aTicksToAdd) { fPlayedTicks += aTicksToAdd; }
  void IncTicksAdded(int32_t aTicksToAdd) { fAddedTicks += aTicksToAdd; }
  // Shortens the last gap; False when there is none or it is shorter than aTime.
  bool RemoveTime(int32_t aTime);

  int32_t Count() const { return LastEventIndex + 1; }
  int32_t Size() const { return int32_t(Events.size()); }
  void SetSize(int32_t aValue) { Events.resize(size_t(aValue)); }
  const tPlayBufferEvent& Event(int aIndex) const { return Events[size_t(aIndex)]; }
  bool Mute() const { return fMute; }
  void SetMute(bool aValue) { fMute = aValue; }
  int32_t NextEventIndex() const { return fNextEventIndex; }
  void SetNextEventIndex(int32_t aValue) { fNextEventIndex = aValue; }
  int32_t TrackIndex() const { return fTrackIndex; }
  bool IsFinished() const { return fIsFinished; }
  void SetIsFinished(bool aValue) { fIsFinished = aValue; }
  int32_t PlayedTicks() const { return fPlayedTicks; }
  int32_t TicksAdded() const { return fAddedTicks; }
  int32_t MidiAttackOffset() const { return fMidiAttackOffset; }
  void SetMidiAttackOffset(int32_t aValue) { fMidiAttackOffset = aValue; }

  std::vector<tPlayBufferEvent> Events;
  int32_t LastEventIndex = -1;

private:
  bool fMute = false;
  int32_t fNextEventIndex = 0;
  int32_t fTrackIndex;
  bool fIsFinished = false;
  int32_t fPlayedTicks = 0;
  int32_t fAddedTicks = 0;
  int32_t fMidiAttackOffset = 0;
};

// The messages of one step for one output.
class tMidiEventList
{
public:
  std::vector<uint32_t> fItems;
  tMidiOut* MidiOutDevice() const { return fMidiOutDevice; }
  void SetMidiOutDevice(tMidiOut* aValue) { fMidiOutDevice = aValue; }
  // Of two note-ons with the same status and key, the softer one goes (the earlier on a tie).
  void RemoveDoubleTones();
  void SendAllEvents();

private:
  tMidiOut* fMidiOutDevice = nullptr;
};

class tMidiDeviceEvents
{
public:
  void AddEvent(tMidiOut* aMidiOut, uint32_t aMidiEvent);
  void ClearAllEvents();
  void RemoveDoubleTones();
  void SendAllEvents();
  tMidiEventList& List(int aIndex) { return fDeviceEventList[size_t(aIndex)]; }

private:
  std::array<tMidiEventList, 2> fDeviceEventList;
};

// Sender, callback word with the played ticks in the upper half, time stamp of its posting.
using tInteger2NotifyEvent = std::function<void(tSender aSender, uint64_t aValue, int32_t aTimeStamp)>;

class tBufferPlayer
{
public:
  // aLock is the player lock. With aStartTimer False the timer thread is created but not
  // started: its events are then run by hand (tests).
  explicit tBufferPlayer(std::recursive_mutex& aLock, bool aStartTimer = true);
  ~tBufferPlayer();
  tBufferPlayer(const tBufferPlayer&) = delete;
  tBufferPlayer& operator=(const tBufferPlayer&) = delete;

  void TimerInit();
  void ClearAll();
  void ClearTracks();
  void PutData(tMidiOut* aMidiOut, int32_t aTrackIndex, int32_t aData, tDataTypes aDataType);
  bool RemoveTime(int32_t aTrackIndex, int32_t aTime);
  int32_t GetTrackTickSum(int32_t aTrackIndex);
  bool GetTrackExists(int32_t aTrackIndex) const;
  int32_t GetTrackMidiAttackOffset(int32_t aTrackIndex) const;
  void SetTrackMidiAttackOffset(int32_t aTrackIndex, int32_t aMidiAttackOffset);
  void AlignTracksToFilledTicks();
  void PlayStart();
  int32_t RelativeTimeStamp(int32_t aTimestamp) const { return aTimestamp - fTimePlayBegin; }
  // True when a stored event sends to that output.
  bool UsesOutput(const tMidiOut* aDevice) const;
  void PostCallBackPlayingAborted(uint64_t aTag);
  void SetTempoAt(int32_t aTempo, int32_t aAtTicks);
  // The step for one track (timer thread; the caller's thread for the first step).
  void TimeCallBack(int32_t aTrackIndex);

  tPlayBufferTrack* Track(int aIndex) const { return fTracks[size_t(aIndex)].get(); }
  int TrackCount() const { return int(fTracks.size()); }
  void SetTrackCount(int aValue);
  int32_t TracksFilledTicks() const { return fTracksFilledTicks; }
  void SetTracksFilledTicks(int32_t aValue) { fTracksFilledTicks = aValue; }
  int32_t CallbackDelay() const { return fCallbackDelay.load(); }
  void SetCallbackDelay(int32_t aValue);
  bool IsPlaying() const { return fIsPlaying.load(); }
  int32_t Tempo() const { return fTempo; }
  tTimerThread& TimerThread() { return *fTimerThread; }
  std::recursive_mutex& Lock() { return fLock; }

  tInteger2NotifyEvent fOnPlayerCallback;

  // Settings of the MIDI player read while playing.
  std::atomic<bool> fMetronomePulses{false};
  std::atomic<bool> fMetronomeSound{false};
  std::atomic<uint8_t> fCallingExerciseID{0};

private:
  void EnsureTrack(int32_t aTrackIndex);
  int32_t Step(int32_t aTrackIndex);
  void SendTrackEvents(tPlayBufferTrack& aTrack);
  void PostCallBack(uint64_t aTag);
  void SyncroDelayCallProc(uint64_t aTag);

  std::recursive_mutex& fLock;
  tMidiDeviceEvents fMidiDeviceEvents;
  std::unique_ptr<tTimerThread> fTimerThread;
  std::vector<std::unique_ptr<tPlayBufferTrack>> fTracks;
  int32_t fTracksFilledTicks = 0;
  std::atomic<int32_t> fCallbackDelay{0};
  std::atomic<bool> fIsPlaying{false};
  int32_t fTimePlayBegin = 0;
  int32_t fTempo = 90;
  bool fNewTempoPending = false;
  int32_t fNewTempo = 0;
  int32_t fNewTempoAtTicks = 0;
  // Expires with the player: callbacks still queued for a player that is gone are dropped.
  std::shared_ptr<tBufferPlayer*> fSelf;
};

// ---------------------------------------------------------------------------------------------
// Event list

enum class tEventListEventType : uint8_t { eetEvent, eetCallback, eetMetronome };
KV_ENUM_LAST(tEventListEventType, eetMetronome)

struct tMidiPlayerEvent
{
  tEventListEventType EventType = tEventListEventType::eetEvent;
  int32_t VoiceId = -1;
  int32_t TrackIndex = 0;
  int32_t Pos = 0;
  uint32_t Event = 0;

  static tMidiPlayerEvent Create(int32_t aVoiceId, int32_t aTrackIndex, int32_t aPos, tEventListEventType aEventType,
                                 uint32_t aEvent)
  {
    return tMidiPlayerEvent{aEventType, aVoiceId, aTrackIndex, aPos, aEvent};
  }
};

class tMidiPlayerEventList
{
public:
  void CreateAddEvent(int32_t aVoiceId, int32_t aTrackIndex, int32_t aPos, tEventListEventType aEventType,
                      uint32_t aEvent);
  void ClearList();
  void Sort();
  void SortByTrackIndex();
  bool GetMetronomeTrackLastNumBar(int32_t& aBarNum);
  int32_t GetTrackDuration(int32_t aTrackIndex) const;
  int32_t GetLongestTrackDuration();
  void ToBufferPlayer(tBufferPlayer& aBufferPlayer, int32_t aStartPos, tMidiOut* aMidiOut, tMidiOut* aMetroMidiOut);
  void UpdateLeadInLength(int32_t aLength, int32_t aBarNumOffset);

  int Count() const { return int(fItems.size()); }
  const tMidiPlayerEvent& Items(int aIndex) const { return fItems[size_t(aIndex)]; }
  void Reserve(int aCount) { fItems.reserve(size_t(std::max(aCount, 0))); }
  bool HasLeadIn() const { return fHasLeadIn; }
  void SetHasLeadIn(bool aValue) { fHasLeadIn = aValue; }
  int32_t GetPlayedLength() const { return fPlayedLength; }
  void SetPlayedLength(int32_t aValue) { fPlayedLength = aValue; }
  int32_t LeadInLength() const { return fLeadInLength; }

private:
  std::vector<tMidiPlayerEvent> fItems;
  bool fHasLeadIn = false;
  int32_t fPlayedLength = 0;
  int32_t fLeadInLength = 0;
};

// ---------------------------------------------------------------------------------------------
// MIDI player

struct tLeadInBeatMap
{
  int32_t PlayTonicTones = -1;
  int32_t ShowTonicTones = -1;
  int32_t FirstToneReminder = -1;
  int32_t CountIn = -1;
  void SetDefaultValues() { *this = tLeadInBeatMap{}; }
};

struct tAddVoiceParams
{
  tVoiceStaff* Voice = nullptr;
  const tPlayType* PlayType = nullptr;
  uint8_t TrackIndex = 1;
  tVoiceStaff* BackwardVoice = nullptr;
  int32_t StartNoteIndex = 0;
  int32_t EndNoteIndex = -1;
  tProfile* Profile = nullptr;
};

using tPlayerNotification =
    std::function<void(int32_t aTimeStamp, int32_t aBarNum, int32_t aBeatsInBar, int32_t aCurrentBeat)>;

class tRelatedNotesAdding;

class tMidiPlayer
{
public:
  static constexpr int32_t cQuarter = 1680;
  static constexpr int32_t cWholePause = 6720;

  // Sets gMidiPlayer and registers the voice-profile resolver of the score model.
  explicit tMidiPlayer(bool aStartTimer = true);
  ~tMidiPlayer();
  tMidiPlayer(const tMidiPlayer&) = delete;
  tMidiPlayer& operator=(const tMidiPlayer&) = delete;

  static int32_t PackCallbackData(int32_t aCallingID, int32_t aBarNum, int32_t aBeatsInBar, int32_t aCurrentBeat);
  static void UnpackCallbackData(uint64_t aData, int32_t& aCallingID, int32_t& aBarNum, int32_t& aBeatsInBar,
                                 int32_t& aCurrentBeat, int32_t& aCurrentTicks);

  // Life and state
  void PrepareForShutdown();
  void ClearAll(bool aSendAllNotesOff, bool aClearUseEventList);
  void PlayBuffer(bool aMetronomePulses);
  void PostPlayingAborted();
  bool IsPlaying() const { return fBufferPlayer && fBufferPlayer->IsPlaying(); }
  int32_t RelativeTimeStamp(int32_t aTimestamp) const;

  // Filling
  void AddVoiceList(tVoiceListStaff* aVoiceList, int32_t aStartBar, int32_t aEndBar);
  void AddSingleVoice(tVoiceStaff* aVoice, const tPlayType* aPlayType, tVoiceStaff* aBackwardVoice,
                      int32_t aStartNoteIndex, int32_t aEndNoteIndex);
  void AddVoice(tVoiceStaff* aVoice, const tPlayType* aPlayType, int aTrackIndex, tVoiceStaff* aBackwardVoice,
                int32_t aStartNoteIndex, int32_t aEndNoteIndex);
  void AddMetro(int32_t aDuration, const tTimeSignature* aTimeSignature);
  void AddBarsMetro(int32_t aBarCount, const tTimeSignature* aTimeSignature, bool aFillAllTracks);
  void AddBarMetro(const tTimeSignature* aTimeSignature, int32_t& aBarNum, bool aFillAllTracks);
  void AddUnmeteredMetro(int32_t aDuration);
  void AddPauseToBuffer(int32_t aPause);
  void AddProgChange(int aProgram, int aChannel);
  void AlignTrackLengths(int32_t aLongestTrackTicks);
  int32_t GetLongestTrackDuration();
  int32_t GetLongestTrackBeatCount(int32_t aBeatLength, int32_t aFromTickPos);
  int32_t GetNeededMetroTime();
  void SetTempo(int32_t aTempoBPM, tNoteValue aBaseBeat);
  void SetScheduledTempo(int32_t aTempoBPM, tNoteValue aBaseBeat, int32_t aTicks);
  int32_t GetTempo(bool aBPM) const;

  // Profiles and outputs
  tMainProfileID DefaultMainProfile() const { return fDefaultMainProfileID; }
  void SetDefaultMainProfile(tMainProfileID aValue);
  tProfile* GetProfile(const tMainProfile& aMainProfile);
  tProfile* GetProfile(tVoiceMidiProfile aMidiProfile, int32_t aScoreInstrumentIndex, int8_t aMidiInstrument);
  void ResolveProfileToInstrument(tVoiceMidiProfile aMidiProfile, int16_t& aInstrument, int16_t& aBank, int16_t& aTone,
                                  int16_t& aVelocity);
  tMidiOutList* GetMidiOutList() const;
  tMidiOut* GetMidiOut();
  tMidiOut* GetMetroMidiOut();
  tProfile* GetMetroProfile() const;
  tProfile* GetMetro1stBeatProfile() const;

  // Playing one thing at once
  void PlayVoiceList(tVoiceListStaff* aVoiceList, int32_t aStartBar, int32_t aEndBar);
  void PlaySingleVoice(tVoiceStaff* aVoice, const tPlayType* aPlayType, tVoiceStaff* aBackwardVoice,
                       int32_t aStartNoteIndex, int32_t aEndNoteIndex);
  void PlaySingleVoiceOnly(tVoiceStaff* aVoice, const tPlayType* aPlayType, tVoiceStaff* aBackwardVoice);
  void PlayVoiceBarsOnly(tVoiceStaff* aVoice, const tPlayType* aPlayType, int32_t aStartBar, int32_t aEndBar);

  // Lead-in, recorded answers, direct notes
  tLeadInBeatMap AddLeadIn(const tTimeSignature* aTimeSignature, int32_t aCountInBars, tKey* aKey,
                           int32_t aFirstMidiTone);
  void AddClapList(tVoiceItemClapList* aVoiceItemClapList);
  void AddMidiPitchList(tVoiceItemPitchList* aVoiceItemPitchList);
  void NoteOn(const tNote* aNote, tProfile* aProfile);
  void NoteOn(const tNote* aNote, const tMainProfile& aProfile) { NoteOn(aNote, GetProfile(aProfile)); }
  void NoteOn(const tNote* aNote) { NoteOn(aNote, tMainProfile::Create(tMainProfileID::ptPrimary)); }
  void NoteOff(const tNote* aNote, tProfile* aProfile);
  void NoteOff(const tNote* aNote, const tMainProfile& aProfile) { NoteOff(aNote, GetProfile(aProfile)); }
  void NoteOff(const tNote* aNote) { NoteOff(aNote, tMainProfile::Create(tMainProfileID::ptPrimary)); }
  void PlaySingleTone(const tNote* aNote, const tMainProfile& aProfile);
  void PlaySingleTone(const tNote* aNote) { PlaySingleTone(aNote, tMainProfile::Create(tMainProfileID::ptPrimary)); }
  void PlaySingleChord(const std::vector<const tNote*>& aNotes, const tMainProfile& aProfile);
  void PlayNotesArray(const std::vector<const tNote*>& aNotes, tProfile* aProfile);
  void AddTones(tProfile* aProfile, const std::vector<const tNote*>& aNotes, int aTrackIndex, bool aClearEventList);
  void PlayTestTone(tProfile* aProfile, int32_t aPitch, tNoteValue aNoteValue);
  void PlayTestTones(tProfile* aProfile, int32_t aPitch, tNoteValue aNoteValue, bool aFirstTone, bool aLastTone);
  void PlayTestDrums(tProfile* aClapProfile, int aFirstBeatTone, int aMetronomeTone);
  void PlayTestChordProgression();
  void PlayChordProgression(const tChordDefinitionStatic& aChordDef, const tPlayType* aPlayType,
                            tChordProgVoicingFileV5 aVoicing, bool aUseChordsProfile);

  // Event-list mode and play cursor
  bool GetUseEventList() const;
  void SetUseEventList(bool aValue);
  void PrepareEventList(bool aKeepLeadIn, const tTimeSignature* aTimeSignature, tVoiceListStaff* aVoiceList);
  void EventListToBufferPlayer(bool aUsePlayCursorPosition, bool aClearEventList);
  bool PlayCursorEnabled() const { return fPlayCursorEnabled; }
  void SetPlayCursorEnabled(bool aValue) { fPlayCursorEnabled = aValue; }
  void ResetPlayCursor() { fPlayCursorAbsolutePosition = -1; }
  int32_t GetPlayCursorAbsolutePosition() const { return fPlayCursorAbsolutePosition; }
  void SetPlayCursor(const tPlayCursorInfo& aValue);
  void SetPlayCursorPlay(bool aValue);
  void SetPlayLeadIn(const tPlayLeadInInfo& aValue);
  tMidiPlayerEventList& EventList() { return *fMidiPlayerEventList; }

  // Settings
  tBufferPlayer* BufferPlayer() const { return fBufferPlayer.get(); }
  bool Metronome() const { return fMetronome; }
  void SetMetronome(bool aValue) { fMetronome = aValue; }
  bool MetronomeSound() const { return fBufferPlayer->fMetronomeSound; }
  void SetMetronomeSound(bool aValue) { fBufferPlayer->fMetronomeSound = aValue; }
  bool PlayTonicTones() const { return fPlayTonicTones; }
  void SetPlayTonicTones(bool aValue) { fPlayTonicTones = aValue; }
  tExerciseID CallingExerciseID() const { return tExerciseID(fBufferPlayer->fCallingExerciseID.load()); }
  void SetCallingExerciseID(tExerciseID aValue) { fBufferPlayer->fCallingExerciseID = uint8_t(aValue); }
  tMetronomeClickTypeFileV6 MetronomeClickType() const { return fMetronomeClickType; }
  void SetMetronomeClickType(tMetronomeClickTypeFileV6 aValue) { fMetronomeClickType = aValue; }
  const tPlayerNotification& OnPlayerNotification() const { return fOnPlayerNotification; }
  void SetOnPlayerNotification(tPlayerNotification aValue);
  bool SustainClaps() const;
  void SetSustainClaps(bool aValue);
  const tPlayType& DefaultPlayType() const { return *fPlayType; }

private:
  friend class tRelatedNotesAdding;
  void PutMidi(tMidiOut* aOut, int aTrack, uint32_t aWord);
  void PutGap(int aTrack, int32_t aTicks);
  void AddMelodic(tAddVoiceParams& aParams);
  void AddHarmonic(tAddVoiceParams& aParams);
  void AddForward(tAddVoiceParams& aParams, bool aNoChordPause);
  void AddBackward(tAddVoiceParams& aParams);
  void AddPause(tAddVoiceParams& aParams);
  void CalculateNoteAndPause(tAddVoiceParams& aParams, const tNote* aNote, int32_t aTiedLength);
  void AddChordSustainedForward(tAddVoiceParams& aParams, const std::vector<uint8_t>& aOrder, int aFirstSlot,
                                int aLastSlot);
  void AddChordSustainedBackward(tAddVoiceParams& aParams, int aFirst, int aLast);
  bool HasBlockChords(const tAddVoiceParams& aParams) const;
  void AddMetroBeat(int32_t aBarLength, int32_t aBarNum, int32_t aBeatLength, int32_t aBeatsInBar, int32_t aCurrentBeat,
                    bool aFirstBeat);
  void AddTonicTones(const tTimeSignature* aTimeSignature, tKey* aKey, tRelatedNotesAdding& aWriter,
                     tLeadInBeatMap& aMap, int32_t& aBarNum);
  void AddFirstTone(const tTimeSignature* aTimeSignature, int32_t aFirstMidiTone, tRelatedNotesAdding& aWriter,
                    tLeadInBeatMap& aMap, int32_t& aBarNum);
  void AddRhythm(const tVoiceItemClapList& aClaps, int32_t aTotal);
  void AddTrackNote(int aChannel, int aTone, int32_t aLength, int aVelocity);

  tPlayerNotification fOnPlayerNotification;
  bool fUseEventList = false;
  std::unique_ptr<tMidiPlayerEventList> fMidiPlayerEventList;
  bool fMetronome = false;
  std::recursive_mutex fPlayerLock;
  std::unique_ptr<tBufferPlayer> fBufferPlayer;
  bool fPlayTonicTones = false;
  tMainProfileID fDefaultMainProfileID = tMainProfileID::ptPrimary;
  tProfile* fDefaultProfile = nullptr;
  std::unique_ptr<tPlayType> fPlayType;
  tNoteValue fTempoBaseBeat = tNoteValue::nvQuarter;
  tMetronomeClickTypeFileV6 fMetronomeClickType = tMetronomeClickTypeFileV6::mcNone;
  bool fPlayCursorEnabled = false;
  int32_t fPlayCursorAbsolutePosition = -1;
};

// The one player (nullptr outside its life).
extern tMidiPlayer* gMidiPlayer;

// The denominator of a note value (whole 1, half 2, quarter 4, ...; 0 when not set).
int32_t NoteValueDenominator(tNoteValue aValue);
