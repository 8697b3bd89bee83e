/*
 * Checks the built-in tone tables of tPredefinedTones (intervals, chords, inversions, progressions
 * and scales), their mapping to string-table lines, the interval-singing and inversion-naming
 * helpers, and how tChordDefinitionDynamic copies, compares, stores base-chord data and reads and
 * writes its stream record. A fresh tPredefinedTones carries placeholder names until
 * UpdateLanguageText reads them from the process-wide gProgStr table. Tests that need real names
 * set those lines through tStringLines, whose destructor puts the old text back so later tests see
 * the table unchanged. Stream tests write into a QBuffer and read the bytes back, and check that
 * damaged records are refused without touching the target.
 */
#include "theory/uToneLibrary_Definitions.h"

#include "foundation/uProgStr.h"
#include "theory/uKey.h"
#include "support/kvTempRoot.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using enum tChordQuality;
using enum tScaleMode;

namespace {

// Expected pitch number and accidental code of one written note, in the order a record stores its
// tones.
struct tTone
{
  int Tone;
  int Accidental;
};

// The tones and spellings of a record, compared with a row written out from the tables.
void ExpectTones(const tChordDefinitionStatic& aDef, const std::vector<tTone>& aTones, const char* aWhat)
{
  // ASSERT stops only this helper, not the calling test, and it keeps the loop from reading past
  // the record's stored tones when the counts differ.
  ASSERT_EQ(aDef.TonesCount, static_cast<int>(aTones.size())) << aWhat;
  for (size_t i = 0; i < aTones.size(); ++i) {
    EXPECT_EQ(aDef.Tones[i].Tone, aTones[i].Tone) << aWhat << " tone " << i;
    EXPECT_EQ(aDef.Tones[i].Accidental, aTones[i].Accidental) << aWhat << " tone " << i;
  }
}

}  // namespace

TEST(PredefinedTones, IntervalsSpellTheirUpperTone)
{
  const tPredefinedTones tones;
  // An interval's index is its size in semitones above 60. Index 22 gives 82, spelled with
  // accidental 1 (a flat), and index 36 gives 96, three octaves up.
  ExpectTones(tones.Intervals[0], {{60, 0}, {60, 0}}, "unison");
  ExpectTones(tones.Intervals[6], {{60, 0}, {66, 1}}, "tritone");
  ExpectTones(tones.Intervals[7], {{60, 0}, {67, 0}}, "fifth");
  ExpectTones(tones.Intervals[22], {{60, 0}, {82, 1}}, "b14");
  ExpectTones(tones.Intervals[36], {{60, 0}, {96, 0}}, "3 octaves");
  // Counts the intervals whose upper tone is spelled as a flat; a changed spelling anywhere in the
  // table changes this total of 15.
  int flats = 0;
  for (const tChordDefinitionStatic& interval : tones.Intervals)
    flats += interval.Tones[1].Accidental == 1 ? 1 : 0;
  EXPECT_EQ(flats, 15);
  EXPECT_EQ(tones.Intervals[3].Name, "b3");
  EXPECT_EQ(tones.Intervals[25].Name, "2 Octaves + b2");
  EXPECT_EQ(tones.Intervals[36].Name, "3 Octaves");
}

