/*
 * Tests tLoginUser: the zipped backup that ExportAllToFile writes and ImportAllFromFile reads, the
 * checks ReadBackupArchive makes before taking anything, the organised results tree, tone namings
 * set by the language, factory presets, school-student status, and the selected lesson kept inside
 * a course's bounds. Two libzip helpers list an archive's entry names with their compression
 * methods and write archives with arbitrary entries for the rejection cases. The fixture resets
 * gPath, gFileCommonV7 and gUserSettings and builds a list; LogIn creates a local user with a
 * password, a full name and one result saved through gResultsLoginUser. tFakeLoginUserCourses
 * installs itself as the user's course source for as long as it lives.
 */
#include "users/uLoginUser.h"

#include "foundation/uOSCommon_Paths.h"
#include "foundation/uProgStr.h"
#include "support/kvReports.h"
#include "support/kvShortRetryPause.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"
#include "users/kvFakeCourses.h"
#include "users/kvResultsTreeFixtures.h"
#include "users/uCourseStates.h"
#include "users/uFileCommon.h"
#include "users/uLogin.h"
#include "users/uUserLists.h"
#include "users/uUserSettings.h"

#include <QFile>
#include <gtest/gtest.h>

#include <stdexcept>
#include <zip.h>

#include <set>
#include <string>

namespace {

// The entry names and compression methods of an archive, read with libzip directly.
std::map<std::string, int> ZipEntries(const QString& aFile)
{
  std::map<std::string, int> entries;
  int error = 0;
  zip_t* archive = zip_open(QFile::encodeName(aFile).constData(), ZIP_RDONLY, &error);
  // An archive that cannot be opened gives an empty map, which the tests then see as a wrong entry
  // count.
  if (!archive)
    return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
    // Each name maps to its ZIP_CM_* compression method; a duplicate name keeps the method of the
    // last entry.
    entries[stat.name] = stat.comp_method;
  }
  // zip_discard closes the read-only archive without writing anything back.
  zip_discard(archive);
  return entries;
}

// An archive with arbitrary entries, written with libzip directly.
QByteArray MakeZip(const QString& aFile, const std::vector<std::pair<std::string, QByteArray>>& aEntries)
{
  int error = 0;
  // ZIP_TRUNCATE empties an existing file, so one path can be reused for every case.
  zip_t* archive = zip_open(QFile::encodeName(aFile).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  // An empty result means the file could not be created; the caller asserts against it.
  if (!archive)
    return {};
  for (const auto& [name, data] : aEntries) {
    // With freep 0 libzip neither copies nor frees the buffer, so aEntries must stay alive until
    // zip_close has written the archive.
    zip_source_t* source = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
    // When the add fails the source still belongs to the caller and is freed here; when it
    // succeeds the archive owns it.
    if (zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0)
      zip_source_free(source);
  }
  // libzip writes the entries only at zip_close; the finished file is then read back as bytes for
  // ReadBackupArchive.
  zip_close(archive);
  return ReadFileBytes(aFile);
}

class tLoginUserTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    gPath.Init();
    gFileCommonV7.Reset();
    // User preferences write into gUserSettings (SetLanguage sets tone namings there), so it has
    // to exist before any user is made.
    gUserSettings = std::make_unique<tUserSettings>();
    fList = std::make_unique<tMainUserFileList>(nullptr, gPath.UserIndexFile(), gPath.ResultsIndexFile(),
                                                gPath.UsersFolder());
  }
  void TearDown() override
  {
    fList.reset();
    gUserSettings.reset();
    gPath.SetCloudAccountLoggedIn(false, {}, tCloudApiVersion::cavNotSet);
    tTempRootTest::TearDown();
  }
  // Logs a local user in and gives it a password and one stored result.
  tLoginUser* LogIn(const QString& aName, const QString& aPassword, double aResultDate)
  {
    // No password is checked, so the named local user is created on first use and logged in.
    EXPECT_TRUE(fList->LogUserIn({}, aName, {}, false));
    tLoginUser* user = fList->LoginUser();
    user->SetPassword(aPassword);
    user->SetFirstLastName(aName + QStringLiteral(" Doe"));
    EXPECT_TRUE(user->SaveToFile());
    // The memory list only builds the result; it is stored through gResultsLoginUser, which the
    // login set for this user.
    tResultMemoryList results(true);
    tResultShape shape;
    shape.Date = aResultDate;
    tResultInfo* result = AddResult(results, shape);
    // The result gets the new user's ID so that it belongs to that user.
    result->SetUserID(user->UserID());
    EXPECT_TRUE(gResultsLoginUser->SaveResult(*result));
    return user;
  }

  tShortRetryPause fPause;
  tReports fReports;
  std::unique_ptr<tMainUserFileList> fList;
};

