// The online course-file panel against the fake service: the two modes, sorting, uploading a
// course file written by the course writer, downloading it, and deleting it only when no class
// or student has it assigned; the resize rules of the dialog rectangle.
#include "screens/results/frCloudCourseList.h"

#include "kvTeacherScreensEnv.h"
#include "screens/kvScreensRender.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// Fixture on top of the online teacher environment; each test gets a fresh 1000x700 host widget
// that the panel hangs its dialog rectangle on while shown, and fShown collects the show and hide
// flags reported for the file manager window.
class tCourseFilesTest : public kvScreensTest::tOnlineTeacherTest
{
protected:
  void SetUp() override
  {
    // The base setup runs first so the fake service and the globals exist before the host is made.
    kvScreensTest::tOnlineTeacherTest::SetUp();
    fHost = std::make_unique<QWidget>();
    fHost->resize(1000, 700);
  }
  void TearDown() override
  {
    // The singleton panel is released before the host it may have put its rectangle into, the
    // reverse of the order of creation.
    tCloudCourseList::FreeInstance();
    fHost.reset();
    kvScreensTest::tOnlineTeacherTest::TearDown();
  }
  tCloudCourseList* Show(tCloudCourseListMode aMode)
  {
    // The callback keeps only wsCloudfileManager reports, so fShown reads as the panel's own
    // history, for example {true, false} after one open and one close.
    return tCloudCourseList::CreateShow(
        fHost.get(), aMode,
        [this](tSender, tWindowShowing aWindow, bool aShow, tWindowShowingAction, tNotifyEvent) {
          if (aWindow == tWindowShowing::wsCloudfileManager)
            fShown.push_back(aShow);
        },
        QString());
  }
  // Reads one grid column from top to bottom; every cell must hold an item, since item() is
  // dereferenced without a check.
  static QStringList Column(tCloudCourseList* aPanel, int aColumn)
  {
    QStringList texts;
    for (int row = 0; row < aPanel->StringGrid_Courses->rowCount(); ++row)
      texts << aPanel->StringGrid_Courses->item(row, aColumn)->text();
    return texts;
  }
  void ThreeCourses()
  {
    // The insertion order matches neither title nor author order, so any sorted result shows that
    // the panel itself sorted. By title the rows are c.tut, b.tut, a.tut; by author they are Al,
    // Max, Zoe.
    tCloudCoursesCacheOnline& list = gCloudCourseCache->OnlineList();
    list.AddCourse(QStringLiteral("b.tut"), QStringLiteral("Beta"), QStringLiteral("Zoe"), 11, 1);
    list.AddCourse(QStringLiteral("a.tut"), QStringLiteral("Gamma"), QStringLiteral("Al"), 12, 1);
    list.AddCourse(QStringLiteral("c.tut"), QStringLiteral("Alpha & more"), QStringLiteral("Max"), 13, 1);
  }

  // Fixed texts for the string ids the panel looks up, in force for the fixture's lifetime; the %s
  // lines get the filename put in, as in "Delete Scales.tut?".
  tProgStrLines fLines{{90, "Insert"}, {93, "Cancel"}, {95, "Close"}, {6308, "Choose a course file"},
                       {7098, "Online course files"}, {7068, "Delete %s?"}, {7073, "Still assigned"},
                       {7074, "%s is assigned to"}, {6250, "Classes"}, {4544, "Students:"}};
  std::unique_ptr<QWidget> fHost;
  std::vector<bool> fShown;
};

