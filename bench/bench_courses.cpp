// How fast the standard courses come up at start-up: the registry reading every container's
// configuration, and a full course-cache load of the built "EarTraining" container (configuration,
// course stream, course text import, assets and pictures), beside the floor of any such load:
// reading the container's bytes from the disk and hashing them.
//
// Runs over the containers the build made (<build>/Korvane/Courses), copied into a program
// folder of its own.

#include "courses/uCourseCache.h"
#include "courses/uStandardCourses.h"
#include "foundation/uMurmurHash3.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uProgStr.h"
#include "score/uSheet.h"
#include "theory/uToneLibrary.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString EarTrainingContainer()
{
  return gPath.CoursesFolder() + QStringLiteral("EarTraining.tut");
}

void BM_Initialize(benchmark::State& aState)
{
  for (auto _ : aState) {
    tStandardCourses::Initialize();
    if (tStandardCourses::Count() != 2)
      aState.SkipWithError("the built courses are not there");
  }
}

void BM_InitializeAndLoadEarTraining(benchmark::State& aState)
{
  const QString path = EarTrainingContainer() + QStringLiteral("::English_US");
  for (auto _ : aState) {
    tStandardCourses::Initialize();
    tLessonVersion version{};
    if (!gCourseCache.GetCourse(path, tCourseCategory::ccStandard, true, version))
      aState.SkipWithError("load failed");
    aState.PauseTiming();
    gCourseCache.Clear();
    aState.ResumeTiming();
  }
  aState.SetBytesProcessed(aState.iterations() * QFileInfo(EarTrainingContainer()).size());
}

// The reference: the container's bytes read from the disk and hashed.
void BM_ReadAndHashContainer(benchmark::State& aState)
{
  const QString container = EarTrainingContainer();
  int64_t bytes = 0;
  for (auto _ : aState) {
    QFile file(container);
    if (!file.open(QIODevice::ReadOnly))
      aState.SkipWithError("cannot read the container");
    const QByteArray data = file.readAll();
    uint32_t hash = 0;
    benchmark::DoNotOptimize(MurmurHash3_x86_32(data.constData(), int32_t(data.size()), hash, 0));
    bytes = data.size();
  }
  aState.SetBytesProcessed(aState.iterations() * bytes);
}

BENCHMARK(BM_Initialize)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InitializeAndLoadEarTraining)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndHashContainer)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
  QTemporaryDir root;
  qputenv("XDG_DATA_HOME", (root.path() + "/data").toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (root.path() + "/config").toLocal8Bit());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  gPath.Init();
  gPath.SetProgramFolder(root.path() + QStringLiteral("/program/"));
  QDir().mkpath(gPath.CoursesFolder());
  for (const char* name : {"EarTraining.tut", "Musicianship.tut"})
    if (!QFile::copy(QStringLiteral(KV_COURSES_DIR "/") + QLatin1String(name),
                     gPath.CoursesFolder() + QLatin1String(name)))
      return 1;
  SetScreenScale(1.0);
  gToneLibrary = std::make_unique<tToneLibrary>();
  gToneLibrary->ChordInversions()->UpdateNames();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gCourseCache.Clear();
  tStandardCourses::UnInitialize();
  gToneLibrary.reset();
  return 0;
}
