/*
 * Tests how a course's icon and background pictures are chosen: from its category, from pictures
 * the course header carries, from the program's asset container, and from course type numbers. The
 * fixture moves the global asset container aside and installs one holding a single-colour PNG per
 * default id, then moves the saved one back in TearDown. Because each picture has one colour, the
 * top-left pixel of a result shows which source supplied it. Header builds a header that may carry
 * its own magenta icon and cyan background. The last test reads the build's resource bundle
 * directly, without the fixture.
 */
#include "courses/kvStdCourseFixtures.h"
#include "courses/uCourseIconAssets.h"

#include "support/kvWarnCatcher.h"

#include <QBuffer>

using namespace kvStdCourseTest;

namespace {

using enum tCourseCategory;

// Program assets of one colour per id, so that a picture tells where it came from.
class tCourseIconAssetsTest : public tStdCourseTest
{
protected:
  void SetUp() override
  {
    tStdCourseTest::SetUp();
    // The program's container is moved out first so that TearDown can put it back. Tests that
    // remove assets then change only this replacement.
    fSaved = std::move(gAssetContainer);
    gAssetContainer = std::make_unique<tAssetContainer>();
    // Each default id gets a distinct colour: red for personal, green for class, blue for user and
    // yellow for customized, plus dark blue for the background. A result's colour then names the
    // id that answered.
    const std::vector<std::pair<QString, QColor>> pictures{{"AID_CourseHomeScreen_PersonalAssigned", Qt::red},
                                                           {"AID_CourseHomeScreen_ClassAssigned", Qt::green},
                                                           {"AID_CourseHomeScreen_UserAssigned", Qt::blue},
                                                           {"AID_CourseHomeScreen_Customized", Qt::yellow},
                                                           {"AID_CourseBackground_Violin", Qt::darkBlue}};
    // Each picture is added as a PNG flagged afWin.
    for (const auto& [id, colour] : pictures)
      gAssetContainer->Add(
          std::make_unique<tAssetData>(id, tAssetDataType::atPNG, tAssetFlagSet{tAssetFlag::afWin}, PngBytes(colour)));
  }
  void TearDown() override
  {
    // Undoes SetUp in reverse order, restoring the container before the base fixture tears down.
    gAssetContainer = std::move(fSaved);
    tStdCourseTest::TearDown();
  }

  // A null image yields an invalid QColor, so an expected QColor() means "no picture".
  static QColor Colour(const QImage& aImage) { return aImage.isNull() ? QColor() : aImage.pixelColor(0, 0); }

  // A header of the category, with its own icon and background when asked.
  static std::unique_ptr<tCourseHeader> Header(tCourseCategory aCategory, bool aOwnIcon, bool aOwnBackground = false)
  {
    // The header gets an empty tCourseAssets even when no own picture is asked for.
    auto header = std::make_unique<tCourseHeader>();
    header->SetCourseCategory(aCategory);
    header->fAssets = std::make_unique<tCourseAssets>();
    // LoadAssetFromStream reads from a device, so the PNG bytes are wrapped in a read-only
    // QBuffer. The asset is named by CourseAssetName for its index, which is the name the code
    // under test looks up.
    const auto add = [&](tCourseAssetImageIndex aIndex, const QColor& aColour) {
      QByteArray png = PngBytes(aColour);
      QBuffer stream(&png);
      stream.open(QIODevice::ReadOnly);
      header->fAssets->LoadAssetFromStream(CourseAssetName(aIndex), tAssetDataType::atPNG, &stream);
    };
    if (aOwnIcon)
      add(tCourseAssetImageIndex::caiHomeScreenIcon, Qt::magenta);
    if (aOwnBackground)
      add(tCourseAssetImageIndex::caiCourseBackground, Qt::cyan);
    return header;
  }

