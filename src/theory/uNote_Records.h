#pragma once
// The stored records of a note in the score stream, and the small converters between the live
// enumerations and their stored codes that other stored records reuse.
//
// Older (V6) generation, fixed records: 16 bytes for vlv60; 20 bytes followed by the note's
// links for vlv80in60. Newer (V8) generation, vlv80: a 16-bit flags word followed by the fields
// that the voice's included-values set and the flags call for.

#include "theory/uExSetupDataV6.h"
#include "theory/uExSetupDataV8.h"
#include "theory/uNote.h"

#include <cstdint>
#include <functional>

class QIODevice;

// ---- Converters of the older generation's codes ----

// Ordinals both ways; above 7: roUnknown (reading) or an internal warning and 7 (writing).
uint8_t ScaleModeToV6(tScaleMode aScaleMode);
tScaleMode ScaleModeFromV6(uint8_t aCode);
// nv32nd..nvWhole as 1..6; nvNotSet is reported and written as 0. Reading: 0 is nvWhole (a
// voice written without time), 7 and above are reported and read as nvNotSet.
uint8_t NoteValueToV6(tNoteValue aNoteValue);
tNoteValue NoteValueFromV6(uint8_t aCode);
// Ordinals; reading keeps 1..4, anything else is ntNormal.
uint8_t NoteTypeToV6(tNoteType aNoteType);
tNoteType NoteTypeFromV6(uint8_t aCode);
// The accidental code itself; a code outside -2..2 fails with a raising assertion.
int8_t AccidentalTypeToV6(int aAccidental);
int8_t AccidentalTypeFromV6(int aAccidental);
tChordQualityFileV6 ChordQualityToV6(tChordQuality aQuality);
tChordQuality ChordQualityFromV6(tChordQualityFileV6 aQuality);
tBasicNoteFileV6 BasicNoteToV6(const tBasicNote& aNote);
tBasicNote BasicNoteFromV6(const tBasicNoteFileV6& aNote);

// ---- The note's records ----

class tNoteRecords
{
public:
  // The note-value byte of the newer records: value code in the low nibble (nvNotSet 0,
  // nv32nd 3 .. nvWhole 8), type code in the high nibble (ntNormal 0, ntDotted 1, ntTriplet 4,
  // ntQuintuplet 5, ntSeptuplet 6).
  static uint8_t GetNoteValueAsV8(const tNote& aNote);
  // False for codes this version does not know; a byte of 112 or more or a value code above 10
  // changes nothing, reserved codes are reported and read as nvNotSet / ntNormal.
  static bool SetNotevalueAsV8(tNote& aNote, uint8_t aValue);

  static uint8_t GetChordQualityV8(const tNote& aNote);
  // 0..20 stored and true; anything else false (unchanged).
  static bool SetChordQualityV8(tNote& aNote, uint8_t aValue);

  // Head style ordinal 1..6.
  static uint8_t GetHeadStyleAsV8(const tNote& aNote);
  // 1..6 stored; 0 is reported and stores nsNotSet; 0..6 give true, 7 and above false.
  static bool SetHeadStyleAsV8(tNote& aNote, uint8_t aValue);

  // neLate..neCorrect are 1..8, neNotEvaluated 0; reading anything else gives neNotEvaluated.
  static tNoteEvaluationV8 NoteEvaluationToV8(tNoteEvaluation aNoteEvaluation);
  static tNoteEvaluation NoteEvaluationFromV8(uint8_t aCode);

  // The older record (20 bytes and the links for vlv80in60, else 16 bytes), then the label's
  // caption when the note has a label. aIsNoTime writes the note value as 0. The bytes written.
  static int WriteStreamV6(tNote& aNote, QIODevice& aStream, tVoiceListVersion aVersion, bool aIsNoTime);
  // Reads the record of aVersion (vlv60 or vlv80in60; false for any other version). False when
  // the stream ends early. Codes without meaning raise eUnsupportedFeature (20-byte record) or
  // fail an assertion (accidental codes).
  [[nodiscard]] static bool ReadStreamV6(tNote& aNote, QIODevice& aStream, tVoiceListVersion aVersion);

  // The newer record for the voice's included-values set; the bytes written.
  static int WriteStreamV8(tNote& aNote, QIODevice& aStream, tVoiceListVersion aVersion,
                           tVoiceIncludedValuesV8 aVoiceOptions);
  // False on a short read; sets aHasUnknownData (never clears it) for content this version
  // does not know, which is skipped or ignored.
  [[nodiscard]] static bool ReadStreamV8(tNote& aNote, QIODevice& aStream, tVoiceListVersion aVersion,
                                         tVoiceIncludedValuesV8 aVoiceOptions, bool& aHasUnknownData);

  // The counted lists of a note (its links, its articulation marks): the count as the layout
  // stores it (i32 in vlv80in60, u8 in vlv80), then aReadItem once per item. False for another
  // layout, a short or negative count, or as soon as aReadItem answers False.
  [[nodiscard]] static bool ReadCountedList(QIODevice& aStream, tVoiceListVersion aVersion,
                                            const std::function<bool()>& aReadItem);
};
