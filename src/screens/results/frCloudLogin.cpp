// The online-service login panel.
#include "screens/results/frCloudLogin.h"

#include "controls/uCtrlPaint.h"
#include "controls/uVectorSymbols.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "screens/results/uVMCloudLogin.h"
#include "users/uClientSettings.h"
#include "users/uLogin.h"

#include <QEvent>
#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The one frame that CreateShow and Instance hand out. FreeInstance deletes it and sets this back
// to null, so the next CreateShow with a host builds a new frame.
tLoginFrame* gLoginFrame = nullptr;

// The width of the fields, their captions and the Log in button.
constexpr int cFieldWidth = 216;

// Filled style for the four main action buttons (Log in, Go online, Refresh, Log off). The pressed
// state only darkens the background.
const QString cButtonStyle = QStringLiteral(
    "QPushButton { background: #FF2A6CC4; color: #FFFFFFFF; border: none; border-radius: 4px; font-size: 14px; }"
    "QPushButton:pressed { background: #FF1F5FA8; }");
// Style of the forgot-password button: no background or border, small grey text set to the right,
// so it reads as a link under the password field.
const QString cLinkStyle = QStringLiteral(
    "QPushButton { background: transparent; color: #FFC0C0C0; border: none; font-size: 10px; text-align: right; }");
// Style of the buttons placed on the title and footer bars: transparent over the bar colour, with
// white text set to the left.
const QString cFooterButtonStyle = QStringLiteral(
    "QPushButton { background: transparent; color: #FFFFFFFF; border: none; font-size: 12px; text-align: left; }");

// The label shows plain text, so markup in a translated string is shown as typed. aPointSize goes
// into the style sheet as a pixel size, not as points.
QLabel* MakeLabel(QWidget* aParent, const char* aName, int aPointSize, Qt::Alignment aAlign)
{
  auto* label = new QLabel(aParent);
  label->setObjectName(QString::fromLatin1(aName));
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(aAlign);
  label->setStyleSheet(QStringLiteral("color: #FFFFFFFF; background: transparent; font-size: %1px;").arg(aPointSize));
  return label;
}

// The background is set through an object-name selector. The colour therefore paints the bar
// itself and is not inherited by the labels and buttons placed on it.
QFrame* MakeBar(QWidget* aParent, const char* aName)
{
  auto* bar = new QFrame(aParent);
  bar->setObjectName(QString::fromLatin1(aName));
  bar->setStyleSheet(QStringLiteral("#%1 { background: #FF1A2433; }").arg(QString::fromLatin1(aName)));
  return bar;
}

// The field is sized here, but the constructor still fixes its width and height when it adds the
// field to the layout. Without those fixed sizes the vertical layout would resize it.
QLineEdit* MakeEdit(QWidget* aParent, const char* aName)
{
  auto* edit = new QLineEdit(aParent);
  edit->setObjectName(QString::fromLatin1(aName));
  edit->resize(cFieldWidth, 32);
  edit->setStyleSheet(QStringLiteral("QLineEdit { font-size: 14px; padding: 2px 6px; }"));
  // The hint in an empty field: a grey that reads on the white field (half-black does not).
  QPalette palette = edit->palette();
  // Only the placeholder colour changes. The typed text keeps the palette's normal text colour.
  palette.setColor(QPalette::PlaceholderText, QColor(0x6A, 0x6A, 0x6A));
  edit->setPalette(palette);
  return edit;
}

