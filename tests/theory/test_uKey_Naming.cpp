/*
 * Tests tone, key, chord and progression naming through the process-wide tTonesNaming returned by
 * gTonesNaming() and through tKey's forwarding calls. Fixture tests switch the current naming
 * system with Use and rely on TearDown to restore it and clear the shared symbol and display
 * flags. Text comes from tProgStrLines objects supplying numbered lines, or from .lan files
 * written to a temporary folder and loaded with gProgStr.LoadLanguage. The load tests save and
 * restore gPredefinedTones and gToneLibrary, because a load renames them and later tests in the
 * same process would see the change.
 */
#include "theory/uKey.h"
#include "foundation/uProgStr.h"
#include "theory/uToneLibrary.h"
#include "theory/uToneLibrary_Definitions.h"

#include "support/kvProgStrLines.h"
#include "support/kvWarnCatcher.h"
#include "support/kvTempRoot.h"

#include <QDir>
#include <gtest/gtest.h>

using enum tToneNamingFileV6;
using enum tScaleMode;
using enum tChordQuality;

namespace {

// Switches the program-wide naming to a system for one test.
class tNamingTest : public ::testing::Test
{
protected:
  // Bound to the global object, so every change here is seen by every other test in the process;
  // fSaved is read when the fixture is built, before the test body runs.
  tTonesNaming& fNaming = gTonesNaming();
  tToneNamingFileV6 fSaved = gTonesNaming().CurrentToneNaming();
  // Both flags are forced to false rather than restored, so a test that starts with either flag
  // set would leave it cleared.
  void TearDown() override
  {
    fNaming.SetCurrentToneNaming(fSaved);
    fNaming.SetUseAccidentalSymbols(false);
    fNaming.SetForDisplay(false);
  }
  void Use(tToneNamingFileV6 aSystem) { fNaming.SetCurrentToneNaming(aSystem); }
};

// Codes follow "written = sounding + code": Acc(1) on tone 61 writes D (62) flat, Acc(-1) on 61
// writes C (60) sharp.
tAccidental Acc(int aCode)
{
  return tAccidental(tAccidentalUse::auAbsolute, aCode);
}

// A key with no signature in minor mode, with its scale root placed on 57.
std::unique_ptr<tKey> AMinor()
{
  auto key = std::make_unique<tKey>(0);
  key->SetScale(roMinor);
  key->SetScaleRootMidiTone(57);
  return key;
}

}  // namespace

TEST_F(tNamingTest, StandardNamesComeFromTheToneLetters)
{
  Use(tnStandard);
  tKey c(0);
  const tAccidental sharp = Acc(-1), flat = Acc(1);
  EXPECT_EQ(fNaming.GetToneName(61, &sharp, &c, false), "C#");
  EXPECT_EQ(fNaming.GetToneName(61, &flat, &c, false), "Db");
  EXPECT_EQ(fNaming.GetToneName(60, nullptr, &c, false), "C");
  // A negative tone has no name and gives an empty string rather than a warning.
  EXPECT_EQ(fNaming.GetToneName(-1, nullptr, &c, false), "");
  // With symbols on, the flat is written as the {b} markup; the flag is cleared at once so the
  // later comparisons expect plain text.
  fNaming.SetUseAccidentalSymbols(true);
  EXPECT_EQ(fNaming.GetToneName(61, &flat, &c, false), "D{b}");
  fNaming.SetUseAccidentalSymbols(false);

  // The letters are the language's; B flat has a line of its own.
  tProgStrLines lines{{3400, "Do"}, {3401, "Re"}, {3406, "H"}, {3416, "B"}};
  EXPECT_EQ(fNaming.GetToneName(61, &sharp, &c, false), "Do#");
  EXPECT_EQ(fNaming.GetToneName(61, &flat, &c, false), "Reb");
  EXPECT_EQ(fNaming.GetStdToneName(71, 0), "H");
  EXPECT_EQ(fNaming.GetStdToneName(70, 1), "Bb");
  // Tone 73 with code -2 is written on 71, so H with two sharps.
  EXPECT_EQ(fNaming.GetStdToneName(73, -2), "H##");
}

