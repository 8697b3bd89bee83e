// The results browser.
#include "screens/results/frResults.h"

#include "controls/uCtrlComboBox.h"
#include "controls/uCtrlPaint.h"
#include "exercises/uExcList.h"
#include "foundation/uAssetContainer.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Forms.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "kernel/uKorKernel.h"
#include "screens/editors/uFrameHosting.h"
#include "screens/results/uVMResults.h"
#include "users/uLogin.h"
#include "users/uResultsReport.h"
#include "users/uResultsTree.h"
#include "users/uResultsView.h"
#include "users/uUserInfo.h"
#include "users/uUserPreferences.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

using frResults::tListBoxItemLesson;
using frResults::tListBoxItemModule;
using frResults::tResultType;

namespace {

// The single frame. The first CreateShow makes it and FreeInstance deletes it.
tResultsFrame* gResultsFrame = nullptr;

// Passed to every column header row made for the lesson table.
constexpr int cRowDeltaHeader = -8;
// FitButtonWidth never makes a breadcrumb button narrower than this.
constexpr int cMinStepWidth = 100;
// The module rows' title column: its least width, and the gap its row keeps to the list's right edge.
constexpr int cModuleTitleMinWidth = 200;
// Keeps the module rows' last bar this far inside the list's right edge.
constexpr int cModuleRightMargin = 10;
// The lesson table's locked first column, where the marks of passed and failed lessons stand.
constexpr int cExpandColumnWidth = 40;
// The width the lesson table's name column keeps before the other columns give back room, and the
// least it narrows to when they have nothing more to give (then the table scrolls sideways).
constexpr int cLessonTitleMinWidth = 180;
// The lesson names narrow to this only after every other column has given back all it can.
constexpr int cLessonTitleFloorWidth = 120;

// A widget whose painting is the frame's.
class tPaintBox : public QWidget
{
public:
  using QWidget::QWidget;
  // When empty, the box paints nothing.
  std::function<void(QPainter&)> OnPaint;

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    if (OnPaint)
      OnPaint(painter);
  }
};

// The link between two breadcrumb buttons: two black circles and a line.
class tConnectLink : public QWidget
{
public:
  using QWidget::QWidget;

protected:
  // Circles of radius 4 stand 6 in from each end at half height, joined by a 2-pixel line.
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2));
    const double middle = height() / 2.0;
    painter.drawLine(QPointF(6, middle), QPointF(width() - 6, middle));
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPointF(6, middle), 4, 4);
    painter.drawEllipse(QPointF(width() - 6, middle), 4, 4);
  }
};

// Plain text, so titles show exactly as given; white on a transparent background.
QLabel* MakeLabel(QWidget* aParent, const char* aName, int aPointSize)
{
  auto* label = new QLabel(aParent);
  label->setObjectName(QString::fromLatin1(aName));
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPointSize(aPointSize);
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("color: #FFFFFFFF; background: transparent;"));
  return label;
}

// The disabled style is blue. SetNavigationSubLevel disables the current level's button, so the
// blue button marks where the user is.
QPushButton* MakeStepButton(QWidget* aParent, const QString& aName)
{
  auto* button = new QPushButton(aParent);
  button->setObjectName(aName);
  button->resize(130, 22);
  button->setStyleSheet(
      QStringLiteral("QPushButton { background: #FF5A5A5A; color: #FFFFFFFF; border: 1px solid #FF1A1A1A;"
                     " border-radius: 11px; padding: 0 10px; }"
                     "QPushButton:disabled { background: #FF0066FF; color: #FFFFFFFF; }"));
  return button;
}

void FitButtonWidth(QPushButton* aButton)
{
  // Width is the text's advance plus 24, but at least 100: text 60 wide gives 100, text 120 wide
  // gives 144. The height stays 22.
  aButton->resize(std::max(cMinStepWidth, aButton->fontMetrics().horizontalAdvance(aButton->text()) + 24), 22);
}

tLoginUser* LoginUser()
{
  // Yields nullptr when there are no local users.
  return gLocalUsers ? gLocalUsers->LoginUser() : nullptr;
}

bool IsCourseNode(tResultContentType aType)
{
  // These four content types count as course nodes. SelectedItemMatches compares them by course ID
  // rather than by type.
  return aType == tResultContentType::rctGuessMixedMode || aType == tResultContentType::rctGuessOrgByExercise ||
         aType == tResultContentType::rctIsMixedMode || aType == tResultContentType::rctIsOrganizedByExercise;
}

