// The assignment manager.
#include "screens/results/frAssignments.h"

#include "controls/dmStyling.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "controls/uHelpHints.h"
#include "foundation/uAssetContainer.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Notify.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "kernel/frInfoLayer.h"
#include "kernel/uKorKernel.h"
#include "online/uCloudCourseCache.h"
#include "online/uCloudSync.h"
#include "online/uQueuedCloudUserUpdate.h"
#include "screens/editors/uFrameHosting.h"
#include "screens/results/frCloudCourseList.h"
#include "users/uClasses.h"
#include "users/uCloudCacheUsers.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"
#include "users/uUserSettings.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The one frame instance, created by the first CreateShow and reused on every later call until
// FreeInstance deletes it.
tAssignmentManagerFrame* gAssignmentManagerFrame = nullptr;

// Each tree item keeps its id (class or user) under Qt::UserRole and its tItemKind under this next
// role, so one item carries both without a clash.
constexpr int cKindRole = Qt::UserRole + 1;
constexpr tAlphaColor cStudentColor = 0xFFEEEEEE;
// Class rows and, under them, their students: a student's name a step smaller than its class's,
// and still a comfortable read.
constexpr int cClassPointSize = 18;
constexpr int cStudentPointSize = 14;
constexpr int cClassRowHeight = 30;
constexpr int cStudentRowHeight = 24;
// The link to the online service: a blue that reads on the dark left pane (pure blue, #0000FF,
// stands at about 1.5 : 1 against it), orange while the mouse is over it. The same blue at rest
// and after the mouse has left.
constexpr const char* cGoOnlineColor = "#FF6FA8FF";
constexpr const char* cGoOnlineHoverColor = "#FFFFA500";

// The transparent background lets the pane's own colour show behind a label, so only the text
// colour changes between styles.
QString LabelColorStyle(const char* aColor)
{
  return QStringLiteral("color: %1; background: transparent;").arg(QLatin1String(aColor));
}

// Null when there are no local users or nobody is logged in; callers check for null before using
// it.
tLoginUser* LoginUser()
{
  return gLocalUsers ? gLocalUsers->LoginUser() : nullptr;
}

bool IsOnline()
{
  // Offline also covers the case with no kernel at all; the title, the busy end and the button
  // states all follow this.
  return KorKernel != nullptr && KorKernel->IsUserOnline();
}

tCloudApiVersion ApiVersion()
{
  // Without cloud sync the version counts as not set, which CheckApiVersion reports and which
  // takes the non-1.2 branches below.
  return gCloudSync ? gCloudSync->CloudApiVersion() : tCloudApiVersion::cavNotSet;
}

QString ApiVersionDisplayName(tCloudApiVersion aVersion)
{
  static const char* const cNames[] = {"Api NotSet", "Api Request", "Api Detect", "Api 1.1", "Api 1.2"};
  // Indexes the names by the version's ordinal, so this list has to keep the enum's order:
  // cavNotSet gives "Api NotSet", cavApi12 gives "Api 1.2".
  return QLatin1String(cNames[Ord(aVersion)]);
}

QLabel* MakeLabel(QWidget* aParent, const char* aName, int aPointSize, const char* aColor)
{
  // The label is owned by aParent, so it is deleted with the frame's widget tree.
  auto* label = new QLabel(aParent);
  label->setObjectName(QString::fromLatin1(aName));
  // Plain text, so class names, user names and course titles show their characters literally and
  // are never read as rich text.
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPointSize(aPointSize);
  label->setFont(font);
  // Every label built here gets its colour through a style sheet rather than a palette, which lets
  // eventFilter swap it on hover the same way.
  label->setStyleSheet(LabelColorStyle(aColor));
  return label;
}

