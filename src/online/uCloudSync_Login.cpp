// The online login: a login job sends the login request, takes the answer into the local login
// user (creating the local copy of a new online user), loads the account's caches and starts the
// full synchronisation; without a connection the user may continue offline with the local copy.

#include "online/uCloudLogin.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "online/uCloudCache.h"
#include "users/uAssignments.h"
#include "users/uClasses.h"
#include "users/uClientSettings.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"
#include "users/uResults_Lists.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

// Runs one online login at a time as a job held in fUserLoginSyncData. SyncLoginUser checks the
// credentials, stores the job and starts the login request. DoOnUserLogin takes the answer and
// either processes the login and starts FullSync, asks whether to continue offline, or shows an
// error. A stored job is ended by SetProgressModalResult, which clears the field and then calls
// the job's post events in reverse order of adding, so the handlers from FullSync and
// SyncLoginUser run before the caller's own. A serial number and a weak pointer to the sync object
// let late callbacks find out whether their job is still the running one.
tLoginUser* LoginUser()
{
  tMainUserFileList* users = CloudSyncLocalUsers();
  return users ? users->LoginUser() : nullptr;
}

// Tells the jobs apart for the offline question's answer, which may arrive after its job ended.
uint64_t gLoginJobSerial = 0;

}  // namespace

// ---------------------------------------------------------------------------------------------
// tLoginUserSyncData

tLoginUserSyncData::tLoginUserSyncData(tLoginUserSyncType aSyncType, tPostSyncEventList aPostSyncEvents)
    : fSyncType(aSyncType), fPostSyncEvents(std::move(aPostSyncEvents))
{
  // An automatic login takes the saved default credentials, which stay empty without client
  // settings. Any other type takes them from the current login user, if there is one.
  if (aSyncType == tLoginUserSyncType::lstLoginAuto) {
    if (gClientSettings) {
      fAccount = gClientSettings->CloudDefaultAccount();
      fUsername = gClientSettings->CloudDefaultUsername();
      fPassword = gClientSettings->CloudDefaultPassword();
    }
  } else if (tLoginUser* user = LoginUser()) {
    fAccount = user->CloudAccountname();
    fUsername = user->CloudUsername();
    fPassword = user->CloudPassword();
  }
}

std::unique_ptr<tLoginUserSyncData> tLoginUserSyncData::CreateManualLogin(const QString& aAccountName,
                                                                          const QString& aUsername,
                                                                          const QString& aPassword,
                                                                          tPostSyncEventList aPostSyncEvents)
{
  // The constructor fills this job from the login user; those credentials are then replaced by the
  // ones given.
  auto job = std::make_unique<tLoginUserSyncData>(tLoginUserSyncType::lstLoginManual, std::move(aPostSyncEvents));
  job->fAccount = aAccountName;
  job->fUsername = aUsername;
  job->fPassword = aPassword;
  return job;
}

void tLoginUserSyncData::AddPostEvent(tPostSyncEvent aEvent)
{
  fPostSyncEvents.push_back(std::move(aEvent));
}

void tLoginUserSyncData::CallPostEvents()
{
  // A copy: an event may add to the list of a job that is ending.
  const tPostSyncEventList events = fPostSyncEvents;
  // Events run from last added to first, each with the job as sender and its login success; empty
  // entries are skipped.
  for (auto it = events.rbegin(); it != events.rend(); ++it)
    if (*it)
      (*it)(this, fLoginSuccess);
}

void tLoginUserSyncData::GetCredentials(QString& aAccountName, QString& aUsername, QString& aPassword)
{
  // All three values are trimmed in place. An empty account with a username containing '@' gets a
  // fixed default account name.
  aAccountName = aAccountName.trimmed();
  aUsername = aUsername.trimmed();
  aPassword = aPassword.trimmed();
  if (aAccountName.isEmpty() && aUsername.contains(u'@'))
    aAccountName = QStringLiteral("korvane");
}

