/*
 * Checks the global path object gPath against a temporary data home: how Init builds and repairs
 * the versioned shared root, which file and folder paths it derives, and how the private temp
 * folder and per-user results files behave. It also covers how logging in to a cloud account sets
 * up and clears its cache folder, and how a previous-version data folder is imported with a
 * backup. Each test gets a new temporary root from tTempRootTest and a fresh gPath.Init. Failures
 * are observed through fDialogs, which records shown messages, and fAnalytics, which records
 * reported events.
 */
#include "foundation/uOSCommon_Paths.h"

#include "support/kvRecordingAnalytics.h"
#include "support/kvRecordingDialogs.h"
#include "support/kvTempRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

namespace {

using enum tAppStateChanged;

// Every file under aFolder (relative path -> content).
QMap<QString, QByteArray> Snapshot(const QString& aFolder)
{
  // Keys are relative to aFolder, so snapshots of different folders can be compared. Hidden files
  // are included so a dot-file cannot slip past a comparison. Folders alone add no entry, so an
  // empty tree gives an empty map.
  QMap<QString, QByteArray> files;
  QDirIterator it(aFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    files.insert(QDir(aFolder).relativeFilePath(path), ReadFileBytes(path));
  }
  return files;
}

class KorvanePathTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    // The base SetUp must run first so the temporary data home exists before Init builds the root
    // under it.
    tTempRootTest::SetUp();
    gPath.Init();
    // Ends with "/" because gPath returns its folder paths with a trailing delimiter and the tests
    // compare by plain string concatenation.
    fRootPath = fRoot->DataHome() + "/Korvane/7.0/";
  }

  // The number of warnings reported for a function.
  int Warnings(const QString& aFunc) const
  {
    // Counts only internal assert warnings whose function name matches exactly, so alerts and
    // exceptions from the same function are not counted.
    int n = 0;
    for (const auto& event : fAnalytics.Events())
      if (event.State == ascMessageAssertWarningInternal && event.Info.Message.Func == aFunc)
        ++n;
    return n;
  }

  tRecordingAnalytics fAnalytics;
  tRecordingDialogs fDialogs;
  QString fRootPath;
};

// ---------------------------------------------------------------------------------------------
// Start-up and the shared root

TEST_F(KorvanePathTest, InitCreatesAFreshSharedRoot)
{
  EXPECT_EQ(gPath.SharedRootFolder(), fRootPath);
  EXPECT_EQ(gPath.ProgramFolder(), QCoreApplication::applicationDirPath() + "/");
  EXPECT_TRUE(gPath.VerifySharedRootFolder());
  for (const char* folder : {"Data", "Data/Results", "Data/Users", "Data/SongDatabase", "ReportTemplates", "CloudCache",
                             "Downloads", "DynamicContent", "DynamicContent/Soundfonts"})
    EXPECT_TRUE(QFileInfo(fRootPath + folder).isDir()) << folder;
  // A fresh root must hold exactly these seven files, all empty; any extra file would show up as
  // an extra key.
  const auto files = Snapshot(fRootPath);
  QStringList expected{"Data/Userindx.da6", "Data/Chord.da7",   "Data/Common.da7",          "Data/Class.da6",
                       "Data/Setting.da6",  "Data/Confact.da6", "Data/Results/Userindx.re6"};
  // QMap keeps its keys in QString order, so the expected list is sorted the same way before
  // comparing.
  expected.sort();
  EXPECT_EQ(QStringList(files.keys()), expected);
  for (const QByteArray& content : files)
    EXPECT_TRUE(content.isEmpty());
  EXPECT_FALSE(gPath.CloudMode());
  EXPECT_TRUE(gPath.QueuedImportDataPath.isEmpty());
  EXPECT_EQ(fDialogs.Count(), 0);
}

