// Results upload against the fake service, with the login user's real result files in a
// temporary data root.
#include "online/uCloudSync.h"

#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSCommon_Streams.h"
#include "kvFakeProgressGUI.h"
#include "kvInternalReports.h"
#include "support/kvFakeClock.h"
#include "support/kvFakeCloudService.h"
#include "support/kvRecordingDialogs.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"
#include "users/uResults_Lists.h"
#include "users/uUserSettings.h"

#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using tScript = tFakeCloudService::tScript;

// Like the results-test helper, but with a score of 80 and with both the upload mark and the
// teacher-assigned flag chosen by the caller.
std::unique_ptr<tResultInfo> MakeResult(int32_t aUser, double aDate, bool aDoUpload, bool aTeacher = false)
{
  auto r = std::make_unique<tResultInfo>();
  tExerciseType type;
  type.SetFromExerciseID(tExerciseID::excMelodyDict, tExSourceMaterial::esmNotSet);
  r->SetExerciseType(type);
  r->InitCourseResult(77, 0, 1, 2, "Course", "Module", "Lesson");
  r->SetUserID(aUser);
  r->SetDateTime(aDate);
  r->SetScore(80);
  r->SetQuestionsInLesson(10);
  r->SetQuestionsAnswered(10);
  r->SetOption(tResultOption::roDoUpload, aDoUpload);
  r->SetOption(tResultOption::roTeacherAssigned, aTeacher);
  return r;
}

class tCloudUploadTest : public tTempRootTest
{
protected:
  // Paths, cloud login, settings and the HTTP manager are set up before the service installs its
  // address, and that happens before the user list and the sync are built.
  void SetUp() override
  {
    tTempRootTest::SetUp();
    qputenv("KV_HTTP_LOOPBACK_ONLY", "1");
    gPath.Init();
    gPath.SetCloudAccountLoggedIn(true, QStringLiteral("acc"), tCloudApiVersion::cavApi12);
    gUserSettings = std::make_unique<tUserSettings>();
    gAsyncHTTPManager = std::make_unique<tAsyncHTTPManager>();
    fService.AddUser(QStringLiteral("acc"), QStringLiteral("ann"), QStringLiteral("pw"));
    fService.InstallAsOnlineAddress();
    fUsers = std::make_unique<tMainUserFileList>(nullptr, gPath.UserIndexFile(), gPath.ResultsIndexFile(),
                                                 gPath.UsersFolder());
    ASSERT_TRUE(fUsers->LogUserIn({}, QStringLiteral("ann"), {}, false));
    fUser = fUsers->LoginUser();
    fUser->SetCloudUsername(QStringLiteral("ann"));
    fUser->SetUserAuthentication(tUserAuthentication::uaCloudOnline);
    // The sync reads local users through this hook; TearDown clears it before the list it returns
    // is destroyed.
    SetCloudSyncLocalUsers([this] { return fUsers.get(); });
    fSync = std::make_unique<tCloudSync>(nullptr, nullptr);
    fSync->SetCloudCredentials(QStringLiteral("acc"), QStringLiteral("ann"), QStringLiteral("pw"));
    fSync->WebConnector().SetApiVersion(tCloudApiVersion::cavApi12);
  }
  void TearDown() override
  {
    // Held answers are released first so that no exchange is left blocked while the sync and the
    // HTTP manager are destroyed in reverse order.
    fService.ReleaseHeld();
    fSync.reset();
    gAsyncHTTPManager.reset();
    SetCloudSyncLocalUsers(nullptr);
    fUsers.reset();
    gUserSettings.reset();
    gPath.SetCloudAccountLoggedIn(false, {}, tCloudApiVersion::cavNotSet);
    tTempRootTest::TearDown();
  }
  // Saves results of the login user: the dates listed in aMarked carry the upload mark.
  void SaveResults(const std::vector<double>& aDates, const std::vector<double>& aMarked)
  {
    // aMarked must not be empty, since front() is read; its first date also gets the
    // teacher-assigned flag.
    tResultsLoginUser files(fUser->UserID());
    for (double date : aDates)
      ASSERT_TRUE(files.SaveResult(*MakeResult(fUser->UserID(), date,
                                               std::find(aMarked.begin(), aMarked.end(), date) != aMarked.end(),
                                               date == aMarked.front())));
  }
  // The dates of the results in the files that still carry the upload mark.
  std::vector<double> MarkedInFiles()
  {
    // Reads the files fresh each time, so it shows what was saved, not what is held in memory.
    tResultsLoginUser files(fUser->UserID());
    files.LoadResults();
    std::vector<double> dates;
    for (int i = 0; i < files.Count(); ++i)
      if (files[i]->GetOption(tResultOption::roDoUpload))
        dates.push_back(files[i]->DateTime());
    return dates;
  }
  bool Wait() { return fSync->WaitForSyncOperations(QStringLiteral("test"), QString(), -1, true); }