TEST_F(tLoginUserTest, TheBackupHoldsItsEntriesAndItsImportKeepsNamesAndPasswords)
{
  tLoginUser* kim = LogIn("kim", "KimPw", 45000);
  kim->Preferences().SetLanguage("Deutsch");
  const QString backup = fRoot->FilePath("kim.kvb");
  // The backup must be a zip of exactly two deflated entries: the user file and the V7 results.
  ASSERT_TRUE(kim->ExportAllToFile(backup));
  const auto entries = ZipEntries(backup);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries.at("UserV7.kvb"), ZIP_CM_DEFLATE);
  EXPECT_EQ(entries.at("ResultsV7.kvb"), ZIP_CM_DEFLATE);

  tLoginUser* lee = LogIn("lee", "LeePw", 45001);
  bool upload = true;
  // Importing kim's backup into lee takes kim's results and preferences, while lee keeps its own
  // full name, password and login name and upload is cleared.
  lee->ImportAllFromFile(backup, upload);
  EXPECT_FALSE(upload);
  EXPECT_EQ(lee->FirstLastName(), "lee Doe");
  EXPECT_EQ(lee->Password(), "LeePw");
  EXPECT_EQ(lee->LocalUsername(), "lee");
  EXPECT_EQ(lee->Preferences().Language(), "Deutsch");
  gResultsLoginUser->LoadResults();
  // lee's own result plus kim's imported one, both now owned by lee's ID.
  EXPECT_EQ(gResultsLoginUser->Count(), 2);
  for (int i = 0; i < gResultsLoginUser->Count(); ++i)
    EXPECT_EQ(gResultsLoginUser->Items(i)->UserID(), lee->UserID());
}

TEST_F(tLoginUserTest, DoubleFileModeAddsTheNewerResultsAndImportFallsBackToTheOlder)
{
  // Logged in to a cloud account, results use both the V7 and the V8 files, so the backup gets a
  // third entry.
  gPath.SetCloudAccountLoggedIn(true, "play", tCloudApiVersion::cavApi12);
  ASSERT_TRUE(gPath.UseDoubleResultVersionFiles());
  tLoginUser* kim = LogIn("kim", "pw", 45000);
  const QString backup = fRoot->FilePath("kim.kvb");
  ASSERT_TRUE(kim->ExportAllToFile(backup));
  const auto entries = ZipEntries(backup);
  EXPECT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries.count("ResultsV8.kvb"), 1u);

  // A backup without the newer entry is read from the older one.
  const tBackupEntries full = ReadBackupArchive(ReadFileBytes(backup));
  ASSERT_TRUE(full.HasResultsV8);
  const QString older = fRoot->FilePath("older.kvb");
  ASSERT_TRUE(WriteFileBytes(older, WriteBackupArchive(full.User, full.ResultsV7, nullptr)));
  tLoginUser* lee = LogIn("lee", "pw", 45001);
  bool upload = false;
  lee->ImportAllFromFile(older, upload);
  gResultsLoginUser->LoadResults();
  // lee's own result plus the one taken from the V7 entry.
  EXPECT_EQ(gResultsLoginUser->Count(), 2);
}

