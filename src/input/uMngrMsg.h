#pragma once
// The structured payload of instrument and manager events: one of seven records, fixed at
// construction. The poster creates it, posts it and frees it after the post; receivers read it
// during the call only. A payload owns only the note of a MIDI-input record; the note of a
// toolbar record belongs to whoever made the payload.

#include "foundation/uEnum.h"
#include "score/uVoiceLists.h"
#include "setup/uAnswerInputTypes.h"
#include "theory/uNote.h"

#include <cstdint>
#include <memory>
#include <variant>

enum class tInstMsgDataType : uint8_t {
  imdNotSet,
  imdInputCursorInfo,
  imdChordQuality,
  imdPlayCursorInfo,
  imdToolbarInfo,
  imdPlayLeadInInfo,
  imdPlaySelectedInfo,
  imdMidiInputInfo
};
KV_ENUM_LAST(tInstMsgDataType, imdMidiInputInfo)

enum class tToolbarEventType : uint8_t { tetNote, tetEraser, tetPlayCursorSet, tetPlayCursorRewind };
KV_ENUM_LAST(tToolbarEventType, tetPlayCursorRewind)

struct tInputCursorInfo
{
  tInputCursor InputCursor;
  int32_t VoiceIndex = -1;
};

struct tChordQualityInfo
{
  int32_t RootTone = 0;
  tChordQuality ChordQuality = tChordQuality::cqNone;
};

struct tToolbarInfo
{
  tToolbarEventType Event = tToolbarEventType::tetNote;
  tNote* Note = nullptr;  // borrowed
};

struct tPlaySelectedInfo
{
  tVoiceNoteIndex VoiceNoteIndex;
};

struct tMidiInputInfo
{
  bool IsNoteOn = false;
  std::unique_ptr<tNote> Note;  // owned by the payload
  int32_t NoteOnCount = 0;
};

class tInstMsgData
{
public:
  static std::unique_ptr<tInstMsgData> CreateInputCursorInfo(const tInputCursor& aInputCursor, int32_t aVoiceIndex);
  static std::unique_ptr<tInstMsgData> CreateChordQuality(tChordQuality aQuality, int32_t aRootTone);
  static std::unique_ptr<tInstMsgData>
  CreatePlayCursorInfo(const tNotePosition& aNotePosition, int32_t aAbsolutePosition, tPlayCursorEventType aUpdateType);
  // Keeps the note reference as given.
  static std::unique_ptr<tInstMsgData> CreateToolbarInfo(tToolbarEventType aEvent, tNote* aNote);
  static std::unique_ptr<tInstMsgData> CreatePlayLeadInInfo(bool aTonicTones, bool aFirstTone, bool aCountIn);
  static std::unique_ptr<tInstMsgData> CreatePlaySelectedInfo(const tVoiceNoteIndex& aVoiceNoteIndex);
  // A new note of tone aTone (taken as a signed byte), accidental 0, no string, not evaluated;
  // its accentuation is the velocity when the velocity is above 6, else 0.
  static std::unique_ptr<tInstMsgData> CreateMidiInputInfo(bool aIsNoteOn, int aTone, int aVelocity,
                                                           int32_t aNoteOnCount);

  tInstMsgDataType InstMsgDataType() const { return tInstMsgDataType(fUnion.index()); }

  bool IsInputCursorInfo() const { return InstMsgDataType() == tInstMsgDataType::imdInputCursorInfo; }
  bool IsChordQualityInfo() const { return InstMsgDataType() == tInstMsgDataType::imdChordQuality; }
  bool IsPlayCursorInfo() const { return InstMsgDataType() == tInstMsgDataType::imdPlayCursorInfo; }
  bool IsToolbarInfo() const { return InstMsgDataType() == tInstMsgDataType::imdToolbarInfo; }
  bool IsPlayLeadInInfo() const { return InstMsgDataType() == tInstMsgDataType::imdPlayLeadInInfo; }
  bool IsPlaySelectedInfo() const { return InstMsgDataType() == tInstMsgDataType::imdPlaySelectedInfo; }
  bool IsMidiInputInfo() const { return InstMsgDataType() == tInstMsgDataType::imdMidiInputInfo; }

  // The records; reading another record than the payload's throws std::bad_variant_access.
  const tInputCursorInfo& InputCursorInfo() const { return std::get<tInputCursorInfo>(fUnion); }
  const tChordQualityInfo& ChordQualityInfo() const { return std::get<tChordQualityInfo>(fUnion); }
  const tPlayCursorInfo& PlayCursorInfo() const { return std::get<tPlayCursorInfo>(fUnion); }
  const tToolbarInfo& ToolbarInfo() const { return std::get<tToolbarInfo>(fUnion); }
  const tPlayLeadInInfo& PlayLeadInInfo() const { return std::get<tPlayLeadInInfo>(fUnion); }
  const tPlaySelectedInfo& PlaySelectedInfo() const { return std::get<tPlaySelectedInfo>(fUnion); }
  const tMidiInputInfo& MidiInputInfo() const { return std::get<tMidiInputInfo>(fUnion); }

private:
  tInstMsgData() = default;
  // Alternatives in the order of tInstMsgDataType, so that the index is the type.
  std::variant<std::monostate, tInputCursorInfo, tChordQualityInfo, tPlayCursorInfo, tToolbarInfo, tPlayLeadInInfo,
               tPlaySelectedInfo, tMidiInputInfo>
      fUnion;
};
