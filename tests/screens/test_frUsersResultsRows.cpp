// The student rows and the statistics row of the students' results screen, on cached students
// with results saved in their result caches, and the report export panel on those students.
#include "screens/results/frResultReport.h"
#include "screens/results/frUsersResults.h"

#include "controls/uCtrlSwitch.h"
#include "foundation/uOSCommon_OS.h"
#include "kvTeacherScreensEnv.h"
#include "screens/kvScreensRender.h"
#include "support/kvRecordingLauncher.h"
#include "support/kvWarnCatcher.h"
#include "users/uResultsReport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using kvScreensTest::tTeacherTest;

class tStudentRowsTest : public tTeacherTest
{
protected:
  // Builds eight detail columns whose widths add up to 1260 pixels, so all of them fit inside the
  // 1300-pixel list box made next, which the tests add their rows to.
  void SetUp() override
  {
    tTeacherTest::SetUp();
    fColumns = std::make_unique<tListBoxDetailColumns>(std::vector<int>{260, 180, 180, 100, 170, 100, 170, 100},
                                                       tUserListBoxItem::cRowHeight, 0, true);
    fList = std::make_unique<TListBox>();
    fList->resize(1300, 200);
  }
  void TearDown() override
  {
    // The report panel is a shared instance kept between calls; freeing it first means no panel
    // from one test is still around when the list, the columns and the base fixture go.
    tResultReportFrame::FreeInstance();
    fList.reset();
    fColumns.reset();
    tTeacherTest::TearDown();
  }
  // The students' trees as the screen builds them: results added, guessed courses settled.
  static void BuildTrees()
  {
    // The tests call this after ReloadAccount and before reading any tree, since CourseNode and
    // the report data read the trees it leaves on the cached students.
    tCloudFilteredUsers all;
    all.FilterList(*gCloudCacheUsers, -1);
    all.CheckBuildOrganizedResults({});
    all.CheckGuessedCourseStructure();
  }
  // The top node of course 77 of the student's tree.
  static tResultSumBase* CourseNode(tCloudCacheUser& aUser)
  {
    // Looks only at the top level of the tree. A student without a tree, or whose tree holds no
    // node with ID 77, gives nullptr, which the callers check before use.
    tOrganizedResults* tree = aUser.GetOrganizedResults(false);
    for (int i = 0; tree != nullptr && i < tree->Count(); ++i)
      if (tree->Items(i)->IDvalue() == 77)
        return tree->Items(i);
    return nullptr;
  }
  static int32_t FirstLeafTag(const tMergedSubItem* aItem)
  {
    // Follows the first child at each level down to a leaf, so the tag returned is that of the
    // first lesson under the group; aItem must not be null.
    while (aItem->Count() > 0)
      aItem = aItem->Items(0);
    return aItem->Tag();
  }

  std::unique_ptr<tListBoxColumns> fColumns;
  std::unique_ptr<TListBox> fList;
};

