/*
 * Loads and saves the client's settings through the settings store opened by tOSregAccess: the
 * default online login, MIDI and audio device names, latency compensation values and a buffer
 * size. The login password goes to a secret store, by default the system keyring reached through
 * QtKeychain. When writing there fails, a prefixed Base64 stored form goes into the settings store
 * instead; loading takes that form first and asks the keyring only when there is none.
 * SetSecretStore swaps the store in use, and SecretStore falls back to a keyring store created on
 * first use. Notification and app-rating values are only held in fields here.
 */
#include "users/uClientSettings.h"

#include "foundation/uOSCommon_Registry.h"
#include "foundation/uOSDialogs.h"
#include "users/uUserPassword.h"

#include <QEventLoop>
#include <QSettings>
#include <QTimer>
#include <qt6keychain/keychain.h>

// This is the key under which the password is kept in the secret store.
const QString tClientSettings::cKeyringKey = QStringLiteral("CloudPassword");

namespace {

// Every keyring job uses this service name, so an entry is found again only under the same name.
const QString cKeyringService = QStringLiteral("Korvane Studio 7.0");
// Marks the stored form in the settings store, so that a text of another origin is never taken
// for a password.
const QString cStoredFormPrefix = QStringLiteral("kv1:");
// This is how long, in milliseconds, Run waits for a job before reporting srUnavailable.
constexpr int cKeyringTimeoutMs = 5000;

class tKeyringSecretStore : public iSecretStore
{
public:
  tResult Write(const QString& aKey, const QString& aSecret) override
  {
    QKeychain::WritePasswordJob job(cKeyringService);
    job.setKey(aKey);
    job.setTextData(aSecret);
    return Run(job);
  }
  tResult Read(const QString& aKey, QString& aSecret) override
  {
    QKeychain::ReadPasswordJob job(cKeyringService);
    job.setKey(aKey);
    const tResult result = Run(job);
    if (result == tResult::srOk)
      aSecret = job.textData();
    return result;
  }
  tResult Remove(const QString& aKey) override
  {
    QKeychain::DeletePasswordJob job(cKeyringService);
    job.setKey(aKey);
    return Run(job);
  }

private:
  // Runs an asynchronous keychain job to its end: a local event loop runs until the job's finished
  // signal or the timeout quits it. The job lives on the caller's stack, so auto-delete is turned
  // off. Turning insecure fallback off keeps the library from storing the secret anywhere but the
  // keyring.
  static tResult Run(QKeychain::Job& aJob)
  {
    aJob.setAutoDelete(false);
    aJob.setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&aJob, &QKeychain::Job::finished, &loop, [&] {
      finished = true;
      loop.quit();
    });
    QTimer::singleShot(cKeyringTimeoutMs, &loop, &QEventLoop::quit);
    aJob.start();
    // The job may finish inside start(). In that case exec is skipped, because a quit sent before
    // exec would not stop a loop started afterwards.
    if (!finished)
      loop.exec();
    // Still not finished means the timeout fired, and this is reported as unavailable.
    if (!finished)
      return tResult::srUnavailable;
    // Only a missing entry is told apart from other errors; every other error reads as
    // unavailable.
    switch (aJob.error()) {
      case QKeychain::NoError: return tResult::srOk;
      case QKeychain::EntryNotFound: return tResult::srNotFound;
      default: return tResult::srUnavailable;
    }
  }
};

// This is the override set by SetSecretStore and is not owned here. While it is null, the keyring
// store is used.
iSecretStore* gSecretStore = nullptr;

iSecretStore& SecretStore()
{
  if (gSecretStore)
    return *gSecretStore;
  // The keyring store is created once, on first use, and reused after that, but only while no
  // override is set.
  static std::unique_ptr<iSecretStore> sKeyring = NewKeyringSecretStore();
  return *sKeyring;
}

// A string value; a value of another type raises eRegistryError.
QString ReadString(QSettings& aRegistry, const QString& aName)
{
  // A missing value gives an empty string, not an error.
  const QVariant value = aRegistry.value(aName);
  if (!value.isValid())
    return {};
  // For example, an integer stored under this name raises eRegistryError.
  if (value.typeId() != QMetaType::QString)
    throw eRegistryError(QStringLiteral("Invalid data type for '%1'").arg(aName).toStdString());
  return value.toString();
}

}  // namespace

std::unique_ptr<iSecretStore> NewKeyringSecretStore()
{
  return std::make_unique<tKeyringSecretStore>();
}

iSecretStore* SetSecretStore(iSecretStore* aStore)
{
  // The previous store is returned so the caller can restore it.
  iSecretStore* previous = gSecretStore;
  gSecretStore = aStore;
  return previous;
}

std::unique_ptr<tClientSettings> gClientSettings;

tClientSettings::tClientSettings() = default;
tClientSettings::~tClientSettings() = default;

