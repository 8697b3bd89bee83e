// The staff of every exercise kind that shows one, swept for collisions: questions from the
// lessons of both standard courses and from seeded default setups, each drawn as the question,
// after a right answer and after a wrong one (the evaluation view with both answers), at the
// zoom steps of the staff and at the evaluation's own fit, at screen scale 1 and 2. Every drawing
// is checked with the staff's rules (notation/uStaffRules.h).
//
// The test in the suite runs a fixed part (the first lesson of each course and one seed per
// kind, a few zoom steps) and fails on any collision, and when a kind was swept less than its
// floor: fewer questions than planned, a drawing left out (the staff hidden, without voices or
// with nothing logged), fewer elements than a stave's worth a drawing, a question without its
// right or its wrong answer drawn. The whole sweep is scripts/staffsweep:
//   KV_SWEEP=full         every lesson, >= KV_SWEEP_QUESTIONS (500) questions a kind, zoom 50..200
//   KV_SWEEP_KINDS=chordprog,melodydict   some kinds only
//   KV_SAVE_RENDERS=<folder>              a picture of the first occurrence of each rule
// It writes its report to KV_TEST_OUTPUT_DIR/staffsweep.txt (staffsweep-<kinds>.txt for some kinds:
// every collision) and prints the counts by rule, each kind's as it ends.

#include "app/kvExerciseStaffTestEnv.h"

#include "courses/uStandardCourses.h"
#include "engine/uVoiceGeneratorQuestionList.h"
#include "notation/uInstStaff.h"
#include "notation/uStaffRules.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTextStream>

#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <vector>

namespace kvStaffSweep {

using namespace kvKernelTest;
using namespace kvExerciseStaff;
using enum tExerciseID;

struct tSweepKind
{
  tExerciseID ID;
  const char* Slug;
  // The staff shows while the question is asked (interval comparison and melody imitation show it
  // only with the evaluation: the question is heard, not read).
  bool ShownWhileAsked = true;
};
constexpr tSweepKind cKinds[] = {
    {excChordId, "chordid"},
    {excIntvalId, "intervalid"},
    {excIntvalComp, "intervalcomp", false},
    {excRhythmImit, "rhythmimit"},
    {excRhythmRead, "rhythmread"},
    {excRhythmCorr, "rhythmcorr"},
    {excChordInv, "chordinv"},
    {excScaleId, "scaleid"},
    {excMelodyDict, "melodydict"},
    {excChordProg, "chordprog"},
    {excRhythmDict, "rhythmdict"},
    {excIntvalSing, "intervalsing"},
    {excMelodyRead, "melodyread"},
    {excMelodyImit, "melodyimit", false},
};

// What a kind's sweep covered.
struct tCoverage
{
  int Planned = 0;    // questions the plan asks
  int Questions = 0;  // questions asked
  int Drawings = 0;   // drawings checked
  int Skipped = 0;    // drawings left out: the staff hidden, without voices, nothing logged
  long long Elements = 0;
  int Right = 0;  // right answers drawn
  int Wrong = 0;  // wrong answers drawn
};

// A drawing holds at least a stave's worth: its lines (one on a rhythm stave), a clef and a time
// signature or a note, a bar line.
inline constexpr int cLeastElementsPerDrawing = 4;

// The floors a kind's sweep must reach; what is missing, empty when none.
QStringList BelowFloors(const tCoverage& aCoverage, int aDrawingsPerQuestion)
{
  QStringList below;
  const tCoverage& c = aCoverage;
  if (c.Planned <= 0 || c.Questions < c.Planned)
    below << QStringLiteral("%1 of %2 questions asked").arg(c.Questions).arg(c.Planned);
  if (c.Drawings < c.Questions * aDrawingsPerQuestion || c.Skipped > 0)
    below << QStringLiteral("%1 drawings checked of %2 (%3 left out)")
                 .arg(c.Drawings)
                 .arg(c.Questions * aDrawingsPerQuestion)
                 .arg(c.Skipped);
  if (c.Elements < (long long)c.Drawings * cLeastElementsPerDrawing)
    below << QStringLiteral("%1 elements checked in %2 drawings").arg(c.Elements).arg(c.Drawings);
  if (c.Right < c.Questions)
    below << QStringLiteral("%1 right answers drawn of %2").arg(c.Right).arg(c.Questions);
  if (c.Wrong < c.Questions)
    below << QStringLiteral("%1 wrong answers drawn of %2").arg(c.Wrong).arg(c.Questions);
  return below;
}

// One collision found, with where.
struct tFound
{
  tStaffCollision Collision;
  QString Where;
};

// What the sweep does (the fixed part unless KV_SWEEP=full).
struct tSweepPlan
{
  bool Full = qEnvironmentVariable("KV_SWEEP") == QLatin1String("full");
  int QuestionsPerKind = Full ? qEnvironmentVariableIntValue("KV_SWEEP_QUESTIONS") : 0;
  int LessonsPerCourse = Full ? 1000 : 1;
  int Seeds = Full ? 20 : 1;
  std::vector<double> Zooms =
      Full ? std::vector<double>{50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200}
           : std::vector<double>{50, 100, 200};
  std::vector<double> Scales{1, 2};
  QStringList Kinds = qEnvironmentVariable("KV_SWEEP_KINDS").split(u',', Qt::SkipEmptyParts);
  QString SaveTo = qEnvironmentVariable("KV_SAVE_RENDERS");
};

class tStaffSweepTest : public tExerciseStaffTest
{
protected:
  // The staff's room, not the instruments' look, is what is swept.
  bool WithArtwork() const override { return false; }
  void SetUp() override
  {
    tExerciseStaffTest::SetUp();
    if (fPlan.QuestionsPerKind <= 0)
      fPlan.QuestionsPerKind = fPlan.Full ? 500 : 0;
  }

