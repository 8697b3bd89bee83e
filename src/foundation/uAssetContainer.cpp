/*
 * Holds the asset list and its record format. LoadFromFile opens the file and hands it to
 * LoadFromStream, which calls ReadAsset until it returns 0; each call parses one record, inflates
 * afZip data and appends one tAssetData to fItems. Saving runs the other way: each asset's
 * SaveToStream writes one record, zipping its bytes when afZip is set. Lookups compare ids
 * upper-cased by UpperCaseId, and pictures and texts are decoded on first use and cached in the
 * asset. fFileLoadFailed is shared state: after a failed load, GetBitmap and GetSvgPath stop
 * warning about missing ids and only hand out their placeholders.
 */
#include "foundation/uAssetContainer.h"

#include "foundation/uAES.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>

// Empty until a container is stored in it.
std::unique_ptr<tAssetContainer> gAssetContainer;

namespace {

// Code points of the bytes 0x80 to 0x9F in code page 1252.
constexpr char16_t c1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool IsBitmapType(tAssetDataType aType)
{
  return aType == tAssetDataType::atPNG || aType == tAssetDataType::atJPG;
}

bool IsStringType(tAssetDataType aType)
{
  return aType == tAssetDataType::atSVG || aType == tAssetDataType::atXML || aType == tAssetDataType::atTXT;
}

// Builds the Flags column of PrintAssetStr, one letter from cAssetFlagLetters per flag in the set.
QString FlagLetters(tAssetFlagSet aFlags)
{
  QString letters;
  for (tAssetFlag flag : aFlags)
    letters += AssetFlagLetter(flag);
  return letters;
}

// Reads exactly aCount bytes; fewer is a read error. Never asks for more than the stream holds.
QByteArray ReadExactly(QIODevice& aStream, int64_t aCount, const char* aWhat)
{
  // StreamReadUpTo may return fewer bytes at the end of the stream, so a size mismatch is the only
  // sign of a truncated record.
  QByteArray bytes = StreamReadUpTo(aStream, aCount);
  if (bytes.size() != aCount)
    throw eReadError(std::string("tAssetContainer.ReadAsset: the record ends inside its ") + aWhat);
  return bytes;
}

}  // namespace

QChar AssetFlagLetter(tAssetFlag aFlag)
{
  // Indexes the letter string by ordinal, e.g. afGeneric (ordinal 4) gives '*'.
  return QLatin1Char(cAssetFlagLetters[Ord(aFlag)]);
}

QString AssetFlagName(tAssetFlag aFlag)
{
  static const char* const cNames[] = {"Windows", "MacOS", "iOS", "Android", "Generic", "Preload", "Zip"};
  return QString::fromLatin1(cNames[Ord(aFlag)]);
}

QString AssetDataTypeName(tAssetDataType aType)
{
  static const char* const cNames[] = {"NotSet", "Generic", "PNG", "JPG", "SVG", "XML", "TXT"};
  const int ord = Ord(aType);
  // The type byte of a record is cast straight to tAssetDataType in ReadAsset, so a file can carry
  // an ordinal past atTXT; e.g. byte 9 prints "?" instead of reading past cNames.
  return EnumInRange<tAssetDataType>(ord) ? QString::fromLatin1(cNames[ord]) : QStringLiteral("?");
}

QString DecodeCodePage1252(const QByteArray& aBytes)
{
  QString text;
  // Each byte becomes exactly one UTF-16 unit, because every mapped code point lies in the Basic
  // Multilingual Plane, so the text is sized up front and filled by index.
  text.resize(aBytes.size());
  QChar* out = text.data();
  for (qsizetype i = 0; i < aBytes.size(); ++i) {
    const auto byte = static_cast<uint8_t>(aBytes[i]);
    // Bytes outside 0x80 to 0x9F keep their value as the code point (0xE9 gives U+00E9); only that
    // range goes through the table.
    out[i] = (byte >= 0x80 && byte < 0xA0) ? QChar(c1252High[byte - 0x80]) : QChar(char16_t(byte));
  }
  return text;
}

QByteArray EncodeCodePage1252(const QString& aText)
{
  QByteArray bytes;
  bytes.reserve(aText.size());
  for (QChar c : aText) {
    const char16_t u = c.unicode();
    char byte = '?';
    // ASCII and 0xA0 to 0xFF map directly; any other character is looked up in the 32-entry table,
    // and one that is not found stays '?', e.g. U+4E2D.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
      byte = char(u);
    } else {
      for (int i = 0; i < 32; ++i)
        if (c1252High[i] == u) {
          byte = char(0x80 + i);
          break;
        }
    }
    bytes.append(byte);
  }
  return bytes;
}

