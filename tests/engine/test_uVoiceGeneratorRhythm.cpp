#include "engine/uVoiceGeneratorRhythm.h"

#include "engine/kvEngineTestEnv.h"
#include "engine/kvEngineVoiceText.h"
#include "foundation/uRandom.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "score/uSheet.h"
#include "setup/uExSetup.h"
#include "support/kvReports.h"
#include "support/kvWarnCatcher.h"
#include "theory/uKey.h"
#include "theory/uNote_PlayType.h"

#include <QStringList>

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
  // Quarters and halves in 4/4: a half never crosses the middle of the bar, not even inside the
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
      if (h.Items(i)->NoteValue() == nvHalf) {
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

namespace {

// A note value and type per note, "r" after a rest, "~" before a note tied to the one before.
QString RhythmText(const tVoiceStaff& aVoice)
{
  QStringList tokens;
  for (const tNote* note : aVoice) {
    static const char* const names[] = {"-", "t", "s", "e", "q", "h", "w"};
    QString token = QString::fromLatin1(note->IsTiedBackward() ? "~" : "") +
                    QString::fromLatin1(names[Ord(note->NoteValue())]);
    if (note->NoteType() == ntDotted)
      token += u'.';
    if (note->IsRest())
      token += u'r';
    tokens << token;
  }
  return tokens.join(u' ');
}

tVoiceStaff* AddQuestionVoice(tVoiceListStaff& aList)
{
  auto* voice = new tVoiceStaff(true, tVoiceRole::vrQuestion, QStringLiteral("question"));
  aList.Add(voice);
  voice->SetVisible(true);
  return voice;
}

}  // namespace

TEST_F(tToneLibraryTest, RhythmExerciseGeneratesAPercussionScoreFromTheGenerator)
{
  auto setup = RhythmSetup({nvQuarter, nvEighth}, {}, tTimeSignatureIndex::ts3_4, 2);
  setup->SetMelodySource(tMelodySource::msGeneratedRhythm);
  kvEngineTest::tQuestionScore score;
  score.List->Clear();
  score.List->Key().SetSignature(3);
  score.List->SheetParams().SetOption(tSheetParamsOption::soShowKeySignatures, true);
  tVGRhythm generator;
  generator.SetExerciseSetup(setup.get());
  ASSERT_NE(generator.RhythmGenerator(), nullptr);
  EXPECT_EQ(generator.ScoreLibGenerator(), nullptr);
  EXPECT_EQ(generator.BarCount(), 2);
  EXPECT_EQ(generator.ShortestNoteValue(), nvEighth);

  // The event form: the voice is added, the score becomes a percussion score in key 0.
  generator.GenerateNew(*score.List, [&] { return AddQuestionVoice(*score.List); });
  ASSERT_EQ(score.List->Count(), 1);
  tVoiceStaff* voice = score.List->Items(0);
  EXPECT_EQ(score.List->Key().Signature(), 0);
  EXPECT_FALSE(score.List->SheetParams().GetOption(tSheetParamsOption::soShowKeySignatures));
  ASSERT_EQ(score.List->SheetParams().Staves().Count(), 1);
  EXPECT_EQ(score.List->SheetParams().Staves().Items(0)->ClefType(), tClefType::ctPercussionLine);
  EXPECT_EQ(score.List->SheetParams().ShortestNoteValue(), nvEighth);
  EXPECT_FALSE(score.List->SheetParams().ContainsAccidentals());
  EXPECT_EQ(score.List->Playtype().NoteArticulation(), tNoteArticulationFileV6::naMelodic);
  EXPECT_EQ(voice->GetTotalDuration(0, voice->Count() - 1), 2 * 5040);
  for (const tNote* note : *voice)
    EXPECT_TRUE(note->IsRest() || note->IsPercussive());

  // The given-voice form never repeats the previous rhythm when a second run differs.
  kvEngineTest::tQuestionScore given;
  uint32_t previous = 0;
  for (int i = 0; i < 20; ++i) {
    generator.GenerateQuestion(given.Voice, *given.List);
    EXPECT_EQ(given.Voice->MidiProfile(), tVoiceMidiProfile::vmpClap);
    EXPECT_EQ(generator.HashOfLastVoice(), given.Voice->GetHash());
    EXPECT_NE(given.Voice->GetHash(), previous) << i;
    previous = given.Voice->GetHash();
  }

  // A melody source other than the rhythm generator's is reported, the rhythm is made all the same.
  setup->SetMelodySource(tMelodySource::msGeneratedPitchRhythm);
  tWarnCatcher warnings;
  generator.GenerateQuestion(given.Voice, *given.List);
  EXPECT_TRUE(warnings.Contains(QStringLiteral("MelodySource:msGeneratedPitchRhythm")));
  EXPECT_GT(given.Voice->Count(), 0);

  // From the score library: without a current score there are no bars to count (reported).
  setup->SetMelodySource(tMelodySource::msScoreLibrary);
  generator.SetExerciseSetup(setup.get());
  ASSERT_NE(generator.ScoreLibGenerator(), nullptr);
  EXPECT_EQ(generator.ShortestNoteValue(), nvQuarter);
  warnings.Clear();
  EXPECT_EQ(generator.BarCount(), 0);
  EXPECT_TRUE(warnings.Contains(QStringLiteral("CurrentScoreHasRhythm=false")));
}

TEST(tRhythmCorrectionTest, DivisionsAndNeighbouringChanges)
{
  kvEngineTest::tQuestionScore score;
  tVGRhythmCorrection generator;
  // Only divisions: a dotted quarter becomes quarter + eighth, a half two quarters.
  kvEngineTest::FillVoice(*score.Voice, "q.60 e60 h60");
  generator.CollectChanges(*score.Voice, nvEighth, true);
  generator.ChooseChanges(3);
  ASSERT_EQ(generator.ChosenChanges().Count(), 2);
  tVoiceStaff target(true, tVoiceRole::vrQuestion, QStringLiteral("target"));
  generator.ApplyChanges(*score.Voice, target);
  EXPECT_EQ(RhythmText(target), QStringLiteral("q e e q q"));
  EXPECT_TRUE(generator.GetChangeIndexSet().test(0));
  EXPECT_TRUE(generator.GetChangeIndexSet().test(2));

  // Removal, insertion, and the candidate rules: tied notes and the rests' neighbours.
  kvEngineTest::FillVoice(*score.Voice, "e60 ~e60 qr qr qr");
  generator.CollectChanges(*score.Voice, nvEighth, false);
  EXPECT_EQ(generator.PossibleChanges(tRhythmChangeType::rcRemove).Count(), 0);
  EXPECT_EQ(generator.PossibleChanges(tRhythmChangeType::rcDivide).Count(), 0);
  ASSERT_EQ(generator.PossibleChanges(tRhythmChangeType::rcInsert).Count(), 3);
  // Candidates at notes 2, 3, 4 with at most 3 changes: note 3 first leaves one change, note 2
  // or 4 first leaves the other end, so two.
  int ones = 0;
  int twos = 0;
  for (int seed = 1; seed <= 200; ++seed) {
    OSSetRandSeed(seed);
    generator.CollectChanges(*score.Voice, nvEighth, false);
    generator.ChooseChanges(3);
    const tSetOfByte set = generator.GetChangeIndexSet();
    if (set.count() == 1) {
      EXPECT_TRUE(set.test(3)) << seed;
      ++ones;
    } else {
      EXPECT_TRUE(set.test(2) && set.test(4) && set.count() == 2) << seed;
      ++twos;
    }
  }
  EXPECT_GT(ones, 0);
  EXPECT_GT(twos, 0);
  generator.CollectChanges(*score.Voice, nvEighth, false);
  generator.ChooseChanges(1);
  generator.ApplyChanges(*score.Voice, target);
  const int changed = generator.ChosenChanges().Items(0).NoteIndex;
  EXPECT_FALSE(target.Items(changed)->IsRest());
  EXPECT_EQ(target.Items(changed)->Tone(), 60);  // sounds like the note before it
  EXPECT_TRUE(target.Items(1)->IsTiedBackward());

  kvEngineTest::FillVoice(*score.Voice, "q60 q62 q64");
  generator.CollectChanges(*score.Voice, nvQuarter, false);
  generator.ChooseChanges(1);
  generator.ApplyChanges(*score.Voice, target);
  EXPECT_EQ(target.Count(), 3);
  EXPECT_TRUE(target.Items(generator.ChosenChanges().Items(0).NoteIndex)->IsRest());
}

TEST_F(tToneLibraryTest, RhythmCorrectionChangesTheQuestionVoiceOnly)
{
  auto setup = RhythmSetup({nvQuarter, nvHalf, nvEighth}, {nvQuarter}, tTimeSignatureIndex::ts4_4, 2);
  setup->SetMelodySource(tMelodySource::msGeneratedRhythm);
  setup->SetMaxChanges(2);
  kvEngineTest::tQuestionScore score;
  auto* given = new tVoiceStaff(true, tVoiceRole::vrAccompany, QStringLiteral("given"));
  score.List->Add(given);
  tVGRhythmCorrection generator;
  generator.SetExerciseSetup(setup.get());
  for (int seed = 1; seed <= 100; ++seed) {
    OSSetRandSeed(seed);
    generator.GenerateNew(given, *score.List);
    const tSetOfByte changes = generator.GetChangeIndexSet();
    ASSERT_GE(changes.count(), 1u) << seed;
    EXPECT_LE(changes.count(), 2u) << seed;
    EXPECT_EQ(score.Voice->GetTotalDuration(0, score.Voice->Count() - 1),
              given->GetTotalDuration(0, given->Count() - 1))
        << seed;
    EXPECT_NE(RhythmText(*score.Voice), RhythmText(*given)) << seed;
  }
  // Examples go on a second percussion stave.
  generator.SetExampleMode(true);
  generator.GenerateNew(given, *score.List);
  EXPECT_EQ(score.Voice->StaffDestStave(), 1);
  EXPECT_EQ(score.List->SheetParams().Staves().Items(1)->ClefType(), tClefType::ctPercussionLine);
}

TEST_F(tToneLibraryTest, RhythmCorrectionWithoutPossibleChanges)
{
  // Two tied eighths: no note can be removed or divided (not even with shorter values). With ties
  // allowed the tie is dropped and a change is made; without, the alert is shown and the question
  // gets the rhythm unchanged.
  auto setup = RhythmSetup({nvEighth}, {}, tTimeSignatureIndex::ts2_4, 1);
  setup->SetMelodySource(tMelodySource::msGeneratedRhythm);
  setup->SetMaxChanges(2);
  kvEngineTest::tQuestionScore score;
  tVGRhythmCorrection generator;
  generator.SetExerciseSetup(setup.get());
  tVoiceStaff source(true, tVoiceRole::vrAccompany, QStringLiteral("source"));
  for (bool ties : {false, true}) {
    setup->SetTies(ties);
    kvEngineTest::FillVoice(source, "e60 ~e60");
    kvEngineTest::FillVoice(*score.Voice, "q62 q62 q62");
    tReports reports;
    generator.MakeChanges(source, *score.Voice, *score.List);
    if (ties) {
      EXPECT_EQ(reports.fDialogs.Count(), 0);
      ASSERT_EQ(generator.ChosenChanges().Count(), 1);
      EXPECT_EQ(generator.ChosenChanges().Items(0).ChangeType, tRhythmChangeType::rcRemove);
      EXPECT_FALSE(source.Items(1)->IsTiedBackward());
      EXPECT_EQ(RhythmText(*score.Voice), generator.ChosenChanges().Items(0).NoteIndex == 0 ? QStringLiteral("er e")
                                                                                             : QStringLiteral("e er"));
    } else {
      EXPECT_EQ(reports.fDialogs.Count(), 1);
      EXPECT_EQ(generator.ChosenChanges().Count(), 0);
      EXPECT_TRUE(generator.GetChangeIndexSet().none());
      EXPECT_EQ(RhythmText(*score.Voice), QStringLiteral("e ~e"));
    }
  }

  // A forced percussive question: the target on a percussion line, clapped, every note percussive.
  setup->SetForcePercussive(true);
  kvEngineTest::FillVoice(source, "q60 e62 e64");
  generator.MakeChanges(source, *score.Voice, *score.List);
  EXPECT_EQ(score.List->SheetParams().Staves().Items(0)->ClefType(), tClefType::ctPercussionLine);
  EXPECT_EQ(score.Voice->MidiProfile(), tVoiceMidiProfile::vmpClap);
  for (const tNote* note : *score.Voice)
    EXPECT_TRUE(note->IsRest() || note->IsPercussive());
}