tCourseListItem* OnlineCourse(uint64_t aCourseID)
{
  // Null without a course cache or for a course id the online list does not hold; the right pane
  // then shows no course for that assignment.
  return gCloudCourseCache ? gCloudCourseCache->OnlineList().GetCourse(aCourseID) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Life

tAssignmentManagerFrame* tAssignmentManagerFrame::CreateShow(QWidget* aParent, tShowWindowAction aShowWindowAction)
{
  // Built once; later calls only re-host and re-prepare the same frame, so its tree and state
  // survive between showings.
  if (gAssignmentManagerFrame == nullptr)
    gAssignmentManagerFrame = new tAssignmentManagerFrame();
  // Host moves Rectangle_Main into aParent; raise then puts it above any sibling already shown
  // there.
  gAssignmentManagerFrame->fHosting->Host(aParent);
  gAssignmentManagerFrame->Rectangle_Main->raise();
  // PrepareToShow needs the host in place, since it shows Rectangle_Main and starts loading
  // through the show-window action.
  gAssignmentManagerFrame->PrepareToShow(std::move(aShowWindowAction));
  return gAssignmentManagerFrame;
}

tAssignmentManagerFrame* tAssignmentManagerFrame::Instance()
{
  return gAssignmentManagerFrame;
}

void tAssignmentManagerFrame::FreeInstance()
{
  // Reset to null so the next CreateShow builds a fresh frame instead of using a deleted one.
  delete gAssignmentManagerFrame;
  gAssignmentManagerFrame = nullptr;
}

tAssignmentManagerFrame::tAssignmentManagerFrame() : QWidget(nullptr)
{
  setObjectName(QStringLiteral("tAssignmentManagerFrame"));
  resize(1024, 640);
  // All visible content lives on Rectangle_Main, which tFrameHosting moves into the host; the
  // frame widget itself is never placed on screen.
  Rectangle_Main = new QFrame(this);
  Rectangle_Main->setObjectName(QStringLiteral("Rectangle_Main"));
  Rectangle_Main->resize(1024, 640);
  Rectangle_Main->setStyleSheet(QStringLiteral("#Rectangle_Main { background: #FF2E3440; }"));
  auto* layout = new QVBoxLayout(Rectangle_Main);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  Rectangle_TopNavigation = new QFrame(Rectangle_Main);
  Rectangle_TopNavigation->setObjectName(QStringLiteral("Rectangle_TopNavigation"));
  Rectangle_TopNavigation->setFixedHeight(42);
  Rectangle_TopNavigation->setStyleSheet(
      QStringLiteral("#Rectangle_TopNavigation { background: #FF1A1B23; }"
                     " QPushButton { background: transparent; color: #FFFFFFFF; border: none; font-size: 14px; }"
                     " QPushButton:hover { color: #FF6FA8FF; }"));
  // The bar is 42 high with 2 pixels of margin above and below, which leaves exactly the 38 pixels
  // the navigation buttons are fixed to.
  auto* top = new QHBoxLayout(Rectangle_TopNavigation);
  top->setContentsMargins(0, 2, 0, 2);
  // The back and help buttons as on every other top bar: the circle symbols, the back button's
  // symbol leading its text.
  auto navButton = [this](const char* aName, int aWidth, tVectorSymbolID aSymbol) {
    auto* button = new tCtrlSkinBtnIcon(Rectangle_TopNavigation);
    button->setObjectName(QString::fromLatin1(aName));
    button->SetSkinBtnHost(&GetDataModuleStyling().SkinBtnHost_Transparent);
    button->SetVectorSymbolID(aSymbol);
    button->SetVectorSymbolScale(1.1);
    button->setFixedSize(aWidth, 38);
    return button;
  };
  SkinButton_Home = navButton("SkinButton_Home", 193, tVectorSymbolID::vsCircleArrowBack);
  // The home button is wider (193) than the help button (66) because it also carries its text; the
  // symbol sits at the leading side, 17 pixels in.
  SkinButton_Home->SetVectorSymbolHorizAlign(tVectorSymbolAlign::vsaLeading);
  SkinButton_Home->SetVectorSymbolOffsetX(17);
  SkinButton_Home->OnClick = [this] { SkinButton_HomeClick(); };
  Label_Title = MakeLabel(Rectangle_TopNavigation, "Label_Title", 16, "#FFFFFFFF");
  Label_Title->setAlignment(Qt::AlignCenter);
  SkinButton_Help = navButton("SkinButton_Help", 66, tVectorSymbolID::vsCircleQuestionMark);
  SkinButton_Help->OnClick = [this] { SkinButton_HelpClick(); };
  top->addWidget(SkinButton_Home);
  top->addWidget(Label_Title, 1);
  top->addWidget(SkinButton_Help);
  layout->addWidget(Rectangle_TopNavigation);

  auto* panes = new QHBoxLayout();
  panes->setContentsMargins(0, 0, 0, 0);
  panes->setSpacing(0);
  layout->addLayout(panes, 1);

  // Left pane: the classes and their students.
  Layout_LeftPane = new QWidget(Rectangle_Main);
  Layout_LeftPane->setObjectName(QStringLiteral("Layout_LeftPane"));
  Layout_LeftPane->setFixedWidth(366);
  auto* left = new QVBoxLayout(Layout_LeftPane);
  left->setContentsMargins(12, 10, 12, 10);
  auto* leftTop = new QHBoxLayout();
  Label_Classes = MakeLabel(Layout_LeftPane, "Label_Classes", 13, "#FFFFFFFF");
  SkinButton_Refresh = new QPushButton(Layout_LeftPane);
  SkinButton_Refresh->setObjectName(QStringLiteral("SkinButton_Refresh"));
  SkinButton_Refresh->setFixedSize(32, 30);
  SkinButton_Refresh->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"
                                                   "QPushButton:hover { background: #FF4C566A; border-radius: 4px; }"));
  // Without an asset container the refresh button has no icon and stays a blank, still clickable
  // button.
  if (gAssetContainer)
    SkinButton_Refresh->setIcon(QIcon(QPixmap::fromImage(gAssetContainer->GetBitmap(QStringLiteral("AID_Refresh")))));
  SkinButton_Refresh->setIconSize(QSize(24, 24));
  // Clicks reach Button_RefreshClick, which ignores them while busy or offline.
  connect(SkinButton_Refresh, &QPushButton::clicked, this, [this] { Button_RefreshClick(); });
  leftTop->addWidget(Label_Classes, 1);
  leftTop->addWidget(SkinButton_Refresh);
  left->addLayout(leftTop);
  Rectangle_ClassList = new QFrame(Layout_LeftPane);
  Rectangle_ClassList->setObjectName(QStringLiteral("Rectangle_ClassList"));
  auto* listLayout = new QVBoxLayout(Rectangle_ClassList);
  listLayout->setContentsMargins(0, 0, 0, 0);
  TreeView_ClassList = new QTreeWidget(Rectangle_ClassList);
  TreeView_ClassList->setObjectName(QStringLiteral("TreeView_ClassList"));
  TreeView_ClassList->setHeaderHidden(true);
  TreeView_ClassList->setStyleSheet(QStringLiteral("QTreeWidget { background: #FF3B4252; color: #FFFFFFFF; border: none; }"
                                                   " QTreeWidget::item:selected { background: #FF0066FF; }"));
  // This signal is blocked while FillClassTree rebuilds the tree, and TreeView_ClassListChange
  // also ignores it while busy, so only user selections update the right pane through it.
  connect(TreeView_ClassList, &QTreeWidget::currentItemChanged, this, [this] { TreeView_ClassListChange(); });
  listLayout->addWidget(TreeView_ClassList);
  left->addWidget(Rectangle_ClassList, 1);
  // The busy indicator is a child of the list frame, not part of its layout, so it floats over the
  // tree; BeginBusy and eventFilter place it at the centre.
  AniIndicator_ClassUpdate = MakeLabel(Rectangle_ClassList, "AniIndicator_ClassUpdate", 20, "#FFFFFFFF");
  AniIndicator_ClassUpdate->setText(QString::fromUtf8("\u231B"));
  AniIndicator_ClassUpdate->setAlignment(Qt::AlignCenter);
  AniIndicator_ClassUpdate->resize(40, 40);
  // Hidden until the first BeginBusy.
  AniIndicator_ClassUpdate->hide();
  Label_GoOnline = MakeLabel(Layout_LeftPane, "Label_GoOnline", 11, cGoOnlineColor);
  Label_GoOnline->setCursor(Qt::PointingHandCursor);
  // A QLabel has no click signal; the event filter turns mouse release into a click and enter or
  // leave into the hover colours.
  Label_GoOnline->installEventFilter(this);
  left->addWidget(Label_GoOnline);
  panes->addWidget(Layout_LeftPane);

  // Right pane: the assignment of the selected class or student.
  Layout_RightPane = new QWidget(Rectangle_Main);
  Layout_RightPane->setObjectName(QStringLiteral("Layout_RightPane"));
  Layout_RightPane->setStyleSheet(QStringLiteral("#Layout_RightPane { background: #FFF0F0F0; }"));
  auto* right = new QVBoxLayout(Layout_RightPane);
  right->setContentsMargins(40, 16, 40, 16);
  right->setSpacing(8);
  Label_AssignmentsFor = MakeLabel(Layout_RightPane, "Label_AssignmentsFor", 12, "#FF505050");
  Label_AssignmentsFor->setAlignment(Qt::AlignCenter);
  right->addWidget(Label_AssignmentsFor);
  Rectangle_Title = new QFrame(Layout_RightPane);
  Rectangle_Title->setObjectName(QStringLiteral("Rectangle_Title"));
  auto* titleLayout = new QVBoxLayout(Rectangle_Title);
  titleLayout->setContentsMargins(0, 0, 0, 0);
  titleLayout->setSpacing(0);
  Label_ItemTitle = MakeLabel(Rectangle_Title, "Label_ItemTitle", 26, "#FF202020");
  Label_ItemTitle->setAlignment(Qt::AlignCenter);
  Label_Username = MakeLabel(Rectangle_Title, "Label_Username", 11, "#FF606060");
  Label_Username->setAlignment(Qt::AlignCenter);
  titleLayout->addWidget(Label_ItemTitle);
  titleLayout->addWidget(Label_Username);
  right->addWidget(Rectangle_Title);
  Label_PersonalAssignments = MakeLabel(Layout_RightPane, "Label_PersonalAssignments", 18, "#FF202020");
  right->addWidget(Label_PersonalAssignments);
  Label_AssignedCourseHeader = MakeLabel(Layout_RightPane, "Label_AssignedCourseHeader", 12, "#FF505050");
  right->addWidget(Label_AssignedCourseHeader);
  Rectangle_Assignment = new QFrame(Layout_RightPane);
  Rectangle_Assignment->setObjectName(QStringLiteral("Rectangle_Assignment"));
  Rectangle_Assignment->setMinimumHeight(120);
  Rectangle_Assignment->setStyleSheet(QStringLiteral("#Rectangle_Assignment { background: #FF293445; border-radius: 2px; }"));
  auto* card = new QGridLayout(Rectangle_Assignment);
  card->setContentsMargins(20, 14, 14, 14);
  // The course title wraps because it is set in a 34-point font inside a pane that can be narrow.
  Label_AssignedCourseTitle = MakeLabel(Rectangle_Assignment, "Label_AssignedCourseTitle", 34, "#FFFFFFFF");
  Label_AssignedCourseTitle->setWordWrap(true);
  Label_AssignedCourseProperties = MakeLabel(Rectangle_Assignment, "Label_AssignedCourseProperties", 12, "#FFFFFFFF");
  IconButton_ClearAssignment = new QPushButton(QString::fromUtf8("\u2715"), Rectangle_Assignment);
  IconButton_ClearAssignment->setObjectName(QStringLiteral("IconButton_ClearAssignment"));
  IconButton_ClearAssignment->setFixedSize(32, 32);
  IconButton_ClearAssignment->setStyleSheet(
      QStringLiteral("QPushButton { background: transparent; color: #FFFFFFFF; border: none; font-size: 18px; }"
                     "QPushButton:hover { color: #FFFF6060; } QPushButton:disabled { color: #FF7A8598; }"));
  // The clear button asks for confirmation before anything is removed.
  connect(IconButton_ClearAssignment, &QPushButton::clicked, this, [this] { IconButton_ClearAssignmentClick(); });
  card->addWidget(Label_AssignedCourseTitle, 0, 0);
  card->addWidget(IconButton_ClearAssignment, 0, 1, Qt::AlignTop);
  card->addWidget(Label_AssignedCourseProperties, 1, 0, 1, 2);
  right->addWidget(Rectangle_Assignment);
  Button_AddAssignment = new QPushButton(Layout_RightPane);
  Button_AddAssignment->setObjectName(QStringLiteral("Button_AddAssignment"));
  Button_AddAssignment->setFixedSize(157, 34);
  Button_AddAssignment->setStyleSheet(
      QStringLiteral("QPushButton { background: #FF1E6FD9; color: #FFFFFFFF; border: none; border-radius: 3px; }"
                     "QPushButton:disabled { background: #FFA8B4C4; }"));
  connect(Button_AddAssignment, &QPushButton::clicked, this, [this] { Button_AddAssignmentClick(); });
  right->addWidget(Button_AddAssignment, 0, Qt::AlignLeft);
  Label_AssignmentFooter = MakeLabel(Layout_RightPane, "Label_AssignmentFooter", 11, "#FF606060");
  Label_AssignmentFooter->setWordWrap(true);
  right->addWidget(Label_AssignmentFooter);
  Label_ClassAssignTitle = MakeLabel(Layout_RightPane, "Label_ClassAssignTitle", 18, "#FF202020");
  right->addWidget(Label_ClassAssignTitle);
  Label_ClassAssignments = MakeLabel(Layout_RightPane, "Label_ClassAssignments", 14, "#FF303030");
  right->addWidget(Label_ClassAssignments);
  Label_ChooseItem = MakeLabel(Layout_RightPane, "Label_ChooseItem", 14, "#FF505050");
  Label_ChooseItem->setAlignment(Qt::AlignCenter);
  Label_ChooseItem->setWordWrap(true);
  right->addWidget(Label_ChooseItem);
  // The stretch keeps the labels packed at the top while labels are shown and hidden in
  // ShowAssignments.
  right->addStretch(1);
  panes->addWidget(Layout_RightPane, 1);

  // Help hints are bound to the controls here; the right pane's header gets its own hint only when
  // a class is shown.
  tHelpTopics::Add(TreeView_ClassList, 6792, 40, 40, tReferencePoint::rpsTopLeft);
  tHelpTopics::Add(SkinButton_Refresh, 6790, 0, 0, tReferencePoint::rpsCenter);
  tHelpTopics::Add(Label_GoOnline, 6802, -30, 0, tReferencePoint::rpsCenter);
  tHelpTopics::Add(IconButton_ClearAssignment, 6800, 0, 0, tReferencePoint::rpsCenter);
  tHelpTopics::Add(Label_ClassAssignTitle, 6796, 30, 30, tReferencePoint::rpsTopLeft);
  tHelpTopics::Add(Label_PersonalAssignments, 6794, 30, 30, tReferencePoint::rpsTopLeft);

  // The hosting object fills the host with Rectangle_Main; the destructor hands Rectangle_Main
  // back through DeleteMain.
  fHosting = new tFrameHosting(this, Rectangle_Main, tFrameHosting::tPlacement::fpFill);
  // Stays hidden until PrepareToShow, so the empty layout is never seen before loading starts.
  Rectangle_Main->hide();
  Rectangle_ClassList->installEventFilter(this);
  // Language changes re-run LanguageChanged; the direct call fills every text for the current
  // language right away.
  gProgStr.AddNotifyMeOnLoad(this, &tAssignmentManagerFrame::LanguageChanged,
                             QStringLiteral("tAssignmentManagerFrame.Create"));
  LanguageChanged(this);
}

