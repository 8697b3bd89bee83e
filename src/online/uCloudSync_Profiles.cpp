// Profile synchronisation: the login user's own profile goes up when it changed; the account's
// changed profiles come down page by page into the cache of online users.
#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "online/uCloudSync.h"
#include "users/uCloudCacheUsers.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"

#include <QBuffer>

#include <stdexcept>

namespace {

// Returns null when there is no local user list or it has no login user; each caller in this file
// stops on null.
tLoginUser* ProfileLoginUser()
{
  tMainUserFileList* users = CloudSyncLocalUsers();
  return users ? users->LoginUser() : nullptr;
}

}  // namespace

// Sends the login user's profile through EditUser, whose answer runs DoEditUser. Nothing is sent
// outside cloud mode, during shutdown, without a login user, while this method is already
// serialising, or while an edit-user request is pending. Without aForceUpload it also stops unless
// IsCloudUserDataChanged reports a change.
void tCloudSync::UploadLoginUser(bool aForceUpload, bool aOnExit)
{
  if (!IsCloudMode()) {
    kvWarnInternal(QStringLiteral("tCloudSync.UploadLoginUser: Not in cloud mode"));
    return;
  }
  tLoginUser* user = ProfileLoginUser();
  if (InShutdown() || !user)
    return;
  if (fUploadUserExecuting) {
    ReportInternalError(
        QStringLiteral("tCloudSync.UploadLoginUser"),
        OSFormat(
            QStringLiteral(
                "_ERR_tCloudSync.UploadLoginUser: LoginUser:%s if this happens: also exit on fUploadUserExecuting"),
            {user->CloudUsername()}),
        __FILE__, __LINE__);
    return;
  }
  if (gAsyncHTTPManager && gAsyncHTTPManager->IsCommandPending(int(tHTTPRequestCommandType::ctEditUser)))
    return;
  tAsyncHTTPSend* request = nullptr;
  try {
    if (!aForceUpload && !user->IsCloudUserDataChanged(CloudApiVersion(), aOnExit, false, aOnExit,
                                                       QStringLiteral("tCloudSync.UploadLoginUser")))
      return;
    // Set only once a send is decided, and cleared on the normal path and in the handler alike, so
    // a thrown serialisation error does not block later uploads.
    fUploadUserExecuting = true;
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    const tUserXMLSections sections{tUserXMLSection::uxTimestamp, tUserXMLSection::uxClassData,
                                    tUserXMLSection::uxAssignmentstates, tUserXMLSection::uxUserData};
    if (!user->SaveToXMLStream(CloudApiVersion(), sections, true, tXMLMode::xmlCloud, stream, false))
      throw std::runtime_error("the profile could not be written");
    // Writing left the position at the end; without the rewind EditUser would read an empty
    // stream.
    stream.seek(0);
    request = fWebConnector->EditUser(stream);
    fUploadUserExecuting = false;
  } catch (const std::exception& e) {
    fUploadUserExecuting = false;
    OSShowException(tOSMessageType::omtException, QStringLiteral("tCloudSync.UploadLoginUser"), e);
  }
  // On exit the call blocks in WaitForSyncOperations instead of leaving the sent edit in flight.
  if (aOnExit && request)
    WaitForSyncOperations(QStringLiteral("tCloudSync.UploadLoginUser:"), QString(), -1, false);
}

// Stores the service's timestamp as the profile's last-modified time and saves the file before
// resetting the changed mark, so the next unforced UploadLoginUser skips until the profile changes
// again.
void tCloudSync::DoEditUser(tAsyncHTTPSend* /*aRequest*/, int64_t aServerTimestamp)
{
  tLoginUser* user = ProfileLoginUser();
  if (!user)
    return;
  user->SetCloudProfileLastModified(aServerTimestamp);
  user->SaveToFile();
  user->ResetCloudUserDataChanged(CloudApiVersion());
}