TEST_F(tStudentRowsTest, AStudentRowShowsTheNameAndNoValuesWithoutResults)
{
  AddStudents({{"sam", "Sam", {}}});
  tCloudCacheUser* sam = gCloudCacheUsers->FindUsername(QStringLiteral("sam"));
  // The row is created with the list box as its owner and is not deleted by the test.
  auto* row = new tUserListBoxItem(fList.get(), sam, fColumns.get());
  EXPECT_EQ(row->ListBox(), fList.get());
  EXPECT_EQ(row->Height(), 36);
  // Eight fields for eight columns, but fields and columns do not match one to one: fields 6 and 7
  // sit in columns 5 and 6, as the next checks show.
  ASSERT_EQ(row->TextFields().size(), 8u);
  EXPECT_EQ(row->TextFields()[0].Text, QStringLiteral("Sam Doe (sam)"));
  EXPECT_EQ(row->TextFields()[6].Column, 5) << "lessons attempted under the attempts";
  EXPECT_EQ(row->TextFields()[7].Column, 6);

  // Selecting no result group clears the value fields, while the name set at construction remains.
  row->SelectResultRootItem(nullptr);
  // The two score columns carry the model's own "no result" text (line 4548); the others are empty.
  for (int i : {1, 2, 3, 5, 6})
    EXPECT_TRUE(row->TextFields()[size_t(i)].Text.isEmpty()) << i;
  EXPECT_EQ(row->TextFields()[4].Text, gProgStr.Lines(4548));
  EXPECT_EQ(row->TextFields()[7].Text, gProgStr.Lines(4548));
  ASSERT_EQ(row->ProcentBars().size(), 4u);
  for (const tItemProcentBar& bar : row->ProcentBars())
    EXPECT_LT(bar.Value(), 0) << "hidden";
  EXPECT_EQ(row->TextFields()[0].Text, QStringLiteral("Sam Doe (sam)")) << "the name stays";

  // Another owner than a list box: a warning and no list.
  tWarnCatcher warnings;
  // The owner is a plain QWidget rather than a TListBox, so construction warns and the row gets no
  // list; here the row is a stack object that goes with the scope.
  QWidget other;
  tUserListBoxItem orphan(&other, sam, fColumns.get());
  EXPECT_TRUE(warnings.Contains(QStringLiteral("tListBoxItemModule.Create: aOwner not TListBox")));
  EXPECT_EQ(orphan.ListBox(), nullptr);
}

// A value stands above its bar; where a student has no results there is no bar, and "No results
// yet" stands level with the student's name. The same row, once the student has a result, puts the
// score back above its bar.
TEST_F(tStudentRowsTest, NoResultsYetStandsLevelWithTheName)
{
  // Kept for the whole test so the "no result" line has English text to lay out; the assertion
  // below checks that the text is not empty.
  const auto english = kvScreensTest::EnglishLines({4548});
  ASSERT_FALSE(gProgStr.Lines(4548).isEmpty());
  AddStudents({{"sam", "Sam", {}}, {"vic", "Vic", {}}});
  tResultShape shape;
  shape.CourseID = 77;
  shape.Score = 0.75f;
  AddStudentResult(QStringLiteral("sam"), shape, {{3, 4}});
  ReloadAccount();
  BuildTrees();
  // The column rectangles measured below depend on this width.
  fColumns->SetListBoxWidth(fList->width());
  // Vertical centre of the room a field has in its column, with its margins taken off; two fields
  // that stand level give the same value.
  const auto middleOf = [this](const tItemTextField& aField) {
    return fColumns->GetColumnRectWithMargins(aField.Column, 1, aField.Margins).center().y();
  };
  // Top edge of the row's bar in the given column, or -1 when the row has no bar there, which
  // makes the later comparison fail for any room inside the row.
  const auto barTopOf = [this](const tUserListBoxItem& aRow, int aColumn) {
    for (const tItemProcentBar& bar : aRow.ProcentBars())
      if (bar.Column == aColumn)
        return fColumns->GetColumnRect(aColumn, 1).top() + bar.Margins.top();
    return -1.0;
  };

  // Vic has no results, so fields 4 and 7 carry the "no result" text and must centre at the same
  // height as the name.
  auto* vic = new tUserListBoxItem(fList.get(), gCloudCacheUsers->FindUsername(QStringLiteral("vic")), fColumns.get());
  vic->SelectResultRootItem(nullptr);
  const double name = middleOf(vic->TextFields()[0]);
  for (const size_t field : {size_t(4), size_t(7)}) {
    ASSERT_EQ(vic->TextFields()[field].Text, gProgStr.Lines(4548));
    EXPECT_DOUBLE_EQ(middleOf(vic->TextFields()[field]), name) << "field " << field;
  }

  tCloudCacheUser* samUser = gCloudCacheUsers->FindUsername(QStringLiteral("sam"));
  tResultSumBase* course = CourseNode(*samUser);
  ASSERT_NE(course, nullptr);
  // Only Sam's course 77 node goes into the merged structure, so Items(0) is that course's group.
  tMergedOrganizedStructure merged;
  merged.CheckAddItem(*course);
  auto* sam = new tUserListBoxItem(fList.get(), samUser, fColumns.get());
  sam->SelectResultRootItem(merged.Items(0));
  const tItemTextField& all = sam->TextFields()[7];
  ASSERT_FALSE(all.Text.isEmpty());
  ASSERT_NE(all.Text, gProgStr.Lines(4548));
  const QRectF room = fColumns->GetColumnRectWithMargins(all.Column, 1, all.Margins);
  EXPECT_LE(room.bottom(), barTopOf(*sam, all.Column)) << "the score stands above its bar";
}

