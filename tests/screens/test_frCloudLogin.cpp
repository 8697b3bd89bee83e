// The online login panel against the fake service: logging in, the logged-in panel offline and
// online, the results waiting, logging off and requests while one runs.
#include "screens/results/frCloudLogin.h"

#include "kvScreensLoginEnv.h"
#include "screens/kvPixelContrast.h"
#include "screens/kvScreensRender.h"
#include "screens/results/uVMCloudLogin.h"
#include "support/kvProgStrLines.h"
#include "support/kvRecordingLauncher.h"
#include "support/kvWarnCatcher.h"
#include "users/uClientSettings.h"

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Fixture on top of the login environment with a 256x350 host; fShown records the wsCloudLogin
// show and hide flags, and fStatusChanges counts calls of the status callback.
class tLoginPanelTest : public kvScreensTest::tLoginTest
{
protected:
  void SetUp() override
  {
    kvScreensTest::tLoginTest::SetUp();
    fHost = std::make_unique<QWidget>();
    fHost->resize(256, 350);
  }
  void TearDown() override
  {
    // The panel is released before its host, then the base tear-down runs.
    tLoginFrame::FreeInstance();
    fHost.reset();
    kvScreensTest::tLoginTest::TearDown();
  }
  tLoginFrame* Show()
  {
    return tLoginFrame::CreateShow(
        fHost.get(),
        [this](tSender, tWindowShowing aWindow, bool aShow, tWindowShowingAction, tNotifyEvent) {
          if (aWindow == tWindowShowing::wsCloudLogin)
            fShown.push_back(aShow);
        },
        [this](tSender) { ++fStatusChanges; });
  }
  bool WaitForJob() const
  {
    // A login job counts as finished once the synchroniser holds no login sync data again; the
    // wait gives up after 15000 ms and returns false, so callers ASSERT on it.
    return QTest::qWaitFor([] { return gCloudSync->UserLoginSyncData() == nullptr; }, 15000);
  }

  // Texts for the string ids the panel uses, in force for the fixture's lifetime; a "%d" line gets
  // the count put in, so 3 reads "3 results wait".
  tProgStrLines fLines{{4156, "Account:"},      {4158, "User name"},    {4177, "You are logged in."},
                       {4183, "You are offline"}, {4192, "%d results wait"}, {4194, "All sent"},
                       {7039, "Personal account"}, {1, ":"}};
  std::unique_ptr<QWidget> fHost;
  std::vector<bool> fShown;
  int fStatusChanges = 0;
};

}  // namespace

TEST_F(tLoginPanelTest, AnEmptyAccountWithAnEmailLogsInToThePersonalAccount)
{
  tLoginFrame* panel = Show();
  ASSERT_EQ(fShown, std::vector<bool>{true});
  EXPECT_FALSE(panel->ShowsLogoff());
  // Blanks around the typed values are trimmed: the account reduces to empty and the user name to
  // "t@x", and the fake service maps that pair to the personal account "korvane".
  panel->Edit_CloudAccount->setText(QStringLiteral(" \t"));
  panel->Edit_CloudUsername->setText(QStringLiteral("  t@x\n"));
  panel->Edit_CloudPassword->setText(QStringLiteral("pw "));
  panel->Button_LoginClick();
  ASSERT_TRUE(WaitForJob());
  // A successful login hides the panel and reports one status change.
  EXPECT_EQ(fShown, (std::vector<bool>{true, false}));
  EXPECT_EQ(fStatusChanges, 1);
  EXPECT_FALSE(panel->VM().IsProcessing());
  ASSERT_NE(gLocalUsers->LoginUser(), nullptr);
  EXPECT_EQ(gLocalUsers->LoginUser()->CloudAccountname(), QStringLiteral("korvane"));
  EXPECT_EQ(gLocalUsers->LoginUser()->UserAuthentication(), tUserAuthentication::uaCloudOnline);
}

TEST_F(tLoginPanelTest, AFailedLoginKeepsThePanelAndTheTypedValues)
{
  tLoginFrame* panel = Show();
  panel->Edit_CloudAccount->setText(QStringLiteral("acc"));
  panel->Edit_CloudUsername->setText(QStringLiteral("ann"));
  panel->Edit_CloudPassword->setText(QStringLiteral("wrong"));
  panel->Button_LoginClick();
  ASSERT_TRUE(WaitForJob());
  // On failure the panel stays shown, the status is not reported and the typed text stays.
  EXPECT_EQ(fShown, std::vector<bool>{true});
  EXPECT_EQ(fStatusChanges, 0);
  EXPECT_EQ(panel->Edit_CloudUsername->text(), QStringLiteral("ann"));
  EXPECT_FALSE(panel->VM().IsProcessing());
}

