// The students' results screen offline on the teacher's cached students: choosing the class,
// the result group, the lesson and the dates, sorting, opening a student's results and storing
// the choice for the next show.
#include "screens/results/frUsersResults.h"

#include "kvTeacherScreensEnv.h"
#include "screens/kvScreensRender.h"
#include "screens/kvSymbolBox.h"
#include "screens/results/frResultReport.h"
#include "screens/results/uVMResults.h"
#include "support/kvWarnCatcher.h"
#include "users/uUserSettings.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class tUsersResultsTest : public kvScreensTest::tTeacherTest
{
protected:
  struct tReport
  {
    tWindowShowing Window;
    bool Show;
    tWindowShowingAction Action;
    tNotifyEvent Event;
  };

  void SetUp() override
  {
    kvScreensTest::tTeacherTest::SetUp();
    fHost = std::make_unique<QWidget>();
    fHost->resize(1140, 604);
  }
  void TearDown() override
  {
    tUsersResultsFrame::FreeInstance();
    tResultReportFrame::FreeInstance();
    fHost.reset();
    kvScreensTest::tTeacherTest::TearDown();
  }
  // Two classes of the teacher, A (two students with results in course 77) and B (one student
  // without results), and one student in no class.
  void MakeSchool()
  {
    AddClass(4, QStringLiteral("A & B"));
    AddClass(7, QStringLiteral("B"));
    AddStudents({{"sam", "Sam", {4}}, {"tia", "Tia", {4}}, {"uma", "Uma", {7}}, {"vic", "Vic", {}}});
    tResultShape shape;
    shape.CourseID = 77;
    shape.Score = 40;
    AddStudentResult(QStringLiteral("sam"), shape, {{3, 4}, {5, 2}, {7, 1}});
    shape.Score = 60;
    shape.Date = 45010;
    AddStudentResult(QStringLiteral("tia"), shape, {{3, 4}, {9, 3}});
    gUserSettings->D.UserfilterSelection = 4;
  }
  tUsersResultsFrame* Show()
  {
    tUsersResultsFrame* frame = tUsersResultsFrame::CreateShow(
        fHost.get(), [this](tSender, tWindowShowing aWindow, bool aShow, tWindowShowingAction aAction,
                            tNotifyEvent aEvent) { fReports.push_back({aWindow, aShow, aAction, aEvent}); });
    frame->fShowUserDataEvent = [this](tSender, tShowSpecificUserResults* aRequest, tShowFinishProc aDone) {
      fRequests.push_back(*aRequest);
      aDone(nullptr);
    };
    return frame;
  }
  // Shows the screen and runs the event the main window runs once it is in view.
  tUsersResultsFrame* ShowLoaded()
  {
    tUsersResultsFrame* frame = Show();
    EXPECT_FALSE(fReports.empty());
    if (!fReports.empty() && fReports.back().Event)
      fReports.back().Event(nullptr);
    return frame;
  }
  static QStringList RowNames(tUsersResultsFrame* aFrame)
  {
    QStringList names;
    for (tUserListBoxItem* row : aFrame->UserItems())
      names << row->CloudCacheUser()->CloudUsername();
    return names;
  }
  static int RootItem(tUsersResultsFrame* aFrame, bool aCourse)
  {
    for (int i = 0; i < aFrame->ComboBox_RootElements->count(); ++i) {
      const int index = aFrame->ComboBox_RootElements->itemData(i).toInt();
      if (index < 0)
        continue;
      const tMergedRootItem* root = aFrame->MergedStructure().Items(index);
      if (aCourse ? root->CourseID() == 77 : root->ContentType() == tResultContentType::rctAllResults)
        return i;
    }
    return -1;
  }
  static bool Visible(QWidget* aWidget) { return aWidget->isVisibleTo(aWidget->window()); }

  std::unique_ptr<QWidget> fHost;
  std::vector<tReport> fReports;
  std::vector<tShowSpecificUserResults> fRequests;
};

