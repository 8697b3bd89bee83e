#pragma once
// The course editor window's tests: the kernel with a local login user, settings and the recent
// files in a temporary root, the window's texts, a recording main-window action, and small
// courses written by the course writer.

#include "kernel/kvKernelTestEnv.h"

#include "controls/uCtrlComboBox.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "foundation/uBasicDef_Order.h"
#include "foundation/uProgStr.h"
#include "screens/editors/foCourseEditor.h"
#include "screens/editors/frCourseEditHeader.h"
#include "screens/editors/frCourseEditLesson.h"
#include "screens/editors/frCourseLessonSelector.h"
#include "screens/setup/frExSetupMain.h"
#include "support/kvDelayedCalls.h"
#include "support/kvProgStrLines.h"
#include "users/uRecentFiles.h"

#include <QDir>
#include <QTest>

// Readable failure messages for the row texts.
inline void PrintTo(const QString& aText, std::ostream* aOut)
{
  *aOut << '"' << aText.toStdString() << '"';
}
inline void PrintTo(const QStringList& aList, std::ostream* aOut)
{
  *aOut << '{' << aList.join(QStringLiteral(" | ")).toStdString() << '}';
}

namespace kvCourseEditorTest {

using enum tExerciseID;
using tListBoxItemModule = foCourseEditor::tListBoxItemModule;
using tListBoxItemLesson = foCourseEditor::tListBoxItemLesson;

struct tShown
{
  tWindowShowing Window;
  bool Show;
  tWindowShowingAction Action;
};

class tCourseEditorTest : public kvKernelTest::tKernelTest
{
protected:
  void SetUp() override
  {
    kvKernelTest::tKernelTest::SetUp();
    fPreviousAuthor = SetCourseAuthorProvider([] { return QStringLiteral("First Last"); });
    fLines = std::make_unique<tProgStrLines>(std::initializer_list<std::pair<int, const char*>>{
        {4, "&File"},
        {17, "Workbook editor"},
        {25, "Quit"},
        {44, "Settings"},
        {70, "&Tools"},
        {2300, "copy"},
        {4307, "Module"},
        {4354, "Description"},
        {4356, "Author"},
        {5012, "Bad name"},
        {5090, "Go on?"},
        {6100, "New workbook"},
        {6102, "Open"},
        {6104, "Save"},
        {6105, "Save as"},
        {6108, "Properties"},
        {6112, "Lesson"},
        {6114, "Other settings"},
        {6116, "New lesson"},
        {6118, "Delete lesson"},
        {6119, "Clone lesson"},
        {6120, "Lesson properties"},
        {6124, "Module up"},
        {6125, "Module down"},
        {6126, "Lesson up"},
        {6127, "Lesson down"},
        {6128, "Add a lesson"},
        {6139, "Delete %d lessons?"},
        {6140, "Module %d"},
        {6141, "New module"},
        {6142, "Delete module"},
        {6143, "Clone module"},
        {6145, "Rename module"},
        {6148, "Cannot be undone"},
        {6150, "No lesson"},
        {6154, "Delete the lesson?"},
        {6156, "Save changes?"},
        {6160, "Export texts"},
        {6161, "Import texts"},
        {6170, "Lesson plan"},
        {6180, "Insert lessons"},
        {6238, "Choose an activity"},
        {400, "Interval identification"},
        {200, "Chord identification"},
        {6810, "The modules and lessons"},
        {6812, "The title"},
        {4308, "%d. %s"},
        {1000, "Rhythm reading"},
    });
    tLessonPropertiesFrame::SetAnimateRows(false);
    tCourseEditorForm::SetAnimatePopUp(false);
  }
  void TearDown() override
  {
    tCourseEditorForm::FreeInstance();
    // The setup screen the editor made first is detached from it when the editor goes.
    delete tExSetupMainFrame::Instance();
    tLessonPropertiesFrame::FreeInstance();
    tCoursePropertiesFrame::FreeInstance();
    tCourseLessonSelectorFrame::FreeInstance();
    tLessonPropertiesFrame::SetAnimateRows(true);
    tCourseEditorForm::SetAnimatePopUp(true);
    fLines.reset();
    SetCourseAuthorProvider(std::move(fPreviousAuthor));
    kvKernelTest::tKernelTest::TearDown();
  }