TEST_F(tLoginPanelTest, OfflineShowsGoOnlineAndTheOfflineLineOnlineShowsRefresh)
{
  // The cloud user is offline with 3 results waiting.
  MakeCloudUser(QStringLiteral("acc"), QStringLiteral("ann"), tUserAuthentication::uaCloudOffline, 3);
  const auto english = kvScreensTest::EnglishLines({49, 4174, 4179, 4180, 4195});
  tLoginFrame* panel = Show();
  EXPECT_TRUE(panel->ShowsLogoff());
  EXPECT_TRUE(panel->Button_GoOnline->isVisibleTo(panel->Layout_Logoff));
  EXPECT_FALSE(panel->Button_RefreshUser->isVisibleTo(panel->Layout_Logoff));
  const QString crlf = QStringLiteral("\r\n");
  // Lines are joined with CRLF, and the offline line is shown in capitals although its text is
  // "You are offline".
  EXPECT_EQ(panel->Label_LoggedInAs->text(), QStringLiteral("You are logged in.") + crlf + crlf +
                                                 QStringLiteral("User name:  ann") + crlf +
                                                 QStringLiteral("Account:  acc") + crlf + crlf +
                                                 QStringLiteral("YOU ARE OFFLINE"));
  EXPECT_EQ(panel->Label_SyncStatus->text(), QStringLiteral("3 results wait"));
  // Waiting results colour the status line red; when everything is sent it is green, as in the
  // next test.
  EXPECT_TRUE(panel->Label_SyncStatus->styleSheet().contains(QStringLiteral("#ffff0000")));
  kvScreensTest::SaveRenderScaled(fHost.get(), QStringLiteral("login_offline"));
}

TEST_F(tLoginPanelTest, OnlineShowsRefreshAndAllSent)
{
  MakeCloudUser(QStringLiteral("korvane"), QStringLiteral("t@x"), tUserAuthentication::uaCloudOnline);
  tLoginFrame* panel = Show();
  EXPECT_FALSE(panel->Button_GoOnline->isVisibleTo(panel->Layout_Logoff));
  EXPECT_TRUE(panel->Button_RefreshUser->isVisibleTo(panel->Layout_Logoff));
  // The "korvane" account is shown as the personal account line at the end of the text.
  EXPECT_TRUE(panel->Label_LoggedInAs->text().endsWith(QStringLiteral("Personal account")));
  EXPECT_EQ(panel->Label_SyncStatus->text(), QStringLiteral("All sent"));
  EXPECT_TRUE(panel->Label_SyncStatus->styleSheet().contains(QStringLiteral("#ff00ff00")));
}

TEST_F(tLoginPanelTest, LoggingOffKeepsAccountAndUserForgetsThePasswordAndRefreshesHome)
{
  // The saved defaults include a password, so the test can check that logging off clears only
  // that.
  gClientSettings->SetSaveCloudDefaults(QStringLiteral("acc"), QStringLiteral("ann"), QStringLiteral("pw"));
  MakeCloudUser(QStringLiteral("acc"), QStringLiteral("ann"), tUserAuthentication::uaCloudOnline);
  tLoginFrame* panel = Show();
  fHome.Calls.clear();
  panel->Button_LogoffClick();
  EXPECT_EQ(fShown, (std::vector<bool>{true, false}));
  EXPECT_EQ(gClientSettings->CloudDefaultAccountGUI(), QStringLiteral("acc"));
  EXPECT_EQ(gClientSettings->CloudDefaultUsernameGUI(), QStringLiteral("ann"));
  EXPECT_TRUE(gClientSettings->CloudDefaultPassword().isEmpty());
  ASSERT_NE(gLocalUsers->LoginUser(), nullptr);
  EXPECT_EQ(gLocalUsers->LoginUser()->UserAuthentication(), tUserAuthentication::uaLocal);
  // Logging off asks the home screen to refresh with these arguments.
  EXPECT_TRUE(fHome.Calls.contains(QStringLiteral("Refresh:0,0")));
  EXPECT_EQ(fStatusChanges, 1);
  // The next show offers the saved account and user without a password.
  panel = Show();
  EXPECT_FALSE(panel->ShowsLogoff());
  EXPECT_EQ(panel->Edit_CloudAccount->text(), QStringLiteral("acc"));
  EXPECT_EQ(panel->Edit_CloudUsername->text(), QStringLiteral("ann"));
  EXPECT_TRUE(panel->Edit_CloudPassword->text().isEmpty());
}

