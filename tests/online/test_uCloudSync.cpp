// The synchroniser core: the modal wait, the completion handlers, the once-per-burst messages,
// the online status, cancelling and shutdown; end to end against the fake service.
#include "online/uCloudSync.h"

#include "foundation/uOSCommon_Paths.h"
#include "kvFakeProgressGUI.h"
#include "support/kvFakeCloudService.h"
#include "support/kvProgStrLines.h"
#include "support/kvRecordingDialogs.h"
#include "support/kvTempRoot.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"
#include "users/uUserSettings.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using enum tWebConnectResult;
using tScript = tFakeCloudService::tScript;

// Exposes the result queues.
class tTestCloudSync : public tCloudSync
{
public:
  // tCloudSync's constructor is given nullptr for both arguments. QueueResults puts the same user
  // in both result queues and sets the all-users flag, so a test can check that a cancel empties
  // them.
  tTestCloudSync() : tCloudSync(nullptr, nullptr) {}
  void QueueResults(const QString& aUser)
  {
    fResultsDownloadQueue << aUser;
    fResultsDeletionQueue << aUser;
    fAllUsersDownloading = true;
  }
};

// A scripted answer with the given HTTP status and body "failed". A non-empty tag holds the
// exchange until the service releases that tag.
tScript Failing(int aStatus, const QString& aHoldTag = QString())
{
  tScript script;
  script.Status = aStatus;
  script.Body = "failed";
  script.Hold = !aHoldTag.isEmpty();
  script.HoldTag = aHoldTag;
  return script;
}

class tCloudSyncTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    // The variable is set before the HTTP manager is created.
    qputenv("KV_HTTP_LOOPBACK_ONLY", "1");
    gAsyncHTTPManager = std::make_unique<tAsyncHTTPManager>();
    // The fake service has account acc with user ann and class Choir. InstallAsOnlineAddress
    // points the connector at the fake service.
    fService.AddUser(QStringLiteral("acc"), QStringLiteral("ann"), QStringLiteral("pw"));
    fService.AddClass(QStringLiteral("acc"), QStringLiteral("Choir"));
    fService.InstallAsOnlineAddress();
    fSync = std::make_unique<tTestCloudSync>();
    fSync->SetCloudCredentials(QStringLiteral("acc"), QStringLiteral("ann"), QStringLiteral("pw"));
  }
  void TearDown() override
  {
    // Held exchanges are released first so no worker is left waiting. The sync object goes next
    // and the HTTP manager after it.
    fService.ReleaseHeld();
    fSync.reset();
    gAsyncHTTPManager.reset();
    SetCloudSyncLocalUsers(nullptr);
    tTempRootTest::TearDown();
  }
  tWebConnector& Connector() { return fSync->WebConnector(); }
  // The common modal wait that most tests use; it returns false when the wait is cancelled or a
  // failure ends it.
  bool Wait() { return fSync->WaitForSyncOperations(QStringLiteral("test"), QString(), -1, true); }
  // Releases the held exchanges of aTag once a message was shown and the exchange is held.
  void ReleaseAfterFirstMessage(const QString& aTag)
  {
    // Polls every 5 ms and releases the tagged exchange only after a new dialog has appeared and
    // something is held. This makes the second failure arrive after the first message, inside the
    // same burst. The timer belongs to fTimerOwner, so it is deleted with the fixture.
    auto* timer = new QTimer(&fTimerOwner);
    QObject::connect(timer, &QTimer::timeout, [this, timer, aTag] {
      if (fDialogs.Count() > fMessagesBefore && fService.HeldCount() > 0) {
        fService.ReleaseHeld(aTag);
        timer->stop();
      }
    });
    fMessagesBefore = fDialogs.Count();
    timer->start(5);
  }

  tFakeCloudService fService;
  tFakeProgressGUI fProgress;
  tRecordingDialogs fDialogs;
  std::unique_ptr<tTestCloudSync> fSync;
  QObject fTimerOwner;
  int fMessagesBefore = 0;
};

TEST_F(tCloudSyncTest, WaitWithNothingPendingAndDuringShutdown)
{
  // With nothing pending the wait returns true at once and never shows the modal progress.
  EXPECT_TRUE(Wait());
  EXPECT_EQ(fProgress.fShowModalCount, 0);

  Connector().SetApiVersion(tCloudApiVersion::cavApi12);
  tScript held;
  held.Hold = true;
  fService.Script(QStringLiteral("listclasses"), held);
  ASSERT_NE(Connector().ListClasses(), nullptr);
  // In shutdown the wait returns true without showing the modal, even though a held request is
  // still pending.
  fSync->SetInShutdown(true);
  EXPECT_TRUE(Wait());
  EXPECT_EQ(fProgress.fShowModalCount, 0);
}