TEST_F(tStudentRowsTest, ALessonAddsOneColumnPerDefinitionAndUnansweredOnesStayEmpty)
{
  AddStudents({{"sam", "Sam", {}}, {"tia", "Tia", {}}});
  tResultShape shape;
  shape.CourseID = 77;
  shape.Score = 0.75f;
  // Both students share course 77 and the pair {3, 4}; Sam adds two more pairs and Tia one other.
  AddStudentResult(QStringLiteral("sam"), shape, {{3, 4}, {5, 2}, {7, 1}});
  AddStudentResult(QStringLiteral("tia"), shape, {{3, 4}, {9, 3}});
  ReloadAccount();
  tCloudCacheUser* sam = gCloudCacheUsers->FindUsername(QStringLiteral("sam"));
  tCloudCacheUser* tia = gCloudCacheUsers->FindUsername(QStringLiteral("tia"));
  BuildTrees();
  tResultSumBase* course = CourseNode(*sam);
  ASSERT_NE(course, nullptr);
  ASSERT_NE(CourseNode(*tia), nullptr);
  tMergedOrganizedStructure merged;
  // Both course nodes merge into one group, so both rows are shown against the same root.
  merged.CheckAddItem(*course);
  merged.CheckAddItem(*CourseNode(*tia));
  tMergedRootItem* root = merged.Items(0);
  // The lesson whose details are compared is the first leaf of the merged group.
  const int32_t lesson = FirstLeafTag(root->SubItems());

  auto* samRow = new tUserListBoxItem(fList.get(), sam, fColumns.get());
  auto* tiaRow = new tUserListBoxItem(fList.get(), tia, fColumns.get());
  samRow->SelectResultRootItem(root);
  tiaRow->SelectResultRootItem(root);
  EXPECT_FALSE(samRow->TextFields()[7].Text.isEmpty()) << "the score of all attempts";
  // AddDetailedResultItems below reads each student's selected result, so the lesson has to be
  // selected on both students first.
  sam->SelectResultSub(uint32_t(lesson));
  tia->SelectResultSub(uint32_t(lesson));
  tDetailedResultIDs details;
  // The details of both students collect into one set, so both rows get the same detail columns
  // even where a student has no answer: Sam's three plus Tia's one that Sam lacks make four.
  for (tCloudCacheUser* user : {sam, tia})
    user->GetSelectedResult()->AddDetailedResultItems(details, nullptr);
  ASSERT_EQ(details.Count(), 4);
  samRow->ApplySelection(&details);
  tiaRow->ApplySelection(&details);

  // Sam answered 3 of the 4 definitions: 8 + 3 fields, 4 + 3 bars, from column 7 on.
  ASSERT_EQ(samRow->TextFields().size(), 11u);
  ASSERT_EQ(samRow->ProcentBars().size(), 7u);
  EXPECT_EQ(samRow->TextFields()[8].Column, 7);
  EXPECT_EQ(samRow->TextFields()[9].Column, 8);
  EXPECT_EQ(samRow->TextFields()[10].Column, 9);
  EXPECT_EQ(samRow->ProcentBars()[4].Value(), 100);
  EXPECT_EQ(samRow->ProcentBars()[5].Value(), 50);
  EXPECT_EQ(samRow->ProcentBars()[6].Value(), 25);
  // Tia answered the first and the last: columns 7 and 10; 8 and 9 stay empty.
  ASSERT_EQ(tiaRow->TextFields().size(), 10u);
  EXPECT_EQ(tiaRow->TextFields()[8].Column, 7);
  EXPECT_EQ(tiaRow->TextFields()[9].Column, 10);

  // A new group removes them again.
  samRow->SelectResultRootItem(root);
  EXPECT_EQ(samRow->TextFields().size(), 8u);
  EXPECT_EQ(samRow->ProcentBars().size(), 4u);

  // The width is set before rendering so the columns are laid out for the saved picture; the
  // lesson is selected again because the group selection above removed the detail columns.
  fColumns->SetListBoxWidth(fList->width());
  sam->SelectResultSub(uint32_t(lesson));
  samRow->ApplySelection(&details);
  kvScreensTest::SaveRenderScaled(fList.get(), QStringLiteral("StudentRows_Lesson"));
}

