/*
 * Checks the CRC-32 and 32-bit x86 MurmurHash3 routines against known values. It then compares
 * their stream forms with their buffer forms over a QBuffer and a QFile holding the same
 * pseudo-random bytes. The stream tests also fix where the stream is left afterwards, and that
 * running short of bytes raises eReadError. ChecksumStreams writes the file under the temporary
 * root from tTempRootTest and keeps both devices open for the whole test.
 */
#include "foundation/uBaseUtils.h"
#include "foundation/uCrc32.h"
#include "foundation/uMurmurHash3.h"

#include "support/kvTempRoot.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

QByteArray Bytes(const char* aText)
{
  return QByteArray(aText);
}

// Bytes with every value and no period of 4, so block order and tail handling matter.
QByteArray Pattern(int aSize)
{
  // A 32-bit linear congruential sequence that wraps modulo 2^32; only the top byte is kept,
  // because the low bits of such a sequence repeat with short periods. The output depends only on
  // aSize.
  QByteArray data(aSize, '\0');
  uint32_t x = 0x12345678u;
  for (int i = 0; i < aSize; ++i) {
    x = x * 1103515245u + 12345u;
    data[i] = static_cast<char>(x >> 24);
  }
  return data;
}

TEST(Crc32, PublishedCheckValues)
{
  const std::pair<QByteArray, uint32_t> cases[] = {
      {Bytes("123456789"), 0xCBF43926u},   {Bytes(""), 0u},
      {Bytes("a"), 0xE8B7BE43u},           {Bytes("The quick brown fox jumps over the lazy dog"), 0x414FA339u},
      {QByteArray(32, '\0'), 0x190A55ADu},
  };
  for (const auto& [data, crc] : cases)
    EXPECT_EQ(Crc32(data.constData(), int32_t(data.size())), crc) << data.toStdString();
}

TEST(Crc32, UpdateInPiecesEqualsTheWhole)
{
  const QByteArray data = Pattern(1000);
  // The running register starts at all ones and Crc32 is its final complement. Pieces of 1, 0, 600
  // and 399 bytes, including an empty one, must give the CRC of all 1000 bytes.
  uint32_t reg = 0xFFFFFFFFu;
  Crc32Update(data.constData(), 1, reg);
  Crc32Update(data.constData() + 1, 0, reg);
  Crc32Update(data.constData() + 1, 600, reg);
  Crc32Update(data.constData() + 601, 399, reg);
  EXPECT_EQ(~reg, Crc32(data.constData(), 1000));
}

TEST(MurmurHash3, PublishedCheckValues)
{
  struct tCase
  {
    QByteArray fData;
    uint32_t fSeed;
    uint32_t fHash;
  };
  const tCase cases[] = {
      {Bytes(""), 0, 0u},
      {Bytes(""), 1, 0x514E28B7u},
      {Bytes(""), 0xFFFFFFFFu, 0x81F16F39u},
      {Bytes("abc"), 0, 0xB3DD93FAu},
      {Bytes("hello"), 0, 0x248BFA47u},
      {Bytes("The quick brown fox jumps over the lazy dog"), 0, 0x2E4FF723u},
      {QByteArray("\xFF\xFF\xFF\xFF", 4), 0, 0x76293B50u},
      {QByteArray("\x21\x43\x65\x87", 4), 0, 0xF55B516Bu},  // little-endian blocks
      {QByteArray("\x21\x43\x65", 3), 0, 0x7E4A8634u},      // tails of 3, 2 and 1 bytes
      {QByteArray("\x21\x43", 2), 0, 0xA0F7B07Au},
      {QByteArray("\x21", 1), 0, 0x72661CF4u},
      {QByteArray(4, '\0'), 0, 0x2362F9DEu},
  };
  for (const tCase& c : cases) {
    // Prefilled with a different value to prove the hash is written to the output reference as
    // well as returned.
    uint32_t out = 0xDEADBEEFu;
    EXPECT_EQ(MurmurHash3_x86_32(c.fData.constData(), int32_t(c.fData.size()), out, c.fSeed), c.fHash)
        << c.fData.toHex().toStdString();
    EXPECT_EQ(out, c.fHash);
  }
}