// The pointing-hand cursor marks each of these widgets as clickable, including the transparent
// link and footer buttons that have no border.
QPushButton* MakeButton(QWidget* aParent, const char* aName, int aWidth, int aHeight, const QString& aStyle)
{
  auto* button = new QPushButton(aParent);
  button->setObjectName(QString::fromLatin1(aName));
  button->resize(aWidth, aHeight);
  button->setStyleSheet(aStyle);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

// The circle-info symbol drawn from the program's own vector symbols, so that no font needs to
// hold a glyph for it; rendered at twice the size for sharp output at 200 %.
QIcon InfoSymbolIcon(int aSide)
{
  // The image holds twice as many pixels per side and is tagged with device pixel ratio 2, so Qt
  // lays it out as aSide logical pixels.
  constexpr qreal cRatio = 2.0;
  QImage image(QSize(aSide, aSide) * cRatio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(cRatio);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  // The symbol is centred in the image and scaled by (aSide - 2) / 27. For the footer's 18-pixel
  // icon that is 16/27, about 0.59, which leaves a margin of about one pixel on each side.
  painter.setRenderHint(QPainter::Antialiasing);
  // The symbol is a circle of radius 12 (stroke 1.5) around its reference point.
  tVectorSymbols::DrawColor(painter, aSide / 2.0, aSide / 2.0, (aSide - 2) / 27.0, tVectorSymbolID::vsCircleInfo,
                            0xFFFFFFFF);
  // Painting must end before the image becomes a pixmap, so the pixmap gets the finished drawing.
  painter.end();
  return QIcon(QPixmap::fromImage(image));
}

}  // namespace

tLoginFrame* tLoginFrame::CreateShow(QWidget* aParentControl, tShowWindowAction aShowWindowAction,
                                     tNotifyEvent aStatusChangeEvent)
{
  // Without a host there is nowhere to put a layout. The current frame, or null before the first
  // hosted call, is returned, and no shown report is sent.
  if (aParentControl == nullptr)
    return gLoginFrame;
  // The view model, and with it the status-change event, is made only here. Later calls drop their
  // aStatusChangeEvent.
  if (gLoginFrame == nullptr)
    gLoginFrame = new tLoginFrame(std::move(aStatusChangeEvent));
  // The show action is replaced on every call, so the shown and hidden reports go to the latest
  // caller.
  gLoginFrame->fShowWindowAction = std::move(aShowWindowAction);
  // The frame reports itself shown first, then puts into aParentControl the layout that matches
  // the current login state.
  gLoginFrame->ShowWindowAction(tWindowShowing::wsCloudLogin, true, tWindowShowingAction::wsaNone, nullptr);
  gLoginFrame->ShowLoginState(aParentControl);
  return gLoginFrame;
}

tLoginFrame* tLoginFrame::Instance()
{
  return gLoginFrame;
}

void tLoginFrame::FreeInstance()
{
  // Deleting runs the destructor, which also deletes a layout that is still sitting in a host.
  delete gLoginFrame;
  gLoginFrame = nullptr;
}

// The frame itself is never placed on screen. Its two layouts are built as its children and parked
// hidden, and Host later moves one of them into the caller's widget.
tLoginFrame::tLoginFrame(tNotifyEvent aStatusChangeEvent)
    : QWidget(nullptr), fVM(std::make_unique<tVMCloudLogin>(std::move(aStatusChangeEvent)))
{
  setObjectName(QStringLiteral("tLoginFrame"));
  resize(256, 350);
  Rectangle = new QFrame(this);
  Rectangle->setObjectName(QStringLiteral("Rectangle"));
  Rectangle->setGeometry(0, 0, 256, 350);
  Rectangle->setStyleSheet(QStringLiteral("#Rectangle { background: #FF1E293A; }"));

  // The login panel.
  Layout_Login = new QWidget(this);
  Layout_Login->setObjectName(QStringLiteral("Layout_Login"));
  // WA_StyledBackground lets the style sheet paint the background of a plain QWidget. Without it
  // the background rule would be ignored.
  Layout_Login->setAttribute(Qt::WA_StyledBackground, true);
  Layout_Login->setStyleSheet(QStringLiteral("#Layout_Login { background: #FF1E293A; }"));
  Layout_Login->resize(256, 350);
  auto* login = new QVBoxLayout(Layout_Login);
  login->setContentsMargins(0, 0, 0, 0);
  login->setSpacing(4);
  // The title label and the back button are children of the bar and placed by geometry. Only the
  // bar itself takes part in the vertical layout.
  Rectangle_Title_Login = MakeBar(Layout_Login, "Rectangle_Title_Login");
  Rectangle_Title_Login->setFixedHeight(44);
  Label_Title_Login = MakeLabel(Rectangle_Title_Login, "Label_Title_Login", 18, Qt::AlignCenter);
  Label_Title_Login->setGeometry(0, 0, 256, 44);
  SkinButton_Back = MakeButton(Rectangle_Title_Login, "SkinButton_Back", 66, 44, cFooterButtonStyle);
  SkinButton_Back->setText(QString::fromUtf8("\u21BA"));
  SkinButton_Back->hide();
  connect(SkinButton_Back, &QPushButton::clicked, this, [this] { Button_BackClick(); });
  login->addWidget(Rectangle_Title_Login);
  // The side margins of 20 plus the 216-pixel field width add up to the 256-pixel panel: 20 + 216
  // + 20 = 256. This keeps the fields and the Log in button in one column.
  auto* fields = new QVBoxLayout();
  fields->setContentsMargins(20, 8, 20, 0);
  fields->setSpacing(4);
  Label_CloudAccount = MakeLabel(Layout_Login, "Label_CloudAccount", 14, Qt::AlignLeft | Qt::AlignVCenter);
  Edit_CloudAccount = MakeEdit(Layout_Login, "Edit_CloudAccount");
  Label_CloudUser = MakeLabel(Layout_Login, "Label_CloudUser", 14, Qt::AlignLeft | Qt::AlignVCenter);
  Edit_CloudUsername = MakeEdit(Layout_Login, "Edit_CloudUsername");
  // Asks the input method for a keyboard suited to e-mail addresses. This matters on touch
  // keyboards.
  Edit_CloudUsername->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  Label_CloudPassword = MakeLabel(Layout_Login, "Label_CloudPassword", 14, Qt::AlignLeft | Qt::AlignVCenter);
  Edit_CloudPassword = MakeEdit(Layout_Login, "Edit_CloudPassword");
  Edit_CloudPassword->setEchoMode(QLineEdit::Password);
  Button_ForgotPsw = MakeButton(Layout_Login, "Button_ForgotPsw", cFieldWidth, 18, cLinkStyle);
  connect(Button_ForgotPsw, &QPushButton::clicked, this, [this] { fVM->DoForgotPassword(); });
  // The button as wide as the fields above it and in line with them.
  Button_Login = MakeButton(Layout_Login, "Button_Login", cFieldWidth, 44, cButtonStyle);
  connect(Button_Login, &QPushButton::clicked, this, [this] { Button_LoginClick(); });
  for (QWidget* w : std::initializer_list<QWidget*>{Label_CloudAccount, Edit_CloudAccount, Label_CloudUser,
                                                    Edit_CloudUsername, Label_CloudPassword, Edit_CloudPassword,
                                                    Button_ForgotPsw}) {
    // The fixed width keeps the layout from stretching these widgets across the column.
    w->setFixedWidth(cFieldWidth);
    fields->addWidget(w);
  }
  for (QLineEdit* edit : {Edit_CloudAccount, Edit_CloudUsername, Edit_CloudPassword}) {
    edit->setFixedHeight(32);
    // The frame filters keys for each of the three fields. Enter moves the focus down the fields
    // and, in the password field, logs in (see eventFilter).
    edit->installEventFilter(this);
  }
  fields->addSpacing(6);
  Button_Login->setFixedSize(cFieldWidth, 44);
  fields->addWidget(Button_Login);
  login->addLayout(fields);
  // The stretch takes up the spare height, so the footer bar stays at the bottom of the 350-pixel
  // panel.
  login->addStretch(1);
  Rectangle_Footer_Login = MakeBar(Layout_Login, "Rectangle_Footer_Login");
  Rectangle_Footer_Login->setFixedHeight(44);
  SkinButton_MoreInfo = MakeButton(Rectangle_Footer_Login, "SkinButton_MoreInfo", 209, 30, cFooterButtonStyle);
  SkinButton_MoreInfo->move(24, 7);
  SkinButton_MoreInfo->setIcon(InfoSymbolIcon(18));
  // The icon size matches the 18 pixels the icon was drawn for, so it is not scaled again.
  SkinButton_MoreInfo->setIconSize(QSize(18, 18));
  connect(SkinButton_MoreInfo, &QPushButton::clicked, this, [this] { fVM->DoMoreInfo(); });
  login->addWidget(Rectangle_Footer_Login);

  // The logged-in panel.
  Layout_Logoff = new QWidget(this);
  Layout_Logoff->setObjectName(QStringLiteral("Layout_Logoff"));
  Layout_Logoff->setAttribute(Qt::WA_StyledBackground, true);
  Layout_Logoff->setStyleSheet(QStringLiteral("#Layout_Logoff { background: #FF1E293A; }"));
  Layout_Logoff->resize(256, 350);
  auto* logoff = new QVBoxLayout(Layout_Logoff);
  logoff->setContentsMargins(0, 0, 0, 0);
  logoff->setSpacing(4);
  Rectangle_Title_Logoff = MakeBar(Layout_Logoff, "Rectangle_Title_Logoff");
  Rectangle_Title_Logoff->setFixedHeight(44);
  Label_Title_Logoff = MakeLabel(Rectangle_Title_Logoff, "Label_Title_Logoff", 18, Qt::AlignCenter);
  Label_Title_Logoff->setGeometry(0, 0, 256, 44);
  logoff->addWidget(Rectangle_Title_Logoff);
  Label_SyncStatus = MakeLabel(Layout_Logoff, "Label_SyncStatus", 14, Qt::AlignCenter);
  // A fixed height with word wrap lets a long status take two lines without moving the labels and
  // buttons below it.
  Label_SyncStatus->setFixedHeight(40);
  Label_SyncStatus->setWordWrap(true);
  logoff->addWidget(Label_SyncStatus);
  Label_LoggedInAs = MakeLabel(Layout_Logoff, "Label_LoggedInAs", 14, Qt::AlignCenter);
  Label_LoggedInAs->setFixedHeight(112);
  Label_LoggedInAs->setWordWrap(true);
  logoff->addWidget(Label_LoggedInAs);
  Button_GoOnline = MakeButton(Layout_Logoff, "Button_GoOnline", 204, 44, cButtonStyle);
  Button_RefreshUser = MakeButton(Layout_Logoff, "Button_RefreshUser", 204, 44, cButtonStyle);
  Button_Logoff = MakeButton(Layout_Logoff, "Button_Logoff", 204, 44, cButtonStyle);
  for (QPushButton* button : {Button_GoOnline, Button_RefreshUser, Button_Logoff}) {
    // Each button is 204 pixels wide and centred, which leaves (256 - 204) / 2 = 26 pixels on each
    // side.
    button->setFixedSize(204, 44);
    logoff->addWidget(button, 0, Qt::AlignHCenter);
  }
  connect(Button_GoOnline, &QPushButton::clicked, this, [this] { Button_GoOnlineClick(); });
  connect(Button_RefreshUser, &QPushButton::clicked, this, [this] { Button_RefreshUserClick(); });
  connect(Button_Logoff, &QPushButton::clicked, this, [this] { Button_LogoffClick(); });
  logoff->addStretch(1);
  Rectangle_Footer_Logoff = MakeBar(Layout_Logoff, "Rectangle_Footer_Logoff");
  Rectangle_Footer_Logoff->setFixedHeight(44);
  SkinButton_CloudDashboard =
      MakeButton(Rectangle_Footer_Logoff, "SkinButton_CloudDashboard", 209, 30, cFooterButtonStyle);
  SkinButton_CloudDashboard->move(24, 7);
  connect(SkinButton_CloudDashboard, &QPushButton::clicked, this, [this] { fVM->DoCloudDashboard(); });
  logoff->addWidget(Rectangle_Footer_Logoff);

  // The guards are QPointers. If a host deletes a layout along with itself, the guard becomes
  // null, and the destructor does not delete that layout a second time.
  fLoginGuard = Layout_Login;
  fLogoffGuard = Layout_Logoff;
  // Both layouts start parked: hidden and owned by the frame until ShowLoginState hosts one of
  // them.
  Park(Layout_Login);
  Park(Layout_Logoff);
  // Registers for language loads, then fills every text once right away rather than waiting for
  // the next load.
  gProgStr.AddNotifyMeOnLoad(this, &tLoginFrame::LanguageChanged, QStringLiteral("tLoginFrame.Create"));
  LanguageChanged(this);
}

tLoginFrame::~tLoginFrame()
{
  // Unregisters first, so no language notice can reach a frame that is being torn down.
  gProgStr.RemoveNotify(this, &tLoginFrame::LanguageChanged);
  // A layout still in a host goes with the frame.
  delete fLoginGuard.data();
  // A guard that is already null, because its layout went away with its host, makes this delete do
  // nothing.
  delete fLogoffGuard.data();
}

void tLoginFrame::LanguageChanged(tSender)
{
  // Drops one trailing colon, so that a caption string can also serve as a placeholder. For
  // example, "Name:" becomes "Name", and text without a colon is left unchanged.
  const auto withoutColon = [](QString aText) {
    if (aText.endsWith(u':'))
      aText.chop(1);
    return aText;
  };
  Label_Title_Login->setText(gProgStr.Lines(4174));
  Label_Title_Logoff->setText(gProgStr.Lines(4174));
  Label_CloudAccount->setText(withoutColon(gProgStr.Lines(4156)));
  Label_CloudUser->setText(gProgStr.Lines(4176));
  Label_CloudPassword->setText(withoutColon(gProgStr.Lines(4159)));
  Edit_CloudAccount->setPlaceholderText(gProgStr.Lines(4160));
  Edit_CloudUsername->setPlaceholderText(gProgStr.Lines(4158));
  // The password placeholder reuses the caption's text without its colon.
  Edit_CloudPassword->setPlaceholderText(withoutColon(gProgStr.Lines(4159)));
  Button_ForgotPsw->setText(gProgStr.Lines(4164));
  Button_Login->setText(gProgStr.Lines(4178));
  Button_GoOnline->setText(gProgStr.Lines(4180));
  Button_RefreshUser->setText(gProgStr.Lines(49));
  Button_Logoff->setText(gProgStr.Lines(4179));
  // The leading space separates the text from the info icon set on this button.
  SkinButton_MoreInfo->setText(QStringLiteral(" ") + gProgStr.Lines(5118));
  SkinButton_CloudDashboard->setText(QString::fromUtf8("\u263A ") + gProgStr.Lines(4195));
}

void tLoginFrame::ShowWindowAction(tWindowShowing aWindow, bool aShow, tWindowShowingAction aAction,
                                   tNotifyEvent aEvent)
{
  // With no show action assigned, the report is dropped with an internal warning instead of
  // calling an empty function.
  if (!fShowWindowAction) {
    kvWarnInternal(QStringLiteral("tLoginFrame.ShowWindowAction: ShowWindowAction not assigned"));
    return;
  }
  fShowWindowAction(this, aWindow, aShow, aAction, std::move(aEvent));
}

void tLoginFrame::ReportHidden()
{
  ShowWindowAction(tWindowShowing::wsCloudLogin, false, tWindowShowingAction::wsaNone, nullptr);
}

void tLoginFrame::Park(QWidget* aLayout)
{
  // Hiding before reparenting takes the layout off screen, and setParent(this) removes it from the
  // host so that the frame owns it again.
  aLayout->hide();
  aLayout->setParent(this);
}

void tLoginFrame::Host(QWidget* aLayout)
{
  // Precondition: fHost is set and alive. Reparenting makes the host the owner, so if the host is
  // destroyed it takes the layout along and the guard becomes null.
  aLayout->setParent(fHost);
  // Inside the host's margins: the home screen's callout keeps its point above them.
  aLayout->setGeometry(fHost->contentsRect());
  // A widget moved to a new parent is hidden, so it must be shown again. raise puts it above the
  // host's other children.
  aLayout->show();
  aLayout->raise();
}

bool tLoginFrame::ShowsLogoff() const
{
  // True only while the logged-in layout is in a host and not hidden. A parked layout always has
  // the frame as its parent.
  return Layout_Logoff->parentWidget() != this && !Layout_Logoff->isHidden();
}

void tLoginFrame::ShowLoginState(QWidget* aHost)
{
  // Stored as a QPointer so that Host sees a destroyed host as null.
  fHost = aHost;
  // With no local users or no logged-in user, the state is uaNone, which hides both Go online and
  // Refresh below.
  const tLoginUser* user = gLocalUsers ? gLocalUsers->LoginUser() : nullptr;
  const tUserAuthentication state = user != nullptr ? user->UserAuthentication() : tUserAuthentication::uaNone;
  // The view model decides which layout is hosted. The authentication state only decides which of
  // the two buttons is visible.
  if (fVM->IsLoggedIn()) {
    Label_LoggedInAs->setText(fVM->GetLoginStatusStr());
    UpdateSyncStatus();
    Park(Layout_Login);
    Host(Layout_Logoff);
    SkinButton_CloudDashboard->show();
  } else {
    if (gClientSettings) {
      // The saved defaults are written into the fields every time the login layout is shown,
      // replacing any text typed earlier.
      Edit_CloudAccount->setText(gClientSettings->CloudDefaultAccountGUI());
      Edit_CloudUsername->setText(gClientSettings->CloudDefaultUsernameGUI());
      Edit_CloudPassword->setText(gClientSettings->CloudDefaultPassword());
    }
    // The other layout is parked first, so only one layout is ever in the host.
    Park(Layout_Logoff);
    Host(Layout_Login);
  }
  // Go online is visible only for a user who is offline, and Refresh only for one who is online.
  // In the login case both buttons sit in the parked layout anyway.
  Button_GoOnline->setVisible(state == tUserAuthentication::uaCloudOffline);
  Button_RefreshUser->setVisible(state == tUserAuthentication::uaCloudOnline);
}

void tLoginFrame::UpdateSyncStatus()
{
  QString text;
  // GetResultsPending fills the text and returns whether results still wait to be sent. That
  // choice selects the colour, which is written as #AARRGGBB.
  const bool pending = fVM->GetResultsPending(text);
  Label_SyncStatus->setText(text);
  Label_SyncStatus->setStyleSheet(QStringLiteral("color: %1; background: transparent; font-size: 14px;")
                                      .arg(ToQColor(pending ? cPendingColor : cAllSentColor).name(QColor::HexArgb)));
}

bool tLoginFrame::eventFilter(QObject* aWatched, QEvent* aEvent)
{
  // Reacts on key release. The event is still passed to the base class, so the field also receives
  // the key.
  if (aEvent->type() == QEvent::KeyRelease) {
    const auto* key = static_cast<QKeyEvent*>(aEvent);
    // Return and keypad Enter both step through the fields: account to user name, user name to
    // password, and password to Log in.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (aWatched == Edit_CloudAccount)
        Edit_CloudUsername->setFocus();
      else if (aWatched == Edit_CloudUsername)
        Edit_CloudPassword->setFocus();
      else if (aWatched == Edit_CloudPassword)
        Button_LoginClick();
    }
  }
  return QWidget::eventFilter(aWatched, aEvent);
}