TEST_F(tCourseFilesTest, OpenModeNeedsARowForOkAndCancelLeavesNothingChosen)
{
  ThreeCourses();
  tCloudCourseList* panel = Show(tCloudCourseListMode::clmOpen);
  EXPECT_EQ(fShown, std::vector<bool>{true});
  EXPECT_EQ(panel->Rectangle_Main->parentWidget(), fHost.get());
  EXPECT_EQ(panel->Label_Title->text(), QStringLiteral("Choose a course file"));
  EXPECT_EQ(panel->Button_Ok->text(), QStringLiteral("Insert"));
  EXPECT_TRUE(panel->Button_Cancel->isVisibleTo(panel->Rectangle_Main));
  EXPECT_EQ(Column(panel, 0), (QStringList{"Alpha & more", "Beta", "Gamma"}));
  EXPECT_FALSE(panel->Button_Ok->isEnabled());
  EXPECT_FALSE(panel->Button_Download->isEnabled());
  EXPECT_FALSE(panel->Button_Delete->isEnabled());
  EXPECT_TRUE(panel->Button_Upload->isEnabled());
  // Button_OkClick takes the clicked button as its sender; in open mode OK with no row selected
  // neither hides the panel nor chooses anything.
  panel->Button_OkClick(panel->Button_Ok);
  EXPECT_EQ(fShown.size(), 1u) << "OK without a row stays open";

  // Row 1 in title order is Beta, whose file is b.tut.
  panel->StringGrid_Courses->selectRow(1);
  EXPECT_TRUE(panel->Button_Ok->isEnabled());
  EXPECT_EQ(panel->SelectedFilename(), QStringLiteral("b.tut"));
  // Passing the Cancel button as sender closes the panel without a choice and gives the rectangle
  // back to the panel.
  panel->Button_OkClick(panel->Button_Cancel);
  EXPECT_EQ(fShown, (std::vector<bool>{true, false}));
  EXPECT_TRUE(panel->fSelectedWorkbook.isEmpty());
  EXPECT_EQ(panel->Rectangle_Main->parentWidget(), panel);

  // OK with a row chooses it.
  panel = Show(tCloudCourseListMode::clmOpen);
  // Row 2 is Gamma, so a.tut is chosen.
  panel->StringGrid_Courses->selectRow(2);
  panel->Button_OkClick(panel->Button_Ok);
  EXPECT_EQ(panel->fSelectedWorkbook, QStringLiteral("a.tut"));
}

TEST_F(tCourseFilesTest, ManageModeClosesWithOkAlwaysAndTheHeadersSort)
{
  // Kept in a local so these English lines stay in force until the test ends, including during the
  // render below.
  const auto english = kvScreensTest::EnglishLines({4350, 4351, 4356, 7042, 7067, 7096, 7099});
  ThreeCourses();
  tCloudCourseList* panel = Show(tCloudCourseListMode::clmManage);
  EXPECT_EQ(panel->Label_Title->text(), QStringLiteral("Online course files"));
  EXPECT_EQ(panel->Button_Ok->text(), QStringLiteral("Close"));
  EXPECT_FALSE(panel->Button_Cancel->isVisibleTo(panel->Rectangle_Main));
  EXPECT_TRUE(panel->Button_Ok->isEnabled());
  // Column 2 holds the authors, inserted as Zoe, Al, Max.
  panel->StringGrid_CoursesHeaderClick(2);
  EXPECT_EQ(Column(panel, 2), (QStringList{"Al", "Max", "Zoe"}));
  panel->StringGrid_CoursesHeaderClick(0);
  EXPECT_EQ(Column(panel, 0), (QStringList{"Alpha & more", "Beta", "Gamma"}));
  kvScreensTest::SaveRenderScaled(fHost.get(), QStringLiteral("CourseFiles_Manage"));
  panel->Button_OkClick(panel->Button_Ok);
  EXPECT_EQ(fShown, (std::vector<bool>{true, false}));
  EXPECT_TRUE(panel->fSelectedWorkbook.isEmpty());
}

TEST_F(tCourseFilesTest, UploadSelectsTheNewRowAndDownloadCopiesTheCachedFile)
{
  // The course file is written under the fixture's root folder; the file dialog is then primed to
  // return its path.
  const QString path = WriteCourse(QStringLiteral("Scales.tut"), QStringLiteral("Scales"));
  tCloudCourseList* panel = Show(tCloudCourseListMode::clmManage);
  fDialogs.AddFiles({path});
  panel->Button_UploadClick();
  EXPECT_EQ(fService.CommandCount(QStringLiteral("posttutor")), 1);
  EXPECT_EQ(fService.TutorCount(QStringLiteral("acc")), 1);
  ASSERT_EQ(Column(panel, 1), QStringList{"Scales.tut"});
  EXPECT_EQ(panel->SelectedFilename(), QStringLiteral("Scales.tut"));
  // The folder of the uploaded file is remembered as the last directory, with a trailing slash.
  EXPECT_EQ(gUserSettings->GetLastDir(true), fRoot->Path() + u'/');

  const QString copy = fRoot->FilePath(QStringLiteral("copy.tut"));
  // The save dialog returns this path, and the download must write the same bytes the upload read.
  fDialogs.AddFiles({copy});
  panel->Button_DownloadClick();
  EXPECT_EQ(fService.CommandCount(QStringLiteral("gettutor")), 1);
  EXPECT_EQ(ReadFileBytes(copy), ReadFileBytes(path));
}

