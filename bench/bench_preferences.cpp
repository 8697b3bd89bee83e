// Building the preferences' pages: every page of the master list shown once (ShowDetailSettings,
// rows with check boxes, radio buttons, steppers, combo boxes and their lists). The reference
// builds as many plain rows holding one label each in a list of the same size: what any list of
// that length pays for its row widgets.

#include "controls/uCustomListBoxItems.h"
#include "foundation/uOSCommon_Paths.h"
#include "screens/setup/frPreferences.h"
#include "sound/uProfiles.h"
#include "users/uClientSettings.h"
#include "users/uLogin.h"
#include "users/uUserSettings.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

struct tBenchPreferences
{
  QTemporaryDir Dir;
  std::unique_ptr<tProfiles> Profiles;
  std::unique_ptr<QWidget> Host;
  std::vector<int> Pages;
  int Rows = 0;

  tBenchPreferences()
  {
    qputenv("XDG_DATA_HOME", Dir.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", Dir.filePath(QStringLiteral("config")).toLocal8Bit());
    gPath.Init();
    gClientSettings = std::make_unique<tClientSettings>();
    gUserSettings = std::make_unique<tUserSettings>();
    gLocalUsers = std::make_unique<tMainUserFileList>(nullptr, gPath.UserIndexFile(), gPath.ResultsIndexFile(),
                                                      gPath.UsersFolder());
    gLocalUsers->PerformLocalAutoLogin();
    Profiles = std::make_unique<tProfiles>();
    Host = std::make_unique<QWidget>();
    Host->resize(900, 700);
    tPreferencesFrame* frame = tPreferencesFrame::CreateShow(Host.get(), int(tPreferenceSettingID::VocalRange));
    Host->show();
    for (int i = 0; i < frame->ListBox_MasterList->Count(); ++i) {
      const int tag = frame->ListBox_MasterList->ListItems(i)->Tag();
      if (tag <= 100)
        continue;
      Pages.push_back(tag);
      frame->ShowDetailSettings(tag);
      Rows += frame->ListBox_Detail->Count();
    }
  }
  ~tBenchPreferences()
  {
    if (tPreferencesFrame* frame = tPreferencesFrame::Instance())
      frame->Aftershow();
    tPreferencesFrame::FreeInstance();
    Host.reset();
    Profiles.reset();
    gLocalUsers.reset();
    gUserSettings.reset();
    gClientSettings.reset();
  }
};

std::unique_ptr<tBenchPreferences> gBench;

tBenchPreferences& Bench()
{
  if (!gBench)
    gBench = std::make_unique<tBenchPreferences>();
  return *gBench;
}

void BM_ShowEveryPreferencesPage(benchmark::State& aState)
{
  tBenchPreferences& bench = Bench();
  tPreferencesFrame* frame = tPreferencesFrame::Instance();
  for (auto _ : aState)
    for (int page : bench.Pages) {
      frame->ShowDetailSettings(page);
      benchmark::DoNotOptimize(frame->ListBox_Detail->Count());
    }
  aState.SetItemsProcessed(aState.iterations() * bench.Rows);
  aState.counters["pages"] = double(bench.Pages.size());
  aState.counters["rows"] = double(bench.Rows);
}
BENCHMARK(BM_ShowEveryPreferencesPage)->Unit(benchmark::kMillisecond);

// The reference: the same number of rows, each one label, in a list as wide as the detail list,
// cleared and filled page by page like the pages.
void BM_ReferencePlainLabelRows(benchmark::State& aState)
{
  tBenchPreferences& bench = Bench();
  tPreferencesFrame* frame = tPreferencesFrame::Instance();
  TListBox list(bench.Host.get());
  list.setGeometry(frame->ListBox_Detail->geometry());
  list.show();
  const int perPage = bench.Rows / int(bench.Pages.size());
  for (auto _ : aState)
    for (size_t page = 0; page < bench.Pages.size(); ++page) {
      list.BeginUpdate();
      list.Clear();
      for (int i = 0; i < perPage; ++i) {
        auto* row = new tListBoxItemSubControls(&list, false, false, -1);
        row->SetHeight(29);
        row->AddLabel(QStringLiteral("Row %1").arg(i));
      }
      list.EndUpdate();
      benchmark::DoNotOptimize(list.Count());
    }
  aState.SetItemsProcessed(aState.iterations() * perPage * int(bench.Pages.size()));
}
BENCHMARK(BM_ReferencePlainLabelRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gBench.reset();  // widgets go before the application
  return 0;
}
