/*
 * Keeps the shared common record on disk: the next free id, the next free user id, a 16-bit option
 * set and the program version that last ran. tFileCommonV7 is the current little-endian record, a
 * 20-byte fixed part followed by four length-prefixed strings that are written empty.
 * tFileCommonV6 reads and writes the older fixed layout and seeds a rebuild. Load reads the record
 * once; on damaged data it keeps the file aside and rebuilds from the V6 file and the highest user
 * id found in data files. Every change runs between BeginUpdate, which opens the file for writing
 * and rereads it, and EndUpdate, which rewrites and commits it.
 */
#include "users/uFileCommon.h"

#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "foundation/uSharedFiles.h"
#include "users/uUserSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

tFileCommonV7 gFileCommonV7;
// Optional hook; when set, a rebuild also stays above the user id it returns.
std::function<int32_t()> tFileCommonV7::fHighestIndexedUserID;

namespace {

// Little-endian; the caller must make sure aAt+1 is inside aBytes. Bytes 0x34, 0x12 give 0x1234.
uint16_t U16(const QByteArray& aBytes, int aAt)
{
  return uint16_t(uint8_t(aBytes[aAt]) | (uint8_t(aBytes[aAt + 1]) << 8));
}

uint32_t U32(const QByteArray& aBytes, int aAt)
{
  return uint32_t(U16(aBytes, aAt)) | (uint32_t(U16(aBytes, aAt + 2)) << 16);
}

void PutU16(QByteArray& aBytes, uint16_t aValue)
{
  aBytes.append(char(aValue & 0xFF));
  aBytes.append(char(aValue >> 8));
}

void PutU32(QByteArray& aBytes, uint32_t aValue)
{
  PutU16(aBytes, uint16_t(aValue & 0xFFFF));
  PutU16(aBytes, uint16_t(aValue >> 16));
}

// A file that held something unreadable is kept beside its name before it is rebuilt.
// The longest record: the fixed part and four strings of at most 65535 bytes.
constexpr qint64 cMaxRecordBytes = 20 + 4 * (2 + 65535);

void KeepDamagedFileAside(const QString& aFileName)
{
  const QString aside = OSDamagedFileName(aFileName);
  if (QFile::rename(aFileName, aside))
    kvWarnInternal(QStringLiteral("tFileCommonV7.Load: unreadable file kept as ") + aside);
}

}  // namespace

// ---- tFileCommonV6 --------------------------------------------------------------------------

void tFileCommonV6::SetNextUserID(int aValue)
{
  // A negative value keeps its bit pattern, because the split works on the uint32_t form.
  NextUserIDlow = uint16_t(aValue & 0xFFFF);
  NextUserIDhi = uint16_t((uint32_t(aValue) >> 16) & 0xFFFF);
}

QByteArray tFileCommonV6::ToBytes() const
{
  // Writes 16 fixed bytes, with the user id's high word at offset 2 and its low word at 10, then
  // Text cut or zero-padded to exactly 256 bytes.
  QByteArray b;
  b.append(char(b0));
  b.append(char(b1));
  PutU16(b, NextUserIDhi);
  b.append(char(b4));
  b.append(char(b5));
  PutU16(b, Options);
  PutU16(b, NextID);
  PutU16(b, NextUserIDlow);
  PutU16(b, w12);
  b.append(char(b14));
  b.append(char(b15));
  b.append(Text.leftJustified(256, '\0', true));
  return b;
}

bool tFileCommonV6::FromBytes(const QByteArray& aBytes)
{
  if (aBytes.size() < cSize)
    return false;
  b0 = uint8_t(aBytes[0]);
  b1 = uint8_t(aBytes[1]);
  NextUserIDhi = U16(aBytes, 2);
  b4 = uint8_t(aBytes[4]);
  b5 = uint8_t(aBytes[5]);
  Options = U16(aBytes, 6);
  NextID = U16(aBytes, 8);
  NextUserIDlow = U16(aBytes, 10);
  w12 = U16(aBytes, 12);
  b14 = uint8_t(aBytes[14]);
  b15 = uint8_t(aBytes[15]);
  Text = aBytes.mid(16, 256);
  return true;
}

bool tFileCommonV6::Load(const QString& aFileName)
{
  // An empty name selects the default V6 path.
  const QString fileName = aFileName.isEmpty() ? gPath.CommonFileV6() : aFileName;
  QByteArray data;
  {
    auto file = tSharedFiles::OpenForRead(fileName, true);
    if (!file) {
      OSShowMessageHint(tOSMessageType::omtAlert, QStringLiteral("tFileCommonV6.Load: Error opening Common.dat"),
                        QStringLiteral("Korvane will not work correct"));
      return false;
    }
    data = file->read(cSize);
  }
  // Too little data resets this object to its defaults and rewrites the file, yet still reports
  // failure.
  if (FromBytes(data))
    return true;
  *this = tFileCommonV6();
  Save(true);
  return false;
}

