/*
 * Answers questions about the user, the locale and special folders from the POSIX user database,
 * the system locale and the standard paths, and turns device lists into arrival and removal
 * events. A device source reports each change through ReportChanges and Raise.
 * tPollingDeviceSource keeps the last summary and port list for each of MIDI and audio capture,
 * and on a timer tick or a Refresh compares the new list with the old one. tWindowsWndMsg receives
 * those reports and passes them to its handlers; the change handlers run through delayed calls
 * that are dropped once the monitor is destroyed.
 */
#include "foundation/uWINutils.h"

#include "foundation/uBaseUtils.h"

#include <QLocale>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

#include <exception>
#include <vector>

std::unique_ptr<tWindowsWndMsg> gWindowsWndMsg;

namespace {

// A function-local static, so the provider exists on first use whatever the start-up order; while
// it is an empty function, the system locale is asked.
std::function<QStringList()>& PreferredUILanguagesProvider()
{
  static std::function<QStringList()> provider;
  return provider;
}

// The user database entry of a name (empty: the current user); false when there is none.
bool LookUpUser(const QString& aName, QString& aLogonName, QString& aGecos, QString& aHomeDir, uid_t& aUid)
{
  // sysconf gives -1 when the system sets no limit; 16384 bytes is then used for the entry's
  // strings.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  if (size <= 0)
    size = 16384;
  std::vector<char> buffer(static_cast<size_t>(size));
  passwd entry{};
  passwd* result = nullptr;
  const int rc = aName.isEmpty()
                     ? getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &result)
                     : getpwnam_r(aName.toLocal8Bit().constData(), &entry, buffer.data(), buffer.size(), &result);
  // A non-zero code is an error, and a null result with code 0 means there is no such user; both
  // give false and leave the outputs untouched.
  if (rc != 0 || !result)
    return false;
  // Fields the database left null become empty strings rather than reaching fromLocal8Bit as null
  // pointers.
  aLogonName = QString::fromLocal8Bit(entry.pw_name ? entry.pw_name : "");
  aGecos = QString::fromLocal8Bit(entry.pw_gecos ? entry.pw_gecos : "");
  aHomeDir = QString::fromLocal8Bit(entry.pw_dir ? entry.pw_dir : "");
  aUid = entry.pw_uid;
  return true;
}

QString WithSlash(const QString& aPath)
{
  // "/home/u/Desktop" becomes "/home/u/Desktop/"; a path already ending in "/" is returned as it
  // is.
  return aPath.endsWith(QLatin1Char('/')) ? aPath : aPath + QLatin1Char('/');
}

}  // namespace

bool winApiUtils::GetFolderPath(int aCSIDL, QString& aPath)
{
  QString path;
  // Only the two identifiers of the class are mapped; any other leaves path empty, so the call
  // returns false and aPath keeps its value.
  if (aCSIDL == CSIDL_DESKTOPDIRECTORY)
    path = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  else if (aCSIDL == CSIDL_COMMON_APPDATA)
    path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (path.isEmpty())
    return false;
  aPath = WithSlash(path);
  return true;
}

bool winApiUtils::GetUserName(QString& aUserName)
{
  QString name, gecos, home;
  uid_t uid = 0;
  if (!LookUpUser(QString(), name, gecos, home, uid) || name.isEmpty())
    return false;
  // A longer name is cut to its first 100 characters.
  aUserName = name.left(100);
  return true;
}

bool winApiUtils::GetUserFullName(QString& aUserName)
{
  winNetApi::tUserInfoData info;
  // aUserName is both the name looked up and the result; it is replaced only when the look-up
  // succeeds.
  if (!winNetApi::GetUserInfo(aUserName, info, true))
    return false;
  aUserName = info.Fullname;
  return true;
}

QString winApiUtils::GetUserDefaultCountryCode2()
{
  return QLocale::territoryToCode(QLocale::system().territory());
}

void winApiUtils::GetUserPreferredUILanguages(QStringList& aList)
{
  if (const auto& provider = PreferredUILanguagesProvider()) {
    aList += provider();
    return;
  }
  const QLocale locale = QLocale::system();
  aList += locale.uiLanguages();
  // The locale's name uses "_" ("en_US") and is appended as "en-US" after the UI languages, so it
  // may repeat one of them.
  aList += locale.name().replace(QLatin1Char('_'), QLatin1Char('-'));
}

void SetPreferredUILanguagesProvider(std::function<QStringList()> aProvider)
{
  PreferredUILanguagesProvider() = std::move(aProvider);
}

