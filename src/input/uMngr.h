#pragma once
// The answer-input managers' base classes.
//
// tMngrBase registers the instruments of the exercise screen, lets one instrument at a time own
// a press, checks each posted event's payload and calls one handler for it, rebroadcasts some
// events to every instrument and reports to the registered exercise through its callback. Every
// other manager derives from it and overrides handlers.
//
// tMngrDragTone adds the shared hover tone: the tone under the pointer (or the MIDI key, or the
// sung pitch) that every instrument shows and that can be dragged between instruments, sounded
// while pressed and dropped into the answer. Its descendants decide what a drop does
// (SetDragState).
//
// Instruments leave the list when they are destroyed (by pointer, through QObject::destroyed);
// a broadcast walks a snapshot of the list and skips instruments that left meanwhile, so an
// instrument may register, unregister or be destroyed while a broadcast runs.

#include "engine/uExcBaseAxs.h"
#include "foundation/uBasicDef.h"
#include "input/uInstBase.h"
#include "input/uInstGlobals.h"
#include "input/uMngrEvents.h"
#include "input/uMngrGlobals.h"
#include "input/uMngrMsg.h"
#include "sound/uProfiles.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class tMidiPlayer;
class tVoiceEdit;
class tVoiceStaff;

// A list of registered instruments; not owning.
using tInstList = std::vector<tInstBase*>;

class tMngrBase : public tMngrBaseGlobal, public iFlowManagerAxs
{
public:
  explicit tMngrBase(QObject* aOwner = nullptr);
  // Tells the registered exercise meManagerUnregister first.
  ~tMngrBase() override;

  // ---- the face instruments see ----
  tVoiceListStaff* GetVoices() const override { return fVoices; }
  // Ignored unless aSender is an instrument that passes the press lock.
  void PostInstEvent(QWidget* aSender, tInstEvent aEvent, tInstData aData) override;
  // A widget that is not an instrument fails an assertion; no duplicate check.
  void RegisterInstrument(QWidget* aInstrument) override;
  void UnRegisterInstrument(QWidget* aInstrument) override;
  // The outermost end refreshes.
  void EndUpdate() override;

  // ---- virtual operations, in slot order ----
  virtual void NotifyInstruments(tInstEvent aEvent, tInstData aData);
  virtual void ProcessInstEvent(QWidget* aSender, tInstEvent aEvent, tInstData aData);
  void SetReadOnly(bool aValue) override;
  virtual void SetVoiceList(tVoiceListStaff* aVoiceList);
  virtual void PlayMultipleChoiceOption(tMultipleChoiceOption* aOption);
  virtual bool GetUndoEnabled() const { return false; }
  virtual void SetUndoEnabled(bool /*aValue*/) {}
  virtual bool GetMidiInUseVelocity() const { return fMidiInUseVelocity; }
  virtual void SetMidiInUseVelocity(bool aValue) { fMidiInUseVelocity = aValue; }
  virtual void DoInstrumentMouseDown(tInstBase* /*aSender*/, tNote* /*aNote*/, bool /*aIsTonePlay*/) {}
  virtual void DoInstrumentMouseUp(tInstBase* /*aSender*/, tNote* /*aNote*/, bool /*aIsToneStop*/) {}
  virtual void DoInstrumentToneEnter(tInstBase* /*aSender*/, tNote* /*aNote*/) {}
  virtual void DoInstrumentToneLeave(tInstBase* /*aSender*/, tNote* /*aNote*/) {}
  virtual void DoInstrumentMultipleChoiceClick(tInstBase* aSender, tInstEvent aEvent, tMultipleChoiceOption* aOption);
  virtual void DoInstrumentStaffCursorUpdate(tInstBase* /*aSender*/, const tInputCursorInfo& /*aInfo*/) {}
  virtual void DoInstrumentMouseDownOnNote(tInstBase* /*aSender*/, tNote* /*aNote*/) {}
  virtual void DoInstrumentMouseMoveOnNote(tInstBase* /*aSender*/, tNote* /*aNote*/) {}
  virtual void DoInstrumentEnter(tInstBase* /*aSender*/, tNote* /*aNote*/) {}
  virtual void DoInstrumentLeave(tInstBase* /*aSender*/) {}
  virtual void DoInstrumentMidiNoteOn(tInstBase* /*aSender*/, const tMidiInputInfo& /*aInfo*/) {}
  virtual void DoInstrumentMidiNoteOff(tInstBase* /*aSender*/, const tMidiInputInfo& /*aInfo*/) {}
  virtual void SetChordQuality(tInstBase* /*aSender*/, const tChordQualityInfo& /*aInfo*/) {}
  virtual void DoInstrumentPitchData(tInstBase* /*aSender*/, tListOfPitch* /*aPitches*/) {}
  virtual void DoInstrumentSelectedVoiceChanged(tInstBase* /*aSender*/) {}
  virtual void DoInstrumentNoteValueChange(tInstBase* /*aSender*/) {}
  virtual void DoInstrumentAccidentalChange(tInstBase* /*aSender*/, tAccidental* /*aAccidental*/) {}
  virtual void DoInstrumentPlaySelected(tInstBase* /*aSender*/, const tPlaySelectedInfo& /*aInfo*/) {}
  // A missing sender, callback or voice list fails an assertion. Another registered exercise
  // is unregistered first.
  virtual void RegisterExercise(tSender aSender, tExerciseProc aExerciseProc, tVoiceListStaff* aVoiceList);
  virtual void UnregisterExercise(tSender aSender);
  // Offers the key to every instrument; True when one of them used it.
  virtual bool ProcessKeyboardShortCut(uint16_t aKey, char16_t aKeyChar, Qt::KeyboardModifiers aShift);
  // ieCompleteRefresh unless in an update; then, when asked, ieEvaluationAnimation.
  virtual void Refresh(bool aShowEvaluationAnimation);
  virtual bool DoUndo() { return false; }
  virtual void ClearUndo() {}