QStringList DetailNames(const tDetailedResultIDs* aIDs)
{
  // Yields an empty list for null IDs. Names are shown with flat signs.
  QStringList names;
  if (aIDs != nullptr)
    for (int i = 0; i < aIDs->Count(); ++i)
      names << FlatSignsForDisplay(aIDs->Items(i).Name);
  return names;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Life

tResultsFrame* tResultsFrame::CreateShow(QWidget* aParent, tShowSpecificUserResults* aSpecificUserData)
{
  // Only the first call builds the frame; later calls reuse it, including its columns and combo
  // boxes.
  if (gResultsFrame == nullptr)
    gResultsFrame = new tResultsFrame();
  // Rectangle_Main moves into aParent's widget before the results are filled.
  gResultsFrame->fHosting->Host(aParent);
  gResultsFrame->Rectangle_Main->raise();
  gResultsFrame->ShowResults(aSpecificUserData);
  return gResultsFrame;
}

tResultsFrame* tResultsFrame::Instance()
{
  return gResultsFrame;
}

void tResultsFrame::FreeInstance()
{
  // Deleting the frame removes its language notification and clears the list before the hosted
  // main frame is freed.
  delete gResultsFrame;
  gResultsFrame = nullptr;
}

tResultsFrame::tResultsFrame() : QWidget(nullptr)
{
  setObjectName(QStringLiteral("tResultsFrame"));
  resize(1062, 600);
  // Module columns with a row height of 40. Column 1, the title, is resized to the view by
  // FitModuleColumns.
  fModuleColumns = std::make_unique<tListBoxDetailColumns>(std::vector<int>{24, 500, 180, 100, 180}, 40, 1, false);
  // The lesson table's columns with a row height of 28. The last entry is the template width that
  // all detail columns share (FitResultColumns treats Count() - 1 as the template).
  fResultColumns = std::make_unique<tListBoxDetailColumns>(
      std::vector<int>{cExpandColumnWidth, 300, 70, 160, 90, 50, 180, 180, 70, 70, 70}, 28, 1, false);
  // Preferred and fitted widths start equal, so ResultColumnWidthChanged sees no user change until
  // a width differs from the fit.
  fPreferredWidths = fResultColumns->GetColumnWidthArray();
  fFittedWidths = fPreferredWidths;
  // Every width change, whether made by the user or by the frame, reports here.
  fResultColumns->SetOnColumnWidthChanged([this](tSender) { ResultColumnWidthChanged(); });

  // Built as a child of this frame. fHosting later moves it into the caller's widget or parks it
  // again.
  Rectangle_Main = new QFrame(this);
  Rectangle_Main->setObjectName(QStringLiteral("Rectangle_Main"));
  Rectangle_Main->resize(1062, 600);
  Rectangle_Main->setStyleSheet(QStringLiteral("#Rectangle_Main { background: #FF666666; }"));
  auto* layout = new QVBoxLayout(Rectangle_Main);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  Rectangle_Navigation = new QFrame(Rectangle_Main);
  Rectangle_Navigation->setObjectName(QStringLiteral("Rectangle_Navigation"));
  Rectangle_Navigation->setFixedHeight(36);
  Rectangle_Navigation->setStyleSheet(QStringLiteral("#Rectangle_Navigation { background: #FF383838; }"));
  Button_Overview = MakeStepButton(Rectangle_Navigation, QStringLiteral("Button_Overview"));
  Button_Overview->move(10, 7);
  connect(Button_Overview, &QPushButton::clicked, this, [this] { Button_OverviewClick(); });
  // Three links and step buttons, laid out by SetNavigationSubLevel. Only the first two get a
  // click handler, and each passes itself so that Button_SubStep1Click can read its Tag.
  for (int i = 0; i < 3; ++i) {
    Layout_Connect[size_t(i)] = new tConnectLink(Rectangle_Navigation);
    Layout_Connect[size_t(i)]->setObjectName(QStringLiteral("Layout_Connect%1").arg(i + 1));
    Layout_Connect[size_t(i)]->resize(46, 17);
    Button_SubStep[size_t(i)] = MakeStepButton(Rectangle_Navigation, QStringLiteral("Button_SubStep%1").arg(i + 1));
    if (i < 2) {
      QPushButton* button = Button_SubStep[size_t(i)];
      connect(button, &QPushButton::clicked, this, [this, button] { Button_SubStep1Click(button); });
    }
  }
  // Kept at the navigation bar's right edge by eventFilter on every resize.
  Layout_Filters = new QWidget(Rectangle_Navigation);
  Layout_Filters->setObjectName(QStringLiteral("Layout_Filters"));
  Layout_Filters->resize(388, 36);
  Button_Report = new QPushButton(Layout_Filters);
  Button_Report->setObjectName(QStringLiteral("Button_Report"));
  Button_Report->setGeometry(0, 2, 34, 32);
  Button_Report->setFlat(true);
  // The report button gets its icon only when the asset container exists.
  if (gAssetContainer)
    Button_Report->setIcon(QIcon(QPixmap::fromImage(gAssetContainer->GetBitmap(QStringLiteral("AID_Print")))));
  Button_Report->setIconSize(QSize(26, 26));
  connect(Button_Report, &QPushButton::clicked, this, [this] { Button_ReportClick(); });
  ComboBox_Activity = new tCtrlComboBox(Layout_Filters);
  ComboBox_Activity->setObjectName(QStringLiteral("ComboBox_Activity"));
  ComboBox_Activity->setGeometry(36, 7, 161, 22);
  ComboBox_Activity->SetIsFramed(false);
  ComboBox_DateRange = new tCtrlComboBox(Layout_Filters);
  ComboBox_DateRange->setObjectName(QStringLiteral("ComboBox_DateRange"));
  ComboBox_DateRange->setGeometry(212, 7, 169, 22);
  ComboBox_DateRange->SetIsFramed(false);
  layout->addWidget(Rectangle_Navigation);

  Rectangle_TopBar = new QFrame(Rectangle_Main);
  Rectangle_TopBar->setObjectName(QStringLiteral("Rectangle_TopBar"));
  Rectangle_TopBar->setFixedHeight(40);
  Rectangle_TopBar->setStyleSheet(QStringLiteral("#Rectangle_TopBar { background: #FF1A1A1A; }"));
  auto* topLayout = new QHBoxLayout(Rectangle_TopBar);
  // The title's score bars end as far from the right edge as the title starts from the left.
  topLayout->setContentsMargins(10, 0, 10, 0);
  Label_Title = MakeLabel(Rectangle_TopBar, "Label_Title", 20);
  topLayout->addWidget(Label_Title, 1);
  // The box paints the two title bars behind its labels through PaintTitleResults.
  auto* titleResults = new tPaintBox(Rectangle_TopBar);
  titleResults->OnPaint = [this](QPainter& aCanvas) { PaintTitleResults(aCanvas); };
  Layout_TitleResults = titleResults;
  Layout_TitleResults->setObjectName(QStringLiteral("Layout_TitleResults"));
  // 476 is 195 + 86 + 195, the two bars and the least middle width. PlaceTitleResults recomputes
  // it from the texts.
  Layout_TitleResults->setFixedWidth(476);
  Label_TitleProgress = MakeLabel(Layout_TitleResults, "Label_TitleProgress", 11);
  Label_TitleProgress->setGeometry(0, 0, 195, 20);
  Label_TitleProgress->setAlignment(Qt::AlignCenter);
  Label_TitleExerciseTime = MakeLabel(Layout_TitleResults, "Label_TitleExerciseTime", 10);
  Label_TitleExerciseTime->setGeometry(195, 0, 86, 20);
  Label_TitleExerciseTime->setAlignment(Qt::AlignCenter);
  Label_ExerciseTime = MakeLabel(Layout_TitleResults, "Label_ExerciseTime", 11);
  Label_ExerciseTime->setGeometry(195, 18, 86, 20);
  Label_ExerciseTime->setAlignment(Qt::AlignCenter);
  Label_TitleScore = MakeLabel(Layout_TitleResults, "Label_TitleScore", 11);
  Label_TitleScore->setGeometry(281, 0, 195, 20);
  Label_TitleScore->setAlignment(Qt::AlignCenter);
  topLayout->addWidget(Layout_TitleResults);
  layout->addWidget(Rectangle_TopBar);

  // The one list that holds the overview, the module rows and the lesson tables in turn.
  ListBox_Results = new TListBox(Rectangle_Main);
  ListBox_Results->setObjectName(QStringLiteral("ListBox_Results"));
  ListBox_Results->setStyleSheet(QStringLiteral("QListWidget { background: transparent; border: none; }"));
  layout->addWidget(ListBox_Results, 1);
  // A clicked cell is mapped back to its row, and the click itself runs later (see
  // ListBox_ResultsItemClick).
  connect(ListBox_Results, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* aCell) { ListBox_ResultsItemClick(ListBox_Results->ItemOfCell(aCell)); });
  ListBox_Results->OnMouseMove = [this](tSender, Qt::KeyboardModifiers, double aX, double aY) {
    ListBox_ResultsMouseMove(aX, aY);
  };

  // The tomorrow picture lies on the list's viewport and stays hidden until ShowTomorrow(true).
  Image_Tomorrow = new QLabel(ListBox_Results->viewport());
  Image_Tomorrow->setObjectName(QStringLiteral("Image_Tomorrow"));
  Image_Tomorrow->setScaledContents(true);
  Label_SkyIsLimit = MakeLabel(Image_Tomorrow, "Label_SkyIsLimit", 60);
  Label_SkyIsLimit->setAlignment(Qt::AlignCenter);
  Label_SkyIsLimit->setText(QStringLiteral("The Sky is the Limit ;-)"));
  Image_Tomorrow->hide();

  // Both title bars start at -1. PlaceTitleResults treats a value below 0 as no bar and centres
  // the caption vertically.
  fTitleProcentBars[0].Init(0, -1, 0xFF0066FF, {});
  fTitleProcentBars[1].Init(0, -1, 0, {});

  // The filters watch resizes of the navigation bar and of the list's viewport.
  Rectangle_Navigation->installEventFilter(this);
  ListBox_Results->viewport()->installEventFilter(this);
  // The main frame fills its host and starts out parked.
  fHosting = new tFrameHosting(this, Rectangle_Main, tFrameHosting::tPlacement::fpFill);
  fHosting->Park();
  // Registers for language loads, then fills the texts, column titles and combo boxes once now.
  gProgStr.AddNotifyMeOnLoad(this, &tResultsFrame::LanguageChanged, QStringLiteral("tResultsFrame.Create"));
  LanguageChanged(this);
}

