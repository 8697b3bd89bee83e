// The standard courses as the build made them: their content, and a new user's first steps with
// them (registry, hooks, course states, icon, a lesson run by its exercise).
#include "courses/kvStdCourseFixtures.h"
#include "courses/uCourseIconAssets.h"
#include "exercises/uExcBase.h"
#include "exercises/uExcList.h"
#include "score/uSheet.h"
#include "library/uScoreLibrary_Stream.h"
#include "setup/uExSetup.h"
#include "users/uCourseStates.h"

#include "support/kvReports.h"
#include "support/kvWarnCatcher.h"

using namespace kvStdCourseTest;

namespace {

using enum tCourseCategory;

const QString cBuiltCourses = QStringLiteral(KV_COURSES_DIR "/");

// The program folder of each test holds copies of the built containers.
class tBuiltCoursesTest : public tStdCourseTest
{
protected:
  void SetUp() override
  {
    tStdCourseTest::SetUp();
    for (const QString& name : {QStringLiteral("EarTraining.tut"), QStringLiteral("Musicianship.tut")})
      ASSERT_TRUE(QFile::copy(cBuiltCourses + name, gPath.CoursesFolder() + name)) << name.toStdString();
  }

  static QString Path(const char* aPrefix) { return ContainerPath(aPrefix) + "::English_US"; }

  // An entry of a built container.
  static QByteArray Entry(const QString& aContainer, const char* aName)
  {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(aContainer).constData(), ZIP_RDONLY, &error);
    if (!archive)
      return {};
    QByteArray bytes;
    zip_stat_t stat;
    if (zip_stat(archive, aName, 0, &stat) == 0)
      if (zip_file_t* file = zip_fopen(archive, aName, 0)) {
        bytes.resize(qsizetype(stat.size));
        bytes.resize(qsizetype(std::max<zip_int64_t>(0, zip_fread(file, bytes.data(), stat.size))));
        zip_fclose(file);
      }
    zip_close(archive);
    return bytes;
  }
};

TEST_F(tBuiltCoursesTest, BothCoursesLoadWholeWithoutAReport)
{
  tReports reports;
  tStandardCourses::Initialize();
  ASSERT_EQ(tStandardCourses::Count(), 2);
  EXPECT_EQ(tStandardCourses::CourseType(0), tCourseType::ctStandard);
  EXPECT_EQ(tStandardCourses::CourseType(1), tCourseType::ctEdition3);

  tLessonVersion version{};
  tCourse* ear = gCourseCache.GetCourse(Path("EarTraining"), ccStandard, true, version);
  tCourse* musicianship = gCourseCache.GetCourse(Path("Musicianship"), ccStandard, true, version);
  ASSERT_NE(ear, nullptr);
  ASSERT_NE(musicianship, nullptr);
  EXPECT_EQ(reports.Take().join("\n").toStdString(), "");

  // The unique ids the sources fix: results and course states find the courses by them.
  EXPECT_EQ(ear->Header().GetUniqueCourseID(), 4817640489248695571u);
  EXPECT_EQ(musicianship->Header().GetUniqueCourseID(), 4843616451454903578u);
  EXPECT_EQ(ear->Header().fTitle, "Ear Training");
  EXPECT_EQ(musicianship->Header().fTitle, "Musicianship in Six Weeks");
  EXPECT_EQ(ear->Header().fCourseConfig.CourseContainerType, tCourseContainerType::cctComponents);
  EXPECT_EQ(musicianship->Header().fCourseConfig.CourseContainerType, tCourseContainerType::cctFullCoursesAssets);

  // Ear Training: every exercise kind in three or more modules of three to six lessons, the
  // first opened by an instruction lesson; every setup valid.
  ASSERT_EQ(ear->GetOrganizeType(), tOrganizeType::ttOrganizeByExercise);
  EXPECT_EQ(ear->GetModuleList(tExerciseID::excNone).Count(), 0);
  for (int e = 1; e < EnumCount<tExerciseID>(); ++e) {
    const auto exercise = EnumFromOrd<tExerciseID>(e);
    const tCourseModuleList& list = ear->GetModuleList(exercise);
    SCOPED_TRACE(ExerciseIDName(exercise).toStdString());
    EXPECT_GE(list.Count(), 3);
    for (int m = 0; m < list.Count(); ++m) {
      const tCourseModule& module = *list[m];
      EXPECT_GE(module.Count(), 3);
      EXPECT_LE(module.Count(), 6);
      EXPECT_FALSE(module.Title().isEmpty());
      for (int l = 0; l < module.Count(); ++l) {
        const tCourseLesson& lesson = *module[l];
        EXPECT_EQ(lesson.GetExerciseID(), exercise);
        EXPECT_EQ(lesson.HasOption(tLessonOption::loInstructionLesson), m == 0 && l == 0);
        EXPECT_FALSE(lesson.Title().isEmpty());
        EXPECT_FALSE(lesson.Description().isEmpty());
        ASSERT_NE(lesson.ExSetup(), nullptr);
        EXPECT_TRUE(lesson.ExSetup()->IsSane());
        EXPECT_EQ(lesson.ExSetup()->ValidateData(), tExSetupValidationResult::evrOk);
      }
    }
  }

  // The melody kinds end with factory tunes, carried by the course.
  for (tExerciseID exercise : {tExerciseID::excMelodyDict, tExerciseID::excMelodyRead, tExerciseID::excMelodyImit}) {
    const tCourseModuleList& list = ear->GetModuleList(exercise);
    const tCourseModule& tunes = *list[list.Count() - 1];
    for (int l = 0; l < tunes.Count(); ++l) {
      const tScoreLibExSetup* setup = tunes[l]->ExSetup()->AsScoreLib();
      ASSERT_NE(setup, nullptr);
      EXPECT_EQ(setup->MelodySource(), tMelodySource::msScoreLibrary);
      EXPECT_GE(setup->ScoreReferenceListCount(false), 2);
    }
  }
  ASSERT_NE(ear->ScoreLibrary(), nullptr);
  EXPECT_EQ(ear->ScoreLibrary()->ScoreList().Count(), 7);

  // Musicianship: six weekly units in the mixed list, each mixing exercise kinds.
  ASSERT_EQ(musicianship->GetOrganizeType(), tOrganizeType::ttOrganizeMixedMode);
  const tCourseModuleList& weeks = musicianship->GetModuleList(tExerciseID::excNone);
  ASSERT_EQ(weeks.Count(), 6);
  for (int m = 0; m < weeks.Count(); ++m) {
    std::set<tExerciseID> kinds;
    for (int l = 0; l < weeks[m]->Count(); ++l) {
      kinds.insert(weeks[m]->Items(l)->GetExerciseID());
      EXPECT_EQ(weeks[m]->Items(l)->ExSetup()->ValidateData(), tExSetupValidationResult::evrOk);
    }
    EXPECT_GE(kinds.size(), 3u) << m;
  }
  EXPECT_EQ(reports.Take().join("\n").toStdString(), "");
}

