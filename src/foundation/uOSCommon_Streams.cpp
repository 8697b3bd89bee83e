/*
 * Reads and writes the fields of the program's binary data streams on any QIODevice: little-endian
 * integers and floats, UTF-8 strings with a 16-bit length prefix, fixed-size UTF-8 fields, zlib
 * blocks and size fields patched in afterwards. It also offers file, folder and text helpers built
 * on QDir and QFile. Every fixed-width field goes through ReadLE or WriteLE, so bytes are stored
 * lowest first whatever the host order. Readers report short input by returning false or the count
 * of bytes delivered; writers return the bytes written. The copy, move and delete helpers catch
 * exceptions, report them through OSShowException and return false.
 */
#include "foundation/uOSCommon_Streams.h"

#include "foundation/uAES.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uSharedFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace {

// ---- reporting -----------------------------------------------------------------------------

void ReportException(const QString& aLocation, const std::exception& aError)
{
  OSShowException(tOSMessageType::omtException, aLocation, aError);
}

// ---- little-endian bytes -------------------------------------------------------------------

// Reads up to aCount (at most 8) bytes into a zeroed buffer; returns how many were delivered.
int ReadLE(QIODevice& aStream, int aCount, uint64_t& aValue)
{
  // Zeroed so that a short read leaves the missing high bytes at 0.
  unsigned char bytes[8] = {};
  const qint64 n = aStream.read(reinterpret_cast<char*>(bytes), aCount);
  const int got = n < 0 ? 0 : static_cast<int>(n);
  aValue = 0;
  // Assembles from the last byte delivered down to the first, so the bytes 0x34 0x12 give 0x1234;
  // a read of 1 of 2 bytes gives just the first byte's value.
  for (int i = got - 1; i >= 0; --i)
    aValue = (aValue << 8) | bytes[i];
  return got;
}

int WriteBytes(QIODevice& aStream, const char* aData, qint64 aCount)
{
  // Zero or negative counts write nothing; a failed write (-1) also counts as 0 bytes.
  if (aCount <= 0)
    return 0;
  const qint64 n = aStream.write(aData, aCount);
  return n < 0 ? 0 : static_cast<int>(n);
}

int WriteLE(QIODevice& aStream, int aCount, uint64_t aValue)
{
  // aCount must not exceed 8, the size of this buffer.
  char bytes[8];
  for (int i = 0; i < aCount; ++i) {
    bytes[i] = static_cast<char>(aValue & 0xFF);
    aValue >>= 8;
  }
  return WriteBytes(aStream, bytes, aCount);
}

template <class T>
bool ReadValue(QIODevice& aStream, T& aValue)
{
  uint64_t raw = 0;
  // A short read returns false and leaves aValue untouched; callers relying on a value after
  // failure must preset it.
  if (ReadLE(aStream, sizeof(T), raw) != static_cast<int>(sizeof(T)))
    return false;
  if constexpr (std::is_same_v<T, float>)
    aValue = std::bit_cast<float>(static_cast<uint32_t>(raw));
  else if constexpr (std::is_same_v<T, double>)
    aValue = std::bit_cast<double>(raw);
  else
    aValue = static_cast<T>(raw);
  return true;
}

// Where to cut UTF-8 bytes so that at most aLimit bytes of whole characters remain.
qsizetype Utf8CutPosition(const QByteArray& aUtf8, qsizetype aLimit)
{
  if (aUtf8.size() <= aLimit)
    return aUtf8.size();
  qsizetype n = std::max<qsizetype>(aLimit, 0);
  // Steps back over UTF-8 continuation bytes (10xxxxxx), so the cut falls before a character's
  // lead byte. For "é" (C3 A9) with limit 1, byte 1 is A9, so n drops to 0 and nothing of the
  // character is kept.
  while (n > 0 && (static_cast<uint8_t>(aUtf8[n]) & 0xC0) == 0x80)
    --n;
  return n;
}