  // The flow's refresh: Refresh(False).
  void Refresh() override { Refresh(false); }
  // Stores the bar in the voice list and tells the staff, tone-name and tone-ladder instruments.
  void SetBarPlaying(int aBarNum) override;

  // ---- non-virtual operations ----
  void NotifyExercise(tManagerEvent aEvent, tInstData aDataObject, int aDataInteger);
  void NotifyInstrument(tInstEvent aEvent, tInstBase* aInstrument, tInstData aData);
  void RegenerateChordQualityInstrument() { NotifyInstruments(tInstEvent::ieChordQualityListChange, {}); }
  void RegenerateMultipleChoiceInstrument() { NotifyInstruments(tInstEvent::ieMultipleChoiceListChange, {}); }
  void NotifyToneRangeChanged() { NotifyInstruments(tInstEvent::ieToneRangeChanged, {}); }
  // ptPiano for the piano, ptStrings for the guitar, ptPrimary otherwise.
  tMainProfileID GetMainProfileID(const tInstBase* aSender) const;
  tVoiceStaff* GetCursorVoice(const tInputCursorInfo& aInfo) const;
  tVoiceEdit* GetCursorEditVoice(const tInputCursorInfo& aInfo) const;

  // ---- properties ----
  const tInstList& InstList() const { return fInstList; }
  tSender RegisteredExercise() const { return fRegisteredExercise; }
  bool PlayTones() const { return fPlayTones; }
  void SetPlayTones(bool aValue) { fPlayTones = aValue; }
  bool IsReadOnly() const { return fReadOnly; }
  bool IsAnswered() const { return fIsAnswered; }
  void SetIsAnswered(bool aValue) { fIsAnswered = aValue; }
  bool MidiInUseVelocity() const { return GetMidiInUseVelocity(); }
  tInstEventSet MultipleChoiceEvaluateEvents() const { return fMultipleChoiceEvaluateEvents; }
  void SetMultipleChoiceEvaluateEvents(tInstEventSet aValue) { fMultipleChoiceEvaluateEvents = aValue; }
  bool MultipleChoiceDoEvaluate() const { return fMultipleChoiceDoEvaluate; }
  void SetMultipleChoiceDoEvaluate(bool aValue) { fMultipleChoiceDoEvaluate = aValue; }
  bool UndoEnabled() const { return GetUndoEnabled(); }
  tInstBase* InstStaff() const { return fInstStaff; }
  tInstBase* InstToneLadder() const { return fInstToneLadder; }
  tMidiPlayer* MidiPlayer() const { return fMidiPlayer; }
  tInstBase* MouseDownLocker() const { return fMouseDownLocker; }

protected:
  // One instrument at a time owns a press; False drops the event.
  bool CheckMouseDownLocker(tInstBase* aSender, tInstEvent aEvent);
  // Whether a report without a registered exercise is a fault (the untimed chord editor
  // reports without one).
  virtual bool ExpectsExercise() const { return true; }

  tSender fRegisteredExercise = nullptr;
  tVoiceListStaff* fVoices = nullptr;
  tInstList fInstList;
  tInstBase* fMouseDownLocker = nullptr;
  bool fPlayTones = true;
  tMidiPlayer* fMidiPlayer = nullptr;
  tInstEventSet fMultipleChoiceEvaluateEvents;
  bool fMultipleChoiceDoEvaluate = true;
  bool fReadOnly = true;
  bool fIsAnswered = false;
  bool fMidiInUseVelocity = false;
  tExerciseProc fExerciseProc;
  bool fNoteIsDown = false;
  tInstBase* fInstStaff = nullptr;
  tInstBase* fInstToneLadder = nullptr;

private:
  // Takes every entry of the instrument out of the list; no type check, so it is safe for an
  // instrument that is being destroyed.
  void RemoveInstrument(const QObject* aInstrument);
  bool IsRegistered(const tInstBase* aInstrument) const;
  std::vector<QMetaObject::Connection> fDestroyedConnections;
};

