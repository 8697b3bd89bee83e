// What opening a large course in the course editor window costs: a course of 40 modules of 12
// lessons read from its file and shown with every module expanded (520 rows of the editor's own
// kind). The reference fills as many plain text rows into a QListWidget in the same run: the
// floor any list of that length pays.

#include "courses/uCourse.h"
#include "courses/uCourseHooks.h"
#include "foundation/uOSCommon_Paths.h"
#include "screens/editors/foCourseEditor.h"

#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int cModules = 40;
constexpr int cLessons = 12;

// A temporary data root holding the course file.
class tCourseEditorBenchEnv
{
public:
  tCourseEditorBenchEnv()
  {
    qputenv("XDG_DATA_HOME", fDir.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", fDir.filePath("config").toUtf8());
    qputenv("HOME", fDir.path().toUtf8());
    gPath.Init();
    InstallCourseHooks();
    tFileCourse course;
    course.Header().InitNewCourse("Bench");
    course.Header().fTitle = QStringLiteral("Large");
    tCourseModuleList& list = course.GetModuleList(tExerciseID::excNone);
    for (int m = 0; m < cModules; ++m) {
      list.AddModule(std::make_unique<tCourseModule>(m, tExerciseID::excNone, QStringLiteral("Module %1").arg(m)));
      for (int l = 0; l < cLessons; ++l) {
        auto lesson = tCourseLesson::CreateForExercise(tExerciseID::excIntvalId);
        lesson->SetModuleIndex(int16_t(m));
        lesson->SetTitle(QStringLiteral("Lesson %1").arg(l));
        course.AddLesson(std::move(lesson));
      }
    }
    fPath = fDir.filePath("large.tut");
    course.SaveToFile(fPath, tLessonVersion::lv71);
  }
  ~tCourseEditorBenchEnv()
  {
    tCourseEditorForm::FreeInstance();
    UnInstallCourseHooks();
  }
  const QString& Path() const { return fPath; }

private:
  QTemporaryDir fDir;
  QString fPath;
};

tCourseEditorBenchEnv& Env()
{
  static tCourseEditorBenchEnv env;
  return env;
}

void BM_CourseEditorOpen(benchmark::State& aState)
{
  tCourseEditorForm* form = tCourseEditorForm::Create();
  for (auto _ : aState) {
    form->OpenCourseFile(Env().Path());
    for (int m = 0; m < cModules; ++m)
      if (auto* row = form->FindModuleItem(m); row && !row->IsExpanded())
        form->ExpandModuleItem(row);
    benchmark::DoNotOptimize(form->ListBox_LessonList->Count());
  }
  aState.counters["rows"] = form->ListBox_LessonList->Count();
}
BENCHMARK(BM_CourseEditorOpen)->Unit(benchmark::kMillisecond);

void BM_PlainListRows(benchmark::State& aState)
{
  QListWidget list;
  for (auto _ : aState) {
    list.clear();
    for (int i = 0; i < cModules * (cLessons + 1); ++i)
      list.addItem(QStringLiteral("Row %1").arg(i));
    benchmark::DoNotOptimize(list.count());
  }
  aState.counters["rows"] = list.count();
}
BENCHMARK(BM_PlainListRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Env();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  tCourseEditorForm::FreeInstance();
  return 0;
}