TEST_F(tUsersResultsTest, PreparingReportsTheScreenWithItsLoadEventAndPicksOneOfTheTeachersClasses)
{
  MakeSchool();
  gUserSettings->D.UserfilterSelection = 12;  // a class the teacher is not in
  tUsersResultsFrame* frame = Show();
  ASSERT_EQ(fReports.size(), 1u);
  EXPECT_EQ(fReports[0].Window, tWindowShowing::wsStudentResults);
  EXPECT_TRUE(fReports[0].Show);
  EXPECT_EQ(fReports[0].Action, tWindowShowingAction::wsaEvent);
  EXPECT_TRUE(fReports[0].Event);
  EXPECT_EQ(gClasses.SelectedClassID(), 4) << "the first class the teacher is in";
  ASSERT_EQ(frame->ComboBox_Classes->count(), 3);
  EXPECT_EQ(frame->ComboBox_Classes->itemText(0), QStringLiteral("<Students not in a class>"));
  EXPECT_EQ(frame->ComboBox_Classes->itemText(1), QStringLiteral("A & B"));
  EXPECT_EQ(frame->ComboBox_Classes->currentIndex(), 1);
  // The date ranges and their days back.
  QList<int> tags;
  for (int i = 0; i < frame->ComboBox_DateRange->count(); ++i)
    tags << frame->ComboBox_DateRange->itemData(i).toInt();
  EXPECT_EQ(tags, (QList<int>{-10000, -365, -30, -7, 0, 2}));
  EXPECT_EQ(frame->CustomDateRangeIndex(), 5);
  // Offline: the title says so, and there is no refresh.
  EXPECT_EQ(frame->Label_Title->text(), QStringLiteral("Students' results - [YOU ARE OFFLINE]"));
  EXPECT_FALSE(Visible(frame->SkinButton_Refresh));
  EXPECT_FALSE(Visible(frame->ComboBox_DateRange));
  EXPECT_EQ(frame->IsUpdating(), 0);

  // The students come with the event.
  fReports.back().Event(nullptr);
  EXPECT_EQ(RowNames(frame), (QStringList{"sam", "tia"}));
  ASSERT_EQ(frame->ListBox_Users->Count(), 4) << "header, two students, statistics";
  EXPECT_EQ(frame->ListBox_Users->ListItems(3), frame->StatisticsItem());
  EXPECT_EQ(frame->StatisticsItem()->Height(), 30);
}

TEST_F(tUsersResultsTest, ATeacherWithoutClassesSeesNoClassAndNoStudents)
{
  AddClass(4, QStringLiteral("A"), false);
  AddStudents({{"sam", "Sam", {4}}, {"vic", "Vic", {}}});
  gUserSettings->D.UserfilterSelection = 4;
  tUsersResultsFrame* frame = ShowLoaded();
  EXPECT_EQ(gClasses.SelectedClassID(), -2);
  EXPECT_EQ(frame->ComboBox_Classes->currentIndex(), -1);
  EXPECT_TRUE(frame->UserItems().empty());

  // The item without a class lists the students in no class.
  frame->ComboBox_Classes->setCurrentIndex(0);
  EXPECT_EQ(gClasses.SelectedClassID(), -1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !RowNames(frame).isEmpty(); }, 2000));
  EXPECT_EQ(RowNames(frame), QStringList{"vic"});
}