bool tFileCommonV6::Save(bool aReset)
{
  auto file = tSharedFiles::OpenForWrite(gPath.CommonFileV6(), gProgStr.Lines(5040), false);
  if (!file)
    return false;
  const QByteArray present = file->read(cSize);
  // Unless resetting, the counters on disk win over this object's, so ids already advanced on disk
  // are kept; the other fields come from this object.
  if (!aReset && present.size() == cSize) {
    tFileCommonV6 onDisk;
    onDisk.FromBytes(present);
    NextID = onDisk.NextID;
    NextUserIDlow = onDisk.NextUserIDlow;
    NextUserIDhi = onDisk.NextUserIDhi;
  }
  const QByteArray bytes = ToBytes();
  return file->seek(0) && file->write(bytes) == bytes.size() && file->Commit();
}

// ---- tFileCommonV7 --------------------------------------------------------------------------

tFileCommonV7::tFileCommonV7() = default;
tFileCommonV7::~tFileCommonV7() = default;

void tFileCommonV7::SetRebuildDefaults()
{
  Options = cDefaultOptions;
  NextUserID = 2;
  NextID = 1;
  LastRunVersion = 0;
}

// Drops an open update stream without writing it. FirstRunAfterUpgrade -1 means
// IsFirstRunAfterUpgrade has not decided yet.
void tFileCommonV7::Reset()
{
  fStream.reset();
  SetRebuildDefaults();
  Loaded = false;
  FirstRunAfterUpgrade = -1;
}

QByteArray tFileCommonV7::ToBytes() const
{
  // Builds 28 bytes: a zero word, NextUserID at 4, NextID at 8, bytes 1 and 0 at 12,
  // LastRunVersion at 14, Options at 18, then four zero string lengths.
  QByteArray b;
  PutU32(b, 0);
  PutU32(b, uint32_t(NextUserID));
  PutU32(b, uint32_t(NextID));
  b.append(char(1));
  b.append(char(0));
  PutU32(b, LastRunVersion);
  PutU16(b, Options);
  for (int i = 0; i < 4; ++i)
    PutU16(b, 0);
  return b;
}

bool tFileCommonV7::FromBytes(const QByteArray& aBytes)
{
  constexpr int cFixed = 20;
  if (aBytes.size() < cFixed)
    return false;
  // Walks the four strings before assigning anything, so a short or truncated record leaves every
  // field unchanged. The 28-byte record above passes, with at going 22, 24, 26, 28.
  int at = cFixed;
  for (int i = 0; i < 4; ++i) {
    if (at + 2 > aBytes.size())
      return false;
    const int count = U16(aBytes, at);
    at += 2 + count;
    if (at > aBytes.size())
      return false;
  }
  NextUserID = int32_t(U32(aBytes, 4));
  NextID = int32_t(U32(aBytes, 8));
  LastRunVersion = U32(aBytes, 14);
  Options = U16(aBytes, 18);
  return true;
}

int32_t tFileCommonV7::HighestUserIDInDataFiles()
{
  int64_t highest = 0;
  auto scan = [&](const QString& aFolder, const QString& aPattern) {
    const QRegularExpression re(aPattern, QRegularExpression::CaseInsensitiveOption);
    for (const QString& name : QDir(aFolder).entryList(QDir::Files)) {
      const auto m = re.match(name);
      // Ids parsed from names are capped at cMaxUserID, so a long digit run cannot push the result
      // past the user-id range.
      if (m.hasMatch())
        highest =
            std::max<int64_t>(highest, std::min<int64_t>(m.captured(1).toLongLong(), tFileSettingsV6::cMaxUserID));
    }
  };
  scan(gPath.UsersFolder(), QStringLiteral("^User(\\d{1,9})\\.da6$"));
  scan(gPath.ResultsFolder(), QStringLiteral("^Res(\\d{1,9})\\.da[68]$"));
  QFile settings(gPath.SettingFile());
  if (settings.open(QIODevice::ReadOnly)) {
    // Read record by record: the file holds one record per user that was ever saved.
    QByteArray record;
    while ((record = settings.read(tFileSettingsV6::cSize)).size() == tFileSettingsV6::cSize)
      highest = std::max<int64_t>(highest, tFileSettingsV6::StoredUserID(record.constData()));
  }
  return int32_t(highest);
}

