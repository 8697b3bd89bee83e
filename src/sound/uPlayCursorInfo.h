#pragma once
// What the note-entry and staff components tell the MIDI player about the play cursor and the
// lead-in. (Declared here for the sound area until the answer-input vocabulary has its own home.)

#include "foundation/uEnum.h"
#include "theory/uNote.h"

#include <cstdint>

enum class tPlayCursorEventType : uint8_t { petReset, petRewind, petClick, petRepeat, petBarPlaying };
KV_ENUM_LAST(tPlayCursorEventType, petBarPlaying)

struct tPlayCursorInfo
{
  tNotePosition NotePosition;
  int32_t AbsolutePosition = -1;  // ticks
  tPlayCursorEventType UpdateType = tPlayCursorEventType::petReset;
};

struct tPlayLeadInInfo
{
  bool TonicTones = false;
  bool FirstTone = false;
  bool CountIn = false;
};