TEST(PredefinedTones, ChordRowsMatchTheTable)
{
  const tPredefinedTones tones;
  // Chord 4's top tone 68 carries accidental -1, a sharp, while chord 14 repeats that tone and
  // adds 70 written as a flat.
  ExpectTones(tones.Chords[0], {{60, 0}, {64, 0}, {67, 0}}, "chord 0");
  ExpectTones(tones.Chords[4], {{60, 0}, {64, 0}, {68, -1}}, "chord 4");
  ExpectTones(tones.Chords[11], {{60, 0}, {63, 1}, {66, 1}, {69, 2}}, "chord 11");
  ExpectTones(tones.Chords[14], {{60, 0}, {64, 0}, {68, -1}, {70, 1}}, "chord 14");
  ExpectTones(tones.Chords[20], {{60, 0}, {64, 0}, {67, 0}, {69, 0}, {71, 0}, {74, 0}}, "chord 20");
  ExpectTones(tones.Chords[24], {{60, 0}, {64, 0}, {67, 0}, {70, 1}, {73, 1}}, "chord 24");
  ExpectTones(tones.Chords[26], {{60, 0}, {64, 0}, {67, 0}, {70, 1}, {75, -1}}, "chord 26");
  EXPECT_EQ(tones.Chords[0].Name, "xMajor");
  EXPECT_EQ(tones.Chords[10].Name, "xmi,maj7");
  EXPECT_EQ(tones.Chords[15].Name, "x7(sus4)");
  // Before any language is applied the extended chords have no name.
  EXPECT_TRUE(tones.Chords[18].Name.isEmpty());
  // Every chord row is rooted at 60 and keeps ChordID 0.
  for (const tChordDefinitionStatic& chord : tones.Chords) {
    EXPECT_EQ(chord.ChordID, 0);
    EXPECT_EQ(chord.Tones[0].Tone, 60);
  }
}

TEST(PredefinedTones, ChordNameLines)
{
  // Chord index to string line is not in order: chord 3 uses 3060, while chord 4 goes back to
  // 3006.
  const int lines[cPredefinedChordCount] = {3000, 3002, 3004, 3060, 3006, 3007, 3008, 3010, 3018, 3014,
                                            3026, 3022, 3028, 3020, 3030, 3016, 3012, 3024, 3048, 3050,
                                            3052, 3054, 3056, 3058, 3040, 3042, 3044, 3046};
  for (int i = 0; i < cPredefinedChordCount; ++i)
    EXPECT_EQ(tPredefinedTones::ChordIDtoStrID(i), lines[i]) << i;
  // 28 is one past the last chord index, so both ends of the range must throw.
  EXPECT_THROW(tPredefinedTones::ChordIDtoStrID(28), std::exception);
  EXPECT_THROW(tPredefinedTones::ChordIDtoStrID(-1), std::exception);
  // The checked points fit two steps: 3100 + 2*id up to id 24 (24 gives 3148), then 3124 + id from
  // 25 (25 gives 3149, 36 gives 3160).
  EXPECT_EQ(tPredefinedTones::IntervalIDtoStrID(0), 3100);
  EXPECT_EQ(tPredefinedTones::IntervalIDtoStrID(24), 3148);
  EXPECT_EQ(tPredefinedTones::IntervalIDtoStrID(25), 3149);
  EXPECT_EQ(tPredefinedTones::IntervalIDtoStrID(36), 3160);
  // Scale lines mostly step by 2, but scales 11 to 13 map to 3324, 3326, 3322 and scale 15 sits at
  // 3329, between 3328 and 3330.
  const int scaleLines[] = {3300, 3302, 3304, 3306, 3308, 3310, 3312, 3314, 3316, 3318, 3320,
                            3324, 3326, 3322, 3328, 3329, 3330, 3332, 3334, 3336, 3338, 3340,
                            3342, 3344, 3346, 3348, 3350, 3352, 3354, 3356, 3358};
  for (int i = 0; i < cPredefinedScaleCount; ++i)
    EXPECT_EQ(tPredefinedTones::ScaleIDtoStrID(i), scaleLines[i]) << i;
}

