// The results download and deletion queues against the fake service, with cached online users
// in a temporary data root.
#include "online/uCloudSync.h"

#include "kvCloudUsersEnv.h"
#include "kvInternalReports.h"

#include "foundation/uOSCommon_Streams.h"
#include "users/uResults_Lists.h"

#include <QDir>
#include <QDomDocument>

#include <algorithm>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using tScript = tFakeCloudService::tScript;

// Fills the queues as a running download or deletion has them.
class tTestCloudSync : public tCloudSync
{
public:
  tTestCloudSync() : tCloudSync(nullptr, nullptr) {}
  // Replaces the download queue outright, so any names already queued are dropped rather than kept
  // ahead of these.
  void QueueDownload(const QStringList& aNames) { fResultsDownloadQueue = aNames; }
  // Sets the deletion queue and its date together and always asks to include assigned course
  // results; the tests pass -1 as the date to leave it unset, which the drain reports as "Deletion
  // date not set".
  void QueueDeletion(const QStringList& aNames, int64_t aDate)
  {
    fResultsDeletionQueue = aNames;
    fResultsDeletionDate = aDate;
    fDeleteIncludesAssignedCourseResults = true;
  }
};

// Overrides MakeSync so that the base fixture's fSync is a tTestCloudSync; TestSync depends on
// that for its static_cast.
class tCloudResultsTest : public tCloudUsersTest
{
protected:
  std::unique_ptr<tCloudSync> MakeSync() override { return std::make_unique<tTestCloudSync>(); }
  // The static_cast holds only because MakeSync above builds a tTestCloudSync; a different sync
  // type there would make this undefined.
  tTestCloudSync& TestSync() { return static_cast<tTestCloudSync&>(*fSync); }
  // Students known to the service and cached here, "s00" ... ; their last sync server time.
  QStringList AddStudents(int aCount, int64_t aServerTime = 0)
  {
    QStringList names;
    for (int i = 0; i < aCount; ++i) {
      // Zero-pads to two digits, so 5 gives "s05" and 64 gives "s64"; up to 100 students, the
      // names therefore sort as strings in the order they were made.
      const QString name = QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0'));
      // Each student is known to the service under account "acc" and is also cached locally below,
      // so both sides agree on the names.
      fService.AddUser(QStringLiteral("acc"), name, QStringLiteral("pw"));
      auto* user = new tCloudCacheUser();
      user->SetCloudUsername(name);
      user->SetCloudLastSyncServertime(aServerTime);
      fCache->Add(user);
      // A failed save is only an expectation, so the loop goes on and still returns every name.
      EXPECT_TRUE(fCache->SaveUser(*user));
      names << name;
    }
    return names;
  }
  // The user names and server times of each getresults request, in order.
  std::vector<std::vector<std::pair<QString, int64_t>>> ResultsRequests() const
  {
    std::vector<std::vector<std::pair<QString, int64_t>>> requests;
    // Only getresults exchanges are kept, in the order the service recorded them; every other
    // command is skipped.
    for (const auto& request : fService.Requests()) {
      if (request.Command != QLatin1String("getresults"))
        continue;
      QDomDocument doc;
      // The body holds several sibling results elements, which only form one XML document once a
      // single root wraps them.
      doc.setContent(QByteArray("<b>") + request.Body + "</b>");
      std::vector<std::pair<QString, int64_t>> entries;
      for (QDomElement e = doc.documentElement().firstChildElement(QStringLiteral("results")); !e.isNull();
           e = e.nextSiblingElement(QStringLiteral("results")))
        entries.emplace_back(e.firstChildElement(QStringLiteral("username")).text(),
                             e.firstChildElement(QStringLiteral("servertime")).text().toLongLong());
      requests.push_back(entries);
    }
    return requests;
  }
  // Holds aCount listclasses exchanges open, so that they count as pending.
  void HoldPending(int aCount)
  {
    // The listclasses script holds aCount answers under the tag "pending", so those exchanges stay
    // open until ReleaseHeld.
    tScript held;
    held.Hold = true;
    held.HoldTag = QStringLiteral("pending");
    held.Times = aCount;
    fService.Script(QStringLiteral("listclasses"), held);
    for (int i = 0; i < aCount; ++i)
      ASSERT_NE(fSync->WebConnector().ListClasses(), nullptr);
    // Returns only once every held exchange has reached the service; an ASSERT failure here ends
    // only this helper, not the calling test.
    ASSERT_TRUE(fService.WaitForHeld(aCount));
  }

};

}  // namespace

