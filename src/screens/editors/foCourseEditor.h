#pragma once
// The course editor window: a teacher builds a course of modules, each an ordered list of
// lessons. The left part lists the modules, each expanded module followed by its lessons; the
// right part edits the selected lesson — its properties in the lesson properties panel and its
// exercise setup in the embedded setup screen. The course itself, its files and the lesson plan
// belong to the view model (tVMCourseEditor). The course-level commands (new, open, save, save
// as, recent files, the pop-up layer, clipboard texts, lesson plan, help, dividers and resizing,
// window placement) are in foCourseEditor_Commands.cpp.
//
// One window per process, made by the first CreateShow and kept until the program ends
// (FreeInstance); every CreateShow prepares it again and runs it modally. The lesson in edit is
// an owned copy of the selected lesson: the panels change only the copy, CheckSaveLesson writes
// it back into the course. Main thread only.

#include "controls/uCustomListBoxItems.h"
#include "foundation/uBasicDef.h"
#include "foundation/uOSCommon_Notify.h"
#include "screens/editors/uVMCourseEditor.h"

#include <QDialog>
#include <QImage>
#include <QPointer>

#include <array>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPropertyAnimation;
class tCourseLesson;
class tCourseModule;
class tCtrlComboBox;
class tCtrlSkinBtnIcon;
class tCustomExSetupPresets;
enum class tExSetupSettingID : uint8_t;

namespace foCourseEditor {

// A module of the course: its title, numbered when the course header asks for it (option 0).
class tListBoxItemModule : public tCustomExpandListBoxItem
{
  Q_OBJECT
public:
  static constexpr int cHeight = 40;

  // Appends itself to aOwner (the list) and takes the module's state.
  tListBoxItemModule(QWidget* aOwner, tListBoxColumns* aColumns, tCourseModule* aModule, bool aShowModuleNumber);

  // A module without lessons cannot expand; one that gained lessons can (collapsed); an expanded
  // or collapsed row keeps its state. The text is the title, "%d: %s" with the number first.
  void UpdateFromModule();
  tCourseModule* Module() const { return fModule; }

private:
  tCourseModule* fModule;
  bool fShowModuleNumber;
};

// A lesson of an expanded module: its numbered title.
class tListBoxItemLesson : public tCustomListBoxItem
{
  Q_OBJECT
public:
  static constexpr int cHeight = 28;

  // Belongs to no list (the caller inserts it).
  tListBoxItemLesson(QWidget* aOwner, tListBoxColumns* aColumns, tCourseLesson* aLesson);

  void UpdateFromLesson(bool aInvalidate);
  tCourseLesson* Lesson() const { return fLesson; }

private:
  tCourseLesson* fLesson;
};

}  // namespace foCourseEditor

class tCourseEditorForm : public QDialog
{
  Q_OBJECT
public:
  using tListBoxItemModule = foCourseEditor::tListBoxItemModule;
  using tListBoxItemLesson = foCourseEditor::tListBoxItemLesson;

  // The client area at design time (below the menu bar).
  static constexpr int cClientWidth = 1170;
  static constexpr int cClientHeight = 652;
  // The client's first height where the screen has room for it (its available height less
  // cScreenMargin for the title and menu bars): the lesson's questions and settings (378 px of
  // rows) whole over the exercise setup's least height.
  static constexpr int cRoomyClientHeight = 800;
  static constexpr int cScreenMargin = 100;
  static constexpr int cTopBarHeight = 50;
  static constexpr int cDividerWidth = 7;
  static constexpr int cHeaderHeight = 30;
  // The least height the exercise setup keeps below the lesson's properties when they grow to
  // show their rows.
  static constexpr int cExSetupLeastHeight = 200;
  // The height of the instructions' arrow (its width follows the picture's proportions).
  static constexpr int cArrowHeight = 90;
  static constexpr int cMinFormWidth = 1024;
  static constexpr int cMinFormHeight = 600;

  // Makes the window on the first call (kept until FreeInstance), prepares it and runs it
  // modally; returns when it has closed.
  static void CreateShow(tShowWindowAction aShowWindowAction, tCustomExSetupPresets* aExSetupPresets);
  // The window, nullptr before the first CreateShow (or Create).
  static tCourseEditorForm* Instance();
  // Makes the window without showing it (tests; CreateShow calls it).
  static tCourseEditorForm* Create();
  static void FreeInstance();
  // The pop-up layer slides in and out over 0.2 s; tests switch that off (then immediate).
  static void SetAnimatePopUp(bool aValue);
  static bool AnimatePopUp();

