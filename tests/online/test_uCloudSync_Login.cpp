// The online login against the fake service: the login job's ends, the local copy of the
// online user, the offline question and the full synchronisation that follows a login.
#include "kvCloudLoginEnv.h"

#include "foundation/uProgStr.h"
#include "support/kvWarnCatcher.h"

#include <gtest/gtest.h>

namespace {

using tScript = tFakeCloudService::tScript;

// The fake service keeps the answer back until ReleaseHeld is called with aTag, so a test can look
// at the login job while it is still running.
tScript Held(const QString& aTag)
{
  tScript script;
  script.Hold = true;
  script.HoldTag = aTag;
  return script;
}

// The request gets no answer. The offline tests use this as a missing connection.
tScript Dropped()
{
  tScript script;
  script.Drop = true;
  return script;
}

TEST(tLoginUserSyncDataTest, CredentialsAreTrimmedAndAnEmailWithoutAccountUsesTheProgramsAccount)
{
  struct tCase
  {
    QString Account, User, Password;
    QString WantAccount, WantUser, WantPassword;
  };
  // Every field is trimmed. An empty or blank account with a username containing "@" gets the
  // program's account. A plain username such as "tom" keeps an empty account, and a given account
  // such as "school" is kept as it is.
  const std::vector<tCase> cases = {
      {"", "t@x", "pw", "korvane", "t@x", "pw"},
      {"  ", " t@x ", " pw ", "korvane", "t@x", "pw"},
      {"school", "t@x", "pw", "school", "t@x", "pw"},
      {"", "tom", "pw", "", "tom", "pw"},
  };
  for (const tCase& c : cases) {
    QString account = c.Account, user = c.User, password = c.Password;
    tLoginUserSyncData::GetCredentials(account, user, password);
    EXPECT_EQ(account, c.WantAccount) << c.User.toStdString();
    EXPECT_EQ(user, c.WantUser);
    EXPECT_EQ(password, c.WantPassword);
  }
}

// Each missing field ends the login before any request. The caller's one event gets false, and the
// dialog matches ShowLoginErrorMsg for that result.
TEST_F(tCloudLoginTest, MissingCredentialsShowTheLoginErrorAndRunOnlyTheCallersEvents)
{
  struct tCase
  {
    QString Account, User, Password;
    tWebConnectResult Expected;
  };
  const std::vector<tCase> cases = {
      {"", "ann", "pw", tWebConnectResult::weUnknownAccount},
      {"acc", "", "pw", tWebConnectResult::weUnknownUser},
      {"acc", "ann", "", tWebConnectResult::weInvalidPassword},
  };
  for (const tCase& c : cases) {
    fDialogs.Clear();
    fCallerResults.clear();
    StartManualLogin(c.Account, c.User, c.Password);
    EXPECT_EQ(fSync->UserLoginSyncData(), nullptr);
    EXPECT_EQ(fSync->UserLoginResult(), c.Expected);
    ASSERT_EQ(fCallerResults.size(), 1u);
    EXPECT_FALSE(fCallerResults[0]);
    ASSERT_EQ(fDialogs.Count(), 1);
    // The shown text is compared with what ShowLoginErrorMsg produces itself, so the test does not
    // depend on the message strings.
    const QString shown = fDialogs.Last().Text;
    fDialogs.Clear();
    tWebConnector::ShowLoginErrorMsg(c.Expected);
    EXPECT_EQ(shown, fDialogs.Last().Text);
  }
  // A refused start never ends a job, never sends a request and never shows the progress dialog.
  EXPECT_TRUE(fEnds.empty());
  EXPECT_EQ(fService.RequestCount(), 0);
  EXPECT_EQ(fProgress.fShowCount, 0);
}

TEST_F(tCloudLoginTest, AManualLoginSavesTheDefaultsLogsThePreviousUserOutAndCreatesTheLocalCopyOnce)
{
  const QString localName = fUsers->LoginUser()->LocalUsername();
  const int usersBefore = fUsers->Count();
  tWarnCatcher warnings;
  // The username is given as "Sam", yet the defaults and the local copy store "sam".
  ASSERT_TRUE(LoginManually(QStringLiteral("Sam"), QStringLiteral("pw2")));
  EXPECT_EQ(warnings.Messages(), QStringList());
  QStringList commands = fService.Commands();
  // The commands are sorted before the check, so the order in which the three requests are sent
  // does not matter.
  commands.sort();
  EXPECT_EQ(commands, QStringList({"getresults", "getuser", "listclasses"}));
  EXPECT_EQ(gClientSettings->CloudDefaultAccount(), "acc");
  EXPECT_EQ(gClientSettings->CloudDefaultUsername(), "sam");
  EXPECT_EQ(gClientSettings->CloudDefaultPassword(), "pw2");
  ASSERT_EQ(fLogouts.size(), 1);
  // The previous local user is logged out once. The entry for that logout is the local name
  // followed by "/".
  EXPECT_EQ(fLogouts[0], localName + "/");
  tLoginUser* user = fUsers->LoginUser();
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->CloudUsername(), "sam");
  EXPECT_EQ(user->CloudAccountname(), "acc");
  EXPECT_EQ(user->LocalAccess(), tUserAccess::xsNotLocked);
  EXPECT_TRUE(user->HasOption(tUserOption::uoIsCloudUser));
  EXPECT_EQ(user->UserAuthentication(), tUserAuthentication::uaCloudOnline);
  const int32_t id = user->UserID();
  ASSERT_EQ(fEnds.size(), 1u);
  EXPECT_EQ(fEnds[0].SyncType, tLoginUserSyncType::lstLoginManual);
  EXPECT_TRUE(fEnds[0].Success);
  // The first login adds exactly one local user, the copy of the online user.
  EXPECT_EQ(fUsers->Count(), usersBefore + 1);

