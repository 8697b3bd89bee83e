// The kernel's part of the start-up: the automatic login, the steps after every login, the course
// file named on the command line, the update check, the installation's client id, the data files
// after a program update, the application title and the kernel's own preparation for shutdown.
// Results, logout and online state are in uKorKernel_Online.cpp.

#include "kernel/uKorKernel.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Notify.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "library/uScoreLibrary_Database.h"
#include "online/uCheckForUpdates.h"
#include "online/uClientIdFile.h"
#include "users/uAssignments.h"
#include "users/uClasses.h"
#include "users/uCloudCacheUsers.h"
#include "users/uLogin.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>

namespace {

// Null while the local user list does not exist, so callers must check the result before using it.
tLoginUser* LoginUser()
{
  return gLocalUsers ? gLocalUsers->LoginUser() : nullptr;
}

// Edition 0 until a login sets it; ApplicationTitleOf maps 0 to the plain product title.
int gEditionIndex = 0;
QString gApplicationTitle = QStringLiteral("Korvane");

}  // namespace

// ---------------------------------------------------------------------------------------------
// Application title

QString tKorKernel::ApplicationTitleOf(int aEditionIndex)
{
  // Only 1 and 2 have their own titles; any other index, negative ones included, gives the plain
  // title.
  switch (aEditionIndex) {
    case 1: return QStringLiteral("Korvane Studio");
    case 2: return QStringLiteral("Korvane Classroom");
    default: return QStringLiteral("Korvane");
  }
}

int tKorKernel::EditionIndex()
{
  return gEditionIndex;
}

void tKorKernel::SetEditionIndex(int aValue)
{
  gEditionIndex = aValue;
}

const QString& tKorKernel::ApplicationTitle()
{
  return gApplicationTitle;
}

void tKorKernel::SetApplicationTitle(const QString& aTitle)
{
  // The title is stored even in a program without a GUI application object; only the desktop
  // display name is skipped there, since setApplicationDisplayName belongs to QGuiApplication.
  gApplicationTitle = aTitle;
  // The title the desktop shows for the program (task bar, window list).
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    QGuiApplication::setApplicationDisplayName(aTitle);
}

// ---------------------------------------------------------------------------------------------
// Login

bool tKorKernel::PerformAutoLogin()
{
  // The online route needs all three stored credentials non-empty and the cloud sync object
  // present; missing client settings count as empty values.
  const QString account = gClientSettings ? gClientSettings->CloudDefaultAccount() : QString();
  const QString username = gClientSettings ? gClientSettings->CloudDefaultUsername() : QString();
  const bool hasPassword = gClientSettings && !gClientSettings->CloudDefaultPassword().isEmpty();
  if (!account.isEmpty() && !username.isEmpty() && hasPassword && gCloudSync) {
    // The saved online login runs at the first idle moment and ends in OnCloudLoginComplete.
    gCloudSync->ScheduleCloudLoginOnIdle();
    // False tells the caller the login is still pending; true means the local auto-login was
    // tried, or skipped when no local user list exists.
    return false;
  }
  if (gLocalUsers)
    gLocalUsers->PerformLocalAutoLogin();
  return true;
}