// A teacher in no class opens the screen with no class chosen: the class box asks for one, the
// results box says there are none, and no "Showing results for" stands over nothing. Once a class
// is chosen, its students' results are shown under that title.
TEST_F(tUsersResultsTest, ATeacherWithoutClassesIsAskedToChooseOne)
{
  const auto english = kvScreensTest::EnglishLines({6260, 4534, 6350, 6383, 4548});
  AddClass(4, QStringLiteral("A"), false);
  AddStudents({{"sam", "Sam", {4}}, {"vic", "Vic", {}}});
  fHost->show();
  tUsersResultsFrame* frame = ShowLoaded();
  QCoreApplication::processEvents();
  ASSERT_EQ(frame->ComboBox_Classes->currentIndex(), -1);
  // What each box shows: the light pixels of its text, left of its arrow.
  const auto shownText = [](QComboBox* aBox) {
    const QImage image = aBox->grab().toImage();
    int lit = 0;
    for (int y = 3; y < image.height() - 3; ++y)
      for (int x = 3; x < image.width() - 24; ++x)
        lit += qGray(image.pixel(x, y)) > 150 ? 1 : 0;
    return lit;
  };
  EXPECT_GT(shownText(frame->ComboBox_Classes), 20) << "the class box is blank";
  EXPECT_EQ(frame->ComboBox_Classes->placeholderText(), QStringLiteral("Choose a class"));
  EXPECT_EQ(frame->ComboBox_RootElements->count(), 0);
  EXPECT_GT(shownText(frame->ComboBox_RootElements), 20) << "the results box is blank";
  EXPECT_FALSE(frame->Label_ShowingResultsTitle->isVisibleTo(frame->Rectangle_Main));

  frame->ComboBox_Classes->setCurrentIndex(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return RowNames(frame) == QStringList{"sam"}; }, 2000));
  EXPECT_GT(frame->ComboBox_RootElements->count(), 0);
  EXPECT_FALSE(frame->Label_ShowingResultsFor->text().isEmpty());
  EXPECT_TRUE(frame->Label_ShowingResultsTitle->isVisibleTo(frame->Rectangle_Main));
}

// The top bar's back and help buttons are those of every other top bar: the circle symbols,
// inside the button, the back symbol left of its text (no text arrow).
TEST_F(tUsersResultsTest, TheTopBarShowsTheCircleSymbolsClearOfTheText)
{
  tUsersResultsFrame* frame = Show();
  EXPECT_FALSE(frame->SkinButton_Home->Text().contains(QChar(0x2B05)));
  kvScreensTest::ExpectCircleTopBar(frame->SkinButton_Home, frame->SkinButton_Help);
}

