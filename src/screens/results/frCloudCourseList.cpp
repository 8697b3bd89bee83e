// The online course-file panel.
#include "screens/results/frCloudCourseList.h"

#include "foundation/uAssetContainer.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "online/uCloudSync.h"
#include "users/uClasses.h"
#include "users/uCloudCacheUsers.h"
#include "users/uUserSettings.h"

#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

namespace {

// The one panel, made by the first CreateShow and deleted only by FreeInstance; until then
// Instance returns nullptr.
tCloudCourseList* gCloudCourseList = nullptr;

// The file filter shared by the Upload and Download file dialogs.
const QString cCourseFilter = QStringLiteral("Korvane 7/6|*.tut");

// aTextColor: white on the blue buttons; near-black on the orange one, where white does not read.
QPushButton* MakeButton(QWidget* aParent, const char* aName, int aWidth, const char* aColor,
                        const char* aTextColor = "#FFFFFFFF")
{
  // Every button is 25 high; PlaceWindow moves the buttons but never resizes them, so its offsets
  // assume the widths given here, such as 176 = 170 + 6 between the file buttons.
  auto* button = new QPushButton(aParent);
  button->setObjectName(QString::fromLatin1(aName));
  button->resize(aWidth, 25);
  // The disabled rule overrides the colour arguments, so any disabled button looks the same
  // whatever aColor was.
  button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                                       " border-radius: 3px; }"
                                       "QPushButton:disabled { background: #FFA8B4C4; color: #FFEEEEEE; }")
                            .arg(QLatin1String(aColor), QLatin1String(aTextColor)));
  return button;
}

}  // namespace

// The initial filename is ignored; PrepareToShow clears any earlier pick instead.
tCloudCourseList* tCloudCourseList::CreateShow(QWidget* aParent, tCloudCourseListMode aMode,
                                               tShowWindowAction aShowWindowAction, const QString& /*aInitialFilename*/)
{
  if (gCloudCourseList == nullptr)
    gCloudCourseList = new tCloudCourseList();
  tCloudCourseList* panel = gCloudCourseList;
  // Runs before reparenting: it stores the callback, reports the panel as showing and refills the
  // grid.
  panel->PrepareToShow(aMode, std::move(aShowWindowAction));
  // Moves the resize filter from the former host to the new one, so eventFilter only follows the
  // current host's size.
  if (panel->fHost != nullptr)
    panel->fHost->removeEventFilter(panel);
  panel->fHost = aParent;
  if (aParent != nullptr)
    aParent->installEventFilter(panel);
  // The overlay becomes a child of the host and covers its whole rect; with a null parent it gets
  // an empty geometry.
  panel->Rectangle_Main->setParent(aParent);
  panel->Rectangle_Main->setGeometry(aParent != nullptr ? aParent->rect() : QRect());
  panel->Rectangle_Main->show();
  panel->Rectangle_Main->raise();
  // Re-centres the window at its current size inside the overlay's new size.
  panel->PlaceWindow(panel->Rectangle_Window->width(), panel->Rectangle_Window->height());
  return panel;
}

tCloudCourseList* tCloudCourseList::Instance()
{
  return gCloudCourseList;
}

// The destructor, run here, also deletes the overlay while a host still holds it.
void tCloudCourseList::FreeInstance()
{
  delete gCloudCourseList;
  gCloudCourseList = nullptr;
}