// ---------------------------------------------------------------------------------------------
// The job

void tCloudSync::SyncLoginUser(std::unique_ptr<tLoginUserSyncData> aSyncData, bool aCancelAllRequests,
                               bool aShowSyncProgressForm, const QString& aCaller)
{
  using enum tWebConnectResult;
  // A null job is reported and ignored.
  kvAssert(aSyncData != nullptr, QStringLiteral("tCloudSync.SyncLoginUser: aSyncData not assigned"));
  if (!aSyncData)
    return;
  if (fUserLoginSyncData) {
    // The running job goes on; replacing it would leave it without an end.
    kvWarnInternal(QStringLiteral("tCloudSync.SyncLoginUser: a login is already running, refused. Caller:") + aCaller);
    // The refused job still gets its post events, with failure, so its caller learns that it
    // ended.
    aSyncData->SetLoginSuccess(false);
    aSyncData->CallPostEvents();
    return;
  }

  // Credentials are checked in the order account, username, password. The first empty one decides
  // the error shown, and the job ends with failure before any request is sent.
  fUserLoginResult = weNotSet;
  if (aSyncData->AccountName().isEmpty())
    fUserLoginResult = weUnknownAccount;
  else if (aSyncData->Username().isEmpty())
    fUserLoginResult = weUnknownUser;
  else if (aSyncData->Password().isEmpty())
    fUserLoginResult = weInvalidPassword;
  if (fUserLoginResult != weNotSet) {
    tWebConnector::ShowLoginErrorMsg(fUserLoginResult);
    aSyncData->SetLoginSuccess(false);
    aSyncData->CallPostEvents();
    return;
  }

  if (aCancelAllRequests)
    CancelAllRequests(aCaller);
  // The login answer is routed to DoOnUserLogin. Until it arrives the result reads as an unknown
  // error and no profile stream is held.
  fWebConnector->OnUserLogin = [this](tWebConnectResult aResult, std::unique_ptr<QIODevice> aProfile) {
    DoOnUserLogin(aResult, std::move(aProfile));
  };
  fUserLoginResult = weUnknownError;
  fUserLoginStream.reset();
  fUserLoginSyncData = std::move(aSyncData);
  // Each stored job gets the next value of the shared counter, starting at 1;
  // SetProgressModalResult resets the field to 0 when the job ends.
  fUserLoginSyncSerial = ++gLoginJobSerial;
  // Added after the caller's events, so the reverse calling in CallPostEvents runs this handler
  // before them.
  fUserLoginSyncData->AddPostEvent([this](tSender aSender, bool aResult) { DoOnLoginSyncComplete(aSender, aResult); });

  tAsyncHTTPSend* request = nullptr;
  const tWebConnectResult started = fWebConnector->LogIn(
      fUserLoginSyncData->AccountName(), fUserLoginSyncData->Username(), fUserLoginSyncData->Password(), request);
  ShowSyncProgress(gProgStr.Lines(7026), -1, aShowSyncProgressForm);
  // A request that could not be started is answered at once as failed; otherwise the job would
  // never end.
  if (started != weNoError)
    DoOnUserLogin(started, nullptr);
}

void tCloudSync::ScheduleCloudLoginOnIdle()
{
  // Only a weak pointer is captured, so a timer that fires after the sync object is gone does
  // nothing; the zero delay runs the login when the event loop next processes events.
  std::weak_ptr<tCloudSync*> self = fSyncSelf;
  QTimer::singleShot(0, QCoreApplication::instance(), [self] {
    if (auto alive = self.lock(); alive && *alive)
      (*alive)->CloudLoginOnIdle();
  });
}

void tCloudSync::CloudLoginOnIdle()
{
  // The automatic job uses the saved default credentials, leaves pending requests alone and shows
  // the progress form.
  SyncLoginUser(std::make_unique<tLoginUserSyncData>(tLoginUserSyncType::lstLoginAuto, tPostSyncEventList{}), false,
                true, QStringLiteral("tCloudSync.CloudLoginOnIdle"));
}