// A teacher who copies every lesson of a standard course into a course of their own (the course
// editor's import), saves it in the form the program writes and opens it again has every lesson
// as it was, the tunes of the melody lessons with it.
TEST_F(tBuiltCoursesTest, EveryLessonCopiedIntoATeachersCourseSurvivesItsFile)
{
  tStandardCourses::Initialize();
  SetScreenScale(1.0);  // the tunes' notes are read as the program reads them
  tReports reports;
  for (const char* name : {"EarTraining", "Musicianship"}) {
    SCOPED_TRACE(name);
    tLessonVersion version{};
    tCourse* source = gCourseCache.GetCourse(Path(name), ccStandard, true, version);
    ASSERT_NE(source, nullptr);
    std::unique_ptr<tCourseLessonsChecked> checked = source->CreateLessonsChecked();
    for (auto& modules : checked->ModuleLists)
      for (tCourseModuleChecked& module : modules) {
        module.Checked = true;
        std::fill(module.Lessons.begin(), module.Lessons.end(), true);
      }
    tCourse own;
    own.Header().InitNewCourse("Teacher");
    own.Header().fOrganizeType = tOrganizeType::ttOrganizeMixedMode;
    own.SetActiveExerciseID(tExerciseID::excNone);
    own.ImportLessonsFromCourse(*source, *checked, -1);
    const QString path = gPath.CoursesFolder() + QStringLiteral("Own%1.tut").arg(QLatin1String(name));
    ASSERT_TRUE(own.SaveToFile(path, tCourseHeader::GetSaveLessonVersion()));
    tCourse read;
    ASSERT_TRUE(read.tFileCourse::LoadFromFile(path, version));

    // The source's lessons in their order, each list after the other, against the file's.
    std::vector<const tCourseLesson*> lessons;
    for (int e = 0; e < EnumCount<tExerciseID>(); ++e) {
      const tCourseModuleList& list = source->GetModuleList(EnumFromOrd<tExerciseID>(e));
      for (int m = 0; m < list.Count(); ++m)
        for (int l = 0; l < list[m]->Count(); ++l)
          lessons.push_back(list[m]->Items(l));
    }
    std::vector<const tCourseLesson*> copies;
    const tCourseModuleList& mixed = read.GetModuleList(tExerciseID::excNone);
    for (int m = 0; m < mixed.Count(); ++m)
      for (int l = 0; l < mixed[m]->Count(); ++l)
        copies.push_back(mixed[m]->Items(l));
    ASSERT_EQ(copies.size(), lessons.size());
    int tunes = 0;
    for (size_t i = 0; i < lessons.size(); ++i) {
      SCOPED_TRACE(lessons[i]->Title().toStdString());
      EXPECT_EQ(copies[i]->Title(), lessons[i]->Title());
      EXPECT_EQ(copies[i]->GetExerciseID(), lessons[i]->GetExerciseID());
      ASSERT_EQ(copies[i]->ExSetup() != nullptr, lessons[i]->ExSetup() != nullptr);
      if (!lessons[i]->ExSetup())
        continue;
      // The setup as it is stored: the same bytes.
      auto stored = [](const tCourseLesson& aLesson) {
        QBuffer bytes;
        bytes.open(QIODevice::WriteOnly);
        auto copy = tCourseLesson::Create(&aLesson);
        copy->SetModuleIndex(0);
        copy->SetLessonIndex(0);
        copy->SaveToStream(bytes, tLessonVersion::lv71);
        return bytes.data();
      };
      EXPECT_EQ(stored(*copies[i]), stored(*lessons[i]));
      if (!tExSetupBase::ExSetupHasScores(lessons[i]->ExSetup()))
        continue;
      // Every tune the lesson plays is in the file, note for note.
      const tLessonScoreRefList& want = lessons[i]->ExSetup()->AsScoreLib()->ScoreReferenceList();
      const tLessonScoreRefList& got = copies[i]->ExSetup()->AsScoreLib()->ScoreReferenceList();
      ASSERT_EQ(got.Count(), want.Count());
      for (int r = 0; r < want.Count(); ++r) {
        ASSERT_NE(want[r]->Score(), nullptr);
        ASSERT_NE(got[r]->Score(), nullptr) << r;
        EXPECT_EQ(got[r]->Score()->Title(), want[r]->Score()->Title());
        EXPECT_EQ(got[r]->Score()->VoiceList()->Count(), want[r]->Score()->VoiceList()->Count());
        QBuffer a, b;
        a.open(QIODevice::WriteOnly);
        b.open(QIODevice::WriteOnly);
        want[r]->Score()->WriteToStream(a, tVoiceListVersion::vlv60);
        got[r]->Score()->WriteToStream(b, tVoiceListVersion::vlv60);
        EXPECT_EQ(b.data(), a.data()) << want[r]->Score()->Title().toStdString();
        ++tunes;
      }
    }
    if (QLatin1String(name) == QLatin1String("EarTraining"))
      EXPECT_GE(tunes, 18);  // the last module of each of the three melody kinds
  }
  EXPECT_EQ(reports.Take().join("\n").toStdString(), "");
}