TEST_F(KorvanePathTest, InitKeepsDataAndRecreatesMissingFolders)
{
  // An installation with data, a lost sub-folder and a lost user index.
  ASSERT_TRUE(WriteFileBytes(gPath.ChordFile(), "chords"));
  ASSERT_TRUE(WriteFileBytes(gPath.ConfactFile(), "client id"));
  ASSERT_TRUE(QDir(gPath.DownloadsFolder()).removeRecursively());
  // State that a new Init must reset, checked below.
  gPath.QueuedImportDataPath = "/somewhere/Data/";
  gPath.SetCloudAccountLoggedIn(true, "teacher", tCloudApiVersion::cavApi11);

  // Init keeps existing file contents and brings back only what is missing.
  gPath.Init();
  EXPECT_TRUE(QFileInfo(gPath.DownloadsFolder()).isDir());
  EXPECT_EQ(ReadFileBytes(gPath.ChordFile()), "chords");
  EXPECT_EQ(ReadFileBytes(gPath.ConfactFile()), "client id");
  EXPECT_TRUE(gPath.QueuedImportDataPath.isEmpty());
  EXPECT_FALSE(gPath.CloudMode());

  ASSERT_TRUE(QFile::remove(gPath.UserIndexFile()));
  gPath.Init();  // the root is no longer valid: its data files are created, the others kept
  EXPECT_TRUE(QFileInfo::exists(gPath.UserIndexFile()));
  EXPECT_EQ(ReadFileBytes(gPath.ChordFile()), "chords");
  EXPECT_EQ(ReadFileBytes(gPath.ConfactFile()), "client id");
  EXPECT_EQ(fDialogs.Count(), 0);

  // A lost folder that cannot come back (a file stands where it belongs) is reported.
  const QString downloads = gPath.DownloadsFolder();
  ASSERT_TRUE(QDir(downloads).removeRecursively());
  // cleanPath drops the trailing "/", so the file takes exactly the folder's name and mkpath
  // cannot succeed.
  ASSERT_TRUE(WriteFileBytes(QDir::cleanPath(downloads), "in the way"));
  gPath.Init();
  ASSERT_EQ(fDialogs.Count(), 1);
  EXPECT_TRUE(fDialogs.Last().Text.startsWith("tKorvanePath.Init: Unable to create data directories"))
      << fDialogs.Last().Text.toStdString();
}

TEST_F(KorvanePathTest, CreateDataFilesReportsWhatCannotBeCreated)
{
  // A file named Data blocks the folder, so CreateDataFiles fails at the folder step, shows one
  // dialog and reports an alert.
  const QString blocked = fRoot->FilePath("blocked/");
  ASSERT_TRUE(WriteFileBytes(blocked + "Data", "a file where the folder belongs"));
  EXPECT_FALSE(gPath.CreateDataFiles(blocked));
  ASSERT_EQ(fDialogs.Count(), 1);
  EXPECT_TRUE(fDialogs.Last().Text.startsWith("tKorvanePath.CreateDataFiles: Unable to create data directories"));
  EXPECT_EQ(fAnalytics.Last().State, ascMessageAlert);

  const QString noFiles = fRoot->FilePath("nofiles/");
  ASSERT_TRUE(gPath.CheckCreateSharedDataFolders(noFiles));
  // The folders exist this time, so the failure moves to the file step and the message changes.
  ASSERT_TRUE(QDir().mkpath(noFiles + "Data/Userindx.da6"));  // a folder where the file belongs
  EXPECT_FALSE(gPath.CreateDataFiles(noFiles));
  EXPECT_TRUE(fDialogs.Last().Text.startsWith("tKorvanePath.CreateDataFiles: Unable to create Userdata files"));

  EXPECT_FALSE(gPath.CheckCreateSharedDataFolders(""));  // never relative to the working folder
}

