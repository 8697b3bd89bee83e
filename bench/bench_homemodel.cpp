// What the home screen's model costs: a full rebuild of the training-mode list of a user with 20
// assigned courses (course headers cached after the first round, as in the program), and the
// pass states the lesson tree asks for over a course of 13 exercises x 3 modules x 5 lessons
// (every module and lesson; chord progression left out: its lessons need the program's tone
// library to be written), beside the reference: one walk over every node of the same
// organised results tree.

#include "screens/home/uVMHomeScreen.h"

#include "courses/uCourse.h"
#include "courses/uCourseCache.h"
#include "courses/uCourseHooks.h"
#include "foundation/uOSCommon_Paths.h"
#include "screens/results/uVMResults.h"
#include "users/uAssignments.h"
#include "users/uClasses.h"
#include "users/uLogin.h"
#include "users/uResults.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int cAssigned = 20;
constexpr int cModules = 3;
constexpr int cLessons = 5;

QString WriteCourse(const QString& aPath, const QString& aTitle, bool aAllKinds)
{
  tFileCourse course;
  course.Header().InitNewCourse("Bench");
  course.Header().fTitle = aTitle;
  course.Header().fOrganizeType = tOrganizeType::ttOrganizeByExercise;
  const int lastKind = aAllKinds ? Ord(tExerciseID::excMelodyImit) : Ord(tExerciseID::excChordId);
  for (int k = Ord(tExerciseID::excChordId); k <= lastKind; ++k) {
    const tExerciseID kind = tExerciseID(k);
    if (kind == tExerciseID::excChordProg)
      continue;  // its lessons need the program's tone library to be written
    for (int m = 0; m < cModules; ++m) {
      course.GetModuleList(kind).AddModule(std::make_unique<tCourseModule>(m, kind, QStringLiteral("M%1").arg(m)));
      for (int l = 0; l < cLessons; ++l) {
        auto lesson = tCourseLesson::CreateForExercise(kind);
        lesson->SetModuleIndex(int16_t(m));
        lesson->SetQuestionsInLesson(10);
        course.GetModuleList(kind).AddLesson(std::move(lesson));
      }
    }
  }
  course.SetHeaderFromModules();
  if (!course.SaveToFile(aPath, tLessonVersion::lv71))
    qFatal("the course %s could not be written", qPrintable(aPath));
  return aPath;
}

// A local login user in a data root of its own: 19 class-assigned and one personal course, and
// the own course of 13 exercises with one result for every lesson.
struct tBenchHome
{
  QTemporaryDir Root;
  std::unique_ptr<tVMHomeScreen> Model;
  uint64_t CourseID = 0;
  tCourse* Course = nullptr;

  tBenchHome()
  {
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "HOME"}) {
      QDir().mkpath(Root.filePath(name));
      qputenv(name, Root.filePath(name).toLocal8Bit());
    }
    gPath.Init();
    InstallCourseHooks();
    gLocalUsers = std::make_unique<tMainUserFileList>(nullptr, gPath.UserIndexFile(), gPath.ResultsIndexFile(),
                                                      gPath.UsersFolder());
    gLocalUsers->PerformLocalAutoLogin();
    tLoginUser& user = *gLocalUsers->LoginUser();
    tCourseMode& mode = user.CourseMode();
    for (int c = 0; c < cAssigned - 1; ++c) {
      gClasses.AddClass(std::make_unique<tClassInfo>(100 + c, QStringLiteral("Class %1").arg(c), "school"));
      mode.SetCreateCoursePath(WriteCourse(Root.filePath(QStringLiteral("class%1.tut").arg(c)), "Class course", false),
                               tCourseType::ctClassAssigned, tAssignmentTypeID::AssignmentClass(100 + c));
    }
    mode.SetCreateCoursePath(WriteCourse(Root.filePath("personal.tut"), "Personal", false),
                             tCourseType::ctPersonalAssigned,
                             tAssignmentTypeID::AssignmentPersonal(user.CloudUsername()));
    mode.SetUserAssignedCourse(WriteCourse(Root.filePath("all.tut"), "All kinds", true));

    Model = std::make_unique<tVMHomeScreen>(nullptr);
    Model->RefreshContents(true, false);
    tTrainingModeItem* own = nullptr;
    for (int i = 0; i < Model->TrainingMode().Count(); ++i)
      if (Model->TrainingMode().Items(i)->CourseType() == tCourseType::ctUserAssigned)
        own = Model->TrainingMode().Items(i);
    Course = own->FullCourse();
    CourseID = own->CourseHeader()->GetUniqueCourseID();
    for (int k = Ord(tExerciseID::excChordId); k <= Ord(tExerciseID::excMelodyImit); ++k)
      for (int m = 0; m < (tExerciseID(k) == tExerciseID::excChordProg ? 0 : cModules); ++m)
        for (int l = 0; l < cLessons; ++l) {
          tResultInfo result;
          tExerciseType type;
          type.SetFromExerciseID(tExerciseID(k), tExSourceMaterial::esmNotSet);
          result.SetExerciseType(type);
          result.InitCourseResult(CourseID, m, l, -1, "All kinds", "M", "L");
          result.SetQuestionsInLesson(10);
          result.SetQuestionsAnswered(int16_t(l < 3 ? 10 : 5));
          result.SetScore(float((k * 7 + l * 13) % 101));
          result.SetPassLevels(80, 60);
          result.SetUserID(user.UserID());
          gResultsLoginUser->SaveResult(result);
        }
    gVMResults = tVMResults::Create();
    Model->CreateResults();
  }
};

tBenchHome& Home()
{
  static tBenchHome home;
  return home;
}

void BM_RefreshContentsFull(benchmark::State& aState)
{
  tBenchHome& home = Home();
  for (auto _ : aState) {
    home.Model->RefreshContents(true, false);
    benchmark::DoNotOptimize(home.Model->TrainingMode().Count());
  }
  aState.counters["entries"] = home.Model->TrainingMode().Count();
}
BENCHMARK(BM_RefreshContentsFull);

void BM_PassStatesOfACourse(benchmark::State& aState)
{
  tBenchHome& home = Home();
  int calls = 0;
  for (auto _ : aState) {
    int passed = 0;
    calls = 0;
    for (int k = Ord(tExerciseID::excChordId); k <= Ord(tExerciseID::excMelodyImit); ++k) {
      const tCourseModuleList& modules = home.Course->GetModuleList(tExerciseID(k));
      for (int m = 0; m < modules.Count(); ++m)
        for (int l = -1; l < cLessons; ++l) {
          int score = 0, completed = 0;
          passed += home.Model->GetPassState(home.CourseID, modules.Items(m), m, l, score, completed) ==
                    tPassState::pstPassed;
          ++calls;
        }
    }
    benchmark::DoNotOptimize(passed);
  }
  aState.counters["calls"] = calls;
}
BENCHMARK(BM_PassStatesOfACourse);

int Walk(const tResultSumBase* aNode)
{
  int sum = aNode->SumQuestionsAnswered();
  if (const auto* list = dynamic_cast<const tResultSumList*>(aNode))
    for (int i = 0; i < list->Count(); ++i)
      sum += Walk(list->Items(i));
  return sum;
}

// The reference: every node of the organised results visited once.
void BM_ReferenceWalkOfTheResultsTree(benchmark::State& aState)
{
  Home();
  const tOrganizedResults* tree = gVMResults->GetOrganizedResults();
  for (auto _ : aState) {
    int sum = 0;
    for (int i = 0; i < tree->Count(); ++i)
      sum += Walk(tree->Items(i));
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ReferenceWalkOfTheResultsTree);

}  // namespace

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