  // The lessons of aKind in both standard courses (copies), with their names: the plan's number of
  // each course, or all of them.
  std::vector<std::pair<QString, std::unique_ptr<tCourseLesson>>> StandardLessons(tExerciseID aKind, bool aAll = false)
  {
    const int limit = aAll ? std::numeric_limits<int>::max() : fPlan.LessonsPerCourse;
    std::vector<std::pair<QString, std::unique_ptr<tCourseLesson>>> lessons;
    const QString built = QCoreApplication::applicationDirPath() + QStringLiteral("/Courses/");
    for (const char* name : {"EarTraining", "Musicianship"}) {
      const QString target = gPath.CoursesFolder() + QLatin1String(name) + QStringLiteral(".tut");
      if (!QFile::exists(target)) {
        QDir().mkpath(gPath.CoursesFolder());
        QFile::copy(built + QLatin1String(name) + QStringLiteral(".tut"), target);
      }
    }
    tStandardCourses::Initialize();
    for (const char* name : {"EarTraining", "Musicianship"}) {
      tLessonVersion version{};
      tCourse* course =
          gCourseCache.GetCourse(gPath.CoursesFolder() + QLatin1String(name) + QStringLiteral(".tut::English_US"),
                                 tCourseCategory::ccStandard, true, version);
      if (course == nullptr) {
        ADD_FAILURE() << "the standard course " << name << " did not load";
        continue;
      }
      int taken = 0;
      for (int list = 0; list < EnumCount<tExerciseID>(); ++list) {
        const tCourseModuleList& modules = course->GetModuleList(EnumFromOrd<tExerciseID>(list));
        for (int m = 0; m < modules.Count(); ++m)
          for (int l = 0; l < modules[m]->Count(); ++l) {
            const tCourseLesson* lesson = modules[m]->Items(l);
            if (lesson->GetExerciseID() != aKind || !lesson->ExerciseSetup() || taken >= limit)
              continue;
            auto copy = tCourseLesson::CreateForExercise(aKind);
            copy->Assign(*lesson, true);
            lessons.emplace_back(QStringLiteral("%1 %2.%3").arg(QLatin1String(name)).arg(m + 1).arg(l + 1),
                                 std::move(copy));
            ++taken;
          }
      }
    }
    return lessons;
  }