void tCloudSync::SetProgressModalResult(int aModalResult)
{
  // Only a running login job is ended here, and a Cancel result also cancels outstanding requests;
  // the base class handling always follows.
  if (fUserLoginSyncData) {
    if (aModalResult == cModalResultCancel)
      CancelRequests();
    if (iProgressGUI* progress = gGetProgressGUI ? gGetProgressGUI() : nullptr)
      progress->CloseProgress();
    // Out of the field first: the events may start the next login.
    std::unique_ptr<tLoginUserSyncData> job = std::move(fUserLoginSyncData);
    fUserLoginSyncSerial = 0;
    // During shutdown the job is destroyed without calling its events.
    if (!fInShutdown)
      job->CallPostEvents();
  }
  tCloudSyncKV::SetProgressModalResult(aModalResult);
}

void tCloudSync::DoOnUserLogin(tWebConnectResult aResult, std::unique_ptr<QIODevice> aUserProfile)
{
  using enum tWebConnectResult;
  fUserLoginResult = aResult;
  // The profile stream is kept in the field for ProcessCloudLogin; with no running job it is
  // dropped and the answer ignored.
  fUserLoginStream = std::move(aUserProfile);
  tLoginUserSyncData* job = fUserLoginSyncData.get();
  if (!job) {
    fUserLoginStream.reset();
    return;
  }
  // Copies are taken because calls below can end the job and free it.
  const QString account = job->AccountName();
  const QString username = job->Username();
  const QString password = job->Password();
  const tLoginUserSyncType syncType = job->SyncType();

  if (aResult == weNoError) {
    // A successful manual login saves its credentials as the defaults and calls the logout handler
    // before the answer is processed.
    if (syncType == tLoginUserSyncType::lstLoginManual) {
      if (gClientSettings)
        gClientSettings->SetSaveCloudDefaults(account, username, password);
      if (fOnPerformLogout)
        fOnPerformLogout(this, false);
    }
    const tCloudLoginResult result = ProcessCloudLogin(account, username, password);
    // If the job was ended or replaced while the login was processed, the job pointer may no
    // longer be valid, so nothing more is done with it.
    if (fUserLoginSyncData.get() != job)
      return;
    job->SetLoginSuccess(result == tCloudLoginResult::clrSuccess);
    if (result != tCloudLoginResult::clrSuccess) {
      SetProgressModalResult(cModalResultNo);
      return;
    }
    // Customized results are uploaded and viewed only with API 12. The job stays open while
    // FullSync's queued requests run.
    gUploadCustomizedResults = CloudApiVersion() == tCloudApiVersion::cavApi12;
    gViewCustomizedResults = gUploadCustomizedResults;
    FullSync();
    return;
  }

  job->SetLoginSuccess(false);
  const QString errorMessage = fWebConnector->ResponseData().ErrorMessage;
  bool offline = false;
  // Only a missing connection or a user cancel can lead to offline use; any other failure ends the
  // job with No.
  if (aResult == weNoConnection || aResult == weUserCancel) {
    // Going online from offline mode ends the job as cancelled and shows a hint; no offline
    // question is asked.
    if (syncType == tLoginUserSyncType::lstGoOnline) {
      tLoginUser* user = LoginUser();
      if (!user || user->UserAuthentication() != tUserAuthentication::uaCloudOffline)
        kvWarnInternal(QStringLiteral("tCloudSync.DoOnUserLogin: SyncType=lstGoOnline, but we are not Offline"));
      SetProgressModalResult(cModalResultCancel);
      OSShowMessageHint(tOSMessageType::omtGeneral, gProgStr.Lines(7006), gProgStr.Lines(7023));
      return;
    }
    tMainUserFileList* users = CloudSyncLocalUsers();
    // Offline use is offered only if the local user list accepts these credentials; otherwise the
    // job ends as cancelled and the error below is shown.
    offline = users && users->CheckLogUserIn(account, username, password);
    if (!offline)
      SetProgressModalResult(cModalResultCancel);
  } else {
    SetProgressModalResult(cModalResultNo);
  }

  // The job stays open while the question is asked; the answer handler ends it.
  if (offline) {
    if (iProgressGUI* progress = gGetProgressGUI ? gGetProgressGUI() : nullptr)
      progress->CloseProgress();
    AskContinueOffline();
    return;
  }

  // Every failure that leads neither to the offline question nor to the going-online hint reaches
  // this point after its job ended; the message shown depends on the result.
  switch (aResult) {
    case weUnknownAccount:
    case weUnknownUser:
    case weInvalidPassword:
    case weAccountInactive:
    case weUseSubscriptAccount:
    case weSubscriptionInactive: tWebConnector::ShowLoginErrorMsg(aResult, errorMessage); break;
    case weAPIDeprecated:
    case weRequestDeprecated:
    case weRequestUnsupported: ShowOutdatedErrorMsg(tHTTPRequestCommandType::ctGetUser, aResult, errorMessage); break;
    case weAPIInvalid:
      ShowApiInvalidErrorMsg(tHTTPRequestCommandType::ctGetUser, aResult, fWebConnector->ResponseData().ApiVersion,
                             errorMessage);
      break;
    default: tWebConnector::ShowGeneralErrorMsg(tHTTPRequestCommandType::ctGetUser, aResult, errorMessage); break;
  }
}

