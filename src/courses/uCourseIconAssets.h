#pragma once
// Course icons and backgrounds as bitmaps for the home screen, the lesson introduction, the
// exercise setup and the preferences. Only standard courses show pictures of their own; every
// other category shows its default picture from the program's assets (gAssetContainer), and a
// standard course without its own icon shows none (a null image).
//
// Bitmaps are QImage; the scale of a created bitmap is its device pixel ratio. Main thread only.

#include "courses/uCourseAssets.h"
#include "users/uCourseServices.h"

#include <QImage>
#include <QString>

#include <memory>

class tCourseHeader;

inline const QString cCourseBackgroundAssetID = QStringLiteral("AID_CourseBackground_Violin");

class tCourseIconAssets
{
public:
  tCourseIconAssets() = delete;

  // A standard category whose header has that picture.
  static bool HasCourseImage(const tCourseHeader* aCourseHeader, tCourseCategory aCategory,
                             tCourseAssetImageIndex aIndex);
  // "AID_CourseHomeScreen_…" of the assigned and customised categories; empty for the others.
  static QString GetDefaultIconAssetID(tCourseCategory aCategory);
  // The program's picture of that id; nullptr for a category without a default icon.
  static const QImage* GetDefaultIconBitmap(tCourseCategory aCategory);
  // -1 (custom exercise mode) ccCustomized; the assigned types their categories; every standard
  // type ccStandard (the category every shipped configuration carries); any other number
  // ccNotSet after an internal warning.
  static tCourseCategory GetCourseCategoryFromCourseTypeInt(int aCourseTypeInt);

  // The default icon of the category (a null image when it has none).
  static void AssignCourseImageToBitmap(tCourseCategory aCategory, QImage* aBitmap);
  // The header's own home-screen icon when HasCourseImage, else the category's default.
  static void AssignCourseImageToBitmap(const tCourseHeader* aCourseHeader, tCourseCategory aCategory, QImage* aBitmap);
  // The same with the header's own category.
  static void AssignCourseImageToBitmap(const tCourseHeader* aCourseHeader, QImage* aBitmap);
  // By course type: ccCustomized its default; any other category through the header the course
  // cache gives for the path (the bitmap stays as it was when there is none).
  static void AssignCourseImageToBitmap(int aCourseTypeInt, const QString& aCoursePath, QImage* aBitmap);

  // New bitmaps filled by the forms above, with the scale as device pixel ratio.
  static std::unique_ptr<QImage> CreateCategoryBitmap(tCourseCategory aCategory, double aScale);
  static std::unique_ptr<QImage> CreateCourseBitmap(const tCourseHeader* aCourseHeader, tCourseCategory aCategory,
                                                    double aScale);
  static std::unique_ptr<QImage> CreateHeaderBitmap(const tCourseHeader* aCourseHeader, double aScale);

  // The header's own background when HasCourseImage, else "AID_CourseBackground_Violin".
  static void AssignCourseBackgroundImageToBitmap(const tCourseHeader* aCourseHeader, QImage* aBitmap);
};