// Made without a parent; only Rectangle_Main is ever shown, inside a host.
tCloudCourseList::tCloudCourseList() : QWidget(nullptr)
{
  setObjectName(QStringLiteral("tCloudCourseList"));
  resize(800, 640);
  Rectangle_Main = new QFrame(this);
  Rectangle_Main->setObjectName(QStringLiteral("Rectangle_Main"));
  // The guard lets the destructor tell whether the overlay is still alive, since a destroyed host
  // deletes it along with itself.
  fMainGuard = Rectangle_Main;
  Rectangle_Main->setStyleSheet(QStringLiteral("#Rectangle_Main { background: rgba(0, 0, 0, 80); }"));
  // The overlay's resize events reach eventFilter, which re-centres the window.
  Rectangle_Main->installEventFilter(this);

  Rectangle_Window = new QFrame(Rectangle_Main);
  Rectangle_Window->setObjectName(QStringLiteral("Rectangle_Window"));
  // At 592 wide the window is under the 726 threshold in PlaceWindow, so it starts with the file
  // buttons in two rows.
  Rectangle_Window->resize(592, 535);
  Rectangle_Window->setStyleSheet(
      QStringLiteral("#Rectangle_Window { background: #FFE9E9E9; border-radius: 4px; }"
                     " QLabel { color: #FF202020; background: transparent; }"));
  // Tracking delivers moves with no button pressed, so the cursor can change near the edges before
  // a drag begins.
  Rectangle_Window->setMouseTracking(true);
  Rectangle_Window->installEventFilter(this);

  Label_Title = new QLabel(Rectangle_Window);
  Label_Title->setObjectName(QStringLiteral("Label_Title"));
  Label_Title->setTextFormat(Qt::PlainText);
  Label_Title->setAlignment(Qt::AlignCenter);
  QFont font = Label_Title->font();
  font.setPointSize(16);
  Label_Title->setFont(font);
  Label_ListHeader = new QLabel(Rectangle_Window);
  Label_ListHeader->setObjectName(QStringLiteral("Label_ListHeader"));
  Label_ListHeader->setTextFormat(Qt::PlainText);

  StringGrid_Courses = new QTableWidget(Rectangle_Window);
  StringGrid_Courses->setObjectName(QStringLiteral("StringGrid_Courses"));
  // The column index doubles as a tCourseProperty in StringGrid_CoursesHeaderClick; FillGrid puts
  // the title, file name and author in columns 0, 1 and 2.
  StringGrid_Courses->setColumnCount(3);
  StringGrid_Courses->setColumnWidth(0, 200);
  StringGrid_Courses->setColumnWidth(1, 150);
  StringGrid_Courses->horizontalHeader()->setStretchLastSection(true);
  StringGrid_Courses->horizontalHeader()->setSectionsClickable(true);
  StringGrid_Courses->verticalHeader()->hide();
  StringGrid_Courses->setSelectionBehavior(QAbstractItemView::SelectRows);
  StringGrid_Courses->setSelectionMode(QAbstractItemView::SingleSelection);
  StringGrid_Courses->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The widget never sorts; the order comes from SortByProperty on the cached list in FillGrid.
  StringGrid_Courses->setSortingEnabled(false);
  StringGrid_Courses->setStyleSheet(QStringLiteral("QTableWidget { background: #FFFFFFFF; color: #FF202020; }"));
  connect(StringGrid_Courses, &QTableWidget::itemSelectionChanged, this, [this] { StringGrid_CoursesSelChanged(); });
  connect(StringGrid_Courses->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int aColumn) { StringGrid_CoursesHeaderClick(aColumn); });

  Button_Upload = MakeButton(Rectangle_Window, "Button_Upload", 170, "#FF1E6FD9");
  Button_Download = MakeButton(Rectangle_Window, "Button_Download", 170, "#FF1E6FD9");
  Button_Delete = MakeButton(Rectangle_Window, "Button_Delete", 170, "#FF1E6FD9");
  Button_Cancel = MakeButton(Rectangle_Window, "Button_Cancel", 80, "#FF1E6FD9");
  Button_Ok = MakeButton(Rectangle_Window, "Button_Ok", 80, "#FFF08A00", "#FF181818");
  connect(Button_Upload, &QPushButton::clicked, this, [this] { Button_UploadClick(); });
  connect(Button_Download, &QPushButton::clicked, this, [this] { Button_DownloadClick(); });
  connect(Button_Delete, &QPushButton::clicked, this, [this] { Button_DeleteClick(); });
  // Cancel and Ok share one handler; the sender decides whether a file is taken.
  connect(Button_Cancel, &QPushButton::clicked, this, [this] { Button_OkClick(Button_Cancel); });
  connect(Button_Ok, &QPushButton::clicked, this, [this] { Button_OkClick(Button_Ok); });

  SkinButton_Refresh = new QPushButton(Rectangle_Window);
  SkinButton_Refresh->setObjectName(QStringLiteral("SkinButton_Refresh"));
  SkinButton_Refresh->resize(36, 34);
  SkinButton_Refresh->setStyleSheet(QStringLiteral("QPushButton { background: #FF5A5A5A; border: none; border-radius: 4px; }"
                                                   "QPushButton:hover { background: #FF707070; }"));
  // Without the asset container the refresh button has no icon.
  if (gAssetContainer)
    SkinButton_Refresh->setIcon(QIcon(QPixmap::fromImage(gAssetContainer->GetBitmap(QStringLiteral("AID_Refresh")))));
  SkinButton_Refresh->setIconSize(QSize(24, 24));
  connect(SkinButton_Refresh, &QPushButton::clicked, this, [this] { Button_RefreshClick(); });

  // Hidden until CreateShow shows it in a host.
  Rectangle_Main->hide();
  // Registers for language loads, then fills the texts at once, so they exist before the first
  // notification.
  gProgStr.AddNotifyMeOnLoad(this, &tCloudCourseList::LanguageChanged, QStringLiteral("tCloudCourseList.Create"));
  LanguageChanged(this);
}