TEST_F(KorvanePathTest, PathsUnderTheRootAndTheProgramFolder)
{
  // Language, courses and media resolve under the program folder; everything else resolves under
  // the shared root.
  const QString r = fRootPath;
  const QString p = gPath.ProgramFolder();
  const std::pair<QString, QString> cases[] = {
      {gPath.LanguageFolder(), p + "Language/"},
      {gPath.CoursesFolder(), p + "Courses/"},
      {gPath.MediaFolder(), p + "Media/"},
      {tKorvanePath::GetDefaultDataPath(), r},
      {tKorvanePath::GetDefaultDataPathV6().value(0), fRoot->DataHome() + "/Korvane/6.0/"},
      {gPath.UserIndexFile(), r + "Data/Userindx.da6"},
      {gPath.ResultsIndexFile(), r + "Data/Results/Userindx.re6"},
      {gPath.ResultsFolder(), r + "Data/Results/"},
      {gPath.UsersFolder(), r + "Data/Users/"},
      {gPath.ChordFile(), r + "Data/Chord.da7"},
      {gPath.CommonFile(), r + "Data/Common.da7"},
      {gPath.CommonFileV6(), r + "Data/Common.da6"},
      {gPath.SettingFile(), r + "Data/Setting.da6"},
      {gPath.ConfactFile(), r + "Data/Confact.da6"},
      {gPath.LiveInfoFile(), r + "Data/LiveInfo.da7"},
      {gPath.DeveloperSettingsFile(), r + "Data/DeveloperSettings.txt"},
      {gPath.SongDatabaseFile(), r + "Data/SongDatabase/songdatabase.db"},
      {gPath.ReportTemplatesFolder(), r + "ReportTemplates/"},
      {gPath.BrandingFile(), r + "Branding.png"},
      {gPath.DownloadsFolder(), r + "Downloads/"},
      {gPath.DownloadInfoFile(), r + "Downloads/DownloadsInfo.csv"},
      {gPath.DynamicContentFolder(), r + "DynamicContent/"},
      {gPath.DynamicContentSoundfontFolder(), r + "DynamicContent/Soundfonts/"},
  };
  for (const auto& [actual, expected] : cases)
    EXPECT_EQ(actual, expected);
  // Exactly one previous-version location is returned, the one checked above.
  EXPECT_EQ(tKorvanePath::GetDefaultDataPathV6().size(), 1);
}

TEST_F(KorvanePathTest, TempFolderIsPrivateToTheProcess)
{
  const QString temp = gPath.TempFolder();
  ASSERT_FALSE(temp.isEmpty());
  // Must be a subfolder of the system temp folder, not the temp folder itself.
  EXPECT_TRUE(temp.startsWith(QDir::tempPath() + "/"));
  EXPECT_TRUE(temp.endsWith("/"));
  EXPECT_NE(QDir::cleanPath(temp), QDir::cleanPath(QDir::tempPath()));
  const QFileInfo info(temp);
  EXPECT_TRUE(info.isDir());
  // No group or other read or write bits may be set.
  EXPECT_EQ(info.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
            QFile::Permissions());
  // A second call returns the same folder rather than creating a new one.
  EXPECT_EQ(gPath.TempFolder(), temp);
  EXPECT_EQ(gPath.GetTempCourseLibraryFile("0123456789ABCDEF"), temp + "KVTsongdata_0123456789ABCDEF.db");

  gPath.Init();  // a fresh start forgets the folder, which goes away
  EXPECT_FALSE(QFileInfo::exists(temp));
}

// ---------------------------------------------------------------------------------------------
// Results files

