// Course file synchronisation against the fake service: real course files as the service's
// tutors, the account's cloud-cache folder and course lists in a temporary data root, the
// teacher's cached students from the service.
#include "kvCloudUsersEnv.h"

#include "courses/uCourse.h"
#include "foundation/uOSCommon_Streams.h"
#include "online/uCloudCourseCache.h"
#include "support/kvProgStrLines.h"
#include "support/kvWarnCatcher.h"
#include "users/uAssignments.h"
#include "users/uClasses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using tScript = tFakeCloudService::tScript;

// Adds a course cache and empty class and assignment lists to the users fixture. TearDown undoes
// SetUp in reverse order, so the cache and lists are gone before the base fixture tears down the
// data root and the service.
class tCloudCoursesTest : public tCloudUsersTest
{
protected:
  void SetUp() override
  {
    tCloudUsersTest::SetUp();
    // The global class and assignment lists outlive a test, so they are emptied here and again in
    // TearDown; without this a class or assignment from an earlier test would show up in this one.
    gClasses.Clear();
    gAssignments.Clear();
    // A new cache for each test, created after the base SetUp has set up the data root whose
    // cloud-cache folder it uses.
    gCloudCourseCache = std::make_unique<tCloudCourseCache>();
  }
  void TearDown() override
  {
    gCloudCourseCache.reset();
    gClasses.Clear();
    gAssignments.Clear();
    tCloudUsersTest::TearDown();
  }
  // The fake service and the client's connector are both set to 1.1 so that the two sides speak
  // the same version in the tests that call this.
  void UseApi11()
  {
    fService.SetApiVersion("1.1");
    fSync->WebConnector().SetApiVersion(tCloudApiVersion::cavApi11);
  }
  // A course file of aTitle as the course writer makes it; its bytes.
  QByteArray CourseBytes(const QString& aTitle)
  {
    // One module at index 0 holding one lesson for the interval exercise is enough for SaveToFile
    // to write a complete course file.
    tFileCourse course;
    course.Header().InitNewCourse("Teacher");
    course.Header().fTitle = aTitle;
    course.GetModuleList(tExerciseID::excNone)
        .AddModule(std::make_unique<tCourseModule>(0, tExerciseID::excNone, QStringLiteral("Module")));
    auto lesson = tCourseLesson::CreateForExercise(tExerciseID::excIntvalId);
    lesson->SetTitle("Lesson");
    lesson->SetModuleIndex(0);
    course.AddLesson(std::move(lesson));
    // The file is written under the temporary root with a ".source" suffix, outside the cache
    // folder, so it never stands in for a file the synchroniser itself writes to the cache.
    const QString path = fRoot->FilePath(aTitle + ".source");
    EXPECT_TRUE(course.SaveToFile(path, tLessonVersion::lv71));
    return ReadFileBytes(path);
  }
  QString CachePath(const QString& aName) const { return gPath.GetCloudCacheFilePath(aName); }
  // Blocks until the synchroniser's queued operations are done and returns what
  // WaitForSyncOperations reports; ClassWithCourse checks this result.
  bool Wait() { return fSync->WaitForSyncOperations(QStringLiteral("test"), QString(), -1, true); }
  // Class "7a" whose record carries the course; the login user is its student.
  int ClassWithCourse(const QString& aCourse)
  {
    // The class exists only on the service until ListClassesAsync brings it back with its course.
    // Waiting here means the login user's course assignment is known before the caller goes on.
    const int id = fService.AddClass("acc", "7a");
    fService.SetClassCourse("acc", id, aCourse);
    fUsers->LoginUser()->Classes().Enroll(id);
    fSync->ListClassesAsync(false);
    EXPECT_TRUE(Wait());
    return id;
  }
  // Cached students of the account, enrolled in aClassID, from the service's user list.
  void CachedStudents(int aCount, int aClassID)
  {
    // Users are s0, s1, … with first names Student0, Student1, …; for example i = 2 gives username
    // "s2" and first name "Student2", in class aClassID with access 1.
    for (int i = 0; i < aCount; ++i) {
      const QString name = QStringLiteral("s%1").arg(i);
      fService.AddUser("acc", name, "pw");
      fService.SetUserProfile("acc", name,
                              QStringLiteral("<user><username>%1</username><firstname>Student%2</firstname><access>1</"
                                             "access><classes><class>%3</class></classes></user>")
                                  .arg(name)
                                  .arg(i)
                                  .arg(aClassID)
                                  .toUtf8());
    }
    // A fatal assertion in this void helper returns only from the helper, so a failed download
    // also shows up in the caller's later checks.
    ASSERT_TRUE(fSync->DownloadAllUsersSync());
  }
};