TEST_F(tNamingTest, KeyForwardsNamesAndResetsTheSymbolFlag)
{
  Use(tnStandard);
  tKey c(0);
  const tAccidental flat = Acc(1);
  EXPECT_EQ(c.GetToneName(70, &flat, true), "B{b}");
  // The key's call with symbols asked for must not leave the shared flag set for later callers.
  EXPECT_FALSE(fNaming.UseAccidentalSymbols());
  EXPECT_EQ(c.GetToneName(70, &flat, false), "Bb");
}

TEST_F(tNamingTest, FixedDo)
{
  Use(tnFixedDo);
  tKey c(0);
  const tAccidental sharp = Acc(-1), flat = Acc(1);
  EXPECT_EQ(fNaming.GetToneName(70, &flat, &c, false), "sib");
  EXPECT_EQ(fNaming.GetToneName(61, &sharp, &c, false), "do#");
  EXPECT_EQ(fNaming.GetToneName(67, nullptr, &c, false), "sol");
  // The absolute name ignores any key and takes the tone and code directly.
  EXPECT_EQ(fNaming.GetAbsoluteToneName(62, 0), "re");
  // Forced relative names an absolute system by degrees.
  EXPECT_EQ(fNaming.GetToneName(67, nullptr, &c, true), "5");
}

// Shown, a fixed-do name carries its accidental as markup, so that the display routine gives
// every flat and sharp its sign, also where syllable and flat spell a word ("lab", "reb", "dob",
// "fab") and where a language spells the syllable its own way. What is stored and compared (the
// plain name, a label's name with the flat symbol) stays as it was.
TEST_F(tNamingTest, FixedDoNamesShownCarryTheirSigns)
{
  Use(tnFixedDo);
  tKey c(0);
  const QString flat = QStringLiteral("\u266D");
  const QString sharp = QStringLiteral("\u266F");
  struct tNatural
  {
    int Tone;
    const char* Syllable;
  };
  const tNatural naturals[] = {{60, "do"}, {62, "re"}, {64, "mi"}, {65, "fa"}, {67, "sol"}, {69, "la"}, {71, "si"}};
  struct tSign
  {
    int Code;  // written = sounding + code
    const char* Plain;
  };
  const tSign signs[] = {{1, "b"}, {2, "bb"}, {-1, "#"}, {-2, "##"}};
  // Seven naturals times four signs give 28 spellings, each traced by its plain name.
  for (const tNatural& natural : naturals)
    for (const tSign& sign : signs) {
      const QString syllable = QString::fromLatin1(natural.Syllable);
      SCOPED_TRACE((syllable + QString::fromLatin1(sign.Plain)).toStdString());
      // Example: la (69) with code 1 gives sounding tone 68, written as la flat.
      const int tone = natural.Tone - sign.Code;
      const tAccidental accidental = Acc(sign.Code);
      // A positive code repeats the flat sign and a negative one the sharp sign, as many times as
      // the code's size.
      const QString shownSign = (sign.Code > 0 ? flat : sharp).repeated(std::abs(sign.Code));
      {
        // The display form applies only while this object exists; both the naming object and the
        // key's forwarding call are checked inside it.
        tToneNamesForDisplay shown;
        EXPECT_EQ(AccidentalSignsForDisplay(fNaming.GetToneName(tone, &accidental, &c, false)), syllable + shownSign);
        EXPECT_EQ(AccidentalSignsForDisplay(c.GetToneName(tone, &accidental, false)), syllable + shownSign);
      }
      // Outside the display scope the same call gives the plain stored name.
      EXPECT_EQ(fNaming.GetToneName(tone, &accidental, &c, false), syllable + QString::fromLatin1(sign.Plain));
      // With symbols asked for, only a single flat becomes {b}; double flats and sharps keep their
      // plain letters.
      EXPECT_EQ(c.GetToneName(tone, &accidental, true),
                syllable + QString::fromLatin1(sign.Code == 1 ? "{b}" : sign.Plain));
    }
  // After every display scope has closed, the shared display flag is off again.
  EXPECT_FALSE(fNaming.ForDisplay());

  // Letters of a language that the display routine does not know as a note name, and a standard
  // name that spells a word.
  Use(tnStandard);
  const tAccidental flatCode = Acc(1);
  const tAccidental doubleFlat = Acc(2);
  {
    tProgStrLines lines{{3401, "R\u00E9"}};
    tToneNamesForDisplay shown;
    // Tone 61 with a flat is written on 62, so the replaced D line "Ré" gets the flat sign.
    EXPECT_EQ(AccidentalSignsForDisplay(fNaming.GetToneName(61, &flatCode, &c, false)), "R\u00E9" + flat);
  }
  {
    tToneNamesForDisplay shown;
    // Tone 62 with a double flat is written on 64, shown as E with two flat signs.
    EXPECT_EQ(AccidentalSignsForDisplay(fNaming.GetToneName(62, &doubleFlat, &c, false)), "E" + flat + flat);
    {
      // An inner display scope ending does not turn off the flag set by the outer one.
      tToneNamesForDisplay inner;
    }
    EXPECT_TRUE(fNaming.ForDisplay());
  }
  EXPECT_FALSE(fNaming.ForDisplay());
  // Back outside every scope, the double flat is plain "bb" again.
  EXPECT_EQ(fNaming.GetToneName(62, &doubleFlat, &c, false), "Ebb");
}

