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
  QByteArray out("$KOR\x01" "aesz\x0A", 10);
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