TEST_F(tCloudCoursesTest, AssignedCoursesFetchedTwiceAreDownloadedOnceWhileTheListIsCurrent)
{
  UseApi11();
  // With student access, only the login user's own assigned courses are fetched.
  fUsers->LoginUser()->SetCloudAccess(tUserAccess::xsStudent);
  const QByteArray bytes = CourseBytes("Scales");
  fService.AddTutor("acc", 501, "scales.tut", "Scales", bytes);
  ClassWithCourse("scales.tut");
  fSync->ListTutorsSync();
  // ListTutorsSync fills the online list and writes its CourseList.csv into the cache folder; both
  // are needed before the assigned download can decide what is current.
  ASSERT_TRUE(gCloudCourseCache->OnlineList().HasBeenUpdated());
  EXPECT_TRUE(QFileInfo::exists(CachePath("CourseList.csv")));

  // Requests are cleared so that the gettutor count below covers this one download only.
  fService.ClearRequests();
  fSync->DownloadLoginUserAssignedCoursesSync();
  EXPECT_EQ(fService.CommandCount("gettutor"), 1);
  EXPECT_EQ(ReadFileBytes(CachePath("scales.tut")), bytes);
  ASSERT_NE(gCloudCourseCache->LocalList().GetCourse(QStringLiteral("scales.tut")), nullptr);

  fService.ClearRequests();
  fSync->DownloadLoginUserAssignedCoursesSync();
  // The local list already records the course and the online list has not changed, so the second
  // call fetches nothing.
  EXPECT_EQ(fService.CommandCount("gettutor"), 0);
}

TEST_F(tCloudCoursesTest, AHardRefreshDownloadsEveryAssignedCourseAgain)
{
  UseApi11();
  fService.AddTutor("acc", 501, "scales.tut", "Scales", CourseBytes("Scales"));
  const int classID = ClassWithCourse("scales.tut");
  CachedStudents(3, classID);
  fSync->ListTutorsSync();
  tCloudFilteredUsers students;
  // The filter keeps the cached users enrolled in classID, here the three made by CachedStudents.
  students.FilterList(*fCache, classID);
  ASSERT_EQ(students.Count(), 3);

  // Three rounds: a soft download fetches the one course, a second soft one finds it current and
  // fetches none, and a hard one fetches it again. The result is true exactly when a course was
  // fetched (expected > 0).
  for (const auto& [hard, expected] : {std::pair{false, 1}, std::pair{false, 0}, std::pair{true, 1}}) {
    fService.ClearRequests();
    EXPECT_EQ(fSync->DownloadAllAssignedCoursesSync(students, hard), expected > 0);
    EXPECT_EQ(fService.CommandCount("gettutor"), expected) << hard;
  }
  // The local list written to CourseListLocal.csv records the fetched course.
  EXPECT_TRUE(ReadFileBytes(CachePath("CourseListLocal.csv")).contains("scales.tut"));
}

TEST_F(tCloudCoursesTest, AnOverwriteOfACourseTwelveStudentsUseIsRefusedWithTheirNumber)
{
  // Each id gets a short text, so the dialog can be compared whole: 7029, a blank line, 7043, then
  // 4544 followed by the user count, a blank line, then 7075.
  tProgStrLines lines{{4544, "In use by"}, {7029, "Already published"}, {7043, "Cannot replace"}, {7075, "Remove"}};
  // The twelve students are cached in class 0 so that the assignments' usernames can be resolved
  // to first names.
  CachedStudents(12, 0);
  const QString course = CachePath("scales.tut");
  for (int i = 0; i < 12; ++i)
    gAssignments.CreateSingleInstance(tAssignmentTypeID::AssignmentPersonal(QStringLiteral("s%1").arg(i)), course,
                                      "test");
  fDialogs.Clear();
  // Twelve personal assignments on the course refuse the overwrite. With this many users the
  // dialog gives their number, 12, not their names.
  EXPECT_FALSE(fSync->CheckAllowOverwriteCourseSync("scales.tut"));
  ASSERT_EQ(fDialogs.Count(), 1);
  EXPECT_EQ(fDialogs.Last().Text,
            QStringLiteral("Already published\r\n\r\nCannot replace\r\nIn use by 12\r\n\r\nRemove"));

  // Two students are named.
  gAssignments.Clear();
  // With only two users assigned, the dialog gives their first names (Student0, Student1) instead
  // of a count.
  for (int i = 0; i < 2; ++i)
    gAssignments.CreateSingleInstance(tAssignmentTypeID::AssignmentPersonal(QStringLiteral("s%1").arg(i)), course,
                                      "test");
  fDialogs.Clear();
  EXPECT_FALSE(fSync->CheckAllowOverwriteCourseSync("scales.tut"));
  EXPECT_TRUE(fDialogs.Last().Text.contains("In use by Student0")) << fDialogs.Last().Text.toStdString();
  EXPECT_TRUE(fDialogs.Last().Text.contains("Student1")) << fDialogs.Last().Text.toStdString();
}