// The hook that the exercise screen sets to the microphone's recording-permission check; called
// with the manager whenever audio recording is switched on.
extern std::function<void(QObject* aSender)> OnAudioRecordingEnabled;

class tMngrDragTone : public tMngrBase
{
public:
  explicit tMngrDragTone(QObject* aOwner = nullptr);
  ~tMngrDragTone() override;

  // ---- virtual operations, in slot order ----
  virtual bool AnswerIsPercussive() const { return false; }
  virtual tNote* GetHoverTone() const { return fHoverTone.get(); }
  // The hover tone takes aNote's tone, voice index, string and chord quality.
  virtual void SetHoverTone(tNote* aNote, tInstBase* aSender);
  virtual void SetAudioRecordingEnabled(bool aValue);
  virtual void SetHoverToneAccidental(tInstBase* aSender);
  virtual void SetDragState(tDragState aState) = 0;

  void DoInstrumentToneEnter(tInstBase* aSender, tNote* aNote) override;
  void DoInstrumentToneLeave(tInstBase* aSender, tNote* aNote) override;
  void DoInstrumentEnter(tInstBase* aSender, tNote* aNote) override;
  void DoInstrumentLeave(tInstBase* aSender) override;

  // The plain overload: a tone without a note (0 is refused).
  void SetHoverTone(int aMidiNote);
  // The state is dsHover, dsDragOn or dsDragPlay: the pointer is over an instrument.
  bool IsHoverOrDrag() const;
  // Starts or stops the sound of the hover tone (or of aNote when the hover tone is a rest).
  void PlayHovertone(bool aStartToPlay, tInstBase* aInstSender, tNote* aNote);

  tNote* HoverTone() const { return GetHoverTone(); }
  tDragState DragState() const { return fDragState; }
  bool AudioRecordingEnabled() const { return fAudioRecording; }

protected:
  std::unique_ptr<tNote> fHoverTone;
  tDragState fDragState = tDragState::dsOff;
  bool fDragDoToggle = false;
  bool fAudioRecording = false;

private:
  // What sounds since the last note-on: a copy of the tone and its sound profile, so that the
  // note-off silences that tone even when the hover tone has moved on.
  std::unique_ptr<tNote> fSoundingNote;
  tMainProfileID fSoundingProfile = tMainProfileID::ptPrimary;
};

// ---------------------------------------------------------------------------------------------
// Managers without a hover tone: clapped and tapped rhythm answers (tMngrClap), marking the
// notes of a written rhythm that differ from what was played (tMngrRhythmCorrection), and score
// views without an exercise (tMngrStandalone). Then the manager of sung and played melodies
// answered in time (tMngrPitch, uMngr_Pitch.cpp).

class QTimer;
class tAudioOutputApi;
class tClap;
class tPitchItem;
class tPlaylistObject;
class tStablePitchDetect;
class tVoiceItemClapList;
class tVoiceItemPitchList;
class tVoiceListPitch;
class tVoiceListRhythm;

// The clap wave that the kernel loaded into the audio output (the user's short or sustained
// clap); the clap manager plays it when its sound type is ciWave. Main thread only.
extern QString gClapWaveFile;

using tClapEventProc = std::function<void(bool aClapDown)>;

class tMngrClap : public tMngrBase
{
public:
  explicit tMngrClap(QObject* aOwner = nullptr);
  ~tMngrClap() override;

  // Going read-only while a clap is down closes the clap first.
  void SetReadOnly(bool aValue) override;
  // A list that is neither nil nor a rhythm list is reported and leaves the rhythm list as it is.
  void SetVoiceList(tVoiceListStaff* aVoiceList) override;
  void DoInstrumentMidiNoteOn(tInstBase* aSender, const tMidiInputInfo& aInfo) override;
  void DoInstrumentMidiNoteOff(tInstBase* aSender, const tMidiInputInfo& aInfo) override;

  // The clap pad's audible toggle and its clap events.
  void DoClapIsAudibleChanged(tSender aSender, bool aClapIsAudible);
  void DoClapDown(tSender aSender, tAnswerInputMethod aInputType);
  void DoClapUp(tSender aSender, tAnswerInputMethod aInputType);
  // Time stamps are OSTickCount milliseconds; 0 means now. The kernel's microphone clap callback
  // calls ClapDown(time stamp, 0, aipAudio).
  void ClapDown(int aTimeStamp, int8_t aAccentuation, tAnswerInputMethod aInputType);
  void ClapUp(int aTimeStamp, tAnswerInputMethod aInputType);
  // The handler of the 100 ms timer that closes a microphone clap.
  void AutoClapUpTimerTimer();

