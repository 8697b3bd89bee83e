/*
 * Exercises course loading and the course cache against real files: containers are written as zip
 * archives into the program's Courses folder, registered with tCourseConfig, and opened through
 * paths of the form container::language. The fixture saves a small mixed course at lv71 to get
 * course bytes and writes them either as plain files or as container entries. The tests then check
 * loading per language, asset containers, stepping through lessons, and how tCourseCache loads
 * each path once, checks categories, resolves cloud file names, drops courses and reloads in
 * place. SetUp has to point gPath at the test folder and initialise tCourseConfig before any
 * container is registered, and TearDown undoes both in reverse order.
 */
#include "courses/kvCourseFixtures.h"
#include "courses/kvCourseModelFixtures.h"
#include "courses/uCourseCache.h"
#include "courses/uCourseContainer.h"

#include "support/kvReports.h"
#include "support/kvWarnCatcher.h"

#include <QImage>
#include <tuple>

using namespace kvCourseTest;

namespace {

using enum tCourseComponentType;

// The model's fixture, with a program folder of its own whose "Courses/" holds the containers.
class tCourseOpsTest : public kvCourseTest::tCourseTest
{
protected:
  void SetUp() override
  {
    // The base setup runs first, so fRoot exists before the program folder is placed under it.
    kvCourseTest::tCourseTest::SetUp();
    gPath.Init();
    gPath.SetProgramFolder(fRoot->FilePath(QStringLiteral("program/")));
    // The Courses folder is created here because containers are written straight into it.
    QDir().mkpath(gPath.CoursesFolder());
    tCourseConfig::Initialize();
  }
  void TearDown() override
  {
    // Uninitialises the configuration before gPath is reset and the base fixture removes fRoot,
    // the reverse of SetUp.
    tCourseConfig::UnInitialize();
    gPath.Init();
    kvCourseTest::tCourseTest::TearDown();
  }

  // Containers live directly in the courses folder and are named by their prefix plus ".tut".
  QString ContainerPath(const QString& aPrefix) const { return gPath.CoursesFolder() + aPrefix + ".tut"; }

  // Reads Course.config out of the container and adds the parsed record to tCourseConfig; if the
  // config does not parse, it returns false and nothing is added.
  static bool Register(const QString& aPath)
  {
    const std::unique_ptr<QBuffer> stream = tCourseContainer::LoadCourseConfig(aPath);
    tCourseConfigRec rec;
    if (!tCourseConfig::LoadCourseConfig(stream.get(), rec))
      return false;
    tCourseConfig::Add(rec);
    return true;
  }

  // A mixed course titled aTitle with one chord lesson, as lv71 bytes.
  static QByteArray CourseBytes(const char* aTitle)
  {
    // One module and one chord lesson are enough to keep the course from being empty.
    tFileCourse course;
    course.Header().InitNewCourse("Ann");
    course.Header().fTitle = aTitle;
    course.GetModuleList(tExerciseID::excNone).AddModule(std::make_unique<tCourseModule>(0, tExerciseID::excNone, "M"));
    auto lesson = tCourseLesson::CreateForExercise(tExerciseID::excChordId);
    lesson->SetModuleIndex(0);
    course.AddLesson(std::move(lesson));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The save is checked with EXPECT, so a failure is reported while the bytes are still
    // returned.
    EXPECT_TRUE(course.SaveCourseToStream(buffer, tLessonVersion::lv71));
    return buffer.data();
  }

  // Writes aBytes to aName under fRoot, truncating any earlier file, and returns the full path.
  QString WriteCourseFile(const QString& aName, const QByteArray& aBytes) const
  {
    const QString path = fRoot->FilePath(aName);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(aBytes);
    return path;
  }