TEST_F(KorvanePathTest, ResultsFileNamesPadTheUserId)
{
  // The results folder is removed first, so the isDir check below shows that GetResultsFile
  // recreates it.
  ASSERT_TRUE(QDir(gPath.ResultsFolder()).removeRecursively());
  // The id is zero-padded to three digits; wider ids keep all their digits, as 1234 does.
  const std::pair<int32_t, const char*> cases[] = {
      {1, "Res001.da6"}, {5, "Res005.da6"}, {42, "Res042.da6"}, {100, "Res100.da6"}, {1234, "Res1234.da6"},
  };
  for (const auto& [id, name] : cases)
    EXPECT_EQ(gPath.GetResultsFile(id), gPath.ResultsFolder() + name);
  EXPECT_TRUE(QFileInfo(gPath.ResultsFolder()).isDir());
  EXPECT_EQ(Warnings("tKorvanePath.GetResultsFile"), 0);

  // Zero and negative ids give an empty path and one warning each, hence the count of 2; the
  // message carries the id, as in "aUserID:-7".
  EXPECT_EQ(gPath.GetResultsFile(0), "");
  EXPECT_EQ(gPath.GetResultsFile(-7), "");
  EXPECT_EQ(Warnings("tKorvanePath.GetResultsFile"), 2);
  EXPECT_EQ(fAnalytics.Last().Info.Message.Text, "aUserID:-7");
  EXPECT_EQ(fDialogs.Count(), 0);
}

TEST_F(KorvanePathTest, DeleteResultsFileRemovesBothGenerations)
{
  // Both the .da6 and .da8 files of user 7 must go, while user 8's file stays.
  ASSERT_TRUE(WriteFileBytes(gPath.ResultsFolder() + "Res007.da6", "results"));
  ASSERT_TRUE(WriteFileBytes(gPath.ResultsFolder() + "Res007.da8", "results v8"));
  ASSERT_TRUE(WriteFileBytes(gPath.ResultsFolder() + "Res008.da6", "other user"));
  EXPECT_TRUE(gPath.DeleteResultsFile(7));
  EXPECT_FALSE(QFileInfo::exists(gPath.ResultsFolder() + "Res007.da6"));
  EXPECT_FALSE(QFileInfo::exists(gPath.ResultsFolder() + "Res007.da8"));
  EXPECT_TRUE(QFileInfo::exists(gPath.ResultsFolder() + "Res008.da6"));
  // A user with no files counts as a success.
  EXPECT_TRUE(gPath.DeleteResultsFile(9));  // nothing to delete
  EXPECT_EQ(fDialogs.Count(), 0);

  // A folder under the file's name cannot be removed as a file, so the call fails with one dialog
  // naming the id and an alert event.
  ASSERT_TRUE(QDir().mkpath(gPath.ResultsFolder() + "Res010.da6"));  // cannot be deleted as a file
  EXPECT_FALSE(gPath.DeleteResultsFile(10));
  ASSERT_EQ(fDialogs.Count(), 1);
  EXPECT_TRUE(fDialogs.Last().Text.contains("10"));
  EXPECT_EQ(fAnalytics.Last().State, ascMessageAlert);
}

// ---------------------------------------------------------------------------------------------
// The online account and its cache

