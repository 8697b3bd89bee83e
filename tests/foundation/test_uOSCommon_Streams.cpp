/*
 * Checks the binary stream helpers on QIODevice, which handle little-endian integers and floats,
 * strings with a 2-byte length and UTF-8 bytes, fixed-size UTF-8 fields, zlib blocks and size
 * fields reserved and patched later. It also checks the date-time conversions, dot-decimal number
 * text, and the file-name, text and file-system helpers. Readers are fed through tReader, whose
 * Buffer reads the given bytes, and writers write into a QBuffer whose bytes are compared as hex
 * built by Hex. File tests run in a temporary root through the FileHelpers fixture. Local
 * analytics and dialog recorders observe the warnings and errors.
 */
#include "foundation/uOSCommon_Streams.h"

#include "foundation/uAES.h"
#include "support/kvRecordingAnalytics.h"
#include "support/kvStreamBytes.h"
#include "support/kvRecordingDialogs.h"
#include "support/kvTempRoot.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include <zlib.h>

namespace {

QByteArray Bytes(QBuffer& aBuffer)
{
  // QBuffer::data holds everything written, whatever the current position.
  return aBuffer.data();
}

// Counts what is written to it and keeps nothing.
class tCountingSink : public QIODevice
{
public:
  // Opened at construction so writes are accepted at once.
  tCountingSink() { open(QIODevice::WriteOnly); }
  // Grows by every length written; it is 64-bit so large outputs do not wrap.
  int64_t fWritten = 0;

protected:
  // Never read from; -1 reports an error if it ever is.
  qint64 readData(char*, qint64) override { return -1; }
  // Lets a test measure how much a decompressor emits without keeping the output.
  qint64 writeData(const char*, qint64 aLength) override
  {
    fWritten += aLength;
    return aLength;
  }
};

}  // namespace

// ---- primitives: layout --------------------------------------------------------------------

TEST(StreamPrimitives, WritersProduceTheLittleEndianLayout)
{
  struct tCase
  {
    const char* fName;
    // Returns the number of bytes written, which must equal the expected length.
    std::function<int(QIODevice&)> fWrite;
    const char* fExpected;
  };
  const tCase cases[] = {
      {"u8", [](QIODevice& s) { return StreamWriteByte(s, 0xAB); }, "AB"},
      {"i8", [](QIODevice& s) { return StreamWriteShortInt(s, -2); }, "FE"},
      {"u16", [](QIODevice& s) { return StreamWriteWord(s, 0x1234); }, "34 12"},
      {"i16", [](QIODevice& s) { return StreamWriteSmallInt(s, -2); }, "FE FF"},
      {"u24 keeps the low 24 bits", [](QIODevice& s) { return StreamWriteUInt24(s, 0x7F123456); }, "56 34 12"},
      {"u32", [](QIODevice& s) { return StreamWriteCardinal(s, 0xDEADBEEFu); }, "EF BE AD DE"},
      {"i32", [](QIODevice& s) { return StreamWriteInteger(s, -2); }, "FE FF FF FF"},
      {"u64", [](QIODevice& s) { return StreamWriteUInt64(s, 0x0102030405060708ull); }, "08 07 06 05 04 03 02 01"},
      {"f32", [](QIODevice& s) { return StreamWriteSingle(s, 1.0f); }, "00 00 80 3F"},
      {"f64", [](QIODevice& s) { return StreamWriteDouble(s, -2.5); }, "00 00 00 00 00 00 04 C0"},
      {"empty str16", [](QIODevice& s) { return StreamWriteString(s, QString()); }, "00 00"},
      {"str16", [](QIODevice& s) { return StreamWriteString(s, QStringLiteral("a\u00E9")); }, "03 00 61 C3 A9"},
  };
  for (const tCase& c : cases) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const QByteArray expected = Hex(c.fExpected);
    EXPECT_EQ(c.fWrite(buffer), expected.size()) << c.fName;
    // Compared as spaced hex so a failure prints readable bytes.
    EXPECT_EQ(Bytes(buffer).toHex(' '), expected.toHex(' ')) << c.fName;
  }
}