  // Fixed clock at 45200.25: a successful upload records this value as the user's last sync local
  // time.
  tFakeClock fClock{45200.25};
  tFakeCloudService fService;
  tFakeProgressGUI fProgress;
  tRecordingDialogs fDialogs;
  std::unique_ptr<tMainUserFileList> fUsers;
  tLoginUser* fUser = nullptr;
  std::unique_ptr<tCloudSync> fSync;
};

}  // namespace

namespace {

// An upload that is being prepared, as a nested call meets it.
class tPreparingCloudSync : public tCloudSync
{
public:
  tPreparingCloudSync() : tCloudSync(nullptr, nullptr) {}
  // Sets the in-preparation flag directly, as a nested call would find it.
  void SetPreparing(bool aValue) { fUploadResultsExecuting = aValue; }
};

}  // namespace

// A call while an upload is being prepared is an internal error: reported where it happens and
// never passed on (it may run inside an answer's handler, where it would read as the service's
// failure); nothing is sent, and the next call uploads.
TEST_F(tCloudUploadTest, ACallWhileAnUploadIsPreparedIsReportedAndSendsNothing)
{
  SaveResults({45001}, {45001});
  auto sync = std::make_unique<tPreparingCloudSync>();
  sync->SetCloudCredentials(QStringLiteral("acc"), QStringLiteral("ann"), QStringLiteral("pw"));
  sync->WebConnector().SetApiVersion(tCloudApiVersion::cavApi12);
  sync->SetPreparing(true);
  tInternalReports reports;
  // The nested call must not throw; it leaves one report naming UploadResultsAsync, and no request
  // is made.
  EXPECT_NO_THROW(sync->UploadResultsAsync(QStringLiteral("test")));
  EXPECT_EQ(fService.RequestCount(), 0);
  ASSERT_EQ(reports.Texts().size(), 1);
  EXPECT_TRUE(reports.Texts()[0].startsWith("tCloudSync.UploadResultsAsync | ")) << reports.Texts()[0].toStdString();
  EXPECT_TRUE(reports.Texts()[0].contains("also exit on fUploadResultsExecuting"));

  // With the flag cleared, a synchronous upload posts once and clears the mark.
  sync->SetPreparing(false);
  sync->UploadResultsSync(QStringLiteral("test"));
  EXPECT_EQ(fService.CommandCount(QStringLiteral("postresults")), 1);
  EXPECT_TRUE(MarkedInFiles().empty());
}

TEST_F(tCloudUploadTest, MarkedResultsArePostedAndTheConfirmationClearsTheirMarks)
{
  // Three results, two marked; 45001 comes first in aMarked and is teacher-assigned, which is why
  // only the first post is an assigned course result.
  SaveResults({45001, 45002, 45003}, {45001, 45003});
  ASSERT_EQ(fSync->CountResultsToUpload(), 2);

  fSync->UploadResultsSync(QStringLiteral("test"));

  const auto posted = fService.Results(QStringLiteral("acc"), QStringLiteral("ann"));
  ASSERT_EQ(posted.size(), 2u);
  const tResultDataVersion version = gPath.CloudResultVersion();
  tXMLresultData versionText;
  versionText.DataVersion = version;
  const double dates[] = {45001, 45003};
  for (size_t i = 0; i < posted.size(); ++i) {
    SCOPED_TRACE(i);
    // The version text is compared in the XML form tXMLresultData gives for the version gPath
    // reports.
    EXPECT_EQ(posted[i].Version, versionText.DataVersionAsXML());
    EXPECT_EQ(posted[i].Localtime, DateTimeToFixed32(dates[i]));
    EXPECT_EQ(posted[i].AssignedCourseResult, i == 0);
    tResultInfo sent;
    // The posted data decodes with that version, and the copies that were sent no longer carry the
    // upload mark.
    ASSERT_TRUE(sent.ReadFromBytes(QByteArray::fromBase64(posted[i].Data), version));
    EXPECT_EQ(sent.DateTime(), dates[i]);
    EXPECT_FALSE(sent.GetOption(tResultOption::roDoUpload));
  }

  EXPECT_EQ(fSync->ResultsBeingUploaded(), nullptr);
  EXPECT_TRUE(MarkedInFiles().empty());
  EXPECT_EQ(fUser->CloudLastSyncLocaltime(), 45200.25);
  EXPECT_EQ(fSync->CountResultsToUpload(), 0);
  tResultsLoginUser files(fUser->UserID());
  files.LoadResults();
  EXPECT_EQ(files.Count(), 3);  // nothing lost on the way

  // Nothing more to send: no second request.
  fSync->UploadResultsAsync(QStringLiteral("test"));
  EXPECT_EQ(fService.CommandCount(QStringLiteral("postresults")), 1);
}

