/*
 * Implements the synchroniser core. The constructor routes the connector's completion callbacks to
 * DoOnComplete and DoOnAllCommandRequestsComplete, which end a running modal wait by setting the
 * progress dialog's modal result: No on a failure, Yes once every command request is done.
 * WaitForSyncOperations first lets answers that have already arrived reach their handlers, then
 * shows the dialog modally and reports whether it ended with Yes. fSelf points at this object and
 * is nulled by the destructor, so cancel clicks and queued calls holding a weak copy do nothing
 * afterwards. PrepareForShutdown sets fInShutdown, which makes waits return at once.
 */
#include "online/uCloudSyncBase.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "users/uUserInfo.h"

#include <QCoreApplication>
#include <QThread>

tCloudSyncBase::tCloudSyncBase()
    : fWebConnector(std::make_unique<tWebConnector>()), fSelf(std::make_shared<tCloudSyncBase*>(this))
{
  // The lambdas capture the raw this pointer; the connector is owned by fWebConnector, so it is
  // destroyed together with this object.
  fWebConnector->OnComplete = [this](tWebConnectResult aResult, tAsyncHTTPSend* aRequest, tResponseData& aData) {
    DoOnComplete(aResult, aRequest, aData);
  };
  fWebConnector->OnAllCommandRequestsComplete = [this](tAsyncHTTPSend* aSender) {
    DoOnAllCommandRequestsComplete(aSender);
  };
}

tCloudSyncBase::~tCloudSyncBase()
{
  // Runs before *fSelf is nulled, so a cancel that is still queued finds the synchroniser gone and
  // does nothing.
  PrepareForShutdown();
  *fSelf = nullptr;
}

void tCloudSyncBase::ReportInternalError(const QString& aLocation, const QString& aText, const char* aFile, int aLine)
{
  // OSAssertHandler may throw; the exception is caught and shown as an internal exception at
  // aLocation instead of propagating.
  try {
    OSAssertHandler(aText, aFile, aLine);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtExceptionInternal, aLocation, e);
  }
}

void tCloudSyncBase::SetProgressModalResult(int aModalResult)
{
  // During the delivery loop at the start of a wait, no dialog may be showing, so the result is
  // also recorded for WaitForSyncOperations to return.
  if (fDeliveringBeforeWait)
    fResultWhileDelivering = aModalResult;
  // Without a registered accessor, only the recorded result (if any) remains.
  if (iProgressGUI* progress = gGetProgressGUI ? gGetProgressGUI() : nullptr)
    progress->SetModalResult(aModalResult);
}

void tCloudSyncBase::ShowOutdatedErrorMsg(tHTTPRequestCommandType aCommand, tWebConnectResult aResult,
                                          const QString& aOptionalText)
{
  tWebConnector::ShowGeneralErrorMsg(aCommand, aResult, aOptionalText);
}

void tCloudSyncBase::ShowApiInvalidErrorMsg(tHTTPRequestCommandType aCommand, tWebConnectResult aResult,
                                            tCloudApiVersion /*aApiVersion*/, const QString& aOptionalText)
{
  tWebConnector::ShowGeneralErrorMsg(aCommand, aResult, aOptionalText);
}

void tCloudSyncBase::CancelRequests()
{
  if (gAsyncHTTPManager)
    gAsyncHTTPManager->CancelAll(-1);
}

iProgressGUI* tCloudSyncBase::SyncProgressForm()
{
  iProgressGUI* progress = gNewProgressGUI ? gNewProgressGUI() : nullptr;
  if (progress) {
    // A weak copy: a click that comes after the destructor finds *alive null and is ignored.
    std::weak_ptr<tCloudSyncBase*> self = fSelf;
    progress->SetCancelClickEvent([self](tSender aSender) {
      if (auto alive = self.lock(); alive && *alive)
        (*alive)->DoOnProgressCancel(aSender);
    });
  }
  return progress;
}

void tCloudSyncBase::PrepareForShutdown()
{
  // Set before cancelling, so a wait that is still pumping events returns True at once.
  fInShutdown = true;
  CancelRequests();
  // The dialog as it is: a reset would take it away from a wait that is showing it.
  iProgressGUI* progress = gGetProgressGUI ? gGetProgressGUI() : nullptr;
  if (progress && progress->IsShowing())
    SetProgressModalResult(cModalResultCancel);
}