tAssignmentManagerFrame::~tAssignmentManagerFrame()
{
  // The notification is removed before the widgets go, so a later language change cannot reach a
  // deleted frame.
  gProgStr.RemoveNotify(this, &tAssignmentManagerFrame::LanguageChanged);
  fHosting->DeleteMain();
}

void tAssignmentManagerFrame::LanguageChanged(tSender)
{
  SkinButton_Home->SetText(gProgStr.Lines(5119));
  // The title depends on the online state as well as on the language, so it is rebuilt here and
  // again on every PrepareToShow.
  UpdateTitle();
  SkinButton_Refresh->setToolTip(gProgStr.Lines(49));
  Label_Classes->setText(gProgStr.Lines(6250) + gProgStr.GetColon(0));
  Label_GoOnline->setText(gProgStr.Lines(6398));
  // The tooltip shows the address that Label_GoOnlineClick opens.
  Label_GoOnline->setToolTip(gContactInfo.UrlCloudServerFront());
  Label_PersonalAssignments->setText(gProgStr.LineWithoutColon(6384));
  Label_AssignedCourseHeader->setText(gProgStr.Lines(6257) + gProgStr.GetColon(0));
  Button_AddAssignment->setText(gProgStr.Lines(6390));
  Button_AddAssignment->setToolTip(gProgStr.Lines(6308));
  IconButton_ClearAssignment->setToolTip(gProgStr.Lines(6268));
  Label_AssignmentFooter->setText(gProgStr.Lines(6388));
  Label_ClassAssignTitle->setText(gProgStr.LineWithoutColon(6386));
  Label_ChooseItem->setText(gProgStr.Lines(6381));
}