TEST_F(tCloudUploadTest, OneUploadAtATimeAndNothingSentWithoutMarks)
{
  fSync->UploadResultsAsync(QStringLiteral("nothing marked"));
  EXPECT_EQ(fSync->ResultsBeingUploaded(), nullptr);
  EXPECT_FALSE(fSync->IsResultUploadInProgress());
  EXPECT_EQ(fService.RequestCount(), 0);

  SaveResults({45001, 45002}, {45001, 45002});
  tScript held;
  held.Hold = true;
  // Holding the post keeps the first upload running, so the second call meets an upload in
  // progress.
  fService.Script(QStringLiteral("postresults"), held);
  fSync->UploadResultsAsync(QStringLiteral("first"));
  ASSERT_TRUE(fService.WaitForHeld(1));
  EXPECT_TRUE(fSync->IsResultUploadInProgress());
  const tResultsLoginUser* running = fSync->ResultsBeingUploaded();
  ASSERT_NE(running, nullptr);
  fSync->UploadResultsAsync(QStringLiteral("second"));
  // The same upload object is still running: the second call neither replaces it nor sends another
  // post.
  EXPECT_EQ(fSync->ResultsBeingUploaded(), running);
  fService.ReleaseHeld();
  EXPECT_TRUE(Wait());
  EXPECT_EQ(fService.CommandCount(QStringLiteral("postresults")), 1);
  EXPECT_EQ(fService.ResultCount(QStringLiteral("acc"), QStringLiteral("ann")), 2);
  EXPECT_TRUE(MarkedInFiles().empty());
}

// The answer has arrived and waits for the main thread when the wait begins: the wait hands it
// to its handler before it reports the operation done.
TEST_F(tCloudUploadTest, AWaitBegunWhileTheAnswerAwaitsDeliveryEndsAfterItsHandler)
{
  SaveResults({45001, 45002}, {45001, 45002});
  fSync->UploadResultsAsync(QStringLiteral("test"));
  // No events are processed here, so the worker stops with the answer undelivered.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Polls without running the event loop, for up to 10 seconds, until nothing is pending and one
  // answer waits for delivery.
  while (!(gAsyncHTTPManager->RequestCountPending() == 0 && gAsyncHTTPManager->RequestCountAwaitingDelivery() == 1) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(gAsyncHTTPManager->RequestCountAwaitingDelivery(), 1);
  ASSERT_NE(fSync->ResultsBeingUploaded(), nullptr);

  // The wait itself delivers the answer to its handler, which clears the marks before the wait
  // returns.
  EXPECT_TRUE(Wait());
  EXPECT_EQ(fSync->ResultsBeingUploaded(), nullptr);
  EXPECT_TRUE(MarkedInFiles().empty());
  EXPECT_EQ(gAsyncHTTPManager->RequestCountAwaitingDelivery(), 0);
}

TEST_F(tCloudUploadTest, AFailedPostKeepsEveryMarkAndTheNextUploadSendsThemAgain)
{
  SaveResults({45001, 45002, 45003}, {45002, 45003});
  tScript failing;
  // The service answers every post with status 500 and body "failed".
  failing.Status = 500;
  failing.Body = "failed";
  fService.Script(QStringLiteral("postresults"), failing);
  fSync->UploadResultsAsync(QStringLiteral("test"));
  // Both the upload object and the in-progress flag must clear before the marks are checked.
  ASSERT_TRUE(QTest::qWaitFor([&] { return fSync->ResultsBeingUploaded() == nullptr; }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !fSync->IsResultUploadInProgress(); }, 10000));
  EXPECT_EQ(MarkedInFiles(), (std::vector<double>{45002, 45003}));
  EXPECT_EQ(fSync->CountResultsToUpload(), 2);
  // The failure records no sync time; the value stays at -1.0.
  EXPECT_EQ(fUser->CloudLastSyncLocaltime(), -1.0);

  fSync->UploadResultsSync(QStringLiteral("again"));
  EXPECT_EQ(fService.CommandCount(QStringLiteral("postresults")), 2);
  // Two posts, yet only two results stored: the failed post left nothing on the service.
  EXPECT_EQ(fService.ResultCount(QStringLiteral("acc"), QStringLiteral("ann")), 2);
  EXPECT_TRUE(MarkedInFiles().empty());
}

TEST_F(tCloudUploadTest, OutsideCloudModeNothingIsSent)
{
  SaveResults({45001}, {45001});
  // Local authentication takes the sync out of cloud mode, and the warning names the caller
  // string.
  fUser->SetUserAuthentication(tUserAuthentication::uaLocal);
  ASSERT_FALSE(fSync->IsCloudMode());
  tWarnCatcher warnings;
  fSync->UploadResultsAsync(QStringLiteral("caller-7"));
  EXPECT_TRUE(warnings.Contains("tCloudSync.UploadResultsAsync: Not in cloud mode Caller:caller-7"));
  EXPECT_EQ(fSync->ResultsBeingUploaded(), nullptr);
  EXPECT_EQ(fService.RequestCount(), 0);
}

TEST_F(tCloudUploadTest, AnAnswerWithoutAnUploadRunningOnlyWarns)
{
  SaveResults({45001}, {45001});
  tWarnCatcher warnings;
  // An answer handled with no upload running only warns and leaves the file's upload mark in
  // place.
  fSync->DoPostResults(nullptr, fSync->WebConnector().ResponseData());
  EXPECT_TRUE(warnings.Contains("tCloudSync.DoPostResults: fResultsBeingUploaded not assigned"));
  EXPECT_EQ(MarkedInFiles(), (std::vector<double>{45001}));
}
