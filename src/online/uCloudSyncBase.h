#pragma once
// The core of the online synchronisers: a web connector of the online service, the credentials,
// the modal wait in the progress dialog and the handling of completed requests.
//
// Main thread only. Answers reach the handlers through the request table's synchronised calls,
// inside the message loop of a wait or of the application.

#include "online/uCloudConnect.h"
#include "online/uVMProgress.h"

#include <QString>

#include <memory>

class tUserInfo;

class tCloudSyncBase
{
public:
  tCloudSyncBase();
  // Runs PrepareForShutdown (a derived class runs it in its own destructor first, so that its
  // own CancelRequests is the one that runs).
  virtual ~tCloudSyncBase();
  tCloudSyncBase(const tCloudSyncBase&) = delete;
  tCloudSyncBase& operator=(const tCloudSyncBase&) = delete;

  // Virtual operations, in slot order.
  // Sets the progress dialog's modal result, which ends a running wait.
  virtual void SetProgressModalResult(int aModalResult);
  // weAPIDeprecated, weRequestDeprecated, weRequestUnsupported: the general error message.
  virtual void ShowOutdatedErrorMsg(tHTTPRequestCommandType aCommand, tWebConnectResult aResult,
                                    const QString& aOptionalText = QString());
  // weAPIInvalid: the general error message (the version is not shown).
  virtual void ShowApiInvalidErrorMsg(tHTTPRequestCommandType aCommand, tWebConnectResult aResult,
                                      tCloudApiVersion aApiVersion, const QString& aOptionalText = QString());
  // Cancels every request of the process-wide table.
  virtual void CancelRequests();

  bool FailSilently() const { return fFailSilently; }
  void SetFailSilently(bool aValue) { fFailSilently = aValue; }
  bool InShutdown() const { return fInShutdown; }
  void SetInShutdown(bool aValue) { fInShutdown = aValue; }
  bool LastOperationSuccessful() const { return fLastOperationSuccessful; }
  void SetLastOperationSuccessful(bool aValue) { fLastOperationSuccessful = aValue; }
  tWebConnector& WebConnector() { return *fWebConnector; }

  // The progress dialog reset to the main window, with this synchroniser's cancel handler;
  // nullptr while no dialog accessor is registered.
  iProgressGUI* SyncProgressForm();

  // Sets InShutdown, cancels the requests and ends a showing wait with "cancelled".
  void PrepareForShutdown();
  // The connector's account, user name and password (the connector trims the last two).
  void SetCloudCredentials(const QString& aAccount, const QString& aUsername, const QString& aPassword);
  // True when requests are pending or the progress dialog is showing (the second with a warning).
  bool IsWaitingForSyncOperations(const QString& aCaller);
  // The modal wait: True when it ended with every command request done (modal result 6), at
  // once when nothing is pending or during shutdown; False at once when an answer handled as the
  // wait began ended its operation with a failure.
  bool WaitForSyncOperations(const QString& aCaller, const QString& aProgressText, int aProgressMax, bool aShow);
  // Configures the dialog as the wait does and shows it without waiting.
  void ShowSyncProgress(const QString& aProgressText, int aProgressMax, bool aShow);
  // Advances a showing determinate dialog; a non-empty format gets the new value and the maximum.
  void StepSyncProgress(int aStep, const QString& aFormat);

  // Handlers (public for the tests).
  // The base completion handler of every request of the connector.
  virtual void DoOnComplete(tWebConnectResult aResult, tAsyncHTTPSend* aRequest, tResponseData& aResponseData);
  void DoOnAllCommandRequestsComplete(tAsyncHTTPSend* aSender);
  // The dialog's cancel button: queues "cancelled" to the main thread.
  void DoOnProgressCancel(tSender aSender);

protected:
  // Steps 3 to 5 of the wait on a dialog.
  void ConfigureProgress(iProgressGUI& aProgress, const QString& aProgressText, int aProgressMax, bool aShow);
  static int RequestCountPending();
  // An internal error met while handling a request or an answer: reported as an internal
  // exception at aLocation and not passed on, so that it never reaches the user as a failure of
  // the online service.
  static void ReportInternalError(const QString& aLocation, const QString& aText, const char* aFile, int aLine);

  bool fFailSilently = false;
  bool fInShutdown = false;
  std::unique_ptr<tWebConnector> fWebConnector;
  bool fLastOperationSuccessful = false;

private:
  // While the wait hands answers that have already arrived to their handlers, the modal result a
  // handler sets (a failure path's "no") is kept here, so that the wait does not report success
  // for an operation whose answer failed before the dialog could show (-1: none was set).
  bool fDeliveringBeforeWait = false;
  int fResultWhileDelivering = -1;
  // Queued calls hold a weak reference: one that arrives after the synchroniser is gone does nothing.
  std::shared_ptr<tCloudSyncBase*> fSelf;
};

// The synchroniser of this program: the API version and the installation's client id.
class tCloudSyncKV : public tCloudSyncBase
{
public:
  tCloudApiVersion CloudApiVersion() const { return fWebConnector->ApiVersion(); }
  const QString& ClientID() const { return fWebConnector->ClientID(); }
  void SetClientID(const QString& aValue) { fWebConnector->SetClientID(aValue); }
  using tCloudSyncBase::SetCloudCredentials;
  // The user's online account name, online user name and stored password.
  void SetCloudCredentials(const tUserInfo& aUser);
};