  // The next login finds the stored copy and renews it.
  ASSERT_TRUE(LoginManually(QStringLiteral("sam"), QStringLiteral("pw2")));
  ASSERT_NE(fUsers->LoginUser(), nullptr);
  // The second login keeps the stored copy's user id and does not add another user; it still logs
  // the previous user out, whose entry is "/sam".
  EXPECT_EQ(fUsers->LoginUser()->UserID(), id);
  EXPECT_EQ(fUsers->Count(), usersBefore + 1);
  EXPECT_EQ(fLogouts.size(), 2);
  EXPECT_EQ(fLogouts[1], "/sam");
}

TEST_F(tCloudLoginTest, TheCustomisedFlagsFollowTheServicesApiVersion)
{
  // 1.1 turns the customised flags off, 1.2 turns them on, and 1.1 again turns them off, so each
  // login must set both flags and not just turn them on.
  for (const auto& [version, expected] : {std::pair{"1.1", false}, std::pair{"1.2", true}, std::pair{"1.1", false}}) {
    fService.SetApiVersion(QString::fromLatin1(version));
    // Both flags start as the opposite of the expected value, so the checks after the login can
    // only pass if the login sets them.
    gUploadCustomizedResults = !expected;
    gViewCustomizedResults = !expected;
    ASSERT_TRUE(LoginManually(QStringLiteral("sam"), QStringLiteral("pw2"))) << version;
    EXPECT_EQ(gUploadCustomizedResults, expected) << version;
    EXPECT_EQ(gViewCustomizedResults, expected) << version;
  }
  // A cached online user made now views customised results in the limited way.
  tCloudCacheUser cached;
  // A cache user made after the last login, which was at 1.1, gets no permission to view
  // customised results.
  EXPECT_EQ(cached.CustomizedResultsPermit(), tResultViewPermission::rvpNone);
}

TEST_F(tCloudLoginTest, ATeachersFullSynchronisationEndsTheJobOnlyAfterEveryAnswer)
{
  // The listclasses answer is held so that the test can look at the job while one answer of the
  // full synchronisation is still open.
  fService.Script(QStringLiteral("listclasses"), Held("classes"));
  StartManualLogin(QStringLiteral("acc"), QStringLiteral("ann"), QStringLiteral("pw"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return fService.HeldCount() == 1; }, 15000));
  // The extra wait gives the job time to end early on its own, which the following checks would
  // then catch.
  QTest::qWait(300);
  EXPECT_NE(fSync->UserLoginSyncData(), nullptr);
  EXPECT_TRUE(fEnds.empty());
  EXPECT_TRUE(fCallerResults.empty());
  EXPECT_TRUE(fProgress.fShowing);
  // While the job waits, the progress dialog shows 7026's text.
  EXPECT_EQ(fProgress.fText, gProgStr.Lines(7026));
  const QStringList commands = fService.Commands();
  EXPECT_TRUE(commands.contains("listtutors")) << commands.join(",").toStdString();
  EXPECT_TRUE(commands.contains("getresults"));
  EXPECT_TRUE(commands.contains("listclasses"));
  fService.ReleaseHeld(QStringLiteral("classes"));
  ASSERT_TRUE(WaitForLoginEnd());
  ASSERT_EQ(fEnds.size(), 1u);
  EXPECT_TRUE(fEnds[0].Success);
  EXPECT_EQ(fEnds[0].LoginUserName, "ann");
  EXPECT_FALSE(fProgress.fShowing);
  // The progress dialog is closed with the Yes result, and the account from the service makes the
  // login user a teacher.
  EXPECT_EQ(fProgress.fModalResult, cModalResultYes);
  EXPECT_EQ(fUsers->LoginUser()->CloudAccess(), tUserAccess::xsTeacher);
}

