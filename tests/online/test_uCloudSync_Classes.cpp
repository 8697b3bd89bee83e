// The account's classes and assignments against the fake service under both API versions, with
// the class file and the assignment list of a temporary data root.
#include "kvCloudUsersEnv.h"

#include "foundation/uOSCommon_Streams.h"
#include "online/uCloudCache.h"
#include "support/kvWarnCatcher.h"
#include "users/uAssignments.h"
#include "users/uClasses.h"
#include "users/uCourseMode.h"

#include <QFileInfo>

#include <functional>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test starts and ends with empty global class and assignment lists and a fresh gCloudCache.
// The cache is reset before the base fixture tears down the users.
class tCloudClassesTest : public tCloudUsersTest
{
protected:
  void SetUp() override
  {
    tCloudUsersTest::SetUp();
    gClasses.Clear();
    gAssignments.Clear();
    gCloudCache = std::make_unique<tCloudCache>();
  }
  void TearDown() override
  {
    gCloudCache.reset();
    gClasses.Clear();
    gAssignments.Clear();
    tCloudUsersTest::TearDown();
  }
  void UseApi(tCloudApiVersion aVersion)
  {
    // The fake service and the connector are set to the same API version, so requests and answers
    // match.
    fService.SetApiVersion(aVersion == tCloudApiVersion::cavApi11 ? "1.1" : "1.2");
    fSync->WebConnector().SetApiVersion(aVersion);
  }
  void SetAccess(tUserAccess aAccess) { fUsers->LoginUser()->SetCloudAccess(aAccess); }
  // The class list from the service, handled as its answer arrives.
  void ListClasses()
  {
    // The asynchronous class list is followed by a wait, so the answer has been handled when the
    // helper returns.
    fSync->ListClassesAsync(false);
    ASSERT_TRUE(fSync->WaitForSyncOperations(QStringLiteral("test"), QString(), -1, true));
  }
  // Each class becomes "id:name", and the names are sorted so comparisons do not depend on list
  // order.
  QStringList ClassNames() const
  {
    QStringList names;
    for (int i = 0; i < gClasses.Count(); ++i)
      names << QStringLiteral("%1:%2").arg(gClasses.GetItem(i)->ClassID()).arg(gClasses.GetItem(i)->Name());
    names.sort();
    return names;
  }
};

TEST_F(tCloudClassesTest, AStudentsListMergesATeachersReplacesAndTheSelectionStays)
{
  UseApi(tCloudApiVersion::cavApi12);
  const int a = fService.AddClass("acc", "7a");
  const int b = fService.AddClass("acc", "7b");
  gClasses.AddClass(std::make_unique<tClassInfo>(5, QStringLiteral("old"), QStringLiteral("acc")));
  gClasses.AddClass(std::make_unique<tClassInfo>(a, QStringLiteral("7a before"), QStringLiteral("acc")));
  gClasses.SetSelectedClassID(a);

  // As a student, the service list is merged into the local one: class 5 stays, class a takes its
  // new name and 7b is added, while the selection on a stays.
  SetAccess(tUserAccess::xsStudent);
  ListClasses();
  QStringList merged{"5:old", QStringLiteral("%1:7a").arg(a), QStringLiteral("%1:7b").arg(b)};
  merged.sort();
  EXPECT_EQ(ClassNames(), merged);
  EXPECT_EQ(gClasses.SelectedClassID(), a);

  SetAccess(tUserAccess::xsTeacher);
  const QString file = gPath.ClassFile();
  // Deleting the class file first means the size check below sees only what the teacher's list
  // wrote.
  QFile::remove(file);
  ListClasses();
  // As a teacher, the service list replaces the local one, so class 5 is gone. The selection
  // survives because a is still listed.
  EXPECT_EQ(ClassNames(), QStringList({QStringLiteral("%1:7a").arg(a), QStringLiteral("%1:7b").arg(b)}));
  EXPECT_EQ(gClasses.SelectedClassID(), a);
  EXPECT_GT(gClasses.LastChange(), 0);
  // The class file holds the new list.
  EXPECT_EQ(QFileInfo(file).size(), 2 * tFileClassV6::cSize);
  gClasses.Clear();
  ASSERT_TRUE(gClasses.LoadClasses());
  EXPECT_EQ(gClasses.Count(), 2);
}

