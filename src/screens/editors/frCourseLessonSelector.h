#pragma once
// The lesson selector of the course editor: in a first step the user chooses a course (a
// standard course or a course file), in a second step the modules and lessons to take from it, in
// a tree with check marks, looking at each lesson's properties and description. The editor reads
// the result (ModalResult, Course, GetCheckedLessons) when the selector asks to be hidden.
//
// One selector per process, created on first use (the standard courses are listed then, once);
// each showing starts in the first step. The chosen course belongs to the course cache. Main
// thread only.

#include "courses/uCourse.h"
#include "foundation/uBasicDef.h"
#include "foundation/uOSDialogs.h"

#include <QWidget>

#include <memory>
#include <vector>

class QFrame;
class QLabel;
class QPushButton;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;
class TListBox;
class tFrameHosting;

class tCourseLessonSelectorFrame : public QWidget
{
  Q_OBJECT
public:
  // What a tree item holds.
  enum class tItemKind { ikExercise, ikModule, ikLesson };

  static tCourseLessonSelectorFrame* CreateShow(QWidget* aParent, tBoolean2NotifyEvent aShowHideAction);
  static tCourseLessonSelectorFrame* Instance();
  static void FreeInstance();

  void PrepareToShow(QWidget* aParent, tBoolean2NotifyEvent aShowHideAction);
  // The check marks of the tree, shaped like the course; nullptr (and a warning) without a course.
  std::unique_ptr<tCourseLessonsChecked> GetCheckedLessons() const;
  tModalResult ModalResult() const { return fModalResult; }
  tCourse* Course() const { return fCourse; }
  // Moves the main rectangle back into the selector once the editor has hidden it.
  void Park();

  // ---- Buttons (public for the editor's keys and the tests) ----
  void Button_InsertClick();
  void Button_BrowseClick();
  void Button_CancelClick();
  // The courses of the course list, in list order.
  const std::vector<tCourse*>& ListedCourses() const { return fListedCourses; }
  bool IsCourseChoiceShown() const;
  static tItemKind ItemKind(const QTreeWidgetItem* aItem);

  QFrame* Rectangle_Main = nullptr;
  QFrame* Rectangle_TopBar = nullptr;
  QLabel* Label_Title = nullptr;
  QWidget* Layout_CourseChoice = nullptr;
  QLabel* Label_ChooseCourse = nullptr;
  TListBox* ListBox_CourseList = nullptr;
  QPushButton* Button_Browse = nullptr;
  QWidget* Layout_LessonChoice = nullptr;
  QLabel* Label_CourseTitle = nullptr;
  QLabel* Label_ChooseLesson = nullptr;
  QTreeWidget* TreeView_FullCourse = nullptr;
  QLabel* Label_LessonTitle = nullptr;
  QLabel* Label_InstructionLesson = nullptr;
  QLabel* Label_LessonPropTitles = nullptr;
  QLabel* Label_LessonPropValues = nullptr;
  QTextBrowser* HtPanel_LessonDescription = nullptr;
  QPushButton* Button_Cancel = nullptr;
  QPushButton* Button_Insert = nullptr;

private:
  tCourseLessonSelectorFrame();
  ~tCourseLessonSelectorFrame() override;
  void LanguageChanged(tSender aSender);
  void FillCourseList();
  void ShowCourseChoice(bool aShow);
  void SetCourse(tCourse* aCourse);
  void FillCourseTree();
  QTreeWidgetItem* AddModuleItem(QTreeWidgetItem* aParent, const tCourseModule& aModule, int aPosition);
  void TreeView_FullCourseChangeCheck(QTreeWidgetItem* aItem);
  void TreeView_FullCourseChange();
  void ShowLessonDetails(const tCourseLesson* aLesson, const tCourseModule* aModule);

  bool fIsUpdating = false;
  tBoolean2NotifyEvent fShowHideAction;
  tModalResult fModalResult = mrCancel;
  tCourse* fCourse = nullptr;
  std::vector<tCourse*> fListedCourses;
  tFrameHosting* fHosting = nullptr;
};
