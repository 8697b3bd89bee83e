// The course editor window's course commands: the save-changes query, save as, open and the
// recent files, the title and summary, activities of courses organised by exercise, the pop-up
// layer, the content width and dividers, the window placement and score questions.
#include "screens/test_foCourseEditor_Fixture.h"

#include "kernel/frInfoLayer.h"
#include "library/uLessonScoreRefs.h"
#include "screens/kvPixelContrast.h"
#include "setup/uExSetup.h"
#include "support/kvFakeClock.h"
#include "support/kvWarnCatcher.h"
#include "controls/uCtrlStepper.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScrollBar>
#include <QTreeWidget>

using namespace kvCourseEditorTest;

namespace {

// A mouse event sent straight to a widget, with the global position its local one maps to.
void SendMouse(QWidget* aWidget, QEvent::Type aType, QPoint aLocal)
{
  const Qt::MouseButton button = aType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons buttons = aType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(aType, QPointF(aLocal), QPointF(aWidget->mapToGlobal(aLocal)), button, buttons, {});
  QCoreApplication::sendEvent(aWidget, &event);
}

TEST_F(tCourseEditorTest, TheSaveChangesQuery)
{
  tCourseEditorForm& form = Open();
  // Only an empty module: closing asks nothing.
  form.Action_ModuleNew->trigger();
  EXPECT_TRUE(form.VM().CourseChanged());
  form.close();
  EXPECT_EQ(fDialogs.Count(), 0);
  EXPECT_FALSE(form.isVisible());

  // A changed course with a lesson asks; Yes on a course never saved opens save as, whose
  // cancel keeps the window open.
  form.PrepareToShow(Recorder(), nullptr);
  form.show();
  form.Action_LessonNew->trigger();
  ChooseActivity(form, excIntvalId);
  fDialogs.AddModalResult(mrYes);
  fDialogs.AddFiles({});
  form.close();
  ASSERT_EQ(fDialogs.Count(), 2);
  EXPECT_EQ(fDialogs.Calls()[0].Text, "Save changes?");
  EXPECT_EQ(fDialogs.Calls()[0].Buttons, (tMsgDlgButtons{tMsgDlgBtn::mbYes, tMsgDlgBtn::mbNo, tMsgDlgBtn::mbCancel}));
  EXPECT_EQ(fDialogs.Calls()[1].Kind, tRecordingDialogs::tCallKind::ckFileDialog);
  EXPECT_TRUE(fDialogs.Calls()[1].File.Save);
  EXPECT_EQ(fDialogs.Calls()[1].File.Title, "Save as...");
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.ListBox_LessonList->Count(), 2);

  // Cancel on New keeps the course; No drops it.
  fDialogs.AddModalResult(mrCancel);
  form.Action_CourseNew->trigger();
  EXPECT_EQ(form.ListBox_LessonList->Count(), 2);
  fDialogs.AddModalResult(mrNo);
  form.Action_CourseNew->trigger();
  EXPECT_EQ(form.ListBox_LessonList->Count(), 0);
  EXPECT_EQ(form.windowTitle(), "Workbook editor");
}

TEST_F(tCourseEditorTest, SaveAsRefusesNamesOutsideThePlaneAndEverySaveGetsANewID)
{
  tFakeClock clock(46000.25);
  tCourseEditorForm& form = Open();
  form.Action_LessonNew->trigger();
  ChooseActivity(form, excIntvalId);
  const QString bad = fRoot->FilePath(QStringLiteral("smile\U0001F600.tut"));
  const QString good = fRoot->FilePath(QStringLiteral("good.tut"));
  fDialogs.AddFiles({bad});
  fDialogs.AddFiles({good});
  Key(form, Qt::Key_S);
  ASSERT_EQ(fDialogs.Count(), 3);
  EXPECT_EQ(fDialogs.Calls()[1].Text, "Bad name:\r\n" + bad);
  EXPECT_EQ(fDialogs.Calls()[2].File.FileName, bad);
  EXPECT_EQ(fDialogs.Calls()[0].File.Filter, OSFilterToQt("Korvane 7|*.tut"));
  ASSERT_TRUE(QFile::exists(good));
  EXPECT_FALSE(QFile::exists(bad));
  EXPECT_FALSE(form.VM().CourseChanged());
  const uint64_t first = tCourseHeader::GetUniqueCourseIDFromFile(good);
  tLessonVersion version = tLessonVersion::lvNotSet;
  ASSERT_NE(tCourseHeader::LoadCreateHeaderFromFile(good, version), nullptr);
  EXPECT_EQ(version, tLessonVersion::lv71);

  // A second save, later, over the same file: another unique id.
  clock.SetNow(46001.75);
  fDialogs.Clear();
  Key(form, Qt::Key_S);
  EXPECT_EQ(fDialogs.Count(), 0);
  EXPECT_NE(tCourseHeader::GetUniqueCourseIDFromFile(good), first);
  EXPECT_EQ(KorKernel->RecentFiles()->FileList().value(0), good);
}

