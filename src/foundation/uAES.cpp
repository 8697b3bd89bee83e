/*
 * Packs a stream into a container and reads it back. EncodeAES compresses the whole input with
 * zlib and writes a fixed 10-byte header plus the plain length. It then encrypts the compressed
 * bytes with AES-128 in 16-byte blocks. DecodeAES checks the header, decrypts into memory,
 * inflates into the output and compares the result with the stored length. The cipher work runs
 * through tAESHandler, whose 16-byte key is set from a hex string and used in both directions.
 * Header mismatches make DecodeAES return false, while read, write, cipher and zlib failures
 * throw.
 */
#include "foundation/uAES.h"

#include <QBuffer>
#include <QIODevice>

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <memory>

namespace {

constexpr qint64 cChunk = 1 << 20;  // 1 MiB, a multiple of the block size
constexpr qint64 cMinInflateBuffer = 16 * 1024;
constexpr int cBlock = 16;

// A short write is treated like a failed one; a count of zero or less writes nothing.
void WriteAll(QIODevice& aDest, const char* aData, qint64 aCount)
{
  if (aCount > 0 && aDest.write(aData, aCount) != aCount)
    throw eStreamError("Stream write error: " + aDest.errorString().toStdString());
}

// Reads up to aMax bytes; an empty result means the end of the stream. A device error raises.
// The buffer is no larger than what a random-access stream still holds.
QByteArray ReadChunk(QIODevice& aSource, qint64 aMax)
{
  // Example: with 300 bytes left and aMax of 1 MiB, the buffer is 300 bytes instead of a full
  // chunk.
  if (!aSource.isSequential())
    aMax = std::min(aMax, std::max<qint64>(aSource.size() - aSource.pos(), 0));
  QByteArray buffer(static_cast<qsizetype>(aMax), Qt::Uninitialized);
  const qint64 n = aSource.read(buffer.data(), aMax);
  if (n < 0)
    throw eStreamError("Stream read error: " + aSource.errorString().toStdString());
  buffer.truncate(static_cast<qsizetype>(n));
  return buffer;
}

struct tCipherCtxFree
{
  void operator()(EVP_CIPHER_CTX* aCtx) const { EVP_CIPHER_CTX_free(aCtx); }
};
using tCipherCtx = std::unique_ptr<EVP_CIPHER_CTX, tCipherCtxFree>;

// Padding is switched off, so every update must get whole 16-byte blocks; the stream functions
// below pad or reject partial data themselves.
tCipherCtx NewCipher(const tAESHandler::TAESKey128& aKey, bool aEncrypt)
{
  tCipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, aKey.data(), nullptr, aEncrypt ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1)
    throw eAESError("AES: cipher initialisation failed");
  return ctx;
}

// Runs whole blocks through the cipher and writes them to aDest.
void CipherBlocks(EVP_CIPHER_CTX* aCtx, const QByteArray& aBlocks, QIODevice& aDest)
{
  if (aBlocks.isEmpty())
    return;
  // One extra block of room is allowed for the cipher call. With padding off, the output must
  // equal the input in length, which the check below enforces.
  QByteArray out(aBlocks.size() + cBlock, Qt::Uninitialized);
  int outLen = 0;
  if (EVP_CipherUpdate(aCtx, reinterpret_cast<unsigned char*>(out.data()), &outLen,
                       reinterpret_cast<const unsigned char*>(aBlocks.constData()),
                       static_cast<int>(aBlocks.size())) != 1 ||
      outLen != aBlocks.size())
    throw eAESError("AES: cipher failure");
  WriteAll(aDest, out.constData(), outLen);
}

// Returns -1 for anything that is not a hex digit of either case.
int HexDigit(QChar aChar)
{
  const char16_t c = aChar.unicode();
  if (c >= u'0' && c <= u'9')
    return c - u'0';
  if (c >= u'A' && c <= u'F')
    return c - u'A' + 10;
  if (c >= u'a' && c <= u'f')
    return c - u'a' + 10;
  return -1;
}

}  // namespace

