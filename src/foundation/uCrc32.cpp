/*
 * Computes CRC-32 checksums by driving zlib's crc32() as a bare register, so that Crc32,
 * Crc32Stream and callers feeding data piece by piece share one update routine. Crc32Stream
 * checksums a QBuffer's bytes in place, reads any other device in chunks, and in both cases leaves
 * the position just past the span.
 */
#include "foundation/uCrc32.h"

#include "foundation/uBaseUtils.h"

#include <QBuffer>
#include <QIODevice>

#include <zlib.h>

#include <algorithm>
#include <vector>

void Crc32Update(const void* aBuffer, int32_t aLength, uint32_t& aCrc)
{
  // A length of zero or less leaves the register as it is, so Crc32 of nothing returns
  // ~0xFFFFFFFF, which is 0.
  if (aLength <= 0)
    return;
  // zlib's crc32() complements the register on entry and on exit; undo both so that the
  // register runs without them.
  aCrc = ~static_cast<uint32_t>(
      crc32(~static_cast<uLong>(aCrc) & 0xFFFFFFFFu, static_cast<const Bytef*>(aBuffer), static_cast<uInt>(aLength)));
}

uint32_t Crc32(const void* aBuffer, int32_t aLength)
{
  uint32_t crc = 0xFFFFFFFFu;
  Crc32Update(aBuffer, aLength, crc);
  return ~crc;
}

uint32_t Crc32Stream(QIODevice& aStream, int32_t aCount)
{
  uint32_t crc = 0xFFFFFFFFu;
  if (aCount <= 0)
    return ~crc;

  const qint64 start = aStream.pos();
  if (auto* buffer = qobject_cast<QBuffer*>(&aStream); buffer != nullptr && buffer->isReadable()) {
    // A memory stream is checksummed in place.
    const QByteArray& data = buffer->data();
    // The span must lie wholly inside the buffer's data; a span that runs past the end throws
    // before any byte is checksummed.
    if (start < 0 || data.size() - start < aCount)
      throw eReadError("Crc32Stream: stream read error");
    Crc32Update(data.constData() + start, aCount, crc);
  } else {
    constexpr qint64 cChunk = 1 << 20;
    // The buffer is at most 1 MiB and only as large as the span needs, so a 100-byte span
    // allocates 100 bytes.
    std::vector<char> chunk(static_cast<std::size_t>(std::min<qint64>(cChunk, aCount)));
    qint64 left = aCount;
    while (left > 0) {
      const qint64 want = std::min<qint64>(cChunk, left);
      qint64 got = 0;
      // read may return fewer bytes than asked, so this loop reads until the chunk is full; a
      // result of 0 or less means the span ran past the end or the device failed.
      while (got < want) {
        const qint64 n = aStream.read(chunk.data() + got, want - got);
        if (n <= 0)
          throw eReadError("Crc32Stream: stream read error");
        got += n;
      }
      Crc32Update(chunk.data(), static_cast<int32_t>(want), crc);
      left -= want;
    }
  }
  // The QBuffer branch never moved the position, so this seek is what moves it on by aCount there.
  aStream.seek(start + aCount);
  return ~crc;
}
