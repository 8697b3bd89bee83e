/*
 * Runs the update check against the web host and opens the update page. The constructor requests
 * the channel's build file through the base class. Its lines arrive in OnBuildFileReceived, which
 * parses the first line into fRemoteBuild, updates the login user's notification record and may
 * open the message box. The box's button choice is stored back through SaveLoginUser.
 */
#include "online/uCheckForUpdates.h"

#include "foundation/uClock.h"
#include "foundation/uHtmlUtils.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "online/uAsyncHTTP.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"

std::unique_ptr<tUpdateCheck> gUpdateCheck;

namespace {

tLoginUser* UpdateLoginUser()
{
  return gLocalUsers ? gLocalUsers->LoginUser() : nullptr;
}

QString ChannelId()
{
  return QLatin1String(tUpdateCheck::cChannelId);
}

}  // namespace

tUpdateCheck::tUpdateCheck(bool aAutoDestroy)
{
  // Without a login user Start is never called, so Started stays false and no event ever fires.
  // The failure event is null, so a failed transfer leaves RemoteBuild at -1.
  if (!UpdateLoginUser()) {
    kvWarnInternal(
        QStringLiteral("tUpdateCheck.Create: LoginUser must have been initialized before the CheckForUpdates request"));
    return;
  }
  Start(
      WebHostAddress(QStringLiteral("download/%1.txt").arg(ChannelId())),
      [this](tSender aSender, const QStringList& aLines) { OnBuildFileReceived(aSender, aLines); }, nullptr,
      aAutoDestroy, cRequestTypeUpdateCheck);
}

int tUpdateCheck::OwnBuild()
{
  return gProgramVersion.fRelease;
}

QString tUpdateCheck::BuildCode(int aOwnBuild)
{
  // Example: build 300 gives 1200, which is "xc" in base 36 and "XC" after upper-casing; build 2
  // gives "8", padded to "08"; build 1024 gives "00".
  const int number = (aOwnBuild >= 0 && aOwnBuild <= 1023) ? 4 * aOwnBuild : 0;
  return QString::number(number, 36).toUpper().rightJustified(2, u'0');
}

QString tUpdateCheck::GenerateUpdateURL()
{
  // Example: in cloud mode, with build 300 and language "German", the query is
  // "build=CLDXC&os=win64&lan=german&ver=v7" after the host address.
  QString query = QStringLiteral("build=");
  if (gLocalUsers && gLocalUsers->CloudMode())
    query += QStringLiteral("CLD");
  query += BuildCode(OwnBuild());
  query += QStringLiteral("&os=win64");
  // No language loaded is the default language, English_US: no language part either.
  const QString language = gProgStr.Language().toLower();
  if (!language.isEmpty() && language != QLatin1String("english_us"))
    query += QStringLiteral("&lan=") + language;
  query += QStringLiteral("&ver=v7");
  return WebHostAddress(QStringLiteral("update.html?")) + query;
}

void tUpdateCheck::CheckForUpdates()
{
  if (!CheckForUpdatesEnabled())
    return;
  const QString url = GenerateUpdateURL();
  if (!OSOpenURL(url))
    OSShowMessageHint(tOSMessageType::omtGeneral, tProgStr::EscapeAmp(url), QString());
}

int tUpdateCheck::UpdatesAvailable()
{
  if (!CheckForUpdatesEnabled() || !gUpdateCheck || gUpdateCheck->RemoteBuild() < 0)
    return -1;
  return OwnBuild() < gUpdateCheck->RemoteBuild() ? 1 : 0;
}

void tUpdateCheck::SaveLoginUser(int aBuild, double aTime, tLastNotifiedUpdateOption aOption)
{
  tLoginUser* user = UpdateLoginUser();
  if (!user)
    return;
  user->SetLastNotifiedUpdateBuild(ChannelId(), aBuild);
  user->SetLastNotifiedUpdateTime(ChannelId(), aTime);
  user->SetLastNotifiedUpdateOption(ChannelId(), aOption);
  user->SaveToFile();
}

int tUpdateCheck::ParseBuildLine(const QStringList& aLines)
{
  if (aLines.isEmpty())
    return -1;
  bool ok = false;
  const int build = aLines.first().trimmed().toInt(&ok, 10);
  // A build number is never negative: "-20" is no build.
  return ok && build >= 0 ? build : -1;
}

void tUpdateCheck::OnBuildFileReceived(tSender /*aSender*/, const QStringList& aLines)
{
  fRemoteBuild = ParseBuildLine(aLines);
  if (fRemoteBuild < 0)
    return;
  tLoginUser* user = UpdateLoginUser();
  if (!user)
    return;
  const int own = OwnBuild();
  // Once the running build passes the last notified one, the record is reset to it with no option,
  // so an old skip or remind choice no longer applies. The stored build is then below any newer
  // remote build, which therefore notifies.
  if (user->GetLastNotifiedUpdateBuild(ChannelId()) < own)
    SaveLoginUser(own, gClock().Now(), tLastNotifiedUpdateOption::lnuoNone);
  bool notify = false;
  if (own < fRemoteBuild) {
    // Example: own build 300 and remote build 310. A record of 305 notifies. A record of 310
    // notifies only with remind-me-later and at least 7 since the stored time.
    if (user->GetLastNotifiedUpdateBuild(ChannelId()) < fRemoteBuild)
      notify = true;
    else if (user->GetLastNotifiedUpdateOption(ChannelId()) == tLastNotifiedUpdateOption::lnuoRemindMeLater &&
             gClock().Now() - user->GetLastNotifiedUpdateTime(ChannelId()) >= 7)
      notify = true;
  }
  if (notify)
    ShowCheckForUpdates(fRemoteBuild);
}

void tUpdateCheck::ShowCheckForUpdates(int aRemoteBuild)
{
  const QString html = tHtml::FormatMessage(gProgStr.Lines(7053), gProgStr.Lines(7052), gProgStr.Lines(7051));
  const QStringList buttons{gProgStr.Lines(93), gProgStr.Lines(7054), gProgStr.Lines(90)};
  OSCustomMessageBoxHtml(html, buttons, [aRemoteBuild](int32_t aButton) {
    // Button 1 is remind later and button 2 opens the update page; 0 and any other index record
    // skip this version. Every choice stores the remote build with the current time.
    tLastNotifiedUpdateOption option = tLastNotifiedUpdateOption::lnuoSkipThisVersion;
    if (aButton == 1) {
      option = tLastNotifiedUpdateOption::lnuoRemindMeLater;
    } else if (aButton == 2) {
      const QString url = GenerateUpdateURL();
      OSOpenURL(url);
    }
    SaveLoginUser(aRemoteBuild, gClock().Now(), option);
  });
}
