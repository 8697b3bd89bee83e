// The results browser: the login user's results from the real result file, a student's results
// built by hand, the breadcrumb, the filters, the stored column widths and the delayed clicks.
#include "screens/results/frResults.h"
#include "foundation/uFontNames.h"
#include "glyphs/uTruetype.h"

#include "exercises/uExcList.h"
#include "kernel/kvKernelTestEnv.h"
#include "screens/kvScreensRender.h"
#include "screens/results/uVMResults.h"
#include "support/kvDelayedCalls.h"
#include "support/kvProgStrLines.h"
#include "support/kvWarnCatcher.h"
#include "users/kvResultsTreeFixtures.h"
#include "users/uResultsView.h"
#include "users/uUserPreferences.h"

#include "controls/uCtrlComboBox.h"
#include "controls/uCtrlPaint.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <QGuiApplication>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

using frResults::tListBoxItemLesson;
using frResults::tListBoxItemModule;

namespace {

// A student whose tree is made by hand: a course of two modules, all results and the
// customised results under a limited permission.
class tHandUser : public tUserInfo
{
public:
  explicit tHandUser(uint64_t aCourseID) : tUserInfo(7), fCourseID(aCourseID)
  {
    fCustomizedResultsPermit = tResultViewPermission::rvpLimited;
    SetFirstLastName(QStringLiteral("Sam Student"));
  }
  void BuildOrganizedResults() override
  {
    tUserInfo::BuildOrganizedResults();
    fOrganizedResults->AddMasterItemStatistics();
    fOrganizedResults->AddMasterItemAllResults(fResults);
    fOrganizedResults->AddMasterItemCustomized();
    const tCourseStructure course = MakeCourse(fCourseID, 2, 2, tExerciseID::excIntvalId);
    fOrganizedResults->AddStructureFromCourse(&course, true);
    fOrganizedResults->AddResults(fResults);
    fOrganizedResults->CalculateAllSums();
  }
  tResultMemoryList fResults{true};
  uint64_t fCourseID;
};

class tResultsBrowserTest : public kvKernelTest::tKernelTest
{
protected:
  void SetUp() override
  {
    kvKernelTest::tKernelTest::SetUp();
    // The tables are measured in the font the program draws them with.
    fFontBefore = QGuiApplication::font();
    SetInterfaceFont(QStringLiteral(KV_FONTS_DIR));
    gVMResults = tVMResults::Create();
    fHost = std::make_unique<QWidget>();
    fHost->resize(1062, 600);
  }
  void TearDown() override
  {
    tResultsFrame::FreeInstance();
    fHost.reset();
    gVMResults.reset();
    QGuiApplication::setFont(fFontBefore);
    QFont::removeSubstitutions(QString::fromLatin1(cFontInterfaceNamed));
    kvKernelTest::tKernelTest::TearDown();
  }
  QFont fFontBefore;

  // A result of the login user, stored in the result file.
  void Store(const tResultShape& aShape)
  {
    tResultMemoryList scratch(true);
    tResultInfo* result = AddResult(scratch, aShape);
    result->SetUserID(gResultsLoginUser->LoadedUserID());
    ASSERT_TRUE(gResultsLoginUser->SaveResult(*result));
  }
  // The course of the user's course mode and its unique ID.
  uint64_t AssignedCourseID()
  {
    WriteIntervalCourse(QStringLiteral("Intervals.tut"), 2, false, 2);
    tOrganizedResults* tree = User().GetOrganizedResults(true);
    for (int i = 0; i < tree->Count(); ++i)
      if (tree->Items(i)->GUIsection() == 1)
        return uint64_t(tree->Items(i)->IDvalue());
    return 0;
  }
  // The rows as letters: M module row, H section heading, C column header, L lesson or result.
  QString Shape() const
  {
    QString shape;
    TListBox* list = tResultsFrame::Instance()->ListBox_Results;
    for (int i = 0; i < list->Count(); ++i) {
      TListBoxItem* row = list->ListItems(i);
      shape += qobject_cast<tListBoxItemModule*>(row)         ? u'M'
               : qobject_cast<tColumnHeaderListBoxItem*>(row) ? u'C'
               : qobject_cast<tListBoxItemLesson*>(row)       ? u'L'
                                                              : u'H';
    }
    return shape;
  }
  tListBoxItemModule* ModuleRow(int aIndex) const
  {
    return qobject_cast<tListBoxItemModule*>(tResultsFrame::Instance()->ListBox_Results->ListItems(aIndex));
  }
  tResultShape CourseShape(uint64_t aCourseID, int aModule, int aLesson, float aScore) const
  {
    tResultShape shape;
    shape.CourseID = aCourseID;
    shape.Module = aModule;
    shape.Lesson = aLesson;
    shape.Score = aScore;
    return shape;
  }