TEST(PredefinedTones, InversionsCarryTheirBaseChord)
{
  const tPredefinedTones tones;
  // Expected base chord index, inversion number and tones of one inversion record.
  struct tRow
  {
    int Base, Inversion;
    std::vector<tTone> Tones;
  };
  const tRow rows[] = {
      {0, 1, {{64, 0}, {67, 0}, {72, 0}}},           {2, 2, {{66, 1}, {72, 0}, {75, 1}}},
      {9, 3, {{59, 0}, {60, 0}, {64, 0}, {67, 0}}},  {7, 3, {{58, 1}, {60, 0}, {64, 0}, {67, 0}}},
      {13, 3, {{70, 1}, {72, 0}, {75, 1}, {78, 1}}}, {4, 0, {{60, 0}, {64, 0}, {68, -1}}},
  };
  // Inversion indexes under test; ids[i] pairs with rows[i]. Inversion 1 is chord 0 (60 64 67)
  // with its root raised an octave (64 67 72), and inversion 25 is chord 4 with inversion number
  // 0, so its tones equal the chord's.
  const int ids[] = {1, 8, 12, 16, 24, 25};
  for (size_t i = 0; i < std::size(ids); ++i) {
    const tChordDefinitionStatic& def = tones.ChordInversions[static_cast<size_t>(ids[i])];
    ExpectTones(def, rows[i].Tones, "inversion");
    EXPECT_EQ(def.GetBaseChordID(), rows[i].Base) << ids[i];
    EXPECT_EQ(def.GetBaseChordInversion(), rows[i].Inversion) << ids[i];
    EXPECT_TRUE(def.Name.isEmpty());
  }
}

TEST(PredefinedTones, ProgressionsHoldRootsAndQualities)
{
  const tPredefinedTones tones;
  // A progression lists chord roots as tones, each with its own ChordQuality: here 62 as mi7b5,
  // then 61 spelled as a flat as 7b5, then maj7.
  const tChordDefinitionStatic& p14 = tones.ChordProgressions[14];
  ASSERT_EQ(p14.TonesCount, 3);
  EXPECT_EQ(p14.Tones[0].Tone, 62);
  EXPECT_EQ(p14.Tones[0].ChordQuality, cqMi7b5);
  EXPECT_EQ(p14.Tones[1].Tone, 61);
  EXPECT_EQ(p14.Tones[1].Accidental, 1);
  EXPECT_EQ(p14.Tones[1].ChordQuality, cq7b5);
  EXPECT_EQ(p14.Tones[2].ChordQuality, cqMaj7);

  const tChordDefinitionStatic& p34 = tones.ChordProgressions[34];
  ExpectTones(p34, {{60, 0}, {56, 1}, {53, 0}, {55, 0}, {60, 0}}, "progression 34");
  EXPECT_EQ(p34.Tones[2].ChordQuality, cqMi);
  EXPECT_EQ(p34.Tones[3].ChordQuality, cqMaj);
  EXPECT_EQ(tones.ChordProgressions[32].TonesCount, 5);
  EXPECT_EQ(tones.ChordProgressions[0].Tones[0].ChordQuality, cqMaj);
  EXPECT_EQ(tones.ChordProgressions[4].Tones[0].ChordQuality, cqDim7);
  // No progression has a name yet, and none has an Alteration on its first tone.
  for (const tChordDefinitionStatic& progression : tones.ChordProgressions) {
    EXPECT_TRUE(progression.Name.isEmpty());
    EXPECT_EQ(progression.Tones[0].Alteration, 0);
  }
}