TEST_F(tLoginUserTest, TheOrganisedResultsHoldTheLoginResultsAndTheCoursesOfTheCourseStates)
{
  tFakeCourses courses;
  courses.Standards = {
      {tCourseType::ctStandard, 0, QStringLiteral("A"), tDefaultVisibility::dfvAlways, QStringLiteral("a.tut")}};
  tCourseStructure own;
  own.UniqueCourseID = 0x5100000000000001ull;
  own.Title = QStringLiteral("Course A");
  courses.Courses.insert(QStringLiteral("own.tut"), own);
  tLoginUser* kim = LogIn("kim", "pw", 45000);
  // Assigning own.tut makes building the tree ask the courses for that file, which Asked records.
  kim->CourseMode().SetUserAssignedCourse(QStringLiteral("own.tut"));
  gResultsLoginUser->LoadResults();
  // With true the tree is built now, which LastBuildOrganizedResults then reports as nonzero.
  tOrganizedResults* tree = kim->GetOrganizedResults(true);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->CustomizedResultsPermit(), tResultViewPermission::rvpAll);
  ASSERT_NE(kim->GetSelectedResult(), nullptr);
  // The selection defaults to the tree's all-results item.
  EXPECT_EQ(kim->GetSelectedResult(), tree->GetItemByContentType(tResultContentType::rctAllResults));
  EXPECT_TRUE(courses.Asked.contains("own.tut"));
  EXPECT_GT(kim->LastBuildOrganizedResults(), 0);
}

TEST_F(tLoginUserTest, ArchivesAreCheckedBeforeAnythingIsTaken)
{
  tLoginUser* kim = LogIn("kim", "pw", 45000);
  const QString file = fRoot->FilePath("x.kvb");
  // A real export supplies valid entry bytes, so each case fails only for the reason it names.
  const tBackupEntries good = [&] {
    const QString path = fRoot->FilePath("good.kvb");
    EXPECT_TRUE(kim->ExportAllToFile(path));
    return ReadBackupArchive(ReadFileBytes(path));
  }();
  struct tCase
  {
    const char* Why;
    std::vector<std::pair<std::string, QByteArray>> Entries;
  };
  // Each case breaks one rule: a folder in an entry name, an extra entry, or a required entry
  // missing.
  const std::vector<tCase> cases = {
      {"a folder in an entry name", {{"UserV7.kvb", good.User}, {"../ResultsV7.kvb", good.ResultsV7}}},
      {"an unknown entry", {{"UserV7.kvb", good.User}, {"ResultsV7.kvb", good.ResultsV7}, {"x.sh", "#!"}}},
      {"the user entry missing", {{"ResultsV7.kvb", good.ResultsV7}}},
      {"the results entry missing", {{"UserV7.kvb", good.User}}},
  };
  for (const tCase& c : cases) {
    const QByteArray zip = MakeZip(file, c.Entries);
    ASSERT_FALSE(zip.isEmpty()) << c.Why;
    EXPECT_THROW(ReadBackupArchive(zip), eBackupError) << c.Why;
  }
  // Bytes that begin like a zip local header but are no archive are refused as well.
  EXPECT_THROW(ReadBackupArchive("PK\x03\x04 not really"), eBackupError);
  ASSERT_TRUE(WriteFileBytes(file, "nothing"));
  bool upload = false;
  // A file that is not an archive throws before anything is taken: kim still has only its one
  // result afterwards.
  EXPECT_THROW(kim->ImportAllFromFile(file, upload), eBackupError);
  gResultsLoginUser->LoadResults();
  EXPECT_EQ(gResultsLoginUser->Count(), 1);
}