tCloudCourseList::~tCloudCourseList()
{
  // Unregisters first, so no language notification reaches a half-destroyed panel.
  gProgStr.RemoveNotify(this, &tCloudCourseList::LanguageChanged);
  // A host that was destroyed took the panel along; one that still holds it does not own it.
  if (fMainGuard != nullptr && Rectangle_Main->parentWidget() != this)
    delete Rectangle_Main;
}

void tCloudCourseList::LanguageChanged(tSender)
{
  // The title is not set here; PrepareToShow chooses it per mode.
  Label_ListHeader->setText(gProgStr.Lines(7096));
  StringGrid_Courses->setHorizontalHeaderLabels({gProgStr.Lines(4350), gProgStr.Lines(4351), gProgStr.Lines(4356)});
  SkinButton_Refresh->setToolTip(gProgStr.Lines(49));
  Button_Upload->setText(gProgStr.Lines(7042) + QStringLiteral("..."));
  Button_Download->setText(gProgStr.Lines(7099));
  Button_Delete->setText(gProgStr.Lines(7067) + QStringLiteral("..."));
  Button_Delete->setToolTip(gProgStr.Lines(7070));
  Button_Ok->setText(gProgStr.Lines(90));
  Button_Cancel->setText(gProgStr.Lines(93));
}

// Places the dialog rectangle's children for its size, the rectangle centred in the overlay.
void tCloudCourseList::PlaceWindow(int aWidth, int aHeight)
{
  const QSize outer = Rectangle_Main->size();
  // Example: overlay 800×640 and window 592×535 give a left edge of (800-592)/2 = 104 and a top of
  // (640-535)/2 = 52, integer division dropping the half.
  Rectangle_Window->setGeometry((outer.width() - aWidth) / 2, (outer.height() - aHeight) / 2, aWidth, aHeight);
  Label_Title->setGeometry(0, 8, aWidth, 30);
  SkinButton_Refresh->move(aWidth - 36 - 14, 8);
  Label_ListHeader->setGeometry(24, 46, aWidth - 48, 20);
  // Narrow windows put the file buttons in two rows.
  const bool narrow = aWidth < 24 + 352 + 170 + 180;
  // The grid leaves 52 px below it for one button row or 83 px for two; e.g. height 535 in narrow
  // mode gives 535 - 69 - 83 = 383.
  StringGrid_Courses->setGeometry(24, 69, aWidth - 48, aHeight - 69 - (narrow ? 83 : 52));
  // The lower button row sits 38 px above the bottom, e.g. y = 497 for height 535, with the upper
  // row 31 px higher at 466.
  const int buttons = aHeight - 38;
  Button_Upload->move(24, buttons);
  Button_Download->move(24 + 176, buttons);
  Button_Delete->move(24 + 352, buttons);
  Button_Ok->move(aWidth - 24 - 80, buttons);
  Button_Cancel->move(aWidth - 24 - 80 - 86, buttons);
  // In narrow mode Upload and Download move up a row and Delete takes Upload's place on the lower
  // row, left of Cancel and Ok.
  if (narrow) {
    Button_Upload->move(24, buttons - 31);
    Button_Download->move(24 + 176, buttons - 31);
    Button_Delete->move(24, buttons);
  }
}

void tCloudCourseList::ShowWindowAction(tWindowShowing aWindow, bool aShow, tWindowShowingAction aAction,
                                        tNotifyEvent aEvent)
{
  // Without a callback it only warns; no show or hide is reported.
  if (!fShowWindowAction) {
    kvWarnInternal(QStringLiteral("tCloudCourseList.ShowWindowAction: ShowWindowAction not assigned"));
    return;
  }
  fShowWindowAction(this, aWindow, aShow, aAction, std::move(aEvent));
}