  tProgStrLines fLines{{46, "&Results report"}, {4550, "Overview"},    {4555, "Courses"},
                       {4556, "More courses"},  {4524, "%d attempts"}, {4525, "%d hidden attempts"},
                       {4568, "Tomorrow"},      {4501, "All time"}};
  std::unique_ptr<QWidget> fHost;
};

}  // namespace

TEST_F(tResultsBrowserTest, OpeningPausesTheExerciseAndListsMastersThenTheTwoSectionsOfCourses)
{
  const uint64_t courseID = AssignedCourseID();
  ASSERT_NE(courseID, 0u);
  Store(CourseShape(courseID, 0, 0, 90));
  Store(CourseShape(4242, 0, 0, 60));  // a course the user no longer has
  fKernel->SetMode(int(tExerciseID::excIntvalId), false, true);
  ASSERT_EQ(Exercises().SelectedState(), tExerciseState::esSelectedActive);

  tResultsFrame* frame = tResultsFrame::CreateShow(fHost.get(), nullptr);
  EXPECT_EQ(Exercises().SelectedState(), tExerciseState::esSelectedPaused);
  EXPECT_EQ(frame->Title(), QStringLiteral("Results report"));
  EXPECT_EQ(Shape(), QStringLiteral("MMMHMHM"));
  TListBox* list = frame->ListBox_Results;
  EXPECT_EQ(list->ListItems(3)->Text(), QStringLiteral("Courses"));
  EXPECT_EQ(list->ListItems(5)->Text(), QStringLiteral("More courses"));
  EXPECT_FALSE(list->ListItems(3)->Selectable());
  EXPECT_EQ(ModuleRow(4)->ResultSumList()->IDvalue(), int64_t(courseID));
  EXPECT_EQ(ModuleRow(0)->fTextFields.size(), 1u);  // statistics: title only
  EXPECT_FALSE(frame->Layout_Filters->isVisibleTo(frame->Rectangle_Main));
  kvScreensTest::SaveRenderScaled(frame->Rectangle_Main, QStringLiteral("results_overview"));
}

TEST_F(tResultsBrowserTest, TheBreadcrumbFollowsTheClicksAndOverviewReturns)
{
  const auto english = kvScreensTest::EnglishLines(
      {4547, 4548, 4501, 4560, 4562, 4564, 4566, 4568, 6220, 4507, 4606, 4500, 4502, 16, 42, 4504, 4518, 4550});
  const uint64_t courseID = AssignedCourseID();
  Store(CourseShape(courseID, 0, 0, 40));
  Store(CourseShape(courseID, 0, 0, 95));
  tResultsFrame* frame = tResultsFrame::CreateShow(fHost.get(), nullptr);
  frame->DoListBoxClick(ModuleRow(4));
  EXPECT_EQ(frame->NavigationSubLevel(), 1);
  EXPECT_TRUE(frame->Button_SubStep[0]->isVisibleTo(frame->Rectangle_Main));
  EXPECT_FALSE(frame->Button_SubStep[0]->isEnabled());
  EXPECT_TRUE(frame->Button_Overview->isEnabled());
  EXPECT_EQ(frame->Label_Title->text(), frame->Button_SubStep[0]->text());
  // Modules of a mixed course; the first expands into a header and its lessons.
  ASSERT_EQ(Shape(), QStringLiteral("MM"));
  ASSERT_TRUE(ModuleRow(0)->CanExpand());
  frame->DoListBoxClick(ModuleRow(0));
  EXPECT_TRUE(ModuleRow(0)->IsExpanded());
  EXPECT_EQ(Shape(), QStringLiteral("MCLLM"));
  // The attempted lesson expands into its two attempts, the best one marked.
  auto* lesson = qobject_cast<tListBoxItemLesson*>(frame->ListBox_Results->ListItems(2));
  ASSERT_TRUE(lesson->CanExpand());
  frame->DoListBoxClick(lesson);
  EXPECT_EQ(Shape(), QStringLiteral("MCLLLLM"));
  EXPECT_EQ(qobject_cast<tListBoxItemLesson*>(frame->ListBox_Results->ListItems(3))->fVectorSymbols.size() +
                qobject_cast<tListBoxItemLesson*>(frame->ListBox_Results->ListItems(4))->fVectorSymbols.size(),
            3u);
  kvScreensTest::SaveRenderScaled(frame->Rectangle_Main, QStringLiteral("results_course_expanded"));
  frame->DoListBoxClick(lesson);
  EXPECT_EQ(Shape(), QStringLiteral("MCLLM"));
  frame->DoListBoxClick(ModuleRow(0));
  EXPECT_EQ(Shape(), QStringLiteral("MM"));
  frame->Button_OverviewClick();
  EXPECT_EQ(frame->NavigationSubLevel(), 0);
  EXPECT_EQ(Shape(), QStringLiteral("MMMHM"));
}

