// Results upload: the login user's results marked for upload go to the online service in one
// postresults request; its confirmation clears the marks in the user's result files.
#include "foundation/uClock.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uBaseUtils.h"
#include "online/uCloudSync.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"
#include "users/uResults_Lists.h"

#include <stdexcept>

namespace {

// Null without a local user list or login user; each caller stops on null.
tLoginUser* ResultsOwner()
{
  tMainUserFileList* users = CloudSyncLocalUsers();
  return users ? users->LoginUser() : nullptr;
}

}  // namespace

// True only while the HTTP manager holds a pending postresults request.
bool tCloudSync::IsResultUploadInProgress()
{
  return gAsyncHTTPManager && gAsyncHTTPManager->IsCommandPending(int(tHTTPRequestCommandType::ctPostResults));
}

// Loads the login user's results not yet submitted since its last local sync time, drops invalid
// ones, writes each in the cloud result version and posts them in one request. The loaded list
// stays in fResultsBeingUploaded until DoPostResults clears their upload marks in the files.
// Nothing starts outside cloud mode, while this method runs, while a postresults request is
// pending, or without a login user.
void tCloudSync::UploadResultsAsync(const QString& aCaller)
{
  if (!IsCloudMode()) {
    kvWarnInternal(OSFormat(QStringLiteral("tCloudSync.UploadResultsAsync: Not in cloud mode Caller:%s"), {aCaller}));
    return;
  }
  if (fUploadResultsExecuting) {
    ReportInternalError(
        QStringLiteral("tCloudSync.UploadResultsAsync"),
        QStringLiteral("_ERR_tCloudSync.UploadResultsAsync: if this happens: also exit on fUploadResultsExecuting"),
        __FILE__, __LINE__);
    return;
  }
  if (IsResultUploadInProgress())
    return;
  tLoginUser* user = ResultsOwner();
  if (!user)
    return;
  if (fResultsBeingUploaded) {
    kvWarnInternal(QStringLiteral("tCloudSync.UploadResultsAsync: fResultsBeingUploaded is not nil"));
    fResultsBeingUploaded.reset();
  }
  fUploadResultsExecuting = true;
  try {
    fResultsBeingUploaded = std::make_unique<tResultsLoginUser>(user->UserID());
    tXMLresultlist list;
    list.Username = user->CloudUsername();
    // A load error is shown but does not stop the upload: whatever loaded is still processed.
    try {
      fResultsBeingUploaded->LoadUnsubmittedCloudResults(user->CloudLastSyncLocaltime());
      const int invalid = fResultsBeingUploaded->RemoveInvalidResults();
      if (invalid > 0)
        OSShowMessageHint(
            tOSMessageType::omtAlert,
            OSFormat(QStringLiteral("%d results were invalid and therefore not uploaded to Korvane Cloud"), {invalid}),
            QString());
    } catch (const std::exception& e) {
      OSShowException(tOSMessageType::omtExceptionInternal,
                      QStringLiteral("tCloudSync.UploadResultsAsync: Error loading results"), e);
    }

    const tResultDataVersion version = gPath.CloudResultVersion();
    for (int i = 0; i < fResultsBeingUploaded->Count(); ++i) {
      tResultInfo* result = fResultsBeingUploaded->Items(i);
      try {
        // The mark is cleared only in this in-memory copy; the files change when DoPostResults
        // handles the confirmation.
        result->SetOption(tResultOption::roDoUpload, false);
        result->DataChanged();
        tXMLresultData item;
        item.Localtime = DateTimeToFixed32(result->DateTime());
        item.AssignedCourseResult = result->GetOption(tResultOption::roTeacherAssigned);
        item.DataVersion = version;
        // A result that cannot be written is left out of the request but stays in
        // fResultsBeingUploaded.
        if (!result->WriteToBytes(item.DataBin, version))
          throw std::runtime_error("the result has no form in the cloud data version");
        list.ResultList.push_back(std::move(item));
      } catch (const std::exception& e) {
        OSShowException(tOSMessageType::omtExceptionInternal,
                        QStringLiteral("tCloudSync.UploadResults: Error processing result"), e);
      }
    }

    // An empty request is never posted, and the held list is dropped then too.
    if (list.ResultList.empty())
      fResultsBeingUploaded.reset();
    else if (!fWebConnector->PostResults(list, gClock().Now()))
      fResultsBeingUploaded.reset();  // not sent: nothing will answer
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtExceptionInternal, QStringLiteral("tCloudSync.UploadResults"), e);
  }
  fUploadResultsExecuting = false;
}

void tCloudSync::UploadResultsSync(const QString& aCaller)
{
  if (InShutdown())
    return;
  // The first wait lets a pending postresults finish, since UploadResultsAsync skips while one is
  // pending; the second waits for this upload's answer.
  WaitForSyncOperations(QStringLiteral("tCloudSync.UploadResultsSync"), QString(), -1, true);
  UploadResultsAsync(QStringLiteral("tCloudSync.UploadResultsSync:") + aCaller);
  WaitForSyncOperations(QStringLiteral("tCloudSync.UploadResultsSync"), QString(), -1, true);
}

// Counts with a temporary list loaded by the same rule as an upload, before invalid results are
// removed.
int tCloudSync::CountResultsToUpload()
{
  tLoginUser* user = ResultsOwner();
  if (!user)
    return 0;
  tResultsLoginUser results(user->UserID());
  results.LoadUnsubmittedCloudResults(user->CloudLastSyncLocaltime());
  return results.Count();
}

void tCloudSync::DoPostResults(tAsyncHTTPSend* aRequest, tResponseData& /*aResponseData*/)
{
  tLoginUser* user = ResultsOwner();
  // The local sync time takes the request's timestamp, the clock time passed to PostResults, which
  // the next LoadUnsubmittedCloudResults call receives.
  if (user && aRequest)
    user->SetCloudLastSyncLocaltime(aRequest->Timestamp());
  if (!fResultsBeingUploaded) {
    kvWarnInternal(QStringLiteral("tCloudSync.DoPostResults: fResultsBeingUploaded not assigned"));
    return;
  }
  if (user) {
    bool cleared = false;
    try {
      tResultsLoginUser stored(user->UserID());
      // Clears the upload mark in the stored files for the results that were sent.
      cleared = stored.ClearDoUploadFlag(*fResultsBeingUploaded);
      if (!cleared)
        kvWarnInternal(QStringLiteral("tCloudSync.DoPostResults: Could not open login-users result file."));
    } catch (const std::exception& e) {
      OSShowException(tOSMessageType::omtExceptionInternal, QStringLiteral("tCloudSync.DoPostResults"), e);
      cleared = false;
    }
    if (cleared && fResultsBeingUploaded->Count() > 0)
      kvWarnInternal(OSFormat(QStringLiteral("tCloudSync.DoPostResults: lSuccess:%d fResultsBeingUploaded.Count:%d"),
                              {int(cleared), fResultsBeingUploaded->Count()}));
  }
  // Dropped on every path past the check so the next UploadResultsAsync finds no leftover list.
  fResultsBeingUploaded.reset();
}