TEST_F(tBuiltCoursesTest, ANewUserStartsWithTheStandardCourses)
{
  InstallCourseHooks();
  tStandardCourses::Initialize();
  tReports reports;

  // A new user's course states: both courses, in their visible order.
  tCourseStateList states;
  ASSERT_EQ(states.Count(), 2);
  EXPECT_EQ(states.Items(0)->CourseType(), tCourseType::ctStandard);
  EXPECT_EQ(states.Items(1)->CourseType(), tCourseType::ctEdition3);

  const QString path = CourseServices()->GetCoursePathBestMatch(tCourseType::ctStandard);
  EXPECT_TRUE(path.endsWith("EarTraining.tut::English_US")) << path.toStdString();

  // Its full course as the users area sees it: by exercise, all 14 activities.
  const tCourseStructure* structure = GetCourseStructure(path, CourseTypeToCategory(tCourseType::ctStandard));
  ASSERT_NE(structure, nullptr);
  EXPECT_EQ(structure->OrganizeType, tOrganizeType::ttOrganizeByExercise);
  int activities = 0;
  for (int e = 1; e < EnumCount<tExerciseID>(); ++e)
    activities += structure->ModuleCount(EnumFromOrd<tExerciseID>(e)) > 0 ? 1 : 0;
  EXPECT_EQ(activities, 14);
  EXPECT_EQ(structure->GetModuleList(tExerciseID::excIntvalId)[0].Lessons[1].NumberedTitle,
            "1.2 Minor and major seconds");

  // Its icon is its own picture.
  QImage icon;
  tCourseIconAssets::AssignCourseImageToBitmap(int(Ord(tCourseType::ctStandard)), path, &icon);
  const QImage shipped = QImage::fromData(Entry(ContainerPath("EarTraining"), "images/Icon.png"));
  ASSERT_FALSE(shipped.isNull());
  EXPECT_EQ(icon.size(), QSize(128, 128));
  EXPECT_EQ(icon.convertToFormat(QImage::Format_ARGB32), shipped.convertToFormat(QImage::Format_ARGB32));

  // A lesson given to its exercise runs with the lesson's count and levels.
  tCourse* course = gCourseCache.FindCourse(path);
  ASSERT_NE(course, nullptr);
  tCourseLesson* lesson = course->GetModuleList(tExerciseID::excIntvalId)[0]->Items(1);
  SetScreenScale(1.0);
  auto exercise = CreateExerciseOfKind(tExerciseID::excIntvalId);
  ASSERT_NE(exercise, nullptr);
  exercise->EnsureVoiceList();  // as when the exercise list gives it its answer-input manager
  exercise->SetLesson(lesson);
  EXPECT_FALSE(exercise->IsCustomizedExercise());
  EXPECT_EQ(exercise->ExerciseSetup(), lesson->ExSetup());
  EXPECT_EQ(exercise->Stats().QuestionsInLesson, 15);
  EXPECT_FLOAT_EQ(exercise->Stats().ResultCorrectLevel, 85);
  EXPECT_FLOAT_EQ(exercise->Stats().ResultFailLevel, 60);
  EXPECT_EQ(reports.Take().join("\n").toStdString(), "");
}

}  // namespace
