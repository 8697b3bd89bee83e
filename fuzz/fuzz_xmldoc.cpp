// Loading XML documents, plain or inside the data-file container.
// Input: one mode byte. Bit 0: the loader is told to expect the container. Bit 1: the rest is
// wrapped in a container (4 bytes of plain length, then the zlib stream, as in fuzz_container).
#include "kvFuzzContainer.h"
#include "kvFuzzSupport.h"

#include "foundation/uXmlDoc.h"

#include <QBuffer>

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  if (aSize < 1)
    return 0;
  const auto encryption = (aData[0] & 1) != 0 ? tXMLEncryption::xeEncryptedAES : tXMLEncryption::xePlainText;
  QByteArray input;
  if ((aData[0] & 2) == 0) {
    input = FuzzBytes(aData + 1, aSize - 1);
  } else {
    if (aSize < 5)
      return 0;
    input = FuzzContainerFromBytes(aData + 1, aSize - 1);
  }
  QBuffer source(&input);
  source.open(QIODevice::ReadOnly);
  bool invalid = false;
  IXMLDocument doc = tXmlDoc::CreateXMLDoc(source, encryption, invalid);
  if (doc)
    (void)doc->XML();
  return 0;
}