TEST_F(tNamingTest, MovableDoInMinor)
{
  auto aMinor = AMinor();
  const tAccidental sharp = Acc(-1);
  Use(tnRelativeDo_LaMinor);
  // In the la-minor system the relative root is the relative major's tonic, 60, so A is la and the
  // raised seventh is si.
  EXPECT_EQ(aMinor->GetRootForRelativeNote(), 60);
  EXPECT_EQ(fNaming.GetToneName(57, nullptr, aMinor.get(), false), "la");
  EXPECT_EQ(fNaming.GetToneName(60, nullptr, aMinor.get(), false), "do");
  EXPECT_EQ(fNaming.GetToneName(68, &sharp, aMinor.get(), false), "si");
  EXPECT_TRUE(aMinor->SolfegeMinorScale());
  Use(tnRelativeDo_DoMinor);
  // In the do-minor system the scale root itself is do, so C, a minor third above, becomes me.
  EXPECT_EQ(aMinor->GetRootForRelativeNote(), 57);
  EXPECT_EQ(fNaming.GetToneName(57, nullptr, aMinor.get(), false), "do");
  EXPECT_EQ(fNaming.GetToneName(60, nullptr, aMinor.get(), false), "me");
  EXPECT_FALSE(aMinor->SolfegeMinorScale());
  // The absolute name is not affected by the key.
  EXPECT_EQ(fNaming.GetAbsoluteToneName(57, 0), "A");
}

