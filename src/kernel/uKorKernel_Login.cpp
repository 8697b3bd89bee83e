// Login and start-up. What the start-up provides later is here as an interim body, so that
// callers link and run: the after-login steps are the settings, the login broadcast and the home
// screen. Results, logout and online state are in uKorKernel_Online.cpp.

#include "kernel/uKorKernel.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Notify.h"
#include "foundation/uOSDialogs.h"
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

void tKorKernel::CreateUpdateCheck() {}

bool tKorKernel::CheckForUpdatesEnabled() const
{
  return false;
}

int tKorKernel::UpdatesAvailable() const
{
  return -1;
}

QString tKorKernel::GetCheckForUpdatesStr() const
{
  return QString();
}

void tKorKernel::LoadOrCreateClientId() {}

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
