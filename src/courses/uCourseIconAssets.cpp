// Korvane — course icons and backgrounds.
#include "courses/uCourseIconAssets.h"

#include "courses/uCourse.h"
#include "courses/uCourseCache.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"

namespace {

// A null bitmap gives an internal warning naming the routine and returns False, so the callers
// return without touching anything.
bool CheckBitmap(const QImage* aBitmap, const char* aRoutine)
{
  if (aBitmap)
    return true;
  kvWarnInternal(QStringLiteral("tCourseIconAssets.%1: aBitmap not assigned").arg(QLatin1String(aRoutine)));
  return false;
}

// The same check for a header; the routines needing both check the bitmap first.
bool CheckHeader(const tCourseHeader* aCourseHeader, const char* aRoutine)
{
  if (aCourseHeader)
    return true;
  kvWarnInternal(QStringLiteral("tCourseIconAssets.%1: aCourseHeader not assigned").arg(QLatin1String(aRoutine)));
  return false;
}

// The picture takes the bitmap's place; a bitmap that is not null keeps its scale.
void KeepScale(QImage& aBitmap, const QImage& aSource)
{
  // The ratio has to be read before the assignment, which replaces it with the source's. E.g. a
  // bitmap at 2.0 given a 1.0 picture ends up holding that picture at 2.0.
  const qreal scale = aBitmap.devicePixelRatio();
  aBitmap = aSource;
  aBitmap.setDevicePixelRatio(scale);
}

// Before the program's assets are loaded every picture is the placeholder.
const QImage& ProgramBitmap(const QString& aAssetID)
{
  // A static empty container stands in while gAssetContainer is null, and its lifetime keeps the
  // returned reference valid.
  static tAssetContainer empty;
  return (gAssetContainer ? *gAssetContainer : empty).GetBitmap(aAssetID);
}

}  // namespace

bool tCourseIconAssets::HasCourseImage(const tCourseHeader* aCourseHeader, tCourseCategory aCategory,
                                       tCourseAssetImageIndex aIndex)
{
  // The header is tested for null before HasAssetImage is called on it, and any category that is
  // not a standard one is refused before the header is looked at.
  return IsStandardCourseCategory(aCategory) && aCourseHeader && aCourseHeader->HasAssetImage(aIndex);
}

QString tCourseIconAssets::GetDefaultIconAssetID(tCourseCategory aCategory)
{
  switch (aCategory) {
    case tCourseCategory::ccPersonalAssigned: return QStringLiteral("AID_CourseHomeScreen_PersonalAssigned");
    case tCourseCategory::ccClassAssigned: return QStringLiteral("AID_CourseHomeScreen_ClassAssigned");
    case tCourseCategory::ccUserAssigned: return QStringLiteral("AID_CourseHomeScreen_UserAssigned");
    case tCourseCategory::ccCustomized: return QStringLiteral("AID_CourseHomeScreen_Customized");
    default: return QString();
  }
}

const QImage* tCourseIconAssets::GetDefaultIconBitmap(tCourseCategory aCategory)
{
  const QString id = GetDefaultIconAssetID(aCategory);
  // Categories without a default icon give nullptr and no program-asset look-up at all.
  return id.isEmpty() ? nullptr : &ProgramBitmap(id);
}

tCourseCategory tCourseIconAssets::GetCourseCategoryFromCourseTypeInt(int aCourseTypeInt)
{
  // -1 is tested first because it lies outside the range checked next.
  if (aCourseTypeInt == -1)
    return tCourseCategory::ccCustomized;
  // Only numbers from 0 up to the ordinal of ctEdition9 are cast to tCourseType; e.g. 99 skips the
  // switch, warns and gives ccNotSet.
  if (aCourseTypeInt >= 0 && aCourseTypeInt <= int(Ord(tCourseType::ctEdition9))) {
    switch (tCourseType(aCourseTypeInt)) {
      case tCourseType::ctPersonalAssigned: return tCourseCategory::ccPersonalAssigned;
      case tCourseType::ctUserAssigned: return tCourseCategory::ccUserAssigned;
      case tCourseType::ctClassAssigned: return tCourseCategory::ccClassAssigned;
      // Every shipped configuration of a standard course says "StandardCourse".
      default: return tCourseCategory::ccStandard;
    }
  }
  kvWarnInternal(OSFormat(
      QStringLiteral("tCourseIconAssets.GetCourseCategoryFromCourseTypeInt: unsupported value of aCourseTypeInt:%d"),
      {aCourseTypeInt}));
  return tCourseCategory::ccNotSet;
}