  tVoiceListRhythm* Voices() const { return fRhythmVoiceList; }
  bool ClapIsDown() const { return fClapIsDown; }
  bool EvaluateNoteLength() const { return fEvaluateNoteLength; }
  void SetEvaluateNoteLength(bool aValue) { fEvaluateNoteLength = aValue; }
  const tClapEventProc& OnClapReceived() const { return fOnClapReceived; }
  void SetOnClapReceived(tClapEventProc aValue) { fOnClapReceived = std::move(aValue); }
  tUserClapInstr ClapSoundType() const { return fClapSoundType; }
  void SetClapSoundType(tUserClapInstr aValue) { fClapSoundType = aValue; }
  bool ClapIsAudible() const { return fClapIsAudible; }
  QTimer* AutoClapUpTimer() const { return fAutoClapUpTimer.get(); }
  // The wave output the clap wave plays on: the process-wide one unless another is set.
  tAudioOutputApi* AudioOutput() const { return fAudioOutput; }
  void SetAudioOutput(tAudioOutputApi* aValue) { fAudioOutput = aValue; }

private:
  // The clap list of the selected question voice; nullptr without one.
  tVoiceItemClapList* SelectedClapList() const;
  // The clap this press recorded, while it is still the last clap of the selected clap list.
  tClap* DownClap() const;
  void ClapSound(bool aOn);

  tVoiceListRhythm* fRhythmVoiceList = nullptr;
  bool fClapIsDown = false;
  bool fEvaluateNoteLength = false;
  int fPreviousClapTime = -1;
  tClapEventProc fOnClapReceived;
  std::unique_ptr<QTimer> fAutoClapUpTimer;
  tUserClapInstr fClapSoundType = tUserClapInstr::ciMidi;
  bool fClapIsAudible = false;
  std::shared_ptr<tPlaylistObject> fLastClapPlaylistObject;
  // What the press that is down recorded (not owned; the clap list owns it), the timer's tag,
  // and the sound that is on and of which kind it was started.
  tClap* fDownClap = nullptr;
  tClap* fAutoClapUpTag = nullptr;
  bool fToneSounding = false;
  tUserClapInstr fSoundingType = tUserClapInstr::ciNone;
  tAudioOutputApi* fAudioOutput = nullptr;
};

class tMngrRhythmCorrection : public tMngrBase
{
public:
  using tMngrBase::tMngrBase;
  // A click on a note marks it, a second click unmarks it.
  void DoInstrumentStaffCursorUpdate(tInstBase* aSender, const tInputCursorInfo& aInfo) override;
};

class tMngrStandalone : public tMngrBase
{
public:
  using tMngrBase::tMngrBase;
  void SetVoiceList(tVoiceListStaff* aVoiceList) override;
  // Only reported: no exercise uses this manager.
  void RegisterExercise(tSender aSender, tExerciseProc aExerciseProc, tVoiceListStaff* aVoiceList) override;
  void UnregisterExercise(tSender aSender) override;

protected:
  bool ExpectsExercise() const override { return false; }
};

// The one MIDI or on-screen tone being held while a melody is answered in time.
struct tMidiPitchInput
{
  std::unique_ptr<tPitchItem> fPitchItem;
  tInstBase* fInstrument = nullptr;
  // The 50 ms timer that extends the held tone (owned by the manager).
  QTimer* Timer = nullptr;

  // A new item of that tone, beginning now, open. An item already held is reported and freed.
  void AddPitchItem(tInstBase* aInstrument, int aMidiTone, int8_t aAccentuation);
  // Forgets instrument and item and hands the item over.
  std::unique_ptr<tPitchItem> ClearPitchItem();
  void FreePitchItem();
  int MidiTone() const;
  int8_t Accentuation() const;
  bool NoteIsOn() const { return fPitchItem != nullptr; }
};

using tBooleanChangedProc = tBooleanNotifyEvent;

class tMngrPitch : public tMngrDragTone
{
public:
  explicit tMngrPitch(QObject* aOwner = nullptr);
  ~tMngrPitch() override;

  void SetReadOnly(bool aValue) override;
  // A list that is neither nil nor a pitch list is reported and leaves the pitch list as it is.
  void SetVoiceList(tVoiceListStaff* aVoiceList) override;
  void DoInstrumentMouseDown(tInstBase* aSender, tNote* aNote, bool aIsTonePlay) override;
  void DoInstrumentMouseUp(tInstBase* aSender, tNote* aNote, bool aIsToneStop) override;
  void DoInstrumentToneEnter(tInstBase* aSender, tNote* aNote) override;
  void DoInstrumentToneLeave(tInstBase* aSender, tNote* aNote) override;
  void DoInstrumentMidiNoteOn(tInstBase* aSender, const tMidiInputInfo& aInfo) override;
  void DoInstrumentMidiNoteOff(tInstBase* aSender, const tMidiInputInfo& aInfo) override;
  void DoInstrumentPitchData(tInstBase* aSender, tListOfPitch* aPitches) override;
  void SetAudioRecordingEnabled(bool aValue) override;
  void SetDragState(tDragState aState) override;

  bool MidiRecordingEnabled() const { return !IsReadOnly() && !fRecordingIsAudio; }
  void SetMidiRecordingEnabled(bool aValue);

