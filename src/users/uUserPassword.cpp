/*
 * Turns a password into a byte form and back: a version byte, the low byte of the UTF-8 length,
 * then the UTF-8 bytes XORed with a key stream seeded from a constant mixed with that length.
 * Because XOR undoes itself, Transform with the same seed both encodes and decodes.
 */
#include "users/uUserPassword.h"

#include <cstdint>

namespace {

constexpr uint8_t cFormVersion = 1;

// The key stream: a fixed 32-bit linear congruential sequence, one byte per position.
uint8_t KeyByte(uint32_t& aState)
{
  aState = aState * 1664525u + 1013904223u;
  return uint8_t(aState >> 24);
}

QByteArray Transform(const QByteArray& aBytes, uint32_t aSeed)
{
  QByteArray result(aBytes.size(), '\0');
  uint32_t state = aSeed;
  for (qsizetype i = 0; i < aBytes.size(); ++i)
    result[i] = char(uint8_t(aBytes[i]) ^ KeyByte(state));
  return result;
}

constexpr uint32_t cSeed = 0x4B6F7276u;

}  // namespace

QByteArray PasswordToStoredForm(const QString& aPassword)
{
  if (aPassword.isEmpty())
    return {};
  const QByteArray plain = aPassword.toUtf8();
  QByteArray form;
  form.append(char(cFormVersion));
  form.append(char(uint8_t(plain.size() & 0xFF)));
  form.append(Transform(plain, cSeed ^ uint32_t(plain.size())));
  return form;
}

QString StoredFormToPassword(const QByteArray& aStoredForm)
{
  if (aStoredForm.size() < 2 || uint8_t(aStoredForm[0]) != cFormVersion)
    return {};
  const QByteArray body = aStoredForm.mid(2);
  // The length byte must equal the body size modulo 256 (a 300-byte body needs 44); any other form
  // reads as an empty password.
  if (uint8_t(aStoredForm[1]) != uint8_t(body.size() & 0xFF))
    return {};
  return QString::fromUtf8(Transform(body, cSeed ^ uint32_t(body.size())));
}
