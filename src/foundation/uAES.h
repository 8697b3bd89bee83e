#pragma once
// The data-file container codec: zlib compression at level 9 wrapped in AES-128 (ECB, last
// block zero-filled) behind a small header.
//
// Container layout (from where the writer's output stream stood):
//   "$KOR"  u8 1  "aesz"  u8 0x0A  plain length as unsigned LEB128  ciphertext (16 x k bytes)
// Readers also accept "$BXM" with version 2, decoded the same way. The plain length must stay
// below 2^28 bytes: a reader takes at most four value-carrying length bytes.
//
// This unit also holds the zlib helpers that the stream primitives use for compressed blocks.

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <stdexcept>

class QIODevice;

// A stream delivered or accepted fewer bytes than needed.
class eStreamError : public std::runtime_error
{
public:
  using std::runtime_error::runtime_error;
};

// Data that could not be compressed, or is no complete and valid zlib stream.
class eZlibError : public std::runtime_error
{
public:
  using std::runtime_error::runtime_error;
};

// The block cipher failed or was given a ciphertext that is not a whole number of blocks.
class eAESError : public std::runtime_error
{
public:
  using std::runtime_error::runtime_error;
};

// Plain data of this many bytes or more cannot be stored in a container.
inline constexpr int64_t cAESContainerPlainLimit = int64_t(1) << 28;

// Compresses the whole content of aSource (from its first byte, whatever its position) into
// one zlib stream (RFC 1950) at level 9, reading in chunks of 1 MiB. Leaves aSource at its end.
// Raises eStreamError when aSource cannot be read, eZlibError when the compressor fails.
QByteArray ZlibCompress(QIODevice& aSource);

// Inflates one complete zlib stream from the start of aData and writes the inflated bytes to
// aDest at its current position; bytes after the end of the zlib stream are ignored. Raises
// eZlibError for damaged or incomplete data (the Adler-32 check included) and when more than
// aOutputLimit bytes would result (aOutputLimit < 0: no limit); eStreamError when aDest does
// not accept the bytes. Returns the number of inflated bytes.
int64_t ZlibInflate(const QByteArray& aData, QIODevice& aDest, int64_t aOutputLimit = -1);

class tAESbase
{
public:
  virtual ~tAESbase() = default;

  // Encrypts all of aSource (from its start) and appends the ciphertext to aDest; a final
  // partial block is filled up with zero bytes first.
  virtual void EncryptStream(QIODevice& aSource, QIODevice& aDest) = 0;
  // Decrypts aSource from its current position to its end and appends the plain blocks to
  // aDest. The remaining length must be a multiple of 16 (eAESError otherwise, nothing written).
  virtual void DecryptStream(QIODevice& aSource, QIODevice& aDest) = 0;

  // Writes one container for the whole of aPlainInput at the current position of
  // aEncryptedOutput. Plain data of cAESContainerPlainLimit bytes or more is refused with
  // eStreamError before anything is written. Stream, compressor and cipher errors pass on.
  void EncodeAES(QIODevice& aPlainInput, QIODevice& aEncryptedOutput);
  // Reads one container from the current position of aEncryptedInput to its end and writes the
  // plain data into aPlainOutput (an empty stream), leaving it at position 0. False when the
  // header is not valid (nothing is written then) or when the decompressed size differs from
  // the stored plain length (the decompressed bytes stay in aPlainOutput). A ciphertext that
  // is not a whole number of blocks or a damaged zlib stream raises (eAESError, eZlibError).
  [[nodiscard]] bool DecodeAES(QIODevice& aEncryptedInput, QIODevice& aPlainOutput);
};

class tAESHandler : public tAESbase
{
public:
  using TAESKey128 = std::array<uint8_t, 16>;

  // A handler with an all-zero key.
  tAESHandler();
  ~tAESHandler() override;

  // Sets the key from 32 hexadecimal digits (either case; pair i gives byte i, high nibble
  // first). The key is cleared first; any other length or character gives False.
  bool SetAESHexKey(const QString& aAESHexKey);

  void EncryptStream(QIODevice& aSource, QIODevice& aDest) override;
  void DecryptStream(QIODevice& aSource, QIODevice& aDest) override;

private:
  TAESKey128 fAESKey{};
};