// ---- tAssetData ----------------------------------------------------------------------------

tAssetData::tAssetData(const QString& aName, tAssetDataType aDataType, tAssetFlagSet aFlags, QIODevice* aSourceStream,
                       int64_t aByteCount)
    : fName(UpperCaseId(aName)), fDataType(aDataType), fFlags(aFlags)
{
  // Without a source the asset has no bytes, and Stream() returns nullptr.
  if (aSourceStream == nullptr)
    return;
  // A count below 1 means the whole stream: rewind and read its full size, clamped at 0. Otherwise
  // the read starts at the current position.
  if (aByteCount < 1) {
    aSourceStream->seek(0);
    fStream = std::make_unique<QByteArray>(StreamReadUpTo(*aSourceStream, std::max<int64_t>(0, aSourceStream->size())));
  } else {
    fStream = std::make_unique<QByteArray>(StreamReadUpTo(*aSourceStream, aByteCount));
  }
}

tAssetData::tAssetData(const QString& aName, tAssetDataType aDataType, tAssetFlagSet aFlags, const QByteArray& aData)
    : fName(UpperCaseId(aName)), fDataType(aDataType), fFlags(aFlags), fStream(std::make_unique<QByteArray>(aData))
{}

// A string-made asset has no fStream; fStringKnown is set so that AsString returns the text
// without decoding.
tAssetData::tAssetData(const QString& aName, tAssetFlagSet aFlags, const QString& aSourceString)
    : fName(UpperCaseId(aName)), fDataType(tAssetDataType::atTXT), fFlags(aFlags), fString(aSourceString),
      fStringKnown(true)
{}

QString tAssetData::UpperCaseId(const QString& aId)
{
  // Only ASCII a to z are shifted by 32, so non-ASCII letters keep their case ("aid_é" gives
  // "AID_é"). Stored names and lookups go through the same rule.
  QString result = aId;
  for (QChar& c : result)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
      c = QChar(char16_t(c.unicode() - 32));
  return result;
}

bool tAssetData::IsBitmap() const
{
  return IsBitmapType(fDataType);
}

bool tAssetData::IsSvgPath() const
{
  return fDataType == tAssetDataType::atSVG;
}

bool tAssetData::IsString() const
{
  return IsStringType(fDataType);
}

const QImage& tAssetData::AsBitmap()
{
  kvAssert(IsBitmap(), QStringLiteral("tAssetData.AsBitmap: not a bitmap: DataType:") + AssetDataTypeName(fDataType));
  // Decoded once; a failed loadFromData or missing data caches a null image, and it is not decoded
  // again.
  if (!fBitmap) {
    fBitmap = std::make_unique<QImage>();
    if (fStream)
      fBitmap->loadFromData(*fStream);
  }
  return *fBitmap;
}

const QString& tAssetData::AsString()
{
  kvAssert(IsString(), QStringLiteral("tAssetData.AsString: not a string: DataType:") + AssetDataTypeName(fDataType));
  // An asset without bytes decodes to an empty string, which is cached like any other result.
  if (!fStringKnown) {
    fString = fStream ? DecodeCodePage1252(*fStream) : QString();
    fStringKnown = true;
  }
  return fString;
}

const QString& tAssetData::AsSvgPath()
{
  kvAssert(IsSvgPath(), QStringLiteral("tAssetData.AsSvgPath: not a svg: DataType:") + AssetDataTypeName(fDataType));
  return AsString();
}

int64_t tAssetData::SaveToStream(QIODevice& aStream) const
{
  QByteArray data;
  // fStream wins over fString, so an asset holding bytes is written from its bytes.
  if (fStream)
    data = *fStream;
  else if (fStringKnown)
    data = EncodeCodePage1252(fString);
  // Empty data is never zipped, so the size field is 0 and a reader makes a dataless asset.
  // Otherwise the size field counts the packed bytes.
  if (FlagSet(tAssetFlag::afZip) && !data.isEmpty()) {
    QBuffer source(&data);
    source.open(QIODevice::ReadOnly);
    QByteArray packed;
    QBuffer dest(&packed);
    dest.open(QIODevice::WriteOnly);
    StreamWriteCompressed(source, dest);
    data = packed;
  }
  int64_t written = StreamWriteString(aStream, fName);
  // The seven flags fit into the low bits of one byte.
  written += StreamWriteByte(aStream, uint8_t(fFlags.Bits()));
  written += StreamWriteByte(aStream, uint8_t(Ord(fDataType)));
  written += StreamWriteCardinal(aStream, uint32_t(data.size()));
  if (!data.isEmpty())
    written += std::max<int64_t>(0, aStream.write(data));
  return written;
}