void tCourseIconAssets::AssignCourseImageToBitmap(tCourseCategory aCategory, QImage* aBitmap)
{
  if (!CheckBitmap(aBitmap, "AssignCourseImageToBitmap"))
    return;
  const QImage* icon = GetDefaultIconBitmap(aCategory);
  // With no default icon the bitmap becomes a null image while keeping its device pixel ratio.
  KeepScale(*aBitmap, icon ? *icon : QImage());
}

void tCourseIconAssets::AssignCourseImageToBitmap(const tCourseHeader* aCourseHeader, tCourseCategory aCategory,
                                                  QImage* aBitmap)
{
  if (!CheckBitmap(aBitmap, "AssignCourseImageToBitmap"))
    return;
  if (HasCourseImage(aCourseHeader, aCategory, tCourseAssetImageIndex::caiHomeScreenIcon)) {
    QImage own;
    // The header's icon is read into a temporary so that KeepScale can carry the target's ratio
    // over to it.
    aCourseHeader->fAssets->AssignImageToBitmap(tCourseAssetImageIndex::caiHomeScreenIcon, own);
    KeepScale(*aBitmap, own);
  } else {
    AssignCourseImageToBitmap(aCategory, aBitmap);
  }
}

void tCourseIconAssets::AssignCourseImageToBitmap(const tCourseHeader* aCourseHeader, QImage* aBitmap)
{
  if (!CheckBitmap(aBitmap, "AssignCourseImageToBitmap") || !CheckHeader(aCourseHeader, "AssignCourseImageToBitmap"))
    return;
  // The header's own category decides whether its picture may be shown.
  AssignCourseImageToBitmap(aCourseHeader, aCourseHeader->GetCourseCategory(), aBitmap);
}

void tCourseIconAssets::AssignCourseImageToBitmap(int aCourseTypeInt, const QString& aCoursePath, QImage* aBitmap)
{
  if (!CheckBitmap(aBitmap, "AssignCourseImageToBitmap"))
    return;
  const tCourseCategory category = GetCourseCategoryFromCourseTypeInt(aCourseTypeInt);
  // Custom exercise mode has no course to look up, so the course cache is skipped. A ccNotSet from
  // an unsupported number still goes to the cache.
  if (category == tCourseCategory::ccCustomized) {
    AssignCourseImageToBitmap(category, aBitmap);
    return;
  }
  // When the cache gives no header, the bitmap is left exactly as it was.
  if (const tCourseHeader* header = gCourseCache.GetCourseHeader(aCoursePath, category))
    AssignCourseImageToBitmap(header, category, aBitmap);
}

std::unique_ptr<QImage> tCourseIconAssets::CreateCategoryBitmap(tCourseCategory aCategory, double aScale)
{
  // The ratio is set after filling, overriding the fresh image's default ratio that KeepScale
  // kept. A rejected input still returns a null image rather than nullptr.
  auto bitmap = std::make_unique<QImage>();
  AssignCourseImageToBitmap(aCategory, bitmap.get());
  bitmap->setDevicePixelRatio(aScale);
  return bitmap;
}

std::unique_ptr<QImage> tCourseIconAssets::CreateCourseBitmap(const tCourseHeader* aCourseHeader,
                                                              tCourseCategory aCategory, double aScale)
{
  auto bitmap = std::make_unique<QImage>();
  AssignCourseImageToBitmap(aCourseHeader, aCategory, bitmap.get());
  bitmap->setDevicePixelRatio(aScale);
  return bitmap;
}

std::unique_ptr<QImage> tCourseIconAssets::CreateHeaderBitmap(const tCourseHeader* aCourseHeader, double aScale)
{
  auto bitmap = std::make_unique<QImage>();
  // With a null header only the warning happens, so the image returned is null at aScale.
  AssignCourseImageToBitmap(aCourseHeader, bitmap.get());
  bitmap->setDevicePixelRatio(aScale);
  return bitmap;
}

void tCourseIconAssets::AssignCourseBackgroundImageToBitmap(const tCourseHeader* aCourseHeader, QImage* aBitmap)
{
  if (!CheckBitmap(aBitmap, "AssignCourseBackgroundImageToBitmap") ||
      !CheckHeader(aCourseHeader, "AssignCourseBackgroundImageToBitmap"))
    return;
  // Unlike the icon, the background's category always comes from the header.
  if (HasCourseImage(aCourseHeader, aCourseHeader->GetCourseCategory(), tCourseAssetImageIndex::caiCourseBackground)) {
    QImage own;
    aCourseHeader->fAssets->AssignImageToBitmap(tCourseAssetImageIndex::caiCourseBackground, own);
    KeepScale(*aBitmap, own);
  } else {
    // Any header without its own background, including every category that is not a standard one,
    // gets the program's background asset.
    KeepScale(*aBitmap, ProgramBitmap(cCourseBackgroundAssetID));
  }
}
