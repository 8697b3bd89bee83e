// The students' results screen updating offline (no downloads) on 200 cached students with 50
// results each in one course: UpdateUsers with the students' trees already built (what a class
// change or a date change pays) and with the trees rebuilt first (what a new result or a new
// class list pays). Beside them, in the same run, the two model steps every update runs over
// the listed students: ApplyResultFilter and CalculateStatistics.

#include "foundation/uOSCommon_Paths.h"
#include "screens/results/frUsersResults.h"
#include "users/uClasses.h"
#include "users/uCloudCacheUsers.h"
#include "users/uResults.h"
#include "users/uResultsTree.h"
#include "users/uUserProfile.h"

#include <QApplication>
#include <QBuffer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// 200 students with 50 results each put 10 000 results in the cache.
constexpr int cStudents = 200;
constexpr int cResultsPerStudent = 50;

struct tBenchTeacher
{
  QTemporaryDir Dir;
  std::unique_ptr<QWidget> Host;
  tUsersResultsFrame* Frame = nullptr;

  tBenchTeacher()
  {
    // Data, settings and home all point into Dir before gPath.Init runs, and the cloud account is
    // then marked as logged in.
    qputenv("XDG_DATA_HOME", Dir.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", Dir.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("HOME", Dir.path().toLocal8Bit());
    gPath.Init();
    gPath.SetCloudAccountLoggedIn(true, QStringLiteral("acc"), tCloudApiVersion::cavApi12);
    SetMainUserListCloudModeProvider([] { return true; });
    gCloudCacheUsers = std::make_unique<tCloudCacheUsers>();
    gCloudCacheUsers->LoadAccountUsers(QStringLiteral("acc"));
    // A user list page for 200 students named s0 to s199, each with its index as last name, read
    // as if it came from the cloud to fill the cache.
    QByteArray page = "<answer><userCount>" + QByteArray::number(cStudents) + "</userCount>";
    for (int i = 0; i < cStudents; ++i)
      page += "<user><username>s" + QByteArray::number(i) + "</username><firstname>Student</firstname><lastname>" +
              QByteArray::number(i) + "</lastname><access>1</access></user>";
    page += "</answer>";
    QBuffer stream(&page);
    stream.open(QIODevice::ReadOnly);
    gCloudCacheUsers->UpdateUsersFromCloudXMLList(tCloudApiVersion::cavApi12, stream, 0);
    tExerciseType type;
    type.SetFromExerciseID(tExerciseID::excIntvalId, tExSourceMaterial::esmNotSet);
    // Every cached student gets 50 results in one course; result r of student i scores (i*7 +
    // r*13) % 101, so student 2's result 3 scores 53, and the date 45000 + r differs for each
    // result.
    for (int i = 0; i < gCloudCacheUsers->Count(); ++i) {
      tResultMemoryList* results = gCloudCacheUsers->GetItem(i)->GetResultList();
      for (int r = 0; r < cResultsPerStudent; ++r) {
        auto result = std::make_unique<tResultInfo>();
        result->SetExerciseType(type);
        result->InitCourseResult(77, r % 5, r % 10, -1, QStringLiteral("Course"), QStringLiteral("Module"),
                                 QStringLiteral("Lesson"));
        result->SetQuestionsInLesson(10);
        result->SetQuestionsAnswered(10);
        result->SetScore(float((i * 7 + r * 13) % 101));
        result->SetPassLevels(80, 60);
        result->SetDurationS(90);
        result->SetDateTime(45000 + r);
        results->Add(result.release());
      }
    }
    // The frame is shown inside a host widget of fixed size.
    Host = std::make_unique<QWidget>();
    Host->resize(1140, 604);
    Frame = tUsersResultsFrame::CreateShow(Host.get(), [](tSender, tWindowShowing, bool, tWindowShowingAction,
                                                           tNotifyEvent) {});
    // The students in no class (showing the frame chose none: there is no login user).
    gClasses.SetSelectedClassID(-1);
    // Filtering has to list all 200 students; otherwise qFatal stops the program before any
    // benchmark runs.
    Frame->FilterUsers();
    if (Frame->FilteredUserList().Count() != cStudents)
      qFatal("bench_teacher: %d students listed", Frame->FilteredUserList().Count());
    // One update here builds the students' trees, so BM_UpdateUsers200x50 times updates whose
    // trees are already built.
    Frame->UpdateUsers(600, false);
  }
  ~tBenchTeacher()
  {
    // The frame is freed before its host and before the cache it lists, and the cloud-mode
    // provider is cleared last.
    tUsersResultsFrame::FreeInstance();
    Host.reset();
    gCloudCacheUsers.reset();
    SetMainUserListCloudModeProvider(nullptr);
  }
};

// Set by main for the length of the benchmark run, and null before and after it.
tBenchTeacher* gTeacher = nullptr;

void BM_UpdateUsers200x50(benchmark::State& aState)
{
  // The trees remain from the constructor and from earlier iterations, so this times the update
  // alone.
  for (auto _ : aState)
    gTeacher->Frame->UpdateUsers(600, false);
  aState.SetItemsProcessed(aState.iterations() * cStudents);
}
BENCHMARK(BM_UpdateUsers200x50)->Unit(benchmark::kMillisecond);

void BM_UpdateUsersRebuildingTrees200x50(benchmark::State& aState)
{
  for (auto _ : aState) {
    // Clearing the organized results inside the timed loop makes every update rebuild all the
    // trees, and the time spent clearing is counted as well.
    gCloudCacheUsers->ClearOrganizedResults();
    gTeacher->Frame->UpdateUsers(600, false);
  }
  aState.SetItemsProcessed(aState.iterations() * cStudents);
}
BENCHMARK(BM_UpdateUsersRebuildingTrees200x50)->Unit(benchmark::kMillisecond);

void BM_ReferenceApplyResultFilter200x50(benchmark::State& aState)
{
  // The frame's own result filter applied to the listed students, without the rest of the update.
  for (auto _ : aState)
    gTeacher->Frame->FilteredUserList().ApplyResultFilter(&gTeacher->Frame->ResultFilter());
  aState.SetItemsProcessed(aState.iterations() * cStudents);
}
BENCHMARK(BM_ReferenceApplyResultFilter200x50)->Unit(benchmark::kMillisecond);

void BM_ReferenceCalculateStatistics200(benchmark::State& aState)
{
  // One statistics object is reused across iterations, and DoNotOptimize keeps each calculation's
  // result alive.
  tUsersStatistics statistics;
  for (auto _ : aState) {
    gTeacher->Frame->FilteredUserList().CalculateStatistics(statistics);
    benchmark::DoNotOptimize(statistics);
  }
  aState.SetItemsProcessed(aState.iterations() * cStudents);
}
BENCHMARK(BM_ReferenceCalculateStatistics200)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
  // Offscreen, so the frame can be shown without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // Built after QApplication and after the benchmark flags, before any benchmark runs; gTeacher is
  // cleared before the teacher is freed.
  auto teacher = std::make_unique<tBenchTeacher>();
  gTeacher = teacher.get();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gTeacher = nullptr;
  teacher.reset();
  return 0;
}
