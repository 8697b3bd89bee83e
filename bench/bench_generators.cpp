// What one generated question costs: a random rhythm (the pattern walk), a melody over a scale
// and over a chord progression (rhythm, chord walk, step table, weighted walk) and a rhythm
// error question (rhythm, candidates, changes).

#include "engine/uVoiceGeneratorMelody.h"
#include "engine/uVoiceGeneratorRhythm.h"
#include "foundation/uRandom.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "setup/uExSetup.h"
#include "theory/uToneLibrary.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using enum tNoteValue;
using enum tNoteType;

// A question score on one stave with its question voice.
struct tScore
{
  tScore() : List(std::make_unique<tVoiceListQuestion>(true))
  {
    List->SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    Voice = new tVoiceStaff(true, tVoiceRole::vrQuestion, QStringLiteral("question"));
    List->Add(Voice);
  }
  std::unique_ptr<tVoiceListQuestion> List;
  tVoiceStaff* Voice = nullptr;
};

template <class tSetup>
void OnlyNormalValues(tSetup& aSetup, tNoteValueSet aNotes, tNoteValueSet aRests)
{
  for (int t = 0; t < EnumCount<tNoteType>(); ++t) {
    aSetup.SetSelectedNoteValues(EnumFromOrd<tNoteType>(t), {});
    aSetup.SetSelectedRestValues(EnumFromOrd<tNoteType>(t), {});
  }
  for (int id = 0; id < 16; ++id)
    aSetup.SetSelectedPattern(id, false);
  aSetup.SetSelectedNoteValues(ntNormal, aNotes);
  aSetup.SetSelectedRestValues(ntNormal, aRests);
  aSetup.SetTimeSignatures(tTimeSignatureIndexSet{tTimeSignatureIndex::ts4_4});
  aSetup.SetBarCount(4);
}

// Four bars of 4/4 from quarters, eighths, sixteenths and their rests, ties on.
void BM_RhythmGenerate4Bars(benchmark::State& aState)
{
  auto setup = tRhythmExSetup::Create(tExerciseID::excRhythmRead);
  OnlyNormalValues(*setup, {nv16th, nvEighth, nvQuarter}, {nvEighth, nvQuarter});
  setup->SetTies(true);
  tVGRhythmGenerator generator;
  generator.SetExerciseSetup(setup.get());
  tScore score;
  OSSetRandSeed(1);
  for (auto _ : aState)
    generator.GenerateQuestion(score.Voice, *score.List);
  aState.SetItemsProcessed(aState.iterations());
}
BENCHMARK(BM_RhythmGenerate4Bars);

// Four bars of eighths and quarters in C major (aState.range(0) 0) or over the progression
// C Am F G C (1), largest interval a fifth.
void BM_MelodyGenerate4Bars(benchmark::State& aState)
{
  auto setup = tMelodyExSetup::Create(tExerciseID::excMelodyDict);
  setup->SetMelodySource(tMelodySource::msGeneratedPitchRhythm);
  OnlyNormalValues(*setup, {nvEighth, nvQuarter}, {});
  if (aState.range(0) == 1) {
    setup->SetGeneratedPitchType(tMelodyGeneratedTypeFileV6::mgtChordProg);
    setup->SetPredefinedProgressionID(3);
  }
  setup->SetMaxInterval(4);
  tVGMelodyGenerator generator;
  generator.SetExerciseSetup(setup.get());
  tScore score;
  OSSetRandSeed(1);
  for (auto _ : aState)
    generator.GenerateQuestion(score.Voice, *score.List);
  aState.SetItemsProcessed(aState.iterations());
}
BENCHMARK(BM_MelodyGenerate4Bars)->Arg(0)->Arg(1);

// A rhythm error question: four bars written into a given voice, two changes in the question.
void BM_RhythmCorrectionQuestion(benchmark::State& aState)
{
  auto setup = tRhythmExSetup::Create(tExerciseID::excRhythmCorr);
  OnlyNormalValues(*setup, {nvEighth, nvQuarter, nvHalf}, {nvQuarter});
  setup->SetMelodySource(tMelodySource::msGeneratedRhythm);
  setup->SetMaxChanges(2);
  tVGRhythmCorrection generator;
  generator.SetExerciseSetup(setup.get());
  tScore score;
  auto* given = new tVoiceStaff(true, tVoiceRole::vrAccompany, QStringLiteral("given"));
  score.List->Add(given);
  OSSetRandSeed(1);
  for (auto _ : aState)
    generator.GenerateNew(given, *score.List);
  aState.SetItemsProcessed(aState.iterations());
}
BENCHMARK(BM_RhythmCorrectionQuestion);

}  // namespace

int main(int argc, char** argv)
{
  gToneLibrary = std::make_unique<tToneLibrary>();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gToneLibrary.reset();
  return 0;
}
