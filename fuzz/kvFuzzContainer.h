#pragma once
// Builds a data-file container around fuzzed content: the program's header with a chosen plain
// length, and the payload encrypted with the program's key, so that the fuzzer reaches the
// decompression behind the cipher.

#include "foundation/uAES.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>

inline QByteArray FuzzContainer(uint32_t aPlainLength, const QByteArray& aPayload)
{
  QByteArray out("$KOR\x01"
                 "aesz\x0A",
                 10);
  uint32_t value = aPlainLength;
  while (value > 127) {
    out.append(static_cast<char>((value & 0x7F) | 0x80));
    value /= 128;
  }
  out.append(static_cast<char>(value));
  tAESHandler handler;
  handler.SetAESHexKey(QStringLiteral("5E2A9C17B4073DE619F58A2CC6D3407B"));
  QByteArray payload = aPayload;
  QBuffer source(&payload);
  source.open(QIODevice::ReadOnly);
  QBuffer dest(&out);
  dest.open(QIODevice::WriteOnly | QIODevice::Append);
  handler.EncryptStream(source, dest);
  return out;
}

// A container from fuzzed bytes: bytes 0-3 give the plain length (28 bits), the rest is the
// payload. Empty when fewer than four bytes are given.
inline QByteArray FuzzContainerFromBytes(const uint8_t* aData, size_t aSize)
{
  if (aSize < 4)
    return {};
  const uint32_t length =
      uint32_t(aData[0]) | uint32_t(aData[1]) << 8 | uint32_t(aData[2]) << 16 | uint32_t(aData[3] & 0x0F) << 24;
  return FuzzContainer(length, QByteArray(reinterpret_cast<const char*>(aData + 4), static_cast<qsizetype>(aSize - 4)));
}