void tCloudCourseList::PrepareToShow(tCloudCourseListMode aMode, tShowWindowAction aShowWindowAction)
{
  fMode = aMode;
  fShowWindowAction = std::move(aShowWindowAction);
  ShowWindowAction(tWindowShowing::wsCloudfileManager, true, tWindowShowingAction::wsaNone, nullptr);
  // Clears the previous pick, so it stays empty until Ok takes a file in open mode.
  fSelectedWorkbook.clear();
  // Cancel appears only in open mode; in manage mode Ok alone closes the panel.
  Button_Cancel->setVisible(fMode == tCloudCourseListMode::clmOpen);
  if (fMode == tCloudCourseListMode::clmOpen) {
    Label_Title->setText(gProgStr.Lines(6308));
    Button_Ok->setText(gProgStr.Lines(90));
  } else {
    Label_Title->setText(gProgStr.Lines(7098));
    Button_Ok->setText(gProgStr.Lines(95));
  }
  FillGrid();
}

void tCloudCourseList::FillGrid()
{
  {
    // Blocking the grid's signals stops a selection report during the rebuild; the single
    // StringGrid_CoursesSelChanged after the block updates the buttons once.
    const QSignalBlocker blocker(StringGrid_Courses);
    StringGrid_Courses->setUpdatesEnabled(false);
    StringGrid_Courses->clearSelection();
    // Setting zero rows deletes the previous items before the new ones are added.
    StringGrid_Courses->setRowCount(0);
    if (gCloudCourseCache) {
      tCloudCoursesCacheOnline& list = gCloudCourseCache->OnlineList();
      // Sorts the cache's own list in place, so the chosen order also stays in the cache.
      list.SortByProperty(fSortColumn);
      StringGrid_Courses->setRowCount(list.Count());
      for (int i = 0; i < list.Count(); ++i) {
        const tCourseListItem* item = list.Items(i);
        StringGrid_Courses->setItem(i, 0, new QTableWidgetItem(item->Title));
        StringGrid_Courses->setItem(i, 1, new QTableWidgetItem(item->Filename));
        StringGrid_Courses->setItem(i, 2, new QTableWidgetItem(item->Author));
      }
    }
    StringGrid_Courses->setUpdatesEnabled(true);
  }
  StringGrid_CoursesSelChanged();
}

QString tCloudCourseList::SelectedFilename() const
{
  const QList<QTableWidgetItem*> selected = StringGrid_Courses->selectedItems();
  if (selected.isEmpty())
    return QString();
  // With single row selection, the file name is read from column 1 of the first selected cell's
  // row.
  const QTableWidgetItem* name = StringGrid_Courses->item(selected.first()->row(), 1);
  return name != nullptr ? name->text() : QString();
}

void tCloudCourseList::StringGrid_CoursesSelChanged()
{
  const bool selected = !SelectedFilename().isEmpty();
  // In manage mode Ok only closes, so it is always enabled; in open mode it needs a selected file.
  // Upload never depends on the selection.
  Button_Ok->setEnabled(fMode == tCloudCourseListMode::clmManage || selected);
  Button_Download->setEnabled(selected);
  Button_Delete->setEnabled(selected);
  Button_Upload->setEnabled(true);
}

void tCloudCourseList::StringGrid_CoursesHeaderClick(int aColumn)
{
  // Columns beyond Ord(cpoAuthor) are ignored; any other click sorts by that column's property and
  // refills.
  if (aColumn < 0 || aColumn > Ord(tCourseProperty::cpoAuthor))
    return;
  fSortColumn = tCourseProperty(aColumn);
  FillGrid();
}

void tCloudCourseList::Button_RefreshClick()
{
  // Waits for the online list, then rebuilds the grid from the cache; without gCloudSync the grid
  // is only rebuilt.
  if (gCloudSync)
    gCloudSync->ListTutorsSync();
  FillGrid();
}

void tCloudCourseList::SelectFilename(const QString& aFilename)
{
  // Matches column 1 exactly; if no row matches, the selection is left as it is.
  for (int row = 0; row < StringGrid_Courses->rowCount(); ++row) {
    const QTableWidgetItem* item = StringGrid_Courses->item(row, 1);
    if (item != nullptr && item->text() == aFilename) {
      // Reselecting only when needed avoids a redundant selection change and scroll.
      if (SelectedFilename() != aFilename) {
        StringGrid_Courses->selectRow(row);
        StringGrid_Courses->scrollToItem(StringGrid_Courses->item(row, 0));
      }
      return;
    }
  }
}

