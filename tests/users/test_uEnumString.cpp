/*
 * Checks the display texts tEnumString builds for enum values and for exercise settings and their
 * values, read from program text lines that the fixture sets up. Most used lines are set to
 * "L<number>", so each expected string shows which lines a value reads and how they are joined,
 * with clef or octave suffixes, parentheses, brackets, instrument prefixes and trailing colons.
 * Values with no text come back either as "ERROR" or as an empty string, depending on the
 * function. Some out-of-range setting values assert, while others only warn.
 */
#include "users/uEnumString.h"

#include "foundation/uOSDialogs.h"
#include "support/kvProgStrLines.h"
#include "support/kvWarnCatcher.h"
#include "theory/uToneLibrary_Definitions.h"

#include <gtest/gtest.h>

namespace {

using enum tExSetupSettingID;

// Every line the texts below use, set to "L<number>" (with "&" and ":" where the removal matters).
class tEnumStringTest : public ::testing::Test
{
protected:
  // The lines are set in the constructor, so every test starts from the same set; the tests then
  // rely on "Questions" and "Together" coming back without the ":" and "&" of their lines.
  tEnumStringTest()
  {
    for (int line :
         {362,  363,  364,  1775, 1776, 1777, 1778, 1779, 366,  367,  368,  5173, 5174, 5175, 5176, 5177, 5178,
          762,  763,  764,  1770, 1771, 1772, 1958, 1907, 902,  1908, 1731, 1733, 1946, 1747, 1751, 4716, 4717,
          5802, 5804, 5806, 5808, 5812, 515,  516,  517,  540,  541,  542,  543,  520,  521,  522,  164,  165,
          166,  348,  349,  350,  351,  354,  355,  356,  357,  1936, 1937, 1938, 1939, 1940, 1941, 1736, 1737,
          1738, 1744, 1739, 3292, 3293, 3294, 3295, 3296, 3297, 3298, 3299, 1743, 1734, 340,  1730, 1757, 1957,
          1926, 1929, 1930, 1931, 1932, 1714, 952,  954,  956,  1949, 1950, 1921, 1922, 1923})
      fLines.Set(line, QStringLiteral("L%1").arg(line));
    fLines.Set(1732, "&Random");
    fLines.Set(6222, "Questions:");
    fLines.Set(341, "&Together");
    fLines.Set(1729, "");
    fLines.Set(1, ":");
    fLines.Set(3784, "&Piano");
  }
  tProgStrLines fLines;
};

// Unsupported values differ by function: some answer "ERROR" and others an empty string. The
// second RootAndKey argument picks between the fixed word "Random" and a program line.
TEST_F(tEnumStringTest, PlainEnumerations)
{
  EXPECT_EQ(tEnumString::ClefSetting(tCleffSettingV6::csG_8vb), "L5175 8vb");
  EXPECT_EQ(tEnumString::ClefSetting(tCleffSettingV6::csPercussion), "");
  EXPECT_EQ(tEnumString::ClefSetting(tCleffSettingV6::csAutoGF), "L5174");
  EXPECT_EQ(tEnumString::ClefSetting(tCleffSettingV6::csNotSet), "");
  EXPECT_EQ(tEnumString::ChordRootOption(tChordRootOptions::crDiatonicTriad), "ERROR");
  EXPECT_EQ(tEnumString::ChordRootOption(tChordRootOptions::crRootOfKey), "L1779");
  EXPECT_EQ(tEnumString::RootAndKey(tRootNKeyFileV7::rnkRandom, false), "Random");
  EXPECT_EQ(tEnumString::RootAndKey(tRootNKeyFileV7::rnkRandom, true), "L1731");
  EXPECT_EQ(tEnumString::TonicType(tTonicType::tncNone), "ERROR");
  EXPECT_EQ(tEnumString::TempoEnum(tTempoEnum::teTooFast), "L5812");
  EXPECT_EQ(tEnumString::ToneDefinitionType(tToneDefinitionType::tdtNone), "ERROR");
  EXPECT_EQ(tEnumString::ToneDefinitionBaseType(tToneDefinitionType::tdtIntervalSing), "L515");
  EXPECT_EQ(tEnumString::NewCustomToneDefinition(tToneDefinitionType::tdtChordProgression), "L521");
  EXPECT_EQ(tEnumString::NewCustomToneDefinition(tToneDefinitionType::tdtIntervalSing), "");
  EXPECT_EQ(tEnumString::NoteSpacing(tStaffTimeNotationMode::tnPropFixed1), "L164");
  EXPECT_EQ(tEnumString::PlayingOption(false, tPlayCombinationFileV6::poHarmForw), "L357");
  EXPECT_EQ(tEnumString::StringFretboard(tStringFretboard(2)), "ERROR");
  EXPECT_EQ(tEnumString::MelodySource(tMelodySource(4)), "");
}

// A range's name is combined with its clef in parentheses, the custom range gets a trailing ":",
// and the piano range is prefixed with "Piano" taken from "&Piano". The two-octave text is
// bracketed, without a clef part.
TEST_F(tEnumStringTest, ToneRanges)
{
  EXPECT_EQ(tEnumString::ToneRangeOption(tToneRangeOption::trBass), "L3298 (L5176)");
  EXPECT_EQ(tEnumString::ToneRangeOption(tToneRangeOption::trTenor), "L3296 (L5175 8vb)");
  EXPECT_EQ(tEnumString::ToneRangeOption(tToneRangeOption::trCustom), "L1744:");
  EXPECT_EQ(tEnumString::ToneRangeOption(tToneRangeOption::trInstPiano), "Piano - L1743");
  const QString twoOctaves = tEnumString::ToneRangeOption(tToneRangeOption::tr2octaves);
  EXPECT_TRUE(twoOctaves.startsWith("L1737 [")) << twoOctaves.toStdString();
  EXPECT_TRUE(twoOctaves.endsWith("]"));
  EXPECT_FALSE(twoOctaves.contains("("));
}

// Multiple choice has a name for chord progressions but "ERROR" for rhythm imitation.
// Melody-dictation transposition falls back to L1730 while its own line is empty and uses that
// line once set; chord identification always reads L1730.
TEST_F(tEnumStringTest, SettingNames)
{
  using enum tExerciseID;
  EXPECT_EQ(tEnumString::ExSetupSetting(ecsQuestionCount, excChordId), "Questions");
  EXPECT_EQ(tEnumString::ExSetupSetting(ecsExecSimultan, excChordId), "Together");
  EXPECT_EQ(tEnumString::ExSetupSetting(ecsMultipleChoice, excChordProg), "L541");
  EXPECT_EQ(tEnumString::ExSetupSetting(ecsMultipleChoice, excRhythmImit), "ERROR");
  EXPECT_EQ(tEnumString::ExSetupSetting(ecsGRPTransposition, excMelodyDict), "L1730");  // line 1729 is empty
  fLines.Set(1729, "Transpose melody");
  EXPECT_EQ(tEnumString::ExSetupSetting(ecsGRPTransposition, excMelodyDict), "Transpose melody");
  EXPECT_EQ(tEnumString::ExSetupSetting(ecsGRPTransposition, excChordId), "L1730");
  EXPECT_EQ(tEnumString::ExSetupSetting(ecsMelodyGeneratedPitch, excMelodyDict), "L1907 (L1957)");
  EXPECT_EQ(tEnumString::ExSetupSetting(ecsKeyCycle, excChordId), "ERROR");
  EXPECT_EQ(tEnumString::ExSetupSetting(ecsRemove5th, excChordId), "");
}

// Interval-valued settings name an entry of the predefined interval table: ecsLargestInterval 7
// reads Intervals[12] and ecsAmbit 14 reads Intervals[24]. An ambit of 0 reads a program line
// instead.
TEST_F(tEnumStringTest, SettingValues)
{
  const tPredefinedTones& tones = gPredefinedTones();
  EXPECT_EQ(tEnumString::ExSetupSettingEnums(ecsLargestInterval, 7, false), tones.Intervals[12].Name);
  EXPECT_EQ(tEnumString::ExSetupSettingEnums(ecsAmbit, 14, false), tones.Intervals[24].Name);
  EXPECT_EQ(tEnumString::ExSetupSettingEnums(ecsAmbit, 0, false), "L1926");
  EXPECT_EQ(tEnumString::ExSetupSettingEnums(ecsTranspChordRoot, 5, false), "ERROR");  // accepted, not named
  EXPECT_EQ(tEnumString::ExSetupSettingEnums(ecsFirstLastTone, 0, false), "L762: L1932 (1)");
  EXPECT_EQ(tEnumString::ExSetupSettingEnums(ecsFirstLastTone, 3, false), "L1929: L1931 1, 3, 5");
  EXPECT_EQ(tEnumString::ExSetupSettingEnums(ecsMidiInstrValue, 0, false), "L1714");
  EXPECT_EQ(tEnumString::ExSetupSettingEnums(ecsMidiInstrAccomp, 1, false), "1 - Piano 1");
  EXPECT_EQ(tEnumString::ExSetupSettingEnums(ecsGRPMelodyGenerator, 2, false), "L1923");
  EXPECT_EQ(tEnumString::ExSetupSettingEnums(ecsScale, 0, false), tones.Scales[0].NamePlainText());
  EXPECT_EQ(tEnumString::ExSetupSettingEnums(ecsCommonToneDistance, 7, false), tones.Intervals[7].Name);
  EXPECT_EQ(tEnumString::ExSetupSettingEnums(ecsScale, cPredefinedScaleCount, false), "");
  EXPECT_EQ(tEnumString::ExSetupSettingEnums(ecsQuestionCount, 1, false), "");

  // Out of range: an assertion, or a warning and an empty text / "ERROR".
  EXPECT_THROW(tEnumString::ExSetupSettingEnums(ecsPitchRange, 17, false), eAssertionFailed);
  EXPECT_THROW(tEnumString::ExSetupSettingEnums(ecsChordVoicing, -1, false), eAssertionFailed);
  tWarnCatcher warnings;
  EXPECT_EQ(tEnumString::ExSetupSettingEnums(ecsAmbit, 15, false), "");
  EXPECT_EQ(tEnumString::ExSetupSettingEnums(ecsEvaluationLevel, 3, false), "ERROR");
  EXPECT_EQ(tEnumString::ExSetupSettingEnums(ecsEvaluationLevel, 1, false), "L954");
  EXPECT_EQ(warnings.Count(), 2);
}

}  // namespace