bool tResultsFrame::eventFilter(QObject* aWatched, QEvent* aEvent)
{
  // Only resize events are handled. Every event is still passed on, so none is consumed here.
  if (aEvent->type() == QEvent::Resize) {
    // Keeps the filters flush with the bar's right edge.
    if (aWatched == Rectangle_Navigation)
      Layout_Filters->move(Rectangle_Navigation->width() - Layout_Filters->width(), 0);
    else if (aWatched == ListBox_Results->viewport()) {
      FitModuleColumns();
      // A new view width (the window, or the vertical scroll bar coming or going) fits the lesson
      // table again; a height change alone (the sideways scroll bar) does not.
      if (!fFitting && ListBox_Results->viewport()->width() != fFittedViewWidth)
        FitResultColumns();
      // The tomorrow picture always covers the viewport, and its text takes the top 257 pixels.
      Image_Tomorrow->setGeometry(ListBox_Results->viewport()->rect());
      Label_SkyIsLimit->setGeometry(0, 0, Image_Tomorrow->width(), 257);
    }
  }
  return QWidget::eventFilter(aWatched, aEvent);
}

void tResultsFrame::ResultColumnWidthChanged()
{
  // Skips the changes FitResultColumns makes itself, so that fitted widths never become preferred
  // ones.
  if (fFitting)
    return;
  // Only the columns whose width differs from the last fit were set by the user (or the stored
  // widths): those become the widths the columns prefer.
  const tArrayOfInt widths = fResultColumns->GetColumnWidthArray();
  // For example, when the last fit gave column 2 a width of 70 and the user drags it to 90, only
  // preferred width 2 becomes 90; the other columns keep their preferred widths.
  for (size_t i = 0; i < widths.size() && i < fPreferredWidths.size(); ++i)
    if (i >= fFittedWidths.size() || widths[i] != fFittedWidths[i])
      fPreferredWidths[i] = widths[i];
  // The next change is compared with the current widths.
  fFittedWidths = widths;
}

void tResultsFrame::FitResultColumns()
{
  // The lesson table fits the list's view, so that a user sees all of it without scrolling
  // sideways:
  // - a value column (attempts, score, date, time, the two durations, the detail columns) keeps
  //   its preferred width, and is never narrower than its title and its values;
  // - the course and activity columns keep their preferred width as far as their texts need it,
  //   and never less than their title;
  // - the lesson names take the rest, and elide only where they must.
  // When that cuts the lesson names, the other columns first give back in proportion what they
  // have beyond their own texts (a value column beyond its title and its values); when that leaves
  // the lesson names less than 180, the course and activity give back down to their titles; when
  // that is not enough, the lesson names narrow down to 120; only beyond that (very many detail
  // columns) is the table wider than its view.
  const QPaintDevice* device = ListBox_Results->viewport();
  // A width of 0 or less (not shown yet) only updates the list width below.
  const int view = ListBox_Results->viewport()->width();
  std::vector<const tCustomListBoxItem*> rows;
  std::vector<tColumnHeaderListBoxItem*> headers;
  int details = 0;
  // Only rows on the lesson columns count. Their header rows also give the largest number of
  // detail columns.
  for (int i = 0; i < ListBox_Results->Count(); ++i) {
    auto* row = dynamic_cast<tCustomListBoxItem*>(ListBox_Results->ListItems(i));
    if (row == nullptr || row->Columns() != fResultColumns.get())
      continue;
    rows.push_back(row);
    if (auto* header = qobject_cast<tColumnHeaderListBoxItem*>(row)) {
      headers.push_back(header);
      details = std::max(details, header->DetailColumnCount());
    }
  }
  // With no header row (overview or module rows) there is no table to fit.
  if (headers.empty() || view <= 0) {
    UpdateListWidth();
    return;
  }

  // What each column needs to show its texts whole (the header titles are texts of their row).
  const int templateColumn = fResultColumns->Count() - 1;
  // The count is at least templateColumn + 1, so need covers every column up to and including
  // every detail column.
  const std::vector<int> need =
      tColumnHeaderListBoxItem::ColumnTextWidths(rows, templateColumn + std::max(details, 1), device);
  const auto needOf = [&](int aColumn) { return need[size_t(aColumn)]; };
  const auto titleOf = [&](int aColumn) {
    return tColumnHeaderListBoxItem::TitleWidth(fResultColumns->GetColumnTitle(aColumn), device);
  };

  // Each column's width, the width that shows its texts whole and the least it may give back to.
  struct tColumnFit
  {
    int Column;
    int Width;
    int Whole;
    int Least;
  };
  // The lesson names' column is left out of the fits; it takes the rest at the end.
  const int title = int(tResultColumnID::cidTitle);
  std::vector<tColumnFit> fits;
  // Hidden columns take no room and are skipped.
  for (int column = 0; column < templateColumn; ++column) {
    if (column == title || !fResultColumns->GetColumnVisible(column))
      continue;
    const int preferred = fPreferredWidths[size_t(column)];
    // The expand column's three values are all 40, so it never gives back.
    if (column == int(tResultColumnID::cidExpand)) {
      // The locked column of the marks keeps the width they are drawn for.
      fits.push_back({column, cExpandColumnWidth, cExpandColumnWidth, cExpandColumnWidth});
      continue;
    }
    // Course and activity stay between their title and what their texts need. For example, with a
    // title of 60, texts of 150 and a preferred width of 180, the width is 150, Whole is 150 and
    // Least is 60.
    if (column == int(tResultColumnID::cidCourse) || column == int(tResultColumnID::cidActivity)) {
      const int least = titleOf(column);
      const int whole = std::max(least, needOf(column));
      fits.push_back({column, std::max(least, std::min(preferred, whole)), whole, least});
    } else {
      // A value column is never narrower than its title or its values. For example, a preferred
      // width of 70, a title of 50 and values of 80 give 80. Whole equals Least, so it gives back
      // only down to that.
      const int least = std::max(titleOf(column), needOf(column));
      fits.push_back({column, std::max(preferred, least), least, least});
    }
  }
  // The detail columns share one width: the widest title and value of any of them.
  int detailWidth = fPreferredWidths[size_t(templateColumn)];
  int detailLeast = 0;
  if (details > 0) {
    for (int i = 0; i < details; ++i)
      detailLeast = std::max(detailLeast, needOf(templateColumn + i));
    detailWidth = std::max(detailWidth, detailLeast);
  }
  // Both title limits rise to the title's own text when that is wider than 180 or 120.
  const int leastTitle = std::max(titleOf(title), cLessonTitleMinWidth);
  const int floorTitle = std::max(titleOf(title), cLessonTitleFloorWidth);

  // Everything but the lesson names, with each detail column counted at the shared width.
  int others = details * detailWidth;
  for (const tColumnFit& fit : fits)
    others += fit.Width;
  // Gives back up to aExcess, in proportion to what each column has beyond its floor (Whole or
  // Least); the detail columns' floor is their least width either way.
  const auto giveBack = [&](int aExcess, int tColumnFit::*aFloor) {
    if (aExcess <= 0)
      return;
    // The spare is everything above each column's floor, the detail columns included.
    int spare = details * (detailWidth - detailLeast);
    for (const tColumnFit& fit : fits)
      spare += std::max(0, fit.Width - fit.*aFloor);
    // Never takes more than the columns have to spare.
    const int given = std::min(aExcess, spare);
    if (given <= 0)
      return;
    int left = given;
    // Each column's share is its spare times given divided by spare, computed in 64 bits so the
    // product cannot overflow int. For example, with 30 given and 60 spare, a column with 20 spare
    // gives 10.
    const auto cut = [&](int aSpare) { return int(int64_t(aSpare) * given / spare); };
    if (details > 0) {
      // The detail columns give back equally, since they share one width.
      const int each = cut(details * (detailWidth - detailLeast)) / details;
      detailWidth -= each;
      left -= each * details;
    }
    for (tColumnFit& fit : fits) {
      const int part = std::min(cut(std::max(0, fit.Width - fit.*aFloor)), left);
      fit.Width -= part;
      left -= part;
    }
    // What the rounding left, a pixel at a time from the columns with room to spare.
    for (bool changed = true; left > 0 && changed;) {
      changed = false;
      for (tColumnFit& fit : fits)
        if (left > 0 && fit.Width > fit.*aFloor) {
          --fit.Width;
          --left;
          changed = true;
        }
    }
    // others shrinks by what was actually taken, leaving out any rounding remainder that no column
    // could take.
    others -= given - left;
  };
  // First the room no column needs for its own texts goes to the lesson names, as far as they
  // need it to be shown whole; then, while they are cut and have less than 180, the course and
  // activity give back down to their titles (lesson names that fit in less keep their texts whole).
  giveBack(others + std::max(leastTitle, needOf(title)) - view, &tColumnFit::Whole);
  // Second pass: the target is at most 180, or less when the names need less, and course and
  // activity may then give back down to their titles.
  giveBack(others + std::min(leastTitle, std::max(titleOf(title), needOf(title))) - view, &tColumnFit::Least);

  // Stops ResultColumnWidthChanged from treating the widths set below as the user's.
  fFitting = true;
  for (const tColumnFit& fit : fits)
    fResultColumns->SetColumnWidth(fit.Column, fit.Width);
  // One width for the template column, shared by every detail column.
  fResultColumns->SetColumnWidth(templateColumn, detailWidth);
  // Lesson names that need less than the floor take no more than they need.
  fResultColumns->SetColumnWidth(title, std::max(std::min(floorTitle, std::max(titleOf(title), needOf(title))),
                                                 view - others));
  // eventFilter compares later view widths with fFittedViewWidth, and ResultColumnWidthChanged
  // compares widths with fFittedWidths.
  fFittedWidths = fResultColumns->GetColumnWidthArray();
  fFittedViewWidth = view;
  // The header rows measure the table again for their drag handles and the list's content width.
  for (tColumnHeaderListBoxItem* header : headers) {
    QStringList names;
    for (const tItemTextField& field : header->fTextFields)
      if (field.Column >= templateColumn && field.Column < templateColumn + header->DetailColumnCount())
        names << field.Text;
    header->SetDetailItems(names);
  }
  UpdateListWidth();
  ListBox_Results->viewport()->update();
  // Cleared only after every width and header update above.
  fFitting = false;
}

