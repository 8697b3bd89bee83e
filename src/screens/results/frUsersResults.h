#pragma once
// The teacher's students' results screen: the students of one class of the teacher's online
// account with their sums (completed and passed lessons, training time, best score, attempts,
// score of all attempts), a statistics row with the mean and the median of every column, a
// choice of the result group (all results with a date range, or one course) and, in a lesson
// tree, one activity, module or lesson whose tone-definition details appear as extra columns.
// A double click on a student opens that student's results in the results browser; the report
// button opens the report export panel.
//
// The rows:
// - tUserListBoxItem: one student (a cached online user, not owned) with the values of the node
//   its result tree has selected;
// - tUserStatisticsListBoxItem: the last row, mean and median of each sum column.
//
// One frame exists, made by the first CreateShow and kept (FreeInstance at the program's end and
// in tests); Rectangle_Main is moved into the host. Every synchronising call waits in the
// progress dialog's nested loop, so clicks and change events arrive meanwhile: the busy counter
// and the delay timer keep them from starting work.
//
// Main thread only.

#include "controls/uCustomListBoxItems.h"
#include "foundation/uBasicDef.h"
#include "foundation/uOSCommon_Notify.h"
#include "users/uCloudCacheUsers.h"
#include "users/uResultsView.h"
#include "users/uResults_Lists.h"
#include "users/uUserInfo.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QMenu;
class QAction;
class QPushButton;
class tCtrlSkinBtnIcon;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class tFrameHosting;
class tShowSpecificUserResults;

using tUsersStatistics = tEnumArray<tUserColumnID, tUserColumnStatistics>;

// ---------------------------------------------------------------------------------------------
// Rows

class tUserListBoxItem : public tCustomListBoxItem
{
  Q_OBJECT
public:
  static constexpr int cRowHeight = 36;
  static constexpr tAlphaColor cBarColor = 0xFF0066FF;
  static constexpr tAlphaColor cAttemptedColor = 0xFF808080;

  // aOwner must be a list box, which takes the row as its last row (another owner: an internal
  // warning and the row has no parent). No values yet.
  tUserListBoxItem(QWidget* aOwner, tCloudCacheUser* aCloudCacheUser, tListBoxColumns* aColumns);

  void SelectResultRootItem(const tMergedRootItem* aMergedRootItem);
  // nullptr or empty: no detail columns.
  void ApplySelection(const tDetailedResultIDs* aAllDetailedItems);
  void ApplyFilter(const tFilterSettings* aResultFilter);
  void UpdateFromResults();

  tCloudCacheUser* CloudCacheUser() const { return fCloudCacheUser; }
  // For the tests: the painted fields and bars.
  const std::vector<tItemTextField>& TextFields() const { return fTextFields; }
  const std::vector<tItemProcentBar>& ProcentBars() const { return fProcentBars; }

  std::function<void(tUserListBoxItem* aRow)> OnDoubleClick;
  std::function<void(tUserListBoxItem* aRow, QMouseEvent* aEvent)> OnMouseDown;

protected:
  void mouseDoubleClickEvent(QMouseEvent* aEvent) override;
  void mousePressEvent(QMouseEvent* aEvent) override;
  void mouseMoveEvent(QMouseEvent* aEvent) override;

private:
  void ConfigDetailColumns(const tDetailedResultIDs* aDetailedItems);

  tCloudCacheUser* fCloudCacheUser;  // not owned
  const tDetailedResultIDs* fDetailedItems = nullptr;
};

class tUserStatisticsListBoxItem : public tCustomListBoxItem
{
  Q_OBJECT
public:
  static constexpr tAlphaColor cBackground = 0xFFDDDDDD;
  static constexpr tAlphaColor cTopLine = 0xFFCCCCCC;

  // The caller puts the row into its list.
  tUserStatisticsListBoxItem(QWidget* aOwner, tListBoxColumns* aColumns, int aDeltaheight);

  // aAnyResults false (no listed student has results for the group shown): every column says that
  // there are none instead of averaging nothing.
  void UpdateFromData(const tUsersStatistics& aUsersStatistics, bool aAnyResults);
  void Paint(QPainter& aCanvas) override;

  const std::vector<tItemTextField>& TextFields() const { return fTextFields; }
};

// ---------------------------------------------------------------------------------------------
// Screen

using tShowUserDataEvent =
    std::function<void(tSender aSender, tShowSpecificUserResults* aUserData, tShowFinishProc aShowFinishedProc)>;

class tUsersResultsFrame : public QWidget
{
  Q_OBJECT
public:
  // The date-range items' days-back codes, in order; the last is the custom range.
  static constexpr int cDaysBackAllTime = -10000;
  static constexpr int cDaysBackCustom = 2;
  static constexpr int cTimerNone = 0, cTimerRefresh = 1, cTimerFullRefresh = 2, cTimerQuickRefresh = 3;

  static tUsersResultsFrame* CreateShow(QWidget* aParent, tShowWindowAction aShowWindowAction);
  static tUsersResultsFrame* Instance();
  static void FreeInstance();

  void PrepareToShow(tShowWindowAction aShowWindowAction);
  // The shown event: the cached students, the changed ones from the service, a quick refresh.
  void LoadUsers(tSender aSender);

  tShowUserDataEvent fShowUserDataEvent;

