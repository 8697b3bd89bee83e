// Profile synchronisation against the fake service: the login user's profile upload and the
// paged download of the account's profiles into the cache of online users.
#include "online/uCloudSync.h"
#include "online/uQueuedCloudUserUpdate.h"

#include "kvCloudUsersEnv.h"
#include "kvInternalReports.h"


#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using tScript = tFakeCloudService::tScript;

class tCloudProfilesTest : public tCloudUsersTest
{
protected:
  // The login user gets the account and password that the fake service's listusers and edituser
  // requests are made with.
  void ConfigureLoginUser(tLoginUser& aUser) override
  {
    aUser.SetCloudAccountname(QStringLiteral("acc"));
    aUser.SetCloudPassword(QStringLiteral("pw"));
  }
  // A student cached here only (no longer online).
  void CacheOnly(const QString& aName)
  {
    // The user is added to the cache and saved there but never added to the service, so only a
    // full download can find it gone.
    auto* user = new tCloudCacheUser();
    user->SetCloudUsername(aName);
    user->SetCloudAccountname(QStringLiteral("acc"));
    fCache->Add(user);
    ASSERT_TRUE(fCache->SaveUser(*user));
  }
  QStringList CachedNames() const
  {
    QStringList names;
    for (int i = 0; i < fCache->Count(); ++i)
      names << fCache->GetItem(i)->CloudUsername();
    // The names are sorted so that the results do not depend on the cache's order.
    names.sort();
    return names;
  }
};

}  // namespace

TEST_F(tCloudProfilesTest, ThreePagesGiveTheCacheTheFirstPagesServerTime)
{
  fService.AddUser(QStringLiteral("acc"), QStringLiteral("bob"), QStringLiteral("pw"));
  fService.AddUser(QStringLiteral("acc"), QStringLiteral("cid"), QStringLiteral("pw"));
  // One user per page together with the login user gives three pages, hence three listusers
  // requests and a count of three.
  fService.SetUserPageSize(1);
  fService.SetServerTime(100000);
  fService.SetServerTimeStep(5000);
  EXPECT_TRUE(fSync->DownloadAllModifiedUsersSync());
  EXPECT_EQ(fService.CommandCount(QStringLiteral("listusers")), 3);
  // The synchroniser reports the first page's server time, 100000, although later pages answer
  // with times 5000 apart.
  EXPECT_EQ(fSync->ListUsersServerTimestamp(), 100000);
  EXPECT_EQ(fCache->LastSyncServertime(), 80000);
  EXPECT_FALSE(fSync->AllUsersDownloading());
  EXPECT_EQ(fSync->AllCloudUsersCounter(), 3);
  EXPECT_TRUE(CachedNames().contains(QStringLiteral("bob")));
  EXPECT_TRUE(CachedNames().contains(QStringLiteral("cid")));
}

TEST_F(tCloudProfilesTest, ASecondDownloadWhileOneRunsSendsNothingAndRemovesNobody)
{
  fService.AddUser(QStringLiteral("acc"), QStringLiteral("bob"), QStringLiteral("pw"));
  CacheOnly(QStringLiteral("gone"));
  bool second = true;
  bool all = true;
  int requestsInWait = -1;
  // fOnShowModal runs while the first download waits in its progress dialog. Both downloads
  // started there return false and send nothing.
  fProgress.fOnShowModal = [&] {
    requestsInWait = fService.CommandCount(QStringLiteral("listusers"));
    second = fSync->DownloadAllModifiedUsersSync();
    all = fSync->DownloadAllUsersSync();
    EXPECT_EQ(fService.CommandCount(QStringLiteral("listusers")), requestsInWait);
    EXPECT_TRUE(CachedNames().contains(QStringLiteral("gone")));
  };
  EXPECT_TRUE(fSync->DownloadAllModifiedUsersSync());
  EXPECT_FALSE(second);
  EXPECT_FALSE(all);
  // A count of at least 0 shows that the callback ran at all.
  EXPECT_GE(requestsInWait, 0);
  EXPECT_TRUE(CachedNames().contains(QStringLiteral("gone")));
}