TEST_F(tCloudCoursesTest, PublishingAKnownUnusedCourseAsksAndNoKeepsTheServicesCopy)
{
  const QByteArray bytes = CourseBytes("Scales");
  const QString source = fRoot->FilePath("scales.tut");
  // The source file carries the same course id as the tutor added to the service below, so the
  // service already knows this course.
  ASSERT_TRUE(WriteFileBytes(source, bytes));
  // The service has this course (same id) already.
  fService.AddTutor("acc", tCourseHeader::GetUniqueCourseIDFromFile(source), "scales.tut", "Scales", "old bytes");

  // The queued answer No is given to the question the publish asks.
  fDialogs.AddModalResult(mrNo);
  EXPECT_FALSE(fSync->PublishTutorSync(source));
  // Only one posttutor is sent, because the No stops the publish before any overwrite request.
  EXPECT_EQ(fService.CommandCount("posttutor"), 1);
  EXPECT_EQ(fDialogs.Last().Kind, tRecordingDialogs::tCallKind::ckMessageDialog);
  EXPECT_EQ(ReadFileBytes(CachePath("scales.tut")), bytes);  // the cache copy

  fDialogs.AddModalResult(mrYes);
  // After Yes the publish goes through. The two further posttutor requests bring the count from 1
  // to 3, and the last one carries allowoverwrite="true".
  EXPECT_TRUE(fSync->PublishTutorSync(source));
  EXPECT_EQ(fService.CommandCount("posttutor"), 3);
  const auto requests = fService.Requests();
  EXPECT_TRUE(requests.back().Body.contains("allowoverwrite=\"true\""));
  // A prefix of the course's base64 text is enough to show that the course bytes are in the last
  // request's body.
  EXPECT_TRUE(requests.back().Body.contains(bytes.toBase64().left(60)));
}

TEST_F(tCloudCoursesTest, ADeletionRemovesTheLocalFileOnlyAfterTheServiceConfirmed)
{
  fService.AddTutor("acc", 501, "scales.tut", "Scales", CourseBytes("Scales"));
  ASSERT_TRUE(WriteFileBytes(CachePath("scales.tut"), "local"));
  // The answer has HTTP status 200 but an error response body, so the failure must be read from
  // the body and not from the status.
  tScript refused;
  refused.Status = 200;
  refused.UseBody = true;
  refused.Body = "<?xml version=\"1.0\"?><response status=\"error\" code=\"107\" message=\"not authorised\"/>";
  fService.Script("deletetutor", refused);
  // The refused deletion returns false and leaves the local cache file in place.
  EXPECT_FALSE(fSync->DeleteCourseSync("scales.tut"));
  EXPECT_TRUE(QFileInfo::exists(CachePath("scales.tut")));
  // The scripted refusal covers only the first call here, so the second deletion reaches the fake
  // service's normal handling, which deletes the tutor. Only then is the cache file removed.
  EXPECT_TRUE(fSync->DeleteCourseSync("scales.tut"));
  EXPECT_FALSE(QFileInfo::exists(CachePath("scales.tut")));
  EXPECT_EQ(fService.TutorCount("acc"), 0);
}

