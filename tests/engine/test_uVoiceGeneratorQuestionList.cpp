/*
 * Tests the question-list generator of the identification exercises: intervals, sung intervals,
 * chords, inversions, scales and progressions. A fixture restarts the generator on a chord setup
 * and generates each question into one shared score. The first tests trace the selection bag's
 * fill and refill counts, the widening of narrow tone ranges, descending melodic minor,
 * alternating root heights, and fallbacks with alerts or warnings. A parameterized property test
 * then draws 1000 random setups per exercise kind and checks each question's tones, spelling and
 * multiple-choice options.
 */
#include "engine/uVoiceGeneratorQuestionList.h"

#include "engine/kvEngineTestEnv.h"
#include "foundation/uOSDialogs.h"
#include "support/kvRecordingAnalytics.h"
#include "support/kvReports.h"
#include "support/kvWarnCatcher.h"
#include "foundation/uBaseUtils.h"
#include "theory/uKey.h"
#include "theory/uNote_PlayType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace {

using enum tExerciseID;
using enum tPlayMethodFileV6;
using enum tChordRootOptions;
using kvEngineTest::AllowKeys;
using kvEngineTest::ChordSetup;
using kvEngineTest::tQuestionScore;

class tQuestionListTest : public tToneLibraryTest
{
protected:
  // The generator on a setup, reset as a new exercise run.
  void Start(tChordExSetup& aSetup)
  {
    // A new generator each time, so nothing from a previous Start is carried over, and Reset
    // begins the run.
    fGenerator = std::make_unique<tVGQuestionList>();
    fGenerator->SetExerciseSetup(&aSetup);
    fGenerator->Reset();
  }
  void Next() { fGenerator->GenerateNew(fScore.Voice, *fScore.List); }
  // Unlike the melody tests, rests are not filtered out, so every note's tone is listed.
  std::vector<int> Tones() const
  {
    std::vector<int> tones;
    for (tNote* note : *fScore.Voice)
      tones.push_back(note->Tone());
    return tones;
  }
  std::unique_ptr<tVGQuestionList> fGenerator;
  tQuestionScore fScore;
};

TEST_F(tQuestionListTest, FirstFillCoversTheLessonThenOneCopyPerRefill)
{
  // Three ids times two play methods give 6 pairings, and for 10 questions the first fill holds 12
  // entries, two of each.
  auto setup = ChordSetup(excIntvalId, {4, 7, 12}, {pcAscending, pcDescending});
  setup->SetQuestionCount(10);
  Start(*setup);
  fGenerator->AddQuestionSelections();
  EXPECT_EQ(fGenerator->QuestionSelectionSet().Count(), 12);
  // Emptying the bag makes the next question refill it: 12 go in and one is drawn, leaving 11. A
  // later fill adds one copy of each pairing, 11 + 6 = 17, and putting the drawn question back
  // gives 18.
  fGenerator->QuestionSelectionSet().Clear();
  Next();
  EXPECT_EQ(fGenerator->QuestionSelectionSet().Count(), 11);
  fGenerator->AddQuestionSelections();
  EXPECT_EQ(fGenerator->QuestionSelectionSet().Count(), 17);
  fGenerator->PutQuestionBackInSelectionSet();
  EXPECT_EQ(fGenerator->QuestionSelectionSet().Count(), 18);

  // A question count of 0 makes the fill fail an assertion, which throws eAssertionFailed here.
  setup->SetQuestionCount(0);
  Start(*setup);
  EXPECT_THROW(fGenerator->AddQuestionSelections(), eAssertionFailed);
}

