/*
 * Tests the course path rules of tCourseFormat and the reading of ZIP course containers by
 * tCourseContainer. WriteZip builds a ".tut" archive of named entries. Register loads its
 * "Course.config" entry through tCourseContainer::LoadCourseConfig and adds the record to the
 * shared tCourseConfig list. CourseContainerComponents then picks entries by language and
 * component type, but it needs the container's record in that list first: an unregistered
 * container yields nothing and a "Valid:0" warning. The tests also check size limits, damaged
 * entries and the add, get, count and clear rules of tCourseContainerComponents.
 */
#include "courses/uCourseContainer.h"

#include "courses/kvCourseFixtures.h"
#include "courses/uCourseTextParser.h"
#include "support/kvProgStrLines.h"
#include "support/kvWarnCatcher.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using enum tCourseComponentType;
using enum tCourseContainerType;

class tCourseContainerTest : public tCourseTest
{
protected:
  // The same form as tCourseConfigRec::CoursePath, so a registered record with this prefix is
  // found by its container path.
  QString ContainerPath(const QString& aPrefix) const { return gPath.CoursesFolder() + aPrefix + ".tut"; }

  // Reads the container's configuration into the list, as the standard-course registry does.
  bool Register(const QString& aPath)
  {
    // The stream may be null; the QIODevice overload then returns false with a warning, and the
    // unique_ptr owns whatever buffer is returned.
    const std::unique_ptr<QBuffer> stream = tCourseContainer::LoadCourseConfig(aPath);
    tCourseConfigRec rec;
    if (!tCourseConfig::LoadCourseConfig(stream.get(), rec))
      return false;
    tCourseConfig::Add(rec);
    return true;
  }

  // Flattens each component to "type:name:path:first 20 bytes", so whole lists compare in one
  // assertion; for images, Path holds the entry path rather than the container path.
  static QStringList Names(const tCourseContainerComponents& aComponents)
  {
    QStringList names;
    for (const tCourseContainerComponent& c : aComponents.Components)
      names << CourseComponentTypeToStr(c.ComponentType) + ":" + c.Name + ":" + c.Path + ":" +
                   QString::fromUtf8(c.Stream.left(20));
    return names;
  }
};