void tResultsFrame::FitModuleColumns()
{
  // The module rows' title column takes the room the list leaves beside the fixed columns, so
  // their last bar ends inside the list (never under its scroll bar) and long titles get room.
  int fixed = 0;
  // Every column but the title (1) is fixed.
  for (int i = 0; i < fModuleColumns->Count(); ++i)
    if (i != 1)
      fixed += fModuleColumns->GetItem(i).Width;
  // For example, with a view of 1000 and fixed columns of 24 + 180 + 100 + 180 = 484, the title
  // gets 1000 - 484 - 10 = 506, and never less than 200.
  const int title = std::max(cModuleTitleMinWidth, ListBox_Results->viewport()->width() - fixed - cModuleRightMargin);
  // The width is set and the view repainted only when the width actually changes.
  if (title != fModuleColumns->GetItem(1).Width) {
    fModuleColumns->SetColumnWidth(1, title);
    ListBox_Results->viewport()->update();
  }
}

tResultsFrame::~tResultsFrame()
{
  // Notification is removed first. The list is emptied before the hosted main frame, which
  // contains it, is deleted.
  gProgStr.RemoveNotify(this, &tResultsFrame::LanguageChanged);
  ListBox_Results->Clear();
  fHosting->DeleteMain();
}

void tResultsFrame::LanguageChanged(tSender)
{
  Button_Overview->setText(gProgStr.Lines(4550));
  Label_TitleExerciseTime->setText(gProgStr.Lines(4547));
  PlaceTitleResults();
  // Titles for columns 1 to 9 come from their column IDs. Column 0 and the detail columns get none
  // here.
  for (int i = 1; i <= 9; ++i)
    fResultColumns->SetColumnTitle(i, GetResultColumnCaption(tResultColumnID(i)));
  // Handlers are detached so that Clear and AddItem do not fire them. ShowResults attaches them
  // again on the next show.
  ComboBox_DateRange->OnChanged = nullptr;
  ComboBox_Activity->OnChanged = nullptr;
  ComboBox_DateRange->Clear();
  // Each pair is a text line and the item's ID. Zero and negative IDs become
  // FilterSettings().DaysBack; the positive ID 1 shows the tomorrow picture instead (see
  // ComboBox_DateRangeChanged).
  const std::pair<int, int> ranges[] = {{4501, -10000}, {4560, -365}, {4562, -30}, {4564, -7}, {4566, 0}, {4568, 1}};
  for (const auto& [line, id] : ranges)
    ComboBox_DateRange->AddItem(gProgStr.Lines(line), id);
  ComboBox_Activity->Clear();
  // IDs 0 to 14 are exercise IDs. ShowResults selects index 0 on each show.
  for (int id = 0; id <= 14; ++id)
    ComboBox_Activity->AddItem(gProgStr.ExerciseTitle(tExerciseID(id)), id);
}

// ---------------------------------------------------------------------------------------------
// Showing