bool winNetApi::GetUserInfo(const QString& aUsername, tUserInfoData& aUserInfo, bool aSilent)
{
  Q_UNUSED(aSilent);
  QString name, gecos, home;
  uid_t uid = 0;
  if (aUsername.isEmpty() || !LookUpUser(aUsername, name, gecos, home, uid))
    return false;
  // The comment field: full name, then further details separated by ",".
  const qsizetype comma = gecos.indexOf(QLatin1Char(','));
  // A comment field of "Full Name,Room 4,Extra" gives Fullname "Full Name" and Description "Room
  // 4,Extra"; without a comma the whole field is the full name.
  aUserInfo.Fullname = comma < 0 ? gecos : gecos.left(comma);
  aUserInfo.Description = comma < 0 ? QString() : gecos.mid(comma + 1);
  // Only uid 0 counts as administrator, and no account is reported as guest here.
  aUserInfo.Privileges = uid == 0 ? tWinPrivilege::wpAdministrator : tWinPrivilege::wpUser;
  aUserInfo.HomeDir = home;
  // Fields with no POSIX counterpart are reset, so no value from an earlier call survives in
  // aUserInfo.
  aUserInfo.LogonServer.clear();
  aUserInfo.CountryCode = 0;
  aUserInfo.CodePage = 0;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Device changes

void tDeviceChangeSource::ReportChanges(tDeviceClass aClass, const QStringList& aPrevious, const QStringList& aCurrent)
{
  // Removals are raised before arrivals: previous {"A", "B"} and current {"B", "C"} raise A
  // removed, then C arrived, and nothing for B.
  for (const QString& name : aPrevious)
    if (!aCurrent.contains(name))
      Raise(aClass, tDeviceEvent::deRemoved, name);
  for (const QString& name : aCurrent)
    if (!aPrevious.contains(name))
      Raise(aClass, tDeviceEvent::deArrived, name);
}

tPollingDeviceSource::tPollingDeviceSource(int aIntervalMS)
{
  fTimer.setInterval(aIntervalMS);
  // The timer is not started here; SetPortLists starts or stops it.
  QObject::connect(&fTimer, &QTimer::timeout, [this] { Poll(); });
}

void tPollingDeviceSource::SetSummaries(tPortList aMidiSummary, tPortList aAudioSummary)
{
  fMidi.Summary = std::move(aMidiSummary);
  fAudio.Summary = std::move(aAudioSummary);
}

void tPollingDeviceSource::Start(tKind& aKind, tPortList aList)
{
  aKind.List = std::move(aList);
  // The summary becomes the baseline only when the kind also has a list. The list baseline makes
  // the first Refresh report only changes made after this call.
  aKind.LastSummary = aKind.List && aKind.Summary ? aKind.Summary() : QStringList();
  aKind.LastList = aKind.List ? aKind.List() : QStringList();
}

void tPollingDeviceSource::SetPortLists(tPortList aMidiPorts, tPortList aAudioInputs)
{
  Start(fMidi, std::move(aMidiPorts));
  Start(fAudio, std::move(aAudioInputs));
  // The timer runs while at least one kind has both a summary and a list. Summaries set after this
  // call do not change the timer, and they meet an empty baseline, so the first poll refreshes
  // that kind.
  if ((fMidi.List && fMidi.Summary) || (fAudio.List && fAudio.Summary))
    fTimer.start();
  else
    fTimer.stop();
}

tPollingDeviceSource::tKind* tPollingDeviceSource::KindOf(tDeviceClass aClass)
{
  switch (aClass) {
    case tDeviceClass::dcMidi: return &fMidi;
    case tDeviceClass::dcAudioCapture: return &fAudio;
    case tDeviceClass::dcOther: break;
  }
  // dcOther has no port list, so callers get nullptr for it.
  return nullptr;
}

void tPollingDeviceSource::Poll()
{
  for (const tDeviceClass kindClass : {tDeviceClass::dcMidi, tDeviceClass::dcAudioCapture}) {
    // KindOf returns an object for both classes in this loop, so the dereference never meets
    // nullptr.
    tKind& kind = *KindOf(kindClass);
    if (!kind.List || !kind.Summary)
      continue;
    QStringList summary = kind.Summary();
    // An unchanged summary skips reading the port list; only a changed summary leads to Refresh.
    if (summary == kind.LastSummary)
      continue;
    kind.LastSummary = std::move(summary);
    Refresh(kindClass);
  }
}

void tPollingDeviceSource::Refresh(tDeviceClass aClass)
{
  tKind* kind = KindOf(aClass);
  if (!kind || !kind->List)
    return;
  // The old list is copied before LastList is replaced, because ReportChanges needs both lists.
  const QStringList previous = kind->LastList;
  kind->LastList = kind->List();
  ReportChanges(aClass, previous, kind->LastList);
}

tWindowsWndMsg::tWindowsWndMsg(std::unique_ptr<tDeviceChangeSource> aSource)
    : fSource(std::move(aSource)), fSelf(std::make_shared<tWindowsWndMsg*>(this))
{
  fSource->SetOnDeviceChange(
      [this](tDeviceClass aClass, tDeviceEvent aEvent, const QString& aName) { DeviceChanged(aClass, aEvent, aName); });
}

tWindowsWndMsg::~tWindowsWndMsg()
{
  // Clearing the callback first means a change reported during destruction no longer reaches this
  // object.
  fSource->SetOnDeviceChange(nullptr);
}

void tWindowsWndMsg::CallLater(tNotifyEvent tWindowsWndMsg::*aEvent)
{
  std::weak_ptr<tWindowsWndMsg*> weak = fSelf;
  // The member is read once the delay has passed, so the handler set at that time runs, and none
  // runs if it has been cleared.
  tDelayProcThread::Create(100, [weak, aEvent] {
    const auto self = weak.lock();
    // The monitor was destroyed in the meantime.
    if (!self)
      return;
    tWindowsWndMsg* monitor = *self;
    if (const tNotifyEvent event = monitor->*aEvent)
      event(static_cast<tSender>(monitor));
  });
}

void tWindowsWndMsg::DeviceChanged(tDeviceClass aClass, tDeviceEvent aEvent, const QString& aName)
{
  try {
    switch (aClass) {
      case tDeviceClass::dcMidi:
        if (fOnMIDIDeviceChange)
          CallLater(&tWindowsWndMsg::fOnMIDIDeviceChange);
        break;
      case tDeviceClass::dcAudioCapture:
        // The removal handler gets the device name at once, and the general change handler follows
        // later, so one removal calls both.
        if (aEvent == tDeviceEvent::deRemoved && fOnAudioInputDeviceRemoved)
          fOnAudioInputDeviceRemoved(this, aName);
        if (fOnAudioInputDeviceChange)
          CallLater(&tWindowsWndMsg::fOnAudioInputDeviceChange);
        break;
      case tDeviceClass::dcOther: break;
    }
  } catch (const std::exception&) {
    // A failing listener must not stop the monitor.
  }
}