TEST_F(tNamingTest, DegreeNumbers)
{
  Use(tnDegreeArabic);
  tKey key(0);
  key.SetTwoOctaveNumbering(true);
  key.SetPreferedAccidentalMethod(tPreferedAccidentalMethod::pamChords);
  const tAccidental flat = Acc(1), sharp = Acc(-1);
  // With two-octave numbering, 14 and 13 keep the compound names 9 and 11 while 16 is named 3.
  EXPECT_EQ(fNaming.GetRelativeToneName(14, nullptr, &key, tnNone), "9");
  EXPECT_EQ(fNaming.GetRelativeToneName(13, &flat, &key, tnNone), "b9");
  EXPECT_EQ(fNaming.GetRelativeToneName(18, &sharp, &key, tnNone), "#11");
  EXPECT_EQ(fNaming.GetRelativeToneName(16, nullptr, &key, tnNone), "3");
  // Tone 74 is 14 above the C root, named 9 like the relative value.
  EXPECT_EQ(fNaming.GetToneName(74, nullptr, &key, false), "9");
  EXPECT_EQ(fNaming.GetToneName(63, &flat, &key, false), "b3");
  EXPECT_EQ(fNaming.GetToneName(66, &sharp, &key, false), "#4");
  fNaming.SetUseAccidentalSymbols(true);
  EXPECT_EQ(fNaming.GetToneName(63, &flat, &key, false), "{b}3");

  // Over one octave a tone above it folds.
  tKey plain(0);
  // Without two-octave numbering, 74 folds to 2; the marked form adds one apostrophe for the
  // octave above.
  EXPECT_EQ(fNaming.GetToneName(74, nullptr, &plain, false), "2");
  EXPECT_EQ(fNaming.GetToneNameWoctaveMarkings(74, nullptr, &plain, false), "2'");
  // Tone 47 is 13 below 60, which takes two commas.
  EXPECT_EQ(fNaming.GetToneNameWoctaveMarkings(47, nullptr, &plain, false), "7,,");

  Use(tnDegreeRoman);
  EXPECT_EQ(fNaming.GetToneName(67, nullptr, &plain, false), "V");
  // Tone 63 given with no accidental is named as a lowered third.
  EXPECT_EQ(fNaming.GetToneName(63, nullptr, &plain, false), "bIII");
}

TEST_F(tNamingTest, RelativeNamesKeepTheSystemAskedFor)
{
  tKey c(0);
  const tAccidental flat = Acc(1);
  Use(tnStandard);
  // Under the standard system, a degree system passed in decides the name; tnNone keeps the
  // standard letter name.
  EXPECT_EQ(fNaming.GetRelativeToneName(10, &flat, &c, tnDegreeArabic), "b7");
  EXPECT_EQ(fNaming.GetRelativeToneName(10, &flat, &c, tnDegreeRoman), "bVII");
  EXPECT_EQ(fNaming.GetRelativeToneName(10, &flat, &c, tnNone), "Bb");
  // Relative 19 folds to 7 semitones, the fifth degree.
  EXPECT_EQ(c.GetRelativeToneName(19, nullptr, tnDegreeArabic), "5");
  Use(tnRelativeDo_DoMinor);
  // With a movable-do system current, asking for Arabic degrees still gives the syllable, while
  // asking for Roman gives the numeral.
  EXPECT_EQ(fNaming.GetRelativeToneName(3, &flat, &c, tnDegreeArabic), "me");
  EXPECT_EQ(fNaming.GetRelativeToneName(3, &flat, &c, tnDegreeRoman), "bIII");
  Use(tnDegreeArabic);
  // With Arabic degrees current, asking for Roman still gives the Arabic form.
  EXPECT_EQ(fNaming.GetRelativeToneName(3, &flat, &c, tnDegreeRoman), "b3");
}

TEST_F(tNamingTest, UnknownSystemIsAQuestionMark)
{
  tWarnCatcher warnings;
  Use(tnNone);
  tKey c(0);
  // An unsupported system gives "?" and a warning naming the system.
  EXPECT_EQ(fNaming.GetToneName(60, nullptr, &c, false), "?");
  EXPECT_TRUE(warnings.Contains("tTonesNaming.GetSpecificToneName: Unsupported ToneNaming:tnNone"));
}