// In a window of the program's default size: the title's score bars end as far from the right
// edge as the title starts from the left; the module rows' bars end inside the list, clear of its
// scroll bar; and the lesson table's columns are wide enough for their whole titles.
TEST_F(tResultsBrowserTest, BarsAndColumnTitlesFitTheWindow)
{
  const auto english = kvScreensTest::EnglishLines({4547, 4548, 4501, 4560, 4562, 4564, 4566, 4568, 6220, 4507,
                                                    4606, 4500, 4502, 16,   42,   4504, 4518, 4550, 4572, 4575});
  const uint64_t courseID = AssignedCourseID();
  Store(CourseShape(courseID, 0, 0, 40));
  Store(CourseShape(courseID, 1, 0, 95));
  fHost->resize(972, 643);
  fHost->show();
  tResultsFrame* frame = tResultsFrame::CreateShow(fHost.get(), nullptr);
  QCoreApplication::processEvents();
  frame->DoListBoxClick(ModuleRow(4));
  QCoreApplication::processEvents();
  ASSERT_EQ(Shape(), QStringLiteral("MM"));

  const QRect bars = frame->Layout_TitleResults->geometry();
  EXPECT_TRUE(frame->Layout_TitleResults->isVisibleTo(frame->Rectangle_Main));
  EXPECT_GE(frame->Rectangle_TopBar->width() - (bars.x() + bars.width()), frame->Label_Title->x())
      << "the title bars end at " << bars.x() + bars.width() << " of " << frame->Rectangle_TopBar->width();

  const int listWidth = frame->ListBox_Results->viewport()->width();
  tListBoxColumns& modules = frame->ModuleColumns();
  for (int column = 0; column < modules.Count(); ++column)
    EXPECT_LE(modules.GetColumnRect(column, 1).right(), listWidth) << "module column " << column;

  frame->DoListBoxClick(ModuleRow(0));
  ASSERT_EQ(Shape(), QStringLiteral("MCLLM"));
  auto* header = qobject_cast<tColumnHeaderListBoxItem*>(frame->ListBox_Results->ListItems(1));
  ASSERT_NE(header, nullptr);
  const QFontMetricsF metrics(KitFont(12, false, frame->ListBox_Results->viewport()));
  int titles = 0;
  for (const tItemTextField& field : header->fTextFields) {
    if (field.Text.isEmpty() || !header->Columns()->GetColumnVisible(field.Column))
      continue;
    ++titles;
    const QRectF room = header->Columns()->GetColumnRectWithMargins(field.Column, field.ColumnSpan, field.Margins);
    EXPECT_GE(room.width(), metrics.horizontalAdvance(field.Text)) << field.Text.toStdString();
  }
  EXPECT_GE(titles, 6);
}