// The stream forms over a memory stream and over a file holding the same bytes.
class ChecksumStreams : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    fData = Pattern(2200003);  // more than two 1 MiB chunks, odd tail
    fMemory.setData(fData);
    ASSERT_TRUE(fMemory.open(QIODevice::ReadOnly));
    ASSERT_TRUE(WriteFileBytes(fRoot->FilePath("span.bin"), fData));
    fFile.setFileName(fRoot->FilePath("span.bin"));
    ASSERT_TRUE(fFile.open(QIODevice::ReadOnly));
  }

  // Runs aCheck on both streams positioned at aStart.
  void ForBothStreams(qint64 aStart, const std::function<void(QIODevice&, const char*)>& aCheck)
  {
    // An ASSERT failure here only returns from this helper; the calling test goes on with the next
    // span.
    ASSERT_TRUE(fMemory.seek(aStart));
    aCheck(fMemory, "memory");
    ASSERT_TRUE(fFile.seek(aStart));
    aCheck(fFile, "file");
  }

  QByteArray fData;
  QBuffer fMemory;
  QFile fFile;
};

TEST_F(ChecksumStreams, Crc32OverASpanMovesThePositionPastIt)
{
  const struct
  {
    qint64 fStart;
    int32_t fCount;
  } spans[] = {{0, 9}, {3, 0}, {7, 100000}, {0, 2200003}, {5, 2199998}};
  for (const auto& span : spans)
    ForBothStreams(span.fStart, [&](QIODevice& aStream, const char* aKind) {
      EXPECT_EQ(Crc32Stream(aStream, span.fCount), Crc32(fData.constData() + span.fStart, span.fCount))
          << aKind << " " << span.fStart << "+" << span.fCount;
      EXPECT_EQ(aStream.pos(), span.fStart + span.fCount) << aKind;
    });
}

TEST_F(ChecksumStreams, MurmurHash3OverASpanEqualsTheBufferForm)
{
  // Spans ending with 0 to 3 tail bytes, and one across several read batches.
  const struct
  {
    qint64 fStart;
    int32_t fCount;
  } spans[] = {{0, 0}, {1, 1}, {2, 6}, {3, 7}, {4, 8}, {11, 131075}, {0, 2200003}};
  for (const auto& span : spans)
    ForBothStreams(span.fStart, [&](QIODevice& aStream, const char* aKind) {
      uint32_t expected = 0;
      MurmurHash3_x86_32(fData.constData() + span.fStart, span.fCount, expected, 0x9747B28Cu);
      EXPECT_EQ(MurmurHash3_x86_32Stream(aStream, span.fCount, 0x9747B28Cu), expected)
          << aKind << " " << span.fStart << "+" << span.fCount;
      EXPECT_EQ(aStream.pos(), span.fStart + span.fCount) << aKind;
    });
}

TEST_F(ChecksumStreams, ShortStreamIsAReadError)
{
  // Ten bytes remain, so a count of 11 is the smallest count that runs short.
  const qint64 start = fData.size() - 10;
  for (int32_t count : {11, 13, 1000000})
    ForBothStreams(start, [&](QIODevice& aStream, const char* aKind) {
      EXPECT_THROW(Crc32Stream(aStream, count), eReadError) << aKind << " " << count;
      // The failed CRC read may have moved the position, so the stream is seeked back before
      // hashing.
      aStream.seek(start);
      EXPECT_THROW(MurmurHash3_x86_32Stream(aStream, count, 0), eReadError) << aKind << " " << count;
    });

  // At the very end: a zero count is fine, one byte is not.
  ForBothStreams(fData.size(), [&](QIODevice& aStream, const char* aKind) {
    // A zero count at the end reads nothing and gives 0, the CRC of no bytes.
    EXPECT_EQ(Crc32Stream(aStream, 0), 0u) << aKind;
    EXPECT_THROW(Crc32Stream(aStream, 1), eReadError) << aKind;
  });
}

}  // namespace
