#pragma once
// The teacher's assignment manager: a tree of the teacher's classes with their students (and the
// students in no class) on the left; on the right the course assigned to the selected class or
// student, with Add (choosing a course file in the course-file panel) and Clear. At most one
// course is assigned to a class or a student at a time. Under the service's interface 1.2 the
// assignments are records of their own; under 1.1 they travel inside the class or user record.
//
// One frame exists, made by the first CreateShow and kept (FreeInstance at the program's end and
// in tests); Rectangle_Main is moved into the host. The loading runs in OnNowVisible, which the
// main window calls once the frame is in view. Every synchronising call waits in the progress
// dialog's nested loop; the busy counter keeps tree changes and Refresh out meanwhile.
//
// Main thread only.

#include "foundation/uBasicDef.h"
#include "users/uAssignments.h"

#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class tCtrlSkinBtnIcon;
class QTreeWidget;
class QTreeWidgetItem;
class tClassInfo;
class tCloudCacheUser;
class tFrameHosting;

class tAssignmentManagerFrame : public QWidget
{
  Q_OBJECT
public:
  // The kinds of tree items (item data Qt::UserRole + 1); the tag (Qt::UserRole) is the class
  // ID or the user ID.
  enum class tItemKind : int { ikClass = 1, ikUser = 2, ikNoClass = 3 };

  static tAssignmentManagerFrame* CreateShow(QWidget* aParent, tShowWindowAction aShowWindowAction);
  static tAssignmentManagerFrame* Instance();
  static void FreeInstance();

  void PrepareToShow(tShowWindowAction aShowWindowAction);
  void OnNowVisible(tSender aSender);
  // The frame's own reports, the course-file panel's and the help overlay's.
  void ShowCloudCourseListAction(tSender aSender, tWindowShowing aWindow, bool aShow, tWindowShowingAction aAction,
                                 tNotifyEvent aEvent);

  // ---- Handlers, public for the tests ----
  void Button_RefreshClick();
  void TreeView_ClassListChange();
  void Button_AddAssignmentClick();
  void IconButton_ClearAssignmentClick();
  void SkinButton_HomeClick();
  void SkinButton_HelpClick();
  void Label_GoOnlineClick();
  // Sets the selected target's assignment to the course (0: none); the service's acceptance.
  bool SetAssignment(uint64_t aCourseID);

  int IsUpdating() const { return fIsUpdating; }
  int32_t SelectedUserID() const { return fSelectedUserID; }
  // The tree item of a class (nullptr: the no-class item) or of a user under it.
  QTreeWidgetItem* FindItem(int32_t aClassID, int32_t aUserID = -1) const;

  QFrame* Rectangle_Main = nullptr;
  QFrame* Rectangle_TopNavigation = nullptr;
  tCtrlSkinBtnIcon* SkinButton_Home = nullptr;
  QLabel* Label_Title = nullptr;
  tCtrlSkinBtnIcon* SkinButton_Help = nullptr;
  QWidget* Layout_LeftPane = nullptr;
  QLabel* Label_Classes = nullptr;
  QPushButton* SkinButton_Refresh = nullptr;
  QFrame* Rectangle_ClassList = nullptr;
  QTreeWidget* TreeView_ClassList = nullptr;
  QLabel* AniIndicator_ClassUpdate = nullptr;
  QLabel* Label_GoOnline = nullptr;
  QWidget* Layout_RightPane = nullptr;
  QLabel* Label_AssignmentsFor = nullptr;
  QFrame* Rectangle_Title = nullptr;
  QLabel* Label_ItemTitle = nullptr;
  QLabel* Label_Username = nullptr;
  QLabel* Label_PersonalAssignments = nullptr;
  QLabel* Label_AssignedCourseHeader = nullptr;
  QFrame* Rectangle_Assignment = nullptr;
  QLabel* Label_AssignedCourseTitle = nullptr;
  QLabel* Label_AssignedCourseProperties = nullptr;
  QPushButton* IconButton_ClearAssignment = nullptr;
  QPushButton* Button_AddAssignment = nullptr;
  QLabel* Label_AssignmentFooter = nullptr;
  QLabel* Label_ClassAssignTitle = nullptr;
  QLabel* Label_ClassAssignments = nullptr;
  // Shown in the right pane while no class or student is chosen: what to do.
  QLabel* Label_ChooseItem = nullptr;

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
  tAssignmentManagerFrame();
  ~tAssignmentManagerFrame() override;

  void LanguageChanged(tSender aSender);
  void BeginBusy();
  void EndBusy();
  void UpdateTitle();
  // The version check of the service's interface; false (after the warning) for another version.
  bool CheckApiVersion(const char* aCaller) const;
  void FillClassTree();
  void AddUserItems(QTreeWidgetItem* aParent, int32_t aClassID);
  void UpdateFromSelectedItem(QTreeWidgetItem* aSelected);
  void ShowAssignments(tClassInfo* aClass, tCloudCacheUser* aUser);
  void ShowSelectedItem();
  void OnCourseChosen(const QString& aFilename);
  void SetAssignedCourse(uint64_t aCourseID);

  tShowWindowAction fShowWindowAction;
  int fIsUpdating = 0;
  int32_t fSelectedUserID = -1;
  tFrameHosting* fHosting = nullptr;
};