TEST_F(tCourseFilesTest, AnAssignedCourseIsNotDeletedAndAnUnassignedOneOnlyAfterOk)
{
  const QString path = WriteCourse(QStringLiteral("Scales.tut"), QStringLiteral("Scales"));
  tCloudCourseList* panel = Show(tCloudCourseListMode::clmManage);
  fDialogs.AddFiles({path});
  panel->Button_UploadClick();
  ASSERT_EQ(panel->SelectedFilename(), QStringLiteral("Scales.tut"));

  // Class 4 gets the uploaded course through its cloud cache path, which makes the course count as
  // assigned.
  AddClass(4, QStringLiteral("Class A"));
  gAssignments.Add(std::make_unique<tAssignment>(
      tAssignmentTypeID::AssignmentClass(4),
      gPath.AddCloudCachePath(QStringLiteral("Scales.tut"), QStringLiteral("test"))));
  fDialogs.Clear();
  panel->Button_DeleteClick();
  ASSERT_EQ(fDialogs.Count(), 1);
  EXPECT_TRUE(fDialogs.Last().Text.startsWith(QStringLiteral("Still assigned")));
  // The message names each assignee group on its own line after the "is assigned to" line.
  EXPECT_TRUE(fDialogs.Last().Text.contains(QStringLiteral("Scales.tut is assigned to\nClasses: Class A")))
      << fDialogs.Last().Text.toStdString();
  EXPECT_EQ(fService.CommandCount(QStringLiteral("deletetutor")), 0);

  gAssignments.Clear();
  fDialogs.Clear();
  // The queued Cancel answers the confirmation once CloseAsyncDialogs runs, so the service
  // receives no delete.
  fDialogs.AddModalResult(mrCancel);
  panel->Button_DeleteClick();
  fDialogs.CloseAsyncDialogs();
  EXPECT_EQ(fDialogs.Last().Text, QStringLiteral("Delete Scales.tut?"));
  EXPECT_EQ(fService.CommandCount(QStringLiteral("deletetutor")), 0);
  fDialogs.AddModalResult(mrOk);
  panel->Button_DeleteClick();
  fDialogs.CloseAsyncDialogs();
  EXPECT_EQ(fService.CommandCount(QStringLiteral("deletetutor")), 1);
  EXPECT_EQ(fService.TutorCount(QStringLiteral("acc")), 0);
  EXPECT_TRUE(Column(panel, 1).isEmpty());
}

TEST_F(tCourseFilesTest, TheWindowResizesOnlyBetween400AndTheOverlayLess50)
{
  tCloudCourseList* panel = Show(tCloudCourseListMode::clmManage);
  QWidget* window = panel->Rectangle_Window;
  // 592 is the starting width, so the centre lies 296 pixels right of the window's global origin.
  ASSERT_EQ(window->size(), QSize(592, 535));
  const QPointF origin = window->mapToGlobal(QPointF(0, 0));
  const double centreX = origin.x() + 296;
  // The right edge offers the horizontal resize.
  panel->Rectangle_WindowMouseMove(QPointF(590, 100), origin + QPointF(590, 100));
  EXPECT_EQ(window->cursor().shape(), Qt::SplitHCursor);
  panel->Rectangle_WindowMouseDown(origin + QPointF(590, 100));
  // The new width is twice the cursor's distance from the centre: 350 gives 700, centred at
  // (1000-700)/2 = 150.
  panel->Rectangle_WindowMouseMove(QPointF(), QPointF(centreX + 350, 0));
  EXPECT_EQ(window->width(), 700);
  EXPECT_EQ(window->x(), (1000 - 700) / 2) << "centred";
  // 200 from the centre would give exactly 400, which is refused, so the width must be strictly
  // greater than 400.
  panel->Rectangle_WindowMouseMove(QPointF(), QPointF(centreX + 200, 0));
  EXPECT_EQ(window->width(), 700) << "400 is too narrow";
  // 476 would give 952, more than 1000-50 = 950, so it is refused.
  panel->Rectangle_WindowMouseMove(QPointF(), QPointF(centreX + 476, 0));
  EXPECT_EQ(window->width(), 700) << "within 50 of the overlay";
  panel->Rectangle_WindowMouseMove(QPointF(), QPointF(centreX + 201, 0));
  EXPECT_EQ(window->width(), 402);
  // After the button is released, moves no longer resize, and the height was never touched.
  panel->Rectangle_WindowMouseUp();
  panel->Rectangle_WindowMouseMove(QPointF(10, 10), origin + QPointF(10, 10));
  EXPECT_EQ(window->width(), 402);
  EXPECT_EQ(window->height(), 535);
}

}  // namespace