TEST_F(tCloudClassesTest, UnderApi11AClassWhoseRecordLostItsCourseLosesItsAssignmentAndCourseStates)
{
  UseApi(tCloudApiVersion::cavApi11);
  SetAccess(tUserAccess::xsStudent);
  const int a = fService.AddClass("acc", "7a");
  const int b = fService.AddClass("acc", "7b");
  // Under API 1.1 a class's course creates one class assignment whose path is the full cloud-cache
  // path of that course.
  fService.SetClassCourse("acc", a, "scales.tut");
  fService.SetClassCourse("acc", b, "chords.tut");
  ListClasses();
  const auto classA = tAssignmentTypeID::AssignmentClass(a);
  const auto classB = tAssignmentTypeID::AssignmentClass(b);
  ASSERT_EQ(gAssignments.Count(classA), 1);
  EXPECT_EQ(gAssignments.GetAssignment(0, classA)->CoursePath(), gPath.GetCloudCacheFilePath("scales.tut"));
  ASSERT_EQ(gAssignments.Count(classB), 1);
  tCourseMode& mode = fUsers->LoginUser()->CourseMode();
  mode.UpdateFromAssignment(tCourseType::ctClassAssigned, classA);
  mode.UpdateFromAssignment(tCourseType::ctClassAssigned, classB);
  ASSERT_NE(mode.GetItemByCourseType(tCourseType::ctClassAssigned, classA), nullptr);

  // Once class a has no course, its assignment and its course-mode item go, and class b keeps
  // both.
  fService.SetClassCourse("acc", a, QString());
  ListClasses();
  EXPECT_EQ(gAssignments.Count(classA), 0);
  EXPECT_EQ(gAssignments.Count(classB), 1);
  EXPECT_EQ(mode.GetItemByCourseType(tCourseType::ctClassAssigned, classA), nullptr);
  EXPECT_NE(mode.GetItemByCourseType(tCourseType::ctClassAssigned, classB), nullptr);

  // The teacher's change sends the class's course without the folder.
  fService.ClearRequests();
  const tClassInfo* classInfo = gClasses.GetClass(b);
  ASSERT_NE(classInfo, nullptr);
  EXPECT_TRUE(fSync->EditClassSync(classInfo));
  ASSERT_EQ(fService.CommandCount("editclass"), 1);
  // The edit sends the bare file name, not the cache path held in the assignment.
  EXPECT_TRUE(fService.Requests().back().Body.contains("<courseTeacherQueue>chords.tut</courseTeacherQueue>"));
}

TEST_F(tCloudClassesTest, UnderApi12ClassRecordsNeverMakeAssignmentsAndEditsSendNoCourse)
{
  UseApi(tCloudApiVersion::cavApi12);
  SetAccess(tUserAccess::xsTeacher);
  // Under API 1.2, with or without the course element in the answer, class records create no class
  // assignment.
  for (const bool element : {true, false}) {
    fService.SetClassCourseElement(element);
    const int a = fService.AddClass("acc", element ? "with" : "without");
    fService.SetClassCourse("acc", a, "scales.tut");
    ListClasses();
    EXPECT_EQ(gAssignments.Count(tAssignmentTypeID::AssignmentClass(-1)), 0);
    ASSERT_NE(gClasses.GetClass(a), nullptr);
    // A class assignment of the list does not go into the request either.
    gAssignments.CreateSingleInstance(tAssignmentTypeID::AssignmentClass(a), gPath.GetCloudCacheFilePath("x.tut"),
                                      "test");
    fService.ClearRequests();
    EXPECT_TRUE(fSync->EditClassSync(gClasses.GetClass(a)));
    ASSERT_EQ(fService.CommandCount("editclass"), 1);
    EXPECT_TRUE(fService.Requests().back().Body.contains("<courseTeacherQueue></courseTeacherQueue>"));
    gAssignments.Clear();
  }
  tWarnCatcher warnings;
  // A null class is refused with a warning and sends no request.
  EXPECT_FALSE(fSync->EditClassSync(nullptr));
  EXPECT_TRUE(warnings.Contains("tCloudSync.EditClassSync: aClass not assigned"));
}