TEST_F(tResultsBrowserTest, TomorrowShowsTheSkyAndAnotherRangeBringsTheListBack)
{
  Store(CourseShape(4242, 0, 0, 60));
  tResultsFrame* frame = tResultsFrame::CreateShow(fHost.get(), nullptr);
  frame->DoListBoxClick(ModuleRow(1));  // all results
  ASSERT_GT(frame->ListBox_Results->Count(), 1);
  EXPECT_TRUE(frame->Layout_Filters->isVisibleTo(frame->Rectangle_Main));
  frame->ComboBox_DateRange->SetItemIndex(5);
  ASSERT_EQ(frame->ComboBox_DateRange->GetSelectedID(), 1);
  EXPECT_EQ(frame->ListBox_Results->Count(), 0);
  EXPECT_FALSE(frame->Rectangle_TopBar->isVisibleTo(frame->Rectangle_Main));
  EXPECT_TRUE(frame->Image_Tomorrow->isVisibleTo(frame->Rectangle_Main));
  EXPECT_EQ(frame->Label_SkyIsLimit->text(), QStringLiteral("The Sky is the Limit ;-)"));
  kvScreensTest::SaveRenderScaled(frame->Rectangle_Main, QStringLiteral("results_tomorrow"));
  frame->ComboBox_DateRange->SetItemIndex(0);
  EXPECT_TRUE(frame->Rectangle_TopBar->isVisibleTo(frame->Rectangle_Main));
  EXPECT_FALSE(frame->Image_Tomorrow->isVisibleTo(frame->Rectangle_Main));
  EXPECT_EQ(Shape(), QStringLiteral("CL"));
}

TEST_F(tResultsBrowserTest, AStudentReopensAtTheTeachersPlaceWithHiddenResultsCounted)
{
  tHandUser student(77);
  AddResult(student.fResults, CourseShape(77, 1, 0, 80));
  tResultShape customized;
  customized.Score = 50;
  AddResult(student.fResults, customized);
  AddResult(student.fResults, customized);
  tShowSpecificUserResults request;
  request.User = &student;
  request.SelectedItem.ContentType = tResultContentType::rctGuessMixedMode;
  request.SelectedItem.CourseID = 77;
  tEncodedIDsHelper position;
  position.SetIDs(0, 1, -1);
  request.SelectedSubItem = int32_t(position.Value());

  tResultsFrame* frame = tResultsFrame::CreateShow(fHost.get(), &request);
  EXPECT_EQ(frame->Title(), QStringLiteral("Results report - Sam Student"));
  EXPECT_EQ(frame->NavigationSubLevel(), 1);
  // Module 2 is open and marked expanded: a click closes it.
  tListBoxItemModule* module = frame->FindModuleRow(tResultGroupIDtype::rgiModule, 1);
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(module->IsExpanded());
  EXPECT_EQ(Shape(), QStringLiteral("MMCLL"));
  frame->DoListBoxClick(module);
  EXPECT_EQ(Shape(), QStringLiteral("MM"));

  // The customised group is greyed out and ignores clicks; all results start with the row of
  // hidden customised attempts right under the header.
  frame->Button_OverviewClick();
  tListBoxItemModule* custom = ModuleRow(2);
  EXPECT_FALSE(custom->isEnabled());
  frame->DoListBoxClick(custom);
  EXPECT_EQ(frame->NavigationSubLevel(), 0);
  frame->DoListBoxClick(ModuleRow(1));
  ASSERT_EQ(Shape(), QStringLiteral("CLL"));
  auto* hidden = qobject_cast<tListBoxItemLesson*>(frame->ListBox_Results->ListItems(1));
  EXPECT_EQ(hidden->fTextFields[0].Text, QStringLiteral("2 hidden attempts"));
  EXPECT_EQ(frame->Label_TitleProgress->text(), QStringLiteral("3 attempts"));
}

TEST_F(tResultsBrowserTest, ColumnWidthsStoredWhenClosingComeBackAndNonPositiveOnesKeepTheDefault)
{
  tResultsFrame* frame = tResultsFrame::CreateShow(fHost.get(), nullptr);
  frame->ResultColumns().SetColumnWidth(int(tResultColumnID::cidTitle), 345);
  frame->Aftershow();
  std::vector<int32_t> widths = User().Preferences().ResultColumnWidths();
  ASSERT_GT(widths.size(), size_t(tResultColumnID::cidDate));
  EXPECT_EQ(widths[size_t(tResultColumnID::cidTitle)], 345);
  tResultsFrame::FreeInstance();
  widths[size_t(tResultColumnID::cidDate)] = 0;
  widths[size_t(tResultColumnID::cidTime)] = -5;
  User().Preferences().SetResultColumnWidths(widths);
  frame = tResultsFrame::CreateShow(fHost.get(), nullptr);
  EXPECT_EQ(frame->ResultColumns().GetItem(int(tResultColumnID::cidTitle)).Width, 345);
  EXPECT_EQ(frame->ResultColumns().GetItem(int(tResultColumnID::cidDate)).Width, 90);
  EXPECT_EQ(frame->ResultColumns().GetItem(int(tResultColumnID::cidTime)).Width, 50);
}

