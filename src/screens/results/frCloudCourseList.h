#pragma once
// The course files of the teacher's online account as a sortable grid, in two modes:
// - clmManage (the main window's teacher menu): upload a course file, download one, delete one,
//   refresh the list; OK closes;
// - clmOpen (the assignment manager): the same plus Cancel; OK takes the selected course file
//   (fSelectedWorkbook, read by the caller when the panel reports itself hidden).
// An overlay: a translucent layer over the caller's widget with a centred dialog rectangle that
// can be resized from its right and bottom edges. Not modal; it reports wsCloudfileManager shown
// and hidden through the caller's tShowWindowAction. Every transfer waits in the progress dialog.
//
// One panel exists, made by the first CreateShow and kept (FreeInstance at the program's end and
// in tests). Main thread only.

#include "foundation/uBasicDef.h"
#include "online/uCloudCourseCache.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class QTableWidget;

enum class tCloudCourseListMode : uint8_t { clmOpen, clmManage };
KV_ENUM_LAST(tCloudCourseListMode, clmManage)

class tCloudCourseList : public QWidget
{
  Q_OBJECT
public:
  static constexpr int cMinWidth = 400;
  static constexpr int cEdgeMargin = 50;

  // aInitialFilename is not used: every show starts with no chosen file.
  static tCloudCourseList* CreateShow(QWidget* aParent, tCloudCourseListMode aMode,
                                      tShowWindowAction aShowWindowAction, const QString& aInitialFilename);
  static tCloudCourseList* Instance();
  static void FreeInstance();

  void PrepareToShow(tCloudCourseListMode aMode, tShowWindowAction aShowWindowAction);
  void FillGrid();

  // ---- Handlers, public for the tests ----
  void StringGrid_CoursesSelChanged();
  void StringGrid_CoursesHeaderClick(int aColumn);
  void Button_RefreshClick();
  void Button_UploadClick();
  void Button_DownloadClick();
  void Button_DeleteClick();
  void Button_OkClick(QPushButton* aSender);
  // The resize of the dialog rectangle (positions relative to Rectangle_Window; aGlobal absolute).
  void Rectangle_WindowMouseMove(QPointF aLocal, QPointF aGlobal);
  void Rectangle_WindowMouseDown(QPointF aGlobal);
  void Rectangle_WindowMouseUp();

  // The file name of the selected row; empty without one.
  QString SelectedFilename() const;
  tCloudCourseListMode Mode() const { return fMode; }
  tCourseProperty SortColumn() const { return fSortColumn; }

  QString fSelectedWorkbook;

  QFrame* Rectangle_Main = nullptr;
  QFrame* Rectangle_Window = nullptr;
  QLabel* Label_Title = nullptr;
  QLabel* Label_ListHeader = nullptr;
  QTableWidget* StringGrid_Courses = nullptr;
  QPushButton* Button_Upload = nullptr;
  QPushButton* Button_Download = nullptr;
  QPushButton* Button_Delete = nullptr;
  QPushButton* SkinButton_Refresh = nullptr;
  QPushButton* Button_Cancel = nullptr;
  QPushButton* Button_Ok = nullptr;

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
  tCloudCourseList();
  ~tCloudCourseList() override;

  void LanguageChanged(tSender aSender);
  void ShowWindowAction(tWindowShowing aWindow, bool aShow, tWindowShowingAction aAction, tNotifyEvent aEvent);
  void SelectFilename(const QString& aFilename);
  void PlaceWindow(int aWidth, int aHeight);

  tCloudCourseListMode fMode = tCloudCourseListMode::clmManage;
  tShowWindowAction fShowWindowAction;
  tCourseProperty fSortColumn = tCourseProperty::cpoTitle;
  double fMouseRefX = 0;
  double fMouseRefY = 0;
  Qt::CursorShape fResizeCursor = Qt::ArrowCursor;
  QPointer<QWidget> fHost;
  QPointer<QFrame> fMainGuard;
};