TEST_F(tCourseEditorTest, RecentFiles)
{
  const QString a = WriteCourse("a.tut");
  const QString b = WriteCourse("b.tut");
  tCourseEditorForm& form = Open(false);
  form.OpenCourseFile(a);
  form.OpenCourseFile(b);
  EXPECT_EQ(KorKernel->RecentFiles()->FileList(), (QStringList{b, a}));
  // Two files: items 3 and 4 are hidden; a deleted file's item stays, disabled.
  EXPECT_TRUE(form.MenuItem_Recent[0]->isVisible());
  EXPECT_TRUE(form.MenuItem_Recent[1]->isVisible());
  EXPECT_FALSE(form.MenuItem_Recent[2]->isVisible());
  EXPECT_FALSE(form.MenuItem_Recent[3]->isVisible());
  EXPECT_TRUE(form.MenuItem_Recent[1]->isEnabled());
  ASSERT_TRUE(QFile::remove(a));
  form.UpdateRecentFilesMenu();
  EXPECT_TRUE(form.MenuItem_Recent[1]->isVisible());
  EXPECT_FALSE(form.MenuItem_Recent[1]->isEnabled());
  // A failed open leaves the list and shows a new course.
  form.OpenCourseFile(a);
  EXPECT_EQ(KorKernel->RecentFiles()->FileList(), (QStringList{b, a}));
  EXPECT_EQ(form.ListBox_LessonList->Count(), 0);
  // A recent item opens its file.
  form.MenuItem_Recent[0]->trigger();
  EXPECT_EQ(form.VM().Course().GetFilePath(), b);
  EXPECT_EQ(form.ListBox_LessonList->Count(), 5);
  EXPECT_FALSE(form.VM().Course().Header().fLockCourseID);
}

TEST_F(tCourseEditorTest, TitleAndSummary)
{
  tCourseEditorForm& form = Open(false);
  tCourseHeader& header = form.VM().Course().Header();
  header.fTitle = "A & B";
  header.fAuthor = "Teacher";
  header.fDescription = "A\nB";
  form.UpdateCourseLabels();
  EXPECT_EQ(form.Label_CourseTitle->text(), "A & B");
  EXPECT_EQ(form.Label_CourseTitle->textFormat(), Qt::PlainText);
  EXPECT_EQ(form.Label_CourseDescription->text(), "Author: Teacher      Description: A<br>B");
  header.fDescription = QString(50, QLatin1Char('x'));
  form.UpdateCourseLabels();
  EXPECT_EQ(form.Label_CourseDescription->text(),
            "Author: Teacher      Description: " + QString(40, QLatin1Char('x')) + " [...]");
}