void tCloudSyncBase::SetCloudCredentials(const QString& aAccount, const QString& aUsername, const QString& aPassword)
{
  fWebConnector->SetAccount(aAccount);
  fWebConnector->SetUsername(aUsername);
  fWebConnector->SetPassword(aPassword);
}

int tCloudSyncBase::RequestCountPending()
{
  return gAsyncHTTPManager ? gAsyncHTTPManager->RequestCountPending() : 0;
}

bool tCloudSyncBase::IsWaitingForSyncOperations(const QString& aCaller)
{
  const int pending = RequestCountPending();
  if (pending > 0)
    return true;
  iProgressGUI* progress = gGetProgressGUI ? gGetProgressGUI() : nullptr;
  // Reached only when nothing is pending, so the message always reports Visible 1 and a pending
  // count of 0.
  if (progress && progress->IsShowing()) {
    kvWarnInternal(OSFormat(QStringLiteral("tCloudSyncBase.IsWaitingForSyncOperations: Already Showing ProgressForm "
                                           "Caller:%s SyncProgressForm.Visible:%d RequestCountPending:%d"),
                            {aCaller, 1, pending}));
    return true;
  }
  return false;
}

void tCloudSyncBase::ConfigureProgress(iProgressGUI& aProgress, const QString& aProgressText, int aProgressMax,
                                       bool aShow)
{
  // For example, aProgressMax 10 gives a determinate bar at 1 of 10; 0 or -1, as the callers pass,
  // gives an indeterminate bar.
  if (aProgressMax > 0) {
    aProgress.SetIndeterminate(false);
    aProgress.SetMax(aProgressMax);
    aProgress.SetValue(1);
  } else {
    aProgress.SetIndeterminate(true);
  }
  // An empty text keeps the text of a dialog that is already showing; only a hidden dialog gets
  // the default string 7002.
  if (!aProgressText.isEmpty())
    aProgress.SetText(aProgressText);
  else if (!aProgress.IsShowing())
    aProgress.SetText(gProgStr.Lines(7002));
  aProgress.SetShowEnabled(aShow);
}

bool tCloudSyncBase::WaitForSyncOperations(const QString& aCaller, const QString& aProgressText, int aProgressMax,
                                           bool aShow)
{
  // The result is ignored; the call is made only for its warning when a dialog is already showing.
  IsWaitingForSyncOperations(QStringLiteral("tCloudSyncBase.WaitForSyncOperations: ") + aCaller);
  // An answer that has arrived but is still on its way to its handler belongs to the operation
  // waited for: let it be handled first, so that a finished wait means its handler has run
  // (otherwise a synchronous upload could return before its confirmation cleared the marks).
  // The handler may start further requests; those are waited for below.
  // A handler that ends the operation with a failure sets a modal result while no dialog shows:
  // that result is the wait's.
  fResultWhileDelivering = -1;
  // Delivery is pumped only on the application's own thread; on any other thread this loop is
  // skipped.
  if (gAsyncHTTPManager && QCoreApplication::instance() &&
      QThread::currentThread() == QCoreApplication::instance()->thread()) {
    fDeliveringBeforeWait = true;
    // Each pass processes events for up to 10 ms. The loop stops on shutdown, when a handler
    // starts a new request, or when nothing is left awaiting delivery.
    while (!fInShutdown && RequestCountPending() == 0 && gAsyncHTTPManager->RequestCountAwaitingDelivery() > 0)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    fDeliveringBeforeWait = false;
  }
  if (fInShutdown)
    return true;
  // If a handler set cModalResultNo during delivery, this returns False; if no result was set
  // (-1), it returns True.
  if (RequestCountPending() == 0)
    return fResultWhileDelivering == -1 || fResultWhileDelivering == cModalResultYes;
  iProgressGUI* progress = SyncProgressForm();
  // Without a dialog, a wait with pending requests cannot run: it reports False and leaves the
  // requests pending.
  if (!progress) {
    kvWarnInternal(QStringLiteral("tCloudSyncBase.WaitForSyncOperations: no progress dialog Caller:") + aCaller);
    return false;
  }
  ConfigureProgress(*progress, aProgressText, aProgressMax, aShow);
  const int modalResult = progress->ShowModal();
  // Cancel comes from the button through DoOnProgressCancel or from shutdown, and stops every
  // request. Only Yes counts as success, so the No set by DoOnComplete gives False.
  if (modalResult == cModalResultCancel)
    CancelRequests();
  return modalResult == cModalResultYes;
}