void tResultsFrame::ShowResults(tShowSpecificUserResults* aSpecificUserData)
{
  FitButtonWidth(Button_Overview);
  // The login user's stored widths are applied, up to the column count, and only where positive.
  if (tLoginUser* user = LoginUser())
    for (const auto& [index, width] : [&] {
           std::vector<std::pair<int, int>> pairs;
           const auto& widths = user->Preferences().ResultColumnWidths();
           for (int i = 0; i < int(widths.size()) && i < fResultColumns->Count(); ++i)
             pairs.emplace_back(i, widths[size_t(i)]);
           return pairs;
         }())
      if (width > 0)
        fResultColumns->SetColumnWidth(index, width);
  // -1 matches no view width, so the next viewport resize always fits the table.
  fFittedViewWidth = -1;

  // The stored filter is selected without firing the change handlers.
  ComboBox_DateRange->SetAllowFireOnChanged(false);
  ComboBox_Activity->SetAllowFireOnChanged(false);
  // Selects the first item whose ID is the filter's DaysBack. When none matches, the last item
  // stays selected.
  for (int i = 0; i < ComboBox_DateRange->ItemCount(); ++i) {
    ComboBox_DateRange->SetItemIndex(i);
    if (ComboBox_DateRange->GetSelectedID() == FilterSettings().DaysBack())
      break;
  }
  ComboBox_Activity->SetItemIndex(0);
  ComboBox_DateRange->SetAllowFireOnChanged(true);
  ComboBox_Activity->SetAllowFireOnChanged(true);
  ComboBox_DateRange->OnChanged = [this](tSender) { ComboBox_DateRangeChanged(); };
  ComboBox_Activity->OnChanged = [this](tSender) { ComboBox_ActivityChanged(); };

  const QString resultsTitle = QString(gProgStr.Lines(46)).remove(u'&');
  // A given user shows that user's own organised results. Otherwise the login user's results come
  // from gVMResults when it exists, with the exercises paused.
  if (aSpecificUserData != nullptr && aSpecificUserData->User != nullptr) {
    fUserShown = aSpecificUserData->User;
    fTitle = resultsTitle + QStringLiteral(" - ") + fUserShown->FirstLastName();
    fOrganizedResults = fUserShown->GetOrganizedResults(false);
  } else {
    fTitle = resultsTitle;
    fUserShown = LoginUser();
    if (KorKernel != nullptr && KorKernel->Exercises() != nullptr)
      KorKernel->Exercises()->SetSelectedPaused(true);
    if (gVMResults) {
      gVMResults->PrepareResults(true);
      fOrganizedResults = gVMResults->GetOrganizedResults();
    } else {
      fOrganizedResults = fUserShown != nullptr ? fUserShown->GetOrganizedResults(false) : nullptr;
    }
  }
  ShowTomorrow(false);
  ShowOverview();
  // Only a request for a specific user reopens a place in the tree.
  if (aSpecificUserData != nullptr && aSpecificUserData->User != nullptr)
    ReopenPlace(*aSpecificUserData);
}

bool tResultsFrame::SelectedItemMatches(const tResultSumBase& aNode, const tShowSpecificUserResults& aRequest) const
{
  // Course nodes must match both by being a course type and by course ID. Any other node matches
  // on content type alone, so the first row of that type wins.
  const tResultContentType requested = aRequest.SelectedItem.ContentType;
  if (IsCourseNode(aNode.ContentType()))
    return IsCourseNode(requested) && aRequest.SelectedItem.CourseID == aNode.IDvalue();
  return aNode.ContentType() == requested;
}

void tResultsFrame::ReopenPlace(const tShowSpecificUserResults& aRequest)
{
  // A request without a selected item stays at the overview.
  if (!aRequest.HasSelectedItem)
    return;
  tListBoxItemModule* group = nullptr;
  // Finds the first module row in the overview that matches.
  for (int i = 0; i < ListBox_Results->Count() && group == nullptr; ++i)
    if (auto* row = qobject_cast<tListBoxItemModule*>(ListBox_Results->ListItems(i)))
      if (SelectedItemMatches(*row->ResultSumList(), aRequest))
        group = row;
  if (group == nullptr)
    return;
  // Called directly rather than through ListBox_ResultsItemClick, so each level is filled before
  // the next search.
  DoListBoxClick(group);
  // SelectedSubItem holds the activity and module. An activity of excNone skips the activity
  // level.
  const tEncodedIDsHelper position(uint32_t(aRequest.SelectedSubItem));
  if (position.GetActivity() != int(tExerciseID::excNone))
    if (tListBoxItemModule* activity = FindModuleRow(tResultGroupIDtype::rgiActivity, position.GetActivity()))
      DoListBoxClick(activity);
  // The module row is opened only when it can expand, in the same way a click opens it.
  if (tListBoxItemModule* module = FindModuleRow(tResultGroupIDtype::rgiModule, position.GetModule()))
    if (module->CanExpand()) {
      module->SetIsExpanded(true);
      ExpandModule(module, true);
    }
}

tListBoxItemModule* tResultsFrame::FindModuleRow(tResultGroupIDtype aLevel, int64_t aID) const
{
  // Yields the first row at that level with that ID, or nullptr.
  for (int i = 0; i < ListBox_Results->Count(); ++i)
    if (auto* row = qobject_cast<tListBoxItemModule*>(ListBox_Results->ListItems(i)))
      if (row->ResultSumList()->GetIDtype() == aLevel && row->ResultSumList()->IDvalue() == aID)
        return row;
  return nullptr;
}

void tResultsFrame::ShowOverview()
{
  // The overview has no filters or title values, and its navigation is level 0.
  Layout_Filters->hide();
  Layout_TitleResults->hide();
  SetNavigationSubLevel(0);
  fCurrentNode = nullptr;
  ListBox_Results->BeginUpdate();
  ListBox_Results->Clear();
  fLastItemSelected = nullptr;
  // With no organised results the list stays empty.
  if (fOrganizedResults != nullptr) {
    int section = 0;
    const bool allowCustomized = fOrganizedResults->CustomizedResultsPermit() == tResultViewPermission::rvpAll;
    for (int i = 0; i < fOrganizedResults->Count(); ++i) {
      tResultSumBase* node = fOrganizedResults->Items(i);
      // A header row goes in when GUIsection rises to 1 or 2. For example, sections 0, 0, 1, 2 put
      // headers before the third and fourth nodes; section 0 never gets one.
      if (node->GUIsection() > section) {
        section = node->GUIsection();
        if (section == 1 || section == 2) {
          auto* header = new TListBoxItem(ListBox_Results);
          header->SetHeight(35);
          header->SetSelectable(false);
          header->SetStyleLookup(QStringLiteral("ListBoxItemWhiteStyle"));
          header->SetFontSize(15);
          header->SetFontColor(0xFFFFFFFF);
          QFont font = header->Widget()->font();
          font.setBold(true);
          header->Widget()->setFont(font);
          header->SetText(gProgStr.Lines(section == 1 ? 4555 : 4556));
        }
      }
      const bool statistics = node->ContentType() == tResultContentType::rctStatistics;
      const bool customized = node->ContentType() == tResultContentType::rctCustomized;
      // Statistics groups show only their title. Customised groups show a score only under the
      // rvpAll permission.
      new tListBoxItemModule(ListBox_Results, node, fModuleColumns.get(), statistics, !customized || allowCustomized);
    }
  }
  ListBox_Results->EndUpdate();
  UpdateListWidth();
}