  // Stores both, reports the window, fills the recent files, starts with a new course.
  void PrepareToShow(tShowWindowAction aShowWindowAction, tCustomExSetupPresets* aExSetupPresets);
  // Every visibility report of the window and its pop-ups passes here.
  void ShowWindowAction(tSender aSender, tWindowShowing aWindow, bool aShow, tWindowShowingAction aAction,
                        tNotifyEvent aEvent);

  // ---- Rows ----
  void FillLessonList();
  void UpdateListItems();
  void EditLessonItem(tListBoxItemLesson* aRow);
  void CheckSaveLesson();
  void GetSelectedItems(tListBoxItemModule*& aModuleRow, tListBoxItemLesson*& aLessonRow) const;
  void EnableActions(bool aLesson, bool aModule);
  tListBoxItemModule* AddModuleItem(tCourseModule* aModule);
  void ExpandModuleItem(tListBoxItemModule* aRow);
  void CollapseModuleItem(tListBoxItemModule* aRow);
  // The list index of the first module row after aRow; -1 when none or aRow is nullptr.
  int NextModuleItemIndex(TListBoxItem* aRow) const;
  tListBoxItemModule* FindModuleItem(int aModuleIndex) const;
  // The activity shown: the exercise of the activity list's selected row, excNone without one.
  tExerciseID CurrentActivity() const { return GetSelectedActivity(); }

  // ---- Module and lesson commands ----
  void AddModule();
  void RenameModule();
  void CloneModule();
  void DeleteModule();
  void AddLesson();
  void CloneLesson();
  void DeleteLesson();
  // Ctrl held: ±100 (into the neighbouring module).
  void LessonUpClick();
  void LessonDownClick();
  void MoveSelectedItem(int aOffset);
  void MoveModule(int aSrc, int aDst);
  void MoveLesson(int aSrcModule, int aDstModule, int aSrcLesson, int aDstLesson);

  // ---- The lesson in edit ----
  void ComboBox_LessonActivityChange();
  void ExerciseIdChanged(tExerciseID aExerciseID);
  void ShowExerciseSetup();
  void DoScoreQuestionListChanged(tSender aSender, tExSetupSettingID aSetting, int aValue);

  // ---- Course commands (foCourseEditor_Commands.cpp) ----
  bool CheckSaveCourse();
  void NewCourse();
  void UpdateCaption();
  void UpdateCourseLabels();
  void FillCourseActivityList();
  void SetSelectedActivity(tExerciseID aExerciseID);
  tExerciseID GetSelectedActivity() const;
  void ComboBox_CourseActivityChange();
  void OpenCourseDialog();
  void MenuItem_RecentClick(QAction* aItem);
  void OpenCourseFile(const QString& aFileName);
  void UpdateRecentFilesMenu();
  bool SaveCourse();
  bool SaveCourseAs();
  void ShowHidePopUp(bool aShow, bool aAnimate);
  void ShowCourseProperties();
  void CoursePropertiesShowHide(tSender aSender, bool aShow, bool aAnimate);
  void ImportLessons();
  void LessonSelectorShowHide(tSender aSender, bool aShow, bool aAnimate);
  void ExportClipBoard();
  void ImportClipBoard();
  void CoursePlanReport();
  void ShowHelp();
  int ClampContentWidth(int aWidth);
  void SetTopPanelHeight(int aHeight);
  double TopPanelShare() const { return fTopPanelShare; }
  void GUINotify(tSender aSender, tGUINotifyEventType aEventType);

  tVMCourseEditor& VM() const { return *fVMCourseEditor; }
  tCourseLesson* LessonCopyInEdit() const { return fLessonCopyInEdit.get(); }
  tListBoxItemLesson* LessonItemInEdit() const { return fLessonItemInEdit; }
  QWidget* PopUpWindowShown() const { return fPopUpWindowShown; }
  tListBoxColumns& ModuleColumns() const { return *fModuleColumns; }
  tListBoxColumns& LessonColumns() const { return *fLessonColumns; }

  // ---- Components ----
  QMenuBar* MenuBar = nullptr;
  QMenu* Menu_File = nullptr;
  QMenu* Menu_Module = nullptr;
  QMenu* Menu_Lesson = nullptr;
  QMenu* Menu_Tools = nullptr;
  QMenu* PopupMenu_LessonList = nullptr;
  QAction* Action_CourseNew = nullptr;
  QAction* Action_CourseOpen = nullptr;
  QAction* Action_CourseSave = nullptr;
  QAction* Action_CourseSaveAs = nullptr;
  QAction* Action_CourseProperties = nullptr;
  QAction* Action_Quit = nullptr;
  QAction* Action_ModuleNew = nullptr;
  QAction* Action_ModuleRename = nullptr;
  QAction* Action_ModuleClone = nullptr;
  QAction* Action_ModuleDelete = nullptr;
  QAction* Action_ModuleUp = nullptr;
  QAction* Action_ModuleDown = nullptr;
  QAction* Action_LessonNew = nullptr;
  QAction* Action_LessonClone = nullptr;
  QAction* Action_LessonDelete = nullptr;
  QAction* Action_LessonUp = nullptr;
  QAction* Action_LessonDown = nullptr;
  std::array<QAction*, 4> MenuItem_Recent{};
  QAction* MenuItem_ImportLessons = nullptr;
  QAction* MenuItem_CoursePlanReport = nullptr;
  QAction* MenuItem_ImportClipBoard = nullptr;
  QAction* MenuItem_ExportClipBoard = nullptr;