// All results in a window of the program's default size: a long lesson name takes the room the
// other columns leave beside their own texts (the course and activity beside their names, the score
// beside its title and values): it is cut short only when no other column has room to spare, and
// the table grows no wider for it.
TEST_F(tResultsBrowserTest, LessonNamesAreCutOnlyWhenNoOtherColumnHasRoomToSpare)
{
  const auto english = kvScreensTest::EnglishLines({4547, 4548, 4501, 4560, 4562, 4564, 4566, 4568, 6220, 4507,
                                                    4606, 4500, 4502, 16,   42,   4504, 4518, 4550, 4572, 4575});
  struct tCase
  {
    const char* Lesson;
    const char* Course;
    bool Whole;  // the room there is holds it
  };
  const tCase cases[] = {
      {"4/4, one bar of eighth, quarter and half notes", "Rhythm", true},
      {"Major 3rd, Perfect 5th & Octave - Ascending & Descending, melodic and harmonic", "Ear Training", false},
  };
  fHost->resize(972, 643);
  fHost->show();
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Lesson);
    tResultsFrame::FreeInstance();
    tResultShape shape = CourseShape(4242, 0, 0, 60);
    shape.LessonTitle = QString::fromUtf8(c.Lesson);
    shape.CourseTitle = QString::fromUtf8(c.Course);
    Store(shape);
    tResultsFrame* frame = tResultsFrame::CreateShow(fHost.get(), nullptr);
    QCoreApplication::processEvents();
    const int before = frame->ResultColumns().GetMaximumWidth(0);
    frame->DoListBoxClick(ModuleRow(1));
    QCoreApplication::processEvents();
    ASSERT_EQ(frame->CurrentNode()->ContentType(), tResultContentType::rctAllResults);
    TListBox* list = frame->ListBox_Results;
    tListBoxColumns& columns = frame->ResultColumns();
    const QPaintDevice* device = list->viewport();
    // What each column's own texts need: each text in its font, the cell's indent of 6, its
    // margins and a gap of 8 before the next column.
    std::map<int, double> need;
    const tItemTextField* name = nullptr;
    for (int i = 0; i < list->Count(); ++i) {
      auto* row = dynamic_cast<tCustomListBoxItem*>(list->ListItems(i));
      if (row == nullptr || row->Columns() != &columns)
        continue;
      for (const tItemTextField& field : row->fTextFields) {
        if (field.Text.isEmpty() || field.ColumnSpan != 1)
          continue;
        QFont font = KitFont(field.FontSize, field.FontStyles.Contains(tFontStyle::fsBold), device);
        const double text = QFontMetricsF(font).horizontalAdvance(field.Text);
        need[field.Column] = std::max(need[field.Column], text + 6 + 8 + field.Margins.left() - field.Margins.right());
        if (field.Column == int(tResultColumnID::cidTitle) && field.Text.endsWith(shape.LessonTitle))
          name = &field;
      }
    }
    ASSERT_NE(name, nullptr);
    const double text = QFontMetricsF(KitFont(name->FontSize, false, device)).horizontalAdvance(name->Text);
    const bool whole = columns.GetColumnRectWithMargins(name->Column, 1, name->Margins).width() >= text;
    if (c.Whole)
      EXPECT_TRUE(whole);
    if (!whole)
      for (const auto& [column, needed] : need) {
        if (column == int(tResultColumnID::cidTitle) || column == int(tResultColumnID::cidExpand) ||
            !columns.GetColumnVisible(column))
          continue;
        EXPECT_LE(columns.GetItem(column).Width, std::ceil(needed) + 1)
            << "the lesson name is cut while column " << column << " has room to spare";
      }
    EXPECT_LE(columns.GetMaximumWidth(0), before);
    EXPECT_LE(columns.GetMaximumWidth(0), list->viewport()->width());
  }
}

