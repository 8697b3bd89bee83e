// The per-user settings file, the common data files, the client settings store and the
// preference text forms. The first byte picks the reader; the rest is its input.
//   0: the settings file (bytes 1-3: the user id to load, save and delete)
//   1: the common data file;  2: the older common data file (the newer one empty)
//   3: the client settings store (an INI text)
//   4: a preference text form (byte 1: the preference)
#include "kvFuzzSupport.h"

#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSCommon_Registry.h"
#include "users/uClientSettings.h"
#include "users/uFileCommon.h"
#include "users/uUserPreferences.h"
#include "users/uUserSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

namespace {

// The settings file holds at most this many records here (a real one: one per user).
constexpr qsizetype cMaxInput = 64 * 3993;

void RemoveAside(const QString& aFileName)
{
  for (const QString& name :
       QDir(QFileInfo(aFileName).path()).entryList({QFileInfo(aFileName).fileName() + ".damaged*"}))
    QFile::remove(QFileInfo(aFileName).path() + "/" + name);
}

class tNoKeyring : public iSecretStore
{
public:
  tResult Write(const QString&, const QString&) override { return tResult::srUnavailable; }
  tResult Read(const QString&, QString&) override { return tResult::srUnavailable; }
  tResult Remove(const QString&) override { return tResult::srUnavailable; }
};
tNoKeyring gNoKeyring;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  gPath.Init();
  QDir().mkpath(QFileInfo(gPath.SettingFile()).path());
  QDir().mkpath(QFileInfo(tOSregAccess::DefaultFilePath()).path());
  tUserSettings::fWorkAreaProvider = [] { return QRect(0, 0, 1920, 1080); };
  SetSecretStore(&gNoKeyring);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  const QByteArray input = FuzzBytes(aData, aSize);
  if (input.isEmpty() || input.size() > cMaxInput)
    return 0;
  const QByteArray body = input.mid(1);
  switch (uint8_t(input[0]) % 5) {
    case 0: {
      if (body.size() < 3)
        return 0;
      const int id = (uint8_t(body[0]) | (uint8_t(body[1]) << 8) | (uint8_t(body[2]) << 16)) % 1000;
      const QByteArray file = body.mid(3);
      if (!FuzzWriteFile(gPath.SettingFile(), file))
        return 0;
      RemoveAside(gPath.SettingFile());
      tUserSettings settings;
      const bool loaded = settings.LoadFromFile(id);
      const QByteArray record = settings.D.ToBytes();
      FuzzCheck(record.size() == tFileSettingsV6::cSize);
      if (loaded) {
        // A record found is the file's bytes, Boolean bytes above 1 apart.
        tFileSettingsV6 again;
        FuzzCheck(again.FromBytes(record) && again.ToBytes() == record);
      }
      const qsizetype whole = file.size() / tFileSettingsV6::cSize * tFileSettingsV6::cSize;
      FuzzCheck(settings.SaveToFile(id));
      const qsizetype size = QFileInfo(gPath.SettingFile()).size();
      FuzzCheck(size % tFileSettingsV6::cSize == 0 && size >= whole && size <= whole + tFileSettingsV6::cSize);
      tUserSettings reloaded;
      FuzzCheck(reloaded.LoadFromFile(id) && (id == 0 || reloaded.D.GetUserID() == id));
      FuzzCheck(settings.DeleteSettings(id));
      break;
    }
    case 1:
    case 2: {
      const bool older = uint8_t(input[0]) % 5 == 2;
      QFile::remove(gPath.CommonFile());
      QFile::remove(gPath.CommonFileV6());
      RemoveAside(gPath.CommonFile());
      if (!FuzzWriteFile(older ? gPath.CommonFileV6() : gPath.CommonFile(), body))
        return 0;
      gFileCommonV7.Reset();
      gFileCommonV7.Load();
      const int32_t next = gFileCommonV7.NextUserID;
      const bool valid = next > 0 && next <= tFileSettingsV6::cMaxUserID;
      if (valid)
        FuzzCheck(gFileCommonV7.GetNextID(2) == next && gFileCommonV7.NextUserID == next + 1);
      gFileCommonV7.Reset();
      FuzzCheck(gFileCommonV7.Load());
      FuzzCheck(!valid || gFileCommonV7.NextUserID == next + 1);
      break;
    }
    case 3: {
      if (!FuzzWriteFile(tOSregAccess::DefaultFilePath(), body))
        return 0;
      tClientSettings settings;
      try {
        settings.Load();
      } catch (const eRegistryError&) {
      }
      FuzzCheck(settings.FluidBufferSize == -1 || settings.FluidBufferSize >= 128);
      break;
    }
    case 4: {
      if (body.isEmpty())
        return 0;
      const tXMLpreference pref = EnumFromOrd<tXMLpreference>(uint8_t(body[0]) % EnumCount<tXMLpreference>());
      const QString text = QString::fromUtf8(body.mid(1));
      tUserPreferences prefs;
      prefs.SetXMLpref(pref, text);
      const QString written = prefs.GetXMLpref(pref);
      tUserPreferences other;
      other.SetXMLpref(pref, written);
      // Every form but the answer-element order reads back what it wrote.
      if (pref != tXMLpreference::xpTabletGUIOrder)
        FuzzCheck(other.GetXMLpref(pref) == written);
      (void)other.IsSettingsChanged(prefs);
      other.Assign(prefs);
      break;
    }
  }
  return 0;
}
