/*
 * Tests tStandardCourses, the registry of standard course containers found in the courses folder:
 * how Initialize reads and orders them, how a language is picked for a container, which courses
 * are available and visible, and how paths map to categories. It also tests the course hooks,
 * which answer through CourseServices and the login-user interface from the registry and
 * gCourseCache. Among them is the course structure the cache keeps with each loaded course, which
 * must follow reloads and go away with its course. Each test writes its containers with
 * WriteStdContainer and calls Initialize before asking the registry.
 */
#include "courses/kvStdCourseFixtures.h"
#include "courses/uCourseContainer.h"
#include "users/uLoginUser.h"
#include "users/uResultsTree.h"

#include "support/kvWarnCatcher.h"

#include <tuple>

using namespace kvStdCourseTest;

namespace {

using enum tCourseCategory;

class tStandardCoursesTest : public tStdCourseTest
{};

TEST_F(tStandardCoursesTest, ContainersAreReadByNameThenOrderedByVisibleIndex)
{
  // The visible order lists citStdCourse before citEdition3.
  WriteStdContainer({.Prefix = "B", .IndexId = "Standard", .XmlId = "b"});
  WriteStdContainer({.Prefix = "A", .IndexId = "Edition3", .XmlId = "a"});
  WriteStdContainer({.Prefix = "C", .IndexId = "Edition3", .XmlId = "c"});
  // D is an archive with no configuration and E an empty file; both are skipped with a warning.
  ASSERT_TRUE(WriteZip(ContainerPath("D"), {{"readme.txt", "no configuration"}}));
  QFile(ContainerPath("E")).open(QIODevice::WriteOnly);  // not even an archive

  tWarnCatcher warnings;
  tStandardCourses::Initialize();
  // Only the three containers that have a configuration are counted.
  ASSERT_EQ(tStandardCourses::Count(), 3);
  QStringList order;
  for (int i = 0; i < 3; ++i)
    order << tCourseConfig::CourseConfigRec(i).CoursePrefix;
  EXPECT_EQ(order, QStringList({"B", "A", "C"}));  // A before C: read in name order, sorted stably
  EXPECT_EQ(tStandardCourses::GetDefaultCourseIndex(), 0);
  // CourseType takes a 0-based place, so place 1 is A; VisibleIndex answers 1-based, so the
  // standard course B is 1 and the first Edition3 course, A, is 2.
  EXPECT_EQ(tStandardCourses::CourseType(1), tCourseType::ctEdition3);
  // A course of type Edition3 still has the standard category.
  EXPECT_EQ(tStandardCourses::CourseCategory(1), ccStandard);
  EXPECT_EQ(tStandardCourses::VisibleIndex(tCourseType::ctStandard), 1);
  EXPECT_EQ(tStandardCourses::VisibleIndex(tCourseType::ctEdition3), 2);
  // Each warning names the container by its prefix.
  EXPECT_TRUE(warnings.Contains("tStandardCourses.Initialize: tCourseContainer.LoadCourseConfig failed Stream not "
                                "assigned Course:D"));
  EXPECT_TRUE(warnings.Contains("Stream not assigned Course:E"));

  // An empty folder gives an empty list.
  QDir(gPath.CoursesFolder()).removeRecursively();
  // A second Initialize replaces the list instead of adding to it.
  tStandardCourses::Initialize();
  EXPECT_EQ(tStandardCourses::Count(), 0);
}

TEST_F(tStandardCoursesTest, TheBestLanguageOfACourse)
{
  // Languages in the configuration are separated by ';'.
  const QString three = WriteStdContainer({.Prefix = "Three", .Languages = "Français;Deutsch;English_US"});
  const QString two = WriteStdContainer({.Prefix = "Two", .IndexId = "Edition1", .Languages = "Français;Deutsch"});
  tStandardCourses::Initialize();
  ASSERT_EQ(tStandardCourses::Count(), 2);

  // A wanted language matches exactly, or by its part before the first '_'; otherwise English_US
  // is used when listed, and failing that the first listed language. Matching is case-sensitive,
  // so "deutsch" falls back.
  const std::vector<std::tuple<QString, QString, QString>> cases{
      {three, "Deutsch", "Deutsch"},    {three, "Deutsch_CH", "Deutsch"}, {three, "Italiano", "English_US"},
      {three, "", "English_US"},        {two, "Italiano", "Français"},    {two, "English_US", "Français"},
      {two, "Deutsch_AT_x", "Deutsch"}, {three, "deutsch", "English_US"},  // exact comparison
  };
  for (const auto& [container, wanted, best] : cases)
    EXPECT_EQ(tStandardCourses::GetBestLanguage(container, wanted), best) << wanted.toStdString();

  QString path;
  // The path of a container file gives its place in the configuration registry.
  const int index = tCourseConfig::GetIndexFromCoursePath(three);
  ASSERT_TRUE(tStandardCourses::GetCoursePathBestMatch(index, "Deutsch_CH", path));
  // A course path is the container path, "::" and the language; the language can be read back from
  // it.
  EXPECT_EQ(path, three + "::Deutsch");
  EXPECT_EQ(tStandardCourses::GetLanguageFromCoursePath(path), "Deutsch");
  // Without a loaded UI language the course type form takes English.
  ASSERT_TRUE(tStandardCourses::GetCoursePathBestMatch(tCourseType::ctStandard, path));
  EXPECT_EQ(path, three + "::English_US");

  // A container removed after start-up gives no path.
  ASSERT_TRUE(QFile::remove(three));
  EXPECT_FALSE(tStandardCourses::GetCoursePathBestMatch(index, "Deutsch", path));
  EXPECT_TRUE(path.isEmpty());
  EXPECT_EQ(tStandardCourses::GetBestLanguage(three, "Deutsch"), "");
}

TEST_F(tStandardCoursesTest, AvailabilityAndVisibility)
{
  // A is visible only in its listed languages, and C has its visibility off.
  const QString a = WriteStdContainer(
      {.Prefix = "A", .XmlId = "ear", .Visibility = "LanguageMatch", .Languages = "English_US;Deutsch"});
  WriteStdContainer({.Prefix = "B", .IndexId = "Edition3", .XmlId = "music", .Languages = "English_US"});
  WriteStdContainer({.Prefix = "C", .IndexId = "Edition4", .XmlId = "off", .Visibility = "Off"});
  tStandardCourses::Initialize();

  // The answer is the language, a colon, and the XML ids of the courses that list it, then ';'; a
  // course switched off is still listed.
  EXPECT_EQ(tStandardCourses::GetAvailableCoursesInLanguage("English_US"), "English_US:ear,music,off;");
  EXPECT_EQ(tStandardCourses::GetAvailableCoursesInLanguage("Deutsch"), "Deutsch:ear;");
  EXPECT_EQ(tStandardCourses::GetAvailableCoursesInLanguage("Xx_Test"), "Xx_Test:;");

  using enum tTriStateBoolean;
  // Visible for an empty language without a load; a listed language loads the course.
  EXPECT_EQ(tStandardCourses::GetIsVisible(tCourseType::ctStandard, ""), tsbTrue);
  EXPECT_EQ(gCourseCache.Count(), 0);
  EXPECT_EQ(tStandardCourses::GetIsVisible(tCourseType::ctStandard, "Italiano"), tsbFalse);
  EXPECT_EQ(gCourseCache.Count(), 0);
  // A listed language is answered by loading that language's course into gCourseCache.
  EXPECT_EQ(tStandardCourses::GetIsVisible(tCourseType::ctStandard, "Deutsch"), tsbTrue);
  EXPECT_NE(gCourseCache.FindCourse(a + "::Deutsch"), nullptr);
  // B has no language match rule, so it is visible in a language it does not list.
  EXPECT_EQ(tStandardCourses::GetIsVisible(tCourseType::ctEdition3, "Italiano"), tsbTrue);
  EXPECT_EQ(tStandardCourses::GetIsVisible(tCourseType::ctEdition4, "English_US"), tsbFalse);
  EXPECT_EQ(tStandardCourses::GetVisibility(tCourseType::ctEdition4), tDefaultVisibility::dfvOff);

  EXPECT_EQ(tStandardCourses::GetXmlId(tCourseType::ctEdition3), "music");
  // The state id answers with the letter for the Edition3 course; the name of the ctStandard
  // course below maps back to ctStandard, not marked as migrating.
  EXPECT_EQ(tStandardCourses::GetXmlStateId(tCourseType::ctEdition3), "courseStateB");
  tCourseType type{};
  bool migrating = true;
  ASSERT_TRUE(tStandardCourses::GetCourseTypeFromXmlName("courseStateA", type, migrating));
  EXPECT_EQ(type, tCourseType::ctStandard);
  EXPECT_FALSE(migrating);
  ASSERT_TRUE(tStandardCourses::GetCourseTypeFromXmlId("music", type));
  EXPECT_EQ(type, tCourseType::ctEdition3);

  // A course type without record: empty answers with warnings.
  tWarnCatcher warnings;
  EXPECT_EQ(tStandardCourses::GetVisibility(tCourseType::ctEdition9), tDefaultVisibility::dfvNotSet);
  EXPECT_EQ(tStandardCourses::GetIsVisible(tCourseType::ctEdition9, "English_US"), tsbNotSet);
  EXPECT_EQ(tStandardCourses::GetXmlId(tCourseType::ctEdition9), "");
  EXPECT_TRUE(warnings.Contains("tStandardCourses.GetVisibility: not set CourseType:ctEdition9"));
  EXPECT_TRUE(warnings.Contains("tStandardCourses.GetXmlId: not set CourseType:ctEdition9"));

  // A listed language whose course cannot be had is still there, with a warning.
  ASSERT_TRUE(WriteZip(
      a, {{"Course.config",
           StdConfigXml(
               {.Prefix = "A", .XmlId = "ear", .Visibility = "LanguageMatch", .Languages = "English_US;Deutsch"})}}));
  warnings.Clear();
  // CourseExists answers true for a listed language even though the cache reports the course as
  // missing, and it warns instead.
  EXPECT_TRUE(tStandardCourses::CourseExists(tCourseType::ctStandard, "English_US"));
  EXPECT_TRUE(warnings.Contains("tStandardCourses.CourseExists: gCourseCache.CourseExists failed CourseExists:1 "
                                "CourseType:ctStandard aLanguage:English_US"));
}

TEST_F(tStandardCoursesTest, StandardPathsAndCategories)
{
  const QString a = WriteStdContainer({.Prefix = "A", .Category = "FreeCourse"});
  tStandardCourses::Initialize();
  // The FreeCourse category of the configuration is read as ccStandardFree, for the bare container
  // path and for one with a language.
  EXPECT_EQ(tStandardCourses::GetCourseCategoryFromCoursePath(a), ccStandardFree);
  EXPECT_TRUE(tStandardCourses::GetIsStandardCourse(a));
  EXPECT_TRUE(tStandardCourses::GetIsStandardCourse(a + "::English_US"));
  tWarnCatcher warnings;
  // A user's own course file is simply no standard course: asked whenever the user opens one,
  // it gives no report.
  EXPECT_FALSE(tStandardCourses::GetIsStandardCourse(fRoot->FilePath("own.tut")));
  EXPECT_FALSE(warnings.Contains("tCourseConfig.GetIndexFromCoursePath: not found"));
  // The category lookup itself still warns about a path it does not know.
  EXPECT_EQ(tStandardCourses::GetCourseCategoryFromCoursePath(fRoot->FilePath("own.tut")), ccNotSet);
  EXPECT_TRUE(warnings.Contains("tCourseConfig.GetIndexFromCoursePath: not found"));
}

// ---- The hooks ----

TEST_F(tStandardCoursesTest, TheHooksAnswerFromTheRegistryAndTheCache)
{
  // The hooks are not installed until InstallCourseHooks, so CourseServices answers null before
  // that.
  const QString a = WriteStdContainer({.Prefix = "A", .XmlId = "ear"});
  tStandardCourses::Initialize();
  EXPECT_EQ(CourseServices(), nullptr);
  InstallCourseHooks();
  tCourseServices* services = CourseServices();
  ASSERT_NE(services, nullptr);

  EXPECT_EQ(services->StandardCount(), 1);
  EXPECT_EQ(services->StandardCourseType(0), tCourseType::ctStandard);
  EXPECT_EQ(services->GetCoursePathBestMatch(tCourseType::ctStandard), a + "::English_US");
  EXPECT_TRUE(services->GetIsStandardCourse(a + "::English_US"));
  EXPECT_EQ(services->GetXmlId(tCourseType::ctStandard), "ear");
  // The category table of the course types.
  for (tCourseType type :
       {tCourseType::ctStandard, tCourseType::ctEdition1, tCourseType::ctEdition3, tCourseType::ctEdition9})
    EXPECT_EQ(CourseTypeToCategory(type), ccStandard);
  EXPECT_EQ(CourseTypeToCategory(tCourseType::ctClassAssigned), ccClassAssigned);

  // The course structure: titles, numbered lessons, option bits and exercises.
  const tCourseStructure* structure = GetCourseStructure(a + "::English_US", ccStandard);
  ASSERT_NE(structure, nullptr);
  EXPECT_EQ(structure->Title, "A English_US");
  EXPECT_EQ(structure->FilePath, a + "::English_US");
  EXPECT_EQ(structure->OrganizeType, tOrganizeType::ttOrganizeMixedMode);
  tCourse* course = gCourseCache.FindCourse(a + "::English_US");
  ASSERT_NE(course, nullptr);
  EXPECT_EQ(structure->UniqueCourseID, course->Header().GetUniqueCourseID());
  ASSERT_EQ(structure->ModuleCount(tExerciseID::excNone), 1);
  EXPECT_EQ(structure->GetModuleList(tExerciseID::excNone)[0].Title, "Basics");
  ASSERT_EQ(structure->LessonCount(tExerciseID::excNone, 0), 2);
  const tCourseStructureLesson& second = structure->GetModuleList(tExerciseID::excNone)[0].Lessons[1];
  // The numbered title is module number, '.', lesson number, a space and the lesson title.
  EXPECT_EQ(second.NumberedTitle, "1.2 Second");
  EXPECT_EQ(second.ExerciseID, tExerciseID::excIntvalId);
  // Asked again: the same structure, no second load.
  EXPECT_EQ(GetCourseStructure(a + "::English_US", ccStandard), structure);
  EXPECT_EQ(gCourseCache.Count(), 1);

  // The login user's look-ups.
  iLoginUserCourses* courses = SetLoginUserCourses(nullptr);
  ASSERT_NE(courses, nullptr);
  SetLoginUserCourses(courses);
  EXPECT_EQ(courses->GetAvailableCoursesInLanguage("English_US"), "English_US:ear;");
  EXPECT_EQ(courses->GetCourseIDFromPath(a + "::English_US", ccStandard), structure->UniqueCourseID);
  // A mixed course answers from its one list, whatever exercise is passed; lesson 2 or module 1
  // lies outside it and gives an empty title.
  EXPECT_EQ(courses->GetNumberedLessonTitle(a + "::English_US", tExerciseID::excIntvalId, 0, 1), "1.2 Second");
  EXPECT_EQ(courses->GetNumberedLessonTitle(a + "::English_US", tExerciseID::excIntvalId, 0, 2), "");
  EXPECT_EQ(courses->GetNumberedLessonTitle(a + "::English_US", tExerciseID::excIntvalId, 1, 0), "");
  // A small by-exercise course file of the user's own, read by the same look-ups.
  const QString file = WriteCourseFile("own.kvc", SmallCourseBytes("Own", true));
  EXPECT_EQ(courses->GetUniqueCourseIDFromFile(file), tCourseHeader::GetUniqueCourseIDFromFile(file));
  EXPECT_NE(courses->GetUniqueCourseIDFromFile(file), 0u);
  // A by-exercise course answers from the list of the exercise asked for.
  EXPECT_EQ(courses->GetNumberedLessonTitle(file, tExerciseID::excIntvalId, 0, 0), "1.1 First");
  EXPECT_EQ(courses->GetNumberedLessonTitle(file, tExerciseID::excChordId, 0, 0), "");

  // The earlier standard courses' table.
  EXPECT_EQ(GetStdCourseIndexIdFromCourseID(5434277473349419886ull), tStdCourseIndexId::citStdCourse);
  EXPECT_EQ(GetStdCourseIndexIdFromCourseID(0), tStdCourseIndexId::citNotStdCourse);

  UnInstallCourseHooks();
  EXPECT_EQ(CourseServices(), nullptr);
  EXPECT_EQ(GetStdCourseIndexIdFromCourseID(5434277473349419886ull), tStdCourseIndexId::citNotStdCourse);
}

TEST_F(tStandardCoursesTest, TheStructureFollowsReloadsAndGoesWithItsCourse)
{
  InstallCourseHooks();
  const QString file = WriteCourseFile("own.kvc", SmallCourseBytes("Before", true));
  // A user's own course file also gets a structure, here with the personal-assigned category.
  const tCourseStructure* before = GetCourseStructure(file, ccPersonalAssigned);
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(before->Title, "Before");
  EXPECT_EQ(before->OrganizeType, tOrganizeType::ttOrganizeByExercise);
  EXPECT_EQ(before->ModuleCount(tExerciseID::excIntvalId), 1);
  EXPECT_EQ(before->ModuleCount(tExerciseID::excNone), 0);

  // The second argument is left out this time, and the course comes back in mixed mode.
  WriteCourseFile("own.kvc", SmallCourseBytes("After"));
  // A reload builds a new structure from the new file's content.
  gCourseCache.ReloadCourse(file);
  const tCourseStructure* after = GetCourseStructure(file, ccPersonalAssigned);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->Title, "After");
  EXPECT_EQ(after->OrganizeType, tOrganizeType::ttOrganizeMixedMode);
  EXPECT_EQ(after->ModuleCount(tExerciseID::excNone), 1);