// At the program's default window size the lesson tables fit their view, whatever widths the user
// stored: no sideways scrolling; every column title and every value whole; the lesson names take
// the rest of the row. The stored widths themselves are kept for the next time.
TEST_F(tResultsBrowserTest, TheLessonTablesFitTheViewWhateverWidthsWereStored)
{
  // Line 400: the activity's name ("Interval Identification"), which its column must show whole.
  const auto english = kvScreensTest::EnglishLines({4547, 4548, 4501, 4560, 4562, 4564, 4566, 4568, 6220, 4507, 4606,
                                                    4500, 4502, 16, 42, 4504, 4518, 4550, 4572, 4575, 6365, 400});
  const uint64_t courseID = AssignedCourseID();
  for (int module : {0, 1}) {
    tResultShape shape = CourseShape(courseID, module, 0, 70);
    shape.LessonTitle = QStringLiteral("Thirds and sixths, melodic and harmonic, ascending and descending");
    tResultMemoryList scratch(true);
    tResultInfo* result = AddResult(scratch, shape);
    // Three answered intervals: three detail columns.
    AddQuestionItem(*result, 3, 4, 5, QStringLiteral("Minor third"));
    AddQuestionItem(*result, 4, 3, 5, QStringLiteral("Major third"));
    AddQuestionItem(*result, 9, 5, 5, QStringLiteral("Major sixth"));
    result->SetUserID(gResultsLoginUser->LoadedUserID());
    ASSERT_TRUE(gResultsLoginUser->SaveResult(*result));
  }
  fHost->resize(972, 643);
  fHost->show();

  // The table at hand: no sideways scrolling, the texts of every column but the lesson names whole,
  // and the lesson names reaching the view's right edge. Course and activity names are the ones
  // that give way where the view cannot hold everything (three answered intervals beside
  // "Interval Identification" at this size) or where the user narrowed their columns: then the
  // lesson names keep no more than their widest name needs (itself and a cell's 14 of padding).
  const auto checkFits = [](const char* aCase, const char* aTable, bool aNarrowedByUser) {
    SCOPED_TRACE(std::string(aCase) + ", " + aTable);
    tResultsFrame* frame = tResultsFrame::Instance();
    TListBox* list = frame->ListBox_Results;
    QCoreApplication::processEvents();
    list->doItemsLayout();
    QCoreApplication::processEvents();
    const int view = list->viewport()->width();
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << "the view is " << view << " wide";
    tListBoxColumns& columns = frame->ResultColumns();
    const int title = int(tResultColumnID::cidTitle);
    const auto fontOf = [list](const tItemTextField& aField) {
      return KitFont(aField.FontSize, aField.FontStyles.Contains(tFontStyle::fsBold), list->viewport());
    };
    double widestName = 0;
    for (int i = 0; i < list->Count(); ++i)
      if (auto* row = dynamic_cast<tCustomListBoxItem*>(list->ListItems(i)); row && row->Columns() == &columns)
        for (const tItemTextField& field : row->fTextFields)
          if (field.Column == title && field.ColumnSpan == 1)
            widestName = std::max(widestName, QFontMetricsF(fontOf(field)).horizontalAdvance(field.Text));
    int headers = 0;
    for (int i = 0; i < list->Count(); ++i) {
      auto* row = dynamic_cast<tCustomListBoxItem*>(list->ListItems(i));
      if (row == nullptr || row->Columns() != &columns)
        continue;
      if (auto* header = qobject_cast<tColumnHeaderListBoxItem*>(row)) {
        ++headers;
        EXPECT_LE(header->MaximumWidth(), view);
        EXPECT_GE(header->MaximumWidth(), view - 1) << "the lesson names take the rest";
      }
      for (const tItemTextField& field : row->fTextFields) {
        if (field.Text.isEmpty() || field.ColumnSpan != 1 || field.Column == title ||
            !columns.GetColumnVisible(field.Column))
          continue;
        const double text = QFontMetricsF(fontOf(field)).horizontalAdvance(field.Text);
        const QRectF room = columns.GetColumnRectWithMargins(field.Column, 1, field.Margins);
        EXPECT_LE(room.right(), view) << field.Text.toStdString();
        if (room.width() >= text)
          continue;
        const bool givesWay =
            field.Column == int(tResultColumnID::cidCourse) || field.Column == int(tResultColumnID::cidActivity);
        EXPECT_TRUE(givesWay) << field.Text.toStdString() << " cut in column " << field.Column;
        if (givesWay && !aNarrowedByUser)
          EXPECT_LE(columns.GetItem(title).Width, std::ceil(widestName + 14))
              << field.Text.toStdString() << " cut while the lesson names have room to spare";
      }
    }
    EXPECT_GE(headers, 1);
  };

  const struct
  {
    const char* Case;
    int Width;  // every stored width; 0: nothing stored
  } cases[] = {{"the default widths", 0}, {"wide stored widths", 400}, {"narrow stored widths", 12}};
  for (const auto& test : cases) {
    tResultsFrame::FreeInstance();
    const std::vector<int32_t> stored(test.Width > 0 ? 11 : 0, test.Width);
    User().Preferences().SetResultColumnWidths(stored);
    tResultsFrame* frame = tResultsFrame::CreateShow(fHost.get(), nullptr);
    QCoreApplication::processEvents();
    frame->DoListBoxClick(ModuleRow(1));
    ASSERT_EQ(frame->CurrentNode()->ContentType(), tResultContentType::rctAllResults);
    checkFits(test.Case, "all results", test.Width == 12);
    // The training time's caption and value above the table are whole.
    for (const QLabel* label : {frame->Label_TitleExerciseTime, frame->Label_ExerciseTime}) {
      EXPECT_TRUE(label->isVisibleTo(frame->Rectangle_Main)) << label->objectName().toStdString();
      EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << label->text().toStdString();
      EXPECT_LE(label->x() + label->width(), frame->Layout_TitleResults->width());
    }
    frame->Button_OverviewClick();
    frame->DoListBoxClick(ModuleRow(4));
    frame->DoListBoxClick(ModuleRow(0));
    ASSERT_EQ(Shape(), QStringLiteral("MCLLM")) << test.Case;
    auto* header = qobject_cast<tColumnHeaderListBoxItem*>(frame->ListBox_Results->ListItems(1));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->DetailColumnCount(), 3);
    checkFits(test.Case, "a module's lessons", test.Width == 12);
    if (test.Width == 0)
      kvScreensTest::SaveRenderScaled(frame->Rectangle_Main, QStringLiteral("results_lessons_fit"));
    frame->Aftershow();
    if (test.Width > 0)
      EXPECT_EQ(User().Preferences().ResultColumnWidths(), stored) << test.Case << ": the stored widths are kept";
  }
}

