// The teacher's screens end to end against the fake service (interface 1.2), offscreen: the
// students' results of class A with a lesson's detail columns, a student's results asked for,
// the CSV export, a course file uploaded, assigned to class A in the assignment manager, and
// then refused for deletion because class A has it.
#include "kvTeacherScreensEnv.h"
#include "foundation/uClock.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSCommon_Streams.h"
#include "screens/results/frAssignments.h"
#include "screens/results/frCloudCourseList.h"
#include "screens/results/frResultReport.h"
#include "screens/results/frUsersResults.h"
#include "screens/results/uVMResults.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Fixture with one class A on the fake service and two students, sam and tia, in it, each holding
// one lesson result of course 77; TearDown frees every frame singleton the tests can show before
// the host widget they were shown in goes, and only then runs the base TearDown.
class tTeacherEndToEndTest : public kvScreensTest::tOnlineTeacherTest
{
protected:
  void SetUp() override
  {
    // The base SetUp runs first: fService, gPath and the online teacher state used below come from
    // it.
    kvScreensTest::tOnlineTeacherTest::SetUp();
    fHost = std::make_unique<QWidget>();
    fHost->resize(1140, 640);
    ASSERT_TRUE(QDir().mkpath(OSGetDesktopPath()));
    ASSERT_TRUE(QDir().mkpath(gPath.ReportTemplatesFolder()));
    // QFile::copy refuses to overwrite an existing file, so the assertion also fails if the folder
    // already holds a Default.html.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KV_RESOURCES_DIR "/ReportTemplates/Default.html"),
                            gPath.ReportTemplatesFolder() + QStringLiteral("Default.html")));
    // The id the fake service hands out is kept in fClassA and reused in the profiles, the user
    // filter and the assignment manager's lookup.
    fClassA = fService.AddClass(QStringLiteral("acc"), QStringLiteral("A"));
    AddClass(fClassA, QStringLiteral("A"));
    for (const char* name : {"sam", "tia"}) {
      fService.AddUser(QStringLiteral("acc"), QString::fromLatin1(name), QStringLiteral("pw"));
      // The profile's classes element lists the class id, which is what places each student in
      // class A.
      fService.SetUserProfile(QStringLiteral("acc"), QString::fromLatin1(name),
                              QByteArray("<user><username>") + name + "</username><firstname>" + name +
                                  "</firstname><lastname>Doe</lastname><access>1</access><classes><class>" +
                                  QByteArray::number(fClassA) + "</class></classes></user>");
    }
    // Question ids 3, 5, 7 and 9 over both students make the four detail columns the test expects,
    // and scores 40 and 60 average to the expected 50.0%.
    Post(QStringLiteral("sam"), 40, {{3, 4}, {5, 2}, {7, 1}});
    Post(QStringLiteral("tia"), 60, {{3, 4}, {9, 3}});
    ASSERT_TRUE(gAssignments.SaveAssignments());
    // With the filter on class A, the results frame lists class A's students.
    gUserSettings->D.UserfilterSelection = int16_t(fClassA);
  }
  void TearDown() override
  {
    tCloudCourseList::FreeInstance();
    tAssignmentManagerFrame::FreeInstance();
    tUsersResultsFrame::FreeInstance();
    tResultReportFrame::FreeInstance();
    fHost.reset();
    kvScreensTest::tOnlineTeacherTest::TearDown();
  }
  // A lesson result of course 77 as a client posted it.
  void Post(const QString& aName, float aScore, QList<std::pair<int, int>> aDetails)
  {
    // The scratch list only serves to build the result; what the service receives is the rdv20
    // bytes in base64 with the date converted by DateTimeToFixed32.
    tResultMemoryList scratch(true);
    tResultShape shape;
    shape.CourseID = 77;
    shape.Score = aScore;
    tResultInfo* result = AddResult(scratch, shape);
    for (const auto& [id, correct] : aDetails)
      AddQuestionItem(*result, id, uint16_t(correct), 4);
    QByteArray bytes;
    ASSERT_TRUE(result->WriteToBytes(bytes, tResultDataVersion::rdv20));
    fService.AddResult(QStringLiteral("acc"), aName,
                       {DateTimeToFixed32(shape.Date), QStringLiteral("2.0"), bytes.toBase64(), false, false});
  }
  tShowWindowAction Recorder()
  {
    // The frame passes its continuation to the show action; it is kept in fEvent so the test
    // decides when the frame goes on.
    return [this](tSender, tWindowShowing, bool, tWindowShowingAction, tNotifyEvent aEvent) {
      if (aEvent)
        fEvent = aEvent;
    };
  }

  // These texts build the refusal dialog: "Still assigned" as its start and "%s is assigned to"
  // followed by "Classes" and the class name.
  tProgStrLines fLines{{7073, "Still assigned"}, {7074, "%s is assigned to"}, {6250, "Classes"}};
  std::unique_ptr<QWidget> fHost;
  tNotifyEvent fEvent;
  int fClassA = 0;
};