void tCloudCourseList::Button_UploadClick()
{
  QString path;
  const QString folder = gUserSettings ? gUserSettings->GetLastDir(true) : QString();
  if (!OSFileDialog(Rectangle_Main, false, path, gProgStr.Lines(7028), cCourseFilter, folder))
    return;
  // The folder is stored with a trailing slash, for the next dialog's starting folder.
  if (gUserSettings)
    gUserSettings->D.SetLastTutorLoadSaveDir(QFileInfo(path).absolutePath() + u'/');
  if (gCloudSync)
    gCloudSync->PublishTutorSync(path);
  Button_RefreshClick();
  // Selects the uploaded file by its base name, which works only if the refreshed list holds that
  // name.
  SelectFilename(QFileInfo(path).fileName());
}

void tCloudCourseList::Button_DownloadClick()
{
  const QString filename = SelectedFilename();
  if (filename.isEmpty())
    return;
  // The save dialog starts with the online file name.
  QString path = filename;
  const QString folder = gUserSettings ? gUserSettings->GetLastDir(true) : QString();
  if (!OSFileDialog(Rectangle_Main, true, path, gProgStr.Lines(6064), cCourseFilter, folder))
    return;
  if (gUserSettings)
    gUserSettings->D.SetLastTutorLoadSaveDir(QFileInfo(path).absolutePath() + u'/');
  // The file is first brought into the cloud cache and then copied from there to the chosen path.
  if (gCloudSync)
    gCloudSync->DownloadCourseSync(filename);
  OSCopyFile(gPath.AddCloudCachePath(filename, QStringLiteral("tCloudCourseList.Button_DownloadClick")), path, false);
}

void tCloudCourseList::Button_DeleteClick()
{
  const QString lFilename = SelectedFilename();
  if (lFilename.isEmpty())
    return;
  // Fetches the changed users first, so the check below sees their current assignments.
  if (gCloudSync)
    gCloudSync->DownloadAllModifiedUsersSync();
  const QString coursePath = gPath.AddCloudCachePath(lFilename, QStringLiteral("tCloudCourseList.Button_DeleteClick"));
  // Collects the users and the classes that have this cached course path assigned.
  tCloudFilteredUsers users;
  if (gCloudCacheUsers)
    users.FilterList(*gCloudCacheUsers, coursePath);
  QStringList classTitles;
  for (const int32_t id : gClasses.GetClassesWithAssignedCourse(coursePath))
    if (const tClassInfo* item = gClasses.GetClass(id))
      classTitles << item->Name();
  // Any class or user still using the course blocks the deletion: only a hint is shown and nothing
  // is deleted.
  if (!classTitles.isEmpty() || users.Count() > 0) {
    const QString detail = OSFormat(gProgStr.Lines(7074) + QStringLiteral("\n%s: %s\n%s %s"),
                                    {lFilename, gProgStr.Lines(6250), classTitles.join(QStringLiteral(", ")),
                                     gProgStr.Lines(4544), users.Count() > 0 ? users.GetFullNamesListStr() : QString()});
    OSShowMessageHint(tOSMessageType::omtGeneral, gProgStr.Lines(7073), detail);
    return;
  }
  // The confirmation answers later through the lambda; the filename is captured by value, so a
  // selection change meanwhile does not change what is deleted.
  OSMessageDialog(tOSMessageType::omtGeneral, OSFormat(gProgStr.Lines(7068), {lFilename}), QString(),
                  tMsgDlgButtons{tMsgDlgBtn::mbOK, tMsgDlgBtn::mbCancel}, tMsgDlgType::mtConfirmation,
                  [this, lFilename](tModalResult aResult) {
                    if (aResult != mrOk)
                      return;
                    if (gCloudSync)
                      gCloudSync->DeleteCourseSync(lFilename);
                    Button_RefreshClick();
                  });
}