TEST_F(tLoginPanelTest, ARequestWhileOneRunsDoesNothing)
{
  // A held script keeps the getuser request inside the fake service until ReleaseHeld, so the
  // first login stays in progress.
  tFakeCloudService::tScript held;
  held.Hold = true;
  fService.Script(QStringLiteral("getuser"), held);
  tLoginFrame* panel = Show();
  int firstEnds = 0, secondEnds = 0;
  panel->VM().DoLogin(QStringLiteral("acc"), QStringLiteral("ann"), QStringLiteral("pw"),
                      [&](tSender, bool) { ++firstEnds; });
  ASSERT_TRUE(panel->VM().IsProcessing());
  // A second login while one is running is ignored; its callback must never run.
  panel->VM().DoLogin(QStringLiteral("acc"), QStringLiteral("ann"), QStringLiteral("pw"),
                      [&](tSender, bool) { ++secondEnds; });
  // Logging off is refused while the login is in progress.
  EXPECT_FALSE(panel->VM().DoLogoff());
  // Wait until the one held request has reached the service before releasing it, so the release
  // cannot come too early.
  ASSERT_TRUE(fService.WaitForHeld(1));
  fService.ReleaseHeld();
  ASSERT_TRUE(WaitForJob());
  EXPECT_EQ(firstEnds, 1);
  EXPECT_EQ(secondEnds, 0);
  EXPECT_FALSE(panel->VM().IsProcessing());
}

TEST_F(tLoginPanelTest, RendersTheLoginLayout)
{
  const auto english = kvScreensTest::EnglishLines({4156, 4158, 4159, 4160, 4164, 4174, 4176, 4178, 5118});
  // Saved defaults without a password, so the form opens partly filled.
  gClientSettings->SetSaveCloudDefaults(QStringLiteral("acc"), QStringLiteral("ann"), QString());
  tLoginFrame* panel = Show();
  EXPECT_EQ(panel->Label_CloudAccount->text(), QStringLiteral("Account"));
  EXPECT_EQ(panel->Edit_CloudPassword->placeholderText(), QStringLiteral("Password"));
  kvScreensTest::SaveRenderScaled(fHost.get(), QStringLiteral("login_form"));
}

// The footer's links carry symbols: each must be drawn, never left to a glyph no installed font
// holds (which prints as an empty box).
TEST_F(tLoginPanelTest, FooterSymbolsAreDrawnWithoutMissingGlyphs)
{
  const auto english = kvScreensTest::EnglishLines({4195, 5118});
  tLoginFrame* panel = Show();
  // A character passes if the button's own font or DejaVu Sans holds it, since either can draw it.
  const QFontMetrics fallback{QFont(QStringLiteral("DejaVu Sans"))};
  for (QPushButton* button : {panel->SkinButton_MoreInfo, panel->SkinButton_CloudDashboard}) {
    const QFontMetrics own(button->font());
    for (const QChar c : button->text())
      EXPECT_TRUE(c.isSpace() || own.inFont(c) || fallback.inFont(c))
        << button->objectName().toStdString() << " U+" << std::hex << int(c.unicode());
  }
  // The information link shows the program's circle-info symbol before its text.
  ASSERT_FALSE(panel->SkinButton_MoreInfo->icon().isNull());
  // A fixed size keeps the grab the same from run to run.
  panel->SkinButton_MoreInfo->resize(209, 30);
  const QImage image = panel->SkinButton_MoreInfo->grab().toImage();
  int lit = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < std::min(image.width(), int(24 * image.devicePixelRatio())); ++x)
      lit += qGray(image.pixel(x, y)) > 160 && qAlpha(image.pixel(x, y)) > 160;
  EXPECT_GT(lit, 20);
}

TEST_F(tLoginPanelTest, TheServicePagesOpenInTheBrowser)
{
  // The launcher records the URLs it is asked to open instead of opening them.
  tRecordingLauncher launcher;
  tLoginFrame* panel = Show();
  panel->Button_ForgotPsw->click();
  panel->SkinButton_MoreInfo->click();
  panel->VM().DoCloudDashboard();
  // URLs are compared fully encoded so that both sides are written the same way; the three actions
  // must open ids 10, 9 and 8 in that order while the panel stays shown.
  const auto encoded = [](uint8_t aID) { return QUrl(gContactInfo.GetURL(aID)).toString(QUrl::FullyEncoded); };
  EXPECT_EQ(launcher.fUrls, (QStringList{encoded(10), encoded(9), encoded(8)}));
  EXPECT_EQ(fShown, std::vector<bool>{true});
}