TEST_F(tCloudProfilesTest, AllUsersRemovesTheCachedUsersNoLongerOnlineOnlyAfterTheLastPage)
{
  fService.AddUser(QStringLiteral("acc"), QStringLiteral("bob"), QStringLiteral("pw"));
  fService.AddUser(QStringLiteral("acc"), QStringLiteral("cid"), QStringLiteral("pw"));
  fService.SetUserPageSize(1);
  CacheOnly(QStringLiteral("gone"));

  // The second page fails: nobody is removed.
  fService.Script(QStringLiteral("listusers"), tScript());
  tScript failing;
  failing.Status = 500;
  failing.Body = "failed";
  fService.Script(QStringLiteral("listusers"), failing);
  // The call still returns true although the second page failed. The download is finished, and
  // "gone" stays because the last page never came.
  EXPECT_TRUE(fSync->DownloadAllUsersSync());
  EXPECT_FALSE(fSync->AllUsersDownloading());
  EXPECT_TRUE(CachedNames().contains(QStringLiteral("gone")));

  // While shutting down nothing starts and nothing is touched.
  fSync->SetInShutdown(true);
  // Shutdown refuses the download, and the cache is left as it was.
  EXPECT_FALSE(fSync->DownloadAllUsersSync());
  EXPECT_TRUE(CachedNames().contains(QStringLiteral("gone")));
  fSync->SetInShutdown(false);

  fService.ClearScripts();
  // With every page answered, the users not listed online are removed.
  EXPECT_TRUE(fSync->DownloadAllUsersSync());
  EXPECT_FALSE(CachedNames().contains(QStringLiteral("gone")));
  EXPECT_TRUE(CachedNames().contains(QStringLiteral("bob")));
  EXPECT_TRUE(CachedNames().contains(QStringLiteral("cid")));
}

TEST_F(tCloudProfilesTest, TheLoginUsersProfileGoesUpOnlyWhenChangedOrForced)
{
  tLoginUser* user = fUsers->LoginUser();
  // Marking the profile unchanged makes the unforced upload below send nothing.
  user->ResetCloudUserDataChanged(tCloudApiVersion::cavApi12);
  fSync->UploadLoginUser(false, false);
  EXPECT_EQ(fService.RequestCount(), 0);

  fService.SetServerTime(424242);
  bool shownEnabled = true;
  fProgress.fOnShowModal = [&] { shownEnabled = fProgress.fShowEnabled; };
  fSync->UploadLoginUser(true, true);  // on exit: waits for the answer without showing the dialog
  EXPECT_EQ(fService.CommandCount(QStringLiteral("edituser")), 1);
  EXPECT_EQ(gAsyncHTTPManager->RequestCountPending(), 0);
  EXPECT_FALSE(shownEnabled);
  // The answer's server time becomes the profile's last-modified time.
  EXPECT_EQ(user->CloudProfileLastModified(), 424242);
  EXPECT_FALSE(fService.UserProfile(QStringLiteral("acc"), QStringLiteral("ann")).isEmpty());
}

// ---- the batch update of other users' profiles

namespace {

class tQueuedUpdateTest : public tCloudProfilesTest
{
protected:
  // Each student exists both on the service and in the cache.
  QStringList Students(int aCount)
  {
    QStringList names;
    for (int i = 0; i < aCount; ++i) {
      const QString name = QStringLiteral("s%1").arg(i);
      fService.AddUser(QStringLiteral("acc"), name, QStringLiteral("pw"));
      CacheOnly(name);
      names << name;
    }
    return names;
  }
  QStringList EditedNames() const
  {
    QStringList names;
    for (const auto& request : fService.Requests())
      if (request.Command == QLatin1String("edituser")) {
        // 10 is the length of "<username>". For a body "<user><username>s0</username>…" the tag
        // starts at 6, so the name starts at 16.
        const qsizetype from = request.Body.indexOf("<username>") + 10;
        names << QString::fromUtf8(request.Body.mid(from, request.Body.indexOf("</username>") - from));
      }
    return names;
  }
};

}  // namespace

TEST_F(tQueuedUpdateTest, EditsKeepAtMostFivePendingAndNamesWithoutACachedUserUseUpAStep)
{
  const QStringList names = Students(5);
  tQueuedCloudUserUpdate update({tUserXMLSection::uxClassData});
  update.WebConnector().SetApiVersion(tCloudApiVersion::cavApi12);
  update.QueueUsers(names);
  update.QueueUser(QStringLiteral("a-nobody"));  // sorts first
  update.QueueUser(names[0]);                    // a duplicate is ignored
  // Five names plus "a-nobody" give 6 entries, because the repeated s0 is not queued again.
  ASSERT_EQ(update.EditQueue().size(), 6);

  tScript held;
  held.Hold = true;
  // A Times value of -1 makes the script hold every matching request, not just the next one.
  held.Times = -1;
  fService.Script(QStringLiteral("listclasses"), held);
  // Three held listclasses requests take up slots in the request manager before the edits start.
  for (int i = 0; i < 3; ++i)
    ASSERT_NE(fSync->WebConnector().ListClasses(), nullptr);
  ASSERT_TRUE(fService.WaitForHeld(3));
  fService.Script(QStringLiteral("edituser"), held);

  update.DrainEditQueue();  // two steps: the unknown name and s0
  // The unknown name uses up a step without a request, and s0's edit is held. The queue drops from
  // 6 to 4, and 4 requests are pending: 3 listclasses and 1 edit.
  EXPECT_EQ(update.EditQueue().size(), 4);
  EXPECT_EQ(gAsyncHTTPManager->RequestCountPending(), 4);
  fService.ClearScripts();
  fService.ReleaseHeld();
  // Once everything is released, the remaining edits go out. All five students are edited and
  // "a-nobody" never is.
  EXPECT_TRUE(update.EditUsersSync());
  EXPECT_TRUE(update.EditQueue().isEmpty());
  QStringList edited = EditedNames();
  edited.sort();
  EXPECT_EQ(edited, names);
}