TEST_F(tQuestionListTest, LooseBagIsToppedUpBeforeItRunsDry)
{
  // Four ids with harmonic play only give 4 pairings.
  auto setup = ChordSetup(excChordId, {0, 1, 2, 3}, {pcHarmonic});
  Start(*setup);
  fGenerator->SetLooseDistribution(true);
  std::vector<int> sizes;
  for (int i = 0; i < 10; ++i) {
    Next();
    sizes.push_back(fGenerator->QuestionSelectionSet().Count());
  }
  // The first draw leaves 7. Once the bag is down to 3, fewer than the 4 pairings, the next
  // question adds another 4 before drawing, giving 3 + 4 - 1 = 6.
  EXPECT_EQ(sizes, (std::vector<int>{7, 6, 5, 4, 3, 6, 5, 4, 3, 6}));
}

TEST_F(tQuestionListTest, NarrowToneRangesWidenToAnOctave)
{
  // Lo..Hi is the setup range passed to GetAdjustedToneRange, and Low..High is the root range
  // expected back. Every expected pair is exactly 12 apart.
  const struct
  {
    tExerciseID Exercise;
    std::vector<int> Tones;
    int Lo, Hi, Low, High;
  } cases[] = {
      {excIntvalId, {0, 4}, 60, 64, 54, 66},     // width 0: six up, an octave down
      {excIntvalId, {0, 4}, 60, 72, 60, 72},     // width 8: an octave up from the low end
      {excIntvalId, {0, 24}, 60, 70, 47, 59},    // negative width: both ends move out
      {excIntvalId, {0, 4}, 12, 14, 12, 24},     // never below 12 / 24
      {excIntvalSing, {0, 5}, 60, 70, 53, 65},   // ascending: the octave ends at the high end
      {excIntvalSing, {0, -5}, 60, 70, 65, 77},  // descending: it starts at the low end
  };
  for (const auto& c : cases) {
    auto setup = ChordSetup(c.Exercise, {4, 7}, {pcAscending});
    Start(*setup);
    tChordDefinitionBase variant;
    // The variant is built from bare tones, so its span comes from the case's offsets. For
    // example, {0, 24} spans 24, and 60..70 leaves 70 - 60 - 24 = -14 for the roots.
    for (int tone : c.Tones)
      variant.Tones.push_back(tBasicNote{int8_t(tone), 0, 0, tChordQuality::cqNone});
    int low = 0;
    int high = 0;
    fGenerator->GetAdjustedToneRange(variant, tPitchRangeFileV6{int8_t(c.Lo), int8_t(c.Hi)}, low, high);
    EXPECT_EQ(low, c.Low) << c.Lo << "-" << c.Hi;
    EXPECT_EQ(high, c.High) << c.Lo << "-" << c.Hi;
  }
}

TEST_F(tQuestionListTest, MelodicMinorIsNeverAskedDescendingWhenNaturalMinorSoundsTheSame)
{
  // Ids 5 and 8 are selected in both directions, with the descending option set to poForw.
  auto setup = ChordSetup(excScaleId, {5, 8}, {pcAscending, pcDescending});
  setup->SetPlayMethodOption(pcDescending, tPlayCombinationFileV6::poForw);
  setup->SetQuestionCount(12);
  Start(*setup);
  fGenerator->AddQuestionSelections();
  // Only three pairings enter the bag, 9 entries in all, because id 8 descending is left out.
  EXPECT_EQ(fGenerator->QuestionSelectionSet().Count(), 9);
  Start(*setup);
  std::set<std::pair<int, tPlayMethodFileV6>> asked;
  // Sixty draws from the restarted generator must see exactly those three pairings and no other.
  for (int i = 0; i < 60; ++i) {
    Next();
    asked.insert({fGenerator->QuestionChordID(), fGenerator->QuestionPlaytype()});
  }
  EXPECT_EQ(asked,
            (std::set<std::pair<int, tPlayMethodFileV6>>{{5, pcAscending}, {5, pcDescending}, {8, pcAscending}}));
}