QByteArray ZlibCompress(QIODevice& aSource)
{
  // Compression starts from the beginning of a random-access source, whatever its current
  // position.
  if (!aSource.isSequential() && !aSource.seek(0))
    throw eStreamError("Stream seek error: " + aSource.errorString().toStdString());
  z_stream zs{};
  if (deflateInit(&zs, Z_BEST_COMPRESSION) != Z_OK)
    throw eZlibError("zlib: compressor initialisation failed");
  QByteArray result;
  // Output buffer: a chunk, or less when the whole input is known to be smaller.
  qint64 outSize = cChunk;
  // Example: a 1000-byte file gets a buffer of deflateBound(1000), a little over 1000 bytes; a
  // sequential source, or one over 1 MiB, gets the full chunk.
  if (!aSource.isSequential())
    outSize = std::min<qint64>(
        cChunk, static_cast<qint64>(deflateBound(&zs, static_cast<uLong>(std::min(aSource.size(), cChunk)))));
  QByteArray out(static_cast<qsizetype>(outSize), Qt::Uninitialized);
  try {
    bool finished = false;
    while (!finished) {
      // An empty read marks the end of input and switches to Z_FINISH. The inner loop drains
      // output while deflate fills the whole buffer, and the outer loop ends at Z_STREAM_END.
      QByteArray in = ReadChunk(aSource, cChunk);
      const int flush = in.isEmpty() ? Z_FINISH : Z_NO_FLUSH;
      zs.next_in = reinterpret_cast<Bytef*>(in.data());
      zs.avail_in = static_cast<uInt>(in.size());
      do {
        zs.next_out = reinterpret_cast<Bytef*>(out.data());
        zs.avail_out = static_cast<uInt>(out.size());
        const int rc = deflate(&zs, flush);
        if (rc == Z_STREAM_ERROR)
          throw eZlibError("zlib: compression failed");
        result.append(out.constData(), out.size() - static_cast<qsizetype>(zs.avail_out));
        finished = (rc == Z_STREAM_END);
      } while (zs.avail_out == 0 && !finished);
    }
  } catch (...) {
    // The stream is ended on any exception so zlib's state is freed before rethrowing.
    deflateEnd(&zs);
    throw;
  }
  deflateEnd(&zs);
  return result;
}

int64_t ZlibInflate(const QByteArray& aData, QIODevice& aDest, int64_t aOutputLimit)
{
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK)
    throw eZlibError("zlib: decompressor initialisation failed");
  int64_t total = 0;
  // Output buffer: a chunk at most, a few times the input for small data (it is reused).
  QByteArray out(static_cast<qsizetype>(std::clamp<qint64>(qint64(aData.size()) * 4, cMinInflateBuffer, cChunk)),
                 Qt::Uninitialized);
  // Example for the buffer above: 1000 input bytes give 4000, raised to 16 KiB; 1 MiB of input
  // gives 4 MiB, cut to 1 MiB.
  try {
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(aData.constData()));
    zs.avail_in = static_cast<uInt>(aData.size());
    for (;;) {
      zs.next_out = reinterpret_cast<Bytef*>(out.data());
      zs.avail_out = static_cast<uInt>(out.size());
      const int rc = inflate(&zs, Z_NO_FLUSH);
      const qint64 produced = out.size() - static_cast<qint64>(zs.avail_out);
      // With all input supplied at once, Z_BUF_ERROR means no progress was possible because the
      // data ended early. Other codes mean corrupt data, with zlib's message appended when there
      // is one.
      if (rc != Z_OK && rc != Z_STREAM_END) {
        if (rc == Z_BUF_ERROR)
          throw eZlibError("zlib: incomplete compressed data");
        throw eZlibError(std::string("zlib: invalid compressed data") +
                         (zs.msg ? std::string(": ") + zs.msg : std::string()));
      }
      // The limit is checked before writing, so output beyond it never reaches aDest; a negative
      // limit means no limit.
      if (aOutputLimit >= 0 && total + produced > aOutputLimit)
        throw eZlibError("zlib: decompressed data too large");
      WriteAll(aDest, out.constData(), produced);
      total += produced;
      // Bytes after the end of the compressed stream, such as zero fill from the last cipher
      // block, are left unread.
      if (rc == Z_STREAM_END)
        break;
    }
  } catch (...) {
    inflateEnd(&zs);
    throw;
  }
  inflateEnd(&zs);
  return total;
}

void tAESbase::EncodeAES(QIODevice& aPlainInput, QIODevice& aEncryptedOutput)
{
  const qint64 plainSize = aPlainInput.size();
  // Inputs at or above cAESContainerPlainLimit are refused before any output is written.
  if (plainSize >= cAESContainerPlainLimit)
    throw eStreamError("Data too large for the file container");
  QByteArray compressed = ZlibCompress(aPlainInput);
  // The length stored is the plain size read above; a source that delivered a different number
  // of bytes is a read error.
  if (aPlainInput.pos() != plainSize)
    throw eStreamError("Stream read error: " + aPlainInput.errorString().toStdString());

  QByteArray header("$KOR\x01"
                    "aesz\x0A",
                    10);
  // The plain size is stored in 7-bit groups, low group first, with the high bit set on each byte
  // but the last. Example: 300 is written as 0xAC (44 | 0x80), then 0x02.
  uint32_t value = static_cast<uint32_t>(plainSize);
  while (value > 127) {
    header.append(static_cast<char>((value & 0x7F) | 0x80));
    value /= 128;
  }
  header.append(static_cast<char>(value));
  WriteAll(aEncryptedOutput, header.constData(), header.size());

  // EncryptStream rewinds this buffer and fills the last block with zero bytes.
  QBuffer buffer(&compressed);
  buffer.open(QIODevice::ReadOnly);
  EncryptStream(buffer, aEncryptedOutput);
}

