#pragma once
// The program's musical vocabulary: the built-in intervals, chords, chord inversions, chord
// progressions and scales, the derived interval-singing definitions, the rules that name them
// from the UI string table, and the object that holds one custom (user-defined) definition.

#include "foundation/uBasicDef.h"
#include "theory/uNote.h"
#include "theory/uNote_ChordDef.h"

#include <QString>

#include <array>
#include <functional>

class QIODevice;

constexpr int cPredefinedIntervalCount = 37;
constexpr int cPredefinedChordCount = 28;
constexpr int cPredefinedChordInversionCount = 26;
constexpr int cPredefinedChordProgressionCount = 35;
constexpr int cPredefinedScaleCount = 31;
// Interval singing: unison, 24 intervals upwards and 24 downwards.
constexpr int cIntervalSingCount = 49;

// The built-in tables. ChordID is 0 in every record: the id of a built-in definition is its
// index in its table, filled in when a definition is handed out.
struct tPredefinedTones
{
  std::array<tChordDefinitionStatic, cPredefinedIntervalCount> Intervals;
  std::array<tChordDefinitionStatic, cPredefinedChordCount> Chords;
  std::array<tChordDefinitionStatic, cPredefinedChordInversionCount> ChordInversions;
  std::array<tChordDefinitionStatic, cPredefinedChordProgressionCount> ChordProgressions;
  std::array<tChordDefinitionStatic, cPredefinedScaleCount> Scales;

  // Filled from the built-in tables with the compiled-in default names.
  tPredefinedTones();

  // String line of a chord's name; any other id fails with a raising assertion.
  static int ChordIDtoStrID(int aChordID);
  // String line of a scale's name (-1 for an id outside the table).
  static int ScaleIDtoStrID(int aScaleID);
  // String line of an interval's name (-1 for a semitone count outside 0..36).
  static int IntervalIDtoStrID(int aSemiTones);
  static int ScaleModeToScaleID(tScaleMode aScaleMode);
  tChordDefinitionStatic ScaleModeToScaleTones(tScaleMode aScaleMode) const;
  // Renames the intervals, chords and scales from the current string table.
  void UpdateLanguageText();
};

// The process-wide instance.
tPredefinedTones& gPredefinedTones();

// The interval-singing definition aID (0..48): 0 the unison, 1..24 that many semitones
// upwards, 25..48 (aID - 24) semitones downwards (the interval with its tones exchanged). In
// exercise-setup mode the names of the moving intervals carry the up/down wording.
tChordDefinitionStatic IntervalSingDefinition(const tPredefinedTones& aTones, int aID, bool aExerciseSetupMode);

// The display name of a chord inversion: for more than 2 tones, the base chord's name and the
// inversion ("Major (1st inversion)"), or the definition's own non-empty name when it has no
// base chord; "GCN ERROR" otherwise. aChordName gives the name of a chord by id.
QString InversionName(const tChordDefinitionStatic& aDefinition,
                      const std::function<QString(int aChordID)>& aChordName);

// One custom, editable definition.
// The built-in chord that a chord quality stands for (its index in the chord table; -1: none).
int ChordQualityToChordID(tChordQuality aQuality);

class tChordDefinitionDynamic : public tChordDefinitionBase
{
public:
  tChordDefinitionDynamic() = default;
  explicit tChordDefinitionDynamic(const tChordDefinitionDynamic& aChordDefinition);
  explicit tChordDefinitionDynamic(const tChordDefinitionStatic& aStaticChordDefinition);
  tChordDefinitionDynamic& operator=(const tChordDefinitionDynamic&) = delete;

  // The tones; from another dynamic definition also ChordID and Name (never IsTemporary).
  void Assign(const tChordDefinitionBase& aChordDefinition) override;

  int32_t ChordID() const { return fChordID; }
  void SetChordID(int32_t aValue) { fChordID = aValue; }
  const QString& Name() const { return fName; }
  void SetName(const QString& aValue) { fName = aValue; }
  // A temporary item comes from a merged preset and is never written to the library file.
  bool IsTemporary() const { return fIsTemporary; }
  void SetIsTemporary(bool aValue) { fIsTemporary = aValue; }

  // ChordID, the first (at most 13) tones with their count, and Name.
  tChordDefinitionStatic AsStatic() const;
  void SetAsStatic(const tChordDefinitionStatic& aValue);

  // The inversion encoding: base chord id in the Alteration bytes of tones 0 and 2, the
  // inversion in tone 1's. Too few tones or a value out of range fail with a raising assertion.
  int BaseChordID() const;
  void SetBaseChordID(int aValue);
  int BaseChordInversion() const;
  void SetBaseChordInversion(int aValue);

  bool IsEqual(const tChordDefinitionDynamic& aChordDefinition, bool aCompareName) const;

  // Names a custom progression by the Roman numerals of its chords.
  void AutoCalcName();
  QString NamePlainText() const;

  // One item record of the tone-library format: i32 id, u8 tone count, 4 bytes a tone,
  // str16 name. Loading returns false when the record is cut short or holds an unknown chord
  // quality; the definition is then left unchanged.
  [[nodiscard]] bool LoadFromStream(QIODevice& aStream, tLessonVersion aLessonVersion);
  // The bytes written.
  int SaveToStream(QIODevice& aStream, tLessonVersion aLessonVersion) const;

private:
  int32_t fChordID = 0;
  QString fName;
  bool fIsTemporary = false;
};