// The request asks from 60000 before the last server time, floored at 0: 59999 and 60000 give 0,
// 60001 gives 1, -1 gives 0 and 1000000 gives 940000.
TEST_F(tCloudResultsTest, ResultsAreAskedForFromAMinuteBeforeTheLastServerTime)
{
  struct tCase
  {
    int64_t last;
    int64_t from;
  };
  for (const tCase c : {tCase{59999, 0}, tCase{60000, 0}, tCase{60001, 1}, tCase{-1, 0}, tCase{1000000, 940000}}) {
    SCOPED_TRACE(c.last);
    // Clearing before each case leaves ResultsRequests with only this case's single request.
    fService.ClearRequests();
    fUsers->LoginUser()->SetCloudLastSyncServertime(c.last);
    fSync->RequestResults({QStringLiteral("ann")}, fUsers->LoginUser());
    // qWaitFor runs the event loop for up to 10 seconds until the one getresults has arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fService.CommandCount(QStringLiteral("getresults")) == 1; }, 10000));
    const auto requests = ResultsRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], (std::vector<std::pair<QString, int64_t>>{{QStringLiteral("ann"), c.from}}));
  }
  // Names without a cached user are skipped; none left: nothing is sent.
  fService.ClearRequests();
  // Called without a user; "nobody" has no cached user, so it is skipped and no request is made at
  // all.
  fSync->RequestResults({QStringLiteral("nobody")});
  EXPECT_EQ(fService.RequestCount(), 0);
}

TEST_F(tCloudResultsTest, SixtyFiveNamesGoInRequestsOfThirtyThirtyAndFive)
{
  // A last server time of 120000 makes each entry ask from 120000 - 60000 = 60000, as checked
  // below.
  const QStringList names = AddStudents(65, 120000);
  QString failing;
  EXPECT_TRUE(fSync->DownloadResultsForUsersSync(names, failing));
  EXPECT_TRUE(failing.isEmpty());
  auto requests = ResultsRequests();
  ASSERT_EQ(requests.size(), 3u);
  // The three travel at the same time: their order of arrival is open.
  std::sort(requests.begin(), requests.end(), [](const auto& a, const auto& b) { return a.front() < b.front(); });
  EXPECT_EQ(requests[0].size(), 30u);
  EXPECT_EQ(requests[1].size(), 30u);
  EXPECT_EQ(requests[2].size(), 5u);
  EXPECT_EQ(requests[0].front(), (std::pair<QString, int64_t>{QStringLiteral("s00"), 60000}));
  EXPECT_EQ(requests[2].back().first, QStringLiteral("s64"));
  EXPECT_TRUE(fSync->ResultsDownloadQueue().isEmpty());
}

TEST_F(tCloudResultsTest, WithFourPendingOneRequestGoesAndTheRestFollowTheAnswers)
{
  const QStringList names = AddStudents(65);
  // Four held listclasses exchanges count as pending, so only one more request fits under the five
  // checked below.
  HoldPending(4);
  TestSync().QueueDownload(names);
  fSync->DrainResultsDownloadQueue();
  // One request of 30 names has gone out: 65 - 30 = 35 stay queued, and 4 held plus 1 sent makes 5
  // pending.
  EXPECT_EQ(fSync->ResultsDownloadQueue().size(), 35);
  EXPECT_EQ(gAsyncHTTPManager->RequestCountPending(), 5);
  fService.ReleaseHeld();
  EXPECT_TRUE(fSync->WaitForSyncOperations(QStringLiteral("test"), QString(), -1, true));
  const auto requests = ResultsRequests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].size(), 30u);
  // The two later requests leave as answers come back; only their sum is fixed, not how the 35
  // names are split between them.
  EXPECT_EQ(requests[1].size() + requests[2].size(), 35u);
  EXPECT_TRUE(fSync->ResultsDownloadQueue().isEmpty());
}