TEST_F(KorvanePathTest, LoggingInSetsTheAccountAndItsCacheFolder)
{
  struct tCase
  {
    const char* Account;
    const char* Folder;
  };
  // Characters not allowed in file names are dropped; an account that is empty, or that becomes
  // empty once they are dropped, uses "korvane". The slashes in "../../etc" are removed, so the
  // folder stays inside CloudCache.
  const tCase cases[] = {
      {"", "korvane"},    {"anna@school.example", "anna@school.example"}, {"a:b?c.", "abc"}, {"../../etc", "....etc"},
      {"???", "korvane"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Account);
    gPath.SetCloudAccountLoggedIn(true, c.Account, tCloudApiVersion::cavApi11);
    const QString cache = fRootPath + "CloudCache/" + c.Folder + "/";
    EXPECT_TRUE(gPath.CloudMode());
    EXPECT_EQ(gPath.GetCloudCacheFolderPath(), cache);
    // Logging in creates the cache folder.
    EXPECT_TRUE(QFileInfo(cache).isDir());
    EXPECT_EQ(gPath.ClassFile(), cache + "Class.da6");
    EXPECT_EQ(gPath.AssignmentFile(), cache + "Assignment.da7");
  }
  EXPECT_EQ(Warnings("tKorvanePath.GetCloudCacheFolderPath"), 0);

  // The API version passed on logout is ignored, so the previous value stays.
  gPath.SetCloudAccountLoggedIn(false, "", tCloudApiVersion::cavNotSet);
  EXPECT_FALSE(gPath.CloudMode());
  EXPECT_EQ(gPath.CloudAccountName(), "");
  EXPECT_EQ(gPath.CloudApiVersion(), tCloudApiVersion::cavApi11);  // kept
  EXPECT_EQ(gPath.GetCloudCacheFolderPath(), "");
  // No cache folder, no cache file: a bare name would be a file in the working directory.
  EXPECT_EQ(gPath.ClassFile(), "");
  EXPECT_EQ(gPath.GetCloudCacheFilePath("SyncState.ini"), "");
  // Three calls (the folder, ClassFile and GetCloudCacheFilePath) give three warnings from
  // GetCloudCacheFolderPath, so both file getters go through the folder getter.
  EXPECT_EQ(Warnings("tKorvanePath.GetCloudCacheFolderPath"), 3);
}

TEST_F(KorvanePathTest, SpecialAccountsUseDoubleResultFilesWithTheNewerApi)
{
  struct tCase
  {
    const char* Account;
    tCloudApiVersion Api;
    bool Play;
    tResultDataVersion Version;
  };
  // Which names count as a play account is fixed by this table only. Double result files (rdv20)
  // need both a play account and Api12; "play" on Api11 is still a play account but keeps rdv10.
  const tCase cases[] = {
      {"play", tCloudApiVersion::cavApi12, true, tResultDataVersion::rdv20},
      {"PlayRoom", tCloudApiVersion::cavApi12, true, tResultDataVersion::rdv20},
      {"play", tCloudApiVersion::cavApi11, true, tResultDataVersion::rdv10},
      {"player", tCloudApiVersion::cavApi12, false, tResultDataVersion::rdv10},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Account);
    gPath.SetCloudAccountLoggedIn(true, c.Account, c.Api);
    EXPECT_EQ(gPath.IsOnPlayAccount(), c.Play);
    EXPECT_EQ(gPath.CloudResultVersion(), c.Version);
    // The ids of interest depend only on whether the account is a play account, not on the API
    // version.
    EXPECT_EQ(gPath.GetFilesIdsOfInterest(), c.Play ? QStringList{"play_sf_complete"} : QStringList{});
  }
}

TEST_F(KorvanePathTest, CachePathsAreAddedAndRemovedOnce)
{
  gPath.SetCloudAccountLoggedIn(true, "anna", tCloudApiVersion::cavApi12);
  const QString c = gPath.GetCloudCacheFolderPath();
  EXPECT_EQ(gPath.AddCloudCachePath("Courses/a.tut", "test"), c + "Courses/a.tut");
  // A path that already starts with the cache folder is not prefixed a second time.
  EXPECT_EQ(gPath.AddCloudCachePath(c + "Courses/a.tut", "test"), c + "Courses/a.tut");
  EXPECT_EQ(gPath.AddCloudCachePath("", "test"), "");
  EXPECT_EQ(gPath.RemoveCloudCachePath(c + "Courses/a.tut", "test"), "Courses/a.tut");
  // A path outside the cache is returned unchanged.
  EXPECT_EQ(gPath.RemoveCloudCachePath("/elsewhere/a.tut", "test"), "/elsewhere/a.tut");
  EXPECT_TRUE(gPath.IsCloudCachePath(c + "x"));
  EXPECT_FALSE(gPath.IsCloudCachePath("/elsewhere/x"));
  // The prefix test compares with case.
  EXPECT_FALSE(gPath.IsCloudCachePath(c.toUpper() + "x"));  // case-sensitive
  EXPECT_EQ(Warnings("tKorvanePath.RemoveCloudCachePath"), 0);

  EXPECT_EQ(gPath.RemoveCloudCachePath("", "tAssignment.Load"), "");
  ASSERT_EQ(Warnings("tKorvanePath.RemoveCloudCachePath"), 1);
  EXPECT_EQ(fAnalytics.Last().Info.Message.Text,
            "Empty Path: result: CloudCacheFolder:" + c + " aCaller:tAssignment.Load");

  // Without an account, after the cache-folder warning, there is no cache folder to put in front:
  // adding gives no path; removing leaves paths as they are.
  gPath.SetCloudAccountLoggedIn(false, "", tCloudApiVersion::cavNotSet);
  // Cleared so the count below covers only the three calls after logout.
  fAnalytics.Clear();
  EXPECT_EQ(gPath.AddCloudCachePath("Courses/a.tut", "test"), "");
  EXPECT_EQ(gPath.RemoveCloudCachePath("/x/Courses/a.tut", "test"), "/x/Courses/a.tut");
  EXPECT_TRUE(gPath.IsCloudCachePath("/anything"));
  // One cache-folder warning for each of the three calls.
  EXPECT_EQ(Warnings("tKorvanePath.GetCloudCacheFolderPath"), 3);
  EXPECT_EQ(fDialogs.Count(), 0);
}