TEST_F(tStudentRowsTest, TheStatisticsRowShowsMeanAndMedianInItsTwoLines)
{
  // A statistics row with no owner, used as a stack object and painted directly.
  tUserStatisticsListBoxItem row(nullptr, fColumns.get(), -6);
  EXPECT_EQ(row.Height(), 30);
  ASSERT_EQ(row.TextFields().size(), 12u);
  // The two fields of a column get different vertical margins, which put the average above the
  // median.
  EXPECT_EQ(row.TextFields()[0].Margins, QMarginsF(0, 0, 0, -20));
  EXPECT_EQ(row.TextFields()[1].Margins, QMarginsF(0, 13, 0, -7));

  tUsersStatistics statistics;
  statistics[tUserColumnID::uclScoreBest] = {50.0f, 50.0f};
  statistics[tUserColumnID::uclAttempts] = {3.5f, 2.0f};
  // Training time is held in days: 90 / 86400 is 90 seconds and 1 / 24 is one hour, both shown
  // through DurationToText.
  statistics[tUserColumnID::uclTrainingTime] = {float(90.0 / 86400), float(1.0 / 24)};
  row.UpdateFromData(statistics, true);
  // Each value column has two fields, average then median, so column ordinal c uses fields 2(c-1)
  // and 2(c-1)+1; ordinal 1 takes fields 0 and 1.
  const auto text = [&](tUserColumnID aColumn, int aLine) {
    return row.TextFields()[size_t(2 * (int(aColumn) - 1) + aLine)].Text;
  };
  // The number is right-aligned in five characters after "Average: ": "50.0" becomes " 50.0" and
  // "3.5" becomes "  3.5", hence two and three spaces.
  EXPECT_EQ(text(tUserColumnID::uclScoreBest, 0), QStringLiteral("Average:  50.0%"));
  EXPECT_EQ(text(tUserColumnID::uclScoreBest, 1), QStringLiteral("Median:  50.0%"));
  EXPECT_EQ(text(tUserColumnID::uclAttempts, 0), QStringLiteral("Average:   3.5"));
  // The all-attempts score was never set and shows as 0.0%.
  EXPECT_EQ(text(tUserColumnID::uclScoreAll, 0), QStringLiteral("Average:   0.0%"));
  EXPECT_EQ(text(tUserColumnID::uclTrainingTime, 0), QStringLiteral("Average: ") + DurationToText(90.0 / 86400));
  EXPECT_EQ(text(tUserColumnID::uclTrainingTime, 1), QStringLiteral("Median: ") + DurationToText(1.0 / 24));

  // Painted: the grey background and the line along the top.
  row.resize(1300, 30);
  QImage image(row.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    // The painter lives in its own scope, so painting has ended before any pixel is read.
    QPainter painter(&image);
    row.Paint(painter);
  }
  // The pixel at mid-height is the background; row 0 is the top line.
  EXPECT_EQ(image.pixelColor(600, 15).rgba(), 0xFFDDDDDDu);
  EXPECT_EQ(image.pixelColor(600, 0).rgba(), 0xFFCCCCCCu);
}