void tAssignmentManagerFrame::UpdateTitle()
{
  // Offline the title gets a bracketed, upper-cased suffix after " - ", for example "Title -
  // [TEXT]".
  if (IsOnline())
    Label_Title->setText(gProgStr.Lines(19));
  else
    Label_Title->setText(gProgStr.Lines(19) + OSFormat(QStringLiteral(" - [%s]"), {gProgStr.Lines(4183).toUpper()}));
}

void tAssignmentManagerFrame::ShowCloudCourseListAction(tSender aSender, tWindowShowing aWindow, bool aShow,
                                                        tWindowShowingAction aAction, tNotifyEvent aEvent)
{
  // The cloud course list reports its own hiding through this same route; its selected workbook is
  // taken as the chosen course. An empty name, from a list closed without a choice, only refreshes
  // the tree.
  if (aWindow == tWindowShowing::wsCloudfileManager && !aShow)
    if (tCloudCourseList* panel = tCloudCourseList::Instance())
      OnCourseChosen(panel->fSelectedWorkbook);
  // Every show or hide request of this frame and of the windows it opens is passed on to the
  // host's action; without one it is only warned about and dropped.
  if (!fShowWindowAction) {
    kvWarnInternal(QStringLiteral("tAssignmentManagerFrame.ShowCloudCourseListAction: ShowWindowAction not assigned"));
    return;
  }
  fShowWindowAction(aSender, aWindow, aShow, aAction, std::move(aEvent));
}

// ---------------------------------------------------------------------------------------------
// Showing and loading

void tAssignmentManagerFrame::PrepareToShow(tShowWindowAction aShowWindowAction)
{
  // The busy bracket keeps selection changes from reaching the right pane while the selection is
  // being reset.
  BeginBusy();
  fShowWindowAction = std::move(aShowWindowAction);
  // The host receives wsaEvent with OnNowVisible, which then loads the data once the frame is
  // visible.
  ShowCloudCourseListAction(this, tWindowShowing::wsAssignmentManager, true, tWindowShowingAction::wsaEvent,
                            [this](tSender aSender) { OnNowVisible(aSender); });
  // The saved selection from user settings, or -2 without settings, which matches no tree row, so
  // nothing is selected.
  gClasses.SetSelectedClassID(gUserSettings ? gUserSettings->D.UserfilterSelection : -2);
  // A student is not pre-selected; FillClassTree then falls back to the class row.
  fSelectedUserID = -1;
  Rectangle_Main->show();
  UpdateTitle();
  // Hidden until ShowAssignments decides whether a selection has no assignment.
  Button_AddAssignment->hide();
  EndBusy();
}

void tAssignmentManagerFrame::BeginBusy()
{
  // Nested busy calls only count. The first one disables refresh and shows the indicator; for
  // example BeginBusy, BeginBusy, EndBusy leaves the count at 1 and the indicator still showing.
  if (fIsUpdating++ > 0)
    return;
  SkinButton_Refresh->setEnabled(false);
  // Centres the 40 by 40 indicator; a 342 by 500 list puts it at (151, 230).
  AniIndicator_ClassUpdate->move((Rectangle_ClassList->width() - 40) / 2, (Rectangle_ClassList->height() - 40) / 2);
  AniIndicator_ClassUpdate->show();
  AniIndicator_ClassUpdate->raise();
}

void tAssignmentManagerFrame::EndBusy()
{
  // Only the EndBusy that closes the outermost BeginBusy finishes; an EndBusy without a BeginBusy
  // takes the count to -1, which the next line sets back to 0.
  if (--fIsUpdating > 0)
    return;
  fIsUpdating = 0;
  AniIndicator_ClassUpdate->hide();
  // Refresh stays disabled offline, where Button_RefreshClick would do nothing anyway.
  SkinButton_Refresh->setEnabled(IsOnline());
}

bool tAssignmentManagerFrame::CheckApiVersion(const char* aCaller) const
{
  const tCloudApiVersion version = ApiVersion();
  // Only API 1.1 and 1.2 count as known; any other version is logged with the caller's name. The
  // callers here take the branch by version anyway and use this only for the warning.
  if (version == tCloudApiVersion::cavApi11 || version == tCloudApiVersion::cavApi12)
    return true;
  kvWarnInternal(OSFormat(QString::fromLatin1(aCaller) + QStringLiteral(": CloudApiVersion:%s"),
                          {ApiVersionDisplayName(version)}));
  return false;
}