  // The drawings each question of aKind gives: the question (where the kind shows the staff
  // while asking), the right and the wrong answer, each at the screen's own fit and at each zoom
  // step.
  int DrawingsPerQuestion(const tSweepKind& aKind) const
  {
    return (aKind.ShownWhileAsked ? 3 : 2) * int(fPlan.Zooms.size() + 1);
  }

  // The staff as the screen shows it now (its own fit), then at each zoom step, checked. A staff
  // hidden or without voices leaves all of them out; a kind that hides it while asking must hide
  // it then (aHidden).
  void Sweep(const QString& aWhere, bool aHidden = false)
  {
    tInstStaff& staff = *fForm->Staff;
    if (aHidden) {
      if (staff.isVisible())
        fLeftOut << aWhere + QStringLiteral(": the staff shows while the question is asked");
      return;
    }
    if (!staff.isVisible() || staff.GetVoices() == nullptr) {
      Coverage().Skipped += int(fPlan.Zooms.size() + 1);
      fLeftOut << aWhere + (staff.isVisible() ? QStringLiteral(": the staff has no voices")
                                              : QStringLiteral(": the staff is hidden"));
      return;
    }
    fForm->Layout_Main->grab();  // the paint that carries out the screen's own view
    const double before = staff.GetZoom();
    Check(staff, aWhere + QStringLiteral(" zoom fit(%1)").arg(before));
    for (double zoom : fPlan.Zooms) {
      staff.SetZoom(zoom);
      Check(staff, aWhere + QStringLiteral(" zoom %1").arg(zoom));
    }
    staff.SetZoom(before);
  }

  void Check(tInstStaff& aStaff, const QString& aWhere)
  {
    ++fRenders;
    const tPlacementLog log = aStaff.RecordPlacements();
    if (log.Items.empty()) {
      ++Coverage().Skipped;
      fLeftOut << aWhere + QStringLiteral(": nothing logged");
      return;
    }
    ++Coverage().Drawings;
    Coverage().Elements += (long long)log.Items.size();
    const std::vector<tStaffCollision> found = CheckStaffPlacements(log);
    for (const tStaffCollision& collision : found) {
      ++fCounts[collision.Rule];
      ++fKindCounts[collision.Rule];
      if (fReport.size() < 200000)
        fReport.push_back({collision, aWhere});
      if (!fFirst.contains(collision.Rule)) {
        fFirst.insert(collision.Rule, aWhere + QStringLiteral(": ") + collision.Text());
        if (!fPlan.SaveTo.isEmpty())
          SavePicture(aStaff, collision, aWhere);
      }
    }
  }