TEST(PredefinedTones, ScalesAscendFromTheirFirstTone)
{
  const tPredefinedTones tones;
  // Counts include the repeated top note, so a seven-note scale has 8 entries; scale 10 has 13 and
  // scales 11 and 12 have 6.
  const int counts[cPredefinedScaleCount] = {8, 8, 8, 8, 8, 8, 8, 8, 8, 7, 13, 6, 6, 7, 9, 9,
                                             9, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,  8, 8, 9, 9};
  for (int i = 0; i < cPredefinedScaleCount; ++i) {
    const tChordDefinitionStatic& scale = tones.Scales[static_cast<size_t>(i)];
    EXPECT_EQ(scale.TonesCount, counts[i]) << i;
    // Tones must rise strictly, and the last one must lie exactly 12 semitones above the first.
    for (int t = 1; t < scale.TonesCount; ++t)
      EXPECT_GT(scale.Tones[static_cast<size_t>(t)].Tone, scale.Tones[static_cast<size_t>(t - 1)].Tone) << i;
    EXPECT_EQ(scale.Tones[static_cast<size_t>(scale.TonesCount - 1)].Tone, scale.Tones[0].Tone + 12) << i;
  }
  // Not every scale starts at 60: aeolian starts at 57, dominant bebop at 67 and locrian #2 at 59.
  ExpectTones(tones.Scales[5], {{57, 0}, {59, 0}, {60, 0}, {62, 0}, {64, 0}, {65, 0}, {67, 0}, {69, 0}}, "aeolian");
  ExpectTones(tones.Scales[8], {{57, 0}, {59, 0}, {60, 0}, {62, 0}, {64, 0}, {66, -1}, {68, -1}, {69, 0}},
              "melodic minor");
  ExpectTones(tones.Scales[13], {{60, 0}, {63, 1}, {65, 0}, {66, -1}, {67, 0}, {70, 1}, {72, 0}}, "blues");
  ExpectTones(tones.Scales[15], {{67, 0}, {69, 0}, {71, 0}, {72, 0}, {74, 0}, {76, 0}, {77, 0}, {78, -1}, {79, 0}},
              "dominant bebop");
  ExpectTones(tones.Scales[22], {{60, 0}, {61, 1}, {63, -1}, {64, 0}, {66, -1}, {68, 1}, {69, 2}, {72, 0}},
              "altered b7");
  ExpectTones(tones.Scales[27], {{59, 0}, {61, -1}, {62, 0}, {64, 0}, {65, 0}, {67, 0}, {69, 0}, {71, 0}},
              "locrian #2");
  ExpectTones(tones.Scales[30], {{60, 0}, {61, 1}, {63, 1}, {64, 0}, {66, 1}, {67, 0}, {69, 0}, {70, 1}, {72, 0}},
              "dim half-whole");
  EXPECT_EQ(tones.Scales[0].Name, "xIonian (major)");
  EXPECT_EQ(tones.Scales[20].Name, "xMixolydian b9,b13");
  EXPECT_EQ(tones.Scales[29].Name, QString::fromUtf8("xDim 1-\u00bd"));
}

// Every written note of every built-in record is a real spelling of its tone: its accidental
// (0 natural, 1 flat, 2 double flat, -1 sharp, -2 double sharp) leads back to a white key.
TEST(PredefinedTones, EveryBuiltInNoteIsASpellingOfItsTone)
{
  const tPredefinedTones tones;
  // Generic lambda so the same check runs over tables of any size; each record needs at least two
  // tones.
  auto walk = [](const auto& aTable, const char* aWhat) {
    for (size_t i = 0; i < aTable.size(); ++i) {
      EXPECT_GE(aTable[i].TonesCount, 2) << aWhat << " " << i;
      for (int t = 0; t < aTable[i].TonesCount; ++t) {
        const tBasicNote& note = aTable[i].Tones[static_cast<size_t>(t)];
        // Adding the accidental to the pitch must land on the natural note: 66 with a flat (1)
        // gives 67, and 68 with a sharp (-1) also gives 67.
        EXPECT_TRUE(note.Accidental >= -2 && note.Accidental <= 2 &&
                    kvSpelling::IsWhiteKey(note.Tone + note.Accidental))
            << aWhat << " " << i << ", tone " << t << ": " << int(note.Tone) << " with accidental "
            << int(note.Accidental);
      }
    }
  };
  walk(tones.Intervals, "interval");
  walk(tones.Chords, "chord");
  walk(tones.ChordInversions, "inversion");
  walk(tones.ChordProgressions, "progression");
  walk(tones.Scales, "scale");
}

