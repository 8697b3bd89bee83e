/*
 * Tests tCourseAssets: reading version-1 and version-2 "KVTA" chunk bodies, writing them back as
 * version 2, checking lengths against the body size, tolerating a newer chunk inside a course
 * file, and loading assets from streams and images. The bodies are laid out byte by byte with the
 * little-endian helpers. LoadBody appends "NEXT" after each body, so a test can see that reading
 * stopped exactly at the body's end.
 */
#include "courses/kvCourseModelFixtures.h"

#include "courses/uCourseAssets.h"
#include "support/kvWarnCatcher.h"

using namespace kvCourseTest;

namespace {

class tCourseAssetsTest : public tCourseTest
{};

// Byte i is i*7 truncated to a char (40 gives 280, stored as 0x18), so a shifted copy would not
// compare equal.
QByteArray Picture(int aSize)
{
  QByteArray bytes(aSize, '\0');
  for (int i = 0; i < aSize; ++i)
    bytes[i] = char(i * 7);
  return bytes;
}

// A v1 body: the text of index 0 and a picture at image index 2.
QByteArray BodyV1(const QByteArray& aPicture)
{
  // Version byte 1, then ten strings of which only the first holds text, then four size-prefixed
  // image slots, of which only the third (index 2) holds data.
  QByteArray body = U8(1) + Str16("course-17");
  for (int i = 1; i < 10; ++i)
    body += Str16("");
  return body + U32(0) + U32(0) + U32(uint32_t(aPicture.size())) + aPicture + U32(0);
}

// Loads aBody followed by aAfter; the bytes the stream holds after the load.
QByteArray LoadBody(tCourseAssets& aAssets, const QByteArray& aBody, const QByteArray& aAfter = "NEXT")
{
  // LoadFromStream gets the body's size, so it must not read into the "NEXT" after it; readAll
  // returns what was left.
  tReader in(aBody + aAfter);
  EXPECT_TRUE(aAssets.LoadFromStream(in.Buffer, aBody.size(), tLessonVersion::lv71));
  return in.Buffer.readAll();
}

}  // namespace

TEST_F(tCourseAssetsTest, VersionOneIsReadAndWrittenAsVersionTwo)
{
  const QByteArray picture = Picture(100);
  tCourseAssets assets;
  EXPECT_EQ(LoadBody(assets, BodyV1(picture)), "NEXT");
  ASSERT_EQ(assets.Count(), 2);
  // Empty strings and zero-size images are dropped, so ten strings and four images give two items.
  EXPECT_EQ(assets.Items(0)->Name(), "UNIQUEID");
  EXPECT_EQ(assets.Items(0)->DataType(), tAssetDataType::atTXT);
  EXPECT_EQ(assets.Items(1)->Name(), "COURSEBACKGROUND");
  EXPECT_EQ(assets.Items(1)->DataType(), tAssetDataType::atPNG);
  EXPECT_EQ(assets.Items(1)->Flags(), cCourseAssetFlags);
  EXPECT_EQ(assets.GetAssetString(tCourseAssetStrIndex::casUniqueId), "course-17");
  EXPECT_EQ(assets.GetAssetString(tCourseAssetStrIndex::casShortDescription), "");
  EXPECT_EQ(assets.GetImageSize(tCourseAssetImageIndex::caiCourseBackground), 100);
  EXPECT_EQ(assets.GetImageSize(tCourseAssetImageIndex::caiHomeScreenIcon), 0);
  QByteArray bytes("kept");
  // The name matches despite its case; an unknown name leaves bytes as they were, which is why
  // they still equal the picture.
  assets.GetAssetBytes("coursebackground", bytes);
  EXPECT_EQ(bytes, picture);
  assets.GetAssetBytes("Unknown", bytes);
  EXPECT_EQ(bytes, picture);

  // Written back: version 2, two records, laid out by hand.
  const QByteArray records = Str16("UNIQUEID") + U8(0x0F) + U8(6) + U32(9) + "course-17" + Str16("COURSEBACKGROUND") +
                             U8(0x0F) + U8(2) + U32(100) + picture;
  // The chunk is "KVTA", its size, version 2 and count 2; mid(8) strips the id and size to leave
  // the body.
  const QByteArray expected = Chunk("KVTA", U8(2) + U32(2) + records);
  EXPECT_EQ(Bytes([&](QIODevice& s) { return assets.SaveToStream(s); }), expected);

  tCourseAssets again;
  EXPECT_EQ(LoadBody(again, expected.mid(8)), "NEXT");
  ASSERT_EQ(again.Count(), 2);
  EXPECT_EQ(again.GetAssetString(tCourseAssetStrIndex::casUniqueId), "course-17");
  EXPECT_EQ(again.GetImageSize(tCourseAssetImageIndex::caiCourseBackground), 100);

  // A second chunk adds to the assets read before.
  LoadBody(again, expected.mid(8));
  // A second load appends rather than replaces, so 2 + 2 gives 4.
  EXPECT_EQ(again.Count(), 4);
}

