#pragma once
// A batch update of other users' profiles (a teacher's changed class data for many students):
// the profiles of the queued names are sent (edituser) or fetched (getuser), keeping at most five
// requests of the shared table pending. Lives for one batch; freeing it cancels every request.

#include "online/uCloudSyncBase.h"
#include "users/uUserXML.h"

#include <QStringList>

class tQueuedCloudUserUpdate : public tCloudSyncKV
{
public:
  explicit tQueuedCloudUserUpdate(tUserXMLSections aUpdateSections);
  ~tQueuedCloudUserUpdate() override;

  // Adds the name to both queues (sorted, duplicates ignored).
  void QueueUser(const QString& aUsername);
  void QueueUsers(const QStringList& aUsernameList);
  void ClearQueue();
  // Sends the edit queue and waits; True only when the wait ended well and no request failed.
  bool EditUsersSync();
  // Fetches the profiles of the get queue into the cached users and waits; the same result.
  bool GetUsersSync();

  void DrainEditQueue();
  void DrainGetQueue();
  void DoEditUser(tAsyncHTTPSend* aRequest, int64_t aServerTimestamp);
  void DoGetUser(const QString& aUsername, QIODevice& aUserProfile);

  const QStringList& EditQueue() const { return fEditQueue; }
  const QStringList& GetQueue() const { return fGetQueue; }

private:
  static void AddSorted(QStringList& aList, const QString& aName);

  QStringList fEditQueue;
  QStringList fGetQueue;
  tUserXMLSections fUpdateSections;
};
