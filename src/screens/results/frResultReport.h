#pragma once
// The report export panel of the students' results screen: the students and results the screen
// shows, exported as an HTML report that opens at once, or as CSV files in "KorvaneCSV" on the
// desktop (optionally with every single result when all results are selected).
//
// One frame exists, made by the first CreateShow and kept (FreeInstance at the program's end and
// in tests). Rectangle_Main is moved into the caller's widget, which positions it and parks it
// again (Park). The format and the switch keep their state between shows.
//
// Main thread only.

#include "foundation/uBasicDef.h"
#include "users/uResultsReport.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class tCtrlSwitch;

class tResultReportFrame : public QWidget
{
  Q_OBJECT
public:
  // Makes the frame on the first call, moves Rectangle_Main into aParent and prepares it for
  // aReportData (copied; the users it names belong to the caller and outlive the show).
  static tResultReportFrame* CreateShow(QWidget* aParent, const tResultReportData& aReportData);
  static tResultReportFrame* Instance();
  static void FreeInstance();

  void PrepareToShow(const tResultReportData& aReportData);
  // Takes Rectangle_Main out of its host again.
  void Park();
  bool IsShown() const;

  // ---- Handlers, public for the tests ----
  void Button_GenerateClick();
  void Radio_CsvExportChange();

  // The CSV destination: the desktop folder followed by "KorvaneCSV". When the desktop folder is
  // not known (none, or the home folder itself), the documents folder, else the home folder.
  static QString CsvFolder();
  static QString CsvFolderIn(const QString& aDesktop, const QString& aDocuments, const QString& aHome);
  // The destination is the desktop's (the destination line names it as the desktop).
  static bool CsvFolderOnDesktop();
  const tResultReportData& ReportData() const { return fReportData; }

  QFrame* Rectangle_Main = nullptr;
  QLabel* Label_Title = nullptr;
  QLabel* Label_CurrentSelection = nullptr;
  QLabel* Label_IncludeAllResults = nullptr;
  tCtrlSwitch* Switch_IncludeAllResults = nullptr;
  QLabel* Label_Format = nullptr;
  QRadioButton* Radio_HtmlExport = nullptr;
  QRadioButton* Radio_CsvExport = nullptr;
  QLabel* Label_Destination = nullptr;
  QPushButton* Button_Generate = nullptr;

private:
  tResultReportFrame();
  ~tResultReportFrame() override;

  void LanguageChanged(tSender aSender);
  void UpdateDestination();

  tResultReportData fReportData;
  std::unique_ptr<tReportGenerator> fReportGenerator;
  QPointer<QFrame> fMainGuard;
};