  // A failed reload keeps the structure with the course.
  WriteCourseFile("own.kvc", "damaged");
  {
    tWarnCatcher warnings;
    gCourseCache.ReloadCourse(file);
    EXPECT_TRUE(warnings.Contains("tCourseCache.ReloadCourse: Failed to reload Course:" + file));
  }
  EXPECT_EQ(gCourseCache.FindCourseStructure(gCourseCache.FindCourse(file))->Title, "After");

  // Another letter case is another path: a second copy with a structure of its own.
  const QString upper = WriteCourseFile("OWN.kvc", SmallCourseBytes("Upper"));
  ASSERT_NE(upper, file);
  const tCourseStructure* second = GetCourseStructure(upper, ccUserAssigned);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, after);
  EXPECT_EQ(second->Title, "Upper");
  EXPECT_EQ(gCourseCache.Count(), 2);

  // Dropped with its course (reloaded, it has the category of its own configuration: none).
  tCourse* course = gCourseCache.FindCourse(file);
  // The reloaded course takes its category from its own configuration, which has none, instead of
  // the personal category it was first asked with.
  EXPECT_EQ(course->GetCourseCategory(), ccNotSet);
  // Clearing the user courses drops both copies and their structures from the cache.
  gCourseCache.ClearUserCourses();
  EXPECT_EQ(gCourseCache.FindCourse(file), nullptr);
  EXPECT_EQ(gCourseCache.FindCourseStructure(course), nullptr);
  EXPECT_EQ(gCourseCache.Count(), 0);  // both user courses
}

}  // namespace
