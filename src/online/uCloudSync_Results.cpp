// Results download and deletion for many users: two queues feed the request table so that these
// requests never make more than five pending at a time.
#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "online/uCloudSync.h"
#include "users/uCloudCacheUsers.h"

#include <algorithm>

namespace {

// Requests of these queues in the table at the same time, counted with every other request.
constexpr int cMaxPendingRequests = 5;
// Names per getresults request.
constexpr int cNamesPerResultsRequest = 30;
// Results are asked for from this long before the last sync server time.
constexpr int64_t cServerTimeOverlap = 60000;

}  // namespace

void tCloudSync::RequestResults(const QStringList& aUsernames, tUserInfo* aUser)
{
  tXMLresultRequestList requests;
  tCloudCacheUsers* cache = CloudSyncCacheUsers();
  for (const QString& name : aUsernames) {
    tUserInfo* user = aUser;
    if (!user && cache)
      user = cache->SearchLoadUser(name);
    if (!user)
      continue;
    const int64_t last = user->CloudLastSyncServertime();
    requests.push_back({name, last < cServerTimeOverlap ? 0 : last - cServerTimeOverlap});
  }
  if (!requests.empty())
    fWebConnector->GetResults(requests);
}

void tCloudSync::DrainResultsDownloadQueue()
{
  const int steps = cMaxPendingRequests - RequestCountPending();
  for (int i = 0; i < steps && !fResultsDownloadQueue.isEmpty(); ++i) {
    const QStringList batch = fResultsDownloadQueue.mid(0, cNamesPerResultsRequest);
    fResultsDownloadQueue.remove(0, batch.size());
    RequestResults(batch);
  }
}

void tCloudSync::CancelResultsDownload()
{
  fWebConnector->CancelAllRequests(tHTTPRequestCommandType::ctGetResults);
  fResultsDownloadQueue.clear();
}

void tCloudSync::DoResultsRequestFailed(const QString& aUsername)
{
  fResultsRequestFailed = true;
  fResultsRequestFailedUserName = aUsername;
  SetProgressModalResult(cModalResultNo);
}

bool tCloudSync::DownloadResultsForUsersSync(const QStringList& aUsernames, QString& aUserNameFailing)
{
  if (!IsCloudMode()) {
    kvWarnInternal(QStringLiteral("tCloudSync.DownloadResultsForUsersSync: Not in cloud mode"));
    return true;
  }
  if (aUsernames.isEmpty())
    return true;
  WaitForSyncOperations(QStringLiteral("tCloudSync.DownloadResultsForUsersSync"), QString(), -1, true);
  fResultsDownloadQueue = aUsernames;
  const int count = int(aUsernames.size());
  DrainResultsDownloadQueue();

  fWebConnector->OnDeleteUser = [this](const QString& aUsername) { DoResultsRequestFailed(aUsername); };
  fResultsRequestFailed = false;
  fResultsRequestFailedUserName.clear();
  WaitForSyncOperations(QStringLiteral("tCloudSync.DownloadResultsForUsersSync"),
                        OSFormat(gProgStr.Lines(7041), {1, count}), count, true);
  fWebConnector->OnDeleteUser = nullptr;

  if (fResultsRequestFailed) {
    aUserNameFailing = fResultsRequestFailedUserName;
    return false;
  }
  return true;
}

bool tCloudSync::DeleteResultsForUsersSync(const QStringList& aUsernames, bool aIncludeAssignedCourseResults,
                                           int64_t aDate)
{
  if (!IsCloudMode()) {
    kvWarnInternal(QStringLiteral("tCloudSync.DeleteResultsForUsersSync: Not in cloud mode"));
    return false;
  }
  if (aUsernames.isEmpty())
    return false;
  WaitForSyncOperations(QStringLiteral("tCloudSync.DeleteResultsForUsersSync"), QString(), -1, true);
  fResultsDeletionDate = aDate;
  fResultsDeletionQueue = aUsernames;
  fDeleteIncludesAssignedCourseResults = aIncludeAssignedCourseResults;
  DrainResultsDeletionQueue();
  const bool result =
      WaitForSyncOperations(QStringLiteral("tCloudSync.DeleteResultsForUsersSync"), QString(), -1, true);
  fResultsDeletionDate = -1;
  return result;
}

bool tCloudSync::DeleteResultsForUsersSync(const QStringList& aUsernames, bool aIncludeAssignedCourseResults,
                                           double aDate)
{
  return DeleteResultsForUsersSync(aUsernames, aIncludeAssignedCourseResults, DateTimeToFixed32(aDate));
}

void tCloudSync::DrainResultsDeletionQueue()
{
  if (fResultsDeletionDate < 0) {
    OSAssertHandler(QStringLiteral("_ERR_tCloudSync.DrainResultsDeletionQueue: Deletion date not set"), __FILE__,
                    __LINE__);
    return;
  }
  const int steps = cMaxPendingRequests - RequestCountPending();
  for (int i = 0; i < steps && !fResultsDeletionQueue.isEmpty(); ++i) {
    const QString name = fResultsDeletionQueue.takeFirst();
    fWebConnector->DeleteResults(name, fResultsDeletionDate, fDeleteIncludesAssignedCourseResults);
  }
}

void tCloudSync::DoDeleteResults()
{
  DrainResultsDeletionQueue();
}