QString tAssetData::PrintAssetStr() const
{
  QStringList names;
  for (tAssetFlag flag : fFlags)
    names << AssetFlagName(flag);
  return OSFormat(
      QStringLiteral("Name:%-40s DataType:%-7s Flags:%-5s - %-32s IsBitmap:%d "),
      {fName, AssetDataTypeName(fDataType), FlagLetters(fFlags), names.join(QLatin1Char(',')), IsBitmap() ? 1 : 0});
}

// ---- tAssetContainer -----------------------------------------------------------------------

tAssetContainer::tAssetContainer() = default;

tAssetContainer::~tAssetContainer()
{
  fNotFoundBitmap.reset();
  fItems.clear();
}

// The desktop build accepts only assets flagged afWin; a derived container may override this.
bool tAssetContainer::IsAssetForPlatform(const tAssetData& aAsset) const
{
  return aAsset.FlagSet(tAssetFlag::afWin);
}

bool tAssetContainer::IsFor(const tAssetData& aAsset, tAssetFlag aPlatform) const
{
  // afGeneric here means every asset, not only assets that carry the afGeneric flag.
  return aPlatform == tAssetFlag::afGeneric || aAsset.FlagSet(aPlatform);
}

bool tAssetContainer::LoadFromProgramBundle()
{
  const QString fileName = gPath.ProgramFolder() + QStringLiteral("Resources.dat");
  // A missing bundle only warns; LoadFromFile then warns again and returns False.
  if (!OSFileExists(fileName))
    kvWarnInternal(QStringLiteral("tAssetContainer.LoadFromProgramBundle"));
  return LoadFromFile(fileName);
}

bool tAssetContainer::LoadFromFile(const QString& aBinFilename)
{
  QString discarded;
  return LoadFromFile(aBinFilename, tAssetFlag::afGeneric, discarded);
}

bool tAssetContainer::LoadFromFile(const QString& aBinFilename, tAssetFlag aPlatform, QString& aOutputString)
{
  // Cleared only after LoadFromStream returns without throwing, so a missing or damaged file
  // leaves it True. The return value reports only that the file existed, so a damaged file returns
  // True with FileLoadFailed() True.
  fFileLoadFailed = true;
  const bool exists = OSFileExists(aBinFilename);
  const QString line = OSFormat(QStringLiteral("tAssetContainer.LoadFromFile: FileExists aBinFilename:%s returned:%d"),
                                {aBinFilename, exists ? 1 : 0});
  if (!exists)
    kvWarnInternal(line);
  // The check line is logged whether or not the file exists.
  aOutputString += line + QStringLiteral("\r\n");
  if (exists) {
    try {
      QFile file(aBinFilename);
      if (!file.open(QIODevice::ReadOnly))
        throw eReadError(("cannot open " + aBinFilename).toStdString());
      LoadFromStream(file, aPlatform, aOutputString);
      fFileLoadFailed = false;
    } catch (const std::exception& e) {
      OSShowException(tOSMessageType::omtException, QStringLiteral("tAssetContainer.LoadFromFile"), e);
    }
  }
  return exists;
}

int64_t tAssetContainer::LoadFromStream(QIODevice& aStream, tAssetFlag aPlatform, QString& aOutputString)
{
  int64_t total = 0;
  for (;;) {
    // Every record that is not at the end returns at least 8 (2 + 6 header bytes), so 0 can only
    // mean the end. An exception leaves the assets read so far in fItems.
    const int64_t bytes = ReadAsset(aStream);
    if (bytes == 0)
      break;
    total += bytes;
    // ReadAsset appends exactly one asset on each nonzero return, so back() is the record just
    // read.
    const tAssetData& asset = *fItems.back();
    if (IsFor(asset, aPlatform))
      aOutputString += asset.PrintAssetStr() + QStringLiteral("\r\n");
  }
  return total;
}