void tCloudSyncBase::ShowSyncProgress(const QString& aProgressText, int aProgressMax, bool aShow)
{
  iProgressGUI* progress = SyncProgressForm();
  if (!progress)
    return;
  ConfigureProgress(*progress, aProgressText, aProgressMax, aShow);
  progress->ShowProgress();
}

void tCloudSyncBase::StepSyncProgress(int aStep, const QString& aFormat)
{
  iProgressGUI* progress = gGetProgressGUI ? gGetProgressGUI() : nullptr;
  // Hidden or indeterminate dialogs are left untouched, so callers can step without checking
  // first.
  if (!progress || !progress->IsShowing() || progress->IsIndeterminate())
    return;
  progress->SetValue(progress->GetValue() + aStep);
  if (!aFormat.isEmpty())
    progress->SetText(OSFormat(aFormat, {progress->GetValue(), progress->GetMax()}));
}

void tCloudSyncBase::DoOnComplete(tWebConnectResult aResult, tAsyncHTTPSend* aRequest, tResponseData& aResponseData)
{
  using enum tWebConnectResult;
  // Successful answers are left to the derived overrides; the base handles only failures.
  if (aResult == weNoError)
    return;
  // Any failure cancels every request of the connector and marks the last operation as
  // unsuccessful.
  fWebConnector->CancelAllRequests();
  fLastOperationSuccessful = false;
  const int type = aRequest ? aRequest->RequestType() : -1;
  // A missing request or an out-of-range type falls back to ctCheckAccount for the message.
  const auto command = type >= 0 && type < EnumCount<tHTTPRequestCommandType>()
                           ? EnumFromOrd<tHTTPRequestCommandType>(type)
                           : tHTTPRequestCommandType::ctCheckAccount;
  // FailSilently suppresses only the message; the cancellation and the modal result still happen.
  if (!fFailSilently) {
    switch (aResult) {
      case weUnknownAccount:
      case weUnknownUser:
      case weInvalidPassword:
      case weAccountInactive:
      case weUseSubscriptAccount:
      case weSubscriptionInactive: tWebConnector::ShowLoginErrorMsg(aResult, aResponseData.ErrorMessage); break;
      case weAPIDeprecated:
      case weRequestDeprecated:
      case weRequestUnsupported: ShowOutdatedErrorMsg(command, aResult, aResponseData.ErrorMessage); break;
      case weAPIInvalid:
        ShowApiInvalidErrorMsg(command, aResult, aResponseData.ApiVersion, aResponseData.ErrorMessage);
        break;
      default: tWebConnector::ShowGeneralErrorMsg(command, aResult, aResponseData.ErrorMessage); break;
    }
  }
  // Every request was cancelled above: running ones end without reporting, so a wait that is
  // showing ends now (waiting for the count to reach 0 would never end).
  iProgressGUI* progress = gGetProgressGUI ? gGetProgressGUI() : nullptr;
  // When nothing is pending, No is set even without a dialog, and the delivery loop of a starting
  // wait records it. With requests pending and no dialog showing, nothing is set.
  if (RequestCountPending() == 0 || (progress && progress->IsShowing()))
    SetProgressModalResult(cModalResultNo);
}

void tCloudSyncBase::DoOnAllCommandRequestsComplete(tAsyncHTTPSend* /*aSender*/)
{
  iProgressGUI* progress = gGetProgressGUI ? gGetProgressGUI() : nullptr;
  // Yes ends only a showing wait; with no dialog, nothing is set or recorded.
  if (progress && progress->IsShowing())
    SetProgressModalResult(cModalResultYes);
}

void tCloudSyncBase::DoOnProgressCancel(tSender /*aSender*/)
{
  std::weak_ptr<tCloudSyncBase*> self = fSelf;
  // Queued, so the result is set from the main event loop after the click handler returns; the
  // weak copy drops it if the synchroniser has been freed.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [self] {
        if (auto alive = self.lock(); alive && *alive)
          (*alive)->SetProgressModalResult(cModalResultCancel);
      },
      Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// tCloudSyncKV

void tCloudSyncKV::SetCloudCredentials(const tUserInfo& aUser)
{
  // Forwards to the three-string overload, which sets these values on the connector.
  SetCloudCredentials(aUser.CloudAccountname(), aUser.CloudUsername(), aUser.CloudPassword());
}
