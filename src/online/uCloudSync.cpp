/*
 * Holds the synchroniser's shared parts: the providers that give it the local users and the cache
 * users, the wiring of the web connector's answers to this class's handlers, cancelling, and the
 * step that follows every finished request. Each answer ends in DoOnComplete. It moves a results
 * download on or cancels it, reports failures, and switches the login user between cloud-online
 * and cloud-offline. Kinds of failure that tend to come in bursts are shown once, and showing is
 * allowed again only after no request is pending. Until a provider is set, its look-up gives none,
 * so status changes and cloud mode are skipped.
 */
#include "online/uCloudSync.h"

#include "online/uCheckForUpdates.h"
#include "online/uCloudLogin.h"

#include "users/uLogin.h"
#include "users/uLoginUser.h"
#include "users/uResults_Lists.h"

std::unique_ptr<tCloudSync> gCloudSync;

namespace {

std::function<tMainUserFileList*()> gLocalUsersProvider;
std::function<tCloudCacheUsers*()> gCacheUsersProvider;

// None when the local-users provider is unset or gives none.
tLoginUser* LoginUser()
{
  tMainUserFileList* users = CloudSyncLocalUsers();
  return users ? users->LoginUser() : nullptr;
}

}  // namespace

void SetCloudSyncLocalUsers(std::function<tMainUserFileList*()> aProvider)
{
  gLocalUsersProvider = std::move(aProvider);
}

tMainUserFileList* CloudSyncLocalUsers()
{
  return gLocalUsersProvider ? gLocalUsersProvider() : nullptr;
}

void SetCloudSyncCacheUsers(std::function<tCloudCacheUsers*()> aProvider)
{
  gCacheUsersProvider = std::move(aProvider);
}

tCloudCacheUsers* CloudSyncCacheUsers()
{
  return gCacheUsersProvider ? gCacheUsersProvider() : nullptr;
}

// Both answers to assignment removal and edits only set fAssignmentChangeConfirmed, since their
// answers carry no data to take in.
tCloudSync::tCloudSync(tCloudLoginCompleteProc aOnLoginComplete, tBooleanNotifyEvent aOnPerformLogout)
    : fOnPerformLogout(std::move(aOnPerformLogout)), fOnLoginComplete(std::move(aOnLoginComplete))
{
  // The handlers of answers whose handling comes later are assigned as it lands; the
  // completion handlers are this class's.
  fWebConnector->OnComplete = [this](tWebConnectResult aResult, tAsyncHTTPSend* aRequest, tResponseData& aData) {
    DoOnComplete(aResult, aRequest, aData);
  };
  fWebConnector->OnPostResults = [this](tAsyncHTTPSend* aRequest, tResponseData& aData) {
    DoPostResults(aRequest, aData);
  };
  fWebConnector->OnDeleteResults = [this] { DoDeleteResults(); };
  fWebConnector->OnEditUser = [this](tAsyncHTTPSend* aRequest, int64_t aServerTimestamp) {
    DoEditUser(aRequest, aServerTimestamp);
  };
  fWebConnector->OnListUsers = [this](tCloudApiVersion aVersion, QIODevice& aList, int64_t aServerTimestamp) {
    DoListUsers(aVersion, aList, aServerTimestamp);
  };
  fWebConnector->OnGetResults = [this](tXMLresultResponse& aList, int64_t aServerTimestamp) {
    DoGetResults(aList, aServerTimestamp);
  };
  fWebConnector->OnGetAccountInfo = [this](tAsyncHTTPSend* aRequest, tResponseData& aData) {
    DoGetAccountInfo(aRequest, aData);
  };
  fWebConnector->OnListClasses = [this](tXMLclassList& aList) { DoListClasses(aList); };
  fWebConnector->OnListAssignments = [this](QIODevice& aList) { DoListAssignments(aList); };
  fWebConnector->OnAddAssignment = [this](QIODevice& aAssignment) { DoAddAssignment(aAssignment); };
  fWebConnector->OnRemoveAssignment = [this] { fAssignmentChangeConfirmed = true; };
  fWebConnector->OnEditAssignment = [this] { fAssignmentChangeConfirmed = true; };
  fWebConnector->OnListTutors = [this](tXMLtutorList& aList) { DoListTutors(aList); };
  fWebConnector->OnGetTutor = [this](tXMLtutorList& aList) { DoGetTutor(aList); };
}

tCloudSync::~tCloudSync()
{
  // Runs the shutdown work first, then sets the pointer that fSyncSelf points at to null, so
  // whoever holds it sees the synchroniser gone.
  PrepareForShutdown();
  *fSyncSelf = nullptr;
}

void tCloudSync::CancelRequests()
{
  // On top of the base class's cancelling, drops the queued results downloads and deletions and
  // ends an all-users download.
  tCloudSyncKV::CancelRequests();
  fResultsDownloadQueue.clear();
  fResultsDeletionQueue.clear();
  fAllUsersDownloading = false;
}

void tCloudSync::ShowOutdatedErrorMsg(tHTTPRequestCommandType aCommand, tWebConnectResult aResult,
                                      const QString& aOptionalText)
{
  tCloudSyncKV::ShowOutdatedErrorMsg(aCommand, aResult, aOptionalText);
  using enum tWebConnectResult;
  // Only these three outdated kinds also start an update check; other results get the message
  // alone.
  if (aResult == weAPIDeprecated || aResult == weRequestDeprecated || aResult == weRequestUnsupported)
    tUpdateCheck::CheckForUpdates();
}