  // The drawing with the two boxes outlined (red the first, blue the second).
  void SavePicture(tInstStaff& aStaff, const tStaffCollision& aCollision, const QString& aWhere)
  {
    QImage picture;
    aStaff.RecordPlacements(&picture);
    {
      QPainter p(&picture);
      p.setPen(QPen(Qt::red, 1));
      p.drawRect(aCollision.First.Box);
      p.setPen(QPen(Qt::blue, 1));
      p.drawRect(aCollision.Second.Box);
    }
    QDir().mkpath(fPlan.SaveTo);
    QString name = aCollision.Rule + QLatin1Char('-') + aWhere;
    for (QChar& c : name)
      if (!c.isLetterOrNumber() && c != u'-' && c != u'.')
        c = u'_';
    picture.save(fPlan.SaveTo + QLatin1Char('/') + name + QStringLiteral(".png"));
    // The place enlarged four times.
    const QRect around =
        (aCollision.First.Box | aCollision.Second.Box).toAlignedRect().adjusted(-80, -60, 80, 60) & picture.rect();
    picture.copy(around)
        .scaled(around.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .save(fPlan.SaveTo + QLatin1Char('/') + name + QStringLiteral("-x4.png"));
  }

  // Questions of aKind from aLesson at screen scale aScale.
  void SweepLesson(const tSweepKind& aKind, const QString& aName, std::unique_ptr<tCourseLesson> aLesson,
                   int aQuestions, double aScale, int aSeed)
  {
    SetScale(aScale);
    OSSetRandSeed(aSeed);
    tExcBase* exercise = Begin(aKind.ID, std::move(aLesson));
    if (exercise == nullptr) {
      fMissed << QStringLiteral("%1 %2 scale %3: the exercise did not begin")
                     .arg(QLatin1String(aKind.Slug), aName)
                     .arg(aScale);
      return;
    }
    ++fBegun[aKind.Slug];
    fSlug = aKind.Slug;
    Coverage().Planned += aQuestions;
    const QString prefix = QStringLiteral("%1 %2 scale %3").arg(QLatin1String(aKind.Slug), aName).arg(aScale);
    for (int q = 0; q < aQuestions; ++q) {
      Ask(*exercise);
      if (exercise->NoQuestionAskedYet()) {
        fMissed << prefix + QStringLiteral(": no question");
        return;
      }
      ++Coverage().Questions;
      Sweep(prefix + QStringLiteral(" q%1 question").arg(q + 1), !aKind.ShownWhileAsked);
      if (Answer(*exercise, true)) {
        ++Coverage().Right;
        Sweep(prefix + QStringLiteral(" q%1 right").arg(q + 1));
      }
      if (Answer(*exercise, false)) {
        ++Coverage().Wrong;
        Sweep(prefix + QStringLiteral(" q%1 wrong").arg(q + 1));
      }
    }
  }

  // Prints the counts by rule and writes every collision to the report file.
  void Report(qint64 aMs)
  {
    // One file per set of kinds, so that sweeps of different kinds can run side by side.
    const QString kinds = fPlan.Kinds.isEmpty() ? QString() : QLatin1Char('-') + fPlan.Kinds.join(QLatin1Char('-'));
    const QString path = QStringLiteral(KV_TEST_OUTPUT_DIR "/staffsweep%1.txt").arg(kinds);
    QDir().mkpath(QStringLiteral(KV_TEST_OUTPUT_DIR));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      QTextStream out(&file);
      for (const tFound& found : fReport)
        out << found.Collision.Rule << '\t' << found.Where << '\t' << found.Collision.Text() << '\n';
    }
    std::cout << "staff sweep: " << fRenders << " drawings in " << aMs / 1000.0 << " s\n";
    for (const auto& [kind, c] : fCoverage)
      std::cout << "  " << kind << ": " << c.Questions << " questions of " << c.Planned << " from " << fBegun[kind]
                << " lessons and seeds begun, " << c.Drawings << " drawings (" << c.Skipped << " left out), "
                << c.Elements << " elements, " << c.Right << " right and " << c.Wrong << " wrong answers drawn\n";
    for (const QString& rule : StaffRuleNames())
      std::cout << "  " << rule.toStdString() << ": " << fCounts[rule]
                << (fFirst.contains(rule) ? "  first: " + fFirst[rule].toStdString() : std::string()) << "\n";
    for (const QString& missed : fMissed)
      std::cout << "  not swept: " << missed.toStdString() << "\n";
    for (qsizetype i = 0; i < std::min<qsizetype>(fLeftOut.size(), 20); ++i)
      std::cout << "  left out: " << fLeftOut[i].toStdString() << "\n";
  }

  tCoverage& Coverage() { return fCoverage[fSlug]; }