TEST(StreamPrimitives, ReadersDecodeAndExtend)
{
  // The bytes follow the reads below in order, with each read using exactly its width, so the
  // final FE and FE FF are the last two reads.
  tReader in(Hex("FE  FE  FE FF  FE FF  FF FF FF  EF BE AD DE  FE FF FF FF  08 07 06 05 04 03 02 01"
                 "00 00 80 3F  00 00 00 00 00 00 04 C0  FE  FE FF"));
  int32_t i = 0;
  uint32_t u32 = 0;
  uint64_t u64 = 0;
  float f = 0;
  double d = 0;
  uint8_t u8 = 0;
  int16_t i16 = 0;
  // The same byte FE gives 254 when read unsigned and -2 when read signed; the ToInt readers widen
  // by their source type.
  ASSERT_TRUE(StreamReadByteToInt(in.Buffer, i));
  EXPECT_EQ(i, 254);
  ASSERT_TRUE(StreamReadShortIntToInt(in.Buffer, i));
  EXPECT_EQ(i, -2);
  ASSERT_TRUE(StreamReadWordToInt(in.Buffer, i));
  EXPECT_EQ(i, 65534);
  ASSERT_TRUE(StreamReadSmallIntToInt(in.Buffer, i));
  EXPECT_EQ(i, -2);
  // FF FF FF read as unsigned 24-bit is 2^24-1 = 16777215.
  ASSERT_TRUE(StreamReadUInt24ToInt(in.Buffer, i));
  EXPECT_EQ(i, 16777215);
  ASSERT_TRUE(StreamReadCardinal(in.Buffer, u32));
  EXPECT_EQ(u32, 0xDEADBEEFu);
  ASSERT_TRUE(StreamReadInteger(in.Buffer, i));
  EXPECT_EQ(i, -2);
  ASSERT_TRUE(StreamReadUInt64(in.Buffer, u64));
  EXPECT_EQ(u64, 0x0102030405060708ull);
  ASSERT_TRUE(StreamReadSingle(in.Buffer, f));
  EXPECT_EQ(f, 1.0f);
  ASSERT_TRUE(StreamReadDouble(in.Buffer, d));
  EXPECT_EQ(d, -2.5);
  ASSERT_TRUE(StreamReadByte(in.Buffer, u8));
  EXPECT_EQ(u8, 0xFE);
  ASSERT_TRUE(StreamReadSmallInt(in.Buffer, i16));
  EXPECT_EQ(i16, -2);
  EXPECT_FALSE(StreamReadByte(in.Buffer, u8));  // at the end
}

TEST(StreamPrimitives, ShortStreamsAreReportedNotOverread)
{
  // Each reader gets one byte fewer than it needs.
  struct tCase
  {
    const char* fName;
    int fNeeded;
    std::function<bool(QIODevice&)> fRead;
  };
  const tCase cases[] = {
      {"u8", 1,
       [](QIODevice& s) {
         uint8_t v;
         return StreamReadByte(s, v);
       }},
      {"u16", 2,
       [](QIODevice& s) {
         uint16_t v;
         return StreamReadWord(s, v);
       }},
      {"i16", 2,
       [](QIODevice& s) {
         int32_t v;
         return StreamReadSmallIntToInt(s, v);
       }},
      {"u24", 3,
       [](QIODevice& s) {
         int32_t v;
         return StreamReadUInt24ToInt(s, v);
       }},
      {"u32", 4,
       [](QIODevice& s) {
         uint32_t v;
         return StreamReadCardinal(s, v);
       }},
      {"i32", 4,
       [](QIODevice& s) {
         int32_t v;
         return StreamReadInteger(s, v);
       }},
      {"f32", 4,
       [](QIODevice& s) {
         float v;
         return StreamReadSingle(s, v);
       }},
      {"u64", 8,
       [](QIODevice& s) {
         uint64_t v;
         return StreamReadUInt64(s, v);
       }},
      {"f64", 8,
       [](QIODevice& s) {
         double v;
         return StreamReadDouble(s, v);
       }},
  };
  for (const tCase& c : cases) {
    // Each buffer is one byte short, filled with 0x11, so a reader that did not check the length
    // would return garbage rather than false.
    tReader in(QByteArray(c.fNeeded - 1, '\x11'));
    EXPECT_FALSE(c.fRead(in.Buffer)) << c.fName;
  }

  tReader three(Hex("01 02 03"));
  uint32_t value = 0;
  // The Count readers return the number of bytes actually read and build the value from them: 01
  // 02 03 gives 0x030201, with a zero top byte.
  EXPECT_EQ(StreamReadCardinalCount(three.Buffer, value), 3);
  EXPECT_EQ(value, 0x030201u);
  tReader one(Hex("07"));
  uint16_t word = 0;
  EXPECT_EQ(StreamReadWordCount(one.Buffer, word), 1);
  uint8_t byte = 0;
  tReader none{QByteArray()};
  EXPECT_EQ(StreamReadByteCount(none.Buffer, byte), 0);

  // A pair: the second value is read only when the first was, and is 0 otherwise.
  uint32_t first = 0, second = 99;
  tReader two(Hex("01 02"));
  // With only two bytes the first read fails, and the second value is set to 0 instead of keeping
  // its 99.
  EXPECT_FALSE(StreamReadCardinalPair(two.Buffer, first, second));
  EXPECT_EQ(second, 0u);
  tReader six(Hex("01 00 00 00 02 00"));
  // The first value (1) is read, the second has only 2 of its 4 bytes, so the pair fails.
  EXPECT_FALSE(StreamReadCardinalPair(six.Buffer, first, second));
  EXPECT_EQ(first, 1u);
  tReader eight(Hex("01 00 00 00 02 00 00 00"));
  EXPECT_TRUE(StreamReadCardinalPair(eight.Buffer, first, second));
  EXPECT_EQ(second, 2u);
}

// ---- strings -------------------------------------------------------------------------------