TEST_F(tQuestionListTest, DescendingMelodicMinorIsWrittenAsNaturalMinorFromTheTop)
{
  // Only id 8 descending is selected, so the first question must be that item.
  auto setup = ChordSetup(excScaleId, {8}, {pcDescending});
  setup->SetQuestionCount(5);
  Start(*setup);
  Next();
  ASSERT_EQ(fGenerator->QuestionChordID(), 8);
  EXPECT_TRUE(fGenerator->QuestionReversed());
  const std::vector<int> tones = Tones();
  ASSERT_EQ(tones.size(), 8u);
  // Differences are taken as the higher note minus the next one, so a falling line gives positive
  // steps.
  std::vector<int> steps;
  for (size_t i = 1; i < tones.size(); ++i)
    steps.push_back(tones[i - 1] - tones[i]);
  EXPECT_EQ(steps, (std::vector<int>{2, 2, 1, 2, 2, 1, 2}));  // A G F E D C B A
  EXPECT_NE(fScore.Voice->BackwardVoice(), nullptr);
  // The question is written reversed with a backward voice attached, while the list's play choice
  // is ascending.
  EXPECT_EQ(fScore.List->Playtype().PlayChoice(), pcAscending);
}

TEST_F(tQuestionListTest, SameItemTwiceMovesToTheOtherHeight)
{
  auto setup = ChordSetup(excIntvalId, {4}, {pcAscending});
  AllowKeys(*setup, {0});
  setup->SetChordRootSelection(crRootOfKey);
  setup->SetToneRangeOption(tToneRangeOption::trCustom);
  // In C, with the root of the key and the range 48..72, only the roots 48 and 60 remain, because
  // 72 plus the 4 semitones written at the end would reach 76.
  setup->SetToneRangeCustom(tPitchRangeFileV6{48, 72});
  setup->SetQuestionCount(10);
  Start(*setup);
  Next();
  ASSERT_EQ(fGenerator->PossibleRootTones(), (std::vector<uint8_t>{48, 60}));
  // The same single pairing asked again must alternate between the two heights on every question.
  int previous = fGenerator->NoteHeight();
  for (int i = 0; i < 6; ++i) {
    Next();
    EXPECT_NE(fGenerator->NoteHeight(), previous);
    previous = fGenerator->NoteHeight();
  }
  EXPECT_EQ(Tones(), (std::vector<int>{previous, previous + 4}));
}

TEST_F(tQuestionListTest, FourNoteRuleOnTwoTonesFallsBackToTheIntervalRule)
{
  // Root lists are gathered per rule over 20 questions and must match entry for entry.
  std::vector<uint8_t> heights[2];
  const tChordRootOptions rules[2] = {crDiatonic4Notes, crDiatonicInterval};
  for (int r = 0; r < 2; ++r) {
    auto setup = ChordSetup(excIntvalId, {3, 4, 6}, {pcAscending});
    AllowKeys(*setup, {-3, 2});
    setup->SetChordRootSelection(rules[r]);
    setup->SetQuestionCount(30);
    // The global seed is set before Start, so both runs draw the same sequence.
    OSSetRandSeed(77);
    Start(*setup);
    for (int i = 0; i < 20; ++i) {
      Next();
      heights[r].insert(heights[r].end(), fGenerator->PossibleRootTones().begin(),
                        fGenerator->PossibleRootTones().end());
    }
  }
  EXPECT_EQ(heights[0], heights[1]);
}

TEST_F(tQuestionListTest, NoAllowedKeyRootFallsBackToCWithAnAlert)
{
  tReports reports;
  auto setup = ChordSetup(excIntvalId, {4, 7}, {pcAscending});
  // A specific root with only signature 7 allowed leaves no possible key.
  setup->SetRootNKey(tRootNKeyFileV7::rnkSpecificRoot);
  for (int k = -7; k <= 7; ++k)
    setup->SetKeySignatureSetting(k, k == 7);
  setup->SetQuestionCount(4);
  Start(*setup);
  ASSERT_FALSE(setup->GetIsKeyPossible());
  Next();
  const QStringList texts = reports.Take();
  ASSERT_FALSE(texts.isEmpty());
  EXPECT_TRUE(texts.first().startsWith("tVGQuestionList.MakePossibleRootToneList: Error: AcceptedSteps is empty"));
  // The root falls back to a C (pitch class 0), and the interval is still written as two notes.
  EXPECT_EQ(PosMod(fGenerator->NoteHeight(), 12), 0);
  EXPECT_EQ(Tones().size(), 2u);
}

