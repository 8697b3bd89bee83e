// The data-file container: header, LEB128 length, cipher and decompression.
// Input: one mode byte. Mode even: the rest is the container as stored. Mode odd: 4 bytes of
// plain length (little-endian), then the zlib stream that is encrypted into the container.
#include "kvFuzzContainer.h"
#include "kvFuzzSupport.h"

#include "foundation/uSharedFiles.h"

#include <QBuffer>

#include <stdexcept>

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  if (aSize < 1)
    return 0;
  QByteArray input;
  if ((aData[0] & 1) == 0) {
    input = FuzzBytes(aData + 1, aSize - 1);
  } else {
    if (aSize < 5)
      return 0;
    input = FuzzContainerFromBytes(aData + 1, aSize - 1);
  }
  QBuffer source(&input);
  source.open(QIODevice::ReadOnly);
  QByteArray plain;
  QBuffer dest(&plain);
  dest.open(QIODevice::ReadWrite);
  try {
    tSharedFiles::IsEncrypted(source);
    (void)tSharedFiles::Decrypt(source, dest);
  } catch (const std::runtime_error&) {
  }
  return 0;
}