TEST(StreamStrings, ReadBackAndShortCounts)
{
  {
    tReader in(Hex("00 00  03 00 61 C3 A9"));
    QString text = QStringLiteral("old");
    // A zero count clears the previous text.
    EXPECT_TRUE(StreamReadString(in.Buffer, text));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(StreamReadString(in.Buffer, text));
    EXPECT_EQ(text, QStringLiteral("a\u00E9"));
  }
  {
    // The count says 10 but only 4 bytes follow.
    tReader in(Hex("0A 00 61 62 63 64"));
    QString text = QStringLiteral("old");
    EXPECT_FALSE(StreamReadString(in.Buffer, text));
    // On a short string the text is emptied, not left at its old value.
    EXPECT_TRUE(text.isEmpty());
  }
  {
    tReader in(Hex("0A 00 61 62 63 64"));
    QString text;
    // Returns 6 bytes read, the 2-byte count plus 4 bytes of text; the 6 missing of the 10 counted
    // bytes come back as NUL characters.
    EXPECT_EQ(StreamReadStringCount(in.Buffer, text), 6);
    EXPECT_EQ(text, QStringLiteral("abcd") + QString(6, QChar(0)));
  }
  {
    tReader in(Hex("0A"));  // not even the count
    QString text;
    // A single byte cannot hold the count, so nothing is read and the text stays empty.
    EXPECT_EQ(StreamReadStringCount(in.Buffer, text), 0);
    EXPECT_TRUE(text.isEmpty());
  }
  {
    // A count of 65535 in a tiny stream reserves nothing like the count.
    tReader in(Hex("FF FF 41"));
    QString text;
    EXPECT_FALSE(StreamReadString(in.Buffer, text));
  }
}

TEST(StreamStrings, OverlongTextIsCutAtACharacterBoundaryNotWrapped)
{
  tRecordingAnalytics analytics;
  tRecordingDialogs dialogs;
  struct tCase
  {
    QString fText;
    int fExpectedBytes;
  };
  // The 2-byte count caps the text at 65535 bytes. 65534 + 2 = 65536 and 65533 + 4 = 65537 would
  // both pass it, so the whole character is dropped instead.
  const tCase cases[] = {
      {QString(cStr16MaxBytes, QLatin1Char('a')), 65535},         // exactly fits
      {QString(65534, QLatin1Char('a')) + QChar(0x00E9), 65534},  // the 2-byte letter would end past the limit
      {QString(65533, QLatin1Char('a')) + QStringLiteral("\U0001F600"), 65533},  // so would a 4-byte character
      {QString(70000, QLatin1Char('b')), 65535},
  };
  for (const tCase& c : cases) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    EXPECT_EQ(StreamWriteString(buffer, c.fText), 2 + c.fExpectedBytes);
    const QByteArray bytes = buffer.data();
    ASSERT_EQ(bytes.size(), 2 + c.fExpectedBytes);
    // The length prefix read back little-endian must match the bytes actually stored.
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]) | (static_cast<uint8_t>(bytes[1]) << 8), c.fExpectedBytes);
    buffer.seek(0);
    QString back;
    ASSERT_TRUE(StreamReadString(buffer, back));
    // The read-back text must be a start of the original, so the cut falls between characters.
    EXPECT_TRUE(c.fText.startsWith(back));
    EXPECT_EQ(back.toUtf8().size(), c.fExpectedBytes);
  }
  // Each cut is an internal warning: reported, never shown.
  ASSERT_EQ(analytics.Count(), 3);
  EXPECT_EQ(analytics.Last().State, tAppStateChanged::ascMessageAssertWarningInternal);
  EXPECT_EQ(analytics.Last().Info.Message.Func, QStringLiteral("StreamWriteString"));
  EXPECT_EQ(dialogs.Count(), 0);
}

TEST(StreamStrings, FixedUtf8Fields)
{
  struct tCase
  {
    const char* fName;
    QString fText;
    int fHighIndex;
    int fStored;
    const char* fField;
  };
  const tCase cases[] = {
      {"fills the field without a zero byte", QStringLiteral("abc"), 2, 3, "61 62 63"},
      {"cut to whole characters that fit", QStringLiteral("abcd"), 2, 3, "61 62 63"},
      {"2-byte letter ending one byte past the field", QStringLiteral("a\u00E9"), 1, 1, "61 00"},
      {"4-byte character", QStringLiteral("ab\U0001F600"), 4, 2, "61 62 00 00 00"},
      {"zero-filled after the text", QStringLiteral("ab"), 4, 2, "61 62 00 00 00"},
      {"empty", QString(), 2, 0, "00 00 00"},
  };
  for (const tCase& c : cases) {
    const QByteArray expected = Hex(c.fField);
    // Prefilled with 0x55 so any byte the call does not write shows up in the comparison.
    QByteArray field(expected.size(), '\x55');
    // fHighIndex is the last index of the field, so the field has fHighIndex + 1 bytes; the result
    // is the number of text bytes stored.
    EXPECT_EQ(StringToFixedUtf8(c.fText, reinterpret_cast<uint8_t*>(field.data()), c.fHighIndex), c.fStored) << c.fName;
    EXPECT_EQ(field.toHex(' '), expected.toHex(' ')) << c.fName;
    // Reading back gives exactly the stored bytes as text.
    EXPECT_EQ(FixedUtf8ToString(reinterpret_cast<const uint8_t*>(field.constData()), c.fHighIndex),
              QString::fromUtf8(expected.left(c.fStored)))
        << c.fName;
  }
  // Reading stops at the first zero byte, also when bytes follow it.
  const QByteArray field = Hex("61 00 62 63");
  EXPECT_EQ(FixedUtf8ToString(reinterpret_cast<const uint8_t*>(field.constData()), 3), QStringLiteral("a"));
}

