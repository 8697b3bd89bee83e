// Without an online account there is no cloud cache: its readers find nothing and its writers
// write nothing (and say so), instead of using bare file names in the working directory.
#include "users/uAssignments.h"
#include "users/uClasses.h"
#include "users/uCloudCacheUsers.h"
#include "users/uResults_Lists.h"

#include "foundation/uOSCommon_Paths.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"
#include "users/kvResultsTreeFixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class tNoAccountTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    gPath.Init();
    gPath.SetCloudAccountLoggedIn(false, {}, tCloudApiVersion::cavNotSet);
    ASSERT_TRUE(fWorking.isValid());
    fSavedCurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(fWorking.path()));
  }
  void TearDown() override
  {
    QDir::setCurrent(fSavedCurrent);
    gAssignments.Clear();
    tTempRootTest::TearDown();
  }
  QStringList WorkingFiles() const
  {
    return QDir(fWorking.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }

  QTemporaryDir fWorking;
  QString fSavedCurrent;
};

TEST_F(tNoAccountTest, CacheReadersFindNothingAndWritersWriteNothing)
{
  // A file in the working directory with a cache file's name is neither read nor removed.
  ASSERT_TRUE(WriteFileBytes(fWorking.filePath("User_bob.da6"), "<user/>"));
  tWarnCatcher warnings;

  EXPECT_TRUE(gPath.ClassFile().isEmpty());
  EXPECT_TRUE(gPath.AssignmentFile().isEmpty());
  EXPECT_TRUE(gPath.GetCloudCacheFilePath("SyncState.ini").isEmpty());
  EXPECT_TRUE(gPath.AddCloudCachePath("course.tut", "test").isEmpty());

  // Results of a cached student.
  tCloudCacheUser student;
  student.SetCloudUsername("ann&co");
  ASSERT_NE(student.GetResultList(), nullptr);
  auto* results = dynamic_cast<tResultFileList*>(student.GetResultList());
  ASSERT_NE(results, nullptr);
  EXPECT_TRUE(results->Filename().isEmpty());
  AddResult(*results, {.CourseID = 7, .Exercise = tExerciseID::excIntvalId, .Score = 90});
  EXPECT_FALSE(results->SaveAllResults(true));
  results->LoadResultsInternal(true);

  // The cached students and their sync state.
  tCloudCacheUsers cache;
  cache.LoadAccountUsers(QString());
  EXPECT_EQ(cache.Count(), 0);
  EXPECT_TRUE(cache.GetUserFilename(student).isEmpty());
  EXPECT_FALSE(cache.SaveUser(student));
  EXPECT_FALSE(cache.SaveSettings());
  cache.LoadSettings();
  cache.ClearAccountCache();

  // Classes and assignments.
  tClasses classes;
  EXPECT_FALSE(classes.LoadClasses());
  tClassInfo one;
  one.SetClassID(3);
  EXPECT_FALSE(classes.SaveClass(one));
  EXPECT_FALSE(classes.SaveClasses(true));
  gAssignments.Add(std::make_unique<tAssignment>(tAssignmentTypeID::AssignmentClass(3), QStringLiteral("/x/c.tut")));
  EXPECT_FALSE(gAssignments.AssignmentsFileExists());
  EXPECT_FALSE(gAssignments.SaveAssignments());
  EXPECT_FALSE(gAssignments.LoadAssignments());

  EXPECT_EQ(WorkingFiles(), QStringList{"User_bob.da6"});
  EXPECT_TRUE(warnings.Contains("tKorvanePath.GetCloudCacheFolderPath: CloudAccountName not set"));
  EXPECT_TRUE(warnings.Contains("tSharedFiles.OpenForWrite: no file name"));
}

}  // namespace
