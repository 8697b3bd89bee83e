// The online-service login's model.
#include "screens/results/uVMCloudLogin.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "kernel/uKorKernel.h"
#include "online/uCloudLogin.h"
#include "users/uClientSettings.h"
#include "users/uLogin.h"

#include <exception>

namespace {

// Yields nullptr when there is no local-users store, so each caller checks a single pointer.
tLoginUser* LoginUser()
{
  return gLocalUsers ? gLocalUsers->LoginUser() : nullptr;
}

// A missing login user counts as uaNone, so IsLoggedIn and the online and offline checks treat it
// as logged out.
tUserAuthentication Authentication()
{
  tLoginUser* user = LoginUser();
  return user != nullptr ? user->UserAuthentication() : tUserAuthentication::uaNone;
}

// Strips characters with codes up to 32 (blank and control codes) at both ends only. For example
// "\t bob \r\n" gives "bob" and "a b" stays as it is. A text made only of such characters gives an
// empty string, because the two loops stop where they meet.
QString TrimControls(const QString& aText)
{
  qsizetype first = 0;
  qsizetype last = aText.size();
  while (first < last && aText[first].unicode() <= 32)
    ++first;
  while (last > first && aText[last - 1].unicode() <= 32)
    --last;
  return aText.mid(first, last - first);
}

const QString cCrLf = QStringLiteral("\r\n");

}  // namespace

// The event may be empty; SendStatusChanged checks it before each call.
tVMCloudLogin::tVMCloudLogin(tNotifyEvent aStatusChangeEvent) : fStatusChangeEvent(std::move(aStatusChangeEvent)) {}

bool tVMCloudLogin::IsLoggedIn() const
{
  const tUserAuthentication state = Authentication();
  return state == tUserAuthentication::uaCloudOnline || state == tUserAuthentication::uaCloudOffline;
}

void tVMCloudLogin::SendStatusChanged()
{
  if (fStatusChangeEvent)
    fStatusChangeEvent(this);
}

// Runs as the last post-sync event of the jobs started here. A failed job only clears the busy
// flag, and listeners hear nothing.
void tVMCloudLogin::SetProcessingDone(tSender, bool aResult)
{
  if (aResult)
    SendStatusChanged();
  fIsProcessing = false;
}

// The texts are taken by value so they can be trimmed in place before use.
void tVMCloudLogin::DoLogin(QString aAccountName, QString aUsername, QString aPassword, tPostSyncEvent aPostEvent)
{
  aAccountName = TrimControls(aAccountName);
  aUsername = TrimControls(aUsername);
  aPassword = TrimControls(aPassword);
  const bool cloudMode = gLocalUsers && gLocalUsers->CloudMode();
  if (cloudMode)
    kvWarnInternal(QStringLiteral("tVMCloudLogin.DoLogin: Already logged in on Cloud"));
  // While busy, or when an online session already exists, the request is dropped and aPostEvent
  // never runs.
  if (fIsProcessing || cloudMode)
    return;
  fIsProcessing = true;
  try {
    if (aAccountName.isEmpty() && aUsername.contains(u'@'))
      aAccountName = QString::fromLatin1(cDefaultCloudAccount);
    if (!gCloudSync)
      throw std::runtime_error("no online synchroniser");
    // SetProcessingDone is listed after the caller's event, and it clears the busy flag once the
    // login job reports.
    tPostSyncEventList events{std::move(aPostEvent),
                              [this](tSender aSender, bool aResult) { SetProcessingDone(aSender, aResult); }};
    gCloudSync->SyncLoginUser(tLoginUserSyncData::CreateManualLogin(aAccountName, aUsername, aPassword, std::move(events)),
                              false, true, QStringLiteral("tVMCloudLogin.DoLogin"));
  } catch (const std::exception& e) {
    // Any exception from the steps above, including the missing synchroniser, is shown, and the
    // busy flag is cleared so the user can try again.
    OSShowException(tOSMessageType::omtException, QStringLiteral("tVMCloudLogin.DoLogin"), e);
    fIsProcessing = false;
    // The program always has a login user; one still logged in stays (its results unsaved
    // otherwise).
    if (gLocalUsers && gLocalUsers->LoginUser() == nullptr)
      gLocalUsers->PerformLocalAutoLogin();
  }
}

