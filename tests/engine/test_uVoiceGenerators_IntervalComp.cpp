/*
 * Tests the generator that plays two intervals as four notes in the question voice: tones 0 and 1
 * form the first interval, and tones 2 and 3 the second. The fixture holds one generator and one
 * score. Tones reads the voice left by the most recent GenerateNew. ComparisonSetup builds an
 * interval-comparison setup with a custom tone range and common tones switched off, and tests that
 * need common tones switch them back on. The tests cover octave shifting into the range, which
 * interval is the answer, the multiple-choice options, the common-tone modes, MIDI bounds and the
 * refusal of a single interval.
 */
#include "engine/uVoiceGenerators.h"

#include "engine/kvEngineTestEnv.h"
#include "foundation/uBaseUtils.h"
#include "support/kvReports.h"
#include "theory/uKey.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using enum tExerciseID;
using enum tPlayMethodFileV6;
using enum tCommonToneOptionsFileV6;
using kvEngineTest::ChordSetup;
using kvEngineTest::tQuestionScore;

class tIntervalComparisonTest : public tToneLibraryTest
{
protected:
  // aLo and aHi are narrowed to int8_t, which holds the MIDI tones used here, up to 108.
  std::unique_ptr<tChordExSetup> ComparisonSetup(std::initializer_list<int> aIDs,
                                                 std::initializer_list<tPlayMethodFileV6> aPlay, int aLo, int aHi)
  {
    auto setup = ChordSetup(excIntvalComp, aIDs, aPlay);
    setup->SetOption(tChordExSetupOption::olCommonTone, false);
    setup->SetToneRangeOption(tToneRangeOption::trCustom);
    setup->SetToneRangeCustom(tPitchRangeFileV6{int8_t(aLo), int8_t(aHi)});
    return setup;
  }
  std::vector<int> Tones() const
  {
    std::vector<int> tones;
    for (tNote* note : *fScore.Voice)
      tones.push_back(note->Tone());
    return tones;
  }
  tVGIntervalComparison fGenerator;
  tQuestionScore fScore;
};

TEST_F(tIntervalComparisonTest, ShiftTowardsTheKeyboard)
{
  const struct
  {
    int Low, High, Lowest, Highest, Shift;
  } cases[] = {{48, 83, 0, 7, 0}, {60, 100, 0, 24, -24}, {12, 40, 0, 4, 12}, {90, 108, 0, 12, -24}};
  for (const auto& c : cases)
    EXPECT_EQ(tVGIntervalComparison::GetOctaveShift(c.Low, c.High, c.Lowest, c.Highest), c.Shift) << c.Low;

  // A two-octave interval in 60..100 is drawn from 36 to 75.
  auto setup = ComparisonSetup({4, 24}, {pcAscending}, 60, 100);
  fGenerator.SetExerciseSetup(setup.get());
  std::set<int> lowerTones;
  for (int i = 0; i < 400; ++i) {
    fGenerator.GenerateNew(fScore.Voice, *fScore.List);
    const std::vector<int> tones = Tones();
    ASSERT_EQ(tones.size(), 4u);
    // The two intervals come in either order, so the lower tone is taken from whichever pair spans
    // 24.
    const bool firstIsWide = tones[1] - tones[0] == 24;
    lowerTones.insert(firstIsWide ? tones[0] : tones[2]);
  }
  // Over 400 draws the lower tone reaches both ends, 36 and 75, which is the range 60..100 shifted
  // down 24.
  EXPECT_EQ(*lowerTones.begin(), 36);
  EXPECT_EQ(*lowerTones.rbegin(), 75);
}