  // The stored microphone samples: 32-bit float mono at 44 100 Hz.
  int RecordedAudioDuration() const;
  const QByteArray& RecordedAudioStream() const { return fRecordedAudioStream; }
  bool RecordedAudioStreamIsPlaying() const { return fRecordedAudioPlaylistEntry != nullptr; }
  void PlayRecordedAudioStream();
  void StopRecordedAudioStream();

  // Timer handlers: the held tone's 50 ms tick and the end of the answer's playback.
  void MidiPitchTimerFired();
  void AudioAnswerPlaybackFinished();

  tVoiceListPitch* Voices() const { return fPitchVoicelist; }
  bool StoreRecording() const { return fStoreRecording; }
  void SetStoreRecording(bool aValue) { fStoreRecording = aValue; }
  bool RecordingIsAudio() const { return fRecordingIsAudio; }
  void SetRecordingIsAudio(bool aValue) { fRecordingIsAudio = aValue; }
  const tBooleanChangedProc& OnPitchSounding() const { return fOnPitchSounding; }
  void SetOnPitchSounding(tBooleanChangedProc aValue) { fOnPitchSounding = std::move(aValue); }
  // What the instruments are shown: audio items since the last broadcast (the question voice's
  // pitch list owns them) and the one or two items of the held tone.
  const tListOfPitch& AudioPitchItemQueue() const { return *fAudioPitchItemQueue; }
  const tListOfPitch& MidiPitchItemQueue() const { return *fMidiPitchItemQueue; }
  const tMidiPitchInput& MidiPitchInput() const { return fMidiPitchInput; }
  QTimer* MidiPitchTimer() const { return fMidiPitchTimer.get(); }
  QTimer* AnswerPlaybackTimer() const { return fAnswerPlaybackTimer.get(); }
  tAudioOutputApi* AudioOutput() const { return fAudioOutput; }
  void SetAudioOutput(tAudioOutputApi* aValue) { fAudioOutput = aValue; }

private:
  // The question voice's pitch list; nullptr without one.
  tVoiceItemPitchList* QuestionPitchList() const;
  void ClearAudioQueue();
  void FirstPitchRecorded(const tPitchItem& aItem);
  void NotifyHoverToneState();
  void AddAudioPitchItem(std::unique_ptr<tPitchItem> aItem, tVoiceItemPitchList& aPitchList);
  void SetPitchDragTone(tInstBase* aSender, tNote* aNote);
  void DoToneStop(tInstBase* aSender, tNote* aNote, bool aForce, bool aFree);
  void DoNoteOn(tInstBase* aSender, tNote* aNote);
  void DoNoteOff(tInstBase* aSender, tNote* aNote);
  void SendMidiPitchItem(bool aIsFirst);
  void SetRecordedTempoFromPlayer();

  tVoiceListPitch* fPitchVoicelist = nullptr;
  std::unique_ptr<tListOfPitch> fAudioPitchItemQueue;
  std::unique_ptr<tListOfPitch> fMidiPitchItemQueue;
  tMidiPitchInput fMidiPitchInput;
  bool fStoreRecording = false;
  bool fFirstAudioEventSent = false;
  bool fFirstMidiEventSent = false;
  std::unique_ptr<tStablePitchDetect> fStablePitchDetect;
  QByteArray fRecordedAudioStream;
  std::shared_ptr<tPlaylistObject> fRecordedAudioPlaylistEntry;
  std::unique_ptr<QTimer> fAnswerPlaybackTimer;
  tBooleanChangedProc fOnPitchSounding;
  bool fRecordingIsAudio = false;
  std::unique_ptr<QTimer> fMidiPitchTimer;
  // The pitch list the audio queue points into and how many items it held at the last addition:
  // a list that was replaced or emptied since means the queued items are gone.
  const tVoiceItemPitchList* fQueuedPitchList = nullptr;
  int fQueuedPitchListCount = 0;
  tAudioOutputApi* fAudioOutput = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The manager of answers written into an editable voice: entering, erasing, dragging, tying and
// undoing notes from the staff and the tone instruments.

class tUndoStack;
class tVMNoteToolbar;
class tVoiceListEdit;
struct tNoteArray;
struct tInputCursor;

enum class tToneInsertion : uint8_t { tiNone, tiToggleOne, tiToggleTwo };
KV_ENUM_LAST(tToneInsertion, tiToggleTwo)

class tMngrEditVoice : public tMngrDragTone
{
public:
  explicit tMngrEditVoice(QObject* aOwner = nullptr);
  ~tMngrEditVoice() override;