// The caller has already set fIsProcessing. Without a synchroniser the flag is reset here and
// aPostEvent never runs.
void tVMCloudLogin::StartJob(tLoginUserSyncType aType, tPostSyncEvent aPostEvent, const QString& aCaller)
{
  tPostSyncEventList events{std::move(aPostEvent),
                            [this](tSender aSender, bool aResult) { SetProcessingDone(aSender, aResult); }};
  if (!gCloudSync) {
    kvWarnInternal(aCaller + QStringLiteral(": no online synchroniser"));
    fIsProcessing = false;
    return;
  }
  gCloudSync->SyncLoginUser(std::make_unique<tLoginUserSyncData>(aType, std::move(events)), false, true, aCaller);
}

void tVMCloudLogin::DoGoOnline(tPostSyncEvent aPostEvent)
{
  if (fIsProcessing)
    return;
  fIsProcessing = true;
  // The state check only warns; the job still starts.
  if (Authentication() != tUserAuthentication::uaCloudOffline)
    kvWarnInternal(QStringLiteral("tVMCloudLogin.DoGoOnline: Not offline"));
  StartJob(tLoginUserSyncType::lstGoOnline, std::move(aPostEvent), QStringLiteral("tVMCloudLogin.DoGoOnline"));
}

void tVMCloudLogin::DoRefreshUser(tPostSyncEvent aPostEvent)
{
  if (fIsProcessing)
    return;
  fIsProcessing = true;
  if (Authentication() != tUserAuthentication::uaCloudOnline)
    kvWarnInternal(QStringLiteral("tVMCloudLogin.DoRefreshUser: Not online"));
  StartJob(tLoginUserSyncType::lstRefresh, std::move(aPostEvent), QStringLiteral("tVMCloudLogin.DoRefreshUser"));
}

bool tVMCloudLogin::DoLogoff()
{
  if (fIsProcessing)
    return false;
  fIsProcessing = true;
  // The guard's destructor clears fIsProcessing on every way out of this method, including an
  // exception from any step below.
  struct tDone
  {
    bool& Flag;
    ~tDone() { Flag = false; }
  } done{fIsProcessing};
  if (gClientSettings)
    gClientSettings->SetSaveCloudDefaults(gClientSettings->CloudDefaultAccountGUI(),
                                          gClientSettings->CloudDefaultUsernameGUI(), QString());
  if (KorKernel != nullptr)
    KorKernel->DoPerformLogout(this, false);
  // A local user is logged in before AfterLogin, so the kernel and the home screen rebuild for
  // that user.
  if (gLocalUsers)
    gLocalUsers->PerformLocalAutoLogin();
  if (KorKernel != nullptr) {
    KorKernel->AfterLogin();
    if (iVMHomeScreen* home = KorKernel->VMHomeScreen())
      home->RefreshContents(false, false);
  }
  SendStatusChanged();
  return true;
}

void tVMCloudLogin::DoForgotPassword()
{
  OSOpenURL(gContactInfo.GetURL(10));
}

void tVMCloudLogin::DoMoreInfo()
{
  OSOpenURL(gContactInfo.GetURL(9));
}

void tVMCloudLogin::DoCloudDashboard()
{
  OSOpenURL(gContactInfo.GetURL(8));
}

QString tVMCloudLogin::GetLoginStatusStr() const
{
  tLoginUser* user = LoginUser();
  const QString username = user != nullptr ? user->CloudUsername() : QString();
  const QString account = user != nullptr ? user->CloudAccountname() : QString();
  QString text = gProgStr.Lines(4177) + cCrLf + cCrLf + gProgStr.Lines(4158) + gProgStr.GetColon(2) + username + cCrLf;
  // For the default account a fixed line replaces the account name.
  if (account == QString::fromLatin1(cDefaultCloudAccount))
    text += gProgStr.Lines(7039);
  else
    text += gProgStr.Lines(4156) + QStringLiteral("  ") + account;
  // Only the offline state adds the upper-cased note after a blank line.
  if (Authentication() == tUserAuthentication::uaCloudOffline)
    text += cCrLf + cCrLf + gProgStr.Lines(4183).toUpper();
  return text;
}

bool tVMCloudLogin::GetResultsPending(QString& aResultsPendingInfo) const
{
  // Without a synchroniser the count is 0, and the method reports nothing pending.
  const int count = gCloudSync ? gCloudSync->CountResultsToUpload() : 0;
  if (count > 0) {
    aResultsPendingInfo = OSFormat(gProgStr.Lines(4192), {count});
    return true;
  }
  aResultsPendingInfo = gProgStr.Lines(4194);
  return false;
}
