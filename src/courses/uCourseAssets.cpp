/*
 * Maps the fixed course-asset indexes to names through one table, and reads and writes a course's
 * assets as one chunk. LoadCreateFromStream reads the chunk header and passes the body size to
 * LoadFromStream. LoadFromStream copies the body into memory and picks ReadBodyV1 or ReadBodyV2
 * from its version byte. SaveToStream always writes version 2, building the body in a buffer first
 * so that its size can go before it. The lookups go through FindAsset by name and return empty
 * results when an asset or its bytes are absent.
 */
#include "courses/uCourseAssets.h"

#include "courses/uCourse.h"
#include "courses/uCourse_Internal.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"

#include <QBuffer>

namespace {

// Version 1 is only read; SaveToStream writes version 2.
constexpr uint8_t cAssetChunkVersion1 = 1;
constexpr uint8_t cAssetChunkVersion2 = 2;

// Entries 0 to 9 are indexed by tCourseAssetStrIndex and 10 to 13 by tCourseAssetImageIndex.
// Several entries share "NotUsed", so FindAsset on that name yields whichever such asset comes
// first.
const char* const cCourseAssetNames[14] = {
    "UniqueId", "ShortDescription", "Reserved2", "Reserved3",      "Reserved4",    "Reserved5",        "NotUsed",
    "NotUsed",  "NotUsed",          "NotUsed",   "HomeScreenIcon", "AppStoreIcon", "CourseBackground", "NotUsed"};

}  // namespace

QString CourseAssetName(tCourseAssetStrIndex aIndex)
{
  // Ord indexes the table directly: casShortDescription (1) gives "ShortDescription".
  return QString::fromLatin1(cCourseAssetNames[Ord(aIndex)]);
}

QString CourseAssetName(tCourseAssetImageIndex aIndex)
{
  // The picture names start at entry 10: caiAppStoreIcon (1) gives entry 11, "AppStoreIcon".
  return QString::fromLatin1(cCourseAssetNames[10 + Ord(aIndex)]);
}

std::unique_ptr<tCourseAssets> tCourseAssets::LoadCreateFromStream(QIODevice* aStream, tLessonVersion aLessonVersion)
{
  // A missing stream gives nullptr, while an unreadable header below still gives an empty
  // container.
  if (!aStream) {
    kvWarnInternal(QStringLiteral("tCourseAssets.LoadCreateFromStream: aStream not assigned"));
    return nullptr;
  }
  auto assets = std::make_unique<tCourseAssets>();
  uint32_t chunkID = 0, chunkSize = 0;
  if (!kvCourse::ReadChunkHeader(*aStream, chunkID, chunkSize)) {
    kvWarnInternal(OSFormat(QStringLiteral("tCourseAssets.LoadCreateFromStream: ReadIDAndSize failed lChunkID:%d "
                                           "lChunkSize:%d"),
                            {int64_t(chunkID), int64_t(chunkSize)}));
    return assets;
  }
  // The result is not checked; LoadFromStream returns true on every path.
  assets->LoadFromStream(*aStream, chunkSize, aLessonVersion);
  return assets;
}

bool tCourseAssets::LoadFromStream(QIODevice& aStream, int64_t aBodySize, tLessonVersion /*aLessonVersion*/)
{
  // The body is read whole first, so that nothing inside it can reach past its end.
  QByteArray body = StreamReadUpTo(aStream, aBodySize);
  // Reads from here on are bounded by the copied body, not by the outer stream.
  QBuffer buffer(&body);
  buffer.open(QIODevice::ReadOnly);
  uint8_t version = 0;
  // An empty body adds nothing and still counts as success.
  if (!StreamReadByte(buffer, version))
    return true;
  // Any other version adds nothing, but the body has already been consumed, so the outer stream
  // still stands after it.
  if (version == cAssetChunkVersion1)
    ReadBodyV1(buffer);
  else if (version == cAssetChunkVersion2)
    ReadBodyV2(buffer);
  return true;
}