TEST_F(tCloudResultsTest, AUserUnknownToTheServiceEndsTheDownloadWithItsName)
{
  QStringList names = AddStudents(40);
  // Cached here, unknown to the service.
  auto* ghost = new tCloudCacheUser();
  ghost->SetCloudUsername(QStringLiteral("ghost"));
  fCache->Add(ghost);
  ASSERT_TRUE(fCache->SaveUser(*ghost));
  // Put first, "ghost" falls into the first request of 30; the service does not know it, and that
  // failure ends the whole download.
  names.insert(0, QStringLiteral("ghost"));
  QString failing;
  EXPECT_FALSE(fSync->DownloadResultsForUsersSync(names, failing));
  EXPECT_EQ(failing, QStringLiteral("ghost"));
  // The failure leaves the progress GUI with the No result, and the queue is emptied rather than
  // left for a later drain.
  EXPECT_EQ(fProgress.fModalResult, cModalResultNo);
  EXPECT_TRUE(fSync->ResultsDownloadQueue().isEmpty());
  EXPECT_TRUE(fSync->ResultsRequestFailed());
  // No delete-user handler is installed because of the unknown name.
  EXPECT_FALSE(fSync->WebConnector().OnDeleteUser);
}

TEST_F(tCloudResultsTest, DeletionSendsAtMostFiveMinusPendingAtATime)
{
  const QStringList names = AddStudents(65);
  // The deletion date travels as the fixed value of the date-time 45100.5; the body check further
  // down compares against this same number.
  const int64_t date = DateTimeToFixed32(45100.5);
  HoldPending(3);
  TestSync().QueueDeletion(names, date);
  // Each name is its own deleteresults request: with 3 held, two go out (3 + 2 = 5 pending),
  // leaving 65 - 2 = 63 queued.
  fSync->DrainResultsDeletionQueue();
  EXPECT_EQ(fSync->ResultsDeletionQueue().size(), 63);
  EXPECT_EQ(gAsyncHTTPManager->RequestCountPending(), 5);
  fService.ReleaseHeld();
  EXPECT_TRUE(fSync->WaitForSyncOperations(QStringLiteral("test"), QString(), -1, true));
  EXPECT_EQ(fService.CommandCount(QStringLiteral("deleteresults")), 65);
  EXPECT_TRUE(fSync->ResultsDeletionQueue().isEmpty());

  // The whole call, with the date given as a date-time.
  fService.ClearRequests();
  // The first seven names, without assigned course results, with the date as a date-time; when the
  // call ends, the stored date is back to -1.
  EXPECT_TRUE(fSync->DeleteResultsForUsersSync(names.mid(0, 7), false, 45100.5));
  EXPECT_EQ(fSync->ResultsDeletionDate(), -1);
  EXPECT_EQ(fService.CommandCount(QStringLiteral("deleteresults")), 7);
  for (const auto& request : fService.Requests()) {
    // Every body carries the converted date and the false flag passed in.
    EXPECT_TRUE(request.Body.contains("<localtimeto>" + QByteArray::number(date) + "</localtimeto>"));
    EXPECT_TRUE(request.Body.contains("<includeassignedcourseresults>false</includeassignedcourseresults>"));
  }

  // Without a date nothing is sent: an internal error, reported where it happens.
  fService.ClearRequests();
  // Internal reports made while this object lives are read back through Texts().
  tInternalReports reports;
  TestSync().QueueDeletion(names, -1);
  // An unset date is reported, not thrown, and no request leaves.
  EXPECT_NO_THROW(fSync->DrainResultsDeletionQueue());
  EXPECT_EQ(fService.RequestCount(), 0);
  ASSERT_EQ(reports.Texts().size(), 1);
  EXPECT_TRUE(reports.Texts()[0].startsWith("tCloudSync.DrainResultsDeletionQueue | ")) << reports.Texts()[0].toStdString();
  EXPECT_TRUE(reports.Texts()[0].contains("Deletion date not set"));
}