// ---------------------------------------------------------------------------------------------
// Report export panel

class tReportPanelTest : public tStudentRowsTest
{
protected:
  void SetUp() override
  {
    tStudentRowsTest::SetUp();
    // Both folders must exist: the report templates are read from the first, and the CSV folder is
    // placed under the desktop path, which the destination label names.
    ASSERT_TRUE(QDir().mkpath(gPath.ReportTemplatesFolder()));
    ASSERT_TRUE(QDir().mkpath(OSGetDesktopPath()));
    // Default.html copied from the resources is the template the HTML export reads in these tests.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KV_RESOURCES_DIR "/ReportTemplates/Default.html"),
                            gPath.ReportTemplatesFolder() + QStringLiteral("Default.html")));
    AddStudents({{"sam", "Sam", {}}, {"tia", "Tia", {}}});
    tResultShape shape;
    shape.CourseID = 77;
    shape.Score = 0.5f;
    // One result per student for course 77, at half score.
    AddStudentResult(QStringLiteral("sam"), shape);
    AddStudentResult(QStringLiteral("tia"), shape);
    ReloadAccount();
    fHost = std::make_unique<QWidget>();
    fHost->resize(600, 400);
    BuildTrees();
    // Every top node of both students' trees goes into one merged structure, and Data picks one of
    // its groups as the selected root.
    for (const char* name : {"sam", "tia"}) {
      tCloudCacheUser* user = gCloudCacheUsers->FindUsername(QString::fromLatin1(name));
      tOrganizedResults* tree = user->GetOrganizedResults(false);
      for (int i = 0; i < tree->Count(); ++i)
        fMerged.CheckAddItem(*tree->Items(i));
      // fWrappers owns the report users and fUsers holds plain pointers into them for the report
      // data, so the wrappers must outlive every copy of that list.
      fWrappers.push_back(std::make_unique<tUserInfoReportUser>(*user));
      fUsers.push_back(fWrappers.back().get());
    }
  }
  void TearDown() override
  {
    tResultReportFrame::FreeInstance();
    fHost.reset();
    tStudentRowsTest::TearDown();
  }
  // The report data with all results or the course selected.
  tResultReportData Data(bool aAllResults)
  {
    // With aAllResults true the all-results group is selected, with false the group of course 77;
    // where several items match, the last one wins, because each match overwrites the selection.
    for (int i = 0; i < fMerged.Count(); ++i)
      if ((fMerged.Items(i)->ContentType() == tResultContentType::rctAllResults) == aAllResults &&
          (aAllResults || fMerged.Items(i)->CourseID() == 77))
        fMerged.SetSelectedRootItem(fMerged.Items(i));
    tResultReportData data;
    // The data keeps a pointer to fMerged, so it is valid only while the fixture lives.
    data.CloudUserList = fUsers;
    data.MergedStructure = &fMerged;
    return data;
  }

  // Records the URLs the code asks to open instead of opening them, so the tests can check what
  // would have been launched.
  tRecordingLauncher fLauncher;
  std::unique_ptr<QWidget> fHost;
  tMergedOrganizedStructure fMerged;
  std::vector<std::unique_ptr<tUserInfoReportUser>> fWrappers;
  std::vector<iReportUser*> fUsers;
};

