// The students' results screen.
#include "screens/results/frUsersResults.h"

#include "controls/dmStyling.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "foundation/uAssetContainer.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uClock.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "kernel/frInfoLayer.h"
#include "kernel/uKorKernel.h"
#include "online/uCloudConnect.h"
#include "online/uCloudCourseCache.h"
#include "online/uCloudSync.h"
#include "screens/editors/uFrameHosting.h"
#include "screens/results/frResultReport.h"
#include "screens/results/uVMResults.h"
#include "users/uClasses.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"
#include "users/uResultsReport.h"
#include "users/uResultsTree.h"
#include "users/uUserSettings.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The one frame, made by the first CreateShow and deleted by FreeInstance; Instance returns
// nullptr before the first CreateShow and after FreeInstance.
tUsersResultsFrame* gUsersResultsFrame = nullptr;

// Handed to the column header row's constructor in FillUsersList; the statistics row gets the next
// constant.
constexpr int cHeaderDelta = -16;
constexpr int cStatisticsDelta = -6;

// nullptr while there is no local user list, so each caller checks the result before use.
tLoginUser* LoginUser()
{
  return gLocalUsers ? gLocalUsers->LoginUser() : nullptr;
}

// False when there is no kernel, so the refresh button, the title's marker and every cloud
// download treat that case as offline.
bool IsOnline()
{
  return KorKernel != nullptr && KorKernel->IsUserOnline();
}

// Plain text, so that names and titles holding "&" or angle brackets show as written. The style
// sheet sets only colour and a transparent background; the point size goes through the font.
QLabel* MakeLabel(QWidget* aParent, const char* aName, int aPointSize, const char* aColor)
{
  auto* label = new QLabel(aParent);
  label->setObjectName(QString::fromLatin1(aName));
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPointSize(aPointSize);
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(QLatin1String(aColor)));
  return label;
}

// The button gets an icon only when the asset container exists; otherwise it stays a flat button
// with no icon, still sized and placed by the caller.
QPushButton* MakeToolButton(QWidget* aParent, const char* aName, const char* aAsset, int aWidth, int aHeight)
{
  auto* button = new QPushButton(aParent);
  button->setObjectName(QString::fromLatin1(aName));
  button->resize(aWidth, aHeight);
  button->setFlat(true);
  button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"
                                       "QPushButton:hover { background: #FF5A5A5A; border-radius: 4px; }"
                                       "QPushButton:checked { background: #FF0066FF; border-radius: 4px; }"));
  if (gAssetContainer)
    button->setIcon(QIcon(QPixmap::fromImage(gAssetContainer->GetBitmap(QString::fromLatin1(aAsset)))));
  button->setIconSize(QSize(24, 24));
  return button;
}

// The top bar's back and help buttons, drawn as on every other top bar of the program: the
// circle symbols of the vector symbols, the back button's symbol leading its text.
tCtrlSkinBtnIcon* MakeNavButton(QWidget* aParent, const char* aName, int aWidth, tVectorSymbolID aSymbol)
{
  // The skin host is the styling module's transparent one, so the button draws on the top bar's
  // own background.
  auto* button = new tCtrlSkinBtnIcon(aParent);
  button->setObjectName(QString::fromLatin1(aName));
  button->SetSkinBtnHost(&GetDataModuleStyling().SkinBtnHost_Transparent);
  button->SetVectorSymbolID(aSymbol);
  button->SetVectorSymbolScale(1.1);
  // Only the back button gets its symbol on the leading side, shifted by a fixed offset; the help
  // button keeps the default alignment.
  if (aSymbol == tVectorSymbolID::vsCircleArrowBack) {
    button->SetVectorSymbolHorizAlign(tVectorSymbolAlign::vsaLeading);
    button->SetVectorSymbolOffsetX(17);
  }
  button->setFixedSize(aWidth, 38);
  return button;
}

// A box with nothing chosen shows its prompt in a light grey that reads on the toolbar's boxes. The
// style sheet's text colour would give the prompt that colour at half strength (white at half on
// the box's grey is 3.1 : 1), and each polish by the style sheet sets it so again: the prompt's
// colour is set back whenever the box's palette changes.
class tPlaceholderInk : public QObject
{
public:
  // Parented to the box, so the filter is deleted with the box and needs no owner; the first Apply
  // runs at once because no palette event may come before the box shows.
  explicit tPlaceholderInk(QWidget* aBox) : QObject(aBox)
  {
    aBox->installEventFilter(this);
    Apply(aBox);
  }
  // Returns false, so the box still handles its palette and polish events itself; the filter only
  // adds the colour fix after them.
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override
  {
    if (aEvent->type() == QEvent::PaletteChange || aEvent->type() == QEvent::Polish)
      Apply(static_cast<QWidget*>(aWatched));
    return false;
  }

private:
  // The early return matters: setPalette raises a PaletteChange, which comes back into
  // eventFilter, and without the equality check that would loop.
  static void Apply(QWidget* aBox)
  {
    static const QColor cInk(0xE6, 0xE6, 0xE6);
    if (aBox->palette().color(QPalette::PlaceholderText) == cInk)
      return;
    QPalette palette = aBox->palette();
    palette.setColor(QPalette::PlaceholderText, cInk);
    aBox->setPalette(palette);
  }
};

// The height is fixed at 24; every box made here gets the placeholder colour fix, and the caller
// moves it into place.
QComboBox* MakeCombo(QWidget* aParent, const char* aName, int aWidth, int aVisibleItems)
{
  auto* combo = new QComboBox(aParent);
  combo->setObjectName(QString::fromLatin1(aName));
  combo->resize(aWidth, 24);
  combo->setMaxVisibleItems(aVisibleItems);
  new tPlaceholderInk(combo);
  return combo;
}

// Drops the time of day. FromQDate gives midnight of the day, so a round trip of a date made at
// 15:30 comes back at 0:00 of the same day.
QDate ToQDate(double aDateTime)
{
  return DateTimeToQDateTime(aDateTime).date();
}

double FromQDate(const QDate& aDate)
{
  return QDateTimeToDateTime(QDateTime(aDate, QTime(0, 0)));
}