  // A standard course container "Piano.tut" of category StandardSomeFree; its course path.
  QString StandardContainer()
  {
    tConfigText config;
    config.ContainerType = "FullCourses";
    config.Languages = "English_US";
    config.Assets = {};
    const QString path = ContainerPath("Piano");
    EXPECT_TRUE(
        WriteZip(path, {{"Course.config", ConfigXml(config)}, {"Course_English_US.tut", CourseBytes("Piano")}}));
    EXPECT_TRUE(Register(path));
    // The "::English_US" suffix picks the course of that language out of the container.
    return path + "::English_US";
  }

  // Serialises an empty tCourseAssets, which is enough for a Course.assets entry.
  static QByteArray AssetBytes()
  {
    tCourseAssets assets;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    assets.SaveToStream(buffer);
    return buffer.data();
  }

  // A 2x2 blue PNG whose bytes must come back unchanged from the asset store.
  static QByteArray Png()
  {
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
  }
};

TEST_F(tCourseOpsTest, AFullCoursesContainerGivesOnlyTheCourseOfItsLanguage)
{
  tConfigText config;
  config.ContainerType = "FullCourses";
  config.Assets = {};
  const QString path = ContainerPath("Piano");
  ASSERT_TRUE(WriteZip(path, {{"Course.config", ConfigXml(config)},
                              {"Course_English_US.tut", CourseBytes("Piano")},
                              {"Course_Deutsch.tut", CourseBytes("Klavier")}}));
  ASSERT_TRUE(Register(path));

  tWarnCatcher warnings;
  tCourse course;
  tLessonVersion version{};
  // The "::Deutsch" suffix loads only the Course_Deutsch.tut entry, and the version of its stream
  // comes back through the out parameter.
  ASSERT_TRUE(course.LoadFromFile(path + "::Deutsch", version));
  EXPECT_EQ(version, tLessonVersion::lv71);
  EXPECT_EQ(course.Header().fTitle, "Klavier");
  EXPECT_EQ(course.GetFilePath(), path + "::Deutsch");
  EXPECT_EQ(course.Header().fCourseLanguage, "Deutsch");
  // The category comes from the registered config: StandardSomeFree for this FullCourses
  // container.
  EXPECT_EQ(course.GetCourseCategory(), tCourseCategory::ccStandardSomeFree);
  EXPECT_TRUE(course.Header().fIsFullCourseLoaded);
  // No asset was configured, so fAssets stays null.
  EXPECT_EQ(course.Header().fAssets, nullptr);
  EXPECT_EQ(warnings.Count(), 0);

  // A plain course file loads as a file: no category, its own path.
  const QString file = fRoot->FilePath("own.kvc");
  {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(CourseBytes("Own"));
  }
  tCourse plain;
  ASSERT_TRUE(plain.LoadFromFile(file, version));
  EXPECT_EQ(plain.GetFilePath(), file);
  EXPECT_EQ(plain.GetCourseCategory(), tCourseCategory::ccNotSet);
  EXPECT_TRUE(plain.Header().fIsFullCourseLoaded);

  // A damaged course stream fails the load, with the warning naming the container.
  ASSERT_TRUE(WriteZip(path, {{"Course.config", ConfigXml(config)}, {"Course_English_US.tut", "not a course"}}));
  tCourse damaged;
  EXPECT_FALSE(damaged.LoadFromFile(path + "::English_US", version));
  EXPECT_FALSE(damaged.Header().fIsFullCourseLoaded);
  ASSERT_EQ(warnings.Count(), 1);
  // The warning carries the container type, the component type and the container path without the
  // language suffix.
  EXPECT_EQ(warnings.Messages().first(), "tCourse.LoadFromCourseComponent: error LoadCourseFromStream failed "
                                         "ContainerType:FullCourses ComponentType:Course Path:" +
                                             path);
}

TEST_F(tCourseOpsTest, AssetContainersNeedTheirImages)
{
  tConfigText config;
  config.Prefix = "Violin";
  config.ContainerType = "FullCoursesAssets";
  config.Languages = "English_US";
  // The config names an icon asset at images/icon.png, so the zip must hold that entry.
  config.Assets = {"icon=images/icon.png"};
  const QString path = ContainerPath("Violin");
  const QByteArray png = Png();
  ASSERT_TRUE(WriteZip(path, {{"Course.config", ConfigXml(config)},
                              {"Course_English_US.tut", CourseBytes("Violin")},
                              {"Course.assets", AssetBytes()},
                              {"images/icon.png", png}}));
  ASSERT_TRUE(Register(path));

  tCourse course;
  tLessonVersion version{};
  ASSERT_TRUE(course.LoadFromFile(path + "::English_US", version));
  ASSERT_NE(course.Header().fAssets, nullptr);
  QByteArray icon;
  // The asset is looked up by its key "icon", not by its path in the zip.
  course.Header().fAssets->GetAssetBytes("icon", icon);
  EXPECT_EQ(icon, png);
  EXPECT_EQ(course.Header().fCourseConfig.CourseContainerType, tCourseContainerType::cctFullCoursesAssets);

  // Without its picture the container does not load.
  ASSERT_TRUE(WriteZip(path, {{"Course.config", ConfigXml(config)},
                              {"Course_English_US.tut", CourseBytes("Violin")},
                              {"Course.assets", AssetBytes()}}));
  tWarnCatcher warnings;
  tCourse without;
  EXPECT_FALSE(without.LoadFromFile(path + "::English_US", version));
  EXPECT_FALSE(without.Header().fIsFullCourseLoaded);
  // After the failed load, fAssets still exists but holds no asset.
  EXPECT_EQ(without.Header().fAssets->Count(), 0);
}

TEST_F(tCourseOpsTest, StepsToTheNextLesson)
{
  // Modules of 2, 0 and 1 lessons.
  tCourse course;
  course.Header().InitNewCourse("Ann");
  tCourseModuleList& list = course.GetModuleList(tExerciseID::excNone);
  for (int m = 0; m < 3; ++m)
    list.AddModule(std::make_unique<tCourseModule>(m, tExerciseID::excNone, "M"));
  for (int m : {0, 0, 2}) {
    auto lesson = tCourseLesson::CreateForExercise(tExerciseID::excIntvalId);
    lesson->SetModuleIndex(m);
    course.AddLesson(std::move(lesson));
  }
  course.SetActiveExerciseID(tExerciseID::excNone);

  // From, expected result, expected position.
  const std::vector<std::tuple<tModuleNLesson, bool, tModuleNLesson>> cases{
      {{0, 0}, true, {0, 1}},   // within the module
      {{0, 1}, true, {1, 0}},   // last of module 0: the next module, also an empty one
      {{1, 0}, true, {2, 0}},   // an empty module steps on
      {{2, 0}, false, {2, 0}},  // last lesson of the last module
  };
  // Each case steps once from "from"; where the step fails, the position is left unchanged.
  for (const auto& [from, result, to] : cases) {
    tModuleNLesson position = from;
    EXPECT_EQ(course.SafeIncrementModuleAndLesson(position), result) << from.Module << "/" << from.Lesson;
    EXPECT_EQ(position, to) << from.Module << "/" << from.Lesson;
  }

  tWarnCatcher warnings;
  // Module 3 does not exist, so the call returns false and warns instead of raising.
  tModuleNLesson beyond{3, 0};
  EXPECT_FALSE(course.SafeIncrementModuleAndLesson(beyond));
  EXPECT_EQ(warnings.Messages(),
            QStringList({"tCourse.SafeIncrementModuleAndLesson: out of range: aModuleAndLesson.Module=3"}));
}

TEST_F(tCourseOpsTest, TheCacheLoadsEachPathOnceAndChecksCategories)
{
  using enum tCourseCategory;
  tCourseCache cache;
  tLessonVersion version{};
  tWarnCatcher warnings;
  const QString file = WriteCourseFile("own.kvc", CourseBytes("Own"));
  // A path not yet cached is loaded and takes the category that was asked for.
  tCourse* own = cache.GetCourse(file, ccUserAssigned, true, version);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(version, tLessonVersion::lv71);
  EXPECT_EQ(own->GetCourseCategory(), ccUserAssigned);
  // Cached courses come back as they are, whatever category is asked for.
  EXPECT_EQ(cache.GetCourse(file, ccPersonalAssigned, true, version), own);
  EXPECT_EQ(own->GetCourseCategory(), ccUserAssigned);
  EXPECT_EQ(cache.Count(), 1);
  EXPECT_EQ(cache.GetCourseTitle(file, ccUserAssigned), "Own");
  EXPECT_EQ(cache.GetCourseIDFromPath(file, ccUserAssigned), own->Header().GetUniqueCourseID());
  EXPECT_TRUE(cache.CourseExists(file, ccUserAssigned, true));

  // A standard course is refused under another category and not cached.
  const QString standard = StandardContainer();
  // The registered category, StandardSomeFree, does not match UserAssigned, so the load is refused
  // with a warning that names both.
  EXPECT_EQ(cache.GetCourse(standard, ccUserAssigned, true, version), nullptr);
  EXPECT_EQ(cache.Count(), 1);
  EXPECT_FALSE(cache.CourseExists(standard, ccStandardSomeFree, true));
  tCourse* piano = cache.GetCourse(standard, ccStandardSomeFree, true, version);
  ASSERT_NE(piano, nullptr);
  EXPECT_EQ(cache.FindCourse(standard), piano);

  // Paths without a folder and files that are not there give nothing; a failed load is not kept.
  EXPECT_EQ(cache.GetCourse("own.kvc", ccUserAssigned, true, version), nullptr);
  EXPECT_EQ(cache.GetCourse(fRoot->FilePath("none.kvc"), ccUserAssigned, true, version), nullptr);
  // Lookups compare paths exactly, so the upper-cased path finds nothing.
  EXPECT_EQ(cache.FindCourse(file.toUpper()), nullptr);
  EXPECT_EQ(cache.Count(), 2);
  EXPECT_EQ(warnings.Messages(),
            QStringList({"tCourseCache.GetCourse: CourseCategory:UserAssigned     (StandardSomeFree) Path:" + standard,
                         "tCourseCache.GetCourse: CourseCategory:UserAssigned     Invalid Path:own.kvc"}));
}

TEST_F(tCourseOpsTest, AssignedCoursesAreSoughtUnderValidNamesInTheCloudCache)
{
  // Logging in gives a cloud cache folder to write into.
  gPath.SetCloudAccountLoggedIn(true, "ann", tCloudApiVersion::cavApi12);
  const QString folder = gPath.GetCloudCacheFolderPath();
  ASSERT_FALSE(folder.isEmpty());
  QFile out(folder + "Ann course.kvc");
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(CourseBytes("Assigned"));
  out.close();

  tCourseCache cache;
  tLessonVersion version{};
  // For a personal assigned course, the requested name with "?" leads to "Ann course.kvc" on disk,
  // and the course keeps that name as its path.
  tCourse* course = cache.GetCourse(folder + "Ann course?.kvc", tCourseCategory::ccPersonalAssigned, true, version);
  ASSERT_NE(course, nullptr);
  EXPECT_EQ(course->GetFilePath(), folder + "Ann course.kvc");
  // A user-opened file keeps its name as it is.
  EXPECT_EQ(cache.GetCourse(folder + "Ann course?.kvc", tCourseCategory::ccUserAssigned, true, version), nullptr);
  // Logs out again, so the global path state no longer has a cloud account.
  gPath.SetCloudAccountLoggedIn(false, QString(), tCloudApiVersion::cavApi12);
}

TEST_F(tCourseOpsTest, TheCacheDropsUserAndListedCourses)
{
  using enum tCourseCategory;
  tCourseCache cache;
  tLessonVersion version{};
  const QString standard = StandardContainer();
  ASSERT_NE(cache.GetCourse(standard, ccStandardSomeFree, true, version), nullptr);
  const QString a = WriteCourseFile("a.kvc", CourseBytes("A"));
  const QString b = WriteCourseFile("b.kvc", CourseBytes("B"));
  const QString c = WriteCourseFile("c.kvc", CourseBytes("C"));
  tCourse* courseA = cache.GetCourse(a, ccPersonalAssigned, true, version);
  ASSERT_NE(courseA, nullptr);
  ASSERT_NE(cache.GetCourse(b, ccClassAssigned, true, version), nullptr);
  ASSERT_NE(cache.GetCourse(c, ccCustomized, true, version), nullptr);
  // Under API 12, a course in the list is named by its unique course ID written as decimal text.
  const QString idOfA = QString::number(courseA->Header().GetUniqueCourseID());

  // Before API 12 a number is a file name like any other.
  cache.RemoveCoursesInList(tCloudApiVersion::cavApi11, {idOfA, "b.kvc", "Piano.tut"});
  EXPECT_NE(cache.FindCourse(a), nullptr);
  // "b.kvc" matches by file name and is dropped, while the ID of a does not match under API 11.
  EXPECT_EQ(cache.FindCourse(b), nullptr);
  ASSERT_NE(cache.GetCourse(b, ccClassAssigned, true, version), nullptr);
  // Under API 12 the ID drops a, while c, a customised course, and the standard Piano.tut stay.
  cache.RemoveCoursesInList(tCloudApiVersion::cavApi12, {idOfA, "b.kvc", "c.kvc", "Piano.tut"});
  EXPECT_EQ(cache.FindCourse(a), nullptr);
  EXPECT_EQ(cache.FindCourse(b), nullptr);
  EXPECT_NE(cache.FindCourse(c), nullptr);  // customised courses are not assigned ones
  EXPECT_NE(cache.FindCourse(standard), nullptr);

  ASSERT_NE(cache.GetCourse(a, ccUserAssigned, true, version), nullptr);
  // ClearUserCourses leaves only the standard course in the cache.
  cache.ClearUserCourses();
  EXPECT_EQ(cache.Count(), 1);
  EXPECT_NE(cache.FindCourse(standard), nullptr);
}

TEST_F(tCourseOpsTest, ReloadingKeepsTheObjectAndAFailureKeepsItsContent)
{
  tCourseCache cache;
  tLessonVersion version{};
  const QString file = WriteCourseFile("own.kvc", CourseBytes("Before"));
  tCourse* course = cache.GetCourse(file, tCourseCategory::ccUserAssigned, true, version);
  ASSERT_NE(course, nullptr);

  WriteCourseFile("own.kvc", CourseBytes("After"));
  // ReloadCourse loads into the same tCourse object, so the pointer held here stays valid.
  cache.ReloadCourse(file);
  EXPECT_EQ(cache.FindCourse(file), course);
  EXPECT_EQ(course->Header().fTitle, "After");
  EXPECT_EQ(course->GetFilePath(), file);
  // The category of its own configuration: none for a plain file.
  EXPECT_EQ(course->GetCourseCategory(), tCourseCategory::ccNotSet);
  EXPECT_EQ(course->GetActiveModuleList()->Count(), 1);

  tReports reports;
  // With a damaged file the reload fails, and the course keeps the title and path of its last good
  // load.
  WriteCourseFile("own.kvc", "damaged");
  cache.ReloadCourse(file);
  EXPECT_EQ(course->Header().fTitle, "After");
  EXPECT_EQ(course->GetFilePath(), file);
  EXPECT_EQ(cache.GetCourse(file, tCourseCategory::ccUserAssigned, true, version), course);
  EXPECT_EQ(cache.Count(), 1);
  // The loader reports the damaged file; the cache adds its own warning.
  const QStringList told = reports.Take();
  // Exactly one cache warning is expected among the collected reports.
  EXPECT_TRUE(told.filter("tCourseCache.ReloadCourse: Failed to reload Course:" + file).size() == 1)
      << told.join("\n").toStdString();

  // Paths that are not cached change nothing.
  cache.ReloadCourse(fRoot->FilePath("none.kvc"));
  EXPECT_EQ(cache.Count(), 1);
}

}  // namespace