  // ---- Handlers, public for the main window and the tests ----
  void SkinButton_ReportClick();
  void SkinButton_HomeClick();
  void SkinButton_HelpClick();
  void SkinButton_RefreshMouseUp(Qt::KeyboardModifiers aModifiers);
  void Timer_DelayFunctionTimer();
  void ComboBox_ClassesChange();
  void ComboBox_RootElementsChange();
  void ComboBox_DateRangeChange();
  void DateEdit_FromChange(QDateEdit* aSender);
  void TreeView_LessonChange();
  void ListBox_UsersItemDblClick(tUserListBoxItem* aRow);
  void ListBox_UsersItemMouseDown(tUserListBoxItem* aRow, Qt::MouseButton aButton);
  void MenuItem_ViewAllResultsClick();
  void DoColumnClicked(int aColumn);
  void GUINotify(tSender aSender, tGUINotifyEventType aEventType);
  void ShowAllResultsForUser(tCloudCacheUser* aUser);
  // The students of the selected class, sorted as the list is.
  void FilterUsers();
  // Results downloaded when older than aMinSecSinceLast (online), trees built, the date filter
  // applied, the merged groups and the list rebuilt (public for the bench).
  void UpdateUsers(int aMinSecSinceLast, bool aHardRefresh);
  void QuickRefresh();

  // ---- State for the tests ----
  int IsUpdating() const { return fIsUpdating; }
  tCloudFilteredUsers& FilteredUserList() { return fFilteredUserList; }
  tMergedOrganizedStructure& MergedStructure() { return *fMergedOrganizedStructure; }
  tListBoxColumns& UserColumns() { return *fUserColumns; }
  tFilterSettings& ResultFilter() { return *fResultFilter; }
  const std::vector<tUserListBoxItem*>& UserItems() const { return fUserItems; }
  tUserStatisticsListBoxItem* StatisticsItem() const { return fUserListboxStatisticsItem; }
  tColumnHeaderListBoxItem* ColumnHeader() const { return fUserListboxColumnHeader; }
  int CustomDateRangeIndex() const { return fCustomDateRangeIndex; }

  QFrame* Rectangle_Main = nullptr;
  QFrame* Rectangle_TopNavigation = nullptr;
  QLabel* Label_Title = nullptr;
  tCtrlSkinBtnIcon* SkinButton_Home = nullptr;
  tCtrlSkinBtnIcon* SkinButton_Help = nullptr;
  QFrame* Rectangle_Toolbar = nullptr;
  QLabel* Label_Students = nullptr;
  QComboBox* ComboBox_Classes = nullptr;
  QPushButton* SkinButton_Report = nullptr;
  QPushButton* SkinButton_Refresh = nullptr;
  QLabel* AniIndicator_UserUpdate = nullptr;
  QLabel* Label_ShowingResultsTitle = nullptr;
  QLabel* Label_ShowingResultsFor = nullptr;
  QLabel* Label_DateRange = nullptr;
  QComboBox* ComboBox_DateRange = nullptr;
  QDateEdit* DateEdit_From = nullptr;
  QLabel* Label_Dash = nullptr;
  QDateEdit* DateEdit_To = nullptr;
  QLabel* Label_Results = nullptr;
  QComboBox* ComboBox_RootElements = nullptr;
  QFrame* Rectangle_Listbox = nullptr;
  TListBox* ListBox_Users = nullptr;
  QMenu* PopupMenu_User = nullptr;
  QAction* MenuItem_ViewAllResults = nullptr;
  QFrame* Rectangle_Lessons = nullptr;
  QTreeWidget* TreeView_Lesson = nullptr;
  QTimer* Timer_DelayFunction = nullptr;

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
  tUsersResultsFrame();
  ~tUsersResultsFrame() override;

  void LanguageChanged(tSender aSender);
  void ShowWindowAction(tWindowShowing aWindow, bool aShow, tWindowShowingAction aAction, tNotifyEvent aEvent);
  void BeginBusy();
  void EndBusy();
  void Refresh(bool aFull);
  void FillClassesCombo();
  void SetComboSelectedClassID(int aClassID);
  void FillRootElementsCombo();
  void SelectRootElementItem(const tMergedRootItem* aRoot);
  void SelectUsersRootResults(tMergedRootItem* aRoot);
  void FillLessonTree(tMergedSubItem* aSubItem);
  void AddTreeItems(QTreeWidgetItem* aParent, tMergedSubItem* aSubItem);
  void TreeView_LessonItemClick(QTreeWidgetItem* aItem);
  void SelectSubItem(int32_t aPosition);
  void FillUsersList(bool aWithValues);
  void UpdateStatistics();
  void UpdateListWidth();
  void ColumnWidthChanged(tSender aSender);
  void ShowDateRange(bool aVisible);
  // The breadcrumb of what the list shows; its title "Showing results for" only above a breadcrumb.
  void SetShowingResultsFor(const QString& aCrumbs);
  void SetDaysBack(int aDaysBack);
  void ShowDateEdits();
  void ApplyFilterToRows();
  void StoreUserSettings();
  void CloseReportPanel();
  void UpdateTitle();

  int fCustomDateRangeIndex = 0;
  tShowWindowAction fShowWindowAction;
  tCloudFilteredUsers fFilteredUserList;
  std::vector<tUserListBoxItem*> fUserItems;
  tColumnHeaderListBoxItem* fUserListboxColumnHeader = nullptr;
  tUserStatisticsListBoxItem* fUserListboxStatisticsItem = nullptr;
  std::unique_ptr<tMergedOrganizedStructure> fMergedOrganizedStructure;
  std::unique_ptr<tListBoxColumns> fUserColumns;
  std::unique_ptr<tFilterSettings> fResultFilter;
  int fIsUpdating = 0;
  tUserListBoxItem* fSelectedRow = nullptr;
  // The report panel's students (wrappers of the listed students).
  std::vector<std::unique_ptr<tUserInfoReportUser>> fReportUsers;
  int fSortColumnPending = -1;
  tFrameHosting* fHosting = nullptr;
  QPointer<QFrame> fMainGuard;
};