// Reads up to aCount bytes without reserving more memory than the stream really holds.
QByteArray ReadUpTo(QIODevice& aStream, int64_t aCount)
{
  QByteArray result;
  if (!aStream.isSequential())
    aCount = std::min<int64_t>(aCount, std::max<int64_t>(0, aStream.size() - aStream.pos()));
  while (result.size() < aCount) {
    // Reads at most 1 MiB per pass; on a sequential device memory grows only as data actually
    // arrives.
    const QByteArray chunk = aStream.read(std::min<int64_t>(aCount - result.size(), 1 << 20));
    if (chunk.isEmpty())
      break;
    result.append(chunk);
  }
  return result;
}

QString WithSlash(const QString& aFolder)
{
  return aFolder.endsWith(QLatin1Char('/')) ? aFolder : aFolder + QLatin1Char('/');
}

QString NormalisedMask(const QString& aMask)
{
  return aMask == QLatin1String("*.*") ? QStringLiteral("*") : aMask;
}

void FindFiles(const QString& aFolder, const QString& aMask, QStringList& aList, bool aRecursive)
{
  QDir dir(aFolder);
  // aFolder must end in "/" because names are appended directly; files are listed before folders,
  // each group sorted by name.
  const QStringList names = dir.entryList(QStringList{aMask}, QDir::Files | QDir::Hidden, QDir::Name);
  for (const QString& name : names)
    aList.append(aFolder + name);
  if (!aRecursive)
    return;
  const QStringList folders =
      dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
  for (const QString& name : folders)
    FindFiles(aFolder + name + QLatin1Char('/'), aMask, aList, true);
}

// Copies one file through a temporary file beside the destination; raises on failure.
void CopyOneFile(const QString& aSource, const QString& aDest, bool aFailIfExists)
{
  if (aFailIfExists && QFileInfo::exists(aDest))
    throw std::runtime_error("The destination file exists");
  QFile in(aSource);
  if (!in.open(QIODevice::ReadOnly))
    throw std::runtime_error(in.errorString().toStdString());
  QString error;
  std::unique_ptr<tSafeWriteFile> out = tSafeWriteFile::Create(aDest, false, error);
  if (!out)
    throw std::runtime_error(error.toStdString());
  // Permissions are set on the temporary file before any data goes in, so the committed file
  // carries the source's permissions.
  out->setPermissions(in.permissions());
  while (!in.atEnd()) {
    const QByteArray chunk = in.read(1 << 20);
    if (in.error() != QFileDevice::NoError)
      throw std::runtime_error(in.errorString().toStdString());
    if (out->write(chunk) != chunk.size())
      break;  // Commit reports the refused write
  }
  if (!out->Commit())
    throw std::runtime_error(out->CommitError().toStdString());
}

// Copies the matching files; aCopied receives the source files found.
bool CopyFiles(const QString& aSourceFolder, const QString& aDestFolder, const QString& aMask, bool aRecursive,
               QStringList& aCopied)
{
  aCopied.clear();
  try {
    const QString source = WithSlash(aSourceFolder);
    const QString dest = WithSlash(aDestFolder);
    // No matching file is not an error: the copy succeeds with nothing done and aCopied empty.
    if (!OSFindFiles(source, aMask, aCopied, aRecursive))
      return true;
    for (const QString& file : aCopied) {
      const qsizetype at = file.indexOf(source, 0, Qt::CaseInsensitive);
      kvAssert(at >= 0, QStringLiteral("OSCopyFiles: ") + file);  // raises
      if (at < 0)
        throw std::runtime_error(("OSCopyFiles: " + file).toStdString());
      // Swaps the source prefix for the destination, keeping sub-folders: source "/a/", file
      // "/a/x/y.txt" and dest "/b/" give "/b/x/y.txt".
      const QString target = file.left(at) + dest + file.mid(at + source.size());
      if (!OSForceDirectories(QFileInfo(target).absolutePath()))
        throw std::runtime_error(("Cannot create the folder of " + target).toStdString());
      CopyOneFile(file, target, false);
    }
    return true;
  } catch (const std::exception& e) {
    // aCopied keeps the files found, but the caller gets false; OSMoveFiles then deletes nothing.
    ReportException(QStringLiteral("OSCopyFiles"), e);
    return false;
  }
}

}  // namespace

