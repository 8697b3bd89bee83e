/*
 * Builds the inputs the standard-course tests feed to the loader: a configuration XML filled from
 * tStdConfig, a lv71 course stream made through tFileCourse and saved to memory, PNG bytes, and
 * ZIP containers. tStdCourseTest runs on top of the model fixture, points gPath at the temporary
 * root's program folder and empties gCourseCache before each test. WriteStdContainer joins the
 * pieces by pairing the XML with one course stream per language and zipping them at ContainerPath.
 * TearDown undoes hooks, cache, standard courses and paths, in that order, before the base fixture
 * drops the tone library and the root.
 */
#pragma once
// Shared pieces of the standard-course tests: a fixture whose program folder's "Courses/" holds
// the containers a test writes, with the course cache, the registry and the hooks reset around
// each test; configuration documents and small course streams made to order.

#include "courses/kvCourseFixtures.h"
#include "courses/kvCourseModelFixtures.h"
#include "courses/uCourse.h"
#include "courses/uCourseCache.h"
#include "courses/uCourseHooks.h"
#include "courses/uStandardCourses.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

namespace kvStdCourseTest {

// The defaults give one English_US course with no assets; each field is substituted into
// StdConfigXml.
struct tStdConfig
{
  QString Prefix = QStringLiteral("Piano");
  QString IndexId = QStringLiteral("Standard");
  QString Category = QStringLiteral("StandardCourse");
  QString ContainerType = QStringLiteral("FullCourses");
  QString XmlId = QStringLiteral("piano");
  QString Visibility = QStringLiteral("Always");
  QString Languages = QStringLiteral("English_US");
  // "name=path" pairs.
  QStringList Assets = {};
};

// The template uses %2 three times, and the multi-argument QString::arg replaces every occurrence,
// so Prefix becomes CourseIdStr, CoursePrefix and XmlCourseId at once. Each asset splits at its
// first '=', so "icon=images/a=b.png" gives name "icon" and path "images/a=b.png". With no assets
// the element stays empty.
inline QByteArray StdConfigXml(const tStdConfig& aConfig)
{
  QString assets;
  for (const QString& a : aConfig.Assets)
    assets += QStringLiteral("      <asset name=\"%1\">%2</asset>\n").arg(a.section('=', 0, 0), a.section('=', 1));
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                        "<courseconfig version=\"1.0\">\n"
                        "  <coursecontainer version=\"1.0\"/>\n"
                        "  <course type=\"install\">\n"
                        "    <configs>\n"
                        "      <config name=\"Valid\">TRUE</config>\n"
                        "      <config name=\"CourseVersion\">1.0</config>\n"
                        "      <config name=\"CourseIndexId\">%1</config>\n"
                        "      <config name=\"CourseIdStr\">%2</config>\n"
                        "      <config name=\"CourseCategory\">%3</config>\n"
                        "      <config name=\"CourseContainerType\">%4</config>\n"
                        "      <config name=\"CoursePrefix\">%2</config>\n"
                        "      <config name=\"XmlId\">%5</config>\n"
                        "      <config name=\"XmlCourseId\">%2</config>\n"
                        "      <config name=\"DefaultVisibility\">%6</config>\n"
                        "      <config name=\"CourseLanguages\">%7</config>\n"
                        "    </configs>\n"
                        "    <assets>\n%8    </assets>\n"
                        "  </course>\n"
                        "</courseconfig>\n")
      .arg(aConfig.IndexId, aConfig.Prefix, aConfig.Category, aConfig.ContainerType, aConfig.XmlId, aConfig.Visibility,
           aConfig.Languages, assets)
      .toUtf8();
}

