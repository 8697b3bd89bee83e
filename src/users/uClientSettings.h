#pragma once
// The installation's client settings in the settings store (groups "7.0" and "7.0/MIDI"): the
// default online account, user name and password, the MIDI and audio device names, the latency
// compensation per output kind and the synthesiser's buffer size; plus notification and
// app-rating state that lives for one run.
//
// The password never goes into the store as clear text: it is kept in the desktop keyring when
// one answers, else the store holds its stored form (users/uUserPassword.h).

#include "foundation/uEnum.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>

enum class tLatencyCompensateType : uint8_t { lctBuiltin, lctBluetooth };
KV_ENUM_LAST(tLatencyCompensateType, lctBluetooth)

// A registry value of the wrong type.
class eRegistryError : public std::runtime_error
{
public:
  using std::runtime_error::runtime_error;
};

// Where the account password is kept outside the settings store.
class iSecretStore
{
public:
  enum class tResult : uint8_t { srOk, srNotFound, srUnavailable };
  virtual ~iSecretStore() = default;
  virtual tResult Write(const QString& aKey, const QString& aSecret) = 0;
  virtual tResult Read(const QString& aKey, QString& aSecret) = 0;
  virtual tResult Remove(const QString& aKey) = 0;
};

// The desktop keyring through QtKeychain, never with its plain-text fallback. Each call waits
// for the keyring's answer (at most a few seconds) in a local event loop.
std::unique_ptr<iSecretStore> NewKeyringSecretStore();
// The store the client settings use (non-owning; nullptr: the keyring store of the process).
// Returns the previous one.
iSecretStore* SetSecretStore(iSecretStore* aStore);

class tClientSettings
{
public:
  tClientSettings();
  ~tClientSettings();

  bool Load();
  void SetSaveCloudDefaults(const QString& aAccountName, const QString& aUsername, const QString& aPassword);
  void SaveCloudDefaults();

  QString CloudDefaultAccount() const { return fCloudDefaultAccount.toLower(); }
  const QString& CloudDefaultAccountGUI() const { return fCloudDefaultAccount; }
  QString CloudDefaultUsername() const { return fCloudDefaultUsername.toLower(); }
  const QString& CloudDefaultUsernameGUI() const { return fCloudDefaultUsername; }
  const QString& CloudDefaultPassword() const { return fCloudDefaultPassword; }

  int32_t GetLatencyCompensate(tLatencyCompensateType aType) const;
  static int32_t GetDefaultLatencyCompensate(tLatencyCompensateType aType);
  int32_t ResetLatencyCompensate(tLatencyCompensateType aType);

  void LoadLocalUser();
  // Raises eRegistryError for a value of the wrong type.
  void LoadDeviceRegistrySettings();
  void SaveDeviceRegistrySettings();

  void SetNotificationsDefaults();
  void ResetNotifications();
  void SetSaveNotifications(int32_t aNextIndex, double aTime);
  void SetSaveNotificationsPermissionAsked(bool aPermissionAsked);
  void SetAppRateDefaults();
  void ResetAppRate();
  void SetSaveAppRate(const QString& aRateAppStateStr, const QString& aKVversion, int32_t aRunCount, double aTime);
  void SetDefaultsOnFirstRunAfterUpgrade() {}

  int32_t NotificationNextIndex() const { return fNotificationNextIndex; }
  double NotificationTime() const { return fNotificationTime; }
  bool NotificationPermissionAsked() const { return fNotificationPermissionAsked; }
  bool AppRateRated() const { return fAppRateRated; }
  bool AppRateNoThanks() const { return fAppRateNoThanks; }
  bool AppRateRemindMeLater() const { return fAppRateRemindMeLater; }
  const QString& AppRateStateStr() const { return fAppRateStateStr; }
  const QString& AppRateKVVersion() const { return fAppRateKVVersion; }
  int32_t AppRateRunCount() const { return fAppRateRunCount; }
  double AppRateTime() const { return fAppRateTime; }

  QString MidiInDeviceName;
  QString MidiOutPitchDeviceName;
  QString MidiOutPercussionDeviceName;
  tEnumArray<tLatencyCompensateType, int32_t> LatencyCompensate{-1, -1};
  int32_t FluidBufferSize = -1;
  QString AudioOutputDeviceName;
  QString AudioInputDeviceName;

  // The keyring entry of the password.
  static const QString cKeyringKey;

private:
  QString fCloudDefaultAccount;
  QString fCloudDefaultUsername;
  QString fCloudDefaultPassword;
  int32_t fNotificationNextIndex = 0;
  double fNotificationTime = 0;
  bool fNotificationPermissionAsked = false;
  bool fAppRateRated = false;
  bool fAppRateNoThanks = false;
  bool fAppRateRemindMeLater = false;
  QString fAppRateStateStr;
  QString fAppRateKVVersion;
  int32_t fAppRateRunCount = 0;
  double fAppRateTime = 0;
};

// The installation's client settings (created and loaded by the start-up, freed at shutdown).
extern std::unique_ptr<tClientSettings> gClientSettings;
