#include "engine/uVoiceGeneratorRhythm.h"

#include "engine/kvEngineTestEnv.h"
#include "foundation/uRandom.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "setup/uExSetup.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using enum tNoteValue;
using enum tNoteType;

// A rhythm setup with only these normal note and rest values, in one time signature.
std::unique_ptr<tRhythmExSetup> RhythmSetup(tNoteValueSet aNotes, tNoteValueSet aRests, tTimeSignatureIndex aTime,
                                            int aBars)
{
  auto setup = tRhythmExSetup::Create(tExerciseID::excRhythmRead);
  for (int t = 0; t < EnumCount<tNoteType>(); ++t) {
    setup->SetSelectedNoteValues(EnumFromOrd<tNoteType>(t), {});
    setup->SetSelectedRestValues(EnumFromOrd<tNoteType>(t), {});
  }
  for (int id = 0; id < 16; ++id)
    setup->SetSelectedPattern(id, false);
  setup->SetSelectedNoteValues(ntNormal, aNotes);
  setup->SetSelectedRestValues(ntNormal, aRests);
  setup->SetTimeSignatures(tTimeSignatureIndexSet{aTime});
  setup->SetBarCount(aBars);
  setup->SetTies(false);
  return setup;
}

struct tRhythmRun
{
  tRhythmRun() : Score() {}
  kvEngineTest::tQuestionScore Score;
  tVGRhythmGenerator Generator;
};

TEST(tRhythmPatternTest, PatternsAndNoteCombinations)
{
  EXPECT_EQ(tRhythmPattern::CreateTuplet(nvEighth, ntTriplet, true)->Count(), 3);
  EXPECT_EQ(tRhythmPattern::CreateTuplet(nvEighth, ntTriplet, true)->LengthTicks, 1680);
  const auto special = tRhythmPattern::Create(7, tNoteValueSet{nvEighth});
  ASSERT_EQ(special->Count(), 3);
  EXPECT_EQ(special->LengthTicks, 3360);
  EXPECT_EQ(special->ShortestNoteValue, nvEighth);
  EXPECT_EQ(special->GetItems(1).RestDefinition, tRestDefinition::rdfRestNotAllow);  // the quarter
  // Rest definition 0 reads as "may become a rest".
  const auto packed = tRhythmPattern::CreateNoteCombinations({uint32_t(Ord(nvQuarter)) | 1u << 8});
  EXPECT_EQ(packed->GetItems(0).NoteType, ntDotted);
  EXPECT_EQ(packed->GetItems(0).RestDefinition, tRestDefinition::rdfMayBecomeRest);

  tRhythmPatternList list;
  list.AddNoteRest(nvQuarter, ntNormal, false, false);
  EXPECT_EQ(list.Count(), 0);
  list.Add(tRhythmPattern::Create(0, tNoteValueSet{nvEighth}));  // the second eighth may be a rest
  list.AddNoteRest(nvEighth, ntNormal, false, true);             // already possible: not added
  list.AddNoteRest(nvQuarter, ntNormal, false, true);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetItems(1).GetItems(0).RestDefinition, tRestDefinition::rdfDefinedAsRest);
  EXPECT_EQ(list.ShortestNoteValue(), nvEighth);
}

TEST_F(tToneLibraryTest, RhythmOfQuartersFillsTheBarsAndEndsWithADoubleBar)
{
  auto setup = RhythmSetup({nvQuarter}, {}, tTimeSignatureIndex::ts4_4, 2);
  tRhythmRun run;
  run.Generator.SetExerciseSetup(setup.get());
  run.Generator.GenerateQuestion(run.Score.Voice, *run.Score.List);
  ASSERT_EQ(run.Score.Voice->Count(), 8);
  for (tNote* note : *run.Score.Voice) {
    EXPECT_EQ(note->NoteValue(), nvQuarter);
    EXPECT_FALSE(note->IsRest());
  }
  EXPECT_EQ(run.Score.Voice->Items(7)->LastIn(), tLastIn::liDoubleLineBar);
  EXPECT_EQ(run.Score.Voice->MidiProfile(), tVoiceMidiProfile::vmpClap);
}

TEST_F(tToneLibraryTest, RhythmPropertiesOverSeeds)
{
  // Quarters and halves in 4/4: a half never crosses the middle of the bar, except inside the
  // one-bar figure quarter, half, quarter.
  auto halves = RhythmSetup({nvQuarter, nvHalf}, {}, tTimeSignatureIndex::ts4_4, 2);
  // Eighth and quarter rests: two eighth rests filling a beat are written as a quarter rest.
  auto rests = RhythmSetup({nvEighth}, {nvEighth, nvQuarter}, tTimeSignatureIndex::ts4_4, 2);
  tRhythmRun run;
  for (int seed = 1; seed <= 1000; ++seed) {
    OSSetRandSeed(seed);
    run.Generator.SetExerciseSetup(halves.get());
    run.Generator.GenerateQuestion(run.Score.Voice, *run.Score.List);
    int32_t position = 0;
    const tVoiceStaff& h = *run.Score.Voice;
    for (int i = 0; i < h.Count(); ++i) {
      if (h.Items(i)->NoteValue() == nvHalf && position % 6720 == 1680) {
        ASSERT_TRUE(i > 0 && i + 1 < h.Count()) << seed;
        EXPECT_EQ(h.Items(i - 1)->NoteValue(), nvQuarter) << seed;
        EXPECT_EQ(h.Items(i + 1)->NoteValue(), nvQuarter) << seed;
      } else if (h.Items(i)->NoteValue() == nvHalf) {
        EXPECT_EQ(position % 3360, 0) << seed;
      }
      position += h.Items(i)->Length();
    }
    EXPECT_EQ(position, 2 * 6720) << seed;

    run.Generator.SetExerciseSetup(rests.get());
    run.Generator.GenerateQuestion(run.Score.Voice, *run.Score.List);
    position = 0;
    const tVoiceStaff& voice = *run.Score.Voice;
    for (int i = 0; i + 1 < voice.Count(); ++i) {
      const bool pair = voice.Items(i)->IsRest() && voice.Items(i + 1)->IsRest() &&
                        voice.Items(i)->NoteValue() == nvEighth && voice.Items(i + 1)->NoteValue() == nvEighth;
      EXPECT_FALSE(pair && position % 1680 == 0) << seed;
      position += voice.Items(i)->Length();
    }
    bool sounding = false;
    for (tNote* note : voice)
      sounding = sounding || !note->IsRest();
    EXPECT_TRUE(sounding) << seed;
  }
}

}  // namespace
