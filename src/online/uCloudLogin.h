#pragma once
// One online login as a job of the synchroniser (gCloudSync): the credentials, the kind of
// login, and the procedures to call when the job ends. The job is made by the caller, handed to
// tCloudSync::SyncLoginUser and owned by the synchroniser until it ends (uCloudSync_Login.cpp).

#include "online/uCloudSync.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// The result of taking the service's answer into the local login user.
enum class tCloudLoginResult : uint8_t { clrSuccess, clrNoAuth, clrNoConnection, clrFileError };
KV_ENUM_LAST(tCloudLoginResult, clrFileError)

using tPostSyncEventList = std::vector<tPostSyncEvent>;

class tLoginUserSyncData
{
public:
  // An automatic login takes the client settings' saved credentials (account and user name in
  // lower case); the other kinds take the login user's online account, user name and password.
  tLoginUserSyncData(tLoginUserSyncType aSyncType, tPostSyncEventList aPostSyncEvents);
  static std::unique_ptr<tLoginUserSyncData> CreateManualLogin(const QString& aAccountName, const QString& aUsername,
                                                               const QString& aPassword,
                                                               tPostSyncEventList aPostSyncEvents);
  tLoginUserSyncData(const tLoginUserSyncData&) = delete;
  tLoginUserSyncData& operator=(const tLoginUserSyncData&) = delete;

  void AddPostEvent(tPostSyncEvent aEvent);
  // The events from the last added to the first, each with the job as sender and LoginSuccess.
  void CallPostEvents();
  // Trims the three texts; an empty account with a user name containing "@" becomes "korvane".
  static void GetCredentials(QString& aAccountName, QString& aUsername, QString& aPassword);

  const QString& AccountName() const { return fAccount; }
  const QString& Username() const { return fUsername; }
  const QString& Password() const { return fPassword; }
  tLoginUserSyncType SyncType() const { return fSyncType; }
  bool LoginSuccess() const { return fLoginSuccess; }
  void SetLoginSuccess(bool aValue) { fLoginSuccess = aValue; }
  int PostEventCount() const { return int(fPostSyncEvents.size()); }

private:
  QString fAccount;
  QString fUsername;
  QString fPassword;
  tLoginUserSyncType fSyncType = tLoginUserSyncType::lstLoginManual;
  tPostSyncEventList fPostSyncEvents;
  bool fLoginSuccess = false;
};