TEST_F(tCloudLoginTest, ASecondLoginWhileOneRunsIsRefusedAndTheFirstGoesOn)
{
  tWarnCatcher warnings;
  fService.Script(QStringLiteral("getuser"), Held("login"));
  StartManualLogin(QStringLiteral("acc"), QStringLiteral("sam"), QStringLiteral("pw2"));
  ASSERT_TRUE(fService.WaitForHeld(1));
  tLoginUserSyncData* first = fSync->UserLoginSyncData();
  ASSERT_NE(first, nullptr);
  std::vector<bool> secondResults;
  // The second job is refused at once. Its event runs with false before SyncLoginUser returns, and
  // a warning names the method.
  fSync->SyncLoginUser(tLoginUserSyncData::CreateManualLogin(
                           "acc", "ann", "pw", {[&](tSender, bool aResult) { secondResults.push_back(aResult); }}),
                       false, true, QStringLiteral("second"));
  ASSERT_EQ(secondResults.size(), 1u);
  EXPECT_FALSE(secondResults[0]);
  EXPECT_TRUE(warnings.Contains("tCloudSync.SyncLoginUser"));
  // The running job's data is unchanged and only its own getuser was sent.
  EXPECT_EQ(fSync->UserLoginSyncData(), first);
  EXPECT_EQ(fService.CommandCount("getuser"), 1);
  fService.ReleaseHeld(QStringLiteral("login"));
  ASSERT_TRUE(WaitForLoginEnd());
  ASSERT_EQ(fEnds.size(), 1u);
  EXPECT_TRUE(fEnds[0].Success);
  EXPECT_EQ(fEnds[0].LoginUserName, "sam");
}

TEST_F(tCloudLoginTest, ALoginRequestThatCannotStartEndsTheJobAsFailed)
{
  // Without the request table nothing can be started.
  auto table = std::move(gAsyncHTTPManager);
  StartManualLogin(QStringLiteral("acc"), QStringLiteral("sam"), QStringLiteral("pw2"));
  gAsyncHTTPManager = std::move(table);
  EXPECT_EQ(fSync->UserLoginSyncData(), nullptr);
  ASSERT_EQ(fCallerResults.size(), 1u);
  EXPECT_FALSE(fCallerResults[0]);
  ASSERT_EQ(fEnds.size(), 1u);
  EXPECT_FALSE(fEnds[0].Success);
  // The failed start closes the progress dialog with No and ends the job as failed.
  EXPECT_EQ(fProgress.fModalResult, cModalResultNo);
  EXPECT_FALSE(fProgress.fShowing);
  ASSERT_GE(fDialogs.Count(), 1);
  const QString shown = fDialogs.Last().Text;
  fDialogs.Clear();
  // The dialog is compared with the general error for getuser with weMaximumRequestExceeded, the
  // result of a request that cannot start.
  tWebConnector::ShowGeneralErrorMsg(tHTTPRequestCommandType::ctGetUser, tWebConnectResult::weMaximumRequestExceeded,
                                     fSync->WebConnector().ResponseData().ErrorMessage);
  EXPECT_EQ(shown, fDialogs.Last().Text);
}

// After the first login the local copy has its password and nobody is logged in. From then on
// getuser gets no answer, so every later online login finds no connection.
class tCloudOfflineTest : public tCloudLoginTest
{
protected:
  void SetUp() override
  {
    tCloudLoginTest::SetUp();
    // A first login leaves the local copy with its password; then the user logs out.
    ASSERT_TRUE(LoginManually(QStringLiteral("sam"), QStringLiteral("pw2")));
    fUsers->SetLoginUser(nullptr);
    fEnds.clear();
    fCallerResults.clear();
    fLogouts.clear();
    fDialogs.Clear();
    fService.Script(QStringLiteral("getuser"), Dropped());
  }
};

TEST_F(tCloudOfflineTest, GoingOnlineWithoutAConnectionTellsSoAndNeverAsks)
{
  // The last argument makes this an offline login, which the authentication check below confirms.
  fUsers->LogUserIn(QStringLiteral("acc"), QStringLiteral("sam"), QStringLiteral("pw2"), true);
  ASSERT_EQ(fUsers->LoginUser()->UserAuthentication(), tUserAuthentication::uaCloudOffline);
  fSync->SyncLoginUser(std::make_unique<tLoginUserSyncData>(
                           tLoginUserSyncType::lstGoOnline,
                           tPostSyncEventList{[this](tSender, bool aResult) { fCallerResults.push_back(aResult); }}),
                       false, true, QStringLiteral("test"));
  ASSERT_TRUE(WaitForLoginEnd());
  ASSERT_EQ(fCallerResults.size(), 1u);
  EXPECT_FALSE(fCallerResults[0]);
  // Going online without a connection closes the progress dialog with Cancel and only reports. The
  // single ShowMessage, with 7006 and 7023, shows that no question is asked.
  EXPECT_EQ(fProgress.fModalResult, cModalResultCancel);
  ASSERT_EQ(fDialogs.Count(), 1);
  EXPECT_EQ(fDialogs.Last().Kind, tRecordingDialogs::tCallKind::ckShowMessage);
  EXPECT_EQ(fDialogs.Last().Text, gProgStr.Lines(7006) + "\r\n\r\n" + gProgStr.Lines(7023));
  ASSERT_EQ(fEnds.size(), 1u);
  EXPECT_EQ(fEnds[0].SyncType, tLoginUserSyncType::lstGoOnline);
  EXPECT_FALSE(fEnds[0].Success);
}