void tKorKernel::AfterLogin()
{
  kvAssert(LoginUser(), QStringLiteral("KorKernel.AfterLogin: LoginUser not assigned"));
  // The last step reached goes into the exception text, e.g. a throw inside LoadUserSettings
  // reports Step:3.
  int step = 0;
  try {
    tLoginUser* user = LoginUser();
    step = 1;
    // Student and pro access select edition 1, teacher and administrator edition 2; any other
    // access keeps the edition index from before.
    switch (user->Access()) {
      case tUserAccess::xsStudent:
      case tUserAccess::xsProUser: SetEditionIndex(1); break;
      case tUserAccess::xsTeacher:
      case tUserAccess::xsAdministrator: SetEditionIndex(2); break;
      default: break;
    }
    SetApplicationTitle(ApplicationTitleOf(EditionIndex()));
    // The cloud cache of users is created only once, on the first teacher-mode login.
    if (gLocalUsers->TeacherMode() && !gCloudCacheUsers)
      gCloudCacheUsers = std::make_unique<tCloudCacheUsers>();
    step = 3;
    LoadUserSettings();
    step = 31;
    tGUINotify::NotifyAll(tGUINotifyEventType::gnyAfterUserLogin);
    // The available course list is rebuilt after an upgrade or while it is still empty.
    if (user->FirstRunAfterUpgrade() || user->LastAvailableCoursesInLanguage().isEmpty())
      user->UpdateAvailableCourses();
    // value(0) yields an empty string when there are no parameters, which OpenCommandLineCourse
    // ignores.
    OpenCommandLineCourse(fCommandLineParams.value(0));
    step = 32;
    SetMode(0, true, true);
    step = 33;
    const bool cloudMode = gLocalUsers->CloudMode();
    // Connectivity changes are followed only for cloud-mode logins.
    SetConnectivityChangeEnabled(cloudMode);
    step = 34;
    // An online-account user whose login was made from the stored copy.
    const bool offlineCloudLogin = cloudMode && user->UserAuthentication() == tUserAuthentication::uaCloudOffline;
    if (offlineCloudLogin) {
      step = 4;
      gClasses.LoadClasses();
      step = 41;
      gAssignments.UpdateCloudAssignmentsCourseIDs(true, true, QString());
      user->UpdateCourseAssignments();
    }
    // Course IDs are updated for stored-copy and local logins; an online cloud login does not
    // update them here.
    if (offlineCloudLogin || !cloudMode) {
      step = 42;
      user->UpdateCourseIDs();
    }
  } catch (const std::exception& e) {
    // An exception ends the steps at that point, but the update check and home refresh below still
    // run.
    OSShowException(tOSMessageType::omtException,
                    OSFormat(QStringLiteral("KorKernel.AfterLogin: Step:%d failed"), {step}), e);
  }
  CreateUpdateCheck();
  if (fVMHomeScreen && fVMHomeScreen->GetResumeSelectedActivity())
    fVMHomeScreen->RefreshContents(false, true);
}

void tKorKernel::SetCommandLineParams(const QStringList& aParams)
{
  fCommandLineParams = aParams;
}

void tKorKernel::OpenCommandLineCourse(const QString& aPath)
{
  if (aPath.isEmpty())
    return;
  const QFileInfo info(aPath);
  // The extension as written: ".TUT" is not a course file here.
  if (!info.isFile() || QStringLiteral(".") + info.suffix() != QStringLiteral(".tut"))
    return;
  if (fOnSetUserAssignedCourse)
    fOnSetUserAssignedCourse(this, aPath);
}

// ---------------------------------------------------------------------------------------------
// Update check

void tKorKernel::CreateUpdateCheck()
{
  // Created at most once per run, and only when the update check is enabled.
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
  // Counts other than 0 and 1 give an empty text.
  switch (UpdatesAvailable()) {
    case 0: return gProgStr.Lines(5057);
    case 1: return gProgStr.Lines(5058);
    default: return QString();
  }
}

// ---------------------------------------------------------------------------------------------
// Client id

void tKorKernel::LoadOrCreateClientId()
{
  fClientId = tClientIdFile::LoadClientId();
  fClientIdCreated = false;
  if (fClientId.isEmpty()) {
    fClientId = tClientIdFile::NewClientId();
    // fClientIdCreated turns true only when the new id was saved; an unsaved id is still used for
    // this run.
    fClientIdCreated = tClientIdFile::SaveClientId(fClientId);
  }
}

void tKorKernel::GetClientIdInfo(QString& aClientId, bool& aClientIdCreated) const
{
  aClientId = fClientId;
  aClientIdCreated = fClientIdCreated;
}

// ---------------------------------------------------------------------------------------------
// Data files after a program update

void tKorKernel::UpgradeDatafiles()
{
  const QString factoryFolder = gPath.ProgramFolder() + QStringLiteral("SongDatabase/");
  // fScoreLibrary is dereferenced, so it must exist; the user's database is upgraded from the
  // factory database and the removal list in the program folder.
  UpgradeScoreDatabase(*fScoreLibrary, gPath.SongDatabaseFile(), factoryFolder + QStringLiteral("songdatabase.db"),
                       factoryFolder + QStringLiteral("ScoreDbRemoved.csv"));
}

// ---------------------------------------------------------------------------------------------
// Shutdown

void tKorKernel::PrepareForShutdown()
{
  // Set before connectivity handling is switched off, so the flag is already true during that
  // call.
  fInShutdown = true;
  SetConnectivityChangeEnabled(false);
}