TEST_F(tQuestionListTest, IntervalsWithAChordVoicingAreReportedAndUseTheDefinition)
{
  tWarnCatcher warnings;
  auto setup = ChordSetup(excIntvalId, {7}, {pcAscending});
  // A closed voicing on an interval is only warned about, and the interval keeps its definition's
  // 7 semitones.
  setup->SetChordVoicing(tChordVoicingFileV6::cvClosed);
  Start(*setup);
  Next();
  EXPECT_TRUE(warnings.Contains("tVGQuestionList.GetChordRootOffset: tdtInterval: ChordVoicing:1 <> cvRoot"));
  const std::vector<int> tones = Tones();
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_EQ(tones[1] - tones[0], 7);
}

// ---------------------------------------------------------------------------------------------
// Every question of every identification exercise, over many setups and seeds.

struct tKind
{
  tExerciseID Exercise;
  tToneDefinitionType Type;
};

// Lets gtest print a kind as its exercise ordinal in failure messages.
void PrintTo(const tKind& aKind, std::ostream* aStream)
{
  *aStream << "exercise " << Ord(aKind.Exercise);
}

// The written step (0 C .. 6 B) of a note: its tone with its accidental applied.
int WrittenStep(tNote& aNote)
{
  return kvSpelling::FlatStep(aNote.Tone() + aNote.AbsoluteAccidental().Code());
}

// Lists the chord ids of every definition in the tone library's list for the type, in list order.
std::vector<int> CandidateIDs(tToneDefinitionType aType)
{
  const tToneDefinitionList* list = gToneLibrary->GetToneDefinitionList(aType);
  std::vector<int> ids;
  for (int i = 0; i < list->Count(); ++i)
    ids.push_back(list->GetDefinedByIndexStatic(i).ChordID);
  return ids;
}