// The two content types that count as courses; SelectUsersRootResults shows the lesson columns
// only for them.
bool IsCourseType(tResultContentType aType)
{
  return aType == tResultContentType::rctIsMixedMode || aType == tResultContentType::rctIsOrganizedByExercise;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Life

tUsersResultsFrame* tUsersResultsFrame::CreateShow(QWidget* aParent, tShowWindowAction aShowWindowAction)
{
  // The frame is built once; later calls only move Rectangle_Main into the new parent, raise it
  // above its siblings and prepare it again.
  if (gUsersResultsFrame == nullptr)
    gUsersResultsFrame = new tUsersResultsFrame();
  gUsersResultsFrame->fHosting->Host(aParent);
  gUsersResultsFrame->Rectangle_Main->raise();
  // The action callback is moved in on each call, so the last caller's callback is the one
  // ShowWindowAction uses.
  gUsersResultsFrame->PrepareToShow(std::move(aShowWindowAction));
  return gUsersResultsFrame;
}

tUsersResultsFrame* tUsersResultsFrame::Instance()
{
  return gUsersResultsFrame;
}

void tUsersResultsFrame::FreeInstance()
{
  delete gUsersResultsFrame;
  gUsersResultsFrame = nullptr;
}

tUsersResultsFrame::tUsersResultsFrame() : QWidget(nullptr)
{
  setObjectName(QStringLiteral("tUsersResultsFrame"));
  // A fixed start size; the host resizes Rectangle_Main afterwards.
  resize(1140, 604);
  fMergedOrganizedStructure = std::make_unique<tMergedOrganizedStructure>();
  // The filter starts at the all-time range, until PrepareToShow reads the stored dates.
  fResultFilter = std::make_unique<tFilterSettings>();
  fResultFilter->SetDaysBack(cDaysBackAllTime);
  // Eight column widths in column order. The name column is first, and ColumnWidthChanged uses its
  // right edge to place the breadcrumb labels.
  fUserColumns = std::make_unique<tListBoxDetailColumns>(std::vector<int>{260, 180, 180, 100, 170, 100, 170, 100},
                                                         tUserListBoxItem::cRowHeight, 0, true);
  fUserColumns->SetRowSeperatorColor(0xFFDDDDDD);
  fUserColumns->SetSortingColumnID(int(tUserColumnID::uclName));
  // One help text per column, indexed like the widths; the first column gets -1.
  const int helpTopics[] = {-1, 6770, 6771, 6772, 6774, 6776, 6778, 6780};
  for (int i = 0; i < 8; ++i)
    fUserColumns->GetItem(i).HelpTopicStrID = helpTopics[i];
  // The detail results column does not react to clicks; the other columns start a sort through
  // DoColumnClicked.
  fUserColumns->GetItem(int(tUserColumnID::uclDetailResults)).AllowClick = false;
  fUserColumns->SetOnColumnWidthChanged([this](tSender aSender) { ColumnWidthChanged(aSender); });
  fUserColumns->SetOnColumnClicked([this](tSender, int aColumn) { DoColumnClicked(aColumn); });

  Rectangle_Main = new QFrame(this);
  Rectangle_Main->setObjectName(QStringLiteral("Rectangle_Main"));
  // A guard on Rectangle_Main; the destructor checks it to learn whether a destroyed host took
  // Rectangle_Main and its rows along.
  fMainGuard = Rectangle_Main;
  Rectangle_Main->resize(1140, 604);
  Rectangle_Main->setStyleSheet(QStringLiteral("#Rectangle_Main { background: #FF2B2B2B; }"));
  auto* layout = new QVBoxLayout(Rectangle_Main);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  Rectangle_TopNavigation = new QFrame(Rectangle_Main);
  Rectangle_TopNavigation->setObjectName(QStringLiteral("Rectangle_TopNavigation"));
  Rectangle_TopNavigation->setFixedHeight(42);
  Rectangle_TopNavigation->setStyleSheet(QStringLiteral("#Rectangle_TopNavigation { background: #FF1A1B23; }"));
  auto* topLayout = new QHBoxLayout(Rectangle_TopNavigation);
  topLayout->setContentsMargins(0, 2, 0, 2);
  // The top bar is back button, stretching title and help button, left to right; the title takes
  // all the spare width.
  SkinButton_Home = MakeNavButton(Rectangle_TopNavigation, "SkinButton_Home", 193, tVectorSymbolID::vsCircleArrowBack);
  SkinButton_Home->OnClick = [this] { SkinButton_HomeClick(); };
  Label_Title = MakeLabel(Rectangle_TopNavigation, "Label_Title", 16, "#FFFFFFFF");
  Label_Title->setAlignment(Qt::AlignCenter);
  SkinButton_Help = MakeNavButton(Rectangle_TopNavigation, "SkinButton_Help", 66, tVectorSymbolID::vsCircleQuestionMark);
  SkinButton_Help->OnClick = [this] { SkinButton_HelpClick(); };
  topLayout->addWidget(SkinButton_Home);
  topLayout->addWidget(Label_Title, 1);
  topLayout->addWidget(SkinButton_Help);
  layout->addWidget(Rectangle_TopNavigation);

  Rectangle_Toolbar = new QFrame(Rectangle_Main);
  Rectangle_Toolbar->setObjectName(QStringLiteral("Rectangle_Toolbar"));
  Rectangle_Toolbar->setFixedHeight(46);
  // The toolbar's style sheet also colours the combo boxes and date edits it holds;
  // tPlaceholderInk then sets back the prompt colour that this text colour would spoil.
  Rectangle_Toolbar->setStyleSheet(QStringLiteral("#Rectangle_Toolbar { background: #FF383838; }"
                                                  " QComboBox { color: #FFFFFFFF; background: #FF4A4A4A; }"
                                                  " QDateEdit { color: #FFFFFFFF; background: #FF4A4A4A; }"));
  Label_Students = MakeLabel(Rectangle_Toolbar, "Label_Students", 11, "#FFFFFFFF");
  // The toolbar has no layout: each control sits at fixed coordinates. Moving one may need the
  // others moved, and ColumnWidthChanged moves the two breadcrumb labels at run time.
  Label_Students->setGeometry(10, 12, 70, 22);
  // Until a class is chosen (a teacher in no class chooses one first) the box says so.
  ComboBox_Classes = MakeCombo(Rectangle_Toolbar, "ComboBox_Classes", 185, 20);
  ComboBox_Classes->move(82, 11);
  // The handler does nothing while the frame is busy, and signals are blocked while the box is
  // filled, so only a user's choice starts a refresh.
  connect(ComboBox_Classes, &QComboBox::currentIndexChanged, this, [this] { ComboBox_ClassesChange(); });
  SkinButton_Report = MakeToolButton(Rectangle_Toolbar, "SkinButton_Report", "AID_Report", 34, 33);
  SkinButton_Report->setCheckable(true);
  SkinButton_Report->move(274, 6);
  // The handler toggles the checked state itself (the main window's menu item calls it too).
  connect(SkinButton_Report, &QPushButton::clicked, this, [this] {
    // Qt has toggled the button already: undo it, the handler toggles.
    SkinButton_Report->setChecked(!SkinButton_Report->isChecked());
    SkinButton_ReportClick();
  });
  // The refresh starts on mouse release through eventFilter, not through clicked, so the Alt key
  // can be read for a full refresh.
  SkinButton_Refresh = MakeToolButton(Rectangle_Toolbar, "SkinButton_Refresh", "AID_Refresh", 34, 33);
  SkinButton_Refresh->move(310, 6);
  SkinButton_Refresh->installEventFilter(this);
  // Shown at the refresh button's place while the frame is busy; BeginBusy and EndBusy swap the
  // two.
  AniIndicator_UserUpdate = MakeLabel(Rectangle_Toolbar, "AniIndicator_UserUpdate", 16, "#FFFFFFFF");
  AniIndicator_UserUpdate->setText(QString::fromUtf8("\u231B"));
  AniIndicator_UserUpdate->setAlignment(Qt::AlignCenter);
  AniIndicator_UserUpdate->setGeometry(313, 9, 28, 28);
  AniIndicator_UserUpdate->hide();
  Label_ShowingResultsTitle = MakeLabel(Rectangle_Toolbar, "Label_ShowingResultsTitle", 9, "#FFB0B0B0");
  Label_ShowingResultsTitle->setGeometry(360, 2, 300, 16);
  Label_ShowingResultsFor = MakeLabel(Rectangle_Toolbar, "Label_ShowingResultsFor", 15, "#FFFFFFFF");
  Label_ShowingResultsFor->setWordWrap(false);
  Label_ShowingResultsFor->setGeometry(360, 16, 420, 26);
  Label_DateRange = MakeLabel(Rectangle_Toolbar, "Label_DateRange", 11, "#FFFFFFFF");
  Label_DateRange->setGeometry(600, 0, 156, 18);
  ComboBox_DateRange = MakeCombo(Rectangle_Toolbar, "ComboBox_DateRange", 156, 10);
  ComboBox_DateRange->move(600, 18);
  connect(ComboBox_DateRange, &QComboBox::currentIndexChanged, this, [this] { ComboBox_DateRangeChange(); });
  DateEdit_From = new QDateEdit(Rectangle_Toolbar);
  DateEdit_From->setObjectName(QStringLiteral("DateEdit_From"));
  DateEdit_From->setCalendarPopup(true);
  DateEdit_From->setGeometry(762, 18, 100, 24);
  Label_Dash = MakeLabel(Rectangle_Toolbar, "Label_Dash", 11, "#FFFFFFFF");
  Label_Dash->setText(QStringLiteral("-"));
  Label_Dash->setGeometry(865, 18, 8, 24);
  DateEdit_To = new QDateEdit(Rectangle_Toolbar);
  DateEdit_To->setObjectName(QStringLiteral("DateEdit_To"));
  DateEdit_To->setCalendarPopup(true);
  DateEdit_To->setGeometry(876, 18, 100, 24);
  // Both edits go to the same handler with the edit as sender, so the handler knows which edit to
  // keep when the range would turn over.
  connect(DateEdit_From, &QDateEdit::dateChanged, this, [this] { DateEdit_FromChange(DateEdit_From); });
  connect(DateEdit_To, &QDateEdit::dateChanged, this, [this] { DateEdit_FromChange(DateEdit_To); });
  Label_Results = MakeLabel(Rectangle_Toolbar, "Label_Results", 11, "#FFFFFFFF");
  Label_Results->setGeometry(912, 0, 217, 18);
  // Without students there is no group of results: the box says so and offers nothing.
  ComboBox_RootElements = MakeCombo(Rectangle_Toolbar, "ComboBox_RootElements", 217, 30);
  ComboBox_RootElements->move(912, 18);
  connect(ComboBox_RootElements, &QComboBox::currentIndexChanged, this, [this] { ComboBox_RootElementsChange(); });
  layout->addWidget(Rectangle_Toolbar);

  Rectangle_Listbox = new QFrame(Rectangle_Main);
  Rectangle_Listbox->setObjectName(QStringLiteral("Rectangle_Listbox"));
  Rectangle_Listbox->setStyleSheet(QStringLiteral("#Rectangle_Listbox { background: #FFF4F4F4; }"));
  auto* listLayout = new QHBoxLayout(Rectangle_Listbox);
  listLayout->setContentsMargins(0, 0, 0, 0);
  listLayout->setSpacing(0);
  ListBox_Users = new TListBox(Rectangle_Listbox);
  ListBox_Users->setObjectName(QStringLiteral("ListBox_Users"));
  ListBox_Users->setStyleSheet(QStringLiteral("QListWidget { background: transparent; border: none; }"));
  ListBox_Users->installEventFilter(this);
  listLayout->addWidget(ListBox_Users, 1);
  Rectangle_Lessons = new QFrame(Rectangle_Listbox);
  Rectangle_Lessons->setObjectName(QStringLiteral("Rectangle_Lessons"));
  Rectangle_Lessons->setFixedWidth(302);
  Rectangle_Lessons->setStyleSheet(QStringLiteral("#Rectangle_Lessons { background: #FF8D8D8D; }"));
  auto* lessonLayout = new QVBoxLayout(Rectangle_Lessons);
  lessonLayout->setContentsMargins(5, 0, 0, 0);
  TreeView_Lesson = new QTreeWidget(Rectangle_Lessons);
  TreeView_Lesson->setObjectName(QStringLiteral("TreeView_Lesson"));
  TreeView_Lesson->setHeaderHidden(true);
  lessonLayout->addWidget(TreeView_Lesson);
  connect(TreeView_Lesson, &QTreeWidget::currentItemChanged, this, [this] { TreeView_LessonChange(); });
  // The lesson panel's left edge can be dragged; eventFilter needs mouse tracking on to change the
  // cursor without a button pressed.
  Rectangle_Lessons->installEventFilter(this);
  Rectangle_Lessons->setMouseTracking(true);
  // The "Tag" property holds the global x of the panel's right edge while a drag runs, and -1
  // otherwise.
  Rectangle_Lessons->setProperty("Tag", -1);
  // Hidden until a group with lessons is selected (FillLessonTree).
  Rectangle_Lessons->hide();
  listLayout->addWidget(Rectangle_Lessons);
  layout->addWidget(Rectangle_Listbox, 1);

  PopupMenu_User = new QMenu(this);
  PopupMenu_User->setObjectName(QStringLiteral("PopupMenu_User"));
  MenuItem_ViewAllResults = PopupMenu_User->addAction(QString());
  MenuItem_ViewAllResults->setObjectName(QStringLiteral("MenuItem_ViewAllResults"));
  connect(MenuItem_ViewAllResults, &QAction::triggered, this, [this] { MenuItem_ViewAllResultsClick(); });

  Timer_DelayFunction = new QTimer(this);
  Timer_DelayFunction->setObjectName(QStringLiteral("Timer_DelayFunction"));
  // Single shot, so each start replaces a pending timeout: requests within 100 ms merge, and only
  // the last one's Tag runs.
  Timer_DelayFunction->setSingleShot(true);
  Timer_DelayFunction->setInterval(100);
  // With no request queued the Tag is cTimerNone, so a stray timeout does nothing.
  Timer_DelayFunction->setProperty("Tag", cTimerNone);
  connect(Timer_DelayFunction, &QTimer::timeout, this, [this] { Timer_DelayFunctionTimer(); });

  tHelpTopics::Add(ComboBox_RootElements, 6760, -30, 0, tReferencePoint::rpsCenter);
  tHelpTopics::Add(TreeView_Lesson, 6762, 50, 30, tReferencePoint::rpsTopLeft);
  tHelpTopics::Add(SkinButton_Refresh, 6790, 0, 0, tReferencePoint::rpsCenter);

  // The hosting places Rectangle_Main filling the parent given to Host and deletes it in the
  // destructor through DeleteMain.
  fHosting = new tFrameHosting(this, Rectangle_Main, tFrameHosting::tPlacement::fpFill);
  Rectangle_Main->hide();
  // Registered before the first LanguageChanged, so later language loads set the texts again
  // through the same method.
  gProgStr.AddNotifyMeOnLoad(this, &tUsersResultsFrame::LanguageChanged, QStringLiteral("tUsersResultsFrame.Create"));
  LanguageChanged(this);
}

tUsersResultsFrame::~tUsersResultsFrame()
{
  // Unregisters both notifications first, so no language or GUI event reaches a half-destroyed
  // frame.
  gProgStr.RemoveNotify(this, &tUsersResultsFrame::LanguageChanged);
  tGUINotify::RemoveNotifyEvent(tGUINotifyEvent(this, &tUsersResultsFrame::GUINotify));
  if (tResultReportFrame* report = tResultReportFrame::Instance())
    report->Park();
  // A host that was destroyed took Rectangle_Main along with the rows.
  if (fMainGuard != nullptr)
    ListBox_Users->Clear();
  fHosting->DeleteMain();
}

void tUsersResultsFrame::LanguageChanged(tSender)
{
  SkinButton_Home->SetText(gProgStr.Lines(5119));
  Label_Title->setText(gProgStr.Lines(47));
  Label_Students->setText(gProgStr.Lines(6260));
  Label_Results->setText(gProgStr.Lines(4534) + gProgStr.GetColon(0));
  Label_ShowingResultsTitle->setText(gProgStr.Lines(6350));
  ComboBox_Classes->setPlaceholderText(gProgStr.Lines(6383));
  ComboBox_RootElements->setPlaceholderText(gProgStr.Lines(4548));
  MenuItem_ViewAllResults->setText(gProgStr.Lines(6352));
  Label_DateRange->setText(gProgStr.Lines(4543));
  SkinButton_Refresh->setToolTip(gProgStr.Lines(49));
  SkinButton_Report->setToolTip(gProgStr.Lines(6040));
  // Sets the titles of the column IDs 0 to 6 from the caption of each ID.
  for (int i = 0; i <= 6; ++i)
    fUserColumns->SetColumnTitle(i, GetUserColumnCaption(tUserColumnID(i)));
  // The date range box is rebuilt without raising change signals, so a language change does not
  // apply a new range to the rows.
  const QSignalBlocker blocker(ComboBox_DateRange);
  ComboBox_DateRange->clear();
  // Each entry's data is a days-back value, read back by ComboBox_DateRangeChange and found again
  // by findData in ShowDateRange.
  const std::pair<int, int> items[] = {{4501, cDaysBackAllTime}, {4560, -365}, {4562, -30},
                                       {4564, -7},               {4566, 0},    {4503, cDaysBackCustom}};
  for (const auto& [line, tag] : items)
    ComboBox_DateRange->addItem(gProgStr.Lines(line), tag);
  // The custom entry is added last, so its index is the count minus one; ShowDateRange and
  // DateEdit_FromChange select it by this index.
  fCustomDateRangeIndex = ComboBox_DateRange->count() - 1;
}

void tUsersResultsFrame::ShowWindowAction(tWindowShowing aWindow, bool aShow, tWindowShowingAction aAction,
                                          tNotifyEvent aEvent)
{
  // Without a callback the request is dropped with a warning; the callback is set only by
  // PrepareToShow.
  if (!fShowWindowAction) {
    kvWarnInternal(QStringLiteral("tUsersResultsFrame.ShowWindowAction: ShowWindowAction not assigned"));
    return;
  }
  fShowWindowAction(this, aWindow, aShow, aAction, std::move(aEvent));
}

// ---------------------------------------------------------------------------------------------
// Showing and loading

void tUsersResultsFrame::PrepareToShow(tShowWindowAction aShowWindowAction)
{
  // Busy for the whole setup, so the combo and tree handlers ignore the changes made while filling
  // them.
  BeginBusy();
  fShowWindowAction = std::move(aShowWindowAction);
  // Passes LoadUsers as the event of the show request; the user list is loaded only when that
  // event is called, not here.
  ShowWindowAction(tWindowShowing::wsStudentResults, true, tWindowShowingAction::wsaEvent,
                   [this](tSender aSender) { LoadUsers(aSender); });
  // Places the breadcrumb labels once against the current column widths, before any column is
  // dragged.
  ColumnWidthChanged(this);
  // A stored class that the login user is not enrolled in counts as none (-2). With none and at
  // least one enrolled class, the first enrolled class is chosen. Example: stored 5, enrolled {3,
  // 7} gives 3; stored 7 gives 7; with no enrolled class the box stays on its prompt.
  int32_t classID = gUserSettings ? gUserSettings->D.UserfilterSelection : -2;
  tLoginUser* user = LoginUser();
  const std::vector<int32_t> enrolled = user != nullptr ? user->Classes().EnrolledClasses() : std::vector<int32_t>{};
  if (std::find(enrolled.begin(), enrolled.end(), classID) == enrolled.end())
    classID = -2;
  if (classID < -1 && !enrolled.empty())
    classID = enrolled.front();
  gClasses.SetSelectedClassID(classID);
  FillClassesCombo();
  if (gUserSettings)
    fResultFilter->SetDatesFromSettings(gUserSettings->D.FilterResultsFrom, gUserSettings->D.FilterResultsTo,
                                        gUserSettings->D.FilterResultsDaysBack);
  // Registered so that a log-out stores the filter settings; SkinButton_HomeClick and the
  // destructor remove it again.
  tGUINotify::AddNotifyEvent(tGUINotifyEvent(this, &tUsersResultsFrame::GUINotify),
                             QStringLiteral("tUsersResultsFrame.PrepareToShow"));
  Rectangle_Main->show();
  SetShowingResultsFor(QString());
  ShowDateRange(false);
  UpdateTitle();
  EndBusy();
}

void tUsersResultsFrame::UpdateTitle()
{
  // Offline, the title gets the offline text in capitals in square brackets after the normal
  // title.
  if (IsOnline())
    Label_Title->setText(gProgStr.Lines(47));
  else
    Label_Title->setText(gProgStr.Lines(47) + OSFormat(QStringLiteral(" - [%s]"), {gProgStr.Lines(4183).toUpper()}));
}

// Loads the cloud account's users of the login user (an empty name when nobody is logged in).
// Online, it first fetches changed users, then sorts and runs a quick refresh.
void tUsersResultsFrame::LoadUsers(tSender)
{
  if (!gCloudCacheUsers)
    return;
  tLoginUser* user = LoginUser();
  gCloudCacheUsers->LoadAccountUsers(user != nullptr ? user->CloudAccountname() : QString());
  if (IsOnline() && gCloudSync)
    gCloudSync->DownloadAllModifiedUsersSync();
  gCloudCacheUsers->Sort();
  QuickRefresh();
}

void tUsersResultsFrame::BeginBusy()
{
  // Counts nested calls: only the first BeginBusy swaps the refresh button for the indicator and
  // sets the wait cursor. The change handlers test the count and ignore signals while it is above
  // zero.
  if (fIsUpdating++ > 0)
    return;
  SkinButton_Refresh->hide();
  ListBox_Users->SetCursorShape(Qt::WaitCursor);
  AniIndicator_UserUpdate->show();
}

void tUsersResultsFrame::EndBusy()
{
  // Only the call that brings the count to zero restores the view; an unmatched extra call is
  // pulled back to zero. Example: Begin, Begin gives 2; End gives 1 and returns; End gives 0 and
  // shows the refresh button again, if online.
  if (--fIsUpdating > 0)
    return;
  fIsUpdating = 0;
  AniIndicator_UserUpdate->hide();
  ListBox_Users->SetCursorShape(Qt::ArrowCursor);
  SkinButton_Refresh->setVisible(IsOnline());
}

// ---------------------------------------------------------------------------------------------
// Refreshes

void tUsersResultsFrame::SkinButton_RefreshMouseUp(Qt::KeyboardModifiers aModifiers)
{
  // Alt at release asks for a full refresh, otherwise a normal one; either runs 100 ms later
  // through the timer.
  Timer_DelayFunction->setProperty("Tag", (aModifiers & Qt::AltModifier) ? cTimerFullRefresh : cTimerRefresh);
  Timer_DelayFunction->start();
}

void tUsersResultsFrame::Timer_DelayFunctionTimer()
{
  // Stops first, though single shot, so the timer is not active while the refresh runs and a new
  // start from within counts anew.
  Timer_DelayFunction->stop();
  switch (Timer_DelayFunction->property("Tag").toInt()) {
    case cTimerRefresh: Refresh(false); break;
    case cTimerFullRefresh: Refresh(true); break;
    case cTimerQuickRefresh: QuickRefresh(); break;
    default: break;
  }
}

void tUsersResultsFrame::QuickRefresh()
{
  // A quick refresh reloads nothing from the cloud list itself: it filters and passes 600 to
  // UpdateUsers, while Refresh passes 0.
  BeginBusy();
  FilterUsers();
  UpdateUsers(600, false);
  EndBusy();
}

void tUsersResultsFrame::Refresh(bool aFull)
{
  // A refresh asked while the frame is busy is dropped, not queued.
  if (fIsUpdating > 0 || !gCloudCacheUsers)
    return;
  BeginBusy();
  // The selected class is remembered because a full refresh clears the class list; it is set back
  // after the full download.
  const int32_t remembered = gClasses.SelectedClassID();
  // A full refresh also empties the account cache, so every user comes down again instead of only
  // the changed ones.
  if (aFull) {
    gClasses.Clear();
    gCloudCacheUsers->ClearAccountCache();
  }
  if (gCloudSync) {
    gCloudSync->ListClassesAsync(false);
    gCloudSync->ListTutorsAsync();
    if (aFull) {
      gCloudSync->DownloadAllUsersSync();
      gClasses.SetSelectedClassID(remembered);
    } else {
      gCloudSync->DownloadAllModifiedUsersSync();
    }
  }
  gCloudCacheUsers->Sort();
  FilterUsers();
  UpdateUsers(0, aFull);
  FillClassesCombo();
  EndBusy();
}

void tUsersResultsFrame::FilterUsers()
{
  if (!gCloudCacheUsers) {
    fFilteredUserList.Clear();
    return;
  }
  // Keeps the users of the selected class; the list is sorted again only when a sorting column is
  // set.
  fFilteredUserList.FilterList(*gCloudCacheUsers, gClasses.SelectedClassID());
  if (fUserColumns->SortingColumnID() >= 0)
    fFilteredUserList.SortBy(tUserColumnID(fUserColumns->SortingColumnID()), fUserColumns->SortingReversed());
}

void tUsersResultsFrame::UpdateUsers(int aMinSecSinceLast, bool aHardRefresh)
{
  try {
    QStringList names;
    // Collects the names whose results need downloading, using the seconds value given by the
    // caller.
    fFilteredUserList.GetResultRequestList(names, aMinSecSinceLast);
    if (!names.isEmpty() && IsOnline() && gCloudSync) {
      QString failing;
      // When the batch download fails, the changed users are fetched, the list is filtered again
      // and the download is retried once for every user that needs results (seconds 0). Only a
      // second failure shows the error, naming the failing user when one is known.
      if (!gCloudSync->DownloadResultsForUsersSync(names, failing)) {
        gCloudSync->DownloadAllModifiedUsersSync();
        gCloudCacheUsers->Sort();
        FilterUsers();
        names.clear();
        fFilteredUserList.GetResultRequestList(names, 0);
        if (!names.isEmpty() && IsOnline() && !gCloudSync->DownloadResultsForUsersSync(names, failing))
          tWebConnector::ShowGeneralErrorMsg(tHTTPRequestCommandType::ctGetResults, tWebConnectResult::weUserNotExists,
                                             failing.isEmpty() ? QString() : QStringLiteral("Failing user: ") + failing);
      }
    }
    // When the assigned courses changed, the organized results are dropped, so
    // CheckBuildOrganizedResults builds them anew below.
    if (IsOnline() && gCloudSync && gCloudSync->DownloadAllAssignedCoursesSync(fFilteredUserList, aHardRefresh))
      gCloudCacheUsers->ClearOrganizedResults();
  } catch (const std::exception& e) {
    // On an exception the lists are not rebuilt: the previous rows and groups stay on screen.
    OSShowException(tOSMessageType::omtException, QStringLiteral("tUsersResultsFrame.UpdateUsers: Cloud Refresh"), e);
    return;
  }
  // Course IDs mapped to their local file names; without a course cache the map is empty.
  std::map<uint64_t, QString> courses;
  if (gCloudCourseCache)
    courses = gCloudCourseCache->LocalList().GetAsIDFilenameList();
  fFilteredUserList.CheckBuildOrganizedResults(courses);
  fFilteredUserList.CheckGuessedCourseStructure();
  fFilteredUserList.ApplyResultFilter(fResultFilter.get());

  // The merged structure is rebuilt from every filtered user's result trees; each root of each
  // tree is passed to CheckAddItem.
  fMergedOrganizedStructure->Clear();
  for (int i = 0; i < fFilteredUserList.Count(); ++i)
    if (tOrganizedResults* tree = fFilteredUserList.Items(i)->GetOrganizedResults(false))
      for (int k = 0; k < tree->Count(); ++k)
        fMergedOrganizedStructure->CheckAddItem(*tree->Items(k));

  // Order matters: the box and the rows must exist before the selected group is applied to them;
  // the rows are built without values, which SelectUsersRootResults then fills.
  FillRootElementsCombo();
  FillUsersList(false);
  tMergedRootItem* root = fMergedOrganizedStructure->GetSelectedRootItem();
  SelectRootElementItem(root);
  SelectUsersRootResults(root);
  // The lesson panel stays shown only if it already was and an entry after the first one is
  // selected.
  Rectangle_Lessons->setVisible(ComboBox_RootElements->currentIndex() > 0 && Rectangle_Lessons->isVisibleTo(Rectangle_Listbox));
}

// ---------------------------------------------------------------------------------------------
// Classes

void tUsersResultsFrame::FillClassesCombo()
{
  const QSignalBlocker blocker(ComboBox_Classes);
  ComboBox_Classes->clear();
  tLoginUser* user = LoginUser();
  // Without a login user the box is left empty. Otherwise the first entry (data -1) holds the
  // students in no class, followed by the visible classes of the user's enrolled ones, each with
  // its class ID as data.
  if (user != nullptr) {
    ComboBox_Classes->addItem(gClasses.GetStudentsNotInClassStr(), -1);
    std::unique_ptr<tClassMemoryList> visible = gClasses.GetVisibleClassList(user->Classes().EnrolledClasses());
    for (int i = 0; i < visible->Count(); ++i)
      ComboBox_Classes->addItem(visible->GetItem(i)->Name(), visible->GetItem(i)->ClassID());
  }
  SetComboSelectedClassID(gClasses.SelectedClassID());
}

void tUsersResultsFrame::SetComboSelectedClassID(int aClassID)
{
  const QSignalBlocker blocker(ComboBox_Classes);
  // Below -1 means no class: the box shows its prompt. -1 is the first entry. Any other ID is
  // searched from the second entry on; an ID not in the box also leaves the prompt, and with
  // duplicates the last one wins.
  if (aClassID < -1) {
    ComboBox_Classes->setCurrentIndex(-1);
    return;
  }
  if (aClassID == -1) {
    ComboBox_Classes->setCurrentIndex(ComboBox_Classes->count() > 0 ? 0 : -1);
    return;
  }
  int found = -1;
  for (int i = 1; i < ComboBox_Classes->count(); ++i)
    if (ComboBox_Classes->itemData(i).toInt() == aClassID)
      found = i;
  ComboBox_Classes->setCurrentIndex(found);
}

void tUsersResultsFrame::ComboBox_ClassesChange()
{
  if (fIsUpdating > 0)
    return;
  // Reset first, so a cleared box (index -1) leaves no class selected; then the chosen entry's
  // class ID is taken.
  gClasses.SetSelectedClassID(-2);
  const int index = ComboBox_Classes->currentIndex();
  if (index >= 0)
    gClasses.SetSelectedClassID(ComboBox_Classes->itemData(index).toInt());
  // The quick refresh runs 100 ms later through the timer, so quick changes of the box lead to one
  // refresh.
  Timer_DelayFunction->setProperty("Tag", cTimerQuickRefresh);
  Timer_DelayFunction->start();
}

// ---------------------------------------------------------------------------------------------
// Result groups

void tUsersResultsFrame::FillRootElementsCombo()
{
  const QSignalBlocker blocker(ComboBox_RootElements);
  ComboBox_RootElements->clear();
  // The model is used to make the headings unselectable; the check guards a combo whose model is
  // not a standard item model.
  auto* model = qobject_cast<QStandardItemModel*>(ComboBox_RootElements->model());
  int section = 0;
  for (int i = 0; i < fMergedOrganizedStructure->Count(); ++i) {
    const tMergedRootItem* root = fMergedOrganizedStructure->Items(i);
    // Customised results get no entry in the box.
    if (root->ContentType() == tResultContentType::rctCustomized)
      continue;
    // A heading is added each time the section number changes from the previous root, starting
    // from 0. Example: roots in sections 0, 0, 1, 2 give r0, r1, heading 1, r2, heading 2, r3.
    // Sections 1 and 2 have named headings; any other gets "-".
    if (root->GUISection() != section) {
      section = root->GUISection();
      QString heading = QStringLiteral("-");
      if (section == 1 || section == 2)
        heading = QStringLiteral("*** ") + gProgStr.Lines(section == 1 ? 4555 : 4556).toUpper() + QStringLiteral(" ***");
      ComboBox_RootElements->addItem(heading, -1);
      // Enabled but not selectable; with data -1 they are told apart from groups by
      // ComboBox_RootElementsChange and SelectRootElementItem.
      if (model != nullptr)
        model->item(ComboBox_RootElements->count() - 1)->setFlags(Qt::ItemIsEnabled);
    }
    // The data is the root's index in the merged structure, not the box index, since headings and
    // skipped roots shift the box's indices.
    ComboBox_RootElements->addItem(root->GetTitle(), i);
  }
  ComboBox_RootElements->setEnabled(ComboBox_RootElements->count() > 0);
}

void tUsersResultsFrame::SelectRootElementItem(const tMergedRootItem* aRoot)
{
  // Blocked so that selecting here does not call ComboBox_RootElementsChange again; with a nullptr
  // root the current selection stays.
  const QSignalBlocker blocker(ComboBox_RootElements);
  if (aRoot == nullptr)
    return;
  for (int i = 0; i < ComboBox_RootElements->count(); ++i) {
    const int index = ComboBox_RootElements->itemData(i).toInt();
    if (index >= 0 && fMergedOrganizedStructure->Items(index) == aRoot) {
      ComboBox_RootElements->setCurrentIndex(i);
      return;
    }
  }
}

void tUsersResultsFrame::ComboBox_RootElementsChange()
{
  const int item = ComboBox_RootElements->currentIndex();
  if (item < 0)
    return;
  const int index = ComboBox_RootElements->itemData(item).toInt();
  // A heading reached by keyboard or wheel is undone by selecting the current group again.
  if (index < 0) {
    // A heading: the current group stays selected.
    SelectRootElementItem(fMergedOrganizedStructure->GetSelectedRootItem());
    return;
  }
  kvAssert(index < fMergedOrganizedStructure->Count(), QStringLiteral("tUsersResultsFrame.ComboBox_RootElementsChange"));
  if (index >= fMergedOrganizedStructure->Count())
    return;
  SelectUsersRootResults(fMergedOrganizedStructure->Items(index));
}

void tUsersResultsFrame::SelectUsersRootResults(tMergedRootItem* aRoot)
{
  // All results hide the best score and attempts columns and show the date range; course types
  // show the completed and passed lesson columns. Example: an all results group hides all four
  // columns, a course shows all four.
  const bool allResults = aRoot != nullptr && aRoot->ContentType() == tResultContentType::rctAllResults;
  const bool course = aRoot != nullptr && IsCourseType(aRoot->ContentType());
  fUserColumns->SetColumnVisible(int(tUserColumnID::uclCompletedLessons), course);
  fUserColumns->SetColumnVisible(int(tUserColumnID::uclPassedLessons), course);
  fUserColumns->SetColumnVisible(int(tUserColumnID::uclScoreBest), !allResults);
  fUserColumns->SetColumnVisible(int(tUserColumnID::uclAttempts), !allResults);
  ShowDateRange(allResults);
  // Closed because the report was built for the previous group.
  CloseReportPanel();
  // Clears the lesson selection, so the rows show the whole group until a tree item is chosen.
  fMergedOrganizedStructure->SetSelectedSubItem(tMergedSubItem::GetClearedTag());
  if (aRoot != nullptr) {
    fMergedOrganizedStructure->SetSelectedRootItem(aRoot);
    FillLessonTree(aRoot->SubItems());
    SetShowingResultsFor(fMergedOrganizedStructure->GetSelectedBreadCrumbStr());
  } else {
    SetShowingResultsFor(QString());
  }
  // The header's detail columns belong to a lesson and are cleared whenever a group is chosen.
  if (fUserListboxColumnHeader != nullptr)
    fUserListboxColumnHeader->SetDetailItems({});
  for (tUserListBoxItem* row : fUserItems)
    row->SelectResultRootItem(aRoot);
  UpdateStatistics();
  UpdateListWidth();
  ListBox_Users->RepaintItems();
}

// ---------------------------------------------------------------------------------------------
// Lesson tree

void tUsersResultsFrame::FillLessonTree(tMergedSubItem* aSubItem)
{
  // Busy, so clearing the tree and setting its current item do not run TreeView_LessonChange.
  BeginBusy();
  // The tree needs sub items; with none (or no group) the panel hides and the old tree stays
  // unused.
  Rectangle_Lessons->setVisible(aSubItem != nullptr && aSubItem->Count() > 0);
  // Asks about visibility relative to the list frame, so the tree is filled even while the frame's
  // window itself is not shown yet.
  if (Rectangle_Lessons->isVisibleTo(Rectangle_Listbox)) {
    TreeView_Lesson->clear();
    AddTreeItems(nullptr, aSubItem);
    if (QTreeWidgetItem* first = TreeView_Lesson->topLevelItem(0)) {
      // The first top-level item gets a prefixed caption with its own title in brackets, and
      // starts expanded and selected.
      first->setText(0, OSFormat(QStringLiteral("%s (%s)"), {gProgStr.Lines(6015), first->text(0)}));
      first->setExpanded(true);
      TreeView_Lesson->setCurrentItem(first);
    }
  }
  EndBusy();
}

void tUsersResultsFrame::AddTreeItems(QTreeWidgetItem* aParent, tMergedSubItem* aSubItem)
{
  for (int i = 0; i < aSubItem->Count(); ++i) {
    tMergedSubItem* child = aSubItem->Items(i);
    auto* item = aParent != nullptr ? new QTreeWidgetItem(aParent) : new QTreeWidgetItem(TreeView_Lesson);
    // Tree items show the text as it is: "&" stays "&". The titles below a course (modules,
    // lessons, often their automatic titles made of note and chord names) show accidentals as signs.
    item->setText(0, AccidentalSignsForDisplay(child->Title));
    // The item keeps its sub item's tag, the encoded position that SelectSubItem and GetSubItem
    // read back.
    item->setData(0, Qt::UserRole, child->Tag());
    // Recursive: each sub item's children become child items of its tree item, to any depth.
    AddTreeItems(item, child);
  }
}

void tUsersResultsFrame::TreeView_LessonChange()
{
  // Ignored while busy, when FillLessonTree changes the current item itself.
  if (fIsUpdating > 0)
    return;
  if (QTreeWidgetItem* item = TreeView_Lesson->currentItem())
    TreeView_LessonItemClick(item);
}

void tUsersResultsFrame::TreeView_LessonItemClick(QTreeWidgetItem* aItem)
{
  const int32_t position = aItem->data(0, Qt::UserRole).toInt();
  SelectSubItem(position);
  QString crumbs = fMergedOrganizedStructure->GetSelectedBreadCrumbStr();
  tMergedRootItem* root = fMergedOrganizedStructure->GetSelectedRootItem();
  kvAssert(root != nullptr, QStringLiteral("tUsersResultsFrame.TreeView_LessonItemClick: lSelectedRoot not assigned"));
  // For mixed mode groups the exercise of the chosen sub item, when it has one, is added to the
  // breadcrumb in square brackets.
  if (root != nullptr && (root->ContentType() == tResultContentType::rctGuessMixedMode ||
                          root->ContentType() == tResultContentType::rctIsMixedMode)) {
    const tMergedSubItem* sub = root->SubItems()->GetSubItem(position, true);
    if (sub != nullptr && sub->ExerciseID != tExerciseID::excNone)
      crumbs += OSFormat(QStringLiteral(" [%s]"), {gProgStr.ExerciseTitle(sub->ExerciseID)});
  }
  SetShowingResultsFor(crumbs);
}

void tUsersResultsFrame::SetShowingResultsFor(const QString& aCrumbs)
{
  Label_ShowingResultsFor->setText(aCrumbs);
  // The small title above the breadcrumb shows only while there is a breadcrumb.
  Label_ShowingResultsTitle->setVisible(!aCrumbs.isEmpty());
}

void tUsersResultsFrame::SelectSubItem(int32_t aPosition)
{
  fMergedOrganizedStructure->SetSelectedSubItem(aPosition);
  fFilteredUserList.SelectResultSub(uint32_t(aPosition));
  // A position that encodes a lesson gets per-lesson detail columns; any other position (module,
  // activity) clears them.
  const bool lesson = tEncodedIDsHelper{uint32_t(aPosition)}.GetLesson() != -1;
  if (lesson) {
    tDetailedResultIDs details;
    // Gathers the detailed results of every filtered user's selected node into one list, whose
    // names become the header's detail columns.
    for (int i = 0; i < fFilteredUserList.Count(); ++i)
      if (tResultSumBase* node = fFilteredUserList.Items(i)->GetSelectedResult())
        node->AddDetailedResultItems(details, nullptr);
    QStringList names;
    for (int i = 0; i < details.Count(); ++i)
      names << details.Items(i).Name;
    if (fUserListboxColumnHeader != nullptr)
      fUserListboxColumnHeader->SetDetailItems(names);
    for (tUserListBoxItem* row : fUserItems)
      row->ApplySelection(&details);
    // The rows keep no reference to the list after applying it.
  } else {
    if (fUserListboxColumnHeader != nullptr)
      fUserListboxColumnHeader->SetDetailItems({});
    for (tUserListBoxItem* row : fUserItems)
      row->ApplySelection(nullptr);
  }
  UpdateStatistics();
  UpdateListWidth();
  ListBox_Users->RepaintItems();
}

// ---------------------------------------------------------------------------------------------
// Student list

void tUsersResultsFrame::FillUsersList(bool aWithValues)
{
  ListBox_Users->BeginUpdate();
  // The row pointers are reset before Clear, so nothing points at freed rows; the context menu's
  // row and the header are among them.
  fSelectedRow = nullptr;
  fUserItems.clear();
  fUserListboxColumnHeader = nullptr;
  fUserListboxStatisticsItem = nullptr;
  ListBox_Users->Clear();
  // The header has no parent and is inserted at index 0 only after the rows are added, so the list
  // reads header, rows, statistics.
  auto* header = new tColumnHeaderListBoxItem(nullptr, fUserColumns.get(), {}, cHeaderDelta);
  header->setObjectName(QStringLiteral("UserListHeader"));
  header->SetSubItemCount(fFilteredUserList.Count());
  for (int i = 0; i < fFilteredUserList.Count(); ++i) {
    auto* row = new tUserListBoxItem(ListBox_Users, fFilteredUserList.Items(i), fUserColumns.get());
    row->OnDoubleClick = [this](tUserListBoxItem* aRow) { ListBox_UsersItemDblClick(aRow); };
    row->OnMouseDown = [this](tUserListBoxItem* aRow, QMouseEvent* aEvent) {
      ListBox_UsersItemMouseDown(aRow, aEvent->button());
    };
    header->SetSubItem(i, row);
    fUserItems.push_back(row);
    // With values, each row reads its results now and the statistics are computed at the end;
    // without, the caller fills them.
    if (aWithValues)
      row->UpdateFromResults();
  }
  fUserListboxStatisticsItem = new tUserStatisticsListBoxItem(nullptr, fUserColumns.get(), cStatisticsDelta);
  ListBox_Users->AddItem(fUserListboxStatisticsItem);
  ListBox_Users->InsertItem(0, header);
  fUserListboxColumnHeader = header;
  ListBox_Users->EndUpdate();
  if (aWithValues)
    UpdateStatistics();
  UpdateListWidth();
}

void tUsersResultsFrame::UpdateStatistics()
{
  // Nothing to do before FillUsersList made the statistics row.
  if (fUserListboxStatisticsItem == nullptr)
    return;
  tUsersStatistics statistics;
  fFilteredUserList.CalculateStatistics(statistics);
  bool anyResults = false;
  // Stops at the first user whose selected node has any attempt or answered question; the flag
  // tells the statistics row whether there are results at all.
  for (int i = 0; i < fFilteredUserList.Count() && !anyResults; ++i) {
    const tResultSumBase* node = fFilteredUserList.Items(i)->GetSelectedResult();
    anyResults = node != nullptr && (node->SumAttemptsAll() > 0 || node->SumQuestionsAnswered() > 0);
  }
  fUserListboxStatisticsItem->UpdateFromData(statistics, anyResults);
}

void tUsersResultsFrame::UpdateListWidth()
{
  tColumnHeaderListBoxItem::UpdateListBoxMaxWidth(ListBox_Users, {fUserColumns.get()});
}

void tUsersResultsFrame::ColumnWidthChanged(tSender)
{
  // The breadcrumb labels start at the name column's right edge, but not left of the refresh
  // button plus a gap. Example: the refresh button at x 310, 34 wide, has its right edge at 343,
  // giving 358 at least; a name column ending at 400 moves them to 400.
  const int nameRight = int(fUserColumns->GetColumnRect(0, 1).right());
  const int left = std::max(nameRight, SkinButton_Refresh->geometry().right() + 1 + 14);
  Label_ShowingResultsTitle->move(left, Label_ShowingResultsTitle->y());
  Label_ShowingResultsFor->move(left, Label_ShowingResultsFor->y());
}

void tUsersResultsFrame::DoColumnClicked(int aColumn)
{
  // The column set has already changed its sorting column; the clicked column only marks that a
  // sort is pending. The rebuild deletes every row, the header included, so it runs after the
  // click has returned. Clicks within 10 ms lead to one rebuild: the first timeout sorts and
  // resets the mark, the later ones return.
  fSortColumnPending = aColumn;
  QTimer::singleShot(10, this, [this] {
    if (fSortColumnPending < 0)
      return;
    fSortColumnPending = -1;
    fFilteredUserList.SortBy(tUserColumnID(fUserColumns->SortingColumnID()), fUserColumns->SortingReversed());
    FillUsersList(true);
  });
}

// ---------------------------------------------------------------------------------------------
// Dates

void tUsersResultsFrame::ShowDateRange(bool aVisible)
{
  // The date controls show only for the all results group; the other groups hide them all.
  for (QWidget* control : {static_cast<QWidget*>(ComboBox_DateRange), static_cast<QWidget*>(Label_DateRange),
                           static_cast<QWidget*>(DateEdit_From), static_cast<QWidget*>(DateEdit_To),
                           static_cast<QWidget*>(Label_Dash)})
    control->setVisible(aVisible);
  if (!aVisible)
    return;
  // A custom range selects the custom entry and shows its dates; signals are blocked so that
  // setting them does not count as a user's change.
  if (fResultFilter->UsesCustomDateRange()) {
    {
      const QSignalBlocker blocker(ComboBox_DateRange);
      ComboBox_DateRange->setCurrentIndex(fCustomDateRangeIndex);
    }
    kvAssert(ComboBox_DateRange->currentData().toInt() == cDaysBackCustom,
             QStringLiteral("tUsersResultsFrame.SelectUsersRootResults: fCustomDateRangeIndex is wrong"));
    const QSignalBlocker fromBlocker(DateEdit_From);
    const QSignalBlocker toBlocker(DateEdit_To);
    DateEdit_From->setDate(ToQDate(fResultFilter->CustomFromDate()));
    DateEdit_To->setDate(ToQDate(fResultFilter->GetCustomToDate()));
  } else {
    {
      const QSignalBlocker blocker(ComboBox_DateRange);
      // findData returns -1 for a days-back value not in the list, which leaves the box without a
      // selection.
      ComboBox_DateRange->setCurrentIndex(ComboBox_DateRange->findData(fResultFilter->DaysBack()));
    }
    // Only while busy (as during PrepareToShow) are the edits set for the range; SetDaysBack nests
    // inside the busy phase.
    if (fIsUpdating > 0)
      SetDaysBack(fResultFilter->DaysBack());
  }
}

void tUsersResultsFrame::SetDaysBack(int aDaysBack)
{
  BeginBusy();
  fResultFilter->SetDaysBack(aDaysBack);
  // The edits show the effective from and to dates for values of -9999 and above, and are hidden
  // otherwise.
  const bool edits = aDaysBack >= -9999;
  DateEdit_From->setVisible(edits);
  DateEdit_To->setVisible(edits);
  Label_Dash->setVisible(edits);
  if (edits) {
    // Blocked, since DateEdit_FromChange would switch the filter to a custom range.
    const QSignalBlocker fromBlocker(DateEdit_From);
    const QSignalBlocker toBlocker(DateEdit_To);
    DateEdit_From->setDate(ToQDate(fResultFilter->EffectiveFromDate()));
    DateEdit_To->setDate(ToQDate(fResultFilter->EffectiveToDate()));
  }
  EndBusy();
}

void tUsersResultsFrame::ShowDateEdits()
{
  // Shows the stored custom dates; signals are blocked so that showing them does not change the
  // filter.
  const QSignalBlocker fromBlocker(DateEdit_From);
  const QSignalBlocker toBlocker(DateEdit_To);
  DateEdit_From->setDate(ToQDate(fResultFilter->CustomFromDate()));
  DateEdit_To->setDate(ToQDate(fResultFilter->GetCustomToDate()));
  DateEdit_From->show();
  DateEdit_To->show();
  Label_Dash->show();
}

void tUsersResultsFrame::ApplyFilterToRows()
{
  // Each row applies the filter to its own results; the statistics follow the new values.
  for (tUserListBoxItem* row : fUserItems)
    row->ApplyFilter(fResultFilter.get());
  UpdateStatistics();
  ListBox_Users->RepaintItems();
}

void tUsersResultsFrame::ComboBox_DateRangeChange()
{
  // Ignores the box while busy and when it has no selection, as while it is being rebuilt.
  if (fIsUpdating > 0 || ComboBox_DateRange->currentIndex() < 0)
    return;
  const int tag = ComboBox_DateRange->currentData().toInt();
  // Choosing the custom entry shows the stored custom dates and switches the filter to them; any
  // other entry sets that days-back value.
  if (tag == cDaysBackCustom) {
    ShowDateEdits();
    fResultFilter->SetUsesCustomDateRange(true);
  } else {
    SetDaysBack(tag);
  }
  ApplyFilterToRows();
}

void tUsersResultsFrame::DateEdit_FromChange(QDateEdit* aSender)
{
  if (fIsUpdating > 0)
    return;
  BeginBusy();
  {
    // Any date edit turns the range into a custom one, so the box shows its custom entry, without
    // a signal.
    const QSignalBlocker blocker(ComboBox_DateRange);
    ComboBox_DateRange->setCurrentIndex(fCustomDateRangeIndex);
  }
  // Keeps from no later than to by moving the other edit to the edited date. Example: to is 10
  // March and from is set to 15 March, so to becomes 15 March; setting to before from moves from
  // instead.
  if (DateEdit_From->date() > DateEdit_To->date()) {
    QDateEdit* other = aSender == DateEdit_From ? DateEdit_To : DateEdit_From;
    const QSignalBlocker blocker(other);
    other->setDate(aSender->date());
  }
  EndBusy();
  // Read from both edits after the correction, so the filter gets the corrected pair.
  fResultFilter->SetCustomFromDate(FromQDate(DateEdit_From->date()));
  fResultFilter->SetCustomToDate(FromQDate(DateEdit_To->date()));
  fResultFilter->SetUsesCustomDateRange(true);
  ApplyFilterToRows();
}

// ---------------------------------------------------------------------------------------------
// Opening a student's results

void tUsersResultsFrame::ShowAllResultsForUser(tCloudCacheUser* aUser)
{
  if (aUser == nullptr)
    return;
  kvAssert(aUser->GetOrganizedResults(false) != nullptr,
           QStringLiteral("tUsersResultsFrame.ListBox_UsersItemDblClick: lOrganizedResults not assigned"));
  // The request lives on the heap until the callback given with it is called, which deletes it;
  // without a handler it is deleted at once.
  auto* request = new tShowSpecificUserResults();
  request->User = aUser;
  // Without a selected group the request names none, and the browser opens at its overview.
  if (const tMergedRootItem* root = fMergedOrganizedStructure->GetSelectedRootItem()) {
    request->SelectedItem.ContentType = root->ContentType();
    request->SelectedItem.CourseID = root->CourseID();
    request->SelectedSubItem = fMergedOrganizedStructure->SelectedSubItem();
  } else {
    request->HasSelectedItem = false;
  }
  if (!fShowUserDataEvent) {
    kvWarnInternal(QStringLiteral("tUsersResultsFrame.ShowAllResultsForUser: ShowUserDataEvent not assigned"));
    delete request;
    return;
  }
  // When the browser is done, the request is freed and focus goes back to the lesson tree if it is
  // shown.
  fShowUserDataEvent(this, request, [this, request](tSender) {
    delete request;
    if (Rectangle_Lessons->isVisible())
      TreeView_Lesson->setFocus();
  });
}

void tUsersResultsFrame::ListBox_UsersItemDblClick(tUserListBoxItem* aRow)
{
  kvAssert(aRow != nullptr, QStringLiteral("tUsersResultsFrame.ListBox_UsersItemDblClick"));
  if (aRow == nullptr)
    return;
  ShowAllResultsForUser(aRow->CloudCacheUser());
  // After the browser is opened the screen's filter is applied to the row again.
  aRow->ApplyFilter(fResultFilter.get());
}

void tUsersResultsFrame::ListBox_UsersItemMouseDown(tUserListBoxItem* aRow, Qt::MouseButton aButton)
{
  // Only a right click selects the row and opens the menu; double clicks come through
  // OnDoubleClick.
  if (aButton != Qt::RightButton)
    return;
  // Remembered for the menu item; FillUsersList resets it, so a rebuilt list leaves no pointer to
  // a freed row.
  fSelectedRow = aRow;
  aRow->SetIsSelected(true);
  PopupMenu_User->popup(QCursor::pos());
}

void tUsersResultsFrame::MenuItem_ViewAllResultsClick()
{
  if (fSelectedRow != nullptr)
    ShowAllResultsForUser(fSelectedRow->CloudCacheUser());
}

// ---------------------------------------------------------------------------------------------
// Report, help, home

void tUsersResultsFrame::SkinButton_ReportClick()
{
  // Toggles the button itself: the toolbar's lambda undoes Qt's toggle first, so a click and a
  // menu call both toggle once.
  SkinButton_Report->setChecked(!SkinButton_Report->isChecked());
  if (SkinButton_Report->isChecked()) {
    tResultReportData data;
    // The report users are owned by fReportUsers and kept until the next opening, while the panel
    // gets plain pointers to them.
    fReportUsers.clear();
    std::vector<iReportUser*> users;
    for (int i = 0; i < fFilteredUserList.Count(); ++i) {
      fReportUsers.push_back(std::make_unique<tUserInfoReportUser>(*fFilteredUserList.Items(i)));
      users.push_back(fReportUsers.back().get());
    }
    data.CloudUserList = std::move(users);
    data.MergedStructure = fMergedOrganizedStructure.get();
    data.ResultFilter.Assign(*fResultFilter);
    tResultReportFrame* panel = tResultReportFrame::CreateShow(Rectangle_Main, data);
    // The panel sits right under the toolbar, with its left edge at the report button's left edge.
    const QPoint at = SkinButton_Report->mapTo(Rectangle_Main, QPoint(0, 0));
    panel->Rectangle_Main->move(at.x(), Rectangle_Toolbar->geometry().bottom() + 1);
  } else if (tResultReportFrame* panel = tResultReportFrame::Instance()) {
    // Turning the button off parks the panel instead of deleting it.
    panel->Park();
  }
}

void tUsersResultsFrame::CloseReportPanel()
{
  // Calls the toggle only when the panel is open, so closing an already closed report does
  // nothing.
  if (SkinButton_Report->isChecked())
    SkinButton_ReportClick();
}

void tUsersResultsFrame::SkinButton_HelpClick()
{
  // The info layer's window requests go through this frame's ShowWindowAction to the same
  // callback.
  tInfoLayerFrame::CreateShow(
      Rectangle_Main,
      [this](tSender, tWindowShowing aWindow, bool aShow, tWindowShowingAction aAction, tNotifyEvent aEvent) {
        ShowWindowAction(aWindow, aShow, aAction, std::move(aEvent));
      },
      nullptr);
}

void tUsersResultsFrame::StoreUserSettings()
{
  if (!gUserSettings)
    return;
  // Stored as a 16-bit value in the settings.
  gUserSettings->D.UserfilterSelection = int16_t(gClasses.SelectedClassID());
  // Reset before the filter writes its dates and days back into the settings.
  gUserSettings->D.FilterResultsDaysBack = 0;
  fResultFilter->GetDatesToSettings(gUserSettings->D.FilterResultsFrom, gUserSettings->D.FilterResultsTo,
                                    gUserSettings->D.FilterResultsDaysBack);
}

void tUsersResultsFrame::SkinButton_HomeClick()
{
  try {
    // Unregistered first, so a log-out after leaving does not store the settings a second time.
    tGUINotify::RemoveNotifyEvent(tGUINotifyEvent(this, &tUsersResultsFrame::GUINotify));
    StoreUserSettings();
    CloseReportPanel();
    // The main window is asked to hide the screen; exceptions in any step are shown, not passed
    // on.
    ShowWindowAction(tWindowShowing::wsStudentResults, false, tWindowShowingAction::wsaNone, nullptr);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tUsersResultsFrame.SkinButton_HomeClick"), e);
  }
}

void tUsersResultsFrame::GUINotify(tSender, tGUINotifyEventType aEventType)
{
  // Stores the class and filter before a log-out, since the home button may never be pressed.
  if (aEventType == tGUINotifyEventType::gnyBeforeLogOut)
    StoreUserSettings();
}

// ---------------------------------------------------------------------------------------------
// Mouse

bool tUsersResultsFrame::eventFilter(QObject* aWatched, QEvent* aEvent)
{
  if (aWatched == SkinButton_Refresh && aEvent->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(aEvent);
    // A release outside the button (the press dragged away) starts no refresh.
    if (SkinButton_Refresh->rect().contains(mouse->position().toPoint()))
      SkinButton_RefreshMouseUp(mouse->modifiers());
  } else if (aWatched == ListBox_Users && aEvent->type() == QEvent::Resize) {
    // While the list is narrower than its columns need, the rows get that full width; once wider,
    // the fixed width is dropped again. The checks on ItemWidth set it only on a change. Example:
    // a needed width of 1260 in a 900 wide list sets 1260; growing the list past 1260 sets 0.
    const int width = fUserColumns->GetMaximumWidth(fUserListboxColumnHeader ? fUserListboxColumnHeader->DetailColumnCount() : 0);
    if (ListBox_Users->width() < width && ListBox_Users->ItemWidth() == 0)
      ListBox_Users->SetItemWidth(width);
    else if (ListBox_Users->width() > width && ListBox_Users->ItemWidth() > 0)
      ListBox_Users->SetItemWidth(0);
  } else if (aWatched == Rectangle_Lessons) {
    // Only mouse events of the lesson panel are handled; others pass on.
    auto* mouse = dynamic_cast<QMouseEvent*>(aEvent);
    if (mouse != nullptr) {
      const int tag = Rectangle_Lessons->property("Tag").toInt();
      const double globalX = mouse->globalPosition().x();
      switch (aEvent->type()) {
        case QEvent::MouseMove:
          // During a drag the panel's width is its fixed right edge minus the cursor's global x,
          // at least 50. Example: right edge at 1140 and cursor at 900 give 240. Without a drag,
          // the split cursor shows within 5 px of the left edge.
          if (tag >= 0)
            Rectangle_Lessons->setFixedWidth(std::max(50, int(tag - globalX)));
          else
            Rectangle_Lessons->setCursor(mouse->position().x() < 5 ? Qt::SplitHCursor : Qt::ArrowCursor);
          break;
        case QEvent::MouseButtonPress:
          // A press starts a drag only when the split cursor is showing, storing the panel's right
          // edge in global x; otherwise -1.
          Rectangle_Lessons->setProperty(
              "Tag", Rectangle_Lessons->cursor().shape() == Qt::SplitHCursor
                         ? Rectangle_Lessons->mapToGlobal(QPoint(Rectangle_Lessons->width(), 0)).x()
                         : -1);
          break;
        case QEvent::MouseButtonRelease: Rectangle_Lessons->setProperty("Tag", -1); break;
        default: break;
      }
    }
  }
  // The event is never eaten here: the watched widgets still get every event after the handling
  // above.
  return QWidget::eventFilter(aWatched, aEvent);
}