// ---- compressed blocks and patched sizes ---------------------------------------------------

TEST(StreamCompressed, WritesAWholeLevel9ZlibStream)
{
  // The zlib stream of no data at level 9: header 78 DA, an empty final block, Adler-32 = 1.
  QByteArray empty;
  QBuffer source(&empty);
  source.open(QIODevice::ReadOnly);
  QBuffer dest;
  dest.open(QIODevice::WriteOnly);
  EXPECT_EQ(StreamWriteCompressed(source, dest), 8);
  EXPECT_EQ(dest.data(), Hex("78 DA 03 00 00 00 00 01"));

  // The whole source is compressed whatever its position; the bytes go where the destination stands.
  QByteArray xml("<a/>");
  QBuffer source2(&xml);
  source2.open(QIODevice::ReadOnly);
  // Set off the start to show that the position does not matter.
  source2.seek(3);
  QBuffer dest2;
  dest2.open(QIODevice::WriteOnly);
  dest2.write("XY");
  // 12 counts only the compressed bytes, not the "XY" already in the destination.
  EXPECT_EQ(StreamWriteCompressed(source2, dest2), 12);
  EXPECT_EQ(dest2.data(), QByteArray("XY") + Hex("78 DA B3 49 D4 B7 03 00 02 B3 01 0B"));
}

TEST(StreamCompressed, ReadsExactlyCountBytesAndInflates)
{
  const QByteArray block = Hex("78 DA B3 49 D4 B7 03 00 02 B3 01 0B");
  {
    // One extra byte after the block, which must stay unread.
    tReader in(block + Hex("EE"));
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    out.write("XY");
    ASSERT_TRUE(StreamReadCompressed(in.Buffer, out, block.size()));
    EXPECT_EQ(out.data(), QByteArray("XY<a/>"));
    EXPECT_EQ(in.Buffer.pos(), block.size());  // the byte after the block is left for the caller
  }
  {
    // Fewer bytes than the count: False, nothing written; a huge count reserves nothing.
    for (int64_t count : {int64_t(block.size() + 1), int64_t(0xFFFFFFFF)}) {
      tReader in(block);
      QBuffer out;
      out.open(QIODevice::WriteOnly);
      EXPECT_FALSE(StreamReadCompressed(in.Buffer, out, count));
      EXPECT_TRUE(out.data().isEmpty());
    }
  }
  {
    // Damaged data (Adler-32 wrong) and a block cut short raise the decompressor's error.
    QByteArray damaged = block;
    // Changes the last byte, which belongs to the Adler-32 checksum.
    damaged[11] = '\x0C';
    for (const QByteArray& bad : {damaged, block.left(8)}) {
      tReader in(bad);
      QBuffer out;
      out.open(QIODevice::WriteOnly);
      // Bad data raises eZlibError, while too few input bytes only returns false.
      EXPECT_THROW((void)StreamReadCompressed(in.Buffer, out, bad.size()), eZlibError);
    }
  }
  {
    // An output limit below the inflated size (4 bytes) raises; the exact size passes.
    for (const auto& [limit, ok] : {std::pair<int64_t, bool>{3, false}, {4, true}}) {
      tReader in(block);
      QBuffer out;
      out.open(QIODevice::WriteOnly);
      if (ok)
        EXPECT_TRUE(StreamReadCompressed(in.Buffer, out, block.size(), limit));
      else
        EXPECT_THROW((void)StreamReadCompressed(in.Buffer, out, block.size(), limit), eZlibError);
    }
  }
}

TEST(StreamCompressed, StopsAtTheContainersPlainLimit)
{
  // A block of about a megabyte that inflates to the container's limit: refused once the output
  // reaches it, instead of filling memory.
  QByteArray block(4 * 1024 * 1024, Qt::Uninitialized);
  z_stream zs{};
  ASSERT_EQ(deflateInit(&zs, 1), Z_OK);
  const std::vector<unsigned char> zeros(1 << 20, 0);
  int rc = Z_OK;
  // Zeros are fed in 1 MiB pieces until at least the container limit has been fed; the last piece
  // is sent with Z_FINISH so the stream is complete.
  for (int64_t fed = 0; fed < cAESContainerPlainLimit && rc == Z_OK; fed += zeros.size()) {
    zs.next_in = const_cast<unsigned char*>(zeros.data());
    zs.avail_in = static_cast<uInt>(zeros.size());
    const int flush = fed + static_cast<int64_t>(zeros.size()) >= cAESContainerPlainLimit ? Z_FINISH : Z_NO_FLUSH;
    do {
      zs.next_out = reinterpret_cast<unsigned char*>(block.data()) + zs.total_out;
      zs.avail_out = static_cast<uInt>(block.size() - static_cast<qsizetype>(zs.total_out));
      rc = deflate(&zs, flush);
    } while (rc == Z_OK && zs.avail_out > 0 && (zs.avail_in > 0 || flush == Z_FINISH));
  }
  // Keeps only the bytes deflate produced.
  block.truncate(static_cast<qsizetype>(zs.total_out));
  deflateEnd(&zs);
  ASSERT_EQ(rc, Z_STREAM_END);

  tCountingSink sink;
  tReader in(block);
  EXPECT_THROW((void)StreamReadCompressed(in.Buffer, sink, block.size()), eZlibError);
  // The sink must have received less than the limit, so inflating stopped before reaching it.
  EXPECT_LT(sink.fWritten, cAESContainerPlainLimit);
}