TEST_F(tLoginPanelTest, AFailureWhileStartingALoginKeepsTheUserWhoIsLoggedIn)
{
  tLoginFrame* panel = Show();
  tLoginUser* before = gLocalUsers->LoginUser();
  // Without the synchroniser the job cannot start.
  std::unique_ptr<tCloudSync> saved = std::move(gCloudSync);
  panel->VM().DoLogin(QStringLiteral("acc"), QStringLiteral("ann"), QStringLiteral("pw"), nullptr);
  EXPECT_EQ(gLocalUsers->LoginUser(), before);
  // The failure is logged with the method's name and leaves no job running.
  EXPECT_TRUE(MessagesContain(QStringLiteral("tVMCloudLogin.DoLogin")));
  EXPECT_FALSE(panel->VM().IsProcessing());
  // With nobody logged in, the local user is.
  gLocalUsers->SetLoginUser(nullptr);
  panel->VM().DoLogin(QStringLiteral("acc"), QStringLiteral("ann"), QStringLiteral("pw"), nullptr);
  ASSERT_NE(gLocalUsers->LoginUser(), nullptr);
  EXPECT_EQ(gLocalUsers->LoginUser()->UserAuthentication(), tUserAuthentication::uaLocal);
  gCloudSync = std::move(saved);
}

// The hint of an empty field and the Log in button's caption read on what lies behind them.
TEST_F(tLoginPanelTest, HintsAndLoginCaptionReadOnTheirGround)
{
  const auto english = kvScreensTest::EnglishLines({4158, 4159, 4160, 4178});
  tLoginFrame* panel = Show();
  for (QLineEdit* edit : {panel->Edit_CloudAccount, panel->Edit_CloudUsername, panel->Edit_CloudPassword}) {
    SCOPED_TRACE(edit->objectName().toStdString());
    // Clearing the field makes the hint show.
    edit->clear();
    ASSERT_FALSE(edit->placeholderText().isEmpty());
    const QImage image = edit->grab().toImage();
    // Inside the frame: the field and its hint only.
    const QRect inner = image.rect().adjusted(4, 4, -4, -4);
    const QColor field = kvScreensTest::DominantColor(image, inner);
    // The brightest contrast against that background, the hint's, must reach 4.5.
    EXPECT_GE(kvScreensTest::MaxContrast(image, inner, field), 4.5) << qPrintable(field.name());
  }
  const QImage button = panel->Button_Login->grab().toImage();
  const QRect inner = button.rect().adjusted(4, 4, -4, -4);
  const QColor face = kvScreensTest::DominantColor(button, inner);
  EXPECT_GE(kvScreensTest::MaxContrast(button, inner, face), 4.5) << qPrintable(face.name());
}

// Each of the three fields has its caption right above it, in line with it; the Log in button
// below them is as wide as the fields and in line with them too.
TEST_F(tLoginPanelTest, EveryFieldHasItsCaptionAndTheButtonLinesUpWithTheFields)
{
  const auto english = kvScreensTest::EnglishLines({4156, 4158, 4159, 4160, 4164, 4174, 4176, 4178, 5118});
  // The host is shown and events are processed so that the layout has placed the widgets.
  fHost->show();
  tLoginFrame* panel = Show();
  QCoreApplication::processEvents();
  QWidget* layout = panel->Layout_Login;
  ASSERT_TRUE(layout->isVisible());
  // Positions are mapped into the login layout's coordinates so fields and labels can be compared.
  const auto place = [layout](const QWidget* aWidget) {
    return QRect(aWidget->mapTo(layout, QPoint(0, 0)), aWidget->size());
  };
  QStringList captions;
  for (QLineEdit* edit : {panel->Edit_CloudAccount, panel->Edit_CloudUsername, panel->Edit_CloudPassword}) {
    SCOPED_TRACE(edit->objectName().toStdString());
    const QRect field = place(edit);
    const QLabel* caption = nullptr;
    // A caption is any visible label with text whose bottom lies within the 10 pixels above the
    // field's top; if several match, the last one found is used.
    for (const QLabel* label : layout->findChildren<QLabel*>())
      if (label->isVisible() && !label->text().isEmpty() && place(label).bottom() < field.top() &&
          place(label).bottom() >= field.top() - 10)
        caption = label;
    ASSERT_NE(caption, nullptr) << "no caption right above the field";
    EXPECT_EQ(place(caption).left(), field.left());
    captions << caption->text();
  }
  EXPECT_EQ(captions, (QStringList{"Account", "User name", "Password"}));
  const QRect field = place(panel->Edit_CloudPassword);
  const QRect button = place(panel->Button_Login);
  EXPECT_EQ(button.left(), field.left());
  EXPECT_EQ(button.width(), field.width());
  // The button's bottom must not reach below the top of the footer.
  EXPECT_LE(button.bottom(), place(panel->Rectangle_Footer_Login).top()) << "the button stays clear of the footer";
}