// A deleteresults answer that finds the deletion date unset (the wait that set it has ended)
// reports the internal error and sends nothing more; the answer itself stays the service's
// success, and the user never reads it as a failure of the service.
TEST_F(tCloudResultsTest, ADeletionAnswerWithoutADateIsNoServiceError)
{
  const QStringList names = AddStudents(3);
  // The queue keeps the other two names with an unset date; the direct deletion of names[0] is the
  // answer that finds it so.
  TestSync().QueueDeletion(names.mid(1), -1);
  std::vector<tWebConnectResult> results;
  // Records each result before passing it on to DoOnComplete, so the test sees exactly what the
  // sync handled.
  fSync->WebConnector().OnComplete = [&](tWebConnectResult aResult, tAsyncHTTPSend* aRequest, tResponseData& aData) {
    results.push_back(aResult);
    fSync->DoOnComplete(aResult, aRequest, aData);
  };
  // Clearing first means any dialog counted below must come from this exchange.
  fDialogs.Clear();
  tInternalReports reports;
  ASSERT_NE(fSync->WebConnector().DeleteResults(names[0], DateTimeToFixed32(45100.5), true), nullptr);
  EXPECT_TRUE(fSync->WaitForSyncOperations(QStringLiteral("test"), QString(), -1, true));
  EXPECT_EQ(results, std::vector<tWebConnectResult>{tWebConnectResult::weNoError});
  EXPECT_EQ(fSync->WebConnector().GetLastRequestResult(tHTTPRequestCommandType::ctDeleteResults),
            tWebConnectResult::weNoError);
  EXPECT_EQ(fService.CommandCount(QStringLiteral("deleteresults")), 1);
  // The drain run by the answer sent nothing, so both queued names remain.
  EXPECT_EQ(fSync->ResultsDeletionQueue().size(), 2);
  EXPECT_EQ(fDialogs.Count(), 0) << "no message about the service";
  ASSERT_EQ(reports.Texts().size(), 1);
  EXPECT_TRUE(reports.Texts()[0].startsWith("tCloudSync.DrainResultsDeletionQueue | ")) << reports.Texts()[0].toStdString();
}

namespace {

// A complete course result with a fixed exercise type, course 77 and a score of 70 with 10 of 10
// questions answered; only the user id and date vary.
std::unique_ptr<tResultInfo> MakeResult(int32_t aUser, double aDate)
{
  auto r = std::make_unique<tResultInfo>();
  tExerciseType type;
  type.SetFromExerciseID(tExerciseID::excMelodyDict, tExSourceMaterial::esmNotSet);
  r->SetExerciseType(type);
  r->InitCourseResult(77, 0, 1, 2, "Course", "Module", "Lesson");
  r->SetUserID(aUser);
  r->SetDateTime(aDate);
  r->SetScore(70);
  r->SetQuestionsInLesson(10);
  r->SetQuestionsAnswered(10);
  return r;
}

// A result as the service keeps it: written by another computer of the user (id 999).
tFakeCloudService::tStoredResult Stored(double aDate, bool aDeleted = false)
{
  QByteArray bytes;
  // Written in data version rdv20 and then base64-encoded, which matches the "2.0" version text
  // stored beside it.
  EXPECT_TRUE(MakeResult(999, aDate)->WriteToBytes(bytes, tResultDataVersion::rdv20));
  return {DateTimeToFixed32(aDate), QStringLiteral("2.0"), bytes.toBase64(), false, aDeleted};
}

std::vector<double> Dates(tResultMemoryList& aList)
{
  std::vector<double> dates;
  for (int i = 0; i < aList.Count(); ++i)
    dates.push_back(aList[i]->DateTime());
  // Sorted, so comparisons do not depend on the order the files load in.
  std::sort(dates.begin(), dates.end());
  return dates;
}

}  // namespace

