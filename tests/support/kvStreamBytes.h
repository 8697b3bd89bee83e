#pragma once
// Memory streams for stored-format tests: Bytes() runs a writer on a fresh buffer, checks that
// the count it reports equals what reached the buffer and returns the bytes; tReader opens bytes
// for reading.

#include <QBuffer>
#include <QByteArray>
#include <gtest/gtest.h>

template <class TWrite>
QByteArray Bytes(TWrite aWrite)
{
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  const int written = aWrite(buffer);
  EXPECT_EQ(written, buffer.data().size());
  return buffer.data();
}

struct tReader
{
  QBuffer Buffer;
  explicit tReader(const QByteArray& aBytes)
  {
    Buffer.setData(aBytes);
    Buffer.open(QIODevice::ReadOnly);
  }
  bool AtEnd() const { return Buffer.atEnd(); }
};