  // ---- virtual operations, in slot order ----
  virtual bool NoteInsert(tNote* aNote, bool aUndo, bool aNotify);
  virtual bool InsertNoteAtCursor(tVoiceEdit* aEditVoice, const tInputCursor& aInputCursor, tNote* aNote,
                                  tNoteArray& aInsertNoteArray, tNoteArray& aRemoveNoteArray);
  virtual void NoteRemove(tNote* aNote);
  virtual tVoiceEdit* GetEditVoice() const;
  virtual bool IsDragAllowed(tInstBase* aSender) const;
  virtual bool IsInsertAllowed(tInstBase* aSender) const;
  virtual bool CanTieNote(const tNote* aNote) const;
  // Resets the cursor accidental; the cursor managers add the interval first.
  virtual void AddInterval(int aScaleDegree);

  void SetVoiceList(tVoiceListStaff* aVoiceList) override;
  bool GetUndoEnabled() const override;
  void SetUndoEnabled(bool aValue) override;
  void DoInstrumentMouseUp(tInstBase* aSender, tNote* aNote, bool aIsToneStop) override;
  void DoInstrumentMouseDownOnNote(tInstBase* aSender, tNote* aNote) override;
  void DoInstrumentMouseMoveOnNote(tInstBase* aSender, tNote* aNote) override;
  void DoInstrumentMultipleChoiceClick(tInstBase* aSender, tInstEvent aEvent, tMultipleChoiceOption* aOption) override;
  void DoInstrumentPlaySelected(tInstBase* aSender, const tPlaySelectedInfo& aInfo) override;
  bool DoUndo() override;
  void ClearUndo() override;
  void SetDragState(tDragState aState) override;
  void SetReadOnly(bool aValue) override;
  bool AnswerIsPercussive() const override;
  void DoInstrumentMouseDown(tInstBase* aSender, tNote* aNote, bool aIsTonePlay) override;
  void DoInstrumentLeave(tInstBase* aSender) override;
  void DoInstrumentMidiNoteOn(tInstBase* aSender, const tMidiInputInfo& aInfo) override;
  void DoInstrumentMidiNoteOff(tInstBase* aSender, const tMidiInputInfo& aInfo) override;
  void DoInstrumentStaffCursorUpdate(tInstBase* aSender, const tInputCursorInfo& aInfo) override;
  void RegisterExercise(tSender aSender, tExerciseProc aExerciseProc, tVoiceListStaff* aVoiceList) override;
  void UnregisterExercise(tSender aSender) override;
  bool ProcessKeyboardShortCut(uint16_t aKey, char16_t aKeyChar, Qt::KeyboardModifiers aShift) override;
  void DoInstrumentNoteValueChange(tInstBase* aSender) override;
  void DoInstrumentAccidentalChange(tInstBase* aSender, tAccidental* aAccidental) override;
  tNote* GetHoverTone() const override;
  void SetHoverToneAccidental(tInstBase* aSender) override;

  // ---- non-virtual operations ----
  void DoClearStaff();
  void CheckAndClearEditVoice(tVoiceEdit* aEditVoice, bool aClearFirstTone);
  void ForceEndDrag(bool aInsertDragtone);
  // The gate of every entry: may a tone be entered at the edit voice's input cursor now.
  bool CanEditAtInputCursor();
  void ResetNotetoolbarSettings(const tNote* aNote, tNoteValue aNoteValue);
  // Spells a tone played at its exact pitch: the key's preference, or the cursor accidental when
  // the tone without it is diatonic (else that accidental one step weaker).
  void SetLimitedAbsoluteAccidental(tNote* aNote);
  void SetCursorAccidental(const tAccidental& aAccidental);
  void ResetCursorAccidental();
  tInstEventSet MultipleChoiceEvaluateEvents_Stored() const { return fMultiplechoiceEvaluateEvents_Stored; }
  void SetMultipleChoiceEvaluateEvents_Stored(tInstEventSet aValue) { fMultiplechoiceEvaluateEvents_Stored = aValue; }

  tVoiceListEdit* Voices() const { return fEditVoiceList; }
  tVoiceEdit* EditVoice() const { return GetEditVoice(); }
  tToneInsertion ToneInsertion() const { return IsReadOnly() ? tToneInsertion::tiNone : fToneInsertion; }
  void SetToneInsertion(tToneInsertion aValue) { fToneInsertion = aValue; }
  tAccidental& CursorAccidental() { return *fCursorAccidental; }
  tVMNoteToolbar* VMNoteToolbar() const { return fVMNoteToolbar; }
  // Binds the toolbar's tools to this manager; the hover tone takes the note value and type the
  // toolbar shows.
  void SetVMNoteToolbar(tVMNoteToolbar* aValue);
  tUndoStack* UndoStack() const { return fUndoStack.get(); }
  // The note the staff shows as hovered; none once that note has left the edit voice.
  tNote* StaffHoverNote();

protected:
  bool IsEraserSelected() const;
  bool IsTiedSelected() const;
  bool IsNoteValueSelected() const;
  bool IsNoNoteSelected() const;
  bool IsPlayCursorSetSelected() const;
  bool IsEditAllowed(const tNote* aNote) const;
  bool IsInsertToolbarNoteAllowed() const;
  bool IsDragPlayAllowed(tInstBase* aSender) const;
  bool NewNotationInputMode() const;
  // The cursor accidental as the key's step input takes it (10: none chosen, the key decides).
  int KeyboardAccidental() const;
  // ptClap for a selected voice with the clap MIDI profile, else ptPrimary.
  tMainProfileID SelectedVoiceProfileID() const;