  // Holds the program's asset container while a test runs.
  std::unique_ptr<tAssetContainer> fSaved;
};

TEST_F(tCourseIconAssetsTest, IconsByCategoryAndOwnPictures)
{
  struct tCase
  {
    tCourseCategory Category;
    bool OwnIcon;
    QColor Expected;  // invalid: a null image
  };
  // Assigned and customized categories always take the container default, even when the header has
  // its own icon. Standard and standard cloud take the own icon, and give a null image without
  // one. ccNotSet gives a null image either way.
  const std::vector<tCase> cases{
      {ccUserAssigned, false, Qt::blue},    {ccUserAssigned, true, Qt::blue},
      {ccPersonalAssigned, true, Qt::red},  // own pictures count only for standard courses
      {ccClassAssigned, false, Qt::green},  {ccCustomized, false, Qt::yellow},
      {ccStandard, false, QColor()},        {ccStandard, true, Qt::magenta},
      {ccStandardCloud, true, Qt::magenta}, {ccNotSet, true, QColor()},
  };
  for (const tCase& c : cases) {
    const auto header = Header(c.Category, c.OwnIcon);
    // The bitmap starts as a non-null 3x3 image. An expected invalid colour therefore shows that
    // the call replaced it with a null image instead of leaving it alone.
    QImage bitmap(3, 3, QImage::Format_ARGB32);
    tCourseIconAssets::AssignCourseImageToBitmap(header.get(), &bitmap);
    EXPECT_EQ(Colour(bitmap), c.Expected) << CourseCategoryToStr(c.Category).toStdString() << " " << c.OwnIcon;
    // The header's category form and the created bitmaps agree.
    QImage second;
    // The overload that takes a category explicitly, given the header's own category, must agree
    // with the header-only form.
    tCourseIconAssets::AssignCourseImageToBitmap(header.get(), c.Category, &second);
    EXPECT_EQ(Colour(second), c.Expected);
    // CreateHeaderBitmap returns a new image. The scale passed in becomes its device pixel ratio,
    // which is checked only when a picture was found.
    const auto created = tCourseIconAssets::CreateHeaderBitmap(header.get(), 2.0);
    EXPECT_EQ(Colour(*created), c.Expected);
    if (!created->isNull()) {
      EXPECT_EQ(created->devicePixelRatio(), 2.0);
    }
  }
  // ccStandardFree has no default icon id, and ccStandard has no default bitmap: standard courses
  // rely on their own icon.
  EXPECT_EQ(tCourseIconAssets::GetDefaultIconAssetID(ccStandardFree), "");
  EXPECT_EQ(tCourseIconAssets::GetDefaultIconBitmap(ccStandard), nullptr);
  // Each CreateCategoryBitmap call builds a fresh image, so colour and ratio are checked on two
  // separate results.
  EXPECT_EQ(Colour(*tCourseIconAssets::CreateCategoryBitmap(ccClassAssigned, 1.5)), QColor(Qt::green));
  EXPECT_EQ(tCourseIconAssets::CreateCategoryBitmap(ccClassAssigned, 1.5)->devicePixelRatio(), 1.5);
}

TEST_F(tCourseIconAssetsTest, Backgrounds)
{
  QImage bitmap;
  // A standard course without its own background falls back to the container's violin picture
  // (dark blue).
  tCourseIconAssets::AssignCourseBackgroundImageToBitmap(Header(ccStandard, false).get(), &bitmap);
  EXPECT_EQ(Colour(bitmap), QColor(Qt::darkBlue));
  // With its own background, a standard course shows it (cyan). A user-assigned course ignores its
  // own background and gets the default again.
  tCourseIconAssets::AssignCourseBackgroundImageToBitmap(Header(ccStandard, false, true).get(), &bitmap);
  EXPECT_EQ(Colour(bitmap), QColor(Qt::cyan));
  tCourseIconAssets::AssignCourseBackgroundImageToBitmap(Header(ccUserAssigned, false, true).get(), &bitmap);
  EXPECT_EQ(Colour(bitmap), QColor(Qt::darkBlue));

  // A missing default gives the asset container's placeholder, never an empty picture.
  gAssetContainer->RemoveAsset("AID_CourseBackground_Violin");
  tCourseIconAssets::AssignCourseBackgroundImageToBitmap(Header(ccStandard, false).get(), &bitmap);
  EXPECT_FALSE(bitmap.isNull());
}

TEST_F(tCourseIconAssetsTest, CourseTypeNumbersAndMissingArguments)
{
  // Only -1 to 12 map to a category: -1 is customized, 2, 3 and 4 are the assigned kinds, and 0, 1
  // and 5 to 12 are standard.
  const std::vector<std::pair<int, tCourseCategory>> table{
      {-1, ccCustomized},  {0, ccStandard},      {1, ccStandard}, {2, ccPersonalAssigned},
      {3, ccUserAssigned}, {4, ccClassAssigned}, {5, ccStandard}, {12, ccStandard}};
  for (const auto& [number, category] : table)
    EXPECT_EQ(tCourseIconAssets::GetCourseCategoryFromCourseTypeInt(number), category) << number;

  // Collects the warnings raised from here on. The list checked at the end is in call order.
  tWarnCatcher warnings;
  // Values just outside the range, 13 and -2, give ccNotSet and a warning that names the value.
  EXPECT_EQ(tCourseIconAssets::GetCourseCategoryFromCourseTypeInt(13), ccNotSet);
  EXPECT_EQ(tCourseIconAssets::GetCourseCategoryFromCourseTypeInt(-2), ccNotSet);
  QImage bitmap(2, 2, QImage::Format_ARGB32);
  // A white fill makes any change to the bitmap visible.
  bitmap.fill(Qt::white);
  // Each missing argument makes the call warn and return without touching the bitmap.
  tCourseIconAssets::AssignCourseImageToBitmap(nullptr, &bitmap);
  tCourseIconAssets::AssignCourseImageToBitmap(ccUserAssigned, nullptr);
  tCourseIconAssets::AssignCourseBackgroundImageToBitmap(nullptr, &bitmap);
  EXPECT_EQ(Colour(bitmap), QColor(Qt::white));
  EXPECT_EQ(warnings.Messages(),
            QStringList({"tCourseIconAssets.GetCourseCategoryFromCourseTypeInt: unsupported value of aCourseTypeInt:13",
                         "tCourseIconAssets.GetCourseCategoryFromCourseTypeInt: unsupported value of aCourseTypeInt:-2",
                         "tCourseIconAssets.AssignCourseImageToBitmap: aCourseHeader not assigned",
                         "tCourseIconAssets.AssignCourseImageToBitmap: aBitmap not assigned",
                         "tCourseIconAssets.AssignCourseBackgroundImageToBitmap: aCourseHeader not assigned"}));
}

TEST_F(tCourseIconAssetsTest, TheCourseTypeFormAsksTheCache)
{
  // A standard course with its own icon, and a course file the user opened.
  tZipEntries entries{{"Course.config", StdConfigXml({.Prefix = "Ear"})},
                      {"Course_English_US.tut", SmallCourseBytes("Ear", false, PngBytes(Qt::magenta))}};
  // The container must be written before Initialize, so that the standard course list finds it.
  ASSERT_TRUE(WriteZip(ContainerPath("Ear"), entries));
  tStandardCourses::Initialize();
  // A standard course is addressed as its container path, "::", and the language part.
  const QString standard = ContainerPath("Ear") + "::English_US";
  const QString file = WriteCourseFile("own.kvc", SmallCourseBytes("Own", false, PngBytes(Qt::magenta)));

  QImage bitmap;
  // A standard type reads the course and uses its own icon (magenta).
  tCourseIconAssets::AssignCourseImageToBitmap(int(Ord(tCourseType::ctStandard)), standard, &bitmap);
  EXPECT_EQ(Colour(bitmap), QColor(Qt::magenta));
  // A user-assigned course file takes the category default (blue) even though it carries a magenta
  // icon.
  tCourseIconAssets::AssignCourseImageToBitmap(int(Ord(tCourseType::ctUserAssigned)), file, &bitmap);
  EXPECT_EQ(Colour(bitmap), QColor(Qt::blue));
  // -1 needs no course: it resolves to customized and its yellow default.
  tCourseIconAssets::AssignCourseImageToBitmap(-1, QString(), &bitmap);
  EXPECT_EQ(Colour(bitmap), QColor(Qt::yellow));
  // No course to be had: the bitmap stays as it was.
  tWarnCatcher warnings;
  // The file does not exist. Warnings are caught here but their text is not checked.
  tCourseIconAssets::AssignCourseImageToBitmap(int(Ord(tCourseType::ctUserAssigned)), fRoot->FilePath("none.kvc"),
                                               &bitmap);
  EXPECT_EQ(Colour(bitmap), QColor(Qt::yellow));
  // The standard course asked for under an assigned type is refused by the cache.
  tCourseIconAssets::AssignCourseImageToBitmap(int(Ord(tCourseType::ctPersonalAssigned)), standard, &bitmap);
  EXPECT_EQ(Colour(bitmap), QColor(Qt::red));  // cached already: the cache answers whatever is asked
}

// The default pictures as the build packs them into the program's bundle.
TEST(tCoursePictures, TheBundleHoldsTheDefaultPicturesAtTheirSizes)
{
  // The bundle path comes from the KV_RESOURCES_DAT build macro.
  tAssetContainer bundle;
  ASSERT_TRUE(bundle.LoadFromFile(QStringLiteral(KV_RESOURCES_DAT)));
  // The category icons are 128 by 128 and the background is 1920 by 1080.
  const std::vector<std::pair<QString, QSize>> pictures{{"AID_CourseHomeScreen_PersonalAssigned", {128, 128}},
                                                        {"AID_CourseHomeScreen_ClassAssigned", {128, 128}},
                                                        {"AID_CourseHomeScreen_UserAssigned", {128, 128}},
                                                        {"AID_CourseHomeScreen_Customized", {128, 128}},
                                                        {"AID_CourseBackground_Violin", {1920, 1080}}};
  for (const auto& [id, size] : pictures) {
    tAssetData* asset = bundle.GetAsset(id);
    // ASSERT stops at the first missing id, since AsBitmap would otherwise be called on null.
    ASSERT_NE(asset, nullptr) << id.toStdString();
    EXPECT_EQ(asset->AsBitmap().size(), size) << id.toStdString();
  }
}

}  // namespace