  tSweepPlan fPlan;
  int fRenders = 0;
  std::map<QString, int> fCounts;
  std::map<QString, int> fKindCounts;
  QHash<QString, QString> fFirst;
  std::vector<tFound> fReport;
  std::string fSlug;
  std::map<std::string, tCoverage> fCoverage;
  QStringList fLeftOut;
  // Lessons and seeds begun, at each screen scale.
  std::map<std::string, int> fBegun;
  // Lessons and seeds that were not swept: the exercise did not begin or asked nothing.
  QStringList fMissed;
};

// Every kind that shows a staff: no collision by any rule, at any zoom step, the screen's own fit
// and both screen scales, in the question, after a right answer and after a wrong one. Every
// lesson and seed is swept: one whose exercise does not begin or asks nothing fails the sweep.
TEST_F(tStaffSweepTest, NoCollisionInAnyKind)
{
  QElapsedTimer timer;
  timer.start();
  for (const tSweepKind& kind : cKinds) {
    if (!fPlan.Kinds.isEmpty() && !fPlan.Kinds.contains(QLatin1String(kind.Slug)))
      continue;
    const int lessons = int(StandardLessons(kind.ID).size());
    const int sources = lessons + fPlan.Seeds;
    const int perSource = std::max(1, (fPlan.QuestionsPerKind + sources - 1) / sources);
    for (double scale : fPlan.Scales) {
      auto standard = StandardLessons(kind.ID);
      for (auto& [name, lesson] : standard)
        SweepLesson(kind, name, std::move(lesson), perSource, scale, 4711);
      for (int seed = 1; seed <= fPlan.Seeds; ++seed)
        SweepLesson(kind, QStringLiteral("seed %1").arg(seed), nullptr, perSource, scale, seed);
    }
    // Each kind's counts as it ends (a long sweep stopped early still tells what it found).
    std::cout << "staff sweep: " << kind.Slug << " done after " << timer.elapsed() / 1000.0 << " s:";
    for (const QString& rule : StaffRuleNames())
      std::cout << " " << rule.toStdString() << " " << fKindCounts[rule];
    std::cout << std::endl;
    fKindCounts.clear();
  }
  Report(timer.elapsed());
  for (const QString& rule : StaffRuleNames())
    EXPECT_EQ(fCounts[rule], 0) << rule.toStdString() << ", first: " << fFirst.value(rule).toStdString();
  EXPECT_TRUE(fMissed.isEmpty()) << "not swept:\n" << fMissed.join(QLatin1Char('\n')).toStdString();
  for (const tSweepKind& kind : cKinds) {
    if (!fPlan.Kinds.isEmpty() && !fPlan.Kinds.contains(QLatin1String(kind.Slug)))
      continue;
    const QStringList below = BelowFloors(fCoverage[kind.Slug], DrawingsPerQuestion(kind));
    EXPECT_TRUE(below.isEmpty()) << kind.Slug
                                 << " swept below its floors: " << below.join(QStringLiteral("; ")).toStdString();
  }
  EXPECT_TRUE(fLeftOut.isEmpty()) << fLeftOut.size() << " states left out or shown against the kind, first: "
                                  << fLeftOut.value(0).toStdString();
}

}  // namespace kvStaffSweep

namespace kvStaffSweep {

// A melodic dictation that plays a tune of the course: the tune is not on the staff while it is
// dictated (the tune's generator shows the voices it fills, as melody reading needs), and after a
// right answer only the answer stands there.
TEST_F(tStaffSweepTest, ADictatedTuneIsHiddenUntilItIsAnswered)
{
  int tuneLessons = 0;
  for (auto& [name, lesson] : StandardLessons(excMelodyDict, true)) {
    if (!tExSetupBase::ExSetupHasScores(lesson->ExSetup()))
      continue;
    ++tuneLessons;
    OSSetRandSeed(4711);
    tExcBase* exercise = Begin(excMelodyDict, std::move(lesson));
    ASSERT_NE(exercise, nullptr) << name.toStdString();
    Ask(*exercise);
    ASSERT_FALSE(exercise->NoQuestionAskedYet()) << name.toStdString();
    const tStaffVoiceArray questions = exercise->VoiceList()->QuestionVoices();
    ASSERT_FALSE(questions.empty()) << name.toStdString();
    for (tVoiceStaff* question : questions)
      EXPECT_FALSE(question->Visible()) << name.toStdString() << ": the tune shows while it is dictated";
    if (Answer(*exercise, true))
      for (tVoiceStaff* question : exercise->VoiceList()->QuestionVoices())
        EXPECT_FALSE(question->Visible()) << name.toStdString() << ": the tune shows beside a right answer";
  }
  EXPECT_GT(tuneLessons, 0) << "no standard lesson of melodic dictation plays a tune";
}

}  // namespace kvStaffSweep

