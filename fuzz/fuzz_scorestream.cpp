// The score stream: the whole input is one stored score, from its version byte on.
#include "kvFuzzSupport.h"

#include "score/uSheet.h"
#include "score/uVoiceLists.h"

#include <QBuffer>

#include <stdexcept>

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  SetScreenScale(1.0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  QByteArray bytes = FuzzBytes(aData, aSize);
  {
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    tVoiceListHeaderInfo info;
    try {
      (void)tVoiceListStaff::ReadHeaderOnly(stream, info);
    } catch (const std::runtime_error&) {
    }
  }
  QBuffer stream(&bytes);
  stream.open(QIODevice::ReadOnly);
  tVoiceListStaff score(true, 0);
  bool unknown = false;
  bool read = false;
  try {
    read = score.ReadStream(stream, unknown);
  } catch (const std::runtime_error&) {
  }
  if (!read)
    return 0;
  // What was accepted is written again and read back: the writers must cope with every value
  // the reader lets through.
  for (const tVoiceListVersion version :
       {tVoiceListVersion::vlv60, tVoiceListVersion::vlv80in60, tVoiceListVersion::vlv80}) {
    QByteArray again;
    {
      QBuffer out(&again);
      out.open(QIODevice::WriteOnly);
      try {
        score.WriteStream(out, version, {});
      } catch (const std::runtime_error&) {
        continue;  // a writer may refuse content the older form cannot hold
      }
    }
    QBuffer in(&again);
    in.open(QIODevice::ReadOnly);
    tVoiceListStaff copy(true, 0);
    bool copyUnknown = false;
    try {
      (void)copy.ReadStream(in, copyUnknown);
    } catch (const std::runtime_error&) {
    }
  }
  return 0;
}