  void PushUndoCommand(std::unique_ptr<class tUndoCommand> aCommand);
  void BeginUndoSequence();
  void EndUndoSequence();
  std::unique_ptr<tUndoStack> StartNoteArrayUndoSequence(tVoiceListEdit* aVoices, int aVoiceIndex,
                                                         const tInputCursor& aInputCursor, tNoteArray& aInsertNoteArray,
                                                         tNoteArray& aRemoveNoteArray);
  void StopNoteArrayUndoSequence(std::unique_ptr<tUndoStack> aUndoStack);
  void StartStopNoteArrayUndoSequence(tVoiceListEdit* aVoices, int aVoiceIndex, const tInputCursor& aInputCursor,
                                      tNoteArray& aInsertNoteArray, tNoteArray& aRemoveNoteArray);
  void ClearHoverToneLinks();
  // Takes the dragged hover tone out of the voices of the list the manager is leaving.
  void TakeHoverToneOutOfVoices();
  // Called after CheckAndClearEditVoice has freed the edit voice's notes: drop references to them.
  virtual void EditVoiceCleared() {}
  void TellStaff();
  void NotifyToolbarChanged(tToolbarEventType aEvent);
  void DragToneNoteValueChanged(tNoteValue aNoteValue);
  void DragToneIsARestChanged(bool aIsRest);
  void DragToneNoteTypeChanged(tNoteType aNoteType);
  void DragToneTiedChanged(bool aTied);
  void DragToneAccidentalChanged(int aValue);
  void ShowCursorAccidental();

  tVoiceListEdit* fEditVoiceList = nullptr;
  tToneInsertion fToneInsertion = tToneInsertion::tiToggleOne;
  tNote* fStaffHoverNote = nullptr;
  std::unique_ptr<tAccidental> fCursorAccidental;
  tVMNoteToolbar* fVMNoteToolbar = nullptr;
  bool fTiedMode = false;
  tInstEventSet fMultiplechoiceEvaluateEvents_Stored;
  bool fUndoEnabled = false;
  std::unique_ptr<tUndoStack> fUndoStack;
  std::unique_ptr<tUndoStack> fUndoStackDragState;
  std::unique_ptr<tUndoStack> fUndoStackPitchChange;
};

// Answers that are a set of tones without time (chords, intervals, scales): a press adds a tone,
// pressing it again takes it out; the guitar may hold a tone on two strings.
class tMngrUntimedCursor : public tMngrEditVoice
{
public:
  explicit tMngrUntimedCursor(QObject* aOwner = nullptr);

  void DoInstrumentMouseDown(tInstBase* aSender, tNote* aNote, bool aIsTonePlay) override;
  void DoInstrumentMouseUp(tInstBase* aSender, tNote* aNote, bool aIsToneStop) override;
  void DoInstrumentStaffCursorUpdate(tInstBase* aSender, const tInputCursorInfo& aInfo) override;
  // The interval's tone is added, or taken out when the answer already holds it as often as the
  // tone insertion allows.
  void AddInterval(int aScaleDegree) override;

private:
  void ToggleOne(tInstBase* aSender);
  void ToggleTwo(tInstBase* aSender);
};

// The untimed-cursor manager of the tone library's chord editor, which is no exercise.
class tMngrUntimedChordEdit : public tMngrUntimedCursor
{
public:
  using tMngrUntimedCursor::tMngrUntimedCursor;
  void RegisterExercise(tSender aSender, tExerciseProc aExerciseProc, tVoiceListStaff* aVoiceList) override;
  void UnregisterExercise(tSender aSender) override;
  void SetCallback(tExerciseProc aExerciseProc) { fExerciseProc = std::move(aExerciseProc); }

protected:
  bool ExpectsExercise() const override { return false; }
};

// Answers written in time, note after note, with an input cursor: moves the cursor, transposes
// the note at it, switches voices, asks for a second staff click at a new before-position, keeps
// tied notes at the pitch of a dragged tone, toggles ties and keeps the limited voice (the notes at
// the cursor's time position, which the tone instruments highlight).
class tMngrTimedCursor : public tMngrEditVoice
{
public:
  explicit tMngrTimedCursor(QObject* aOwner = nullptr);
  ~tMngrTimedCursor() override;

  // ---- virtual operations added, in slot order ----
  virtual void SetShowGrayedRests(bool aValue);
  virtual void MoveInputCursorAfterNoteInsert(tInstBase* aSender);