void Configure(tChordExSetup& aSetup, tToneDefinitionType aType, std::mt19937& aRandom)
{
  // pick(n) gives 0..n-1 by taking the engine's output modulo n.
  const auto pick = [&aRandom](int aCount) { return int(aRandom() % uint32_t(aCount)); };
  std::vector<int> ids = CandidateIDs(aType);
  std::shuffle(ids.begin(), ids.end(), aRandom);
  // Iterates a copy of the checked ids while unchecking each of them.
  for (int id : std::vector<int>(aSetup.CheckedIDlist().Values()))
    aSetup.SetCheckedID(id, false);
  // One to four ids from the shuffled list are checked.
  const int count = 1 + pick(4);
  for (int i = 0; i < count; ++i)
    aSetup.SetCheckedID(ids[size_t(i)], true);
  // Each of the four play methods is kept with a one-in-two chance, so the set may end up empty.
  aSetup.SetPlayMethodSet({});
  for (tPlayMethodFileV6 method : {pcHarmonic, pcAscending, pcDescending, pcRandom})
    if (pick(2) == 0)
      aSetup.SetPlayMethod(method, true);
  aSetup.SetPlayMethodOption(pcAscending, EnumFromOrd<tPlayCombinationFileV6>(pick(4)));
  aSetup.SetPlayMethodOption(pcDescending, EnumFromOrd<tPlayCombinationFileV6>(pick(4)));
  // Voicings apply to chords; other kinds keep the definition as it is.
  const bool chords = aType == tToneDefinitionType::tdtChord || aType == tToneDefinitionType::tdtChordInversion;
  aSetup.SetChordVoicing(chords ? EnumFromOrd<tChordVoicingFileV6>(pick(3)) : tChordVoicingFileV6::cvRoot);
  // Ordinals are drawn from 7 root rules, 5 root-and-key modes and, below, 3 key cycles.
  aSetup.SetChordRootSelection(EnumFromOrd<tChordRootOptions>(pick(7)));
  aSetup.SetRootNKey(EnumFromOrd<tRootNKeyFileV7>(pick(5)));
  // Half the time the key signatures are redrawn: each of -7..7 is allowed with a one-in-three
  // chance, and then one signature from -6..5 is forced on.
  if (pick(2) == 0) {
    // At least one usable key (a setup without one is refused with an alert, tested elsewhere).
    for (int k = -7; k <= 7; ++k)
      aSetup.SetKeySignatureSetting(k, pick(3) == 0);
    aSetup.SetKeySignatureSetting(pick(12) - 6, true);
  }
  aSetup.SetKeySignatureCycle(EnumFromOrd<tKeySignCycleFileV6>(pick(3)));
  aSetup.SetNewKeyEachQuestion(pick(2) == 0);
  aSetup.SetPlayTonic(pick(2) == 0);
  static constexpr tToneRangeOption cRanges[] = {
      tToneRangeOption::tr1octave,    tToneRangeOption::tr2octaves, tToneRangeOption::tr3octaves,
      tToneRangeOption::trSoprano,    tToneRangeOption::trAlto,     tToneRangeOption::trTenor,
      tToneRangeOption::trBass,       tToneRangeOption::trBaritone, tToneRangeOption::trInstPiano,
      tToneRangeOption::trInstGuitar, tToneRangeOption::trInstBass};
  // One of the eleven preset range options.
  aSetup.SetToneRangeOption(cRanges[pick(int(std::size(cRanges)))]);
  // The question count lies in 1..30.
  aSetup.SetQuestionCount(uint16_t(1 + pick(30)));
}

class tQuestionListProperty : public tQuestionListTest, public ::testing::WithParamInterface<tKind>
{};