TEST_F(tCloudCoursesTest, ACourseTheServiceNoLongerHasIsDeletedOnlyInsideTheCacheFolder)
{
  tProgStrLines lines{{7050, "Gone: %s"}, {7011, "Not available"}};
  const QString folder = QFileInfo(CachePath("x.tut")).absolutePath();
  ASSERT_TRUE(WriteFileBytes(CachePath("a.tut"), "course"));
  // A file of the same name one folder above the cache. A path-escaping name must not reach it.
  ASSERT_TRUE(WriteFileBytes(folder + "/../a.tut", "outside"));
  ASSERT_TRUE(WriteFileBytes(CachePath("Class.da6"), "classes"));
  tWarnCatcher warnings;
  // "a.tut" comes last so that the earlier rounds can check that the cache copy of a.tut is still
  // there.
  for (const QString& name : {QStringLiteral("../a.tut"), QStringLiteral("Class.da6"), QStringLiteral("a.tut")}) {
    fDialogs.Clear();
    fSync->DownloadCourseSync(name);
    ASSERT_GE(fDialogs.Count(), 1) << name.toStdString();
    // Each name the service lacks is reported with 7050's text and the name, including the names
    // that are not deleted.
    EXPECT_TRUE(fDialogs.Last().Text.startsWith("Gone: " + name)) << fDialogs.Last().Text.toStdString();
    // The cache copy of a.tut is deleted only in the round for "a.tut" itself. "../a.tut" does not
    // resolve to it, and "Class.da6" is refused.
    EXPECT_EQ(QFileInfo::exists(CachePath("a.tut")), name != "a.tut") << name.toStdString();
  }
  EXPECT_TRUE(QFileInfo::exists(folder + "/../a.tut"));
  EXPECT_TRUE(QFileInfo::exists(CachePath("Class.da6")));
  // The refused class file name is also logged as a warning naming the method and the file.
  EXPECT_TRUE(warnings.Contains("tCloudSync.DoTutorNotExists: course file name refused: Class.da6"));
}

TEST_F(tCloudCoursesTest, AnswerRecordsWithUnsafeNamesAreNotWritten)
{
  struct tCase
  {
    QString Name;
    QString Written;  // file expected in the folder; empty: none
  };
  const std::vector<tCase> cases = {
      {"good.tut", "good.tut"},
      {"Good.TUT", "Good.TUT"},
      {"../up.tut", "..up.tut"},
      {"Class.da6", ""},
      {"..", ""},
      {"", ""},
  };
  // Each case gets a one-record answer for DoGetTutor. Cases whose expected name is empty are
  // checked only by the checks after the loop.
  for (const tCase& c : cases) {
    tXMLtutorList list;
    tXMLtutorData record;
    record.Filename = c.Name;
    record.TutorID = 77;
    record.DataBin = "bytes";
    list.Items.push_back(record);
    fSync->DoGetTutor(list);
    if (!c.Written.isEmpty()) {
      EXPECT_EQ(ReadFileBytes(CachePath(c.Written)), "bytes") << c.Name.toStdString();
    }
  }
  // "../up.tut" is written inside the folder as "..up.tut", never one folder above it.
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(CachePath("x")).absolutePath() + "/../up.tut"));
  // A course record named like the class file never overwrites it.
  EXPECT_FALSE(QFileInfo::exists(CachePath("Class.da6")));
}

TEST_F(tCloudCoursesTest, ACourseListWithFilesOfANewerVersionSaysSo)
{
  // The ids map to short texts so the dialog can be compared whole: 5020, a blank line, then 5024
  // and 5025 joined by a space.
  tProgStrLines lines{{5020, "Some could not be read"}, {5024, "Newer"}, {5025, "Update"}};
  // An entry that the answer does not contain. Its removal below shows that DoListTutors replaces
  // the online list and does not merge into it.
  gCloudCourseCache->OnlineList().AddCourse("old.tut", "Old", "A", 1, 1);
  tXMLtutorList list;
  tXMLtutorData record;
  record.Filename = "new.tut";
  record.TutorID = 2;
  record.Version = 3;
  list.Items.push_back(record);
  // Two files on the service could not be read because of their version; this count is what makes
  // the dialog appear.
  list.UnknownVersionTutorCount = 2;
  fSync->DoListTutors(list);
  ASSERT_EQ(gCloudCourseCache->OnlineList().Count(), 1);
  EXPECT_EQ(gCloudCourseCache->OnlineList().Items(0)->Filename, "new.tut");
  EXPECT_TRUE(gCloudCourseCache->OnlineList().HasBeenUpdated());
  // The dialog is shown even though the one readable record was taken into the list.
  EXPECT_EQ(fDialogs.Last().Text, QStringLiteral("Some could not be read\r\n\r\nNewer Update"));
}

}  // namespace