// ---- Readers -------------------------------------------------------------------------------

bool StreamReadByte(QIODevice& aStream, uint8_t& aValue)
{
  return ReadValue(aStream, aValue);
}
bool StreamReadShortInt(QIODevice& aStream, int8_t& aValue)
{
  return ReadValue(aStream, aValue);
}
bool StreamReadWord(QIODevice& aStream, uint16_t& aValue)
{
  return ReadValue(aStream, aValue);
}
bool StreamReadSmallInt(QIODevice& aStream, int16_t& aValue)
{
  return ReadValue(aStream, aValue);
}
bool StreamReadCardinal(QIODevice& aStream, uint32_t& aValue)
{
  return ReadValue(aStream, aValue);
}
bool StreamReadInteger(QIODevice& aStream, int32_t& aValue)
{
  return ReadValue(aStream, aValue);
}
bool StreamReadSingle(QIODevice& aStream, float& aValue)
{
  return ReadValue(aStream, aValue);
}
bool StreamReadUInt64(QIODevice& aStream, uint64_t& aValue)
{
  return ReadValue(aStream, aValue);
}
bool StreamReadDouble(QIODevice& aStream, double& aValue)
{
  return ReadValue(aStream, aValue);
}

namespace {
// Reads a narrower stored integer into a 32-bit value (zero or sign extended by its type).
template <class T>
bool ReadWidened(QIODevice& aStream, int32_t& aValue)
{
  T v = 0;
  const bool ok = ReadValue(aStream, v);
  // On a short read v keeps its 0, so aValue becomes 0 rather than staying as it was.
  aValue = v;
  return ok;
}
}  // namespace

QByteArray StreamReadUpTo(QIODevice& aStream, int64_t aCount)
{
  // A negative count reads nothing and returns an empty array.
  return ReadUpTo(aStream, std::max<int64_t>(0, aCount));
}

bool StreamReadByteToInt(QIODevice& aStream, int32_t& aValue)
{
  return ReadWidened<uint8_t>(aStream, aValue);
}
bool StreamReadShortIntToInt(QIODevice& aStream, int32_t& aValue)
{
  return ReadWidened<int8_t>(aStream, aValue);
}
bool StreamReadWordToInt(QIODevice& aStream, int32_t& aValue)
{
  return ReadWidened<uint16_t>(aStream, aValue);
}
bool StreamReadSmallIntToInt(QIODevice& aStream, int32_t& aValue)
{
  return ReadWidened<int16_t>(aStream, aValue);
}

bool StreamReadUInt24ToInt(QIODevice& aStream, int32_t& aValue)
{
  // Zero-extended: FF FF FF reads as 16777215, never as -1. A short read still stores the partial
  // value and returns false.
  uint64_t raw = 0;
  const bool ok = ReadLE(aStream, 3, raw) == 3;
  aValue = static_cast<int32_t>(raw);
  return ok;
}

bool StreamReadCardinalPair(QIODevice& aStream, uint32_t& aValue1, uint32_t& aValue2)
{
  // When the first value cannot be read the second is set to 0; when only the second fails it
  // keeps its earlier value.
  if (!StreamReadCardinal(aStream, aValue1)) {
    aValue2 = 0;
    return false;
  }
  return StreamReadCardinal(aStream, aValue2);
}

// These count readers return how many bytes arrived (0 up to the width) instead of a flag, with
// the partial value stored, so a caller can track its position in the stream.
int StreamReadByteCount(QIODevice& aStream, uint8_t& aValue)
{
  uint64_t raw = 0;
  const int got = ReadLE(aStream, 1, raw);
  aValue = static_cast<uint8_t>(raw);
  return got;
}

int StreamReadWordCount(QIODevice& aStream, uint16_t& aValue)
{
  uint64_t raw = 0;
  const int got = ReadLE(aStream, 2, raw);
  aValue = static_cast<uint16_t>(raw);
  return got;
}