TEST_F(tCourseEditorTest, CoursesOrganisedByExercise)
{
  tWarnCatcher warnings;
  tFileCourse course;
  course.Header().InitNewCourse("T");
  course.Header().fOrganizeType = tOrganizeType::ttOrganizeByExercise;
  for (tExerciseID exercise : {excChordId, excRhythmRead}) {
    tCourseModuleList& list = course.GetModuleList(exercise);
    list.AddModule(std::make_unique<tCourseModule>(0, exercise, QStringLiteral("M")));
    auto lesson = tCourseLesson::CreateForExercise(exercise);
    lesson->SetModuleIndex(0);
    list.AddLesson(std::move(lesson));
  }
  const QString path = fRoot->FilePath("byexercise.tut");
  ASSERT_TRUE(course.SaveToFile(path, tLessonVersion::lv71));
  tCourseEditorForm& form = Open(false);
  form.OpenCourseFile(path);
  EXPECT_FALSE(form.Rectangle_CourseActivity->isHidden());
  ASSERT_EQ(form.ComboBox_CourseActivity->count(), 14);
  for (int i = 0; i < 14; ++i) {
    const tExerciseID exercise = cExerciseDisplayOrder[size_t(i) + 1];
    const QColor expected =
        QColor::fromRgba(exercise == excChordId || exercise == excRhythmRead ? 0xFF000000 : 0xFF808080);
    EXPECT_EQ(form.ComboBox_CourseActivity->itemData(i, Qt::ForegroundRole).value<QColor>(), expected) << i;
  }
  // The first activity with modules in display order.
  EXPECT_EQ(form.GetSelectedActivity(), excChordId);
  EXPECT_EQ(form.ListBox_LessonList->Count(), 2);
  // Another activity.
  form.ComboBox_CourseActivity->setCurrentIndex(ExerciseDisplayPosition(excRhythmRead) - 1);
  EXPECT_EQ(form.VM().Course().ActiveExerciseID(), excRhythmRead);
  EXPECT_EQ(form.ListBox_LessonList->Count(), 2);
  Select(form, 1);
  EXPECT_TRUE(form.ComboBox_LessonActivity->isHidden());
  // Lessons cannot be imported into it.
  fDialogs.Clear();
  form.MenuItem_ImportLessons->trigger();
  ASSERT_EQ(fDialogs.Count(), 1);
  // It names the course as every other text of the editor does.
  EXPECT_EQ(fDialogs.Last().Text,
            "Import only supported into mixed mode courses!\r\nThis is an exercise based course created in a previous "
            "Korvane version. Please create a new course to import the lessons.");
  EXPECT_FALSE(fDialogs.Last().Text.contains(QStringLiteral("workbook"), Qt::CaseInsensitive));
  EXPECT_EQ(form.PopUpWindowShown(), nullptr);

  // Without a module in any activity the window opens on the first activity.
  tFileCourse empty;
  empty.Header().InitNewCourse("T");
  empty.Header().fOrganizeType = tOrganizeType::ttOrganizeByExercise;
  const QString emptyPath = fRoot->FilePath("emptybyexercise.tut");
  ASSERT_TRUE(empty.SaveToFile(emptyPath, tLessonVersion::lv71));
  form.OpenCourseFile(emptyPath);
  EXPECT_EQ(form.GetSelectedActivity(), excIntvalComp);
  EXPECT_EQ(form.VM().Course().ActiveExerciseID(), excIntvalComp);
  EXPECT_EQ(warnings.Count(), 0) << warnings.Messages().join('\n').toStdString();
}