void tCourseAssets::ReadBodyV1(QIODevice& aBody)
{
  // The ten texts are read in order; the first unreadable one ends the reading, and the texts
  // added before it stay.
  for (int i = 0; i <= Ord(tCourseAssetStrIndex::casNotUsed9); ++i) {
    QString text;
    if (!StreamReadString(aBody, text))
      return;
    if (!text.isEmpty())
      Add(std::make_unique<tAssetData>(CourseAssetName(EnumFromOrd<tCourseAssetStrIndex>(i)), cCourseAssetFlags, text));
  }
  for (int i = 0; i <= Ord(tCourseAssetImageIndex::caiNotUsed3); ++i) {
    uint32_t size = 0;
    if (!StreamReadCardinal(aBody, size))
      return;
    // The size is checked before read() allocates: a size of 5000 with 100 bytes left ends the
    // reading, as does any size above cAssetMaxDataBytes.
    if (int64_t(size) > aBody.bytesAvailable() || int64_t(size) > cAssetMaxDataBytes)
      return;
    if (size > 0)
      Add(std::make_unique<tAssetData>(CourseAssetName(EnumFromOrd<tCourseAssetImageIndex>(i)), tAssetDataType::atPNG,
                                       cCourseAssetFlags, aBody.read(size)));
  }
}

void tCourseAssets::ReadBodyV2(QIODevice& aBody)
{
  int32_t count = 0;
  // A negative count makes the loop below run zero times.
  if (!StreamReadInteger(aBody, count))
    return;
  // The buffer holds only the body, so its size is the limit handed to each ReadAsset.
  const int64_t end = aBody.size();
  try {
    // Records are read one by one as long as the body holds them: nothing is reserved for the
    // count up front.
    for (int32_t i = 0; i < count; ++i)
      if (ReadAsset(aBody, end) == 0)
        break;
  } catch (const eReadError& e) {
    // A read error ends the loop; assets added before it stay, and the caller still sees success.
    kvWarnInternal(QStringLiteral("tCourseAssets.LoadFromStream: ") + QString::fromUtf8(e.what()));
  }
}

int tCourseAssets::SaveToStream(QIODevice& aStream) const
{
  // The body is built in memory so that its byte count is known before the header is written.
  QBuffer body;
  body.open(QIODevice::WriteOnly);
  StreamWriteByte(body, cAssetChunkVersion2);
  StreamWriteInteger(body, Count());
  tAssetContainer::SaveToStream(body);
  // Written as id, body size, then body; the result adds up the counts each write reports.
  int written = StreamWriteCardinal(aStream, cChunkIdKVTA);
  written += StreamWriteCardinal(aStream, uint32_t(body.data().size()));
  written += int(aStream.write(body.data()));
  return written;
}

bool tCourseAssets::LoadAssetFromStream(const QString& aName, tAssetDataType aDataType, QIODevice* aStream)
{
  if (!aStream) {
    kvWarnInternal(QStringLiteral("tCourseAssets.LoadAssetFromStream: aStream not assigned"));
    return false;
  }
  // Loops until FindAsset finds nothing, so every asset of that name is removed, not only the
  // first.
  while (FindAsset(aName))
    RemoveAsset(aName);
  Add(std::make_unique<tAssetData>(aName, aDataType, cCourseAssetFlags, aStream, 0));
  return true;
}

tAssetData* tCourseAssets::FindAsset(const QString& aName) const
{
  // aName is brought to its UpperCaseId form; each stored Name() is compared to it as it stands.
  const QString id = tAssetData::UpperCaseId(aName);
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Name() == id)
      return Items(i);
  return nullptr;
}

void tCourseAssets::AssignImageToBitmap(tCourseAssetImageIndex aIndex, QImage& aBitmap) const
{
  const tAssetData* asset = FindAsset(CourseAssetName(aIndex));
  // A missing asset, or one without bytes, gives a null image.
  if (!asset || !asset->Stream()) {
    aBitmap = QImage();
    return;
  }
  // QImage::fromData detects the format from the bytes; undecodable data also gives a null image.
  aBitmap = QImage::fromData(*asset->Stream());
}

int64_t tCourseAssets::GetImageSize(tCourseAssetImageIndex aIndex) const
{
  const tAssetData* asset = FindAsset(CourseAssetName(aIndex));
  return asset && asset->Stream() ? asset->Stream()->size() : 0;
}

QString tCourseAssets::GetAssetString(tCourseAssetStrIndex aIndex) const
{
  tAssetData* asset = FindAsset(CourseAssetName(aIndex));
  // An asset of that name that is not a string also yields an empty text.
  return asset && asset->IsString() ? asset->AsString() : QString();
}

void tCourseAssets::GetAssetBytes(const QString& aName, QByteArray& aBytes) const
{
  const tAssetData* asset = FindAsset(aName);
  if (!asset)
    return;
  // A found asset without bytes clears aBytes; only an unknown name leaves it unchanged.
  aBytes = asset->Stream() ? *asset->Stream() : QByteArray();
}