TEST(PredefinedTones, ScaleModesPickTheirScale)
{
  const tPredefinedTones tones;
  // Mode ordinals 0 to 6 map straight to scale IDs 0 to 6; ordinal 7 falls back to scale 0.
  const int ids[] = {0, 1, 2, 3, 4, 5, 6, 0};
  for (int mode = 0; mode < 8; ++mode)
    EXPECT_EQ(tPredefinedTones::ScaleModeToScaleID(EnumFromOrd<tScaleMode>(mode)), ids[mode]);
  // ScaleModeToScaleTones returns a copy of the scale record, so roUnknown yields the Ionian row
  // with its name.
  const tChordDefinitionStatic ionian = tones.ScaleModeToScaleTones(roUnknown);
  EXPECT_EQ(ionian.TonesCount, 8);
  EXPECT_EQ(ionian.Tones[0].Tone, 60);
  EXPECT_EQ(ionian.Name, "xIonian (major)");
  // The locrian record starts a semitone below 60.
  EXPECT_EQ(tones.ScaleModeToScaleTones(roLocrian).Tones[0].Tone, 59);
}

TEST(PredefinedTones, IntervalSinging)
{
  const tPredefinedTones tones;
  // Sing IDs 0 to 24 are intervals upward; 25 to 48 are interval id - 24 downward; anything above
  // 48 yields an empty record. The last argument chooses the exercise-setup naming.
  const tChordDefinitionStatic unison = IntervalSingDefinition(tones, 0, true);
  ExpectTones(unison, {{60, 0}, {60, 0}}, "unison");
  EXPECT_EQ(unison.Name, "1");

  const tChordDefinitionStatic up = IntervalSingDefinition(tones, 7, false);
  EXPECT_EQ(up.ChordID, 7);
  ExpectTones(up, {{60, 0}, {67, 0}}, "fifth up");
  EXPECT_EQ(up.Name, "5");

  // 30 is the tritone downwards: the upper tone comes first.
  const tChordDefinitionStatic down = IntervalSingDefinition(tones, 30, false);
  EXPECT_EQ(down.ChordID, 30);
  // 30 - 24 = 6, the tritone, so 66 comes before 60.
  ExpectTones(down, {{66, 1}, {60, 0}}, "tritone down");
  ExpectTones(IntervalSingDefinition(tones, 48, false), {{84, 0}, {60, 0}}, "two octaves down");

  const tChordDefinitionStatic outside = IntervalSingDefinition(tones, 49, false);
  // 49 is past the downward range, so no tones are produced.
  EXPECT_EQ(outside.TonesCount, 0);
}

namespace {

// Sets lines of the process-wide string table for one test and restores them afterwards.
class tStringLines
{
public:
  // The current text is saved before it is overwritten, so the destructor can restore it.
  void Set(int aLine, const QString& aText)
  {
    fSaved.emplace_back(aLine, gProgStr.Lines(aLine));
    gProgStr.SetLines(aLine, aText);
  }
  ~tStringLines()
  {
    // Restoring in reverse order means that, if one line is set twice, its first saved text is
    // written last and wins.
    for (auto it = fSaved.rbegin(); it != fSaved.rend(); ++it)
      gProgStr.SetLines(it->first, it->second);
  }

private:
  std::vector<std::pair<int, QString>> fSaved;
};

}  // namespace