void tAssignmentManagerFrame::OnNowVisible(tSender)
{
  BeginBusy();
  // Clears the right pane while the data loads, so no stale class or student stays shown.
  ShowAssignments(nullptr, nullptr);
  tLoginUser* user = LoginUser();
  // The account's users are loaded under the login user's cloud account name, or an empty name
  // without a login user.
  if (gCloudCacheUsers)
    gCloudCacheUsers->LoadAccountUsers(user != nullptr ? user->CloudAccountname() : QString());
  // Whether a cached assignments file exists is checked before loading. Online without such a
  // file, the classes and user cache are thrown away and rebuilt from the service.
  const bool cacheExists = gAssignments.AssignmentsFileExists();
  gAssignments.LoadAssignments();
  const bool online = IsOnline() && gCloudSync;
  int32_t remembered = gClasses.SelectedClassID();
  // Offline the screen shows only what LoadAssignments and the user cache already hold.
  if (online) {
    if (!cacheExists) {
      remembered = gClasses.SelectedClassID();
      gClasses.Clear();
      if (gCloudCacheUsers)
        gCloudCacheUsers->ClearAccountCache();
    }
    CheckApiVersion("tAssignmentManagerFrame.OnNowVisible");
    // API 1.2 keeps assignments on the service and lists them from there; with API 1.1 the local
    // list is saved after the course ids are updated.
    if (ApiVersion() == tCloudApiVersion::cavApi12)
      gCloudSync->ListAssignmentsSync();
    gCloudSync->ListTutorsAsync();
    // The classes are listed only for an empty cache; otherwise the cached classes are used and
    // refreshed only by the refresh button.
    if (!cacheExists)
      gCloudSync->ListClassesAsync(false);
    gCloudSync->DownloadAllModifiedUsersSync();
  }
  if (gCloudCacheUsers)
    gCloudCacheUsers->Sort();
  // The tree is built only after the users are downloaded and sorted, because each class row is
  // filled with its students at build time.
  FillClassTree();
  gAssignments.UpdateCloudAssignmentsCourseIDs(true, true, QStringLiteral("tAssignmentManagerFrame.OnNowVisible"));
  if (ApiVersion() == tCloudApiVersion::cavApi11)
    gAssignments.SaveAssignments();
  // The rebuilt class list may arrive without the earlier selection, so the remembered class id is
  // set again and the tree is filled a second time to select it.
  if (online && !cacheExists) {
    gClasses.SetSelectedClassID(remembered);
    FillClassTree();
  }
  EndBusy();
  // FillClassTree fills the tree with its signals blocked, so the right pane has to be updated
  // here, after the busy count has ended.
  ShowSelectedItem();
}

void tAssignmentManagerFrame::Button_RefreshClick()
{
  // Offline the screen works on the cached data only.
  if (fIsUpdating > 0 || !IsOnline() || !gCloudSync)
    return;
  BeginBusy();
  CheckApiVersion("tAssignmentManagerFrame.Button_RefreshClick");
  // Same order as in OnNowVisible: assignments (API 1.2), classes, tutors and modified users
  // first, then the tree, then the login user's own assigned courses and course ids.
  if (ApiVersion() == tCloudApiVersion::cavApi12)
    gCloudSync->ListAssignmentsSync();
  gCloudSync->ListClassesAsync(false);
  gCloudSync->ListTutorsAsync();
  gCloudSync->DownloadAllModifiedUsersSync();
  if (gCloudCacheUsers)
    gCloudCacheUsers->Sort();
  FillClassTree();
  // The teacher's own assigned courses are refreshed too, and the login user's course assignments
  // are rebuilt from them.
  gCloudSync->DownloadLoginUserAssignedCoursesSync();
  gAssignments.UpdateCloudAssignmentsCourseIDs(true, true, QStringLiteral("tAssignmentManagerFrame.Button_RefreshClick"));
  if (tLoginUser* user = LoginUser())
    user->UpdateCourseAssignments();
  if (ApiVersion() == tCloudApiVersion::cavApi11)
    gAssignments.SaveAssignments();
  // Other screens are told that assignments changed, so they can update their own course lists.
  tGUINotify::NotifyAll(tGUINotifyEventType::gnyAssignmentsUpdated, true);
  EndBusy();
  ShowSelectedItem();
}

// ---------------------------------------------------------------------------------------------
// Tree

void tAssignmentManagerFrame::AddUserItems(QTreeWidgetItem* aParent, int32_t aClassID)
{
  if (!gCloudCacheUsers)
    return;
  tCloudFilteredUsers users;
  // Only the cached users of that class; -1 gives the students in no class.
  users.FilterList(*gCloudCacheUsers, aClassID);
  for (int i = 0; i < users.Count(); ++i) {
    tCloudCacheUser* user = users.Items(i);
    // A student's row shows its count of personal assignments in brackets, for example "Ann Lee
    // (1)", and no brackets at zero.
    const int personal = gAssignments.Count(tAssignmentTypeID::AssignmentPersonal(user->CloudUsername()));
    auto* item = new QTreeWidgetItem(aParent);
    item->setText(0, personal > 0 ? OSFormat(QStringLiteral("%s (%d)"), {user->FirstLastName(), personal})
                                  : user->FirstLastName());
    item->setForeground(0, QColor::fromRgba(cStudentColor));
    QFont font = TreeView_ClassList->font();
    font.setPointSize(cStudentPointSize);
    item->setFont(0, font);
    item->setSizeHint(0, QSize(0, cStudentRowHeight));
    // The user id is what FindItem and UpdateFromSelectedItem use to find this student again.
    item->setData(0, Qt::UserRole, user->UserID());
    item->setData(0, cKindRole, int(tItemKind::ikUser));
  }
}

