// What summing a large organised results tree costs: 20 courses of 10 modules of 20 lessons
// (4 000 lesson leaves), ten attempts per lesson (40 000 results), plus the all-results,
// customised and statistics nodes over the same results. The reference touches every result
// once with the same arithmetic in a flat loop: the floor any tree walk has to pay.

#include "users/uResultsTree.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// Times how long one CalculateAllSums pass takes over a results tree of 4 000 lesson leaves and 40
// 000 results, and how long building that tree takes, against a flat loop over the same results.
// tBenchTree creates the results and the course structures once, then Build turns them into a
// tree. All three benchmarks share that one instance through BenchTree, so the setup cost stays
// out of every timed loop. BM_ResultsTreeBuild replaces the shared tree each time it runs, and the
// tree it leaves behind is one the other benchmarks could use.
constexpr int cCourses = 20;
constexpr int cModules = 10;
constexpr int cLessons = 20;
constexpr int cAttempts = 10;

struct tBenchTree
{
  tResultMemoryList Results{true};
  std::vector<tCourseStructure> Courses;
  std::unique_ptr<tOrganizedResults> Tree;

  // Date starts at 44000 and grows by 0.01 before each store, so the first result gets 44000.01
  // and every later one a strictly larger time.
  tBenchTree()
  {
    tExerciseType type;
    type.SetFromExerciseID(tExerciseID::excIntvalId, tExSourceMaterial::esmNotSet);
    double date = 44000;
    for (int c = 0; c < cCourses; ++c) {
      tCourseStructure course;
      course.UniqueCourseID = uint64_t(1000 + c);
      course.Title = QStringLiteral("Course %1").arg(c);
      for (int m = 0; m < cModules; ++m) {
        tCourseStructureModule module;
        module.Title = QStringLiteral("Module %1").arg(m);
        for (int l = 0; l < cLessons; ++l) {
          // Lessons 0, 7 and 14 of each module get 4 in the second field and the other lessons get
          // 0.
          module.Lessons.push_back({QStringLiteral("Lesson"), uint16_t(l % 7 == 0 ? 4 : 0), tExerciseID::excIntvalId});
          for (int a = 0; a < cAttempts; ++a) {
            auto* result = new tResultInfo();
            result->SetExerciseType(type);
            result->InitCourseResult(course.UniqueCourseID, m, l, -1, course.Title, module.Title, QStringLiteral("L"));
            result->SetQuestionsInLesson(10);
            // Answered counts run from 5 to 10 of the 10 questions, cycling with attempt plus
            // lesson.
            result->SetQuestionsAnswered(int16_t(5 + (a + l) % 6));
            // Scores fall in 0..100; for example, attempt 1 of lesson 2 gives (37 + 22) % 101 =
            // 59.
            result->SetScore(float((a * 37 + l * 11) % 101));
            result->SetPassLevels(80, 60);
            result->SetDurationS(float(60 + a));
            result->SetAnswerDurationS(float(20 + a));
            result->SetDateTime(date += 0.01);
            result->SetQuestionItemCount(1);
            result->SetQuestionItem(0, {int32_t((a + l) % 37), uint16_t(a % 5), 5, {}});
            Results.Add(result);
          }
        }
        course.ModuleLists[tExerciseID::excNone].push_back(module);
      }
      // Courses is filled completely before Build takes pointers into it. Growing the vector
      // afterwards could move its elements and leave the tree's structure pointers dangling.
      Courses.push_back(course);
    }
    Build();
  }

  void Build()
  {
    // The new tree is constructed before the unique_ptr frees the old one, so each timed Build
    // also pays for destroying the previous tree.
    Tree = std::make_unique<tOrganizedResults>(tResultViewPermission::rvpLimited);
    Tree->AddMasterItemStatistics();
    Tree->AddMasterItemAllResults(Results);
    Tree->AddMasterItemCustomized();
    for (const tCourseStructure& course : Courses)
      Tree->AddStructureFromCourse(&course, false);
    // Results are added last, after every course structure exists in the tree.
    Tree->AddResults(Results);
  }
};

tBenchTree& BenchTree()
{
  // Function-local static: it is built on the first call and then shared by every benchmark for
  // the rest of the run.
  static tBenchTree tree;
  return tree;
}

void BM_ResultsTreeCalculateAllSums(benchmark::State& aState)
{
  tBenchTree& bench = BenchTree();
  for (auto _ : aState) {
    bench.Tree->CalculateAllSums();
    // Reading a sum from item 1 keeps the computation from being treated as unused.
    benchmark::DoNotOptimize(bench.Tree->Items(1)->SumScoreAllAttempts());
  }
  aState.SetItemsProcessed(aState.iterations() * bench.Results.Count());
}
BENCHMARK(BM_ResultsTreeCalculateAllSums)->Unit(benchmark::kMillisecond);

// The reference: every result once, the lesson weight and score, duration and answer sums.
void BM_ReferenceFlatSum(benchmark::State& aState)
{
  tBenchTree& bench = BenchTree();
  for (auto _ : aState) {
    double duration = 0, weighted = 0, weight = 0, answerTime = 0;
    int64_t answered = 0, correct = 0;
    for (int i = 0; i < bench.Results.Count(); ++i) {
      const tResultInfo* r = bench.Results.Items(i);
      duration += r->DurationDT();
      // The lesson weight is answered over asked, capped at 1; 7 of 10 gives 0.7, and a lesson
      // with no questions gets 0 instead of a division by zero.
      const double w =
          r->QuestionsInLesson() > 0 ? std::min(double(r->QuestionsAnswered()) / r->QuestionsInLesson(), 1.0) : 0;
      weight += w;
      weighted += w * r->ResultPercent(-1);
      answered += r->QuestionsAnswered();
      answerTime += r->AnswerDurationDT();
      correct += r->CorrectAnswers() * 100;
    }
    benchmark::DoNotOptimize(duration + weighted + weight + answerTime + double(answered + correct));
  }
  aState.SetItemsProcessed(aState.iterations() * bench.Results.Count());
}
BENCHMARK(BM_ReferenceFlatSum)->Unit(benchmark::kMillisecond);

// Building the tree: structures from the course files, then every result sorted in.
void BM_ResultsTreeBuild(benchmark::State& aState)
{
  tBenchTree& bench = BenchTree();
  // Each iteration rebuilds the shared tree from the same Results and Courses.
  for (auto _ : aState)
    bench.Build();
  aState.SetItemsProcessed(aState.iterations() * bench.Results.Count());
}
BENCHMARK(BM_ResultsTreeBuild)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
