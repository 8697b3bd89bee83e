/*
 * Tests how the voice generators choose keys, pick item indexes, retry a repeated question, set
 * MIDI instruments and answer tempo queries. Keys calls ChooseKey on a tVGPitchExSetup again and
 * again and reads the list's key signature after each call. Each key test builds its setup with
 * ChordSetup and AllowKeys, then calls SetExerciseSetup and, where a cycle is tested, Reset before
 * the first key is chosen. The generator keeps the cycle position between calls. tQuestionScore
 * supplies the question voice and its list, and helper subclasses stand in for question generation
 * where only the base-class bookkeeping is under test.
 */
#include "engine/uVoiceGenerators.h"

#include "engine/kvEngineTestEnv.h"
#include "foundation/uOSDialogs.h"
#include "support/kvWarnCatcher.h"
#include "theory/uKey.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using enum tExerciseID;
using enum tPlayMethodFileV6;
using enum tKeySignCycleFileV6;
using kvEngineTest::AllowKeys;
using kvEngineTest::ChordSetup;
using kvEngineTest::tQuestionScore;

using tVoiceGeneratorTest = tToneLibraryTest;

// The keys of aCount questions in a row.
std::vector<int> Keys(tVGPitchExSetup& aGenerator, tVoiceListStaff& aList, int aCount)
{
  std::vector<int> keys;
  for (int i = 0; i < aCount; ++i) {
    // ChooseKey writes the key into aList rather than returning it, so the signature has to be
    // read straight after each call.
    aGenerator.ChooseKey(aList);
    keys.push_back(aList.Key().Signature());
  }
  return keys;
}