TEST(TonesNaming, OctaveMarksAndOctaveNumbers)
{
  struct tCase
  {
    int Relative;
    const char* Marks;
  };
  // Offsets -1 through -12 take one comma and -13 two; 0 through 11 take none and each further
  // octave up one apostrophe.
  const tCase cases[] = {{-1, ","}, {-12, ","}, {-13, ",,"}, {0, ""}, {11, ""}, {12, "'"}, {24, "''"}};
  for (const tCase& c : cases) {
    QString name = "x";
    tTonesNaming::AddRelativeOctaveMarkings(c.Relative, name);
    EXPECT_EQ(name, QString("x") + c.Marks) << c.Relative;
  }
  QString far;
  // An offset of 1000 would be 83 octaves, but only 13 apostrophes are written.
  tTonesNaming::AddRelativeOctaveMarkings(1000, far);
  EXPECT_EQ(far, QString(13, '\''));

  const tTonesNaming& naming = gTonesNaming();
  // Middle C, 60, is octave 4; 21 is A0, and 0 gives an empty name.
  EXPECT_EQ(naming.GetStdToneNameWoctave(60, false), "C4");
  EXPECT_EQ(naming.GetStdToneNameWoctave(61, true), "C#4");
  EXPECT_EQ(naming.GetStdToneNameWoctave(61, false), "Db4");
  EXPECT_EQ(naming.GetStdToneNameWoctave(21, false), "A0");
  EXPECT_EQ(naming.GetStdToneNameWoctave(0, false), "");
  // 50 is 10 below 60; folded into one octave it is 2, while the last flag keeps the signed -10.
  EXPECT_EQ(tTonesNaming::GetRelativeNote(50, 60, false, false), 2);
  EXPECT_EQ(tTonesNaming::GetRelativeNote(50, 60, false, true), -10);
  // With two-octave numbering results run 0 to 23, so 84, 24 above, wraps to 0.
  EXPECT_EQ(tTonesNaming::GetRelativeNote(83, 60, true, false), 23);
  EXPECT_EQ(tTonesNaming::GetRelativeNote(84, 60, true, false), 0);
}

TEST(TonesNaming, TransposingInstruments)
{
  tProgStrLines lines{{5662, "Clarinet"}, {5660, "Concert"}};
  const tTonesNaming& naming = gTonesNaming();
  EXPECT_EQ(naming.GetTransposingInstrumentText(-2), "-2 (Bb) Clarinet");
  EXPECT_EQ(naming.GetTransposingInstrumentText(0), "0 (C) Concert");
  tWarnCatcher warnings;
  // Offset 13 is out of range: empty text and a warning.
  EXPECT_EQ(naming.GetTransposingInstrumentText(13), "");
  EXPECT_TRUE(warnings.Contains("tTonesNaming.GetTransposingInstrumentText: out of range"));
}

TEST(TonesNaming, ChordQualityNames)
{
  // Short names fall back to the long name in lower case, except for the major chord.
  tProgStrLines lines{{3000, "Major"}, {3002, "Minor"}, {3602, "m"}, {3010, "X7"}, {3640, "7{b}9"}};
  // The major chord has no short name, and the none quality gives empty text as well.
  EXPECT_EQ(tTonesNaming::GetChordQualityNameShort(cqMaj, false), "");
  EXPECT_EQ(tTonesNaming::GetChordQualityNameShort(cqMi, false), "m");
  EXPECT_EQ(tTonesNaming::GetChordQualityNameShort(cq7, false), "x7");
  EXPECT_EQ(tTonesNaming::GetChordQualityNameShort(cq7b9, false), "7b9");
  EXPECT_EQ(tTonesNaming::GetChordQualityNameShort(cq7b9, true), "7{b}9");
  EXPECT_EQ(tTonesNaming::GetChordQualityNameShort(cqNone, true), "");

  // Tones are absolute; 58 with flat code 1 lies below the C root and is named as the lowered
  // seventh.
  const std::vector<tBasicNote> progression{{60, 0, 0, cqMaj}, {65, 0, 0, cqMi}, {67, 0, 0, cq7}, {58, 1, 0, cq7b9}};
  // The count limits how many chords are named: 3 stops before the fourth, 0 gives empty text.
  EXPECT_EQ(tTonesNaming::GetRomanProgressionName(progression, 3), "I - IVm - Vx7");
  EXPECT_EQ(tTonesNaming::GetRomanProgressionName(progression, 4), "I - IVm - Vx7 - bVII7{b}9");
  EXPECT_EQ(tTonesNaming::GetRomanProgressionName(progression, 0), "");
  // With no quality only the numeral is written.
  EXPECT_EQ(tTonesNaming::GetRomanChordName({55, 0, 0, cqNone}), "V");
}