TEST(PredefinedTones, UpdateLanguageTextRenamesFromTheStringTable)
{
  tStringLines lines;
  lines.Set(3000, "Major");
  lines.Set(3048, "Major 7th add 6");
  lines.Set(3060, "Major {b}5");
  lines.Set(3102, "Minor 2nd");
  lines.Set(3149, "Two octaves + minor 2nd");
  lines.Set(3190, "%s up");
  lines.Set(3192, "%s down");
  lines.Set(3300, "Ionian (major)");
  lines.Set(3324, "Major pentatonic");
  lines.Set(3322, "Blues");
  lines.Set(3358, "Diminished (half-whole)");

  tPredefinedTones tones;
  // Names are read from the string table at this call, so the lines must be set before it; tones
  // built earlier would keep their old names.
  tones.UpdateLanguageText();
  EXPECT_EQ(tones.Chords[0].Name, "Major");
  EXPECT_EQ(tones.Chords[18].Name, "Major 7th add 6");
  EXPECT_EQ(tones.Chords[3].Name, "Major {b}5");  // the flat markup stays
  // NamePlainText turns the {b} markup into a plain b.
  EXPECT_EQ(tones.Chords[3].NamePlainText(), "Major b5");
  EXPECT_EQ(tones.Intervals[1].Name, "Minor 2nd");
  EXPECT_EQ(tones.Intervals[25].Name, "Two octaves + minor 2nd");
  EXPECT_EQ(tones.Scales[0].Name, "Ionian (major)");
  EXPECT_EQ(tones.Scales[11].Name, "Major pentatonic");
  EXPECT_EQ(tones.Scales[13].Name, "Blues");
  EXPECT_EQ(tones.Scales[30].Name, "Diminished (half-whole)");
  // Inversions and progressions keep their names here.
  EXPECT_TRUE(tones.ChordInversions[1].Name.isEmpty());
  EXPECT_TRUE(tones.ChordProgressions[0].Name.isEmpty());

  // Interval singing in exercise-setup mode words the direction.
  EXPECT_EQ(IntervalSingDefinition(tones, 1, true).Name, "Minor 2nd up");
  EXPECT_EQ(IntervalSingDefinition(tones, 25, true).Name, "Minor 2nd down");
  EXPECT_EQ(IntervalSingDefinition(tones, 25, false).Name, "Minor 2nd");
}

TEST(PredefinedTones, InversionNames)
{
  tStringLines lines;
  // 1512 holds the text for inversion number 2.
  lines.Set(1512, "2nd inversion");
  const tPredefinedTones tones;
  const auto chordName = [&tones](int aID) { return tones.Chords[static_cast<size_t>(aID)].Name; };

  // Alteration 255 on tones 0 and 2 is the "no base chord" value that SetBaseChordID(-1) also
  // writes.
  tChordDefinitionStatic noBase = tones.ChordInversions[0];
  noBase.Tones[0].Alteration = 255;
  noBase.Tones[2].Alteration = 255;
  EXPECT_EQ(InversionName(noBase, chordName), "GCN ERROR");
  // A name set on the record is used as it is, even when no base chord is stored.
  noBase.Name = "My voicing";
  EXPECT_EQ(InversionName(noBase, chordName), "My voicing");

  // Fewer than three tones cannot hold the base-chord bytes, so naming fails even when a base is
  // present.
  tChordDefinitionStatic twoTones = tones.ChordInversions[0];
  twoTones.TonesCount = 2;
  EXPECT_EQ(InversionName(twoTones, chordName), "GCN ERROR");

  // With a base chord: its name, then the inversion's text in parentheses.
  EXPECT_EQ(InversionName(tones.ChordInversions[5], chordName), "xMinor (2nd inversion)");
  tChordDefinitionStatic sixth = tones.ChordInversions[5];
  // Tone 1's Alteration holds the inversion number; 6 has no inversion text, so ERROR appears in
  // its place.
  sixth.Tones[1].Alteration = 6;
  EXPECT_EQ(InversionName(sixth, chordName), "xMinor (ERROR)");
}

