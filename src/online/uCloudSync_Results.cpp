// Results download and deletion for many users: two queues feed the request table so that these
// requests never make more than five pending at a time.
#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "online/uCloudSync.h"
#include "foundation/uClock.h"
#include "users/uCloudCacheUsers.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"
#include "users/uResults_Lists.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Requests of these queues in the table at the same time, counted with every other request.
constexpr int cMaxPendingRequests = 5;
// Names per getresults request.
constexpr int cNamesPerResultsRequest = 30;
// Results are asked for from this long before the last sync server time.
constexpr int64_t cServerTimeOverlap = 60000;

// Shown after the answer's handler has returned.
void QueueAlert(const QString& aText)
{
  // The text is captured by value because the lambda runs later on the event loop.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [aText] { OSShowMessageHint(tOSMessageType::omtAlert, aText, QString()); },
      Qt::QueuedConnection);
}

}  // namespace

// Builds one getresults request for every name it can resolve: aUser stands for each name when
// given, otherwise each name is looked up in the cache and unknown names are dropped. Nothing is
// sent when no name resolves.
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
    // Asks from the overlap before the last sync, floored at zero: a last sync of 250000 gives
    // 190000, one of 30000 gives 0.
    requests.push_back({name, last < cServerTimeOverlap ? 0 : last - cServerTimeOverlap});
  }
  if (!requests.empty())
    fWebConnector->GetResults(requests);
}

// Sends as many batches as the five-request limit leaves room for: with two requests pending,
// three batches of up to thirty names go out, at most ninety names; with five or more pending,
// steps is zero or less and nothing is sent.
void tCloudSync::DrainResultsDownloadQueue()
{
  const int steps = cMaxPendingRequests - RequestCountPending();
  for (int i = 0; i < steps && !fResultsDownloadQueue.isEmpty(); ++i) {
    const QStringList batch = fResultsDownloadQueue.mid(0, cNamesPerResultsRequest);
    // Removing by the batch's own size lets a last short batch empty the queue.
    fResultsDownloadQueue.remove(0, batch.size());
    RequestResults(batch);
  }
}

void tCloudSync::CancelResultsDownload()
{
  // Clearing the queue as well keeps a later drain from sending the names left over.
  fWebConnector->CancelAllRequests(tHTTPRequestCommandType::ctGetResults);
  fResultsDownloadQueue.clear();
}

// Records the failing name, a later failure overwriting it, and sets the progress modal result to
// cModalResultNo.
void tCloudSync::DoResultsRequestFailed(const QString& aUsername)
{
  fResultsRequestFailed = true;
  fResultsRequestFailedUserName = aUsername;
  SetProgressModalResult(cModalResultNo);
}

// Blocking: waits for earlier operations, queues every name and sends the first batches, then
// waits with a progress maximum of the name count, which DoGetResults steps once per answered
// entry. Returns true outside cloud mode or for no names, and false with the failing name when
// DoResultsRequestFailed ran during the wait.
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

  // The hook exists only for the wait and is removed after it.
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

// Blocking: stores the date and flag that DrainResultsDeletionQueue reads, sends the first
// requests, and each deleteresults answer sends more through DoDeleteResults until the queue is
// empty. Returns false outside cloud mode or for no names, otherwise the wait's result.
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
  // -1 afterwards makes any later drain take the reporting branch rather than send with a stale
  // date.
  fResultsDeletionDate = -1;
  return result;
}

bool tCloudSync::DeleteResultsForUsersSync(const QStringList& aUsernames, bool aIncludeAssignedCourseResults,
                                           double aDate)
{
  // DateTimeToFixed32 turns the date-time into the integer form the other overload takes.
  return DeleteResultsForUsersSync(aUsernames, aIncludeAssignedCourseResults, DateTimeToFixed32(aDate));
}

void tCloudSync::DrainResultsDeletionQueue()
{
  if (fResultsDeletionDate < 0) {
    // Reported here with nothing sent: the deleteresults answer that runs this drain is the
    // service's success, not its failure.
    ReportInternalError(QStringLiteral("tCloudSync.DrainResultsDeletionQueue"),
                        QStringLiteral("_ERR_tCloudSync.DrainResultsDeletionQueue: Deletion date not set"), __FILE__,
                        __LINE__);
    return;
  }
  const int steps = cMaxPendingRequests - RequestCountPending();
  for (int i = 0; i < steps && !fResultsDeletionQueue.isEmpty(); ++i) {
    // One name per deleteresults request, against thirty per getresults request.
    const QString name = fResultsDeletionQueue.takeFirst();
    fWebConnector->DeleteResults(name, fResultsDeletionDate, fDeleteIncludesAssignedCourseResults);
  }
}

void tCloudSync::DoDeleteResults()
{
  DrainResultsDeletionQueue();
}