// An update without profile sections is the caller's mistake: reported where it happens, nothing
// sent, False, and nothing leaves the call.
TEST_F(tQueuedUpdateTest, AnUpdateWithoutSectionsIsReportedAndSendsNothing)
{
  const QStringList names = Students(1);
  // An update made with an empty section set; EditUsersSync must refuse it.
  tQueuedCloudUserUpdate update(tUserXMLSections{});
  update.WebConnector().SetApiVersion(tCloudApiVersion::cavApi12);
  update.QueueUsers(names);
  fService.ClearRequests();
  tInternalReports reports;
  bool result = true;
  EXPECT_NO_THROW(result = update.EditUsersSync());
  EXPECT_FALSE(result);
  EXPECT_EQ(fService.RequestCount(), 0);
  // tInternalReports collects the reports made during the test. Exactly one report names the
  // method and the reason.
  ASSERT_EQ(reports.Texts().size(), 1);
  EXPECT_TRUE(reports.Texts()[0].startsWith("tQueuedCloudUserUpdate.EditUsersSync | ")) << reports.Texts()[0].toStdString();
  EXPECT_TRUE(reports.Texts()[0].contains("no profile sections were selected"));
}

TEST_F(tQueuedUpdateTest, AFailedEditMakesTheBatchFail)
{
  const QStringList names = Students(1);
  tQueuedCloudUserUpdate update({tUserXMLSection::uxClassData});
  update.WebConnector().SetApiVersion(tCloudApiVersion::cavApi12);
  update.QueueUsers(names);
  tScript failing;
  failing.Status = 500;
  failing.Body = "failed";
  fService.Script(QStringLiteral("edituser"), failing);
  EXPECT_FALSE(update.EditUsersSync());
  EXPECT_EQ(fService.CommandCount(QStringLiteral("edituser")), 1);
  // The failed edit is shown in one dialog and the batch returns false.
  EXPECT_EQ(fDialogs.Count(), 1);
}

TEST_F(tQueuedUpdateTest, AFailedEditAmongSeveralInFlightEndsTheWait)
{
  const QStringList names = Students(3);
  tQueuedCloudUserUpdate update({tUserXMLSection::uxClassData});
  update.WebConnector().SetApiVersion(tCloudApiVersion::cavApi12);
  update.QueueUsers(names);
  tScript failing;
  failing.Status = 500;
  failing.Body = "failed";
  fService.Script(QStringLiteral("edituser"), failing);  // the first edit fails, the others succeed
  bool watchdog = false;
  // The watchdog's timer goes with the test (it must not fire into a later one).
  QObject watchdogOwner;
  // The watchdog starts only when the progress dialog is shown. After 10 s it would end the wait
  // from outside with modal result 2.
  fProgress.fOnShowModal = [&] {
    QTimer::singleShot(10000, &watchdogOwner, [&] {
      watchdog = true;
      fProgress.SetModalResult(2);
    });
  };
  EXPECT_FALSE(update.EditUsersSync());
  EXPECT_FALSE(watchdog);  // the failure ended the wait, not the watchdog
}

TEST_F(tQueuedUpdateTest, ProfilesAreFetchedIntoTheCachedUsers)
{
  const QStringList names = Students(7);
  fService.SetUserProfile(QStringLiteral("acc"), names[6],
                          "<user><username>s6</username><firstname>Sam</firstname></user>");
  tQueuedCloudUserUpdate update({tUserXMLSection::uxClassData});
  update.WebConnector().SetApiVersion(tCloudApiVersion::cavApi12);
  update.QueueUsers(names);
  EXPECT_TRUE(update.GetUsersSync());
  // One getuser for each of the seven queued names, and the queue is empty afterwards.
  EXPECT_EQ(fService.CommandCount(QStringLiteral("getuser")), 7);
  EXPECT_TRUE(update.GetQueue().isEmpty());
  EXPECT_EQ(fCache->FindUsername(names[6])->Firstname(), QStringLiteral("Sam"));
}
