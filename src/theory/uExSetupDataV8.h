#pragma once
// Codes and records of the version 8 stored formats: score-stream options and tags, voice-record
// header bits, note add-ons, clap input kinds, evaluations, dynamics points, and the tag list
// that follows the voice records of the current score stream. Codes are ordinals: the order of
// the values is part of the stored formats.

#include "theory/uExSetupDataV6.h"

#include <cstdint>
#include <functional>

class QIODevice;

enum class tGenericNoteAddOnTypeV8 : uint8_t {
  gatV8NotSet,
  gatV8ClapList,
  gatV8PitchList,
  gatV8DynamicsList,
  gatV8LyricsList,
  gatV8NoteMarking,
  gatV8NoteEvaluation
};
KV_ENUM_LAST(tGenericNoteAddOnTypeV8, gatV8NoteEvaluation)

// Tag id of an add-on type in the tag list: 0x100 + its code.
constexpr int GenericNoteAddOnTagId(tGenericNoteAddOnTypeV8 aType)
{
  return 0x100 + Ord(aType);
}

enum class tVoiceListOptionV8 : uint8_t {
  vloHasAdditionalPreValues,
  vloHasAdditionalPostValues,
  vloHasPlayType,
  vloHasPageLabel,
  vloString,
  vloCardinal,
  vloStaveHasOptions,
  vloStaveHasGroupBracket,
  vloStaveHasAdditionalValues,
  vloStavesHasChords,
  vloVoiceHasID,
  vloVoiceInstConvProfile,
  vloVoiceHasVisibility,
  vloSwing8,
  vloSwing16,
  vloBoolean
};
KV_ENUM_LAST(tVoiceListOptionV8, vloBoolean)
using tVoiceListOptionsV8 = tSet<tVoiceListOptionV8>;  // stored in 2 bytes

enum class tVoiceIncludedValueV8 : uint8_t {
  vivNoteCount1B,
  vivDestStave,
  vivAutoNotesStave,
  vivAutoBeaming,
  vivVisible,
  vivHiddenNotes,
  vivMute,
  vivToneStepDiff,
  vivStemDirection,
  vivTitleEnum,
  vivInstrumentOrTone,
  vivProfileData,
  vivVoiceRole,
  vivByte,
  vivCardinal,
  vivAdditionalValues,
  vivNotesHasBlockChords,
  vivNotesMonophonic,
  vivNoteHasPitch,
  vivNoteHasNotevalue,
  vivNoteHasVelocity,
  vivNoteHasChordQuality,
  vivNoteHasByte,
  vivNoteHasCardinal
};
KV_ENUM_LAST(tVoiceIncludedValueV8, vivNoteHasCardinal)
using tVoiceIncludedValuesV8 = tSet<tVoiceIncludedValueV8>;  // stored in 3 bytes

enum class tUserClapInputTypeV8 : uint8_t { uciV8NotSet, uciV8Keyboard, uciV8Mouse, uciV8Touch, uciV8Midi, uciV8Audio };
KV_ENUM_LAST(tUserClapInputTypeV8, uciV8Audio)

// Stored note evaluations; not evaluated is code 0 here (the live evaluation puts it last).
enum class tNoteEvaluationV8 : uint8_t {
  neV8NotEvaluated,
  neV8Late,
  neV8Early,
  neV8High,
  neV8Low,
  neV8TooHigh,
  neV8TooLow,
  neV8Wrong,
  neV8Correct
};
KV_ENUM_LAST(tNoteEvaluationV8, neV8Correct)

inline constexpr int cVoiceListOptionsV8Size = 2;
inline constexpr int cVoiceIncludedValuesV8Size = 3;

// One stored dynamics point (17 bytes, packed).
struct tDynamicsPointFileV8
{
  int32_t _NoteIndex = 0;
  int32_t _BarNum = 0;
  int32_t _PositionInBar = 0;
  uint8_t _DM = 0;
  int32_t _Velocity = 0;

  static constexpr int cSize = 17;
  int Write(QIODevice& aStream) const;
  [[nodiscard]] bool Read(QIODevice& aStream);
  friend bool operator==(const tDynamicsPointFileV8&, const tDynamicsPointFileV8&) = default;
};

// ---- Tag list ------------------------------------------------------------------------------
//
// A tag list is a u16 tag count, then the tags. Each tag begins with a 32-bit header:
//   bit 31 set:   inline tag, bits 16-30 the tag id, bits 0-15 a value; no payload;
//   bit 31 clear: payload tag, bits 20-30 the tag id, bits 0-19 the payload size, then the
//                 payload; a size field of 0 means a u32 size follows the header (the long form).

struct tAddValueTag
{
  uint32_t fData = 0;

  static constexpr uint32_t cSelfContainedBit = 0x80000000u;
  static constexpr uint32_t cMaxShortSize = 0xFFFFFu;  // the largest size the header holds

  static tAddValueTag Create(bool aIsSelfContained, int aTagId, uint32_t aValueOrSize);
  bool IsSelfContained() const { return (fData & cSelfContainedBit) != 0; }
  int TagId() const;
  int Value() const { return int(fData & 0xFFFFu); }
  uint32_t Size() const { return fData & cMaxShortSize; }
  void SetSize(uint32_t aSize) { fData = (fData & ~cMaxShortSize) | (aSize & cMaxShortSize); }
};

// The callback of tAddValueTagStreamer::ReadAll: the tag header, the payload size, and two
// in-out flags. Setting aAbort stops the reading (the result is false); a callback that reads
// the payload sets aConsumed and must read exactly aSize bytes.
using tAddValueTagProc = std::function<void(const tAddValueTag& aTag, uint32_t aSize, bool& aAbort, bool& aConsumed)>;

// Writer of one tag list (used by value, one per list being written), and the two readers.
struct tAddValueTagStreamer
{
  QIODevice* fStream = nullptr;
  int32_t fTagListStartPosition = 0;
  int32_t fTagCount = 0;
  int32_t fTagStartPosition = 0;
  tAddValueTag fAddValueTag;

  // Stores the stream and writes the u16 count 0; returns the bytes written.
  int BeginWriteTags(QIODevice& aStream);
  // Writes the header of a payload tag; the caller then writes the payload. Returns the bytes
  // written (0 without a stream).
  int BeginWriteLongTag(int aTagId);
  // Records the payload's size in the tag: in the header when it is 1 to 1,048,575 bytes, else
  // in the long form (an empty payload gets the u32 size 0; a larger one is moved 4 bytes on to
  // make room for its u32 size, which needs a stream that can be read back). The stream is left
  // at the end. False when the size could not be recorded.
  bool EndWriteLongTag();
  // Patches the count at the list start; false when the tags do not fit the u16 count.
  bool EndWriteTags();

  [[nodiscard]] static bool ReadAll(QIODevice& aStream, const tAddValueTagProc& aSingleTagProcess);
  [[nodiscard]] static bool ReadSkipAll(QIODevice& aStream);
};