TEST(ChordDefinitionDynamic, StaticFormAndCopies)
{
  tChordDefinitionDynamic def;
  // AsStatic keeps at most 13 tones: from 20 tones it keeps 50 to 62 and leaves the dynamic list
  // untouched.
  def.SetChordID(300);
  def.SetName("Cluster");
  def.SetIsTemporary(true);
  for (int i = 0; i < 20; ++i)
    def.Tones.push_back(tBasicNote{static_cast<int8_t>(50 + i), 0, 0, cqNone});

  const tChordDefinitionStatic record = def.AsStatic();
  EXPECT_EQ(record.ChordID, 300);
  EXPECT_EQ(record.Name, "Cluster");
  EXPECT_EQ(record.TonesCount, 13);
  EXPECT_EQ(record.Tones[12].Tone, 62);
  EXPECT_EQ(def.TonesCount(), 20);

  const tChordDefinitionDynamic fromRecord(record);
  EXPECT_EQ(fromRecord.ChordID(), 300);
  EXPECT_EQ(fromRecord.TonesCount(), 13);
  // The temporary flag is not carried over, neither from a static record nor by copying.
  EXPECT_FALSE(fromRecord.IsTemporary());

  const tChordDefinitionDynamic copy(def);
  EXPECT_EQ(copy.ChordID(), 300);
  EXPECT_EQ(copy.Name(), "Cluster");
  EXPECT_EQ(copy.TonesCount(), 20);
  EXPECT_FALSE(copy.IsTemporary());  // never copied
  EXPECT_TRUE(copy.IsEqual(def, true));

  // From a plain tone list only the tones are taken.
  tChordDefinitionBase plain;
  plain.Tones = {tBasicNote{60, 0, 0, cqNone}};
  tChordDefinitionDynamic target(def);
  // Assign from a plain tone list replaces the tones and keeps ChordID and Name.
  target.Assign(plain);
  EXPECT_EQ(target.TonesCount(), 1);
  EXPECT_EQ(target.ChordID(), 300);
  EXPECT_EQ(target.Name(), "Cluster");
}

TEST(ChordDefinitionDynamic, EqualityWithAndWithoutNames)
{
  // gPredefinedTones() gives one shared table, so both copies start from the same chord 0 row.
  tChordDefinitionDynamic a(gPredefinedTones().Chords[0]);
  tChordDefinitionDynamic b(gPredefinedTones().Chords[0]);
  b.SetName("Other");
  EXPECT_FALSE(a.IsEqual(b, true));
  // With false, IsEqual ignores the names but still compares every tone field, including
  // ChordQuality.
  EXPECT_TRUE(a.IsEqual(b, false));
  b.Tones[2].ChordQuality = cqMaj;
  EXPECT_FALSE(a.IsEqual(b, false));
  b.SetName("{B}b9");
  // {B} also comes out as a plain b.
  EXPECT_EQ(b.NamePlainText(), "bb9");
}

TEST(ChordDefinitionDynamic, BaseChordAccessors)
{
  tChordDefinitionDynamic def(gPredefinedTones().ChordInversions[1]);
  EXPECT_EQ(def.BaseChordID(), 0);
  EXPECT_EQ(def.BaseChordInversion(), 1);
  def.SetBaseChordID(300);
  // The base chord ID is split across two bytes: 300 = 1 * 256 + 44, with the low byte in tone 0
  // and the high byte in tone 2.
  EXPECT_EQ(def.Tones[0].Alteration, 44);
  EXPECT_EQ(def.Tones[2].Alteration, 1);
  EXPECT_EQ(def.BaseChordID(), 300);
  def.SetBaseChordID(-1);
  EXPECT_EQ(def.Tones[0].Alteration, 255);
  EXPECT_EQ(def.Tones[2].Alteration, 255);
  EXPECT_EQ(def.BaseChordID(), -1);
  def.SetBaseChordInversion(2);
  EXPECT_EQ(def.BaseChordInversion(), 2);

  // 65535 would collide with the 255/255 pair that stands for -1, and inversions must fit in one
  // byte.
  EXPECT_THROW(def.SetBaseChordID(65535), std::exception);
  EXPECT_THROW(def.SetBaseChordID(-2), std::exception);
  EXPECT_THROW(def.SetBaseChordInversion(256), std::exception);
  // With two tones the base chord ID can no longer be read or set, but the inversion in tone 1
  // still can; with one tone it cannot be read.
  def.SetTonesCount(2);
  EXPECT_THROW(def.BaseChordID(), std::exception);
  EXPECT_THROW(def.SetBaseChordID(0), std::exception);
  EXPECT_EQ(def.BaseChordInversion(), 2);
  def.SetTonesCount(1);
  EXPECT_THROW(def.BaseChordInversion(), std::exception);
}