TEST_F(tCloudOfflineTest, TheOfflineQuestionIsAskedWithoutWaitingAndItsAnswerEndsTheJob)
{
  // Both answers are tried. Each round resets the login user, the records and the dropped getuser
  // script.
  for (const bool yes : {false, true}) {
    fUsers->SetLoginUser(nullptr);
    fCallerResults.clear();
    fEnds.clear();
    fDialogs.Clear();
    fService.Script(QStringLiteral("getuser"), Dropped());
    fDialogs.AddModalResult(yes ? mrYes : mrNo);
    StartManualLogin(QStringLiteral("acc"), QStringLiteral("sam"), QStringLiteral("pw2"));
    // The question is asynchronous, so StartManualLogin returns with the dialog still open and the
    // job still waiting for the answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fDialogs.AsyncDialogsOpen() == 1; }, 15000));
    EXPECT_EQ(fDialogs.Last().Mode, tDialogMode::dmAsync);
    EXPECT_TRUE(fDialogs.Last().Text.startsWith(gProgStr.Lines(7022)));
    EXPECT_FALSE(fProgress.fShowing);
    EXPECT_NE(fSync->UserLoginSyncData(), nullptr);
    EXPECT_TRUE(fCallerResults.empty());
    // Closing the dialog gives the queued answer. Only then does the job end and the caller's
    // event run with that answer.
    fDialogs.CloseAsyncDialogs();
    EXPECT_EQ(fSync->UserLoginSyncData(), nullptr);
    ASSERT_EQ(fCallerResults.size(), 1u);
    EXPECT_EQ(fCallerResults[0], yes);
    // Yes closes the progress dialog with Yes and logs "sam" in offline; No closes it with Cancel.
    EXPECT_EQ(fProgress.fModalResult, yes ? cModalResultYes : cModalResultCancel);
    if (yes) {
      ASSERT_NE(fUsers->LoginUser(), nullptr);
      EXPECT_EQ(fUsers->LoginUser()->CloudUsername(), "sam");
      EXPECT_EQ(fUsers->LoginUser()->UserAuthentication(), tUserAuthentication::uaCloudOffline);
    } else {
      // Nobody logs in here: what follows is the caller's (the kernel logs the local user in).
      EXPECT_EQ(fUsers->LoginUser(), nullptr);
    }
  }
}

TEST_F(tCloudOfflineTest, TheOfflineAnswerAfterTheSynchroniserIsGoneDoesNothing)
{
  fDialogs.AddModalResult(mrYes);
  StartManualLogin(QStringLiteral("acc"), QStringLiteral("sam"), QStringLiteral("pw2"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return fDialogs.AsyncDialogsOpen() == 1; }, 15000));
  // The synchroniser is destroyed while the question is open. Its later answer must log nobody in.
  fSync.reset();
  fDialogs.CloseAsyncDialogs();
  EXPECT_EQ(fUsers->LoginUser(), nullptr);
}

TEST_F(tCloudOfflineTest, AWrongPasswordOfflineIsNotOfferedAndShowsTheGeneralMessage)
{
  // With a password that does not match the stored copy, the offline question is never offered.
  StartManualLogin(QStringLiteral("acc"), QStringLiteral("sam"), QStringLiteral("other"));
  ASSERT_TRUE(WaitForLoginEnd());
  EXPECT_EQ(fDialogs.AsyncDialogsOpen(), 0);
  ASSERT_EQ(fCallerResults.size(), 1u);
  EXPECT_FALSE(fCallerResults[0]);
  EXPECT_EQ(fProgress.fModalResult, cModalResultCancel);
  ASSERT_GE(fDialogs.Count(), 1);
  const QString shown = fDialogs.Last().Text;
  fDialogs.Clear();
  // The dialog matches the general getuser error for weNoConnection.
  tWebConnector::ShowGeneralErrorMsg(tHTTPRequestCommandType::ctGetUser, tWebConnectResult::weNoConnection,
                                     fSync->WebConnector().ResponseData().ErrorMessage);
  EXPECT_EQ(shown, fDialogs.Last().Text);
}

}  // namespace