int64_t tAssetContainer::ReadAsset(QIODevice& aStream, int64_t aEndOffset)
{
  // A sequential device has no known size, so it gets INT64_MAX. The length checks then always
  // pass, and ReadExactly catches short reads instead.
  const int64_t end = aEndOffset >= 0 ? aEndOffset : (aStream.isSequential() ? INT64_MAX : aStream.size());
  auto left = [&] { return end - aStream.pos(); };
  if (left() <= 0 || aStream.atEnd())
    return 0;
  uint16_t nameBytes = 0;
  if (left() < 2 || !StreamReadWord(aStream, nameBytes))
    throw eReadError("tAssetContainer.ReadAsset: the record ends inside its name");
  // Checked before anything is allocated for the name.
  if (left() < nameBytes)
    throw eReadError("tAssetContainer.ReadAsset: the record ends inside its name");
  const QString name = QString::fromUtf8(ReadExactly(aStream, nameBytes, "name"));
  uint8_t flags = 0, type = 0;
  uint32_t size = 0;
  // 6 bytes: flags (1), type (1) and size (4).
  if (left() < 6 || !StreamReadByte(aStream, flags) || !StreamReadByte(aStream, type) ||
      !StreamReadCardinal(aStream, size))
    throw eReadError("tAssetContainer.ReadAsset: the record ends inside its header");
  // E.g. a 5-byte name gives 2 + 5 + 6 = 13 header bytes.
  int64_t counted = 2 + nameBytes + 6;
  const tAssetFlagSet flagSet = tAssetFlagSet::FromBits(flags);
  const auto dataType = static_cast<tAssetDataType>(type);
  if (size == 0) {
    fItems.push_back(std::make_unique<tAssetData>(name, dataType, flagSet, nullptr, 0));
    return counted;
  }
  if (flagSet.Contains(tAssetFlag::afZip)) {
    // Unlike a plain record, a truncated zipped record does not throw: the rest of the stream is
    // consumed and the asset is kept without data. The next call then returns 0.
    if (left() < int64_t(size)) {
      // A zipped record cut short: the asset stays, without data; the stream is at its end.
      StreamReadUpTo(aStream, left());
      fItems.push_back(std::make_unique<tAssetData>(name, dataType, flagSet, nullptr, 0));
      return counted;
    }
    // The whole packed block is read before inflation, so the stream stands at the next record
    // even if inflation fails.
    QByteArray packed = ReadExactly(aStream, size, "data");
    QBuffer source(&packed);
    source.open(QIODevice::ReadOnly);
    QByteArray plain;
    QBuffer dest(&plain);
    dest.open(QIODevice::WriteOnly);
    try {
      (void)StreamReadCompressed(source, dest, size, cAssetMaxDataBytes);
    } catch (const eZlibError& e) {
      kvWarnInternal(QStringLiteral("tAssetContainer.ReadAsset: ") + name + QStringLiteral(" does not inflate: ") +
                     QString::fromUtf8(e.what()));
      fItems.push_back(std::make_unique<tAssetData>(name, dataType, flagSet, nullptr, 0));
      return counted;
    }
    // Counts the inflated size, not the packed one. E.g. 13 header bytes plus 1000 packed bytes
    // inflating to 4000 give 4013, which differs from the bytes consumed.
    counted += plain.size();
    fItems.push_back(std::make_unique<tAssetData>(name, dataType, flagSet, plain));
    return counted;
  }
  // A plain record that is cut short or larger than cAssetMaxDataBytes throws, so nothing is
  // appended.
  if (left() < int64_t(size) || int64_t(size) > cAssetMaxDataBytes)
    throw eReadError("tAssetContainer.ReadAsset: the record ends inside its data");
  const QByteArray data = ReadExactly(aStream, size, "data");
  fItems.push_back(std::make_unique<tAssetData>(name, dataType, flagSet, data));
  return counted + size;
}

int64_t tAssetContainer::SaveToStream(QIODevice& aStream) const
{
  int64_t written = 0;
  // Writes every asset with no platform filter; only SaveToFile filters.
  for (const auto& asset : fItems)
    written += asset->SaveToStream(aStream);
  return written;
}

bool tAssetContainer::SaveToFile(const QString& aBinFilename) const
{
  QString discarded;
  return SaveToFile(aBinFilename, tAssetFlag::afGeneric, discarded);
}

