#pragma once
// The external answer inputs: a MIDI keyboard and the microphone.
//
// Each is an instrument registered with the active manager, but invisible and deaf to the mouse.
// The kernel hands them their raw input on the main thread (MIDI short messages after it has
// updated the held notes; the pitch results of each analysed audio buffer), and they post what
// an on-screen instrument would: hover tones, presses and releases, MIDI note events, chord
// qualities or pitch lists, by the manager's MIDI mode or audio processing mode.
//
// A tone held (or sung) without change for InsertTime milliseconds is released as if the key had
// been let go: a 100 ms timer counts the ticks since the last tone on or change.

#include "foundation/uBasicDef.h"
#include "input/uInstBase.h"

class QTimer;
class tMidiInList;

class tInstExternal : public tInstBase
{
public:
  // The kinds of ExternalToneEvent.
  static constexpr int cToneOn = 0;
  static constexpr int cToneOff = 1;
  static constexpr int cToneChanged = 4;

  explicit tInstExternal(tInstrumentType aInstrumentType, QWidget* aParent = nullptr);
  ~tInstExternal() override;

  int InsertTime() const { return fInsertTime; }
  void SetInsertTime(int aValue) { fInsertTime = aValue; }
  QTimer* AutoInsertTimer() const { return fAutoInsertTimer; }
  // The ticks since the timer was last started.
  int TimerTag() const { return fTimerTag; }
  bool TimeLimitReached() const { return fTimeLimitReached; }

  // The external inputs cover every MIDI tone.
  int GetLowestTone() const override { return 0; }
  int GetHighestTone() const override { return 127; }

  // ---- virtual operations, after those of tInstBase ----
  // One timer tick: counts it, and once the ticks reach InsertTime stops the timer and sets
  // TimeLimitReached. Subclasses act after the inherited handling.
  virtual void TimeEventReceived(QObject* aSender);
  // A tone off stops the timer; a tone on or change restarts the count.
  virtual void ExternalToneEvent(int aKind, int aTone, int aVelocity);

protected:
  // Nothing is drawn.
  void DoPaint(QPainter& aCanvas) override;

  bool fTimeLimitReached = false;

private:
  void Tick();

  QTimer* fAutoInsertTimer = nullptr;
  int fTimerTag = 0;
  int fInsertTime = 2000;
};

class tInstMidiInput : public tInstExternal
{
public:
  explicit tInstMidiInput(QWidget* aParent = nullptr);

  // In the melody and chord-scale modes keys act like pointing at and clicking one tone; without
  // it every key press and release is posted as a MIDI note event.
  bool OneNoteInput() const { return fOneNoteInput; }
  void SetOneNoteInput(bool aValue) { fOneNoteInput = aValue; }
  // The held notes read: the process-wide MIDI devices' input list unless another is set.
  tMidiInList* MidiInput() const;
  void SetMidiInput(tMidiInList* aValue) { fMidiInput = aValue; }
  // The number of held notes (0 without an input list).
  int HeldNoteCount() const;

  // One MIDI short message (status in bits 0..7, note in 8..14, velocity in 16..22), after the
  // held notes were updated for it. Nothing while disabled or without a MIDI mode.
  void MidiInData(uint32_t aMidiMessage);
  // The manager's MIDI mode; mmNone (with a warning) without a manager.
  tMidiMode GetMidiMode() const;
  // Posts ieMidiNoteOn or ieMidiNoteOff with a note of that tone and velocity.
  void PostMidiInput(int aKind, int aNote, int aVelocity);
  // The qualities the chord-progression score allows; empty (with a warning) for another score.
  tChordQualitySet GetChordQualitySet() const;
  // Names the chord of the held keys and posts it with the lowest key as root.
  void SetChordQuality();
  // For diagnosis: note 60 on the first channel, alone (on or off) or with 63, 66 and 70 held.
  void Test(bool aNoteOn, bool aMultipleNotes);

  void TimeEventReceived(QObject* aSender) override;
  void ExternalToneEvent(int aKind, int aTone, int aVelocity) override;

private:
  void DoSetChordQuality();

  bool fOneNoteInput = true;
  tMidiInList* fMidiInput = nullptr;
};

class tInstAudioInput : public tInstExternal
{
public:
  explicit tInstAudioInput(QWidget* aParent = nullptr);

  // A sung tone is being held as a press.
  bool NoteIsDown() const { return fNoteIsDown; }
  void SetNoteIsDown(bool aValue);
  // Told whenever NoteIsDown changes.
  tBooleanNotifyEvent OnPitchSounding;

  // The pitch results of one analysed buffer; what follows depends on the manager's audio
  // processing mode (real time: one pitch list per buffer; slow: presses and releases).
  void AudioInData(const tArrayOfPitchData& aPitchDataBuffer);

  void TimeEventReceived(QObject* aSender) override;
  void ExternalToneEvent(int aKind, int aTone, int aVelocity) override;

private:
  bool fNoteIsDown = false;
};