bool tAESbase::DecodeAES(QIODevice& aEncryptedInput, QIODevice& aPlainOutput)
{
  // The first four bytes select version 1 or 2, and the byte after them must repeat that version;
  // any mismatch returns false and stops reading.
  const QByteArray magic = aEncryptedInput.read(4);
  int version = 0;
  if (magic == "$KOR")
    version = 1;
  else if (magic == "$BXM")
    version = 2;
  else
    return false;
  char b = 0;
  if (!aEncryptedInput.getChar(&b) || static_cast<uint8_t>(b) != version)
    return false;
  if (aEncryptedInput.read(4) != "aesz")
    return false;
  if (!aEncryptedInput.getChar(&b) || static_cast<uint8_t>(b) != 0x0A)
    return false;

  uint32_t plainLength = 0;
  int shift = 0;
  uint8_t byte = 0;
  // Reads the groups EncodeAES writes. Example: 0xAC then 0x02 give 44 + (2 << 7) = 300. A zero
  // byte ends the loop without advancing the shift.
  do {
    if (!aEncryptedInput.getChar(&b))
      return false;
    byte = static_cast<uint8_t>(b);
    if (byte != 0) {
      plainLength += static_cast<uint32_t>(byte & 0x7F) << shift;
      shift += 7;
      if (shift > 32)
        return false;
    }
  } while (byte & 0x80);
  // Four value-carrying bytes at most (shift 28); the check above stops at the fifth.

  QByteArray compressed;
  {
    // The inner scope ends the buffer before the compressed data is inflated.
    QBuffer buffer(&compressed);
    buffer.open(QIODevice::WriteOnly);
    DecryptStream(aEncryptedInput, buffer);
  }
  // A container never holds 2^28 plain bytes or more, so more output than that is damage.
  ZlibInflate(compressed, aPlainOutput, cAESContainerPlainLimit - 1);
  // The output is rewound for the caller. True comes only when the inflated size equals the stored
  // length; damaged ciphertext or compressed data throws instead.
  aPlainOutput.seek(0);
  return aPlainOutput.size() == static_cast<qint64>(plainLength);
}

tAESHandler::tAESHandler() = default;

tAESHandler::~tAESHandler()
{
  // The key bytes are overwritten with zeros when the handler is destroyed.
  fAESKey.fill(0);
}

bool tAESHandler::SetAESHexKey(const QString& aAESHexKey)
{
  // The key is cleared first, so a rejected string leaves no earlier key in place.
  fAESKey.fill(0);
  if (aAESHexKey.size() != 32)
    return false;
  TAESKey128 key{};
  // Two hex digits per byte, high digit first: "1F" gives 1 * 16 + 15 = 31.
  for (int i = 0; i < 16; ++i) {
    const int hi = HexDigit(aAESHexKey[2 * i]);
    const int lo = HexDigit(aAESHexKey[2 * i + 1]);
    if (hi < 0 || lo < 0)
      return false;
    key[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  // The key is assigned only after all 32 characters have parsed.
  fAESKey = key;
  return true;
}

void tAESHandler::EncryptStream(QIODevice& aSource, QIODevice& aDest)
{
  if (!aSource.isSequential() && !aSource.seek(0))
    throw eStreamError("Stream seek error: " + aSource.errorString().toStdString());
  tCipherCtx ctx = NewCipher(fAESKey, true);
  for (;;) {
    QByteArray chunk = ReadChunk(aSource, cChunk);
    if (chunk.isEmpty())
      break;
    // Only the last chunk can be partial (a device may deliver less; fill up from the source).
    while (chunk.size() % cBlock != 0) {
      // Asks only for the bytes missing to the next block boundary; a 20-byte chunk, for example,
      // asks for 12 more.
      const QByteArray more = ReadChunk(aSource, cBlock - chunk.size() % cBlock);
      if (more.isEmpty()) {
        // At the end of input the last block is filled with zero bytes.
        chunk.append(QByteArray(cBlock - chunk.size() % cBlock, '\0'));
        break;
      }
      chunk.append(more);
    }
    CipherBlocks(ctx.get(), chunk, aDest);
  }
}

void tAESHandler::DecryptStream(QIODevice& aSource, QIODevice& aDest)
{
  // A random-access source is checked before anything is written; a sequential one is caught only
  // after its last read.
  if (!aSource.isSequential()) {
    const qint64 remaining = aSource.size() - aSource.pos();
    if (remaining % cBlock != 0)
      throw eAESError("AES: ciphertext length is not a multiple of the block size");
  }
  tCipherCtx ctx = NewCipher(fAESKey, false);
  QByteArray pending;
  for (;;) {
    QByteArray chunk = ReadChunk(aSource, cChunk);
    if (chunk.isEmpty())
      break;
    pending.append(chunk);
    // Only whole blocks are deciphered: 40 pending bytes decipher 32 and keep 8 for the next
    // chunk.
    const qsizetype whole = pending.size() - pending.size() % cBlock;
    CipherBlocks(ctx.get(), pending.left(whole), aDest);
    pending.remove(0, whole);
  }
  // Bytes left over at the end of input mean a truncated last block.
  if (!pending.isEmpty())
    throw eAESError("AES: ciphertext length is not a multiple of the block size");
}
