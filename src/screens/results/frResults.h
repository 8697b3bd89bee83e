#pragma once
// The results browser: one user's stored results as a navigable list. The overview lists the
// user's result groups (all results, customised exercises, statistics, one row per course);
// a click opens a group's activities, modules, lessons and single results, with a breadcrumb of
// up to three steps above and filters for the date range and the exercise. It shows the login
// user's results (the home screen) or, for a teacher, one student's, reopened where the teacher
// was (tShowSpecificUserResults).
//
// One frame exists, made by the first CreateShow and kept (FreeInstance at the program's end and
// in tests); Rectangle_Main is moved into the host. Clicks on rows act 10 ms later; a row freed
// in between (a second click rebuilt the list) is skipped.
//
// Main thread only.

#include "foundation/uBasicDef.h"
#include "screens/results/frResultRows.h"
#include "users/uResults_Lists.h"

#include <QFrame>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class tCtrlComboBox;
class tFrameHosting;
class tOrganizedResults;
class tShowSpecificUserResults;
class tUserInfo;

class tResultsFrame : public QWidget
{
  Q_OBJECT
public:
  // Creates the frame on the first call, moves Rectangle_Main into aParent (filling it) and
  // shows the results (aSpecificUserData nullptr: the login user's). Not owning aSpecificUserData.
  static tResultsFrame* CreateShow(QWidget* aParent, tShowSpecificUserResults* aSpecificUserData);
  static tResultsFrame* Instance();
  static void FreeInstance();

  void ShowResults(tShowSpecificUserResults* aSpecificUserData);
  // The main window hides the browser: the user and tree are forgotten and the result columns'
  // widths are kept in the login user's preferences.
  void Aftershow();
  // The title the main window shows above the browser.
  const QString& Title() const { return fTitle; }

  // ---- Handlers, public for the tests ----
  // Queues the click of a row (10 ms later).
  void ListBox_ResultsItemClick(TListBoxItem* aItem);
  void DoListBoxClick(TListBoxItem* aItem);
  void Button_OverviewClick();
  void Button_SubStep1Click(QPushButton* aSender);
  void ComboBox_DateRangeChanged();
  void ComboBox_ActivityChanged();
  void Button_ReportClick();

  int NavigationSubLevel() const { return fNavigationSubLevel; }
  tFilterSettings& FilterSettings() { return fFilteredResultList.Filter(); }
  tListBoxColumns& ResultColumns() { return *fResultColumns; }
  tListBoxColumns& ModuleColumns() { return *fModuleColumns; }
  tResultSumBase* CurrentNode() const { return fCurrentNode; }
  // The module row of a node at a level whose group ID is aID; nullptr when none.
  frResults::tListBoxItemModule* FindModuleRow(tResultGroupIDtype aLevel, int64_t aID) const;

  QFrame* Rectangle_Main = nullptr;
  QFrame* Rectangle_Navigation = nullptr;
  QPushButton* Button_Overview = nullptr;
  std::array<QPushButton*, 3> Button_SubStep{};
  std::array<QWidget*, 3> Layout_Connect{};
  QWidget* Layout_Filters = nullptr;
  tCtrlComboBox* ComboBox_Activity = nullptr;
  tCtrlComboBox* ComboBox_DateRange = nullptr;
  QPushButton* Button_Report = nullptr;
  QFrame* Rectangle_TopBar = nullptr;
  QLabel* Label_Title = nullptr;
  QWidget* Layout_TitleResults = nullptr;
  QLabel* Label_TitleProgress = nullptr;
  QLabel* Label_TitleExerciseTime = nullptr;
  QLabel* Label_ExerciseTime = nullptr;
  QLabel* Label_TitleScore = nullptr;
  TListBox* ListBox_Results = nullptr;
  QLabel* Image_Tomorrow = nullptr;
  QLabel* Label_SkyIsLimit = nullptr;

protected:
  // Keeps the filters at the right of the bar and the tomorrow picture over the whole list.
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
  tResultsFrame();
  ~tResultsFrame() override;

  void LanguageChanged(tSender aSender);
  void ShowOverview();
  void SetNavigationSubLevel(int aLevel);
  void AddNavigationStep(tResultSumBase* aNode);
  void FillResultList(tResultSumBase* aNode);
  void ExpandModule(frResults::tListBoxItemModule* aRow, bool aExpand);
  void ExpandLesson(frResults::tListBoxItemLesson* aRow, bool aExpand);
  void ShowTitleValues(tResultSumBase* aNode);
  void ShowTomorrow(bool aShow);
  void UpdateListWidth();
  // Fits the module rows' title column to the list's width.
  void FitModuleColumns();
  // Sizes the lesson table's columns to the list's view (see the definition), then the content width.
  void FitResultColumns();
  // A column width the user chose (or the stored one) is kept as the width that column prefers.
  void ResultColumnWidthChanged();
  void ApplyFilterToTree();
  void ListBox_ResultsMouseMove(double aX, double aY);
  // The title area's labels and width, from the training time's caption and value.
  void PlaceTitleResults();
  void PaintTitleResults(QPainter& aCanvas);
  bool SelectedItemMatches(const tResultSumBase& aNode, const tShowSpecificUserResults& aRequest) const;
  // Reopens a student's place: the group, the activity and the module.
  void ReopenPlace(const tShowSpecificUserResults& aRequest);

  int fNavigationSubLevel = 0;
  TListBoxItem* fLastItemSelected = nullptr;
  tUserInfo* fUserShown = nullptr;
  tOrganizedResults* fOrganizedResults = nullptr;
  std::unique_ptr<tListBoxColumns> fModuleColumns;
  std::unique_ptr<tListBoxColumns> fResultColumns;
  // The widths the result columns prefer (defaults, stored or dragged by the user), which are kept
  // in the user's preferences; the widths the last fit gave them; the view width it fitted.
  tArrayOfInt fPreferredWidths;
  tArrayOfInt fFittedWidths;
  int fFittedViewWidth = -1;
  bool fFitting = false;
  std::array<tItemProcentBar, 2> fTitleProcentBars{};
  tFilteredResultList fFilteredResultList;
  QString fTitle;
  tResultSumBase* fCurrentNode = nullptr;
  std::array<tResultSumBase*, 3> fStepNodes{};
  QImage fTomorrowImage;
  tFrameHosting* fHosting = nullptr;
};
