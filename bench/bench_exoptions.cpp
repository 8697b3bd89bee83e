// What opening the exercise options costs: the panel's CreateShow for melody imitation (the
// exercise kind with the most option rows: every row rebuilt from the options tree, with its
// switch, stepper or combo box and the lines below it), beside the reference measured in the
// same run: as many plain list rows, each with a check box, built the same way (one list update,
// the old rows freed first).
// Run: build/rel/bench/bench_exoptions

#include "controls/dmStyling.h"
#include "controls/uCustomListBoxItems.h"
#include "engine/uExcBaseShared.h"
#include "screens/setup/frExerciseSettings.h"
#include "screens/setup/uVMExerciseSettings.h"

#include <QApplication>
#include <QCheckBox>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct tScene
{
  tScene()
  {
    GetDataModuleStyling();
    // Without a kernel the model shows what it is given: the keys melody imitation offers.
    VM = std::make_unique<tVMExerciseSettings>();
    VM->DoLanguageLoaded(nullptr);
    const tExControlSettings settings(tExerciseID::excMelodyImit);
    tGUIExerciseSettings keys = tVMExerciseSettings::FromControlledSettings(settings.AvailableSet());
    keys.Include(tGUIExerciseSetting::xseUpperScreenInstrument);
    keys.Include(tGUIExerciseSetting::xseLowerScreenInstrument);
    for (int s = 0; s < tVMExerciseSettings::cSectionCount; ++s)
      for (int i = 0; i < VM->GetSection(s)->Count(); ++i)
        if (tUIEMainExerciseSettingBase* element = VM->GetSection(s)->GetItem(i)) {
          element->SetAvailableElements(keys);
          element->SetEnabledElements(keys);
        }
    Host.resize(350, 800);
    Host.show();
    tExerciseSettingsFrame::CreateShow(&Host, VM.get());
    Rows = tExerciseSettingsFrame::Frame()->ListBox_ExerciseSettings()->Count();
    Reference.resize(350, 800);
    Reference.show();
  }
  ~tScene() { tExerciseSettingsFrame::FreeFrame(); }

  QWidget Host;
  std::unique_ptr<tVMExerciseSettings> VM;
  int Rows = 0;
  TListBox Reference;
};

// Made on first use, freed before the application object goes.
std::unique_ptr<tScene> gScene;

tScene& Scene()
{
  if (!gScene)
    gScene = std::make_unique<tScene>();
  return *gScene;
}

void BM_ExerciseOptionsCreateShow(benchmark::State& aState)
{
  tScene& scene = Scene();
  for (auto _ : aState)
    tExerciseSettingsFrame::CreateShow(&scene.Host, scene.VM.get());
  aState.counters["rows"] = scene.Rows;
}
BENCHMARK(BM_ExerciseOptionsCreateShow)->Unit(benchmark::kMillisecond);

void BM_PlainRowsWithCheckBox(benchmark::State& aState)
{
  tScene& scene = Scene();
  TListBox& list = scene.Reference;
  for (auto _ : aState) {
    list.BeginUpdate();
    list.Clear();
    for (int i = 0; i < scene.Rows; ++i) {
      auto* row = new TListBoxItem(&list);
      row->SetHeight(30);
      row->SetText(QStringLiteral("Row %1").arg(i));
      auto* box = new QCheckBox(row->EnsureWidget());
      box->move(320, 5);
      box->show();
    }
    list.EndUpdate();
  }
  aState.counters["rows"] = scene.Rows;
}
BENCHMARK(BM_PlainRowsWithCheckBox)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gScene.reset();
  return 0;
}
