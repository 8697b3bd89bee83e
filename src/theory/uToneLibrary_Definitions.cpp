/*
 * Builds the program's built-in tables of intervals, chords, chord inversions, chord progressions
 * and scales from compact constant rows, and implements the editable single definition that can be
 * saved and loaded. The tPredefinedTones constructor turns each row into a tChordDefinitionStatic
 * with compiled-in names, and UpdateLanguageText later replaces the interval, chord and scale
 * names with lines from the UI string table through the id-to-line mappings. Inversions pack their
 * base chord id and inversion number into the Alteration bytes of tones 0 to 2;
 * tChordDefinitionDynamic reads and writes that same packing. Progressions store one chord per
 * tone, with the root as the tone and the chord quality alongside it.
 */
#include "theory/uToneLibrary_Definitions.h"
#include "theory/uKey.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"

#include <QStringList>

#include <algorithm>

namespace {

// ---- Texts of the UI string table ----

QString ToneTextLine(int aLine)
{
  // Fetches a line of the UI string table by its number; the chord and scale names use the numbers
  // from ChordIDtoStrID and ScaleIDtoStrID.
  return gProgStr.Lines(aLine);
}

QString ToneTextIntervalName(int aSemiTones)
{
  // Interval name for a semitone count, passing false for both of IntervalName's flags.
  return gProgStr.IntervalName(aSemiTones, false, false);
}

// Localized label of an inversion number, used by InversionName inside the parentheses.
QString ToneTextInversionName(int aInversion)
{
  return gProgStr.GetInversionName(aInversion);
}

// ---- Building blocks of the tables ----

struct tToneEntry
{
  // MIDI-style tone number; 0 marks the end of a table row's tone list, so no real entry may use
  // it.
  int Tone;
  int Accidental;  // spelling code: 0 natural, 1 flat, 2 double flat, -1 sharp
};

// The four builders below set only the spelling code, so a row like {N(60), Fl(63)} reads as C, E
// flat.
constexpr tToneEntry N(int aTone)
{
  return {aTone, 0};
}  // natural
constexpr tToneEntry Fl(int aTone)
{
  return {aTone, 1};
}  // flat
constexpr tToneEntry DFl(int aTone)
{
  return {aTone, 2};
}  // double flat
constexpr tToneEntry Sh(int aTone)
{
  return {aTone, -1};
}  // sharp

// Every table tone becomes a note through here; quality and alteration default to none and 0, and
// only progressions set a quality.
tBasicNote MakeBasicNote(const tToneEntry& aEntry, tChordQuality aQuality = tChordQuality::cqNone,
                         uint8_t aAlteration = 0)
{
  tBasicNote note{};
  note.Tone = static_cast<int8_t>(aEntry.Tone);
  note.Accidental = static_cast<int8_t>(aEntry.Accidental);
  note.Alteration = aAlteration;
  note.ChordQuality = aQuality;
  return note;
}

// TList is any iterable of tToneEntry; the tones are copied until the first entry with tone 0,
// which is where the unfilled tail of a fixed-size row starts.
template <class TList>
tChordDefinitionStatic MakeDefinition(const TList& aTones, const char* aName)
{
  tChordDefinitionStatic def;
  for (const tToneEntry& entry : aTones) {
    if (entry.Tone == 0)
      break;
    // TonesCount is advanced as each tone is placed, so it always equals the number of copied
    // tones.
    def.Tones[static_cast<size_t>(def.TonesCount++)] = MakeBasicNote(entry);
  }
  def.Name = QString::fromUtf8(aName);
  return def;
}

// ---- Intervals: 60 and 60 + i, the upper tone spelled flat for the minor and diminished
// steps ----

constexpr int cFlatIntervals[] = {1, 3, 6, 8, 10, 13, 15, 18, 20, 22, 25, 27, 30, 32, 34};

// Indexed by semitone count from 0 to 36; the constructor pairs entry i with the interval 60 to 60
// + i.
const char* const cIntervalNames[cPredefinedIntervalCount] = {"1",
                                                              "b2",
                                                              "2",
                                                              "b3",
                                                              "3",
                                                              "4",
                                                              "b5",
                                                              "5",
                                                              "b6",
                                                              "6",
                                                              "b7",
                                                              "7",
                                                              "8",
                                                              "b9",
                                                              "9",
                                                              "b10",
                                                              "10",
                                                              "11",
                                                              "b12",
                                                              "12",
                                                              "b13",
                                                              "13",
                                                              "b14",
                                                              "14",
                                                              "2 Octaves",
                                                              "2 Octaves + b2",
                                                              "2 Octaves + 2",
                                                              "2 Octaves + b3",
                                                              "2 Octaves + 3",
                                                              "2 Octaves + 4",
                                                              "2 Octaves + b5",
                                                              "2 Octaves + 5",
                                                              "2 Octaves + b6",
                                                              "2 Octaves + 6",
                                                              "2 Octaves + b7",
                                                              "2 Octaves + 7",
                                                              "3 Octaves"};

// ---- Chords ----

constexpr int cMaxTableTones = 6;

// Tone lists of the tables end at the first empty entry (no table holds tone 0).
using tToneList = std::array<tToneEntry, cMaxTableTones>;

// One built-in chord; its index in cChords is the chord id that inversions and
// ChordQualityToChordID refer to.
struct tChordRow
{
  // Root-position tones over C = 60; entries left out of the initializer are zero and end the
  // list.
  tToneList Tones;
  // String-table line of the chord's localized name, returned by ChordIDtoStrID.
  int Line;
  const char* Name;  // compiled-in default; empty until the language text is applied
};

// Rows 18 to 27 have no default name and stay unnamed until UpdateLanguageText runs.
const tChordRow cChords[cPredefinedChordCount] = {
    /* 0 */ {{N(60), N(64), N(67)}, 3000, "xMajor"},
    /* 1 */ {{N(60), Fl(63), N(67)}, 3002, "xMinor"},
    /* 2 */ {{N(60), Fl(63), Fl(66)}, 3004, "xmb5"},
    /* 3 */ {{N(60), N(64), Fl(66)}, 3060, "xb5"},
    /* 4 */ {{N(60), N(64), Sh(68)}, 3006, "+"},
    /* 5 */ {{N(60), N(62), N(67)}, 3007, "xsus2"},
    /* 6 */ {{N(60), N(65), N(67)}, 3008, "xsus4"},
    /* 7 */ {{N(60), N(64), N(67), Fl(70)}, 3010, "x7"},
    /* 8 */ {{N(60), Fl(63), N(67), Fl(70)}, 3018, "xmi7"},
    /* 9 */ {{N(60), N(64), N(67), N(71)}, 3014, "xmaj7"},
    /* 10 */ {{N(60), Fl(63), N(67), N(71)}, 3026, "xmi,maj7"},
    /* 11 */ {{N(60), Fl(63), Fl(66), DFl(69)}, 3022, "xdim7"},
    /* 12 */ {{N(60), N(64), Fl(66), Fl(70)}, 3028, "x7(b5)"},
    /* 13 */ {{N(60), Fl(63), Fl(66), Fl(70)}, 3020, "xmi7(b5)"},
    /* 14 */ {{N(60), N(64), Sh(68), Fl(70)}, 3030, "x7(#5)"},
    /* 15 */ {{N(60), N(65), N(67), Fl(70)}, 3016, "x7(sus4)"},
    /* 16 */ {{N(60), N(64), N(67), N(69)}, 3012, "x6"},
    /* 17 */ {{N(60), Fl(63), N(67), N(69)}, 3024, "xmi6"},
    /* 18 */ {{N(60), N(64), N(67), N(69), N(71)}, 3048, ""},
    /* 19 */ {{N(60), N(64), N(67), N(71), N(74)}, 3050, ""},
    /* 20 */ {{N(60), N(64), N(67), N(69), N(71), N(74)}, 3052, ""},
    /* 21 */ {{N(60), Fl(63), N(67), N(69), N(74)}, 3054, ""},
    /* 22 */ {{N(60), Fl(63), N(67), N(71), N(74)}, 3056, ""},
    /* 23 */ {{N(60), Fl(63), N(67), N(69), N(71), N(74)}, 3058, ""},
    /* 24 */ {{N(60), N(64), N(67), Fl(70), Fl(73)}, 3040, ""},
    /* 25 */ {{N(60), N(64), N(67), Fl(70), N(74)}, 3042, ""},
    /* 26 */ {{N(60), N(64), N(67), Fl(70), Sh(75)}, 3044, ""},
    /* 27 */ {{N(60), Fl(63), N(67), Fl(70), N(74)}, 3046, ""},
};

// ---- Chord inversions: base chord, inversion, the tones already inverted ----

struct tInversionRow
{
  // Index into cChords; the constructor splits it across the Alteration bytes of tones 0 and 2.
  int BaseChord;
  // Inversion number, stored in tone 1's Alteration byte.
  int Inversion;
  // Every row holds at least three tones, which the Alteration packing into tones 0, 1 and 2
  // needs.
  tToneList Tones;
};

const tInversionRow cInversions[cPredefinedChordInversionCount] = {
    /* 0 */ {0, 0, {N(60), N(64), N(67)}},
    /* 1 */ {0, 1, {N(64), N(67), N(72)}},
    /* 2 */ {0, 2, {N(67), N(72), N(76)}},
    /* 3 */ {1, 0, {N(60), Fl(63), N(67)}},
    /* 4 */ {1, 1, {Fl(63), N(67), N(72)}},
    /* 5 */ {1, 2, {N(67), N(72), Fl(75)}},
    /* 6 */ {2, 0, {N(60), Fl(63), Fl(66)}},
    /* 7 */ {2, 1, {Fl(63), Fl(66), N(72)}},
    /* 8 */ {2, 2, {Fl(66), N(72), Fl(75)}},
    /* 9 */ {9, 0, {N(60), N(64), N(67), N(71)}},
    /* 10 */ {9, 1, {N(64), N(67), N(71), N(72)}},
    /* 11 */ {9, 2, {N(67), N(71), N(72), N(76)}},
    /* 12 */ {9, 3, {N(59), N(60), N(64), N(67)}},
    /* 13 */ {7, 0, {N(60), N(64), N(67), Fl(70)}},
    /* 14 */ {7, 1, {N(64), N(67), Fl(70), N(72)}},
    /* 15 */ {7, 2, {N(67), Fl(70), N(72), N(76)}},
    /* 16 */ {7, 3, {Fl(58), N(60), N(64), N(67)}},
    /* 17 */ {8, 0, {N(60), Fl(63), N(67), Fl(70)}},
    /* 18 */ {8, 1, {Fl(63), N(67), Fl(70), N(72)}},
    /* 19 */ {8, 2, {N(67), Fl(70), N(72), Fl(75)}},
    /* 20 */ {8, 3, {Fl(70), N(72), Fl(75), N(79)}},
    /* 21 */ {13, 0, {N(60), Fl(63), Fl(66), Fl(70)}},
    /* 22 */ {13, 1, {Fl(63), Fl(66), Fl(70), N(72)}},
    /* 23 */ {13, 2, {Fl(66), Fl(70), N(72), Fl(75)}},
    /* 24 */ {13, 3, {Fl(70), N(72), Fl(75), Fl(78)}},
    /* 25 */ {4, 0, {N(60), N(64), Sh(68)}},
};

// ---- Chord progressions: (root, quality) per step, the tonic being C = 60 ----

struct tStepEntry
{
  // Root of the step's chord; a root tone of 0 ends the progression.
  tToneEntry Root;
  // Stored as the ChordQuality of the step's note, alongside the root.
  tChordQuality Quality;
};

using enum tChordQuality;

// Steps of a progression end at the first empty entry.
constexpr int cMaxProgressionSteps = 5;

// Each row fills at most 5 steps; the unfilled tail is zero-initialized, which gives a root tone
// of 0 and ends the row.
const tStepEntry cProgressions[cPredefinedChordProgressionCount][cMaxProgressionSteps] = {
    /* 0 */ {{N(67), cqMaj}, {N(60), cqMaj}},
    /* 1 */ {{N(67), cqMaj}, {N(60), cqMi}},
    /* 2 */ {{N(67), cq7}, {N(60), cqMaj}},
    /* 3 */ {{N(67), cq7}, {N(60), cqMi}},
    /* 4 */ {{N(59), cqDim7}, {N(60), cqMaj}},
    /* 5 */ {{N(59), cqDim7}, {N(60), cqMi}},
    /* 6 */ {{N(67), cqMi}, {N(60), cqMi}},
    /* 7 */ {{N(65), cqMaj}, {N(67), cqMaj}, {N(60), cqMaj}},
    /* 8 */ {{N(65), cqMi}, {N(67), cqMaj}, {N(60), cqMaj}},
    /* 9 */ {{N(62), cqMi}, {N(67), cqMaj}, {N(60), cqMaj}},
    /* 10 */ {{N(62), cqMi7}, {N(67), cq7}, {N(60), cqMaj7}},
    /* 11 */ {{N(62), cqMi7}, {N(67), cq7}, {N(60), cqMi7}},
    /* 12 */ {{N(62), cqMi7b5}, {N(67), cq7b9}, {N(60), cqMaj7}},
    /* 13 */ {{N(62), cqMi7b5}, {N(67), cq7b9}, {N(60), cqMi7}},
    /* 14 */ {{N(62), cqMi7b5}, {Fl(61), cq7b5}, {N(60), cqMaj7}},
    /* 15 */ {{N(62), cqMi7b5}, {Fl(61), cq7b5}, {N(60), cqMi7}},
    /* 16 */ {{N(65), cqMaj}, {N(60), cqMaj}},
    /* 17 */ {{N(65), cqMi}, {N(60), cqMaj}},
    /* 18 */ {{N(65), cqMaj}, {N(60), cqMi}},
    /* 19 */ {{N(65), cqMi}, {N(60), cqMi}},
    /* 20 */ {{N(60), cqMaj}, {N(65), cqMaj}, {N(60), cqMaj}},
    /* 21 */ {{N(67), cqMaj}, {N(65), cqMaj}, {N(60), cqMaj}},
    /* 22 */ {{N(64), cqMi}, {N(65), cqMaj}, {N(60), cqMaj}},
    /* 23 */ {{N(62), cqMi}, {N(60), cqMaj}},
    /* 24 */ {{N(64), cqMi}, {N(60), cqMaj}},
    /* 25 */ {{N(69), cqMi}, {N(60), cqMaj}},
    /* 26 */ {{Fl(61), cq7b5}, {N(60), cqMaj7}},
    /* 27 */ {{Fl(61), cq7b5}, {N(60), cqMi}},
    /* 28 */ {{Fl(63), cqMaj}, {N(60), cqMaj}},
    /* 29 */ {{Fl(63), cqMaj}, {N(60), cqMi}},
    /* 30 */ {{Fl(68), cqMaj}, {N(60), cqMaj}},
    /* 31 */ {{Fl(68), cqMaj}, {N(60), cqMi}},
    /* 32 */ {{N(60), cqMaj}, {N(69), cqMi}, {N(65), cqMaj}, {N(67), cqMaj}, {N(60), cqMaj}},
    /* 33 */ {{N(60), cqMi}, {Fl(56), cqMaj}, {Fl(58), cqMaj}, {N(60), cqMi}},
    /* 34 */ {{N(60), cqMi}, {Fl(56), cqMaj}, {N(53), cqMi}, {N(55), cqMaj}, {N(60), cqMi}},
};

// ---- Scales: the first tone as a MIDI tone, then the spelling; every further tone is the
// next higher tone of its spelled pitch ----

struct tScaleRow
{
  // MIDI tone of the first spelled note; every later note is placed above the one before.
  int First;
  // Space-separated note names: a letter A to G and then any number of "b" (flat) or other marks,
  // each counted as a sharp.
  const char* Spelling;
  // Compiled-in default; UpdateLanguageText replaces it from the string table.
  const char* Name;
};

const tScaleRow cScales[cPredefinedScaleCount] = {
    /* 0 */ {60, "C D E F G A B C", "xIonian (major)"},
    /* 1 */ {62, "D E F G A B C D", "xDorian"},
    /* 2 */ {64, "E F G A B C D E", "xPhrygian"},
    /* 3 */ {65, "F G A B C D E F", "xLydian"},
    /* 4 */ {67, "G A B C D E F G", "xMixolydian"},
    /* 5 */ {57, "A B C D E F G A", "xAeolian (minor)"},
    /* 6 */ {59, "B C D E F G A B", "xLocrian"},
    /* 7 */ {57, "A B C D E F G# A", "xHarmonic minor"},
    /* 8 */ {57, "A B C D E F# G# A", "xMelodic minor"},
    /* 9 */ {60, "C D E F# G# A# C", "xWholetone"},
    /* 10 */ {60, "C C# D D# E F F# G G# A A# B C", "xChromatic"},
    /* 11 */ {60, "C D E G A C", "xMajor pentatonic"},
    /* 12 */ {57, "A C D E G A", "xMinor pentatonic"},
    /* 13 */ {60, "C Eb F F# G Bb C", "xBlues"},
    /* 14 */ {60, "C D E F G Ab A B C", "xMajor bebop"},
    /* 15 */ {67, "G A B C D E F F# G", "xDominant bebop"},
    /* 16 */ {62, "D E F F# G A B C D", "xMinor bebop"},
    /* 17 */ {59, "B C D E F G# A B", "xLocrian #6"},
    /* 18 */ {60, "C D E F G# A B C", "xIonian #5"},
    /* 19 */ {62, "D E F G# A B C D", "xDorian #4"},
    /* 20 */ {67, "G Ab B C D Eb F G", "xMixolydian b9,b13"},
    /* 21 */ {65, "F G# A B C D E F", "xLydian #2"},
    /* 22 */ {60, "C Db D# E F# Ab Bbb C", "xAltered b7"},
    /* 23 */ {62, "D Eb F G A B C D", "xPhrygian #6"},
    /* 24 */ {65, "F G A B C# D E F", "xLydian #5"},
    /* 25 */ {65, "F G A B C D Eb F", "xLydian b7"},
    /* 26 */ {67, "G A B C D Eb F G", "xMixolydian b13"},
    /* 27 */ {59, "B C# D E F G A B", "xLocrian #2"},
    /* 28 */ {60, "C Db D# E F# Ab Bb C", "xAltered"},
    /* 29 */ {60, "C D D# F F# G# A B C", "xDim 1-\u00bd"},
    /* 30 */ {60, "C Db Eb E Gb G A Bb C", "xDim \u00bd-1"},
};

// Builds a scale from its first tone and spelling ("C", "F#", "Bb", "Bbb").
tChordDefinitionStatic MakeScale(const tScaleRow& aRow)
{
  // Pitch class of each natural letter, indexed by letter minus 'A'.
  static constexpr int cNaturalPitchClass[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  tChordDefinitionStatic def;
  // Starting one below First lets the upward search below land exactly on First for the first
  // name.
  int previous = aRow.First - 1;
  const QStringList names = QString::fromLatin1(aRow.Spelling).split(u' ', Qt::SkipEmptyParts);
  for (const QString& name : names) {
    // Names beyond the definition's capacity are dropped rather than written past the tone array.
    if (def.TonesCount >= cBasicChordSize)
      break;
    // Only the first character is read as the letter; it must be an uppercase A to G or the index
    // falls outside the table.
    const int natural = cNaturalPitchClass[name.at(0).toLatin1() - 'A'];
    int code = 0;
    // Builds the spelling code in the tToneEntry convention: +1 per "b", -1 per any other mark, so
    // "F#" gives -1 and "Bbb" gives 2.
    for (qsizetype i = 1; i < name.size(); ++i)
      code += name.at(i) == u'b' ? 1 : -1;
    // Flats lower and sharps raise the natural, wrapped into 0..11: "Bbb" gives 11 - 2 = 9, and
    // "B#" gives (11 + 1) mod 12 = 0.
    const int pitchClass = ((natural - code) % 12 + 12) % 12;
    int tone = previous + 1;
    // Takes the first tone strictly above the previous one with the wanted pitch class. For scale
    // 22 from 60: C 60, Db 61, D# 63, E 64, F# 66, Ab 68, Bbb 69, C 72.
    while (tone % 12 != pitchClass)
      ++tone;
    def.Tones[static_cast<size_t>(def.TonesCount++)] = MakeBasicNote({tone, code});
    previous = tone;
  }
  def.Name = QString::fromUtf8(aRow.Name);
  return def;
}

}  // namespace

// ---- tPredefinedTones ----

tPredefinedTones::tPredefinedTones()
{
  for (int i = 0; i < cPredefinedIntervalCount; ++i) {
    // The upper tone is spelled flat only for the semitone counts listed in cFlatIntervals.
    const bool flat = std::find(std::begin(cFlatIntervals), std::end(cFlatIntervals), i) != std::end(cFlatIntervals);
    // Each interval is the two-tone pair 60 and 60 + i, so interval 7 is 60 and 67 named "5".
    Intervals[static_cast<size_t>(i)] =
        MakeDefinition(std::array<tToneEntry, 2>{N(60), {60 + i, flat ? 1 : 0}}, cIntervalNames[i]);
  }
  for (int i = 0; i < cPredefinedChordCount; ++i)
    Chords[static_cast<size_t>(i)] = MakeDefinition(cChords[i].Tones, cChords[i].Name);
  for (int i = 0; i < cPredefinedChordInversionCount; ++i) {
    const tInversionRow& row = cInversions[i];
    // Starts with an empty name; InversionName derives the displayed name from the base chord
    // instead.
    tChordDefinitionStatic def = MakeDefinition(row.Tones, "");
    // Base chord id low byte into tone 0 and high byte into tone 2, the same layout BaseChordID
    // reads back: id 9 gives 9 and 0.
    def.Tones[0].Alteration = static_cast<uint8_t>(row.BaseChord & 0xFF);
    def.Tones[1].Alteration = static_cast<uint8_t>(row.Inversion);
    def.Tones[2].Alteration = static_cast<uint8_t>((row.BaseChord >> 8) & 0xFF);
    ChordInversions[static_cast<size_t>(i)] = def;
  }
  for (int i = 0; i < cPredefinedChordProgressionCount; ++i) {
    tChordDefinitionStatic def;
    // One note per step, so a progression's TonesCount is its number of chords.
    for (const tStepEntry& step : cProgressions[i]) {
      if (step.Root.Tone == 0)
        break;
      def.Tones[static_cast<size_t>(def.TonesCount++)] = MakeBasicNote(step.Root, step.Quality);
    }
    ChordProgressions[static_cast<size_t>(i)] = def;
  }
  for (int i = 0; i < cPredefinedScaleCount; ++i)
    Scales[static_cast<size_t>(i)] = MakeScale(cScales[i]);
}

int tPredefinedTones::ChordIDtoStrID(int aChordID)
{
  // Valid ids are 0..cPredefinedChordCount-1; anything else is reported through kvAssert and gives
  // -1.
  if (aChordID < 0 || aChordID >= cPredefinedChordCount) {
    kvAssert(false, QStringLiteral("tPredefinedTones.ChordIDtoStrID: Undefined chord index: %1").arg(aChordID));
    return -1;
  }
  return cChords[aChordID].Line;
}

int tPredefinedTones::ScaleIDtoStrID(int aScaleID)
{
  // Unlike ChordIDtoStrID, an out-of-range id quietly gives -1 with no assertion.
  if (aScaleID < 0 || aScaleID >= cPredefinedScaleCount)
    return -1;
  // Ids 11 to 15 have their own lines; the rest follow two linear ranges.
  switch (aScaleID) {
    case 11: return 3324;
    case 12: return 3326;
    case 13: return 3322;
    case 14: return 3328;
    case 15: return 3329;
    // Ids up to 10 step by 2 from 3300 (10 gives 3320); from 16 on they step by 2 from 3330 (16
    // gives 3330, 30 gives 3358).
    default: return aScaleID <= 10 ? 3300 + 2 * aScaleID : 3330 + 2 * (aScaleID - 16);
  }
}

int tPredefinedTones::IntervalIDtoStrID(int aSemiTones)
{
  if (aSemiTones < 0 || aSemiTones >= cPredefinedIntervalCount)
    return -1;
  // 0..24 step by 2 (24 gives 3148); 25..36 continue one apart from 3149 (36 gives 3160).
  return aSemiTones <= 24 ? 3100 + 2 * aSemiTones : 3124 + aSemiTones;
}

int tPredefinedTones::ScaleModeToScaleID(tScaleMode aScaleMode)
{
  using enum tScaleMode;
  // Maps the seven church modes to the first seven rows of cScales.
  switch (aScaleMode) {
    case roMajor: return 0;
    case roDorian: return 1;
    case roPhrygian: return 2;
    case roLydian: return 3;
    case roMixolydian: return 4;
    case roMinor: return 5;
    case roLocrian: return 6;
    // Any other mode falls back to row 0, the major scale.
    default: return 0;
  }
}

tChordDefinitionStatic tPredefinedTones::ScaleModeToScaleTones(tScaleMode aScaleMode) const
{
  // Returns a copy, so callers cannot change the shared table through it.
  return Scales[static_cast<size_t>(ScaleModeToScaleID(aScaleMode))];
}

void tPredefinedTones::UpdateLanguageText()
{
  // Only intervals, chords and scales are renamed; inversions and progressions keep the names the
  // constructor gave them.
  for (int i = 0; i < cPredefinedIntervalCount; ++i)
    Intervals[static_cast<size_t>(i)].Name = ToneTextIntervalName(i);
  for (int i = 0; i < cPredefinedChordCount; ++i)
    Chords[static_cast<size_t>(i)].Name = ToneTextLine(ChordIDtoStrID(i));
  for (int i = 0; i < cPredefinedScaleCount; ++i)
    Scales[static_cast<size_t>(i)].Name = ToneTextLine(ScaleIDtoStrID(i));
}

tPredefinedTones& gPredefinedTones()
{
  // A function-local static: built on the first call, with C++ guaranteeing a single
  // initialization even when first calls overlap.
  static tPredefinedTones instance;
  return instance;
}

tChordDefinitionStatic IntervalSingDefinition(const tPredefinedTones& aTones, int aID, bool aExerciseSetupMode)
{
  tChordDefinitionStatic def;
  // An out-of-range id yields an empty definition that still carries the requested id.
  if (aID < 0 || aID >= cIntervalSingCount) {
    def.ChordID = aID;
    return def;
  }
  // Ids 25..48 reuse the upward interval aID - 24, so 30 takes interval 6 (60 and 66).
  const bool downwards = aID > 24;
  def = aTones.Intervals[static_cast<size_t>(downwards ? aID - 24 : aID)];
  def.ChordID = aID;
  // Exchanging the two tones makes the upper tone sound first: id 30 becomes 66 then 60.
  if (downwards)
    std::swap(def.Tones[0], def.Tones[1]);
  // The unison keeps its plain name; moving intervals are wrapped in the upward or downward phrase
  // from the string table, with the interval name as the argument.
  if (aExerciseSetupMode && aID != 0)
    def.Name = OSFormat(ToneTextLine(downwards ? 3192 : 3190), {def.Name});
  return def;
}

QString InversionName(const tChordDefinitionStatic& aDefinition, const std::function<QString(int aChordID)>& aChordName)
{
  QString result = QStringLiteral("GCN ERROR");
  // Definitions of two tones or fewer cannot carry the inversion packing and keep the fallback
  // text.
  if (aDefinition.UsedCount() > 2) {
    const int baseChordID = aDefinition.GetBaseChordID();
    // A negative id means no base chord is packed in, so the definition's own name is used when it
    // has one.
    if (baseChordID < 0) {
      if (!aDefinition.Name.isEmpty())
        result = aDefinition.Name;
    } else {
      // An empty callback gives an empty chord name, leaving only the parenthesized inversion
      // label.
      const QString chordName = aChordName ? aChordName(baseChordID) : QString();
      result = chordName + QStringLiteral(" (") + ToneTextInversionName(aDefinition.GetBaseChordInversion()) +
               QStringLiteral(")");
    }
  }
  return result;
}

// ---- tChordDefinitionDynamic ----

tChordDefinitionDynamic::tChordDefinitionDynamic(const tChordDefinitionDynamic& aChordDefinition)
    : tChordDefinitionBase()
{
  // Assign copies the tones, ChordID and Name; fIsTemporary keeps its default false.
  Assign(aChordDefinition);
}

tChordDefinitionDynamic::tChordDefinitionDynamic(const tChordDefinitionStatic& aStaticChordDefinition)
{
  SetAsStatic(aStaticChordDefinition);
}

void tChordDefinitionDynamic::Assign(const tChordDefinitionBase& aChordDefinition)
{
  // The base class copies the tones; ChordID and Name come across only when the source is itself a
  // dynamic definition.
  tChordDefinitionBase::Assign(aChordDefinition);
  if (const auto* dynamic = dynamic_cast<const tChordDefinitionDynamic*>(&aChordDefinition)) {
    fChordID = dynamic->fChordID;
    fName = dynamic->fName;
  }
}

tChordDefinitionStatic tChordDefinitionDynamic::AsStatic() const
{
  // The base conversion supplies the tones and their count; ChordID and Name are added here.
  tChordDefinitionStatic result = AsChordDefinitionStatic();
  result.ChordID = fChordID;
  result.Name = fName;
  return result;
}

void tChordDefinitionDynamic::SetAsStatic(const tChordDefinitionStatic& aValue)
{
  fChordID = aValue.ChordID;
  SetAsChordDefinitionStatic(aValue);
  fName = aValue.Name;
}

int tChordDefinitionDynamic::BaseChordID() const
{
  // The packing uses tones 0 and 2, so fewer than three tones is reported through kvAssert and
  // gives -1.
  if (TonesCount() < 3) {
    kvAssert(false, QStringLiteral("tChordDefinitionDynamic.GetBaseChordID: TonesCount=%1").arg(TonesCount()));
    return -1;
  }
  // 255 in both bytes is what SetBaseChordID(-1) writes, so it reads back as "no base chord".
  if (Tones[0].Alteration == 255 && Tones[2].Alteration == 255)
    return -1;
  // High byte from tone 2, low byte from tone 0: bytes 1 and 44 give 300.
  return Tones[2].Alteration * 256 + Tones[0].Alteration;
}

void tChordDefinitionDynamic::SetBaseChordID(int aValue)
{
  if (TonesCount() < 3) {
    kvAssert(false, QStringLiteral("tChordDefinitionDynamic.SetBaseChordID: TonesCount=%1").arg(TonesCount()));
    return;
  }
  // 65535 would store 255 in both bytes and read back as -1, so the highest id stored is 65534.
  if (aValue < -1 || aValue > 65534) {
    kvAssert(false, QStringLiteral("tChordDefinitionDynamic.SetBaseChordID: ChordID out of range: %1").arg(aValue));
    return;
  }
  // For -1, both masks give 255, the "no base chord" marker.
  Tones[0].Alteration = static_cast<uint8_t>(aValue & 0xFF);
  Tones[2].Alteration = static_cast<uint8_t>((aValue >> 8) & 0xFF);
}

int tChordDefinitionDynamic::BaseChordInversion() const
{
  // Returns 0 after the kvAssert report when tone 1 does not exist.
  if (TonesCount() < 2) {
    kvAssert(false, QStringLiteral("tChordDefinitionDynamic.GetBaseChordInversion: TonesCount=%1").arg(TonesCount()));
    return 0;
  }
  return Tones[1].Alteration;
}

void tChordDefinitionDynamic::SetBaseChordInversion(int aValue)
{
  if (TonesCount() < 2) {
    kvAssert(false, QStringLiteral("tChordDefinitionDynamic.SetBaseChordInversion: TonesCount=%1").arg(TonesCount()));
    return;
  }
  // The inversion must fit the single unsigned byte of tone 1's Alteration.
  if (aValue < 0 || aValue >= 256) {
    kvAssert(false,
             QStringLiteral("tChordDefinitionDynamic.SetBaseChordInversion: Inversion out of range: %1").arg(aValue));
    return;
  }
  Tones[1].Alteration = static_cast<uint8_t>(aValue);
}

bool tChordDefinitionDynamic::IsEqual(const tChordDefinitionDynamic& aChordDefinition, bool aCompareName) const
{
  // Names are compared first when asked, and only equal names lead on to the base class
  // comparison.
  if (aCompareName && fName != aChordDefinition.fName)
    return false;
  return tChordDefinitionBase::IsEqual(aChordDefinition);
}

QString tChordDefinitionDynamic::NamePlainText() const
{
  QString result = fName;
  // Turns "{b}" markers (in either case) into a plain "b", so "E{b}7" becomes "Eb7".
  result.replace(QStringLiteral("{b}"), QStringLiteral("b"), Qt::CaseInsensitive);
  return result;
}

bool tChordDefinitionDynamic::LoadFromStream(QIODevice& aStream, tLessonVersion aLessonVersion)
{
  (void)aLessonVersion;  // one record form for every version
  int32_t chordID = 0;
  uint8_t count = 0;
  // Everything is read into locals, and the object's fields are set only after the whole record
  // has been read, so a failed read leaves the definition unchanged.
  if (!StreamReadInteger(aStream, chordID) || !StreamReadByte(aStream, count))
    return false;
  // The count byte allows up to 255 tones, each read as four bytes.
  std::vector<tBasicNote> tones(count);
  for (tBasicNote& tone : tones) {
    int8_t toneValue = 0;
    int8_t accidental = 0;
    uint8_t alteration = 0;
    uint8_t quality = 0;
    if (!StreamReadShortInt(aStream, toneValue) || !StreamReadShortInt(aStream, accidental) ||
        !StreamReadByte(aStream, alteration) || !StreamReadByte(aStream, quality))
      return false;
    // A quality byte outside the enum rejects the whole record.
    if (!EnumInRange<tChordQuality>(quality))
      return false;
    tone.Tone = toneValue;
    tone.Accidental = accidental;
    tone.Alteration = alteration;
    tone.ChordQuality = EnumFromOrd<tChordQuality>(quality);
  }
  QString name;
  if (!StreamReadString(aStream, name))
    return false;
  fChordID = chordID;
  Tones = std::move(tones);
  fName = name;
  return true;
}

int tChordDefinitionDynamic::SaveToStream(QIODevice& aStream, tLessonVersion aLessonVersion) const
{
  (void)aLessonVersion;
  // The count is written as one byte, so tones past the 255th are not saved.
  const int count = std::min(TonesCount(), 255);
  // fIsTemporary is not part of the record; a loaded definition keeps whatever flag it had.
  int written = StreamWriteInteger(aStream, fChordID);
  written += StreamWriteByte(aStream, static_cast<uint8_t>(count));
  for (int i = 0; i < count; ++i) {
    const tBasicNote& tone = Tones[static_cast<size_t>(i)];
    written += StreamWriteShortInt(aStream, tone.Tone);
    written += StreamWriteShortInt(aStream, tone.Accidental);
    written += StreamWriteByte(aStream, tone.Alteration);
    written += StreamWriteByte(aStream, static_cast<uint8_t>(Ord(tone.ChordQuality)));
  }
  // The sum counts every byte written, including the name, in the same order LoadFromStream reads
  // them.
  written += StreamWriteString(aStream, fName);
  return written;
}

void tChordDefinitionDynamic::AutoCalcName()
{
  // Each tone of a progression is one chord step, so the whole tone list and its count are passed
  // to the naming routine.
  SetName(tTonesNaming::GetRomanProgressionName(Tones, TonesCount()));
}

int ChordQualityToChordID(tChordQuality aQuality)
{
  using enum tChordQuality;
  // Returns the index of the chord row in cChords; rows 3, 18 to 23 and 27 are reached by no
  // quality here.
  switch (aQuality) {
    case cqMaj: return 0;
    case cqMi: return 1;
    case cqMb5: return 2;
    case cqPlus: return 4;
    case cqSus2: return 5;
    case cqSus4: return 6;
    case cq7: return 7;
    case cqMi7: return 8;
    case cqMaj7: return 9;
    case cqMiMaj7: return 10;
    case cqDim7: return 11;
    case cq7b5: return 12;
    case cqMi7b5: return 13;
    case cq7s5: return 14;
    case cqSus47: return 15;
    case cq6: return 16;
    case cqMi6: return 17;
    case cq7b9: return 24;
    case cq7s9: return 26;
    case cq9: return 25;
    // Any quality not listed, including none, has no built-in chord and gives -1.
    default: return -1;
  }
}