TEST_F(tCloudResultsTest, TheLoginUsersDeletedResultsLeaveItsFiles)
{
  tLoginUser* user = fUsers->LoginUser();
  user->SetCloudAccountname(QStringLiteral("acc"));
  {
    tResultsLoginUser files(user->UserID());
    for (double date : {45001.0, 45002.0, 45003.0})
      ASSERT_TRUE(files.SaveResult(*MakeResult(user->UserID(), date)));
  }
  // 45001 and 45003 are marked deleted on the service, so after the sync only 45002 is left in the
  // local files.
  fService.AddResult(QStringLiteral("acc"), QStringLiteral("ann"), Stored(45001, true));
  fService.AddResult(QStringLiteral("acc"), QStringLiteral("ann"), Stored(45003, true));
  fService.SetServerTime(777000);
  fSync->RequestResults({QStringLiteral("ann")}, user);
  EXPECT_TRUE(fSync->WaitForSyncOperations(QStringLiteral("test"), QString(), -1, true));

  tResultsLoginUser files(user->UserID());
  files.LoadResults();
  EXPECT_EQ(Dates(files), (std::vector<double>{45002}));
  // The login user's last sync time takes the service's server time, 777000.
  EXPECT_EQ(user->CloudLastSyncServertime(), 777000);
  EXPECT_EQ(fDialogs.Count(), 0);
}

TEST_F(tCloudResultsTest, StudentsResultsAreMergedIntoTheirCacheAndUnreadableOnesDropped)
{
  fUsers->LoginUser()->SetCloudAccountname(QStringLiteral("acc"));
  const QStringList names = AddStudents(2);
  fService.AddResult(QStringLiteral("acc"), names[0], Stored(45010));
  fService.AddResult(QStringLiteral("acc"), names[0], Stored(45011));
  // A datum whose bytes do not read: dropped and counted, the others are kept.
  tFakeCloudService::tStoredResult broken = Stored(45012);
  // Base64 of plain text that does not read as a result; the test expects it to be dropped and
  // counted while its neighbours are kept.
  broken.Data = QByteArray("not a result at all").toBase64();
  fService.AddResult(QStringLiteral("acc"), names[1], broken);
  fService.AddResult(QStringLiteral("acc"), names[1], Stored(45013));
  fService.SetServerTime(888000);

  QString failing;
  EXPECT_TRUE(fSync->DownloadResultsForUsersSync(names, failing));

  tCloudCacheUser* first = fCache->FindUsername(names[0]);
  tCloudCacheUser* second = fCache->FindUsername(names[1]);
  tResultsCloudCache firstFiles(first->UserID(), names[0]);
  firstFiles.LoadResults(true);
  EXPECT_EQ(Dates(firstFiles), (std::vector<double>{45010, 45011}));
  for (int i = 0; i < firstFiles.Count(); ++i)
    EXPECT_EQ(firstFiles[i]->UserID(), first->UserID());
  tResultsCloudCache secondFiles(second->UserID(), names[1]);
  secondFiles.LoadResults(true);
  EXPECT_EQ(Dates(secondFiles), (std::vector<double>{45013}));
  EXPECT_EQ(second->CloudLastSyncServertime(), 888000);  // the broken datum does not hold the sync back
  ASSERT_EQ(fDialogs.Count(), 1);
  // A single dialog reports the one unreadable result and names s01.
  EXPECT_TRUE(fDialogs.Last().Text.contains(QStringLiteral("Received 1 invalid results for Cloud user \"s01\"")));
}

