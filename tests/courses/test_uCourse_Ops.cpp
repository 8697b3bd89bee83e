#include "courses/kvCourseFixtures.h"
#include "courses/kvCourseModelFixtures.h"
#include "courses/uCourseContainer.h"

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
    kvCourseTest::tCourseTest::SetUp();
    gPath.Init();
    gPath.SetProgramFolder(fRoot->FilePath(QStringLiteral("program/")));
    QDir().mkpath(gPath.CoursesFolder());
    tCourseConfig::Initialize();
  }
  void TearDown() override
  {
    tCourseConfig::UnInitialize();
    gPath.Init();
    kvCourseTest::tCourseTest::TearDown();
  }

  QString ContainerPath(const QString& aPrefix) const { return gPath.CoursesFolder() + aPrefix + ".tut"; }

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
    tFileCourse course;
    course.Header().InitNewCourse("Ann");
    course.Header().fTitle = aTitle;
    course.GetModuleList(tExerciseID::excNone).AddModule(std::make_unique<tCourseModule>(0, tExerciseID::excNone, "M"));
    auto lesson = tCourseLesson::CreateForExercise(tExerciseID::excChordId);
    lesson->SetModuleIndex(0);
    course.AddLesson(std::move(lesson));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(course.SaveCourseToStream(buffer, tLessonVersion::lv71));
    return buffer.data();
  }

  static QByteArray AssetBytes()
  {
    tCourseAssets assets;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    assets.SaveToStream(buffer);
    return buffer.data();
  }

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
  ASSERT_TRUE(course.LoadFromFile(path + "::Deutsch", version));
  EXPECT_EQ(version, tLessonVersion::lv71);
  EXPECT_EQ(course.Header().fTitle, "Klavier");
  EXPECT_EQ(course.GetFilePath(), path + "::Deutsch");
  EXPECT_EQ(course.Header().fCourseLanguage, "Deutsch");
  EXPECT_EQ(course.GetCourseCategory(), tCourseCategory::ccStandardSomeFree);
  EXPECT_TRUE(course.Header().fIsFullCourseLoaded);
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
  for (const auto& [from, result, to] : cases) {
    tModuleNLesson position = from;
    EXPECT_EQ(course.SafeIncrementModuleAndLesson(position), result) << from.Module << "/" << from.Lesson;
    EXPECT_EQ(position, to) << from.Module << "/" << from.Lesson;
  }

  tWarnCatcher warnings;
  tModuleNLesson beyond{3, 0};
  EXPECT_FALSE(course.SafeIncrementModuleAndLesson(beyond));
  EXPECT_EQ(warnings.Messages(),
            QStringList({"tCourse.SafeIncrementModuleAndLesson: out of range: aModuleAndLesson.Module=3"}));
}

}  // namespace