TEST(StreamPatchedSize, ReserveThenPatch)
{
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  buffer.write("H");
  int64_t position = -1;
  // Writes 4 placeholder bytes and reports where they start, here 1, after the "H".
  StreamReserveCardinal(buffer, position);
  EXPECT_EQ(position, 1);
  buffer.write("0123456789");
  // The patch writes 10 into the placeholder and puts the position back at the end: 1 + 4 + 10 =
  // 15.
  EXPECT_TRUE(StreamPatchCardinal(buffer, position, 10));
  EXPECT_EQ(buffer.pos(), 15);
  EXPECT_EQ(buffer.data(), QByteArray("H") + Hex("0A 00 00 00") + QByteArray("0123456789"));

  // A patch the stream does not take is reported, not passed off as done.
  QByteArray data = buffer.data();
  QBuffer readOnly(&data);
  readOnly.open(QIODevice::ReadOnly);
  readOnly.seek(15);
  // A read-only stream and a negative position both fail, and the bytes stay the same.
  EXPECT_FALSE(StreamPatchCardinal(readOnly, 1, 99));
  EXPECT_FALSE(StreamPatchCardinal(readOnly, -1, 99));
  EXPECT_EQ(data, buffer.data());
}

// ---- date-times and numbers in text --------------------------------------------------------

TEST(StreamDateTime, DecisecondsAndFixedPoint)
{
  // The input is in days, so 1.0 is 24 * 60 * 60 * 10 = 864000 deciseconds.
  EXPECT_EQ(DateTimeToDeciseconds(1.0), 864000u);
  EXPECT_EQ(DateTimeToDeciseconds(0.5 / 864000.0), 1u);  // half a decisecond rounds up
  EXPECT_EQ(DateTimeToDeciseconds(0.49 / 864000.0), 0u);
  // Values below zero give 0 and values past the u32 range give its maximum.
  EXPECT_EQ(DateTimeToDeciseconds(-1.0), 0u);  // kept within u32
  EXPECT_EQ(DateTimeToDeciseconds(1e9), 0xFFFFFFFFu);
  // Days as 32.32 fixed point: 1.5 is 1 << 32 plus 1 << 31, which is 0x180000000; 0.75 is 3 << 30
  // = 3221225472.
  EXPECT_EQ(DateTimeToFixed32(1.5), int64_t(0x180000000));
  EXPECT_EQ(DateTimeToFixed32(-0.25), -(int64_t(1) << 30));
  EXPECT_EQ(DateTimeToFixed32(45000.75), int64_t(45000) * 4294967296LL + 3221225472LL);
}