TEST_F(tTeacherEndToEndTest, ResultsExportCourseFileAssignmentAndTheRefusedDelete)
{
  // The students' results of class A.
  tUsersResultsFrame* results = tUsersResultsFrame::CreateShow(fHost.get(), Recorder());
  std::vector<tShowSpecificUserResults> requests;
  // A double click on a student lands here: the request is copied and answered at once with
  // nullptr, so the test can check what was asked for.
  results->fShowUserDataEvent = [&](tSender, tShowSpecificUserResults* aRequest, tShowFinishProc aDone) {
    requests.push_back(*aRequest);
    aDone(nullptr);
  };
  ASSERT_TRUE(fEvent);
  // Calling the stored continuation lets the frame load class A's results, which issues
  // getresults.
  fEvent(nullptr);
  QStringList names;
  for (tUserListBoxItem* row : results->UserItems())
    names << row->CloudCacheUser()->CloudUsername();
  ASSERT_EQ(names, (QStringList{"sam", "tia"}));
  EXPECT_GE(fService.CommandCount(QStringLiteral("getresults")), 1);

  // The course and its lesson: the definition columns and the statistics.
  int course = -1;
  for (int i = 0; i < results->ComboBox_RootElements->count(); ++i) {
    // Item data is an index into the merged structure; negative entries are skipped, and the
    // course is picked by its id, 77.
    const int index = results->ComboBox_RootElements->itemData(i).toInt();
    if (index >= 0 && results->MergedStructure().Items(index)->CourseID() == 77)
      course = i;
  }
  ASSERT_GE(course, 0);
  results->ComboBox_RootElements->setCurrentIndex(course);
  QTreeWidgetItem* leaf = results->TreeView_Lesson->topLevelItem(0);
  ASSERT_NE(leaf, nullptr);
  // Following the first child down to a node without children gives the lesson leaf whose detail
  // columns and statistics are checked.
  while (leaf->childCount() > 0)
    leaf = leaf->child(0);
  results->TreeView_Lesson->setCurrentItem(leaf);
  EXPECT_EQ(results->ColumnHeader()->DetailColumnCount(), 4);
  // The text fields come in pairs per column, so 2 * (uclScoreBest - 1) addresses the best-score
  // column; (40 + 60) / 2 = 50.0.
  EXPECT_EQ(results->StatisticsItem()->TextFields()[2 * (int(tUserColumnID::uclScoreBest) - 1)].Text,
            QStringLiteral("Average:  50.0%"));
  results->ListBox_UsersItemDblClick(results->UserItems()[0]);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].SelectedItem.CourseID, 77);
  EXPECT_EQ(requests[0].SelectedSubItem, leaf->data(0, Qt::UserRole).toInt());

  // The CSV export.
  results->SkinButton_ReportClick();
  tResultReportFrame* report = tResultReportFrame::Instance();
  ASSERT_NE(report, nullptr);
  report->Radio_CsvExport->setChecked(true);
  report->Button_GenerateClick();
  // The CSV export writes the students' file into CsvFolder under a fixed name.
  EXPECT_TRUE(QFile::exists(tResultReportFrame::CsvFolder() + QStringLiteral("/KorvaneCSV_Students.csv")));
  results->SkinButton_HomeClick();
  results->Rectangle_Main->hide();

  // A course file uploaded and listed.
  const QString path = WriteCourse(QStringLiteral("Intervals.tut"), QStringLiteral("Intervals"));
  tCloudCourseList* files = tCloudCourseList::CreateShow(fHost.get(), tCloudCourseListMode::clmManage, Recorder(), {});
  // The queued path is what the file dialog returns when Upload asks for files.
  fDialogs.AddFiles({path});
  files->Button_UploadClick();
  ASSERT_EQ(files->SelectedFilename(), QStringLiteral("Intervals.tut"));
  const uint64_t courseID = gCloudCourseCache->OnlineList().GetCourseID(QStringLiteral("Intervals.tut"));
  ASSERT_NE(courseID, 0u);
  files->Button_OkClick(files->Button_Ok);

  // Assigned to class A in the assignment manager.
  fEvent = nullptr;
  tAssignmentManagerFrame* manager = tAssignmentManagerFrame::CreateShow(fHost.get(), Recorder());
  ASSERT_TRUE(fEvent);
  fEvent(nullptr);
  manager->TreeView_ClassList->setCurrentItem(manager->FindItem(fClassA));
  manager->Button_AddAssignmentClick();
  // Add assignment reopens the course list singleton in open mode; column 1 of the grid holds the
  // file name.
  files = tCloudCourseList::Instance();
  ASSERT_EQ(files->Mode(), tCloudCourseListMode::clmOpen);
  for (int row = 0; row < files->StringGrid_Courses->rowCount(); ++row)
    if (files->StringGrid_Courses->item(row, 1)->text() == QStringLiteral("Intervals.tut"))
      files->StringGrid_Courses->selectRow(row);
  files->Button_OkClick(files->Button_Ok);
  ASSERT_EQ(fService.CommandCount(QStringLiteral("addassignment")), 1);
  bool sentCourse = false;
  // Only one addassignment request exists (checked above), so the flag reflects that request's
  // body holding the course id.
  for (const tFakeCloudService::tRequest& request : fService.Requests())
    if (request.Command == QStringLiteral("addassignment"))
      sentCourse = request.Body.contains(QByteArray::number(qulonglong(courseID)));
  EXPECT_TRUE(sentCourse);
  // The class row shows its name with the count of its assignments, one here.
  EXPECT_EQ(manager->TreeView_ClassList->topLevelItem(0)->text(0), QStringLiteral("A (1)"));

  // Deleting the course file is refused, naming class A.
  files = tCloudCourseList::CreateShow(fHost.get(), tCloudCourseListMode::clmManage, Recorder(), {});
  for (int row = 0; row < files->StringGrid_Courses->rowCount(); ++row)
    if (files->StringGrid_Courses->item(row, 1)->text() == QStringLiteral("Intervals.tut"))
      files->StringGrid_Courses->selectRow(row);
  // Clearing the dialogs makes Last the dialog raised by the delete attempt.
  fDialogs.Clear();
  files->Button_DeleteClick();
  // The delete is refused on the client side: no deletetutor command reaches the service.
  EXPECT_EQ(fService.CommandCount(QStringLiteral("deletetutor")), 0);
  ASSERT_GE(fDialogs.Count(), 1);
  EXPECT_TRUE(fDialogs.Last().Text.startsWith(QStringLiteral("Still assigned")));
  EXPECT_TRUE(fDialogs.Last().Text.contains(QStringLiteral("Intervals.tut is assigned to\nClasses: A")))
      << fDialogs.Last().Text.toStdString();
}

}  // namespace

