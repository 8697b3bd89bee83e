// Where the report panel's CSV export writes: the desktop folder (made with every missing level),
// or, when the desktop folder is not known, the documents or home folder, which the panel names
// and the user is told about.
#include "screens/results/frResultReport.h"

#include "foundation/uOSCommon_Paths.h"
#include "kvTeacherScreensEnv.h"
#include "screens/kvPixelContrast.h"
#include "screens/kvScreensRender.h"
#include "support/kvRecordingDialogs.h"
#include "users/uResultsReport.h"
#include "users/uCloudCacheUsers.h"
#include "users/uResultsView.h"
#include "users/uUserInfo.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

namespace {

using kvScreensTest::tTeacherTest;

class tReportDestinationTest : public tTeacherTest
{
protected:
  void SetUp() override
  {
    // The report panel needs its default HTML template in the templates folder. mkpath makes every
    // missing level of that folder. QFile::copy does not overwrite, so a Default.html already in
    // the folder fails this assertion.
    tTeacherTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(gPath.ReportTemplatesFolder()));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KV_RESOURCES_DIR "/ReportTemplates/Default.html"),
                            gPath.ReportTemplatesFolder() + QStringLiteral("Default.html")));
    fHost = std::make_unique<QWidget>();
    fHost->resize(600, 400);
    // One student with one result; the report covers the student's course.
    AddStudents({{"sam", "Sam", {}}});
    tResultShape shape;
    shape.CourseID = 77;
    shape.Score = 0.5f;
    AddStudentResult(QStringLiteral("sam"), shape);
    ReloadAccount();
    // The cached users are filtered and their organized results and course structure are built
    // first. Sam's tree is read only after this, and it is asserted to exist.
    tCloudFilteredUsers all;
    all.FilterList(*gCloudCacheUsers, -1);
    all.CheckBuildOrganizedResults({});
    all.CheckGuessedCourseStructure();
    tCloudCacheUser* user = gCloudCacheUsers->FindUsername(QStringLiteral("sam"));
    ASSERT_NE(user, nullptr);
    tOrganizedResults* tree = user->GetOrganizedResults(false);
    ASSERT_NE(tree, nullptr);
    // Each of sam's top items is merged into fMerged. The item with course 77 becomes the selected
    // root; if several matched, the last one would win, and with no match no root is selected.
    for (int i = 0; i < tree->Count(); ++i)
      fMerged.CheckAddItem(*tree->Items(i));
    for (int i = 0; i < fMerged.Count(); ++i)
      if (fMerged.Items(i)->CourseID() == 77)
        fMerged.SetSelectedRootItem(fMerged.Items(i));
    // fData keeps raw pointers to fUser and fMerged. Both members must therefore outlive every
    // panel made from fData, which is why TearDown frees the panel first.
    fUser = std::make_unique<tUserInfoReportUser>(*user);
    fData.CloudUserList = std::vector<iReportUser*>{fUser.get()};
    fData.MergedStructure = &fMerged;
  }
  void TearDown() override
  {
    // The panel instance is freed before the host widget it was shown in is destroyed. Only then
    // does the base teardown run.
    tResultReportFrame::FreeInstance();
    fHost.reset();
    tTeacherTest::TearDown();
  }
  // The desktop entry of the user's folder settings.
  static void SetDesktopEntry(const QByteArray& aValue)
  {
    // The file is opened WriteOnly, which truncates it, so each call leaves a single desktop line.
    // For example, "$HOME/" is written as XDG_DESKTOP_DIR="$HOME/". An ASSERT inside this void
    // helper returns only from the helper, not from the calling test.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_TRUE(QDir().mkpath(config));
    QFile file(config + QStringLiteral("/user-dirs.dirs"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("XDG_DESKTOP_DIR=\"" + aValue + "\"\n");
  }
  tResultReportFrame* ShowCsv()
  {
    tResultReportFrame* panel = tResultReportFrame::CreateShow(fHost.get(), fData);
    // Checking the CSV choice right after CreateShow switches the panel to CSV export before any
    // test reads its destination line.
    panel->Radio_CsvExport->setChecked(true);
    return panel;
  }
  // Only file names are listed, not subfolders, and they are sorted by name. The expected lists
  // are therefore in alphabetical order.
  static QStringList Files(const QString& aFolder) { return QDir(aFolder).entryList(QDir::Files, QDir::Name); }

  // These are the texts "Desktop" and "Save to", which the destination line is compared against.
  tProgStrLines fLines{{6047, "Desktop"}, {6064, "Save to"}};
  std::unique_ptr<QWidget> fHost;
  tMergedOrganizedStructure fMerged;
  std::unique_ptr<tUserInfoReportUser> fUser;
  tResultReportData fData;
};

TEST_F(tReportDestinationTest, TheFolderIsTheDesktopsElseTheDocumentsElseTheHome)
{
  struct tCase
  {
    const char* Desktop;
    const char* Documents;
    const char* Expected;
  };
  // The table shows that a trailing slash does not matter and that a folder equal to the home "/h"
  // counts as unknown. Row 3: desktop "/h/" is the home, so the documents folder "/h/Documents"
  // gets "/KorvaneCSV" appended. Row 5: both folders are the home, so the home is used.
  const tCase cases[] = {
      {"/h/Desktop/", "/h/Documents/", "/h/Desktop/KorvaneCSV"},
      {"", "/h/Documents/", "/h/Documents/KorvaneCSV"},
      {"/h/", "/h/Documents", "/h/Documents/KorvaneCSV"},  // a desktop entry set to the home folder
      {"", "", "/h/KorvaneCSV"},
      {"/h", "/h/", "/h/KorvaneCSV"},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(tResultReportFrame::CsvFolderIn(QString::fromLatin1(c.Desktop), QString::fromLatin1(c.Documents),
                                              QStringLiteral("/h")),
              QString::fromLatin1(c.Expected))
        << c.Desktop << " | " << c.Documents;
}

// A home without "Desktop" (minimal installs, containers): the whole path is made.
TEST_F(tReportDestinationTest, AMissingDesktopFolderIsMadeWithTheExportFolder)
{
  tRecordingDialogs dialogs;
  const QString desktop = QDir::homePath() + QStringLiteral("/Desktop");
  // The test home has no Desktop folder, so the export itself must create both levels.
  ASSERT_FALSE(QDir(desktop).exists());
  tResultReportFrame* panel = ShowCsv();
  EXPECT_EQ(panel->Label_Destination->text(), QStringLiteral("Save to: Desktop/KorvaneCSV/"));
  panel->Button_GenerateClick();
  EXPECT_EQ(tResultReportFrame::CsvFolder(), desktop + QStringLiteral("/KorvaneCSV"));
  EXPECT_EQ(Files(desktop + QStringLiteral("/KorvaneCSV")),
            (QStringList{"KorvaneCSV_Info.txt", "KorvaneCSV_Students.csv"}));
  EXPECT_EQ(dialogs.Count(), 0) << "the destination line names the desktop: no message";
}

// No known desktop folder: the files go to the documents folder, which the destination line and a
// message name.
TEST_F(tReportDestinationTest, WithoutADesktopFolderTheFilesGoToTheDocumentsAndTheUserIsTold)
{
  // A desktop entry naming the home folder means there is no desktop folder, as in the third table
  // row. The files therefore fall back to the documents folder.
  SetDesktopEntry("$HOME/");
  tRecordingDialogs dialogs;
  const QString folder = QDir::homePath() + QStringLiteral("/Documents/KorvaneCSV");
  EXPECT_FALSE(tResultReportFrame::CsvFolderOnDesktop());
  EXPECT_EQ(tResultReportFrame::CsvFolder(), folder);
  tResultReportFrame* panel = ShowCsv();
  // The full path is in the tooltip, while the shown text must fit within the label's width in its
  // own font.
  EXPECT_EQ(panel->Label_Destination->toolTip(), QStringLiteral("Save to: ") + folder + QStringLiteral("/"));
  EXPECT_LE(panel->Label_Destination->fontMetrics().horizontalAdvance(panel->Label_Destination->text()),
            panel->Label_Destination->width());
  panel->Button_GenerateClick();
  EXPECT_EQ(Files(folder), (QStringList{"KorvaneCSV_Info.txt", "KorvaneCSV_Students.csv"}));
  ASSERT_EQ(dialogs.Count(), 1);
  EXPECT_TRUE(dialogs.Last().Text.contains(folder)) << dialogs.Last().Text.toStdString();
  kvScreensTest::SaveRenderScaled(panel->Rectangle_Main, QStringLiteral("ReportPanel_CsvDocuments"));
}

// The two format choices read on the panel, chosen or not (the circle at 3 : 1 or more).
TEST_F(tReportDestinationTest, TheFormatChoicesReadOnThePanel)
{
  tResultReportFrame* panel = tResultReportFrame::CreateShow(fHost.get(), fData);
  for (QRadioButton* radio : {panel->Radio_HtmlExport, panel->Radio_CsvExport})
    for (const bool checked : {false, true}) {
      SCOPED_TRACE(radio->objectName().toStdString() + (checked ? " chosen" : " not chosen"));
      (checked ? radio : (radio == panel->Radio_HtmlExport ? panel->Radio_CsvExport : panel->Radio_HtmlExport))
          ->setChecked(true);
      QStyleOptionButton option;
      option.initFrom(radio);
      const QRect indicator = radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
      // The indicator's rectangle is mapped into Rectangle_Main coordinates, because that widget's
      // grab is what gets measured.
      const QRect area(radio->mapTo(panel->Rectangle_Main, indicator.topLeft()), indicator.size());
      const QImage shot = panel->Rectangle_Main->grab().toImage();
      // The background is sampled from a strip 4 pixels wide that ends 1 pixel left of the
      // indicator, over the indicator's full height.
      const QColor background = kvScreensTest::DominantColor(shot, QRect(area.left() - 5, area.top(), 4, area.height()));
      EXPECT_GE(kvScreensTest::MaxContrast(shot, area, background), 3.0);
    }
}

}  // namespace