TEST(TonesNaming, ChordNames)
{
  tProgStrLines lines{{3602, "m"}};
  const tTonesNaming& naming = gTonesNaming();
  tKey c(0);
  tNote note(62, 0, 1, tNoteEvaluation::neNotEvaluated);
  note.SetChordQuality(cqMi);
  // Root and quality join without a space when both are known.
  EXPECT_EQ(naming.GetChordName(&note, &c, false), "Dm");
  note.SetTone(-1);
  // An unknown root or quality each becomes "?", and the two are then separated by a space.
  EXPECT_EQ(naming.GetChordName(&note, &c, false), "? m");
  note.SetChordQuality(cqNone);
  EXPECT_EQ(naming.GetChordName(&note, &c, false), "? ?");
  tNote plain(70, 1, 1, tNoteEvaluation::neNotEvaluated);
  EXPECT_EQ(naming.GetChordName(&plain, &c, false), "Bb ?");
}

// A progression's chord is spelled as the chord symbol of the same chord in roman degrees (what
// the staff writes under an entered chord): the quality follows the numeral directly.
TEST(TonesNaming, AProgressionsChordIsSpelledAsItsChordSymbol)
{
  tProgStrLines lines{{3602, "m"}, {3010, "7"}};
  tTonesNaming& naming = gTonesNaming();
  // This plain test saves the system itself and restores it before the last check.
  const tToneNamingFileV6 saved = naming.CurrentToneNaming();
  naming.SetCurrentToneNaming(tToneNamingFileV6::tnDegreeRoman);
  tKey c(0);
  for (const tBasicNote& chord : {tBasicNote{60, 0, 0, cqMi}, tBasicNote{67, 0, 0, cq7}, tBasicNote{71, 0, 0, cqDim7},
                                  tBasicNote{65, 0, 0, cqMaj}}) {
    SCOPED_TRACE(chord.Tone);
    tNote symbol(chord.Tone, 0, 1, tNoteEvaluation::neNotEvaluated);
    symbol.SetChordQuality(chord.ChordQuality);
    // The static roman name and the chord symbol named through the current roman system must match
    // for each chord.
    EXPECT_EQ(tTonesNaming::GetRomanChordName(chord), naming.GetChordName(&symbol, &c, true));
  }
  naming.SetCurrentToneNaming(saved);
  // The static roman name does not depend on the current system: it is the same after the system
  // is restored.
  EXPECT_EQ(tTonesNaming::GetRomanChordName({60, 0, 0, cqMi}), "Im");
}