bool tAssetContainer::SaveToFile(const QString& aBinFilename, tAssetFlag aPlatform, QString& aOutputString) const
{
  // QSaveFile writes to a temporary file. An early return without commit discards it, and commit
  // fails if any write failed, so the old file stays.
  QSaveFile file(aBinFilename);
  if (!file.open(QIODevice::WriteOnly)) {
    aOutputString += QStringLiteral("Cannot write:") + aBinFilename + QStringLiteral("\r\n");
    return false;
  }
  for (const auto& asset : fItems)
    if (IsFor(*asset, aPlatform)) {
      asset->SaveToStream(file);
      aOutputString += asset->PrintAssetStr() + QStringLiteral("\r\n");
    }
  if (!file.commit()) {
    aOutputString += QStringLiteral("Cannot write:") + aBinFilename + QStringLiteral("\r\n");
    return false;
  }
  return true;
}

bool tAssetContainer::LoadFromProjectCSV(const QString& aProjectRoot)
{
  QString discarded;
  return LoadFromProjectCSV(aProjectRoot, discarded);
}

bool tAssetContainer::LoadFromProjectCSV(const QString& aProjectRoot, QString& aOutputString)
{
  // Ensures one '/' between the root and the relative paths of the list.
  QString root = aProjectRoot;
  if (!root.isEmpty() && !root.endsWith(QLatin1Char('/')))
    root += QLatin1Char('/');
  const QString listName = root + QStringLiteral("Bin/AllOS/Assets/AssetsFilelist.txt");
  QFile list(listName);
  const bool listExists = OSFileExists(listName);
  // A list over cAssetListMaxBytes is refused like a missing one.
  if (!listExists || !list.open(QIODevice::ReadOnly) || list.size() > cAssetListMaxBytes) {
    kvWarnInternal(OSFormat(QStringLiteral("tAssetContainer.LoadFromProjectCSV: FileExists:%d lFilename:%s"),
                            {listExists ? 1 : 0, listName}));
    return false;
  }
  const QString text = QString::fromUtf8(list.readAll());
  // Each line is "flags,id,relative path", and extra columns are ignored. Trimming removes a
  // trailing '\r', and lines starting with ';' are comments.
  for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
    const QString line = rawLine.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
      continue;
    const QStringList items = line.split(QLatin1Char(','));
    // id and fileName are computed before the check so that the warning can name them; on a short
    // line they are empty.
    const QString id = items.size() > 1 ? items[1].trimmed() : QString();
    const QString fileName = items.size() > 2 ? root + items[2].trimmed() : QString();
    if (items.size() < 3 || !OSFileExists(fileName) || OSFileSize(fileName) > cAssetMaxDataBytes) {
      kvWarnInternal(OSFormat(QStringLiteral("tAssetContainer.LoadFromProjectCSV: FileExists:%d Asset:%s lFilename:%s"),
                              {0, id, fileName}));
      aOutputString +=
          OSFormat(QStringLiteral("Asset:%s File does not exist:%s"), {id, fileName}) + QStringLiteral("\r\n");
      // The first bad line ends the load with False; the assets appended before it stay in the
      // list.
      return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
      aOutputString +=
          OSFormat(QStringLiteral("Asset:%s File does not exist:%s"), {id, fileName}) + QStringLiteral("\r\n");
      return false;
    }
    // Data is stored unzipped even when the flags include 'Z'; afZip only takes effect in
    // SaveToStream.
    fItems.push_back(std::make_unique<tAssetData>(id, ExtensionToType(fileName), FlagStrToFlags(items[0]),
                                                  StreamReadUpTo(file, cAssetMaxDataBytes)));
  }
  return true;
}

tAssetData* tAssetContainer::GetAsset(const QString& aDataID) const
{
  const QString id = tAssetData::UpperCaseId(aDataID);
  // Linear search; with duplicate ids the first one wins.
  for (const auto& asset : fItems)
    if (asset->Name() == id) {
      kvAssert(IsAssetForPlatform(*asset),
               QStringLiteral("tAssetContainer.GetAsset: Not for this platform: ") + aDataID);
      return asset.get();
    }
  return nullptr;
}

const QImage& tAssetContainer::GetBitmap(const QString& aDataID)
{
  tAssetData* asset = GetAsset(aDataID);
  const QImage* bitmap = nullptr;
  if (asset) {
    bitmap = &asset->AsBitmap();
    // An asset whose bytes do not decode is treated like a missing one and gets the placeholder.
    if (bitmap->isNull()) {
      kvWarnInternal(QStringLiteral("tAssetContainer.GetBitmap: not a picture: ") + aDataID);
      bitmap = nullptr;
    }
  } else if (!fFileLoadFailed) {
    kvWarnInternal(QStringLiteral("tAssetContainer.GetBitmap: Did not find ") + aDataID);
  }
  if (bitmap)
    return *bitmap;
  // Built on first need and kept for the container's lifetime, so every caller gets the same
  // image.
  if (!fNotFoundBitmap) {
    fNotFoundBitmap = std::make_unique<QImage>(20, 20, QImage::Format_ARGB32_Premultiplied);
    fNotFoundBitmap->fill(QColor(255, 0, 255));
    QPainter painter(fNotFoundBitmap.get());
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(24);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0, 255, 255));
    painter.drawText(QRectF(0, 0, 20, 20), Qt::AlignCenter, QStringLiteral("!"));
  }
  return *fNotFoundBitmap;
}