int StreamReadCardinalCount(QIODevice& aStream, uint32_t& aValue)
{
  uint64_t raw = 0;
  const int got = ReadLE(aStream, 4, raw);
  aValue = static_cast<uint32_t>(raw);
  return got;
}

// ---- Writers -------------------------------------------------------------------------------

int StreamWriteByte(QIODevice& aStream, uint8_t aValue)
{
  return WriteLE(aStream, 1, aValue);
}
int StreamWriteShortInt(QIODevice& aStream, int8_t aValue)
{
  return WriteLE(aStream, 1, static_cast<uint8_t>(aValue));
}
int StreamWriteWord(QIODevice& aStream, uint16_t aValue)
{
  return WriteLE(aStream, 2, aValue);
}
int StreamWriteSmallInt(QIODevice& aStream, int16_t aValue)
{
  return WriteLE(aStream, 2, static_cast<uint16_t>(aValue));
}
int StreamWriteUInt24(QIODevice& aStream, int32_t aValue)
{
  // Only the low 24 bits are kept, so -1 is stored as FF FF FF and reads back through
  // StreamReadUInt24ToInt as 16777215.
  return WriteLE(aStream, 3, static_cast<uint32_t>(aValue) & 0xFFFFFFu);
}
int StreamWriteCardinal(QIODevice& aStream, uint32_t aValue)
{
  return WriteLE(aStream, 4, aValue);
}
int StreamWriteInteger(QIODevice& aStream, int32_t aValue)
{
  return WriteLE(aStream, 4, static_cast<uint32_t>(aValue));
}
int StreamWriteUInt64(QIODevice& aStream, uint64_t aValue)
{
  return WriteLE(aStream, 8, aValue);
}
int StreamWriteSingle(QIODevice& aStream, float aValue)
{
  return WriteLE(aStream, 4, std::bit_cast<uint32_t>(aValue));
}
int StreamWriteDouble(QIODevice& aStream, double aValue)
{
  return WriteLE(aStream, 8, std::bit_cast<uint64_t>(aValue));
}

// ---- Strings -------------------------------------------------------------------------------

int StreamWriteString(QIODevice& aStream, const QString& aText)
{
  QByteArray utf8 = aText.toUtf8();
  if (utf8.size() > cStr16MaxBytes) {
    const qsizetype originalSize = utf8.size();
    // Oversized text is cut at a character boundary no longer than cStr16MaxBytes, then flagged
    // through kvAssert; the stored length matches the bytes actually written.
    utf8.truncate(Utf8CutPosition(utf8, cStr16MaxBytes));
    kvAssert(false, QStringLiteral("_WARNINTERNAL_StreamWriteString: text of %1 UTF-8 bytes cut to %2")
                        .arg(originalSize)
                        .arg(utf8.size()));
  }
  // The result is 2 for the length word plus the text bytes written.
  const int countBytes = StreamWriteWord(aStream, static_cast<uint16_t>(utf8.size()));
  return countBytes + WriteBytes(aStream, utf8.constData(), utf8.size());
}

bool StreamReadString(QIODevice& aStream, QString& aText)
{
  // The text is cleared first, so any failure leaves it empty.
  aText.clear();
  uint16_t count = 0;
  if (!StreamReadWord(aStream, count))
    return false;
  if (count == 0)
    return true;
  const QByteArray bytes = ReadUpTo(aStream, count);
  // Fewer bytes than announced means the stream ended early; the partial text is discarded.
  if (bytes.size() != count)
    return false;
  aText = QString::fromUtf8(bytes);
  return true;
}

int StreamReadStringCount(QIODevice& aStream, QString& aText)
{
  aText.clear();
  uint16_t count = 0;
  if (!StreamReadWord(aStream, count))
    return 0;
  QByteArray bytes = ReadUpTo(aStream, count);
  const int delivered = static_cast<int>(bytes.size());
  // Missing bytes are replaced with NUL bytes, so the text still has the announced length; the
  // result counts only what was consumed: 2 plus the bytes delivered, or 0 when the length word
  // itself is incomplete.
  bytes.append(QByteArray(count - delivered, '\0'));
  aText = QString::fromUtf8(bytes);
  return 2 + delivered;
}

