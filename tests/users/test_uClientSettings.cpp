/*
 * Tests how tClientSettings stores the cloud login and the MIDI and audio device values in the
 * registry INI file. Also tests the stored form of passwords and the recent-files list. A fake
 * secret store is installed with SetSecretStore as the keyring; it counts calls and can act
 * unavailable. Each test that installs it puts the previous store back at the end. The fixture
 * helpers read and write single values through a fresh tOSregAccess, or return the whole INI text
 * to check what appears in plain form.
 */
#include "users/uClientSettings.h"

#include "foundation/uOSCommon_Registry.h"
#include "support/kvTempRoot.h"
#include "users/uRecentFiles.h"
#include "users/uUserPassword.h"
#include "users/uUserSettings.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>

#include <map>

namespace {

using enum tLatencyCompensateType;

// A keyring that answers from memory, or is unavailable.
class tFakeSecretStore : public iSecretStore
{
public:
  // When false, every call returns srUnavailable, like a keyring that cannot be reached.
  bool fAvailable = true;
  std::map<QString, QString> fSecrets;
  // Counted even while unavailable, so a test can see that a write was attempted. fReads is
  // counted the same way.
  int fWrites = 0;
  int fReads = 0;
  tResult Write(const QString& aKey, const QString& aSecret) override
  {
    ++fWrites;
    if (!fAvailable)
      return tResult::srUnavailable;
    fSecrets[aKey] = aSecret;
    return tResult::srOk;
  }
  tResult Read(const QString& aKey, QString& aSecret) override
  {
    ++fReads;
    if (!fAvailable)
      return tResult::srUnavailable;
    auto it = fSecrets.find(aKey);
    if (it == fSecrets.end())
      return tResult::srNotFound;
    aSecret = it->second;
    return tResult::srOk;
  }
  tResult Remove(const QString& aKey) override
  {
    if (!fAvailable)
      return tResult::srUnavailable;
    // erase returns the number of entries removed, so a key that is not there maps to srNotFound.
    return fSecrets.erase(aKey) ? tResult::srOk : tResult::srNotFound;
  }
};

class tClientSettingsTest : public tTempRootTest
{
protected:
  // The whole INI text, used to check that a password never appears there as plain text.
  QString IniText() const { return QString::fromUtf8(ReadFileBytes(tOSregAccess::DefaultFilePath())); }
  QVariant Value(const QString& aName) const
  {
    tOSregAccess access;
    return access.Registry().value(aName);
  }
  void SetValue(const QString& aName, const QVariant& aValue) const
  {
    tOSregAccess access;
    access.Registry().setValue(aName, aValue);
  }
};

TEST_F(tClientSettingsTest, PasswordWithoutAKeyringIsStoredInItsStoredForm)
{
  // The real keyring client; tests run without a keyring daemon.
  const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  // Without a session bus address the real keyring client cannot reach a daemon. The password
  // therefore falls back to its stored form in the INI file.
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  // The timer checks that the unreachable keyring does not stall the save and load; the limit is
  // 15 seconds.
  QElapsedTimer timer;
  timer.start();
  tClientSettings settings;
  settings.SetSaveCloudDefaults("MyAccount", "Anna", "s3cret pässword");
  const QString ini = IniText();
  // The account and user name are written in lower case, and the password's plain text appears
  // nowhere in the file.
  EXPECT_TRUE(ini.contains("CloudAccount=myaccount")) << ini.toStdString();
  EXPECT_TRUE(ini.contains("CloudUsername=anna"));
  EXPECT_FALSE(ini.contains("s3cret"));
  // The stored form carries the kv1: prefix, and a fresh Load turns it back into the original
  // password.
  EXPECT_TRUE(Value("7.0/CloudPassword").toString().startsWith("kv1:"));
  tClientSettings loaded;
  EXPECT_TRUE(loaded.Load());
  EXPECT_EQ(loaded.CloudDefaultPassword(), "s3cret pässword");
  EXPECT_EQ(loaded.CloudDefaultAccountGUI(), "myaccount");
  EXPECT_LT(timer.elapsed(), 15000);

  // An empty password forgets it.
  loaded.SetSaveCloudDefaults("myaccount", "anna", "");
  // An empty password clears the stored value, and a later Load yields an empty password.
  EXPECT_EQ(Value("7.0/CloudPassword").toString(), "");
  tClientSettings again;
  again.Load();
  EXPECT_EQ(again.CloudDefaultPassword(), "");
  // Puts the bus address back only if there was one before the test.
  if (!bus.isEmpty())
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
}

TEST_F(tClientSettingsTest, PasswordGoesToTheKeyringWhenItAnswers)
{
  tFakeSecretStore keyring;
  iSecretStore* previous = SetSecretStore(&keyring);
  tClientSettings settings;
  // The keyring answers, so the password is stored under cKeyringKey and the INI value stays
  // empty. The account is lower-cased, while the GUI user name keeps its case as typed.
  settings.SetSaveCloudDefaults("Acc", "User", "pw");
  EXPECT_EQ(keyring.fSecrets[tClientSettings::cKeyringKey], "pw");
  EXPECT_EQ(Value("7.0/CloudPassword").toString(), "");
  EXPECT_EQ(settings.CloudDefaultAccount(), "acc");
  EXPECT_EQ(settings.CloudDefaultUsernameGUI(), "User");

  // The same three values write nothing.
  QFile::remove(tOSregAccess::DefaultFilePath());
  settings.SetSaveCloudDefaults("Acc", "User", "pw");
  EXPECT_EQ(keyring.fWrites, 1);
  EXPECT_FALSE(QFileInfo::exists(tOSregAccess::DefaultFilePath()));

  // Saved while the keyring was away: the stored form wins over the keyring's older entry.
  keyring.fAvailable = false;
  settings.SetSaveCloudDefaults("Acc", "User", "newer");
  keyring.fAvailable = true;
  tClientSettings loaded;
  loaded.Load();
  EXPECT_EQ(loaded.CloudDefaultPassword(), "newer");
  SetSecretStore(previous);
}

// Without a saved login the program starts without asking the keyring, which may ask the desktop
// to unlock it; a saved user's password is read from it.
TEST_F(tClientSettingsTest, TheKeyringIsAskedOnlyForASavedLogin)
{
  tFakeSecretStore keyring;
  iSecretStore* previous = SetSecretStore(&keyring);
  keyring.fSecrets[tClientSettings::cKeyringKey] = "pw";
  tClientSettings fresh;
  // With no account or user name saved, Load succeeds with an empty password and never reads the
  // keyring.
  EXPECT_TRUE(fresh.Load());
  EXPECT_EQ(keyring.fReads, 0);
  EXPECT_EQ(fresh.CloudDefaultPassword(), "");

  // Once both values are saved, Load reads the keyring exactly once and gets its password.
  SetValue("7.0/CloudAccount", "acc");
  SetValue("7.0/CloudUsername", "user");
  tClientSettings saved;
  EXPECT_TRUE(saved.Load());
  EXPECT_EQ(keyring.fReads, 1);
  EXPECT_EQ(saved.CloudDefaultPassword(), "pw");
  SetSecretStore(previous);
}

TEST_F(tClientSettingsTest, DeviceValues)
{
  tFakeSecretStore keyring;
  iSecretStore* previous = SetSecretStore(&keyring);
  tClientSettings settings;
  // The defaults are 240 for Bluetooth, 80 for the built-in output, and -1 for the buffer size.
  settings.Load();
  EXPECT_EQ(settings.GetLatencyCompensate(lctBluetooth), 240);
  EXPECT_EQ(settings.GetLatencyCompensate(lctBuiltin), 80);
  EXPECT_EQ(settings.FluidBufferSize, -1);

  settings.MidiInDeviceName = "Keys, USB";
  settings.AudioOutputDeviceName = "default";
  settings.LatencyCompensate[lctBluetooth] = 300;
  // A buffer size of 0 is not written at all, while the untouched pitch delay is written as "-1".
  settings.FluidBufferSize = 0;
  settings.SaveDeviceRegistrySettings();
  EXPECT_FALSE(Value("7.0/MIDI/FluidBufferSize").isValid());  // 0 is not written
  EXPECT_EQ(Value("7.0/MIDI/SyncrodelayPitch").toString(), "-1");
  tClientSettings loaded;
  loaded.Load();
  EXPECT_EQ(loaded.MidiInDeviceName, "Keys, USB");
  EXPECT_EQ(loaded.AudioOutputDeviceName, "default");
  EXPECT_EQ(loaded.GetLatencyCompensate(lctBluetooth), 300);
  EXPECT_EQ(loaded.GetLatencyCompensate(lctBuiltin), 80);
  // Resetting returns the Bluetooth default, 240, in place of the saved 300.
  EXPECT_EQ(loaded.ResetLatencyCompensate(lctBluetooth), 240);

  struct tCase
  {
    QVariant Stored;
    int Expected;
  };
  // 64 loads as -1 and 128 as 128. A numeric string also loads, so "512" gives 512.
  const tCase buffers[] = {{64, -1}, {128, 128}, {QString("512"), 512}};
  for (const tCase& c : buffers) {
    SetValue("7.0/MIDI/FluidBufferSize", c.Stored);
    loaded.LoadDeviceRegistrySettings();
    EXPECT_EQ(loaded.FluidBufferSize, c.Expected) << c.Stored.toString().toStdString();
  }
  // A non-numeric pitch delay is skipped, but a non-numeric buffer size throws eRegistryError. The
  // built-in latency is still 80 after the throw.
  SetValue("7.0/MIDI/SyncrodelayPitch", "abc");  // not a number: left unset
  SetValue("7.0/MIDI/FluidBufferSize", "big");
  EXPECT_THROW(loaded.LoadDeviceRegistrySettings(), eRegistryError);
  EXPECT_EQ(loaded.GetLatencyCompensate(lctBuiltin), 80);
  SetValue("7.0/MIDI/FluidBufferSize", 256);
  // A string list where a device name is expected also throws.
  SetValue("7.0/MIDI/InputDevice", QStringList{"a", "b"});  // a value of another type
  EXPECT_THROW(loaded.LoadDeviceRegistrySettings(), eRegistryError);
  SetSecretStore(previous);
}

TEST(tUserPassword, StoredFormRoundTrip)
{
  for (const QString& pw : {QString("a"), QString("pässwörd ❤"), QString(300, 'x')}) {
    // For each password, including non-ASCII text and 300 characters, the UTF-8 bytes do not
    // appear in the stored form, and decoding gives the password back exactly.
    const QByteArray form = PasswordToStoredForm(pw);
    EXPECT_FALSE(form.contains(pw.toUtf8()));
    EXPECT_EQ(StoredFormToPassword(form), pw);
  }
  // An empty password has an empty stored form. Short or inconsistent byte strings decode to an
  // empty password.
  EXPECT_TRUE(PasswordToStoredForm("").isEmpty());
  EXPECT_EQ(StoredFormToPassword(QByteArray("\x01")), "");
  EXPECT_EQ(StoredFormToPassword(QByteArray("\x02\x01x")), "");
  EXPECT_EQ(StoredFormToPassword(QByteArray("\x01\x05xy")), "");
}

TEST(tRecentFiles, ListAndShortNames)
{
  tRecentFiles recent;
  for (const char* name : {"/a/one.tut", "/a/two.tut", "/a/three.tut"})
    recent.AddFilename(name);
  // The list was three, two, one. Re-adding "one" in different case keeps its first spelling and
  // moves it to the top, giving one, three, two.
  recent.AddFilename("/A/ONE.tut");  // third, moved to the top without a duplicate
  EXPECT_EQ(recent.FileList(), (QStringList{"/a/one.tut", "/a/three.tut", "/a/two.tut"}));
  recent.AddFilename("/a/four.tut");
  recent.AddFilename("/a/five.tut");
  EXPECT_EQ(recent.FileList().size(), 5);

  tUserSettings settings;
  // After five additions the list is five, four, one, three, two. Saving keeps the first four,
  // indexed from 0, so entry 3 is "/a/three.tut".
  recent.SaveToSettings(settings);
  EXPECT_EQ(settings.D.GetRecentFile(3), "/a/three.tut");
  tRecentFiles reloaded;
  reloaded.LoadFromSettings(settings);
  EXPECT_EQ(reloaded.FileList(), recent.FileList().mid(0, 4));
  // Clearing entry 1 makes loading stop after entry 0, so only "/a/five.tut" remains.
  settings.D.SetRecentFile(1, "");
  reloaded.LoadFromSettings(settings);
  EXPECT_EQ(reloaded.FileList().size(), 1);  // stops at the first empty entry

  tRecentFiles names;
  // Each AddFilename goes to the top, so index 0 is this path. It is shown as its first 8
  // characters, "..." and its file name.
  const QString longPath = "/home/someone/music/les/abcdef.tut";  // 34 characters, name of 10
  const QString longName = "/x/a_file_name_of_25_chars.tut";
  for (const QString& n : {QString("/short/x.tut"), longName, longPath})
    names.AddFilename(n);
  EXPECT_EQ(names.GetRecentFileNameShort(0), "/home/so.../abcdef.tut");
  // The 30-character path is shown as its bare file name, and the short path is shown whole.
  EXPECT_EQ(names.GetRecentFileNameShort(1), "a_file_name_of_25_chars.tut");
  EXPECT_EQ(names.GetRecentFileNameShort(2), "/short/x.tut");
  // An index past the end of the list gives an empty string.
  EXPECT_EQ(names.GetRecentFileNameShort(3), "");

  QAction item;
  // The action's data is a 1-based entry number: 1 shows entry 0 with the "&1" accelerator, and 4
  // is past the three files, so the item is hidden.
  item.setData(1);
  names.SetMenuItem(item);
  EXPECT_TRUE(item.isVisible());
  EXPECT_EQ(item.text(), "&1 /home/so.../abcdef.tut");
  EXPECT_FALSE(item.isEnabled());  // the file does not exist
  item.setData(4);
  names.SetMenuItem(item);
  EXPECT_FALSE(item.isVisible());
}

}  // namespace