TEST_F(tUsersResultsTest, ACourseALessonAndTheDatesChangeColumnsRowsAndStatistics)
{
  const auto english = kvScreensTest::EnglishLines({5119, 6260, 4534, 6350, 4543, 4575, 6365});
  MakeSchool();
  tUsersResultsFrame* frame = ShowLoaded();
  tListBoxColumns& columns = frame->UserColumns();
  using enum tUserColumnID;

  // All results: dates shown, best score and attempts hidden, all time hides the edits.
  const int all = RootItem(frame, false);
  const int course = RootItem(frame, true);
  ASSERT_GE(all, 0);
  ASSERT_GT(course, all);
  frame->ComboBox_RootElements->setCurrentIndex(all);
  EXPECT_TRUE(Visible(frame->ComboBox_DateRange));
  EXPECT_FALSE(columns.GetColumnVisible(int(uclScoreBest)));
  EXPECT_FALSE(columns.GetColumnVisible(int(uclAttempts)));
  EXPECT_FALSE(columns.GetColumnVisible(int(uclCompletedLessons)));
  frame->ComboBox_DateRange->setCurrentIndex(0);
  EXPECT_FALSE(Visible(frame->DateEdit_From));
  EXPECT_FALSE(Visible(frame->DateEdit_To));

  // A heading keeps the group.
  for (int i = 0; i < frame->ComboBox_RootElements->count(); ++i)
    if (frame->ComboBox_RootElements->itemData(i).toInt() < 0) {
      EXPECT_TRUE(frame->ComboBox_RootElements->itemText(i).startsWith(QStringLiteral("*** ")));
      frame->ComboBox_RootElements->setCurrentIndex(i);
      EXPECT_EQ(frame->ComboBox_RootElements->currentIndex(), all);
    }

  // The course: completed and passed shown, dates hidden, the lesson tree offered.
  frame->ComboBox_RootElements->setCurrentIndex(course);
  EXPECT_TRUE(columns.GetColumnVisible(int(uclCompletedLessons)) || frame->MergedStructure().GetSelectedRootItem()->ContentType() == tResultContentType::rctGuessMixedMode);
  EXPECT_TRUE(columns.GetColumnVisible(int(uclScoreBest)));
  EXPECT_FALSE(Visible(frame->ComboBox_DateRange));
  ASSERT_TRUE(Visible(frame->Rectangle_Lessons));
  EXPECT_NE(frame->Label_ShowingResultsFor->text(), QString());

  // Best scores of 40 and 60: the statistics row's mean and median are 50.
  const QString best = frame->StatisticsItem()->TextFields()[2 * (int(uclScoreBest) - 1)].Text;
  EXPECT_EQ(best, QStringLiteral("Average:  50.0%"));
  EXPECT_EQ(frame->StatisticsItem()->TextFields()[2 * (int(uclScoreBest) - 1) + 1].Text,
            QStringLiteral("Median:  50.0%"));

  // A lesson: one detail column per definition any student answered.
  QTreeWidgetItem* leaf = frame->TreeView_Lesson->topLevelItem(0);
  ASSERT_NE(leaf, nullptr);
  while (leaf->childCount() > 0)
    leaf = leaf->child(0);
  frame->TreeView_Lesson->setCurrentItem(leaf);
  EXPECT_EQ(frame->ColumnHeader()->DetailColumnCount(), 4);
  EXPECT_EQ(frame->UserItems()[0]->TextFields().size(), 11u);
  EXPECT_EQ(frame->ListBox_Users->ListItems(frame->ListBox_Users->Count() - 1), frame->StatisticsItem());

  kvScreensTest::SaveRenderScaled(fHost.get(), QStringLiteral("UsersResults_Lesson"));

  // A double click asks for the student's results at the course and the lesson.
  frame->ListBox_UsersItemDblClick(frame->UserItems()[1]);
  ASSERT_EQ(fRequests.size(), 1u);
  EXPECT_EQ(fRequests[0].User, frame->UserItems()[1]->CloudCacheUser());
  EXPECT_TRUE(fRequests[0].HasSelectedItem);
  EXPECT_EQ(fRequests[0].SelectedItem.CourseID, 77);
  EXPECT_EQ(fRequests[0].SelectedSubItem, leaf->data(0, Qt::UserRole).toInt());
}

// Class B's one student has no results: the statistics row says there are none in every column,
// instead of a mean and median of nothing ("0s", "0.0%"). Class A's students have results: their
// means and medians are written as numbers again.
TEST_F(tUsersResultsTest, StudentsWithoutResultsHaveNoAverageAndNoMedian)
{
  MakeSchool();
  gUserSettings->D.UserfilterSelection = 7;
  tUsersResultsFrame* frame = ShowLoaded();
  ASSERT_EQ(RowNames(frame), QStringList{"uma"});
  const auto statistics = [frame] {
    QStringList texts;
    for (const tItemTextField& field : frame->StatisticsItem()->TextFields())
      texts << field.Text;
    return texts;
  };
  const QStringList none = statistics();
  ASSERT_EQ(none.size(), 12);
  for (int i = 0; i < none.size(); ++i)
    EXPECT_EQ(none[i], (i % 2 == 0 ? QStringLiteral("Average: ") : QStringLiteral("Median: ")) + QChar(0x2013))
        << i;

  frame->ComboBox_Classes->setCurrentIndex(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return RowNames(frame) == QStringList({"sam", "tia"}); }, 2000));
  const QString time = statistics()[2 * (int(tUserColumnID::uclTrainingTime) - 1)];
  EXPECT_TRUE(time.startsWith(QStringLiteral("Average: ")));
  EXPECT_FALSE(time.contains(QChar(0x2013))) << time.toStdString();
}