// A progression's name is made again from its steps whenever the library is read. Shown, a step
// on a lowered degree keeps its flat whatever quality follows the numeral, and the quality its own
// signs.
TEST(TonesNaming, AProgressionsLoweredStepsShowTheirFlatWhateverTheQuality)
{
  tProgStrLines lines{{3602, "m"},        {3604, "dim"},     {3606, "+"},    {3607, "sus2"},    {3608, "sus4"},
                      {3610, "7"},        {3612, "6"},       {3614, "maj7"}, {3616, "7sus4"},   {3618, "m7"},
                      {3620, "m7({b}5)"}, {3622, "dim7"},    {3624, "m6"},   {3626, "m(maj7)"}, {3628, "7({b}5)"},
                      {3630, "7(#5)"},    {3640, "7({b}9)"}, {3642, "9"},    {3644, "7(#9)"}};
  const QString flat = QStringLiteral("\u266D");
  const QString sharp = QStringLiteral("\u266F");

  tChordDefinitionDynamic progression;
  // Relative tones with flat code 1 mark the lowered degrees; the last step is an unaltered V.
  progression.Tones = {{10, 1, 0, cqMb5}, {3, 1, 0, cqSus4}, {1, 1, 0, cqDim7}, {8, 1, 0, cqSus2}, {7, 0, 0, cq7}};
  // Builds the progression's name from its steps with the numbered lines given above.
  progression.AutoCalcName();
  EXPECT_EQ(AccidentalSignsForDisplay(progression.Name()).toStdString(),
            (flat + "VIIdim - " + flat + "IIIsus4 - " + flat + "IIdim7 - " + flat + "VIsus2 - V7").toStdString());

  // Each quality's expected suffix as displayed; the major chord adds nothing.
  const std::pair<tChordQuality, QString> qualities[] = {{cqMaj, ""},
                                                         {cqMi, "m"},
                                                         {cqMb5, "dim"},
                                                         {cqPlus, "+"},
                                                         {cqSus2, "sus2"},
                                                         {cqSus4, "sus4"},
                                                         {cq7, "7"},
                                                         {cqMi7, "m7"},
                                                         {cqMaj7, "maj7"},
                                                         {cqMiMaj7, "m(maj7)"},
                                                         {cqDim7, "dim7"},
                                                         {cq7b5, "7(" + flat + "5)"},
                                                         {cqMi7b5, "m7(" + flat + "5)"},
                                                         {cq7s5, "7(" + sharp + "5)"},
                                                         {cqSus47, "7sus4"},
                                                         {cq6, "6"},
                                                         {cqMi6, "m6"},
                                                         {cq7b9, "7(" + flat + "9)"},
                                                         {cq7s9, "7(" + sharp + "9)"},
                                                         {cq9, "9"}};
  // Every quality is put on the lowered seventh, and the flat before VII must survive the
  // quality's own signs.
  for (const auto& [quality, shown] : qualities)
    EXPECT_EQ(AccidentalSignsForDisplay(tTonesNaming::GetRomanChordName({10, 1, 0, quality})).toStdString(),
              (flat + "VII" + shown).toStdString());
}

TEST(TonesNaming, KeyNames)
{
  tProgStrLines lines{{3001, "%s major"}, {3003, "%s minor"}, {3302, "Dorian"}, {2215, "major"}};
  const tTonesNaming& naming = gTonesNaming();
  // Signature -1 in minor is D minor, written in lower case when the short form is asked for.
  EXPECT_EQ(naming.GetKeyName(-1, roMinor, true), "d");
  EXPECT_EQ(naming.GetKeyName(-6, roMajor, false), "Gb");
  EXPECT_EQ(naming.GetKeyName(6, roMajor, false), "F#");
  EXPECT_EQ(naming.GetKeyName(3, roMinor, false), "F#");
  // Signature -3 in minor gives C, the root of the minor scale, not E flat.
  EXPECT_EQ(naming.GetKeyName(-3, roMinor, false), "C");
  EXPECT_EQ(naming.GetKeyNameLong(0, roMajor), "C major");
  EXPECT_EQ(naming.GetKeyNameLong(-4, roMinor), "F minor");
  // Signature 0 in dorian mode names D, the second step of the major scale.
  EXPECT_EQ(naming.GetKeyNameLong(0, roDorian), "D Dorian");
  // The major and relative minor of signature 1, joined by a slash.
  EXPECT_EQ(naming.GetKeyNameMajorMinor(1), "G/e");
  EXPECT_EQ(tTonesNaming::GetModalityStr(roMajor), "major");
  EXPECT_EQ(tTonesNaming::GetModalityStr(roUnknown), "");
}

