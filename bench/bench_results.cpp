// Opening the results browser on a user with 5 000 stored results in three courses: the result
// file read and sorted into the tree with every sum (PrepareResults(true)), the overview listed,
// then the all-results group opened (5 000 result rows). The reference reads the same result
// file alone (LoadResults): what any view of these results pays before it shows anything.

#include "foundation/uOSCommon_Paths.h"
#include "screens/results/frResults.h"
#include "screens/results/uVMResults.h"
#include "users/uClientSettings.h"
#include "users/uLogin.h"
#include "users/uResults.h"
#include "users/uResultsTree.h"
#include "users/uUserSettings.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int cResults = 5000;
constexpr int cCourses = 3;

struct tBenchUser
{
  QTemporaryDir Dir;
  std::unique_ptr<QWidget> Host;

  tBenchUser()
  {
    qputenv("XDG_DATA_HOME", Dir.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", Dir.filePath(QStringLiteral("config")).toLocal8Bit());
    gPath.Init();
    gClientSettings = std::make_unique<tClientSettings>();
    gUserSettings = std::make_unique<tUserSettings>();
    gLocalUsers = std::make_unique<tMainUserFileList>(nullptr, gPath.UserIndexFile(), gPath.ResultsIndexFile(),
                                                      gPath.UsersFolder());
    gLocalUsers->PerformLocalAutoLogin();
    tExerciseType type;
    type.SetFromExerciseID(tExerciseID::excIntvalId, tExSourceMaterial::esmNotSet);
    double date = 45000;
    for (int i = 0; i < cResults; ++i) {
      tResultInfo result;
      result.SetExerciseType(type);
      const int course = i % cCourses;
      result.InitCourseResult(uint64_t(7000 + course), (i / 3) % 8, (i / 24) % 12, -1,
                              QStringLiteral("Course %1").arg(course), QStringLiteral("Module"),
                              QStringLiteral("Lesson"));
      result.SetQuestionsInLesson(10);
      result.SetQuestionsAnswered(int16_t(6 + i % 5));
      result.SetScore(float((i * 37) % 101));
      result.SetPassLevels(80, 60);
      result.SetDurationS(float(60 + i % 30));
      result.SetAnswerDurationS(float(20 + i % 10));
      result.SetDateTime(date += 0.01);
      result.SetUserID(gResultsLoginUser->LoadedUserID());
      gResultsLoginUser->SaveResult(result);
    }
    gVMResults = tVMResults::Create();
    Host = std::make_unique<QWidget>();
    Host->resize(1062, 600);
  }
  ~tBenchUser()
  {
    tResultsFrame::FreeInstance();
    Host.reset();
    gVMResults.reset();
    gLocalUsers.reset();
    gUserSettings.reset();
    gClientSettings.reset();
  }
};

std::unique_ptr<tBenchUser> gBenchUser;

tBenchUser& BenchUser()
{
  if (!gBenchUser)
    gBenchUser = std::make_unique<tBenchUser>();
  return *gBenchUser;
}

void BM_ResultsBrowserOpenAndAllResults(benchmark::State& aState)
{
  tBenchUser& bench = BenchUser();
  for (auto _ : aState) {
    tResultsFrame* frame = tResultsFrame::CreateShow(bench.Host.get(), nullptr);
    // The overview starts with statistics, all results, customised exercises.
    frame->DoListBoxClick(frame->ListBox_Results->ListItems(1));
    benchmark::DoNotOptimize(frame->ListBox_Results->Count());
    frame->Aftershow();
  }
  aState.SetItemsProcessed(aState.iterations() * cResults);
}
BENCHMARK(BM_ResultsBrowserOpenAndAllResults)->Unit(benchmark::kMillisecond);

// The reference: the result file read alone.
void BM_ReferenceLoadResults(benchmark::State& aState)
{
  BenchUser();
  for (auto _ : aState) {
    gResultsLoginUser->LoadResults();
    benchmark::DoNotOptimize(gResultsLoginUser->Count());
  }
  aState.SetItemsProcessed(aState.iterations() * cResults);
}
BENCHMARK(BM_ReferenceLoadResults)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gBenchUser.reset();  // widgets go before the application
  return 0;
}