TEST_F(tUsersResultsTest, CustomDatesKeepTheirOrderAndTheStatisticsFollow)
{
  MakeSchool();
  tUsersResultsFrame* frame = ShowLoaded();
  frame->ComboBox_RootElements->setCurrentIndex(RootItem(frame, false));
  frame->ComboBox_DateRange->setCurrentIndex(frame->CustomDateRangeIndex());
  ASSERT_TRUE(Visible(frame->DateEdit_From));
  const QDate day = DateTimeToQDateTime(45005).date();
  frame->DateEdit_To->setDate(day);
  frame->DateEdit_From->setDate(day.addDays(3));
  EXPECT_EQ(frame->DateEdit_To->date(), day.addDays(3)) << "the to date moves along";
  frame->DateEdit_To->setDate(day.addDays(-10));
  EXPECT_EQ(frame->DateEdit_From->date(), day.addDays(-10)) << "and the from date";
  EXPECT_TRUE(frame->ResultFilter().UsesCustomDateRange());

  // Only Sam's result (45000) lies in the range: one student trained.
  frame->DateEdit_From->setDate(DateTimeToQDateTime(44990).date());
  frame->DateEdit_To->setDate(DateTimeToQDateTime(45005).date());
  EXPECT_FALSE(frame->UserItems()[0]->TextFields()[3].Text.isEmpty());
  EXPECT_TRUE(frame->UserItems()[1]->TextFields()[3].Text.isEmpty());

  // Home keeps the class and the dates for the next show.
  frame->ComboBox_Classes->setCurrentIndex(2);
  frame->SkinButton_HomeClick();
  EXPECT_EQ(fReports.back().Window, tWindowShowing::wsStudentResults);
  EXPECT_FALSE(fReports.back().Show);
  EXPECT_EQ(gUserSettings->D.UserfilterSelection, 7);
  EXPECT_DOUBLE_EQ(gUserSettings->D.FilterResultsFrom, 44990);
}

TEST_F(tUsersResultsTest, SortingTwiceReversesAndTheStatisticsStayLast)
{
  MakeSchool();
  tUsersResultsFrame* frame = ShowLoaded();
  frame->ComboBox_RootElements->setCurrentIndex(RootItem(frame, true));
  tListBoxColumns& columns = frame->UserColumns();
  columns.SetSortingColumnID(int(tUserColumnID::uclScoreAll));
  frame->DoColumnClicked(int(tUserColumnID::uclScoreAll));
  ASSERT_TRUE(QTest::qWaitFor([&] { return RowNames(frame) == QStringList{"sam", "tia"}; }, 2000));
  columns.SetSortingColumnID(int(tUserColumnID::uclScoreAll));
  frame->DoColumnClicked(int(tUserColumnID::uclScoreAll));
  ASSERT_TRUE(QTest::qWaitFor([&] { return RowNames(frame) == QStringList{"tia", "sam"}; }, 2000));
  EXPECT_EQ(frame->ListBox_Users->ListItems(frame->ListBox_Users->Count() - 1), frame->StatisticsItem());
}

TEST_F(tUsersResultsTest, WithoutASelectedGroupAStudentsResultsOpenAtTheOverview)
{
  MakeSchool();
  tUsersResultsFrame* frame = ShowLoaded();
  frame->ComboBox_RootElements->setCurrentIndex(RootItem(frame, true));
  // Class B's student has no results in the course: no group is selected.
  frame->ComboBox_Classes->setCurrentIndex(2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return RowNames(frame) == QStringList{"uma"}; }, 2000));
  EXPECT_EQ(frame->MergedStructure().GetSelectedRootItem(), nullptr);
  frame->ListBox_UsersItemDblClick(frame->UserItems()[0]);
  ASSERT_EQ(fRequests.size(), 1u);
  EXPECT_FALSE(fRequests[0].HasSelectedItem);
}

