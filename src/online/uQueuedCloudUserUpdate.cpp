/*
 * Queues usernames, then sends (edituser) or fetches (getuser) their profiles through the
 * inherited web connector, a few requests at a time. EditUsersSync and GetUsersSync set
 * fLastOperationSuccessful, start one drain and block in WaitForSyncOperations. The OnEditUser and
 * OnGetUser callbacks installed in the constructor then top the pending requests back up from the
 * queue, but only while fLastOperationSuccessful stays true. Names must therefore be queued before
 * either sync method is called.
 */
#include "online/uQueuedCloudUserUpdate.h"

#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "online/uCloudSync.h"
#include "users/uCloudCacheUsers.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"

#include <QBuffer>

#include <algorithm>

namespace {

// Each drain sends at most this number minus RequestCountPending, so with 3 pending it sends 2,
// and with 5 or more it sends none.
constexpr int cMaxPendingRequests = 5;

}  // namespace

// The callbacks capture this, which is why the destructor calls PrepareForShutdown before the
// object goes away.
tQueuedCloudUserUpdate::tQueuedCloudUserUpdate(tUserXMLSections aUpdateSections) : fUpdateSections(aUpdateSections)
{
  if (gCloudSync)
    fWebConnector->SetApiVersion(gCloudSync->CloudApiVersion());
  fWebConnector->OnEditUser = [this](tAsyncHTTPSend* aRequest, int64_t aServerTimestamp) {
    DoEditUser(aRequest, aServerTimestamp);
  };
  fWebConnector->OnGetUser = [this](const QString& aUsername, QIODevice& aProfile) { DoGetUser(aUsername, aProfile); };
  // Credentials come from the logged-in local user when there is one; otherwise none are set here.
  tMainUserFileList* users = CloudSyncLocalUsers();
  if (users && users->LoginUser())
    SetCloudCredentials(*users->LoginUser());
}

tQueuedCloudUserUpdate::~tQueuedCloudUserUpdate()
{
  PrepareForShutdown();
}

void tQueuedCloudUserUpdate::AddSorted(QStringList& aList, const QString& aName)
{
  // A binary search keeps the list sorted and skips a name already present: adding "b" to
  // ["a","c"] inserts at index 1, and adding "a" again does nothing. The order is QString's
  // case-sensitive operator<.
  auto at = std::lower_bound(aList.begin(), aList.end(), aName);
  if (at == aList.end() || *at != aName)
    aList.insert(at, aName);
}

void tQueuedCloudUserUpdate::QueueUser(const QString& aUsername)
{
  AddSorted(fEditQueue, aUsername);
  AddSorted(fGetQueue, aUsername);
}

void tQueuedCloudUserUpdate::QueueUsers(const QStringList& aUsernameList)
{
  for (const QString& name : aUsernameList)
    QueueUser(name);
}

void tQueuedCloudUserUpdate::ClearQueue()
{
  fEditQueue.clear();
  fGetQueue.clear();
}

void tQueuedCloudUserUpdate::DrainEditQueue()
{
  tCloudCacheUsers* cache = CloudSyncCacheUsers();
  const int steps = cMaxPendingRequests - RequestCountPending();
  for (int i = 0; i < steps && !fEditQueue.isEmpty(); ++i) {
    const QString name = fEditQueue.takeFirst();
    tCloudCacheUser* user = cache ? cache->SearchLoadUser(name) : nullptr;
    // A name missing from the cache is taken off the queue and still uses up one of the steps.
    if (!user)
      continue;  // the step is used up
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    // Only the sections in fUpdateSections are written, in cloud mode; if the save fails, the name
    // is dropped like a missing user.
    if (!user->SaveToXMLStream(CloudApiVersion(), fUpdateSections, true, tXMLMode::xmlCloud, stream, false))
      continue;
    // The rewind lets the connector read the XML from its first byte.
    stream.seek(0);
    fWebConnector->EditUser(stream);
  }
}

void tQueuedCloudUserUpdate::DrainGetQueue()
{
  const int steps = cMaxPendingRequests - RequestCountPending();
  for (int i = 0; i < steps && !fGetQueue.isEmpty(); ++i)
    fWebConnector->GetUser(fGetQueue.takeFirst());
}

void tQueuedCloudUserUpdate::DoEditUser(tAsyncHTTPSend* /*aRequest*/, int64_t /*aServerTimestamp*/)
{
  if (fLastOperationSuccessful)
    DrainEditQueue();
}

void tQueuedCloudUserUpdate::DoGetUser(const QString& aUsername, QIODevice& aUserProfile)
{
  tCloudCacheUsers* cache = CloudSyncCacheUsers();
  // A reply is applied only to a user already in the cache (FindUsername, not SearchLoadUser), and
  // it is saved to file only when the load succeeded.
  if (tCloudCacheUser* user = cache ? cache->FindUsername(aUsername) : nullptr) {
    aUserProfile.seek(0);
    if (user->LoadFromXMLStream(CloudApiVersion(), tXMLMode::xmlCloud, aUserProfile, false))
      user->SaveToFile();
  }
  if (fLastOperationSuccessful)
    DrainGetQueue();
}

bool tQueuedCloudUserUpdate::EditUsersSync()
{
  if (fUpdateSections.IsEmpty()) {
    ReportInternalError(
        QStringLiteral("tQueuedCloudUserUpdate.EditUsersSync"),
        QStringLiteral(
            "tQueuedCloudUserUpdate.EditUsers: Trying to update users but no profile sections were selected."),
        __FILE__, __LINE__);
    return false;
  }
  // The flag is reset before draining, so the first batch is sent even after an earlier failed
  // batch.
  fLastOperationSuccessful = true;
  DrainEditQueue();
  const bool waited =
      WaitForSyncOperations(QStringLiteral("tQueuedCloudUserUpdate.EditUsersSync"), gProgStr.Lines(7040), -1, true);
  return waited && fLastOperationSuccessful;
}

bool tQueuedCloudUserUpdate::GetUsersSync()
{
  fLastOperationSuccessful = true;
  DrainGetQueue();
  const bool waited =
      WaitForSyncOperations(QStringLiteral("tQueuedCloudUserUpdate.GetUsersSync"), gProgStr.Lines(7056), -1, true);
  return waited && fLastOperationSuccessful;
}
