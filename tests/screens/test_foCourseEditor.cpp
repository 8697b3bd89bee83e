// The course editor window: showing, the module and lesson rows, their commands and keys, the
// lesson in edit and its activity.
#include "screens/test_foCourseEditor_Fixture.h"

#include "foundation/uOSCommon_Forms.h"
#include "screens/kvPixelContrast.h"
#include "screens/kvSymbolBox.h"
#include "support/kvAtDoubleScale.h"
#include "support/kvWarnCatcher.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMenuBar>
#include <QStyle>

#include <chrono>
#include <cmath>

using namespace kvCourseEditorTest;

namespace {

TEST_F(tCourseEditorTest, PreparingReportsTheWindowAndStartsEmpty)
{
  tCourseEditorForm& form = Open(false);
  ASSERT_FALSE(fShown.empty());
  EXPECT_EQ(fShown.front().Window, tWindowShowing::wsWorkbookEditor);
  EXPECT_TRUE(fShown.front().Show);
  EXPECT_EQ(fShown.front().Action, tWindowShowingAction::wsaNone);
  EXPECT_EQ(form.windowTitle(), "Workbook editor");
  EXPECT_DOUBLE_EQ(form.TopPanelShare(), 0.4);
  for (QAction* a : {form.Action_CourseNew, form.Action_CourseOpen, form.Action_CourseSave, form.Action_CourseSaveAs,
                     form.Action_CourseProperties, form.Action_LessonNew, form.Action_ModuleNew})
    EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
  for (QAction* a : {form.Action_LessonClone, form.Action_LessonDelete, form.Action_LessonUp, form.Action_LessonDown,
                     form.Action_ModuleRename, form.Action_ModuleClone, form.Action_ModuleDelete, form.Action_ModuleUp,
                     form.Action_ModuleDown})
    EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
  EXPECT_EQ(form.ListBox_LessonList->Count(), 0);
  EXPECT_FALSE(form.Label_LessonListHint->isHidden());
  EXPECT_TRUE(form.Rectangle_CourseActivity->isHidden());
  EXPECT_EQ(form.Menu_File->title(), "File");
  EXPECT_EQ(form.Action_CourseOpen->text(), "Open...");

  // A closed pop-up makes the editor the current window again.
  fShown.clear();
  form.ShowWindowAction(&form, tWindowShowing::wsWorkbookImport, false, tWindowShowingAction::wsaNone, nullptr);
  ASSERT_EQ(fShown.size(), 1u);
  EXPECT_EQ(fShown[0].Window, tWindowShowing::wsWorkbookEditor);
  EXPECT_TRUE(fShown[0].Show);
}

// The headings of the lesson's properties and of its exercise, and the divider between the two,
// stand over a lesson in edit only: a new course, or a module chosen, shows no empty panels
// under headings.
TEST_F(tCourseEditorTest, ThePanelsHeadingsShowOnlyWithALessonInEdit)
{
  tCourseEditorForm& form = Open();
  const auto shown = [&form] {
    return std::vector<bool>{!form.Label_TopHeader->isHidden(), !form.Rectangle_DividerHoriz->isHidden(),
                             !form.Label_BottomHeader->isHidden()};
  };
  const std::vector<bool> none{false, false, false};
  const std::vector<bool> all{true, true, true};
  EXPECT_EQ(shown(), none) << "a new course";
  Key(form, Qt::Key_Insert);
  ASSERT_NE(form.LessonItemInEdit(), nullptr);
  EXPECT_EQ(shown(), all) << "its first lesson";
  form.EditLessonItem(nullptr);
  EXPECT_EQ(shown(), none) << "no lesson in edit";
}

TEST_F(tCourseEditorTest, WithoutAnActionNothingIsReported)
{
  tWarnCatcher warnings;
  tCourseEditorForm* form = tCourseEditorForm::Create();
  form->ShowWindowAction(form, tWindowShowing::wsWorkbookEditor, true, tWindowShowingAction::wsaNone, nullptr);
  EXPECT_EQ(warnings.Messages(), QStringList{"tCourseEditorForm.ShowWindowAction: ShowWindowAction not assigned"});
}

TEST_F(tCourseEditorTest, AFirstLessonMakesModuleOneAndItsActivityIsChosen)
{
  tCourseEditorForm& form = Open();
  Key(form, Qt::Key_Insert);
  ASSERT_EQ(Rows(form).size(), 2);
  // A new course numbers its modules.
  EXPECT_EQ(Rows(form)[0], "1: Module 1");
  EXPECT_TRUE(Rows(form)[1].startsWith("  1.1")) << Rows(form)[1].toStdString();
  auto* moduleRow = qobject_cast<tListBoxItemModule*>(form.ListBox_LessonList->ListItems(0));
  ASSERT_NE(moduleRow, nullptr);
  EXPECT_TRUE(moduleRow->IsExpanded());
  EXPECT_EQ(form.ListBox_LessonList->ItemIndex(), 1);
  EXPECT_EQ(form.LessonItemInEdit(), form.ListBox_LessonList->ListItems(1));
  EXPECT_FALSE(form.Layout_Instructions->isHidden());
  EXPECT_FALSE(form.Image_Arrow->pixmap().isNull());
  EXPECT_TRUE(form.Rectangle_ExSetup->isHidden());
  EXPECT_FALSE(form.VM().CourseChanged());
  EXPECT_TRUE(form.Label_LessonListHint->isHidden());
  EXPECT_TRUE(form.Action_LessonClone->isEnabled());
  EXPECT_FALSE(form.Action_ModuleClone->isEnabled());

  // The first activity is chosen without a question.
  ChooseActivity(form, excIntvalId);
  EXPECT_EQ(fDialogs.Count(), 0);
  EXPECT_FALSE(form.Rectangle_ExSetup->isHidden());
  EXPECT_TRUE(form.Layout_Instructions->isHidden());
  EXPECT_TRUE(form.VM().CourseChanged());
  tCourseLesson* lesson = form.VM().Course().GetModuleList(excNone)[0]->Items(0);
  EXPECT_EQ(lesson->GetExerciseID(), excIntvalId);
  ASSERT_NE(lesson->ExSetup(), nullptr);
  // The lesson is listed once, also when its expanded module is asked to expand again.
  EXPECT_EQ(Rows(form).size(), 2) << Rows(form).join(" | ").toStdString();
  form.ExpandModuleItem(moduleRow);
  EXPECT_EQ(Rows(form).size(), 2) << Rows(form).join(" | ").toStdString();

  // Rhythm reading needs other settings: asked, declined, the choice restored 50 ms later.
  fDialogs.AddModalResult(mrNo);
  ChooseActivity(form, excRhythmRead);
  ASSERT_EQ(fDialogs.Count(), 1);
  EXPECT_EQ(fDialogs.Last().Text, "Other settings\r\n\r\nGo on?");
  EXPECT_EQ(lesson->GetExerciseID(), excIntvalId);
  ASSERT_TRUE(RunDelayedCalls(50));
  EXPECT_EQ(form.ComboBox_LessonActivity->GetSelectedID(), int(Ord(excIntvalId)));

  // Chord identification shares the settings' kind: no question.
  ChooseActivity(form, excChordId);
  EXPECT_EQ(fDialogs.Count(), 1);
  EXPECT_EQ(lesson->GetExerciseID(), excChordId);

  // Yes changes the kind.
  fDialogs.AddModalResult(mrYes);
  ChooseActivity(form, excRhythmRead);
  EXPECT_EQ(fDialogs.Count(), 2);
  EXPECT_EQ(lesson->GetExerciseID(), excRhythmRead);
}

TEST_F(tCourseEditorTest, LessonAndModuleKeysAreNeverAmbiguous)
{
  tCourseEditorForm& form = Open();
  form.OpenCourseFile(WriteCourse("keys.tut"));
  // Module "Scales" is selected and expanded on opening.
  ASSERT_EQ(Rows(form), (QStringList{"1: Scales", "  1.1 One", "  1.2 Two", "  1.3 Three", "2: Chords"}));
  // A module row: Ctrl+Down moves the module.
  Select(form, 0);
  Key(form, Qt::Key_Down);
  EXPECT_EQ(Rows(form), (QStringList{"1: Chords", "2: Scales", "  2.1 One", "  2.2 Two", "  2.3 Three"}));
  EXPECT_EQ(form.ListBox_LessonList->ItemIndex(), 1);
  EXPECT_TRUE(form.VM().CourseChanged());
  // A lesson row: Ctrl+Up on the first lesson of module 2 goes to the end of module 1.
  Select(form, 2);
  Key(form, Qt::Key_Up);
  EXPECT_EQ(Rows(form), (QStringList{"1: Chords", "  1.1 Four", "  1.2 Five", "  1.3 One", "2: Scales", "  2.1 Two",
                                     "  2.2 Three"}));
  EXPECT_EQ(form.ListBox_LessonList->ItemIndex(), 3);
  EXPECT_EQ(form.LessonItemInEdit(), form.ListBox_LessonList->ListItems(3));
  // Ctrl+Delete on a lesson asks about the lesson, with its numbered title.
  fDialogs.AddModalResult(mrNo);
  Key(form, Qt::Key_Delete);
  ASSERT_EQ(fDialogs.Count(), 1);
  EXPECT_EQ(fDialogs.Last().Text, "Delete the lesson?\r\n\r\n\"1.3 One\"");
  // Ctrl+Backspace on a module asks about its lessons.
  Select(form, 4);
  fDialogs.AddModalResult(mrNo);
  Key(form, Qt::Key_Backspace);
  ASSERT_EQ(fDialogs.Count(), 2);
  EXPECT_EQ(fDialogs.Last().Text, "Delete 2 lessons?\r\n\r\nCannot be undone");
  EXPECT_EQ(Rows(form).size(), 7);
}

struct tMoveCase
{
  const char* Name;
  int Select;
  int Offset;  // 0: the Up button without Ctrl
  QStringList Rows;
};

TEST_F(tCourseEditorTest, MovesOfLessonsAndModules)
{
  const QStringList start{"1: Scales", "  1.1 One",  "  1.2 Two", "  1.3 Three",
                          "2: Chords", "  2.1 Four", "  2.2 Five"};
  const std::vector<tMoveCase> cases{
      {"Ctrl+Up on the first lesson of module 2",
       5,
       -100,
       {"1: Scales", "  1.1 One", "  1.2 Two", "  1.3 Three", "  1.4 Four", "2: Chords", "  2.1 Five"}},
      {"Ctrl+Up in module 1 does nothing", 2, -100, start},
      {"Ctrl+Down on the last lesson of module 1",
       3,
       +100,
       {"1: Scales", "  1.1 One", "  1.2 Two", "2: Chords", "  2.1 Three", "  2.2 Four", "  2.3 Five"}},
      {"The Up button on lesson 3",
       3,
       0,
       {"1: Scales", "  1.1 One", "  1.2 Three", "  1.3 Two", "2: Chords", "  2.1 Four", "  2.2 Five"}},
      {"Down on the last lesson of the last module", 6, +1, start},
      {"Module up of the first module", 0, -1, start},
  };
  const QString path = WriteCourse("moves.tut");
  for (const tMoveCase& c : cases) {
    SCOPED_TRACE(c.Name);
    tCourseEditorForm& form = Open(false);
    form.OpenCourseFile(path);
    auto* chords = form.FindModuleItem(1);
    ASSERT_NE(chords, nullptr);
    form.ExpandModuleItem(chords);
    ASSERT_EQ(Rows(form), start);
    Select(form, c.Select);
    if (c.Offset == 0)
      QTest::mouseClick(form.SkinButton_Lesson[3], Qt::LeftButton, {}, QPoint(10, 10));
    else
      form.MoveSelectedItem(c.Offset);
    EXPECT_EQ(Rows(form), c.Rows);
    tCourseEditorForm::FreeInstance();
  }
}

TEST_F(tCourseEditorTest, ModuleNumbersOnlyWithTheHeaderOption)
{
  tCourseEditorForm& form = Open(false);
  form.OpenCourseFile(WriteCourse("numbered.tut"));
  form.CollapseModuleItem(form.FindModuleItem(0));
  EXPECT_EQ(Rows(form), (QStringList{"1: Scales", "2: Chords"}));
  Select(form, 1);
  form.MoveSelectedItem(-1);
  EXPECT_EQ(Rows(form), (QStringList{"1: Chords", "2: Scales"}));
  // Without option 0 (stored from lv72 on) the titles stand alone.
  form.VM().Course().Header().fOptions = 0xFE;
  form.FillLessonList();
  form.CollapseModuleItem(form.FindModuleItem(0));
  EXPECT_EQ(Rows(form), (QStringList{"Chords", "Scales"}));
}

TEST_F(tCourseEditorTest, CloneDeleteAndRename)
{
  tCourseEditorForm& form = Open(false);
  form.OpenCourseFile(WriteCourse("commands.tut", 0));
  ASSERT_EQ(Rows(form), (QStringList{"1: Scales", "  1.1 One", "  1.2 Two", "  1.3 Three", "2: Chords"}));

  // Cloning a module: after it, the selection stays; an untitled module stays untitled.
  Select(form, 0);
  form.Action_ModuleClone->trigger();
  EXPECT_EQ(Rows(form),
            (QStringList{"1: Scales", "  1.1 One", "  1.2 Two", "  1.3 Three", "2: Scales (copy)", "3: Chords"}));
  EXPECT_EQ(form.ListBox_LessonList->ItemIndex(), 0);
  EXPECT_EQ(form.VM().Course().GetModuleList(excNone)[1]->Count(), 3);
  form.VM().Course().GetModuleList(excNone)[2]->SetTitle(QString());
  form.UpdateListItems();
  Select(form, 5);
  form.Action_ModuleClone->trigger();
  EXPECT_EQ(Rows(form).mid(5), (QStringList{"3: Module 3", "4: Module 4"}));

  // Deleting an empty module asks nothing; one with 3 lessons asks with the count.
  form.Action_ModuleDelete->trigger();
  EXPECT_EQ(fDialogs.Count(), 0);
  EXPECT_EQ(Rows(form).size(), 6);
  Select(form, 4);
  fDialogs.AddModalResult(mrYes);
  form.Action_ModuleDelete->trigger();
  ASSERT_EQ(fDialogs.Count(), 1);
  EXPECT_EQ(fDialogs.Last().Text, "Delete 3 lessons?\r\n\r\nCannot be undone");
  EXPECT_EQ(Rows(form), (QStringList{"1: Scales", "  1.1 One", "  1.2 Two", "  1.3 Three", "2: Module 2"}));

  // Cloning a lesson inserts it after the source and selects it.
  Select(form, 2);
  form.Action_LessonClone->trigger();
  EXPECT_EQ(Rows(form).mid(1, 4), (QStringList{"  1.1 One", "  1.2 Two", "  1.3 Two (copy)", "  1.4 Three"}));
  EXPECT_EQ(form.ListBox_LessonList->ItemIndex(), 3);
  // Deleting a lesson: Yes removes it.
  fDialogs.AddModalResult(mrYes);
  form.Action_LessonDelete->trigger();
  EXPECT_EQ(Rows(form), (QStringList{"1: Scales", "  1.1 One", "  1.2 Two", "  1.3 Three", "2: Module 2"}));

  // Rename marks the course changed only for a new text.
  form.VM().SetCourseChanged(false);
  Select(form, 0);
  fDialogs.AddInput(true, "Scales");
  form.Action_ModuleRename->trigger();
  EXPECT_FALSE(form.VM().CourseChanged());
  EXPECT_EQ(fDialogs.Last().Text, "Rename module");
  EXPECT_EQ(fDialogs.Last().DefaultValue, "Scales");
  fDialogs.AddInput(true, "Modes");
  form.Action_ModuleRename->trigger();
  EXPECT_TRUE(form.VM().CourseChanged());
  EXPECT_EQ(Rows(form).value(0), "1: Modes");

  // A new module after the selected one.
  form.Action_ModuleNew->trigger();
  EXPECT_EQ(Rows(form),
            (QStringList{"1: Modes", "  1.1 One", "  1.2 Two", "  1.3 Three", "2: Module 2", "3: Module 3"}));
  EXPECT_EQ(form.ListBox_LessonList->ItemIndex(), 4);
}

TEST_F(tCourseEditorTest, MouseAndKeysOnModuleRows)
{
  tCourseEditorForm& form = Open();
  form.OpenCourseFile(WriteCourse("mouse.tut"));
  TListBox* list = form.ListBox_LessonList;
  auto rowCenter = [&](int aIndex, int aX) {
    const QRect r = list->visualItemRect(list->item(aIndex));
    return QPoint(aX, r.center().y());
  };
  ASSERT_EQ(Rows(form).size(), 5);
  // Far from the left: only selects.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCenter(4, 100));
  EXPECT_EQ(list->ItemIndex(), 4);
  EXPECT_EQ(Rows(form).size(), 5);
  // Near the left: toggles.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCenter(4, 10));
  EXPECT_EQ(Rows(form).size(), 7);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCenter(0, 10));
  EXPECT_EQ(Rows(form).size(), 4);
  EXPECT_EQ(list->ItemIndex(), 0);
  // Enter toggles, Left collapses, Right expands.
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(Rows(form).size(), 7);
  QTest::keyClick(list, Qt::Key_Left);
  EXPECT_EQ(Rows(form).size(), 4);
  QTest::keyClick(list, Qt::Key_Right);
  EXPECT_EQ(Rows(form).size(), 7);
  EXPECT_EQ(list->ItemIndex(), 0);
  // A double click renames 300 ms later, the row selected then.
  fDialogs.AddInput(true, "Renamed");
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowCenter(0, 100));
  EXPECT_EQ(fDialogs.Count(), 0);
  ASSERT_TRUE(RunDelayedCalls(300));
  EXPECT_EQ(fDialogs.Count(), 1);
  EXPECT_EQ(Rows(form).value(0), "1: Renamed");
}