// With no results yet, "No results yet" in the title bar stands in the middle of the bar's height,
// as the title beside it does, not at the top of the place its bar would take below it.
TEST_F(tResultsBrowserTest, NoResultsYetStandsInTheMiddleOfTheTitleBar)
{
  const auto english = kvScreensTest::EnglishLines({4547, 4548, 4501, 4560, 4562, 4564, 4566, 4568, 6220, 4507, 4606,
                                                    4500, 4502, 16, 42, 4504, 4518, 4550, 4572, 4575, 6365});
  fHost->resize(972, 643);
  fHost->show();
  tResultsFrame* frame = tResultsFrame::CreateShow(fHost.get(), nullptr);
  QCoreApplication::processEvents();
  frame->DoListBoxClick(ModuleRow(1));
  ASSERT_EQ(frame->CurrentNode()->ContentType(), tResultContentType::rctAllResults);
  QCoreApplication::processEvents();
  ASSERT_TRUE(frame->Rectangle_TopBar->isVisibleTo(frame->Rectangle_Main));
  const QLabel* score = frame->Label_TitleScore;
  ASSERT_EQ(score->text(), QStringLiteral("No results yet"));
  const QPoint middle = score->mapTo(frame->Rectangle_TopBar, score->rect().center());
  EXPECT_NEAR(middle.y(), frame->Rectangle_TopBar->height() / 2.0, 1);
}

TEST_F(tResultsBrowserTest, TwoQuickClicksNeverTouchAFreedRow)
{
  Store(CourseShape(4242, 0, 0, 60));
  tResultsFrame* frame = tResultsFrame::CreateShow(fHost.get(), nullptr);
  // Both clicks are queued before either runs; the first rebuilds the list and frees the row
  // the second one holds.
  frame->ListBox_ResultsItemClick(ModuleRow(1));
  frame->ListBox_ResultsItemClick(ModuleRow(2));
  EXPECT_EQ(frame->NavigationSubLevel(), 0);
  ASSERT_TRUE(RunDelayedCalls(10));
  EXPECT_EQ(frame->NavigationSubLevel(), 1);
  EXPECT_EQ(frame->CurrentNode()->ContentType(), tResultContentType::rctAllResults);
}

