#pragma once
// Chord definition records: the tone list of an interval, chord, chord inversion, chord
// progression or scale, as a fixed 13-tone record (the built-in tables, definitions handed
// around by value) and as a growable class (custom definitions).
//
// For chord inversions the Alteration bytes carry the base chord and the inversion: tone 0
// holds the low byte and tone 2 the high byte of the base chord id (255, 255 for none), tone 1
// the inversion number. For chord progressions each tone is a chord root relative to C = 60
// and its ChordQuality the chord's quality.

#include "theory/uExSetupDataV6.h"
#include "theory/uNote.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// The diatonic step (0 C .. 6 B) of the written natural tone Tone + Accidental. A black key
// is reported as an internal warning; the table value is returned all the same.
int BasicNoteGetDefinedStep(const tBasicNote& aNote);
// +1, 0 or -1: how much the tone (relative to C, with its chord quality) speaks for a major
// or a minor key.
int BasicNoteGetMajorKeyBias(const tBasicNote& aNote);

constexpr int cBasicChordSize = 13;
using tBasicChord = std::array<tBasicNote, cBasicChordSize>;

struct tChordDefinitionStatic
{
  int32_t ChordID = 0;
  tBasicChord Tones{};
  // Number of meaningful tones; the operations treat values outside 0..13 as clamped.
  int32_t TonesCount = 0;
  // Display name; may hold the placeholder "{b}" for a flat sign.
  QString Name;

  // The number of tones the operations use: TonesCount kept within 0..13.
  int UsedCount() const;

  // roMajor or roMinor from the tones' key bias.
  tScaleMode DetectScale() const;
  // The pitch classes divide the octave evenly, so every inversion sounds like the same chord.
  bool IsSymmetricChordInversion() const;
  // Name with every "{b}" (any case) replaced by "b".
  QString NamePlainText() const;
  // Lowest and highest Tone of the tones; (0, 0) for none.
  tPitchRangeFileV6 GetHighestAndLowestTone() const;
  // For a chord inversion: the base chord id (-1 when both bytes are 255) and the inversion.
  int GetBaseChordID() const;
  int GetBaseChordInversion() const;
};

class tChordDefinitionBase
{
public:
  tChordDefinitionBase() = default;
  tChordDefinitionBase(const tChordDefinitionBase&) = default;
  tChordDefinitionBase& operator=(const tChordDefinitionBase&) = default;
  virtual ~tChordDefinitionBase() = default;

  // The tone array becomes a copy of the other's.
  virtual void Assign(const tChordDefinitionBase& aChordDefinition);

  // The tones; the array length is the tone count.
  std::vector<tBasicNote> Tones;

  int TonesCount() const { return static_cast<int>(Tones.size()); }
  // Resizes the tone array, keeping the leading tones (new tones are zero).
  void SetTonesCount(int aValue);

  // Read: ChordID -1, empty Name, the first (at most 13) tones and their count.
  tChordDefinitionStatic AsChordDefinitionStatic() const;
  // Write: the record's tones (its count kept within 0..13).
  void SetAsChordDefinitionStatic(const tChordDefinitionStatic& aValue);

  // Read: at most 12 tones packed into the older generation's 49-byte chord record.
  tChordItemFileV6 AsChordItemFileV6() const;
  // Write: the tones of the record (its count kept within 0..12).
  void SetAsChordItemFileV6(const tChordItemFileV6& aValue);

  tScaleMode DetectScale() const;
  // Tone + 60 for each tone.
  std::vector<int8_t> GetAsArrayOfMidiTones() const;
  tPitchRangeFileV6 GetHighestAndLowestTone() const;
  // More than one tone and tone 1 lies below tone 0.
  bool IsDescending() const;
  // Same count and the same four bytes for every tone.
  bool IsEqual(const tChordDefinitionBase& aChordDef) const;
  // Moves every tone so that tone 0 becomes aFirstTone; accidentals stay.
  void TransposeToTone(int aFirstTone);
};