bool tClientSettings::Load()
{
  // The fields Load reads are reset first, so a value missing from the store ends up at its
  // default rather than its earlier value.
  fCloudDefaultAccount.clear();
  fCloudDefaultUsername.clear();
  fCloudDefaultPassword.clear();
  SetNotificationsDefaults();
  SetAppRateDefaults();
  MidiInDeviceName.clear();
  MidiOutPitchDeviceName.clear();
  MidiOutPercussionDeviceName.clear();
  LatencyCompensate = {-1, -1};
  // -1 means not set; GetLatencyCompensate answers the default for any negative value.
  FluidBufferSize = -1;
  AudioOutputDeviceName.clear();
  AudioInputDeviceName.clear();
  // Errors in LoadLocalUser are shown there. An eRegistryError from LoadDeviceRegistrySettings
  // leaves Load, which otherwise always answers true.
  LoadLocalUser();
  LoadDeviceRegistrySettings();
  return true;
}

void tClientSettings::LoadLocalUser()
{
  try {
    tOSregAccess access;
    QSettings& reg = access.Registry();
    reg.beginGroup(QString::fromLatin1(kRegistryGroup));
    fCloudDefaultAccount = ReadString(reg, QStringLiteral("CloudAccount"));
    fCloudDefaultUsername = ReadString(reg, QStringLiteral("CloudUsername"));
    const QString stored = ReadString(reg, QStringLiteral("CloudPassword"));
    fCloudDefaultPassword.clear();
    // The stored form is the prefix followed by the Base64 of the bytes from PasswordToStoredForm;
    // mid drops the prefix before decoding.
    if (stored.startsWith(cStoredFormPrefix))
      fCloudDefaultPassword =
          StoredFormToPassword(QByteArray::fromBase64(stored.mid(cStoredFormPrefix.size()).toLatin1()));
    else if (!fCloudDefaultUsername.isEmpty()) {
      // The keyring is asked only for a user who has saved a login: opening it may ask the desktop
      // to unlock it.
      QString secret;
      if (SecretStore().Read(cKeyringKey, secret) == iSecretStore::tResult::srOk)
        fCloudDefaultPassword = secret;
    }
  } catch (const std::exception& e) {
    // After an error, the fields read before it keep their new values.
    OSShowException(tOSMessageType::omtException, QStringLiteral("tClientSettings.LoadLocalUser: Error loading data"),
                    e);
  }
}

void tClientSettings::SetSaveCloudDefaults(const QString& aAccountName, const QString& aUsername,
                                           const QString& aPassword)
{
  // An unchanged login returns early, without a keyring write or a settings write.
  if (aAccountName == fCloudDefaultAccount && aUsername == fCloudDefaultUsername && aPassword == fCloudDefaultPassword)
    return;
  fCloudDefaultAccount = aAccountName;
  fCloudDefaultUsername = aUsername;
  fCloudDefaultPassword = aPassword;
  SaveCloudDefaults();
}

void tClientSettings::SaveCloudDefaults()
{
  try {
    // The keyring when it takes the password; otherwise the stored form in the settings store.
    QString storeValue;
    // An empty password removes the keyring entry, and the result of that is not checked.
    if (fCloudDefaultPassword.isEmpty())
      SecretStore().Remove(cKeyringKey);
    else if (SecretStore().Write(cKeyringKey, fCloudDefaultPassword) != iSecretStore::tResult::srOk)
      storeValue = cStoredFormPrefix + QString::fromLatin1(PasswordToStoredForm(fCloudDefaultPassword).toBase64());
    tOSregAccess access;
    QSettings& reg = access.Registry();
    reg.beginGroup(QString::fromLatin1(kRegistryGroup));
    // The account and username are saved in lower case, while memory keeps the given case until
    // the next Load.
    reg.setValue(QStringLiteral("CloudAccount"), fCloudDefaultAccount.toLower());
    reg.setValue(QStringLiteral("CloudUsername"), fCloudDefaultUsername.toLower());
    reg.setValue(QStringLiteral("CloudPassword"), storeValue);
    reg.endGroup();
    // sync makes the write happen now so that status reports its result. A failure is thrown and
    // shown by the catch.
    reg.sync();
    if (reg.status() != QSettings::NoError)
      throw std::runtime_error("The settings file could not be written");
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException,
                    QStringLiteral("tClientSettings.SaveCloudDefaults: Error saving data"), e);
  }
}

int32_t tClientSettings::GetDefaultLatencyCompensate(tLatencyCompensateType aType)
{
  // The built-in type defaults to 80 and the Bluetooth type to 240.
  return aType == tLatencyCompensateType::lctBluetooth ? 240 : 80;
}

int32_t tClientSettings::GetLatencyCompensate(tLatencyCompensateType aType) const
{
  // For example, a Bluetooth entry of -1 answers 240.
  return LatencyCompensate[aType] < 0 ? GetDefaultLatencyCompensate(aType) : LatencyCompensate[aType];
}

int32_t tClientSettings::ResetLatencyCompensate(tLatencyCompensateType aType)
{
  // The default is stored as a number, so it is saved as that value rather than as -1.
  LatencyCompensate[aType] = GetDefaultLatencyCompensate(aType);
  return LatencyCompensate[aType];
}

