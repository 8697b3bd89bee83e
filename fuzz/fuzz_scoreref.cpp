// Lesson score references and library score blobs. Byte 0 picks the lesson version (bits 0-2,
// as ordinals of tLessonVersion) and the reference configuration (bits 3-7); bytes 1-2 give the
// length of the reference list that follows (little-endian); the rest is the blob of a library
// score. The list is read, written and read again (it must come back equal); the blob is read
// as a library score reads it (header, decoded score, voice texts, bar completion); then every
// reference is resolved against that score and applied to a question score (scores of up to 256 bars).
#include "kvFuzzSupport.h"

#include "foundation/uBaseUtils.h"
#include "library/uLessonScoreRefs.h"
#include "library/uScoreLibrary.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "theory/uExSetupDataV6.h"

#include <QBuffer>

#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  SetScreenScale(1.0);
  return 0;
}

namespace {

constexpr int cMaxBars = 256;

bool ReadList(tLessonScoreRefList& aList, QByteArray aBytes, tLessonVersion aVersion)
{
  QBuffer stream(&aBytes);
  stream.open(QIODevice::ReadOnly);
  try {
    aList.LoadFromStream(stream, aVersion);
    return true;
  } catch (const eReadError&) {
  } catch (const eUnsupportedFeature&) {
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  if (aSize < 3)
    return 0;
  const auto version = EnumFromOrd<tLessonVersion>(aData[0] & 7);
  const auto config = tScoreRefConfigSet::FromBits(aData[0] >> 3);
  const size_t listSize = std::min(aSize - 3, size_t(aData[1]) | size_t(aData[2]) << 8);
  const QByteArray listBytes = FuzzBytes(aData + 3, listSize);
  const QByteArray blob = FuzzBytes(aData + 3 + listSize, aSize - 3 - listSize);

  tLessonScoreRefList list(config);
  if (ReadList(list, listBytes, version)) {
    QByteArray again;
    {
      QBuffer out(&again);
      out.open(QIODevice::WriteOnly);
      list.SaveToStream(out, version);
    }
    tLessonScoreRefList copy(config);
    if (!ReadList(copy, again, version) || !copy.IsEqual(list))
      std::abort();  // what was written must read back as it was
  }

  tLibScore score(QStringLiteral("fuzz"), QString(), QStringLiteral("t"), QString(), 0, tScaleMode::roMajor, 120,
                  tTimeSignatureIndex::ts4_4, (aData[0] & 0x80) != 0, 0, 0);
  score.SetBlobBytes(blob);
  {
    QByteArray header = blob;
    QBuffer stream(&header);
    stream.open(QIODevice::ReadOnly);
    score.ReadHeaderFromBlob(stream);
  }
  score.VoiceListVersion();
  tVoiceListEdit* decoded = score.VoiceList();
  const int voices = std::min(decoded->CountRealVoices(true), 16);
  for (int i = 0; i < voices; ++i) {
    score.VoiceIndexStr(i);
    score.VoiceIndexHasPitch(i);
    score.VoiceIndexIsPolyphonic(i);
  }
  // A stream can place a note tens of thousands of bars in; padding every voice to such a length
  // is linear in bars but takes seconds here, so long scores skip the padding and the passages.
  if (decoded->BarCount() > cMaxBars)
    return 0;
  try {
    tScoreLibraryBase::CheckFixScoreIncompleteBars(score);
  } catch (const std::runtime_error&) {
  }

  for (const auto& ref : list) {
    ref->SetScore(&score);
    ref->PositionStartEndStr();
    ref->GetVoicesEvaluatedStr();
    ref->GetVoicesAccompanyingStr();
    ref->GetVoicesCanBeEvaluatedCount();
    ref->UpdateFromScore();
    tVoiceListQuestion target(false);
    try {
      ref->ApplyToVoicelist(target);
    } catch (const std::runtime_error&) {
    }
  }
  return 0;
}
