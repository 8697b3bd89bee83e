#pragma once
// Plain records of the answer-input layer that the sound area and the engine already need: the
// stored sound record of an instrument, and the play-cursor and lead-in records the MIDI player
// hands to the instruments. The answer-input area (managers and instruments) reuses these
// declarations.
//
// Declared lower down: the elements of the answer screen (tVisibleElement) in
// foundation/uXmlPreferences.h, because the user XML stores their order by name; the solfege
// button layout (tSolfegeSettings) in score/uVoiceLists.h, because a question score carries it.

#include "foundation/uEnum.h"
#include "foundation/uXmlPreferences.h"
#include "theory/uNote.h"

#include <cstdint>

// ---- Instrument sound ------------------------------------------------------------------------

// The stored sound of an instrument or profile: MIDI channel, program, attack (velocity), the
// key of a percussive sound, and the bank (128 is the percussion bank). Each value is 16-bit in
// the stored settings.
struct tInstrumentSoundV6
{
  static constexpr uint16_t cPercussionBank = 128;
  static constexpr uint16_t cPercussionChannel = 9;

  uint16_t Channel = 0;
  uint16_t Instrument = 0;
  uint16_t Attack = 0;
  uint16_t Tone = 0;
  uint16_t Bank = 0;

  void SetValues(uint16_t aChannel, uint16_t aInstrument, uint16_t aAttack, uint16_t aTone, uint16_t aBank);
  // True when the sound comes from the percussion bank. A sound on the percussion channel with
  // another bank is reported as an internal warning (and is not percussive).
  bool IsPercussive() const;
  friend bool operator==(const tInstrumentSoundV6&, const tInstrumentSoundV6&) = default;
};

// ---- Play cursor and lead-in -----------------------------------------------------------------

enum class tPlayCursorEventType : uint8_t { petReset, petRewind, petClick, petRepeat, petBarPlaying };
KV_ENUM_LAST(tPlayCursorEventType, petBarPlaying)

// Where the play cursor stands: the note position (bar and position in the bar), the absolute
// position in ticks, and why the cursor moved.
struct tPlayCursorInfo
{
  tNotePosition NotePosition;
  int32_t AbsolutePosition = -1;  // ticks; -1: no position
  tPlayCursorEventType UpdateType = tPlayCursorEventType::petReset;
};

// What the lead-in of a question plays: the tonic tones, the question's first tone, a count-in.
struct tPlayLeadInInfo
{
  bool TonicTones = false;
  bool FirstTone = false;
  bool CountIn = false;
  friend bool operator==(const tPlayLeadInInfo&, const tPlayLeadInInfo&) = default;
};