TEST_F(KorvanePathTest, HasFileName)
{
  EXPECT_TRUE(tKorvanePath::HasFileName("/a/b.tut"));
  EXPECT_TRUE(tKorvanePath::HasFileName("b.tut"));
  EXPECT_FALSE(tKorvanePath::HasFileName("/a/b/"));
  EXPECT_FALSE(tKorvanePath::HasFileName(""));
}

TEST_F(KorvanePathTest, ClearCloudCacheOnlyWhileLoggedOut)
{
  gPath.SetCloudAccountLoggedIn(true, "anna", tCloudApiVersion::cavApi12);
  // ClassFile lives in the cache while logged in, so both files land under CloudCache.
  ASSERT_TRUE(WriteFileBytes(gPath.ClassFile(), "classes"));
  ASSERT_TRUE(WriteFileBytes(gPath.GetCloudCacheFolderPath() + "Courses/c.tut", "course"));
  // Clearing is refused while an account is logged in, and both files stay.
  EXPECT_FALSE(gPath.ClearCloudCache());
  EXPECT_EQ(Snapshot(fRootPath + "CloudCache").size(), 2);

  gPath.SetCloudAccountLoggedIn(false, "", tCloudApiVersion::cavNotSet);
  EXPECT_TRUE(gPath.ClearCloudCache());
  EXPECT_TRUE(Snapshot(fRootPath + "CloudCache").isEmpty());
  EXPECT_FALSE(Snapshot(fRootPath + "Data").isEmpty());  // nothing outside the cache
}

// ---------------------------------------------------------------------------------------------
// Import of the previous major version

class KorvanePathImportTest : public KorvanePathTest
{
protected:
  void SetUp() override
  {
    KorvanePathTest::SetUp();
    // The previous-version data folder, with a trailing "/".
    fV6Data = tKorvanePath::GetDefaultDataPathV6().value(0) + "Data/";
    const std::pair<const char*, const char*> v6[] = {
        {"Chord.da6", "v6 chords"},
        {"Common.da6", "v6 common"},
        {"Userindx.da6", "v6 users"},
        {"Class.da6", "v6 classes"},
        {"Results/Res001.da6", "v6 results 1"},
        {"Results/Notes.txt", "not a results file"},
        {"Users/User001.da6", "v6 user 1"},
        {"SongDatabase/songdatabase.db", "v6 songs"},
    };
    for (const auto& [name, content] : v6)
      ASSERT_TRUE(WriteFileBytes(fV6Data + name, content));
    // The current root gets its own data so the test can tell replaced files from kept ones.
    ASSERT_TRUE(WriteFileBytes(gPath.UserIndexFile(), "v7 users"));
    ASSERT_TRUE(WriteFileBytes(gPath.ConfactFile(), "client id"));
    ASSERT_TRUE(WriteFileBytes(gPath.ResultsIndexFile(), "v7 results index"));
    ASSERT_TRUE(WriteFileBytes(gPath.ResultsFolder() + "Res002.da6", "v7 results 2"));
  }