  // The window prepared with a recording action, shown (not modal) and active.
  tCourseEditorForm& Open(bool aShow = true)
  {
    tCourseEditorForm* form = tCourseEditorForm::Create();
    form->PrepareToShow(Recorder(), nullptr);
    if (aShow) {
      form->show();
      form->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    }
    return *form;
  }
  tShowWindowAction Recorder()
  {
    return [this](tSender, tWindowShowing aWindow, bool aShow, tWindowShowingAction aAction, tNotifyEvent) {
      fShown.push_back({aWindow, aShow, aAction});
    };
  }

  // A mixed course: modules "Scales" (lessons "One", "Two", "Three") and "Chords" (lessons
  // "Four", "Five"), all interval identification, written as lv71.
  QString WriteCourse(const QString& aName, int aSecondModuleLessons = 2)
  {
    tFileCourse course;
    course.Header().InitNewCourse(QStringLiteral("Teacher"));
    course.Header().fTitle = QStringLiteral("Written");
    tCourseModuleList& list = course.GetModuleList(excNone);
    list.AddModule(std::make_unique<tCourseModule>(0, excNone, QStringLiteral("Scales")));
    list.AddModule(std::make_unique<tCourseModule>(1, excNone, QStringLiteral("Chords")));
    const char* titles[] = {"One", "Two", "Three", "Four", "Five", "Six"};
    for (int i = 0; i < 3 + aSecondModuleLessons; ++i) {
      auto lesson = tCourseLesson::CreateForExercise(excIntvalId);
      lesson->SetModuleIndex(i < 3 ? 0 : 1);
      lesson->SetTitle(QString::fromLatin1(titles[i]));
      course.AddLesson(std::move(lesson));
    }
    const QString path = fRoot->FilePath(aName);
    EXPECT_TRUE(course.SaveToFile(path, tLessonVersion::lv71));
    return path;
  }

  // The texts of the list's rows, lesson rows indented by two blanks.
  static QStringList Rows(const tCourseEditorForm& aForm)
  {
    QStringList rows;
    for (int i = 0; i < aForm.ListBox_LessonList->Count(); ++i) {
      auto* row = static_cast<tCustomListBoxItem*>(aForm.ListBox_LessonList->ListItems(i));
      const QString text = row->fTextFields.empty() ? QString() : row->fTextFields[0].Text;
      rows << (qobject_cast<tListBoxItemLesson*>(row) ? QStringLiteral("  ") + text : text);
    }
    return rows;
  }
  static void Select(tCourseEditorForm& aForm, int aIndex) { aForm.ListBox_LessonList->SetItemIndex(aIndex); }
  static void Key(tCourseEditorForm& aForm, int aKey, Qt::KeyboardModifiers aModifiers = Qt::ControlModifier)
  {
    QTest::keyClick(&aForm, Qt::Key(aKey), aModifiers);
  }
  // Chooses an activity of the lesson in edit as a user would.
  static void ChooseActivity(tCourseEditorForm& aForm, tExerciseID aExercise)
  {
    aForm.ComboBox_LessonActivity->SetItemIndex(ExerciseDisplayPosition(aExercise) - 1);
  }
  // A new lesson inserted (Insert) with aExercise chosen as its activity: its properties frame,
  // null when none shows.
  static tLessonPropertiesFrame* NewLessonProperties(tCourseEditorForm& aForm, tExerciseID aExercise)
  {
    Key(aForm, Qt::Key_Insert);
    ChooseActivity(aForm, aExercise);
    return tLessonPropertiesFrame::Instance();
  }
  QStringList DialogTexts() const
  {
    QStringList texts;
    for (const auto& call : fDialogs.Calls())
      texts << call.Text;
    return texts;
  }
  QString SaveRender(QWidget& aWidget, const QString& aName)
  {
    const QString folder = QStringLiteral(KV_TEST_OUTPUT_DIR "/screens/");
    QDir().mkpath(folder);
    const QString path = folder + aName + QStringLiteral(".png");
    aWidget.grab().save(path);
    return path;
  }

  std::vector<tShown> fShown;
  std::unique_ptr<tProgStrLines> fLines;
  tCourseAuthorProvider fPreviousAuthor;
};

}  // namespace kvCourseEditorTest