namespace kvStaffSweep {

// The kinds answered in time (sung or played melodies, clapped rhythms) and by marking notes are
// answered right through their own input: the exercise itself rates the answer as right, so that
// the sweep draws their evaluation after a right answer. Melody imitation both without rhythm (the
// answer waits for its first tone; the question asked before it was left unanswered, waiting) and
// in time (a lesson of the courses).
TEST_F(tStaffSweepTest, KindsAnsweredInTimeOrByMarksAreAnsweredRight)
{
  // The first lesson of the courses whose melody is in time.
  const auto lessonInTime = [this]() -> std::unique_ptr<tCourseLesson> {
    for (auto& [name, lesson] : StandardLessons(excMelodyImit, true)) {
      auto copy = tCourseLesson::CreateForExercise(excMelodyImit);
      copy->Assign(*lesson, true);
      tExcBase* exercise = Begin(excMelodyImit, std::move(copy));
      if (!exercise)
        continue;
      Ask(*exercise);
      if (exercise->VoiceList() && exercise->VoiceList()->TimeSignature().HasRhythm())
        return std::move(lesson);
    }
    return nullptr;
  };
  const struct
  {
    tExerciseID Kind;
    bool InTime;
  } cases[] = {{excMelodyImit, false}, {excMelodyImit, true},  {excMelodyRead, false},
               {excRhythmCorr, false}, {excRhythmImit, false}, {excRhythmRead, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int(Ord(c.Kind)) << (c.InTime ? " in time" : ""));
    std::unique_ptr<tCourseLesson> lesson = c.InTime ? lessonInTime() : nullptr;
    ASSERT_TRUE(!c.InTime || lesson) << "no lesson of the courses is in time";
    OSSetRandSeed(4711);
    tExcBase* exercise = Begin(c.Kind, std::move(lesson));
    ASSERT_NE(exercise, nullptr);
    Ask(*exercise);
    ASSERT_FALSE(exercise->NoQuestionAskedYet());
    if (!c.InTime && c.Kind == excMelodyImit)
      ASSERT_EQ(exercise->VoiceList()->TimeSignature().HasRhythm(), false);
    EXPECT_TRUE(Answer(*exercise, true));
    EXPECT_TRUE(exercise->Answered());
    EXPECT_TRUE(exercise->CorrectAnswer());
    EXPECT_FLOAT_EQ(exercise->Stats().LastResult.Score, 100);
    EXPECT_TRUE(Answer(*exercise, false));
    EXPECT_FALSE(exercise->CorrectAnswer());
  }
}

}  // namespace kvStaffSweep

namespace kvStaffSweep {

// A kind's sweep is below its floors when a question the plan asks was not asked, a drawing of a
// question was left out or not made, a drawing logged less than a stave's worth, or a question's
// right or wrong answer was not drawn; a sweep that did all of it is not.
TEST(tStaffSweepFloorsTest, EachShortfallIsBelowItsFloor)
{
  const int perQuestion = 12;
  const tCoverage whole{6, 6, 72, 0, 72 * 40, 6, 6};
  EXPECT_TRUE(BelowFloors(whole, perQuestion).isEmpty()) << BelowFloors(whole, perQuestion).join(u';').toStdString();
  const struct
  {
    const char* Name;
    std::function<void(tCoverage&)> Short;
  } cases[] = {
      {"nothing planned", [](tCoverage& c) { c = tCoverage{}; }},
      {"a question not asked", [](tCoverage& c) { c.Questions = 5; }},
      {"a drawing left out", [](tCoverage& c) { c.Skipped = 1; }},
      {"a drawing not made", [](tCoverage& c) { c.Drawings = 71; }},
      {"drawings nearly empty", [](tCoverage& c) { c.Elements = 72 * 3; }},
      {"a right answer not drawn", [](tCoverage& c) { c.Right = 5; }},
      {"a wrong answer not drawn", [](tCoverage& c) { c.Wrong = 5; }},
  };
  for (const auto& c : cases) {
    tCoverage coverage = whole;
    c.Short(coverage);
    EXPECT_FALSE(BelowFloors(coverage, perQuestion).isEmpty()) << c.Name;
  }
}

}  // namespace kvStaffSweep