TEST_F(tCloudSyncTest, OneMessagePerBurstForTheOncePerBurstSet)
{
  tProgStrLines lines{{7048, "No connection"}};
  Connector().SetApiVersion(tCloudApiVersion::cavApi12);
  for (int burst = 1; burst <= 2; ++burst) {
    SCOPED_TRACE(burst);
    fService.Script(QStringLiteral("listclasses"), Failing(502));
    // Two 502 failures per burst, the second held until the first message is shown. Only one
    // dialog appears per burst, so after burst n the count is n.
    fService.Script(QStringLiteral("listclasses"), Failing(502, QStringLiteral("second")));
    ASSERT_NE(Connector().ListClasses(), nullptr);
    ASSERT_NE(Connector().ListClasses(), nullptr);
    ReleaseAfterFirstMessage(QStringLiteral("second"));
    EXPECT_TRUE(Wait());  // failures do not end the wait: it ends when the last command is done
    EXPECT_EQ(fProgress.fModalResult, cModalResultYes);
    EXPECT_EQ(fDialogs.Count(), burst);
    EXPECT_TRUE(fDialogs.Last().Text.startsWith(QStringLiteral("No connection")));
    EXPECT_TRUE(fSync->ShowErrors());
  }
  // A 502 answer is recorded as weNoConnection for the listclasses command.
  EXPECT_EQ(Connector().GetLastRequestResult(tHTTPRequestCommandType::ctListClasses), weNoConnection);
}

TEST_F(tCloudSyncTest, InvalidDataIsShownEachTime)
{
  Connector().SetApiVersion(tCloudApiVersion::cavApi12);
  // A handler that throws turns the answer into weInvalidData. Unlike the connection failures, it
  // shows a dialog for each answer, so two answers give two dialogs.
  Connector().OnListClasses = [](tXMLclassList&) { throw std::runtime_error("unreadable class"); };
  tScript held;
  held.Hold = true;
  held.HoldTag = QStringLiteral("second");
  fService.Script(QStringLiteral("listclasses"), tScript());
  fService.Script(QStringLiteral("listclasses"), held);
  ASSERT_NE(Connector().ListClasses(), nullptr);
  ASSERT_NE(Connector().ListClasses(), nullptr);
  ReleaseAfterFirstMessage(QStringLiteral("second"));
  EXPECT_TRUE(Wait());
  EXPECT_EQ(fDialogs.Count(), 2);
  EXPECT_EQ(Connector().GetLastRequestResult(tHTTPRequestCommandType::ctListClasses), weInvalidData);
}

TEST_F(tCloudSyncTest, CancelEndsTheWaitAndEmptiesTheQueues)
{
  Connector().SetApiVersion(tCloudApiVersion::cavApi12);
  tScript held;
  held.Hold = true;
  // Times -1 keeps the held script for all six listclasses requests, not only the first.
  held.Times = -1;
  fService.Script(QStringLiteral("listclasses"), held);
  bool answered = false;
  Connector().OnListClasses = [&](tXMLclassList&) { answered = true; };
  for (int i = 0; i < 6; ++i)
    ASSERT_NE(Connector().ListClasses(), nullptr);
  fSync->QueueResults(QStringLiteral("bob"));
  // Waiting until every worker holds an exchange means the remaining requests are still queued
  // when the cancel comes.
  ASSERT_TRUE(fService.WaitForHeld(tAsyncHTTPManager::cWorkerCount));
  // Cancel is clicked as soon as the modal shows, so the wait returns false with
  // cModalResultCancel.
  fProgress.fOnShowModal = [this] { fProgress.ClickCancel(); };
  EXPECT_FALSE(Wait());
  EXPECT_EQ(fProgress.fModalResult, cModalResultCancel);
  EXPECT_TRUE(fSync->ResultsDownloadQueue().isEmpty());
  EXPECT_TRUE(fSync->ResultsDeletionQueue().isEmpty());
  EXPECT_FALSE(fSync->AllUsersDownloading());
  // The cancel drops the queued requests; only those already running on workers remain pending.
  EXPECT_LE(gAsyncHTTPManager->RequestCountPending(), tAsyncHTTPManager::cWorkerCount);  // only running ones
  fService.ReleaseHeld();
  // After the held exchanges are released, all requests finish, but none reaches OnListClasses and
  // no dialog appears, because the cancel discarded their answers.
  ASSERT_TRUE(QTest::qWaitFor([] { return gAsyncHTTPManager->RequestCount() == 0; }, 10000));
  EXPECT_FALSE(answered);
  EXPECT_EQ(fDialogs.Count(), 0);
}