TEST_F(tLoginUserTest, TheLanguageSetsTheToneNamings)
{
  struct tCase
  {
    const char* Language;
    bool Naming;
    bool Singing;
  };
  // Spanish and French set fixed-do for both namings, Italian and Brazilian Portuguese only for
  // naming, German for neither; "FRANCAIS" in capitals is still recognised.
  for (const tCase& c : {tCase{"Espanol", true, true}, tCase{"FRANCAIS", true, true}, tCase{"Italiano", true, false},
                         tCase{"Portugues_BR", true, false}, tCase{"Deutsch", false, false}}) {
    tLoginUser user(true, nullptr);
    gUserSettings->ResetToDefault();
    const auto naming = gUserSettings->D.ToneNaming;
    const auto singing = gUserSettings->D.ToneNamingSinging;
    user.Preferences().SetLanguage(c.Language);
    // A naming that is fixed-do by default stays fixed-do whatever the language, which is why the
    // default is ored into the expectation.
    EXPECT_EQ(gUserSettings->D.ToneNaming == tToneNamingFileV6::tnFixedDo,
              c.Naming || naming == tToneNamingFileV6::tnFixedDo)
        << c.Language;
    EXPECT_EQ(gUserSettings->D.ToneNamingSinging == tToneNamingFileV6::tnFixedDo,
              c.Singing || singing == tToneNamingFileV6::tnFixedDo)
        << c.Language;
  }
}