void tClientSettings::LoadDeviceRegistrySettings()
{
  MidiInDeviceName.clear();
  MidiOutPitchDeviceName.clear();
  MidiOutPercussionDeviceName.clear();
  LatencyCompensate = {-1, -1};
  tOSregAccess access;
  QSettings& reg = access.Registry();
  reg.beginGroup(QString::fromLatin1(kRegistryGroupMidi));
  // Values are read as text and parsed in base 10. A missing or unparsable value leaves the entry
  // at -1.
  const std::pair<const char*, tLatencyCompensateType> latencies[] = {
      {"SyncrodelayPitch", tLatencyCompensateType::lctBuiltin},
      {"LatencyCompensateBluetooth", tLatencyCompensateType::lctBluetooth}};
  for (auto [name, type] : latencies) {
    bool ok = false;
    const int32_t value = ReadString(reg, QString::fromLatin1(name)).toInt(&ok, 10);
    if (ok)
      LatencyCompensate[type] = value;
  }
  const std::pair<const char*, QString*> devices[] = {{"InputDevice", &MidiInDeviceName},
                                                      {"PitchOutputDevice", &MidiOutPitchDeviceName},
                                                      {"PercussionOutputDevice", &MidiOutPercussionDeviceName},
                                                      {"AudioOutputDevice", &AudioOutputDeviceName},
                                                      {"AudioInputDevice", &AudioInputDeviceName}};
  // An empty text keeps the field's current value. The audio names are not cleared in this method,
  // so they keep any value set earlier.
  for (auto [name, field] : devices) {
    const QString text = ReadString(reg, QString::fromLatin1(name));
    if (!text.isEmpty())
      *field = text;
  }
  const QVariant buffer = reg.value(QStringLiteral("FluidBufferSize"));
  if (buffer.isValid()) {
    // Int or String values are accepted; any other type, or text that does not parse, throws. A
    // size under 128, such as 64, is ignored.
    bool ok = buffer.typeId() == QMetaType::Int || buffer.typeId() == QMetaType::QString;
    const int32_t size = ok ? buffer.toString().toInt(&ok, 10) : 0;
    if (!ok)
      throw eRegistryError("Invalid data type for 'FluidBufferSize'");
    if (size >= 128)
      FluidBufferSize = size;
  }
}

void tClientSettings::SaveDeviceRegistrySettings()
{
  tOSregAccess access;
  QSettings& reg = access.Registry();
  reg.beginGroup(QString::fromLatin1(kRegistryGroupMidi));
  reg.setValue(QStringLiteral("InputDevice"), MidiInDeviceName);
  reg.setValue(QStringLiteral("PitchOutputDevice"), MidiOutPitchDeviceName);
  reg.setValue(QStringLiteral("PercussionOutputDevice"), MidiOutPercussionDeviceName);
  reg.setValue(QStringLiteral("AudioOutputDevice"), AudioOutputDeviceName);
  reg.setValue(QStringLiteral("AudioInputDevice"), AudioInputDeviceName);
  // Latencies are saved as text, including -1 when not set, which loads back as -1.
  reg.setValue(QStringLiteral("SyncrodelayPitch"),
               QString::number(LatencyCompensate[tLatencyCompensateType::lctBuiltin]));
  reg.setValue(QStringLiteral("LatencyCompensateBluetooth"),
               QString::number(LatencyCompensate[tLatencyCompensateType::lctBluetooth]));
  // The buffer size is written only when it is positive. Otherwise the old stored value stays.
  if (FluidBufferSize > 0)
    reg.setValue(QStringLiteral("FluidBufferSize"), FluidBufferSize);
  // Unlike SaveCloudDefaults, there is no sync or status check here.
  reg.endGroup();
}

void tClientSettings::SetNotificationsDefaults()
{
  fNotificationNextIndex = 0;
  fNotificationTime = 0;
  fNotificationPermissionAsked = false;
}

void tClientSettings::ResetNotifications()
{
  SetNotificationsDefaults();
}

void tClientSettings::SetSaveNotifications(int32_t aNextIndex, double aTime)
{
  // Only fields are set here; nothing in this file writes them to the settings store.
  fNotificationNextIndex = aNextIndex;
  fNotificationTime = aTime;
}

void tClientSettings::SetSaveNotificationsPermissionAsked(bool aPermissionAsked)
{
  fNotificationPermissionAsked = aPermissionAsked;
}

void tClientSettings::SetAppRateDefaults()
{
  fAppRateRated = false;
  fAppRateNoThanks = false;
  fAppRateRemindMeLater = false;
  fAppRateStateStr.clear();
  fAppRateKVVersion.clear();
  fAppRateRunCount = 0;
  fAppRateTime = 0;
}

void tClientSettings::ResetAppRate()
{
  SetAppRateDefaults();
}

void tClientSettings::SetSaveAppRate(const QString& aRateAppStateStr, const QString& aKVversion, int32_t aRunCount,
                                     double aTime)
{
  // Like the notification setters, this only sets fields, which SetAppRateDefaults resets on each
  // Load.
  fAppRateStateStr = aRateAppStateStr;
  fAppRateKVVersion = aKVversion;
  fAppRateRunCount = aRunCount;
  fAppRateTime = aTime;
}