// Blocking: waits for earlier sync operations, switches the cache to the connector's account when
// needed, asks for users changed since the cache's last sync server time, then waits while
// DoListUsers follows the pages. Returns false without sending during shutdown, without a cache,
// or while a download already runs.
bool tCloudSync::DownloadAllModifiedUsersSync()
{
  if (InShutdown())
    return false;
  tCloudCacheUsers* cache = CloudSyncCacheUsers();
  if (!cache) {
    ReportInternalError(QStringLiteral("tCloudSync.DownloadAllModifiedUsersSync"),
                        QStringLiteral("tCloudSync.DownloadAllModifiedUsers: gCloudCacheUsers not assigned"), __FILE__,
                        __LINE__);
    return false;
  }
  if (fAllUsersDownloading)
    return false;
  fAllUsersDownloading = true;
  // -1 tells DoListUsers that no page has answered yet.
  fListUsersServerTimestamp = -1;
  fListUsersComplete = false;
  WaitForSyncOperations(QStringLiteral("tCloudSync.DownloadAllModifiedUsersSync: before"), QString(), -1, true);
  if (cache->LoadedAccountName() != fWebConnector->Account())
    cache->LoadAccountUsers(fWebConnector->Account());
  fAllCloudUsersCounter = 0;
  fWebConnector->ListUsers(QString(), QString::number(cache->LastSyncServertime()), QString());
  WaitForSyncOperations(QStringLiteral("tCloudSync.DownloadAllModifiedUsersSync"), gProgStr.Lines(7040), -1, true);
  return true;
}

// Handles one page: PreprocessCloudXMLList reads the next-page cursor and total, then the stream
// is rewound for merging. With a cursor the next page is requested before this one merges with no
// sync time (-1); the page without a cursor merges with the first page's server time and marks the
// list complete. Three pages: pages one and two merge with -1, page three with page one's
// timestamp.
void tCloudSync::DoListUsers(tCloudApiVersion aCloudApiVersion, QIODevice& aUserProfileList, int64_t aServerTimestamp)
{
  tCloudCacheUsers* cache = CloudSyncCacheUsers();
  if (!cache)
    return;
  int total = 0;
  aUserProfileList.seek(0);
  const QString cursor = cache->PreprocessCloudXMLList(aUserProfileList, total);
  if (fListUsersServerTimestamp < 0)
    fListUsersServerTimestamp = aServerTimestamp;
  aUserProfileList.seek(0);
  int merged = 0;
  if (!cursor.isEmpty()) {
    fWebConnector->ListUsers(QString(), QString::number(cache->LastSyncServertime()), cursor);
    // The bar shows users merged before this page out of the reported total.
    iProgressGUI* progress = gGetProgressGUI ? gGetProgressGUI() : nullptr;
    if (progress && progress->IsShowing() && total > 0) {
      progress->SetIndeterminate(false);
      progress->SetMax(total);
      progress->SetValue(fAllCloudUsersCounter);
    }
    merged = cache->UpdateUsersFromCloudXMLList(aCloudApiVersion, aUserProfileList, -1);
  } else {
    fAllUsersDownloading = false;
    merged = cache->UpdateUsersFromCloudXMLList(aCloudApiVersion, aUserProfileList, fListUsersServerTimestamp);
    fListUsersComplete = true;
  }
  fAllCloudUsersCounter += merged;
}

bool tCloudSync::DownloadAllUsersSync()
{
  tCloudCacheUsers* cache = CloudSyncCacheUsers();
  // A download that cannot start leaves every cached user in place.
  if (InShutdown() || fAllUsersDownloading || !cache)
    return false;
  // PrepareForCleanup runs before the download so CleanupLocalCloudUsers can tell which users the
  // pages touched.
  cache->PrepareForCleanup();
  const bool started = DownloadAllModifiedUsersSync();
  // Only a download that saw its last page knows every user that is online.
  if (started && fListUsersComplete)
    cache->CleanupLocalCloudUsers();
  return started;
}