void tLoginFrame::Button_LoginClick()
{
  // The login may finish after the frame has been freed. The guard turns that late callback into a
  // no-op.
  QPointer<tLoginFrame> self(this);
  fVM->DoLogin(Edit_CloudAccount->text(), Edit_CloudUsername->text(), Edit_CloudPassword->text(),
               [self](tSender aSender, bool aResult) {
                 if (self)
                   self->LoginDone(aSender, aResult);
               });
}

void tLoginFrame::LoginDone(tSender, bool aResult)
{
  // Only a successful login asks to hide the panel. After a failure the fields stay filled so they
  // can be corrected.
  if (aResult)
    ReportHidden();
}

void tLoginFrame::RefreshDone(tSender, bool aResult)
{
  // After a refresh only the sync status is redrawn. Label_LoggedInAs keeps the text it got in
  // ShowLoginState.
  if (aResult)
    UpdateSyncStatus();
}

void tLoginFrame::Button_GoOnlineClick()
{
  QPointer<tLoginFrame> self(this);
  // Going online ends like a login: on success the panel asks to be hidden.
  fVM->DoGoOnline([self](tSender aSender, bool aResult) {
    if (self)
      self->LoginDone(aSender, aResult);
  });
}

void tLoginFrame::Button_RefreshUserClick()
{
  QPointer<tLoginFrame> self(this);
  fVM->DoRefreshUser([self](tSender aSender, bool aResult) {
    if (self)
      self->RefreshDone(aSender, aResult);
  });
}

void tLoginFrame::Button_LogoffClick()
{
  // Log off gives its result at once. The panel asks to be hidden only when the log off succeeded.
  if (fVM->DoLogoff())
    ReportHidden();
}

void tLoginFrame::Button_BackClick()
{
  // Back asks the caller to hide the panel and does nothing else.
  ReportHidden();
}