TEST_F(tLoginUserTest, FactoryPresetsFollowTheLanguageWhileTheUserLives)
{
  // The gProgStr notify-event count rises by one while a user with factory presets lives, and
  // falls back once that user is destroyed.
  const int before = gProgStr.NotifyEventCount();
  {
    tLoginUser plain(true, nullptr);
    EXPECT_EQ(gProgStr.NotifyEventCount(), before) << "no factory presets, nothing to follow";
  }
  int asked = 0;
  // The provider is asked once per constructed user and returns the preset data.
  tLoginUser::fFactoryPresetsProvider = [&asked] {
    ++asked;
    return QByteArray("<presets version=\"lv71\"></presets>");
  };
  {
    tLoginUser user(true, nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(gProgStr.NotifyEventCount(), before + 1);
  }
  // Cleared so users made later load no factory presets.
  tLoginUser::fFactoryPresetsProvider = nullptr;
  EXPECT_EQ(gProgStr.NotifyEventCount(), before);
}

TEST_F(tLoginUserTest, SchoolStudents)
{
  tLoginUser user(true, nullptr);
  user.SetCloudAccess(tUserAccess::xsStudent);
  user.SetOption(tUserOption::uoIsCloudUser, true);
  user.SetUserAuthentication(tUserAuthentication::uaCloudOnline);
  fList->SaveNewCloudLoginUser(user);  // cloud mode from now on
  gPath.SetCloudAccountLoggedIn(true, "korvane", tCloudApiVersion::cavApi12);
  // Under an account other than "school", a student is a school student only while enrolled in a
  // class.
  EXPECT_FALSE(user.IsSchoolStudent());
  user.Classes().Enroll(4);
  EXPECT_TRUE(user.IsSchoolStudent());
  user.Classes().Clear();
  gPath.SetCloudAccountLoggedIn(true, "school", tCloudApiVersion::cavApi12);
  // Under the account "school" a student counts with no class at all; a teacher does not.
  EXPECT_TRUE(user.IsSchoolStudent());
  user.SetCloudAccess(tUserAccess::xsTeacher);
  EXPECT_FALSE(user.IsSchoolStudent());
}

TEST_F(tLoginUserTest, TheCoursePositionStaysInsideTheCourse)
{
  tFakeCourses courses;
  courses.Standards = {
      {tCourseType::ctStandard, 0, QStringLiteral("A"), tDefaultVisibility::dfvAlways, QStringLiteral("a.tut")}};
  tLoginUser user(true, nullptr);
  user.CourseMode().SetSelectedCourse(tCourseType::ctStandard);
  tCourseState* state = user.CourseMode().SelectedCourse();
  ASSERT_NE(state, nullptr);
  tCourseStructure course;
  course.OrganizeType = tOrganizeType::ttOrganizeByExercise;
  // Four modules of 3, 2, 4 and 2 lessons for the current exercise.
  SetLessonCounts(course, user.CourseMode().CurrentExerciseID(), {3, 2, 4, 2});

  state->SetSelectedLesson(tModuleNLesson{3, 0});
  // Stepping back from module 3, lesson 0 lands on the start of module 2; at module 0 it fails and
  // leaves the position unchanged.
  EXPECT_TRUE(user.SafePriorSelectedLesson(&course, -1));
  EXPECT_EQ(state->SelectedLesson(), (tModuleNLesson{2, 0}));
  state->SetSelectedLesson(tModuleNLesson{0, 0});
  EXPECT_FALSE(user.SafePriorSelectedLesson(&course, -1));
  EXPECT_EQ(state->SelectedLesson(), (tModuleNLesson{0, 0}));

  state->SetSelectedLesson(tModuleNLesson{0, 2});
  // Past the last lesson of module 0 (lesson 2 of 3) the step goes to module 1, lesson 0; from
  // module 3, lesson 1, the last lesson of the course, it fails.
  EXPECT_TRUE(user.SafeIncrementSelectedLesson(&course));
  EXPECT_EQ(state->SelectedLesson(), (tModuleNLesson{1, 0}));
  state->SetSelectedLesson(tModuleNLesson{3, 1});
  EXPECT_FALSE(user.SafeIncrementSelectedLesson(&course));

  // The course lost modules: module 0, lesson 0.
  state->SetSelectedLesson(tModuleNLesson{7, 1});
  int32_t module = -1, lesson = -1;
  // A module beyond the course resets to module 0, lesson 0; a lesson beyond its module resets
  // only the lesson, as for lesson 5 of module 1, which has two lessons.
  user.GetSafeSelectedLesson(&course, module, lesson);
  EXPECT_EQ(module, 0);
  EXPECT_EQ(lesson, 0);
  state->SetSelectedLesson(tModuleNLesson{1, 5});
  user.GetSafeSelectedLesson(&course, module, lesson);
  EXPECT_EQ(module, 1);
  EXPECT_EQ(lesson, 0);
}

TEST_F(tLoginUserTest, TheSelectedLessonIsTheStatesPositionInTheExercisesModuleList)
{
  tFakeCourses courses;
  courses.Standards = {
      {tCourseType::ctStandard, 0, QStringLiteral("A"), tDefaultVisibility::dfvAlways, QStringLiteral("a.tut")}};
  tLoginUser user(true, nullptr);
  int32_t module = -1, lesson = -1;
  tWarnCatcher warnings;
  // A null course returns false and logs a warning.
  EXPECT_FALSE(user.GetSelectedLesson(nullptr, tExerciseID::excIntvalId, module, lesson));
  EXPECT_TRUE(warnings.Contains("tLoginUser.GetSelectedLesson: aCourse not assigned"));
  tCourseStructure course;
  course.OrganizeType = tOrganizeType::ttOrganizeByExercise;

  user.CourseMode().SetSelectedCourse(tCourseType::ctStandard);
  tCourseState* state = user.CourseMode().SelectedCourse();
  ASSERT_NE(state, nullptr);
  const tExerciseID exercise = tExerciseID::excIntvalId;
  tCourseSelected& selection = state->CourseSelected();
  SetLessonCounts(course, exercise, {3, 2});
  // A course organised by exercise keeps the position in the list of that exercise.
  selection.SetModuleAndLesson(tExerciseStateType::estCurrent, exercise, 1, 1);
  ASSERT_TRUE(user.GetSelectedLesson(&course, exercise, module, lesson));
  EXPECT_EQ(module, 1);
  EXPECT_EQ(lesson, 1);

  // A position the course does not have is an error, not a silent first lesson.
  selection.SetModuleAndLesson(tExerciseStateType::estCurrent, exercise, 1, 2);
  // Module 1 has two lessons, so lesson 2 does not exist and throws out_of_range.
  EXPECT_THROW(user.GetSelectedLesson(&course, exercise, module, lesson), std::out_of_range);

  // A course in mixed mode is read from its mixed list, whatever the exercise.
  course.OrganizeType = tOrganizeType::ttOrganizeMixedMode;
  // In mixed mode both the lesson counts and the position are kept under excNone, and
  // GetSelectedLesson reads them there even when asked for an interval exercise.
  SetLessonCounts(course, tExerciseID::excNone, {1, 4});
  selection.SetModuleAndLesson(tExerciseStateType::estCurrent, tExerciseID::excNone, 1, 3);
  ASSERT_TRUE(user.GetSelectedLesson(&course, exercise, module, lesson));
  EXPECT_EQ(module, 1);
  EXPECT_EQ(lesson, 3);
}

class tFakeLoginUserCourses : public iLoginUserCourses
{
public:
  // Installs itself on construction and puts back the source that was installed before it on
  // destruction.
  tFakeLoginUserCourses() : fPrevious(SetLoginUserCourses(this)) {}
  ~tFakeLoginUserCourses() override { SetLoginUserCourses(fPrevious); }
  QString GetAvailableCoursesInLanguage(const QString& aLanguage) override
  {
    Asked << aLanguage;
    // Records each requested language and answers with a text built from it.
    return aLanguage + QStringLiteral(":A,B;");
  }
  // Only a.tut has a course ID, 11; every other path gives 0.
  uint64_t GetCourseIDFromPath(const QString& aPath, tCourseCategory) override { return aPath == u"a.tut" ? 11 : 0; }
  // Only own.tut has a unique course ID, 22.
  uint64_t GetUniqueCourseIDFromFile(const QString& aPath) override { return aPath == u"own.tut" ? 22 : 0; }
  QString GetNumberedLessonTitle(const QString&, tExerciseID, int32_t aModule, int32_t aLesson) override
  {
    // Module and lesson are shown one-based: module 1, lesson 2 gives "2.3 Lesson".
    return QStringLiteral("%1.%2 Lesson").arg(aModule + 1).arg(aLesson + 1);
  }
  QStringList Asked;

private:
  iLoginUserCourses* fPrevious;
};

TEST_F(tLoginUserTest, CourseIdsAvailableCoursesAndTheLessonTitleComeFromTheCourses)
{
  tFakeCourses courses;
  courses.Standards = {
      {tCourseType::ctStandard, 0, QStringLiteral("A"), tDefaultVisibility::dfvAlways, QStringLiteral("a.tut")}};
  tFakeLoginUserCourses loginCourses;
  tLoginUser user(true, nullptr);
  // Setting the language asks the course source for that language and keeps the answer.
  user.Preferences().SetLanguage("Deutsch");
  EXPECT_EQ(loginCourses.Asked.last(), "Deutsch");
  EXPECT_EQ(user.LastAvailableCoursesInLanguage(), "Deutsch:A,B;");

  user.CourseMode().SetUserAssignedCourse(QStringLiteral("own.tut"));
  // The standard course takes its ID from its path, and the user-assigned course takes its ID from
  // its file.
  user.UpdateCourseIDs();
  EXPECT_EQ(user.CourseMode().GetItemByCourseType(tCourseType::ctStandard)->CourseID(), 11u);
  EXPECT_EQ(user.CourseMode().GetItemByCourseType(tCourseType::ctUserAssigned)->CourseID(), 22u);

  user.CourseMode().SetSelectedCourse(tCourseType::ctStandard);
  user.CourseMode().SetExSetupSource(tExSetupSource::ceCourse);
  user.CourseMode().SelectedCourse()->SetSelectedLesson(tModuleNLesson{1, 2});
  // With the course as exercise-setup source, the title comes from the selected lesson, 1,2 shown
  // as 2.3.
  EXPECT_EQ(user.GetSelectedLessonTitle(), "2.3 Lesson");
}

}  // namespace