TEST_F(tCloudSyncTest, BaseHandlerEndsItsWaitWithFailure)
{
  // tCloudSyncKV's own handler ends the wait with failure: false, modal result No and one dialog.
  // The progress runs to a maximum of 3, is not indeterminate and shows the text "Loading".
  tCloudSyncKV sync;
  sync.SetCloudCredentials(QStringLiteral("acc"), QStringLiteral("ann"), QStringLiteral("pw"));
  sync.WebConnector().SetApiVersion(tCloudApiVersion::cavApi12);
  // The failure is answered once the wait shows its progress (a failure that arrives before the
  // wait is another test's case).
  fService.Script(QStringLiteral("listtutors"), Failing(500, QStringLiteral("held")));
  ASSERT_NE(sync.WebConnector().ListTutors(), nullptr);
  ASSERT_TRUE(fService.WaitForHeld(1));
  fProgress.fOnShowModal = [this] { fService.ReleaseHeld(QStringLiteral("held")); };
  EXPECT_FALSE(sync.WaitForSyncOperations(QStringLiteral("test"), QStringLiteral("Loading"), 3, true));
  EXPECT_EQ(fProgress.fModalResult, cModalResultNo);
  EXPECT_FALSE(sync.LastOperationSuccessful());
  EXPECT_EQ(fDialogs.Count(), 1);
  EXPECT_EQ(fProgress.fMax, 3);
  EXPECT_FALSE(fProgress.fIndeterminate);
  EXPECT_TRUE(fProgress.fTexts.contains(QStringLiteral("Loading")));
}

// The failed answer has arrived before the wait begins: the wait hands it to its handler and
// must report the failure, not "nothing pending, done".
TEST_F(tCloudSyncTest, AFailureArrivedBeforeTheWaitIsNoSuccess)
{
  tCloudSyncKV sync;
  sync.SetCloudCredentials(QStringLiteral("acc"), QStringLiteral("ann"), QStringLiteral("pw"));
  sync.WebConnector().SetApiVersion(tCloudApiVersion::cavApi12);
  fService.Script(QStringLiteral("listtutors"), Failing(500));
  ASSERT_NE(sync.WebConnector().ListTutors(), nullptr);
  QDeadlineTimer deadline(10000);
  // Polls for up to 10 s until the request is no longer pending but still waits for delivery, so
  // the answer has arrived and no handler has run yet.
  while (!(gAsyncHTTPManager->RequestCountPending() == 0 && gAsyncHTTPManager->RequestCountAwaitingDelivery() > 0) &&
         !deadline.hasExpired())
    QThread::msleep(1);
  ASSERT_GT(gAsyncHTTPManager->RequestCountAwaitingDelivery(), 0);
  EXPECT_FALSE(sync.WaitForSyncOperations(QStringLiteral("test"), QStringLiteral("Loading"), 3, true));
  EXPECT_FALSE(sync.LastOperationSuccessful());
  EXPECT_EQ(fDialogs.Count(), 1);
}