namespace {

TEST_F(tTeacherEndToEndTest, AltRefreshReloadsEveryStudentKeepingTheClassAndBusyIgnoresClicks)
{
  tUsersResultsFrame* results = tUsersResultsFrame::CreateShow(fHost.get(), Recorder());
  ASSERT_TRUE(fEvent);
  fEvent(nullptr);
  ASSERT_EQ(results->UserItems().size(), 2u);
  // The refresh button is expected to be visible to the main rectangle while online.
  EXPECT_TRUE(results->SkinButton_Refresh->isVisibleTo(results->Rectangle_Main)) << "online";
  const QString samFile = gCloudCacheUsers->GetUserFilename(*gCloudCacheUsers->FindUsername(QStringLiteral("sam")));
  ASSERT_TRUE(QFile::exists(samFile));

  // Alt + click: the account cache is cleared and every student downloaded again; the class stays.
  // The students' results are held: meanwhile a class change and another refresh do nothing.
  fService.ClearRequests();
  tFakeCloudService::tScript hold;
  hold.Hold = true;
  // Held getresults answers keep the frame busy until ReleaseHeld.
  fService.Script(QStringLiteral("getresults"), hold);
  bool checked = false;
  QTimer poll;
  poll.setInterval(20);
  // Every 20 ms, once a request is held: while the frame is updating, a class change, a plain
  // refresh and the delay timer must send nothing; the flag stops a second run, then the held
  // answers are released.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (checked || fService.HeldCount() == 0)
      return;
    poll.stop();
    EXPECT_GT(results->IsUpdating(), 0);
    const int requests = fService.RequestCount();
    results->ComboBox_Classes->setCurrentIndex(0);
    results->SkinButton_RefreshMouseUp(Qt::NoModifier);
    results->Timer_DelayFunctionTimer();
    EXPECT_EQ(fService.RequestCount(), requests);
    checked = true;
    fService.ReleaseHeld();
  });
  poll.start();
  // The Alt-modified click starts the full reload that lists users, classes and tutors again.
  results->SkinButton_RefreshMouseUp(Qt::AltModifier);
  const bool ended = QTest::qWaitFor([&] { return checked && results->IsUpdating() == 0; }, 15000);
  // Released again in case the wait timed out with answers still held.
  fService.ReleaseHeld();
  ASSERT_TRUE(ended);
  EXPECT_GE(fService.CommandCount(QStringLiteral("listusers")), 1);
  EXPECT_GE(fService.CommandCount(QStringLiteral("listclasses")), 1);
  EXPECT_GE(fService.CommandCount(QStringLiteral("listtutors")), 1);
  EXPECT_TRUE(QFile::exists(samFile)) << "downloaded again";
  QTest::qWait(150);  // a class change queued meanwhile would have run by now
  QStringList names;
  for (tUserListBoxItem* row : results->UserItems())
    names << row->CloudCacheUser()->CloudUsername();
  // Both students of class A are still listed, so the class change made while busy had no effect.
  EXPECT_EQ(names, (QStringList{"sam", "tia"}));
}

}  // namespace
