#pragma once
// Shared pieces of the course editor's tests: a fixture with a temporary data root and program
// folder (the course cache and the standard courses reset around each test), the texts the
// editor shows, a login user's name for new courses, and small courses made to order.

#include "courses/kvStdCourseFixtures.h"
#include "screens/editors/uVMCourseEditor.h"
#include "support/kvReports.h"
#include "support/kvWarnCatcher.h"

#include <QDir>
#include <QWidget>

namespace kvScreensTest {

// The built standard courses.
inline const QString cBuiltCourses = QStringLiteral(KV_COURSES_DIR "/");

class tEditorTest : public kvStdCourseTest::tStdCourseTest
{
protected:
  void SetUp() override
  {
    kvStdCourseTest::tStdCourseTest::SetUp();
    fPreviousAuthor = SetCourseAuthorProvider([] { return QStringLiteral("First Last"); });
    fEditorLines = std::make_unique<tProgStrLines>(std::initializer_list<std::pair<int, const char*>>{
        {1, ":"},
        {42, "Exercise:"},
        {44, "Settings:"},
        {90, "Insert"},
        {93, "Cancel"},
        {95, "Close"},
        {200, "Chord identification"},
        {400, "Interval identification"},
        {1800, "Melodic dictation"},
        {4308, "%d. %s"},
        {4327, "No lesson"},
        {5014, "The course cannot be opened"},
        {5110, "Browse"},
        {5112, "Next"},
        {6082, "Activity"},
        {6150, "The course holds no lesson"},
        {6180, "Insert lessons"},
        {6182, "Choose a course"},
        {6184, "Choose lessons"},
        {6221, "Instruction lesson"},
        {6222, "Questions:"},
        {6223, "Extra questions:"},
        {6224, "Pass level:"},
        {6225, "Results:"},
        {6226, "Fail level:"},
        {6227, "Go back to:"},
        {6228, "Description:"},
        {6240, "Questions and settings"},
    });
  }
  void TearDown() override
  {
    fEditorLines.reset();
    SetCourseAuthorProvider(std::move(fPreviousAuthor));
    kvStdCourseTest::tStdCourseTest::TearDown();
  }

  // Copies the built standard courses into the program folder and reads their configuration.
  void InstallBuiltCourses()
  {
    for (const QString& name : {QStringLiteral("EarTraining.tut"), QStringLiteral("Musicianship.tut")})
      ASSERT_TRUE(QFile::copy(cBuiltCourses + name, gPath.CoursesFolder() + name)) << name.toStdString();
    tStandardCourses::Initialize();
  }

  // A mixed course titled aTitle: a module "Scales" with the interval lessons "One" and "Two",
  // then an untitled module without lessons.
  static void FillEar(tFileCourse& aCourse, const QString& aTitle)
  {
    aCourse.Header().InitNewCourse(QStringLiteral("Teacher"));
    aCourse.Header().fTitle = aTitle;
    tCourseModuleList& list = aCourse.GetModuleList(tExerciseID::excNone);
    list.AddModule(std::make_unique<tCourseModule>(0, tExerciseID::excNone, QStringLiteral("Scales")));
    list.AddModule(std::make_unique<tCourseModule>(1, tExerciseID::excNone, QString()));
    for (const char* title : {"One", "Two"}) {
      auto lesson = tCourseLesson::CreateForExercise(tExerciseID::excIntvalId);
      lesson->SetModuleIndex(0);
      lesson->SetTitle(QString::fromLatin1(title));
      aCourse.AddLesson(std::move(lesson));
    }
  }

  // A course organised by exercise whose modules (one lesson each) are in the lists given.
  static void FillByExercise(tFileCourse& aCourse, std::initializer_list<tExerciseID> aLists)
  {
    aCourse.Header().InitNewCourse(QStringLiteral("Teacher"));
    aCourse.Header().fOrganizeType = tOrganizeType::ttOrganizeByExercise;
    aCourse.Header().fTitle = QStringLiteral("By exercise");
    for (tExerciseID exercise : aLists) {
      tCourseModuleList& list = aCourse.GetModuleList(exercise);
      list.AddModule(std::make_unique<tCourseModule>(list.Count(), exercise, QStringLiteral("M")));
      auto lesson = tCourseLesson::CreateForExercise(exercise);
      lesson->SetModuleIndex(int16_t(list.Count() - 1));
      lesson->SetTitle(QStringLiteral("L"));
      list.AddLesson(std::move(lesson));
    }
  }

  // Writes the course as an lv71 file in the temporary root; its path.
  QString SaveCourseFile(tFileCourse& aCourse, const QString& aName)
  {
    const QString path = fRoot->FilePath(aName);
    EXPECT_TRUE(aCourse.SaveToFile(path, tLessonVersion::lv71));
    return path;
  }

  // Saves a widget's render for looking at (build tree's test-output).
  static QString SaveRender(QWidget& aWidget, const QString& aName)
  {
    const QString folder = QStringLiteral(KV_TEST_OUTPUT_DIR "/screens/");
    QDir().mkpath(folder);
    const QString path = folder + aName + QStringLiteral(".png");
    aWidget.grab().save(path);
    return path;
  }

private:
  tCourseAuthorProvider fPreviousAuthor;
  std::unique_ptr<tProgStrLines> fEditorLines;
};

}  // namespace kvScreensTest