QString FixedUtf8ToString(const uint8_t* aField, int aHighIndex)
{
  if (!aField || aHighIndex < 0)
    return {};
  // aHighIndex is the last valid index, so the field holds aHighIndex + 1 bytes; the text ends at
  // the first NUL or at the field's end.
  const int size = aHighIndex + 1;
  int length = 0;
  while (length < size && aField[length] != 0)
    ++length;
  return QString::fromUtf8(reinterpret_cast<const char*>(aField), length);
}

int StringToFixedUtf8(const QString& aText, uint8_t* aField, int aHighIndex)
{
  if (!aField || aHighIndex < 0)
    return 0;
  const int size = aHighIndex + 1;
  const QByteArray utf8 = aText.toUtf8();
  // A field filled to the last byte gets no terminating NUL: with 4 bytes, "abcdé" stores "abcd".
  // The rest is zero-padded, and the result is the byte count of the text kept.
  const int length = static_cast<int>(Utf8CutPosition(utf8, size));
  std::copy_n(reinterpret_cast<const uint8_t*>(utf8.constData()), length, aField);
  std::fill(aField + length, aField + size, uint8_t(0));
  return length;
}

// ---- Compressed blocks ---------------------------------------------------------------------

int64_t StreamWriteCompressed(QIODevice& aSource, QIODevice& aDest)
{
  const QByteArray compressed = ZlibCompress(aSource);
  const qint64 n = aDest.write(compressed);
  // Returns the compressed bytes written to aDest, 0 when the write fails.
  return n < 0 ? 0 : n;
}

bool StreamReadCompressed(QIODevice& aSource, QIODevice& aDest, int64_t aCount, int64_t aOutputLimit)
{
  if (aCount < 0)
    return false;
  // Exactly aCount compressed bytes must be present; fewer make the call return false.
  const QByteArray compressed = ReadUpTo(aSource, aCount);
  if (compressed.size() != aCount) {
    if (!aSource.isSequential())
      aSource.seek(aSource.size());  // the bytes that were there are consumed
    return false;
  }
  // A negative aOutputLimit selects cAESContainerPlainLimit - 1 as the cap on inflated output.
  ZlibInflate(compressed, aDest, aOutputLimit < 0 ? cAESContainerPlainLimit - 1 : aOutputLimit);
  return true;
}

// ---- Patched sizes -------------------------------------------------------------------------

void StreamReserveCardinal(QIODevice& aStream, int64_t& aPosition)
{
  // Writes a zero placeholder and remembers where it went; write the content next, then call
  // StreamPatchCardinal with this position and the final value.
  aPosition = aStream.pos();
  StreamWriteCardinal(aStream, 0);
}

bool StreamPatchCardinal(QIODevice& aStream, int64_t aPosition, uint32_t aValue)
{
  const qint64 current = aStream.pos();
  // Needs a seekable stream; a failed seek writes nothing.
  if (!aStream.seek(aPosition) || aStream.pos() != aPosition)
    return false;
  const int written = StreamWriteCardinal(aStream, aValue);
  // The position is restored to where it was before the patch, so writing can continue after the
  // content; true only when both the return seek and the full 4-byte write succeed.
  const bool back = aStream.seek(current) && aStream.pos() == current;
  return back && written == 4;
}

// ---- Date-time encodings -------------------------------------------------------------------

uint32_t DateTimeToDeciseconds(double aSpan)
{
  // The span is in days; 864000 is the number of deciseconds in a day. Rounded half up: one second
  // (1/86400 day) gives 10, half a day gives 432000.
  const double value = std::trunc(aSpan * 864000.0 + 0.5);
  // Written as !(value > 0) so NaN, like zero and negative spans, yields 0.
  if (!(value > 0))
    return 0;
  if (value >= 4294967295.0)
    return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(value);
}