// The name of the selected row, module or lesson, reads on the selection's colour (4.5 : 1).
TEST_F(tCourseEditorTest, TheSelectedRowsNameReadsOnTheSelection)
{
  tCourseEditorForm& form = Open();
  form.OpenCourseFile(WriteCourse("selection.tut"));
  TListBox* list = form.ListBox_LessonList;
  ASSERT_GE(Rows(form).size(), 2);
  list->SetItemIndex(0);
  QTest::keyClick(list, Qt::Key_Right);
  ASSERT_GE(Rows(form).size(), 3);
  for (int index : {0, 1}) {
    Select(form, index);
    TListBoxItem* row = list->ListItems(index);
    ASSERT_TRUE(row->IsSelected()) << index;
    QCoreApplication::processEvents();
    const QImage shot = list->viewport()->grab().toImage();
    const qreal scale = shot.devicePixelRatio();
    const QRect cell = row->geometry();
    // The text column, without the first column's marks and the row's separator line.
    const QRect text(int((cell.left() + 30) * scale), int((cell.top() + 2) * scale), int((cell.width() - 30) * scale),
                     int((cell.height() - 5) * scale));
    const QColor background = kvScreensTest::DominantColor(shot, text);
    EXPECT_GE(kvScreensTest::MaxContrast(shot, text, background), 4.5)
        << index << " " << qPrintable(background.name()) << " " << qPrintable(Rows(form).value(index));
  }
}