TEST_F(tCloudSyncTest, FailureWithoutDialogTakesAnOnlineUserOffline)
{
  gPath.Init();
  gUserSettings = std::make_unique<tUserSettings>();
  // A logged-in user whose authentication is cloud-online gives the failure handler a user to move
  // offline.
  auto users = std::make_unique<tMainUserFileList>(nullptr, gPath.UserIndexFile(), gPath.ResultsIndexFile(),
                                                   gPath.UsersFolder());
  ASSERT_TRUE(users->LogUserIn({}, QStringLiteral("ann"), {}, false));
  tLoginUser* user = users->LoginUser();
  user->SetUserAuthentication(tUserAuthentication::uaCloudOnline);
  SetCloudSyncLocalUsers([&] { return users.get(); });
  int statusChanges = 0;
  // The status callback must come from this sync object, once per change.
  fSync->SetOnOnlineStatusChanged([&](tSender aSender) {
    EXPECT_EQ(aSender, fSync.get());
    ++statusChanges;
  });
  Connector().SetApiVersion(tCloudApiVersion::cavApi12);

  // A 503 failure shows no dialog. The user goes offline and the status changes once.
  fService.Script(QStringLiteral("listclasses"), Failing(503));
  ASSERT_NE(Connector().ListClasses(), nullptr);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return user->UserAuthentication() == tUserAuthentication::uaCloudOffline; }, 10000));
  EXPECT_EQ(statusChanges, 1);
  EXPECT_EQ(fDialogs.Count(), 0);

  // The next answer that arrives brings the user back online.
  ASSERT_NE(Connector().ListClasses(), nullptr);
  // The next successful answer brings the user back online and makes the second status change.
  ASSERT_TRUE(QTest::qWaitFor([&] { return user->UserAuthentication() == tUserAuthentication::uaCloudOnline; }, 10000));
  EXPECT_EQ(statusChanges, 2);
  // Cleanup in reverse order: the user-list hook is cleared before the list it returns is freed.
  SetCloudSyncLocalUsers(nullptr);
  users.reset();
  gUserSettings.reset();
  gPath.SetCloudAccountLoggedIn(false, {}, tCloudApiVersion::cavNotSet);
}

TEST_F(tCloudSyncTest, ShutdownEndsAShowingWait)
{
  Connector().SetApiVersion(tCloudApiVersion::cavApi12);
  tScript held;
  held.Hold = true;
  fService.Script(QStringLiteral("listclasses"), held);
  ASSERT_NE(Connector().ListClasses(), nullptr);
  // PrepareForShutdown runs 20 ms after the modal shows, so it ends a wait that is already
  // showing, with cModalResultCancel.
  fProgress.fOnShowModal = [this] { QTimer::singleShot(20, [this] { fSync->PrepareForShutdown(); }); };
  EXPECT_FALSE(Wait());
  EXPECT_TRUE(fSync->InShutdown());
  EXPECT_EQ(fProgress.fModalResult, cModalResultCancel);
  EXPECT_TRUE(Wait());  // every later wait returns at once
}

TEST_F(tCloudSyncTest, LoginThenClassesAndAccountEndToEnd)
{
  Connector().SetClientID(QStringLiteral("install-7"));
  tWebConnectResult login = weNotSet;
  // The login handler queues two more requests. A single wait covers all three, because the wait
  // ends only when the last command is done.
  Connector().OnUserLogin = [&](tWebConnectResult aResult, std::unique_ptr<QIODevice>) {
    login = aResult;
    ASSERT_NE(Connector().ListClasses(), nullptr);
    ASSERT_NE(Connector().GetAccountInfo(), nullptr);
  };
  tXMLclassList classes;
  QString title;
  Connector().OnListClasses = [&](tXMLclassList& aList) { classes = aList; };
  Connector().OnGetAccountInfo = [&](tAsyncHTTPSend*, tResponseData& aData) { title = aData.AccountInfo.Title; };
  tAsyncHTTPSend* request = nullptr;
  ASSERT_EQ(Connector().LogIn(QStringLiteral("acc"), QStringLiteral("ann"), QStringLiteral("pw"), request), weNoError);
  EXPECT_TRUE(Wait());
  EXPECT_EQ(fProgress.fModalResult, cModalResultYes);
  EXPECT_EQ(login, weNoError);
  EXPECT_EQ(Connector().GetLastRequestResult(tHTTPRequestCommandType::ctListClasses), weNoError);
  EXPECT_EQ(Connector().GetLastRequestResult(tHTTPRequestCommandType::ctGetAccountInfo), weNoError);
  ASSERT_EQ(classes.size(), 1u);
  EXPECT_EQ(classes[0].Title, QStringLiteral("Choir"));
  EXPECT_EQ(title, QStringLiteral("acc"));
  // Exactly three requests reach the service, and only getuser carries the client ID.
  const auto requests = fService.Requests();
  ASSERT_EQ(requests.size(), 3u);
  for (const auto& r : requests) {
    SCOPED_TRACE(r.Command.toStdString());
    EXPECT_EQ(r.HasClientID, r.Command == QLatin1String("getuser"));
  }
  EXPECT_EQ(fDialogs.Count(), 0);
}

}  // namespace
