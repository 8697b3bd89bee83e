// The standard-course build tool over small sources of the tests' own: a sound source builds a
// container that loads (the same bytes every time); every trap of the sources fails the build.
#include "courses/kvStdCourseFixtures.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace kvStdCourseTest;

namespace {

// The defaults describe a source the tool accepts; each trap case changes one field of it.
struct tSource
{
  QString Prefix = QStringLiteral("Basics");
  QString Category = QStringLiteral("StandardCourse");
  QString XmlCourseId = QStringLiteral("Basics");
  QString LessonSettings = QStringLiteral("exercise=IntvalId ids=3,4 questions=12 pass=80 fail=60");
};

// StdConfigXml writes the Prefix as XmlCourseId, and the replace swaps that element's text for
// aSource.XmlCourseId, so with both at "Basics" the XML is unchanged. All other values come from
// tStdConfig's defaults.
QByteArray Config(const tSource& aSource)
{
  QByteArray xml = StdConfigXml({.Prefix = aSource.Prefix, .Category = aSource.Category});
  return xml.replace("<config name=\"XmlCourseId\">" + aSource.Prefix.toUtf8() + "</config>",
                     "<config name=\"XmlCourseId\">" + aSource.XmlCourseId.toUtf8() + "</config>");
}

// The course text with CRLF line ends: lesson 1.1 is an instruction lesson, and %1 puts
// LessonSettings into the comment of lesson 1.2.
QByteArray Text(const tSource& aSource)
{
  return QStringLiteral("*******************************\r\n"
                        "[****] Basics\r\n"
                        "*******************************\r\n"
                        "<!-- course organize=Mixed created=2026-02-01 idpart=7 author=Korvane -->\r\n"
                        "A small course.\r\n"
                        "*******************************\r\n"
                        "[*0*]\r\n"
                        "*******************************\r\n"
                        "[<<<1>>>] Thirds\r\n"
                        "[-1.1-] How it works\r\n"
                        "<!-- lesson instruction exercise=IntvalId -->\r\n"
                        "Listen, then answer.\r\n"
                        "[-1.2-] Minor and major thirds\r\n"
                        "<!-- lesson %1 -->\r\n"
                        "The bright one and the dark one.\r\n")
      .arg(aSource.LessonSettings)
      .toUtf8();
}

class tCourseBuildToolTest : public tStdCourseTest
{
protected:
  // Runs the tool over one course source; its exit code (-1 when it did not finish).
  int Build(const tSource& aSource, QString& aErrors)
  {
    // The sources folder is wiped on every call so that files of an earlier case cannot stay
    // behind.
    const QString sources = fRoot->FilePath("sources");
    QDir(sources).removeRecursively();
    const QString folder = sources + '/' + aSource.Prefix;
    EXPECT_TRUE(WriteFileBytes(folder + "/Course.config", Config(aSource)));
    EXPECT_TRUE(WriteFileBytes(folder + "/English_US.language", Text(aSource)));
    QProcess tool;
    // Leak detection is turned off and Qt runs offscreen so that the tool starts without a
    // display; the KV_ macros supply the tool, language folder and song database paths.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(KV_COURSEBUILD_TOOL),
               {sources, QStringLiteral(KV_LANGUAGE_DIR), fRoot->FilePath("out/Courses"), QStringLiteral(KV_SONGDB)});
    // After 120 seconds without finishing, or on a crash, the result is -1; stderr is read only
    // from a finished run.
    if (!tool.waitForFinished(120000))
      return -1;
    aErrors = QString::fromUtf8(tool.readAllStandardError());
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
  }
};

TEST_F(tCourseBuildToolTest, ASoundSourceBuildsTheSameLoadableContainerEveryTime)
{
  QString errors;
  ASSERT_EQ(Build({}, errors), 0) << errors.toStdString();
  const QString built = fRoot->FilePath("out/Courses/Basics.tut");
  const QByteArray first = ReadFileBytes(built);
  ASSERT_FALSE(first.isEmpty());
  // The second build overwrites the first, and the bytes are compared to check that the output is
  // the same each time.
  ASSERT_EQ(Build({}, errors), 0) << errors.toStdString();
  EXPECT_EQ(ReadFileBytes(built), first);

  ASSERT_TRUE(QFile::copy(built, ContainerPath("Basics")));
  tStandardCourses::Initialize();
  tLessonVersion version{};
  // The cache key is the container path, "::", and the language whose stream to load.
  tCourse* course =
      gCourseCache.GetCourse(ContainerPath("Basics") + "::English_US", tCourseCategory::ccStandard, true, version);
  ASSERT_NE(course, nullptr);
  EXPECT_EQ(course->Header().fTitle, "Basics");
  // The source declares organize=Mixed, so the module sits in the excNone list.
  const tCourseModule& module = *course->GetModuleList(tExerciseID::excNone)[0];
  ASSERT_EQ(module.Count(), 2);
  EXPECT_TRUE(module[0]->HasOption(tLessonOption::loInstructionLesson));
  EXPECT_EQ(module[1]->Title(), "Minor and major thirds");
  EXPECT_EQ(module[1]->Description(), "The bright one and the dark one.");  // the comment is gone
  EXPECT_EQ(module[1]->QuestionsInLesson(), 12);
  EXPECT_EQ(module[1]->ResultCorrectLevel(), 80);
  // With ids=3,4, ID 3 is checked and ID 7 is not.
  EXPECT_TRUE(module[1]->ExSetup()->AsChord()->GetCheckedID(3));
  EXPECT_FALSE(module[1]->ExSetup()->AsChord()->GetCheckedID(7));
}

TEST_F(tCourseBuildToolTest, EveryTrapOfTheSourcesFailsTheBuild)
{
  // Each case must end with exit code 1, and its text must appear somewhere in the tool's stderr.
  const std::vector<std::pair<tSource, const char*>> cases{
      {{.Prefix = "Ear_Basics"}, "CoursePrefix"},
      {{.XmlCourseId = "OwnChoice"}, "XmlCourseId"},
      {{.XmlCourseId = "TeacherChosen"}, "XmlCourseId"},
      {{.Category = "FreeCourse"}, "StandardCourse"},
      {{.LessonSettings = "exercise=IntvalId Loudness=3"}, "unknown setting Loudness"},
      {{.LessonSettings = "exercise=IntvalId ids=3,99"}, "ids the exercise does not know"},
      {{.LessonSettings = "exercise=Dancing"}, "unknown exercise Dancing"},
      {{.LessonSettings = "ids=3,4"}, "names its exercise"},
      {{.LessonSettings = "exercise=MelodyDict scores=\"No Such Tune\""}, "no factory tune titled No Such Tune"},
  };
  for (const auto& [source, expected] : cases) {
    QString errors;
    EXPECT_EQ(Build(source, errors), 1) << expected;
    EXPECT_TRUE(errors.contains(QLatin1String(expected))) << errors.toStdString();
  }
}

}  // namespace