void tCloudSync::AskContinueOffline()
{
  std::weak_ptr<tCloudSync*> self = fSyncSelf;
  // The handler keeps only a weak pointer and the serial of the current job. It acts only if the
  // sync object still exists and that same job is still running, because the dialog answers later.
  const uint64_t serial = fUserLoginSyncSerial;
  auto onClose = [self, serial](tModalResult aModalResult) {
    auto alive = self.lock();
    if (!alive || !*alive)
      return;
    tCloudSync* sync = *alive;
    tLoginUserSyncData* job = sync->fUserLoginSyncData.get();
    if (!job || sync->fUserLoginSyncSerial != serial)
      return;
    // Yes logs the user in locally with the job's credentials. Any other answer leaves success
    // false, as DoOnUserLogin set it.
    if (aModalResult == mrYes) {
      tMainUserFileList* users = CloudSyncLocalUsers();
      const bool success = users && users->LogUserIn(job->AccountName(), job->Username(), job->Password(), true);
      job->SetLoginSuccess(success);
      sync->AfterLogin(success, job->AccountName(), true);
    }
    // AfterLogin can end the job, so the field is checked again before ending it with Yes on
    // success or Cancel otherwise.
    if (sync->fUserLoginSyncData.get() == job)
      sync->SetProgressModalResult(job->LoginSuccess() ? cModalResultYes : cModalResultCancel);
  };
  const QString text = gProgStr.Lines(7022) + QStringLiteral("\r\n\r\n") + gProgStr.Lines(7024) +
                       QStringLiteral("\r\n\r\n") + gProgStr.Lines(7023);
  tDialogPresenter* presenter = DialogPresenter();
  // Without a dialog presenter, or when general messages are hidden, the question is answered at
  // once with mrNone, which ends the job as cancelled.
  if (!presenter || !OSMessageTypeIsShown(tOSMessageType::omtGeneral)) {
    onClose(mrNone);
    return;
  }
  // Not waiting: the answer handler returns, and the answer ends the job later.
  presenter->MessageDialog(text, tMsgDlgType::mtConfirmation, tMsgDlgButtons{tMsgDlgBtn::mbYes, tMsgDlgBtn::mbNo},
                           tMsgDlgBtn::mbYes, tDialogMode::dmAsync, onClose);
}

// ---------------------------------------------------------------------------------------------
// Taking the answer in

