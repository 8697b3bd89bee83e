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
      tVoiceListStaff::ReadHeaderOnly(stream, info);
    } catch (const std::runtime_error&) {
    }
  }
  QBuffer stream(&bytes);
  stream.open(QIODevice::ReadOnly);
  tVoiceListStaff score(true, 0);
  bool unknown = false;
  try {
    score.ReadStream(stream, unknown);
  } catch (const std::runtime_error&) {
  }
  return 0;
}
