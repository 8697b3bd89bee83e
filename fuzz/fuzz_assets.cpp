// The asset records. Input: a mode byte, then the record stream. Mode bit 0: read with an end
// offset at the middle of the stream (as the course-assets chunk does) instead of to its end.
// Every asset read is decoded as its kind asks, written again and read back.
#include "kvFuzzSupport.h"

#include "foundation/uAssetContainer.h"
#include "foundation/uBaseUtils.h"

#include <QBuffer>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  if (aSize < 1)
    return 0;
  QByteArray bytes = FuzzBytes(aData + 1, aSize - 1);
  QBuffer stream(&bytes);
  stream.open(QIODevice::ReadOnly);
  tAssetContainer container;
  try {
    if (aData[0] & 1) {
      const int64_t end = bytes.size() / 2;
      while (container.ReadAsset(stream, end) > 0) {
      }
    } else {
      QString report;
      container.LoadFromStream(stream, tAssetFlag::afGeneric, report);
    }
  } catch (const eReadError&) {
  }
  for (int i = 0; i < container.Count(); ++i) {
    tAssetData& asset = *container.Items(i);
    if (asset.IsBitmap())
      (void)asset.AsBitmap();
    else if (asset.IsString())
      (void)asset.AsString();
    (void)asset.PrintAssetStr();
  }
  QByteArray written;
  QBuffer out(&written);
  out.open(QIODevice::WriteOnly);
  container.SaveToStream(out);
  out.close();
  out.open(QIODevice::ReadOnly);
  tAssetContainer back;
  QString report;
  back.LoadFromStream(out, tAssetFlag::afGeneric, report);  // our own bytes always read
  if (back.Count() != container.Count())
    std::abort();
  return 0;
}
