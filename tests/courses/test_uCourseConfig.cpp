/*
 * Tests the course configuration reader and the static list of configuration records that
 * tCourseConfig keeps. XML documents built by the fixture helpers go through ReadConfig or
 * LoadCourseConfig. The tests then check the parsed fields, the derived names, the fallback values
 * of the value parsers and the exact warning texts caught by tWarnCatcher. Later tests fill the
 * shared list with Add and then check Sort, the default index and the look-ups by XML name, XML
 * id, course path and course type. The last test ends with UnInitialize and then Initialize, so
 * the list exists again afterwards.
 */
#include "courses/uCourseConfig.h"

#include "courses/kvCourseFixtures.h"
#include "support/kvWarnCatcher.h"

#include <gtest/gtest.h>

namespace {

using enum tStdCourseIndexId;
using enum tCourseType;

// Adds nothing to tCourseTest; the tests use its fRoot and the helpers it gives them under this
// suite name.
class tCourseConfigTest : public tCourseTest
{};

// The record that the unchanged ConfigXml() document must produce, field by field; its first
// course language is what GetDefaultCourseLanguage is expected to return.
tCourseConfigRec ExpectedPiano()
{
  tCourseConfigRec r;
  r.Valid = true;
  r.CourseVersion = "7.1.3";
  r.CourseIndexId = citEdition4;
  r.CourseIdStr = "piano-basics";
  r.CourseCategory = tCourseCategory::ccStandardSomeFree;
  r.CourseContainerType = tCourseContainerType::cctComponents;
  r.CoursePrefix = "Piano";
  r.XmlId = "pianoBasics";
  r.XmlCourseId = "Piano";
  // Feeds XmlStateIdMigrateFrom, which puts "courseState" in front: "OldPiano" becomes
  // "courseStateOldPiano".
  r.XmlCourseIdMigrateFrom = "OldPiano";
  r.DefaultVisibility = tDefaultVisibility::dfvLanguageMatch;
  r.CourseLanguages = {"English_US", "Deutsch"};
  r.AssetList = {{"icon", "images/icon.png"}, {"back", "images/back.png"}};
  return r;
}

// A minimal valid record carrying only an index id and a prefix, used to fill the static list; the
// prefix defaults to an empty string.
tCourseConfigRec Rec(tStdCourseIndexId aId, const QString& aPrefix = QString())
{
  tCourseConfigRec r;
  r.Valid = true;
  r.CourseIndexId = aId;
  r.CoursePrefix = aPrefix;
  return r;
}

TEST_F(tCourseConfigTest, AHandWrittenDocumentFillsEveryField)
{
  tWarnCatcher warnings;
  tCourseConfigRec rec;
  ASSERT_TRUE(ReadConfig(ConfigXml(), rec));
  // On a mismatch the full printout of the record is shown.
  EXPECT_TRUE(rec.IsEqual(ExpectedPiano())) << rec.PrintStr(true).toStdString();
  EXPECT_EQ(warnings.Messages(), QStringList());
  EXPECT_EQ(rec.CourseType(), ctEdition4);
  EXPECT_EQ(rec.GetDefaultCourseLanguage(), "English_US");
  EXPECT_TRUE(rec.IsCourseLanguage("Deutsch"));
  // Language names are matched with letter case: "deutsch" is not "Deutsch".
  EXPECT_FALSE(rec.IsCourseLanguage("deutsch"));
  // The file name is the prefix plus ".tut", and the path puts the courses folder in front of it.
  EXPECT_EQ(rec.CourseFileName(), "Piano.tut");
  EXPECT_EQ(rec.CoursePath(), gPath.CoursesFolder() + "Piano.tut");
  EXPECT_EQ(rec.XmlStateId(), "courseStatePiano");
  EXPECT_EQ(rec.XmlStateIdMigrateFrom(), "courseStateOldPiano");
  // The short printout joins the languages with ',' and keeps the padding and trailing space shown
  // here.
  EXPECT_EQ(rec.PrintStr(false), "Course:Piano    CourseLanguages:English_US,Deutsch ");
  // Unlike the printout, GetCourseLanguagesStr joins the languages with ';'.
  EXPECT_EQ(tCourseConfig::GetCourseLanguagesStr(rec.CourseLanguages), "English_US;Deutsch");

  // The same record from the container form of the component.
  QBuffer sealed;
  // The stream overload accepts the encrypted form and gives the same record as the plain XML.
  sealed.setData(Encrypted(ConfigXml()));
  // The buffer is opened before it is handed to the loader.
  sealed.open(QIODevice::ReadOnly);
  tCourseConfigRec fromContainer;
  ASSERT_TRUE(tCourseConfig::LoadCourseConfig(&sealed, fromContainer));
  EXPECT_TRUE(fromContainer.IsEqual(rec));

  // And from a plain file.
  const QString path = fRoot->FilePath("Piano.config");
  ASSERT_TRUE(WriteFileBytes(path, ConfigXml()));
  tCourseConfigRec fromFile;
  // With false as the last argument, course elements of every type are read, not only "install"
  // ones.
  ASSERT_TRUE(tCourseConfig::LoadCourseConfig(path, fromFile, false));
  EXPECT_TRUE(fromFile.IsEqual(rec));
}

TEST_F(tCourseConfigTest, ValueParsers)
{
  tWarnCatcher warnings;
  // Splitting on ';' keeps empty parts, the trailing one included, so "a;;b;" gives four entries.
  EXPECT_EQ(tCourseConfig::GetArrayOfString("a;;b;", {}), QStringList({"a", "", "b", ""}));
  // An empty string returns the default list and logs one warning, with the default joined by ','.
  EXPECT_EQ(tCourseConfig::GetArrayOfString("", {"x", "y"}), QStringList({"x", "y"}));
  EXPECT_EQ(warnings.Messages(), QStringList({"tCourseConfig.GetArrayOfString: not found: aStr: aDefault:x,y"}));

  warnings.Clear();
  // "true" and "false" match without regard to letter case; no warning is logged for them.
  EXPECT_TRUE(tCourseConfig::GetBooleanValue("TRUE", false));
  EXPECT_FALSE(tCourseConfig::GetBooleanValue("False", true));
  EXPECT_EQ(warnings.Count(), 0);
  // Any other word returns the default, and the warning prints a false default as 0.
  EXPECT_FALSE(tCourseConfig::GetBooleanValue("yes", false));
  EXPECT_EQ(warnings.Messages(), QStringList({"tCourseConfig.GetBooleanValue: not found: aStr:yes aDefault:0"}));

  warnings.Clear();
  // The names map onto ids that are not spelled the same, such as "Standard" to citStdCourse and
  // "FreeCourse" to ccStandardFree.
  EXPECT_EQ(tCourseConfig::GetCourseIndexId("Edition9", citNotStdCourse), citEdition9);
  EXPECT_EQ(tCourseConfig::GetCourseIndexId("Standard", citNotStdCourse), citStdCourse);
  EXPECT_EQ(tCourseConfig::GetCourseContainerType("FullCoursesAssets", tCourseContainerType::cctNotSet),
            tCourseContainerType::cctFullCoursesAssets);
  EXPECT_EQ(tCourseConfig::GetCourseCategory("FreeCourse", tCourseCategory::ccNotSet), tCourseCategory::ccStandardFree);
  EXPECT_EQ(warnings.Count(), 0);
  // "NotUsed" names no course a configuration may hold.
  EXPECT_EQ(tCourseConfig::GetCourseIndexId("NotUsed", citNotStdCourse), citNotStdCourse);
  // Unknown words return the given default, and the warnings print that default as "NotSet".
  EXPECT_EQ(tCourseConfig::GetDefaultVisibility("always", tDefaultVisibility::dfvNotSet),
            tDefaultVisibility::dfvNotSet);
  EXPECT_EQ(warnings.Messages(),
            QStringList({"tCourseConfig.GetCourseIndexId: not found: aStr:NotUsed aDefault:NotSet",
                         "tCourseConfig.GetDefaultVisibility: not found: aStr:always aDefault:NotSet"}));
}

TEST_F(tCourseConfigTest, DocumentRules)
{
  tWarnCatcher warnings;
  const QByteArray full = ConfigXml();

  // A "CourseIndexId" differing from "Standard" in letter case is no standard course.
  {
    tConfigText text;
    // Lower case "standard" falls back to citNotStdCourse, which maps to the course type
    // ctUserAssigned.
    text.IndexId = "standard";
    tCourseConfigRec rec;
    ASSERT_TRUE(ReadConfig(ConfigXml(text), rec));
    EXPECT_EQ(rec.CourseIndexId, citNotStdCourse);
    EXPECT_EQ(rec.CourseType(), ctUserAssigned);
    EXPECT_TRUE(warnings.Contains("tCourseConfig.GetCourseIndexId: not found: aStr:standard aDefault:NotSet"));
  }
  // "Valid" other than true or false: not valid, so the configuration fails.
  {
    warnings.Clear();
    tConfigText text;
    // "yes" parses to the default false, so ReadXMLConfigsNodes reports result 0, while fields
    // read before it keep their values.
    text.Valid = "yes";
    tCourseConfigRec rec;
    EXPECT_FALSE(ReadConfig(ConfigXml(text), rec));
    EXPECT_FALSE(rec.Valid);
    EXPECT_EQ(rec.CoursePrefix, "Piano");  // what was read stays
    EXPECT_TRUE(warnings.Contains("GetBooleanValue: not found: aStr:yes aDefault:0"));
    EXPECT_TRUE(warnings.Contains("tCourseConfig.ReadXMLConfigsNodes: result:0 aCourseConfigRec.Valid:0"));
  }
  // "assets" before "configs": the configs reset the record.
  {
    // Moves the whole assets block in front of the configs element; the languages, read from
    // configs, survive, but the assets are lost.
    QByteArray xml = full;
    const qsizetype a = xml.indexOf("    <assets>");
    const qsizetype b = xml.indexOf("  </course>");
    const QByteArray assets = xml.mid(a, b - a);
    xml.remove(a, b - a);
    xml.insert(xml.indexOf("    <configs>"), assets);
    tCourseConfigRec rec;
    ASSERT_TRUE(ReadConfig(xml, rec));
    EXPECT_TRUE(rec.AssetList.empty());
    EXPECT_EQ(rec.CourseLanguages.size(), 2);
  }
  // Versions: only "0.1" and "1.0"; nothing is read otherwise.
  for (const char* version : {"2.0", "", "NotSet"}) {
    SCOPED_TRACE(version);
    warnings.Clear();
    QByteArray xml = full;
    xml.replace("<courseconfig version=\"1.0\">", QByteArray("<courseconfig version=\"") + version + "\">");
    tCourseConfigRec rec;
    EXPECT_FALSE(ReadConfig(xml, rec));
    EXPECT_TRUE(rec.IsEqual(tCourseConfigRec()));
    EXPECT_EQ(warnings.Contains("GetCourseConfigVersionId: not found"), QByteArray(version) != "NotSet");
  }
  {
    QByteArray xml = full;
    // Version "0.1" is accepted like "1.0".
    xml.replace("version=\"1.0\">", "version=\"0.1\">");
    tCourseConfigRec rec;
    EXPECT_TRUE(ReadConfig(xml, rec));
  }
  // An unknown key fails its "configs".
  {
    warnings.Clear();
    QByteArray xml = full;
    // Key names match with letter case; the configs fail, Valid set earlier stays true, and XmlId
    // stays empty.
    xml.replace("<config name=\"XmlId\">", "<config name=\"XmlID\">");
    tCourseConfigRec rec;
    EXPECT_FALSE(ReadConfig(xml, rec));
    EXPECT_TRUE(rec.Valid);
    EXPECT_TRUE(rec.XmlId.isEmpty());
    EXPECT_TRUE(warnings.Contains("tCourseConfig.ReadXMLConfigNode: Unsupported NodeName:config Key:XmlID "
                                  "Value:pianoBasics"));
  }
  // An asset without path fails "assets", and no later asset of it is taken.
  {
    tConfigText text;
    // The empty path in "b=" stops the assets, so only "a" is kept and "c" is never read.
    text.Assets = {"a=x.png", "b=", "c=z.png"};
    tCourseConfigRec rec;
    EXPECT_FALSE(ReadConfig(ConfigXml(text), rec));
    ASSERT_EQ(rec.AssetList.size(), 1u);
    // The asset printout joins the field labels and values with no separator.
    EXPECT_EQ(rec.AssetList[0].PrintStr(), "DataId:aFilePath:x.png");
  }
  // A course element without configuration is no usable configuration.
  {
    tCourseConfigRec rec;
    // Each input fails: a course without configs, a container element without a course, a root
    // other than courseconfig, and text that is not XML.
    EXPECT_FALSE(ReadConfig("<courseconfig version=\"1.0\"><course><assets/></course></courseconfig>", rec));
    EXPECT_FALSE(ReadConfig("<courseconfig version=\"1.0\"><coursecontainer version=\"1.0\"/></courseconfig>", rec));
    EXPECT_FALSE(ReadConfig("<other version=\"1.0\"><course/></other>", rec));
    EXPECT_FALSE(ReadConfig("not xml", rec));
  }
}

TEST_F(tCourseConfigTest, InstallationTakesOnlyInstallCourses)
{
  // Builds a second course element with prefix "Guitar", marks it type "demo" and appends it
  // inside the same courseconfig root.
  tConfigText second;
  second.Prefix = "Guitar";
  QByteArray xml = ConfigXml();
  QByteArray other = ConfigXml(second);
  other = other.mid(other.indexOf("  <course type=\"install\">"));
  other = other.left(other.indexOf("</courseconfig>"));
  other.replace("type=\"install\"", "type=\"demo\"");
  xml.insert(xml.indexOf("</courseconfig>"), other);
  const QString path = fRoot->FilePath("install.config");
  ASSERT_TRUE(WriteFileBytes(path, xml));

  tWarnCatcher warnings;
  tCourseConfigRec rec;
  // In installation mode the demo course is skipped with a warning, so the install course "Piano"
  // is the result.
  ASSERT_TRUE(tCourseConfig::LoadCourseConfig(path, rec, true));
  EXPECT_EQ(rec.CoursePrefix, "Piano");
  EXPECT_TRUE(warnings.Contains("tCourseConfig.LoadFromXMLStream: lNode.NodeName:courseconfig "
                                "lChild.NodeName:course Attributes:type=demo aInstall:1"));
  // Without installation every course is read; the last one decides.
  ASSERT_TRUE(tCourseConfig::LoadCourseConfig(path, rec, false));
  EXPECT_EQ(rec.CoursePrefix, "Guitar");

  warnings.Clear();
  // A missing file and a null stream both return false, each with its own warning.
  EXPECT_FALSE(tCourseConfig::LoadCourseConfig(fRoot->FilePath("missing.config"), rec, false));
  EXPECT_FALSE(tCourseConfig::LoadCourseConfig(static_cast<QIODevice*>(nullptr), rec));
  EXPECT_EQ(warnings.Messages(),
            QStringList({"tCourseConfig.LoadCourseConfig: not found: aPath:" + fRoot->FilePath("missing.config"),
                         "tCourseConfig.LoadCourseConfig: aStream not assigned"}));
}

TEST_F(tCourseConfigTest, TheListSortsByVisibleOrder)
{
  tWarnCatcher warnings;
  // No record has been added yet in this test, and -1 is expected.
  EXPECT_EQ(tCourseConfig::DefaultCourseIndex(), -1);
  for (const auto id : {citEdition7, citNotStdCourse, citStdCourse, citEdition2, citEdition2})
    tCourseConfig::Add(Rec(id, QString::number(tCourseConfig::Count())));
  tCourseConfig::Sort();
  QStringList order;
  for (int i = 0; i < tCourseConfig::Count(); ++i)
    order << tCourseConfig::CourseConfigRec(i).CoursePrefix;
  // The non-standard record comes first, then both Edition2 records in insertion order, then
  // Standard and Edition7 last; this is not the order of the enum.
  EXPECT_EQ(order, QStringList({"1", "3", "4", "2", "0"}));
  warnings.Clear();
  // Index 3 is where the Standard record ended up after sorting, and it is found without a
  // warning.
  EXPECT_EQ(tCourseConfig::DefaultCourseIndex(), 3);
  EXPECT_EQ(warnings.Count(), 0);

  // Without a standard course: the first record, with a warning.
  tCourseConfig::Initialize();
  tCourseConfig::Add(Rec(citEdition3));
  tCourseConfig::Add(Rec(citEdition1));
  tCourseConfig::Sort();
  EXPECT_EQ(tCourseConfig::DefaultCourseIndex(), 0);
  EXPECT_EQ(warnings.Messages(), QStringList({"tCourseConfig.GetDefaultCourseIndex: result:0 not found: "
                                              "CourseIndexIdNameId:Standard Count:2"}));

  // Expected positions: citEdition2 at 0, citEdition7 at 9, and none (-1) for citNotUsed.
  EXPECT_EQ(tCourseConfig::VisibleIndex(citEdition2), 0);
  EXPECT_EQ(tCourseConfig::VisibleIndex(citEdition7), 9);
  EXPECT_EQ(tCourseConfig::VisibleIndex(citNotUsed), -1);
}

TEST_F(tCourseConfigTest, LookUps)
{
  tCourseConfigRec a = Rec(citStdCourse, "Theory");
  a.XmlCourseId = "Theory";
  a.XmlCourseIdMigrateFrom = "Basics";
  a.XmlId = "theory";
  tCourseConfigRec b = Rec(citEdition5, "Piano");
  tCourseConfig::Add(a);
  tCourseConfig::Add(b);

  tWarnCatcher warnings;
  // Set to other values first, so the checks show which outputs the look-up overwrites.
  tCourseType type = ctClassAssigned;
  bool migrating = true;
  // "courseState" plus XmlCourseId matches record a with migrating false; its
  // XmlCourseIdMigrateFrom name matches with migrating true.
  EXPECT_TRUE(tCourseConfig::GetCourseTypeFromXmlName("courseStateTheory", type, migrating));
  EXPECT_EQ(type, ctStandard);
  EXPECT_FALSE(migrating);
  EXPECT_TRUE(tCourseConfig::GetCourseTypeFromXmlName("courseStateBasics", type, migrating));
  EXPECT_TRUE(migrating);
  // An empty text matches the first record without a state name.
  EXPECT_TRUE(tCourseConfig::GetCourseTypeFromXmlName("", type, migrating));
  // Record b has no XmlCourseId, so its type ctEdition5 is returned.
  EXPECT_EQ(type, ctEdition5);
  EXPECT_FALSE(migrating);
  type = ctClassAssigned;
  // With no match the call returns false and leaves type as it was.
  EXPECT_FALSE(tCourseConfig::GetCourseTypeFromXmlName("courseStateNone", type, migrating));
  EXPECT_EQ(type, ctClassAssigned);
  EXPECT_TRUE(tCourseConfig::GetCourseTypeFromXmlId("theory", type));
  EXPECT_EQ(type, ctStandard);
  EXPECT_EQ(warnings.Count(), 0);

  const QString piano = gPath.CoursesFolder() + "Piano.tut";
  // Record b was added second, and its path is the courses folder plus "Piano.tut", so index 1 is
  // expected.
  EXPECT_EQ(tCourseConfig::GetIndexFromCoursePath(piano), 1);
  EXPECT_EQ(tCourseConfig::GetCourseTypeFromCoursePath(piano), ctEdition5);
  EXPECT_EQ(tCourseConfig::CourseConfigRecFromCourseType(ctStandard).CoursePrefix, "Theory");
  EXPECT_EQ(warnings.Count(), 0);

  // A path differing in letter case is not found.
  const QString upper = gPath.CoursesFolder() + "PIANO.tut";
  EXPECT_EQ(tCourseConfig::GetIndexFromCoursePath(upper), -1);
  EXPECT_EQ(tCourseConfig::GetCourseTypeFromCoursePath(upper), ctUserAssigned);
  EXPECT_EQ(tCourseConfig::GetIndexFromCourseType(ctEdition9), -1);
  // Index 2 is one past the list and gives a default record; out-of-range indices, -1 as well as
  // 2, each warn with the list count.
  EXPECT_TRUE(tCourseConfig::CourseConfigRec(2).IsEqual(tCourseConfigRec()));
  EXPECT_TRUE(warnings.Contains("tCourseConfig.GetIndexFromCoursePath: not found: CoursePath:" + upper + " Count:2"));
  EXPECT_TRUE(warnings.Contains("tCourseConfig.GetIndexFromCourseType: not found: aCourseType:ctEdition9 Count:2"));
  EXPECT_TRUE(warnings.Contains("tCourseConfig.CourseConfigRec: Index:-1 Count:2"));
  EXPECT_TRUE(warnings.Contains("tCourseConfig.CourseConfigRec: Index:2 Count:2"));

  // Gone with the list: every look-up answers as for an empty list.
  tCourseConfig::UnInitialize();
  EXPECT_EQ(tCourseConfig::Count(), 0);
  EXPECT_EQ(tCourseConfig::GetIndexFromCoursePath(piano), -1);
  // Restores a list after UnInitialize.
  tCourseConfig::Initialize();
}

}  // namespace