  QString fV6Data;
};

TEST_F(KorvanePathImportTest, ImportReplacesTheDataFilesAndKeepsABackup)
{
  const auto before = Snapshot(fRootPath + "Data");
  // Guards against a bare file name resolving to the working folder during the import.
  const QString workingFolderClassFile = QDir::current().filePath("Class.da6");
  ASSERT_FALSE(QFileInfo::exists(workingFolderClassFile));

  ASSERT_TRUE(gPath.ImportDataFilesV6toV7(fV6Data.chopped(1)));  // without "/" at the end

  // Chord is renamed to .da7; Common.da6 is copied and an empty Common.da7 is created; Notes.txt
  // is not copied. The current Res002 and the results index are gone, Confact is kept, and
  // Class.da6 stays in Data because no account is logged in.
  const QMap<QString, QByteArray> expected{
      {"Chord.da7", "v6 chords"},
      {"Common.da6", "v6 common"},
      {"Common.da7", ""},
      {"Userindx.da6", "v6 users"},
      {"Class.da6", "v6 classes"},
      {"Results/Res001.da6", "v6 results 1"},
      {"Users/User001.da6", "v6 user 1"},
      {"SongDatabase/songdatabase.db", "v6 songs"},
      {"Confact.da6", "client id"},
      {"Setting.da6", ""},
  };
  EXPECT_EQ(Snapshot(fRootPath + "Data"), expected);
  // The backup holds the Data folder exactly as it was before the import.
  EXPECT_EQ(Snapshot(fRootPath + "Data.bak"), before);
  EXPECT_FALSE(QFileInfo::exists(workingFolderClassFile));
  EXPECT_EQ(fDialogs.Count(), 0);
}

TEST_F(KorvanePathImportTest, FailedImportRestoresTheDataFiles)
{
  // Without Class.da6 in the source, the import must fail after it has started.
  ASSERT_TRUE(QFile::remove(fV6Data + "Class.da6"));
  const auto before = Snapshot(fRootPath + "Data");

  EXPECT_FALSE(gPath.ImportDataFilesV6toV7(fV6Data));
  EXPECT_EQ(Snapshot(fRootPath + "Data"), before);
  ASSERT_EQ(fDialogs.Count(), 1);
  EXPECT_TRUE(fDialogs.Last().Text.startsWith("tKorvanePath.ImportDataFilesV6toV7"));
  // Reported as an exception, with one dialog naming the import function.
  EXPECT_EQ(fAnalytics.Last().State, ascMessageException);

  // The next attempt leaves the first backup folder alone.
  ASSERT_TRUE(WriteFileBytes(fV6Data + "Class.da6", "v6 classes"));
  ASSERT_TRUE(QFileInfo(fRootPath + "Data.bak").isDir());
  EXPECT_TRUE(gPath.ImportDataFilesV6toV7(fV6Data));
  // Data.bak is taken, so the new backup goes to Data.bak2.
  EXPECT_EQ(Snapshot(fRootPath + "Data.bak2"), before);
  EXPECT_EQ(ReadFileBytes(gPath.ChordFile()), "v6 chords");
}

TEST_F(KorvanePathImportTest, ImportWithoutASourceChangesNothing)
{
  const auto before = Snapshot(fRootPath);
  EXPECT_FALSE(gPath.ImportDataFilesV6toV7(""));
  // With no source, not even a backup folder is made.
  EXPECT_EQ(Snapshot(fRootPath), before);
}

}  // namespace