TEST_P(tQuestionListProperty, EveryQuestionIsPlayableSpelledAndAnswerable)
{
  const tKind kind = GetParam();
  tRecordingAnalytics reports;
  // Each seed builds a fresh setup from its own engine and reseeds the global random source with
  // the same number.
  for (uint32_t seed = 1; seed <= 1000; ++seed) {
    std::mt19937 random(seed);
    auto setup = tChordExSetup::Create(kind.Exercise);
    Configure(*setup, kind.Type, random);
    OSSetRandSeed(seed);
    // One generator for the run, as an exercise keeps its generator when its setup changes.
    if (!fGenerator)
      fGenerator = std::make_unique<tVGQuestionList>();
    fGenerator->SetExerciseSetup(setup.get());
    fGenerator->Reset();
    tQuestionScore& score = fScore;
    for (int question = 0; question < 2; ++question) {
      fGenerator->GenerateNew(score.Voice, *score.List);
      // The second argument is true only for the first question of each seed.
      fGenerator->UpdateMultipleChoice(*score.List, question == 0);
      SCOPED_TRACE(::testing::Message() << "seed " << seed << " question " << question << " item "
                                        << fGenerator->QuestionChordID());
      // The recorder lives for the whole run, so a single report from any seed fails here. The
      // message shows the last report's function, text and hint.
      ASSERT_EQ(reports.Count(), 0) << reports.Last().Info.Message.Func.toStdString() << ": "
                                    << reports.Last().Info.Message.Text.toStdString() << " | "
                                    << reports.Last().Info.Message.Hint.toStdString();
      const tDefinedTonesData* item = fGenerator->QuestionChord();
      ASSERT_NE(item, nullptr);
      const int count = score.Voice->Count();
      // The voice has one note for each tone of the drawn variant.
      ASSERT_EQ(count, item->GetChordVariant(fGenerator->QuestionChordVariant())->TonesCount());
      const tKey& key = score.List->Key();
      // The tones stay inside the setup's range as the range rule widens it for the drawn variant
      // (a range narrower than the chord plus an octave of roots grows to that, and no further).
      const tChordDefinitionBase& variant = *item->GetChordVariant(fGenerator->QuestionChordVariant());
      const tPitchRangeFileV6 span = variant.GetHighestAndLowestTone();
      int low = 0;
      int high = 0;
      // Low..High bounds the root, and adding the variant's lowest and highest offsets bounds
      // every tone.
      fGenerator->GetAdjustedToneRange(variant, setup->ToneRange(), low, high);
      for (int n = 0; n < count; ++n) {
        tNote& note = *score.Voice->Items(n);
        ASSERT_GE(note.Tone(), 1);
        ASSERT_LE(note.Tone(), 127);
        ASSERT_GE(note.Tone(), low + span.Lo) << "range " << int(setup->ToneRange().Lo) << "-" << int(setup->ToneRange().Hi);
        ASSERT_LE(note.Tone(), high + span.Hi) << "range " << int(setup->ToneRange().Lo) << "-" << int(setup->ToneRange().Hi);
        const int code = note.AbsoluteAccidental().Code();
        // An accidental of at most a double sharp or double flat must bring the tone onto a white
        // key.
        ASSERT_LE(std::abs(code), 2) << "tone " << note.Tone() << " key " << key.Signature();
        ASSERT_TRUE(kvSpelling::IsWhiteKey(note.Tone() + code));
        // The letter is the key's degree of the definition's step moved by the question's step
        // offset, unless that letter would need more than a double accidental.
        const int degree = PosMod(note.Definedstep() + fGenerator->NotationStepOffset(), 7);
        const int letter = PosMod(key.ScaleRootAbsoluteDegree() + degree, 7);
        // needed is the signed difference between the letter's StepOffset and the tone, folded
        // into -6..5. For example, 11 gives PosMod(17, 12) - 6 = -1. Only letters reachable with a
        // double accidental are checked.
        const int needed = PosMod(kvSpelling::StepOffset(letter) - note.Tone() + 6, 12) - 6;
        if (std::abs(needed) <= 2) {
          ASSERT_EQ(WrittenStep(note), letter) << "note " << n << " tone " << note.Tone() << " key " << key.Signature();
        }
      }
      const tMultipleChoiceOptionList& options = *score.List->MultipleChoice();
      int matches = 0;
      // Every option's tones must be valid MIDI. Exactly one option, the one whose id is the
      // question's, must match the voice note for note, and there must be one option per checked
      // id.
      for (const auto& option : options) {
        for (const auto& element : *option) {
          ASSERT_GE(element->MidiTone(), 1);
          ASSERT_LE(element->MidiTone(), 127);
        }
        if (option->OptionID() != fGenerator->QuestionChordID())
          continue;
        ++matches;
        ASSERT_EQ(option->Count(), count);
        for (int n = 0; n < count; ++n)
          ASSERT_EQ(option->Items(n)->MidiTone(), score.Voice->Items(n)->Tone());
      }
      ASSERT_EQ(matches, 1);
      ASSERT_EQ(options.Count(), setup->CheckedIDlist().Count());
    }
  }
}

// Six kinds, each run as its own test named by the exercise ordinal.
INSTANTIATE_TEST_SUITE_P(Kinds, tQuestionListProperty,
                         ::testing::Values(tKind{excIntvalId, tToneDefinitionType::tdtInterval},
                                           tKind{excIntvalSing, tToneDefinitionType::tdtIntervalSing},
                                           tKind{excChordId, tToneDefinitionType::tdtChord},
                                           tKind{excChordInv, tToneDefinitionType::tdtChordInversion},
                                           tKind{excScaleId, tToneDefinitionType::tdtScale},
                                           tKind{excChordProg, tToneDefinitionType::tdtChordProgression}),
                         [](const auto& aInfo) { return std::to_string(Ord(aInfo.param.Exercise)); });

}  // namespace
