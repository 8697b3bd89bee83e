// What opening a group of the exercise setup screen costs: chord identification's definition
// boxes and rhythm dictation's note-value buttons, each rebuilt in the screen's detail list, beside
// as many plain check-box rows built in the same list in the same run.

#include "controls/dmStyling.h"
#include "controls/uCustomListBoxItems.h"
#include "screens/setup/frExSetupMain.h"
#include "theory/uToneLibrary.h"

#include <QApplication>
#include <QCheckBox>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using enum tExSetupSettingID;

struct tScreen
{
  std::unique_ptr<QWidget> Host;
  std::unique_ptr<tExSetupBase> Setup;
};

// The screen (one per process) showing aExercise's setup as the course editor would.
tScreen screen;

tScreen& Show(tExerciseID aExercise)
{
  if (!screen.Host) {
    screen.Host = std::make_unique<QWidget>();
    screen.Host->resize(1000, 800);
    screen.Host->show();
  }
  screen.Setup = tExSetupBase::CreateType(aExercise);
  tExSetupMainFrame::CreateShow(screen.Host.get(), tExSetupShowMode::exmCourseEditor, nullptr, screen.Setup.get(),
                                nullptr);
  tExSetupMainFrame::Instance()->SetMinimizeHeight(false);
  tExSetupMainFrame::Instance()->ParentPositionChanged(QRectF(screen.Host->rect()));
  QCoreApplication::processEvents();
  return screen;
}

int OpenGroup(tExSetupSettingID aGroup)
{
  tExSetupMainFrame* frame = tExSetupMainFrame::Instance();
  frame->ActiveFrameCtrl()->ReBuildDetailList(nullptr, Ord(aGroup));
  return frame->ListBox_DetailList->Count();
}

void OpenGroupBench(benchmark::State& aState, tExerciseID aExercise, tExSetupSettingID aGroup)
{
  Show(aExercise);
  int rows = 0;
  for (auto _ : aState)
    rows = OpenGroup(aGroup);
  aState.counters["rows"] = rows;
  aState.SetItemsProcessed(aState.iterations() * rows);
}

// The same number of rows, each a plain check box, in the same list.
void PlainRowsBench(benchmark::State& aState, tExerciseID aExercise, tExSetupSettingID aGroup)
{
  Show(aExercise);
  const int rows = OpenGroup(aGroup);
  TListBox* list = tExSetupMainFrame::Instance()->ListBox_DetailList;
  for (auto _ : aState) {
    list->BeginUpdate();
    list->Clear();
    for (int i = 0; i < rows; ++i) {
      auto* row = new tListBoxItemSubControls(list, true, false, i);
      row->SetHeight(34);
      row->AddCheckBox(false)->setText(QStringLiteral("Row %1").arg(i));
    }
    list->EndUpdate();
  }
  aState.counters["rows"] = rows;
  aState.SetItemsProcessed(aState.iterations() * rows);
}

void BM_OpenChordMultipleChoice(benchmark::State& aState)
{
  OpenGroupBench(aState, tExerciseID::excChordId, ecsMultipleChoice);
}
BENCHMARK(BM_OpenChordMultipleChoice)->Unit(benchmark::kMillisecond);

void BM_PlainRowsAsManyAsChords(benchmark::State& aState)
{
  PlainRowsBench(aState, tExerciseID::excChordId, ecsMultipleChoice);
}
BENCHMARK(BM_PlainRowsAsManyAsChords)->Unit(benchmark::kMillisecond);

void BM_OpenRhythmNoteValues(benchmark::State& aState)
{
  OpenGroupBench(aState, tExerciseID::excRhythmDict, ecsNoteValues);
}
BENCHMARK(BM_OpenRhythmNoteValues)->Unit(benchmark::kMillisecond);

void BM_PlainRowsAsManyAsNoteValueRows(benchmark::State& aState)
{
  PlainRowsBench(aState, tExerciseID::excRhythmDict, ecsNoteValues);
}
BENCHMARK(BM_PlainRowsAsManyAsNoteValueRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  DataModule_Styling = std::make_unique<TDataModule_Styling>();
  gToneLibrary = std::make_unique<tToneLibrary>();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The screen goes with its host, before the application.
  screen.Host.reset();
  screen.Setup.reset();
  gToneLibrary.reset();
  return 0;
}