// A course stream (lv71): titled aTitle, mixed with one module "Basics" of two interval lessons
// "First" and "Second", or by exercise with the same module in the interval list; with aIcon (PNG
// bytes) the course carries it as its home-screen icon.
inline QByteArray SmallCourseBytes(const QString& aTitle, bool aByExercise = false, const QByteArray& aIcon = {})
{
  tFileCourse course;
  course.Header().InitNewCourse("Korvane");
  course.Header().fTitle = aTitle;
  // The module goes into the list chosen here (excNone when mixed, the interval list when by
  // exercise), and both lessons refer to it by index 0 of that list.
  const tExerciseID list = aByExercise ? tExerciseID::excIntvalId : tExerciseID::excNone;
  if (aByExercise)
    course.Header().fOrganizeType = tOrganizeType::ttOrganizeByExercise;
  course.GetModuleList(list).AddModule(std::make_unique<tCourseModule>(0, list, QStringLiteral("Basics")));
  for (const char* title : {"First", "Second"}) {
    auto lesson = tCourseLesson::CreateForExercise(tExerciseID::excIntvalId);
    lesson->SetModuleIndex(0);
    lesson->SetTitle(QString::fromLatin1(title));
    course.AddLesson(std::move(lesson));
  }
  // An empty aIcon leaves the header's assets as they are, and only a given icon creates a new
  // tCourseAssets.
  if (!aIcon.isEmpty()) {
    course.Header().fAssets = std::make_unique<tCourseAssets>();
    QByteArray bytes = aIcon;
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    course.Header().fAssets->LoadAssetFromStream(CourseAssetName(tCourseAssetImageIndex::caiHomeScreenIcon),
                                                 tAssetDataType::atPNG, &stream);
  }
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  // EXPECT rather than ASSERT, because ASSERT cannot return from a function that returns a value;
  // a failed save still returns whatever the buffer holds.
  EXPECT_TRUE(course.SaveCourseToStream(buffer, tLessonVersion::lv71));
  return buffer.data();
}

// A square aSize by aSize image filled with aColor and encoded as PNG, for example 4 by 4 with the
// default size.
inline QByteArray PngBytes(const QColor& aColor, int aSize = 4)
{
  QImage image(aSize, aSize, QImage::Format_ARGB32);
  image.fill(aColor);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return buffer.data();
}

class tStdCourseTest : public kvCourseTest::tCourseTest
{
protected:
  // The base SetUp comes first so that fRoot exists, and the Courses folder is created so that
  // containers can be written into it.
  void SetUp() override
  {
    kvCourseTest::tCourseTest::SetUp();
    gPath.Init();
    gPath.SetProgramFolder(fRoot->FilePath(QStringLiteral("program/")));
    QDir().mkpath(gPath.CoursesFolder());
    gCourseCache.Clear();
  }
  // The cache is cleared before the standard courses are uninitialised, and gPath is reset before
  // the base TearDown removes the temporary root.
  void TearDown() override
  {
    UnInstallCourseHooks();
    gCourseCache.Clear();
    tStandardCourses::UnInitialize();
    gPath.Init();
    kvCourseTest::tCourseTest::TearDown();
  }

  // Plain concatenation, so the prefix "Piano" gives the courses folder followed directly by
  // "Piano.tut".
  static QString ContainerPath(const QString& aPrefix) { return gPath.CoursesFolder() + aPrefix + ".tut"; }

  // A FullCourses container of the configuration with one course stream per language, titled
  // "<prefix> <language>"; its container path.
  static QString WriteStdContainer(const tStdConfig& aConfig)
  {
    // Languages split at ';': the default "English_US" adds Course_English_US.tut with a course
    // titled "Piano English_US", and "English_US;Deutsch" adds two streams.
    tZipEntries entries{{QStringLiteral("Course.config"), StdConfigXml(aConfig)}};
    for (const QString& language : aConfig.Languages.split(';'))
      entries.push_back(
          {QStringLiteral("Course_%1.tut").arg(language), SmallCourseBytes(aConfig.Prefix + ' ' + language)});
    const QString path = ContainerPath(aConfig.Prefix);
    EXPECT_TRUE(WriteZip(path, entries));
    return path;
  }

  // Writes under the temporary root, not the courses folder, and returns the path even when
  // opening fails.
  QString WriteCourseFile(const QString& aName, const QByteArray& aBytes) const
  {
    const QString path = fRoot->FilePath(aName);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(aBytes);
    return path;
  }
};

}  // namespace kvStdCourseTest
