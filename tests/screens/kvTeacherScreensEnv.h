#pragma once
// The teacher screens' shared fixture: the kernel with a local login user who is a teacher of the
// online account "acc" (offline unless a test says otherwise), the account's cached students
// made from pages of the service's user list, classes, and results saved into the students'
// result caches, all in a temporary data root whose HOME holds the desktop.

#include "kernel/kvKernelTestEnv.h"
#include "courses/uCourse.h"
#include "online/kvFakeProgressGUI.h"
#include "online/uAsyncHTTP.h"
#include "online/uCloudCourseCache.h"
#include "online/uCloudSync.h"
#include "support/kvFakeCloudService.h"
#include "support/kvRecordingDialogs.h"
#include "support/kvProgStrLines.h"
#include "users/kvResultsTreeFixtures.h"
#include "users/uAssignments.h"
#include "users/uClasses.h"
#include "users/uCloudCacheUsers.h"
#include "users/uLoginUser.h"
#include "users/uResults_Lists.h"
#include "users/uUserProfile.h"

#include <QBuffer>
#include <QDir>

namespace kvScreensTest {

class tTeacherTest : public kvKernelTest::tKernelTest
{
protected:
  void SetUp() override
  {
    kvKernelTest::tKernelTest::SetUp();
    gPath.SetCloudAccountLoggedIn(true, QStringLiteral("acc"), tCloudApiVersion::cavApi12);
    SetMainUserListCloudModeProvider([] { return true; });
    tLoginUser& teacher = User();
    teacher.SetCloudAccountname(QStringLiteral("acc"));
    teacher.SetCloudUsername(QStringLiteral("ann"));
    teacher.SetUserAuthentication(tUserAuthentication::uaCloudOffline);
    gCloudCacheUsers = std::make_unique<tCloudCacheUsers>();
    gCloudCacheUsers->LoadAccountUsers(QStringLiteral("acc"));
  }
  void TearDown() override
  {
    gCloudCacheUsers.reset();
    gClasses.Clear();
    gAssignments.Clear();
    SetMainUserListCloudModeProvider(nullptr);
    gPath.SetCloudAccountLoggedIn(false, {}, tCloudApiVersion::cavNotSet);
    kvKernelTest::tKernelTest::TearDown();
  }

  // A class of the account; the teacher is enrolled when aTeacherIn.
  void AddClass(int aID, const QString& aName, bool aTeacherIn = true)
  {
    gClasses.AddClass(std::make_unique<tClassInfo>(aID, aName, QStringLiteral("acc")));
    if (aTeacherIn)
      User().Classes().Enroll(aID);
  }
  // Cached students: name, first name, classes ("" none).
  struct tStudent
  {
    const char* Name;
    const char* First;
    QList<int> Classes;
  };
  void AddStudents(std::initializer_list<tStudent> aStudents)
  {
    QByteArray page = "<answer><userCount>" + QByteArray::number(int(aStudents.size())) + "</userCount>";
    for (const tStudent& s : aStudents) {
      page += QByteArray("<user><username>") + s.Name + "</username><firstname>" + s.First +
              "</firstname><lastname>Doe</lastname><access>1</access>";
      if (!s.Classes.isEmpty()) {
        page += "<classes>";
        for (int id : s.Classes)
          page += "<class>" + QByteArray::number(id) + "</class>";
        page += "</classes>";
      }
      page += "</user>";
    }
    page += "</answer>";
    QBuffer stream(&page);
    stream.open(QIODevice::ReadOnly);
    gCloudCacheUsers->UpdateUsersFromCloudXMLList(tCloudApiVersion::cavApi12, stream, 0);
  }
  // A result of a cached student, saved into its result cache. aDetails: tone-definition IDs
  // with correct answers of 4.
  tResultInfo* AddStudentResult(const QString& aName, tResultShape aShape, QList<std::pair<int, int>> aDetails = {})
  {
    tCloudCacheUser* user = gCloudCacheUsers->FindUsername(aName);
    EXPECT_NE(user, nullptr);
    if (user == nullptr)
      return nullptr;
    tResultMemoryList* list = user->GetResultList();
    tResultInfo* result = AddResult(*list, aShape);
    result->SetUserID(user->UserID());
    for (const auto& [id, correct] : aDetails)
      AddQuestionItem(*result, id, uint16_t(correct), 4);
    auto* files = dynamic_cast<tResultFileList*>(list);
    EXPECT_NE(files, nullptr);
    if (files != nullptr) {
      EXPECT_TRUE(files->SaveAllResults(false));
    }
    return result;
  }
  // Writes the students' result caches and reloads the account, as the next session would.
  void ReloadAccount() { gCloudCacheUsers->LoadAccountUsers(QStringLiteral("acc")); }

  tProgStrLines fTeacherLines{{1, ":"},
                              {47, "Students' results"},
                              {4183, "You are offline"},
                              {4501, "All time"},
                              {4503, "Custom range"},
                              {4555, "Courses"},
                              {4556, "More courses"},
                              {4560, "Last year"},
                              {4562, "Last 30 days"},
                              {4564, "Last 7 days"},
                              {4566, "Today"},
                              {4588, "Average"},
                              {4590, "Median"},
                              {6015, "All"},
                              {6064, "Save to"},
                              {6047, "Desktop"},
                              {6306, "Students not in a class"}};
};

// The same teacher online: the fake service on loopback holds the account, the synchroniser has
// the teacher's credentials, and the progress dialog and the dialogs are recording fakes.
class tOnlineTeacherTest : public tTeacherTest
{
protected:
  void SetUp() override
  {
    qputenv("KV_HTTP_LOOPBACK_ONLY", "1");
    tTeacherTest::SetUp();
    gAsyncHTTPManager = std::make_unique<tAsyncHTTPManager>();
    fService.AddUser(QStringLiteral("acc"), QStringLiteral("ann"), QStringLiteral("pw"), true);
    fService.InstallAsOnlineAddress();
    User().SetUserAuthentication(tUserAuthentication::uaCloudOnline);
    gCloudSync->SetCloudCredentials(QStringLiteral("acc"), QStringLiteral("ann"), QStringLiteral("pw"));
    gCloudSync->WebConnector().SetApiVersion(tCloudApiVersion::cavApi12);
  }
  void TearDown() override
  {
    fService.ReleaseHeld();
    if (gCloudSync)
      gCloudSync->PrepareForShutdown();
    tTeacherTest::TearDown();
    gAsyncHTTPManager.reset();
  }
  // A course file written by the course writer, in the temporary root; its path.
  QString WriteCourse(const QString& aName, const QString& aTitle)
  {
    tFileCourse course;
    course.Header().InitNewCourse(QStringLiteral("Ann Teacher"));
    course.Header().fTitle = aTitle;
    tCourseModuleList& list = course.GetModuleList(tExerciseID::excNone);
    list.AddModule(std::make_unique<tCourseModule>(0, tExerciseID::excNone, QStringLiteral("Intervals")));
    auto lesson = tCourseLesson::CreateForExercise(tExerciseID::excIntvalId);
    lesson->SetModuleIndex(0);
    lesson->SetTitle(QStringLiteral("Seconds"));
    course.AddLesson(std::move(lesson));
    const QString path = fRoot->FilePath(aName);
    EXPECT_TRUE(course.SaveToFile(path, tLessonVersion::lv71));
    return path;
  }

  tFakeCloudService fService;
  tFakeProgressGUI fProgress;
  tRecordingDialogs fDialogs;
};

}  // namespace kvScreensTest