// ---------------------------------------------------------------------------------------------
// Navigation bar

void tResultsFrame::SetNavigationSubLevel(int aLevel)
{
  fNavigationSubLevel = aLevel;
  // Level 0 takes the overview button's text and levels 1 to 3 their step button's. A higher level
  // leaves the title as it is.
  if (aLevel == 0)
    Label_Title->setText(Button_Overview->text());
  else if (aLevel <= 3)
    Label_Title->setText(Button_SubStep[size_t(aLevel - 1)]->text());
  Button_Overview->setVisible(true);
  Button_Overview->setEnabled(aLevel > 0);
  QWidget* previous = Button_Overview;
  // Each link follows the previous button and is centred in the bar. For example, at level 2 the
  // overview and step 1 are enabled, step 2 is visible but disabled (the current level), and step
  // 3 is hidden.
  for (int i = 0; i < 3; ++i) {
    QWidget* link = Layout_Connect[size_t(i)];
    QPushButton* button = Button_SubStep[size_t(i)];
    link->move(previous->x() + previous->width(), (Rectangle_Navigation->height() - link->height()) / 2);
    button->move(link->x() + link->width(), 7);
    link->setVisible(aLevel > i);
    button->setVisible(aLevel > i);
    button->setEnabled(aLevel > i + 1);
    previous = button;
  }
}

void tResultsFrame::AddNavigationStep(tResultSumBase* aNode)
{
  // Only the first three levels get a button, a Tag and a stored node. A deeper step still raises
  // the level.
  if (fNavigationSubLevel < 3) {
    QPushButton* button = Button_SubStep[size_t(fNavigationSubLevel)];
    button->setText(frResults::DisplayTitle(*aNode));
    FitButtonWidth(button);
    button->setProperty("Tag", fNavigationSubLevel + 1);
    fStepNodes[size_t(fNavigationSubLevel)] = aNode;
  }
  SetNavigationSubLevel(fNavigationSubLevel + 1);
}

void tResultsFrame::Button_SubStep1Click(QPushButton* aSender)
{
  // The Tag is the level the button returns to, from 1 to 3. Any other value, or a missing node,
  // does nothing.
  const int tag = aSender->property("Tag").toInt();
  if (tag < 1 || tag > 3 || fStepNodes[size_t(tag - 1)] == nullptr)
    return;
  SetNavigationSubLevel(tag);
  FillResultList(fStepNodes[size_t(tag - 1)]);
}

void tResultsFrame::Button_OverviewClick()
{
  // Returning to the overview removes the tree's filter.
  if (fOrganizedResults != nullptr)
    fOrganizedResults->ApplyFilter(nullptr);
  ShowTomorrow(false);
  ShowOverview();
}

// ---------------------------------------------------------------------------------------------
// Clicks

void tResultsFrame::ListBox_ResultsItemClick(TListBoxItem* aItem)
{
  // The row may be freed before the click runs (a second click rebuilt the list).
  QPointer<TListBoxItem> row(aItem);
  // The click runs after a 10 ms delay. Both guards skip it when the frame or the row has been
  // freed by then.
  QPointer<tResultsFrame> self(this);
  tDelayProcThread::Create(10, [self, row] {
    if (self && row)
      self->DoListBoxClick(row.data());
  });
}

void tResultsFrame::ApplyFilterToTree()
{
  if (fOrganizedResults != nullptr)
    fOrganizedResults->ApplyFilter(&FilterSettings());
}

void tResultsFrame::DoListBoxClick(TListBoxItem* aItem)
{
  // Null or disabled rows (such as customised groups without permission) do nothing.
  if (aItem == nullptr || !aItem->isEnabled())
    return;
  if (auto* module = qobject_cast<tListBoxItemModule*>(aItem)) {
    tResultSumBase* node = module->ResultSumList();
    // Modules open and close in place. Lesson and result nodes in module rows do nothing, and
    // every other group is navigated into.
    switch (node->GetIDtype()) {
      case tResultGroupIDtype::rgiModule:
        if (module->CanExpand()) {
          module->SetIsExpanded(!module->IsExpanded());
          ExpandModule(module, module->IsExpanded());
        }
        return;
      case tResultGroupIDtype::rgiLesson:
      case tResultGroupIDtype::rgiResult: return;
      default: break;
    }
    const tResultContentType type = node->ContentType();
    // Only these three content types show the filter area. The activity box and the report button
    // appear for all results alone.
    if (type == tResultContentType::rctAllResults || type == tResultContentType::rctCustomized ||
        type == tResultContentType::rctStatistics) {
      const bool all = type == tResultContentType::rctAllResults;
      Layout_Filters->show();
      ComboBox_Activity->setVisible(all);
      Button_Report->setVisible(all);
      // For all results, the combo box's exercise is set; for the other two types no exercise is
      // set. The tree is then filtered before it is filled.
      if (all)
        FilterSettings().SafeSetExerciseID(ComboBox_Activity->GetSelectedID());
      else
        FilterSettings().SetExerciseID(tExerciseID::excNone);
      ApplyFilterToTree();
    }
    AddNavigationStep(node);
    FillResultList(node);
    return;
  }
  if (auto* lesson = qobject_cast<tListBoxItemLesson*>(aItem))
    if (lesson->CanExpand()) {
      lesson->SetIsExpanded(!lesson->IsExpanded());
      ExpandLesson(lesson, lesson->IsExpanded());
    }
}

// ---------------------------------------------------------------------------------------------
// Filling and expanding