// A real 2x2 PNG image, so the tests can check that image entries arrive intact through
// QImage::fromData.
QByteArray Png()
{
  QImage image(2, 2, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return buffer.data();
}

// Holds CRLF line ends and non-ASCII letters, so the round trip through UTF-8 and line splitting
// is put to the test.
tCourseText CourseText()
{
  tCourseText text;
  text.CourseTitle = "Piano";
  text.CourseDescription = "Basics\r\nfor beginners – naïve ones too";
  text.Activities[tExerciseID::excChordId].Groups = {{"Triads", {{"Major and minor", "Listen.\r\nSing."}}}};
  return text;
}

// Joins the exported lines with CRLF and encodes them as UTF-8, the form written into the
// ".language" entries.
QByteArray TextBytes(const tCourseText& aText)
{
  QStringList lines;
  aText.ExportToStringList(lines);
  return lines.join("\r\n").toUtf8();
}

TEST(tCourseFormatTest, CoursePathsAndComponentNames)
{
  tWarnCatcher warnings;
  const QString c = "/opt/Korvane/Courses/";
  // The language is taken from the "Course_<language>.tut" file name or from the "::" suffix; a
  // plain "Course.tut" has none.
  EXPECT_EQ(tCourseFormat::GetLanguage(c + "Course_English_US.tut"), "English_US");
  EXPECT_EQ(tCourseFormat::GetLanguage(c + "Course.tut"), "");
  EXPECT_EQ(tCourseFormat::GetLanguage(c + "Piano.tut::Deutsch"), "Deutsch");
  // The stem before "tut_" plus ".tut" rebuilds the container path: "Pianotut_Deutsch.tut" becomes
  // "Piano.tut".
  EXPECT_EQ(tCourseFormat::StripLanguage(c + "Pianotut_Deutsch.tut"), c + "Piano.tut");
  EXPECT_EQ(tCourseFormat::StripLanguage(c + "Piano.tut::Deutsch"), c + "Piano.tut");
  EXPECT_EQ(tCourseFormat::ContainerBaseName(c + "Piano.tut"), "Piano");
  // The course component path goes the other way: "Piano" + "tut_" + "Deutsch" + ".tut"; the
  // language component is "Piano_Deutsch.language".
  EXPECT_EQ(tCourseFormat::GetCourseComponentPath(c + "Piano.tut::Deutsch", ccpCourse, "Deutsch", true),
            c + "Pianotut_Deutsch.tut");
  EXPECT_EQ(tCourseFormat::GetCourseComponentPath(c + "Piano.tut", ccpLanguage, "Deutsch", true),
            c + "Piano_Deutsch.language");
  EXPECT_TRUE(tCourseFormat::IsComponentPath(c + "Piano.assets", ccpAssets));
  // Suffixes match with letter case, so ".ASSETS" is not an assets path.
  EXPECT_FALSE(tCourseFormat::IsComponentPath(c + "Piano.ASSETS", ccpAssets));
  EXPECT_EQ(warnings.Count(), 0);

  // No stem: neither "tut_" nor ".tut", or the path starts with it.
  for (const QString& path : {c + "Piano.zip", QString("tut_Deutsch.tut"), QString(".tut")}) {
    SCOPED_TRACE(path.toStdString());
    warnings.Clear();
    // Each of these paths gives an empty result with one warning naming both markers.
    EXPECT_EQ(tCourseFormat::GetCourseComponentPath(path, ccpConfig, "", false), "");
    EXPECT_TRUE(warnings.Contains("tCourseFormat.GetCourseComponentPath: cStdCourseFileId:tut_ and "
                                  "cCourseFileExtension:.tut not found aCoursePath:" +
                                  path));
  }
  warnings.Clear();
  // Without a "::" delimiter, Path returns an empty string and warns.
  EXPECT_EQ(tCourseFormat::Path(c + "Piano.tut"), "");
  EXPECT_TRUE(warnings.Contains("tCourseFormat.Path: cStdCourseLanguageDelimiter::: not found"));

  // Entry names inside the container.
  const QString german = c + "Piano.tut::Deutsch";
  // Entry names never contain the container's name: only full courses with the flag set get
  // "Course_<language>.tut"; language entries are "<language>.language", and config and assets are
  // always "Course.*".
  EXPECT_EQ(tCourseFormat::ComponentFileName(german, ccpCourse, "Deutsch", true, cctFullCourses), "Course_Deutsch.tut");
  EXPECT_EQ(tCourseFormat::ComponentFileName(german, ccpCourse, "Deutsch", false, cctComponents), "Course.tut");
  EXPECT_EQ(tCourseFormat::ComponentFileName(german, ccpLanguage, "Deutsch", true, cctComponents), "Deutsch.language");
  EXPECT_EQ(tCourseFormat::ComponentFileName(german, ccpAssets, "Deutsch", false, cctComponents), "Course.assets");
  EXPECT_EQ(tCourseFormat::ComponentFileName(german, ccpConfig, "", false, cctComponents), "Course.config");
  EXPECT_EQ(tCourseFormat::ComponentFileName(german, ccpAssets, "", false, cctFullCoursesAssets), "Course.assets");
  // A container whose base name also occurs in a suffix ("a" in ".assets", "t" in ".tut").
  EXPECT_EQ(tCourseFormat::ComponentFileName(c + "a.tut", ccpAssets, "", false, cctComponents), "Course.assets");
  EXPECT_EQ(tCourseFormat::ComponentFileName(c + "t.tut", ccpCourse, "", false, cctComponents), "Course.tut");
  EXPECT_EQ(tCourseFormat::ComponentFileName(c + "g.tut::De", ccpLanguage, "De", true, cctComponents), "De.language");
}

TEST(tCourseFormatTest, FolderNamesNeverCutThePath)
{
  // Folders may hold "::", "tut_" or ".tut" here; only the file name counts.
  tWarnCatcher warnings;
  // Each folder holds one of the markers "::", "tut_", ".tut" or a '_' with a '.', and all checks
  // must give the results of a plain folder.
  for (const QString folder : {"/data/a::b/", "/data/tut_x/", "/data/old.tut/", "/data/x_y.z/"}) {
    SCOPED_TRACE(folder.toStdString());
    const QString file = folder + "Piano.tut";
    EXPECT_FALSE(tCourseFormat::HasLanguage(file));
    EXPECT_EQ(tCourseFormat::ContainerFilePath(file), file);
    EXPECT_EQ(tCourseFormat::GetLanguage(file), "");
    EXPECT_EQ(tCourseFormat::StripLanguage(file), file);
    EXPECT_EQ(tCourseFormat::RemoveFileLanguage(file), file);
    EXPECT_EQ(tCourseFormat::GetCourseComponentPath(file, ccpConfig, "", false), folder + "Piano.config");

    const QString withLanguage = file + "::Deutsch";
    EXPECT_TRUE(tCourseFormat::HasLanguage(withLanguage));
    EXPECT_EQ(tCourseFormat::Path(withLanguage), file);
    EXPECT_EQ(tCourseFormat::Language(withLanguage), "Deutsch");
    EXPECT_EQ(tCourseFormat::GetLanguage(folder + "Course_English_US.tut"), "English_US");
    EXPECT_EQ(tCourseFormat::StripLanguage(folder + "Pianotut_Deutsch.tut"), file);
    EXPECT_EQ(tCourseFormat::ComponentFileName(withLanguage, ccpCourse, "Deutsch", true, cctFullCourses),
              "Course_Deutsch.tut");
  }
  EXPECT_EQ(warnings.Count(), 0);
}

TEST_F(tCourseContainerTest, FullCoursesGiveTheCourseOfTheLanguage)
{
  tConfigText config;
  // A full-course container with no assets, so no image warnings appear.
  config.ContainerType = "FullCourses";
  config.Assets = {};
  const QString path = ContainerPath("Piano");
  ASSERT_TRUE(WriteZip(path, {{"Course.config", ConfigXml(config)},
                              {"Course_English_US.tut", "english course"},
                              {"Course_Deutsch.tut", "german course"}}));
  ASSERT_TRUE(tCourseContainer::IsContainerFile(path));
  ASSERT_TRUE(Register(path));

  tWarnCatcher warnings;
  tCourseContainerComponents components;
  // Only the course entry for "Deutsch" is returned, and its Path is the container path.
  tCourseContainer::CourseContainerComponents(components, path + "::Deutsch", ccpAll);
  EXPECT_EQ(Names(components), QStringList({"Course:Course_Deutsch.tut:" + path + ":german course"}));
  EXPECT_EQ(components.Language, "Deutsch");
  EXPECT_EQ(components.ContainerType(), cctFullCourses);
  EXPECT_EQ(warnings.Count(), 0);

  // An unknown language falls back to English_US, the first course language of the fixture
  // configuration, with one warning.
  tCourseContainer::CourseContainerComponents(components, path + "::Xx_Test", ccpAll);
  EXPECT_EQ(Names(components), QStringList({"Course:Course_English_US.tut:" + path + ":english course"}));
  EXPECT_EQ(warnings.Messages(), QStringList({"tCourseContainer.CourseContainerComponents: Language:Xx_Test expecting "
                                              "Language:English_US aCoursePath:" +
                                              path + "::Xx_Test"}));

  // Full-course containers have no separate texts or assets.
  tCourseContainer::CourseContainerComponents(components, path + "::Deutsch", ccpLanguage);
  EXPECT_TRUE(components.Components.empty());
  // The returned buffer is already at position 0 and can be read at once.
  const std::unique_ptr<QBuffer> course = tCourseContainer::LoadComponentToStream(path + "::Deutsch", ccpCourse);
  ASSERT_TRUE(course);
  EXPECT_EQ(course->pos(), 0);
  EXPECT_EQ(course->readAll(), "german course");
}

TEST_F(tCourseContainerTest, ComponentsEndToEnd)
{
  tProgStrLines titles{{200, "Chord Identification"}};
  tConfigText config;
  // "back" names an image that the archive lacks, so exactly one warning is expected while "icon"
  // and "logo" load.
  config.Assets = {"icon=images/icon.png", "back=images/back.png", "logo=images/logo.png"};
  const QByteArray png = Png();
  const QByteArray english = TextBytes(CourseText());
  const QString path = ContainerPath("Piano");
  // The configuration entry is encrypted here, while the full-course test stored it as plain XML;
  // both forms register.
  ASSERT_TRUE(WriteZip(path, {{"Course.config", Encrypted(ConfigXml(config))},
                              {"Course.tut", "course stream"},
                              {"English_US.language", english},
                              {"Deutsch.language", TextBytes(tCourseText())},
                              {"Course.assets", "asset records"},
                              {"images/icon.png", png},
                              {"images/logo.png", png}}));
  ASSERT_TRUE(Register(path));
  ASSERT_EQ(tCourseConfig::Count(), 1);
  EXPECT_EQ(tCourseConfig::GetIndexFromCoursePath(path), 0);

  tWarnCatcher warnings;
  tCourseContainerComponents components;
  tCourseContainer::CourseContainerComponents(components, path + "::English_US", ccpAll);
  // The expected order: course, the entry of the asked language only, assets, then the images in
  // asset-list order with missing ones skipped.
  QStringList expected{"Course:Course.tut:" + path + ":course stream",
                       "Language:English_US.language:" + path + ":" + QString::fromUtf8(english.left(20)),
                       "Assets:Course.assets:" + path + ":asset records",
                       "Image:icon:images/icon.png:" + QString::fromUtf8(png.left(20)),
                       "Image:logo:images/logo.png:" + QString::fromUtf8(png.left(20))};
  EXPECT_EQ(Names(components), expected);
  EXPECT_EQ(warnings.Messages(), QStringList({"tCourseContainer.CourseContainerImages: ContainerType:Components "
                                              "ComponentType:Image File:images/back.png not exists aCoursePath:" +
                                              path + "::English_US"}));

  // The language component reads into the text it was made from.
  tCourseContainerComponent language;
  // Index 0 counts only among components of the given type.
  ASSERT_TRUE(components.GetComponent(ccpLanguage, 0, language));
  // Splits on any line end, so the CRLF lines written by TextBytes import cleanly.
  const QStringList lines = QString::fromUtf8(language.Stream).split(QRegularExpression("\r\n|\r|\n"));
  tCourseText text;
  int module = 0, lesson = 0, activity = 0;
  ASSERT_TRUE(ImportFromStringList(lines, text, module, lesson, activity));
  EXPECT_TRUE(text == CourseText()) << text.PrintCourseTextStr().toStdString();
  // Position 3 holds the icon image in the order checked above.
  EXPECT_EQ(QImage::fromData(components.Components[3].Stream).size(), QSize(2, 2));

  // One type at a time; the streams go with FreeStreams.
  tCourseContainer::CourseContainerComponents(components, path + "::Deutsch", ccpImage);
  // Asking for ccpImage returns only the two images found, icon and logo.
  EXPECT_EQ(components.ComponentCount(ccpImage), 2);
  EXPECT_EQ(components.ComponentCount(ccpCourse), 0);
  // Copied before FreeStreams; this copy keeps the bytes once the component's stream is emptied.
  const QByteArray taken = components.Components[0].Stream;
  // Empties the streams but keeps the component records themselves.
  components.FreeStreams();
  EXPECT_TRUE(components.Components[0].Stream.isEmpty());
  EXPECT_EQ(taken, png);
  tCourseContainerComponent none;
  // There are two images, so index 2 fails and none stays ccpNotSet.
  EXPECT_FALSE(components.GetComponent(ccpImage, 2, none));
  EXPECT_EQ(none.ComponentType, ccpNotSet);
}

TEST_F(tCourseContainerTest, ConfigurationOnlyContainers)
{
  // Both type names are expected to come back as cctContentConfig.
  for (const char* type : {"ContentConfig", "SelfContained"}) {
    SCOPED_TRACE(type);
    tCourseConfig::Clear();
    tConfigText config;
    config.ContainerType = type;
    config.Prefix = type;
    const QString path = ContainerPath(type);
    ASSERT_TRUE(WriteZip(path, {{"Course.config", ConfigXml(config)}, {"Course.tut", "x"}, {"Course.assets", "y"}}));
    tCourseContainerComponents components;
    // The configuration entry can be read before the container is registered.
    tCourseContainer::CourseContainerComponents(components, path, ccpConfig);
    ASSERT_EQ(components.Components.size(), 1u);
    EXPECT_EQ(components.Components[0].Name, "Course.config");
    EXPECT_EQ(components.ContainerType(), cctContentConfig);

    ASSERT_TRUE(Register(path));
    tWarnCatcher warnings;
    // Once registered, these types return no components and no warning, even though the archive
    // holds "Course.tut" and "Course.assets".
    tCourseContainer::CourseContainerComponents(components, path + "::English_US", ccpAll);
    EXPECT_TRUE(components.Components.empty());
    EXPECT_EQ(warnings.Count(), 0);
  }
}

TEST_F(tCourseContainerTest, WhatIsNotReadAndWhy)
{
  tWarnCatcher warnings;
  // Not a ZIP archive, or no file at all: an empty record, silently.
  const QString plain = ContainerPath("Plain");
  // The file starts with text, not a ZIP header, so it is no container.
  ASSERT_TRUE(WriteFileBytes(plain, "TUT7 a plain course file"));
  for (const QString& path : {plain, ContainerPath("Missing")}) {
    EXPECT_FALSE(tCourseContainer::IsContainerFile(path));
    tCourseContainerComponents components;
    // Preset so the test shows that the call clears it.
    components.Language = "left over";
    tCourseContainer::CourseContainerComponents(components, path + "::Deutsch", ccpAll);
    EXPECT_TRUE(components.Components.empty());
    EXPECT_EQ(components.ContainerType(), cctNotSet);
    EXPECT_EQ(components.Language, "");
  }
  EXPECT_EQ(warnings.Count(), 0);

  // Entry names are exact: "course.config" is not the configuration.
  const QString lower = ContainerPath("Lower");
  ASSERT_TRUE(WriteZip(lower, {{"course.config", ConfigXml()}}));
  // No entry matches the exact name, so there is no stream and the type stays NotContainer, with
  // the two warnings below.
  EXPECT_FALSE(tCourseContainer::LoadCourseConfig(lower));
  EXPECT_EQ(warnings.Messages(),
            QStringList({"tCourseContainer.CourseContainerComponent: ContainerType:NotContainer ComponentType:Config "
                         "File:Course.config not exists aCoursePath:" +
                             lower,
                         "tCourseContainer.LoadComponentToStream: stream not assigned ContainerType:NotContainer "
                         "ComponentType:Config aCoursePath:" +
                             lower}));

  // A container whose configuration is not in the list yields nothing.
  warnings.Clear();
  tCourseContainerComponents components;
  tCourseContainer::CourseContainerComponents(components, lower + "::Deutsch", ccpAll);
  EXPECT_TRUE(components.Components.empty());
  EXPECT_TRUE(warnings.Contains("tCourseContainer.CourseContainerComponents: Valid:0 Language:Deutsch"));

  // An entry above the bound of its kind is not read; the others are.
  warnings.Clear();
  // The prefix "Piano" matches the fixture configuration, so the registered record's path equals
  // this container's path.
  const QString big = ContainerPath("Piano");
  ASSERT_TRUE(WriteZip(big, {{"Course.config", ConfigXml()},
                             {"Course.tut", "course"},
                             {"Deutsch.language", QByteArray(cCourseLanguageMaxBytes + 1, ' ')},
                             {"Course.assets", "assets"}}));
  ASSERT_TRUE(Register(big));
  tCourseContainer::CourseContainerComponents(components, big + "::Deutsch", ccpAll);
  EXPECT_EQ(Names(components),
            QStringList({"Course:Course.tut:" + big + ":course", "Assets:Course.assets:" + big + ":assets"}));
  EXPECT_TRUE(warnings.Contains("tCourseContainer.CourseContainerComponent: ContainerType:Components "
                                "ComponentType:Language LoadComponentToStream failed aCoursePath:" +
                                big + "::Deutsch"));
}

TEST_F(tCourseContainerTest, ADamagedEntryIsNotRead)
{
  // Stored without compression, so that a byte of the entry can be changed in the file.
  const QString path = ContainerPath("Damaged");
  const QByteArray payload = "CONFIGURATION-PAYLOAD-" + ConfigXml();
  // The last argument stores the entry uncompressed, so the marker text appears as is in the file.
  ASSERT_TRUE(WriteZip(path, {{"Course.config", payload}}, true));
  QByteArray file = ReadFileBytes(path);
  const qsizetype at = file.indexOf("CONFIGURATION-PAYLOAD-");
  ASSERT_GE(at, 0);
  // The entry's data no longer matches what the archive recorded for it, and reading the
  // configuration fails.
  file[at] = 'X';
  ASSERT_TRUE(WriteFileBytes(path, file));
  tWarnCatcher warnings;
  EXPECT_FALSE(tCourseContainer::LoadCourseConfig(path));
  EXPECT_TRUE(warnings.Contains("ComponentType:Config LoadComponentToStream failed"));
}

TEST(tCourseContainerComponentsTest, RecordOperations)
{
  tCourseContainerComponents record;
  tCourseContainerComponent course{ccpCourse, "Course.tut", "/c/P.tut", "bytes"};
  // A second add at index 1 is refused, an add at -1 still succeeds, and an image at index 0 is
  // refused, leaving two course components.
  EXPECT_TRUE(record.AddComponent(course, 1));
  EXPECT_FALSE(record.AddComponent(course, 1));
  EXPECT_TRUE(record.AddComponent(course, -1));
  EXPECT_TRUE(record.AddComponent({ccpImage, "icon", "i.png", "png"}, 0) == false);
  EXPECT_EQ(record.ComponentCount(ccpCourse), 2);
  tCourseContainerComponent second;
  // Index 1 finds the second course component.
  EXPECT_TRUE(record.GetComponent(ccpCourse, 1, second));
  EXPECT_EQ(second.Name, "Course.tut");
  record.SetContainerType(cctComponents);
  record.Language = "Deutsch";
  // Clear also resets the container type and the language.
  record.Clear();
  EXPECT_TRUE(record.Components.empty());
  EXPECT_EQ(record.ContainerType(), cctNotSet);
  EXPECT_EQ(record.Language, "");
}

}  // namespace