TEST_F(tReportPanelTest, TheSwitchIsOfferedForAllResultsOnlyAndTheCsvLineFollowsTheFormat)
{
  const auto english = kvScreensTest::EnglishLines({6038, 6040, 6042, 6044, 6045, 6046, 6047, 6064, 6070});
  // CreateShow moves the panel's main rectangle into the host widget.
  tResultReportFrame* panel = tResultReportFrame::CreateShow(fHost.get(), Data(false));
  EXPECT_EQ(panel->Rectangle_Main->parentWidget(), fHost.get());
  EXPECT_EQ(panel->Rectangle_Main->size(), QSize(290, 213));
  // With a single course selected, the all-results switch and its label are hidden.
  EXPECT_FALSE(panel->Switch_IncludeAllResults->isVisibleTo(panel->Rectangle_Main));
  EXPECT_FALSE(panel->Label_IncludeAllResults->isVisibleTo(panel->Rectangle_Main));
  // PrepareToShow reads new data into the panel already shown; selecting all results brings the
  // switch up.
  panel->PrepareToShow(Data(true));
  EXPECT_TRUE(panel->Switch_IncludeAllResults->isVisibleTo(panel->Rectangle_Main));

  EXPECT_TRUE(panel->Radio_HtmlExport->isChecked());
  EXPECT_FALSE(panel->Label_Destination->isVisibleTo(panel->Rectangle_Main));
  // The destination label is shown only while CSV export is chosen, and it hides again with HTML.
  panel->Radio_CsvExport->setChecked(true);
  EXPECT_TRUE(panel->Label_Destination->isVisibleTo(panel->Rectangle_Main));
  EXPECT_EQ(panel->Label_Destination->text(), QStringLiteral("Save to: Desktop/KorvaneCSV/"));
  panel->Radio_HtmlExport->setChecked(true);
  EXPECT_FALSE(panel->Label_Destination->isVisibleTo(panel->Rectangle_Main));

  // The HTML report is written and opened by the launcher.
  panel->Button_GenerateClick();
  ASSERT_EQ(fLauncher.fUrls.size(), 1);
  EXPECT_TRUE(QUrl(fLauncher.fUrls[0]).toLocalFile().endsWith(QStringLiteral("KorvaneReport.html")));
  EXPECT_FALSE(QDir(tResultReportFrame::CsvFolder()).exists());

  // Parked and shown again: format and switch are kept.
  panel->Radio_CsvExport->setChecked(true);
  panel->Switch_IncludeAllResults->SetIsChecked(true);
  // Park hands the main rectangle back to the panel; the next CreateShow gives a panel with the
  // earlier format and switch still set.
  panel->Park();
  EXPECT_EQ(panel->Rectangle_Main->parentWidget(), panel);
  panel = tResultReportFrame::CreateShow(fHost.get(), Data(true));
  EXPECT_TRUE(panel->Radio_CsvExport->isChecked());
  EXPECT_TRUE(panel->Switch_IncludeAllResults->IsChecked());
  kvScreensTest::SaveRenderScaled(panel->Rectangle_Main, QStringLiteral("ReportPanel_Csv"));
}

TEST_F(tReportPanelTest, TheCsvExportCreatesTheDesktopFolderWithOneFilePerStudentWhenAllResultsAreIncluded)
{
  // The CSV folder is worked out from the home path, without any panel.
  const QString folder = tResultReportFrame::CsvFolder();
  EXPECT_TRUE(folder.startsWith(QDir::homePath())) << folder.toStdString();
  EXPECT_TRUE(folder.endsWith(QStringLiteral("/KorvaneCSV")));
  tResultReportFrame* panel = tResultReportFrame::CreateShow(fHost.get(), Data(true));
  panel->Radio_CsvExport->setChecked(true);
  // Without the switch only the info and students files are written, and the CSV export opens
  // nothing through the launcher.
  panel->Button_GenerateClick();
  QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
  EXPECT_EQ(files, (QStringList{"KorvaneCSV_Info.txt", "KorvaneCSV_Students.csv"}));
  EXPECT_TRUE(fLauncher.fUrls.isEmpty());

  // With the switch set, the export adds one results file per student, named after the username;
  // entryList sorts by name, which places those files between the info and students files.
  panel->Switch_IncludeAllResults->SetIsChecked(true);
  panel->Button_GenerateClick();
  EXPECT_TRUE(panel->ReportData().IncludeAllResults);
  files = QDir(folder).entryList(QDir::Files, QDir::Name);
  EXPECT_EQ(files, (QStringList{"KorvaneCSV_Info.txt", "KorvaneCSV_Results_sam.csv", "KorvaneCSV_Results_tia.csv",
                                "KorvaneCSV_Students.csv"}));
}

}  // namespace