TEST_F(tCourseEditorTest, ThePropertiesPopUp)
{
  tCourseEditorForm& form = Open();
  form.Action_LessonNew->trigger();
  ChooseActivity(form, excIntvalId);
  form.VM().SetCourseChanged(false);
  fShown.clear();
  form.Action_CourseProperties->trigger();
  tCoursePropertiesFrame* panel = tCoursePropertiesFrame::Instance();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(form.PopUpWindowShown(), panel);
  EXPECT_FALSE(form.Rectangle_PopUp->isHidden());
  EXPECT_EQ(form.Rectangle_PopUp->geometry(), QRect(QPoint(0, 0), form.Layout_Main->size()));
  EXPECT_FALSE(form.MenuBar->isEnabled());
  EXPECT_EQ(panel->Rectangle_Main->parentWidget(), form.Rectangle_PopUp);
  EXPECT_EQ(panel->Rectangle_Main->pos(), QPoint((form.Layout_Main->width() - 385) / 2, 2));
  ASSERT_FALSE(fShown.empty());
  EXPECT_EQ(fShown.back().Window, tWindowShowing::wsWorkbookImport);
  EXPECT_TRUE(fShown.back().Show);
  // The layer's colour, seen in a grab.
  const QImage shot = form.Layout_Main->grab().toImage();
  const QColor covered = shot.pixelColor(3, form.Layout_Main->height() - 3);
  for (int channel : {covered.red(), covered.green(), covered.blue()})
    EXPECT_TRUE(channel >= 0x20 && channel <= 0x40) << channel;
  // A resize keeps the panel centred at the top.
  form.resize(form.width() + 200, form.height());
  QCoreApplication::processEvents();
  EXPECT_EQ(panel->Rectangle_Main->pos(), QPoint((form.Layout_Main->width() - 385) / 2, 2));

  // Closing it with another author marks the course changed and updates the summary.
  panel->Edit_Author->setText("Someone");
  fShown.clear();
  panel->Button_CloseClick();
  EXPECT_TRUE(form.VM().CourseChanged());
  EXPECT_TRUE(form.Label_CourseDescription->text().startsWith("Author: Someone"));
  EXPECT_TRUE(form.Rectangle_PopUp->isHidden());
  EXPECT_TRUE(form.MenuBar->isEnabled());
  EXPECT_EQ(form.PopUpWindowShown(), nullptr);
  ASSERT_EQ(fShown.size(), 1u);
  EXPECT_EQ(fShown[0].Window, tWindowShowing::wsWorkbookEditor);
  EXPECT_TRUE(fShown[0].Show);

  // With the slide: the layer stays 0.2 s, then hides.
  tCourseEditorForm::SetAnimatePopUp(true);
  form.Action_CourseProperties->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Rectangle_PopUp->pos().y() == 0; }, 2000));
  panel->Button_CloseClick();
  EXPECT_FALSE(form.Rectangle_PopUp->isHidden());
  EXPECT_FALSE(form.MenuBar->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Rectangle_PopUp->isHidden(); }, 2000));
  EXPECT_TRUE(form.MenuBar->isEnabled());

  // Closing the window with the pop-up open stores the texts first, so the query asks.
  tCourseEditorForm::SetAnimatePopUp(false);
  form.VM().SetCourseChanged(false);
  form.Action_CourseProperties->trigger();
  panel->Edit_Title->setText("New title");
  fDialogs.AddModalResult(mrCancel);
  form.close();
  EXPECT_EQ(form.VM().Course().Header().fTitle, "New title");
  EXPECT_EQ(fDialogs.Last().Text, "Save changes?");
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(form.Rectangle_PopUp->isHidden());
}

TEST_F(tCourseEditorTest, ContentWidthAndDividers)
{
  tCourseEditorForm& form = Open();
  ASSERT_EQ(form.Layout_Main->width(), 1170);
  EXPECT_EQ(form.Rectangle_Content->width(), 950);
  // Wider at the right edge: the list keeps its width.
  form.resize(1370, form.height());
  QCoreApplication::processEvents();
  ASSERT_EQ(form.Layout_Main->width(), 1370);
  EXPECT_EQ(form.Rectangle_Content->width(), 1150);
  EXPECT_EQ(form.Layout_LessonList->width(), 220);
  // At 1024: at most 874, at least 500.
  form.resize(1024, form.height());
  QCoreApplication::processEvents();
  EXPECT_EQ(form.ClampContentWidth(1000), 874);
  EXPECT_EQ(form.ClampContentWidth(300), 500);

  // The vertical divider: the content's left edge follows the pointer.
  const int before = form.Rectangle_Content->width();
  SendMouse(form.Rectangle_Divider, QEvent::MouseButtonPress, QPoint(3, 100));
  SendMouse(form.Rectangle_Divider, QEvent::MouseMove, QPoint(3 + 40, 100));
  SendMouse(form.Rectangle_Divider, QEvent::MouseButtonRelease, QPoint(3 + 40, 100));
  EXPECT_EQ(form.Rectangle_Content->width(), before - 40);

  // The horizontal divider ignores heights of 100 or less.
  const int panelHeight = form.Layout_TopPanel->height();
  SendMouse(form.Rectangle_DividerHoriz, QEvent::MouseButtonPress, QPoint(50, 2));
  SendMouse(form.Rectangle_DividerHoriz, QEvent::MouseMove, QPoint(50, 2 + 30));
  EXPECT_EQ(form.Layout_TopPanel->height(), panelHeight + 30);
  // The divider moved 30 down with the panel; a pointer 100 below the panel's top is refused.
  SendMouse(form.Rectangle_DividerHoriz, QEvent::MouseMove, QPoint(50, 2 - panelHeight - 30 + 100));
  EXPECT_EQ(form.Layout_TopPanel->height(), panelHeight + 30);
  SendMouse(form.Rectangle_DividerHoriz, QEvent::MouseButtonRelease, QPoint(50, 2));
  EXPECT_NEAR(form.TopPanelShare(), double(panelHeight + 30) / (form.Layout_Main->height() - 50), 1e-9);
}

