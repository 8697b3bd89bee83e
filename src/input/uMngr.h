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