tCloudLoginResult tCloudSync::ProcessCloudLogin(const QString& aAccountName, const QString& aUsername,
                                                const QString& aPassword)
{
  // Expected only after a successful answer; otherwise a warning is logged but processing goes on.
  if (fUserLoginResult != tWebConnectResult::weNoError)
    kvWarnInternal(QStringLiteral("tCloudSync.ProcessCloudLogin: Expected successful Cloud login here!"));
  tMainUserFileList* users = CloudSyncLocalUsers();
  // Without a login user, the account is marked as logged in and a local login for the username is
  // tried with an empty password.
  if (!LoginUser()) {
    gPath.SetCloudAccountLoggedIn(true, aAccountName, CloudApiVersion());
    if (users)
      users->LogUserIn(aAccountName, aUsername, QString(), false);
  }
  // fromCache is true only if a login user existed here and the caches were loaded; AfterLogin is
  // asked to load them only when this did not happen.
  const bool fromCache = LoadFromCache(aAccountName);

  bool storeFailed = false;
  // An existing login user takes the profile from the answer and the new password and is saved.
  // Otherwise a new cloud user is built, stored and then logged in through the user list.
  if (tLoginUser* user = LoginUser()) {
    if (fUserLoginStream)
      user->LoadFromXMLStream(CloudApiVersion(), tXMLMode::xmlCloud, *fUserLoginStream, false);
    user->SetCloudPassword(aPassword);
    user->SaveToFile();
  } else if (users) {
    auto created = std::make_unique<tLoginUser>(true, users->ScoreLibrary());
    created->SetCloudAccountname(aAccountName);
    created->SetCloudUsername(aUsername);
    created->SetCloudPassword(aPassword);
    created->SetOption(tUserOption::uoIsCloudUser, true);
    created->SetLocalAccess(tUserAccess::xsNotLocked);
    if (fUserLoginStream)
      created->LoadFromXMLStream(CloudApiVersion(), tXMLMode::xmlCloud, *fUserLoginStream, false);
    if (!users->SaveNewCloudLoginUser(*created))
      storeFailed = true;
    // The built object serves only for storing the new user; any login user after this comes from
    // the user list.
    created.reset();
    if (!storeFailed && !users->LogUserIn(aAccountName, aUsername, aPassword, true))
      storeFailed = true;
  }

  // The result is success exactly when a login user exists now. Without one it is a file error if
  // storing or logging in failed, and no authentication otherwise.
  tCloudLoginResult result = tCloudLoginResult::clrNoAuth;
  if (tLoginUser* user = LoginUser()) {
    result = tCloudLoginResult::clrSuccess;
    user->SetUserAuthentication(tUserAuthentication::uaCloudOnline);
    user->UpdateCourseIDs();
    user->ResetCloudUserDataChanged(CloudApiVersion());
  } else if (storeFailed) {
    result = tCloudLoginResult::clrFileError;
  }
  // The stream is dropped in every case once it has been read.
  fUserLoginStream.reset();

  if (result == tCloudLoginResult::clrNoAuth)
    tWebConnector::ShowLoginErrorMsg(fUserLoginResult, fWebConnector->ResponseData().ErrorMessage);
  else if (result == tCloudLoginResult::clrFileError)
    OSShowMessageHint(
        tOSMessageType::omtAlert,
        OSFormat(gProgStr.Lines(5033) + QStringLiteral("\r\n[tCloudSync.ProcessCloudLogin]"), {aUsername}), QString());
  AfterLogin(result == tCloudLoginResult::clrSuccess, aAccountName, !fromCache);
  CheckUnSupportedFeatures();
  return result;
}

bool tCloudSync::LoadFromCache(const QString& aAccountName)
{
  // Returns false without a login user. Otherwise it sets the credentials and the account path,
  // then loads the classes, the course caches and the general cloud cache.
  tLoginUser* user = LoginUser();
  if (!user)
    return false;
  SetCloudCredentials(*user);
  gPath.SetCloudAccountLoggedIn(true, aAccountName, CloudApiVersion());
  gClasses.LoadClasses();
  LoadCourseCaches();
  if (gCloudCache)
    gCloudCache->LoadFromCache();
  return true;
}

