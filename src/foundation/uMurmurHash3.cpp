/*
 * Computes the 32-bit MurmurHash3 over a memory buffer or over bytes read from a QIODevice. Both
 * forms share the same block, tail and finishing steps, so equal bytes give equal values. Data is
 * taken as little-endian 4-byte blocks, then a tail of 1 to 3 bytes, and then the length is folded
 * in.
 */
#include "foundation/uMurmurHash3.h"

#include "foundation/uBaseUtils.h"

#include <QIODevice>

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t cC1 = 0xCC9E2D51u;
constexpr uint32_t cC2 = 0x1B873593u;

constexpr uint32_t RotL(uint32_t aValue, int aBits)
{
  return (aValue << aBits) | (aValue >> (32 - aBits));
}

constexpr uint32_t ScrambleBlock(uint32_t aBlock)
{
  aBlock *= cC1;
  aBlock = RotL(aBlock, 15);
  return aBlock * cC2;
}

constexpr uint32_t MixBlock(uint32_t aHash, uint32_t aBlock)
{
  aHash ^= ScrambleBlock(aBlock);
  aHash = RotL(aHash, 13);
  return aHash * 5 + 0xE6546B64u;
}

// The tail of 1 to 3 bytes: byte 0 in bits 0-7, byte 1 in bits 8-15, byte 2 in bits 16-23.
uint32_t MixTail(uint32_t aHash, const uint8_t* aTail, int aCount)
{
  uint32_t k = 0;
  // The tail is built from its last byte down, so the bytes 0x01 0x02 give k = 0x0201. With no
  // tail the hash is left unchanged.
  for (int i = aCount - 1; i >= 0; --i)
    k = (k << 8) | aTail[i];
  return aCount > 0 ? aHash ^ ScrambleBlock(k) : aHash;
}

constexpr uint32_t Finish(uint32_t aHash, uint32_t aLength)
{
  aHash ^= aLength;
  aHash ^= aHash >> 16;
  aHash *= 0x85EBCA6Bu;
  aHash ^= aHash >> 13;
  aHash *= 0xC2B2AE35u;
  aHash ^= aHash >> 16;
  return aHash;
}

uint32_t LoadLE32(const uint8_t* aBytes)
{
  // The bytes are assembled one by one, so the result does not depend on the host's byte order or
  // on the alignment of aBytes.
  return uint32_t(aBytes[0]) | uint32_t(aBytes[1]) << 8 | uint32_t(aBytes[2]) << 16 | uint32_t(aBytes[3]) << 24;
}

void ReadFully(QIODevice& aStream, char* aData, qint64 aCount)
{
  qint64 got = 0;
  // QIODevice::read may return fewer bytes than asked, so it is repeated. A return of 0 or -1
  // means no more data and throws.
  while (got < aCount) {
    const qint64 n = aStream.read(aData + got, aCount - got);
    if (n <= 0)
      throw eReadError("MurmurHash3_x86_32Stream: stream read error");
    got += n;
  }
}

}  // namespace

uint32_t MurmurHash3_x86_32(const void* aKey, int32_t aLength, uint32_t& aHash, uint32_t aSeed)
{
  // A negative length counts as zero, so only the seed and the zero length go into the result.
  const int32_t length = aLength > 0 ? aLength : 0;
  const auto* bytes = static_cast<const uint8_t*>(aKey);
  uint32_t h = aSeed;
  const int32_t blocks = length / 4;
  for (int32_t i = 0; i < blocks; ++i)
    h = MixBlock(h, LoadLE32(bytes + 4 * i));
  h = MixTail(h, bytes + 4 * blocks, length % 4);
  aHash = Finish(h, static_cast<uint32_t>(length));
  return aHash;
}

uint32_t MurmurHash3_x86_32Stream(QIODevice& aStream, int32_t aCount, uint32_t aSeed)
{
  const int32_t count = aCount > 0 ? aCount : 0;
  uint32_t h = aSeed;
  // Blocks are read a batch at a time; the batch is a whole number of blocks.
  constexpr int32_t cBatchBlocks = 1 << 14;
  int32_t blocksLeft = count / 4;
  // The buffer holds at most one batch, and it is empty for fewer than 4 bytes. For aCount 10, two
  // blocks are read and mixed, then a 2-byte tail.
  std::vector<uint8_t> batch(static_cast<std::size_t>(std::min(blocksLeft, cBatchBlocks)) * 4);
  while (blocksLeft > 0) {
    const int32_t n = std::min(blocksLeft, cBatchBlocks);
    ReadFully(aStream, reinterpret_cast<char*>(batch.data()), qint64(n) * 4);
    for (int32_t i = 0; i < n; ++i)
      h = MixBlock(h, LoadLE32(batch.data() + 4 * i));
    blocksLeft -= n;
  }
  uint8_t tail[3] = {0, 0, 0};
  const int tailCount = count % 4;
  ReadFully(aStream, reinterpret_cast<char*>(tail), tailCount);
  h = MixTail(h, tail, tailCount);
  return Finish(h, static_cast<uint32_t>(count));
}
