/*
 * Tests the global assignment list gAssignments: addressee filters and sort order, reading and
 * writing of assignment and assignment-state XML in cloud and local forms, merging of service
 * answers, the encrypted cache file, and course lookups through the OnGetCourseID and
 * OnGetCoursePath hooks. gAssignments and gPath are shared globals. The fixture therefore gives
 * each test a temporary root, logs gPath into a cloud account at API 1.2, and empties the list and
 * both hooks before and after every test, so no state carries over between tests.
 */
#include "users/uAssignments.h"

#include "foundation/uOSCommon_Paths.h"
#include "foundation/uSharedFiles.h"
#include "foundation/uXmlDoc.h"
#include "support/kvReports.h"
#include "support/kvShortRetryPause.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using enum tAssignmentType;

class tAssignmentsTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    gPath.Init();
    // Class assignments resolve their course paths under this account's cloud cache folder, and
    // several tests compare against GetCloudCacheFolderPath.
    gPath.SetCloudAccountLoggedIn(true, QStringLiteral("school"), tCloudApiVersion::cavApi12);
    gAssignments.Clear();
    gAssignments.SetUnSupportedFeaturesFound(false);
    gAssignments.OnGetCourseID = nullptr;
    gAssignments.OnGetCoursePath = nullptr;
  }
  void TearDown() override
  {
    gAssignments.Clear();
    gAssignments.OnGetCourseID = nullptr;
    gAssignments.OnGetCoursePath = nullptr;
    // Logging out here means the next test does not inherit this account.
    gPath.SetCloudAccountLoggedIn(false, {}, tCloudApiVersion::cavNotSet);
    tTempRootTest::TearDown();
  }

  // EXPECT_TRUE is used instead of ASSERT_TRUE because gtest's fatal assertions only work in
  // functions returning void. On bad XML the test is marked failed and a null element is returned.
  static QDomElement Parse(QDomDocument& aDoc, const QString& aXml)
  {
    EXPECT_TRUE(aDoc.setContent(aXml));
    return aDoc.documentElement();
  }
  // Creates a service assignment with an empty course path and an explicit numeric ID. The
  // returned pointer stays valid after the move, because gAssignments now owns the same object.
  static tAssignment* AddService(tAssignmentTypeID aType, int64_t aID)
  {
    auto a = std::make_unique<tAssignment>(aType, QString(), 0, tAssignmentID::Create(aID));
    tAssignment* result = a.get();
    gAssignments.Add(std::move(a));
    return result;
  }
  static bool ReadAnswer(const QByteArray& aXml, bool aSingle)
  {
    // QBuffer needs a non-const byte array, so the const input is copied first.
    QByteArray bytes = aXml;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // aSingle chooses the reader that takes individual assignment elements; otherwise the reader
    // for a full assignments list is used.
    return aSingle ? gAssignments.ReadXMLassignmentNodeFromCloud(buffer, tXMLMode::xmlCloud)
                   : gAssignments.ReadXMLassignmentsNodeFromCloud(buffer, tXMLMode::xmlCloud);
  }
  // A cache file built by hand: the XML text in the encrypted container.
  static void WriteCache(const QByteArray& aXml)
  {
    QByteArray plain = aXml;
    QBuffer input(&plain);
    input.open(QIODevice::ReadOnly);
    QFile file(gPath.AssignmentFile());
    // A fatal assertion inside this void helper only leaves the helper, and the calling test
    // carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    tSharedFiles::Encrypt(input, file);
  }
};