bool tFileCommonV7::Load()
{
  if (Loaded)
    return true;
  const QString fileName = gPath.CommonFile();
  QByteArray data;
  {
    auto file = tSharedFiles::OpenForRead(fileName, true);
    if (!file) {
      SetRebuildDefaults();
      Loaded = true;
      OSShowMessageHint(tOSMessageType::omtAlert, QStringLiteral("tFileCommonV7.Load: Error opening Common.da7"),
                        QStringLiteral("Korvane will not work correctly"));
      return false;
    }
    data = file->read(cMaxRecordBytes);
  }
  if (FromBytes(data)) {
    Loaded = true;
    return true;
  }
  // An empty file is rebuilt in place without being kept aside.
  if (!data.isEmpty())
    KeepDamagedFileAside(fileName);
  Loaded = true;
  // BeginUpdate rereads the same damaged bytes, which FromBytes rejects, so SetRebuildDefaults
  // afterwards decides the starting values.
  BeginUpdate();
  SetRebuildDefaults();
  tFileCommonV6 older;
  if (QFileInfo::exists(gPath.CommonFileV6()) && older.Load()) {
    NextUserID = older.GetNextUserID();
    NextID = older.NextID;
    Options = older.Options;
  }
  // Ids already handed out must never come again: start above every id that is in use.
  int32_t highest = HighestUserIDInDataFiles();
  if (fHighestIndexedUserID)
    highest = std::max(highest, fHighestIndexedUserID());
  // Example: NextUserID 5 from the V6 file and a Res12.da8 on disk, with no higher id elsewhere,
  // give NextUserID 13.
  if (NextUserID <= highest)
    NextUserID = highest + 1;
  EndUpdate();
  // Returns false even after a successful rebuild, so the caller can tell a rebuilt record from
  // one read as stored.
  return false;
}

void tFileCommonV7::BeginUpdate()
{
  // Only one update may be open at a time. The reread makes the change start from the counters on
  // disk, and a record that does not parse leaves the fields as they are.
  kvAssert(!fStream, QStringLiteral("tFileCommonV7.BeginUpdate"));
  fStream = tSharedFiles::OpenForWrite(gPath.CommonFile(), gProgStr.Lines(5040), false);
  if (fStream)
    FromBytes(fStream->read(cMaxRecordBytes));
}

void tFileCommonV7::EndUpdate()
{
  kvAssert(fStream != nullptr, QStringLiteral("tFileCommonV7.EndUpdate"));
  // fStream is cleared before writing, so a failed write still ends the update; the file is
  // committed only when all bytes were written.
  std::unique_ptr<tSafeWriteFile> stream = std::move(fStream);
  const QByteArray bytes = ToBytes();
  if (stream->resize(0) && stream->seek(0) && stream->write(bytes) == bytes.size())
    stream->Commit();
}

int32_t tFileCommonV7::GetNextID(int aIDKind)
{
  // The counter is advanced inside an update, so the new value is on disk before the id is
  // returned; the id handed out is the value before the increment.
  BeginUpdate();
  int32_t result = 0;
  // A counter at the end of its range hands out nothing (the assertion below) instead of
  // wrapping: user ids are 24-bit.
  if (aIDKind == 1 && NextID < INT32_MAX)
    result = NextID++;
  else if (aIDKind == 2 && NextUserID <= tFileSettingsV6::cMaxUserID)
    result = NextUserID++;
  EndUpdate();
  kvAssert(result > 0, QStringLiteral("tFileCommonV7.GetNextID"));
  return result;
}

bool tFileCommonV7::IsFirstRunAfterUpgrade()
{
  if (FirstRunAfterUpgrade >= 0)
    return FirstRunAfterUpgrade == 1;
  const uint32_t running = gProgramVersion.AsCardinal();
  // Example: after a rebuild LastRunVersion is 0, so the first call reports true and stores the
  // running version. Later calls return the cached answer without touching the file.
  const bool first = LastRunVersion < running;
  if (first) {
    BeginUpdate();
    LastRunVersion = running;
    EndUpdate();
  }
  FirstRunAfterUpgrade = first ? 1 : 0;
  return first;
}

bool tFileCommonV7::GetOption(int aBit) const
{
  // Bits outside 0..15 read as false.
  return aBit >= 0 && aBit <= 15 && (Options >> aBit) & 1;
}

void tFileCommonV7::SetOption(int aBit, bool aValue)
{
  // Changes Options only in memory, and EndUpdate writes it; bits outside 0..15 are ignored.
  kvAssert(fStream != nullptr, QStringLiteral("tFileCommonV7.SetOption: BeginUpdate not called"));
  if (aBit < 0 || aBit > 15)
    return;
  if (aValue)
    Options = uint16_t(Options | (1u << aBit));
  else
    Options = uint16_t(Options & ~(1u << aBit));
}