void tCloudSync::AfterLogin(bool aSuccess, const QString& aAccountName, bool aLoadFromCache)
{
  // On success with a login user, caches are loaded only when asked and nothing is cleared.
  // Otherwise classes and all caches are cleared and, if no user is logged in, a local automatic
  // login is tried.
  if (aSuccess && LoginUser()) {
    if (aLoadFromCache)
      LoadFromCache(aAccountName);
    return;
  }
  gClasses.Clear();
  ClearCourseCaches();
  if (gCloudCache)
    gCloudCache->Clear();
  if (!LoginUser())
    if (tMainUserFileList* users = CloudSyncLocalUsers())
      users->PerformLocalAutoLogin();
}

// ---------------------------------------------------------------------------------------------
// The full synchronisation

void tCloudSync::FullSync()
{
  // Runs only in cloud mode with a login user; the requests below are queued, not waited for.
  if (!IsCloudMode()) {
    kvWarnInternal(QStringLiteral("tCloudSync.FullSync: Not in cloud mode"));
    return;
  }
  tLoginUser* user = LoginUser();
  if (!user)
    return;
  SetCloudCredentials(*user);
  // When a login job is running, the full sync completion handler joins its post events and, being
  // added last, runs first when the job ends.
  if (fUserLoginSyncData)
    fUserLoginSyncData->AddPostEvent([this](tSender aSender, bool aResult) { DoOnFullSyncComplete(aSender, aResult); });
  if (user->UserAuthentication() != tUserAuthentication::uaCloudOnline)
    kvWarnInternal(QStringLiteral("tCloudSync.FullSync: Loginuser.UserAuthentication <> uaCloudOnline"));
  // Only teachers fetch the course list; every user requests their own results and the class list.
  if (user->CloudAccess() == tUserAccess::xsTeacher)
    ListTutorsAsync();
  RequestResults(QStringList{user->CloudUsername()}, user);
  ListClassesAsync(true);
}

void tCloudSync::DoOnFullSyncComplete(tSender /*aSender*/, bool /*aResult*/)
{
  // Runs when the job ends: the local course list is refreshed, assignments are updated, then
  // results are uploaded.
  LocalCourseCacheUpdated();
  UpdateAssignments();
  UploadResultsAsync(QStringLiteral("tCloudSync.DoOnFullSyncComplete"));
}

void tCloudSync::DoOnLoginSyncComplete(tSender aSender, bool /*aResult*/)
{
  // The sender is the job passed by CallPostEvents. Its type and success are reported, followed by
  // the online status change.
  const auto* job = static_cast<const tLoginUserSyncData*>(aSender);
  if (fOnLoginComplete && job)
    fOnLoginComplete(this, job->SyncType(), job->LoginSuccess());
  if (fOnOnlineStatusChanged)
    fOnOnlineStatusChanged(this);
}

void tCloudSync::UpdateAssignments()
{
  // With API 11 the assignment course IDs are updated first; the login user is uploaded only when
  // its course assignments changed.
  if (CloudApiVersion() == tCloudApiVersion::cavApi11)
    gAssignments.UpdateCloudAssignmentsCourseIDs(true, false, QString());
  if (tLoginUser* user = LoginUser(); user && user->UpdateCourseAssignments())
    UploadLoginUser(true, false);
}

void tCloudSync::CheckUnSupportedFeatures()
{
  // Unsupported features found in the assignments are reported as a deprecated-API error.
  if (gAssignments.UnSupportedFeaturesFound())
    tWebConnector::ShowGeneralErrorMsg(tHTTPRequestCommandType::ctGetUser, tWebConnectResult::weAPIDeprecated,
                                       gProgStr.Lines(6397));
}
