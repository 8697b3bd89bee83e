#pragma once
// The face of an answer-input manager that instruments see: the update counter, how the MIDI
// input instrument turns keys into events, what the microphone input delivers, and the
// registration and posting calls.

#include "foundation/uEnum.h"
#include "input/uMngrEvents.h"
#include "sound/uAudioInput.h"

#include <QObject>

#include <cstdint>

class QWidget;
class tInstBase;
class tVoiceListStaff;

enum class tMidiMode : uint8_t { mmNone, mmMelody, mmChordScale, mmChordProg, mmRhythm };
KV_ENUM_LAST(tMidiMode, mmRhythm)

// What the microphone input is to deliver for a manager.
enum class tAudioProcessingMode : uint8_t { apmNone, apmClaps, apmPitchRealTime, apmPitchSlow };
KV_ENUM_LAST(tAudioProcessingMode, apmPitchSlow)

// The microphone input's processing type for a manager's mode.
tAudioProcessingType AudioProcessingModeToType(tAudioProcessingMode aMode);

class tMngrBaseGlobal : public QObject
{
public:
  explicit tMngrBaseGlobal(QObject* aOwner = nullptr) : QObject(aOwner) {}

  virtual tVoiceListStaff* GetVoices() const = 0;
  virtual void PostInstEvent(QWidget* aSender, tInstEvent aEvent, tInstData aData) = 0;
  virtual void RegisterInstrument(QWidget* aInstrument) = 0;
  virtual void UnRegisterInstrument(QWidget* aInstrument) = 0;
  // Leaves one update level; an unmatched call is reported.
  virtual void EndUpdate();

  void BeginUpdate() { ++fBeginUpdateCount; }
  bool IsInUpdate() const { return fBeginUpdateCount > 0; }

  tVoiceListStaff* Voices() const { return GetVoices(); }
  tMidiMode MidiMode() const { return fMidiMode; }
  tAudioProcessingMode AudioInMode() const { return fAudioProcessingType; }

protected:
  tMidiMode fMidiMode = tMidiMode::mmNone;
  tAudioProcessingMode fAudioProcessingType = tAudioProcessingMode::apmNone;
  int32_t fBeginUpdateCount = 0;
};
