#pragma once
// The home screen's view model over the real kernel: the kernel's test environment (a local login
// user in a temporary data root, the real exercises), the standard courses as the build made
// them (staged in the program folder), the English language file, course files written with the
// course writer, and a recording of the model's events.

#include "screens/home/uVMHomeScreen.h"
#include "kernel/kvKernelTestEnv.h"

#include "courses/uStandardCourses.h"
#include "foundation/uProgStr.h"
#include "users/uAssignments.h"
#include "users/uClasses.h"
#include "users/uCourseStates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

#include <ostream>

// Readable lists in the test output.
inline void PrintTo(const QStringList& aList, std::ostream* aStream)
{
  *aStream << '"' << aList.join(QStringLiteral("\", \"")).toStdString() << '"';
}

namespace kvHomeScreenTest {

// One lesson list of a course to write: the exercise of its lessons (excNone: a module of the
// mixed list, which takes lessons of any kind) and the number of lessons in each module.
struct tModuleSpec
{
  tExerciseID ListKind = tExerciseID::excNone;
  tExerciseID LessonKind = tExerciseID::excIntvalId;
  int Lessons = 2;
  // Its lessons are instruction lessons (no questions).
  bool Instruction = false;
};

class tHomeScreenTest : public kvKernelTest::tKernelTest
{
protected:
  void SetUp() override
  {
    // The standard courses first (copies of the built ones in a program folder of the test's
    // own): the new login user gets one course state for each.
    ASSERT_TRUE(fProgram.isValid());
    gPath.Init();
    const QString built = gPath.CoursesFolder();
    QDir().mkpath(fProgram.filePath(QStringLiteral("Courses")));
    for (const char* name : {"EarTraining.tut", "Musicianship.tut"})
      ASSERT_TRUE(QFile::copy(built + name, fProgram.filePath(QStringLiteral("Courses/")) + name)) << name;
    gPath.SetProgramFolder(fProgram.path() + QStringLiteral("/"));
    tStandardCourses::Initialize();
    tKernelTest::SetUp();
    gPath.SetProgramFolder(fProgram.path() + QStringLiteral("/"));
    ASSERT_TRUE(gProgStr.LoadLanguage(QStringLiteral(KV_TEST_DATA_DIR "/../../resources/Language/"),
                                      QStringLiteral("English_US"), false));
    fBegin.setEnabled(false);
    fModel = std::make_unique<tVMHomeScreen>(&fBegin);
    fKernel->SetVMHomeScreen(fModel.get());
    fModel->OnUpdateModeList = [this](tSender, tTrainingModeList& aList) {
      Events << QStringLiteral("ModeList:%1").arg(aList.Count());
    };
    fModel->OnUpdateExerciselist = [this](tSender, tExerciseSet aEnabled, tExerciseID aSelected) {
      Events << QStringLiteral("Exerciselist:%1,%2").arg(aEnabled.Bits()).arg(Ord(aSelected));
    };
    fModel->OnUpdateLessonList = [this](tSender, int aModule, int aLesson, tCourseLesson* aCourseLesson) {
      Events << QStringLiteral("LessonList:%1,%2,%3").arg(aModule).arg(aLesson).arg(LessonName(aCourseLesson));
    };
    fModel->OnSelectedModeChanged = [this](tSender, bool aActivity, bool aLesson) {
      Events << QStringLiteral("ModeChanged:%1,%2").arg(int(aActivity)).arg(int(aLesson));
    };
    fModel->OnSelectedActivityChanged = [this](tSender, tExerciseID aSelected) {
      Events << QStringLiteral("Activity:%1").arg(Ord(aSelected));
    };
    fModel->OnSelectedModuleChanged = [this](tSender, int aModule, int aLesson, tCourseLesson* aCourseLesson) {
      Events << QStringLiteral("Module:%1,%2,%3").arg(aModule).arg(aLesson).arg(LessonName(aCourseLesson));
    };
    fModel->OnSetVisible = [this](tSender, bool aVisible) { Events << QStringLiteral("Visible:%1").arg(aVisible); };
  }
  void TearDown() override
  {
    fModel.reset();
    tKernelTest::TearDown();
    gAssignments.Clear();
    gClasses.Clear();
    tStandardCourses::UnInitialize();
  }

  static QString LessonName(const tCourseLesson* aLesson)
  {
    return aLesson ? aLesson->GetTitle() : QStringLiteral("nil");
  }