// Two assignments for the same class but different course files must get equal, valid,
// extended-hashed IDs, so the course file does not enter the hash.
TEST_F(tAssignmentsTest, HashedIDDependsOnTheAddresseeOnly)
{
  // Rotate-left-5-and-XOR over the UTF-16 units of "Class:12", worked out by hand.
  EXPECT_EQ(tAssignment::GetExtendedHashed(tAssignmentTypeID::AssignmentClass(12), QStringLiteral("a.tut")),
            int64_t(-989238255));
  tAssignment a(tAssignmentTypeID::AssignmentClass(12), QStringLiteral("one.tut"));
  tAssignment b(tAssignmentTypeID::AssignmentClass(12), QStringLiteral("two.tut"));
  EXPECT_TRUE(a.AssignmentID().IsEqual(b.AssignmentID()));
  EXPECT_TRUE(a.AssignmentID().IsValid());
  EXPECT_TRUE(a.AssignmentID().IsExtendedHashed);
  // A class course lies in the account's cloud cache; the user's own course stays where it is.
  EXPECT_EQ(a.CoursePath(), gPath.GetCloudCacheFolderPath() + QStringLiteral("one.tut"));
  // A user assignment keeps its absolute path unchanged instead of being moved under the cloud
  // cache.
  tAssignment own(tAssignmentTypeID::User(), QStringLiteral("/home/me/own.tut"));
  EXPECT_EQ(own.CoursePath(), QStringLiteral("/home/me/own.tut"));
}