TEST(StreamNumbersInText, FloatToStrDotGeneralFormat)
{
  struct tCase
  {
    double fValue;
    const char* fText;
  };
  // At most 15 significant digits, so 0.1 + 0.2 prints 0.3 and 2/3 ends in ...667. A 15-digit
  // integer stays plain while 1e15 switches to "1E15". The exponent is written with E, no plus
  // sign and no leading zeros.
  const tCase cases[] = {
      {0.0, "0"},
      {1.5, "1.5"},
      {-2.0, "-2"},
      {0.1 + 0.2, "0.3"},
      {1234.5, "1234.5"},
      {0.00001, "0.00001"},
      {1.5e-7, "1.5E-7"},
      {1e20, "1E20"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E15"},
      {-0.000123, "-0.000123"},
      {2.0 / 3.0, "0.666666666666667"},
  };
  for (const tCase& c : cases) {
    EXPECT_EQ(FloatToStrDot(c.fValue), QString::fromLatin1(c.fText)) << c.fText;
    double back = 0;
    ASSERT_TRUE(TryStrToFloatAnySep(FloatToStrDot(c.fValue), back)) << c.fText;
    // The tolerance is relative, so 0 must come back exactly.
    EXPECT_NEAR(back, c.fValue, std::fabs(c.fValue) * 1e-14) << c.fText;
  }
}

TEST(StreamNumbersInText, TryStrToFloatAnySep)
{
  struct tCase
  {
    const char* fText;
    bool fOk;
    double fValue;
  };
  // Either '.' or ',' is accepted as the decimal separator, but text with both is rejected, so
  // digit groups are not read.
  const tCase cases[] = {
      {"1.5", true, 1.5}, {"1,5", true, 1.5}, {"-0,25", true, -0.25}, {"2E3", true, 2000},
      {"abc", false, 0},  {"", false, 0},     {"1.000,5", false, 0},  {"1,000.5", false, 0},
  };
  for (const tCase& c : cases) {
    double value = -7;
    EXPECT_EQ(TryStrToFloatAnySep(QString::fromLatin1(c.fText), value), c.fOk) << c.fText;
    // On failure the output keeps its earlier value of -7.
    EXPECT_EQ(value, c.fOk ? c.fValue : -7) << c.fText;
  }
}

// ---- text helpers --------------------------------------------------------------------------

TEST(FileNames, MakeValidFileName)
{
  struct tCase
  {
    QString fText;
    int fMax;
    QString fExpected;
  };
  // A limit of -1 leaves the length alone. Characters not allowed in file names are dropped and
  // surrounding whitespace is trimmed. The limit counts UTF-16 units, so a limit of 3 keeps one
  // 2-unit emoji rather than one and a half.
  const tCase cases[] = {
      {QStringLiteral("a:b?."), -1, QStringLiteral("ab")},
      {QStringLiteral("abcde   "), 3, QStringLiteral("abc")},
      {QStringLiteral("a/b\\c|d*e<f>g\"h"), -1, QStringLiteral("abcdefgh")},
      {QStringLiteral("\t name.txt \n"), -1, QStringLiteral("name.txt")},
      {QStringLiteral("name.."), -1, QStringLiteral("name.")},  // one trailing dot only
      {QStringLiteral(".."), -1, QString()},                    // never the parent folder
      {QStringLiteral("..."), -1, QString()},
      {QStringLiteral(".profile"), -1, QStringLiteral(".profile")},
      {QStringLiteral("\U0001F600\U0001F600"), 3, QStringLiteral("\U0001F600")},  // no half character
  };
  for (const tCase& c : cases)
    EXPECT_EQ(OSMakeValidFileName(c.fText, c.fMax), c.fExpected) << c.fText.toStdString();

  // Only the last part of the path is cleaned; the dot in the folder name "x.y" stays.
  EXPECT_EQ(OSMakeValidFilePath(QStringLiteral("/data/x.y/a:b?")), QStringLiteral("/data/x.y/ab"));
  EXPECT_EQ(ExtractUrlFileName(QStringLiteral("https://h.example/a/b/file.zip")), QStringLiteral("file.zip"));
  EXPECT_EQ(ExtractUrlFileName(QStringLiteral("file.zip")), QStringLiteral("file.zip"));
}

TEST(FileNames, RemoveFileExtInPlace)
{
  // The last dot and what follows it are removed; a name that only starts with a dot keeps it.
  const std::pair<QString, QString> cases[] = {
      {QStringLiteral("a.b.c"), QStringLiteral("a.b")},
      {QStringLiteral("x."), QStringLiteral("x")},
      {QStringLiteral("noext"), QStringLiteral("noext")},
      {QStringLiteral(".profile"), QStringLiteral(".profile")},
  };
  for (const auto& [text, expected] : cases) {
    QString name = text;
    RemoveFileExtInPlace(name);
    EXPECT_EQ(name, expected);
  }
}

TEST(TextHelpers, SplitStringIsStrict)
{
  struct tCase
  {
    QString fText;
    QStringList fExpected;
  };
  // An empty text gives no fields at all, not one empty field. Empty fields and spaces are kept.
  // Double quotes group a field that holds the separator, and a doubled quote stands for one
  // quote.
  const tCase cases[] = {
      {QString(), {}},
      {QStringLiteral("a,b,,c"), {"a", "b", "", "c"}},
      {QStringLiteral("a b, c"), {"a b", " c"}},
      {QStringLiteral("a,"), {"a", ""}},
      {QStringLiteral(",a"), {"", "a"}},
      {QStringLiteral("\"x,y\",z"), {"x,y", "z"}},
      {QStringLiteral("\"say \"\"hi\"\"\""), {"say \"hi\""}},
  };
  for (const tCase& c : cases) {
    QStringList list{"stale"};
    // The result must not contain the "stale" entry already in the list.
    EXPECT_EQ(OSSplitString(c.fText, QLatin1Char(','), list), c.fExpected) << c.fText.toStdString();
  }
  // The two-argument form returns the fields directly.
  EXPECT_EQ(OSSplitString(QStringLiteral("1;2"), QLatin1Char(';')), QStringList({"1", "2"}));
}

TEST(TextHelpers, LineCount)
{
  // A non-empty text has one line plus one per CR LF pair, so a trailing CR LF counts as a second
  // line.
  EXPECT_EQ(OSLineCount(QString()), 0);
  EXPECT_EQ(OSLineCount(QStringLiteral("x")), 1);
  EXPECT_EQ(OSLineCount(QStringLiteral("x\r\ny")), 2);
  EXPECT_EQ(OSLineCount(QStringLiteral("x\ny")), 1);  // only CR LF pairs count
  EXPECT_EQ(OSLineCount(QStringLiteral("x\r\n")), 2);
}

// ---- file helpers --------------------------------------------------------------------------

class FileHelpers : public tTempRootTest
{
protected:
  QString fBase;
  void SetUp() override
  {
    tTempRootTest::SetUp();
    // Ends with "/" so Relative can strip it with a plain prefix test.
    fBase = fRoot->FilePath("files") + "/";
  }
  void Put(const QString& aRelative, const QByteArray& aContent = "x")
  {
    ASSERT_TRUE(WriteFileBytes(fBase + aRelative, aContent));
  }
  QStringList Relative(const QStringList& aPaths) const
  {
    QStringList result;
    for (const QString& p : aPaths)
      result.append(p.startsWith(fBase) ? p.mid(fBase.size()) : "OUTSIDE:" + p);
    return result;
  }
};

TEST_F(FileHelpers, FindFilesOwnFilesFirstThenSubfolders)
{
  Put("src/b.da6");
  Put("src/a.da6");
  Put("src/x.txt");
  Put("src/sub/c.DA6");
  Put("src/sub/deeper/d.da6");
  Put("src/a_sub/e.da6");
  Put("outside/f.da6");
  // A folder reached through a link is not entered, so recursive deletes stay inside the tree.
  ASSERT_TRUE(QFile::link(fBase + "outside", fBase + "src/link"));

  QStringList list{"kept"};
  // The pattern is matched without case, so c.DA6 is found.
  EXPECT_TRUE(OSFindFiles(fBase + "src", "*.da6", list, true));
  EXPECT_EQ(list.takeFirst(), "kept");  // appended, not cleared
  // A folder's own files come first, in name order, then each subfolder in name order, searched
  // recursively; a_sub comes before sub.
  EXPECT_EQ(Relative(list),
            QStringList({"src/a.da6", "src/b.da6", "src/a_sub/e.da6", "src/sub/c.DA6", "src/sub/deeper/d.da6"}));

  list.clear();
  // A trailing "/" is accepted, and without recursion the subfolders are skipped.
  EXPECT_TRUE(OSFindFiles(fBase + "src/", "*.*", list, false));
  EXPECT_EQ(Relative(list), QStringList({"src/a.da6", "src/b.da6", "src/x.txt"}));

  list.clear();
  // Finding nothing returns false.
  EXPECT_FALSE(OSFindFiles(fBase + "src", "*.none", list, true));

  EXPECT_TRUE(OSDeleteFiles(fBase + "src", "*", true));
  EXPECT_TRUE(QFile::exists(fBase + "outside/f.da6"));
  list.clear();
  EXPECT_FALSE(OSFindFiles(fBase + "src", "*", list, true));
  // Deleting when nothing matches is not a failure.
  EXPECT_TRUE(OSDeleteFiles(fBase + "src", "*", true));  // none matched
}

TEST_F(FileHelpers, ListFileNamesSortsByCodeUnits)
{
  Put("lang/a.lan");
  Put("lang/B.lan");
  Put("lang/c.txt");
  Put("lang/.hidden.lan");
  ASSERT_TRUE(QDir().mkpath(fBase + "lang/d.lan"));
  QStringList list{"stale"};
  // A mask of 0 lists plain files only, so the hidden file and the d.lan folder are left out, and
  // extensions are stripped unless the third argument is true.
  EXPECT_TRUE(OSListFileNames(fBase + "lang/*.lan", list, false, 0));
  // Sorted by code unit, so 'B' (0x42) comes before 'a' (0x61).
  EXPECT_EQ(list, QStringList({"B", "a"}));
  EXPECT_TRUE(OSListFileNames(fBase + "lang/*.lan", list, true, 0));
  EXPECT_EQ(list, QStringList({"B.lan", "a.lan"}));
  EXPECT_TRUE(OSListFileNames(fBase + "lang/*.lan", list, false, faDirectory | faHidden));
  // With faDirectory | faHidden the folder and the hidden file are added; '.' (0x2E) sorts first.
  EXPECT_EQ(list, QStringList({".hidden", "B", "a", "d"}));
  EXPECT_FALSE(OSListFileNames(fBase + "lang/*.none", list, false, faAnyFile));
  // The stale entries are cleared even when nothing matches.
  EXPECT_TRUE(list.isEmpty());
}

TEST_F(FileHelpers, CopyAndMoveKeepRelativePaths)
{
  Put("Data/Userindx.da6", "users");
  Put("Data/Results/Res007.da6", "results");
  Put("Backup/Userindx.da6", "older");
  // Copies recursively, keeping relative paths and replacing existing files; the sources stay.
  EXPECT_TRUE(OSCopyFiles(fBase + "Data", fBase + "Backup", "*", true));
  EXPECT_EQ(ReadFileBytes(fBase + "Backup/Userindx.da6"), "users");  // replaced
  EXPECT_EQ(ReadFileBytes(fBase + "Backup/Results/Res007.da6"), "results");
  EXPECT_TRUE(QFile::exists(fBase + "Data/Results/Res007.da6"));

  EXPECT_TRUE(OSMoveFiles(fBase + "Data/", fBase + "Moved/", "*", true));
  EXPECT_EQ(ReadFileBytes(fBase + "Moved/Results/Res007.da6"), "results");
  QStringList left;
  // After the move no file is left under Data.
  EXPECT_FALSE(OSFindFiles(fBase + "Data", "*", left, true));

  // A missing source folder matches nothing and counts as success.
  EXPECT_TRUE(OSCopyFiles(fBase + "Empty", fBase + "Nowhere", "*", true));  // nothing matched
}

TEST_F(FileHelpers, MoveDeletesNothingWhenACopyFails)
{
  tRecordingAnalytics analytics;
  tRecordingDialogs dialogs;
  Put("Data/a.da6", "a");
  Put("Data/sub/b.da6", "b");
  // A file named sub blocks copying Data/sub/b.da6.
  Put("Dest/sub", "a file where a folder is needed");
  // The move fails on the copy, and both source files are still in place.
  EXPECT_FALSE(OSMoveFiles(fBase + "Data", fBase + "Dest", "*", true));
  EXPECT_EQ(ReadFileBytes(fBase + "Data/a.da6"), "a");
  EXPECT_EQ(ReadFileBytes(fBase + "Data/sub/b.da6"), "b");
  ASSERT_EQ(dialogs.Count(), 1);
  EXPECT_TRUE(dialogs.Last().Text.startsWith(QStringLiteral("OSCopyFiles"))) << dialogs.Last().Text.toStdString();
  EXPECT_EQ(analytics.Last().State, tAppStateChanged::ascMessageException);
}

TEST_F(FileHelpers, CopyFileReplacesOrRefuses)
{
  tRecordingDialogs dialogs;
  Put("a.dat", "new");
  Put("b.dat", "old");
  // With true an existing destination is refused: the old content stays and a dialog lists the
  // function, source and destination separated by CR LF.
  EXPECT_FALSE(OSCopyFile(fBase + "a.dat", fBase + "b.dat", true));
  EXPECT_EQ(ReadFileBytes(fBase + "b.dat"), "old");
  ASSERT_EQ(dialogs.Count(), 1);
  EXPECT_TRUE(dialogs.Last().Text.startsWith("OSCopyFile\r\n" + fBase + "a.dat\r\n" + fBase + "b.dat"))
      << dialogs.Last().Text.toStdString();
  // With false the destination is replaced.
  EXPECT_TRUE(OSCopyFile(fBase + "a.dat", fBase + "b.dat", false));
  EXPECT_EQ(ReadFileBytes(fBase + "b.dat"), "new");
  EXPECT_TRUE(OSCopyFile(fBase + "a.dat", fBase + "c.dat", true));
  EXPECT_EQ(ReadFileBytes(fBase + "c.dat"), "new");
  // A missing source fails without creating the destination and shows a second dialog.
  EXPECT_FALSE(OSCopyFile(fBase + "missing.dat", fBase + "d.dat", false));
  EXPECT_FALSE(QFile::exists(fBase + "d.dat"));
  EXPECT_EQ(dialogs.Count(), 2);
  // No temporary files are left beside the destinations.
  EXPECT_EQ(QDir(fBase).entryList(QDir::Files | QDir::Hidden, QDir::Name), QStringList({"a.dat", "b.dat", "c.dat"}));
}

TEST_F(FileHelpers, DamagedFileNamesNeverReplaceAnEarlierOne)
{
  // The first free name is used: .damaged, then .damaged2, then .damaged3.
  EXPECT_EQ(OSDamagedFileName(fBase + "u.dat"), fBase + "u.dat.damaged");
  Put("u.dat.damaged", "1");
  EXPECT_EQ(OSDamagedFileName(fBase + "u.dat"), fBase + "u.dat.damaged2");
  Put("u.dat.damaged2", "2");
  EXPECT_EQ(OSDamagedFileName(fBase + "u.dat"), fBase + "u.dat.damaged3");
}

TEST_F(FileHelpers, ExistsSizeAndFolders)
{
  Put("f.bin", "12345");
  ASSERT_TRUE(QFile::link(fBase + "f.bin", fBase + "link.bin"));
  ASSERT_TRUE(QFile::link(fBase + "gone.bin", fBase + "broken.bin"));
  EXPECT_TRUE(OSFileExists(fBase + "f.bin"));
  // A link to a file counts as a file; a broken link does not.
  EXPECT_TRUE(OSFileExists(fBase + "link.bin"));
  EXPECT_FALSE(OSFileExists(fBase + "broken.bin"));
  EXPECT_FALSE(OSFileExists(fBase));             // a folder, no file-name part
  EXPECT_FALSE(OSFileExists(fBase.chopped(1)));  // a folder named without the delimiter
  EXPECT_FALSE(OSFileExists(QString()));
  EXPECT_EQ(OSFileSize(fBase + "f.bin"), 5);
  // A missing file gives -1, not 0.
  EXPECT_EQ(OSFileSize(fBase + "missing.bin"), -1);

  EXPECT_TRUE(OSForceDirectories(fBase + "x/y/z"));
  EXPECT_TRUE(QFileInfo(fBase + "x/y/z").isDir());
  // An existing folder named with a trailing "/" also succeeds.
  EXPECT_TRUE(OSForceDirectories(fBase + "x/y/z/"));
  // A file on the path blocks creating the folder below it.
  EXPECT_FALSE(OSForceDirectories(fBase + "f.bin/sub"));

  EXPECT_TRUE(OSCreateEmptyFile(fBase + "x/empty.da6"));
  EXPECT_EQ(OSFileSize(fBase + "x/empty.da6"), 0);
  EXPECT_TRUE(OSDeleteFile(fBase + "x/empty.da6"));
  // A second delete of the same file fails.
  EXPECT_FALSE(OSDeleteFile(fBase + "x/empty.da6"));
}