TEST_F(tUsersResultsTest, TheReportButtonTogglesThePanelWithTheListedStudents)
{
  MakeSchool();
  tUsersResultsFrame* frame = ShowLoaded();
  frame->SkinButton_ReportClick();
  EXPECT_TRUE(frame->SkinButton_Report->isChecked());
  tResultReportFrame* panel = tResultReportFrame::Instance();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Rectangle_Main->parentWidget(), frame->Rectangle_Main);
  ASSERT_TRUE(panel->ReportData().CloudUserList.has_value());
  EXPECT_EQ(panel->ReportData().CloudUserList->size(), 2u);
  EXPECT_EQ(panel->Rectangle_Main->y(), frame->Rectangle_Toolbar->geometry().bottom() + 1);
  frame->SkinButton_ReportClick();
  EXPECT_FALSE(frame->SkinButton_Report->isChecked());
  EXPECT_EQ(panel->Rectangle_Main->parentWidget(), panel);
  // Choosing another group closes an open panel.
  frame->SkinButton_ReportClick();
  frame->ComboBox_RootElements->setCurrentIndex(RootItem(frame, true));
  EXPECT_FALSE(frame->SkinButton_Report->isChecked());
  EXPECT_EQ(panel->Rectangle_Main->parentWidget(), panel);
}

}  // namespace

namespace {

TEST_F(tUsersResultsTest, AHostDestroyedFirstTakesThePanelsAlongAndTheFramesStillGo)
{
  MakeSchool();
  auto host = std::make_unique<QWidget>();
  tUsersResultsFrame* frame = tUsersResultsFrame::CreateShow(host.get(), nullptr);
  frame->SkinButton_ReportClick();
  ASSERT_NE(tResultReportFrame::Instance(), nullptr);
  host.reset();
  tUsersResultsFrame::FreeInstance();
  tResultReportFrame::FreeInstance();
  EXPECT_EQ(tUsersResultsFrame::Instance(), nullptr);
}

}  // namespace

// The lesson tree shows the titles below a course with their accidentals as signs (they are
// often automatic titles made of note and chord names, stored as written).
TEST_F(tUsersResultsTest, TheLessonTreeShowsNoteAndChordNamesWithTheirSigns)
{
  const auto english = kvScreensTest::EnglishLines({5119, 6260, 4534, 6350, 4543, 4575, 6365});
  const std::pair<QString, QString> titles[] = {
      {QStringLiteral("C#5 to Db6"), QStringLiteral("C\u266F5 to D\u266D6")},
      {QStringLiteral("Major, 7#9"), QStringLiteral("Major, 7\u266F9")},
  };
  AddClass(4, QStringLiteral("A"));
  AddStudents({{"sam", "Sam", {4}}});
  tResultShape shape;
  shape.CourseID = 77;
  shape.Score = 40;
  for (size_t i = 0; i < std::size(titles); ++i) {
    shape.Lesson = int(i);
    shape.LessonTitle = titles[i].first;
    AddStudentResult(QStringLiteral("sam"), shape, {{3, 4}});
  }
  gUserSettings->D.UserfilterSelection = 4;
  tUsersResultsFrame* frame = ShowLoaded();
  const int course = RootItem(frame, true);
  ASSERT_GE(course, 0);
  frame->ComboBox_RootElements->setCurrentIndex(course);
  QStringList shown;
  std::function<void(QTreeWidgetItem*)> collect = [&](QTreeWidgetItem* aItem) {
    shown << aItem->text(0);
    for (int i = 0; i < aItem->childCount(); ++i)
      collect(aItem->child(i));
  };
  for (int i = 0; i < frame->TreeView_Lesson->topLevelItemCount(); ++i)
    collect(frame->TreeView_Lesson->topLevelItem(i));
  for (const auto& [stored, displayed] : titles) {
    EXPECT_TRUE(shown.join(u'|').contains(displayed)) << shown.join(u'|').toStdString();
    EXPECT_FALSE(shown.join(u'|').contains(stored)) << stored.toStdString();
  }
}