  // A course file written with the course writer, titled aTitle: organised by exercise when any
  // list is an exercise's, else mixed. Lessons are titled "<module>.<lesson>" (1-based).
  QString WriteCourse(const QString& aFileName, const QString& aTitle, const std::vector<tModuleSpec>& aModules,
                      const QString& aDescription = {})
  {
    tFileCourse course;
    course.Header().InitNewCourse("Teacher");
    course.Header().fTitle = aTitle;
    course.Header().fDescription = aDescription;
    bool byExercise = false;
    for (const tModuleSpec& m : aModules)
      byExercise = byExercise || m.ListKind != tExerciseID::excNone;
    course.Header().fOrganizeType =
        byExercise ? tOrganizeType::ttOrganizeByExercise : tOrganizeType::ttOrganizeMixedMode;
    for (const tModuleSpec& m : aModules) {
      tCourseModuleList& list = course.GetModuleList(m.ListKind);
      const int index = list.Count();
      list.AddModule(std::make_unique<tCourseModule>(index, m.ListKind, QStringLiteral("Module %1").arg(index + 1)));
      for (int l = 0; l < m.Lessons; ++l) {
        auto lesson = tCourseLesson::CreateForExercise(m.LessonKind);
        lesson->SetTitle(QStringLiteral("%1.%2").arg(index + 1).arg(l + 1));
        if (m.Instruction)
          lesson->SetOption(tLessonOption::loInstructionLesson, true);
        lesson->SetQuestionsInLesson(1);
        lesson->SetModuleIndex(int16_t(index));
        list.AddLesson(std::move(lesson));
      }
    }
    course.SetHeaderFromModules();
    const QString path = fRoot->FilePath(aFileName);
    EXPECT_TRUE(course.SaveToFile(path, tLessonVersion::lv71));
    return path;
  }

  // A course file of a newer program: a written course whose outer id names an unknown version.
  QString WriteNewerCourse(const QString& aFileName)
  {
    const QString path = WriteCourse(aFileName, "From the future", {{}});
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(2);
    file.write("\x7f\x7f", 2);
    return path;
  }

  QString WriteUnreadable(const QString& aFileName)
  {
    const QString path = fRoot->FilePath(aFileName);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a course at all");
    return path;
  }

  // The user's own course (user assigned), personal and class-assigned courses.
  void SetOwnCourse(const QString& aPath) { Mode().SetUserAssignedCourse(aPath); }
  // A standard course as the user's own file: the course mode refuses to make one now, a user
  // of an older program may still have one.
  void SetOwnCourseUnchecked(const QString& aPath)
  {
    if (!Mode().CourseUserAssigned())
      Mode().Add(tCourseState::CreateType(tCourseType::ctUserAssigned));
    gAssignments.CreateSingleInstance(tAssignmentTypeID::User(), aPath, QStringLiteral("test"));
  }
  void SetPersonalCourse(const QString& aPath)
  {
    Mode().SetCreateCoursePath(aPath, tCourseType::ctPersonalAssigned,
                               tAssignmentTypeID::AssignmentPersonal(User().CloudUsername()));
  }
  void SetClassCourse(const QString& aPath, int32_t aClassID, const QString& aClassName)
  {
    if (!aClassName.isEmpty())
      gClasses.AddClass(std::make_unique<tClassInfo>(aClassID, aClassName, QStringLiteral("school")));
    Mode().SetCreateCoursePath(aPath, tCourseType::ctClassAssigned, tAssignmentTypeID::AssignmentClass(aClassID));
  }

  // The standard course containers are gone: their course states give no header.
  void RemoveStandardCourses()
  {
    gCourseCache.Clear();
    for (const char* name : {"EarTraining.tut", "Musicianship.tut"})
      QFile::remove(fProgram.filePath(QStringLiteral("Courses/")) + name);
  }
  std::vector<QString> Alerts() const
  {
    std::vector<QString> texts;
    for (const auto& call : fDialogs.Calls())
      texts.push_back(call.Text);
    return texts;
  }

  tTrainingModeList& List() { return fModel->TrainingMode(); }
  // The entry of a course state of a type; nullptr when the list has none.
  tTrainingModeItem* ItemOf(tCourseType aCourseType)
  {
    for (int i = 0; i < List().Count(); ++i)
      if (List().Items(i)->ExSetupSource() == tExSetupSource::ceCourse && List().Items(i)->CourseType() == aCourseType)
        return List().Items(i);
    return nullptr;
  }
  int IndexOf(const tTrainingModeItem* aItem)
  {
    for (int i = 0; i < List().Count(); ++i)
      if (List().Items(i) == aItem)
        return i;
    return -1;
  }
  int CustomizedIndex()
  {
    for (int i = 0; i < List().Count(); ++i)
      if (List().Items(i)->ExSetupSource() == tExSetupSource::ceCustomized)
        return i;
    return -1;
  }

  QStringList TakeEvents()
  {
    QStringList events = Events;
    Events.clear();
    return events;
  }

  QTemporaryDir fProgram;
  QWidget fBegin;
  std::unique_ptr<tVMHomeScreen> fModel;
  QStringList Events;
};

}  // namespace kvHomeScreenTest