// The lesson properties are as high as the top panel that hosts them, at the window's first size
// and with the panel dragged higher and lower: nothing of them reaches under the Settings header
// below (their lists end inside the panel and scroll the rows they cannot show), and the lists end
// as far above the panel's bottom edge as the title's words start below its top.
TEST_F(tCourseEditorTest, TheLessonPropertiesStayInsideTheirPanel)
{
  tCourseEditorForm& form = Open();
  tLessonPropertiesFrame* lesson = NewLessonProperties(form, excIntvalId);
  ASSERT_NE(lesson, nullptr);
  QWidget* host = form.Layout_LessonProperties;
  ASSERT_TRUE(host->isAncestorOf(lesson->Rectangle_Main));
  // The first size, a panel dragged lower (still holding the title) and higher.
  for (const int panel : {0, 160, 300, 420}) {
    SCOPED_TRACE(panel);
    if (panel > 0)
      form.SetTopPanelHeight(panel);
    QCoreApplication::processEvents();
    const QRect room = host->rect();
    ASSERT_GT(room.height(), 0);
    for (QWidget* part : lesson->Rectangle_Main->findChildren<QWidget*>()) {
      if (!part->isVisibleTo(host) || part->parentWidget() != lesson->Layout_Main || part->height() <= 0)
        continue;
      const QRect at(part->mapTo(host, QPoint(0, 0)), part->size());
      EXPECT_LE(at.bottom(), room.bottom())
          << part->metaObject()->className() << " " << part->objectName().toStdString();
    }
    if (lesson->ListBox_MasterList->height() <= 0)
      continue;
    if (lesson->Label_Title->text().isEmpty())
      lesson->Label_Title->setText(QStringLiteral("Lesson:"));
    QImage title(lesson->Label_Title->size(), QImage::Format_ARGB32_Premultiplied);
    title.fill(Qt::transparent);
    lesson->Label_Title->render(&title, QPoint(), QRegion(), QWidget::DrawChildren);
    int ink = -1;
    for (int y = 0; y < title.height() && ink < 0; ++y)
      for (int x = 0; x < title.width(); ++x)
        if (qAlpha(title.pixel(x, y)) > 0) {
          ink = y;
          break;
        }
    ASSERT_GE(ink, 0) << "the title is shown";
    QWidget* box = lesson->Rectangle_Main;
    const int above = lesson->Label_Title->mapTo(box, QPoint(0, ink)).y();
    int lowest = 0;
    for (QWidget* list :
         {static_cast<QWidget*>(lesson->ListBox_MasterList), static_cast<QWidget*>(lesson->ListBox_DetailList)})
      lowest = std::max(lowest, list->mapTo(box, QPoint(0, list->height())).y());
    const int below = box->height() - lowest;
    EXPECT_LE(std::abs(above - below), 3) << above << " px above the title, " << below << " px below the lists";
  }
}