  void NotifyInstruments(tInstEvent aEvent, tInstData aData) override;
  void DoInstrumentMouseDown(tInstBase* aSender, tNote* aNote, bool aIsTonePlay) override;
  void DoInstrumentMouseUp(tInstBase* aSender, tNote* aNote, bool aIsToneStop) override;
  void DoInstrumentStaffCursorUpdate(tInstBase* aSender, const tInputCursorInfo& aInfo) override;
  void DoInstrumentMouseDownOnNote(tInstBase* aSender, tNote* aNote) override;
  void RegisterExercise(tSender aSender, tExerciseProc aExerciseProc, tVoiceListStaff* aVoiceList) override;
  void UnregisterExercise(tSender aSender) override;
  bool ProcessKeyboardShortCut(uint16_t aKey, char16_t aKeyChar, Qt::KeyboardModifiers aShift) override;
  using tMngrEditVoice::SetHoverTone;
  void SetHoverTone(tNote* aNote, tInstBase* aSender) override;
  bool NoteInsert(tNote* aNote, bool aUndo, bool aNotify) override;
  bool InsertNoteAtCursor(tVoiceEdit* aEditVoice, const tInputCursor& aInputCursor, tNote* aNote,
                          tNoteArray& aInsertNoteArray, tNoteArray& aRemoveNoteArray) override;
  bool IsDragAllowed(tInstBase* aSender) const override;
  bool IsInsertAllowed(tInstBase* aSender) const override;
  void AddInterval(int aScaleDegree) override;

  bool MoveInputCursor(tInstBase* aSender, int aDirectionOffset, bool aPlayTone, bool aForceUpdate);
  bool ChangeSelectedVoice(tInstBase* aSender, int aDirectionOffset, bool aPlayTone);
  bool TransposeInputCursor(int aSemiTones);
  bool InputCursor2ndClickRequired() const { return fInputCursor2ndClickRequired; }
  // Write only in use; passed to the voice list.
  void ShowGrayedRests(bool aValue) { SetShowGrayedRests(aValue); }
  tVoiceStaff* LimitedVoice() const;

protected:
  // What a read-only cursor move plays: the selected note (the chord manager plays its bar).
  virtual void PlayCursorMove(tVoiceStaff* aVoice);
  // The limited voice lets go of the freed notes at once, before any broadcast rebuilds it.
  void EditVoiceCleared() override;

private:
  // Mode 0 records the tied note's pitch, 1 does nothing, 2 moves the recorded pitch to the
  // drag's undo when it changed.
  void HandleUndoPitchChange(tVoiceEdit* aEditVoice, int aVoiceIndex, int aIndex, int aMode);
  // Gives every note tied to the note at aIndex that note's pitch; True when a tone changed.
  bool UpdateTiedPitches(tVoiceEdit* aEditVoice, int aVoiceIndex, int aIndex, int aMode);
  void UpdateLimitedVoice();

  bool fInputCursor2ndClickRequired = false;
  std::unique_ptr<tVoiceStaff> fLimitedVoice;
};

// Chord-progression answers: one chord symbol per place, its root from a tone instrument and its
// quality from the chord-quality instrument. The chord of the bar sounds instead of single tones;
// on the staff the user only moves the input cursor.
class tVoiceChordQuality;
class tMngrTimedChordProg : public tMngrTimedCursor
{
public:
  explicit tMngrTimedChordProg(QObject* aOwner = nullptr);

  void PlayMultipleChoiceOption(tMultipleChoiceOption* aOption) override;
  void DoInstrumentMouseDown(tInstBase* aSender, tNote* aNote, bool aIsTonePlay) override;
  void DoInstrumentMouseUp(tInstBase* aSender, tNote* aNote, bool aIsToneStop) override;
  void DoInstrumentToneEnter(tInstBase* aSender, tNote* aNote) override;
  void DoInstrumentStaffCursorUpdate(tInstBase* aSender, const tInputCursorInfo& aInfo) override;
  void DoInstrumentMouseDownOnNote(tInstBase* /*aSender*/, tNote* /*aNote*/) override {}
  void DoInstrumentMouseMoveOnNote(tInstBase* /*aSender*/, tNote* /*aNote*/) override {}
  void DoInstrumentLeave(tInstBase* aSender) override;
  void DoInstrumentMidiNoteOn(tInstBase* aSender, const tMidiInputInfo& aInfo) override;
  void DoInstrumentMidiNoteOff(tInstBase* aSender, const tMidiInputInfo& aInfo) override;
  void SetChordQuality(tInstBase* aSender, const tChordQualityInfo& aInfo) override;
  // Grayed rests are never shown here: True is reported (and passed on all the same).
  void SetShowGrayedRests(bool aValue) override;
  void MoveInputCursorAfterNoteInsert(tInstBase* aSender) override;

protected:
  void PlayCursorMove(tVoiceStaff* aVoice) override;

private:
  // Plays bar aBarNum of the chord voice's harmony voice with the sender's profile; the harmony
  // voice's mute flag is restored after.
  void PlayBar(tInstBase* aSender, tVoiceChordQuality* aVoice, int32_t aBarNum);
  void RebuildHarmony();
};
