// Login, results and online state. What the online area and the start-up provide later is here
// as an interim body, so that callers link and run: results are not stored yet, nothing is
// uploaded, and the after-login steps are the settings, the login broadcast and the home screen.

#include "kernel/uKorKernel.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Notify.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "online/uCheckForUpdates.h"
#include "online/uClientIdFile.h"
#include "users/uLogin.h"

#include <QFileInfo>

namespace {

tLoginUser* LoginUser()
{
  return gLocalUsers ? gLocalUsers->LoginUser() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Login and start-up

bool tKorKernel::PerformAutoLogin()
{
  if (!gLocalUsers)
    return false;
  gLocalUsers->PerformLocalAutoLogin();
  return true;
}

void tKorKernel::AfterLogin()
{
  kvAssert(LoginUser(), QStringLiteral("KorKernel.AfterLogin: LoginUser not assigned"));
  int step = 0;
  try {
    step = 3;
    LoadUserSettings();
    step = 31;
    tGUINotify::NotifyAll(tGUINotifyEventType::gnyAfterUserLogin);
    step = 32;
    SetMode(0, true, true);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException,
                    OSFormat(QStringLiteral("KorKernel.AfterLogin: Step:%d failed"), {step}), e);
  }
}

void tKorKernel::OpenCommandLineCourse(const QString& aPath)
{
  if (aPath.isEmpty())
    return;
  const QFileInfo info(aPath);
  if (!info.isFile() || !aPath.endsWith(QStringLiteral(".tut"), Qt::CaseSensitive))
    return;
  if (fOnSetUserAssignedCourse)
    fOnSetUserAssignedCourse(this, aPath);
}

void tKorKernel::CreateUpdateCheck()
{
  if (!gUpdateCheck && tUpdateCheck::CheckForUpdatesEnabled())
    gUpdateCheck = std::make_unique<tUpdateCheck>(false);
}

bool tKorKernel::CheckForUpdatesEnabled() const
{
  return tUpdateCheck::CheckForUpdatesEnabled();
}

int tKorKernel::UpdatesAvailable() const
{
  return tUpdateCheck::UpdatesAvailable();
}

QString tKorKernel::GetCheckForUpdatesStr() const
{
  switch (UpdatesAvailable()) {
    case 0: return gProgStr.Lines(5057);
    case 1: return gProgStr.Lines(5058);
    default: return QString();
  }
}

void tKorKernel::LoadOrCreateClientId()
{
  fClientId = tClientIdFile::LoadClientId();
  fClientIdCreated = false;
  if (fClientId.isEmpty()) {
    fClientId = tClientIdFile::NewClientId();
    fClientIdCreated = tClientIdFile::SaveClientId(fClientId);
  }
}

void tKorKernel::GetClientIdInfo(QString& aClientId, bool& aClientIdCreated) const
{
  aClientId = fClientId;
  aClientIdCreated = fClientIdCreated;
}

void tKorKernel::UpgradeDatafiles() {}

void tKorKernel::PrepareForShutdown()
{
  fInShutdown = true;
}

// ---------------------------------------------------------------------------------------------
// Results, logout and online state

bool tKorKernel::HasNewResults(tExerciseSet /*aExAreasToCheck*/, tExerciseSet& aExAreasWithResults)
{
  aExAreasWithResults = {};
  return false;
}

bool tKorKernel::CheckSaveResults(bool /*aUploadResults*/, bool /*aUpdateOrganizedResults*/)
{
  return false;
}

void tKorKernel::SaveResults(tExerciseSet /*aExWithResults*/, bool /*aIsCourse*/) {}

void tKorKernel::UploadResults() {}

void tKorKernel::SaveLoginUser(bool /*aSaveToFile*/, bool /*aUploadToCloud*/, bool /*aOnExit*/,
                               const QString& /*aCaller*/)
{}

void tKorKernel::UploadLoginUser(bool /*aOnExit*/, const QString& /*aCaller*/) {}

void tKorKernel::PrepareForLogout(bool /*aOnExit*/) {}

void tKorKernel::DoPerformLogout(tSender /*aSender*/, bool /*aOnExit*/) {}

void tKorKernel::OnCloudLoginComplete(tSender /*aSender*/, tLoginUserSyncType /*aSynctype*/, bool /*aLoginSuccess*/) {}

bool tKorKernel::IsUserCloudUser() const
{
  tLoginUser* user = LoginUser();
  return user && (user->UserAuthentication() == tUserAuthentication::uaCloudOnline ||
                  user->UserAuthentication() == tUserAuthentication::uaCloudOffline);
}

bool tKorKernel::IsUserOnline() const
{
  tLoginUser* user = LoginUser();
  return user && user->UserAuthentication() == tUserAuthentication::uaCloudOnline;
}

bool tKorKernel::IsConnectedToInternet() const
{
  return false;
}

void tKorKernel::SetConnectivityChangeEnabled(bool /*aEnabled*/) {}

void tKorKernel::DoConnectivityChange(tSender /*aSender*/, bool /*aIsConnected*/) {}

void tKorKernel::DoConnectivityGoOnline() {}

void tKorKernel::OnConnectivityGoOnlineCompleted(tSender /*aSender*/, bool /*aResult*/) {}

void tKorKernel::DoConnectivityUploadUserChanges() {}

void tKorKernel::AppEnteredBackground() {}