void tCloudSync::CancelAllRequests(const QString& /*aCaller*/)
{
  // Nothing is cancelled when no request is pending.
  if (RequestCountPending() > 0)
    fWebConnector->CancelAllRequests();
}

void tCloudSync::UpdateOnlineStatus(tUserAuthentication aOnlineStatus)
{
  tLoginUser* user = LoginUser();
  // Without a login user, or when the status is unchanged, no status-changed event fires.
  if (!user || user->UserAuthentication() == aOnlineStatus)
    return;
  user->SetUserAuthentication(aOnlineStatus);
  if (fOnOnlineStatusChanged)
    fOnOnlineStatusChanged(this);
}

bool tCloudSync::IsCloudMode() const
{
  tMainUserFileList* users = CloudSyncLocalUsers();
  return users && users->CloudMode();
}

// These results concern the connection, account, login or API rather than one request, so many
// pending requests fail alike.
bool tCloudSync::IsOncePerBurst(tWebConnectResult aResult)
{
  using enum tWebConnectResult;
  switch (aResult) {
    case weNoConnection:
    case weInternalServerError:
    case weUnknownAccount:
    case weUnknownUser:
    case weInvalidPassword:
    case weAccountInactive:
    case weAPIDeprecated:
    case weAPIInvalid:
    case weMaintenance:
    case weSubscriptionInactive: return true;
    default: return false;
  }
}

void tCloudSync::ShowFailure(tHTTPRequestCommandType aCommand, tWebConnectResult aResult, tResponseData& aResponseData)
{
  using enum tWebConnectResult;
  // Other failures are shown every time they occur.
  if (!IsOncePerBurst(aResult)) {
    tWebConnector::ShowGeneralErrorMsg(aCommand, aResult, aResponseData.ErrorMessage);
    return;
  }
  // Shows only the first burst failure. For example, three requests fail with weNoConnection: the
  // first is shown and the other two stay silent. Once the last request completes and
  // RequestCountPending is 0, DoOnComplete sets fShowErrors back to true.
  if (!fShowErrors)
    return;
  fShowErrors = false;
  switch (aResult) {
    case weUnknownAccount:
    case weUnknownUser:
    case weInvalidPassword:
    case weAccountInactive:
    case weSubscriptionInactive: tWebConnector::ShowLoginErrorMsg(aResult, aResponseData.ErrorMessage); break;
    case weAPIDeprecated: ShowOutdatedErrorMsg(aCommand, aResult, aResponseData.ErrorMessage); break;
    case weAPIInvalid:
      ShowApiInvalidErrorMsg(aCommand, aResult, aResponseData.ApiVersion, aResponseData.ErrorMessage);
      break;
    default: tWebConnector::ShowGeneralErrorMsg(aCommand, aResult, aResponseData.ErrorMessage); break;
  }
}

void tCloudSync::DoOnComplete(tWebConnectResult aResult, tAsyncHTTPSend* aRequest, tResponseData& aResponseData)
{
  using enum tWebConnectResult;
  // A missing request, or a type outside the command range, falls back to ctCheckAccount. For
  // example, a type of -1 gives isCommand false and command ctCheckAccount.
  const int type = aRequest ? aRequest->RequestType() : -1;
  const bool isCommand = type >= 0 && type < EnumCount<tHTTPRequestCommandType>();
  const auto command = isCommand ? EnumFromOrd<tHTTPRequestCommandType>(type) : tHTTPRequestCommandType::ctCheckAccount;

  // The next queued results download starts only after a successful one; any failure cancels the
  // rest.
  if (isCommand && command == tHTTPRequestCommandType::ctGetResults) {
    if (aResult == weNoError)
      DrainResultsDownloadQueue();
    else
      CancelResultsDownload();
  }

  // weUserStale is handled here like success: no flag reset and no report.
  if (aResult != weNoError && aResult != weUserStale) {
    fAllUsersDownloading = false;
    // The marks stay in the files: the next upload offers the same results again.
    if (command == tHTTPRequestCommandType::ctPostResults)
      fResultsBeingUploaded.reset();
    if (command == tHTTPRequestCommandType::ctGetResults && aResult == weUserNotExists) {
      // reported by the results download itself
    } else if (aResult == weTutorNotFound) {
      DoTutorNotExists(aResponseData.ErrorAdditional);
    } else if (aResult == weTutorAlreadyExists) {
      // the course-file upload asks the user
    } else {
      // Failures are reported only while the progress display is showing.
      iProgressGUI* progress = gGetProgressGUI ? gGetProgressGUI() : nullptr;
      if (progress && progress->IsShowing())
        ShowFailure(command, aResult, aResponseData);
    }
  }

  // A lost connection moves an online user to offline, and any success moves an offline user back
  // to online.
  if (LoginUser()) {
    const tUserAuthentication status = LoginUser()->UserAuthentication();
    if (aResult == weNoConnection && status == tUserAuthentication::uaCloudOnline)
      UpdateOnlineStatus(tUserAuthentication::uaCloudOffline);
    else if (aResult == weNoError && status == tUserAuthentication::uaCloudOffline)
      UpdateOnlineStatus(tUserAuthentication::uaCloudOnline);
  }

  // Re-enables the once-per-burst reports only when the last pending request has finished.
  if (RequestCountPending() == 0)
    fShowErrors = true;
}