void tResultsFrame::FillResultList(tResultSumBase* aNode)
{
  // Only the statistics master hides the title values.
  const bool statisticsMaster =
      aNode->ContentType() == tResultContentType::rctStatistics && aNode->GetIDtype() == tResultGroupIDtype::rgiMaster;
  if (!statisticsMaster)
    ShowTitleValues(aNode);
  else
    Layout_TitleResults->hide();
  Image_Tomorrow->hide();
  fCurrentNode = aNode;
  ListBox_Results->BeginUpdate();
  ListBox_Results->Clear();
  fLastItemSelected = nullptr;
  const bool activityLevel = aNode->GetIDtype() == tResultGroupIDtype::rgiActivity;
  // A sum list shows its children as module rows. Attempts are visible, course is hidden, and
  // activity is hidden once at activity level.
  if (auto* sums = dynamic_cast<tResultSumList*>(aNode)) {
    fResultColumns->SetColumnVisible(int(tResultColumnID::cidAttempts), true);
    fResultColumns->SetColumnVisible(int(tResultColumnID::cidCourse), false);
    fResultColumns->SetColumnVisible(int(tResultColumnID::cidActivity), !activityLevel);
    for (int i = 0; i < sums->Count(); ++i)
      new tListBoxItemModule(ListBox_Results, sums->Items(i), fModuleColumns.get(), false, true);
  } else if (auto* leaf = dynamic_cast<tResultList*>(aNode)) {
    const tResultContentType type = aNode->ContentType();
    fResultColumns->SetColumnVisible(int(tResultColumnID::cidAttempts), false);
    fResultColumns->SetColumnVisible(int(tResultColumnID::cidActivity), !activityLevel);
    fResultColumns->SetColumnVisible(int(tResultColumnID::cidCourse), type == tResultContentType::rctAllResults);
    if (type == tResultContentType::rctCustomized || type == tResultContentType::rctStatistics)
      leaf->CreateAndCalcDetailedResultIDs(nullptr);
    else if (type == tResultContentType::rctAllResults) {
      // Emptied, and computed again under the filter when it selects an exercise.
      leaf->CreateAndCalcDetailedResultIDs(nullptr);
      if (FilterSettings().ExerciseID() != tExerciseID::excNone)
        leaf->CreateAndCalcDetailedResultIDs(&FilterSettings());
    }
    const tResultViewPermission permission =
        fOrganizedResults != nullptr ? fOrganizedResults->CustomizedResultsPermit() : tResultViewPermission::rvpAll;
    // Customised results are included only under the rvpAll permission.
    fFilteredResultList.FilterResults(leaf->ResultList(), permission == tResultViewPermission::rvpAll, true);
    // All results without a selected exercise get no detail columns.
    const tDetailedResultIDs* details =
        type == tResultContentType::rctAllResults && FilterSettings().ExerciseID() == tExerciseID::excNone
            ? nullptr
            : leaf->DetailedResultIDs();
    // The header row comes first and records each result row as its sub-item.
    auto* header =
        new tColumnHeaderListBoxItem(ListBox_Results, fResultColumns.get(), DetailNames(details), cRowDeltaHeader);
    header->SetSubItemCount(fFilteredResultList.Count());
    for (int i = 0; i < fFilteredResultList.Count(); ++i) {
      auto* row = tListBoxItemLesson::CreateFromResult(nullptr, fFilteredResultList.Items(i), details,
                                                       fResultColumns.get(), tResultType::retResult);
      ListBox_Results->AddItem(row);
      header->SetSubItem(i, row);
    }
    // Under the limited permission, the hidden results' summary goes in at index 1, right after
    // the header, but only when there was at least one hidden attempt.
    if (permission == tResultViewPermission::rvpLimited && type == tResultContentType::rctAllResults) {
      auto* all = dynamic_cast<tResultListAll*>(leaf);
      if (all == nullptr)
        kvWarnInternal(QStringLiteral("tResultsFrame.FillResultList: not tResultListAll"));
      else if (all->CustomizedResults() != nullptr && all->CustomizedResults()->SumAttemptsAll() >= 1)
        ListBox_Results->InsertItem(1, tListBoxItemLesson::CreateHiddenResultsItem(nullptr, all, fResultColumns.get()));
    }
  }
  ListBox_Results->EndUpdate();
  // Every fill ends with the table fitted to the view.
  FitResultColumns();
}

void tResultsFrame::ExpandModule(tListBoxItemModule* aRow, bool aExpand)
{
  auto* sums = dynamic_cast<tResultSumList*>(aRow->ResultSumList());
  // Rows go in, or come out, right after the module row.
  int index = aRow->Index() + 1;
  ListBox_Results->BeginUpdate();
  if (aExpand && sums != nullptr) {
    sums->CreateAndCalcDetailedResultIDs(nullptr);
    // Made without an owner, then inserted with its lessons in a single call.
    auto* header = new tColumnHeaderListBoxItem(nullptr, fResultColumns.get(), DetailNames(sums->DetailedResultIDs()),
                                                cRowDeltaHeader);
    // The header and the lessons go in as one insertion.
    std::vector<TListBoxItem*> rows{header};
    header->SetSubItemCount(sums->Count());
    for (int i = 0; i < sums->Count(); ++i) {
      auto* lesson =
          tListBoxItemLesson::Create(nullptr, sums->Items(i), sums->DetailedResultIDs(), fResultColumns.get());
      rows.push_back(lesson);
      header->SetSubItem(i, lesson);
    }
    ListBox_Results->InsertItems(index, rows);
  } else if (!aExpand) {
    // The module's header and lesson rows below it go in one removal.
    int end = index;
    while (TListBoxItem* next = ListBox_Results->ListItems(end)) {
      if (qobject_cast<tListBoxItemLesson*>(next) == nullptr &&
          qobject_cast<tColumnHeaderListBoxItem*>(next) == nullptr)
        break;
      if (next == fLastItemSelected)
        fLastItemSelected = nullptr;
      ++end;
    }
    ListBox_Results->RemoveItems(index, end - index);
  }
  ListBox_Results->EndUpdate();
  FitResultColumns();
}

void tResultsFrame::ExpandLesson(tListBoxItemLesson* aRow, bool aExpand)
{
  tResultList* node = aRow->ResultList();
  // Attempts go in right after the lesson row and are recorded as its sub-items.
  int index = aRow->Index() + 1;
  ListBox_Results->BeginUpdate();
  if (aExpand && node != nullptr) {
    const tResultMemoryList& results = node->ResultList();
    aRow->SetSubItemCount(results.Count());
    std::vector<TListBoxItem*> attempts;
    for (int i = 0; i < results.Count(); ++i) {
      tResultInfo* result = results.Items(i);
      auto* attempt = tListBoxItemLesson::CreateFromResult(
          nullptr, result, node->DetailedResultIDs() != nullptr ? node->DetailedResultIDs() : nullptr,
          fResultColumns.get(), result == node->BestResult() ? tResultType::retBestAttempt : tResultType::retAttempt);
      attempts.push_back(attempt);
      aRow->SetSubItem(i, attempt);
    }
    ListBox_Results->InsertItems(index, attempts);
  } else if (!aExpand) {
    int end = index;
    // Attempt rows have no ResultList, so removal stops at the next lesson row or at any row that
    // is not a lesson.
    while (auto* next = qobject_cast<tListBoxItemLesson*>(ListBox_Results->ListItems(end))) {
      if (next->ResultList() != nullptr)
        break;
      if (next == fLastItemSelected)
        fLastItemSelected = nullptr;
      ++end;
    }
    ListBox_Results->RemoveItems(index, end - index);
    aRow->SetSubItemCount(0);
  }
  ListBox_Results->EndUpdate();
  FitResultColumns();
}

void tResultsFrame::UpdateListWidth()
{
  // Passes an empty set of widths to the header rows' list width update.
  tColumnHeaderListBoxItem::UpdateListBoxMaxWidth(ListBox_Results, {});
}

// ---------------------------------------------------------------------------------------------
// Filters, title area, tomorrow

void tResultsFrame::ComboBox_DateRangeChanged()
{
  const int id = ComboBox_DateRange->GetSelectedID();
  // ID 1 shows the tomorrow picture. Any positive ID empties the list and leaves the filter as it
  // was.
  ShowTomorrow(id == 1);
  if (id > 0) {
    ListBox_Results->Clear();
    fLastItemSelected = nullptr;
    return;
  }
  // A zero or negative ID becomes the filter. The overview is rebuilt when it is showing;
  // otherwise the current node is filtered and filled again.
  FilterSettings().SetDaysBack(id);
  if (fCurrentNode == nullptr) {
    ShowOverview();
    return;
  }
  ApplyFilterToTree();
  FillResultList(fCurrentNode);
}