// Five entries: personal ann and bob, classes 4 and 9, and one user course. The table shows how
// each filter counts them.
TEST_F(tAssignmentsTest, FiltersAndCounts)
{
  AddService(tAssignmentTypeID::AssignmentPersonal(QStringLiteral("ann")), 1);
  AddService(tAssignmentTypeID::AssignmentPersonal(QStringLiteral("bob")), 2);
  AddService(tAssignmentTypeID::AssignmentClass(4), 3);
  AddService(tAssignmentTypeID::AssignmentClass(9), 4);
  gAssignments.Add(std::make_unique<tAssignment>(tAssignmentTypeID::User(), QStringLiteral("/x/own.tut")));

  struct
  {
    tAssignmentTypeID Filter;
    int Count;
  } cases[] = {
      {tAssignmentTypeID::None(), 0},
      {tAssignmentTypeID::Any(), 5},
      {tAssignmentTypeID::Cloud(), 4},
      {tAssignmentTypeID::User(), 1},
      {tAssignmentTypeID::AssignmentPersonal(QStringLiteral("$")), 2},
      {tAssignmentTypeID::AssignmentPersonal(QStringLiteral("ann")), 1},
      {tAssignmentTypeID::AssignmentPersonal(QStringLiteral("Ann")), 0},
      {tAssignmentTypeID::AssignmentClass(-1), 2},
      {tAssignmentTypeID::AssignmentClass(9), 1},
      {tAssignmentTypeID::CreateGeneric(atUser, 3, QStringLiteral("$")), 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(gAssignments.Count(c.Filter), c.Count) << c.Filter.PrintStr(0, false).toStdString();

  // Sorted by type (personal, class, user), then class ID or user name.
  EXPECT_EQ(gAssignments.Items(0)->Username(), QStringLiteral("ann"));
  EXPECT_EQ(gAssignments.Items(2)->ClassID(), 4);
  EXPECT_EQ(gAssignments.Items(4)->AssignmentType(), atUser);
  // The index counts within the filter: among the two classes, index 1 is class 9, and index 2 is
  // out of range, giving nullptr and a warning.
  EXPECT_EQ(gAssignments.GetAssignment(1, tAssignmentTypeID::AssignmentClass(-1))->ClassID(), 9);
  tWarnCatcher warnings;
  EXPECT_EQ(gAssignments.GetAssignment(2, tAssignmentTypeID::AssignmentClass(-1)), nullptr);
  EXPECT_TRUE(warnings.Contains(QStringLiteral("Assignment not found Index:2")));

  // For-me tests of the addressees.
  const auto me = tAssignmentIsForMeInfo::Create({4, 5}, QStringLiteral("ann"));
  EXPECT_TRUE(tAssignmentTypeID::AssignmentPersonal(QStringLiteral("ann")).IsForMe(me));
  EXPECT_FALSE(tAssignmentTypeID::AssignmentPersonal(QStringLiteral("bob")).IsForMe(me));
  EXPECT_TRUE(tAssignmentTypeID::AssignmentClass(4).IsForMe(me));
  EXPECT_FALSE(tAssignmentTypeID::AssignmentClass(9).IsForMe(me));
  EXPECT_TRUE(tAssignmentTypeID::AssignmentClass(9).IsForMe(tAssignmentIsForMeInfo::Create({}, QStringLiteral("x"))));
}

// IDs 35 and 20 both address class 4. After reading, the class-4 entry sorted first has ID 20 and
// is invalid, the other class-4 entry and class 7 stay valid, and the duplicate raises the
// unsupported-features flag.
TEST_F(tAssignmentsTest, SeveralAssignmentsOfOneAddresseeKeepOnlyTheLastValid)
{
  QDomDocument doc;
  const QDomElement list = Parse(doc, QStringLiteral("<assignments>"
                                                     "<assignment id=\"35\"><classid>4</classid></assignment>"
                                                     "<assignment id=\"20\"><classid>4</classid></assignment>"
                                                     "<assignment id=\"21\"><classid>7</classid></assignment>"
                                                     "</assignments>"));
  gAssignments.ReadXMLassignmentsNodes(list, tXMLMode::xmlCloud, tAssignmentIsForMeInfo::ForAny(), false);
  ASSERT_EQ(gAssignments.Length(), 3);
  EXPECT_EQ(gAssignments.Items(0)->AssignmentID().AssignmentID, 20);
  EXPECT_FALSE(gAssignments.Items(0)->Valid());
  EXPECT_TRUE(gAssignments.Items(1)->Valid());
  EXPECT_TRUE(gAssignments.Items(2)->Valid());
  EXPECT_TRUE(gAssignments.UnSupportedFeaturesFound());
}

TEST_F(tAssignmentsTest, AssignmentsWithFeaturesThisProgramLacksAreMarkedAndCleaned)
{
  // Setting a deadline makes the class-3 assignment count as using an unsupported feature.
  AddService(tAssignmentTypeID::AssignmentClass(3), 1)->SetDeadline(QStringLiteral("2026-05-01T10:00:00Z"));
  AddService(tAssignmentTypeID::AssignmentClass(5), 2);
  // With false, the check only marks the entry invalid and keeps it. With true, it removes the
  // entry, and a repeat call finds nothing left and returns false.
  EXPECT_TRUE(gAssignments.CheckUnSupportedFeatures(tAssignmentTypeID::Cloud(), false));
  EXPECT_FALSE(gAssignments.Items(0)->Valid());
  EXPECT_TRUE(gAssignments.CheckUnSupportedFeatures(tAssignmentTypeID::Cloud(), true));
  ASSERT_EQ(gAssignments.Length(), 1);
  EXPECT_EQ(gAssignments.Items(0)->ClassID(), 5);
  EXPECT_FALSE(gAssignments.CheckUnSupportedFeatures(tAssignmentTypeID::Cloud(), true));
}

// A course-based class assignment carries an extended hashed ID, which only the local XML form can
// express.
TEST_F(tAssignmentsTest, HashedIDsAreWrittenOnlyInTheLocalForm)
{
  auto hashed = std::make_unique<tAssignment>(tAssignmentTypeID::AssignmentClass(12), QStringLiteral("c.tut"));
  hashed->SetAssignedby(QStringLiteral("teacher"));
  const int64_t id = hashed->AssignmentID().ExtendedID;
  gAssignments.Add(std::move(hashed));

  for (const tXMLMode mode : {tXMLMode::xmlCloud, tXMLMode::xmlLocal}) {
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("assignments"));
    doc.appendChild(root);
    tWarnCatcher warnings;
    gAssignments.WriteXMLassignmentsNodes(root, mode, tAssignmentIsForMeInfo::ForAny());
    const QDomElement e = root.firstChildElement(QStringLiteral("assignment"));
    ASSERT_FALSE(e.isNull());
    // In cloud form the element is written empty, with a warning, because a hashed ID has no cloud
    // representation.
    if (mode == tXMLMode::xmlCloud) {
      EXPECT_FALSE(e.hasAttributes());
      EXPECT_FALSE(e.hasChildNodes());
      EXPECT_TRUE(warnings.Contains(QStringLiteral("WriteXMLassignmentID: XMLMode:Cloud")));
      continue;
    }
    // The local form writes the fixed marker "1.1" in id and the real value in idextended. The
    // cloud reader does not take the marker as an ID; the local reader restores the hashed ID
    // along with assignedby and classid.
    EXPECT_EQ(e.attribute(QStringLiteral("id")), QStringLiteral("1.1"));
    EXPECT_EQ(e.attribute(QStringLiteral("idextended")), QString::number(id));
    EXPECT_EQ(e.firstChildElement(QStringLiteral("classid")).text(), QStringLiteral("12"));

    gAssignments.Clear();
    gAssignments.ReadXMLassignmentsNodes(root, tXMLMode::xmlCloud, tAssignmentIsForMeInfo::ForAny(), false);
    EXPECT_EQ(gAssignments.Length(), 0) << "the marker is not an ID in the cloud form";
    gAssignments.ReadXMLassignmentsNodes(root, tXMLMode::xmlLocal, tAssignmentIsForMeInfo::ForAny(), false);
    ASSERT_EQ(gAssignments.Length(), 1);
    EXPECT_TRUE(gAssignments.Items(0)->AssignmentID().IsEqual(tAssignmentID::CreateExtendedID(id, true)));
    EXPECT_EQ(gAssignments.Items(0)->Assignedby(), QStringLiteral("teacher"));
    EXPECT_EQ(gAssignments.Items(0)->ClassID(), 12);
  }
}

// Start: classes 7 and 8 from the service plus a user course. A list answer replaces the service
// assignments, so class 7 goes, 8 is updated, 90 is added, the entry with id "x" is dropped, and
// the user course stays.
TEST_F(tAssignmentsTest, ServiceAnswersReplaceOrAddCloudAssignments)
{
  AddService(tAssignmentTypeID::AssignmentClass(7), 70);
  AddService(tAssignmentTypeID::AssignmentClass(8), 80)->SetAssignedby(QStringLiteral("old"));
  gAssignments.Add(std::make_unique<tAssignment>(tAssignmentTypeID::User(), QStringLiteral("/x/own.tut")));

  const QByteArray list = "<?xml version=\"1.0\"?><answer><assignments>"
                          "<assignment id=\"80\"><classid>8</classid><assignedby>new</assignedby>"
                          "<workbookid>18446744073709551615</workbookid></assignment>"
                          "<assignment id=\"90\"><username>ann</username>"
                          "<assignedtime>2026-02-03T04:05:06.789+02:00</assignedtime></assignment>"
                          "<assignment id=\"x\"><username>ann</username></assignment>"
                          "</assignments></answer>";
  ASSERT_TRUE(ReadAnswer(list, false));
  ASSERT_EQ(gAssignments.Length(), 3) << "class 7 is gone, 90 came, the user's own stays";
  const tAssignment* personal = gAssignments.Items(0);
  EXPECT_EQ(personal->Username(), QStringLiteral("ann"));
  // The +02:00 time is shown in UTC without the fractional seconds; with no deadline element, the
  // deadline reads "-".
  EXPECT_EQ(personal->AssignedTimeFormat(), QStringLiteral("2026-02-03 02:05:06"));
  EXPECT_EQ(personal->DeadlineFormat(), QStringLiteral("-"));
  const tAssignment* class8 = gAssignments.Items(1);
  EXPECT_EQ(class8->Assignedby(), QStringLiteral("new"));
  // The full unsigned 64-bit range is accepted for workbookid.
  EXPECT_EQ(class8->WorkbookID(), UINT64_MAX);
  EXPECT_EQ(gAssignments.Items(2)->AssignmentType(), atUser);

  // A single answer adds new IDs and leaves known valid ones alone.
  ASSERT_TRUE(ReadAnswer("<a><assignment id=\"80\"><classid>8</classid><assignedby>newer</assignedby></assignment>"
                         "<assignment id=\"95\"><classid>3</classid><workbookid>-2</workbookid></assignment></a>",
                         true));
  ASSERT_EQ(gAssignments.Length(), 4);
  EXPECT_EQ(gAssignments.GetAssignment(0, tAssignmentTypeID::AssignmentClass(8))->Assignedby(), QStringLiteral("new"));
  EXPECT_EQ(gAssignments.GetAssignment(0, tAssignmentTypeID::AssignmentClass(3))->WorkbookID(), uint64_t(-2));

  // An answer that is no XML is reported and changes nothing.
  tReports reports;
  EXPECT_FALSE(ReadAnswer("<a><assignment id=\"96\">", false));
  EXPECT_EQ(gAssignments.Length(), 4);
}

// Class assignment 35 gets a saved selection of module 2, lesson 0 and is selected in group;
// personal 36 has no selection.
TEST_F(tAssignmentsTest, AssignmentStatesCarryTheSavedLesson)
{
  tAssignment* a = AddService(tAssignmentTypeID::AssignmentClass(4), 35);
  a->CourseSelected().SetModuleAndLesson(tExerciseStateType::estSaveState, tExerciseID::excNone, 2, 0);
  a->SetSelectedIngroup(true);
  AddService(tAssignmentTypeID::AssignmentPersonal(QStringLiteral("bob")), 36);
  // Personal assignments sort before class assignments.
  EXPECT_EQ(gAssignments.GetAssignmentstateChangedStr(), QStringLiteral("Id:36") + QString(18, u' ') +
                                                             QStringLiteral(" :0.0;Id:35") + QString(18, u' ') +
                                                             QStringLiteral(" :2.0s;"));

  QDomDocument doc;
  QDomElement root = doc.createElement(QStringLiteral("assignmentstates"));
  doc.appendChild(root);
  // States are written only for assignments addressed to the given class 4 or user ann, so bob's
  // personal state is left out.
  gAssignments.WriteXMLassignmentstatesNodes(root, tXMLMode::xmlCloud,
                                             tAssignmentIsForMeInfo::Create({4}, QStringLiteral("ann")));
  ASSERT_EQ(root.childNodes().size(), 1) << "bob's assignment is not for ann";
  const QDomElement state = root.firstChildElement();
  EXPECT_EQ(state.attribute(QStringLiteral("id")), QStringLiteral("35"));
  EXPECT_EQ(state.firstChildElement(QStringLiteral("selectedlesson")).text(), QStringLiteral("2.0"));
  EXPECT_FALSE(state.firstChildElement(QStringLiteral("selectedingroup")).isNull());

  // Reading back: a selection already set is kept unless the read replaces it.
  QDomDocument in;
  const QDomElement states = Parse(
      in, QStringLiteral("<s><assignmentstate id=\"36\"><selectedlesson>5.6</selectedlesson>"
                         "<selectedingroup/></assignmentstate>"
                         "<assignmentstate id=\"35\"><selectedlesson>x.1</selectedlesson></assignmentstate></s>"));
  tAssignment* bob = gAssignments.GetAssignment(0, tAssignmentTypeID::AssignmentPersonal(QStringLiteral("bob")));
  // Marking bob's selection valid makes it count as already set before the states are read.
  bob->CourseSelected().SetIsValid(true);
  // With the final argument false, the already set selection of bob keeps "0.0". With true, it
  // takes 5.6 and the in-group flag, while "x.1" for 35 fails to parse, leaves "2.0" and warns.
  gAssignments.ReadXMLassignmentstatesNodes(states, tXMLMode::xmlCloud, tAssignmentIsForMeInfo::ForAny(), false);
  EXPECT_EQ(bob->GetCourseStateSaveState(), QStringLiteral("0.0"));
  tWarnCatcher warnings;
  gAssignments.ReadXMLassignmentstatesNodes(states, tXMLMode::xmlCloud, tAssignmentIsForMeInfo::ForAny(), true);
  EXPECT_EQ(bob->GetCourseStateSaveState(), QStringLiteral("5.6"));
  EXPECT_TRUE(bob->SelectedIngroup());
  EXPECT_EQ(a->GetCourseStateSaveState(), QStringLiteral("2.0")) << "a text that is no number changes nothing";
  EXPECT_TRUE(warnings.Contains(QStringLiteral("ReadXMLassignmentstatesNodes")));
}

TEST_F(tAssignmentsTest, CacheFileRoundTripsEncryptedAndChecksItsVersion)
{
  AddService(tAssignmentTypeID::AssignmentClass(4), 20)->SetAssignedby(QStringLiteral("Ms. Ö"));
  AddService(tAssignmentTypeID::AssignmentPersonal(QStringLiteral("ann")), 21);
  gAssignments.Add(std::make_unique<tAssignment>(tAssignmentTypeID::User(), QStringLiteral("/x/own.tut")));
  // The saved file must not start with '<', which shows the XML is not stored as plain text.
  ASSERT_TRUE(gAssignments.SaveAssignments());
  const QByteArray stored = ReadFileBytes(gPath.AssignmentFile());
  ASSERT_FALSE(stored.isEmpty());
  EXPECT_NE(stored.at(0), '<') << "the cache is an encrypted container";

  gAssignments.Clear();
  // After loading, the user course is gone and ann sorts before the class entry; the non-ASCII
  // assignedby survives the round trip.
  ASSERT_TRUE(gAssignments.LoadAssignments());
  ASSERT_EQ(gAssignments.Length(), 2) << "the user's own course is not cached";
  EXPECT_EQ(gAssignments.Items(0)->Username(), QStringLiteral("ann"));
  EXPECT_EQ(gAssignments.Items(1)->Assignedby(), QStringLiteral("Ms. Ö"));

  // Hand-made caches: another version reads nothing, a missing version reads as 1.2.
  gAssignments.Clear();
  // A cache with apiversion 1.1 loads nothing. A cache without the attribute loads its one entry.
  // A cache with the wrong root element returns false but leaves the entry already loaded in
  // place.
  WriteCache("<assignmentscache apiversion=\"1.1\"><assignments><assignment id=\"5\"><classid>1</classid>"
             "</assignment></assignments></assignmentscache>");
  EXPECT_FALSE(gAssignments.LoadAssignments());
  EXPECT_EQ(gAssignments.Length(), 0);
  WriteCache("<assignmentscache><assignments><assignment id=\"5\"><classid>1</classid>"
             "</assignment></assignments></assignmentscache>");
  EXPECT_TRUE(gAssignments.LoadAssignments());
  EXPECT_EQ(gAssignments.Length(), 1);
  WriteCache("<other><assignments><assignment id=\"6\"><classid>1</classid></assignment></assignments></other>");
  EXPECT_FALSE(gAssignments.LoadAssignments());
  EXPECT_EQ(gAssignments.Length(), 1);
}

TEST_F(tAssignmentsTest, AFailedCacheWriteKeepsTheOldFile)
{
  AddService(tAssignmentTypeID::AssignmentClass(4), 20);
  ASSERT_TRUE(gAssignments.SaveAssignments());
  const QByteArray before = ReadFileBytes(gPath.AssignmentFile());
  AddService(tAssignmentTypeID::AssignmentClass(5), 21);

  // tShortRetryPause and tReports live for the whole test, so the failed save below runs under
  // both.
  tShortRetryPause pause;
  tReports reports;
  QString error;
  // While this write handle exists the save must fail. The old bytes are compared only after the
  // handle is released, to show nothing replaced them.
  auto holder = tSafeWriteFile::Create(gPath.AssignmentFile(), true, error);  // another writer holds the lock
  ASSERT_TRUE(holder);
  EXPECT_FALSE(gAssignments.SaveAssignments());
  holder.reset();
  EXPECT_EQ(ReadFileBytes(gPath.AssignmentFile()), before);
}

TEST_F(tAssignmentsTest, OneAssignmentPerAddresseeAndCourseLookups)
{
  const QString first = QStringLiteral("/x/first.tut");
  // CreateSingleInstance returns the same user assignment for the same path and also for a new
  // path. The new path replaces the old one and clears the selection, so the list keeps one entry.
  tAssignment* a = gAssignments.CreateSingleInstance(tAssignmentTypeID::User(), first, QStringLiteral("test"));
  EXPECT_EQ(gAssignments.CreateSingleInstance(tAssignmentTypeID::User(), first, QStringLiteral("test")), a);
  a->CourseSelected().SetModuleAndLesson(tExerciseStateType::estCurrent, tExerciseID::excNone, 3, 3);
  EXPECT_EQ(gAssignments.CreateSingleInstance(tAssignmentTypeID::User(), QStringLiteral("/x/second.tut"),
                                              QStringLiteral("test")),
            a);
  EXPECT_EQ(gAssignments.Length(), 1);
  EXPECT_EQ(a->CoursePath(), QStringLiteral("/x/second.tut"));
  EXPECT_FALSE(a->CourseSelected().IsValid()) << "new content, fresh selection";

  tWarnCatcher warnings;
  // With no OnGetCourseID hook set, the lookup returns 0 and warns.
  EXPECT_EQ(gAssignments.GetCourseID(atClass, QStringLiteral("c.tut")), 0u);
  EXPECT_TRUE(warnings.Contains(QStringLiteral("OnGetCourseID not assigned")));
  gAssignments.OnGetCourseID = [](const QString& aPath, uint64_t& aID) {
    aID = 77;
    return aPath.endsWith(QStringLiteral("c.tut"));
  };
  gAssignments.OnGetCoursePath = [](uint64_t aID, QString& aPath) {
    aPath = QStringLiteral("c.tut");
    return aID == 77;
  };
  // With the hooks set, a class path ending in c.tut yields 77, while a user path yields 0. ID 77
  // maps to c.tut under the cloud cache folder, and 78 gives an empty path because the hook
  // returns false.
  EXPECT_EQ(gAssignments.GetCourseID(atClass, QStringLiteral("c.tut")), 77u);
  EXPECT_EQ(gAssignments.GetCourseID(atUser, QStringLiteral("c.tut")), 0u);
  EXPECT_EQ(gAssignments.GetCoursePath(atClass, 77), gPath.GetCloudCacheFolderPath() + QStringLiteral("c.tut"));
  EXPECT_EQ(gAssignments.GetCoursePath(atClass, 78), QString());

  // A workbook ID alone finds its path; the course-ID update brings the workbook in line.
  tAssignment* byID = AddService(tAssignmentTypeID::AssignmentClass(2), 5);
  // With only workbook ID 77 set, the path comparison goes through OnGetCoursePath, so "c.tut"
  // matches, and the assignment is index 0 under the class-2 filter.
  byID->SetWorkbookID(77);
  EXPECT_TRUE(byID->IsCoursePathEqual(QStringLiteral("c.tut")));
  EXPECT_EQ(gAssignments.IndexOfAssignment(QStringLiteral("c.tut"), tAssignmentTypeID::AssignmentClass(2)), 0);
  QStringList courses;
  // API 1.2 lists the workbook ID right-aligned in 20 characters (18 spaces then "77"); API 1.1
  // lists the course path instead.
  gAssignments.GetAssignedCourses(tCloudApiVersion::cavApi12, tAssignmentTypeID::Cloud(), courses);
  EXPECT_EQ(courses, QStringList{QStringLiteral("                  77")});
  courses.clear();
  gAssignments.GetAssignedCourses(tCloudApiVersion::cavApi11, tAssignmentTypeID::Cloud(), courses);
  EXPECT_EQ(courses, QStringList{QStringLiteral("c.tut")});
}

}  // namespace