void tAssignmentManagerFrame::FillClassTree()
{
  // Blocking currentItemChanged keeps clear and setCurrentItem from running UpdateFromSelectedItem
  // mid-build; callers update the right pane afterwards.
  const QSignalBlocker blocker(TreeView_ClassList);
  TreeView_ClassList->setUpdatesEnabled(false);
  TreeView_ClassList->clear();
  tLoginUser* user = LoginUser();
  // Without a login user the tree stays empty.
  if (user != nullptr) {
    // The visible classes come from the selection of classes the login user is enrolled in.
    std::unique_ptr<tClassMemoryList> visible = gClasses.GetVisibleClassList(user->Classes().EnrolledClasses());
    QFont classFont = TreeView_ClassList->font();
    classFont.setPointSize(cClassPointSize);
    for (int i = 0; i < visible->Count(); ++i) {
      const tClassInfo* info = visible->GetItem(i);
      // A class row shows its count of class assignments, for example "Piano 1 (2)".
      const int count = gAssignments.Count(tAssignmentTypeID::AssignmentClass(info->ClassID()));
      auto* item = new QTreeWidgetItem(TreeView_ClassList);
      // Tree items show the text as it is: "&" stays "&".
      item->setText(0, count > 0 ? OSFormat(QStringLiteral("%s (%d)"), {info->Name(), count}) : info->Name());
      item->setFont(0, classFont);
      item->setSizeHint(0, QSize(0, cClassRowHeight));
      item->setData(0, Qt::UserRole, info->ClassID());
      item->setData(0, cKindRole, int(tItemKind::ikClass));
      AddUserItems(item, info->ClassID());
    }
    // The students in no class: a class row like the others, set apart by italics only.
    auto* none = new QTreeWidgetItem(TreeView_ClassList);
    QFont italic = classFont;
    italic.setItalic(true);
    none->setText(0, gClasses.GetStudentsNotInClassStr());
    none->setFont(0, italic);
    none->setSizeHint(0, QSize(0, cClassRowHeight));
    // The no-class row carries -1 as its id; FindItem recognises it by its kind, and AddUserItems
    // with -1 fills it with the students in no class.
    none->setData(0, Qt::UserRole, -1);
    none->setData(0, cKindRole, int(tItemKind::ikNoClass));
    AddUserItems(none, -1);

    // First the remembered student under the remembered class, then that class row alone; neither
    // found leaves the tree without a current item.
    QTreeWidgetItem* select = FindItem(gClasses.SelectedClassID(), fSelectedUserID);
    if (select == nullptr)
      select = FindItem(gClasses.SelectedClassID());
    if (select != nullptr) {
      if (select == none)
        none->setExpanded(true);
      // A student row is only reachable when its class row is open.
      if (select->parent() != nullptr)
        select->parent()->setExpanded(true);
      TreeView_ClassList->setCurrentItem(select);
    }
  }
  TreeView_ClassList->setUpdatesEnabled(true);
}

QTreeWidgetItem* tAssignmentManagerFrame::FindItem(int32_t aClassID, int32_t aUserID) const
{
  for (int i = 0; i < TreeView_ClassList->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = TreeView_ClassList->topLevelItem(i);
    const bool noClass = item->data(0, cKindRole).toInt() == int(tItemKind::ikNoClass);
    // The no-class row matches only class id -1; any other row matches when its stored id equals
    // aClassID.
    if (noClass ? aClassID != -1 : item->data(0, Qt::UserRole).toInt() != aClassID)
      continue;
    // A negative user id asks for the class row itself.
    if (aUserID < 0)
      return item;
    for (int k = 0; k < item->childCount(); ++k)
      if (item->child(k)->data(0, Qt::UserRole).toInt() == aUserID)
        return item->child(k);
    // The search ends at the first matching class row: a user not under it gives null even if the
    // user is listed under another row.
    return nullptr;
  }
  return nullptr;
}

void tAssignmentManagerFrame::TreeView_ClassListChange()
{
  // Changes made by the code itself while busy are ignored; the busy code updates the pane itself
  // at its end.
  if (fIsUpdating > 0)
    return;
  UpdateFromSelectedItem(TreeView_ClassList->currentItem());
}

void tAssignmentManagerFrame::ShowSelectedItem()
{
  UpdateFromSelectedItem(TreeView_ClassList->currentItem());
}

