// The home screen's lesson tree: rebuilding it for a course of 14 x 3 modules of 5 lessons (210
// lessons, each entry with its pass-state symbol and details) and its first paint, beside a plain
// tree widget holding as many texts (the reference measured in the same run).
#include "screens/home/frHomeScreen.h"

#include "courses/uCourse.h"
#include "courses/uCourseCache.h"
#include "courses/uCourseHooks.h"
#include "foundation/uOSCommon_Paths.h"
#include "users/uClientSettings.h"
#include "users/uCourseMode.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"
#include "users/uUserSettings.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// 14 times 3 gives 42 modules; at 5 lessons each the course holds 210 lessons.
constexpr int cModules = 14 * 3;
constexpr int cLessons = 5;

// A local user in a temporary data root whose own course is the 42-module course.
class tHomeBenchEnv
{
public:
  tHomeBenchEnv()
  {
    // The environment is redirected before gPath.Init so that every path gPath resolves, and the
    // user files built from them, lie inside the temporary directory.
    qputenv("XDG_DATA_HOME", fDir.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", fDir.filePath("config").toUtf8());
    qputenv("HOME", fDir.path().toUtf8());
    gPath.Init();
    InstallCourseHooks();
    gClientSettings = std::make_unique<tClientSettings>();
    gUserSettings = std::make_unique<tUserSettings>();
    gLocalUsers = std::make_unique<tMainUserFileList>(nullptr, gPath.UserIndexFile(), gPath.ResultsIndexFile(),
                                                      gPath.UsersFolder());
    gLocalUsers->PerformLocalAutoLogin();
    tFileCourse course;
    course.Header().InitNewCourse("Bench");
    course.Header().fTitle = "Bench";
    // All modules go into the excNone list under mixed organisation; every lesson is an interval
    // identification lesson.
    course.Header().fOrganizeType = tOrganizeType::ttOrganizeMixedMode;
    tCourseModuleList& list = course.GetModuleList(tExerciseID::excNone);
    for (int m = 0; m < cModules; ++m) {
      list.AddModule(std::make_unique<tCourseModule>(m, tExerciseID::excNone, QStringLiteral("Module %1").arg(m + 1)));
      for (int l = 0; l < cLessons; ++l) {
        auto lesson = tCourseLesson::CreateForExercise(tExerciseID::excIntvalId);
        lesson->SetTitle(QStringLiteral("Lesson %1").arg(l + 1));
        lesson->SetModuleIndex(int16_t(m));
        list.AddLesson(std::move(lesson));
      }
    }
    course.SetHeaderFromModules();
    const QString path = fDir.filePath("bench.tut");
    course.SaveToFile(path, tLessonVersion::lv71);
    // The saved file becomes the login user's own course; RefreshContents then lists it among the
    // training modes.
    gLocalUsers->LoginUser()->CourseMode().SetUserAssignedCourse(path);
    Frame = std::make_unique<tHomeScreenFrame>();
    Frame->resize(1024, 750);
    Frame->VMHomeScreen().RefreshContents(true, false);
    tTrainingModeList& modes = Frame->VMHomeScreen().TrainingMode();
    // Clicking the user-assigned mode is what makes the lesson tree show this 42-module course.
    for (int i = 0; i < modes.Count(); ++i)
      if (modes.Items(i)->CourseType() == tCourseType::ctUserAssigned)
        Frame->VMHomeScreen().SetModeClicked(i);
  }
  // Teardown runs in reverse of setup: the frame before the users and settings it uses, then the
  // course cache is cleared and the hooks removed.
  ~tHomeBenchEnv()
  {
    Frame.reset();
    gLocalUsers.reset();
    gUserSettings.reset();
    gClientSettings.reset();
    gCourseCache.Clear();
    UnInstallCourseHooks();
  }

  QTemporaryDir fDir;
  std::unique_ptr<tHomeScreenFrame> Frame;
};

void BM_HomeScreenLessonTree(benchmark::State& aState)
{
  // The environment, its temporary directory and its files are built outside the timed loop, anew
  // for each benchmark run.
  tHomeBenchEnv env;
  tVMHomeScreen& vm = env.Frame->VMHomeScreen();
  for (auto _ : aState) {
    // Each iteration rebuilds the whole lesson tree; expanding it and grabbing an image force
    // every entry to be laid out and painted.
    vm.OnUpdateLessonList(&vm, -1, -1, nullptr);
    env.Frame->TreeView_Lesson->expandAll();
    benchmark::DoNotOptimize(env.Frame->TreeView_Lesson->grab());
  }
  // One entry per module plus one per lesson: 42*(5+1) = 252.
  aState.counters["entries"] = double(cModules * (cLessons + 1));
}
BENCHMARK(BM_HomeScreenLessonTree)->Unit(benchmark::kMillisecond);

void BM_PlainTreeWidget(benchmark::State& aState)
{
  QTreeWidget tree;
  tree.resize(482, 500);
  // Hiding the header keeps the reference from painting a header the lesson tree does not show.
  tree.setHeaderHidden(true);
  for (auto _ : aState) {
    // Clearing deletes the previous items, so every iteration builds from an empty tree, as the
    // lesson tree rebuild does.
    tree.clear();
    for (int m = 0; m < cModules; ++m) {
      // Both %1 take m+1: module index 2 gives "    3: Module 3".
      auto* module = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("    %1: Module %1").arg(m + 1)});
      // The first arg fills %1 and the second fills both %2: m 2, l 1 give "    3.2 Lesson 2".
      for (int l = 0; l < cLessons; ++l)
        new QTreeWidgetItem(module, QStringList{QStringLiteral("    %1.%2 Lesson %2").arg(m + 1).arg(l + 1)});
    }
    tree.expandAll();
    benchmark::DoNotOptimize(tree.grab());
  }
}
BENCHMARK(BM_PlainTreeWidget)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
  // The platform must be chosen before QApplication is created; offscreen lets grab paint without
  // a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