TEST_F(tIntervalComparisonTest, LargerIntervalIsTheAnswerAndOptionsHoldBothIntervals)
{
  auto setup = ComparisonSetup({4, 7}, {pcAscending}, 48, 83);
  fGenerator.SetExerciseSetup(setup.get());
  std::set<std::pair<int, int>> pairs;
  for (int i = 0; i < 50; ++i) {
    fGenerator.GenerateNew(fScore.Voice, *fScore.List);
    const std::vector<int> tones = Tones();
    ASSERT_EQ(tones.size(), 4u);
    const int a1 = tones[1] - tones[0];
    const int a2 = tones[3] - tones[2];
    pairs.insert({a1, a2});
    // Button A is the answer when the first interval is larger, and button B otherwise.
    EXPECT_EQ(fGenerator.LargestInterval(), a1 > a2 ? tOptionIndex::biButtonA : tOptionIndex::biButtonB);
    EXPECT_GE(tones[0], 48);
    EXPECT_LE(tones[0], 82);
  }
  // Across 50 draws both orders of the two intervals appear.
  EXPECT_EQ(pairs, (std::set<std::pair<int, int>>{{4, 7}, {7, 4}}));
  fGenerator.UpdateMultipleChoice(*fScore.List, false);
  const tMultipleChoiceOptionList& options = *fScore.List->MultipleChoice();
  ASSERT_EQ(options.Count(), 2);
  EXPECT_EQ(options[0]->Title(), QStringLiteral("A"));
  EXPECT_EQ(options[1]->OptionID(), 1);
  ASSERT_EQ(options[1]->Count(), 2);
  // The second option holds the notes of the second interval, so its second note sounds the
  // voice's fourth tone.
  EXPECT_EQ(options[1]->Items(1)->MidiTone(), Tones()[3]);
}

TEST_F(tIntervalComparisonTest, CommonToneRules)
{
  const struct
  {
    tPlayMethodFileV6 Play;
    tCommonToneOptionsFileV6 Type;
    bool TopShared;
  } cases[] = {{pcAscending, ctolFirstTone, false}, {pcDescending, ctolFirstTone, true}};
  for (const auto& c : cases) {
    auto setup = ComparisonSetup({4, 7}, {c.Play}, 48, 83);
    setup->SetOption(tChordExSetupOption::olCommonTone, true);
    setup->SetCommonToneType(c.Type);
    tVGIntervalComparison generator;
    generator.SetExerciseSetup(setup.get());
    for (int i = 0; i < 30; ++i) {
      generator.GenerateNew(fScore.Voice, *fScore.List);
      const std::vector<int> tones = Tones();
      if (c.TopShared) {
        ASSERT_EQ(tones[1], tones[3]);
        // The shared tone is written the same in both intervals.
        EXPECT_EQ(fScore.Voice->Items(1)->AbsoluteAccidental().Code(),
                  fScore.Voice->Items(3)->AbsoluteAccidental().Code());
        EXPECT_EQ(fScore.Voice->Items(1)->ScaleDegree(), fScore.Voice->Items(3)->ScaleDegree());
      } else
        ASSERT_EQ(tones[0], tones[2]);
    }
  }
  auto nearby = ComparisonSetup({4, 7}, {pcAscending}, 48, 83);
  nearby->SetOption(tChordExSetupOption::olCommonTone, true);
  nearby->SetCommonToneType(ctolNearbyTones);
  nearby->SetCommonToneSemitones(2);
  tVGIntervalComparison generator;
  generator.SetExerciseSetup(nearby.get());
  for (int i = 0; i < 30; ++i) {
    generator.GenerateNew(fScore.Voice, *fScore.List);
    const int distance = std::abs(Tones()[2] - Tones()[0]);
    // With nearby tones of 2 semitones, the two starting tones differ by 1 or 2 and are never
    // equal.
    EXPECT_TRUE(distance == 1 || distance == 2) << distance;
  }
}

TEST_F(tIntervalComparisonTest, WideRangesAndWideIntervalsStayMidiTones)
{
  auto setup = ComparisonSetup({0, 36}, {pcAscending}, 12, 108);
  setup->SetToneRangeCustom(tPitchRangeFileV6{12, 108});
  fGenerator.SetExerciseSetup(setup.get());
  for (int i = 0; i < 300; ++i) {
    fGenerator.GenerateNew(fScore.Voice, *fScore.List);
    // Even with a range of 12..108 and intervals up to 36, each tone stays within MIDI 1..127.
    for (int tone : Tones()) {
      ASSERT_GE(tone, 1);
      ASSERT_LE(tone, 127);
    }
  }
}

TEST_F(tIntervalComparisonTest, FewerThanTwoIntervalsAreRefused)
{
  tReports reports;
  auto setup = ComparisonSetup({7}, {pcAscending}, 48, 83);
  fGenerator.SetExerciseSetup(setup.get());
  fGenerator.GenerateNew(fScore.Voice, *fScore.List);
  // With only one interval no notes are written, and exactly one report names the reason.
  EXPECT_TRUE(Tones().empty());
  const QStringList texts = reports.Take();
  ASSERT_EQ(texts.size(), 1);
  EXPECT_TRUE(texts[0].contains("at least two intervals are needed"));
}

}  // namespace