void tAssignmentManagerFrame::UpdateFromSelectedItem(QTreeWidgetItem* aSelected)
{
  if (aSelected == nullptr) {
    ShowAssignments(nullptr, nullptr);
    return;
  }
  const auto kind = tItemKind(aSelected->data(0, cKindRole).toInt());
  // The id is a class id or a user id, depending on the kind stored beside it.
  const int32_t tag = aSelected->data(0, Qt::UserRole).toInt();
  switch (kind) {
    case tItemKind::ikClass: {
      tClassInfo* info = gClasses.GetClass(tag);
      kvAssert(info != nullptr, QStringLiteral("tAssignmentManagerFrame.UpdateFromSelectedItem: TagObject not assigned"));
      ShowAssignments(info, nullptr);
      break;
    }
    case tItemKind::ikUser: {
      tCloudCacheUser* user = gCloudCacheUsers ? gCloudCacheUsers->FindUserID(tag) : nullptr;
      kvAssert(user != nullptr, QStringLiteral("tAssignmentManagerFrame.UpdateFromSelectedItem: TagObject not assigned"));
      QTreeWidgetItem* parent = aSelected->parent();
      kvAssert(parent != nullptr,
               QStringLiteral("tAssignmentManagerFrame.UpdateFromSelectedItem: lSelected.ParentItem not assigned"));
      // A student under the no-class row has no class, and gets only the personal part of the
      // pane.
      tClassInfo* info = nullptr;
      if (parent != nullptr && parent->data(0, cKindRole).toInt() == int(tItemKind::ikClass)) {
        info = gClasses.GetClass(parent->data(0, Qt::UserRole).toInt());
        kvAssert(info != nullptr,
                 QStringLiteral("tAssignmentManagerFrame.UpdateFromSelectedItem: lSelected.ParentItem.TagObject not tClassInfo"));
      }
      ShowAssignments(info, user);
      break;
    }
    case tItemKind::ikNoClass:
      // The no-class row has no assignments of its own: the selected class becomes -1 and the pane
      // shows the prompt to choose an item.
      gClasses.SetSelectedClassID(-1);
      ShowAssignments(nullptr, nullptr);
      break;
    default:
      kvAssert(false, QStringLiteral("tAssignmentManagerFrame.UpdateFromSelectedItem: TagObject not User or Class"));
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// The right pane

void tAssignmentManagerFrame::ShowAssignments(tClassInfo* aClass, tCloudCacheUser* aUser)
{
  // Cleared first, so selecting a class or nothing also drops an earlier student; SetAssignment
  // reads this to pick a personal or a class target.
  fSelectedUserID = -1;
  Label_AssignmentsFor->clear();
  Label_AssignedCourseTitle->clear();
  Label_AssignedCourseProperties->clear();
  // The personal heading and user name show for a student only; the list of class assignments only
  // for a student under a class.
  Label_PersonalAssignments->setVisible(aUser != nullptr);
  Label_Username->setVisible(aUser != nullptr);
  Label_ClassAssignTitle->setVisible(aUser != nullptr && aClass != nullptr);
  Label_ClassAssignments->setVisible(aUser != nullptr && aClass != nullptr);
  tHelpTopics::Clear(Label_AssignedCourseHeader);

  tAssignmentTypeID target = tAssignmentTypeID::None();
  if (aUser != nullptr) {
    fSelectedUserID = aUser->UserID();
    Label_ItemTitle->setText(aUser->FirstLastName());
    Label_ItemTitle->setContentsMargins(0, 0, 0, 6);
    Label_Username->setText(aUser->CloudUsername());
    Label_AssignmentsFor->setText(gProgStr.Lines(6380));
    target = tAssignmentTypeID::AssignmentPersonal(aUser->CloudUsername());
    if (aClass != nullptr) {
      // The student's class becomes the selected class, so that class row stays open and selected
      // after the next refill.
      gClasses.SetSelectedClassID(aClass->ClassID());
      QString lines;
      for (int i = 0; i < gClasses.Count(); ++i) {
        const tClassInfo* info = gClasses.GetItem(i);
        const tAssignmentTypeID classType = tAssignmentTypeID::AssignmentClass(info->ClassID());
        // Lists each class the student is enrolled in that has an assignment, from the first
        // assignment of that class.
        if (!aUser->Classes().IsEnrolled(info->ClassID()) || gAssignments.Count(classType) == 0)
          continue;
        const tCourseListItem* course = OnlineCourse(gAssignments.GetAssignment(0, classType)->WorkbookID());
        // One line per class, such as "Course (Class)" plus a line break; the trailing break is
        // trimmed off below.
        lines += OSFormat(QStringLiteral("%s (%s)%s"),
                          {course != nullptr ? course->Title : QString(), info->Name(), QStringLiteral("\n")});
      }
      if (lines.isEmpty())
        lines = QStringLiteral("(") + gProgStr.Lines(431) + QStringLiteral(")");
      Label_ClassAssignments->setText(lines.trimmed());
    } else {
      gClasses.SetSelectedClassID(-1);
    }
  } else if (aClass != nullptr) {
    gClasses.SetSelectedClassID(aClass->ClassID());
    Label_ItemTitle->setText(aClass->Name());
    Label_ItemTitle->setContentsMargins(0, 0, 0, 0);
    Label_AssignmentsFor->setText(gProgStr.Lines(6382));
    target = tAssignmentTypeID::AssignmentClass(aClass->ClassID());
    // The header's help hint was cleared above and is added back only for a class.
    tHelpTopics::Add(Label_AssignedCourseHeader, 6798, 30, 30, tReferencePoint::rpsTopLeft);
  }

  // Only the first assignment of the target is shown.
  if (target.AssignmentType != tAssignmentType::atNone && gAssignments.Count(target) > 0) {
    const tAssignment* first = gAssignments.GetAssignment(0, target);
    // A course that is not in the online course cache is shown as no assignment.
    if (const tCourseListItem* course = OnlineCourse(first->WorkbookID())) {
      QString title = course->Title;
      // A course with unsupported features gets an extra note after its title.
      if (first->UnSupportedFeaturesFound())
        title += gProgStr.GetColon(1) + gProgStr.Lines(6397);
      Label_AssignedCourseTitle->setText(title);
      Label_AssignedCourseProperties->setText(gProgStr.Lines(4351) + gProgStr.GetColon(1) + course->Filename +
                                              QStringLiteral("\r\n") + gProgStr.Lines(4356) + gProgStr.GetColon(1) +
                                              course->Author);
    }
  }
  const bool selected = aClass != nullptr || aUser != nullptr;
  // The assignment card counts as shown only when a course title was set, so an assignment whose
  // course the cache does not know shows the Add button instead.
  const bool shown = selected && !Label_AssignedCourseTitle->text().isEmpty();
  if (!selected)
    Label_ItemTitle->clear();
  Rectangle_Assignment->setVisible(shown);
  Label_AssignmentFooter->setVisible(shown);
  Button_AddAssignment->setVisible(selected && !shown);
  // Adding and clearing both change data on the service, so their buttons are enabled only online.
  IconButton_ClearAssignment->setEnabled(IsOnline());
  Button_AddAssignment->setEnabled(IsOnline());
  Label_AssignedCourseHeader->setVisible(selected);
  Label_ChooseItem->setVisible(!selected);
}

// ---------------------------------------------------------------------------------------------
// Adding and clearing

void tAssignmentManagerFrame::Button_AddAssignmentClick()
{
  // The course list opens over the host when there is one, else over Rectangle_Main. Its show and
  // hide requests come back through ShowCloudCourseListAction, which reads the chosen course when
  // it hides.
  tCloudCourseList::CreateShow(
      Rectangle_Main->parentWidget() != nullptr ? Rectangle_Main->parentWidget() : Rectangle_Main,
      tCloudCourseListMode::clmOpen,
      [this](tSender aSender, tWindowShowing aWindow, bool aShow, tWindowShowingAction aAction, tNotifyEvent aEvent) {
        ShowCloudCourseListAction(aSender, aWindow, aShow, aAction, std::move(aEvent));
      },
      QString());
}

void tAssignmentManagerFrame::OnCourseChosen(const QString& aFilename)
{
  // An empty name also covers a list closed without a choice; the tree and pane are then redrawn
  // from the data as it is.
  if (aFilename.isEmpty()) {
    FillClassTree();
    ShowSelectedItem();
    return;
  }
  // The chosen course is looked up by file name in the online course list; an unknown name is
  // asserted and nothing is assigned.
  const tCourseListItem* course = gCloudCourseCache ? gCloudCourseCache->OnlineList().GetCourse(aFilename) : nullptr;
  kvAssert(course != nullptr,
           OSFormat(QStringLiteral("tAssignmentManagerFrame.OnCourseChosen: not found Course:%s"), {aFilename}));
  if (course == nullptr)
    return;
  SetAssignedCourse(course->CourseID);
}

void tAssignmentManagerFrame::SetAssignedCourse(uint64_t aCourseID)
{
  SetAssignment(aCourseID);
}

void tAssignmentManagerFrame::IconButton_ClearAssignmentClick()
{
  // The question differs for a student and for a class, following whether a student is selected.
  const QString text = gProgStr.Lines(fSelectedUserID >= 0 ? 6309 : 6266);
  OSMessageDialog(tOSMessageType::omtGeneral, text, QString(), tMsgDlgButtons{tMsgDlgBtn::mbYes, tMsgDlgBtn::mbNo},
                  tMsgDlgType::mtConfirmation, [this](tModalResult aResult) {
                    // Course id 0 means clearing the assignment in SetAssignment.
                    if (aResult == mrYes)
                      SetAssignedCourse(0);
                  });
}

bool tAssignmentManagerFrame::SetAssignment(uint64_t aCourseID)
{
  // A selected student wins over the selected class; with neither there is no target and false is
  // returned.
  tCloudCacheUser* user = gCloudCacheUsers && fSelectedUserID >= 0 ? gCloudCacheUsers->FindUserID(fSelectedUserID)
                                                                    : nullptr;
  if (user == nullptr && gClasses.SelectedClassID() < 0) {
    kvAssert(false, QStringLiteral("tAssignmentManagerFrame.SetAssignment"));
    return false;
  }
  const tAssignmentTypeID target = user != nullptr ? tAssignmentTypeID::AssignmentPersonal(user->CloudUsername())
                                                   : tAssignmentTypeID::AssignmentClass(gClasses.SelectedClassID());
  CheckApiVersion("tAssignmentManagerFrame.SetAssignment");
  bool result = false;
  if (!gCloudSync)
    return false;
  // With API 1.2 the change is made on the service by assignment id; otherwise the local list is
  // edited and the whole user or class is uploaded.
  if (ApiVersion() == tCloudApiVersion::cavApi12) {
    if (aCourseID == 0) {
      if (gAssignments.Count(target) > 0) {
        tAssignment* first = gAssignments.GetAssignment(0, target);
        // Only an assignment that carries a service id can be removed; one without it is left as
        // it is and false is returned.
        if (first->AssignmentID().HasAssignmentID) {
          result = gCloudSync->RemoveAssignmentSync(first->AssignmentID().AssignmentID);
          // A removal the service refused leaves the local list as it was.
          if (result)
            gAssignments.Remove(first);
        }
      }
    } else {
      tAssignment assignment(target, aCourseID);
      // The new assignment records the login user as the one who assigned it; the local list gets
      // it through the refresh at the end.
      if (tLoginUser* teacher = LoginUser())
        assignment.SetAssignedby(teacher->CloudUsername());
      result = gCloudSync->AddAssignmentSync(assignment);
    }
  } else {
    // Any earlier assignment of the target is replaced, so a target keeps at most one; with course
    // id 0 it just ends up with none.
    gAssignments.Clear(target);
    if (aCourseID != 0)
      gAssignments.Add(std::make_unique<tAssignment>(
          target, aCourseID,
          gCloudCourseCache ? gCloudCourseCache->GetCoursePath(aCourseID, tCourseListType::cltOnline) : QString()));
    if (user != nullptr) {
      // A user not fully loaded is not saved or uploaded, and the refresh below is skipped.
      if (!user->FullyLoaded()) {
        kvAssert(false, QStringLiteral("tAssignmentManagerFrame.SetAssignment: call lUser.ReLoadFromFile"));
        return false;
      }
      gCloudCacheUsers->SaveUser(*user);
      // Only the timestamp, teacher data and assignments sections of the user go to the service.
      tQueuedCloudUserUpdate update(
          tUserXMLSections{tUserXMLSection::uxTimestamp, tUserXMLSection::uxTeacherData, tUserXMLSection::uxAssignments});
      update.QueueUser(user->CloudUsername());
      result = update.EditUsersSync();
      // When the upload fails the user is downloaded again, so the cached copy matches the
      // service.
      if (!result)
        update.GetUsersSync();
    } else {
      // A class assignment goes to the service with the selected class.
      result = gCloudSync->EditClassSync(gClasses.SelectedClass());
    }
  }
  // Every path that reaches here reloads classes, users and assignments from the service and
  // redraws the tree and pane; offline the refresh does nothing.
  Button_RefreshClick();
  return result;
}

// ---------------------------------------------------------------------------------------------
// Other controls

void tAssignmentManagerFrame::SkinButton_HomeClick()
{
  if (gUserSettings)
    gUserSettings->D.UserfilterSelection = int16_t(gClasses.SelectedClassID() & 0xFFFF);
  // Leaving is a hide request for this frame, passed on to the host.
  ShowCloudCourseListAction(this, tWindowShowing::wsAssignmentManager, false, tWindowShowingAction::wsaNone, nullptr);
}

void tAssignmentManagerFrame::SkinButton_HelpClick()
{
  // The help layer's show and hide requests go through the same route as every other window this
  // frame opens.
  tInfoLayerFrame::CreateShow(
      Rectangle_Main,
      [this](tSender aSender, tWindowShowing aWindow, bool aShow, tWindowShowingAction aAction, tNotifyEvent aEvent) {
        ShowCloudCourseListAction(aSender, aWindow, aShow, aAction, std::move(aEvent));
      },
      nullptr);
}

void tAssignmentManagerFrame::Label_GoOnlineClick()
{
  OSOpenURL(gContactInfo.UrlCloudServerFront());
}

bool tAssignmentManagerFrame::eventFilter(QObject* aWatched, QEvent* aEvent)
{
  if (aWatched == Label_GoOnline) {
    switch (aEvent->type()) {
      // The colour swap on hover, and a click on mouse release, since a QLabel has neither of its
      // own.
      case QEvent::Enter: Label_GoOnline->setStyleSheet(LabelColorStyle(cGoOnlineHoverColor)); break;
      case QEvent::Leave: Label_GoOnline->setStyleSheet(LabelColorStyle(cGoOnlineColor)); break;
      case QEvent::MouseButtonRelease: Label_GoOnlineClick(); break;
      default: break;
    }
  } else if (aWatched == Rectangle_ClassList && aEvent->type() == QEvent::Resize) {
    // Keeps the busy indicator centred when the list frame changes size.
    AniIndicator_ClassUpdate->move((Rectangle_ClassList->width() - 40) / 2, (Rectangle_ClassList->height() - 40) / 2);
  }
  // The event always goes on to the base filter, so the labels still get their normal painting and
  // mouse handling.
  return QWidget::eventFilter(aWatched, aEvent);
}