void tCloudCourseList::Button_OkClick(QPushButton* aSender)
{
  fSelectedWorkbook.clear();
  // Only Ok in open mode takes a file; with nothing selected Ok is disabled and the panel stays
  // open.
  if (aSender == Button_Ok && fMode == tCloudCourseListMode::clmOpen) {
    fSelectedWorkbook = SelectedFilename();
    if (fSelectedWorkbook.isEmpty()) {
      Button_Ok->setEnabled(false);
      return;
    }
  }
  Rectangle_Main->hide();
  // Taking the overlay back from the host keeps it alive when the host is destroyed and stops host
  // resizes from moving it, as eventFilter checks the parent.
  Rectangle_Main->setParent(this);
  // fSelectedWorkbook is already set when the hide is reported.
  ShowWindowAction(tWindowShowing::wsCloudfileManager, false, tWindowShowingAction::wsaNone, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Resizing

void tCloudCourseList::Rectangle_WindowMouseMove(QPointF aLocal, QPointF aGlobal)
{
  const int width = Rectangle_Window->width();
  const int height = Rectangle_Window->height();
  // During a width drag fMouseRefX is the window's global centre, so doubling the pointer's
  // distance keeps the window centred: centre 500, pointer at 820, width 640. The new width must
  // stay above cMinWidth and below the overlay width minus cEdgeMargin.
  if (fMouseRefX > 0) {
    const int newWidth = int(std::lround(2 * std::abs(aGlobal.x() - fMouseRefX)));
    if (newWidth != width && newWidth > cMinWidth && newWidth < Rectangle_Main->width() - cEdgeMargin)
      PlaceWindow(newWidth, height);
    return;
  }
  if (fMouseRefY > 0) {
    const int newHeight = int(std::lround(2 * std::abs(aGlobal.y() - fMouseRefY)));
    if (newHeight != height && newHeight > cMinWidth && newHeight < Rectangle_Main->height() - cEdgeMargin)
      PlaceWindow(width, newHeight);
    return;
  }
  // With no drag, the last 5 px on the right give the horizontal resize cursor and the bottom 5 px
  // the vertical one; the press then starts the drag that matches.
  if (aLocal.x() > width - 5)
    fResizeCursor = Qt::SplitHCursor;
  else if (aLocal.y() > height - 5)
    fResizeCursor = Qt::SplitVCursor;
  else
    fResizeCursor = Qt::ArrowCursor;
  Rectangle_Window->setCursor(fResizeCursor);
}

void tCloudCourseList::Rectangle_WindowMouseDown(QPointF aGlobal)
{
  // The reference is the window's centre in global coordinates along the axis of the cursor shown.
  const QPointF topLeft = Rectangle_Window->mapToGlobal(QPointF(0, 0));
  if (fResizeCursor == Qt::SplitVCursor) {
    fMouseRefY = topLeft.y() + std::round(Rectangle_Window->height() / 2.0);
  } else if (fResizeCursor == Qt::SplitHCursor) {
    fMouseRefX = topLeft.x() + std::round(Rectangle_Window->width() / 2.0);
  } else {
    fMouseRefY = -1;
  }
  Q_UNUSED(aGlobal);
}

void tCloudCourseList::Rectangle_WindowMouseUp()
{
  // Either reference at -1 means no drag along that axis.
  fMouseRefX = -1;
  fMouseRefY = -1;
}

bool tCloudCourseList::eventFilter(QObject* aWatched, QEvent* aEvent)
{
  if (aWatched == Rectangle_Main && aEvent->type() == QEvent::Resize) {
    PlaceWindow(Rectangle_Window->width(), Rectangle_Window->height());
  } else if (fHost != nullptr && aWatched == fHost.data() && aEvent->type() == QEvent::Resize) {
    // Host resizes are followed only while the overlay is still in the host; after Ok it belongs
    // to the panel again.
    if (Rectangle_Main->parentWidget() == fHost.data())
      Rectangle_Main->setGeometry(fHost->rect());
  } else if (aWatched == Rectangle_Window) {
    // Only mouse events on the window drive the resizing; other events pass through.
    auto* mouse = dynamic_cast<QMouseEvent*>(aEvent);
    if (mouse != nullptr) {
      switch (aEvent->type()) {
        case QEvent::MouseMove: Rectangle_WindowMouseMove(mouse->position(), mouse->globalPosition()); break;
        case QEvent::MouseButtonPress: Rectangle_WindowMouseDown(mouse->globalPosition()); break;
        case QEvent::MouseButtonRelease: Rectangle_WindowMouseUp(); break;
        default: break;
      }
    }
  }
  // Every event continues to its target; the filter never consumes one.
  return QWidget::eventFilter(aWatched, aEvent);
}