int64_t DateTimeToFixed32(double aDateTime)
{
  // Fixed point with 32 fraction bits, truncated toward zero: 1.5 gives 6442450944 (1.5 × 2^32).
  const double value = std::trunc(aDateTime * 4294967296.0);
  if (std::isnan(value))
    return 0;
  // The limit converts to exactly 2^63 as a double, so >= catches every value that would overflow
  // int64_t; such values are clamped instead of being converted.
  if (value >= 9223372036854775807.0)
    return std::numeric_limits<int64_t>::max();
  if (value <= -9223372036854775808.0)
    return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

// ---- Numbers in stored texts ---------------------------------------------------------------

QString FloatToStrDot(double aValue)
{
  if (std::isnan(aValue))
    return QStringLiteral("NAN");
  if (std::isinf(aValue))
    return aValue > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  if (aValue == 0)
    return QStringLiteral("0");
  // 15 significant digits: d.dddddddddddddde[+-]x
  char buffer[40];
  // Scientific form with 14 digits after the point gives 15 significant digits, which are then
  // rearranged below without trailing zeros.
  std::snprintf(buffer, sizeof buffer, "%.14e", aValue);
  const QString text = QString::fromLatin1(buffer);
  const qsizetype ePos = text.indexOf(QLatin1Char('e'));
  const bool negative = text.startsWith(QLatin1Char('-'));
  QString digits = text.mid(negative ? 1 : 0, ePos - (negative ? 1 : 0)).remove(QLatin1Char('.'));
  const int exponent = text.mid(ePos + 1).toInt();
  // Trailing zeros go, keeping at least one digit: 1234.5 prints as 1.23450000000000e+03, leaving
  // digits "12345" and exponent 3.
  while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
    digits.chop(1);

  QString result;
  // Exponents of 15 or more, or below -5, keep the E form: 1e20 gives "1E20", 1e-6 gives "1E-6".
  if (exponent >= 15 || exponent < -5) {
    result = digits.left(1);
    if (digits.size() > 1)
      result += QLatin1Char('.') + digits.mid(1);
    result += QLatin1Char('E') + QString::number(exponent);
  } else if (exponent < 0) {
    // Small magnitudes get leading zeros: 0.001 has exponent -3 and gives "0." + "00" + "1".
    result = QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
  } else if (digits.size() <= exponent + 1) {
    // Whole numbers are padded with zeros: 100 has digits "1", exponent 2, and gives "100".
    result = digits + QString(exponent + 1 - digits.size(), QLatin1Char('0'));
  } else {
    // Otherwise the point goes after exponent + 1 digits: "12345" with exponent 3 gives "1234.5".
    result = digits.left(exponent + 1) + QLatin1Char('.') + digits.mid(exponent + 1);
  }
  return negative ? QLatin1Char('-') + result : result;
}

bool TryStrToFloatAnySep(const QString& aText, double& aValue)
{
  bool ok = false;
  double value = aText.toDouble(&ok);
  // A comma is read as the decimal point only when the text has no dot: "3,5" gives 3.5, while
  // "1,234.5" stays a failure. aValue is left unchanged on failure.
  if (!ok && aText.contains(QLatin1Char(',')) && !aText.contains(QLatin1Char('.'))) {
    QString dotted = aText;
    dotted.replace(QLatin1Char(','), QLatin1Char('.'));
    value = dotted.toDouble(&ok);
  }
  if (ok)
    aValue = value;
  return ok;
}

// ---- File helpers --------------------------------------------------------------------------

bool OSFindFiles(const QString& aFolder, const QString& aMask, QStringList& aList, bool aRecursive)
{
  // "*.*" becomes "*" so names without a dot match too. The list is appended to, not cleared, so
  // the result also counts entries that were already there.
  FindFiles(WithSlash(aFolder), NormalisedMask(aMask), aList, aRecursive);
  return !aList.isEmpty();
}

bool OSListFileNames(const QString& aMaskPath, QStringList& aList, bool aKeepExtensions, uint32_t aAttributes)
{
  aList.clear();
  const qsizetype slash = aMaskPath.lastIndexOf(QLatin1Char('/'));
  // A mask without a folder part searches the current folder.
  const QString folder = slash < 0 ? QStringLiteral(".") : aMaskPath.left(slash + 1);
  const QString mask = NormalisedMask(slash < 0 ? aMaskPath : aMaskPath.mid(slash + 1));
  QDir::Filters filters = QDir::Files | QDir::NoDotAndDotDot;
  // The attribute flags only add kinds of entries; plain files are always listed, and "." and ".."
  // never.
  if (aAttributes & faDirectory)
    filters |= QDir::Dirs;
  if (aAttributes & faHidden)
    filters |= QDir::Hidden;
  if (aAttributes & faSysFile)
    filters |= QDir::System;
  const QStringList names = QDir(folder).entryList(QStringList{mask}, filters, QDir::Unsorted);
  for (QString name : names) {
    if (!aKeepExtensions) {
      // The name is cut at its last dot, so "a.tar.gz" gives "a.tar" and a name whose only dot is
      // its first character becomes empty.
      const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
      if (dot >= 0)
        name.truncate(dot);
    }
    aList.append(name);
  }
  // Sorted case-sensitively after the extensions are removed, so equal stems stay in directory
  // order.
  std::stable_sort(aList.begin(), aList.end(),
                   [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
  return !aList.isEmpty();
}

bool OSDeleteFile(const QString& aPath)
{
  return QFile::remove(aPath);
}

bool OSDeleteFiles(const QString& aFolder, const QString& aMask, bool aRecursive)
{
  try {
    QStringList files;
    OSFindFiles(aFolder, aMask, files, aRecursive);
    // Every file is tried even after a failure; no matching file counts as success.
    bool all = true;
    for (const QString& file : files)
      if (!QFile::remove(file))
        all = false;
    return all;
  } catch (const std::exception& e) {
    ReportException(QStringLiteral("OSDeleteFiles"), e);
    return false;
  }
}

bool OSCopyFiles(const QString& aSourceFolder, const QString& aDestFolder, const QString& aMask, bool aRecursive)
{
  QStringList copied;
  return CopyFiles(aSourceFolder, aDestFolder, aMask, aRecursive, copied);
}

bool OSMoveFiles(const QString& aSourceFolder, const QString& aDestFolder, const QString& aMask, bool aRecursive)
{
  QStringList copied;
  // Sources are removed only after every copy succeeded; a failed removal leaves both copies and
  // returns false.
  if (!CopyFiles(aSourceFolder, aDestFolder, aMask, aRecursive, copied))
    return false;
  bool all = true;
  for (const QString& file : copied)
    if (!QFile::remove(file))
      all = false;
  return all;
}

QString OSDamagedFileName(const QString& aFileName)
{
  const QString base = aFileName + QStringLiteral(".damaged");
  QString aside = base;
  // "x.da6" gives "x.da6.damaged", then "x.da6.damaged2", "x.da6.damaged3" until a free name is
  // found; the file is not created here.
  for (int n = 2; QFileInfo::exists(aside); ++n)
    aside = base + QString::number(n);
  return aside;
}

bool OSCopyFile(const QString& aSource, const QString& aDest, bool aFailIfExists)
{
  try {
    CopyOneFile(aSource, aDest, aFailIfExists);
    return true;
  } catch (const std::exception& e) {
    // The location names both paths on separate lines of the message.
    ReportException(QStringLiteral("OSCopyFile\r\n") + aSource + QStringLiteral("\r\n") + aDest, e);
    return false;
  }
}

bool OSFileExists(const QString& aPath)
{
  // A trailing slash names a folder, so it never counts as a file.
  if (aPath.isEmpty() || aPath.endsWith(QLatin1Char('/')))
    return false;
  return QFileInfo(aPath).isFile();
}

int64_t OSFileSize(const QString& aPath)
{
  const QFileInfo info(aPath);
  // Returns -1 when the path is missing or not a regular file, so 0 always means an existing empty
  // file.
  return info.isFile() ? info.size() : -1;
}

bool OSCreateEmptyFile(const QString& aPath)
{
  return tSharedFiles::CreateEmptyFile(aPath);
}

bool OSForceDirectories(const QString& aFolder)
{
  // mkpath creates missing parents and succeeds when the folder already exists; an empty path is
  // refused before reaching it.
  return !aFolder.isEmpty() && QDir().mkpath(aFolder);
}

QString OSMakeValidFileName(const QString& aText, int aMaxLength)
{
  static const QString cForbidden = QStringLiteral(":*/|\\<>?\"");
  QString result;
  result.reserve(aText.size());
  for (QChar c : aText)
    if (!cForbidden.contains(c))
      result.append(c);
  // Only one trailing dot is removed, and before trimming, so "a. " ends up as "a.". Example:
  // "a:b?.txt." gives "ab.txt".
  if (result.endsWith(QLatin1Char('.')))
    result.chop(1);
  // A length of zero or less means no limit.
  if (aMaxLength > 0 && result.size() > aMaxLength) {
    result.truncate(aMaxLength);
    if (result.back().isHighSurrogate())
      result.chop(1);  // never keep half a character
  }
  qsizetype first = 0;
  qsizetype last = result.size();
  // Trims control characters and spaces (code 32 or below) from both ends.
  while (first < last && result[first].unicode() <= u' ')
    ++first;
  while (last > first && result[last - 1].unicode() <= u' ')
    --last;
  result = result.mid(first, last - first);
  // "." and ".." name the folder itself or its parent.
  if (!result.isEmpty() && result.count(QLatin1Char('.')) == result.size())
    result.clear();
  return result;
}

QString OSMakeValidFilePath(const QString& aPath)
{
  const qsizetype slash = aPath.lastIndexOf(QLatin1Char('/'));
  // Only the part after the last slash is cleaned; a path without a slash is cleaned as a whole.
  return aPath.left(slash + 1) + OSMakeValidFileName(aPath.mid(slash + 1), -1);
}

QString ExtractUrlFileName(const QString& aUrl)
{
  // Returns everything after the last slash, query text included; a URL without a slash is
  // returned whole.
  return aUrl.mid(aUrl.lastIndexOf(QLatin1Char('/')) + 1);
}

void RemoveFileExtInPlace(QString& aName)
{
  const qsizetype dot = aName.lastIndexOf(QLatin1Char('.'));
  // dot > 0 keeps names that only start with a dot, such as ".config", whole; "a.tar.gz" gives
  // "a.tar".
  if (dot > 0)
    aName.truncate(dot);
}

QStringList& OSSplitString(const QString& aText, QChar aDelimiter, QStringList& aList)
{
  aList.clear();
  const qsizetype n = aText.size();
  qsizetype i = 0;
  while (i < n) {
    QString piece;
    // A field starting with a quote runs to the closing quote, with "" standing for one quote:
    // a,"b,""c""", splits into a, b,"c" and an empty last field.
    if (aText[i] == QLatin1Char('"')) {
      ++i;
      while (i < n) {
        if (aText[i] == QLatin1Char('"')) {
          if (i + 1 < n && aText[i + 1] == QLatin1Char('"')) {
            piece.append(QLatin1Char('"'));
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        piece.append(aText[i++]);
      }
    }
    // Unquoted text, or what follows a closing quote, runs to the next delimiter.
    while (i < n && aText[i] != aDelimiter)
      piece.append(aText[i++]);
    // An empty text gives an empty list, a leading delimiter an empty first field, and an unclosed
    // quote takes the rest of the text.
    aList.append(piece);
    if (i < n) {  // at a delimiter
      ++i;
      // A delimiter at the very end adds an empty final field, since the loop ends before building
      // it.
      if (i == n)
        aList.append(QString());
    }
  }
  return aList;
}

QStringList OSSplitString(const QString& aText, QChar aDelimiter)
{
  QStringList list;
  OSSplitString(aText, aDelimiter, list);
  return list;
}

int OSLineCount(const QString& aText)
{
  if (aText.isEmpty())
    return 0;
  // Only CRLF separates lines: bare LF is not counted, and a trailing CRLF adds an empty last
  // line, so "a\r\nb\r\n" counts 3.
  return static_cast<int>(aText.count(QStringLiteral("\r\n"))) + 1;
}