  QWidget* Layout_Main = nullptr;
  QWidget* Rectangle_Topbar = nullptr;
  QLabel* Label_LessonButtons = nullptr;
  QLabel* Label_ModuleButtons = nullptr;
  std::array<tCtrlSkinBtnIcon*, 5> SkinButton_Lesson{};
  std::array<tCtrlSkinBtnIcon*, 5> SkinButton_Module{};
  QLabel* Label_CourseTitle = nullptr;
  QLabel* Label_CourseDescription = nullptr;
  tCtrlSkinBtnIcon* SkinButton_Help = nullptr;
  QWidget* Layout_LessonList = nullptr;
  QWidget* Rectangle_CourseActivity = nullptr;
  QComboBox* ComboBox_CourseActivity = nullptr;
  TListBox* ListBox_LessonList = nullptr;
  QLabel* Label_LessonListHint = nullptr;
  QWidget* Rectangle_Content = nullptr;
  QWidget* Rectangle_Divider = nullptr;
  QWidget* Layout_TopPanel = nullptr;
  QLabel* Label_TopHeader = nullptr;
  QWidget* Layout_LessonProperties = nullptr;
  QWidget* Rectangle_DividerHoriz = nullptr;
  QLabel* Label_BottomHeader = nullptr;
  tCtrlComboBox* ComboBox_LessonActivity = nullptr;
  QWidget* Rectangle_ExSetup = nullptr;
  QWidget* Layout_Instructions = nullptr;
  QLabel* Text_Instructions = nullptr;
  QLabel* Image_Arrow = nullptr;
  QWidget* Rectangle_PopUp = nullptr;
  QPropertyAnimation* FloatAnimation_PopUp = nullptr;

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
  void closeEvent(QCloseEvent* aEvent) override;
  void hideEvent(QHideEvent* aEvent) override;
  // The window's place is known once shown: the content width is computed again.
  void showEvent(QShowEvent* aEvent) override;
  // Escape closes through the close query too.
  void reject() override;

private:
  tCourseEditorForm();
  ~tCourseEditorForm() override;

  void BuildMenus();
  void BuildTopBar();
  void BuildLists();
  void BuildContent();
  void FormCreate();
  void LanguageChanged(tSender aSender);
  void FillLessonActivityCombo();
  // Places the parts of the client area from the content width and the top panel's share.
  void LayoutClient();
  // Gives Image_Arrow the arrow picture made for its size at the screen's scale (again only when
  // that size or scale changed).
  void UpdateArrowPicture();
  void FormResize();
  void UpdateColumnWidths();
  void ListBox_LessonListChange();
  // The row-click treatment of a mouse press on the list; true when the press was consumed.
  bool ListBoxMouseDown(QPointF aViewportPoint, bool aDoubleClick);
  bool ListBoxKeyDown(int aKey);
  void ListBox_ModeItemDblClick();
  bool FormCloseQuery();
  void PopUpAnimationFinished();
  void DividerMouse(QWidget* aDivider, QEvent* aEvent);
  void PlacePopUpPanel();

  std::unique_ptr<tVMCourseEditor> fVMCourseEditor;
  tShowWindowAction fShowWindowAction;
  tCustomExSetupPresets* fExSetupPresets = nullptr;
  tListBoxItemLesson* fLessonItemInEdit = nullptr;
  std::unique_ptr<tCourseLesson> fLessonCopyInEdit;
  std::unique_ptr<tListBoxColumns> fModuleColumns;
  std::unique_ptr<tListBoxColumns> fLessonColumns;
  bool fIsUpdating = false;
  QPointer<QWidget> fPopUpWindowShown;
  int fFormWidth = -1;
  int fFormPositionX = -1;
  double fTopPanelShare = 0.4;
  int fContentWidth = 950;
  int fDividerTag = -1;
  int fDividerHorizTag = -1;
  bool fPopUpHiding = false;
  bool fSetupScreenShown = false;
  // The instructions' arrow as loaded, pointing up.
  QImage fArrowPicture;
};