void tResultsFrame::ComboBox_ActivityChanged()
{
  // The activity box is shown only for all results, so the current node is expected to be a
  // tResultListAll.
  auto* all = dynamic_cast<tResultListAll*>(fCurrentNode);
  kvAssert(all != nullptr, QStringLiteral("tResultsFrame.ComboBox_ActivityChanged"));
  if (all == nullptr)
    return;
  FilterSettings().SafeSetExerciseID(ComboBox_Activity->GetSelectedID());
  // Sums are computed again under the new exercise before the table is refilled.
  all->CalculateSums(&FilterSettings());
  FillResultList(all);
}

void tResultsFrame::ShowTomorrow(bool aShow)
{
  if (aShow) {
    // The picture is loaded only once, on first use.
    if (fTomorrowImage.isNull()) {
      OSLoadBitmapFromResource(fTomorrowImage, QStringLiteral("ResultsTomorrow"));
      Image_Tomorrow->setPixmap(QPixmap::fromImage(fTomorrowImage));
    }
    Image_Tomorrow->setGeometry(ListBox_Results->viewport()->rect());
    Label_SkyIsLimit->setGeometry(0, 0, Image_Tomorrow->width(), 257);
    Image_Tomorrow->show();
    Image_Tomorrow->raise();
    // While the picture shows, the top bar is hidden and the list's item width is set to 0.
    Rectangle_TopBar->hide();
    ListBox_Results->SetItemWidth(0);
  } else {
    Image_Tomorrow->hide();
    Rectangle_TopBar->show();
  }
}

void tResultsFrame::ShowTitleValues(tResultSumBase* aNode)
{
  tUserTextFields texts;
  tUserProcentBars percents;
  tResultSumBase::GetTextAndPercentValues(aNode, texts, percents);
  const QString& time = texts[tUserTextFieldIndex::tfiTrainingTime];
  // The time caption is hidden when there is no training time.
  Label_TitleExerciseTime->setVisible(!time.isEmpty());
  Label_ExerciseTime->setText(time);
  if (aNode->ContentType() == tResultContentType::rctAllResults && fOrganizedResults != nullptr &&
      fOrganizedResults->CustomizedResultsPermit() == tResultViewPermission::rvpLimited)
    Label_TitleProgress->setText(OSFormat(gProgStr.Lines(4524), {aNode->SumAttemptsAll()}));
  else
    Label_TitleProgress->setText(texts[tUserTextFieldIndex::tfiCompletedLessons]);
  fTitleProcentBars[0].SetValue(percents[tUserProcentBarIndex::pbiCompletedLessons]);
  Label_TitleScore->setText(texts[tUserTextFieldIndex::tfiScoreAll]);
  fTitleProcentBars[1].SetValue(percents[tUserProcentBarIndex::pbiScoreAll]);
  // Labels are placed for the new texts and bar values before the area is shown.
  PlaceTitleResults();
  Layout_TitleResults->show();
  Layout_TitleResults->update();
}

void tResultsFrame::PlaceTitleResults()
{
  // The training time's caption and value stand whole between the two bars: the middle is as wide
  // as the wider of them needs, and the bars keep their widths beside it.
  constexpr int cBarWidth = 195;
  constexpr int cLeastTimeWidth = 86;
  constexpr int cTimePadding = 12;
  int middle = cLeastTimeWidth;
  for (const QLabel* label : {Label_TitleExerciseTime, Label_ExerciseTime})
    middle = std::max(middle, label->fontMetrics().horizontalAdvance(label->text()) + cTimePadding);
  // A caption with no bar under it ("No results yet") stands in the middle of the bar's height, not
  // at the top of an empty place.
  const int alone = std::max(0, (Rectangle_TopBar->height() - 20) / 2);
  Label_TitleProgress->setGeometry(0, fTitleProcentBars[0].Value() < 0 ? alone : 0, cBarWidth, 20);
  Label_TitleExerciseTime->setGeometry(cBarWidth, 0, middle, 20);
  Label_ExerciseTime->setGeometry(cBarWidth, 18, middle, 20);
  Label_TitleScore->setGeometry(cBarWidth + middle, fTitleProcentBars[1].Value() < 0 ? alone : 0, cBarWidth, 20);
  Layout_TitleResults->setFixedWidth(2 * cBarWidth + middle);
}

void tResultsFrame::PaintTitleResults(QPainter& aCanvas)
{
  // For a height h the bars run from h/2 + 5 to h - 8: at h = 40, from 25 to 32.
  const double top = Layout_TitleResults->height() / 2.0 + 5;
  const double bottom = Layout_TitleResults->height() + 8;
  fTitleProcentBars[0].Draw(aCanvas, QRectF(QPointF(0, top), QPointF(Label_TitleProgress->width(), bottom - 16)));
  fTitleProcentBars[1].Draw(
      aCanvas, QRectF(QPointF(Label_TitleScore->x(), top), QPointF(Layout_TitleResults->width(), bottom - 16)));
}

// ---------------------------------------------------------------------------------------------
// Report, hover, closing

void tResultsFrame::Button_ReportClick()
{
  // No user shown means no report.
  if (fUserShown == nullptr)
    return;
  // The wrapper lives on the stack, and data points to it only while the report is generated in
  // this call.
  tUserInfoReportUser user(*fUserShown);
  tResultReportData data;
  data.SingleUser = &user;
  data.ResultFilter.Assign(FilterSettings());
  // The report takes the current filter and always includes every single result.
  data.IncludeAllResults = true;
  tReportGenerator generator;
  generator.GenerateShowHTMLReport(data);
}

void tResultsFrame::ListBox_ResultsMouseMove(double aX, double aY)
{
  // The row under the mouse becomes the selected one, so the selection follows the pointer.
  TListBoxItem* row = ListBox_Results->ItemByPoint(QPointF(aX, aY));
  if (row == fLastItemSelected)
    return;
  if (fLastItemSelected != nullptr)
    fLastItemSelected->SetIsSelected(false);
  fLastItemSelected = nullptr;
  // Header rows are never selected.
  if (row == nullptr || qobject_cast<tColumnHeaderListBoxItem*>(row) != nullptr)
    return;
  ListBox_Results->SetCursorShape(Qt::ArrowCursor);
  row->SetIsSelected(true);
  fLastItemSelected = row;
}

void tResultsFrame::Aftershow()
{
  // Every pointer into the user's results is dropped.
  fUserShown = nullptr;
  fOrganizedResults = nullptr;
  fCurrentNode = nullptr;
  fStepNodes = {};
  ListBox_Results->Clear();
  fLastItemSelected = nullptr;
  // The preferred widths are stored, not the fitted ones, so only the user's own choices carry
  // over to the next show.
  if (tLoginUser* user = LoginUser())
    user->Preferences().SetResultColumnWidths(fPreferredWidths);
}