// Merges downloaded results: the login user's into a list loaded from its result files, other
// users' into their cache entry's list. Any exception, a missing account name or a bad checksum
// among them, ends the whole answer in one shown exception, and entries after it are not
// processed. Each handled user gets the server timestamp as last sync time and is saved, even with
// no changes.
void tCloudSync::DoGetResults(tXMLresultResponse& aUserResultList, int64_t aServerTimestamp)
{
  QString unsupportedUsers;
  QString skippedUsers;
  int unknownDataCount = 0;
  try {
    tMainUserFileList* users = CloudSyncLocalUsers();
    tLoginUser* loginUser = users ? users->LoginUser() : nullptr;
    if (!loginUser || loginUser->CloudAccountname().isEmpty())
      throw std::runtime_error("_ERR_tCloudSync.DoGetResults: Cloud account name should not be empty");
    tCloudCacheUsers* cache = CloudSyncCacheUsers();

    for (tXMLresultlist& entry : aUserResultList) {
      // Stepped before any skip so the progress count follows the entry count.
      StepSyncProgress(1, gProgStr.Lines(7041));
      if (entry.ResultList.empty() && entry.UnknownVersionResultCount == 0)
        continue;

      tUserInfo* user = nullptr;
      tCloudCacheUser* cachedUser = nullptr;
      std::unique_ptr<tResultsLoginUser> loginResults;
      tResultMemoryList* target = nullptr;
      if (entry.Username == loginUser->CloudUsername()) {
        // The login user's entry is skipped whole when any result has an unknown version, so its
        // last sync time stays where it was.
        if (entry.UnknownVersionResultCount > 0) {
          OSShowMessageHint(tOSMessageType::omtAlert,
                            gProgStr.Lines(5020) + QStringLiteral("\r\n\r\n") + gProgStr.Lines(5021) +
                                QStringLiteral(" ") + gProgStr.Lines(5022),
                            QString());
          continue;
        }
        user = loginUser;
        loginResults = std::make_unique<tResultsLoginUser>(loginUser->UserID());
        loginResults->LoadResults();
        target = loginResults.get();
      } else {
        if (entry.UnknownVersionResultCount > 0) {
          unsupportedUsers += entry.Username + QStringLiteral(", ");
          continue;
        }
        cachedUser = cache ? cache->FindUsername(entry.Username) : nullptr;
        if (!cachedUser) {
          // Results are not saved for a user missing from the cache; the names are collected for
          // one alert after the loop.
          skippedUsers += entry.Username + QStringLiteral(", ");
          continue;
        }
        user = cachedUser;
        target = cachedUser->GetResultList();
      }

      int changes = 0;
      int invalid = 0;
      for (const tXMLresultData& datum : entry.ResultList) {
        // These versions cannot be read; the datum is skipped without counting as invalid.
        if (datum.DataVersion == tResultDataVersion::rdvNotSet || datum.DataVersion == tResultDataVersion::rdvFuture) {
          kvWarnInternal(QStringLiteral("tCloudSync.DoGetResults: Unsupported version"));
          continue;
        }
        auto result = std::make_unique<tResultInfo>();
        bool read = false;
        try {
          read = result->ReadFromBytes(datum.DataBin, datum.DataVersion);
        } catch (const std::exception&) {
          read = false;  // unreadable behind a good hash: dropped like any unreadable datum
        }
        if (!read) {
          ++invalid;
          continue;
        }
        if (result->ChecksumState() != tCheckSumstate::crcOkV6 && result->ChecksumState() != tCheckSumstate::crcOkV8)
          throw std::runtime_error("tCloudSync.DoGetResults: ChecksumState<>crcOk");
        // Bound to the receiving user and marked not for upload, the same mark UploadResultsAsync
        // clears on what it sends.
        result->SetUserID(user->UserID());
        result->SetOption(tResultOption::roDoUpload, false);
        result->DataChanged();
        const bool unknownData = result->GetOption(tResultOption::roHasUnknownData);
        // Only merges that report a change count, and unknown data is counted only for those.
        if (target->MergeResult(std::move(result), datum.Deleted)) {
          ++changes;
          if (unknownData)
            ++unknownDataCount;
        }
      }

      if (changes > 0) {
        // Only file-backed lists are saved here; for other lists the cast yields null.
        if (auto* files = dynamic_cast<tResultFileList*>(target))
          files->SaveAllResults(false);
        if (user != loginUser) {
          if (cachedUser)
            cachedUser->SetLastTimeResultsChanged(gClock().Now());
          else
            kvWarnInternal(QStringLiteral("tCloudSync.DoGetResults: not tCloudCacheUser"));
          target->UpdateUsedCourseIDs();
        }
      }
      // The login user's temporary list is released before the user record is saved.
      loginResults.reset();
      user->SetCloudLastSyncServertime(aServerTimestamp);
      user->SaveToFile();
      if (invalid > 0)
        OSShowMessageHint(tOSMessageType::omtAlert,
                          OSFormat(QStringLiteral("Received %d invalid results for Cloud user \"%s\""),
                                   {invalid, user->CloudUsername()}),
                          QStringLiteral("These results are not included in statistics"));
    }

    if (!skippedUsers.isEmpty())
      OSShowMessageHint(tOSMessageType::omtAlert,
                        QStringLiteral("Received results for unknown Cloud users. These results have not been saved. "
                                       "Somehow the user list is out of sync"),
                        QStringLiteral("The skipped cloud users are:\r\n") + skippedUsers);
    // The login user's results are read again from the files when next needed.
    if (gResultsLoginUser)
      gResultsLoginUser->Clear();
    // At most one alert is queued: unsupported versions take precedence over unknown data.
    if (!unsupportedUsers.isEmpty())
      QueueAlert(gProgStr.Lines(5020) + QStringLiteral("\r\n\r\n") + gProgStr.Lines(5021) + QStringLiteral(" ") +
                 gProgStr.Lines(5023) + QStringLiteral("\r\n\r\n") + unsupportedUsers);
    else if (unknownDataCount > 0)
      QueueAlert(gProgStr.Lines(5020) + QStringLiteral("\r\n\r\n") + gProgStr.Lines(5021));
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tCloudSync.DoGetResults"), e);
  }
}