bool tAssetContainer::GetString(const QString& aDataID, QString& aString) const
{
  tAssetData* asset = GetAsset(aDataID);
  // A non-string asset gives False and an empty string instead of reaching AsString's assertion.
  if (asset == nullptr || !asset->IsString()) {
    aString.clear();
    return false;
  }
  aString = asset->AsString();
  return true;
}

QString tAssetContainer::GetString(const QString& aDataID) const
{
  QString text;
  GetString(aDataID, text);
  return text;
}

QString tAssetContainer::GetSvgPath(const QString& aDataID) const
{
  QString text;
  if (tAssetData* asset = GetAsset(aDataID))
    text = asset->AsSvgPath();
  // An asset found with no data also gets the placeholder.
  if (text.isEmpty()) {
    if (!fFileLoadFailed)
      kvWarnInternal(QStringLiteral("tAssetContainer.GetSvgPath: Did not find ") + aDataID);
    text = PlaceholderSvg();
  }
  return text;
}

QString tAssetContainer::PlaceholderSvg()
{
  return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 512 512\">"
                        "<rect x=\"0\" y=\"0\" width=\"512\" height=\"512\" fill=\"#FF00FF\"/>"
                        "<g transform=\"translate(224 0)\" fill=\"#00FFFF\">"
                        "<rect x=\"0\" y=\"32\" width=\"64\" height=\"320\" rx=\"32\" ry=\"32\"/>"
                        "<circle cx=\"32\" cy=\"440\" r=\"40\"/></g></svg>");
}

bool tAssetContainer::RemoveAsset(const QString& aDataID)
{
  const QString id = tAssetData::UpperCaseId(aDataID);
  // Only the first matching asset is removed; a duplicate id stays.
  const auto it = std::find_if(fItems.begin(), fItems.end(), [&](const auto& a) { return a->Name() == id; });
  if (it == fItems.end())
    return false;
  fItems.erase(it);
  return true;
}

bool tAssetContainer::FlagCharToFlag(QChar aChar, tAssetFlag& aFlag)
{
  // Case-sensitive: 'w' matches no flag, and '*' gives afGeneric.
  for (int i = 0; i < EnumCount<tAssetFlag>(); ++i)
    if (aChar == QLatin1Char(cAssetFlagLetters[i])) {
      aFlag = EnumFromOrd<tAssetFlag>(i);
      return true;
    }
  return false;
}

tAssetFlagSet tAssetContainer::FlagStrToFlags(const QString& aText)
{
  tAssetFlagSet flags;
  tAssetFlag flag{};
  // Unknown characters are skipped, e.g. "WZ x" gives {afWin, afZip}.
  for (QChar c : aText)
    if (FlagCharToFlag(c, flag))
      flags.Include(flag);
  return flags;
}

tAssetDataType tAssetContainer::ExtensionToType(const QString& aFilename)
{
  const int dot = int(aFilename.lastIndexOf(QLatin1Char('.')));
  const int slash = int(aFilename.lastIndexOf(QLatin1Char('/')));
  // The dot must come after the last '/', so "a.b/file" gives atGeneric. Lower-casing lets ".PNG"
  // match, while ".jpeg" falls through to atGeneric. With neither character present, both are -1
  // and the extension is empty.
  const QString ext = dot > slash ? aFilename.mid(dot).toLower() : QString();
  if (ext == QLatin1String(".png"))
    return tAssetDataType::atPNG;
  if (ext == QLatin1String(".jpg"))
    return tAssetDataType::atJPG;
  if (ext == QLatin1String(".svg"))
    return tAssetDataType::atSVG;
  if (ext == QLatin1String(".xml"))
    return tAssetDataType::atXML;
  if (ext == QLatin1String(".txt"))
    return tAssetDataType::atTXT;
  return tAssetDataType::atGeneric;
}
