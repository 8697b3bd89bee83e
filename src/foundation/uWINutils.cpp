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

std::function<QStringList()>& PreferredUILanguagesProvider()
{
  static std::function<QStringList()> provider;
  return provider;
}

// The user database entry of a name (empty: the current user); false when there is none.
bool LookUpUser(const QString& aName, QString& aLogonName, QString& aGecos, QString& aHomeDir, uid_t& aUid)
{
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  if (size <= 0)
    size = 16384;
  std::vector<char> buffer(static_cast<size_t>(size));
  passwd entry{};
  passwd* result = nullptr;
  const int rc = aName.isEmpty()
                     ? getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &result)
                     : getpwnam_r(aName.toLocal8Bit().constData(), &entry, buffer.data(), buffer.size(), &result);
  if (rc != 0 || !result)
    return false;
  aLogonName = QString::fromLocal8Bit(entry.pw_name ? entry.pw_name : "");
  aGecos = QString::fromLocal8Bit(entry.pw_gecos ? entry.pw_gecos : "");
  aHomeDir = QString::fromLocal8Bit(entry.pw_dir ? entry.pw_dir : "");
  aUid = entry.pw_uid;
  return true;
}

QString WithSlash(const QString& aPath)
{
  return aPath.endsWith(QLatin1Char('/')) ? aPath : aPath + QLatin1Char('/');
}

}  // namespace

bool winApiUtils::GetFolderPath(int aCSIDL, QString& aPath)
{
  QString path;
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
  aUserName = name.left(100);
  return true;
}

bool winApiUtils::GetUserFullName(QString& aUserName)
{
  winNetApi::tUserInfoData info;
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
  aUserInfo.Fullname = comma < 0 ? gecos : gecos.left(comma);
  aUserInfo.Description = comma < 0 ? QString() : gecos.mid(comma + 1);
  aUserInfo.Privileges = uid == 0 ? tWinPrivilege::wpAdministrator : tWinPrivilege::wpUser;
  aUserInfo.HomeDir = home;
  aUserInfo.LogonServer.clear();
  aUserInfo.CountryCode = 0;
  aUserInfo.CodePage = 0;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Device changes

tPollingDeviceSource::tPollingDeviceSource(int aIntervalMS)
{
  fTimer.setInterval(aIntervalMS);
  QObject::connect(&fTimer, &QTimer::timeout, [this] { Poll(); });
}

void tPollingDeviceSource::SetPortLists(tPortList aMidiPorts, tPortList aAudioInputs)
{
  fMidiPorts = std::move(aMidiPorts);
  fAudioInputs = std::move(aAudioInputs);
  fLastMidi = fMidiPorts ? fMidiPorts() : QStringList();
  fLastAudioInputs = fAudioInputs ? fAudioInputs() : QStringList();
  if (fMidiPorts || fAudioInputs)
    fTimer.start();
  else
    fTimer.stop();
}

void tPollingDeviceSource::Poll()
{
  PollList(tDeviceClass::dcMidi, fMidiPorts, fLastMidi);
  PollList(tDeviceClass::dcAudioCapture, fAudioInputs, fLastAudioInputs);
}

void tPollingDeviceSource::PollList(tDeviceClass aClass, const tPortList& aList, QStringList& aPrevious)
{
  if (!aList)
    return;
  const QStringList current = aList();
  const QStringList previous = aPrevious;
  aPrevious = current;
  for (const QString& name : previous)
    if (!current.contains(name))
      Raise(aClass, tDeviceEvent::deRemoved, name);
  for (const QString& name : current)
    if (!previous.contains(name))
      Raise(aClass, tDeviceEvent::deArrived, name);
}

tWindowsWndMsg::tWindowsWndMsg(std::unique_ptr<tDeviceChangeSource> aSource)
    : fSource(std::move(aSource)), fSelf(std::make_shared<tWindowsWndMsg*>(this))
{
  fSource->SetOnDeviceChange(
      [this](tDeviceClass aClass, tDeviceEvent aEvent, const QString& aName) { DeviceChanged(aClass, aEvent, aName); });
}

tWindowsWndMsg::~tWindowsWndMsg()
{
  fSource->SetOnDeviceChange(nullptr);
}

void tWindowsWndMsg::CallLater(tNotifyEvent tWindowsWndMsg::*aEvent)
{
  std::weak_ptr<tWindowsWndMsg*> weak = fSelf;
  tDelayProcThread::Create(100, [weak, aEvent] {
    const auto self = weak.lock();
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
