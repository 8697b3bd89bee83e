#pragma once
// The online-service login's model: a manual login, going online again, refreshing the online
// user and logging off, each through the online synchroniser's login jobs (gCloudSync) or the
// kernel's logout; the login status text, the results still to be sent, and the service's web
// pages. One request at a time: a request while one runs is ignored.
//
// Main thread only.

#include "foundation/uBasicDef.h"
#include "online/uCloudSync.h"

#include <QString>

// The default personal account of the online service.
inline constexpr char cDefaultCloudAccount[] = "korvane";

class tVMCloudLogin
{
public:
  explicit tVMCloudLogin(tNotifyEvent aStatusChangeEvent);

  // The login user is logged in online or offline.
  bool IsLoggedIn() const;
  bool IsProcessing() const { return fIsProcessing; }
  // A manual login with the typed texts (trimmed of codes up to 32 at both ends); an empty
  // account with a user name holding "@" goes to the default account.
  void DoLogin(QString aAccountName, QString aUsername, QString aPassword, tPostSyncEvent aPostEvent);
  void DoGoOnline(tPostSyncEvent aPostEvent);
  void DoRefreshUser(tPostSyncEvent aPostEvent);
  // Logs off: False when a request runs.
  bool DoLogoff();
  void DoForgotPassword();
  void DoMoreInfo();
  void DoCloudDashboard();
  QString GetLoginStatusStr() const;
  // True when results wait for upload, with the text to show.
  bool GetResultsPending(QString& aResultsPendingInfo) const;
  void SendStatusChanged();

private:
  void SetProcessingDone(tSender aSender, bool aResult);
  void StartJob(tLoginUserSyncType aType, tPostSyncEvent aPostEvent, const QString& aCaller);

  bool fIsProcessing = false;
  tNotifyEvent fStatusChangeEvent;
};