TEST(ChordDefinitionDynamic, ItemRecordBytes)
{
  tChordDefinitionDynamic def;
  def.SetChordID(257);
  def.Tones = {tBasicNote{60, 0, 0, cqNone}, tBasicNote{63, 1, 7, cqMi7}};
  def.SetName(QString::fromUtf8("Mi\u00b3"));

  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  // The record is the ID as 4 bytes low first (257 is 01 01 00 00), a tone count byte, 4 bytes per
  // tone (pitch, accidental, alteration, quality), then a 2-byte name length and the UTF-8 name: 4
  // + 1 + 8 + 2 + 4 = 19.
  EXPECT_EQ(def.SaveToStream(buffer, tLessonVersion::lv71), 4 + 1 + 8 + 2 + 4);
  EXPECT_EQ(buffer.data(), Hex("01 01 00 00  02  3C 00 00 00  3F 01 07 08  04 00 4D 69 C2 B3"));

  QBuffer reader;
  reader.setData(buffer.data());
  reader.open(QIODevice::ReadOnly);
  tChordDefinitionDynamic back;
  // A record written with lv71 reads back under lv63 and compares equal, name included.
  ASSERT_TRUE(back.LoadFromStream(reader, tLessonVersion::lv63));
  EXPECT_TRUE(back.IsEqual(def, true));
  EXPECT_EQ(back.ChordID(), 257);
}

TEST(ChordDefinitionDynamic, DamagedItemRecordsAreRefused)
{
  // Chord ID 5, one tone 60 with quality byte 01 (read back as cqMaj), and a zero-length name.
  const QByteArray good = Hex("05 00 00 00  01  3C 00 00 01  00 00");
  const QByteArray cases[] = {
      good.left(good.size() - 1),                  // name cut short
      good.left(7),                                // tone cut short
      Hex("05 00 00 00  02  3C 00 00 01"),         // fewer tones than counted
      Hex("05 00 00 00  01  3C 00 00 15  00 00"),  // chord quality 21 is unknown
  };
  for (const QByteArray& bytes : cases) {
    QBuffer reader;
    reader.setData(bytes);
    reader.open(QIODevice::ReadOnly);
    // Each target starts from chord 1's three tones, so a refused load that still changed the
    // target would show up in the count check.
    tChordDefinitionDynamic def(gPredefinedTones().Chords[1]);
    EXPECT_FALSE(def.LoadFromStream(reader, tLessonVersion::lv70)) << bytes.toHex().toStdString();
    EXPECT_EQ(def.TonesCount(), 3);  // unchanged
  }
  QBuffer reader;
  reader.setData(good);
  reader.open(QIODevice::ReadOnly);
  tChordDefinitionDynamic def;
  ASSERT_TRUE(def.LoadFromStream(reader, tLessonVersion::lv70));
  EXPECT_EQ(def.ChordID(), 5);
  EXPECT_EQ(def.Tones[0].ChordQuality, cqMaj);
  EXPECT_TRUE(def.Name().isEmpty());
}

TEST(PredefinedTones, EveryBuiltInToneIsWrittenOnAWhiteKey)
{
  const tPredefinedTones tones;
  const auto check = [](const auto& aTable, const char* aWhat) {
    for (size_t d = 0; d < aTable.size(); ++d)
      for (int t = 0; t < aTable[d].TonesCount; ++t) {
        const tBasicNote& tone = aTable[d].Tones[size_t(t)];
        // The double modulo keeps negative sums within 0..11; pitch classes 1, 3, 6, 8 and 10 are
        // the black keys when 60 counts as class 0.
        const int written = ((tone.Tone + tone.Accidental) % 12 + 12) % 12;
        EXPECT_TRUE(written != 1 && written != 3 && written != 6 && written != 8 && written != 10)
            << aWhat << " " << d << " tone " << t;
      }
  };
  check(tones.Intervals, "interval");
  check(tones.Chords, "chord");
  check(tones.ChordInversions, "inversion");
  check(tones.ChordProgressions, "progression");
  check(tones.Scales, "scale");
}
