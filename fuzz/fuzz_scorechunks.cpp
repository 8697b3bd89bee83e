// Score lists inside chunked streams. Byte 0 picks the chunk: even reads a "KS75" chunk (the
// rest is the chunk's size field and body as a course file holds them), odd a "KVMD" chunk (the
// rest is a database file). A score list that loads is written again in both voice-list
// versions and must load again with as many scores; a database that loads hands its scores to
// a stream library, as a course reader does.
#include "kvFuzzSupport.h"

#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSCommon_Streams.h"
#include "library/uScoreLibrary_Stream.h"
#include "score/uSheet.h"

#include <QBuffer>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  SetScreenScale(1.0);
  return 0;
}

namespace {

void CheckRewrite(tStreamScoreLib& aLib, tVoiceListVersion aVersion)
{
  QBuffer out;
  out.open(QIODevice::ReadWrite);
  aLib.SaveToStream(out, aVersion);
  out.seek(0);
  uint32_t id = 0;
  uint32_t size = 0;
  tStreamScoreLib again;
  if (!StreamReadCardinalPair(out, id, size) || id != cChunkIdKS75 || !again.LoadFromStream(out, size) ||
      again.ScoreList().Count() != aLib.ScoreList().Count())
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  if (aSize < 1)
    return 0;
  QByteArray body = FuzzBytes(aData + 1, aSize - 1);
  QBuffer stream(&body);
  stream.open(QIODevice::ReadOnly);
  if ((aData[0] & 1) == 0) {
    uint32_t size = 0;
    if (!StreamReadCardinal(stream, size))
      return 0;
    tStreamScoreLib lib;
    if (lib.LoadFromStream(stream, size) && lib.ScoreList().Count() <= 16) {
      CheckRewrite(lib, tVoiceListVersion::vlv80);
      CheckRewrite(lib, tVoiceListVersion::vlv60);
    }
    return 0;
  }
  tStreamScoreLib kept;
  {
    tSQLiteStreamScoreLib lib(0x5EED);
    if (lib.LoadFromStream(stream, body.size()))
      kept.Assign(lib, false);
  }
  if (kept.ScoreList().Count() > 0 && kept.ScoreList().Count() <= 16)
    CheckRewrite(kept, tVoiceListVersion::vlv80);
  return 0;
}