// The syllables follow the loaded language (also lines it leaves empty), and US English shows
// movable-do syllables in lower case.
TEST(TonesNaming, LanguageLoadsReplaceSyllables)
{
  tTempRoot root;
  const QString folder = root.Path() + "/";
  ASSERT_TRUE(WriteFileBytes(folder + "English_US.lan", "3500=Do\n3501=Re\n3531=Ray\n3520=\n"));
  // Copied before the load because the load renames the predefined tones; put back at the end.
  const tPredefinedTones savedTones = gPredefinedTones();  // a load names them too
  tTonesNaming naming;
  ASSERT_TRUE(gProgStr.LoadLanguage(folder, "English_US", false));
  EXPECT_EQ(naming.SolfegeNameSharpStr()[0], "Do");
  EXPECT_EQ(naming.SolfegeNameSharpStr()[1], "");
  EXPECT_EQ(naming.SolfegeNameFlatStr()[2], "Re");
  EXPECT_EQ(naming.SolfegeNameFixedStr()[2], "Ray");
  EXPECT_EQ(naming.SolfegeNameFixedStr()[1], "??");

  naming.SetCurrentToneNaming(tnRelativeDo_DoMinor);
  tKey c(0);
  EXPECT_EQ(naming.GetToneName(60, nullptr, &c, false), "do");
  naming.SetCurrentToneNaming(tnFixedDo);
  // The fixed-do syllable keeps the file's own casing, unlike the movable-do name above.
  EXPECT_EQ(naming.GetToneName(62, nullptr, &c, false), "Ray");

  // Leave the table with the built-in syllables for whoever runs next in this process.
  ASSERT_TRUE(WriteFileBytes(folder + "Restore.lan", "3500=do\n3501=re\n3502=mi\n3503=fa\n3504=so\n3505=la\n"
                                                     "3506=ti\n3511=ra\n3512=me\n3514=se\n3515=le\n3516=te\n"
                                                     "3520=di\n3521=ri\n3523=fi\n3524=si\n3525=li\n3530=do\n"
                                                     "3531=re\n3532=mi\n3533=fa\n3534=sol\n3535=la\n3536=si\n"));
  // Reloading built-in syllables restores the global tables for later tests.
  ASSERT_TRUE(gProgStr.LoadLanguage(folder, "Restore", false));
  gPredefinedTones() = savedTones;
}

// Every language load names the built-in intervals, chords and scales and the names computed from
// them (the library's inversions and progressions), whoever loads the language: the built-in
// names ("xMajor", none for the larger chords) never show once a language is loaded.
TEST(TonesNaming, LanguageLoadsNameTheBuiltInTones)
{
  tTempRoot root;
  const QString folder = root.Path() + "/";
  ASSERT_TRUE(WriteFileBytes(folder + "English_US.lan", "3000=Major\n3048=Major 7th add 6\n3102=Minor 2nd\n"
                                                        "3300=Ionian (major)\n1510=root position\n"));
  const tPredefinedTones savedTones = gPredefinedTones();
  // The global library is moved out and replaced by a fresh one so start-up names can be checked;
  // it is moved back at the end.
  std::unique_ptr<tToneLibrary> savedLibrary = std::move(gToneLibrary);
  gToneLibrary = std::make_unique<tToneLibrary>();
  gToneLibrary->ChordInversions()->UpdateNames();  // named before any language, as at start-up
  // Preconditions: before any load, chord 0 has its built-in name and chord 18 none.
  ASSERT_EQ(gPredefinedTones().Chords[0].Name, "xMajor");
  ASSERT_TRUE(gToneLibrary->ChordInversions()->GetDefinedByIDStatic(0).Name.startsWith("xMajor"));
  ASSERT_TRUE(gPredefinedTones().Chords[18].Name.isEmpty());

  {
    // The load runs while a separate naming object exists; the checks after its scope show the
    // globals were renamed regardless.
    tTonesNaming naming;
    ASSERT_TRUE(gProgStr.LoadLanguage(folder, "English_US", false));
  }
  EXPECT_EQ(gPredefinedTones().Chords[0].Name, "Major");
  EXPECT_EQ(gPredefinedTones().Chords[18].Name, "Major 7th add 6");
  EXPECT_EQ(gPredefinedTones().Intervals[1].Name, "Minor 2nd");
  EXPECT_EQ(gPredefinedTones().Scales[0].Name, "Ionian (major)");
  EXPECT_EQ(gToneLibrary->Chords()->GetDefinedByIDStatic(0).Name, "Major");
  EXPECT_EQ(gToneLibrary->ChordInversions()->GetDefinedByIDStatic(0).Name, "Major (root position)");

  gToneLibrary = std::move(savedLibrary);
  gPredefinedTones() = savedTones;
}
