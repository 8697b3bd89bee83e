#pragma once
// A course's own assets: a unique-id text, a short description, a home-screen icon, a store
// icon and a background picture, found by fixed names. They travel in the course file's "KVTA"
// chunk or, for standard courses, in their container's components.
//
// "KVTA" chunk body (little-endian; str16 = u16 byte count and UTF-8 bytes):
//   version  u8: 2 when written, 1 in older files; other versions are skipped whole
//   v1       10 x str16 (texts of indexes 0 to 9, empty: none), then 4 x (u32 n, n bytes) (the
//            pictures of image indexes 0 to 3, n = 0: none)
//   v2       i32 count, then count asset records (foundation/uAssetContainer.h)
// Every length is checked against the bytes left in the body before anything is allocated; a
// record that runs past the body ends the reading (the assets read before it stay).
//
// Main thread only.

#include "foundation/uAssetContainer.h"
#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>

class QIODevice;

// The texts (indexes 0 to 9 of the name table).
enum class tCourseAssetStrIndex : uint8_t {
  casUniqueId,
  casShortDescription,
  casReserved2,
  casReserved3,
  casReserved4,
  casReserved5,
  casNotUsed6,
  casNotUsed7,
  casNotUsed8,
  casNotUsed9
};
KV_ENUM_LAST(tCourseAssetStrIndex, casNotUsed9)

// The pictures (entries 10 to 13 of the name table).
enum class tCourseAssetImageIndex : uint8_t { caiHomeScreenIcon, caiAppStoreIcon, caiCourseBackground, caiNotUsed3 };
KV_ENUM_LAST(tCourseAssetImageIndex, caiNotUsed3)

QString CourseAssetName(tCourseAssetStrIndex aIndex);
QString CourseAssetName(tCourseAssetImageIndex aIndex);

// The four platform flags every course asset carries.
inline constexpr tAssetFlagSet cCourseAssetFlags{tAssetFlag::afWin, tAssetFlag::afMac, tAssetFlag::afIOS,
                                                 tAssetFlag::afAndroid};

class tCourseAssets : public tAssetContainer
{
public:
  // Reads a chunk id (not checked) and size, then the body; nullptr without a stream, an empty
  // object (and an internal warning) when id and size cannot be read.
  static std::unique_ptr<tCourseAssets> LoadCreateFromStream(QIODevice* aStream, tLessonVersion aLessonVersion);
  // Reads a body of aBodySize bytes (at most what the stream holds) and appends its assets; the
  // stream stands after the body. True.
  bool LoadFromStream(QIODevice& aStream, int64_t aBodySize, tLessonVersion aLessonVersion);
  // The whole chunk in version 2; the bytes written including id and size.
  int SaveToStream(QIODevice& aStream) const;
  bool IsEmpty() const { return Count() == 0; }

  // Replaces the asset of that name by one holding the whole stream's bytes.
  bool LoadAssetFromStream(const QString& aName, tAssetDataType aDataType, QIODevice* aStream);
  // The decoded picture; 0 x 0 without it.
  void AssignImageToBitmap(tCourseAssetImageIndex aIndex, QImage& aBitmap) const;
  // The picture's byte count, 0 without it.
  int64_t GetImageSize(tCourseAssetImageIndex aIndex) const;
  QString GetAssetString(tCourseAssetStrIndex aIndex) const;
  // The asset's bytes; an unknown name leaves aBytes as it was.
  void GetAssetBytes(const QString& aName, QByteArray& aBytes) const;

private:
  // The first asset of that name (letter case ignored), for any platform: a course's assets
  // come from files and are looked up by their fixed names only.
  tAssetData* FindAsset(const QString& aName) const;
  void ReadBodyV1(QIODevice& aBody);
  void ReadBodyV2(QIODevice& aBody);
};