// Every symbol of the two tool-button groups lies inside its button (the bin stands on its
// reference point and ran over the top edge).
TEST_F(tCourseEditorTest, ToolButtonSymbolsStandInsideTheirButtons)
{
  tCourseEditorForm& form = Open();
  for (const auto* group : {&form.SkinButton_Lesson, &form.SkinButton_Module})
    for (tCtrlSkinBtnIcon* button : *group) {
      const QRect symbol = kvScreensTest::SymbolBox(button);
      ASSERT_FALSE(symbol.isEmpty()) << Ord(button->VectorSymbolID());
      // A pixel of the button's own face stays on each side of the symbol.
      EXPECT_TRUE(button->rect().adjusted(1, 1, -1, -1).contains(symbol))
          << Ord(button->VectorSymbolID()) << ": " << symbol.x() << "," << symbol.y() << " " << symbol.width() << "x"
          << symbol.height() << " in " << button->width() << "x" << button->height();
    }
}

// The arrow from the instructions up to the activity choice is drawn in the picture's own
// proportions and from at least as many pixels as it covers on the screen: neither stretched nor
// blurred, at a screen scale of 1 and (in a process of its own) of 2.
TEST_F(tCourseEditorTest, TheInstructionsArrowKeepsItsProportionsAndIsSharpAtTheScreensScale)
{
  QImage source;
  ASSERT_TRUE(OSLoadBitmapFromResource(source, QStringLiteral("Arrow_Curve_Orange")));
  tCourseEditorForm& form = Open();
  Key(form, Qt::Key_Insert);
  ASSERT_FALSE(form.Layout_Instructions->isHidden());
  const QLabel* arrow = form.Image_Arrow;
  const QPixmap picture = arrow->pixmap();
  ASSERT_FALSE(picture.isNull());
  // Where the label draws its picture: its whole content rectangle when it scales the picture to
  // it, else the picture at its own size, aligned.
  const QRect shown = arrow->hasScaledContents()
                          ? arrow->contentsRect()
                          : QStyle::alignedRect(arrow->layoutDirection(), arrow->alignment(),
                                                picture.deviceIndependentSize().toSize(), arrow->contentsRect());
  ASSERT_FALSE(shown.isEmpty());
  EXPECT_TRUE(arrow->contentsRect().contains(shown));
  const double ratio = arrow->devicePixelRatioF();
  const double proportions = double(shown.width()) / shown.height();
  const double sourceProportions = double(source.width()) / source.height();
  EXPECT_NEAR(proportions / sourceProportions, 1.0, 0.02)
      << "shown " << shown.width() << "x" << shown.height() << ", picture " << source.width() << "x" << source.height();
  EXPECT_GE(picture.width(), std::floor(shown.width() * ratio)) << "at scale " << ratio;
  EXPECT_GE(picture.height(), std::floor(shown.height() * ratio)) << "at scale " << ratio;
  // Its tip, the middle of its top edge, still below the activity choice.
  const QPoint tip = arrow->mapTo(&form, QPoint(shown.center().x(), shown.top()));
  const QRect choice(form.ComboBox_LessonActivity->mapTo(&form, QPoint()), form.ComboBox_LessonActivity->size());
  EXPECT_GT(tip.x(), choice.left());
  EXPECT_LT(tip.x(), choice.right());
  EXPECT_GT(tip.y(), choice.bottom());

  kvAtDoubleScale::ExpectPassesAtDoubleScale(
      ratio, QStringLiteral("tCourseEditorTest.TheInstructionsArrowKeepsItsProportionsAndIsSharpAtTheScreensScale"),
      std::chrono::minutes(2));
}

}  // namespace