// With three allowed keys and a new key for each question, the sequence repeats after three
// questions. Clockwise gives 0, 2, -1, and counter-clockwise gives 2, 0, -1. Without a new key for
// each question, the first key stays.
TEST_F(tVoiceGeneratorTest, KeyCyclesWrapAroundTheAllowedKeys)
{
  const struct
  {
    tKeySignCycleFileV6 Cycle;
    bool NewKeyEachQuestion;
    std::vector<int> Keys;
  } cases[] = {
      {ksCyclicCW, true, {0, 2, -1, 0, 2}},
      {ksCyclicCCW, true, {2, 0, -1, 2, 0}},
      {ksCyclicCW, false, {0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    auto setup = ChordSetup(excIntvalId, {4, 7}, {pcAscending});
    AllowKeys(*setup, {-1, 0, 2});
    setup->SetKeySignatureCycle(c.Cycle);
    setup->SetNewKeyEachQuestion(c.NewKeyEachQuestion);
    tVGPitchExSetup generator;
    generator.SetExerciseSetup(setup.get());
    generator.Reset();
    tQuestionScore score;
    EXPECT_EQ(Keys(generator, *score.List, 5), c.Keys) << Ord(c.Cycle);
    // Every chosen key is major, whichever cycle direction is used.
    EXPECT_EQ(score.List->Key().Scale(), tScaleMode::roMajor);
  }
}

TEST_F(tVoiceGeneratorTest, KeyStaysUntilResetWithoutNewKeyEachQuestion)
{
  auto setup = ChordSetup(excIntvalId, {4, 7}, {pcAscending});
  AllowKeys(*setup, {-1, 0, 2});
  setup->SetKeySignatureCycle(ksCyclicCW);
  setup->SetNewKeyEachQuestion(false);
  tVGPitchExSetup generator;
  generator.SetExerciseSetup(setup.get());
  tQuestionScore score;
  EXPECT_EQ(Keys(generator, *score.List, 3), (std::vector<int>{0, 0, 0}));
  // Reset moves the cycle one step, so the key goes from 0 to 2 and then stays at 2 until the next
  // Reset.
  generator.Reset();
  EXPECT_EQ(Keys(generator, *score.List, 2), (std::vector<int>{2, 2}));
  // The same setup object again keeps the cycle position; another one starts over.
  generator.SetExerciseSetup(setup.get());
  generator.Reset();
  // The cycle continues with the next key after 2, which is -1, because the same setup object was
  // given again.
  EXPECT_EQ(Keys(generator, *score.List, 1), (std::vector<int>{-1}));
  auto other = ChordSetup(excIntvalId, {4, 7}, {pcAscending});
  AllowKeys(*other, {-1, 0, 2});
  other->SetKeySignatureCycle(ksCyclicCW);
  generator.SetExerciseSetup(other.get());
  generator.Reset();
  EXPECT_EQ(Keys(generator, *score.List, 1), (std::vector<int>{0}));
}

// Keys 6, 7 and -7 are not counted as usable (KeySignsCount is 0). In all three cycle modes,
// ChooseKey then sets signature 0.
TEST_F(tVoiceGeneratorTest, KeysOutsideTheUsableRangeLeaveSignatureZero)
{
  for (auto cycle : {ksRandom, ksCyclicCW, ksCyclicCCW}) {
    auto setup = ChordSetup(excIntvalId, {4, 7}, {pcAscending});
    AllowKeys(*setup, {6, 7, -7});
    setup->SetKeySignatureCycle(cycle);
    tVGPitchExSetup generator;
    generator.SetExerciseSetup(setup.get());
    EXPECT_EQ(generator.KeySignsCount(), 0);
    tQuestionScore score;
    // The list starts at signature 3, so getting 0 back shows that ChooseKey wrote the key and did
    // not leave the old one.
    score.List->Key().SetSignature(3);
    EXPECT_EQ(Keys(generator, *score.List, 3), (std::vector<int>{0, 0, 0}));
  }
}

TEST_F(tVoiceGeneratorTest, RandomKeysRedrawOnceWhenTheKeyRepeats)
{
  auto one = ChordSetup(excIntvalId, {4, 7}, {pcAscending});
  AllowKeys(*one, {3});
  tVGPitchExSetup single;
  single.SetExerciseSetup(one.get());
  tQuestionScore score;
  for (int key : Keys(single, *score.List, 20))
    EXPECT_EQ(key, 3);

  // Two keys: a repeat needs two equal draws in a row, so about one question in four repeats.
  auto two = ChordSetup(excIntvalId, {4, 7}, {pcAscending});
  AllowKeys(*two, {-2, 1});
  tVGPitchExSetup generator;
  generator.SetExerciseSetup(two.get());
  const std::vector<int> keys = Keys(generator, *score.List, 2000);
  int repeats = 0;
  for (size_t i = 1; i < keys.size(); ++i) {
    EXPECT_TRUE(keys[i] == -2 || keys[i] == 1);
    repeats += keys[i] == keys[i - 1] ? 1 : 0;
  }
  // There are 1999 neighbouring pairs, and a repeat needs the first draw and the single redraw
  // both to match, about 1/2 × 1/2. That gives roughly 500 repeats, and the bounds allow for
  // random spread around that number.
  EXPECT_GT(repeats, 350);
  EXPECT_LT(repeats, 650);
}

TEST_F(tVoiceGeneratorTest, TonicTypeIsOffInExampleMode)
{
  auto setup = ChordSetup(excIntvalId, {4, 7}, {pcAscending});
  setup->SetPlayTonic(true);
  setup->SetPlayTonicType(tTonicType::tncRootTones);
  tVGPitchExSetup generator;
  generator.SetExerciseSetup(setup.get());
  tQuestionScore score;
  generator.ChooseKey(*score.List);
  EXPECT_EQ(score.List->Key().TonicType(), setup->PlayTonicTypeResolved());
  // In example mode the tonic type becomes tncNone, even though the setup asks for root tones.
  generator.SetExampleMode(true);
  generator.ChooseKey(*score.List);
  EXPECT_EQ(score.List->Key().TonicType(), tTonicType::tncNone);
}

TEST(tVGItemSelection, InOrderAndRandomWalksGiveEveryIndexOncePerRound)
{
  // The overrides are empty and no question is generated here; only the index bookkeeping of the
  // base is used.
  struct tSelection : tVGItemSelection
  {
    void GenerateQuestion(tVoiceStaff*, tVoiceListStaff&) override {}
    void GenerateQuestion(tVoiceListStaff&, const tCreateQuestionVoiceEvent&) override {}
  };
  tSelection ordered;
  ordered.SetItemCount(3);
  std::vector<int> indexes;
  for (int i = 0; i < 7; ++i)
    indexes.push_back(ordered.GetScoreIndex(false));
  // Without randomness the indexes run 0, 1, 2 and wrap around, and Reset starts over at 0.
  EXPECT_EQ(indexes, (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
  ordered.Reset();
  EXPECT_EQ(ordered.GetScoreIndex(false), 0);

  for (uint32_t seed = 1; seed <= 200; ++seed) {
    OSSetRandSeed(seed);
    tSelection random;
    random.SetItemCount(3);
    // In each round of three random draws, each index 0..2 comes out exactly once. This is checked
    // over 200 seeds and three rounds.
    for (int round = 0; round < 3; ++round) {
      std::vector<int> drawn;
      for (int i = 0; i < 3; ++i)
        drawn.push_back(random.GetScoreIndex(true));
      std::sort(drawn.begin(), drawn.end());
      ASSERT_EQ(drawn, (std::vector<int>{0, 1, 2})) << "seed " << seed;
    }
  }
  tSelection empty;
  // A selection with no items gives -1.
  EXPECT_EQ(empty.PickRandomQuestionSelection(), -1);
  EXPECT_THROW(ordered.FillSelection(2), eAssertionFailed);
}

// Fills each question voice with the next tone of a script.
class tScriptedGenerator : public tVGRandomGenerator
{
public:
  // The script of tones, used in order with one tone per call of GenerateQuestion.
  std::vector<int> Tones;
  // Counts the calls of GenerateQuestion and serves as the index into Tones.
  int Attempts = 0;
  void GenerateQuestion(tVoiceStaff*, tVoiceListStaff&) override {}
  void GenerateQuestion(tVoiceListStaff&, const tCreateQuestionVoiceEvent& aOnCreateQuestionVoice) override
  {
    tVoiceStaff* voice = aOnCreateQuestionVoice();
    auto* note = new tNote();
    note->SetRhythmProperties(tNoteValue::nvWhole, tNoteType::ntNormal, false);
    // Attempts is used as the index before it is increased, so the first call reads Tones[0].
    note->SetTone(Tones[size_t(Attempts++)]);
    voice->AddMonophonicNote(note);
  }
};

TEST(tVGRandomGenerator, RepeatedQuestionIsTriedOnceMore)
{
  tScriptedGenerator generator;
  generator.Tones = {60, 60, 62, 62, 62, 64};
  auto list = std::make_unique<tVoiceListQuestion>(false);
  list->SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  const tCreateQuestionVoiceEvent create = [&list] {
    auto* voice = new tVoiceStaff(true, tVoiceRole::vrQuestion, QStringLiteral("q"));
    list->Add(voice);
    return voice;
  };
  const struct
  {
    int Attempts;
    int Tone;
  } steps[] = {{1, 60}, {3, 62}, {5, 62}, {6, 64}};
  for (const auto& step : steps) {
    generator.GenerateNew(*list, create);
    EXPECT_EQ(generator.Attempts, step.Attempts);
    // Each GenerateNew leaves one voice in the list, so a voice from a rejected attempt does not
    // stay.
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->QuestionVoiceFirst()->Items(0)->Tone(), step.Tone);
    EXPECT_EQ(generator.HashOfLastVoice(), list->QuestionVoiceFirst()->GetHash());
  }
}

TEST_F(tVoiceGeneratorTest, InstrumentOverrideSkipsAccompanimentWithoutProgram)
{
  auto setup = ChordSetup(excIntvalId, {4, 7}, {pcAscending});
  setup->SetMidiInstEvalVoice(40);
  setup->SetMidiInstAccompVoice(-1);
  tVGPitchExSetup generator;
  generator.SetExerciseSetup(setup.get());
  tQuestionScore score;
  auto* accompany = new tVoiceStaff(true, tVoiceRole::vrAccompany, QStringLiteral("acc"));
  score.List->Add(accompany);
  accompany->SetMidiInstrument(11);
  // The evaluation instrument 40 goes to the question voice with its own MIDI profile.
  // Accompaniment program -1 leaves the accompanying voice with its instrument 11 and its profile
  // unset.
  generator.ApplyMidiInstruments(*score.List);
  EXPECT_EQ(score.Voice->MidiProfile(), tVoiceMidiProfile::vmpVoicesOwn);
  EXPECT_EQ(score.Voice->MidiInstrument(), 40);
  EXPECT_EQ(accompany->MidiInstrument(), 11);
  EXPECT_EQ(accompany->MidiProfile(), tVoiceMidiProfile::vmpNotSet);
}

TEST_F(tVoiceGeneratorTest, TempoQueriesOfTheBaseAreReported)
{
  tWarnCatcher warnings;
  tVGPitchExSetup generator;
  EXPECT_EQ(generator.GetTempo(), 120);
  EXPECT_FALSE(generator.HasTempo());
  EXPECT_FALSE(generator.TempoChanged());
  // The three tempo queries together produce one warning, and the defaults are tempo 120, no tempo
  // of its own and no change.
  EXPECT_EQ(warnings.Count(), 1);
  EXPECT_TRUE(warnings.Contains("does not generate (or use exercise setup with) its own tempo setting"));
}

}  // namespace
