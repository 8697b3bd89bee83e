#pragma once
// Operating-system look-ups (user, locale, special folders) and the device-change monitor that
// tells the sound code when MIDI ports or audio inputs come and go.

#include "foundation/uBasicDef.h"

#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

class winApiUtils
{
public:
  winApiUtils() = delete;

  static constexpr int CSIDL_DESKTOPDIRECTORY = 16;
  static constexpr int CSIDL_COMMON_APPDATA = 35;

  // The desktop (16) or the shared application-data folder (35), with "/" at the end, not
  // created; False for other identifiers or when the system has none.
  static bool GetFolderPath(int aCSIDL, QString& aPath);
  // The logon name; False when unknown or empty.
  static bool GetUserName(QString& aUserName);
  // Replaces the logon name by the account's full name; False when the look-up fails.
  static bool GetUserFullName(QString& aUserName);
  // The two-letter country code of the user's locale ("US").
  static QString GetUserDefaultCountryCode2();
  // Appends the user's preferred UI languages ("en-US"), then the locale's name.
  static void GetUserPreferredUILanguages(QStringList& aList);
};

// Replaces the source of GetUserPreferredUILanguages (tests); an empty function restores the
// system's.
void SetPreferredUILanguagesProvider(std::function<QStringList()> aProvider);

class winNetApi
{
public:
  winNetApi() = delete;

  enum class tWinPrivilege : uint8_t { wpGuest, wpUser, wpAdministrator, wpUnknown };

  struct tUserInfoData
  {
    QString Fullname;
    QString Description;
    tWinPrivilege Privileges = tWinPrivilege::wpUnknown;
    QString HomeDir;
    QString LogonServer;
    uint32_t CountryCode = 0;
    uint32_t CodePage = 0;
  };

  // The account information of a local user from the user database; False when there is no
  // such account. aSilent is kept for callers: there is no library to load here.
  static bool GetUserInfo(const QString& aUsername, tUserInfoData& aUserInfo, bool aSilent);
};

// ---------------------------------------------------------------------------------------------
// Device changes

enum class tDeviceClass : uint8_t { dcMidi, dcAudioCapture, dcOther };
enum class tDeviceEvent : uint8_t { deArrived, deRemoved };

// The platform side of the device monitor: reports each device that arrived or was removed.
class tDeviceChangeSource
{
public:
  using tOnDeviceChange = std::function<void(tDeviceClass aClass, tDeviceEvent aEvent, const QString& aName)>;
  // The names of the ports of one kind, as the sound code sees them now.
  using tPortList = std::function<QStringList()>;

  virtual ~tDeviceChangeSource() = default;
  void SetOnDeviceChange(tOnDeviceChange aOnDeviceChange) { fOnDeviceChange = std::move(aOnDeviceChange); }
  // The sound code supplies the MIDI port and audio input lists; a source that learns of
  // changes otherwise ignores them.
  virtual void SetPortLists(tPortList aMidiPorts, tPortList aAudioInputs)
  {
    Q_UNUSED(aMidiPorts);
    Q_UNUSED(aAudioInputs);
  }

protected:
  void Raise(tDeviceClass aClass, tDeviceEvent aEvent, const QString& aName)
  {
    if (fOnDeviceChange)
      fOnDeviceChange(aClass, aEvent, aName);
  }
  // Reports the names of aPrevious missing from aCurrent as removed, then the new ones of
  // aCurrent as arrived.
  void ReportChanges(tDeviceClass aClass, const QStringList& aPrevious, const QStringList& aCurrent);

private:
  tOnDeviceChange fOnDeviceChange;
};

// The port lists the sound code supplies, read again only when something says they changed: a
// notification of the system (a subclass calls Refresh) or, where the system sends none, a poll
// that looks every few seconds at a cheap summary of a kind of device (one that opens no device)
// and reads that kind's port list only when the summary changed.
class tPollingDeviceSource : public tDeviceChangeSource
{
public:
  static constexpr int cDefaultIntervalMS = 3000;
  explicit tPollingDeviceSource(int aIntervalMS = cDefaultIntervalMS);

  // The summaries of the MIDI ports and of the audio devices; a kind without one is not polled.
  // Set before the port lists.
  void SetSummaries(tPortList aMidiSummary, tPortList aAudioSummary);
  // Takes the current lists (and summaries) as the starting point; the timer runs while a kind
  // has both a list and a summary.
  void SetPortLists(tPortList aMidiPorts, tPortList aAudioInputs) override;
  // Compares the summaries with the previous poll and refreshes the kinds whose summary changed.
  void Poll();
  bool Polls() const { return fTimer.isActive(); }
  // Reads the port list of a kind again and reports removals, then arrivals.
  void Refresh(tDeviceClass aClass);

private:
  struct tKind
  {
    tPortList Summary;
    tPortList List;
    QStringList LastSummary;
    QStringList LastList;
  };
  tKind* KindOf(tDeviceClass aClass);
  static void Start(tKind& aKind, tPortList aList);

  QTimer fTimer;
  tKind fMidi;
  tKind fAudio;
};

class tWindowsWndMsg
{
public:
  // The sender is the monitor; the text of a removal is the device's name.
  using tWinStrNotifyEvent = std::function<void(tSender aSender, const QString& aText)>;

  explicit tWindowsWndMsg(std::unique_ptr<tDeviceChangeSource> aSource);
  ~tWindowsWndMsg();
  tWindowsWndMsg(const tWindowsWndMsg&) = delete;
  tWindowsWndMsg& operator=(const tWindowsWndMsg&) = delete;

  tDeviceChangeSource& Source() { return *fSource; }

  // A MIDI port change calls fOnMIDIDeviceChange 100 ms later; an audio input's removal calls
  // fOnAudioInputDeviceRemoved at once with the device's name, and arrival or removal calls
  // fOnAudioInputDeviceChange 100 ms later (both on the main thread). The output events are
  // kept for the sound code; nothing raises them.
  void DeviceChanged(tDeviceClass aClass, tDeviceEvent aEvent, const QString& aName);

  tNotifyEvent fOnMIDIDeviceChange;
  tNotifyEvent fOnAudioInputDeviceChange;
  tNotifyEvent fOnAudioOutputDeviceChange;
  tWinStrNotifyEvent fOnAudioInputDeviceRemoved;
  tWinStrNotifyEvent fOnAudioOutputDeviceRemoved;

private:
  void CallLater(tNotifyEvent tWindowsWndMsg::*aEvent);

  std::unique_ptr<tDeviceChangeSource> fSource;
  std::shared_ptr<tWindowsWndMsg*> fSelf;  // expires with this object; guards delayed calls
};

// The process-wide device monitor, created by the start-up sequence; nullptr until then.
extern std::unique_ptr<tWindowsWndMsg> gWindowsWndMsg;