TEST_F(tResultsBrowserTest, TheActivityFilterNarrowsAllResultsToOneExercise)
{
  tResultShape chord = CourseShape(4242, 0, 1, 70);
  chord.Exercise = tExerciseID::excChordId;
  Store(CourseShape(4242, 0, 0, 60));
  Store(CourseShape(4242, 0, 0, 80));
  Store(chord);
  tResultsFrame* frame = tResultsFrame::CreateShow(fHost.get(), nullptr);
  frame->DoListBoxClick(ModuleRow(1));
  EXPECT_EQ(Shape(), QStringLiteral("CLLL"));
  EXPECT_TRUE(frame->ComboBox_Activity->isVisibleTo(frame->Rectangle_Main));
  frame->ComboBox_Activity->SetItemIndex(int(tExerciseID::excChordId));
  ASSERT_EQ(frame->ComboBox_Activity->GetSelectedID(), int(tExerciseID::excChordId));
  EXPECT_EQ(frame->FilterSettings().ExerciseID(), tExerciseID::excChordId);
  EXPECT_EQ(Shape(), QStringLiteral("CL"));
  frame->ComboBox_Activity->SetItemIndex(0);
  EXPECT_EQ(Shape(), QStringLiteral("CLLL"));
  // Back at the overview the filter is off the tree again.
  frame->Button_OverviewClick();
  EXPECT_EQ(frame->NavigationSubLevel(), 0);
}

// A score's bar stands clear of the dividers of its column, as far from the one on its left as
// from the one on its right, and its percentage is centred over it.
TEST_F(tResultsBrowserTest, ScoreBarsStandClearOfTheirColumnsDividers)
{
  const auto english = kvScreensTest::EnglishLines({4547, 4548, 4501, 4560, 4562, 4564, 4566, 4568, 6220, 4507, 4606,
                                                    4500, 4502, 16, 42, 4504, 4518, 4550, 4572, 4575, 6365});
  {
    tResultMemoryList scratch(true);
    tResultInfo* result = AddResult(scratch, CourseShape(4242, 0, 0, 60));
    AddQuestionItem(*result, 3, 4, 5, QStringLiteral("Minor third"));
    AddQuestionItem(*result, 9, 1, 5, QStringLiteral("Major sixth"));
    result->SetUserID(gResultsLoginUser->LoadedUserID());
    ASSERT_TRUE(gResultsLoginUser->SaveResult(*result));
  }
  fHost->resize(1200, 643);
  fHost->show();
  tResultsFrame* frame = tResultsFrame::CreateShow(fHost.get(), nullptr);
  QCoreApplication::processEvents();
  frame->DoListBoxClick(ModuleRow(1));
  QCoreApplication::processEvents();
  ASSERT_EQ(frame->CurrentNode()->ContentType(), tResultContentType::rctAllResults);
  tListBoxColumns& columns = frame->ResultColumns();
  int bars = 0;
  for (int i = 0; i < frame->ListBox_Results->Count(); ++i) {
    auto* row = qobject_cast<tListBoxItemLesson*>(frame->ListBox_Results->ListItems(i));
    if (row == nullptr)
      continue;
    QImage image(row->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
      QPainter painter(&image);
      row->Paint(painter);
    }
    for (const tItemProcentBar& bar : row->fProcentBars) {
      if (bar.Value() < 0 || !columns.GetColumnVisible(bar.Column))
        continue;
      SCOPED_TRACE(bar.Column);
      const QRectF cell = columns.GetColumnRect(bar.Column, 1);
      // The bar's pixels across the middle of its height: what differs from the row's own ground
      // at the column's left edge.
      const int y = int(row->height()) - 9;
      const QRgb ground = image.pixel(int(cell.left()) + 1, y);
      int first = -1;
      int last = -1;
      for (int x = int(cell.left()); x < int(cell.right()); ++x)
        if (image.pixel(x, y) != ground) {
          if (first < 0)
            first = x;
          last = x;
        }
      ASSERT_GE(first, 0) << "no bar painted";
      const double leftRoom = first - cell.left();
      const double rightRoom = cell.right() - (last + 1);
      EXPECT_GE(leftRoom, 6) << "the bar meets the divider on its left";
      EXPECT_NEAR(leftRoom, rightRoom, 1);
      for (const tItemTextField& field : row->fTextFields)
        if (field.Column == bar.Column && !field.Text.isEmpty())
          EXPECT_NEAR(columns.GetColumnRectWithMargins(field.Column, 1, field.Margins).center().x(),
                      (first + last + 1) / 2.0, 1)
              << field.Text.toStdString() << " is not centred over its bar";
      ++bars;
    }
  }
  EXPECT_GE(bars, 1) << "no score bar";
}