// A lesson's questions and settings (the second group of its properties: the question count, the
// adaptive questions, the extra questions for mistakes and the five settings under their header)
// show whole in the lesson properties, without scrolling, in a window as tall as the editor opens
// on a screen with room: every row and the third row's stepper lie inside the detail list, which
// has nothing to scroll, and dragging the divider up cannot take that room away. In the design's
// lower window the exercise setup below keeps its least height and the lists scroll instead.
TEST_F(tCourseEditorTest, TheLessonsQuestionsAndSettingsShowWholeWithoutScrolling)
{
  tCourseEditorForm& form = Open();
  tLessonPropertiesFrame* lesson = NewLessonProperties(form, excIntvalId);
  ASSERT_NE(lesson, nullptr);
  ASSERT_NE(lesson->MasterRow(101), nullptr);
  lesson->ListBox_MasterList->SetItemIndex(lesson->MasterRow(101)->Index());
  QCoreApplication::processEvents();
  ASSERT_NE(lesson->Stepper(103), nullptr);
  TListBox* list = lesson->ListBox_DetailList;
  ASSERT_GE(list->Count(), 9) << "the questions, the header and the settings";

  struct tCase
  {
    const char* What;
    int ClientHeight;
    bool Whole;
  };
  const tCase cases[] = {
      {"the window as it opens on a screen with room", tCourseEditorForm::cRoomyClientHeight, true},
      {"the design's lower window", tCourseEditorForm::cClientHeight, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.What);
    form.resize(form.width(), c.ClientHeight + form.MenuBar->height());
    QCoreApplication::processEvents();
    ASSERT_EQ(form.Layout_Main->height(), c.ClientHeight);
    // The user drags the divider as far up as it goes.
    form.SetTopPanelHeight(101);
    QCoreApplication::processEvents();
    if (!c.Whole) {
      EXPECT_GE(form.Rectangle_ExSetup->height(), tCourseEditorForm::cExSetupLeastHeight);
      EXPECT_GE(lesson->Rectangle_Main->height(), tLessonPropertiesFrame::LeastHeightOfTwoRows());
      continue;
    }
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 0) << "the detail list scrolls";
    const QRect viewport = list->viewport()->rect();
    for (int i = 0; i < list->Count(); ++i) {
      const QRect at = list->visualItemRect(list->item(i));
      EXPECT_TRUE(viewport.contains(at)) << "row " << i << " at y " << at.top() << ".." << at.bottom()
                                         << " in a viewport of " << viewport.height();
    }
    QWidget* stepper = lesson->Stepper(103);
    const QRect stepperAt(stepper->mapTo(list->viewport(), QPoint(0, 0)), stepper->size());
    EXPECT_TRUE(viewport.contains(stepperAt)) << "the stepper of the extra questions ends at " << stepperAt.bottom()
                                              << ", the list at " << viewport.bottom();
    EXPECT_GE(form.Rectangle_ExSetup->height(), tCourseEditorForm::cExSetupLeastHeight);
  }
}

// The course editor is a white window: the handle of its scroll bars reads on their track (a part a
// user must see: 3 : 1 or more).
TEST_F(tCourseEditorTest, ScrollBarHandlesReadOnTheirTrack)
{
  tCourseEditorForm& form = Open();
  EXPECT_GE(kvScreensTest::ScrollBarHandleContrast(&form), 3.0);
}

TEST_F(tCourseEditorTest, PlacementSurvivesLogoutAndLogin)
{
  tCourseEditorForm& form = Open();
  form.setGeometry(120, 90, 1200, 700);
  QCoreApplication::processEvents();
  const QRect placed = form.geometry();
  tGUINotify::NotifyAll(tGUINotifyEventType::gnyBeforeLogOut);
  const tWindowPosition stored = gUserSettings->D.WindowPositions[4];
  EXPECT_EQ(stored.Right - stored.Left, placed.width());
  form.setGeometry(10, 10, 1100, 650);
  QCoreApplication::processEvents();
  tGUINotify::NotifyAll(tGUINotifyEventType::gnyAfterUserLogin);
  QCoreApplication::processEvents();
  EXPECT_EQ(form.geometry().size(), placed.size());
}