TEST_F(tCloudResultsTest, ResultsOfAUserMissingFromTheCacheAreNotSaved)
{
  fUsers->LoginUser()->SetCloudAccountname(QStringLiteral("acc"));
  // A one-entry answer built by hand for a user name missing from the cache, passed straight to
  // DoGetResults without going through the service.
  tXMLresultResponse answer(1);
  answer[0].Username = QStringLiteral("stranger");
  tXMLresultData datum;
  datum.DataVersion = tResultDataVersion::rdv20;
  datum.DataBin = QByteArray::fromBase64(Stored(45020).Data);
  answer[0].ResultList.push_back(datum);
  // Snapshot of the cache folder, compared afterwards to show that no file was written.
  const QStringList before = QDir(gPath.GetCloudCacheFolderPath()).entryList(QDir::Files);
  fSync->DoGetResults(answer, 5000);
  ASSERT_EQ(fDialogs.Count(), 1);
  EXPECT_TRUE(fDialogs.Last().Text.contains(QStringLiteral("Somehow the user list is out of sync")));
  EXPECT_TRUE(fDialogs.Last().Text.contains(QStringLiteral("stranger")));
  EXPECT_EQ(QDir(gPath.GetCloudCacheFolderPath()).entryList(QDir::Files), before);
}

TEST_F(tCloudResultsTest, ATeachersSynchronisationEndToEnd)
{
  tLoginUser* teacher = fUsers->LoginUser();
  teacher->SetCloudAccountname(QStringLiteral("acc"));
  for (const QString& name : {QStringLiteral("kim"), QStringLiteral("lou")})
    fService.AddUser(QStringLiteral("acc"), name, QStringLiteral("pw"));
  fService.AddResult(QStringLiteral("acc"), QStringLiteral("kim"), Stored(45030));
  fService.AddResult(QStringLiteral("acc"), QStringLiteral("lou"), Stored(45031));
  fService.AddResult(QStringLiteral("acc"), QStringLiteral("lou"), Stored(45032));
  {
    tResultsLoginUser files(teacher->UserID());
    // Only 45040 carries the upload mark, so the logout upload posts just that one result and
    // leaves 45041 unsent.
    auto marked = MakeResult(teacher->UserID(), 45040);
    marked->SetOption(tResultOption::roDoUpload, true);
    ASSERT_TRUE(files.SaveResult(*marked));
    ASSERT_TRUE(files.SaveResult(*MakeResult(teacher->UserID(), 45041)));
  }

  // Brings kim and lou into the local cache first; the result download below needs cached users
  // for them.
  ASSERT_TRUE(fSync->DownloadAllModifiedUsersSync());
  tCloudCacheUser* kim = fCache->FindUsername(QStringLiteral("kim"));
  tCloudCacheUser* lou = fCache->FindUsername(QStringLiteral("lou"));
  ASSERT_NE(kim, nullptr);
  ASSERT_NE(lou, nullptr);

  QString failing;
  ASSERT_TRUE(fSync->DownloadResultsForUsersSync({QStringLiteral("kim"), QStringLiteral("lou")}, failing));
  tResultsCloudCache kimFiles(kim->UserID(), QStringLiteral("kim"));
  kimFiles.LoadResults(true);
  EXPECT_EQ(Dates(kimFiles), (std::vector<double>{45030}));
  tResultsCloudCache louFiles(lou->UserID(), QStringLiteral("lou"));
  louFiles.LoadResults(true);
  EXPECT_EQ(Dates(louFiles), (std::vector<double>{45031, 45032}));

  fSync->UploadResultsSync(QStringLiteral("logout"));
  // The teacher's result is posted under the login user "ann" of account "acc".
  const auto posted = fService.Results(QStringLiteral("acc"), QStringLiteral("ann"));
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].Localtime, DateTimeToFixed32(45040));
  EXPECT_EQ(fSync->CountResultsToUpload(), 0);
  EXPECT_EQ(fDialogs.Count(), 0);
}
