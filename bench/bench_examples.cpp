// What the setup screen's score example costs before anything sounds: PlayScoreReference of a
// 200-bar four-voice library score (a converted copy of the chosen passage with its voice roles,
// then the player filled and started), beside the reference measured in the same run: the
// player's own AddVoiceList + PlayBuffer of the same voice list. The player runs on fake MIDI
// ports without its timer, so nothing plays; each iteration stops and clears it again.
// Run: build/rel/bench/bench_examples

#include "library/uLessonScoreRefs.h"
#include "library/uScoreLibrary.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "screens/setup/uVMExSetup.h"
#include "sound/kvFakeMidiSystem.h"
#include "sound/uMidiDevices.h"
#include "sound/uMidiPlayer.h"
#include "sound/uProfiles.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int cBars = 200;
constexpr int cVoices = 4;

struct tScene
{
  tScene()
  {
    System.fOutputs = {{"Synth", true}};
    const QString root = Dir.path() + "/";
    Devices = std::make_unique<tMidiDevices>(root, root, QString(), nullptr);
    Devices->Output()->SetUserChosenPitchDevice("Synth");
    Devices->Output()->SetUserChosenPercussionDevice("Synth");
    Profiles = std::make_unique<tProfiles>();
    Player = std::make_unique<tMidiPlayer>(false);

    // Four voices of quarter notes, 200 bars of 4/4.
    tVoiceListEdit edit(false);
    edit.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    edit.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    for (int v = 0; v < cVoices; ++v) {
      auto* voice =
          new tVoiceStaff(true, v == 0 ? tVoiceRole::vrQuestion : tVoiceRole::vrNone, QStringLiteral("v%1").arg(v));
      edit.Add(voice);
      voice->SetStaffDestStave(0);
      voice->SetVisible(true);
      voice->BeginUpdate();
      for (int n = 0; n < cBars * 4; ++n) {
        auto* note = new tNote(48 + 7 * v + n % 5, 0, -1, tNoteEvaluation::neNotEvaluated);
        note->SetRhythmProperties(tNoteValue::nvQuarter, tNoteType::ntNormal, false);
        voice->AddMonophonicNote(note);
      }
      voice->EndUpdate();
    }
    Score = tLibScore::CreateForCreator("bench");
    Score->AssignVoiceList(&edit);
    Score->SetTempo(96);
    Reference =
        tLessonScoreReference::CreateFromScore(Score.get(), tScoreRefConfigSet{tScoreRefConfig::tsrcAccompanying});
    Reference->SetPositionsFullScore();
  }
  ~tScene() { Player->ClearAll(true, true); }

  QTemporaryDir Dir;
  tFakeMidiSystem System;
  std::unique_ptr<tMidiDevices> Devices;
  std::unique_ptr<tProfiles> Profiles;
  std::unique_ptr<tMidiPlayer> Player;
  std::unique_ptr<tLibScore> Score;
  std::unique_ptr<tLessonScoreReference> Reference;
};

tScene& Scene()
{
  static tScene scene;
  return scene;
}

void BM_PlayScoreReference(benchmark::State& aState)
{
  tScene& scene = Scene();
  for (auto _ : aState) {
    tVMExSetupMain::PlayScoreReference(scene.Reference.get(), 100);
    aState.PauseTiming();
    scene.Player->ClearAll(true, true);
    aState.ResumeTiming();
  }
  aState.counters["notes"] = cBars * 4 * cVoices;
}

// The reference: the same voice list straight into the player.
void BM_AddVoiceListPlayBuffer(benchmark::State& aState)
{
  tScene& scene = Scene();
  tVoiceListStaff* list = scene.Score->VoiceList();
  for (auto _ : aState) {
    scene.Player->ClearAll(true, true);
    scene.Player->AddVoiceList(list, 0, -1);
    scene.Player->PlayBuffer(true);
    aState.PauseTiming();
    scene.Player->ClearAll(true, true);
    aState.ResumeTiming();
  }
  aState.counters["notes"] = cBars * 4 * cVoices;
}

BENCHMARK(BM_PlayScoreReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddVoiceListPlayBuffer)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