TEST_F(tCourseEditorTest, ScoreQuestionCountFollowsTheList)
{
  tCourseEditorForm& form = Open(false);
  form.Action_LessonNew->trigger();
  ChooseActivity(form, excRhythmRead);
  tCourseLesson* copy = form.LessonCopyInEdit();
  ASSERT_NE(copy, nullptr);
  auto* setup = dynamic_cast<tScoreLibExSetup*>(copy->ExSetup());
  ASSERT_NE(setup, nullptr);
  auto add = [&] {
    setup->ScoreReferenceList().Add(std::make_unique<tLessonScoreReference>(tScoreRefConfigSet{}));
    form.DoScoreQuestionListChanged(nullptr, tExSetupSettingID::ecsLibraryQuestionList, +1);
  };
  // The count equals the list (0): it follows as scores are added.
  ASSERT_EQ(setup->ScoreReferenceListCount(false), 0);
  add();
  EXPECT_EQ(copy->GetSettingInteger(102), 1);
  add();
  EXPECT_EQ(copy->GetSettingInteger(102), 2);
  // Emptied: 10.
  setup->ScoreReferenceList().Delete(1);
  form.DoScoreQuestionListChanged(nullptr, tExSetupSettingID::ecsLibraryQuestionList, -1);
  EXPECT_EQ(copy->GetSettingInteger(102), 1);
  setup->ScoreReferenceList().Delete(0);
  form.DoScoreQuestionListChanged(nullptr, tExSetupSettingID::ecsLibraryQuestionList, -1);
  EXPECT_EQ(copy->GetSettingInteger(102), 10);
  // The user set the count: additions leave it.
  add();
  EXPECT_EQ(copy->GetSettingInteger(102), 1);
  copy->SetSettingInteger(102, 7);
  add();
  EXPECT_EQ(copy->GetSettingInteger(102), 7);
}

}  // namespace

namespace {

TEST_F(tCourseEditorTest, LessonsImportedFromAnotherCourse)
{
  const QString source = WriteCourse("source.tut");
  tCourseEditorForm& form = Open();
  form.OpenCourseFile(WriteCourse("target.tut", 1));
  ASSERT_EQ(Rows(form).size(), 5);
  // The second module is the target: ticked modules go after it.
  Select(form, 4);
  form.MenuItem_ImportLessons->trigger();
  tCourseLessonSelectorFrame* selector = tCourseLessonSelectorFrame::Instance();
  ASSERT_NE(selector, nullptr);
  EXPECT_EQ(form.PopUpWindowShown(), selector);
  EXPECT_FALSE(form.MenuBar->isEnabled());
  fDialogs.AddFiles({source});
  selector->Button_BrowseClick();
  ASSERT_NE(selector->Course(), nullptr);
  ASSERT_GE(selector->TreeView_FullCourse->topLevelItemCount(), 1);
  // The module "Chords" of the source, ticked whole.
  const QList<QTreeWidgetItem*> found =
      selector->TreeView_FullCourse->findItems("Chords", Qt::MatchContains | Qt::MatchRecursive);
  ASSERT_EQ(found.size(), 1);
  QTreeWidgetItem* chords = found[0];
  chords->setCheckState(0, Qt::Checked);
  selector->Button_InsertClick();
  EXPECT_EQ(form.PopUpWindowShown(), nullptr);
  EXPECT_TRUE(form.MenuBar->isEnabled());
  EXPECT_TRUE(form.VM().Course().GetModuleList(excNone).Count() == 3);
  EXPECT_EQ(form.VM().Course().GetModuleList(excNone)[2]->Title(), "Chords");
  EXPECT_EQ(form.VM().Course().GetModuleList(excNone)[2]->Count(), 2);
  EXPECT_TRUE(form.VM().CourseChanged());

  // Cancel takes nothing.
  form.MenuItem_ImportLessons->trigger();
  selector->Button_CancelClick();
  EXPECT_EQ(form.VM().Course().GetModuleList(excNone).Count(), 3);
  EXPECT_EQ(form.PopUpWindowShown(), nullptr);
}

TEST_F(tCourseEditorTest, TheHelpOverlayShowsTheWindowsTopics)
{
  tCourseEditorForm& form = Open();
  fShown.clear();
  form.SkinButton_Help->Click();
  tInfoLayerFrame* layer = tInfoLayerFrame::Instance();
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(layer->IsVisible());
  ASSERT_FALSE(fShown.empty());
  EXPECT_EQ(fShown.back().Window, tWindowShowing::wsHelpOverlay);
  EXPECT_TRUE(fShown.back().Show);
  // The list's and the title's topics at least.
  EXPECT_GE(layer->HelpTopicList().Count(), 2);
  layer->HideInfoLayer();
  FreeInfoLayer();
}

}  // namespace