TEST_F(tCloudClassesTest, AssignmentsRoundTripThroughTheServiceAndTheCacheFile)
{
  UseApi(tCloudApiVersion::cavApi12);
  // A personal assignment for "sam" with workbook 4242 maps to personal XML data carrying the user
  // name and workbook id.
  tAssignment assignment(tAssignmentTypeID::AssignmentPersonal("sam"), uint64_t(4242));
  assignment.SetAssignedby("ann");
  const tXMLassignmentData data = tCloudSync::AssignmentToXmlData(assignment);
  EXPECT_TRUE(data.IsPersonal);
  EXPECT_FALSE(data.IsClass);
  EXPECT_EQ(data.Username, "sam");
  EXPECT_EQ(data.WorkbookID, 4242u);

  // The synchronous add stores the assignment with a service id above 0 and writes the assignment
  // file.
  ASSERT_TRUE(fSync->AddAssignmentSync(assignment));
  ASSERT_EQ(gAssignments.Count(tAssignmentTypeID::AssignmentPersonal("sam")), 1);
  tAssignment* added = gAssignments.GetAssignment(0, tAssignmentTypeID::AssignmentPersonal("sam"));
  const int64_t id = added->AssignmentID().AssignmentID;
  EXPECT_GT(id, 0);
  EXPECT_TRUE(gAssignments.AssignmentsFileExists());

  gAssignments.Clear();
  // After the list is cleared, listing from the service brings the assignment back.
  fSync->ListAssignmentsSync();
  ASSERT_EQ(gAssignments.Count(tAssignmentTypeID::AssignmentPersonal("sam")), 1);

  EXPECT_TRUE(fSync->RemoveAssignmentSync(id));
  fService.ClearRequests();
  // The second removal fails because the service no longer has the id, and it is recorded as
  // weBadRequest.
  EXPECT_FALSE(fSync->RemoveAssignmentSync(id));  // the service no longer knows it
  EXPECT_EQ(fSync->WebConnector().GetLastRequestResult(tHTTPRequestCommandType::ctRemoveAssignment),
            tWebConnectResult::weBadRequest);
  // Account info fills gCloudCache, whose title is the account name "acc".
  fSync->WebConnector().GetAccountInfo();
  ASSERT_TRUE(fSync->WaitForSyncOperations(QStringLiteral("test"), QString(), -1, true));
  EXPECT_EQ(gCloudCache->AccountInfo().AccountTitle(), "acc");
}

// A removal or an edit that the service refuses (error 150, bad request) saves nothing: the
// assignment file and the list in memory stay as they were.
TEST_F(tCloudClassesTest, ARefusedEditOrRemovalLeavesTheFileAndTheListAsTheyWere)
{
  UseApi(tCloudApiVersion::cavApi12);
  tAssignment assignment(tAssignmentTypeID::AssignmentPersonal("sam"), uint64_t(4242));
  assignment.SetAssignedby("ann");
  ASSERT_TRUE(fSync->AddAssignmentSync(assignment));
  const QByteArray stored = ReadFileBytes(gPath.AssignmentFile());
  ASSERT_FALSE(stored.isEmpty());
  // A change in memory that only a save would write.
  gAssignments.Add(std::make_unique<tAssignment>(tAssignmentTypeID::AssignmentPersonal("tom"), uint64_t(77), QString()));
  const auto personal = [](const char* aName) { return gAssignments.Count(tAssignmentTypeID::AssignmentPersonal(aName)); };

  // An assignment id that the service never issued, so the edit is refused just like the removal
  // of 987654.
  tAssignment unknown(tAssignmentTypeID::AssignmentPersonal("sam"), uint64_t(4242));
  unknown.SetAssignmentID(tAssignmentID::Create(987654));
  struct tCase
  {
    const char* What;
    std::function<bool()> Call;
    tHTTPRequestCommandType Command;
  };
  const tCase cases[] = {
      {"removal", [&] { return fSync->RemoveAssignmentSync(987654); }, tHTTPRequestCommandType::ctRemoveAssignment},
      {"edit", [&] { return fSync->EditAssignmentSync(unknown); }, tHTTPRequestCommandType::ctEditAssignment},
  };
  // Each refusal leaves the file bytes and both in-memory assignments as they were.
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_FALSE(c.Call());
    EXPECT_EQ(fSync->WebConnector().GetLastRequestResult(c.Command), tWebConnectResult::weBadRequest);
    EXPECT_EQ(ReadFileBytes(gPath.AssignmentFile()), stored);
    EXPECT_EQ(personal("sam"), 1);
    EXPECT_EQ(personal("tom"), 1);
  }

  // An edit the service accepts is saved.
  tAssignment* added = gAssignments.GetAssignment(0, tAssignmentTypeID::AssignmentPersonal("sam"));
  ASSERT_NE(added, nullptr);
  // The accepted edit saves the list, which now includes tom, so the file bytes differ from the
  // stored copy.
  EXPECT_TRUE(fSync->EditAssignmentSync(*added));
  EXPECT_NE(ReadFileBytes(gPath.AssignmentFile()), stored);
}

}  // namespace