TEST_F(tCourseAssetsTest, LengthsAreCheckedAgainstTheBody)
{
  tWarnCatcher warnings;
  {
    // A count of a million in a ten-byte body: nothing is reserved, reading stops at the end.
    tCourseAssets assets;
    // The body is 1 + 4 + 5 = 10 bytes, far too few for the count it claims.
    EXPECT_EQ(LoadBody(assets, U8(2) + U32(1000000) + QByteArray(5, '\x01')), "NEXT");
    EXPECT_EQ(assets.Count(), 0);
  }
  {
    // The second record claims more data than the body holds: the first stays.
    const QByteArray first = Str16("A") + U8(0x0F) + U8(6) + U32(2) + "hi";
    // The second record claims 50 bytes, but only 10 follow.
    const QByteArray second = Str16("B") + U8(0x0F) + U8(2) + U32(50) + QByteArray(10, 'x');
    tCourseAssets assets;
    EXPECT_EQ(LoadBody(assets, U8(2) + U32(2) + first + second), "NEXT");
    ASSERT_EQ(assets.Count(), 1);
    EXPECT_EQ(assets.Items(0)->Name(), "A");
  }
  {
    // A version-1 picture larger than the rest of the body.
    QByteArray body = BodyV1(Picture(100));
    // chop(5) removes the final U32 and the picture's last byte, leaving 99 of the 100 bytes it
    // claims.
    body.chop(5);
    tCourseAssets assets;
    EXPECT_EQ(LoadBody(assets, body), "NEXT");
    ASSERT_EQ(assets.Count(), 1);
    EXPECT_EQ(assets.Items(0)->Name(), "UNIQUEID");
  }
  {
    // A body of a newer version is skipped whole.
    tCourseAssets assets;
    // Version 3 is skipped, yet reading still ends at "NEXT".
    EXPECT_EQ(LoadBody(assets, U8(3) + U32(1) + Str16("A") + U8(0) + U8(6) + U32(0)), "NEXT");
    EXPECT_TRUE(assets.IsEmpty());
  }
}

TEST_F(tCourseAssetsTest, ANewerAssetChunkDoesNotStopACourse)
{
  const QByteArray header =
      U16(2) + F64(45000.25) + U32(7) + QByteArray(8, '\0') + U16(0) + Str16("T") + Str16("") + Str16("");
  // CourseFile adds the trailer hash so the file passes its trailer check; the KVTA chunk is
  // version 3 with 40 filler bytes.
  const QByteArray file =
      CourseFile("KC71", Chunk("KVTH", header) + Chunk("KVTA", U8(3) + QByteArray(40, '\x7F')), true);
  tFileCourse course;
  tLessonVersion version{};
  tReader in(file);
  ASSERT_TRUE(course.LoadCourseFromStream(in.Buffer, version));
  EXPECT_EQ(course.Header().fTitle, "T");
  ASSERT_NE(course.Header().fAssets, nullptr);
  // The assets object is created but holds nothing from the skipped chunk.
  EXPECT_TRUE(course.Header().fAssets->IsEmpty());
  EXPECT_FALSE(course.Header().HasAssetImage(tCourseAssetImageIndex::caiCourseBackground));
}

TEST_F(tCourseAssetsTest, AssetsFromStreamsAndPictures)
{
  tWarnCatcher warnings;
  EXPECT_EQ(tCourseAssets::LoadCreateFromStream(nullptr, tLessonVersion::lv71), nullptr);
  EXPECT_TRUE(warnings.Contains("tCourseAssets.LoadCreateFromStream: aStream not assigned"));
  // Three bytes cannot hold an id and a size, so the result is empty but not null.
  tReader shortStream(QByteArray("KVT"));
  auto empty = tCourseAssets::LoadCreateFromStream(&shortStream.Buffer, tLessonVersion::lv71);
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->IsEmpty());
  EXPECT_TRUE(warnings.Contains("ReadIDAndSize failed"));

  // A real picture replaces the one of the same name.
  QImage image(4, 3, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QByteArray png;
  {
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&out, "PNG"));
  }
  tReader chunk(Chunk("KVTA", BodyV1(Picture(10))));
  auto assets = tCourseAssets::LoadCreateFromStream(&chunk.Buffer, tLessonVersion::lv61);
  ASSERT_EQ(assets->Count(), 2);
  QBuffer source(&png);
  source.open(QIODevice::ReadOnly);
  // The stream is moved to offset 5, yet the stored size below equals the full PNG's size.
  source.seek(5);
  // The name differs only in case, so it replaces the existing background and the count stays 2.
  EXPECT_TRUE(assets->LoadAssetFromStream("CourseBackground", tAssetDataType::atPNG, &source));
  EXPECT_FALSE(assets->LoadAssetFromStream("X", tAssetDataType::atPNG, nullptr));
  ASSERT_EQ(assets->Count(), 2);
  EXPECT_EQ(assets->GetImageSize(tCourseAssetImageIndex::caiCourseBackground), png.size());
  QImage bitmap(9, 9, QImage::Format_ARGB32);
  // The bitmap takes the decoded image's size, 4 by 3 rather than 9 by 9; an image index with no
  // data leaves it null.
  assets->AssignImageToBitmap(tCourseAssetImageIndex::caiCourseBackground, bitmap);
  EXPECT_EQ(bitmap.size(), QSize(4, 3));
  EXPECT_EQ(bitmap.pixelColor(1, 1), QColor(Qt::red));
  assets->AssignImageToBitmap(tCourseAssetImageIndex::caiAppStoreIcon, bitmap);
  EXPECT_TRUE(bitmap.isNull());

  tCourseHeader header;
  header.fAssets = std::move(assets);
  EXPECT_TRUE(header.HasAssetImage(tCourseAssetImageIndex::caiCourseBackground));
  EXPECT_TRUE(header.HasAssetText(tCourseAssetStrIndex::casUniqueId));
  EXPECT_FALSE(header.HasAssetText(tCourseAssetStrIndex::casShortDescription));
  // Reset drops the assets, so the text check that passed before now fails.
  header.Reset();
  EXPECT_FALSE(header.HasAssetText(tCourseAssetStrIndex::casUniqueId));
}
